/* text.cpp -- the wide API's UTF-16 against Windows-1252, through the toolkit's one table */
#include "forms/text.h"

#include "forms/win32/backend.h"

namespace forms::win32 {

// wchar_t is a UTF-16 unit on Windows; the conversions are the toolkit's own,
// whatever the system's code page or its table says at the edges.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

std::u16string_view Units(std::wstring_view wide) {
  return {reinterpret_cast<const char16_t*>(wide.data()), wide.size()};
}

std::wstring Wide(const std::u16string& units) {
  return {reinterpret_cast<const wchar_t*>(units.data()), units.size()};
}

}  // namespace

std::wstring WideFromAnsi(std::string_view ansi) { return Wide(Utf16FromAnsi(ansi)); }

std::optional<std::string> AnsiFromWide(std::wstring_view wide) { return AnsiFromUtf16(Units(wide)); }

bool HasAnsiCode(std::wstring_view wide) { return AnsiFromWide(wide).has_value(); }

std::optional<std::string> PastedTextFromWide(std::wstring_view wide) {
  return PastedTextFromUtf16(Units(wide));
}

}  // namespace forms::win32

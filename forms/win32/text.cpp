/* text.cpp -- Windows-1252, UTF-8 and UTF-16 through the Win32 code page functions */
#include "forms/text.h"

#include "forms/win32/backend.h"

namespace forms {

namespace {

// The bytes Windows-1252 leaves unassigned stand for the C1 controls of the same
// code, whatever this system's table says about them.
bool Unassigned(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace

namespace win32 {

std::wstring WideFromAnsi(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int size = static_cast<int>(ansi.size());
  std::wstring wide(ansi.size(), L'\0');
  // A single-byte code page gives one UTF-16 unit a byte.
  if (MultiByteToWideChar(kCodePage, 0, ansi.data(), size, wide.data(), size) != size) {
    wide.assign(ansi.begin(), ansi.end());
  }
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    const auto byte = static_cast<unsigned char>(ansi[i]);
    if (Unassigned(byte)) wide[i] = byte;
  }
  return wide;
}

std::optional<std::string> AnsiFromWide(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  // Without WC_NO_BEST_FIT_CHARS "ő" would quietly become "o"; the flag and the
  // default-character report together make every such character a refusal.
  BOOL used_default = FALSE;
  const int length = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                         nullptr, 0, nullptr, &used_default);
  if (length <= 0 || used_default) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(length), '\0');
  used_default = FALSE;
  if (WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(),
                          length, nullptr, &used_default) != length ||
      used_default) {
    return std::nullopt;
  }
  return ansi;
}

bool HasAnsiCode(std::wstring_view wide) { return AnsiFromWide(wide).has_value(); }

}  // namespace win32

std::optional<std::string> AnsiFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length) !=
      length) {
    return std::nullopt;
  }
  return win32::AnsiFromWide(wide);
}

std::string Utf8FromAnsi(std::string_view ansi) {
  const std::wstring wide = win32::WideFromAnsi(ansi);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace forms

/* text.cpp -- Windows-1252 against Unicode, by table, and the rule for pasted text */
#include "forms/text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace forms {

namespace {

// Bytes 0x80 to 0x9F; every other byte is the Latin-1 code point of its value.
// The unassigned five keep their own value (a C1 control).
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Appends the code point of each character of `utf8` through `put`; false at
// the first broken sequence. Only the shortest form of a code point counts,
// and surrogates are not characters.
template <class Put>
bool DecodeUtf8(std::string_view utf8, Put put) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t extra;
    char32_t c;
    if (lead < 0x80) {
      extra = 0, c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, c = lead & 0x07;
    } else {
      return false;
    }
    if (utf8.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    const bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (!put(c)) return false;
    i += extra + 1;
  }
  return true;
}


bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::optional<char> AnsiFromCodePoint(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every Windows-1252 character lies in the 16-bit plane.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t CodePointFromAnsi(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return code >= 0x80 && code <= 0x9F ? kHighControls[code - 0x80] : code;
}

std::optional<std::string> AnsiFromUtf8(std::string_view utf8) {
  std::string ansi;
  ansi.reserve(utf8.size());
  const bool whole = DecodeUtf8(utf8, [&](char32_t c) {
    const std::optional<char> byte = AnsiFromCodePoint(c);
    if (byte) ansi += *byte;
    return byte.has_value();
  });
  if (!whole) return std::nullopt;
  return ansi;
}

std::optional<std::string> AnsiFromUtf16(std::u16string_view utf16) {
  std::string ansi;
  ansi.reserve(utf16.size());
  // A surrogate (half of a character beyond the 16-bit plane) has no code either.
  for (char16_t unit : utf16) {
    const std::optional<char> byte = AnsiFromCodePoint(unit);
    if (!byte) return std::nullopt;
    ansi += *byte;
  }
  return ansi;
}

std::string Utf8FromAnsi(std::string_view ansi) {
  std::string utf8;
  utf8.reserve(ansi.size());
  // Runs of ASCII, most of any text, are the same in both: copied whole, found
  // eight bytes at a time.
  std::size_t i = 0;
  while (i < ansi.size()) {
    std::size_t run = i;
    for (std::uint64_t eight = 0; run + 8 <= ansi.size(); run += 8) {
      std::memcpy(&eight, ansi.data() + run, 8);
      if (eight & 0x8080808080808080u) break;
    }
    while (run < ansi.size() && static_cast<unsigned char>(ansi[run]) < 0x80) ++run;
    utf8.append(ansi.data() + i, run - i);
    if (run == ansi.size()) break;
    AppendUtf8(utf8, CodePointFromAnsi(ansi[run]));
    i = run + 1;
  }
  return utf8;
}

std::u16string Utf16FromAnsi(std::string_view ansi) {
  std::u16string utf16(ansi.size(), u'\0');
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    utf16[i] = static_cast<char16_t>(CodePointFromAnsi(ansi[i]));
  }
  return utf16;
}

std::optional<std::string> PastedText(std::string_view ansi) {
  // 1. One line break at the very end is what copying a line leaves behind.
  if (ansi.size() >= 2 && ansi.substr(ansi.size() - 2) == "\r\n") {
    ansi.remove_suffix(2);
  } else if (!ansi.empty() && IsLineBreak(ansi.back())) {
    ansi.remove_suffix(1);
  }
  // 2. Any other would split a single-line field's text in two: refused whole.
  if (ansi.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  return std::string(ansi);
}

std::optional<std::string> PastedTextFromUtf8(std::string_view utf8) {
  const std::optional<std::string> ansi = AnsiFromUtf8(utf8);
  return ansi ? PastedText(*ansi) : std::nullopt;
}

std::optional<std::string> PastedTextFromUtf16(std::u16string_view utf16) {
  const std::optional<std::string> ansi = AnsiFromUtf16(utf16);
  return ansi ? PastedText(*ansi) : std::nullopt;
}

}  // namespace forms

/* french.cpp -- the French texts calc writes: UTF-8 in the sources, Windows-1252 out */
#include "calc/french.h"

#include <cstdint>

namespace calc {

namespace {

// Windows-1252's 0x80 to 0x9F, by their Unicode code points; 0 where the code is
// unassigned.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Codes below 0x80 and from 0xA0 to 0xFF keep their value as the byte; the rest are searched in
// the table, so U+20AC, at index 0, gives 0x80.
char AnsiOf(std::uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (unsigned i = 0; i < 32; ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == code) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string Ansi(std::string_view utf8) {
  std::string ansi;
  ansi.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A stray continuation byte or a sequence cut off by the end gives '?' and advances one byte,
    // so nothing is read past the end.
    if (length == 1 || i + length > utf8.size()) {
      ansi.push_back(lead < 0x80 ? static_cast<char>(lead) : '?');
      ++i;
      continue;
    }
    // The shift keeps the lead's payload bits, 0x1F for two bytes, 0x0F for three: C3 89 gives 3,
    // then 3 << 6 | 9 = 0xC9.
    std::uint32_t code = lead & (0x7Fu >> length);
    for (std::size_t j = 1; j < length; ++j) code = (code << 6) | (static_cast<unsigned char>(utf8[i + j]) & 0x3Fu);
    ansi.push_back(AnsiOf(code));
    i += length;
  }
  return ansi;
}

std::string Counted(std::size_t count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + Ansi(count < 2 ? singular : plural);
}

std::string QuotedPrefix(std::string_view typed) {
  // The typed text is already one byte a character, so the cut splits none and only the added
  // words go through Ansi.
  if (typed.size() <= kQuotedCharacters) return std::string(typed);
  return std::string(typed.substr(0, kQuotedCharacters)) + Ansi(" … (") +
         Counted(typed.size(), "caractère", "caractères") + ")";
}

std::string FrenchNumber(std::uint64_t value) {
  std::string digits = std::to_string(value), grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A blank goes where a multiple of three digits remains: 32768 gets it at i = 2; i != 0 keeps
    // 123456 from starting with one.
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += Ansi("\u00A0");
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace calc

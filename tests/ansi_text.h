/* ansi_text.h -- the program's Windows-1252 texts as UTF-8, so that a test's expected texts read as written */
#ifndef VORELK_TESTS_ANSI_TEXT_H
#define VORELK_TESTS_ANSI_TEXT_H

#include <string>

// Only the characters the tests' texts use: ASCII, « … » (0x85) and Latin-1's
// upper half; anything else shows as <?>, which no expected text holds.
inline std::string Utf8(const std::string& ansi) {
  std::string utf8;
  for (char c : ansi) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      utf8.push_back(c);
    } else if (code == 0x85) {
      utf8 += "\xE2\x80\xA6";
    } else if (code >= 0xA0) {
      utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      utf8 += "<?>";
    }
  }
  return utf8;
}

#endif

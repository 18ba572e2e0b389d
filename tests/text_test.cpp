/* text_test.cpp -- the toolkit's one Windows-1252 table and its paste rule, on every build */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "forms/text.h"
#include "tests/paste_cases.h"

namespace forms {
namespace {

// --- Windows-1252 -------------------------------------------------------------

// Bytes 0x80 to 0x9F as Windows-1252 has them; the five it leaves unassigned are
// the C1 controls of the same value. Every other byte is its Latin-1 code point.
constexpr char16_t kHigh[32] = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

// Takes each code to UTF-16, back again, and through UTF-8 and back. The UTF-8 leg is compared
// only with its own starting byte; the next test pins the UTF-8 text itself.
TEST(Text, EveryCodeIsOneCharacterBothWays) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const std::string byte(1, static_cast<char>(code));
    // 0x80 takes kHigh[0], U+20AC, and 0x9F takes kHigh[31], U+0178; 0x7F and 0xA0 fall just
    // outside the table and stand for themselves.
    const char16_t expected = code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : static_cast<char16_t>(code);
    EXPECT_EQ(Utf16FromAnsi(byte), std::u16string(1, expected));
    EXPECT_EQ(AnsiFromUtf16(std::u16string(1, expected)), byte);
    EXPECT_EQ(AnsiFromUtf8(Utf8FromAnsi(byte)), byte);
  }
  // The length is given because a string built from the bare literal would end at the NUL, leaving
  // just the a to compare.
  EXPECT_EQ(Utf8FromAnsi(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Text, ConvertsTheWesternCharactersToTheirSingleByteCodes) {
  struct Case {
    const char* utf8;
    const char* ansi;
  };
  // A \x escape swallows every hex digit after it, so a new row with a digit or a letter from a to
  // f next needs its literal split.
  const Case cases[] = {
      {"", ""},       {"10010001", "10010001"}, {"é", "\xE9"}, {"€", "\x80"},
      {"œ", "\x9C"},  {"ÿ", "\xFF"},            {"été!", "\xE9t\xE9!"},
      {"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
      {"générateur de CRC", "g\xE9n\xE9rateur de CRC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(AnsiFromUtf8(c.utf8), std::string(c.ansi));
    EXPECT_EQ(Utf8FromAnsi(c.ansi), c.utf8);
  }
}

TEST(Text, RefusesEveryKindOfForeignOrBrokenTextWhole) {
  // A looser decoder would read C0 AF and E0 80 AF as 0x2F, ED A0 80 as U+D800 and F4 90 80 80 as
  // 0x110000. An e with U+0301 is refused although é has a code: nothing is composed first.
  const struct {
    const char* what;
    std::string utf8;
  } utf8_cases[] = {
      {"a CJK character", "ab\u4E2D" "d"},
      {"an emoji", "\U0001F600"},
      {"a combining accent", "e\u0301"},
      {"a direction mark", "\u200E" "1001"},
      {"o with double acute (no best fit)", "\u0151"},
      {"a cut sequence", "\xC3"},
      {"a byte that is never UTF-8", "\xFF\xFE"},
      {"an overlong slash", "\xC0\xAF"},
      {"an overlong three-byte form", "\xE0\x80\xAF"},
      {"an encoded surrogate", "\xED\xA0\x80"},
      {"beyond the last code point", "\xF4\x90\x80\x80"},
  };
  for (const auto& c : utf8_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AnsiFromUtf8(c.utf8), std::nullopt);
    EXPECT_EQ(PastedTextFromUtf8(c.utf8), std::nullopt);
  }
  const struct {
    const char* what;
    std::u16string utf16;
  } utf16_cases[] = {
      {"a CJK character", u"\u4E2D"},
      {"an emoji as a surrogate pair", u"\U0001F600"},
      {"a lone high surrogate", std::u16string(1, char16_t{0xD83D})},
      {"a lone low surrogate", std::u16string(1, char16_t{0xDE00})},
      {"a combining accent", u"e\u0301"},
      {"a direction mark", u"\u200F"},
  };
  for (const auto& c : utf16_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AnsiFromUtf16(c.utf16), std::nullopt);
    EXPECT_EQ(PastedTextFromUtf16(c.utf16), std::nullopt);
  }
}

// --- The paste rule ---------------------------------------------------------------

TEST(PasteRule, KeepsWhatIsPastedOrRefusesItWhole) {
  for (const auto& c : PasteCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PastedTextFromUtf8(c.pasted), c.kept);
  }
  // One closing CR LF is dropped from bytes and UTF-16 alike, whereas one between two digits loses
  // the whole text.
  EXPECT_EQ(PastedText("\xE9\r\n"), std::string("\xE9"));
  EXPECT_EQ(PastedTextFromUtf16(u"\u20AC\r\n"), std::string("\x80"));
  EXPECT_EQ(PastedTextFromUtf16(u"1\r\n2"), std::nullopt);
}

}  // namespace
}  // namespace forms

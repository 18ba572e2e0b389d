/* field_text_test.cpp -- the accessibility module's copy of a field's text: offsets, and a caller's bad ranges */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "forms/fltk/a11y/field_text.h"

namespace forms::fltk::accessibility {
namespace {

// The byte where each character of `utf8` starts, and its end: read from the
// lead bytes, independently of the class under test.
std::vector<std::size_t> CharacterStarts(const std::string& utf8) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(utf8.size());
  return starts;
}

// One, two and three UTF-8 bytes a character, across many index blocks.
std::string MixedUtf8(int repeats) {
  std::string utf8;
  for (int i = 0; i < repeats; ++i) utf8 += i % 7 == 0 ? "a\xC3\xA9\xE2\x82\xAC 1" : "0110";
  return utf8;
}

void ExpectOffsetsMatch(const FieldText& text, const std::string& utf8) {
  const std::vector<std::size_t> starts = CharacterStarts(utf8);
  ASSERT_EQ(text.Count() + 1, static_cast<int>(starts.size()));
  ASSERT_EQ(text.Utf8Size(), utf8.size());
  for (std::size_t c = 0; c < starts.size(); ++c) {
    ASSERT_EQ(text.ByteOffset(c), starts[c]) << "character " << c;
    ASSERT_EQ(text.CharOffset(starts[c]), static_cast<int>(c)) << "byte " << starts[c];
  }
  // A byte inside a character belongs to it.
  for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
    for (std::size_t b = starts[c] + 1; b < starts[c + 1]; ++b) ASSERT_EQ(text.CharOffset(b), static_cast<int>(c));
  }
  EXPECT_EQ(text.ByteOffset(starts.size() + 1000), utf8.size());
  EXPECT_EQ(text.CharOffset(utf8.size() + 1000), text.Count());
}

TEST(FieldText, OffsetsAgreeWithTheUtf8TextAcrossBlocks) {
  const std::string utf8 = MixedUtf8(300);  // 1,200 characters and more, some of 2 and 3 bytes
  FieldText text;
  text.AssignUtf8(utf8);
  ExpectOffsetsMatch(text, utf8);
  EXPECT_EQ(text.Utf8({0, 4}), "a\xC3\xA9\xE2\x82\xAC ");
}

TEST(FieldText, ReplacedPiecesKeepTheOffsetsRight) {
  std::string utf8 = MixedUtf8(300);
  FieldText text;
  text.AssignUtf8(utf8);
  struct Case {
    std::size_t at, count;
    const char* ansi;
    const char* utf8;
  };
  // Inside the first block, across block edges, at the end, past the end.
  const Case cases[] = {
      {3, 0, "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},
      {250, 20, "", ""},
      {255, 1, "xyz", "xyz"},
      {512, 600, "\xA0\xA0", "\xC2\xA0\xC2\xA0"},
      {0, 0, "\x9F", "\xC5\xB8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    const std::vector<std::size_t> starts = CharacterStarts(utf8);
    const std::size_t b = starts[c.at], e = starts[c.at + c.count];
    utf8.replace(b, e - b, c.utf8);
    text.Replace(c.at, c.count, c.ansi);
    ExpectOffsetsMatch(text, utf8);
  }
  text.Replace(static_cast<std::size_t>(text.Count()) + 50, 10, "END");
  utf8 += "END";
  ExpectOffsetsMatch(text, utf8);
}

TEST(FieldText, TextOutsideTheCharacterSetIsHeldAsEmpty) {
  FieldText text;
  text.AssignUtf8("10\xE4\xB8\xAD");
  EXPECT_EQ(text.Count(), 0);
  EXPECT_EQ(text.Utf8Size(), 0u);
  text.AssignUtf8("1\xC3");  // cut short
  EXPECT_EQ(text.Count(), 0);
}

// The ranges and positions a caller may give, and GtkEntry's answers.
TEST(FieldText, CallersRangesAreClampedToTheText) {
  FieldText text;
  text.AssignUtf8("10010001");
  struct Case {
    int start, end;
    Span range;
  };
  const Case cases[] = {
      {0, -1, {0, 8}},       {2, 5, {2, 5}},           {-5, 3, {0, 3}},
      {5, 2, {2, 2}},        {3, 100, {3, 8}},         {INT_MAX, INT_MAX, {8, 8}},
      {INT_MIN, INT_MAX, {0, 8}}, {INT_MAX, -1, {8, 8}}, {8, 8, {8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ", " + std::to_string(c.end));
    EXPECT_EQ(text.Range(c.start, c.end), c.range);
    EXPECT_EQ(text.Utf8({c.start, c.end}), std::string("10010001").substr(static_cast<std::size_t>(c.range.start),
                                                                         static_cast<std::size_t>(c.range.end - c.range.start)));
  }
  // An insertion or a caret outside the text goes to its end: the text stays.
  for (const int position : {-5, -1, INT_MIN, 9, INT_MAX}) EXPECT_EQ(text.Position(position), 8) << position;
  for (const int position : {0, 3, 8}) EXPECT_EQ(text.Position(position), position);
}

TEST(FieldText, PiecesAroundAnOffset) {
  FieldText text;
  text.AssignUtf8("10 0101  11\xC2\xA0x");  // a no-break space is a blank too
  struct Case {
    int offset;
    Unit unit;
    std::optional<Span> piece;
  };
  const Case cases[] = {
      {0, Unit::kCharacter, Span{0, 1}},  {13, Unit::kCharacter, Span{13, 13}},
      {-1, Unit::kCharacter, std::nullopt}, {14, Unit::kCharacter, std::nullopt},
      {INT_MAX, Unit::kCharacter, std::nullopt}, {INT_MIN, Unit::kWord, std::nullopt},
      {0, Unit::kWord, Span{0, 3}},       {1, Unit::kWord, Span{0, 3}},
      {4, Unit::kWord, Span{3, 9}},       {2, Unit::kWord, Span{0, 3}},  // a blank belongs to the word before
      {9, Unit::kWord, Span{9, 12}},      {13, Unit::kWord, Span{12, 13}},
      {7, Unit::kLine, Span{0, 13}},      {INT_MAX, Unit::kLine, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(text.PieceAt(c.offset, c.unit), c.piece);
  }
  FieldText empty;
  EXPECT_EQ(empty.PieceAt(0, Unit::kWord), (Span{0, 0}));
  EXPECT_EQ(empty.PieceAt(0, Unit::kCharacter), (Span{0, 0}));
}

// A word found the slow way: back to a blank, on past one and its run.
Span SlowWord(const std::string& ansi, int offset) {
  const auto blank = [&](int i) {
    const char c = ansi[static_cast<std::size_t>(i)];
    return c == ' ' || c == '\t' || c == '\xA0';
  };
  const int count = static_cast<int>(ansi.size());
  int start = offset, end = offset;
  while (start > 0 && !blank(start - 1)) --start;
  while (end < count && !blank(end)) ++end;
  while (end < count && blank(end)) ++end;
  return {start, end};
}

TEST(FieldText, WordsStayRightAsBlanksComeAndGo) {
  FieldText text;
  std::string ansi = "10 01  1\t\t0110 \xA0 1";
  text.AssignUtf8("10 01  1\t\t0110 \xC2\xA0 1");
  struct Case {
    std::size_t at, count;
    const char* ansi;
  };
  // Joining two runs of blanks, splitting one, blanks at either end, all gone.
  const Case cases[] = {{4, 0, ""}, {3, 2, "  "}, {6, 0, "11"}, {0, 0, " "}, {19, 0, "  "}, {5, 3, "x"},
                        {0, 100, "a b"}, {1, 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + " " + c.ansi);
    text.Replace(c.at, c.count, c.ansi);
    ansi.replace(std::min(c.at, ansi.size()), c.count, c.ansi);
    ASSERT_EQ(text.Ansi(), ansi);
    for (int offset = 0; offset <= text.Count(); ++offset) {
      ASSERT_EQ(text.PieceAt(offset, Unit::kWord), SlowWord(ansi, offset)) << "at " << offset;
    }
  }
}

}  // namespace
}  // namespace forms::fltk::accessibility

/* division_text_test.cpp -- the division laid out as a textbook writes it, its marks, its summary, its copy */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/division.h"
#include "calc/division_text.h"
#include "tests/ansi_text.h"

namespace calc {
namespace {

// The textbook's example: 1101011011 divided by x4 + x + 1, worked by hand:
// Q = 1100001010, R = 1110.
Division TenBitsBy10011() {
  return Division::OfMessage(BitVector::FromBitString("1101011011"), DivisorFromBits("10011"));
}

std::string Lines(const DivisionLayout& layout) {
  std::string lines;
  for (std::size_t i = 0; i < layout.LineCount(); ++i) lines += Utf8(layout.Line(i)) + "\n";
  return lines;
}

// The header lines, the same in every layout of one grouping.
const char kUngroupedHeader[] = R"(           4   8  12
Q           1100001010
        __________vvvv  v : 4 zéros ajoutés
10011 ) 11010110110000
)";
const char kUngroupedSteps[] = R"(        10011
        -----
         10011
         10011
         -----
          00001
          00000
          -----
           00010
           00000
           -----
            00101
            00000
            -----
             01011
             00000
             -----
              10110
              10011
              -----
               01010
               00000
               -----
                10100
                10011
                -----
                 01110
                 00000
                 -----
R                 1110
)";

TEST(DivisionLayout, BitsReadAsNumbersWithoutGroups) {
  const Division d = TenBitsBy10011();
  const DivisionLayout layout(d, LayoutOptions{});
  EXPECT_EQ(Lines(layout), std::string(kUngroupedHeader) + kUngroupedSteps);
  EXPECT_EQ(layout.LineCount(), 4 + 3 * 10u);
  EXPECT_EQ(layout.Width(), 8 + 14 + 21u);  // the note: "  v : 4 zéros ajoutés"
}

// Groups of four from the right end: R and the appended zeros fill one group,
// the first group holds the two bits left over.
TEST(DivisionLayout, GroupsOfFourCountFromTheRightEnd) {
  const Division d = TenBitsBy10011();
  const DivisionLayout layout(d, LayoutOptions{false, true});
  EXPECT_EQ(Lines(layout), R"(         2    6   10   14
Q            11 0000 1010
        __ ____ ____ vvvv  v : 4 zéros ajoutés
10011 ) 11 0101 1011 0000
        10 011
        ------
         1 0011
         1 0011
         ------
           0000 1
           0000 0
           ------
            000 10
            000 00
            ------
             00 101
             00 000
             ------
              0 1011
              0 0000
              ------
                1011 0
                1001 1
                ------
                 010 10
                 000 00
                 ------
                  10 100
                  10 011
                  ------
                   0 1110
                   0 0000
                   ------
R                    1110
)");
}

TEST(DivisionLayout, TheCompactLayoutLeavesOutTheZeroRows) {
  const Division d = TenBitsBy10011();
  const DivisionLayout layout(d, LayoutOptions{true, true});
  EXPECT_EQ(Lines(layout), R"(         2    6   10   14
Q            11 0000 1010
        __ ____ ____ vvvv  v : 4 zéros ajoutés
10011 ) 11 0101 1011 0000
        10 011
        ------
         1 0011
         1 0011
         ------
                1011 0
                1001 1
                ------
                  10 100
                  10 011
                  ------
R                    1110
)");
  EXPECT_EQ(layout.ShownSteps(), 4u);
  // Steps 0, 1, 6 and 8 have a quotient bit 1.
  const std::size_t first_lines[] = {4, 7, 10, 10, 10, 10, 10, 13, 13, 15, 15};
  for (std::size_t k = 0; k <= d.StepCount(); ++k) EXPECT_EQ(layout.LineOfStep(k), first_lines[k]) << k;
  EXPECT_EQ(layout.StepOfLine(3), std::nullopt);
  EXPECT_EQ(layout.StepOfLine(4), 0u);
  EXPECT_EQ(layout.StepOfLine(12), 6u);
  EXPECT_EQ(layout.StepOfLine(15), 8u);

  const DivisionLayout full(d, LayoutOptions{});
  EXPECT_EQ(full.LineOfStep(6), 22u);
  EXPECT_EQ(full.StepOfLine(24), 6u);
  EXPECT_EQ(full.LineOfStep(10), full.LineCount() - 1);
}

// « révéler pas à pas »: the rows up to the current step, the quotient's bits
// found so far, and R only at the last step; the lines of a step never move.
TEST(DivisionLayout, RevealingGrowsTheDivisionStepByStep) {
  const Division d = TenBitsBy10011();
  const std::string steps = kUngroupedSteps;
  // The first `rows` lines of the steps, as the whole layout writes them.
  const auto first_rows = [&](std::size_t rows) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < rows; ++i) at = steps.find('\n', at) + 1;
    return steps.substr(0, at);
  };
  struct Case {
    std::size_t shown;
    const char* quotient;
    std::size_t rows;
  };
  const Case cases[] = {
      {0, "Q           1\n", 3},
      {3, "Q           1100\n", 12},
      {8, "Q           110000101\n", 27},
      {9, "Q           1100001010\n", 30},
      {SIZE_MAX, "Q           1100001010\n", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const DivisionLayout layout(d, LayoutOptions{false, false, c.shown});
    std::string header = kUngroupedHeader;
    header.replace(header.find("Q "), header.find('\n', header.find("Q ")) + 1 - header.find("Q "), c.quotient);
    EXPECT_EQ(Lines(layout), header + first_rows(c.rows));
    EXPECT_EQ(layout.LineCount(), 4 + c.rows);
    EXPECT_EQ(layout.LastShownStep(), std::min<std::size_t>(c.shown, 9));
    for (std::size_t k = 0; k <= std::min<std::size_t>(c.shown, 9); ++k) EXPECT_EQ(layout.LineOfStep(k), 4 + 3 * k);
    if (c.shown < 9) {
      EXPECT_EQ(layout.LineOfStep(c.shown + 1), layout.LineCount() - 1);
    }
  }
  // The last step shown is R's only at the very end.
  EXPECT_EQ(Utf8(DivisionLayout(d, LayoutOptions{false, false, 8}).Line(30)), "                 01110");
  EXPECT_EQ(Utf8(DivisionLayout(d, LayoutOptions{false, false, 9}).Line(33)), "R                 1110");
}

TEST(DivisionLayout, RevealingACompactLayoutShowsTheBoardAfterTheStep) {
  const Division d = TenBitsBy10011();
  // Step 3 is a zero step after steps 0 and 1: the last line is the remainder
  // after it, with bit 9 brought down.
  const DivisionLayout layout(d, LayoutOptions{true, true, 3});
  EXPECT_EQ(Lines(layout), R"(         2    6   10   14
Q            11 00
        __ ____ ____ vvvv  v : 4 zéros ajoutés
10011 ) 11 0101 1011 0000
        10 011
        ------
         1 0011
         1 0011
         ------
             00 101
)");
  EXPECT_EQ(layout.LineOfStep(1), 7u);
  EXPECT_EQ(layout.LineOfStep(3), 9u);
  EXPECT_EQ(layout.LineOfStep(6), 9u);
  // At step 6, shown, its rows come in, the row above them moves on to the
  // bits it divides, and its own remainder has bit 12 brought down.
  const DivisionLayout six(d, LayoutOptions{true, true, 6});
  EXPECT_EQ(six.LineCount(), 13u);
  EXPECT_EQ(Utf8(six.Line(9)), "                1011 0");
  EXPECT_EQ(Utf8(six.Line(12)), "                 010 10");
}

// An exercise's waiting step: the board as it stood before it, its quotient bit
// and rows left out, and the bits it divides marked on the last line.
TEST(DivisionLayout, AWaitingStepShowsTheBoardBeforeIt) {
  const Division d = TenBitsBy10011();
  LayoutOptions options{false, false, 0};
  options.waiting = true;
  const DivisionLayout first(d, options);
  EXPECT_EQ(Lines(first), R"(           4   8  12
Q
        __________vvvv  v : 4 zéros ajoutés
10011 ) 11010110110000
)");
  EXPECT_EQ(first.LastShownStep(), std::nullopt);
  EXPECT_EQ(first.LineOfStep(0), 3u);
  EXPECT_EQ(first.Marks(3, 0, SIZE_MAX, 0), (std::vector<MarkRun>{{8, 5, Mark::kDivided}}));
  EXPECT_EQ(first.Marks(1, 0, SIZE_MAX, 0), std::vector<MarkRun>{});

  options.shown_steps = 3;
  const DivisionLayout fourth(d, options);
  EXPECT_EQ(fourth.LineCount(), 4 + 9u);
  EXPECT_EQ(Utf8(fourth.Line(1)), "Q           110");
  EXPECT_EQ(Utf8(fourth.Line(12)), "           00010");
  EXPECT_EQ(fourth.Marks(12, 0, SIZE_MAX, 3), (std::vector<MarkRun>{{11, 5, Mark::kDivided}}));
  EXPECT_EQ(Utf8(fourth.SpokenMarks(12, 3)), "bits divisés 4 à 8");
  EXPECT_EQ(fourth.Marks(1, 0, SIZE_MAX, 3), std::vector<MarkRun>{});
  EXPECT_EQ(fourth.Marks(1, 0, SIZE_MAX, 2), (std::vector<MarkRun>{{14, 1, Mark::kQuotientBit}}));

  // Compact, step 6 waits: steps 0 and 1 shown, the last line is step 6's bits.
  options = LayoutOptions{true, true, 6};
  options.waiting = true;
  const DivisionLayout compact(d, options);
  EXPECT_EQ(compact.LineCount(), 10u);
  EXPECT_EQ(Utf8(compact.Line(9)), "                1011 0");
  EXPECT_EQ(compact.Marks(9, 0, SIZE_MAX, 6), (std::vector<MarkRun>{{16, 6, Mark::kDivided}}));
  // Nothing waits past the last step.
  options.shown_steps = SIZE_MAX;
  EXPECT_EQ(Lines(DivisionLayout(d, options)), Lines(DivisionLayout(d, LayoutOptions{true, true})));
}

TEST(DivisionLayout, TheStepsMarks) {
  const Division d = TenBitsBy10011();
  const DivisionLayout grouped(d, LayoutOptions{false, true});
  const DivisionLayout compact(d, LayoutOptions{true, true});
  const DivisionLayout plain(d, LayoutOptions{});
  struct Case {
    const char* name;
    const DivisionLayout& layout;
    std::size_t step;
    std::size_t line;
    std::vector<MarkRun> marks;  // over the whole line
    const char* spoken;
  };
  const Case cases[] = {
      // Step 3 (0 under column 7): 00010 divided (row of step 2), 1 brought down.
      {"grouped, quotient", grouped, 3, 1, {{17, 1, Mark::kQuotientBit}}, "bit de quotient 0"},
      {"grouped, divided", grouped, 3, 12, {{12, 6, Mark::kDivided}}, "bits divisés 4 à 8"},
      {"grouped, brought down", grouped, 3, 15, {{18, 1, Mark::kBroughtDown}}, "bit abaissé 1, position 9"},
      {"grouped, its subtrahend", grouped, 3, 13, {}, ""},
      {"another step's row", grouped, 3, 18, {}, ""},
      // Step 0 divides the dividend's first five bits, across the group blank.
      {"the dividend", grouped, 0, 3, {{8, 6, Mark::kDivided}}, "bits divisés 1 à 5"},
      {"ungrouped", plain, 0, 3, {{8, 5, Mark::kDivided}}, "bits divisés 1 à 5"},
      {"ungrouped, brought down", plain, 0, 6, {{13, 1, Mark::kBroughtDown}}, "bit abaissé 1, position 6"},
      // Compact: step 6's row shows step 8's bits: two are brought down.
      {"compact, brought down", compact, 6, 12, {{22, 2, Mark::kBroughtDown}}, "bits abaissés 00, positions 12 à 13"},
      {"compact, divided", compact, 6, 9, {{16, 6, Mark::kDivided}}, "bits divisés 7 à 11"},
      {"the last step brings nothing down", plain, 9, 33, {}, ""},
      {"no step", plain, DivisionLayout::kNoStep, 1, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.layout.Marks(c.line, 0, SIZE_MAX, c.step), c.marks);
    EXPECT_EQ(Utf8(c.layout.SpokenMarks(c.line, c.step)), c.spoken);
  }
  // Runs are clipped to the slice and counted from its start.
  EXPECT_EQ(grouped.Marks(12, 15, 2, 3), (std::vector<MarkRun>{{0, 2, Mark::kDivided}}));
  EXPECT_EQ(grouped.Marks(12, 0, 12, 3), std::vector<MarkRun>{});
  EXPECT_EQ(grouped.Marks(12, 100, 5, 3), std::vector<MarkRun>{});
  // A step not yet revealed marks nothing.
  EXPECT_EQ(DivisionLayout(d, LayoutOptions{false, true, 2}).Marks(1, 0, 100, 3), std::vector<MarkRun>{});
}

TEST(DivisionLayout, AReceiversFlippedBitsAreMarkedOnTheFrame) {
  // T = 11010110111110 with bits 2, 3 and 9 (from 1) flipped.
  const BitVector error = BitVector::FromBitString("01100000100000");
  const Division received(BitVector::FromBitString("10110110011110"), DivisorFromBits("10011"));
  const DivisionLayout layout(received, LayoutOptions{false, true});
  EXPECT_EQ(Utf8(layout.Line(3)), "10011 ) 10 1101 1001 1110");
  // Bits 2 and 3 stand on both sides of a group blank: one run across it.
  EXPECT_EQ(layout.Marks(3, 0, SIZE_MAX, DivisionLayout::kNoStep, &error),
            (std::vector<MarkRun>{{9, 3, Mark::kFlipped}, {18, 1, Mark::kFlipped}}));
  EXPECT_EQ(layout.Marks(3, 10, 100, DivisionLayout::kNoStep, &error),
            (std::vector<MarkRun>{{0, 2, Mark::kFlipped}, {8, 1, Mark::kFlipped}}));
  // A flipped bit wins over the step's mark.
  EXPECT_EQ(layout.Marks(3, 0, SIZE_MAX, 0, &error),
            (std::vector<MarkRun>{{8, 1, Mark::kDivided}, {9, 3, Mark::kFlipped}, {12, 2, Mark::kDivided},
                                  {18, 1, Mark::kFlipped}}));
  EXPECT_EQ(Utf8(layout.SpokenMarks(3, DivisionLayout::kNoStep, &error)), "bits inversés, positions 2, 3 et 9");
  EXPECT_EQ(layout.Marks(4, 0, SIZE_MAX, DivisionLayout::kNoStep, &error), std::vector<MarkRun>{});
  const BitVector one = BitVector::FromBitString("00000000000001");
  EXPECT_EQ(Utf8(layout.SpokenMarks(3, DivisionLayout::kNoStep, &one)), "bit inversé, position 14");
  BitVector many(14);
  for (std::size_t i = 0; i < 14; ++i) many.Set(i, true);
  EXPECT_EQ(Utf8(layout.SpokenMarks(3, DivisionLayout::kNoStep, &many)),
            "bits inversés, positions 1, 2, 3, 4, 5, 6, 7, 8… (14 en tout)");
}

// One mapping for every line: a long grouped dividend, both ways.
TEST(DivisionLayout, ColumnsAndCharactersMapBothWays) {
  // 10,003 bits: a first group of 3, then 2500 groups of 4.
  const Division d(BitVector(10003), DivisorFromBits("10011"));
  const DivisionLayout layout(d, LayoutOptions{false, true});
  const std::size_t m = layout.Margin();
  EXPECT_EQ(m, 8u);
  EXPECT_EQ(layout.CharacterOfColumn(0), m);
  EXPECT_EQ(layout.CharacterOfColumn(2), m + 2);
  EXPECT_EQ(layout.CharacterOfColumn(3), m + 4);
  EXPECT_EQ(layout.CharacterOfColumn(10002), m + 12502);
  EXPECT_EQ(layout.ColumnOfCharacter(m + 3), std::nullopt);
  EXPECT_EQ(layout.ColumnOfCharacter(m + 8), std::nullopt);
  EXPECT_EQ(layout.ColumnOfCharacter(m + 9), 7u);
  EXPECT_EQ(layout.ColumnOfCharacter(m + 12502), 10002u);
  EXPECT_EQ(layout.ColumnOfCharacter(m + 12503), std::nullopt);
  EXPECT_EQ(layout.ColumnOfCharacter(m - 1), std::nullopt);
  EXPECT_EQ(layout.ColumnOfCharacter(SIZE_MAX), std::nullopt);
  EXPECT_EQ(layout.CharactersOfColumns(2, 8), std::make_pair(m + 2, m + 10));
  EXPECT_EQ(layout.CharactersOfColumns(5, 5), std::make_pair(m + 6, m + 6));
  // Every character of the dividend's line is a column or a blank, and the
  // columns come in order, each once.
  const std::string dividend = layout.Line(layout.DividendLine());
  std::size_t next = 0;
  for (std::size_t i = m; i < dividend.size(); ++i) {
    const std::optional<std::size_t> column = layout.ColumnOfCharacter(i);
    if (!column) {
      ASSERT_EQ(dividend[i], ' ') << i;
      continue;
    }
    ASSERT_EQ(*column, next) << i;
    ASSERT_EQ(layout.CharacterOfColumn(next), i);
    ++next;
  }
  EXPECT_EQ(next, 10003u);
  // Without groups a character is its column.
  const DivisionLayout plain(d, LayoutOptions{});
  EXPECT_EQ(plain.CharacterOfColumn(10002), m + 10002);
  EXPECT_EQ(plain.ColumnOfCharacter(m + 5000), 5000u);
}

TEST(DivisionLayout, TheStepsRemainderAsItsRowWritesIt) {
  const Division d = TenBitsBy10011();
  const DivisionLayout grouped(d, LayoutOptions{false, true});
  const DivisionLayout plain(d, LayoutOptions{});
  EXPECT_EQ(grouped.StepRemainderText(3), "00 10");
  EXPECT_EQ(plain.StepRemainderText(3), "0010");
  EXPECT_EQ(Utf8(StepLine(grouped, 3)), "Étape 4/10 : bit de tête 0, quotient 0, XOR 0…0, reste 00 10, bit abaissé 1 (position 9)");
  EXPECT_EQ(Utf8(StepLine(grouped, 0)), "Étape 1/10 : bit de tête 1, quotient 1, XOR g(x), reste 1 001, bit abaissé 1 (position 6)");
  EXPECT_EQ(Utf8(StepLine(grouped, 9)), "Étape 10/10 : bit de tête 0, quotient 0, XOR 0…0, reste 1110");
  // The row of step 3 writes the same characters before its brought-down bit.
  EXPECT_EQ(grouped.Line(15).substr(grouped.CharacterOfColumn(4), 5), "00 10");
  EXPECT_THROW(grouped.StepRemainderText(10), std::out_of_range);
}

// A dividend no longer than the generator's degree is its own remainder: no step.
TEST(DivisionLayout, NoStepAtAll) {
  const Division d(BitVector::FromBitString("101"), DivisorFromBits("10011"));
  for (const LayoutOptions options : {LayoutOptions{}, LayoutOptions{true, true}, LayoutOptions{false, true, 0}}) {
    const DivisionLayout layout(d, options);
    // Grouped, the ruler numbers the end of the one group, bit 3.
    const std::string ruler = options.grouped ? "          3" : "";
    EXPECT_EQ(Lines(layout), ruler + "\nQ\n        ___\n10011 ) 101\nR       101\n");
    EXPECT_EQ(layout.ShownSteps(), 0u);
    EXPECT_EQ(layout.LastShownStep(), std::nullopt);
    EXPECT_EQ(layout.LineOfStep(0), 4u);
    EXPECT_EQ(layout.StepOfLine(4), std::nullopt);
    EXPECT_EQ(layout.Marks(3, 0, SIZE_MAX, 0), std::vector<MarkRun>{});
    EXPECT_EQ(layout.ColumnOfCharacter(10), 2u);
    EXPECT_EQ(layout.ColumnOfCharacter(11), std::nullopt);
  }
}

TEST(DivisionLayout, DefaultGroupsPast32Bits) {
  EXPECT_FALSE(DefaultGrouped(Division::OfMessage(BitVector(16), DivisorFromBits("1" + std::string(15, '0') + "1"))));
  EXPECT_FALSE(DefaultGrouped(Division(BitVector(32), DivisorFromBits("10011"))));
  EXPECT_TRUE(DefaultGrouped(Division(BitVector(33), DivisorFromBits("10011"))));
}

// What a view draws of a line is that line, wherever it cuts it, in every layout.
TEST(DivisionLayout, ASliceIsThatPartOfTheLine) {
  std::mt19937 rng(5);
  BitVector message(301);
  for (std::size_t i = 0; i < message.size(); ++i) message.Set(i, rng() & 1u);
  const Division d = Division::OfMessage(message, DivisorFromBits("1100000001111"));
  for (const LayoutOptions options : {LayoutOptions{false, false}, LayoutOptions{true, false},
                                      LayoutOptions{false, true}, LayoutOptions{true, true},
                                      LayoutOptions{false, true, 100}, LayoutOptions{true, false, 57},
                                      LayoutOptions{true, true, 57, true}, LayoutOptions{false, false, 0, true}}) {
    SCOPED_TRACE(testing::Message() << options.compact << options.grouped << options.shown_steps << options.waiting);
    const DivisionLayout layout(d, options);
    for (std::size_t line = 0; line < layout.LineCount(); ++line) {
      const std::string whole = layout.Line(line);
      ASSERT_EQ(whole.size(), layout.LineLength(line));
      ASSERT_LE(whole.size(), layout.Width());
      ASSERT_TRUE(whole.empty() || whole.back() != ' ') << line;
      const std::size_t firsts[] = {0, std::min<std::size_t>(7, whole.size()), whole.size() / 2, whole.size()};
      for (std::size_t first : firsts) {
        ASSERT_EQ(layout.LineSlice(line, first, 23), whole.substr(first, 23)) << line << " at " << first;
      }
      ASSERT_EQ(layout.LineSlice(line, whole.size() + 5, 10), "");
      ASSERT_EQ(layout.LineSlice(line, 3, SIZE_MAX), whole.size() > 3 ? whole.substr(3) : "");
    }
    EXPECT_THROW(layout.Line(layout.LineCount()), std::out_of_range);
    // A slice's marks are the whole line's, clipped and counted from the slice.
    BitVector error(d.dividend().size());
    for (std::size_t i = 0; i < error.size(); i += 1 + rng() % 7) error.Set(i, true);
    for (std::size_t line = 0; line < layout.LineCount(); ++line) {
      const std::vector<MarkRun> whole = layout.Marks(line, 0, SIZE_MAX, 57, &error);
      for (std::size_t first : {std::size_t{3}, std::size_t{40}, std::size_t{77}}) {
        std::vector<MarkRun> clipped;
        for (const MarkRun& run : whole) {
          const std::size_t from = std::max(run.first, first);
          const std::size_t to = std::min(run.first + run.count, first + 23);
          if (from < to) clipped.push_back({from - first, to - from, run.mark});
        }
        ASSERT_EQ(layout.Marks(line, first, 23, 57, &error), clipped) << line << " at " << first;
      }
    }
    // Each step's subtrahend stands under its own columns.
    for (std::size_t k : {std::size_t{0}, std::size_t{57}, std::size_t{123}}) {
      const std::optional<std::size_t> step = layout.StepOfLine(layout.LineOfStep(k));
      if (!step || *step != k) continue;
      const std::string row = layout.Line(layout.LineOfStep(k));
      EXPECT_EQ(row.find_first_not_of(' '), layout.CharacterOfColumn(k));
      EXPECT_EQ(row[layout.CharacterOfColumn(k)], d.quotient().Get(k) ? '1' : '0');
    }
  }
}

TEST(DivisionLayout, TheRulerMakesRoomForLongNumbers) {
  const Division d = Division::OfMessage(BitVector(12000), DivisorFromBits("10011"));
  // Grouped: every second group past 9999 bits; 12,004 bits end on a full group.
  const DivisionLayout grouped(d, LayoutOptions{false, true});
  const std::string ruler = grouped.Line(0);
  const std::size_t end = grouped.CharacterOfColumn(9999);
  EXPECT_EQ(ruler.substr(end - 13, 14), "9992     10000");
  EXPECT_EQ(ruler.substr(grouped.Margin(), 11), "        8  ");
  EXPECT_EQ(ruler.size(), grouped.CharacterOfColumn(11999) + 1);
  // Ungrouped: five digits need a number every 8 bits.
  const DivisionLayout plain(d, LayoutOptions{});
  const std::string numbers = plain.Line(0);
  EXPECT_EQ(numbers.substr(plain.Margin(), 16), "       8      16");
  EXPECT_EQ(numbers.substr(plain.CharacterOfColumn(9999) - 7, 8), "   10000");
  EXPECT_EQ(numbers.size(), plain.CharacterOfColumn(11999) + 1);
}

// --- The summary and the copy ----------------------------------------------------

TEST(Summary, AWorkedExample) {
  const Division d = TenBitsBy10011();
  EXPECT_EQ(Utf8(DivisionText(d, {LayoutOptions{}, "1101011011", ""})),
            R"(g(x) = x4 + x + 1
g = 10011 (5 bits), 0x3 (x4 implicite)
notations : normale 0x3, inversée 0xC, réciproque 0x9, Koopman 0x9
la fenêtre principale refuserait cette saisie : mauvaise saisie pas un multiple de 4
M = 1101 0110 11 (10 bits)
Q = 1100 0010 10 (10 bits)
Q(x) = x9 + x8 + x3 + x
R = 1110
R(x) = x3 + x2 + x
M·x4 = Q·g XOR R : vérifié par multiplication
T = M·x4 + R = 1101 0110 1111 10 (14 bits)

)" + std::string(kUngroupedHeader) + kUngroupedSteps);
}

TEST(Summary, AnExerciseHidesTheResult) {
  const Division d = TenBitsBy10011();
  std::vector<std::string> lines;
  for (const std::string& line : SummaryLines(d, {"11010110", "", true})) lines.push_back(Utf8(line));
  EXPECT_EQ(lines, (std::vector<std::string>{"g(x) = x4 + x + 1", "g = 10011 (5 bits), 0x3 (x4 implicite)",
                                             "notations : normale 0x3, inversée 0xC, réciproque 0x9, Koopman 0x9",
                                             "M = 1101 0110 11 (10 bits)", "Q et R : à trouver pas à pas"}));
}

TEST(Summary, ATextIsListedCharacterByCharacter) {
  const Division d = Division::OfMessage(BitVector::FromMessageText("A\xE9"), DivisorFromBits("1011"));
  const Summary summary(d, {"A\xE9", "", false});
  ASSERT_EQ(summary.LineCount(), 13u);
  EXPECT_EQ(Utf8(summary.Line(2)), "notations : normale 0x3, inversée 0x6, réciproque 0x5, Koopman 0x5");
  EXPECT_EQ(Utf8(summary.Line(3)), "la fenêtre principale refuserait cette saisie : mauvaise saisie pas un multiple de 4");
  EXPECT_EQ(Utf8(summary.Line(4)), "M = 0100 0001 1110 1001 (16 bits)");
  EXPECT_EQ(Utf8(summary.Line(5)), " 1  A        65  0x41  0100 0001");
  EXPECT_EQ(Utf8(summary.Line(6)), " 2  é       233  0xE9  1110 1001");
  EXPECT_EQ(Utf8(summary.Line(8)), "Q(x) = x14 + x12 + x11 + x10 + x8 + x3 + x");
  EXPECT_EQ(Utf8(summary.Line(10)), "R(x) = x2 + x");
  EXPECT_EQ(Utf8(summary.Line(12)), "T = M·x3 + R = 0100 0001 1110 1001 110 (19 bits)");
  EXPECT_THROW(summary.Line(13), std::out_of_range);
}

TEST(Summary, LongBitsAndPolynomialsAreCapped) {
  BitVector ones(40);
  for (std::size_t i = 0; i < 40; ++i) ones.Set(i, true);
  EXPECT_EQ(Utf8(PolynomialOfBits(ones, 3)), "x39 + x38 + x37 + … (40 termes)");
  EXPECT_EQ(PolynomialOfBits(BitVector(7)), "0");
  EXPECT_EQ(PolynomialOfBits(BitVector::FromBitString("0011")), "x + 1");

  const Division d = Division::OfMessage(BitVector(300), DivisorFromBits("10011"));
  const std::vector<std::string> lines = SummaryLines(d, {});
  const std::string m = Utf8(lines[3]);
  EXPECT_EQ(m.substr(0, 9), "M = 0000 ");
  EXPECT_EQ(m.size(), 4 + 256 + 63 + std::string(" … (300 bits)").size());
  EXPECT_EQ(m.substr(m.size() - 16), "0 … (300 bits)");
  EXPECT_EQ(lines[5], "Q(x) = 0");
  const std::string t = Utf8(lines.back());
  EXPECT_EQ(t.substr(0, 21), "T = M·x4 + R = 0000 ");
  EXPECT_EQ(t.substr(t.size() - 15), " … (304 bits)");
  // No step, no quotient bit: singular counts.
  const Division short_one(BitVector::FromBitString("1"), DivisorFromBits("11"));
  const std::vector<std::string> few = SummaryLines(short_one, {});
  EXPECT_EQ(Utf8(few[2]), "notations : normale 0x1, inversée 0x1, réciproque 0x1, Koopman 0x1");
  EXPECT_EQ(few[3], "T = 1 (1 bit)");
  EXPECT_EQ(few[4], "Q = (0 bit)");
}

TEST(DivisionText, AnErrorPatternAloneAndOneAppendedZero) {
  const Division e(BitVector::FromBitString("0010000"), DivisorFromBits("11"));
  const std::string text = Utf8(DivisionText(e, {{}, "", "E"}));
  EXPECT_NE(text.find("\nE = 0010 000 (7 bits)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nE = Q·g XOR R : vérifié par multiplication\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("T = "), std::string::npos) << text;
  const Division one = Division::OfMessage(BitVector::FromBitString("101"), DivisorFromBits("11"));
  EXPECT_EQ(Utf8(DivisionLayout(one, false).Line(2)), "     ___v  v : 1 zéro ajouté");
}

// An exercise copies what it shows: the first lines of the steps revealed.
TEST(DivisionText, AnExerciseCopiesItsFirstLines) {
  const Division d = TenBitsBy10011();
  TextOptions options{LayoutOptions{false, false, 1}, "11010110", "", true};
  options.max_lines = 4 + 3 + 2;
  EXPECT_EQ(Utf8(DivisionText(d, options)), R"(g(x) = x4 + x + 1
g = 10011 (5 bits), 0x3 (x4 implicite)
notations : normale 0x3, inversée 0xC, réciproque 0x9, Koopman 0x9
M = 1101 0110 11 (10 bits)
Q et R : à trouver pas à pas

           4   8  12
Q           11
        __________vvvv  v : 4 zéros ajoutés
10011 ) 11010110110000
        10011
        -----
         10011
         10011
         -----
)");
}

// 12,000 bits at an exercise's last step would copy some 270 MB: the same cap
// as the whole copy gives the summary and a note, before any line is made.
TEST(DivisionText, EveryCopyIsCapped) {
  const Division d = Division::OfMessage(BitVector(12000), DivisorFromBits("10011"));
  TextOptions exercise{LayoutOptions{false, true, 11999}, "", "", true};
  exercise.max_lines = 4 + 3 * 12000 - 1;
  TextOptions whole;
  for (const TextOptions& options : {exercise, whole}) {
    const std::string text = DivisionText(d, options);
    const std::string note = "(division trop longue pour \xEAtre pos\xE9" "e ici : 12000 \xE9tapes)\n";
    ASSERT_GE(text.size(), note.size());
    EXPECT_EQ(text.substr(text.size() - note.size()), note);
    EXPECT_LT(text.size(), 2000u);
  }
  // A small one is written whole, note-free.
  const Division small = Division::OfMessage(BitVector(40), DivisorFromBits("10011"));
  EXPECT_EQ(DivisionText(small, {}).find("trop longue"), std::string::npos);
}

TEST(DivisionText, EachCharacterWithItsCodeAndBits) {
  const std::string text("A \xE9\x01\x81\xA0\x80", 7);
  const char* lines[] = {
      " 1  A        65  0x41  0100 0001",  " 2  espace   32  0x20  0010 0000",
      " 3  \xE9       233  0xE9  1110 1001", " 4  ctrl      1  0x01  0000 0001",
      " 5  ctrl    129  0x81  1000 0001",  " 6  ins\xE9" "c.  160  0xA0  1010 0000",
      " 7  \x80       128  0x80  1000 0000",
  };
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(CharacterLine(text, i), lines[i]) << i;
  EXPECT_EQ(CharacterLine(std::string(10, 'x'), 0), "  1  x       120  0x78  0111 1000");
  EXPECT_THROW(CharacterLine("A", 1), std::out_of_range);
}

TEST(DivisionText, TheCalculsRefusalIsNoted) {
  EXPECT_EQ(CalculRefusalNote("100"),
            "la fen\xEAtre principale refuserait cette saisie : mauvaise saisie pas un multiple de 4");
  EXPECT_EQ(CalculRefusalNote("1000"), std::nullopt);
  EXPECT_EQ(CalculRefusalNote(""), std::nullopt);
}

}  // namespace
}  // namespace calc

/* division_text_test.cpp -- the division laid out as a textbook writes it, whole and line by line */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "calc/bit_vector.h"
#include "calc/division.h"
#include "calc/division_text.h"
#include "tests/ansi_text.h"

namespace calc {
namespace {

Division TenBitsBy10011() {
  return Division::OfMessage(BitVector::FromBitString("1101011011"), DivisorFromBits("10011"));
}

TEST(DivisionText, AWorkedExampleWhole) {
  EXPECT_EQ(Utf8(DivisionText(TenBitsBy10011(), {{false, false}, "1101011011", ""})), R"(g(x) = x4 + x + 1
g = 10011 (5 bits), 0x3 (x4 implicite)
la fenêtre principale refuserait cette saisie : mauvaise saisie pas un multiple de 4
M = 1101 0110 11 (10 bits)
Q = 1100 0010 10
R = 1110
M·x4 = Q·g XOR R : vérifié par multiplication

           4    8   12
Q            1100 0010 10
        ____ ____ __vv vv  v : 4 zéros ajoutés
10011 ) 1101 0110 1100 00
        1001 1
        ------
         100 11
         100 11
         ------
          00 001
          00 000
          ------
           0 0010
           0 0000
           ------
             0010 1
             0000 0
             ------
              010 11
              000 00
              ------
               10 110
               10 011
               ------
                0 1010
                0 0000
                ------
                  1010 0
                  1001 1
                  ------
                   011 10
                   000 00
                   ------
R                   11 10
)");
}

TEST(DivisionText, TheCompactLayoutLeavesOutTheZeroRows) {
  const Division d = TenBitsBy10011();
  const DivisionLayout layout(d, true);
  std::string lines;
  for (std::size_t i = 0; i < layout.LineCount(); ++i) lines += Utf8(layout.Line(i)) + "\n";
  EXPECT_EQ(lines, R"(           4    8   12
Q            1100 0010 10
        ____ ____ __vv vv  v : 4 zéros ajoutés
10011 ) 1101 0110 1100 00
        1001 1
        ------
         100 11
         100 11
         ------
               10 110
               10 011
               ------
                  1010 0
                  1001 1
                  ------
R                   11 10
)");
  EXPECT_EQ(layout.ShownSteps(), 4u);
  // Steps 0, 1, 6 and 8 have a quotient bit 1.
  const std::size_t first_lines[] = {4, 7, 10, 10, 10, 10, 10, 13, 13, 15, 15};
  for (std::size_t k = 0; k <= d.StepCount(); ++k) EXPECT_EQ(layout.LineOfStep(k), first_lines[k]) << k;
  EXPECT_EQ(layout.StepOfLine(3), std::nullopt);
  EXPECT_EQ(layout.StepOfLine(4), 0u);
  EXPECT_EQ(layout.StepOfLine(12), 6u);
  EXPECT_EQ(layout.StepOfLine(15), 8u);

  const DivisionLayout full(d, false);
  EXPECT_EQ(full.LineOfStep(6), 22u);
  EXPECT_EQ(full.StepOfLine(24), 6u);
  EXPECT_EQ(full.LineOfStep(10), full.LineCount() - 1);
}

TEST(DivisionText, ATextIsListedCharacterByCharacter) {
  const Division d = Division::OfMessage(BitVector::FromMessageText("A\xE9"), DivisorFromBits("1011"));
  EXPECT_EQ(Utf8(DivisionText(d, {{true, false}, "A\xE9", ""})), R"(g(x) = x3 + x + 1
g = 1011 (4 bits), 0x3 (x3 implicite)
la fenêtre principale refuserait cette saisie : mauvaise saisie pas un multiple de 4
M = 0100 0001 1110 1001 (16 bits)
 1  A        65  0x41  0100 0001
 2  é       233  0xE9  1110 1001
Q = 0101 1101 0000 1010
R = 110
M·x3 = Q·g XOR R : vérifié par multiplication

          4    8   12   16
Q         0 1011 1010 0001 010
       ____ ____ ____ ____ vvv  v : 3 zéros ajoutés
1011 ) 0100 0001 1110 1001 000
        101 1
        -----
          1 100
          1 011
          -----
            1111
            1011
            ----
             100 1
             101 1
             -----
               1 011
               1 011
               -----
                      1001
                      1011
                      ----
                        10 00
                        10 11
                        -----
R                          110
)");
}

TEST(DivisionText, AnErrorPatternAloneAndOneAppendedZero) {
  const Division e(BitVector::FromBitString("0010000"), DivisorFromBits("11"));
  const std::string text = Utf8(DivisionText(e, {{false, false}, "", "E"}));
  EXPECT_NE(text.find("\nE = 0010 000 (7 bits)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nE = Q·g XOR R : vérifié par multiplication\n"), std::string::npos) << text;
  const Division one = Division::OfMessage(BitVector::FromBitString("101"), DivisorFromBits("11"));
  EXPECT_EQ(Utf8(DivisionLayout(one, false).Line(2)), "     ___v  v : 1 zéro ajouté");
}

TEST(DivisionText, EachCharacterWithItsCodeAndBits) {
  const std::string text("A \xE9\x01\x81\xA0\x80", 7);
  const char* lines[] = {
      " 1  A        65  0x41  0100 0001",  " 2  espace   32  0x20  0010 0000",
      " 3  \xE9       233  0xE9  1110 1001", " 4  ctrl      1  0x01  0000 0001",
      " 5  ctrl    129  0x81  1000 0001",  " 6  ins\xE9" "c.  160  0xA0  1010 0000",
      " 7  \x80       128  0x80  1000 0000",
  };
  for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(CharacterLine(text, i), lines[i]);
  EXPECT_EQ(CharacterLine(std::string(10, 'x'), 0), "  1  x       120  0x78  0111 1000");
  EXPECT_THROW(CharacterLine("A", 1), std::out_of_range);
}

TEST(DivisionText, TheCalculsRefusalIsNoted) {
  EXPECT_EQ(CalculRefusalNote("100"),
            "la fen\xEAtre principale refuserait cette saisie : mauvaise saisie pas un multiple de 4");
  EXPECT_EQ(CalculRefusalNote("1000"), std::nullopt);
  EXPECT_EQ(CalculRefusalNote(""), std::nullopt);
}

// What a view draws of a line is that line, wherever it cuts it.
TEST(DivisionLayout, ASliceIsThatPartOfTheLine) {
  std::mt19937 rng(5);
  BitVector message(300);
  for (std::size_t i = 0; i < message.size(); ++i) message.Set(i, rng() & 1u);
  const Division d = Division::OfMessage(message, DivisorFromBits("1100000001111"));
  for (bool compact : {false, true}) {
    SCOPED_TRACE(compact);
    const DivisionLayout layout(d, compact);
    for (std::size_t line = 0; line < layout.LineCount(); ++line) {
      const std::string whole = layout.Line(line);
      ASSERT_EQ(whole.size(), layout.LineLength(line));
      ASSERT_TRUE(whole.empty() || whole.back() != ' ') << line;
      for (std::size_t first : {std::size_t{0}, std::size_t{7}, whole.size() / 2, whole.size()}) {
        ASSERT_EQ(layout.LineSlice(line, first, 23), whole.substr(first, 23)) << line << " at " << first;
      }
      ASSERT_EQ(layout.LineSlice(line, whole.size() + 5, 10), "");
      ASSERT_EQ(layout.LineSlice(line, 3, SIZE_MAX), whole.size() > 3 ? whole.substr(3) : "");
    }
    EXPECT_THROW(layout.Line(layout.LineCount()), std::out_of_range);
  }
  // Each step's subtrahend stands under its own columns.
  const DivisionLayout layout(d, false);
  const std::size_t k = 123;
  const std::string row = layout.Line(layout.LineOfStep(k));
  const std::size_t at = layout.Margin() + k + k / 4;
  EXPECT_EQ(row.find_first_not_of(' '), at);
  EXPECT_EQ(row[at], d.quotient().Get(k) ? '1' : '0');
}

TEST(DivisionLayout, TheRulerNumbersEveryOtherGroupPastNineThousandBits) {
  const Division d = Division::OfMessage(BitVector(12000), DivisorFromBits("10011"));
  const DivisionLayout layout(d, false);
  const std::string ruler = layout.Line(0);
  // Bit 10000 (from 1) is column 9999; its number ends under it.
  const std::size_t end = layout.Margin() + 9999 + 9999 / 4;
  EXPECT_EQ(ruler.substr(end - 13, 14), "9992     10000");
  EXPECT_EQ(ruler.substr(layout.Margin(), 11), "        8  ");
  EXPECT_EQ(ruler.size(), layout.Margin() + 12000 + 12000 / 4 - 1);
}

TEST(DivisionText, ADivisionTooLongToLayOutGivesTheRest) {
  const Division d = Division::OfMessage(BitVector(20000), DivisorFromBits("10011"));
  const std::string text = DivisionText(d, {{false, false}, "", ""});
  const std::string note = "(division trop longue pour \xEAtre pos\xE9" "e ici : 20000 \xE9tapes)\n";
  ASSERT_GE(text.size(), note.size());
  EXPECT_EQ(text.substr(text.size() - note.size()), note);
  EXPECT_NE(text.find("R = 0000\n"), std::string::npos);
  EXPECT_LT(text.size(), kMaxLayoutBytes);
}

}  // namespace
}  // namespace calc

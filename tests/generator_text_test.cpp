/* generator_text_test.cpp -- a generator written three ways, and one typed as bits or as a polynomial */
#include <gtest/gtest.h>

#include <string>

#include "calc/division.h"
#include "calc/generator_text.h"
#include "calc/generators.h"

namespace calc {
namespace {

// The rows stand in the order of kGenerators and are matched by index, so a generator added or
// moved there needs the same change here. Going out, the catalogue's bits become a Divisor and are
// written as bits, polynomial and hexadecimal; coming back, only bits and polynomial are parsed,
// since the hexadecimal carries a note about its implied top term.
TEST(GeneratorText, EachCatalogueGeneratorThreeWays) {
  struct Case {
    const char* polynomial;
    const char* hex;
  };
  // The polynomials as the captions write them, in full; the hexadecimal of the
  // usual tables, without the top term.
  const Case cases[] = {
      {"x16 + x12 + x5 + 1", "0x1021 (x16 implicite)"},
      {"x16 + x15 + x2 + 1", "0x8005 (x16 implicite)"},
      {"x12 + x11 + x3 + x2 + x + 1", "0x80F (x12 implicite)"},
      {"x24 + x23 + x17 + x16 + x15 + x13 + x11 + x10 + x9 + x8 + x5 + x3 + 1",
       "0x83AF29 (x24 implicite)"},
      {"x32 + x26 + x23 + x22 + x16 + x12 + x11 + x10 + x8 + x7 + x5 + x4 + x2 + x + 1",
       "0x04C11DB7 (x32 implicite)"},
      {"x15 + x14 + x10 + x8 + x7 + x4 + x3 + 1", "0x4599 (x15 implicite)"},
  };
  for (std::size_t i = 0; i < kGenerators.size(); ++i) {
    SCOPED_TRACE(kGenerators[i].name);
    const Divisor g = DivisorOf(kGenerators[i]);
    EXPECT_EQ(g.degree, kGenerators[i].width);
    EXPECT_EQ(DivisorBitString(g), kGenerators[i].bits);
    EXPECT_EQ(PolynomialText(g), cases[i].polynomial);
    // The digits cover the degree without the top term, zeros kept: degree 12 gives three (80F),
    // and degree 32 gives eight with a leading 0 (04C11DB7).
    EXPECT_EQ(HexText(g), cases[i].hex);
    // Each written form reads back as the same generator.
    for (const std::string& typed : {std::string(kGenerators[i].bits), std::string(cases[i].polynomial)}) {
      const ParsedGenerator parsed = ParseGenerator(typed);
      // ASSERT rather than EXPECT, because the next line dereferences the optional.
      ASSERT_TRUE(parsed.divisor) << parsed.message;
      EXPECT_EQ(*parsed.divisor, g);
    }
  }
  // Degree 1 is the smallest allowed. Dropping the top term of 11 leaves 1, and of 10 leaves 0,
  // which must still be written as one digit; the note then says x, not x1.
  EXPECT_EQ(PolynomialText(DivisorFromBits("11")), "x + 1");
  EXPECT_EQ(HexText(DivisorFromBits("11")), "0x1 (x implicite)");
  EXPECT_EQ(HexText(DivisorFromBits("10")), "0x0 (x implicite)");
}

TEST(ParseGenerator, TypedGeneratorsItTakes) {
  struct Case {
    const char* typed;
    const char* bits;
  };
  // Spelling varies over few generators, so that several rows must give the same bits. The last
  // rows reach the upper bound: degree 32 takes 33 bits, one more than a 32-bit word holds.
  const Case cases[] = {
      {"10011", "10011"},
      {"  1 0011\t", "10011"},
      {"x4 + x + 1", "10011"},
      {"x^4+x^1+x^0", "10011"},
      {"X4 + X + 1", "10011"},
      {"1 + x + x4", "10011"},  // any order
      {"g(x)= x16 + x12 + x5 + 1", "10001000000100001"},  // a caption, pasted
      {"g(x) = 10011", "10011"},
      {"x", "10"},
      {"11", "11"},
      {"x32 + 1", "100000000000000000000000000000001"},
      {"111111111111111111111111111111111", "111111111111111111111111111111111"},
      {"x32 + x26 + x23 + x22 + x16 + x12 + x11 + x10 + x8 + x7 + x5 + x4 + x2 + x + 1",
       "100000100110000010001110110110111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ParsedGenerator parsed = ParseGenerator(c.typed);
    ASSERT_TRUE(parsed.divisor) << parsed.message;
    // Compared through DivisorBitString, which brings every notation back to one form whatever the
    // order or case typed.
    EXPECT_EQ(DivisorBitString(*parsed.divisor), c.bits);
    EXPECT_EQ(parsed.message, "");
  }
}

TEST(ParseGenerator, AnythingElseIsRefusedWithWhy) {
  // The expected messages are Windows-1252 bytes, where F4 is o with a circumflex and E9 is e with
  // an acute accent.
  const std::string how = "tapez des bits (10011) ou un polyn\xF4me (x4 + x + 1)";
  const std::string range = " : le g\xE9n\xE9rateur doit \xEAtre de degr\xE9 1 \xE0 32";
  struct Case {
    std::string typed;
    std::string message;
  };
  // A literal is split after \xE9 when a c follows, because a hexadecimal escape would swallow
  // that letter as another digit. The degree is one less than the number of bits: 34 ones give 33,
  // and a 1 with 39 zeros gives 39. The exponent of twenty nines overflows 64 bits, so it must be
  // caught before it can wrap into the accepted range.
  const Case cases[] = {
      {"", "g\xE9n\xE9rateur vide : " + how},
      {"  ", "g\xE9n\xE9rateur vide : " + how},
      {"g(x) =", "g\xE9n\xE9rateur vide : " + how},
      {"1", "degr\xE9 0" + range},
      {"0011", "un g\xE9n\xE9rateur en bits commence par 1, son terme de plus haut degr\xE9"},
      {"1111111111111111111111111111111111", "degr\xE9 33" + range},
      {"x33 + 1", "degr\xE9 33" + range},
      {"x99999999999999999999 + 1", "degr\xE9 plus de 9999" + range},
      {"x4 + x4 + 1", "le terme x4 est \xE9" "crit deux fois"},
      {"1 + x + 1", "le terme 1 est \xE9" "crit deux fois"},
      {"x4 + + 1", "terme manquant autour d'un \xAB + \xBB : " + how},
      {"x4 + x +", "terme manquant autour d'un \xAB + \xBB : " + how},
      {"x4 + y", "terme \xAB y \xBB illisible : " + how},
      {"x^ + 1", "terme \xAB x^ \xBB illisible : " + how},
      {"x4x + 1", "terme \xAB x4x \xBB illisible : " + how},
      {"1001 1x", "terme \xAB 1001 1x \xBB illisible : " + how},
      // What was typed is quoted at most 40 characters long.
      {std::string(300000, 'y'), "terme \xAB " + std::string(40, 'y') + " \x85 (300000 caract\xE8res) \xBB illisible : " + how},
      {"x4 + x" + std::string(299999, '9'), "degr\xE9 plus de 9999" + range},
      {std::string(300000, '1'), "degr\xE9 plus de 9999" + range},
      {"1 " + std::string(39, '0'), "degr\xE9 39" + range},
  };
  for (const Case& c : cases) {
    // Some inputs are 300000 characters long; the trace shows only their start.
    SCOPED_TRACE(c.typed.substr(0, 50));
    const ParsedGenerator parsed = ParseGenerator(c.typed);
    EXPECT_EQ(parsed.message, c.message);
    // A divisor and a message exclude each other. Each row here has a message, so no divisor may
    // come back with it.
    EXPECT_EQ(parsed.divisor.has_value(), c.message.empty());
    EXPECT_LT(parsed.message.size(), 200u);
  }
}

}  // namespace
}  // namespace calc

/* receiver_test.cpp -- the frame, the errors that may hit it, and what the receiver sees of them */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "calc/bit_vector.h"
#include "calc/division.h"
#include "calc/generator_text.h"
#include "calc/generators.h"
#include "calc/receiver.h"
#include "tests/ansi_text.h"

namespace calc {
namespace {

// Checks the receiving end of the CRC calculation. Each round trip divides a message by a
// generator, turns the division into a frame, applies an error pattern to it and divides the
// result again: a remainder of zero means the frame is accepted. The tests go from one worked
// example, through errors placed at each possible column, to refused patterns and the French texts
// shown to the user. Random messages come from engines seeded with constants, so a failure repeats
// with the same bits on the next run.
BitVector RandomMessage(std::mt19937& rng, std::size_t size) {
  BitVector bits(size);
  for (std::size_t i = 0; i < size; ++i) bits.Set(i, rng() & 1u);
  return bits;
}

TEST(Receiver, TheFrameOfAWorkedExampleIsAccepted) {
  // Ten message bits and a divisor of degree 4 make a 14-bit frame: the message followed by its
  // remainder 1110. Receiving it takes 14 - 4 = 10 steps, one for each quotient bit.
  const Division crc = Division::OfMessage(BitVector::FromBitString("1101011011"), DivisorFromBits("10011"));
  const BitVector frame = Frame(crc);
  EXPECT_EQ(frame.ToBitString(), "11010110111110");
  const Division received = Receive(frame, crc.divisor());
  EXPECT_EQ(received.StepCount(), 10u);
  EXPECT_EQ(received.quotient().ToBitString(), "1100001010");
  EXPECT_TRUE(Accepted(received));
  // The literal is split after \xE9 because a hexadecimal escape takes in all the hex digits that
  // follow, and the next letter, e, is one.
  EXPECT_EQ(VerdictLine(received), "reste 0000 : trame accept\xE9" "e");
  EXPECT_EQ(CheckLine(received), "T = Q\xB7g XOR R : v\xE9rifi\xE9 par multiplication");

  // Columns count from 0 at the left, so column 2 of 14 bits is the coefficient of x^(14 - 1 - 2)
  // = x^11.
  const BitVector error = SingleBitError(frame.size(), 2);
  const Division hit = Receive(WithError(frame, error), crc.divisor());
  EXPECT_FALSE(Accepted(hit));
  // x^11 mod x^4 + x + 1 = x^3 + x^2 + x.
  EXPECT_EQ(VerdictLine(hit), "reste 1110 : erreur d\xE9tect\xE9" "e, trame refus\xE9" "e");
  // The intact frame is a multiple of the divisor, so dividing the error alone must leave the same
  // remainder as dividing the damaged frame.
  const Division alone = Receive(error, crc.divisor());
  EXPECT_EQ(alone.remainder(), hit.remainder());
  EXPECT_EQ(CheckLine(alone, "E"), "E = Q\xB7g XOR R : v\xE9rifi\xE9 par multiplication");
}

// For each generator of the catalogue, on frames of random messages.
TEST(Receiver, EveryFrameDividesToZeroAndEverySingleBitErrorIsSeen) {
  std::mt19937 rng(2);
  for (const GeneratorEntry& entry : kGenerators) {
    SCOPED_TRACE(entry.name);
    const Divisor g = DivisorOf(entry);
    // Size 0 gives a frame made of check bits alone; 150 makes the frame run over several 64-bit
    // words.
    for (std::size_t size : {0, 1, 40, 150}) {
      SCOPED_TRACE(size);
      const BitVector frame = Frame(Division::OfMessage(RandomMessage(rng, size), g));
      ASSERT_EQ(frame.size(), size + g.degree);
      EXPECT_TRUE(Accepted(Receive(frame, g)));
      // A single wrong bit is a lone power of x, which no generator of two or more terms divides.
      for (std::size_t column = 0; column < frame.size(); ++column) {
        const BitVector error = SingleBitError(frame.size(), column);
        const Division received = Receive(WithError(frame, error), g);
        ASSERT_FALSE(Accepted(received)) << "bit " << column;
        // The receiver's remainder is the error's own: the frame contributes none.
        ASSERT_EQ(received.remainder(), Receive(error, g).remainder()) << "bit " << column;
      }
    }
  }
}

// A burst of length L is a power of x times a polynomial of degree L - 1. A generator with a
// constant term shares no factor with the power of x, and cannot divide a polynomial of lower
// degree than its own, so lengths up to the degree must all be seen.
TEST(Receiver, EveryBurstUpToTheDegreeIsSeen) {
  std::mt19937 rng(3);
  for (const GeneratorEntry& entry : kGenerators) {
    SCOPED_TRACE(entry.name);
    const Divisor g = DivisorOf(entry);
    const BitVector frame = Frame(Division::OfMessage(RandomMessage(rng, 48), g));
    for (std::size_t length = 1; length <= g.degree; ++length) {
      for (std::size_t column = 0; column + length <= frame.size(); ++column) {
        const Division received = Receive(WithError(frame, BurstError(frame.size(), column, length)), g);
        ASSERT_FALSE(Accepted(received)) << "burst of " << length << " at " << column;
      }
    }
  }
}

TEST(Receiver, AMultipleOfTheGeneratorGoesUnseen) {
  std::mt19937 rng(4);
  for (const GeneratorEntry& entry : kGenerators) {
    SCOPED_TRACE(entry.name);
    const Divisor g = DivisorOf(entry);
    const BitVector frame = Frame(Division::OfMessage(RandomMessage(rng, 60), g));
    const auto middle = UndetectableColumn(frame.size(), g);
    ASSERT_TRUE(middle);
    // The suggested column centres the pattern, rounding down. With degree 16 the frame has 76
    // bits and the column is (76 - 16 - 1) / 2 = 29: the pattern covers 29 to 45, with 29 bits
    // before it and 30 after.
    EXPECT_EQ(*middle, (frame.size() - g.degree - 1) / 2);
    // The pattern takes degree + 1 bits, hence the strict comparison.
    for (std::size_t column = 0; column + g.degree < frame.size(); ++column) {
      const BitVector error = GeneratorError(frame.size(), g, column);
      const BitVector damaged = WithError(frame, error);
      // Proves that the frame really changed; otherwise its acceptance would show nothing.
      ASSERT_NE(damaged, frame);
      ASSERT_TRUE(Accepted(Receive(damaged, g))) << "at " << column;
      ASSERT_EQ(Receive(error, g).remainder(), 0u);
    }
  }
  const Divisor g = DivisorFromBits("10011");
  EXPECT_EQ(GeneratorError(8, g, 3).ToBitString(), "00010011");
  // The five bits of 10011 do not fit in a frame of 4, and fit in a frame of 5 only at column 0.
  EXPECT_FALSE(UndetectableColumn(4, g));
  EXPECT_EQ(UndetectableColumn(5, g), std::optional<std::size_t>(0));
}

TEST(Receiver, PatternsOutsideTheFrameAreRefused) {
  EXPECT_EQ(BurstError(8, 2, 3).ToBitString(), "00111000");
  EXPECT_EQ(BurstError(8, 0, 8).ToBitString(), "11111111");
  EXPECT_THROW(SingleBitError(8, 8), std::out_of_range);
  EXPECT_THROW(BurstError(8, 6, 3), std::out_of_range);
  EXPECT_THROW(BurstError(8, 9, 0), std::out_of_range);
  EXPECT_THROW(BurstError(8, 2, 0), std::out_of_range);
  // 1 + SIZE_MAX wraps to 0, so a bounds check that simply added the two would let this through.
  EXPECT_THROW(BurstError(8, 1, SIZE_MAX), std::out_of_range);
  EXPECT_THROW(GeneratorError(8, DivisorFromBits("10011"), 4), std::out_of_range);
  EXPECT_THROW(WithError(BitVector(8), BitVector(9)), std::invalid_argument);
}

TEST(Receiver, ATypedPatternIsAPolynomialAlignedWithTheFrameEnd) {
  struct Case {
    const char* typed;
    const char* pattern;  // empty when refused
    const char* message;
  };
  // Blanks are skipped and do not count towards the frame's 8 bits: the alternating case is 15
  // characters long and still fits. The position in the message about a bad character counts from
  // 1.
  const Case cases[] = {
      {"1", "00000001", ""},
      {"1 01", "00000101", ""},
      {"1000 0000", "10000000", ""},
      {"0", "00000000", ""},
      {"", "", "motif d'erreur vide : tapez des bits, 1 pour chaque bit \xE0 inverser"},
      {" ", "", "motif d'erreur vide : tapez des bits, 1 pour chaque bit \xE0 inverser"},
      {"102", "", "motif d'erreur illisible, caract\xE8re \xAB 2 \xBB en position 3 : tapez des 0 et des 1 (blancs permis)"},
      {"1 0 1 0 1 0 1 0", "10101010", ""},
      {"100000000", "", "motif d'erreur plus long que la trame (8 bits)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ParsedPattern parsed = ParseErrorPattern(c.typed, 8);
    EXPECT_EQ(parsed.message, c.message);
    if (*c.pattern == '\0') {
      EXPECT_FALSE(parsed.pattern);
    } else {
      ASSERT_TRUE(parsed.pattern);
      EXPECT_EQ(parsed.pattern->ToBitString(), c.pattern);
    }
  }
}

TEST(Receiver, TheFlippedPositionsAreSaidFromOne) {
  struct Case {
    const char* error;
    const char* said;  // UTF-8
  };
  // Up to eight positions are listed in full; the ninth turns the list into the first eight, an
  // ellipsis and the total.
  const Case cases[] = {
      {"0000000", "aucun bit inversé"},
      {"0000001", "bit inversé, position 7"},
      {"1010000", "bits inversés, positions 1 et 3"},
      {"0110001", "bits inversés, positions 2, 3 et 7"},
      {"111111111", "bits inversés, positions 1, 2, 3, 4, 5, 6, 7, 8… (9 en tout)"},
      {"11111111", "bits inversés, positions 1, 2, 3, 4, 5, 6, 7 et 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Utf8(FlippedPositionsText(BitVector::FromBitString(c.error))), c.said);
  }
  // Past a word of 64 bits, and counted whole on a long frame.
  BitVector long_error(1000000);
  // Index 64 is the first bit of the second word, and is said as position 65.
  long_error.Set(64, true);
  long_error.Set(999999, true);
  EXPECT_EQ(Utf8(FlippedPositionsText(long_error)), "bits inversés, positions 65 et 1000000");
}

}  // namespace
}  // namespace calc

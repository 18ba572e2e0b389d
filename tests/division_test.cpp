/* division_test.cpp -- the step-by-step division: worked examples, the calcul's remainder, the check */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/crc.h"
#include "calc/division.h"
#include "calc/french.h"
#include "calc/generator_text.h"
#include "calc/generators.h"
#include "calc/typed.h"
#include "tests/ansi_text.h"
#include "tests/reference_crc.h"

namespace calc {
namespace {

// `width` bits of `value`, highest first, written here rather than taken from calc.
std::string Bits(std::uint64_t value, unsigned width) {
  // Counting `i` down from `width` puts the top bit first, and testing before decrementing lets
  // the unsigned index reach 0 without wrapping. Bits(5, 4) gives "0101": leading zeros are kept,
  // so the text always has `width` digits. A zero width gives an empty string; `width` must not
  // exceed 64, since a shift by 64 or more is undefined.
  std::string bits;
  for (unsigned i = width; i-- > 0;) bits.push_back((value >> i) & 1u ? '1' : '0');
  return bits;
}

// Draws one number per digit and keeps its low bit. With the fixed seeds used below the strings
// are the same on each run, so a failure can be replayed; adding a call before an existing one
// changes the strings drawn after it.
std::string RandomBits(std::mt19937& rng, std::size_t size) {
  std::string bits(size, '0');
  for (char& c : bits) c = rng() & 1u ? '1' : '0';
  return bits;
}

// Long division as a pupil does it, on the digits themselves: the reference for
// every step. Returns one (window, remainder) pair per step.
struct PupilStep {
  // The n + 1 digits standing over the subtrahend, the last one just brought down.
  std::string window;
  // The n digits left once the head digit has cancelled.
  std::string remainder;
};
// `g` must not be empty, or `g.size() - 1` wraps. A dividend of n digits or fewer gives no step at
// all.
std::vector<PupilStep> PupilDivision(const std::string& dividend, const std::string& g) {
  const std::size_t n = g.size() - 1;
  std::vector<PupilStep> steps;
  std::string current = dividend.substr(0, n);
  // Written as a sum so that a dividend shorter than n does not wrap as `dividend.size() - n`
  // would. There are dividend.size() - n steps: 14 digits by 10011 (n = 4) make 10.
  for (std::size_t k = 0; k + n < dividend.size(); ++k) {
    const std::string window = current + dividend[k + n];
    std::string rest;
    // Starts at 1 because digit 0 is gone after each step: a head of 1 meets the leading 1 of g,
    // and a head of 0 is dropped as it is. Window 11010 with g 10011 leaves 1001; a window whose
    // head is 0 passes its other digits on unchanged.
    for (std::size_t i = 1; i <= n; ++i) {
      const bool minus = window[0] == '1' && g[i] == '1';
      // `!=` between two booleans is the XOR, the subtraction without borrows.
      rest.push_back((window[i] == '1') != minus ? '1' : '0');
    }
    steps.push_back({window, rest});
    current = rest;
  }
  return steps;
}

// --- The packed bits under the division -------------------------------------------

TEST(BitVector, FieldsAndShiftedXorsCrossWordBoundaries) {
  std::mt19937 rng(64);
  const std::string a = RandomBits(rng, 200);
  const std::string b = RandomBits(rng, 70);
  const BitVector va = BitVector::FromBitString(a);
  EXPECT_EQ(va.ToBitString(), a);
  // The pairs put fields before, on and over multiples of 64: 60+5 ends one bit past 64, and 63+33
  // starts on the last bit before it. 136+64 = 200 ends exactly on the last bit, which must still
  // be accepted.
  for (std::size_t first : {0, 1, 60, 63, 64, 130, 136}) {
    for (unsigned count : {1u, 5u, 33u, 64u}) {
      SCOPED_TRACE(std::to_string(first) + "+" + std::to_string(count));
      ASSERT_EQ(Bits(va.Field(first, count), count), a.substr(first, count));
    }
  }
  // With 70 bits to XOR in, 127 covers bits 127 to 196 and so passes two multiples of 64 (128 and
  // 192), while 130 + 70 = 200 ends exactly at the end.
  for (std::size_t at : {0, 3, 64, 127, 130}) {
    SCOPED_TRACE(at);
    BitVector v = va;
    v.XorAt(BitVector::FromBitString(b), at);
    std::string expected = a;
    // The same XOR done on characters; bits outside [at, at + 70) keep the value they have in `a`,
    // so a stray change beside the field shows too.
    for (std::size_t j = 0; j < b.size(); ++j) expected[at + j] = (a[at + j] != b[j]) ? '1' : '0';
    ASSERT_EQ(v.ToBitString(), expected);
  }
  BitVector appended = BitVector::FromBitString("101");
  // Three bits are already there, so this 64-bit field starts unaligned and has to be split. Its
  // value is sixty 1s followed by four 0s.
  appended.AppendField(0xFFFFFFFFFFFFFFF0u, 64);
  appended.Append(BitVector::FromBitString("011"));
  EXPECT_EQ(appended.ToBitString(), "101" + std::string(60, '1') + "0000" + "011");
  // Shrinking and then growing checks that the bits cut off do not come back: the old vector had
  // 1s right after bit 5, and the grown one must have 65 zeros there.
  appended.Resize(5);
  appended.Resize(70);
  EXPECT_EQ(appended.ToBitString(), "10111" + std::string(65, '0'));

  // 190 + 11 = 201, one bit past the 200 available.
  EXPECT_THROW(va.Field(190, 11), std::out_of_range);
  // A field is returned in 64 bits, so 65 is refused even though the vector is long enough.
  EXPECT_THROW(va.Field(0, 65), std::out_of_range);
  EXPECT_THROW(BitVector(10).XorAt(BitVector(5), 6), std::out_of_range);
  // 5 + SIZE_MAX wraps to 4, which would pass a check written as `at + size <= 10`. The bound has
  // to be tested without that sum.
  EXPECT_THROW(BitVector(10).XorAt(BitVector(5), SIZE_MAX), std::out_of_range);
  // XorWith takes no position, so both vectors must have the same size.
  EXPECT_THROW(BitVector(10).XorWith(BitVector(11)), std::invalid_argument);
}

// --- Worked divisions ------------------------------------------------------------

struct WorkedRow {
  const char* window;     // the n + 1 bits under the subtrahend
  const char* remainder;  // what is left after it
};

// `message` is given without the n zeros that the division appends. There is one row and one
// quotient digit per message bit, leading zeros included, and `remainder` repeats the remainder of
// the last row.
struct WorkedDivision {
  const char* name;
  const char* message;
  const char* generator;
  const char* quotient;
  const char* remainder;
  std::vector<WorkedRow> rows;
};

// Worked by hand, each checked again by a separate long division outside this
// project; the start-up message's remainders are those the calcul shows.
const std::vector<WorkedDivision>& WorkedDivisions() {
  // Each window is the previous remainder followed by the next dividend digit. In the first case
  // 11010 leaves 1001, the next digit 1 makes 10011, which leaves 0000, and the next 1 makes
  // 00001. A new case must chain in the same way.
  static const std::vector<WorkedDivision> cases = {
    {"ten bits by 10011", "1101011011", "10011",
     "1100001010", "1110",
     {
      {"11010", "1001"},
      {"10011", "0000"},
      {"00001", "0001"},
      {"00010", "0010"},
      {"00101", "0101"},
      {"01011", "1011"},
      {"10110", "0101"},
      {"01010", "1010"},
      {"10100", "0111"},
      {"01110", "1110"},
     }},
    {"four bits by 1011", "1001", "1011",
     "1010", "110",
     {
      {"1001", "010"},
      {"0100", "100"},
      {"1000", "011"},
      {"0110", "110"},
     }},
    {"fourteen bits by 1011", "11010011101100", "1011",
     "11110001111100", "100",
     {
      {"1101", "110"},
      {"1100", "111"},
      {"1110", "101"},
      {"1011", "000"},
      {"0001", "001"},
      {"0011", "011"},
      {"0110", "110"},
      {"1101", "110"},
      {"1101", "110"},
      {"1100", "111"},
      {"1110", "101"},
      {"1010", "001"},
      {"0010", "010"},
      {"0100", "100"},
     }},
    {"CCITT V41", "10010001", "10001000000100001",
     "10011000", "1001001110011000",
     {
      {"10010001000000000", "0011001000100001"},
      {"00110010001000010", "0110010001000010"},
      {"01100100010000100", "1100100010000100"},
      {"11001000100001000", "1000000100101001"},
      {"10000001001010010", "0001001001110011"},
      {"00010010011100110", "0010010011100110"},
      {"00100100111001100", "0100100111001100"},
      {"01001001110011000", "1001001110011000"},
     }},
    {"CRC 16", "10010001", "11000000000000101",
     "11100001", "1000001101100101",
     {
      {"10010001000000000", "1010001000000101"},
      {"10100010000001010", "1100010000001111"},
      {"11000100000011110", "0000100000011011"},
      {"00001000000110110", "0001000000110110"},
      {"00010000001101100", "0010000001101100"},
      {"00100000011011000", "0100000011011000"},
      {"01000000110110000", "1000000110110000"},
      {"10000001101100000", "1000001101100101"},
     }},
    {"CRC 12", "10010001", "1100000001111",
     "11100001", "110110101111",
     {
      {"1001000100000", "101000101111"},
      {"1010001011110", "110001010001"},
      {"1100010100010", "000010101101"},
      {"0000101011010", "000101011010"},
      {"0001010110100", "001010110100"},
      {"0010101101000", "010101101000"},
      {"0101011010000", "101011010000"},
      {"1010110100000", "110110101111"},
     }},
    {"ARPA", "10010001", "1100000111010111100101001",
     "11100000", "010010011011101111100000",
     {
      {"1001000100000000000000000", "101000011010111100101001"},
      {"1010000110101111001010010", "110000001111000101111011"},
      {"1100000011110001011110110", "000000100100110111011111"},
      {"0000001001001101110111110", "000001001001101110111110"},
      {"0000010010011011101111100", "000010010011011101111100"},
      {"0000100100110111011111000", "000100100110111011111000"},
      {"0001001001101110111110000", "001001001101110111110000"},
      {"0010010011011101111100000", "010010011011101111100000"},
     }},
    {"Ethernet", "10010001", "100000100110000010001110110110111",
     "10010011", "00100001110111000010011000101001",
     {
      {"100100010000000000000000000000000", "00100110110000010001110110110111"},
      {"001001101100000100011101101101110", "01001101100000100011101101101110"},
      {"010011011000001000111011011011100", "10011011000001000111011011011100"},
      {"100110110000010001110110110111000", "00110010110010011111000000001111"},
      {"001100101100100111110000000011110", "01100101100100111110000000011110"},
      {"011001011001001111100000000111100", "11001011001001111100000000111100"},
      {"110010110010011111000000001111000", "10010010100011101001110111001111"},
      {"100100101000111010011101110011110", "00100001110111000010011000101001"},
     }},
    {"CAN", "10010001", "1100010110011001",
     "11100101", "100101000011101",
     {
      {"1001000100000000", "101010010011001"},
      {"1010100100110010", "110110010101011"},
      {"1101100101010110", "001110011001111"},
      {"0011100110011110", "011100110011110"},
      {"0111001100111100", "111001100111100"},
      {"1110011001111000", "010001111100001"},
      {"0100011111000010", "100011111000010"},
      {"1000111110000100", "100101000011101"},
     }},

  };
  return cases;
}

// A text's bit count is its size times 8: on a 32-bit build that wraps past
// 512 MiB, and the bits would be written past a small vector.
TEST(BitVector, ATextWhoseBitCountWrapsIsRefusedBeforeAnyBitIsWritten) {
  // One real character gives the view a valid address; only the claimed length is huge.
  static const char one = 'A';
  const std::string_view huge(&one, SIZE_MAX / 8 + 1);  // never read: the size is refused first
  // SIZE_MAX / 8 + 1 is the smallest size whose product by 8 wraps, and it wraps to exactly 0. A
  // check made after the multiplication would see an empty text and let it through.
  EXPECT_THROW(calc::BitVector::FromText(huge), std::length_error);
}

TEST(WorkedDivisions, EachStepQuotientAndRemainderAsWorkedByHand) {
  for (const WorkedDivision& w : WorkedDivisions()) {
    SCOPED_TRACE(w.name);
    const Divisor g = DivisorFromBits(w.generator);
    // The degree is one less than the number of generator digits, so windows and subtrahends are
    // printed on n + 1 digits and remainders on n.
    const unsigned n = g.degree;
    const Division d = Division::OfMessage(BitVector::FromBitString(w.message), g);
    EXPECT_EQ(d.dividend().ToBitString(), std::string(w.message) + std::string(n, '0'));
    EXPECT_EQ(d.quotient().ToBitString(), w.quotient);
    EXPECT_EQ(Bits(d.remainder(), n), w.remainder);
    // An ASSERT, because the loop below uses one index for both the table's rows and the
    // division's steps.
    ASSERT_EQ(d.StepCount(), w.rows.size());
    for (std::size_t k = 0; k < w.rows.size(); ++k) {
      SCOPED_TRACE("step " + std::to_string(k + 1));
      const DivisionRow row = d.Row(k);
      EXPECT_EQ(row.step, k);
      EXPECT_EQ(Bits(row.window, n + 1), w.rows[k].window);
      // The quotient bit is simply the head of the window: g is subtracted when it is 1, and n + 1
      // zeros when it is 0.
      EXPECT_EQ(row.quotient_bit, w.rows[k].window[0] == '1');
      EXPECT_EQ(Bits(row.subtrahend, n + 1), row.quotient_bit ? std::string(w.generator)
                                                              : std::string(n + 1, '0'));
      EXPECT_EQ(Bits(row.remainder, n), w.rows[k].remainder);
      // RemainderBefore(k + 1) is what step k leaves. At the last k the argument equals
      // StepCount(), which is a valid argument although Row() has no such step.
      EXPECT_EQ(Bits(d.RemainderBefore(k + 1), n), w.rows[k].remainder);
    }
    EXPECT_TRUE(VerifyDivision(d));
  }
}

TEST(WorkedDivisions, TheCheckMultipliesBackToTheDividend) {
  // Q·g for the ten-bit example, then with R added: M·x^4.
  const BitVector q = BitVector::FromBitString("1100001010");
  // A 10-bit Q by a 5-bit g gives 10 + 5 - 1 = 14 bits, the length of the dividend. The dividend
  // is 11010110110000, and it differs from this product by 1110, which is R.
  const BitVector product = MultiplyCarryless(q, DivisorFromBits("10011"));
  EXPECT_EQ(product.ToBitString(), "11010110111110");
  EXPECT_EQ(MultiplyCarryless(BitVector::FromBitString("11"), DivisorFromBits("11")).ToBitString(),
            "101");  // (x + 1)^2 = x^2 + 1: no carries
  // The length rule holds for an empty factor as well: 0 + 3 - 1 = 2 bits, both zero.
  EXPECT_EQ(MultiplyCarryless(BitVector(), DivisorFromBits("101")).ToBitString(), "00");
}

TEST(WorkedDivisions, AnEmptyMessageLeavesZero) {
  // The dividend is then only the appended zeros, which is one bit too short for a first window.
  const Division d = Division::OfMessage(BitVector(), DivisorOf(kGenerators[5]));
  EXPECT_EQ(d.StepCount(), 0u);
  EXPECT_EQ(d.remainder(), 0u);
  // With no step, RemainderBefore(0) is both the starting value and the final remainder, while
  // Row(0) has nothing to return and throws.
  EXPECT_EQ(d.RemainderBefore(0), 0u);
  EXPECT_TRUE(VerifyDivision(d));
  EXPECT_THROW(d.Row(0), std::out_of_range);
  // A dividend shorter than the generator is its own remainder.
  const Division short_one(BitVector::FromBitString("101"), DivisorFromBits("10011"));
  // This constructor takes the dividend as given and appends no zeros: 3 bits against a degree of
  // 4 leave no step, so the remainder is the value 101 itself.
  EXPECT_EQ(short_one.StepCount(), 0u);
  EXPECT_EQ(short_one.remainder(), 0b101u);
  EXPECT_TRUE(VerifyDivision(short_one));
}

// --- The calcul's remainder, for any message ----------------------------------

TEST(OneDivision, RandomMessagesGiveTheCalculsRemainderForEveryGenerator) {
  std::mt19937 rng(16);
  // Lengths around the checkpoints, whose steps are replayed from them.
  const std::size_t sizes[] = {0, 1, 7, 63, 64, 65, 127, 128, 129, 500, 3000};
  // Walked by index because `kGenerators` and `reference::kModels` are matched by position: entry
  // i of one must describe the same generator as entry i of the other.
  for (std::size_t i = 0; i < kGenerators.size(); ++i) {
    const GeneratorEntry& entry = kGenerators[i];
    SCOPED_TRACE(entry.name);
    const GeneratorRegister reg = GeneratorValue(entry.bits);
    for (std::size_t size : sizes) {
      SCOPED_TRACE(size);
      const std::string message = RandomBits(rng, size);
      const Division d = Division::OfMessage(BitVector::FromBitString(message), DivisorOf(entry));
      // The same remainder is reached by separate routes: the project's CrcRemainder, the
      // reference under tests, and the multiplication back in VerifyDivision. CrcRemainder takes
      // the message without appended zeros.
      EXPECT_EQ(d.remainder(), CrcRemainder(message, reg.value, reg.length));
      EXPECT_EQ(d.remainder(), reference::RemainderOfBits(reference::kModels[i], message));
      EXPECT_TRUE(VerifyDivision(d));
    }
  }
}

TEST(OneDivision, EveryStepOfRandomDivisionsMatchesThePupils) {
  std::mt19937 rng(1616);
  std::vector<std::string> generators;
  for (const GeneratorEntry& entry : kGenerators) generators.emplace_back(entry.bits);
  // Typed generators of the extreme degrees, and one without the x^0 term.
  generators.insert(generators.end(), {"11", "10", "110", "1" + RandomBits(rng, 31),
                                       "1" + RandomBits(rng, 32), "10100"});
  for (const std::string& g : generators) {
    SCOPED_TRACE(g);
    const std::string message = RandomBits(rng, 200);
    // The zeros are added by hand for the pupil's division, since OfMessage appends its own;
    // giving it this dividend would append them twice.
    const std::string dividend = message + std::string(g.size() - 1, '0');
    const std::vector<PupilStep> expected = PupilDivision(dividend, g);
    const Division d = Division::OfMessage(BitVector::FromBitString(message), DivisorFromBits(g));
    // The loop below indexes `expected` and the division with the same k, so their counts must
    // agree first.
    ASSERT_EQ(d.StepCount(), expected.size());
    const unsigned n = d.width();
    // Backwards, so each step is reached by a jump rather than after its neighbour.
    for (std::size_t k = expected.size(); k-- > 0;) {
      const DivisionRow row = d.Row(k);
      ASSERT_EQ(Bits(row.window, n + 1), expected[k].window) << "step " << k;
      ASSERT_EQ(Bits(row.remainder, n), expected[k].remainder) << "step " << k;
      // Quotient bit k belongs to step k, so index 0 is the highest power.
      ASSERT_EQ(d.quotient().Get(k), expected[k].window[0] == '1');
    }
    if (g.size() <= 33) {
      const GeneratorRegister reg = GeneratorValue(g);
      EXPECT_EQ(d.remainder(), CrcRemainder(message, reg.value, reg.length));
    }
    EXPECT_TRUE(VerifyDivision(d));
  }
}

TEST(OneDivision, TextIsReadAsTheCalculReadsIt) {
  // The explicit length 2 keeps the text that starts with a NUL; built from the literal alone it
  // would be empty. The \xE9 bytes are above 0x7F, so a signed char widened without care would
  // give wrong bits.
  const std::string texts[] = {"ABCD", "10010001", "1 0", "\xE9t\xE9!", std::string("\0\xFF", 2), ""};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const BitVector bits = BitVector::FromMessageText(text);
    EXPECT_EQ(bits.ToBitString(), MessageBits(text));
    const GeneratorRegister reg = GeneratorValue(kGenerators[4].bits);
    // OfInput starts from the text itself, so the conversion and the division are checked together
    // here.
    EXPECT_EQ(Division::OfInput(text, DivisorOf(kGenerators[4])).remainder(),
              CrcRemainder(MessageBits(text), reg.value, reg.length));
  }
  EXPECT_EQ(Division::OfMessage(BitVector::FromMessageText("ABCD"), DivisorOf(kGenerators[0])).remainder(),
            0x3B3Au);
}

TEST(OneDivision, ALongMessageJumpsToAnyStep) {
  std::mt19937 rng(8);
  // 200003 = 64 × 3125 + 3, so the last steps fall just after a multiple of 64 rather than on it.
  const std::string message = RandomBits(rng, 200003);
  const GeneratorEntry& entry = kGenerators[4];
  const Division d = Division::OfMessage(BitVector::FromBitString(message), DivisorOf(entry));
  const GeneratorRegister reg = GeneratorValue(entry.bits);
  EXPECT_EQ(d.remainder(), CrcRemainder(message, reg.value, reg.length));
  EXPECT_TRUE(VerifyDivision(d));
  const std::size_t last = d.StepCount() - 1;
  // Each step starts from what the one before it left, wherever the checkpoints fall.
  for (std::size_t k : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{100000}, last - 64, last}) {
    SCOPED_TRACE(k);
    const DivisionRow row = d.Row(k);
    // The lowest bit of a window is the digit just brought down; shifting it out leaves the n bits
    // inherited from the step before.
    EXPECT_EQ(row.window >> 1, d.RemainderBefore(k));
    EXPECT_EQ(row.remainder, d.RemainderBefore(k + 1));
  }
  // StepCount() itself is the last valid argument and gives the final remainder; one more must
  // throw.
  EXPECT_EQ(d.RemainderBefore(last + 1), d.remainder());
  EXPECT_THROW(d.RemainderBefore(last + 2), std::out_of_range);
}

TEST(OneDivision, AGeneratorMustHaveItsDegree) {
  // Refused in turn: no digit, degree 0, two with a leading 0 whose length would promise too high
  // a degree, and one that is too long.
  for (const char* bits : {"", "1", "01", "0011", "1000000000000000000000000000000000"}) {
    SCOPED_TRACE(bits);
    EXPECT_THROW(DivisorFromBits(bits), std::invalid_argument);
  }
  // A Divisor can also be filled in by hand, without DivisorFromBits, so the constructor has to
  // check it: 0011 has no bit 3, which contradicts a degree of 3.
  EXPECT_THROW(Division(BitVector(8), Divisor{0b0011, 3}), std::invalid_argument);
  EXPECT_THROW(Division(BitVector(8), Divisor{1, 0}), std::invalid_argument);
  // The generator is valid here, so the refusal comes from the third argument, 3, against a
  // dividend of only 2 bits.
  EXPECT_THROW(Division(BitVector(2), DivisorFromBits("101"), 3), std::invalid_argument);
}

// --- What the window says of a step ------------------------------------------------

TEST(StepLine, StatesTheStepInOneLine) {
  const Division d = Division::OfMessage(BitVector::FromBitString("1101011011"), DivisorFromBits("10011"));
  // Steps are passed from 0 and printed from 1. The first window covers positions 1 to 5, so the
  // bit brought down next is at position 6; for step index 2 it is 3 + 5 = 8.
  EXPECT_EQ(Utf8(StepLine(d, 0)), "Étape 1/10 : bit de tête 1, quotient 1, XOR g(x), reste 1001, bit abaissé 1 (position 6)");
  EXPECT_EQ(Utf8(StepLine(d, 2)), "Étape 3/10 : bit de tête 0, quotient 0, XOR 0…0, reste 0001, bit abaissé 0 (position 8)");
  // After the last step no digit is left to bring down, so that part of the line is dropped.
  EXPECT_EQ(Utf8(StepLine(d, 9)), "Étape 10/10 : bit de tête 0, quotient 0, XOR 0…0, reste 1110");
  EXPECT_THROW(StepLine(d, 10), std::out_of_range);
  const Division wide = Division::OfMessage(BitVector::FromBitString("10010001"), DivisorOf(kGenerators[5]));
  // A remainder this long is grouped by four from the left, and the short group comes last: 15
  // bits print as 4, 4, 4 and 3.
  EXPECT_EQ(Utf8(StepLine(wide, 7)), "Étape 8/8 : bit de tête 1, quotient 1, XOR g(x), reste 1001 0100 0011 101");
  EXPECT_EQ(Utf8(CheckLine(wide)), "M·x15 = Q·g XOR R : vérifié par multiplication");
}

TEST(Exercise, ATypedRemainderIsRightWrongOrUnreadable) {
  const Division d = Division::OfMessage(BitVector::FromBitString("1101011011"), DivisorFromBits("10011"));
  struct Case {
    std::size_t step;
    const char* typed;
    TypedRemainder verdict;
  };
  // Blanks are ignored before the digits are counted. Exactly 4 digits of 0 and 1 are judged right
  // or wrong; any other count, or a character such as the letter O, is malformed and so not
  // counted as a wrong answer.
  const Case cases[] = {
      {0, "1001", TypedRemainder::kRight},   {0, " 10 01 ", TypedRemainder::kRight},
      {9, "1110", TypedRemainder::kRight},   {9, "0111", TypedRemainder::kWrong},
      {6, "0000", TypedRemainder::kWrong},   {0, "100", TypedRemainder::kMalformed},
      {0, "10011", TypedRemainder::kMalformed}, {0, "10O1", TypedRemainder::kMalformed},
      {0, "", TypedRemainder::kMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(CheckTypedRemainder(d, c.step, c.typed), c.verdict);
  }
  EXPECT_EQ(TypedRemainderMessage(d, 0, "1001"), "juste");
  // A wrong answer is told the correct remainder, with the step numbered from 1. Messages are
  // single-byte ANSI text, hence \xE9; Utf8 converts them where the expected text is written in
  // UTF-8.
  EXPECT_EQ(TypedRemainderMessage(d, 9, "0111"), "faux : le reste de l'\xE9tape 10 est 1110");
  EXPECT_EQ(Utf8(TypedRemainderMessage(d, 0, "12")),
            "caractère « 2 » en position 2 : tapez les 4 bits du reste, des 0 et des 1");
  EXPECT_EQ(TypedRemainderMessage(d, 0, "100"), "tapez les 4 bits du reste, des 0 et des 1");
  // A generator of degree 1 leaves a single bit, which needs the singular wording.
  const Division one = Division::OfMessage(BitVector::FromBitString("1011"), DivisorFromBits("11"));
  EXPECT_EQ(TypedRemainderMessage(one, 0, ""), "tapez le bit du reste, 0 ou 1");
}

// --- What the user types ----------------------------------------------------------

TEST(TypedBits, OneParserForBitsWithBlanks) {
  struct Case {
    const char* typed;
    // The limit counts bits and not characters: "1001 1" has six characters but passes with a
    // limit of 5.
    std::size_t max_bits;
    BitsError error;
    const char* bits;      // when read
    std::size_t position;  // of a bad character, from 1
    const char* message;   // UTF-8
  };
  // Positions count every typed character, blanks included, so the 2 of "1 0 2" is at position 5.
  // "\x01" "1" is split in two literals because a hex escape would otherwise take the following 1
  // as one of its digits. Characters that cannot be shown are named by their code.
  const Case cases[] = {
      {"10011", 8, BitsError::kNone, "10011", 0, ""},
      {" 1 0\t0 11 ", 8, BitsError::kNone, "10011", 0, ""},
      {"1001 1", 5, BitsError::kNone, "10011", 0, ""},
      {"", 8, BitsError::kEmpty, "", 0, "aucun bit : tapez des 0 et des 1"},
      {" \t ", 8, BitsError::kEmpty, "", 0, "aucun bit : tapez des 0 et des 1"},
      {"10a1", 8, BitsError::kBadCharacter, "", 3,
       "caractère « a » en position 3 : tapez des 0 et des 1 (blancs permis)"},
      {"1 0 2", 8, BitsError::kBadCharacter, "", 5,
       "caractère « 2 » en position 5 : tapez des 0 et des 1 (blancs permis)"},
      {"\x01" "1", 8, BitsError::kBadCharacter, "", 1,
       "caractère de code 1 en position 1 : tapez des 0 et des 1 (blancs permis)"},
      {"\xE9", 8, BitsError::kBadCharacter, "", 1,
       "caractère « é » en position 1 : tapez des 0 et des 1 (blancs permis)"},
      {"1\n", 8, BitsError::kBadCharacter, "", 2,
       "caractère de code 10 en position 2 : tapez des 0 et des 1 (blancs permis)"},
      {"111", 2, BitsError::kTooLong, "", 0, "plus de 2 bits"},
      {"11", 1, BitsError::kTooLong, "", 0, "plus de 1 bit"},
      // The first fault met is the one said.
      {"111x", 2, BitsError::kTooLong, "", 0, "plus de 2 bits"},
      {"1x11", 2, BitsError::kBadCharacter, "", 2,
       "caractère « x » en position 2 : tapez des 0 et des 1 (blancs permis)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ParsedBits parsed = ParseBits(c.typed, c.max_bits);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(static_cast<bool>(parsed), c.error == BitsError::kNone);
    EXPECT_EQ(Utf8(parsed.message), c.message);
    EXPECT_EQ(parsed.position, c.position);
    // The bits are compared only after a success: on an error they may hold what was read before
    // the fault, as the long paste below shows.
    if (parsed) {
      EXPECT_EQ(parsed.bits.ToBitString(), c.bits);
    }
  }
  EXPECT_EQ(Utf8(BadCharacterText("1 x", 3)), "caractère « x » en position 3");
  // The text has three characters, so position 4 has nothing to quote and gets a message of its
  // own.
  EXPECT_EQ(Utf8(BadCharacterText("1 x", 4)), "caractère hors du texte");
  // A paste of millions of bits is read no further than its cap.
  const ParsedBits huge = ParseBits(std::string(5000000, '1'), 64);
  EXPECT_EQ(huge.error, BitsError::kTooLong);
  // The 64 bits accepted before the limit are still there; the error, not an empty vector, is what
  // tells the caller.
  EXPECT_EQ(huge.bits.size(), 64u);
}

TEST(TypedBits, PositionsCountFromOneAsTheRulerNumbersThem) {
  struct Case {
    const char* typed;
    // Counted from 0, one less than the typed position: 14 gives column 13. It is empty when the
    // position is refused.
    std::optional<std::size_t> column;
    const char* message;  // UTF-8
  };
  // A number too big for size_t is still reported as out of range, quoted as typed, and not as
  // unreadable. Unreadable is kept for text that is not one run of digits between blanks, so "-1"
  // falls there.
  const Case cases[] = {
      {"1", 0, ""},
      {" 14\t", 13, ""},
      {"007", 6, ""},
      {"0", std::nullopt, "position 0 hors de la trame (1 à 14)"},
      {"15", std::nullopt, "position 15 hors de la trame (1 à 14)"},
      {"99999999999999999999999", std::nullopt, "position 99999999999999999999999 hors de la trame (1 à 14)"},
      {"", std::nullopt, "position illisible : tapez un nombre (1 à 14)"},
      {"-1", std::nullopt, "position illisible : tapez un nombre (1 à 14)"},
      {"1 2", std::nullopt, "position illisible : tapez un nombre (1 à 14)"},
      {"x", std::nullopt, "position illisible : tapez un nombre (1 à 14)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ParsedPosition parsed = ParsePosition(c.typed, 14);
    EXPECT_EQ(parsed.column, c.column);
    EXPECT_EQ(Utf8(parsed.message), c.message);
  }
  // The last argument replaces "la trame" in the message; without it the frame is named.
  EXPECT_EQ(Utf8(ParsePosition("9", 4, "la salve").message), "position 9 hors de la salve (1 à 4)");
  // Past 40 digits the number is quoted as a prefix.
  const std::string long_number(300000, '9');
  const std::string said = Utf8(ParsePosition(long_number, 14).message);
  EXPECT_EQ(said, "position " + std::string(40, '9') + " … (300000 caractères) hors de la trame (1 à 14)");
}

TEST(TypedBits, NumbersAreDigitsBetweenBlanks) {
  EXPECT_EQ(ParseNumber("0"), 0u);
  EXPECT_EQ(ParseNumber(" 42\t"), 42u);
  // The largest size_t is an ordinary value and is not kept as an error mark; failure is shown by
  // nullopt alone.
  EXPECT_EQ(ParseNumber(std::to_string(SIZE_MAX)), SIZE_MAX);
  EXPECT_EQ(ParseNumber(std::to_string(SIZE_MAX) + "0"), std::nullopt);
  // This is 2^64, one more than 64 bits can hold, so the overflow must be caught on the very last
  // digit.
  EXPECT_EQ(ParseNumber("18446744073709551616"), std::nullopt);
  for (const char* bad : {"", " ", "4 2", "+1", "1e3", "0x10"}) EXPECT_EQ(ParseNumber(bad), std::nullopt) << bad;
}

TEST(French, TextsAreConvertedOnceAndCounted) {
  // Ansi turns UTF-8 into Windows-1252, where each of these characters takes one byte: the three
  // bytes of … become \x85.
  EXPECT_EQ(Ansi("Étape à « … » ·"), "\xC9tape \xE0 \xAB \x85 \xBB \xB7");
  EXPECT_EQ(Ansi("€ œ ™"), "\x80 \x9C \x99");
  // A character with no place in that code page becomes a single "?", not one per UTF-8 byte.
  EXPECT_EQ(Ansi("中"), "?");
  EXPECT_EQ(Ansi("\xC3"), "?");  // cut short
  // French uses the singular for 0 as well as 1; the plural starts at 2.
  EXPECT_EQ(Counted(0, "bit", "bits"), "0 bit");
  EXPECT_EQ(Counted(1, "bit", "bits"), "1 bit");
  EXPECT_EQ(Counted(2, "bit", "bits"), "2 bits");
  // Counted also converts its words from UTF-8, so a caller must not pass them through Ansi first.
  EXPECT_EQ(Counted(3, "étape", "étapes"), "3 \xE9tapes");
  EXPECT_EQ(QuotedPrefix("x4 + x"), "x4 + x");
  // 40 characters is the limit and is still quoted whole; from 41 on, the first 40 are followed by
  // the full count.
  EXPECT_EQ(QuotedPrefix(std::string(40, 'a')), std::string(40, 'a'));
  EXPECT_EQ(Utf8(QuotedPrefix(std::string(41, 'a'))), std::string(40, 'a') + " … (41 caractères)");
}

}  // namespace
}  // namespace calc

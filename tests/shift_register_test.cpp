/* shift_register_test.cpp -- the shift register: clock by clock against the division, its two algorithms, its texts */
#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/crc_model.h"
#include "calc/division.h"
#include "calc/generator_text.h"
#include "calc/generators.h"
#include "calc/shift_register.h"
#include "tests/ansi_text.h"
#include "tests/reference_crc.h"

namespace calc {
namespace {

// The tests lean on one difference between the two: the augmented register clocks the message and
// then n zeros, size + n clocks in all, while the direct one takes each message bit in at its
// output end and needs size clocks only. Here n is the generator's degree, which is also the
// number of cells.
constexpr auto kAugmented = RegisterAlgorithm::kAugmented;
constexpr auto kDirect = RegisterAlgorithm::kDirect;

// One draw per bit, so the size decides how far the generator moves on. With the fixed seeds of
// the tests a run repeats itself exactly, but a change to a size or to the order of the calls
// changes every message drawn after it.
BitVector RandomBits(std::mt19937& rng, std::size_t size) {
  BitVector bits(size);
  for (std::size_t i = 0; i < size; ++i) bits.Set(i, rng() & 1u);
  return bits;
}

// Keeps the low 8 bits of each draw. Zero bytes can occur anywhere, so the result has to travel
// with its size and not as a C string.
std::string RandomBytes(std::mt19937& rng, std::size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

// Keeps the low `width` bits: Low(0x12345, 16) is 0x2345. Width 32 is answered apart because
// shifting a 32-bit value by 32 is undefined.
std::uint32_t Low(std::uint32_t value, unsigned width) {
  return width == 32 ? value : value & ((std::uint32_t{1} << width) - 1);
}

// The window's six generators, a typed one, and the smallest degrees (x + 1,
// and x alone, whose register has no gate at all).
std::vector<Divisor> Generators() {
  std::vector<Divisor> generators;
  for (const GeneratorEntry& entry : kGenerators) generators.push_back(DivisorFromBits(entry.bits));
  // This one comes through the parser of typed polynomials, so a divisor made from text runs
  // through the same checks as those made from bit strings. The optional is dereferenced
  // unchecked: the text here must be one that parses.
  generators.push_back(*ParseGenerator("x4 + x + 1").divisor);
  generators.push_back(DivisorFromBits("11"));
  generators.push_back(DivisorFromBits("10"));
  return generators;
}

// Short messages, messages around n, and ones that cross several checkpoints.
const std::vector<std::size_t> kSizes = {0, 1, 3, 15, 16, 17, 63, 64, 65, 200, 1000};

// n bits from `first` of the message followed by n zeros, as a number.
std::uint32_t Window(const BitVector& message, std::size_t first, unsigned n) {
  std::uint32_t value = 0;
  // Positions past the message's end count as 0, and the size is tested first so that Get() is not
  // asked for them. Message 101 with first = 1 and n = 4 reads 0, 1, 0, 0, which is 4. With n = 32
  // the bits just fill the value.
  for (std::size_t i = first; i < first + n; ++i) value = (value << 1) | (i < message.size() && message.Get(i));
  return value;
}

// --- Clock by clock against the long division --------------------------------------

TEST(ShiftRegister, AugmentedClocksAreTheDivisionsRowsOneForOne) {
  std::mt19937 rng(22);
  for (const Divisor& g : Generators()) {
    for (std::size_t size : kSizes) {
      SCOPED_TRACE(DivisorBitString(g) + " on " + std::to_string(size) + " bits");
      const BitVector message = RandomBits(rng, size);
      const Division division = Division::OfMessage(message, g);
      const ShiftRegister reg(kAugmented, g, message);
      const unsigned n = g.degree;
      ASSERT_EQ(reg.ClockCount(), size + n);
      // The register fills with the dividend's first bits; no gate fires.
      for (std::size_t c = 0; c < n; ++c) {
        // After c clocks only c bits have come in, so the register read as a number is the first c
        // bits of the dividend. It still equals no remainder of the division, hence no step for
        // these clocks.
        ASSERT_EQ(reg.State(c), division.dividend().Field(0, static_cast<unsigned>(c))) << "clock " << c;
        EXPECT_FALSE(reg.StepOfClock(c));
      }
      // The bound is inclusive: RemainderBefore(StepCount()) is the final remainder, held after
      // the last clock. An empty message has no step at all, yet this loop still compares its one
      // state.
      for (std::size_t k = 0; k <= division.StepCount(); ++k) {
        ASSERT_EQ(reg.State(n + k), division.RemainderBefore(k)) << "step " << k;
      }
      for (std::size_t k = 0; k < division.StepCount(); ++k) {
        const DivisionRow row = division.Row(k);
        // Steps count from 0 and clocks from 1, and n clocks go by to fill the register, so step k
        // happens on clock n + k + 1. With n = 4, step 0 is clock 5, on which dividend bit 4
        // enters. The bit pushed out is the row's leading bit, which is why it is both the
        // quotient bit and the feedback.
        const RegisterClock clock = reg.Clock(n + k + 1);
        ASSERT_EQ(clock.entering, division.dividend().Get(k + n)) << "step " << k;
        ASSERT_EQ(clock.leaving, row.quotient_bit) << "step " << k;
        ASSERT_EQ(clock.feedback, row.quotient_bit) << "step " << k;
        ASSERT_EQ(clock.after, row.remainder) << "step " << k;
        ASSERT_EQ(reg.ClockOfStep(k), n + k + 1);
        ASSERT_EQ(reg.StepOfClock(n + k + 1), k);
      }
      EXPECT_EQ(reg.Result(), division.remainder());
    }
  }
}

TEST(ShiftRegister, AugmentedPresetIsTheDividendsFirstBits) {
  // A preset P in the register is the division of P's n bits followed by M·x^n.
  std::mt19937 rng(220);
  for (const Divisor& g : Generators()) {
    for (std::size_t size : {0, 5, 40, 130}) {
      const unsigned n = g.degree;
      const std::uint32_t preset = Low(static_cast<std::uint32_t>(rng()), n);
      SCOPED_TRACE(DivisorBitString(g) + " on " + std::to_string(size) + " bits, preset " + std::to_string(preset));
      const BitVector message = RandomBits(rng, size);
      // The dividend is put together in the order the register sees it: P, which is already in the
      // cells, then the message, then n zeros from Resize(). That makes size + 2n bits and so size
      // + n steps, as many as the register has clocks.
      BitVector dividend;
      dividend.AppendField(preset, n);
      dividend.Append(message);
      dividend.Resize(dividend.size() + n);
      const Division division(dividend, g, n);
      const ShiftRegister reg(kAugmented, g, message, preset);
      ASSERT_EQ(reg.ClockCount(), division.StepCount());
      // With P as the dividend's first n bits nothing is left to fill, so clock c meets step c
      // directly, without the offset of n used when the register starts at 0.
      for (std::size_t c = 0; c <= reg.ClockCount(); ++c) {
        ASSERT_EQ(reg.State(c), division.RemainderBefore(c)) << "clock " << c;
      }
    }
  }
}

TEST(ShiftRegister, DirectClocksAreTheRowsLessTheBitsNotYetDivided) {
  std::mt19937 rng(221);
  for (const Divisor& g : Generators()) {
    for (std::size_t size : kSizes) {
      const unsigned n = g.degree;
      const std::uint32_t init = Low(static_cast<std::uint32_t>(rng()), n);
      SCOPED_TRACE(DivisorBitString(g) + " on " + std::to_string(size) + " bits, init " + std::to_string(init));
      const BitVector message = RandomBits(rng, size);
      // The protocols' dividend init·x^|M| ⊕ M·x^n: init over the first n bits.
      BitVector dividend = message;
      // The n zeros must be there before init is XORed in, since init can reach beyond a short
      // message. On an empty message the whole of init falls on those zeros, and the remainder is
      // init itself.
      dividend.Resize(size + n);
      BitVector init_bits;
      init_bits.AppendField(init, n);
      dividend.XorAt(init_bits, 0);
      const Division division(dividend, g, n);
      const ShiftRegister reg(kDirect, g, message, init);
      ASSERT_EQ(reg.ClockCount(), division.StepCount());
      for (std::size_t k = 0; k <= size; ++k) {
        // The division has already brought down message bits k to k + n - 1, which the direct
        // register has not met yet; XORing them out leaves the register's state. At k = 0 that
        // gives init, and at k = size the window is all zeros, so the state is the remainder.
        ASSERT_EQ(reg.State(k), division.RemainderBefore(k) ^ Window(message, k, n)) << "clock " << k;
      }
      for (std::size_t k = 0; k < size; ++k) {
        // No filling here: step k is clock k + 1. The message bit joins at the output end, so the
        // feedback is the leaving bit XOR the entering one, and it is this XOR, not the leaving
        // bit alone, that matches the quotient.
        const RegisterClock clock = reg.Clock(k + 1);
        ASSERT_EQ(clock.entering, message.Get(k));
        ASSERT_EQ(clock.feedback, division.quotient().Get(k)) << "step " << k;
        ASSERT_EQ(clock.feedback, clock.leaving != clock.entering);
        ASSERT_EQ(reg.StepOfClock(k + 1), k);
      }
      EXPECT_EQ(reg.Result(), division.remainder());
      EXPECT_EQ(reg.DivisionInit(), init);
    }
  }
}

TEST(ShiftRegister, LongMessageFromCheckpoints) {
  std::mt19937 rng(1000000);
  // Entry 4 has degree 32, which the offset 32 + k below and the model kModels[4] both rely on;
  // reordering either list breaks this test.
  const Divisor g = DivisorFromBits(kGenerators[4].bits);
  const BitVector message = RandomBits(rng, 1000000);
  const Division division = Division::OfMessage(message, g);
  const ShiftRegister reg(kAugmented, g, message);
  // The positions are the first step, both sides of a multiple of 64, one in the middle and the
  // last two. State 32 + 1000000 is the one after the final clock.
  for (std::size_t k : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{500001},
                        std::size_t{999999}, std::size_t{1000000}}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(reg.State(32 + k), division.RemainderBefore(k));
  }
  // The message goes in without its 32 zeros: the reference already gives the remainder of M(x) *
  // x^width.
  EXPECT_EQ(reg.Result(), reference::RemainderOfBits(reference::kModels[4], message.ToBitString()));
}

// --- The two algorithms, and the protocols' CRC ------------------------------------

TEST(ShiftRegister, TheTwoAlgorithmsOnTheCheckMessage) {
  const Divisor ccitt = DivisorFromBits("10001000000100001");
  const BitVector check = BitVector::FromText("123456789");
  // Preset 0xFFFF: CRC-16/SPI-FUJITSU's check (augmented) and CRC-16/IBM-3740's (direct).
  EXPECT_EQ(ShiftRegister(kAugmented, ccitt, check, 0xFFFF).Result(), 0xE5CCu);
  EXPECT_EQ(ShiftRegister(kDirect, ccitt, check, 0xFFFF).Result(), 0x29B1u);
  // The published direct init of the first, and the augmented preset of the second.
  EXPECT_EQ(DirectInit(ccitt, 0xFFFF), 0x1D0Fu);
  EXPECT_EQ(AugmentedPreset(ccitt, 0xFFFF), 0x84CFu);
  // The two conversions are then used crosswise: each algorithm, started at the other's converted
  // value, must give the other's result. If both conversions were wrong in the same way, these two
  // lines would still tell.
  EXPECT_EQ(ShiftRegister(kDirect, ccitt, check, 0x1D0F).Result(), 0xE5CCu);
  EXPECT_EQ(ShiftRegister(kAugmented, ccitt, check, 0x84CF).Result(), 0x29B1u);
  EXPECT_EQ(ShiftRegister(kAugmented, ccitt, check, 0xFFFF).DivisionInit(), 0x1D0Fu);
  EXPECT_EQ(Utf8(EquivalenceLine(ShiftRegister(kAugmented, ccitt, check, 0xFFFF))),
            "Augmenté, départ 0xFFFF : R = 0xE5CC, comme le direct à init 0x1D0F");
  EXPECT_EQ(Utf8(EquivalenceLine(ShiftRegister(kDirect, ccitt, check, 0xFFFF))),
            "Direct, init 0xFFFF : R = 0x29B1, comme l'augmenté au départ 0x84CF");
  // The generator is x^4 + x and init is odd, a value no augmented preset leads to. The message is
  // empty, so the direct register makes no clock and R stays at init, 0x1.
  EXPECT_EQ(Utf8(EquivalenceLine(ShiftRegister(kDirect, DivisorFromBits("10010"), BitVector(), 1))),
            "Direct, init 0x1 : R = 0x1, qu'aucun départ de l'augmenté ne donne");
  // No preset at all: both are the textbook remainder, CRC-16/XMODEM's check.
  EXPECT_EQ(ShiftRegister(kAugmented, ccitt, check).Result(), 0x31C3u);
  EXPECT_EQ(ShiftRegister(kDirect, ccitt, check).Result(), 0x31C3u);
}

TEST(ShiftRegister, DirectTrailsAugmentedByNClocks) {
  std::mt19937 rng(2);
  for (const Divisor& g : Generators()) {
    for (std::size_t size : {0, 7, 100}) {
      const unsigned n = g.degree;
      const std::uint32_t init = Low(static_cast<std::uint32_t>(rng()), n);
      // The preset P sought satisfies P * x^n mod g = init: the n zeros the augmented register
      // clocks at the end multiply P by x^n, which the direct register's init never goes through.
      const std::optional<std::uint32_t> preset = AugmentedPreset(g, init);
      if (!preset) continue;  // only x alone, for odd inits: its own test below
      SCOPED_TRACE(DivisorBitString(g) + " on " + std::to_string(size) + " bits, init " + std::to_string(init));
      const BitVector message = RandomBits(rng, size);
      const ShiftRegister direct(kDirect, g, message, init);
      const ShiftRegister augmented(kAugmented, g, message, *preset);
      EXPECT_EQ(augmented.DivisionInit(), init);
      for (std::size_t k = 0; k <= size; ++k) {
        // At the same step the augmented register has taken in n more message bits than the direct
        // one, so those bits are XORed out before comparing. The loop runs to k = size to reach
        // the final state, but a step of that number does not exist, hence the narrower condition
        // on ClockOfStep().
        ASSERT_EQ(direct.State(k), augmented.State(k + n) ^ Window(message, k, n)) << "clock " << k;
        if (k < size) {
          ASSERT_EQ(direct.ClockOfStep(k) + n, augmented.ClockOfStep(k));
        }
      }
      EXPECT_EQ(direct.Result(), augmented.Result());
    }
  }
}

TEST(ShiftRegister, BothAlgorithmsGiveEveryCataloguedCheck) {
  const BitVector check = BitVector::FromText("123456789");
  for (const CrcModel& model : kCrcModels) {
    const CrcParameters& p = model.parameters;
    for (const RegisterAlgorithm algorithm : {kAugmented, kDirect}) {
      SCOPED_TRACE(std::string(model.name) + (algorithm == kAugmented ? ", augmented" : ", direct"));
      const std::optional<ShiftRegister> reg = ShiftRegister::OfVariant(algorithm, p, check);
      ASSERT_TRUE(reg);
      // The catalogue's init is the direct one. An augmented register made by OfVariant() starts
      // at another value, and DivisionInit() must lead back to the catalogue's.
      EXPECT_EQ(reg->DivisionInit(), p.init);
      const std::uint32_t r = reg->Result();
      // Result() is the bare remainder, so the variant's output steps are done here: reflection
      // first, then the XOR. In the other order xorout would be reflected too.
      EXPECT_EQ((p.refout ? Reflect(r, p.width) : r) ^ p.xorout, model.check);
    }
  }
  // Reflected input takes whole bytes only; an init no preset gives has no augmented register.
  const CrcParameters kermit = kCrcModels[1].parameters;
  EXPECT_THROW(ShiftRegister::OfVariant(kDirect, kermit, BitVector::FromBitString("101")), std::invalid_argument);
  // Width 4 and polynomial 0010 make x^4 + x, with the odd init 1. The missing preset is reported
  // as an empty optional, whereas a message of 3 bits under reflected input throws.
  const CrcParameters odd{4, 0b0010, 1, false, false, 0};
  EXPECT_FALSE(ShiftRegister::OfVariant(kAugmented, odd, BitVector()));
  EXPECT_TRUE(ShiftRegister::OfVariant(kDirect, odd, BitVector()));
}

TEST(ShiftRegister, PresetsOfAGeneratorWithoutItsConstantTerm) {
  // g = x^4 + x = x·(x^3 + 1): P·x^4 mod g is a multiple of x, and every even
  // init is one, so exactly the odd inits have no augmented preset.
  const Divisor g = DivisorFromBits("10010");
  std::mt19937 rng(3);
  const BitVector message = RandomBits(rng, 50);
  for (std::uint32_t init = 0; init < 16; ++init) {
    SCOPED_TRACE(init);
    const std::optional<std::uint32_t> preset = AugmentedPreset(g, init);
    ASSERT_EQ(preset.has_value(), init % 2 == 0);
    if (preset) {
      // Results are compared, not presets, because one init can come from several: x^4 and x^7
      // both leave x modulo x^4 + x, so presets 1 and 8 both give init 2.
      EXPECT_EQ(ShiftRegister(kAugmented, g, message, *preset).Result(),
                ShiftRegister(kDirect, g, message, init).Result());
    }
  }
}

// Boost fixes the width at compile time: `run` gets it as a constant.
template <class Run>
std::uint32_t WithWidth(unsigned width, Run&& run) {
  switch (width) {
    case 12: return run(std::integral_constant<std::size_t, 12>{});
    case 15: return run(std::integral_constant<std::size_t, 15>{});
    case 16: return run(std::integral_constant<std::size_t, 16>{});
    case 24: return run(std::integral_constant<std::size_t, 24>{});
    case 32: return run(std::integral_constant<std::size_t, 32>{});
  }
  // The cases cover the widths found in reference::kModels. A model of another width needs a case
  // here and one in reference::detail::Checksum.
  throw std::invalid_argument("no Boost width " + std::to_string(width));
}

TEST(ShiftRegister, DirectIsTheProtocolsCrcAugmentedIsBoostsAugmentedCrc) {
  std::mt19937 rng(4);
  for (const reference::CrcModel& model : reference::kModels) {
    // The polynomial comes without its x^width term, which is added in 64 bits because at width 32
    // it is bit 32: 0x04C11DB7 becomes 0x104C11DB7.
    const Divisor g{(std::uint64_t{1} << model.width) | model.poly, model.width};
    for (int trial = 0; trial < 20; ++trial) {
      const std::string bytes = RandomBytes(rng, rng() % 101);
      const std::uint32_t init = Low(static_cast<std::uint32_t>(rng()), model.width);
      SCOPED_TRACE(std::string(model.name) + ", " + std::to_string(bytes.size()) + " bytes, register " +
                   std::to_string(init));
      const BitVector message = BitVector::FromText(bytes);
      // The lambda's parameter carries the width in its type, so decltype(width)::value can be a
      // template argument where model.width could not.
      const std::uint32_t direct = WithWidth(model.width, [&](auto width) {
        boost::crc_basic<decltype(width)::value> crc(model.poly, init, 0, false, false);
        crc.process_bytes(bytes.data(), bytes.size());
        return static_cast<std::uint32_t>(crc.checksum());
      });
      EXPECT_EQ(ShiftRegister(kDirect, g, message, init).Result(), direct);
      // The augmented register preset to P divides P's bits followed by M·x^n.
      const std::uint32_t augmented = WithWidth(model.width, [&](auto width) {
        boost::crc_basic<decltype(width)::value> crc(model.poly, 0, 0, false, false);
        // The same random value plays P here. Boost's register starts at 0 and takes P's bits as
        // the head of the message, highest first. The decrement inside the condition lets the
        // unsigned index reach 0 and stop there.
        for (unsigned i = model.width; i-- > 0;) crc.process_bit((init >> i) & 1u);
        crc.process_bytes(bytes.data(), bytes.size());
        return static_cast<std::uint32_t>(crc.checksum());
      });
      EXPECT_EQ(ShiftRegister(kAugmented, g, message, init).Result(), augmented);
    }
  }
  // Boost's own augmented algorithm, where the n zeros are whole bytes.
  const auto augmented_crc = [](auto crc, std::string bytes, unsigned width, std::uint32_t preset) {
    // Unlike crc_basic, boost::augmented_crc expects the zeros in its input, and as bytes. That
    // limits it to widths of 16, 24 and 32, so generators 2 and 5, of degree 12 and 15, are not
    // compared below. The string is taken by value, so the caller's stays without the zeros.
    bytes.append(width / 8, '\0');
    return static_cast<std::uint32_t>(crc(bytes.data(), bytes.size(), preset));
  };
  for (int trial = 0; trial < 20; ++trial) {
    const std::string bytes = RandomBytes(rng, rng() % 101);
    const auto preset = static_cast<std::uint32_t>(rng());
    SCOPED_TRACE(std::to_string(bytes.size()) + " bytes, preset " + std::to_string(preset));
    const BitVector message = BitVector::FromText(bytes);
    // All 32 random bits go to the register, which drops those above n by itself; for Boost they
    // are masked off by hand. Width 32 needs no mask.
    EXPECT_EQ(ShiftRegister(kAugmented, DivisorFromBits(kGenerators[0].bits), message, preset).Result(),
              augmented_crc(boost::augmented_crc<16, 0x1021>, bytes, 16, preset & 0xFFFF));
    EXPECT_EQ(ShiftRegister(kAugmented, DivisorFromBits(kGenerators[1].bits), message, preset).Result(),
              augmented_crc(boost::augmented_crc<16, 0x8005>, bytes, 16, preset & 0xFFFF));
    EXPECT_EQ(ShiftRegister(kAugmented, DivisorFromBits(kGenerators[3].bits), message, preset).Result(),
              augmented_crc(boost::augmented_crc<24, 0x83AF29>, bytes, 24, preset & 0xFFFFFF));
    EXPECT_EQ(ShiftRegister(kAugmented, DivisorFromBits(kGenerators[4].bits), message, preset).Result(),
              augmented_crc(boost::augmented_crc<32, 0x04C11DB7>, bytes, 32, preset));
  }
}

// --- The register's texts --------------------------------------------------------

// The textbook division of 1101011011 by x^4 + x + 1, whose remainder is 1110:
// its rows' remainders are 1001 0000 0001 0010 0101 1011 0101 1010 0111 1110.
struct ClockCase {
  RegisterAlgorithm algorithm;
  std::size_t clock;
  // Both expected texts are UTF-8, as this source is, so what ClockLine() and MatchLine() return
  // goes through Utf8() before it is compared.
  const char* line;
  const char* match;
};

TEST(ShiftRegisterText, ClocksOfTheTextbookDivision) {
  const Divisor g = DivisorFromBits("10011");
  const BitVector message = BitVector::FromBitString("1101011011");
  // Clock 5 of the augmented rows, worked out: 1101 shifts left, its 1 leaves and 0 enters, giving
  // 1010; the 1 that left adds 0011, giving 1001. In the direct rows the message bits named by the
  // match text run out towards the end: two at clock 8, one at clock 9, none at clock 10.
  const ClockCase cases[] = {
      {kAugmented, 0, "Départ : registre 0000", "Le registre se remplit : aucune étape encore"},
      {kAugmented, 3, "Top 3/14 : entre 0, sort 0, registre 0110, portes au repos",
       "Le registre se remplit : aucune étape encore"},
      {kAugmented, 4, "Top 4/14 : entre 1, sort 0, registre 1101, portes au repos",
       "Registre = bits 1 à 4 du dividende, d'où part l'étape 1"},
      {kAugmented, 5, "Top 5/14 : entre 0, sort 1, registre 1001, XOR aux portes x et 1",
       "Registre = reste de l'étape 1"},
      {kAugmented, 6, "Top 6/14 : entre 1, sort 1, registre 0000, XOR aux portes x et 1",
       "Registre = reste de l'étape 2"},
      {kAugmented, 7, "Top 7/14 : entre 1, sort 0, registre 0001, portes au repos",
       "Registre = reste de l'étape 3"},
      {kAugmented, 14, "Top 14/14 : entre 0, sort 0, registre 1110, portes au repos",
       "Registre = reste de l'étape 10"},
      // Worked by hand: feedback = entering XOR leaving; a 1 adds 0011.
      {kDirect, 0, "Départ : registre 0000", "Registre = init, valeur de départ"},
      {kDirect, 1, "Top 1/10 : entre 1, sort 0, rétroaction 1, registre 0011, XOR aux portes x et 1",
       "Registre = reste de l'étape 1 XOR bits 2 à 5 du message"},
      {kDirect, 2, "Top 2/10 : entre 1, sort 0, rétroaction 1, registre 0101, XOR aux portes x et 1",
       "Registre = reste de l'étape 2 XOR bits 3 à 6 du message"},
      {kDirect, 3, "Top 3/10 : entre 0, sort 0, rétroaction 0, registre 1010, portes au repos",
       "Registre = reste de l'étape 3 XOR bits 4 à 7 du message"},
      {kDirect, 4, "Top 4/10 : entre 1, sort 1, rétroaction 0, registre 0100, portes au repos",
       "Registre = reste de l'étape 4 XOR bits 5 à 8 du message"},
      {kDirect, 8, "Top 8/10 : entre 0, sort 0, rétroaction 0, registre 0110, portes au repos",
       "Registre = reste de l'étape 8 XOR bits 9 et 10 du message"},
      {kDirect, 9, "Top 9/10 : entre 1, sort 0, rétroaction 1, registre 1111, XOR aux portes x et 1",
       "Registre = reste de l'étape 9 XOR bit 10 du message"},
      {kDirect, 10, "Top 10/10 : entre 1, sort 1, rétroaction 0, registre 1110, portes au repos",
       "Registre = reste de l'étape 10"},
  };
  const ShiftRegister augmented(kAugmented, g, message);
  const ShiftRegister direct(kDirect, g, message);
  for (const ClockCase& c : cases) {
    const ShiftRegister& reg = c.algorithm == kAugmented ? augmented : direct;
    SCOPED_TRACE((c.algorithm == kAugmented ? "augmented, clock " : "direct, clock ") + std::to_string(c.clock));
    EXPECT_EQ(Utf8(ClockLine(reg, c.clock)), c.line);
    EXPECT_EQ(Utf8(MatchLine(reg, c.clock)), c.match);
  }
  // Ten message bits make 14 clocks with the four zeros and 10 without, so 15 and 11 are the first
  // clock numbers past each end.
  EXPECT_THROW(ClockLine(augmented, 15), std::out_of_range);
  EXPECT_THROW(MatchLine(direct, 11), std::out_of_range);
}

TEST(ShiftRegisterText, GatesOfAWideGeneratorAndAPreset) {
  // 1 then 16 zeros: the 1 reaches the top at clock 16 and leaves at clock 17,
  // which adds x^16 mod g = x^12 + x^5 + 1.
  const Divisor ccitt = DivisorFromBits("10001000000100001");
  const ShiftRegister one(kAugmented, ccitt, BitVector::FromBitString("1"));
  EXPECT_EQ(one.GateTerms(), (std::vector<unsigned>{12, 5, 0}));
  EXPECT_EQ(one.Gates(), 0x1021u);
  EXPECT_EQ(Utf8(ClockLine(one, 16)), "Top 16/17 : entre 0, sort 0, registre 1000 0000 0000 0000, portes au repos");
  EXPECT_EQ(Utf8(ClockLine(one, 17)),
            "Top 17/17 : entre 0, sort 1, registre 0001 0000 0010 0001, XOR aux portes x12, x5 et 1");
  // Cells grouped from cell 0, as the hexadecimal digits go.
  const ShiftRegister can(kDirect, DivisorFromBits(kGenerators[5].bits), BitVector(), 0x4599);
  EXPECT_EQ(Utf8(ClockLine(can, 0)), "Départ : registre 100 0101 1001 1001");
  // A preset other than 0 changes the text of the filling phase, since its own bits leave while
  // the message enters. Clock 2 is within the first n = 4 clocks, so no step is named yet.
  const ShiftRegister preset(kAugmented, DivisorFromBits("10011"), BitVector::FromBitString("1"), 0xF);
  EXPECT_EQ(Utf8(MatchLine(preset, 2)), "Le registre se remplit, sa valeur de départ sort : aucune étape encore");
  // x alone: no gate, whatever leaves.
  const ShiftRegister x(kAugmented, DivisorFromBits("10"), BitVector::FromBitString("1"));
  EXPECT_EQ(Utf8(ClockLine(x, 2)), "Top 2/2 : entre 0, sort 1, registre 0, aucune porte XOR");
}

TEST(ShiftRegisterText, PictureAndCopy) {
  const Divisor g = DivisorFromBits("10011");
  const BitVector message = BitVector::FromBitString("1101011011");
  // The cells show the state after the clock, 1001, while the arrows carry the bits that moved
  // during it. A gate is drawn to the right of each cell whose term is in g, here x1 and x0. In
  // the direct picture the message enters by a gate at the output end instead, and the last arrow
  // brings in a constant 0.
  EXPECT_EQ(RegisterPicture(ShiftRegister(kAugmented, g, message), 5),
            (std::vector<std::string>{
                "         +-----------------+---------+",
                "         |                 v         v",
                "sort 1 <-+-[1]<-[0]<-[0]<-(+)<-[1]<-(+)<- entre 0",
                "           x3   x2   x1        x0",
            }));
  EXPECT_EQ(RegisterPicture(ShiftRegister(kDirect, g, message), 5),
            (std::vector<std::string>{
                "           +-------------------+---------+",
                "           |                   v         v",
                "entre 0 ->(+)<-[1]<-[0]<-[0]<-(+)<-[0]<-(+)<- 0",
                "               x3   x2   x1        x0",
            }));
  // Clock 0 has no bits on its arrows; a register with no gate, no feedback line.
  EXPECT_EQ(RegisterPicture(ShiftRegister(kAugmented, DivisorFromBits("1000"), message), 0),
            (std::vector<std::string>{"sort <-+-[0]<-[0]<-[0]<- entre", "         x2   x1   x0"}));
  // The copied text is a title line, the picture, then what ClockLine(), MatchLine() and
  // EquivalenceLine() give, with a newline after every line, the last included.
  EXPECT_EQ(Utf8(RegisterText(ShiftRegister(kAugmented, g, message), 5)),
            "Registre à décalage, algorithme augmenté (message puis 4 zéros), g(x) = x4 + x + 1\n"
            "         +-----------------+---------+\n"
            "         |                 v         v\n"
            "sort 1 <-+-[1]<-[0]<-[0]<-(+)<-[1]<-(+)<- entre 0\n"
            "           x3   x2   x1        x0\n"
            "Top 5/14 : entre 0, sort 1, registre 1001, XOR aux portes x et 1\n"
            "Registre = reste de l'étape 1\n"
            "Augmenté, départ 0x0 : R = 0xE, comme le direct à init 0x0\n");
}

TEST(ShiftRegister, RefusesWhatIsNotThere) {
  const Divisor g = DivisorFromBits("10011");
  // Three bits and four zeros make 7 clocks: states run from 0 to 7, clocks from 1 to 7, because
  // the start is a state but not a clock, and steps from 0 to 2. StepOfClock() differs from the
  // others in answering empty past the end instead of throwing.
  const ShiftRegister reg(kAugmented, g, BitVector::FromBitString("101"));
  EXPECT_EQ(reg.State(7), reg.Result());
  EXPECT_THROW(reg.State(8), std::out_of_range);
  EXPECT_THROW(reg.Clock(0), std::out_of_range);
  EXPECT_THROW(reg.Clock(8), std::out_of_range);
  EXPECT_THROW(reg.ClockOfStep(3), std::out_of_range);
  EXPECT_FALSE(reg.StepOfClock(8));
  // A divisor's highest bit must sit at its degree: 1011 has it at 3, not 4. Degree 0 is refused
  // as well, as it would leave a register with no cells.
  EXPECT_THROW(ShiftRegister(kDirect, Divisor{0b1011, 4}, BitVector()), std::invalid_argument);
  EXPECT_THROW(ShiftRegister(kDirect, Divisor{1, 0}, BitVector()), std::invalid_argument);
  EXPECT_THROW(DirectInit(Divisor{0b1011, 4}, 1), std::invalid_argument);
  // The preset's bits above n are not cells.
  EXPECT_EQ(ShiftRegister(kDirect, g, BitVector(), 0xF5).preset(), 0x5u);
}

}  // namespace
}  // namespace calc

/* crc_model_test.cpp -- the catalogue of protocol variants, their arithmetic and « Quel CRC ? » */
#include <boost/crc.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "calc/crc_engine.h"
#include "calc/crc_model.h"
#include "calc/division.h"
#include "calc/identify.h"
#include "calc/receiver.h"

namespace {

using calc::BitVector;
using calc::CrcParameters;

// The published parameters, check and residue of each variant, written out
// here rather than read from the catalogue.
struct Published {
  // The row's key: FindModel looks the catalogue up by this string, so a row's place in the table
  // carries no meaning.
  std::string_view name;
  unsigned width;
  // The generator without its leading x^n term: 0x1021 stands for the 17 bits 1 0001 0000 0010
  // 0001. Both values are held in the low width bits.
  std::uint32_t poly, init;
  bool refin, refout;
  // The residue is the register after an error-free frame, before the final XOR. It is nonzero
  // here just in the rows whose xorout is nonzero; with xorout 0 the appended CRC brings the
  // register back to 0.
  std::uint32_t xorout, check, residue;
};
// The first test compares the number of rows with the catalogue's, so a variant added there needs
// its row here. Some rows check each other: JAMCRC is ISO-HDLC without the final XOR, and
// 0x340BC6D9 XOR 0xFFFFFFFF is 0xCBF43926.
constexpr Published kPublished[] = {
    {"CRC-16/XMODEM", 16, 0x1021, 0, false, false, 0, 0x31C3, 0},
    {"CRC-16/KERMIT", 16, 0x1021, 0, true, true, 0, 0x2189, 0},
    {"CRC-16/IBM-3740", 16, 0x1021, 0xFFFF, false, false, 0, 0x29B1, 0},
    {"CRC-16/IBM-SDLC", 16, 0x1021, 0xFFFF, true, true, 0xFFFF, 0x906E, 0xF0B8},
    {"CRC-16/UMTS", 16, 0x8005, 0, false, false, 0, 0xFEE8, 0},
    {"CRC-16/ARC", 16, 0x8005, 0, true, true, 0, 0xBB3D, 0},
    {"CRC-16/MODBUS", 16, 0x8005, 0xFFFF, true, true, 0, 0x4B37, 0},
    {"CRC-16/USB", 16, 0x8005, 0xFFFF, true, true, 0xFFFF, 0xB4C8, 0xB001},
    {"CRC-12/DECT", 12, 0x80F, 0, false, false, 0, 0xF5B, 0},
    {"CRC-12/UMTS", 12, 0x80F, 0, false, true, 0, 0xDAF, 0},
    {"CRC-24 ARPA", 24, 0x83AF29, 0, false, false, 0, 0xC10922, 0},
    {"CRC-32 pur", 32, 0x04C11DB7, 0, false, false, 0, 0x89A1897F, 0},
    {"CRC-32/ISO-HDLC", 32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF, 0xCBF43926, 0xDEBB20E3},
    {"CRC-32/BZIP2", 32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF, 0xFC891918, 0xC704DD7B},
    {"CRC-32/MPEG-2", 32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0, 0x0376E6E7, 0},
    {"CRC-32/JAMCRC", 32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0, 0x340BC6D9, 0},
    {"CRC-15/CAN", 15, 0x4599, 0, false, false, 0, 0x059E, 0},
};

constexpr std::string_view kCheckMessage = "123456789";

// The braces fill CrcParameters by position, so the order must stay width, poly, init, refin,
// refout, xorout. Two swapped flags would still compile.
CrcParameters ParametersOf(const Published& row) {
  return {row.width, row.poly, row.init, row.refin, row.refout, row.xorout};
}

// Boost.CRC's result for the same parameters; its width is a template argument.
std::uint32_t BoostCrc(const CrcParameters& p, const std::vector<unsigned char>& data) {
  // Generic because each boost::crc_basic<N> is a type of its own; the cast brings their differing
  // checksum types to one 32-bit result.
  const auto run = [&](auto crc) {
    crc.process_bytes(data.data(), data.size());
    return static_cast<std::uint32_t>(crc.checksum());
  };
  // The width is known at run time but the template needs it at compile time, hence one case for
  // each width in kPublished. A row with a new width needs a new case.
  switch (p.width) {
    case 12: return run(boost::crc_basic<12>(p.poly, p.init, p.xorout, p.refin, p.refout));
    case 15: return run(boost::crc_basic<15>(p.poly, p.init, p.xorout, p.refin, p.refout));
    case 16: return run(boost::crc_basic<16>(p.poly, p.init, p.xorout, p.refin, p.refout));
    case 24: return run(boost::crc_basic<24>(p.poly, p.init, p.xorout, p.refin, p.refout));
    case 32: return run(boost::crc_basic<32>(p.poly, p.init, p.xorout, p.refin, p.refout));
  }
  // ADD_FAILURE marks the test failed and carries on, which a function returning a value needs: a
  // FAIL() would try to return void.
  ADD_FAILURE() << "no Boost model of width " << p.width;
  return 0;
}

// Eight bits a character, high bit first: "1" (0x31) gives 00110001. Any reflection is left to the
// functions under test.
BitVector BitsOf(std::string_view bytes) { return BitVector::FromText(bytes); }

TEST(CrcCatalogue, EveryRowHasThePublishedParametersCheckAndResidue) {
  // Equal counts, with each name found below, leave no room for a catalogue row that this table
  // does not know. ASSERT stops here, since the rows no longer correspond.
  ASSERT_EQ(calc::kCrcModels.size(), std::size(kPublished));
  for (const Published& row : kPublished) {
    SCOPED_TRACE(row.name);
    const calc::CrcModel* model = calc::FindModel(row.name);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parameters, ParametersOf(row));
    EXPECT_EQ(model->check, row.check);
    EXPECT_EQ(model->residue, row.residue);
  }
}

// Four ways to the same number: bit by bit over bytes, over a bit vector, through the engine, and
// by Boost. The last one tests the table above as much as the code: a mistyped parameter shows
// there first.
TEST(CrcCatalogue, EachWayOfComputingGivesTheCheckValue) {
  const std::vector<unsigned char> bytes(kCheckMessage.begin(), kCheckMessage.end());
  for (const Published& row : kPublished) {
    SCOPED_TRACE(row.name);
    const CrcParameters p = ParametersOf(row);
    EXPECT_EQ(calc::CrcBitwise(p, bytes.data(), bytes.size()), row.check);
    EXPECT_EQ(calc::CrcOfBits(p, BitsOf(kCheckMessage)), row.check);
    EXPECT_EQ(calc::CrcEngine(p).Compute(kCheckMessage), row.check);
    EXPECT_EQ(BoostCrc(p, bytes), row.check);
  }
}

TEST(CrcCatalogue, ResidueIsWhatTheReceiverFindsAfterAnErrorFreeFrame) {
  for (const Published& row : kPublished) {
    SCOPED_TRACE(row.name);
    const CrcParameters p = ParametersOf(row);
    EXPECT_EQ(calc::Residue(p), row.residue);
    // Where the CRC is whole bytes, the frame as it goes on the wire, run
    // through the same CRC without its final XOR, ends on the residue.
    if (row.width % 8 != 0 || row.refin != row.refout) continue;
    std::string frame(kCheckMessage);
    // The order of the bytes matters: for IBM-SDLC the CRC 0x906E is appended as 6E then 90. The
    // other way round the register would not end on the residue.
    for (std::uint8_t byte : calc::WireBytes(p, row.check)) frame += static_cast<char>(byte);
    // The residue is read before the final XOR, so it is switched off. Left on, IBM-SDLC would end
    // on 0xF0B8 XOR 0xFFFF = 0x0F47.
    CrcParameters no_xorout = p;
    no_xorout.xorout = 0;
    EXPECT_EQ(calc::CrcEngine(no_xorout).Compute(frame), row.residue);
  }
}

// Both orders are fixed here: the generator's index g selects the group, and inside a group the
// pure variant comes first, the others in catalogue order.
TEST(CrcCatalogue, ModelsOfAGeneratorStartWithItsPureRow) {
  const std::vector<std::vector<std::string_view>> expected{
      {"CRC-16/XMODEM", "CRC-16/KERMIT", "CRC-16/IBM-3740", "CRC-16/IBM-SDLC"},
      {"CRC-16/UMTS", "CRC-16/ARC", "CRC-16/MODBUS", "CRC-16/USB"},
      {"CRC-12/DECT", "CRC-12/UMTS"},
      {"CRC-24 ARPA"},
      {"CRC-32 pur", "CRC-32/ISO-HDLC", "CRC-32/BZIP2", "CRC-32/MPEG-2", "CRC-32/JAMCRC"},
      {"CRC-15/CAN"},
  };
  for (std::size_t g = 0; g < expected.size(); ++g) {
    std::vector<std::string_view> names;
    for (const calc::CrcModel* model : calc::ModelsOfGenerator(g)) names.push_back(model->name);
    EXPECT_EQ(names, expected[g]) << "generator " << g;
    EXPECT_TRUE(calc::IsPure(calc::ModelsOfGenerator(g).front()->parameters));
  }
  // Six generators have indexes 0 to 5; the first index past them gives an empty list rather than
  // an error.
  EXPECT_TRUE(calc::ModelsOfGenerator(6).empty());
}

TEST(CrcCatalogue, FindModelIgnoresCaseAndSeparators) {
  // Names and aliases both match once case, blanks and punctuation are dropped. "umts" finds
  // nothing because it fits both CRC-16/UMTS and CRC-12/UMTS, "16/kermit" because it is neither a
  // whole name nor an alias, and "//" because no character is left.
  const struct {
    std::string_view typed;
    std::string_view found;  // empty: none
  } cases[] = {
      {"CRC-16/KERMIT", "CRC-16/KERMIT"}, {"crc16kermit", "CRC-16/KERMIT"}, {"crc_16 / kermit", "CRC-16/KERMIT"},
      {"ethernet fcs", "CRC-32/ISO-HDLC"}, {"HDLC, X.25", "CRC-16/IBM-SDLC"}, {"kermit", "CRC-16/KERMIT"}, {"ISO-HDLC", "CRC-32/ISO-HDLC"},
      {"umts", ""}, {"16/kermit", ""}, {"", ""}, {"//", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    const calc::CrcModel* model = calc::FindModel(c.typed);
    if (c.found.empty()) {
      EXPECT_EQ(model, nullptr);
    } else {
      ASSERT_NE(model, nullptr);
      EXPECT_EQ(model->name, c.found);
    }
  }
}

TEST(CrcArithmetic, RandomMessagesAgreeWithBoostForEveryRow) {
  // A fixed seed: the standard defines mt19937's sequence, so a failing message comes back on the
  // next run.
  std::mt19937 random(20270104);
  for (const Published& row : kPublished) {
    SCOPED_TRACE(row.name);
    const CrcParameters p = ParametersOf(row);
    // One engine serves all 101 messages of the row, so a register left over from one Compute
    // would spoil the next.
    const calc::CrcEngine engine(p);
    // Starts at 0, where the CRC comes from init, reflection and xorout alone.
    for (std::size_t size = 0; size <= 100; ++size) {
      std::vector<unsigned char> bytes(size);
      for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
      const std::string text(bytes.begin(), bytes.end());
      const std::uint32_t expected = BoostCrc(p, bytes);
      ASSERT_EQ(calc::CrcBitwise(p, bytes.data(), size), expected) << size << " bytes";
      ASSERT_EQ(calc::CrcOfBits(p, BitsOf(text)), expected) << size << " bytes";
      ASSERT_EQ(engine.Compute(text), expected) << size << " bytes";
    }
  }
}

// The CRC as a division: R = (init·x^|M| ⊕ M'·x^n) mod g, then refout and xorout.
TEST(CrcArithmetic, TheVariantsDividendDividedGivesTheRegister) {
  std::mt19937 random(7);
  for (const Published& row : kPublished) {
    SCOPED_TRACE(row.name);
    const CrcParameters p = ParametersOf(row);
    // Sizes around the register's width: 0 leaves just the appended zeros, 1 to 3 bytes are
    // shorter than a 32-bit init, which then reaches into those zeros, and 9 and 40 are longer
    // than any register here.
    for (std::size_t size : {0u, 1u, 2u, 3u, 9u, 40u}) {
      std::string text(size, '\0');
      for (char& c : text) c = static_cast<char>(random());
      const BitVector dividend = calc::VariantDividend(p, calc::EnteringBits(p, BitsOf(text)));
      // The message's bits and n appended zeros: 9 bytes at width 16 make 72 + 16 = 88.
      ASSERT_EQ(dividend.size(), 8 * size + row.width);
      const calc::Division division(dividend, calc::DivisorOf(p), row.width);
      std::uint32_t crc = division.remainder();
      // Reflection comes before the XOR, as the register is turned round first and xorout applies
      // to the result.
      if (row.refout) crc = calc::Reflect(crc, row.width);
      crc ^= row.xorout;
      EXPECT_EQ(crc, BoostCrc(p, std::vector<unsigned char>(text.begin(), text.end()))) << size << " bytes";
    }
  }
}

TEST(CrcArithmetic, InitStandsOverTheFirstNBitsOfTheDividend) {
  const CrcParameters p{16, 0x1021, 0xFFFF, false, false, 0};
  // M = one byte 0x31: init covers its 8 bits and the first 8 appended zeros.
  EXPECT_EQ(calc::VariantDividend(p, BitsOf("1")).ToBitString(), "110011101111111100000000");
  // With no message the dividend is the n zeros alone, and init XORed over them is init itself.
  EXPECT_EQ(calc::VariantDividend(p, BitVector()).ToBitString(), "1111111111111111");
  // With M longer than n, init stops after the message's first 16 bits.
  EXPECT_EQ(calc::VariantDividend(p, BitsOf(std::string_view("\0\0\0", 3))).ToBitString().substr(0, 24), "111111111111111100000000");
}

TEST(CrcArithmetic, EnteringBitsReflectEachByte) {
  const CrcParameters kermit{16, 0x1021, 0, true, true, 0};
  // Each byte is turned round in its place, the bytes keep their order: 0x31 00110001 becomes
  // 10001100 and 0x32 00110010 becomes 01001100.
  EXPECT_EQ(calc::EnteringBits(kermit, BitsOf("12")).ToBitString(), "1000110001001100");
  const CrcParameters xmodem{16, 0x1021, 0, false, false, 0};
  EXPECT_EQ(calc::EnteringBits(xmodem, BitVector::FromBitString("101")).ToBitString(), "101");
  // Three bits are no whole byte, so there is nothing to reflect. EnteringBits throws, while
  // CrcOfBits reports the same refusal as an empty optional.
  EXPECT_THROW(calc::EnteringBits(kermit, BitVector::FromBitString("101")), std::invalid_argument);
  EXPECT_EQ(calc::CrcOfBits(kermit, BitVector::FromBitString("101")), std::nullopt);
}

TEST(CrcArithmetic, CrcOfBitsOfAnyLengthIsTheTextbookRemainderWhenPure) {
  // 1101011011 by x4 + x + 1: the textbook example, remainder 1110.
  const CrcParameters p{4, 0x3, 0, false, false, 0};
  EXPECT_EQ(calc::CrcOfBits(p, BitVector::FromBitString("1101011011")), 0xEu);
}

TEST(CrcArithmetic, WireBytesGoLowFirstForReflectedVariants) {
  EXPECT_EQ(calc::WireBytes({16, 0x1021, 0xFFFF, true, true, 0xFFFF}, 0x906E), (std::vector<std::uint8_t>{0x6E, 0x90}));
  EXPECT_EQ(calc::WireBytes({16, 0x1021, 0, false, false, 0}, 0x31C3), (std::vector<std::uint8_t>{0x31, 0xC3}));
  EXPECT_EQ(calc::WireBytes({32, 0x04C11DB7, ~0u, true, true, ~0u}, 0xCBF43926),
            (std::vector<std::uint8_t>{0x26, 0x39, 0xF4, 0xCB}));
  // Twelve bits take two bytes, filled with zeros at the top: 0xF5B goes out as 0F 5B.
  EXPECT_EQ(calc::WireBytes({12, 0x80F, 0, false, false, 0}, 0xF5B), (std::vector<std::uint8_t>{0x0F, 0x5B}));
}

TEST(GeneratorNotations, AsTheLiteratureWritesThem) {
  // The four notations of 10011: normal drops the leading 1 (0011 = 0x3), reversed mirrors those
  // four bits (1100 = 0xC), reciprocal mirrors all five and then drops the leading 1 (1001 = 0x9),
  // koopman drops the final 1 instead (1001 = 0x9).
  const struct {
    std::string_view bits;
    calc::GeneratorNotations expected;
  } cases[] = {
      {"10001000000100001", {0x1021, 0x8408, 0x0811, 0x8810}},
      {"100000100110000010001110110110111", {0x04C11DB7, 0xEDB88320, 0xDB710641, 0x82608EDB}},
      {"1100010110011001", {0x4599, 0x4CD1, 0x19A3, 0x62CC}},
      {"10011", {0x3, 0xC, 0x9, 0x9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bits));
    const auto n = calc::NotationsOf(calc::DivisorFromBits(c.bits));
    EXPECT_EQ(n.normal, c.expected.normal);
    EXPECT_EQ(n.reversed, c.expected.reversed);
    EXPECT_EQ(n.reciprocal, c.expected.reciprocal);
    EXPECT_EQ(n.koopman, c.expected.koopman);
  }
}

TEST(TypedCrc, HexInAnyCaseWithOrWithout0xAndBlanksBetweenBytes) {
  // "123456789" is good hexadecimal but nine digits do not fit in 32 bits; "0x" has a prefix and
  // no digit; a sign is refused.
  const struct {
    std::string_view typed;
    std::optional<std::uint32_t> value;
  } cases[] = {
      {"CBF43926", 0xCBF43926}, {"0xcbf43926", 0xCBF43926}, {"CB F4 39 26", 0xCBF43926}, {" 0X2189 ", 0x2189},
      {"", std::nullopt}, {"0x", std::nullopt}, {"12G4", std::nullopt}, {"123456789", std::nullopt},
      {"0x 1", 0x1}, {"-1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed));
    const calc::TypedCrc parsed = calc::ParseTypedCrc(c.typed);
    EXPECT_EQ(parsed.value, c.value);
    // Exactly one of the two is set: a value with no message, or a message with no value.
    EXPECT_EQ(parsed.message.empty(), c.value.has_value());
  }
}

std::vector<std::string> Identified(std::string_view message, std::uint32_t crc) {
  return calc::IdentificationLines(calc::Identify(BitsOf(message), crc), crc);
}

// Comparing with a list of one line also proves that no other variant or byte order gives the same
// CRC. \xE9 is é as one byte of the ANSI code page, the encoding these lines are in.
TEST(Identify, NamesEveryVariantAndByteOrderThatGivesTheCrc) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(Identified(kCheckMessage, 0x2189), Lines{"CRC-16/KERMIT : 0x2189"});
  EXPECT_EQ(Identified(kCheckMessage, 0x8921), Lines{"CRC-16/KERMIT, octets invers\xE9s : 0x8921"});
  EXPECT_EQ(Identified(kCheckMessage, 0x906E), Lines{"CRC-16/IBM-SDLC (HDLC, X.25) : 0x906E"});
  EXPECT_EQ(Identified(kCheckMessage, 0x29B1), Lines{"CRC-16/IBM-3740 : 0x29B1"});
  EXPECT_EQ(Identified(kCheckMessage, 0xCBF43926), Lines{"CRC-32/ISO-HDLC (Ethernet FCS) : 0xCBF43926"});
  EXPECT_EQ(Identified(kCheckMessage, 0x2639F4CB),
            Lines{"CRC-32/ISO-HDLC (Ethernet FCS), octets invers\xE9s : 0x2639F4CB"});
}

TEST(Identify, SaysWhenNothingMatchesAndWhichIsNearest) {
  // 0x2188 is KERMIT's 0x2189 with one bit changed.
  EXPECT_EQ(Identified(kCheckMessage, 0x2188),
            std::vector<std::string>{"aucune variante du catalogue ne donne 0x2188 ; la plus proche : "
                                     "CRC-16/KERMIT : 0x2189 (1 bit diff\xE8re)"});
}

TEST(Identify, ReflectedInputIsNotTriedOnBitsThatAreNotWholeBytes) {
  const calc::Identification found = calc::Identify(BitVector::FromBitString("10010001101"), 0x1234);
  std::vector<std::string_view> skipped;
  for (const calc::CrcModel* model : found.skipped) skipped.push_back(model->name);
  // The skipped rows are those with refin. CRC-12/UMTS is absent although it reflects its output:
  // turning the register round asks nothing of the message's length.
  EXPECT_EQ(skipped, (std::vector<std::string_view>{"CRC-16/KERMIT", "CRC-16/IBM-SDLC", "CRC-16/ARC", "CRC-16/MODBUS",
                                                    "CRC-16/USB", "CRC-32/ISO-HDLC", "CRC-32/JAMCRC"}));
  // The textbook remainder of 1001 0001 by CCITT V41 is the main window's 1001 0011 1001 1000.
  const calc::Identification pure = calc::Identify(BitVector::FromBitString("10010001"), 0x9398);
  // ASSERT, because the next line reads matches[0].
  ASSERT_EQ(pure.matches.size(), 1u);
  EXPECT_EQ(pure.matches[0].model->name, "CRC-16/XMODEM");
}

}  // namespace

/* variant_division_test.cpp -- the protocols' CRCs as long divisions: their rows, summaries, copies and receivers */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/crc_model.h"
#include "calc/division.h"
#include "calc/division_text.h"
#include "calc/typed.h"
#include "calc/variant_division.h"
#include "tests/ansi_text.h"

namespace calc {
namespace {

// Turns known CRC parameters and short inputs into divisions, then compares the drawn rows,
// summaries, copied text and receiver verdicts with values worked out separately. Model supplies
// the parameters and throws on an unknown name, so a misspelt row fails its test at once.
// VariantDivisionOfInput makes the division that the layout, summary and frame builders read, and
// VariantReceive divides a frame again to obtain the residue. Most text passes through Utf8 before
// comparison, because the expected literals contain accented letters. The last tests cover
// parameter values typed in hexadecimal.
const CrcParameters& Model(const char* name) {
  const CrcModel* model = FindModel(name);
  if (model == nullptr) throw std::logic_error(name);
  // Returns a reference into the object FindModel found, not a copy, so callers depend on that
  // object outliving the test.
  return model->parameters;
}

// The parameters travel inside the options as well as in the division: the division fixes the
// bits, while the options make the layout add the init, reflection, XOR and CRC lines. Pass the
// same p to both.
LayoutOptions GroupedVariant(const CrcParameters& p) {
  LayoutOptions options;
  options.grouped = true;
  options.variant = VariantOptions{p, false};
  return options;
}

// The range is half open: Lines(layout, 0, 7) gives rows 0 to 6. The end is not checked against
// LineCount, which is why the tests assert the counts they rely on.
std::vector<std::string> Lines(const DivisionLayout& layout, std::size_t first, std::size_t last) {
  std::vector<std::string> lines;
  for (std::size_t i = first; i < last; ++i) lines.push_back(Utf8(layout.Line(i)));
  return lines;
}

std::vector<std::string> SummaryOf(const Division& d, const CrcParameters& p, std::string_view input) {
  std::vector<std::string> lines;
  for (const std::string& line : SummaryLines(d, {input, "", false, kSummaryBits, VariantOptions{p, false}})) {
    lines.push_back(Utf8(line));
  }
  return lines;
}

// The rows of "123456789" as the two reflected variants of 0x1021 divide it.
// Worked apart from the code: each character's code reflected ('1' = 0x31 =
// 0011 0001 enters as 1000 1100), init 0xFFFF XORed over the first 16 bits
// for IBM-SDLC, and the long division by 1 0001 0000 0010 0001 done in a few
// lines of Python over plain lists of bits; R reflected must give the
// published checks, 0x2189 and, XORed with 0xFFFF, 0x906E.
const char kRuler[] =
    "                       4    8   12   16   20   24   28   32   36   40   44   48   52   56   60   64   68   72"
    "   76   80   84   88";
// Nine characters give 72 bits and the 16 appended zeros make 88, drawn as 22 groups of four. It
// serves as KERMIT's dividend, and as the M' row of IBM-SDLC before init is applied.
const char kEntering[] =
    "1000 1100 0100 1100 1100 1100 0010 1100 1010 1100 0110 1100 1110 1100 0001 1100 1001 1100 0000 0000 0000 0000";
// The 20 leading columns are the 17 divisor digits plus " ) ", so each mark stands over its
// dividend bit: 18 groups for the message, then four for the added zeros.
const char kVinculum[] =
    "                    ____ ____ ____ ____ ____ ____ ____ ____ ____ ____ ____ ____ ____ ____ ____ ____ ____ ____"
    " vvvv vvvv vvvv vvvv  v : 16 zéros ajoutés";
const std::string kRIndent(110, ' ');

TEST(VariantLayout, Kermit) {
  const CrcParameters& p = Model("CRC-16/KERMIT");
  const Division d = VariantDivisionOfInput(p, "123456789");
  const DivisionLayout layout(d, GroupedVariant(p));
  // No init: the rows above the steps are the textbook's four, over M'.
  ASSERT_EQ(layout.HeaderLines(), 4u);
  // The first quotient bit is 1, so the divisor itself is subtracted: 1000 1100 0100 1100 1 XOR
  // 1000 1000 0001 0000 1 = 0000 0100 0101 1100 0. The leading 0 is dropped and the next dividend
  // bit, 1, is brought down, which gives the last row here.
  EXPECT_EQ(Lines(layout, 0, 7), (std::vector<std::string>{
      kRuler,
      "Q                                       1000 0100 0001 1101 0001 1010 0011 0001 1110 1110 1000 1000 0101 0110"
      " 1111 0001 0000 0100",
      kVinculum,
      std::string("10001000000100001 ) ") + kEntering,
      "                    1000 1000 0001 0000 1",
      "                    ---------------------",
      "                     000 0100 0101 1100 01",
  }));
  // An 88-bit dividend and a 17-bit divisor give 88 - 17 + 1 = 72 steps of three rows each. The
  // three extra lines are R reflected, the CRC and the bytes. Asserted, not expected, because the
  // indices below depend on it.
  ASSERT_EQ(layout.LineCount(), 4 + 3 * 72 + 3u);
  EXPECT_EQ(layout.StepsEnd(), 4 + 3 * 72u);
  // R reflected still lines up with the bit columns and counts as a row; the CRC and byte lines
  // are plain text and do not.
  EXPECT_EQ(layout.RowsEnd(), layout.StepsEnd() + 1);
  // Starts one line before StepsEnd because R is the last row of the last step. The indent of 110
  // columns puts its 16 bits under the appended zeros. 0x9184 read backwards is 0x2189, and the
  // low byte, 89, goes first.
  EXPECT_EQ(Lines(layout, layout.StepsEnd() - 1, layout.LineCount()), (std::vector<std::string>{
      "R" + std::string(109, ' ') + "1001 0001 1000 0100",
      "R réfléchi" + std::string(100, ' ') + "0010 0001 1000 1001",
      "CRC = 0x2189",
      "octets sur la ligne : 89 21 (octet de poids faible d'abord)",
  }));
  // The lines after R belong to no step.
  EXPECT_EQ(layout.StepOfLine(layout.StepsEnd()), std::nullopt);
  // Steps are numbered 0 to 71, so 72 is one past the last and maps to R's row, 4 + 216 - 1 = 219.
  EXPECT_EQ(layout.LineOfStep(72), layout.StepsEnd() - 1);
}

TEST(VariantLayout, IbmSdlcShowsInitOverTheFirstSixteenBits) {
  const CrcParameters& p = Model("CRC-16/IBM-SDLC");
  const Division d = VariantDivisionOfInput(p, "123456789");
  const DivisionLayout layout(d, GroupedVariant(p));
  ASSERT_EQ(layout.HeaderLines(), 6u);
  EXPECT_EQ(layout.QuotientLine(), 3u);
  EXPECT_EQ(layout.DividendLine(), 5u);
  // Init inverts the first 16 bits: 1000 1100 0100 1100 becomes 0111 0011 1011 0011. The leading
  // bit is now 0, so the first quotient bit is 0 and the step subtracts a row of zeros, where
  // KERMIT's first step subtracts the divisor.
  EXPECT_EQ(Lines(layout, 0, 9), (std::vector<std::string>{
      kRuler,
      std::string("M'·x16              ") + kEntering,
      "init                1111 1111 1111 1111  init 0xFFFF XOR les 16 premiers bits",
      "Q                                       0111 0100 1111 0010 0000 0110 1111 0001 0110 0010 1001 1000 0101 1000"
      " 0000 1111 0011 0110",
      kVinculum,
      "10001000000100001 ) 0111 0011 1011 0011 1100 1100 0010 1100 1010 1100 0110 1100 1110 1100 0001 1100 1001 1100"
      " 0000 0000 0000 0000",
      "                    0000 0000 0000 0000 0",
      "                    ---------------------",
      "                     111 0011 1011 0011 11",
  }));
  // The order matters to a reader following the rows: R = 0x89F6 is reflected to 0x6F91 first, and
  // only then XORed with 0xFFFF to give 0x906E.
  EXPECT_EQ(Lines(layout, layout.StepsEnd() - 1, layout.LineCount()), (std::vector<std::string>{
      "R" + std::string(109, ' ') + "1000 1001 1111 0110",
      "R réfléchi" + std::string(100, ' ') + "0110 1111 1001 0001",
      "XOR 0xFFFF" + std::string(100, ' ') + "1001 0000 0110 1110",
      "CRC = 0x906E",
      "octets sur la ligne : 6E 90 (octet de poids faible d'abord)",
  }));
  EXPECT_EQ(layout.Width(), layout.Line(4).size());  // the vinculum with its note
  // The step line says init at the first step and the steps after R at the last.
  EXPECT_EQ(Utf8(StepLine(layout, 0)).substr(Utf8(StepLine(layout, 0)).find(" ; ")),
            " ; init 0xFFFF déjà mis en XOR sur les 16 premiers bits");
  const std::string last = Utf8(StepLine(layout, 71));
  EXPECT_EQ(last.substr(last.find(" ; ")), " ; puis R réfléchi, XOR 0xFFFF, CRC = 0x906E");
}

// Hand-worked: the register starts at 0xFFFF and takes the bits 1, 0, 1, 1
// (0x1021, nothing reflected): FFFE, EFDD, DFBA, BF74. The dividend has
// 4 + 16 bits, init standing over M' and over 12 of the appended zeros.
TEST(VariantLayout, InitCoversTheAppendedZerosOfAShortMessage) {
  const CrcParameters& p = Model("CRC-16/IBM-3740");
  const Division d = VariantDivisionOfInput(p, "1011");
  // These values are given by position, so reordering the members of LayoutOptions would change
  // what the test asks for. Here the bits are drawn without spaces between groups.
  const DivisionLayout layout(d, LayoutOptions{false, false, SIZE_MAX, false, VariantOptions{p, false}});
  EXPECT_EQ(Lines(layout, 0, 6), (std::vector<std::string>{
      "                       4   8  12  16  20",
      "M·x16               10110000000000000000",
      "init                1111111111111111  init 0xFFFF XOR les 16 premiers bits",
      "Q                                   0100",
      "                    ____vvvvvvvvvvvvvvvv  v : 16 zéros ajoutés",
      "10001000000100001 ) 01001111111111110000",
  }));
  // Nothing is reflected and no final XOR is shown, so the CRC follows R directly. Its bytes go
  // out high byte first, the opposite of the reflected variants above.
  const std::vector<std::string> tail = Lines(layout, layout.StepsEnd() - 1, layout.LineCount());
  EXPECT_EQ(tail, (std::vector<std::string>{"R                       1011111101110100", "CRC = 0xBF74",
                                            "octets sur la ligne : BF 74 (octet de poids fort d'abord)"}));
}

TEST(VariantLayout, AnExerciseOrARevealKeepsTheLinesAfterRForTheEnd) {
  const CrcParameters& p = Model("CRC-16/IBM-SDLC");
  const Division d = VariantDivisionOfInput(p, "123456789");
  LayoutOptions options = GroupedVariant(p);
  options.shown_steps = 5;
  options.waiting = true;
  const DivisionLayout waiting(d, options);
  // While waiting, shown_steps is the number of steps drawn: five steps, 15 rows below the six
  // header lines. The final row must be an unfinished remainder, not one labelled R.
  EXPECT_EQ(waiting.LineCount(), 6 + 3 * 5u);
  EXPECT_EQ(Utf8(waiting.Line(waiting.LineCount() - 1)).substr(0, 3), "   ");
  options.waiting = false;
  options.shown_steps = 70;
  // Without waiting, shown_steps is the index of the last step drawn, so 70 draws 71 steps. One of
  // the 72 is still missing, and the lines after R stay hidden.
  EXPECT_EQ(DivisionLayout(d, options).LineCount(), 6 + 3 * 71u);
  options.shown_steps = 71;
  // Index 71 completes the division. After 6 + 216 lines come R reflected, the XOR and then the
  // CRC, hence the offset of 2.
  EXPECT_EQ(Utf8(DivisionLayout(d, options).Line(6 + 3 * 72 + 2)), "CRC = 0x906E");
  // Compact: only the steps whose quotient bit is 1, then the same lines after R.
  options.compact = true;
  // The number of rows now depends on how many quotient bits are 1, so the CRC line is located
  // from the end, where only the byte line follows it.
  const DivisionLayout compact(d, options);
  EXPECT_EQ(Utf8(compact.Line(compact.LineCount() - 2)), "CRC = 0x906E");
}

// --- Each catalogue row ends on its published values ---------------------------------

struct Published {
  const char* name;
  // The CRC of "123456789" after any reflection and final XOR, so it is compared with VariantCrc
  // and not with the raw remainder.
  std::uint32_t check;
  // What an undamaged frame leaves at the receiver, reflected if the variant reflects its output.
  // It is 0 when there is no final XOR; otherwise that XOR, carried inside the frame's CRC, leaves
  // a fixed nonzero value.
  std::uint32_t residue;
};
constexpr Published kPublished[] = {
    {"CRC-16/XMODEM", 0x31C3, 0},        {"CRC-16/KERMIT", 0x2189, 0},       {"CRC-16/IBM-3740", 0x29B1, 0},
    {"CRC-16/IBM-SDLC", 0x906E, 0xF0B8}, {"CRC-16/UMTS", 0xFEE8, 0},         {"CRC-16/ARC", 0xBB3D, 0},
    {"CRC-16/MODBUS", 0x4B37, 0},        {"CRC-16/USB", 0xB4C8, 0xB001},     {"CRC-12/DECT", 0xF5B, 0},
    {"CRC-12/UMTS", 0xDAF, 0},           {"CRC-24 ARPA", 0xC10922, 0},       {"CRC-32 pur", 0x89A1897F, 0},
    {"CRC-32/ISO-HDLC", 0xCBF43926, 0xDEBB20E3}, {"CRC-32/BZIP2", 0xFC891918, 0xC704DD7B},
    {"CRC-32/MPEG-2", 0x0376E6E7, 0},    {"CRC-32/JAMCRC", 0x340BC6D9, 0},   {"CRC-15/CAN", 0x059E, 0},
};

TEST(VariantDivision, EachRowEndsOnItsCheckAndItsReceiverOnItsResidue) {
  for (const Published& row : kPublished) {
    SCOPED_TRACE(row.name);
    const CrcParameters& p = Model(row.name);
    const Division sent = VariantDivisionOfInput(p, "123456789");
    EXPECT_EQ(VariantCrc(p, sent.remainder()), row.check);
    const DivisionLayout layout(sent, GroupedVariant(p));
    EXPECT_EQ(layout.Line(layout.LineCount() - 2), "CRC = " + HexOfWidth(row.check, p.width));
    EXPECT_TRUE(VerifyDivision(sent));

    // The frame holds its bits in division order, message then CRC, so the receiver can divide it
    // as it stands. Its length is 72 + width even for widths of 12 or 15 that do not fill whole
    // bytes.
    const BitVector frame = VariantFrame(p, sent);
    ASSERT_EQ(frame.size(), 72 + p.width);
    const Division received = VariantReceive(p, frame);
    EXPECT_EQ(ReceivedResidue(p, received), row.residue);
    EXPECT_TRUE(VariantAccepted(p, received));
    // One flipped bit anywhere is seen.
    for (std::size_t column : {std::size_t{0}, std::size_t{40}, frame.size() - 1}) {
      // A fresh copy each time keeps it to a single error. The columns are the first message bit,
      // the first bit of the sixth character and the last CRC bit. One flip adds a single power of
      // x, which a generator with more than one term cannot divide.
      BitVector damaged = frame;
      damaged.Flip(column);
      EXPECT_FALSE(VariantAccepted(p, VariantReceive(p, damaged))) << column;
    }
  }
}

TEST(VariantDivision, TheVerdictNamesTheResidue) {
  const CrcParameters& sdlc = Model("CRC-16/IBM-SDLC");
  const BitVector frame = VariantFrame(sdlc, VariantDivisionOfInput(sdlc, "123456789"));
  // 0xF0B8 reflected is 0x1D0F, the remainder the division leaves.
  EXPECT_EQ(VariantReceive(sdlc, frame).remainder(), 0x1D0Fu);
  // The verdict prints the residue in the variant's own bit order, 0xF0B8, not the 0x1D0F held by
  // the division. BZIP2 below reflects nothing, so there both values are the same.
  EXPECT_EQ(Utf8(VariantVerdictLine(sdlc, VariantReceive(sdlc, frame))), "résidu 0xF0B8 attendu : trame acceptée");
  // The last bit flipped adds x^16 mod g = 0x1021 to R: 0x1D0F XOR 0x1021 = 0x0D2E, reflected 0x74B0.
  BitVector damaged = frame;
  damaged.Flip(frame.size() - 1);
  EXPECT_EQ(Utf8(VariantVerdictLine(sdlc, VariantReceive(sdlc, damaged))),
            "résidu 0x74B0 au lieu de 0xF0B8 : erreur détectée, trame refusée");
  const CrcParameters& bzip2 = Model("CRC-32/BZIP2");
  const BitVector bzip2_frame = VariantFrame(bzip2, VariantDivisionOfInput(bzip2, "123456789"));
  EXPECT_EQ(VariantReceive(bzip2, bzip2_frame).remainder(), 0xC704DD7Bu);
  EXPECT_EQ(Utf8(VariantVerdictLine(bzip2, VariantReceive(bzip2, bzip2_frame))),
            "résidu 0xC704DD7B attendu : trame acceptée");
}

TEST(VariantDivision, ReflectedInputNeedsWholeBytes) {
  const CrcParameters& kermit = Model("CRC-16/KERMIT");
  const std::string reason =
      "entrée réfléchie : chaque octet entre bit de poids faible d'abord, il faut des octets entiers "
      "(12 bits ne font pas des octets entiers)";
  try {
    // A string of 0s and 1s is read as bits, not characters: this is 12 bits, one and a half
    // bytes. A try block is used because the wording of the exception is checked too.
    VariantDivisionOfInput(kermit, "101100111000");
    ADD_FAILURE() << "no refusal";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(Utf8(e.what()), reason);
  }
  EXPECT_THROW(DivisionCopyText(kermit, "1011"), std::invalid_argument);
  // VariantRefusal returns the same reason without throwing, or nullopt when the length is
  // acceptable. An unreflected variant takes 12 bits, since no byte has to be turned round.
  EXPECT_EQ(Utf8(*VariantRefusal(kermit, 12)), reason);
  EXPECT_EQ(VariantRefusal(kermit, 16), std::nullopt);
  EXPECT_EQ(VariantRefusal(Model("CRC-16/IBM-3740"), 12), std::nullopt);
  // A text is whole bytes, one a character.
  EXPECT_NO_THROW(VariantDivisionOfInput(kermit, "abc"));
}

// --- The summary and the copy ------------------------------------------------------

TEST(VariantSummary, EveryStepInTheComputationsOrder) {
  const CrcParameters& p = Model("CRC-16/IBM-SDLC");
  const Division d = VariantDivisionOfInput(p, "123456789");
  const std::vector<std::string> lines = SummaryOf(d, p, "123456789");
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[2], "notations : normale 0x1021, inversée 0x8408, réciproque 0x0811, Koopman 0x8810");
  EXPECT_EQ(lines[4], "variante CRC-16/IBM-SDLC (HDLC, X.25) : init 0xFFFF, entrée réfléchie, sortie réfléchie, "
                      "XOR final 0xFFFF");
  EXPECT_EQ(lines[5], "M = 0011 0001 0011 0010 0011 0011 0011 0100 0011 0101 0011 0110 0011 0111 0011 1000 "
                      "0011 1001 (72 bits)");
  EXPECT_EQ(lines[6], " 1  1        49  0x31  0011 0001  entre 1000 1100");
  EXPECT_EQ(lines[14], " 9  9        57  0x39  0011 1001  entre 1001 1100");
  EXPECT_EQ(lines[15], "M' = 1000 1100 0100 1100 1100 1100 0010 1100 1010 1100 0110 1100 1110 1100 0001 1100 "
                       "1001 1100 (72 bits) : les octets réfléchis un à un, les bits qui entrent dans la division");
  EXPECT_EQ(lines[16], "init 0xFFFF XOR les 16 premiers bits : dividende = 0111 0011 1011 0011 1100 1100 0010 1100 "
                       "1010 1100 0110 1100 1110 1100 0001 1100 1001 1100 0000 0000 0000 0000 (88 bits)");
  EXPECT_EQ(lines[19], "R = 1000 1001 1111 0110");
  // Init is 16 bits wide and must cover the top of an 88-bit dividend, so it is shifted by the
  // message length, 72, while M' is shifted by 16 to make room for R.
  EXPECT_EQ(lines[21], "init·x72 XOR M'·x16 = Q·g XOR R : vérifié par multiplication");
  EXPECT_EQ(lines[22], "R réfléchi = 0110 1111 1001 0001, 0x6F91");
  EXPECT_EQ(lines[23], "XOR 0xFFFF : 1001 0000 0110 1110");
  EXPECT_EQ(lines[24], "CRC = 0x906E");
  EXPECT_EQ(lines[25], "octets sur la ligne : 6E 90 (octet de poids faible d'abord)");
  // The frame comes after the CRC it carries: M' then 0x906E reflected, 0x7609.
  EXPECT_EQ(lines[26], "T = M' suivi du CRC (ordre de la division) = 1000 1100 0100 1100 1100 1100 0010 1100 "
                       "1010 1100 0110 1100 1110 1100 0001 1100 1001 1100 0111 0110 0000 1001 (88 bits)");
}

TEST(VariantSummary, TheGeneratorInEveryNotation) {
  struct Case {
    const char* bits;
    const char* line;
  };
  // For 1 0001 0000 0010 0001, the normal form drops the top 1 and gives 0x1021; reversing those
  // 16 bits gives 0x8408. Reversing all 17 and dropping the top gives 0x0811, and dropping the
  // final 1 instead gives 0x8810. The last case has width 15, so its reversals must turn on 15 and
  // 16 bits, not on whole hex digits.
  const Case cases[] = {
      {"10001000000100001", "notations : normale 0x1021, inversée 0x8408, réciproque 0x0811, Koopman 0x8810"},
      {"100000100110000010001110110110111",
       "notations : normale 0x04C11DB7, inversée 0xEDB88320, réciproque 0xDB710641, Koopman 0x82608EDB"},
      {"1100010110011001", "notations : normale 0x4599, inversée 0x4CD1, réciproque 0x19A3, Koopman 0x62CC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    // Every division has it, the textbook's too.
    const Division d = Division::OfMessage(BitVector::FromBitString("1101"), DivisorFromBits(c.bits));
    SummaryOptions options;
    options.input = "1101";
    EXPECT_EQ(Utf8(SummaryLines(d, options)[2]), c.line);
  }
}

TEST(VariantSummary, FreeParametersAreNamedWhenTheyAreARowOfTheCatalogue) {
  // A width of 4 with this init and only the output reflected is described as free parameters.
  // Values are padded to the register's width: one digit here, eight for the 32-bit row below.
  CrcParameters p = PureParameters(DivisorFromBits("10011"));
  p.init = 0x5;
  p.refout = true;
  EXPECT_EQ(Utf8(VariantLine(p)), "variante paramètres libres : init 0x5, entrée non réfléchie, sortie réfléchie, "
                                  "XOR final 0x0");
  EXPECT_EQ(Utf8(VariantLine(Model("CRC-32/MPEG-2"))),
            "variante CRC-32/MPEG-2 : init 0xFFFFFFFF, entrée non réfléchie, sortie non réfléchie, "
            "XOR final 0x00000000");
}

TEST(VariantCopy, TheCommandLinesCopyIsTheWindowsDefault) {
  // Pure parameters: the textbook division, with no CRC line.
  const std::string pure = DivisionCopyText(Model("CRC-16/XMODEM"), "123456789");
  const Division textbook = Division::OfInput("123456789", DivisorFromBits("10001000000100001"));
  TextOptions options;
  options.layout.grouped = true;
  options.input = "123456789";
  // With no init, reflection or final XOR, the copy must equal the textbook text byte for byte.
  // Both sides come from the program in the same encoding, so neither needs Utf8.
  EXPECT_EQ(pure, DivisionText(textbook, options));
  EXPECT_EQ(pure.find("CRC ="), std::string::npos);
  const std::string kermit = Utf8(DivisionCopyText(Model("CRC-16/KERMIT"), "123456789"));
  // The search runs on into the T line, which the summary has and the layout's closing lines do
  // not, so it cannot match the CRC line at the end of the copy by mistake.
  EXPECT_NE(kermit.find("\nCRC = 0x2189\noctets sur la ligne : 89 21 (octet de poids faible d'abord)\nT = M' "),
            std::string::npos);
  // Ends on the layout's own last lines, grouped past 32 bits.
  const std::string tail = "R réfléchi" + std::string(100, ' ') +
                           "0010 0001 1000 1001\nCRC = 0x2189\noctets sur la ligne : 89 21 (octet de poids faible "
                           "d'abord)\n";
  EXPECT_EQ(kermit.substr(kermit.size() - tail.size()), tail);
}

// --- Free parameters as typed -------------------------------------------------------

TEST(ParseHexParameter, TakesAnyCaseWithOrWithout0xAndRefusesWhatDoesNotFit) {
  struct Case {
    const char* typed;
    unsigned width;
    // Empty means the text was refused, and message then says why. On success message must be
    // empty, which the loop checks as well.
    std::optional<std::uint32_t> value;
    const char* message;
  };
  // The limit is on the value, not the number of digits: sixteen digits with leading zeros fit 16
  // bits, while 1FFFF needs 17. 100000000 needs 33 bits and would wrap to 0 in a 32-bit sum. Outer
  // blanks are ignored, but a blank between digits is refused.
  const Case cases[] = {
      {"FFFF", 16, 0xFFFF, ""},
      {" 0xffff\t", 16, 0xFFFF, ""},
      {"0XfFfF", 16, 0xFFFF, ""},
      {"0000000000001D0F", 16, 0x1D0F, ""},
      {"FFFFFFFF", 32, 0xFFFFFFFF, ""},
      {"0", 12, 0, ""},
      {"1FFFF", 16, std::nullopt, "init : « 1FFFF » ne tient pas sur 16 bits"},
      {"100000000", 32, std::nullopt, "init : « 100000000 » ne tient pas sur 32 bits"},
      {"10", 4, std::nullopt, "init : « 10 » ne tient pas sur 4 bits"},
      {"", 16, std::nullopt, "init : tapez un nombre hexadécimal, 0xFFFF par exemple"},
      {"0x", 16, std::nullopt, "init : tapez un nombre hexadécimal, 0xFFFF par exemple"},
      {"FF FF", 16, std::nullopt, "init : « FF FF » n'est pas hexadécimal, tapez un nombre hexadécimal, 0xFFFF "
                                  "par exemple"},
      {"-1", 16, std::nullopt, "init : « -1 » n'est pas hexadécimal, tapez un nombre hexadécimal, 0xFFFF par "
                               "exemple"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ParsedHex parsed = ParseHexParameter(c.typed, c.width, "init");
    EXPECT_EQ(parsed.value, c.value);
    EXPECT_EQ(Utf8(parsed.message), c.message);
  }
  // A paste of a million digits stops at the register's width, quoted by its start.
  const ParsedHex long_one = ParseHexParameter(std::string(1000000, 'F'), 16, "xorout");
  // The message has to stay under 200 bytes, so it cannot quote the whole paste back.
  EXPECT_EQ(long_one.value, std::nullopt);
  EXPECT_LT(long_one.message.size(), 200u);
}

}  // namespace
}  // namespace calc

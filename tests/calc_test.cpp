/* calc_test.cpp -- the generator catalogue, the CRC arithmetic and the "calcul" action */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/calculate.h"
#include "calc/crc.h"
#include "calc/generators.h"
#include "tests/reference_crc.h"

namespace calc {
namespace {

// Value-initialising the selection clears every option, so exactly one ends up checked. The index
// is not range-checked, so callers must stay within the catalogue.
GeneratorSelection Only(std::size_t index) {
  GeneratorSelection selection{};
  selection[index] = true;
  return selection;
}

// Takes the whole path from typed text to remainder: the catalogue's bit string becomes a
// register, the text becomes message bits, and the two are divided. Text made up only of 0 and 1
// counts as bits, so "0000" divides 4 bits, not 32.
std::uint32_t Remainder(std::string_view text, const GeneratorEntry& entry) {
  const GeneratorRegister g = GeneratorValue(entry.bits);
  return CrcRemainder(MessageBits(text), g.value, g.length);
}

// --- The catalogue -------------------------------------------------------

struct CatalogueCase {
  std::size_t index;
  // The generator's low 32 bits. A 17-bit generator keeps its leading 1, as in 0x11021, but the
  // 33-bit one loses it and reads 0x04C11DB7.
  std::uint32_t value;
  // Counts the leading 1 as well, so it is one more than the remainder's width. For the 33-bit
  // generator it is the only trace of that leading bit.
  std::size_t length;
};

TEST(Catalogue, EachOptionReadsIntoItsRegister) {
  const CatalogueCase cases[] = {
      {0, 0x11021, 17},   {1, 0x18005, 17},     {2, 0x180F, 13},
      {3, 0x183AF29, 25}, {4, 0x04C11DB7, 33},  {5, 0xC599, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kGenerators[c.index].name);
    const std::string_view bits = GeneratorBitString(Only(c.index));
    // Compares addresses, not characters: an equal string held elsewhere would fail.
    EXPECT_EQ(bits.data(), kGenerators[c.index].bits.data()) << "returns the catalogue's own text";
    const GeneratorRegister g = GeneratorValue(bits);
    EXPECT_EQ(g.value, c.value);
    EXPECT_EQ(g.length, c.length);
    EXPECT_EQ(g.length - 1, kGenerators[c.index].width);
  }
}

TEST(Catalogue, NoOptionCheckedMeansCcittV41) {
  // This is row 0's text, 0x11021 written in binary, so an empty selection and a checked first
  // option give the same generator.
  EXPECT_EQ(GeneratorBitString(GeneratorSelection{}), "10001000000100001");
}

TEST(Catalogue, FirstCheckedOptionInOrderWins) {
  GeneratorSelection selection{};
  selection[2] = selection[4] = true;  // CRC 12 and Ethernet
  EXPECT_EQ(GeneratorBitString(selection), kGenerators[2].bits);
  // With every option checked, row 0 wins, which shows that the choice goes by catalogue order.
  selection.fill(true);
  EXPECT_EQ(GeneratorBitString(selection), kGenerators[0].bits);
}

TEST(Catalogue, AnyCharacterOtherThanZeroReadsAsOne) {
  // The letter and the trailing blank both read as 1, giving 1, 1, 0, 1. Nothing is skipped or
  // trimmed, so a stray blank would also lengthen the generator.
  EXPECT_EQ(GeneratorValue("1x0 ").value, 0b1101u);
  // Reading an empty text does not fail; the length of 0 it yields is what CrcRemainder refuses
  // later.
  EXPECT_EQ(GeneratorValue("").value, 0u);
  EXPECT_EQ(GeneratorValue("").length, 0u);
}

// --- Message bits ----------------------------------------------------------

TEST(MessageBits, BinaryTextIsTakenAsItIs) {
  EXPECT_TRUE(IsBinaryString("0"));
  EXPECT_TRUE(IsBinaryString("10010001"));
  EXPECT_EQ(MessageBits("10010001"), "10010001");
  EXPECT_EQ(MessageBits("0000"), "0000");
}

TEST(MessageBits, AnyOtherTextIsExpandedWhole) {
  EXPECT_FALSE(IsBinaryString(""));
  EXPECT_FALSE(IsBinaryString("1001 0001"));
  // The explicit length keeps the zero byte inside the string. The literal is split because "\01"
  // would be read as a single octal escape.
  EXPECT_FALSE(IsBinaryString(std::string("10\0" "1", 4)));
  // A single blank sends the digits through the 8-bit expansion as well.
  EXPECT_EQ(MessageBits("1 0"), "001100010010000000110000");
  // Empty text is not binary, yet expanding it gives no bits, so the message is empty either way.
  EXPECT_EQ(MessageBits(""), "");
  EXPECT_EQ(TextToBits("A"), "01000001");
  // A byte above 127 must expand from its unsigned value, highest bit first: 0xE9 gives 1110 1001.
  EXPECT_EQ(TextToBits("\xE9"), "11101001");
  EXPECT_EQ(TextToBits(std::string("\0\xFF", 2)), "0000000011111111");
  EXPECT_EQ(TextToBits("ABCD").size(), 32u);
}

// --- Division and rendering ------------------------------------------------

struct ResultCase {
  std::string input;
  std::size_t generator;
  std::uint32_t remainder;
  // Includes the blank that follows a full last group; a width of 15 ends in three bits and so has
  // none.
  std::string text;
};

const std::vector<ResultCase>& ResultCases() {
  static const std::vector<ResultCase> cases = {
      // The start-up input on every generator.
      {"10010001", 0, 0x9398, "1001 0011 1001 1000 "},
      {"10010001", 1, 0x8365, "1000 0011 0110 0101 "},
      {"10010001", 2, 0xDAF, "1101 1010 1111 "},
      {"10010001", 3, 0x49BBE0, "0100 1001 1011 1011 1110 0000 "},
      {"10010001", 4, 0x21DC2629, "0010 0001 1101 1100 0010 0110 0010 1001 "},
      {"10010001", 5, 0x4A1D, "1001 0100 0011 101"},
      // Text inputs expand to 8 bits a character.
      {"ABCD", 0, 0x3B3A, "0011 1011 0011 1010 "},
      {"ABCD", 4, 0x6CCB4718, "0110 1100 1100 1011 0100 0111 0001 1000 "},
      // Nothing to divide leaves nothing over, at the generator's width.
      {"", 4, 0, "0000 0000 0000 0000 0000 0000 0000 0000 "},
      {"", 5, 0, "0000 0000 0000 000"},
      {"0000", 2, 0, "0000 0000 0000 "},
  };
  return cases;
}

TEST(CrcRemainder, MatchesTheResultTable) {
  for (const auto& c : ResultCases()) {
    SCOPED_TRACE(c.input + " / " + std::string(kGenerators[c.generator].name));
    const std::uint32_t r = Remainder(c.input, kGenerators[c.generator]);
    EXPECT_EQ(r, c.remainder);
    // Renders the computed remainder at the generator's width, so leading zeros count: 0xDAF fills
    // 12 bits, while 0x49BBE0 needs a leading 0 to fill 24.
    EXPECT_EQ(RenderRemainder(r, kGenerators[c.generator].width), c.text);
  }
}

TEST(CrcRemainder, MatchesEachGeneratorsCheckValue) {
  for (const auto& entry : kGenerators) {
    SCOPED_TRACE(entry.name);
    // The digits 2 to 9 make this text non-binary, so it is divided as nine 8-bit characters, 72
    // bits.
    EXPECT_EQ(Remainder("123456789", entry), entry.check);
  }
}

TEST(CrcRemainder, AllZeroMessagesLeaveZeroOnEveryGenerator) {
  for (const auto& entry : kGenerators) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(Remainder("0000", entry), 0u);
    EXPECT_EQ(Remainder(std::string(4000, '0'), entry), 0u);
  }
}

// Appending the remainder makes the message a multiple of the generator, so a second division must
// leave nothing. This needs no table of expected values and holds for any message, the empty one
// included.
TEST(CrcRemainder, MessageFollowedByItsRemainderLeavesZero) {
  // The fixed seed gives the same messages on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const auto& entry : kGenerators) {
    SCOPED_TRACE(entry.name);
    const GeneratorRegister g = GeneratorValue(entry.bits);
    for (int round = 0; round < 200; ++round) {
      std::string message(rng() % 300, '0');
      for (char& c : message) c = rng() & 1 ? '1' : '0';
      const std::uint32_t r = CrcRemainder(message, g.value, g.length);
      // Appends exactly width bits, highest first, with leading zeros kept; dropping them would
      // shift the remainder and break the property. The test comes before the decrement, so the
      // unsigned counter runs from width - 1 down to 0 and stops without wrapping.
      for (unsigned bit = entry.width; bit-- > 0;) message.push_back((r >> bit) & 1 ? '1' : '0');
      ASSERT_EQ(CrcRemainder(message, g.value, g.length), 0u) << message;
    }
  }
}

TEST(CrcRemainder, StaysWithinTheWidthAtEveryWidth) {
  // A generator of every length the register allows, all ones, on a long message.
  const std::string message(1000, '1');
  for (std::size_t length = kMinGeneratorLength; length <= kMaxGeneratorLength; ++length) {
    SCOPED_TRACE(length);
    const GeneratorRegister g = GeneratorValue(std::string(length, '1'));
    // Needs 64 bits: at length 33 the limit is 2^32, which a 32-bit value cannot hold.
    const std::uint64_t limit = std::uint64_t{1} << (length - 1);
    EXPECT_LT(CrcRemainder(message, g.value, g.length), limit);
    // One character per bit plus one blank per full group of four: width 15 gives 15 + 3 = 18,
    // width 16 gives 16 + 4 = 20.
    EXPECT_EQ(RenderRemainder(0, static_cast<unsigned>(length - 1)).size(),
              (length - 1) + (length - 1) / 4);
  }
}

TEST(CrcRemainder, RefusesGeneratorLengthsTheRegisterCannotHold) {
  // 34 is one more than the longest catalogue generator. A length of 1 would leave a remainder of
  // no bits.
  for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{34}, std::size_t{1000}}) {
    SCOPED_TRACE(length);
    EXPECT_THROW(CrcRemainder("1010", 0x1, length), std::invalid_argument);
  }
  // Widths 0 and 33 lie just outside the range; 1 and 32 are rendered in the next test.
  EXPECT_THROW(RenderRemainder(0, 0), std::invalid_argument);
  EXPECT_THROW(RenderRemainder(0, 33), std::invalid_argument);
}

TEST(RenderRemainder, GroupsByFourWithABlankAfterEveryFullGroup) {
  EXPECT_EQ(RenderRemainder(0x9398, 16), "1001 0011 1001 1000 ");
  // At width 15 grouping starts from the highest bit, so the short group comes last:
  // 100101000011101 splits into 1001 0100 0011 101.
  EXPECT_EQ(RenderRemainder(0x4A1D, 15), "1001 0100 0011 101");
  EXPECT_EQ(RenderRemainder(0xFFFFFFFF, 32), "1111 1111 1111 1111 1111 1111 1111 1111 ");
  EXPECT_EQ(RenderRemainder(0x5, 3), "101");
  EXPECT_EQ(RenderRemainder(0x1, 1), "1");
  // Bits above the width are not shown.
  EXPECT_EQ(RenderRemainder(0xFFFF0005, 4), "0101 ");
}

// --- Against Boost.CRC (tests/reference_crc.h) --------------------------------

// The reference pairs with the catalogue row by row, and its own check values
// are the catalogue's.
TEST(AgainstBoost, EachModelIsItsGenerator) {
  // Stops the test on a mismatch, because the loop below uses one index for both tables.
  ASSERT_EQ(reference::kModels.size(), kGenerators.size());
  for (std::size_t i = 0; i < kGenerators.size(); ++i) {
    SCOPED_TRACE(kGenerators[i].name);
    const reference::CrcModel& model = reference::kModels[i];
    EXPECT_EQ(model.name, kGenerators[i].name);
    EXPECT_EQ(model.width, kGenerators[i].width);
    EXPECT_EQ(reference::RemainderOfBytes(model, "123456789"), kGenerators[i].check);
  }
}

TEST(AgainstBoost, RandomBitMessagesOfAnyLength) {
  std::mt19937 rng(20261215);
  int mismatches = 0;
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 400 bits, so many messages do not fill whole bytes.
    std::string message(rng() % 401, '0');
    for (char& c : message) c = rng() & 1 ? '1' : '0';
    for (std::size_t i = 0; i < kGenerators.size(); ++i) {
      const GeneratorRegister g = GeneratorValue(kGenerators[i].bits);
      const std::uint32_t ours = CrcRemainder(message, g.value, g.length);
      const std::uint32_t theirs = reference::RemainderOfBits(reference::kModels[i], message);
      // The count rises only when the two differ, and only the first five are printed; the final
      // check on the total still fails for any number of them.
      if (ours != theirs && ++mismatches <= 5) {
        ADD_FAILURE() << kGenerators[i].name << " on " << message << ": " << ours << " vs " << theirs;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(AgainstBoost, RandomTextsWithHighBytes) {
  // The reference reads the bytes themselves, not our expansion of them.
  std::mt19937 rng(1252);
  int mismatches = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string text(rng() % 64, '\0');
    // Every byte is 128 or more, so none is the character 0 or 1 and the text is always expanded.
    // A text such as "10" would be 2 bits for us but 16 for the reference.
    for (char& c : text) c = static_cast<char>(128 + rng() % 128);
    for (std::size_t i = 0; i < kGenerators.size(); ++i) {
      if (Remainder(text, kGenerators[i]) != reference::RemainderOfBytes(reference::kModels[i], text) &&
          ++mismatches <= 5) {
        ADD_FAILURE() << kGenerators[i].name << " on a text of " << text.size() << " bytes";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// --- The action through a fake window ----------------------------------------

// Records, in order, what the action asks of the window.
class FakeWindow : public CalculatorWindow {
 public:
  GeneratorSelection checked{};
  std::string input = "10010001";
  std::string result;
  std::vector<std::string> calls;

  // Bounds-checked, so asking for an option outside the catalogue throws instead of reading stray
  // memory.
  bool OptionChecked(std::size_t index) const override { return checked.at(index); }
  std::string InputText() const override { return input; }
  void ClearResult() override {
    result.clear();
    calls.emplace_back("ClearResult");
  }
  // Adds to what is there, so an action that forgot to clear first would leave the old text in the
  // result.
  void AppendResult(std::string_view text) override {
    result += text;
    calls.push_back("AppendResult " + std::string(text));
  }
  void ShowMessage(std::string_view text) override {
    calls.push_back("ShowMessage " + std::string(text));
  }
  // Only records the request and returns, so the action keeps running and any call it made
  // afterwards would show up in the log.
  void Terminate(int status) override { calls.push_back("Terminate " + std::to_string(status)); }
};

TEST(Calculate, StartUpWindowGivesTheCcittRemainder) {
  FakeWindow window;
  Calculate(window);
  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"ClearResult", "AppendResult 1001 0011 1001 1000 "}));
}

TEST(Calculate, UsesTheCheckedOptionAndTheFirstOfSeveral) {
  FakeWindow window;
  window.checked[5] = true;
  Calculate(window);
  EXPECT_EQ(window.result, "1001 0100 0011 101");

  window.checked[2] = true;  // CRC 12 comes before CAN
  // The log now holds both runs, so only the result is compared.
  Calculate(window);
  EXPECT_EQ(window.result, "1101 1010 1111 ");
}

TEST(Calculate, ReplacesWhateverTheResultFieldHeld) {
  FakeWindow window;
  window.result = "typed by the user";
  Calculate(window);
  // The first run must remove the typed text, the second the first run's own result.
  Calculate(window);
  EXPECT_EQ(window.result, "1001 0011 1001 1000 ");
}

TEST(Calculate, AcceptsEveryLengthThatIsAMultipleOfFour) {
  struct Case {
    std::string input;
    std::string result;
  };
  const Case cases[] = {
      {"", "0000 0000 0000 0000 "},
      {"ABCD", "0011 1011 0011 1010 "},
      {"\xE9t\xE9!", "1110 1101 0011 1100 "},
      {std::string(400000, 'x'), "0110 1111 1100 1010 "},
  };
  for (const auto& c : cases) {
    // Cuts the trace label to 16 characters, as one input is 400,000 long.
    SCOPED_TRACE(c.input.substr(0, 16));
    FakeWindow window;
    window.input = c.input;
    Calculate(window);
    EXPECT_EQ(window.result, c.result);
    // Two calls also mean that the whole result is appended in one piece.
    EXPECT_EQ(window.calls.size(), 2u) << "cleared and written, nothing else";
  }
}

TEST(Calculate, RefusesOtherLengthsWithTheMessageAndAsksToEndWithStatusZero) {
  // Lengths count 8-bit characters as typed: a blank counts, a byte >= 128 is one.
  for (std::string input : {"100", "1001 0001", "\xE9\xE9", "12345"}) {
    SCOPED_TRACE(input);
    FakeWindow window;
    window.input = input;
    // Old text in the field shows that it is cleared even when the input is then refused.
    window.result = "left over";
    Calculate(window);
    // Nothing is computed or written, and nothing follows the request to end.
    EXPECT_EQ(window.calls, (std::vector<std::string>{
                                "ClearResult", "ShowMessage mauvaise saisie pas un multiple de 4",
                                "Terminate 0"}));
    EXPECT_EQ(window.result, "");
  }
}

}  // namespace
}  // namespace calc

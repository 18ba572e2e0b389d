/* crc_fuzz.cpp -- libFuzzer target: message bits, division and rendering against Boost.CRC */
#include <boost/crc.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/crc.h"
#include "calc/generators.h"

namespace {

// abort() rather than a return code, so libFuzzer keeps the input as a crash.
void Require(bool ok) {
  if (!ok) std::abort();
}

template <std::size_t Bits>
std::uint32_t BoostRemainder(std::string_view message, std::uint32_t poly) {
  boost::crc_basic<Bits> crc(poly, 0, 0, false, false);
  for (char c : message) crc.process_bit(c != '0');
  return static_cast<std::uint32_t>(crc.checksum());
}

// Boost fixes the width at compile time, so dispatch on the catalogue's widths.
std::uint32_t BoostRemainder(std::string_view message, std::string_view generator_bits) {
  const std::uint32_t poly = calc::GeneratorValue(generator_bits.substr(1)).value;
  switch (generator_bits.size() - 1) {
    case 12: return BoostRemainder<12>(message, poly);
    case 15: return BoostRemainder<15>(message, poly);
    case 16: return BoostRemainder<16>(message, poly);
    case 24: return BoostRemainder<24>(message, poly);
    case 32: return BoostRemainder<32>(message, poly);
  }
  std::abort();  // a catalogue width with no model here
}

// The first byte picks the generator. High bit clear: an index into the
// catalogue. High bit set: the low six bits are the window's six options, read
// through GeneratorBitString, which must give the first checked one's text or
// the default's. Compared by content: under clang's AddressSanitizer the
// default's literal is not merged across translation units, so its address
// differs from kGenerators[0].bits.data() although the text is the same.
std::string_view PickGenerator(std::uint8_t choice) {
  if ((choice & 0x80) == 0) return calc::kGenerators[choice % calc::kGenerators.size()].bits;

  calc::GeneratorSelection selection{};
  std::size_t first = selection.size();
  for (std::size_t i = 0; i < selection.size(); ++i) {
    selection[i] = (choice >> i) & 1u;
    if (selection[i] && first == selection.size()) first = i;
  }
  const std::string_view bits = calc::GeneratorBitString(selection);
  const auto& expected = first == selection.size() ? calc::kDefaultGenerator : calc::kGenerators[first];
  Require(bits == expected.bits);
  return bits;
}

void CheckMessageBits(std::string_view text, const std::string& bits) {
  bool binary = !text.empty();
  for (char c : text) binary = binary && (c == '0' || c == '1');
  if (binary) {
    Require(bits == text);
    return;
  }
  Require(bits.size() == text.size() * 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    for (unsigned bit = 0; bit < 8; ++bit) {
      Require(bits[i * 8 + bit] == (((code >> (7 - bit)) & 1u) ? '1' : '0'));
    }
  }
}

// Shape and value: n digits, most significant first, a blank after every 4th.
void CheckRendered(const std::string& text, std::uint32_t remainder, unsigned width) {
  Require(text.size() == width + width / 4);
  std::uint32_t value = 0;
  unsigned digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool blank_here = (i + 1) % 5 == 0;
    if (blank_here) {
      Require(text[i] == ' ');
      continue;
    }
    Require(text[i] == '0' || text[i] == '1');
    value = (value << 1) | (text[i] == '1' ? 1u : 0u);
    ++digits;
  }
  Require(digits == width);
  Require(value == remainder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view generator_bits = PickGenerator(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string bits = calc::MessageBits(text);
  CheckMessageBits(text, bits);

  const calc::GeneratorRegister generator = calc::GeneratorValue(generator_bits);
  Require(generator.length == generator_bits.size());
  const auto width = static_cast<unsigned>(generator.length - 1);

  const std::uint32_t remainder = calc::CrcRemainder(bits, generator.value, generator.length);
  Require(width == 32 || remainder >> width == 0);
  Require(remainder == BoostRemainder(bits, generator_bits));

  CheckRendered(calc::RenderRemainder(remainder, width), remainder, width);
  return 0;
}

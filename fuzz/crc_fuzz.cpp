/* crc_fuzz.cpp -- libFuzzer target: message bits, division and rendering against Boost.CRC */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/crc.h"
#include "calc/generators.h"
#include "tests/reference_crc.h"

namespace {

// abort() rather than a return code, so libFuzzer keeps the input as a crash.
void Require(bool ok) {
  if (!ok) std::abort();
}

// The first byte picks the generator, given as its catalogue index. High bit
// clear: the index itself. High bit set: the low six bits are the window's six
// options, read through GeneratorBitString, which must give the first checked
// one's text or the default's (the first). Compared by content: under clang's
// AddressSanitizer the default's literal is not merged across translation
// units, so its address differs from kGenerators[0].bits.data() although the
// text is the same.
std::size_t PickGenerator(std::uint8_t choice) {
  if ((choice & 0x80) == 0) return choice % calc::kGenerators.size();

  calc::GeneratorSelection selection{};
  std::size_t first = selection.size();
  for (std::size_t i = 0; i < selection.size(); ++i) {
    selection[i] = (choice >> i) & 1u;
    if (selection[i] && first == selection.size()) first = i;
  }
  const std::size_t index = first == selection.size() ? 0 : first;
  Require(calc::GeneratorBitString(selection) == calc::kGenerators[index].bits);
  return index;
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
  const std::size_t index = PickGenerator(data[0]);
  const std::string_view generator_bits = calc::kGenerators[index].bits;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string bits = calc::MessageBits(text);
  CheckMessageBits(text, bits);

  const calc::GeneratorRegister generator = calc::GeneratorValue(generator_bits);
  Require(generator.length == generator_bits.size());
  const auto width = static_cast<unsigned>(generator.length - 1);

  const std::uint32_t remainder = calc::CrcRemainder(bits, generator.value, generator.length);
  Require(width == 32 || remainder >> width == 0);
  Require(remainder == reference::RemainderOfBits(reference::kModels[index], bits));

  CheckRendered(calc::RenderRemainder(remainder, width), remainder, width);
  return 0;
}

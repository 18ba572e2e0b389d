/* crc.cpp -- message bits, bit-serial CRC division and the rendered remainder */
#include "calc/crc.h"

#include <stdexcept>

#include "calc/register_step.h"

namespace calc {

// Reads a typed text as message bits, divides them bit by bit and spells the remainder as digits.
// MessageBits decides the reading, then CrcRemainder feeds those characters in order through one
// register. RenderRemainder needs the register's width, one less than the generator's length, to
// print the leading zeros too.
bool IsBinaryString(std::string_view text) {
  return !text.empty() && text.find_first_not_of("01") == std::string_view::npos;
}

std::string TextToBits(std::string_view text) {
  std::string bits;
  bits.reserve(text.size() * 8);
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    for (int bit = 7; bit >= 0; --bit) bits.push_back((code >> bit) & 1u ? '1' : '0');
  }
  return bits;
}

std::string MessageBits(std::string_view text) {
  // One other character changes the reading of the whole text: "0101" is 4 bits, "0102" is 32.
  return IsBinaryString(text) ? std::string(text) : TextToBits(text);
}

std::uint32_t CrcRemainder(std::string_view message, std::uint32_t generator,
                           std::size_t length) {
  const DivisionRegister g = MakeDivisionRegister(generator, length);
  std::uint32_t r = 0;
  for (char c : message) r = DivisionStep(g, r, c != '0' ? 1u : 0u);
  // These zeros bring down the x^n columns.
  for (unsigned i = 0; i < g.width; ++i) r = DivisionStep(g, r, 0u);
  return r & g.mask;
}

std::string RenderRemainder(std::uint32_t remainder, unsigned width) {
  if (width < 1 || width > 32) throw std::invalid_argument("width must be 1 to 32");
  std::string text;
  text.reserve(width + width / 4);
  for (unsigned i = 0; i < width; ++i) {
    text.push_back((remainder >> (width - 1 - i)) & 1u ? '1' : '0');
    if (i % 4 == 3) text.push_back(' ');
  }
  return text;
}

}  // namespace calc

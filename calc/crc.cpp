/* crc.cpp -- message bits, bit-serial CRC division and the rendered remainder */
#include "calc/crc.h"

#include <stdexcept>

namespace calc {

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
  return IsBinaryString(text) ? std::string(text) : TextToBits(text);
}

namespace {

// One step of the augmented division: shift `in` into the register and, when the
// bit leaving the n-bit window was set, subtract (XOR) the generator.
inline std::uint32_t Step(std::uint32_t r, std::uint32_t in, std::uint32_t top,
                          std::uint32_t generator) {
  const std::uint32_t leaving = r & top;
  r = (r << 1) | in;
  return leaving ? r ^ generator : r;
}

}  // namespace

std::uint32_t CrcRemainder(std::string_view message, std::uint32_t generator,
                           std::size_t length) {
  if (length < kMinGeneratorLength || length > kMaxGeneratorLength) {
    throw std::invalid_argument("generator length must be 2 to 33 bits");
  }
  const auto width = static_cast<unsigned>(length - 1);
  const std::uint32_t top = std::uint32_t{1} << (width - 1);
  // Below 32 bits the generator carries the x^n term, which clears the bit the
  // shift pushes out; keep only the window so the result is below 2^n even when
  // the caller's value has stray high bits.
  const std::uint32_t mask = width == 32 ? ~std::uint32_t{0} : (top << 1) - 1;

  std::uint32_t r = 0;
  for (char c : message) r = Step(r, c != '0' ? 1u : 0u, top, generator);
  for (unsigned i = 0; i < width; ++i) r = Step(r, 0u, top, generator);
  return r & mask;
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

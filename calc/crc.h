/* crc.h -- message bits, bit-serial CRC division and the rendered remainder */
#ifndef VORELK_CALC_CRC_H
#define VORELK_CALC_CRC_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace calc {

// Bit strings are texts of '0' and '1', most significant bit first. Where they
// are read, any character other than '0' counts as a 1 bit.

// True when `text` is not empty and holds only '0' and '1'.
bool IsBinaryString(std::string_view text);

// Each 8-bit character becomes its eight bits, bit 7 first ("A" -> "01000001").
std::string TextToBits(std::string_view text);

// The message to divide: the text itself when it is binary, otherwise the whole
// text expanded by TextToBits (there is no mixed reading; "" gives "").
std::string MessageBits(std::string_view text);

// The shortest and longest generator bit strings the 32-bit register can divide by
// (widths 1 to 32).
inline constexpr std::size_t kMinGeneratorLength = 2;
inline constexpr std::size_t kMaxGeneratorLength = 33;

// Remainder of M(x) * x^n divided by the generator, n = length - 1: register
// starting at 0, no reflection, no final XOR. `generator` is the register value
// from GeneratorValue, `length` its bit string's length. The result is below 2^n.
// Throws std::invalid_argument when length is outside [kMinGeneratorLength,
// kMaxGeneratorLength].
std::uint32_t CrcRemainder(std::string_view message, std::uint32_t generator,
                           std::size_t length);

// The low `width` bits of `remainder` as binary digits, most significant first,
// with a blank after every fourth digit, the last group included (width 16 gives
// 20 characters, width 15 gives 18). Throws std::invalid_argument unless
// 1 <= width <= 32.
std::string RenderRemainder(std::uint32_t remainder, unsigned width);

}  // namespace calc

#endif

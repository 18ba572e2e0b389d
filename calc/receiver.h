/* receiver.h -- the frame a sender builds, the errors that may hit it, and the receiver's check */
#ifndef VORELK_CALC_RECEIVER_H
#define VORELK_CALC_RECEIVER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "calc/bit_vector.h"
#include "calc/division.h"

namespace calc {

// T = M followed by the n bits of R, from the CRC's division (Division::OfMessage).
BitVector Frame(const Division& crc);

// The receiver divides the frame as it arrives, with nothing appended; a
// remainder of 0 accepts it.
Division Receive(BitVector frame, const Divisor& divisor);
bool Accepted(const Division& received);
// « reste 0000 : trame acceptée » or « reste 0110 : erreur détectée, trame refusée ».
std::string VerdictLine(const Division& received);

// Error patterns E over a frame of `size` bits. Columns count from 0, the frame's
// first bit. Each throws std::out_of_range when the pattern does not fit.
BitVector SingleBitError(std::size_t size, std::size_t column);
// `length` (at least 1) flipped bits from `column` on: a burst of that length.
BitVector BurstError(std::size_t size, std::size_t column, std::size_t length);
// E = g(x) with its leading term in `column`: a multiple of the generator, which
// leaves the remainder unchanged. Needs column + n + 1 <= size.
BitVector GeneratorError(std::size_t size, const Divisor& divisor, std::size_t column);
// Where GeneratorError fits in the middle of the frame; none when the frame is
// shorter than the generator.
std::optional<std::size_t> UndetectableColumn(std::size_t size, const Divisor& divisor);

// A typed pattern: bits, blanks allowed between them, at most the frame's
// length; a shorter one is a polynomial E(x), aligned with the frame's end.
// Either `pattern` is set or `message` says what is wrong (French, Windows-1252).
struct ParsedPattern {
  std::optional<BitVector> pattern;
  std::string message;
};
ParsedPattern ParseErrorPattern(std::string_view typed, std::size_t size);

// The bits E flips, by their positions from 1 as the ruler numbers them, for the
// verdict and a screen reader (Windows-1252): « aucun bit inversé », « bit
// inversé, position 7 », « bits inversés, positions 3, 7 et 12 »; past eight,
// the first eight and the count: « positions 1, 2, …, 8… (14 en tout) ».
std::string FlippedPositionsText(const BitVector& error);

// T XOR E, of T's size; E must be of the same size.
BitVector WithError(BitVector frame, const BitVector& error);

}  // namespace calc

#endif

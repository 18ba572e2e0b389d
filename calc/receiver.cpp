/* receiver.cpp -- the frame a sender builds, the errors that may hit it, and the receiver's check */
#include "calc/receiver.h"

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "calc/french.h"
#include "calc/typed.h"

namespace calc {

BitVector Frame(const Division& crc) {
  // The dividend without its appended zeros is the message.
  BitVector frame = crc.dividend();
  // Cutting the appended zeros first makes room for the remainder: an 8-bit message with 4 zeros
  // goes from 12 bits to 8, then back to 12. The remainder is written at full width, keeping its
  // leading zeros.
  frame.Resize(frame.size() - crc.appended());
  frame.AppendField(crc.remainder(), crc.width());
  return frame;
}

// Nothing is appended, since the frame already ends with the sender's remainder.
Division Receive(BitVector frame, const Divisor& divisor) { return Division(std::move(frame), divisor, 0); }

bool Accepted(const Division& received) { return received.remainder() == 0; }

std::string VerdictLine(const Division& received) {
  return "reste " + GroupedBits(received.remainder(), received.width()) +
         Ansi(Accepted(received) ? " : trame acceptée" : " : erreur détectée, trame refusée");
}

BitVector SingleBitError(std::size_t size, std::size_t column) {
  if (column >= size) throw std::out_of_range("bit outside the frame");
  BitVector error(size);
  error.Set(column, true);
  return error;
}

BitVector BurstError(std::size_t size, std::size_t column, std::size_t length) {
  // The length is compared with size - column, once column is known not to exceed size, because
  // column + length could wrap and pass.
  if (length == 0 || column > size || length > size - column) {
    throw std::out_of_range("burst outside the frame");
  }
  BitVector error(size);
  for (std::size_t i = column; i < column + length; ++i) error.Set(i, true);
  return error;
}

BitVector GeneratorError(std::size_t size, const Divisor& divisor, std::size_t column) {
  // A generator of degree n has n + 1 coefficients, top term included.
  const std::size_t length = divisor.degree + 1;
  if (column > size || length > size - column) throw std::out_of_range("generator outside the frame");
  BitVector g;
  g.AppendField(divisor.bits, static_cast<unsigned>(length));
  BitVector error(size);
  // The pattern starts from zeros, so this XOR simply copies the generator in, its leading term at
  // the given column.
  error.XorAt(g, column);
  return error;
}

std::optional<std::size_t> UndetectableColumn(std::size_t size, const Divisor& divisor) {
  const std::size_t length = divisor.degree + 1;
  if (size < length) return std::nullopt;
  // The last column that fits is size - length, and half of it centres the pattern: for 12 bits
  // and degree 4, (12 - 5) / 2 is 3, leaving 3 bits before and 4 after.
  return (size - length) / 2;
}

ParsedPattern ParseErrorPattern(std::string_view typed, std::size_t size) {
  const std::string how = Ansi("tapez des bits, 1 pour chaque bit à inverser");
  // Bounded: nothing longer than the frame is kept.
  ParsedBits parsed = ParseBits(typed, size);
  switch (parsed.error) {
    case BitsError::kNone: break;
    case BitsError::kEmpty: return {std::nullopt, Ansi("motif d'erreur vide : ") + how};
    case BitsError::kTooLong:
      return {std::nullopt, "motif d'erreur plus long que la trame (" + Counted(size, "bit", "bits") + ")"};
    case BitsError::kBadCharacter:
      return {std::nullopt, Ansi("motif d'erreur illisible, ") + parsed.message};
  }
  BitVector error(size);
  // Aligns the pattern with the frame's end: "11" on an 8-bit frame goes in at column 6 and flips
  // the last two bits. Longer patterns have already returned, so the subtraction can't wrap.
  error.XorAt(parsed.bits, size - parsed.bits.size());
  return {std::move(error), {}};
}

std::string FlippedPositionsText(const BitVector& error) {
  // Counted by words; only the first few positions are read.
  constexpr std::size_t kSaid = 8;
  std::size_t total = 0;
  // Whole words are counted, so this relies on the bits past the vector's end being 0.
  for (std::uint64_t w : error.words()) total += static_cast<std::size_t>(__builtin_popcountll(w));
  if (total == 0) return Ansi("aucun bit inversé");
  std::vector<std::size_t> positions;
  const auto& words = error.words();
  for (std::size_t w = 0; w < words.size() && positions.size() < kSaid; ++w) {
    for (unsigned b = 0; words[w] != 0 && b < 64 && positions.size() < kSaid; ++b) {
      // The first column of a word is its highest bit, and positions count from 1: word 1 with b
      // at 2 is position 67.
      if ((words[w] >> (63 - b)) & 1u) positions.push_back(w * 64 + b + 1);
    }
  }
  if (total == 1) return Ansi("bit inversé, position ") + std::to_string(positions[0]);
  std::string text = Ansi("bits inversés, positions ");
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // " et " goes before the last position only when the list is complete; a shortened list keeps
    // its commas and ends with the total.
    if (i != 0) text += i + 1 == positions.size() && total == positions.size() ? " et " : ", ";
    text += std::to_string(positions[i]);
  }
  if (total > positions.size()) text += Ansi("… (") + std::to_string(total) + " en tout)";
  return text;
}

// The frame is taken by value, so a caller passing an lvalue keeps its own frame unaltered.
BitVector WithError(BitVector frame, const BitVector& error) {
  if (frame.size() != error.size()) throw std::invalid_argument("error pattern and frame differ in size");
  frame.XorWith(error);
  return frame;
}

}  // namespace calc

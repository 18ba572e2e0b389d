/* receiver.cpp -- the frame a sender builds, the errors that may hit it, and the receiver's check */
#include "calc/receiver.h"

#include <stdexcept>
#include <utility>

#include "calc/french.h"
#include "calc/typed.h"

namespace calc {

BitVector Frame(const Division& crc) {
  // The dividend without its appended zeros is the message.
  BitVector frame = crc.dividend();
  frame.Resize(frame.size() - crc.appended());
  frame.AppendField(crc.remainder(), crc.width());
  return frame;
}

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
  if (length == 0 || column > size || length > size - column) {
    throw std::out_of_range("burst outside the frame");
  }
  BitVector error(size);
  for (std::size_t i = column; i < column + length; ++i) error.Set(i, true);
  return error;
}

BitVector GeneratorError(std::size_t size, const Divisor& divisor, std::size_t column) {
  const std::size_t length = divisor.degree + 1;
  if (column > size || length > size - column) throw std::out_of_range("generator outside the frame");
  BitVector g;
  g.AppendField(divisor.bits, static_cast<unsigned>(length));
  BitVector error(size);
  error.XorAt(g, column);
  return error;
}

std::optional<std::size_t> UndetectableColumn(std::size_t size, const Divisor& divisor) {
  const std::size_t length = divisor.degree + 1;
  if (size < length) return std::nullopt;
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
  error.XorAt(parsed.bits, size - parsed.bits.size());
  return {std::move(error), {}};
}

BitVector WithError(BitVector frame, const BitVector& error) {
  if (frame.size() != error.size()) throw std::invalid_argument("error pattern and frame differ in size");
  frame.XorWith(error);
  return frame;
}

}  // namespace calc

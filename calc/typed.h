/* typed.h -- what a user types into the division window: bits with blanks, numbers, positions */
#ifndef VORELK_CALC_TYPED_H
#define VORELK_CALC_TYPED_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/bit_vector.h"

namespace calc {

// Bits as typed: 0 and 1, blanks and tabs anywhere ignored (« 1001 1 » is
// 10011). Every field that takes bits reads them here: the exercise's
// remainder, the error pattern E, a generator typed as bits.
enum class BitsError { kNone, kEmpty, kBadCharacter, kTooLong };
struct ParsedBits {
  BitVector bits;                   // what was read; whole only when error is kNone
  BitsError error = BitsError::kNone;
  std::size_t position = 0;         // kBadCharacter: where it stands in the text, from 1
  std::string message;              // why it is refused, French, Windows-1252; empty if read
  explicit operator bool() const { return error == BitsError::kNone; }
};
// Refuses an empty text (no bit), the first character that is neither a bit nor
// a blank (by its position), and more than `max_bits` bits, which it stops
// reading at: a paste of millions of characters costs no more than max_bits.
ParsedBits ParseBits(std::string_view typed, std::size_t max_bits);
// The first half of a bad character's message, for a field's own hint:
// « caractère « x » en position 5 » (position from 1, within `typed`).
std::string BadCharacterText(std::string_view typed, std::size_t position);

// A whole number typed in a field: digits, blanks and tabs around them. None for
// anything else, and for a number past SIZE_MAX (32 bits on the Windows build).
std::optional<std::size_t> ParseNumber(std::string_view typed);

// A bit position typed as the ruler numbers them, from 1 to `size`. Either
// `column` (the position less one: columns count from 0) is set, or `message`
// says why not: « position 0 hors de la trame (1 à 14) », or how to type one.
// `where` names what holds the bits (UTF-8), « la trame » by default.
struct ParsedPosition {
  std::optional<std::size_t> column;
  std::string message;
};
ParsedPosition ParsePosition(std::string_view typed, std::size_t size, std::string_view where = "la trame");

// The value of a hexadecimal digit of any case, or -1 for any other character.
int HexDigitValue(char c);

// A CRC parameter (init, xorout) typed in hexadecimal for a register of
// `width` bits (1 to 32): digits of any case, with or without 0x, blanks and
// tabs around them. Either `value` is set or `message` says why not, naming
// the field `name` (UTF-8): « init : « FFFFF » ne tient pas sur 16 bits »,
// « xorout : tapez un nombre hexadécimal, 0xFFFF par exemple ». Leading zeros
// are allowed; a value of more than `width` bits is refused, never cut.
struct ParsedHex {
  std::optional<std::uint32_t> value;
  std::string message;
};
ParsedHex ParseHexParameter(std::string_view typed, unsigned width, std::string_view name);

}  // namespace calc

#endif

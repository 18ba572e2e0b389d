/* identify.h -- « Quel CRC ? »: which catalogued variant, in which byte order, gives the CRC a user got */
#ifndef VORELK_CALC_IDENTIFY_H
#define VORELK_CALC_IDENTIFY_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/crc_model.h"

namespace calc {

// A CRC as a user copies it from elsewhere: hexadecimal digits in any case,
// with or without 0x, blanks between bytes allowed ("CB F4 39 26"), at most 8
// digits. Either `value` is set (with the count of digits typed, which bounds
// the widths it can be) or `message` says why not (French, Windows-1252).
struct TypedCrc {
  std::optional<std::uint32_t> value;
  unsigned digits = 0;
  std::string message;
};
TypedCrc ParseTypedCrc(std::string_view typed);

// Byte order of a CRC as printed: as it goes on the wire's reading of the
// value (kAsComputed), or with its ceil(width / 8) bytes swapped.
enum class ByteOrder { kAsComputed, kSwapped };

// `value` with its ceil(width / 8) low bytes in the opposite order.
std::uint32_t SwapBytes(std::uint32_t value, unsigned width);

struct Candidate {
  const CrcModel* model;
  ByteOrder order;
  std::uint32_t crc;       // the variant's CRC of the message, in that byte order
  unsigned differing_bits;  // against the value typed
};
struct Identification {
  // Every row and byte order that gives the value, in catalogue order; a
  // swapped order only where swapping changes the value.
  std::vector<Candidate> matches;
  // When nothing matches: the candidate with the fewest differing bits (the
  // first in catalogue order among equals). None when no row applies.
  std::optional<Candidate> nearest;
  // The rows left out: reflected input on a message that is not whole bytes.
  std::vector<const CrcModel*> skipped;
};
// Runs every catalogue row over `message` (bits, most significant first). A
// row of a width too narrow for the value is no match but still a candidate
// for nearest.
Identification Identify(const BitVector& message, std::uint32_t crc);

// The answer in lines for the window and the command line (Windows-1252):
// « CRC-16/KERMIT : 0x2189 » or « CRC-16/KERMIT, octets inversés : 0x8921 »,
// or « aucune variante ne donne 0x1234 ; la plus proche : … (3 bits diffèrent) ».
std::vector<std::string> IdentificationLines(const Identification& identification, std::uint32_t crc);

}  // namespace calc

#endif

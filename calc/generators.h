/* generators.h -- the catalogue of generator polynomials offered by the window */
#ifndef VORELK_CALC_GENERATORS_H
#define VORELK_CALC_GENERATORS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calc {

// A generator as the window offers it. The bit string is the data (coefficients
// from the highest power down to x^0); width and check value are derived and kept
// beside it so a reader can verify the row. `check` is the remainder of the 72-bit
// message made of the codes of "123456789".
struct GeneratorEntry {
  std::string_view name;
  std::string_view bits;
  unsigned width;
  std::uint32_t check;
};

inline constexpr std::array<GeneratorEntry, 6> kGenerators{{
    {"CCITT V41", "10001000000100001", 16, 0x31C3},
    {"CRC 16", "11000000000000101", 16, 0xFEE8},
    {"CRC 12", "1100000001111", 12, 0xF5B},
    {"ARPA", "1100000111010111100101001", 24, 0xC10922},
    {"Ethernet", "100000100110000010001110110110111", 32, 0x89A1897F},
    {"CAN", "1100010110011001", 15, 0x59E},
}};

// Used when no option is checked, as the first option's caption says "(default)".
inline constexpr const GeneratorEntry& kDefaultGenerator = kGenerators[0];

// One flag per generator option, in the window's order: sequence1 (CCITT V41),
// sequence2 (CRC 16), sequence3 (CRC 12), sequence4 (ARPA), sequence5 (Ethernet),
// sequence6 (CAN).
using GeneratorSelection = std::array<bool, kGenerators.size()>;

// The register form of a generator bit string: `value` holds the bit string's
// low 32 bits (for the 33-character Ethernet string the x^32 term is dropped,
// which the 32-bit division drops as well); `length` is its character count L,
// so the CRC width is L - 1.
struct GeneratorRegister {
  std::uint32_t value;
  std::size_t length;
};

// The bit string of the first checked option in the window's order, or of the
// default generator when none is checked. Returns catalogue data, never a copy.
std::string_view GeneratorBitString(const GeneratorSelection& selection);

// Reads a bit string (any character other than '0' is a 1 bit) into a register.
GeneratorRegister GeneratorValue(std::string_view bits);

}  // namespace calc

#endif

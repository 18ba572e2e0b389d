/* register_step.h -- the one step of the bit-serial division, shared by every division in calc */
#ifndef VORELK_CALC_REGISTER_STEP_H
#define VORELK_CALC_REGISTER_STEP_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace calc {

// A generator as the 32-bit register divides by it: `generator` is the value
// from GeneratorValue (for width 32 it lacks the x^32 term, which the shift
// drops), `top` the bit about to leave the n-bit window, `mask` the window.
struct DivisionRegister {
  std::uint32_t generator;
  std::uint32_t top;
  std::uint32_t mask;
  unsigned width;
};

// Throws std::invalid_argument unless 2 <= length <= 33.
inline DivisionRegister MakeDivisionRegister(std::uint32_t generator, std::size_t length) {
  if (length < 2 || length > 33) {
    throw std::invalid_argument("generator length must be 2 to 33 bits");
  }
  const auto width = static_cast<unsigned>(length - 1);
  const std::uint32_t top = std::uint32_t{1} << (width - 1);
  // Below 32 bits the generator carries the x^n term, which clears the bit the
  // shift pushes out; the mask keeps a caller's stray high bits out of the result.
  const std::uint32_t mask = width == 32 ? ~std::uint32_t{0} : (top << 1) - 1;
  return {generator, top, mask, width};
}

// Shifts `in` into the register and, when the bit leaving the n-bit window was
// set, subtracts (XORs) the generator. That leaving bit is the quotient bit.
inline std::uint32_t DivisionStep(const DivisionRegister& g, std::uint32_t r, std::uint32_t in) {
  const std::uint32_t leaving = r & g.top;
  r = (r << 1) | in;
  return leaving ? r ^ g.generator : r;
}

// The quotient bit of the step DivisionStep takes from `r`, as 0 or 1.
inline std::uint32_t LeavingBit(const DivisionRegister& g, std::uint32_t r) {
  return (r >> (g.width - 1)) & 1u;
}

}  // namespace calc

#endif

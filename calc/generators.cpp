/* generators.cpp -- choosing a generator and reading it into a register */
#include "calc/generators.h"

namespace calc {

std::string_view GeneratorBitString(const GeneratorSelection& selection) {
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (selection[i]) return kGenerators[i].bits;
  }
  return kDefaultGenerator.bits;
}

GeneratorRegister GeneratorValue(std::string_view bits) {
  std::uint32_t value = 0;
  for (char c : bits) value = (value << 1) | (c != '0' ? 1u : 0u);
  return {value, bits.size()};
}

}  // namespace calc

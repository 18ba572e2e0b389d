/* calculate.cpp -- the "calcul" action */
#include "calc/calculate.h"

#include "calc/crc.h"
#include "calc/generators.h"

namespace calc {

void Calculate(CalculatorWindow& window) {
  // 1. Capture the choice before anything else, as the user left it.
  GeneratorSelection selection{};
  for (std::size_t i = 0; i < selection.size(); ++i) selection[i] = window.OptionChecked(i);

  // 2. Start from an empty result field; whatever was there is discarded.
  window.ClearResult();

  // 3. The length test counts the 8-bit characters as typed, before any expansion.
  const std::string input = window.InputText();
  if (input.size() % 4 != 0) {
    window.ShowMessage(kBadLengthMessage);
    window.Terminate(0);
    return;
  }

  // 4. Divide and show.
  const GeneratorRegister generator = GeneratorValue(GeneratorBitString(selection));
  const std::uint32_t remainder =
      CrcRemainder(MessageBits(input), generator.value, generator.length);
  window.AppendResult(
      RenderRemainder(remainder, static_cast<unsigned>(generator.length - 1)));
}

}  // namespace calc

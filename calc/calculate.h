/* calculate.h -- the "calcul" action, written against the window operations it needs */
#ifndef VORELK_CALC_CALCULATE_H
#define VORELK_CALC_CALCULATE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace calc {

// The refusal shown when the input's length is not a multiple of 4.
inline constexpr std::string_view kBadLengthMessage = "mauvaise saisie pas un multiple de 4";

// What the action needs from the window, and nothing more.
class CalculatorWindow {
 public:
  virtual ~CalculatorWindow() = default;

  // Whether option `index` (0 for sequence1 ... 5 for sequence6) is checked.
  virtual bool OptionChecked(std::size_t index) const = 0;
  // The input field's text as 8-bit characters, one byte per character.
  virtual std::string InputText() const = 0;
  virtual void ClearResult() = 0;
  virtual void AppendResult(std::string_view text) = 0;
  // A modal message box with one OK button; returns once it is dismissed.
  virtual void ShowMessage(std::string_view text) = 0;
  // Asks for the program to end with `status` once the action has returned;
  // returns at once, and the action then touches the window no more.
  virtual void Terminate(int status) = 0;
};

// One press of "calcul": capture the checked option, clear the result, refuse an
// input whose length is not a multiple of 4 (message, then the program is asked
// to end with status 0 and nothing is computed), otherwise write the rendered
// CRC remainder into the result field.
void Calculate(CalculatorWindow& window);

}  // namespace calc

#endif

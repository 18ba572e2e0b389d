/* division_texts.cpp -- what the division window says */
#include "window/division_texts.h"

#include "calc/french.h"

namespace division_texts {

using calc::Ansi;
using calc::Counted;

// Only the first and last counts change the wording around them; the middle phrase reads the same
// for any number.
std::string ScoreLine(const Score& score) {
  return Ansi("Score : ") + Counted(score.first_try, "juste", "justes") + Ansi(" du premier coup, ") +
         std::to_string(score.after_retry) + Ansi(" après un nouvel essai, ") + Counted(score.shown, "vue", "vues");
}

std::string StepLineText(const calc::DivisionLayout& layout, std::size_t k, bool waits) {
  const calc::Division& division = layout.division();
  // Decided before k or `waits` is looked at, since no step exists to describe.
  if (division.StepCount() == 0) {
    return Ansi("aucune étape : le dividende n'a pas plus de ") + Counted(division.width(), "bit", "bits") +
           Ansi(", il est lui-même le reste");
  }
  // k counts from 0, so k = 4 of 12 reads 5/12. StepLine is avoided here because it would give the
  // answer away.
  if (waits) {
    return Ansi("Étape ") + std::to_string(k + 1) + "/" + std::to_string(division.StepCount()) +
           Ansi(" : bit de quotient et reste à trouver");
  }
  return calc::StepLine(layout, k);
}

}  // namespace division_texts

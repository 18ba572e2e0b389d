/* division_texts.cpp -- what the division window says */
#include "window/division_texts.h"

#include "calc/french.h"

namespace division_texts {

using calc::Ansi;
using calc::Counted;

std::string ScoreLine(const Score& score) {
  return Ansi("Score : ") + Counted(score.first_try, "juste", "justes") + Ansi(" du premier coup, ") +
         std::to_string(score.after_retry) + Ansi(" après un nouvel essai, ") + Counted(score.shown, "vue", "vues");
}

std::string StepLineText(const calc::DivisionLayout& layout, std::size_t k, bool waits) {
  const calc::Division& division = layout.division();
  if (division.StepCount() == 0) {
    return Ansi("aucune étape : le dividende n'a pas plus de ") + Counted(division.width(), "bit", "bits") +
           Ansi(", il est lui-même le reste");
  }
  if (waits) {
    return Ansi("Étape ") + std::to_string(k + 1) + "/" + std::to_string(division.StepCount()) +
           Ansi(" : bit de quotient et reste à trouver");
  }
  return calc::StepLine(layout, k);
}

std::string ShownCopy(const calc::Summary& summary, std::size_t lines,
                      const std::function<std::size_t(std::size_t)>& length,
                      const std::function<std::string(std::size_t)>& line, std::size_t steps) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < lines && bytes <= calc::kMaxLayoutBytes; ++i) bytes += length(i) + 1;
  std::string text;
  for (std::size_t i = 0; i < summary.LineCount(); ++i) text += summary.Line(i) + "\n";
  text += "\n";
  if (bytes > calc::kMaxLayoutBytes) {
    return text + Ansi("(division trop longue pour être posée ici : ") + Counted(steps, "étape", "étapes") + ")\n";
  }
  text.reserve(text.size() + bytes);
  for (std::size_t i = 0; i < lines; ++i) text += line(i) + "\n";
  return text;
}

}  // namespace division_texts

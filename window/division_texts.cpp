/* division_texts.cpp -- what the division window says */
#include "window/division_texts.h"

#include <algorithm>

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
  // Tested before anything uses k: with zero steps no k is in range, and waits no longer matters.
  if (division.StepCount() == 0) {
    return Ansi("aucune étape : le dividende n'a pas plus de ") + Counted(division.width(), "bit", "bits") +
           Ansi(", il est lui-même le reste");
  }
  // Returns before calc::StepLine, whose text would give away the answer.
  if (waits) {
    return Ansi("Étape ") + std::to_string(k + 1) + "/" + std::to_string(division.StepCount()) +
           Ansi(" : bit de quotient et reste à trouver");
  }
  return calc::StepLine(layout, k);
}

std::vector<std::string> WrapLine(const std::string& line, std::size_t width) {
  std::vector<std::string> lines;
  std::string current;
  std::size_t at = 0;
  while (at < line.size()) {
    // After the last blank find gives npos; min turns it into the line's end, so at finishes past
    // it and the loop stops.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string word = line.substr(at, end - at);
    const std::string indent = lines.empty() ? "" : "  ";
    // The 1 is the joining blank. With width 10, "abcd efgh ij" breaks before "ij", since 9 + 1 +
    // 2 exceeds 10. An empty current skips the test, so an overlong first word leaves no empty
    // line before it.
    if (!current.empty() && current.size() + 1 + word.size() > width) {
      lines.push_back(std::move(current));
      current = "  " + word;
    } else {
      current += (current.empty() ? indent : std::string(" ")) + word;
    }
    at = end + 1;
  }
  // The loop pushes a line only when another word overflows it, so the last one is still pending
  // here.
  lines.push_back(std::move(current));
  return lines;
}

}  // namespace division_texts

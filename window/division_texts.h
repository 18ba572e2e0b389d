/* division_texts.h -- what the division window writes of its steps: the step line, the exercise's score */
#ifndef VORELK_WINDOW_DIVISION_TEXTS_H
#define VORELK_WINDOW_DIVISION_TEXTS_H

#include <cstddef>
#include <string>
#include <vector>

#include "calc/division_text.h"

namespace division_texts {

// Texts are written in UTF-8 here and handed to the form in Windows-1252
// through calc::Ansi (calc/french.h), the one conversion calc and the window share.

// The exercise's score: « Score : 3 justes du premier coup, 1 après un nouvel
// essai, 2 vues ».
struct Score {
  std::size_t first_try = 0;    // right at the first answer
  std::size_t after_retry = 0;  // right after one or more wrong answers
  std::size_t shown = 0;        // given up with « Voir »
};
std::string ScoreLine(const Score& score);

// The line under the buttons for step k of `layout`'s division (k < its step
// count): calc::StepLine, its remainder as its row writes it. While the step
// `waits` in an exercise, its quotient bit and remainder are not told. With
// no step at all, why.
std::string StepLineText(const calc::DivisionLayout& layout, std::size_t k, bool waits);

// `line` cut at its blanks into lines of at most `width` characters, the later
// ones indented by two blanks, for a view as narrow as a page of the right
// column; a word longer than that stays whole. An empty line stays one line.
std::vector<std::string> WrapLine(const std::string& line, std::size_t width);

}  // namespace division_texts

#endif

/* division_texts.h -- what the division window says: counts, the exercise's answers, its score, the verdict */
#ifndef VORELK_WINDOW_DIVISION_TEXTS_H
#define VORELK_WINDOW_DIVISION_TEXTS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "calc/bit_vector.h"
#include "calc/division.h"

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

// The positions (from 1) of E's bits 1, « 1 bit inversé (position 3) » or
// « 7 bits inversés (positions 1, 2, 3, 4, 5, …) »: the first kNamedPositions,
// then « … ». Empty for E = 0. Costs one pass over E's words.
inline constexpr std::size_t kNamedPositions = 5;
std::string FlippedPositions(const calc::BitVector& error);

}  // namespace division_texts

#endif

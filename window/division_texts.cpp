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

}  // namespace division_texts

/* division_texts.cpp -- what the division window says */
#include "window/division_texts.h"

#include <cstdint>
#include <vector>

#include "calc/french.h"

namespace division_texts {

using calc::Ansi;
using calc::Counted;

std::string ScoreLine(const Score& score) {
  return Ansi("Score : ") + Counted(score.first_try, "juste", "justes") + Ansi(" du premier coup, ") +
         std::to_string(score.after_retry) + Ansi(" après un nouvel essai, ") + Counted(score.shown, "vue", "vues");
}

std::string FlippedPositions(const calc::BitVector& error) {
  std::size_t count = 0;
  std::vector<std::size_t> named;
  const std::vector<std::uint64_t>& words = error.words();
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::uint64_t word = words[w];
    count += static_cast<std::size_t>(__builtin_popcountll(word));
    while (word != 0 && named.size() <= kNamedPositions) {
      const unsigned lead = static_cast<unsigned>(__builtin_clzll(word));
      named.push_back(w * 64 + lead + 1);
      word &= ~(std::uint64_t{1} << (63 - lead));
    }
  }
  if (count == 0) return {};
  std::string text = Counted(count, "bit inversé", "bits inversés") + (count == 1 ? " (position " : " (positions ");
  for (std::size_t i = 0; i < named.size() && i < kNamedPositions; ++i) {
    if (i != 0) text += ", ";
    text += std::to_string(named[i]);
  }
  if (count > kNamedPositions) text += Ansi(", …");
  return text + ")";
}

}  // namespace division_texts

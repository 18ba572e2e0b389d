/* division_texts.cpp -- what the division window says */
#include "window/division_texts.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "forms/text.h"

namespace division_texts {

std::string Ansi(std::string_view utf8) {
  std::optional<std::string> ansi = forms::AnsiFromUtf8(utf8);
  if (!ansi) throw std::invalid_argument("a window text with no Windows-1252 spelling");
  return std::move(*ansi);
}

std::string Count(std::size_t count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(count <= 1 ? singular : plural);
}

std::optional<std::size_t> ParseNumber(std::string_view typed) {
  std::size_t begin = 0;
  std::size_t end = typed.size();
  while (begin < end && (typed[begin] == ' ' || typed[begin] == '\t')) ++begin;
  while (end > begin && (typed[end - 1] == ' ' || typed[end - 1] == '\t')) --end;
  if (begin == end) return std::nullopt;
  std::size_t value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = typed[i];
    if (c < '0' || c > '9' || value > (SIZE_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

std::string ScoreLine(const Score& score) {
  return Ansi("Score : " + Count(score.first_try, "juste", "justes") + " du premier coup, " +
              std::to_string(score.after_retry) + " après un nouvel essai, " +
              Count(score.shown, "vue", "vues"));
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
  std::string text = Count(count, "bit inversé", "bits inversés") + (count == 1 ? " (position " : " (positions ");
  for (std::size_t i = 0; i < named.size() && i < kNamedPositions; ++i) {
    if (i != 0) text += ", ";
    text += std::to_string(named[i]);
  }
  if (count > kNamedPositions) text += ", …";
  return Ansi(text + ")");
}

}  // namespace division_texts

/* division_columns.h -- where a dividend column stands in a laid-out line, and the layout's options */
#ifndef VORELK_WINDOW_DIVISION_COLUMNS_H
#define VORELK_WINDOW_DIVISION_COLUMNS_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "calc/division_text.h"

namespace calc {
// Until the layout marks its runs itself.
enum class Mark : std::uint8_t { kQuotientBit, kDivided, kBroughtDown, kFlipped };
struct MarkRun {
  std::size_t first;
  std::size_t count;
  Mark mark;
};
}  // namespace calc

namespace division_columns {

inline bool Options(bool compact, bool /*grouped*/) { return compact; }

// Whole-line character index of dividend column `column`, margin included.
inline std::size_t CharacterOfColumn(const calc::DivisionLayout& layout, std::size_t column) {
  return layout.Margin() + column + column / 4;
}

// The dividend column at character `index`; none in the margin or a blank.
inline std::optional<std::size_t> ColumnOfCharacter(const calc::DivisionLayout& layout, std::size_t index) {
  if (index < layout.Margin()) return std::nullopt;
  const std::size_t p = index - layout.Margin();
  if (p % 5 == 4) return std::nullopt;
  return p / 5 * 4 + p % 5;
}

}  // namespace division_columns

#endif

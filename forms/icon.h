/* icon.h -- a small palette image for the application's icon */
#ifndef VORELK_FORMS_ICON_H
#define VORELK_FORMS_ICON_H

#include <array>
#include <string_view>

#include "forms/types.h"

namespace forms {

// 32 x 32 pixels in 16 colours: each row is 32 hexadecimal digits, each digit an
// index into the palette.
struct TIcon {
  static constexpr int kSize = 32;
  std::array<TColor, 16> palette;
  std::array<std::string_view, kSize> rows;
};

}  // namespace forms

#endif

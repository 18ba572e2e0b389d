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

  // The colour at column x, row y (TApplication::SetIcon checks the rows first).
  TColor Pixel(int x, int y) const {
    const char d = rows[y][x];
    const int index = d >= '0' && d <= '9' ? d - '0' : d >= 'A' && d <= 'F' ? d - 'A' + 10 : 0;
    return palette[index];
  }
  // The colour at column x, row y of the icon drawn `size` pixels square: each
  // pixel repeated or skipped, so that its squares stay sharp at any size.
  TColor Pixel(int x, int y, int size) const { return Pixel(x * kSize / size, y * kSize / size); }
};

}  // namespace forms

#endif

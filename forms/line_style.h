/* line_style.h -- how a line view draws its styles, its band and its current line, on every backend */
#ifndef VORELK_FORMS_LINE_STYLE_H
#define VORELK_FORMS_LINE_STYLE_H

#include "forms/controls.h"
#include "forms/types.h"

namespace forms {

// Contrast ratios (relative luminance, (L1 + 0.05) / (L2 + 0.05)) against the
// view's white background, and on the band:
//   band 1F5FBF              6.09:1 against white (at least 3:1 asked)
//   white text on the band   6.09:1               (at least 4.5:1 asked)
//   bold A01C1C              7.84:1   underline 1B6E20   6.37:1
//   bold+underline 6A2C91    8.82:1   inverse cell 7A4A00 under white text 7.48:1
//   the current line's frame 595959  7.00:1; focused: dotted, black (21:1) on
//   white rows, white (6.09:1) on the band
// On the band every style is drawn in white (an inverse cell in white under the
// band's colour), keeping its second cue: colour never carries a style alone.
inline constexpr TColor kViewBackground{0xFF, 0xFF, 0xFF};
inline constexpr TColor kBandColor{0x1F, 0x5F, 0xBF};
inline constexpr TColor kBandText{0xFF, 0xFF, 0xFF};
inline constexpr TColor kCurrentFrame{0x59, 0x59, 0x59};

struct TStyleLook {
  TColor ink;
  bool filled;  // the cell is filled with `fill` under the ink (inverse)
  TColor fill;
  bool bold;
  bool underline;
};

// `plain` is the view's text colour, for kPlain off the band.
constexpr TStyleLook LookOf(TTextStyle style, bool band, TColor plain) {
  switch (style) {
    case TTextStyle::kBold:
      return {band ? kBandText : TColor{0xA0, 0x1C, 0x1C}, false, {}, true, false};
    case TTextStyle::kUnderline:
      return {band ? kBandText : TColor{0x1B, 0x6E, 0x20}, false, {}, false, true};
    case TTextStyle::kBoldUnderline:
      return {band ? kBandText : TColor{0x6A, 0x2C, 0x91}, false, {}, true, true};
    case TTextStyle::kInverse:
      return band ? TStyleLook{kBandColor, true, kBandText, false, false}
                  : TStyleLook{kBandText, true, TColor{0x7A, 0x4A, 0x00}, false, false};
    case TTextStyle::kPlain:
      break;
  }
  return {band ? kBandText : plain, false, {}, false, false};
}

// The focused current line's dotted frame.
constexpr TColor FocusFrameColor(bool band) { return band ? kBandText : TColor{0x00, 0x00, 0x00}; }

// A slice cut into runs of one style each, in order, covering all its text:
// `visit(first, count, style)`. Runs past the text or out of order are cut.
template <class Visit>
void ForEachRun(const TLineSlice& slice, Visit visit) {
  const std::size_t size = slice.text.size();
  std::size_t at = 0;
  for (const TStyleRun& run : slice.runs) {
    if (run.first >= size) break;
    if (run.first < at) continue;
    const std::size_t count = run.count < size - run.first ? run.count : size - run.first;
    if (run.first > at) visit(at, run.first - at, TTextStyle::kPlain);
    if (count) visit(run.first, count, run.style);
    at = run.first + count;
  }
  if (at < size) visit(at, size - at, TTextStyle::kPlain);
}

}  // namespace forms

#endif

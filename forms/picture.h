/* picture.h -- a control that draws a TDrawing scaled to its size, with a text equivalent */
#ifndef VORELK_FORMS_PICTURE_H
#define VORELK_FORMS_PICTURE_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/controls.h"
#include "forms/drawing.h"
#include "forms/placement.h"

namespace forms {

// The room left free on every side of a drawing, in layout pixels.
inline constexpr int kPictureMargin = 4;

// Where a drawing lands in a picture's client area, in device pixels.
struct TPictureFit {
  double scale;   // device pixels a drawing unit; 0 when nothing fits
  int left, top;  // where the drawing's (0, 0) lands, relative to the client area
};

// The drawing's extent `size` scaled uniformly to fit `client` (device pixels)
// less kPictureMargin on every side, and centred; never above `max_scale`
// layout pixels a unit at `dpi`. Sizes of any int are taken (negative as 0):
// an empty drawing gets the largest scale, a client with no room a scale of 0.
TPictureFit FitPicture(TSize size, TSize client, double max_scale, double dpi);

// A shape as a backend draws it: in device pixels relative to the client area,
// every coordinate within ±kFarPixels, fonts and lines at least one pixel.
struct TPlacedShape {
  TShapeKind kind;
  TScreenRect rect;        // Box, Circle, Text: where it and its text go
  TPoint from, to;         // Line, Arrow: an arrow's line stops at its head's base
  TPoint head[3];          // Arrow: the filled head, its tip at the shape's `to`
  bool has_head;           // false for an arrow of no length
  std::string_view text;   // Windows-1252, into the drawing placed
  TColor color, fill;
  int font_pixels;
  bool bold;
  int align;
  int line_pixels;
};
inline constexpr int kFarPixels = 30000;  // within X11's 16-bit coordinates

// Every shape of `drawing`, in order, placed by `fit`.
std::vector<TPlacedShape> PlaceDrawing(const TDrawing& drawing, const TPictureFit& fit);

class TPicture : public TControl {
 public:
  explicit TPicture(TWinControl& parent);
  ~TPicture() override;

  void SetDrawing(TDrawing drawing);  // redraws
  const TDrawing& Drawing() const { return drawing_; }

  // The drawing is scaled uniformly to fit the control's client area (less
  // kPictureMargin) and centred; never above MaxScale() (set from the window's
  // zoom: 1.0 draws one unit a layout pixel, at 96 dpi), and line widths at
  // least one device pixel (FitPicture and PlaceDrawing, which the backends
  // call). A scale that is not a number, or not above 0, is taken as 1; others
  // are held within [1/64, 64].
  void SetMaxScale(double scale);
  double MaxScale() const { return max_scale_; }

  // The text equivalent a screen reader reads (Windows-1252, lines ending
  // "\n"); a change is told to it, the focus where it is.
  void SetDescription(std::string text);
  const std::string& Description() const { return description_; }

  // Where the drawing lands in a client area of `client` device pixels at `dpi`.
  std::vector<TPlacedShape> Placed(TSize client, double dpi) const;

 private:
  TDrawing drawing_;
  double max_scale_ = 1.0;
  std::string description_;
};

}  // namespace forms

#endif

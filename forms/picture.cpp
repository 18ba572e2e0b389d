/* picture.cpp -- the picture control: fitting and placing its drawing once, for both backends */
#include "forms/picture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "forms/native.h"

namespace forms {

namespace {

// Turns a drawing in its own units into shapes in device pixels, ready for a backend to paint.
// FitPicture picks one scale and a centred offset for the client area, and PlaceDrawing maps each
// shape through them. TPicture holds the drawing, scale limit and description, tells its native
// widget when one is set, and works out the placement afresh at each Placed call.
constexpr double kLeastMaxScale = 1.0 / 64, kMostMaxScale = 64;
// An arrow's head in drawing units: its length, and half its width.
constexpr double kHeadLength = 8, kHeadHalfWidth = 4;
// A line or a font past this many device pixels is drawn at it.
constexpr int kMostLinePixels = 256, kMostFontPixels = 4096;

double Dpi(double dpi) { return std::isfinite(dpi) && dpi > 0 ? std::min(dpi, 9600.0) : kLayoutDpi; }

// The limits are tested before rounding, so the cast to int cannot overflow.
int Clamped(double pixels) {
  if (!(pixels > -kFarPixels)) return -kFarPixels;  // also NaN
  if (pixels > kFarPixels) return kFarPixels;
  return static_cast<int>(std::lround(pixels));
}

}  // namespace

TPictureFit FitPicture(TSize size, TSize client, double max_scale, double dpi) {
  dpi = Dpi(dpi);
  if (!std::isfinite(max_scale) || max_scale <= 0) max_scale = 1.0;
  max_scale = std::clamp(max_scale, kLeastMaxScale, kMostMaxScale);
  // All in double: no int sum or product of outside sizes.
  const double margin = ScaleToScreen(kPictureMargin, dpi);
  const double room_w = std::max(0.0, static_cast<double>(client.width) - 2 * margin);
  const double room_h = std::max(0.0, static_cast<double>(client.height) - 2 * margin);
  const double width = std::max(0, size.width), height = std::max(0, size.height);
  // The scale is device pixels per drawing unit, the smallest of the limit and what each side
  // allows. At layout dpi, a 100 x 100 drawing in a 200 x 100 room with limit 1.5 gets min(1.5, 2,
  // 1) = 1 and sits 50 pixels in from the left margin.
  double scale = max_scale * dpi / kLayoutDpi;
  if (width > 0) scale = std::min(scale, room_w / width);
  if (height > 0) scale = std::min(scale, room_h / height);
  // Needed for a drawing with a zero side, whose division above was skipped; PlaceDrawing then
  // returns nothing.
  if (room_w <= 0 || room_h <= 0) scale = 0;
  return {scale, Clamped(margin + (room_w - width * scale) / 2), Clamped(margin + (room_h - height * scale) / 2)};
}

std::vector<TPlacedShape> PlaceDrawing(const TDrawing& drawing, const TPictureFit& fit) {
  std::vector<TPlacedShape> placed;
  if (!(fit.scale > 0)) return placed;
  const double s = fit.scale;
  auto x = [&](double unit) { return Clamped(fit.left + unit * s); };
  auto y = [&](double unit) { return Clamped(fit.top + unit * s); };
  auto pixels = [&](double units, int most) {
    // Capped at 1e9 before rounding so the result fits a long; a thin line that rounds to 0 is
    // still drawn 1 pixel wide.
    return std::clamp(static_cast<int>(std::min<double>(std::lround(std::min(units * s, 1e9)), most)), 1, most);
  };
  placed.reserve(drawing.shapes.size());
  for (const TShape& shape : drawing.shapes) {
    TPlacedShape p{};
    p.kind = shape.kind;
    // Each edge where it lands: the right one from left + width, summed in double.
    const TRect& r = shape.rect;
    // Shapes that meet at a unit also meet at a pixel: at scale 1.5 from offset 0, units 0, 1 and
    // 2 land on 0, 2 and 3.
    p.rect = {x(r.left), y(r.top), x(static_cast<double>(r.left) + std::max(0, r.width)),
              y(static_cast<double>(r.top) + std::max(0, r.height))};
    p.from = {x(shape.from.x), y(shape.from.y)};
    p.to = {x(shape.to.x), y(shape.to.y)};
    p.text = shape.text;
    p.color = shape.color;
    p.fill = shape.fill;
    p.font_pixels = pixels(std::max(shape.font_height, 1), kMostFontPixels);
    p.bold = shape.bold;
    p.align = std::clamp(shape.align, -1, 1);
    p.line_pixels = pixels(std::max(shape.line_width, 1), kMostLinePixels);
    if (shape.kind == TShapeKind::Arrow) {
      const double dx = static_cast<double>(p.to.x) - p.from.x, dy = static_cast<double>(p.to.y) - p.from.y;
      const double length = std::hypot(dx, dy);
      // A shorter arrow has no usable direction, and a zero length would divide by zero below.
      p.has_head = length >= 1;
      if (p.has_head) {
        // The head keeps its size in units, never under what shows round a thick line.
        const double head = std::min(length, std::max(kHeadLength * s, 3.0 * p.line_pixels + 2));
        const double half = head * kHeadHalfWidth / kHeadLength;
        const double ux = dx / length, uy = dy / length;
        const double bx = p.to.x - ux * head, by = p.to.y - uy * head;
        p.head[0] = p.to;
        // The base corners lie at right angles to the shaft. From (0,0) to (20,0) with a head of
        // 8, they are (12,4) and (12,-4).
        p.head[1] = {Clamped(bx - uy * half), Clamped(by + ux * half)};
        p.head[2] = {Clamped(bx + uy * half), Clamped(by - ux * half)};
        // The shaft now stops at the head's base, so this must follow the copy of the tip into
        // head[0].
        p.to = {Clamped(bx), Clamped(by)};
      }
    }
    placed.push_back(p);
  }
  return placed;
}

TPicture::TPicture(TWinControl& parent)
    : TControl(&parent, native::CreateWidget(native::Kind::Picture, &parent.Native(), {})) {
  Native().SetPicture(this);
}

// Runs before the base class is destroyed, so the widget never holds a pointer to a dead picture.
TPicture::~TPicture() { Native().SetPicture(nullptr); }

void TPicture::SetDrawing(TDrawing drawing) {
  drawing_ = std::move(drawing);
  Native().PictureChanged();
}

void TPicture::SetMaxScale(double scale) {
  if (!std::isfinite(scale) || scale <= 0) scale = 1.0;
  max_scale_ = std::clamp(scale, kLeastMaxScale, kMostMaxScale);
  Native().PictureChanged();
}

void TPicture::SetDescription(std::string text) {
  if (text == description_) return;
  description_ = std::move(text);
  Native().PictureDescriptionChanged();
}

std::vector<TPlacedShape> TPicture::Placed(TSize client, double dpi) const {
  return PlaceDrawing(drawing_, FitPicture(drawing_.size, client, max_scale_, dpi));
}

}  // namespace forms

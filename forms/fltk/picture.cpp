/* picture.cpp -- the picture control on FLTK: draws the shapes forms/ placed, takes the focus */
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <string>

#include "forms/fltk/widget_base.h"
#include "forms/picture.h"

namespace forms::native {

namespace {

// Told when a picture's description changes.
fltk::accessibility::AnnounceListener description_listener = nullptr;

Fl_Align AlignOf(int align) {
  const Fl_Align side = align < 0 ? FL_ALIGN_LEFT : align > 0 ? FL_ALIGN_RIGHT : FL_ALIGN_CENTER;
  return side | FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
}

class PictureBox : public Fl_Widget {
 public:
  PictureBox() : Fl_Widget(0, 0, 1, 1) {}

  void SetPicture(const TPicture* picture) {
    picture_ = picture;
    redraw();
  }
  const TPicture* Picture() const { return picture_; }

  int handle(int event) override {
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS:
        redraw();
        return 1;
      case FL_PUSH:
        if (Fl::visible_focus() && Fl::focus() != this) take_focus();
        return 1;
      default:
        return 0;
    }
  }

 protected:
  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    fl_rectf(x(), y(), w(), h(), FlColor(clWindow));
    if (picture_) {
      for (const TPlacedShape& shape : picture_->Placed({w(), h()}, fltk::ScreenDpi())) Draw(shape);
    }
    fl_line_style(0);
    if (Fl::focus() == this) {
      fl_color(FlColor(clWindowText));
      fl_line_style(FL_DOT, 1);
      fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
      fl_line_style(0);
    }
    fl_pop_clip();
  }

 private:
  void Draw(const TPlacedShape& s) {
    const int X = x() + s.rect.left, Y = y() + s.rect.top, W = s.rect.Width(), H = s.rect.Height();
    switch (s.kind) {
      case TShapeKind::Box:
        fl_rectf(X, Y, W, H, FlColor(s.fill));
        Outline(s);
        fl_rect(X, Y, W, H);
        Text(s, X, Y, W, H, 0);
        break;
      case TShapeKind::Circle:
        fl_color(FlColor(s.fill));
        fl_pie(X, Y, W, H, 0, 360);
        Outline(s);
        fl_arc(X, Y, W, H, 0, 360);
        Text(s, X, Y, W, H, 0);
        break;
      case TShapeKind::Line:
      case TShapeKind::Arrow:
        Outline(s);
        fl_line(x() + s.from.x, y() + s.from.y, x() + s.to.x, y() + s.to.y);
        if (s.kind == TShapeKind::Arrow && s.has_head) {
          fl_line_style(0);
          fl_polygon(x() + s.head[0].x, y() + s.head[0].y, x() + s.head[1].x, y() + s.head[1].y,
                     x() + s.head[2].x, y() + s.head[2].y);
        }
        break;
      case TShapeKind::Text:
        Text(s, X, Y, W, H, s.align);
        break;
    }
    fl_line_style(0);
  }

  // Round ends and joins, as a GDI pen of more than a pixel draws them.
  static void Outline(const TPlacedShape& s) {
    fl_color(FlColor(s.color));
    fl_line_style(FL_SOLID | FL_CAP_ROUND | FL_JOIN_ROUND, s.line_pixels);
  }

  static void Text(const TPlacedShape& s, int X, int Y, int W, int H, int align) {
    if (s.text.empty()) return;
    fl_font(s.bold ? fltk::kSansBoldFont : fltk::kSansFont, s.font_pixels);
    fl_color(FlColor(s.color));
    fl_draw(Utf8FromAnsi(s.text).c_str(), X, Y, W, H, AlignOf(align), nullptr, 0);
  }

  const TPicture* picture_ = nullptr;
};

class Picture : public FltkWidget {
 public:
  explicit Picture(FltkWidget* parent) : FltkWidget(parent), box_{Make<PictureBox>()} { AddTo(parent, *box_.w); }
  Fl_Widget& widget() override { return *box_.w; }

  // The drawing carries its own texts and fonts.
  void SetCaption(std::string_view) override {}
  void SetFont(const TFont&) override {}
  void SetPicture(const TPicture* picture) override { box_.w->SetPicture(picture); }
  void PictureChanged() override { box_.w->redraw(); }
  void PictureDescriptionChanged() override {
    if (description_listener) description_listener(*box_.w);
  }

 private:
  Child<PictureBox> box_;
};

}  // namespace

std::unique_ptr<Widget> MakePicture(FltkWidget* parent) { return std::make_unique<Picture>(parent); }

}  // namespace forms::native

namespace forms::fltk {

const std::string* PictureDescriptionOf(Fl_Widget& widget) {
  static const std::string kNone;
  auto* box = dynamic_cast<native::PictureBox*>(&widget);
  if (!box) return nullptr;
  return box->Picture() ? &box->Picture()->Description() : &kNone;
}

void ListenToPictures(accessibility::AnnounceListener listener) { native::description_listener = listener; }

}  // namespace forms::fltk

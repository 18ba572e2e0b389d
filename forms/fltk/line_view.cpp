/* line_view.cpp -- the view of many monospaced lines on FLTK: draws the slices on screen, reports the user */
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

#include "forms/fltk/widget_base.h"
#include "forms/line_style.h"

namespace forms::native {

namespace {

// FLTK's scroll bars count in int: beyond this many positions the bar's
// position stands for a proportional line or column.
constexpr int kBarPositions = 1 << 30;

// Draws what its model (the TLineView) says and tells it what the user did.
class LineArea : public Fl_Group {
 public:
  LineArea() : Fl_Group(0, 0, 1, 1) {
    box(FL_DOWN_BOX);
    color(FlColor(kViewBackground));
    vbar_ = new Fl_Scrollbar(0, 0, 1, 1);
    vbar_->type(FL_VERTICAL);
    vbar_->callback(OnVerticalBar, this);
    hbar_ = new Fl_Scrollbar(0, 0, 1, 1);
    hbar_->type(FL_HORIZONTAL);
    hbar_->callback(OnHorizontalBar, this);
    // The bars are for the mouse; the keys belong to the view.
    vbar_->clear_visible_focus();
    hbar_->clear_visible_focus();
    end();
    resizable(nullptr);
  }

  void resize(int x, int y, int w, int h) override {
    Fl_Widget::resize(x, y, w, h);
    const int bar = Fl::scrollbar_size();
    const int bx = Fl::box_dx(box()), by = Fl::box_dy(box());
    vbar_->resize(x + w - bx - bar, y + by, bar, std::max(1, h - Fl::box_dh(box()) - bar));
    hbar_->resize(x + bx, y + h - by - bar, std::max(1, w - Fl::box_dw(box()) - bar), bar);
    Measure();
  }

  void SetText(int size, Fl_Color color) {
    text_size_ = std::max(1, size);
    text_color_ = color;
    Measure();
    redraw();
  }

  void SetModel(LineViewModel* model) {
    model_ = model;
    Measure();
  }

  // The model moved or changed: the bars follow, the rows are drawn again.
  void Changed() {
    if (!model_) return;
    const std::size_t count = model_->Count(), rows = Rows();
    SetBar(*vbar_, model_->Top(), count > rows ? count - rows : 0, rows);
    UpdateHorizontalBar();
    redraw();
  }

  void UpdateHorizontalBar() {
    const std::size_t columns = VisibleColumns();
    SetBar(*hbar_, model_->Left(), std::max(model_->ScrollWidth(), columns) - columns, columns);
  }

  void Describe(fltk::accessibility::LineViewState& state) const {
    if (!model_) return;
    const std::size_t count = model_->Count(), top = model_->Top();
    state.count = count;
    state.current = model_->Current();
    state.top = top;
    state.shown = std::min(count - std::min(top, count), Rows() + 1);
    state.left = model_->Left();
    state.generation = model_->Generation();
    state.text_x = TextX();
    state.text_y = TextY();
    state.text_w = TextW();
    state.row_height = RowHeight();
    state.column_width = ColumnWidth();
  }
  std::string Line(std::size_t index) const { return model_ ? model_->LineText(index) : std::string(); }

  int handle(int event) override {
    int handled = 0;
    fltk::RunHandler([&] { handled = Handle(event); });
    return handled;
  }

 protected:
  void draw() override {
    draw_box(box(), color());
    if (model_) {
      fl_push_clip(TextX(), TextY(), TextW(), TextH());
      DrawRows();
      fl_pop_clip();
      // The rows drawn may be the widest yet: the bar's range reaches them.
      UpdateHorizontalBar();
    }
    draw_child(*vbar_);
    draw_child(*hbar_);
  }

 private:
  // Rows [top, top + rows] (the last maybe in part), each asked for the
  // columns in view and one more, in part.
  void DrawRows() {
    const int x0 = TextX(), y0 = TextY(), w = TextW();
    const int row = RowHeight();
    const double column = ColumnWidth();
    const std::size_t count = model_->Count(), top = model_->Top(), current = model_->Current();
    const std::size_t columns = VisibleColumns() + 1;
    const bool focused = Fl::focus() == this;
    for (std::size_t r = 0; r <= Rows() && r < count - std::min(top, count); ++r) {
      const std::size_t index = top + r;
      const int y = y0 + static_cast<int>(r) * row;
      const TLineSlice slice = model_->Row(index, columns);
      if (slice.band) fl_rectf(x0, y, w, row, FlColor(kBandColor));
      ForEachRun(slice, [&](std::size_t first, std::size_t n, TTextStyle style) {
        DrawRun(slice, first, n, style, x0 + static_cast<int>(std::lround(first * column)), y, column);
      });
      if (index == current) {
        // The focus is dotted and the band filled: neither hides the other.
        fl_color(focused ? FlColor(FocusFrameColor(slice.band))
                         : (slice.band ? FlColor(kBandText) : FlColor(kCurrentFrame)));
        fl_line_style(focused ? FL_DOT : FL_SOLID, 1);
        fl_rect(x0, y, w, row);
        fl_line_style(0);
      }
    }
  }

  void DrawRun(const TLineSlice& slice, std::size_t first, std::size_t n, TTextStyle style, int x, int y,
               double column) {
    const TStyleLook look = LookOf(style, slice.band, FromFl(text_color_));
    const int width = static_cast<int>(std::lround(n * column));
    const int row = RowHeight();
    if (look.filled) fl_rectf(x, y, width, row, FlColor(look.fill));
    fl_font(look.bold ? FL_COURIER_BOLD : FL_COURIER, text_size_);
    const int baseline = y + row - fl_descent();
    fl_color(FlColor(look.ink));
    const std::string shown = Utf8FromAnsi(std::string_view(slice.text).substr(first, n));
    fl_draw(shown.c_str(), static_cast<int>(shown.size()), x, baseline);
    if (look.underline) fl_line(x, baseline + 1, x + width - 1, baseline + 1);
    fl_font(FL_COURIER, text_size_);
  }

  static TColor FromFl(Fl_Color color) {
    unsigned char r = 0, g = 0, b = 0;
    Fl::get_color(color, r, g, b);
    return {r, g, b};
  }

  int Handle(int event) {
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS:
        redraw();
        return 1;
      case FL_KEYBOARD:
        return Fl::focus() == this ? Key() : 0;
      case FL_MOUSEWHEEL:
        if (model_) model_->Wheeled(Fl::event_dy(), Fl::event_dx());
        return 1;
      case FL_PUSH:
        if (Fl::event_inside(vbar_) || Fl::event_inside(hbar_)) break;
        if (Fl::focus() != this) take_focus();
        Push();
        return 1;
      default:
        break;
    }
    return Fl_Group::handle(event);
  }

  // A press on a row tells which, and for the left button the column under it.
  void Push() {
    const int dy = Fl::event_y() - TextY(), dx = Fl::event_x() - TextX();
    if (!model_ || dy < 0 || dy >= TextH() || dx < 0 || dx >= TextW()) return;
    model_->Clicked(static_cast<std::size_t>(dy / RowHeight()), static_cast<std::size_t>(dx / ColumnWidth()),
                    Fl::event_button() == FL_LEFT_MOUSE);
  }

  int Key() {
    const int held = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
    const int key = Fl::event_key();
    if (!model_) return 0;
    if (held == FL_CTRL && (key == 'c' || key == FL_Insert)) {
      model_->Pressed(LineKey::kCopy);
      return 1;
    }
    if (held & (FL_ALT | FL_META)) return 0;
    switch (key) {
      case FL_Up: model_->Pressed(LineKey::kUp); return 1;
      case FL_Down: model_->Pressed(LineKey::kDown); return 1;
      case FL_Page_Up: model_->Pressed(LineKey::kPageUp); return 1;
      case FL_Page_Down: model_->Pressed(LineKey::kPageDown); return 1;
      case FL_Home: model_->Pressed(LineKey::kHome); return 1;
      case FL_End: model_->Pressed(LineKey::kEnd); return 1;
      case FL_Left: model_->Pressed(LineKey::kLeft); return 1;
      case FL_Right: model_->Pressed(LineKey::kRight); return 1;
      default: return 0;
    }
  }

  // --- Geometry ---

  void Measure() {
    if (model_) model_->Measured(Rows(), VisibleColumns());
  }

  int TextX() const { return x() + Fl::box_dx(box()); }
  int TextY() const { return y() + Fl::box_dy(box()); }
  int TextW() const { return std::max(1, w() - Fl::box_dw(box()) - Fl::scrollbar_size()); }
  int TextH() const { return std::max(1, h() - Fl::box_dh(box()) - Fl::scrollbar_size()); }

  int RowHeight() const {
    fl_font(FL_COURIER, text_size_);
    return std::max(1, fl_height());
  }
  double ColumnWidth() const {
    fl_font(FL_COURIER, text_size_);
    return std::max(1.0, fl_width("0", 1));
  }
  // Whole rows and columns in view (at least one).
  std::size_t Rows() const { return static_cast<std::size_t>(std::max(1, TextH() / RowHeight())); }
  std::size_t VisibleColumns() const {
    return static_cast<std::size_t>(std::max(1.0, std::floor(TextW() / ColumnWidth())));
  }

  // A bar over [0, max] with `page` of it in view; past kBarPositions, a
  // proportional position and a thumb of one.
  static void SetBar(Fl_Scrollbar& bar, std::size_t value, std::size_t max, std::size_t page) {
    const auto limit = static_cast<std::size_t>(kBarPositions);
    if (max <= limit) {
      const int shown = static_cast<int>(std::min(page, limit - 1));
      bar.value(static_cast<int>(std::min(value, max)), shown, 0, static_cast<int>(max) + shown);
    } else {
      bar.value(BarPosition(value, max, kBarPositions), 1, 0, kBarPositions + 1);
    }
  }

  static void OnVerticalBar(Fl_Widget*, void* data) {
    auto* self = static_cast<LineArea*>(data);
    if (!self->model_) return;
    const std::size_t count = self->model_->Count(), rows = self->Rows();
    const std::size_t max_top = count > rows ? count - rows : 0;
    self->model_->ScrolledTo(BarValue(self->vbar_->value(), max_top, kBarPositions));
  }

  static void OnHorizontalBar(Fl_Widget*, void* data) {
    auto* self = static_cast<LineArea*>(data);
    if (!self->model_) return;
    const std::size_t columns = self->VisibleColumns();
    const std::size_t width = std::max(self->model_->ScrollWidth(), columns);
    self->model_->ScrolledSidewaysTo(BarValue(self->hbar_->value(), width - columns, kBarPositions));
  }

  LineViewModel* model_ = nullptr;
  Fl_Scrollbar* vbar_;
  Fl_Scrollbar* hbar_;
  int text_size_ = 13;
  Fl_Color text_color_ = FL_BLACK;
};

class LineView : public FltkWidget {
 public:
  explicit LineView(FltkWidget* parent) : FltkWidget(parent), area_{Make<LineArea>()} {
    AddTo(parent, *area_.w);
  }
  Fl_Widget& widget() override { return *area_.w; }

  // A view has no caption of its own to show.
  void SetCaption(std::string_view) override {}

  // Another height re-measures the rows and columns: the view keeps its
  // current line in sight.
  void SetFont(const TFont& font) override {
    area_.w->SetText(fltk::Scaled(font.PixelHeight()), FlColor(font.color));
  }

  void SetLineViewModel(LineViewModel* model) override { area_.w->SetModel(model); }
  void LineViewChanged() override { area_.w->Changed(); }

 private:
  Child<LineArea> area_;
};

}  // namespace

std::unique_ptr<Widget> MakeLineView(FltkWidget* parent, std::function<void()> on_change) {
  (void)on_change;  // the view tells its model itself
  return std::make_unique<LineView>(parent);
}

}  // namespace forms::native

namespace forms::fltk {

bool LineViewStateOf(Fl_Widget& widget, accessibility::LineViewState& state) {
  auto* area = dynamic_cast<native::LineArea*>(&widget);
  if (!area) return false;
  area->Describe(state);
  return true;
}

std::string LineViewLine(Fl_Widget& view, std::size_t index) {
  auto* area = dynamic_cast<native::LineArea*>(&view);
  return area ? area->Line(index) : std::string();
}

}  // namespace forms::fltk

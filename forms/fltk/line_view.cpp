/* line_view.cpp -- the view of many monospaced lines on FLTK: only the lines on screen are asked for */
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <limits>

#include "forms/fltk/widget_base.h"

namespace forms::native {

namespace {

using LineSource = std::function<std::string(std::size_t)>;

// FLTK's scroll bars count in int: beyond this many positions the bar's
// position stands for a proportional line rather than a line.
constexpr std::size_t kBarPositions = std::size_t{1} << 30;

class LineArea : public Fl_Group {
 public:
  explicit LineArea(std::function<void()> on_change)
      : Fl_Group(0, 0, 1, 1), on_change_(std::move(on_change)) {
    box(FL_DOWN_BOX);
    color(FL_WHITE);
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
    ScrollTo(top_);
  }

  void SetText(int size, Fl_Color color) {
    text_size_ = std::max(1, size);
    text_color_ = color;
    ScrollTo(top_);
    redraw();
  }

  void SetLines(std::size_t count, LineSource line) {
    count_ = line ? count : 0;
    line_ = std::move(line);
    ++generation_;
    widest_ = 0;
    left_ = 0;
    current_ = count_ ? std::min(current_, count_ - 1) : 0;
    top_ = std::min(top_, current_);
    ScrollTo(top_);
    KeepCurrentInView();
    redraw();
  }

  std::size_t Current() const { return current_; }

  void Describe(fltk::accessibility::LineViewState& state) const {
    state.count = count_;
    state.current = current_;
    state.top = top_;
    state.shown = std::min(count_ - std::min(top_, count_), Rows() + 1);
    state.left = left_;
    state.generation = generation_;
    state.text_x = TextX();
    state.text_y = TextY();
    state.text_w = TextW();
    state.row_height = RowHeight();
    state.column_width = ColumnWidth();
  }
  std::size_t Count() const { return count_; }
  // Bumped by each SetLines: a reader that kept a line knows it may be stale.
  unsigned long Generation() const { return generation_; }
  std::string Line(std::size_t index) const { return index < count_ ? line_(index) : std::string(); }
  void SetOnChange(std::function<void()> handler) { on_change_ = std::move(handler); }
  void SetOnCopy(std::function<void()> handler) { on_copy_ = std::move(handler); }
  void SetOnClickCharacter(std::function<void(std::size_t, std::size_t)> handler) {
    on_click_character_ = std::move(handler);
  }

  void SetCurrent(std::size_t index) {
    if (count_ == 0) return;
    current_ = std::min(index, count_ - 1);
    KeepCurrentInView();
    redraw();
  }

  void ShowLines(std::size_t first, std::size_t last) {
    if (first >= top_ && last <= top_ + Rows()) return;
    ScrollTo(first < top_ || last - first >= Rows() ? first : last - Rows());
  }

  // Sideways to characters [first, last), with a quarter of the view before
  // them when it moves, so what leads there shows too.
  void ShowCharacters(std::size_t first, std::size_t last) {
    const std::size_t columns = VisibleColumns();
    widest_ = std::max(widest_, last);
    if (first >= left_ && last <= left_ + columns) return;
    const std::size_t lead = last - first < columns ? std::min(columns / 4, columns - (last - first)) : 0;
    left_ = first > lead ? first - lead : 0;
    // The lines there may not be drawn yet: the sideways range reaches them.
    widest_ = std::max(widest_, left_ + columns);
    UpdateHorizontalBar();
    redraw();
  }

  int handle(int event) override {
    int handled = 0;
    fltk::RunHandler([&] { handled = Handle(event); });
    return handled;
  }

 protected:
  void draw() override {
    draw_box(box(), color());
    const int x0 = TextX(), y0 = TextY(), w = TextW(), h = TextH();
    fl_push_clip(x0, y0, w, h);
    fl_font(FL_COURIER, text_size_);
    const int row = RowHeight();
    const int descent = fl_descent();
    const double column = ColumnWidth();
    const auto columns = static_cast<std::size_t>(w / column) + 2;
    const bool focused = Fl::focus() == this;
    for (std::size_t r = 0; r <= Rows() && top_ + r < count_; ++r) {
      const std::size_t index = top_ + r;
      const int y = y0 + static_cast<int>(r) * row;
      const std::string line = line_(index);
      widest_ = std::max(widest_, line.size());
      Fl_Color ink = text_color_;
      if (index == current_) {
        const Fl_Color band = focused ? FL_SELECTION_COLOR : fl_rgb_color(0xD4, 0xD0, 0xC8);
        fl_rectf(x0, y, w, row, band);
        ink = fl_contrast(text_color_, band);
        if (focused) {
          fl_color(fl_contrast(FL_BLACK, band));
          fl_line_style(FL_DOT);
          fl_rect(x0, y, w, row);
          fl_line_style(0);
        }
      }
      if (left_ < line.size()) {
        const std::string shown = Utf8FromAnsi(std::string_view(line).substr(left_, columns));
        fl_color(ink);
        fl_draw(shown.c_str(), static_cast<int>(shown.size()), x0, y + row - descent);
      }
    }
    fl_pop_clip();
    UpdateHorizontalBar();
    draw_child(*vbar_);
    draw_child(*hbar_);
  }

 private:
  int Handle(int event) {
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS:
        redraw();
        return 1;
      case FL_KEYBOARD:
        return Fl::focus() == this ? Key() : 0;
      case FL_MOUSEWHEEL:
        if (Fl::event_dy()) ScrollBy(Fl::event_dy() * 3);
        if (Fl::event_dx()) ScrollSideways(Fl::event_dx() * 4);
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

  // A press on a line makes it current; a left press on one of its characters
  // also tells which. Below the last line, or past a line's end, there is none.
  void Push() {
    const int dy = Fl::event_y() - TextY(), dx = Fl::event_x() - TextX();
    if (dy < 0 || dy >= TextH() || dx < 0 || dx >= TextW() || count_ == 0) return;
    const std::size_t row = static_cast<std::size_t>(dy / RowHeight());
    if (row >= count_ - top_) return;
    const std::size_t index = top_ + row;
    MoveByUser(index);
    if (Fl::event_button() != FL_LEFT_MOUSE || !on_click_character_) return;
    const auto column = static_cast<std::size_t>(dx / ColumnWidth());
    // left_ is at most the widest line drawn, so the sum stays far from overflow.
    const std::size_t at = left_ + column;
    if (at < line_(index).size()) on_click_character_(index, at);
  }

  int Key() {
    const int held = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
    const int key = Fl::event_key();
    if (held == FL_CTRL && (key == 'c' || key == FL_Insert)) {
      if (on_copy_) on_copy_();
      return 1;
    }
    if (held & (FL_ALT | FL_META)) return 0;
    const std::size_t page = Rows() > 1 ? Rows() - 1 : 1;
    switch (key) {
      case FL_Up: MoveByUser(current_ > 0 ? current_ - 1 : 0); return 1;
      case FL_Down: MoveByUser(current_ + 1); return 1;
      case FL_Page_Up: MoveByUser(current_ > page ? current_ - page : 0); return 1;
      case FL_Page_Down: MoveByUser(current_ + std::min(page, count_)); return 1;
      case FL_Home: MoveByUser(0); return 1;
      case FL_End: MoveByUser(count_ ? count_ - 1 : 0); return 1;
      case FL_Left: ScrollSideways(-4); return 1;
      case FL_Right: ScrollSideways(4); return 1;
      default: return 0;
    }
  }

  void MoveByUser(std::size_t index) {
    if (count_ == 0) return;
    index = std::min(index, count_ - 1);
    if (index == current_) return;
    current_ = index;
    KeepCurrentInView();
    redraw();
    if (on_change_) on_change_();
  }

  // --- Geometry ---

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
  // Whole rows in view (at least one).
  std::size_t Rows() const { return static_cast<std::size_t>(std::max(1, TextH() / RowHeight())); }
  std::size_t MaxTop() const { return count_ > Rows() ? count_ - Rows() : 0; }

  // --- Scrolling ---

  void KeepCurrentInView() {
    if (current_ < top_) {
      ScrollTo(current_);
    } else if (current_ >= top_ + Rows()) {
      ScrollTo(current_ - Rows() + 1);
    } else {
      ScrollTo(top_);
    }
  }

  void ScrollBy(int rows) {
    if (rows < 0) {
      const auto up = static_cast<std::size_t>(-static_cast<long long>(rows));
      ScrollTo(top_ > up ? top_ - up : 0);
    } else {
      ScrollTo(top_ + std::min(static_cast<std::size_t>(rows), count_));
    }
  }

  void ScrollTo(std::size_t top) {
    top_ = std::min(top, MaxTop());
    const std::size_t max_top = MaxTop();
    if (max_top <= kBarPositions) {
      const int rows = static_cast<int>(std::min(Rows(), kBarPositions));
      vbar_->value(static_cast<int>(top_), rows, 0, static_cast<int>(max_top) + rows);
    } else {
      vbar_->value(static_cast<int>(static_cast<long double>(top_) * kBarPositions / max_top), 1, 0,
                   static_cast<int>(kBarPositions) + 1);
    }
    redraw();
  }

  void ScrollSideways(int columns) {
    const std::size_t step = static_cast<std::size_t>(std::abs(columns));
    if (columns < 0) {
      left_ = left_ > step ? left_ - step : 0;
    } else {
      left_ = std::min(left_ + step, MaxLeft());
    }
    UpdateHorizontalBar();
    redraw();
  }

  std::size_t VisibleColumns() const {
    return static_cast<std::size_t>(std::max(1.0, TextW() / ColumnWidth()));
  }
  std::size_t MaxLeft() const {
    return widest_ > VisibleColumns() ? widest_ - VisibleColumns() : 0;
  }

  // The sideways range is the widest line drawn so far: only lines on screen
  // are ever measured.
  void UpdateHorizontalBar() {
    const std::size_t limit = kBarPositions;
    const std::size_t columns = std::min(VisibleColumns(), limit);
    const std::size_t widest = std::min(std::max(widest_, columns), limit);
    left_ = std::min(left_, widest - columns);
    hbar_->value(static_cast<int>(left_), static_cast<int>(columns), 0, static_cast<int>(widest));
  }

  static void OnVerticalBar(Fl_Widget*, void* data) {
    auto* self = static_cast<LineArea*>(data);
    const std::size_t max_top = self->MaxTop();
    const auto position = static_cast<std::size_t>(std::max(0, self->vbar_->value()));
    std::size_t top = position;
    if (max_top > kBarPositions) {
      top = static_cast<std::size_t>(std::llround(static_cast<long double>(position) * max_top / kBarPositions));
    }
    self->top_ = std::min(top, max_top);
    self->redraw();
  }

  static void OnHorizontalBar(Fl_Widget*, void* data) {
    auto* self = static_cast<LineArea*>(data);
    self->left_ = static_cast<std::size_t>(std::max(0, self->hbar_->value()));
    self->redraw();
  }

  std::function<void()> on_change_;
  std::function<void()> on_copy_;
  std::function<void(std::size_t, std::size_t)> on_click_character_;
  Fl_Scrollbar* vbar_;
  Fl_Scrollbar* hbar_;
  LineSource line_;
  std::size_t count_ = 0;
  std::size_t top_ = 0;      // the first line in view
  std::size_t current_ = 0;
  std::size_t left_ = 0;     // the first column in view
  std::size_t widest_ = 0;   // the longest line drawn so far
  unsigned long generation_ = 0;
  int text_size_ = 13;
  Fl_Color text_color_ = FL_BLACK;
};

class LineView : public FltkWidget {
 public:
  LineView(FltkWidget* parent, std::function<void()> on_change)
      : FltkWidget(parent), area_{Make<LineArea>(std::move(on_change))} {
    AddTo(parent, *area_.w);
  }
  Fl_Widget& widget() override { return *area_.w; }

  // A view has no caption of its own to show.
  void SetCaption(std::string_view) override {}

  void SetFont(const TFont& font) override {
    area_.w->SetText(fltk::Scaled(font.PixelHeight()), FlColor(font.color));
  }

  void SetLines(std::size_t count, LineSource line) override { area_.w->SetLines(count, std::move(line)); }
  std::size_t CurrentLine() const override { return area_.w->Current(); }
  void SetCurrentLine(std::size_t index) override { area_.w->SetCurrent(index); }
  void ShowCharacters(std::size_t first, std::size_t last) override { area_.w->ShowCharacters(first, last); }
  void ShowLines(std::size_t first, std::size_t last) override { area_.w->ShowLines(first, last); }
  void SetOnChange(std::function<void()> handler) override { area_.w->SetOnChange(std::move(handler)); }
  void SetOnCopy(std::function<void()> handler) override { area_.w->SetOnCopy(std::move(handler)); }
  void SetOnClickCharacter(std::function<void(std::size_t, std::size_t)> handler) override {
    area_.w->SetOnClickCharacter(std::move(handler));
  }

 private:
  Child<LineArea> area_;
};

}  // namespace

std::unique_ptr<Widget> MakeLineView(FltkWidget* parent, std::function<void()> on_change) {
  return std::make_unique<LineView>(parent, std::move(on_change));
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

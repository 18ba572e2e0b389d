/* controls.cpp -- the form, its panels and its controls, over the native backend */
#include "forms/controls.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "forms/clipboard.h"
#include "forms/layout.h"
#include "forms/native.h"
#include "forms/picture.h"
#include "forms/placement.h"
#include "forms/text.h"

namespace forms {

namespace {

// Fonts reach the window system only through here, so that a control following
// its parent's font changes with it.
void SendFont(TControl& control) {
  control.Native().SetFont(control.Font());
  if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    for (const auto& child : container->Controls()) {
      // A child whose ParentFont() is false is skipped with everything below it.
      if (child->ParentFont()) SendFont(*child);
    }
  }
}

// Visibility reaches the window system only through here: each control whose
// showing changes is told, a container before its controls as it goes and
// after them as it comes back, so that a container never shows while its
// controls are still to be told. Controls hidden themselves stay hidden.
void SendShowing(TControl& control, bool showing) {
  if (showing) {
    if (auto* container = dynamic_cast<TWinControl*>(&control)) {
      for (const auto& child : container->Controls()) {
        if (child->Visible()) SendShowing(*child, true);
      }
    }
  }
  control.Native().SetVisible(showing);
  if (!showing) {
    if (auto* container = dynamic_cast<TWinControl*>(&control)) {
      for (const auto& child : container->Controls()) {
        if (child->Visible()) SendShowing(*child, false);
      }
    }
  }
}

// The control of `control`'s own (itself or inside it) that has the focus;
// the innermost one, or null.
TControl* FocusedIn(TControl& control) {
  if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    for (const auto& child : container->Controls()) {
      if (TControl* focused = FocusedIn(*child)) return focused;
    }
  }
  return control.Native().HasFocus() ? &control : nullptr;
}

// The order Tab visits the controls of `container` in, as both backends
// arrange it (ApplyTabOrder): the containers that are no stop first, in the
// order they were made, then the stops by their tab order. A container is
// entered, never focused itself.
void AppendTabStops(const TWinControl& container, std::vector<TControl*>& stops) {
  std::vector<TControl*> own;
  for (const auto& child : container.Controls()) {
    auto* inner = dynamic_cast<const TWinControl*>(child.get());
    if (child->TabOrder() >= 0) {
      own.push_back(child.get());
    } else if (inner) {
      AppendTabStops(*inner, stops);
    }
  }
  std::stable_sort(own.begin(), own.end(), [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TControl* stop : own) {
    if (auto* inner = dynamic_cast<const TWinControl*>(stop)) {
      AppendTabStops(*inner, stops);
    } else {
      stops.push_back(stop);
    }
  }
}

// A stop that shows, in no disabled container.
bool CanTakeFocus(const TControl& control) {
  if (control.TabOrder() < 0 || dynamic_cast<const TWinControl*>(&control) || !control.Showing()) return false;
  for (const TControl* c = &control; c; c = c->Parent()) {
    if (!c->Enabled()) return false;
  }
  return true;
}

// The next control after `from` in its form's tab order that can take the
// focus, going round from the last to the first; null when none can.
TControl* NextFocusable(TControl& from) {
  const TControl* root = &from;
  while (root->Parent()) root = root->Parent();
  std::vector<TControl*> stops;
  if (auto* form = dynamic_cast<const TWinControl*>(root)) AppendTabStops(*form, stops);
  const auto at = std::find(stops.begin(), stops.end(), &from);
  // A control that is no stop (focused by a click) is followed by the first stop.
  const std::size_t start = at == stops.end() ? stops.size() : static_cast<std::size_t>(at - stops.begin());
  for (std::size_t step = 1; step <= stops.size(); ++step) {
    TControl* next = stops[(start + step) % stops.size()];
    if (next != &from && CanTakeFocus(*next)) return next;
  }
  return nullptr;
}

}  // namespace

// --- TControl ---------------------------------------------------------------

TControl::TControl(TWinControl* parent, std::unique_ptr<native::Widget> native)
    : TComponent(parent), parent_(parent), native_(std::move(native)) {
  if (parent_) native_->SetFont(parent_->Font());
  // Made inside a hidden container, the control is told it does not show.
  if (parent_ && !parent_->Showing()) native_->SetVisible(false);
}

TControl::~TControl() = default;

void TControl::SetBounds(const TRect& rect) {
  // The rectangle and the parent's client size of this moment go together: AlignControls measures
  // later moves from the pair. The parent must therefore have its own bounds before its children
  // are given theirs.
  designed_ = rect;
  designed_parent_ = parent_ ? parent_->ClientSize() : TSize{};
  Place(rect);
}

// The bounds are stored first because both the origin sent to the children and their parent's
// client size derive from them. Aligning the children calls Place on each one, so one call updates
// the whole tree below this control.
void TControl::Place(const TRect& rect, bool to_window_system) {
  bounds_ = rect;
  if (to_window_system) {
    // The form's own client area is the origin: panels add theirs up to it.
    int left = 0, top = 0;
    // The walk stops at the form, which has no parent and whose place on the screen must not be
    // added. A panel at (5, 5) inside a panel at (10, 20) gives its children the origin (15, 25).
    for (const TControl* p = parent_; p && p->parent_; p = p->parent_) {
      left += p->bounds_.left;
      top += p->bounds_.top;
    }
    native_->SetOrigin(left, top);
    native_->SetBounds(rect);
  }
  // Children follow their container's new size, and are sent their new origin.
  if (auto* container = dynamic_cast<TWinControl*>(this)) container->AlignControls();
}

void TControl::SetAnchors(TAnchors anchors) {
  anchors_ = anchors & (akLeft | akTop | akRight | akBottom);
  // The present bounds become the design, so changing anchors moves nothing by itself; later
  // resizes count from where the control stands now, not from the last rectangle given to
  // SetBounds.
  designed_ = bounds_;
  designed_parent_ = parent_ ? parent_->ClientSize() : TSize{};
}

void TControl::SetEnabled(bool enabled) {
  enabled_ = enabled;
  native_->SetEnabled(enabled);
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

void TControl::SetVisible(bool visible) {
  if (!parent_) throw Exception("a form is shown by Show and hidden by Close");
  const bool before = Showing();
  // Found before the flag changes: a control that no longer shows has no focus to give.
  TControl* focused = before && !visible ? FocusedIn(*this) : nullptr;
  visible_ = visible;
  if (Showing() == before) return;
  // The focus goes on before the control goes, so that the window system never
  // puts it anywhere of its own choosing in between.
  TControl* next = focused ? NextFocusable(*focused) : nullptr;
  if (next) next->Native().TakeFocus();
  SendShowing(*this, visible);
  if (focused && !next) {
    TControl* form = this;
    while (form->parent_) form = form->parent_;
    form->Native().TakeFocus();
  }
}

void TControl::SetCaption(std::string_view text) {
  caption_ = std::string(text);
  native_->SetCaption(caption_);
}

const TFont& TControl::Font() const {
  // The control's own font wins; otherwise the search climbs the parents to the first one set, and
  // ends at kDefaultFont when none is.
  if (font_) return *font_;
  return parent_ ? parent_->Font() : kDefaultFont;
}

void TControl::SetFont(const TFont& font) {
  // Stored before sending, because SendFont reads it back through Font().
  font_ = font;
  SendFont(*this);
}

// Only noted here: the window system learns of it when ApplyTabOrder runs on the parent.
void TControl::SetTabOrder(int position) { tab_order_ = position; }

// --- TWinControl ------------------------------------------------------------

TWinControl::~TWinControl() {
  // Children go before the native container that holds theirs.
  while (!children_.empty()) children_.pop_back();
}

// Each child is computed from its designed rectangle and not from its last bounds, so successive
// resizes do not build on one another. A child that is itself a container aligns its own children
// from within Place.
void TWinControl::AlignControls() {
  const TSize client = ClientSize();
  for (const auto& child : children_) {
    child->Place(Anchored(child->designed_, child->anchors_, child->designed_parent_, client));
  }
}

// Works on direct children only, so each container needs its own call. A negative tab order leaves
// a child out; the others are sorted, handed to the container as a list, then chained one after
// another.
void TWinControl::ApplyTabOrder() {
  std::vector<TControl*> stops;
  for (const auto& child : children_) {
    if (child->TabOrder() >= 0) stops.push_back(child.get());
  }
  // Stable, so children with equal numbers keep the order of children_: orders 2, 0, 2 give the
  // second child, then the first, then the third.
  std::stable_sort(stops.begin(), stops.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  std::vector<native::Widget*> natives;
  for (TControl* stop : stops) natives.push_back(&stop->Native());
  Native().ArrangeTabOrder(natives);
  for (std::size_t i = 0; i < natives.size(); ++i) {
    natives[i]->FollowInTabOrder(i > 0 ? natives[i - 1] : nullptr);
  }
}

// --- The controls -------------------------------------------------------------

TPanel::TPanel(TWinControl& parent)
    : TWinControl(&parent, native::CreateWidget(native::Kind::Panel, &parent.Native(), {})) {}

void TPanel::SetLabel(const TLabel& label) {
  // Only a direct child passes; a label inside a nested panel is refused as well.
  if (label.Parent() != this) throw Exception("a panel is named by a label of its own");
  Native().SetLabel(label.Native());
}

TLabel::TLabel(TWinControl& parent)
    : TControl(&parent, native::CreateWidget(native::Kind::Label, &parent.Native(), {})) {}

TRadioButton::TRadioButton(TWinControl& parent)
    : TControl(&parent,
               native::CreateWidget(native::Kind::RadioButton, &parent.Native(), {})) {}

bool TRadioButton::Checked() const { return Native().Checked(); }

void TRadioButton::SetChecked(bool checked) { Native().SetChecked(checked); }

TEdit::TEdit(TWinControl& parent)
    : TControl(&parent, native::CreateWidget(native::Kind::Edit, &parent.Native(), {})) {
  // The lambda looks at OnChange when the event comes, so the handler may be set, replaced or
  // cleared at any time after construction.
  Native().SetOnChange([this] { if (OnChange) OnChange(this); });
  Native().SetOnReturn([this] { if (OnReturn) OnReturn(this); });
}

std::string TEdit::Text() const { return Native().Text(); }

void TEdit::AddContextMenuItem(std::string_view caption, std::function<void()> handler) {
  // An empty handler adds no item at all, rather than an item that could not be carried out.
  if (!handler) return;
  native::AddContextMenuItem(Native(), std::string(caption), std::move(handler));
}

// A message of millions of characters is held once, by the field.
void TEdit::SetText(std::string_view text) { Native().SetCaption(text); }

void TEdit::Announce() { Native().Announce(); }

void TLabel::Announce() { Native().Announce(); }

TButton::TButton(TWinControl& parent)
    : TControl(&parent, native::CreateWidget(native::Kind::Button, &parent.Native(),
                                             [this] { if (OnClick) OnClick(this); })) {}

TCheckBox::TCheckBox(TWinControl& parent)
    : TControl(&parent, native::CreateWidget(native::Kind::CheckBox, &parent.Native(), {})) {
  // A check box reports through OnClick as a button does, but is fed by the widget's change
  // notice, not by the callback a button gives to CreateWidget.
  Native().SetOnChange([this] { if (OnClick) OnClick(this); });
}

bool TCheckBox::Checked() const { return Native().Checked(); }

void TCheckBox::SetChecked(bool checked) { Native().SetChecked(checked); }

TComboBox::TComboBox(TWinControl& parent)
    : TControl(&parent, native::CreateWidget(native::Kind::ComboBox, &parent.Native(), {})) {
  Native().SetOnChange([this] { if (OnChange) OnChange(this); });
}

void TComboBox::SetItems(std::vector<std::string> items) {
  // The list is kept here because its size bounds the indexes in ItemIndex and SetItemIndex.
  items_ = std::move(items);
  Native().SetItems(items_);
}

int TComboBox::ItemIndex() const {
  const int index = Native().ItemIndex();
  // The sign is tested before the cast, which would turn -1 into a huge size. Any index outside
  // items_ is reported as -1, no choice.
  return index >= 0 && static_cast<std::size_t>(index) < items_.size() ? index : -1;
}

void TComboBox::SetItemIndex(int index) {
  const bool inside = index >= 0 && static_cast<std::size_t>(index) < items_.size();
  Native().SetItemIndex(inside ? index : -1);
}

// --- TLineView -------------------------------------------------------------------

namespace {

// Plain whole lines from a function.
class WholeLines : public TLineSource {
 public:
  WholeLines(std::size_t count, TLineView::TLineText line) : count_(count), line_(std::move(line)) {}
  std::size_t LineCount() const override { return count_; }
  std::size_t LineWidth(std::size_t line) const override { return Line(line).size(); }
  TLineSlice Slice(std::size_t line, std::size_t first, std::size_t count) const override {
    const std::string& text = Line(line);
    // substr throws when it starts past the end, which happens when the view is scrolled sideways
    // beyond a short line. A count running past the end needs no test, as substr cuts it.
    if (first >= text.size()) return {};
    return {text.substr(first, count), {}, false};
  }

 private:
  // A row is drawn by its width and then its slice: the line is made once.
  const std::string& Line(std::size_t line) const {
    // Only the last line asked for is kept, and the reference returned holds until another one is
    // asked for. kept_ is needed because kept_line_ starts at 0, which is also a real line. If
    // line_ throws, the line kept before stays valid.
    if (!kept_ || kept_line_ != line) {
      kept_text_ = line_(line);
      kept_line_ = line;
      kept_ = true;
    }
    return kept_text_;
  }

  std::size_t count_;
  TLineView::TLineText line_;
  mutable bool kept_ = false;
  mutable std::size_t kept_line_ = 0;
  mutable std::string kept_text_;
};

}  // namespace

// What the backend draws and reports, answered by the view.
class TLineView::Reports : public native::LineViewModel {
 public:
  explicit Reports(TLineView& view) : view_(view) {}

  std::size_t Count() const override { return view_.count_; }
  std::size_t Top() const override { return view_.top_; }
  std::size_t Left() const override { return view_.left_; }
  std::size_t Current() const override { return view_.current_; }
  std::size_t ScrollWidth() const override { return view_.ScrollWidth(); }
  unsigned long Generation() const override { return view_.generation_; }
  TLineSlice Row(std::size_t line, std::size_t count) const override {
    if (line >= view_.count_) return {};
    // Widths are learned as rows are drawn, so a long source is never measured from end to end;
    // widest_ only grows until SetSource resets it.
    view_.widest_ = std::max(view_.widest_, view_.source_->LineWidth(line));
    return view_.Slice(line, view_.left_, count);
  }
  std::size_t LineWidth(std::size_t line) const override {
    return line < view_.count_ ? view_.source_->LineWidth(line) : 0;
  }
  std::string LineText(std::size_t line) const override { return view_.LineText(line); }

  void Measured(std::size_t rows, std::size_t columns) override {
    // At least one row and one column, even when the window has no room, because the scrolling
    // sums count on a non-empty page.
    view_.rows_ = std::max<std::size_t>(1, rows);
    view_.columns_ = std::max<std::size_t>(1, columns);
    // A new size can leave the current line out of view or left_ past its range; these two calls
    // bring both back within bounds.
    view_.KeepCurrentInView();
    view_.ScrollSidewaysTo(view_.left_);
  }

  void Pressed(native::LineKey key) override {
    TLineView& v = view_;
    // A page is one line short of the window, so that one line of the old page stays in sight: 20
    // rows move by 19. A window of one row still moves by 1.
    const std::size_t page = v.rows_ > 1 ? v.rows_ - 1 : 1;
    switch (key) {
      case native::LineKey::kUp: v.MoveByUser(v.current_ > 0 ? v.current_ - 1 : 0); break;
      case native::LineKey::kDown: v.MoveByUser(v.current_ + 1); break;
      case native::LineKey::kPageUp: v.MoveByUser(v.current_ > page ? v.current_ - page : 0); break;
      // The step is capped at count_ to bound the sum; MoveByUser then brings an index past the
      // end back to the last line.
      case native::LineKey::kPageDown: v.MoveByUser(v.current_ + std::min(page, v.count_)); break;
      case native::LineKey::kHome: v.MoveByUser(0); break;
      case native::LineKey::kEnd: v.MoveByUser(v.count_ ? v.count_ - 1 : 0); break;
      case native::LineKey::kLeft: v.ScrollSidewaysTo(v.left_ > kSidewaysStep ? v.left_ - kSidewaysStep : 0); break;
      case native::LineKey::kRight: v.ScrollSidewaysTo(v.left_ + kSidewaysStep); break;
      case native::LineKey::kCopy:
        // OnCopy, when set, decides the text even if the view has no lines. Without it the whole
        // current line is copied, including the columns scrolled out of sight.
        if (v.OnCopy) {
          CopyAsked(v.OnCopy());
        } else if (v.count_ != 0) {
          CopyAsked(v.LineText(v.current_));
        }
        break;
    }
  }

  void Clicked(std::size_t row, std::size_t column, bool character) override {
    TLineView& v = view_;
    // Rows and columns come from the window system: bounded before any sum.
    if (v.count_ == 0 || row >= v.count_ - v.top_ || row > v.rows_) return;
    // Worked out before MoveByUser, which may scroll: row may equal rows_, a line partly shown at
    // the bottom, and bringing it into view changes top_.
    const std::size_t line = v.top_ + row;
    v.MoveByUser(line);
    if (!character || !v.OnClickCharacter || column > v.columns_) return;
    // The handler may replace the source: the line's width is read before.
    if (line >= v.count_) return;
    const std::size_t at = v.left_ + column;
    // A click beyond the end of a line still selects the line but names no character.
    if (at < v.source_->LineWidth(line)) v.OnClickCharacter(line, at);
  }

  void Picked(std::size_t line) override { view_.MoveByUser(line); }

  // Moves the window and not the current line, which may therefore scroll out of sight. Negative
  // amounts go up or left, positive ones down or right; one notch down moves three lines.
  void Wheeled(int rows, int columns) override {
    TLineView& v = view_;
    if (rows < 0) {
      // Widened before the sign is changed, since the negative of the smallest int does not fit in
      // an int.
      const auto up = static_cast<std::size_t>(-static_cast<long long>(rows)) * kWheelRows;
      v.ScrollTo(v.top_ > up ? v.top_ - up : 0);
    } else if (rows > 0) {
      v.ScrollTo(v.top_ + std::min(static_cast<std::size_t>(rows) * kWheelRows, v.count_));
    }
    if (columns < 0) {
      const auto back = static_cast<std::size_t>(-static_cast<long long>(columns)) * kSidewaysStep;
      v.ScrollSidewaysTo(v.left_ > back ? v.left_ - back : 0);
    } else if (columns > 0) {
      v.ScrollSidewaysTo(v.left_ + std::min(static_cast<std::size_t>(columns) * kSidewaysStep, v.ScrollWidth()));
    }
  }

  void ScrolledTo(std::size_t top) override { view_.ScrollTo(top); }
  void ScrolledSidewaysTo(std::size_t left) override { view_.ScrollSidewaysTo(left); }

 private:
  static constexpr std::size_t kWheelRows = 3;     // lines a notch of the wheel scrolls
  static constexpr std::size_t kSidewaysStep = 4;  // columns Left, Right and the wheel scroll

  TLineView& view_;
};

TLineView::TLineView(TWinControl& parent)
    : TLineView(parent, native::CreateWidget(native::Kind::LineView, &parent.Native(), {})) {}

TLineView::TLineView(TWinControl& parent, std::unique_ptr<native::Widget> native)
    : TControl(&parent, std::move(native)), reports_(std::make_unique<Reports>(*this)) {
  // The widget is given a bare pointer; reports_ stays the owner, so the destructor has to take
  // the pointer back.
  Native().SetLineViewModel(reports_.get());
}

// The widget belongs to the base class and outlives reports_, a member of this one, so the pointer
// is cleared while its target still exists.
TLineView::~TLineView() { Native().SetLineViewModel(nullptr); }

// Keeps the reader's place as far as the new source allows, but goes back to the left edge and
// forgets the widths, which belonged to the old lines. The generation grows even when the same
// source is given again. A null source empties the view.
void TLineView::SetSource(std::shared_ptr<const TLineSource> source) {
  source_ = std::move(source);
  // A copy of the count, used as the bound for line indexes; when the source's own count changes,
  // Refresh must be called to take it in.
  count_ = source_ ? source_->LineCount() : 0;
  ++generation_;
  widest_ = 0;
  left_ = 0;
  current_ = count_ ? std::min(current_, count_ - 1) : 0;
  top_ = std::min(top_, current_);
  KeepCurrentInView();
  Changed();
}

void TLineView::SetLines(std::size_t count, TLineText line) {
  // Without a function there is nothing to ask for text, so the view is emptied whatever `count`
  // says.
  if (!line) {
    SetSource(nullptr);
    return;
  }
  SetSource(std::make_shared<WholeLines>(count, std::move(line)));
}

std::string TLineView::LineText(std::size_t line) const {
  // count_ is 0 when there is no source, so this test also guards the use of source_ below.
  if (line >= count_) return {};
  return source_->Slice(line, 0, source_->LineWidth(line)).text;
}

TLineSlice TLineView::Slice(std::size_t line, std::size_t first, std::size_t count) const {
  if (line >= count_) return {};
  TLineSlice slice = source_->Slice(line, first, count);
  // A source's slip never reaches a backend: the text is cut to what was asked.
  if (slice.text.size() > count) slice.text.resize(count);
  return slice;
}

// A move by the program: unlike MoveByUser it does not call OnCurrentLineChange, so a handler of
// that event can use it without being called again. An index past the end means the last line.
void TLineView::SetCurrentLine(std::size_t index) {
  if (count_ == 0) return;
  current_ = std::min(index, count_ - 1);
  KeepCurrentInView();
  Changed();
}

// Shows the lines from `first` up to but not including `last`, without touching the current line.
// Nothing moves if they are already in view.
void TLineView::ShowLines(std::size_t first, std::size_t last) {
  if (count_ == 0) return;
  first = std::min(first, count_ - 1);
  // Makes the range hold at least one line. `first` is below count_ by now, which keeps the bounds
  // of clamp in order.
  last = std::clamp(last, first + 1, count_);
  if (first >= top_ && last - top_ <= rows_) return;
  ScrollTo(first < top_ || last - first >= rows_ ? first : last - rows_);
}

// The sideways counterpart of ShowLines, with `last` again excluded. A reversed range is taken as
// the single place `first`.
void TLineView::ShowCharacters(std::size_t first, std::size_t last) {
  if (last < first) last = first;
  widest_ = std::max(widest_, last);
  if (first >= left_ && last - left_ <= columns_) return;
  const std::size_t width = last - first;
  // Leaves up to a quarter of the window before the range, less if that would push its end out. In
  // 80 columns, characters 100 to 110 get a lead of 20 and left becomes 80; a range of 70 gets 10,
  // and one wider than the window none.
  const std::size_t lead = width < columns_ ? std::min(columns_ / 4, columns_ - width) : 0;
  const std::size_t left = first > lead ? first - lead : 0;
  // The lines there may not be drawn yet: the sideways range reaches them.
  widest_ = std::max(widest_, left + std::min(columns_, SIZE_MAX - left));
  ScrollSidewaysTo(left);
}

void TLineView::KeepCurrentInView() {
  if (current_ < top_) {
    ScrollTo(current_);
  } else if (current_ - top_ >= rows_) {
    ScrollTo(current_ - rows_ + 1);
  } else {
    // Not idle: ScrollTo bounds top_ again, which matters after rows_ or count_ has changed.
    ScrollTo(top_);
  }
}

void TLineView::ScrollTo(std::size_t top) {
  // The last page stays full: 100 lines in 20 rows stop at top 80, and fewer lines than rows stay
  // at 0.
  const std::size_t max_top = count_ > rows_ ? count_ - rows_ : 0;
  top_ = std::min(top, max_top);
  Changed();
}

void TLineView::ScrollSidewaysTo(std::size_t left) {
  const std::size_t width = ScrollWidth();
  // The subtraction relies on ScrollWidth() never being less than columns_; a smaller value would
  // wrap and lift the limit.
  left_ = std::min(left, width - columns_);
  Changed();
}

void TLineView::MoveByUser(std::size_t index) {
  if (count_ == 0) return;
  index = std::min(index, count_ - 1);
  // Staying on the same line is no change, so Down on the last line does not call the handler.
  if (index == current_) return;
  current_ = index;
  KeepCurrentInView();
  // Called last, when current_ and top_ are settled, because the handler may come back into the
  // view, even to replace its source.
  if (OnCurrentLineChange) OnCurrentLineChange(this);
}

void TLineView::Changed() { Native().LineViewChanged(); }

void TLineView::Refresh() {
  // A different count makes the source be taken as new, which bounds the current line again and
  // resets the sideways position. With the same count the position stays and the view is only told
  // to redraw.
  if (source_ && source_->LineCount() != count_) {
    SetSource(source_);
    return;
  }
  Changed();
}

// --- TForm --------------------------------------------------------------------

namespace {

std::string Ansi(std::string_view utf8) {
  if (auto text = AnsiFromUtf8(utf8)) return *text;
  // Thrown from the form's constructor, so a caption that cannot be converted stops the form from
  // being made instead of showing altered text.
  throw Exception("layout text has no single-byte form: " + std::string(utf8));
}

TControl* AddControl(TWinControl& parent, TControlKind kind) {
  switch (kind) {
    case TControlKind::Panel: return parent.Add<TPanel>();
    case TControlKind::Label: return parent.Add<TLabel>();
    case TControlKind::RadioButton: return parent.Add<TRadioButton>();
    case TControlKind::Edit: return parent.Add<TEdit>();
    case TControlKind::Button: return parent.Add<TButton>();
    case TControlKind::CheckBox: return parent.Add<TCheckBox>();
    case TControlKind::ComboBox: return parent.Add<TComboBox>();
    case TControlKind::LineView: return parent.Add<TLineView>();
    case TControlKind::Picture: return parent.Add<TPicture>();
  }
  throw Exception("unknown control kind");
}

}  // namespace

TForm::TForm(TComponent* owner, const TFormLayout& layout)
    : TWinControl(nullptr, native::CreateWidget(native::Kind::Form, nullptr, {})) {
  (void)owner;  // the application keeps its forms itself
  SetName(std::string(layout.name));
  SetFont(layout.font);
  SetColor(layout.color);
  SetBounds(layout.bounds);
  SetCaption(Ansi(layout.caption));

  std::vector<TWinControl*> containers{this};
  for (const TControlLayout& row : layout.controls) {
    auto* parent = row.parent.empty() ? this : dynamic_cast<TWinControl*>(FindControl(row.parent));
    if (!parent) throw Exception("layout parent is not a container: " + std::string(row.parent));
    TControl* control = AddControl(*parent, row.kind);
    control->SetName(std::string(row.name));
    if (row.font) control->SetFont(*row.font);
    control->SetBounds(row.bounds);
    control->SetCaption(Ansi(row.caption));
    control->SetTabOrder(row.tab_order);
    control->SetAnchors(row.anchors);
    if (!row.visible) control->SetVisible(false);
    if (auto* container = dynamic_cast<TWinControl*>(control)) containers.push_back(container);
  }
  for (TWinControl* container : containers) container->ApplyTabOrder();
  if (layout.resizable) {
    least_ = {layout.bounds.width, layout.bounds.height};
    Native().SetResizable(least_, [this](TSize outer) { Resized(outer); });
  }
}

// The border counts on both sides, the caption at the top only.
TSize TForm::ClientSize() const {
  return {Width() - 2 * kFrameBorder, Height() - kFrameCaption - 2 * kFrameBorder};
}

void TForm::Resized(TSize outer) {
  // Below its least size (a window manager that ignores the hint) the form's
  // controls stay as designed and are cut off, never squeezed.
  constexpr int kMost = 1 << 20;
  // The upper bound is raised to the least size when that is larger, as clamp needs its bounds in
  // order.
  const int width = std::clamp(outer.width, least_.width, std::max(least_.width, kMost));
  const int height = std::clamp(outer.height, least_.height, std::max(least_.height, kMost));
  // False because the window system already has this size. That holds for the form alone: the
  // children are still sent their new bounds.
  Place({Left(), Top(), width, height}, false);
}

// The constructor does not call this, so it has to be called once the form is built. Rows without
// a bind function are passed over.
void TForm::BindControls(const TFormLayout& layout) {
  for (const TControlLayout& row : layout.controls) {
    if (row.bind) row.bind(*this, *FindControl(row.name));
  }
}

void TForm::SetColor(TColor color) {
  color_ = color;
  Native().SetColor(color);
}

void TForm::Show() { Native().Show(); }

void TForm::Close() { Native().Close(); }

void TForm::AddShortcut(TShortCut key, std::function<void()> handler) {
  if (!handler) return;
  native::AddShortcut(Native(), key, std::move(handler));
}

void TForm::AddSystemMenuItem(std::string_view caption, std::function<void()> handler) {
  if (!handler) return;
  native::AddSystemMenuItem(Native(), std::string(caption), std::move(handler));
}

// Looks at all direct children of a container before opening the nested ones, and returns the
// first match, so a name should be used once in a form. It throws instead of returning null, which
// is why callers use the result untested.
TControl* TForm::FindControl(std::string_view name) const {
  std::vector<const TWinControl*> pending{this};
  while (!pending.empty()) {
    const TWinControl* container = pending.back();
    pending.pop_back();
    for (const auto& child : container->Controls()) {
      if (child->Name() == name) return child.get();
      if (auto* inner = dynamic_cast<const TWinControl*>(child.get())) pending.push_back(inner);
    }
  }
  throw Exception("no control named " + std::string(name));
}

}  // namespace forms

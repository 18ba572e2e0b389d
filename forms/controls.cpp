/* controls.cpp -- the form, its panels and its controls, over the native backend */
#include "forms/controls.h"

#include <algorithm>
#include <utility>

#include "forms/clipboard.h"
#include "forms/layout.h"
#include "forms/native.h"
#include "forms/text.h"

namespace forms {

namespace {

// Fonts reach the window system only through here, so that a control following
// its parent's font changes with it.
void SendFont(TControl& control) {
  control.Native().SetFont(control.Font());
  if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    for (const auto& child : container->Controls()) {
      if (child->ParentFont()) SendFont(*child);
    }
  }
}

}  // namespace

// --- TControl ---------------------------------------------------------------

TControl::TControl(TWinControl* parent, std::unique_ptr<native::Widget> native)
    : TComponent(parent), parent_(parent), native_(std::move(native)) {
  if (parent_) native_->SetFont(parent_->Font());
}

TControl::~TControl() = default;

void TControl::SetBounds(const TRect& rect) {
  bounds_ = rect;
  // The form's own client area is the origin: panels add theirs up to it.
  int left = 0, top = 0;
  for (const TControl* p = parent_; p && p->parent_; p = p->parent_) {
    left += p->bounds_.left;
    top += p->bounds_.top;
  }
  native_->SetOrigin(left, top);
  native_->SetBounds(rect);
}

void TControl::SetCaption(std::string_view text) {
  caption_ = std::string(text);
  native_->SetCaption(caption_);
}

const TFont& TControl::Font() const {
  if (font_) return *font_;
  return parent_ ? parent_->Font() : kDefaultFont;
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  SendFont(*this);
}

void TControl::SetTabOrder(int position) { tab_order_ = position; }

// --- TWinControl ------------------------------------------------------------

TWinControl::~TWinControl() {
  // Children go before the native container that holds theirs.
  while (!children_.empty()) children_.pop_back();
}

void TWinControl::ApplyTabOrder() {
  std::vector<TControl*> stops;
  for (const auto& child : children_) {
    if (child->TabOrder() >= 0) stops.push_back(child.get());
  }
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
    : TControl(&parent, native::CreateWidget(native::Kind::Edit, &parent.Native(), {})) {}

std::string TEdit::Text() const { return Native().Text(); }

void TEdit::AddContextMenuItem(std::string_view caption, std::function<void()> handler) {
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
  Native().SetOnChange([this] { if (OnClick) OnClick(this); });
}

bool TCheckBox::Checked() const { return Native().Checked(); }

void TCheckBox::SetChecked(bool checked) { Native().SetChecked(checked); }

TComboBox::TComboBox(TWinControl& parent)
    : TControl(&parent, native::CreateWidget(native::Kind::ComboBox, &parent.Native(), {})) {
  Native().SetOnChange([this] { if (OnChange) OnChange(this); });
}

void TComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  Native().SetItems(items_);
}

int TComboBox::ItemIndex() const {
  const int index = Native().ItemIndex();
  return index >= 0 && static_cast<std::size_t>(index) < items_.size() ? index : -1;
}

void TComboBox::SetItemIndex(int index) {
  const bool inside = index >= 0 && static_cast<std::size_t>(index) < items_.size();
  Native().SetItemIndex(inside ? index : -1);
}

TLineView::TLineView(TWinControl& parent)
    : TControl(&parent, native::CreateWidget(native::Kind::LineView, &parent.Native(), {})) {
  Native().SetOnChange([this] { if (OnCurrentLineChange) OnCurrentLineChange(this); });
  Native().SetOnCopy([this] {
    if (OnCopy) {
      CopyAsked(OnCopy());
    } else if (count_ != 0) {
      CopyAsked(source_(CurrentLine()));
    }
  });
  Native().SetOnClickCharacter([this](std::size_t line, std::size_t index) {
    if (line < count_ && OnClickCharacter) OnClickCharacter(line, index);
  });
}

void TLineView::SetLines(std::size_t count, TLineSource line) {
  if (!line) count = 0;
  count_ = count;
  source_ = line;
  Native().SetLines(count, std::move(line));
}

std::size_t TLineView::CurrentLine() const { return count_ ? Native().CurrentLine() : 0; }

void TLineView::ShowLines(std::size_t first, std::size_t last) {
  if (count_ == 0) return;
  first = std::min(first, count_ - 1);
  last = std::clamp(last, first + 1, count_);
  Native().ShowLines(first, last);
}

void TLineView::ShowCharacters(std::size_t first, std::size_t last) {
  if (last < first) last = first;
  Native().ShowCharacters(first, last);
}

void TLineView::SetCurrentLine(std::size_t index) {
  if (count_ == 0) return;
  Native().SetCurrentLine(std::min(index, count_ - 1));
}

// --- TForm --------------------------------------------------------------------

namespace {

std::string Ansi(std::string_view utf8) {
  if (auto text = AnsiFromUtf8(utf8)) return *text;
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
    if (auto* container = dynamic_cast<TWinControl*>(control)) containers.push_back(container);
  }
  for (TWinControl* container : containers) container->ApplyTabOrder();
}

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

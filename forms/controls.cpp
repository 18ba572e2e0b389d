/* controls.cpp -- the form, its panels and its controls, over the native backend */
#include "forms/controls.h"

#include <algorithm>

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

void TEdit::Announce() { Native().Announce(); }

TButton::TButton(TWinControl& parent)
    : TControl(&parent, native::CreateWidget(native::Kind::Button, &parent.Native(),
                                             [this] { if (OnClick) OnClick(this); })) {}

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

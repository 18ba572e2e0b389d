/* check_box.cpp -- the check box on FLTK */
#include <FL/Fl_Check_Button.H>

#include "forms/fltk/widget_base.h"

namespace forms::native {

namespace {

class CheckButton : public Fl_Check_Button {
 public:
  // Fl_Button's constructor sets this flag, which makes '&' in a label a shortcut mark; clear_flag
  // is protected, hence the subclass.
  CheckButton() : Fl_Check_Button(0, 0, 1, 1) { clear_flag(SHORTCUT_LABEL); }
};

class CheckBox : public FltkWidget {
 public:
  CheckBox(FltkWidget* parent, std::function<void()> on_change)
      : FltkWidget(parent), button_{Make<CheckButton>()}, on_change_(std::move(on_change)) {
    // FLTK keeps `this` as a bare pointer, so the box must outlive any callback from its button.
    button_.w->callback(Trampoline, this);
    button_.w->when(FL_WHEN_CHANGED);
    AddTo(parent, *button_.w);
  }
  Fl_Widget& widget() override { return *button_.w; }

  bool Checked() const override { return button_.w->value() != 0; }
  // FLTK's value() runs no callback: a state set by the program does not reach on_change_, only
  // the user's clicks do.
  void SetChecked(bool checked) override { button_.w->value(checked ? 1 : 0); }
  void SetOnChange(std::function<void()> handler) override { on_change_ = std::move(handler); }

 private:
  static void Trampoline(Fl_Widget*, void* self) {
    auto* box = static_cast<CheckBox*>(self);
    // Calling an empty std::function would throw, so a box without a handler does nothing.
    if (box->on_change_) fltk::RunHandler(box->on_change_);
  }

  Child<CheckButton> button_;
  std::function<void()> on_change_;
};

}  // namespace

std::unique_ptr<Widget> MakeCheckBox(FltkWidget* parent, std::function<void()> on_change) {
  return std::make_unique<CheckBox>(parent, std::move(on_change));
}

}  // namespace forms::native

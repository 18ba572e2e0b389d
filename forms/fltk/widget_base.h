/* widget_base.h -- what every FLTK control of the toolkit is built on */
#ifndef VORELK_FORMS_FLTK_WIDGET_BASE_H
#define VORELK_FORMS_FLTK_WIDGET_BASE_H

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/fltk/backend.h"
#include "forms/native.h"
#include "forms/placement.h"
#include "forms/text.h"

namespace forms::native {

inline Fl_Color FlColor(TColor c) { return fl_rgb_color(c.red, c.green, c.blue); }

// FLTK reads '@' in any label as a symbol and '&' in a button's as a shortcut
// mark; captions are plain text, so both are doubled.
inline std::string LabelText(std::string_view ansi, bool shortcut_marks) {
  std::string label;
  for (char c : Utf8FromAnsi(ansi)) {
    if (c == '@' || (c == '&' && shortcut_marks)) label.push_back(c);
    label.push_back(c);
  }
  return label;
}

// Every FLTK widget here sits inside the widget of its parent control.
class FltkWidget : public Widget {
 public:
  explicit FltkWidget(FltkWidget* parent) : parent_(parent) {
    if (parent_) parent_->children_.push_back(this);
  }
  ~FltkWidget() override {
    // Children go before their container, so a parent is still there.
    if (parent_) {
      auto& siblings = parent_->children_;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
  }

  virtual Fl_Widget& widget() = 0;

  // FLTK places widgets relative to the window, in screen pixels; the layout
  // places them relative to the parent's client area, in layout pixels.
  void SetBounds(const TRect& r) override {
    layout_ = r;
    int origin_left = 0, origin_top = 0;
    for (FltkWidget* p = parent_; p && p->parent_; p = p->parent_) {
      origin_left += p->layout_.left;
      origin_top += p->layout_.top;
    }
    const TScreenRect at = PlaceInForm(r, origin_left, origin_top, fltk::ScreenDpi());
    widget().resize(at.left, at.top, at.Width(), at.Height());
    // A group moves its children by its own step in screen pixels; each edge
    // of theirs rounds on its own where they now lie in the layout.
    for (FltkWidget* child : children_) child->SetBounds(child->layout_);
  }

  void SetCaption(std::string_view text) override {
    widget().copy_label(LabelText(text, false).c_str());
    widget().redraw();
  }

  void SetFont(const TFont& font) override {
    widget().labelfont(fltk::kSansFont);
    widget().labelsize(fltk::Scaled(font.PixelHeight()));
    widget().labelcolor(FlColor(font.color));
    widget().redraw();
  }

  void SetColor(TColor color) override {
    widget().color(FlColor(color));
    widget().redraw();
  }

  // FLTK greys an inactive widget and gives it no focus, clicks or keys.
  void SetEnabled(bool enabled) override {
    if (enabled) {
      widget().activate();
    } else {
      widget().deactivate();
    }
  }

  // FLTK neither draws a hidden widget nor gives it the focus, a click or Tab.
  // The accessibility module is told at once, not at its next comparison: a
  // child that left is told with the place it had.
  void SetVisible(bool visible) override {
    if (visible == (widget().visible() != 0)) return;
    if (visible) {
      widget().show();
    } else {
      widget().hide();
    }
    fltk::VisibilityChanged(widget());
  }

  bool HasFocus() const override {
    Fl_Widget* focus = Fl::focus();
    return focus && const_cast<FltkWidget*>(this)->widget().contains(focus);
  }

  void TakeFocus() override { widget().take_focus(); }

 protected:
  FltkWidget* parent_;
  TRect layout_{};
  std::vector<FltkWidget*> children_;
};

// Widgets are made outside any group and handed to their parent explicitly, so
// that FLTK's notion of a "current group" never decides where they go.
template <class W, class... Args>
std::unique_ptr<W> Make(Args&&... args) {
  Fl_Group* saved = Fl_Group::current();
  Fl_Group::current(nullptr);
  auto w = std::make_unique<W>(std::forward<Args>(args)...);
  Fl_Group::current(saved);
  return w;
}

inline void AddTo(FltkWidget* parent, Fl_Widget& child) {
  if (parent) parent->widget().as_group()->add(child);
}

// Removes a widget from its group before it is deleted, whatever deletes it first.
template <class W>
struct Child {
  std::unique_ptr<W> w;
  ~Child() {
    if (w && w->parent()) w->parent()->remove(*w);
  }
};

// The controls that live in files of their own; `on_change` runs on the user's
// changes (native.h's CreateWidget).
std::unique_ptr<Widget> MakeCheckBox(FltkWidget* parent, std::function<void()> on_change);
std::unique_ptr<Widget> MakeComboBox(FltkWidget* parent, std::function<void()> on_change);
std::unique_ptr<Widget> MakeLineView(FltkWidget* parent, std::function<void()> on_change);
std::unique_ptr<Widget> MakePicture(FltkWidget* parent);

}  // namespace forms::native

#endif

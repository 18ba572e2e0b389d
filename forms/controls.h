/* controls.h -- the form, its panels and its controls */
#ifndef VORELK_FORMS_CONTROLS_H
#define VORELK_FORMS_CONTROLS_H

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/exception.h"
#include "forms/types.h"

namespace forms {

namespace native {
class Widget;
}

class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler; `sender` is the control the event happened on.
using TNotifyEvent = std::function<void(TObject* sender)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner) : owner_(owner) {}
  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  TComponent* owner_;
  std::string name_;
};

class TWinControl;

// Texts are Windows-1252 (see text.h); geometry is in layout pixels relative to
// the parent's client area.
class TControl : public TComponent {
 public:
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }

  const TRect& BoundsRect() const { return bounds_; }
  void SetBounds(const TRect& rect);
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view text);

  // A control without a font of its own draws in its parent's, or in
  // kDefaultFont when it has no parent.
  const TFont& Font() const;
  void SetFont(const TFont& font);
  bool ParentFont() const { return !font_; }

  // Position among the parent's tab stops; -1 for controls that take no focus.
  int TabOrder() const { return tab_order_; }
  void SetTabOrder(int position);

  // The parent's edges the control follows when the parent is resized (types.h),
  // keeping the distances it has to them now (or when SetBounds next places it).
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);

  // A disabled control is greyed, takes no focus and ignores the mouse and keys.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  native::Widget& Native() const { return *native_; }

 protected:
  TControl(TWinControl* parent, std::unique_ptr<native::Widget> native);

  // Moves the control without changing where its anchors hold it from.
  void Place(const TRect& rect, bool to_window_system = true);

 private:
  friend class TWinControl;

  TWinControl* parent_;
  std::unique_ptr<native::Widget> native_;
  TRect bounds_{};
  // Where SetBounds last put the control, and the parent's client size then:
  // anchoring starts from these, so a shrink and a grow back land exactly.
  TRect designed_{};
  TSize designed_parent_{};
  TAnchors anchors_ = akLeft | akTop;
  bool enabled_ = true;
  std::string caption_;
  std::optional<TFont> font_;
  int tab_order_ = -1;
};

// A control that holds others and owns them.
class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  // Creates a child of kind T inside this control (T(*this, args...)); the
  // child lives as long as this.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto child = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T* raw = child.get();
    children_.push_back(std::move(child));
    return raw;
  }

  const std::vector<std::unique_ptr<TControl>>& Controls() const { return children_; }

  // Sends the children's tab orders to the window system (after they are set).
  void ApplyTabOrder();

  // The size of the area the children lie in: the control's own, a form's
  // less its frame.
  virtual TSize ClientSize() const { return {Width(), Height()}; }

  // Places each child where its anchors hold it in the present client size.
  void AlignControls();

 protected:
  using TControl::TControl;

 private:
  std::vector<std::unique_ptr<TControl>> children_;
};

class TLabel;

class TPanel : public TWinControl {
 public:
  explicit TPanel(TWinControl& parent);
  // Names the panel after `label`'s caption for assistive technology, as a
  // group box is named by its own: focus entering the panel's controls is
  // heard with it. `label` is one of the panel's own controls.
  void SetLabel(const TLabel& label);
};

class TLabel : public TControl {
 public:
  explicit TLabel(TWinControl& parent);
  // Has a screen reader read the caption now, as a status line that changed,
  // without moving the focus.
  void Announce();
};

class TRadioButton : public TControl {
 public:
  explicit TRadioButton(TWinControl& parent);
  // Checking one radio button clears the others of the same parent.
  bool Checked() const;
  void SetChecked(bool checked);
};

class TEdit : public TControl {
 public:
  explicit TEdit(TWinControl& parent);
  // The text as the user left it, one byte a character.
  std::string Text() const;
  // The field holds the text; Caption() keeps only the layout's first text.
  void SetText(std::string_view text);
  void Clear() { SetText({}); }
  // An entry of the field's context menu (right button, the Menu key,
  // Shift+F10), after the usual ones (edit_menu.h), which stay.
  void AddContextMenuItem(std::string_view caption, std::function<void()> handler);
  // Has a screen reader read the text now, as it reads a status line that
  // changed, without moving the focus.
  void Announce();
  // Return or keypad Enter in the field (with Shift or nothing else held);
  // without it they do nothing there.
  TNotifyEvent OnReturn;
  // After each change the user makes to the text (typing, a paste, a cut, a
  // deletion), not after the program's SetText.
  TNotifyEvent OnChange;
};

class TButton : public TControl {
 public:
  explicit TButton(TWinControl& parent);
  TNotifyEvent OnClick;
};

// A box the user checks and clears (by mouse or Space); OnClick follows each
// change the user makes, not the program's own SetChecked.
class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TWinControl& parent);
  bool Checked() const;
  void SetChecked(bool checked);
  TNotifyEvent OnClick;
};

// A drop-down list the user picks one item from, without typing.
class TComboBox : public TControl {
 public:
  explicit TComboBox(TWinControl& parent);
  // Replaces the items (Windows-1252 texts); none is then picked.
  void SetItems(std::vector<std::string> items);
  const std::vector<std::string>& Items() const { return items_; }
  // The picked item's index, -1 when none is.
  int ItemIndex() const;
  // Picks an item; -1, or any index outside the items, picks none.
  void SetItemIndex(int index);
  // The user picked another item (by mouse or keyboard).
  TNotifyEvent OnChange;

 private:
  std::vector<std::string> items_;
};

// A read-only view of many lines in a monospaced face. It asks for a line only
// while the line is on screen, so a view of tens of millions of lines costs
// what its visible lines cost; a line wider than the view scrolls sideways.
// The current line is highlighted and kept in view; the arrows, Page Up, Page
// Down, Home and End move it, the wheel and the scroll bars scroll.
class TLineView : public TControl {
 public:
  using TLineSource = std::function<std::string(std::size_t index)>;

  explicit TLineView(TWinControl& parent);
  // `line(i)` gives line i (Windows-1252, no line break), for i < count; it is
  // called while drawing, for the lines on screen, and must not change the view.
  void SetLines(std::size_t count, TLineSource line);
  std::size_t LineCount() const { return count_; }
  // The current line; 0 when there are none. SetCurrentLine clamps to the last.
  std::size_t CurrentLine() const;
  void SetCurrentLine(std::size_t index);
  // Scrolls, when they are not in view already, so that lines [first, last)
  // are (from the first when they do not all fit); the current line stays.
  void ShowLines(std::size_t first, std::size_t last);
  // Scrolls sideways, when they are not in view already, so that characters
  // [first, last) of the lines are (the first of them when they do not fit).
  void ShowCharacters(std::size_t first, std::size_t last);
  // The user moved the current line (by key or click).
  TNotifyEvent OnCurrentLineChange;
  // Ctrl+C or Ctrl+Insert in the view puts this text on the clipboard; without
  // it, the current line.
  std::function<std::string()> OnCopy;
  // The user clicked character `index` of `line` (an index into the line's
  // text as the source gives it, whatever the sideways scroll).
  std::function<void(std::size_t line, std::size_t index)> OnClickCharacter;

 private:
  std::size_t count_ = 0;
  TLineSource source_;
};

struct TFormLayout;

class TForm : public TWinControl {
 public:
  // Builds the window and every control of `layout`, hidden until shown.
  TForm(TComponent* owner, const TFormLayout& layout);

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // The outer size less the classic frame (placement.h).
  TSize ClientSize() const override;

  void Show();
  void Close();

  // A key that runs `handler` from anywhere in the form, whatever control has
  // the focus, before that control sees the key (e.g. ShortCut(vkF2)).
  void AddShortcut(TShortCut key, std::function<void()> handler);
  // An entry at the end of the window menu (Alt+Space) on Windows; nothing on
  // platforms whose window menu belongs to the desktop.
  void AddSystemMenuItem(std::string_view caption, std::function<void()> handler);

  // The control of that name, or an Exception if there is none of that kind.
  TControl* FindControl(std::string_view name) const;
  template <class T>
  T* Find(std::string_view name) const;

  // A row's binder for the member `Member` (a `T* Form::*`): the row's control,
  // which must be a T, is stored there.
  template <auto Member>
  static void Bind(TForm& form, TControl& control);

 protected:
  // Stores each control of `layout` whose row has a binder. The form's class
  // calls this from its constructor, once its members exist.
  void BindControls(const TFormLayout& layout);

 private:
  // The user resized the window to `outer` (layout pixels, frame included).
  void Resized(TSize outer);

  TColor color_ = clBtnFace;
  TSize least_{};  // a resizable form's designed outer size
};

template <class T>
T* TForm::Find(std::string_view name) const {
  if (auto* control = dynamic_cast<T*>(FindControl(name))) return control;
  throw Exception("control " + std::string(name) + " is not of the expected kind");
}

namespace detail {
template <class Member>
struct MemberOf;
template <class Form, class T>
struct MemberOf<T* Form::*> {
  using FormType = Form;
  using ControlType = T;
};
}  // namespace detail

template <auto Member>
void TForm::Bind(TForm& form, TControl& control) {
  using Traits = detail::MemberOf<decltype(Member)>;
  auto* typed = dynamic_cast<typename Traits::ControlType*>(&control);
  if (!typed) throw Exception("control " + control.Name() + " is not of its member's kind");
  static_cast<typename Traits::FormType&>(form).*Member = typed;
}

}  // namespace forms

#endif

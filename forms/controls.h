/* controls.h -- the form, its panels and its controls */
#ifndef VORELK_FORMS_CONTROLS_H
#define VORELK_FORMS_CONTROLS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

  // A hidden control is not drawn, takes no focus, is skipped by Tab and
  // ignores the mouse; a screen reader does not meet it. A hidden container
  // hides its controls, which keep their own flag: shown again, it shows those
  // that were visible. Hiding the control that has the focus moves the focus
  // on to the next control in tab order that can take it. A form comes and
  // goes by Show and Close, not by this (an Exception).
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible, and so is every container it lies in.
  bool Showing() const;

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
  bool visible_ = true;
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

// How a run of characters is drawn; each style has its own colour AND a second
// cue (bold, underline, inverse), so colour alone never carries it.
enum class TTextStyle : std::uint8_t { kPlain, kBold, kUnderline, kBoldUnderline, kInverse };
// Characters [first, first + count) of a slice, relative to the slice.
struct TStyleRun {
  std::size_t first;
  std::size_t count;
  TTextStyle style;
};
struct TLineSlice {
  std::string text;             // Windows-1252, no line break
  std::vector<TStyleRun> runs;  // sorted, not overlapping; characters outside runs are kPlain
  bool band = false;            // the line is drawn on the highlight band (e.g. the current step's rows)
};

// What a line view shows: it asks only for the characters on screen.
class TLineSource {
 public:
  virtual ~TLineSource() = default;
  virtual std::size_t LineCount() const = 0;
  virtual std::size_t LineWidth(std::size_t line) const = 0;  // characters
  // Characters [first, first + count) of `line`, cut at its end, with their
  // runs. Asked only for line < LineCount().
  virtual TLineSlice Slice(std::size_t line, std::size_t first, std::size_t count) const = 0;
};

// A read-only view of many lines in a monospaced face. It asks its source only
// for the characters on screen, so a view of tens of millions of lines, or of
// lines of millions of characters, costs what its visible part costs.
// The view owns its scrolling: the first line and column in view, the current
// line (kept in view) and how it follows what the program shows; the backend
// draws what it is told and reports what the user did. The arrows, Page Up,
// Page Down, Home and End move the current line; Left and Right, the wheel
// and the scroll bars scroll.
class TLineView : public TControl {
 public:
  using TLineText = std::function<std::string(std::size_t index)>;

  explicit TLineView(TWinControl& parent);
  // Over a given native widget (a stand-in, in tests).
  TLineView(TWinControl& parent, std::unique_ptr<native::Widget> native);
  ~TLineView() override;

  // The source is read while drawing, for what is on screen, and must not
  // change the view; a null source shows nothing.
  void SetSource(std::shared_ptr<const TLineSource> source);
  // A source of `count` plain whole lines, `line(i)` for i < count.
  void SetLines(std::size_t count, TLineText line);
  std::size_t LineCount() const { return count_; }
  // The whole of line i (empty past the last), for a screen reader.
  std::string LineText(std::size_t line) const;
  // Characters [first, first + count) of line i with their runs, cut at its
  // end; empty past the last line.
  TLineSlice Slice(std::size_t line, std::size_t first, std::size_t count) const;

  // The current line; 0 when there are none. SetCurrentLine clamps to the last.
  std::size_t CurrentLine() const { return current_; }
  void SetCurrentLine(std::size_t index);
  // Scrolls, when they are not in view already, so that lines [first, last)
  // are (from the first when they do not all fit); the current line stays.
  void ShowLines(std::size_t first, std::size_t last);
  // Scrolls sideways, when they are not in view already, so that characters
  // [first, last) of the lines are (the first of them when they do not fit),
  // with a quarter of the view before them, so what leads there shows too.
  void ShowCharacters(std::size_t first, std::size_t last);

  // The same lines, drawn again: their styles or band moved (a new step), not
  // their number. The scroll position and the current line stay.
  void Refresh();

  // The first line and the first column in view.
  std::size_t TopLine() const { return top_; }
  std::size_t LeftColumn() const { return left_; }
  // Whole rows and columns that fit, as the backend measured them (at least 1).
  std::size_t Rows() const { return rows_; }
  std::size_t Columns() const { return columns_; }
  // The sideways range, in columns: the widest line shown so far, and at
  // least what scrolling sideways reached.
  std::size_t ScrollWidth() const { return std::max(widest_, columns_); }

  // The user moved the current line (by key or click).
  TNotifyEvent OnCurrentLineChange;
  // Ctrl+C or Ctrl+Insert in the view puts this text on the clipboard; without
  // it, the current line.
  std::function<std::string()> OnCopy;
  // The user clicked character `index` of `line` (an index into the whole
  // line, whatever the sideways scroll).
  std::function<void(std::size_t line, std::size_t index)> OnClickCharacter;

 private:
  class Reports;
  friend class Reports;

  void Changed();
  void KeepCurrentInView();
  void ScrollTo(std::size_t top);
  void ScrollSidewaysTo(std::size_t left);
  void MoveByUser(std::size_t index);

  std::shared_ptr<const TLineSource> source_;
  std::unique_ptr<Reports> reports_;
  std::size_t count_ = 0;
  std::size_t top_ = 0;
  std::size_t left_ = 0;
  std::size_t current_ = 0;
  std::size_t rows_ = 1;
  std::size_t columns_ = 1;
  mutable std::size_t widest_ = 0;  // the widest line drawn since the source was set
  unsigned long generation_ = 0;    // bumped by each new source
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

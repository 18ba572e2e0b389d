/* native.h -- what a backend (FLTK, Win32) supplies to the form toolkit */
#ifndef VORELK_FORMS_NATIVE_H
#define VORELK_FORMS_NATIVE_H

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/icon.h"
#include "forms/types.h"

namespace forms {
class TPicture;
}

// Internal to forms/: the classes in controls.h and application.h are written
// against this, and each backend implements it in its own sources. Every text
// is Windows-1252; every rectangle is in layout pixels (96 dpi) relative to the
// parent's client area, and the backend converts both in one place.
namespace forms::native {

class LineViewModel;

enum class Kind { Form, Panel, Label, RadioButton, Edit, Button, CheckBox, ComboBox, LineView, Picture };

class Widget {
 public:
  virtual ~Widget() = default;

  virtual void SetBounds(const TRect& rect) = 0;
  // A form's title, a label's or button's caption, the text of an edit.
  virtual void SetCaption(std::string_view text) = 0;
  virtual void SetFont(const TFont& font) = 0;
  virtual void SetColor(TColor color) = 0;
  // On a form or a panel: the focusable children in the order Tab visits them.
  virtual void ArrangeTabOrder(const std::vector<Widget*>& stops) { (void)stops; }

  // Panels: named after `label` (one of their children) for assistive technology.
  virtual void SetLabel(Widget& label) { (void)label; }

  // Edits: the text as the user left it.
  virtual std::string Text() const { return {}; }
  // Edits and labels: the text told to a screen reader now, without moving the focus.
  virtual void Announce() {}
  // Radio buttons and check boxes.
  virtual bool Checked() const { return false; }
  virtual void SetChecked(bool checked) { (void)checked; }
  // Drop-down lists: the items, and the one shown (-1: none).
  virtual void SetItems(const std::vector<std::string>& items) { (void)items; }
  virtual int ItemIndex() const { return -1; }
  virtual void SetItemIndex(int index) { (void)index; }
  // Line views: the model they draw and report to (set as the view is made,
  // and reset to null before the widget goes), and the notice that it changed.
  virtual void SetLineViewModel(LineViewModel* model) { (void)model; }
  virtual void LineViewChanged() {}
  // Pictures: the control whose drawing and description they show (set as it
  // is made, reset to null before the widget goes), and the notices that the
  // drawing (or its scale) and the description changed.
  virtual void SetPicture(const TPicture* picture) { (void)picture; }
  virtual void PictureChanged() {}
  virtual void PictureDescriptionChanged() {}
  // Where the parent's client area lies in its form, in layout pixels; sent
  // before each SetBounds, for a backend that places a control from the form.
  virtual void SetOrigin(int left, int top) {
    (void)left;
    (void)top;
  }
  // Check boxes, drop-down lists and edits: what runs on the user's changes
  // (their CreateWidget is given none); an edit's program-set text is no change.
  virtual void SetOnChange(std::function<void()> handler) { (void)handler; }
  // Edits: Return or keypad Enter in the field, with Shift or nothing held.
  virtual void SetOnReturn(std::function<void()> handler) { (void)handler; }
  // Any control: false greys it, takes it out of Tab's way and makes it deaf to
  // the mouse and keys; its accessible state says so.
  virtual void SetEnabled(bool enabled) { (void)enabled; }
  // Controls: false hides the control from the screen, Tab, the mouse and
  // assistive technology. Sent to each control whose TControl::Showing()
  // changes, a container's children included: a backend hides exactly the
  // widgets it is told to.
  virtual void SetVisible(bool visible) { (void)visible; }
  // Whether the keyboard focus is on the control (or a part of it).
  virtual bool HasFocus() const { return false; }
  // Gives the control the keyboard focus; a form takes it itself, with none
  // of its controls focused.
  virtual void TakeFocus() {}
  // Forms: the user may resize the window, to no less than `least` (outer size,
  // layout pixels, as SetBounds takes it); each size the user gives it is told
  // to `on_resize` in the same terms. Without this, nothing is told.
  virtual void SetResizable(TSize least, std::function<void(TSize outer)> on_resize) {
    (void)least;
    (void)on_resize;
  }
  // After the container's ArrangeTabOrder: a control the container's own
  // arrangement does not know takes its place right after `previous` (null:
  // first).
  virtual void FollowInTabOrder(Widget* previous) { (void)previous; }
  // Forms.
  virtual void Show() {}
  virtual void Close() {}
};

// The keys a line view acts on.
enum class LineKey { kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kLeft, kRight, kCopy };

// What a line view's backend draws, and whom it tells what the user did: the
// view (TLineView) decides every scroll and every move, once for all backends.
// The backend draws rows [Top(), Top() + rows) from column Left(), again at
// each LineViewChanged.
class LineViewModel {
 public:
  virtual ~LineViewModel() = default;
  virtual std::size_t Count() const = 0;
  virtual std::size_t Top() const = 0;
  virtual std::size_t Left() const = 0;
  virtual std::size_t Current() const = 0;
  // The sideways range in columns (at least the columns in view).
  virtual std::size_t ScrollWidth() const = 0;
  // Bumped each time the source is replaced: a reader that kept a line knows
  // it may be stale.
  virtual unsigned long Generation() const = 0;
  // Row `line` as drawn: `count` characters from Left() (count the columns in
  // view and one more for a part of a column). Asking widens the sideways range
  // to that line's width. Empty past the last line.
  virtual TLineSlice Row(std::size_t line, std::size_t count) const = 0;
  virtual std::size_t LineWidth(std::size_t line) const = 0;
  // The whole line, for a screen reader; empty past the last.
  virtual std::string LineText(std::size_t line) const = 0;

  // Whole rows and columns that fit in the view, after each change of size or font.
  virtual void Measured(std::size_t rows, std::size_t columns) = 0;
  virtual void Pressed(LineKey key) = 0;
  // A press on the row `row` from the top and the column `column` from the
  // left of the view; `character` for the left button, whose press also tells
  // the character under it.
  virtual void Clicked(std::size_t row, std::size_t column, bool character) = 0;
  // The user made `line` current by a means of the window system (a screen
  // reader's selection).
  virtual void Picked(std::size_t line) = 0;
  // The wheel: rows down (negative: up), columns right (negative: left).
  virtual void Wheeled(int rows, int columns) = 0;
  // The scroll bars moved by the user: the first line, the first column.
  virtual void ScrolledTo(std::size_t top) = 0;
  virtual void ScrolledSidewaysTo(std::size_t left) = 0;
};

// A scroll bar counts in int, and some in 16 bits: over a range [0, max] wider
// than its `positions`, a position stands for a proportional value.
inline int BarPosition(std::size_t value, std::size_t max, int positions) {
  const auto limit = static_cast<std::size_t>(positions);
  value = value < max ? value : max;
  if (max <= limit) return static_cast<int>(value);
  return static_cast<int>(static_cast<long double>(value) * limit / max + 0.5L);
}
inline std::size_t BarValue(int position, std::size_t max, int positions) {
  const auto limit = static_cast<std::size_t>(positions);
  const std::size_t at = position > 0 ? static_cast<std::size_t>(position) : 0;
  if (max <= limit) return at < max ? at : max;
  if (at >= limit) return max;
  return static_cast<std::size_t>(static_cast<long double>(at) * max / limit + 0.5L);
}

// `parent` is null for a form and a form or panel otherwise. `on_click` runs when
// a button is pressed (by mouse or keyboard). Check boxes and drop-down lists
// are given theirs by SetOnChange: a box toggled, an item picked, by the user;
// what the program sets itself runs nothing. Line views tell their model.
std::unique_ptr<Widget> CreateWidget(Kind kind, Widget* parent, std::function<void()> on_click);

// A key that runs `handler` wherever the focus is in `form`, before any
// control sees it.
void AddShortcut(Widget& form, TShortCut key, std::function<void()> handler);
// An entry at the end of the form's window menu (Alt+Space), where the
// platform has one; nothing elsewhere.
void AddSystemMenuItem(Widget& form, const std::string& caption, std::function<void()> handler);
// An entry after the usual ones (kEditMenu) of an edit's context menu.
void AddContextMenuItem(Widget& edit, const std::string& caption, std::function<void()> handler);

// Called as the application object is made, before any form: what the backend
// keeps for the whole program is made here, so that it outlives the application
// and the forms the application destroys as the program ends.
void Prepare();
// The program's name, given before Initialize: the desktop matches the
// program's windows to its menu entry and groups them by it.
void SetProgramName(const std::string& name);
// Connects to the window system; throws EDisplayUnavailable when it cannot.
void Initialize();
// Shows `main_form` and dispatches events until it is closed (0) or Terminate
// is called (its status). An exception from an event handler ends the loop and
// is rethrown here.
int Run(Widget& main_form);
// Ends the running loop once the event being handled is done; outside a loop,
// the next Run returns at once. Nothing is hidden or destroyed.
void Terminate(int status);
// `icon`'s rows are checked: 32 hexadecimal digits each.
void SetIcon(const TIcon& icon);

// Puts `text` (Windows-1252) on the clipboard, as a copy from a field does.
void SetClipboardText(const std::string& text);

// A modal save dialog over `form` (dialogs.h says what it returns). Texts
// Windows-1252; the extension without its dot.
struct SaveFileRequest {
  std::string title;
  std::string default_name;
  std::string filter_description;
  std::string extension;
};
std::optional<std::string> AskSaveFileName(Widget& form, const SaveFileRequest& request);

enum class MessageIcon { kPlain, kError };
// A modal box with `text` and one OK button; returns when it is dismissed. An
// empty caption leaves the title to the platform's default for message boxes.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon);

// --- Work beside the loop (background.h) ---------------------------------------

// A thread of its own running a body that lets no exception out; the object
// is made and joined on the loop's thread.
class Thread {
 public:
  virtual ~Thread() = default;
  // Waits for the body to return; at once when it has.
  virtual void Join() noexcept = 0;
};
// Throws an Exception that says so when the system cannot start one.
std::unique_ptr<Thread> StartThread(std::function<void()> body);

// On the loop's thread, before any WakeLoop (again: nothing more): from then
// on each wake has the loop's thread call `deliver` until it returns false,
// each call run as an event handler (an exception from it is handled as a
// handler's, and ends that wake's calls), in any loop dispatching events (a
// message box's included). Throws an Exception when the wakes cannot be set up.
void PrepareWakes(bool (*deliver)());
// From any thread: wakes the loop for `deliver`. A request the window system
// refuses (its queue full) is made again until taken or `give_up` is set;
// false when it gave up.
bool WakeLoop(const std::atomic<bool>& give_up) noexcept;

}  // namespace forms::native

#endif

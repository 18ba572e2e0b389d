/* native.h -- what a backend (FLTK, Win32) supplies to the form toolkit */
#ifndef VORELK_FORMS_NATIVE_H
#define VORELK_FORMS_NATIVE_H

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/icon.h"
#include "forms/types.h"

// Internal to forms/: the classes in controls.h and application.h are written
// against this, and each backend implements it in its own sources. Every text
// is Windows-1252; every rectangle is in layout pixels (96 dpi) relative to the
// parent's client area, and the backend converts both in one place.
namespace forms::native {

enum class Kind { Form, Panel, Label, RadioButton, Edit, Button, CheckBox, ComboBox, LineView };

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
  // Line views: `count` lines, each asked of `line` only while it is on screen;
  // the current line, kept in view.
  virtual void SetLines(std::size_t count, std::function<std::string(std::size_t)> line) {
    (void)count;
    (void)line;
  }
  virtual std::size_t CurrentLine() const { return 0; }
  virtual void SetCurrentLine(std::size_t index) { (void)index; }
  // Line views: scrolled so that lines [first, last) are in view (first <
  // last <= count), from the first when they do not all fit.
  virtual void ShowLines(std::size_t first, std::size_t last) {
    (void)first;
    (void)last;
  }
  // Line views: scrolled sideways so that characters [first, last) are in view
  // (first <= last), or the first of them when they do not fit.
  virtual void ShowCharacters(std::size_t first, std::size_t last) {
    (void)first;
    (void)last;
  }
  // Line views: Ctrl+C or Ctrl+Insert pressed in the view.
  virtual void SetOnCopy(std::function<void()> handler) { (void)handler; }
  // Line views: a click on character `index` of line `line` (as the source
  // gives the line's text).
  virtual void SetOnClickCharacter(std::function<void(std::size_t line, std::size_t index)> handler) {
    (void)handler;
  }
  // Where the parent's client area lies in its form, in layout pixels; sent
  // before each SetBounds, for a backend that places a control from the form.
  virtual void SetOrigin(int left, int top) {
    (void)left;
    (void)top;
  }
  // Check boxes, drop-down lists and line views: what runs on the user's
  // changes (their CreateWidget is given none).
  virtual void SetOnChange(std::function<void()> handler) { (void)handler; }
  // After the container's ArrangeTabOrder: a control the container's own
  // arrangement does not know takes its place right after `previous` (null:
  // first).
  virtual void FollowInTabOrder(Widget* previous) { (void)previous; }
  // Forms.
  virtual void Show() {}
  virtual void Close() {}
};

// `parent` is null for a form and a form or panel otherwise. `on_click` runs when
// a button is pressed (by mouse or keyboard). Check boxes, drop-down lists and
// line views are given theirs by SetOnChange: a box toggled, an item picked, the
// current line moved, by the user; what the program sets itself runs nothing.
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

}  // namespace forms::native

#endif

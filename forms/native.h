/* native.h -- what a backend (FLTK, Win32) supplies to the form toolkit */
#ifndef VORELK_FORMS_NATIVE_H
#define VORELK_FORMS_NATIVE_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/icon.h"
#include "forms/types.h"

// Internal to forms/: the classes in controls.h and application.h are written
// against this, and each backend implements it in its own sources. Every text
// is Windows-1252; every rectangle is in layout pixels (96 dpi) relative to the
// parent's client area, and the backend converts both in one place.
namespace forms::native {

enum class Kind { Form, Panel, Label, RadioButton, Edit, Button };

class Widget {
 public:
  virtual ~Widget() = default;

  virtual void SetBounds(const TRect& rect) = 0;
  // A form's title, a label's or button's caption, the text of an edit.
  virtual void SetCaption(const std::string& text) = 0;
  virtual void SetFont(const TFont& font) = 0;
  virtual void SetColor(TColor color) = 0;
  // On a form or a panel: the focusable children in the order Tab visits them.
  virtual void ArrangeTabOrder(const std::vector<Widget*>& stops) { (void)stops; }

  // Panels: named after `label` (one of their children) for assistive technology.
  virtual void SetLabel(Widget& label) { (void)label; }

  // Edits: the text as the user left it.
  virtual std::string Text() const { return {}; }
  // Edits: the text told to a screen reader now, without moving the focus.
  virtual void Announce() {}
  // Radio buttons.
  virtual bool Checked() const { return false; }
  virtual void SetChecked(bool checked) { (void)checked; }
  // Forms.
  virtual void Show() {}
  virtual void Close() {}
};

// `parent` is null for a form and a form or panel otherwise. `on_click` runs when
// a button is pressed (by mouse or keyboard).
std::unique_ptr<Widget> CreateWidget(Kind kind, Widget* parent, std::function<void()> on_click);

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

enum class MessageIcon { kPlain, kError };
// A modal box with `text` and one OK button; returns when it is dismissed. An
// empty caption leaves the title to the platform's default for message boxes.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon);

}  // namespace forms::native

#endif

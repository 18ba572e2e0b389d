/* gui_driver.cpp -- real pointer and key events through the XTEST extension */
#include "tests/gui_driver.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/extensions/XTest.h>

#include <chrono>

namespace gui {

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Fl::wait(0.01);
  }
  return true;
}

// Handles every event the requests sent so far have caused: once the server has
// answered a round trip, the events our fake input made are queued here.
void Settle() {
  XSync(fl_display, False);
  do {
    Fl::check();
  } while (XQLength(fl_display) > 0);
}

void ShowAndWait(Fl_Window& window) {
  window.show();
  WaitFor([&] { return window.shown() && window.visible(); });
  // Keys go where the X server sends them: with no window manager, to the window
  // under the pointer.
  XTestFakeMotionEvent(fl_display, -1, window.x_root() + 1, window.y_root() + 1, CurrentTime);
  XSetInputFocus(fl_display, fl_xid(&window), RevertToParent, CurrentTime);
  Settle();
}

namespace {

void PressAt(Fl_Widget& widget, int dx, int dy, bool settle, unsigned button) {
  Fl_Window* window = widget.as_window() ? widget.as_window() : widget.window();
  const int x = window->x_root() + (widget.as_window() ? 0 : widget.x()) + dx;
  const int y = window->y_root() + (widget.as_window() ? 0 : widget.y()) + dy;
  XTestFakeMotionEvent(fl_display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(fl_display, button, True, CurrentTime);
  XTestFakeButtonEvent(fl_display, button, False, CurrentTime);
  if (settle) {
    Settle();
  } else {
    XSync(fl_display, False);
  }
}

}  // namespace

void Click(Fl_Widget& widget, bool settle, unsigned button) {
  PressAt(widget, widget.w() / 2, widget.h() / 2, settle, button);
}

void ClickAt(Fl_Widget& widget, int dx, int dy, unsigned button) { PressAt(widget, dx, dy, true, button); }

void GiveKeyboard(Fl_Window& window) {
  XSetInputFocus(fl_display, fl_xid(&window), RevertToPointerRoot, CurrentTime);
  XSync(fl_display, False);
  Settle();
}

void PressKey(unsigned long keysym, bool shift) {
  const KeyCode shift_code = XKeysymToKeycode(fl_display, XK_Shift_L);
  const KeyCode code = XKeysymToKeycode(fl_display, keysym);
  if (shift) XTestFakeKeyEvent(fl_display, shift_code, True, CurrentTime);
  XTestFakeKeyEvent(fl_display, code, True, CurrentTime);
  XTestFakeKeyEvent(fl_display, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(fl_display, shift_code, False, CurrentTime);
  Settle();
}

void PressKeyWith(unsigned long modifier, unsigned long keysym) { PressKeyWith({modifier}, keysym); }

void PressKeyWith(std::initializer_list<unsigned long> held, unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(fl_display, keysym);
  for (unsigned long modifier : held) {
    XTestFakeKeyEvent(fl_display, XKeysymToKeycode(fl_display, modifier), True, CurrentTime);
  }
  XTestFakeKeyEvent(fl_display, code, True, CurrentTime);
  XTestFakeKeyEvent(fl_display, code, False, CurrentTime);
  for (unsigned long modifier : held) {
    XTestFakeKeyEvent(fl_display, XKeysymToKeycode(fl_display, modifier), False, CurrentTime);
  }
  XSync(fl_display, False);
}

void TypeCharacter(unsigned long keysym) {
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(fl_display, &min_code, &max_code);
  // The highest keycode that has no symbol yet takes the character.
  int spare = max_code;
  for (; spare > min_code; --spare) {
    int per_code = 0;
    KeySym* syms = XGetKeyboardMapping(fl_display, static_cast<KeyCode>(spare), 1, &per_code);
    const bool unused = per_code == 0 || syms[0] == NoSymbol || syms[0] == keysym;
    XFree(syms);
    if (unused) break;
  }
  KeySym sym = keysym;
  XChangeKeyboardMapping(fl_display, spare, 1, &sym, 1);
  Settle();  // the client must see MappingNotify before the key
  XTestFakeKeyEvent(fl_display, static_cast<KeyCode>(spare), True, CurrentTime);
  XTestFakeKeyEvent(fl_display, static_cast<KeyCode>(spare), False, CurrentTime);
  Settle();
}

Fl_Window* WaitForModal() {
  WaitFor([] { return Fl::modal() && Fl::modal()->visible(); });
  return Fl::modal();
}

void Paste(Fl_Widget& target, const char* text, int length) {
  Fl::copy(text, length, 1);
  Fl::paste(target, 1);  // delivered at once: this program owns the clipboard
}

}  // namespace gui

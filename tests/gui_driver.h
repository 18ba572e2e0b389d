/* gui_driver.h -- drives FLTK windows in-process as a person would: real pointer and keys */
#ifndef VORELK_TESTS_GUI_DRIVER_H
#define VORELK_TESTS_GUI_DRIVER_H

#include <functional>
#include <initializer_list>

class Fl_Widget;
class Fl_Window;

namespace gui {

// Runs the event loop until `done` holds or `seconds` pass; returns `done()`.
bool WaitFor(const std::function<bool()>& done, double seconds = 5.0);

// Handles every event that the requests sent so far have caused.
void Settle();

// Shows `window` and waits until the server has mapped it.
void ShowAndWait(Fl_Window& window);

// Gives `window` the keyboard, as a window manager would on a click.
void GiveKeyboard(Fl_Window& window);

// A real button press and release at the centre of `widget`, through the X server;
// unless `settle` is false, waits until the events are handled.
void Click(Fl_Widget& widget, bool settle = true, unsigned button = 1);
// The same at (dx, dy) from the widget's top left corner.
void ClickAt(Fl_Widget& widget, int dx, int dy, unsigned button = 1);

// A real key press and release (an X keysym such as XK_Tab), with Shift if asked.
void PressKey(unsigned long keysym, bool shift = false);
// A key pressed while `modifier` (such as XK_Control_L) is held, or all of `held`.
void PressKeyWith(unsigned long modifier, unsigned long keysym);
void PressKeyWith(std::initializer_list<unsigned long> held, unsigned long keysym);

// Types one character through a spare key mapped to `keysym` for the occasion
// (Unicode characters are 0x1000000 + their code point).
void TypeCharacter(unsigned long keysym);

// The modal window (a message box) once it is shown, or null after a few seconds.
Fl_Window* WaitForModal();

// Puts `text` (UTF-8) on the clipboard and pastes it into `target`, as Ctrl+V does.
void Paste(Fl_Widget& target, const char* text, int length);

}  // namespace gui

#endif

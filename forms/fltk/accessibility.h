/* accessibility.h -- the FLTK backend's accessibility module: when it is loaded, and what it is given */
#ifndef VORELK_FORMS_FLTK_ACCESSIBILITY_H
#define VORELK_FORMS_FLTK_ACCESSIBILITY_H

#include <optional>
#include <string>
#include <string_view>

class Fl_Widget;

namespace forms::fltk {

// Called once, before the main window is shown. Loads the accessibility module
// (a separate shared object, so that a program nobody reads aloud never maps
// GLib or ATK) when accessibility is on:
//   VORELK_ACCESSIBILITY=1   on, whatever the desktop says
//   VORELK_ACCESSIBILITY=0   off, and the session bus is not asked
//   otherwise                on when the session bus's org.a11y.Bus says so
//                            (IsEnabled or ScreenReaderEnabled), now or later
// The module is loaded once the accessibility bus's address is known (from
// AT_SPI_BUS_ADDRESS, or asked of org.a11y.Bus) and that bus has answered a
// Hello: nothing the module does at start waits on a bus that does not answer.
// Without a session bus, or without the module, the program runs as it would
// without this.
void StartAccessibility();

namespace accessibility {

// What the program hands the module. Plain function pointers: the module sees
// the form toolkit only through these.
struct Host {
  // The text a field takes in when `utf8` is set into it from outside, in
  // UTF-8, or nullopt when the field's rule refuses it whole.
  std::optional<std::string> (*field_text)(std::string_view utf8);
  // Pastes the clipboard into a field at its cursor, as Ctrl+V there does:
  // under the same rule, and when the text arrives. False for a widget that is
  // not one of the toolkit's fields.
  bool (*paste_clipboard)(Fl_Widget& field);
};

// The module's entry point, `extern "C"`, looked up by this name. Returns false
// when it could not start (no accessibility bus); the program goes on.
using StartFunction = bool (*)(const Host& host);
inline constexpr const char* kStartSymbol = "vorelk_accessibility_start";
inline constexpr const char* kModuleFile = "vorelk-accessibility.so";

}  // namespace accessibility
}  // namespace forms::fltk

#endif

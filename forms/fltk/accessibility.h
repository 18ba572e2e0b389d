/* accessibility.h -- the FLTK backend's accessibility: when its module is loaded */
#ifndef VORELK_FORMS_FLTK_ACCESSIBILITY_H
#define VORELK_FORMS_FLTK_ACCESSIBILITY_H

// What the module is handed and how it is found: forms/fltk/a11y/module.h.
#include "forms/fltk/a11y/module.h"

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

}  // namespace forms::fltk

#endif

/* windows_h_first.cpp -- the toolkit's header after <windows.h>, whose macros come first */
#include <windows.h>

#include "forms/application.h"

// Built, never run: it compiles only while no name in the header is one of
// <windows.h>'s macros (MessageBox, MB_OK), with UNICODE and without.
int ShowBoxes() {
  forms::Application->MessageBox("mauvaise saisie pas un multiple de 4", {}, forms::kMessageBoxOk);
  forms::Application->MessageBox("Windows' own flag", "vorelk", MB_OK);
  // The system's function keeps its macro.
  return MessageBox(nullptr, TEXT("text"), TEXT("caption"), MB_OK);
}

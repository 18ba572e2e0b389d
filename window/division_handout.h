/* division_handout.h -- the handout of what the division window shows, filled from its session */
#ifndef VORELK_WINDOW_DIVISION_HANDOUT_H
#define VORELK_WINDOW_DIVISION_HANDOUT_H

#include "window/division_session.h"
#include "window/handout.h"

// The summary, the division as shown with the current step and its marks, the
// receiver, and the sheet: the whole division with the bits to find left blank
// (the quotient, each step's subtrahend and remainder, R). A division too long
// to print is given as a note.
HandoutInput HandoutOf(const DivisionSession& session);

#endif

/* selection.h -- reading the X selections (clipboard, primary and drops) as text, on our own terms */
#ifndef VORELK_FORMS_FLTK_SELECTION_H
#define VORELK_FORMS_FLTK_SELECTION_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "forms/clipboard.h"

class Fl_Widget;

namespace forms::fltk {

enum class Selection { kPrimary, kClipboard };

// Gets the text read, as UTF-8, or nullopt when there is none, it is not text
// (only UTF8_STRING, STRING as Latin-1 and the UTF-8 text/plain types, in 8-bit
// items), it is larger than kSelectionMaxBytes, or its owner stops answering
// for kSelectionSilenceSeconds.
using SelectionText = std::function<void(std::optional<std::string>)>;

// Asks the owner of `selection` for its text and returns at once; the event
// loop goes on while the text arrives, in one piece or in increments. One
// request at a time, a paste or a drop: a new one, or Cancel(), drops the one
// pending without calling its `done`.
void RequestSelectionText(Selection selection, SelectionText done);
void CancelSelectionRequest();
bool SelectionRequestPending();
// How many requests have ended with `done` called, so a check can wait for one.
unsigned SelectionRequestsAnswered();

// A drop (XDND) that came down on one of the program's windows.
struct Drop;
// Reads the text of `drop` as RequestSelectionText reads a selection; `done`
// says whether it took it. Its source is told at once, whatever the end: taken
// only when `done` returned true; refused when the text is not there, not
// text, too large, stalled, cancelled, or `done` refused or threw.
using DropText = std::function<bool(std::optional<std::string>)>;
void RequestDropText(const Drop& drop, DropText done);

// Takes every selection read away from FLTK, whose own reader trusts its peer:
// its answers are dropped before FLTK sees them (a route to it that the widgets
// missed reads nothing, with a beep), and drops on the program's windows are
// read here, each handed to DropInto (backend.h) for the widget it came down
// on. Once the display is open.
void TakeOverSelections();

// How long an owner may stay silent before the request is given up.
inline constexpr double kSelectionSilenceSeconds = 3.0;

// The most a selection may hold as it arrives, in one answer or all its
// increments together; a larger one is refused whole.
inline constexpr std::size_t kSelectionMaxBytes = kClipboardMaxBytes;

// Makes the program the owner of the clipboard with `utf8` as its text,
// answered from a connection of the program's own (FLTK's owner answers in one
// request, which the server refuses past its limit): in one answer when it
// fits a request, otherwise in increments (INCR) as each requestor reads them.
// Served as UTF8_STRING, TEXT and the UTF-8 text/plain types, and as STRING
// when every character is in Latin-1. A requestor that stops reading for
// kSelectionSilenceSeconds is given up. Another owner's claim ends the
// ownership; transfers under way go on. False when the display is not there.
bool OwnClipboard(std::string utf8);
// Transfers to requestors still under way, so a check can wait for none.
std::size_t ClipboardTransfers();

}  // namespace forms::fltk

#endif

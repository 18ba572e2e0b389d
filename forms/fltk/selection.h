/* selection.h -- reading the X selections (clipboard, primary and drops) as text, on our own terms */
#ifndef VORELK_FORMS_FLTK_SELECTION_H
#define VORELK_FORMS_FLTK_SELECTION_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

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
// Reads the text of `drop` as RequestSelectionText reads a selection, and tells
// its source when it is done.
void RequestDropText(const Drop& drop, SelectionText done);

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
inline constexpr std::size_t kSelectionMaxBytes = std::size_t{64} << 20;

}  // namespace forms::fltk

#endif

/* selection.h -- reading the X selections (clipboard and primary) as text, any size */
#ifndef VORELK_FORMS_FLTK_SELECTION_H
#define VORELK_FORMS_FLTK_SELECTION_H

#include <functional>
#include <optional>
#include <string>

namespace forms::fltk {

enum class Selection { kPrimary, kClipboard };

// Asks the owner of `selection` for its text and returns at once; the event
// loop goes on while the text arrives, in one piece or in increments. `done`
// then gets the text as UTF-8, or nullopt when there is none, it is not text,
// or the owner stops answering for a few seconds. One request at a time: a new
// one, or Cancel(), drops the one pending without calling its `done`.
void RequestSelectionText(Selection selection,
                          std::function<void(std::optional<std::string>)> done);
void CancelSelectionRequest();
bool SelectionRequestPending();
// How many requests have ended with `done` called, so a check can wait for one.
unsigned SelectionRequestsAnswered();

// How long an owner may stay silent before the request is given up.
inline constexpr double kSelectionSilenceSeconds = 3.0;

}  // namespace forms::fltk

#endif

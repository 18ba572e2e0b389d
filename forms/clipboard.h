/* clipboard.h -- what a copy may put on the clipboard, one rule for both builds */
#ifndef VORELK_FORMS_CLIPBOARD_H
#define VORELK_FORMS_CLIPBOARD_H

#include <cstddef>
#include <string_view>

namespace forms {

// The most a copy puts on the clipboard, counted as the UTF-8 another program
// reads: the same as a paste may bring in, so what the program pastes it can
// copy back out, and the same on both builds.
inline constexpr std::size_t kClipboardMaxBytes = std::size_t{64} << 20;

enum class TCopyResult {
  Copied,
  TooLarge,  // past kClipboardMaxBytes: nothing copied, the clipboard keeps what it held
};

// The size of `ansi` (Windows-1252) in UTF-8, without making it.
std::size_t Utf8Size(std::string_view ansi);
inline bool FitsClipboard(std::string_view ansi) { return Utf8Size(ansi) <= kClipboardMaxBytes; }

// What the user is told when a copy is refused (Windows-1252).
std::string_view CopyTooLargeMessage();

// A copy the user asked of a control (a field's Ctrl+C, a view's copy key):
// copies `text` (Windows-1252), or says in a message box why it did not.
void CopyAsked(std::string_view text);

}  // namespace forms

#endif

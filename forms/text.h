/* text.h -- the program's single-byte character set (Windows-1252) and UTF-8 */
#ifndef VORELK_FORMS_TEXT_H
#define VORELK_FORMS_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace forms {

// Every text the form toolkit hands out or takes in (captions, field texts,
// messages) is Windows-1252: one byte a character, "é" is 0xE9, "€" is 0x80.

// nullopt when some character has no Windows-1252 code (or the UTF-8 is broken):
// such a text is refused whole, never stood in for.
std::optional<std::string> AnsiFromUtf8(std::string_view utf8);

// Every byte maps to a character; the five bytes Windows-1252 leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same code.
std::string Utf8FromAnsi(std::string_view ansi);

}  // namespace forms

#endif

/* text.h -- the program's single-byte character set (Windows-1252), UTF-8, UTF-16, and what a field takes in */
#ifndef VORELK_FORMS_TEXT_H
#define VORELK_FORMS_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace forms {

// Every text the form toolkit hands out or takes in (captions, field texts,
// messages) is Windows-1252: one byte a character, "é" is 0xE9, "€" is 0x80.
// The five bytes Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the C1 controls of the same code, both ways, as Windows' own table
// has them: every byte is one character and every text survives a round trip.
// This is the one table both backends use.

// The byte that stands for code point `c`, or nullopt when it has none.
std::optional<char> AnsiFromCodePoint(char32_t c);
char32_t CodePointFromAnsi(char byte);
// Code point `c` (at most U+FFFF) appended to `out` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// nullopt when some character has no Windows-1252 code, or the encoding is
// broken (a cut sequence, an overlong form, a surrogate): such a text is
// refused whole, never stood in for.
std::optional<std::string> AnsiFromUtf8(std::string_view utf8);
std::optional<std::string> AnsiFromUtf16(std::u16string_view utf16);

std::string Utf8FromAnsi(std::string_view ansi);
std::u16string Utf16FromAnsi(std::string_view ansi);

// The rule for a text that reaches a field from outside: a paste (by key, by
// the middle button, by a menu), a drop, a text set by another program. It is
// taken whole or refused whole. One line break (CR, LF or CR LF) at its very end
// is clipboard residue and left out; any other line break, or a character with
// no Windows-1252 code, refuses all of it (nullopt). Every character kept is the
// one given, blanks and tabs included.
std::optional<std::string> PastedText(std::string_view ansi);
std::optional<std::string> PastedTextFromUtf8(std::string_view utf8);
std::optional<std::string> PastedTextFromUtf16(std::u16string_view utf16);

}  // namespace forms

#endif

/* french.h -- the French texts calc writes: UTF-8 in the sources, Windows-1252 out, counts and quotes */
#ifndef VORELK_CALC_FRENCH_H
#define VORELK_CALC_FRENCH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace calc {

// The one place calc's texts turn from UTF-8, as its sources write them, into
// Windows-1252, as the window's fields take them: « Étape » in, "\xC9tape" out.
// A character with no Windows-1252 code becomes '?' (calc writes none).
std::string Ansi(std::string_view utf8);

// A count with its noun, singular below 2 as French writes it: "0 bit", "1 bit",
// "2 bits". Both nouns are UTF-8.
std::string Counted(std::size_t count, std::string_view singular, std::string_view plural);

// A number grouped by three with non-breaking spaces, as French writes 32 768.
std::string FrenchNumber(std::uint64_t value);

// What a message quotes of a text the user typed (Windows-1252): the whole text
// up to kQuotedCharacters, otherwise its first kQuotedCharacters characters,
// then « … (300000 caractères) ». A message never carries a whole paste.
inline constexpr std::size_t kQuotedCharacters = 40;
std::string QuotedPrefix(std::string_view typed);

}  // namespace calc

#endif

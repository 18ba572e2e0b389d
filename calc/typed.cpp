/* typed.cpp -- what a user types into the division window: bits with blanks, numbers, positions */
#include "calc/typed.h"

#include <cstdint>

#include "calc/french.h"

namespace calc {

namespace {

// Reads the text of form fields into bits, numbers, positions and hexadecimal values. A refused
// entry comes back as a value, an empty optional or an error with a French message, rather than as
// an exception. ParsePosition builds on Trim and ParseNumber, and ParseHexParameter on
// HexDigitValue. Spaces and tabs are the only blanks, so a line break is refused like any other
// stray character.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's characters, valid only as long as they are; text made
// only of blanks gives an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A character as a message names it: itself when it shows, its code otherwise.
std::string Shown(char c) {
  // Where char is signed, an accented letter is negative and would pass for a control code: 0xE9
  // must compare as 233, not -23.
  const auto code = static_cast<unsigned char>(c);
  if (code < 0x20 || code == 0x7F) return Ansi("de code ") + std::to_string(code);
  return Ansi("« ") + std::string(1, c) + Ansi(" »");
}

}  // namespace

ParsedBits ParseBits(std::string_view typed, std::size_t max_bits) {
  ParsedBits parsed;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const char c = typed[i];
    if (IsBlank(c)) continue;
    if (c != '0' && c != '1') {
      parsed.error = BitsError::kBadCharacter;
      parsed.position = i + 1;
      parsed.message = BadCharacterText(typed, i + 1) + Ansi(" : tapez des 0 et des 1 (blancs permis)");
      return parsed;
    }
    // Tested before the bit is added, so exactly max_bits bits pass, and blanks after them do no
    // harm.
    if (parsed.bits.size() == max_bits) {
      parsed.error = BitsError::kTooLong;
      parsed.message = Ansi("plus de ") + Counted(max_bits, "bit", "bits");
      return parsed;
    }
    parsed.bits.AppendField(c == '1' ? 1u : 0u, 1);
  }
  if (parsed.bits.empty()) {
    parsed.error = BitsError::kEmpty;
    parsed.message = Ansi("aucun bit : tapez des 0 et des 1");
  }
  return parsed;
}

std::string BadCharacterText(std::string_view typed, std::size_t position) {
  if (position == 0 || position > typed.size()) return Ansi("caractère hors du texte");
  return Ansi("caractère ") + Shown(typed[position - 1]) + Ansi(" en position ") + std::to_string(position);
}

std::optional<std::size_t> ParseNumber(std::string_view typed) {
  const std::string_view text = Trim(typed);
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::size_t>(c - '0');
    // Tests before multiplying, as an unsigned overflow would wrap unnoticed. With a 32-bit size_t
    // and value 429496729, the digit 5 passes and gives 4294967295, while 6 lowers the limit to
    // 429496728 and is refused.
    if (value > (SIZE_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

ParsedPosition ParsePosition(std::string_view typed, std::size_t size, std::string_view where) {
  const std::string range = " (1 " + Ansi("à") + " " + std::to_string(size) + ")";
  const std::string_view text = Trim(typed);
  // Told apart here because ParseNumber returns none both for stray characters and for a number
  // too large, and the two need different messages.
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits) {
    return {std::nullopt, Ansi("position illisible : tapez un nombre") + range};
  }
  const std::optional<std::size_t> position = ParseNumber(text);
  if (!position || *position == 0 || *position > size) {
    // Digits too many for a number are as far outside; quoted, not converted.
    return {std::nullopt, "position " + QuotedPrefix(text) + Ansi(" hors de ") + Ansi(where) + range};
  }
  return {*position - 1, {}};
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

ParsedHex ParseHexParameter(std::string_view typed, unsigned width, std::string_view name) {
  const std::string field = Ansi(name) + " : ";
  const std::string how = Ansi("tapez un nombre hexadécimal, 0x") + std::string((width + 3) / 4, 'F') + " par exemple";
  std::size_t first = 0;
  std::size_t last = typed.size();
  while (first < last && IsBlank(typed[first])) ++first;
  while (last > first && IsBlank(typed[last - 1])) --last;
  std::string_view digits = typed.substr(first, last - first);
  // One prefix is removed at most. "0x" alone leaves nothing and gets the hint on how to type, and
  // in "0x0x1" the second x is refused as a digit.
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
  if (digits.empty()) return {std::nullopt, field + how};
  // Read digit by digit, stopping as soon as the value no longer fits: a long
  // paste costs no more than the register's width.
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) {
      return {std::nullopt, field + Ansi("« ") + QuotedPrefix(typed) + Ansi(" » n'est pas hexadécimal, ") + how};
    }
    value = value << 4 | static_cast<unsigned>(digit);
    // Before the shift the value fits in `width` bits, so four more stay well within 64. At width
    // 16, FFFF passes and a fifth F makes 0xFFFFF, whose excess 0xF is refused. Leading zeros keep
    // the value at 0.
    if (value >> width != 0) {
      return {std::nullopt, field + Ansi("« ") + QuotedPrefix(typed) + Ansi(" » ne tient pas sur ") +
                                Counted(width, "bit", "bits")};
    }
  }
  return {static_cast<std::uint32_t>(value), {}};
}

}  // namespace calc

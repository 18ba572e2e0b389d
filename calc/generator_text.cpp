/* generator_text.cpp -- a generator written three ways, and one typed as bits or as a polynomial */
#include "calc/generator_text.h"

#include <algorithm>
#include <cstdint>

#include "calc/french.h"
#include "calc/typed.h"

namespace calc {

namespace {

// Degree 32 means 33 coefficients, so generator bits are kept in 64-bit values throughout.
constexpr unsigned kMaxDegree = 32;

std::string Term(unsigned power) {
  if (power == 0) return "1";
  if (power == 1) return "x";
  return "x" + std::to_string(power);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, valid only as long as that text is.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

ParsedGenerator Refused(std::string message) { return {std::nullopt, std::move(message)}; }

// The hint for a text that is neither form.
std::string HowToType() { return Ansi("tapez des bits (10011) ou un polynôme (x4 + x + 1)"); }

// A term quoted as typed, never more of it than a short prefix.
std::string Unreadable(std::string_view term) {
  // Only the literals go through Ansi; the term is already Windows-1252 and converting it again
  // would garble its accents.
  return Ansi("terme « ") + QuotedPrefix(term) + Ansi(" » illisible : ") + HowToType();
}

ParsedGenerator OutOfRange(std::size_t degree) {
  // Exponent reading stops early on huge numbers, so a large degree here may be only a leading
  // part of what was typed; above 9999 no exact figure is shown.
  const std::string shown = degree > 9999 ? "plus de 9999" : std::to_string(degree);
  return Refused(Ansi("degré ") + shown + Ansi(" : le générateur doit être de degré 1 à 32"));
}

ParsedGenerator FromBits(std::string_view text) {
  // Only bits and blanks reach here: the one refusal left is the length.
  const ParsedBits parsed = ParseBits(text, kMaxDegree + 1);
  // Tested before the length, so a lone "0" gets this message and not the one about degree 0.
  if (!parsed.bits.empty() && !parsed.bits.Get(0)) {
    return Refused(Ansi("un générateur en bits commence par 1, son terme de plus haut degré"));
  }
  if (parsed.error == BitsError::kTooLong) {
    // The count comes from the text itself because the parse is bounded: 40 typed bits are
    // reported as degree 39, blanks left out.
    const auto bits = std::count_if(text.begin(), text.end(), [](char c) { return !IsBlank(c); });
    return OutOfRange(static_cast<std::size_t>(bits) - 1);
  }
  // The caller has refused empty text, so this is a single "1", of degree 0; with no bits at all
  // the subtraction would wrap.
  if (parsed.bits.size() < 2) return OutOfRange(parsed.bits.size() - 1);
  return {Divisor{parsed.bits.Field(0, static_cast<unsigned>(parsed.bits.size())),
                  static_cast<unsigned>(parsed.bits.size() - 1)},
          {}};
}

ParsedGenerator FromPolynomial(std::string_view text) {
  // Bit k stands for the term in x^k, so "x4 + x + 1" builds 0x13, the value "10011" gives in the
  // bits form.
  std::uint64_t terms = 0;
  unsigned degree = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    const std::string_view term =
        Trim(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    // A leading, trailing or doubled '+' leaves an empty piece between separators and ends up
    // here.
    if (term.empty()) return Refused(Ansi("terme manquant autour d'un « + » : ") + HowToType());

    std::size_t power = 0;
    if (term == "1") {
      power = 0;
    } else if (term.front() == 'x' || term.front() == 'X') {
      std::string_view exponent = term.substr(1);
      if (!exponent.empty() && exponent.front() == '^') exponent.remove_prefix(1);
      // The size of the whole term is tested, not the exponent's, so that "x" means power 1 while
      // "x^", whose exponent is empty too, is refused.
      if (term.size() == 1) {
        power = 1;
      } else if (exponent.empty() || exponent.find_first_not_of("0123456789") != std::string_view::npos) {
        return Refused(Unreadable(term));
      } else {
        // Bounded before it can overflow: only the degree's range matters.
        for (char c : exponent) {
          power = power * 10 + static_cast<std::size_t>(c - '0');
          // Stopping past 99999 keeps the value under a million however many digits follow:
          // "x1234567" stops at 123456, still far out of range.
          if (power > 99999) break;
        }
      }
    } else {
      return Refused(Unreadable(term));
    }
    // This must come before the shift below, which is undefined for a power of 64 or more.
    if (power > kMaxDegree) return OutOfRange(power);
    const std::uint64_t bit = std::uint64_t{1} << power;
    // A repeated term is refused and not cancelled, although x + x is 0 in this arithmetic.
    if (terms & bit) return Refused("le terme " + Term(static_cast<unsigned>(power)) + Ansi(" est écrit deux fois"));
    terms |= bit;
    // Terms may come in any order, so the highest power is tracked and not taken from the first
    // term.
    if (power > degree) degree = static_cast<unsigned>(power);

    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // With repeats refused, only a lone constant term can leave the degree at 0.
  if (degree == 0) return OutOfRange(0);
  return {Divisor{terms, degree}, {}};
}

}  // namespace

Divisor DivisorOf(const GeneratorEntry& entry) { return DivisorFromBits(entry.bits); }

std::string PolynomialText(const Divisor& divisor) {
  std::string text;
  // Testing before the decrement lets the unsigned counter reach power 0 and then stop without
  // wrapping.
  for (unsigned power = divisor.degree + 1; power-- > 0;) {
    if (!((divisor.bits >> power) & 1u)) continue;
    if (!text.empty()) text += " + ";
    text += Term(power);
  }
  return text;
}

std::string HexText(const Divisor& divisor) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Rounded up to whole digits: degree 16 gives 4, degree 15 also 4, degree 12 gives 3.
  const unsigned digits = (divisor.degree + 3) / 4;
  // Clears the top term, so 0x11021 of degree 16 becomes 0x1021. The shift is done in 64 bits
  // because the degree can be 32.
  const std::uint64_t below_top = divisor.bits & ((std::uint64_t{1} << divisor.degree) - 1);
  std::string text = "0x";
  for (unsigned d = digits; d-- > 0;) text.push_back(kDigits[(below_top >> (4 * d)) & 0xFu]);
  return text + " (" + Term(divisor.degree) + " implicite)";
}

ParsedGenerator ParseGenerator(std::string_view typed) {
  std::string_view text = Trim(typed);
  // The captions' own form, "g(x)= x16 + ...", pasted as it stands.
  if (text.size() >= 4 && (text[0] == 'g' || text[0] == 'G') && text.substr(1, 3) == "(x)") {
    // The '=' is optional after the prefix; "g(x)=" with nothing behind it falls to the empty-text
    // refusal.
    text = Trim(text.substr(4));
    if (!text.empty() && text.front() == '=') text = Trim(text.substr(1));
  }
  if (text.empty()) return Refused(Ansi("générateur vide : ") + HowToType());
  // This test decides the form, so "11" is read as bits, x + 1, and a lone "1" never reaches the
  // polynomial reader.
  if (text.find_first_not_of("01 \t") == std::string_view::npos) return FromBits(text);
  return FromPolynomial(text);
}

}  // namespace calc

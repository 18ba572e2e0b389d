/* generator_text.h -- a generator written three ways, and one typed as bits or as a polynomial */
#ifndef VORELK_CALC_GENERATOR_TEXT_H
#define VORELK_CALC_GENERATOR_TEXT_H

#include <optional>
#include <string>
#include <string_view>

#include "calc/division.h"
#include "calc/generators.h"

namespace calc {

Divisor DivisorOf(const GeneratorEntry& entry);

// Every term from the highest down, as the window's captions write them:
// "x16 + x12 + x5 + 1" (x^1 is "x", x^0 is "1").
std::string PolynomialText(const Divisor& divisor);

// The register's hexadecimal digits without the top term, which is stated:
// "0x1021 (x16 implicite)"; one digit per four bits of width (CRC 12: "0x80F").
std::string HexText(const Divisor& divisor);

// A generator typed for an exercise: bits ("10011", blanks allowed between
// them) or a polynomial ("x4 + x + 1"; "x^4" and "X4" too), optionally after
// "g(x) =" as the captions show it; degree 1 to 32. Either `divisor` is set or
// `message` says, in French, what is wrong (Windows-1252).
struct ParsedGenerator {
  std::optional<Divisor> divisor;
  std::string message;
};
ParsedGenerator ParseGenerator(std::string_view typed);

}  // namespace calc

#endif

/* division_text.h -- the long division laid out as a textbook writes it, line by line or whole */
#ifndef VORELK_CALC_DIVISION_TEXT_H
#define VORELK_CALC_DIVISION_TEXT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/division.h"

namespace calc {

// The layout, for the generator 10011 and the message 1101011011 (its first
// steps and its last):
//
//                4    8   12
//     Q            1100 0010 10
//             ____ ____ __vv vv  v : 4 zéros ajoutés
//     10011 ) 1101 0110 1100 00
//             1001 1
//             ------
//              100 11
//              100 11
//              ------
//               00 001
//               00 000
//               ------
//                0 0010
//     ...
//                        011 10
//                        000 00
//                        ------
//     R                   11 10
//
// A ruler numbers the bit positions from 1 at the end of every group of four
// (of every second group past 9999 bits); the quotient stands right-aligned over
// the dividend M·x^n, whose appended zeros the rule above it marks; each
// step writes its subtrahend (the generator, or 0...0) under its columns, a rule,
// and the partial remainder with the next bit brought down; the last line is the
// remainder R. The compact layout leaves out the steps whose quotient bit is 0:
// each remainder line then shows the next shown step's bits.
//
// Lines are made on demand from the division, so a view of a division of
// millions of bits formats only what it shows; no line is stored. The layout
// keeps a reference to the division, which must outlive it.
class DivisionLayout {
 public:
  // Each step's rows: its subtrahend, the rule and the remainder under it.
  static constexpr std::size_t kLinesPerStep = 3;

  DivisionLayout(const Division& division, bool compact);

  std::size_t LineCount() const;
  std::size_t LineLength(std::size_t line) const;
  std::string Line(std::size_t line) const;
  // Characters [first, first + count) of a line, cut at its end: what a view
  // draws of it, in time proportional to `count`.
  std::string LineSlice(std::size_t line, std::size_t first, std::size_t count) const;

  // The number of steps the layout shows, and the line of the first row of
  // step k (its subtrahend); in the compact layout, of the first shown step at
  // or after k, or the last line when none is left.
  std::size_t ShownSteps() const { return compact_ ? ones_ : division_.StepCount(); }
  std::size_t LineOfStep(std::size_t k) const;
  // The step whose rows hold `line`; none for the lines above the first step's
  // and the remainder's line when there are no steps.
  std::optional<std::size_t> StepOfLine(std::size_t line) const;

  // The index of the first column of the layout after its margin, where column
  // 0 of the dividend stands; column c stands at Margin() + c + c / 4.
  std::size_t Margin() const { return margin_; }

 private:
  enum class Kind { kRuler, kQuotient, kVinculum, kDividend, kSubtrahend, kRule, kBits };
  struct Shape {
    Kind kind;
    std::string_view label;
    std::size_t first;  // columns first .. last - 1
    std::size_t last;
    std::uint64_t value;  // kSubtrahend, kBits: the bits of the columns, the last one lowest
    std::string_view note;
  };
  Shape ShapeOf(std::size_t line) const;
  Shape RemainderShape() const;
  std::size_t Length(const Shape& shape) const;
  // Characters [first, end) of the line `shape` describes, appended to `out`.
  void Render(const Shape& shape, std::size_t first, std::size_t end, std::string& out) const;
  template <class ColumnChar>
  void RenderColumns(const Shape& shape, std::size_t first, std::size_t end, std::string& out,
                     ColumnChar column_char) const;
  void RenderRuler(std::size_t rel, std::size_t rel_end, std::string& out) const;
  std::size_t Select(std::size_t d) const;  // the step of the d-th quotient bit 1
  std::size_t Rank(std::size_t k) const;    // quotient bits 1 before step k

  const Division& division_;
  bool compact_;
  std::size_t margin_;
  std::string divisor_label_;
  std::string appended_note_;
  std::size_t ruler_groups_;  // groups of four between two numbers of the ruler
  std::vector<std::size_t> ranks_;  // compact only: quotient bits 1 before each word
  std::size_t ones_ = 0;
};

// The whole division as plain text for the clipboard: the generator three ways,
// the message (a text's characters each with its code and its eight bits), Q, R,
// the check, then every line of the layout. Past kMaxLayoutBytes of layout, a
// line says the layout is too long to be written out and the rest is given.
inline constexpr std::size_t kMaxLayoutBytes = std::size_t{64} << 20;
struct TextOptions {
  bool compact = false;
  // The typed input the message came from: its characters are listed when it is
  // text, and a length the calcul refuses is noted. Empty for a frame.
  std::string_view input;
  // What the dividend is called, "E" for an error pattern alone; by default M
  // (the message of M·x^n) or T (a frame).
  std::string_view dividend_name;
};
std::string DivisionText(const Division& division, const TextOptions& options);

// Character i of a text (i < text.size()) as a line: its position from 1, the
// character (named when it shows nothing), its code in decimal and hexadecimal
// and its eight bits: "   1  A        65  0x41  0100 0001".
std::string CharacterLine(std::string_view text, std::size_t i);

// The line the view shows for an input the calcul would refuse, none otherwise.
std::optional<std::string> CalculRefusalNote(std::string_view input);

}  // namespace calc

#endif

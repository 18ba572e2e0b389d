/* division_text.h -- the long division laid out as a textbook writes it, its summary, its copy */
#ifndef VORELK_CALC_DIVISION_TEXT_H
#define VORELK_CALC_DIVISION_TEXT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/crc_model.h"
#include "calc/division.h"

namespace calc {

// A protocol's division (calc/variant_division.h): its dividend is
// VariantDividend(parameters, M'), the n last bits appended. Its layout shows
// M'·x^n and init over its first n bits above the quotient (no such rows when
// init is 0), and after R the register reflected (refout), XORed with xorout,
// the CRC in hexadecimal and its bytes on the wire; its summary the message,
// M' (refin), the dividend, and the same steps after R. `received`: the
// division is a receiver's, of the frame M' then the CRC's bits: after R only
// the register reflected (refout), which is the residue; no CRC, no bytes.
struct VariantOptions {
  CrcParameters parameters;
  bool received = false;
  friend bool operator==(const VariantOptions& a, const VariantOptions& b) {
    return a.parameters == b.parameters && a.received == b.received;
  }
};

// How a division is laid out.
struct LayoutOptions {
  // Leaves out the steps whose quotient bit is 0: each remainder line then shows
  // the bits the next shown step divides.
  bool compact = false;
  // Blanks between groups of four bits, counted from the dividend's right end,
  // so that R and the appended zeros fill whole groups. Without them every bit
  // string reads as a number: 10011, never 1001 1.
  bool grouped = false;
  // « révéler pas à pas »: only steps 0 to shown_steps are laid out, as far as
  // a board shows after step shown_steps; everything from the last step on is
  // the whole division.
  std::size_t shown_steps = SIZE_MAX;
  // An exercise: step shown_steps waits for its answer. The layout stands as the
  // board did before it (its quotient bit and its rows left out; at step 0, no
  // row at all), and its marks show only the bits it divides.
  bool waiting = false;
  // None: the textbook division.
  std::optional<VariantOptions> variant = std::nullopt;
};

// Groups of four are on by default past 32 bits of dividend.
bool DefaultGrouped(const Division& division);

// What the current step marks in a line, for a view to colour (with a second
// cue) and a screen reader to say.
enum class Mark : std::uint8_t {
  kQuotientBit,  // on the quotient's line, the step's quotient bit
  kDivided,      // the n + 1 bits the step divides (the dividend or the row above)
  kBroughtDown,  // on the step's remainder row, the bit(s) brought down
  kFlipped,      // a receiver's frame row: a bit the error pattern E flips
};
// Characters [first, first + count) of a slice, counted from the slice's start.
struct MarkRun {
  std::size_t first;
  std::size_t count;
  Mark mark;
  friend bool operator==(const MarkRun& a, const MarkRun& b) {
    return a.first == b.first && a.count == b.count && a.mark == b.mark;
  }
};

// The layout, for the generator 10011 and the message 1101011011 (grouped; its
// first steps and its last):
//
//              2    6   10   14
//     Q            11 0000 1010
//             __ ____ ____ vvvv  v : 4 zéros ajoutés
//     10011 ) 11 0101 1011 0000
//             10 011
//             ------
//              1 0011
//              1 0011
//              ------
//                0000 1
//     ...
//                        0 1110
//                        0 0000
//                        ------
//     R                    1110
//
// Without groups the same division reads 10011 ) 11010110110000, each row's
// bits one character a column. A ruler numbers bit positions from 1, as a user
// types them: under the last bit of every group of four (of every second group
// when the numbers need room), or every 4 (8, 16…) bits without groups. The
// quotient stands right-aligned over the dividend M·x^n, whose appended zeros
// the rule above it marks; each step writes its subtrahend (the generator, or
// 0...0 when the leading bit is 0) under its columns, a rule, and the partial
// remainder with the next bit brought down; the last line is the remainder R.
//
// Lines are made on demand from the division, so a view of a division of
// millions of bits formats only what it shows; no line is stored. The layout
// keeps a reference to the division, which must outlive it.
//
// Every index of a line's characters counts from the line's first character,
// the margin included; one mapping (CharacterOfColumn, ColumnOfCharacter) turns
// the dividend's columns into characters and back, the same on every line.
class DivisionLayout {
 public:
  // Each step's rows: its subtrahend, the rule and the remainder under it.
  static constexpr std::size_t kLinesPerStep = 3;
  // The lines above the first step's: the ruler, for a variant with an init
  // M'·x^n and init, then Q, the rule over the dividend (with the appended
  // zeros marked) and the dividend. Four of them for the textbook division.
  static constexpr std::size_t kRulerLine = 0;
  std::size_t QuotientLine() const { return header_.size() - 3; }
  std::size_t VinculumLine() const { return header_.size() - 2; }
  std::size_t DividendLine() const { return header_.size() - 1; }
  std::size_t HeaderLines() const { return header_.size(); }

  DivisionLayout(const Division& division, const LayoutOptions& options);
  // All the steps, grouped, as the layout was before its options: a dividend
  // of whole groups reads as it did.
  DivisionLayout(const Division& division, bool compact);

  const Division& division() const { return division_; }
  const LayoutOptions& options() const { return options_; }

  std::size_t LineCount() const;
  std::size_t LineLength(std::size_t line) const;
  // The longest line's length (of the lines above the steps and after R).
  std::size_t Width() const;
  std::string Line(std::size_t line) const;
  // Characters [first, first + count) of a line, cut at its end: what a view
  // draws of it, in time proportional to `count`.
  std::string LineSlice(std::size_t line, std::size_t first, std::size_t count) const;

  // The number of steps whose rows are laid out, and the line of the first row
  // of step k (its subtrahend); in the compact layout, of the first shown step
  // at or after k. A step past the last laid out gives the last line of the
  // steps' rows (R, when all are laid out: a variant's lines after R follow
  // it). Revealing steps adds lines below and moves none of these.
  std::size_t ShownSteps() const { return blocks_; }
  std::size_t LineOfStep(std::size_t k) const;
  // One past the steps' rows (past R): a variant's lines after R start there.
  std::size_t StepsEnd() const;
  // One past the last line that stands in the dividend's columns: a variant's
  // lines of text (the CRC, its bytes) follow.
  std::size_t RowsEnd() const;
  // The step whose rows hold `line`; none for the lines above the first step's,
  // for the remainder's line when no step is laid out and for the lines after R.
  std::optional<std::size_t> StepOfLine(std::size_t line) const;
  // The last step laid out (shown_steps, or the last step), when there is one.
  std::optional<std::size_t> LastShownStep() const;

  // The index of the first character after the margin (labels, the generator).
  std::size_t Margin() const { return margin_; }
  // Where column c of the dividend stands on every line (c may be past the
  // dividend's end: the same rule goes on).
  std::size_t CharacterOfColumn(std::size_t column) const;
  // The column under character `index`: none in the margin, on a blank between
  // two groups, or past the dividend's last column.
  std::optional<std::size_t> ColumnOfCharacter(std::size_t index) const;
  // The characters [first, last) that columns [first, last) span, the blanks
  // between them included: what a view keeps in sight for a step's rows.
  std::pair<std::size_t, std::size_t> CharactersOfColumns(std::size_t first, std::size_t last) const;

  // What step `step` marks in characters [first, first + count) of `line`,
  // runs relative to `first`, in order, clipped to the slice; a run spans the
  // blanks between its groups. `flipped`, when given (a receiver's E, of the
  // dividend's size), marks kFlipped on the dividend's line, over any other
  // mark. kNoStep marks no step. In time proportional to `count`.
  static constexpr std::size_t kNoStep = SIZE_MAX;
  std::vector<MarkRun> Marks(std::size_t line, std::size_t first, std::size_t count, std::size_t step,
                             const BitVector* flipped = nullptr) const;
  // The same marks of a whole line, said for a screen reader (Windows-1252):
  // « bit de quotient 1 », « bits divisés 1 à 5 », « bit abaissé 0, position
  // 12 », « bit inversé, position 7 »; empty when the line has none.
  std::string SpokenMarks(std::size_t line, std::size_t step, const BitVector* flipped = nullptr) const;

  // The n bits step k leaves (columns k + 1 to k + n) written as its row writes
  // them, blanks between groups included: "1 0001" in the grouped example above.
  std::string StepRemainderText(std::size_t k) const;

 private:
  // kEntering: M'·x^n; kInit: init's n bits over its first n; kText: a line
  // that is its label, outside the columns (the CRC, its bytes).
  enum class Kind { kRuler, kEntering, kInit, kQuotient, kVinculum, kDividend, kSubtrahend, kRule, kBits, kText };
  struct Shape {
    Kind kind;
    std::string_view label;
    std::size_t first;  // columns first .. last - 1
    std::size_t last;
    std::uint64_t value;  // kSubtrahend, kBits: the bits of the columns, the last one lowest
    std::string_view note;
  };
  Shape ShapeOf(std::size_t line) const;
  Shape HeaderShape(Kind kind) const;
  Shape TailShape(std::size_t i) const;  // the i-th line after R
  Shape RemainderShape() const;
  Shape BoardShape() const;
  std::size_t Length(const Shape& shape) const;
  std::size_t Place(std::size_t column) const;  // CharacterOfColumn less the margin
  // Characters [first, end) of the line `shape` describes, appended to `out`.
  void Render(const Shape& shape, std::size_t first, std::size_t end, std::string& out) const;
  template <class ColumnChar>
  void RenderColumns(const Shape& shape, std::size_t first, std::size_t end, std::string& out,
                     ColumnChar column_char) const;
  void RenderRuler(std::size_t rel, std::size_t rel_end, std::string& out) const;
  std::size_t RulerBit(std::size_t j) const;  // the position the j-th number (from 1) says
  std::size_t RulerEnd(std::size_t j) const;  // where its last digit stands after the margin
  std::size_t Select(std::size_t d) const;    // the step of the d-th quotient bit 1
  std::size_t Rank(std::size_t k) const;      // quotient bits 1 before step k
  bool Hidden(std::size_t step) const;        // past the steps laid out
  // The lines where step k's divided bits and its remainder stand, if laid out.
  std::optional<std::size_t> DividedLine(std::size_t k) const;
  std::optional<std::size_t> RemainderLine(std::size_t k) const;
  // The columns [first, last) of `line` that `step` marks, by kind.
  struct ColumnRun {
    std::size_t first;
    std::size_t last;
    Mark mark;
  };
  std::vector<ColumnRun> StepColumns(std::size_t line, std::size_t step) const;
  bool BitAt(const Shape& shape, std::size_t column) const;

  const Division& division_;
  LayoutOptions options_;
  bool revealed_all_ = true;   // every step laid out: R ends the layout
  bool none_shown_ = false;    // the first step waits: nothing under the dividend
  std::optional<std::size_t> waiting_;  // the step that waits for its answer
  std::size_t last_shown_ = 0;  // the last step laid out, when there are steps
  std::size_t blocks_ = 0;      // steps whose rows are laid out
  std::size_t margin_;
  std::size_t offset_ = 0;  // grouped: columns a full first group would have before column 0
  std::string divisor_label_;
  std::string appended_note_;
  std::vector<Kind> header_;  // the lines above the steps', in order
  // A variant's: labels and notes of its rows, and its lines after R.
  std::string entering_label_;
  std::string init_note_;
  struct TailLine {
    std::string label;
    std::uint32_t value;  // a row of R's columns; a kText line has none
    bool text;
  };
  std::vector<TailLine> tail_;
  std::size_t ruler_every_;  // bits (ungrouped) or groups (grouped) between two numbers
  std::vector<std::size_t> ranks_;  // compact only: quotient bits 1 before each word
  std::size_t ones_ = 0;
};

// The summary above a division: the generator three ways and in every
// notation, the note when the main window would refuse the input, for a
// variant its parameters, the dividend, a text's characters one a line, for a
// variant M' (refin) and init over it, Q and Q(x), R and R(x), the check
// M·x^n = Q·g XOR R, then for a variant R reflected (refout), XORed with
// xorout, the CRC and its bytes on the wire, and for a message the frame T
// (M·x^n + R; a variant's M' then the CRC's bits). Bit strings are written
// whole up to `max_bits`, then « … » and their count; a polynomial up to
// kSummaryTerms terms. Lines are made when asked for: a text of millions of
// characters has as many lines, none stored. Texts are Windows-1252.
inline constexpr std::size_t kSummaryBits = 256;
inline constexpr std::size_t kSummaryTerms = 32;
struct SummaryOptions {
  // The typed input the message came from: its characters are listed when it is
  // text, and a length the calcul refuses is noted. Empty for a frame.
  std::string_view input;
  // What the dividend is called, "E" for an error pattern alone; by default M
  // (the message of M·x^n) or T (a frame).
  std::string_view dividend_name;
  // An exercise: Q, R, the check and T wait, one line says so.
  bool hide_result = false;
  std::size_t max_bits = kSummaryBits;
  // None: the textbook division.
  std::optional<VariantOptions> variant = std::nullopt;
};
// Keeps references to the division and to the options' texts, which must
// outlive it. The check multiplies Q back once, here, unless the result is hidden.
class Summary {
 public:
  Summary(const Division& division, const SummaryOptions& options);
  std::size_t LineCount() const;
  std::string Line(std::size_t line) const;  // throws std::out_of_range past the end

 private:
  enum class Kind { kPolynomial, kGenerator, kNotations, kNote, kVariant, kDividend, kCharacter, kEntering,
                    kInit, kWaits, kQuotient, kQuotientPolynomial, kRemainder, kRemainderPolynomial, kCheck,
                    kReflected, kXorout, kCrc, kWire, kResidue, kFrame };
  Kind KindOf(std::size_t line, std::size_t& character) const;
  // Bit i of the message as typed, of M' as it enters, of T's frame.
  bool MessageBit(std::size_t i) const;
  bool EnteringBit(std::size_t i) const;

  const Division& division_;
  SummaryOptions options_;
  // The lines before a text's characters and after them.
  std::vector<Kind> before_;
  std::vector<Kind> after_;
  std::size_t characters_ = 0;
  std::string check_line_;
};
std::vector<std::string> SummaryLines(const Division& division, const SummaryOptions& options);

// The whole division as plain text for the clipboard: the summary, a blank
// line, then the lines of the layout. Past kMaxLayoutBytes of layout, whatever
// its options, a line says the layout is too long to be written out and the
// summary alone is given.
inline constexpr std::size_t kMaxLayoutBytes = std::size_t{64} << 20;
struct TextOptions {
  LayoutOptions layout;
  std::string_view input;          // as SummaryOptions
  std::string_view dividend_name;  // as SummaryOptions
  bool hide_result = false;        // as SummaryOptions
  // Only the layout's first lines: an exercise stops where its view stops.
  std::size_t max_lines = SIZE_MAX;
  std::size_t max_bits = kSummaryBits;  // as SummaryOptions
  // A variant's division (layout.variant) is summarised as one.
};
std::string DivisionText(const Division& division, const TextOptions& options);

// Step k (k < StepCount()) in one line, numbered from 1, its remainder written
// as its row writes it (StepRemainderText):
// « Étape 5/23 : bit de tête 1, quotient 1, XOR g(x), reste 01101… »; the
// ellipsis says that bits remain to be brought down, the last step has none.
std::string StepLine(const DivisionLayout& layout, std::size_t k);

// Q(x) or R(x) as a sum of terms, the highest first, "x9 + x8 + x3 + x"; "0"
// when every bit is 0; past `max_terms` terms, « + … (1234 termes) ».
std::string PolynomialOfBits(const BitVector& bits, std::size_t max_terms = kSummaryTerms);

// Character i of a text (i < text.size()) as a line: its position from 1, the
// character (named when it shows nothing), its code in decimal and hexadecimal
// and its eight bits: "   1  A        65  0x41  0100 0001"; `reflected` adds
// the bits as they enter a division with refin: "  entre 1000 0010".
std::string CharacterLine(std::string_view text, std::size_t i, bool reflected = false);

// The line the view shows for an input the calcul would refuse, none otherwise.
std::optional<std::string> CalculRefusalNote(std::string_view input);

}  // namespace calc

#endif

/* division_text.cpp -- the long division laid out as a textbook writes it */
#include "calc/division_text.h"

#include <algorithm>
#include <stdexcept>

#include "calc/calculate.h"
#include "calc/crc.h"
#include "calc/generator_text.h"

namespace calc {

namespace {

constexpr std::size_t kHeaderLines = 4;  // ruler, quotient, vinculum, dividend
constexpr std::size_t kLinesPerStep = DivisionLayout::kLinesPerStep;

// Where column c stands after the margin: a blank after every group of four.
std::size_t Position(std::size_t column) { return column + column / 4; }

std::size_t Digits(std::size_t value) {
  std::size_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

int PopCount(std::uint64_t word) { return __builtin_popcountll(word); }

}  // namespace

DivisionLayout::DivisionLayout(const Division& division, bool compact)
    : division_(division), compact_(compact) {
  divisor_label_ = DivisorBitString(division.divisor()) + " ) ";
  margin_ = divisor_label_.size();
  if (division.appended() != 0) {
    appended_note_ = division.appended() == 1
                         ? std::string("  v : 1 z\xE9ro ajout\xE9")
                         : "  v : " + std::to_string(division.appended()) + " z\xE9ros ajout\xE9s";
  }
  // A number ends under the last bit of its group and leaves a blank before it.
  ruler_groups_ = 1;
  while (Digits(division.dividend().size()) > 5 * ruler_groups_ - 1) ++ruler_groups_;
  if (compact_) {
    const auto& words = division.quotient().words();
    ranks_.reserve(words.size() + 1);
    for (std::uint64_t w : words) {
      ranks_.push_back(ones_);
      ones_ += static_cast<std::size_t>(PopCount(w));
    }
    ranks_.push_back(ones_);
  }
}

std::size_t DivisionLayout::Select(std::size_t d) const {
  // The last word whose count before it is at most d holds the d-th bit 1.
  const auto it = std::upper_bound(ranks_.begin(), ranks_.end(), d);
  const auto word = static_cast<std::size_t>(it - ranks_.begin()) - 1;
  std::size_t left = d - ranks_[word];
  const std::uint64_t bits = division_.quotient().words()[word];
  for (unsigned j = 0; j < 64; ++j) {
    if ((bits >> (63 - j)) & 1u) {
      if (left == 0) return word * 64 + j;
      --left;
    }
  }
  throw std::logic_error("quotient ranks out of step with its bits");
}

std::size_t DivisionLayout::Rank(std::size_t k) const {
  const std::size_t word = k / 64;
  const unsigned within = static_cast<unsigned>(k % 64);
  std::size_t rank = ranks_[word];
  if (within != 0) rank += static_cast<std::size_t>(PopCount(division_.quotient().words()[word] >> (64 - within)));
  return rank;
}

std::size_t DivisionLayout::LineCount() const {
  return kHeaderLines + std::max<std::size_t>(kLinesPerStep * ShownSteps(), 1);
}

std::size_t DivisionLayout::LineOfStep(std::size_t k) const {
  const std::size_t shown = compact_ ? Rank(std::min(k, division_.StepCount())) : k;
  if (shown >= ShownSteps()) return LineCount() - 1;
  return kHeaderLines + kLinesPerStep * shown;
}

std::optional<std::size_t> DivisionLayout::StepOfLine(std::size_t line) const {
  if (line < kHeaderLines || line >= LineCount() || ShownSteps() == 0) return std::nullopt;
  const std::size_t shown = (line - kHeaderLines) / kLinesPerStep;
  return compact_ ? Select(shown) : shown;
}

DivisionLayout::Shape DivisionLayout::RemainderShape() const {
  const std::size_t size = division_.dividend().size();
  return {Kind::kBits, "R", division_.StepCount(), size, division_.remainder(), {}};
}

DivisionLayout::Shape DivisionLayout::ShapeOf(std::size_t line) const {
  if (line >= LineCount()) throw std::out_of_range("no such line");
  const std::size_t size = division_.dividend().size();
  const std::size_t n = division_.width();
  switch (line) {
    case 0: return {Kind::kRuler, {}, 0, size, 0, {}};
    case 1: return {Kind::kQuotient, "Q", std::min(n, size), size, 0, {}};
    case 2: return {Kind::kVinculum, {}, 0, size, 0, appended_note_};
    case 3: return {Kind::kDividend, divisor_label_, 0, size, 0, {}};
    default: break;
  }
  if (ShownSteps() == 0) return RemainderShape();

  const std::size_t shown = (line - kHeaderLines) / kLinesPerStep;
  const std::size_t k = compact_ ? Select(shown) : shown;
  switch ((line - kHeaderLines) % kLinesPerStep) {
    case 0: {
      // The quotient bit says which subtrahend, with no step recomputed.
      const std::uint64_t subtrahend = division_.quotient().Get(k) ? division_.divisor().bits : 0;
      return {Kind::kSubtrahend, {}, k, k + n + 1, subtrahend, {}};
    }
    case 1: return {Kind::kRule, {}, k, k + n + 1, 0, {}};
    default: break;
  }
  if (shown + 1 == ShownSteps()) return RemainderShape();
  if (compact_) {
    // What the next shown step divides: the bits up to it are brought down.
    const std::size_t next = Select(shown + 1);
    const std::uint64_t window = (std::uint64_t{division_.RemainderBefore(next)} << 1) |
                                 (division_.dividend().Get(next + n) ? 1u : 0u);
    return {Kind::kBits, {}, next, next + n + 1, window, {}};
  }
  const std::uint64_t brought_down = division_.dividend().Get(k + n + 1) ? 1u : 0u;
  const std::uint64_t remainder = division_.RemainderBefore(k + 1);
  return {Kind::kBits, {}, k + 1, k + n + 2, (remainder << 1) | brought_down, {}};
}

std::size_t DivisionLayout::Length(const Shape& shape) const {
  if (shape.kind == Kind::kRuler) {
    const std::size_t numbers = division_.dividend().size() / (4 * ruler_groups_);
    return numbers == 0 ? 0 : margin_ + 5 * ruler_groups_ * numbers - 1;
  }
  if (shape.first >= shape.last) return shape.label.size();
  return margin_ + Position(shape.last - 1) + 1 + shape.note.size();
}

void DivisionLayout::RenderRuler(std::size_t rel, std::size_t rel_end, std::string& out) const {
  const std::size_t start = out.size();
  out.append(rel_end - rel, ' ');
  // Number j ends at Position(4 * groups * j - 1); the first drawn is the first
  // that ends at or after `rel`.
  const std::size_t span = 5 * ruler_groups_;
  for (std::size_t j = (rel + 1) / span + 1;; ++j) {
    const std::size_t bit = 4 * ruler_groups_ * j;
    if (bit > division_.dividend().size()) return;
    const std::string number = std::to_string(bit);
    const std::size_t begin = span * j - 1 - number.size();
    if (begin >= rel_end) return;
    for (std::size_t i = 0; i < number.size(); ++i) {
      if (begin + i >= rel && begin + i < rel_end) out[start + begin + i - rel] = number[i];
    }
  }
}

// Walks the positions once, keeping the column and the place in its group as it
// goes: a view draws a line at every scroll, a character at a time.
template <class ColumnChar>
void DivisionLayout::RenderColumns(const Shape& shape, std::size_t first, std::size_t end,
                                   std::string& out, ColumnChar column_char) const {
  std::size_t rel = first - margin_;
  const std::size_t rel_end = end - margin_;
  if (shape.first >= shape.last) {
    out.append(rel_end - rel, ' ');
    return;
  }
  // Blanks up to the span's first column, then the span, then the note: most of
  // a row a view draws is the blank before it.
  const std::size_t span_begin = std::min(Position(shape.first), rel_end);
  const std::size_t span_end = Position(shape.last - 1) + 1;
  if (rel < span_begin) {
    out.append(span_begin - rel, ' ');
    rel = span_begin;
  }
  std::size_t group = rel / 5;
  unsigned place = static_cast<unsigned>(rel % 5);
  for (; rel < std::min(span_end, rel_end); ++rel) {
    if (place == 4) {
      // The blank between two groups of the span; a rule runs through it.
      out.push_back(shape.kind == Kind::kRule ? '-' : ' ');
      place = 0;
      ++group;
    } else {
      out.push_back(column_char(group * 4 + place));
      ++place;
    }
  }
  for (; rel < rel_end; ++rel) out.push_back(rel - span_end < shape.note.size() ? shape.note[rel - span_end] : ' ');
}

void DivisionLayout::Render(const Shape& shape, std::size_t first, std::size_t end, std::string& out) const {
  std::size_t p = first;
  for (; p < end && p < margin_; ++p) out.push_back(p < shape.label.size() ? shape.label[p] : ' ');
  if (p == end) return;
  const std::size_t n = division_.width();
  const BitVector& dividend = division_.dividend();
  const BitVector& quotient = division_.quotient();
  const std::size_t message_end = dividend.size() - division_.appended();
  switch (shape.kind) {
    case Kind::kRuler:
      return RenderRuler(p - margin_, end - margin_, out);
    case Kind::kQuotient:
      return RenderColumns(shape, p, end, out, [&](std::size_t c) { return quotient.Get(c - n) ? '1' : '0'; });
    case Kind::kVinculum:
      return RenderColumns(shape, p, end, out, [&](std::size_t c) { return c < message_end ? '_' : 'v'; });
    case Kind::kDividend:
      return RenderColumns(shape, p, end, out, [&](std::size_t c) { return dividend.Get(c) ? '1' : '0'; });
    case Kind::kRule:
      return RenderColumns(shape, p, end, out, [](std::size_t) { return '-'; });
    case Kind::kSubtrahend:
    case Kind::kBits:
      return RenderColumns(shape, p, end, out,
                           [&](std::size_t c) { return (shape.value >> (shape.last - 1 - c)) & 1u ? '1' : '0'; });
  }
}

std::size_t DivisionLayout::LineLength(std::size_t line) const { return Length(ShapeOf(line)); }

std::string DivisionLayout::Line(std::size_t line) const {
  const Shape shape = ShapeOf(line);
  std::string text;
  text.reserve(Length(shape));
  Render(shape, 0, Length(shape), text);
  return text;
}

std::string DivisionLayout::LineSlice(std::size_t line, std::size_t first, std::size_t count) const {
  const Shape shape = ShapeOf(line);
  const std::size_t length = Length(shape);
  if (first >= length) return {};
  const std::size_t end = first + std::min(count, length - first);
  std::string text;
  text.reserve(end - first);
  Render(shape, first, end, text);
  return text;
}

std::string CharacterLine(std::string_view text, std::size_t i) {
  if (i >= text.size()) throw std::out_of_range("no such character");
  static const char kHex[] = "0123456789ABCDEF";
  const auto code = static_cast<unsigned char>(text[i]);
  std::string shown;
  if (code == 0x20) {
    shown = "espace";
  } else if (code == 0xA0) {
    shown = "ins\xE9" "c.";
  } else if (code < 0x20 || code == 0x7F || code == 0x81 || code == 0x8D || code == 0x8F ||
             code == 0x90 || code == 0x9D) {
    // Controls, and the five codes Windows-1252 leaves to them.
    shown = "ctrl";
  } else {
    shown = std::string(1, text[i]);
  }
  std::string number = std::to_string(i + 1);
  std::string line(Digits(text.size()) - number.size() + 1, ' ');
  line += number + "  " + shown + std::string(8 - shown.size(), ' ');
  const std::string decimal = std::to_string(code);
  line += std::string(3 - decimal.size(), ' ') + decimal + "  0x" + kHex[code >> 4] + kHex[code & 0xF];
  return line + "  " + GroupedBits(code, 8);
}

std::optional<std::string> CalculRefusalNote(std::string_view input) {
  if (input.size() % 4 == 0) return std::nullopt;
  return "la fen\xEAtre principale refuserait cette saisie : " + std::string(kBadLengthMessage);
}

std::string DivisionText(const Division& division, const TextOptions& options) {
  const Divisor& g = division.divisor();
  const unsigned n = division.width();
  const bool is_message = division.appended() != 0;
  const std::string m = !options.dividend_name.empty() ? std::string(options.dividend_name)
                        : is_message                   ? "M"
                                                       : "T";
  const std::size_t message_size = division.dividend().size() - division.appended();

  std::string text;
  text += "g(x) = " + PolynomialText(g) + "\n";
  text += "g = " + DivisorBitString(g) + " (" + std::to_string(n + 1) + " bits), " + HexText(g) + "\n";
  if (const auto note = CalculRefusalNote(options.input); note && is_message) text += *note + "\n";
  text += m + " = " + GroupedBits(division.dividend(), 0, message_size) + " (" +
          std::to_string(message_size) + " bits)\n";
  if (is_message && !options.input.empty() && !IsBinaryString(options.input)) {
    for (std::size_t i = 0; i < options.input.size(); ++i) text += CharacterLine(options.input, i) + "\n";
  }
  text += "Q = " + GroupedBits(division.quotient(), 0, division.StepCount()) + "\n";
  text += "R = " + GroupedBits(division.remainder(), n) + "\n";
  text += CheckLine(division, options.dividend_name) + "\n\n";

  const DivisionLayout layout(division, options.compact);
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < layout.LineCount(); ++i) {
    bytes += layout.LineLength(i) + 1;
    if (bytes > kMaxLayoutBytes) {
      return text + "(division trop longue pour \xEAtre pos\xE9" "e ici : " +
             std::to_string(division.StepCount()) + " \xE9tapes)\n";
    }
  }
  text.reserve(text.size() + bytes);
  for (std::size_t i = 0; i < layout.LineCount(); ++i) text += layout.Line(i) + "\n";
  return text;
}

}  // namespace calc

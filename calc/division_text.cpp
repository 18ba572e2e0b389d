/* division_text.cpp -- the long division laid out as a textbook writes it, its summary, its copy */
#include "calc/division_text.h"

#include <algorithm>
#include <stdexcept>

#include "calc/calculate.h"
#include "calc/crc_model.h"
#include "calc/crc.h"
#include "calc/french.h"
#include "calc/generator_text.h"
#include "calc/receiver.h"
#include "calc/variant_division.h"

namespace calc {

namespace {

// ShapeOf's cases and the + 2 in DividedLine and RemainderLine rely on the order inside a block:
// subtrahend, rule, then the bits left.
constexpr std::size_t kLinesPerStep = DivisionLayout::kLinesPerStep;

std::size_t Digits(std::size_t value) {
  std::size_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

int PopCount(std::uint64_t word) { return __builtin_popcountll(word); }

std::string Term(std::size_t power) {
  if (power == 0) return "1";
  if (power == 1) return "x";
  return "x" + std::to_string(power);
}

}  // namespace

// The appended zeros count too: a 20-bit message with 16 zeros makes 36 bits and is grouped.
bool DefaultGrouped(const Division& division) { return division.dividend().size() > 32; }

// --- The layout ---------------------------------------------------------------------

DivisionLayout::DivisionLayout(const Division& division, bool compact)
    : DivisionLayout(division, LayoutOptions{compact, true, SIZE_MAX}) {}

// Fixes what every later query is computed from: margin, header and tail lines, grouping offset,
// ruler spacing and number of step blocks. No step's row is stored; ShapeOf works each one out on
// demand, which is what lets a very long division be shown.
DivisionLayout::DivisionLayout(const Division& division, const LayoutOptions& options)
    : division_(division), options_(options) {
  const std::size_t size = division.dividend().size();
  divisor_label_ = DivisorBitString(division.divisor()) + " ) ";
  // The dividend's first bit stands right after this label, so its length is the least margin.
  // Longer labels of a variant's rows can widen it further down.
  margin_ = divisor_label_.size();
  if (division.appended() != 0) {
    appended_note_ = "  v : " + Counted(division.appended(), "zéro ajouté", "zéros ajoutés");
  }
  header_ = {Kind::kRuler, Kind::kQuotient, Kind::kVinculum, Kind::kDividend};
  if (options_.variant) {
    const CrcParameters& p = options_.variant->parameters;
    const std::string n = std::to_string(p.width);
    const std::string init = HexOfWidth(p.init, p.width);
    if (p.init != 0) {
      entering_label_ = (options_.variant->received ? "T" : p.refin ? "M'" : "M") + Ansi("·x") + n;
      init_note_ = "  init " + init + " XOR " + Ansi(p.width == 1 ? "le premier bit" : "les " + n + " premiers bits");
      // The two rows go between the ruler and the quotient, so the number of header lines varies.
      // Line numbers therefore have to be counted from HeaderLines(), not from a constant.
      header_.insert(header_.begin() + 1, {Kind::kEntering, Kind::kInit});
      // The extra character keeps a blank between the label and the first bit.
      margin_ = std::max(margin_, entering_label_.size() + 1);
    }
    // After R, in the order the register goes through them.
    std::uint32_t r = division.remainder();
    if (p.refout) {
      r = Reflect(r, p.width);
      tail_.push_back({Ansi("R réfléchi"), r, false});
    }
    // A receiver compares the register before xorout, so a received frame's tail stops at the
    // reflected remainder, with no CRC or wire bytes.
    if (!options_.variant->received) {
      if (p.xorout != 0) {
        // From here r is the finished CRC, which the two text lines below print; reflecting before
        // this XOR is the order the CRC's definition sets.
        r ^= p.xorout & WidthMask(p.width);
        tail_.push_back({"XOR " + HexOfWidth(p.xorout, p.width), r, false});
      }
      tail_.push_back({"CRC = " + HexOfWidth(r, p.width), 0, true});
      tail_.push_back({WireBytesLine(p, r), 0, true});
    }
    for (const TailLine& line : tail_) {
      // Rows of bits write their label inside the margin, so it must fit there. Text lines run
      // across the columns and do not widen it.
      if (!line.text) margin_ = std::max(margin_, line.label.size() + 1);
    }
  }
  // Groups are counted from the right end, as if the first were full.
  offset_ = options_.grouped ? (4 - size % 4) % 4 : 0;
  // A number ends under its bit and leaves a blank before it.
  if (options_.grouped) {
    // Here the unit is a group of four bits, five characters with its blank. Numbers up to 9999
    // take four characters and fit at every group; 10000 needs five, so the spacing doubles to
    // every second group.
    ruler_every_ = 1;
    while (Digits(size) > 5 * ruler_every_ - 1) ruler_every_ *= 2;
  } else {
    // Without groups the unit is one column. A size of 999 fits a number every 4 columns with its
    // blank; 1000 moves the spacing to 8.
    ruler_every_ = 4;
    while (Digits(size) > ruler_every_ - 1) ruler_every_ *= 2;
  }
  // ranks_[w] is the number of 1 bits in the quotient before word w, plus a last entry with the
  // total. Words holding 3, 0 and 5 ones give 0, 3, 3, 8. Select and Rank find their word from it
  // without rescanning the quotient, and it is filled for the compact layout alone.
  if (options_.compact) {
    const auto& words = division.quotient().words();
    ranks_.reserve(words.size() + 1);
    for (std::uint64_t w : words) {
      ranks_.push_back(ones_);
      ones_ += static_cast<std::size_t>(PopCount(w));
    }
    ranks_.push_back(ones_);
  }
  const std::size_t steps = division.StepCount();
  // The code below computes steps - 1, which would wrap around with no step.
  if (steps == 0) return;
  std::size_t shown = options_.shown_steps;
  // In waiting mode shown_steps is a count of finished steps, and the step of that index is the
  // one awaited: with 3, steps 0 to 2 are shown and step 3 waits. Otherwise shown_steps is the
  // index of the last step shown, which is why the count is lowered by one before going on.
  if (options_.waiting && shown < steps) {
    waiting_ = shown;
    if (shown == 0) {
      none_shown_ = true;
      revealed_all_ = false;
      return;
    }
    --shown;
  }
  // Compared against steps - 1 rather than adding 1 to shown, because shown may be SIZE_MAX,
  // meaning everything.
  revealed_all_ = shown >= steps - 1;
  last_shown_ = revealed_all_ ? steps - 1 : shown;
  if (options_.compact) {
    // A compact block exists for each quotient bit 1, so the blocks are the 1 bits among steps 0
    // to last_shown_. This can be 0 even though steps have been shown.
    blocks_ = revealed_all_ ? ones_ : Rank(last_shown_ + 1);
  } else {
    blocks_ = last_shown_ + 1;
  }
}

// The step of the d-th quotient bit 1, counted from 0: the inverse of Rank, so Rank(Select(d)) is
// d. The caller must keep d below ones_, since the word found is read before anything is checked.
std::size_t DivisionLayout::Select(std::size_t d) const {
  // The last word whose count before it is at most d holds the d-th bit 1.
  const auto it = std::upper_bound(ranks_.begin(), ranks_.end(), d);
  // With ranks 0, 3, 3, 8 and d = 3, upper_bound stops at the 8 and the word is 2. Word 1, which
  // holds no 1 bit, is passed over because its entry equals the next one.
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

// How many quotient bits are 1 before step k, k itself excluded. For k = 70 that is ranks_[1] plus
// the ones among the six highest bits of word 1, since a word's highest bit is its earliest step.
std::size_t DivisionLayout::Rank(std::size_t k) const {
  const std::size_t word = k / 64;
  const unsigned within = static_cast<unsigned>(k % 64);
  std::size_t rank = ranks_[word];
  // The test avoids a shift by 64, which is undefined, and a read past the last word when k is the
  // step count and a multiple of 64.
  if (within != 0) rank += static_cast<std::size_t>(PopCount(division_.quotient().words()[word] >> (64 - within)));
  return rank;
}

bool DivisionLayout::Hidden(std::size_t step) const {
  return none_shown_ || (!revealed_all_ && step > last_shown_);
}

std::size_t DivisionLayout::StepsEnd() const {
  // With no step shown the header is all there is, so StepsEnd() - 1 is the dividend's line, which
  // StepColumns uses for the waiting step.
  if (none_shown_) return HeaderLines();
  // At least one line is kept when no block exists: the remainder, or the board after steps whose
  // quotient bits were all 0.
  return HeaderLines() + std::max<std::size_t>(kLinesPerStep * blocks_, 1);
}

std::size_t DivisionLayout::RowsEnd() const {
  std::size_t end = StepsEnd();
  if (!revealed_all_) return end;
  // The tail's rows of bits come before its text lines, so adding their number gives one boundary
  // between rows and text.
  for (const TailLine& line : tail_) end += line.text ? 0 : 1;
  return end;
}

// The tail holds the result's last stages, so it counts as lines only when every step is revealed.
std::size_t DivisionLayout::LineCount() const { return StepsEnd() + (revealed_all_ ? tail_.size() : 0); }

std::size_t DivisionLayout::LineOfStep(std::size_t k) const {
  if (blocks_ == 0 || Hidden(k)) return StepsEnd() - 1;
  // In the compact layout a step left out leads to the block of the next quotient bit 1, because
  // Rank counts the ones before k. When no such block is shown, the test below falls back to the
  // last line of the steps.
  const std::size_t shown = options_.compact ? Rank(std::min(k, division_.StepCount())) : k;
  if (shown >= blocks_) return StepsEnd() - 1;
  return HeaderLines() + kLinesPerStep * shown;
}

std::optional<std::size_t> DivisionLayout::StepOfLine(std::size_t line) const {
  if (line < HeaderLines() || line >= StepsEnd() || blocks_ == 0) return std::nullopt;
  // All the lines of a block give the same step, so a place on the subtrahend, the rule or the
  // bits selects it alike.
  const std::size_t shown = (line - HeaderLines()) / kLinesPerStep;
  return options_.compact ? Select(shown) : shown;
}

std::optional<std::size_t> DivisionLayout::LastShownStep() const {
  if (division_.StepCount() == 0 || none_shown_) return std::nullopt;
  return last_shown_;
}

std::size_t DivisionLayout::Place(std::size_t column) const {
  // Each complete group to the left adds one blank. With 21 bits the offset is 3, so column 0 is
  // at place 0 and column 1 at place 2: the first group holds a single bit and the rest hold four.
  return options_.grouped ? column + (column + offset_) / 4 : column;
}

std::size_t DivisionLayout::CharacterOfColumn(std::size_t column) const { return margin_ + Place(column); }

std::optional<std::size_t> DivisionLayout::ColumnOfCharacter(std::size_t index) const {
  const std::size_t size = division_.dividend().size();
  if (index < margin_ || size == 0) return std::nullopt;
  const std::size_t place = index - margin_;
  // Bounded before any arithmetic: nothing stands past the last column.
  if (place > Place(size - 1)) return std::nullopt;
  if (!options_.grouped) return place;
  // Once the offset is added, places run in fives: four bits and a blank. With offset 3, place 1
  // becomes 4, a blank, and place 2 becomes 5, which gives back column 1.
  const std::size_t shifted = place + offset_;
  if (shifted % 5 == 4) return std::nullopt;
  return shifted / 5 * 4 + shifted % 5 - offset_;
}

std::pair<std::size_t, std::size_t> DivisionLayout::CharactersOfColumns(std::size_t first, std::size_t last) const {
  if (first >= last) return {CharacterOfColumn(first), CharacterOfColumn(first)};
  // Both ranges exclude their end. Taking the last column's own character plus one leaves out the
  // blank that may follow it.
  return {CharacterOfColumn(first), CharacterOfColumn(last - 1) + 1};
}

DivisionLayout::Shape DivisionLayout::RemainderShape() const {
  const std::size_t size = division_.dividend().size();
  // The step count is where the last n columns begin, as there are N - n steps. With no step it is
  // 0, and the whole dividend is the remainder.
  return {Kind::kBits, "R", division_.StepCount(), size, division_.remainder(), {}};
}

DivisionLayout::Shape DivisionLayout::BoardShape() const {
  // Where a board stands after the last step shown: its remainder with the next
  // bit brought down, in every layout.
  const std::size_t k = last_shown_;
  const std::size_t n = division_.width();
  // Column k + n + 1 exists because this shape is used while steps remain hidden, so k is at most
  // StepCount() - 2.
  const std::uint64_t brought_down = division_.dividend().Get(k + n + 1) ? 1u : 0u;
  const std::uint64_t remainder = division_.RemainderBefore(k + 1);
  // The remainder is held in 64 bits so that a degree of 32 keeps all 33 bits after the shift.
  return {Kind::kBits, {}, k + 1, k + n + 2, (remainder << 1) | brought_down, {}};
}

DivisionLayout::Shape DivisionLayout::HeaderShape(Kind kind) const {
  const std::size_t size = division_.dividend().size();
  const std::size_t n = division_.width();
  switch (kind) {
    case Kind::kRuler: return {Kind::kRuler, {}, 0, size, 0, {}};
    case Kind::kEntering: return {Kind::kEntering, entering_label_, 0, size, options_.variant->parameters.init, {}};
    case Kind::kInit: return {Kind::kInit, "init", 0, n, options_.variant->parameters.init, init_note_};
    case Kind::kQuotient: {
      // Quotient bit k stands under column k + n, so the row starts at column n. A dividend
      // shorter than that gives an empty span, and the label Q stands alone.
      const std::size_t first = std::min(n, size);
      if (none_shown_) return {Kind::kQuotient, "Q", first, first, 0, {}};
      // The quotient stops at the last shown step's bit, so the row does not give away the steps
      // still to be found.
      return {Kind::kQuotient, "Q", first, revealed_all_ ? size : n + last_shown_ + 1, 0, {}};
    }
    case Kind::kVinculum: return {Kind::kVinculum, {}, 0, size, 0, appended_note_};
    default: return {Kind::kDividend, divisor_label_, 0, size, 0, {}};
  }
}

DivisionLayout::Shape DivisionLayout::TailShape(std::size_t i) const {
  const TailLine& line = tail_[i];
  if (line.text) return {Kind::kText, line.label, 0, 0, 0, {}};
  // In R's columns, so that each reads under the one before.
  return {Kind::kBits, line.label, division_.StepCount(), division_.dividend().size(), line.value, {}};
}

// Describes any line as a kind, a label, a span of columns, a value and a note. Length, Render and
// the marks all start from this, so a line's measured length and its drawn text agree. At most a
// few remainders are recomputed, through RemainderBefore, whatever the line's number.
DivisionLayout::Shape DivisionLayout::ShapeOf(std::size_t line) const {
  if (line >= LineCount()) throw std::out_of_range("no such line");
  const std::size_t n = division_.width();
  if (line < HeaderLines()) return HeaderShape(header_[line]);
  if (line >= StepsEnd()) return TailShape(line - StepsEnd());
  if (blocks_ == 0) return revealed_all_ ? RemainderShape() : BoardShape();

  const std::size_t shown = (line - HeaderLines()) / kLinesPerStep;
  const std::size_t k = options_.compact ? Select(shown) : shown;
  switch ((line - HeaderLines()) % kLinesPerStep) {
    case 0: {
      // The quotient bit says which subtrahend, with no step recomputed.
      const std::uint64_t subtrahend = division_.quotient().Get(k) ? division_.divisor().bits : 0;
      return {Kind::kSubtrahend, {}, k, k + n + 1, subtrahend, {}};
    }
    case 1: return {Kind::kRule, {}, k, k + n + 1, 0, {}};
    default: break;
  }
  // The last block's third line has no next block to prepare for: it is R once all is revealed,
  // and otherwise the remainder with one more bit.
  if (shown + 1 == blocks_) return revealed_all_ ? RemainderShape() : BoardShape();
  if (options_.compact) {
    // What the next shown step divides: the bits up to it are brought down.
    const std::size_t next = Select(shown + 1);
    // The n bits held before step next and the bit of column next + n form that step's n + 1 bits.
    // Their first one is 1, since Select picks steps whose quotient bit is 1.
    const std::uint64_t window = (std::uint64_t{division_.RemainderBefore(next)} << 1) |
                                 (division_.dividend().Get(next + n) ? 1u : 0u);
    return {Kind::kBits, {}, next, next + n + 1, window, {}};
  }
  const std::uint64_t brought_down = division_.dividend().Get(k + n + 1) ? 1u : 0u;
  const std::uint64_t remainder = division_.RemainderBefore(k + 1);
  return {Kind::kBits, {}, k + 1, k + n + 2, (remainder << 1) | brought_down, {}};
}

std::size_t DivisionLayout::RulerBit(std::size_t j) const {
  // Bits are numbered from 1, and a grouped number falls on the last bit of a group. With 21 bits,
  // offset 3 and a number at every group, they are 1, 5, 9, 13, 17 and 21.
  return options_.grouped ? 4 * ruler_every_ * j - offset_ : ruler_every_ * j;
}

std::size_t DivisionLayout::RulerEnd(std::size_t j) const { return Place(RulerBit(j) - 1); }

std::size_t DivisionLayout::Length(const Shape& shape) const {
  if (shape.kind == Kind::kRuler) {
    const std::size_t size = division_.dividend().size();
    // The offset is added so that the short first group counts as a full one: 21 bits give (21 +
    // 3) / 4 = 6 numbers.
    const std::size_t numbers =
        options_.grouped ? (size + offset_) / (4 * ruler_every_) : size / ruler_every_;
    return numbers == 0 ? 0 : margin_ + RulerEnd(numbers) + 1;
  }
  if (shape.kind == Kind::kText || shape.first >= shape.last) return shape.label.size();
  // A row ends at its span's last column, so blanks on the right are not counted unless a note
  // follows.
  return margin_ + Place(shape.last - 1) + 1 + shape.note.size();
}

std::size_t DivisionLayout::Width() const {
  // The steps' rows stand within the dividend's columns: only these few can be longer.
  std::size_t width = 0;
  for (std::size_t line = 0; line < HeaderLines(); ++line) width = std::max(width, LineLength(line));
  for (std::size_t line = StepsEnd(); line < LineCount(); ++line) width = std::max(width, LineLength(line));
  return width;
}

void DivisionLayout::RenderRuler(std::size_t rel, std::size_t rel_end, std::string& out) const {
  const std::size_t start = out.size();
  // The slice is filled with blanks first and the digits are written over them, so the output has
  // its full length on every return below.
  out.append(rel_end - rel, ' ');
  // Number j ends under bit RulerBit(j); the walk starts a little before the
  // first that ends at or after `rel`.
  const std::size_t span = options_.grouped ? 5 * ruler_every_ : ruler_every_;
  // Number rel / span ends before rel, so starting there misses none that reaches into the slice,
  // and the numbers far to the left are not visited. The lower limit is 1 because numbers start at
  // j = 1.
  for (std::size_t j = std::max<std::size_t>(rel / span, 1);; ++j) {
    const std::size_t bit = RulerBit(j);
    if (bit > division_.dividend().size()) return;
    const std::size_t end = RulerEnd(j);
    if (end < rel) continue;
    const std::string number = std::to_string(bit);
    if (end + 1 < number.size()) continue;
    const std::size_t begin = end + 1 - number.size();
    if (begin >= rel_end) return;
    for (std::size_t i = 0; i < number.size(); ++i) {
      // A number cut by either edge of the slice gives just the digits inside it, so neighbouring
      // slices join up exactly.
      if (begin + i >= rel && begin + i < rel_end) out[start + begin + i - rel] = number[i];
    }
  }
}

// Walks the places once, keeping the column and the place in its group as it
// goes: a view draws a line at every scroll, a character at a time.
template <class ColumnChar>
void DivisionLayout::RenderColumns(const Shape& shape, std::size_t first, std::size_t end,
                                   std::string& out, ColumnChar column_char) const {
  // Render has already written the margin when it calls this, so first is at least margin_ and the
  // subtraction cannot wrap.
  std::size_t rel = first - margin_;
  const std::size_t rel_end = end - margin_;
  if (shape.first >= shape.last) {
    out.append(rel_end - rel, ' ');
    return;
  }
  // Blanks up to the span's first column, then the span, then the note: most of
  // a row a view draws is the blank before it.
  const std::size_t span_begin = std::min(Place(shape.first), rel_end);
  const std::size_t span_end = Place(shape.last - 1) + 1;
  if (rel < span_begin) {
    out.append(span_begin - rel, ' ');
    rel = span_begin;
  }
  const std::size_t stop = std::min(span_end, rel_end);
  if (!options_.grouped) {
    for (; rel < stop; ++rel) out.push_back(column_char(rel));
  } else {
    // Finds the group and the place in it by one division, and the loop then steps them by hand.
    // The offset added here is taken off again when the column is computed.
    const std::size_t shifted = rel + offset_;
    std::size_t group = shifted / 5;
    unsigned place = static_cast<unsigned>(shifted % 5);
    for (; rel < stop; ++rel) {
      if (place == 4) {
        // The blank between two groups of the span; a rule runs through it.
        out.push_back(shape.kind == Kind::kRule ? '-' : ' ');
        place = 0;
        ++group;
      } else {
        out.push_back(column_char(group * 4 + place - offset_));
        ++place;
      }
    }
  }
  // Past the span comes the note, then blanks. If the slice ended inside the span, rel has already
  // reached rel_end and nothing is added.
  for (; rel < rel_end; ++rel) out.push_back(rel - span_end < shape.note.size() ? shape.note[rel - span_end] : ' ');
}

bool DivisionLayout::BitAt(const Shape& shape, std::size_t column) const {
  switch (shape.kind) {
    case Kind::kQuotient: return division_.quotient().Get(column - division_.width());
    case Kind::kDividend: return division_.dividend().Get(column);
    case Kind::kEntering: {
      // The dividend with init taken back out of its first n bits.
      const std::size_t n = division_.width();
      const bool init = column < n && ((shape.value >> (n - 1 - column)) & 1u);
      // Comparing two bits for inequality is their XOR, which cancels the init that was mixed into
      // the dividend.
      return division_.dividend().Get(column) != init;
    }
    case Kind::kInit:
    case Kind::kSubtrahend:
    // The value's lowest bit belongs to the span's last column. A subtrahend 10011 over columns 2
    // to 6 has last = 7, so column 2 reads bit 4 and column 6 reads bit 0.
    case Kind::kBits: return (shape.value >> (shape.last - 1 - column)) & 1u;
    default: return false;
  }
}

void DivisionLayout::Render(const Shape& shape, std::size_t first, std::size_t end, std::string& out) const {
  if (shape.kind == Kind::kText) {
    out.append(shape.label.substr(first, end - first));
    return;
  }
  std::size_t p = first;
  // The label fills the margin from the left and blanks complete it. A slice starting beyond the
  // margin skips this loop.
  for (; p < end && p < margin_; ++p) out.push_back(p < shape.label.size() ? shape.label[p] : ' ');
  if (p == end) return;
  const std::size_t message_end = division_.dividend().size() - division_.appended();
  switch (shape.kind) {
    case Kind::kRuler:
      return RenderRuler(p - margin_, end - margin_, out);
    case Kind::kVinculum:
      // The bar is drawn with '_' over the message and 'v' over the appended zeros, which the note
      // at its end explains.
      return RenderColumns(shape, p, end, out, [&](std::size_t c) { return c < message_end ? '_' : 'v'; });
    case Kind::kRule:
      return RenderColumns(shape, p, end, out, [](std::size_t) { return '-'; });
    case Kind::kQuotient:
    case Kind::kDividend:
    case Kind::kEntering:
    case Kind::kInit:
    case Kind::kSubtrahend:
    case Kind::kBits:
      return RenderColumns(shape, p, end, out, [&](std::size_t c) { return BitAt(shape, c) ? '1' : '0'; });
    case Kind::kText: return;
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

// Gives the same characters as cutting Line(line), but draws just the slice, so a view's cost does
// not grow with the length of the row.
std::string DivisionLayout::LineSlice(std::size_t line, std::size_t first, std::size_t count) const {
  const Shape shape = ShapeOf(line);
  const std::size_t length = Length(shape);
  if (first >= length) return {};
  // Limiting count before adding it keeps first + count from overflowing when a caller asks for
  // everything.
  const std::size_t end = first + std::min(count, length - first);
  std::string text;
  text.reserve(end - first);
  Render(shape, first, end, text);
  return text;
}

// --- Marks --------------------------------------------------------------------------

std::optional<std::size_t> DivisionLayout::DividedLine(std::size_t k) const {
  // Step k divides the bits that step k - 1 left, on the third line of its block. Step 0 has no
  // earlier block and reads the dividend.
  if (!options_.compact) return k == 0 ? DividendLine() : HeaderLines() + kLinesPerStep * (k - 1) + 2;
  // A step the compact layout leaves out divides bits no row shows.
  if (!division_.quotient().Get(k)) return std::nullopt;
  const std::size_t shown = Rank(k);
  // A step whose block is not shown yet has no line to mark.
  if (shown >= blocks_) return std::nullopt;
  // Before the first step shown every quotient bit is 0: its bits are the dividend's.
  return shown == 0 ? DividendLine() : HeaderLines() + kLinesPerStep * (shown - 1) + 2;
}

std::optional<std::size_t> DivisionLayout::RemainderLine(std::size_t k) const {
  if (!options_.compact) return HeaderLines() + kLinesPerStep * k + 2;
  if (division_.quotient().Get(k)) {
    const std::size_t shown = Rank(k);
    if (shown < blocks_) return HeaderLines() + kLinesPerStep * shown + 2;
    return std::nullopt;
  }
  // The board after a step left out: the last line, while it ends the steps shown.
  if (!revealed_all_ && k == last_shown_) return StepsEnd() - 1;
  return std::nullopt;
}

std::vector<DivisionLayout::ColumnRun> DivisionLayout::StepColumns(std::size_t line, std::size_t step) const {
  std::vector<ColumnRun> runs;
  const std::size_t n = division_.width();
  // This comes before the Hidden test, which would discard the waiting step: its result is hidden,
  // but the bits it divides have to be marked.
  if (waiting_ == step) {
    // What it divides stands on the last line: the dividend, or the row the
    // step before it left.
    if (line == StepsEnd() - 1) runs.push_back({step, step + n + 1, Mark::kDivided});
    return runs;
  }
  if (step >= division_.StepCount() || Hidden(step)) return runs;
  if (line == QuotientLine()) {
    runs.push_back({n + step, n + step + 1, Mark::kQuotientBit});
    return runs;
  }
  if (DividedLine(step) == line) runs.push_back({step, step + n + 1, Mark::kDivided});
  if (RemainderLine(step) == line) {
    const Shape shape = ShapeOf(line);
    // The step's own remainder ends at column step + n, so what follows on the row was brought
    // down. With n = 4, a compact step 2 followed by step 5 leaves a row over columns 5 to 9, and
    // columns 7 to 9 are marked. On the last step's row nothing is left to mark.
    const std::size_t from = std::max(step + n + 1, shape.first);
    if (from < shape.last) runs.push_back({from, shape.last, Mark::kBroughtDown});
  }
  return runs;
}

std::vector<MarkRun> DivisionLayout::Marks(std::size_t line, std::size_t first, std::size_t count,
                                           std::size_t step, const BitVector* flipped) const {
  std::vector<MarkRun> marks;
  const std::size_t length = LineLength(line);
  if (first >= length || count == 0) return marks;
  const std::size_t end = first + std::min(count, length - first);

  // Column runs, each over its characters (the blanks inside it included).
  std::vector<ColumnRun> runs = StepColumns(line, step);
  const std::size_t size = division_.dividend().size();
  // The flipped bits are ignored unless there is exactly one for each dividend column.
  if (flipped != nullptr && line == DividendLine() && flipped->size() == size && size != 0) {
    // Only the columns in the slice are read.
    std::size_t c = 0;
    if (first > margin_) {
      const std::size_t place = first - margin_;
      const std::size_t shifted = place + offset_;
      c = options_.grouped ? shifted / 5 * 4 + shifted % 5 - offset_ : place;
      // One column before the slice, so a run that goes on across it is clipped
      // the same as the whole line's.
      if (c > 0) --c;
    }
    for (; c < size && CharacterOfColumn(c) < end; ++c) {
      if (!flipped->Get(c)) continue;
      // Neighbouring flipped columns join into one run, so a blank between two groups is painted
      // with them.
      if (!runs.empty() && runs.back().mark == Mark::kFlipped && runs.back().last == c) {
        runs.back().last = c + 1;
      } else {
        runs.push_back({c, c + 1, Mark::kFlipped});
      }
    }
  }
  if (runs.empty()) return marks;

  // Painted in order, so that a flipped bit wins over a step's mark.
  std::size_t lo = end;
  std::size_t hi = first;
  for (const ColumnRun& run : runs) {
    lo = std::min(lo, std::max(CharacterOfColumn(run.first), first));
    hi = std::max(hi, std::min(CharacterOfColumn(run.last - 1) + 1, end));
  }
  if (lo >= hi) return marks;
  // One cell for each character from lo to hi, with -1 for no mark, so the buffer is no larger
  // than the part of the slice that the runs cover.
  std::vector<int> paint(hi - lo, -1);
  for (const ColumnRun& run : runs) {
    const std::size_t from = std::max(CharacterOfColumn(run.first), lo);
    const std::size_t to = std::min(CharacterOfColumn(run.last - 1) + 1, hi);
    for (std::size_t i = from; i < to; ++i) paint[i - lo] = static_cast<int>(run.mark);
  }
  for (std::size_t i = 0; i < paint.size();) {
    std::size_t j = i;
    while (j < paint.size() && paint[j] == paint[i]) ++j;
    // Positions are given from the start of the slice, not of the line, as the caller draws the
    // slice alone.
    if (paint[i] >= 0) marks.push_back({lo + i - first, j - i, static_cast<Mark>(paint[i])});
    i = j;
  }
  return marks;
}

std::string DivisionLayout::SpokenMarks(std::size_t line, std::size_t step, const BitVector* flipped) const {
  const Shape shape = ShapeOf(line);
  std::vector<std::string> parts;
  for (const ColumnRun& run : StepColumns(line, step)) {
    std::string bits;
    for (std::size_t c = run.first; c < run.last; ++c) bits.push_back(BitAt(shape, c) ? '1' : '0');
    // Spoken positions count from 1. The run's end is exclusive and counted from 0, so it is
    // already the last position: columns 4 to 7 read as 5 to 8.
    const std::string from = std::to_string(run.first + 1);
    const std::string to = std::to_string(run.last);
    switch (run.mark) {
      case Mark::kQuotientBit:
        parts.push_back(Ansi("bit de quotient ") + bits);
        break;
      case Mark::kDivided:
        parts.push_back(Ansi("bits divisés ") + from + Ansi(" à ") + to);
        break;
      case Mark::kBroughtDown:
        parts.push_back(run.last - run.first == 1
                            ? Ansi("bit abaissé ") + bits + ", position " + from
                            : Ansi("bits abaissés ") + bits + ", positions " + from + Ansi(" à ") + to);
        break;
      case Mark::kFlipped:
        break;
    }
  }
  const std::size_t size = division_.dividend().size();
  // A pattern without any flipped bit adds nothing, so the text has no empty part.
  if (flipped != nullptr && line == DividendLine() && flipped->size() == size && !flipped->IsZero()) {
    parts.push_back(FlippedPositionsText(*flipped));
  }
  std::string spoken;
  for (const std::string& part : parts) spoken += (spoken.empty() ? "" : " ; ") + part;
  return spoken;
}

std::string DivisionLayout::StepRemainderText(std::size_t k) const {
  // Row throws std::out_of_range when k is not a step, and this function passes that on.
  const std::uint32_t remainder = division_.Row(k).remainder;
  const std::size_t n = division_.width();
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t column = k + 1 + i;
    text.push_back((remainder >> (n - 1 - i)) & 1u ? '1' : '0');
    // Blanks fall where the layout's row has them, by column and not from the first bit. With
    // offset 0, n = 4 and k = 1, the columns are 2 to 5 and 0110 is written "01 10".
    if (options_.grouped && i + 1 < n && (column + offset_) % 4 == 3) text.push_back(' ');
  }
  return text;
}

std::string StepLine(const DivisionLayout& layout, std::size_t k) {
  const Division& division = layout.division();
  // Read first because it throws for a k beyond the last step, before any text is built.
  const DivisionRow row = division.Row(k);
  const std::string bit = row.quotient_bit ? "1" : "0";
  std::string line = Ansi("Étape ") + std::to_string(k + 1) + "/" + std::to_string(division.StepCount());
  line += Ansi(" : bit de tête ") + bit + ", quotient " + bit;
  line += Ansi(row.quotient_bit ? ", XOR g(x)" : ", XOR 0…0");
  line += ", reste " + layout.StepRemainderText(k);
  // The bit the next step brings down, as the view marks it and the ruler numbers it.
  if (k + 1 < division.StepCount()) {
    // The column counts from 0 and the ruler from 1, hence the + 1 when it is printed.
    const std::size_t column = k + division.width() + 1;
    line += Ansi(", bit abaissé ") + (division.dividend().Get(column) ? "1" : "0") + " (position " +
            std::to_string(column + 1) + ")";
  }
  // A variant's steps before and after the division, where they apply.
  if (const std::optional<VariantOptions>& variant = layout.options().variant) {
    const CrcParameters& p = variant->parameters;
    // init was already in the dividend before the division began, so it is mentioned at the first
    // step and nowhere else.
    if (k == 0 && p.init != 0) {
      line += " ; init " + HexOfWidth(p.init, p.width) + Ansi(" déjà mis en XOR sur les ") +
              std::to_string(p.width) + " premiers bits";
    }
    if (k + 1 == division.StepCount()) {
      std::uint32_t r = division.remainder();
      std::string after;
      if (p.refout) {
        r = Reflect(r, p.width);
        after += Ansi(", R réfléchi");
      }
      if (variant->received) {
        // The substr(1) drops the leading comma and keeps the blank after it, so the phrase
        // follows "puis" directly.
        if (p.refout) line += " ; puis" + after.substr(1) + " : " + HexOfWidth(r, p.width);
      } else {
        if (p.xorout != 0) after += ", XOR " + HexOfWidth(p.xorout, p.width);
        // VariantCrc is handed the division's own remainder, not r, which has already been
        // reflected when refout is set.
        line += " ; puis" + (after.empty() ? std::string() : after.substr(1) + ",") + " CRC = " +
                HexOfWidth(VariantCrc(p, division.remainder()), p.width);
      }
    }
  }
  return line;
}

// --- The summary --------------------------------------------------------------------

std::string PolynomialOfBits(const BitVector& bits, std::size_t max_terms) {
  // All the terms are counted before any is written, so a shortened polynomial can still give its
  // true number of terms.
  std::size_t total = 0;
  for (std::uint64_t w : bits.words()) total += static_cast<std::size_t>(PopCount(w));
  if (total == 0) return "0";
  std::string text;
  std::size_t written = 0;
  const auto& words = bits.words();
  for (std::size_t w = 0; w < words.size() && written < max_terms; ++w) {
    // Testing the word here passes over 64 zeros at once, which matters for long, sparse
    // quotients.
    for (unsigned b = 0; words[w] != 0 && b < 64 && written < max_terms; ++b) {
      if (!((words[w] >> (63 - b)) & 1u)) continue;
      if (written != 0) text += " + ";
      // The first bit is the highest power: in 10011 the bits at 0, 3 and 4 give x4 + x + 1.
      text += Term(bits.size() - 1 - (w * 64 + b));
      ++written;
    }
  }
  if (written < total) text += Ansi(" + … (") + Counted(total, "terme", "termes") + ")";
  return text;
}

namespace {

// `count` bits given by `bit`, grouped by four, whole up to `max_bits`, with their count.
template <class BitOf>
std::string CappedBits(std::size_t count, std::size_t max_bits, BitOf bit) {
  const std::size_t shown = std::min(count, max_bits);
  std::string text;
  text.reserve(shown + shown / 4 + 24);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i != 0 && i % 4 == 0) text.push_back(' ');
    text.push_back(bit(i) ? '1' : '0');
  }
  if (shown < count) text += Ansi(" …");
  // With no bits at all the text is just the count, without a blank before it.
  if (!text.empty()) text.push_back(' ');
  return text + "(" + Counted(count, "bit", "bits") + ")";
}

}  // namespace

// Chooses the lines but does not write them: the kinds before the characters, the number of
// character lines and the kinds after them. Line builds each text when asked, so a long input
// needs no stored line for each character.
Summary::Summary(const Division& division, const SummaryOptions& options)
    : division_(division), options_(options) {
  const bool is_message = division.appended() != 0;
  const VariantOptions* variant = options.variant ? &*options.variant : nullptr;
  const bool received = variant != nullptr && variant->received;
  const bool sent = is_message && !received;
  before_ = {Kind::kPolynomial, Kind::kGenerator, Kind::kNotations};
  if (sent && CalculRefusalNote(options.input).has_value()) before_.push_back(Kind::kNote);
  if (variant != nullptr) before_.push_back(Kind::kVariant);
  before_.push_back(Kind::kDividend);
  // Character lines explain the expansion of a text into bits. A binary input is divided as typed,
  // so it has none.
  if (sent && !options.input.empty() && !IsBinaryString(options.input)) characters_ = options.input.size();
  if (variant != nullptr && variant->parameters.refin && !received) after_.push_back(Kind::kEntering);
  if (variant != nullptr && variant->parameters.init != 0) after_.push_back(Kind::kInit);
  // Leaving here, before the check line is made, keeps Q, R and all that follows from them out of
  // an exercise's summary.
  if (options.hide_result) {
    after_.push_back(Kind::kWaits);
    return;
  }
  std::string name(options.dividend_name);
  if (variant != nullptr) {
    // The dividend VariantDividend made: init·x^|M| XOR M'·x^n.
    const CrcParameters& p = variant->parameters;
    if (name.empty()) name = received ? "T" : p.refin ? "M'" : "M";
    // A name with several words gets parentheses, so that the ·x16 added next applies to all of
    // it.
    if (name.find(' ') != std::string::npos) name = "(" + name + ")";
    name += Ansi("·x") + std::to_string(p.width);
    if (p.init != 0) name = Ansi("init·x") + std::to_string(division.dividend().size() - division.appended()) + " XOR " + name;
  }
  // Made once and kept, because the check multiplies the whole quotient by g; Line then just
  // returns the text.
  check_line_ = CheckLine(division, name);
  for (Kind kind : {Kind::kQuotient, Kind::kQuotientPolynomial, Kind::kRemainder, Kind::kRemainderPolynomial,
                    Kind::kCheck}) {
    after_.push_back(kind);
  }
  if (variant == nullptr) {
    // T = M·x^n + R holds when exactly n zeros were appended, so the frame line is left out for
    // any other number.
    if (is_message && division.appended() == division.width()) after_.push_back(Kind::kFrame);
    return;
  }
  const CrcParameters& p = variant->parameters;
  if (p.refout) after_.push_back(Kind::kReflected);
  // A receiver's summary ends with the residue to compare with; the CRC, its wire bytes and the
  // sent frame belong to the sender.
  if (received) {
    after_.push_back(Kind::kResidue);
    return;
  }
  if (p.xorout != 0) after_.push_back(Kind::kXorout);
  for (Kind kind : {Kind::kCrc, Kind::kWire, Kind::kFrame}) after_.push_back(kind);
}

std::size_t Summary::LineCount() const { return before_.size() + characters_ + after_.size(); }

Summary::Kind Summary::KindOf(std::size_t line, std::size_t& character) const {
  if (line >= LineCount()) throw std::out_of_range("no such summary line");
  if (line < before_.size()) return before_[line];
  line -= before_.size();
  if (line < characters_) {
    // Written for a character line alone; for the other kinds the caller's value is left as it
    // was.
    character = line;
    return Kind::kCharacter;
  }
  return after_[line - characters_];
}

bool Summary::EnteringBit(std::size_t i) const {
  // The dividend with init taken back out of its first n bits.
  const bool bit = division_.dividend().Get(i);
  if (!options_.variant || i >= division_.width()) return bit;
  const CrcParameters& p = options_.variant->parameters;
  // init's highest bit lies on column 0. XORing it again restores the bit of M', since the
  // dividend was made by XORing it once.
  return bit != (((p.init >> (p.width - 1 - i)) & 1u) != 0);
}

bool Summary::MessageBit(std::size_t i) const {
  // Each byte entered low bit first with refin: bit i of M is M'`s bit 7 - i of its byte.
  if (options_.variant && options_.variant->parameters.refin && !options_.variant->received) {
    return EnteringBit(i - i % 8 + (7 - i % 8));
  }
  return EnteringBit(i);
}

std::string Summary::Line(std::size_t line) const {
  std::size_t character = 0;
  const Kind kind = KindOf(line, character);
  const Division& d = division_;
  const Divisor& g = d.divisor();
  const std::size_t n = d.width();
  const BitVector& dividend = d.dividend();
  const std::size_t message_size = dividend.size() - d.appended();
  const auto capped = [&](std::size_t count, auto bit) { return CappedBits(count, options_.max_bits, bit); };
  switch (kind) {
    case Kind::kPolynomial: return "g(x) = " + PolynomialText(g);
    case Kind::kGenerator:
      return "g = " + DivisorBitString(g) + " (" + Counted(n + 1, "bit", "bits") + "), " + HexText(g);
    case Kind::kNotations: return NotationsLine(g);
    // The note can be dereferenced because the constructor lists this kind just when
    // CalculRefusalNote returns one for the same input.
    case Kind::kNote: return *CalculRefusalNote(options_.input);
    case Kind::kVariant: return VariantLine(options_.variant->parameters);
    case Kind::kDividend: {
      const bool received = options_.variant && options_.variant->received;
      const std::string name = !options_.dividend_name.empty()    ? std::string(options_.dividend_name)
                               : d.appended() != 0 && !received ? "M"
                                                                : "T";
      return name + " = " + capped(message_size, [&](std::size_t i) { return MessageBit(i); });
    }
    case Kind::kCharacter:
      return CharacterLine(options_.input, character, options_.variant && options_.variant->parameters.refin);
    case Kind::kEntering:
      return "M' = " + capped(message_size, [&](std::size_t i) { return EnteringBit(i); }) +
             Ansi(" : les octets réfléchis un à un, les bits qui entrent dans la division");
    case Kind::kInit: {
      const CrcParameters& p = options_.variant->parameters;
      return "init " + HexOfWidth(p.init, p.width) + " XOR " +
             Ansi(p.width == 1 ? "le premier bit" : "les " + std::to_string(p.width) + " premiers bits") +
             " : dividende = " + capped(dividend.size(), [&](std::size_t i) { return dividend.Get(i); });
    }
    case Kind::kWaits: return Ansi("Q et R : à trouver pas à pas");
    case Kind::kQuotient:
      return "Q = " + capped(d.StepCount(), [&](std::size_t i) { return d.quotient().Get(i); });
    case Kind::kQuotientPolynomial: return "Q(x) = " + PolynomialOfBits(d.quotient());
    case Kind::kRemainder: return "R = " + GroupedBits(d.remainder(), static_cast<unsigned>(n));
    case Kind::kRemainderPolynomial: {
      // The remainder becomes a vector of n bits so that PolynomialOfBits can write it; the
      // leading zeros keep the powers right.
      BitVector r;
      r.AppendField(d.remainder(), static_cast<unsigned>(n));
      return "R(x) = " + PolynomialOfBits(r);
    }
    case Kind::kCheck: return check_line_;
    case Kind::kReflected: {
      const std::uint32_t r = Reflect(d.remainder(), static_cast<unsigned>(n));
      return Ansi("R réfléchi = ") + GroupedBits(r, static_cast<unsigned>(n)) + ", " +
             HexOfWidth(r, static_cast<unsigned>(n));
    }
    case Kind::kXorout: {
      const CrcParameters& p = options_.variant->parameters;
      const std::uint32_t crc = VariantCrc(p, d.remainder());
      return "XOR " + HexOfWidth(p.xorout, p.width) + " : " + GroupedBits(crc, p.width);
    }
    case Kind::kCrc: {
      const CrcParameters& p = options_.variant->parameters;
      return "CRC = " + HexOfWidth(VariantCrc(p, d.remainder()), p.width);
    }
    case Kind::kWire: {
      const CrcParameters& p = options_.variant->parameters;
      return WireBytesLine(p, VariantCrc(p, d.remainder()));
    }
    case Kind::kResidue: {
      const CrcParameters& p = options_.variant->parameters;
      // This is the value expected from the parameters alone, not the one this division found,
      // which stands in the lines above to be compared with it.
      return Ansi("résidu ") + HexOfWidth(Residue(p), p.width) + Ansi(" attendu d'une trame intacte");
    }
    case Kind::kFrame: {
      if (options_.variant) {
        // M' then the CRC's bits as the sender appends them, read in place.
        const CrcParameters& p = options_.variant->parameters;
        const std::uint32_t appended = AppendedCrcBits(p, VariantCrc(p, d.remainder()));
        return std::string(p.refin ? "T = M'" : "T = M") + Ansi(" suivi du CRC (ordre de la division) = ") +
               capped(message_size + n, [&](std::size_t i) {
                 // Past the message the index moves into the appended value, highest bit first: i
                 // = message_size reads bit n - 1 and the last i reads bit 0.
                 return i < message_size ? EnteringBit(i) : ((appended >> (message_size + n - 1 - i)) & 1u) != 0;
               });
      }
      // T = M followed by R's n bits, read in place: no copy of M is made.
      const std::uint32_t r = d.remainder();
      return Ansi("T = M·x") + std::to_string(n) + " + R = " + capped(message_size + n, [&](std::size_t i) {
               return i < message_size ? dividend.Get(i) : ((r >> (message_size + n - 1 - i)) & 1u) != 0;
             });
    }
  }
  return {};
}

std::vector<std::string> SummaryLines(const Division& division, const SummaryOptions& options) {
  const Summary summary(division, options);
  std::vector<std::string> lines;
  lines.reserve(summary.LineCount());
  for (std::size_t i = 0; i < summary.LineCount(); ++i) lines.push_back(summary.Line(i));
  return lines;
}

// --- Texts --------------------------------------------------------------------------

std::string CharacterLine(std::string_view text, std::size_t i, bool reflected) {
  if (i >= text.size()) throw std::out_of_range("no such character");
  static const char kHex[] = "0123456789ABCDEF";
  // As an unsigned char, a byte from 0x80 up compares correctly with the codes below and gives
  // valid indexes into kHex; a plain char could be negative.
  const auto code = static_cast<unsigned char>(text[i]);
  std::string shown;
  if (code == 0x20) {
    shown = "espace";
  } else if (code == 0xA0) {
    shown = Ansi("inséc.");
  } else if (code < 0x20 || code == 0x7F || code == 0x81 || code == 0x8D || code == 0x8F ||
             code == 0x90 || code == 0x9D) {
    // Controls, and the five codes Windows-1252 leaves to them.
    shown = "ctrl";
  } else {
    shown = std::string(1, text[i]);
  }
  std::string number = std::to_string(i + 1);
  // Pads the number to the width of the highest one, plus a blank, so the columns line up: in a
  // text of 12 characters the third starts with two blanks and a 3.
  std::string line(Digits(text.size()) - number.size() + 1, ' ');
  // The longest label has six characters, as Ansi makes the accented letter of "inséc." a single
  // byte, so 8 - shown.size() cannot go below zero.
  line += number + "  " + shown + std::string(8 - shown.size(), ' ');
  const std::string decimal = std::to_string(code);
  // An 'A' gives 65 padded to three places, then 0x41 and 0100 0001; with reflected set, the line
  // ends with the order in which the bits enter, 1000 0010.
  line += std::string(3 - decimal.size(), ' ') + decimal + "  0x" + kHex[code >> 4] + kHex[code & 0xF];
  line += "  " + GroupedBits(code, 8);
  if (reflected) line += "  entre " + GroupedBits(Reflect(code, 8), 8);
  return line;
}

std::optional<std::string> CalculRefusalNote(std::string_view input) {
  // Uses the main window's own condition, a length that is not a multiple of 4. An empty input has
  // length 0 and gets no note.
  if (input.size() % 4 == 0) return std::nullopt;
  return Ansi("la fenêtre principale refuserait cette saisie : ") + std::string(kBadLengthMessage);
}

std::string DivisionText(const Division& division, const TextOptions& options) {
  const Summary summary(division, {options.input, options.dividend_name, options.hide_result, options.max_bits,
                                   options.layout.variant});
  std::string text;
  for (std::size_t i = 0; i < summary.LineCount(); ++i) text += summary.Line(i) + "\n";
  text += "\n";

  // Every copy, an exercise's included, is measured before anything is written.
  const DivisionLayout layout(division, options.layout);
  // max_lines cuts the layout from its end; the summary above is not counted in it.
  const std::size_t lines = std::min(layout.LineCount(), options.max_lines);
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    // LineLength measures without drawing, so a layout that is too long costs no text; the 1 is
    // for the newline.
    bytes += layout.LineLength(i) + 1;
    if (bytes > kMaxLayoutBytes) {
      // Over the limit the summary is still returned, with one sentence in place of the whole
      // layout rather than a part of it.
      return text + Ansi("(division trop longue pour être posée ici : ") +
             Counted(division.StepCount(), "étape", "étapes") + ")\n";
    }
  }
  text.reserve(text.size() + bytes);
  for (std::size_t i = 0; i < lines; ++i) text += layout.Line(i) + "\n";
  return text;
}

}  // namespace calc

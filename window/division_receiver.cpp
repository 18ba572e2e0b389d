/* division_receiver.cpp -- the frame a receiver gets, the error the student puts into it, and the verdict */
#include "window/division_receiver.h"

#include <algorithm>
#include <utility>

#include "calc/receiver.h"
#include "calc/french.h"
#include "calc/typed.h"
#include "calc/variant_division.h"
#include "window/division_texts.h"

using calc::Ansi;

// What one error pattern determines, built together so that it can replace the receiver's state in
// one go. The layouts are built on the divisions behind the pointers, whose addresses do not
// change when a Made is moved. They are declared after the divisions and so are destroyed before
// them.
struct DivisionReceiver::Made {
  std::unique_ptr<calc::Division> received;
  std::unique_ptr<calc::Division> alone;
  std::unique_ptr<calc::DivisionLayout> received_layout;
  std::unique_ptr<calc::DivisionLayout> alone_layout;
  calc::BitVector marked;
};

// Divides the damaged frame and, beside it, the error by itself, so that the two can be compared.
// It changes no member: the constructor and ChangeError install the result.
DivisionReceiver::Made DivisionReceiver::Make(const calc::BitVector& error, bool compact, bool grouped) const {
  Made made;
  calc::LayoutOptions received_options{compact, grouped};
  if (variant_) {
    made.received = std::make_unique<calc::Division>(calc::VariantReceive(*variant_, calc::WithError(frame_, error)));
    made.alone = std::make_unique<calc::Division>(calc::Division::OfMessage(error, divisor_));
    received_options.variant = calc::VariantOptions{*variant_, true};
    made.marked = error;
    // The variant's received dividend is longer than the frame, so the marks are lengthened by its
    // width: a 24-bit error with a width of 16 gives 40 positions. error_ itself keeps the frame's
    // size.
    made.marked.Resize(error.size() + variant_->width);
  } else {
    made.received = std::make_unique<calc::Division>(calc::Receive(calc::WithError(frame_, error), divisor_));
    made.alone = std::make_unique<calc::Division>(calc::Receive(error, divisor_));
    made.marked = error;
  }
  made.received_layout = std::make_unique<calc::DivisionLayout>(*made.received, received_options);
  // The error alone is laid out without the variant's options, even when the received frame has
  // them.
  made.alone_layout = std::make_unique<calc::DivisionLayout>(*made.alone, calc::LayoutOptions{compact, grouped});
  return made;
}

// frame_ is computed from variant_, and error_ takes its size from frame_. Members are initialised
// in the order the class declares them, so that order must stay variant_, frame_, error_.
DivisionReceiver::DivisionReceiver(const calc::Division& crc, bool compact, bool grouped,
                                   std::optional<calc::CrcParameters> variant)
    : divisor_(crc.divisor()),
      variant_(std::move(variant)),
      compact_(compact),
      grouped_(grouped),
      frame_(variant_ ? calc::VariantFrame(*variant_, crc) : calc::Frame(crc)),
      error_(frame_.size()) {
  // error_ is still all zeros, so the first division shown is that of the undamaged frame.
  Made made = Make(error_, compact_, grouped_);
  received_ = std::move(made.received);
  alone_ = std::move(made.alone);
  received_layout_ = std::move(made.received_layout);
  alone_layout_ = std::move(made.alone_layout);
  marked_ = std::move(made.marked);
}

std::string DivisionReceiver::Range() const { return Ansi("(1 à " + std::to_string(frame_.size()) + ")"); }

std::string DivisionReceiver::VerdictLine() const {
  const bool accepted = variant_ ? calc::VariantAccepted(*variant_, *received_) : calc::Accepted(*received_);
  std::string line = variant_ ? calc::VariantVerdictLine(*variant_, *received_) : calc::VerdictLine(*received_);
  // The receiver cannot tell; the window knows the frame was damaged.
  if (accepted && !error_.IsZero()) line += Ansi(" alors que E n'est pas nul : erreur non détectée");
  // The flipped positions are listed whether the frame was accepted or rejected.
  if (!error_.IsZero()) line += " ; " + calc::FlippedPositionsText(error_);
  return line;
}

// Every change to the error ends here. Returns whether there is something new to show: with an
// unchanged error, that is only the removal of a message, and the focus stays where it was. focus
// and focus_end are columns counted from 0, the end excluded.
bool DivisionReceiver::ChangeError(calc::BitVector error, std::size_t focus, std::size_t focus_end) {
  if (error == error_) {
    const bool said = !message_.empty();
    message_.clear();
    return said;
  }
  // Made aside: a failure here leaves the receiver as it was.
  Made made = Make(error, compact_, grouped_);
  // The old layouts go before the divisions they were built on are replaced.
  received_layout_.reset();
  alone_layout_.reset();
  received_ = std::move(made.received);
  alone_ = std::move(made.alone);
  received_layout_ = std::move(made.received_layout);
  alone_layout_ = std::move(made.alone_layout);
  marked_ = std::move(made.marked);
  error_ = std::move(error);
  focus_ = {focus, focus_end};
  message_.clear();
  return true;
}

// Stores why an input was turned down and leaves the error and the focus alone. Returns false when
// the same message is already there, so repeating a bad input calls for no redraw.
bool DivisionReceiver::Refuse(std::string message) {
  if (message == message_) return false;
  message_.swap(message);
  return true;
}

// Positions count from 1 and columns from 0: position 5 toggles column 4 and puts the focus on 4
// to 5. Zero is refused before the subtraction, which would wrap around.
bool DivisionReceiver::FlipBit(std::size_t position) {
  const std::size_t size = frame_.size();
  if (position == 0 || position > size) {
    return Refuse(Ansi("position " + std::to_string(position) + " hors de la trame ") + Range());
  }
  // Works on a copy, since ChangeError compares the new pattern with error_. Flipping the same
  // position twice restores the bit.
  calc::BitVector error = error_;
  error.Flip(position - 1);
  return ChangeError(std::move(error), position - 1, position);
}

bool DivisionReceiver::FlipBit(std::string_view typed_position) {
  calc::ParsedPosition parsed = calc::ParsePosition(typed_position, frame_.size());
  if (!parsed.column) return Refuse(std::move(parsed.message));
  // The parser gives a column from 0, and the other overload expects a position from 1.
  return FlipBit(*parsed.column + 1);
}

bool DivisionReceiver::Click(std::size_t line, std::size_t index) {
  if (const std::optional<std::size_t> position = PositionAt(line, index)) return FlipBit(*position);
  return Refuse(Ansi("cliquez sur un bit de la trame, sur sa ligne, pour l'inverser"));
}

bool DivisionReceiver::SetErrorPattern(std::string_view typed) {
  const std::size_t size = frame_.size();
  calc::ParsedPattern parsed = calc::ParseErrorPattern(typed, size);
  if (!parsed.pattern) return Refuse(std::move(parsed.message));
  // A typed pattern is aligned with the frame's end: the view goes to its first bit 1.
  const calc::BitVector& pattern = *parsed.pattern;
  // Found before the pattern is moved away below. With no bit set, first reaches size and the
  // focus is empty.
  std::size_t first = 0;
  while (first < size && !pattern.Get(first)) ++first;
  return ChangeError(std::move(*parsed.pattern), std::min(first, size), size);
}

bool DivisionReceiver::AddBurst(std::size_t position, std::size_t length) {
  const std::size_t size = frame_.size();
  if (position == 0 || position > size) {
    return Refuse(Ansi("position " + std::to_string(position) + " hors de la trame ") + Range());
  }
  if (length == 0) return Refuse(Ansi("une salve a au moins 1 bit"));
  const std::size_t column = position - 1;
  // Compared with the room left rather than by adding, so a huge length cannot overflow. In a
  // 24-bit frame, position 20 is column 19 and leaves room for 5 bits.
  if (length > size - column) {
    return Refuse(Ansi("une salve de " + calc::Counted(length, "bit", "bits") + " à la position " +
                       std::to_string(position) + " dépasse la trame ") +
                  Range());
  }
  calc::BitVector error = error_;
  // Combined with the error already there: a bit set in both is cleared.
  error.XorWith(calc::BurstError(size, column, length));
  return ChangeError(std::move(error), column, column + length);
}

bool DivisionReceiver::AddBurst(std::string_view typed_position, std::string_view typed_length) {
  calc::ParsedPosition position = calc::ParsePosition(typed_position, frame_.size());
  if (!position.column) return Refuse(std::move(position.message));
  const std::optional<std::size_t> length = calc::ParseNumber(typed_length);
  if (!length) return Refuse(Ansi("tapez la longueur de la salve, en bits"));
  // A length of zero or one running past the frame is left to the other overload, which words the
  // refusal.
  return AddBurst(*position.column + 1, *length);
}

// Uses the generator itself as the error: a multiple of g(x) added to the frame leaves the
// remainder as it was. g(x) takes degree + 1 columns, 17 for a degree of 16, so a shorter frame
// has no place for it.
bool DivisionReceiver::PickUndetectableError() {
  const std::size_t size = frame_.size();
  const std::optional<std::size_t> column = calc::UndetectableColumn(size, divisor_);
  if (!column) {
    return Refuse(Ansi("trame trop courte : g(x) a " + calc::Counted(divisor_.degree + 1, "bit", "bits") +
                       ", la trame " + calc::Counted(size, "bit", "bits")));
  }
  // Replaces the current error instead of adding to it, as FlipBit and AddBurst do, because bits
  // left from before could make the result detectable.
  return ChangeError(calc::GeneratorError(size, divisor_, *column), *column, *column + divisor_.degree + 1);
}

bool DivisionReceiver::InjectCodeword(const calc::Codeword& codeword) {
  const std::size_t size = frame_.size();
  // A codeword from the analysis page's table may belong to a longer message than this one, so it
  // can fail to fit.
  if (codeword.Length() > size) {
    return Refuse(Ansi("cette erreur s'étend sur ") + calc::Counted(codeword.Length(), "bit", "bits") +
                  ", la trame n'en a que " + std::to_string(size) + Ansi(" : allongez le message"));
  }
  // Exponent 0 is the frame's last bit, so the codeword is aligned with the end: a length of 18 in
  // a 40-bit frame starts at column 22. The check above keeps the subtraction from wrapping.
  const std::size_t first = size - static_cast<std::size_t>(codeword.Length());
  return ChangeError(calc::CodewordBits(codeword, size), first, size);
}

// An all-zero pattern with an empty focus; when the error is already zero, ChangeError only
// removes the message.
bool DivisionReceiver::ClearError() { return ChangeError(calc::BitVector(frame_.size()), 0, 0); }

bool DivisionReceiver::SetLayout(bool compact, bool grouped) {
  if (compact == compact_ && grouped == grouped_) return false;
  // Starts from the present options so that the variant's settings survive the change.
  calc::LayoutOptions received_options = received_layout_->options();
  received_options.compact = compact;
  received_options.grouped = grouped;
  // Both layouts are built before either is replaced, so a failure cannot leave the two in
  // different styles. The divisions are reused, and the focus stays valid because it is held in
  // columns, not characters.
  auto received_layout = std::make_unique<calc::DivisionLayout>(*received_, received_options);
  auto alone_layout = std::make_unique<calc::DivisionLayout>(*alone_, calc::LayoutOptions{compact, grouped});
  received_layout_ = std::move(received_layout);
  alone_layout_ = std::move(alone_layout);
  compact_ = compact;
  grouped_ = grouped;
  return true;
}

std::optional<std::size_t> DivisionReceiver::PositionAt(std::size_t line, std::size_t index) const {
  if (line != FrameLine()) return std::nullopt;
  const std::optional<std::size_t> column = received_layout_->ColumnOfCharacter(index);
  // A variant's dividend runs past the frame, and the columns beyond it are not bits the student
  // can flip.
  if (!column || *column >= frame_.size()) return std::nullopt;
  return *column + 1;
}

std::vector<calc::MarkRun> DivisionReceiver::Marks(std::size_t line, std::size_t first, std::size_t count) const {
  if (line != FrameLine() || error_.IsZero()) return {};
  // Takes marked_ rather than error_, because its length is adjusted to the variant's dividend.
  return received_layout_->Marks(line, first, count, calc::DivisionLayout::kNoStep, &marked_);
}

std::pair<std::size_t, std::size_t> DivisionReceiver::FocusCharacters() const {
  const auto [first, last] = focus_;
  if (first >= last) return {0, 0};
  // Converts the last column inside the focus and then adds 1. Converting the excluded end could
  // take in the blank between two groups, or ask for a column past the dividend.
  return {received_layout_->CharacterOfColumn(first), received_layout_->CharacterOfColumn(last - 1) + 1};
}

std::string DivisionReceiver::CopyText() const {
  calc::TextOptions received;
  received.layout = received_layout_->options();
  received.dividend_name = error_.IsZero() ? "T" : "T XOR E";
  // Copies the received frame's text options, then replaces the layout, which must not carry the
  // variant, and the dividend's name.
  calc::TextOptions alone = received;
  alone.layout = alone_layout_->options();
  alone.dividend_name = "E";
  return VerdictLine() + "\n\n" + calc::DivisionText(*received_, received) + "\n" + calc::DivisionText(*alone_, alone);
}

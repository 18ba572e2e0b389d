/* division_session.cpp -- the « Division pas à pas » window's state and behaviour */
#include "window/division_session.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "calc/crc.h"
#include "calc/generator_text.h"
#include "calc/receiver.h"

namespace {

// The layout's fixed lines above the first step (calc::DivisionLayout): the
// ruler, then the quotient, which an exercise cuts after the step it waits on.
constexpr std::size_t kQuotientLine = 1;
// Room after the last column for the vinculum's note on the appended zeros.
constexpr std::size_t kNoteRoom = 32;
// The view's columns move in blocks, so they stay put while the step moves
// within them.
constexpr std::size_t kColumnBlock = 64;

// Where column c stands after the layout's margin.
std::size_t Place(const calc::DivisionLayout& layout, std::size_t column) {
  return layout.CharacterOfColumn(column) - layout.Margin();
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole number typed in a field: digits between blanks. One too large for a
// size_t (32 bits on the Windows build) is as unreadable as a letter.
std::optional<std::size_t> ParseNumber(std::string_view typed) {
  const std::string_view text = Trim(typed);
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > (SIZE_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

// The dividend's first column a view shows so that columns [first, last) are in
// it, kept when they already are.
std::size_t FollowColumns(std::size_t shown, std::size_t size, std::size_t first, std::size_t last) {
  if (size <= DivisionSession::kViewColumns) return 0;
  if (first >= shown && last <= shown + DivisionSession::kViewColumns) return shown;
  // A quarter of the view's columns before them, so what led there shows too.
  const std::size_t lead = DivisionSession::kViewColumns / 4;
  const std::size_t from = first > lead ? first - lead : 0;
  return from - from % kColumnBlock;
}

// The margin, then the columns from `column` on, as a view of whole lines shows them.
std::string ViewOf(const calc::DivisionLayout& layout, std::size_t line, std::size_t column) {
  const std::size_t margin = layout.Margin();
  const std::size_t width = Place(layout, column + DivisionSession::kViewColumns) - Place(layout, column);
  if (column == 0) return layout.LineSlice(line, 0, margin + width + kNoteRoom);
  return layout.LineSlice(line, 0, margin) +
         layout.LineSlice(line, layout.CharacterOfColumn(column), width + kNoteRoom);
}

// M or Q in the summary: whole up to kSummaryBits, then « … » and the count.
std::string SummaryBits(std::string_view name, const calc::BitVector& bits, std::size_t count) {
  const std::size_t shown = std::min(count, DivisionSession::kSummaryBits);
  std::string line = std::string(name) + " = " + calc::GroupedBits(bits, 0, shown);
  if (shown < count) line += " \x85";
  return line + " (" + std::to_string(count) + " bits)";
}

}  // namespace

// T, E and what the receiver makes of them.
struct DivisionSession::Receiver {
  calc::BitVector frame;
  calc::BitVector error;
  std::unique_ptr<calc::Division> received;
  std::unique_ptr<calc::Division> alone;
  // After the divisions they lay out, so they go first.
  std::unique_ptr<calc::DivisionLayout> received_layout;
  std::unique_ptr<calc::DivisionLayout> alone_layout;

  void Divide(const calc::Divisor& divisor, bool compact) {
    received_layout.reset();
    alone_layout.reset();
    received = std::make_unique<calc::Division>(calc::Receive(calc::WithError(frame, error), divisor));
    alone = std::make_unique<calc::Division>(calc::Receive(error, divisor));
    Lay(compact);
  }
  void Lay(bool compact) {
    received_layout = std::make_unique<calc::DivisionLayout>(*received, compact);
    alone_layout = std::make_unique<calc::DivisionLayout>(*alone, compact);
  }
};

DivisionSession::DivisionSession(std::string input, const calc::GeneratorSelection& selection)
    : input_(std::move(input)) {
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (selection[i]) {
      choice_ = static_cast<int>(i);
      break;
    }
  }
  divisor_ = calc::DivisorOf(calc::kGenerators[static_cast<std::size_t>(choice_)]);
  Rebuild();
}

DivisionSession::~DivisionSession() = default;

void DivisionSession::Fire(const Changes& changes) {
  if (changes.summary && OnSummaryChange) OnSummaryChange();
  if (changes.lines && OnLinesChange) OnLinesChange();
  if (changes.step && OnStepChange) OnStepChange();
  if (changes.receiver && OnReceiverChange) OnReceiverChange();
}

void DivisionSession::Rebuild() {
  // The layout refers to the division: it goes first and comes back after.
  receiver_.reset();
  layout_.reset();
  division_ = std::make_unique<calc::Division>(calc::Division::OfInput(input_, divisor_));
  layout_ = std::make_unique<calc::DivisionLayout>(*division_, compact_ && !exercise_);
  check_line_ = calc::CheckLine(*division_);
  is_text_ = !input_.empty() && !calc::IsBinaryString(input_);
  step_ = 0;
  revealed_ = 0;
  right_ = 0;
  answers_ = 0;
  step_message_.clear();
  view_column_ = 0;
  FollowStep();
  receiver_view_column_ = 0;
  receiver_focus_ = {0, 0};
  receiver_message_.clear();
}

// --- Message and generator ----------------------------------------------------------

void DivisionSession::SetInput(std::string input) {
  if (input == input_) return;
  input_ = std::move(input);
  Rebuild();
  Fire({true, true, true, true});
}

std::vector<std::string> DivisionSession::GeneratorItems() {
  std::vector<std::string> items;
  for (const calc::GeneratorEntry& entry : calc::kGenerators) {
    items.push_back(std::string(entry.name) + "  g(x) = " + calc::PolynomialText(calc::DivisorOf(entry)));
  }
  items.push_back("autre");
  return items;
}

void DivisionSession::SetGeneratorChoice(int choice) {
  if (choice < 0 || choice > kOtherGenerator || choice == choice_) return;
  choice_ = choice;
  std::optional<calc::Divisor> divisor;
  std::string message;
  if (choice == kOtherGenerator) {
    calc::ParsedGenerator parsed = calc::ParseGenerator(typed_generator_);
    divisor = parsed.divisor;
    message = std::move(parsed.message);
  } else {
    divisor = calc::DivisorOf(calc::kGenerators[static_cast<std::size_t>(choice)]);
  }
  ApplyGenerator(divisor, std::move(message));
}

void DivisionSession::SetTypedGenerator(std::string typed) {
  if (typed == typed_generator_) return;
  typed_generator_ = std::move(typed);
  if (choice_ != kOtherGenerator) return;
  calc::ParsedGenerator parsed = calc::ParseGenerator(typed_generator_);
  ApplyGenerator(parsed.divisor, std::move(parsed.message));
}

void DivisionSession::ApplyGenerator(const std::optional<calc::Divisor>& divisor, std::string message) {
  // A refused generator leaves the division as it was; the summary says which it is.
  if (!divisor || *divisor == divisor_) {
    if (message == generator_message_) return;
    generator_message_ = std::move(message);
    Fire({true, false, false, false});
    return;
  }
  generator_message_.clear();
  divisor_ = *divisor;
  Rebuild();
  Fire({true, true, true, true});
}

void DivisionSession::SetCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  Changes changes;
  if (!exercise_) {
    layout_.reset();
    layout_ = std::make_unique<calc::DivisionLayout>(*division_, compact_);
    FollowStep();
    changes.lines = true;
    changes.step = true;  // the current line moves
  }
  if (receiver_) {
    receiver_->Lay(compact_);
    changes.receiver = true;
  }
  Fire(changes);
}

// --- The summary ----------------------------------------------------------------------

std::size_t DivisionSession::SummaryLineCount() const {
  const bool note = calc::CalculRefusalNote(input_).has_value();
  const std::size_t characters = is_text_ ? input_.size() : 0;
  const std::size_t tail = ExerciseHidesResult() ? 1 : 3;
  return 3 + (note ? 1 : 0) + characters + tail;
}

std::string DivisionSession::SummaryLine(std::size_t line) const {
  if (line >= SummaryLineCount()) throw std::out_of_range("no such summary line");
  const calc::Division& d = *division_;
  if (line == 0) return "g(x) = " + calc::PolynomialText(divisor_);
  if (line == 1) {
    return "g = " + calc::DivisorBitString(divisor_) + " (" + std::to_string(divisor_.degree + 1) +
           " bits), " + calc::HexText(divisor_);
  }
  std::size_t next = 2;
  if (std::optional<std::string> note = calc::CalculRefusalNote(input_)) {
    if (line == next) return *note;
    ++next;
  }
  if (line == next) return SummaryBits("M", d.dividend(), d.dividend().size() - d.appended());
  ++next;
  const std::size_t characters = is_text_ ? input_.size() : 0;
  if (line < next + characters) return calc::CharacterLine(input_, line - next);
  next += characters;
  if (ExerciseHidesResult()) return "Q et R : \xE0 trouver pas \xE0 pas";
  if (line == next) return SummaryBits("Q", d.quotient(), d.StepCount());
  if (line == next + 1) return "R = " + calc::GroupedBits(d.remainder(), d.width());
  return check_line_;
}

// --- Stepping -------------------------------------------------------------------------

std::size_t DivisionSession::LastReachable() const {
  const std::size_t steps = StepCount();
  if (steps == 0) return 0;
  return exercise_ ? std::min(revealed_, steps - 1) : steps - 1;
}

bool DivisionSession::FollowStep() {
  // The columns of the current line's step, which the compact layout may move on.
  const std::size_t n = division_->width();
  std::size_t k = step_;
  if (const std::optional<std::size_t> shown = layout_->StepOfLine(CurrentLine())) k = *shown;
  const std::size_t column =
      FollowColumns(view_column_, division_->dividend().size(), k, std::min(k + n + 2, division_->dividend().size()));
  if (column == view_column_) return false;
  view_column_ = column;
  return true;
}

DivisionSession::Changes DivisionSession::MoveTo(std::size_t k) {
  Changes changes;
  k = std::min(k, LastReachable());
  if (!step_message_.empty()) {
    step_message_.clear();
    changes.step = true;
  }
  if (k == step_) return changes;
  step_ = k;
  changes.step = true;
  changes.lines = FollowStep();
  return changes;
}

void DivisionSession::First() { Fire(MoveTo(0)); }
void DivisionSession::Previous() { Fire(MoveTo(step_ == 0 ? 0 : step_ - 1)); }
void DivisionSession::Last() { Fire(MoveTo(StepCount())); }
void DivisionSession::PageUp() { Fire(MoveTo(step_ > kPageSteps ? step_ - kPageSteps : 0)); }
void DivisionSession::GoToStep(std::size_t k) { Fire(MoveTo(k)); }

void DivisionSession::Next() {
  if (ExerciseWaits()) return Wait();
  Fire(MoveTo(step_ + 1));
}

void DivisionSession::PageDown() {
  if (ExerciseWaits()) return Wait();
  Fire(MoveTo(step_ + std::min(kPageSteps, StepCount())));
}

void DivisionSession::Wait() {
  std::string message = "tapez d'abord le reste de l'\xE9tape " + std::to_string(step_ + 1) + ", ou \xAB voir \xBB";
  if (message == step_message_) return;
  step_message_ = std::move(message);
  Fire({false, false, true, false});
}

void DivisionSession::GoToStep(std::string_view typed) {
  const std::optional<std::size_t> k = ParseNumber(typed);
  if (!k || *k == 0 || *k > StepCount()) {
    std::string message = StepCount() == 0 ? std::string("aucune \xE9tape dans cette division")
                                           : "\xE9tape de 1 \xE0 " + std::to_string(StepCount());
    if (message == step_message_) return;
    step_message_ = std::move(message);
    return Fire({false, false, true, false});
  }
  Fire(MoveTo(*k - 1));
}

void DivisionSession::FollowLine(std::size_t line) {
  const std::size_t here = CurrentLine();
  if (line == here || StepCount() == 0) return;
  const std::optional<std::size_t> step = layout_->StepOfLine(line);
  if (!step) return line < here ? First() : Last();
  if (*step != step_) return GoToStep(*step);
  return line > here ? Next() : Previous();
}

void DivisionSession::Press(StepKey key) {
  switch (key) {
    case StepKey::kLeft:
    case StepKey::kUp: return Previous();
    case StepKey::kRight:
    case StepKey::kDown: return Next();
    case StepKey::kPageUp: return PageUp();
    case StepKey::kPageDown: return PageDown();
    case StepKey::kHome: return First();
    case StepKey::kEnd: return Last();
  }
}

std::string DivisionSession::StepLineText() const {
  if (StepCount() == 0) {
    return "aucune \xE9tape : le dividende n'a pas plus de " + std::to_string(division_->width()) +
           " bits, il est lui-m\xEAme le reste";
  }
  std::string line = calc::StepLine(*division_, step_);
  if (ExerciseWaits()) {
    // The remainder, last in the line, is what the student is asked for.
    line.erase(line.rfind(", reste "));
    line += ", reste \xE0 trouver";
  }
  return line;
}

// --- The division's view ----------------------------------------------------------------

std::size_t DivisionSession::LineCount() const {
  if (exercise_ && revealed_ < StepCount()) {
    // Up to the waiting step's rule: its subtrahend shows, its remainder waits.
    return layout_->LineOfStep(revealed_) + 2;
  }
  return layout_->LineCount();
}

std::size_t DivisionSession::QuotientCut() const {
  // Quotient bit k stands under column k + n; the bits after the waiting step's wait.
  return layout_->CharacterOfColumn(revealed_ + division_->width()) + 1;
}

std::size_t DivisionSession::LineLength(std::size_t line) const {
  if (line >= LineCount()) throw std::out_of_range("no such line");
  const std::size_t length = layout_->LineLength(line);
  if (line == kQuotientLine && exercise_ && revealed_ < StepCount()) return std::min(length, QuotientCut());
  return length;
}

std::string DivisionSession::LineSlice(std::size_t line, std::size_t first, std::size_t count) const {
  const std::size_t length = LineLength(line);
  if (first >= length) return {};
  return layout_->LineSlice(line, first, std::min(count, length - first));
}

std::string DivisionSession::Line(std::size_t line) const { return LineSlice(line, 0, LineLength(line)); }

std::string DivisionSession::ViewLine(std::size_t line) const {
  if (line >= LineCount()) throw std::out_of_range("no such line");
  std::string text = ViewOf(*layout_, line, view_column_);
  if (line == kQuotientLine && exercise_ && revealed_ < StepCount()) {
    // The view's characters past the margin start at the view's column.
    const std::size_t margin = layout_->Margin();
    const std::size_t cut = QuotientCut();
    const std::size_t skipped = Place(*layout_, view_column_);
    const std::size_t keep = cut <= margin + skipped ? margin : cut - skipped;
    if (text.size() > keep) text.resize(keep);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  return text;
}

std::pair<std::size_t, std::size_t> DivisionSession::CurrentCharacters() const {
  const std::size_t size = division_->dividend().size();
  std::size_t k = step_;
  if (const std::optional<std::size_t> shown = layout_->StepOfLine(CurrentLine())) k = *shown;
  const std::size_t first = std::min(k, size);
  const std::size_t last = std::min(k + division_->width() + 2, size);
  const std::size_t skipped = Place(*layout_, view_column_);
  return {layout_->CharacterOfColumn(std::max(first, view_column_)) - skipped,
          layout_->CharacterOfColumn(std::max(last, view_column_)) - skipped};
}

std::size_t DivisionSession::CurrentLine() const {
  return StepCount() == 0 ? layout_->LineCount() - 1 : layout_->LineOfStep(step_);
}

// --- The receiver -----------------------------------------------------------------------

DivisionSession::Receiver& DivisionSession::TheReceiver() const {
  if (!receiver_) {
    auto receiver = std::make_unique<Receiver>();
    receiver->frame = calc::Frame(*division_);
    receiver->error = calc::BitVector(receiver->frame.size());
    receiver->Divide(divisor_, compact_);
    receiver_ = std::move(receiver);
  }
  return *receiver_;
}

const calc::BitVector& DivisionSession::Frame() const { return TheReceiver().frame; }
const calc::BitVector& DivisionSession::Error() const { return TheReceiver().error; }
const calc::Division& DivisionSession::Received() const { return *TheReceiver().received; }
const calc::Division& DivisionSession::ErrorAlone() const { return *TheReceiver().alone; }
std::string DivisionSession::VerdictLine() const {
  std::string line = calc::VerdictLine(Received());
  // The receiver cannot tell; the window knows the frame was damaged.
  if (Received().remainder() == 0 && !Error().IsZero()) line += " alors que E n'est pas nul : erreur non d\xE9tect\xE9" "e";
  return line;
}

void DivisionSession::ChangeError(calc::BitVector error, std::size_t focus, std::size_t focus_end) {
  Receiver& receiver = TheReceiver();
  if (error == receiver.error && receiver_message_.empty()) return;
  receiver_message_.clear();
  if (error != receiver.error) {
    receiver.error = std::move(error);
    receiver.Divide(divisor_, compact_);
  }
  receiver_view_column_ = FollowColumns(receiver_view_column_, receiver.frame.size(), focus, focus_end);
  receiver_focus_ = {focus, focus_end};
  Fire({false, false, false, true});
}

void DivisionSession::RefuseError(std::string message) {
  if (message == receiver_message_) return;
  receiver_message_ = std::move(message);
  Fire({false, false, false, true});
}

void DivisionSession::FlipBit(std::size_t column) {
  const Receiver& receiver = TheReceiver();
  const std::size_t size = receiver.frame.size();
  if (column >= size) {
    return RefuseError("position hors de la trame : de 1 \xE0 " + std::to_string(size));
  }
  calc::BitVector error = receiver.error;
  error.Flip(column);
  ChangeError(std::move(error), column, column + 1);
}

void DivisionSession::FlipBit(std::string_view typed_position) {
  const std::optional<std::size_t> position = ParseNumber(typed_position);
  if (!position || *position == 0) {
    return RefuseError("position illisible : tapez un nombre de 1 \xE0 " + std::to_string(Frame().size()));
  }
  FlipBit(*position - 1);
}

void DivisionSession::SetErrorPattern(std::string_view typed) {
  const std::size_t size = Frame().size();
  calc::ParsedPattern parsed = calc::ParseErrorPattern(typed, size);
  if (!parsed.pattern) return RefuseError(std::move(parsed.message));
  // A typed pattern is aligned with the frame's end: the view goes to its first bit 1.
  const calc::BitVector& pattern = *parsed.pattern;
  std::size_t first = 0;
  while (first < size && !pattern.Get(first)) ++first;
  ChangeError(std::move(*parsed.pattern), std::min(first, size), size);
}

void DivisionSession::AddBurst(std::size_t column, std::size_t length) {
  const Receiver& receiver = TheReceiver();
  const std::size_t size = receiver.frame.size();
  if (length == 0) return RefuseError("une rafale a au moins 1 bit");
  if (column >= size || length > size - column) {
    return RefuseError("la rafale d\xE9passe la trame : " + std::to_string(size) + " bits en tout");
  }
  calc::BitVector error = receiver.error;
  error.XorWith(calc::BurstError(size, column, length));
  ChangeError(std::move(error), column, column + length);
}

void DivisionSession::AddBurst(std::string_view typed_position, std::string_view typed_length) {
  const std::optional<std::size_t> position = ParseNumber(typed_position);
  const std::optional<std::size_t> length = ParseNumber(typed_length);
  if (!position || *position == 0) {
    return RefuseError("position de la rafale illisible : tapez un nombre de 1 \xE0 " +
                       std::to_string(Frame().size()));
  }
  if (!length) return RefuseError("longueur de la rafale illisible : tapez un nombre de bits");
  AddBurst(*position - 1, *length);
}

void DivisionSession::PickUndetectableError() {
  const std::size_t size = Frame().size();
  const std::optional<std::size_t> column = calc::UndetectableColumn(size, divisor_);
  if (!column) {
    return RefuseError("trame trop courte : g(x) a " + std::to_string(divisor_.degree + 1) +
                       " bits, la trame " + std::to_string(size));
  }
  ChangeError(calc::GeneratorError(size, divisor_, *column), *column, *column + divisor_.degree + 1);
}

void DivisionSession::ClearError() {
  const std::size_t size = Frame().size();
  ChangeError(calc::BitVector(size), 0, 0);
}

std::size_t DivisionSession::ReceivedLineCount() const { return TheReceiver().received_layout->LineCount(); }
std::size_t DivisionSession::ErrorLineCount() const { return TheReceiver().alone_layout->LineCount(); }

std::pair<std::size_t, std::size_t> DivisionSession::ReceiverCharacters() const {
  const calc::DivisionLayout& layout = *TheReceiver().received_layout;
  const auto [first, last] = receiver_focus_;
  const std::size_t skipped = Place(layout, receiver_view_column_);
  return {layout.CharacterOfColumn(std::max(first, receiver_view_column_)) - skipped,
          layout.CharacterOfColumn(std::max(last, receiver_view_column_)) - skipped};
}

std::string DivisionSession::ReceivedViewLine(std::size_t line) const {
  return ViewOf(*TheReceiver().received_layout, line, receiver_view_column_);
}
std::string DivisionSession::ErrorViewLine(std::size_t line) const {
  return ViewOf(*TheReceiver().alone_layout, line, receiver_view_column_);
}
std::string DivisionSession::ReceivedLineSlice(std::size_t line, std::size_t first, std::size_t count) const {
  return TheReceiver().received_layout->LineSlice(line, first, count);
}
std::string DivisionSession::ErrorLineSlice(std::size_t line, std::size_t first, std::size_t count) const {
  return TheReceiver().alone_layout->LineSlice(line, first, count);
}

std::optional<std::size_t> DivisionSession::ReceiverColumnAt(std::size_t index) const {
  const calc::DivisionLayout& layout = *TheReceiver().received_layout;
  const std::size_t margin = layout.Margin();
  if (index < margin) return std::nullopt;
  // Bounded: a view's character index is far below the frame's positions.
  if (index - margin > 2 * kViewColumns + kNoteRoom) return std::nullopt;
  return layout.ColumnOfCharacter(index + Place(layout, receiver_view_column_));
}

// --- Exercise mode ----------------------------------------------------------------------

void DivisionSession::SetExercise(bool on) {
  if (on == exercise_) return;
  exercise_ = on;
  revealed_ = on ? step_ : StepCount();
  right_ = 0;
  answers_ = 0;
  step_message_.clear();
  if (compact_) {
    layout_.reset();
    layout_ = std::make_unique<calc::DivisionLayout>(*division_, compact_ && !exercise_);
  }
  FollowStep();
  Fire({true, true, true, false});
}

void DivisionSession::RevealCurrent(Changes& changes) {
  const bool hid_result = ExerciseHidesResult();
  revealed_ = step_ + 1;
  changes.lines = true;
  changes.step = true;
  changes.summary = hid_result != ExerciseHidesResult();
}

void DivisionSession::Answer(std::string_view typed) {
  if (!ExerciseWaits()) return;
  Changes changes;
  std::string message = calc::TypedRemainderMessage(*division_, step_, typed);
  switch (calc::CheckTypedRemainder(*division_, step_, typed)) {
    case calc::TypedRemainder::kRight:
      ++right_;
      [[fallthrough]];
    case calc::TypedRemainder::kWrong:
      ++answers_;
      RevealCurrent(changes);
      break;
    case calc::TypedRemainder::kMalformed:
      if (message == step_message_) return;
      changes.step = true;
      break;
  }
  step_message_ = std::move(message);
  Fire(changes);
}

void DivisionSession::Reveal() {
  if (!ExerciseWaits()) return;
  Changes changes;
  RevealCurrent(changes);
  step_message_ = "reste de l'\xE9tape " + std::to_string(step_ + 1) + " : " +
                  calc::GroupedBits(division_->Row(step_).remainder, division_->width());
  Fire(changes);
}

// --- Copy -------------------------------------------------------------------------------

std::string DivisionSession::CopyText() const {
  if (!exercise_ || revealed_ >= StepCount()) {
    // Grouped as the view shows it.
    return calc::DivisionText(*division_, {{compact_ && !exercise_, true}, input_, {}});
  }
  // What the exercise has shown so far: no more than the view, which stops at
  // the waiting step.
  std::string text;
  for (std::size_t i = 0; i < SummaryLineCount(); ++i) text += SummaryLine(i) + "\n";
  text += "\n";
  for (std::size_t i = 0; i < LineCount(); ++i) text += Line(i) + "\n";
  return text;
}

std::string DivisionSession::ReceiverCopyText() const {
  const Receiver& receiver = TheReceiver();
  // Grouped as the views show them.
  return VerdictLine() + "\n\n" + calc::DivisionText(*receiver.received, {{compact_, true}, {}, {}}) + "\n" +
         calc::DivisionText(*receiver.alone, {{compact_, true}, {}, "E"});
}

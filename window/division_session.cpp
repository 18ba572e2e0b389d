/* division_session.cpp -- the « Division pas à pas » window's state and behaviour */
#include "window/division_session.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "calc/crc.h"
#include "calc/french.h"
#include "calc/generator_text.h"
#include "calc/typed.h"
#include "calc/variant_division.h"
#include "window/division_texts.h"

namespace {

// Keeps the state behind a window that shows a polynomial division step by step, and tells the
// window's hooks what to redraw. Take turns the input, the generator and the variant into a
// division, then into the step cursor, the layout and two summaries made from it. Stepping and the
// exercise go through Step, errors in the received frame through ChangeReceiver, and the layout
// switches rebuild the board themselves. Each of these makes its new objects aside, puts them in
// place and then calls Fire, so a hook finds the session already consistent. The receiver is built
// from the current division when first asked for, and dropped when Take replaces that division.
constexpr std::size_t kRows = calc::DivisionLayout::kLinesPerStep;

// Step rebuilds the board when this says the options differ. A field of LayoutOptions that affects
// the drawing but is not compared here would leave a stale layout on screen.
bool operator==(const calc::LayoutOptions& a, const calc::LayoutOptions& b) {
  return a.compact == b.compact && a.grouped == b.grouped && a.shown_steps == b.shown_steps && a.waiting == b.waiting &&
         a.variant == b.variant;
}

// The catalogued rows of generator `choice` after its pure one (which is the
// textbook division); none for a typed generator.
std::vector<const calc::CrcModel*> ModelsAfterPure(int choice) {
  // A model's index in the result plus 1 is its variant choice, in Take as in VariantItems. Just
  // the front row is tested for being pure, so a pure row listed further down would stay and take
  // a number of its own.
  std::vector<const calc::CrcModel*> models = calc::ModelsOfGenerator(static_cast<std::size_t>(choice));
  if (!models.empty() && calc::IsPure(models.front()->parameters)) models.erase(models.begin());
  return models;
}

// The bits the calcul reads from `input`, counted without making them.
std::size_t MessageBitCount(std::string_view input) {
  // A string of binary digits counts one bit per character, other input eight per byte: "1011" is
  // 4 bits, "abc" is 24.
  return calc::IsBinaryString(input) ? input.size() : 8 * input.size();
}

}  // namespace

// The first generator ticked in the selection wins; with none ticked, choice_ keeps its initial
// value. Take then runs with no previous division, which is why it tests division_ and steps_
// before reading them.
DivisionSession::DivisionSession(std::string input, const calc::GeneratorSelection& selection) {
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (selection[i]) {
      choice_ = static_cast<int>(i);
      break;
    }
  }
  Take(std::move(input), choice_, {}, 0, free_);
}

DivisionSession::~DivisionSession() = default;

// Called once the new state is in place, because the hooks may read the session back. A hook that
// was not set is skipped. The braced lists passed here follow the order summary, lines, step,
// receiver.
void DivisionSession::Fire(const Changes& changes) {
  if (changes.summary && OnSummaryChange) OnSummaryChange();
  if (changes.lines && OnLinesChange) OnLinesChange();
  if (changes.step && OnStepChange) OnStepChange();
  if (changes.receiver && OnReceiverChange) OnReceiverChange();
}

// Works from its arguments rather than from the session's current state, so that callers can ask
// for the board of a state they have not committed yet. With no step to show, or with neither the
// waiting, the reveal nor the exercise case applying, shown_steps keeps its default.
calc::LayoutOptions DivisionSession::LayoutFor(const calc::Division& division, const DivisionSteps& steps,
                                              bool grouped, bool reveal,
                                              const std::optional<calc::CrcParameters>& variant) {
  calc::LayoutOptions options;
  options.compact = steps.CompactLayout();
  options.grouped = grouped;
  if (variant) options.variant = calc::VariantOptions{*variant, false};
  const std::size_t count = division.StepCount();
  if (count == 0) return options;
  if (steps.Waits()) {
    // The board as it stood before the step the student is asked for.
    options.shown_steps = steps.Step();
    options.waiting = true;
    return options;
  }
  if (reveal) {
    // In the compact layout the 0…0 steps up to the next one shown are found
    // with the current one: its last row already divides for that one.
    const std::optional<std::size_t> next = steps.NextShownStep();
    // Example in the compact layout: on step 2 with step 5 the next one shown, the value is 4,
    // which takes in the zero steps 3 and 4. When no shown step follows, it runs to the last step,
    // count - 1; count is not 0 here.
    options.shown_steps = !steps.CompactLayout() ? steps.Step() : next ? *next - 1 : count - 1;
  }
  if (steps.Exercise() && steps.Revealed() < count) {
    // Applies with or without reveal, so the board never runs ahead of the student. Revealed() is
    // a number of steps and shown_steps the index of the last one: 3 revealed steps out of 8 cap
    // it at 2.
    options.shown_steps = std::min(options.shown_steps, steps.Revealed() - 1);
  }
  return options;
}

// --- Message and generator ----------------------------------------------------------

void DivisionSession::Take(std::string input, int choice, std::string typed, int variant_choice,
                           FreeParameters free) {
  // The parameters come by value because callers pass the session's own input_, typed_generator_
  // and free_, which are replaced further down. The order is: find the divisor, find the variant,
  // refuse or notice that nothing changes, and only then build.
  std::optional<calc::Divisor> divisor;
  std::string message;
  if (choice == kOtherGenerator) {
    calc::ParsedGenerator parsed = calc::ParseGenerator(typed);
    divisor = parsed.divisor;
    message = std::move(parsed.message);
  } else {
    divisor = calc::DivisorOf(calc::kGenerators[static_cast<std::size_t>(choice)]);
  }
  // Refused: the message and the division stay as they were. The list shows
  // what was picked when its fields must be reachable to mend it: « autre »
  // (its generator typed), « paramètres libres » (its values, its boxes).
  const auto refuse = [&](bool keep_choice, bool free_picked = false) {
    // Compared before the swap below, after which `message` holds the old text. Once a request is
    // refused, choice_ and variant_choice_ may name something other than the division on screen;
    // that is why the layouts, the titles and the receiver go by variant_ and not by the choices.
    const bool changed = message != generator_message_ || (!keep_choice && choice != choice_) ||
                         (free_picked && variant_choice != variant_choice_);
    generator_message_.swap(message);
    typed_generator_.swap(typed);
    free_ = std::move(free);
    if (!keep_choice && choice != choice_) {
      choice_ = choice;
      variant_choice_ = 0;
    }
    if (free_picked) variant_choice_ = variant_choice;
    if (changed) Fire({true, false, false, false});
  };
  if (!divisor) return refuse(false);

  // A new generator starts on its textbook division.
  if (division_ && (choice != choice_ || !(*divisor == division_->divisor()))) variant_choice = 0;
  // Variant choices are numbered 0 for the textbook division, 1 to models.size() for the
  // catalogued rows, and models.size() + 1 for the free parameters. With 3 models, 4 means free;
  // with a typed generator, which has no models, 1 does. Other values fall back to 0.
  const std::vector<const calc::CrcModel*> models = ModelsAfterPure(choice);
  std::optional<calc::CrcParameters> variant;
  if (variant_choice > 0 && static_cast<std::size_t>(variant_choice) <= models.size()) {
    variant = models[static_cast<std::size_t>(variant_choice) - 1]->parameters;
  } else if (variant_choice == static_cast<int>(models.size()) + 1) {
    // Both fields are read against the generator's degree, so the same text may be accepted for
    // one generator and refused for another. If both are wrong, the message is init's.
    const calc::ParsedHex init = calc::ParseHexParameter(free.init, divisor->degree, "init");
    const calc::ParsedHex xorout = calc::ParseHexParameter(free.xorout, divisor->degree, "xorout");
    if (!init.value || !xorout.value) {
      message = !init.value ? init.message : xorout.message;
      return refuse(true, true);
    }
    // Starts from the generator's pure parameters, so whatever the four fields below do not set
    // stays as in the pure model.
    variant = calc::PureParameters(*divisor);
    variant->init = *init.value;
    variant->xorout = *xorout.value;
    variant->refin = free.refin;
    variant->refout = free.refout;
  } else {
    variant_choice = 0;
  }
  if (variant) {
    // Asked with the bit count alone, before any bits are made from the input. A refused
    // catalogued variant leaves the list on the former choice, while refused free parameters stay
    // selected.
    if (std::optional<std::string> refusal = calc::VariantRefusal(*variant, MessageBitCount(input))) {
      message = std::move(*refusal);
      return refuse(true, variant_choice == static_cast<int>(models.size()) + 1);
    }
  }
  // Same calculation as the one on screen: the division, the current step and the receiver with
  // its error pattern are kept, and just the labels and fields are updated. This happens for
  // instance when « autre » is picked with a typed generator equal to the catalogued one in use,
  // on the textbook division.
  if (division_ && input == *input_ && *divisor == division_->divisor() && variant == variant_) {
    const bool changed = !generator_message_.empty() || choice != choice_ || variant_choice != variant_choice_;
    generator_message_.clear();
    typed_generator_.swap(typed);
    free_ = std::move(free);
    choice_ = choice;
    variant_choice_ = variant_choice;
    if (changed) Fire({true, false, false, false});
    return;
  }

  // Made aside, then put in place: a failure leaves everything as it was.
  const bool exercise = steps_ && steps_->Exercise();
  // The compact and exercise settings outlive the division: they are read from the old steps
  // before these are replaced, and are off the first time, when there are none.
  const bool compact = steps_ && steps_->Compact();
  // Held on the heap so that the string's address stays the same when the pointer is moved into
  // input_; the summaries below are given *kept_input.
  auto kept_input = std::make_unique<const std::string>(std::move(input));
  auto division = std::make_unique<calc::Division>(variant ? calc::VariantDivisionOfInput(*variant, *kept_input)
                                                           : calc::Division::OfInput(*kept_input, *divisor));
  auto steps = std::make_unique<DivisionSteps>(*division, compact, exercise);
  // While the user has not chosen a grouping, the default is worked out again for each division,
  // so it can differ from one message to the next.
  const bool grouped = grouped_.value_or(calc::DefaultGrouped(*division));
  auto layout =
      std::make_unique<calc::DivisionLayout>(*division, LayoutFor(*division, *steps, grouped, reveal_, variant));
  calc::SummaryOptions summary_options{*kept_input, {}, false};
  if (variant) summary_options.variant = calc::VariantOptions{*variant, false};
  auto summary = std::make_unique<calc::Summary>(*division, summary_options);
  // The second summary is made now as well, so that entering the hidden state, or leaving it, is a
  // matter of picking the other one and cannot fail for lack of memory.
  summary_options.hide_result = true;
  auto hidden_summary = std::make_unique<calc::Summary>(*division, summary_options);

  // The order matters: the receiver, the summaries, the layout and the steps go before the
  // division they were made from, and the division before its input. The error pattern goes with
  // the receiver, and a new one with no error is made when next needed.
  receiver_.reset();
  summary_ = std::move(summary);
  hidden_summary_ = std::move(hidden_summary);
  layout_ = std::move(layout);
  steps_ = std::move(steps);
  division_ = std::move(division);
  input_ = std::move(kept_input);
  generator_message_.clear();
  typed_generator_.swap(typed);
  free_ = std::move(free);
  choice_ = choice;
  variant_choice_ = variant_choice;
  variant_ = variant;
  Fire({true, true, true, true});
}

void DivisionSession::Divide(std::string input, std::string typed_generator) {
  Divide(std::move(input), std::move(typed_generator), free_);
}

// A typed field that did not change leaves the selection alone: with a catalogued generator chosen
// and old text still in the field, the division keeps the catalogued one. The current variant is
// passed along, and Take puts it back to 0 if the generator turns out to differ.
void DivisionSession::Divide(std::string input, std::string typed_generator, FreeParameters free) {
  // Typing in « autre » is choosing it.
  const int choice = typed_generator != typed_generator_ ? kOtherGenerator : choice_;
  Take(std::move(input), choice, std::move(typed_generator), variant_choice_, std::move(free));
}

std::vector<const calc::CrcModel*> DivisionSession::VariantModels() const { return ModelsAfterPure(choice_); }

// An item's position is the number SetVariantChoice expects, so the order here must match the
// numbering in Take: the textbook division, the catalogued models, then the free parameters.
std::vector<std::string> DivisionSession::VariantItems() const {
  std::vector<std::string> items;
  const std::vector<const calc::CrcModel*> all = calc::ModelsOfGenerator(static_cast<std::size_t>(choice_));
  std::string textbook = "division du manuel";
  if (!all.empty() && calc::IsPure(all.front()->parameters)) textbook += " (" + std::string(all.front()->name) + ")";
  items.push_back(std::move(textbook));
  for (const calc::CrcModel* model : VariantModels()) {
    std::string item(model->name);
    if (!model->alias.empty()) item += " (" + std::string(model->alias) + ")";
    items.push_back(std::move(item));
  }
  items.push_back(calc::Ansi("paramètres libres"));
  return items;
}

void DivisionSession::SetVariantChoice(int choice) { SetVariantChoice(choice, free_); }

// Choices outside the list are ignored. Picking the current choice again still goes through when
// the free values differ.
void DivisionSession::SetVariantChoice(int choice, FreeParameters free) {
  if (choice < 0 || choice > FreeParametersChoice() || (choice == variant_choice_ && free == free_)) return;
  Take(*input_, choice_, typed_generator_, choice, std::move(free));
}

// Equal values are taken again while a message stands: after a refused catalogued variant,
// variant_choice_ still names the former one, and going through Take with it clears the message.
// When another variant is selected, new values are just stored for later.
void DivisionSession::SetFreeParameters(FreeParameters free) {
  if (free == free_ && generator_message_.empty()) return;
  Take(*input_, choice_, typed_generator_, variant_choice_, std::move(free));
}

// The items follow the order of calc::kGenerators, because Take uses the choice as an index into
// it.
std::vector<std::string> DivisionSession::GeneratorItems() {
  std::vector<std::string> items;
  for (const calc::GeneratorEntry& entry : calc::kGenerators) {
    items.push_back(std::string(entry.name) + "  g(x) = " + calc::PolynomialText(calc::DivisorOf(entry)));
  }
  items.push_back("autre");
  return items;
}

// A change of generator always asks for variant 0, since the variant numbers count the models of
// one generator.
void DivisionSession::SetGeneratorChoice(int choice) {
  if (choice < 0 || choice > kOtherGenerator || choice == choice_) return;
  Take(*input_, choice, typed_generator_, 0, free_);
}

// Retyping the same text does nothing when « autre » is already chosen, but selects it when a
// catalogued generator was in use.
void DivisionSession::SetTypedGenerator(std::string typed) {
  if (typed == typed_generator_ && choice_ == kOtherGenerator) return;
  Take(*input_, kOtherGenerator, std::move(typed), 0, free_);
}

// --- Layout switches --------------------------------------------------------------

bool DivisionSession::Grouped() const { return grouped_.value_or(calc::DefaultGrouped(*division_)); }

// The switch is made on a copy of the steps and the layout is built from that copy, so if building
// fails, steps_ and layout_ still agree with each other.
void DivisionSession::SetCompact(bool compact) {
  if (!CompactEnabled() || compact == Compact()) return;
  DivisionSteps next = *steps_;
  next.SetCompact(compact);
  auto layout =
      std::make_unique<calc::DivisionLayout>(*division_, LayoutFor(*division_, next, Grouped(), reveal_, variant_));
  // Last of what may fail, and whole or not at all on its own.
  if (receiver_) receiver_->SetLayout(compact, Grouped());
  *steps_ = std::move(next);
  layout_ = std::move(layout);
  Fire({false, true, true, receiver_ != nullptr});
}

// grouped_ is empty until the user chooses. Choosing the value that already applies by default
// redraws nothing, but it is stored, and from then on it holds for later messages whatever their
// default would be.
void DivisionSession::SetGrouped(bool grouped) {
  if (grouped_ == grouped) return;
  const bool relaid = grouped != Grouped();
  if (relaid) {
    auto layout = std::make_unique<calc::DivisionLayout>(*division_,
                                                         LayoutFor(*division_, *steps_, grouped, reveal_, variant_));
    if (receiver_) receiver_->SetLayout(Compact(), grouped);
    layout_ = std::move(layout);
  }
  grouped_ = grouped;
  if (relaid) Fire({false, true, true, receiver_ != nullptr});
}

// The receiver has no steps to reveal, so it is neither laid out again nor announced. reveal_ is
// set after the layout is built, so a failure leaves both as they were.
void DivisionSession::SetReveal(bool reveal) {
  if (reveal == reveal_) return;
  layout_ =
      std::make_unique<calc::DivisionLayout>(*division_, LayoutFor(*division_, *steps_, Grouped(), reveal, variant_));
  reveal_ = reveal;
  Fire({false, true, true, false});
}

// --- The summary ----------------------------------------------------------------------

std::size_t DivisionSession::SummaryLineCount() const {
  // The test must be the same as in SummaryLine, or line numbers counted on one summary would be
  // looked up in the other.
  return (steps_->HidesResult() ? hidden_summary_ : summary_)->LineCount();
}

std::string DivisionSession::SummaryLine(std::size_t line) const {
  return (steps_->HidesResult() ? hidden_summary_ : summary_)->Line(line);
}

// --- Stepping -------------------------------------------------------------------------

template <class Move>
void DivisionSession::Step(Move move) {
  // The move is tried on a copy and returns whether it changed anything; if not, no hook is
  // called. steps_ and layout_ are replaced after the last allocation.
  DivisionSteps next = *steps_;
  if (!move(next)) return;
  const calc::LayoutOptions options = LayoutFor(*division_, next, Grouped(), reveal_, variant_);
  std::unique_ptr<calc::DivisionLayout> layout;
  // Without reveal or exercise a step often leaves the options equal; the board is then kept, and
  // just the band and the marks move.
  if (!(options == layout_->options())) layout = std::make_unique<calc::DivisionLayout>(*division_, options);
  const bool hid_result = steps_->HidesResult();
  *steps_ = std::move(next);
  Changes changes;
  // The result appears or disappears when HidesResult() flips, and the window must then read the
  // other summary.
  changes.summary = hid_result != steps_->HidesResult();
  changes.lines = layout != nullptr;
  changes.step = true;
  if (layout) layout_ = std::move(layout);
  Fire(changes);
}

void DivisionSession::First() { Step([](DivisionSteps& s) { return s.First(); }); }
void DivisionSession::Previous() { Step([](DivisionSteps& s) { return s.Previous(); }); }
void DivisionSession::Next() { Step([](DivisionSteps& s) { return s.Next(); }); }
void DivisionSession::Last() { Step([](DivisionSteps& s) { return s.Last(); }); }
void DivisionSession::PageUp() { Step([](DivisionSteps& s) { return s.PageUp(); }); }
void DivisionSession::PageDown() { Step([](DivisionSteps& s) { return s.PageDown(); }); }

// Steps are numbered from 1 for the user and from 0 inside: 5 goes to index 4. 0 is taken as the
// first step, since subtracting 1 from it would wrap round to a huge index.
void DivisionSession::GoToStep(std::size_t number) {
  Step([number](DivisionSteps& s) { return s.GoTo(number == 0 ? 0 : number - 1); });
}

void DivisionSession::GoToStep(std::string_view typed) {
  Step([typed](DivisionSteps& s) { return s.GoTo(typed); });
}

void DivisionSession::FollowLine(std::size_t line) {
  // The line is looked up in the layout on screen: Step replaces layout_ only after this has run.
  Step([this, line](DivisionSteps& s) { return s.FollowLine(line, *layout_); });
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
  return division_texts::StepLineText(*layout_, steps_->Step(), steps_->Waits());
}

// --- The views ---------------------------------------------------------------------------

const calc::DivisionLayout& DivisionSession::LayoutOf(View view) const {
  // Asking for either receiver view builds the receiver if there is none. The reference returned
  // holds until the layout is replaced by a new message, a layout switch or a step that redraws
  // the board.
  switch (view) {
    case View::kReceived: return TheReceiver().ReceivedLayout();
    case View::kErrorAlone: return TheReceiver().ErrorLayout();
    case View::kDivision: break;
  }
  return *layout_;
}

std::size_t DivisionSession::LineCount(View view) const { return LayoutOf(view).LineCount(); }

std::size_t DivisionSession::LineLength(View view, std::size_t line) const {
  if (line >= LineCount(view)) throw std::out_of_range("no such line");
  return LayoutOf(view).LineLength(line);
}

DivisionSession::Slice DivisionSession::LineSlice(View view, std::size_t line, std::size_t first,
                                                  std::size_t count) const {
  // LineLength also checks the line and throws when it does not exist. A start past the end gives
  // an empty slice, and count is cut by subtraction so that first + count cannot overflow: for 40
  // characters, first 35 and count 10 give 5.
  const std::size_t length = LineLength(view, line);
  Slice slice;
  if (first >= length) return slice;
  count = std::min(count, length - first);
  const calc::DivisionLayout& layout = LayoutOf(view);
  slice.text = layout.LineSlice(line, first, count);
  if (view == View::kDivision) {
    const std::size_t current = layout_->LineOfStep(steps_->Step());
    // None when the compact layout shows no step at all (a quotient of zeros).
    const bool shown = StepCount() != 0 && (!steps_->CompactLayout() || division_->quotient().Get(steps_->Step()));
    // The band covers the kRows lines that start at the current step's own line. The StepCount()
    // test comes first in `shown` so that the quotient is not read when it has no bits. The view
    // of E alone gets neither band nor marks.
    slice.band = shown && line >= current && line < current + kRows;
    slice.marks = layout_->Marks(line, first, count, StepCount() == 0 ? calc::DivisionLayout::kNoStep : steps_->Step());
  } else if (view == View::kReceived) {
    slice.marks = TheReceiver().Marks(line, first, count);
  }
  return slice;
}

std::string DivisionSession::SpokenMarks(View view, std::size_t line) const {
  if (line >= LineCount(view)) throw std::out_of_range("no such line");
  switch (view) {
    case View::kDivision:
      if (StepCount() == 0) return {};
      return layout_->SpokenMarks(line, steps_->Step());
    case View::kReceived:
      // MarkedError() is passed rather than Error() because it spans the whole dividend, which for
      // a variant has n more bits than the frame.
      return TheReceiver().ReceivedLayout().SpokenMarks(line, calc::DivisionLayout::kNoStep,
                                                        &TheReceiver().MarkedError());
    case View::kErrorAlone: break;
  }
  return {};
}

std::string DivisionSession::Line(View view, std::size_t line) const {
  return LineSlice(view, line, 0, LineLength(view, line)).text;
}

// The current step's line may lie beyond a board cut short by reveal or by the exercise, hence the
// limit to the last line. With no steps at all, the last line is the current one.
std::size_t DivisionSession::CurrentLine() const {
  const std::size_t last = layout_->LineCount() - 1;
  return StepCount() == 0 ? last : std::min(layout_->LineOfStep(steps_->Step()), last);
}

std::pair<std::size_t, std::size_t> DivisionSession::CurrentCharacters() const {
  const std::size_t size = division_->dividend().size();
  if (size == 0) return {0, 0};
  // The range is in columns from k to last, the end excluded, and is cut at the dividend's end:
  // with size 20 and width 5, step 3 gives columns 3 to 9, and step 17 gives 17 to 19.
  const std::size_t k = std::min(steps_->Step(), size - 1);
  const std::size_t last = std::min(k + division_->width() + 2, size);
  // The end is taken as one past the last column's character, not as the character of column
  // `last`: that column may not exist, and in a grouped layout a blank could come between the two.
  return {layout_->CharacterOfColumn(k), layout_->CharacterOfColumn(last - 1) + 1};
}

// --- The receiver -----------------------------------------------------------------------

DivisionReceiver& DivisionSession::TheReceiver() const {
  // Made with the layout switches as they stand now; later switches reach it through SetCompact
  // and SetGrouped. It can be called from const views because building it changes nothing the user
  // sees.
  if (!receiver_) receiver_ = std::make_unique<DivisionReceiver>(*division_, Compact(), Grouped(), variant_);
  return *receiver_;
}

// The receiver's operations report whether anything shown changed, a new refusal message included,
// and the hook is called just in that case. The sender's division, its steps and its summary are
// not touched.
template <class Change>
void DivisionSession::ChangeReceiver(Change change) {
  if (change(TheReceiver())) Fire({false, false, false, true});
}

void DivisionSession::FlipBit(std::size_t position) {
  ChangeReceiver([position](DivisionReceiver& r) { return r.FlipBit(position); });
}
void DivisionSession::FlipBit(std::string_view typed_position) {
  ChangeReceiver([typed_position](DivisionReceiver& r) { return r.FlipBit(typed_position); });
}
void DivisionSession::ClickReceiver(std::size_t line, std::size_t index) {
  ChangeReceiver([line, index](DivisionReceiver& r) { return r.Click(line, index); });
}
void DivisionSession::SetErrorPattern(std::string_view typed) {
  ChangeReceiver([typed](DivisionReceiver& r) { return r.SetErrorPattern(typed); });
}
void DivisionSession::AddBurst(std::size_t position, std::size_t length) {
  ChangeReceiver([position, length](DivisionReceiver& r) { return r.AddBurst(position, length); });
}
void DivisionSession::AddBurst(std::string_view typed_position, std::string_view typed_length) {
  ChangeReceiver([typed_position, typed_length](DivisionReceiver& r) {
    return r.AddBurst(typed_position, typed_length);
  });
}
void DivisionSession::PickUndetectableError() {
  ChangeReceiver([](DivisionReceiver& r) { return r.PickUndetectableError(); });
}

// The codeword is captured by reference, which is sound because ChangeReceiver runs the change
// before it returns.
void DivisionSession::InjectCodeword(const calc::Codeword& codeword) {
  ChangeReceiver([&codeword](DivisionReceiver& r) { return r.InjectCodeword(codeword); });
}
void DivisionSession::ClearError() {
  ChangeReceiver([](DivisionReceiver& r) { return r.ClearError(); });
}

std::string DivisionSession::ReceiverTitle() const {
  if (!variant_) return calc::Ansi("Récepteur : la trame T = M suivi de R, divisée sans zéros ajoutés");
  // With width 16, reflected input and a non-zero init, the title reads « T = M' suivi du CRC,
  // divisée avec init et 16 zéros ».
  const std::string n = std::to_string(variant_->width);
  return calc::Ansi(std::string("Récepteur : T = ") + (variant_->refin ? "M'" : "M") + " suivi du CRC, divisée avec " +
                    (variant_->init != 0 ? "init et " : "") + n + " zéros");
}

std::string DivisionSession::ErrorAloneTitle() const {
  // The remainder is the same because T is a multiple of g: dividing T XOR E leaves what E alone
  // leaves. With a variant, n zeros are appended, so E counts as E·x^n and its remainder is what
  // separates the received one from the residue.
  if (!variant_) return calc::Ansi("Division de E seul (même reste)");
  return calc::Ansi("Division de E·x" + std::to_string(variant_->width) + " seul (l'écart au résidu)");
}

// --- The exercise ----------------------------------------------------------------------

void DivisionSession::SetExercise(bool on) {
  // Going through Step refreshes the board and the summary as well, since the exercise can hide
  // rows and the result.
  Step([on](DivisionSteps& s) { return s.SetExercise(on); });
}

void DivisionSession::Answer(std::string_view typed_bit, std::string_view typed_remainder) {
  Step([typed_bit, typed_remainder](DivisionSteps& s) { return s.Answer(typed_bit, typed_remainder); });
}

void DivisionSession::ShowAnswer() {
  if (StepCount() == 0) return;
  // Read before Step, while layout_ is still the board of the step being asked. With no steps
  // there is no remainder to read, hence the return above.
  const std::string remainder = layout_->StepRemainderText(steps_->Step());
  Step([&remainder](DivisionSteps& s) { return s.Show(remainder); });
}

std::string DivisionSession::ScoreLine() const {
  return steps_->Exercise() ? division_texts::ScoreLine(steps_->Score()) : std::string();
}

// --- Copy -------------------------------------------------------------------------------

std::string DivisionSession::CopyText() const {
  // As shown: the layout's options say how much, calc's cap how long.
  calc::TextOptions options;
  // Taking the options of the board on screen, together with hide_result below, keeps the copied
  // text from giving away steps or a result that the exercise still hides.
  options.layout = layout_->options();
  options.input = *input_;
  options.hide_result = steps_->HidesResult();
  return calc::DivisionText(*division_, options);
}

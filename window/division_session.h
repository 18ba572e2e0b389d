/* division_session.h -- the « Division pas à pas » window's state and behaviour, with no toolkit */
#ifndef VORELK_WINDOW_DIVISION_SESSION_H
#define VORELK_WINDOW_DIVISION_SESSION_H

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/crc_model.h"
#include "calc/division.h"
#include "calc/division_text.h"
#include "calc/generators.h"
#include "window/division_receiver.h"
#include "window/division_steps.h"

// What the window shows and does, for its form to bind controls to: the message
// and the generator, the division with its current step, the summary, the
// receiver with its error pattern, the exercise and the copies. Every text is
// Windows-1252, as the form's controls take them.
//
// Three jobs, each in its own class: stepping and the exercise (DivisionSteps),
// the receiver (DivisionReceiver), the texts (division_texts). This class holds
// the division and its layout, and fires the notices.
//
// Numbers: steps and frame positions count from 1 in every entry point and
// every text, as the ruler and the step line number them. Character indexes
// (in LineSlice, CurrentCharacters, the marks, a click) count from 0 along the
// whole line, margin included.
//
// Nothing here grows with the square of the message: the divisions keep their
// bits packed, lines are made on demand, a slice costs what it holds. The
// receiver's two divisions are made the first time the receiver is asked for.
//
// Failures: an operation that throws (memory ran out on a huge message) leaves
// the session exactly as it was and fires no notice; the new state is made aside
// and only then takes the old one's place. The form catches and says it.
//
// After each operation, the notices of what it changed fire once each, in the
// order summary, lines, step, receiver; an operation that changes nothing fires
// none. A notice may read the session but must not change it.
class DivisionSession {
 public:
  // The choice « autre » after the six of the catalogue.
  static constexpr int kOtherGenerator = static_cast<int>(calc::kGenerators.size());
  static constexpr std::size_t kPageSteps = DivisionSteps::kPageSteps;

  // Opens on the main window's input text and checked generator (the first
  // checked, CCITT V41 when none is): the first step is current.
  DivisionSession(std::string input, const calc::GeneratorSelection& selection);
  DivisionSession(const DivisionSession&) = delete;
  DivisionSession& operator=(const DivisionSession&) = delete;
  ~DivisionSession();

  // --- Change notices: set by the form, each optional ---------------------------
  std::function<void()> OnSummaryChange;  // summary lines, generator message, generator choice
  // The division view's lines changed in number or text (a new division, a
  // layout switch, a step revealed): set its lines again.
  std::function<void()> OnLinesChange;
  // The step line, the step message and its tone, the score, AnswerRound, the
  // current line, and the division view's band and marks: redraw the view.
  std::function<void()> OnStepChange;
  std::function<void()> OnReceiverChange;  // frame, error, verdict, message, the two views

  // --- Message and generator ------------------------------------------------------
  const std::string& Input() const { return *input_; }
  // The fields of « paramètres libres »: init and xorout in hexadecimal (with
  // or without 0x, any case, blanks around), and the two check boxes.
  struct FreeParameters {
    std::string init = "0";
    std::string xorout = "0";
    bool refin = false;
    bool refout = false;
    friend bool operator==(const FreeParameters& a, const FreeParameters& b) {
      return a.init == b.init && a.xorout == b.xorout && a.refin == b.refin && a.refout == b.refout;
    }
  };

  // « Diviser »: the message field, the « autre » field and the free
  // parameters' fields as they are (the last used only while « paramètres
  // libres » is picked). A typed generator that differs from the last one
  // taken picks « autre » (typing there is choosing it). A generator the
  // parser refuses, a variant that cannot take the message (refin on bits
  // that are not whole bytes) or free parameters that are refused (not
  // hexadecimal, wider than n bits) leave message AND division as they were,
  // GeneratorMessage() says why. Otherwise the new division starts at its
  // first step with no error.
  void Divide(std::string input, std::string typed_generator);
  void Divide(std::string input, std::string typed_generator, FreeParameters free);

  // The drop-down list's items: the six of the catalogue with their polynomial,
  // then « autre ».
  static std::vector<std::string> GeneratorItems();
  int GeneratorChoice() const { return choice_; }
  // 0 to 5 picks from the catalogue; kOtherGenerator takes TypedGenerator().
  // Anything else is ignored.
  void SetGeneratorChoice(int choice);
  const std::string& TypedGenerator() const { return typed_generator_; }
  // The text of « autre »: picks « autre » and takes it, or refuses it as Divide does.
  void SetTypedGenerator(std::string typed);
  // Empty, or why the typed generator, the variant or the free parameters were refused.
  const std::string& GeneratorMessage() const { return generator_message_; }

  // --- The variant --------------------------------------------------------------
  // « Variante »'s items for the generator picked: « division du manuel »
  // (named after its catalogued pure row: « division du manuel
  // (CRC-16/XMODEM) »), the generator's other catalogued rows, then
  // « paramètres libres ». A typed generator has only the first and the last.
  std::vector<std::string> VariantItems() const;
  // 0, the textbook division, until another is picked; again after each change
  // of generator.
  int VariantChoice() const { return variant_choice_; }
  int FreeParametersChoice() const { return static_cast<int>(VariantModels().size()) + 1; }
  // The free parameters' fields and check boxes take input only while it is picked.
  bool FreeParametersEnabled() const { return variant_choice_ == FreeParametersChoice(); }
  // Picks an item of VariantItems(); « paramètres libres » takes
  // TypedFreeParameters(). Refused as Divide refuses, the variant picked
  // before staying picked, except « paramètres libres », which stays picked
  // with the division as it was, so that its fields can be mended (as
  // « autre » does for a typed generator). Anything else is ignored.
  void SetVariantChoice(int choice);
  // The same with the free parameters' fields as they are now.
  void SetVariantChoice(int choice, FreeParameters free);
  // The fields of « paramètres libres » as last given; taken when it is picked.
  const FreeParameters& TypedFreeParameters() const { return free_; }
  void SetFreeParameters(FreeParameters free);
  // The parameters of the division shown; none for the textbook division.
  const std::optional<calc::CrcParameters>& Variant() const { return variant_; }
  const calc::Division& Division() const { return *division_; }

  // --- Layout switches --------------------------------------------------------------
  // « disposition compacte » leaves out the steps whose quotient bit is 0, in
  // the division and the receiver's views. During an exercise the switch is
  // disabled (CompactEnabled() false; SetCompact does nothing) and the division
  // shows every step.
  bool Compact() const { return steps_->Compact(); }
  bool CompactEnabled() const { return !steps_->Exercise(); }
  void SetCompact(bool compact);
  // « groupes de 4 bits »: groups of four from the right end of the dividend,
  // in every view. Until set, on past 32 bits of dividend (calc's default) and
  // again for each new division.
  bool Grouped() const;
  void SetGrouped(bool grouped);
  // « révéler pas à pas »: the rows after the current step and the quotient
  // bits not yet found are hidden; stepping grows the division.
  bool RevealStepByStep() const { return reveal_; }
  void SetReveal(bool reveal);

  // --- The summary, a line at a time ------------------------------------------------
  // calc::Summary: the generator three ways, the note when the main window
  // would refuse the input, M, a text's characters one a line, Q and Q(x), R
  // and R(x), the check and the frame T. During an exercise Q, R, the check
  // and T wait until its last step is revealed.
  std::size_t SummaryLineCount() const;
  std::string SummaryLine(std::size_t line) const;  // throws std::out_of_range past the end

  // --- Stepping ------------------------------------------------------------------
  // With no step (a dividend of n bits or fewer) every move does nothing. In
  // the compact layout moves land only on the steps it shows. During an
  // exercise no move passes the step that waits for its answer: Suivante,
  // Page Down, Dernière and Aller stop there and StepMessage() says why.
  std::size_t StepCount() const { return division_->StepCount(); }
  // The current step, from 1; 0 when there is none.
  std::size_t StepNumber() const { return StepCount() == 0 ? 0 : steps_->Step() + 1; }
  void First();
  void Previous();
  void Next();
  void Last();
  // kPageSteps shown steps back or on; each undoes the other.
  void PageUp();
  void PageDown();
  // To step `number` (from 1; the last when beyond it). A step the compact
  // layout hides goes to the next one shown, and StepMessage() says so.
  void GoToStep(std::size_t number);
  // A step number as typed, from 1; one out of range or unreadable sets
  // StepMessage() and moves nothing.
  void GoToStep(std::string_view typed);
  // The division view's current line was moved to `line` (by a key or a
  // click): the step whose rows hold it becomes current; a move within the
  // current step's rows goes one step the way it went; a line above the steps
  // goes to the first, one below them to the last.
  void FollowLine(std::size_t line);
  // The keys of the division view, each one of the moves above.
  enum class StepKey { kLeft, kRight, kUp, kDown, kPageUp, kPageDown, kHome, kEnd };
  void Press(StepKey key);

  // « Étape 5/23 : bit de tête 1, quotient 1, XOR g(x), reste 0110 1… »; while
  // the step waits in an exercise, its quotient bit and remainder are not told.
  std::string StepLineText() const;
  // Empty, or what the last step request or exercise answer led to, and how to
  // colour it.
  const std::string& StepMessage() const { return steps_->Message(); }
  Tone StepMessageTone() const { return steps_->MessageTone(); }

  // --- The views: the division and the receiver's two -------------------------------
  enum class View { kDivision, kReceived, kErrorAlone };
  // What a view draws of one line: characters [first, first + count) cut at the
  // line's end, the marked runs among them (relative to `first`, sorted, not
  // overlapping), and whether the line is one of the current step's rows.
  struct Slice {
    std::string text;
    std::vector<calc::MarkRun> marks;
    bool band = false;
  };
  std::size_t LineCount(View view) const;
  // Each throws std::out_of_range for a line past LineCount(view).
  std::size_t LineLength(View view, std::size_t line) const;
  Slice LineSlice(View view, std::size_t line, std::size_t first, std::size_t count) const;
  // The whole line's text (a line may be millions of characters: a view draws slices).
  std::string Line(View view, std::size_t line) const;
  // What a screen reader says of the line's marks after its text: « bit de
  // quotient 1 », « bits divisés 1 à 5 », « bit abaissé 0, position 12 », « bit
  // inversé, position 7 »; empty when it has none (and for the quotient bit a
  // waiting exercise step asks for).
  std::string SpokenMarks(View view, std::size_t line) const;

  // The line of the current step's first row (its subtrahend); while the step
  // waits in an exercise, the last line shown.
  std::size_t CurrentLine() const;
  // Characters [first, last) of the division view's lines where the current
  // step's columns stand (from its leading bit to the bit it brings down): a
  // view scrolls sideways to keep them in sight.
  std::pair<std::size_t, std::size_t> CurrentCharacters() const;

  // --- The receiver --------------------------------------------------------------
  const calc::BitVector& Frame() const { return TheReceiver().Frame(); }
  const calc::BitVector& Error() const { return TheReceiver().Error(); }
  const calc::Division& Received() const { return TheReceiver().Received(); }
  const calc::Division& ErrorAlone() const { return TheReceiver().ErrorAlone(); }
  // « reste 0000 : trame acceptée », or the refusal; an error the check missed
  // is said so; the flipped positions are named, a few then « … ».
  std::string VerdictLine() const { return TheReceiver().VerdictLine(); }
  // Empty, or why the last error request was refused.
  const std::string& ReceiverMessage() const { return TheReceiver().Message(); }
  // The receiver's heading and its view of E alone's label, which say how a
  // variant's receiver divides (init over the frame, n zeros appended).
  std::string ReceiverTitle() const;
  std::string ErrorAloneTitle() const;

  // Flips the frame's bit at `position` (from 1); outside the frame, a message
  // (« position 0 hors de la trame (1 à 32) »).
  void FlipBit(std::size_t position);
  void FlipBit(std::string_view typed_position);
  // A click on character `index` of line `line` of a receiver view: flips the
  // bit there when it is on the frame's own row, otherwise says « cliquez sur
  // un bit ».
  void ClickReceiver(std::size_t line, std::size_t index);
  // The frame's position (from 1) under that character: none on the ruler, the
  // quotient, the rules, the steps' rows, the margin and the blanks.
  std::optional<std::size_t> ReceiverPositionAt(std::size_t line, std::size_t index) const {
    return TheReceiver().PositionAt(line, index);
  }
  // E typed as bits: it replaces the pattern.
  void SetErrorPattern(std::string_view typed);
  // XORs a burst (« salve ») of `length` bits from `position` (from 1) into E.
  void AddBurst(std::size_t position, std::size_t length);
  void AddBurst(std::string_view typed_position, std::string_view typed_length);
  // E = g(x) shifted into the middle of the frame: an error the check cannot
  // see, which the receiver accepts.
  void PickUndetectableError();
  // E = an undetectable error the generator's analysis found (DivisionReceiver::InjectCodeword).
  void InjectCodeword(const calc::Codeword& codeword);
  void ClearError();
  // Characters [first, last) of the receiver views' lines where the last error
  // placed stands, as CurrentCharacters for the division.
  std::pair<std::size_t, std::size_t> ReceiverCharacters() const { return TheReceiver().FocusCharacters(); }

  // --- The exercise ----------------------------------------------------------------
  // The student gives each step's quotient bit and remainder before it is
  // shown. Starting keeps the steps before the current one revealed and the
  // score starts over; a new division starts over at its first step.
  bool Exercise() const { return steps_->Exercise(); }
  void SetExercise(bool on);
  // Steps [0, RevealedSteps()) are answered or shown; every step outside an exercise.
  std::size_t RevealedSteps() const { return steps_->Revealed(); }
  // Both right: « juste » (Tone::kRight) and the step is revealed; one wrong:
  // « faux » names which (Tone::kWrong), nothing is revealed and the student
  // tries again; unreadable: how to type it (Tone::kError). Nothing happens
  // when no step waits.
  void Answer(std::string_view typed_bit, std::string_view typed_remainder);
  // « Voir »: the waiting step's answer, revealed and counted as shown.
  void ShowAnswer();
  // « Score : 3 justes du premier coup, 1 après un nouvel essai, 2 vues »;
  // empty outside an exercise.
  std::string ScoreLine() const;
  // Changes whenever the answer fields' contents no longer apply (an answer
  // taken or shown, the step moved, a new division or exercise): the form
  // clears its answer fields when it differs from the last value it saw.
  std::size_t AnswerRound() const { return steps_->AnswerRound(); }

  // --- Copy ----------------------------------------------------------------------
  // The division as shown, as plain text for the clipboard; during an exercise
  // or a reveal, only the summary and lines shown so far. Capped as calc caps
  // the layout (calc::kMaxLayoutBytes).
  std::string CopyText() const;
  // The verdict, then the divisions of T XOR E (so named) and of E.
  std::string ReceiverCopyText() const { return TheReceiver().CopyText(); }

 private:
  // How `division` is laid out with `steps` and the switches: compact or not,
  // grouped or not, the steps a reveal or an exercise shows.
  static calc::LayoutOptions LayoutFor(const calc::Division& division, const DivisionSteps& steps, bool grouped,
                                       bool reveal, const std::optional<calc::CrcParameters>& variant);
  // Which notices to fire once an operation is done.
  struct Changes {
    bool summary = false;
    bool lines = false;
    bool step = false;
    bool receiver = false;
  };
  void Fire(const Changes& changes);
  // Runs a move on a copy of the steps and keeps it; relays the division when
  // its layout changes.
  template <class Move>
  void Step(Move move);
  // A new message, generator (`typed` is the text of « autre », `choice` the
  // list's pick) or variant (`variant_choice`, `free`): divided, or refused
  // with a message and nothing else changed. A new generator resets the variant.
  void Take(std::string input, int choice, std::string typed, int variant_choice, FreeParameters free);
  // The catalogued rows « Variante » offers after the textbook division.
  std::vector<const calc::CrcModel*> VariantModels() const;
  const calc::DivisionLayout& LayoutOf(View view) const;

  DivisionReceiver& TheReceiver() const;
  template <class Change>
  void ChangeReceiver(Change change);

  // Held apart so that the summaries may refer to it while a new one is made.
  std::unique_ptr<const std::string> input_;
  int choice_ = 0;
  std::string typed_generator_;
  std::string generator_message_;
  int variant_choice_ = 0;
  FreeParameters free_;
  std::optional<calc::CrcParameters> variant_;
  std::optional<bool> grouped_;  // the user's choice, once made
  bool reveal_ = false;

  // The layouts and the steps refer to the division: declared after it,
  // destroyed before it.
  std::unique_ptr<calc::Division> division_;
  std::unique_ptr<calc::DivisionLayout> layout_;
  // The summary whole, and as an exercise shows it until its last step.
  std::unique_ptr<calc::Summary> summary_;
  std::unique_ptr<calc::Summary> hidden_summary_;
  std::unique_ptr<DivisionSteps> steps_;
  // Made on first use by the const readers of the receiver: a cache of what the
  // division and the error pattern determine.
  mutable std::unique_ptr<DivisionReceiver> receiver_;
};

#endif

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
#include "calc/division.h"
#include "calc/division_text.h"
#include "calc/generators.h"

// What the window shows and does, for its form to bind controls to: the message
// and the generator, the division with its current step, the summary, the
// receiver with its error pattern, exercise mode and the copy. Every text is
// Windows-1252, as the form's controls take them.
//
// Nothing here grows with the square of the message: the divisions keep their
// bits packed (about 0.3 bytes per dividend bit each, calc/division.h), lines are
// made on demand, and a step is recomputed from a checkpoint. The receiver's two
// divisions are made the first time the receiver is asked for, so opening costs
// one division.
//
// After each operation, the notices of what it changed fire once each, in the
// order summary, lines, step, receiver; an operation that changes nothing fires
// none. A notice may read the session but must not change it.
class DivisionSession {
 public:
  // The choice « autre » after the six of the catalogue.
  static constexpr int kOtherGenerator = static_cast<int>(calc::kGenerators.size());
  // Page Up and Page Down move by this many steps.
  static constexpr std::size_t kPageSteps = 10;
  // ViewLine shows this many columns of the dividend when the lines are wider,
  // around the current step (or the last error placed), after the margin.
  static constexpr std::size_t kViewColumns = 2048;
  // The summary writes M and Q whole up to this many bits, then « … ».
  static constexpr std::size_t kSummaryBits = 256;

  // Opens on the main window's input text and checked generator (the first
  // checked, CCITT V41 when none is): the first step is current.
  DivisionSession(std::string input, const calc::GeneratorSelection& selection);
  DivisionSession(const DivisionSession&) = delete;
  DivisionSession& operator=(const DivisionSession&) = delete;
  ~DivisionSession();

  // --- Change notices: set by the form, each optional ---------------------------
  std::function<void()> OnSummaryChange;   // summary lines, generator message
  std::function<void()> OnLinesChange;     // the view's lines (count or contents)
  std::function<void()> OnStepChange;      // step line, current line, step message
  std::function<void()> OnReceiverChange;  // frame, error, verdict, the two views

  // --- Message and generator ------------------------------------------------------
  const std::string& Input() const { return input_; }
  // A new message: a new division at its first step, the error pattern cleared.
  void SetInput(std::string input);

  // The drop-down list's items: the six of the catalogue with their polynomial,
  // then « autre ».
  static std::vector<std::string> GeneratorItems();
  int GeneratorChoice() const { return choice_; }
  // 0 to 5 picks from the catalogue; kOtherGenerator takes TypedGenerator().
  // Anything else is ignored.
  void SetGeneratorChoice(int choice);
  const std::string& TypedGenerator() const { return typed_generator_; }
  // The text of « autre »: a generator as bits or as a polynomial. Read only
  // while « autre » is the choice; one that is refused leaves the division as it
  // was and GeneratorMessage() says why.
  void SetTypedGenerator(std::string typed);
  // Empty, or why the typed generator is refused.
  const std::string& GeneratorMessage() const { return generator_message_; }
  const calc::Division& Division() const { return *division_; }

  // The compact layout leaves out the steps whose quotient bit is 0. Exercise
  // mode shows every step, so the switch waits until the exercise ends.
  bool Compact() const { return compact_; }
  bool CompactEnabled() const { return !exercise_; }
  void SetCompact(bool compact);

  // --- The summary, a line at a time ------------------------------------------------
  // The generator three ways, the note when the main window would refuse the
  // input, M, a text's characters one a line, Q, R and the check. During an
  // exercise Q, R and the check wait until its last step is revealed.
  std::size_t SummaryLineCount() const;
  std::string SummaryLine(std::size_t line) const;  // throws std::out_of_range past the end

  // --- Stepping ------------------------------------------------------------------
  // Steps count from 0 here and from 1 in the texts. With no step (a dividend of
  // n bits or fewer) every move does nothing.
  std::size_t StepCount() const { return division_->StepCount(); }
  std::size_t CurrentStep() const { return step_; }
  void First();
  void Previous();
  void Next();
  void Last();
  void PageUp();    // kPageSteps back, or to the first
  void PageDown();  // kPageSteps on, or to the last
  // To step k, the last one when k is beyond it.
  void GoToStep(std::size_t k);
  // A step number as typed, from 1; one out of range or unreadable sets
  // StepMessage() and moves nothing.
  void GoToStep(std::string_view typed);

  // The view's current line was moved to `line` (by a key or a click): the
  // step whose rows hold it becomes current. A move within the current step's
  // rows goes one step on or back, the way it went, so that a line-by-line key
  // always steps; a line above the steps goes to the first.
  void FollowLine(std::size_t line);

  // The keys of the view, each one of the moves above.
  enum class StepKey { kLeft, kRight, kUp, kDown, kPageUp, kPageDown, kHome, kEnd };
  void Press(StepKey key);

  // « Étape 5/23 : bit de tête 1, quotient 1, XOR g(x), reste 0110 1… », the
  // remainder left out while an exercise waits for it.
  std::string StepLineText() const;
  // Empty, or what the last step request or exercise answer led to.
  const std::string& StepMessage() const { return step_message_; }

  // --- The division's view, a line at a time -------------------------------------
  // Every line of the layout, or during an exercise those up to the current
  // step's rule (its remainder and everything after wait for the answer).
  std::size_t LineCount() const;
  // The whole line; it may be millions of characters long: a view draws with
  // LineSlice or ViewLine.
  std::string Line(std::size_t line) const;
  std::size_t LineLength(std::size_t line) const;
  std::string LineSlice(std::size_t line, std::size_t first, std::size_t count) const;
  // The line as a view shows it: its margin (the labels, the generator), then at
  // most kViewColumns columns from ViewColumn() on. For a source that gives
  // whole lines.
  std::string ViewLine(std::size_t line) const;
  // The dividend column where ViewLine's columns start: 0 when every line fits,
  // otherwise moved with the current step, in whole blocks of 64 columns.
  std::size_t ViewColumn() const { return view_column_; }
  // The line of the current step's first row (its subtrahend).
  std::size_t CurrentLine() const;
  // Characters [first, last) of ViewLine's texts where the current step's
  // rows stand (from its leading bit to the bit it brings down): a view
  // scrolls sideways to keep them in sight.
  std::pair<std::size_t, std::size_t> CurrentCharacters() const;

  // --- The receiver --------------------------------------------------------------
  // The frame T = M followed by R, its error pattern E (none at first), the
  // division of T XOR E with nothing appended, and that of E alone.
  const calc::BitVector& Frame() const;
  const calc::BitVector& Error() const;
  const calc::Division& Received() const;
  const calc::Division& ErrorAlone() const;
  // « reste 0000 : trame acceptée », or the refusal; an error the check
  // missed is said so.
  std::string VerdictLine() const;
  // Empty, or why the last error request was refused.
  const std::string& ReceiverMessage() const { return receiver_message_; }

  // Flips bit `column` of the frame (from 0); beyond it, a message.
  void FlipBit(std::size_t column);
  // The same for a position typed as the ruler numbers them, from 1.
  void FlipBit(std::string_view typed_position);
  // E typed as bits (calc::ParseErrorPattern): it replaces the pattern.
  void SetErrorPattern(std::string_view typed);
  // Adds (XORs) a burst of `length` bits from `column` (from 0) to E.
  void AddBurst(std::size_t column, std::size_t length);
  // The same typed: position from 1, as the ruler numbers them, and length.
  void AddBurst(std::string_view typed_position, std::string_view typed_length);
  // E = g(x) shifted into the middle of the frame: an error the check cannot
  // see, which the receiver accepts.
  void PickUndetectableError();
  void ClearError();

  // The two divisions as the view shows them, as the division's view above.
  // Their view columns follow the last error placed.
  std::size_t ReceivedLineCount() const;
  std::string ReceivedViewLine(std::size_t line) const;
  std::string ReceivedLineSlice(std::size_t line, std::size_t first, std::size_t count) const;
  std::size_t ErrorLineCount() const;
  std::string ErrorViewLine(std::size_t line) const;
  std::string ErrorLineSlice(std::size_t line, std::size_t first, std::size_t count) const;
  std::size_t ReceivedLineLength(std::size_t line) const;
  std::size_t ErrorLineLength(std::size_t line) const;
  std::size_t ReceiverViewColumn() const { return receiver_view_column_; }
  // Characters [first, last) of the receiver views' lines where the last error
  // placed stands, as CurrentCharacters for the division.
  std::pair<std::size_t, std::size_t> ReceiverCharacters() const;
  // The frame column under character `index` of a receiver view's line (the
  // column a click or the keyboard points at), none in the margin or a blank
  // between groups.
  std::optional<std::size_t> ReceiverColumnAt(std::size_t index) const;

  // --- Exercise mode ---------------------------------------------------------------
  // The student types each step's remainder before it is shown. Starting keeps
  // the steps before the current one revealed; a new message or generator starts
  // over at the first step.
  bool Exercise() const { return exercise_; }
  void SetExercise(bool on);
  // Steps [0, RevealedSteps()) show their remainder; the rest wait. Every step
  // outside an exercise.
  std::size_t RevealedSteps() const { return exercise_ ? revealed_ : StepCount(); }
  // The current step's remainder, typed: right or wrong, it is then revealed and
  // StepMessage() says which; unreadable, StepMessage() says how to type it.
  // Outside an exercise, or on a step already revealed, nothing happens.
  void Answer(std::string_view typed);
  // « voir »: reveals the current step without an answer.
  void Reveal();
  std::size_t RightAnswers() const { return right_; }
  std::size_t Answers() const { return answers_; }

  // --- Copy ----------------------------------------------------------------------
  // The division as shown, as plain text for the clipboard (calc::DivisionText);
  // during an exercise, only the summary and lines shown so far.
  std::string CopyText() const;
  // The receiver: the verdict, then the divisions of T XOR E and of E.
  std::string ReceiverCopyText() const;

 private:
  struct Receiver;

  void Rebuild();
  void ApplyGenerator(const std::optional<calc::Divisor>& divisor, std::string message);
  // Which notices to fire once an operation is done.
  struct Changes {
    bool summary = false;
    bool lines = false;
    bool step = false;
    bool receiver = false;
  };
  void Fire(const Changes& changes);
  // Moves to step k (clamped) and says what changed; the step message is cleared.
  Changes MoveTo(std::size_t k);
  std::size_t LastReachable() const;
  bool FollowStep();
  bool ExerciseWaits() const { return exercise_ && step_ < StepCount() && step_ >= revealed_; }
  bool ExerciseHidesResult() const { return exercise_ && revealed_ < StepCount(); }
  // Next or Page Down on a step that waits for its answer: says so.
  void Wait();
  // Where the quotient line stops during an exercise: after the waiting step's bit.
  std::size_t QuotientCut() const;
  // Reveals up to the current step; the view's lines change.
  void RevealCurrent(Changes& changes);

  Receiver& TheReceiver() const;
  // A new E; the receiver's views follow columns [focus, focus_end).
  void ChangeError(calc::BitVector error, std::size_t focus, std::size_t focus_end);
  void RefuseError(std::string message);

  std::string input_;
  int choice_ = 0;
  std::string typed_generator_;
  std::string generator_message_;
  calc::Divisor divisor_{};
  bool compact_ = false;
  std::unique_ptr<calc::Division> division_;
  std::unique_ptr<calc::DivisionLayout> layout_;
  std::string check_line_;  // made once a division: it multiplies the quotient back
  bool is_text_ = false;    // the input is read as characters, listed in the summary

  std::size_t step_ = 0;
  std::size_t view_column_ = 0;
  std::string step_message_;

  bool exercise_ = false;
  std::size_t revealed_ = 0;
  std::size_t right_ = 0;
  std::size_t answers_ = 0;

  // Made on first use by the const readers of the receiver: a cache of what the
  // division and the error pattern determine.
  mutable std::unique_ptr<Receiver> receiver_;
  std::size_t receiver_view_column_ = 0;
  std::pair<std::size_t, std::size_t> receiver_focus_{0, 0};  // the frame's columns of the last error placed
  std::string receiver_message_;
};

#endif

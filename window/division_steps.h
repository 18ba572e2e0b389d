/* division_steps.h -- the current step of a division, how the window moves it, and the exercise */
#ifndef VORELK_WINDOW_DIVISION_STEPS_H
#define VORELK_WINDOW_DIVISION_STEPS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/division.h"
#include "calc/division_text.h"
#include "window/division_texts.h"

// How the form colours the step's message: news, a right answer, a wrong one,
// a request refused.
enum class Tone { kInfo, kRight, kWrong, kError };

// The current step and everything that moves it, with no toolkit. Steps are
// indexes from 0 here; the texts number them from 1.
//
// A move lands only on a step the layout shows: every step, or in the compact
// layout only those whose quotient bit is 1. During an exercise the layout
// shows every step (the compact switch waits) and no move goes past the step
// that waits for its answer; a move that would is cut there and says why.
//
// Every operation returns whether anything the window shows changed (the step,
// the message, the score, the revealed steps). It changes nothing when it
// throws: the session runs it on a copy and keeps the copy when it returns.
class DivisionSteps {
 public:
  static constexpr std::size_t kPageSteps = 10;

  // On `division`, which must outlive this object: its first shown step.
  DivisionSteps(const calc::Division& division, bool compact, bool exercise);

  std::size_t Step() const { return step_; }
  bool Compact() const { return compact_; }
  // Whether the division is laid out without its 0…0 steps now.
  bool CompactLayout() const { return compact_ && !exercise_; }

  // The next step the layout shows after the current one, if any.
  std::optional<std::size_t> NextShownStep() const { return NextShown(step_ + 1); }

  bool First();
  bool Previous();
  bool Next();
  bool Last();
  // kPageSteps shown steps on or back, or to the end. Each undoes the other:
  // Page Up after Page Down lands where Page Down started, even when the end
  // cut Page Down short.
  bool PageUp();
  bool PageDown();
  // To step k; a step the compact layout hides goes to the next one shown (or
  // the last), and the message says so.
  bool GoTo(std::size_t k);
  // A step number as typed, from 1; one out of range or unreadable sets the
  // message and moves nothing.
  bool GoTo(std::string_view typed);
  // The view's current line moved to `line` of `layout` (laid out as
  // CompactLayout() says): the step whose rows hold it; within the current
  // step's rows, one step the way it went; above the steps, the first; below
  // them, the last.
  bool FollowLine(std::size_t line, const calc::DivisionLayout& layout);

  // The switch « disposition compacte »: ignored during an exercise. Turned on,
  // the current step moves to the shown one its highlight then stands on.
  bool SetCompact(bool compact);

  // --- The exercise ---
  bool Exercise() const { return exercise_; }
  // Starting keeps the steps before the current one revealed; the score starts over.
  bool SetExercise(bool on);
  // Steps [0, Revealed()) are answered or shown; every step outside an exercise.
  std::size_t Revealed() const;
  // The current step waits for its answer.
  bool Waits() const;
  // Q, R and the check wait until the last step is revealed.
  bool HidesResult() const { return exercise_ && revealed_ < division_->StepCount(); }
  // The quotient bit and the remainder typed for the waiting step. Both right:
  // « juste », the step is revealed. One wrong: « faux » names which, and the
  // student tries again (nothing revealed). Unreadable: how to type it. Nothing
  // happens when no step waits.
  bool Answer(std::string_view typed_bit, std::string_view typed_remainder);
  // « Voir »: the waiting step's answer, revealed and counted as shown;
  // `remainder` is its remainder as its row writes it.
  bool Show(std::string_view remainder);
  const division_texts::Score& Score() const { return score_; }
  // Changes whenever the answer fields' contents no longer apply (an answer
  // taken, the step moved, a new division or exercise): the form clears them.
  std::size_t AnswerRound() const { return answer_round_; }

  const std::string& Message() const { return message_; }
  Tone MessageTone() const { return tone_; }

 private:
  std::size_t Count() const { return division_->StepCount(); }
  bool Shown(std::size_t k) const;
  std::optional<std::size_t> NextShown(std::size_t from) const;      // the first at or after
  std::optional<std::size_t> PreviousShown(std::size_t from) const;  // the last at or before
  // The furthest a move may go: the waiting step during an exercise.
  std::size_t Limit() const;
  // Moves to `target` (at most Limit(): past it, the move stops there and says
  // why) with `message`; clears the page trail unless `paging`.
  bool MoveTo(std::size_t target, std::string message, Tone tone, bool paging = false);
  bool Say(std::string message, Tone tone);
  std::string WaitMessage() const;

  const calc::Division* division_;
  std::size_t step_ = 0;
  bool compact_ = false;
  // Where each Page Up or Page Down of an unbroken run of them started, and
  // which way it went (true: down), so the other undoes it.
  std::vector<std::pair<bool, std::size_t>> page_trail_;

  bool exercise_ = false;
  std::size_t revealed_ = 0;
  bool retried_ = false;  // a wrong answer was given on the waiting step
  division_texts::Score score_;
  std::size_t answer_round_ = 0;

  std::string message_;
  Tone tone_ = Tone::kInfo;
};

#endif

/* division_steps.cpp -- the current step of a division, how the window moves it, and the exercise */
#include "window/division_steps.h"

#include <algorithm>
#include <cstdint>

#include "calc/french.h"
#include "calc/typed.h"

using calc::Ansi;

namespace {

// The first bit 1 of `bits` at or after `from`, a word at a time: a compact
// layout of 8,000,000 steps with few ones is crossed in 125,000 words.
std::optional<std::size_t> NextOne(const calc::BitVector& bits, std::size_t from) {
  // Turns away an empty vector as well as a start past the end, so that words[w] below exists.
  if (from >= bits.size()) return std::nullopt;
  const std::vector<std::uint64_t>& words = bits.words();
  std::size_t w = from / 64;
  // Bit 0 is the most significant bit of its word, so the mask clears the from % 64 bits ahead of
  // `from`: for from = 70, w is 1 and the top six bits go.
  std::uint64_t word = words[w] & (~std::uint64_t{0} >> (from % 64));
  while (word == 0) {
    if (++w == words.size()) return std::nullopt;
    word = words[w];
  }
  // The loop leaves `word` non-zero, which __builtin_clzll needs: its result for 0 is undefined.
  const std::size_t k = w * 64 + static_cast<std::size_t>(__builtin_clzll(word));
  // The last word can reach beyond size(), so a position found out there counts as none.
  return k < bits.size() ? std::optional<std::size_t>(k) : std::nullopt;
}

// The last bit 1 of `bits` at or before `from` (from < bits.size()).
std::optional<std::size_t> PreviousOne(const calc::BitVector& bits, std::size_t from) {
  const std::vector<std::uint64_t>& words = bits.words();
  std::size_t w = from / 64;
  // The mirror of the mask in NextOne: from = 70 gives keep = 7, the top seven bits of word 1.
  // When keep is 64 the whole word stays, and it has its own case because a 64-bit shift by 64 is
  // undefined.
  const unsigned keep = static_cast<unsigned>(from % 64) + 1;  // bits 0 .. from % 64 of the word
  std::uint64_t word = words[w] & (keep == 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} >> keep));
  while (word == 0) {
    // Tested before the decrement, as w is unsigned and would wrap below 0.
    if (w == 0) return std::nullopt;
    word = words[--w];
  }
  // ctz counts from the low end and the index from the high end. If bit 67 is the one found, ctz
  // is 60 in word 1, and 64 + 63 - 60 gives 67 back.
  return w * 64 + 63 - static_cast<std::size_t>(__builtin_ctzll(word));
}

// Strips spaces and tabs only. The result points into the caller's characters and must not outlive
// them.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// When no step is shown (no step at all, or a compact layout whose quotient is all 0), step_ keeps
// its 0.
DivisionSteps::DivisionSteps(const calc::Division& division, bool compact, bool exercise)
    : division_(&division), compact_(compact), exercise_(exercise) {
  if (const std::optional<std::size_t> first = NextShown(0)) step_ = *first;
}

bool DivisionSteps::Shown(std::size_t k) const { return !CompactLayout() || division_->quotient().Get(k); }

// `from` may equal Count(): the callers pass step_ + 1, and from the last step that means nothing
// follows.
std::optional<std::size_t> DivisionSteps::NextShown(std::size_t from) const {
  if (from >= Count()) return std::nullopt;
  if (!CompactLayout()) return from;
  return NextOne(division_->quotient(), from);
}

// `from` may lie past the end, as when Last() passes Count(). The empty division must go first,
// because Count() - 1 would wrap.
std::optional<std::size_t> DivisionSteps::PreviousShown(std::size_t from) const {
  if (Count() == 0) return std::nullopt;
  from = std::min(from, Count() - 1);
  if (!CompactLayout()) return from;
  return PreviousOne(division_->quotient(), from);
}

// Once all is answered revealed_ equals Count(), one past the last index, hence the min: with 12
// steps revealed out of 12, the limit is 11.
std::size_t DivisionSteps::Limit() const {
  if (Count() == 0) return 0;
  return exercise_ ? std::min(revealed_, Count() - 1) : Count() - 1;
}

std::size_t DivisionSteps::Revealed() const { return exercise_ ? revealed_ : Count(); }

// Moves stop at Limit(), so during an exercise step_ does not pass revealed_, and a waiting step
// is the one where both are equal.
bool DivisionSteps::Waits() const { return exercise_ && Count() != 0 && step_ >= revealed_; }

std::string DivisionSteps::WaitMessage() const {
  return Ansi("l'étape " + std::to_string(revealed_ + 1) +
              " attend votre réponse : tapez le bit de quotient et le reste, ou « Voir »");
}

// Saying the same thing twice counts as no change. The text comes by value and is swapped in, so
// storing it cannot throw.
bool DivisionSteps::Say(std::string message, Tone tone) {
  if (message == message_ && tone == tone_) return false;
  message_.swap(message);
  tone_ = tone;
  return true;
}

// The text is replaced even if the step stays, so a move at either end still wipes an old message.
// Only an exercise checks the target here; otherwise the callers must pass an index that the
// layout shows.
bool DivisionSteps::MoveTo(std::size_t target, std::string message, Tone tone, bool paging) {
  if (Count() == 0) return Say(std::move(message), tone);
  if (exercise_ && target > Limit()) {
    target = Limit();
    message = WaitMessage();
    tone = Tone::kError;
  }
  if (!paging) page_trail_.clear();
  bool changed = Say(std::move(message), tone);
  if (target != step_) {
    step_ = target;
    // Counted only when the step really moves, so a move refused on the waiting step leaves the
    // half-typed answer in its fields.
    ++answer_round_;
    changed = true;
  }
  return changed;
}

bool DivisionSteps::First() {
  const std::optional<std::size_t> first = NextShown(0);
  return MoveTo(first.value_or(step_), {}, Tone::kInfo);
}

bool DivisionSteps::Last() {
  // During an exercise this is still the very last step, and MoveTo cuts it back to the waiting
  // one with the reason.
  const std::optional<std::size_t> last = PreviousShown(Count());
  return MoveTo(last.value_or(step_), {}, Tone::kInfo);
}

bool DivisionSteps::Next() {
  if (Waits()) return MoveTo(step_ + 1, {}, Tone::kInfo);  // cut at once, with the reason
  const std::optional<std::size_t> next = NextShown(step_ + 1);
  return MoveTo(next.value_or(step_), {}, Tone::kInfo);
}

bool DivisionSteps::Previous() {
  // At step 0, step_ - 1 would wrap to a huge index, which PreviousShown would clamp to the last
  // step.
  const std::optional<std::size_t> previous = step_ == 0 ? std::nullopt : PreviousShown(step_ - 1);
  return MoveTo(previous.value_or(step_), {}, Tone::kInfo);
}

bool DivisionSteps::PageDown() {
  // The latest page went up, so this one returns to where it began instead of counting steps.
  if (!page_trail_.empty() && !page_trail_.back().first) {
    const std::size_t origin = page_trail_.back().second;
    page_trail_.pop_back();
    return MoveTo(origin, {}, Tone::kInfo, true);
  }
  if (Waits()) return MoveTo(step_ + 1, {}, Tone::kInfo);
  std::size_t target = step_;
  bool cut = false;
  // Counts shown steps, not indexes: in the compact layout ten of them can span thousands of
  // hidden ones.
  for (std::size_t i = 0; i < kPageSteps; ++i) {
    const std::optional<std::size_t> next = NextShown(target + 1);
    if (!next) break;
    if (exercise_ && *next > Limit()) {
      cut = true;
      break;
    }
    target = *next;
  }
  const std::size_t origin = step_;
  // A page that moved nowhere leaves no entry, or the opposite key would seem dead once. With 25
  // steps, Page Down from 20 stops at 24 and records 20, so Page Up returns to 20 and not to 14.
  if (target != origin) page_trail_.emplace_back(true, origin);
  // Stopped by the waiting step: the trail is kept, the reason said.
  return MoveTo(target, cut ? WaitMessage() : std::string(), cut ? Tone::kError : Tone::kInfo, true);
}

bool DivisionSteps::PageUp() {
  if (!page_trail_.empty() && page_trail_.back().first) {
    const std::size_t origin = page_trail_.back().second;
    page_trail_.pop_back();
    return MoveTo(origin, {}, Tone::kInfo, true);
  }
  std::size_t target = step_;
  for (std::size_t i = 0; i < kPageSteps && target > 0; ++i) {
    const std::optional<std::size_t> previous = PreviousShown(target - 1);
    if (!previous) break;
    target = *previous;
  }
  const std::size_t origin = step_;
  if (target != origin) page_trail_.emplace_back(false, origin);
  return MoveTo(target, {}, Tone::kInfo, true);
}

bool DivisionSteps::GoTo(std::size_t k) {
  if (Count() == 0) return false;
  k = std::min(k, Count() - 1);
  if (Shown(k)) return MoveTo(k, {}, Tone::kInfo);
  // With ones at 2 and 9, asking for index 4 lands on 9 and the text speaks of steps 5 and 10.
  // Both searches fail only if the quotient has no 1.
  std::optional<std::size_t> shown = NextShown(k);
  if (!shown) shown = PreviousShown(k);
  if (!shown) return MoveTo(step_, Ansi("aucune étape montrée en disposition compacte"), Tone::kError);
  return MoveTo(*shown,
                Ansi("l'étape " + std::to_string(k + 1) + " (quotient 0) est cachée en disposition compacte : étape " +
                     std::to_string(*shown + 1)),
                Tone::kInfo);
}

bool DivisionSteps::GoTo(std::string_view typed) {
  const std::optional<std::size_t> number = calc::ParseNumber(typed);
  if (Count() == 0) return Say(Ansi("aucune étape dans cette division"), Tone::kError);
  // 0 must be refused here, because the subtraction below would wrap.
  if (!number || *number == 0 || *number > Count()) {
    const std::string range = "(1 à " + std::to_string(Count()) + ")";
    if (!number) return Say(Ansi("tapez un numéro d'étape " + range), Tone::kError);
    return Say(Ansi("étape " + std::to_string(*number) + " hors de la division " + range), Tone::kError);
  }
  return GoTo(*number - 1);
}

bool DivisionSteps::FollowLine(std::size_t line, const calc::DivisionLayout& layout) {
  if (Count() == 0) return false;
  const std::size_t here = layout.LineOfStep(step_);
  if (line == here) return false;
  const std::optional<std::size_t> step = layout.StepOfLine(line);
  if (!step) return line < here ? First() : Last();
  if (*step != step_) return GoTo(*step);
  // The line is another row of the current step. Without this case, an arrow key would stay caught
  // among the rows of one step.
  return line > here ? Next() : Previous();
}

bool DivisionSteps::SetCompact(bool compact) {
  if (exercise_ || compact == compact_) return false;
  // Set before the searches below, which read it through CompactLayout(). The trail goes too,
  // since its origins may now be hidden.
  compact_ = compact;
  page_trail_.clear();
  // On the step the compact layout's highlight stands on.
  std::optional<std::size_t> shown = NextShown(step_);
  if (!shown) shown = PreviousShown(step_);
  if (shown && *shown != step_) {
    step_ = *shown;
    ++answer_round_;
  }
  message_.clear();
  tone_ = Tone::kInfo;
  return true;
}

bool DivisionSteps::SetExercise(bool on) {
  if (on == exercise_) return false;
  // compact_ is left alone, so the end of the exercise brings the compact layout back. The
  // searches below depend on this new value.
  exercise_ = on;
  if (on) {
    // The compact layout is left: the step stays, every step shows.
    revealed_ = step_;
  } else if (compact_) {
    // Back to the compact layout, on the step its highlight stands on.
    std::optional<std::size_t> shown = NextShown(step_);
    if (!shown) shown = PreviousShown(step_);
    if (shown) step_ = *shown;
  }
  retried_ = false;
  score_ = {};
  page_trail_.clear();
  message_.clear();
  tone_ = Tone::kInfo;
  ++answer_round_;
  return true;
}

bool DivisionSteps::Answer(std::string_view typed_bit, std::string_view typed_remainder) {
  if (!Waits()) return false;
  const unsigned n = division_->width();
  const calc::DivisionRow row = division_->Row(step_);
  const std::string_view bit = Trim(typed_bit);
  const bool bit_readable = bit == "0" || bit == "1";
  const calc::TypedRemainder remainder = calc::CheckTypedRemainder(*division_, step_, typed_remainder);
  // Both fields must be readable before either is judged, so a typing slip does not mark the step
  // as retried and costs no first-try point.
  if (!bit_readable || remainder == calc::TypedRemainder::kMalformed) {
    std::string how;
    if (!bit_readable) how = "bit de quotient : tapez 0 ou 1";
    if (remainder == calc::TypedRemainder::kMalformed) {
      if (!how.empty()) how += " ; ";
      how += n == 1 ? std::string("reste : tapez 1 bit, 0 ou 1")
                    : "reste : tapez " + std::to_string(n) + " bits, des 0 et des 1";
    }
    return Say(Ansi(how), Tone::kError);
  }
  const bool bit_right = (bit == "1") == row.quotient_bit;
  const bool remainder_right = remainder == calc::TypedRemainder::kRight;
  if (!bit_right || !remainder_right) {
    // Stays set until the step is revealed, however many wrong answers follow.
    retried_ = true;
    const char* which = !bit_right && !remainder_right ? "le bit de quotient et le reste"
                        : !bit_right                   ? "le bit de quotient"
                                                       : "le reste";
    return Say(Ansi(std::string("faux : ") + which + " ; essayez encore, ou « Voir »"), Tone::kWrong);
  }
  std::string message = "juste";
  ++(retried_ ? score_.after_retry : score_.first_try);
  retried_ = false;
  // The step stays current but no longer waits. Answering step 4 makes revealed_ 5, so Next can
  // reach step 5, which then waits.
  revealed_ = step_ + 1;
  ++answer_round_;
  message_.swap(message);
  tone_ = Tone::kRight;
  return true;
}

bool DivisionSteps::Show(std::string_view remainder) {
  if (!Waits()) return false;
  const calc::DivisionRow row = division_->Row(step_);
  std::string message = Ansi("étape " + std::to_string(step_ + 1) + " : bit de quotient " +
                             (row.quotient_bit ? "1" : "0") + ", reste ") +
                        std::string(remainder);
  ++score_.shown;
  // Wrong answers given before « Voir » leave no trace in the score: the step counts as shown and
  // nothing else.
  retried_ = false;
  revealed_ = step_ + 1;
  ++answer_round_;
  message_.swap(message);
  tone_ = Tone::kInfo;
  return true;
}

/* division_session_test.cpp -- the « Division pas à pas » window's behaviour, without a display */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "calc/crc_model.h"
#include "calc/generators.h"
#include "calc/variant_division.h"
#include "tests/ansi_text.h"
#include "tests/reference_crc.h"
#include "window/division_handout.h"
#include "window/division_session.h"

#include "tests/failing_new.h"

namespace {

using Key = DivisionSession::StepKey;
using View = DivisionSession::View;

// The braces set all options to false before the given ones are checked. An option's index is also
// the generator choice the session opens with: Checked({5}) gives choice 5.
calc::GeneratorSelection Checked(std::initializer_list<std::size_t> options) {
  calc::GeneratorSelection selection{};
  for (std::size_t i : options) selection[i] = true;
  return selection;
}


// Converts to UTF-8, the encoding of the literals in this source, while the session's own lines
// are ANSI. It copies every line whole, so it suits short messages and not the million-character
// test.
std::vector<std::string> Lines(const DivisionSession& s, View view) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < s.LineCount(view); ++i) lines.push_back(Utf8(s.Line(view, i)));
  return lines;
}

// Counts each notice, so a test sees which fired and how often.
struct Notices {
  // The four counters stand in the order in which Fired prints them: summary, lines, step,
  // receiver.
  int summary = 0, lines = 0, step = 0, receiver = 0;
  // The handlers hold this object's address, so it must stay where it is and the session must fire
  // nothing once it is gone. Tests attach it after their set-up, so that the notices of the set-up
  // are not counted.
  explicit Notices(DivisionSession& s) {
    s.OnSummaryChange = [this] { ++summary; };
    s.OnLinesChange = [this] { ++lines; };
    s.OnStepChange = [this] { ++step; };
    s.OnReceiverChange = [this] { ++receiver; };
  }
  // Gives the counts as four digits and sets them back to 0: "0010" is one step notice and nothing
  // else, "0006" six receiver notices. Some tests call it just for the reset, before the action
  // they measure.
  std::string Fired() {
    const std::string fired = std::to_string(summary) + std::to_string(lines) + std::to_string(step) +
                              std::to_string(receiver);
    summary = lines = step = receiver = 0;
    return fired;
  }
};

// The textbook example: 1101011011 by x4 + x + 1, typed as « autre » (ten
// steps; quotient 1100001010, remainder 1110; its rows worked by hand:
// step  1 2 3 4 5 6 7 8 9 10
// bit   1 1 0 0 0 0 1 0 1 0
// rest  1001 0000 0001 0010 0101 1011 0101 1010 0111 1110).
std::unique_ptr<DivisionSession> TenBitsBy10011() {
  // Opens on the default generator and then types one, so the session stands on « autre » at step
  // 1 with no error in its frame.
  auto s = std::make_unique<DivisionSession>("1101011011", calc::GeneratorSelection{});
  s->SetTypedGenerator("x4 + x + 1");
  return s;
}

// The characters of a whole line's slice that its marks of `mark` cover.
std::string Marked(const DivisionSession::Slice& slice, calc::Mark mark) {
  // Each run gets its own brackets, so an expected "[11010]" also says that the five characters
  // are one run and not several side by side.
  std::string marked;
  for (const calc::MarkRun& run : slice.marks) {
    if (run.mark == mark) marked += "[" + slice.text.substr(run.first, run.count) + "]";
  }
  return marked;
}

// The indexes (in the whole line) of the characters marked `mark`.
std::vector<std::size_t> MarkedIndexes(const DivisionSession::Slice& slice, std::size_t first, calc::Mark mark) {
  // A run's place is relative to its slice, so the slice's start is added back: a slice cut at 11
  // with a run of 2 at offset 1 gives 12 and 13.
  std::vector<std::size_t> indexes;
  for (const calc::MarkRun& run : slice.marks) {
    if (run.mark != mark) continue;
    for (std::size_t i = 0; i < run.count; ++i) indexes.push_back(first + run.first + i);
  }
  return indexes;
}

// --- Opening ---------------------------------------------------------------------------

TEST(DivisionSession, OpensOnTheMainWindowsTextAndCheckedGenerator) {
  struct Case {
    const char* input;
    calc::GeneratorSelection selection;
    int choice;
    const char* generator;
  };
  // With nothing checked the session falls back on choice 0; with two options checked the lower
  // index wins.
  const Case cases[] = {
      // The main window's own start: nothing checked is CCITT V41.
      {"10010001", {}, 0, "g(x) = x16 + x12 + x5 + 1"},
      {"10010001", Checked({5}), 5, "g(x) = x15 + x14 + x10 + x8 + x7 + x4 + x3 + 1"},
      // Only one is ever checked there; the first would be the calcul's choice.
      {"10010001", Checked({2, 4}), 2, "g(x) = x12 + x11 + x3 + x2 + x + 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.generator);
    const DivisionSession s(c.input, c.selection);
    EXPECT_EQ(s.Input(), c.input);
    EXPECT_EQ(s.GeneratorChoice(), c.choice);
    EXPECT_EQ(s.SummaryLine(0), c.generator);
    EXPECT_EQ(s.StepNumber(), 1u);
    // Input made of 0s and 1s is taken as bits, not as text: eight characters, eight steps. The
    // dividend has n bits more than the message, and there is one step for each message bit.
    EXPECT_EQ(s.StepCount(), 8u);
  }
  const std::vector<std::string> items = DivisionSession::GeneratorItems();
  // Six catalogue generators and « autre » after them, which is why kOtherGenerator can serve as
  // the end of a loop over the catalogue.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0], "CCITT V41  g(x) = x16 + x12 + x5 + 1");
  EXPECT_EQ(items[6], "autre");
}

// --- Stepping ----------------------------------------------------------------------------

TEST(DivisionSession, EachMoveStopsAtTheEnds) {
  struct Case {
    const char* name;
    // Must be a real step of the ten, since it is reached through GoToStep before the move is
    // tried.
    std::size_t from;  // step numbers, from 1
    std::function<void(DivisionSession&)> move;
    std::size_t to;
  };
  const Case cases[] = {
      {"First", 7, [](DivisionSession& s) { s.First(); }, 1},
      {"First at the first", 1, [](DivisionSession& s) { s.First(); }, 1},
      {"Previous", 7, [](DivisionSession& s) { s.Previous(); }, 6},
      {"Previous at the first", 1, [](DivisionSession& s) { s.Previous(); }, 1},
      {"Next", 7, [](DivisionSession& s) { s.Next(); }, 8},
      {"Next at the last", 10, [](DivisionSession& s) { s.Next(); }, 10},
      {"Last", 3, [](DivisionSession& s) { s.Last(); }, 10},
      {"Page Down", 1, [](DivisionSession& s) { s.PageDown(); }, 10},
      {"Page Up", 10, [](DivisionSession& s) { s.PageUp(); }, 1},
      {"step 4", 1, [](DivisionSession& s) { s.GoToStep(4); }, 4},
      {"beyond the last", 1, [](DivisionSession& s) { s.GoToStep(SIZE_MAX); }, 10},
      {"typed 10", 1, [](DivisionSession& s) { s.GoToStep(" 10 "); }, 10},
      {"typed 0", 5, [](DivisionSession& s) { s.GoToStep("0"); }, 5},
      {"typed 11", 5, [](DivisionSession& s) { s.GoToStep("11"); }, 5},
      {"typed 99999999999999999999", 5, [](DivisionSession& s) { s.GoToStep("99999999999999999999"); }, 5},
      {"typed x", 5, [](DivisionSession& s) { s.GoToStep("x"); }, 5},
      {"Left", 5, [](DivisionSession& s) { s.Press(Key::kLeft); }, 4},
      {"Up", 5, [](DivisionSession& s) { s.Press(Key::kUp); }, 4},
      {"Right", 5, [](DivisionSession& s) { s.Press(Key::kRight); }, 6},
      {"Down", 5, [](DivisionSession& s) { s.Press(Key::kDown); }, 6},
      {"Home", 5, [](DivisionSession& s) { s.Press(Key::kHome); }, 1},
      {"End", 5, [](DivisionSession& s) { s.Press(Key::kEnd); }, 10},
      // The view's current line moved by a key or a click: the step follows it.
      {"the view's next line", 5, [](DivisionSession& s) { s.FollowLine(s.CurrentLine() + 1); }, 6},
      {"the view's line before", 5, [](DivisionSession& s) { s.FollowLine(s.CurrentLine() - 1); }, 4},
      {"a row of step 9", 5, [](DivisionSession& s) { s.FollowLine(s.CurrentLine() + 3 * 4 + 2); }, 9},
      {"the ruler", 5, [](DivisionSession& s) { s.FollowLine(0); }, 1},
      {"the remainder's line", 5,
       [](DivisionSession& s) { s.FollowLine(s.LineCount(View::kDivision) - 1); }, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh session for each case: pages remember where they came from, so moves of an earlier
    // case could change where a later one lands.
    const auto s = TenBitsBy10011();
    s->GoToStep(c.from);
    Notices notices(*s);
    c.move(*s);
    EXPECT_EQ(s->StepNumber(), c.to);
    // A move fires the step's notice once, and nothing else.
    if (c.to != c.from) {
      // Not checked where the step stays: a refused number still fires this notice once, for its
      // message.
      EXPECT_EQ(notices.Fired(), "0010");
    }
  }
}

TEST(DivisionSession, AStepNumberOutOfRangeIsSaid) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"11", "étape 11 hors de la division (1 à 10)"},
      {"0", "étape 0 hors de la division (1 à 10)"},
      {"deux", "tapez un numéro d'étape (1 à 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto s = TenBitsBy10011();
    s->GoToStep(4);
    Notices notices(*s);
    s->GoToStep(c.typed);
    EXPECT_EQ(Utf8(s->StepMessage()), c.message);
    EXPECT_EQ(s->StepMessageTone(), Tone::kError);
    EXPECT_EQ(s->StepNumber(), 4u);
    // The message belongs to the step's notice, so a refusal fires it although the step number has
    // not moved.
    EXPECT_EQ(notices.Fired(), "0010");
    s->GoToStep(c.typed);  // the same message: nothing changes
    EXPECT_EQ(notices.Fired(), "0000");
    // A number that is accepted clears the message of the refused one before it.
    s->GoToStep("2");
    EXPECT_EQ(s->StepMessage(), "");
    EXPECT_EQ(s->StepNumber(), 2u);
  }
  // With no step there is no range to name, so the message is another one.
  DivisionSession none("", {});
  none.GoToStep("1");
  EXPECT_EQ(Utf8(none.StepMessage()), "aucune étape dans cette division");
}

// Each Page Up undoes a Page Down and the other way round, also where an end
// cut the page short.
TEST(DivisionSession, PageUpAndPageDownUndoEachOther) {
  struct Case {
    std::size_t bits;   // a message of that many 1 bits, by CCITT V41: as many steps
    std::size_t start;  // step number
    const char* keys;   // D: Page Down, U: Page Up
    std::vector<std::size_t> steps;  // after each key
  };
  // For 21 bits from step 4, the second page would reach 24 and is cut to 21; Page Up then goes
  // back to 14, where that page began, and not to 11. In "UDD" the first page is cut to 1, the
  // next returns to 6, and the last is a plain page to 16.
  const Case cases[] = {
      {100, 1, "DDUU", {11, 21, 11, 1}},
      {21, 4, "DDUU", {14, 21, 14, 4}},   // the second page is cut by the end
      {21, 4, "DUDU", {14, 4, 14, 4}},
      {100, 6, "UDD", {1, 6, 16}},         // cut by the start, then a page on
      {100, 50, "UUDD", {40, 30, 40, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // A message of 1s is read as bits, so its length is the number of steps.
    DivisionSession s(std::string(c.bits, '1'), {});
    s.GoToStep(c.start);
    for (std::size_t i = 0; c.keys[i] != '\0'; ++i) {
      c.keys[i] == 'D' ? s.Press(Key::kPageDown) : s.Press(Key::kPageUp);
      EXPECT_EQ(s.StepNumber(), c.steps[i]) << "after key " << i;
    }
  }
  // Another move in between starts the pages afresh.
  DivisionSession s(std::string(21, '1'), {});
  // From 4 the pages reach 14 and 21, and Previous lands on 20. Page Up then counts ten steps back
  // from there, to 10; were the pages still remembered it would return to 14.
  s.GoToStep(4);
  s.PageDown();
  s.PageDown();
  s.Previous();
  s.PageUp();
  EXPECT_EQ(s.StepNumber(), 10u);
}

// The compact layout shows steps 1, 2, 7 and 9 of the textbook example (its
// quotient bits 1): stepping goes from one to the next, and the band is on the
// step the step line names.
TEST(DivisionSession, CompactSteppingMovesBetweenTheStepsItShows) {
  const auto s = TenBitsBy10011();
  s->GoToStep(4);
  Notices notices(*s);
  s->SetCompact(true);
  // Both the rows and the current step change. No receiver notice comes here; where a bit was
  // flipped first, the same switch fires that one too.
  EXPECT_EQ(notices.Fired(), "0110");
  // Step 4 has quotient bit 0 and is hidden, so the session moves on to the next step shown, 7,
  // and not back to 2.
  EXPECT_EQ(s->StepNumber(), 7u) << "on the step the highlight stands on";

  // Collects the lines flagged as band. The flag concerns the whole line, and 200 characters are
  // more than a line of this small division has.
  const auto band_lines = [&s] {
    std::vector<std::size_t> band;
    for (std::size_t i = 0; i < s->LineCount(View::kDivision); ++i) {
      if (s->LineSlice(View::kDivision, i, 0, 200).band) band.push_back(i);
    }
    return band;
  };
  struct Move {
    const char* name;
    void (DivisionSession::*move)();
    std::size_t step;
  };
  // The moves run one after another on the same session, so each starts where the last one ended.
  // Page Up goes from 7 to 1 because fewer than ten steps are shown; Page Down then undoes it,
  // back to 7, instead of running on to 9.
  const Move moves[] = {
      {"First", &DivisionSession::First, 1},       {"Next", &DivisionSession::Next, 2},
      {"Next", &DivisionSession::Next, 7},         {"Next", &DivisionSession::Next, 9},
      {"Next at the end", &DivisionSession::Next, 9}, {"Previous", &DivisionSession::Previous, 7},
      {"Page Up", &DivisionSession::PageUp, 1},    {"Page Down", &DivisionSession::PageDown, 7},
      {"Last", &DivisionSession::Last, 9},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    (s.get()->*move.move)();
    EXPECT_EQ(s->StepNumber(), move.step);
    // rfind with position 0 tests how the text begins. The number is the step's place in the whole
    // division, 7/10, and not its rank among the four steps shown.
    EXPECT_EQ(Utf8(s->StepLineText()).rfind("Étape " + std::to_string(move.step) + "/10 : bit de tête 1", 0), 0u)
        << Utf8(s->StepLineText());
    const std::size_t line = s->CurrentLine();
    // The band is the three lines of the step that CurrentLine begins. A band computed from the
    // full layout would fall on other rows here.
    EXPECT_EQ(band_lines(), (std::vector<std::size_t>{line, line + 1, line + 2}));
  }
  // A step it hides is asked for: the next one shown, and why.
  s->GoToStep(3);
  EXPECT_EQ(s->StepNumber(), 7u);
  EXPECT_EQ(Utf8(s->StepMessage()), "l'étape 3 (quotient 0) est cachée en disposition compacte : étape 7");
  // No step is shown after 10, so the session falls back on the last one shown, 9.
  s->GoToStep(10);
  EXPECT_EQ(s->StepNumber(), 9u);
}

TEST(DivisionSession, ADividendOfNoMoreThanNBitsHasNoStep) {
  // The dividend of an empty message is the n = 16 appended zeros, not longer than the remainder
  // itself: there is nothing to subtract, and the step number is 0 instead of 1.
  DivisionSession s("", {});
  EXPECT_EQ(s.StepCount(), 0u);
  EXPECT_EQ(s.StepNumber(), 0u);
  Notices notices(s);
  for (Key key : {Key::kRight, Key::kEnd, Key::kPageDown, Key::kLeft, Key::kHome}) s.Press(key);
  s.GoToStep(3);
  // Neither the keys nor a numeric GoToStep complains when there is no step; a typed number does
  // get a message.
  EXPECT_EQ(notices.Fired(), "0000");
  EXPECT_EQ(Utf8(s.StepLineText()), "aucune étape : le dividende n'a pas plus de 16 bits, il est lui-même le reste");
  // With no step to stand on, the current line is the last one, the remainder's.
  EXPECT_EQ(s.CurrentLine(), s.LineCount(View::kDivision) - 1);
  // One bit is one bit.
  s.SetTypedGenerator("11");
  EXPECT_EQ(Utf8(s.StepLineText()), "aucune étape : le dividende n'a pas plus de 1 bit, il est lui-même le reste");
  // An error the receiver misses must be a multiple of g(x), at least as long as g(x). Here the
  // frame is one CRC bit and g(x) = x + 1 has two bits.
  s.PickUndetectableError();
  EXPECT_EQ(Utf8(s.ReceiverMessage()), "trame trop courte : g(x) a 2 bits, la trame 1 bit");
}

// --- Reveal -----------------------------------------------------------------------------

// « révéler pas à pas »: the rows up to the current step, the quotient bits
// found so far; R with the last step.
TEST(DivisionSession, RevealGrowsTheDivisionStepByStep) {
  const auto s = TenBitsBy10011();
  const std::size_t all = s->LineCount(View::kDivision);
  // Four lines stand above the steps: ruler, quotient, rule and dividend. Each step adds three,
  // and the third line of the last step is the R row, so the remainder needs no extra line.
  EXPECT_EQ(all, 4 + 3 * 10u);
  // Counts the digits of the quotient line; its label and blanks hold neither 0 nor 1.
  const auto quotient_bits = [&s] {
    const std::string q = s->Line(View::kDivision, 1);
    return static_cast<std::size_t>(std::count_if(q.begin(), q.end(), [](char c) { return c == '0' || c == '1'; }));
  };
  Notices notices(*s);
  s->SetReveal(true);
  EXPECT_EQ(notices.Fired(), "0110");
  struct Case {
    std::size_t step;
    std::size_t lines;
    std::size_t bits;
  };
  // At step k the view has 4 + 3k lines and k quotient bits. R replaces the blank margin just at
  // step 10, where the partial remainder is final.
  for (const Case& c : {Case{1, 7, 1}, Case{4, 16, 4}, Case{9, 31, 9}, Case{10, 34, 10}}) {
    SCOPED_TRACE(c.step);
    s->GoToStep(c.step);
    EXPECT_EQ(s->LineCount(View::kDivision), c.lines);
    EXPECT_EQ(quotient_bits(), c.bits);
    EXPECT_EQ(s->Line(View::kDivision, c.lines - 1).substr(0, 1), c.step == 10 ? "R" : " ");
  }
  s->GoToStep(2);
  // Drops the notice of the jump to step 2, so that the next reading is for Next alone.
  notices.Fired();
  s->Next();
  EXPECT_EQ(notices.Fired(), "0110") << "a step on is three lines more";
  s->SetReveal(false);
  EXPECT_EQ(s->LineCount(View::kDivision), all);
  EXPECT_EQ(quotient_bits(), 10u);

  // Compact: a shown step's quotient bit comes with the 0 bits of the steps it hides after it.
  s->SetCompact(true);
  // Compact and reveal together: the rows are counted over the steps shown, the quotient bits over
  // all the steps passed.
  s->SetReveal(true);
  s->First();
  s->Next();  // step 2; steps 3 to 6 are left out
  // Two steps shown make 4 + 3·2 = 10 lines. The quotient line has six bits: 1 and 1 for steps 1
  // and 2, then the four 0s of the hidden steps 3 to 6.
  EXPECT_EQ(s->LineCount(View::kDivision), 10u);
  EXPECT_EQ(quotient_bits(), 6u);
}

// --- The exercise --------------------------------------------------------------------------

TEST(DivisionSession, TheExerciseTeaches) {
  const auto s = TenBitsBy10011();
  // Switched on beforehand to show that the exercise suspends the compact layout without
  // forgetting it: Compact() stays true while CompactEnabled() is false.
  s->SetCompact(true);
  Notices notices(*s);
  s->SetExercise(true);
  // The summary's notice fires as well, because its lines with Q and R give way to « à trouver ».
  EXPECT_EQ(notices.Fired(), "1110");
  EXPECT_FALSE(s->CompactEnabled());
  EXPECT_TRUE(s->Compact()) << "the switch waits";
  EXPECT_EQ(Utf8(s->StepLineText()), "Étape 1/10 : bit de quotient et reste à trouver");
  EXPECT_EQ(s->LineCount(View::kDivision), 4u) << "nothing of step 1 shows";
  EXPECT_EQ(Utf8(s->SummaryLine(s->SummaryLineCount() - 1)), "Q et R : à trouver pas à pas");
  EXPECT_EQ(Utf8(s->ScoreLine()), "Score : 0 juste du premier coup, 0 après un nouvel essai, 0 vue");

  const std::string wait = "l'étape 1 attend votre réponse : tapez le bit de quotient et le reste, ou « Voir »";
  const std::string again = " ; essayez encore, ou « Voir »";
  struct Step {
    const char* what;
    std::function<void(DivisionSession&)> act;
    std::string message;
    Tone tone;
    std::size_t step;      // the current step's number afterwards
    std::size_t revealed;  // steps revealed
    bool new_round;        // the answer fields are to be cleared
    // The three numbers of the score, separated by slashes. The first and last bring their word
    // along, as French puts it in the singular or plural: "0 juste", "2 justes".
    const char* score;     // the numbers of the score line, or null when unchanged
  };
  // Makes an action that types these two answers. It keeps the pointers, which is enough because
  // each call passes literals.
  const auto answer = [](const char* bit, const char* remainder) {
    return [bit, remainder](DivisionSession& s) { s.Answer(bit, remainder); };
  };
  // One exercise from top to bottom: each entry starts from the state the one before left, so
  // entries cannot be reordered. The wrong answers at step 1 put its later right answer in the
  // second count, not the first; « Voir » puts step 3 in the third. Answering a revealed step
  // again leaves the score alone, and going to 9 stops at step 4, the first that still waits.
  const Step walk[] = {
      {"Suivante waits", [](DivisionSession& s) { s.Next(); }, wait, Tone::kError, 1, 0, false, nullptr},
      {"Page Down waits", [](DivisionSession& s) { s.PageDown(); }, wait, Tone::kError, 1, 0, false, nullptr},
      {"Dernière waits", [](DivisionSession& s) { s.Last(); }, wait, Tone::kError, 1, 0, false, nullptr},
      {"Aller waits", [](DivisionSession& s) { s.GoToStep("9"); }, wait, Tone::kError, 1, 0, false, nullptr},
      {"unreadable remainder", answer("1", "10 2"), "reste : tapez 4 bits, des 0 et des 1", Tone::kError, 1, 0,
       false, nullptr},
      {"unreadable bit", answer("x", "1001"), "bit de quotient : tapez 0 ou 1", Tone::kError, 1, 0, false, nullptr},
      {"wrong bit", answer("0", "1001"), "faux : le bit de quotient" + again, Tone::kWrong, 1, 0, false, nullptr},
      {"wrong remainder", answer("1", "1111"), "faux : le reste" + again, Tone::kWrong, 1, 0, false, nullptr},
      {"both wrong", answer("0", "0000"), "faux : le bit de quotient et le reste" + again, Tone::kWrong, 1, 0, false,
       nullptr},
      {"right after retries", answer(" 1 ", "10 01"), "juste", Tone::kRight, 1, 1, true, "0 juste/1/0 vue"},
      {"again: nothing waits", answer("1", "1001"), "juste", Tone::kRight, 1, 1, false, nullptr},
      {"Suivante", [](DivisionSession& s) { s.Next(); }, "", Tone::kInfo, 2, 1, true, nullptr},
      {"right first time", answer("1", "0000"), "juste", Tone::kRight, 2, 2, true, "1 juste/1/0 vue"},
      {"Suivante", [](DivisionSession& s) { s.Next(); }, "", Tone::kInfo, 3, 2, true, nullptr},
      {"Voir", [](DivisionSession& s) { s.ShowAnswer(); }, "étape 3 : bit de quotient 0, reste 0001", Tone::kInfo,
       3, 3, true, "1 juste/1/1 vue"},
      {"back is free", [](DivisionSession& s) { s.First(); }, "", Tone::kInfo, 1, 3, true, nullptr},
      {"Aller stops at the waiting step", [](DivisionSession& s) { s.GoToStep("9"); },
       "l'étape 4 attend votre réponse : tapez le bit de quotient et le reste, ou « Voir »", Tone::kError, 4, 3,
       true, nullptr},
      {"right first time", answer("0", "0010"), "juste", Tone::kRight, 4, 4, true, "2 justes/1/1 vue"},
  };
  // The round number says when the window must clear its answer fields. The test only compares it
  // with the value before, so it may change by any amount.
  std::size_t round = s->AnswerRound();
  for (const Step& step : walk) {
    SCOPED_TRACE(step.what);
    step.act(*s);
    EXPECT_EQ(Utf8(s->StepMessage()), step.message);
    EXPECT_EQ(s->StepMessageTone(), step.tone);
    EXPECT_EQ(s->StepNumber(), step.step);
    EXPECT_EQ(s->RevealedSteps(), step.revealed);
    // The fields are kept after a wrong or unreadable answer, so that the user can correct it, and
    // cleared after a right one, a shown one or a move to another step.
    EXPECT_EQ(s->AnswerRound() != round, step.new_round);
    round = s->AnswerRound();
    // Only the revealed steps' rows show: nothing of a step that waits.
    EXPECT_EQ(s->LineCount(View::kDivision), 4 + 3 * step.revealed);
    if (step.score) {
      const std::string numbers = step.score;
      // The first and last slash cut the text in three; the sentence around the numbers is then
      // put together as the window writes it.
      const std::size_t a = numbers.find('/');
      const std::size_t b = numbers.rfind('/');
      EXPECT_EQ(Utf8(s->ScoreLine()), "Score : " + numbers.substr(0, a) + " du premier coup, " +
                                          numbers.substr(a + 1, b - a - 1) + " après un nouvel essai, " +
                                          numbers.substr(b + 1));
    }
  }
  EXPECT_EQ(Utf8(s->ScoreLine()), "Score : 2 justes du premier coup, 1 après un nouvel essai, 1 vue");

  // The last answers show Q and R again.
  const char* const rows[][2] = {{"0", "0101"}, {"0", "1011"}, {"1", "0101"}, {"0", "1010"}, {"1", "0111"}};
  // Steps 5 to 9, each answered right at once. Next comes first because the walk ended on step 4,
  // already answered.
  for (const auto& row : rows) {
    s->Next();
    s->Answer(row[0], row[1]);
  }
  s->Next();
  notices.Fired();
  s->Answer("0", "1110");
  // The last answer also fires the summary's notice: Q and R are known from here on and the
  // summary shows them.
  EXPECT_EQ(notices.Fired(), "1110");
  // Two right at once from the walk, five in the loop and step 10 make 8; with the one retried and
  // the one shown, that accounts for all ten steps.
  EXPECT_EQ(Utf8(s->ScoreLine()), "Score : 8 justes du premier coup, 1 après un nouvel essai, 1 vue");
  EXPECT_EQ(s->LineCount(View::kDivision), 34u);
  EXPECT_EQ(Utf8(s->SummaryLine(s->SummaryLineCount() - 2)), "M·x4 = Q·g XOR R : vérifié par multiplication");

  // Ended, the compact layout the switch asked for comes back, on a step it shows.
  s->SetExercise(false);
  EXPECT_TRUE(s->CompactEnabled());
  EXPECT_EQ(s->ScoreLine(), "");
  // The exercise ended on step 10, whose quotient bit is 0. The compact layout hides it, so the
  // session goes back to 9, the last step it shows.
  EXPECT_EQ(s->StepNumber(), 9u);
  EXPECT_EQ(s->LineCount(View::kDivision), 4 + 3 * 4u);
}

// During an exercise the compact switch is disabled: it changes neither the
// division nor the receiver.
TEST(DivisionSession, TheCompactSwitchWaitsDuringAnExercise) {
  const auto s = TenBitsBy10011();
  // Taken before the exercise, for two comparisons: the ignored switch must leave these lines
  // alone, and the same switch after the exercise must change them, which shows that the first
  // comparison could have failed.
  const std::vector<std::string> receiver = Lines(*s, View::kReceived);
  s->SetExercise(true);
  Notices notices(*s);
  s->SetCompact(true);
  EXPECT_EQ(notices.Fired(), "0000");
  EXPECT_FALSE(s->Compact());
  EXPECT_EQ(Lines(*s, View::kReceived), receiver);
  s->SetExercise(false);
  s->SetCompact(true);
  EXPECT_TRUE(s->Compact());
  EXPECT_NE(Lines(*s, View::kReceived), receiver);
}

TEST(DivisionSession, AnExerciseStartsAtTheCurrentStepAndOverAfterANewMessage) {
  const auto s = TenBitsBy10011();
  s->GoToStep(5);
  s->SetExercise(true);
  // The steps before the current one count as given: starting on 5, steps 1 to 4 stay visible and
  // 5 is the first to answer.
  EXPECT_EQ(s->RevealedSteps(), 4u);
  EXPECT_EQ(s->LineCount(View::kDivision), 4 + 3 * 4u);
  // The waiting step has no rows yet, so there is no line of its own to stand on.
  EXPECT_EQ(s->CurrentLine(), s->LineCount(View::kDivision) - 1) << "the last line shown";
  s->Previous();
  EXPECT_EQ(s->StepNumber(), 4u);
  // Passing the typed generator back keeps it in use and changes the message alone. The exercise
  // goes on, from step 1 with nothing revealed.
  s->Divide("11010110", s->TypedGenerator());
  EXPECT_EQ(s->StepNumber(), 1u);
  EXPECT_EQ(s->RevealedSteps(), 0u);
  EXPECT_TRUE(s->Exercise());
}

// --- Message and generator ------------------------------------------------------------------

TEST(DivisionSession, ATypedGeneratorIsTakenOrRefusedWithAMessage) {
  struct Case {
    const char* typed;
    const char* generator;  // the summary's first line afterwards
    const char* message;
  };
  // The accepted cases cover both notations, the « g(x) = » prefix and the smallest degree, 1. The
  // refused ones leave the division on the generator it had, the default one.
  const Case cases[] = {
      {"10011", "g(x) = x4 + x + 1", ""},
      {"g(x) = x4 + x + 1", "g(x) = x4 + x + 1", ""},
      {"11", "g(x) = x + 1", ""},
      {"", "g(x) = x16 + x12 + x5 + 1", "générateur vide : tapez des bits (10011) ou un polynôme (x4 + x + 1)"},
      {"x40 + 1", "g(x) = x16 + x12 + x5 + 1", "degré 40 : le générateur doit être de degré 1 à 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DivisionSession s("10010001", {});
    Notices notices(s);
    s.SetTypedGenerator(c.typed);
    EXPECT_EQ(s.GeneratorChoice(), DivisionSession::kOtherGenerator) << "typing there picks « autre »";
    EXPECT_EQ(Utf8(s.SummaryLine(0)), c.generator);
    EXPECT_EQ(Utf8(s.GeneratorMessage()), c.message);
    // A refusal changes the message only; a generator, everything.
    EXPECT_EQ(notices.Fired(), *c.message ? "1000" : "1111");
  }
  // Back to the catalogue clears the message; a choice out of the list is ignored.
  DivisionSession s("10010001", {});
  s.SetTypedGenerator("?");
  s.SetGeneratorChoice(1);
  EXPECT_EQ(s.GeneratorMessage(), "");
  EXPECT_EQ(s.SummaryLine(0), "g(x) = x16 + x15 + x2 + 1");
  // The choices run from 0 to 6, so -1 and 8 lie outside the list on either side.
  for (int refused : {-1, 8}) s.SetGeneratorChoice(refused);
  EXPECT_EQ(s.GeneratorChoice(), 1);
}

// « Diviser » with a generator typed in « autre »: it is used without touching
// the list, and one refused leaves message and division as they were.
TEST(DivisionSession, ARefusedGeneratorKeepsMessageAndDivision) {
  DivisionSession s("10010001", {});
  // Divide takes message and generator together. The typed generator wins over the one picked in
  // the list, and the choice moves to « autre » by itself.
  s.Divide("1101011011", "10011");
  EXPECT_EQ(s.GeneratorChoice(), DivisionSession::kOtherGenerator);
  EXPECT_EQ(s.Input(), "1101011011");
  EXPECT_EQ(s.Division().remainder(), 0xEu);
  s.GoToStep(3);
  // With a step and an error set, the refusal below has something to lose: both must still be
  // there afterwards.
  s.FlipBit(2);

  Notices notices(s);
  // Message and generator are both new and only the generator is bad. The good message must not be
  // taken on its own, or the session would show a division nobody asked for.
  s.Divide("1111", "x4 + x + 2");
  EXPECT_EQ(Utf8(s.GeneratorMessage()), "terme « 2 » illisible : tapez des bits (10011) ou un polynôme (x4 + x + 1)");
  EXPECT_EQ(notices.Fired(), "1000");
  EXPECT_EQ(s.Input(), "1101011011");
  EXPECT_EQ(s.Division().remainder(), 0xEu);
  EXPECT_EQ(s.Division().dividend().size(), 14u);
  EXPECT_EQ(s.StepNumber(), 3u);
  EXPECT_EQ(s.Error().ToBitString(), "01000000000000");

  s.Divide("1111", "x4 + x + 1");
  EXPECT_EQ(notices.Fired(), "1111");
  EXPECT_EQ(s.GeneratorMessage(), "");
  EXPECT_EQ(s.Input(), "1111");
  // A division that is accepted starts from scratch: first step, no error, no message.
  EXPECT_EQ(s.StepNumber(), 1u);
  EXPECT_TRUE(s.Error().IsZero());
  s.Divide("1111", "x4 + x + 1");  // nothing new
  EXPECT_EQ(notices.Fired(), "0000");
}

// --- The receiver ---------------------------------------------------------------------------

TEST(DivisionSession, TheReceiverSeesAFlippedBitAndABurst) {
  const auto s = TenBitsBy10011();
  // The frame is the message followed by its remainder: 1101011011, then 1110.
  EXPECT_EQ(s->Frame().ToBitString(), "11010110111110");
  EXPECT_TRUE(s->Error().IsZero());
  EXPECT_EQ(Utf8(s->VerdictLine()), "reste 0000 : trame acceptée");

  Notices notices(*s);
  // Positions count from 1 at the left of the frame, so position p carries x^(14-p): position 3 is
  // x^11.
  s->FlipBit(3);
  EXPECT_EQ(notices.Fired(), "0001");
  EXPECT_EQ(s->Error().ToBitString(), "00100000000000");
  // x^11 mod x^4 + x + 1 = x^3 + x^2 + x, for the frame and for E alone.
  EXPECT_EQ(Utf8(s->VerdictLine()), "reste 1110 : erreur détectée, trame refusée ; bit inversé, position 3");
  EXPECT_EQ(s->ErrorAlone().remainder(), 0xEu);
  // What arrives is T XOR E. As T leaves 0, the remainder of the received frame is that of E
  // alone.
  EXPECT_EQ(s->Received().dividend().ToBitString(), "11110110111110");
  s->FlipBit("3");  // the same bit again
  EXPECT_TRUE(s->Error().IsZero());
  EXPECT_EQ(Utf8(s->VerdictLine()), "reste 0000 : trame acceptée");

  // Four bits from position 3: 3, 4, 5 and 6.
  s->AddBurst("3", "4");
  EXPECT_EQ(s->Error().ToBitString(), "00111100000000");
  EXPECT_EQ(s->Received().remainder(), s->ErrorAlone().remainder());
  s->AddBurst(5, 3);  // added to E: the bits in both go back
  EXPECT_EQ(s->Error().ToBitString(), "00110010000000");
  // Unlike a burst, a typed pattern replaces E instead of being XORed into it, and it is set
  // against the right end: the five bits 10001 land on positions 10 and 14.
  s->SetErrorPattern("1 0001");  // E(x) = x^4 + 1, at the frame's end
  EXPECT_EQ(s->Error().ToBitString(), "00000000010001");
  s->AddBurst(1, 7);
  const std::string verdict = Utf8(s->VerdictLine());
  // The burst gives positions 1 to 7 and the pattern had left 10 and 14: nine in all. The list
  // stops after eight and gives the total instead.
  EXPECT_EQ(verdict.substr(verdict.find(';')), "; bits inversés, positions 1, 2, 3, 4, 5, 6, 7, 10… (9 en tout)");
  s->ClearError();
  EXPECT_TRUE(s->Error().IsZero());
  // One notice for each of the six requests since the last reading: a flip, three bursts, a
  // pattern and the clearing.
  EXPECT_EQ(notices.Fired(), "0006");

  // g(x) itself, in the middle of the 14-bit frame: the receiver accepts it.
  s->PickUndetectableError();
  // The five bits of 10011 leave nine free in a 14-bit frame: four before and five after, so its
  // 1s stand at positions 5, 8 and 9.
  EXPECT_EQ(s->Error().ToBitString(), "00001001100000");
  EXPECT_EQ(Utf8(s->VerdictLine()),
            "reste 0000 : trame acceptée alors que E n'est pas nul : erreur non détectée ; "
            "bits inversés, positions 5, 8 et 9");
}

TEST(DivisionSession, TheUndetectableErrorIsAcceptedByEveryGenerator) {
  // The catalogue's choices end where « autre » begins, so this takes each of them, whatever its
  // degree.
  for (int choice = 0; choice < DivisionSession::kOtherGenerator; ++choice) {
    SCOPED_TRACE(choice);
    DivisionSession s("Une trame de plusieurs octets", {});
    s.SetGeneratorChoice(choice);
    s.PickUndetectableError();
    EXPECT_FALSE(s.Error().IsZero());
    EXPECT_NE(Utf8(s.VerdictLine()).find(" : trame acceptée alors que E n'est pas nul"), std::string::npos);
    // The error is g(x) shifted, a multiple of g(x), so on its own it divides without remainder.
    // The verdict then rests on E not being null, which the remainder cannot tell.
    EXPECT_EQ(s.ErrorAlone().remainder(), 0u);
  }
}

TEST(DivisionSession, AnErrorOutsideTheFrameIsRefusedWithAMessage) {
  struct Case {
    const char* name;
    std::function<void(DivisionSession&)> request;
    const char* message;
  };
  // A burst must end inside the frame: from position 12, four bits would reach 15 of 14. Each
  // request comes typed or as a number, std::size_t{0} choosing the overload that takes a number,
  // and both are held to the same range.
  const Case cases[] = {
      {"bit 15", [](DivisionSession& s) { s.FlipBit("15"); }, "position 15 hors de la trame (1 à 14)"},
      {"bit 0", [](DivisionSession& s) { s.FlipBit("0"); }, "position 0 hors de la trame (1 à 14)"},
      {"bit 0 given", [](DivisionSession& s) { s.FlipBit(std::size_t{0}); }, "position 0 hors de la trame (1 à 14)"},
      {"bit x", [](DivisionSession& s) { s.FlipBit("x"); }, "position illisible : tapez un nombre (1 à 14)"},
      {"pattern", [](DivisionSession& s) { s.SetErrorPattern("12"); },
       "motif d'erreur illisible, caractère « 2 » en position 2 : tapez des 0 et des 1 (blancs permis)"},
      {"burst past", [](DivisionSession& s) { s.AddBurst("12", "4"); },
       "une salve de 4 bits à la position 12 dépasse la trame (1 à 14)"},
      {"long burst", [](DivisionSession& s) { s.AddBurst(2, 100); },
       "une salve de 100 bits à la position 2 dépasse la trame (1 à 14)"},
      {"burst at 0", [](DivisionSession& s) { s.AddBurst("0", "2"); }, "position 0 hors de la trame (1 à 14)"},
      {"empty burst", [](DivisionSession& s) { s.AddBurst("1", "0"); }, "une salve a au moins 1 bit"},
      {"burst length", [](DivisionSession& s) { s.AddBurst("1", "-3"); }, "tapez la longueur de la salve, en bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = TenBitsBy10011();
    // An error already in place shows that a refused request leaves E as it was instead of
    // clearing it.
    s->FlipBit(1);
    Notices notices(*s);
    c.request(*s);
    EXPECT_EQ(Utf8(s->ReceiverMessage()), c.message);
    EXPECT_EQ(s->Error().ToBitString(), "10000000000000");
    // A refusal changes the receiver's message, and that fires the receiver's notice even though E
    // stays the same.
    EXPECT_EQ(notices.Fired(), "0001");
    c.request(*s);  // the same refusal again changes nothing
    EXPECT_EQ(notices.Fired(), "0000");
    s->FlipBit(1);  // the next error clears the message
    EXPECT_EQ(s->ReceiverMessage(), "");
  }
}

TEST(DivisionSession, ANewMessageOrGeneratorStartsTheReceiverAfresh) {
  const auto s = TenBitsBy10011();
  s->FlipBit(2);
  Notices notices(*s);
  s->SetCompact(true);  // the receiver's views are laid out again
  EXPECT_EQ(notices.Fired(), "0111");
  s->Divide("1101", s->TypedGenerator());
  EXPECT_EQ(notices.Fired(), "1111");
  // 1101 by 10011 leaves 0100, so the new frame has 8 bits. The old E, made for 14, could not be
  // laid over it.
  EXPECT_EQ(s->Frame().ToBitString(), "11010100");
  EXPECT_TRUE(s->Error().IsZero());
  s->FlipBit(2);
  s->SetGeneratorChoice(2);
  EXPECT_TRUE(s->Error().IsZero());
  // Choice 2 has degree 12: the message's four bits and twelve of CRC.
  EXPECT_EQ(s->Frame().size(), 16u);
}

// --- Copy ---------------------------------------------------------------------------------

TEST(DivisionSession, TheCopyIsTheDivisionAsShown) {
  const auto s = TenBitsBy10011();
  const std::string full = s->CopyText();
  // The summary comes first; 18 characters are g(x)'s line with its newline.
  EXPECT_EQ(full.substr(0, 18), "g(x) = x4 + x + 1\n");
  for (std::size_t i = 0; i < s->LineCount(View::kDivision); ++i) {
    // The newlines on both sides ask for the whole line: a row cut short or run into the next
    // would not be found.
    EXPECT_NE(full.find("\n" + s->Line(View::kDivision, i) + "\n"), std::string::npos) << i;
  }
  // An exercise copies what it has shown, no more.
  s->SetExercise(true);
  s->Answer("1", "1001");
  const std::string shown = s->CopyText();
  EXPECT_NE(Utf8(shown).find("\nQ et R : à trouver pas à pas\n"), std::string::npos) << Utf8(shown);
  EXPECT_EQ(shown.substr(shown.size() - s->Line(View::kDivision, 6).size() - 1), s->Line(View::kDivision, 6) + "\n");
  EXPECT_EQ(shown.find("R = "), std::string::npos);
}

// 12,000 bits at the last step of an exercise: 36,000 lines of 15,000
// characters are past the layout's cap, so the copy is the summary and a note.
TEST(DivisionSession, AnExercisesCopyIsCappedAsTheWholeCopyIs) {
  DivisionSession s(std::string(1500, 'A'), {});
  // The order matters: from the last step, the exercise starts with the 11,999 steps before it
  // revealed, the most it can show while a step still waits.
  s.Last();
  s.SetExercise(true);
  ASSERT_EQ(s.RevealedSteps(), 11999u);
  const std::string copy = Utf8(s.CopyText());
  EXPECT_LT(copy.size(), 100000u);
  // Taking everything from the last "\n(" to the end also shows that nothing follows the note.
  EXPECT_EQ(copy.substr(copy.rfind("\n(")), "\n(division trop longue pour être posée ici : 12000 étapes)\n")
      << copy.substr(copy.size() - 200);
  EXPECT_NE(copy.find("\nQ et R : à trouver pas à pas\n"), std::string::npos);
}

// --- The views' slices -----------------------------------------------------------------------

// The textbook example is 14 bits of dividend, written whole (no groups): the
// margin « 10011 ) » is 8 characters, column c stands at character 8 + c.
TEST(DivisionSession, TheCurrentStepIsMarkedAndBanded) {
  const auto s = TenBitsBy10011();
  // Fourteen bits are written without gaps, so a column and its character differ by the margin
  // alone. Past 32 bits blanks separate groups and that sum no longer holds.
  EXPECT_FALSE(s->Grouped());
  // Hides calc::Mark inside this test, which is why the enum is written with its namespace below.
  struct Mark {
    std::size_t line;
    calc::Mark mark;
    const char* marked;
  };
  struct Case {
    std::size_t step;
    std::vector<std::size_t> band;
    std::vector<Mark> marks;
  };
  const Case cases[] = {
      // Step 1 divides 11010 (columns 0-4), quotient bit 1 over column 4,
      // brings down column 5 (1).
      {1, {4, 5, 6},
       {{1, calc::Mark::kQuotientBit, "[1]"}, {3, calc::Mark::kDivided, "[11010]"},
        {6, calc::Mark::kBroughtDown, "[1]"}}},
      // Step 2 divides its remainder row 10011, brings down column 6 (1).
      {2, {7, 8, 9},
       {{1, calc::Mark::kQuotientBit, "[1]"}, {6, calc::Mark::kDivided, "[10011]"},
        {9, calc::Mark::kBroughtDown, "[1]"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    s->GoToStep(c.step);
    std::vector<std::size_t> band;
    for (std::size_t i = 0; i < s->LineCount(View::kDivision); ++i) {
      if (s->LineSlice(View::kDivision, i, 0, 100).band) band.push_back(i);
    }
    EXPECT_EQ(band, c.band);
    for (const Mark& m : c.marks) {
      EXPECT_EQ(Marked(s->LineSlice(View::kDivision, m.line, 0, 100), m.mark), m.marked) << "line " << m.line;
    }
  }
  EXPECT_EQ(s->Line(View::kDivision, 3), "10011 ) 11010110110000");
  EXPECT_EQ(s->Line(View::kDivision, 1), "Q           1100001010");
  // A slice is cut where asked, its marks relative to it.
  s->GoToStep(1);
  // The divided bits cover characters 8 to 12 of the line. Cut to the two characters from 10, the
  // run must begin at 0 and stop at the slice's end.
  const DivisionSession::Slice part = s->LineSlice(View::kDivision, 3, 10, 2);
  EXPECT_EQ(part.text, "01");
  ASSERT_EQ(part.marks.size(), 1u);
  EXPECT_EQ(part.marks[0].first, 0u);
  EXPECT_EQ(part.marks[0].count, 2u);
  // First character and one past the last: columns 0 to 4 are divided and column 5 is brought
  // down, so 8 to 13. A view scrolls to this range to show the step.
  EXPECT_EQ(s->CurrentCharacters(), std::make_pair(std::size_t{8}, std::size_t{14}));
  // The 34 lines have indexes 0 to 33; one past the end throws.
  EXPECT_THROW(s->LineSlice(View::kDivision, 34, 0, 1), std::out_of_range);

  // Revealed: the quotient line stops after the bits found; an exercise hides
  // the bit it waits for.
  s->SetReveal(true);
  EXPECT_EQ(s->Line(View::kDivision, 1), "Q           1");
  s->SetReveal(false);
  s->SetExercise(true);
  EXPECT_EQ(s->Line(View::kDivision, 1), "Q");
  // The marks are also spoken, for a screen reader or the like, so the hidden quotient bit must be
  // missing there too. The bits divided are part of the question and are still told.
  EXPECT_EQ(s->SpokenMarks(View::kDivision, 1), "") << "the bit it waits for is not told";
  EXPECT_EQ(Utf8(s->SpokenMarks(View::kDivision, 3)), "bits divisés 1 à 5");
}

// Only the frame's own row takes a click: position 3 is character 10 on it.
TEST(DivisionSession, AClickFlipsABitOnlyOnTheFramesRow) {
  struct Case {
    const char* row;
    std::size_t line;
    std::size_t index;
    std::optional<std::size_t> position;
  };
  // The frame's 14 bits stand on characters 8 to 21, so the position is the index minus 7. The
  // rows around it have digits in the same columns, which is why the line is tested too.
  const Case cases[] = {
      {"ruler", 0, 10, std::nullopt},
      {"quotient", 1, 12, std::nullopt},
      {"rule over the frame", 2, 10, std::nullopt},
      {"the frame", 3, 10, 3},
      {"the frame's first bit", 3, 8, 1},
      {"the frame's last bit", 3, 21, 14},
      {"the margin", 3, 7, std::nullopt},
      {"past the frame", 3, 22, std::nullopt},
      {"a subtrahend", 4, 10, std::nullopt},
      {"a rule", 5, 10, std::nullopt},
      {"a remainder", 6, 10, std::nullopt},
      {"the last line", 100, 10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const auto s = TenBitsBy10011();
    EXPECT_EQ(s->ReceiverPositionAt(c.line, c.index), c.position);
    Notices notices(*s);
    s->ClickReceiver(c.line, c.index);
    // A click fires the receiver's notice either way: E has changed, or the hint has appeared.
    EXPECT_EQ(notices.Fired(), "0001");
    if (c.position) {
      // Positions count from 1 and the string from 0.
      std::string error(14, '0');
      error[*c.position - 1] = '1';
      EXPECT_EQ(s->Error().ToBitString(), error);
      EXPECT_EQ(s->ReceiverMessage(), "");
    } else {
      EXPECT_TRUE(s->Error().IsZero());
      EXPECT_EQ(Utf8(s->ReceiverMessage()), "cliquez sur un bit de la trame, sur sa ligne, pour l'inverser");
    }
  }
}

// Flipped bits are marked on the T XOR E row, and the copy names that row.
TEST(DivisionSession, FlippedBitsAreMarkedAndTheCopySaysTXorE) {
  const auto s = TenBitsBy10011();
  // Flips add up, and two of the three are neighbours, so the marks form one run of a single bit
  // and one of two.
  for (std::size_t position : {3, 5, 6}) s->FlipBit(position);
  // 11010110111110 with positions 3, 5 and 6 flipped.
  EXPECT_EQ(s->Line(View::kReceived, 3), "10011 ) 11111010111110");
  const DivisionSession::Slice row = s->LineSlice(View::kReceived, 3, 0, 100);
  // Position p stands at character 7 + p: 3, 5 and 6 are at 10, 12 and 13.
  EXPECT_EQ(MarkedIndexes(row, 0, calc::Mark::kFlipped), (std::vector<std::size_t>{10, 12, 13}));
  // Starts between the runs, so its marks are counted from character 11 and must be moved back to
  // be compared.
  const DivisionSession::Slice part = s->LineSlice(View::kReceived, 3, 11, 3);
  EXPECT_EQ(MarkedIndexes(part, 11, calc::Mark::kFlipped), (std::vector<std::size_t>{12, 13}));
  for (std::size_t line : {0, 1, 4}) EXPECT_TRUE(s->LineSlice(View::kReceived, line, 0, 100).marks.empty());
  // Of several flipped bits the range covers the last in the frame, position 6 at character 13,
  // with its end one past it.
  EXPECT_EQ(s->ReceiverCharacters(), std::make_pair(std::size_t{13}, std::size_t{14})) << "the last flipped";

  const std::string copy = Utf8(s->ReceiverCopyText());
  EXPECT_EQ(copy.substr(0, copy.find('\n')), Utf8(s->VerdictLine()));
  EXPECT_NE(copy.find("\nT XOR E = "), std::string::npos) << copy;
  EXPECT_NE(copy.find("\nE = "), std::string::npos) << copy;
  // The row holds T only while E is null; once a bit is flipped, copying it under the name T would
  // mislabel what was received.
  EXPECT_EQ(copy.find("\nT = "), std::string::npos) << copy;
  s->ClearError();
  EXPECT_NE(Utf8(s->ReceiverCopyText()).find("\nT = "), std::string::npos) << "no error: the frame itself";
}

// --- Any length ---------------------------------------------------------------------------

// A text of 1,000,000 characters: 8,000,000 message bits, 8,000,000 steps.
TEST(DivisionSession, AMillionCharacterTextOpensAndJumpsToItsLastStep) {
  std::string text(1000000, ' ');
  std::mt19937 rng(16);
  // Printable ASCII, 32 to 126. The text is not all 0s and 1s, so it is taken as characters of 8
  // bits each.
  for (char& c : text) c = static_cast<char>(' ' + rng() % 95);
  DivisionSession s(text, {});
  ASSERT_EQ(s.StepCount(), 8000000u);
  // The expected remainder comes from the test's own reference routine over the bytes, and not
  // from the session's code.
  EXPECT_EQ(s.Division().remainder(), reference::RemainderOfBytes(reference::kModels[0], text));
  EXPECT_TRUE(s.Grouped()) << "past 32 bits";

  Notices notices(s);
  s.Last();
  EXPECT_EQ(notices.Fired(), "0010");
  EXPECT_EQ(s.StepNumber(), 8000000u);
  // The text stays ANSI here, É being the one byte \xC9, so that 22 counts characters: 5 for the
  // word, 7 for each number, a slash and two blanks.
  EXPECT_EQ(s.StepLineText().substr(0, 22), "\xC9tape 8000000/8000000 ");
  const std::size_t line = s.CurrentLine();
  // The last step's three lines end the view, its first being the subtrahend.
  EXPECT_EQ(line, s.LineCount(View::kDivision) - 3);
  // The length includes the blanks between groups, hence well over the 8,000,016 bits of the
  // dividend. A single line is megabytes long, so the test reads just slices from here on.
  EXPECT_GT(s.LineLength(View::kDivision, line), 9000000u);
  // The step's characters hold its subtrahend: g = 1 0001 0000 0010 0001 or 0…0.
  const auto [first, last] = s.CurrentCharacters();
  const DivisionSession::Slice row = s.LineSlice(View::kDivision, line, first, last - first);
  // The 17 bits of the subtrahend may be split by group blanks, which are left out before
  // comparing.
  std::string bits;
  for (char c : row.text) {
    if (c != ' ') bits.push_back(c);
  }
  // Quotient bits count from 0, so step 8,000,000 has bit 7,999,999. A bit of 0 subtracts a row of
  // zeros.
  EXPECT_EQ(bits, s.Division().quotient().Get(7999999) ? "10001000000100001" : "00000000000000000");
  EXPECT_TRUE(row.band);

  // A bit flipped near the frame's end: its characters, a click there, its mark.
  s.FlipBit(8000011);
  const auto [error_first, error_last] = s.ReceiverCharacters();
  EXPECT_EQ(error_last, error_first + 1);
  // There and back: the position gives a character, and a click on that character gives the
  // position again, across all the group blanks before it.
  EXPECT_EQ(s.ReceiverPositionAt(3, error_first), 8000011u);
  const DivisionSession::Slice frame = s.LineSlice(View::kReceived, 3, error_first - 5, 10);
  EXPECT_EQ(MarkedIndexes(frame, error_first - 5, calc::Mark::kFlipped), std::vector<std::size_t>{error_first});
  // The error-free frame leaves 0, so what is left is E's remainder. It cannot be 0 for a single
  // flipped bit: g(x) has more than one term and its last is 1, so it divides no power of x.
  EXPECT_EQ(s.Received().remainder(), s.ErrorAlone().remainder());
  EXPECT_NE(s.Received().remainder(), 0u);
}

// --- The variant -------------------------------------------------------------------------

DivisionSession::FreeParameters Free(const char* init, const char* xorout, bool refin, bool refout) {
  // init and xorout stay text, exactly as typed: blanks, a 0x prefix and unreadable characters
  // reach the session, whose reading of them is under test.
  DivisionSession::FreeParameters free;
  free.init = init;
  free.xorout = xorout;
  free.refin = refin;
  free.refout = refout;
  return free;
}

TEST(DivisionSession, TheVariantsOfferedAreTheGeneratorsOwn) {
  struct Case {
    calc::GeneratorSelection selection;
    const char* typed;  // picks « autre » when set
    std::vector<std::string> items;
  };
  // The first item is the plain division, named after the catalogue's pure variant where there is
  // one. A typed generator such as 10011 has no named variants, so just the plain division and the
  // free parameters remain.
  const Case cases[] = {
      {Checked({0}), nullptr,
       {"division du manuel (CRC-16/XMODEM)", "CRC-16/KERMIT", "CRC-16/IBM-3740", "CRC-16/IBM-SDLC (HDLC, X.25)",
        "paramètres libres"}},
      {Checked({4}), nullptr,
       {"division du manuel (CRC-32 pur)", "CRC-32/ISO-HDLC (Ethernet FCS)", "CRC-32/BZIP2", "CRC-32/MPEG-2",
        "CRC-32/JAMCRC", "paramètres libres"}},
      {Checked({5}), nullptr, {"division du manuel (CRC-15/CAN)", "paramètres libres"}},
      {Checked({0}), "10011", {"division du manuel", "paramètres libres"}},
  };
  for (const Case& c : cases) {
    DivisionSession s("123456789", c.selection);
    if (c.typed != nullptr) s.SetTypedGenerator(c.typed);
    std::vector<std::string> items;
    for (const std::string& item : s.VariantItems()) items.push_back(Utf8(item));
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(s.VariantChoice(), 0);
    EXPECT_EQ(s.FreeParametersChoice(), static_cast<int>(c.items.size()) - 1);
    EXPECT_FALSE(s.FreeParametersEnabled());
    // The plain division counts as no variant, even when it bears the name of one.
    EXPECT_FALSE(s.Variant().has_value());
  }
}

TEST(DivisionSession, APickedVariantIsDividedAsTheProtocolDoes) {
  DivisionSession s("123456789", {});
  Notices notices(s);
  // Choice 0 is the plain division, so 1 is the first variant after it, KERMIT for this generator.
  s.SetVariantChoice(1);
  EXPECT_EQ(notices.Fired(), "1111");
  EXPECT_EQ(s.VariantChoice(), 1);
  ASSERT_TRUE(s.Variant().has_value());
  EXPECT_TRUE(*s.Variant() == calc::FindModel("CRC-16/KERMIT")->parameters);
  const std::vector<std::string> lines = Lines(s, View::kDivision);
  // ASSERT, because the next lines count back from the end.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "CRC = 0x2189");
  EXPECT_EQ(lines.back(), "octets sur la ligne : 89 21 (octet de poids faible d'abord)");
  EXPECT_EQ(Utf8(s.SummaryLine(4)), "variante CRC-16/KERMIT : init 0x0000, entrée réfléchie, sortie réfléchie, "
                                    "XOR final 0x0000");
  s.Last();
  const std::string step = Utf8(s.StepLineText());
  // What follows the division, here the reflection of R, is told with the last step: before it
  // there is no final R to turn round.
  EXPECT_EQ(step.substr(step.find(" ; ")), " ; puis R réfléchi, CRC = 0x2189");
  const std::string copy = Utf8(s.CopyText());
  EXPECT_NE(copy.find("\nCRC = 0x2189\n"), std::string::npos);
  // Last has fired a step notice since the first reading; it is dropped here.
  notices.Fired();
  // The same again changes nothing; the textbook division comes back.
  s.SetVariantChoice(1);
  EXPECT_EQ(notices.Fired(), "0000");
  s.SetVariantChoice(0);
  EXPECT_EQ(notices.Fired(), "1111");
  EXPECT_FALSE(s.Variant().has_value());
  EXPECT_EQ(s.Division().remainder(), 0x31C3u);
  // The generator has five items, 0 to 4, so 5 is the first number past them.
  for (int refused : {-1, 5}) s.SetVariantChoice(refused);
  EXPECT_EQ(s.VariantChoice(), 0);
}

// A message of bits that are not whole bytes cannot enter low bit first: the
// variant, or the new message, is refused and everything stays as it was.
TEST(DivisionSession, ReflectedInputRefusesBitsThatAreNotWholeBytes) {
  const std::string reason =
      "entrée réfléchie : chaque octet entre bit de poids faible d'abord, il faut des octets entiers "
      "(12 bits ne font pas des octets entiers)";
  DivisionSession s("100100011111", {});
  // Leaves step 1, so that a division started again by mistake would show in the step number.
  s.GoToStep(3);
  const std::vector<std::string> before = Lines(s, View::kDivision);
  Notices notices(s);
  s.SetVariantChoice(3);  // IBM-SDLC
  EXPECT_EQ(Utf8(s.GeneratorMessage()), reason);
  EXPECT_EQ(notices.Fired(), "1000");
  EXPECT_EQ(s.VariantChoice(), 0);
  EXPECT_FALSE(s.Variant().has_value());
  EXPECT_EQ(s.StepNumber(), 3u);
  EXPECT_EQ(Lines(s, View::kDivision), before);

  // IBM-3740 reflects nothing: any bits; then a new message of 12 bits is refused under KERMIT.
  s.SetVariantChoice(2);
  EXPECT_EQ(s.GeneratorMessage(), "");
  // The generator comes from the list, so the empty generator field is not an error. Sixteen bits
  // are two whole bytes, which KERMIT can then reflect.
  s.Divide("1001000111110000", "");
  s.SetVariantChoice(1);
  EXPECT_EQ(s.VariantChoice(), 1);
  notices.Fired();
  s.Divide("100100011111", "");
  EXPECT_EQ(Utf8(s.GeneratorMessage()), reason);
  EXPECT_EQ(notices.Fired(), "1000");
  // The refused message is dropped as well: KERMIT stays picked and goes on dividing the 16 bits
  // it had.
  EXPECT_EQ(s.Input(), "1001000111110000");
  EXPECT_EQ(s.VariantChoice(), 1);
}

TEST(DivisionSession, FreeParametersAreTakenOrRefusedWithAMessage) {
  DivisionSession s("123456789", {});
  const int free = s.FreeParametersChoice();
  s.SetVariantChoice(free);
  EXPECT_TRUE(s.FreeParametersEnabled());
  // The fields' defaults: the textbook's arithmetic, shown as a variant.
  ASSERT_TRUE(s.Variant().has_value());
  // The CRC is the last line but one, the bytes on the wire being the last. With init 0, xorout 0
  // and no reflection it is XMODEM's check value, 0x31C3.
  EXPECT_EQ(Lines(s, View::kDivision).end()[-2], "CRC = 0x31C3");

  Notices notices(s);
  // Blanks around the number, a 0x prefix and either case are accepted.
  s.SetFreeParameters(Free(" 0xffff", "FFFF ", true, true));
  EXPECT_EQ(notices.Fired(), "1111");
  // Free parameters that equal a catalogue variant are shown under its name.
  EXPECT_EQ(Utf8(s.SummaryLine(4)), "variante CRC-16/IBM-SDLC (HDLC, X.25) : init 0xFFFF, entrée réfléchie, "
                                    "sortie réfléchie, XOR final 0xFFFF");
  EXPECT_EQ(Lines(s, View::kDivision).end()[-2], "CRC = 0x906E");

  struct Refused {
    DivisionSession::FreeParameters typed;
    const char* message;
  };
  // 1FFFF needs 17 bits and the generator's degree allows 16. An empty field is an error of its
  // own and does not count as 0.
  const Refused refused[] = {
      {Free("1FFFF", "0", false, false), "init : « 1FFFF » ne tient pas sur 16 bits"},
      {Free("FFFF", "0xG", true, true), "xorout : « 0xG » n'est pas hexadécimal, tapez un nombre hexadécimal, "
                                        "0xFFFF par exemple"},
      {Free("", "0", false, false), "init : tapez un nombre hexadécimal, 0xFFFF par exemple"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.message);
    s.SetFreeParameters(r.typed);
    EXPECT_EQ(Utf8(s.GeneratorMessage()), r.message);
    EXPECT_EQ(notices.Fired(), "1000");
    EXPECT_EQ(Lines(s, View::kDivision).end()[-2], "CRC = 0x906E");
    // The refused text stays in the fields for the user to correct, while the division goes on
    // with the last parameters that were good, IBM-SDLC's.
    EXPECT_TRUE(s.TypedFreeParameters() == r.typed);
  }
  // Diviser takes the fields too; a right value clears the message.
  s.Divide("123456789", "", Free("0", "0", true, true));
  EXPECT_EQ(s.GeneratorMessage(), "");
  EXPECT_EQ(Lines(s, View::kDivision).end()[-2], "CRC = 0x2189");
  // Outside « paramètres libres » the fields are not read.
  s.SetVariantChoice(0);
  // The bad text is stored without a complaint, and this sets up the next case: it is read when «
  // paramètres libres » is picked again.
  s.Divide("123456789", "", Free("zz", "zz", true, true));
  EXPECT_EQ(s.GeneratorMessage(), "");
  EXPECT_FALSE(s.Variant().has_value());
  // Picked again with those fields: refused, the textbook division kept, but
  // « paramètres libres » stays picked so that its fields can be mended.
  notices.Fired();
  s.SetVariantChoice(free);
  EXPECT_EQ(notices.Fired(), "1000");
  EXPECT_EQ(s.VariantChoice(), free);
  EXPECT_TRUE(s.FreeParametersEnabled());
  EXPECT_FALSE(s.Variant().has_value());
  EXPECT_EQ(s.Division().remainder(), 0x31C3u);
  s.SetFreeParameters(Free("0", "0", true, true));
  EXPECT_EQ(Lines(s, View::kDivision).end()[-2], "CRC = 0x2189");
  // The same with refin on a message of 12 bits: the box can be cleared.
  s.SetVariantChoice(0);
  // The fields still ask for refin, and 12 bits are not whole bytes, so picking them below is
  // refused for the message's length and not for their text.
  s.Divide("100100011111", "");
  s.SetVariantChoice(free);
  EXPECT_EQ(s.VariantChoice(), free);
  EXPECT_FALSE(s.Variant().has_value());
  // Only refin depends on whole bytes; refout stays set and the variant is accepted.
  s.SetFreeParameters(Free("0", "0", false, true));
  EXPECT_EQ(s.GeneratorMessage(), "");
  EXPECT_TRUE(s.Variant().has_value());
}

TEST(DivisionSession, ANewGeneratorStartsOnItsTextbookDivision) {
  DivisionSession s("123456789", {});
  s.SetVariantChoice(3);
  ASSERT_TRUE(s.Variant().has_value());
  Notices notices(s);
  // Choice 3 meant IBM-SDLC for the old generator and would mean another variant here, so the
  // choice goes back to 0 instead of being carried over.
  s.SetGeneratorChoice(1);
  EXPECT_EQ(notices.Fired(), "1111");
  EXPECT_EQ(s.VariantChoice(), 0);
  EXPECT_FALSE(s.Variant().has_value());
  EXPECT_EQ(Utf8(s.VariantItems()[0]), "division du manuel (CRC-16/UMTS)");
  EXPECT_EQ(s.Division().remainder(), 0xFEE8u);
  s.SetVariantChoice(2);  // MODBUS
  EXPECT_EQ(Lines(s, View::kDivision).end()[-2], "CRC = 0x4B37");
  s.SetTypedGenerator("x16 + x15 + x2 + 1");
  EXPECT_EQ(s.VariantChoice(), 0);
  EXPECT_FALSE(s.Variant().has_value());
  // It is the same polynomial as choice 1, but typed: the variants follow the generator picked in
  // the list, so two items are left.
  EXPECT_EQ(s.VariantItems().size(), 2u);
}

TEST(DivisionSession, TheReceiverOfAVariantExpectsItsResidue) {
  DivisionSession s("123456789", {});
  s.SetVariantChoice(3);  // IBM-SDLC
  // Nine characters make 72 bits, and the CRC adds 16.
  ASSERT_EQ(s.Frame().size(), 72 + 16u);
  EXPECT_EQ(Utf8(s.VerdictLine()), "résidu 0xF0B8 attendu : trame acceptée");
  EXPECT_EQ(Utf8(s.ReceiverTitle()), "Récepteur : T = M' suivi du CRC, divisée avec init et 16 zéros");
  const std::vector<std::string> received = Lines(s, View::kReceived);
  // T·x16 and init above the frame's row with init over its first 16 bits;
  // after R only the register reflected: the residue.
  EXPECT_EQ(received[1].substr(0, 7), "T·x16 ");
  // The received frame is divided with init XORed over its start, so these two rows are added and
  // the rows below stand two lines lower than in the plain division.
  EXPECT_EQ(received[2].substr(0, 5), "init ");
  EXPECT_EQ(received.back(), "R réfléchi" + std::string(120, ' ') + "1111 0000 1011 1000");
  // 0001 1101 0000 1111 is 0x1D0F; read backwards it is 1111 0000 1011 1000, the residue 0xF0B8.
  // The final XOR is not applied to it.
  EXPECT_EQ(received[received.size() - 2], "R" + std::string(129, ' ') + "0001 1101 0000 1111");

  // A bit flipped by a click on the frame's row (line 5), marked there.
  const std::size_t first_bit = received[5].find(") ") + 2;
  EXPECT_EQ(s.ReceiverPositionAt(5, first_bit), 1u);
  EXPECT_EQ(s.ReceiverPositionAt(3, first_bit), std::nullopt);
  s.ClickReceiver(5, first_bit);
  EXPECT_EQ(s.Error().ToBitString().substr(0, 2), "10");
  const std::string refused = Utf8(s.VerdictLine());
  EXPECT_NE(refused.find(" au lieu de 0xF0B8 : erreur détectée, trame refusée ; bit inversé, position 1"),
            std::string::npos) << refused;
  const DivisionSession::Slice row = s.LineSlice(View::kReceived, 5, 0, s.LineLength(View::kReceived, 5));
  EXPECT_EQ(MarkedIndexes(row, 0, calc::Mark::kFlipped), std::vector<std::size_t>{first_bit});
  EXPECT_NE(Utf8(s.SpokenMarks(View::kReceived, 5)).find("bit inversé, position 1"), std::string::npos);
  // E alone is E·x16: what it adds to the error-free remainder.
  EXPECT_EQ(s.Received().remainder(), 0x1D0Fu ^ s.ErrorAlone().remainder());

  s.PickUndetectableError();
  const std::string unseen = Utf8(s.VerdictLine());
  // A variant's receiver compares with the residue and not with 0. A multiple of g(x) adds nothing
  // to the remainder, so the residue comes out right despite the error.
  EXPECT_EQ(unseen.find("résidu 0xF0B8 attendu : trame acceptée alors que E n'est pas nul : erreur non détectée"),
            0u) << unseen;
  EXPECT_NE(Utf8(s.ReceiverCopyText()).find("\nT XOR E = "), std::string::npos);
}

// The handout follows the variant: its summary and division, its sheet with
// the rows after R to fill and the CRC's lines in the key only.
TEST(DivisionSession, TheHandoutFollowsTheVariant) {
  DivisionSession s("123456789", {});
  s.SetVariantChoice(3);  // IBM-SDLC
  const HandoutInput in = HandoutOf(s);
  std::vector<std::string> summary;
  for (const std::string& line : in.summary) summary.push_back(Utf8(line));
  // The summary printed with the handout does give the CRC, the one thing the sheet must hold
  // back.
  EXPECT_NE(std::find(summary.begin(), summary.end(), "CRC = 0x906E"), summary.end());
  ASSERT_GE(in.exercise.size(), 5u);
  EXPECT_EQ(Utf8(in.exercise.end()[-2]), "CRC = 0x906E");
  EXPECT_EQ(Utf8(in.exercise[2]), "init                1111 1111 1111 1111  init 0xFFFF XOR les 16 premiers bits");
  // The last two lines, the CRC and its bytes on the wire, are cut off for the student's sheet and
  // stay in the key.
  EXPECT_EQ(in.sheet_lines, in.exercise.size() - 2);
  // The 17 bits of g and " ) " take 20 characters. Blanking starts after them, so that the row
  // labels stay.
  EXPECT_EQ(in.blank_margin, 20u);
  // Q (line 3, under the init rows) and the two rows after R are to fill.
  const std::size_t r = in.exercise.size() - 5;
  // Counting back from the end: the last two lines are the CRC's, and the three before them, r to
  // r + 2, are R, its reflection and the final XOR.
  for (std::size_t row : {std::size_t{3}, r, r + 1, r + 2}) {
    EXPECT_NE(std::find(in.blank_rows.begin(), in.blank_rows.end(), row), in.blank_rows.end()) << row;
  }
  EXPECT_EQ(std::find(in.blank_rows.begin(), in.blank_rows.end(), std::size_t{2}), in.blank_rows.end())
      << "init is given";
  EXPECT_EQ(Utf8(in.verdict), "résidu 0xF0B8 attendu : trame acceptée");
}

// --- Failures leave the session as it was -------------------------------------------------

// Everything the window shows, to compare before and after.
std::vector<std::string> Everything(const DivisionSession& s) {
  // Each item is turned into text so that one comparison of two lists covers them all, and a
  // failure prints the item that moved. Messages and the answer round are included: a failed
  // operation must not clear a field or leave half a message.
  std::vector<std::string> all = {s.Input(),
                                  std::to_string(s.GeneratorChoice()),
                                  s.TypedGenerator(),
                                  s.GeneratorMessage(),
                                  std::to_string(s.StepNumber()),
                                  s.StepLineText(),
                                  s.StepMessage(),
                                  std::to_string(static_cast<int>(s.StepMessageTone())),
                                  s.ScoreLine(),
                                  std::to_string(s.AnswerRound()),
                                  std::to_string(s.RevealedSteps()),
                                  std::string(s.Compact() ? "c" : "-") + (s.Exercise() ? "e" : "-") +
                                      (s.Grouped() ? "g" : "-") + (s.RevealStepByStep() ? "r" : "-"),
                                  s.Error().ToBitString(),
                                  s.VerdictLine(),
                                  s.ReceiverMessage(),
                                  std::to_string(s.VariantChoice()),
                                  s.TypedFreeParameters().init + "/" + s.TypedFreeParameters().xorout +
                                      (s.TypedFreeParameters().refin ? "i" : "-") +
                                      (s.TypedFreeParameters().refout ? "o" : "-"),
                                  s.Variant() ? calc::HexOfWidth(s.Variant()->init, 32) : "none"};
  for (std::size_t i = 0; i < s.SummaryLineCount(); ++i) all.push_back(s.SummaryLine(i));
  for (View view : {View::kDivision, View::kReceived, View::kErrorAlone}) {
    for (std::size_t i = 0; i < s.LineCount(view); ++i) {
      // Reads each line whole, with its band flag and the number of its marks, in all three views.
      // The cost grows with the square of the message's length, so this is for short messages.
      const DivisionSession::Slice slice = s.LineSlice(view, i, 0, s.LineLength(view, i));
      all.push_back(slice.text + (slice.band ? " (band)" : "") + " marks " + std::to_string(slice.marks.size()));
    }
  }
  return all;
}

// Each allocation of each operation fails in turn (memory ran out): the
// operation throws, the session stays exactly as it was and says nothing;
// then, with memory enough, the operation goes through.
TEST(DivisionSession, AnOperationThatFailsLeavesTheSessionAsItWas) {
  struct Case {
    const char* name;
    // Runs with memory unlimited, before the state is recorded: what it allocates or fires does
    // not count.
    std::function<void(DivisionSession&)> prepare;
    std::function<void(DivisionSession&)> operation;
  };
  const auto nothing = [](DivisionSession&) {};
  // The wrong answer is deliberate, step 1 being 1 and 1001: the state then includes a step
  // already tried once, which a failed answer must not alter.
  const auto exercise = [](DivisionSession& s) {
    s.SetExercise(true);
    s.Answer("0", "0000");
  };
  const auto flipped = [](DivisionSession& s) { s.FlipBit(3); };
  // Each operation starts from a state where a half-done change would show: a flipped bit for the
  // receiver's operations, a waiting step for the answers. Refusals are included because building
  // their message allocates too.
  const Case cases[] = {
      {"a new message", nothing, [](DivisionSession& s) { s.Divide("111100001111", "x4 + x + 1"); }},
      {"a new generator", nothing, [](DivisionSession& s) { s.Divide("1101011011", "x5 + x2 + 1"); }},
      {"a refused generator", nothing, [](DivisionSession& s) { s.Divide("1111", "x4 + 2"); }},
      {"a generator from the list", nothing, [](DivisionSession& s) { s.SetGeneratorChoice(3); }},
      {"compact", flipped, [](DivisionSession& s) { s.SetCompact(true); }},
      {"grouped", flipped, [](DivisionSession& s) { s.SetGrouped(true); }},
      {"reveal", nothing, [](DivisionSession& s) { s.SetReveal(true); }},
      {"a step on, revealed", [](DivisionSession& s) { s.SetReveal(true); }, [](DivisionSession& s) { s.Next(); }},
      {"an exercise", nothing, [](DivisionSession& s) { s.SetExercise(true); }},
      {"a right answer", exercise, [](DivisionSession& s) { s.Answer("1", "1001"); }},
      {"a wrong answer", exercise, [](DivisionSession& s) { s.Answer("1", "1111"); }},
      {"Voir", exercise, [](DivisionSession& s) { s.ShowAnswer(); }},
      {"Suivante", nothing, [](DivisionSession& s) { s.Next(); }},
      {"Page Down", nothing, [](DivisionSession& s) { s.PageDown(); }},
      {"Aller", nothing, [](DivisionSession& s) { s.GoToStep("12"); }},
      {"a flipped bit", flipped, [](DivisionSession& s) { s.FlipBit("7"); }},
      {"a click", flipped, [](DivisionSession& s) { s.ClickReceiver(0, 9); }},
      {"a burst", flipped, [](DivisionSession& s) { s.AddBurst("2", "3"); }},
      {"a pattern", flipped, [](DivisionSession& s) { s.SetErrorPattern("101"); }},
      {"g(x) as E", flipped, [](DivisionSession& s) { s.PickUndetectableError(); }},
      {"free parameters",
       [](DivisionSession& s) { s.Divide("11010110", "x4 + x + 1", Free("F", "3", true, true)); },
       [](DivisionSession& s) { s.SetVariantChoice(s.FreeParametersChoice()); }},
      {"free parameters refused", [](DivisionSession& s) { s.SetVariantChoice(s.FreeParametersChoice()); },
       [](DivisionSession& s) { s.SetFreeParameters(Free("1F", "0", false, false)); }},
      {"a variant's receiver", [](DivisionSession& s) {
         // The fields are stored first and read when the variant is picked. The message has 8 bits
         // because refin needs whole bytes.
         s.Divide("11010110", "x4 + x + 1", Free("F", "3", true, true));
         s.SetVariantChoice(s.FreeParametersChoice());
       },
       [](DivisionSession& s) { s.AddBurst("2", "3"); }},
  };
  long failures = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // n is the number of allocations allowed before one fails. It grows by one until the operation
    // no longer runs out, so each allocation on its path has failed once and the loop ends by
    // itself.
    for (long n = 0;; ++n) {
      ASSERT_LT(n, 100000) << "never went through";
      // A new session for each n, so that every attempt starts from the same state and allocates
      // in the same order.
      const auto s = TenBitsBy10011();
      c.prepare(*s);
      const std::vector<std::string> before = Everything(*s);
      Notices notices(*s);
      // Set last, just before the operation, so that the recording above does not use up the
      // allowance.
      g_allocations_left = n;
      bool failed = false;
      try {
        c.operation(*s);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      // Lifts the limit before anything else: the checks below build strings and lists and would
      // fail for lack of memory themselves.
      g_allocations_left = -1;
      if (!failed) break;
      ++failures;
      // A notice fired before the failure would have had the window draw a state that was then
      // given up.
      ASSERT_EQ(notices.Fired(), "0000") << "allocation " << n;
      ASSERT_EQ(Everything(*s), before) << "allocation " << n;
    }
  }
  // Guards the test itself: if the limit had no effect, each operation would pass at n = 0 and the
  // loops would have checked nothing.
  EXPECT_GT(failures, 100) << "the allocations did not fail";
}

}  // namespace

/* division_handout.cpp -- the handout of what the division window shows, filled from its session */
#include "window/division_handout.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "calc/division_text.h"
#include "calc/french.h"

namespace {

using View = DivisionSession::View;

// Past these a page cannot hold them: the summary is cut, the division noted.
constexpr std::size_t kHandoutSteps = 2000;
// A longer summary keeps its first 2000 lines and gains one more entry, the ellipsis, so the
// printed list can reach 2001 entries.
constexpr std::size_t kHandoutSummaryLines = 2000;

// The switch has no default, which lets a compiler warn when a mark is added to calc::Mark and not
// here. The last return is reached only by a value outside the four, and keeps the function from
// running off its end.
HandoutMark HandoutMarkOf(calc::Mark mark) {
  switch (mark) {
    case calc::Mark::kQuotientBit: return HandoutMark::kQuotientBit;
    case calc::Mark::kDivided: return HandoutMark::kDivided;
    case calc::Mark::kBroughtDown: return HandoutMark::kBroughtDown;
    case calc::Mark::kFlipped: return HandoutMark::kFlipped;
  }
  return HandoutMark::kDivided;
}

// Asks for each line whole, from character 0, so a run's start in the slice is also its start in
// the printed line and needs no shifting.
std::vector<HandoutLine> LinesOf(const DivisionSession& s, View view) {
  std::vector<HandoutLine> lines;
  for (std::size_t i = 0; i < s.LineCount(view); ++i) {
    DivisionSession::Slice slice = s.LineSlice(view, i, 0, s.LineLength(view, i));
    HandoutLine line{std::move(slice.text), {}};
    for (const calc::MarkRun& run : slice.marks) line.runs.push_back({run.first, run.count, HandoutMarkOf(run.mark)});
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

HandoutInput HandoutOf(const DivisionSession& s) {
  HandoutInput in;
  in.title = calc::Ansi("Division pas à pas");
  const std::size_t summary = std::min(s.SummaryLineCount(), kHandoutSummaryLines);
  for (std::size_t i = 0; i < summary; ++i) in.summary.push_back(s.SummaryLine(i));
  if (summary < s.SummaryLineCount()) in.summary.push_back(calc::Ansi("…"));
  in.verdict = s.VerdictLine();
  if (s.StepCount() > kHandoutSteps) {
    in.division_note = calc::Ansi("La division compte " + std::to_string(s.StepCount()) +
                                  " étapes : trop longue pour être imprimée ; le résumé la donne.");
    return in;
  }
  in.division = LinesOf(s, View::kDivision);
  if (s.StepCount() != 0) {
    in.step_first = s.CurrentLine();
    in.step_last = std::min(in.division.size(), s.CurrentLine() + calc::DivisionLayout::kLinesPerStep);
  }
  in.step_text = s.StepLineText();
  in.receiver = LinesOf(s, View::kReceived);

  calc::LayoutOptions options{false, s.Grouped(), SIZE_MAX};
  if (s.Variant()) options.variant = calc::VariantOptions{*s.Variant(), false};
  const calc::DivisionLayout whole(s.Division(), options);
  for (std::size_t i = 0; i < whole.LineCount(); ++i) in.exercise.push_back(whole.Line(i));
  // The labels stay (a variant's « XOR 0xFFFF » among them); the CRC's lines,
  // all answer, are left to the key.
  in.blank_margin = whole.Margin();
  in.sheet_lines = whole.RowsEnd();
  if (s.StepCount() != 0) {
    const std::size_t first_step = whole.LineOfStep(0);
    for (std::size_t i = 0; i < whole.RowsEnd(); ++i) {
      // The rule under each subtrahend stays; its bits and the remainder's go,
      // and so do the rows after R.
      const bool row = i >= first_step && (i >= whole.StepsEnd() ||
                                           (i - first_step) % calc::DivisionLayout::kLinesPerStep != 1);
      if (i == whole.QuotientLine() || row) in.blank_rows.push_back(i);
    }
  }
  return in;
}

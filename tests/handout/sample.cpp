/* sample.cpp -- writes the handout of a division, filled from the window's session as the form fills it */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc/division_text.h"
#include "forms/files.h"
#include "forms/text.h"
#include "window/division_session.h"
#include "window/handout.h"

namespace {

std::string Ansi(const char* utf8) { return forms::AnsiFromUtf8(utf8).value_or(std::string()); }

// The character where dividend column c stands (calc/division_text.h).
std::size_t CharOf(const calc::DivisionLayout& layout, std::size_t c) { return layout.Margin() + c + c / 4; }

HandoutInput Fill(DivisionSession& s) {
  HandoutInput in;
  in.title = Ansi("Division pas à pas : CRC de ") + s.Input();
  for (std::size_t i = 0; i < s.SummaryLineCount(); ++i) in.summary.push_back(s.SummaryLine(i));

  const calc::Division& division = s.Division();
  const calc::DivisionLayout layout(division, false);
  const std::size_t n = division.width();
  for (std::size_t i = 0; i < s.LineCount(); ++i) in.division.push_back({s.Line(i), {}});
  if (s.StepCount() > 0) {
    const std::size_t k = s.CurrentStep();
    const std::size_t line = s.CurrentLine();
    in.step_first = line;
    in.step_last = line + calc::DivisionLayout::kLinesPerStep;
    in.step_text = s.StepLineText();
    // The bits divided stand on the row above the step (the dividend for the
    // first), the quotient bit on the quotient's row, the bit brought down at
    // the end of the step's remainder.
    const std::size_t first = CharOf(layout, k), last = CharOf(layout, k + n) + 1;
    in.division[line - 1].runs.push_back({first, last - first, HandoutMark::kDivided});
    in.division[line].runs.push_back({first, last - first, HandoutMark::kDivided});
    in.division[1].runs.push_back({CharOf(layout, k + n), 1, HandoutMark::kQuotientBit});
    if (k + n + 1 < division.dividend().size()) {
      in.division[line + 2].runs.push_back({CharOf(layout, k + n + 1), 1, HandoutMark::kBroughtDown});
    }
  }

  s.FlipBit(2);
  in.verdict = s.VerdictLine();
  const calc::DivisionLayout received(s.Received(), false);
  for (std::size_t i = 0; i < s.ReceivedLineCount(); ++i) in.receiver.push_back({s.ReceivedViewLine(i), {}});
  in.receiver[3].runs.push_back({CharOf(received, 2), 1, HandoutMark::kFlipped});

  // The sheet: every line; the quotient, each step's remainder and R to fill.
  for (std::size_t i = 0; i < layout.LineCount(); ++i) in.exercise.push_back(layout.Line(i));
  in.blank_rows.push_back(1);
  for (std::size_t k = 0; k < division.StepCount(); ++k) {
    in.blank_rows.push_back(layout.LineOfStep(k) + calc::DivisionLayout::kLinesPerStep - 1);
  }
  return in;
}

}  // namespace

// sample OUTPUT [MESSAGE GENERATOR STEP]: by default the textbook's 1101011011
// divided by 10011, at its fourth step.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT [MESSAGE GENERATOR STEP]\n", argv[0]);
    return 2;
  }
  const std::string message = argc > 2 ? argv[2] : "1101011011";
  const std::string generator = argc > 3 ? argv[3] : "10011";
  const std::string step = argc > 4 ? argv[4] : "4";
  DivisionSession s(message, calc::GeneratorSelection{});
  s.SetGeneratorChoice(DivisionSession::kOtherGenerator);
  s.SetTypedGenerator(generator);
  s.GoToStep(step);
  const std::string failure = forms::WriteFileAtomically(argv[1], HandoutHtml(Fill(s)));
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", forms::Utf8FromAnsi(failure).c_str());
    return 1;
  }
  return 0;
}

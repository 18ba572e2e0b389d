/* division_window_bench.cpp -- the division window as it opens and jumps, against the main window's calcul */
// Runs the program's own windows in-process under an X server (tests/with-xvfb):
// for each input, the main window's calcul, the division window opened and
// drawn on its input at its own size, and the jump to the last step drawn,
// each timed to the moment the X server has drawn it; then the peak memory
// that opening and jumping add. Medians of interleaved rounds, wall time
// (drawing happens in the server too), printed as ratios to the calcul of the
// same run. Then what a student's switches cost, against a redraw of the lines
// on screen (the four views drawn again) of the same run: a zoom (a new font
// height on the views) and « révéler pas à pas » switched on or off at a step
// in the middle of the division.
#include <FL/Fl.H>
#include <FL/x.H>
#include <sys/wait.h>
#include <unistd.h>
#undef Button1  // X's name for the first pointer button; the main window has its own

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "forms/application.h"
#include "window/form1.h"
#include "window/form_division.h"
#include "window/division_session.h"

namespace {

// Everything asked of the X server is drawn and answered.
void Drawn() {
  Fl::flush();
  XSync(fl_display, False);
  Fl::check();
}

template <class F>
double Milliseconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  Drawn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The mean of `times` runs of f, each drawn before the next: for the switches,
// whose single runs are too short for a shared machine's clock.
template <class F>
double MillisecondsEach(int times, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) {
    f();
    Drawn();
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / times;
}
constexpr int kSwitchRuns = 10;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Case {
  const char* name;
  std::size_t bits;
  bool text;  // characters of 8 bits each, rather than binary digits
};

std::string Input(const Case& c) {
  if (!c.text) {
    std::string digits(c.bits, '0');
    for (std::size_t i = 0; i < digits.size(); ++i) digits[i] = "1101"[i * 7 % 4];
    return digits;
  }
  std::string text(c.bits / 8, 'a');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i * 13 % 26);
  return text;
}

// One case in a process of its own, so that its peak memory owes nothing to
// the cases before it: prints its row.
void Run(const Case& c, int rounds) {
  forms::Application->Initialize();
  forms::Application->CreateForm(Form1);
  Form1->Show();
  Form1->Edit1->SetText(Input(c));
  Drawn();

  // The memory first: the peak that the first opening and the jump add, the
  // input being in its field already.
  const std::size_t before = RestartPeak();
  Form1->OpenDivision();
  Drawn();
  Form1->DivisionForm()->ButtonLast->OnClick(nullptr);
  Drawn();
  const std::size_t peak = StatusBytes("VmHWM");
  const double per_bit = peak > before ? static_cast<double>(peak - before) / c.bits : 0.0;

  std::vector<double> calcul, open, jump, redraw, zoom, reveal;
  int width = 0, height = 0;
  for (int r = 0; r < rounds; ++r) {
    calcul.push_back(Milliseconds([] { Form1->Button1Click(nullptr); }));
    open.push_back(Milliseconds([] { Form1->OpenDivision(); }));
    TFormDivision* d = Form1->DivisionForm();
    width = d->ClientSize().width;
    height = d->ClientSize().height;
    jump.push_back(Milliseconds([d] { d->ButtonLast->OnClick(nullptr); }));

    forms::TLineView* const views[] = {d->ViewSummary, d->ViewDivision, d->ViewReceived, d->ViewErrorAlone};
    redraw.push_back(MillisecondsEach(kSwitchRuns, [&views] {
      for (forms::TLineView* v : views) v->Refresh();
    }));
    // Two zoom steps up, the way Ctrl+plus sets them, and back, in turn.
    int zooms = 0;
    zoom.push_back(MillisecondsEach(kSwitchRuns, [&views, &zooms] {
      const int height_px = zooms++ % 2 == 0 ? 15 : 11;
      for (forms::TLineView* v : views) {
        forms::TFont font = v->Font();
        font.height = -height_px;
        v->SetFont(font);
      }
    }));
    d->EditStep->SetText(std::to_string(d->Session().StepCount() / 2 + 1));
    d->ButtonGoTo->OnClick(nullptr);
    Drawn();
    // On, then off, in turn.
    int reveals = 0;
    reveal.push_back(MillisecondsEach(kSwitchRuns, [d, &reveals] {
      d->CheckReveal->SetChecked(reveals++ % 2 == 0);
      d->CheckReveal->OnClick(d->CheckReveal);
    }));
  }
  const double cm = Median(calcul), om = Median(open), jm = Median(jump);
  const double rm = Median(redraw), zm = Median(zoom), vm = Median(reveal);
  std::printf("%-48s %10.3f %10.3f %10.3f %8.2f %8.3f %12.2f\n", c.name, cm, om, jm, om / cm, jm / cm,
              per_bit);
  std::printf("%-48s %10.3f %10.3f %10.3f %8.2f %8.2f   window %dx%d\n", "  switches: redraw, zoom, reveal", rm, zm,
              vm, zm / rm, vm / rm, width, height);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const Case cases[] = {{"1,000 bits as digits", 1000, false},
                        {"100,000 bits as digits", 100000, false},
                        {"8,000,000 bits as digits", 8000000, false},
                        {"8,000,000 bits as text (1,000,000 characters)", 8000000, true}};
  std::printf("%-48s %10s %10s %10s %8s %8s %12s\n", "input", "calcul ms", "open ms", "jump ms",
              "open/c", "jump/c", "peak B/bit");
  std::printf("%-48s %10s %10s %10s %8s %8s\n", "", "redraw ms", "zoom ms", "reveal ms", "zoom/r",
              "reveal/r");
  std::fflush(stdout);
  int status = 0;
  for (const Case& c : cases) {
    const pid_t child = fork();
    if (child == 0) {
      Run(c, rounds);
      std::_Exit(0);
    }
    int child_status = 1;
    if (child < 0 || waitpid(child, &child_status, 0) != child || child_status != 0) status = 1;
  }
  return status;
}

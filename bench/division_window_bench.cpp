/* division_window_bench.cpp -- the division window as it opens and jumps, against the main window's calcul */
// Runs the program's own windows in-process under an X server (tests/with-xvfb):
// for each input, the main window's calcul, the division window opened and
// drawn on its input, and the jump to the last step drawn, each timed to the
// moment the X server has drawn it; then the peak memory that opening and
// jumping add. Medians of interleaved rounds, wall time (drawing happens in the
// server too), printed as ratios to the calcul of the same run.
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

  std::vector<double> calcul, open, jump;
  for (int r = 0; r < rounds; ++r) {
    calcul.push_back(Milliseconds([] { Form1->Button1Click(nullptr); }));
    open.push_back(Milliseconds([] { Form1->OpenDivision(); }));
    TFormDivision* d = Form1->DivisionForm();
    jump.push_back(Milliseconds([d] { d->ButtonLast->OnClick(nullptr); }));
  }
  const double cm = Median(calcul), om = Median(open), jm = Median(jump);
  std::printf("%-48s %10.3f %10.3f %10.3f %8.2f %8.3f %12.2f\n", c.name, cm, om, jm, om / cm, jm / cm,
              per_bit);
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

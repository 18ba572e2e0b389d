/* sample.cpp -- writes the handout of a division, filled from the window's session as « Enregistrer… » does */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/files.h"
#include "forms/text.h"
#include "window/division_session.h"
#include "window/division_handout.h"
#include "window/handout.h"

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
  s.FlipBit(3);  // the receiver shows a flipped bit
  const std::string failure = forms::WriteFileAtomically(argv[1], HandoutHtml(HandoutOf(s)));
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", forms::Utf8FromAnsi(failure).c_str());
    return 1;
  }
  return 0;
}

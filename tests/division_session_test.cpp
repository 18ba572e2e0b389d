/* division_session_test.cpp -- the « Division pas à pas » window's behaviour, without a display */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calc/generators.h"
#include "tests/ansi_text.h"
#include "tests/reference_crc.h"
#include "window/division_session.h"

namespace {

using Key = DivisionSession::StepKey;

calc::GeneratorSelection Checked(std::initializer_list<std::size_t> options) {
  calc::GeneratorSelection selection{};
  for (std::size_t i : options) selection[i] = true;
  return selection;
}

std::vector<std::string> Summary(const DivisionSession& s) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < s.SummaryLineCount(); ++i) lines.push_back(Utf8(s.SummaryLine(i)));
  return lines;
}

// Counts each notice, so a test sees which fired and how often.
struct Notices {
  int summary = 0, lines = 0, step = 0, receiver = 0;
  explicit Notices(DivisionSession& s) {
    s.OnSummaryChange = [this] { ++summary; };
    s.OnLinesChange = [this] { ++lines; };
    s.OnStepChange = [this] { ++step; };
    s.OnReceiverChange = [this] { ++receiver; };
  }
  std::string Fired() {
    const std::string fired = std::to_string(summary) + std::to_string(lines) + std::to_string(step) +
                              std::to_string(receiver);
    summary = lines = step = receiver = 0;
    return fired;
  }
};

// The textbook example: 1101011011 by x4 + x + 1, typed as « autre » (ten
// steps; quotient 1100001010, remainder 1110).
void UseTenBitsBy10011(DivisionSession& s) {
  s.SetTypedGenerator("x4 + x + 1");
  s.SetGeneratorChoice(DivisionSession::kOtherGenerator);
}
std::unique_ptr<DivisionSession> TenBitsBy10011() {
  auto s = std::make_unique<DivisionSession>("1101011011", calc::GeneratorSelection{});
  UseTenBitsBy10011(*s);
  return s;
}

// --- Opening ---------------------------------------------------------------------------

TEST(DivisionSession, OpensOnTheMainWindowsTextAndCheckedGenerator) {
  struct Case {
    const char* input;
    calc::GeneratorSelection selection;
    int choice;
    const char* generator;
    const char* remainder;
  };
  const Case cases[] = {
      // The main window's own start: nothing checked is CCITT V41.
      {"10010001", {}, 0, "g(x) = x16 + x12 + x5 + 1", "R = 1001 0011 1001 1000"},
      {"10010001", Checked({5}), 5, "g(x) = x15 + x14 + x10 + x8 + x7 + x4 + x3 + 1", "R = 1001 0100 0011 101"},
      // Only one is ever checked there; the first would be the calcul's choice.
      {"10010001", Checked({2, 4}), 2, "g(x) = x12 + x11 + x3 + x2 + x + 1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.generator);
    const DivisionSession s(c.input, c.selection);
    EXPECT_EQ(s.Input(), c.input);
    EXPECT_EQ(s.GeneratorChoice(), c.choice);
    EXPECT_EQ(s.SummaryLine(0), c.generator);
    if (c.remainder) {
      EXPECT_EQ(s.SummaryLine(4), c.remainder);
    }
    EXPECT_EQ(s.CurrentStep(), 0u);
    EXPECT_EQ(s.StepCount(), 8u);
  }
  const std::vector<std::string> items = DivisionSession::GeneratorItems();
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0], "CCITT V41  g(x) = x16 + x12 + x5 + 1");
  EXPECT_EQ(items[6], "autre");
}

TEST(DivisionSession, TheSummaryOfAWorkedExample) {
  const auto s = TenBitsBy10011();
  EXPECT_EQ(Summary(*s), (std::vector<std::string>{
                             "g(x) = x4 + x + 1",
                             "g = 10011 (5 bits), 0x3 (x4 implicite)",
                             "la fenêtre principale refuserait cette saisie : mauvaise saisie pas un multiple de 4",
                             "M = 1101 0110 11 (10 bits)",
                             "Q = 1100 0010 10 (10 bits)",
                             "R = 1110",
                             "M·x4 = Q·g XOR R : vérifié par multiplication",
                         }));
  // A text is listed character by character; a length of 4 gets no note.
  const DivisionSession text("A\xE9 !", Checked({2}));
  EXPECT_EQ(Summary(text), (std::vector<std::string>{
                               "g(x) = x12 + x11 + x3 + x2 + x + 1",
                               "g = 1100000001111 (13 bits), 0x80F (x12 implicite)",
                               "M = 0100 0001 1110 1001 0010 0000 0010 0001 (32 bits)",
                               " 1  A        65  0x41  0100 0001",
                               " 2  é       233  0xE9  1110 1001",
                               " 3  espace   32  0x20  0010 0000",
                               " 4  !        33  0x21  0010 0001",
                               "Q = 0111 1110 1000 0001 0101 0000 1011 1100 (32 bits)",
                               "R = 0110 1101 0100",
                               "M·x12 = Q·g XOR R : vérifié par multiplication",
                           }));
  EXPECT_EQ(reference::RemainderOfBytes(reference::kModels[2], "A\xE9 !"), 0x6D4u);
  EXPECT_THROW(text.SummaryLine(10), std::out_of_range);
}

// --- Stepping ----------------------------------------------------------------------------

TEST(DivisionSession, EachMoveStopsAtTheEnds) {
  struct Case {
    const char* name;
    std::size_t from;
    void (*move)(DivisionSession&);
    std::size_t to;
  };
  const Case cases[] = {
      {"First", 6, [](DivisionSession& s) { s.First(); }, 0},
      {"First at the first", 0, [](DivisionSession& s) { s.First(); }, 0},
      {"Previous", 6, [](DivisionSession& s) { s.Previous(); }, 5},
      {"Previous at the first", 0, [](DivisionSession& s) { s.Previous(); }, 0},
      {"Next", 6, [](DivisionSession& s) { s.Next(); }, 7},
      {"Next at the last", 9, [](DivisionSession& s) { s.Next(); }, 9},
      {"Last", 2, [](DivisionSession& s) { s.Last(); }, 9},
      {"Last at the last", 9, [](DivisionSession& s) { s.Last(); }, 9},
      {"Page Down", 0, [](DivisionSession& s) { s.PageDown(); }, 9},
      {"Page Up", 9, [](DivisionSession& s) { s.PageUp(); }, 0},
      {"step 4", 0, [](DivisionSession& s) { s.GoToStep(3); }, 3},
      {"beyond the last", 0, [](DivisionSession& s) { s.GoToStep(SIZE_MAX); }, 9},
      {"typed 10", 0, [](DivisionSession& s) { s.GoToStep(" 10 "); }, 9},
      {"typed 0", 4, [](DivisionSession& s) { s.GoToStep("0"); }, 4},
      {"typed 11", 4, [](DivisionSession& s) { s.GoToStep("11"); }, 4},
      {"typed 99999999999999999999", 4, [](DivisionSession& s) { s.GoToStep("99999999999999999999"); }, 4},
      {"typed x", 4, [](DivisionSession& s) { s.GoToStep("x"); }, 4},
      {"Left", 4, [](DivisionSession& s) { s.Press(Key::kLeft); }, 3},
      {"Up", 4, [](DivisionSession& s) { s.Press(Key::kUp); }, 3},
      {"Right", 4, [](DivisionSession& s) { s.Press(Key::kRight); }, 5},
      {"Down", 4, [](DivisionSession& s) { s.Press(Key::kDown); }, 5},
      {"Home", 4, [](DivisionSession& s) { s.Press(Key::kHome); }, 0},
      {"End", 4, [](DivisionSession& s) { s.Press(Key::kEnd); }, 9},
      // The view's current line moved by a key or a click: the step follows it.
      {"the view's next line", 4, [](DivisionSession& s) { s.FollowLine(s.CurrentLine() + 1); }, 5},
      {"the view's line before", 4, [](DivisionSession& s) { s.FollowLine(s.CurrentLine() - 1); }, 3},
      {"a row of step 9", 4, [](DivisionSession& s) { s.FollowLine(s.CurrentLine() + 3 * 4 + 2); }, 8},
      {"the ruler", 4, [](DivisionSession& s) { s.FollowLine(0); }, 0},
      {"the remainder's line", 4, [](DivisionSession& s) { s.FollowLine(s.LineCount() - 1); }, 9},
      {"the view's line past the last", 9, [](DivisionSession& s) { s.FollowLine(s.CurrentLine() + 1); }, 9},
      {"Page Down key", 4, [](DivisionSession& s) { s.Press(Key::kPageDown); }, 9},
      {"Page Up key", 4, [](DivisionSession& s) { s.Press(Key::kPageUp); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = TenBitsBy10011();
    s->GoToStep(c.from);
    Notices notices(*s);
    c.move(*s);
    EXPECT_EQ(s->CurrentStep(), c.to);
    // A move fires the step's notice once, and nothing else on so small a division.
    if (c.to != c.from) {
      EXPECT_EQ(notices.Fired(), "0010");
    }
  }
  // Page Down and Up go ten steps at a time on a longer division.
  DivisionSession s(std::string(100, '1'), {});
  s.PageDown();
  s.PageDown();
  EXPECT_EQ(s.CurrentStep(), 20u);
  s.PageUp();
  EXPECT_EQ(s.CurrentStep(), 10u);
}

TEST(DivisionSession, AStepNumberOutOfRangeIsSaid) {
  const auto s = TenBitsBy10011();
  Notices notices(*s);
  s->GoToStep("11");
  EXPECT_EQ(Utf8(s->StepMessage()), "étape de 1 à 10");
  EXPECT_EQ(notices.Fired(), "0010");
  s->GoToStep("12");  // the same message: nothing changes
  EXPECT_EQ(notices.Fired(), "0000");
  s->GoToStep("2");
  EXPECT_EQ(s->StepMessage(), "");
  EXPECT_EQ(s->CurrentStep(), 1u);
  EXPECT_EQ(notices.Fired(), "0010");
}

TEST(DivisionSession, TheStepLineAndTheCurrentLine) {
  const auto s = TenBitsBy10011();
  EXPECT_EQ(Utf8(s->StepLineText()), "Étape 1/10 : bit de tête 1, quotient 1, XOR g(x), reste 1001…");
  EXPECT_EQ(s->CurrentLine(), 4u);
  s->GoToStep(2);
  EXPECT_EQ(Utf8(s->StepLineText()), "Étape 3/10 : bit de tête 0, quotient 0, XOR 0…0, reste 0001…");
  EXPECT_EQ(s->CurrentLine(), 10u);
  EXPECT_EQ(s->ViewLine(s->CurrentLine()), "          00 000");
  EXPECT_EQ(s->CurrentCharacters(), std::make_pair(std::size_t{10}, std::size_t{18}));
  s->Last();
  EXPECT_EQ(Utf8(s->StepLineText()), "Étape 10/10 : bit de tête 0, quotient 0, XOR 0…0, reste 1110");
  EXPECT_EQ(s->CurrentLine(), 31u);
  EXPECT_EQ(s->LineCount(), 34u);

  // The compact layout: a step it leaves out is shown by the next step it keeps.
  Notices notices(*s);
  s->SetCompact(true);
  EXPECT_EQ(notices.Fired(), "0110");
  EXPECT_EQ(s->LineCount(), 16u);
  const std::size_t lines[] = {4, 7, 10, 10, 10, 10, 10, 13, 13, 15};
  for (std::size_t k = 0; k < 10; ++k) {
    s->GoToStep(k);
    EXPECT_EQ(s->CurrentLine(), lines[k]) << k;
  }
  EXPECT_EQ(Utf8(s->ViewLine(15)), "R                   11 10");
  notices.Fired();
  s->SetCompact(true);
  EXPECT_EQ(notices.Fired(), "0000");
}

TEST(DivisionSession, ADividendOfNoMoreThanNBitsHasNoStep) {
  DivisionSession s("", {});
  EXPECT_EQ(s.StepCount(), 0u);
  Notices notices(s);
  for (Key key : {Key::kRight, Key::kEnd, Key::kPageDown, Key::kLeft, Key::kHome}) s.Press(key);
  s.GoToStep(3);
  EXPECT_EQ(notices.Fired(), "0000");
  EXPECT_EQ(Utf8(s.StepLineText()), "aucune étape : le dividende n'a pas plus de 16 bits, il est lui-même le reste");
  EXPECT_EQ(s.CurrentLine(), s.LineCount() - 1);
  EXPECT_EQ(s.SummaryLine(3), "Q =  (0 bits)");
  EXPECT_EQ(s.SummaryLine(4), "R = 0000 0000 0000 0000");
}

// --- « autre » ----------------------------------------------------------------------------

TEST(DivisionSession, ATypedGeneratorIsTakenOrRefusedWithAMessage) {
  struct Case {
    const char* typed;
    const char* generator;  // the summary's first line afterwards
    const char* message;
  };
  const Case cases[] = {
      {"10011", "g(x) = x4 + x + 1", ""},
      {"g(x) = x4 + x + 1", "g(x) = x4 + x + 1", ""},
      {"11", "g(x) = x + 1", ""},
      {"", "g(x) = x16 + x12 + x5 + 1", "générateur vide : tapez des bits (10011) ou un polynôme (x4 + x + 1)"},
      {"0011", "g(x) = x16 + x12 + x5 + 1", "un générateur en bits commence par 1, son terme de plus haut degré"},
      {"x40 + 1", "g(x) = x16 + x12 + x5 + 1", "degré 40 : le générateur doit être de degré 1 à 32"},
      {"x4 + y", "g(x) = x16 + x12 + x5 + 1", "terme « y » illisible : tapez des bits (10011) ou un polynôme (x4 + x + 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DivisionSession s("10010001", {});
    Notices notices(s);
    s.SetTypedGenerator(c.typed);
    EXPECT_EQ(notices.Fired(), "0000");  // read only once « autre » is picked
    s.SetGeneratorChoice(DivisionSession::kOtherGenerator);
    EXPECT_EQ(Utf8(s.SummaryLine(0)), c.generator);
    EXPECT_EQ(Utf8(s.GeneratorMessage()), c.message);
    // A refusal changes the message only; a generator, everything.
    EXPECT_EQ(notices.Fired(), *c.message ? "1000" : "1111");
  }

  // A refused generator keeps the division as it was; a good one replaces it
  // and clears the message; back to the catalogue clears it as well.
  const auto s = TenBitsBy10011();
  Notices notices(*s);
  s->SetTypedGenerator("x^4 + x + 2");
  EXPECT_EQ(s->Division().remainder(), 0xEu);
  EXPECT_FALSE(s->GeneratorMessage().empty());
  EXPECT_EQ(notices.Fired(), "1000");
  s->SetTypedGenerator("x^4 + x + 2 ");  // refused the same way: nothing new to show
  EXPECT_EQ(notices.Fired(), "0000");
  s->SetTypedGenerator("X3 + 1");
  EXPECT_EQ(s->GeneratorMessage(), "");
  EXPECT_EQ(s->Division().width(), 3u);
  EXPECT_EQ(notices.Fired(), "1111");
  s->SetTypedGenerator("?");
  s->SetGeneratorChoice(1);
  EXPECT_EQ(s->GeneratorMessage(), "");
  EXPECT_EQ(s->SummaryLine(0), "g(x) = x16 + x15 + x2 + 1");
  for (int refused : {-1, 8}) s->SetGeneratorChoice(refused);
  EXPECT_EQ(s->GeneratorChoice(), 1);
}

// --- The receiver ---------------------------------------------------------------------------

TEST(DivisionSession, TheReceiverSeesAFlippedBitAndABurst) {
  const auto s = TenBitsBy10011();
  EXPECT_EQ(s->Frame().ToBitString(), "11010110111110");
  EXPECT_TRUE(s->Error().IsZero());
  EXPECT_EQ(Utf8(s->VerdictLine()), "reste 0000 : trame acceptée");

  Notices notices(*s);
  s->FlipBit(2);
  EXPECT_EQ(notices.Fired(), "0001");
  EXPECT_EQ(s->Error().ToBitString(), "00100000000000");
  // x^11 mod x^4 + x + 1 = x^3 + x^2 + x, for the frame and for E alone.
  EXPECT_EQ(Utf8(s->VerdictLine()), "reste 1110 : erreur détectée, trame refusée");
  EXPECT_EQ(s->ErrorAlone().remainder(), 0xEu);
  EXPECT_EQ(s->Received().dividend().ToBitString(), "11110110111110");
  EXPECT_EQ(Utf8(s->ReceivedViewLine(3)), "10011 ) 1111 0110 1111 10");
  EXPECT_EQ(Utf8(s->ErrorViewLine(3)), "10011 ) 0010 0000 0000 00");
  s->FlipBit("3");  // the same bit, as the ruler numbers it
  EXPECT_TRUE(s->Error().IsZero());
  EXPECT_EQ(Utf8(s->VerdictLine()), "reste 0000 : trame acceptée");

  s->AddBurst("3", "4");
  EXPECT_EQ(s->Error().ToBitString(), "00111100000000");
  EXPECT_NE(s->Received().remainder(), 0u);
  EXPECT_EQ(s->Received().remainder(), s->ErrorAlone().remainder());
  s->AddBurst(4, 3);  // added to E: the bits in both go back
  EXPECT_EQ(s->Error().ToBitString(), "00110010000000");
  s->SetErrorPattern("1 0001");  // E(x) = x^4 + 1, at the frame's end
  EXPECT_EQ(s->Error().ToBitString(), "00000000010001");
  s->ClearError();
  EXPECT_TRUE(s->Error().IsZero());
  EXPECT_EQ(notices.Fired(), "0005");

  // A click on a receiver view's line names the frame's column under it.
  EXPECT_EQ(s->ReceiverColumnAt(7), std::nullopt);  // the margin
  EXPECT_EQ(s->ReceiverColumnAt(8), 0u);
  EXPECT_EQ(s->ReceiverColumnAt(12), std::nullopt);  // between two groups
  EXPECT_EQ(s->ReceiverColumnAt(13), 4u);
  EXPECT_EQ(s->ReceiverColumnAt(24), 13u);
  EXPECT_EQ(s->ReceiverColumnAt(25), std::nullopt);  // past the frame
}

TEST(DivisionSession, TheUndetectableErrorIsAccepted) {
  for (int choice = 0; choice < DivisionSession::kOtherGenerator; ++choice) {
    SCOPED_TRACE(choice);
    DivisionSession s("Une trame de plusieurs octets", {});
    s.SetGeneratorChoice(choice);
    s.PickUndetectableError();
    EXPECT_FALSE(s.Error().IsZero());
    EXPECT_NE(s.Received().dividend(), s.Frame());
    EXPECT_NE(Utf8(s.VerdictLine()).find(" : trame acceptée"), std::string::npos) << s.VerdictLine();
    EXPECT_EQ(s.ErrorAlone().remainder(), 0u);
    EXPECT_EQ(s.ReceiverMessage(), "");
  }
  // On the worked example: g = 10011 in the middle of the 14-bit frame.
  const auto s = TenBitsBy10011();
  s->PickUndetectableError();
  EXPECT_EQ(s->Error().ToBitString(), "00001001100000");
  EXPECT_EQ(Utf8(s->VerdictLine()),
            "reste 0000 : trame acceptée alors que E n'est pas nul : erreur non détectée");
}

TEST(DivisionSession, AnErrorOutsideTheFrameIsRefusedWithAMessage) {
  struct Case {
    const char* name;
    void (*request)(DivisionSession&);
    const char* message;
  };
  const Case cases[] = {
      {"bit 15", [](DivisionSession& s) { s.FlipBit("15"); }, "position hors de la trame : de 1 à 14"},
      {"bit 0", [](DivisionSession& s) { s.FlipBit("0"); }, "position illisible : tapez un nombre de 1 à 14"},
      {"column past", [](DivisionSession& s) { s.FlipBit(SIZE_MAX); }, "position hors de la trame : de 1 à 14"},
      {"pattern", [](DivisionSession& s) { s.SetErrorPattern("12"); },
       "motif d'erreur illisible : tapez des bits, 1 pour chaque bit à inverser"},
      {"long pattern", [](DivisionSession& s) { s.SetErrorPattern(std::string(15, '1')); },
       "motif d'erreur plus long que la trame (14 bits)"},
      {"burst past", [](DivisionSession& s) { s.AddBurst("12", "4"); },
       "la rafale dépasse la trame : 14 bits en tout"},
      {"huge burst", [](DivisionSession& s) { s.AddBurst(2, SIZE_MAX); },
       "la rafale dépasse la trame : 14 bits en tout"},
      {"empty burst", [](DivisionSession& s) { s.AddBurst("1", "0"); }, "une rafale a au moins 1 bit"},
      {"burst length", [](DivisionSession& s) { s.AddBurst("1", "-3"); },
       "longueur de la rafale illisible : tapez un nombre de bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = TenBitsBy10011();
    s->FlipBit(0);
    Notices notices(*s);
    c.request(*s);
    EXPECT_EQ(Utf8(s->ReceiverMessage()), c.message);
    EXPECT_EQ(s->Error().ToBitString(), "10000000000000");
    EXPECT_EQ(notices.Fired(), "0001");
    c.request(*s);  // the same refusal again changes nothing
    EXPECT_EQ(notices.Fired(), "0000");
    s->FlipBit(0);  // the next error clears the message
    EXPECT_EQ(s->ReceiverMessage(), "");
  }
  // A frame shorter than g(x) has no room for it.
  DivisionSession empty("", {});
  empty.PickUndetectableError();
  EXPECT_EQ(empty.ReceiverMessage(), "trame trop courte : g(x) a 17 bits, la trame 16");
}

TEST(DivisionSession, ANewMessageOrGeneratorStartsTheReceiverAfresh) {
  const auto s = TenBitsBy10011();
  s->FlipBit(1);
  Notices notices(*s);
  s->SetCompact(true);  // the receiver's views are laid out again
  EXPECT_EQ(notices.Fired(), "0111");
  s->SetInput("1101011011");  // the same text: nothing to do
  EXPECT_EQ(notices.Fired(), "0000");
  s->SetInput("1101");
  EXPECT_EQ(notices.Fired(), "1111");
  EXPECT_EQ(s->Frame().ToBitString(), "11010100");
  EXPECT_TRUE(s->Error().IsZero());
  s->FlipBit(1);
  s->SetGeneratorChoice(2);
  EXPECT_TRUE(s->Error().IsZero());
  EXPECT_EQ(s->Frame().size(), 16u);
}

// --- Exercise mode ------------------------------------------------------------------------

TEST(DivisionSession, AnExerciseWaitsForEachRemainder) {
  const auto s = TenBitsBy10011();
  s->SetCompact(true);  // waits while the exercise shows every step
  Notices notices(*s);
  s->SetExercise(true);
  EXPECT_EQ(notices.Fired(), "1110");
  EXPECT_FALSE(s->CompactEnabled());
  // The first step's subtrahend and rule show; its remainder, Q and R wait.
  EXPECT_EQ(Utf8(s->StepLineText()), "Étape 1/10 : bit de tête 1, quotient 1, XOR g(x), reste à trouver");
  EXPECT_EQ(s->LineCount(), 6u);
  EXPECT_EQ(s->ViewLine(1), "Q            1");
  EXPECT_EQ(s->LineSlice(1, 10, 100), "   1");
  EXPECT_EQ(Utf8(s->SummaryLine(s->SummaryLineCount() - 1)), "Q et R : à trouver pas à pas");
  EXPECT_EQ(s->CopyText(),
            "g(x) = x4 + x + 1\n"
            "g = 10011 (5 bits), 0x3 (x4 implicite)\n"
            "la fen\xEAtre principale refuserait cette saisie : mauvaise saisie pas un multiple de 4\n"
            "M = 1101 0110 11 (10 bits)\n"
            "Q et R : \xE0 trouver pas \xE0 pas\n"
            "\n"
            "           4    8   12\n"
            "Q            1\n"
            "        ____ ____ __vv vv  v : 4 z\xE9ros ajout\xE9s\n"
            "10011 ) 1101 0110 1100 00\n"
            "        1001 1\n"
            "        ------\n");

  // Forward waits for an answer; a malformed one only says how to type it.
  s->Press(Key::kEnd);
  s->Next();
  EXPECT_EQ(s->CurrentStep(), 0u);
  EXPECT_EQ(Utf8(s->StepMessage()), "tapez d'abord le reste de l'étape 1, ou « voir »");
  EXPECT_EQ(notices.Fired(), "0010");
  s->Answer("10 2");
  EXPECT_EQ(s->StepMessage(), "tapez les 4 bits du reste, des 0 et des 1");
  EXPECT_EQ(s->RevealedSteps(), 0u);
  EXPECT_EQ(notices.Fired(), "0010");

  s->Answer("1001");
  EXPECT_EQ(s->StepMessage(), "juste");
  EXPECT_EQ(s->RevealedSteps(), 1u);
  EXPECT_EQ(s->LineCount(), 9u);
  EXPECT_EQ(Utf8(s->StepLineText()), "Étape 1/10 : bit de tête 1, quotient 1, XOR g(x), reste 1001…");
  EXPECT_EQ(notices.Fired(), "0110");
  s->Answer("1001");  // already revealed
  EXPECT_EQ(notices.Fired(), "0000");

  s->Next();
  s->Answer("1111");
  EXPECT_EQ(Utf8(s->StepMessage()), "faux : le reste de l'étape 2 est 0000");
  s->Next();
  s->Reveal();
  EXPECT_EQ(Utf8(s->StepMessage()), "reste de l'étape 3 : 0001");
  EXPECT_EQ(s->RightAnswers(), 1u);
  EXPECT_EQ(s->Answers(), 2u);
  // Back is free, and forward again up to the step that waits.
  s->First();
  s->GoToStep(9);
  EXPECT_EQ(s->CurrentStep(), 3u);

  // The last answer shows Q and R again.
  for (const char* remainder : {"0010", "0101", "1011", "0101", "1010", "0111"}) {
    s->Answer(remainder);
    s->Next();
  }
  notices.Fired();
  s->Answer("1110");
  EXPECT_EQ(notices.Fired(), "1110");
  EXPECT_EQ(s->RightAnswers(), 8u);
  EXPECT_EQ(s->Answers(), 9u);
  EXPECT_EQ(s->SummaryLine(5), "R = 1110");
  EXPECT_EQ(s->LineCount(), 34u);

  // Ended, the compact layout the switch asked for comes back.
  s->SetExercise(false);
  EXPECT_TRUE(s->CompactEnabled());
  EXPECT_EQ(s->LineCount(), 16u);
}

TEST(DivisionSession, AnExerciseStartsAtTheCurrentStepAndOverAfterANewMessage) {
  const auto s = TenBitsBy10011();
  s->GoToStep(4);
  s->SetExercise(true);
  EXPECT_EQ(s->RevealedSteps(), 4u);
  EXPECT_EQ(s->LineCount(), 4 + 3 * 4 + 2u);
  s->Previous();
  EXPECT_EQ(s->CurrentStep(), 3u);
  s->SetInput("11010110");
  EXPECT_EQ(s->CurrentStep(), 0u);
  EXPECT_EQ(s->RevealedSteps(), 0u);
  EXPECT_TRUE(s->Exercise());
}

// --- Copy ---------------------------------------------------------------------------------

TEST(DivisionSession, TheCopyIsTheDivisionAsShown) {
  const auto s = TenBitsBy10011();
  const std::string full = s->CopyText();
  EXPECT_EQ(full.substr(0, 18), "g(x) = x4 + x + 1\n");
  EXPECT_NE(full.find("\n          00 000\n"), std::string::npos);
  EXPECT_NE(full.find("\nR                   11 10\n"), std::string::npos);
  s->SetCompact(true);
  const std::string compact = s->CopyText();
  EXPECT_EQ(compact.find("\n          00 000\n"), std::string::npos);
  EXPECT_NE(compact.find("\nR                   11 10\n"), std::string::npos);

  s->FlipBit(2);
  const std::string receiver = s->ReceiverCopyText();
  EXPECT_EQ(receiver.substr(0, receiver.find('\n')), "reste 1110 : erreur d\xE9tect\xE9" "e, trame refus\xE9" "e");
  EXPECT_NE(receiver.find("\nT = 1111 0110 1111 10 (14 bits)\n"), std::string::npos) << receiver;
  EXPECT_NE(receiver.find("\nE = 0010 0000 0000 00 (14 bits)\n"), std::string::npos) << receiver;
}

// --- Any length ---------------------------------------------------------------------------

// A text of 1,000,000 characters: 8,000,000 message bits, 8,000,000 steps.
TEST(DivisionSession, AMillionCharacterTextOpensAndJumpsToItsLastStep) {
  std::string text(1000000, ' ');
  std::mt19937 rng(16);
  for (char& c : text) c = static_cast<char>(' ' + rng() % 95);
  DivisionSession s(text, {});
  ASSERT_EQ(s.StepCount(), 8000000u);
  const std::uint32_t expected = reference::RemainderOfBytes(reference::kModels[0], text);
  EXPECT_EQ(s.Division().remainder(), expected);

  // The summary lists the characters and writes M and Q cut short.
  EXPECT_EQ(s.SummaryLineCount(), 3 + 1000000 + 3u);
  EXPECT_EQ(s.SummaryLine(2).size(), 4 + 256 + 63 + 2 + 15u);
  EXPECT_EQ(s.SummaryLine(2).substr(s.SummaryLine(2).size() - 16), "\x85 (8000000 bits)");
  EXPECT_EQ(Utf8(s.SummaryLine(1000005)), "M·x16 = Q·g XOR R : vérifié par multiplication");

  // The view's lines stay short where the layout's are millions of characters.
  EXPECT_GT(s.LineLength(3), 9000000u);
  const std::size_t widest = 20 + DivisionSession::kViewColumns * 5 / 4 + 32;
  EXPECT_LE(s.ViewLine(3).size(), widest);
  EXPECT_EQ(s.ViewColumn(), 0u);

  Notices notices(s);
  s.Last();
  EXPECT_EQ(notices.Fired(), "0110");  // the view's columns follow the step
  EXPECT_EQ(s.StepLineText().substr(0, 22), "\xC9tape 8000000/8000000 ");
  EXPECT_EQ(s.CurrentLine(), s.LineCount() - 3);
  EXPECT_EQ(s.ViewColumn() % 64, 0u);
  EXPECT_LE(s.ViewColumn(), 7999999u);
  EXPECT_GE(s.ViewColumn() + DivisionSession::kViewColumns, 8000016u);
  // The last step's subtrahend, in the view, stands where its columns are.
  const std::string row = s.ViewLine(s.CurrentLine());
  EXPECT_LE(row.size(), widest);
  const std::size_t at = row.find_first_not_of(' ');
  const auto position = [](std::size_t column) { return column + column / 4; };
  EXPECT_EQ(at, 20 + position(7999999) - position(s.ViewColumn()));
  EXPECT_EQ(s.ViewLine(s.LineCount() - 1).substr(0, 1), "R");
  EXPECT_EQ(s.LineSlice(s.CurrentLine(), 20 + position(7999999), 4), row.substr(at, 4));
  // A view scrolled to the step's characters finds its rows there.
  const auto [first, last] = s.CurrentCharacters();
  EXPECT_EQ(first, at);
  EXPECT_GE(last - first, 17u);
  EXPECT_LE(last, row.size() + 2);

  // The receiver of the same frame accepts it, and a bit flipped near its end
  // moves its views there.
  EXPECT_EQ(Utf8(s.VerdictLine()), "reste 0000 0000 0000 0000 : trame acceptée");
  s.FlipBit(8000010);
  EXPECT_GT(s.ReceiverViewColumn(), 0u);
  EXPECT_EQ(s.ReceiverColumnAt(20 + position(8000010) - position(s.ReceiverViewColumn())), 8000010u);
  // A view scrolled to the error's characters finds the flipped bit there.
  const auto [error_first, error_last] = s.ReceiverCharacters();
  EXPECT_EQ(error_first, 20 + position(8000010) - position(s.ReceiverViewColumn()));
  EXPECT_EQ(s.ReceiverColumnAt(error_first), 8000010u);
  EXPECT_GT(error_last, error_first);
  EXPECT_NE(s.Received().remainder(), 0u);
  EXPECT_EQ(s.Received().remainder(), s.ErrorAlone().remainder());
}

}  // namespace

/* division_pages_test.cpp -- the division window's register and analysis pages, without a display */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <boost/crc.hpp>

#include "calc/crc_model.h"
#include "calc/division.h"
#include "calc/generators.h"
#include "tests/ansi_text.h"
#include "window/analysis_page.h"
#include "window/division_texts.h"
#include "window/division_session.h"
#include "window/register_page.h"

namespace {

const calc::Divisor kX4X1{0b10011, 4};
const calc::Divisor kCcitt{0x11021, 16};

std::vector<std::string> Utf8Lines(const std::vector<std::string>& lines) {
  std::vector<std::string> utf8;
  for (const std::string& line : lines) utf8.push_back(Utf8(line));
  return utf8;
}

// ---- The register page ----

// The textbook example, 1101011011 by x^4 + x + 1, worked by hand: the
// dividend 11010110110000's first step leaves 1001 (11010 XOR 10011) and the
// remainder is 1110.
TEST(RegisterPage, FollowsTheDivisionsStepWithEitherAlgorithm) {
  RegisterPage page;
  page.Take("1101011011", kX4X1, std::nullopt);
  page.SetStep(1, false);
  // Step 1 is the augmented register's clock 5: the four before fill it.
  EXPECT_EQ(page.ShownClock(), 5u);
  EXPECT_EQ(Utf8Lines(page.Lines()),
            (std::vector<std::string>{
                "Registre à décalage, algorithme augmenté (message puis 4 zéros), g(x) = x4 + x + 1",
                "Top 5/14 : entre 0, sort 1, registre 1001, XOR aux portes x et 1",
                "Registre = reste de l'étape 1",
                "Augmenté, départ 0x0 : R = 0xE, comme le direct à init 0x0",
                "         +-----------------+---------+",
                "         |                 v         v",
                "sort 1 <-+-[1]<-[0]<-[0]<-(+)<-[1]<-(+)<- entre 0",
                "           x3   x2   x1        x0",
            }));
  EXPECT_EQ(Utf8(page.Description()),
            "Top 5/14 : entre 0, sort 1, registre 1001, XOR aux portes x et 1. Registre = reste de l'étape 1.");

  // The direct register takes step k at clock k, with no zeros appended.
  page.SetAlgorithm(RegisterPage::kDirect);
  page.SetStep(5, false);
  EXPECT_EQ(page.ShownClock(), 5u);
  const std::vector<std::string> direct = Utf8Lines(page.Lines());
  ASSERT_GE(direct.size(), 8u);
  EXPECT_EQ(direct[6], "entre 0 ->(+)<-[1]<-[0]<-[0]<-(+)<-[0]<-(+)<- 0");
  EXPECT_EQ(direct[2], "Registre = reste de l'étape 5 XOR bits 6 à 9 du message");
  // Both end on the remainder the division gives: 1110.
  EXPECT_EQ(direct[3], "Direct, init 0x0 : R = 0xE, comme l'augmenté au départ 0x0");
  page.SetStep(10, false);
  EXPECT_NE(Utf8(page.Description()).find("registre 1110"), std::string::npos);
  // A step past the last, or no step at all, shows the register as it ends.
  page.SetStep(0, false);
  EXPECT_EQ(page.ShownClock(), 10u);
}

TEST(RegisterPage, AWaitingExerciseStepIsNotGivenAway) {
  RegisterPage page;
  page.Take("1101011011", kX4X1, std::nullopt);
  page.SetStep(1, true);
  EXPECT_EQ(page.ShownClock(), 4u);
  const std::vector<std::string> lines = Utf8Lines(page.Lines());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "L'étape 1 attend votre réponse : le registre attend avec elle.");
  for (const std::string& line : lines) EXPECT_EQ(line.find("1001"), std::string::npos) << line;
}

// CRC-16/IBM-3740 on "123456789": the direct register at init 0xFFFF gives
// 0x29B1; the augmented one started from the same 0xFFFF gives 0xE5CC
// (CRC-16/SPI-FUJITSU), and from 0x84CF the same 0x29B1.
TEST(RegisterPage, TheSamePresetInBothAlgorithmsGivesTwoPublishedCrcs) {
  const calc::CrcParameters ibm3740{16, 0x1021, 0xFFFF, false, false, 0};
  RegisterPage page;
  page.SetAlgorithm(RegisterPage::kDirect);
  page.Take("123456789", kCcitt, ibm3740);
  page.SetStep(0, false);
  std::vector<std::string> lines = Utf8Lines(page.Lines());
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "Direct, init 0xFFFF : R = 0x29B1, comme l'augmenté au départ 0x84CF");
  EXPECT_EQ(lines[4], "L'augmenté parti de la même valeur 0xFFFF donne R = 0xE5CC, un autre R : le départ compte");

  page.SetAlgorithm(RegisterPage::kAugmented);
  lines = Utf8Lines(page.Lines());
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "Augmenté, départ 0x84CF : R = 0x29B1, comme le direct à init 0xFFFF");
  // The direct register at init 0x84CF is the plain CRC-16 with that init.
  boost::crc_basic<16> direct(0x1021, 0x84CF, 0, false, false);
  direct.process_bytes("123456789", 9);
  char expected[5];
  std::snprintf(expected, sizeof expected, "%04X", static_cast<unsigned>(direct.checksum()));
  EXPECT_EQ(lines[4], std::string("Le direct parti de la même valeur 0x84CF donne R = 0x") + expected +
                              ", un autre R : le départ compte");
}

TEST(RegisterPage, AnInitNoAugmentedPresetGivesIsSaid) {
  // x^4 + x: no x^0 term, so x^n has no inverse and init 0x1 has no preset.
  const calc::CrcParameters odd{4, 0x2, 0x1, false, false, 0};
  RegisterPage page;
  page.Take("1011", calc::Divisor{0b10010, 4}, odd);
  EXPECT_EQ(page.Shown(), nullptr);
  EXPECT_EQ(Utf8Lines(page.Lines()),
            (std::vector<std::string>{"Aucun départ du registre augmenté ne donne l'init 0x1 : g(x) n'a pas de "
                                      "terme 1. Choisissez l'algorithme direct."}));
  page.SetAlgorithm(RegisterPage::kDirect);
  ASSERT_NE(page.Shown(), nullptr);
  EXPECT_EQ(page.Shown()->ClockCount(), 4u);
}

// The view of a page is narrow: sentences are cut at blanks, the picture is not.
TEST(RegisterPage, TheViewCutsTheSentencesAndKeepsThePictureWhole) {
  RegisterPage page;
  page.Take("1101011011", kX4X1, std::nullopt);
  page.SetStep(1, false);
  EXPECT_EQ(Utf8Lines(page.WrappedLines(40)),
            (std::vector<std::string>{
                "Top 5/14 : entre 0, sort 1, registre",
                "  1001, XOR aux portes x et 1",
                "Registre = reste de l'étape 1",
                "Augmenté, départ 0x0 : R = 0xE, comme le",
                "  direct à init 0x0",
                "         +-----------------+---------+",
                "         |                 v         v",
                "sort 1 <-+-[1]<-[0]<-[0]<-(+)<-[1]<-(+)<- entre 0",
                "           x3   x2   x1        x0",
            }));
}

TEST(WrapLine, CutsAtBlanksAndKeepsLongWordsWhole) {
  struct Case {
    const char* line;
    std::size_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", 10, {""}},
      {"court", 10, {"court"}},
      {"un deux trois", 7, {"un deux", "  trois"}},
      {"motbeaucouptroplong x", 5, {"motbeaucouptroplong", "  x"}},
      {"a b c d", 3, {"a b", "  c", "  d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(division_texts::WrapLine(c.line, c.width), c.lines);
  }
}

// ---- The analysis page ----

TEST(AnalysisPage, TheAlgebraAtOnceTheDistancesWhenComputed) {
  AnalysisPage page;
  EXPECT_TRUE(page.Ask(kCcitt, 72));
  EXPECT_FALSE(page.Ask(kCcitt, 72));
  std::vector<std::string> lines = Utf8Lines(page.Lines());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "g(x) = x16 + x12 + x5 + 1, de degré 16");
  EXPECT_EQ(lines[1], "Facteurs irréductibles : (x + 1) \xC2\xB7 (x15 + x14 + x13 + x12 + x4 + x3 + x2 + x + 1)");
  EXPECT_EQ(lines[2], "Non primitif, période 32\xC2\xA0" "767 : deux bits faux à 32\xC2\xA0" "767 bits l'un de "
                      "l'autre passent, plus près ils sont détectés.");
  EXPECT_EQ(lines[3], "x + 1 divise g(x) : toute erreur d'un nombre impair de bits est détectée.");
  EXPECT_EQ(lines.back(), "Distances de Hamming : pas encore calculées.");
  EXPECT_FALSE(page.FirstErrorLine());

  page.Started();
  page.Progress(0.3);
  EXPECT_EQ(Utf8(page.StateLine()), "Distances de Hamming : calcul en cours, 30 %");
  page.Finish(AnalysisPage::Compute(page.Asked(), {}));
  EXPECT_EQ(page.GetState(), AnalysisPage::State::kDone);
  lines = Utf8Lines(page.Lines());
  // The published figures: HD 4 up to 32,751 data bits, HD 2 beyond.
  const std::vector<std::string> table(lines.end() - 4, lines.end());
  EXPECT_EQ(table[0], "Longueur maximale des données pour chaque distance de Hamming :");
  EXPECT_EQ(table[1].rfind("HD 4 : jusqu'à 32\xC2\xA0" "751 bits de données ; à 32\xC2\xA0" "752, 2 bits faux passent : ", 0),
            0u) << table[1];
  EXPECT_EQ(table[3], "HD 2 : à toute longueur");
  const std::size_t first = page.FirstErrorLine().value();
  EXPECT_EQ(lines[first].rfind("Pour ce message (72 bits, trame de 88 bits) : distance de Hamming 4, ", 0), 0u)
      << lines[first];
  EXPECT_EQ(page.CodewordOfLine(first)->Weight(), 4u);
  EXPECT_LE(page.CodewordOfLine(first)->Length(), 88u);
  EXPECT_FALSE(page.CodewordOfLine(lines.size() - 1));
  // Each piece of the narrow view leads back to its whole line, and so to its error.
  const AnalysisPage::Wrapped wrapped = page.WrappedLines(56);
  ASSERT_EQ(wrapped.lines.size(), wrapped.whole.size());
  EXPECT_GT(wrapped.lines.size(), lines.size());
  for (std::size_t i = 0; i < wrapped.lines.size(); ++i) {
    EXPECT_LE(wrapped.lines[i].size(), 56u) << Utf8(wrapped.lines[i]);
    EXPECT_NE(page.Lines()[wrapped.whole[i]].find(wrapped.lines[i].substr(wrapped.lines[i].rfind("  ", 0) == 0 ? 2 : 0)),
              std::string::npos);
  }
}

TEST(AnalysisPage, AnAnswerToAnOldQuestionIsDropped) {
  AnalysisPage page;
  page.Ask(kX4X1, 10);
  page.Started();
  const AnalysisPage::Answer old = AnalysisPage::Compute(page.Asked(), {});
  EXPECT_TRUE(page.Ask(kCcitt, 10));
  page.Finish(old);
  EXPECT_EQ(page.GetState(), AnalysisPage::State::kNone);
  EXPECT_EQ(Utf8(page.Lines().front()), "g(x) = x16 + x12 + x5 + 1, de degré 16");
}

TEST(AnalysisPage, TheSmallTextbookGeneratorsTableReadsAsPublished) {
  AnalysisPage page;
  page.Ask(kX4X1, 10);
  page.Finish(AnalysisPage::Compute(page.Asked(), {}));
  const std::vector<std::string> lines = Utf8Lines(page.Lines());
  // x^15 + 1 is x^4 + x + 1's first weight-2 multiple: its period is 15.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"HD 3 : jusqu'à 11 bits de données ; à 12, 2 bits faux passent : x15 + 1",
                                      "HD 2 : à toute longueur"}));
}

TEST(AnalysisPage, CancelAndFailureAreSaidAndProgressNewsComesByQuarters) {
  AnalysisPage page;
  page.Ask(kCcitt, 100);
  page.Started();
  EXPECT_EQ(Utf8(page.ProgressNews()), "Distances de Hamming : calcul en cours, 0 %");
  page.Progress(0.1);
  EXPECT_EQ(page.ProgressNews(), "");
  page.Progress(0.26);
  EXPECT_EQ(Utf8(page.ProgressNews()), "Distances de Hamming : calcul en cours, 26 %");
  page.Progress(0.2);  // never backwards
  EXPECT_EQ(Utf8(page.StateLine()), "Distances de Hamming : calcul en cours, 26 %");

  std::atomic<bool> cancel{true};
  EXPECT_THROW(AnalysisPage::Compute(page.Asked(), {nullptr, &cancel}), calc::AnalysisCancelled);
  page.Cancelled();
  EXPECT_EQ(Utf8(page.ProgressNews()), "Distances de Hamming : calcul annulé (Analyser pour le reprendre)");
  page.Failed("m\xE9moire");
  EXPECT_EQ(Utf8(page.StateLine()), "Distances de Hamming : le calcul a échoué (mémoire)");
}

// ---- The error the analysis found, in the receiver ----

TEST(DivisionSession, TheAnalysisErrorIsInjectedAndTheCheckMissesIt) {
  DivisionSession s("1101011011", calc::GeneratorSelection{});
  s.SetTypedGenerator("x4 + x + 1");
  // x^4 + x + 1 times x^5 + 1 (worked by hand), in a 14-bit frame.
  s.InjectCodeword(calc::Codeword{{0, 1, 4, 5, 6, 9}});
  EXPECT_EQ(s.Error().ToBitString(), "00001001110011");
  EXPECT_EQ(Utf8(s.VerdictLine()).rfind("reste 0000 : trame acceptée alors que E n'est pas nul", 0), 0u)
      << Utf8(s.VerdictLine());
  // x^15 + 1 needs 16 bits.
  s.InjectCodeword(calc::Codeword{{0, 15}});
  EXPECT_EQ(Utf8(s.ReceiverMessage()), "cette erreur s'étend sur 16 bits, la trame n'en a que 14 : allongez le message");
  EXPECT_EQ(s.Error().ToBitString(), "00001001110011");
}

}  // namespace

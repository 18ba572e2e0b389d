/* analysis_page.h -- the division window's « Analyse du générateur » page: what g detects and misses */
#ifndef VORELK_WINDOW_ANALYSIS_PAGE_H
#define VORELK_WINDOW_ANALYSIS_PAGE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/division.h"
#include "calc/generator_analysis.h"

// The generator of the division shown and the length of its message: its
// algebra at once, then its Hamming distances, which the form computes beside
// the event loop (Compute) and hands back (Finish). A new generator or
// message length is a new question; an answer to an old one is dropped.
//
// Texts are Windows-1252, as the form's controls take them.
class AnalysisPage {
 public:
  struct Question {
    calc::Divisor divisor{0b11, 1};
    std::uint64_t data_bits = 0;  // the message's bits, M (or M') alone
    friend bool operator==(const Question& a, const Question& b) {
      return a.divisor == b.divisor && a.data_bits == b.data_bits;
    }
    friend bool operator!=(const Question& a, const Question& b) { return !(a == b); }
  };
  struct Answer {
    Question question;
    std::vector<calc::DistanceBound> table;
    std::optional<calc::DistanceAt> at_length;  // none for an empty message
    double seconds = 0;
  };
  // The distances, on any thread (it touches no page): the table, then the
  // distance at the question's length, `control.progress` rising from 0 to 1
  // across both. Throws calc::AnalysisCancelled when cancelled.
  static Answer Compute(const Question& question, const calc::AnalysisControl& control);

  enum class State { kNone, kRunning, kDone, kCancelled, kFailed };

  // A new division's generator and message length. Returns whether it is a
  // new question (then the distances are to be computed again: the state goes
  // back to kNone, the algebra is shown at once); the same one changes nothing.
  bool Ask(const calc::Divisor& divisor, std::uint64_t data_bits);
  const Question& Asked() const { return question_; }
  State GetState() const { return state_; }

  // The form started Compute on Asked(), and reports what comes of it.
  void Started();
  void Progress(double fraction);
  // Taken only when it answers the question asked now.
  void Finish(Answer answer);
  void Cancelled();
  void Failed(std::string why);

  // « Distances de Hamming : calcul en cours, 40 % » and the others.
  std::string StateLine() const;
  // What a screen reader is told of the progress: the state line when it
  // changes by a quarter, starts or ends; empty when nothing is news.
  std::string ProgressNews();

  // The page's lines: g and its factors, x + 1, primitivity and period, the
  // burst guarantees, then the distances once computed.
  const std::vector<std::string>& Lines() const { return lines_; }
  // The undetectable error a line names (the distance at the message's
  // length, or a row of the table), none for the others.
  std::optional<calc::Codeword> CodewordOfLine(std::size_t line) const;
  // The first line that names an error, for the view to start on.
  std::optional<std::size_t> FirstErrorLine() const;
  // The lines cut to `width` characters for the page's view, each piece with
  // the index of the line it comes from.
  struct Wrapped {
    std::vector<std::string> lines;
    std::vector<std::size_t> whole;
  };
  Wrapped WrappedLines(std::size_t width) const;
  std::string CopyText() const;

 private:
  void Rebuild();

  Question question_;
  bool asked_ = false;
  calc::GeneratorStructure structure_{};
  State state_ = State::kNone;
  double progress_ = 0;
  int said_quarter_ = -1;
  std::string failure_;
  std::optional<Answer> answer_;
  std::vector<std::string> lines_;
  std::vector<std::optional<calc::Codeword>> line_errors_;
};

// An error as a polynomial, the highest power first: « x91639 + x41678 + 1 ».
std::string CodewordText(const calc::Codeword& codeword);

#endif

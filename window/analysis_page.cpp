/* analysis_page.cpp -- the division window's « Analyse du générateur » page */
#include "window/analysis_page.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "calc/french.h"
#include "calc/generator_text.h"
#include "window/division_texts.h"

using calc::Ansi;
using calc::Counted;
using calc::FrenchNumber;

namespace {

// French keeps the singular for 0 as well as 1: "0 bit", "1 bit", then "2 bits".
std::string Bits(std::uint64_t count) { return FrenchNumber(count) + (count < 2 ? " bit" : " bits"); }

}  // namespace

// Walks the exponents from the back, so the highest power comes first as long as they are stored
// in ascending order: {0, 1, 5} gives "x5 + x + 1". With no exponents the text is empty.
std::string CodewordText(const calc::Codeword& codeword) {
  std::string text;
  for (auto e = codeword.exponents.rbegin(); e != codeword.exponents.rend(); ++e) {
    if (!text.empty()) text += " + ";
    text += *e == 0 ? std::string("1") : *e == 1 ? std::string("x") : "x" + std::to_string(*e);
  }
  return text;
}

// Works only from its arguments and returns the question inside the answer, which is how Finish
// can tell a late answer from a current one.
AnalysisPage::Answer AnalysisPage::Compute(const Question& question, const calc::AnalysisControl& control) {
  const auto start = std::chrono::steady_clock::now();
  Answer answer;
  answer.question = question;
  // The table takes most of the time; the distance at one length reuses little of it.
  const auto part = [&control](double from, double to) {
    // The cancel handle goes unchanged to both parts, so one request stops whichever is running.
    calc::AnalysisControl scaled{nullptr, control.cancel};
    // Maps a part's own 0 to 1 onto its share of the whole: halfway through the second part, 0.8 +
    // 0.2 * 0.5 reports 0.9. With no callback given, the scaled one stays empty too.
    if (control.progress) scaled.progress = [&control, from, to](double f) { control.progress(from + (to - from) * f); };
    return scaled;
  };
  answer.table = calc::DistanceTable(question.divisor, part(0.0, 0.8));
  // An empty message leaves at_length unset, which Rebuild turns into its own line; progress then
  // jumps from 0.8 to the final 1.0.
  if (question.data_bits != 0) {
    answer.at_length = calc::DistanceAtLength(question.divisor, question.data_bits, part(0.8, 1.0));
  }
  if (control.progress) control.progress(1.0);
  answer.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return answer;
}

bool AnalysisPage::Ask(const calc::Divisor& divisor, std::uint64_t data_bits) {
  const Question question{divisor, data_bits};
  if (asked_ && question == question_) return false;
  // Worked out before any member changes, so an exception here leaves the page on its former
  // question.
  calc::GeneratorStructure structure = calc::AnalyseStructure(divisor);
  question_ = question;
  structure_ = std::move(structure);
  asked_ = true;
  // Leaving kRunning makes Progress and Cancelled ignore reports from a computation still under
  // way for the old question.
  state_ = State::kNone;
  progress_ = 0;
  said_quarter_ = -1;
  failure_.clear();
  answer_.reset();
  Rebuild();
  return true;
}

void AnalysisPage::Started() {
  state_ = State::kRunning;
  progress_ = 0;
  said_quarter_ = -1;
  Rebuild();
}

void AnalysisPage::Progress(double fraction) {
  // Written as a negated >= so that a NaN is dropped along with a value that would move the
  // progress backwards. No Rebuild is needed, since only StateLine shows the percentage.
  if (state_ != State::kRunning || !(fraction >= progress_)) return;
  progress_ = std::min(fraction, 1.0);
}

void AnalysisPage::Finish(Answer answer) {
  // Compares questions rather than states: a result for a former generator or length must not
  // appear under the present one.
  if (!asked_ || answer.question != question_) return;
  answer_ = std::move(answer);
  state_ = State::kDone;
  Rebuild();
}

void AnalysisPage::Cancelled() {
  // A cancellation reported after the answer was taken must not hide the finished result.
  if (state_ != State::kRunning) return;
  state_ = State::kCancelled;
  Rebuild();
}

void AnalysisPage::Failed(std::string why) {
  state_ = State::kFailed;
  failure_ = std::move(why);
  Rebuild();
}

std::string AnalysisPage::StateLine() const {
  switch (state_) {
    case State::kNone: return asked_ ? Ansi("Distances de Hamming : pas encore calculées (Analyser)") : std::string();
    case State::kRunning:
      // Rounded down, so 0.999 still reads 99 % and 100 % appears only at the end.
      return Ansi("Distances de Hamming : calcul en cours, ") +
             std::to_string(static_cast<int>(std::floor(progress_ * 100))) + " %";
    case State::kDone: {
      // answer_ is set here: only Finish enters kDone, right after storing it, and Ask clears both
      // together.
      const long ms = std::lround(answer_->seconds * 1000);
      std::string line =
          Ansi("Distances de Hamming calculées en ") + FrenchNumber(static_cast<std::uint64_t>(ms)) + " ms";
      if (answer_->at_length) line += " : HD " + std::to_string(answer_->at_length->distance) + " pour ce message";
      return line;
    }
    case State::kCancelled: return Ansi("Distances de Hamming : calcul annulé (Analyser pour le reprendre)");
    case State::kFailed: return Ansi("Distances de Hamming : le calcul a échoué (") + failure_ + ")";
  }
  return {};
}

std::string AnalysisPage::ProgressNews() {
  // Running gives 0 to 4 (0.6 gives 2), while the other states give 10 or more (kDone gives 12),
  // so a change of state never looks like a quarter already announced.
  const int quarter = state_ == State::kRunning ? static_cast<int>(progress_ * 4) : 10 + static_cast<int>(state_);
  if (quarter == said_quarter_) return {};
  said_quarter_ = quarter;
  return StateLine();
}

// Rewrites the whole page from the question, structure and answer. Everything is built in local
// vectors and moved in at the end, so a failure midway keeps the old lines.
void AnalysisPage::Rebuild() {
  std::vector<std::string> lines;
  std::vector<std::optional<calc::Codeword>> errors;
  // The one way to add a line: it pushes to both vectors, so an index into lines_ is valid in
  // line_errors_ too.
  const auto add = [&](std::string line, std::optional<calc::Codeword> error = std::nullopt) {
    lines.push_back(std::move(line));
    errors.push_back(std::move(error));
  };
  if (asked_) {
    const calc::Divisor& g = question_.divisor;
    const calc::GeneratorStructure& s = structure_;
    add("g(x) = " + calc::PolynomialText(g) + Ansi(", de degré ") + std::to_string(g.degree));
    add(Ansi(s.irreducible ? "Irréductible : " : "Facteurs irréductibles : ") + calc::FactorsText(s));
    std::string order = s.primitive ? Ansi("Primitif") : Ansi("Non primitif");
    order += Ansi(", période ") + FrenchNumber(s.period) + Ansi(" : deux bits faux à ") + FrenchNumber(s.period) +
             Ansi(" bits l'un de l'autre passent, plus près ils sont détectés.");
    // When x divides g as many times as its degree, g is a bare power of x, and the sentence about
    // the period is replaced outright.
    if (s.x_multiplicity == g.degree) order = Ansi("g(x) n'est qu'une puissance de x : il n'a pas de période.");
    add(order);
    for (std::string& line : calc::GuaranteeLines(g, s)) add(std::move(line));
    add("");
    // Cancelled and failed computations also read as not yet calculated here; StateLine tells them
    // apart.
    if (!answer_) {
      add(Ansi("Distances de Hamming : ") +
          (state_ == State::kRunning ? Ansi("calcul en cours…") : Ansi("pas encore calculées.")));
    } else {
      // The frame is the data followed by the check bits: 100 data bits with a degree of 16 make
      // 116.
      const std::uint64_t frame = question_.data_bits + g.degree;
      if (answer_->at_length) {
        const calc::DistanceAt& at = *answer_->at_length;
        // A distance of 4 means that errors of 3 bits or fewer are detected and that some error of
        // 4 bits passes; that error is kept with the line.
        add(Ansi("Pour ce message (") + Bits(question_.data_bits) + Ansi(", trame de ") + Bits(frame) +
                Ansi(") : distance de Hamming ") + std::to_string(at.distance) + Ansi(", toute erreur de ") +
                Counted(at.distance - 1, "bit", "bits") + Ansi(" ou moins est détectée ; celle-ci de ") +
                Counted(at.distance, "bit", "bits") + Ansi(" passe : ") + CodewordText(at.error),
            at.error);
      } else {
        add(Ansi("Message vide : pas de distance à calculer pour lui."));
      }
      add(Ansi("Longueur maximale des données pour chaque distance de Hamming :"));
      for (const calc::DistanceBound& row : answer_->table) {
        std::string line = "HD " + std::to_string(row.distance) + " : ";
        // No maximum means that the distance holds at every length, so there is no error to show.
        if (!row.max_data_bits) {
          add(line + Ansi("à toute longueur"));
          continue;
        }
        // The distance holds up to max data bits; the row's error passes from one bit more, hence
        // max + 1 in the text.
        const std::uint64_t max = *row.max_data_bits;
        line += Ansi("jusqu'à ") + Bits(max) + Ansi(" de données ; à ") + FrenchNumber(max + 1) + ", " +
                Counted(row.error.Weight(), "bit faux passe", "bits faux passent") + " : " + CodewordText(row.error);
        add(std::move(line), row.error);
      }
    }
  }
  lines_ = std::move(lines);
  line_errors_ = std::move(errors);
}

std::optional<calc::Codeword> AnalysisPage::CodewordOfLine(std::size_t line) const {
  if (line >= line_errors_.size()) return std::nullopt;
  return line_errors_[line];
}

// The line for the message's own length is added before the table, so it wins when it exists.
std::optional<std::size_t> AnalysisPage::FirstErrorLine() const {
  for (std::size_t i = 0; i < line_errors_.size(); ++i) {
    if (line_errors_[i]) return i;
  }
  return std::nullopt;
}

// Each piece records its source line in whole, so a line picked in the wrapped view can be looked
// up with CodewordOfLine.
AnalysisPage::Wrapped AnalysisPage::WrappedLines(std::size_t width) const {
  Wrapped wrapped;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    for (std::string& piece : division_texts::WrapLine(lines_[i], width)) {
      wrapped.lines.push_back(std::move(piece));
      wrapped.whole.push_back(i);
    }
  }
  return wrapped;
}

std::string AnalysisPage::CopyText() const {
  std::string text = StateLine() + "\n";
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

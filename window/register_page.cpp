/* register_page.cpp -- the division window's « Registre à décalage » page */
#include "window/register_page.h"

#include <utility>

#include "calc/bit_vector.h"
#include "calc/french.h"
#include "calc/variant_division.h"
#include "window/division_texts.h"

using calc::Ansi;
using calc::RegisterAlgorithm;

// Keeps one division's inputs with the shift registers built from them, and writes the register at
// the current step as text. Take and SetAlgorithm rebuild the registers, SetStep only moves along
// them, and whatever they change ends in Place, which turns the step into the clock the text
// methods read. Lines composes the full text, which WrappedLines and CopyText reshape. Until the
// first Take there is no register and the text is empty.
std::vector<std::string> RegisterPage::AlgorithmItems() {
  return {Ansi("augmenté : M puis n zéros, comme la division"),
          Ansi("direct : chaque bit XOR en tête, sans zéros")};
}

// Reads the page's inputs but takes the algorithm as an argument, so a caller can build for a
// choice it has not stored yet.
RegisterPage::Registers RegisterPage::Build(int algorithm) const {
  Registers built;
  if (!taken_) return built;
  const RegisterAlgorithm shown =
      algorithm == kDirect ? RegisterAlgorithm::kDirect : RegisterAlgorithm::kAugmented;
  const RegisterAlgorithm other =
      algorithm == kDirect ? RegisterAlgorithm::kAugmented : RegisterAlgorithm::kDirect;
  const calc::BitVector message = calc::BitVector::FromMessageText(input_);
  if (!variant_) {
    built.shown.emplace(shown, divisor_, message, 0);
    return built;
  }
  built.shown = calc::ShiftRegister::OfVariant(shown, *variant_, message);
  const std::uint32_t start = built.shown ? built.shown->preset() : variant_->init;
  // From a start of zero both algorithms reach the same remainder, so the second register is built
  // only when there is a difference to show.
  if (start != 0) built.same_start.emplace(other, divisor_, calc::EnteringBits(*variant_, message), start);
  return built;
}

void RegisterPage::Take(const std::string& input, const calc::Divisor& divisor,
                        const std::optional<calc::CrcParameters>& variant) {
  // Build reads its inputs from members, so a temporary page holds the new ones: if building
  // throws, this page keeps its old inputs and registers together. The algorithm chosen earlier
  // carries over.
  RegisterPage next;
  next.input_ = input;
  next.divisor_ = divisor;
  next.variant_ = variant;
  next.taken_ = true;
  auto registers = std::make_shared<const Registers>(next.Build(algorithm_));
  input_ = std::move(next.input_);
  divisor_ = divisor;
  variant_ = variant;
  taken_ = true;
  registers_ = std::move(registers);
  step_ = 0;
  waiting_ = false;
  Place();
}

void RegisterPage::SetAlgorithm(int algorithm) {
  if (algorithm != kAugmented && algorithm != kDirect) return;
  if (algorithm == algorithm_) return;
  // Built before either member changes, so a throw leaves the old algorithm with its own
  // registers. The step stays, but its clock must be placed again for the new register.
  auto registers = std::make_shared<const Registers>(Build(algorithm));
  registers_ = std::move(registers);
  algorithm_ = algorithm;
  Place();
}

void RegisterPage::SetStep(std::size_t step, bool waiting) {
  step_ = step;
  waiting_ = waiting;
  Place();
}

void RegisterPage::Place() {
  const calc::ShiftRegister* reg = Shown();
  if (!reg) {
    clock_ = 0;
    return;
  }
  // No step (an empty message): the register as it ends.
  if (step_ == 0 || step_ > reg->message().size()) {
    clock_ = reg->ClockCount();
    return;
  }
  // Steps count from 1 here and from 0 in ClockOfStep: step 3 asks for index 2. While an answer is
  // awaited the clock stays one earlier, so the picture doesn't give the result away.
  clock_ = reg->ClockOfStep(step_ - 1) - (waiting_ ? 1 : 0);
}

// The pointer leads into registers_, so don't keep it across a Take or SetAlgorithm, which replace
// them.
const calc::ShiftRegister* RegisterPage::Shown() const {
  return registers_ && registers_->shown ? &*registers_->shown : nullptr;
}

std::vector<std::string> RegisterPage::Lines() const {
  std::vector<std::string> lines;
  const calc::ShiftRegister* reg = Shown();
  if (!reg) {
    if (taken_) {
      lines.push_back(Ansi("Aucun départ du registre augmenté ne donne l'init ") +
                      calc::HexOfWidth(variant_ ? variant_->init : 0, divisor_.degree) +
                      Ansi(" : g(x) n'a pas de terme 1. Choisissez l'algorithme direct."));
    }
    return lines;
  }
  // RegisterText's lines: the heading, the picture, then the clock, the match
  // and the equivalence; the sentences come first here, before the picture.
  std::vector<std::string> text;
  const std::string copy = calc::RegisterText(*reg, clock_);
  // Each line must end with a newline, the last included: "a\nb\n" moves begin from 0 to 2 to 4,
  // the size, and stops.
  for (std::size_t begin = 0; begin < copy.size();) {
    const std::size_t end = copy.find('\n', begin);
    text.push_back(copy.substr(begin, end - begin));
    begin = end + 1;
  }
  // Must be counted at the same clock as the copy. With 5 picture lines in 9, the picture is 1 to
  // 5 and the sentences 6 to 8.
  const std::size_t picture = calc::RegisterPicture(*reg, clock_).size();
  lines.push_back(text.front());
  if (waiting_) {
    lines.push_back(Ansi("L'étape ") + std::to_string(step_) + Ansi(" attend votre réponse : le registre attend avec elle."));
  }
  lines.insert(lines.end(), text.begin() + 1 + static_cast<std::ptrdiff_t>(picture), text.end());
  if (const auto& other = registers_->same_start) {
    const unsigned n = reg->width();
    const bool augmented = other->algorithm() == RegisterAlgorithm::kAugmented;
    lines.push_back(std::string(augmented ? Ansi("L'augmenté") : std::string("Le direct")) +
                    Ansi(" parti de la même valeur ") + calc::HexOfWidth(other->preset(), n) + " donne R = " +
                    calc::HexOfWidth(other->Result(), n) +
                    (other->Result() == reg->Result() ? Ansi(", le même R") : Ansi(", un autre R : le départ compte")));
  }
  lines.insert(lines.end(), text.begin() + 1, text.begin() + 1 + static_cast<std::ptrdiff_t>(picture));
  return lines;
}

std::vector<std::string> RegisterPage::WrappedLines(std::size_t width) const {
  const std::vector<std::string> lines = Lines();
  const calc::ShiftRegister* reg = Shown();
  const std::size_t picture = reg ? calc::RegisterPicture(*reg, clock_).size() : 0;
  std::vector<std::string> wrapped;
  // With a register, the heading is left out.
  for (std::size_t i = reg ? 1 : 0; i < lines.size(); ++i) {
    // Lines puts the picture last, and wrapping would break its columns: of 12 lines with 5 of
    // picture, indexes 7 to 11 pass whole.
    if (i + picture >= lines.size()) {
      wrapped.push_back(lines[i]);
      continue;
    }
    for (std::string& piece : division_texts::WrapLine(lines[i], width)) wrapped.push_back(std::move(piece));
  }
  return wrapped;
}

std::string RegisterPage::Description() const {
  const calc::ShiftRegister* reg = Shown();
  if (!reg) return Lines().empty() ? std::string() : Lines().front();
  return calc::ClockLine(*reg, clock_) + ". " + calc::MatchLine(*reg, clock_) + ".";
}

std::string RegisterPage::CopyText() const {
  std::string text;
  for (const std::string& line : Lines()) text += line + "\n";
  return text;
}

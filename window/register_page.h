/* register_page.h -- the division window's « Registre à décalage » page: the register beside the division */
#ifndef VORELK_WINDOW_REGISTER_PAGE_H
#define VORELK_WINDOW_REGISTER_PAGE_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/crc_model.h"
#include "calc/division.h"
#include "calc/shift_register.h"

// The shift register that computes the division shown, at the clock that
// matches the division's current step: the step's clock has just run, so the
// cells hold what the step's remainder row shows (the augmented register) or
// that row XOR the message bits not yet taken in (the direct one). While an
// exercise waits for a step's answer, the register waits before that clock,
// so that it does not give the answer away.
//
// Texts are Windows-1252, as the form's controls take them.
class RegisterPage {
 public:
  static std::vector<std::string> AlgorithmItems();
  static constexpr int kAugmented = 0;
  static constexpr int kDirect = 1;

  // A new division: the message as typed, its generator and the variant it was
  // divided as (none: the textbook division, a register starting at 0). Throws
  // what building the registers throws (memory), leaving the page as it was.
  void Take(const std::string& input, const calc::Divisor& divisor,
            const std::optional<calc::CrcParameters>& variant);
  int Algorithm() const { return algorithm_; }
  // kAugmented or kDirect; anything else is ignored.
  void SetAlgorithm(int algorithm);

  // The division's current step (from 1; 0 when it has none) and whether an
  // exercise waits for its answer.
  void SetStep(std::size_t step, bool waiting);

  // The register shown, none before Take or when no augmented register gives
  // the variant's init (Lines() then says so).
  const calc::ShiftRegister* Shown() const;
  // The clock shown: 0 to Shown()->ClockCount().
  std::size_t ShownClock() const { return clock_; }

  // The text equivalent, a line each: the heading, the clock, what the cells
  // are in the division, the equivalence of the two algorithms, what the
  // other one gives from the same start, then the ASCII picture.
  std::vector<std::string> Lines() const;
  // The same for a view `width` characters wide, under the picture and its
  // label: no heading, the sentences cut at their blanks, the picture's lines whole.
  std::vector<std::string> WrappedLines(std::size_t width) const;
  // What a screen reader is told of the picture: the clock and the match.
  std::string Description() const;
  // Lines() ending in "\n" each.
  std::string CopyText() const;

 private:
  struct Registers {
    std::optional<calc::ShiftRegister> shown;
    // The other algorithm started from the same value, when that start is not
    // 0 (then both agree): the presets alone do not make the same R.
    std::optional<calc::ShiftRegister> same_start;
  };
  Registers Build(int algorithm) const;
  void Place();

  std::string input_;
  calc::Divisor divisor_{0b11, 1};
  std::optional<calc::CrcParameters> variant_;
  bool taken_ = false;
  int algorithm_ = kAugmented;
  std::shared_ptr<const Registers> registers_;
  std::size_t step_ = 0;
  bool waiting_ = false;
  std::size_t clock_ = 0;
};

#endif

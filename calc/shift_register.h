/* shift_register.h -- the shift register that divides as hardware does: its cells, its gates, clock by clock */
#ifndef VORELK_CALC_SHIFT_REGISTER_H
#define VORELK_CALC_SHIFT_REGISTER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/crc_model.h"
#include "calc/division.h"

namespace calc {

// The register of a generator g of degree n has n cells; cell i holds the
// coefficient of x^i, so its value reads as the remainder does, cell n - 1
// first. At each clock every cell takes the one below it, cell n - 1's bit
// leaves, and a XOR gate stands before cell i for each term x^i of g below x^n:
// it adds the feedback bit into what cell i takes, which subtracts g once.
//
// The two algorithms of the literature, on M (the bits as they enter: a
// variant's EnteringBits) and a register that starts at `preset`:
//
// - kAugmented: M then n zeros enter cell 0 (through the x^0 gate when g has
//   one); the feedback is the bit leaving. It is the long division itself.
//   With D the division of I·x^|M| ⊕ M·x^n, I = DirectInit(g, preset)
//   (Division::OfMessage when the preset is 0; VariantDividend's otherwise):
//     State(n + k) == D.RemainderBefore(k) for 0 <= k <= |M|, so clock n + k + 1
//     is D's step k: what enters is the bit it brings down (column k + n), what
//     leaves is its quotient bit, and State(n + k + 1) == D.Row(k).remainder.
//   The first n clocks match no row of D: the register fills, State(c) =
//   (preset·x^c ⊕ M[0, c)) mod g; with the preset 0 it holds M's first c bits
//   and no gate fires. (Every State(c) is RemainderBefore(c) of the division of
//   the preset's n bits followed by M·x^n.)
// - kDirect: no zeros; each bit of M is XORed with the bit leaving and that
//   feedback drives the gates; nothing enters cell 0 but its gate. It is the
//   protocols' register, init = preset, R = (init·x^|M| ⊕ M·x^n) mod g as
//   CrcParameters says. With D as above for I = preset, D.StepCount() == |M|:
//     clock k + 1 is D's step k, and its feedback is quotient bit k (the gates
//     fire when the step subtracts g);
//     State(k) == D.RemainderBefore(k) ⊕ M[k, k + n) (the n message bits from
//     k, zeros past M's end): the bits the division has brought down and not
//     yet divided, which the direct register takes in only as they reach the
//     top. So State(k) is (init·x^k ⊕ M[0, k)·x^n) mod g, the CRC register of
//     M's first k bits.
//
// Their equivalence: with I = DirectInit(g, P), the direct register at init I
// after clock k equals the augmented one at preset P after clock k + n, XOR
// M[k, k + n); after the last clocks (k = |M|) they hold the same R. Presets
// alone do not agree: with 0xFFFF on "123456789" by 0x1021 the augmented
// register gives 0xE5CC and the direct one 0x29B1; DirectInit maps 0xFFFF to
// 0x1D0F, AugmentedPreset maps 0xFFFF back to 0x84CF.
enum class RegisterAlgorithm { kAugmented, kDirect };

// One clock, numbered from 1.
struct RegisterClock {
  std::size_t clock;
  std::uint32_t before;  // the cells before the clock
  bool entering;         // what enters: into cell 0 (augmented) or into the top XOR (direct)
  bool leaving;          // the bit cell n - 1 pushes out
  bool feedback;         // what the gates add: leaving (augmented), leaving XOR entering (direct)
  std::uint32_t after;   // the cells after it
};

// The register's every clock on a message of any length, computed when asked:
// it keeps the message and the cells every kCheckpointClocks clocks (4 bytes a
// checkpoint), and any clock is recomputed from the nearest one with at most
// that many steps.
class ShiftRegister {
 public:
  static constexpr std::size_t kCheckpointClocks = 64;

  // The preset's bits above n are ignored. Throws std::invalid_argument for a
  // generator of a degree outside 1 to 32 or without its x^n term.
  ShiftRegister(RegisterAlgorithm algorithm, Divisor divisor, BitVector message, std::uint32_t preset = 0);

  // A protocol's variant on a message as typed: the bits enter as EnteringBits
  // makes them (std::invalid_argument for refin on bits that are not whole
  // bytes); the direct register starts at init and the augmented one at
  // AugmentedPreset(init), so that both end on the variant's R, refout(R) ⊕
  // xorout is its CRC, and their clocks match its division (VariantDividend)
  // as said above. None for the augmented one when no preset gives init.
  static std::optional<ShiftRegister> OfVariant(RegisterAlgorithm algorithm, const CrcParameters& parameters,
                                                const BitVector& message);

  RegisterAlgorithm algorithm() const { return algorithm_; }
  const Divisor& divisor() const { return divisor_; }
  unsigned width() const { return divisor_.degree; }
  const BitVector& message() const { return message_; }
  std::uint32_t preset() const { return preset_; }

  // Bit i set when a gate stands before cell i (g has x^i, i < n).
  std::uint32_t Gates() const;
  // The same powers, the highest first: {12, 5, 0} for 0x1021.
  std::vector<unsigned> GateTerms() const;

  // |M| + n (augmented) or |M| (direct).
  std::size_t ClockCount() const;
  // The cells after `clock` clocks (0 gives the preset), 0 <= clock <=
  // ClockCount(); throws std::out_of_range beyond.
  std::uint32_t State(std::size_t clock) const;
  // 1 <= clock <= ClockCount(); throws std::out_of_range otherwise.
  RegisterClock Clock(std::size_t clock) const;
  // State(ClockCount()): R, before any refout and xorout.
  std::uint32_t Result() const { return result_; }

  // The init of the division D whose steps the clocks match (above): the
  // preset for kDirect, DirectInit of it for kAugmented.
  std::uint32_t DivisionInit() const;
  // The step of D that `clock` takes (none for clock 0 and the augmented
  // register's first n clocks), and the clock that takes step k < |M|.
  std::optional<std::size_t> StepOfClock(std::size_t clock) const;
  std::size_t ClockOfStep(std::size_t step) const;

 private:
  RegisterClock Step(std::size_t clock, std::uint32_t r) const;
  bool EnteringBit(std::size_t clock) const;

  RegisterAlgorithm algorithm_;
  Divisor divisor_;
  BitVector message_;
  std::uint32_t preset_;
  std::uint32_t mask_;
  std::vector<std::uint32_t> checkpoints_;  // State(i * kCheckpointClocks)
  std::uint32_t result_ = 0;
};

// The direct register's init that does what `augmented_preset` does in the
// augmented register: preset·x^n mod g (0xFFFF -> 0x1D0F for 0x1021).
std::uint32_t DirectInit(const Divisor& divisor, std::uint32_t augmented_preset);
// A preset that makes the augmented register do what `direct_init` does in the
// direct one; none when there is none, which happens only for a g without its
// x^0 term (x^n then has no inverse modulo g, and the preset need not be unique).
std::optional<std::uint32_t> AugmentedPreset(const Divisor& divisor, std::uint32_t direct_init);

// Clock `clock` in one line for a screen reader and the copy (Windows-1252),
// cells grouped by four from cell 0 as the hexadecimal digits go:
//   « Top 5/14 : entre 0, sort 1, registre 1001, XOR aux portes x et 1 »
//   « Top 1/10 : entre 1, sort 0, rétroaction 1, registre 0011, XOR aux portes x et 1 » (direct)
// « portes au repos » when the feedback is 0; clock 0 gives
// « Départ : registre 0000 ». Throws std::out_of_range past ClockCount().
std::string ClockLine(const ShiftRegister& reg, std::size_t clock);

// What the cells after `clock` are in the division D (above), in one line:
//   « Registre = reste de l'étape 6 » (augmented, clock n + 6),
//   « Registre = reste de l'étape 3 XOR bits 4 à 7 du message » (direct, clock 3, n = 4),
//   « Registre = bits 1 à 4 du dividende, d'où part l'étape 1 » (augmented, clock n),
//   « Registre = init, valeur de départ » (direct, clock 0),
//   « Le registre se remplit : aucune étape encore » (augmented, clock < n).
// Throws std::out_of_range past ClockCount().
std::string MatchLine(const ShiftRegister& reg, std::size_t clock);

// The register after `clock` as an ASCII picture (the window's texts are
// Windows-1252, which has no box drawing), cell n - 1 on the left: the
// feedback line runs above to a "v" over each gate "(+)", the clock's bits
// label the arrows out and in (not at clock 0), a last line names the cells.
// x^4 + x + 1 on 1101011011, after clock 5, augmented then direct:
//            +-----------------+---------+
//            |                 v         v
//   sort 1 <-+-[1]<-[0]<-[0]<-(+)<-[1]<-(+)<- entre 0
//              x3   x2   x1        x0
//
//              +-------------------+---------+
//              |                   v         v
//   entre 0 ->(+)<-[1]<-[0]<-[0]<-(+)<-[0]<-(+)<- 0
//                  x3   x2   x1        x0
// No trailing blanks; a generator with no gate has no feedback lines.
std::vector<std::string> RegisterPicture(const ShiftRegister& reg, std::size_t clock);

// The register's result and the other algorithm's start that gives it, in one
// line (0x1021 on "123456789"):
//   « Augmenté, départ 0xFFFF : R = 0xE5CC, comme le direct à init 0x1D0F »
//   « Direct, init 0xFFFF : R = 0x29B1, comme l'augmenté au départ 0x84CF »
// or « …, qu'aucun départ de l'augmenté ne donne » (AugmentedPreset's none).
std::string EquivalenceLine(const ShiftRegister& reg);

// The copy of the register at `clock`: a line naming the algorithm and g, the
// picture, the clock's line, its match line and the equivalence line, each
// ending in "\n".
std::string RegisterText(const ShiftRegister& reg, std::size_t clock);

}  // namespace calc

#endif

/* division.h -- the long division behind a remainder, step by step, for messages of any length */
#ifndef VORELK_CALC_DIVISION_H
#define VORELK_CALC_DIVISION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/register_step.h"

namespace calc {

// Texts made here are Windows-1252, one byte a character, as the window's fields
// take them (calc/french.h turns the sources' UTF-8 into it).

// A generator of degree n = 1 to 32 with every term, x^n included (bit n of
// `bits`, so the 33-bit Ethernet generator fits where the register drops x^32).
struct Divisor {
  std::uint64_t bits;
  unsigned degree;

  friend bool operator==(const Divisor& a, const Divisor& b) {
    return a.bits == b.bits && a.degree == b.degree;
  }
};

// From a bit string of 2 to 33 characters whose first is a 1 bit (any character
// other than '0' is a 1, as GeneratorValue reads them). Throws
// std::invalid_argument otherwise; a typed text goes through ParseGenerator first.
Divisor DivisorFromBits(std::string_view bits);
std::string DivisorBitString(const Divisor& divisor);
// The register the calcul divides with for the same generator.
DivisionRegister RegisterOf(const Divisor& divisor);

// One step k of the long division: the n + 1 bits of the dividend's columns
// k .. k + n as the earlier steps left them (the partial remainder with the next
// bit brought down), less the generator when their leading bit is 1.
struct DivisionRow {
  std::size_t step;          // k, from 0; its leading bit is in column k
  std::uint64_t window;      // n + 1 bits, columns k .. k + n
  bool quotient_bit;         // the window's leading bit, bit n
  std::uint64_t subtrahend;  // the generator's bits, or 0 when quotient_bit is 0
  std::uint32_t remainder;   // window XOR subtrahend, n bits, columns k + 1 .. k + n
};

// Polynomial long division over GF(2) of a dividend of N bits (column 0 is its
// highest term) by a generator of degree n, with nothing appended: N - n steps
// (none when N <= n), quotient bit k from step k. It keeps the dividend and the
// quotient at one bit per bit and the partial remainder every kCheckpointSteps
// steps, so any step is recomputed from the nearest checkpoint with at most that
// many register steps: about 0.3 bytes per dividend bit in all.
class Division {
 public:
  static constexpr std::size_t kCheckpointSteps = 64;

  // `appended` is how many of the dividend's last bits are zeros appended to a
  // message (n for the CRC's M·x^n, 0 for a received frame), for showing them.
  Division(BitVector dividend, Divisor divisor, std::size_t appended = 0);

  // The CRC's division: M·x^n, the message followed by n zeros. Its remainder is
  // CrcRemainder's for the same message bits and generator.
  static Division OfMessage(BitVector message, Divisor divisor);
  // The same for a typed input, read as the calcul reads it (MessageBits).
  static Division OfInput(std::string_view input, Divisor divisor);

  const BitVector& dividend() const { return dividend_; }
  const Divisor& divisor() const { return divisor_; }
  std::size_t appended() const { return appended_; }
  unsigned width() const { return divisor_.degree; }

  std::size_t StepCount() const { return quotient_.size(); }
  // StepCount() bits; bit k stands under column k + n of the dividend.
  const BitVector& quotient() const { return quotient_; }
  // Below 2^n. When the dividend is shorter than n + 1 bits it is the dividend.
  std::uint32_t remainder() const { return remainder_; }

  // k < StepCount(); throws std::out_of_range otherwise.
  DivisionRow Row(std::size_t k) const;
  // The n bits that step k starts from (columns k .. k + n - 1); k == StepCount()
  // gives the remainder. Throws std::out_of_range beyond that.
  std::uint32_t RemainderBefore(std::size_t k) const;

 private:
  BitVector dividend_;
  Divisor divisor_;
  std::size_t appended_;
  BitVector quotient_;
  std::vector<std::uint32_t> checkpoints_;  // RemainderBefore(i * kCheckpointSteps)
  std::uint32_t remainder_ = 0;
};

// a(x)·b(x) over GF(2), computed term by term, apart from any division:
// a.size() + degree bits, the product's highest term first.
BitVector MultiplyCarryless(const BitVector& a, const Divisor& b);

// Whether dividend = quotient·g XOR remainder, by MultiplyCarryless.
bool VerifyDivision(const Division& division);

// n bits, highest first, grouped by four with no blank after the last group
// ("0110 1" for 01101).
std::string GroupedBits(std::uint64_t value, unsigned width);
// Bits [first, first + count) of `bits`, grouped the same way.
std::string GroupedBits(const BitVector& bits, std::size_t first, std::size_t count);

// Step k (k < StepCount()) in one line, as StepLine (calc/division_text.h) writes
// it, its remainder grouped by four from its first bit ("0110 1"): the window's
// step line until it writes the remainder as its layout's row does.
std::string StepLine(const Division& division, std::size_t k);

// The check in one line: « M·x16 = Q·g XOR R : vérifié par multiplication ».
// The dividend is `dividend_name` ("E" for an error pattern alone), by default
// M·x^n for the CRC's division and T for a frame.
std::string CheckLine(const Division& division, std::string_view dividend_name = {});

// Exercise mode: a partial remainder typed for step k, read by ParseBits
// (blanks anywhere), against the one step k leaves.
enum class TypedRemainder { kRight, kWrong, kMalformed };
TypedRemainder CheckTypedRemainder(const Division& division, std::size_t k, std::string_view typed);
// What to tell the student: « juste », « faux : … », or how to type it.
std::string TypedRemainderMessage(const Division& division, std::size_t k, std::string_view typed);

}  // namespace calc

#endif

/* generator_analysis.h -- what a generator detects: its factors, its period, the bursts it catches, its Hamming distances */
#ifndef VORELK_CALC_GENERATOR_ANALYSIS_H
#define VORELK_CALC_GENERATOR_ANALYSIS_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/division.h"

namespace calc {

// An irreducible factor over GF(2) and how many times it divides the generator.
struct Factor {
  Divisor factor;
  unsigned multiplicity;

  friend bool operator==(const Factor& a, const Factor& b) {
    return a.factor == b.factor && a.multiplicity == b.multiplicity;
  }
};

// The generator's algebra, found in well under a millisecond for any degree 1 to 32.
struct GeneratorStructure {
  std::vector<Factor> factors;  // by degree, then by value; their product is g
  unsigned x_multiplicity;      // a in g = x^a·h(x), h(0) = 1 (0 for every generator in use)
  bool divisible_by_x_plus_1;   // then every error of an odd number of bits is detected
  bool irreducible;
  bool primitive;               // irreducible, and x of order 2^n - 1 modulo g
  // The order of x modulo h: the least p >= 1 with h | x^p + 1, from the factors'
  // orders and multiplicities. A single error x^i + x^(i+p) is what g misses first.
  std::uint64_t period;
};

GeneratorStructure AnalyseStructure(const Divisor& divisor);

// The factors as a product, « (x + 1) · (x15 + x + 1) », each written as the
// captions write a generator; a multiplicity as « (x + 1)^2 », x^a as « x3 ».
std::string FactorsText(const GeneratorStructure& structure);

// What a student is told, one line each (French, Windows-1252): the odd errors
// (detected when x + 1 divides g), then the bursts: every burst of length <= n
// detected, of length n + 1 a fraction 2^-(n-1) missed, longer ones 2^-n. A burst
// of length b is an error whose first and last wrong bits are b bits apart,
// both included.
std::vector<std::string> GuaranteeLines(const Divisor& divisor, const GeneratorStructure& structure);

// The computing thread reports to the window through this. `progress` is
// called with a fraction from 0 to 1, rising, a few hundred times at most;
// `cancel` is polled often enough that setting it ends the call within about
// 10 ms (AnalysisCancelled is thrown).
struct AnalysisControl {
  std::function<void(double)> progress;
  const std::atomic<bool>* cancel = nullptr;
};

struct AnalysisCancelled : std::runtime_error {
  AnalysisCancelled() : std::runtime_error("generator analysis cancelled") {}
};

// An error pattern that is a multiple of g, so the check misses it: the powers
// of x it flips, rising. Power 0 is the frame's last bit (the CRC's lowest).
struct Codeword {
  std::vector<std::uint64_t> exponents;

  std::size_t Weight() const { return exponents.size(); }
  // Bits from power 0 to the highest one, the shortest frame it fits in.
  std::uint64_t Length() const { return exponents.empty() ? 0 : exponents.back() + 1; }
};

// The pattern as a frame of `size` bits takes it (first bit highest, as
// calc/receiver.h counts columns), aligned with the frame's end; throws
// std::length_error when `size` is below its Length().
BitVector CodewordBits(const Codeword& codeword, std::size_t size);

// One row of the table research publishes: for data of 1 to max_data_bits bits
// (the frame is data + n bits) every error of fewer than `distance` bits is
// detected. `error` is what ends the row one data bit further: a codeword of
// fewer than `distance` bits (the Hamming distance there) and of length
// max_data_bits + n + 1. The last row (distance 2, or 1 for g = x^n) holds at
// every length: its max_data_bits is empty and so is its error.
struct DistanceBound {
  unsigned distance;
  std::optional<std::uint64_t> max_data_bits;
  Codeword error;
};

// The rows from the largest distance (g's weight, which holds for 1 data bit)
// down to the last. Within 10 s on one core for any generator of degree <= 32 as
// far as tried (the benchmark's figures); throws AnalysisCancelled, or
// std::length_error in the unlikely case a search would need more than a few
// hundred megabytes.
std::vector<DistanceBound> DistanceTable(const Divisor& divisor, const AnalysisControl& control = {});

// The Hamming distance of frames carrying `data_bits` (at least 1) bits of data,
// and an undetected error of that many bits and of length at most data_bits + n.
// Throws std::invalid_argument for 0 data bits, otherwise as DistanceTable.
struct DistanceAt {
  unsigned distance;
  Codeword error;
};
DistanceAt DistanceAtLength(const Divisor& divisor, std::uint64_t data_bits, const AnalysisControl& control = {});

}  // namespace calc

#endif

/* generator_analysis_test.cpp -- factors, periods and Hamming distance tables against independent figures */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/division.h"
#include "calc/generator_analysis.h"
#include "tests/ansi_text.h"

namespace calc {
namespace {

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

// A generator with its figures. Factors, periods and tables were computed by a
// separate plain program (trial division, x^k stepped until it comes back to 1,
// a fresh meet-in-the-middle table for every length and weight, odd weights
// searched too), except CRC 16's rows, which follow from its stepped period and
// its factor x + 1 (no odd multiple, and g has 4 terms); Ethernet's 268, 2,974,
// 91,607 and 4,294,967,263 are the published ones, its period 2^32 - 1 the
// published primitivity (checked below), its other rows the benchmark's plain
// search.
struct Case {
  const char* name;
  Divisor divisor;
  std::vector<Factor> factors;
  bool x_plus_1, irreducible, primitive;
  std::uint64_t period;
  std::vector<std::pair<unsigned, std::uint64_t>> table;  // distance, max data bits
  std::uint64_t hd_at_12000;
};

Divisor D(std::uint64_t bits) {
  unsigned degree = 0;
  while (bits >> (degree + 1)) ++degree;
  return Divisor{bits, degree};
}
Factor F(std::uint64_t bits, unsigned multiplicity = 1) { return Factor{D(bits), multiplicity}; }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"x4 + x + 1", D(0x13), {F(0x13)}, false, true, true, 15, {{3, 11}, {2, kUnbounded}}, 2},
      {"x3 + x + 1", D(0xB), {F(0xB)}, false, true, true, 7, {{3, 4}, {2, kUnbounded}}, 2},
      {"x3 + x2 + 1", D(0xD), {F(0xD)}, false, true, true, 7, {{3, 4}, {2, kUnbounded}}, 2},
      {"x3 + 1", D(0x9), {F(0x3), F(0x7)}, true, false, false, 3, {{2, kUnbounded}}, 2},
      {"x5 + x4 + x2 + 1", D(0x35), {F(0x3), F(0x13)}, true, false, false, 15,
       {{4, 10}, {3, 10}, {2, kUnbounded}}, 2},
      {"CCITT V41", D(0x11021), {F(0x3), F(0xF01F)}, true, false, false, 32767,
       {{4, 32751}, {3, 32751}, {2, kUnbounded}}, 4},
      {"CRC 16", D(0x18005), {F(0x3), F(0x8003)}, true, false, false, 32767,
       {{4, 32751}, {3, 32751}, {2, kUnbounded}}, 4},
      {"CRC 12", D(0x180F), {F(0x3), F(0x805)}, true, false, false, 2047,
       {{6, 1}, {5, 1}, {4, 2035}, {3, 2035}, {2, kUnbounded}}, 2},
      {"ARPA", D(0x183AF29), {F(0x7), F(0x2F), F(0x75), F(0xDE1)}, false, false, false, 1332597,
       {{13, 5}, {12, 6}, {11, 9}, {10, 10}, {9, 19}, {8, 34}, {7, 37}, {6, 115}, {5, 517}, {4, 2153},
        {3, 1332573}, {2, kUnbounded}},
       3},
      {"CAN", D(0xC599), {F(0x3), F(0x89), F(0x8F)}, true, false, false, 127,
       {{8, 7}, {7, 7}, {6, 112}, {5, 112}, {4, 112}, {3, 112}, {2, kUnbounded}}, 2},
      {"Ethernet", D(0x104C11DB7), {F(0x104C11DB7)}, false, true, true, 4294967295u,
       {{15, 10}, {14, 10}, {13, 10}, {12, 12}, {11, 21}, {10, 34}, {9, 57}, {8, 91}, {7, 171}, {6, 268},
        {5, 2974}, {4, 91607}, {3, 4294967263u}, {2, kUnbounded}},
       4},
  };
  return cases;
}

// ---- Independent arithmetic, written here ----

std::uint64_t Product(std::uint64_t a, std::uint64_t b) {
  std::uint64_t p = 0;
  for (unsigned i = 0; i < 64; ++i) {
    if ((b >> i) & 1u) p ^= a << i;
  }
  return p;
}

unsigned Deg(std::uint64_t p) {
  unsigned d = 0;
  while (p >> (d + 1)) ++d;
  return d;
}

std::uint64_t Rem(std::uint64_t a, std::uint64_t f) {
  for (unsigned i = 64; i-- > Deg(f);) {
    if ((a >> i) & 1u) a ^= f << (i - Deg(f));
  }
  return a;
}

// x^e mod f, e by squaring, for f of degree <= 32.
std::uint64_t XPower(std::uint64_t e, std::uint64_t f) {
  std::uint64_t r = 1, b = Rem(2, f);
  for (; e != 0; e >>= 1) {
    if (e & 1u) r = Rem(Product(r, b), f);
    b = Rem(Product(b, b), f);
  }
  return r;
}

bool IrreducibleByTrial(std::uint64_t f) {
  for (std::uint64_t t = 2; 2 * Deg(t) <= Deg(f); ++t) {
    if (Rem(f, t) == 0) return false;
  }
  return true;
}

// The Hamming distance of every codeword length 1 .. max_length of a generator
// with h(0) = 1, by dynamic programming over the 2^m remainders: best[s] is the
// fewest powers below e whose sum is s mod h; a nonempty codeword whose top
// power is e has best[x^e mod h] + 1 of them. 0 where no codeword fits.
std::vector<unsigned> DistanceByLength(std::uint64_t h, std::size_t max_length) {
  const unsigned m = Deg(h);
  const unsigned kInf = 1000;
  std::vector<unsigned> best(std::size_t{1} << m, kInf), distance(max_length + 1, 0);
  best[0] = 0;
  unsigned lowest = kInf;
  std::uint64_t power = 1;
  for (std::size_t e = 0; e < max_length; ++e) {
    lowest = std::min(lowest, best[power] + 1);
    distance[e + 1] = lowest >= kInf ? 0 : lowest;
    std::vector<unsigned> next = best;
    for (std::size_t s = 0; s < best.size(); ++s) {
      if (best[s] < kInf) next[s ^ power] = std::min(next[s ^ power], best[s] + 1);
    }
    best.swap(next);
    power <<= 1;
    if ((power >> m) & 1u) power ^= h;
  }
  return distance;
}

// The check the receiver makes: the pattern alone leaves remainder 0.
void ExpectUndetected(const Codeword& error, const Divisor& divisor) {
  ASSERT_FALSE(error.exponents.empty());
  const Division division(CodewordBits(error, error.Length()), divisor);
  EXPECT_EQ(division.remainder(), 0u);
}

std::vector<std::pair<unsigned, std::uint64_t>> Bounds(const std::vector<DistanceBound>& rows) {
  std::vector<std::pair<unsigned, std::uint64_t>> bounds;
  for (const DistanceBound& row : rows) bounds.push_back({row.distance, row.max_data_bits.value_or(kUnbounded)});
  return bounds;
}

// ---- Structure ----

TEST(GeneratorStructure, FactorsPeriodAndPrimitivityOfEveryCase) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const GeneratorStructure s = AnalyseStructure(c.divisor);
    EXPECT_EQ(s.factors, c.factors);
    EXPECT_EQ(s.x_multiplicity, 0u);
    EXPECT_EQ(s.divisible_by_x_plus_1, c.x_plus_1);
    EXPECT_EQ(s.irreducible, c.irreducible);
    EXPECT_EQ(s.primitive, c.primitive);
    EXPECT_EQ(s.period, c.period);
  }
}

TEST(GeneratorStructure, LiteralFactorsAreIrreducibleAndMultiplyBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::uint64_t product = 1;
    for (const Factor& f : c.factors) {
      EXPECT_TRUE(IrreducibleByTrial(f.factor.bits)) << f.factor.bits;
      for (unsigned i = 0; i < f.multiplicity; ++i) product = Product(product, f.factor.bits);
    }
    EXPECT_EQ(product, c.divisor.bits);
    // The literal period is the order of x: x^p = 1, and no x^(p/q) for a prime q | p.
    EXPECT_EQ(XPower(c.period, c.divisor.bits), 1u);
    std::uint64_t rest = c.period;
    for (std::uint64_t q = 2; q <= rest; ++q) {
      if (rest % q != 0) continue;
      EXPECT_NE(XPower(c.period / q, c.divisor.bits), 1u) << "q = " << q;
      while (rest % q == 0) rest /= q;
    }
  }
}

TEST(GeneratorStructure, RepeatedFactorsXFactorsAndTheirText) {
  struct Row {
    std::uint64_t bits;
    std::vector<Factor> factors;
    unsigned x_multiplicity;
    std::uint64_t period;  // of the part prime to x
    const char* text;
  };
  const std::vector<Row> rows = {
      // (x + 1)^2 = x^2 + 1: period 2; (x + 1)^3: 4; (x^2 + x + 1)^2: 6.
      {0x5, {F(0x3, 2)}, 0, 2, "(x + 1)^2"},
      {0xF, {F(0x3, 3)}, 0, 4, "(x + 1)^3"},
      {0x15, {F(0x7, 2)}, 0, 6, "(x2 + x + 1)^2"},
      {0xC, {F(0x2, 2), F(0x3)}, 2, 1, "x2 \xC2\xB7 (x + 1)"},
      {0x2, {F(0x2)}, 1, 1, "x"},
      {0x100000000, {F(0x2, 32)}, 32, 1, "x32"},
      {0x3, {F(0x3)}, 0, 1, "x + 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const GeneratorStructure s = AnalyseStructure(D(row.bits));
    EXPECT_EQ(s.factors, row.factors);
    EXPECT_EQ(s.x_multiplicity, row.x_multiplicity);
    EXPECT_EQ(s.period, row.period);
    EXPECT_EQ(Utf8(FactorsText(s)), row.text);
  }
  EXPECT_TRUE(AnalyseStructure(D(0x3)).primitive);
  EXPECT_FALSE(AnalyseStructure(D(0x2)).primitive);
}

TEST(GeneratorStructure, AllOnesOfDegree32HasPeriod33) {
  // x^33 + 1 = (x + 1)·g: the order of x is 33 without any factor's help.
  const GeneratorStructure s = AnalyseStructure(D(0x1FFFFFFFF));
  EXPECT_EQ(s.period, 33u);
  EXPECT_FALSE(s.divisible_by_x_plus_1);
  std::uint64_t product = 1;
  for (const Factor& f : s.factors) {
    EXPECT_TRUE(IrreducibleByTrial(f.factor.bits)) << f.factor.bits;
    for (unsigned i = 0; i < f.multiplicity; ++i) product = Product(product, f.factor.bits);
  }
  EXPECT_EQ(product, 0x1FFFFFFFFu);
}

// ---- Texts ----

TEST(GuaranteeLines, OddErrorsAndBurstsWordedForStudents) {
  const Divisor ccitt = D(0x11021);
  EXPECT_EQ(
      [&] {
        std::vector<std::string> utf8;
        for (const std::string& line : GuaranteeLines(ccitt, AnalyseStructure(ccitt))) utf8.push_back(Utf8(line));
        return utf8;
      }(),
      (std::vector<std::string>{
          "x + 1 divise g(x) : toute erreur d'un nombre impair de bits est détectée.",
          "Toute rafale de longueur 16 ou moins est détectée.",
          "Des rafales de longueur 17, une sur 2^15 (1 sur 32\xC2\xA0" "768) passe.",
          "Des rafales plus longues, une sur 2^16 (1 sur 65\xC2\xA0" "536) passe.",
          "(Une rafale de longueur b : une erreur dont le premier et le dernier bit faux sont à b bits "
          "l'un de l'autre, bornes comprises.)",
      }));
  const Divisor x4 = D(0x13);
  const std::vector<std::string> lines = GuaranteeLines(x4, AnalyseStructure(x4));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Utf8(lines[0]), "x + 1 ne divise pas g(x) : une erreur d'un nombre impair de bits peut passer.");
  EXPECT_EQ(Utf8(lines[2]), "Des rafales de longueur 5, une sur 2^3 (1 sur 8) passe.");
  const Divisor x32 = D(0x100000000);
  EXPECT_EQ(Utf8(GuaranteeLines(x32, AnalyseStructure(x32)).at(0)),
            "g(x) = x32 : le reste est toujours nul, aucune erreur n'est détectée.");
  const Divisor shifted = D(0x26);  // x·(x4 + x + 1): its bursts are those of degree 4
  EXPECT_EQ(Utf8(GuaranteeLines(shifted, AnalyseStructure(shifted)).at(2)),
            "Toute rafale de longueur 4 ou moins est détectée.");
}

// The burst figures themselves, counted: of the bursts of each length at the
// frame's start, how many the generator misses.
TEST(GuaranteeLines, BurstFractionsHoldWhenCounted) {
  const Divisor g = D(0x13);  // n = 4
  for (unsigned length = 1; length <= 8; ++length) {
    SCOPED_TRACE(length);
    unsigned missed = 0, total = 0;
    // A burst: first and last bits 1, anything between.
    const unsigned inner = length >= 2 ? length - 2 : 0;
    for (std::uint64_t middle = 0; middle < (std::uint64_t{1} << inner); ++middle) {
      const std::uint64_t burst = length == 1 ? 1 : (std::uint64_t{1} << (length - 1)) | (middle << 1) | 1u;
      ++total;
      if (Rem(burst << 3, g.bits) == 0) ++missed;
    }
    if (length <= 4) {
      EXPECT_EQ(missed, 0u);
    } else if (length == 5) {
      EXPECT_EQ(missed * 8, total);  // 2^-(n-1)
    } else {
      EXPECT_EQ(missed * 16, total);  // 2^-n
    }
  }
}

// ---- Hamming distances ----

TEST(DistanceTable, EveryCaseMatchesItsIndependentTable) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<DistanceBound> rows = DistanceTable(c.divisor);
    EXPECT_EQ(Bounds(rows), c.table);
    if (c.divisor.bits == 0x104C11DB7 && rows.size() == c.table.size()) {
      // The published weight-3 codeword that sets HD 4's bound.
      EXPECT_EQ(rows[rows.size() - 3].error.exponents, (std::vector<std::uint64_t>{0, 41678, 91639}));
    }
    for (const DistanceBound& row : rows) {
      SCOPED_TRACE(row.distance);
      if (!row.max_data_bits) {
        EXPECT_TRUE(row.error.exponents.empty());
        continue;
      }
      // The error one data bit past the bound: lighter than the row's
      // distance, of exactly that length, and a multiple of g.
      EXPECT_LT(row.error.Weight(), row.distance);
      EXPECT_EQ(row.error.Length(), *row.max_data_bits + c.divisor.degree + 1);
      // Past 4 Mbit (Ethernet's 1 + x^(2^32 - 1)) by the order of x instead.
      if (row.error.Length() <= (std::uint64_t{1} << 22)) {
        ExpectUndetected(row.error, c.divisor);
      } else {
        ASSERT_EQ(row.error.Weight(), 2u);
        EXPECT_EQ(XPower(row.error.exponents[1] - row.error.exponents[0], c.divisor.bits), 1u);
      }
    }
  }
}

// Small generators against the dynamic programme, at every length up to past
// the period: the table's rows and the distance at each data length.
TEST(DistanceTable, SmallGeneratorsAgreeWithExhaustiveDistances) {
  // 0x383 and 0x37F9 have the factors x4 + x3 + x2 + x + 1 and x10 + ... + 1, whose
  // multiples have no odd weight below 5 and 11.
  for (std::uint64_t bits : {0x13u, 0xBu, 0xDu, 0x9u, 0x35u, 0x25u, 0x3Du, 0x1Fu, 0x7u, 0x3u, 0x180Fu, 0xC599u,
                             0x383u, 0x37F9u}) {
    SCOPED_TRACE(bits);
    const Divisor g = D(bits);
    const unsigned n = g.degree;
    const std::uint64_t period = AnalyseStructure(g).period;
    const std::size_t max_length = std::min<std::size_t>(period + n + 8, 2200);
    const std::vector<unsigned> exhaustive = DistanceByLength(bits, max_length);
    const std::vector<DistanceBound> rows = DistanceTable(g);
    for (std::size_t data = 1; data + n <= max_length; ++data) {
      // The distance the table gives: the largest row that still holds.
      unsigned from_table = 0;
      for (const DistanceBound& row : rows) {
        if (!row.max_data_bits || data <= *row.max_data_bits) from_table = std::max(from_table, row.distance);
      }
      ASSERT_EQ(from_table, exhaustive[data + n]) << "data " << data;
    }
  }
}

// With the factor x4 + x3 + x2 + x + 1 no multiple has 3 bits, however long:
// a search for one would run to the period (2^28 - 1) and hold gigabytes.
TEST(DistanceTable, AFactorThatForbidsWeightThreeEndsTheSearch) {
  const Divisor g = D(0x138373237);
  for (const DistanceBound& row : DistanceTable(g)) {
    SCOPED_TRACE(row.distance);
    if (!row.max_data_bits) continue;
    EXPECT_NE(row.error.Weight(), 3u);
    EXPECT_LT(row.error.Weight(), row.distance);
    EXPECT_EQ(row.error.Length(), *row.max_data_bits + 33);
    if (row.error.Length() <= (std::uint64_t{1} << 22)) ExpectUndetected(row.error, g);
  }
  EXPECT_EQ(DistanceAtLength(g, 12000).distance, 4u);
}

TEST(DistanceAtLength, EachCaseAtAnEthernetFrame) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const DistanceAt at = DistanceAtLength(c.divisor, 12000);
    EXPECT_EQ(at.distance, c.hd_at_12000);
    EXPECT_EQ(at.error.Weight(), at.distance);
    EXPECT_LE(at.error.Length(), 12000u + c.divisor.degree);
    ExpectUndetected(at.error, c.divisor);
  }
}

TEST(DistanceAtLength, OnBothSidesOfEachBound) {
  struct Row {
    std::uint64_t bits;
    std::uint64_t data_bits;
    unsigned distance;
  };
  const std::vector<Row> rows = {
      {0x104C11DB7, 1, 15},     {0x104C11DB7, 10, 15},    {0x104C11DB7, 11, 12},
      {0x104C11DB7, 268, 6},    {0x104C11DB7, 269, 5},    {0x104C11DB7, 2974, 5},
      {0x104C11DB7, 2975, 4},   {0x104C11DB7, 91607, 4},  {0x104C11DB7, 91608, 3},
      {0x183AF29, 115, 6},      {0x183AF29, 116, 5},      {0x183AF29, 1332573, 3},
      {0x183AF29, 1332574, 2},  {0xC599, 112, 6},         {0xC599, 113, 2},
      {0x11021, 32751, 4},      {0x11021, 32752, 2},      {0x13, 11, 3},
      {0x13, 12, 2},            {0x3, 1, 2},              {0x3, 1000, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.bits) + " at " + std::to_string(row.data_bits));
    const Divisor g = D(row.bits);
    const DistanceAt at = DistanceAtLength(g, row.data_bits);
    EXPECT_EQ(at.distance, row.distance);
    EXPECT_EQ(at.error.Weight(), row.distance);
    EXPECT_LE(at.error.Length(), row.data_bits + g.degree);
    if (at.error.Length() <= (std::uint64_t{1} << 22)) ExpectUndetected(at.error, g);
  }
  EXPECT_EQ(DistanceAtLength(D(0x104C11DB7), 91608).error.exponents, (std::vector<std::uint64_t>{0, 41678, 91639}));
}

TEST(DistanceAtLength, GeneratorsWithAnXFactor) {
  // g = x^a·h: the frame's last a bits are never checked, and the rows are h's.
  const Divisor x32 = D(0x100000000);
  EXPECT_EQ(Bounds(DistanceTable(x32)), (std::vector<std::pair<unsigned, std::uint64_t>>{{1, kUnbounded}}));
  const DistanceAt single = DistanceAtLength(x32, 5);
  EXPECT_EQ(single.distance, 1u);
  ExpectUndetected(single.error, x32);

  const Divisor shifted = D(0x26);  // x·(x4 + x + 1)
  const std::vector<DistanceBound> rows = DistanceTable(shifted);
  EXPECT_EQ(Bounds(rows), (std::vector<std::pair<unsigned, std::uint64_t>>{{3, 11}, {2, kUnbounded}}));
  EXPECT_EQ(rows[0].error.Length(), 11u + 5 + 1);
  ExpectUndetected(rows[0].error, shifted);
  const DistanceAt at = DistanceAtLength(shifted, 12);
  EXPECT_EQ(at.distance, 2u);
  ExpectUndetected(at.error, shifted);
}

TEST(DistanceAtLength, RefusesFramesWithoutData) {
  EXPECT_THROW(DistanceAtLength(D(0x13), 0), std::invalid_argument);
}

TEST(CodewordBits, AlignsWithTheFrameEnd) {
  const Codeword c{{0, 3, 4}};
  EXPECT_EQ(CodewordBits(c, 5).ToBitString(), "11001");
  EXPECT_EQ(CodewordBits(c, 8).ToBitString(), "00011001");
  EXPECT_THROW(CodewordBits(c, 4), std::length_error);
}

// ---- Progress and cancel ----

TEST(AnalysisControl, ProgressRisesToOne) {
  std::vector<double> seen;
  AnalysisControl control;
  control.progress = [&](double f) { seen.push_back(f); };
  DistanceTable(D(0x183AF29), control);
  ASSERT_FALSE(seen.empty());
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  EXPECT_GE(seen.front(), 0.0);
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);
  EXPECT_LE(seen.size(), 400u);
}

TEST(AnalysisControl, CancelSetBeforeTheStartThrows) {
  std::atomic<bool> cancel{true};
  AnalysisControl control;
  control.cancel = &cancel;
  EXPECT_THROW(DistanceTable(D(0x104C11DB7), control), AnalysisCancelled);
  EXPECT_THROW(DistanceAtLength(D(0x104C11DB7), 12000, control), AnalysisCancelled);
}

TEST(AnalysisControl, CancelWhileRunningEndsTheSearch) {
  // A table that takes seconds (weight 4 searched to 32,771 bits), cancelled
  // once its search has started: the call ends with AnalysisCancelled.
  std::atomic<bool> cancel{false};
  std::promise<void> started;
  std::once_flag once;
  AnalysisControl control;
  control.cancel = &cancel;
  control.progress = [&](double f) {
    if (f > 0.06) std::call_once(once, [&] { started.set_value(); });
  };
  auto run = std::async(std::launch::async, [&] { DistanceTable(D(0x132583499), control); });
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  cancel = true;
  ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_THROW(run.get(), AnalysisCancelled);
}

}  // namespace
}  // namespace calc

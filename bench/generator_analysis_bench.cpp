/* generator_analysis_bench.cpp -- the Hamming distance table against a plain meet-in-the-middle search, and the cancel's latency */
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "calc/generator_analysis.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

calc::Divisor D(std::uint64_t bits) {
  unsigned degree = 0;
  while (bits >> (degree + 1)) ++degree;
  return calc::Divisor{bits, degree};
}

// ---- The reference: a plain meet-in-the-middle search over x^k mod g ----
//
// For each weight w alone and each length L from w up: a codeword with the
// powers 0 and L - 1 and w - 2 others from 1 to L - 2, split in two halves;
// the sums of the first half's sets go into a fresh hash table for that
// length, each set of the second half looks up 1 + x^(L-1) + its sum, and a
// match counts when the two sets are disjoint. The table of x^k mod g is
// computed once. No bound from the other weights, no table kept from one
// length to the next.
class PlainSearch {
 public:
  explicit PlainSearch(std::uint64_t g) : g_(g), n_(D(g).degree) { powers_.push_back(1); }

  std::uint64_t Shortest(unsigned w, std::uint64_t limit) {
    const unsigned s = w - 2, s1 = (s + 1) / 2, s2 = s - s1;
    for (std::uint64_t length = w; length <= limit; ++length) {
      Power(length);
      // A fresh table sized for this length's sets, at most half full.
      double count = 1;
      for (unsigned i = 0; i < s1; ++i) count = count * static_cast<double>(length - 2 - i) / (i + 1);
      std::size_t capacity = 16;
      while (capacity < 2 * count) capacity *= 2;
      keys_.assign(capacity, 0);
      sets_.resize(capacity);
      const std::size_t mask = capacity - 1;
      Sets(s1, length - 1, 0, [&](std::uint32_t v, const std::uint64_t* set) {
        std::size_t i = Slot(v, mask);
        while (keys_[i] != 0) i = (i + 1) & mask;
        keys_[i] = v;
        std::copy(set, set + s1, sets_[i].begin());
        return false;
      });
      const std::uint32_t target = 1u ^ powers_[length - 1];
      const bool found = Sets(s2, length - 1, target, [&](std::uint32_t v, const std::uint64_t* set) {
        for (std::size_t i = Slot(v, mask); keys_[i] != 0; i = (i + 1) & mask) {
          if (keys_[i] != v) continue;
          bool disjoint = true;
          for (unsigned a = 0; a < s1; ++a) {
            for (unsigned b = 0; b < s2; ++b) disjoint = disjoint && sets_[i][a] != set[b];
          }
          if (disjoint) return true;
        }
        return false;
      });
      if (found) return length;
    }
    return 0;
  }

 private:
  void Power(std::uint64_t e) {
    while (powers_.size() <= e) {
      std::uint64_t next = std::uint64_t{powers_.back()} << 1;
      if ((next >> n_) & 1u) next ^= g_;
      powers_.push_back(static_cast<std::uint32_t>(next));
    }
  }

  template <class F>
  bool Sets(unsigned k, std::uint64_t end, std::uint32_t acc, F f) {
    std::array<std::uint64_t, 16> set{};
    return Walk(k, k, end, acc, set.data(), f);
  }
  template <class F>
  bool Walk(unsigned k, unsigned left, std::uint64_t end, std::uint32_t acc, std::uint64_t* set, F& f) {
    if (left == 0) return f(acc, set);
    for (std::uint64_t i = left; i < end; ++i) {
      set[left - 1] = i;
      if (Walk(k, left - 1, i, acc ^ powers_[i], set, f)) return true;
    }
    return false;
  }

  std::uint64_t g_;
  unsigned n_;
  std::vector<std::uint32_t> powers_;
  static std::size_t Slot(std::uint32_t v, std::size_t mask) {
    return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }

  // Open addressing; 0 is no sum of a set of fewer than w powers below the
  // codeword's length, except a lighter codeword, which is no match anyway.
  std::vector<std::uint32_t> keys_;
  std::vector<std::array<std::uint64_t, 8>> sets_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Timing {
  double table_s, at_12000_s;
  std::vector<calc::DistanceBound> rows;
  unsigned hd_12000;
};

Timing TimeAnalysis(std::uint64_t g, int rounds) {
  Timing t{};
  std::vector<double> table, at;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    t.rows = calc::DistanceTable(D(g));
    table.push_back(Seconds(start));
    start = Clock::now();
    t.hd_12000 = calc::DistanceAtLength(D(g), 12000).distance;
    at.push_back(Seconds(start));
  }
  t.table_s = Median(table);
  t.at_12000_s = Median(at);
  return t;
}

std::string RowsText(const std::vector<calc::DistanceBound>& rows) {
  std::string text;
  for (const auto& row : rows) {
    if (!row.max_data_bits) continue;
    text += " " + std::to_string(row.distance) + ":" + std::to_string(*row.max_data_bits);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const bool plain = argc <= 2 || std::string(argv[2]) != "--no-plain";

  // The fast search on the window's generators and on hard ones: generators
  // chosen for a high distance at long lengths, whose codewords are long.
  std::printf("generator          table s   HD@12000 s  HD@12000  rows (distance:max data bits)\n");
  const std::vector<std::pair<const char*, std::uint64_t>> generators = {
      {"CCITT V41", 0x11021},         {"CRC 16", 0x18005},           {"CRC 12", 0x180F},
      {"ARPA", 0x183AF29},            {"CAN", 0xC599},               {"Ethernet", 0x104C11DB7},
      {"0x1EDC6F41", 0x11EDC6F41},    {"0x741B8CD7", 0x1741B8CD7},   {"0x32583499", 0x132583499},
      {"0xBA0DC66B", 0x1BA0DC66B},
  };
  for (const auto& [name, g] : generators) {
    const Timing t = TimeAnalysis(g, rounds);
    std::printf("%-16s %9.3f %11.3f %9u  %s\n", name, t.table_s, t.at_12000_s, t.hd_12000, RowsText(t.rows).c_str());
  }

  // Random generators of degree 32 (x^0 term set): the slowest of them.
  std::mt19937_64 rng(20270104);
  double worst_table = 0, worst_at = 0, sum_table = 0;
  const int randoms = 40;
  for (int i = 0; i < randoms; ++i) {
    const std::uint64_t g = (std::uint64_t{1} << 32) | (rng() & 0xFFFFFFFFu) | 1u;
    const Timing t = TimeAnalysis(g, 1);
    worst_table = std::max(worst_table, t.table_s);
    worst_at = std::max(worst_at, t.at_12000_s);
    sum_table += t.table_s;
  }
  std::printf("%d random generators of degree 32: table mean %.3f s, slowest %.3f s; HD@12000 slowest %.3f s\n",
              randoms, sum_table / randoms, worst_table, worst_at);

  // Cancel: from setting the flag to the call's end, at points spread over
  // Ethernet's table.
  std::vector<double> latencies;
  for (int i = 1; i <= 10; ++i) {
    std::atomic<bool> cancel{false};
    calc::AnalysisControl control;
    control.cancel = &cancel;
    std::atomic<bool> reached{false};
    const double at_fraction = 0.05 + 0.09 * i;
    control.progress = [&](double f) {
      if (f >= at_fraction) reached = true;
    };
    auto run = std::async(std::launch::async, [&] {
      try {
        calc::DistanceTable(D(0x132583499), control);
      } catch (const calc::AnalysisCancelled&) {
      }
      return Clock::now();
    });
    while (!reached) std::this_thread::yield();
    const auto set = Clock::now();
    cancel = true;
    latencies.push_back(std::chrono::duration<double>(run.get() - set).count());
  }
  std::printf("cancel latency over 10 points of 0x32583499's table: median %.3f ms, max %.3f ms\n",
              Median(latencies) * 1e3, *std::max_element(latencies.begin(), latencies.end()) * 1e3);

  if (!plain) return 0;
  // The reference on Ethernet's weights 3 to 14, once, against the fast table.
  std::printf("\nplain meet in the middle on Ethernet, each weight alone:\n");
  PlainSearch reference(0x104C11DB7);
  const auto start = Clock::now();
  std::vector<std::uint64_t> shortest(15, 0);
  for (unsigned w = 3; w <= 14; ++w) {
    const auto from = Clock::now();
    shortest[w] = reference.Shortest(w, 200000);
    std::printf("  weight %2u: shortest codeword %7llu bits, %8.3f s\n", w,
                static_cast<unsigned long long>(shortest[w]), Seconds(from));
  }
  const double plain_s = Seconds(start);
  // Its rows: HD d holds while no codeword lighter than d fits.
  std::uint64_t lightest = (std::uint64_t{1} << 32);  // 1 + x^(2^32 - 1), the period's
  std::string rows;
  for (unsigned d = 3; d <= 15; ++d) {
    if (d - 1 >= 3 && shortest[d - 1] != 0) lightest = std::min(lightest, shortest[d - 1]);
    rows = " " + std::to_string(d) + ":" + std::to_string(lightest - 33) + rows;
  }
  const Timing fast = TimeAnalysis(0x104C11DB7, rounds);
  std::printf("plain: %.2f s, rows%s\n", plain_s, rows.c_str());
  std::printf("fast:  %.3f s, rows%s\n", fast.table_s, RowsText(fast.rows).c_str());
  std::printf("plain / fast: %.0f; rows %s\n", plain_s / fast.table_s,
              rows == RowsText(fast.rows) ? "agree" : "DIFFER");
  return rows == RowsText(fast.rows) ? 0 : 1;
}

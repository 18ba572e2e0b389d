/* identify_bench.cpp -- « Quel CRC ? »'s search over the whole catalogue on a megabyte, against Boost.CRC's one pass */
#include <benchmark/benchmark.h>

#include <boost/crc.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/identify.h"

namespace {

// The inputs: a text of 1 MiB (8-bit characters), or binary digits, one a bit.
enum Kind : std::int64_t { kBinary = 0, kText = 1 };

const std::string& Input(std::size_t characters, std::int64_t kind) {
  static std::map<std::pair<std::size_t, std::int64_t>, std::string> inputs;
  auto [it, inserted] = inputs.try_emplace({characters, kind});
  if (inserted) {
    std::mt19937 rng(static_cast<std::uint32_t>(characters));
    it->second.resize(characters);
    for (char& c : it->second) c = kind == kBinary ? (rng() & 1u ? '1' : '0') : static_cast<char>(' ' + rng() % 95);
  }
  return it->second;
}

// The value searched for: one no row gives, so every row and byte order is
// compared to the end and the nearest is found.
constexpr std::uint32_t kSearched = 0x12345678;

// What « Chercher » does: the message read as the main window reads it, every
// row of the catalogue run over it, the answer's lines written.
void Search(benchmark::State& state) {
  const std::string& input = Input(static_cast<std::size_t>(state.range(0)), state.range(1));
  for (auto _ : state) {
    const calc::BitVector message = calc::BitVector::FromMessageText(input);
    const calc::Identification found = calc::Identify(message, kSearched);
    benchmark::DoNotOptimize(calc::IdentificationLines(found, kSearched).size());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The reference: Boost.CRC's table-driven CRC-32 once over the same characters.
void BoostCrc32(benchmark::State& state) {
  const std::string& input = Input(static_cast<std::size_t>(state.range(0)), state.range(1));
  for (auto _ : state) {
    boost::crc_32_type crc;
    crc.process_bytes(input.data(), input.size());
    benchmark::DoNotOptimize(crc.checksum());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// 1 MiB of text; a million digits (whole bytes) and a million and one (not:
// the reflected rows are left out, the others run bit by bit).
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"chars", "text"});
  b->Args({1 << 20, kText})->Args({1000000, kBinary})->Args({1000001, kBinary});
}

BENCHMARK(Search)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BoostCrc32)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The console's table, then each case's search in milliseconds and as a ratio
// to Boost's one pass over the same characters, from this run's processor
// times (the best of the repetitions, or their median when only aggregates
// are reported).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      const double seconds = run.GetAdjustedCPUTime() / 1e3;  // reported in milliseconds
      auto [it, inserted] = seconds_.try_emplace({run.run_name.function_name, run.run_name.args}, seconds);
      if (!inserted) it->second = std::min(it->second, seconds);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %12s %18s\n", "case", "search ms", "search/Boost pass");
    for (const auto& [key, search] : seconds_) {
      if (key.first != "Search") continue;
      const auto boost = seconds_.find({"BoostCrc32", key.second});
      const double ratio = boost == seconds_.end() || boost->second <= 0 ? -1.0 : search / boost->second;
      std::printf("%-28s %12.2f %18.1f\n", key.second.c_str(), search * 1e3, ratio);
    }
    std::printf("(the catalogue has %zu rows)\n", calc::kCrcModels.size());
  }

 private:
  std::map<std::pair<std::string, std::string>, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

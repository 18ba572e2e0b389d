/* division_bench.cpp -- opening the step-by-step division and jumping to its last step, against the calcul */
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/peak_memory.h"
#include "calc/calculate.h"
#include "calc/division.h"
#include "calc/division_text.h"
#include "calc/generator_text.h"
#include "calc/generators.h"

namespace {

// What a view shows at once: lines of a screen, characters of a line.
constexpr std::size_t kScreenLines = 40;
constexpr std::size_t kScreenColumns = 200;

// The inputs, by message bits: binary digits, or text of one eighth as many
// characters (8,000,000 bits are a text of 1,000,000 characters).
enum Kind : std::int64_t { kBinary = 0, kText = 1 };

const std::string& Input(std::size_t bits, std::int64_t kind) {
  static std::map<std::pair<std::size_t, std::int64_t>, std::string> inputs;
  auto [it, inserted] = inputs.try_emplace({bits, kind});
  if (inserted) {
    std::mt19937 rng(static_cast<std::uint32_t>(bits));
    if (kind == kBinary) {
      it->second.resize(bits);
      for (char& c : it->second) c = rng() & 1u ? '1' : '0';
    } else {
      it->second.resize(bits / 8);
      for (char& c : it->second) c = static_cast<char>(' ' + rng() % 95);
    }
  }
  return it->second;
}

// The main window's part in the calcul, kept to copying its text in and the result out.
class Window final : public calc::CalculatorWindow {
 public:
  explicit Window(const std::string& input) : input_(input) {}
  bool OptionChecked(std::size_t) const override { return false; }  // CCITT V41
  std::string InputText() const override { return input_; }
  void ClearResult() override { result_.clear(); }
  void AppendResult(std::string_view text) override { result_ += text; }
  void ShowMessage(std::string_view) override {}
  void Terminate(int) override {}
  const std::string& result() const { return result_; }

 private:
  const std::string& input_;
  std::string result_;
};

const calc::Divisor& Generator() {
  static const calc::Divisor g = calc::DivisorOf(calc::kDefaultGenerator);
  return g;
}

// Opening: the division, its summary (Q's and R's lines, the check) and the
// first screen of the layout, with the first step's line.
std::size_t Open(const std::string& input) {
  const calc::Division d = calc::Division::OfInput(input, Generator());
  const calc::DivisionLayout layout(d, false);
  std::size_t drawn = calc::CheckLine(d).size() + calc::GroupedBits(d.remainder(), d.width()).size();
  for (std::size_t line = 0; line < std::min(kScreenLines, layout.LineCount()); ++line) {
    drawn += layout.LineSlice(line, 0, kScreenColumns).size();
  }
  if (d.StepCount() != 0) drawn += calc::StepLine(d, 0).size();
  return drawn;
}

// Jumping to the last step: its line, and the screen of the layout around its
// rows, scrolled to its columns.
std::size_t Jump(const calc::Division& d, const calc::DivisionLayout& layout) {
  const std::size_t k = d.StepCount() - 1;
  std::size_t drawn = calc::StepLine(d, k).size();
  const std::size_t line = layout.LineOfStep(k);
  const std::size_t column = layout.Margin() + k + k / 4;
  const std::size_t left = column > kScreenColumns / 2 ? column - kScreenColumns / 2 : 0;
  const std::size_t top = line > kScreenLines / 2 ? line - kScreenLines / 2 : 0;
  for (std::size_t i = top; i < std::min(top + kScreenLines, layout.LineCount()); ++i) {
    drawn += layout.LineSlice(i, left, kScreenColumns).size();
  }
  return drawn;
}

// Arguments: message bits, kind of input.
void Calcul(benchmark::State& state) {
  const std::string& input = Input(static_cast<std::size_t>(state.range(0)), state.range(1));
  for (auto _ : state) {
    Window window(input);
    calc::Calculate(window);
    benchmark::DoNotOptimize(window.result().data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void OpenView(benchmark::State& state) {
  const std::string& input = Input(static_cast<std::size_t>(state.range(0)), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(Open(input));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void JumpToLast(benchmark::State& state) {
  const std::string& input = Input(static_cast<std::size_t>(state.range(0)), state.range(1));
  const calc::Division d = calc::Division::OfInput(input, Generator());
  const calc::DivisionLayout layout(d, false);
  for (auto _ : state) benchmark::DoNotOptimize(Jump(d, layout));
}

// The peak resident memory added by opening the view and jumping to the last
// step, per message bit; the input text is there before, as the window holds it.
void PeakMemory(benchmark::State& state) {
  const std::string& input = Input(static_cast<std::size_t>(state.range(0)), state.range(1));
  double per_bit = 0;
  double growth = 0;
  for (auto _ : state) {
    const std::size_t before = RestartPeak();
    {
      const calc::Division d = calc::Division::OfInput(input, Generator());
      const calc::DivisionLayout layout(d, false);
      benchmark::DoNotOptimize(calc::CheckLine(d).size() + Jump(d, layout));
    }
    const std::size_t peak = StatusBytes("VmHWM");
    growth = peak > before ? static_cast<double>(peak - before) : 0.0;
    per_bit = growth / static_cast<double>(state.range(0));
  }
  state.counters["peak_growth_MB"] = growth / 1e6;
  state.counters["bytes_per_bit"] = per_bit;
  state.counters["input_MB"] = static_cast<double>(input.size()) / 1e6;
}

// 1,000 and 100,000 bits as typed digits; 100,000 and 8,000,000 bits as text.
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bits", "text"});
  b->Args({1000, kBinary})->Args({100000, kBinary})->Args({100000, kText})->Args({8000000, kText});
  b->Args({8000000, kBinary});
}

// The memory first, before the other cases have left the heap grown.
BENCHMARK(PeakMemory)->Apply(Sizes)->Iterations(1);
BENCHMARK(Calcul)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenView)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(JumpToLast)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// The console's table, then each case's opening and jump as a ratio to the
// calcul of the same input, from the processor times of this run (the best of
// the repetitions, or their median when only aggregates are reported).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Single runs, or the medians when only aggregates are reported.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      auto [it, inserted] = seconds_.try_emplace({run.run_name.function_name, run.run_name.args},
                                                 run.GetAdjustedCPUTime());
      if (!inserted) it->second = std::min(it->second, run.GetAdjustedCPUTime());
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %14s %14s\n", "case", "open/calcul", "jump/calcul");
    for (const auto& [key, calcul] : seconds_) {
      if (key.first != "Calcul" || calcul <= 0) continue;
      const auto ratio = [&](const char* name) {
        const auto it = seconds_.find({name, key.second});
        return it == seconds_.end() ? -1.0 : it->second / calcul;
      };
      std::printf("%-28s %14.3f %14.5f\n", key.second.c_str(), ratio("OpenView"), ratio("JumpToLast"));
    }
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

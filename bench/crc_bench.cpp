/* crc_bench.cpp -- per-bit throughput of calc::CrcRemainder against Boost.CRC on the same messages */
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "calc/crc.h"
#include "calc/generators.h"
#include "tests/reference_crc.h"

namespace {

// One random '0'/'1' message per length, shared by every case so both sides
// divide exactly the same bits.
const std::string& Message(std::size_t bits) {
  static std::map<std::size_t, std::string> messages;
  auto [it, inserted] = messages.try_emplace(bits);
  if (inserted) {
    std::mt19937 rng(static_cast<std::uint32_t>(bits));
    it->second.resize(bits);
    for (char& c : it->second) c = rng() & 1u ? '1' : '0';
  }
  return it->second;
}

// Arguments: catalogue index, message length in bits.
void Ours(benchmark::State& state) {
  const calc::GeneratorEntry& entry = calc::kGenerators[static_cast<std::size_t>(state.range(0))];
  const std::string& message = Message(static_cast<std::size_t>(state.range(1)));
  const calc::GeneratorRegister g = calc::GeneratorValue(entry.bits);
  for (auto _ : state) {
    benchmark::DoNotOptimize(calc::CrcRemainder(message, g.value, g.length));
  }
  state.SetItemsProcessed(state.iterations() * state.range(1));
  state.SetLabel(std::string(entry.name));
}

// The same arguments; the reference model of the same generator.
void Boost(benchmark::State& state) {
  const reference::CrcModel& model = reference::kModels[static_cast<std::size_t>(state.range(0))];
  const std::string& message = Message(static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(reference::RemainderOfBits(model, message));
  }
  state.SetItemsProcessed(state.iterations() * state.range(1));
  state.SetLabel(std::string(model.name));
}

BENCHMARK(Ours)->ArgNames({"gen", "bits"})->ArgsProduct({{0, 4}, {1000, 1000000}});
BENCHMARK(Boost)->ArgNames({"gen", "bits"})->ArgsProduct({{0, 4}, {1000, 1000000}});

}  // namespace

/* crc_throughput.cpp -- GB/s of calc::CrcEngine on 64 MiB, each variant beside zlib's crc32() in the same run */
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "calc/crc_engine.h"
#include "calc/crc_engine_kernel.h"

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} << 20;

const std::vector<unsigned char>& Buffer() {
  static const std::vector<unsigned char> buffer = [] {
    std::vector<unsigned char> bytes(kBufferSize);
    std::mt19937 rng(21);
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    return bytes;
  }();
  return buffer;
}

struct Variant {
  const char* name;
  calc::CrcParameters parameters;
};

// The parameters written out: the catalogue's rows, and a generator of 32 bits
// drawn at random (bits 31 and 0 set) for the claim about any generator.
const Variant kVariants[] = {
    {"CRC-32/ISO-HDLC", {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF}},
    {"CRC-32/BZIP2", {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF}},
    {"CRC-16/KERMIT", {16, 0x1021, 0, true, true, 0}},
    {"CRC-16/XMODEM", {16, 0x1021, 0, false, false, 0}},
    {"CRC-12/DECT", {12, 0x80F, 0, false, false, 0}},
    {"CRC-15/CAN", {15, 0x4599, 0, false, false, 0}},
    {"CRC-24 ARPA", {24, 0x83AF29, 0, false, false, 0}},
    {"random-32 0xB4F3A9C5", {32, 0xB4F3A9C5, 0x12345678, false, false, 0}},
};

void SetRate(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBufferSize));
  state.counters["GB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kBufferSize) / 1e9,
                                              benchmark::Counter::kIsRate);
}

void Zlib(benchmark::State& state) {
  const std::vector<unsigned char>& buffer = Buffer();
  for (auto _ : state) {
    // zlib's length is a uInt: 64 MiB fits.
    benchmark::DoNotOptimize(crc32(0L, buffer.data(), static_cast<uInt>(buffer.size())));
  }
  SetRate(state);
  state.SetLabel("zlib " ZLIB_VERSION " crc32()");
}

// Arguments: the variant, and 1 to fold where the processor can, 0 for the tables alone.
void Engine(benchmark::State& state) {
  const Variant& variant = kVariants[static_cast<std::size_t>(state.range(0))];
  calc::CrcEngine engine(variant.parameters);
  if (!calc::CrcEngineKernel::UseFolding(engine, state.range(1) != 0)) {
    state.SkipWithError("this processor cannot fold");
    return;
  }
  const std::vector<unsigned char>& buffer = Buffer();
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.Finish(engine.Update(engine.Start(), buffer.data(), buffer.size())));
  }
  SetRate(state);
  state.SetLabel(std::string(variant.name) + (state.range(1) != 0 ? "" : " (tables)"));
}

// What one core reads from memory here: the ceiling of any pass over 64 MiB.
void MemoryRead(benchmark::State& state) {
  const std::vector<unsigned char>& buffer = Buffer();
  for (auto _ : state) {
    std::uint64_t sum[4] = {};
    for (std::size_t i = 0; i < buffer.size(); i += 32) {
      for (int k = 0; k < 4; ++k) {
        std::uint64_t word;
        std::memcpy(&word, buffer.data() + i + 8 * k, sizeof word);
        sum[k] ^= word;
      }
    }
    benchmark::DoNotOptimize(sum[0] ^ sum[1] ^ sum[2] ^ sum[3]);
  }
  SetRate(state);
  state.SetLabel("memory read (XOR of the words)");
}

// CRC-32/ISO-HDLC over the first MiB again and again, in cache: the folding's own speed.
void InCache(benchmark::State& state) {
  const calc::CrcEngine engine(kVariants[0].parameters);
  const std::vector<unsigned char>& buffer = Buffer();
  const std::size_t size = std::size_t{1} << 20;
  for (auto _ : state) {
    std::uint32_t crc = engine.Start();
    for (std::size_t pass = 0; pass < kBufferSize / size; ++pass) crc = engine.Update(crc, buffer.data(), size);
    benchmark::DoNotOptimize(engine.Finish(crc));
  }
  SetRate(state);
  state.SetLabel("CRC-32/ISO-HDLC, 1 MiB in cache 64 times");
}

BENCHMARK(Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryRead)->Unit(benchmark::kMillisecond);
BENCHMARK(InCache)->Unit(benchmark::kMillisecond);
BENCHMARK(Engine)
    ->ArgNames({"variant", "fold"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kVariants)) - 1, 1), {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

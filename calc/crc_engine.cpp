/* crc_engine.cpp -- any CRC of up to 32 bits over a stream of bytes: byte tables and carry-less folding */
#include "calc/crc_engine.h"

#include <stdexcept>
#include <string>

#include "calc/crc_engine_kernel.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VORELK_CRC_FOLDING 1
#include <immintrin.h>
#else
#define VORELK_CRC_FOLDING 0
#endif

namespace calc {
namespace {

// Runs shorter than this go through the tables: folding needs 64 bytes to
// start and pays a 16-byte table pass to end.
constexpr std::size_t kFoldingThreshold = 128;

// Where each folding distance's pair of constants sits in fold_constants_.
enum FoldPair : std::size_t { k512 = 0, k384 = 2, k256 = 4, k128 = 6 };

// x^k mod p for the generator p = x^32 + low, highest term first (bit j is x^j).
std::uint32_t PowerMod(unsigned k, std::uint32_t low) {
  std::uint32_t value = 1;
  for (unsigned i = 0; i < k; ++i) value = (value << 1) ^ (value & 0x80000000u ? low : 0u);
  return value;
}

std::uint32_t LoadLe32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

std::uint32_t ByteSwap(std::uint32_t x) {
  return x << 24 | (x & 0xFF00u) << 8 | (x >> 8 & 0xFF00u) | x >> 24;
}

#if VORELK_CRC_FOLDING

bool CpuFolds() {
  static const bool folds = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return folds;
}

#define VORELK_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

// A block moved d bits further on, modulo the generator (to 96 bits or fewer):
// each 64-bit half times its constant of d's pair, the low lane's for the low half.
VORELK_FOLD_TARGET inline __m128i Fold(__m128i block, __m128i constants) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00),
                       _mm_clmulepi64_si128(block, constants, 0x11));
}

VORELK_FOLD_TARGET inline __m128i Constants(const std::uint64_t* pair) {
  return _mm_set_epi32(static_cast<int>(pair[1] >> 32), static_cast<int>(pair[1]),
                       static_cast<int>(pair[0] >> 32), static_cast<int>(pair[0]));
}

// Folds a run of at least 64 bytes into 128 bits congruent to it, the state
// added into its first 32 bits, and leaves those 128 bits in `out` as the
// bytes of a message whose CRC from a zero register is the run's. Returns the
// bytes used, a multiple of 16. Reflected: the block's bytes as they come, low
// bit first; otherwise byte-swapped, so that bit j is x^j.
template <bool kReflected>
VORELK_FOLD_TARGET inline __m128i InOrder(__m128i block) {
  const __m128i swap = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return kReflected ? block : _mm_shuffle_epi8(block, swap);
}

template <bool kReflected>
VORELK_FOLD_TARGET inline __m128i Load(const unsigned char* p) {
  return InOrder<kReflected>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

template <bool kReflected>
VORELK_FOLD_TARGET std::size_t FoldRun(std::uint32_t state, const unsigned char* data, std::size_t size,
                                       const std::uint64_t* constants, unsigned char* out) {
  const __m128i fold512 = Constants(constants + k512);
  // The state stands over the run's first 32 bits, as the tables would have it.
  const int s = static_cast<int>(state);
  const __m128i start = kReflected ? _mm_set_epi32(0, 0, 0, s) : _mm_set_epi32(s, 0, 0, 0);
  __m128i x0 = _mm_xor_si128(Load<kReflected>(data), start);
  __m128i x1 = Load<kReflected>(data + 16), x2 = Load<kReflected>(data + 32), x3 = Load<kReflected>(data + 48);
  std::size_t used = 64;
  // Four blocks at a time, each 512 bits further on: four chains that do not wait on each other.
  for (; size - used >= 64; used += 64) {
    x0 = _mm_xor_si128(Fold(x0, fold512), Load<kReflected>(data + used));
    x1 = _mm_xor_si128(Fold(x1, fold512), Load<kReflected>(data + used + 16));
    x2 = _mm_xor_si128(Fold(x2, fold512), Load<kReflected>(data + used + 32));
    x3 = _mm_xor_si128(Fold(x3, fold512), Load<kReflected>(data + used + 48));
  }
  const __m128i fold128 = Constants(constants + k128);
  // The four chains into one, each folded by its distance from the last.
  __m128i x = _mm_xor_si128(Fold(x0, Constants(constants + k384)), Fold(x1, Constants(constants + k256)));
  x = _mm_xor_si128(x, _mm_xor_si128(Fold(x2, fold128), x3));
  for (; size - used >= 16; used += 16) x = _mm_xor_si128(Fold(x, fold128), Load<kReflected>(data + used));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), InOrder<kReflected>(x));
  return used;
}

#else

bool CpuFolds() { return false; }

#endif

}  // namespace

CrcEngine::CrcEngine(const CrcParameters& parameters) : parameters_(parameters) {
  const unsigned width = parameters.width;
  if (width < 1 || width > 32) {
    throw std::invalid_argument("CRC width " + std::to_string(width) + " outside 1 to 32");
  }
  if ((parameters.poly | parameters.init | parameters.xorout) & ~WidthMask(width)) {
    throw std::invalid_argument("CRC parameters with bits beyond their width of " + std::to_string(width));
  }
  shift_ = 32 - width;
  folding_ = CpuFolds();

  // One byte of each table entry's index, through the 32-bit register of
  // generator g·x^shift_: reflected, low bit first (its generator reflected);
  // otherwise high bit first.
  const std::uint32_t low = parameters.poly << shift_;  // x^32 + low is g·x^shift_
  const std::uint32_t reflected = Reflect(low, 32);
  auto& base = tables_[0];
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r;
    if (parameters.refin) {
      r = i;
      for (int bit = 0; bit < 8; ++bit) r = (r >> 1) ^ (r & 1u ? reflected : 0u);
    } else {
      r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r << 1) ^ (r & 0x80000000u ? low : 0u);
    }
    base[i] = r;
  }
  // tables_[k][i]: byte i followed by k zero bytes.
  for (std::size_t k = 1; k < tables_.size(); ++k) {
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint32_t r = tables_[k - 1][i];
      tables_[k][i] = parameters.refin ? (r >> 8) ^ base[r & 0xFF] : (r << 8) ^ base[r >> 24];
    }
  }
  if (!parameters.refin) {
    for (auto& table : tables_) {
      for (std::uint32_t& entry : table) entry = ByteSwap(entry);
    }
  }

  // Folding 128 bits forward by d bits multiplies its two 64-bit halves by
  // x^(d+64) mod p (the half of higher degree) and x^d mod p. Reflected, a
  // 64 × 64 product of reflected halves lands one bit off and its constant is
  // read low bit first: the pair is x^(d+32) and x^(d-32), each reflected over
  // 32 bits and shifted left by one (bit j of it is x^(32-j)). The low lane
  // holds the constant for the block's low 64 bits.
  const unsigned distances[] = {512, 384, 256, 128};
  for (std::size_t n = 0; n < 4; ++n) {
    const unsigned d = distances[n];
    if (parameters.refin) {
      fold_constants_[2 * n] = std::uint64_t{Reflect(PowerMod(d + 32, low), 32)} << 1;
      fold_constants_[2 * n + 1] = std::uint64_t{Reflect(PowerMod(d - 32, low), 32)} << 1;
    } else {
      fold_constants_[2 * n] = PowerMod(d, low);
      fold_constants_[2 * n + 1] = PowerMod(d + 64, low);
    }
  }
}

std::uint32_t CrcEngine::Start() const {
  const std::uint32_t init = parameters_.init;
  return parameters_.refin ? Reflect(init, parameters_.width) : init << shift_;
}

std::uint32_t CrcEngine::UpdateTable(std::uint32_t state, const unsigned char* data, std::size_t size) const {
  // Reflected, the register's low byte meets the next message byte; otherwise
  // its high byte does, so there the register and the tables are byte-swapped
  // and the same loop, on little-endian words, serves both.
  const auto& t = tables_;
  const bool swapped = !parameters_.refin;
  if (swapped) state = ByteSwap(state);
  for (; size >= 16; data += 16, size -= 16) {
    const std::uint32_t a = state ^ LoadLe32(data), b = LoadLe32(data + 4), c = LoadLe32(data + 8),
                        d = LoadLe32(data + 12);
    state = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
            t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
            t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
            t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
  }
  for (; size > 0; ++data, --size) state = (state >> 8) ^ t[0][(state ^ *data) & 0xFF];
  return swapped ? ByteSwap(state) : state;
}

std::uint32_t CrcEngine::Update(std::uint32_t state, const void* data, std::size_t size) const {
  const auto* bytes = static_cast<const unsigned char*>(data);
#if VORELK_CRC_FOLDING
  if (folding_ && size >= kFoldingThreshold) {
    // The run folds to 16 bytes with the same CRC from a zero register; the
    // tables finish those and the run's last (fewer than 16) bytes. Those 16
    // bytes cost what a Barrett reduction would, with no constants of their own.
    unsigned char folded[16];
    const std::size_t used = parameters_.refin
                                 ? FoldRun<true>(state, bytes, size, fold_constants_.data(), folded)
                                 : FoldRun<false>(state, bytes, size, fold_constants_.data(), folded);
    state = UpdateTable(0, folded, sizeof folded);
    bytes += used;
    size -= used;
  }
#endif
  return UpdateTable(state, bytes, size);
}

std::uint32_t CrcEngine::Finish(std::uint32_t state) const {
  // The register in the order of the division (highest term first), then as refout says.
  const unsigned width = parameters_.width;
  const std::uint32_t remainder = parameters_.refin ? Reflect(state, width) : state >> shift_;
  const std::uint32_t out = parameters_.refout ? Reflect(remainder, width) : remainder;
  return out ^ parameters_.xorout;
}

std::uint32_t CrcEngine::Compute(std::string_view bytes) const {
  return Finish(Update(Start(), bytes.data(), bytes.size()));
}

bool CrcEngineKernel::FoldingSupported() { return CpuFolds(); }

bool CrcEngineKernel::UseFolding(CrcEngine& engine, bool folding) {
  if (folding && !CpuFolds()) return false;
  engine.folding_ = folding;
  return true;
}

}  // namespace calc

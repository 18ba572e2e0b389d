/* crc_engine_test.cpp -- the streaming CRC engine, on its tables and folding, against Boost.CRC */
#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/crc_engine.h"
#include "calc/crc_engine_kernel.h"
#include "calc/crc_model.h"

namespace calc {
namespace {

// --- The reference -------------------------------------------------------

// Boost.CRC's bit-at-a-time crc_basic with the same six parameters. Boost fixes
// the width at compile time, hence one instance per width the checks use.
template <std::size_t kWidth>
std::uint32_t BoostCrcOf(const CrcParameters& p, const unsigned char* data, std::size_t size) {
  // Boost takes the final XOR third, ahead of the two reflection flags, while CrcParameters is
  // initialised with xorout last, so the arguments are passed here by name and not in field order.
  boost::crc_basic<kWidth> crc(p.poly, p.init, p.xorout, p.refin, p.refout);
  crc.process_bytes(data, size);
  return static_cast<std::uint32_t>(crc.checksum());
}

// A width added here also needs a case in BoostCrc, or the random test ends in that function's
// exception.
constexpr unsigned kWidths[] = {1, 3, 5, 7, 8, 10, 12, 15, 16, 24, 31, 32};

std::uint32_t BoostCrc(const CrcParameters& p, const unsigned char* data, std::size_t size) {
  switch (p.width) {
    case 1: return BoostCrcOf<1>(p, data, size);
    case 3: return BoostCrcOf<3>(p, data, size);
    case 5: return BoostCrcOf<5>(p, data, size);
    case 7: return BoostCrcOf<7>(p, data, size);
    case 8: return BoostCrcOf<8>(p, data, size);
    case 10: return BoostCrcOf<10>(p, data, size);
    case 12: return BoostCrcOf<12>(p, data, size);
    case 15: return BoostCrcOf<15>(p, data, size);
    case 16: return BoostCrcOf<16>(p, data, size);
    case 24: return BoostCrcOf<24>(p, data, size);
    case 31: return BoostCrcOf<31>(p, data, size);
    case 32: return BoostCrcOf<32>(p, data, size);
  }
  throw std::invalid_argument("no Boost instance of width " + std::to_string(p.width));
}

// With a ten-digit width, three eight-digit hex values and flags printed as 0 or 1, the text takes
// 83 characters, so the 120-byte buffer holds it and its terminator.
std::string Describe(const CrcParameters& p) {
  char text[120];
  std::snprintf(text, sizeof text, "width %u poly 0x%X init 0x%X refin %d refout %d xorout 0x%X", p.width,
                p.poly, p.init, p.refin, p.refout, p.xorout);
  return text;
}

// --- Each path alone -----------------------------------------------------

enum class Path { kTables, kFolding };

// GoogleTest finds this overload by argument-dependent lookup; PathName relies on it through
// PrintToString, so the returned words become part of the test names and must stay unique and
// alphanumeric.
void PrintTo(Path path, std::ostream* out) { *out << (path == Path::kTables ? "Tables" : "Folding"); }

std::string PathName(const testing::TestParamInfo<Path>& info) { return testing::PrintToString(info.param); }

class CrcEnginePath : public testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so a machine without the
    // instruction reports the folding variant as skipped and not as passed.
    if (GetParam() == Path::kFolding && !CrcEngineKernel::FoldingSupported()) {
      GTEST_SKIP() << "this processor has no carry-less multiplication";
    }
  }

  // Pins the engine to the path under test. The check is an EXPECT because the fatal ASSERT macros
  // cannot be used in a function that returns a value.
  CrcEngine Engine(const CrcParameters& parameters) const {
    CrcEngine engine(parameters);
    EXPECT_TRUE(CrcEngineKernel::UseFolding(engine, GetParam() == Path::kFolding));
    return engine;
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, CrcEnginePath, testing::Values(Path::kTables, Path::kFolding), PathName);

// --- The check values ----------------------------------------------------

constexpr std::string_view kCheckMessage = "123456789";

struct CheckCase {
  std::string_view name;
  std::uint32_t check;
};

// As the table gives them; the parameters are the catalogue's (data).
constexpr CheckCase kCatalogueChecks[] = {
    {"CRC-16/XMODEM", 0x31C3},   {"CRC-16/KERMIT", 0x2189},   {"CRC-16/IBM-3740", 0x29B1},
    {"CRC-16/IBM-SDLC", 0x906E}, {"CRC-16/UMTS", 0xFEE8},     {"CRC-16/ARC", 0xBB3D},
    {"CRC-16/MODBUS", 0x4B37},   {"CRC-16/USB", 0xB4C8},      {"CRC-12/DECT", 0xF5B},
    {"CRC-12/UMTS", 0xDAF},      {"CRC-24 ARPA", 0xC10922},   {"CRC-32 pur", 0x89A1897F},
    {"CRC-32/ISO-HDLC", 0xCBF43926}, {"CRC-32/BZIP2", 0xFC891918}, {"CRC-32/MPEG-2", 0x0376E6E7},
    {"CRC-32/JAMCRC", 0x340BC6D9}, {"CRC-15/CAN", 0x059E},
};

TEST_P(CrcEnginePath, CatalogueCheckValues) {
  // The 17 literals have distinct names and each must be found below, so equal sizes mean that no
  // catalogue row is left without a check.
  ASSERT_EQ(std::size(kCatalogueChecks), kCrcModels.size()) << "every catalogue row has its literal";
  for (const CheckCase& c : kCatalogueChecks) {
    SCOPED_TRACE(c.name);
    const CrcModel* model = nullptr;
    for (const CrcModel& m : kCrcModels) {
      if (m.name == c.name) model = &m;
    }
    // Stops the test before the null pointer is dereferenced when a name has no exact match in the
    // catalogue.
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Engine(model->parameters).Compute(kCheckMessage), c.check);
  }
}

// Widths and shapes the catalogue lacks, with their published check values.
struct ModelCase {
  std::string_view name;
  // Initialised in the order width, poly, init, refin, refout, xorout; poly leaves out the top
  // term, so it fits in width bits like the other values.
  CrcParameters parameters;
  std::uint32_t check;
};

constexpr ModelCase kOtherModels[] = {
    {"CRC-3/ROHC", {3, 0x3, 0x7, true, true, 0}, 0x6},
    {"CRC-5/USB", {5, 0x05, 0x1F, true, true, 0x1F}, 0x19},
    {"CRC-7/MMC", {7, 0x09, 0, false, false, 0}, 0x75},
    {"CRC-8/SMBUS", {8, 0x07, 0, false, false, 0}, 0xF4},
    {"CRC-10/ATM", {10, 0x233, 0, false, false, 0}, 0x199},
    {"CRC-24/OPENPGP", {24, 0x864CFB, 0xB704CE, false, false, 0}, 0x21CF02},
    {"CRC-31/PHILIPS", {31, 0x04C11DB7, 0x7FFFFFFF, false, false, 0x7FFFFFFF}, 0x0CE9E46C},
    {"CRC-32C", {32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF}, 0xE3069283},
};

TEST_P(CrcEnginePath, OtherWidthsCheckValues) {
  for (const ModelCase& c : kOtherModels) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Engine(c.parameters).Compute(kCheckMessage), c.check);
  }
}

// --- Against Boost.CRC ---------------------------------------------------

std::vector<unsigned char> RandomBytes(std::mt19937& rng, std::size_t size) {
  std::vector<unsigned char> bytes(size);
  // Keeps the low eight bits of each draw. The generator is taken by reference, so successive
  // calls continue one sequence and give different bytes.
  for (auto& b : bytes) b = static_cast<unsigned char>(rng());
  return bytes;
}

// Random generators, init and xorout of every width, in each of the four
// orders of bits; the messages of every length up to 300 bytes cross each
// threshold of the folding (64, 128, the blocks of 16), the long ones start
// anywhere in their buffer and reach Update in chunks of random sizes.
TEST_P(CrcEnginePath, RandomParametersMatchBoost) {
  for (const unsigned width : kWidths) {
    // Seeding with the width makes every run repeatable and gives the table and folding variants
    // the same parameters and messages.
    std::mt19937 rng(width);
    // Shifting a 32-bit value by 32 is undefined, hence the separate case; width 12 gives 0x1000 -
    // 1 = 0xFFF.
    const std::uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    // Unmasked draws would make the constructor throw for narrow widths. Nothing else is filtered,
    // so a generator may be even or zero.
    const auto draw = [&] { return static_cast<std::uint32_t>(rng()) & mask; };
    for (int shape = 0; shape < 4; ++shape) {
      for (int round = 0; round < 3; ++round) {
        // Bit 0 of shape is refin and bit 1 is refout, so shape 2 reflects the output only. Braced
        // initialisers are evaluated left to right, which fixes the order of the draws.
        const CrcParameters p{width, draw(), draw(), (shape & 1) != 0, (shape & 2) != 0, draw()};
        SCOPED_TRACE(Describe(p));
        // One const engine serves all the messages of the round; the running state lives with the
        // caller.
        const CrcEngine engine = Engine(p);

        for (std::size_t size = 0; size <= 300; ++size) {
          const std::vector<unsigned char> message = RandomBytes(rng, size);
          const std::string_view text(reinterpret_cast<const char*>(message.data()), size);
          ASSERT_EQ(engine.Compute(text), BoostCrc(p, message.data(), size)) << size << " bytes";
        }

        for (int long_round = 0; long_round < 12; ++long_round) {
          const std::size_t size = 1 + rng() % 5000, start = rng() % 16;
          // The message ends exactly where the buffer does, leaving no spare bytes behind it.
          const std::vector<unsigned char> buffer = RandomBytes(rng, start + size);
          const unsigned char* message = buffer.data() + start;
          std::uint32_t state = engine.Start();
          for (std::size_t done = 0; done < size;) {
            // A chunk is 0 to 699 bytes, cut to what remains: for size 1000, draws of 650 and 500
            // give chunks of 650 and 350. A zero draw makes an empty Update, and the loop simply
            // draws again.
            const std::size_t chunk = std::min<std::size_t>(size - done, rng() % 700);
            state = engine.Update(state, message + done, chunk);
            done += chunk;
          }
          ASSERT_EQ(engine.Finish(state), BoostCrc(p, message, size))
              << size << " bytes from offset " << start;
        }
      }
    }
  }
}

// A file's worth in one Update: many rounds of the four folding chains.
TEST_P(CrcEnginePath, OneMebibyteMatchesBoost) {
  std::mt19937 rng(2027);
  // The 13 extra bytes keep the length from being a multiple of 16, so a partial block is left at
  // the end.
  const std::vector<unsigned char> message = RandomBytes(rng, (1u << 20) + 13);
  const std::string_view text(reinterpret_cast<const char*>(message.data()), message.size());
  // The four rows cover the four combinations of refin and refout, two of them at widths that are
  // not whole bytes.
  const CrcParameters cases[] = {
      {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
      {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF},
      {12, 0x80F, 0, false, true, 0},
      {7, 0x09, 0x55, true, false, 0x11},
  };
  for (const CrcParameters& p : cases) {
    SCOPED_TRACE(Describe(p));
    EXPECT_EQ(Engine(p).Compute(text), BoostCrc(p, message.data(), message.size()));
  }
}

TEST_P(CrcEnginePath, EmptyUpdateKeepsTheState) {
  const CrcEngine engine = Engine({16, 0x1021, 0xFFFF, true, true, 0xFFFF});
  const std::uint32_t state = engine.Update(engine.Start(), "12345", 5);
  // A null pointer is acceptable when the size is zero, even in the middle of a message.
  EXPECT_EQ(engine.Update(state, nullptr, 0), state);
  EXPECT_EQ(engine.Compute(""), 0x0000u) << "init 0xFFFF XOR xorout 0xFFFF";
}

// --- The parameters an engine takes ----------------------------------------

TEST(CrcEngine, RefusesParametersOutsideTheirWidth) {
  // Each row breaks one rule: width 0, width 33, then a poly, an init and an xorout with a bit
  // just above the width, such as 0x1000 for width 12.
  const CrcParameters refused[] = {
      {0, 0, 0, false, false, 0},           {33, 0x1, 0, false, false, 0},
      {16, 0x11021, 0, false, false, 0},    {12, 0x80F, 0x1000, true, true, 0},
      {1, 0x1, 0, false, false, 0x2},
  };
  for (const CrcParameters& p : refused) {
    SCOPED_TRACE(Describe(p));
    // The braces matter: CrcEngine(p) as a statement would declare a new variable p instead of
    // building an engine from this one.
    EXPECT_THROW(CrcEngine{p}, std::invalid_argument);
  }
  // The accepted extremes are the narrowest and widest engines, with poly, init and xorout filling
  // every bit of the width.
  EXPECT_NO_THROW(CrcEngine({1, 0x1, 0x1, true, false, 0x1}));
  EXPECT_NO_THROW(CrcEngine({32, 0xFFFFFFFF, 0xFFFFFFFF, false, true, 0xFFFFFFFF}));
}

TEST(CrcEngine, FoldsWhereTheProcessorCan) {
  CrcEngine engine({32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF});
  // A new engine already folds wherever the processor supports it, without a call to UseFolding.
  EXPECT_EQ(CrcEngineKernel::Folds(engine), CrcEngineKernel::FoldingSupported());
  EXPECT_TRUE(CrcEngineKernel::UseFolding(engine, false));
  EXPECT_FALSE(CrcEngineKernel::Folds(engine));
  // The result tells whether the request was met: turning folding off succeeds everywhere, while
  // turning it on without support returns false and leaves the engine on its tables.
  EXPECT_EQ(CrcEngineKernel::UseFolding(engine, true), CrcEngineKernel::FoldingSupported());
  EXPECT_EQ(CrcEngineKernel::Folds(engine), CrcEngineKernel::FoldingSupported());
}

}  // namespace
}  // namespace calc

/* crc_engine.h -- any CRC of up to 32 bits over a stream of bytes, fast */
#ifndef VORELK_CALC_CRC_ENGINE_H
#define VORELK_CALC_CRC_ENGINE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calc/crc_model.h"

namespace calc {

// Tables made once from the parameters; then Update runs over any number of
// chunks, so a file of any size streams through a fixed buffer:
//
//   CrcEngine engine(parameters);
//   auto state = engine.Start();
//   while (read a chunk) state = engine.Update(state, chunk, size);
//   std::uint32_t crc = engine.Finish(state);
//
// Results equal CrcBitwise's for every width from 1 to 32, reflected or not.
class CrcEngine {
 public:
  // Throws std::invalid_argument for a width outside 1 to 32, or a poly, init
  // or xorout with bits above the width.
  explicit CrcEngine(const CrcParameters& parameters);

  const CrcParameters& parameters() const { return parameters_; }

  // The state is the engine's own register form, meaningful only to Update and Finish.
  std::uint32_t Start() const;
  std::uint32_t Update(std::uint32_t state, const void* data, std::size_t size) const;
  std::uint32_t Finish(std::uint32_t state) const;

  std::uint32_t Compute(std::string_view bytes) const;

 private:
  friend struct CrcEngineKernel;  // lets the tests pick the path (crc_engine_kernel.h)

  CrcParameters parameters_;
  unsigned shift_;  // not reflected: the register is kept left-aligned in 32 bits
  // Each CRC is run as one of 32 bits whose generator is g·x^(32 - width), in
  // refin's bit order: the tables for bytes (slicing by 16, byte-swapped when
  // not reflected) and, where the processor multiplies without carries, the
  // folding constants x^k mod that generator, in the bit order the folding
  // code wants.
  bool folding_;
  std::array<std::uint64_t, 8> fold_constants_;
  std::array<std::array<std::uint32_t, 256>, 16> tables_;

  std::uint32_t UpdateTable(std::uint32_t state, const unsigned char* data, std::size_t size) const;
};

}  // namespace calc

#endif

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
  explicit CrcEngine(const CrcParameters& parameters);

  const CrcParameters& parameters() const { return parameters_; }

  // The state is the engine's own register form, meaningful only to Update and Finish.
  std::uint32_t Start() const;
  std::uint32_t Update(std::uint32_t state, const void* data, std::size_t size) const;
  std::uint32_t Finish(std::uint32_t state) const;

  std::uint32_t Compute(std::string_view bytes) const;

 private:
  CrcParameters parameters_;
  unsigned shift_;  // not reflected: the register is kept left-aligned in 32 bits
  std::array<std::array<std::uint32_t, 256>, 8> tables_;
};

}  // namespace calc

#endif

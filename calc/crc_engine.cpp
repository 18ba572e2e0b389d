/* crc_engine.cpp -- any CRC of up to 32 bits over a stream of bytes, a table per byte */
#include "calc/crc_engine.h"

namespace calc {

// The register is kept reflected for refin and left-aligned in 32 bits
// otherwise, so that one byte-indexed table serves every width.
CrcEngine::CrcEngine(const CrcParameters& parameters)
    : parameters_(parameters), shift_(32 - parameters.width), tables_{} {
  const CrcParameters& p = parameters_;
  if (p.refin) {
    const std::uint32_t poly = Reflect(p.poly, p.width);
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i;
      for (int b = 0; b < 8; ++b) r = (r & 1u) ? (r >> 1) ^ poly : r >> 1;
      tables_[0][i] = r;
    }
  } else {
    const std::uint32_t poly = p.poly << shift_;
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ poly : r << 1;
      tables_[0][i] = r;
    }
  }
}

std::uint32_t CrcEngine::Start() const {
  const CrcParameters& p = parameters_;
  const std::uint32_t init = p.init & WidthMask(p.width);
  return p.refin ? Reflect(init, p.width) : init << shift_;
}

std::uint32_t CrcEngine::Update(std::uint32_t state, const void* data, std::size_t size) const {
  const auto* bytes = static_cast<const unsigned char*>(data);
  const auto& table = tables_[0];
  if (parameters_.refin) {
    for (std::size_t i = 0; i < size; ++i) state = (state >> 8) ^ table[(state ^ bytes[i]) & 0xFFu];
  } else {
    for (std::size_t i = 0; i < size; ++i) state = (state << 8) ^ table[((state >> 24) ^ bytes[i]) & 0xFFu];
  }
  return state;
}

std::uint32_t CrcEngine::Finish(std::uint32_t state) const {
  const CrcParameters& p = parameters_;
  // The register in the division's order, then as refout says.
  std::uint32_t r = p.refin ? Reflect(state, p.width) : state >> shift_;
  if (p.refout) r = Reflect(r, p.width);
  return (r ^ p.xorout) & WidthMask(p.width);
}

std::uint32_t CrcEngine::Compute(std::string_view bytes) const {
  return Finish(Update(Start(), bytes.data(), bytes.size()));
}

}  // namespace calc

/* reference_crc.h -- the independent reference: each generator of the window as a Boost.CRC model */
#ifndef VORELK_TESTS_REFERENCE_CRC_H
#define VORELK_TESTS_REFERENCE_CRC_H

#include <boost/crc.hpp>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Shared by calc_test, the fuzz target and the benchmark. Nothing here comes
// from calc/: the polynomials are written out, not read from the catalogue.
namespace reference {

// A generator as Boost.CRC takes it: its width and its polynomial without the
// x^width term. The register starts at 0, nothing is reflected, nothing is
// XORed at the end: the remainder of M(x) * x^width divided by the generator.
struct CrcModel {
  std::string_view name;  // the catalogue's name of the same generator
  unsigned width;
  std::uint32_t poly;
};

// In the window's order (sequence1 ... sequence6), as the catalogue lists them.
inline constexpr std::array<CrcModel, 6> kModels{{
    {"CCITT V41", 16, 0x1021},  // x16 + x12 + x5 + 1
    {"CRC 16", 16, 0x8005},     // x16 + x15 + x2 + 1
    {"CRC 12", 12, 0x80F},      // x12 + x11 + x3 + x2 + x + 1
    // x24 + x23 + x17 + x16 + x15 + x13 + x11 + x10 + x9 + x8 + x5 + x3 + 1
    {"ARPA", 24, 0x83AF29},
    // x32 + x26 + x23 + x22 + x16 + x12 + x11 + x10 + x8 + x7 + x5 + x4 + x2 + x + 1
    {"Ethernet", 32, 0x04C11DB7},
    {"CAN", 15, 0x4599},  // x15 + x14 + x10 + x8 + x7 + x4 + x3 + 1
}};

namespace detail {

// Boost fixes the width at compile time: `feed` gets a crc_basic of the model's.
template <class Feed>
std::uint32_t Checksum(const CrcModel& model, Feed&& feed) {
  const auto run = [&](auto crc) {
    feed(crc);
    return static_cast<std::uint32_t>(crc.checksum());
  };
  switch (model.width) {
    case 12: return run(boost::crc_basic<12>(model.poly, 0, 0, false, false));
    case 15: return run(boost::crc_basic<15>(model.poly, 0, 0, false, false));
    case 16: return run(boost::crc_basic<16>(model.poly, 0, 0, false, false));
    case 24: return run(boost::crc_basic<24>(model.poly, 0, 0, false, false));
    case 32: return run(boost::crc_basic<32>(model.poly, 0, 0, false, false));
  }
  throw std::invalid_argument("no Boost model of width " + std::to_string(model.width));
}

}  // namespace detail

// The remainder of a message written as bits, most significant first; any
// character other than '0' is a 1 bit.
inline std::uint32_t RemainderOfBits(const CrcModel& model, std::string_view bits) {
  return detail::Checksum(model, [&](auto& crc) {
    for (char c : bits) crc.process_bit(c != '0');
  });
}

// The remainder of a message of 8-bit characters, each taken bit 7 first.
inline std::uint32_t RemainderOfBytes(const CrcModel& model, std::string_view bytes) {
  return detail::Checksum(model, [&](auto& crc) { crc.process_bytes(bytes.data(), bytes.size()); });
}

}  // namespace reference

#endif

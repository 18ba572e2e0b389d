/* crc_model.h -- the CRCs protocols send: the six parameters, the catalogue of variants, their arithmetic */
#ifndef VORELK_CALC_CRC_MODEL_H
#define VORELK_CALC_CRC_MODEL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/division.h"

namespace calc {

// A CRC as protocols specify it. The register of `width` bits (1 to 32) starts
// at `init`; with `refin` each message byte enters low bit first; at the end
// the register is reflected when `refout`, then XORed with `xorout`. `poly` is
// the generator without its x^width term, highest term first (0x1021).
//
// In terms of the division: with M' the message as it enters (each byte
// reflected when refin), the register ends as R = (init·x^|M| ⊕ M'·x^n) mod g,
// and the CRC is refout(R) ⊕ xorout. init 0, no reflection and xorout 0 is the
// textbook remainder M·x^n mod g, CrcRemainder's.
struct CrcParameters {
  unsigned width;
  std::uint32_t poly;
  std::uint32_t init;
  bool refin;
  bool refout;
  std::uint32_t xorout;

  friend bool operator==(const CrcParameters& a, const CrcParameters& b) {
    return a.width == b.width && a.poly == b.poly && a.init == b.init && a.refin == b.refin &&
           a.refout == b.refout && a.xorout == b.xorout;
  }
};

// The textbook division by a generator: init 0, nothing reflected, xorout 0.
CrcParameters PureParameters(const Divisor& divisor);
// The generator the parameters divide by, x^width included.
Divisor DivisorOf(const CrcParameters& parameters);

// A catalogued variant, with the values that verify it beside its parameters:
// `check` is the CRC of the nine bytes "123456789", `residue` what the receiver
// finds (Residue below) after an error-free frame.
struct CrcModel {
  std::string_view generator;  // the name of its generator in kGenerators
  std::string_view name;       // "CRC-16/KERMIT"; the pure rows of ARPA and Ethernet have none of their own
  std::string_view alias;      // what else it is called, or empty
  CrcParameters parameters;
  std::uint32_t check;
  std::uint32_t residue;
};

// Generator by generator in the window's order, each one's pure row first.
inline constexpr std::array<CrcModel, 17> kCrcModels{{
    {"CCITT V41", "CRC-16/XMODEM", "", {16, 0x1021, 0, false, false, 0}, 0x31C3, 0},
    {"CCITT V41", "CRC-16/KERMIT", "", {16, 0x1021, 0, true, true, 0}, 0x2189, 0},
    {"CCITT V41", "CRC-16/IBM-3740", "", {16, 0x1021, 0xFFFF, false, false, 0}, 0x29B1, 0},
    {"CCITT V41", "CRC-16/IBM-SDLC", "HDLC, X.25", {16, 0x1021, 0xFFFF, true, true, 0xFFFF}, 0x906E, 0xF0B8},
    {"CRC 16", "CRC-16/UMTS", "", {16, 0x8005, 0, false, false, 0}, 0xFEE8, 0},
    {"CRC 16", "CRC-16/ARC", "", {16, 0x8005, 0, true, true, 0}, 0xBB3D, 0},
    {"CRC 16", "CRC-16/MODBUS", "", {16, 0x8005, 0xFFFF, true, true, 0}, 0x4B37, 0},
    {"CRC 16", "CRC-16/USB", "", {16, 0x8005, 0xFFFF, true, true, 0xFFFF}, 0xB4C8, 0xB001},
    {"CRC 12", "CRC-12/DECT", "", {12, 0x80F, 0, false, false, 0}, 0xF5B, 0},
    {"CRC 12", "CRC-12/UMTS", "", {12, 0x80F, 0, false, true, 0}, 0xDAF, 0},
    {"ARPA", "CRC-24 ARPA", "", {24, 0x83AF29, 0, false, false, 0}, 0xC10922, 0},
    {"Ethernet", "CRC-32 pur", "", {32, 0x04C11DB7, 0, false, false, 0}, 0x89A1897F, 0},
    {"Ethernet", "CRC-32/ISO-HDLC", "Ethernet FCS",
     {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF}, 0xCBF43926, 0xDEBB20E3},
    {"Ethernet", "CRC-32/BZIP2", "", {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF}, 0xFC891918,
     0xC704DD7B},
    {"Ethernet", "CRC-32/MPEG-2", "", {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0}, 0x0376E6E7, 0},
    {"Ethernet", "CRC-32/JAMCRC", "", {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0}, 0x340BC6D9, 0},
    {"CAN", "CRC-15/CAN", "", {15, 0x4599, 0, false, false, 0}, 0x059E, 0},
}};

// The rows of the generator kGenerators[generator], its pure row first; none
// past the catalogue.
std::vector<const CrcModel*> ModelsOfGenerator(std::size_t generator);
// By name or alias, case and the blanks and '-', '/', '_' between words
// ignored ("crc16/kermit", "ethernet fcs"), or by the part of its name after
// the '/' when no other row shares it ("kermit", not "umts"); none when unknown.
const CrcModel* FindModel(std::string_view name);
// Whether the row is its generator's textbook division.
bool IsPure(const CrcParameters& parameters);

// The low `width` bits of `value` in the opposite order (width 1 to 32).
std::uint32_t Reflect(std::uint32_t value, unsigned width);
// All ones in the low `width` bits.
std::uint32_t WidthMask(unsigned width);

// The CRC of whole bytes, one bit at a time straight from the definition: the
// reference the tables are checked against.
std::uint32_t CrcBitwise(const CrcParameters& parameters, const unsigned char* data, std::size_t size);
// The CRC of a message of any number of bits. With refin the bits must make
// whole bytes: none otherwise (a reflected byte needs all eight bits).
std::optional<std::uint32_t> CrcOfBits(const CrcParameters& parameters, const BitVector& message);

// The message as it enters the division: each byte reflected when refin (the
// size must then be a multiple of 8), as it is otherwise.
BitVector EnteringBits(const CrcParameters& parameters, const BitVector& message);
// The dividend of the protocol's division, init·x^|M| ⊕ M'·x^n, of |M| + n
// bits: M' followed by n zeros, with init XORed into its first n bits (over
// the appended zeros too when the message is shorter than n bits).
BitVector VariantDividend(const CrcParameters& parameters, const BitVector& entering);

// What the register holds, reflected when refout but before xorout, once a
// receiver ran the CRC over a frame and the CRC it carries: the same for
// every error-free frame. With X the xorout in the register's order, it is
// refout(X·x^n mod g); 0 when xorout is 0.
std::uint32_t Residue(const CrcParameters& parameters);

// The CRC's bytes as they go on the wire: ceil(width / 8) of them, low byte
// first when refout (the reflected variants), high byte first otherwise.
std::vector<std::uint8_t> WireBytes(const CrcParameters& parameters, std::uint32_t crc);
// The frame's last bits as the sender appends them after M' in the division's
// order, so that the receiver's division ends on Residue: R ⊕ X, n bits.
std::uint32_t AppendedCrcBits(const CrcParameters& parameters, std::uint32_t crc);

// A generator in each notation the literature uses, for degree n: normal
// (0x1021: without x^n), reversed (0x8408: normal reflected over n bits),
// reciprocal (0x0811: g(x) with its terms in the opposite order, without x^n)
// and Koopman's (0x8810: with x^n, without the x^0 term, shifted right).
struct GeneratorNotations {
  std::uint32_t normal;
  std::uint32_t reversed;
  std::uint32_t reciprocal;
  std::uint32_t koopman;
};
GeneratorNotations NotationsOf(const Divisor& divisor);

}  // namespace calc

#endif

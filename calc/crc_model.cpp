/* crc_model.cpp -- the protocols' CRCs: the catalogue's look-ups and the arithmetic of the six parameters */
#include "calc/crc_model.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "calc/generators.h"

namespace calc {

namespace {

// A name as FindModel compares it: letters and digits only, lower case.
std::string Folded(std::string_view name) {
  // Blanks and punctuation drop out, so "CRC-16/KERMIT" and "crc16 kermit" both fold to
  // "crc16kermit" and compare equal.
  std::string folded;
  for (char c : name) {
    // The cast must come first: isalnum and tolower are undefined for a negative char, which a
    // byte above 0x7F can be.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) folded += static_cast<char>(std::tolower(u));
  }
  return folded;
}

// a·x^n mod g for an n-bit a, by n register steps with nothing shifted in.
std::uint32_t TimesXnMod(std::uint32_t a, const CrcParameters& p) {
  const std::uint32_t top = std::uint32_t{1} << (p.width - 1);
  const std::uint32_t mask = WidthMask(p.width);
  std::uint32_t r = a & mask;
  // A 1 leaving the top stands for x^width, which is congruent to poly modulo g, so the XOR puts
  // it back in reduced form. The mask drops the bit that left when the width is below 32.
  for (unsigned i = 0; i < p.width; ++i) r = (r & top) ? ((r << 1) ^ p.poly) & mask : (r << 1) & mask;
  return r;
}

// xorout in the register's order: what the receiver meets after R.
std::uint32_t RegisterXorout(const CrcParameters& p) {
  return p.refout ? Reflect(p.xorout, p.width) : p.xorout & WidthMask(p.width);
}

}  // namespace

CrcParameters PureParameters(const Divisor& divisor) {
  // The mask takes off the x^degree term: bits 0x11021 of degree 16 give poly 0x1021.
  return {divisor.degree, static_cast<std::uint32_t>(divisor.bits & WidthMask(divisor.degree)), 0, false, false, 0};
}

Divisor DivisorOf(const CrcParameters& parameters) {
  // The 64-bit one is needed at width 32, where the x^32 term is bit 32 and would not fit a 32-bit
  // value.
  return {(std::uint64_t{1} << parameters.width) | (parameters.poly & WidthMask(parameters.width)), parameters.width};
}

std::vector<const CrcModel*> ModelsOfGenerator(std::size_t generator) {
  std::vector<const CrcModel*> models;
  if (generator >= kGenerators.size()) return models;
  for (const CrcModel& model : kCrcModels) {
    // Rows are tied to their generator by the text of its name, so a renamed generator must be
    // renamed in both tables. Pushing in table order keeps the pure row first.
    if (model.generator == kGenerators[generator].name) models.push_back(&model);
  }
  return models;
}

const CrcModel* FindModel(std::string_view name) {
  const std::string wanted = Folded(name);
  if (wanted.empty()) return nullptr;
  // Whole names and aliases are tried over the full table before any partial name, so an exact
  // match wins over a suffix shared with another row.
  for (const CrcModel& model : kCrcModels) {
    if (Folded(model.name) == wanted || (!model.alias.empty() && Folded(model.alias) == wanted)) return &model;
  }
  // The part after the width ("kermit" for CRC-16/KERMIT), when one row alone has it.
  const CrcModel* found = nullptr;
  for (const CrcModel& model : kCrcModels) {
    const std::size_t slash = model.name.rfind('/');
    if (slash == std::string_view::npos || Folded(model.name.substr(slash + 1)) != wanted) continue;
    // A second row with the same ending makes the name ambiguous: "umts" ends both CRC-16/UMTS and
    // CRC-12/UMTS, so neither is chosen.
    if (found) return nullptr;
    found = &model;
  }
  return found;
}

bool IsPure(const CrcParameters& parameters) {
  return parameters.init == 0 && !parameters.refin && !parameters.refout && parameters.xorout == 0;
}

std::uint32_t WidthMask(unsigned width) {
  // Shifting a 32-bit value by 32 is undefined, hence the separate case. Width 12 gives 0xFFF.
  return width >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << width) - 1;
}

std::uint32_t Reflect(std::uint32_t value, unsigned width) {
  std::uint32_t reflected = 0;
  for (unsigned i = 0; i < width; ++i, value >>= 1) reflected = (reflected << 1) | (value & 1u);
  return reflected;
}

std::uint32_t CrcBitwise(const CrcParameters& p, const unsigned char* data, std::size_t size) {
  const std::uint32_t top = std::uint32_t{1} << (p.width - 1);
  const std::uint32_t mask = WidthMask(p.width);
  std::uint32_t r = p.init & mask;
  for (std::size_t i = 0; i < size; ++i) {
    for (int b = 0; b < 8; ++b) {
      const unsigned bit = p.refin ? (data[i] >> b) & 1u : (data[i] >> (7 - b)) & 1u;
      // The message bit meets the register's top bit instead of entering at the bottom. That
      // builds in the multiplication by x^n, so no zeros need to be fed after the message.
      const bool leaving = ((r & top) != 0) != (bit != 0);
      r = (r << 1) & mask;
      if (leaving) r ^= p.poly & mask;
    }
  }
  if (p.refout) r = Reflect(r, p.width);
  return (r ^ p.xorout) & mask;
}

std::optional<std::uint32_t> CrcOfBits(const CrcParameters& p, const BitVector& message) {
  if (p.refin && message.size() % 8 != 0) return std::nullopt;
  const std::uint32_t top = std::uint32_t{1} << (p.width - 1);
  const std::uint32_t mask = WidthMask(p.width);
  std::uint32_t r = p.init & mask;
  for (std::size_t i = 0; i < message.size(); ++i) {
    // With refin, bit b of each byte (b from 0, the highest) enters as bit 7 - b.
    const std::size_t at = p.refin ? i - i % 8 + (7 - i % 8) : i;
    const bool leaving = ((r & top) != 0) != message.Get(at);
    r = (r << 1) & mask;
    if (leaving) r ^= p.poly & mask;
  }
  if (p.refout) r = Reflect(r, p.width);
  return (r ^ p.xorout) & mask;
}

BitVector EnteringBits(const CrcParameters& p, const BitVector& message) {
  if (!p.refin) return message;
  if (message.size() % 8 != 0) throw std::invalid_argument("reflected input needs whole bytes");
  BitVector entering(message.size());
  // The index swap mirrors each byte in place: bit 0 goes to 7, bit 10 to 13. Applied twice it
  // gives the message back.
  for (std::size_t i = 0; i < message.size(); ++i) entering.Set(i - i % 8 + (7 - i % 8), message.Get(i));
  return entering;
}

BitVector VariantDividend(const CrcParameters& p, const BitVector& entering) {
  BitVector dividend = entering;
  dividend.Resize(entering.size() + p.width);
  BitVector init;
  init.AppendField(p.init & WidthMask(p.width), p.width);
  dividend.XorAt(init, 0);
  return dividend;
}

std::uint32_t Residue(const CrcParameters& p) {
  // In an error-free frame the message's share and R cancel, which leaves X·x^n mod g whatever the
  // message was.
  const std::uint32_t r = TimesXnMod(RegisterXorout(p), p);
  return p.refout ? Reflect(r, p.width) : r;
}

std::vector<std::uint8_t> WireBytes(const CrcParameters& p, std::uint32_t crc) {
  const unsigned count = (p.width + 7) / 8;
  std::vector<std::uint8_t> bytes(count);
  for (unsigned i = 0; i < count; ++i) {
    const auto byte = static_cast<std::uint8_t>(crc >> (8 * i));
    // For a 12-bit CRC of 0xF5B without refout, the count is 2 and the bytes are 0x0F, 0x5B; the
    // unused high bits are zeros in the first byte.
    bytes[p.refout ? i : count - 1 - i] = byte;
  }
  return bytes;
}

std::uint32_t AppendedCrcBits(const CrcParameters& p, std::uint32_t crc) {
  // Reflection distributes over XOR, so reflecting refout(R) XOR xorout gives R XOR X, in the
  // order the division reads.
  return p.refout ? Reflect(crc, p.width) : crc & WidthMask(p.width);
}

GeneratorNotations NotationsOf(const Divisor& divisor) {
  const unsigned n = divisor.degree;
  const auto normal = static_cast<std::uint32_t>(divisor.bits & WidthMask(n));
  const std::uint32_t reversed = Reflect(normal, n);
  // With 0x1021, reversed is 0x8408; shifted left it is 0x10810, the old x^n term returns as the
  // final 1, and the mask leaves 0x0811.
  const std::uint32_t reciprocal = ((reversed << 1) | 1u) & WidthMask(n);
  const auto koopman = static_cast<std::uint32_t>(divisor.bits >> 1);
  return {normal, reversed, reciprocal, koopman};
}

}  // namespace calc

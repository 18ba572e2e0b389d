/* variant_division.cpp -- a protocol's CRC as a long division: its dividend, its texts, its receiver */
#include "calc/variant_division.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "calc/division_text.h"
#include "calc/french.h"

namespace calc {

// Expresses a CRC variant as a plain long division. What changes the input (init, refin) goes into
// the dividend before dividing; what changes the output (refout, xorout) is applied to the
// remainder afterwards. A sender goes from VariantDivision to VariantFrame, and a receiver from
// VariantReceive to VariantAccepted, which compares a residue instead of extracting the CRC.
// Reflected input must come in whole bytes, which VariantDivision enforces by throwing the
// refusal's text.
std::optional<std::string> VariantRefusal(const CrcParameters& parameters, std::size_t bits) {
  if (!parameters.refin || bits % 8 == 0) return std::nullopt;
  return Ansi("entrée réfléchie : chaque octet entre bit de poids faible d'abord, il faut des octets entiers (") +
         Counted(bits, "bit", "bits") + Ansi(" ne font pas des octets entiers)");
}

Division VariantDivision(const CrcParameters& parameters, const BitVector& message) {
  if (const std::optional<std::string> refusal = VariantRefusal(parameters, message.size())) {
    throw std::invalid_argument(*refusal);
  }
  return Division(VariantDividend(parameters, EnteringBits(parameters, message)), DivisorOf(parameters),
                  parameters.width);
}

Division VariantDivisionOfInput(const CrcParameters& parameters, std::string_view input) {
  return VariantDivision(parameters, BitVector::FromMessageText(input));
}

std::uint32_t VariantCrc(const CrcParameters& parameters, std::uint32_t remainder) {
  // Reflection comes before xorout, and the order matters. For 4 bits, remainder 0001 and xorout
  // 0001, it gives 1000 then 1001; the other way round would give 0000.
  const std::uint32_t r = parameters.refout ? Reflect(remainder, parameters.width) : remainder;
  return (r ^ parameters.xorout) & WidthMask(parameters.width);
}

BitVector VariantFrame(const CrcParameters& parameters, const Division& sent) {
  // M' is the dividend's first |M| bits with init taken back out.
  const std::size_t n = parameters.width;
  BitVector frame = sent.dividend();
  // Cuts off the appended positions. `sent` must come from VariantDivision with these same
  // parameters, or the init removed below would not be the one put in.
  frame.Resize(frame.size() - sent.appended());
  BitVector init;
  init.AppendField(parameters.init & WidthMask(n), n);
  // A message shorter than the register overlaps only the first bits of init: 8 bits with n = 16
  // take the first 8, the rest having fallen on the positions just cut off.
  init.Resize(std::min<std::size_t>(n, frame.size()));
  // XOR undoes itself, so applying init a second time brings the message bits back, in the order
  // they enter the register.
  frame.XorAt(init, 0);
  frame.AppendField(AppendedCrcBits(parameters, VariantCrc(parameters, sent.remainder())), n);
  return frame;
}

Division VariantReceive(const CrcParameters& parameters, const BitVector& frame) {
  // The frame is taken as already in entering order, as VariantFrame makes it, so EnteringBits is
  // not applied; doing so would reorder reflected bytes a second time.
  return Division(VariantDividend(parameters, frame), DivisorOf(parameters), parameters.width);
}

std::uint32_t ReceivedResidue(const CrcParameters& parameters, const Division& received) {
  // Follows refout but leaves xorout out; VariantAccepted compares this form with Residue, so a
  // change here has to match there.
  return parameters.refout ? Reflect(received.remainder(), parameters.width) : received.remainder();
}

bool VariantAccepted(const CrcParameters& parameters, const Division& received) {
  return ReceivedResidue(parameters, received) == Residue(parameters);
}

std::string VariantVerdictLine(const CrcParameters& parameters, const Division& received) {
  const unsigned n = parameters.width;
  const std::string expected = HexOfWidth(Residue(parameters), n);
  if (VariantAccepted(parameters, received)) return Ansi("résidu ") + expected + Ansi(" attendu : trame acceptée");
  return Ansi("résidu ") + HexOfWidth(ReceivedResidue(parameters, received), n) + " au lieu de " + expected +
         Ansi(" : erreur détectée, trame refusée");
}

std::string HexOfWidth(std::uint32_t value, unsigned width) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (unsigned digit = (width + 3) / 4; digit-- > 0;) text.push_back(kHex[(value >> (4 * digit)) & 0xFu]);
  return text;
}

std::string WireBytesLine(const CrcParameters& parameters, std::uint32_t crc) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::vector<std::uint8_t> bytes = WireBytes(parameters, crc);
  std::string line = Ansi(bytes.size() == 1 ? "octet sur la ligne :" : "octets sur la ligne :");
  for (std::uint8_t byte : bytes) {
    line += ' ';
    line += kHex[byte >> 4];
    line += kHex[byte & 0xFu];
  }
  // The byte order is mentioned only when there are at least two bytes to put in order.
  if (bytes.size() > 1) {
    line += Ansi(parameters.refout ? " (octet de poids faible d'abord)" : " (octet de poids fort d'abord)");
  }
  return line;
}

std::string VariantLine(const CrcParameters& p) {
  std::string name = Ansi("paramètres libres");
  // The name is found from the parameter values, and the first equal model wins. A set that equals
  // none keeps the "paramètres libres" label.
  for (const CrcModel& model : kCrcModels) {
    if (model.parameters == p) {
      name = std::string(model.name);
      if (!model.alias.empty()) name += " (" + std::string(model.alias) + ")";
      break;
    }
  }
  return "variante " + name + " : init " + HexOfWidth(p.init, p.width) + ", " +
         Ansi(p.refin ? "entrée réfléchie" : "entrée non réfléchie") + ", " +
         Ansi(p.refout ? "sortie réfléchie" : "sortie non réfléchie") + ", XOR final " +
         HexOfWidth(p.xorout, p.width);
}

std::string NotationsLine(const Divisor& divisor) {
  const GeneratorNotations notations = NotationsOf(divisor);
  const unsigned n = divisor.degree;
  return "notations : normale " + HexOfWidth(notations.normal, n) + Ansi(", inversée ") +
         HexOfWidth(notations.reversed, n) + Ansi(", réciproque ") + HexOfWidth(notations.reciprocal, n) +
         ", Koopman " + HexOfWidth(notations.koopman, n);
}

std::string DivisionCopyText(const CrcParameters& parameters, std::string_view input) {
  TextOptions options;
  options.input = input;
  // A pure CRC is copied as the plain division, with no variant set in the layout. In both
  // branches the grouping is chosen after dividing, because it depends on the division.
  if (IsPure(parameters)) {
    const Division division = Division::OfInput(input, DivisorOf(parameters));
    options.layout.grouped = DefaultGrouped(division);
    return DivisionText(division, options);
  }
  const Division division = VariantDivisionOfInput(parameters, input);
  options.layout.grouped = DefaultGrouped(division);
  options.layout.variant = VariantOptions{parameters, false};
  return DivisionText(division, options);
}

}  // namespace calc

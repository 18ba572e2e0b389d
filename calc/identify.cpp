/* identify.cpp -- « Quel CRC ? »: every catalogued variant in both byte orders against the CRC a user got */
#include "calc/identify.h"

#include <bitset>

#include "calc/crc_engine.h"
#include "calc/french.h"
#include "calc/typed.h"
#include "calc/variant_division.h"

namespace calc {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string CandidateName(const Candidate& candidate) {
  std::string name(candidate.model->name);
  if (!candidate.model->alias.empty()) name += " (" + std::string(candidate.model->alias) + ")";
  if (candidate.order == ByteOrder::kSwapped) name += Ansi(", octets inversés");
  return name;
}

}  // namespace

TypedCrc ParseTypedCrc(std::string_view typed) {
  TypedCrc parsed;
  std::string_view text = typed;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  std::uint32_t value = 0;
  unsigned digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsBlank(text[i])) continue;
    const int digit = HexDigitValue(text[i]);
    if (digit < 0) {
      const auto position = static_cast<std::size_t>(text.data() - typed.data()) + i + 1;
      parsed.message = Ansi("CRC : ") + BadCharacterText(typed, position) + Ansi(" : tapez des chiffres hexadécimaux (0 à 9, A à F), 0x permis");
      return parsed;
    }
    if (++digits > 8) {
      parsed.message = Ansi("CRC : plus de 8 chiffres hexadécimaux (32 bits au plus)");
      return parsed;
    }
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  if (digits == 0) {
    parsed.message = Ansi("CRC : tapez le CRC obtenu en hexadécimal (par exemple 0x2189)");
    return parsed;
  }
  parsed.value = value;
  parsed.digits = digits;
  return parsed;
}

std::uint32_t SwapBytes(std::uint32_t value, unsigned width) {
  const unsigned count = (width + 7) / 8;
  std::uint32_t swapped = 0;
  for (unsigned i = 0; i < count; ++i) swapped = (swapped << 8) | ((value >> (8 * i)) & 0xFFu);
  return swapped;
}

Identification Identify(const BitVector& message, std::uint32_t crc) {
  Identification found;
  std::vector<unsigned char> bytes;
  if (message.size() % 8 == 0) {
    bytes.resize(message.size() / 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(message.Field(8 * i, 8));
  }
  for (const CrcModel& model : kCrcModels) {
    std::optional<std::uint32_t> value;
    if (message.size() % 8 == 0) {
      const CrcEngine engine(model.parameters);
      value = engine.Finish(engine.Update(engine.Start(), bytes.data(), bytes.size()));
    } else {
      value = CrcOfBits(model.parameters, message);
    }
    if (!value) {
      found.skipped.push_back(&model);
      continue;
    }
    const unsigned width = model.parameters.width;
    const std::uint32_t swapped = SwapBytes(*value, width);
    for (const auto order : {ByteOrder::kAsComputed, ByteOrder::kSwapped}) {
      const std::uint32_t shown = order == ByteOrder::kAsComputed ? *value : swapped;
      if (order == ByteOrder::kSwapped && swapped == *value) continue;
      const auto differing = static_cast<unsigned>(std::bitset<32>(shown ^ crc).count());
      const Candidate candidate{&model, order, shown, differing};
      if (differing == 0) found.matches.push_back(candidate);
      if (!found.nearest || differing < found.nearest->differing_bits) found.nearest = candidate;
    }
  }
  if (!found.matches.empty()) found.nearest.reset();
  return found;
}

std::vector<std::string> IdentificationLines(const Identification& identification, std::uint32_t crc) {
  std::vector<std::string> lines;
  for (const Candidate& match : identification.matches) {
    lines.push_back(CandidateName(match) + " : " + HexOfWidth(match.crc, match.model->parameters.width));
  }
  if (identification.matches.empty()) {
    std::string line = Ansi("aucune variante du catalogue ne donne ") + HexOfWidth(crc, crc > 0xFFFF ? 32 : 16);
    if (identification.nearest) {
      const Candidate& near = *identification.nearest;
      line += Ansi(" ; la plus proche : ") + CandidateName(near) + " : " + HexOfWidth(near.crc, near.model->parameters.width) +
              " (" + Counted(near.differing_bits, "bit diffère", "bits diffèrent") + ")";
    }
    lines.push_back(line);
  }
  if (!identification.skipped.empty()) {
    std::string line = Ansi("non essayées (entrée réfléchie : le message n'est pas fait d'octets entiers) : ");
    for (std::size_t i = 0; i < identification.skipped.size(); ++i) {
      if (i > 0) line += ", ";
      line += identification.skipped[i]->name;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace calc

/* identify_session.cpp -- « Quel CRC ? »: the message and the CRC typed, the catalogue searched */
#include "window/identify_session.h"

#include <cstdint>
#include <utility>

#include "calc/bit_vector.h"
#include "calc/crc.h"
#include "calc/french.h"
#include "calc/identify.h"

namespace {

using calc::Ansi;
using calc::Counted;

// « 0x2189 », as many digits as were typed (0x00FF stays four).
std::string HexAsTyped(std::uint32_t value, unsigned digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned i = digits; i-- > 0;) hex.push_back(kDigits[(value >> (4 * i)) & 0xF]);
  return "0x" + hex;
}

// How the main window's reading took the message: a user who typed « 1010 »
// meaning four characters learns here that it was four bits.
std::string ReadingLine(const std::string& input, std::size_t bits) {
  if (input.empty()) return Ansi("message vide (0 bit)");
  if (calc::IsBinaryString(input)) return Ansi("message lu comme bits : ") + Counted(bits, "bit", "bits");
  return Ansi("message lu comme texte : ") + Counted(input.size(), "caractère", "caractères") +
         Ansi(" de 8 bits (") + Counted(bits, "bit", "bits") + ")";
}

}  // namespace

IdentifySession::IdentifySession(std::string input) : input_(std::move(input)) {}

void IdentifySession::Search(std::string input, std::string typed_crc) {
  const calc::TypedCrc crc = calc::ParseTypedCrc(typed_crc);
  if (!crc.value) {
    // The answer on screen still names the message and CRC it was found for.
    std::string notice = crc.message;
    notice_.swap(notice);
    refused_ = true;
    if (OnChange) OnChange();
    return;
  }

  // Made aside: whatever throws here leaves the session as it was.
  const calc::BitVector message = calc::BitVector::FromMessageText(input);
  const calc::Identification found = calc::Identify(message, *crc.value);
  std::vector<std::string> answer;
  answer.push_back(ReadingLine(input, message.size()));
  for (std::string& line : calc::IdentificationLines(found, *crc.value)) answer.push_back(std::move(line));
  const std::string hex = HexAsTyped(*crc.value, crc.digits);
  std::string notice = found.matches.empty()
                           ? Ansi("aucune variante ne donne ") + hex
                           : hex + " : " + Counted(found.matches.size(), "réponse", "réponses");

  // Nothing below throws.
  input_.swap(input);
  typed_crc_.swap(typed_crc);
  answer_.swap(answer);
  notice_.swap(notice);
  refused_ = false;
  if (OnChange) OnChange();
}

/* variant_division.h -- a protocol's CRC as a long division: its dividend, its texts, its receiver */
#ifndef VORELK_CALC_VARIANT_DIVISION_H
#define VORELK_CALC_VARIANT_DIVISION_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "calc/bit_vector.h"
#include "calc/crc_model.h"
#include "calc/division.h"

namespace calc {

// Texts are Windows-1252, as every text calc makes (calc/french.h).

// Why the protocol's division cannot take a message of `bits` bits: with refin
// each byte enters low bit first, so the message must be whole bytes. None
// when it can.
std::optional<std::string> VariantRefusal(const CrcParameters& parameters, std::size_t bits);

// The protocol's division of the message M (its bits as typed): the dividend
// VariantDividend(parameters, EnteringBits(parameters, M)), its last n bits
// appended (the zeros that init may cover when M is shorter than n bits).
// Laid out and summarised with VariantOptions{parameters}. Throws
// std::invalid_argument with VariantRefusal's text when it refuses M.
Division VariantDivision(const CrcParameters& parameters, const BitVector& message);
// The same for a typed input, read as the calcul reads it (MessageBits).
Division VariantDivisionOfInput(const CrcParameters& parameters, std::string_view input);

// What the register's R becomes: refout(R) ⊕ xorout, the CRC.
std::uint32_t VariantCrc(const CrcParameters& parameters, std::uint32_t remainder);

// The receiver's frame for the division `sent` (VariantDivision's): M' then
// AppendedCrcBits, |M| + n bits in the division's order.
BitVector VariantFrame(const CrcParameters& parameters, const Division& sent);
// The receiver divides a frame as the protocol's receiver does: init over its
// first n bits, n zeros appended (VariantDividend on the frame's bits). Laid
// out with VariantOptions{parameters, true}.
Division VariantReceive(const CrcParameters& parameters, const BitVector& frame);
// The register the receiver ends with, reflected when refout: Residue for an
// error-free frame.
std::uint32_t ReceivedResidue(const CrcParameters& parameters, const Division& received);
bool VariantAccepted(const CrcParameters& parameters, const Division& received);
// « résidu 0xF0B8 attendu : trame acceptée », or « résidu 0x1234 au lieu de
// 0xF0B8 : erreur détectée, trame refusée »: the residue as ReceivedResidue
// gives it (the division's R, reflected when refout).
std::string VariantVerdictLine(const CrcParameters& parameters, const Division& received);

// A value of `width` bits in hexadecimal, one digit per four bits: "0x906E",
// "0xF5B" for 12 bits.
std::string HexOfWidth(std::uint32_t value, unsigned width);
// « octets sur la ligne : 6E 90 (octet de poids faible d'abord) », from WireBytes.
std::string WireBytesLine(const CrcParameters& parameters, std::uint32_t crc);
// « variante CRC-16/IBM-SDLC : init 0xFFFF, entrée réfléchie, sortie
// réfléchie, XOR final 0xFFFF »; a row of the catalogue is named, free
// parameters are « paramètres libres ».
std::string VariantLine(const CrcParameters& parameters);
// « notations : normale 0x1021, inversée 0x8408, réciproque 0x0811, Koopman 0x8810 ».
std::string NotationsLine(const Divisor& divisor);

// What « Copier la division » copies for `input` (the text typed in the
// message field, read as the calcul reads it) with the window's default
// options: every step laid out, groups of four as DefaultGrouped says, nothing
// compact or hidden. Pure parameters (IsPure) give the textbook division, as
// the window's « division du manuel » does; any other the protocol's. The text
// is Windows-1252, lines ended by '\n'. Throws std::invalid_argument, its
// what() Windows-1252 French (VariantRefusal's text), when refin and the
// input's bits are not whole bytes; std::bad_alloc when memory runs out.
std::string DivisionCopyText(const CrcParameters& parameters, std::string_view input);

}  // namespace calc

#endif

/* division.cpp -- the long division behind a remainder, step by step */
#include "calc/division.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "calc/division_text.h"
#include "calc/french.h"
#include "calc/typed.h"

namespace calc {

namespace {

// Divides a bit vector by a generator over GF(2), once, in the Division constructor, and lets
// callers look at single steps afterwards. The constructor stores the quotient, the final
// remainder and a register value every 64 steps; RemainderBefore replays from the nearest stored
// value, and Row builds the visible step from it. VerifyDivision takes the other direction,
// multiplying back without the register. The line, check and exercise texts at the end are written
// from these results and change nothing in the Division.
std::uint64_t LowMask(unsigned width) {
  // Shifting a 64-bit value by 64 is undefined, hence the separate case. Width 4 gives 10000 - 1 =
  // 1111.
  return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
}

void RequireValid(const Divisor& d) {
  // The range is tested first so that the shift stays defined. The shifted value equals 1 only if
  // bit `degree` is set and nothing lies above it: 1011 passes with degree 3, not with 2 or 4.
  if (d.degree < 1 || d.degree > 32 || ((d.bits >> d.degree) != 1u)) {
    throw std::invalid_argument("a generator has a degree of 1 to 32 and its x^n term");
  }
}

}  // namespace

Divisor DivisorFromBits(std::string_view bits) {
  if (bits.size() < 2 || bits.size() > 33 || bits.front() == '0') {
    throw std::invalid_argument("a generator is 2 to 33 bits, the first a 1");
  }
  // 64 bits, since a 33-character generator overflows 32. "1011" gives value 11 and degree 3.
  std::uint64_t value = 0;
  for (char c : bits) value = (value << 1) | (c != '0' ? 1u : 0u);
  return {value, static_cast<unsigned>(bits.size() - 1)};
}

std::string DivisorBitString(const Divisor& divisor) {
  std::string bits(divisor.degree + 1, '0');
  for (unsigned i = 0; i <= divisor.degree; ++i) {
    if ((divisor.bits >> (divisor.degree - i)) & 1u) bits[i] = '1';
  }
  return bits;
}

DivisionRegister RegisterOf(const Divisor& divisor) {
  // The low 32 bits, as GeneratorValue keeps them from the bit string.
  return MakeDivisionRegister(static_cast<std::uint32_t>(divisor.bits), divisor.degree + 1);
}

Division::Division(BitVector dividend, Divisor divisor, std::size_t appended)
    : dividend_(std::move(dividend)), divisor_(divisor), appended_(appended) {
  // Comes before RegisterOf and the step count, which both rely on a valid degree.
  RequireValid(divisor_);
  if (appended_ > dividend_.size()) throw std::invalid_argument("more appended bits than dividend");
  const DivisionRegister g = RegisterOf(divisor_);
  const std::size_t n = divisor_.degree;
  const std::size_t size = dividend_.size();
  // Unsigned subtraction would wrap for a short dividend: 5 bits under degree 8 must give 0 steps.
  const std::size_t steps = size > n ? size - n : 0;

  // 1. The first n bits fill the register; nothing leaves it yet.
  std::uint32_t r = 0;
  for (std::size_t j = 0; j < std::min(n, size); ++j) r = DivisionStep(g, r, dividend_.Get(j));

  // 2. One register step per long-division step, the same step CrcRemainder
  //    takes; the bit leaving the window is the quotient bit. Blocks of 64 steps
  //    fill one quotient word and start with a checkpoint.
  quotient_.Reserve(steps);
  checkpoints_.reserve(steps / kCheckpointSteps + 1);
  const std::uint64_t* words = dividend_.words().data();
  for (std::size_t k = 0; k < steps;) {
    // Saved before the block's first step, so entry i is the register step 64·i starts from. It is
    // stored unmasked; RemainderBefore masks after replaying.
    checkpoints_.push_back(r);
    const std::size_t first = k;
    const std::size_t end = std::min(k + kCheckpointSteps, steps);
    std::uint64_t q = 0;
    for (; k < end; ++k) {
      const std::size_t j = k + n;
      const auto in = static_cast<std::uint32_t>((words[j / 64] >> (63 - j % 64)) & 1u);
      // The quotient bit has to be read before DivisionStep replaces r.
      q = (q << 1) | LeavingBit(g, r);
      r = DivisionStep(g, r, in);
    }
    // The last block may be short: 70 steps append 64 bits, then 6.
    quotient_.AppendField(q, static_cast<unsigned>(end - first));
  }
  remainder_ = r & g.mask;
}

Division Division::OfMessage(BitVector message, Divisor divisor) {
  RequireValid(divisor);
  // Resize fills with zeros, which multiplies the message by x^n.
  message.Resize(message.size() + divisor.degree);
  return Division(std::move(message), divisor, divisor.degree);
}

Division Division::OfInput(std::string_view input, Divisor divisor) {
  return OfMessage(BitVector::FromMessageText(input), divisor);
}

std::uint32_t Division::RemainderBefore(std::size_t k) const {
  if (k > StepCount()) throw std::out_of_range("no such step");
  // The end may have no checkpoint: 128 steps store entries 0 and 1, and k = 128 would index entry
  // 2.
  if (k == StepCount()) return remainder_;
  const DivisionRegister g = RegisterOf(divisor_);
  const std::size_t n = divisor_.degree;
  const std::size_t first = k - k % kCheckpointSteps;
  std::uint32_t r = checkpoints_[first / kCheckpointSteps];
  // For k = 130, starts from checkpoint 2 and replays steps 128 and 129.
  for (std::size_t i = first; i < k; ++i) r = DivisionStep(g, r, dividend_.Get(i + n));
  return r & g.mask;
}

DivisionRow Division::Row(std::size_t k) const {
  if (k >= StepCount()) throw std::out_of_range("no such step");
  const unsigned n = divisor_.degree;
  DivisionRow row{};
  row.step = k;
  // Widened before the shift because a window of degree 32 has 33 bits. With generator 1011,
  // remainder 110 and next bit 1, the window is 1101, the quotient bit 1, and 1101 XOR 1011 leaves
  // 110.
  row.window = (std::uint64_t{RemainderBefore(k)} << 1) | (dividend_.Get(k + n) ? 1u : 0u);
  row.quotient_bit = (row.window >> n) & 1u;
  row.subtrahend = row.quotient_bit ? divisor_.bits : 0;
  row.remainder = static_cast<std::uint32_t>((row.window ^ row.subtrahend) & LowMask(n));
  return row;
}

BitVector MultiplyCarryless(const BitVector& a, const Divisor& b) {
  BitVector product(a.size() + b.degree);
  // Term x^i of b moves a's bit j (of power |a| - 1 - j) to power |a| - 1 - j + i,
  // which is the product's bit j + degree - i.
  for (unsigned i = 0; i <= b.degree; ++i) {
    // For a = 11 and b = 101, a is XORed in at bits 2 and 0: 0011 XOR 1100 = 1111.
    if ((b.bits >> i) & 1u) product.XorAt(a, b.degree - i);
  }
  return product;
}

bool VerifyDivision(const Division& division) {
  const BitVector& dividend = division.dividend();
  const unsigned n = division.width();
  // Without steps the product would still have n bits, so a shorter dividend could never equal it;
  // the dividend itself must be the remainder.
  if (dividend.size() <= n) {
    return dividend.Field(0, static_cast<unsigned>(dividend.size())) == division.remainder();
  }
  BitVector product = MultiplyCarryless(division.quotient(), division.divisor());
  BitVector remainder;
  remainder.AppendField(division.remainder(), n);
  // The product has StepCount() + n bits, so the remainder lands exactly on its last n columns.
  product.XorAt(remainder, division.StepCount());
  return product == dividend;
}

std::string GroupedBits(std::uint64_t value, unsigned width) {
  std::string text;
  text.reserve(width + width / 4);
  for (unsigned i = 0; i < width; ++i) {
    if (i != 0 && i % 4 == 0) text.push_back(' ');
    text.push_back((value >> (width - 1 - i)) & 1u ? '1' : '0');
  }
  return text;
}

std::string GroupedBits(const BitVector& bits, std::size_t first, std::size_t count) {
  std::string text;
  text.reserve(count + count / 4);
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0 && i % 4 == 0) text.push_back(' ');
    text.push_back(bits.Get(first + i) ? '1' : '0');
  }
  return text;
}

std::string StepLine(const Division& division, std::size_t k) {
  // The remainder grouped from its own first bit, as the window wrote it before
  // its rows were grouped from the dividend's end.
  const std::string line = StepLine(DivisionLayout(division, LayoutOptions{}), k);
  // 8 is the length of ", reste "; the n characters after it are taken as the ungrouped digits and
  // replaced.
  const std::size_t at = line.rfind(", reste ") + 8;
  const std::size_t n = division.width();
  return line.substr(0, at) + GroupedBits(division.Row(k).remainder, static_cast<unsigned>(n)) + line.substr(at + n);
}

std::string CheckLine(const Division& division, std::string_view dividend_name) {
  const unsigned n = division.width();
  const std::string dividend = !dividend_name.empty()       ? std::string(dividend_name)
                               : division.appended() == n ? Ansi("M·x") + std::to_string(n)
                                                          : std::string("T");
  return dividend + Ansi(" = Q·g XOR R : ") +
         Ansi(VerifyDivision(division) ? "vérifié par multiplication"
                                       : "faux, la multiplication ne redonne pas le dividende");
}

TypedRemainder CheckTypedRemainder(const Division& division, std::size_t k, std::string_view typed) {
  const DivisionRow row = division.Row(k);
  const ParsedBits parsed = ParseBits(typed, division.width());
  // A short answer is not padded: 011 for a width of 4 is malformed, not wrong.
  if (!parsed || parsed.bits.size() != division.width()) return TypedRemainder::kMalformed;
  return parsed.bits.Field(0, division.width()) == row.remainder ? TypedRemainder::kRight : TypedRemainder::kWrong;
}

std::string TypedRemainderMessage(const Division& division, std::size_t k, std::string_view typed) {
  const unsigned n = division.width();
  switch (CheckTypedRemainder(division, k, typed)) {
    case TypedRemainder::kRight:
      return "juste";
    case TypedRemainder::kWrong:
      // Steps count from 0 in the code and from 1 for the student.
      return Ansi("faux : le reste de l'étape ") + std::to_string(k + 1) + " est " +
             GroupedBits(division.Row(k).remainder, n);
    case TypedRemainder::kMalformed:
      break;
  }
  const std::string how = n == 1 ? std::string("tapez le bit du reste, 0 ou 1")
                                 : "tapez les " + std::to_string(n) + " bits du reste, des 0 et des 1";
  // Parsed again because the verdict carries no error position. A wrong number of bits gets the
  // typing instructions alone.
  const ParsedBits parsed = ParseBits(typed, n);
  if (parsed.error == BitsError::kBadCharacter) return BadCharacterText(typed, parsed.position) + " : " + how;
  return how;
}
}  // namespace calc

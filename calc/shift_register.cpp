/* shift_register.cpp -- the shift register that divides as hardware does, clock by clock */
#include "calc/shift_register.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "calc/french.h"
#include "calc/generator_text.h"

namespace calc {

namespace {

// Divides polynomials modulo 2 in a register of n cells and renders its clocks as French text. The
// constructor runs the whole message once through Step, keeping a checkpoint every 64 clocks and
// the final value; State and Clock later replay from a checkpoint through that same Step.
// DirectInit and AugmentedPreset convert a starting value between the two algorithms, the first by
// multiplying by x^n, the second by solving that product backwards. The text functions at the end
// read a register through its public const methods and keep no state of their own.
std::uint32_t CellMask(unsigned width) {
  // A 32-bit value may not be shifted by 32, so the full width is answered apart. Width 4 gives
  // 10000 - 1 = 1111.
  return width >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << width) - 1;
}

void RequireValid(const Divisor& d) {
  // The range is tested first, which keeps the shift count at 32 or less. Requiring exactly 1
  // demands the x^n term and refuses any higher one: 0x11021 >> 16 is 1.
  if (d.degree < 1 || d.degree > 32 || (d.bits >> d.degree) != 1u) {
    throw std::invalid_argument("a generator has a degree of 1 to 32 and its x^n term");
  }
}

// a·x^n mod g: n clocks of the augmented register with zeros entering.
std::uint32_t TimesXn(const Divisor& d, std::uint32_t a) {
  const std::uint64_t mask = CellMask(d.degree);
  // Held in 64 bits because with 32 cells the bit pushed out lands on bit 32, where the test below
  // must still find it.
  std::uint64_t r = a & mask;
  for (unsigned i = 0; i < d.degree; ++i) {
    r <<= 1;
    // The XOR also clears bit n, since g has its x^n term, so r is back below 2^n before the next
    // shift. With g = 10011 and r = 1001: the shift gives 10010, bit 4 is set, and the XOR leaves
    // 0001.
    if ((r >> d.degree) & 1u) r ^= d.bits;
  }
  return static_cast<std::uint32_t>(r & mask);
}

// Cells grouped by four from cell 0, as the hexadecimal digits go: 110 0101 for 7 bits.
std::string CellText(std::uint32_t value, unsigned width) {
  std::string text;
  for (unsigned i = width; i-- > 0;) {
    text.push_back((value >> i) & 1u ? '1' : '0');
    if (i != 0 && i % 4 == 0) text.push_back(' ');
  }
  return text;
}

// A term as PolynomialText writes it: "x12", "x", "1".
std::string TermText(unsigned power) {
  return power == 0 ? "1" : power == 1 ? "x" : "x" + std::to_string(power);
}

// "x12, x5 et 1".
std::string TermList(const std::vector<unsigned>& powers) {
  std::string text;
  for (std::size_t i = 0; i < powers.size(); ++i) {
    if (i != 0) text += i + 1 == powers.size() ? " et " : ", ";
    text += TermText(powers[i]);
  }
  return text;
}

// "bit 5", "bits 5 et 6" or "bits 5 à 8", positions from 1.
std::string Positions(std::size_t first, std::size_t last) {
  if (first == last) return "bit " + std::to_string(first);
  return "bits " + std::to_string(first) + Ansi(last == first + 1 ? " et " : " à ") + std::to_string(last);
}

// n bits in hexadecimal, one digit per four bits: 0xFFFF, 0x80F.
std::string Hex(std::uint32_t value, unsigned width) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (unsigned d = (width + 3) / 4; d-- > 0;) text.push_back(kDigits[(value >> (4 * d)) & 0xFu]);
  return text;
}

}  // namespace

ShiftRegister::ShiftRegister(RegisterAlgorithm algorithm, Divisor divisor, BitVector message, std::uint32_t preset)
    : algorithm_(algorithm), divisor_(divisor), message_(std::move(message)), preset_(0), mask_(0) {
  // Must come before the mask and the first Step: Step shifts by degree - 1, which would wrap for
  // a degree of 0.
  RequireValid(divisor_);
  mask_ = CellMask(divisor_.degree);
  preset_ = preset & mask_;
  const std::size_t clocks = ClockCount();
  checkpoints_.reserve(clocks / kCheckpointClocks + 1);
  std::uint32_t r = preset_;
  for (std::size_t c = 0; c < clocks; ++c) {
    // Stored before the clock runs, so entry i holds the cells after 64·i clocks, as State expects
    // when it indexes.
    if (c % kCheckpointClocks == 0) checkpoints_.push_back(r);
    r = Step(c + 1, r).after;
  }
  // The loop stores only states that have a clock after them. With 128 clocks it stores those of 0
  // and 64, and this adds that of 128, which State(128) reads as entry 2. With no clock at all it
  // stores the preset, so State(0) still has an entry.
  if (clocks % kCheckpointClocks == 0) checkpoints_.push_back(r);
  result_ = r;
}

std::optional<ShiftRegister> ShiftRegister::OfVariant(RegisterAlgorithm algorithm, const CrcParameters& parameters,
                                                      const BitVector& message) {
  const Divisor divisor = DivisorOf(parameters);
  std::optional<std::uint32_t> preset = parameters.init & WidthMask(parameters.width);
  // The direct register starts at init itself; the augmented one needs a value that n clocks turn
  // into init. This is settled before the message bits are prepared, so a variant without such a
  // preset returns none even for a message that EnteringBits would refuse.
  if (algorithm == RegisterAlgorithm::kAugmented) preset = AugmentedPreset(divisor, *preset);
  if (!preset) return std::nullopt;
  return ShiftRegister(algorithm, divisor, EnteringBits(parameters, message), *preset);
}

// The mask drops the x^n term, which has no gate: 0x11021 gives 0x1021.
std::uint32_t ShiftRegister::Gates() const { return static_cast<std::uint32_t>(divisor_.bits) & mask_; }

std::vector<unsigned> ShiftRegister::GateTerms() const {
  std::vector<unsigned> terms;
  for (unsigned i = divisor_.degree; i-- > 0;) {
    if ((divisor_.bits >> i) & 1u) terms.push_back(i);
  }
  return terms;
}

std::size_t ShiftRegister::ClockCount() const {
  return message_.size() + (algorithm_ == RegisterAlgorithm::kAugmented ? divisor_.degree : 0);
}

bool ShiftRegister::EnteringBit(std::size_t clock) const {
  // The augmented register's last n clocks take the appended zeros.
  return clock <= message_.size() && message_.Get(clock - 1);
}

// Depends only on the clock number, the cells passed in and members fixed at construction, which
// is what lets State replay from a checkpoint. It checks no range: callers pass 1 to ClockCount().
RegisterClock ShiftRegister::Step(std::size_t clock, std::uint32_t r) const {
  RegisterClock step{};
  step.clock = clock;
  step.before = r;
  step.entering = EnteringBit(clock);
  step.leaving = (r >> (divisor_.degree - 1)) & 1u;
  std::uint64_t shifted = std::uint64_t{r} << 1;
  if (algorithm_ == RegisterAlgorithm::kAugmented) {
    step.feedback = step.leaving;
    // The bit goes into cell 0, emptied by the shift, before g is added, so the x^0 gate acts on
    // it too. With g = 10011, cells 1001 and a 1 entering: 10011 XOR 10011 leaves 0000.
    shifted |= step.entering ? 1u : 0u;
  } else {
    // Here the message bit touches only the feedback, and cell 0 receives 0 or what its gate
    // gives. With g = 10011, cells 0000 and a 1 entering, the feedback is 1 and the cells become
    // 0011.
    step.feedback = step.leaving != step.entering;
  }
  // The x^n bit of g falls on the bit that left, which the mask drops anyway.
  if (step.feedback) shifted ^= divisor_.bits;
  step.after = static_cast<std::uint32_t>(shifted & mask_);
  return step;
}

std::uint32_t ShiftRegister::State(std::size_t clock) const {
  if (clock > ClockCount()) throw std::out_of_range("no such clock");
  // Rounds down to a checkpoint: clock 200 starts from 192, entry 3, and replays 8 clocks. At most
  // 63 are replayed.
  const std::size_t first = clock - clock % kCheckpointClocks;
  std::uint32_t r = checkpoints_[first / kCheckpointClocks];
  for (std::size_t c = first; c < clock; ++c) r = Step(c + 1, r).after;
  return r;
}

RegisterClock ShiftRegister::Clock(std::size_t clock) const {
  // Clock 0 is refused before the subtraction below, which would wrap.
  if (clock < 1 || clock > ClockCount()) throw std::out_of_range("no such clock");
  return Step(clock, State(clock - 1));
}

std::uint32_t ShiftRegister::DivisionInit() const {
  return algorithm_ == RegisterAlgorithm::kDirect ? preset_ : DirectInit(divisor_, preset_);
}

std::optional<std::size_t> ShiftRegister::StepOfClock(std::size_t clock) const {
  const std::size_t before = algorithm_ == RegisterAlgorithm::kAugmented ? divisor_.degree : 0;
  // With n = 4 the augmented register gives none for clocks 0 to 4 and step 0 for clock 5. The
  // direct one has nothing to fill, so only clock 0 gives none and clock 1 is step 0. ClockOfStep
  // is the inverse.
  if (clock <= before || clock > ClockCount()) return std::nullopt;
  return clock - before - 1;
}

std::size_t ShiftRegister::ClockOfStep(std::size_t step) const {
  if (step >= message_.size()) throw std::out_of_range("no such step");
  return step + 1 + (algorithm_ == RegisterAlgorithm::kAugmented ? divisor_.degree : 0);
}

std::uint32_t DirectInit(const Divisor& divisor, std::uint32_t augmented_preset) {
  RequireValid(divisor);
  return TimesXn(divisor, augmented_preset);
}

std::optional<std::uint32_t> AugmentedPreset(const Divisor& divisor, std::uint32_t direct_init) {
  RequireValid(divisor);
  // P -> P·x^n mod g is linear over GF(2): eliminate over the images of the
  // unit presets, each basis row carrying the preset that makes it.
  struct Row {
    std::uint32_t image = 0;
    std::uint32_t preset = 0;
  };
  Row basis[32];  // basis[b]: a row whose highest image bit is b, when its image is not 0
  // One pass from the top is enough: XORing basis[b] clears bit b and changes only lower bits,
  // which are still to be visited. Image and preset are combined together, so a row made from unit
  // presets keeps image = preset·x^n mod g.
  const auto reduce = [&basis](Row row) {
    for (unsigned b = 32; b-- > 0;) {
      if (((row.image >> b) & 1u) && basis[b].image != 0) {
        row.image ^= basis[b].image;
        row.preset ^= basis[b].preset;
      }
    }
    return row;
  };
  for (unsigned i = 0; i < divisor.degree; ++i) {
    const Row row = reduce({TimesXn(divisor, std::uint32_t{1} << i), std::uint32_t{1} << i});
    // The slot of the highest remaining bit is sure to be empty, or reduce would have cleared that
    // bit. A row reduced to 0 is not stored: its preset vanishes in n clocks and adds nothing to
    // what can be reached.
    for (unsigned b = 32; b-- > 0;) {
      if ((row.image >> b) & 1u) {
        basis[b] = row;
        break;
      }
    }
  }
  // Starting from preset 0, the reduction collects the presets whose images add up to direct_init.
  // With g = x + 1 the only row is image 1, preset 1, so init 1 gives preset 1. With g = x the
  // image of 1 is 0, no row exists, and init 1 keeps a non-zero image: none.
  const Row solved = reduce({direct_init & CellMask(divisor.degree), 0});
  if (solved.image != 0) return std::nullopt;
  return solved.preset;
}

std::string ClockLine(const ShiftRegister& reg, std::size_t clock) {
  const unsigned n = reg.width();
  if (clock == 0) return Ansi("Départ : registre ") + CellText(reg.State(0), n);
  const RegisterClock step = reg.Clock(clock);
  std::string line = "Top " + std::to_string(clock) + "/" + std::to_string(reg.ClockCount()) +
                     " : entre " + (step.entering ? "1" : "0") + ", sort " + (step.leaving ? "1" : "0");
  if (reg.algorithm() == RegisterAlgorithm::kDirect) {
    // Shown for the direct register only, because in the augmented one the feedback is the leaving
    // bit already printed.
    line += Ansi(", rétroaction ") + (step.feedback ? "1" : "0");
  }
  line += ", registre " + CellText(step.after, n) + ", ";
  const std::vector<unsigned> gates = reg.GateTerms();
  // Tested before the feedback, which can be 1 even when g is x^n alone; the list of gates would
  // then be empty.
  if (gates.empty()) return line + "aucune porte XOR";
  return line + (step.feedback ? "XOR aux portes " + TermList(gates) : std::string("portes au repos"));
}

std::string MatchLine(const ShiftRegister& reg, std::size_t clock) {
  // Checked here because nothing below asks the register for a state, which would have thrown.
  if (clock > reg.ClockCount()) throw std::out_of_range("no such clock");
  const std::size_t n = reg.width();
  const std::size_t size = reg.message().size();
  if (reg.algorithm() == RegisterAlgorithm::kAugmented) {
    // The first n clocks push the preset out: they make the division's init of it.
    if (clock < n) {
      return Ansi(reg.preset() == 0 ? "Le registre se remplit : aucune étape encore"
                                    : "Le registre se remplit, sa valeur de départ sort : aucune étape encore");
    }
    if (clock == n) {
      return "Registre = " + Positions(1, n) + " du dividende" +
             (size == 0 ? std::string(", qui est son reste") : Ansi(", d'où part l'étape 1"));
    }
    return Ansi("Registre = reste de l'étape ") + std::to_string(clock - n);
  }
  if (clock == 0) return Ansi("Registre = init, valeur de départ");
  std::string line = Ansi("Registre = reste de l'étape ") + std::to_string(clock);
  // The message bits the division has brought down and the direct register has
  // not taken in yet: positions clock + 1 to clock + n, from 1.
  const std::size_t last = std::min(size, clock + n);
  if (last > clock) line += " XOR " + Positions(clock + 1, last) + " du message";
  return line;
}

std::vector<std::string> RegisterPicture(const ShiftRegister& reg, std::size_t clock) {
  const unsigned n = reg.width();
  const std::uint32_t cells = reg.State(clock);
  std::optional<RegisterClock> step;
  if (clock != 0) step = reg.Clock(clock);
  const auto bit = [](bool b) { return b ? std::string("1") : std::string("0"); };
  const bool direct = reg.algorithm() == RegisterAlgorithm::kDirect;
  const std::uint32_t gates = reg.Gates();

  // 1. The row of cells and gates, noting the columns the feedback reaches.
  std::string row;
  std::string names;
  std::vector<std::size_t> drops;  // the gates' columns, left to right
  // Taken from the row's length, since the label before it is shorter at clock 0, when there is no
  // bit to show.
  std::size_t tap;                 // where the feedback leaves the row, upwards
  if (direct) {
    // The message bit and the bit leaving meet in the top XOR, whose output is the feedback.
    row = step ? "entre " + bit(step->entering) + " ->" : std::string("entre ->");
    tap = row.size() + 1;
    row += "(+)<-";
  } else {
    row = step ? "sort " + bit(step->leaving) + " <-" : std::string("sort <-");
    tap = row.size();
    row += "+-";
  }
  for (unsigned i = n; i-- > 0;) {
    // Pads to where the cell's bracket is about to go, so the name starts under it. It never cuts:
    // a name takes at most 3 characters and cells start at least 5 apart.
    names.resize(row.size(), ' ');
    names += "x" + std::to_string(i);
    row += std::string("[") + ((cells >> i) & 1u ? '1' : '0') + "]";
    if ((gates >> i) & 1u) {
      row += "<-";
      // The column of the "+" inside "(+)". The gate is drawn right of its cell because bits move
      // leftwards and meet the gate first.
      drops.push_back(row.size() + 1);
      row += "(+)";
    }
    if (i != 0) row += "<-";
  }
  if (direct) {
    row += "<- 0";
  } else {
    row += step ? "<- entre " + bit(step->entering) : std::string("<- entre");
  }

  // 2. The feedback line above, down to each gate.
  std::vector<std::string> lines;
  if (!drops.empty()) {
    // Columns were noted left to right, so the last is the rightmost, and ending both lines there
    // leaves no trailing blanks.
    std::string bus(drops.back() + 1, ' ');
    std::string down(drops.back() + 1, ' ');
    std::fill(bus.begin() + static_cast<std::ptrdiff_t>(tap), bus.end(), '-');
    bus[tap] = '+';
    down[tap] = '|';
    // Runs after the fill so that the junctions replace the dashes.
    for (std::size_t at : drops) {
      bus[at] = '+';
      down[at] = 'v';
    }
    lines.push_back(bus);
    lines.push_back(down);
  }
  lines.push_back(row);
  lines.push_back(names);
  return lines;
}

std::string EquivalenceLine(const ShiftRegister& reg) {
  const unsigned n = reg.width();
  const std::string result = " : R = " + Hex(reg.Result(), n) + ", ";
  if (reg.algorithm() == RegisterAlgorithm::kAugmented) {
    return Ansi("Augmenté, départ ") + Hex(reg.preset(), n) + result + Ansi("comme le direct à init ") +
           Hex(reg.DivisionInit(), n);
  }
  // For a direct register preset() is its init. Only this direction can fail, so only this branch
  // has a refusal text.
  const std::optional<std::uint32_t> preset = AugmentedPreset(reg.divisor(), reg.preset());
  const std::string line = "Direct, init " + Hex(reg.preset(), n) + result;
  if (!preset) return line + Ansi("qu'aucun départ de l'augmenté ne donne");
  return line + Ansi("comme l'augmenté au départ ") + Hex(*preset, n);
}

std::string RegisterText(const ShiftRegister& reg, std::size_t clock) {
  const bool augmented = reg.algorithm() == RegisterAlgorithm::kAugmented;
  std::string text = Ansi("Registre à décalage, algorithme ") +
                     (augmented ? Ansi("augmenté (message puis ") + Counted(reg.width(), "zéro", "zéros") + ")"
                                : Ansi("direct (sans zéros ajoutés)")) +
                     ", g(x) = " + PolynomialText(reg.divisor()) + "\n";
  for (const std::string& line : RegisterPicture(reg, clock)) text += line + "\n";
  text += ClockLine(reg, clock) + "\n" + MatchLine(reg, clock) + "\n" + EquivalenceLine(reg) + "\n";
  return text;
}

}  // namespace calc

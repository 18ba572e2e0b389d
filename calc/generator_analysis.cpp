/* generator_analysis.cpp -- factors and period from GF(2) arithmetic, Hamming distances by a pruned meet-in-the-middle search */
#include "calc/generator_analysis.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "calc/french.h"
#include "calc/generator_text.h"

namespace calc {

namespace {

// A polynomial over GF(2) of degree up to 63: bit i is the coefficient of x^i.
using Poly = std::uint64_t;

unsigned Degree(Poly p) { return 63u - static_cast<unsigned>(__builtin_clzll(p)); }
unsigned Weight(Poly p) { return static_cast<unsigned>(__builtin_popcountll(p)); }

Poly Mod(Poly a, Poly f) {
  const unsigned d = Degree(f);
  while (a != 0 && Degree(a) >= d) a ^= f << (Degree(a) - d);
  return a;
}

Poly Quotient(Poly a, Poly f) {
  const unsigned d = Degree(f);
  Poly q = 0;
  while (a != 0 && Degree(a) >= d) {
    q |= Poly{1} << (Degree(a) - d);
    a ^= f << (Degree(a) - d);
  }
  return q;
}

// Whose degrees add up to 63 at most.
Poly Product(Poly a, Poly b) {
  Poly product = 0;
  for (; b != 0; b &= b - 1) product ^= a << __builtin_ctzll(b);
  return product;
}

// a·b mod f for a, b below f's degree d <= 32: the product fits in 63 bits.
Poly MulMod(Poly a, Poly b, Poly f) { return Mod(Product(a, b), f); }

Poly PowerOfX(std::uint64_t e, Poly f) {
  Poly result = Mod(1, f), base = Mod(2, f);
  for (; e != 0; e >>= 1) {
    if (e & 1u) result = MulMod(result, base, f);
    base = MulMod(base, base, f);
  }
  return result;
}

std::vector<std::uint64_t> PrimeFactors(std::uint64_t n) {
  std::vector<std::uint64_t> primes;
  for (std::uint64_t q = 2; q * q <= n; ++q) {
    if (n % q != 0) continue;
    primes.push_back(q);
    while (n % q == 0) n /= q;
  }
  if (n > 1) primes.push_back(n);
  return primes;
}

// The order of x modulo an irreducible f other than x: a divisor of 2^d - 1.
std::uint64_t OrderOfX(Poly f) {
  std::uint64_t order = (std::uint64_t{1} << Degree(f)) - 1;
  for (std::uint64_t q : PrimeFactors(order)) {
    while (order % q == 0 && PowerOfX(order / q, f) == 1) order /= q;
  }
  return order;
}

std::uint64_t Lcm(std::uint64_t a, std::uint64_t b) {
  std::uint64_t x = a, y = b;
  while (y != 0) x = std::exchange(y, x % y);
  return a / x * b;
}

// ---- The search for the shortest codeword of each weight ----

// Codewords are searched among multiples of h (h(0) = 1, degree m >= 1) that
// have the powers 0 and L - 1: any codeword can be shifted to one, and the
// first length L at which a weight appears has such a codeword.
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// Every multiple h·q with q(0) = 1 and deg q < kBruteDegree, visited in Gray
// order (one XOR each): the shortest codeword of every weight up to length
// m + kBruteDegree, so the meet in the middle starts past the lengths where
// heavy weights would cost it most. 2^23 products take about 20 ms.
constexpr unsigned kBruteDegree = 24;

// A table of 32-bit residues, open addressing, behind a bitmap of 8 bits a
// slot: most look-ups miss, and a miss then costs one predictable bit test
// instead of a probe that ends half the time on a taken slot. 0 never enters:
// a sum of x^k mod h over a set the search keeps is never 0 (it would be a
// lighter codeword shorter than the bound).
class ResidueSet {
 public:
  static constexpr std::size_t kMaxEntries = std::size_t{1} << 23;  // 64 MB of slots, 16 MB of bitmap

  static std::uint64_t Hash(std::uint32_t value) { return value * 0x9E3779B97F4A7C15ull; }

  void Clear() {
    std::fill(slots_.begin(), slots_.end(), 0u);
    std::fill(filter_.begin(), filter_.end(), 0u);
    count_ = 0;
  }
  // False when the table is full: the caller splits its search in more parts.
  bool Insert(std::uint32_t value, std::uint64_t hash) {
    if ((count_ + 1) * 2 > slots_.size()) {
      if (count_ >= kMaxEntries) return false;
      Grow();
    }
    std::size_t i = Slot(hash);
    while (slots_[i] != 0) {
      if (slots_[i] == value) return true;
      i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i] = value;
    const std::size_t bit = Bit(hash);
    filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    ++count_;
    return true;
  }
  bool Contains(std::uint32_t value, std::uint64_t hash) const {
    if (count_ == 0) return false;
    const std::size_t bit = Bit(hash);
    if (((filter_[bit / 64] >> (bit % 64)) & 1u) == 0) return false;
    for (std::size_t i = Slot(hash);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == value) return true;
      if (slots_[i] == 0) return false;
    }
  }

 private:
  // The slot from the hash's top bits, the bitmap's bit from bits 8 and up:
  // apart for every size used (2^16 to 2^24 slots).
  std::size_t Slot(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> (64 - bits_)); }
  std::size_t Bit(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> 8) & (filter_.size() * 64 - 1);
  }
  void Grow() {
    std::vector<std::uint32_t> old = std::move(slots_);
    bits_ = old.empty() ? 16 : bits_ + 1;
    slots_.assign(std::size_t{1} << bits_, 0u);
    filter_.assign((std::size_t{8} << bits_) / 64, 0u);
    count_ = 0;
    for (std::uint32_t v : old) {
      if (v != 0) Insert(v, Hash(v));
    }
  }

  std::vector<std::uint32_t> slots_;
  std::vector<std::uint64_t> filter_;
  unsigned bits_ = 0;
  std::size_t count_ = 0;
};

class Search {
 public:
  Search(Poly h, const AnalysisControl& control) : h_(h), m_(Degree(h)), control_(control) {
    powers_.push_back(1);
  }

  // The shortest codeword of each weight among lengths up to m + brute_degree.
  void Brute(unsigned brute_degree) {
    brute_limit_ = m_ + brute_degree;
    brute_.assign(65, Found{kNone, 0});
    Poly q = 1, c = h_;
    const std::uint64_t count = std::uint64_t{1} << (brute_degree - 1);
    for (std::uint64_t i = 0;; ) {
      const unsigned w = Weight(c);
      const std::uint64_t length = m_ + 1 + Degree(q);
      if (length < brute_[w].length) brute_[w] = Found{length, c};
      if (++i == count) break;
      if ((i & 0xFFFF) == 0) Poll();
      const unsigned bit = static_cast<unsigned>(__builtin_ctzll(i)) + 1;  // Gray code: flip one bit of q
      q ^= Poly{1} << bit;
      c ^= h_ << bit;
    }
  }

  std::uint64_t brute_limit() const { return brute_limit_; }

  // The brute phase's shortest codeword of weight w, if any.
  std::optional<Codeword> BruteCodeword(unsigned w) const {
    if (w >= brute_.size() || brute_[w].length == kNone) return std::nullopt;
    Codeword codeword;
    for (Poly c = brute_[w].bits; c != 0; c &= c - 1) codeword.exponents.push_back(__builtin_ctzll(c));
    return codeword;
  }

  // The shortest codeword of weight w >= 3 with a length from `first` to
  // `last`, given that no codeword of any lower weight is that short, and none
  // of weight w shorter than `first`. Meet in the middle, by length: the
  // codeword 1 + x^(L-1) + A + B, A a set of s1 powers from 1 to L - 2 kept in
  // a table that grows with L, B a set of s2 powers looked up. The lighter
  // codewords' absence makes every match a codeword of weight exactly w: A and
  // B cannot overlap, and no two sets in the table share a sum.
  std::optional<Codeword> Shortest(unsigned w, std::uint64_t first, std::uint64_t last,
                                   double progress_from, double progress_to) {
    if (first < w) first = w;
    if (first > last) return std::nullopt;
    s1_ = (w - 1) / 2;  // ceil((w - 2) / 2)
    s2_ = (w - 2) / 2;
    progress_from_ = progress_from;
    progress_to_ = progress_to;
    for (unsigned parts = 1;; parts *= 4) {
      if (parts > 64) throw std::length_error("generator analysis: the search outgrows its memory");
      std::uint64_t best = kNone;
      Hit best_hit{};
      bool full = false;
      for (unsigned part = 0; part < parts && !full; ++part) {
        const std::uint64_t to = best == kNone ? last : best - 1;
        const std::uint64_t found = Pass(part, parts, first, to, &full);
        if (found != kNone) {
          best = found;
          best_hit = hit_;
        }
      }
      if (full) continue;
      if (best == kNone) return std::nullopt;
      return Recover(best, best_hit);
    }
  }

 private:
  struct Found {
    std::uint64_t length;
    Poly bits;
  };
  // A pass's match: the residue looked up and the set B that made it.
  struct Hit {
    std::uint32_t value;
    std::array<std::uint64_t, 32> b;
  };

  void Poll() const {
    if (control_.cancel && control_.cancel->load(std::memory_order_relaxed)) throw AnalysisCancelled();
  }

  std::uint32_t Power(std::uint64_t e) {
    while (powers_.size() <= e) {
      const Poly next = Poly{powers_.back()} << 1;
      powers_.push_back(static_cast<std::uint32_t>((next >> m_) & 1u ? next ^ h_ : next));
    }
    return powers_[e];
  }

  // Every k-set of powers from 1 to end - 1, each sum XORed with acc, to f;
  // stops at once when f returns true. chosen[0 .. k) holds the set f sees.
  template <class F>
  bool Sets(unsigned k, std::uint64_t end, std::uint32_t acc, F& f, std::uint64_t* chosen) {
    if (k == 0) return f(acc);
    if (k == 1) {
      for (std::uint64_t i = 1; i < end; ++i) {
        if ((++ticks_ & 0x3FFF) == 0) Poll();
        chosen[0] = i;
        if (f(acc ^ powers_[i])) return true;
      }
      return false;
    }
    for (std::uint64_t i = k; i < end; ++i) {
      chosen[k - 1] = i;
      if (Sets(k - 1, i, acc ^ powers_[i], f, chosen)) return true;
    }
    return false;
  }

  bool InPart(std::uint64_t hash, unsigned part, unsigned parts) const {
    return ((hash >> 24) & (parts - 1)) == part;
  }

  // One part of the residues (all of them when parts is 1): the first length
  // from `first` to `last` with a match in that part, kNone if none; `full`
  // when the table would outgrow its memory.
  std::uint64_t Pass(unsigned part, unsigned parts, std::uint64_t first, std::uint64_t last, bool* full) {
    table_.Clear();
    bool overflow = false;
    auto insert = [&](std::uint32_t v) {
      const std::uint64_t hash = ResidueSet::Hash(v);
      if (InPart(hash, part, parts) && !table_.Insert(v, hash)) {
        overflow = true;
        return true;
      }
      return false;
    };
    auto look_up = [&](std::uint32_t v) {
      const std::uint64_t hash = ResidueSet::Hash(v);
      if (!InPart(hash, part, parts) || !table_.Contains(v, hash)) return false;
      hit_.value = v;
      std::copy(scratch_.begin(), scratch_.begin() + s2_, hit_.b.begin());
      return true;
    };
    // The table holds the s1-sets of powers 1 .. L - 2 before length L is tried.
    auto add_power = [&](std::uint64_t t) {
      Power(t + 1);
      return Sets(s1_ - 1, t, powers_[t], insert, scratch_.data());
    };
    for (std::uint64_t t = 1; t + 2 < first; ++t) {
      if (add_power(t)) break;
    }
    const double span = static_cast<double>(last - first + 1);
    for (std::uint64_t length = first; length <= last && !overflow; ++length) {
      if (add_power(length - 2)) break;
      if (((length - first) & 0x3F) == 0) {
        Report(((length - first) / span + part) / parts);
      }
      const std::uint32_t target = 1u ^ Power(length - 1);
      if (Sets(s2_, length - 1, target, look_up, scratch_.data())) return length;
    }
    *full = overflow;
    return kNone;
  }

  // The codeword of length L that a pass found: B as the match saw it, A
  // found again among the s1-sets by its sum (one walk, once per row: cheaper
  // than keeping the sets in the table).
  Codeword Recover(std::uint64_t length, const Hit& hit) {
    std::array<std::uint64_t, 64> a_set{};
    auto match_a = [&](std::uint32_t v) { return v == hit.value; };
    Sets(s1_, length - 1, 0, match_a, a_set.data());
    Codeword codeword;
    codeword.exponents = {0, length - 1};
    codeword.exponents.insert(codeword.exponents.end(), a_set.begin(), a_set.begin() + s1_);
    codeword.exponents.insert(codeword.exponents.end(), hit.b.begin(), hit.b.begin() + s2_);
    std::sort(codeword.exponents.begin(), codeword.exponents.end());
    return codeword;
  }

  // At most about 200 calls a row, never going back (a search split in more
  // parts starts over).
  void Report(double fraction) {
    Poll();
    const double at = progress_from_ + (progress_to_ - progress_from_) * std::min(fraction, 1.0);
    if (!control_.progress || at < reported_ + 0.005) return;
    reported_ = at;
    control_.progress(at);
  }

  Poly h_;
  unsigned m_;
  const AnalysisControl& control_;
  std::vector<std::uint32_t> powers_;  // x^k mod h
  std::vector<Found> brute_;
  std::uint64_t brute_limit_ = 0;
  ResidueSet table_;
  std::array<std::uint64_t, 64> scratch_{};
  Hit hit_{};
  std::uint64_t ticks_ = 0;
  unsigned s1_ = 0, s2_ = 0;
  double progress_from_ = 0, progress_to_ = 1, reported_ = 0;
};

// The lightest odd weight any multiple of g can have, at any length: a
// multiple of g is one of each factor's power f^e, and a multiple of f^e folded
// onto f^e's period (powers taken modulo it) stays one, of the same parity and
// no heavier. So the lightest odd multiple of f^e below its period bounds them
// all, found for every factor of degree <= 12 by a walk over its remainders
// and parities. x + 1 allows none (every multiple is even); x^4 + x^3 + x^2 +
// x + 1 none below 5, which no parity rule sees. Weights below it are never
// searched: there is nothing to find, however far one looks.
unsigned LightestOddWeight(const GeneratorStructure& structure) {
  constexpr unsigned kUnreachable = std::numeric_limits<unsigned>::max();
  constexpr unsigned kWalkedDegree = 12;
  unsigned lightest = 1;
  for (const Factor& factor : structure.factors) {
    if (factor.factor.bits == 2 || factor.factor.degree * factor.multiplicity > kWalkedDegree) continue;
    Poly power = 1;
    for (unsigned i = 0; i < factor.multiplicity; ++i) power = Product(power, factor.factor.bits);
    std::uint64_t period = OrderOfX(factor.factor.bits);
    for (unsigned reach = 1; reach < factor.multiplicity; reach *= 2) period *= 2;
    // fewest[2·r + parity]: fewest powers below e with that remainder and parity.
    const unsigned d = Degree(power);
    std::vector<unsigned> fewest(std::size_t{2} << d, kUnreachable);
    fewest[0] = 0;
    Poly xe = 1;
    for (std::uint64_t e = 0; e < period; ++e) {
      std::vector<unsigned> next = fewest;
      for (std::size_t state = 0; state < fewest.size(); ++state) {
        if (fewest[state] == kUnreachable) continue;
        const std::size_t to = ((state >> 1) ^ xe) << 1 | ((state & 1u) ^ 1u);
        next[to] = std::min(next[to], fewest[state] + 1);
      }
      fewest.swap(next);
      xe <<= 1;
      if ((xe >> d) & 1u) xe ^= power;
    }
    lightest = std::max(lightest, fewest[1]);
  }
  return lightest;
}

Codeword Shifted(Codeword codeword, unsigned by) {
  for (auto& e : codeword.exponents) e += by;
  return codeword;
}

Codeword OfPoly(Poly c) {
  Codeword codeword;
  for (; c != 0; c &= c - 1) codeword.exponents.push_back(__builtin_ctzll(c));
  return codeword;
}

void Progress(const AnalysisControl& control, double fraction) {
  if (control.cancel && control.cancel->load(std::memory_order_relaxed)) throw AnalysisCancelled();
  if (control.progress) control.progress(fraction);
}

}  // namespace

GeneratorStructure AnalyseStructure(const Divisor& divisor) {
  GeneratorStructure s{};
  Poly rest = divisor.bits;
  // By rising degree, so each factor found has no smaller one left: irreducible.
  for (Poly f = 2; rest != 1; ++f) {
    const unsigned d = Degree(f);
    if (2 * d > Degree(rest)) f = rest;  // nothing of degree d or more divides it twice over
    if (d >= 2 && (f & 1u) == 0 && f != rest) continue;
    unsigned count = 0;
    while (rest != 1 && Mod(rest, f) == 0) {
      rest = Quotient(rest, f);
      ++count;
    }
    if (count != 0) s.factors.push_back(Factor{Divisor{f, Degree(f)}, count});
  }
  s.period = 1;
  for (const Factor& factor : s.factors) {
    const Poly f = factor.factor.bits;
    if (f == 2) {
      s.x_multiplicity = factor.multiplicity;
      continue;
    }
    if (f == 3) s.divisible_by_x_plus_1 = true;
    // Modulo f^e the order gains the least power of 2 that reaches e.
    std::uint64_t order = OrderOfX(f);
    for (unsigned reach = 1; reach < factor.multiplicity; reach *= 2) order *= 2;
    s.period = Lcm(s.period, order);
  }
  s.irreducible = s.factors.size() == 1 && s.factors[0].multiplicity == 1;
  s.primitive = s.irreducible && divisor.bits != 2 && s.period == (std::uint64_t{1} << divisor.degree) - 1;
  return s;
}

std::string FactorsText(const GeneratorStructure& structure) {
  std::string text;
  for (const Factor& factor : structure.factors) {
    if (!text.empty()) text += Ansi(" · ");
    if (factor.factor.bits == 2) {
      text += PolynomialText(Divisor{Poly{1} << factor.multiplicity, factor.multiplicity});
      continue;
    }
    const std::string polynomial = PolynomialText(factor.factor);
    const bool alone = structure.factors.size() == 1 && factor.multiplicity == 1;
    text += alone ? polynomial : "(" + polynomial + ")";
    if (factor.multiplicity > 1) text += "^" + std::to_string(factor.multiplicity);
  }
  return text;
}

std::vector<std::string> GuaranteeLines(const Divisor& divisor, const GeneratorStructure& structure) {
  std::vector<std::string> lines;
  const unsigned n = divisor.degree, a = structure.x_multiplicity, m = n - a;
  if (m == 0) {
    lines.push_back(Ansi("g(x) = ") + PolynomialText(divisor) +
                    Ansi(" : le reste est toujours nul, aucune erreur n'est détectée."));
    return lines;
  }
  lines.push_back(structure.divisible_by_x_plus_1
                      ? Ansi("x + 1 divise g(x) : toute erreur d'un nombre impair de bits est détectée.")
                      : Ansi("x + 1 ne divise pas g(x) : une erreur d'un nombre impair de bits peut passer."));
  if (a != 0) {
    lines.push_back(Ansi("g(x) est divisible par ") + PolynomialText(Divisor{Poly{1} << a, a}) +
                    Ansi(" : les garanties sur les rafales valent pour g(x) sans ce facteur, de degré ") +
                    std::to_string(m) + ".");
  }
  const std::string sm = std::to_string(m), sm1 = std::to_string(m + 1);
  lines.push_back(Ansi("Toute rafale de longueur ") + sm + Ansi(" ou moins est détectée."));
  if (m == 1) {
    lines.push_back(Ansi("Toute rafale de longueur 2 passe : c'est g(x) lui-même."));
    lines.push_back(Ansi("Des rafales plus longues, une sur 2 passe."));
  } else {
    lines.push_back(Ansi("Des rafales de longueur ") + sm1 + Ansi(", une sur 2^") + std::to_string(m - 1) +
                    " (1 sur " + FrenchNumber(std::uint64_t{1} << (m - 1)) + Ansi(") passe."));
    lines.push_back(Ansi("Des rafales plus longues, une sur 2^") + sm + " (1 sur " +
                    FrenchNumber(std::uint64_t{1} << m) + Ansi(") passe."));
  }
  lines.push_back(Ansi("(Une rafale de longueur b : une erreur dont le premier et le dernier bit faux "
                       "sont à b bits l'un de l'autre, bornes comprises.)"));
  return lines;
}

BitVector CodewordBits(const Codeword& codeword, std::size_t size) {
  if (size < codeword.Length()) throw std::length_error("codeword longer than the frame");
  BitVector bits(size);
  for (std::uint64_t e : codeword.exponents) bits.Set(size - 1 - e, true);
  return bits;
}

std::vector<DistanceBound> DistanceTable(const Divisor& divisor, const AnalysisControl& control) {
  const GeneratorStructure structure = AnalyseStructure(divisor);
  const unsigned a = structure.x_multiplicity;
  const Poly h = divisor.bits >> a;
  if (h == 1) return {DistanceBound{1, std::nullopt, {}}};
  const unsigned n = divisor.degree, weight = Weight(h);
  const unsigned lightest_odd = LightestOddWeight(structure);

  Search search(h, control);
  Progress(control, 0);
  // Nothing past the period's codeword matters (it is in every row's bound).
  search.Brute(static_cast<unsigned>(std::min<std::uint64_t>(kBruteDegree, structure.period + 1 - (n - a))));
  Progress(control, 0.05);

  // shortest: the least length of a codeword lighter than the row's distance,
  // and that codeword (of h; shifted by a for g).
  Codeword shortest{{0, structure.period}};
  std::vector<DistanceBound> rows;
  rows.push_back(DistanceBound{2, std::nullopt, {}});
  for (unsigned d = 3; d <= weight; ++d) {
    const unsigned w = d - 1;  // the weight this row adds to the lighter ones
    const double from = 0.05 + 0.95 * (w - 2) / (weight - 2), to = 0.05 + 0.95 * (w - 1) / (weight - 2);
    if (w >= 3 && !(w % 2 == 1 && w < lightest_odd)) {
      std::optional<Codeword> found = search.BruteCodeword(w);
      if (!found && shortest.Length() > search.brute_limit() + 1) {
        found = search.Shortest(w, search.brute_limit() + 1, shortest.Length() - 1, from, to);
      }
      if (found && found->Length() < shortest.Length()) shortest = *found;
    }
    Progress(control, to);
    rows.push_back(DistanceBound{d, shortest.Length() - 1 - (n - a), Shifted(shortest, a)});
  }
  Progress(control, 1);
  std::reverse(rows.begin(), rows.end());
  return rows;
}

DistanceAt DistanceAtLength(const Divisor& divisor, std::uint64_t data_bits, const AnalysisControl& control) {
  if (data_bits == 0) throw std::invalid_argument("Hamming distance of frames without data");
  const GeneratorStructure structure = AnalyseStructure(divisor);
  const unsigned a = structure.x_multiplicity;
  const Poly h = divisor.bits >> a;
  if (h == 1) return {1, OfPoly(divisor.bits)};
  const unsigned m = divisor.degree - a, weight = Weight(h);
  const std::uint64_t length = data_bits + m;  // of a codeword of h
  if (structure.period + 1 <= length) return {2, Shifted(Codeword{{0, structure.period}}, a)};
  const unsigned lightest_odd = LightestOddWeight(structure);

  Search search(h, control);
  Progress(control, 0);
  search.Brute(static_cast<unsigned>(std::min<std::uint64_t>(kBruteDegree, data_bits)));
  Progress(control, 0.05);
  for (unsigned w = 3; w < weight; ++w) {
    if (w % 2 == 1 && w < lightest_odd) continue;
    const double from = 0.05 + 0.95 * (w - 3) / (weight - 3), to = 0.05 + 0.95 * (w - 2) / (weight - 3);
    std::optional<Codeword> found = search.BruteCodeword(w);
    if (found && found->Length() > length) found.reset();
    if (!found && length > search.brute_limit()) {
      found = search.Shortest(w, search.brute_limit() + 1, length, from, to);
    }
    if (found) {
      Progress(control, 1);
      return {w, Shifted(*found, a)};
    }
    Progress(control, to);
  }
  Progress(control, 1);
  return {weight, OfPoly(divisor.bits)};
}

}  // namespace calc

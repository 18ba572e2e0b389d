/* bit_vector.h -- a packed bit string, most significant bit first, for divisions of any length */
#ifndef VORELK_CALC_BIT_VECTOR_H
#define VORELK_CALC_BIT_VECTOR_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// Bit i is bit 63 - i % 64 of word i / 64, so bit 0 is the first (highest)
// coefficient, as in a BitString. One bit per bit: an 8,000,000-bit message takes
// 1 MB where its BitString takes 8. Bits past size() in the last word stay 0.
class BitVector {
 public:
  BitVector() = default;
  explicit BitVector(std::size_t size) : size_(size), words_((size + 63) / 64, 0) {}

  // Any character other than '0' is a 1 bit, as CrcRemainder reads them.
  static BitVector FromBitString(std::string_view bits);
  // Each 8-bit character's eight bits, bit 7 first, as TextToBits spells them.
  static BitVector FromText(std::string_view text);
  // The message the calcul divides: MessageBits' reading of `text`.
  static BitVector FromMessageText(std::string_view text);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Every index must be below size(): these are the per-bit paths, unchecked.
  bool Get(std::size_t i) const { return (words_[i / 64] >> (63 - i % 64)) & 1u; }
  void Set(std::size_t i, bool bit) {
    const std::uint64_t m = std::uint64_t{1} << (63 - i % 64);
    if (bit) words_[i / 64] |= m; else words_[i / 64] &= ~m;
  }
  void Flip(std::size_t i) { words_[i / 64] ^= std::uint64_t{1} << (63 - i % 64); }

  // `count` (0 to 64) bits from `first`, the first one highest. Throws
  // std::out_of_range unless they lie within size().
  std::uint64_t Field(std::size_t first, unsigned count) const;

  // Appends the low `count` bits of `value` (0 to 64), highest first.
  void AppendField(std::uint64_t value, unsigned count);
  void Append(const BitVector& other);
  void Resize(std::size_t size);
  void Reserve(std::size_t size);

  // this ^= other, bit i with bit i; throws std::invalid_argument unless both
  // are of the same size.
  void XorWith(const BitVector& other);
  // XORs other's bit j into this one's bit at + j; throws std::out_of_range
  // unless at + other.size() <= size().
  void XorAt(const BitVector& other, std::size_t at);

  bool IsZero() const;
  std::string ToBitString() const;
  std::string ToBitString(std::size_t first, std::size_t count) const;

  const std::vector<std::uint64_t>& words() const { return words_; }

  friend bool operator==(const BitVector& a, const BitVector& b) {
    return a.size_ == b.size_ && a.words_ == b.words_;
  }
  friend bool operator!=(const BitVector& a, const BitVector& b) { return !(a == b); }

 private:
  std::size_t size_ = 0;
  std::vector<std::uint64_t> words_;
};

}  // namespace calc

#endif

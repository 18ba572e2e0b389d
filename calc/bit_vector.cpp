/* bit_vector.cpp -- a packed bit string, most significant bit first */
#include "calc/bit_vector.h"

#include <algorithm>
#include <stdexcept>

namespace calc {

BitVector BitVector::FromBitString(std::string_view bits) {
  BitVector v(bits.size());
  for (std::size_t w = 0; w < v.words_.size(); ++w) {
    const std::size_t base = w * 64;
    const std::size_t count = std::min<std::size_t>(64, bits.size() - base);
    std::uint64_t word = 0;
    for (std::size_t j = 0; j < count; ++j) word = (word << 1) | (bits[base + j] != '0' ? 1u : 0u);
    v.words_[w] = count == 64 ? word : word << (64 - count);
  }
  return v;
}

BitVector BitVector::FromText(std::string_view text) {
  // Past SIZE_MAX / 8 characters (512 MiB on a 32-bit build) the bit count wraps.
  if (text.size() > SIZE_MAX / 8) throw std::length_error("text too long to count its bits");
  BitVector v(text.size() * 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint64_t code = static_cast<unsigned char>(text[i]);
    v.words_[i / 8] |= code << (56 - 8 * (i % 8));
  }
  return v;
}

BitVector BitVector::FromMessageText(std::string_view text) {
  // One pass: packed as digits until a character says it is text.
  BitVector v(text.size());
  for (std::size_t w = 0; w < v.words_.size(); ++w) {
    const std::size_t base = w * 64;
    const std::size_t count = std::min<std::size_t>(64, text.size() - base);
    std::uint64_t word = 0;
    for (std::size_t j = 0; j < count; ++j) {
      const char c = text[base + j];
      if (c != '0' && c != '1') return FromText(text);
      word = (word << 1) | (c == '1' ? 1u : 0u);
    }
    v.words_[w] = count == 64 ? word : word << (64 - count);
  }
  // MessageBits reads an empty text as text: nothing either way.
  return v;
}

std::uint64_t BitVector::Field(std::size_t first, unsigned count) const {
  if (count > 64 || first > size_ || count > size_ - first) throw std::out_of_range("bits outside the vector");
  if (count == 0) return 0;
  const std::size_t word = first / 64;
  const unsigned offset = static_cast<unsigned>(first % 64);
  // The field's bits, left-aligned in 64 bits.
  std::uint64_t high = words_[word] << offset;
  if (offset != 0 && offset + count > 64) high |= words_[word + 1] >> (64 - offset);
  return high >> (64 - count);
}

void BitVector::AppendField(std::uint64_t value, unsigned count) {
  if (count == 0) return;
  if (count > 64) throw std::out_of_range("more than 64 bits in a field");
  const unsigned used = static_cast<unsigned>(size_ % 64);
  if (used == 0) words_.push_back(0);
  const std::uint64_t left = value << (64 - count);  // the field's bits, left-aligned
  words_.back() |= left >> used;
  if (used + count > 64) words_.push_back(left << (64 - used));
  size_ += count;
}

void BitVector::Reserve(std::size_t size) { words_.reserve((size + 63) / 64); }

void BitVector::Append(const BitVector& other) {
  const std::size_t first = size_;
  Resize(size_ + other.size_);
  XorAt(other, first);
}

void BitVector::Resize(std::size_t size) {
  words_.resize((size + 63) / 64, 0);
  size_ = size;
  // Keep the bits past the end clear, so words compare and count as bits do.
  if (size_ % 64 != 0) words_.back() &= ~std::uint64_t{0} << (64 - size_ % 64);
}

void BitVector::XorWith(const BitVector& other) {
  if (other.size_ != size_) throw std::invalid_argument("bit vectors of different sizes");
  for (std::size_t w = 0; w < words_.size(); ++w) words_[w] ^= other.words_[w];
}

void BitVector::XorAt(const BitVector& other, std::size_t at) {
  if (at > size_ || other.size_ > size_ - at) throw std::out_of_range("bits outside the vector");
  if (other.words_.empty()) return;
  const std::size_t word = at / 64;
  const unsigned offset = static_cast<unsigned>(at % 64);
  for (std::size_t w = 0; w < other.words_.size(); ++w) {
    const std::uint64_t bits = other.words_[w];
    words_[word + w] ^= bits >> offset;
    // The spill into the next word exists only when it holds bits of `other`,
    // which at + other.size() <= size() keeps inside this vector.
    if (offset != 0 && word + w + 1 < words_.size()) words_[word + w + 1] ^= bits << (64 - offset);
  }
}

bool BitVector::IsZero() const {
  for (std::uint64_t w : words_) {
    if (w != 0) return false;
  }
  return true;
}

std::string BitVector::ToBitString() const { return ToBitString(0, size_); }

std::string BitVector::ToBitString(std::size_t first, std::size_t count) const {
  std::string bits(count, '0');
  for (std::size_t j = 0; j < count; ++j) {
    if (Get(first + j)) bits[j] = '1';
  }
  return bits;
}

}  // namespace calc

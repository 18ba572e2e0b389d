/* field_text.cpp -- a field's text as the accessibility module reads it */
#include "forms/fltk/a11y/field_text.h"

#include <algorithm>
#include <array>

#include "forms/text.h"

namespace forms::fltk::accessibility {

namespace {

// UTF-8 bytes of each Windows-1252 byte.
const std::array<unsigned char, 256>& Utf8Lengths() {
  static const std::array<unsigned char, 256> lengths = [] {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) {
      const char32_t c = CodePointFromAnsi(static_cast<char>(b));
      table[static_cast<std::size_t>(b)] = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    return table;
  }();
  return lengths;
}

std::size_t Utf8Length(char byte) { return Utf8Lengths()[static_cast<unsigned char>(byte)]; }

// The blanks of Windows-1252, as g_unichar_isspace has them: space, tab, the
// line and page breaks, and the no-break space.
bool IsBlank(char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r') || byte == '\xA0';
}

}  // namespace

void FieldText::AssignUtf8(std::string_view utf8) {
  try {
    ansi_ = AnsiFromUtf8(utf8).value_or(std::string());
    Reindex(0);
    FindBlanks(0);
  } catch (...) {
    Clear();
    throw;
  }
}

void FieldText::Replace(std::size_t at, std::size_t count, std::string_view ansi) {
  try {
    at = std::min(at, ansi_.size());
    count = std::min(count, ansi_.size() - at);
    ansi_.replace(at, count, ansi.data(), ansi.size());
    Reindex(at / kBlock);
    FindBlanks(at);
  } catch (...) {
    Clear();
    throw;
  }
}

void FieldText::Reserve(std::size_t chars) {
  ansi_.reserve(chars);
  blocks_.reserve(chars / kBlock + 1);
}

void FieldText::Clear() noexcept {
  ansi_.clear();
  blocks_.resize(1);  // never empty, so this allocates nothing
  blanks_.clear();
}

void FieldText::Reindex(std::size_t from_block) {
  // 1. Keep the blocks before the change; each later one starts where the
  //    previous one ends.
  blocks_.resize(std::min(from_block, blocks_.size() - 1) + 1);
  std::size_t block = blocks_.size() - 1;
  std::size_t bytes = blocks_[block];
  for (std::size_t i = block * kBlock; i < ansi_.size(); ++i) {
    bytes += Utf8Length(ansi_[i]);
    if ((i + 1) % kBlock == 0) blocks_.push_back(bytes);
  }
}

void FieldText::FindBlanks(std::size_t from) {
  // The runs that end before `from` stay; one that reaches it may now be
  // longer, so it is found again from its start.
  const auto first_changed = std::partition_point(
      blanks_.begin(), blanks_.end(), [from](const Span& run) { return static_cast<std::size_t>(run.end) < from; });
  if (first_changed != blanks_.end()) from = std::min(from, static_cast<std::size_t>(first_changed->start));
  blanks_.erase(first_changed, blanks_.end());
  for (std::size_t i = from; i < ansi_.size();) {
    if (!IsBlank(ansi_[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < ansi_.size() && IsBlank(ansi_[i])) ++i;
    blanks_.push_back({static_cast<int>(start), static_cast<int>(i)});
  }
}

std::size_t FieldText::ByteOffset(std::size_t chars) const {
  chars = std::min(chars, ansi_.size());
  std::size_t bytes = blocks_[chars / kBlock];
  for (std::size_t i = chars - chars % kBlock; i < chars; ++i) bytes += Utf8Length(ansi_[i]);
  return bytes;
}

int FieldText::CharOffset(std::size_t bytes) const {
  // The last block that starts at or before `bytes`, then its characters.
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), bytes);
  std::size_t chars = static_cast<std::size_t>(after - blocks_.begin() - 1) * kBlock;
  std::size_t at = *(after - 1);
  while (chars < ansi_.size()) {
    const std::size_t next = at + Utf8Length(ansi_[chars]);
    if (next > bytes) break;
    at = next;
    ++chars;
  }
  return static_cast<int>(chars);
}

std::string FieldText::Utf8(Span span) const {
  const Span s = Range(span.start, span.end);
  return Utf8FromAnsi(std::string_view(ansi_).substr(static_cast<std::size_t>(s.start),
                                                     static_cast<std::size_t>(s.end - s.start)));
}

Span FieldText::Range(int start, int end) const {
  const int count = Count();
  if (end < 0 || end > count) end = count;
  return {std::clamp(start, 0, end), end};
}

int FieldText::Position(int offset) const {
  return offset < 0 || offset > Count() ? Count() : offset;
}

std::optional<Span> FieldText::PieceAt(int offset, Unit unit) const {
  const int count = Count();
  if (offset < 0 || offset > count) return std::nullopt;
  switch (unit) {
    case Unit::kCharacter:
      return Span{offset, offset < count ? offset + 1 : count};
    case Unit::kLine:
      return Span{0, count};
    case Unit::kWord: {
      // It starts after the last blank before `offset`, and takes the run of
      // blanks that follows it.
      const auto before = std::partition_point(blanks_.begin(), blanks_.end(),
                                               [offset](const Span& run) { return run.start < offset; });
      const int start = before == blanks_.begin() ? 0 : std::min((before - 1)->end, offset);
      const auto after = std::partition_point(blanks_.begin(), blanks_.end(),
                                              [offset](const Span& run) { return run.end <= offset; });
      return Span{start, after == blanks_.end() ? count : after->end};
    }
  }
  return std::nullopt;
}

}  // namespace forms::fltk::accessibility

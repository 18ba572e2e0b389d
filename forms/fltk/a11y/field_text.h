/* field_text.h -- a field's text as the accessibility module reads it: one byte a character, offsets in constant time */
#ifndef VORELK_FORMS_FLTK_A11Y_FIELD_TEXT_H
#define VORELK_FORMS_FLTK_A11Y_FIELD_TEXT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms::fltk::accessibility {

// Characters [start, end).
struct Span {
  int start;
  int end;
  bool operator==(const Span& other) const { return start == other.start && end == other.end; }
};

enum class Unit { kCharacter, kWord, kLine };

// ATK counts characters; FLTK's fields count bytes of UTF-8. A field holds only
// characters of Windows-1252, so a copy in that set has one byte a character
// and ATK's offsets index it directly. The UTF-8 offset of every kBlock-th
// character is kept beside it: a byte offset is one look-up there and a scan
// of fewer than kBlock characters.
//
// Every offset a caller gives is checked here before any arithmetic: the
// answers are those of GTK's own entry (a range or position clamped to the
// text, or nothing), never an overflow.
class FieldText {
 public:
  static constexpr std::size_t kBlock = 256;

  FieldText() : blocks_{0} {}

  // The whole text anew; a text with a character outside Windows-1252 (which
  // a field refuses) is held as empty.
  void AssignUtf8(std::string_view utf8);
  // Characters [at, at + count) become `ansi`; both clamped to the text.
  void Replace(std::size_t at, std::size_t count, std::string_view ansi);
  // Both of the above leave an empty text behind when they throw (memory ran
  // out), never a copy whose offsets disagree with it.
  void Clear() noexcept;
  // Room for a text of `chars` characters, so that a change to that length
  // made next needs no more memory for the text and its offsets.
  void Reserve(std::size_t chars);

  int Count() const { return static_cast<int>(ansi_.size()); }
  const std::string& Ansi() const { return ansi_; }
  // The UTF-8 length of the text, and the byte where character `chars` starts
  // (the end for any count past it).
  std::size_t Utf8Size() const { return ByteOffset(ansi_.size()); }
  std::size_t ByteOffset(std::size_t chars) const;
  // The character that holds byte `bytes` of the UTF-8 text (the count past it).
  int CharOffset(std::size_t bytes) const;
  std::string Utf8(Span span) const;

  // get_text's and delete_text's range: an end that is negative or past the
  // text is the end; the start is clamped to [0, end], so a reversed range is
  // empty.
  Span Range(int start, int end) const;
  // Where a caret, an insertion or a paste goes: a negative offset, or one past
  // the text, is the end (GtkEntry's rule; the user's text is never replaced).
  int Position(int offset) const;
  // The piece around `offset`: a character; a word (a run without blanks, and
  // the blanks after it); or the whole line. Nothing when `offset` lies outside
  // [0, Count()]. No scan: the runs of blanks are looked up.
  std::optional<Span> PieceAt(int offset, Unit unit) const;

 private:
  void Reindex(std::size_t from_block);
  void FindBlanks(std::size_t from);

  std::string ansi_;
  std::vector<std::size_t> blocks_;  // blocks_[k]: the UTF-8 offset of character k * kBlock
  std::vector<Span> blanks_;         // the runs of blanks, in order: a word's ends are looked up
};

}  // namespace forms::fltk::accessibility

#endif

/* division_receiver.h -- the frame a receiver gets, the error the student puts into it, and the verdict */
#ifndef VORELK_WINDOW_DIVISION_RECEIVER_H
#define VORELK_WINDOW_DIVISION_RECEIVER_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/bit_vector.h"
#include "calc/crc_model.h"
#include "calc/division.h"
#include "calc/division_text.h"
#include "calc/generator_analysis.h"

// The frame T = M followed by R, an error pattern E (none at first), the
// division of T XOR E with nothing appended and that of E alone, each laid out.
// For a variant the frame is M' followed by the CRC's bits as the sender
// appends them (calc::VariantFrame); T XOR E is divided as the protocol's
// receiver does (init over its first n bits, n zeros appended), which expects
// the residue, and E alone is E·x^n (what E adds to that remainder).
// Positions in the frame count from 1, as the ruler numbers them.
//
// Each operation returns whether anything shown changed, and when it throws
// (memory ran out) it changes nothing: the new divisions are made aside and
// only then take the old ones' place.
class DivisionReceiver {
 public:
  // The frame of the CRC's division `crc` (Division::OfMessage, or
  // calc::VariantDivision with `variant` its parameters).
  DivisionReceiver(const calc::Division& crc, bool compact, bool grouped,
                   std::optional<calc::CrcParameters> variant = std::nullopt);
  DivisionReceiver(const DivisionReceiver&) = delete;
  DivisionReceiver& operator=(const DivisionReceiver&) = delete;

  const calc::BitVector& Frame() const { return frame_; }
  const calc::BitVector& Error() const { return error_; }
  // E over the received division's dividend (for a variant, with the n
  // appended bits unflipped): what its frame's row marks.
  const calc::BitVector& MarkedError() const { return marked_; }
  const calc::Division& Received() const { return *received_; }
  const calc::Division& ErrorAlone() const { return *alone_; }
  const calc::DivisionLayout& ReceivedLayout() const { return *received_layout_; }
  const calc::DivisionLayout& ErrorLayout() const { return *alone_layout_; }

  // « reste 0000 : trame acceptée », or the refusal; an error the check missed
  // is said so, and the flipped positions are named (a few, then « … »).
  std::string VerdictLine() const;
  // Empty, or why the last request was refused.
  const std::string& Message() const { return message_; }

  // Flips the bit at `position` (1 to the frame's size); outside, a message.
  bool FlipBit(std::size_t position);
  bool FlipBit(std::string_view typed_position);
  // A click at character `index` of line `line` of either view: flips the
  // frame's bit there, or says « cliquez sur un bit » when it is not on one.
  bool Click(std::size_t line, std::size_t index);
  // E typed as bits (calc::ParseErrorPattern): it replaces the pattern.
  bool SetErrorPattern(std::string_view typed);
  // XORs a burst (« salve ») of `length` bits from `position` into E.
  bool AddBurst(std::size_t position, std::size_t length);
  bool AddBurst(std::string_view typed_position, std::string_view typed_length);
  // E = g(x) shifted into the middle of the frame: an error the check cannot see.
  bool PickUndetectableError();
  // E = `codeword` (a multiple of g, as the generator's analysis finds them),
  // its power 0 on the frame's last bit: a frame shorter than the codeword
  // refuses it with a message.
  bool InjectCodeword(const calc::Codeword& codeword);
  bool ClearError();
  // Lays the two divisions out again, compact or not, grouped by four or not.
  bool SetLayout(bool compact, bool grouped);

  // kFlipped on the frame's row of the T XOR E view, for E's bits 1; none
  // elsewhere (E alone is all flipped bits): runs relative to `first`.
  std::vector<calc::MarkRun> Marks(std::size_t line, std::size_t first, std::size_t count) const;
  // The frame's position (from 1) under character `index` of line `line` of
  // either view: only on the frame's own row (T XOR E, or E), none on the
  // ruler, the rules, the other rows, the margin and the blanks between groups.
  std::optional<std::size_t> PositionAt(std::size_t line, std::size_t index) const;
  // The line of the frame's row in the T XOR E view.
  std::size_t FrameLine() const { return received_layout_->DividendLine(); }
  // Whole-line characters [first, last) where the last error placed stands.
  std::pair<std::size_t, std::size_t> FocusCharacters() const;

  // The verdict, then the divisions of T XOR E (so named) and of E.
  std::string CopyText() const;

 private:
  bool ChangeError(calc::BitVector error, std::size_t focus, std::size_t focus_end);
  bool Refuse(std::string message);
  std::string Range() const;  // « (1 à N) »

  // The two divisions of T XOR E and of E, laid out, made aside.
  struct Made;
  Made Make(const calc::BitVector& error, bool compact, bool grouped) const;

  const calc::Divisor divisor_;
  const std::optional<calc::CrcParameters> variant_;
  bool compact_;
  bool grouped_;
  calc::BitVector frame_;
  calc::BitVector error_;
  calc::BitVector marked_;
  // The layouts refer to the divisions: declared after them, destroyed first.
  std::unique_ptr<calc::Division> received_;
  std::unique_ptr<calc::Division> alone_;
  std::unique_ptr<calc::DivisionLayout> received_layout_;
  std::unique_ptr<calc::DivisionLayout> alone_layout_;
  std::pair<std::size_t, std::size_t> focus_{0, 0};  // frame columns [first, last) of the last error placed
  std::string message_;
};

#endif

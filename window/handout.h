/* handout.h -- the division as one self-contained HTML page a teacher prints on A4 */
#ifndef VORELK_WINDOW_HANDOUT_H
#define VORELK_WINDOW_HANDOUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a run of characters of a line stands for. Each kind is drawn with its
// own colour and a cue that survives printing in grey and colour blindness: the
// quotient bit boxed, the divided bits underlined, the bit brought down under a
// double line, a flipped bit struck through.
enum class HandoutMark { kQuotientBit, kDivided, kBroughtDown, kFlipped };

// Characters [first, first + count) of a line; a run past the line's end is cut
// at it.
struct HandoutRun {
  std::size_t first = 0;
  std::size_t count = 0;
  HandoutMark kind = HandoutMark::kDivided;
};

struct HandoutLine {
  std::string text;  // Windows-1252, as a view shows it
  std::vector<HandoutRun> runs;
};

// Plain data the division window fills; every text is Windows-1252, one byte a
// character, as the window's controls hold them.
struct HandoutInput {
  std::string title;                 // the page's title and first heading
  std::vector<std::string> summary;  // the generator, M, Q, R, the check...

  // The division as laid out on screen, whole. Lines [step_first, step_last) are
  // the current step's rows (none when step_first >= step_last); step_text is
  // the step line written under the heading (« Étape 4/8 : ... »), or empty.
  std::vector<HandoutLine> division;
  std::size_t step_first = 0;
  std::size_t step_last = 0;
  std::string step_text;
  // Written in place of the lines when the division is too long to be written
  // out (the form leaves `division` empty then), or empty.
  std::string division_note;

  // The receiver: its verdict, then its lines with the flipped bits marked.
  std::string verdict;
  std::vector<HandoutLine> receiver;

  // The second page: the whole division, every line, as an exercise. The sheet
  // writes its first `sheet_lines` lines, those whose indexes `blank_rows`
  // holds with their bits (the characters 0 and 1 from `blank_margin` on) left
  // as blanks to fill, labels and blanks kept; the answer key, on a page of
  // its own, writes every line whole.
  std::vector<std::string> exercise;
  std::vector<std::size_t> blank_rows;
  std::size_t sheet_lines = SIZE_MAX;
  std::size_t blank_margin = 0;
};

// One UTF-8 HTML document with its styles inline and nothing to fetch: no
// script, no image, no font or sheet from elsewhere. Every text is escaped.
// Printed, the page is A4 with 15 mm margins, the sheet and its key each
// begin a new page, and a division's lines are set small enough to fit the
// page's width; lines too long even at the smallest size are printed in bands
// of columns one under another, so nothing is cut.
std::string HandoutHtml(const HandoutInput& input);

// The characters a band holds when lines are too long for the page at the
// smallest print size (kHandoutMinPoints).
inline constexpr std::size_t kHandoutBandColumns = 134;
inline constexpr double kHandoutMinPoints = 6.0;

#endif

/* handout.cpp -- the division as one self-contained HTML page a teacher prints on A4 */
#include "window/handout.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "forms/text.h"

namespace {

// The printable width of A4 less two margins of 15 mm, in points, and how wide a
// monospaced character is against its size (0.6 for the usual faces, a little
// more to be safe). A division's lines are printed at the size that fits their
// longest within that width, between these two sizes.
constexpr double kPrintWidthPoints = (210.0 - 2 * 15.0) / 25.4 * 72.0;
constexpr double kCharacterWidth = 0.61;
constexpr double kMaxPoints = 10.0;
// Every line of a division starts with a gutter: the step marker or blanks.
constexpr std::size_t kGutter = 2;

// One Windows-1252 character as HTML text. Controls have no place in a page: C0
// ones are shown by their pictures (U+2400...), DEL by its own, C1 ones by U+FFFD.
void AppendEscaped(std::string& out, char byte) {
  const char32_t c = forms::CodePointFromAnsi(byte);
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'': out += "&#39;"; return;
    default: break;
  }
  if (c < 0x20) return forms::AppendUtf8(out, 0x2400 + c);
  if (c == 0x7F) return forms::AppendUtf8(out, 0x2421);
  if (c >= 0x80 && c < 0xA0) return forms::AppendUtf8(out, 0xFFFD);
  forms::AppendUtf8(out, c);
}

void AppendEscaped(std::string& out, std::string_view ansi) {
  for (char byte : ansi) AppendEscaped(out, byte);
}

std::string Escaped(std::string_view ansi) {
  std::string out;
  AppendEscaped(out, ansi);
  return out;
}

// One bit a kind, so that runs that overlap show both.
std::uint8_t MaskOf(HandoutMark kind) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind)); }

constexpr struct {
  HandoutMark kind;
  const char* css_class;
} kMarkClasses[] = {
    {HandoutMark::kQuotientBit, "q"},
    {HandoutMark::kDivided, "d"},
    {HandoutMark::kBroughtDown, "b"},
    {HandoutMark::kFlipped, "f"},
};

// Characters [from, to) of a line, its runs as spans, cut at the line's end.
void AppendMarked(std::string& out, const HandoutLine& line, std::size_t from, std::size_t to) {
  const std::string& text = line.text;
  to = std::min(to, text.size());
  if (from >= to) return;
  std::vector<std::uint8_t> marks(to - from, 0);
  for (const HandoutRun& run : line.runs) {
    if (run.first >= to) continue;
    const std::size_t begin = std::max(run.first, from);
    // first + count may pass SIZE_MAX: compare against what is left instead.
    const std::size_t end = run.count >= to - run.first ? to : run.first + run.count;
    for (std::size_t i = begin; i < end; ++i) marks[i - from] |= MaskOf(run.kind);
  }
  std::size_t i = from;
  while (i < to) {
    const std::uint8_t mask = marks[i - from];
    std::size_t end = i + 1;
    while (end < to && marks[end - from] == mask) ++end;
    const std::string_view piece = std::string_view(text).substr(i, end - i);
    if (mask == 0) {
      AppendEscaped(out, piece);
    } else {
      out += "<span class=\"";
      bool first = true;
      for (const auto& entry : kMarkClasses) {
        if (!(mask & MaskOf(entry.kind))) continue;
        if (!first) out += ' ';
        out += entry.css_class;
        first = false;
      }
      out += "\">";
      AppendEscaped(out, piece);
      out += "</span>";
    }
    i = end;
  }
}

std::size_t LongestLine(const std::vector<HandoutLine>& lines) {
  std::size_t longest = 0;
  for (const HandoutLine& line : lines) longest = std::max(longest, line.text.size());
  return longest;
}

// With a dot whatever the locale says: CSS reads no other.
std::string Points(double points) {
  const auto hundredths = static_cast<long>(points * 100 + 0.5);
  const std::string cents = std::to_string(hundredths % 100);
  return std::to_string(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents + "pt";
}

// Lines in <pre> blocks sized for print: one block when the longest line fits
// the page at kHandoutMinPoints or more, else bands of kHandoutBandColumns
// columns, each headed by the columns it holds. Lines [mark_first, mark_last)
// carry the step marker in their gutter and the step's colour.
void AppendLines(std::string& out, const std::vector<HandoutLine>& lines, std::size_t mark_first,
                 std::size_t mark_last, const char* css_class = "lines") {
  const std::size_t longest = LongestLine(lines);
  const std::size_t band = longest <= kHandoutBandColumns ? std::max<std::size_t>(longest, 1) : kHandoutBandColumns;
  const double points =
      std::min(kMaxPoints, kPrintWidthPoints / (kCharacterWidth * static_cast<double>(band + kGutter)));
  const std::size_t bands = longest == 0 ? 1 : (longest - 1) / band + 1;
  for (std::size_t b = 0; b < bands; ++b) {
    const std::size_t from = b * band;
    if (bands > 1) {
      out += "<p class=\"band\">colonnes " + std::to_string(from + 1) + " à " +
             std::to_string(std::min(from + band, longest)) + "</p>\n";
    }
    out += std::string("<pre class=\"") + css_class + "\" style=\"--print-size: " + Points(points) + "\">";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool current = i >= mark_first && i < mark_last;
      if (current) out += "<span class=\"step\">▶ ";
      else out += "  ";
      AppendMarked(out, lines[i], from, from + band);
      if (current) out += "</span>";
      out += '\n';
    }
    out += "</pre>\n";
  }
}

std::vector<HandoutLine> Plain(const std::vector<std::string>& texts) {
  std::vector<HandoutLine> lines;
  lines.reserve(texts.size());
  for (const std::string& text : texts) lines.push_back(HandoutLine{text, {}});
  return lines;
}

void AppendParagraph(std::string& out, const char* css_class, std::string_view ansi) {
  if (ansi.empty()) return;
  out += std::string("<p class=\"") + css_class + "\">";
  AppendEscaped(out, ansi);
  out += "</p>\n";
}

// Every text colour keeps 4.5:1 or more against its background (the step's
// yellow included); the step's rows stand out from the page at 4.9:1 by their
// border, as the yellow alone would not; every mark also has a cue without colour.
constexpr const char* kStyle = R"(
@page { size: A4; margin: 15mm; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 11pt;
       color: #000; background: #fff; margin: 1.5em; overflow-wrap: anywhere; }
h1 { font-size: 16pt; margin: 0 0 0.5em; }
h2 { font-size: 13pt; margin: 1.2em 0 0.4em; border-bottom: 1px solid #555; }
h3 { font-size: 11pt; margin: 0.8em 0 0.3em; }
pre { font-family: "DejaVu Sans Mono", "Liberation Mono", "Courier New", monospace;
      font-size: 10pt; line-height: 1.3; margin: 0 0 0.6em; }
pre.summary { white-space: pre-wrap; overflow-wrap: anywhere; }
pre.lines { white-space: pre; overflow-x: auto; }
pre.to-fill { line-height: 2; }
.step { background: #fff0a0; font-weight: bold; outline: 1px solid #8a6d00; }
.q { color: #0b3d91; font-weight: bold; outline: 1.5px solid #0b3d91; outline-offset: -1px; }
.d { color: #004d1a; text-decoration: underline; text-decoration-thickness: 2px; }
.b { color: #6a1b9a; font-weight: bold; text-decoration: underline double; }
.f { color: #b00020; background: #ffe0e0; font-weight: bold; text-decoration: line-through; }
.band { font-size: 9pt; margin: 0.4em 0 0.1em; color: #333; }
.legend { font-size: 9.5pt; }
.legend span { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; padding: 0 0.2em; }
.note, .verdict { font-weight: bold; }
.sheet, .key { break-before: page; page-break-before: always; }
.name { margin: 0.5em 0 1em; }
@media print {
  body { margin: 0; }
  pre.lines { font-size: var(--print-size); overflow: visible;
              white-space: pre-wrap; overflow-wrap: anywhere; }
  h2 { break-after: avoid; }
}
)";

}  // namespace

std::string HandoutHtml(const HandoutInput& input) {
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<title>" + Escaped(input.title) + "</title>\n";
  out += "<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";

  out += "<h1>" + Escaped(input.title) + "</h1>\n";
  if (!input.summary.empty()) {
    out += "<h2>Résumé</h2>\n<pre class=\"summary\">";
    for (const std::string& line : input.summary) {
      AppendEscaped(out, line);
      out += '\n';
    }
    out += "</pre>\n";
  }

  out += "<h2>Division</h2>\n";
  AppendParagraph(out, "step-text", input.step_text);
  out += "<p class=\"legend\"><span class=\"step\">▶</span> étape courante "
         "<span class=\"q\">1</span> bit de quotient "
         "<span class=\"d\">1001</span> bits divisés "
         "<span class=\"b\">1</span> bit abaissé "
         "<span class=\"f\">1</span> bit inversé</p>\n";
  AppendParagraph(out, "note", input.division_note);
  if (!input.division.empty()) AppendLines(out, input.division, input.step_first, input.step_last);

  if (!input.verdict.empty() || !input.receiver.empty()) {
    out += "<h2>Récepteur</h2>\n";
    AppendParagraph(out, "verdict", input.verdict);
    if (!input.receiver.empty()) AppendLines(out, input.receiver, 0, 0);
  }

  if (!input.exercise.empty()) {
    std::vector<HandoutLine> sheet = Plain(input.exercise);
    if (sheet.size() > input.sheet_lines) sheet.resize(input.sheet_lines);
    for (std::size_t row : input.blank_rows) {
      if (row >= sheet.size()) continue;
      std::string& text = sheet[row].text;
      for (std::size_t i = input.blank_margin; i < text.size(); ++i) {
        if (text[i] == '0' || text[i] == '1') text[i] = '_';
      }
    }
    out += "<section class=\"sheet\">\n<h2>Exercice : " + Escaped(input.title) + "</h2>\n";
    out += "<p class=\"name\">Nom : ________________________________</p>\n";
    out += "<p>Complétez les lignes à trous : le quotient, puis le reste de chaque étape avec le bit abaissé.</p>\n";
    AppendLines(out, sheet, 0, 0, "lines to-fill");
    out += "</section>\n<section class=\"key\">\n<h2>Corrigé</h2>\n";
    AppendLines(out, Plain(input.exercise), 0, 0);
    out += "</section>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

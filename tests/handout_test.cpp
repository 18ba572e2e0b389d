/* handout_test.cpp -- the teacher's handout page, the file written whole or not at all, the save dialog's way round */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "forms/controls.h"
#include "forms/dialogs.h"
#include "forms/files.h"
#include "forms/layout.h"
#include "forms/text.h"
#include "window/handout.h"

namespace {

// Checks the page that HandoutHtml builds, the files that WriteFileAtomically writes and the
// answers that AskSaveFileName gives. Textbook() fills one HandoutInput that several page tests
// render and then search as text, while PreLines turns the page's blocks of lines back into plain
// rows to compare with the input. The file tests run in a fixture with a fresh temporary folder
// and look at the returned message, the file's bytes and the folder's listing together. Input
// texts and messages are Windows-1252, while the page and the names on disk are UTF-8, so Ansi()
// converts the expected French literals first.
std::string Ansi(const char* utf8) { return *forms::AnsiFromUtf8(utf8); }

// The textbook's division of 1101011011 by 10011, its first two steps, as the
// window lays it out (calc/division_text.h), the second step current.
HandoutInput Textbook() {
  HandoutInput in;
  in.title = "CRC de 1101011011";
  in.summary = {"g(x) = x4 + x + 1", "M = 1101011011", "R = 1110"};
  // Each run is {first column, length, kind}, with columns counted from 0 in the row without its
  // gutter. In the Q row, four blanks, the Q and twelve blanks put 1100 at columns 17 to 20 and
  // the marked 0 at 22. Changing a row's spacing means recounting its runs.
  in.division = {
      {"               4    8   12", {}},
      {"    Q            1100 0010 10", {{22, 1, HandoutMark::kQuotientBit}}},
      {"            ____ ____ __vv vv  v : 4 z\xE9ros ajout\xE9s", {}},
      {"    10011 ) 1101 0110 1100 00", {}},
      {"            1001 1", {}},
      {"            ------", {}},
      {"             100 11", {{13, 6, HandoutMark::kDivided}}},
      {"             100 11", {{13, 6, HandoutMark::kDivided}}},
      {"             ------", {}},
      {"              00 001", {{19, 1, HandoutMark::kBroughtDown}}},
  };
  // The step is the half-open range [7, 10), so rows 7, 8 and 9, the last three. Row 6 has the
  // same text as row 7 but lies outside the step, which lets a test tell a marked row from an
  // unmarked one.
  in.step_first = 7;
  in.step_last = 10;
  in.step_text = "\xC9tape 2/10 : bit de t\xEAte 1, quotient 1";
  // The literal is split because a hex escape takes in every hex digit that follows, and the final
  // e would be read as one.
  in.verdict = "reste 0011 : trame refus\xE9" "e";
  in.receiver = {{"    10011 ) 1111 0110 1111 10", {{14, 1, HandoutMark::kFlipped}}}};
  in.exercise = {"    Q            1100 0010 10", "    10011 ) 1101 0110 1100 00", "            1001 1",
                 "            ------", "             100 11", "    R                   11 10"};
  // These are indexes into exercise: the Q row, the second 100 11 row and the R row.
  in.blank_rows = {0, 4, 5};
  return in;
}

// The text of the <pre> blocks of one class, tags removed and entities read
// back, each line without its two-character gutter.
std::vector<std::string> PreLines(const std::string& html, const std::string& section_start,
                                  const std::string& section_end = "</body>") {
  // A missing section_end leaves `to` at npos, and the huge count then makes substr take the rest
  // of the page. A missing section_start has to return before substr, which throws when its start
  // is past the end.
  const std::size_t from = html.find(section_start);
  const std::size_t to = html.find(section_end, from);
  std::vector<std::string> lines;
  if (from == std::string::npos) return lines;
  const std::string part = html.substr(from, to - from);
  // In this regex dialect a dot does not match a line break, hence [\s\S]. The lazy *? stops at
  // the first </pre>, so two blocks are not read as one. The class must begin with "lines", which
  // leaves the summary block out.
  const std::regex pre("<pre class=\"lines[^\"]*\"[^>]*>([\\s\\S]*?)</pre>");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), pre); it != std::sregex_iterator(); ++it) {
    // Tags go first, while a < from the text is still written &lt; and cannot be taken for one.
    // &amp; is read back last: a text "&lt;" is written &amp;lt; and must come back as "&lt;", not
    // as "<".
    std::string text = std::regex_replace((*it)[1].str(), std::regex("<[^>]*>"), "");
    text = std::regex_replace(text, std::regex("&lt;"), "<");
    text = std::regex_replace(text, std::regex("&amp;"), "&");
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      std::string line = text.substr(start, end - start);
      // The gutter: two blanks, or the step's marker (3 bytes in UTF-8) and a blank.
      line.erase(0, line.rfind("\xE2\x96\xB6 ", 0) == 0 ? 4 : 2);
      lines.push_back(line);
      // A last row without a line break has end at npos, and adding 1 to that would wrap to 0 and
      // start the block again, so the loop is ended by hand.
      start = end == std::string::npos ? text.size() : end + 1;
    }
  }
  return lines;
}

// Well-formed UTF-8 (RFC 3629): no stray continuation, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool IsUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, c = b & 0x07;
    } else {
      // Reached by a continuation byte with no lead (80 to BF), by C0 and C1, which could only
      // begin overlong forms, and by F5 upwards, which would pass U+10FFFF.
      return false;
    }
    // All the continuation bytes must lie inside the string before they are read. A lone C3 at the
    // end has extra = 1 and one byte left, so 1 >= 1 refuses it.
    if (extra >= s.size() - i) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    // Two-byte forms need no check here, since a lead of C2 or more already gives at least U+0080.
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; ED A0 80 decodes to D800, a
    // surrogate.
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

TEST(HandoutHtml, IsOneUtf8DocumentWithNothingToFetchAndPrintsOnA4) {
  const std::string html = HandoutHtml(Textbook());
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_TRUE(IsUtf8(html));
  // The search covers the whole page, texts included, so a sample text in Textbook() that held
  // "http:" would fail here too.
  for (const char* outside : {"<script", "<link", "<img", "src=", "href=", "url(", "@import", "http:", "https:"}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(html.find(outside), std::string::npos);
  }
  EXPECT_NE(html.find("@page { size: A4; margin: 15mm; }"), std::string::npos);
  // The sheet and its key each begin a page of their own, after the division.
  const std::size_t division = html.find("<h2>Division</h2>");
  const std::size_t sheet = html.find("<section class=\"sheet\">");
  const std::size_t key = html.find("<section class=\"key\">");
  ASSERT_NE(sheet, std::string::npos);
  ASSERT_NE(key, std::string::npos);
  // A missing Division heading gives npos, the largest size_t, so this comparison fails as well
  // and needs no assertion of its own.
  EXPECT_LT(division, sheet);
  EXPECT_LT(sheet, key);
  // [^}]* keeps the match inside one style rule, so a page break set in a later rule does not
  // count.
  EXPECT_TRUE(std::regex_search(html, std::regex(R"(\.sheet, \.key \{[^}]*break-before: page)")));
}

TEST(HandoutHtml, EveryTextIsEscapedAndConvertedFromWindows1252) {
  // A control character is expected as the picture at U+2400 plus its code: 0x01 gives U+2401 and
  // a line break U+240A, while DEL has U+2421. 0x81 has no character in Windows-1252 and becomes
  // U+FFFD. The case with a null byte passes its length, 5, because the literal would otherwise
  // end at the null.
  struct Case {
    std::string ansi;
    std::string html;
  } cases[] = {
      {"a & b", "a &amp; b"},
      {"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
      {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
      {"\xE9t\xE9 \x80 \xAB \xBB", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xC2\xAB \xC2\xBB"},
      // Controls have no place in a page: their pictures stand for them.
      {std::string("a\x01\0b\x7F", 5), "a\xE2\x90\x81\xE2\x90\x80" "b\xE2\x90\xA1"},
      {"x\ny", "x\xE2\x90\x8Ay"},
      {"\x81", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    HandoutInput in;
    in.title = c.ansi;
    in.summary = {c.ansi};
    in.division = {{c.ansi, {}}};
    in.verdict = c.ansi;
    in.exercise = {c.ansi};
    const std::string html = HandoutHtml(in);
    EXPECT_NE(html.find("<title>" + c.html + "</title>"), std::string::npos);
    EXPECT_NE(html.find("<pre class=\"summary\">" + c.html + "\n"), std::string::npos);
    // The pattern runs from the end of the opening tag through the two-blank gutter to </pre>, so
    // the block must hold this one row and nothing else.
    EXPECT_NE(html.find("\">  " + c.html + "\n</pre>"), std::string::npos) << "the division's line";
    EXPECT_NE(html.find("<p class=\"verdict\">" + c.html + "</p>"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
  }
}

TEST(HandoutHtml, MarksEachKindOfRunAndTheCurrentStep) {
  const std::string html = HandoutHtml(Textbook());
  // The quotient bit, the bits divided, the bit brought down and a flipped bit.
  EXPECT_NE(html.find("  Q            1100 <span class=\"q\">0</span>010 10\n"), std::string::npos);
  // The marker takes the place of the gutter's first blank, so the columns stay aligned. The
  // step's span encloses the mark's span, and the line break stays outside both.
  EXPECT_NE(html.find("<span class=\"step\">\xE2\x96\xB6              <span class=\"d\">100 11</span></span>\n"),
            std::string::npos);
  EXPECT_NE(html.find("  00 00<span class=\"b\">1</span></span>\n"), std::string::npos);
  EXPECT_NE(html.find("10011 ) 11<span class=\"f\">1</span>1 0110"), std::string::npos);
  // Lines [7, 10) and only they carry the marker; the one above does not.
  EXPECT_NE(html.find("  <span class=\"d\">100 11</span>\n"), std::string::npos);
  std::size_t markers = 0;
  for (std::size_t at = html.find("<span class=\"step\">\xE2\x96\xB6 "); at != std::string::npos;
       at = html.find("<span class=\"step\">\xE2\x96\xB6 ", at + 1)) {
    ++markers;
  }
  EXPECT_EQ(markers, 3u);
  // Colour is never the only cue: each mark's style has one that survives grey.
  const struct {
    const char* rule;
    const char* cue;
  } cues[] = {{".step", "font-weight: bold"},
              {".q", "outline:"},
              {".d", "text-decoration: underline"},
              {".b", "text-decoration: underline double"},
              {".f", "text-decoration: line-through"}};
  for (const auto& c : cues) {
    SCOPED_TRACE(c.rule);
    // The line break in front anchors the search to a rule that begins its own line, so a longer
    // selector that merely ends in .q or .b is not taken for it.
    const std::size_t rule = html.find(std::string("\n") + c.rule + " {");
    ASSERT_NE(rule, std::string::npos);
    const std::string body = html.substr(rule, html.find('}', rule) - rule);
    EXPECT_NE(body.find(c.cue), std::string::npos) << body;
    EXPECT_TRUE(body.find("color") != std::string::npos || body.find("background") != std::string::npos) << body;
  }
}

TEST(HandoutHtml, OverlappingAndOutOfRangeRunsAreCutAtTheLine) {
  HandoutInput in;
  // The largest size_t tries the arithmetic: 3 + huge wraps to 2, so an end found by plain
  // addition would fall before the run's start. The other runs begin far past the row, exactly at
  // its end, or are empty, and none of them may leave a span.
  const std::size_t huge = static_cast<std::size_t>(-1);
  in.division = {{"abcdef",
                  {{1, 3, HandoutMark::kDivided},
                   {3, huge, HandoutMark::kBroughtDown},
                   {huge, 5, HandoutMark::kFlipped},
                   {6, 1, HandoutMark::kQuotientBit},
                   {0, 0, HandoutMark::kQuotientBit}}}};
  in.step_first = 5;  // past the lines: no step marked
  in.step_last = huge;
  const std::string html = HandoutHtml(in);
  // Columns 1 to 3 are divided and 3 onwards brought down, so the row splits into a, bc, d and ef.
  // The d that both runs cover gets one span with two classes, not nested spans.
  EXPECT_NE(html.find("\">  a<span class=\"d\">bc</span><span class=\"d b\">d</span><span class=\"b\">ef</span>\n"),
            std::string::npos)
      << html;
  const std::string lines = html.substr(html.find("<pre class=\"lines\""));
  EXPECT_EQ(lines.find("class=\"f\""), std::string::npos);
  EXPECT_EQ(lines.find("class=\"step\""), std::string::npos);
}

TEST(HandoutHtml, TheSheetLeavesItsBlankRowsToFillAndTheKeyIsWhole) {
  const HandoutInput in = Textbook();
  const std::string html = HandoutHtml(in);
  const std::vector<std::string> sheet = PreLines(html, "<section class=\"sheet\">", "<section class=\"key\">");
  const std::vector<std::string> key = PreLines(html, "<section class=\"key\">");
  // In the blanked rows 0, 4 and 5 each digit turns into one underscore, while blanks and the
  // letters Q and R stay, so the columns still line up with the rows left whole.
  EXPECT_EQ(sheet, (std::vector<std::string>{"    Q            ____ ____ __", "    10011 ) 1101 0110 1100 00",
                                              "            1001 1", "            ------", "             ___ __",
                                              "    R                   __ __"}));
  EXPECT_EQ(key, in.exercise);
  // A row beyond the sheet is passed over.
  HandoutInput beyond = in;
  beyond.blank_rows = {99};
  EXPECT_EQ(PreLines(HandoutHtml(beyond), "<section class=\"sheet\">", "<section class=\"key\">"), in.exercise);
}

// A variant's sheet: its labels (« XOR 0x01 ») keep their digits, its rows
// after R are blanked past the margin, and its CRC's line is left to the key.
TEST(HandoutHtml, TheSheetKeepsItsLabelsAndLeavesItsLastLinesToTheKey) {
  HandoutInput in = Textbook();
  in.exercise = {"R         0110", "XOR 0x01  0111", "CRC = 0x7"};
  in.blank_rows = {0, 1};
  // Columns 0 to 9 are kept. "XOR 0x01" and two blanks fill exactly those ten, so the label's
  // digits survive and only 0111 is blanked.
  in.blank_margin = 10;
  in.sheet_lines = 2;
  const std::string html = HandoutHtml(in);
  EXPECT_EQ(PreLines(html, "<section class=\"sheet\">", "<section class=\"key\">"),
            (std::vector<std::string>{"R         ____", "XOR 0x01  ____"}));
  EXPECT_EQ(PreLines(html, "<section class=\"key\">"), in.exercise);
}

// At the size a block is printed at, its longest line fits A4's 180 mm
// between margins (510.2 pt), a monospaced character being 0.6 of the size at
// most; lines too long for the smallest size are cut into bands of columns,
// every character kept.
TEST(HandoutHtml, LongLinesFitTheWidthOfA4ByTheirSizeOrInBands) {
  const double a4_between_margins_pt = 180.0 / 25.4 * 72.0;
  // A band holds at most 134 columns: 135 needs a second one, 300 makes 134 + 134 + 32, and 1000
  // needs eight because seven hold only 938.
  const struct {
    std::size_t length;
    std::size_t bands;
  } cases[] = {{30, 1}, {100, 1}, {134, 1}, {135, 2}, {300, 3}, {1000, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::string line;
    for (std::size_t i = 0; i < c.length; ++i) line += static_cast<char>('a' + i % 26);
    HandoutInput in;
    // The run covers columns 130 to 139 and so crosses the cut after the first 134. It has to be
    // split between two bands without losing a character, and in the short rows it lies past the
    // end.
    in.division = {{"Q", {}}, {line, {{130, 10, HandoutMark::kDivided}}}};
    const std::string html = HandoutHtml(in);
    std::vector<double> sizes;
    const std::regex size("--print-size: ([0-9.]+)pt");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), size); it != std::sregex_iterator(); ++it) {
      sizes.push_back(std::stod((*it)[1].str()));
    }
    ASSERT_EQ(sizes.size(), c.bands);
    const std::vector<std::string> lines = PreLines(html, "<h2>Division</h2>");
    // Every band repeats both rows, so the long row's pieces are at the odd indexes, even where
    // the short Q row has nothing left to show.
    ASSERT_EQ(lines.size(), 2 * c.bands);
    std::string joined;
    std::size_t widest = 0;
    for (std::size_t b = 0; b < c.bands; ++b) {
      joined += lines[2 * b + 1];
      widest = std::max(widest, lines[2 * b + 1].size());
    }
    EXPECT_EQ(joined, line);
    EXPECT_GE(sizes[0], kHandoutMinPoints);
    EXPECT_LE(sizes[0], 10.0);
    // The 2 is the gutter. A full band is 136 characters wide, which allows at most 510.2 / (0.6 *
    // 136), about 6.25 pt, so kHandoutMinPoints cannot be raised above that without narrowing the
    // bands.
    EXPECT_LE(0.6 * sizes[0] * static_cast<double>(widest + 2), a4_between_margins_pt);
    if (c.bands > 1) {
      EXPECT_NE(html.find("colonnes 1 \xC3\xA0 134"), std::string::npos);
      EXPECT_NE(html.find("colonnes 135 \xC3\xA0 "), std::string::npos);
    }
  }
}

// --- Writing the file ------------------------------------------------------------------

std::string ReadAll(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so comparing with "" does not prove
  // that the file exists; the folder's listing does.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sorted because readdir promises no order. Only "." and ".." are dropped, so a leftover file
// shows up even if its name begins with a dot. A folder that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class WriteFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
    std::string name = ::testing::TempDir() + "vorelk-write-XXXXXX";
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
  }
  void TearDown() override {
    // Mounts go before rm, which could not empty a read-only one nor remove a folder that is still
    // a mount point. MNT_DETACH takes effect even if something still holds the mount open.
    for (const std::string& mount : mounts_) umount2(mount.c_str(), MNT_DETACH);
    chmod(folder_.c_str(), 0700);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  // A file system of 64 KiB, or of none when this user may not mount one: root
  // in a mount namespace of this process's own, so that nothing outlives it.
  bool MountSmall(const std::string& at, const char* options) {
    // Static, so the process leaves its first namespace once and later calls reuse the answer.
    // Making "/" private, with all mounts below it, is what stops new mounts from spreading back
    // to the system.
    static const bool own_namespace = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                                      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!own_namespace) return false;
    mkdir(at.c_str(), 0755);
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, options) != 0) return false;
    mounts_.push_back(at);
    return true;
  }
  std::string folder_;
  std::vector<std::string> mounts_;
};

TEST_F(WriteFile, WritesANewFileAndReplacesAnOldOneWhole) {
  const std::string path = folder_ + "/page \xE9t\xE9.html";
  EXPECT_EQ(forms::WriteFileAtomically(path, "first"), "");
  // The name reaches the file system as UTF-8.
  EXPECT_EQ(ReadAll(folder_ + "/page \xC3\xA9t\xC3\xA9.html"), "first");
  // The same path receives 5 bytes, then 3 MiB, then none. Each content must replace the one
  // before it completely, and an empty content is a success like the others.
  const std::string big(3 << 20, 'x');
  EXPECT_EQ(forms::WriteFileAtomically(path, big), "");
  EXPECT_EQ(ReadAll(folder_ + "/page \xC3\xA9t\xC3\xA9.html"), big);
  EXPECT_EQ(forms::WriteFileAtomically(path, ""), "");
  EXPECT_EQ(ReadAll(folder_ + "/page \xC3\xA9t\xC3\xA9.html"), "");
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"page \xC3\xA9t\xC3\xA9.html"}) << "no file left beside it";
}

TEST_F(WriteFile, AnImpossiblePathSaysWhyAndWritesNothing) {
  ASSERT_EQ(forms::WriteFileAtomically(folder_ + "/a-folder/", "x").find(Ansi("Impossible d'écrire « ")), 0u);
  mkdir((folder_ + "/sub").c_str(), 0755);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {folder_ + "/missing/page.html", " : dossier introuvable"},
      {folder_ + "/sub", " : c'est un dossier"},
      {folder_ + "/sub/", " : nom de fichier incorrect"},
      {folder_ + "/" + std::string(300, 'n') + ".html", " : nom trop long"},
      {"", " : nom de fichier incorrect"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string message = forms::WriteFileAtomically(c.path, "bytes");
    EXPECT_EQ(message.find(Ansi("Impossible d'écrire « ")), 0u) << message;
    EXPECT_NE(message.find(Ansi(c.reason)), std::string::npos) << forms::Utf8FromAnsi(message);
  }
  // After all the refusals only the folder made above remains, so no attempt left a temporary
  // file, in the parent or in sub.
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"sub"});
  EXPECT_EQ(Entries(folder_ + "/sub"), std::vector<std::string>{});
  // A message quotes a long path only by its start.
  const std::string long_path = folder_ + "/missing/" + std::string(5000, 'p');
  EXPECT_LT(forms::WriteFileAtomically(long_path, "x").size(), 400u);
}

TEST_F(WriteFile, AReadOnlyFolderKeepsItsFileAsItWas) {
  const std::string ro = folder_ + "/ro";
  if (geteuid() == 0) {
    // Root writes through a folder's permissions, not through a read-only mount.
    if (!MountSmall(ro, "size=64k")) GTEST_SKIP() << "no mount namespace for a read-only file system";
    // The old page has to be written before the mount or the folder is made read-only.
    ASSERT_EQ(forms::WriteFileAtomically(ro + "/page.html", "old"), "");
    ASSERT_EQ(mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  } else {
    mkdir(ro.c_str(), 0755);
    ASSERT_EQ(forms::WriteFileAtomically(ro + "/page.html", "old"), "");
    chmod(ro.c_str(), 0555);
  }
  const std::string message = forms::WriteFileAtomically(ro + "/page.html", "new");
  EXPECT_EQ(message.find(Ansi("Impossible d'écrire « ")), 0u);
  // The reason depends on the branch taken: a read-only mount and a folder without write
  // permission are different system errors, and either wording will do.
  EXPECT_TRUE(message.find(Ansi(" : support en lecture seule")) != std::string::npos ||
              message.find(Ansi(" : accès refusé")) != std::string::npos)
      << forms::Utf8FromAnsi(message);
  EXPECT_EQ(ReadAll(ro + "/page.html"), "old");
  EXPECT_EQ(Entries(ro), std::vector<std::string>{"page.html"});
}

TEST_F(WriteFile, AFullDiskSaysSoRemovesWhatItWroteAndKeepsTheOldFile) {
  const std::string small = folder_ + "/small";
  if (!MountSmall(small, "size=64k")) GTEST_SKIP() << "mounting a small file system needs root";
  const std::string path = small + "/page.html";
  ASSERT_EQ(forms::WriteFileAtomically(path, "old page"), "");
  // 1 MiB is sixteen times the file system's 64 KiB, so the write has to fail for lack of room
  // while the old page is still there.
  const std::string message = forms::WriteFileAtomically(path, std::string(1 << 20, 'x'));
  EXPECT_EQ(message, Ansi("Impossible d'écrire « ") + path + Ansi(" » : disque plein"));
  EXPECT_EQ(ReadAll(path), "old page");
  EXPECT_EQ(Entries(small), std::vector<std::string>{"page.html"});
  // The room the failed write took is given back: a page that fits is written.
  EXPECT_EQ(forms::WriteFileAtomically(path, std::string(32 << 10, 'y')), "");
}

// Any user can make writes fail past a size: the same clean-up without root.
TEST_F(WriteFile, AWriteCutShortLeavesNoPartialFile) {
  const std::string path = folder_ + "/page.html";
  ASSERT_EQ(forms::WriteFileAtomically(path, "old page"), "");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ kills the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the function can report.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // 16 KiB, far below the 1 MiB written. Only the soft limit is lowered, because an ordinary user
  // may raise that one again but not a lowered hard limit.
  limited.rlim_cur = 16 << 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string message = forms::WriteFileAtomically(path, std::string(1 << 20, 'x'));
  // Limit and signal are put back before the checks, since both belong to the whole process and
  // would affect later tests and any output sent to a file.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, Ansi("Impossible d'écrire « ") + path + Ansi(" » : fichier trop grand pour ce support"));
  EXPECT_EQ(ReadAll(path), "old page");
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"page.html"});
}

// --- The save dialog's way round --------------------------------------------------------

TEST(AskSaveFileName, ChecksAnswerInPlaceOfTheDialog) {
  const forms::TFormLayout layout{"Form", {0, 0, 200, 100}, "f", forms::clBtnFace, forms::kDefaultFont, {}};
  forms::TForm form(nullptr, layout);
  std::string proposed;
  forms::SetSaveFileNameForTests([&](std::string_view name) -> std::optional<std::string> {
    proposed = std::string(name);
    return "/somewhere/" + proposed;
  });
  EXPECT_EQ(forms::AskSaveFileName(form, "Enregistrer", "division.html", "Page HTML", "html"),
            "/somewhere/division.html");
  EXPECT_EQ(proposed, "division.html");
  // No value stands for a cancelled dialog, and the caller must receive exactly that.
  forms::SetSaveFileNameForTests([](std::string_view) { return std::nullopt; });
  EXPECT_EQ(forms::AskSaveFileName(form, "Enregistrer", "division.html", "Page HTML", "html"), std::nullopt);
  forms::SetSaveFileNameForTests({});

  // The program run from outside: the environment's name, UTF-8, or empty to cancel.
  setenv("VORELK_SAVE_FILE_NAME", "dossier/\xC3\xA9t\xC3\xA9.html", 1);
  EXPECT_EQ(forms::AskSaveFileName(form, "Enregistrer", "division.html", "Page HTML", "html"),
            "dossier/\xE9t\xE9.html");
  // Set to empty is not the same as unset: the empty value cancels, and only unsetenv removes the
  // variable so that later tests in this process do not find it.
  setenv("VORELK_SAVE_FILE_NAME", "", 1);
  EXPECT_EQ(forms::AskSaveFileName(form, "Enregistrer", "division.html", "Page HTML", "html"), std::nullopt);
  unsetenv("VORELK_SAVE_FILE_NAME");
}

}  // namespace

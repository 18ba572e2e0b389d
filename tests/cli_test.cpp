/* cli_test.cpp -- the command line: each argument case's exact output, refusal and status */
#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "calc/crc_model.h"
#include "calc/variant_division.h"
#include "cli/command_line.h"
#include "forms/text.h"

namespace {

// What one run leaves behind: the status the entry point returned and the full text of both
// streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the command line inside the test process over string streams. A test therefore sees the
// exact bytes written to both outputs, and neither the real standard input nor a child process is
// involved. The input defaults to empty, which a command reading "-" sees as an immediate end.
Outcome RunWith(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunCommandLine(args, in, out, err);
  return {status, out.str(), err.str()};
}

// One row of a table. The input comes last and has a default, so a row with five values runs with
// an empty standard input, and just the rows that read "-" need a sixth. The name appears in
// failure messages and nowhere else.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
  std::string input = "";
};

// Compares all three results with EXPECT rather than ASSERT, so that one run reports a wrong
// status as well as a wrong text and the loop over the table goes on to the next row. The trace
// adds the row's name to a failure, which would otherwise point here for whichever row failed.
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Outcome run = RunWith(c.args, c.input);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.status, c.status);
}

// The ending shared by refusals about how the command was put together. It starts with the full
// stop that closes the message before it. It has to be a std::string: the tables write a literal +
// kHelp, and two literals cannot be added.
const std::string kHelp = ". Try 'vorelk --help'.\n";

// The check values are the table (the CRC of the nine bytes
// "123456789"); the textbook ones are the main window's binary, grouped by four
// from the left, without the blank its field ends with.
TEST(CommandLine, CrcOfTheCheckMessage) {
  // Two output forms are pinned here. With a generator alone, or with the variants pure and
  // manuel, the CRC is binary in groups of four; with a catalogued variant name it is hexadecimal,
  // zero-padded to the width rounded up to whole digits. CAN shows both: 0x059E in 15 bits is
  // 000010110011110, written 0000 1011 0011 110 because grouping starts from the left, while the
  // hexadecimal form takes four digits and keeps its leading 0.
  const Case cases[] = {
      {"the window's default generator, CCITT V41 (0x31C3)", {"crc", "--text", "123456789"},
       "0011 0001 1100 0011\n", "", 0},
      {"CRC 16 by a name typed in any case (0xFEE8)", {"crc", "--generator", "crc16", "--text", "123456789"},
       "1111 1110 1110 1000\n", "", 0},
      {"CRC 12 (0xF5B)", {"crc", "--generator", "CRC 12", "--text", "123456789"}, "1111 0101 1011\n", "", 0},
      {"ARPA (0xC10922)", {"crc", "--generator", "arpa", "--text", "123456789"},
       "1100 0001 0000 1001 0010 0010\n", "", 0},
      {"Ethernet (0x89A1897F)", {"crc", "--generator", "ETHERNET", "--text", "123456789"},
       "1000 1001 1010 0001 1000 1001 0111 1111\n", "", 0},
      {"CAN (0x059E): 15 bits, the last group of three", {"crc", "--generator", "CAN", "--text", "123456789"},
       "0000 1011 0011 110\n", "", 0},
      {"pure is the textbook division", {"crc", "--variant", "pure", "--generator", "CAN", "--text", "123456789"},
       "0000 1011 0011 110\n", "", 0},
      {"manuel is too", {"crc", "--variant", "Manuel", "--text", "123456789"}, "0011 0001 1100 0011\n", "", 0},

      {"CRC-16/XMODEM, the pure row, named: hex", {"crc", "--variant", "CRC-16/XMODEM", "--text", "123456789"},
       "0x31C3\n", "", 0},
      {"CRC-16/KERMIT", {"crc", "--variant", "CRC-16/KERMIT", "--text", "123456789"}, "0x2189\n", "", 0},
      {"CRC-16/IBM-3740", {"crc", "--variant", "CRC-16/IBM-3740", "--text", "123456789"}, "0x29B1\n", "", 0},
      {"CRC-16/IBM-SDLC by its alias", {"crc", "--variant", "hdlc x25", "--text", "123456789"}, "0x906E\n", "", 0},
      {"CRC-16/ARC", {"crc", "--variant", "CRC-16/ARC", "--text", "123456789"}, "0xBB3D\n", "", 0},
      {"CRC-16/MODBUS", {"crc", "--variant", "crc16/modbus", "--text", "123456789"}, "0x4B37\n", "", 0},
      {"CRC-16/USB", {"crc", "--variant", "CRC-16/USB", "--text", "123456789"}, "0xB4C8\n", "", 0},
      {"CRC-12/UMTS: three digits", {"crc", "--variant", "CRC-12/UMTS", "--text", "123456789"}, "0xDAF\n", "", 0},
      {"CRC-15/CAN: four digits, a leading 0", {"crc", "--variant", "CRC-15/CAN", "--text", "123456789"},
       "0x059E\n", "", 0},
      {"CRC-32/ISO-HDLC", {"crc", "--variant", "CRC-32/ISO-HDLC", "--text", "123456789"}, "0xCBF43926\n", "", 0},
      {"Ethernet FCS, the alias, with its generator named too",
       {"crc", "--generator", "Ethernet", "--variant", "ethernet fcs", "--text", "123456789"}, "0xCBF43926\n", "",
       0},
      {"CRC-32/BZIP2", {"crc", "--variant", "CRC-32/BZIP2", "--text", "123456789"}, "0xFC891918\n", "", 0},
      {"CRC-32/MPEG-2", {"crc", "--variant", "CRC-32/MPEG-2", "--text", "123456789"}, "0x0376E6E7\n", "", 0},
      {"CRC-32/JAMCRC", {"crc", "--variant", "CRC-32/JAMCRC", "--text", "123456789"}, "0x340BC6D9\n", "", 0},
  };
  for (const Case& c : cases) Check(c);
}

// The same nine bytes reach the division by every way in.
TEST(CommandLine, EveryInputGivesTheSameBytes) {
  // The known CRC-32/ISO-HDLC value of "123456789". All the rows must end in it, so a reader that
  // dropped, added or reordered a byte would show up at once.
  const std::string check = "0xCBF43926\n";
  // The bits row goes through a variant that reflects its bytes. Bits are typed with the most
  // significant first, so 00110001 has to become the byte 0x31 before it is reflected; feeding the
  // typed bits straight to the division would give another value.
  const Case cases[] = {
      {"--text=", {"crc", "--variant=CRC-32/ISO-HDLC", "--text=123456789"}, check, "", 0},
      {"hex, blanks between bytes", {"crc", "--variant", "CRC-32/ISO-HDLC", "--hex", "31 32 33 34 35\t36 37 38 39"},
       check, "", 0},
      {"hex in one run, any case", {"crc", "--variant", "CRC-32/ISO-HDLC", "--hex", "313233343536373839"}, check, "",
       0},
      {"standard input", {"crc", "--variant", "CRC-32/ISO-HDLC", "-"}, check, "", 0, "123456789"},
      {"bits, whole bytes, through a reflecting variant",
       {"crc", "--variant", "CRC-32/ISO-HDLC", "--bits",
        "00110001 00110010 00110011 00110100 00110101 00110110 00110111 00111000 00111001"},
       check, "", 0},
  };
  for (const Case& c : cases) Check(c);
}

// Worked by hand: 1101011011 by x4 + x + 1 leaves 1110 (the textbook example,
// whose long division tests/division_text_test.cpp lays out); the main window
// shows 1001 0011 1001 1000 for its default input 10010001.
TEST(CommandLine, CrcOfBitsAndTypedGenerators) {
  // The empty inputs show the parameters by themselves. MODBUS starts its register at 0xFFFF and
  // applies no final XOR, so no bytes give 0xFFFF; ISO-HDLC starts at 0xFFFFFFFF and XORs with the
  // same value at the end, which leaves 0. An empty text is thus a valid message and not a missing
  // input. The --help row pins that the word after --text is data, even when it looks like an
  // option.
  const Case cases[] = {
      {"a generator as bits", {"crc", "--generator", "10011", "--bits", "1101011011"}, "1110\n", "", 0},
      {"as a polynomial", {"crc", "--generator", "x4 + x + 1", "--bits", "11 0101 1011"}, "1110\n", "", 0},
      {"the window's first input", {"crc", "--bits", "10010001"}, "1001 0011 1001 1000\n", "", 0},
      {"a value is taken as given, even --help",
       {"crc", "--variant", "CRC-32/ISO-HDLC", "--text", "--help"}, "0x1A62DF4E\n", "", 0},
      {"an empty text: the register as it starts", {"crc", "--variant", "CRC-16/MODBUS", "--text", ""},
       "0xFFFF\n", "", 0},
      {"an empty standard input", {"crc", "--variant", "CRC-32/ISO-HDLC", "-"}, "0x00000000\n", "", 0},
  };
  for (const Case& c : cases) Check(c);
}

// A text's characters are their Windows-1252 codes, as the window reads them;
// the arguments arrive as UTF-8. Expected CRCs: zlib's crc32 of the same bytes.
TEST(CommandLine, TextIsWindows1252) {
  // The refusals count in two units. A well-formed character without a code is reported by its
  // character position: after "ab", the three bytes E4 B8 AD are character 3. Malformed UTF-8 has
  // no characters to count, so it is reported by the byte where the bad sequence starts. The bytes
  // ED A0 80 follow the three-byte pattern but would decode to U+D800, a surrogate, which UTF-8
  // does not allow.
  const Case cases[] = {
      {"é is the byte E9", {"crc", "--variant", "CRC-32/ISO-HDLC", "--text", "\xC3\xA9"}, "0x0BD4B551\n", "", 0},
      {"€ is the byte 80", {"crc", "--variant", "CRC-32/ISO-HDLC", "--text", "\xE2\x82\xAC"}, "0x3FBA6CAD\n", "", 0},
      {"été € is six bytes", {"crc", "--variant", "CRC-32/ISO-HDLC", "--text", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
       "0xD9B429D5\n", "", 0},
      {"a character without a code is refused by its position",
       {"crc", "--text", "ab\xE4\xB8\xAD"}, "",
       "vorelk: --text: character 3 '\xE4\xB8\xAD' (U+4E2D) has no Windows-1252 code\n", 2},
      {"a byte that is no UTF-8", {"crc", "--text", "ab\xFF"}, "", "vorelk: --text: byte 3 is not UTF-8\n", 2},
      {"a cut sequence", {"crc", "--text", "\xC3"}, "", "vorelk: --text: byte 1 is not UTF-8\n", 2},
      {"an encoded surrogate", {"crc", "--text", "a\xED\xA0\x80"}, "", "vorelk: --text: byte 2 is not UTF-8\n", 2},
  };
  for (const Case& c : cases) Check(c);
}

// Help and version are results, not errors: they go to standard output with status 0 and leave the
// error stream empty.
TEST(CommandLine, HelpAndVersion) {
  // The last row asks for help after a command that is already complete. Help must win there, so
  // the output starts with the usage line and not with a CRC.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"crc", "--text", "abc", "--help"}}) {
    const Outcome run = RunWith(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, 14), "Usage: vorelk ");
    // Every catalogued variant is offered by name.
    for (const char* name : {"\n  CRC-16/KERMIT     CCITT V41\n", "\n  CRC-16/IBM-SDLC   CCITT V41; also HDLC, X.25\n",
                             "\n  CRC-32/ISO-HDLC   Ethernet; also Ethernet FCS\n",
                             "\n  CRC-15/CAN        CAN, the textbook division\n"}) {
      // The names searched for begin and end with a newline, so a whole line must match, including
      // the column where its description starts.
      EXPECT_NE(run.out.find(name), std::string::npos) << name;
    }
  }
  const Outcome version = RunWith({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  // The version macro is joined to "vorelk " as adjacent literals, so the build has to define it
  // as a quoted string. Just the first line is compared, which leaves the lines after it free to
  // change.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "vorelk " VORELK_TEST_VERSION);
}

// One line on the error stream, naming what is wrong; status 2.
TEST(CommandLine, BadArgumentsAreRefusedInOneLine) {
  // Rows ending in kHelp are misuses of commands and options; rows ending in a bare newline are
  // about a value that was understood as such but refused. Positions in hexadecimal input count
  // from 1 and include blanks: in "31 3G" the G is character 5, and in "31 3 32" the lone digit is
  // at 4. The last row's value is 50 + 2 + 1000 = 1052 bytes long, of which the message quotes the
  // first 40 and then gives the size, so a huge argument cannot flood the error stream.
  const Case cases[] = {
      {"nothing but an option", {"--text", "abc"}, "",
       "vorelk: a command (crc, division, identify) comes before '--text'" + kHelp, 2},
      {"an unknown command", {"crc32", "--text", "abc"}, "", "vorelk: unknown command 'crc32'" + kHelp, 2},
      {"an unknown option", {"crc", "--foo", "--text", "abc"}, "", "vorelk: unknown option '--foo'" + kHelp, 2},
      {"a bare word", {"crc", "abc"}, "", "vorelk: unexpected argument 'abc'" + kHelp, 2},
      {"no input", {"crc", "--variant", "CRC-16/ARC"}, "",
       "vorelk: no input: give --text, --bits, --hex, --file or -" + kHelp, 2},
      {"two inputs", {"crc", "--text", "a", "-"}, "", "vorelk: one input only: --text and - both given" + kHelp, 2},
      {"an option without its value", {"crc", "--text"}, "", "vorelk: option '--text' needs a value" + kHelp, 2},
      {"an option twice", {"crc", "--variant", "pure", "--variant", "pure", "--text", "a"}, "",
       "vorelk: option '--variant' given twice" + kHelp, 2},
      {"--help with a value", {"crc", "--help=x"}, "", "vorelk: option '--help' takes no value" + kHelp, 2},
      {"--crc outside identify", {"crc", "--crc", "1234", "--text", "a"}, "",
       "vorelk: --crc is for identify only" + kHelp, 2},
      {"an unknown variant", {"crc", "--variant", "CRC-99/NONE", "--text", "a"}, "",
       "vorelk: unknown variant 'CRC-99/NONE' (vorelk --help lists them)\n", 2},
      {"a variant of another generator", {"crc", "--generator", "crc 16", "--variant", "CRC-32/ISO-HDLC", "--text", "a"},
       "", "vorelk: variant CRC-32/ISO-HDLC divides by Ethernet, not by the generator 'crc 16'\n", 2},
      {"a variant of another typed generator", {"crc", "--generator", "10011", "--variant", "CRC-16/ARC", "--text", "a"},
       "", "vorelk: variant CRC-16/ARC divides by CRC 16, not by the generator '10011'\n", 2},
      {"a variant given as the generator", {"crc", "--generator", "CRC-16/ARC", "--text", "a"}, "",
       "vorelk: --generator: 'CRC-16/ARC' is a variant: give it with --variant\n", 2},
      {"a reflected byte needs all eight bits", {"crc", "--variant", "CRC-16/KERMIT", "--bits", "1011"}, "",
       "vorelk: CRC-16/KERMIT reflects each byte: 4 bits do not make whole bytes\n", 2},
      {"hex: not a digit", {"crc", "--hex", "31 3G"}, "", "vorelk: --hex: character 5 is not a hexadecimal digit\n", 2},
      {"hex: half a byte", {"crc", "--hex", "31 3 32"}, "",
       "vorelk: --hex: the digit at 4 has no second digit to make a byte\n", 2},
      {"hex: half a byte at the end", {"crc", "--hex", "313"}, "",
       "vorelk: --hex: the digit at 3 has no second digit to make a byte\n", 2},
      {"hex: 0x is not a byte", {"crc", "--hex", "0x31"}, "", "vorelk: --hex: character 2 is not a hexadecimal digit\n",
       2},
      {"a long value is quoted by its start",
       {"crc", "--variant", std::string(50, 'v') + "\xC3\xA9" + std::string(1000, 'v'), "--text", "a"}, "",
       "vorelk: unknown variant '" + std::string(40, 'v') + "...' (1052 bytes) (vorelk --help lists them)\n", 2},
  };
  for (const Case& c : cases) Check(c);
}

// calc's own refusals, in its French, reach the error stream as UTF-8.
TEST(CommandLine, CalcsRefusalsAreQuotedInUtf8) {
  // The quoted messages hold accents and guillemets, each two bytes in UTF-8, so a message passed
  // on in a single-byte code would fail the comparison. The position counts from 1: in "10201" the
  // 2 is character 3.
  const Case cases[] = {
      {"bits", {"crc", "--bits", "10201"}, "",
       "vorelk: --bits: caract\xC3\xA8re \xC2\xAB 2 \xC2\xBB en position 3 : tapez des 0 et des 1 (blancs permis)\n",
       2},
      {"no bit", {"crc", "--bits", " "}, "", "vorelk: --bits: aucun bit : tapez des 0 et des 1\n", 2},
  };
  for (const Case& c : cases) Check(c);
  // A generator refused by the typed-generator reader: its message, on one line.
  for (const char* typed : {"12", "x40 + 1", "1", ""}) {
    SCOPED_TRACE(typed);
    // The text is valid, so the generator is the one thing that can be refused.
    const Outcome run = RunWith({"crc", "--generator", typed, "--text", "a"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Searching backwards from position 0 can match at index 0 alone, which makes this a test that
    // the message starts with the prefix. The wording after it is left open.
    EXPECT_EQ(run.err.rfind("vorelk: --generator: ", 0), 0u) << run.err;
    // The first newline must also be the last character, so the refusal is exactly one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

// The copy of the division window, for the textbook example (checked by hand:
// Q = 1100001010, R = 1110; 14 bits of dividend, so no groups; 0011 reflected
// is 1100, x4 + x3 + 1 the reciprocal, 10011 less its x^0 term 1001), and the
// length the main window would refuse noted as the window notes it.
TEST(CommandLine, DivisionIsTheWindowsCopy) {
  // The expected copy in full, so a change of a single blank fails. Each quotient bit decides the
  // row subtracted: 1 takes 10011, 0 takes 00000. First step: 11010 XOR 10011 is 01001; its
  // leading 0 is dropped and the next dividend bit, 1, comes down, giving 10011. Some literals are
  // split right after an accent because a \x escape swallows all the hexadecimal digits that
  // follow it: "\xA9e" would be read as one escape.
  const std::string textbook =
      "g(x) = x4 + x + 1\n"
      "g = 10011 (5 bits), 0x3 (x4 implicite)\n"
      "notations : normale 0x3, invers\xC3\xA9" "e 0xC, r\xC3\xA9" "ciproque 0x9, Koopman 0x9\n"
      "la fen\xC3\xAAtre principale refuserait cette saisie : mauvaise saisie pas un multiple de 4\n"
      "M = 1101 0110 11 (10 bits)\n"
      "Q = 1100 0010 10 (10 bits)\n"
      "Q(x) = x9 + x8 + x3 + x\n"
      "R = 1110\n"
      "R(x) = x3 + x2 + x\n"
      "M\xC2\xB7x4 = Q\xC2\xB7g XOR R : v\xC3\xA9rifi\xC3\xA9 par multiplication\n"
      "T = M\xC2\xB7x4 + R = 1101 0110 1111 10 (14 bits)\n"
      "\n"
      "           4   8  12\n"
      "Q           1100001010\n"
      "        __________vvvv  v : 4 z\xC3\xA9ros ajout\xC3\xA9s\n"
      "10011 ) 11010110110000\n"
      "        10011\n        -----\n"
      "         10011\n         10011\n         -----\n"
      "          00001\n          00000\n          -----\n"
      "           00010\n           00000\n           -----\n"
      "            00101\n            00000\n            -----\n"
      "             01011\n             00000\n             -----\n"
      "              10110\n              10011\n              -----\n"
      "               01010\n               00000\n               -----\n"
      "                10100\n                10011\n                -----\n"
      "                 01110\n                 00000\n                 -----\n"
      "R                 1110\n";
  // This call and the next expect one identical text, so the copy must be built from the parsed
  // generator and bits and cannot echo how they were typed.
  Check({"bits by a typed generator", {"division", "--generator", "10011", "--bits", "1101011011"}, textbook, "", 0});
  Check({"the same from a polynomial and blanks", {"division", "--generator", "x4+x+1", "--bits", "11 0101 1011"},
         textbook, "", 0});

  // A text lists its characters, in UTF-8 (R is binascii.crc_hqx's of the two
  // bytes, 0x52FA); past 32 bits of dividend the rows
  // are grouped by four, as the window opens them.
  const Outcome text = RunWith({"division", "--text", "A\xC3\xA9"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.err, "");
  // The character goes in as two UTF-8 bytes, is divided as the single byte 0xE9 (233), and is
  // listed as UTF-8 again. Finding this row proves both conversions.
  EXPECT_NE(text.out.find("\n 2  \xC3\xA9       233  0xE9  1110 1001\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\nR = 0101 0010 1111 1010\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\nla fen\xC3\xAAtre principale refuserait"), std::string::npos) << "2 characters"
                                                                                         << text.out;
  // Nine bytes make 72 bits, and the 16 zeros added for the generator's degree bring the dividend
  // to 88, hence the 22 groups of four expected below. The output is kept because the last check
  // of this test compares the catalogued XMODEM row with it, byte for byte.
  const Outcome nine = RunWith({"division", "--text", "123456789"});
  EXPECT_NE(nine.out.find("\nR = 0011 0001 1100 0011\n"), std::string::npos) << "0x31C3" << nine.out;
  EXPECT_NE(nine.out.find("\n10001000000100001 ) 0011 0001 0011 0010 0011 0011 0011 0100 0011 0101 0011 0110 "
                          "0011 0111 0011 1000 0011 1001 0000 0000 0000 0000\n"),
            std::string::npos)
      << nine.out;
  // A catalogued row that is the textbook division is that division.
  Check({"CRC-16/XMODEM", {"division", "--variant", "CRC-16/XMODEM", "--text", "123456789"}, nine.out, "", 0});
}

// A protocol's variant is divided as the protocol computes it. The values are
// the (KERMIT 0x2189, IBM-SDLC 0x906E) and worked by hand: "1" is 0x31,
// 0011 0001, which enters reflected as 1000 1100; a reflected CRC goes on the
// wire low byte first.
TEST(CommandLine, DivisionOfAProtocolsVariant) {
  // Chosen lines rather than a whole copy: the layout is pinned by the textbook test, and here the
  // steps a protocol adds matter.
  struct Expected {
    std::string variant;
    std::vector<std::string> lines;
  };
  // The second row shows the final XOR: the remainder, once reflected, is 0x6F91, and 0x6F91 XOR
  // 0xFFFF is 0x906E. With the low byte first, that goes on the wire as 6E 90, just as 0x2189 goes
  // as 89 21.
  const Expected expected[] = {
      {"CRC-16/KERMIT",
       {"variante CRC-16/KERMIT : init 0x0000, entr\xC3\xA9" "e r\xC3\xA9" "fl\xC3\xA9" "chie, sortie r\xC3\xA9"
        "fl\xC3\xA9" "chie, XOR final 0x0000",
        "M' = 1000 1100 0100 1100 1100 1100 0010 1100 1010 1100 0110 1100 1110 1100 0001 1100 1001 1100 (72 bits) : "
        "les octets r\xC3\xA9" "fl\xC3\xA9" "chis un \xC3\xA0 un, les bits qui entrent dans la division",
        "R r\xC3\xA9" "fl\xC3\xA9" "chi = 0010 0001 1000 1001, 0x2189", "CRC = 0x2189",
        "octets sur la ligne : 89 21 (octet de poids faible d'abord)"}},
      {"hdlc x25",
       {"XOR 0xFFFF : 1001 0000 0110 1110", "CRC = 0x906E",
        "octets sur la ligne : 6E 90 (octet de poids faible d'abord)"}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.variant);
    const Outcome run = RunWith({"division", "--variant", e.variant, "--text", "123456789"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The newline on both sides demands a complete line, so "CRC = 0x2189" cannot be satisfied by
    // a longer line that merely contains it.
    for (const std::string& line : e.lines) EXPECT_NE(run.out.find("\n" + line + "\n"), std::string::npos) << line;
  }
  // What the window copies for the same typed text, through its own entry.
  for (const char* variant : {"CRC-16/XMODEM", "CRC-16/KERMIT", "CRC-16/IBM-SDLC", "CRC-32/ISO-HDLC", "CRC-12/UMTS"}) {
    SCOPED_TRACE(variant);
    const calc::CrcModel* model = calc::FindModel(variant);
    // This must be an ASSERT: the model is dereferenced below, and a name missing from the
    // catalogue would otherwise crash the run instead of failing the test.
    ASSERT_NE(model, nullptr);
    const Outcome run = RunWith({"division", "--variant", variant, "--text", "12345\xC3\xA9"});
    // The function called directly takes the Windows-1252 byte E9, while the command line was
    // given the UTF-8 pair C3 A9. Since the expected text comes from calc itself, this checks the
    // conversions and the choice of parameters, not the arithmetic, which the fixed values above
    // cover.
    EXPECT_EQ(run.out, forms::Utf8FromAnsi(calc::DivisionCopyText(model->parameters, "12345\xE9")));
  }
  // The crc command refuses the same situation in words of its own; division passes on calc's
  // French message, so the two texts differ.
  Check({"reflected bytes need whole bytes", {"division", "--variant", "CRC-16/KERMIT", "--bits", "101"}, "",
         "vorelk: division: entr\xC3\xA9" "e r\xC3\xA9" "fl\xC3\xA9" "chie : chaque octet entre bit de poids faible "
         "d'abord, il faut des octets entiers (3 bits ne font pas des octets entiers)\n",
         2});
}

// « Quel CRC ? »'s answers on "123456789", as the issue asks for them; its
// answer is printed, and the status is 0, whether or not a row matches.
TEST(CommandLine, IdentifyNamesTheVariants) {
  // The CRC may be typed with or without 0x, in either case and with blanks between bytes; the
  // answer writes it one way. When no row matches, the closest is named by its count of differing
  // bits: 0x31C3 with its bytes swapped is 0xC331, and 0xC331 XOR 0x1234 is 0xD105, which has 6
  // bits set. Options that would narrow the search are refused rather than ignored.
  const Case cases[] = {
      {"KERMIT", {"identify", "--crc", "2189", "--text", "123456789"}, "CRC-16/KERMIT : 0x2189\n", "", 0},
      {"KERMIT, its bytes swapped", {"identify", "--crc", "0x8921", "--text", "123456789"},
       "CRC-16/KERMIT, octets invers\xC3\xA9s : 0x8921\n", "", 0},
      {"IBM-SDLC, in lower case", {"identify", "--crc", "0x906e", "--text", "123456789"},
       "CRC-16/IBM-SDLC (HDLC, X.25) : 0x906E\n", "", 0},
      {"IBM-3740", {"identify", "--crc", "29B1", "--text", "123456789"}, "CRC-16/IBM-3740 : 0x29B1\n", "", 0},
      {"ISO-HDLC, by bytes from standard input", {"identify", "--crc=CB F4 39 26", "-"},
       "CRC-32/ISO-HDLC (Ethernet FCS) : 0xCBF43926\n", "", 0, "123456789"},
      {"none", {"identify", "--crc", "1234", "--hex", "313233343536373839"},
       "aucune variante du catalogue ne donne 0x1234 ; la plus proche : CRC-16/XMODEM, octets invers\xC3\xA9s : "
       "0xC331 (6 bits diff\xC3\xA8rent)\n",
       "", 0},
      {"no --crc", {"identify", "--text", "123456789"}, "",
       "vorelk: identify needs the CRC to identify: --crc HEX" + kHelp, 2},
      {"no input", {"identify", "--crc", "2189"}, "", "vorelk: no input: give --text, --bits, --hex, --file or -" + kHelp,
       2},
      {"a variant", {"identify", "--crc", "2189", "--variant", "CRC-16/ARC", "--text", "1"}, "",
       "vorelk: identify tries every variant: --variant is not for it" + kHelp, 2},
      {"a generator", {"identify", "--crc", "2189", "--generator", "CAN", "--text", "1"}, "",
       "vorelk: identify tries every generator: --generator is not for it" + kHelp, 2},
      {"a CRC that is no hexadecimal", {"identify", "--crc", "zz", "--text", "1"}, "",
       "vorelk: --crc: CRC : caract\xC3\xA8re \xC2\xAB z \xC2\xBB en position 1 : tapez des chiffres "
       "hexad\xC3\xA9" "cimaux (0 \xC3\xA0 9, A \xC3\xA0 F), 0x permis\n",
       2},
  };
  for (const Case& c : cases) Check(c);
}

// --- Files and streams -------------------------------------------------------------------

class CommandLineFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number in the name keeps test processes running at the same time from sharing a
    // folder, where one's TearDown would delete the other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("vorelk_cli_test_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
  }
  // GoogleTest calls this after a failed test body too, so the folder goes away with whatever was
  // written in it.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A file of `bytes`, named in UTF-8, whose path is returned as UTF-8.
  std::string Write(const std::string& utf8_name, const std::string& bytes) {
    // u8path reads the name as UTF-8 on any platform; building the path from the plain string
    // would use the system's narrow encoding, which on Windows need not be UTF-8.
    const std::filesystem::path path = folder_ / std::filesystem::u8path(utf8_name);
    // Binary mode keeps newline bytes from being translated on Windows. The stream is a temporary,
    // so it is flushed and closed at the end of this statement and the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.u8string();
  }

  std::filesystem::path folder_;
};

// Repeatable bytes: the standard fixes the sequence mt19937 produces for a seed, so a failure can
// be reproduced with the same size and seed. The low eight bits of each draw are kept.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

// Grouped by four from the left, as the result field writes it, less its last blank.
std::string GroupedBinary(std::uint32_t value, unsigned width) {
  std::string text;
  for (unsigned i = 0; i < width; ++i) {
    // The blank goes in before a group, not after it, so the text cannot end in one: 15 bits come
    // out as 4, 4, 4 and 3.
    if (i > 0 && i % 4 == 0) text += ' ';
    // The highest bit comes first. The width may be at most 32, since a larger one would shift a
    // 32-bit value by its own size or more, which is undefined.
    text += (value >> (width - 1 - i)) & 1 ? '1' : '0';
  }
  return text;
}

// The digit count is a minimum, padded with zeros: 0x59E with 4 digits gives 0x059E. The longest
// result, for 32 bits, is ten characters and the terminator, well inside the buffer.
std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// Three chunks and an odd tail: every way in that streams crosses its buffer's
// ends. The reference is Boost.CRC over the same bytes.
TEST_F(CommandLineFiles, FilesAndStandardInputStreamPastTheBuffer) {
  // 3 * 65536 + 7 = 196615 bytes. The odd tail makes the last read a short one, so a reader that
  // processed its whole buffer instead of the count just read would get another CRC.
  const std::string bytes = RandomBytes((3u << 16) + 7, 21);
  const std::string path = Write("\xC3\xA9t\xC3\xA9 message.bin", bytes);  // a name beyond ASCII

  boost::crc_32_type iso_hdlc;
  iso_hdlc.process_bytes(bytes.data(), bytes.size());
  // Boost's parameters are the width, the polynomial without its top term, the starting value, the
  // final XOR, and whether input bytes and the remainder are reflected. The variants below differ
  // in those last two: KERMIT reflects both, UMTS the remainder alone, and the plain Ethernet
  // division neither.
  boost::crc_optimal<16, 0x1021, 0, 0, true, true> kermit;
  kermit.process_bytes(bytes.data(), bytes.size());
  boost::crc_optimal<12, 0x80F, 0, 0, false, true> umts;
  umts.process_bytes(bytes.data(), bytes.size());
  boost::crc_optimal<32, 0x04C11DB7, 0, 0, false, false> pure_ethernet;
  pure_ethernet.process_bytes(bytes.data(), bytes.size());

  struct Expected {
    std::vector<std::string> options;
    std::string out;
  };
  // The digit count follows the width: 8 for 32 bits, 4 for 16, 3 for 12. The last row names a
  // generator without a variant, so it expects grouped binary.
  const Expected expected[] = {
      {{"--variant", "CRC-32/ISO-HDLC"}, Hex(iso_hdlc.checksum(), 8) + "\n"},
      {{"--variant", "CRC-16/KERMIT"}, Hex(kermit.checksum(), 4) + "\n"},
      {{"--variant", "CRC-12/UMTS"}, Hex(umts.checksum(), 3) + "\n"},
      {{"--generator", "Ethernet"}, GroupedBinary(pure_ethernet.checksum(), 32) + "\n"},
  };
  for (const Expected& e : expected) {
    std::vector<std::string> by_file{"crc"};
    by_file.insert(by_file.end(), e.options.begin(), e.options.end());
    // Copied before the input option is added: the command accepts one input, so the two argument
    // lists may share no more than the options.
    std::vector<std::string> by_stream = by_file;
    by_file.insert(by_file.end(), {"--file", path});
    by_stream.push_back("-");
    Check({"by file", by_file, e.out, "", 0});
    Check({"by standard input", by_stream, e.out, "", 0, bytes});
  }
}

TEST_F(CommandLineFiles, AnUnreadableFileIsNamedWithTheSystemsReason) {
  const std::string missing = (folder_ / "missing.bin").u8string();
  // Status 1 marks input or output that failed, as opposed to 2 for arguments that were refused.
  // The path comes back as it was typed, followed by the system's reason.
  Check({"a file that is not there", {"crc", "--file", missing}, "",
         "vorelk: " + missing + ": No such file or directory\n", 1});
  Check({"the same for identify", {"identify", "--crc", "1234", "--file", missing}, "",
         "vorelk: " + missing + ": No such file or directory\n", 1});
#ifndef _WIN32
  // Opened, but reading fails.
  const std::string folder = folder_.u8string();
  // POSIX systems let a folder be opened for reading and report the error at the first read. A
  // check made at opening alone would miss it, and the folder would pass for an empty file.
  Check({"a folder", {"crc", "--file", folder}, "", "vorelk: " + folder + ": Is a directory\n", 1});
#endif
}

// A stream whose every write fails, as a full disk does.
class FailingOutput : public std::streambuf {
 protected:
  // No buffer is ever set up, so the first character written already arrives here, and the
  // end-of-file result makes the ostream set its bad bit.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(CommandLine, AnOutputThatCannotBeWrittenFails) {
  FailingOutput failing;
  std::ostream out(&failing);
  std::istringstream in;
  std::ostringstream err;
  // The CRC itself can be computed; what fails is delivering it. The status must say so, or a
  // script would take the missing output for success.
  EXPECT_EQ(cli::RunCommandLine({"crc", "--text", "abc"}, in, out, err), 1);
  EXPECT_EQ(err.str(), "vorelk: standard output: write error\n");
}

// A stream that fails part way, as a device does.
class FailingInput : public std::streambuf {
 protected:
  // The first call hands over three bytes and the second throws. The standard istream functions
  // catch such an exception and set the bad bit, so a reader that just loops until reading stops
  // cannot tell this from the end of the data.
  int_type underflow() override {
    if (served_) throw std::ios_base::failure("device gone");
    served_ = true;
    // The get area must be set before returning, because underflow shows the current character
    // without consuming it; the reader then takes all three from the array.
    setg(text_, text_, text_ + 3);
    return traits_type::to_int_type(text_[0]);
  }

 private:
  bool served_ = false;
  char text_[3] = {'a', 'b', 'c'};
};

TEST(CommandLine, AStandardInputThatFailsIsNotTakenForItsEnd) {
  FailingInput failing;
  std::istream in(&failing);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(cli::RunCommandLine({"crc", "-"}, in, out, err), 1);
  // The three bytes received before the failure have a CRC, but printing it would pass off part of
  // the message as the whole.
  EXPECT_EQ(out.str(), "");
  // Just the prefix is pinned, since the reason that follows comes from the library and its
  // wording varies.
  EXPECT_EQ(err.str().rfind("vorelk: standard input: ", 0), 0u) << err.str();
}

// --- Any length ---------------------------------------------------------------------------

// 10 MB in one argument: the CRC is zlib's crc32 of ten million 'a's; the
// commands that hold the message whole refuse it by their bound, at once.
TEST(CommandLine, ArgumentsOfTenMegabytes) {
  // One argument of 10,000,000 bytes, well past the 1,048,576 that division holds, serves for both
  // a command that must accept it and one that must refuse it.
  const std::string text(10000000, 'a');
  Check({"crc", {"crc", "--variant", "CRC-32/ISO-HDLC", "--text", text}, "0x4D1A8A92\n", "", 0});
  Check({"division", {"division", "--text", text}, "",
         "vorelk: division: --text: the message is longer than 1 MiB, the most division holds\n", 2});
  // One byte above the bound, so this row marks where refusing starts for a message whose length
  // is unknown until it has been read.
  Check({"division of standard input", {"division", "-"}, "",
         "vorelk: division: -: the message is longer than 1 MiB, the most division holds\n", 2,
         std::string(cli::kMaxDivisionBytes + 1, 'b')});
  // The same edge counted in bits: eight per byte, plus one. A bound that rounded down to whole
  // bytes would let this one through.
  Check({"division of bits", {"division", "--bits", std::string(8 * cli::kMaxDivisionBytes + 1, '1')}, "",
         "vorelk: division: --bits: the message is longer than 1 MiB, the most division holds\n", 2});
}

}  // namespace

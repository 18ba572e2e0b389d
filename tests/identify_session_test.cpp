/* identify_session_test.cpp -- the « Quel CRC ? » window's behaviour, without a display */
#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "tests/ansi_text.h"
#include "window/identify_session.h"

#include "tests/failing_new.h"

namespace {

std::vector<std::string> Answer(const IdentifySession& s) {
  std::vector<std::string> lines;
  for (const std::string& line : s.AnswerLines()) lines.push_back(Utf8(line));
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines that start with a catalogue name: the answer's matches.
std::vector<std::string> Named(const std::vector<std::string>& lines) {
  std::vector<std::string> named;
  for (const std::string& line : lines) {
    if (line.rfind("CRC-", 0) == 0) named.push_back(line);
  }
  return named;
}

// --- The check values: the nine bytes "123456789" --------------------------------------

// The values are the catalogue's published check values; each names its row
// alone (no other row gives it, in either byte order).
TEST(IdentifySession, EachCheckValueNamesItsVariantAndByteOrder) {
  struct Case {
    const char* typed;
    const char* line;
    const char* notice;
  };
  const Case cases[] = {
      {"2189", "CRC-16/KERMIT : 0x2189", "0x2189 : 1 réponse"},
      {"8921", "CRC-16/KERMIT, octets inversés : 0x8921", "0x8921 : 1 réponse"},
      {"906E", "CRC-16/IBM-SDLC (HDLC, X.25) : 0x906E", "0x906E : 1 réponse"},
      {"906e", "CRC-16/IBM-SDLC (HDLC, X.25) : 0x906E", "0x906E : 1 réponse"},
      {"29B1", "CRC-16/IBM-3740 : 0x29B1", "0x29B1 : 1 réponse"},
      {"0x31C3", "CRC-16/XMODEM : 0x31C3", "0x31C3 : 1 réponse"},
      {"CBF43926", "CRC-32/ISO-HDLC (Ethernet FCS) : 0xCBF43926", "0xCBF43926 : 1 réponse"},
      {"0xcbf43926", "CRC-32/ISO-HDLC (Ethernet FCS) : 0xCBF43926", "0xCBF43926 : 1 réponse"},
      {"CB F4 39 26", "CRC-32/ISO-HDLC (Ethernet FCS) : 0xCBF43926", "0xCBF43926 : 1 réponse"},
      {"2639F4CB", "CRC-32/ISO-HDLC (Ethernet FCS), octets inversés : 0x2639F4CB", "0x2639F4CB : 1 réponse"},
      {"0376E6E7", "CRC-32/MPEG-2 : 0x0376E6E7", "0x0376E6E7 : 1 réponse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    IdentifySession s("");
    s.Search("123456789", c.typed);
    const std::vector<std::string> lines = Answer(s);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "message lu comme texte : 9 caractères de 8 bits (72 bits)");
    EXPECT_EQ(Named(lines), std::vector<std::string>{c.line});
    EXPECT_EQ(Utf8(s.Notice()), c.notice);
    EXPECT_FALSE(s.Refused());
    EXPECT_EQ(s.Input(), "123456789");
    EXPECT_EQ(s.TypedCrc(), c.typed);
  }
}

// A value no row gives: said so, with the nearest and its count of differing
// bits, worked by hand: 0x2188 is KERMIT's 0x2189 with its last bit cleared;
// 0xCBF43927 is ISO-HDLC's with its last bit set.
TEST(IdentifySession, AValueNoVariantGivesIsSaidSoWithTheNearest) {
  struct Case {
    const char* typed;
    const char* notice;
    const char* nearest;  // the row the line names
  };
  const Case cases[] = {
      {"2188", "aucune variante ne donne 0x2188", "CRC-16/KERMIT"},
      {"CBF43927", "aucune variante ne donne 0xCBF43927", "CRC-32/ISO-HDLC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    IdentifySession s("");
    s.Search("123456789", c.typed);
    const std::vector<std::string> lines = Answer(s);
    EXPECT_EQ(Utf8(s.Notice()), c.notice);
    EXPECT_FALSE(s.Refused()) << "a CRC that matches nothing is an answer, not a refusal";
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Named(lines).empty()) << lines[1];
    EXPECT_NE(lines[1].find("aucune variante"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(c.nearest), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("1 bit"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].find("1 bits"), std::string::npos) << lines[1];
  }
}

// A message of binary digits is bits, as the main window reads it: the
// textbook CRC of 1101 by CCITT V41 (Boost's crc_basic bit by bit), which no
// reflected row can give on four bits.
TEST(IdentifySession, BinaryDigitsAreBitsAsTheMainWindowReadsThem) {
  boost::crc_basic<16> xmodem(0x1021, 0, 0, false, false);
  boost::crc_basic<16> ibm_3740(0x1021, 0xFFFF, 0, false, false);
  for (const bool bit : {true, true, false, true}) {
    xmodem.process_bit(bit);
    ibm_3740.process_bit(bit);
  }
  const auto hex = [](unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return std::string(text);
  };
  struct Case {
    std::string typed;
    std::string line;
  };
  const Case cases[] = {
      {hex(xmodem.checksum()), "CRC-16/XMODEM : 0x" + hex(xmodem.checksum())},
      {hex(ibm_3740.checksum()), "CRC-16/IBM-3740 : 0x" + hex(ibm_3740.checksum())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    IdentifySession s("");
    s.Search("1101", c.typed);
    const std::vector<std::string> lines = Answer(s);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "message lu comme bits : 4 bits");
    EXPECT_TRUE(HasLine(lines, c.line)) << ::testing::PrintToString(lines);
    for (const std::string& line : Named(lines)) {
      EXPECT_EQ(line.find("KERMIT"), std::string::npos) << "a reflected row on 4 bits: " << line;
    }
    // The rows left out are named, so no one takes their silence for a no.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("non essayées", 0), 0u) << lines.back();
    for (const char* reflected : {"CRC-16/KERMIT", "CRC-16/IBM-SDLC", "CRC-16/ARC", "CRC-32/ISO-HDLC"}) {
      EXPECT_NE(lines.back().find(reflected), std::string::npos) << reflected;
    }
    // CRC-12/UMTS reflects only its result: it applies to any bits.
    for (const char* applies : {"CRC-16/XMODEM", "CRC-12/UMTS", "CRC-32/BZIP2"}) {
      EXPECT_EQ(lines.back().find(applies), std::string::npos) << applies;
    }
  }
}

// The whole catalogue on a megabyte of text, against Boost's CRC-32 and
// CRC-16/ARC of the same bytes: a long message goes through every chunk.
TEST(IdentifySession, AMegabyteMessageIsSearchedWhole) {
  std::mt19937 random(21);
  std::string text(1 << 20, '\0');
  for (char& c : text) c = static_cast<char>('A' + random() % 26);
  boost::crc_32_type iso_hdlc;
  iso_hdlc.process_bytes(text.data(), text.size());
  boost::crc_16_type arc;
  arc.process_bytes(text.data(), text.size());

  IdentifySession s("");
  char typed[16];
  std::snprintf(typed, sizeof typed, "%08X", static_cast<unsigned>(iso_hdlc.checksum()));
  s.Search(text, typed);
  EXPECT_EQ(Named(Answer(s)), std::vector<std::string>{std::string("CRC-32/ISO-HDLC (Ethernet FCS) : 0x") + typed});
  EXPECT_EQ(Answer(s).front(), "message lu comme texte : 1048576 caractères de 8 bits (8388608 bits)");
  std::snprintf(typed, sizeof typed, "%04X", static_cast<unsigned>(arc.checksum()));
  s.Search(text, typed);
  EXPECT_TRUE(HasLine(Answer(s), std::string("CRC-16/ARC : 0x") + typed)) << ::testing::PrintToString(Answer(s));
}

// --- Refusals -------------------------------------------------------------------------

// A CRC text that is no CRC is refused with a message; the answer stays, still
// the one for the message and the CRC it was found for.
TEST(IdentifySession, ACrcTextThatIsNoCrcIsRefusedAndTheAnswerStays) {
  const char* const refused[] = {"", "   ", "xyz", "21 8G", "0x", "123456789", "0x1 2345 6789", "-2189", "2189h"};
  for (const char* typed : refused) {
    SCOPED_TRACE(typed);
    IdentifySession s("");
    s.Search("123456789", "2189");
    const std::vector<std::string> before = Answer(s);
    int notices = 0;
    s.OnChange = [&] { ++notices; };
    s.Search("abc", typed);
    EXPECT_TRUE(s.Refused());
    EXPECT_FALSE(s.Notice().empty());
    EXPECT_EQ(Answer(s), before);
    EXPECT_EQ(s.Input(), "123456789");
    EXPECT_EQ(s.TypedCrc(), "2189");
    EXPECT_EQ(notices, 1);
    // A good CRC afterwards clears the refusal.
    s.Search("123456789", "29B1");
    EXPECT_FALSE(s.Refused());
    EXPECT_EQ(Named(Answer(s)), std::vector<std::string>{"CRC-16/IBM-3740 : 0x29B1"});
  }
}

TEST(IdentifySession, OpensOnItsMessageWithNothingSearched) {
  IdentifySession s("10010001");
  EXPECT_EQ(s.Input(), "10010001");
  EXPECT_TRUE(s.AnswerLines().empty());
  EXPECT_TRUE(s.Notice().empty());
  EXPECT_FALSE(s.Refused());
}

// Each press is news: the same answer again is told again.
TEST(IdentifySession, EverySearchFiresOneNotice) {
  IdentifySession s("");
  int notices = 0;
  s.OnChange = [&] { ++notices; };
  s.Search("123456789", "2189");
  s.Search("123456789", "2189");
  s.Search("123456789", "zz");
  s.Search("123456789", "zz");
  EXPECT_EQ(notices, 4);
}

// Memory that runs out at any allocation of a search leaves the session as it
// was, and fires nothing; with enough, the same search then completes.
TEST(IdentifySession, MemoryRunningOutLeavesTheSessionAsItWas) {
  IdentifySession s("");
  s.Search("123456789", "2189");
  const std::vector<std::string> before = Answer(s);
  const std::string notice_before = s.Notice();
  int notices = 0;
  s.OnChange = [&] { ++notices; };
  bool completed = false;
  long failed = 0;
  for (long n = 0; n < 10000 && !completed; ++n) {
    SCOPED_TRACE(n);
    const std::string input = "Quel CRC ?";
    const std::string typed = "CBF43926";
    g_allocations_left = n;
    try {
      s.Search(input, typed);
      completed = true;
    } catch (const std::bad_alloc&) {
    }
    g_allocations_left = -1;
    if (completed) break;
    ++failed;
    ASSERT_EQ(Answer(s), before);
    ASSERT_EQ(s.Notice(), notice_before);
    ASSERT_EQ(s.Input(), "123456789");
    ASSERT_EQ(s.TypedCrc(), "2189");
    ASSERT_EQ(notices, 0);
  }
  ASSERT_TRUE(completed);
  EXPECT_GT(failed, 3) << "the sweep failed the search's allocations in turn";
  EXPECT_EQ(s.Input(), "Quel CRC ?");
  EXPECT_EQ(Utf8(s.Notice()), "aucune variante ne donne 0xCBF43926");
  EXPECT_EQ(notices, 1);
}

}  // namespace

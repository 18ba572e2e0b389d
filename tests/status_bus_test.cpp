/* status_bus_test.cpp -- the backend's few D-Bus messages, over bytes: addresses, marshalling, parsing, the conversation */
#include "forms/fltk/status_bus.h"
#include "tests/status_bus_captures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sb = forms::fltk::status_bus;

using namespace status_bus_captures;

// --- Addresses ---------------------------------------------------------------------

TEST(StatusBusAddress, UnixSocketsInOrderOthersLeftOut) {
  // The expected sockets stand in the order the address names them, because the test compares by
  // position. An empty list means the address yields no socket at all; ParseAddress reports that
  // by an empty result.
  struct Case {
    const char* address;
    std::vector<sb::SocketAddress> sockets;
  };
  // An entry that cannot be used drops out alone, so the tcp entry goes while /s and a stay, in
  // order. Escapes are undone after the commas have split the keys: the %2c in "/tmp/a%20b%2cc"
  // ends up as a comma inside the path "/tmp/a b,c". An escape cut short (%2) or with digits that
  // are not hex (%zz) makes the entry unusable.
  const Case cases[] = {
      {"unix:path=/run/user/1000/bus", {{"/run/user/1000/bus", false}}},
      {"unix:abstract=/tmp/dbus-Xy1,guid=0f87ea74f7cc3732", {{"/tmp/dbus-Xy1", true}}},
      {"unix:guid=0f87,path=/tmp/a%20b%2cc", {{"/tmp/a b,c", false}}},
      {"tcp:host=localhost,port=4000;unix:path=/s;unix:abstract=a", {{"/s", false}, {"a", true}}},
      {"unix:tmpdir=/tmp", {}},            // only a server listens there
      {"unix:path=/a,abstract=/b", {}},    // which one?
      {"unix:path=/a%2", {}},
      {"unix:path=/a%zz", {}},
      {"unix:path=", {}},
      {"unix:path", {}},
      {"", {}},
      {";;", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const std::vector<sb::SocketAddress> got = sb::ParseAddress(c.address);
    // An ASSERT, since the loop below indexes both lists with the same i and must not run if their
    // lengths differ.
    ASSERT_EQ(got.size(), c.sockets.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].path, c.sockets[i].path);
      EXPECT_EQ(got[i].abstract, c.sockets[i].abstract);
    }
  }
}

TEST(StatusBusAddress, FormattedAsParsed) {
  // Letters, digits, slash, dash, dot, underscore and * pass through as they are; the other bytes
  // here become % and two lowercase hex digits. Separators have to be escaped or parsing would
  // split the path at them: "c;d=e%f" is written "c%3bd%3de%25f", the percent sign itself
  // included.
  const std::pair<sb::SocketAddress, const char*> cases[] = {
      {{"/run/user/1000/at-spi/bus_0", false}, "unix:path=/run/user/1000/at-spi/bus_0"},
      {{"/tmp/dbus-AbC.1", true}, "unix:abstract=/tmp/dbus-AbC.1"},
      {{"/tmp/a b,c;d=e%f", false}, "unix:path=/tmp/a%20b%2cc%3bd%3de%25f"},
      {{std::string("/t\xe9\x01*", 5), false}, "unix:path=/t%e9%01*"},
  };
  for (const auto& [socket, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(sb::FormatAddress(socket), text);
    // The way back must give one socket with the same bytes, which ties FormatAddress and
    // ParseAddress to the same idea of what needs escaping.
    const std::vector<sb::SocketAddress> back = sb::ParseAddress(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].path, socket.path);
    EXPECT_EQ(back[0].abstract, socket.abstract);
  }
}

// --- Marshalling ---------------------------------------------------------------------

// The bytes a session bus answered (the captures above answer these two).
TEST(StatusBusMarshal, HelloAndGetAllAsTheBusTookThem) {
  // With no argument the body length at offset 4 is 0. The header fields take 0x6d = 109 bytes
  // after the fixed 16, so they end at 125 and three zero bytes pad the header to 128, a multiple
  // of 8. That padding is part of the message even when no body follows.
  EXPECT_EQ(sb::MarshalCall(1, 0, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello"),
            FromHex("6c01000100000000010000006d00000001016f00150000002f6f72672f667265656465736b746f702f44427573"
                    "00000002017300140000006f72672e667265656465736b746f702e4442757300000000030173000500000048"
                    "656c6c6f00000006017300140000006f72672e667265656465736b746f702e4442757300000000"));
  // The third byte, 02, is the no-auto-start flag. The one string argument adds a signature field
  // and a body of 0x14 = 20 bytes: a 4-byte length, the 15 characters of "org.a11y.Status" and a
  // NUL. The fields end at 16 + 0x6f = 127, so one byte of padding goes before the body.
  EXPECT_EQ(sb::MarshalCall(4, sb::kNoAutoStart, "org.a11y.Bus", "/org/a11y/bus",
                            "org.freedesktop.DBus.Properties", "GetAll", "org.a11y.Status"),
            FromHex("6c01020114000000040000006f00000001016f000d0000002f6f72672f613131792f627573000000020173001f"
                    "0000006f72672e667265656465736b746f702e444275732e50726f70657274696573000301730006000000476574"
                    "416c6c0000060173000c0000006f72672e613131792e4275730000000008016700017300000f0000006f72672e61"
                    "3131792e53746174757300"));
}

TEST(StatusBusMarshal, ReadsBackWhatItWrites) {
  // Field lengths that land on every padding: 1 to 8 bytes.
  for (const std::string member : {"A", "Ab", "Abc", "Abcd", "Abcde", "Abcdef", "Abcdefg", "Abcdefgh"}) {
    SCOPED_TRACE(member);
    // The member is passed twice, as the method's name and as its one string argument, so a header
    // field and the body change length together.
    const std::string bytes = sb::MarshalCall(7, sb::kNoReplyExpected, "d.e", "/p", "i.f", member, member);
    const std::optional<sb::Message> m = sb::ParseMessage(bytes);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, sb::kMethodCall);
    EXPECT_EQ(m->flags, sb::kNoReplyExpected);
    EXPECT_EQ(m->serial, 7u);
    EXPECT_EQ(m->destination, "d.e");
    EXPECT_EQ(m->path, "/p");
    EXPECT_EQ(m->interface, "i.f");
    EXPECT_EQ(m->member, member);
    EXPECT_EQ(sb::StringArguments(*m), std::vector<std::string>{member});
  }
}

// --- Parsing ---------------------------------------------------------------------------

struct ParseCase {
  // Shown by SCOPED_TRACE, so that a failure inside a loop over the table says which message it
  // was.
  const char* name;
  // The capture's address rather than a copy: taking it reads nothing, so building this
  // namespace-scope table does not depend on the capture having been initialised first.
  const std::string* bytes;
  std::uint8_t type;
  // reply_serial is 0 for the signals, which answer no call.
  std::uint32_t serial, reply_serial;
  const char* member;
  const char* signature;
  // Three answers are kept apart: true, false, and nullopt for a message that says nothing about
  // the status. A change of another interface's properties is nullopt, not false, so it cannot be
  // taken for "off".
  std::optional<bool> status;
  // nullopt when the arguments are not all strings, as in "a{sv}" and "sa{sv}as"; an empty string
  // among them is kept, as in NameOwnerChanged's old or new owner.
  std::optional<std::vector<std::string>> strings;
};

// Three tests walk this table: the plain reading, the one that cuts each message at each length
// and the one that changes its bytes. A new row must therefore be exactly one whole message that
// FrameOf finds readable.
const ParseCase kParseCases[] = {
    {"Hello's reply", &kHelloReply, sb::kMethodReturn, 1, 1, "", "s", std::nullopt, {{":1.0"}}},
    {"NameAcquired", &kNameAcquired, sb::kSignal, 2, 0, "NameAcquired", "s", std::nullopt, {{":1.0"}}},
    {"status off", &kStatusOff, sb::kMethodReturn, 7, 2, "", "a{sv}", false, std::nullopt},
    {"status on", &kStatusOn, sb::kMethodReturn, 7, 2, "", "a{sv}", true, std::nullopt},
    {"no launcher", &kNoOwner, sb::kError, 3, 2, "", "s", std::nullopt, {{"Name \"org.a11y.Bus\" does not exist"}}},
    {"launcher arrives", &kOwnerArrives, sb::kSignal, 2, 0, "NameOwnerChanged", "sss", std::nullopt,
     {{"org.a11y.Bus", "", ":1.1"}}},
    {"turned on", &kTurnedOn, sb::kSignal, 9, 0, "PropertiesChanged", "sa{sv}as", true, std::nullopt},
    {"screen reader, among other types", &kScreenReaderOn, sb::kSignal, 12, 0, "PropertiesChanged", "sa{sv}as",
     true, std::nullopt},
    {"another interface's change", &kOtherInterface, sb::kSignal, 13, 0, "PropertiesChanged", "sa{sv}as",
     std::nullopt, std::nullopt},
    {"the names, not booleans", &kNotBooleans, sb::kMethodReturn, 14, 4, "", "a{sv}", false, std::nullopt},
    {"launcher leaves", &kOwnerLeaves, sb::kSignal, 16, 0, "NameOwnerChanged", "sss", std::nullopt,
     {{"org.a11y.Bus", ":1.1", ""}}},
};

using Kind = sb::Framing::Kind;

TEST(StatusBusParse, RealMessages) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sb::FrameOf(*c.bytes).kind, Kind::kReadable);
    // The captures hold one message each, so the length FrameOf works out from the header has to
    // be the whole string's.
    EXPECT_EQ(sb::FrameOf(*c.bytes).length, c.bytes->size());
    const std::optional<sb::Message> m = sb::ParseMessage(*c.bytes);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, c.type);
    EXPECT_EQ(m->serial, c.serial);
    EXPECT_EQ(m->reply_serial, c.reply_serial);
    EXPECT_EQ(m->member, c.member);
    EXPECT_EQ(m->signature, c.signature);
    // This compares optionals, so an answer of false where nullopt is expected fails, and the
    // other way round.
    EXPECT_EQ(sb::StatusSaysEnabled(*m), c.status);
    EXPECT_EQ(sb::StringArguments(*m), c.strings);
  }
  // What the table has no column for: the error's name, the sender, the path, and the launcher's
  // answers about its address.
  EXPECT_EQ(sb::ParseMessage(kNoOwner)->error_name, "org.freedesktop.DBus.Error.NameHasNoOwner");
  EXPECT_EQ(sb::ParseMessage(kOwnerArrives)->sender, "org.freedesktop.DBus");
  EXPECT_EQ(sb::ParseMessage(kTurnedOn)->path, "/org/a11y/bus");
  EXPECT_EQ(sb::ParseMessage(kAddressReply)->reply_serial, 5u);
  EXPECT_EQ(sb::StringArguments(*sb::ParseMessage(kAddressReply)), std::vector<std::string>{kAddress});
  EXPECT_EQ(sb::ParseMessage(kAddressError)->reply_serial, 5u);
}

// A message cut anywhere is never taken whole, and its length never claimed shorter.
TEST(StatusBusParse, TruncatedRefused) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    for (std::size_t n = 0; n < c.bytes->size(); ++n) {
      const std::string cut = c.bytes->substr(0, n);
      const sb::Framing framing = sb::FrameOf(cut);
      // The first 16 bytes hold both lengths, so from there on the total is known before the rest
      // has come: 16 plus the fields, rounded up to a multiple of 8, plus the body. For the GetAll
      // call above that is 16 + 111 = 127, rounded to 128, plus 20 = 148. A reader can thus tell
      // how much more to wait for.
      EXPECT_EQ(framing.kind, n < 16 ? Kind::kIncomplete : Kind::kReadable) << n;
      EXPECT_EQ(framing.length, n < 16 ? 0u : c.bytes->size()) << n;
      EXPECT_FALSE(sb::ParseMessage(cut)) << n;
    }
    // Bytes too many are refused as well, even zeros: ParseMessage takes exactly one message, so a
    // caller has to cut the stream by FrameOf's length first, as Calls() does.
    EXPECT_FALSE(sb::ParseMessage(*c.bytes + std::string(8, '\0')));
  }
}

TEST(StatusBusParse, CorruptedRefused) {
  struct Case {
    // The name states the damage; the offsets used for it count from the message's first byte.
    const char* name;
    std::string bytes;
    Kind kind;  // how the stream goes on past it
  };
  // The kind says what remains possible. kReadable: the framing holds and only ParseMessage
  // refuses. kSkipped: the message is not read, but its length still tells where the next one
  // starts. kLost: no next start can be found. The size bound covers the header too, so a body of
  // kMaxMessage bytes is already over it. REPLY_SERIAL is removed by changing its field code to
  // 0x0a, which leaves the required field absent.
  const Case cases[] = {
      {"big-endian", kBigEndian, Kind::kSkipped},
      {"serial 0", WithUint32(kStatusOn, 8, 0), Kind::kSkipped},
      {"over the size bound", WithUint32(kStatusOn, 4, sb::kMaxMessage), Kind::kSkipped},
      {"protocol version 2", WithByte(kStatusOn, 3, 2), Kind::kLost},
      {"no byte order", WithByte(kStatusOn, 0, 'x'), Kind::kLost},
      {"body longer than any", WithUint32(kStatusOn, 4, 0xffffffff), Kind::kLost},
      {"fields longer than any", WithUint32(kStatusOn, 12, 0x7ffffff0), Kind::kLost},
      {"unknown message type", WithByte(kStatusOn, 1, 9), Kind::kReadable},
      {"a field's string past the header", WithUint32(kStatusOn, 20, 0x7fffffff), Kind::kReadable},
      {"a field's string without its NUL", WithByte(kStatusOn, 28, 'x'), Kind::kReadable},
      {"padding not zero", WithByte(kStatusOn, 30, 1), Kind::kReadable},
      {"a field of the wrong type", WithByte(kStatusOn, 18, 'u'), Kind::kReadable},
      {"a return without REPLY_SERIAL", WithByte(kStatusOn, 48, 0x0a), Kind::kReadable},
      {"body without a signature", WithByte(kHelloReply, 32, 0x0a), Kind::kReadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sb::FrameOf(c.bytes).kind, c.kind);
    EXPECT_FALSE(sb::ParseMessage(c.bytes));
  }
}

TEST(StatusBusParse, CorruptedStatusRefused) {
  struct Case {
    // Unlike the table above, no framing kind is expected here: the damage lies in the body or its
    // signature, not in the lengths that frame the message.
    const char* name;
    std::string bytes;
  };
  // kStatusOn: the array's length at 72; IsEnabled's variant signature at 94,
  // its value at 100; the body's signature "a{sv}" from 37.
  const Case cases[] = {
      {"a boolean of 2", WithUint32(kStatusOn, 100, 2)},
      {"the array past the body", WithUint32(kStatusOn, 72, 0x40)},
      {"the array short of the body", WithUint32(kStatusOn, 72, 0x20)},
      {"a variant's signature running into its NUL", WithByte(kStatusOn, 94, 2)},
      {"a variant of no type", WithByte(kStatusOn, 94, 0)},
      {"signature a{vs}", WithByte(WithByte(kStatusOn, 39, 'v'), 40, 's')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<sb::Message> m = sb::ParseMessage(c.bytes);
    // Either step may refuse. The `!` tests the optional and not the bool in it, so an answer of
    // false fails as well: a damaged status must say nothing rather than "off".
    EXPECT_TRUE(!m || !sb::StatusSaysEnabled(*m));
  }
}

// Any one byte changed: whatever the answer, reading stays inside the message
// (the sanitizers' build checks that).
TEST(StatusBusParse, EveryByteChangedStaysInside) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    // One byte at a time, each from a fresh copy of the capture, so changes do not add up and a
    // failure comes down to one offset and one value.
    for (std::size_t at = 0; at < c.bytes->size(); ++at) {
      // 0x28, 0x61 and 0x7b are '(', 'a' and '{', which open container types where they land in a
      // signature. The small values and those with the high bit set bend lengths and codes down
      // and up.
      for (std::uint8_t value : {0x00, 0x01, 0x07, 0x28, 0x61, 0x7b, 0x80, 0xff}) {
        const std::string bytes = WithByte(*c.bytes, at, value);
        // Many changed messages are refused here; those that still parse go on to both body
        // readers. Their results are dropped because no particular answer is expected.
        if (const std::optional<sb::Message> m = sb::ParseMessage(bytes)) {
          sb::StatusSaysEnabled(*m);
          sb::StringArguments(*m);
        }
      }
    }
  }
}

// --- The conversation -------------------------------------------------------------------

// The calls a conversation sent, in order.
std::vector<sb::Message> Calls(std::string_view bytes) {
  std::vector<sb::Message> calls;
  while (!bytes.empty()) {
    const sb::Framing framing = sb::FrameOf(bytes);
    // This has to come before the cut: remove_prefix past the end is undefined. A fragment at the
    // end or an unreadable message ends the list without an error, which is why the callers assert
    // how many calls they got.
    if (framing.kind != Kind::kReadable || framing.length > bytes.size()) break;
    const auto length = static_cast<std::size_t>(framing.length);
    // A message that is framed but does not parse is left out, so it too shows up as a wrong
    // count.
    if (auto m = sb::ParseMessage(bytes.substr(0, length))) calls.push_back(*m);
    bytes.remove_prefix(length);
  }
  return calls;
}

using State = sb::StatusConversation::State;

TEST(StatusBusConversation, AuthenticatesWithTheUidInHex) {
  sb::StatusConversation conversation;
  // The uid's decimal digits are sent as hex of their characters: "1000" is 31 30 30 30. The
  // string needs its length spelled out because it begins with a NUL: 1 + 14 for "AUTH EXTERNAL "
  // + 8 + 2 = 25. For uid 0 the single digit gives 30, and 19 bytes.
  EXPECT_EQ(conversation.Start(1000), std::string("\0AUTH EXTERNAL 31303030\r\n", 25));
  EXPECT_EQ(sb::StatusConversation().Start(0), std::string("\0AUTH EXTERNAL 30\r\n", 19));
}

TEST(StatusBusConversation, ListensBeforeAskingAndNeverStartsTheLauncher) {
  sb::StatusConversation conversation;
  conversation.Start(1000);
  std::string sent;
  ASSERT_EQ(conversation.Receive("OK 0f87ea74f7cc37324fe7b56b6b21362a\r\n", sent), State::kWaiting);
  // BEGIN ends the text part of the connection; its 7 bytes are cut off below because Calls()
  // reads binary messages only.
  ASSERT_EQ(sent.substr(0, 7), "BEGIN\r\n");
  const std::vector<sb::Message> calls = Calls(std::string_view(sent).substr(7));
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].member, "Hello");
  // Both matches are requested before the status is. A change made after the bus has them then
  // arrives as a signal, while an earlier one is in GetAll's answer; asking first would leave a
  // gap between the two.
  for (int i : {1, 2}) {
    EXPECT_EQ(calls[i].member, "AddMatch");
    EXPECT_EQ(calls[i].destination, "org.freedesktop.DBus");
  }
  EXPECT_NE(sb::StringArguments(calls[1])->at(0).find("member='PropertiesChanged',path='/org/a11y/bus'"),
            std::string::npos);
  EXPECT_NE(sb::StringArguments(calls[2])->at(0).find("member='NameOwnerChanged',arg0='org.a11y.Bus'"),
            std::string::npos);
  const sb::Message& ask = calls[3];
  // Serials count up from 1 in the order of sending: Hello, the two matches, then GetAll with 4.
  // The tests below set their replies' serials by this count.
  EXPECT_EQ(ask.serial, 4u);
  EXPECT_EQ(ask.member, "GetAll");
  EXPECT_EQ(ask.destination, "org.a11y.Bus");
  // The flag is picked out with a mask, so another flag beside it would not fail the test.
  EXPECT_EQ(ask.flags & sb::kNoAutoStart, sb::kNoAutoStart);
  EXPECT_EQ(sb::StringArguments(ask), std::vector<std::string>{"org.a11y.Status"});
}

// A started conversation, its GetAll asked with serial 4.
sb::StatusConversation Started() {
  // What is sent up to here, BEGIN and the first four calls, goes into a local string and is
  // dropped. A test's own `sent` therefore shows only what the conversation says afterwards.
  sb::StatusConversation conversation;
  conversation.Start(1000);
  std::string sent;
  conversation.Receive("OK 0f87\r\n", sent);
  return conversation;
}

// Gives `bytes` to the conversation in pieces of `piece` bytes (0: whole).
State Feed(sb::StatusConversation& conversation, const std::string& bytes, std::size_t piece,
           std::string& sent) {
  if (piece == 0) return conversation.Receive(bytes, sent);
  State state = State::kWaiting;
  // Only the last piece's state is returned, so a state passed through on the way is not seen.
  // `sent` is not reset between pieces or calls; a test that checks a later request clears it
  // first.
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    state = conversation.Receive(std::string_view(bytes).substr(at, piece), sent);
  }
  return state;
}

// Once on, the launcher is asked where its bus is, and nothing else is.
void ExpectAddressAsked(const std::string& sent, std::uint8_t flags) {
  const std::vector<sb::Message> calls = Calls(sent);
  // In a helper this ASSERT leaves the helper, not the test that called it; it keeps calls[0] from
  // being read when nothing was sent.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].destination, "org.a11y.Bus");
  EXPECT_EQ(calls[0].interface, "org.a11y.Bus");
  EXPECT_EQ(calls[0].member, "GetAddress");
  EXPECT_EQ(calls[0].flags, flags);
}

TEST(StatusBusConversation, Outcomes) {
  // As captured, these replies answer serial 2. A reply counts only if it names the call it
  // answers, so it is rewritten to 4, the serial of GetAll in Started().
  const std::string off = WithUint32(kStatusOff, kStatusReplySerialAt, 4);
  const std::string on = WithUint32(kStatusOn, kStatusReplySerialAt, 4);
  const std::string no_owner = WithUint32(kNoOwner, kNoOwnerReplySerialAt, 4);
  const std::string broken = WithByte(kHelloReply, 28, 'x');  // framed, unreadable
  struct Case {
    const char* name;
    std::vector<std::string> received;
    State state;
  };
  // kStatusOn as captured still names serial 2 and leaves the conversation waiting, though its
  // content says on. The signals need no such match: kTurnedOn counts whenever it comes. The last
  // row's protocol version makes the framing unusable, so even the good signal behind it is not
  // reached.
  const Case cases[] = {
      {"on at once", {kHelloReply + kNameAcquired + on}, State::kEnabled},
      {"off", {kHelloReply, kNameAcquired, off}, State::kWaiting},
      {"off, then turned on", {kHelloReply + kNameAcquired + off, kTurnedOn}, State::kEnabled},
      {"off, then the screen reader", {off, kScreenReaderOn}, State::kEnabled},
      {"another interface's change", {off, kOtherInterface}, State::kWaiting},
      {"an answer to another call", {kStatusOn}, State::kWaiting},
      {"the names, not booleans", {kNotBooleans}, State::kWaiting},
      {"no launcher", {kHelloReply, no_owner}, State::kWaiting},
      {"a broken message passed over", {broken + kTurnedOn}, State::kEnabled},
      {"a message no bus sends", {WithByte(kHelloReply, 3, 2) + kTurnedOn}, State::kLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole, and a byte at a time: reads cut messages anywhere.
    for (std::size_t piece : {0, 1}) {
      // A new conversation for both ways of feeding, since its state and serials carry over from
      // one message to the next.
      sb::StatusConversation conversation = Started();
      State state = State::kWaiting;
      std::string sent;
      for (const std::string& bytes : c.received) state = Feed(conversation, bytes, piece, sent);
      EXPECT_EQ(state, c.state) << (piece ? "a byte at a time" : "whole");
      // Anything but kEnabled must also be silent: no launcher, an "off" or a strange message
      // brings no repeated question.
      if (state == State::kEnabled) {
        ExpectAddressAsked(sent, sb::kNoAutoStart);
      } else {
        EXPECT_EQ(sent, "");
      }
    }
  }
}

// Whatever another program sends to the program's name, or the bus passes on,
// the conversation goes on listening: the switch still turns accessibility on.
TEST(StatusBusConversation, HostileMessagesPassedOver) {
  // 2 << 20 is 2,097,152 bytes of argument, so the call spans many reads.
  std::string huge_call = sb::MarshalCall(9, 0, ":1.0", "/", "i.f", "Flood", std::string(2 << 20, 'x'));
  std::string unknown_field = kNameAcquired;  // its SENDER field's code changed to one no version defines
  // The four bytes sought are the field's code 7, the signature's length 1, 's' and its NUL. The
  // length 4 is given because a plain literal would stop at that NUL.
  unknown_field[unknown_field.find(std::string("\x07\x01s\x00", 4))] = static_cast<char>(200);
  std::string big_endian_huge = kBigEndian;
  // In big-endian order 00 20 00 00 is 0x200000, 2 MiB. The resize below takes the old body's 0x34
  // = 52 bytes out of the count and puts 2 << 20 in, so the bytes that follow match the length
  // claimed and the next message starts where it should.
  big_endian_huge.replace(4, 4, std::string("\x00\x20\x00\x00", 4));  // a 2 MiB body, its bytes following
  big_endian_huge.resize(big_endian_huge.size() - 0x34 + (2 << 20), '\0');
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Several rows are kTurnedOn with one value damaged. They must not switch anything on
  // themselves, so the first Feed has to stay at kWaiting. The empty message is a bare 16-byte
  // header: a call with serial 1 and neither path nor member.
  const Case cases[] = {
      {"a method call of 2 MiB", huge_call},
      {"a big-endian signal", kBigEndian},
      {"a big-endian message of 2 MiB", big_endian_huge},
      {"message type 0", WithByte(kStatusOff, 1, 0)},
      {"message type 9", WithByte(kTurnedOn, 1, 9)},
      {"message type 255", WithByte(kNameAcquired, 1, 255)},
      {"serial 0", WithUint32(kTurnedOn, 8, 0)},
      {"a header field no version defines", unknown_field},
      {"a field's string past the header", WithUint32(kStatusOn, 20, 0x7fffffff)},
      {"a field of the wrong type", WithByte(kTurnedOn, 18, 'u')},
      {"padding not zero", WithByte(kTurnedOn, 30, 1)},
      {"a body that is not its signature", WithUint32(kTurnedOn, 144, 0xffff)},
      {"flags no version defines", WithByte(kOwnerLeaves, 2, 0xff)},
      {"an error with no name", WithByte(kNoOwner, 48, 0x0a)},
      {"an empty message", std::string("l\x01\x00\x01\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{4096}}) {
      if (piece == 1 && c.bytes.size() > 4096) continue;  // the 4096-byte pieces cut these enough
      sb::StatusConversation conversation = Started();
      std::string sent;
      EXPECT_EQ(Feed(conversation, c.bytes, piece, sent), State::kWaiting) << piece;
      // The same conversation gets the intact signal next. It is recognised only if the message
      // before it was passed over to its exact end, one byte more or less would misplace the
      // header.
      EXPECT_EQ(Feed(conversation, kTurnedOn, piece, sent), State::kEnabled) << piece;
      ExpectAddressAsked(sent, sb::kNoAutoStart);
    }
  }
}

// A message passed over is dropped as its bytes arrive: the stream holds at
// most what one read brings.
TEST(StatusBusConversation, PassedOverBytesNotHeld) {
  sb::MessageStream stream;
  stream.Start(1000);
  sb::Message message;
  stream.Feed("OK 0f87\r\n");
  // The OK line is an event of its own, taken out here so that the list below holds only what
  // comes after it.
  ASSERT_EQ(stream.Next(message), sb::MessageStream::Event::kAuthenticated);
  const std::string huge = sb::MarshalCall(9, 0, ":1.0", "/", "i.f", "Flood", std::string(3 << 20, 'x')) + kTurnedOn;
  constexpr std::size_t kRead = 4096;
  std::size_t most_held = 0;
  std::vector<sb::MessageStream::Event> events;
  for (std::size_t at = 0; at < huge.size(); at += kRead) {
    stream.Feed(std::string_view(huge).substr(at, kRead));
    // Next is called until it says kMore, because one read can complete several messages.
    // Measuring before that would count bytes that were merely not looked at yet.
    for (auto event = stream.Next(message); event != sb::MessageStream::Event::kMore; event = stream.Next(message)) {
      events.push_back(event);
    }
    most_held = std::max(most_held, stream.held());
  }
  // The call is over 3 MiB, so a stream that gathered it before dropping it would go far past one
  // 4096-byte read.
  EXPECT_LE(most_held, kRead);
  // The passed-over call makes no event at all; the one message is the signal behind it, which
  // Next left in `message`.
  ASSERT_EQ(events, std::vector<sb::MessageStream::Event>{sb::MessageStream::Event::kMessage});
  EXPECT_EQ(message.member, "PropertiesChanged");
}

TEST(StatusBusConversation, LearnsTheAccessibilityBusAddress) {
  const std::string on = WithUint32(kStatusOn, kStatusReplySerialAt, 4);
  const std::string address = WithUint32(kAddressReply, kAddressReplySerialAt, 5);
  for (std::size_t piece : {0, 1}) {
    SCOPED_TRACE(piece ? "a byte at a time" : "whole");
    sb::StatusConversation conversation = Started();
    std::string sent;
    ASSERT_EQ(Feed(conversation, on, piece, sent), State::kEnabled);
    // GetAll had serial 4, so GetAddress gets 5, the serial `address` was rewritten to answer. The
    // refused reply below names 4 instead.
    EXPECT_EQ(Calls(sent).at(0).serial, 5u);
    // Emptied so that the later check for "" shows that nothing was sent after GetAddress.
    sent.clear();
    // Changes of status, and answers to other calls, are no answer.
    EXPECT_EQ(Feed(conversation, kStatusOff + kTurnedOn + WithUint32(kAddressReply, kAddressReplySerialAt, 4), piece, sent),
              State::kEnabled);
    EXPECT_EQ(Feed(conversation, address, piece, sent), State::kReady);
    EXPECT_EQ(conversation.address(), kAddress);
    EXPECT_EQ(sent, "");
    EXPECT_EQ(conversation.Receive(kTurnedOn, sent), State::kReady);  // nothing more is read
  }
}

// The launcher gone before it answered: the conversation listens again, and
// asks again once it is back and on.
TEST(StatusBusConversation, AddressRefusedListensAgain) {
  sb::StatusConversation conversation = Started();
  std::string sent;
  ASSERT_EQ(conversation.Receive(WithUint32(kStatusOn, kStatusReplySerialAt, 4), sent), State::kEnabled);
  const std::string not_a_string = WithByte(WithUint32(kAddressReply, kAddressReplySerialAt, 5), 53, 'o');
  // An error and a reply whose argument is not a string come to the same: no address, back to
  // kWaiting. Each needs a conversation of its own that is still waiting for serial 5.
  for (const std::string& refusal : {WithUint32(kAddressError, kAddressErrorSerialAt, 5), not_a_string}) {
    sb::StatusConversation again = Started();
    again.Receive(WithUint32(kStatusOn, kStatusReplySerialAt, 4), sent);
    EXPECT_EQ(again.Receive(refusal, sent), State::kWaiting);
  }
  ASSERT_EQ(conversation.Receive(WithUint32(kAddressError, kAddressErrorSerialAt, 5), sent), State::kWaiting);
  sent.clear();
  // The signal alone is enough to ask again; GetAll is not repeated. The second GetAddress takes
  // the next serial, 6, and the reply below has to name that one.
  ASSERT_EQ(conversation.Receive(kTurnedOn, sent), State::kEnabled);
  ExpectAddressAsked(sent, sb::kNoAutoStart);
  EXPECT_EQ(conversation.Receive(WithUint32(kAddressReply, kAddressReplySerialAt, 6), sent), State::kReady);
}

// Accessibility forced on: the address is asked at once, the launcher started if need be.
TEST(StatusBusConversation, AddressOnly) {
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "answered" : "refused");
    sb::StatusConversation conversation(sb::StatusConversation::Ask::kAddressOnly);
    conversation.Start(1000);
    std::string sent;
    // kEnabled comes with the OK line itself, before any message, as there is no switch to wait
    // for.
    ASSERT_EQ(conversation.Receive("OK 0f87\r\n", sent), State::kEnabled);
    ASSERT_EQ(sent.substr(0, 7), "BEGIN\r\n");
    const std::vector<sb::Message> calls = Calls(std::string_view(sent).substr(7));
    // No matches and no GetAll are sent, so GetAddress has serial 2. Its flags are 0, which lets
    // the bus start the launcher.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].member, "Hello");
    EXPECT_EQ(calls[1].member, "GetAddress");
    EXPECT_EQ(calls[1].flags, 0);
    // Hello's reply and a change of status are not what it waits for, and neither moves the state.
    EXPECT_EQ(conversation.Receive(kHelloReply + kTurnedOn, sent), State::kEnabled);
    // A refusal is final here, kEnded, where a conversation that follows the switch returns to
    // kWaiting: without matches, no later signal would prompt a new request.
    EXPECT_EQ(conversation.Receive(answered ? WithUint32(kAddressReply, kAddressReplySerialAt, 2)
                                            : WithUint32(kAddressError, kAddressErrorSerialAt, 2), sent),
              answered ? State::kReady : State::kEnded);
  }
}

TEST(StatusBusHello, AnsweredOrNot) {
  using HelloState = sb::HelloConversation::State;
  struct Case {
    const char* name;
    std::string received;
    HelloState state;
  };
  // Waiting covers both silence and a reply to some other serial, while a refusal at the text
  // stage, an error answering serial 1 and bytes that cannot be framed all end it. The last row
  // sends 16 bytes, a full fixed header, so that there is enough to judge.
  const Case cases[] = {
      {"answered", "OK 0f87\r\n" + kHelloReply, HelloState::kAnswered},
      {"silent", "OK 0f87\r\n", HelloState::kWaiting},
      {"other messages first", "OK 0f87\r\n" + kNameAcquired + kBigEndian + kHelloReply, HelloState::kAnswered},
      {"an answer to another call", "OK 0f87\r\n" + WithUint32(kHelloReply, 28, 3), HelloState::kWaiting},
      {"refused", "REJECTED EXTERNAL\r\n", HelloState::kEnded},
      {"Hello refused", "OK 0f87\r\n" + WithUint32(kNoOwner, kNoOwnerReplySerialAt, 1), HelloState::kEnded},
      {"no bus", "OK 0f87\r\n" + std::string(16, 'x'), HelloState::kEnded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
      sb::HelloConversation hello;
      EXPECT_EQ(hello.Start(1000), std::string("\0AUTH EXTERNAL 31303030\r\n", 25));
      std::string sent;
      HelloState state = HelloState::kWaiting;
      // For a whole feed the step is the string's length, since a step of 0 would never end the
      // loop.
      for (std::size_t at = 0; at < c.received.size(); at += piece ? piece : c.received.size()) {
        state = hello.Receive(std::string_view(c.received).substr(at, piece ? piece : std::string::npos), sent);
      }
      EXPECT_EQ(state, c.state) << piece;
      // After an OK line BEGIN and Hello go out whatever follows, so this holds for the rows that
      // end badly too. No other call is made.
      if (c.received.substr(0, 3) == "OK ") {
        ASSERT_EQ(sent.substr(0, 7), "BEGIN\r\n");
        const std::vector<sb::Message> calls = Calls(std::string_view(sent).substr(7));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].member, "Hello");
        EXPECT_EQ(calls[0].serial, 1u);
      }
    }
  }
}

TEST(StatusBusConversation, AsksAgainWhenTheLauncherArrives) {
  sb::StatusConversation conversation = Started();
  std::string sent;
  ASSERT_EQ(conversation.Receive(WithUint32(kNoOwner, kNoOwnerReplySerialAt, 4), sent), State::kWaiting);
  // kOwnerLeaves names the launcher but gives an empty new owner, so there is nobody to ask.
  // Neither signal may cause a request.
  for (const std::string* ignored : {&kOwnerLeaves, &kOwnerSpoofed}) {
    ASSERT_EQ(conversation.Receive(*ignored, sent), State::kWaiting);
    EXPECT_EQ(sent, "");
  }
  ASSERT_EQ(conversation.Receive(kOwnerArrives, sent), State::kWaiting);
  const std::vector<sb::Message> calls = Calls(sent);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].member, "GetAll");
  EXPECT_EQ(calls[0].flags & sb::kNoAutoStart, sb::kNoAutoStart);
  // The question is new and so is its serial; a late reply to 4 would no longer count, and the one
  // below answers 5.
  EXPECT_EQ(calls[0].serial, 5u);
  sent.clear();
  EXPECT_EQ(conversation.Receive(WithUint32(kStatusOn, kStatusReplySerialAt, 5), sent), State::kEnabled);
  EXPECT_EQ(conversation.Receive(kTurnedOn, sent), State::kEnabled);  // nothing more is read
}

TEST(StatusBusConversation, RefusedOrNotABus) {
  const char* const answers[] = {
      "REJECTED EXTERNAL\r\n",
      "ERROR\r\n",
      "HTTP/1.1 400 Bad Request\r\n",
  };
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    sb::StatusConversation conversation;
    conversation.Start(1000);
    std::string sent;
    EXPECT_EQ(conversation.Receive(answer, sent), State::kEnded);
    // Nothing is sent, BEGIN included, to a peer that has not accepted the login.
    EXPECT_EQ(sent, "");
  }
  sb::StatusConversation endless;
  endless.Start(1000);
  std::string sent;
  // 400 bytes without a line end may still become a valid line; 800 are past the limit, so the
  // wait ends instead of the buffer growing.
  EXPECT_EQ(endless.Receive(std::string(400, 'O'), sent), State::kWaiting);
  EXPECT_EQ(endless.Receive(std::string(400, 'K'), sent), State::kEnded);  // a line without end
  // The longest line taken, however it is cut: the same answer.
  const std::string longest = "OK " + std::string(509, 'f') + "\r\n";
  // The limit is 512 bytes before the line end: "OK " and 509 more, 514 with CR and LF. In pieces
  // of 3 the last piece is the LF alone, so the line end is split between two reads and must still
  // be found.
  for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
    sb::StatusConversation conversation;
    conversation.Start(1000);
    std::string begun;
    EXPECT_EQ(Feed(conversation, longest, piece, begun), State::kWaiting) << piece;
    EXPECT_EQ(begun.substr(0, 7), "BEGIN\r\n") << piece;
    sb::StatusConversation longer;
    longer.Start(1000);
    EXPECT_EQ(Feed(longer, "O" + longest, piece, begun), State::kEnded) << piece;
  }
}

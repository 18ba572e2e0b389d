/* status_bus_seeds.cpp -- writes the D-Bus reader's seed inputs, from the messages status_bus_test replays */
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/status_bus_captures.h"

using namespace status_bus_captures;

// An input of status_bus_fuzz: the byte that chooses the reader, then what the bus sent.
void Write(const std::string& dir, const std::string& name, char choice, const std::string& bytes) {
  // The choice goes out as one raw byte because it is a char; an int would be written as decimal
  // digits. Binary mode keeps each \r\n as it stands.
  std::ofstream(dir + "/" + name, std::ios::binary) << choice << bytes;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: status_bus_seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<std::pair<const char*, const std::string*>> messages = {
      {"hello_reply", &kHelloReply},       {"name_acquired", &kNameAcquired}, {"status_off", &kStatusOff},
      {"status_on", &kStatusOn},           {"no_owner", &kNoOwner},           {"owner_arrives", &kOwnerArrives},
      {"turned_on", &kTurnedOn},           {"screen_reader_on", &kScreenReaderOn},
      {"other_interface", &kOtherInterface}, {"not_booleans", &kNotBooleans}, {"big_endian", &kBigEndian},
      {"owner_leaves", &kOwnerLeaves},     {"owner_spoofed", &kOwnerSpoofed}, {"address_reply", &kAddressReply},
      {"address_error", &kAddressError},
  };
  // Choice 0 has the fuzz target parse the bytes as one bare message, so no "OK" line goes in
  // front.
  for (const auto& [name, bytes] : messages) Write(dir, std::string("message_") + name, 0, *bytes);

  // Whole conversations, as a bus answers the calls in the order they are made.
  const std::string ok = "OK 0f87ea74f7cc37324fe7b56b6b21362a\r\n";
  // A D-Bus reply names the serial of the call it answers, so each captured reply is renumbered to
  // fit its place in the conversation.
  const std::string on = WithUint32(kStatusOn, kStatusReplySerialAt, 4);
  const std::string off = WithUint32(kStatusOff, kStatusReplySerialAt, 4);
  Write(dir, "status_on_at_once", 1, ok + kHelloReply + kNameAcquired + on +
                                        WithUint32(kAddressReply, kAddressReplySerialAt, 5));
  // 1 | 4 is 5: the low two bits give reader 1, the next two give index 1, so the bytes arrive in
  // threes. The address error answers serial 5, the later address reply serial 6.
  Write(dir, "status_turned_on", 1 | 4, ok + kHelloReply + kNameAcquired + off + kBigEndian + kTurnedOn +
                                            WithUint32(kAddressError, kAddressErrorSerialAt, 5) + kScreenReaderOn +
                                            WithUint32(kAddressReply, kAddressReplySerialAt, 6));
  // 9 selects reader 1 with 16-byte pieces. The no-owner error takes serial 4, so the status reply
  // after the owner arrives answers 5.
  Write(dir, "status_launcher_later", 1 | 8, ok + kHelloReply + WithUint32(kNoOwner, kNoOwnerReplySerialAt, 4) +
                                                 kOwnerLeaves + kOwnerSpoofed + kOwnerArrives +
                                                 WithUint32(kStatusOn, kStatusReplySerialAt, 5));
  Write(dir, "status_refused", 1, "REJECTED EXTERNAL\r\n");
  // Reader 2 asks for the address alone, so its reply answers serial 2 rather than 5.
  Write(dir, "address_only", 2 | 4, ok + kHelloReply + WithUint32(kAddressReply, kAddressReplySerialAt, 2));
  Write(dir, "address_only_refused", 2, ok + kHelloReply + WithUint32(kAddressError, kAddressErrorSerialAt, 2));
  // 15 selects the hello reader and 4096-byte pieces; here the name signal precedes the hello
  // reply.
  Write(dir, "hello", 3 | 12, ok + kNameAcquired + kHelloReply);
  // Choice 0 also passes its bytes to ParseAddress, which this list of three addresses, one with a
  // %20 escape, is meant for.
  Write(dir, "address_list", 0, "tcp:host=localhost,port=4000;unix:path=/tmp/a%20b;unix:abstract=x,guid=0f87");
  return 0;
}

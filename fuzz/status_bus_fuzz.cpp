/* status_bus_fuzz.cpp -- libFuzzer target: the D-Bus reader of the status conversation, on any bytes a bus may send */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "forms/fltk/status_bus.h"

namespace sb = forms::fltk::status_bus;

namespace {

// abort() rather than a return code, so libFuzzer keeps the input as a crash.
void Require(bool ok) {
  if (!ok) std::abort();
}

// What the program sends is always a whole message it can read back.
void CheckSent(std::string_view sent) {
  if (sent.substr(0, 7) == "BEGIN\r\n") sent.remove_prefix(7);
  while (!sent.empty()) {
    const sb::Framing framing = sb::FrameOf(sent);
    Require(framing.kind == sb::Framing::Kind::kReadable && framing.length <= sent.size());
    const auto length = static_cast<std::size_t>(framing.length);
    Require(sb::ParseMessage(sent.substr(0, length)).has_value());
    sent.remove_prefix(length);
  }
}

void CheckMessage(std::string_view bytes) {
  const sb::Framing framing = sb::FrameOf(bytes);
  const std::optional<sb::Message> m = sb::ParseMessage(bytes);
  if (!m) return;
  Require(framing.kind == sb::Framing::Kind::kReadable && framing.length == bytes.size());
  Require(m->type >= sb::kMethodCall && m->type <= sb::kSignal);
  sb::StatusSaysEnabled(*m);
  if (const auto strings = sb::StringArguments(*m)) Require(strings->size() == m->signature.size());
}

struct Outcome {
  int state;
  std::string sent, address;
  bool operator==(const Outcome& o) const { return state == o.state && sent == o.sent && address == o.address; }
};

// The conversation given `bytes` in pieces of `piece` bytes (0: whole).
template <typename Conversation>
Outcome Converse(Conversation conversation, std::string_view bytes, std::size_t piece) {
  conversation.Start(1000);
  Outcome outcome{0, {}, {}};
  if (piece == 0) piece = bytes.size() + 1;
  do {
    const std::string_view part = bytes.substr(0, piece);
    bytes.remove_prefix(part.size());
    outcome.state = static_cast<int>(conversation.Receive(part, outcome.sent));
  } while (!bytes.empty());
  if constexpr (std::is_same_v<Conversation, sb::StatusConversation>) {
    outcome.address = conversation.address();
    Require((outcome.state == static_cast<int>(sb::StatusConversation::State::kReady)) == !outcome.address.empty());
  }
  return outcome;
}

// However the bytes are cut, the conversation ends the same, having said the same.
template <typename Conversation>
void CheckConversation(const Conversation& fresh, std::string_view bytes, std::size_t piece) {
  const Outcome whole = Converse(fresh, bytes, 0);
  CheckSent(whole.sent);
  Require(Converse(fresh, bytes, piece) == whole);
}

}  // namespace

// The first byte chooses what reads the rest: its low two bits the reader,
// the next two how the bytes are cut when they reach a conversation.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  static constexpr std::size_t kPieces[] = {1, 3, 16, 4096};
  const std::size_t piece = kPieces[(choice >> 2) & 3];
  switch (choice & 3) {
    case 0: CheckMessage(bytes); break;
    case 1: CheckConversation(sb::StatusConversation(), bytes, piece); break;
    case 2: CheckConversation(sb::StatusConversation(sb::StatusConversation::Ask::kAddressOnly), bytes, piece); break;
    default: CheckConversation(sb::HelloConversation(), bytes, piece); break;
  }
  if ((choice & 3) == 0) sb::ParseAddress(bytes);
  return 0;
}

/* status_bus.h -- the little of D-Bus the program speaks to learn whether accessibility is on */
#ifndef VORELK_FORMS_FLTK_STATUS_BUS_H
#define VORELK_FORMS_FLTK_STATUS_BUS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A client of the session bus reduced to one question, so that a program nobody
// reads aloud maps no D-Bus library. No sockets and no toolkit here: bytes in,
// bytes out; accessibility.cpp moves them.
namespace forms::fltk::status_bus {

// --- Addresses -----------------------------------------------------------------

struct SocketAddress {
  std::string path;       // the socket's file, or its abstract name without the leading NUL
  bool abstract = false;  // in the abstract namespace, not the file system
};

// The Unix sockets a bus address names ("unix:path=...", "unix:abstract=...",
// several separated by ';', values %-escaped), in order. Other transports, and
// the forms only a server can listen on, are left out.
std::vector<SocketAddress> ParseAddress(std::string_view address);

// --- Messages ------------------------------------------------------------------

enum MessageType : std::uint8_t { kMethodCall = 1, kMethodReturn = 2, kError = 3, kSignal = 4 };
inline constexpr std::uint8_t kNoReplyExpected = 0x1;
inline constexpr std::uint8_t kNoAutoStart = 0x2;

// Longer messages end the conversation: nothing this client asks for comes near.
inline constexpr std::size_t kMaxMessage = 1 << 20;

struct Message {
  std::uint8_t type = 0;
  std::uint8_t flags = 0;
  std::uint32_t serial = 0;
  std::uint32_t reply_serial = 0;  // 0: none
  std::string path, interface, member, error_name, destination, sender, signature;
  std::string body;
};

// A method call whose arguments are at most one string, little-endian.
std::string MarshalCall(std::uint32_t serial, std::uint8_t flags, std::string_view destination,
                        std::string_view path, std::string_view interface, std::string_view member,
                        const std::optional<std::string_view>& argument = std::nullopt);

// The length of the message that `data` starts with once whole: 0 while its
// fixed header is incomplete; nullopt when it is none this client can read
// (big-endian, another protocol version, a zero serial, over kMaxMessage).
std::optional<std::size_t> MessageLength(std::string_view data);

// One whole message (exactly MessageLength bytes), or nullopt when malformed.
std::optional<Message> ParseMessage(std::string_view data);

// The body's arguments when they are all strings ("s", "sss"), else nullopt.
std::optional<std::vector<std::string>> StringArguments(const Message& message);

// Whether org.a11y.Status's properties say accessibility is on (IsEnabled or
// ScreenReaderEnabled true), from a GetAll reply (a{sv}) or a PropertiesChanged
// signal for that interface (sa{sv}as). nullopt when the body is neither.
std::optional<bool> StatusSaysEnabled(const Message& message);

// --- The conversation ------------------------------------------------------------

// Authenticates, says Hello, listens for org.a11y.Status changing and for
// org.a11y.Bus gaining an owner, and asks for the status (never starting the
// launcher). Every answer is given as the bytes to send next.
class StatusConversation {
 public:
  enum class State { kWaiting, kEnabled, kEnded };

  // The first bytes to send: the credentials byte and AUTH EXTERNAL for `uid`.
  std::string Start(unsigned long uid);

  // Takes bytes read from the bus, appends to `reply` what must be sent, and
  // says where things stand. After kEnabled or kEnded, nothing more is read.
  State Receive(std::string_view bytes, std::string& reply);

 private:
  State Line(std::string_view line, std::string& reply);
  State Handle(const Message& message, std::string& reply);
  std::string AskStatus();

  enum class Phase { kAuth, kMessages } phase_ = Phase::kAuth;
  State state_ = State::kWaiting;
  std::string buffer_;
  std::uint32_t next_serial_ = 1;
  std::vector<std::uint32_t> status_asks_;  // serials of GetAll calls not yet answered
};

}  // namespace forms::fltk::status_bus

#endif

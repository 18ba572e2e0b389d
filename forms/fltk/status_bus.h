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

// Longer messages are passed over unread, their bytes dropped as they arrive:
// nothing this client asks for comes near.
inline constexpr std::size_t kMaxMessage = 1 << 20;
// The protocol's own bound on a message. A length past it comes from no bus:
// the stream cannot be followed further.
inline constexpr std::uint64_t kMaxProtocolMessage = std::uint64_t{1} << 27;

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

// What the fixed header of the message that `data` starts with says.
struct Framing {
  enum class Kind {
    kIncomplete,  // fewer than its 16 bytes yet
    kReadable,    // `length` bytes this client reads
    kSkipped,     // `length` bytes passed over unread: big-endian, a zero serial, over kMaxMessage
    kLost,        // no bus sends it (another protocol version, past kMaxProtocolMessage)
  } kind = Kind::kIncomplete;
  std::uint64_t length = 0;  // the whole message's, padding included
};
Framing FrameOf(std::string_view data);

// One whole readable message (exactly its framed length), or nullopt when malformed.
std::optional<Message> ParseMessage(std::string_view data);

// The body's arguments when they are all strings ("s", "sss"), else nullopt.
std::optional<std::vector<std::string>> StringArguments(const Message& message);

// Whether org.a11y.Status's properties say accessibility is on (IsEnabled or
// ScreenReaderEnabled true), from a GetAll reply (a{sv}) or a PropertiesChanged
// signal for that interface (sa{sv}as). nullopt when the body is neither.
std::optional<bool> StatusSaysEnabled(const Message& message);

// The address of one Unix socket, %-escaped where the protocol wants it, so
// that ParseAddress gives `socket` back.
std::string FormatAddress(const SocketAddress& socket);

// --- Conversations ---------------------------------------------------------------

// The bytes of a connection cut into what they carry: the authentication's
// answer, then messages. A message that cannot be read is passed over, and one
// over kMaxMessage is dropped as its bytes arrive, never held.
class MessageStream {
 public:
  enum class Event { kMore, kAuthenticated, kMessage, kRefused, kLost };

  // The first bytes to send: the credentials byte and AUTH EXTERNAL for `uid`.
  std::string Start(unsigned long uid);
  // Takes bytes read; call Next until kMore before giving more.
  void Feed(std::string_view bytes);
  // The next thing the bytes so far carry. After kRefused or kLost, nothing more.
  Event Next(Message& message);
  // The same, fed from `bytes` as it needs them, a bounded piece at a time so
  // that a message passed over is never held whole however the caller cuts
  // them; what it took is removed from `bytes`. kMore once they are used up.
  Event Next(std::string_view& bytes, Message& message);
  // Bytes held for messages not yet whole.
  std::size_t held() const { return buffer_.size(); }

 private:
  enum class Phase { kAuth, kMessages, kOver } phase_ = Phase::kAuth;
  std::string buffer_;
  std::uint64_t skipping_ = 0;  // bytes of a passed-over message still to come
};

// Authenticates, says Hello, listens for org.a11y.Status changing and for
// org.a11y.Bus gaining an owner, and asks for the status (never starting the
// launcher). Once on, asks org.a11y.Bus for the accessibility bus's address.
// Every answer is given as the bytes to send next.
class StatusConversation {
 public:
  enum class State {
    kWaiting,  // accessibility is off, or not yet known
    kEnabled,  // on; its bus's address is asked
    kReady,    // on, and address() says where its bus is
    kEnded,    // refused, or (address only) the launcher could not tell
    kLost,     // the stream cannot be followed: a new connection may do
  };
  enum class Ask { kStatus, kAddressOnly };

  // kAddressOnly: accessibility is on whatever the status says, and the
  // launcher may be started to tell its address, as the toolkits' own bridge does.
  explicit StatusConversation(Ask ask = Ask::kStatus) : ask_(ask) {}

  std::string Start(unsigned long uid) { return stream_.Start(uid); }

  // Takes bytes read from the bus, appends to `reply` what must be sent, and
  // says where things stand. After kReady, kEnded or kLost, nothing more is read.
  State Receive(std::string_view bytes, std::string& reply);

  const std::string& address() const { return address_; }

 private:
  State Opened(std::string& reply);
  State Handle(const Message& message, std::string& reply);
  std::string AskStatus();
  std::string AskAddress(std::uint8_t flags);

  Ask ask_;
  MessageStream stream_;
  State state_ = State::kWaiting;
  std::uint32_t next_serial_ = 1;
  std::vector<std::uint32_t> status_asks_;  // serials of GetAll calls not yet answered
  std::uint32_t address_ask_ = 0;           // the GetAddress call's, while unanswered
  std::string address_;
};

// Whether a bus answers: authenticates and says Hello, nothing else. The
// accessibility bus is asked this before anything waits on it.
class HelloConversation {
 public:
  enum class State { kWaiting, kAnswered, kEnded };

  std::string Start(unsigned long uid) { return stream_.Start(uid); }
  State Receive(std::string_view bytes, std::string& reply);

 private:
  MessageStream stream_;
  State state_ = State::kWaiting;
};

}  // namespace forms::fltk::status_bus

#endif

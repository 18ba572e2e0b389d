/* status_bus.cpp -- the little of D-Bus the program speaks to learn whether accessibility is on */
#include "forms/fltk/status_bus.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace forms::fltk::status_bus {

namespace {

// Speaks the client side of D-Bus as pure byte handling: bytes read from a socket go in, and the
// bytes to send come back as strings. MessageStream buffers input, takes the authentication line,
// then has FrameOf measure each message and ParseMessage decode the readable ones through Reader.
// StatusConversation and HelloConversation pull events from their own stream in a loop, act on
// them and append calls built by MarshalCall, which uses Writer. Replies are matched to calls by
// serial number, so a call's serial has to be remembered as it is sent. Output from Start must
// reach the bus before anything fed to Receive can make sense.
constexpr std::string_view kBusName = "org.freedesktop.DBus";
constexpr std::string_view kBusPath = "/org/freedesktop/DBus";
constexpr std::string_view kA11yName = "org.a11y.Bus";
constexpr std::string_view kA11yPath = "/org/a11y/bus";
constexpr std::string_view kStatus = "org.a11y.Status";
constexpr std::string_view kProperties = "org.freedesktop.DBus.Properties";

// Header fields: code and the one signature each may carry.
enum Field : std::uint8_t {
  kPath = 1, kInterface = 2, kMember = 3, kErrorName = 4, kReplySerial = 5,
  kDestination = 6, kSender = 7, kSignature = 8,
};

// A multiple of 8, so the header fields that follow start aligned without padding.
constexpr std::size_t kFixedHeader = 16;  // endianness, type, flags, version, body length, serial, fields length
constexpr std::size_t kMaxAuthLine = 512;
// TypeEnd and SkipValue recurse once per level, so this also bounds the stack that a hostile or
// garbled signature can use.
constexpr int kMaxDepth = 64;  // containers inside containers, variants included

// Rounds up by integer division: Padded(13, 8) is 20 / 8 * 8 = 16, and Padded(16, 8) stays 16.
// `to` must not be zero.
constexpr std::size_t Padded(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// --- Writing (little-endian) --------------------------------------------------

class Writer {
 public:
  // Alignment is counted from the start of this writer, so what it holds must end up at a multiple
  // of 8 in the message. MarshalCall pads the header before it appends a body for that reason.
  void Align(std::size_t to) { out_.resize(Padded(out_.size(), to), '\0'); }
  void Byte(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  // Shifting out the low byte first gives the same bytes on any host: 0x01020304 is written 04 03
  // 02 01.
  void Uint32(std::uint32_t v) {
    Align(4);
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // The length leaves out the terminating NUL: "Hello" takes 4 + 5 + 1 bytes, after any padding
  // for the length.
  void String(std::string_view s) {  // also an object path
    Uint32(static_cast<std::uint32_t>(s.size()));
    out_.append(s);
    Byte(0);
  }
  // Unlike a string, the length is one byte and needs no alignment, so `s` can be at most 255
  // bytes.
  void Signature(std::string_view s) {
    Byte(static_cast<std::uint8_t>(s.size()));
    out_.append(s);
    Byte(0);
  }
  // Overwrites in place without aligning or growing, so the four bytes at `at` must have been
  // written already.
  void PatchUint32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<char>(v >> (8 * i));
  }
  std::size_t size() const { return out_.size(); }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// --- Reading (little-endian), every length checked against what is there ---------

class Reader {
 public:
  // `data` starts at an offset that is a multiple of 8 in its message, so
  // alignment counted from here is the message's.
  explicit Reader(std::string_view data) : data_(data) {}

  // Once false it stays false, and later reads then give zero or empty values. Callers can
  // therefore do several reads and test once, before they rely on the results.
  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }
  bool at_end() const { return pos_ == data_.size(); }

  // The padding itself has to be present: at position 5, Align(8) needs three more bytes, even
  // when nothing follows them.
  bool Align(std::size_t to) {
    const std::size_t next = Padded(pos_, to);
    if (!Need(next - pos_)) return false;
    for (; pos_ < next; ++pos_) {
      if (data_[pos_] != '\0') return Fail();  // padding is zero
    }
    return true;
  }
  bool Skip(std::size_t n) {
    if (!Need(n)) return false;
    pos_ += n;
    return true;
  }
  std::uint8_t Byte() {
    if (!Need(1)) return 0;
    return static_cast<std::uint8_t>(data_[pos_++]);
  }
  std::uint32_t Uint32() {
    if (!Align(4) || !Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(data_[pos_ + i])} << (8 * i);
    pos_ += 4;
    return v;
  }
  // A boolean takes four bytes on the wire, and a value other than 0 or 1 makes the message
  // malformed.
  bool Boolean(bool& value) {
    const std::uint32_t v = Uint32();
    if (!ok_ || v > 1) return Fail();
    value = v == 1;
    return true;
  }
  // When the length cannot be read Uint32 gives 0, but Text looks at ok_ first, so the result is
  // an empty view and the failure stands.
  std::string_view String() { return Text(Uint32()); }  // also an object path
  std::string_view Signature() { return Text(Byte()); }

  // Returns false so that a caller can record the failure and leave in one statement.
  bool Fail() {
    ok_ = false;
    return false;
  }

 private:
  bool Need(std::size_t n) {
    // Compares with what remains rather than adding to pos_: pos_ is never past the end, so the
    // subtraction cannot wrap, while pos_ + n could for a huge length.
    if (!ok_ || n > data_.size() - pos_) return Fail();
    return true;
  }
  // `length` bytes and a terminating NUL, with no NUL inside.
  std::string_view Text(std::size_t length) {
    // `>=` leaves room for the NUL: a length of 5 needs 6 bytes remaining.
    if (!ok_ || length >= data_.size() - pos_ || data_[pos_ + length] != '\0') {
      Fail();
      return {};
    }
    const std::string_view text = data_.substr(pos_, length);
    if (text.find('\0') != std::string_view::npos) {
      Fail();
      return {};
    }
    pos_ += length + 1;
    return text;
  }

  // Not owned. The views that String and Signature return point into it, so they last only as long
  // as the caller's buffer.
  std::string_view data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

std::size_t Alignment(char type) {
  switch (type) {
    case 'n': case 'q': return 2;
    // A string or an array starts with a four-byte length, which is what sets its alignment.
    case 'b': case 'i': case 'u': case 'h': case 's': case 'o': case 'a': return 4;
    // Structs and dictionary entries start on 8 whatever their members are.
    case 'x': case 't': case 'd': case '(': case '{': return 8;
    default: return 1;  // y, g, v
  }
}

// The end of the single complete type that starts at `sig[at]`, or npos.
std::size_t TypeEnd(std::string_view sig, std::size_t at, int depth = 0) {
  // Running off the end covers an array with no element type, such as "a" alone.
  if (at >= sig.size() || depth > kMaxDepth) return std::string_view::npos;
  switch (sig[at]) {
    case 'y': case 'b': case 'n': case 'q': case 'i': case 'u': case 'x': case 't': case 'd':
    case 'h': case 's': case 'o': case 'g': case 'v':
      return at + 1;
    case 'a':
      // An array's type is the 'a' and the one complete type after it. For "a{sv}" this goes to
      // the '{' at 1, takes key s at 2 and value v at 3, finds '}' at 4 and returns 5.
      return TypeEnd(sig, at + 1, depth + 1);
    case '(': {
      std::size_t i = at + 1;
      // A struct without members is not a valid type.
      if (i < sig.size() && sig[i] == ')') return std::string_view::npos;
      while (i < sig.size() && sig[i] != ')') {
        i = TypeEnd(sig, i, depth + 1);
        if (i == std::string_view::npos) return i;
      }
      return i < sig.size() ? i + 1 : std::string_view::npos;
    }
    case '{': {  // only as an array's element: a basic key, one value
      if (at == 0 || sig[at - 1] != 'a') return std::string_view::npos;
      const std::size_t key = at + 1;
      // strchr would also match a NUL, but Reader::Text has already refused signatures that
      // contain one.
      if (key >= sig.size() || std::strchr("ybnqiuxtdhsog", sig[key]) == nullptr) return std::string_view::npos;
      const std::size_t value_end = TypeEnd(sig, key + 1, depth + 1);
      if (value_end == std::string_view::npos || value_end >= sig.size() || sig[value_end] != '}') {
        return std::string_view::npos;
      }
      return value_end + 1;
    }
    default:
      return std::string_view::npos;
  }
}

// Whether `sig` is exactly one complete type.
bool SingleType(std::string_view sig) { return !sig.empty() && TypeEnd(sig, 0) == sig.size(); }

// Steps over one value of the complete type at `sig[at]`; returns the type's end.
std::size_t SkipValue(Reader& in, std::string_view sig, std::size_t at, int depth = 0) {
  // Checking the whole type first is what lets the array case read sig[at + 1], and the struct
  // case walk its members, without bounds checks of their own.
  const std::size_t end = TypeEnd(sig, at);
  // The depth is counted here as well because each variant brings a new signature, for which
  // TypeEnd starts again from zero.
  if (end == std::string_view::npos || depth > kMaxDepth) {
    in.Fail();
    return std::string_view::npos;
  }
  switch (sig[at]) {
    case 'y': in.Skip(1); break;
    // The && is for order only: the value is skipped if its padding was good. A failure is kept in
    // the reader and picked up at the end.
    case 'n': case 'q': in.Align(2) && in.Skip(2); break;
    case 'b': { bool unused; in.Boolean(unused); break; }
    case 'i': case 'u': case 'h': in.Uint32(); break;
    case 'x': case 't': case 'd': in.Align(8) && in.Skip(8); break;
    case 's': case 'o': in.String(); break;
    case 'g': in.Signature(); break;
    case 'v': {
      // A variant carries its own signature before its value: for a 'u' that is 1, 'u', NUL, then
      // padding to 4 and the four bytes.
      const std::string_view inner = in.Signature();
      if (in.ok() && !SingleType(inner)) in.Fail();
      if (in.ok()) SkipValue(in, inner, 0, depth + 1);
      break;
    }
    case 'a': {
      const std::uint32_t length = in.Uint32();
      // The length does not count the padding before the first element, and that padding is there
      // even when the array is empty.
      in.Align(Alignment(sig[at + 1])) && in.Skip(length);  // the elements are not looked into
      break;
    }
    default: {  // ( or {: the members, one after the other
      in.Align(8);
      // `end` is one past the closing bracket, so i + 1 < end stops on the bracket itself. For
      // "(su)" end is 4 and i goes 1, 2, 3. After a failure i is npos, and in.ok() is tested
      // before it is used.
      for (std::size_t i = at + 1; in.ok() && i + 1 < end;) i = SkipValue(in, sig, i, depth + 1);
      break;
    }
  }
  return in.ok() ? end : std::string_view::npos;
}

// a{sv}: whether IsEnabled or ScreenReaderEnabled is among its entries, true.
std::optional<bool> ReadStatus(Reader& in) {
  const std::uint32_t length = in.Uint32();
  if (!in.Align(8)) return std::nullopt;
  // Taken after the alignment, since the length counts from the first entry. A length that runs
  // past the data is caught by the reads in the loop.
  const std::size_t end = in.pos() + length;
  bool on = false;
  while (in.ok() && in.pos() < end) {
    in.Align(8);
    const std::string_view name = in.String();
    // The value is a variant, so its signature comes next. It is read by hand here, because
    // SkipValue would throw the value away.
    const std::string_view type = in.Signature();
    if (!in.ok() || !SingleType(type)) return std::nullopt;
    if (type == "b") {
      bool value = false;
      if (!in.Boolean(value)) return std::nullopt;
      // One true entry is enough, but the loop still goes on to the end, so that a malformed entry
      // later on voids the whole answer.
      on = on || (value && (name == "IsEnabled" || name == "ScreenReaderEnabled"));
    } else {
      SkipValue(in, type, 0);
    }
  }
  // The last entry must finish exactly at the announced end; one that runs over it means the
  // length was wrong.
  if (!in.ok() || in.pos() != end) return std::nullopt;
  return on;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An address value with its %XX escapes undone; nullopt when one is broken.
std::optional<std::string> Unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    // Both digits must be there: "%4" has size 2 and is refused, while "%41" has size 3 and gives
    // 4 * 16 + 1 = 65, 'A'.
    if (i + 2 >= value.size()) return std::nullopt;
    const int high = HexDigit(value[i + 1]), low = HexDigit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Passes the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return out;
}

}  // namespace

// Works entry by entry, so a broken one is dropped without losing its neighbours.
// "unix:path=/tmp/a%20b,guid=1f;tcp:host=x" gives one socket, with the path "/tmp/a b".
std::vector<SocketAddress> ParseAddress(std::string_view address) {
  std::vector<SocketAddress> sockets;
  while (!address.empty()) {
    const std::size_t semicolon = address.find(';');
    std::string_view entry = address.substr(0, semicolon);
    address = semicolon == std::string_view::npos ? std::string_view{} : address.substr(semicolon + 1);
    if (entry.substr(0, 5) != "unix:") continue;
    entry.remove_prefix(5);
    std::optional<SocketAddress> found;
    bool broken = false;
    while (!entry.empty()) {
      const std::size_t comma = entry.find(',');
      const std::string_view pair = entry.substr(0, comma);
      entry = comma == std::string_view::npos ? std::string_view{} : entry.substr(comma + 1);
      const std::size_t equals = pair.find('=');
      // An empty pair between two commas has no '=' either, and breaks the entry too.
      if (equals == std::string_view::npos) {
        broken = true;
        break;
      }
      const std::string_view key = pair.substr(0, equals);
      if (key != "path" && key != "abstract") continue;  // guid and the like
      std::optional<std::string> value = Unescape(pair.substr(equals + 1));
      // `found` being set means a second path or abstract key: the entry would name two sockets,
      // so it is refused rather than one being picked.
      if (!value || value->empty() || found) {
        broken = true;
        break;
      }
      found = SocketAddress{*std::move(value), key == "abstract"};
    }
    // An entry with neither key leaves `found` empty and adds nothing.
    if (found && !broken) sockets.push_back(*std::move(found));
  }
  return sockets;
}

std::string MarshalCall(std::uint32_t serial, std::uint8_t flags, std::string_view destination,
                        std::string_view path, std::string_view interface, std::string_view member,
                        const std::optional<std::string_view>& argument) {
  // Built first because its size goes into the header. It is aligned from its own start, which
  // holds because the header is padded to 8 before it is appended.
  Writer body;
  if (argument) body.String(*argument);

  Writer out;
  out.Byte('l');
  out.Byte(kMethodCall);
  out.Byte(flags);
  out.Byte(1);  // protocol version
  out.Uint32(static_cast<std::uint32_t>(body.size()));
  out.Uint32(serial);
  const std::size_t fields_length_at = out.size();
  // A placeholder, as the length is known only once the fields are written; PatchUint32 fills it
  // in below.
  out.Uint32(0);
  const std::size_t fields_start = out.size();
  // Each field is a struct of a code and a variant: aligned to 8, then the code, the value's
  // signature and the value.
  auto field = [&](Field code, char type, std::string_view value) {
    out.Align(8);
    out.Byte(code);
    out.Signature(std::string_view(&type, 1));
    if (type == 'g') {
      out.Signature(value);
    } else {
      out.String(value);
    }
  };
  field(kPath, 'o', path);
  field(kInterface, 's', interface);
  field(kMember, 's', member);
  field(kDestination, 's', destination);
  // A body must be described by a signature, and a call without an argument has neither.
  if (argument) field(kSignature, 'g', "s");
  // Done before the final padding, which the fields length must not include.
  out.PatchUint32(fields_length_at, static_cast<std::uint32_t>(out.size() - fields_start));
  // Needed even when there is no body: the header's padding is part of the message, and FrameOf
  // counts it.
  out.Align(8);
  out.bytes() += body.bytes();
  return std::move(out.bytes());
}

// Needs only the fixed header, so a message's fate is settled before the rest of it arrives.
Framing FrameOf(std::string_view data) {
  if (data.size() < kFixedHeader) return {};
  const char endianness = data[0];
  if (endianness != 'l' && endianness != 'B') return {Framing::Kind::kLost, 0};
  auto number = [&](std::size_t at) {  // in the message's own byte order
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Visits the most significant byte first in either order. The bytes 10 00 00 00 (hex) are 16
      // in an 'l' message and 0x10000000 in a 'B' one.
      const std::size_t byte = endianness == 'l' ? at + 3 - i : at + i;
      v = (v << 8) | static_cast<std::uint8_t>(data[byte]);
    }
    return v;
  };
  const std::uint8_t version = static_cast<std::uint8_t>(data[3]);
  const std::uint32_t body = number(4), serial = number(8), fields = number(12);
  if (version != 1 || body > kMaxProtocolMessage || fields > kMaxProtocolMessage) return {Framing::Kind::kLost, 0};
  // The fields are padded to 8 and the body is not: 109 bytes of fields and 15 of body give (16 +
  // 109 + 7) / 8 * 8 = 128, and 143 in all. The 64-bit sum cannot overflow.
  const std::uint64_t length = (kFixedHeader + std::uint64_t{fields} + 7) / 8 * 8 + body;
  if (length > kMaxProtocolMessage) return {Framing::Kind::kLost, 0};
  // A big-endian message has a usable length all the same, so it can be stepped over without
  // losing the stream.
  const bool readable = endianness == 'l' && serial != 0 && length <= kMaxMessage;
  return {readable ? Framing::Kind::kReadable : Framing::Kind::kSkipped, length};
}

std::optional<Message> ParseMessage(std::string_view data) {
  const Framing framing = FrameOf(data);
  // Requiring the exact length means that whatever follows the header must be the body, with no
  // bytes of a next message.
  if (framing.kind != Framing::Kind::kReadable || framing.length != data.size()) return std::nullopt;

  Reader in(data);
  Message m;
  in.Byte();
  m.type = in.Byte();
  m.flags = in.Byte();
  in.Byte();
  const std::uint32_t body_length = in.Uint32();
  m.serial = in.Uint32();
  const std::uint32_t fields_length = in.Uint32();
  // The reader is at 16 here, just past the fixed header.
  const std::size_t fields_end = in.pos() + fields_length;
  if (m.type < kMethodCall || m.type > kSignal) return std::nullopt;

  while (in.ok() && in.pos() < fields_end) {
    in.Align(8);
    const std::uint8_t code = in.Byte();
    const std::string_view type = in.Signature();
    if (!in.ok() || !SingleType(type)) return std::nullopt;
    // A wrong type fails the reader, which ends the loop, so the cases below can ignore the
    // result.
    auto text = [&](std::string& into, std::string_view want) {
      if (type != want) return in.Fail();
      into = want == "g" ? in.Signature() : in.String();
      return in.ok();
    };
    switch (code) {
      case kPath: text(m.path, "o"); break;
      case kInterface: text(m.interface, "s"); break;
      case kMember: text(m.member, "s"); break;
      case kErrorName: text(m.error_name, "s"); break;
      case kDestination: text(m.destination, "s"); break;
      case kSender: text(m.sender, "s"); break;
      case kSignature: text(m.signature, "g"); break;
      case kReplySerial:
        if (type != "u") return std::nullopt;
        m.reply_serial = in.Uint32();
        break;
      // Stepping over an unknown code by its signature keeps a message readable when it carries
      // fields not listed here.
      default: SkipValue(in, type, 0); break;  // fields this client has no use for
    }
  }
  // The fields must end exactly where the header said, and the padding before the body must be
  // present and zero.
  if (!in.ok() || in.pos() != fields_end || !in.Align(8)) return std::nullopt;
  if (data.size() - in.pos() != body_length) return std::nullopt;
  // Copied, like the other strings in `m`, because MessageStream erases the buffer behind `data`
  // straight after parsing.
  m.body = std::string(data.substr(in.pos()));

  // What each type of message must carry.
  const bool has_reply_serial = m.reply_serial != 0;
  switch (m.type) {
    case kMethodCall: if (m.path.empty() || m.member.empty()) return std::nullopt; break;
    case kMethodReturn: if (!has_reply_serial) return std::nullopt; break;
    case kError: if (!has_reply_serial || m.error_name.empty()) return std::nullopt; break;
    case kSignal:
      if (m.path.empty() || m.interface.empty() || m.member.empty()) return std::nullopt;
      break;
  }
  // Without a signature there is no telling what the body's bytes are.
  if (!m.body.empty() && m.signature.empty()) return std::nullopt;
  return m;
}

// An empty signature with an empty body gives an empty list, not nullopt, so callers check the
// count as well.
std::optional<std::vector<std::string>> StringArguments(const Message& message) {
  if (message.signature.find_first_not_of('s') != std::string::npos) return std::nullopt;
  // The body starts on a multiple of 8 in its message, so it can be read on its own with the right
  // alignment.
  Reader in(message.body);
  std::vector<std::string> strings;
  for (std::size_t i = 0; i < message.signature.size() && in.ok(); ++i) {
    strings.emplace_back(in.String());
  }
  if (!in.ok() || !in.at_end()) return std::nullopt;
  return strings;
}

std::optional<bool> StatusSaysEnabled(const Message& message) {
  Reader in(message.body);
  std::optional<bool> on;
  if (message.signature == "a{sv}") {
    on = ReadStatus(in);
  } else if (message.signature == "sa{sv}as") {
    // The signal names the interface whose properties changed; other interfaces' properties say
    // nothing about the status.
    if (in.String() != kStatus || !in.ok()) return std::nullopt;
    on = ReadStatus(in);
    // The trailing list names properties sent without their values. It is stepped over only so
    // that the end of the body can be checked.
    if (on) SkipValue(in, "as", 0);
  } else {
    return std::nullopt;
  }
  if (!on || !in.ok() || !in.at_end()) return std::nullopt;
  return on;
}

// --- The conversation ------------------------------------------------------------

std::string FormatAddress(const SocketAddress& socket) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = socket.abstract ? "unix:abstract=" : "unix:path=";
  for (const char c : socket.path) {
    // isalnum is undefined for negative values, which a plain char above 0x7f can have.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::strchr("-_/.\\*", c) != nullptr) {
      out += c;
    } else {
      // A space is 0x20, so "/tmp/a b" comes out as "unix:path=/tmp/a%20b".
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

// --- Conversations ---------------------------------------------------------------

std::string MessageStream::Start(unsigned long uid) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // The identity sent is the decimal uid with each character in hex: 1000 becomes "31303030".
  for (char digit : std::to_string(uid)) {
    hex += kHex[static_cast<unsigned char>(digit) >> 4];
    hex += kHex[static_cast<unsigned char>(digit) & 0xf];
  }
  // The NUL byte first: the bus reads the credentials along with it.
  return std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
}

void MessageStream::Feed(std::string_view bytes) {
  if (phase_ == Phase::kOver) return;
  // The rest of a passed-over message is dropped before anything is stored. With 100 bytes still
  // owed and 30 arriving, none are buffered and 70 remain owed.
  const std::size_t dropped = static_cast<std::size_t>(std::min<std::uint64_t>(skipping_, bytes.size()));
  skipping_ -= dropped;
  bytes.remove_prefix(dropped);
  buffer_.append(bytes);
}

namespace {
// Bytes are taken this many at a time.
constexpr std::size_t kFeedChunk = 1 << 16;
}  // namespace

MessageStream::Event MessageStream::Next(std::string_view& bytes, Message& message) {
  for (;;) {
    // What is already held is tried before more is taken, so an event can return with `bytes`
    // still partly unread. The caller loops until kMore to use it all.
    const Event event = Next(message);
    if (event != Event::kMore || bytes.empty()) return event;
    Feed(bytes.substr(0, kFeedChunk));
    bytes.remove_prefix(std::min(bytes.size(), kFeedChunk));
  }
}

MessageStream::Event MessageStream::Next(Message& message) {
  if (phase_ == Phase::kAuth) {
    const std::size_t end = buffer_.find("\r\n");
    if (end == std::string::npos) {
      // A line of kMaxAuthLine may still have its "\r\n" to come.
      if (buffer_.size() <= kMaxAuthLine + 1) return Event::kMore;
      phase_ = Phase::kOver;  // a line without end
      return Event::kRefused;
    }
    // REJECTED, ERROR, or not a bus
    const bool ok = end <= kMaxAuthLine && buffer_.compare(0, 3, "OK ") == 0;
    // Only the line goes; bytes that came after it are the start of the first message.
    buffer_.erase(0, end + 2);
    phase_ = ok ? Phase::kMessages : Phase::kOver;
    return ok ? Event::kAuthenticated : Event::kRefused;
  }
  // Skipped and malformed messages produce no event, so the loop goes on to whatever follows them.
  while (phase_ == Phase::kMessages) {
    const Framing framing = FrameOf(buffer_);
    switch (framing.kind) {
      case Framing::Kind::kIncomplete:
        return Event::kMore;
      case Framing::Kind::kLost:
        phase_ = Phase::kOver;
        buffer_.clear();
        return Event::kLost;
      case Framing::Kind::kSkipped: {
        // The part already here is erased and the rest left to Feed. For a message of 2,000,000
        // bytes with 65,536 held, skipping_ becomes 1,934,464.
        const std::size_t held = static_cast<std::size_t>(std::min<std::uint64_t>(framing.length, buffer_.size()));
        buffer_.erase(0, held);
        skipping_ = framing.length - held;
        if (skipping_ > 0) return Event::kMore;
        break;
      }
      case Framing::Kind::kReadable: {
        const auto length = static_cast<std::size_t>(framing.length);  // at most kMaxMessage
        // The partial message stays in the buffer and is framed again on the next call.
        if (length > buffer_.size()) return Event::kMore;
        std::optional<Message> parsed = ParseMessage(std::string_view(buffer_).substr(0, length));
        // Erased before the result is looked at, so a malformed message moves the stream on too
        // and cannot be met twice.
        buffer_.erase(0, length);
        if (parsed) {  // a malformed one is passed over
          message = *std::move(parsed);
          return Event::kMessage;
        }
        break;
      }
    }
  }
  // Reached only when the stream was already over, which is why a caller must act on kRefused or
  // kLost when it comes.
  return Event::kMore;
}

namespace {

}  // namespace

StatusConversation::State StatusConversation::Receive(std::string_view bytes, std::string& reply) {
  // One read may carry several events, so they are handled until the bytes run out or a final
  // state is reached.
  while (state_ == State::kWaiting || state_ == State::kEnabled) {
    Message message;
    const MessageStream::Event event = stream_.Next(bytes, message);
    if (event == MessageStream::Event::kMore) break;
    switch (event) {
      case MessageStream::Event::kAuthenticated: state_ = Opened(reply); break;
      case MessageStream::Event::kMessage: state_ = Handle(message, reply); break;
      case MessageStream::Event::kRefused: state_ = State::kEnded; break;
      default: state_ = State::kLost; break;
    }
  }
  return state_;
}

StatusConversation::State StatusConversation::Opened(std::string& reply) {
  reply += "BEGIN\r\n";
  // Hello has to be the first message on a connection; the bus accepts no other call before it.
  // BEGIN ends the authentication, so both can go in one write.
  reply += MarshalCall(next_serial_++, 0, kBusName, kBusPath, kBusName, "Hello");
  if (ask_ == Ask::kAddressOnly) {
    // With no flags the bus may start the launcher to answer. The status is not asked, so the
    // state goes straight to kEnabled.
    reply += AskAddress(0);
    return State::kEnabled;
  }
  // Listen first, then ask: a change in between is not missed.
  reply += MarshalCall(next_serial_++, kNoReplyExpected, kBusName, kBusPath, kBusName, "AddMatch",
                       "type='signal',interface='org.freedesktop.DBus.Properties',"
                       "member='PropertiesChanged',path='/org/a11y/bus',arg0='org.a11y.Status'");
  reply += MarshalCall(next_serial_++, kNoReplyExpected, kBusName, kBusPath, kBusName, "AddMatch",
                       "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged',arg0='org.a11y.Bus'");
  reply += AskStatus();
  return State::kWaiting;
}

std::string StatusConversation::AskStatus() {
  // Recorded before the call below uses the same number and moves next_serial_ on.
  status_asks_.push_back(next_serial_);
  return MarshalCall(next_serial_++, kNoAutoStart, kA11yName, kA11yPath, kProperties, "GetAll", kStatus);
}

std::string StatusConversation::AskAddress(std::uint8_t flags) {
  // Only one address call is tracked, so a later one replaces it and an answer to the earlier
  // would no longer match.
  address_ask_ = next_serial_;
  return MarshalCall(next_serial_++, flags, kA11yName, kA11yPath, kA11yName, "GetAddress");
}

StatusConversation::State StatusConversation::Handle(const Message& m, std::string& reply) {
  // Zero means that no address call is open. Testing for it keeps a message without a reply serial
  // from matching.
  if ((m.type == kMethodReturn || m.type == kError) && m.reply_serial != 0 && m.reply_serial == address_ask_) {
    address_ask_ = 0;
    const auto strings = m.type == kMethodReturn ? StringArguments(m) : std::nullopt;
    // The reply must be exactly one string, and not an empty one.
    if (strings && strings->size() == 1 && !strings->front().empty()) {
      address_ = strings->front();
      return State::kReady;
    }
    // The launcher went, or answered nonsense: with the status, its return
    // will be heard and the address asked again.
    return ask_ == Ask::kAddressOnly ? State::kEnded : State::kWaiting;
  }
  // Status answers and signals that arrive meanwhile change nothing.
  if (state_ == State::kEnabled) return state_;  // the address is all that is awaited
  bool on = false;
  if (m.type == kMethodReturn || m.type == kError) {
    // Several status calls may be open at once, so the reply is matched against all of their
    // serials.
    const auto ask = std::find(status_asks_.begin(), status_asks_.end(), m.reply_serial);
    if (ask == status_asks_.end()) return State::kWaiting;  // Hello's answer and the like
    status_asks_.erase(ask);
    // An error: no accessibility bus yet; its owner's arrival will be heard.
    on = m.type == kMethodReturn && StatusSaysEnabled(m).value_or(false);
  } else if (m.type == kSignal && m.interface == kProperties && m.member == "PropertiesChanged" &&
             m.path == kA11yPath) {
    on = StatusSaysEnabled(m).value_or(false);
  } else if (m.type == kSignal && m.interface == kBusName && m.member == "NameOwnerChanged" &&
             m.sender == kBusName) {
    // (name, old owner, new owner): a launcher that starts enabled says nothing
    // more, so it is asked.
    const auto names = StringArguments(m);
    // An empty new owner means that the name was given up, and there is nobody to ask.
    if (names && names->size() == 3 && (*names)[0] == kA11yName && !(*names)[2].empty()) {
      // Bounds the unanswered calls, so a name that changes hands over and over cannot grow the
      // list without end.
      if (status_asks_.size() < 8) reply += AskStatus();
    }
  }
  if (!on) return State::kWaiting;
  // The status came from a launcher already running, so none needs to be started for the address.
  reply += AskAddress(kNoAutoStart);
  return State::kEnabled;
}

HelloConversation::State HelloConversation::Receive(std::string_view bytes, std::string& reply) {
  // The connection sends a single call, so a fixed serial is enough to know its answer.
  constexpr std::uint32_t kHelloSerial = 1;
  while (state_ == State::kWaiting) {
    Message message;
    const MessageStream::Event event = stream_.Next(bytes, message);
    if (event == MessageStream::Event::kMore) break;
    if (event == MessageStream::Event::kAuthenticated) {
      reply += "BEGIN\r\n";
      reply += MarshalCall(kHelloSerial, 0, kBusName, kBusPath, kBusName, "Hello");
    } else if (event == MessageStream::Event::kMessage) {
      // Other messages, such as the signal a bus sends about the name it assigned, are read and
      // ignored.
      if ((message.type == kMethodReturn || message.type == kError) && message.reply_serial == kHelloSerial) {
        // An error reply shows that something is there, but not a bus that took the client in, so
        // it counts as the end.
        state_ = message.type == kMethodReturn ? State::kAnswered : State::kEnded;
      }
    } else {
      // A refused authentication and a stream that cannot be followed end it alike.
      state_ = State::kEnded;
    }
  }
  return state_;
}

}  // namespace forms::fltk::status_bus

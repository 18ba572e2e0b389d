/* selection_peer.h -- another program's side of the X selections for the checks: an owner that answers as told, and a drag source */
#ifndef VORELK_TESTS_SELECTION_PEER_H
#define VORELK_TESTS_SELECTION_PEER_H

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace peer {

// How the owner answers a request for its text.
struct Answer {
  std::string type = "UTF8_STRING";  // the type the answer says it holds
  int format = 8;                    // 16- and 32-bit answers carry one byte an item
  std::string bytes;
  std::size_t increment = 0;  // 0: in one piece; otherwise INCR, in increments of this size
  std::optional<std::uint32_t> announced;  // INCR's announced size; bytes.size() unless told
  bool unannounced = false;                // INCR with no size at all, as some owners send it
  std::string later_type;                  // the type of the increments after the first, if other
  bool endless = false;                    // the increments never end (bytes, again and again)
  std::size_t stall_after = SIZE_MAX;      // increments sent before it stops answering
  std::vector<std::string> targets{"UTF8_STRING"};  // any other target is refused
};

// A client on a connection of its own that owns `selection` (CLIPBOARD, or
// XdndSelection for a drag it makes) and answers every request with `answer`.
// Nothing blocks: Pump() handles what has come, when the caller's loop sees
// Fd() readable.
class Peer {
 public:
  Peer(const char* display_name, const char* selection, Answer answer);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool ok() const { return display_ != nullptr; }
  int Fd() const;
  void Pump();

  struct Request {
    std::string target;
    Window requestor;
    Time time;
  };
  const std::vector<Request>& requests() const { return requests_; }
  // The transfer ended (the whole answer or the closing increment is out).
  bool served() const { return served_; }
  std::size_t increments_sent() const { return increments_sent_; }
  // The time the selection was taken at, which a drop carries.
  Time time() const { return time_; }

  // The drag: messages to the top-level window `target` (XDND version 5).
  void Enter(Window target, const std::vector<std::string>& types);
  void Position(Window target, int root_x, int root_y);
  void Drop(Window target);
  // What the target answered: XdndStatus (accepted?) and XdndFinished (taken?).
  std::optional<bool> status() const { return status_; }
  std::optional<bool> finished() const { return finished_; }

 private:
  void OnRequest(const XSelectionRequestEvent& request);
  void OnDeleted(const XPropertyEvent& event);
  void Put(Window window, Atom property, Atom type, const std::string& bytes, bool whole);
  void Send(Window target, const char* message, long l1, long l2, long l3, long l4);

  Answer answer_;
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom selection_ = None;
  Time time_ = CurrentTime;
  std::vector<Request> requests_;
  Window requestor_ = 0;
  Atom property_ = None;
  std::size_t sent_ = 0, increments_sent_ = 0;
  bool sending_ = false, served_ = false;
  std::optional<bool> status_, finished_;
};

// Another program's paste: asks the owner of a selection for one target and
// reads the answer whole, increments (INCR) included, deleting each piece as a
// requestor does. Nothing blocks: Pump() handles what has come.
class Requestor {
 public:
  // It stops reading (deletes nothing more) after `stop_after` increments.
  explicit Requestor(const char* display_name, std::size_t stop_after = SIZE_MAX);
  ~Requestor();
  Requestor(const Requestor&) = delete;
  Requestor& operator=(const Requestor&) = delete;

  bool ok() const { return display_ != nullptr; }
  int Fd() const;
  void Ask(const char* selection, const char* target);
  void Pump();

  // The answer is complete, or refused.
  bool done() const { return done_; }
  // What was read (8-bit items as bytes; atoms by name, one a line), or
  // nullopt when the owner refused.
  const std::optional<std::string>& text() const { return text_; }
  const std::string& type() const { return type_; }
  bool incremental() const { return incremental_; }
  std::size_t increments() const { return increments_; }
  // The size an INCR answer announced.
  std::size_t announced() const { return announced_; }

 private:
  std::string Name(Atom atom);
  void Read(bool first);

  Display* display_ = nullptr;
  Window window_ = 0;
  Atom property_ = None;
  std::size_t stop_after_;
  bool asked_ = false, done_ = false, incremental_ = false;
  std::optional<std::string> text_;
  std::string type_;
  std::size_t increments_ = 0, announced_ = 0;
};

}  // namespace peer

#endif

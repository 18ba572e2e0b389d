/* selection_peer.cpp -- another program's side of the X selections for the checks */
#include "tests/selection_peer.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <utility>

namespace peer {

namespace {

// Acts as a separate X client on its own display connection, so that selection code can be checked
// against a real partner. Peer owns a selection and answers conversion requests, whole or in
// increments, and can also send the messages of a drag source. Requestor is the opposite side: it
// asks an owner for a target and collects the reply. Replies are handled only while the caller
// runs Pump, with Fd as the descriptor to wait on. A drag goes through Enter, Position and Drop in
// that order.
Atom Intern(Display* display, const std::string& name) {
  return XInternAtom(display, name.c_str(), False);
}

// Predicate for XIfEvent, which removes only the matching event and leaves the others queued for
// Pump. The window is passed by address.
Bool IsPropertyNotify(Display*, XEvent* event, XPointer window) {
  return event->type == PropertyNotify && event->xproperty.window == *reinterpret_cast<Window*>(window);
}

}  // namespace

Peer::Peer(const char* display_name, const char* selection, Answer answer)
    : answer_(std::move(answer)), display_(XOpenDisplay(display_name)) {
  // If the display cannot be opened nothing else is set up; the other methods, the destructor
  // apart, need an open connection.
  if (!display_) return;
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  // Must come before the property change below: without this mask no event would arrive and
  // XIfEvent would wait for ever.
  XSelectInput(display_, window_, PropertyChangeMask);
  // The server's present time, as a property change tells it.
  XChangeProperty(display_, window_, Intern(display_, "VORELK_PEER_TIME"), XA_STRING, 8,
                  PropModeReplace, nullptr, 0);
  XEvent event;
  // Even a write of no data produces a PropertyNotify, and that event carries the server's
  // timestamp.
  XIfEvent(display_, &event, IsPropertyNotify, reinterpret_cast<XPointer>(&window_));
  time_ = event.xproperty.time;
  selection_ = Intern(display_, selection);
  XSetSelectionOwner(display_, selection_, window_, time_);
  // A claim older than the present owner's is ignored: the present time then.
  if (XGetSelectionOwner(display_, selection_) != window_) {
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
  }
  // Waits until the server has processed the claim, so that other clients find the owner in place
  // once the constructor returns.
  XSync(display_, False);
}

// Closing the connection also destroys the window and so gives up the selection.
Peer::~Peer() {
  if (display_) XCloseDisplay(display_);
}

int Peer::Fd() const { return ConnectionNumber(display_); }

// Handles what has already arrived and does not wait for more.
void Peer::Pump() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == SelectionRequest) OnRequest(event.xselectionrequest);
    if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) OnDeleted(event.xproperty);
    if (event.type == ClientMessage) {
      const Atom message = event.xclient.message_type;
      // In both XDND messages bit 0 of the second long says whether the target accepted. The value
      // stays empty until the message comes, which keeps "no answer" apart from "refused".
      if (message == Intern(display_, "XdndStatus")) status_ = (event.xclient.data.l[1] & 1) != 0;
      if (message == Intern(display_, "XdndFinished")) finished_ = (event.xclient.data.l[1] & 1) != 0;
    }
  }
  XFlush(display_);
}

// Writes `bytes` as items of the answer's format, one byte an item: in one
// request when `whole` is false (an increment must appear at once), otherwise
// in as few as the server takes.
void Peer::Put(Window window, Atom property, Atom type, const std::string& bytes, bool whole) {
  // Zero means that the server lacks the big-requests extension, so the ordinary limit applies.
  long units = XExtendedMaxRequestSize(display_);
  if (units == 0) units = XMaxRequestSize(display_);
  // Room for the request's header, and items of up to 8 bytes each (32-bit
  // ones go as longs).
  const std::size_t piece_size = whole ? static_cast<std::size_t>(units) * 4 / 8 - 64 : bytes.size();
  int mode = PropModeReplace;
  std::size_t at = 0;
  // The body runs at least once, so an empty answer still creates the property, with length zero.
  do {
    const std::size_t size = std::min(piece_size, bytes.size() - at);
    const std::string piece = bytes.substr(at, size);
    if (answer_.format == 8) {
      XChangeProperty(display_, window, property, type, 8, mode,
                      reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(size));
    } else if (answer_.format == 16) {
      std::vector<short> items(piece.begin(), piece.end());
      XChangeProperty(display_, window, property, type, 16, mode,
                      reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(size));
    } else {
      // Xlib takes 32-bit items as an array of long, even where long has 64 bits, and 16-bit ones
      // as short.
      std::vector<long> items(piece.begin(), piece.end());
      XChangeProperty(display_, window, property, type, 32, mode,
                      reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(size));
    }
    // The first request replaces what the property held; later ones add to it.
    mode = PropModeAppend;
    at += size;
  } while (at < bytes.size());
}

// Records the request, then answers it in one of three ways: the list of targets, the data, or a
// refusal. Each path ends with a SelectionNotify to the requestor.
void Peer::OnRequest(const XSelectionRequestEvent& request) {
  char* name = XGetAtomName(display_, request.target);
  requests_.push_back({name ? name : "", request.requestor, request.time});
  if (name) XFree(name);
  const std::string& target = requests_.back().target;

  XSelectionEvent notify{};
  notify.type = SelectionNotify;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.time = request.time;
  // None tells the requestor that the conversion was refused; it stands unless a branch below
  // fills in the property.
  notify.property = None;
  if (target == "TARGETS") {
    std::vector<long> targets;
    // The list goes out just as the answer gives it, so TARGETS itself is named only if the answer
    // includes it.
    for (const std::string& t : answer_.targets) targets.push_back(static_cast<long>(Intern(display_, t)));
    XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
    notify.property = request.property;
  } else if (std::find(answer_.targets.begin(), answer_.targets.end(), target) != answer_.targets.end()) {
    notify.property = request.property;
    // An increment of zero selects a transfer in one go; another value starts the INCR protocol,
    // which OnDeleted carries on.
    if (answer_.increment == 0) {
      Put(request.requestor, request.property, Intern(display_, answer_.type), answer_.bytes, true);
      served_ = true;
    } else {
      // It listens for the requestor's deletes before it answers, so no
      // increment is missed.
      requestor_ = request.requestor;
      property_ = request.property;
      sent_ = increments_sent_ = 0;
      sending_ = true;
      XSelectInput(display_, requestor_, PropertyChangeMask);
      // The announced size may differ from the real one on purpose, and the item count below can
      // be zero, which leaves the INCR property without a size.
      const long size = answer_.announced ? static_cast<long>(*answer_.announced)
                                          : static_cast<long>(answer_.bytes.size());
      XChangeProperty(display_, requestor_, property_, Intern(display_, "INCR"), 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), answer_.unannounced ? 0 : 1);
    }
  }
  // Sent after the property is written, since the requestor reads it on receiving this event.
  XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
}

// The requestor deleted the property: it has read the last piece, so the next
// goes there; an empty one closes the transfer.
void Peer::OnDeleted(const XPropertyEvent& event) {
  if (!sending_ || event.window != requestor_ || event.atom != property_) return;
  // Staying silent after this many increments leaves the requestor waiting; with zero, not even
  // the first piece is sent.
  if (increments_sent_ >= answer_.stall_after) return;
  std::string piece;
  if (answer_.endless) {
    // The same leading bytes go out each time and sent_ is not consulted, so the data never runs
    // out.
    piece = answer_.bytes.substr(0, answer_.increment);
  } else {
    // Ten bytes with an increment of 4 go as 4, 4 and 2; the next delete finds sent_ at the end,
    // and the empty piece closes the transfer.
    piece = answer_.bytes.substr(sent_, std::min(answer_.increment, answer_.bytes.size() - sent_));
  }
  // The first increment has the normal type; a later type, if given, applies from the second one
  // on, the closing empty piece included.
  const std::string& type =
      increments_sent_ > 0 && !answer_.later_type.empty() ? answer_.later_type : answer_.type;
  if (piece.empty()) {
    XChangeProperty(display_, requestor_, property_, Intern(display_, type), 8, PropModeReplace, nullptr, 0);
    sending_ = false;
    served_ = true;
    return;
  }
  Put(requestor_, property_, Intern(display_, type), piece, false);
  sent_ += piece.size();
  ++increments_sent_;
}

void Peer::Send(Window target, const char* message, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = Intern(display_, message);
  event.xclient.format = 32;
  // XDND messages carry the source window in the first long, so callers supply only the other
  // four.
  event.xclient.data.l[0] = static_cast<long>(window_);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display_, target, False, NoEventMask, &event);
  XFlush(display_);
}

void Peer::Enter(Window target, const std::vector<std::string>& types) {
  std::vector<long> atoms;
  for (const std::string& type : types) atoms.push_back(static_cast<long>(Intern(display_, type)));
  // The message has room for three types. A longer list goes into a property on the source window,
  // written first so that the target finds it, and bit 0 of the flags points to it.
  if (atoms.size() > 3) {
    XChangeProperty(display_, window_, Intern(display_, "XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  }
  // Pads short lists with None, so that the three reads below stay in range.
  atoms.resize(std::max<std::size_t>(atoms.size(), 3), None);
  // Clears the replies to an earlier drag, so that what is read later concerns this one.
  status_.reset();
  finished_.reset();
  // The top byte holds the protocol version, 5.
  Send(target, "XdndEnter", (5L << 24) | (types.size() > 3 ? 1 : 0), atoms[0], atoms[1], atoms[2]);
}

// Packs the root coordinates into one long, x in the upper half: (300, 200) becomes 300 * 65536 +
// 200 = 19661000. A negative root_y would overwrite the x part with its sign bits.
void Peer::Position(Window target, int root_x, int root_y) {
  Send(target, "XdndPosition", 0, (static_cast<long>(root_x) << 16) | root_y, static_cast<long>(time_),
       static_cast<long>(Intern(display_, "XdndActionCopy")));
}

void Peer::Drop(Window target) { Send(target, "XdndDrop", 0, static_cast<long>(time_), 0, 0); }

// stop_after is the number of increments to read before going quiet, as a requestor that gives up
// would.
Requestor::Requestor(const char* display_name, std::size_t stop_after)
    : display_(XOpenDisplay(display_name)), stop_after_(stop_after) {
  if (!display_) return;
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display_, window_, PropertyChangeMask);
  property_ = Intern(display_, "VORELK_PEER_READ");
}

Requestor::~Requestor() {
  if (display_) XCloseDisplay(display_);
}

int Requestor::Fd() const { return ConnectionNumber(display_); }

std::string Requestor::Name(Atom atom) {
  // None is not a valid atom, and asking the server for its name would raise an error.
  if (atom == None) return "";
  char* name = XGetAtomName(display_, atom);
  std::string named = name ? name : "";
  if (name) XFree(name);
  return named;
}

void Requestor::Ask(const char* selection, const char* target) {
  // The server's present time, as a property change tells it.
  XChangeProperty(display_, window_, Intern(display_, "VORELK_PEER_TIME"), XA_STRING, 8, PropModeReplace,
                  nullptr, 0);
  XEvent event;
  XIfEvent(display_, &event, IsPropertyNotify, reinterpret_cast<XPointer>(&window_));
  XConvertSelection(display_, Intern(display_, selection), Intern(display_, target), property_, window_,
                    event.xproperty.time);
  XFlush(display_);
  // Until this is set, Pump discards events without acting on them.
  asked_ = true;
}

// Reads the property and deletes it, which asks an INCR owner for the next piece.
void Requestor::Read(bool first) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  // The length counts units of 4 bytes, so 1 << 26 covers 256 MiB in one read. The server deletes
  // the property only when the read leaves nothing behind.
  if (XGetWindowProperty(display_, window_, property_, 0, 1L << 26, True, AnyPropertyType, &type, &format,
                         &items, &left, &data) != Success) {
    done_ = true;
    return;
  }
  const std::string type_name = Name(type);
  if (first && type_name == "INCR") {
    incremental_ = true;
    // The read has already deleted the INCR property, which is the owner's signal to send the
    // first piece.
    if (format == 32 && items > 0) announced_ = static_cast<std::size_t>(*reinterpret_cast<long*>(data));
    text_ = std::string();
  } else if (format == 8) {
    if (first) {
      text_ = std::string(reinterpret_cast<const char*>(data), items);
      done_ = true;
    } else if (items == 0) {
      // A piece of length zero marks the end of an incremental transfer.
      done_ = true;
    } else {
      text_->append(reinterpret_cast<const char*>(data), items);
      ++increments_;
    }
    if (type_.empty()) type_ = type_name;
  } else if (format == 32 && type == XA_ATOM) {
    // A list of atoms, such as the reply to TARGETS, becomes text with each name followed by a
    // newline.
    std::string names;
    for (unsigned long i = 0; i < items; ++i) names += Name(static_cast<Atom>(reinterpret_cast<long*>(data)[i])) + "\n";
    text_ = names;
    type_ = type_name;
    done_ = true;
  } else {
    // An unexpected type or format ends the exchange and adds nothing to the text.
    done_ = true;
  }
  if (data) XFree(data);
}

void Requestor::Pump() {
  while (display_ && XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (!asked_ || done_) continue;
    if (event.type == SelectionNotify && event.xselection.requestor == window_) {
      // The owner refused, so the exchange ends with no text set.
      if (event.xselection.property == None) {
        done_ = true;
      } else {
        Read(true);
      }
    } else if (event.type == PropertyNotify && incremental_ && event.xproperty.window == window_ &&
               event.xproperty.atom == property_ && event.xproperty.state == PropertyNewValue &&
               increments_ < stop_after_) {
      // Reached only once an INCR reply has been seen, so the owner's first write, which comes
      // before its SelectionNotify, is not taken for an increment. Past stop_after_ the property
      // is neither read nor deleted, and the owner gets no cue to continue.
      Read(false);
    }
  }
  if (display_) XFlush(display_);
}

}  // namespace peer

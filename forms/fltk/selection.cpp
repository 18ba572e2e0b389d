/* selection.cpp -- the X selections and drops read on a connection of our own, increments included */
#include "forms/fltk/selection.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <array>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "forms/fltk/backend.h"

// FLTK's own reader takes whatever an owner sends (any type, any item size,
// any length, increments it mishandles) and waits for it inside the event
// loop, so every paste and every drop is read here instead, and a system
// handler keeps FLTK's reader from ever seeing an answer. A second connection
// keeps our events out of FLTK's dispatch; its socket is watched by FLTK's
// loop, so nothing blocks.

namespace forms::fltk {

struct Drop {
  Window source = 0;  // the drag's source, told when the drop is done
  Window target = 0;  // the program's top-level window it came down on
  Time time = CurrentTime;
  std::vector<Atom> offered;  // the types the source offers
};

namespace {

enum class Stage { kIdle, kWhole, kIncrements };

struct Atoms {
  Atom property = None, incr = None, utf8 = None, clipboard = None;
  // text/plain in UTF-8, as drag sources spell it.
  Atom plain_utf8 = None, plain_utf8_upper = None;
  Atom xdnd_selection = None, xdnd_type_list = None, xdnd_enter = None, xdnd_position = None,
       xdnd_leave = None, xdnd_drop = None, xdnd_finished = None, xdnd_copy = None;
};

struct Reader {
  Display* display = nullptr;
  Atoms atoms;
  Window window = 0;
  Stage stage = Stage::kIdle;
  Atom selection = None;
  Time time = CurrentTime;
  std::vector<Atom> targets;  // still to ask for, best first
  Atom type = None;           // of the text as it arrives
  std::string received;
  Window drop_source = 0, drop_target = 0;
  DropText done;  // a selection's is told it took the text
  unsigned answered = 0;
  std::chrono::steady_clock::time_point deadline;
};

Reader reader;

// A drag over one of the program's windows, as FLTK is following it.
struct Drag {
  Window source = 0;
  std::array<Atom, 3> types{};
  bool more_types = false;  // the rest are in the source's XdndTypeList
};

Drag drag;

// Latin-1 (the STRING type) as UTF-8: each byte is its own code point.
std::string Utf8FromLatin1(const std::string& latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

bool IsUtf8Text(Atom type) {
  const Atoms& a = reader.atoms;
  return type == a.utf8 || type == a.plain_utf8 || type == a.plain_utf8_upper;
}

bool IsText(Atom type) { return type == XA_STRING || IsUtf8Text(type); }

void OnSilence(void*);
void OnQueued(void*);
void OnTick(void*);

void SendFinished(Display* display, Window source, Window target, bool taken) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = source;
  event.xclient.message_type = reader.atoms.xdnd_finished;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(target);
  event.xclient.data.l[1] = taken ? 1 : 0;
  event.xclient.data.l[2] = static_cast<long>(taken ? reader.atoms.xdnd_copy : None);
  XSendEvent(display, source, False, NoEventMask, &event);
  XFlush(display);
}

// Each request has a window of its own, dropped when it ends: an owner still
// sending a request's increments after it was given up writes to nothing.
void DropWindow() {
  if (!reader.window) return;
  XDestroyWindow(reader.display, reader.window);
  XFlush(reader.display);
  reader.window = 0;
}

// Ends the request in hand, if any, gives back the memory of what it received,
// tells a drop's source it was refused, and hands back its `done`.
DropText Stop() {
  Fl::remove_timeout(OnSilence);
  Fl::remove_timeout(OnQueued);
  Fl::remove_timeout(OnTick);
  reader.stage = Stage::kIdle;
  DropWindow();
  std::string().swap(reader.received);
  reader.targets.clear();
  if (reader.drop_source) {
    SendFinished(reader.display, reader.drop_source, reader.drop_target, false);
    reader.drop_source = reader.drop_target = 0;
  }
  return std::exchange(reader.done, nullptr);
}

// A drop's source learns whether its text was taken once `done` has said so,
// whatever happens in it (a refusal, a throw, a new request).
void Finish(std::optional<std::string> text) {
  const Window source = std::exchange(reader.drop_source, 0);
  const Window target = std::exchange(reader.drop_target, 0);
  bool taken = false;
  try {
    if (text && reader.type == XA_STRING) text = Utf8FromLatin1(*text);
  } catch (...) {
    text.reset();
  }
  auto done = Stop();
  ++reader.answered;
  if (done) RunHandler([&] { taken = done(std::move(text)); });
  if (source) SendFinished(reader.display, source, target, taken);
}

// Each sign of life moves the deadline; the one timeout of a request checks it
// when it fires and waits again for what is left. The deadline is kept here, not
// in the timeout, as FLTK may also fire a timeout early when an earlier one fired
// late.
void Progress() {
  reader.deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(kSelectionSilenceSeconds));
}

void OnSilence(void*) {
  if (reader.stage == Stage::kIdle) return;
  const std::chrono::duration<double> left = reader.deadline - std::chrono::steady_clock::now();
  if (left.count() > 0) {
    Fl::add_timeout(left.count(), OnSilence);
    return;
  }
  Finish(std::nullopt);
}

// Asks for the next form of the text still on the list; none left: no text.
void ConvertNext() {
  if (reader.targets.empty()) return Finish(std::nullopt);
  const Atom target = reader.targets.front();
  reader.targets.erase(reader.targets.begin());
  XDeleteProperty(reader.display, reader.window, reader.atoms.property);
  XConvertSelection(reader.display, reader.selection, target, reader.atoms.property, reader.window,
                    reader.time);
  XFlush(reader.display);
  Progress();
}

struct Answer {
  enum { kMissing, kRead, kTooLarge } read = kMissing;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long first = 0;  // the first item of a 32-bit answer
};

// Reads the property, deleting it (which is what asks the owner for the next
// increment), and appends its bytes to `text` when its items are 8-bit. Xlib
// is asked for no more than `limit` bytes, so a larger answer is never held.
Answer TakeProperty(std::size_t limit, std::string& text) {
  Answer answer;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  // limit is at most kSelectionMaxBytes: its count of 32-bit units fits a long.
  const long units = static_cast<long>(limit / 4 + 1);
  if (XGetWindowProperty(reader.display, reader.window, reader.atoms.property, 0, units, True,
                         AnyPropertyType, &answer.type, &answer.format, &answer.items, &left,
                         &data) != Success) {
    return answer;
  }
  struct Free {
    unsigned char* data;
    ~Free() {
      if (data) XFree(data);
    }
  } free_data{data};
  if (answer.type == None) return answer;
  answer.read = Answer::kRead;
  if (left > 0 || (answer.format == 8 && answer.items > limit)) {
    answer.read = Answer::kTooLarge;
  } else if (answer.format == 8 && data) {
    text.append(reinterpret_cast<const char*>(data), answer.items);
  } else if (answer.format == 32 && answer.items > 0 && data) {
    // Xlib hands 32-bit items over as longs.
    answer.first = static_cast<unsigned long>(*reinterpret_cast<const long*>(data)) & 0xFFFFFFFFul;
  }
  return answer;
}

void OnSelectionNotify(const XSelectionEvent& event) {
  if (reader.stage != Stage::kWhole || event.requestor != reader.window ||
      event.selection != reader.selection) {
    return;
  }
  // The owner has no such form: the next one on the list.
  if (event.property == None) return ConvertNext();
  const Answer answer = TakeProperty(kSelectionMaxBytes, reader.received);
  if (answer.read != Answer::kRead) return Finish(std::nullopt);
  if (answer.type == reader.atoms.incr) {
    // The size it announces, if any (some owners leave it out), is a lower
    // bound: one past the cap is refused now.
    if (answer.format == 32 && answer.items > 0 && answer.first > kSelectionMaxBytes) {
      return Finish(std::nullopt);
    }
    // Deleting the property (done) starts the increments.
    reader.stage = Stage::kIncrements;
    reader.received.clear();
    Progress();
    return;
  }
  if (answer.format != 8 || !IsText(answer.type)) return Finish(std::nullopt);
  reader.type = answer.type;
  Finish(std::exchange(reader.received, {}));
}

void OnPropertyNotify(const XPropertyEvent& event) {
  if (reader.stage != Stage::kIncrements || event.window != reader.window ||
      event.atom != reader.atoms.property || event.state != PropertyNewValue) {
    return;
  }
  const Answer answer = TakeProperty(kSelectionMaxBytes - reader.received.size(), reader.received);
  if (answer.read == Answer::kMissing) return;
  if (answer.read == Answer::kTooLarge) return Finish(std::nullopt);
  // An empty increment ends the text.
  if (answer.items == 0) return Finish(std::exchange(reader.received, {}));
  // Every increment is text of the one type the first had.
  if (answer.format != 8 || !IsText(answer.type) ||
      (reader.type != None && answer.type != reader.type)) {
    return Finish(std::nullopt);
  }
  reader.type = answer.type;
  Progress();
}

// A few events a turn: an owner that never stops sending still leaves the
// window its turns. What is left waits for the next one.
constexpr int kEventsATurn = 16;

void Pump() {
  for (int n = 0; n < kEventsATurn && reader.display && XPending(reader.display) > 0; ++n) {
    XEvent event;
    XNextEvent(reader.display, &event);
    if (event.type == SelectionNotify) OnSelectionNotify(event.xselection);
    if (event.type == PropertyNotify) OnPropertyNotify(event.xproperty);
  }
  if (reader.display && XQLength(reader.display) > 0 && !Fl::has_timeout(OnQueued)) {
    Fl::add_timeout(0.0, OnQueued);
  }
}

void PumpGuarded() {
  try {
    Pump();
  } catch (...) {
    // Out of memory, say: the request fails, the program goes on.
    Finish(std::nullopt);
  }
}

void OnEvents(FL_SOCKET, void*) { PumpGuarded(); }
void OnQueued(void*) { PumpGuarded(); }

// Xlib reads whatever has come while it waits for a reply, and an event it
// holds shows on no socket: while a request is pending, its queue is also
// looked at every few hundredths of a second.
constexpr double kTickSeconds = 0.05;

void OnTick(void*) {
  PumpGuarded();
  if (reader.stage != Stage::kIdle) Fl::repeat_timeout(kTickSeconds, OnTick);
}

bool Open() {
  if (reader.display) return true;
  if (!fl_display) return false;
  Display* display = XOpenDisplay(DisplayString(fl_display));
  if (!display) return false;
  reader.display = display;
  Atoms& a = reader.atoms;
  const auto intern = [display](const char* name) { return XInternAtom(display, name, False); };
  a.property = intern("VORELK_SELECTION");
  a.incr = intern("INCR");
  a.utf8 = intern("UTF8_STRING");
  a.clipboard = intern("CLIPBOARD");
  a.plain_utf8 = intern("text/plain;charset=utf-8");
  a.plain_utf8_upper = intern("text/plain;charset=UTF-8");
  a.xdnd_selection = intern("XdndSelection");
  a.xdnd_type_list = intern("XdndTypeList");
  a.xdnd_enter = intern("XdndEnter");
  a.xdnd_position = intern("XdndPosition");
  a.xdnd_leave = intern("XdndLeave");
  a.xdnd_drop = intern("XdndDrop");
  a.xdnd_finished = intern("XdndFinished");
  a.xdnd_copy = intern("XdndActionCopy");
  Fl::add_fd(ConnectionNumber(display), FL_READ, OnEvents);
  return true;
}

void Start(Atom selection, Time time, std::vector<Atom> targets, DropText done,
           Window drop_source, Window drop_target) {
  CancelSelectionRequest();
  reader.selection = selection;
  reader.time = time;
  reader.targets = std::move(targets);
  reader.type = None;
  reader.window = XCreateSimpleWindow(reader.display, DefaultRootWindow(reader.display), 0, 0, 1, 1,
                                      0, 0, 0);
  XSelectInput(reader.display, reader.window, PropertyChangeMask);
  reader.done = std::move(done);
  reader.drop_source = drop_source;
  reader.drop_target = drop_target;
  reader.stage = Stage::kWhole;
  // The program may have just taken the selection itself (a copy in the same
  // turn of the loop); the server must have handled that before it sees this
  // request, or it finds no owner, or the one before. A flush is not enough:
  // the server may read this connection first. FLTK's loop handles whatever
  // events the sync brings in before it waits again.
  XSync(fl_display, False);
  Fl::add_timeout(kSelectionSilenceSeconds, OnSilence);
  Fl::add_timeout(kTickSeconds, OnTick);
  ConvertNext();
}

// The types a drag offers, the rest of them read from its source when it has
// more than the three its first message holds; at most a few dozen.
std::vector<Atom> OfferedTypes(const Drag& d) {
  std::vector<Atom> offered(d.types.begin(), d.types.end());
  if (!d.more_types) return offered;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  constexpr long kMostTypes = 64;
  if (XGetWindowProperty(reader.display, d.source, reader.atoms.xdnd_type_list, 0, kMostTypes,
                         False, XA_ATOM, &type, &format, &count, &left, &data) == Success &&
      type == XA_ATOM && format == 32 && data) {
    const auto* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) offered.push_back(static_cast<Atom>(atoms[i]));
  }
  if (data) XFree(data);
  return offered;
}

// A drop on one of our windows: read here for the widget it came down on, and
// FLTK, which has followed the drag, is told the pointer left instead, so that
// its drag ends and it reads nothing.
int OnDrop(const XClientMessageEvent& message, Fl_Window& window) {
  const auto source = static_cast<Window>(message.data.l[0]);
  const Drag ended = std::exchange(drag, {});
  // A drop with no drag before it (or another's) comes from no pointer here,
  // and FLTK has no drag to end.
  const bool followed = ended.source != 0 && ended.source == source;
  Drop drop{source, message.window, static_cast<Time>(message.data.l[2]), {}};
  if (followed) drop.offered = OfferedTypes(ended);
  Fl_Widget* below = Fl::belowmouse();
  const bool blocked = Fl::modal() && Fl::modal() != &window;
  bool taken = false;
  if (followed && below && below->top_window() == &window && !blocked) {
    taken = DropInto(*below, drop);
  }
  if (!taken) SendFinished(reader.display, source, message.window, false);
  if (followed) {
    XEvent leave{};
    leave.xclient = message;
    leave.xclient.message_type = reader.atoms.xdnd_leave;
    fl_handle(leave);
  }
  return 1;
}

int OnClientMessage(const XClientMessageEvent& message) {
  Fl_Window* window = fl_find(message.window);
  if (!window || message.format != 32 || !Open()) return 0;
  const Atoms& a = reader.atoms;
  const auto source = static_cast<Window>(message.data.l[0]);
  if (message.message_type == a.xdnd_enter) {
    drag.source = source;
    drag.more_types = (message.data.l[1] & 1) != 0;
    for (std::size_t i = 0; i < drag.types.size(); ++i) {
      drag.types[i] = static_cast<Atom>(message.data.l[2 + i]);
    }
  } else if (message.message_type == a.xdnd_position && source != drag.source) {
    // FLTK follows a drag from its first position, with or without an enter;
    // one that never said what it offers offers nothing.
    drag = {};
    drag.source = source;
  } else if (message.message_type == a.xdnd_leave && source == drag.source) {
    drag = {};
  } else if (message.message_type == a.xdnd_drop) {
    return OnDrop(message, *window);
  }
  return 0;
}

// Sees every event of FLTK's connection before FLTK does.
int OnSystemEvent(void* event, void*) {
  const XEvent& x = *static_cast<const XEvent*>(event);
  switch (x.type) {
    case SelectionNotify:
      // Only FLTK's own reader asks for selections on this connection: by
      // whatever route it was reached, it gets no answer and reads nothing.
      fl_beep();
      return 1;
    case PropertyNotify:
      // What its reader would read next: the property it names after the
      // selection (a drop's is SECONDARY).
      return x.xproperty.atom == XA_PRIMARY || x.xproperty.atom == XA_SECONDARY ||
             (reader.display && x.xproperty.atom == reader.atoms.clipboard);
    case ClientMessage:
      try {
        return OnClientMessage(x.xclient);
      } catch (...) {
        // A drop that cannot be read is not read, and its source is told so;
        // FLTK is not given it either.
        if (!reader.display || x.xclient.message_type != reader.atoms.xdnd_drop) return 0;
        if (x.xclient.format == 32) {
          SendFinished(reader.display, static_cast<Window>(x.xclient.data.l[0]), x.xclient.window, false);
        }
        return 1;
      }
    default:
      return 0;
  }
}


// --- The clipboard's owner -------------------------------------------------------

// What the program copied, answered on a connection of its own: FLTK's owner
// writes every answer in one request, which the server refuses past its
// request limit, so a large copy reached no one. Each requestor of a large
// answer is fed increments (INCR) as it deletes what it has read.

struct Transfer {
  Window requestor = 0;
  Atom property = None, type = None;
  std::shared_ptr<const std::string> bytes;
  std::size_t sent = 0;
  std::chrono::steady_clock::time_point deadline;
};

struct Owner {
  Display* display = nullptr;
  Window window = 0;
  Atom clipboard = None, targets = None, timestamp = None, incr = None, utf8 = None, text = None,
       plain = None, plain_utf8 = None, plain_utf8_upper = None, time_probe = None;
  std::size_t most_in_one = 0;  // the bytes one request may carry
  Time time = CurrentTime;      // when the clipboard was taken
  std::shared_ptr<const std::string> utf8_text;  // none once another owns the clipboard
  // The text as Latin-1, made on the first request for it; null when some
  // character has no Latin-1 code.
  std::shared_ptr<const std::string> latin1_text;
  bool latin1_made = false;
  std::vector<Transfer> transfers;
};

Owner owner;

// Requestors fed at once; a further one is refused rather than held.
constexpr std::size_t kMostTransfers = 16;
constexpr std::size_t kIncrementBytes = std::size_t{1} << 20;

std::chrono::steady_clock::time_point SilenceDeadline() {
  return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(kSelectionSilenceSeconds));
}

// UTF-8 as Latin-1, or null when some character is past U+00FF. The text is
// the program's own UTF-8, made from Windows-1252: at most three bytes a
// character.
std::shared_ptr<const std::string> Latin1FromUtf8(const std::string& utf8) {
  auto latin1 = std::make_shared<std::string>();
  latin1->reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      latin1->push_back(static_cast<char>(byte));
    } else if ((byte & 0xFE) == 0xC2 && i + 1 < utf8.size()) {
      latin1->push_back(static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F)));
    } else {
      return nullptr;
    }
  }
  return latin1;
}

void OnOwnerQueued(void*);
void OnOwnerTick(void*);

void Listen(Window requestor, bool on) {
  XSelectInput(owner.display, requestor, on ? PropertyChangeMask | StructureNotifyMask : NoEventMask);
}

// Ends the transfer at `at`; the requestor's events stop when none is left for it.
void EndTransfer(std::size_t at) {
  const Window requestor = owner.transfers[at].requestor;
  owner.transfers.erase(owner.transfers.begin() + static_cast<std::ptrdiff_t>(at));
  const bool more = std::any_of(owner.transfers.begin(), owner.transfers.end(),
                                [requestor](const Transfer& t) { return t.requestor == requestor; });
  if (!more) Listen(requestor, false);
}

// The text for `target`, and the type it is answered as; null when not text.
std::shared_ptr<const std::string> TextFor(Atom target, Atom& type) {
  const Owner& o = owner;
  if (target == o.utf8 || target == o.text || target == o.plain) {
    type = o.utf8;
    return o.utf8_text;
  }
  if (target == o.plain_utf8 || target == o.plain_utf8_upper) {
    type = target;
    return o.utf8_text;
  }
  if (target == XA_STRING) {
    if (!owner.latin1_made) {
      owner.latin1_text = Latin1FromUtf8(*o.utf8_text);
      owner.latin1_made = true;
    }
    type = XA_STRING;
    return owner.latin1_text;
  }
  return nullptr;
}

// Writes the answer to one request; false when it is refused.
bool Answer(const XSelectionRequestEvent& request, Atom property) {
  Owner& o = owner;
  if (request.selection != o.clipboard || request.owner != o.window || !o.utf8_text) return false;
  // A request from before the program took the clipboard is for the owner before.
  if (request.time != CurrentTime && request.time < o.time) return false;
  if (request.target == o.targets) {
    std::vector<long> list{static_cast<long>(o.targets), static_cast<long>(o.timestamp),
                           static_cast<long>(o.utf8), static_cast<long>(o.text),
                           static_cast<long>(o.plain_utf8)};
    Atom type = None;
    if (TextFor(XA_STRING, type)) list.push_back(static_cast<long>(XA_STRING));
    XChangeProperty(o.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
    return true;
  }
  if (request.target == o.timestamp) {
    const long time = static_cast<long>(o.time);
    XChangeProperty(o.display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&time), 1);
    return true;
  }
  Atom type = None;
  std::shared_ptr<const std::string> bytes = TextFor(request.target, type);
  if (!bytes) return false;
  if (bytes->size() <= o.most_in_one) {
    XChangeProperty(o.display, request.requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()));
    return true;
  }
  if (o.transfers.size() >= kMostTransfers || request.requestor == o.window) return false;
  // Its deletes are listened to before it can make one: none is missed.
  Listen(request.requestor, true);
  o.transfers.push_back({request.requestor, property, type, std::move(bytes), 0, SilenceDeadline()});
  // The size it announces: at most the cap, which fits 32 bits.
  const long size = static_cast<long>(o.transfers.back().bytes->size());
  XChangeProperty(o.display, request.requestor, property, o.incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  if (!Fl::has_timeout(OnOwnerTick)) Fl::add_timeout(kTickSeconds, OnOwnerTick);
  return true;
}

void OnRequest(const XSelectionRequestEvent& request) {
  // An obsolete requestor names no property: the target's name is used.
  const Atom property = request.property != None ? request.property : request.target;
  XSelectionEvent notify{};
  notify.type = SelectionNotify;
  notify.display = owner.display;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.time = request.time;
  notify.property = Answer(request, property) ? property : None;
  XSendEvent(owner.display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
}

// The requestor has read (deleted) what was there: the next increment, or the
// empty one that ends the text.
void OnDeleted(const XPropertyEvent& event) {
  for (std::size_t i = 0; i < owner.transfers.size(); ++i) {
    Transfer& t = owner.transfers[i];
    if (t.requestor != event.window || t.property != event.atom) continue;
    const std::size_t size = std::min(std::min(kIncrementBytes, owner.most_in_one), t.bytes->size() - t.sent);
    XChangeProperty(owner.display, t.requestor, t.property, t.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(t.bytes->data() + t.sent), static_cast<int>(size));
    t.sent += size;
    t.deadline = SilenceDeadline();
    if (size == 0) EndTransfer(i);
    return;
  }
}

void OnRequestorGone(Window window) {
  for (std::size_t i = owner.transfers.size(); i-- > 0;) {
    if (owner.transfers[i].requestor == window) {
      owner.transfers.erase(owner.transfers.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// XFlush also reads what the server has sent into Xlib's queue, where the
// socket no longer shows it: a request read so is pumped on the next turn.
void FlushOwner() {
  XFlush(owner.display);
  if (XQLength(owner.display) > 0 && !Fl::has_timeout(OnOwnerQueued)) Fl::add_timeout(0.0, OnOwnerQueued);
}

void PumpOwner() {
  for (int n = 0; n < kEventsATurn && owner.display && XPending(owner.display) > 0; ++n) {
    XEvent event;
    XNextEvent(owner.display, &event);
    switch (event.type) {
      case SelectionRequest: OnRequest(event.xselectionrequest); break;
      case SelectionClear:
        // Another owns the clipboard now: what it held is let go, once the
        // transfers under way have it no more. A notice read late may be older
        // than a claim made since.
        if (event.xselectionclear.window == owner.window && event.xselectionclear.selection == owner.clipboard &&
            XGetSelectionOwner(owner.display, owner.clipboard) != owner.window) {
          owner.utf8_text.reset();
          owner.latin1_text.reset();
          owner.latin1_made = false;
        }
        break;
      case PropertyNotify:
        if (event.xproperty.state == PropertyDelete) OnDeleted(event.xproperty);
        break;
      case DestroyNotify: OnRequestorGone(event.xdestroywindow.window); break;
      default: break;
    }
  }
  if (owner.display) FlushOwner();
}

void PumpOwnerGuarded() {
  try {
    PumpOwner();
  } catch (...) {
    // Out of memory, say: the transfers under way are given up.
    while (!owner.transfers.empty()) EndTransfer(owner.transfers.size() - 1);
    FlushOwner();
  }
}

void OnOwnerEvents(FL_SOCKET, void*) { PumpOwnerGuarded(); }
void OnOwnerQueued(void*) { PumpOwnerGuarded(); }

// While transfers are under way: events Xlib holds, and requestors that
// stopped reading, given up.
void OnOwnerTick(void*) {
  PumpOwnerGuarded();
  const auto now = std::chrono::steady_clock::now();
  for (std::size_t i = owner.transfers.size(); i-- > 0;) {
    if (owner.transfers[i].deadline <= now) EndTransfer(i);
  }
  if (owner.display) FlushOwner();
  if (!owner.transfers.empty()) Fl::repeat_timeout(kTickSeconds, OnOwnerTick);
}

bool OpenOwner() {
  if (owner.display) return true;
  if (!fl_display) return false;
  Display* display = XOpenDisplay(DisplayString(fl_display));
  if (!display) return false;
  owner.display = display;
  const auto intern = [display](const char* name) { return XInternAtom(display, name, False); };
  owner.clipboard = intern("CLIPBOARD");
  owner.targets = intern("TARGETS");
  owner.timestamp = intern("TIMESTAMP");
  owner.incr = intern("INCR");
  owner.utf8 = intern("UTF8_STRING");
  owner.text = intern("TEXT");
  owner.plain = intern("text/plain");
  owner.plain_utf8 = intern("text/plain;charset=utf-8");
  owner.plain_utf8_upper = intern("text/plain;charset=UTF-8");
  owner.time_probe = intern("VORELK_TIME");
  long units = XExtendedMaxRequestSize(display);
  if (units == 0) units = XMaxRequestSize(display);
  // Room for the request's own header.
  owner.most_in_one = static_cast<std::size_t>(units) * 4 - 64;
  owner.window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, owner.window, PropertyChangeMask);
  Fl::add_fd(ConnectionNumber(display), FL_READ, OnOwnerEvents);
  return true;
}

Bool IsTimeProbe(Display*, XEvent* event, XPointer) {
  return event->type == PropertyNotify && event->xproperty.window == owner.window &&
         event->xproperty.atom == owner.time_probe;
}

}  // namespace

void RequestSelectionText(Selection selection, SelectionText done) {
  CancelSelectionRequest();
  if (!Open()) {
    done(std::nullopt);
    return;
  }
  const Atom atom = selection == Selection::kClipboard ? reader.atoms.clipboard : XA_PRIMARY;
  // No UTF-8 offered: the older Latin-1 form.
  Start(atom, CurrentTime, {reader.atoms.utf8, XA_STRING},
        [done = std::move(done)](std::optional<std::string> text) {
          if (done) done(std::move(text));
          return false;
        },
        0, 0);
}

void RequestDropText(const Drop& drop, DropText done) {
  CancelSelectionRequest();
  if (!Open()) {
    done(std::nullopt);
    return;
  }
  // The text forms we take, best first, as far as the source offers them.
  std::vector<Atom> targets;
  const Atoms& a = reader.atoms;
  for (Atom wanted : {a.utf8, a.plain_utf8, a.plain_utf8_upper, Atom{XA_STRING}}) {
    for (Atom offered : drop.offered) {
      if (offered == wanted) {
        targets.push_back(wanted);
        break;
      }
    }
  }
  Start(a.xdnd_selection, drop.time, std::move(targets), std::move(done), drop.source, drop.target);
}

void CancelSelectionRequest() { Stop(); }

bool SelectionRequestPending() { return reader.stage != Stage::kIdle; }

unsigned SelectionRequestsAnswered() { return reader.answered; }

bool OwnClipboard(std::string utf8) {
  if (!OpenOwner()) return false;
  Display* display = owner.display;
  // The server's present time, which a property change carries: the claim is
  // dated, as a requestor may ask when it was made.
  XChangeProperty(display, owner.window, owner.time_probe, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  XIfEvent(display, &event, IsTimeProbe, nullptr);
  owner.time = event.xproperty.time;
  owner.utf8_text = std::make_shared<const std::string>(std::move(utf8));
  owner.latin1_text.reset();
  owner.latin1_made = false;
  XSetSelectionOwner(display, owner.clipboard, owner.window, owner.time);
  const bool owns = XGetSelectionOwner(display, owner.clipboard) == owner.window;
  if (!owns) owner.utf8_text.reset();
  // What came in while the claim was answered shows on no socket.
  if (XQLength(display) > 0 && !Fl::has_timeout(OnOwnerQueued)) Fl::add_timeout(0.0, OnOwnerQueued);
  return owns;
}

std::size_t ClipboardTransfers() { return owner.transfers.size(); }

void TakeOverSelections() {
  static bool taken = false;
  if (taken || !fl_display) return;
  taken = Open();
  if (taken) Fl::add_system_handler(OnSystemEvent, nullptr);
}

}  // namespace forms::fltk

/* selection.cpp -- the X selections and drops read on a connection of our own, increments included */
#include "forms/fltk/selection.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <array>
#include <chrono>
#include <cstdint>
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
  SelectionText done;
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
// tells a drop's source, and hands back its `done`.
SelectionText Stop(bool taken) {
  Fl::remove_timeout(OnSilence);
  Fl::remove_timeout(OnQueued);
  Fl::remove_timeout(OnTick);
  reader.stage = Stage::kIdle;
  DropWindow();
  std::string().swap(reader.received);
  reader.targets.clear();
  if (reader.drop_source) {
    SendFinished(reader.display, reader.drop_source, reader.drop_target, taken);
    reader.drop_source = reader.drop_target = 0;
  }
  return std::exchange(reader.done, nullptr);
}

void Finish(std::optional<std::string> text) {
  if (text && reader.type == XA_STRING) text = Utf8FromLatin1(*text);
  auto done = Stop(text.has_value());
  ++reader.answered;
  if (done) RunHandler([&] { done(std::move(text)); });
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

void Start(Atom selection, Time time, std::vector<Atom> targets, SelectionText done,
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
        // A drop that cannot be read is not read; FLTK is not given it either.
        return x.xclient.message_type == reader.atoms.xdnd_drop;
      }
    default:
      return 0;
  }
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
  Start(atom, CurrentTime, {reader.atoms.utf8, XA_STRING}, std::move(done), 0, 0);
}

void RequestDropText(const Drop& drop, SelectionText done) {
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

void CancelSelectionRequest() { Stop(false); }

bool SelectionRequestPending() { return reader.stage != Stage::kIdle; }

unsigned SelectionRequestsAnswered() { return reader.answered; }

void TakeOverSelections() {
  static bool taken = false;
  if (taken || !fl_display) return;
  taken = Open();
  if (taken) Fl::add_system_handler(OnSystemEvent, nullptr);
}

}  // namespace forms::fltk

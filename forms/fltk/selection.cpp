/* selection.cpp -- the X selections read on a connection of our own, increments included */
#include "forms/fltk/selection.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <chrono>
#include <climits>
#include <utility>

#include "forms/fltk/backend.h"

// FLTK reads a selection itself only up to the size that arrives in one piece
// (larger ones come in increments, which its reader mishandles), so every
// paste goes through here instead. A second connection keeps these events out
// of FLTK's dispatch; its socket is watched by FLTK's loop, so nothing blocks.

namespace forms::fltk {

namespace {

enum class Stage { kIdle, kWhole, kIncrements };

struct Reader {
  Display* display = nullptr;
  Window window = 0;
  Atom property = 0, incr = 0, utf8 = 0;
  Stage stage = Stage::kIdle;
  Atom target = 0;
  Atom selection = 0;
  std::string received;
  std::function<void(std::optional<std::string>)> done;
  unsigned answered = 0;
  std::chrono::steady_clock::time_point deadline;
};

Reader reader;

// Latin-1 (the STRING target) as UTF-8: each byte is its own code point.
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

void OnSilence(void*);

// Each request has a window of its own, dropped when it ends: an owner still
// sending a request's increments after it was given up writes to nothing.
void DropWindow() {
  if (!reader.window) return;
  XDestroyWindow(reader.display, reader.window);
  XFlush(reader.display);
  reader.window = 0;
}

// Ends the request in hand, if any, and hands back its `done`.
std::function<void(std::optional<std::string>)> Stop() {
  Fl::remove_timeout(OnSilence);
  reader.stage = Stage::kIdle;
  DropWindow();
  reader.received.clear();
  return std::exchange(reader.done, nullptr);
}

void Finish(std::optional<std::string> text) {
  auto done = Stop();
  ++reader.answered;
  if (done) {
    if (text && reader.target != reader.utf8) text = Utf8FromLatin1(*text);
    RunHandler([&] { done(std::move(text)); });
  }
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

void Convert(Atom target) {
  reader.target = target;
  XDeleteProperty(reader.display, reader.window, reader.property);
  XConvertSelection(reader.display, reader.selection, target, reader.property, reader.window,
                    CurrentTime);
  XFlush(reader.display);
  Progress();
}

// The property's whole value, deleted as it is read (which is what asks the
// owner for the next increment). False when it is not there.
bool TakeProperty(std::string& value, Atom& type) {
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(reader.display, reader.window, reader.property, 0, LONG_MAX / 4, True,
                         AnyPropertyType, &type, &format, &count, &left, &data) != Success) {
    return false;
  }
  if (data) {
    value.assign(reinterpret_cast<const char*>(data), count * static_cast<unsigned long>(format / 8));
    XFree(data);
  } else {
    value.clear();
  }
  return type != None;
}

void OnSelectionNotify(const XSelectionEvent& event) {
  if (reader.stage != Stage::kWhole || event.requestor != reader.window ||
      event.selection != reader.selection) {
    return;
  }
  if (event.property == None) {
    // No UTF-8 offered: the older Latin-1 form, then nothing.
    if (reader.target == reader.utf8) {
      Convert(XA_STRING);
    } else {
      Finish(std::nullopt);
    }
    return;
  }
  std::string value;
  Atom type = None;
  if (!TakeProperty(value, type)) return Finish(std::nullopt);
  if (type == reader.incr) {
    // Deleting the property (done) starts the increments.
    reader.stage = Stage::kIncrements;
    reader.received.clear();
    Progress();
    return;
  }
  Finish(std::move(value));
}

void OnPropertyNotify(const XPropertyEvent& event) {
  if (reader.stage != Stage::kIncrements || event.window != reader.window ||
      event.atom != reader.property || event.state != PropertyNewValue) {
    return;
  }
  std::string chunk;
  Atom type = None;
  if (!TakeProperty(chunk, type)) return;
  if (chunk.empty()) return Finish(std::exchange(reader.received, {}));
  reader.received += chunk;
  Progress();
}

void OnEvents(FL_SOCKET, void*) {
  // Xlib may have queued more than the socket shows; empty its queue each time.
  while (reader.display && XPending(reader.display) > 0) {
    XEvent event;
    XNextEvent(reader.display, &event);
    if (event.type == SelectionNotify) OnSelectionNotify(event.xselection);
    if (event.type == PropertyNotify) OnPropertyNotify(event.xproperty);
  }
}

bool Open() {
  if (reader.display) return true;
  if (!fl_display) return false;
  Display* display = XOpenDisplay(DisplayString(fl_display));
  if (!display) return false;
  reader.display = display;
  reader.property = XInternAtom(display, "VORELK_SELECTION", False);
  reader.incr = XInternAtom(display, "INCR", False);
  reader.utf8 = XInternAtom(display, "UTF8_STRING", False);
  Fl::add_fd(ConnectionNumber(display), FL_READ, OnEvents);
  return true;
}

}  // namespace

void RequestSelectionText(Selection selection,
                          std::function<void(std::optional<std::string>)> done) {
  CancelSelectionRequest();
  if (!Open()) {
    done(std::nullopt);
    return;
  }
  reader.selection = selection == Selection::kClipboard
                         ? XInternAtom(reader.display, "CLIPBOARD", False)
                         : XA_PRIMARY;
  reader.window = XCreateSimpleWindow(reader.display, DefaultRootWindow(reader.display), 0, 0, 1, 1,
                                      0, 0, 0);
  XSelectInput(reader.display, reader.window, PropertyChangeMask);
  reader.done = std::move(done);
  reader.stage = Stage::kWhole;
  // The program may have just taken the selection itself (a copy in the same
  // turn of the loop); the server must see that before it sees this request,
  // or it finds no owner, or the one before.
  XFlush(fl_display);
  Convert(reader.utf8);
  Fl::add_timeout(kSelectionSilenceSeconds, OnSilence);
}

void CancelSelectionRequest() { Stop(); }

bool SelectionRequestPending() { return reader.stage != Stage::kIdle; }

unsigned SelectionRequestsAnswered() { return reader.answered; }

}  // namespace forms::fltk

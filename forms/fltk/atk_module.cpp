/* atk_module.cpp -- the accessibility module: ATK's root and key listeners, GLib inside FLTK's loop, and change events */
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <atk-bridge.h>
#include <atk/atk.h>

#include <algorithm>
#include <map>
#include <vector>

#include "forms/fltk/accessibility.h"
#include "forms/fltk/atk_objects.h"

namespace forms::fltk::accessibility {

namespace {

// --- ATK's utility class: the root, the toolkit, key listeners -------------------

struct KeyListener {
  guint id;
  AtkKeySnoopFunc function;
  gpointer data;
};
std::vector<KeyListener> key_listeners;
guint next_key_listener = 1;

AtkObject* GetRoot() { return ATK_OBJECT(Root()); }
const gchar* GetToolkitName() { return "FLTK"; }
const gchar* GetToolkitVersion() {
  static const std::string version = std::to_string(Fl::api_version());
  return version.c_str();
}

guint AddKeyListener(AtkKeySnoopFunc function, gpointer data) {
  key_listeners.push_back({next_key_listener, function, data});
  return next_key_listener++;
}

void RemoveKeyListener(guint id) {
  key_listeners.erase(std::remove_if(key_listeners.begin(), key_listeners.end(),
                                     [id](const KeyListener& l) { return l.id == id; }),
                      key_listeners.end());
}

// Every key goes to ATK's listeners first (a screen reader echoes keys from
// them, and may take some for itself), then to FLTK.
int Dispatch(int event, Fl_Window* window) {
  if ((event == FL_KEYDOWN || event == FL_KEYUP) && !key_listeners.empty()) {
    AtkKeyEventStruct key{};
    key.type = event == FL_KEYDOWN ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    key.keyval = static_cast<guint>(Fl::event_key());
    if (Fl::event_length() > 0) {
      // The character typed, not the key's unshifted one.
      const gunichar c = g_utf8_get_char_validated(Fl::event_text(), Fl::event_length());
      if (c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) && c >= 0x20) {
        key.keyval = c < 0x100 ? c : (c | 0x01000000);  // X keysyms of Unicode characters
      }
    }
    key.string = const_cast<gchar*>(Fl::event_text() ? Fl::event_text() : "");
    key.length = Fl::event_length();
    if (fl_xevent && (fl_xevent->type == KeyPress || fl_xevent->type == KeyRelease)) {
      key.state = fl_xevent->xkey.state;
      key.keycode = static_cast<guint16>(fl_xevent->xkey.keycode);
      key.timestamp = static_cast<guint32>(fl_xevent->xkey.time);
    }
    bool consumed = false;
    for (const KeyListener& listener : std::vector<KeyListener>(key_listeners)) {
      consumed = listener.function(&key, listener.data) || consumed;
    }
    if (consumed) return 1;
  }
  return Fl::handle_(event, window);
}

void SetUpUtility() {
  auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = GetRoot;
  util->get_toolkit_name = GetToolkitName;
  util->get_toolkit_version = GetToolkitVersion;
  util->add_key_event_listener = AddKeyListener;
  util->remove_key_event_listener = RemoveKeyListener;
}

// --- GLib's main context, run from FLTK's loop -----------------------------------
//
// The bridge talks on the accessibility bus through GLib's default context.
// Its descriptors and its next timeout are handed to FLTK, so that an idle
// program sleeps in FLTK's own wait; ready sources are dispatched once per turn
// of FLTK's loop.

std::map<int, int> watched_fds;  // descriptor -> FL_READ | FL_WRITE | FL_EXCEPT

void OnDescriptor(int, void*) {
  // Nothing here: FLTK's wait returns, and the next turn's check dispatches.
}

void OnGlibTimeout(void*);

void WatchDescriptors(const std::vector<GPollFD>& fds) {
  std::map<int, int> wanted;
  for (const GPollFD& fd : fds) {
    int when = 0;
    if (fd.events & (G_IO_IN | G_IO_HUP | G_IO_ERR)) when |= FL_READ;
    if (fd.events & G_IO_OUT) when |= FL_WRITE;
    if (fd.events & G_IO_PRI) when |= FL_EXCEPT;
    if (when) wanted[fd.fd] |= when;
  }
  for (const auto& [fd, when] : watched_fds) {
    auto it = wanted.find(fd);
    if (it == wanted.end() || it->second != when) Fl::remove_fd(fd);
  }
  for (const auto& [fd, when] : wanted) {
    auto it = watched_fds.find(fd);
    if (it == watched_fds.end() || it->second != when) Fl::add_fd(fd, when, OnDescriptor);
  }
  watched_fds = std::move(wanted);
}

void Track();

void Pump() {
  static bool pumping = false;
  static std::vector<GPollFD> fds(16);
  if (pumping) return;
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) return;
  pumping = true;
  constexpr int kMaxRounds = 64;  // a source that stays ready must not hold FLTK's loop
  gint timeout = -1;
  int n = 0;
  int round = 0;
  for (; round < kMaxRounds; ++round) {
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    fds.resize(fds.capacity());
    while ((n = g_main_context_query(context, priority, &timeout, fds.data(),
                                     static_cast<gint>(fds.size()))) > static_cast<int>(fds.size())) {
      fds.resize(static_cast<std::size_t>(n));
    }
    fds.resize(static_cast<std::size_t>(n));
    g_poll(fds.data(), static_cast<guint>(n), 0);
    if (!g_main_context_check(context, priority, fds.data(), n)) break;
    g_main_context_dispatch(context);
    // What the calls just answered changed (a text set, the focus moved) is
    // told now, and written out by the next round: FLTK's loop may sleep until
    // a far timer before its next turn would compare again.
    Track();
  }
  g_main_context_release(context);
  pumping = false;
  WatchDescriptors(fds);
  Fl::remove_timeout(OnGlibTimeout);
  if (round == kMaxRounds) timeout = 0;
  if (timeout >= 0) Fl::add_timeout(timeout / 1000.0, OnGlibTimeout);
}

// --- Change events ---------------------------------------------------------------
//
// FLTK says nothing when a widget changes: once per turn of its loop, what the
// objects last told is compared with the widgets, and the differences are sent.

AtkObject* focused_object = nullptr;  // a reference of ours, or null

bool AsObjectAlive(AtkObject* object) {
  auto* a = reinterpret_cast<Accessible*>(object);
  return a->kind == Kind::Root || a->widget;
}

void SetFocused(Accessible* object) {
  if (ATK_OBJECT(object) == focused_object) return;
  if (focused_object) {
    if (AsObjectAlive(focused_object)) atk_object_notify_state_change(focused_object, ATK_STATE_FOCUSED, FALSE);
    g_object_unref(focused_object);
    focused_object = nullptr;
  }
  if (object) {
    focused_object = ATK_OBJECT(g_object_ref(object));
    object->seen->focused = true;
    atk_object_notify_state_change(focused_object, ATK_STATE_FOCUSED, TRUE);
  }
}

void TrackWindows() {
  std::vector<Fl_Window*> shown;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (!w->parent() && w->shown() && w->visible()) shown.push_back(w);
  }
  auto& windows = RootWindows();
  AtkObject* root = ATK_OBJECT(Root());
  for (std::size_t i = windows.size(); i-- > 0;) {
    Accessible* window = windows[i];
    if (window->widget && std::find(shown.begin(), shown.end(), window->widget) != shown.end()) continue;
    windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
    if (window->seen->active) g_signal_emit_by_name(window, "deactivate");
    g_signal_emit_by_name(root, "children-changed::remove", static_cast<guint>(i), window);
    g_signal_emit_by_name(window, "destroy");
    atk_object_notify_state_change(ATK_OBJECT(window), ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(window);
  }
  // Oldest first: FLTK lists the newest window first.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    Accessible* window = ObjectFor(*it);
    if (std::find(windows.begin(), windows.end(), window) != windows.end()) continue;
    g_object_ref(window);
    windows.push_back(window);
    window->seen->active = false;
    g_signal_emit_by_name(root, "children-changed::add", static_cast<guint>(windows.size() - 1), window);
    g_signal_emit_by_name(window, "create");
  }
  for (Accessible* window : windows) {
    const bool active = IsActiveWindow(window->widget);
    if (active == window->seen->active) continue;
    window->seen->active = active;
    atk_object_notify_state_change(ATK_OBJECT(window), ATK_STATE_ACTIVE, active);
    g_signal_emit_by_name(window, active ? "activate" : "deactivate");
  }
}

void TrackText(Accessible* field) {
  Seen& seen = *field->seen;
  const std::string now = FieldUtf8(field->widget);
  if (now != seen.text) {
    // Only what differs is sent: what is alike at each end stayed.
    std::size_t head = 0;
    while (head < now.size() && head < seen.text.size() && now[head] == seen.text[head]) ++head;
    while (head > 0 && (static_cast<unsigned char>(now[head]) & 0xC0) == 0x80) --head;
    std::size_t tail = 0;
    while (tail < now.size() - head && tail < seen.text.size() - head &&
           now[now.size() - 1 - tail] == seen.text[seen.text.size() - 1 - tail]) {
      ++tail;
    }
    while (tail > 0 && (static_cast<unsigned char>(now[now.size() - tail]) & 0xC0) == 0x80) --tail;
    const gint at = static_cast<gint>(g_utf8_strlen(now.data(), static_cast<gssize>(head)));
    const std::string removed = seen.text.substr(head, seen.text.size() - head - tail);
    const std::string inserted = now.substr(head, now.size() - head - tail);
    seen.text = now;
    if (!removed.empty()) {
      g_signal_emit_by_name(field, "text-remove", at,
                            static_cast<gint>(g_utf8_strlen(removed.data(), static_cast<gssize>(removed.size()))),
                            removed.c_str());
    }
    if (!inserted.empty()) {
      g_signal_emit_by_name(field, "text-insert", at,
                            static_cast<gint>(g_utf8_strlen(inserted.data(), static_cast<gssize>(inserted.size()))),
                            inserted.c_str());
    }
  }
  const int caret = FieldCaret(field->widget);
  if (caret != seen.caret) {
    seen.caret = caret;
    g_signal_emit_by_name(field, "text-caret-moved", caret);
  }
}

void Track() {
  TrackWindows();
  Fl_Widget* focus = Fl::focus();
  SetFocused(focus && KindOf(focus) != Kind::Hidden && focus->top_window() ? ObjectFor(focus) : nullptr);
  for (Accessible* object : AllObjects()) {
    if (!object->widget) continue;
    if (object->kind == Kind::RadioButton) {
      const bool checked = static_cast<Fl_Button*>(object->widget)->value() != 0;
      if (checked != object->seen->checked) {
        object->seen->checked = checked;
        atk_object_notify_state_change(ATK_OBJECT(object), ATK_STATE_CHECKED, checked);
      }
    } else if (object->kind == Kind::Field) {
      TrackText(object);
    }
  }
  ForgetDeadObjects();
}

// Each turn of FLTK's loop, and whenever GLib's next timeout is due. Widgets
// are compared before any call from the bus is answered, so that a call never
// meets a widget deleted since the last turn under a stale object.
void OnLoopTurn(void*) {
  Track();
  Pump();
}

void OnGlibTimeout(void*) { OnLoopTurn(nullptr); }

}  // namespace

}  // namespace forms::fltk::accessibility

extern "C" __attribute__((visibility("default"))) bool vorelk_accessibility_start(
    const forms::fltk::accessibility::Host& host) {
  using namespace forms::fltk::accessibility;
  SetHost(host);
  // The types and the root are there before the bridge looks for them.
  RegisterTypes();
  SetUpUtility();
  Root();
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return false;
  Fl::event_dispatch(Dispatch);
  Fl::add_check(OnLoopTurn);
  OnLoopTurn(nullptr);
  return true;
}

/* atk_module.cpp -- the accessibility module: ATK's root and key listeners, GLib inside FLTK's loop, and change events */
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <atk-bridge.h>
#include <atk/atk.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "forms/fltk/a11y/atk_objects.h"
#include "forms/fltk/a11y/module.h"
#include "forms/text.h"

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
bool ListenersTakeKey(int event) {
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
    // A key is named as GTK names it: by the character it typed when that is
    // one that shows (or Ctrl is held), otherwise by its key symbol ("Tab",
    // "Return", "space", "BackSpace"), which is what a screen reader echoes.
    static std::string name;
    const char* text = Fl::event_text() ? Fl::event_text() : "";
    const int length = std::max(Fl::event_length(), 0);
    const gunichar typed = length > 0 ? g_utf8_get_char_validated(text, length) : static_cast<gunichar>(-1);
    const bool shows = typed != static_cast<gunichar>(-1) && typed != static_cast<gunichar>(-2) &&
                       g_unichar_isgraph(typed);
    if (shows || (length > 0 && (Fl::event_state() & FL_CTRL))) {
      name.assign(text, static_cast<std::size_t>(length));
    } else {
      const char* symbol = XKeysymToString(static_cast<KeySym>(Fl::event_key()));
      name = symbol ? symbol : "";
    }
    key.string = name.data();
    key.length = static_cast<gint>(name.size());
    if (fl_xevent && (fl_xevent->type == KeyPress || fl_xevent->type == KeyRelease)) {
      key.state = fl_xevent->xkey.state;
      key.keycode = static_cast<guint16>(fl_xevent->xkey.keycode);
      key.timestamp = static_cast<guint32>(fl_xevent->xkey.time);
    }
    bool consumed = false;
    for (const KeyListener& listener : std::vector<KeyListener>(key_listeners)) {
      consumed = listener.function(&key, listener.data) || consumed;
    }
    return consumed;
  }
  return false;
}

int Dispatch(int event, Fl_Window* window) {
  // A failure among the listeners costs them this key, not FLTK.
  bool taken = false;
  try {
    taken = ListenersTakeKey(event);
  } catch (...) {
  }
  return taken ? 1 : Fl::handle_(event, window);
}

// The bridge listens to ATK's signals only once a screen reader is there: what
// was told before then went nowhere. When it starts listening to windows, the
// window that is active and the control that has the focus are told again, as
// a window just activated would tell them.
guint (*add_global_listener)(GSignalEmissionHook, const gchar*) = nullptr;
bool retell_pending = false;

guint AddGlobalListener(GSignalEmissionHook listener, const gchar* event_type) {
  const guint id = add_global_listener ? add_global_listener(listener, event_type) : 0;
  if (id && event_type && std::strstr(event_type, "AtkWindow:activate")) retell_pending = true;
  return id;
}

void SetUpUtility() {
  auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  add_global_listener = util->add_global_event_listener;
  util->add_global_event_listener = Guarded<AddGlobalListener>;
  util->get_root = Guarded<GetRoot>;
  util->get_toolkit_name = Guarded<GetToolkitName>;
  util->get_toolkit_version = Guarded<GetToolkitVersion>;
  util->add_key_event_listener = Guarded<AddKeyListener>;
  util->remove_key_event_listener = Guarded<RemoveKeyListener>;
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

std::vector<GPollFD> fds(16);  // the context's descriptors, as last asked

// Dispatches what is ready, round after round, and sets `timeout` to GLib's
// next one (0 when sources were still ready after the last round).
void DispatchReady(GMainContext* context, gint& timeout) {
  constexpr int kMaxRounds = 64;  // a source that stays ready must not hold FLTK's loop
  int n = 0;
  for (int round = 0; round < kMaxRounds; ++round) {
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    fds.resize(fds.capacity());
    while ((n = g_main_context_query(context, priority, &timeout, fds.data(),
                                     static_cast<gint>(fds.size()))) > static_cast<int>(fds.size())) {
      fds.resize(static_cast<std::size_t>(n));
    }
    fds.resize(static_cast<std::size_t>(std::max(n, 0)));
    g_poll(fds.data(), static_cast<guint>(fds.size()), 0);
    if (!g_main_context_check(context, priority, fds.data(), static_cast<gint>(fds.size()))) return;
    g_main_context_dispatch(context);
    // What the calls just answered changed (a text set, the focus moved) is
    // told now, and written out by the next round: FLTK's loop may sleep until
    // a far timer before its next turn would compare again.
    Track();
  }
  timeout = 0;
}

void Pump() {
  static bool pumping = false;
  if (pumping) return;
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) return;
  // Released and no longer pumping however the rounds end: the next turn of
  // FLTK's loop pumps again.
  struct Turn {
    GMainContext* context;
    ~Turn() {
      g_main_context_release(context);
      pumping = false;
    }
  };
  gint timeout = -1;
  {
    pumping = true;
    const Turn turn{context};
    DispatchReady(context, timeout);
  }
  WatchDescriptors(fds);
  Fl::remove_timeout(OnGlibTimeout);
  if (timeout >= 0) Fl::add_timeout(timeout / 1000.0, OnGlibTimeout);
}

// --- Change events ---------------------------------------------------------------
//
// FLTK says nothing when most widgets change: once per turn of its loop, what
// the objects last told (focus, windows, options, carets) is compared with the
// widgets, and the differences are sent; each compare costs the same whatever
// a field holds. A field tells of its text itself.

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

// A field's text: its notices keep the object's copy and send the events as
// each change is made. A field deleted or never seen has no object to tell.
void EmitTextChange(Accessible* field, const char* signal, int at, std::string_view ansi) {
  if (ansi.empty()) return;
  const std::string utf8 = Utf8FromAnsi(ansi);
  g_signal_emit_by_name(field, signal, at, static_cast<gint>(ansi.size()), utf8.c_str());
}

void TextChanged(Fl_Widget& widget, const TextChange& told) {
  Accessible* field = FindObject(&widget);
  auto* in = dynamic_cast<Fl_Input_*>(&widget);
  if (!field || field->kind != Kind::Field || !in) return;
  FieldText& text = field->seen->text;
  const std::string_view now(in->value(), static_cast<std::size_t>(std::max(in->size(), 0)));
  const std::optional<OwnChange> own = OwnChangeIn(&widget);
  const TextChange change = told.start < 0 && own ? own->change : told;
  // 1. Where the range is known and agrees with both texts, only it is read.
  const auto old_size = static_cast<long long>(text.Utf8Size());
  const bool known = change.start >= 0 && change.removed >= 0 && change.inserted >= 0 &&
                     change.start + static_cast<long long>(change.removed) <= old_size &&
                     change.start + static_cast<long long>(change.inserted) <= static_cast<long long>(now.size()) &&
                     old_size - change.removed + change.inserted == static_cast<long long>(now.size());
  std::optional<std::string> converted;
  std::optional<std::string_view> inserted;
  if (known && own && told.start < 0) {
    inserted = own->ansi;  // the module's own change: its text is at hand
  } else if (known) {
    converted = AnsiFromUtf8(now.substr(static_cast<std::size_t>(change.start),
                                        static_cast<std::size_t>(change.inserted)));
    if (converted) inserted = *converted;
  }
  const auto start = static_cast<std::size_t>(std::max(change.start, 0));
  const int at = text.CharOffset(start);
  const int end = text.CharOffset(start + static_cast<std::size_t>(std::max(change.removed, 0)));
  // ... and both ends fall between characters.
  if (inserted && text.ByteOffset(static_cast<std::size_t>(at)) == start &&
      text.ByteOffset(static_cast<std::size_t>(end)) == start + static_cast<std::size_t>(change.removed)) {
    const std::string removed = text.Ansi().substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at));
    text.Replace(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at), *inserted);
    EmitTextChange(field, "text-remove", at, removed);
    EmitTextChange(field, "text-insert", at,
                   std::string_view(text.Ansi()).substr(static_cast<std::size_t>(at), inserted->size()));
    return;
  }
  // 2. Otherwise the whole text is read again, and what is alike at each end
  //    of the old and new copies stayed.
  const std::string before = text.Ansi();
  text.AssignUtf8(now);
  const std::string& after = text.Ansi();
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  EmitTextChange(field, "text-remove", static_cast<int>(head), before.substr(head, before.size() - head - tail));
  EmitTextChange(field, "text-insert", static_cast<int>(head), after.substr(head, after.size() - head - tail));
}

void OnTextChange(Fl_Widget& widget, const TextChange& change) noexcept {
  try {
    TextChanged(widget, change);
  } catch (...) {
    // The copy may be behind the field: the next turn sees the sizes differ.
  }
}

void TrackText(Accessible* field) {
  auto* in = static_cast<Fl_Input_*>(field->widget.get());
  Seen& seen = *field->seen;
  // A change no notice told (a size that no longer agrees) is read whole,
  // once: a copy that failed for want of memory waits for the next change.
  if (seen.text.Utf8Size() != static_cast<std::size_t>(std::max(in->size(), 0)) &&
      in->size() != seen.unread_size) {
    seen.unread_size = in->size();
    TextChanged(*in, TextChange{-1, 0, 0});
  }
  // The caret is compared in bytes; only a move is counted in characters.
  if (in->position() == seen.caret_byte) return;
  seen.caret_byte = in->position();
  const int caret = seen.text.CharOffset(static_cast<std::size_t>(std::max(seen.caret_byte, 0)));
  if (caret != seen.caret) {
    seen.caret = caret;
    g_signal_emit_by_name(field, "text-caret-moved", caret);
  }
}

void Retell() {
  if (!retell_pending) return;
  retell_pending = false;
  for (Accessible* window : RootWindows()) {
    if (!window->widget || !window->seen->active) continue;
    atk_object_notify_state_change(ATK_OBJECT(window), ATK_STATE_ACTIVE, TRUE);
    g_signal_emit_by_name(window, "activate");
  }
  if (focused_object && AsObjectAlive(focused_object)) {
    atk_object_notify_state_change(focused_object, ATK_STATE_FOCUSED, TRUE);
  }
}

// A notification is shown anew for each reading: hidden first if it still is.
void Announced(Fl_Widget& widget) {
  Accessible* notification = NotificationFor(&widget);
  Seen& seen = *notification->seen;
  seen.said = AnnouncedText(widget);
  if (seen.showing) atk_object_notify_state_change(ATK_OBJECT(notification), ATK_STATE_SHOWING, FALSE);
  seen.showing = true;
  atk_object_notify_state_change(ATK_OBJECT(notification), ATK_STATE_SHOWING, TRUE);
}

void OnAnnounce(Fl_Widget& widget) noexcept {
  try {
    Announced(widget);
  } catch (...) {
    // This reading is lost; the field and its text are as they were.
  }
}

// A control shown or hidden comes into or leaves its parent's children, as
// GTK's containers tell a child added or removed, and tells its own states.
// One control changes at a time: its place among the shown children is the
// one it takes or had.
void VisibilityChanged(Fl_Widget& widget) {
  if (KindOf(&widget) == Kind::Hidden) return;
  const bool visible = widget.visible() != 0;
  if (Accessible* object = FindObject(&widget)) {
    const bool showing = visible && widget.visible_r() && widget.top_window() && widget.top_window()->shown();
    atk_object_notify_state_change(ATK_OBJECT(object), ATK_STATE_VISIBLE, visible);
    atk_object_notify_state_change(ATK_OBJECT(object), ATK_STATE_SHOWING, showing);
  }
  // A parent no reader has met has no children to tell of.
  Accessible* parent = widget.parent() ? FindObject(widget.parent()) : nullptr;
  if (!parent) return;
  Fl_Group* group = widget.parent();
  const int at = group->find(&widget);
  guint index = 0;
  for (Fl_Widget* sibling : ExposedChildren(group)) {
    if (sibling == &widget || group->find(sibling) > at) break;
    ++index;
  }
  g_signal_emit_by_name(parent, visible ? "children-changed::add" : "children-changed::remove", index,
                        ObjectFor(&widget));
}

void OnVisibility(Fl_Widget& widget) noexcept {
  try {
    VisibilityChanged(widget);
  } catch (...) {
    // The reader reads the children again as it next walks them.
  }
}

// A picture's description changed: a reader on it says the new one.
void OnDescriptionChange(Fl_Widget& widget) noexcept {
  try {
    Accessible* picture = FindObject(&widget);
    if (picture && picture->kind == Kind::Picture) g_object_notify(G_OBJECT(picture), "accessible-description");
  } catch (...) {
    // This change goes untold; the description is read anew when asked.
  }
}

// A drop-down list's pick: its old and new items and the list's selection;
// its name is told again too, as GTK's combo box tells it.
void TrackPick(Accessible* combo) {
  const int picked = static_cast<Fl_Choice*>(combo->widget.get())->value();
  Seen& seen = *combo->seen;
  if (picked == seen.picked) return;
  const int was = seen.picked;
  seen.picked = picked;
  if (was >= 0) {
    if (Accessible* item = FindPart(combo->widget, Kind::MenuItem, static_cast<std::size_t>(was))) {
      atk_object_notify_state_change(ATK_OBJECT(item), ATK_STATE_SELECTED, FALSE);
    }
  }
  if (picked >= 0) {
    Accessible* item = PartFor(combo->widget, Kind::MenuItem, static_cast<std::size_t>(picked));
    atk_object_notify_state_change(ATK_OBJECT(item), ATK_STATE_SELECTED, TRUE);
  }
  g_signal_emit_by_name(PartFor(combo->widget, Kind::Menu, 0), "selection-changed");
  g_signal_emit_by_name(combo, "selection-changed");
  g_object_notify(G_OBJECT(combo), "accessible-name");
}

// A line view's current row, told as its active descendant while the view has
// the focus (a screen reader reads it then), and when the focus comes to it.
void TrackCurrentRow(Accessible* view, bool focus_came) {
  const std::optional<LineViewState> state = LineViewOf(view->widget);
  if (!state) return;
  Seen& seen = *view->seen;
  const bool moved = state->current != seen.current || state->generation != seen.generation;
  const std::size_t was = seen.current;
  seen.current = state->current;
  seen.generation = state->generation;
  if ((!moved && !focus_came) || Fl::focus() != view->widget || state->count == 0) return;
  // ATK counts rows in an int.
  if (state->current > static_cast<std::size_t>(INT_MAX)) return;
  if (moved) {
    if (Accessible* old = FindPart(view->widget, Kind::Row, was)) {
      atk_object_notify_state_change(ATK_OBJECT(old), ATK_STATE_FOCUSED, FALSE);
    }
  }
  Accessible* row = PartFor(view->widget, Kind::Row, state->current);
  HoldCurrentRow(view, row);
  g_signal_emit_by_name(view, "active-descendant-changed", row);
  atk_object_notify_state_change(ATK_OBJECT(row), ATK_STATE_FOCUSED, TRUE);
}

void Track() {
  TrackWindows();
  Fl_Widget* focus = Fl::focus();
  AtkObject* focused_before = focused_object;
  SetFocused(focus && KindOf(focus) != Kind::Hidden && focus->top_window() ? ObjectFor(focus) : nullptr);
  const bool focus_moved = focused_object != focused_before;
  Retell();
  for (Accessible* object : AllObjects()) {
    if (!object->widget) continue;
    // A control disabled or enabled again is told, as GTK tells a widget's
    // sensitivity: readers keep states, and would say the stale one.
    const bool enabled = object->widget->active_r() != 0;
    if (enabled != object->seen->enabled) {
      object->seen->enabled = enabled;
      atk_object_notify_state_change(ATK_OBJECT(object), ATK_STATE_ENABLED, enabled);
      atk_object_notify_state_change(ATK_OBJECT(object), ATK_STATE_SENSITIVE, enabled);
    }
    if (object->kind == Kind::ComboBox) {
      TrackPick(object);
    } else if (object->kind == Kind::LineView) {
      TrackCurrentRow(object, focus_moved && ATK_OBJECT(object) == focused_object);
    } else if (object->kind == Kind::RadioButton || object->kind == Kind::CheckBox) {
      const bool checked = static_cast<Fl_Button*>(object->widget.get())->value() != 0;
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
  try {
    Track();
    Pump();
  } catch (...) {
    // This turn's events are lost; the next turn compares again.
  }
}

void OnGlibTimeout(void*) { OnLoopTurn(nullptr); }

}  // namespace

}  // namespace forms::fltk::accessibility

extern "C" __attribute__((visibility("default"))) bool vorelk_accessibility_start(
    const forms::fltk::accessibility::Host& host) {
  using namespace forms::fltk::accessibility;
  try {
    SetHost(host);
    // The types and the root are there before the bridge looks for them.
    RegisterTypes();
    SetUpUtility();
    Root();
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return false;
    if (host.listen_to_fields) host.listen_to_fields(OnTextChange);
    if (host.listen_to_announcements) host.listen_to_announcements(OnAnnounce);
    if (host.listen_to_visibility) host.listen_to_visibility(OnVisibility);
    if (host.listen_to_pictures) host.listen_to_pictures(OnDescriptionChange);
    Fl::event_dispatch(Dispatch);
    Fl::add_check(OnLoopTurn);
    OnLoopTurn(nullptr);
    return true;
  } catch (...) {
    return false;
  }
}

/* atk_objects.h -- the accessible objects that stand for FLTK widgets (inside the accessibility module) */
#ifndef VORELK_FORMS_FLTK_A11Y_ATK_OBJECTS_H
#define VORELK_FORMS_FLTK_A11Y_ATK_OBJECTS_H

#include <atk/atk.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "forms/fltk/a11y/field_text.h"
#include "forms/fltk/a11y/module.h"
#include "forms/fltk/watched.h"

class Fl_Widget;

namespace forms::fltk::accessibility {

// Every function GLib, ATK or the bridge calls back is registered through
// Guarded: an exception never unwinds through their C frames. The call fails
// alone and answers `kOnFailure` (or a zero, false or null).
template <auto F, auto... kOnFailure>
struct Guard;
template <class R, class... A, R (*F)(A...), auto... kOnFailure>
struct Guard<F, kOnFailure...> {
  static R Call(A... args) noexcept {
    try {
      return F(args...);
    } catch (...) {
      if constexpr (!std::is_void_v<R>) return R{kOnFailure...};
    }
  }
};
template <auto F, auto... kOnFailure>
constexpr auto Guarded = &Guard<F, kOnFailure...>::Call;

// A Notification stands for a field whose text the program has read out: it
// is shown (as a desktop's notification is) each time, wherever the focus is.
//
// A drop-down list (ComboBox) holds a Menu of MenuItems, and a line view
// (LineView) its Rows: these parts stand for no widget of their own, and are
// made only when asked for.
enum class Kind {
  Root, Window, Panel, Label, RadioButton, CheckBox, Button, Field, ComboBox, Menu, MenuItem,
  LineView, Row, Picture, Notification, Hidden
};

struct Accessible;

// What an accessible object last told about its widget, so that only the
// differences are sent.
struct Seen {
  std::string name;
  bool checked = false;
  bool enabled = true;  // told as enabled and sensitive
  bool focused = false;
  bool active = false;
  FieldText text;      // a field's, kept by its change notices
  int caret_byte = 0;  // in FLTK's UTF-8, compared each turn
  int caret = 0;       // in characters, as told
  int unread_size = -1;  // the field's size when its text could not be copied
  std::string said;      // a notification's text
  bool showing = false;  // a notification's, since its first time
  std::size_t index = 0;  // a part's place in its widget: an item's, a row's
  int picked = -1;        // a drop-down list's item
  std::size_t current = 0;       // a line view's current line
  unsigned long generation = 0;  // and its lines
  Accessible* current_row = nullptr;  // a line view's, held while current
  Fl_Widget* part_of = nullptr;  // a part's widget as made, its key among the parts (never read through)
};

// One accessible object per widget (and one root for the program). `widget`
// is watched by FLTK: it turns null when the widget is deleted, and the object
// then answers as defunct. A part's `widget` is the widget it belongs to.
struct Accessible {
  AtkObject parent;
  WatchedWidget widget;
  Kind kind;
  Seen* seen;
};

// How a widget is shown to assistive technology; Hidden ones are left out of
// the tree (a window's resize anchor, an unlabelled box).
Kind KindOf(Fl_Widget* widget);

// The object for `widget`, made on first use and kept while the widget lives;
// the caller does not own it.
Accessible* ObjectFor(Fl_Widget* widget);
// The program's root object, whose children are the shown top-level windows.
Accessible* Root();
// The top-level windows the root shows, in the order they appeared.
std::vector<Accessible*>& RootWindows();
// The notification that reads out `field`'s text, made on first use.
Accessible* NotificationFor(Fl_Widget* field);
// The part `index` of `kind` (Menu, MenuItem, Row) of `widget`, made on first
// use. A drop-down list's menu and items are kept while the list lives; a row
// while something else holds it, or until a few thousand rows were made after
// it (a view's current row is held by the view).
Accessible* PartFor(Fl_Widget* widget, Kind kind, std::size_t index);
// The part made so far, or null.
Accessible* FindPart(Fl_Widget* widget, Kind kind, std::size_t index);
// The state of a line view, or nullopt for any other widget.
std::optional<LineViewState> LineViewOf(Fl_Widget* widget);
// A picture's description (Windows-1252), or null for any other widget.
const std::string* PictureDescription(Fl_Widget* widget);
// What a notification says for `widget`: a field's text, a label's caption.
std::string AnnouncedText(Fl_Widget& widget);
// Every object made so far for a widget (live or defunct).
std::vector<Accessible*> AllObjects();
// Drops the objects whose widget is gone, and what they held.
void ForgetDeadObjects();
// Holds `row` as `view`'s current row (null: none), letting the old one go.
void HoldCurrentRow(Accessible* view, Accessible* row);
// The children of `widget` that a screen reader meets: those shown, in order.
std::vector<Fl_Widget*> ExposedChildren(Fl_Widget* widget);
// Whether an action on `widget` may run now: its window is shown and no menu
// or box holds the user elsewhere (their loops would nest).
bool ActionAllowed(Fl_Widget* widget);

// The field rule from the program.
void SetHost(const Host& host);
// Registers the object types; done before the bridge starts.
void RegisterTypes();

// The object made for `widget`, or null when none is yet.
Accessible* FindObject(Fl_Widget* widget);
// The change the module itself is making in `field` now, if it is making one:
// FLTK tells it from inside that change, without the range. `ansi` is the text
// put in, in Windows-1252.
struct OwnChange {
  Fl_Widget* field;
  TextChange change;
  std::string_view ansi;
};
std::optional<OwnChange> OwnChangeIn(Fl_Widget* field);
// Whether the widget is the window that has the keyboard now.
bool IsActiveWindow(Fl_Widget* window);

}  // namespace forms::fltk::accessibility

#endif

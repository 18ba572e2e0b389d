/* atk_objects.cpp -- FLTK widgets as ATK objects: roles, names, states, and the Component, Action, Text and EditableText interfaces */
#include "forms/fltk/a11y/atk_objects.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <tuple>
#include <unordered_map>

#include "forms/text.h"

namespace forms::fltk::accessibility {

// Takes a part being finalized out of the parts alive.
void ForgetPart(Accessible* part);

namespace {

Host host{};

// --- Types --------------------------------------------------------------------
//
// One GType per set of interfaces, so that an object claims only what it does:
// every widget is a Component; buttons and options add Action; fields add Text
// and EditableText; top-level windows add Window (for its activate and create
// signals).

GType accessible_type = 0, action_type = 0, text_type = 0, window_type = 0, combo_type = 0,
      selection_type = 0, row_type = 0;
AtkObjectClass* parent_class = nullptr;

Accessible* AsAccessible(gpointer object) { return reinterpret_cast<Accessible*>(object); }
Fl_Widget* WidgetOf(gpointer object) { return AsAccessible(object)->widget; }

// FLTK reads '@' as a symbol mark; the form toolkit doubles it in captions.
std::string CaptionOf(const char* label) {
  std::string text;
  if (!label) return text;
  for (const char* p = label; *p; ++p) {
    text.push_back(*p);
    if (*p == '@' && p[1] == '@') ++p;
  }
  return text;
}

// A menu item's text: the drop-down list doubles '@' and '&' in it.
std::string ItemText(const char* label) {
  std::string text;
  if (!label) return text;
  for (const char* p = label; *p; ++p) {
    text.push_back(*p);
    if ((*p == '@' || *p == '&') && p[1] == *p) ++p;
  }
  return text;
}

bool IsPart(Kind kind) { return kind == Kind::Menu || kind == Kind::MenuItem || kind == Kind::Row; }

Fl_Choice* ChoiceOf(Fl_Widget* w) { return dynamic_cast<Fl_Choice*>(w); }

// A drop-down list's items (its menu array ends with an empty item).
int ItemCount(Fl_Choice* choice) { return choice ? std::max(choice->size() - 1, 0) : 0; }

// A field is named after the label just before it among its siblings, as a
// Windows field is named after the static text before it in the tab order.
std::string FieldName(Fl_Widget* field) {
  if (field->label() && *field->label()) return CaptionOf(field->label());
  Fl_Group* group = field->parent();
  if (!group) return {};
  for (int i = group->find(field) - 1; i >= 0; --i) {
    Fl_Widget* before = group->child(i);
    if (KindOf(before) == Kind::Label && before->visible()) return CaptionOf(before->label());
  }
  return {};
}

bool TakesFocus(Fl_Widget* w) {
  return w->visible_focus() && (dynamic_cast<Fl_Button*>(w) || dynamic_cast<Fl_Input_*>(w) || ChoiceOf(w) ||
                                LineViewOf(w) || KindOf(w) == Kind::Picture);
}

Fl_Input_* InputOf(gpointer object) { return dynamic_cast<Fl_Input_*>(WidgetOf(object)); }
FieldText& TextOf(gpointer object) { return AsAccessible(object)->seen->text; }

// --- Parts: a drop-down list's items, a line view's rows ---------------------------

// Counts the turns of FLTK's loop, between which a view's lines may change.
unsigned long turn = 0;

// A row longer than this is offered up to it, so that its offsets fit ATK's int.
constexpr std::size_t kMaxRowChars = std::size_t{1} << 24;

// The row text last read: a screen reader asks a row many questions in a row,
// each answered from one reading of its line. Read again in a later turn of
// FLTK's loop, which may have changed the lines.
struct RowReading {
  Fl_Widget* view = nullptr;
  std::size_t index = 0;
  unsigned long turn = 0;
  FieldText text;
};
RowReading reading;

// A row's text; null for a row past the last line or of a view gone.
const FieldText* RowText(Accessible* a) {
  if (a->kind != Kind::Row || !a->widget) return nullptr;
  const std::optional<LineViewState> view = LineViewOf(a->widget);
  if (!view || a->seen->index >= view->count) return nullptr;
  if (reading.view != a->widget || reading.index != a->seen->index || reading.turn != turn) {
    std::string line = host.line_view_line ? host.line_view_line(*a->widget, a->seen->index) : std::string();
    if (line.size() > kMaxRowChars) line.resize(kMaxRowChars);
    reading.view = nullptr;  // until the text is in
    reading.text.Replace(0, static_cast<std::size_t>(reading.text.Count()), line);
    reading.view = a->widget;
    reading.index = a->seen->index;
    reading.turn = turn;
  }
  return &reading.text;
}

bool RowOnScreen(const Accessible* a, const LineViewState& view) {
  return a->seen->index >= view.top && a->seen->index - view.top < view.shown;
}

// A list that manages its rows shows the rows on screen as its children, as
// GTK's lists do: what a reader asks of the list costs what the screen shows,
// however many lines there are. Child i is line top + i.
gint RowsOnScreen(const LineViewState& view) {
  if (view.top >= view.count) return 0;
  const std::size_t rows = std::min(view.shown, view.count - view.top);
  return static_cast<gint>(std::min(rows, static_cast<std::size_t>(INT_MAX)));
}

void PartStates(Accessible* a, AtkStateSet* states) {
  Fl_Widget* w = a->widget;
  const std::size_t index = a->seen->index;
  const std::optional<LineViewState> view = a->kind == Kind::Row ? LineViewOf(w) : std::nullopt;
  const bool gone = !w || (a->kind == Kind::MenuItem && index >= static_cast<std::size_t>(ItemCount(ChoiceOf(w)))) ||
                    (a->kind == Kind::Row && (!view || index >= view->count));
  if (gone) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return;
  }
  atk_state_set_add_state(states, ATK_STATE_VISIBLE);
  if (w->active_r()) {
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
  }
  if (a->kind == Kind::MenuItem) {
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    if (ChoiceOf(w)->value() == static_cast<int>(index)) atk_state_set_add_state(states, ATK_STATE_SELECTED);
  } else if (a->kind == Kind::Row) {
    const bool shown = w->visible_r() && w->top_window() && w->top_window()->shown();
    if (shown && RowOnScreen(a, *view)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (index == view->current) {
      atk_state_set_add_state(states, ATK_STATE_ACTIVE);
      if (Fl::focus() == w) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
  }
}

// --- AtkObject ------------------------------------------------------------------

const gchar* GetName(AtkObject* object) {
  Accessible* a = AsAccessible(object);
  Fl_Widget* w = a->widget;
  std::string& name = a->seen->name;
  if (a->kind == Kind::Root) {
    name = program_invocation_short_name;
  } else if (!w) {
    name.clear();
  } else if (a->kind == Kind::Field || a->kind == Kind::ComboBox || a->kind == Kind::LineView ||
             a->kind == Kind::Picture) {
    name = FieldName(w);
  } else if (a->kind == Kind::Notification) {
    // A field's reading is named as the field is; a label's says its caption
    // and needs no name.
    name = KindOf(w) == Kind::Field ? FieldName(w) : std::string();
  } else if (a->kind == Kind::Menu) {
    name.clear();
  } else if (a->kind == Kind::MenuItem) {
    Fl_Choice* choice = ChoiceOf(w);
    const auto index = static_cast<int>(std::min(a->seen->index, static_cast<std::size_t>(INT_MAX)));
    name = choice && index < ItemCount(choice) ? ItemText(choice->text(index)) : std::string();
  } else if (a->kind == Kind::Row) {
    const FieldText* text = RowText(a);
    name = text ? Utf8FromAnsi(text->Ansi()) : std::string();
  } else if (Fl_Widget* label = a->kind == Kind::Panel && host.label_of ? host.label_of(*w) : nullptr) {
    name = CaptionOf(label->label());
  } else {
    name = CaptionOf(w->label());
  }
  return name.c_str();
}

// A notification says its field's name, then the text it was told; a
// picture is described by its text equivalent.
const gchar* GetDescription(AtkObject* object) {
  Accessible* a = AsAccessible(object);
  if (a->kind == Kind::Picture) {
    const std::string* description = PictureDescription(a->widget);
    a->seen->said = description ? Utf8FromAnsi(*description) : std::string();
    return a->seen->said.c_str();
  }
  return a->kind == Kind::Notification && a->widget ? a->seen->said.c_str() : "";
}

// A panel named by a label is labelled by it, as a frame is by its caption;
// the label says it labels the panel.
AtkRelationSet* RefRelationSet(AtkObject* object) {
  AtkRelationSet* relations = parent_class->ref_relation_set(object);
  Accessible* a = AsAccessible(object);
  Fl_Widget* w = a->widget;
  if (!w || !host.label_of) return relations;
  if (a->kind == Kind::Panel) {
    if (Fl_Widget* label = host.label_of(*w)) {
      atk_relation_set_add_relation_by_type(relations, ATK_RELATION_LABELLED_BY, ATK_OBJECT(ObjectFor(label)));
    }
  } else if (a->kind == Kind::Label && w->parent() && host.label_of(*w->parent()) == w) {
    atk_relation_set_add_relation_by_type(relations, ATK_RELATION_LABEL_FOR, ATK_OBJECT(ObjectFor(w->parent())));
  }
  return relations;
}

AtkRole GetRole(AtkObject* object) {
  Accessible* a = AsAccessible(object);
  switch (a->kind) {
    case Kind::Root: return ATK_ROLE_APPLICATION;
    case Kind::Window: {
      // An open drop-down list's items are drawn in a window of their own,
      // modal too; the toolkit's other modal windows are its message boxes.
      Fl_Window* window = a->widget ? a->widget->as_window() : nullptr;
      if (window && (window->menu_window() || window->tooltip_window())) {
        return window->menu_window() ? ATK_ROLE_MENU : ATK_ROLE_TOOL_TIP;
      }
      return window && window->modal() ? ATK_ROLE_ALERT : ATK_ROLE_FRAME;
    }
    case Kind::Panel: return ATK_ROLE_PANEL;
    case Kind::Label: return ATK_ROLE_LABEL;
    case Kind::RadioButton: return ATK_ROLE_RADIO_BUTTON;
    case Kind::CheckBox: return ATK_ROLE_CHECK_BOX;
    case Kind::ComboBox: return ATK_ROLE_COMBO_BOX;
    case Kind::Menu: return ATK_ROLE_MENU;
    case Kind::MenuItem: return ATK_ROLE_MENU_ITEM;
    case Kind::LineView: return ATK_ROLE_LIST;
    case Kind::Row: return ATK_ROLE_LIST_ITEM;
    case Kind::Picture: return ATK_ROLE_IMAGE;
    case Kind::Button: return ATK_ROLE_PUSH_BUTTON;
    case Kind::Field: return ATK_ROLE_ENTRY;
    case Kind::Notification: return ATK_ROLE_NOTIFICATION;
    case Kind::Hidden: break;
  }
  return ATK_ROLE_UNKNOWN;
}

AtkObject* GetParent(AtkObject* object) {
  Accessible* a = AsAccessible(object);
  if (a->kind == Kind::Root || !a->widget) return nullptr;
  if (a->kind == Kind::Window) return ATK_OBJECT(Root());
  if (a->kind == Kind::Notification) {
    Fl_Window* window = a->widget->top_window();
    return window ? ATK_OBJECT(ObjectFor(window)) : nullptr;
  }
  if (a->kind == Kind::Menu || a->kind == Kind::Row) return ATK_OBJECT(ObjectFor(a->widget));
  if (a->kind == Kind::MenuItem) return ATK_OBJECT(PartFor(a->widget, Kind::Menu, 0));
  Fl_Group* parent = a->widget->parent();
  return parent ? ATK_OBJECT(ObjectFor(parent)) : nullptr;
}

gint GetNChildren(AtkObject* object) {
  Accessible* a = AsAccessible(object);
  if (a->kind == Kind::Root) return static_cast<gint>(RootWindows().size());
  switch (a->kind) {
    case Kind::Notification:
    case Kind::MenuItem:
    case Kind::Row: return 0;
    case Kind::ComboBox: return a->widget ? 1 : 0;
    case Kind::Menu: return ItemCount(ChoiceOf(a->widget));
    case Kind::LineView: {
      const std::optional<LineViewState> view = LineViewOf(a->widget);
      return view ? RowsOnScreen(*view) : 0;
    }
    default: return static_cast<gint>(ExposedChildren(a->widget).size());
  }
}

AtkObject* RefChild(AtkObject* object, gint index) {
  Accessible* a = AsAccessible(object);
  Accessible* child = nullptr;
  if (a->kind == Kind::Root) {
    if (index >= 0 && index < static_cast<gint>(RootWindows().size())) child = RootWindows()[index];
  } else if (a->kind == Kind::LineView) {
    const std::optional<LineViewState> view = LineViewOf(a->widget);
    if (view && index >= 0 && index < RowsOnScreen(*view)) {
      child = PartFor(a->widget, Kind::Row, view->top + static_cast<std::size_t>(index));
    }
  } else if (a->kind == Kind::ComboBox || a->kind == Kind::Menu) {
    if (a->widget && index >= 0 && index < GetNChildren(object)) {
      const Kind part = a->kind == Kind::ComboBox ? Kind::Menu : Kind::MenuItem;
      child = PartFor(a->widget, part, static_cast<std::size_t>(index));
    }
  } else if (IsPart(a->kind)) {
    return nullptr;
  } else {
    const std::vector<Fl_Widget*> children = ExposedChildren(a->widget);
    if (index >= 0 && index < static_cast<gint>(children.size())) child = ObjectFor(children[index]);
  }
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

gint GetIndexInParent(AtkObject* object) {
  Accessible* a = AsAccessible(object);
  // A notification is not among its window's children: it is only ever told of.
  if (a->kind == Kind::Root || a->kind == Kind::Notification || !a->widget) return -1;
  // A row's place is among the rows on screen; off screen it has none.
  if (a->kind == Kind::Row) {
    const std::optional<LineViewState> view = LineViewOf(a->widget);
    return view && RowOnScreen(a, *view) && a->seen->index < view->count
               ? static_cast<gint>(a->seen->index - view->top)
               : -1;
  }
  // A part's index is below its parent's count, itself an int.
  if (IsPart(a->kind)) return static_cast<gint>(std::min(a->seen->index, static_cast<std::size_t>(INT_MAX)));
  if (a->kind == Kind::Window) {
    auto& windows = RootWindows();
    auto it = std::find(windows.begin(), windows.end(), a);
    return it == windows.end() ? -1 : static_cast<gint>(it - windows.begin());
  }
  const std::vector<Fl_Widget*> siblings = ExposedChildren(a->widget->parent());
  auto it = std::find(siblings.begin(), siblings.end(), a->widget);
  return it == siblings.end() ? -1 : static_cast<gint>(it - siblings.begin());
}

AtkStateSet* RefStateSet(AtkObject* object) {
  AtkStateSet* states = parent_class->ref_state_set(object);
  Accessible* a = AsAccessible(object);
  Fl_Widget* w = a->widget;
  if (a->kind == Kind::Root) return states;
  if (!w) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  if (a->kind == Kind::Notification) {
    if (a->seen->showing) {
      atk_state_set_add_state(states, ATK_STATE_VISIBLE);
      atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    return states;
  }
  if (IsPart(a->kind)) {
    PartStates(a, states);
    return states;
  }
  if (w->visible()) atk_state_set_add_state(states, ATK_STATE_VISIBLE);
  if (w->visible_r() && w->top_window() && w->top_window()->shown()) {
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
  if (w->active_r()) {
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
  }
  if (TakesFocus(w)) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
  if (Fl::focus() == w) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  switch (a->kind) {
    case Kind::Window:
      if (IsActiveWindow(w)) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
      if (w->as_window()->modal()) {
        atk_state_set_add_state(states, ATK_STATE_MODAL);
      } else {
        atk_state_set_add_state(states, ATK_STATE_RESIZABLE);
      }
      break;
    case Kind::CheckBox:
    case Kind::RadioButton:
      atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
      if (static_cast<Fl_Button*>(w)->value()) atk_state_set_add_state(states, ATK_STATE_CHECKED);
      break;
    case Kind::Field:
      if (!static_cast<Fl_Input_*>(w)->readonly()) atk_state_set_add_state(states, ATK_STATE_EDITABLE);
      atk_state_set_add_state(states, ATK_STATE_SINGLE_LINE);
      atk_state_set_add_state(states, ATK_STATE_SELECTABLE_TEXT);
      break;
    case Kind::LineView:
      atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
      break;
    default:
      break;
  }
  return states;
}

void Finalize(GObject* object) {
  Accessible* a = AsAccessible(object);
  if (a->seen) {
    if (IsPart(a->kind)) ForgetPart(a);
    HoldCurrentRow(a, nullptr);
  }
  delete a->seen;
  a->widget.~WatchedWidget();
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

void AccessibleClassInit(gpointer klass, gpointer) {
  parent_class = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = Guarded<GetName>;
  atk->get_role = Guarded<GetRole, ATK_ROLE_UNKNOWN>;
  atk->get_parent = Guarded<GetParent>;
  atk->get_n_children = Guarded<GetNChildren>;
  atk->ref_child = Guarded<RefChild>;
  atk->get_index_in_parent = Guarded<GetIndexInParent, -1>;
  atk->ref_state_set = Guarded<RefStateSet>;
  atk->get_description = Guarded<GetDescription>;
  atk->ref_relation_set = Guarded<RefRelationSet>;
  G_OBJECT_CLASS(klass)->finalize = Guarded<Finalize>;
}

void AccessibleInit(GTypeInstance* instance, gpointer) {
  Accessible* a = AsAccessible(instance);
  // GLib's memory, zeroed: the watched pointer is made in it, and ended by Finalize.
  new (&a->widget) WatchedWidget();
  a->kind = Kind::Hidden;
  // GLib calls this: a failure leaves no Seen, which ObjectFor and Root check.
  try {
    a->seen = new Seen;
  } catch (...) {
    a->seen = nullptr;
  }
}

// --- AtkComponent ---------------------------------------------------------------

void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coords) {
  Fl_Widget* w = WidgetOf(component);
  *x = *y = *width = *height = 0;
  if (!w) return;
  Fl_Window* top = w->as_window() ? w->as_window() : w->window();
  const bool is_window = w->as_window() != nullptr;
  *width = w->w();
  *height = w->h();
  // FLTK places widgets relative to their window.
  int in_window_x = is_window ? 0 : w->x(), in_window_y = is_window ? 0 : w->y();
  Accessible* a = AsAccessible(component);
  if (a->kind == Kind::Row) {
    // A row off screen has no box; one on screen is its band of the view.
    const std::optional<LineViewState> view = LineViewOf(w);
    if (!view || !RowOnScreen(a, *view)) {
      *width = *height = 0;
      return;
    }
    in_window_x = view->text_x;
    in_window_y = view->text_y + static_cast<int>(a->seen->index - view->top) * view->row_height;
    *width = view->text_w;
    *height = view->row_height;
    if (coords == ATK_XY_PARENT) {
      *x = in_window_x - w->x();
      *y = in_window_y - w->y();
      return;
    }
  }
  switch (coords) {
    case ATK_XY_SCREEN:
      *x = in_window_x + (top ? top->x() : 0);
      *y = in_window_y + (top ? top->y() : 0);
      break;
    case ATK_XY_WINDOW:
      *x = in_window_x;
      *y = in_window_y;
      break;
    case ATK_XY_PARENT: {
      Fl_Widget* parent = w->parent();
      const bool parent_is_window = !parent || parent->as_window();
      *x = is_window ? w->x() : in_window_x - (parent_is_window ? 0 : parent->x());
      *y = is_window ? w->y() : in_window_y - (parent_is_window ? 0 : parent->y());
      break;
    }
  }
}

// The child under a point. A list answers from its rows on screen alone, in
// time that does not depend on how many lines it has.
AtkObject* RefAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType coords) {
  Accessible* a = AsAccessible(component);
  if (!a->widget && a->kind != Kind::Root) return nullptr;
  if (a->kind == Kind::LineView) {
    const std::optional<LineViewState> view = LineViewOf(a->widget);
    gint vx = 0, vy = 0, vw = 0, vh = 0;
    GetExtents(component, &vx, &vy, &vw, &vh, coords);
    if (!view || view->row_height <= 0 || !atk_component_contains(component, x, y, coords)) return nullptr;
    // The text's top in the same coordinates as the view's box.
    const long long top = static_cast<long long>(vy) + (view->text_y - a->widget->y());
    const long long from_top = static_cast<long long>(y) - top;
    if (from_top < 0) return nullptr;
    const long long row = from_top / view->row_height;
    if (row >= RowsOnScreen(*view)) return nullptr;
    return ATK_OBJECT(g_object_ref(PartFor(a->widget, Kind::Row, view->top + static_cast<std::size_t>(row))));
  }
  const gint count = atk_object_get_n_accessible_children(ATK_OBJECT(a));
  for (gint i = 0; i < count; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(ATK_OBJECT(a), i);
    if (!child) continue;
    if (ATK_IS_COMPONENT(child) && atk_component_contains(ATK_COMPONENT(child), x, y, coords)) return child;
    g_object_unref(child);
  }
  return nullptr;
}

// A part takes the focus for its widget.
gboolean GrabFocus(AtkComponent* component) {
  Fl_Widget* w = WidgetOf(component);
  return w && w->visible_r() && TakesFocus(w) && (Fl::focus() == w || w->take_focus());
}

void ComponentInit(gpointer iface, gpointer) {
  auto* component = static_cast<AtkComponentIface*>(iface);
  component->get_extents = Guarded<GetExtents>;
  component->grab_focus = Guarded<GrabFocus>;
  component->ref_accessible_at_point = Guarded<RefAccessibleAtPoint>;
}

// --- AtkAction ------------------------------------------------------------------

// A drop-down list's press asked and not yet run: a second one is refused.
bool press_pending = false;

// What a click does, as FLTK's own Space on a focused button does it. Asked
// again when it runs: a menu or a box opened since would run it inside its own
// loop.
void Click(Fl_Widget* widget) {
  if (!ActionAllowed(widget)) return;
  // A drop-down list's press opens its list, as a click on it does.
  if (Fl_Choice* choice = ChoiceOf(widget)) {
    if (!choice->active_r() || ItemCount(choice) == 0) return;
    const Fl_Menu_Item* picked =
        choice->menu()->pulldown(choice->x(), choice->y(), choice->w(), choice->h(), choice->mvalue(), choice);
    if (picked) choice->picked(picked);
    return;
  }
  auto* button = dynamic_cast<Fl_Button*>(widget);
  if (!button || !button->active_r()) return;
  if (button->type() == FL_RADIO_BUTTON) {
    if (button->value()) return;
    button->setonly();
    button->set_changed();
    if (button->when() & (FL_WHEN_CHANGED | FL_WHEN_RELEASE)) button->do_callback();
    return;
  }
  if (button->type() == FL_TOGGLE_BUTTON) {
    button->value(!button->value());
    button->set_changed();
    if (button->when() & (FL_WHEN_CHANGED | FL_WHEN_RELEASE)) button->do_callback();
    return;
  }
  button->set_changed();
  if (button->when() & FL_WHEN_RELEASE) button->do_callback();
}

// An action runs on FLTK's loop once the call that asked for it has returned:
// a click that opens a modal box would otherwise hold the accessibility bus
// inside that call until the box is closed.
struct PendingClick {
  WatchedWidget widget;
  bool press;  // a drop-down list's
};

void ClickLater(void* data) {
  auto* pending = static_cast<PendingClick*>(data);
  Fl_Widget* widget = pending->widget;
  if (pending->press) press_pending = false;
  delete pending;
  if (widget) Click(widget);
}

gboolean DoAction(AtkAction* action, gint index) {
  Fl_Widget* w = WidgetOf(action);
  if (index != 0 || !w || !w->active_r() || !ActionAllowed(w)) return FALSE;
  const bool press = ChoiceOf(w) != nullptr;
  if (press && press_pending) return FALSE;
  Fl::add_timeout(0.0, ClickLater, new PendingClick{WatchedWidget(w), press});
  press_pending = press_pending || press;
  return TRUE;
}

gint GetNActions(AtkAction*) { return 1; }

const gchar* GetActionName(AtkAction* action, gint index) {
  if (index != 0) return nullptr;
  return AsAccessible(action)->kind == Kind::ComboBox ? "press" : "click";
}

void ActionInit(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->do_action = Guarded<DoAction>;
  action->get_n_actions = Guarded<GetNActions>;
  action->get_name = Guarded<GetActionName>;
}

// --- AtkText --------------------------------------------------------------------
//
// Answered from the object's copy of the text (one byte a character), kept by
// the field's change notices. The caller's offsets are checked by FieldText
// before any arithmetic, with GtkEntry's answers.

// The byte in FLTK's value where character `chars` starts (clamped to the text).
int FieldByte(gpointer object, Fl_Input_* in, int chars) {
  const std::size_t bytes = TextOf(object).ByteOffset(static_cast<std::size_t>(std::max(chars, 0)));
  return static_cast<int>(std::min(bytes, static_cast<std::size_t>(in->size())));
}

gchar* GetText(AtkText* text, gint start, gint end) {
  if (!InputOf(text)) return g_strdup("");
  const std::string piece = TextOf(text).Utf8({start, end});
  return g_strndup(piece.data(), piece.size());
}

gint GetCharacterCount(AtkText* text) { return InputOf(text) ? TextOf(text).Count() : 0; }

gunichar GetCharacterAtOffset(AtkText* text, gint offset) {
  const FieldText& t = TextOf(text);
  if (!InputOf(text) || offset < 0 || offset >= t.Count()) return 0;
  return CodePointFromAnsi(t.Ansi()[static_cast<std::size_t>(offset)]);
}

gint GetCaretOffset(AtkText* text) {
  Fl_Input_* in = InputOf(text);
  return in ? TextOf(text).CharOffset(static_cast<std::size_t>(std::max(in->position(), 0))) : -1;
}

gboolean SetCaretOffset(AtkText* text, gint offset) {
  Fl_Input_* in = InputOf(text);
  if (!in) return FALSE;
  in->position(FieldByte(text, in, TextOf(text).Position(offset)));
  return TRUE;
}

// The piece of text a reader asks for, by either of ATK's two ways of naming it.
Unit UnitOf(AtkTextGranularity granularity) {
  return granularity == ATK_TEXT_GRANULARITY_CHAR   ? Unit::kCharacter
         : granularity == ATK_TEXT_GRANULARITY_WORD ? Unit::kWord
                                                    : Unit::kLine;
}
Unit UnitOf(AtkTextBoundary boundary) {
  return boundary == ATK_TEXT_BOUNDARY_CHAR ? Unit::kCharacter
         : boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END ? Unit::kWord
                                                                                           : Unit::kLine;
}

gchar* Piece(AtkText* text, gint offset, Unit unit, gint* start, gint* end) {
  *start = *end = -1;
  const std::optional<Span> piece = InputOf(text) ? TextOf(text).PieceAt(offset, unit) : std::nullopt;
  if (!piece) return g_strdup("");
  *start = piece->start;
  *end = piece->end;
  return GetText(text, piece->start, piece->end);
}

gchar* GetStringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start,
                         gint* end) {
  return Piece(text, offset, UnitOf(granularity), start, end);
}

gchar* GetTextAtOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  return Piece(text, offset, UnitOf(boundary), start, end);
}

std::string ColorText(Fl_Color color) {
  unsigned char r = 0, g = 0, b = 0;
  Fl::get_color(color, r, g, b);
  char text[32];
  std::snprintf(text, sizeof text, "%u,%u,%u", r, g, b);
  return text;
}

AtkAttributeSet* Attributes(Fl_Input_* in) {
  AtkAttributeSet* set = nullptr;
  auto add = [&](AtkTextAttribute attribute, const std::string& value) {
    auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    a->name = g_strdup(atk_text_attribute_get_name(attribute));
    a->value = g_strdup(value.c_str());
    set = g_slist_prepend(set, a);
  };
  add(ATK_TEXT_ATTR_SIZE, std::to_string(in->textsize()));
  add(ATK_TEXT_ATTR_FG_COLOR, ColorText(in->textcolor()));
  add(ATK_TEXT_ATTR_BG_COLOR, ColorText(in->color()));
  add(ATK_TEXT_ATTR_EDITABLE, in->readonly() ? "false" : "true");
  return set;
}

// One run covers the whole text: a screen reader reads no field whose text
// has no run.
AtkAttributeSet* GetRunAttributes(AtkText* text, gint offset, gint* start, gint* end) {
  (void)offset;
  Fl_Input_* in = InputOf(text);
  *start = 0;
  *end = in ? TextOf(text).Count() : 0;
  return in ? Attributes(in) : nullptr;
}

AtkAttributeSet* GetDefaultAttributes(AtkText* text) {
  Fl_Input_* in = InputOf(text);
  return in ? Attributes(in) : nullptr;
}

// A character's box; past the last one (or any offset beyond the text), the
// caret's place there, zero wide. ATK answers a negative offset itself.
void GetCharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height,
                         AtkCoordType coords) {
  GetExtents(ATK_COMPONENT(text), x, y, width, height, coords);
  Fl_Input_* in = InputOf(text);
  if (!in || offset < 0 || !in->window() || !in->window()->shown()) return;
  const int count = TextOf(text).Count();
  offset = std::min(offset, count);
  fl_font(in->textfont(), in->textsize());
  const int b = FieldByte(text, in, offset);
  const int e = FieldByte(text, in, offset < count ? offset + 1 : offset);
  // A text of hundreds of millions of characters is wider than an int.
  const auto pixels = [](double width) { return static_cast<int>(std::min(width, double{INT_MAX / 2})); };
  *x = pixels(static_cast<double>(*x) + Fl::box_dx(in->box()) + fl_width(in->value(), b));
  *width = pixels(fl_width(in->value() + b, e - b));
}

// The box of characters [start, end), clamped to the text: answered at once,
// where ATK's own answer asks every offset up to `end`.
void GetRangeExtents(AtkText* text, gint start, gint end, AtkCoordType coords, AtkTextRectangle* rect) {
  *rect = AtkTextRectangle{0, 0, 0, 0};
  GetExtents(ATK_COMPONENT(text), &rect->x, &rect->y, &rect->width, &rect->height, coords);
  Fl_Input_* in = InputOf(text);
  if (!in || !in->window() || !in->window()->shown()) return;
  const Span span = TextOf(text).Range(start, end);
  fl_font(in->textfont(), in->textsize());
  const int b = FieldByte(text, in, span.start), e = FieldByte(text, in, span.end);
  const auto pixels = [](double width) { return static_cast<int>(std::min(width, double{INT_MAX / 2})); };
  rect->x = pixels(static_cast<double>(rect->x) + Fl::box_dx(in->box()) + fl_width(in->value(), b));
  rect->width = pixels(fl_width(in->value() + b, e - b));
}

gint GetNSelections(AtkText* text) {
  Fl_Input_* in = InputOf(text);
  return in && in->position() != in->mark() ? 1 : 0;
}

gchar* GetSelection(AtkText* text, gint index, gint* start, gint* end) {
  Fl_Input_* in = InputOf(text);
  *start = *end = -1;
  if (!in || index != 0 || in->position() == in->mark()) return nullptr;
  const FieldText& t = TextOf(text);
  *start = t.CharOffset(static_cast<std::size_t>(std::max(std::min(in->position(), in->mark()), 0)));
  *end = t.CharOffset(static_cast<std::size_t>(std::max(std::max(in->position(), in->mark()), 0)));
  return GetText(text, *start, *end);
}

gboolean SetSelection(AtkText* text, gint index, gint start, gint end) {
  Fl_Input_* in = InputOf(text);
  if (!in || index != 0) return FALSE;
  const FieldText& t = TextOf(text);
  in->position(FieldByte(text, in, t.Position(end)), FieldByte(text, in, t.Position(start)));
  return TRUE;
}

gboolean AddSelection(AtkText* text, gint start, gint end) { return SetSelection(text, 0, start, end); }

gboolean RemoveSelection(AtkText* text, gint index) {
  Fl_Input_* in = InputOf(text);
  if (!in || index != 0) return FALSE;
  in->position(in->position());
  return TRUE;
}

void TextInit(gpointer iface, gpointer) {
  auto* t = static_cast<AtkTextIface*>(iface);
  t->get_text = Guarded<GetText>;
  t->get_character_count = Guarded<GetCharacterCount>;
  t->get_character_at_offset = Guarded<GetCharacterAtOffset>;
  t->get_caret_offset = Guarded<GetCaretOffset, -1>;
  t->set_caret_offset = Guarded<SetCaretOffset>;
  t->get_string_at_offset = Guarded<GetStringAtOffset>;
  t->get_text_at_offset = Guarded<GetTextAtOffset>;
  t->get_run_attributes = Guarded<GetRunAttributes>;
  t->get_default_attributes = Guarded<GetDefaultAttributes>;
  t->get_character_extents = Guarded<GetCharacterExtents>;
  t->get_range_extents = Guarded<GetRangeExtents>;
  t->get_n_selections = Guarded<GetNSelections>;
  t->get_selection = Guarded<GetSelection>;
  t->set_selection = Guarded<SetSelection>;
  t->add_selection = Guarded<AddSelection>;
  t->remove_selection = Guarded<RemoveSelection>;
}

// --- AtkEditableText ------------------------------------------------------------
//
// A text set from outside comes in under the same rule as a paste: whole or not
// at all. Fl_Input_::replace, which these reach, does not pass through the
// field's own key and paste handling, so the rule is applied here.

// The change being made by Replace below, for the field's notice.
std::optional<OwnChange> own_change;

bool Replace(AtkEditableText* editable, Span span, std::string_view utf8, gint* inserted_chars) {
  Fl_Input_* in = InputOf(editable);
  if (!in || in->readonly() || !in->active_r()) return false;
  // A copy that no longer agrees with the field (memory ran out as it was
  // read) places nothing: the user's text is not edited blind.
  if (TextOf(editable).Utf8Size() != static_cast<std::size_t>(in->size())) return false;
  std::optional<std::string> accepted = host.field_text ? host.field_text(utf8) : std::nullopt;
  const int b = FieldByte(editable, in, span.start), e = FieldByte(editable, in, span.end);
  // FLTK's lengths are ints: what would pass INT_MAX is refused as too long.
  if (!accepted || accepted->size() > static_cast<std::size_t>(INT_MAX - (in->size() - (e - b)))) {
    fl_beep();
    return false;
  }
  const int length = static_cast<int>(accepted->size());
  // Whatever memory the copy of the text needs is taken before the field
  // changes: when there is not enough, the call fails and nothing changed.
  const std::optional<std::string> ansi = AnsiFromUtf8(*accepted);
  if (!ansi) return false;
  FieldText& text = TextOf(editable);
  text.Reserve(static_cast<std::size_t>(text.Count()) - static_cast<std::size_t>(span.end - span.start) + ansi->size());
  own_change = OwnChange{in, {b, e - b, length}, *ansi};
  struct Done {
    ~Done() { own_change.reset(); }
  } done;
  in->replace(b, e, accepted->data(), length);
  if (inserted_chars) *inserted_chars = static_cast<gint>(g_utf8_strlen(accepted->data(), length));
  return true;
}

void SetTextContents(AtkEditableText* editable, const gchar* string) {
  if (!InputOf(editable)) return;
  Replace(editable, {0, TextOf(editable).Count()}, string ? string : "", nullptr);
}

// `length` bytes of `string`, or all of it when negative; never past its end.
void InsertText(AtkEditableText* editable, const gchar* string, gint length, gint* position) {
  if (!string || !position || !InputOf(editable)) return;
  const std::size_t size = length < 0 ? std::strlen(string) : strnlen(string, static_cast<std::size_t>(length));
  const int at = TextOf(editable).Position(*position);
  gint inserted = 0;
  // The text held is at most INT_MAX bytes, so `at + inserted` is too.
  if (Replace(editable, {at, at}, std::string_view(string, size), &inserted)) *position = at + inserted;
}

void DeleteText(AtkEditableText* editable, gint start, gint end) {
  if (!InputOf(editable)) return;
  const Span span = TextOf(editable).Range(start, end);
  if (span.start == span.end) return;
  Replace(editable, span, {}, nullptr);
}

void CopyText(AtkEditableText* editable, gint start, gint end) {
  if (!InputOf(editable)) return;
  const std::string text = TextOf(editable).Utf8({start, end});
  // FLTK claims the clipboard with the time of the last X event it read. A copy
  // asked over the bus follows no key or click, so that time may be older than
  // the present owner's claim and the server would ignore this one: it is made
  // with the server's present time instead.
  const unsigned long last_event = fl_event_time;
  fl_event_time = CurrentTime;
  Fl::copy(text.data(), static_cast<int>(text.size()), 1);
  fl_event_time = last_event;
  // The claim is made before the call is answered: a paste asked next reads
  // through an X connection of its own, which the server may serve first.
  XSync(fl_display, False);
}

void CutText(AtkEditableText* editable, gint start, gint end) {
  Fl_Input_* in = InputOf(editable);
  if (!in || in->readonly()) return;
  CopyText(editable, start, end);
  DeleteText(editable, start, end);
}

// The clipboard's text arrives later; it goes in at `position` under the same
// rule as Ctrl+V, which is what pastes it.
void PasteText(AtkEditableText* editable, gint position) {
  Fl_Input_* in = InputOf(editable);
  if (!in || in->readonly() || !in->active_r() || !host.paste_clipboard) return;
  in->position(FieldByte(editable, in, TextOf(editable).Position(position)));
  host.paste_clipboard(*in);
}

void EditableTextInit(gpointer iface, gpointer) {
  auto* e = static_cast<AtkEditableTextIface*>(iface);
  e->set_text_contents = Guarded<SetTextContents>;
  e->insert_text = Guarded<InsertText>;
  e->delete_text = Guarded<DeleteText>;
  e->copy_text = Guarded<CopyText>;
  e->cut_text = Guarded<CutText>;
  e->paste_text = Guarded<PasteText>;
}

// --- AtkSelection: a drop-down list's picked item ------------------------------
//
// On the list and on its menu, as GTK's combo box offers it: a screen reader
// says the picked item's name as the list's value.

Fl_Choice* SelectionChoice(AtkSelection* selection) { return ChoiceOf(WidgetOf(selection)); }

gint GetSelectionCount(AtkSelection* selection) {
  Fl_Choice* choice = SelectionChoice(selection);
  return choice && choice->value() >= 0 && choice->value() < ItemCount(choice) ? 1 : 0;
}

AtkObject* RefSelection(AtkSelection* selection, gint index) {
  Fl_Choice* choice = SelectionChoice(selection);
  if (index != 0 || GetSelectionCount(selection) == 0) return nullptr;
  return ATK_OBJECT(g_object_ref(PartFor(choice, Kind::MenuItem, static_cast<std::size_t>(choice->value()))));
}

gboolean IsChildSelected(AtkSelection* selection, gint index) {
  Fl_Choice* choice = SelectionChoice(selection);
  return choice && index >= 0 && index == choice->value();
}

// The program's own pick: the list tells the change, as when the user picks.
gboolean PickItem(AtkSelection* selection, gint index) {
  Fl_Choice* choice = SelectionChoice(selection);
  if (!choice || !choice->active_r() || !ActionAllowed(choice) || index < 0 || index >= ItemCount(choice)) {
    return FALSE;
  }
  if (choice->value() != index) {
    choice->value(index);
    choice->redraw();
    choice->do_callback();
  }
  return TRUE;
}

void SelectionInit(gpointer iface, gpointer) {
  auto* selection = static_cast<AtkSelectionIface*>(iface);
  selection->get_selection_count = Guarded<GetSelectionCount>;
  selection->ref_selection = Guarded<RefSelection>;
  selection->is_child_selected = Guarded<IsChildSelected>;
  selection->add_selection = Guarded<PickItem>;
}

// --- AtkText of a row: its line, read only -------------------------------------

const FieldText* RowTextOf(gpointer object) { return RowText(AsAccessible(object)); }

gchar* GetRowText(AtkText* text, gint start, gint end) {
  const FieldText* t = RowTextOf(text);
  if (!t) return g_strdup("");
  const std::string piece = t->Utf8(t->Range(start, end));
  return g_strndup(piece.data(), piece.size());
}

gint GetRowCharacterCount(AtkText* text) {
  const FieldText* t = RowTextOf(text);
  return t ? t->Count() : 0;
}

gunichar GetRowCharacterAtOffset(AtkText* text, gint offset) {
  const FieldText* t = RowTextOf(text);
  if (!t || offset < 0 || offset >= t->Count()) return 0;
  return CodePointFromAnsi(t->Ansi()[static_cast<std::size_t>(offset)]);
}

gint GetRowCaretOffset(AtkText* text) { return RowTextOf(text) ? 0 : -1; }

gchar* RowPiece(AtkText* text, gint offset, Unit unit, gint* start, gint* end) {
  *start = *end = -1;
  const FieldText* t = RowTextOf(text);
  const std::optional<Span> piece = t ? t->PieceAt(offset, unit) : std::nullopt;
  if (!piece) return g_strdup("");
  *start = piece->start;
  *end = piece->end;
  const std::string utf8 = t->Utf8(*piece);
  return g_strndup(utf8.data(), utf8.size());
}

gchar* GetRowStringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start,
                            gint* end) {
  return RowPiece(text, offset, UnitOf(granularity), start, end);
}

gchar* GetRowTextAtOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  return RowPiece(text, offset, UnitOf(boundary), start, end);
}

AtkAttributeSet* RowAttributes() {
  auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  a->name = g_strdup(atk_text_attribute_get_name(ATK_TEXT_ATTR_EDITABLE));
  a->value = g_strdup("false");
  return g_slist_prepend(nullptr, a);
}

AtkAttributeSet* GetRowRunAttributes(AtkText* text, gint, gint* start, gint* end) {
  const FieldText* t = RowTextOf(text);
  *start = 0;
  *end = t ? t->Count() : 0;
  return t ? RowAttributes() : nullptr;
}

AtkAttributeSet* GetRowDefaultAttributes(AtkText* text) { return RowTextOf(text) ? RowAttributes() : nullptr; }

// A character's cell in the monospaced grid; past the last one (or any offset
// beyond the text), the caret's place there, zero wide; none off screen.
void GetRowCharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height,
                            AtkCoordType coords) {
  GetExtents(ATK_COMPONENT(text), x, y, width, height, coords);
  Accessible* a = AsAccessible(text);
  LineViewState view;
  const FieldText* t = RowTextOf(text);
  if (!t || !host.line_view_state || !host.line_view_state(*a->widget, view) || *height == 0 || offset < 0) return;
  const int count = t->Count();
  offset = std::min(offset, count);
  const double from_left =
      (static_cast<double>(offset) - static_cast<double>(view.left)) * view.column_width;
  if (from_left < 0 || from_left >= view.text_w) {
    *width = *height = 0;
    return;
  }
  *x += static_cast<int>(from_left);
  *width = offset < count ? static_cast<int>(view.column_width) : 0;
}

// The cells of characters [start, end) of a row, clamped to its text and to
// the columns on screen; none off screen. Asked for (0, INT_MAX), the row
// answers in one step.
void GetRowRangeExtents(AtkText* text, gint start, gint end, AtkCoordType coords, AtkTextRectangle* rect) {
  *rect = AtkTextRectangle{0, 0, 0, 0};
  GetExtents(ATK_COMPONENT(text), &rect->x, &rect->y, &rect->width, &rect->height, coords);
  Accessible* a = AsAccessible(text);
  LineViewState view;
  const FieldText* t = RowTextOf(text);
  if (!t || !host.line_view_state || !host.line_view_state(*a->widget, view) || rect->height == 0) return;
  const Span span = t->Range(start, end);
  const double left = static_cast<double>(view.left);
  const double from = std::clamp((span.start - left) * view.column_width, 0.0, static_cast<double>(view.text_w));
  const double to = std::clamp((span.end - left) * view.column_width, 0.0, static_cast<double>(view.text_w));
  rect->x += static_cast<int>(from);
  rect->width = static_cast<int>(to - from);
  if (rect->width == 0 && span.start != span.end) rect->height = 0;
}

void RowTextInit(gpointer iface, gpointer) {
  auto* t = static_cast<AtkTextIface*>(iface);
  t->get_text = Guarded<GetRowText>;
  t->get_character_count = Guarded<GetRowCharacterCount>;
  t->get_character_at_offset = Guarded<GetRowCharacterAtOffset>;
  t->get_caret_offset = Guarded<GetRowCaretOffset, -1>;
  t->get_string_at_offset = Guarded<GetRowStringAtOffset>;
  t->get_text_at_offset = Guarded<GetRowTextAtOffset>;
  t->get_run_attributes = Guarded<GetRowRunAttributes>;
  t->get_default_attributes = Guarded<GetRowDefaultAttributes>;
  t->get_character_extents = Guarded<GetRowCharacterExtents>;
  t->get_range_extents = Guarded<GetRowRangeExtents>;
}

void WindowInit(gpointer, gpointer) {}

GType Derived(const char* name, std::initializer_list<std::pair<GType, GInterfaceInitFunc>> ifaces) {
  GTypeQuery query;
  g_type_query(accessible_type, &query);
  GTypeInfo info{};
  info.class_size = static_cast<guint16>(query.class_size);
  info.instance_size = static_cast<guint16>(query.instance_size);
  const GType type = g_type_register_static(accessible_type, name, &info, GTypeFlags(0));
  for (const auto& [iface, init] : ifaces) {
    const GInterfaceInfo iface_info{init, nullptr, nullptr};
    g_type_add_interface_static(type, iface, &iface_info);
  }
  return type;
}

GType TypeFor(Kind kind) {
  switch (kind) {
    case Kind::RadioButton:
    case Kind::CheckBox:
    case Kind::Button: return action_type;
    case Kind::ComboBox: return combo_type;
    case Kind::Menu: return selection_type;
    case Kind::Row: return row_type;
    case Kind::Field: return text_type;
    case Kind::Window: return window_type;
    default: return accessible_type;
  }
}

std::unordered_map<Fl_Widget*, Accessible*>& Notifications() {
  static std::unordered_map<Fl_Widget*, Accessible*> notifications;
  return notifications;
}

std::unordered_map<Fl_Widget*, Accessible*>& Objects() {
  static std::unordered_map<Fl_Widget*, Accessible*> objects;
  return objects;
}

// Every part alive, by its widget, kind and index; not held by this map: a
// part leaves it as it is finalized.
using PartKey = std::tuple<Fl_Widget*, Kind, std::size_t>;
std::map<PartKey, Accessible*>& Parts() {
  static std::map<PartKey, Accessible*> parts;
  return parts;
}

// A drop-down list's menu and items, held while the list lives (a few each).
std::vector<Accessible*>& HeldItems() {
  static std::vector<Accessible*> held;
  return held;
}

// The rows made last, held so that a reader may still ask a row it was just
// given; each row made lets the oldest go, so that a reader walking millions
// of rows keeps no object for each, and no turn of the loop looks at them. A
// row still held by someone else lives on; one asked by its old path after it
// went is told it is gone.
constexpr std::size_t kKeptRows = 4096;
std::deque<Accessible*>& RecentRows() {
  static std::deque<Accessible*> rows;
  return rows;
}

// What a dead widget's object held: its copies of texts, its current row. The
// object itself may live on in a reader's hands, answering as defunct.
void LetGoOf(Accessible* a) {
  if (!a->seen) return;
  HoldCurrentRow(a, nullptr);
  *a->seen = Seen{};
}

}  // namespace

void SetHost(const Host& h) { host = h; }

void RegisterTypes() {
  if (accessible_type) return;
  GTypeInfo info{};
  info.class_size = sizeof(AtkObjectClass);
  info.class_init = AccessibleClassInit;
  info.instance_size = sizeof(Accessible);
  info.instance_init = AccessibleInit;
  accessible_type = g_type_register_static(ATK_TYPE_OBJECT, "VorelkAccessible", &info, GTypeFlags(0));
  const GInterfaceInfo component{ComponentInit, nullptr, nullptr};
  g_type_add_interface_static(accessible_type, ATK_TYPE_COMPONENT, &component);
  action_type = Derived("VorelkAccessibleAction", {{ATK_TYPE_ACTION, ActionInit}});
  text_type = Derived("VorelkAccessibleText",
                      {{ATK_TYPE_TEXT, TextInit}, {ATK_TYPE_EDITABLE_TEXT, EditableTextInit}});
  window_type = Derived("VorelkAccessibleWindow", {{ATK_TYPE_WINDOW, WindowInit}});
  combo_type = Derived("VorelkAccessibleComboBox", {{ATK_TYPE_ACTION, ActionInit}, {ATK_TYPE_SELECTION, SelectionInit}});
  selection_type = Derived("VorelkAccessibleMenu", {{ATK_TYPE_SELECTION, SelectionInit}});
  row_type = Derived("VorelkAccessibleRow", {{ATK_TYPE_TEXT, RowTextInit}});
}

Kind KindOf(Fl_Widget* w) {
  if (!w->parent() && w->as_window()) return Kind::Window;
  if (auto* button = dynamic_cast<Fl_Button*>(w)) {
    if (button->type() == FL_RADIO_BUTTON) return Kind::RadioButton;
    return dynamic_cast<Fl_Check_Button*>(w) ? Kind::CheckBox : Kind::Button;
  }
  if (dynamic_cast<Fl_Input_*>(w)) return Kind::Field;
  if (ChoiceOf(w)) return Kind::ComboBox;
  if (LineViewOf(w)) return Kind::LineView;
  if (PictureDescription(w)) return Kind::Picture;
  if (w->as_group()) return Kind::Panel;
  if (w->label() && *w->label()) return Kind::Label;
  return Kind::Hidden;
}

Accessible* ObjectFor(Fl_Widget* widget) {
  auto& objects = Objects();
  auto it = objects.find(widget);
  // A widget made where a deleted one was is a new widget.
  if (it != objects.end() && it->second->widget == widget) return it->second;
  const Kind kind = KindOf(widget);
  Accessible* a = AsAccessible(g_object_new(TypeFor(kind), nullptr));
  if (!a->seen) {
    g_object_unref(a);
    throw std::bad_alloc();
  }
  a->kind = kind;
  a->widget = widget;
  atk_object_initialize(ATK_OBJECT(a), nullptr);
  // What it is now is what it was: only later changes are events.
  Seen& seen = *a->seen;
  seen.enabled = widget->active_r() != 0;
  if (kind == Kind::RadioButton || kind == Kind::CheckBox) {
    seen.checked = static_cast<Fl_Button*>(widget)->value() != 0;
  }
  if (kind == Kind::ComboBox) seen.picked = ChoiceOf(widget)->value();
  if (kind == Kind::LineView) {
    const std::optional<LineViewState> view = LineViewOf(widget);
    seen.current = view ? view->current : 0;
    seen.generation = view ? view->generation : 0;
  }
  if (kind == Kind::Field) {
    auto* in = static_cast<Fl_Input_*>(widget);
    seen.text.AssignUtf8(std::string_view(in->value(), static_cast<std::size_t>(in->size())));
    seen.caret_byte = in->position();
    seen.caret = seen.text.CharOffset(static_cast<std::size_t>(std::max(seen.caret_byte, 0)));
  }
  if (kind == Kind::Window) seen.active = IsActiveWindow(widget);
  seen.focused = Fl::focus() == widget;
  if (it != objects.end()) {
    g_object_unref(it->second);
    it->second = a;
  } else {
    objects.emplace(widget, a);
  }
  return a;
}

Accessible* NotificationFor(Fl_Widget* field) {
  auto& notifications = Notifications();
  auto it = notifications.find(field);
  if (it != notifications.end() && it->second->widget == field) return it->second;
  Accessible* a = AsAccessible(g_object_new(accessible_type, nullptr));
  if (!a->seen) {
    g_object_unref(a);
    throw std::bad_alloc();
  }
  a->kind = Kind::Notification;
  a->widget = field;
  atk_object_initialize(ATK_OBJECT(a), nullptr);
  if (it != notifications.end()) {
    g_object_unref(it->second);
    it->second = a;
  } else {
    notifications.emplace(field, a);
  }
  return a;
}

Accessible* Root() {
  static Accessible* root = [] {
    Accessible* a = AsAccessible(g_object_new(accessible_type, nullptr));
    if (!a->seen) {
      g_object_unref(a);
      throw std::bad_alloc();
    }
    a->kind = Kind::Root;
    atk_object_initialize(ATK_OBJECT(a), nullptr);
    return a;
  }();
  return root;
}

std::vector<Accessible*>& RootWindows() {
  static std::vector<Accessible*> windows;
  return windows;
}

Accessible* FindPart(Fl_Widget* widget, Kind kind, std::size_t index) {
  auto& parts = Parts();
  auto it = parts.find(PartKey{widget, kind, index});
  return it != parts.end() && it->second->widget == widget ? it->second : nullptr;
}

void ForgetPart(Accessible* part) {
  auto& parts = Parts();
  auto it = parts.find(PartKey{part->seen->part_of, part->kind, part->seen->index});
  if (it != parts.end() && it->second == part) parts.erase(it);
}

Accessible* PartFor(Fl_Widget* widget, Kind kind, std::size_t index) {
  if (Accessible* part = FindPart(widget, kind, index)) return part;
  Accessible* a = AsAccessible(g_object_new(TypeFor(kind), nullptr));
  if (!a->seen) {
    g_object_unref(a);
    throw std::bad_alloc();
  }
  a->kind = kind;
  a->widget = widget;
  a->seen->index = index;
  a->seen->part_of = widget;
  atk_object_initialize(ATK_OBJECT(a), nullptr);
  try {
    // An entry left by a widget deleted where this one is now names a part
    // that lives on elsewhere: this one takes its place.
    Parts()[PartKey{widget, kind, index}] = a;
    if (kind == Kind::Row) {
      RecentRows().push_back(a);
    } else {
      HeldItems().push_back(a);
    }
  } catch (...) {
    g_object_unref(a);
    throw;
  }
  auto& rows = RecentRows();
  if (rows.size() > kKeptRows) {
    Accessible* oldest = rows.front();
    rows.pop_front();
    g_object_unref(oldest);
  }
  return a;
}

void HoldCurrentRow(Accessible* view, Accessible* row) {
  Accessible* was = view->seen->current_row;
  if (was == row) return;
  view->seen->current_row = row ? AsAccessible(g_object_ref(row)) : nullptr;
  if (was) g_object_unref(was);
}

// A hidden widget is no child: a screen reader meets only what shows.
std::vector<Fl_Widget*> ExposedChildren(Fl_Widget* widget) {
  std::vector<Fl_Widget*> children;
  Fl_Group* group = widget ? widget->as_group() : nullptr;
  // A line view's children are its rows (parts), not its scroll bars.
  if (LineViewOf(widget)) return children;
  if (!group) return children;
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* child = group->child(i);
    if (child->visible() && KindOf(child) != Kind::Hidden) children.push_back(child);
  }
  return children;
}

bool ActionAllowed(Fl_Widget* widget) {
  Fl_Window* top = widget->top_window();
  // A window closed is hidden, not deleted: its controls no longer obey.
  if (!top || !top->shown() || !widget->visible_r()) return false;
  // An open menu has every event; behind a modal box the user reaches nothing.
  if (Fl::grab()) return false;
  Fl_Window* modal = Fl::modal();
  return !modal || modal == top;
}

std::optional<LineViewState> LineViewOf(Fl_Widget* widget) {
  LineViewState state;
  if (!widget || !host.line_view_state || !host.line_view_state(*widget, state)) return std::nullopt;
  return state;
}

const std::string* PictureDescription(Fl_Widget* widget) {
  return widget && host.picture_description ? host.picture_description(*widget) : nullptr;
}

std::string AnnouncedText(Fl_Widget& widget) {
  if (auto* in = dynamic_cast<Fl_Input_*>(&widget)) {
    return std::string(in->value(), static_cast<std::size_t>(std::max(in->size(), 0)));
  }
  return CaptionOf(widget.label());
}

std::vector<Accessible*> AllObjects() {
  std::vector<Accessible*> all;
  for (const auto& [widget, object] : Objects()) all.push_back(object);
  return all;
}

void ForgetDeadObjects() {
  ++turn;
  bool died = false;
  for (auto* objects : {&Objects(), &Notifications()}) {
    for (auto it = objects->begin(); it != objects->end();) {
      if (it->second->widget) {
        ++it;
        continue;
      }
      died = true;
      Accessible* dead = it->second;
      it = objects->erase(it);
      LetGoOf(dead);
      g_object_unref(dead);
    }
  }
  if (!died) return;
  // Only when widgets died: the parts they had go with them, and the text of
  // a row read last.
  reading = RowReading{};
  std::vector<Accessible*> dead;
  auto& items = HeldItems();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](Accessible* part) { return !part->widget && (dead.push_back(part), true); }),
              items.end());
  auto& rows = RecentRows();
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](Accessible* row) { return !row->widget && (dead.push_back(row), true); }),
             rows.end());
  for (Accessible* part : dead) g_object_unref(part);
}

Accessible* FindObject(Fl_Widget* widget) {
  auto& objects = Objects();
  auto it = objects.find(widget);
  return it != objects.end() && it->second->widget == widget ? it->second : nullptr;
}

std::optional<OwnChange> OwnChangeIn(Fl_Widget* field) {
  if (own_change && own_change->field == field) return own_change;
  return std::nullopt;
}

bool IsActiveWindow(Fl_Widget* window) {
  // The window with the keyboard; before any has it, a modal box, else the
  // newest window.
  Fl_Window* active = Fl::focus() ? Fl::focus()->top_window() : nullptr;
  if (!active) active = Fl::modal() ? Fl::modal() : Fl::first_window();
  return active == window;
}

}  // namespace forms::fltk::accessibility

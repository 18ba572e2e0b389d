/* form_keys.cpp -- a form's shortcuts and a field's context menu on FLTK */
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cctype>

#include "forms/edit_menu.h"
#include "forms/exception.h"
#include "forms/fltk/watched.h"
#include "forms/fltk/widget_base.h"

namespace forms {

namespace native {

namespace {

// FLTK nulls a watched pointer when its widget is deleted: an entry outlives
// its window or field harmlessly.
using Watched = fltk::WatchedWidget;

// --- Shortcuts ------------------------------------------------------------------

struct Shortcut {
  Watched window;
  int key;    // FLTK's key
  int state;  // FL_SHIFT, FL_CTRL, FL_ALT
  bool any_shift;  // met whether Shift is held or not (ShortCutIgnoresShift)
  std::function<void()> handler;

  bool Matches(const Fl_Window* form, int pressed_key, int pressed_state) const {
    if (!window.get() || window.get() != form || key != pressed_key) return false;
    return state == pressed_state || (any_shift && (pressed_state & ~FL_SHIFT) == state);
  }
};

std::vector<std::unique_ptr<Shortcut>>& Shortcuts() {
  static auto* shortcuts = new std::vector<std::unique_ptr<Shortcut>>;
  return *shortcuts;
}

// FLTK's keys for a virtual key code; none for one it has no key for. FLTK
// names a key by its unshifted symbol: the key that bears '+' is '=' on a US
// keyboard and '+' on others. The keypad's keys are FL_KP and their character
// whatever Num Lock says.
std::vector<int> FltkKeys(std::uint16_t key) {
  if (key >= vkF1 && key <= vkF12) return {FL_F + 1 + (key - vkF1)};
  if (key >= 'A' && key <= 'Z') return {std::tolower(key)};
  if (key >= '0' && key <= '9') return {key};
  if (key >= vkNumpad0 && key <= vkNumpad0 + 9) return {FL_KP + '0' + (key - vkNumpad0)};
  switch (key) {
    case vkAdd: return {FL_KP + '+'};
    case vkSubtract: return {FL_KP + '-'};
    case vkOemPlus: return {'=', '+'};
    case vkOemMinus: return {'-'};
    default: return {};
  }
}

Fl_Window* FocusedForm() {
  if (Fl_Widget* focus = Fl::focus()) {
    if (Fl_Window* top = focus->as_window() ? focus->as_window() : focus->top_window()) {
      while (top->window()) top = top->window();
      return top;
    }
  }
  return Fl::first_window();
}

// The shortcut of `form` that the key being handled makes, or null.
const Shortcut* ShortcutPressed(const Fl_Window* form) {
  const int key = Fl::event_key();
  const int state = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
  // Without Num Lock the keypad's keys come as the arrows and Insert; the
  // original key still says which it was (the keypad's 0 for Ctrl+0).
  const int original = Fl::event_original_key();
  for (const auto& shortcut : Shortcuts()) {
    if (shortcut->Matches(form, key, state) || (original != key && shortcut->Matches(form, original, state))) {
      return shortcut.get();
    }
  }
  return nullptr;
}

// A field's menu, opened from the keyboard; defined below.
bool OpenMenuOfFocusedField();

// Every key no control took reaches the handlers as FL_SHORTCUT; a field takes
// no function key and no Ctrl+Shift combination, so these reach here from
// anywhere in the form.
int OnShortcut(int event) {
  if (event != FL_SHORTCUT || Fl::grab()) return 0;
  int handled = 0;
  fltk::RunHandler([&] {
    const int key = Fl::event_key();
    const int state = Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
    if ((key == FL_Menu && state == 0) || (key == FL_F + 10 && state == FL_SHIFT)) {
      if (OpenMenuOfFocusedField()) {
        handled = 1;
        return;
      }
    }
    if (const Shortcut* shortcut = ShortcutPressed(FocusedForm())) {
      handled = 1;
      // A copy: the handler may add shortcuts, or close the form.
      const std::function<void()> handler = shortcut->handler;
      handler();
    }
  });
  return handled;
}

void ListenForShortcuts() {
  // The shortcuts of forms that are gone go as others come.
  auto& shortcuts = Shortcuts();
  shortcuts.erase(std::remove_if(shortcuts.begin(), shortcuts.end(),
                                 [](const std::unique_ptr<Shortcut>& s) { return !s->window.get(); }),
                  shortcuts.end());
  static bool listening = false;
  if (listening) return;
  Fl::add_handler(OnShortcut);
  listening = true;
}

// --- A field's context menu -------------------------------------------------------

// The items of the field menu on screen, while it is.
const Fl_Menu_Item* shown_menu = nullptr;

struct FieldMenu {
  explicit FieldMenu(Fl_Widget* field) : field(field) {}
  Watched field;
  std::vector<std::pair<std::string, std::function<void()>>> items;  // captions in UTF-8
};

std::vector<std::unique_ptr<FieldMenu>>& FieldMenus() {
  static auto* menus = new std::vector<std::unique_ptr<FieldMenu>>;
  return *menus;
}

FieldMenu* MenuOf(const Fl_Widget* field) {
  for (const auto& menu : FieldMenus()) {
    if (menu->field.get() && menu->field.get() == field) return menu.get();
  }
  return nullptr;
}

// The field with a menu at (x, y) of `window`, in its pixels.
FieldMenu* MenuAt(Fl_Window* window, int x, int y) {
  for (const auto& menu : FieldMenus()) {
    Fl_Widget* field = menu->field.get();
    if (!field || field->window() != window || !field->visible_r()) continue;
    if (x >= field->x() && x < field->x() + field->w() && y >= field->y() && y < field->y() + field->h()) {
      return menu.get();
    }
  }
  return nullptr;
}

// Shows `menu` with its corner at (x_root, y_root) on the screen and does what
// is picked; returns once the menu is gone.
void ShowMenu(FieldMenu& menu, int x_root, int y_root) {
  auto* field = static_cast<Fl_Input*>(menu.field.get());
  if (!field) return;
  if (Fl::focus() != field) field->take_focus();
  const TEditState state{field->readonly() != 0, field->position() != field->mark(), field->readonly() == 0,
                         field->size() > 0};

  // FLTK keeps pointers to the labels: they live here until the menu is gone.
  std::vector<std::string> labels;
  for (const TEditMenuEntry& entry : kEditMenu) labels.push_back(LabelText(std::string(entry.caption), false));
  for (const auto& item : menu.items) labels.push_back(item.first);
  std::vector<Fl_Menu_Item> items(labels.size() + 1, Fl_Menu_Item{});
  const std::size_t usual = std::size(kEditMenu);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    items[i].label(labels[i].c_str());
    if (i < usual) {
      if (!EditActionEnabled(kEditMenu[i].action, state)) items[i].deactivate();
      if (kEditMenu[i].separator_after || (i + 1 == usual && labels.size() > usual)) {
        items[i].flags |= FL_MENU_DIVIDER;
      }
    }
  }

  // FLTK places a menu without a widget from the last event's window.
  shown_menu = items.data();
  const Fl_Menu_Item* picked =
      items.front().popup(x_root - (Fl::event_x_root() - Fl::event_x()),
                          y_root - (Fl::event_y_root() - Fl::event_y()));
  shown_menu = nullptr;
  if (!picked || !menu.field.get()) return;
  const auto index = static_cast<std::size_t>(picked - items.data());
  if (index >= usual) {
    const std::function<void()> handler = menu.items[index - usual].second;
    handler();
    return;
  }
  switch (kEditMenu[index].action) {
    case TEditAction::Undo: field->undo(); break;
    case TEditAction::Cut: fltk::CopyFromField(*field, true); break;
    case TEditAction::Copy: fltk::CopyFromField(*field, false); break;
    // The field's own paste, under the toolkit's rule like every other.
    case TEditAction::Paste: fltk::PasteClipboardInto(*field); break;
    case TEditAction::Delete: field->cut(); break;
    case TEditAction::SelectAll: field->position(field->size(), 0); break;
  }
}

bool OpenMenuOfFocusedField() {
  FieldMenu* menu = MenuOf(Fl::focus());
  if (!menu) return false;
  Fl_Widget* field = menu->field.get();
  int x = field->x(), y = field->y() + field->h();
  if (Fl_Window* window = field->window()) {
    x += window->x_root();
    y += window->y_root();
  }
  ShowMenu(*menu, x, y);
  return true;
}

struct PendingMenu {
  Watched field;
  int x_root = 0, y_root = 0;
};

void ShowPendingMenu(void* data) {
  PendingMenu* pending = static_cast<PendingMenu*>(data);
  FieldMenu* menu = MenuOf(pending->field);
  pending->field = nullptr;
  if (menu) fltk::RunHandler([&] { ShowMenu(*menu, pending->x_root, pending->y_root); });
}

// The right button over a field with a menu never reaches the field, whose own
// handling would move the cursor and drop the selection the menu acts on: the
// menu opens once the button is up, as the system's field menus do.
int OnRightButton(void* event, void*) {
  const auto* x_event = static_cast<const XEvent*>(event);
  if ((x_event->type != ButtonPress && x_event->type != ButtonRelease) || x_event->xbutton.button != Button3 ||
      Fl::grab()) {
    return 0;
  }
  Fl_Window* window = fl_find(x_event->xbutton.window);
  // Behind a modal box a field takes no click, nor opens its menu.
  if (!window || (Fl::modal() && Fl::modal() != window)) return 0;
  FieldMenu* menu = MenuAt(window, x_event->xbutton.x, x_event->xbutton.y);
  if (!menu) return 0;
  if (x_event->type == ButtonRelease) {
    static PendingMenu pending;
    if (pending.field) return 1;  // one menu at a time
    pending.field = menu->field.get();
    pending.x_root = x_event->xbutton.x_root;
    pending.y_root = x_event->xbutton.y_root;
    Fl::add_timeout(0.0, ShowPendingMenu, &pending);
  }
  return 1;
}

void ListenForRightButton() {
  static bool listening = false;
  if (listening) return;
  Fl::add_system_handler(OnRightButton, nullptr);
  listening = true;
}

}  // namespace

void AddShortcut(Widget& form, TShortCut key, std::function<void()> handler) {
  const std::vector<int> fltk_keys = FltkKeys(ShortCutKey(key));
  if (fltk_keys.empty()) throw Exception("no such key for a shortcut");
  const bool any_shift = ShortCutIgnoresShift(ShortCutKey(key));
  int state = 0;
  if ((key & scShift) && !any_shift) state |= FL_SHIFT;
  if (key & scCtrl) state |= FL_CTRL;
  if (key & scAlt) state |= FL_ALT;
  for (int fltk_key : fltk_keys) {
    Shortcuts().push_back(std::unique_ptr<Shortcut>(new Shortcut{
        Watched(&static_cast<FltkWidget&>(form).widget()), fltk_key, state, any_shift, handler}));
  }
  ListenForShortcuts();
}

// The desktop draws the window menu of an X window and offers nothing to add.
void AddSystemMenuItem(Widget&, const std::string&, std::function<void()>) {}

void AddContextMenuItem(Widget& edit, const std::string& caption, std::function<void()> handler) {
  Fl_Widget* field = &static_cast<FltkWidget&>(edit).widget();
  auto& menus = FieldMenus();
  menus.erase(std::remove_if(menus.begin(), menus.end(),
                             [](const std::unique_ptr<FieldMenu>& m) { return !m->field.get(); }),
              menus.end());
  FieldMenu* menu = MenuOf(field);
  if (!menu) {
    FieldMenus().push_back(std::make_unique<FieldMenu>(field));
    menu = FieldMenus().back().get();
  }
  menu->items.emplace_back(LabelText(caption, false), std::move(handler));
  ListenForShortcuts();
  ListenForRightButton();
}

}  // namespace native

namespace fltk {

bool IsFormShortcut(Fl_Widget& widget) {
  const Fl_Window* form = widget.as_window() ? widget.as_window() : widget.top_window();
  while (form && form->window()) form = form->window();
  return form && native::ShortcutPressed(form);
}

const Fl_Menu_Item* ShownContextMenu() { return native::shown_menu; }

}  // namespace fltk
}  // namespace forms

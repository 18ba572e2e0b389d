/* form_keys.cpp -- a form's shortcuts and window menu entries, and a field's context menu, on Win32 */
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "forms/edit_menu.h"
#include "forms/exception.h"
#include "forms/native.h"
#include "forms/win32/control_window.h"

#include <commctrl.h>  // after windows.h, which backend.h brings

namespace forms::win32 {

namespace {

constexpr UINT_PTR kFormKeysId = 0x464B;  // one subclass per form
constexpr UINT_PTR kFieldMenuId = 0x464D;  // one subclass per field

// Window menu commands: below the system's own (0xF000 and up), with the low
// four bits clear, which the system keeps for itself.
constexpr UINT kFirstSystemCommand = 0x1000;

// --- A form's shortcuts and window menu entries ------------------------------------

struct FormKeys {
  std::vector<std::pair<TShortCut, std::function<void()>>> shortcuts;
  std::vector<std::pair<UINT, std::function<void()>>> commands;
};

// The forms and fields given keys or entries, to what they were given. (The
// import library has no GetWindowSubclass to ask a subclass for its data.)
std::map<HWND, FormKeys*>& FormsWithKeys() {
  static auto* forms = new std::map<HWND, FormKeys*>;
  return *forms;
}

LRESULT CALLBACK FormKeysProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                              DWORD_PTR data) {
  auto* keys = reinterpret_cast<FormKeys*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, FormKeysProc, id);
    FormsWithKeys().erase(hwnd);
    delete keys;
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }
  if (message == WM_SYSCOMMAND) {
    const UINT command = static_cast<UINT>(wparam & 0xFFF0);
    for (const auto& [entry, handler] : keys->commands) {
      if (entry != command) continue;
      const std::function<void()> run = handler;  // the handler may add entries
      return Guarded([&]() -> LRESULT {
        run();
        return 0;
      });
    }
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

FormKeys* KeysOf(HWND form, bool make) {
  if (auto found = FormsWithKeys().find(form); found != FormsWithKeys().end()) return found->second;
  if (!make) return nullptr;
  auto keys = std::make_unique<FormKeys>();
  if (!SetWindowSubclass(form, FormKeysProc, kFormKeysId, reinterpret_cast<DWORD_PTR>(keys.get()))) {
    throw Exception("cannot watch the form's keys");
  }
  FormsWithKeys().emplace(form, keys.get());
  return keys.release();
}

TShortCut Pressed(WPARAM key) {
  TShortCut shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= scShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= scCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= scAlt;
  return ShortCut(static_cast<std::uint16_t>(key & 0xFF), shift);
}

// --- A field's context menu ----------------------------------------------------------

struct FieldMenu {
  std::vector<std::pair<std::wstring, std::function<void()>>> items;
};

std::map<HWND, FieldMenu*>& FieldsWithMenus() {
  static auto* fields = new std::map<HWND, FieldMenu*>;
  return *fields;
}

// The usual entries' commands are the messages they send, as in the system's
// own field menu; ours come after any of those.
constexpr UINT kFirstOwn = 0x1000;

UINT CommandOf(TEditAction action) {
  switch (action) {
    case TEditAction::Undo: return WM_UNDO;
    case TEditAction::Cut: return WM_CUT;
    case TEditAction::Copy: return WM_COPY;
    case TEditAction::Paste: return WM_PASTE;
    case TEditAction::Delete: return WM_CLEAR;
    case TEditAction::SelectAll: return EM_SETSEL;
  }
  return 0;
}

// The system's field menu, rebuilt with our entries after its own.
void ShowFieldMenu(HWND field, const FieldMenu& menu, LPARAM where) {
  if (GetFocus() != field) SetFocus(field);
  DWORD start = 0, end = 0;
  SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const TEditState state{(GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY) != 0, start != end,
                         SendMessageW(field, EM_CANUNDO, 0, 0) != 0, GetWindowTextLengthW(field) > 0};

  const HMENU popup = CreatePopupMenu();
  if (!popup) return;
  const std::size_t usual = std::size(kEditMenu);
  for (std::size_t i = 0; i < usual; ++i) {
    const TEditMenuEntry& entry = kEditMenu[i];
    const UINT flags = MF_STRING | (EditActionEnabled(entry.action, state) ? MF_ENABLED : MF_GRAYED);
    AppendMenuW(popup, flags, CommandOf(entry.action), WideFromAnsi(entry.caption).c_str());
    if (entry.separator_after) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  }
  if (!menu.items.empty()) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    AppendMenuW(popup, MF_STRING, kFirstOwn + i, menu.items[i].first.c_str());
  }

  // From the keyboard (Shift+F10, the Menu key) the menu opens below the field.
  POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
  if (where == -1) {
    RECT rect;
    GetWindowRect(field, &rect);
    at = {rect.left, rect.bottom};
  }
  const UINT picked = static_cast<UINT>(
      TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, field, nullptr));
  DestroyMenu(popup);

  if (picked >= kFirstOwn && picked - kFirstOwn < menu.items.size()) {
    const std::function<void()> handler = menu.items[picked - kFirstOwn].second;
    handler();
    return;
  }
  // Each goes to the field as the system's menu sends it, through the field's
  // filter: a paste meets the toolkit's rule there like every other.
  if (picked == EM_SETSEL) {
    SendMessageW(field, EM_SETSEL, 0, -1);
  } else if (picked == WM_UNDO || picked == WM_CUT || picked == WM_COPY || picked == WM_PASTE ||
             picked == WM_CLEAR) {
    SendMessageW(field, picked, 0, 0);
  }
}

LRESULT CALLBACK FieldMenuProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                               DWORD_PTR data) {
  auto* menu = reinterpret_cast<FieldMenu*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, FieldMenuProc, id);
    FieldsWithMenus().erase(hwnd);
    delete menu;
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }
  if (message == WM_CONTEXTMENU) {
    return Guarded([&]() -> LRESULT {
      ShowFieldMenu(hwnd, *menu, lparam);
      return 0;
    });
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace

bool RunShortcut(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  const HWND form = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  const FormKeys* keys = form ? KeysOf(form, false) : nullptr;
  if (!keys) return false;
  const TShortCut pressed = Pressed(message.wParam);
  // The keypad's 0 without Num Lock comes as an Insert that is not the extended one.
  constexpr LPARAM kExtendedKey = LPARAM{1} << 24;
  const bool keypad_0 = message.wParam == VK_INSERT && !(message.lParam & kExtendedKey);
  const auto met = [&](TShortCut key) {
    if (key == pressed) return true;
    if (keypad_0 && ShortCutKey(key) == vkNumpad0 && (key & ~0xFF) == (pressed & ~0xFF)) return true;
    return ShortCutIgnoresShift(ShortCutKey(key)) && (key | scShift) == (pressed | scShift);
  };
  for (const auto& [key, handler] : keys->shortcuts) {
    if (!met(key)) continue;
    const std::function<void()> run = handler;  // the handler may add shortcuts
    Guarded([&]() -> LRESULT {
      run();
      return 0;
    });
    return true;
  }
  return false;
}

}  // namespace forms::win32

namespace forms::native {

void AddShortcut(Widget& form, TShortCut key, std::function<void()> handler) {
  const HWND hwnd = win32::HandleOfWidget(form);
  if (!hwnd) throw Exception("a shortcut needs a form");
  win32::KeysOf(hwnd, true)->shortcuts.emplace_back(key, std::move(handler));
}

void AddSystemMenuItem(Widget& form, const std::string& caption, std::function<void()> handler) {
  const HWND hwnd = win32::HandleOfWidget(form);
  const HMENU menu = hwnd ? GetSystemMenu(hwnd, FALSE) : nullptr;
  if (!menu) throw Exception("the form has no window menu");
  win32::FormKeys* keys = win32::KeysOf(hwnd, true);
  const UINT command = win32::kFirstSystemCommand + static_cast<UINT>(keys->commands.size()) * 16;
  if (keys->commands.empty()) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, command, win32::WideFromAnsi(caption).c_str());
  keys->commands.emplace_back(command, std::move(handler));
}

void AddContextMenuItem(Widget& edit, const std::string& caption, std::function<void()> handler) {
  const HWND field = win32::HandleOfWidget(edit);
  if (!field) throw Exception("a context menu needs a field");
  auto& fields = win32::FieldsWithMenus();
  win32::FieldMenu* menu = nullptr;
  if (auto found = fields.find(field); found != fields.end()) {
    menu = found->second;
  } else {
    auto made = std::make_unique<win32::FieldMenu>();
    if (!SetWindowSubclass(field, win32::FieldMenuProc, win32::kFieldMenuId,
                           reinterpret_cast<DWORD_PTR>(made.get()))) {
      throw Exception("cannot give the field its menu");
    }
    fields.emplace(field, made.get());
    menu = made.release();
  }
  menu->items.emplace_back(win32::WideFromAnsi(caption), std::move(handler));
}

}  // namespace forms::native

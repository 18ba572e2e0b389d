/* control_window.cpp -- placing, fonts and message routes of the Win32 controls of their own files */
#include "forms/win32/control_window.h"

#include <map>
#include <utility>

#include "forms/exception.h"
#include "forms/placement.h"

#include <commctrl.h>  // after windows.h, which backend.h brings

namespace forms::win32 {

namespace {

// Subclass ids: one per control, so that two controls of one parent each keep theirs.
UINT_PTR NextId() {
  static UINT_PTR next = 0x4000;
  return next++;
}

}  // namespace

ControlWindow::ControlWindow(native::Widget* parent, std::function<void()> on_change)
    : parent_(parent ? HandleOfWidget(*parent) : nullptr), on_change_(std::move(on_change)) {
  if (!parent_) throw Exception("a control needs a form or a panel to hold it");
}

ControlWindow::~ControlWindow() {
  if (parent_ && IsWindow(parent_)) RemoveWindowSubclass(parent_, ParentProc, reinterpret_cast<UINT_PTR>(this));
  if (hwnd_ && IsWindow(hwnd_)) {
    RemoveWindowSubclass(hwnd_, OwnProc, reinterpret_cast<UINT_PTR>(this));
    DestroyWindow(hwnd_);
  }
}

void ControlWindow::Create(DWORD ex_style, const wchar_t* window_class, DWORD style, bool own_messages) {
  // The parent's subclass first: some controls tell their parent of themselves
  // as they are made.
  SetWindowSubclass(parent_, ParentProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
  hwnd_ = CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0,
                          0, parent_, reinterpret_cast<HMENU>(NextId()), GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) throw Exception("cannot create a window (error " + std::to_string(GetLastError()) + ")");
  if (own_messages) {
    SetWindowSubclass(hwnd_, OwnProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
  }
}

void ControlWindow::SetOrigin(int left, int top) {
  origin_left_ = left;
  origin_top_ = top;
}

// As the toolkit's other controls: each edge rounds where it lies in the form.
void ControlWindow::SetBounds(const TRect& rect) {
  layout_ = rect;
  const TScreenRect at = PlaceInForm(rect, origin_left_, origin_top_, ScreenDpi());
  SetWindowPos(hwnd_, nullptr, at.left - Scaled(origin_left_), at.top - Scaled(origin_top_), at.Width(),
               at.Height() + ExtraHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void ControlWindow::SetCaption(std::string_view text) {
  SetWindowTextW(hwnd_, WideFromAnsi(text).c_str());
}

void ControlWindow::SetFont(const TFont& font) {
  text_color_ = RGB(font.color.red, font.color.green, font.color.blue);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(font)), TRUE);
}

// Whether `child` is a stop its container arranged: a control Tab visits or a
// panel Tab goes into; labels are neither.
static bool IsArrangedStop(HWND child) {
  return (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) ||
         (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

void ControlWindow::FollowInTabOrder(native::Widget* previous) {
  // Tab follows the z-order, where the container put the stops it knows, below
  // its labels. The first stop goes right above the others, so that the label
  // before it stays just before it: Windows names a control after that label.
  HWND after = previous ? HandleOfAny(*previous) : nullptr;
  if (!after) {
    HWND first_stop = nullptr;
    for (HWND child = GetWindow(parent_, GW_CHILD); child && !first_stop; child = GetWindow(child, GW_HWNDNEXT)) {
      if (child != hwnd_ && IsArrangedStop(child)) first_stop = child;
    }
    after = first_stop ? GetWindow(first_stop, GW_HWNDPREV) : HWND_BOTTOM;
    if (!after) after = HWND_TOP;
  }
  if (after != hwnd_) {
    SetWindowPos(hwnd_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | WS_TABSTOP | WS_GROUP);
}

LRESULT CALLBACK ControlWindow::ParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<ControlWindow*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, ParentProc, id);
    self->parent_ = nullptr;
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }
  return Guarded([&]() -> LRESULT {
    const HWND control = self->hwnd_;
    bool about_us = false;
    switch (message) {
      case WM_COMMAND:
        about_us = control && reinterpret_cast<HWND>(lparam) == control;
        break;
      case WM_DRAWITEM:
        about_us = control && reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->hwndItem == control;
        break;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
        if (control && reinterpret_cast<HWND>(lparam) == control) {
          // The container gives its face; the caption keeps the control's font colour.
          const LRESULT brush = DefSubclassProc(hwnd, message, wparam, lparam);
          SetTextColor(reinterpret_cast<HDC>(wparam), self->text_color_);
          return brush;
        }
        break;
      default:
        break;
    }
    LRESULT result = 0;
    if (about_us && self->FromParent(message, wparam, lparam, result)) return result;
    return DefSubclassProc(hwnd, message, wparam, lparam);
  });
}

LRESULT CALLBACK ControlWindow::OwnProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR data) {
  auto* self = reinterpret_cast<ControlWindow*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, OwnProc, id);
    self->hwnd_ = nullptr;
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }
  return Guarded([&]() -> LRESULT {
    LRESULT result = 0;
    if (self->Own(message, wparam, lparam, result)) return result;
    return DefSubclassProc(hwnd, message, wparam, lparam);
  });
}

HFONT ControlFont(const TFont& font, const wchar_t* face) {
  static auto* fonts = new std::map<std::pair<std::wstring, int>, HFONT>;
  std::wstring name = face ? std::wstring(face) : WideFromAnsi(font.name);
  // MS Sans Serif comes as bitmaps made for 96 dpi only; its outline twin
  // draws it at any other density, as the toolkit's other controls do.
  if (name == L"MS Sans Serif" && ScreenDpi() != kLayoutDpi) name = L"Microsoft Sans Serif";
  auto key = std::make_pair(name, Scaled(font.height));
  if (auto found = fonts->find(key); found != fonts->end()) return found->second;
  const DWORD pitch = face ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH | FF_SWISS;
  const HFONT handle = CreateFontW(key.second, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch, name.c_str());
  if (!handle) throw Exception("cannot create a font");
  fonts->emplace(key, handle);
  return handle;
}

HWND HandleOfAny(const native::Widget& widget) {
  if (const HWND hwnd = HandleOfWidget(widget)) return hwnd;
  const auto* control = dynamic_cast<const ControlWindow*>(&widget);
  return control ? control->Handle() : nullptr;
}

}  // namespace forms::win32

/* list_rows.cpp -- the rows of a list that holds no data, as a screen reader in another process reads them */
#include "forms/win32/list_rows.h"

#include <climits>
#include <new>
#include <optional>
#include <string>

#include "forms/win32/accessible.h"

#include <commctrl.h>  // after windows.h, which backend.h brings

namespace forms::win32 {

namespace {

// A list that is LBS_NODATA cannot be LBS_HASSTRINGS, so the system does not
// carry LB_GETTEXT across processes for it, and the system's list object,
// made in the screen reader's process, reads no row. Made here instead, in the
// list's own process, the object asks the list directly; the rows are added
// over the system's object, which still answers for the list as a whole (its
// name from the label before it, its place, its parent).

constexpr LONG kNoRow = -1;

class ListRows final : public WindowAccessible {
 public:
  using WindowAccessible::WindowAccessible;

  // --- IAccessible ---
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    return Guard([&] { return standard_->get_accParent(parent); });
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return Guard([&] {
      *count = Rows();
      return S_OK;
    });
  }

  // The rows are simple elements, answered by their number here.
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    return Guard([&] { return Row(child) != kNoRow ? S_FALSE : E_INVALIDARG; });
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    return Guard([&]() -> HRESULT {
      if (IsSelf(child)) return standard_->get_accName(Self(), name);
      const LONG row = Row(child);
      if (row == kNoRow) return E_INVALIDARG;
      return RowText(row, name);
    });
  }

  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return ForSelf(child, value, [&] { return standard_->get_accValue(Self(), value); });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return ForSelf(child, text, [&] { return standard_->get_accDescription(Self(), text); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return ForSelf(child, text, [&] { return standard_->get_accHelp(Self(), text); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    if (!file || !topic) return E_POINTER;
    *file = nullptr;
    *topic = 0;
    return ForSelf(child, file, [&] { return standard_->get_accHelpTopic(file, Self(), topic); });
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return ForSelf(child, keys, [&] { return standard_->get_accKeyboardShortcut(Self(), keys); });
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return ForSelf(child, action, [&] { return standard_->get_accDefaultAction(Self(), action); });
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    role->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      if (!IsSelf(child) && Row(child) == kNoRow) return E_INVALIDARG;
      role->vt = VT_I4;
      role->lVal = IsSelf(child) ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    state->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      if (IsSelf(child)) return standard_->get_accState(Self(), state);
      const LONG row = Row(child);
      if (row == kNoRow) return E_INVALIDARG;
      long flags = STATE_SYSTEM_READONLY | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
      if (row == Current()) {
        flags |= STATE_SYSTEM_SELECTED;
        if (GetFocus() == window_) flags |= STATE_SYSTEM_FOCUSED;
      }
      // A row of a hidden list is as hidden as the list.
      if (!IsWindowVisible(window_)) flags |= STATE_SYSTEM_INVISIBLE;
      if (!Shown(row)) flags |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
      state->vt = VT_I4;
      state->lVal = flags;
      return S_OK;
    });
  }

  // The current line is the focused row while the list has the focus, and the selected one always.
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    focus->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      if (GetFocus() != window_) return S_FALSE;
      const LONG row = Current();
      focus->vt = VT_I4;
      focus->lVal = row == kNoRow ? CHILDID_SELF : row + 1;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    selection->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      const LONG row = Current();
      if (row == kNoRow) return S_FALSE;
      selection->vt = VT_I4;
      selection->lVal = row + 1;
      return S_OK;
    });
  }

  // A reader that moves to a row makes it the current line, as the user's
  // click does: the list tells its parent as it tells of a click.
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return Guard([&]() -> HRESULT {
      if (IsSelf(child)) return standard_->accSelect(flags, Self());
      const LONG row = Row(child);
      if (row == kNoRow) return E_INVALIDARG;
      if (flags & ~(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) return E_INVALIDARG;
      if (flags & SELFLAG_TAKEFOCUS) SetFocus(window_);
      if ((flags & SELFLAG_TAKESELECTION) && row != Current()) {
        SendMessageW(window_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        SendMessageW(::GetParent(window_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window_), LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(window_));
      }
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    return Guard([&]() -> HRESULT {
      if (IsSelf(child)) return standard_->accLocation(left, top, width, height, Self());
      const LONG row = Row(child);
      if (row == kNoRow) return E_INVALIDARG;
      RECT rect{};
      if (SendMessageW(window_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)) ==
          LB_ERR) {
        return S_FALSE;
      }
      MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
      *left = rect.left;
      *top = rect.top;
      *width = rect.right - rect.left;
      *height = rect.bottom - rect.top;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    end->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      const LONG rows = Rows();
      LONG to = kNoRow;
      if (IsSelf(start)) {
        // An empty list has no first child, not a row 1.
        if (direction == NAVDIR_FIRSTCHILD) to = rows > 0 ? 0 : kNoRow;
        else if (direction == NAVDIR_LASTCHILD) to = rows - 1;
        else return standard_->accNavigate(direction, Self(), end);
      } else {
        const LONG row = Row(start);
        if (row == kNoRow) return E_INVALIDARG;
        if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) to = row + 1 < rows ? row + 1 : kNoRow;
        else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) to = row - 1;
        else if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) return E_INVALIDARG;
      }
      if (to < 0) return S_FALSE;
      end->vt = VT_I4;
      end->lVal = to + 1;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
    if (!found) return E_POINTER;
    found->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      POINT point{x, y};
      RECT client;
      ScreenToClient(window_, &point);
      GetClientRect(window_, &client);
      const LRESULT height = SendMessageW(window_, LB_GETITEMHEIGHT, 0, 0);
      const LRESULT top = SendMessageW(window_, LB_GETTOPINDEX, 0, 0);
      if (!PtInRect(&client, point) || height <= 0 || top < 0) return standard_->accHitTest(x, y, found);
      // Counted from the top row: LB_ITEMFROMPOINT gives a row in 16 bits.
      const long long row = static_cast<long long>(top) + (point.y - client.top) / height;
      found->vt = VT_I4;
      found->lVal = row < Rows() ? static_cast<LONG>(row) + 1 : CHILDID_SELF;
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return Guard([&]() -> HRESULT {
      if (IsSelf(child)) return standard_->accDoDefaultAction(Self());
      return Row(child) == kNoRow ? E_INVALIDARG : DISP_E_MEMBERNOTFOUND;
    });
  }

  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // A text the list as a whole may have (the system's object gives it); a row has none.
  template <class Body>
  HRESULT ForSelf(VARIANT child, BSTR* text, Body&& body) noexcept {
    if (!text) return E_POINTER;
    *text = nullptr;
    return Guard([&]() -> HRESULT {
      if (IsSelf(child)) return body();
      return Row(child) == kNoRow ? E_INVALIDARG : DISP_E_MEMBERNOTFOUND;
    });
  }

  LONG Rows() const {
    const LRESULT count = SendMessageW(window_, LB_GETCOUNT, 0, 0);
    return count > 0 && count <= LONG_MAX ? static_cast<LONG>(count) : 0;
  }

  // The row a child number names (rows count from 1), or kNoRow.
  LONG Row(const VARIANT& child) const {
    const std::optional<LONG> id = ChildId(child);
    if (!id || *id < 1 || *id > Rows()) return kNoRow;
    return *id - 1;
  }

  LONG Current() const {
    const LRESULT index = SendMessageW(window_, LB_GETCURSEL, 0, 0);
    return index >= 0 && index < Rows() ? static_cast<LONG>(index) : kNoRow;
  }

  bool Shown(LONG row) const {
    RECT client;
    GetClientRect(window_, &client);
    const LRESULT height = SendMessageW(window_, LB_GETITEMHEIGHT, 0, 0);
    const LRESULT top = SendMessageW(window_, LB_GETTOPINDEX, 0, 0);
    if (height <= 0 || top < 0 || row < top) return false;
    // A row partly in view counts as shown.
    return (static_cast<long long>(row) - top) * height < client.bottom - client.top;
  }

  HRESULT RowText(LONG row, BSTR* name) const {
    const LRESULT length = SendMessageW(window_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR || length < 0 || length >= static_cast<LRESULT>(UINT_MAX / sizeof(wchar_t)) - 1) {
      return E_FAIL;
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendMessageW(window_, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    if (got != length) return E_FAIL;
    *name = Accessibility().alloc_string(text.c_str(), static_cast<UINT>(length));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
};

}  // namespace

LRESULT ListRowsObject(HWND list, WPARAM wparam, LPARAM lparam) noexcept {
  // The object id comes in the low 32 bits, signed.
  if (static_cast<LONG>(lparam) != OBJID_CLIENT) return 0;
  try {
    const AccessibilityLibrary& library = Accessibility();
    if (!library.ready || !IsWindow(list)) return 0;
    ListRows* rows = Kept<ListRows>(list);
    if (!rows) return 0;
    // The answer holds a reference of its own, which the reader's side takes.
    const LRESULT answer =
        library.lresult_from_object(__uuidof(IAccessible), wparam, static_cast<IAccessible*>(rows));
    return answer > 0 ? answer : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace forms::win32

/* picture.cpp -- the picture control on Win32: draws the shapes forms/ placed with GDI, and a graphic for MSAA */
#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <utility>

#include "forms/exception.h"
#include "forms/picture.h"
#include "forms/win32/accessible.h"
#include "forms/win32/control_window.h"

#include <commctrl.h>  // after windows.h, which control_window.h brings

namespace forms::win32 {

namespace {

// Draws a picture's placed shapes in a child window and answers a screen reader's questions about
// it. Picture::Own receives the messages: WM_PAINT asks the TPicture for its shapes at the current
// client size and draws them through DrawShape into an off-screen bitmap, and WM_GETOBJECT goes to
// PictureObjectFor, which hands out a PictureObject. That object holds no link to the TPicture. It
// sends kGetDescription back to the window, so the window's picture_ pointer is the one source for
// both the drawing and the description. Whenever the picture changes, the window must be told
// through SetPicture, PictureChanged or PictureDescriptionChanged.
constexpr wchar_t kPictureClass[] = L"VorelkPicture";
// Asks a picture's window for its description: lparam is a std::string* to fill.
constexpr UINT kGetDescription = WM_APP + 0x50;

COLORREF Ref(TColor c) { return RGB(c.red, c.green, c.blue); }

// The static's initialiser runs once, at the first picture. If it throws, the static stays
// uninitialised and the next picture tries to register again.
void RegisterPictureClass() {
  static const bool registered = [] {
    WNDCLASSW picture{};
    // The shapes are placed to fit the client area at each paint, so a change of size must repaint
    // all of it, not just the strip uncovered.
    picture.style = CS_HREDRAW | CS_VREDRAW;
    picture.lpfnWndProc = DefWindowProcW;
    picture.hInstance = GetModuleHandleW(nullptr);
    picture.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    picture.lpszClassName = kPictureClass;
    if (!RegisterClassW(&picture)) throw Exception("cannot register the picture's window class");
    return true;
  }();
  (void)registered;
}

// --- The accessible object ---------------------------------------------------------
//
// The system's object for the window answers for its place, parent, states and
// name (from the label before it); this one, over it, says it is a graphic and
// gives the text equivalent as its description. Kept and cut off as a list's
// rows are (list_rows.cpp).

// The caption of the STATIC just before `window` among its siblings, its
// mnemonic marks read as a STATIC shows them ("&&" is "&", a lone "&" nothing).
std::wstring LabelBefore(HWND window) {
  const HWND before = GetWindow(window, GW_HWNDPREV);
  wchar_t class_name[16] = {};
  // A longer class name is cut to the buffer's 15 characters and so can't pass for "Static". The
  // comparison ignores case, as window class names do.
  if (!before || !GetClassNameW(before, class_name, 16) || lstrcmpiW(class_name, L"Static") != 0) return {};
  const int length = GetWindowTextLengthW(before);
  // The upper bound keeps length + 1 within an int for the call below.
  if (length <= 0 || length >= INT_MAX - 1) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  // The length asked for beforehand may be more than the text copied, so the string is cut to the
  // count GetWindowTextW returns.
  text.resize(static_cast<std::size_t>(std::max(0, GetWindowTextW(before, text.data(), length + 1))));
  if (GetWindowLongPtrW(before, GWL_STYLE) & SS_NOPREFIX) return text;
  std::wstring shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "A&&B&" gives "A&B": the first mark is skipped and the second kept as a character, while the
    // last has nothing after it and is dropped.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    else if (text[i] == L'&') continue;
    shown.push_back(text[i]);
  }
  return shown;
}

// Answers for the window itself and for no child. Methods with out parameters test the pointers
// and clear the results before entering Guard, so a caller finds empty results even when the call
// then fails. What the picture doesn't decide itself is passed to standard_, the system's object.
class PictureObject final : public WindowAccessible {
 public:
  using WindowAccessible::WindowAccessible;

  // --- IAccessible: the picture has no children ---
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    return Guard([&] { return standard_->get_accParent(parent); });
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return Guard([&] { return S_OK; });
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    return Guard([&] { return E_INVALIDARG; });
  }
  // The system's name, or else the label's just before it in the z-order, as
  // Windows names a control with no text of its own (Wine's object does not).
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return ForSelf(child, name, [&]() -> HRESULT {
      const HRESULT got = standard_->get_accName(Self(), name);
      // An S_OK with an empty string counts as no name, and the label is tried.
      if (got == S_OK && *name && (*name)[0]) return got;
      // The system's empty string is ours to free; overwriting the pointer first would leak it.
      if (*name) Accessibility().free_string(*name);
      *name = nullptr;
      const std::wstring label = LabelBefore(window_);
      if (label.empty()) return S_FALSE;
      *name = Accessibility().alloc_string(label.c_str(), static_cast<UINT>(label.size()));
      return *name ? S_OK : E_OUTOFMEMORY;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return ForSelf(child, value, [&] { return DISP_E_MEMBERNOTFOUND; });
  }
  // The text equivalent, its lines as they are: a reader says each.
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return ForSelf(child, text, [&]() -> HRESULT {
      std::string description;
      // SendMessageW returns only after the window has handled the message, so a pointer to this
      // local string is good for the whole call. If there is no picture, the string stays empty
      // and the answer is S_FALSE.
      SendMessageW(window_, kGetDescription, 0, reinterpret_cast<LPARAM>(&description));
      if (description.empty()) return S_FALSE;
      const std::wstring wide = WideFromAnsi(description);
      // A BSTR keeps its length in bytes in 32 bits, so the count of two-byte units must stay
      // below 2,147,483,647; this also keeps the cast to UINT exact.
      if (wide.size() >= UINT_MAX / sizeof(wchar_t)) return E_OUTOFMEMORY;
      *text = Accessibility().alloc_string(wide.c_str(), static_cast<UINT>(wide.size()));
      return *text ? S_OK : E_OUTOFMEMORY;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override {
    return ForSelf(child, text, [&] { return standard_->get_accHelp(Self(), text); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    // ForSelf knows only about the string, so the topic number has to be tested and cleared here.
    if (!file || !topic) return E_POINTER;
    *file = nullptr;
    *topic = 0;
    return ForSelf(child, file, [&] { return standard_->get_accHelpTopic(file, Self(), topic); });
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return ForSelf(child, keys, [&] { return standard_->get_accKeyboardShortcut(Self(), keys); });
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return ForSelf(child, action, [&] { return DISP_E_MEMBERNOTFOUND; });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    // The type is set without VariantClear: an out parameter may arrive uninitialised, and
    // clearing it could free garbage.
    role->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      if (!IsSelf(child)) return E_INVALIDARG;
      role->vt = VT_I4;
      role->lVal = ROLE_SYSTEM_GRAPHIC;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    state->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      if (!IsSelf(child)) return E_INVALIDARG;
      const HRESULT got = standard_->get_accState(Self(), state);
      if (FAILED(got)) return got;
      // Anything but a number from the system is replaced by 0, so that the flags below are added
      // to a defined value.
      if (state->vt != VT_I4) {
        state->vt = VT_I4;
        state->lVal = 0;
      }
      // Flags are only added to the system's. From 0, an enabled picture with the focus gives 0x40
      // | 0x100000 | 0x4 = 0x100044.
      state->lVal |= STATE_SYSTEM_READONLY;
      if (IsWindowEnabled(window_)) state->lVal |= STATE_SYSTEM_FOCUSABLE;
      if (GetFocus() == window_) state->lVal |= STATE_SYSTEM_FOCUSED;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    focus->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      // GetFocus reports the focus of the calling thread's own message queue.
      if (GetFocus() != window_) return S_FALSE;
      focus->vt = VT_I4;
      focus->lVal = CHILDID_SELF;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    selection->vt = VT_EMPTY;
    return Guard([&] { return S_FALSE; });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return Guard([&]() -> HRESULT {
      if (!IsSelf(child)) return E_INVALIDARG;
      return standard_->accSelect(flags, Self());
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    return Guard([&]() -> HRESULT {
      if (!IsSelf(child)) return E_INVALIDARG;
      return standard_->accLocation(left, top, width, height, Self());
    });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    end->vt = VT_EMPTY;
    return Guard([&]() -> HRESULT {
      if (!IsSelf(start)) return E_INVALIDARG;
      // Without children there is no first or last one; the other directions lead to neighbours,
      // which the system's object knows.
      if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) return S_FALSE;
      return standard_->accNavigate(direction, Self(), end);
    });
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
    if (!found) return E_POINTER;
    found->vt = VT_EMPTY;
    return Guard([&] { return standard_->accHitTest(x, y, found); });
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    // The picture's own id is valid but has no action to perform; any other id is a bad argument.
    return Guard([&] { return IsSelf(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG; });
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // The common frame of the string getters: `body` runs only for the picture itself, and only once
  // *text is null, so it may leave *text alone when it has nothing to give.
  template <class Body>
  HRESULT ForSelf(VARIANT child, BSTR* text, Body&& body) noexcept {
    if (!text) return E_POINTER;
    *text = nullptr;
    return Guard([&]() -> HRESULT { return IsSelf(child) ? body() : E_INVALIDARG; });
  }
};

// 0 tells Own to let the message go on to its default handling. Exceptions become 0 as well, since
// none may leave a noexcept function.
LRESULT PictureObjectFor(HWND window, WPARAM wparam, LPARAM lparam) noexcept {
  // Object ids are negative 32-bit numbers. OBJID_CLIENT is -4, which may arrive in a 64-bit
  // lparam as 0xFFFFFFFC without its sign; the cast makes both forms equal.
  if (static_cast<LONG>(lparam) != OBJID_CLIENT) return 0;
  try {
    const AccessibilityLibrary& library = Accessibility();
    if (!library.ready) return 0;
    PictureObject* object = Kept<PictureObject>(window);
    if (!object) return 0;
    const LRESULT answer =
        library.lresult_from_object(__uuidof(IAccessible), wparam, static_cast<IAccessible*>(object));
    // A failure comes back as a negative HRESULT, which must not be returned as if it were an
    // object.
    return answer > 0 ? answer : 0;
  } catch (...) {
    return 0;
  }
}

// --- Drawing ---------------------------------------------------------------------

// A GDI object selected into a device context for a scope, then deleted.
class Selected {
 public:
  // A null object, from a failed creation, selects nothing, and drawing goes on with what the
  // context already holds.
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(object ? SelectObject(dc, object) : nullptr) {}
  ~Selected() {
    // The old object goes back first, because a GDI object must not be deleted while it is
    // selected.
    if (old_) SelectObject(dc_, old_);
    if (object_) DeleteObject(object_);
  }
  // A copy would restore and delete the same object twice.
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

void DrawShapeText(HDC dc, const TPlacedShape& s, int align) {
  if (s.text.empty()) return;
  // The minus sign asks for a character height, without the internal leading: 12 pixels are passed
  // as -12. The font stays selected until the function returns, after the text is drawn.
  const Selected font(dc, CreateFontW(-s.font_pixels, 0, 0, 0, s.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                      DEFAULT_PITCH | FF_SWISS, L"Arial"));
  SetTextColor(dc, Ref(s.color));
  SetBkMode(dc, TRANSPARENT);
  RECT rect{s.rect.left, s.rect.top, s.rect.right, s.rect.bottom};
  const std::wstring text = WideFromAnsi(s.text);
  // A negative align means left, 0 centre and a positive one right. DT_VCENTER below takes effect
  // only together with DT_SINGLELINE.
  const UINT side = align < 0 ? DT_LEFT : align > 0 ? DT_RIGHT : DT_CENTER;
  ::DrawTextW(dc, text.c_str(), static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)), &rect,
              side | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawShape(HDC dc, const TPlacedShape& s) {
  // This pen serves the outline or the line for the whole call. Selections made inside a case end
  // before it does, so each restores what it found.
  const Selected pen(dc, CreatePen(PS_SOLID, s.line_pixels, Ref(s.color)));
  switch (s.kind) {
    case TShapeKind::Box:
    case TShapeKind::Circle: {
      const Selected brush(dc, CreateSolidBrush(Ref(s.fill)));
      if (s.kind == TShapeKind::Box) {
        // GDI leaves out the right and bottom edges: with a one-pixel pen, a box from 10 to 20 has
        // its far side at 19.
        Rectangle(dc, s.rect.left, s.rect.top, s.rect.right, s.rect.bottom);
      } else {
        Ellipse(dc, s.rect.left, s.rect.top, s.rect.right, s.rect.bottom);
      }
      // Drawn after the fill, which would otherwise cover it, and centred whatever the shape's
      // align says.
      DrawShapeText(dc, s, 0);
      break;
    }
    case TShapeKind::Line:
    case TShapeKind::Arrow:
      MoveToEx(dc, s.from.x, s.from.y, nullptr);
      LineTo(dc, s.to.x, s.to.y);
      if (s.kind == TShapeKind::Arrow && s.has_head) {
        // The head is outlined with one pixel, so a thick line's pen doesn't swell the triangle
        // beyond its three points.
        const Selected thin(dc, CreatePen(PS_SOLID, 1, Ref(s.color)));
        const Selected brush(dc, CreateSolidBrush(Ref(s.color)));
        const POINT head[3] = {{s.head[0].x, s.head[0].y}, {s.head[1].x, s.head[1].y}, {s.head[2].x, s.head[2].y}};
        Polygon(dc, head, 3);
      }
      break;
    case TShapeKind::Text:
      DrawShapeText(dc, s, s.align);
      break;
  }
}

// --- The control -------------------------------------------------------------------

class Picture : public ControlWindow {
 public:
  // The class must be registered before Create can make a window of it. WS_TABSTOP lets Tab reach
  // the picture, so its description can be read from the keyboard.
  explicit Picture(native::Widget* parent) : ControlWindow(parent, {}) {
    RegisterPictureClass();
    Create(0, kPictureClass, WS_TABSTOP, true);
  }

  // The drawing carries its own texts and fonts.
  void SetCaption(std::string_view) override {}
  void SetFont(const TFont&) override {}

  // The picture is borrowed, not copied: it must live until another or null is set here, or until
  // this control is gone. Null shows an empty background.
  void SetPicture(const TPicture* picture) override {
    picture_ = picture;
    InvalidateRect(Handle(), nullptr, FALSE);
  }
  void PictureChanged() override { InvalidateRect(Handle(), nullptr, FALSE); }
  void PictureDescriptionChanged() override {
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
  }

 protected:
  // True means the message is finished with `result` as its answer; false lets it go on.
  bool Own(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    switch (message) {
      case WM_PAINT:
        Paint();
        result = 0;
        return true;
      case WM_ERASEBKGND:
        result = 1;  // painted whole in WM_PAINT
        return true;
      // The focus rectangle is part of the drawing, so it needs a repaint both ways; the message
      // still goes on.
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        InvalidateRect(Handle(), nullptr, FALSE);
        return false;
      case WM_LBUTTONDOWN:
        SetFocus(Handle());
        result = 0;
        return true;
      case WM_GETOBJECT:
        result = PictureObjectFor(Handle(), wparam, lparam);
        return result != 0;
      case kGetDescription:
        if (lparam) *reinterpret_cast<std::string*>(lparam) = picture_ ? picture_->Description() : std::string();
        result = 0;
        return true;
      default:
        return false;
    }
  }

 private:
  // Drawn off screen, then copied at once: a redraw never flickers.
  void Paint() {
    PAINTSTRUCT paint;
    // BeginPaint also marks the window as painted, so it is called even if no bitmap can be made;
    // otherwise WM_PAINT would keep coming.
    const HDC screen = BeginPaint(Handle(), &paint);
    RECT client;
    GetClientRect(Handle(), &client);
    // A client area of no size still gets a one-pixel bitmap.
    const int w = std::max<LONG>(1, client.right), h = std::max<LONG>(1, client.bottom);
    const HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen, not `dc`: a new memory context holds a monochrome bitmap, and a
    // match for that would lose the colours.
    const HBITMAP bitmap = dc ? CreateCompatibleBitmap(screen, w, h) : nullptr;
    if (bitmap) {
      const HGDIOBJ old = SelectObject(dc, bitmap);
      const HBRUSH background = CreateSolidBrush(Ref(clWindow));
      FillRect(dc, &client, background);
      DeleteObject(background);
      if (picture_) {
        // Later shapes are drawn over earlier ones. The true client size is given here, not the
        // one raised to 1.
        for (const TPlacedShape& shape : picture_->Placed({client.right, client.bottom}, ScreenDpi())) {
          DrawShape(dc, shape);
        }
      }
      if (GetFocus() == Handle()) {
        // One pixel inside the edge: a client area of 100 by 60 gives 1, 1, 99, 59.
        RECT focus{1, 1, client.right - 1, client.bottom - 1};
        SetTextColor(dc, Ref(clWindowText));
        SetBkColor(dc, Ref(clWindow));
        DrawFocusRect(dc, &focus);
      }
      BitBlt(screen, 0, 0, w, h, dc, 0, 0, SRCCOPY);
      // The bitmap must leave the context before it is deleted, and the context goes last.
      SelectObject(dc, old);
      DeleteObject(bitmap);
    }
    if (dc) DeleteDC(dc);
    EndPaint(Handle(), &paint);
  }

  const TPicture* picture_ = nullptr;
};

}  // namespace

// CreateWidget comes here for Kind::Picture. A failed class registration reaches its caller as an
// Exception.
std::unique_ptr<native::Widget> MakePicture(native::Widget* parent) { return std::make_unique<Picture>(parent); }

}  // namespace forms::win32

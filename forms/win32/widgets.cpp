/* widgets.cpp -- the form, its panels and its controls as Win32 native windows */
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "forms/application.h"
#include "forms/clipboard.h"
#include "forms/controls.h"
#include "forms/exception.h"
#include "forms/native.h"
#include "forms/placement.h"
#include "forms/win32/backend.h"

namespace forms::win32 {

namespace {

using native::Kind;

constexpr wchar_t kFormClass[] = L"VorelkForm";
constexpr wchar_t kPanelClass[] = L"VorelkPanel";

// EDIT stops at 30000 characters unless told otherwise; this is the most it takes.
constexpr LPARAM kNoLengthLimit = 0x7FFFFFFE;

// Ctrl+V as it reaches EDIT, which pastes on it without a WM_PASTE to catch;
// Ctrl+C and Ctrl+X, which it copies and cuts on without a WM_COPY or WM_CUT.
constexpr wchar_t kCtrlV = 0x16;
constexpr wchar_t kCtrlC = 0x03;
constexpr wchar_t kCtrlX = 0x18;

COLORREF Rgb(TColor color) { return RGB(color.red, color.green, color.blue); }

// The face a layout font is drawn in. MS Sans Serif comes as bitmaps made for
// 96 dpi only; at any other density its outline twin, made to the same widths,
// draws it, where a bitmap face would stay at the nearest size it has.
std::wstring FaceFor(std::string_view layout_face) {
  if (layout_face == "MS Sans Serif" && ScreenDpi() != kLayoutDpi) {
    return L"Microsoft Sans Serif";
  }
  return WideFromAnsi(layout_face);
}

// GDI objects are shared by every window that asks for the same one and live as
// long as the process: there are few, and none goes away under a window still
// drawing with it.
HFONT FontFor(const TFont& font) {
  static auto* fonts = new std::map<std::pair<std::string, int>, HFONT>;
  // The layout's height keeps its sign (negative: the character height) at the
  // screen's density.
  auto key = std::make_pair(std::string(font.name), Scaled(font.height));
  if (auto found = fonts->find(key); found != fonts->end()) return found->second;
  const HFONT handle =
      CreateFontW(key.second, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                  DEFAULT_PITCH | FF_SWISS, FaceFor(key.first).c_str());
  if (!handle) throw Exception("cannot create the font " + key.first);
  fonts->emplace(key, handle);
  return handle;
}

HBRUSH BrushFor(COLORREF color) {
  static auto* brushes = new std::map<COLORREF, HBRUSH>;
  if (auto found = brushes->find(color); found != brushes->end()) return found->second;
  const HBRUSH handle = CreateSolidBrush(color);
  if (!handle) throw Exception("cannot create a brush");
  brushes->emplace(color, handle);
  return handle;
}

std::wstring WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

// The text a paste would insert, or nothing when the clipboard holds no text
// or cannot be read.
std::optional<std::wstring> ClipboardText(HWND owner) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return std::nullopt;
  std::optional<std::wstring> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
      text.emplace(chars, std::find(chars, chars + capacity, L'\0'));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

class Window;
Window* FromHandle(HWND hwnd) {
  return hwnd ? reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// EDIT's own procedure, under the filter every field is given.
WNDPROC edit_proc = nullptr;

class Window : public native::Widget {
 public:
  Window(Kind kind, Window* parent, std::function<void()> on_click)
      : kind_(kind), parent_(parent), on_click_(std::move(on_click)) {}

  ~Window() override {
    // A child is destroyed with its parent's window, which may already be gone.
    if (hwnd_ && IsWindow(hwnd_) && FromHandle(hwnd_) == this) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }

  void Attach(HWND hwnd) {
    hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  void Detach() {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
  }

  HWND Handle() const { return hwnd_; }
  Kind kind() const { return kind_; }

  // --- native::Widget ---

  void SetBounds(const TRect& rect) override {
    layout_ = rect;
    Place();
  }

  void SetCaption(std::string_view text) override {
    const std::wstring wide = WideFromAnsi(text);
    if (kind_ == Kind::Edit) {
      SetOwnText(wide);
      return;
    }
    if (kind_ == Kind::Panel) {
      // A panel draws its caption; its window text is the name a screen reader
      // reads, which a label of its own may give instead.
      caption_ = wide;
      if (!labelled_) SetWindowTextW(hwnd_, wide.c_str());
      InvalidateRect(hwnd_, nullptr, TRUE);
      return;
    }
    SetWindowTextW(hwnd_, wide.c_str());
  }

  void SetLabel(native::Widget& label) override {
    const auto* window = dynamic_cast<const Window*>(&label);
    if (kind_ != Kind::Panel || !window) return;
    labelled_ = true;
    SetWindowTextW(hwnd_, WindowText(window->hwnd_).c_str());
  }

  // A value change is what a screen reader reads of a field it is not on, a
  // name change what it reads of a label (a STATIC's text is its name); the
  // live region's event says that the change is one to read out, as a status
  // line's.
  void Announce() override {
    if (kind_ != Kind::Edit && kind_ != Kind::Label) return;
    NotifyWinEvent(kind_ == Kind::Edit ? EVENT_OBJECT_VALUECHANGE : EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT,
                   CHILDID_SELF);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, hwnd_, OBJID_CLIENT, CHILDID_SELF);
  }

  void SetFont(const TFont& font) override {
    text_color_ = Rgb(font.color);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(font)), TRUE);
  }

  void SetColor(TColor color) override {
    color_ = Rgb(color);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
  }

  // A disabled standard control greys itself, and says "unavailable" to a screen reader.
  void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

  // A hidden window is out of Tab's way and the mouse's, and the system's
  // accessible object says STATE_SYSTEM_INVISIBLE. A form comes and goes by
  // Show and Close.
  void SetVisible(bool visible) override {
    if (kind_ != Kind::Form) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  }
  bool HasFocus() const override {
    const HWND focus = GetFocus();
    return focus && (focus == hwnd_ || IsChild(hwnd_, focus));
  }
  void TakeFocus() override { SetFocus(hwnd_); }

  void SetOnChange(std::function<void()> handler) override { on_change_ = std::move(handler); }
  void SetOnReturn(std::function<void()> handler) override { on_return_ = std::move(handler); }

  void SetResizable(TSize least, std::function<void(TSize outer)> on_resize) override {
    if (kind_ != Kind::Form) return;
    least_ = least;
    on_resize_ = std::move(on_resize);
  }

  void ArrangeTabOrder(const std::vector<native::Widget*>& stops) override {
    bool after_radio = false;
    for (native::Widget* stop : stops) {
      auto* child = dynamic_cast<Window*>(stop);
      if (!child) continue;
      // Tab follows the z-order: each stop goes below the ones before it.
      SetWindowPos(child->hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      LONG_PTR style = GetWindowLongPtrW(child->hwnd_, GWL_STYLE) & ~LONG_PTR{WS_TABSTOP | WS_GROUP};
      const bool radio = child->kind_ == Kind::RadioButton;
      if (child->Focusable()) style |= WS_TABSTOP;
      // Consecutive radio buttons make one group, so arrows move among them.
      if (!radio || !after_radio) style |= WS_GROUP;
      after_radio = radio;
      SetWindowLongPtrW(child->hwnd_, GWL_STYLE, style);
    }
  }

  std::string Text() const override {
    if (kind_ != Kind::Edit) return {};
    const std::wstring text = WindowText(hwnd_);
    if (auto ansi = AnsiFromWide(text)) return *std::move(ansi);
    // The field's filter keeps foreign characters out, so this holds; should it
    // not, a refusal is better than a result computed from a stand-in.
    throw Exception("the field holds a character with no single-byte code");
  }

  bool Checked() const override {
    return kind_ == Kind::RadioButton && SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  void SetChecked(bool checked) override {
    if (kind_ != Kind::RadioButton) return;
    SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!checked) return;
    for (HWND sibling = GetWindow(GetParent(hwnd_), GW_CHILD); sibling;
         sibling = GetWindow(sibling, GW_HWNDNEXT)) {
      const Window* other = FromHandle(sibling);
      if (sibling != hwnd_ && other && other->kind_ == Kind::RadioButton) {
        SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
  }

  void Show() override {
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    const HWND focus = GetFocus();
    if (focus != hwnd_ && !IsChild(hwnd_, focus)) RestoreFocus();
  }

  void Close() override { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

  // --- Messages ---

  // The form's and the panels' messages.
  LRESULT Container(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd_, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, BrushFor(Background()));
        return 1;
      }
      case WM_PAINT:
        if (kind_ != Kind::Panel) break;
        PaintPanel();
        return 0;
      case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wparam);
        if (LOWORD(lparam)) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLOREDIT:
        return ChildColors(reinterpret_cast<HDC>(wparam), FromHandle(reinterpret_cast<HWND>(lparam)));
      case WM_COMMAND:
        Command(wparam, reinterpret_cast<HWND>(lparam));
        return 0;
      case WM_GETMINMAXINFO:
        if (kind_ != Kind::Form || !on_resize_) break;
        LeastTrackSize(*reinterpret_cast<MINMAXINFO*>(lparam));
        return 0;
      case WM_SIZE:
        // A minimised form keeps its layout for when it comes back.
        if (kind_ != Kind::Form || !on_resize_ || placing_ || wparam == SIZE_MINIMIZED) break;
        on_resize_(FormOuterSize({LOWORD(lparam), HIWORD(lparam)}, ScreenDpi()));
        return 0;
      case WM_SETFOCUS:
        if (kind_ != Kind::Form) break;
        RestoreFocus();
        return 0;
      case WM_ACTIVATE:
        if (kind_ != Kind::Form) break;
        // The control that had the focus gets it back when the form is active again.
        if (LOWORD(wparam) == WA_INACTIVE) {
          const HWND focus = GetFocus();
          if (focus && IsChild(hwnd_, focus)) focus_ = focus;
        }
        break;
      default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wparam, lparam);
  }

  // An edit's messages on their way to EDIT. Characters without a Windows-1252
  // code never get in, so Text() always reads the field exactly; and every text
  // from outside (each way of pasting, a text set or inserted by another program)
  // passes the toolkit's paste rule, where EDIT would keep a line break unseen in
  // a single-line field or cut the text at its first one.
  LRESULT EditFilter(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_CHAR:
      case WM_IME_CHAR: {
        const auto character = static_cast<wchar_t>(wparam);
        if (message == WM_CHAR && character == kCtrlV) {
          Paste();
          return 0;
        }
        if (message == WM_CHAR && (character == kCtrlC || character == kCtrlX)) {
          CopySelection(character == kCtrlX);
          return 0;
        }
        if (!HasAnsiCode(std::wstring_view(&character, 1))) {
          MessageBeep(MB_OK);
          return 0;
        }
        break;
      }
      case WM_KEYDOWN:
        // EDIT pastes on Shift+Insert by itself, without a WM_PASTE to catch.
        if (wparam == VK_INSERT && GetKeyState(VK_SHIFT) < 0) {
          Paste();
          return 0;
        }
        // Nor a WM_COPY on Ctrl+Insert, or a WM_CUT on Shift+Delete.
        if (wparam == VK_INSERT && GetKeyState(VK_CONTROL) < 0) {
          CopySelection(false);
          return 0;
        }
        if (wparam == VK_DELETE && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0) {
          CopySelection(true);
          return 0;
        }
        break;
      case WM_PASTE:  // also what the context menu's Paste sends
        Paste();
        return 0;
      case WM_COPY:  // and its Copy and Cut
      case WM_CUT:
        CopySelection(message == WM_CUT);
        return 0;
      case EM_REPLACESEL:
        // EDIT's own changes call its code directly: this one comes from outside.
        if (!lparam) break;
        InsertFromOutside(reinterpret_cast<const wchar_t*>(lparam), wparam != FALSE);
        return 0;
      case WM_SETTEXT: {
        if (setting_own_text_ || !lparam) break;
        const std::optional<std::string> kept = PastedTextFromWide(reinterpret_cast<const wchar_t*>(lparam));
        if (!kept) {
          MessageBeep(MB_OK);
          return FALSE;
        }
        const std::wstring wide = WideFromAnsi(*kept);
        return CallWindowProcW(edit_proc, hwnd_, WM_SETTEXT, wparam, reinterpret_cast<LPARAM>(wide.c_str()));
      }
      default:
        break;
    }
    return CallWindowProcW(edit_proc, hwnd_, message, wparam, lparam);
  }

 private:
  // Puts the window where its layout rectangle falls at the screen's density.
  void Place() {
    if (kind_ == Kind::Form) {
      PlaceForm();
      return;
    }
    // Each edge is scaled in the form's client coordinates, where the layout puts
    // every control; a panel's client area starts at its window's corner.
    int origin_x = 0, origin_y = 0;
    for (const Window* p = parent_; p && p->kind_ != Kind::Form; p = p->parent_) {
      origin_x += p->layout_.left;
      origin_y += p->layout_.top;
    }
    const TScreenRect at = PlaceInForm(layout_, origin_x, origin_y, ScreenDpi());
    SetWindowPos(hwnd_, nullptr, at.left - Scaled(origin_x), at.top - Scaled(origin_y), at.Width(),
                 at.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    // A panel's children round where they lie in the form, so they move with it.
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (Window* window = FromHandle(child)) window->Place();
    }
  }

  // The layout gives the outer rectangle as the classic frame drew it; the client
  // area inside it is scaled, and the system's frame at this density goes round it.
  void PlaceForm() {
    const TScreenRect client = FormClientArea(layout_, ScreenDpi());
    RECT outer{0, 0, client.Width(), client.Height()};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    placing_ = true;
    SetWindowPos(hwnd_, nullptr, Scaled(layout_.left), Scaled(layout_.top), outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
    placing_ = false;
  }

  // The least outer window whose client area holds the form's least layout.
  void LeastTrackSize(MINMAXINFO& info) const {
    const TScreenRect client = FormClientArea({0, 0, least_.width, least_.height}, ScreenDpi());
    RECT outer{0, 0, client.Width(), client.Height()};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    info.ptMinTrackSize.x = std::max<LONG>(info.ptMinTrackSize.x, outer.right - outer.left);
    info.ptMinTrackSize.y = std::max<LONG>(info.ptMinTrackSize.y, outer.bottom - outer.top);
  }

  bool Focusable() const {
    return kind_ == Kind::RadioButton || kind_ == Kind::Edit || kind_ == Kind::Button;
  }

  // A panel shows its form's colour unless it has one of its own.
  COLORREF Background() const {
    if (color_) return *color_;
    return parent_ ? parent_->Background() : GetSysColor(COLOR_BTNFACE);
  }

  void PaintPanel() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd_, &paint);
    RECT client;
    GetClientRect(hwnd_, &client);
    // The default bevel: one raised pixel, light above and left, dark below and right.
    DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
    const std::wstring& caption = caption_;
    if (!caption.empty()) {
      const HGDIOBJ old_font = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, text_color_);
      DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &client,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      SelectObject(dc, old_font);
    }
    EndPaint(hwnd_, &paint);
  }

  LRESULT ChildColors(HDC dc, const Window* child) {
    const COLORREF text = child ? child->text_color_ : GetSysColor(COLOR_WINDOWTEXT);
    SetTextColor(dc, text);
    if (child && child->kind_ == Kind::Edit) {
      const COLORREF field = Rgb(clWindow);
      SetBkColor(dc, field);
      return reinterpret_cast<LRESULT>(BrushFor(field));
    }
    // Labels and radio captions lie on the container's face.
    SetBkColor(dc, Background());
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(BrushFor(Background()));
  }

  void Command(WPARAM wparam, HWND source) {
    if (kind_ == Kind::Form && !source && LOWORD(wparam) == IDOK) {
      // Return, as the dialog keys hand it to a form without a default button:
      // a focused push button is pressed by it, as by Space.
      // In a field, it runs what the field is given for it, if anything.
      const HWND focus = GetFocus();
      const Window* focused = IsChild(hwnd_, focus) ? FromHandle(focus) : nullptr;
      if (focused && focused->kind_ == Kind::Button) SendMessageW(focus, BM_CLICK, 0, 0);
      if (focused && focused->kind_ == Kind::Edit && focused->on_return_ && GetKeyState(VK_CONTROL) >= 0 &&
          GetKeyState(VK_MENU) >= 0) {
        const std::function<void()> run = focused->on_return_;  // the handler may replace it
        run();
      }
      return;
    }
    Window* child = FromHandle(source);
    if (!child) return;
    const UINT code = HIWORD(wparam);
    const bool pressed = child->kind_ == Kind::Button && code == BN_CLICKED && child->on_click_;
    if (GetParent(source) != hwnd_) {
      // Return on a push button that Tab made the default: the dialog keys tell
      // the form, wherever the button lies, and its panel never hears of it.
      if (kind_ == Kind::Form && IsChild(hwnd_, source) && pressed) child->on_click_();
      return;
    }
    if (pressed) child->on_click_();
    // The program's own text comes with setting_own_text_ held; a change the
    // backstop undid is no change.
    if (child->kind_ == Kind::Edit && code == EN_CHANGE && child->Recheck() && !child->setting_own_text_ &&
        child->on_change_) {
      const std::function<void()> run = child->on_change_;
      run();
    }
  }

  // Replaces the selection with the clipboard's text under the paste rule; a
  // refused paste leaves the field as it was, with a beep.
  void Paste() {
    if (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY) return;
    if (const std::optional<std::wstring> text = ClipboardText(hwnd_)) InsertFromOutside(*text, true);
  }

  // Copies the selection under the clipboard's rule (clipboard.h), as the
  // other build does: past it, nothing is copied and a box says so. A cut
  // deletes the selection once it is copied.
  void CopySelection(bool cut) {
    DWORD start = 0, end = 0;
    SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = WindowText(hwnd_);
    if (start >= end || end > text.size()) return;
    const std::optional<std::string> ansi = AnsiFromWide(std::wstring_view(text).substr(start, end - start));
    if (!ansi) return;
    if (CopyToClipboard(*ansi) == TCopyResult::TooLarge) {
      native::ShowMessageBox(std::string(CopyTooLargeMessage()), {}, native::MessageIcon::kPlain);
      return;
    }
    if (cut && !(GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY)) {
      CallWindowProcW(edit_proc, hwnd_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
    }
  }

  void InsertFromOutside(std::wstring_view text, bool can_undo) {
    const std::optional<std::string> kept = PastedTextFromWide(text);
    if (!kept) {
      MessageBeep(MB_OK);
      return;
    }
    const std::wstring wide = WideFromAnsi(*kept);
    CallWindowProcW(edit_proc, hwnd_, EM_REPLACESEL, can_undo, reinterpret_cast<LPARAM>(wide.c_str()));
  }

  // The program's own text for the field, set exactly, line breaks included:
  // the filter lets it by, and the backstop finds it accepted already.
  void SetOwnText(const std::wstring& text) {
    accepted_ = text;
    setting_own_text_ = true;
    SetWindowTextW(hwnd_, text.c_str());
    setting_own_text_ = false;
  }

  // The filter's backstop: a change that brought in a character without a
  // Windows-1252 code, or a line break, by some other way (an input method, a
  // drop) is undone. Line breaks the program set itself stay.
  bool Recheck() {
    std::wstring text = WindowText(hwnd_);
    if (HasAnsiCode(text) && LineBreaks(text) <= LineBreaks(accepted_)) {
      accepted_ = std::move(text);
      return true;
    }
    DWORD start = 0;
    SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    SetOwnText(std::wstring(accepted_));
    const auto caret = static_cast<LPARAM>(std::min<std::size_t>(start, accepted_.size()));
    SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(caret), caret);
    MessageBeep(MB_OK);
    return false;
  }

  static std::size_t LineBreaks(std::wstring_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(),
                                                  [](wchar_t c) { return c == L'\r' || c == L'\n'; }));
  }

  // The control that had the focus, or the first the dialog keys would visit;
  // never one hidden or disabled since (with none left, the form keeps it).
  void RestoreFocus() {
    const auto can_take = [this](HWND target) {
      return target && IsWindow(target) && IsChild(hwnd_, target) && IsWindowVisible(target) &&
             IsWindowEnabled(target);
    };
    HWND target = focus_;
    if (!can_take(target)) target = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (can_take(target)) SetFocus(target);
  }

  Kind kind_;
  Window* parent_;
  std::function<void()> on_click_;
  HWND hwnd_ = nullptr;
  TRect layout_{};             // in layout pixels, relative to the parent's client area
  HFONT font_ = nullptr;
  COLORREF text_color_ = RGB(0, 0, 0);
  std::optional<COLORREF> color_;
  HWND focus_ = nullptr;       // forms: where the focus was when the form was left
  std::wstring accepted_;      // edits: the text as it last passed the filter
  std::wstring caption_;       // panels: the caption drawn on them
  bool labelled_ = false;      // panels: named after a label of their own
  bool setting_own_text_ = false;  // edits: a WM_SETTEXT now is the program's own
  std::function<void()> on_change_;  // edits: the user changed the text
  std::function<void()> on_return_;  // edits: Return or keypad Enter
  TSize least_{};                    // resizable forms: the least outer layout size
  std::function<void(TSize)> on_resize_;  // resizable forms: the user gave this outer size
  bool placing_ = false;             // forms: the program is sizing the window itself
};

// The form's and the panels' procedure. Messages that come before the window
// is attached, or after it is detached, get the default treatment.
LRESULT ContainerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    static_cast<Window*>(create->lpCreateParams)->Attach(hwnd);
  }
  return Guarded([&]() -> LRESULT {
    Window* window = FromHandle(hwnd);
    if (!window) return DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
      window->Detach();
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    return window->Container(message, wparam, lparam);
  });
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) FormDestroyed(hwnd);
  return ContainerProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return ContainerProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Guarded([&]() -> LRESULT {
    Window* window = FromHandle(hwnd);
    if (!window) return CallWindowProcW(edit_proc, hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
      window->Detach();
      return CallWindowProcW(edit_proc, hwnd, message, wparam, lparam);
    }
    return window->EditFilter(message, wparam, lparam);
  });
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = FormProc;
  form.hInstance = Instance();
  form.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  form.hIcon = BigIcon();
  form.hIconSm = SmallIcon();
  form.lpszClassName = kFormClass;
  WNDCLASSEXW panel = form;
  panel.lpfnWndProc = PanelProc;
  panel.hIcon = panel.hIconSm = nullptr;
  panel.lpszClassName = kPanelClass;
  if (!RegisterClassExW(&form) || !RegisterClassExW(&panel)) {
    throw Exception("cannot register the window classes (error " + std::to_string(GetLastError()) + ")");
  }
  registered = true;
}

HWND CreateChild(DWORD ex_style, const wchar_t* window_class, DWORD style, HWND parent, void* param) {
  static int next_id = 100;
  return CreateWindowExW(ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                         0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(next_id++)),
                         Instance(), param);
}

}  // namespace

HWND HandleOf(const TControl& control) {
  const auto* window = dynamic_cast<const Window*>(&control.Native());
  return window ? window->Handle() : nullptr;
}

HWND HandleOfWidget(const native::Widget& widget) {
  const auto* window = dynamic_cast<const Window*>(&widget);
  return window ? window->Handle() : nullptr;
}

}  // namespace forms::win32

namespace forms::native {

std::unique_ptr<Widget> CreateWidget(Kind kind, Widget* parent, std::function<void()> on_click) {
  using win32::Window;
  win32::RegisterClasses();
  auto* container = dynamic_cast<Window*>(parent);
  if (kind != Kind::Form && !container) throw Exception("a control needs a form or a panel to hold it");
  auto window = std::make_unique<Window>(kind, container, std::move(on_click));
  const HWND owner = container ? container->Handle() : nullptr;
  HWND hwnd = nullptr;
  switch (kind) {
    case Kind::CheckBox: return win32::MakeCheckBox(parent, std::move(on_click));
    case Kind::ComboBox: return win32::MakeComboBox(parent, std::move(on_click));
    case Kind::LineView: return win32::MakeLineView(parent, std::move(on_click));
    case Kind::Picture: return win32::MakePicture(parent);
    case Kind::Form:
      hwnd = CreateWindowExW(0, win32::kFormClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                             nullptr, win32::Instance(), window.get());
      if (hwnd) win32::FormCreated(hwnd);
      break;
    case Kind::Panel:
      // WS_EX_CONTROLPARENT: Tab goes on into the panel's own controls.
      hwnd = win32::CreateChild(WS_EX_CONTROLPARENT, win32::kPanelClass, WS_CLIPCHILDREN, owner,
                                window.get());
      break;
    case Kind::Label:
      hwnd = win32::CreateChild(0, L"STATIC", SS_LEFTNOWORDWRAP, owner, nullptr);
      break;
    case Kind::RadioButton:
      hwnd = win32::CreateChild(0, L"BUTTON", BS_AUTORADIOBUTTON, owner, nullptr);
      break;
    case Kind::Edit:
      hwnd = win32::CreateChild(WS_EX_CLIENTEDGE, L"EDIT", ES_LEFT | ES_AUTOHSCROLL, owner, nullptr);
      if (hwnd) {
        SendMessageW(hwnd, EM_SETLIMITTEXT, win32::kNoLengthLimit, 0);
        const auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(win32::EditProc)));
        win32::edit_proc = previous;
      }
      break;
    case Kind::Button:
      hwnd = win32::CreateChild(0, L"BUTTON", BS_PUSHBUTTON, owner, nullptr);
      break;
  }
  if (!hwnd) throw Exception("cannot create a window (error " + std::to_string(GetLastError()) + ")");
  if (!window->Handle()) window->Attach(hwnd);
  return window;
}

}  // namespace forms::native

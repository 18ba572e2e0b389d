/* line_view.cpp -- the view of many monospaced lines as a Win32 LISTBOX that holds no data */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "forms/exception.h"
#include "forms/line_style.h"
#include "forms/win32/control_window.h"
#include "forms/win32/list_rows.h"

#include <commctrl.h>  // after windows.h, which control_window.h brings
#include <windowsx.h>

namespace forms::win32 {

namespace {

// The sideways bar's thumb travels in 16 bits in its messages: past this many
// columns of range, a position stands for a proportional column.
constexpr int kBarPositions = 0x7FFF;

COLORREF Ref(TColor c) { return RGB(c.red, c.green, c.blue); }

// LBS_NODATA: the list keeps a count and no item, and asks its parent to draw
// each row it shows (WM_DRAWITEM), which asks the model for that row's columns
// in view only. The native list stays, so that a screen reader reads its rows
// as a list's items; they are answered as texts (LB_GETTEXT) from the model,
// and, for a reader in another process, by an accessible object of our own
// (list_rows.h). The list's own selection and top row follow the model; the
// keys, clicks, wheel and bars are the model's. Sideways, the list's own range
// is 16 bits of pixels, short of a long line: the view scrolls in columns with
// a scroll bar of its own under the list.
class LineView : public ControlWindow {
 public:
  LineView(native::Widget* parent, std::function<void()> on_change)
      : ControlWindow(parent, std::move(on_change)) {
    Create(WS_EX_CLIENTEDGE, L"LISTBOX",
           LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, true);
    parent_ = GetParent(Handle());
    bar_ = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, parent_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    if (!bar_) throw Exception("cannot create a scroll bar (error " + std::to_string(GetLastError()) + ")");
    SetWindowSubclass(parent_, BarProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
  }

  ~LineView() override {
    if (parent_ && IsWindow(parent_)) RemoveWindowSubclass(parent_, BarProc, reinterpret_cast<UINT_PTR>(this));
    if (bar_ && IsWindow(bar_)) DestroyWindow(bar_);
    if (bold_) DeleteObject(bold_);
  }

  void SetCaption(std::string_view) override {}

  // The list takes the layout's rectangle less the sideways bar's height,
  // which goes under it.
  void SetBounds(const TRect& rect) override {
    ControlWindow::SetBounds(rect);
    RECT at;
    GetWindowRect(Handle(), &at);
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&at), 2);
    const int bar = std::min<int>(GetSystemMetrics(SM_CYHSCROLL), (at.bottom - at.top) / 2);
    SetWindowPos(Handle(), nullptr, 0, 0, at.right - at.left, at.bottom - at.top - bar,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    SetWindowPos(bar_, Handle(), at.left, at.bottom - bar, at.right - at.left, bar, SWP_NOACTIVATE);
    Measure();
  }

  // The bar is the view's own: it goes and comes with the list.
  void SetVisible(bool visible) override {
    ControlWindow::SetVisible(visible);
    ShowWindow(bar_, visible ? SW_SHOWNA : SW_HIDE);
  }

  // The bar goes right below the list in the z-order, where it takes no place
  // between a label and the control it names.
  void FollowInTabOrder(native::Widget* previous) override {
    ControlWindow::FollowInTabOrder(previous);
    SetWindowPos(bar_, Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  // Another height re-measures the rows and columns: the model keeps its
  // current line in sight.
  void SetFont(const TFont& font) override {
    text_color_ = Ref(font.color);
    font_ = ControlFont(font, L"Courier New");
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    LOGFONTW face{};
    GetObjectW(font_, sizeof face, &face);
    face.lfWeight = FW_BOLD;
    if (bold_) DeleteObject(bold_);
    bold_ = CreateFontIndirectW(&face);
    const HDC dc = GetDC(Handle());
    const HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    column_ = std::max<LONG>(1, metrics.tmAveCharWidth);
    ascent_ = metrics.tmAscent;
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, std::max<LONG>(1, metrics.tmHeight));
    Measure();
    InvalidateRect(Handle(), nullptr, TRUE);
  }

  void SetLineViewModel(native::LineViewModel* model) override {
    model_ = model;
    Measure();
    LineViewChanged();
  }

  // The list's count, selection and top row are brought to the model's, the
  // bar to its column.
  void LineViewChanged() override {
    if (!model_) return;
    syncing_ = true;
    // The list counts in int: a longer text shows its first INT_MAX - 1 lines.
    const std::size_t count = std::min<std::size_t>(model_->Count(), INT_MAX - 1);
    const bool renewed = generation_ != model_->Generation();
    if (renewed || SendMessageW(Handle(), LB_GETCOUNT, 0, 0) != static_cast<LRESULT>(count)) {
      const LRESULT set = SendMessageW(Handle(), LB_SETCOUNT, static_cast<WPARAM>(count), 0);
      syncing_ = false;
      if (set == LB_ERR || set == LB_ERRSPACE) throw Exception("the list cannot hold so many lines");
      syncing_ = true;
    }
    if (count) {
      const auto current = static_cast<LRESULT>(std::min(model_->Current(), count - 1));
      if (SendMessageW(Handle(), LB_GETCURSEL, 0, 0) != current) {
        SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(current), 0);
      }
      const auto top = static_cast<LRESULT>(std::min(model_->Top(), count - 1));
      if (SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0) != top) {
        SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
      }
    }
    syncing_ = false;
    UpdateBar();
    InvalidateRect(Handle(), nullptr, FALSE);
    if (renewed) {
      generation_ = model_->Generation();
      // A reader that keeps the rows it read reads them again.
      NotifyWinEvent(EVENT_OBJECT_REORDER, Handle(), OBJID_CLIENT, CHILDID_SELF);
    }
  }

 private:
  bool FromParent(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (message == WM_COMMAND && HIWORD(wparam) == LBN_SELCHANGE) {
      // Only a screen reader's selection gets here: the keys and clicks are the model's.
      const LRESULT index = SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
      if (!syncing_ && model_ && index >= 0) model_->Picked(static_cast<std::size_t>(index));
      result = 0;
      return true;
    }
    if (message == WM_DRAWITEM) {
      Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      result = TRUE;
      return true;
    }
    return false;
  }

  bool Own(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    switch (message) {
      case LB_GETTEXTLEN:
      case LB_GETTEXT: {
        if (!HasLine(wparam)) {
          result = LB_ERR;
          return true;
        }
        const std::wstring text = WideFromAnsi(model_->LineText(static_cast<std::size_t>(wparam)));
        if (message == LB_GETTEXT && lparam) {
          std::memcpy(reinterpret_cast<wchar_t*>(lparam), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        }
        result = static_cast<LRESULT>(text.size());
        return true;
      }
      case WM_GETOBJECT:
        result = ListRowsObject(Handle(), wparam, lparam);
        return result != 0;
      case WM_SIZE:
        result = DefSubclassProc(Handle(), message, wparam, lparam);
        Measure();
        return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        // The current line's frame is dotted while the view has the focus.
        result = DefSubclassProc(Handle(), message, wparam, lparam);
        InvalidateRect(Handle(), nullptr, FALSE);
        return true;
      case WM_VSCROLL:
        if (!model_) return false;
        // The thumb's position comes in 16 bits with the message; the scroll
        // bar keeps it in 32, which a list of millions of lines needs.
        if (LOWORD(wparam) == SB_THUMBTRACK || LOWORD(wparam) == SB_THUMBPOSITION) {
          SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
          GetScrollInfo(Handle(), SB_VERT, &info);
          model_->ScrolledTo(static_cast<std::size_t>(std::max(0, info.nTrackPos)));
        } else {
          DefSubclassProc(Handle(), message, wparam, lparam);
          const LRESULT top = SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0);
          model_->ScrolledTo(top > 0 ? static_cast<std::size_t>(top) : 0);
        }
        result = 0;
        return true;
      case WM_MOUSEWHEEL:
      case WM_MOUSEHWHEEL: {
        if (!model_) return false;
        // Whole notches, the rest kept for the next turn.
        int& kept = message == WM_MOUSEWHEEL ? wheel_ : hwheel_;
        kept += GET_WHEEL_DELTA_WPARAM(wparam);
        const int notches = kept / WHEEL_DELTA;
        kept -= notches * WHEEL_DELTA;
        // The wheel turned away from the user (positive) scrolls up; tilted right, right.
        if (notches) {
          if (message == WM_MOUSEWHEEL) model_->Wheeled(-notches, 0);
          else model_->Wheeled(0, notches);
        }
        result = 0;
        return true;
      }
      case WM_KEYDOWN: {
        if (!model_) return false;
        const std::optional<native::LineKey> key = KeyOf(wparam);
        if (!key) return false;
        model_->Pressed(*key);
        result = 0;
        return true;
      }
      case WM_CHAR:
        // Ctrl+C's character, which the list would take for a search.
        if (wparam == 0x03) {
          result = 0;
          return true;
        }
        return false;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
        Press(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), message != WM_RBUTTONDOWN);
        result = 0;
        return true;
      default:
        return false;
    }
  }

  static std::optional<native::LineKey> KeyOf(WPARAM key) {
    const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0,
               alt = GetKeyState(VK_MENU) < 0;
    if ((key == 'C' || key == VK_INSERT) && control && !shift && !alt) return native::LineKey::kCopy;
    if (alt) return std::nullopt;
    switch (key) {
      case VK_UP: return native::LineKey::kUp;
      case VK_DOWN: return native::LineKey::kDown;
      case VK_PRIOR: return native::LineKey::kPageUp;
      case VK_NEXT: return native::LineKey::kPageDown;
      case VK_HOME: return native::LineKey::kHome;
      case VK_END: return native::LineKey::kEnd;
      case VK_LEFT: return native::LineKey::kLeft;
      case VK_RIGHT: return native::LineKey::kRight;
      default: return std::nullopt;
    }
  }

  // A press on a row: the focus, then the model hears the row and column
  // (counted from the top row: LB_ITEMFROMPOINT gives only 16 bits of one).
  void Press(int x, int y, bool character) {
    if (GetFocus() != Handle()) SetFocus(Handle());
    RECT client;
    GetClientRect(Handle(), &client);
    const LRESULT height = SendMessageW(Handle(), LB_GETITEMHEIGHT, 0, 0);
    if (!model_ || x < client.left || x >= client.right || y < client.top || y >= client.bottom || height <= 0) {
      return;
    }
    model_->Clicked(static_cast<std::size_t>(y - client.top) / static_cast<std::size_t>(height),
                    static_cast<std::size_t>(x - client.left) / column_, character);
  }

  // --- Geometry ---

  std::size_t Rows() const {
    RECT client;
    GetClientRect(Handle(), &client);
    const LRESULT height = SendMessageW(Handle(), LB_GETITEMHEIGHT, 0, 0);
    if (height <= 0 || client.bottom <= client.top) return 1;
    return std::max<std::size_t>(1, static_cast<std::size_t>(client.bottom - client.top) / height);
  }
  std::size_t Columns() const {
    RECT client;
    GetClientRect(Handle(), &client);
    if (client.right <= client.left) return 1;
    return std::max<std::size_t>(1, static_cast<std::size_t>(client.right - client.left) / column_);
  }
  void Measure() {
    if (model_) model_->Measured(Rows(), Columns());
  }

  // --- The sideways bar ---

  // Positions the bar has for a range of `max` first columns, and its page.
  std::pair<int, int> BarRange(std::size_t max, std::size_t columns) const {
    if (max <= static_cast<std::size_t>(kBarPositions)) {
      return {static_cast<int>(max), static_cast<int>(std::min<std::size_t>(columns, INT_MAX / 2))};
    }
    const auto page = static_cast<long double>(columns) * kBarPositions / max;
    return {kBarPositions, std::max(1, static_cast<int>(page))};
  }

  std::size_t MaxLeft() const {
    const std::size_t columns = Columns();
    return std::max(model_->ScrollWidth(), columns) - columns;
  }

  void UpdateBar() {
    bar_width_ = model_->ScrollWidth();
    const std::size_t max = MaxLeft();
    const auto [positions, page] = BarRange(max, Columns());
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                    positions + page - 1, static_cast<UINT>(page),
                    native::BarPosition(model_->Left(), max, kBarPositions), 0};
    SetScrollInfo(bar_, SB_CTL, &info, TRUE);
  }

  void Sideways(WPARAM code) {
    const std::size_t left = model_->Left(), columns = Columns(), max = MaxLeft();
    std::size_t to = left;
    switch (LOWORD(code)) {
      case SB_LINELEFT: to = left > 1 ? left - 1 : 0; break;
      case SB_LINERIGHT: to = left + 1; break;
      case SB_PAGELEFT: to = left > columns ? left - columns : 0; break;
      case SB_PAGERIGHT: to = left + std::min(columns, max); break;
      case SB_LEFT: to = 0; break;
      case SB_RIGHT: to = max; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION:
        // The bar has at most kBarPositions: the message's 16 bits hold its position.
        to = native::BarValue(HIWORD(code), max, kBarPositions);
        break;
      default: return;
    }
    model_->ScrolledSidewaysTo(to);
  }

  static LRESULT CALLBACK BarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                  DWORD_PTR data) {
    auto* self = reinterpret_cast<LineView*>(data);
    if (message == WM_NCDESTROY) {
      RemoveWindowSubclass(hwnd, BarProc, id);
      self->parent_ = nullptr;
      return DefSubclassProc(hwnd, message, wparam, lparam);
    }
    if (message == WM_HSCROLL && self->bar_ && reinterpret_cast<HWND>(lparam) == self->bar_) {
      return Guarded([&]() -> LRESULT {
        if (self->model_) self->Sideways(wparam);
        return 0;
      });
    }
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }

  // --- Drawing ---

  bool HasLine(WPARAM index) const {
    const LRESULT count = SendMessageW(Handle(), LB_GETCOUNT, 0, 0);
    return model_ && count > 0 && index < static_cast<WPARAM>(count);
  }

  void Draw(const DRAWITEMSTRUCT& item) {
    const RECT row = item.rcItem;
    const HDC dc = item.hDC;
    if (item.itemID == static_cast<UINT>(-1) || !HasLine(item.itemID)) {
      FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
      return;
    }
    const std::size_t line = item.itemID;
    const TLineSlice slice = model_->Row(line, Columns() + 1);
    // The row may be the widest drawn yet: the bar's range reaches it.
    if (model_->ScrollWidth() != bar_width_) UpdateBar();
    Fill(dc, row, slice.band ? kBandColor : kViewBackground);
    const HGDIOBJ old_font = SelectObject(dc, font_ ? font_ : GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    const int column = static_cast<int>(column_);
    ForEachRun(slice, [&](std::size_t first, std::size_t count, TTextStyle style) {
      const TStyleLook look = LookOf(style, slice.band, FromRef(text_color_));
      const RECT cell{row.left + static_cast<int>(first) * column, row.top,
                      row.left + static_cast<int>(first + count) * column, row.bottom};
      if (look.filled) Fill(dc, cell, look.fill);
      SelectObject(dc, look.bold && bold_ ? bold_ : font_);
      SetTextColor(dc, Ref(look.ink));
      const std::wstring text = WideFromAnsi(std::string_view(slice.text).substr(first, count));
      // Each character in its own cell: the bold face may be wider.
      std::vector<INT> advances(text.size(), column);
      ExtTextOutW(dc, cell.left, row.top, ETO_CLIPPED, &row, text.c_str(), static_cast<UINT>(text.size()),
                  advances.data());
      if (look.underline) {
        const RECT under{cell.left, row.top + ascent_ + 1, cell.right, row.top + ascent_ + 2};
        Fill(dc, under, look.ink);
      }
    });
    SelectObject(dc, old_font);
    if (line == model_->Current()) Frame(dc, row, slice.band, GetFocus() == Handle());
  }

  // The current line's frame: dotted while focused, solid otherwise; the band
  // is filled, so neither hides the other.
  static void Frame(HDC dc, const RECT& row, bool band, bool focused) {
    const TColor colour = focused ? FocusFrameColor(band) : band ? kBandText : kCurrentFrame;
    const HPEN pen = CreatePen(focused ? PS_DOT : PS_SOLID, 1, Ref(colour));
    const HGDIOBJ old_pen = SelectObject(dc, pen);
    const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, row.left, row.top, row.right, row.bottom);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }

  static void Fill(HDC dc, const RECT& rect, TColor colour) {
    SetBkColor(dc, Ref(colour));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  }

  static TColor FromRef(COLORREF c) {
    return {static_cast<std::uint8_t>(GetRValue(c)), static_cast<std::uint8_t>(GetGValue(c)),
            static_cast<std::uint8_t>(GetBValue(c))};
  }

  native::LineViewModel* model_ = nullptr;
  HWND parent_ = nullptr;
  HWND bar_ = nullptr;
  HFONT font_ = nullptr;
  HFONT bold_ = nullptr;     // the font's bold face, the view's own
  std::size_t column_ = 8;   // a character's width, in pixels
  int ascent_ = 12;
  int wheel_ = 0, hwheel_ = 0;  // wheel turns short of a notch
  unsigned long generation_ = 0;
  std::size_t bar_width_ = 0;   // the sideways range the bar was last given
  bool syncing_ = false;        // the list is being brought to the model
};

}  // namespace

std::unique_ptr<native::Widget> MakeLineView(native::Widget* parent, std::function<void()> on_change) {
  return std::make_unique<LineView>(parent, std::move(on_change));
}

}  // namespace forms::win32

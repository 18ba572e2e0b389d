/* line_view.cpp -- the view of many monospaced lines as a Win32 LISTBOX that holds no data */
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>

#include "forms/exception.h"
#include "forms/win32/control_window.h"
#include "forms/win32/list_rows.h"

#include <commctrl.h>  // after windows.h, which control_window.h brings
#include <windowsx.h>

namespace forms::win32 {

namespace {

using LineSource = std::function<std::string(std::size_t)>;

// LBS_NODATA: the list keeps a count and no item, and asks its parent to draw
// each row it shows (WM_DRAWITEM), which asks the source for that line only.
// The native list stays, so that a screen reader reads its rows as a list's
// items; they are answered as texts (LB_GETTEXT) from the source, and, for a
// reader in another process, by an accessible object of our own (list_rows.h).
class LineView : public ControlWindow {
 public:
  LineView(native::Widget* parent, std::function<void()> on_change)
      : ControlWindow(parent, std::move(on_change)) {
    Create(WS_EX_CLIENTEDGE, L"LISTBOX",
           LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL |
               WS_TABSTOP,
           true);
  }

  void SetCaption(std::string_view) override {}

  void SetFont(const TFont& font) override {
    text_color_ = RGB(font.color.red, font.color.green, font.color.blue);
    font_ = ControlFont(font, L"Courier New");
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    const HDC dc = GetDC(Handle());
    const HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    column_ = std::max<LONG>(1, metrics.tmAveCharWidth);
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, std::max<LONG>(1, metrics.tmHeight));
    InvalidateRect(Handle(), nullptr, TRUE);
  }

  void SetLines(std::size_t count, LineSource line) override {
    // The list counts in int: a longer text shows its first INT_MAX - 1 lines.
    const std::size_t shown = std::min<std::size_t>(line ? count : 0, INT_MAX - 1);
    const std::size_t current = CurrentLine();
    line_ = std::move(line);
    widest_ = 0;
    SendMessageW(Handle(), LB_SETHORIZONTALEXTENT, 0, 0);
    const LRESULT set = SendMessageW(Handle(), LB_SETCOUNT, static_cast<WPARAM>(shown), 0);
    if (set == LB_ERR || set == LB_ERRSPACE) throw Exception("the list cannot hold so many lines");
    if (shown) SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(std::min(current, shown - 1)), 0);
    InvalidateRect(Handle(), nullptr, TRUE);
    // A reader that keeps the rows it read reads them again.
    NotifyWinEvent(EVENT_OBJECT_REORDER, Handle(), OBJID_CLIENT, CHILDID_SELF);
  }

  std::size_t CurrentLine() const override {
    const LRESULT index = SendMessageW(Handle(), LB_GETCURSEL, 0, 0);
    return index == LB_ERR || index < 0 ? 0 : static_cast<std::size_t>(index);
  }

  void ShowLines(std::size_t first, std::size_t last) override {
    RECT client;
    GetClientRect(Handle(), &client);
    const LRESULT height = SendMessageW(Handle(), LB_GETITEMHEIGHT, 0, 0);
    const std::size_t rows =
        height > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>((client.bottom - client.top) / height)) : 1;
    const LRESULT top_index = SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0);
    const std::size_t top = top_index > 0 ? static_cast<std::size_t>(top_index) : 0;
    if (first >= top && last <= top + rows) return;
    const std::size_t to = first < top || last - first >= rows ? first : last - rows;
    SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(std::min<std::size_t>(to, INT_MAX - 1)), 0);
  }

  // Sideways to characters [first, last), with a quarter of the view before
  // them when it moves, so what leads there shows too.
  void ShowCharacters(std::size_t first, std::size_t last) override {
    RECT client;
    GetClientRect(Handle(), &client);
    const std::size_t columns = std::max<std::size_t>(1, static_cast<std::size_t>(client.right - client.left) / column_);
    const std::size_t left = static_cast<std::size_t>(std::max(0, GetScrollPos(Handle(), SB_HORZ))) / column_;
    if (first >= left && last <= left + columns) return;
    const std::size_t lead = last - first < columns ? std::min(columns / 4, columns - (last - first)) : 0;
    // The list takes a sideways position in 16 bits, in pixels.
    const std::size_t target = std::min(first > lead ? first - lead : 0, std::size_t{0x7FFF} / column_);
    // The lines there may not be drawn yet: the sideways range reaches them.
    if (target + columns > widest_) {
      widest_ = target + columns;
      SendMessageW(Handle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>((widest_ + 1) * column_), 0);
    }
    SendMessageW(Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, target * column_), 0);
  }

  // The list scrolls the new current line into view itself.
  void SetCurrentLine(std::size_t index) override {
    const LRESULT count = SendMessageW(Handle(), LB_GETCOUNT, 0, 0);
    if (count <= 0) return;
    const auto last = static_cast<std::size_t>(count - 1);
    SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(std::min(index, last)), 0);
  }

  void SetOnCopy(std::function<void()> handler) override { on_copy_ = std::move(handler); }

  void SetOnClickCharacter(std::function<void(std::size_t, std::size_t)> handler) override {
    on_click_character_ = std::move(handler);
  }

 private:
  bool FromParent(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (message == WM_COMMAND && HIWORD(wparam) == LBN_SELCHANGE) {
      Changed();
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
        const std::wstring text = LineText(wparam);
        if (text.empty() && !HasLine(wparam)) {
          result = LB_ERR;
        } else {
          if (message == LB_GETTEXT && lparam) {
            std::memcpy(reinterpret_cast<wchar_t*>(lparam), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
          }
          result = static_cast<LRESULT>(text.size());
        }
        return true;
      }
      case WM_GETOBJECT:
        result = ListRowsObject(Handle(), wparam, lparam);
        return result != 0;
      case WM_VSCROLL:
        // The thumb's position comes in 16 bits with the message; the scroll
        // bar keeps it in 32, which a list of millions of lines needs.
        if (LOWORD(wparam) == SB_THUMBTRACK || LOWORD(wparam) == SB_THUMBPOSITION) {
          SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
          GetScrollInfo(Handle(), SB_VERT, &info);
          SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, info.nTrackPos)), 0);
          result = 0;
          return true;
        }
        return false;
      case WM_KEYDOWN:
        if (IsCopyKey(wparam)) {
          if (on_copy_) on_copy_();
          result = 0;
          return true;
        }
        // Left and Right scroll sideways, as in the view on other platforms,
        // where a single-column list would take them as Up and Down.
        if (wparam == VK_LEFT || wparam == VK_RIGHT) {
          for (int i = 0; i < 4; ++i) {
            SendMessageW(Handle(), WM_HSCROLL, wparam == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT, 0);
          }
          result = 0;
          return true;
        }
        return false;
      case WM_CHAR:
        // Ctrl+C's character, which the list would take for a search.
        if (wparam == 0x03) {
          result = 0;
          return true;
        }
        return false;
      case WM_LBUTTONDOWN: {
        const std::optional<std::pair<std::size_t, std::size_t>> hit =
            CharacterAt(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        // The list moves the current line and takes the focus first: the
        // handler may then change the lines.
        result = DefSubclassProc(Handle(), message, wparam, lparam);
        if (hit && on_click_character_) on_click_character_(hit->first, hit->second);
        return true;
      }
      default:
        return false;
    }
  }

  static bool IsCopyKey(WPARAM key) {
    return (key == 'C' || key == VK_INSERT) && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 &&
           GetKeyState(VK_MENU) >= 0;
  }

  // The line and the index into its text of the character at a point of the
  // client area; none past a line's end or below the last line. The rows are
  // counted from the top index, as LB_ITEMFROMPOINT gives only 16 bits of one.
  std::optional<std::pair<std::size_t, std::size_t>> CharacterAt(int x, int y) const {
    RECT client;
    GetClientRect(Handle(), &client);
    const LRESULT height = SendMessageW(Handle(), LB_GETITEMHEIGHT, 0, 0);
    const LRESULT top = SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0);
    if (x < client.left || x >= client.right || y < client.top || y >= client.bottom || height <= 0 || top < 0) {
      return std::nullopt;
    }
    const auto line = static_cast<std::size_t>(top) + static_cast<std::size_t>(y - client.top) /
                                                         static_cast<std::size_t>(height);
    if (!HasLine(line)) return std::nullopt;
    // The sideways scroll is kept in pixels (the list's own horizontal position).
    const int scrolled = std::max(0, GetScrollPos(Handle(), SB_HORZ));
    const std::size_t index =
        (static_cast<std::size_t>(x - client.left) + static_cast<std::size_t>(scrolled)) / column_;
    if (index >= line_(line).size()) return std::nullopt;
    return std::make_pair(line, index);
  }

  bool HasLine(WPARAM index) const {
    const LRESULT count = SendMessageW(Handle(), LB_GETCOUNT, 0, 0);
    return line_ && count > 0 && index < static_cast<WPARAM>(count);
  }

  std::wstring LineText(WPARAM index) const {
    if (!HasLine(index)) return {};
    return WideFromAnsi(line_(static_cast<std::size_t>(index)));
  }

  void Draw(const DRAWITEMSTRUCT& item) {
    RECT row = item.rcItem;
    if (item.itemID == static_cast<UINT>(-1) || !HasLine(item.itemID)) {
      if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &row);
      return;
    }
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &row, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::string line = line_(item.itemID);
    if (line.size() > widest_) {
      widest_ = line.size();
      // The sideways range is the widest line drawn so far: only lines on
      // screen are ever measured.
      const auto extent = static_cast<WPARAM>(std::min<std::size_t>(widest_ + 1, INT_MAX / column_) * column_);
      SendMessageW(Handle(), LB_SETHORIZONTALEXTENT, extent, 0);
    }
    // The list moves the row's left edge by its sideways scroll: only the
    // columns in view are drawn.
    RECT client;
    GetClientRect(Handle(), &client);
    const std::size_t hidden = row.left < 0 ? static_cast<std::size_t>(-row.left) / column_ : 0;
    const std::size_t columns = static_cast<std::size_t>(client.right - client.left) / column_ + 2;
    if (hidden < line.size()) {
      const std::wstring shown = WideFromAnsi(std::string_view(line).substr(hidden, columns));
      const HGDIOBJ old = SelectObject(item.hDC, font_ ? font_ : GetStockObject(ANSI_FIXED_FONT));
      SetBkMode(item.hDC, TRANSPARENT);
      SetTextColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_color_);
      ExtTextOutW(item.hDC, row.left + static_cast<int>(hidden * column_), row.top, ETO_CLIPPED, &row,
                  shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
      SelectObject(item.hDC, old);
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &row);
  }

  LineSource line_;
  std::function<void()> on_copy_;
  std::function<void(std::size_t, std::size_t)> on_click_character_;
  HFONT font_ = nullptr;
  std::size_t column_ = 8;   // a character's width, in pixels
  std::size_t widest_ = 0;   // the longest line drawn so far
};

}  // namespace

std::unique_ptr<native::Widget> MakeLineView(native::Widget* parent, std::function<void()> on_change) {
  return std::make_unique<LineView>(parent, std::move(on_change));
}

}  // namespace forms::win32

/* win32_test.cpp -- the Win32 backend in-process: texts, density, the main window's controls, keys, boxes, icon */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "forms/application.h"
#include "forms/background.h"
#include "forms/controls.h"
#include "forms/layout.h"
#include "forms/native.h"
#include "forms/picture.h"
#include "forms/text.h"
#include "forms/win32/backend.h"
#include "forms/win32/control_window.h"
#include "tests/background_cases.h"
#include "tests/layout_boxes.h"
#include "tests/picture_cases.h"
#include "tests/picture_sample.h"
#include "window/form1.h"
#include "window/form_division.h"
#include "window/form_identify.h"

#include <oleacc.h>  // after windows.h, which backend.h brings

namespace {

using forms::win32::HandleOf;

// --- Windows-1252 through the wide API -------------------------------------------

// Bytes 0x80 to 0x9F as Windows' code page 1252 reads them; the five it leaves
// unassigned are the C1 controls of the same value. Every other byte is the
// code point of its own value (0xE9 is U+00E9).
constexpr wchar_t kHighBytes[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Each of the 256 byte values is converted alone and then all together in one string. The joined
// string starts with byte 0, so a conversion that stopped at a terminator instead of carrying the
// length would come back empty there.
TEST(Text, EveryByteIsOneCodePointBothWays) {
  std::string all_bytes;
  std::wstring all_points;
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    // Only 0x80 to 0x9F go through the table: byte 0x80 takes entry 0, U+20AC, and byte 0x9F takes
    // entry 31, U+0178. Byte 0xA0 is past the range and stays U+00A0.
    const auto point = static_cast<wchar_t>(byte >= 0x80 && byte <= 0x9F ? kHighBytes[byte - 0x80] : byte);
    // The count-and-character constructor matters for byte 0: it makes a string of length 1, where
    // a string built from a C literal would be empty.
    const std::string ansi(1, static_cast<char>(byte));
    EXPECT_EQ(forms::win32::WideFromAnsi(ansi), std::wstring(1, point));
    EXPECT_EQ(forms::win32::AnsiFromWide(std::wstring(1, point)), ansi);
    all_bytes += ansi;
    all_points += point;
  }
  EXPECT_EQ(forms::win32::WideFromAnsi(all_bytes), all_points);
  EXPECT_EQ(forms::win32::AnsiFromWide(all_points), all_bytes);
}

// Refusal is std::nullopt and not an empty string, so callers can tell a text that cannot be held
// from a text with nothing in it. U+0080 is refused because byte 0x80 already stands for the euro,
// while U+0081 has a byte of its own and passes the round trip above.
TEST(Text, RefusesWhatHasNoWindows1252Code) {
  struct Case {
    const char* what;
    std::wstring wide;
  };
  const Case cases[] = {
      {"CJK", L"\u4e2d"},
      {"emoji, a surrogate pair", L"\U0001F600"},
      {"a lone high surrogate", std::wstring(1, static_cast<wchar_t>(0xD83D))},
      {"a lone low surrogate", std::wstring(1, static_cast<wchar_t>(0xDE00))},
      {"a combining acute accent", L"e\u0301"},
      {"a left-to-right mark", L"\u200e"},
      {"the C1 control whose byte is the euro", L"\u0080"},
      {"o double acute, a best fit would make it o", L"\u0151"},
      {"fullwidth A, a best fit would make it A", L"\uff21"},
      {"infinity, a best fit would make it 8", L"\u221e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(forms::win32::AnsiFromWide(c.wide), std::nullopt);
    // One such character refuses the whole text around it.
    EXPECT_EQ(forms::win32::AnsiFromWide(L"ab" + c.wide + L"cd"), std::nullopt);
  }
}

// --- The screen's density ------------------------------------------------------

// The density the test's Wine prefix is set to (VORELK_TEST_DPI), 96 when none.
int TestDpi() {
  const char* dpi = std::getenv("VORELK_TEST_DPI");
  // With the variable unset the tests expect 96, the density at which one layout pixel is one
  // screen pixel, and the tests that compare exact outer sizes or the bitmap face run only then.
  return dpi ? std::atoi(dpi) : 96;
}

// A layout length at that density, to the nearest pixel.
int Scaled(int layout_pixels) {
  // Dividing by 96.0 keeps the fraction until lround, which rounds halves away from zero. At 120
  // dpi 219 becomes 273.75 and so 274; at 144 dpi it is 328.5 and so 329. Negative font heights
  // round symmetrically: -11 at 144 dpi is -16.5 and so -17.
  return static_cast<int>(std::lround(layout_pixels * TestDpi() / 96.0));
}

// Three readings must agree: the process is DPI aware, the system's device context reports the
// density the run asked for, and the backend reports the same. Without awareness Windows reports
// 96 whatever the real density, and every scaled expectation in these tests would be off.
TEST(Density, TheProcessIsDpiAwareAndReadsTheSystemDensity) {
  forms::native::Initialize();
  EXPECT_TRUE(IsProcessDPIAware());
  // A null window asks for the whole screen's device context. It is borrowed, so it goes back with
  // ReleaseDC and not DeleteDC.
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), TestDpi()) << "the prefix's LogPixels is not in force";
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(forms::win32::ScreenDpi(), TestDpi());
}

TEST(Density, TheProgramsManifestDeclaresItDpiAware) {
  // As Windows reads it from the manifest the program started with.
  wchar_t value[16] = {};
  SIZE_T written = 0;
  // A null context handle means the activation context in force for this process. The size 16
  // counts characters, not bytes, and leaves room for "true" with its terminator. The assertion
  // stops here on failure, since the buffer would still be empty.
  ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                                   L"dpiAware", value, 16, &written))
      << "error " << GetLastError();
  EXPECT_STREQ(value, L"true");
}

// --- The main window ----------------------------------------------------------


// Where `hwnd` lies in the client area of `form`, in screen pixels.
RECT RectIn(HWND form, HWND hwnd) {
  RECT rect;
  GetWindowRect(hwnd, &rect);
  // GetWindowRect answers in screen coordinates, so the rectangle is mapped from the screen (a
  // null window) to the form's client area. A RECT is passed as its two corner points, hence the
  // count of 2.
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring TextOf(HWND hwnd) {
  // One extra character leaves room for the terminator that GetWindowTextW writes. The string is
  // then cut to the count actually copied, which excludes the terminator, so a window without text
  // gives an empty string and not one holding a NUL.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Delivers the messages already queued (clicks, notifications) without a loop of its own.
// A line view's own sideways bar: the scroll bar right under its list.
HWND SidewaysBar(HWND list) {
  RECT under;
  GetWindowRect(list, &under);
  // The bar is a sibling of the list, so the walk goes over the children of the list's parent.
  // Position decides: class ScrollBar, with its top left corner exactly at the list's bottom left
  // corner. When no child matches the result is null, which callers must check before they send to
  // it.
  for (HWND child = GetWindow(GetParent(list), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    RECT at;
    GetWindowRect(child, &at);
    if (lstrcmpiW(name, L"ScrollBar") == 0 && at.top == under.bottom && at.left == under.left) return child;
  }
  return nullptr;
}

// Runs until the queue is empty and then returns, without waiting for anything still to come.
// Messages go straight to their windows, with no dialog keys applied. A WM_QUIT met here is taken
// off the queue, so a quit meant for a later Run() must not be pending when this is called.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Each test gets its own freshly created and shown main form, destroyed with the fixture, so
// edits, checked options and handlers set in one test don't reach the next. The pump after Show()
// lets the messages that showing queues be handled before the first expectation.
class Form1Test : public ::testing::Test {
 protected:
  // Several suites in this file make the same call, so when they run in one process Initialize()
  // is called more than once and must bear that.
  static void SetUpTestSuite() { forms::native::Initialize(); }

  void SetUp() override {
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Show();
    Pump();
  }

  HWND Form() const { return HandleOf(*form_); }
  // The result of FindControl is dereferenced without a check, so the name has to be that of a
  // control on the form.
  HWND Handle(std::string_view name) const { return HandleOf(*form_->FindControl(name)); }
  // Goes backwards from a window to its layout name by comparing the handle of each row. No window
  // and an unknown window give two different texts, so a failed comparison in the output tells
  // which of them happened.
  std::string NameOf(HWND hwnd) const {
    for (const auto& row : Form1Layout().controls) {
      if (Handle(row.name) == hwnd) return std::string(row.name);
    }
    return hwnd ? "(another window)" : "(none)";
  }

  // A key as the message loop hands it on: through the form's dialog keys first,
  // then what it brings about (a character) the same way. `held` are the keys
  // down meanwhile, as this thread's keyboard state tells them.
  void DialogKey(WPARAM key, std::initializer_list<int> held = {}, LPARAM flags = 0) {
    // The dialog keys and the controls ask the thread's keyboard state whether Ctrl or Shift is
    // down, not the message. A copy with bit 0x80 set for each held key is put in force, and the
    // state from before is kept to be put back at the end.
    BYTE before[256], keys[256];
    GetKeyboardState(before);
    std::copy(std::begin(before), std::end(before), keys);
    for (int k : held) keys[k] |= 0x80;
    SetKeyboardState(keys);
    // The scan code goes into bits 16 to 23 of lParam, beside a repeat count of 1 in the low bits.
    // For Tab, whose scan code is 0x0F, the value is 0x000F0001.
    const auto scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC));
    // The key goes to whichever window has the focus at this moment, so callers set the focus
    // first. Only the press is made; there is no WM_KEYUP, which suits keys that act on being
    // pressed.
    MSG message{GetFocus(), WM_KEYDOWN, key, 1 | scan << 16 | flags, 0, {}};
    Loop(message);
    MSG queued;
    while (PeekMessageW(&queued, nullptr, 0, 0, PM_REMOVE)) Loop(queued);
    // Restored only after the queue is drained: the character that TranslateMessage posts for the
    // key must still be handled with the held keys down. Left in place, a held Ctrl or Shift would
    // change what later keys in the same thread mean.
    SetKeyboardState(before);
  }

  // What the program's message loop does with one message.
  void Loop(MSG& message) {
    // IsDialogMessageW returns true once it has dealt with the message, including having
    // dispatched it. Passing it on again would deliver the same key twice.
    if (IsDialogMessageW(Form(), &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  std::unique_ptr<TForm1> form_;
};

// Compares real window rectangles with the layout's numbers after scaling. The client area is
// checked at every density, but the outer size only at 96 dpi, because the system draws the frame
// and its thickness need not scale as the layout does.
TEST_F(Form1Test, WindowsSitWhereTheLayoutPutsThemAtTheScreensDensity) {
  RECT outer;
  GetWindowRect(Form(), &outer);
  EXPECT_EQ(outer.left, Scaled(219));
  EXPECT_EQ(outer.top, Scaled(158));
  // The layout's outer 531 x 480 less the classic frame: 4 pixels all round and a
  // 19-pixel title bar.
  RECT client;
  // The numbers follow from the frame: 531 less 2 x 4 is 523 across, and 480 less 2 x 4 and the 19
  // of the title bar is 453 down. At 144 dpi the width is 784.5 and so 785 pixels.
  GetClientRect(Form(), &client);
  EXPECT_EQ(client.right, Scaled(523));
  EXPECT_EQ(client.bottom, Scaled(453));
  if (TestDpi() == 96) {
    // Wine draws that classic frame at 96 dpi: the outer size is the layout's own.
    EXPECT_EQ(outer.right - outer.left, 531);
    EXPECT_EQ(outer.bottom - outer.top, 480);
  }
  // Each edge of each control, in the form's client area.
  const auto rects = LayoutBoxes();
  for (const auto& row : Form1Layout().controls) {
    SCOPED_TRACE(row.name);
    const LayoutBox& layout = rects.at(row.name);
    const RECT rect = RectIn(Form(), Handle(row.name));
    EXPECT_EQ(rect.left, Scaled(layout.left));
    EXPECT_EQ(rect.top, Scaled(layout.top));
    // Right and bottom are checked as scaled edges, not as scaled widths. Edges at 10 and 20
    // become 13 and 25 at 120 dpi, which is 12 pixels wide, while rounding the width 10 alone
    // would give 13 and let neighbours drift into each other.
    EXPECT_EQ(rect.right, Scaled(layout.right));
    EXPECT_EQ(rect.bottom, Scaled(layout.bottom));
    // The Win32 parent has to mirror the layout: an empty parent name means the control sits
    // directly on the form, and otherwise it is a child window of the named panel.
    EXPECT_EQ(GetParent(Handle(row.name)), row.parent.empty() ? Form() : Handle(row.parent));
  }
}

TEST_F(Form1Test, AMovedPanelTakesItsControlsToTheirScaledEdges) {
  // An odd step: at 120 or 144 dpi the children's edges round differently there.
  form_->Panel1->SetBounds({9, 137, 497, 225});
  for (const auto* option : {form_->sequence1, form_->sequence6}) {
    SCOPED_TRACE(option->Name());
    const RECT rect = RectIn(Form(), HandleOf(*option));
    EXPECT_EQ(rect.left, Scaled(9 + option->Left()));
    EXPECT_EQ(rect.top, Scaled(137 + option->Top()));
    EXPECT_EQ(rect.right, Scaled(9 + option->Left() + option->Width()));
    EXPECT_EQ(rect.bottom, Scaled(137 + option->Top() + option->Height()));
  }
}

TEST_F(Form1Test, ScalingKeepsEveryControlInsideItsPanelAndApartFromItsNeighbours) {
  // Controls are grouped by their parent window, and each is compared only with those met earlier
  // in the same group, so each pair of siblings is looked at once. A panel is not compared with
  // the controls it holds, which of course overlap it.
  std::map<HWND, std::vector<std::string_view>> siblings;
  for (const auto& row : Form1Layout().controls) {
    SCOPED_TRACE(row.name);
    const HWND parent = row.parent.empty() ? Form() : Handle(row.parent);
    RECT within;
    GetClientRect(parent, &within);
    // The parent's client rectangle starts at its own 0, 0, so it is mapped into the form's
    // coordinates to be comparable with what RectIn gives. For a control directly on the form the
    // mapping changes nothing.
    MapWindowPoints(parent, Form(), reinterpret_cast<POINT*>(&within), 2);
    const RECT rect = RectIn(Form(), Handle(row.name));
    EXPECT_GE(rect.left, within.left);
    EXPECT_GE(rect.top, within.top);
    EXPECT_LE(rect.right, within.right);
    EXPECT_LE(rect.bottom, within.bottom);
    for (std::string_view other_name : siblings[parent]) {
      const RECT other = RectIn(Form(), Handle(other_name));
      // Right and bottom edges are exclusive, so two controls that merely touch count as apart:
      // one ending at 100 and one starting at 100 share no pixel. Being clear of each other along
      // one axis is enough.
      const bool apart = rect.right <= other.left || other.right <= rect.left ||
                         rect.bottom <= other.top || other.bottom <= rect.top;
      EXPECT_TRUE(apart) << "overlaps " << other_name;
    }
    siblings[parent].push_back(row.name);
  }
}

// The accented letters show that the layout's bytes were converted on the way to the window and
// not passed on as they were. Edit1 starts with 10010001, the text later tests rely on when they
// check that a refusal left the field alone.
TEST_F(Form1Test, CaptionsArriveAsWideText) {
  EXPECT_EQ(TextOf(Form()), L"VORELK");
  EXPECT_EQ(TextOf(Handle("Label2")), L"choix du polynome g\u00e9n\u00e9rateur");
  EXPECT_EQ(TextOf(Handle("Label4")), L"R\u00e9sultat");
  EXPECT_EQ(TextOf(Handle("sequence4")), L"ARPA          g(x)= x24 + x23 + .........");
  EXPECT_EQ(TextOf(Handle("Edit1")), L"10010001");
  EXPECT_EQ(form_->Edit2->Text(), "");
}

// Asks each window which font it was given and reads that font back from the system, so the check
// covers what the control will draw with and not just what the form's Font() property says.
TEST_F(Form1Test, EveryControlDrawsInItsLayoutFontAtTheScreensDensity) {
  const HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& row : Form1Layout().controls) {
    SCOPED_TRACE(row.name);
    const forms::TFont& font = form_->FindControl(row.name)->Font();
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(Handle(row.name), WM_GETFONT, 0, 0));
    // WM_GETFONT answers null for a control left on the system font, so a null here means the
    // form's font was never sent.
    ASSERT_NE(handle, nullptr);
    LOGFONTW logical{};
    ASSERT_NE(GetObjectW(handle, sizeof logical, &logical), 0);
    // Negative: the character height, as in the layout.
    EXPECT_EQ(logical.lfHeight, Scaled(font.height));
    EXPECT_EQ(logical.lfWeight, FW_NORMAL);
    if (TestDpi() == 96) {
      EXPECT_STREQ(logical.lfFaceName, L"MS Sans Serif");
      continue;
    }
    // Denser: the outline twin, which draws characters of just that height where
    // the bitmap face would keep to the sizes it comes in.
    EXPECT_STREQ(logical.lfFaceName, L"Microsoft Sans Serif");
    // Text metrics describe the font currently selected into the device context. The previous
    // object is selected back straight after, because the font belongs to the control and must not
    // stay held by a context that is about to be deleted.
    const HGDIOBJ old = SelectObject(dc, handle);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    EXPECT_TRUE(metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) << "a bitmap face";
    // The cell height less the internal leading is the height of the characters themselves, the
    // quantity a negative font height asks for. One pixel either way allows for the font engine's
    // own rounding.
    EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, Scaled(font.PixelHeight()), 1);
  }
  DeleteDC(dc);
}

// The colours a container gives its child for drawing, as the child would ask.
struct Colours {
  COLORREF text, background;
};

// A control asks its parent for colours by sending it a WM_CTLCOLOR message with a device context:
// the parent sets the text colour in the context and returns a brush for the background. This
// sends the same message and reads both answers. The brush stays the parent's, so it isn't deleted
// here; a null one would leave the colour at 0, which no case expects.
Colours AskColours(HWND child, UINT message) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(child), message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child)));
  LOGBRUSH logical{};
  GetObjectW(brush, sizeof logical, &logical);
  const Colours colours{GetTextColor(dc), logical.lbColor};
  DeleteDC(dc);
  return colours;
}

TEST_F(Form1Test, ControlsDrawInTheirFontColourOnTheirContainersFace) {
  struct Case {
    const char* name;
    UINT message;
    COLORREF text, background;
  };
  // The face is written out as a number and not read from the system, so the check also fails if
  // the form took its colour from the system's current scheme.
  const COLORREF face = RGB(0xD4, 0xD0, 0xC8), white = RGB(0xFF, 0xFF, 0xFF);
  // Option buttons ask with the same message as labels, WM_CTLCOLORSTATIC, so a parent that
  // coloured all static requests alike would get the option's black or the labels' colours wrong.
  // An editable field asks with WM_CTLCOLOREDIT and expects white.
  const Case cases[] = {
      {"Label2", WM_CTLCOLORSTATIC, RGB(0x00, 0x80, 0x00), face},
      {"Label3", WM_CTLCOLORSTATIC, RGB(0x00, 0x00, 0xFF), face},
      {"Label4", WM_CTLCOLORSTATIC, RGB(0xFF, 0x00, 0x00), face},
      {"sequence1", WM_CTLCOLORSTATIC, RGB(0, 0, 0), face},
      {"Edit1", WM_CTLCOLOREDIT, RGB(0, 0, 0), white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Colours colours = AskColours(Handle(c.name), c.message);
    EXPECT_EQ(colours.text, c.text);
    EXPECT_EQ(colours.background, c.background);
  }
}

TEST_F(Form1Test, PanelsAreRaisedOneBevelOnTheFormFace) {
  for (const char* name : {"Panel1", "Panel2", "Panel3", "Panel4"}) {
    SCOPED_TRACE(name);
    const HWND panel = Handle(name);
    // This style is what lets the dialog keys look inside a panel. Without it Tab would treat the
    // panel as one opaque window and its controls would be out of reach.
    EXPECT_TRUE(GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    // RDW_UPDATENOW paints before the call returns; otherwise the paint would wait for the message
    // loop and the pixels read below could be stale.
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client;
    GetClientRect(panel, &client);
    const HDC dc = GetDC(panel);
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), GetSysColor(COLOR_BTNSHADOW));
    // The pixel one step in from the bottom left corner must already be plain face colour, which
    // shows that the bevel is one pixel wide and not two. Coordinates count to client.right - 1
    // because the right and bottom edges are exclusive.
    EXPECT_EQ(GetPixel(dc, 1, client.bottom - 2), RGB(0xD4, 0xD0, 0xC8));
    ReleaseDC(panel, dc);
  }
}

// Asks the dialog manager for the next stop from each stop, in both directions. The order isn't
// that of the names: sequence2 comes first and sequence1 fifth.
TEST_F(Form1Test, TabVisitsTheControlsInTheirTabOrder) {
  const std::vector<std::string> order = {"sequence2", "sequence3", "sequence4", "sequence5", "sequence1",
                                          "sequence6", "Edit1",     "Edit2",     "Button1"};
  HWND current = nullptr;
  // A null start gives the first stop. The loop runs one step more than there are stops: at i = 9
  // the index 9 % 9 is 0, so after Button1 the order must come round to sequence2.
  for (std::size_t i = 0; i <= order.size(); ++i) {
    current = GetNextDlgTabItem(Form(), current, FALSE);
    EXPECT_EQ(NameOf(current), order[i % order.size()]) << "forward step " << i;
  }
  current = Handle("sequence2");
  // Starting from the first stop, the step back wraps to Button1 at index 8 and then goes down to
  // 0. Testing i before lowering it ends the loop after index 0 without the unsigned counter
  // passing below zero.
  for (std::size_t i = order.size(); i-- > 0;) {
    current = GetNextDlgTabItem(Form(), current, TRUE);
    EXPECT_EQ(NameOf(current), order[i]) << "backward to " << i;
  }
}

// Windows' option buttons can check themselves when they receive the focus. The form gives the
// focus to sequence2 when it is shown, so this also verifies that doing so doesn't choose a
// generator on the user's behalf.
TEST_F(Form1Test, StartsOnTheFirstStopWithNoOptionChecked) {
  EXPECT_EQ(NameOf(GetFocus()), "sequence2");
  for (auto* option : {form_->sequence1, form_->sequence2, form_->sequence3, form_->sequence4,
                       form_->sequence5, form_->sequence6}) {
    EXPECT_FALSE(option->Checked()) << option->Name();
  }
}

// sequence6 is the last stop of its panel and Edit1 lies in another, so this step crosses from one
// panel to the next through the same dialog keys the program's loop applies.
TEST_F(Form1Test, TabKeyMovesIntoTheNextPanel) {
  SetFocus(Handle("sequence6"));
  DialogKey(VK_TAB);
  EXPECT_EQ(NameOf(GetFocus()), "Edit1");
  DialogKey(VK_TAB);
  EXPECT_EQ(NameOf(GetFocus()), "Edit2");
}

// Returns a list, not a single name, so that two options checked at once show up as a failure and
// not as whichever was found first. The order is by number and not by tab order.
std::vector<std::string> CheckedOptions(const TForm1& form) {
  std::vector<std::string> checked;
  for (auto* option : {form.sequence1, form.sequence2, form.sequence3, form.sequence4, form.sequence5,
                       form.sequence6}) {
    if (option->Checked()) checked.push_back(option->Name());
  }
  return checked;
}

// Exclusivity has to hold whichever way an option gets checked: by a click, by the program, by
// Space or by an arrow key. Each step starts from the state the one before left, so a stale check
// would show as a second name.
TEST_F(Form1Test, OptionsAreExclusiveHoweverChecked) {
  using Names = std::vector<std::string>;
  SendMessageW(Handle("sequence3"), BM_CLICK, 0, 0);
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence3"});
  SendMessageW(Handle("sequence5"), BM_CLICK, 0, 0);
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence5"});
  form_->sequence1->SetChecked(true);
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence1"});
  // Unchecking from the program leaves no option checked at all, and no other one is chosen in its
  // place.
  form_->sequence1->SetChecked(false);
  EXPECT_EQ(CheckedOptions(*form_), Names{});

  // Space checks the focused option; an arrow moves to the next one and checks it.
  SetFocus(Handle("sequence4"));
  SendMessageW(Handle("sequence4"), WM_KEYDOWN, VK_SPACE, 0);
  // A button acts on Space when the key is released, so both messages are needed. In 0xC0000001
  // the two top bits say the key was down and is now going up, and the low bits give a repeat
  // count of 1.
  SendMessageW(Handle("sequence4"), WM_KEYUP, VK_SPACE, 0xC0000001);
  Pump();
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence4"});
  DialogKey(VK_DOWN);
  EXPECT_EQ(NameOf(GetFocus()), "sequence5");
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence5"});
}

// Runs the whole path from a click to the result field, using the 10010001 that Edit1 starts with.
// The first press comes before any option is checked, so it fixes what the button gives in that
// state too.
TEST_F(Form1Test, CalculWritesTheRemainderOfTheCheckedGenerator) {
  const HWND button = Handle("Button1");
  SendMessageW(button, BM_CLICK, 0, 0);
  // Bits are written in groups of four with a blank after each full group, so 16 bits end in a
  // blank. The 15 bits that sequence6 gives below end in a group of three with no blank behind it.
  EXPECT_EQ(form_->Edit2->Text(), "1001 0011 1001 1000 ");
  SendMessageW(Handle("sequence6"), BM_CLICK, 0, 0);
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_EQ(form_->Edit2->Text(), "1001 0100 0011 101");

  // Return on the focused button presses it too.
  form_->Edit2->Clear();
  SetFocus(button);
  DialogKey(VK_RETURN);
  EXPECT_EQ(form_->Edit2->Text(), "1001 0100 0011 101");
}

TEST_F(Form1Test, ReturnPressesTheFocusedButtonOnceAndNothingInAField) {
  int presses = 0;
  // The handler is replaced by a counter, so no calculation runs and only the number of presses
  // matters. It refers to a local of this test, which is in scope for every key sent here.
  form_->Button1->OnClick = [&](forms::TObject*) { ++presses; };
  const HWND button = Handle("Button1");
  // Tab from Edit2, as a person gets there: the dialog keys make the button the
  // default push button and tell its Return to the form, not to its panel.
  SetFocus(Handle("Edit2"));
  DialogKey(VK_TAB);
  ASSERT_EQ(NameOf(GetFocus()), "Button1");
  // A button's kind sits in the low bits of its style, so the other bits are masked off before
  // comparing. If this didn't hold, the presses below would be testing another route for Return
  // than the intended one.
  ASSERT_EQ(GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  DialogKey(VK_RETURN);
  EXPECT_EQ(presses, 1);
  constexpr LPARAM kExtended = 1 << 24;  // keypad Enter: Return from the keypad
  DialogKey(VK_RETURN, {}, kExtended);
  EXPECT_EQ(presses, 2);

  // In a field Return presses nothing: there is no default button.
  for (const char* field : {"Edit1", "Edit2"}) {
    // The count stays at the 2 reached above. Both fields are tried, since one shows input and the
    // other the result, and neither may turn Return into a press.
    SetFocus(Handle(field));
    DialogKey(VK_RETURN);
    EXPECT_EQ(presses, 2) << field;
  }
}

// --- The input field's filter ----------------------------------------------------

void PutOnClipboard(const std::wstring& text) {
  // Null makes the clipboard belong to no window. A failed assertion leaves only this helper, not
  // the calling test, which then goes on with the old clipboard and fails at its own expectation.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The clipboard takes movable global memory. The size counts one character more than the text,
  // and the copy below takes the terminator along, since readers of CF_UNICODETEXT look for it.
  const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* copy = static_cast<wchar_t*>(GlobalLock(data));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
  GlobalUnlock(data);
  // From here on the system owns the block, so it isn't freed. It must be unlocked before it is
  // handed over, which is why GlobalUnlock comes first.
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();
}

// Each typed value is one 16-bit unit sent as WM_CHAR to an emptied field. A character with a
// Windows-1252 code arrives as that single byte, the euro as 0x80, and anything else leaves the
// field empty instead of putting in a substitute such as a question mark.
TEST_F(Form1Test, TypedCharactersWithoutACodeAreRefused) {
  struct Case {
    wchar_t typed;
    std::string expect;
  };
  const Case cases[] = {
      {L'1', "1"},          {0x00E9, "\xE9"},  // é
      {0x20AC, "\x80"},                        // €
      {0x4E2D, ""},                            // 中
      {0x0151, ""},                            // ő
      {0xD83D, ""},                            // half of a character beyond the 16-bit plane
  };
  const HWND edit = Handle("Edit1");
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.typed));
    form_->Edit1->Clear();
    // Sent straight to the field and handled before the call returns, so the text can be compared
    // at once without pumping.
    SendMessageW(edit, WM_CHAR, c.typed, 1);
    EXPECT_EQ(form_->Edit1->Text(), c.expect);
  }
}

TEST_F(Form1Test, APasteWithAForeignCharacterIsRefusedWhole) {
  struct Case {
    std::wstring clipboard;
    std::string expect;
  };
  const Case cases[] = {
      {L"\u00e9t\u00e9!", "\xE9t\xE9!"},
      {L"\u20ac\u20ac\u20ac\u20ac", "\x80\x80\x80\x80"},
      {L"1010", "1010"},
      {L"\u4e2d\u4e2d\u4e2d\u4e2d", "10010001"},
      {L"1010\u4e2d", "10010001"},
      {L"1001\r\n0001", "10010001"},  // a line break inside: refused whole too
  };
  const HWND edit = Handle("Edit1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    // Each case starts from the same text with all of it selected. An accepted paste therefore
    // replaces everything, and a refused one must keep even the selected text that a half-done
    // paste would already have deleted.
    form_->Edit1->SetText("10010001");
    PutOnClipboard(c.clipboard);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(form_->Edit1->Text(), c.expect);
  }
}

// Counts the beeps of the program's code while it lives: this program's import
// of MessageBeep is pointed here meanwhile.
class BeepCounter {
 public:
  // Zeroes the count before the redirection takes effect, so the first beep isn't lost. If the
  // program imports no such function, there is no slot: nothing is redirected and the count stays
  // 0. The counter is shared by all instances, so they must not overlap.
  BeepCounter() : slot_(ImportSlot("user32.dll", "MessageBeep")) {
    count_ = 0;
    if (slot_) original_ = Swap(reinterpret_cast<void*>(&Count));
  }
  // Puts the real function back at the end of the scope, also when an assertion leaves the test
  // early. With no slot there was nothing to replace and nothing to restore.
  ~BeepCounter() {
    if (slot_) Swap(original_);
  }
  // A copy would restore the slot a second time on destruction, possibly while the original was
  // still counting.
  BeepCounter(const BeepCounter&) = delete;
  BeepCounter& operator=(const BeepCounter&) = delete;

  int Beeps() const { return count_; }

 private:
  // The callers go through the slot as if it held MessageBeep, so the signature and calling
  // convention have to match it exactly. It answers TRUE, as a beep that worked would, and makes
  // no sound.
  static BOOL WINAPI Count(UINT) {
    ++count_;
    return TRUE;
  }

  // Import slots may lie in memory that is read-only once the program is loaded, so writing one
  // without lifting the protection would fault. The protection from before is put back afterwards,
  // and the former address is returned so that the caller can undo the change.
  void* Swap(void* function) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    void* previous = *slot_;
    *slot_ = function;
    // The last argument has to point somewhere even when the old value is of no interest, so the
    // same variable serves as input and output.
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    return previous;
  }

  // Where this program keeps the address it calls `name` of `dll` through.
  static void** ImportSlot(const char* dll, const char* name) {
    // The module handle of the program is the address it is loaded at. The offsets in its headers
    // count from there, so each one below is added to this base: first to the NT headers, then to
    // the import directory, then to the names and slots.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // One descriptor for each imported DLL; the list has no count and ends at a descriptor whose
    // name offset is 0.
    for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name; ++module) {
      if (lstrcmpiA(reinterpret_cast<const char*>(base + module->Name), dll) != 0) continue;
      // Two parallel tables describe the functions of one DLL. The original thunks still hold the
      // offsets of the names, while the loader has overwritten the others with real addresses, so
      // they are walked in step: the name found at index n belongs to slot n.
      const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        // A function imported by number has no name behind its entry. Reading one would follow the
        // number as if it were an offset.
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* import = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(import->Name), name) == 0) {
          // The address of the slot is returned, not the function in it, because the caller means
          // to write there.
          return reinterpret_cast<void**>(&slots->u1.Function);
        }
      }
    }
    return nullptr;
  }

  void** slot_;
  void* original_ = nullptr;
  // Static because the replacement function is a plain callback without an object to count in. The
  // constructor resets it for each new counter.
  static inline int count_ = 0;
};

// Picks one command of the popup menu that comes up on this thread by its
// mnemonic, as a person would by its key; closes the menu when it has no such
// command to pick.
struct MenuPick {
  UINT command = 0;
  int ticks = 0;
  bool seen = false, enabled = false;
};
// Held outside any object because the timer and the window enumeration call plain functions. All
// of it runs on the test's own thread, so no locking is needed; it must be filled in before the
// timer starts.
MenuPick menu_pick;

BOOL CALLBACK PickFromMenu(HWND window, LPARAM) {
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  // #32768 is the class of the windows that show popup menus. Returning TRUE passes on to the next
  // window, FALSE ends the enumeration once the menu was dealt with.
  if (lstrcmpW(class_name, L"#32768") != 0 || !IsWindowVisible(window)) return TRUE;
  constexpr UINT kGetMenu = 0x01E1;  // MN_GETHMENU
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, kGetMenu, 0, 0));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuItemID(menu, i) != menu_pick.command) continue;
    // Marked as soon as the command is found, before its state is looked at, so the test can tell
    // a menu without the command from one where it is greyed.
    menu_pick.seen = true;
    menu_pick.enabled = !(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    wchar_t label[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), label, 64, MF_BYPOSITION);
    const wchar_t* mnemonic = std::wcschr(label, L'&');
    if (menu_pick.enabled && mnemonic && mnemonic[1]) {
      // The letter after the ampersand is the key that picks the entry: for "C&oller" it is o. It
      // is posted and not sent, so that the menu's own loop takes it like a typed key after this
      // callback has returned.
      PostMessageW(window, WM_CHAR, static_cast<WPARAM>(mnemonic[1]), 1);
      return FALSE;
    }
  }
  // Reached when the command is absent, greyed or without a mnemonic. The menu runs a loop of its
  // own inside the call that opened it, so unless it is closed that call would not return.
  EndMenu();
  return FALSE;
}

void CALLBACK PickMenuTick(HWND, UINT, UINT_PTR timer, DWORD) {
  // Only this thread's top-level windows are looked at, so a menu of another program on the same
  // desktop is left alone. The tick runs because the menu's loop dispatches timer messages while
  // it is up.
  EnumThreadWindows(GetCurrentThreadId(), PickFromMenu, 0);
  // Five seconds for the menu to come up, else it is closed and the check fails.
  if (menu_pick.seen || ++menu_pick.ticks > 250) {
    KillTimer(nullptr, timer);
    if (!menu_pick.seen) EndMenu();
  }
}

// A text as a trace shows it, on one line: "AB\\r\\n", "\\u4e2d".
std::string Shown(std::wstring_view text) {
  std::string shown = "\"";
  for (wchar_t c : text) {
    if (c == L'\r') {
      shown += "\\r";
    } else if (c == L'\n') {
      shown += "\\n";
    } else if (c == L'\t') {
      shown += "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      // The longest result is a backslash, a u and four hex digits, 6 characters and a terminator,
      // because a wide character here has 16 bits and so at most four digits.
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
      shown += code;
    }
  }
  return shown + '"';
}

// Every way a text from outside reaches a field.
enum class Way { kWmPaste, kCtrlV, kShiftInsert, kContextMenu, kSetText, kReplaceSel };
struct WayCase {
  Way way;
  const char* name;
};
// The tests below run the same texts through each entry, so a new way for text to arrive needs a
// row here and a case in Bring(). The name appears only in the failure trace.
constexpr WayCase kWays[] = {
    {Way::kWmPaste, "WM_PASTE"},
    {Way::kCtrlV, "Ctrl+V"},
    {Way::kShiftInsert, "Shift+Insert"},
    {Way::kContextMenu, "the context menu's Paste"},
    {Way::kSetText, "WM_SETTEXT from outside"},
    {Way::kReplaceSel, "EM_REPLACESEL from outside"},
};

class FieldPasteTest : public Form1Test {
 protected:
  // Brings `text` into Edit1 at its selection (or, set, in place of all of it)
  // the way `way` does, as the message loop would deliver it.
  void Bring(Way way, const std::wstring& text) {
    const HWND edit = Handle("Edit1");
    switch (way) {
      case Way::kSetText:
        // Replaces the whole text whatever is selected, which is why the test of pasting at the
        // caret leaves this way out.
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        break;
      case Way::kReplaceSel:
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        break;
      case Way::kWmPaste:
        PutOnClipboard(text);
        SendMessageW(edit, WM_PASTE, 0, 0);
        break;
      case Way::kCtrlV:
        PutOnClipboard(text);
        // Both the general and the left Ctrl are marked as down, as a real key press does, so code
        // that asks for either one gets the same answer. Shift+Insert below does likewise.
        DialogKey('V', {VK_CONTROL, VK_LCONTROL});
        break;
      case Way::kShiftInsert:
        PutOnClipboard(text);
        DialogKey(VK_INSERT, {VK_SHIFT, VK_LSHIFT});
        break;
      case Way::kContextMenu: {
        PutOnClipboard(text);
        // The braces set the command to look for and put every other member back to its start
        // value, so a result from an earlier case can't pass for this one. The menu's Paste entry
        // is looked up by the number of the WM_PASTE message.
        menu_pick = {WM_PASTE};
        // The timer has to be running before the menu opens: the WM_CONTEXTMENU call below returns
        // only once the menu has closed, and the ticks that happen inside it are what closes it.
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, PickMenuTick);
        // (-1, -1): the menu comes up at the caret, as from the menu key.
        SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(-1, -1));
        // The tick may already have stopped the timer itself; stopping it again does no harm and
        // covers the case where the menu never appeared.
        KillTimer(nullptr, timer);
        EXPECT_TRUE(menu_pick.seen) << "no context menu with Paste came up";
        EXPECT_TRUE(menu_pick.enabled) << "Paste is greyed";
        break;
      }
    }
    Pump();
  }
};

// Crosses the 6 ways with 15 texts, so a rule built into one route and forgotten in another shows
// by name. Accepted texts keep blanks and tabs and lose at most one final line break; a text with
// any other line break or a foreign character changes nothing.
TEST_F(FieldPasteTest, EveryWayInTakesATextWholeLessOneTrailingLineBreakOrRefusesItWhole) {
  struct Case {
    std::wstring given;
    std::optional<std::string> kept;  // nullopt: refused, the field keeps 10010001
  };
  const Case cases[] = {
      {L"1001 0011 1001 1000 ", "1001 0011 1001 1000 "},  // the result pasted back
      {L"ABC ", "ABC "},
      {L" \tA B\t", " \tA B\t"},  // blanks and tabs anywhere
      {L"AB\tC", "AB\tC"},
      {L"ABCD\n", "ABCD"},
      {L"ABCD\r\n", "ABCD"},
      {L"ABCD\r", "ABCD"},
      {L"\n", ""},
      {L"\u00e9t\u00e9!\r\n", "\xE9t\xE9!"},
      {L"1001\n0001\n", std::nullopt},
      {L"1001\r\n0001", std::nullopt},
      {L"ABCD\n\n", std::nullopt},  // only one line break is residue
      {L"\r\nABCD", std::nullopt},
      {L"1010\u4e2d", std::nullopt},
      {L"1010\u4e2d\r\n", std::nullopt},
  };
  const HWND edit = Handle("Edit1");
  for (const auto& [way, way_name] : kWays) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << way_name << ", given " << Shown(c.given));
      form_->Edit1->SetText("10010001");
      SetFocus(edit);
      SendMessageW(edit, EM_SETSEL, 0, -1);
      // Counts from here to the end of this round of the loop, so that preparing the field is not
      // included and each case starts again at 0.
      const BeepCounter beeps;
      Bring(way, c.given);
      EXPECT_EQ(form_->Edit1->Text(), c.kept.value_or("10010001"));
      // A refusal must be heard exactly once. Two beeps would mean that two layers of the filter
      // each refused the same text, and a beep on an accepted text would tell the user of a
      // failure that didn't happen.
      EXPECT_EQ(beeps.Beeps(), c.kept ? 0 : 1);
    }
  }
}

TEST_F(FieldPasteTest, APasteGoesInAtTheCaret) {
  const HWND edit = Handle("Edit1");
  for (const auto& [way, way_name] : kWays) {
    if (way == Way::kSetText) continue;  // sets the whole text
    SCOPED_TRACE(way_name);
    form_->Edit1->SetText("10010001");
    SetFocus(edit);
    // Equal start and end give a caret without a selection, between the 1001 and the 0001. The
    // text AB goes in between and its line break is dropped, and the caret ends after it at 4 + 2
    // = 6.
    SendMessageW(edit, EM_SETSEL, 4, 4);
    Bring(way, L"AB\r\n");
    EXPECT_EQ(form_->Edit1->Text(), "1001AB0001");
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(end, 6u);
  }
}

TEST_F(Form1Test, ForeignTextFromOutsideIsRefused) {
  const HWND edit = Handle("Edit1");
  // The answer of WM_SETTEXT tells the sender whether the text was taken: false for the refused
  // character, true for the two accented letters.
  EXPECT_FALSE(SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"\u4e2d")));
  EXPECT_EQ(form_->Edit1->Text(), "10010001");
  EXPECT_TRUE(SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"\u00e9\u00e9")));
  EXPECT_EQ(form_->Edit1->Text(), "\xE9\xE9");
  // A replacement that no key or paste brought in is undone as it happens.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\u4e2d"));
  Pump();
  EXPECT_EQ(form_->Edit1->Text(), "\xE9\xE9");
}

// Verifies the second line of defence of the field's rule: a change that has already happened is
// noticed afterwards and the earlier text put back. The last case shows that a permitted change
// made by the same route is left in place.
TEST_F(Form1Test, AChangeThatPassesTheFilterByIsUndoneWhenItBringsALineBreakOrAForeignCharacter) {
  // EDIT's own procedure, reached past the field's filter, stands for a way in
  // that the filter does not see (an input method, a drop).
  WNDCLASSW edit_class{};
  // The class information still holds EDIT's original window procedure, even though this field's
  // messages go through the backend's own one first. Calling it directly skips the checks made on
  // the way in.
  ASSERT_TRUE(GetClassInfoW(nullptr, L"EDIT", &edit_class));
  const HWND edit = Handle("Edit1");
  const wchar_t* const cases[] = {L"\r\n", L"\n", L"\r", L"\u4e2d", L"A\nB"};
  for (const wchar_t* inserted : cases) {
    SCOPED_TRACE(Shown(inserted));
    form_->Edit1->SetText("10010001");
    SendMessageW(edit, EM_SETSEL, 4, 4);
    CallWindowProcW(edit_class.lpfnWndProc, edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(inserted));
    // Gives anything the field queued in response a chance to run before the text is read.
    Pump();
    EXPECT_EQ(form_->Edit1->Text(), "10010001");
  }
  // What passes the rule stays.
  SendMessageW(edit, EM_SETSEL, 4, 4);
  CallWindowProcW(edit_class.lpfnWndProc, edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"A\tB"));
  Pump();
  EXPECT_EQ(form_->Edit1->Text(), "1001A\tB0001");
}

TEST_F(Form1Test, FieldsHoldEveryByteAndAnyLength) {
  std::string all;
  // Starts at 1 because a window's text ends at the first zero, so byte 0 can't be held in it. The
  // resulting 255 characters include carriage return and line feed, which the program itself may
  // set although a paste may not bring them.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  form_->Edit1->SetText(all);
  EXPECT_EQ(form_->Edit1->Text(), all);
  // The line breaks the program set stay when a key changes the text.
  const HWND edit = Handle("Edit1");
  SendMessageW(edit, EM_SETSEL, all.size(), all.size());
  // Typing is a user's change and so passes the field's check. The check must not treat the line
  // breaks already there as newly brought in, or it would undo this key.
  SendMessageW(edit, WM_CHAR, L'x', 1);
  EXPECT_EQ(form_->Edit1->Text(), all + "x");

  // EDIT's own limit would stop at 30000 characters, typed or set.
  constexpr std::size_t kLong = 30001;
  // One more than EDIT's usual limit of 30000, set by the program, and then one more typed at the
  // end. The length of 30002 and the final 0 show that neither was cut off.
  form_->Edit1->SetText(std::string(kLong, '1'));
  SendMessageW(edit, EM_SETSEL, kLong, kLong);
  SendMessageW(edit, WM_CHAR, L'0', 1);
  const std::string text = form_->Edit1->Text();
  EXPECT_EQ(text.size(), kLong + 1);
  EXPECT_EQ(text.back(), '0');
}

// --- The message loop -----------------------------------------------------------

TEST_F(Form1Test, AnExceptionInAHandlerLeavesRunAndNothingElse) {
  form_->Button1->OnClick = [](forms::TObject*) { throw std::runtime_error("from the handler"); };
  // Posted and not sent, so that the click is handled inside Run() and the exception starts below
  // the system's own dispatch code, from where the backend has to carry it out to the caller of
  // Run().
  PostMessageW(Handle("Button1"), BM_CLICK, 0, 0);
  try {
    forms::native::Run(form_->Native());
    // Reached only if no exception came out; without it a swallowed exception would let the test
    // pass.
    ADD_FAILURE() << "Run() returned normally";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "from the handler");
  }
  EXPECT_TRUE(IsWindow(Form())) << "the window stays for the error box";
}

TEST_F(Form1Test, ClosingTheMainFormEndsRun) {
  // Queued before the loop starts, so Run() finds it at once, closes the form and returns. If
  // closing the main form didn't end the loop, the test would hang here.
  PostMessageW(Form(), WM_CLOSE, 0, 0);
  forms::native::Run(form_->Native());
  EXPECT_FALSE(IsWindow(Form()));
}

// --- Message boxes --------------------------------------------------------------

// Windows names a field, a drop-down list or a line view after the label just
// before it in the z-order; Tab moves among the controls in the same order.
TEST(Labels, EachPanelsLabelLiesJustBeforeItsControlInTheZOrder) {
  forms::native::Initialize();
  TForm1 main(nullptr);
  TFormDivision division(nullptr, "10010001", calc::GeneratorSelection{});
  TFormIdentify identify(nullptr, "123456789");
  // Pairs each form with the layout it was built from, so that the layout's rows can be looked up
  // as windows. The forms are never shown: the order of the child windows is settled when they are
  // created.
  const std::pair<const forms::TForm*, const forms::TFormLayout*> forms[] = {
      {&main, &Form1Layout()}, {&division, &FormDivisionLayout()}, {&identify, &FormIdentifyLayout()}};
  for (const auto& [form, layout] : forms) {
    for (const forms::TControlLayout& row : layout->controls) {
      using forms::TControlKind;
      // Only the kinds that get their name from a neighbouring label are checked, and only inside
      // a panel, since the search for the label below is limited to controls with the same parent.
      if (row.parent.empty() || (row.kind != TControlKind::Edit && row.kind != TControlKind::ComboBox &&
                                 row.kind != TControlKind::LineView)) {
        continue;
      }
      // Takes the first label of the same panel in layout order. A panel without a label has
      // nothing to check.
      const auto label = std::find_if(layout->controls.begin(), layout->controls.end(), [&](const auto& other) {
        return other.parent == row.parent && other.kind == TControlKind::Label;
      });
      if (label == layout->controls.end()) continue;
      SCOPED_TRACE(std::string(layout->name) + "." + std::string(row.name));
      const HWND control = forms::win32::HandleOfAny(form->FindControl(row.name)->Native());
      // GW_HWNDPREV gives the sibling directly above in the z-order, so anything placed between
      // the label and its control would break the pairing, and the control would lose its spoken
      // name.
      EXPECT_EQ(GetWindow(control, GW_HWNDPREV), forms::win32::HandleOfAny(form->FindControl(label->name)->Native()));
    }
  }
}

// --- What a screen reader hears --------------------------------------------------------

// The object events this process raised, as a screen reader's hook hears them.
struct HeardEvent {
  DWORD event;
  HWND hwnd;
  LONG object;
  LONG child;
  // Lets whole lists of events be compared at once, so a missing, extra or reordered event fails
  // just as a wrong one does.
  bool operator==(const HeardEvent& o) const {
    return event == o.event && hwnd == o.hwnd && object == o.object && child == o.child;
  }
};
// The hook's callback gets no pointer of ours, so it collects here. Tests empty it before they
// listen.
std::vector<HeardEvent> heard_events;

void CALLBACK HearEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  // A hook covers an unbroken range of event numbers, and other kinds lie between the first and
  // the last of interest. They are dropped here so that the tests compare only the changes a
  // reader would speak.
  if (event == EVENT_OBJECT_NAMECHANGE || event == EVENT_OBJECT_VALUECHANGE ||
      event == EVENT_OBJECT_LIVEREGIONCHANGED || event == EVENT_OBJECT_DESCRIPTIONCHANGE) {
    heard_events.push_back({event, hwnd, object, child});
  }
}

// What the announcement of each kind of control raises, and only that: a
// caption set without one is no status line read out.
TEST_F(Form1Test, AnAnnouncementRaisesItsKindsChangeAndALiveRegionChange) {
  // Out of context means that the events come through this thread's message queue instead of being
  // called in place, so nothing is heard until messages are processed. Limiting the hook to this
  // process keeps other programs' events out.
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                                             HearEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  struct Case {
    const char* control;
    bool announce;
    DWORD change;  // 0: nothing heard
  };
  const Case cases[] = {
      {"Label1", true, EVENT_OBJECT_NAMECHANGE},
      {"Edit2", true, EVENT_OBJECT_VALUECHANGE},
      {"Label1", false, 0},
      {"Panel1", true, 0},
  };
  // The hook hears this thread's events as messages: one posted after them
  // says that every one before it has arrived.
  auto heard = [&] {
    const HWND form = Form();
    const UINT kDone = WM_APP + 7;
    // Works as a marker: once it comes out of the queue, the events raised before it have been
    // delivered. That avoids waiting for a fixed time when a case expects nothing at all. The
    // deadline of five seconds only matters if the marker gets lost.
    PostMessageW(form, kDone, 0, 0);
    MSG message;
    const ULONGLONG end = GetTickCount64() + 5000;
    while (GetTickCount64() < end) {
      if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Sleeps until something arrives, but at most 20 milliseconds, so the deadline is still
        // noticed without spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        continue;
      }
      if (message.message == kDone && message.hwnd == form) break;
      DispatchMessageW(&message);
    }
    std::vector<HeardEvent> events;
    // Takes the collected events and leaves the list empty in one step, so each call returns only
    // what came since the last one.
    for (const HeardEvent& e : std::exchange(heard_events, {})) {
      // The system's own name change for a new window text is its window object's.
      if (e.object == OBJID_CLIENT) events.push_back(e);
    }
    return events;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + (c.announce ? " announced" : " given a new caption"));
    // Called for its side effect: whatever the previous case or the form's start left behind is
    // delivered and thrown away before this case acts.
    heard();
    auto* control = form_->FindControl(c.control);
    const HWND hwnd = Handle(c.control);
    // Each kind announces through its own type; a control that is neither label nor field, here
    // the panel, is asked through its native object and is expected to raise nothing.
    if (auto* label = dynamic_cast<forms::TLabel*>(control)) {
      label->SetCaption("\xC9tape 5/23 : bit de t\xEAte 1");
      if (c.announce) label->Announce();
    } else if (auto* edit = dynamic_cast<forms::TEdit*>(control)) {
      edit->SetText("1001 ");
      if (c.announce) edit->Announce();
    } else {
      control->Native().Announce();
    }
    std::vector<HeardEvent> want;
    if (c.change) {
      // The order counts as well: first the change of name or value, then the live region, both
      // about the control itself and not a child of it.
      want = {{c.change, hwnd, OBJID_CLIENT, CHILDID_SELF},
              {EVENT_OBJECT_LIVEREGIONCHANGED, hwnd, OBJID_CLIENT, CHILDID_SELF}};
    }
    EXPECT_EQ(heard(), want);
  }
  EXPECT_EQ(TextOf(Handle("Label1")), L"\u00c9tape 5/23 : bit de t\u00eate 1");
  UnhookWinEvent(hook);
}

// --- Check boxes, drop-down lists, line views, shortcuts, the menus ------------------

const forms::TFormLayout& ControlsLayout() {
  using forms::TControlKind;
  // Built on the first call and shared by every form of these tests. Positions of the five
  // controls count from the panel's corner and not from the form's, and the number after each box
  // is the place in the tab order.
  static const forms::TFormLayout layout{
      "ControlsForm",
      {10, 10, 420, 320},
      "controls",
      forms::clBtnFace,
      {"MS Sans Serif", -11, forms::clWindowText},
      {
          {"Panel", TControlKind::Panel, "", {8, 8, 400, 280}, 0, "", {}},
          {"Edit", TControlKind::Edit, "Panel", {8, 8, 200, 21}, 0, "1001", {}},
          {"Check", TControlKind::CheckBox, "Panel", {8, 36, 150, 17}, 1, "compact", {}},
          {"Combo", TControlKind::ComboBox, "Panel", {8, 60, 150, 21}, 2, "", {}},
          {"View", TControlKind::LineView, "Panel", {8, 90, 380, 150}, 3, "", {}},
          {"Button", TControlKind::Button, "Panel", {220, 8, 60, 25}, 4, "OK", {}},
      },
  };
  return layout;
}

class ControlsForm : public forms::TForm {
 public:
  explicit ControlsForm(forms::TComponent* owner) : forms::TForm(owner, ControlsLayout()) {}
};

// What a popup menu on this thread showed, and the key that then picked in it.
struct SeenMenu {
  // The two lists run in parallel: entry n of one describes the same menu item as entry n of the
  // other.
  std::vector<std::wstring> labels;
  std::vector<bool> enabled;
  wchar_t pick = 0;
  int ticks = 0;
  bool shown = false;
};
SeenMenu seen_menu;

BOOL CALLBACK ReadMenu(HWND window, LPARAM) {
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  if (lstrcmpW(class_name, L"#32768") != 0 || !IsWindowVisible(window)) return TRUE;
  constexpr UINT kGetMenu = 0x01E1;  // MN_GETHMENU
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, kGetMenu, 0, 0));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t label[64] = {};
    // A separator has no text and is left out of both lists, so the positions the tests compare
    // are those of real entries and not of raw menu indices.
    if (GetMenuStringW(menu, static_cast<UINT>(i), label, 64, MF_BYPOSITION) <= 0) continue;  // a separator
    seen_menu.labels.emplace_back(label);
    seen_menu.enabled.push_back(!(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)));
  }
  seen_menu.shown = true;
  // Posted after everything has been read, since the key closes the menu. It goes to the menu's
  // own loop, which runs it once this callback returns.
  PostMessageW(window, WM_CHAR, static_cast<WPARAM>(seen_menu.pick), 1);
  return FALSE;
}

void CALLBACK ReadMenuTick(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), ReadMenu, 0);
  // With a tick every 20 milliseconds, 250 of them are five seconds. After that the menu is closed
  // from here, so that a menu that cannot be read fails the test instead of blocking it.
  if (seen_menu.shown || ++seen_menu.ticks > 250) {
    KillTimer(nullptr, timer);
    if (!seen_menu.shown) EndMenu();
  }
}

// A key pressed and released on `target` of `form` as the message loop hands
// it on; `held` are the keys down meanwhile, as this thread's keyboard state
// tells them.
void KeyIn(HWND form, HWND target, WPARAM key, std::initializer_list<int> held = {}) {
  // Sets the focus itself and sends press and release, unlike the main form's key helper, because
  // check boxes and buttons act on Space only when it is let go.
  SetFocus(target);
  BYTE before[256], keys[256];
  GetKeyboardState(before);
  std::copy(std::begin(before), std::end(before), keys);
  for (int k : held) keys[k] |= 0x80;
  SetKeyboardState(keys);
  const auto scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC));
  for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
    // The bits of a key's release (previous state, transition) as the system sets them.
    const auto release = static_cast<LPARAM>(message == WM_KEYUP ? 0xC0000000u : 0u);
    MSG msg{target, message, key, 1 | scan << 16 | release, 0, {}};
    if (!IsDialogMessageW(form, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Characters made from the press are handled while the held keys still count as down; only then
  // is the keyboard put back as it was.
  Pump();
  SetKeyboardState(before);
}

class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { forms::native::Initialize(); }

  void SetUp() override {
    form_ = std::make_unique<ControlsForm>(nullptr);
    form_->Show();
    Pump();
  }

  HWND Handle(const char* name) const { return forms::win32::HandleOfAny(form_->FindControl(name)->Native()); }
  HWND Form() const { return HandleOf(*form_); }

  void Key(HWND target, WPARAM key, std::initializer_list<int> held = {}) { KeyIn(Form(), target, key, held); }

  // Opens `edit`'s context menu as the menu key does, reads it, and picks by `key`.
  SeenMenu OpenMenu(HWND edit, wchar_t key) {
    // Cleared before each opening, since the tick takes a set flag as proof that the menu has been
    // read.
    seen_menu = {};
    seen_menu.pick = key;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadMenuTick);
    SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(-1, -1));
    KillTimer(nullptr, timer);
    // Delivers what picking the entry queued, so the chosen command has run by the time the caller
    // looks at its effects.
    Pump();
    return seen_menu;
  }

  std::unique_ptr<ControlsForm> form_;
};

// Click and Space are the user's and each tells the handler; SetChecked() changes the state
// silently. That split lets a handler call SetChecked() itself without being called again. The
// recorded list is therefore true, false, with no third entry.
TEST_F(ControlsTest, ACheckBoxTogglesByClickAndSpaceAndTellsOnlyTheUsersChanges) {
  auto* check = form_->Find<forms::TCheckBox>("Check");
  std::vector<bool> seen;
  check->OnClick = [&](forms::TObject* sender) {
    EXPECT_EQ(sender, check);
    seen.push_back(check->Checked());
  };
  const HWND box = Handle("Check");
  ASSERT_NE(box, nullptr);
  SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_TRUE(check->Checked());
  Key(box, VK_SPACE);
  EXPECT_FALSE(check->Checked());
  check->SetChecked(true);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(TextOf(box), L"compact");
}

TEST_F(ControlsTest, ADropDownListPicksByKeyboard) {
  auto* combo = form_->Find<forms::TComboBox>("Combo");
  int changes = 0;
  combo->OnChange = [&](forms::TObject*) { ++changes; };
  combo->SetItems({"CRC-8", "a & b", "CRC-32"});
  // A freshly filled list has nothing chosen, which is index -1. Choosing entry 0 from the program
  // then reports no change.
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetItemIndex(0);
  EXPECT_EQ(changes, 0);
  const HWND box = Handle("Combo");
  Key(box, VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 1);
  Key(box, VK_DOWN);
  Key(box, VK_DOWN);
  EXPECT_EQ(combo->ItemIndex(), 2);
  Key(box, VK_UP);
  EXPECT_EQ(combo->ItemIndex(), 1);
  // Four keys but three changes: down to 1, down to 2, a third Down that stays on the last entry
  // and reports nothing, and up to 1.
  EXPECT_EQ(changes, 3);
  wchar_t text[16] = {};
  SendMessageW(box, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  // The ampersand stays a plain character in the list; it isn't taken as the mark of a shortcut
  // letter.
  EXPECT_STREQ(text, L"a & b");
  // An index past the three entries clears the choice instead of stopping at the last one or
  // keeping the old one.
  combo->SetItemIndex(7);
  EXPECT_EQ(combo->ItemIndex(), -1);
}

// With ten million lines, asking for each text once would already take far too long, so the view
// must fetch lines as it paints. Every index the view asks for is written down, and both the
// number of requests and their range are held to what fits on the screen.
TEST_F(ControlsTest, ALineViewAsksOnlyForTheLinesOnScreenAndKeepsTheCurrentOneInView) {
  constexpr std::size_t kLines = 10'000'000;
  auto* view = form_->Find<forms::TLineView>("View");
  std::vector<std::size_t> moves;
  view->OnCurrentLineChange = [&](forms::TObject*) { moves.push_back(view->CurrentLine()); };
  std::vector<std::size_t> asked;
  view->SetLines(kLines, [&](std::size_t i) {
    asked.push_back(i);
    return "ligne " + std::to_string(i);
  });
  const HWND list = Handle("View");
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(kLines));
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_FALSE(asked.empty());
  // Some slack above the rows that fit, since a paint may ask for a line more than once.
  EXPECT_LE(asked.size(), 40u);
  EXPECT_LT(*std::max_element(asked.begin(), asked.end()), 20u);

  RECT client;
  GetClientRect(list, &client);
  const auto row = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  ASSERT_GT(row, 0);
  // Whole rows only: the division drops a row that is cut off at the bottom, where the current
  // line wouldn't be fully visible.
  const auto rows = static_cast<std::size_t>((client.bottom - client.top) / row);
  struct Step {
    WPARAM key;
    std::size_t current;
  };
  for (const Step& step : {Step{VK_END, kLines - 1}, Step{VK_UP, kLines - 2}, Step{VK_HOME, 0},
                           Step{VK_NEXT, rows - 1}, Step{VK_DOWN, rows}}) {
    SCOPED_TRACE(step.key);
    asked.clear();
    Key(list, step.key);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(view->CurrentLine(), step.current);
    const auto top = static_cast<std::size_t>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_LE(top, step.current);
    EXPECT_LT(step.current, top + rows) << "the current line is off screen";
    // The current line's text was requested during this repaint, so it was really drawn and not
    // just counted as being in view.
    EXPECT_NE(std::find(asked.begin(), asked.end(), step.current), asked.end());
    EXPECT_LE(asked.size(), 40u);
  }
  EXPECT_EQ(moves, (std::vector<std::size_t>{kLines - 1, kLines - 2, 0, rows - 1, rows}));

  view->SetCurrentLine(5'000'000);
  EXPECT_EQ(view->CurrentLine(), 5'000'000u);
  EXPECT_EQ(moves.size(), 5u) << "the program's own move is not the user's";

  // A screen reader reads a row as the list's item text.
  wchar_t text[32] = {};
  // "ligne " is 6 characters and 9999999 is 7, so 13. The last line's text is available although
  // it has never been on the screen.
  ASSERT_EQ(SendMessageW(list, LB_GETTEXTLEN, 9'999'999, 0), 13);
  SendMessageW(list, LB_GETTEXT, 9'999'999, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"ligne 9999999");
}

// What the clipboard holds as text, or "(none)".
std::wstring ClipboardText() {
  std::wstring text = L"(none)";
  if (!OpenClipboard(nullptr)) return L"(not opened)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The block may be larger than the text, so the text ends at the first zero, and the search
      // stops at the block's end in case there is none. The handle stays the clipboard's: it is
      // unlocked but not freed.
      text.assign(chars, std::find(chars, chars + GlobalSize(data) / sizeof(wchar_t), L'\0'));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// Runs six keys twice, without and with a text supplied by the program. Shift added to Ctrl+C, or
// either key without Ctrl, must leave the clipboard alone.
TEST_F(ControlsTest, ALineViewCopiesOnCtrlCAndCtrlInsertAndOnNoOtherKey) {
  auto* view = form_->Find<forms::TLineView>("View");
  view->SetLines(3, [](std::size_t i) { return "ligne " + std::to_string(i) + " \x80\xE9"; });
  view->SetCurrentLine(1);
  const HWND list = Handle("View");
  struct Case {
    const char* what;
    WPARAM key;
    std::initializer_list<int> held;
    bool copies;
  };
  const Case cases[] = {
      {"Ctrl+C", 'C', {VK_CONTROL}, true},          {"Ctrl+Insert", VK_INSERT, {VK_CONTROL}, true},
      {"C", 'C', {}, false},                         {"Insert", VK_INSERT, {}, false},
      {"Ctrl+Shift+C", 'C', {VK_CONTROL, VK_SHIFT}, false}, {"Ctrl+X", 'X', {VK_CONTROL}, false},
  };
  for (const bool own_text : {false, true}) {
    // Without a text of its own, the view copies its current line.
    view->OnCopy = own_text ? std::function<std::string()>([] { return std::string("1001\n0110\r\n\xE9\x80\n"); })
                            : nullptr;
    // The supplied text mixes two kinds of line ends; on the clipboard each becomes a carriage
    // return and line feed, and the one that already was such a pair isn't doubled. The current
    // line is copied without any line end.
    const std::wstring copied = own_text ? L"1001\r\n0110\r\n\u00e9\u20ac\r\n" : L"ligne 1 \u20ac\u00e9";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (own_text ? ", a text of its own" : ", the current line"));
      // Puts a known text there first, so that a key that copies nothing is recognised by this
      // text still being in place.
      PutOnClipboard(L"avant");
      Key(list, c.key, c.held);
      EXPECT_EQ(ClipboardText(), c.copies ? copied : L"avant");
      EXPECT_EQ(view->CurrentLine(), 1u) << "the key also moved the current line";
    }
  }
}

TEST_F(ControlsTest, ALineViewTellsTheCharacterClickedCountingTheSidewaysScroll) {
  auto* view = form_->Find<forms::TLineView>("View");
  const std::string long_line(200, '1');
  view->SetLines(3, [&](std::size_t i) { return i == 1 ? long_line : std::string("court"); });
  std::vector<std::pair<std::size_t, std::size_t>> clicked;
  view->OnClickCharacter = [&](std::size_t line, std::size_t index) { clicked.emplace_back(line, index); };
  const HWND list = Handle("View");
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // measures the widest line
  // Row height and column width are asked from the list and its font instead of being written
  // down, so the clicks hit their cells at any density.
  const auto row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  HDC dc = GetDC(list);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  const int column = metrics.tmAveCharWidth;
  ASSERT_GT(row, 0);
  ASSERT_GT(column, 0);
  auto click = [&](std::size_t line, int character) {
    // The middle of the character cell, as the view shows it now.
    const int x = character * column + column / 2, y = static_cast<int>(line) * row + row / 2;
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
  };

  click(1, 3);
  // "court" has five characters, so index 4 is its last one and is reported, while index 5 on the
  // next line is beyond the text and isn't.
  click(0, 4);
  click(0, 5);  // past "court"'s end: no character
  click(5, 0);  // below the last line
  EXPECT_EQ(view->CurrentLine(), 0u) << "a click moves the current line";
  // Ten characters scrolled out on the left, by the view's sideways bar.
  const HWND bar = SidewaysBar(list);
  ASSERT_TRUE(bar);
  // A scroll bar that is a control reports to its parent, with its own handle as the last
  // parameter, so the message goes there and not to the list.
  SendMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), reinterpret_cast<LPARAM>(bar));
  ASSERT_EQ(view->LeftColumn(), 10u) << "the view scrolls sideways";
  ASSERT_EQ(GetScrollPos(bar, SB_CTL), 10);
  // The same spot as the first click, but with ten columns scrolled out it means character 3 + 10
  // = 13.
  click(1, 3);
  EXPECT_EQ(clicked, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {0, 4}, {1, 13}}));

  // The handler may change the lines it was clicked on.
  view->OnClickCharacter = [&](std::size_t line, std::size_t) {
    view->SetLines(2, [](std::size_t) { return std::string("0"); });
    clicked.emplace_back(line, 99);
  };
  click(1, 0);
  EXPECT_EQ(clicked.back(), (std::pair<std::size_t, std::size_t>{1, 99}));
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(ControlsTest, ALineViewScrollsToLinesOnlyWhenTheyAreOutOfViewAndKeepsItsCurrentLine) {
  auto* view = form_->Find<forms::TLineView>("View");
  view->SetLines(1000, [](std::size_t i) { return std::to_string(i); });
  const HWND list = Handle("View");
  RECT client;
  GetClientRect(list, &client);
  const auto height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(height, 0);
  const auto rows = static_cast<std::size_t>((client.bottom - client.top) / height);
  ASSERT_GT(rows, 3u);
  const auto top = [&] { return static_cast<std::size_t>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); };

  // The current line at the bottom, and the two after it brought in.
  view->SetCurrentLine(rows - 1);
  // The end is exclusive, so the last line wanted is rows + 1. For it to be the bottom row the top
  // has to be rows + 1 - (rows - 1) = 2, the smallest scroll that does it.
  view->ShowLines(rows - 1, rows + 2);  // up to line rows + 1: two rows scrolled
  EXPECT_EQ(top(), 2u);
  EXPECT_EQ(view->CurrentLine(), rows - 1);
  view->ShowLines(4, 6);  // in view already: nothing moves
  EXPECT_EQ(top(), 2u);
  view->ShowLines(0, 2);  // above: from the top
  EXPECT_EQ(top(), 0u);
  view->ShowLines(500, 500 + 3 * rows);  // too many to fit: from the first
  EXPECT_EQ(top(), 500u);
}

TEST_F(ControlsTest, ALineViewScrollsSidewaysToCharactersOnlyWhenTheyAreOutOfView) {
  auto* view = form_->Find<forms::TLineView>("View");
  // Lines nobody has drawn yet may be far wider than those on screen.
  view->SetLines(2, [](std::size_t i) { return i == 0 ? std::string("court") : std::string(2000, '1'); });
  const HWND list = Handle("View");
  HDC dc = GetDC(list);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  const int column = metrics.tmAveCharWidth;
  ASSERT_GT(column, 0);
  RECT client;
  GetClientRect(list, &client);
  const int visible = (client.right - client.left) / column;
  const HWND bar = SidewaysBar(list);
  ASSERT_TRUE(bar);
  const auto left = [&] {
    // Every reading also checks the bar against the view. Bar position and column can be equal
    // here because 2000 columns fit within the bar's range; for longer lines the two differ.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), static_cast<int>(view->LeftColumn())) << "the bar shows the column";
    return static_cast<int>(view->LeftColumn());
  };

  view->ShowCharacters(1500, 1520);
  const int at = left();
  // With 60 columns visible the view would start at 1500 - 15 = 1485 and reach to 1544, so the
  // range 1510 to 1515 asked for next is already inside and nothing moves.
  EXPECT_EQ(at, 1500 - visible / 4) << "a quarter of the view leads to them";
  view->ShowCharacters(1510, 1515);  // in view already: nothing moves
  EXPECT_EQ(left(), at);
  // Starts two columns before the right edge and ends beyond it: being partly visible isn't
  // enough, so the view has to move right.
  view->ShowCharacters(static_cast<std::size_t>(at + visible - 2), static_cast<std::size_t>(at + visible + 10));
  EXPECT_GT(left(), at);
  view->ShowCharacters(10, 20);
  // The quarter of lead would begin before the first column, so the view stops at 0.
  EXPECT_EQ(left(), 0);
}

// A line of 40,000 characters, '0' + column % 10, among short ones; every slice
// asked for is kept.
class WideLines : public forms::TLineSource {
 public:
  static constexpr std::size_t kWide = 40'000;
  std::size_t LineCount() const override { return 3; }
  std::size_t LineWidth(std::size_t line) const override { return line == 1 ? kWide : 5; }
  forms::TLineSlice Slice(std::size_t line, std::size_t first, std::size_t count) const override {
    asked.emplace_back(first, count);
    forms::TLineSlice slice;
    // Ends at the line's width or after the requested count, whichever comes first. The count is
    // compared with c - first, so a huge count can't overflow as first + count could. A start
    // beyond the line's end gives an empty slice, which happens for the short lines when scrolled
    // far right.
    for (std::size_t c = first; c < LineWidth(line) && c - first < count; ++c) {
      slice.text.push_back(static_cast<char>('0' + c % 10));
    }
    return slice;
  }
  // Mutable because Slice() is const for the view, while the test still has to record what was
  // asked.
  mutable std::vector<std::pair<std::size_t, std::size_t>> asked;
};

TEST_F(ControlsTest, ALineViewReachesTheLastColumnOfA40000CharacterLineByItsBarAndItsKeys) {
  auto* view = form_->Find<forms::TLineView>("View");
  // Shared with the view, so the test can go on reading and clearing the record of requests while
  // the view uses the same source.
  auto lines = std::make_shared<WideLines>();
  view->SetSource(lines);
  const HWND list = Handle("View");
  const HWND bar = SidewaysBar(list);
  ASSERT_TRUE(bar);
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // measures the wide line
  const std::size_t columns = view->Columns();
  // The furthest useful scroll: from there the last column stands at the right edge. With 60
  // columns visible it would be 39940, more than the 32767 a signed 16-bit position can carry, so
  // bar positions have to be converted to columns.
  const std::size_t max_left = WideLines::kWide - columns;
  ASSERT_GT(max_left, 0x7FFFu) << "wider than a 16-bit bar";

  // The bar's range is its 16 bits; its far end is the line's last column.
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &info));
  EXPECT_EQ(info.nMin, 0);
  // A scroll bar can't be moved further than its maximum less the page plus one, because the thumb
  // itself takes up a page. That greatest position is what has to be 0x7FFF.
  EXPECT_EQ(info.nMax - static_cast<int>(info.nPage) + 1, 0x7FFF);
  SendMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0x7FFF), reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(view->LeftColumn(), max_left);
  // Half way along the bar is half way along the line.
  SendMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0x4000), reinterpret_cast<LPARAM>(bar));
  // One step of the bar covers a little more than one column, so the result may be off by such a
  // step and one more column for rounding.
  EXPECT_NEAR(static_cast<double>(view->LeftColumn()), max_left / 2.0, max_left / 32767.0 + 1);
  SendMessageW(GetParent(bar), WM_HSCROLL, SB_RIGHT, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(view->LeftColumn(), max_left);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0x7FFF);

  // Drawn there, each row is asked for the columns in view only, from the left one.
  lines->asked.clear();
  RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_FALSE(lines->asked.empty());
  // The short lines are asked too, at the same far column, and simply return nothing. One column
  // more than fit is allowed for a character cut off at the right edge.
  for (const auto& [first, count] : lines->asked) {
    EXPECT_EQ(first, max_left);
    EXPECT_LE(count, columns + 1);
  }
  // The last character is on screen: a click on the last column names it.
  std::vector<std::pair<std::size_t, std::size_t>> clicked;
  view->OnClickCharacter = [&](std::size_t line, std::size_t index) { clicked.emplace_back(line, index); };
  const auto row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  RECT client;
  GetClientRect(list, &client);
  const int column = (client.right - client.left) / static_cast<int>(columns);
  // The first pixels of the last visible column, so the click stays within that cell. The index
  // reported must be 39999, counted in the line and not on the screen.
  const int x = static_cast<int>(columns - 1) * column + 1;
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, row + row / 2));
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, row + row / 2));
  Pump();
  EXPECT_EQ(clicked, (std::vector<std::pair<std::size_t, std::size_t>>{{1, WideLines::kWide - 1}}));

  // From the start, the keys go there too, and no further.
  SendMessageW(GetParent(bar), WM_HSCROLL, SB_LEFT, reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(view->LeftColumn(), 0u);
  view->ShowCharacters(WideLines::kWide - 1, WideLines::kWide);
  // The view is already at its end, so ten presses of the right arrow must leave it there: the
  // last character stays visible and the bar stays at its last position.
  for (int i = 0; i < 10; ++i) SendMessageW(list, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_GE(view->LeftColumn() + columns, WideLines::kWide);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0x7FFF);
}

TEST_F(ControlsTest, ALineViewInALargerFaceMeasuresAgainAndKeepsTheCurrentLineInView) {
  auto* view = form_->Find<forms::TLineView>("View");
  view->SetLines(1000, [](std::size_t i) { return std::to_string(i) + std::string(300, '1'); });
  const HWND list = Handle("View");
  const std::size_t rows = view->Rows(), columns = view->Columns();
  const LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  // Puts the current line on the bottom row, the place it would drop out of first when the rows
  // grow taller.
  view->SetCurrentLine(rows - 1);
  // Twice the height, as a zoom asks: fewer rows and columns fit.
  view->SetFont(forms::TFont{"Courier New", -22, forms::clBlack});
  EXPECT_GT(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), height);
  EXPECT_LT(view->Rows(), rows);
  EXPECT_LT(view->Columns(), columns);
  const auto top = static_cast<std::size_t>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  // The native list keeps a top index of its own, and it has to follow the view's after the change
  // of font, or clicks and painting would refer to different lines.
  EXPECT_EQ(top, view->TopLine()) << "the list shows the view's first line";
  EXPECT_LE(top, rows - 1);
  // Both comparisons together say that the current line lies between the first and the last row
  // now visible. The lower bound is checked first, since the unsigned difference would wrap if the
  // top were past the line.
  EXPECT_LT(rows - 1 - top, view->Rows()) << "the current line stays in view";
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), static_cast<LRESULT>(rows - 1));
  // Going back to the smaller height restores the row count, so measuring anew doesn't pile up an
  // error.
  view->SetFont(forms::TFont{"Courier New", -11, forms::clBlack});
  EXPECT_EQ(view->Rows(), rows);
}

// A line view's accessible object, as a screen reader gets it (WM_GETOBJECT).
struct RowsObject {
  explicit RowsObject(HWND list) {
    // Asks as a reader would: the system sends WM_GETOBJECT to the window and returns an interface
    // with a reference that this object holds. The result code is kept so that tests can stop
    // before they use a pointer that is still null.
    hr = AccessibleObjectFromWindow(list, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                    reinterpret_cast<void**>(&object));
  }
  // One reference is held and released once; a copy would release it a second time.
  RowsObject(const RowsObject&) = delete;
  RowsObject& operator=(const RowsObject&) = delete;
  ~RowsObject() {
    if (object) object->Release();
  }
  // Number 0 is the list itself and rows count from 1, so line i of the view is child i + 1.
  static VARIANT Child(long id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
  }
  // A failure is turned into its code in brackets, so a test can compare it like a name and the
  // output shows which error came. The string is the caller's to free, and freeing a null one is
  // allowed.
  std::wstring Name(long id) const {
    BSTR name = nullptr;
    const HRESULT got = object->get_accName(Child(id), &name);
    std::wstring text =
        got == S_OK && name ? std::wstring(name, SysStringLen(name)) : L"(" + std::to_wstring(got) + L")";
    SysFreeString(name);
    return text;
  }
  // Role and state are read by calls of the same shape, so the call is passed in as a pointer to a
  // member function. A failure or a value that isn't a number gives -1.
  long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), long id) const {
    VARIANT value;
    VariantInit(&value);
    const HRESULT got = (object->*get)(Child(id), &value);
    return got == S_OK && value.vt == VT_I4 ? value.lVal : -1;
  }
  long Role(long id) const { return Number(&IAccessible::get_accRole, id); }
  long State(long id) const { return Number(&IAccessible::get_accState, id); }
  // A child given by number (VT_I4) by a call that returns one, or -1.
  long Given(HRESULT got, const VARIANT& value) const { return got == S_OK && value.vt == VT_I4 ? value.lVal : -1; }
  long Navigate(long direction, long from) const {
    VARIANT to;
    VariantInit(&to);
    return Given(object->accNavigate(direction, Child(from), &to), to);
  }
  long Selection() const {
    VARIANT selected;
    VariantInit(&selected);
    return Given(object->get_accSelection(&selected), selected);
  }
  long Focus() const {
    VARIANT focused;
    VariantInit(&focused);
    return Given(object->get_accFocus(&focused), focused);
  }

  HRESULT hr = E_FAIL;
  IAccessible* object = nullptr;
};

// Reads the rows of a ten-million-line view as a reader does, by number, with names fetched only
// on request. It then follows the object through a selection made by the reader, a change of
// lines, and the end of the window.
TEST_F(ControlsTest, ALineViewsAccessibleObjectGivesItsRowsByTheirTextsAndTheCurrentOne) {
  constexpr long kLines = 10'000'000;
  auto* view = form_->Find<forms::TLineView>("View");
  view->SetLines(kLines, [](std::size_t i) { return "ligne " + std::to_string(i) + " \xE9"; });
  std::vector<std::size_t> moves;
  view->OnCurrentLineChange = [&](forms::TObject*) { moves.push_back(view->CurrentLine()); };
  view->SetCurrentLine(2);
  const HWND list = Handle("View");
  // The row of the current line counts as focused only while the list has the keyboard focus,
  // which the table below expects for row 3.
  SetFocus(list);
  RowsObject rows(list);
  ASSERT_EQ(rows.hr, S_OK);
  ASSERT_NE(rows.object, nullptr);
  HWND behind = nullptr;
  // Leads back from the object to its window, so a reader holding only the object can find out
  // which control it belongs to.
  EXPECT_EQ(WindowFromAccessibleObject(rows.object, &behind), S_OK);
  EXPECT_EQ(behind, list);

  long count = 0;
  EXPECT_EQ(rows.object->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, kLines);
  EXPECT_EQ(rows.Role(CHILDID_SELF), ROLE_SYSTEM_LIST);
  struct Row {
    long id;
    std::wstring name;
    long role;
    long state;  // -1: no such row
  };
  constexpr long kRowState = STATE_SYSTEM_READONLY | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
  constexpr long kOffScreen = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
  const Row table[] = {
      {1, L"ligne 0 \u00e9", ROLE_SYSTEM_LISTITEM, kRowState},
      {3, L"ligne 2 \u00e9", ROLE_SYSTEM_LISTITEM, kRowState | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED},
      {kLines, L"ligne 9999999 \u00e9", ROLE_SYSTEM_LISTITEM, kRowState | kOffScreen},
      {kLines + 1, L"(" + std::to_wstring(E_INVALIDARG) + L")", -1, -1},
      {-5, L"(" + std::to_wstring(E_INVALIDARG) + L")", -1, -1},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(rows.Name(row.id), row.name);
    EXPECT_EQ(rows.Role(row.id), row.role);
    EXPECT_EQ(rows.State(row.id), row.state);
  }
  EXPECT_EQ(rows.Selection(), 3);
  EXPECT_EQ(rows.Focus(), 3);
  EXPECT_EQ(rows.Navigate(NAVDIR_FIRSTCHILD, CHILDID_SELF), 1);
  EXPECT_EQ(rows.Navigate(NAVDIR_LASTCHILD, CHILDID_SELF), kLines);
  EXPECT_EQ(rows.Navigate(NAVDIR_NEXT, 3), 4);
  // There is no row before the first or after the last: navigation gives no number and doesn't
  // wrap round.
  EXPECT_EQ(rows.Navigate(NAVDIR_PREVIOUS, 1), -1);
  EXPECT_EQ(rows.Navigate(NAVDIR_NEXT, kLines), -1);

  // A reader that moves the selection moves the current line, as the user does.
  EXPECT_EQ(rows.object->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, RowsObject::Child(kLines)), S_OK);
  EXPECT_EQ(view->CurrentLine(), static_cast<std::size_t>(kLines - 1));
  EXPECT_EQ(moves, (std::vector<std::size_t>{kLines - 1}));
  // The mask keeps the selected bit and the two off-screen bits. Only the first may be set, which
  // shows that the selected row was scrolled into view.
  EXPECT_EQ(rows.State(kLines) & (STATE_SYSTEM_SELECTED | kOffScreen), STATE_SYSTEM_SELECTED);
  EXPECT_EQ(rows.State(3) & STATE_SYSTEM_SELECTED, 0);

  // New lines are read as they are now; a list gone leaves an object that says so.
  view->SetLines(1, [](std::size_t) { return std::string("seule"); });
  EXPECT_EQ(rows.object->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rows.Name(1), L"seule");
  form_.reset();
  EXPECT_TRUE(FAILED(rows.object->get_accChildCount(&count)));
  EXPECT_EQ(rows.Name(1).front(), L'(');
}

// The object's identity, as COM compares objects.
IUnknown* Identity(IAccessible* object) {
  IUnknown* unknown = nullptr;
  if (!object || FAILED(object->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&unknown)))) {
    return nullptr;
  }
  unknown->Release();  // still held by `object`
  return unknown;
}

TEST_F(ControlsTest, ALineViewHandsOutOneAccessibleObjectAndCutsItOffWithItsWindow) {
  auto* view = form_->Find<forms::TLineView>("View");
  view->SetLines(3, [](std::size_t i) { return "ligne " + std::to_string(i); });
  const HWND list = Handle("View");
  RowsObject first(list);
  RowsObject second(list);
  ASSERT_EQ(first.hr, S_OK);
  ASSERT_EQ(second.hr, S_OK);
  // Checked first, since two failed lookups would both give null and pass for the same object.
  EXPECT_NE(Identity(first.object), nullptr);
  EXPECT_EQ(Identity(first.object), Identity(second.object));

  // Its window destroyed, the object kept by a reader answers every call,
  // about itself or a row, that it is cut off; releasing it is safe.
  form_.reset();
  ASSERT_FALSE(IsWindow(list));
  IAccessible* const object = first.object;
  // The outputs start at known values, so that the checks at the end can tell whether a call that
  // failed wrote into them anyway.
  long count = -1;
  BSTR text = nullptr;
  IDispatch* dispatch = nullptr;
  VARIANT out;
  VariantInit(&out);
  long left = 0, top = 0, width = 0, height = 0;
  const VARIANT self = RowsObject::Child(CHILDID_SELF);
  const VARIANT row = RowsObject::Child(1);
  // All the calls are made while this table is built, in the order written, and only then are
  // their results compared. Each must return the same error for a lost connection, whether it asks
  // about the list or a row.
  const std::pair<const char*, HRESULT> calls[] = {
      {"accChildCount", object->get_accChildCount(&count)},
      {"accParent", object->get_accParent(&dispatch)},
      {"accChild", object->get_accChild(row, &dispatch)},
      {"accName self", object->get_accName(self, &text)},
      {"accName row", object->get_accName(row, &text)},
      {"accValue", object->get_accValue(self, &text)},
      {"accRole self", object->get_accRole(self, &out)},
      {"accRole row", object->get_accRole(row, &out)},
      {"accState row", object->get_accState(row, &out)},
      {"accFocus", object->get_accFocus(&out)},
      {"accSelection", object->get_accSelection(&out)},
      {"accSelect row", object->accSelect(SELFLAG_TAKESELECTION, row)},
      {"accLocation row", object->accLocation(&left, &top, &width, &height, row)},
      {"accNavigate", object->accNavigate(NAVDIR_FIRSTCHILD, self, &out)},
      {"accHitTest", object->accHitTest(0, 0, &out)},
      {"accDoDefaultAction", object->accDoDefaultAction(self)},
  };
  for (const auto& [name, result] : calls) {
    SCOPED_TRACE(name);
    EXPECT_EQ(result, CO_E_OBJNOTCONNECTED);
  }
  // Nothing was handed out by the failed calls, so there is nothing to free or release here
  // either.
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(dispatch, nullptr);
  EXPECT_EQ(out.vt, VT_EMPTY);
}

// A child id in each form a reader may give it, and what it names.
struct ChildCase {
  const char* what;
  VARIANT id;
  HRESULT role_result;
  long role;           // when read
  const wchar_t* name;  // a row's, when it names one
};

// VariantInit clears the type before it is set; the value itself is left for the caller to fill
// in.
VARIANT Variant(VARTYPE type) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  return v;
}

TEST_F(ControlsTest, ALineViewsObjectReadsChildIdsAsScreenReadersGiveThem) {
  auto* view = form_->Find<forms::TLineView>("View");
  view->SetLines(3, [](std::size_t i) { return "ligne " + std::to_string(i); });
  RowsObject rows(Handle("View"));
  ASSERT_EQ(rows.hr, S_OK);

  // The cases below hold pointers to these variables, so they have to live as long as the table
  // does.
  LONG three = 3;
  VARIANT empty = Variant(VT_EMPTY), two_short = Variant(VT_I2), three_long = Variant(VT_I4);
  two_short.iVal = 2;
  three_long.lVal = 3;
  const auto by_reference = [](VARIANT* target) {
    VARIANT v = Variant(VT_BYREF | VT_VARIANT);
    v.pvarVal = target;
    return v;
  };
  VARIANT to_two = by_reference(&two_short);
  // Sets the type first and then lets the given function fill in the member that goes with it, so
  // each odd form fits on one row of the table.
  const auto with = [](VARTYPE type, auto set) {
    VARIANT v = Variant(type);
    set(v);
    return v;
  };
  // Numbers given directly as 32 or 16 bits, by reference, or through one level of reference to
  // another variant are accepted, and an empty variant means the list. A second level of
  // reference, a null reference, other number types and everything that isn't a number are refused
  // as invalid.
  const ChildCase table[] = {
      {"VT_EMPTY: the list", empty, S_OK, ROLE_SYSTEM_LIST, nullptr},
      {"VT_I4 0: the list", RowsObject::Child(CHILDID_SELF), S_OK, ROLE_SYSTEM_LIST, nullptr},
      {"VT_I4 1", RowsObject::Child(1), S_OK, ROLE_SYSTEM_LISTITEM, L"ligne 0"},
      {"VT_I2 2", two_short, S_OK, ROLE_SYSTEM_LISTITEM, L"ligne 1"},
      {"VT_I2 0: the list", with(VT_I2, [](VARIANT& v) { v.iVal = 0; }), S_OK, ROLE_SYSTEM_LIST, nullptr},
      {"VT_BYREF|VT_I4 3", with(VT_BYREF | VT_I4, [&](VARIANT& v) { v.plVal = &three; }), S_OK,
       ROLE_SYSTEM_LISTITEM, L"ligne 2"},
      {"VT_BYREF|VT_VARIANT to VT_I2 2", to_two, S_OK, ROLE_SYSTEM_LISTITEM, L"ligne 1"},
      {"VT_BYREF|VT_VARIANT to VT_I4 3", by_reference(&three_long), S_OK, ROLE_SYSTEM_LISTITEM, L"ligne 2"},
      {"VT_BYREF|VT_VARIANT to VT_EMPTY: the list", by_reference(&empty), S_OK, ROLE_SYSTEM_LIST, nullptr},
      // Out of range.
      {"VT_I4 4", RowsObject::Child(4), E_INVALIDARG, -1, nullptr},
      {"VT_I4 -1", RowsObject::Child(-1), E_INVALIDARG, -1, nullptr},
      {"VT_I4 LONG_MIN", RowsObject::Child(LONG_MIN), E_INVALIDARG, -1, nullptr},
      {"VT_I2 -1", with(VT_I2, [](VARIANT& v) { v.iVal = -1; }), E_INVALIDARG, -1, nullptr},
      // Not a child id.
      {"VT_BYREF|VT_VARIANT twice", by_reference(&to_two), E_INVALIDARG, -1, nullptr},
      {"VT_BYREF|VT_VARIANT to nothing", by_reference(nullptr), E_INVALIDARG, -1, nullptr},
      {"VT_BYREF|VT_I4 to nothing", with(VT_BYREF | VT_I4, [](VARIANT& v) { v.plVal = nullptr; }), E_INVALIDARG,
       -1, nullptr},
      {"VT_BYREF|VT_I2", with(VT_BYREF | VT_I2, [&](VARIANT& v) { v.piVal = &two_short.iVal; }), E_INVALIDARG,
       -1, nullptr},
      {"VT_UI4 1", with(VT_UI4, [](VARIANT& v) { v.ulVal = 1; }), E_INVALIDARG, -1, nullptr},
      {"VT_R8 1", with(VT_R8, [](VARIANT& v) { v.dblVal = 1.0; }), E_INVALIDARG, -1, nullptr},
      {"VT_BSTR", with(VT_BSTR, [](VARIANT& v) { v.bstrVal = nullptr; }), E_INVALIDARG, -1, nullptr},
      {"VT_NULL", Variant(VT_NULL), E_INVALIDARG, -1, nullptr},
      {"VT_I4|VT_ARRAY", with(VT_ARRAY | VT_I4, [](VARIANT& v) { v.parray = nullptr; }), E_INVALIDARG, -1,
       nullptr},
  };
  for (const ChildCase& c : table) {
    SCOPED_TRACE(c.what);
    VARIANT role = Variant(VT_EMPTY);
    EXPECT_EQ(rows.object->get_accRole(c.id, &role), c.role_result);
    EXPECT_EQ(role.vt == VT_I4 ? role.lVal : -1, c.role);
    BSTR name = nullptr;
    const HRESULT named = rows.object->get_accName(c.id, &name);
    // For the list itself a name isn't compared, since the table gives none. For a refused number
    // the name must be refused too and no string returned.
    if (c.name) {
      EXPECT_EQ(named, S_OK);
      EXPECT_EQ(name ? std::wstring(name, SysStringLen(name)) : L"(none)", c.name);
    } else if (c.role_result == E_INVALIDARG) {
      EXPECT_EQ(named, E_INVALIDARG);
      EXPECT_EQ(name, nullptr);
    }
    SysFreeString(name);
    VARIANT state = Variant(VT_EMPTY);
    // State has to succeed for the same forms as role does, so that all calls read child numbers
    // by the same rule.
    EXPECT_EQ(SUCCEEDED(rows.object->get_accState(c.id, &state)), SUCCEEDED(c.role_result));
    VARIANT next = Variant(VT_EMPTY);
    const HRESULT moved = rows.object->accNavigate(NAVDIR_NEXT, c.id, &next);
    if (c.role_result == E_INVALIDARG) {
      EXPECT_EQ(moved, E_INVALIDARG);
    }
  }
}

TEST_F(ControlsTest, AnEmptyLineViewHasNoChildrenToReachByNumberOrByNavigation) {
  auto* view = form_->Find<forms::TLineView>("View");
  view->SetLines(0, [](std::size_t) { return std::string(); });
  RowsObject rows(Handle("View"));
  ASSERT_EQ(rows.hr, S_OK);
  long count = -1;
  EXPECT_EQ(rows.object->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  for (const long direction : {NAVDIR_FIRSTCHILD, NAVDIR_LASTCHILD}) {
    for (VARIANT from : {Variant(VT_EMPTY), RowsObject::Child(CHILDID_SELF)}) {
      SCOPED_TRACE(testing::Message() << "direction " << direction << ", from vt " << from.vt);
      // Given a value beforehand, so that an empty result can only come from the call clearing it.
      VARIANT to = RowsObject::Child(99);
      // Going to the first or last child of an empty list isn't an error but has no answer:
      // S_FALSE and an empty variant. A row named by number, in contrast, is an invalid argument.
      EXPECT_EQ(rows.object->accNavigate(direction, from, &to), S_FALSE);
      EXPECT_EQ(to.vt, VT_EMPTY);
    }
  }
  EXPECT_EQ(rows.Name(1), L"(" + std::to_wstring(E_INVALIDARG) + L")");
  EXPECT_EQ(rows.Selection(), -1);
}

TEST_F(ControlsTest, TabVisitsTheNewControlsInTheirTabOrder) {
  // A null start gives the first stop, and each further step starts from the one before. The panel
  // around the controls is no stop of its own.
  std::vector<HWND> visited{GetNextDlgTabItem(Form(), nullptr, FALSE)};
  for (int i = 0; i < 4; ++i) visited.push_back(GetNextDlgTabItem(Form(), visited.back(), FALSE));
  EXPECT_EQ(visited, (std::vector<HWND>{Handle("Edit"), Handle("Check"), Handle("Combo"), Handle("View"),
                                        Handle("Button")}));
}

TEST_F(ControlsTest, AFormsShortcutWorksFromAFieldAndAButtonThroughTheMessageLoop) {
  // The shortcut ends the loop with 7, a status nothing else here would give, so Run() returning 7
  // shows that the shortcut ran. Doing so three times also shows that one termination doesn't
  // linger into the next Run().
  form_->AddShortcut(forms::ShortCut(forms::vkF2), [] { forms::native::Terminate(7); });
  for (const char* name : {"Edit", "Button", "View"}) {
    SCOPED_TRACE(name);
    const HWND target = Handle(name);
    SetFocus(target);
    const auto scan = static_cast<LPARAM>(MapVirtualKeyW(VK_F2, MAPVK_VK_TO_VSC));
    PostMessageW(target, WM_KEYDOWN, VK_F2, 1 | scan << 16);
    EXPECT_EQ(forms::native::Run(form_->Native()), 7);
  }
  // The key was taken by the shortcut and didn't reach the field as input.
  EXPECT_EQ(form_->Find<forms::TEdit>("Edit")->Text(), "1001");
}

TEST_F(ControlsTest, AFieldsMenuHasTheUsualEntriesAndOursAfterThem) {
  int runs = 0;
  auto* edit = form_->Find<forms::TEdit>("Edit");
  edit->AddContextMenuItem("&Division pas \xE0 pas\x85", [&] { ++runs; });
  const HWND field = Handle("Edit");
  SetFocus(field);
  // A part of the text is selected, so cutting, copying and deleting have something to act on.
  // Nothing has been edited yet, so undo is the one entry expected to be greyed.
  SendMessageW(field, EM_SETSEL, 1, 3);
  const SeenMenu seen = OpenMenu(field, L'd');
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.labels, (std::vector<std::wstring>{L"&Annuler", L"Co&uper", L"&Copier", L"C&oller", L"&Supprimer",
                                                    L"S\u00e9lectionner &tout", L"&Division pas \u00e0 pas\u2026"}));
  EXPECT_EQ(seen.enabled, (std::vector<bool>{false, true, true, true, true, true, true}));
  EXPECT_EQ(runs, 1);
  // The letter that picked the entry went to the menu and wasn't typed into the field behind it.
  EXPECT_EQ(edit->Text(), "1001");
}

TEST_F(ControlsTest, APasteFromTheFieldsMenuFollowsThePasteRule) {
  auto* edit = form_->Find<forms::TEdit>("Edit");
  edit->AddContextMenuItem("&Division", [] {});
  const HWND field = Handle("Edit");
  const std::pair<std::wstring, std::string> cases[] = {
      {L"ABCD\r\n", "1001ABCD"}, {L"AB\tC ", "1001AB\tC "}, {L"10\n01", "1001"}, {L"10\u4e2d", "1001"}};
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(kept);
    edit->SetText("1001");
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 4, 4);
    PutOnClipboard(given);
    // The letter o is the mnemonic of "C&oller", the Paste entry of this field's own menu. The
    // caret stands at the end, so an accepted text is appended to 1001.
    EXPECT_TRUE(OpenMenu(field, L'o').shown);
    EXPECT_EQ(edit->Text(), kept);
  }
}

TEST_F(ControlsTest, TheWindowMenuGetsOurEntryAndRunsIt) {
  int runs = 0;
  form_->AddSystemMenuItem("&Division pas \xE0 pas\x85", [&] { ++runs; });
  // FALSE asks for the window's own copy of the menu, the one the form has added to, and doesn't
  // reset it.
  const HMENU menu = GetSystemMenu(Form(), FALSE);
  const int last = GetMenuItemCount(menu) - 1;
  wchar_t label[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(last), label, 64, MF_BYPOSITION);
  EXPECT_STREQ(label, L"&Division pas \u00e0 pas\u2026");
  // Sends what the system sends when the entry is picked, with the entry's number read from the
  // menu and not assumed.
  SendMessageW(Form(), WM_SYSCOMMAND, GetMenuItemID(menu, last), 0);
  EXPECT_EQ(runs, 1);
}

// --- A resizable form: anchors, its least size, disabled controls, field events, zoom keys ---

// Outer 400 x 300 in layout pixels: a client area of 392 x 273.
const forms::TFormLayout& ResizableLayout() {
  using forms::TControlKind;
  using namespace forms;
  // Rows that give no anchors stay at the top left. An anchor on one side keeps the distance to
  // that side, and anchors on opposite sides stretch the control: Right ends at 324 + 60 = 384, so
  // it keeps 8 pixels to the edge of the 392 wide client area.
  static const forms::TFormLayout layout{
      "ResizableForm",
      {10, 10, 400, 300},
      "resizable",
      forms::clBtnFace,
      {"MS Sans Serif", -11, forms::clWindowText},
      {
          {"Still", TControlKind::Button, "", {8, 8, 60, 25}, 0, "still", {}},
          {"Spare", TControlKind::Button, "", {76, 8, 60, 25}, 1, "spare", {}},
          {"Right", TControlKind::Button, "", {324, 8, 60, 25}, 2, "right", {}, nullptr, akRight | akTop},
          {"Wide", TControlKind::Edit, "", {8, 40, 376, 21}, 3, "1001", {}, nullptr, akLeft | akTop | akRight},
          {"Panel", TControlKind::Panel, "", {8, 70, 376, 190}, 4, "", {}, nullptr,
           akLeft | akTop | akRight | akBottom},
          {"Corner", TControlKind::Button, "Panel", {300, 150, 60, 25}, 0, "corner", {}, nullptr,
           akRight | akBottom},
          {"Check", TControlKind::CheckBox, "Panel", {8, 150, 100, 17}, 1, "box", {}, nullptr,
           akLeft | akBottom},
      },
      /*resizable=*/true,
  };
  return layout;
}

class ResizableForm : public forms::TForm {
 public:
  explicit ResizableForm(forms::TComponent* owner) : forms::TForm(owner, ResizableLayout()) {}
};

class ResizableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { forms::native::Initialize(); }

  void SetUp() override {
    form_ = std::make_unique<ResizableForm>(nullptr);
    form_->Show();
    Pump();
  }

  HWND Handle(const char* name) const { return forms::win32::HandleOfAny(form_->FindControl(name)->Native()); }
  HWND Form() const { return HandleOf(*form_); }

  // Where a control lies in the form's client area, as layout pixels scaled.
  static RECT Expected(int left, int top, int width, int height) {
    return {Scaled(left), Scaled(top), Scaled(left + width), Scaled(top + height)};
  }
  RECT At(const char* name) const { return RectIn(Form(), Handle(name)); }

  // Gives the form's client area this size in screen pixels, as a drag of its frame would.
  void ResizeClient(int width, int height) const {
    // Computes the outer size that leaves the wanted client area, given the window's current
    // styles. The frame extends to negative coordinates on the left and top, so the size is the
    // difference of the edges and not the right and bottom values alone.
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(Form(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Form(), GWL_EXSTYLE)));
    SetWindowPos(Form(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
  }
  SIZE Client() const {
    RECT client;
    GetClientRect(Form(), &client);
    return {client.right, client.bottom};
  }

  // A key as the message loop hands it on: the form's shortcuts, then its
  // dialog keys, then the control. `held` are down meanwhile.
  bool Key(HWND target, WPARAM key, std::initializer_list<int> held = {}, LPARAM flags = 0) {
    SetFocus(target);
    BYTE before[256], keys[256];
    GetKeyboardState(before);
    std::copy(std::begin(before), std::end(before), keys);
    for (int k : held) keys[k] |= 0x80;
    SetKeyboardState(keys);
    const auto scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC));
    MSG message{target, WM_KEYDOWN, key, 1 | scan << 16 | flags, 0, {}};
    // Shortcuts come before the dialog keys and before the control. A key taken by a shortcut goes
    // no further, and the return value tells the test that this is what happened.
    const bool shortcut = forms::win32::RunShortcut(message);
    if (!shortcut && !IsDialogMessageW(Form(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MSG queued;
    while (PeekMessageW(&queued, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageW(Form(), &queued)) {
        TranslateMessage(&queued);
        DispatchMessageW(&queued);
      }
    }
    SetKeyboardState(before);
    return shortcut;
  }

  std::unique_ptr<ResizableForm> form_;
};

// The client area grows from 392 x 273 to 492 x 323, and with the frame of 8 and 27 the form
// reports 500 x 350. Each anchored control is then expected at its designed place plus its share
// of the 100 and 50.
TEST_F(ResizableTest, AResizedFormMovesAndStretchesItsAnchoredControls) {
  ASSERT_EQ(Client().cx, Scaled(392));
  ASSERT_EQ(Client().cy, Scaled(273));
  ResizeClient(Scaled(492), Scaled(323));  // 100 wider, 50 taller
  EXPECT_EQ(form_->Width(), 500);
  EXPECT_EQ(form_->Height(), 350);
  // RECT has no comparison of its own, so the four edges are compared one by one.
  const auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  EXPECT_TRUE(same(At("Still"), Expected(8, 8, 60, 25)));
  EXPECT_TRUE(same(At("Right"), Expected(424, 8, 60, 25)));
  EXPECT_TRUE(same(At("Wide"), Expected(8, 40, 476, 21)));
  EXPECT_TRUE(same(At("Panel"), Expected(8, 70, 476, 240)));
  // Corner is anchored inside the panel, which itself grew by 100 and 50, so its place in the
  // panel goes from 300, 150 to 400, 200. It thus follows the form only through its panel.
  EXPECT_TRUE(same(At("Corner"), Expected(8 + 400, 70 + 200, 60, 25)));
  // A control of its own file (a check box) follows its panel as well.
  EXPECT_TRUE(same(At("Check"), Expected(8 + 8, 70 + 200, 100, 17)));

  // Back at the designed size everything must be exactly where it started, so positions come from
  // the design and don't collect rounding from each resize.
  ResizeClient(Scaled(392), Scaled(273));
  EXPECT_TRUE(same(At("Right"), Expected(324, 8, 60, 25)));
  EXPECT_TRUE(same(At("Corner"), Expected(8 + 300, 70 + 150, 60, 25)));
  EXPECT_TRUE(same(At("Check"), Expected(8 + 8, 70 + 150, 100, 17)));
}

TEST_F(ResizableTest, TheDesignedSizeIsTheLeastTheWindowTakes) {
  // Asks for far less than the design. The window must stop at its designed client area, and the
  // controls must be laid out for the size it really got and not for the one requested.
  ResizeClient(100, 60);
  EXPECT_EQ(Client().cx, Scaled(392));
  EXPECT_EQ(Client().cy, Scaled(273));
  EXPECT_EQ(form_->Width(), 400);
  RECT right = At("Right");
  EXPECT_EQ(right.left, Scaled(324));

  // The main window keeps its own behaviour: no least size of ours.
  TForm1 main(nullptr);
  MINMAXINFO info{};
  // Set to something tiny beforehand: a form that imposes no least size of its own leaves a value
  // below the designed width.
  info.ptMinTrackSize = {1, 1};
  SendMessageW(HandleOf(main), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_LT(info.ptMinTrackSize.x, Scaled(392));
}

TEST_F(ResizableTest, ADisabledButtonIsSkippedByTabTheMouseAndTheScreenReader) {
  auto* spare = form_->Find<forms::TButton>("Spare");
  const HWND button = Handle("Spare");
  const auto under_pointer = [&] {
    RECT rect;
    GetWindowRect(button, &rect);
    // WindowFromPoint passes over disabled and hidden windows, just as the mouse does, so for a
    // disabled button it gives the window behind it.
    return WindowFromPoint({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  };
  const auto unavailable = [&] {
    IAccessible* object = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(button, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&object));
    if (hr != S_OK || !object) {
      ADD_FAILURE() << "no accessible object: " << std::hex << hr;
      return false;
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT state{};
    object->get_accState(self, &state);
    object->Release();
    return state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_UNAVAILABLE) != 0;
  };
  // The accessibility calls below use COM, which has to be started on this thread first.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  EXPECT_EQ(GetNextDlgTabItem(Form(), Handle("Still"), FALSE), button);
  EXPECT_FALSE(unavailable());
  EXPECT_EQ(under_pointer(), button);

  spare->SetEnabled(false);
  EXPECT_FALSE(spare->Enabled());
  EXPECT_FALSE(IsWindowEnabled(button));
  // With Spare disabled, the stop after Still is the one that used to come after Spare. Enabling
  // it again brings it back to its old place.
  EXPECT_EQ(GetNextDlgTabItem(Form(), Handle("Still"), FALSE), Handle("Right"));
  EXPECT_TRUE(unavailable());
  EXPECT_NE(under_pointer(), button) << "a click goes to the form, not to the button";

  spare->SetEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(button));
  EXPECT_EQ(GetNextDlgTabItem(Form(), Handle("Still"), FALSE), button);
}

// --- Pages: two panels in one place, one hidden, as a window switches pages ---------

// As the FLTK checks' (forms_test), with a line view on page B. PageB starts hidden.
const forms::TFormLayout& PagesLayout() {
  using namespace forms;
  // Both pages have the same box and differ only in being visible, so switching pages is hiding
  // one and showing the other. First and Last lie outside both, which gives Tab somewhere to enter
  // and leave a page.
  static const TFormLayout layout{
      "PagesForm",
      {10, 10, 400, 300},
      "pages",
      clBtnFace,
      {"MS Sans Serif", -11, clWindowText},
      {
          {"First", TControlKind::Button, "", {8, 8, 60, 25}, 0, "first", {}},
          {"PageA", TControlKind::Panel, "", {8, 40, 376, 180}, 1, "", {}, nullptr, akLeft | akTop | akRight},
          {"FieldA", TControlKind::Edit, "PageA", {8, 8, 200, 21}, 0, "a", {}},
          {"ButtonA", TControlKind::Button, "PageA", {216, 8, 60, 25}, 1, "a", {}},
          {"PageB", TControlKind::Panel, "", {8, 40, 376, 180}, 2, "", {}, nullptr, akLeft | akTop | akRight,
           /*visible=*/false},
          {"CheckB", TControlKind::CheckBox, "PageB", {8, 8, 100, 17}, 0, "b", {}},
          {"CornerB", TControlKind::Button, "PageB", {308, 8, 60, 25}, 1, "b", {}, nullptr, akRight | akTop},
          {"ViewB", TControlKind::LineView, "PageB", {8, 40, 360, 130}, 2, "", {}},
          {"Last", TControlKind::Button, "", {324, 240, 60, 25}, 3, "last", {}, nullptr, akRight | akBottom},
      },
      /*resizable=*/true,
  };
  return layout;
}

class PagesForm : public forms::TForm {
 public:
  explicit PagesForm(forms::TComponent* owner) : forms::TForm(owner, PagesLayout()) {}
};

class PagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { forms::native::Initialize(); }

  void SetUp() override {
    pages_ = std::make_unique<PagesForm>(nullptr);
    pages_->Show();
    Pump();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  // Destroys the form while the fixture is still complete, before its base classes are torn down.
  void TearDown() override { pages_.reset(); }

  forms::TControl* C(const char* name) const { return pages_->FindControl(name); }
  HWND H(const char* name) const { return forms::win32::HandleOfAny(C(name)->Native()); }
  HWND Form() const { return HandleOf(*pages_); }
  // Where a control lies in the form's client area, as layout pixels scaled.
  static RECT Expected(int left, int top, int width, int height) {
    return {Scaled(left), Scaled(top), Scaled(left + width), Scaled(top + height)};
  }
  // Reads the window's own style bit only. IsWindowVisible also asks every parent, so it can't
  // tell a control hidden by itself from one inside a hidden panel.
  static bool OwnFlag(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

  // The controls Tab (or Shift+Tab) reaches from `from` through the dialog keys.
  std::vector<HWND> Visits(const char* from, bool backward, std::size_t steps) {
    SetFocus(H(from));
    // The list starts with the control the walk begins at, so four steps give five entries, and a
    // walk that comes round ends with its first entry.
    std::vector<HWND> visited{GetFocus()};
    for (std::size_t i = 0; i < steps; ++i) {
      TabKey(backward);
      visited.push_back(GetFocus());
    }
    return visited;
  }
  void TabKey(bool backward) {
    BYTE before[256], keys[256];
    GetKeyboardState(before);
    std::copy(std::begin(before), std::end(before), keys);
    if (backward) keys[VK_SHIFT] |= 0x80;
    SetKeyboardState(keys);
    // 0x0F is the scan code of Tab, placed in the same bits as in the other key helpers.
    MSG message{GetFocus(), WM_KEYDOWN, VK_TAB, 1 | LPARAM{0x0F} << 16, 0, {}};
    if (!IsDialogMessageW(Form(), &message)) DispatchMessageW(&message);
    MSG queued;
    while (PeekMessageW(&queued, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageW(Form(), &queued)) DispatchMessageW(&queued);
    }
    SetKeyboardState(before);
  }
  std::vector<HWND> Hs(std::initializer_list<const char*> names) const {
    std::vector<HWND> handles;
    for (const char* name : names) handles.push_back(H(name));
    return handles;
  }

  // The state the system's (or, for a line view, our own) accessible object
  // gives a control, or of child `child` of it.
  static long StateOf(HWND hwnd, long child = CHILDID_SELF) {
    // The result is a set of bits; when no object or no number comes back it is 0, which reads as
    // visible and enabled. The failure recorded on the way keeps that from passing unnoticed.
    IAccessible* object = nullptr;
    if (AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&object)) != S_OK ||
        !object) {
      ADD_FAILURE() << "no accessible object";
      return 0;
    }
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = child;
    VARIANT state{};
    object->get_accState(id, &state);
    object->Release();
    return state.vt == VT_I4 ? state.lVal : 0;
  }
  static bool Invisible(HWND hwnd, long child = CHILDID_SELF) {
    return (StateOf(hwnd, child) & STATE_SYSTEM_INVISIBLE) != 0;
  }

  std::unique_ptr<PagesForm> pages_;
};

TEST_F(PagesTest, ARowThatStartsHiddenHidesItsPanelAndItsControlsWhichKeepTheirOwnFlag) {
  // Visible() gives a control's own setting, so CheckB says yes although its panel is hidden and
  // nothing of it can be seen. The window checks that follow look at the actual result.
  EXPECT_FALSE(C("PageB")->Visible());
  EXPECT_TRUE(C("CheckB")->Visible());
  EXPECT_FALSE(IsWindowVisible(H("PageB")));
  // Each window is hidden itself, not only through its panel: a reader that
  // looks at a window's own style sees it too.
  EXPECT_FALSE(OwnFlag(H("CheckB")));
  EXPECT_FALSE(OwnFlag(H("ViewB")));
  EXPECT_TRUE(IsWindowVisible(H("FieldA")));

  // CornerB is hidden while its panel is hidden as well. When the panel is shown, its other
  // controls come back but this one keeps its own setting.
  C("CornerB")->SetVisible(false);
  C("PageA")->SetVisible(false);
  C("PageB")->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(H("CheckB")));
  EXPECT_TRUE(IsWindowVisible(H("ViewB")));
  EXPECT_FALSE(OwnFlag(H("CornerB"))) << "hidden itself, it stays hidden with its panel shown";
  EXPECT_FALSE(IsWindowVisible(H("FieldA")));
  EXPECT_TRUE(C("FieldA")->Visible());

  C("PageA")->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(H("FieldA")));
  EXPECT_TRUE(IsWindowVisible(H("ButtonA")));
}

TEST_F(PagesTest, TabAndShiftTabSkipHiddenControlsAndTheControlsOfHiddenPanels) {
  // The panel PageB and its three stops are left out altogether, so the walk from ButtonA goes
  // straight to Last and from there round to First.
  EXPECT_EQ(Visits("First", false, 4), Hs({"First", "FieldA", "ButtonA", "Last", "First"}));
  EXPECT_EQ(Visits("First", true, 4), Hs({"First", "Last", "ButtonA", "FieldA", "First"}));

  C("PageA")->SetVisible(false);
  C("PageB")->SetVisible(true);
  C("CheckB")->SetVisible(false);
  // With the pages switched, CheckB is hidden by its own setting and skipped, while its neighbours
  // in the same panel are reached.
  EXPECT_EQ(Visits("First", false, 4), Hs({"First", "CornerB", "ViewB", "Last", "First"}));
  EXPECT_EQ(Visits("First", true, 4), Hs({"First", "Last", "ViewB", "CornerB", "First"}));

  C("CheckB")->SetVisible(true);
  EXPECT_EQ(Visits("First", false, 2), Hs({"First", "CheckB", "CornerB"}));
}

TEST_F(PagesTest, TheFocusLeavesAHiddenControlForTheNextInTabOrderThatCanTakeIt) {
  SetFocus(H("ButtonA"));
  C("ButtonA")->SetVisible(false);
  // The next stop after ButtonA in tab order would be in PageB, which is hidden, so the focus
  // passes over it to Last.
  EXPECT_EQ(GetFocus(), H("Last"));

  // A panel with the focus inside: past all its controls, into the page shown.
  C("ButtonA")->SetVisible(true);
  // Both pages are visible for a moment, so that hiding PageA has somewhere to send the focus: not
  // to ButtonA, which is hidden along with FieldA, but on to the first stop of PageB.
  C("PageB")->SetVisible(true);
  SetFocus(H("FieldA"));
  C("PageA")->SetVisible(false);
  EXPECT_EQ(GetFocus(), H("CheckB"));

  // Round from the last to the first, and the keys go on from there.
  SetFocus(H("Last"));
  C("Last")->SetVisible(false);
  EXPECT_EQ(GetFocus(), H("First"));
  TabKey(false);
  EXPECT_EQ(GetFocus(), H("CheckB"));

  // Coming back to the form, the focus it had is not given to a control hidden since.
  SetFocus(H("CornerB"));
  // On being deactivated a form remembers which control had the focus, here CornerB. That control
  // is then hidden, and the form is told that the focus has come back to it. It must choose a
  // visible control and not the remembered one.
  SendMessageW(Form(), WM_ACTIVATE, WA_INACTIVE, 0);
  C("PageB")->SetVisible(false);
  SetFocus(nullptr);
  SendMessageW(Form(), WM_SETFOCUS, 0, 0);
  const HWND focus = GetFocus();
  EXPECT_TRUE(focus && IsWindowVisible(focus)) << "focus on a hidden window";
}

TEST_F(PagesTest, AHiddenControlIgnoresTheMouse) {
  const HWND last = H("Last");
  const auto under_pointer = [&] {
    RECT rect;
    GetWindowRect(last, &rect);
    return WindowFromPoint({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  };
  EXPECT_EQ(under_pointer(), last);
  C("Last")->SetVisible(false);
  EXPECT_NE(under_pointer(), last) << "a click goes to the form, not to the button";
  C("Last")->SetVisible(true);
  EXPECT_EQ(under_pointer(), last);
}

TEST_F(PagesTest, AControlShownAgainLandsWhereItsAnchorsSayAfterAResizeWhileHidden) {
  const auto resize_client = [&](int width, int height) {
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(Form(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Form(), GWL_EXSTYLE)));
    SetWindowPos(Form(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
  };
  resize_client(Scaled(492), Scaled(323));
  // Hidden between two resizes, so that it misses the second one. On being shown it has to be
  // placed for the present size.
  C("Last")->SetVisible(false);
  resize_client(Scaled(442), Scaled(373));  // 50 wider, 100 taller than designed
  C("PageB")->SetVisible(true);
  C("Last")->SetVisible(true);
  const auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // Compared with the design, the form is now 50 wider and 100 taller: PageB is 376 + 50 = 426
  // wide, CornerB sits at 308 + 50 = 358 in it, and Last at 324 + 50 = 374 and 240 + 100 = 340.
  EXPECT_TRUE(same(RectIn(Form(), H("PageB")), Expected(8, 40, 426, 180)));
  EXPECT_TRUE(same(RectIn(Form(), H("CornerB")), Expected(8 + 358, 40 + 8, 60, 25)));
  EXPECT_TRUE(same(RectIn(Form(), H("Last")), Expected(374, 340, 60, 25)));
}

TEST_F(PagesTest, AHiddenControlIsInvisibleToAScreenReaderAndItsRowsToo) {
  auto* view = pages_->Find<forms::TLineView>("ViewB");
  view->SetLines(3, [](std::size_t i) { return "ligne " + std::to_string(i); });
  for (const char* name : {"PageB", "CheckB", "CornerB", "ViewB"}) {
    EXPECT_TRUE(Invisible(H(name))) << name << ", hidden with its panel";
  }
  // A row has no window whose style a reader could look at, so the view's own object must report
  // it invisible along with the view.
  EXPECT_TRUE(Invisible(H("ViewB"), 1)) << "a row of a hidden view";
  EXPECT_FALSE(Invisible(H("ButtonA")));

  C("ButtonA")->SetVisible(false);
  EXPECT_TRUE(Invisible(H("ButtonA"))) << "hidden itself";
  C("PageB")->SetVisible(true);
  for (const char* name : {"PageB", "CheckB", "CornerB", "ViewB"}) {
    EXPECT_FALSE(Invisible(H(name))) << name << ", its panel shown";
  }
  EXPECT_FALSE(Invisible(H("ViewB"), 1)) << "a row on screen";
}

// Return in a field runs its handler once for either Return key, told apart only by the extended
// bit. Other keys, including the keypad's plus, leave the count alone, and Return on a button
// stays a click of that button.
TEST_F(ResizableTest, OnReturnRunsOnReturnAndKeypadEnterOnly) {
  auto* wide = form_->Find<forms::TEdit>("Wide");
  int returns = 0;
  wide->OnReturn = [&](forms::TObject* sender) {
    EXPECT_EQ(sender, wide);
    ++returns;
  };
  const HWND field = Handle("Wide");
  Key(field, VK_RETURN);
  EXPECT_EQ(returns, 1);
  constexpr LPARAM kExtended = 1 << 24;  // keypad Enter: Return from the keypad
  Key(field, VK_RETURN, {}, kExtended);
  EXPECT_EQ(returns, 2);
  for (WPARAM other : {WPARAM{VK_SPACE}, WPARAM{VK_ESCAPE}, WPARAM{VK_F3}, WPARAM{VK_HOME}, WPARAM{VK_ADD}}) {
    SCOPED_TRACE(other);
    Key(field, other);
    EXPECT_EQ(returns, 2);
  }
  // A button's Return stays the button's.
  int clicks = 0;
  form_->Find<forms::TButton>("Still")->OnClick = [&](forms::TObject*) { ++clicks; };
  Key(Handle("Still"), VK_RETURN);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(returns, 2);
}

TEST_F(ResizableTest, OnChangeFollowsTheUsersEditsNotTheProgramsText) {
  auto* wide = form_->Find<forms::TEdit>("Wide");
  std::vector<std::string> seen;  // the text as each change left it
  wide->OnChange = [&](forms::TObject* sender) {
    EXPECT_EQ(sender, wide);
    seen.push_back(wide->Text());
  };
  // Set while the handler is already in place, so silence here shows that the program's own text
  // isn't reported.
  wide->SetText("10");
  EXPECT_TRUE(seen.empty()) << "the program's own text";

  const HWND field = Handle("Wide");
  SetFocus(field);
  SendMessageW(field, EM_SETSEL, 2, 2);
  SendMessageW(field, WM_CHAR, L'1', 1);
  PutOnClipboard(L"01");
  SendMessageW(field, WM_PASTE, 0, 0);
  SendMessageW(field, WM_CHAR, VK_BACK, 1);
  SendMessageW(field, EM_SETSEL, 0, 2);
  SendMessageW(field, WM_CUT, 0, 0);
  // From 10 with the caret at the end: typing 1 gives 101, pasting 01 gives 10101, Backspace gives
  // 1010, and cutting the first two characters leaves 10. Each change is told once and after it
  // took effect.
  EXPECT_EQ(seen, (std::vector<std::string>{"101", "10101", "1010", "10"}));
  // A refused paste changes nothing, and tells nothing.
  PutOnClipboard(L"1\u4e2d");
  SendMessageW(field, WM_PASTE, 0, 0);
  wide->Clear();
  // Neither the refused paste nor clearing by the program added an entry to the four.
  EXPECT_EQ(seen.size(), 4u);
}

struct ZoomKey {
  const char* name;
  WPARAM key;
  bool shift;  // Ctrl always
  LPARAM flags;
  int step;  // +1 larger, -1 smaller, 0 back to the designed size
};

TEST_F(ResizableTest, ZoomShortcutsFireFromTheMainKeyboardAndTheKeypad) {
  using forms::ShortCut;
  int zoom = 5;
  // Plus, minus and zero are each registered twice, for the main keyboard and for the keypad,
  // because the system gives them different key codes. Only Ctrl is asked for, yet Ctrl with Shift
  // and the plus key must work too, since on many keyboards plus needs Shift.
  form_->AddShortcut(ShortCut(forms::vkOemPlus, forms::scCtrl), [&] { ++zoom; });
  form_->AddShortcut(ShortCut(forms::vkAdd, forms::scCtrl), [&] { ++zoom; });
  form_->AddShortcut(ShortCut(forms::vkOemMinus, forms::scCtrl), [&] { --zoom; });
  form_->AddShortcut(ShortCut(forms::vkSubtract, forms::scCtrl), [&] { --zoom; });
  form_->AddShortcut(ShortCut('0', forms::scCtrl), [&] { zoom = 0; });
  form_->AddShortcut(ShortCut(forms::vkNumpad0, forms::scCtrl), [&] { zoom = 0; });
  constexpr LPARAM kExtended = 1 << 24;
  const ZoomKey keys[] = {
      {"Ctrl and the + key", VK_OEM_PLUS, false, 0, +1},
      {"Ctrl, Shift and the + key", VK_OEM_PLUS, true, 0, +1},
      {"Ctrl and keypad +", VK_ADD, false, 0, +1},
      {"Ctrl and -", VK_OEM_MINUS, false, 0, -1},
      {"Ctrl and keypad -", VK_SUBTRACT, false, 0, -1},
      {"Ctrl and 0", '0', false, 0, 0},
      {"Ctrl and keypad 0", VK_NUMPAD0, false, 0, 0},
      {"Ctrl and keypad 0 without Num Lock", VK_INSERT, false, 0, 0},
  };
  for (const char* focus : {"Wide", "Still"}) {
    for (const ZoomKey& k : keys) {
      SCOPED_TRACE(std::string(k.name) + " in " + focus);
      // Starts from 5, so that a step up, a step down and a reset to 0 give three different
      // results: 6, 4 and 0.
      zoom = 5;
      std::initializer_list<int> ctrl{VK_CONTROL}, ctrl_shift{VK_CONTROL, VK_SHIFT};
      EXPECT_TRUE(Key(Handle(focus), k.key, k.shift ? ctrl_shift : ctrl, k.flags));
      EXPECT_EQ(zoom, k.step == 0 ? 0 : 5 + k.step);
    }
  }
  EXPECT_EQ(form_->Find<forms::TEdit>("Wide")->Text(), "1001") << "nothing typed";
  // The main keyboard's Insert is no 0, and without Ctrl these are plain keys.
  zoom = 5;
  // Without Num Lock the keypad's 0 arrives as Insert without the extended bit, and it counts as 0
  // in the table above. The separate Insert key has the bit set and must not reset the zoom.
  EXPECT_FALSE(Key(Handle("Still"), VK_INSERT, {VK_CONTROL}, kExtended));
  EXPECT_FALSE(Key(Handle("Still"), VK_ADD));
  EXPECT_FALSE(Key(Handle("Still"), VK_OEM_MINUS, {VK_SHIFT}));
  EXPECT_EQ(zoom, 5);
}

struct SeenBox {
  std::wstring caption, text;
  bool icon = false;
};
SeenBox seen_box;

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM) {
  const LONG style = GetWindowLongW(child, GWL_STYLE);
  // An icon counts only if its static control is visible and really holds an image, since a box
  // may contain an empty or hidden place for one.
  if ((style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0)) {
    seen_box.icon = true;
  } else if ((style & SS_TYPEMASK) != SS_ICON && GetDlgCtrlID(child) != IDOK && seen_box.text.empty()) {
    wchar_t class_name[16] = {};
    GetClassNameW(child, class_name, 16);
    if (lstrcmpiW(class_name, L"Static") == 0) seen_box.text = TextOf(child);
  }
  return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM) {
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  // #32770 is the class of dialog windows, which message boxes are. Once one is read, OK is posted
  // to it and the enumeration ends.
  if (lstrcmpW(class_name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  seen_box.caption = TextOf(window);
  EnumChildWindows(window, ReadBoxChild, 0);
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

// Reads the box that is up, then dismisses it as OK would.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), FindBox, 0);
  // A caption that isn't empty shows that a box was found and read. Until then the timer keeps
  // trying, since the first tick may come before the box is up.
  if (!seen_box.caption.empty()) KillTimer(nullptr, timer);
}

TEST(MessageBoxes, ShowsTheTextWithTheSystemTitleOrItsOwn) {
  forms::native::Initialize();
  struct Case {
    std::string text, caption;
    forms::native::MessageIcon icon;
    std::wstring seen_caption, seen_text;
  };
  // An empty caption leaves the title to the system, which gives "Error" here, and a caption of
  // its own is shown as it is. The accented letters and the euro check that both texts are
  // converted.
  const Case cases[] = {
      {"mauvaise saisie pas un multiple de 4", "", forms::native::MessageIcon::kPlain, L"Error",
       L"mauvaise saisie pas un multiple de 4"},
      {"\xE9t\xE9 \x80", "vorelk", forms::native::MessageIcon::kError, L"vorelk", L"\u00e9t\u00e9 \u20ac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    seen_box = {};
    // Started before the box, because ShowMessageBox() returns only when the box has been
    // dismissed. The box's own loop delivers the ticks.
    SetTimer(nullptr, 0, 50, AnswerBox);
    forms::native::ShowMessageBox(c.text, c.caption, c.icon);
    EXPECT_EQ(seen_box.caption, c.seen_caption);
    EXPECT_EQ(seen_box.text, c.seen_text);
    EXPECT_EQ(seen_box.icon, c.icon == forms::native::MessageIcon::kError);
  }
}

// --- The icon -------------------------------------------------------------------

std::vector<std::uint32_t> IconPixels(HICON icon, int* size) {
  ICONINFO parts{};
  // The system hands out copies of the icon's two bitmaps, which belong to this function and are
  // deleted at its end. The icon itself remains the window's.
  EXPECT_TRUE(GetIconInfo(icon, &parts));
  BITMAP bitmap{};
  GetObjectW(parts.hbmColor, sizeof bitmap, &bitmap);
  *size = bitmap.bmWidth;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = bitmap.bmWidth;
  // A negative height asks for the top row first, so that the pixel at x, y is found at y * size +
  // x. At 32 bits a pixel, rows need no filling up.
  info.bmiHeader.biHeight = -bitmap.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(bitmap.bmWidth * bitmap.bmHeight));
  const HDC dc = GetDC(nullptr);
  GetDIBits(dc, parts.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  return pixels;
}

TEST(Icon, EveryFormShowsThePaletteImage) {
  forms::native::Initialize();
  // Made before the icon is set, so the test covers windows that already exist as well as those
  // made later.
  const TForm1 before(nullptr);
  // Black all round, red, green and blue quarters inside: a swapped channel shows.
  forms::TIcon icon{{{{0, 0, 0}, {0xFF, 0, 0}, {0, 0x80, 0}, {0, 0, 0xFF}, {0x12, 0x34, 0x56}}}, {}};
  static std::string rows[forms::TIcon::kSize];
  for (int y = 0; y < forms::TIcon::kSize; ++y) {
    for (int x = 0; x < forms::TIcon::kSize; ++x) {
      // The four quarters get four different colours: at x = 20, y = 5 the digit is 2, green. The
      // line below then overwrites the outermost ring with 0, so a mirrored or shifted image would
      // show too.
      char digit = y < 16 ? (x < 16 ? '1' : '2') : (x < 16 ? '3' : '4');
      if (x == 0 || y == 0 || x == 31 || y == 31) digit = '0';
      rows[y] += digit;
    }
    icon.rows[static_cast<std::size_t>(y)] = rows[y];
  }
  forms::Application->SetIcon(icon);
  const TForm1 after(nullptr);
  // Each icon comes at the size the system shows it at this density (32 and 16
  // at 96 dpi), the image repeated or thinned out to fill it.
  for (HWND form : {HandleOf(before), HandleOf(after)}) {
    EXPECT_NE(GetClassLongPtrW(form, GCLP_HICON), 0);
    for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
      SCOPED_TRACE(which == ICON_BIG ? "big" : "small");
      const auto handle = reinterpret_cast<HICON>(SendMessageW(form, WM_GETICON, which, 0));
      ASSERT_NE(handle, nullptr);
      int size = 0;
      const auto pixels = IconPixels(handle, &size);
      ASSERT_EQ(size, GetSystemMetrics(metric));
      // The top byte may hold transparency and is masked off, which leaves red, green and blue in
      // that order from the top.
      const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * size + x)] & 0xFFFFFF; };
      // Points well inside each quarter at any size: 8 and 24 for an icon of 32 pixels, 4 and 12
      // for one of 16.
      const int quarter = size / 4, three_quarters = size * 3 / 4;
      EXPECT_EQ(at(0, 0), 0x000000u);
      EXPECT_EQ(at(quarter, quarter), 0xFF0000u);
      EXPECT_EQ(at(three_quarters, quarter), 0x008000u);
      EXPECT_EQ(at(quarter, three_quarters), 0x0000FFu);
      EXPECT_EQ(at(three_quarters, three_quarters), 0x123456u);
    }
  }

  // Rows of another length, and digits that Pixel() would read as 0.
  icon.rows[5] = "0123";
  EXPECT_THROW(forms::Application->SetIcon(icon), forms::Exception);
  // Puts the valid row back first, so that each exception below is due to the one foreign
  // character.
  icon.rows[5] = rows[5];
  for (char foreign : {'g', 'a', ' '}) {
    std::string row = rows[6];
    row[3] = foreign;
    icon.rows[6] = row;
    EXPECT_THROW(forms::Application->SetIcon(icon), forms::Exception) << foreign;
  }
}

// --- Ending the program through the application --------------------------------

bool watchdog_fired = false;

// Ends a loop that nothing else ended, so that a fault fails the check instead
// of hanging it.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR timer, DWORD) {
  // Runs once: the timer is stopped, the flag set, and the loop ended with 99, a status no test
  // here expects.
  KillTimer(nullptr, timer);
  watchdog_fired = true;
  PostQuitMessage(99);
}

TEST_F(Form1Test, ARefusedInputEndsRunWithStatusZeroOnceTheBoxIsDismissed) {
  // Three digits aren't a multiple of four, so the input is refused with a message box. Edit2 is
  // filled beforehand to show that the refusal clears it.
  form_->Edit1->SetText("100");
  form_->Edit2->SetText("left over");
  seen_box = {};
  watchdog_fired = false;
  PostMessageW(Handle("Button1"), BM_CLICK, 0, 0);
  // Two timers run beside the loop: one dismisses the box as soon as it is up, the other gives up
  // after ten seconds. Both are started before Run(), which doesn't return in between.
  const UINT_PTR answer = SetTimer(nullptr, 0, 50, AnswerBox);
  const UINT_PTR watchdog = SetTimer(nullptr, 0, 10000, Watchdog);
  const int status = forms::native::Run(form_->Native());
  KillTimer(nullptr, answer);
  KillTimer(nullptr, watchdog);

  EXPECT_FALSE(watchdog_fired);
  EXPECT_EQ(seen_box.text, L"mauvaise saisie pas un multiple de 4");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(form_->Edit2->Text(), "") << "cleared, and nothing computed";
  EXPECT_TRUE(IsWindow(Form())) << "the window is the application's to destroy, later";
}

// --- « Quel CRC ? » ---------------------------------------------------------------

// Typed with keys, Return in the CRC field presses « Chercher »; the answer is
// read as a screen reader reads the view, row by row, and the notice line says
// it; a refusal is said there and the rows stay. Opening it again replaces it.
TEST(FormIdentify, ReturnSearchesAndTheViewsRowsGiveTheAnswer) {
  forms::native::Initialize();
  TFormIdentify& form = OpenFormIdentify("123456789");
  Pump();
  // Kept as a plain window handle, because the reference to the form is no longer valid once the
  // form has been replaced further down, while a handle can still be asked about.
  const HWND window = HandleOf(form);
  const auto handle = [](const forms::TControl* control) { return forms::win32::HandleOfAny(control->Native()); };
  EXPECT_EQ(TextOf(window), L"Quel CRC ?");
  EXPECT_EQ(TextOf(handle(form.EditMessage)), L"123456789");
  const HWND crc = handle(form.EditCrc);
  // The codes of digit keys are the digits' characters. Each goes through press and release like
  // real typing, so the field's filter is part of what is tested.
  for (const WPARAM key : {WPARAM{'2'}, WPARAM{'1'}, WPARAM{'8'}, WPARAM{'9'}}) KeyIn(window, crc, key);
  EXPECT_EQ(TextOf(crc), L"2189");
  KeyIn(window, crc, VK_RETURN);

  RowsObject rows(handle(form.ViewAnswer));
  ASSERT_EQ(rows.hr, S_OK);
  ASSERT_NE(rows.object, nullptr);
  EXPECT_EQ(rows.Role(CHILDID_SELF), ROLE_SYSTEM_LIST);
  // The fields as a screen reader names them: after the label before each.
  // Wine's oleacc (8.0) names a list by nothing and gives a BUTTON the client
  // role: the view's label is checked by its place (Labels above), the
  // button by its name alone.
  struct Named {
    const forms::TControl* control;
    const wchar_t* name;
    long role;  // 0: not asked
  };
  // A role of 0 means it isn't asked for. The expected names are the texts of the labels before
  // each field, and for the button its own caption.
  const Named named[] = {
      {form.EditMessage, L"Message (chaine binaire ou texte)", ROLE_SYSTEM_TEXT},
      {form.EditCrc, L"CRC obtenu (hexad\u00e9cimal, 0x et blancs permis)", ROLE_SYSTEM_TEXT},
      {form.ButtonSearch, L"Chercher", 0},
  };
  for (const Named& n : named) {
    SCOPED_TRACE(n.control->Name());
    const RowsObject object(handle(n.control));
    ASSERT_EQ(object.hr, S_OK);
    EXPECT_EQ(object.Name(CHILDID_SELF), n.name);
    if (n.role != 0) {
      EXPECT_EQ(object.Role(CHILDID_SELF), n.role);
    }
  }
  long count = 0;
  EXPECT_EQ(rows.object->get_accChildCount(&count), S_OK);
  // The first row says how the message was read, 9 characters of 8 bits being 72 bits, and the
  // second gives the one match found.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rows.Name(1), L"message lu comme texte : 9 caract\u00e8res de 8 bits (72 bits)");
  EXPECT_EQ(rows.Name(2), L"CRC-16/KERMIT : 0x2189");
  const HWND notice = handle(form.LabelNotice);
  EXPECT_EQ(TextOf(notice), L"0x2189 : 1 r\u00e9ponse");

  // Return in the message field too; then a CRC that is no CRC.
  SetWindowTextW(crc, L"0x8921");
  KeyIn(window, handle(form.EditMessage), VK_RETURN);
  EXPECT_EQ(rows.Name(2), L"CRC-16/KERMIT, octets invers\u00e9s : 0x8921");
  SetWindowTextW(crc, L"21 8G");
  KeyIn(window, crc, VK_RETURN);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // notice begins with the field's name without fixing the rest of the wording.
  EXPECT_EQ(TextOf(notice).rfind(L"CRC : ", 0), 0u) << "refused: " << forms::Utf8FromAnsi(form.Session().Notice());
  EXPECT_EQ(rows.Name(2), L"CRC-16/KERMIT, octets invers\u00e9s : 0x8921") << "the answer stays";

  // Opening again destroys the first form, so from here on only the new reference may be used.
  TFormIdentify& again = OpenFormIdentify("abc");
  Pump();
  EXPECT_FALSE(IsWindow(window)) << "the old window is gone";
  EXPECT_EQ(TextOf(forms::win32::HandleOfAny(again.EditMessage->Native())), L"abc");
  again.Close();
  Pump();
}

TEST_F(Form1Test, TerminateEndsRunWithItsStatus) {
  // Asked outside the loop: the next Run returns at once.
  forms::Application->Terminate(5);
  EXPECT_EQ(forms::native::Run(form_->Native()), 5);

  // Asked from a handler: Run returns once the handler is done.
  bool handler_done = false;
  form_->Button1->OnClick = [&](forms::TObject*) {
    forms::Application->Terminate(3);
    // Set after the call, so it also shows that Terminate() returns to its caller and doesn't
    // leave the handler halfway.
    handler_done = true;
  };
  watchdog_fired = false;
  PostMessageW(Handle("Button1"), BM_CLICK, 0, 0);
  const UINT_PTR watchdog = SetTimer(nullptr, 0, 10000, Watchdog);
  const int status = forms::native::Run(form_->Native());
  KillTimer(nullptr, watchdog);

  EXPECT_FALSE(watchdog_fired);
  EXPECT_TRUE(handler_done);
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(IsWindow(Form()));
}

// --- The picture ------------------------------------------------------------------

TEST(PictureFit, ScalesUniformlyToFitUnderTheZoomCentredWithBoundedArithmetic) {
  for (const forms::FitCase& c : forms::FitCases()) {
    SCOPED_TRACE(c.what);
    const forms::TPictureFit fit = forms::FitPicture(c.size, c.client, c.max_scale, c.dpi);
    // The tolerance is relative to the expected scale, so very small and very large scales are
    // held to the same precision. The position is in whole pixels and has to match exactly.
    EXPECT_NEAR(fit.scale, c.scale, c.scale * 1e-9);
    EXPECT_EQ(fit.left, c.left);
    EXPECT_EQ(fit.top, c.top);
  }
}

class PictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { forms::native::Initialize(); }

  void SetUp() override {
    form_ = std::make_unique<forms::TForm>(nullptr, forms::sample::PictureLayout());
    picture_ = form_->Find<forms::TPicture>("PictureRegister");
    picture_->SetDrawing(forms::sample::RegisterDrawing());
    picture_->SetDescription(forms::sample::RegisterDescription(0));
    form_->Show();
    Pump();
  }

  HWND Picture() const { return forms::win32::HandleOfAny(picture_->Native()); }
  HWND Handle(const char* name) const { return forms::win32::HandleOfAny(form_->FindControl(name)->Native()); }

  // The window's pixel at (x, y) drawing units of 100 x 50 fitted in its
  // client area less the margin, at whatever density the run has.
  COLORREF AtUnits(double x, double y) const {
    RedrawWindow(Picture(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT client;
    GetClientRect(Picture(), &client);
    const double margin = 4.0 * forms::win32::ScreenDpi() / 96;
    // The pixels for one drawing unit, taken from the tighter of the two directions so that the
    // shape isn't distorted. A client area of 208 x 108 at 96 dpi less the margin of 4 on each
    // side gives 2 both ways, and the drawing starts at pixel 4, 4.
    const double unit = std::min((client.right - 2 * margin) / 100, (client.bottom - 2 * margin) / 50);
    const double left = (client.right - 100 * unit) / 2, top = (client.bottom - 50 * unit) / 2;
    const HDC dc = GetDC(Picture());
    const COLORREF pixel = GetPixel(dc, static_cast<int>(left + x * unit), static_cast<int>(top + y * unit));
    ReleaseDC(Picture(), dc);
    return pixel;
  }

  std::unique_ptr<forms::TForm> form_;
  forms::TPicture* picture_ = nullptr;
};

COLORREF Ref(forms::TColor c) { return RGB(c.red, c.green, c.blue); }

TEST_F(PictureTest, DrawsItsShapesInTheirColoursAndFitsItsArea) {
  // Raised so high that it doesn't take effect, since AtUnits() computes its places from the area
  // alone and would miss the shapes if the zoom limited them.
  picture_->SetMaxScale(4);  // the area's room sets the scale, not the zoom
  EXPECT_EQ(AtUnits(15, 15), Ref(forms::sample::kCellFill)) << "inside the cell";
  EXPECT_EQ(AtUnits(75, 14), Ref(forms::sample::kGateFill)) << "inside the gate's circle";
  // Close to the corner of the square around the gate: still background if a circle was drawn, but
  // filled if a rectangle was.
  EXPECT_EQ(AtUnits(61.5, 11.5), Ref(forms::clWindow)) << "the corner the circle leaves";
  EXPECT_EQ(AtUnits(50, 25), Ref(forms::clBlack)) << "the arrow";
  EXPECT_EQ(AtUnits(5, 5), Ref(forms::clWindow)) << "between the shapes";
}

TEST_F(PictureTest, TakesTheFocusByTabInItsOrder) {
  const HWND next = Handle("ButtonNext");
  // Tab from the button has to come round to the picture, which shows that the picture is a stop
  // and comes first.
  KeyIn(HandleOf(*form_), next, VK_TAB);
  EXPECT_EQ(GetFocus(), Picture()) << "the picture is the first stop";
  KeyIn(HandleOf(*form_), Picture(), VK_TAB);
  EXPECT_EQ(GetFocus(), next);
}

TEST_F(PictureTest, IsAGraphicNamedAfterItsLabelAndDescribedByItsTextEquivalent) {
  SetFocus(Picture());
  RowsObject object(Picture());
  ASSERT_EQ(object.hr, S_OK);
  ASSERT_NE(object.object, nullptr);
  EXPECT_EQ(object.Role(CHILDID_SELF), ROLE_SYSTEM_GRAPHIC);
  EXPECT_EQ(object.Name(CHILDID_SELF), L"Registre \u00e0 d\u00e9calage :");
  EXPECT_TRUE(object.State(CHILDID_SELF) & STATE_SYSTEM_FOCUSABLE);
  EXPECT_TRUE(object.State(CHILDID_SELF) & STATE_SYSTEM_FOCUSED);
  long children = -1;
  EXPECT_EQ(object.object->get_accChildCount(&children), S_OK);
  // A picture is one object without parts for the reader, so asking about child 1 below is an
  // invalid argument.
  EXPECT_EQ(children, 0);
  const auto description = [&](long id) {
    BSTR text = nullptr;
    const HRESULT got = object.object->get_accDescription(RowsObject::Child(id), &text);
    std::wstring read = got == S_OK && text ? std::wstring(text, SysStringLen(text)) : L"(" + std::to_wstring(got) + L")";
    SysFreeString(text);
    return read;
  };
  EXPECT_EQ(description(CHILDID_SELF), L"Cellule x0 : 1. Porte XOR avant x0.\nEntr\u00e9e : bit 1.\n");
  EXPECT_EQ(description(1), L"(" + std::to_wstring(E_INVALIDARG) + L")") << "it has no children";

  // A new description is told as a description change, and read anew.
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                                             HearEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  // Events from showing the form or from other tests are dropped, so the list compared below holds
  // only what the new description raises.
  heard_events.clear();
  picture_->SetDescription(forms::sample::RegisterDescription(1));
  const ULONGLONG end = GetTickCount64() + 5000;
  // Waits for the event itself and not for a fixed time. The hook's events come as messages, so
  // the loop has to pump; the limit of five seconds turns a missing event into a failure.
  while (heard_events.empty() && GetTickCount64() < end) {
    Pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  UnhookWinEvent(hook);
  const std::vector<HeardEvent> want{{EVENT_OBJECT_DESCRIPTIONCHANGE, Picture(), OBJID_CLIENT, CHILDID_SELF}};
  EXPECT_EQ(heard_events, want);
  EXPECT_EQ(description(CHILDID_SELF), L"Cellule x0 : 0. Porte XOR avant x0.\nEntr\u00e9e : bit 0.\n");

  // Gone with its window, the object says so rather than reach a picture that is no more.
  form_.reset();
  EXPECT_EQ(description(CHILDID_SELF), L"(" + std::to_wstring(CO_E_OBJNOTCONNECTED) + L")");
}

// --- Work beside the loop -----------------------------------------------------

// The thread's loop, waited on until a message comes: a post that does not
// wake it leaves it asleep to the deadline.
class Win32Loop : public background_cases::Loop {
 public:
  bool RunUntil(const std::function<bool()>& done, double seconds) override {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    MSG message;
    // The condition is tested again after each message, so the loop stops right after the one that
    // fulfilled it. False is returned only when the time is up with no message left waiting.
    while (!done()) {
      if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        continue;
      }
      const ULONGLONG now = GetTickCount64();
      if (now >= end) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
    return true;
  }
  std::shared_ptr<void> Every(double seconds, std::function<void()> tick) override {
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(seconds * 1000), Fire);
    Ticks()[id] = std::move(tick);
    // The returned pointer holds the timer's number in place of an address and is never followed.
    // Dropping the last copy runs the function given here, which stops the timer and forgets its
    // callback, so a tick lasts just as long as someone holds on to it.
    return std::shared_ptr<void>(reinterpret_cast<void*>(id), [](void* timer) {
      const auto id = reinterpret_cast<UINT_PTR>(timer);
      KillTimer(nullptr, id);
      Ticks().erase(id);
    });
  }
  void Nap() override { Sleep(1); }

 private:
  static std::map<UINT_PTR, std::function<void()>>& Ticks() {
    // Shared by all loops because the system calls a plain function with only the timer's number,
    // and the callback has to be found by that.
    static std::map<UINT_PTR, std::function<void()>> ticks;
    return ticks;
  }
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    // A tick already in the queue can still be delivered after its timer was stopped. By then its
    // entry is gone, and it is passed over.
    const auto found = Ticks().find(id);
    if (found != Ticks().end()) found->second();
  }
};

class BackgroundJobTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { forms::native::Initialize(); }
  Win32Loop loop_;
};

// The case itself is written against the abstract loop, and this test only supplies the Win32 one.
// The tests that follow do the same, each under its case's name.
TEST_F(BackgroundJobTest, ReportsMadeWhileTheLoopIsBusyArriveAsTheLatestOne) {
  background_cases::ReportsMadeWhileTheLoopIsBusyArriveAsTheLatestOne(loop_);
}
TEST_F(BackgroundJobTest, ProgressReachesTheLoopWhileTheWorkRunsAndOnDoneComesLast) {
  background_cases::ProgressReachesTheLoopWhileTheWorkRunsAndOnDoneComesLast(loop_);
}
TEST_F(BackgroundJobTest, FractionsOutsideTheRangeAreToldAsItsEnds) {
  background_cases::FractionsOutsideTheRangeAreToldAsItsEnds(loop_);
}
TEST_F(BackgroundJobTest, WhatTheWorkThrowsIsCarriedToOnDone) {
  background_cases::WhatTheWorkThrowsIsCarriedToOnDone(loop_);
}
TEST_F(BackgroundJobTest, CancelEndsALongWorkAndOnDoneStillComes) {
  background_cases::CancelEndsALongWorkAndOnDoneStillComes(loop_);
}
TEST_F(BackgroundJobTest, TheLoopAnswersWhileTheWorkRuns) {
  background_cases::TheLoopAnswersWhileTheWorkRuns(loop_);
}
TEST_F(BackgroundJobTest, ADestroyedJobTellsNothingMoreAndItsQueuedPostsAreDropped) {
  background_cases::ADestroyedJobTellsNothingMoreAndItsQueuedPostsAreDropped(loop_);
}
TEST_F(BackgroundJobTest, AJobDestroyedFromItsOwnCallbackTellsNothingMore) {
  background_cases::AJobDestroyedFromItsOwnCallbackTellsNothingMore(loop_);
}
TEST_F(BackgroundJobTest, ManyJobsAtOnceEachHearItsOwn) {
  background_cases::ManyJobsAtOnceEachHearItsOwn(loop_);
}

BOOL CALLBACK CloseBox(HWND window, LPARAM closed) {
  wchar_t class_name[16] = {};
  GetClassNameW(window, class_name, 16);
  if (lstrcmpW(class_name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  // Posted, so that the box closes in its own loop after this callback has returned. The flag
  // given by the caller is set only when a box was really found.
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  *reinterpret_cast<bool*>(closed) = true;
  return FALSE;
}

bool box_closed_by_deadline = false;
void CALLBACK CloseBoxAtDeadline(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EnumThreadWindows(GetCurrentThreadId(), CloseBox, reinterpret_cast<LPARAM>(&box_closed_by_deadline));
}

// A message box's own loop delivers too (a thread message would be lost
// there): on_done, run inside it, closes it.
TEST_F(BackgroundJobTest, OnDoneComesInsideAMessageBoxsLoop) {
  // Set on the loop's thread and read on the worker's, hence atomic. It is declared before the
  // job, so it is still there while the job is being destroyed.
  std::atomic<bool> go{false};
  bool in_box = false;
  box_closed_by_deadline = false;
  forms::TBackgroundJob job(
      [&go](const std::atomic<bool>& cancel, const std::function<void(double)>&) {
        // Keeps the work from ending until the timer has fired, or until the job is cancelled.
        // Without this the work could be over before the box is up, and there would be no box for
        // the callback to close.
        background_cases::WaitOnWorker(cancel, [&] { return go.load(); });
      },
      nullptr,
      [&in_box](std::exception_ptr) {
        EnumThreadWindows(GetCurrentThreadId(), CloseBox, reinterpret_cast<LPARAM>(&in_box));
      });
  // Fires from within the box's own loop, since by then the test is inside ShowMessageBox(). The
  // work can therefore end only once that loop is running.
  const auto timer = loop_.Every(0.1, [&go] { go = true; });
  // If the completion isn't delivered there, this closes the box after ten seconds and leaves its
  // own flag behind, so the test fails and doesn't stand still.
  const UINT_PTR deadline = SetTimer(nullptr, 0, 10000, CloseBoxAtDeadline);
  forms::native::ShowMessageBox("calcul en cours", "", forms::native::MessageIcon::kPlain);
  KillTimer(nullptr, deadline);
  EXPECT_TRUE(in_box);
  EXPECT_FALSE(box_closed_by_deadline);
  EXPECT_TRUE(job.Finished());
}

TEST_F(Form1Test, AnExceptionFromOnDoneLeavesRunAndIsRethrown) {
  // The work does nothing, so its completion may be waiting before Run() begins. The exception is
  // thrown on the loop's thread, from the completion callback, and takes the same way out as one
  // from a click handler.
  forms::TBackgroundJob job([](const std::atomic<bool>&, const std::function<void(double)>&) {}, nullptr,
                            [](std::exception_ptr) { throw std::runtime_error("from on_done"); });
  watchdog_fired = false;
  const UINT_PTR watchdog = SetTimer(nullptr, 0, 10000, Watchdog);
  try {
    forms::native::Run(form_->Native());
    ADD_FAILURE() << "Run() returned normally";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "from on_done");
  }
  KillTimer(nullptr, watchdog);
  EXPECT_FALSE(watchdog_fired);
  // The job counts as finished although its callback threw, so destroying it here has no work left
  // to wait for.
  EXPECT_TRUE(job.Finished());
}

}  // namespace

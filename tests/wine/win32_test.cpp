/* win32_test.cpp -- the Win32 backend in-process: texts, density, the main window's controls, keys, boxes, icon */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/layout.h"
#include "forms/native.h"
#include "forms/text.h"
#include "forms/win32/backend.h"
#include "tests/layout_boxes.h"
#include "window/form1.h"

namespace {

using forms::win32::HandleOf;

// --- Windows-1252 and UTF-8 -------------------------------------------------

struct TextCase {
  const char* utf8;
  std::string ansi;
};

TEST(Text, ConvertsBetweenUtf8AndWindows1252) {
  const TextCase cases[] = {
      {"", ""},
      {"10010001", "10010001"},
      {"\xC3\xA9t\xC3\xA9!", "\xE9t\xE9!"},                                  // "été!"
      {"\xE2\x82\xAC\xE2\x82\xAC", "\x80\x80"},                              // "€€"
      {"\xC5\x92\xC5\xA0\xC5\xB8\xE2\x80\x9C", "\x8C\x8A\x9F\x93"},          // "ŒŠŸ“"
      {"\xC3\xBF", "\xFF"},                                                   // "ÿ"
      {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},  // unassigned: C1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(forms::AnsiFromUtf8(c.utf8), c.ansi);
    EXPECT_EQ(forms::Utf8FromAnsi(c.ansi), c.utf8);
  }
}

TEST(Text, EveryByteSurvivesTheRoundTrip) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string ansi(1, static_cast<char>(byte));
    EXPECT_EQ(forms::AnsiFromUtf8(forms::Utf8FromAnsi(ansi)), ansi) << "byte " << byte;
  }
}

TEST(Text, RefusesWhatHasNoWindows1252Code) {
  const char* const cases[] = {
      "\xE4\xB8\xAD",              // 中
      "ab\xE4\xB8\xAD" "cd",       // one foreign character refuses the whole text
      "\xF0\x9F\x98\x80",          // a character beyond the 16-bit plane
      "\xC5\x91",                  // ő: a best fit would make it "o"
      "\xEF\xBC\xA1",              // fullwidth A: a best fit would make it "A"
      "\xE2\x88\x9E",              // ∞: a best fit would make it "8"
      "\xC3",                      // cut short
      "\xFF",                      // never UTF-8
      "\xC0\xAF",                  // overlong "/"
      "\xED\xA0\x80",              // an encoded surrogate
  };
  for (const char* utf8 : cases) {
    EXPECT_EQ(forms::AnsiFromUtf8(utf8), std::nullopt) << utf8;
  }
}

// --- The screen's density ------------------------------------------------------

// The density the test's Wine prefix is set to (VORELK_TEST_DPI), 96 when none.
int TestDpi() {
  const char* dpi = std::getenv("VORELK_TEST_DPI");
  return dpi ? std::atoi(dpi) : 96;
}

// A layout length at that density, to the nearest pixel.
int Scaled(int layout_pixels) {
  return static_cast<int>(std::lround(layout_pixels * TestDpi() / 96.0));
}

TEST(Density, TheProcessIsDpiAwareAndReadsTheSystemDensity) {
  forms::native::Initialize();
  EXPECT_TRUE(IsProcessDPIAware());
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), TestDpi()) << "the prefix's LogPixels is not in force";
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(forms::win32::ScreenDpi(), TestDpi());
}

TEST(Density, TheProgramsManifestDeclaresItDpiAware) {
  // As Windows reads it from the manifest the program started with.
  wchar_t value[16] = {};
  SIZE_T written = 0;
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
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Delivers the messages already queued (clicks, notifications) without a loop of its own.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

class Form1Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { forms::native::Initialize(); }

  void SetUp() override {
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Show();
    Pump();
  }

  HWND Form() const { return HandleOf(*form_); }
  HWND Handle(std::string_view name) const { return HandleOf(*form_->FindControl(name)); }
  std::string NameOf(HWND hwnd) const {
    for (const auto& row : Form1Layout().controls) {
      if (Handle(row.name) == hwnd) return std::string(row.name);
    }
    return hwnd ? "(another window)" : "(none)";
  }

  // A key as the message loop hands it on: through the form's dialog keys first.
  void DialogKey(WPARAM key) {
    MSG message{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    if (!IsDialogMessageW(Form(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Pump();
  }

  std::unique_ptr<TForm1> form_;
};

TEST_F(Form1Test, WindowsSitWhereTheLayoutPutsThemAtTheScreensDensity) {
  RECT outer;
  GetWindowRect(Form(), &outer);
  EXPECT_EQ(outer.left, Scaled(219));
  EXPECT_EQ(outer.top, Scaled(158));
  // The layout's outer 531 x 480 less the classic frame: 4 pixels all round and a
  // 19-pixel title bar.
  RECT client;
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
    EXPECT_EQ(rect.right, Scaled(layout.right));
    EXPECT_EQ(rect.bottom, Scaled(layout.bottom));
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
  std::map<HWND, std::vector<std::string_view>> siblings;
  for (const auto& row : Form1Layout().controls) {
    SCOPED_TRACE(row.name);
    const HWND parent = row.parent.empty() ? Form() : Handle(row.parent);
    RECT within;
    GetClientRect(parent, &within);
    MapWindowPoints(parent, Form(), reinterpret_cast<POINT*>(&within), 2);
    const RECT rect = RectIn(Form(), Handle(row.name));
    EXPECT_GE(rect.left, within.left);
    EXPECT_GE(rect.top, within.top);
    EXPECT_LE(rect.right, within.right);
    EXPECT_LE(rect.bottom, within.bottom);
    for (std::string_view other_name : siblings[parent]) {
      const RECT other = RectIn(Form(), Handle(other_name));
      const bool apart = rect.right <= other.left || other.right <= rect.left ||
                         rect.bottom <= other.top || other.bottom <= rect.top;
      EXPECT_TRUE(apart) << "overlaps " << other_name;
    }
    siblings[parent].push_back(row.name);
  }
}

TEST_F(Form1Test, CaptionsArriveAsWideText) {
  EXPECT_EQ(TextOf(Form()), L"VORELK");
  EXPECT_EQ(TextOf(Handle("Label2")), L"choix du polynome g\u00e9n\u00e9rateur");
  EXPECT_EQ(TextOf(Handle("Label4")), L"R\u00e9sultat");
  EXPECT_EQ(TextOf(Handle("sequence4")), L"ARPA          g(x)= x24 + x23 + .........");
  EXPECT_EQ(TextOf(Handle("Edit1")), L"10010001");
  EXPECT_EQ(form_->Edit2->Text(), "");
}

TEST_F(Form1Test, EveryControlDrawsInItsLayoutFontAtTheScreensDensity) {
  const HDC dc = CreateCompatibleDC(nullptr);
  for (const auto& row : Form1Layout().controls) {
    SCOPED_TRACE(row.name);
    const forms::TFont& font = form_->FindControl(row.name)->Font();
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(Handle(row.name), WM_GETFONT, 0, 0));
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
    const HGDIOBJ old = SelectObject(dc, handle);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    EXPECT_TRUE(metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) << "a bitmap face";
    EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, Scaled(font.PixelHeight()), 1);
  }
  DeleteDC(dc);
}

// The colours a container gives its child for drawing, as the child would ask.
struct Colours {
  COLORREF text, background;
};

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
  const COLORREF face = RGB(0xD4, 0xD0, 0xC8), white = RGB(0xFF, 0xFF, 0xFF);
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
    EXPECT_TRUE(GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client;
    GetClientRect(panel, &client);
    const HDC dc = GetDC(panel);
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(dc, 1, client.bottom - 2), RGB(0xD4, 0xD0, 0xC8));
    ReleaseDC(panel, dc);
  }
}

TEST_F(Form1Test, TabVisitsTheControlsInTheirTabOrder) {
  const std::vector<std::string> order = {"sequence2", "sequence3", "sequence4", "sequence5", "sequence1",
                                          "sequence6", "Edit1",     "Edit2",     "Button1"};
  HWND current = nullptr;
  for (std::size_t i = 0; i <= order.size(); ++i) {
    current = GetNextDlgTabItem(Form(), current, FALSE);
    EXPECT_EQ(NameOf(current), order[i % order.size()]) << "forward step " << i;
  }
  current = Handle("sequence2");
  for (std::size_t i = order.size(); i-- > 0;) {
    current = GetNextDlgTabItem(Form(), current, TRUE);
    EXPECT_EQ(NameOf(current), order[i]) << "backward to " << i;
  }
}

TEST_F(Form1Test, StartsOnTheFirstStopWithNoOptionChecked) {
  EXPECT_EQ(NameOf(GetFocus()), "sequence2");
  for (auto* option : {form_->sequence1, form_->sequence2, form_->sequence3, form_->sequence4,
                       form_->sequence5, form_->sequence6}) {
    EXPECT_FALSE(option->Checked()) << option->Name();
  }
}

TEST_F(Form1Test, TabKeyMovesIntoTheNextPanel) {
  SetFocus(Handle("sequence6"));
  DialogKey(VK_TAB);
  EXPECT_EQ(NameOf(GetFocus()), "Edit1");
  DialogKey(VK_TAB);
  EXPECT_EQ(NameOf(GetFocus()), "Edit2");
}

std::vector<std::string> CheckedOptions(const TForm1& form) {
  std::vector<std::string> checked;
  for (auto* option : {form.sequence1, form.sequence2, form.sequence3, form.sequence4, form.sequence5,
                       form.sequence6}) {
    if (option->Checked()) checked.push_back(option->Name());
  }
  return checked;
}

TEST_F(Form1Test, OptionsAreExclusiveHoweverChecked) {
  using Names = std::vector<std::string>;
  SendMessageW(Handle("sequence3"), BM_CLICK, 0, 0);
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence3"});
  SendMessageW(Handle("sequence5"), BM_CLICK, 0, 0);
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence5"});
  form_->sequence1->SetChecked(true);
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence1"});
  form_->sequence1->SetChecked(false);
  EXPECT_EQ(CheckedOptions(*form_), Names{});

  // Space checks the focused option; an arrow moves to the next one and checks it.
  SetFocus(Handle("sequence4"));
  SendMessageW(Handle("sequence4"), WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(Handle("sequence4"), WM_KEYUP, VK_SPACE, 0xC0000001);
  Pump();
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence4"});
  DialogKey(VK_DOWN);
  EXPECT_EQ(NameOf(GetFocus()), "sequence5");
  EXPECT_EQ(CheckedOptions(*form_), Names{"sequence5"});
}

TEST_F(Form1Test, CalculWritesTheRemainderOfTheCheckedGenerator) {
  const HWND button = Handle("Button1");
  SendMessageW(button, BM_CLICK, 0, 0);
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

// --- The input field's filter ----------------------------------------------------

void PutOnClipboard(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* copy = static_cast<wchar_t*>(GlobalLock(data));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
  GlobalUnlock(data);
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();
}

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
      {L"1001\r\n0001", "1001\r\n0001"},  // kept whole, not cut at the line's end
  };
  const HWND edit = Handle("Edit1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    form_->Edit1->SetText("10010001");
    PutOnClipboard(c.clipboard);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(form_->Edit1->Text(), c.expect);
  }
}

TEST_F(Form1Test, ForeignTextFromOutsideIsRefused) {
  const HWND edit = Handle("Edit1");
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

TEST_F(Form1Test, FieldsHoldEveryByteAndAnyLength) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  form_->Edit1->SetText(all);
  EXPECT_EQ(form_->Edit1->Text(), all);

  // EDIT's own limit would stop at 30000 characters, typed or set.
  const HWND edit = Handle("Edit1");
  constexpr std::size_t kLong = 30001;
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
  PostMessageW(Handle("Button1"), BM_CLICK, 0, 0);
  try {
    forms::native::Run(form_->Native());
    ADD_FAILURE() << "Run() returned normally";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "from the handler");
  }
  EXPECT_TRUE(IsWindow(Form())) << "the window stays for the error box";
}

TEST_F(Form1Test, ClosingTheMainFormEndsRun) {
  PostMessageW(Form(), WM_CLOSE, 0, 0);
  forms::native::Run(form_->Native());
  EXPECT_FALSE(IsWindow(Form()));
}

// --- Message boxes --------------------------------------------------------------

struct SeenBox {
  std::wstring caption, text;
  bool icon = false;
};
SeenBox seen_box;

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM) {
  const LONG style = GetWindowLongW(child, GWL_STYLE);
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
  if (lstrcmpW(class_name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  seen_box.caption = TextOf(window);
  EnumChildWindows(window, ReadBoxChild, 0);
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

// Reads the box that is up, then dismisses it as OK would.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), FindBox, 0);
  if (!seen_box.caption.empty()) KillTimer(nullptr, timer);
}

TEST(MessageBoxes, ShowsTheTextWithTheSystemTitleOrItsOwn) {
  forms::native::Initialize();
  struct Case {
    std::string text, caption;
    forms::native::MessageIcon icon;
    std::wstring seen_caption, seen_text;
  };
  const Case cases[] = {
      {"mauvaise saisie pas un multiple de 4", "", forms::native::MessageIcon::kPlain, L"Error",
       L"mauvaise saisie pas un multiple de 4"},
      {"\xE9t\xE9 \x80", "vorelk", forms::native::MessageIcon::kError, L"vorelk", L"\u00e9t\u00e9 \u20ac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    seen_box = {};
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
  EXPECT_TRUE(GetIconInfo(icon, &parts));
  BITMAP bitmap{};
  GetObjectW(parts.hbmColor, sizeof bitmap, &bitmap);
  *size = bitmap.bmWidth;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = bitmap.bmWidth;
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
  const TForm1 before(nullptr);
  // Black all round, red, green and blue quarters inside: a swapped channel shows.
  forms::TIcon icon{{{{0, 0, 0}, {0xFF, 0, 0}, {0, 0x80, 0}, {0, 0, 0xFF}, {0x12, 0x34, 0x56}}}, {}};
  static std::string rows[forms::TIcon::kSize];
  for (int y = 0; y < forms::TIcon::kSize; ++y) {
    for (int x = 0; x < forms::TIcon::kSize; ++x) {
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
      const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * size + x)] & 0xFFFFFF; };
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
  KillTimer(nullptr, timer);
  watchdog_fired = true;
  PostQuitMessage(99);
}

TEST_F(Form1Test, ARefusedInputEndsRunWithStatusZeroOnceTheBoxIsDismissed) {
  form_->Edit1->SetText("100");
  form_->Edit2->SetText("left over");
  seen_box = {};
  watchdog_fired = false;
  PostMessageW(Handle("Button1"), BM_CLICK, 0, 0);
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

TEST_F(Form1Test, TerminateEndsRunWithItsStatus) {
  // Asked outside the loop: the next Run returns at once.
  forms::Application->Terminate(5);
  EXPECT_EQ(forms::native::Run(form_->Native()), 5);

  // Asked from a handler: Run returns once the handler is done.
  bool handler_done = false;
  form_->Button1->OnClick = [&](forms::TObject*) {
    forms::Application->Terminate(3);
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

}  // namespace

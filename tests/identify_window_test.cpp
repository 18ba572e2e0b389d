/* identify_window_test.cpp -- the « Quel CRC ? » window on FLTK, typed into and read as a person would */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "forms/application.h"
#include "forms/fltk/backend.h"
#include "forms/text.h"
#include "tests/gui_driver.h"
#include "window/form1.h"
#include "window/form_identify.h"

namespace {

using forms::fltk::WidgetOf;

std::string Utf8(const std::string& ansi) { return forms::Utf8FromAnsi(ansi); }

class IdentifyWindowTest : public ::testing::Test {
 protected:
  // The main window stands behind, as in the program.
  static void SetUpTestSuite() {
    forms::Application->Initialize();
    forms::Application->CreateForm(main_);
    gui::ShowAndWait(*WidgetOf(*main_).as_window());
  }

  // Opens the window on `input` and waits until it is on screen.
  static TFormIdentify& Open(const std::string& input) {
    // The window before is closed first: the new one may take its place in memory.
    if (TFormIdentify* before = FormIdentify()) {
      before->Close();
      gui::WaitFor([&] { return !WidgetOf(*before).as_window()->shown(); });
    }
    TFormIdentify& form = OpenFormIdentify(input);
    gui::WaitFor([&] { return WidgetOf(form).as_window()->shown() != 0; });
    gui::Settle();
    return form;
  }

  // Gives `control`'s window the keyboard (there is no window manager to do
  // it), then `control` the focus.
  static void Focus(forms::TControl& control) {
    Fl_Widget& widget = WidgetOf(control);
    gui::GiveKeyboard(*widget.window());
    widget.take_focus();
  }

  // Types `text` (digits, letters and blanks) with real keys into the focused field.
  static void Type(const std::string& text) {
    for (const char c : text) gui::PressKey(static_cast<unsigned char>(c), c >= 'A' && c <= 'Z');
    gui::Settle();
  }

  static std::vector<std::string> ViewLines(const TFormIdentify& form) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < form.ViewAnswer->LineCount(); ++i) lines.push_back(Utf8(form.ViewAnswer->LineText(i)));
    return lines;
  }

  static bool Shows(const TFormIdentify& form, const std::string& line) {
    const std::vector<std::string> lines = ViewLines(form);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  static TForm1* main_;
};

TForm1* IdentifyWindowTest::main_ = nullptr;

TEST_F(IdentifyWindowTest, OpensOnTheMessageItIsGivenWithNothingSearched) {
  TFormIdentify& form = Open("123456789");
  EXPECT_EQ(Utf8(form.Caption()), "Quel CRC ?");
  EXPECT_EQ(form.EditMessage->Text(), "123456789");
  EXPECT_TRUE(form.EditCrc->Text().empty());
  EXPECT_EQ(form.ViewAnswer->LineCount(), 0u);
  EXPECT_TRUE(form.LabelNotice->Caption().empty());
  EXPECT_TRUE(WidgetOf(*main_).as_window()->shown());
}

// Typed with real keys, Return in the CRC field presses « Chercher »; the
// view reads the answer. Return in the message field does too.
TEST_F(IdentifyWindowTest, ReturnInEitherFieldSearchesAndTheViewShowsTheAnswer) {
  TFormIdentify& form = Open("123456789");
  Focus(*form.EditCrc);
  Type("2189");
  ASSERT_EQ(form.EditCrc->Text(), "2189");
  gui::PressKey(XK_Return);
  ASSERT_TRUE(gui::WaitFor([&] { return form.ViewAnswer->LineCount() > 0; }, 3.0));
  EXPECT_EQ(ViewLines(form).front(), "message lu comme texte : 9 caractères de 8 bits (72 bits)");
  EXPECT_TRUE(Shows(form, "CRC-16/KERMIT : 0x2189")) << ::testing::PrintToString(ViewLines(form));
  EXPECT_EQ(Utf8(form.LabelNotice->Caption()), "0x2189 : 1 réponse");
  // The view's copy key takes the whole answer, not its current line alone.
  ASSERT_TRUE(form.ViewAnswer->OnCopy);
  EXPECT_EQ(Utf8(form.ViewAnswer->OnCopy()),
            "message lu comme texte : 9 caractères de 8 bits (72 bits)\nCRC-16/KERMIT : 0x2189\n");

  form.EditCrc->SetText("cb f4 39 26");
  Focus(*form.EditMessage);
  gui::PressKey(XK_KP_Enter);
  ASSERT_TRUE(gui::WaitFor([&] { return Shows(form, "CRC-32/ISO-HDLC (Ethernet FCS) : 0xCBF43926"); }, 3.0))
      << ::testing::PrintToString(ViewLines(form));

  // The message as the field holds it now: bits.
  form.EditMessage->SetText("1101");
  form.EditCrc->SetText("0x8921");
  gui::Click(WidgetOf(*form.ButtonSearch));
  ASSERT_TRUE(gui::WaitFor([&] { return ViewLines(form).front() == "message lu comme bits : 4 bits"; }, 3.0));
  EXPECT_FALSE(Shows(form, "CRC-16/KERMIT, octets inversés : 0x8921"));
}

// A megabyte in the message field reaches the search whole.
TEST_F(IdentifyWindowTest, AMegabyteMessageIsSearchedWhole) {
  TFormIdentify& form = Open(std::string(1 << 20, 'A'));
  form.EditCrc->SetText("2189");
  gui::Click(WidgetOf(*form.ButtonSearch));
  ASSERT_TRUE(gui::WaitFor([&] { return form.ViewAnswer->LineCount() > 0; }, 10.0));
  EXPECT_EQ(ViewLines(form).front(), "message lu comme texte : 1048576 caractères de 8 bits (8388608 bits)");
  EXPECT_EQ(form.Session().Input().size(), std::size_t{1} << 20);
}

// A refusal is said on the notice line, in its own colour, and the answer
// stays the one found before.
TEST_F(IdentifyWindowTest, ABadCrcIsRefusedOnTheNoticeLineAndTheAnswerStays) {
  TFormIdentify& form = Open("123456789");
  form.EditCrc->SetText("906E");
  gui::Click(WidgetOf(*form.ButtonSearch));
  ASSERT_TRUE(Shows(form, "CRC-16/IBM-SDLC (HDLC, X.25) : 0x906E"));
  const std::vector<std::string> before = ViewLines(form);
  const forms::TColor answer_colour = form.LabelNotice->Font().color;

  for (const char* typed : {"", "9O6E", "123456789"}) {
    SCOPED_TRACE(typed);
    form.EditCrc->SetText(typed);
    gui::Click(WidgetOf(*form.ButtonSearch));
    EXPECT_EQ(form.LabelNotice->Caption(), form.Session().Notice());
    EXPECT_TRUE(form.Session().Refused());
    EXPECT_FALSE(form.LabelNotice->Caption().empty());
    EXPECT_NE(form.LabelNotice->Font().color, answer_colour) << "a refusal has its own colour";
    EXPECT_EQ(ViewLines(form), before);
    EXPECT_EQ(Fl::modal(), nullptr) << "no box";
  }
  EXPECT_TRUE(WidgetOf(form).as_window()->shown());
}

// Opening it again replaces the window, on the new message; closing it
// leaves the main window.
TEST_F(IdentifyWindowTest, OpeningAgainReplacesItAndClosingItEndsNothing) {
  Open("123456789");
  TFormIdentify& again = OpenFormIdentify("abc");
  ASSERT_TRUE(gui::WaitFor([&] { return WidgetOf(again).as_window()->shown() != 0; }));
  EXPECT_EQ(FormIdentify(), &again);
  EXPECT_EQ(again.EditMessage->Text(), "abc");
  int shown = 0;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    shown += w->label() && std::string(w->label()) == "Quel CRC ?";
  }
  EXPECT_EQ(shown, 1);
  again.Close();
  ASSERT_TRUE(gui::WaitFor([&] { return !WidgetOf(again).as_window()->shown(); }));
  gui::Settle();
  EXPECT_TRUE(WidgetOf(*main_).as_window()->shown());
}

// A 1024 x 768 projector at 96 dpi, less a title bar and a task bar; every
// control inside the client area, and Tab reaching each that takes the focus.
TEST_F(IdentifyWindowTest, TheWindowFitsAProjectorAndTabReachesEveryControl) {
  TFormIdentify& form = Open("123456789");
  Fl_Window& window = *WidgetOf(form).as_window();
  EXPECT_LE(window.w() + 16, 1024);
  EXPECT_LE(window.h() + 8 + 31, 700);
  std::vector<Fl_Widget*> stops;
  std::function<void(forms::TControl&)> visit = [&](forms::TControl& control) {
    Fl_Widget& widget = WidgetOf(control);
    const int right = widget.x() + widget.w(), bottom = widget.y() + widget.h();
    EXPECT_TRUE(widget.x() >= 0 && widget.y() >= 0 && right <= window.w() && bottom <= window.h())
        << control.Name() << " lies outside the window";
    if (auto* container = dynamic_cast<forms::TWinControl*>(&control)) {
      for (const auto& child : container->Controls()) visit(*child);
    } else if (control.TabOrder() >= 0) {
      stops.push_back(&widget);
    }
  };
  for (const auto& child : form.Controls()) visit(*child);
  ASSERT_EQ(stops.size(), 4u) << "the two fields, the button and the view";

  Focus(*form.EditMessage);
  std::vector<Fl_Widget*> reached;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    Fl_Widget* focus = Fl::focus();
    // A line view's focus is its drawing area, a child of what the form knows.
    while (focus && std::find(stops.begin(), stops.end(), focus) == stops.end()) focus = focus->parent();
    if (focus) reached.push_back(focus);
    gui::PressKey(XK_Tab);
    gui::Settle();
  }
  for (Fl_Widget* stop : stops) {
    EXPECT_EQ(std::count(reached.begin(), reached.end(), stop), 1)
        << (stop->label() ? stop->label() : "a control without caption") << " reached by Tab";
  }
}

// Grown, the answer takes the width and the height, the message field the
// width; the CRC field and its button stay where they are.
TEST_F(IdentifyWindowTest, GrownTheAnswerTakesTheRoom) {
  TFormIdentify& form = Open("123456789");
  Fl_Window& window = *WidgetOf(form).as_window();
  const forms::TRect view = form.ViewAnswer->BoundsRect(), message = form.EditMessage->BoundsRect();
  const forms::TRect crc = form.EditCrc->BoundsRect(), button = form.ButtonSearch->BoundsRect();
  const forms::TRect notice = form.LabelNotice->BoundsRect();
  window.resize(window.x(), window.y(), window.w() + 200, window.h() + 100);
  gui::Settle();
  EXPECT_EQ(form.ViewAnswer->BoundsRect(), (forms::TRect{view.left, view.top, view.width + 200, view.height + 100}));
  EXPECT_EQ(form.EditMessage->BoundsRect(), (forms::TRect{message.left, message.top, message.width + 200, message.height}));
  EXPECT_EQ(form.EditCrc->BoundsRect(), crc);
  EXPECT_EQ(form.ButtonSearch->BoundsRect(), button);
  EXPECT_EQ(form.LabelNotice->BoundsRect(), (forms::TRect{notice.left, notice.top + 100, notice.width + 200, notice.height}));
}

}  // namespace

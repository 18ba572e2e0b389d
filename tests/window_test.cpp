/* window_test.cpp -- the main window on FLTK: its layout, its keys and its one action */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "forms/application.h"
#include "forms/fltk/backend.h"
#include "forms/text.h"
#include "tests/gui_driver.h"
#include "tests/layout_boxes.h"
#include "window/form1.h"

namespace {

using forms::fltk::WidgetOf;

Fl_Color FlColor(forms::TColor c) { return fl_rgb_color(c.red, c.green, c.blue); }

// The density the test's X server publishes (VORELK_TEST_DPI), 96 when none.
double TestDpi() {
  // The variable must hold a plain number: strtod turns text it cannot read into 0, and every
  // expected size would then be 0.
  const char* dpi = std::getenv("VORELK_TEST_DPI");
  return dpi ? std::strtod(dpi, nullptr) : 96.0;
}

int Scaled(int layout_pixels) {
  // Rounds to the nearest pixel, halves away from zero: at 120 dpi, 523 gives 653.75 and so 654,
  // and 453 gives 566.25 and so 566.
  return static_cast<int>(std::lround(layout_pixels * TestDpi() / 96.0));
}


// One form and one window serve the whole suite. SetUp puts back only the options and the two
// edits, so a case that changes anything else, such as bounds or a handler, must restore it before
// it ends.
class WindowTest : public ::testing::Test {
 protected:
  // The order matters: the application is initialised before it creates the form, and the window
  // is shown before any case measures it or sends it keys and clicks.
  static void SetUpTestSuite() {
    forms::Application->Initialize();
    // The application owns the window, as in the program, so that its Run drives it.
    forms::Application->CreateForm(form_);
    gui::ShowAndWait(*Window());
  }

  void SetUp() override {
    // Each case starts from the window as it opens.
    for (auto* option : Options()) option->SetChecked(false);
    form_->Edit1->SetText("10010001");
    form_->Edit2->Clear();
  }

  static Fl_Window* Window() { return WidgetOf(*form_).as_window(); }
  static std::array<forms::TRadioButton*, 6> Options() {
    return {form_->sequence1, form_->sequence2, form_->sequence3,
            form_->sequence4, form_->sequence5, form_->sequence6};
  }
  // Reads Edit2 straight after the click, so it counts on the handler having run by the time
  // gui::Click returns.
  static std::string PressCalcul() {
    gui::Click(WidgetOf(*form_->Button1));
    return form_->Edit2->Text();
  }

  // Static because GoogleTest builds a new fixture object for each case, while the form has to
  // outlive them all.
  static TForm1* form_;
};

TForm1* WindowTest::form_ = nullptr;

// --- Layout -------------------------------------------------------------------

TEST_F(WindowTest, WindowHasTheClassicClientAreaAtItsPlace) {
  const forms::TFormLayout& layout = Form1Layout();
  Fl_Window* window = Window();
  // Outer 531 x 480 less a 4-pixel border all round and a 19-pixel title bar.
  EXPECT_DOUBLE_EQ(forms::fltk::Scale(), TestDpi() / 96.0) << "the density comes from Xft.dpi";
  EXPECT_EQ(window->w(), Scaled(523));
  EXPECT_EQ(window->h(), Scaled(453));
  // The layout's bounds are those of the outer window, so the client area starts 4 pixels in from
  // the left and 4 + 19 = 23 down from the top, added before scaling.
  EXPECT_EQ(window->x_root(), Scaled(layout.bounds.left + 4));
  EXPECT_EQ(window->y_root(), Scaled(layout.bounds.top + 23));
  EXPECT_STREQ(window->label(), "VORELK");
  EXPECT_EQ(window->color(), FlColor(forms::clBtnFace));
}

TEST_F(WindowTest, EachMemberHoldsTheControlOfItsName) {
  const std::pair<const forms::TControl*, const char*> members[] = {
      {form_->Panel1, "Panel1"},       {form_->Panel2, "Panel2"},       {form_->Panel3, "Panel3"},
      {form_->Panel4, "Panel4"},       {form_->Label1, "Label1"},       {form_->Label2, "Label2"},
      {form_->Label3, "Label3"},       {form_->Label4, "Label4"},       {form_->sequence1, "sequence1"},
      {form_->sequence2, "sequence2"}, {form_->sequence3, "sequence3"}, {form_->sequence4, "sequence4"},
      {form_->sequence5, "sequence5"}, {form_->sequence6, "sequence6"}, {form_->Edit1, "Edit1"},
      {form_->Edit2, "Edit2"},         {form_->Button1, "Button1"},
  };
  // Compares the table with the layout, so a control added to the layout fails here until it gets
  // an entry above.
  EXPECT_EQ(std::size(members), Form1Layout().controls.size()) << "a row without its member";
  for (const auto& [control, name] : members) {
    SCOPED_TRACE(name);
    EXPECT_EQ(control, form_->FindControl(name));
  }
}

TEST_F(WindowTest, EveryControlMatchesItsLayoutRow) {
  const forms::TFormLayout& layout = Form1Layout();
  const auto boxes = LayoutBoxes();

  for (const auto& row : layout.controls) {
    SCOPED_TRACE(std::string(row.name));
    forms::TControl* control = form_->FindControl(row.name);
    const Fl_Widget& widget = WidgetOf(*control);

    // Geometry: the layout is relative to the parent's client area, FLTK to the
    // window, and each edge meets the screen's density on its own.
    const LayoutBox& box = boxes.at(row.name);
    EXPECT_EQ(widget.x(), Scaled(box.left));
    EXPECT_EQ(widget.y(), Scaled(box.top));
    // Right and bottom edges are compared rather than sizes, as a scaled size can differ: at 120
    // dpi, edges at 1 and 2 land on 1 and 3, two pixels apart, while a width of 1 scales to 1.
    EXPECT_EQ(widget.x() + widget.w(), Scaled(box.right));
    EXPECT_EQ(widget.y() + widget.h(), Scaled(box.bottom));
    // A row directly on the form has an empty parent, so the form is mapped to an empty string
    // instead of its own name.
    const std::string parent_name =
        control->Parent() == form_ ? std::string() : control->Parent()->Name();
    EXPECT_EQ(parent_name, row.parent);

    // Text and font: a control without its own font takes the window's.
    const forms::TFont& font = row.font ? *row.font : layout.font;
    if (row.kind == forms::TControlKind::Edit) {
      // The cast is unchecked; it rests on the row's kind being Edit.
      const auto& field = static_cast<const Fl_Input&>(widget);
      // Holds because SetUp has just put the edits back to their opening texts, which are the
      // captions in their rows.
      EXPECT_EQ(std::string(field.value()), row.caption);
      // The layout gives font heights as negative numbers, hence the minus: a height of -13 would
      // be 13 pixels at 96 dpi and 16 at 120.
      EXPECT_EQ(field.textsize(), Scaled(-font.height));
      EXPECT_EQ(field.textcolor(), FlColor(font.color));
      EXPECT_EQ(field.textfont(), forms::fltk::kSansFont);
    } else if (row.kind == forms::TControlKind::Panel) {
      EXPECT_TRUE(!widget.label() || !*widget.label()) << "no caption";
      EXPECT_EQ(widget.box(), FL_THIN_UP_BOX) << "a raised panel";
    } else {
      // Stops the case on a null label, from which the std::string below could not be built.
      ASSERT_NE(widget.label(), nullptr);
      EXPECT_EQ(std::string(widget.label()), row.caption);
      EXPECT_EQ(widget.labelsize(), Scaled(-font.height));
      EXPECT_EQ(widget.labelcolor(), FlColor(font.color));
      EXPECT_EQ(widget.labelfont(), forms::fltk::kSansFont);
    }
  }
}

TEST_F(WindowTest, AMovedPanelTakesItsControlsToTheirScaledEdges) {
  // An odd step: at 120 or 144 dpi the children's edges round differently there.
  const forms::TRect home = form_->Panel1->BoundsRect();
  // The expected edges are added up in layout pixels and scaled once. At 120 dpi an edge going
  // from 9 to 10 moves from 11 to 13, but one going from 10 to 11 moves from 13 to 14, so shifting
  // all the widgets by one amount would not do.
  form_->Panel1->SetBounds({home.left + 1, home.top + 1, home.width, home.height});
  for (const auto* option : {form_->sequence1, form_->sequence6}) {
    SCOPED_TRACE(option->Name());
    const Fl_Widget& widget = WidgetOf(*option);
    EXPECT_EQ(widget.x(), Scaled(home.left + 1 + option->Left()));
    EXPECT_EQ(widget.y(), Scaled(home.top + 1 + option->Top()));
    EXPECT_EQ(widget.x() + widget.w(), Scaled(home.left + 1 + option->Left() + option->Width()));
    EXPECT_EQ(widget.y() + widget.h(), Scaled(home.top + 1 + option->Top() + option->Height()));
  }
  // Later cases share this window, so the panel goes back; the check after it shows that its
  // controls came back too.
  form_->Panel1->SetBounds(home);
  EXPECT_EQ(WidgetOf(*form_->sequence1).x(), Scaled(home.left + form_->sequence1->Left()));
}

TEST_F(WindowTest, ScalingKeepsEveryControlInsideItsPanelAndApartFromItsNeighbours) {
  const Fl_Window* window = Window();
  // Widgets already visited, grouped by parent, with null standing for the window. Each one is
  // compared with the siblings before it, so each pair is tested once.
  std::map<const Fl_Widget*, std::vector<const Fl_Widget*>> siblings;
  for (const auto& row : Form1Layout().controls) {
    const Fl_Widget* widget = &WidgetOf(*form_->FindControl(row.name));
    const Fl_Widget* parent = row.parent.empty() ? nullptr : &WidgetOf(*form_->FindControl(row.parent));
    SCOPED_TRACE(std::string(row.name));
    // FLTK positions are relative to the window, so a control directly on it is bounded from 0,
    // while one in a panel is bounded from the panel's own x and y.
    const int left = parent ? parent->x() : 0, top = parent ? parent->y() : 0;
    const int right = parent ? parent->x() + parent->w() : window->w();
    const int bottom = parent ? parent->y() + parent->h() : window->h();
    EXPECT_GE(widget->x(), left);
    EXPECT_GE(widget->y(), top);
    EXPECT_LE(widget->x() + widget->w(), right);
    EXPECT_LE(widget->y() + widget->h(), bottom);
    for (const Fl_Widget* other : siblings[parent]) {
      // Touching counts as apart: a widget that ends at x 100 and another that starts at 100 share
      // no pixel.
      const bool apart = widget->x() + widget->w() <= other->x() || other->x() + other->w() <= widget->x() ||
                         widget->y() + widget->h() <= other->y() || other->y() + other->h() <= widget->y();
      EXPECT_TRUE(apart) << "overlaps " << (other->label() ? other->label() : "a panel");
    }
    siblings[parent].push_back(widget);
  }
}

TEST_F(WindowTest, CaptionsKeepTheirAccentsAndRunsOfBlanks) {
  // Captions are Windows-1252 bytes, where é is the single byte E9; the FLTK label checked below
  // is UTF-8, where it takes two.
  EXPECT_EQ(form_->Label1->Caption(), "g\xE9n\xE9rateur de CRC");
  EXPECT_EQ(form_->Label4->Caption(), "R\xE9sultat");
  EXPECT_STREQ(WidgetOf(*form_->Label4).label(), "Résultat");
  EXPECT_EQ(form_->sequence6->Caption(), "CAN             g(x)= x15+x14+x10+x8+x7+x4+x3+1");
  EXPECT_EQ(form_->Button1->Caption(), "calcul");
}

TEST_F(WindowTest, OpensWithTheStartUpInputAndNoOptionChecked) {
  for (auto* option : Options()) EXPECT_FALSE(option->Checked()) << option->Name();
  EXPECT_EQ(form_->Edit1->Text(), "10010001");
  EXPECT_EQ(form_->Edit2->Text(), "");
}

// --- Keys and options --------------------------------------------------------------

TEST_F(WindowTest, TabVisitsTheControlsInTheirTabOrder) {
  // The order is not that of the names: sequence1 comes fifth. sequence2 stands at both ends to
  // show that Tab wraps round after Button1.
  const std::vector<forms::TControl*> expected = {
      form_->sequence2, form_->sequence3, form_->sequence4, form_->sequence5,
      form_->sequence1, form_->sequence6, form_->Edit1,     form_->Edit2,
      form_->Button1,   form_->sequence2};
  WidgetOf(*form_->Button1).take_focus();
  for (forms::TControl* next : expected) {
    SCOPED_TRACE(next->Name());
    gui::PressKey(XK_Tab);
    EXPECT_EQ(Fl::focus(), &WidgetOf(*next));
  }
  // The loop leaves the focus on sequence2, so one step back must wrap the other way, to Button1.
  gui::PressKey(XK_Tab, /*shift=*/true);
  EXPECT_EQ(Fl::focus(), &WidgetOf(*form_->Button1));
}

TEST_F(WindowTest, CheckingAnOptionClearsTheOthers) {
  for (auto* clicked : {form_->sequence3, form_->sequence5, form_->sequence1}) {
    SCOPED_TRACE(clicked->Name());
    gui::Click(WidgetOf(*clicked));
    // All six are looked at after each click, so an option left checked from the click before is
    // caught as well.
    for (auto* option : Options()) EXPECT_EQ(option->Checked(), option == clicked) << option->Name();
  }
}

// --- The action ----------------------------------------------------------------------

TEST_F(WindowTest, CalculGivesEachGeneratorsRemainderOfTheStartUpInput) {
  // With no option checked the result is sequence1's, the last row below. The digits follow the
  // generator's degree: 16, 12, 24, 32 or 15. A blank follows only a full group of four, so
  // sequence6's 15 digits end in 101 with none.
  EXPECT_EQ(PressCalcul(), "1001 0011 1001 1000 ");
  const std::pair<forms::TRadioButton*, const char*> cases[] = {
      {form_->sequence2, "1000 0011 0110 0101 "},
      {form_->sequence3, "1101 1010 1111 "},
      {form_->sequence4, "0100 1001 1011 1011 1110 0000 "},
      {form_->sequence5, "0010 0001 1101 1100 0010 0110 0010 1001 "},
      {form_->sequence6, "1001 0100 0011 101"},
      {form_->sequence1, "1001 0011 1001 1000 "},
  };
  for (const auto& [option, result] : cases) {
    SCOPED_TRACE(option->Name());
    gui::Click(WidgetOf(*option));
    EXPECT_EQ(PressCalcul(), result);
  }
}

TEST_F(WindowTest, CalculReplacesTheResultAndReadsTextInputs) {
  form_->Edit2->SetText("typed by hand");
  EXPECT_EQ(PressCalcul(), "1001 0011 1001 1000 ");
  EXPECT_EQ(PressCalcul(), "1001 0011 1001 1000 ") << "not the text twice";

  // Text that is not binary is taken by its character codes: the bytes 41 42 43 44, followed by 16
  // zero bits, leave the remainder 0x3B3A, which is 0011 1011 0011 1010.
  form_->Edit1->SetText("ABCD");
  EXPECT_EQ(PressCalcul(), "0011 1011 0011 1010 ");
  // An empty input has length 0, a multiple of 4, so it is accepted and gives a remainder of zeros
  // instead of the refusal's box.
  form_->Edit1->Clear();
  EXPECT_EQ(PressCalcul(), "0000 0000 0000 0000 ");
}

TEST_F(WindowTest, SpaceOnTheFocusedButtonCalculates) {
  // SetUp has emptied Edit2, so a result there can only come from this key press.
  WidgetOf(*form_->Button1).take_focus();
  gui::PressKey(XK_space);
  EXPECT_EQ(form_->Edit2->Text(), "1001 0011 1001 1000 ");
}

// --- Ending the program ------------------------------------------------------------

// A press of calcul from inside the application's loop, as the user's would come.
void PressCalculInTheLoop(void* form) {
  // The pointer must be the TForm1 given to add_timeout, as a cast from void* checks nothing. The
  // click is not settled here because this runs inside a loop that is already handling events.
  gui::Click(WidgetOf(*static_cast<TForm1*>(form)->Button1), /*settle=*/false);
}

// Ends a loop that nothing else ended, so that a fault fails the check instead
// of hanging it.
void Watchdog(void* fired) {
  *static_cast<bool*>(fired) = true;
  // The box goes first, since it runs a loop of its own inside the application's. Status 99 is
  // none that the cases expect, so the status check fails along with the flag.
  if (Fl_Window* box = Fl::modal()) box->hide();
  forms::Application->Terminate(99);
}

// Shared between a case and the timeouts that fill it, so it must outlive them. The text stays
// empty when no box was read.
struct BoxAnswer {
  std::string text;
  bool dismissed = false;
  int looks_left = 200;  // 10 seconds
};

// Reads the message box and dismisses it with Return, from inside the box's own
// loop; until the box is up it looks again a little later.
void AnswerBox(void* data) {
  auto* answer = static_cast<BoxAnswer*>(data);
  Fl_Window* box = Fl::modal();
  if (!box || !box->visible()) {
    // 200 looks 0.05 seconds apart make the 10 seconds; when they run out the timer is not set
    // again and dismissed stays false.
    if (--answer->looks_left > 0) Fl::repeat_timeout(0.05, AnswerBox, data);
    return;
  }
  for (int i = 0; i < box->children(); ++i) {
    const Fl_Widget* child = box->child(i);
    // Buttons are skipped so that their captions are not taken for the message; if several other
    // children have labels, the last one wins.
    if (!dynamic_cast<const Fl_Button*>(child) && child->label()) answer->text = child->label();
  }
  gui::PressKey(XK_Return);
  answer->dismissed = true;
}

TEST_F(WindowTest, ARefusedInputEndsRunWithStatusZeroOnceTheBoxIsDismissed) {
  form_->Edit1->SetText("100");
  form_->Edit2->SetText("left over");
  BoxAnswer answer;
  bool watchdog_fired = false;
  // The press comes from a timeout because Run blocks. Once the box's loop is running, AnswerBox's
  // timer fires inside it, and Run can return only after the box is gone.
  Fl::add_timeout(0.1, PressCalculInTheLoop, form_);
  Fl::add_timeout(0.1, AnswerBox, &answer);
  Fl::add_timeout(10.0, Watchdog, &watchdog_fired);
  const int status = forms::Application->Run();
  // Both timers hold addresses of locals. Left set, they could fire in a later case's loop and
  // write to variables that no longer exist.
  Fl::remove_timeout(AnswerBox, &answer);
  Fl::remove_timeout(Watchdog, &watchdog_fired);

  EXPECT_FALSE(watchdog_fired);
  EXPECT_TRUE(answer.dismissed);
  EXPECT_EQ(answer.text, "mauvaise saisie pas un multiple de 4");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(form_->Edit2->Text(), "") << "cleared, and nothing computed";
  EXPECT_TRUE(Window()->shown()) << "the window is the application's to destroy, later";
}

TEST_F(WindowTest, TerminateEndsRunWithItsStatus) {
  // Asked outside the loop: the next Run returns at once.
  forms::Application->Terminate(5);
  EXPECT_EQ(forms::Application->Run(), 5);

  // Asked from a handler: Run returns once the handler is done, and only then.
  const forms::TNotifyEvent calcul = form_->Button1->OnClick;
  // Set after Terminate in the handler, so it proves that Terminate returns to its caller and does
  // not end the program on the spot.
  bool handler_done = false;
  form_->Button1->OnClick = [&](forms::TObject*) {
    forms::Application->Terminate(3);
    handler_done = true;
  };
  bool watchdog_fired = false;
  Fl::add_timeout(0.1, PressCalculInTheLoop, form_);
  Fl::add_timeout(10.0, Watchdog, &watchdog_fired);
  const int status = forms::Application->Run();
  Fl::remove_timeout(Watchdog, &watchdog_fired);
  // The lambda refers to this case's locals and the button is shared, so calcul's own handler must
  // be back before the case ends.
  form_->Button1->OnClick = calcul;

  EXPECT_FALSE(watchdog_fired);
  EXPECT_TRUE(handler_done);
  // 3 and not 5: the status of the earlier Run does not linger, and Run can be entered again after
  // it has ended.
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(Window()->shown());
}

}  // namespace

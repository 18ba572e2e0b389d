/* division_window_test.cpp -- the « Division pas à pas » window on FLTK, opened from the main window and driven as a person would */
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
#include "window/form_division.h"
#include "window/form_identify.h"

namespace {

using forms::fltk::WidgetOf;

std::string Utf8(const std::string& ansi) { return forms::Utf8FromAnsi(ansi); }

class DivisionWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    forms::Application->Initialize();
    forms::Application->CreateForm(form_);
    gui::ShowAndWait(*WidgetOf(*form_).as_window());
  }

  void SetUp() override {
    form_->Edit1->SetText("10010001");
    form_->Edit2->Clear();
    form_->sequence1->SetChecked(false);
    form_->sequence2->SetChecked(false);
  }

  // Gives `control`'s window the keyboard (there is no window manager to do
  // it), then `control` the focus.
  static void Focus(forms::TControl& control) {
    Fl_Widget& widget = WidgetOf(control);
    gui::GiveKeyboard(*widget.window());
    widget.take_focus();
  }

  // F2 with the focus on `control` of the main window; the division window, once shown.
  static TFormDivision* OpenFrom(forms::TControl& control) {
    // The window before is closed first: the new one may take its place in memory.
    if (TFormDivision* before = form_->DivisionForm()) {
      before->Close();
      gui::WaitFor([&] { return !WidgetOf(*before).as_window()->shown(); });
    }
    Focus(control);
    gui::PressKey(XK_F2);
    gui::WaitFor([&] {
      const TFormDivision* now = form_->DivisionForm();
      return now && WidgetOf(*now).as_window()->shown();
    });
    TFormDivision* division = form_->DivisionForm();
    if (division) gui::Settle();
    return division;
  }

  static std::string StepLine(const TFormDivision& d) { return Utf8(d.LabelStep->Caption()); }

  static TForm1* form_;
};

TForm1* DivisionWindowTest::form_ = nullptr;

TEST_F(DivisionWindowTest, F2OpensOnTheMainWindowsInputAndGeneratorAndLeavesItAsItWas) {
  form_->Edit1->SetText("1101");
  form_->Edit2->SetText("0000 ");
  form_->sequence2->SetChecked(true);  // CRC 16
  for (forms::TControl* from : {static_cast<forms::TControl*>(form_->Edit1),
                                static_cast<forms::TControl*>(form_->Edit2),
                                static_cast<forms::TControl*>(form_->Button1)}) {
    SCOPED_TRACE(from->Name());
    TFormDivision* d = OpenFrom(*from);
    ASSERT_NE(d, nullptr) << "F2 opened nothing";
    EXPECT_EQ(Utf8(d->Caption()), "Division pas à pas");
    EXPECT_EQ(d->EditMessage->Text(), "1101");
    EXPECT_EQ(d->ComboGenerator->ItemIndex(), 1);
    EXPECT_EQ(Utf8(d->ViewSummary->LineCount() ? d->Session().SummaryLine(0) : ""),
              "g(x) = x16 + x15 + x2 + 1");
    EXPECT_EQ(StepLine(*d).rfind("Étape 1/4 : bit de tête 1, quotient 1, XOR g(x)", 0), 0u) << StepLine(*d);
    // The main window is as it was.
    EXPECT_EQ(form_->Edit1->Text(), "1101");
    EXPECT_EQ(form_->Edit2->Text(), "0000 ");
    EXPECT_TRUE(form_->sequence2->Checked());
    EXPECT_TRUE(WidgetOf(*form_).as_window()->shown());
  }
}

// A 1024 x 768 projector at 96 dpi, less a title bar and a task bar: the whole
// window within 1024 x 700, every control inside the client area, and Tab
// reaching every control that takes the focus, each once a round.
TEST_F(DivisionWindowTest, TheWindowFitsAProjectorAndTabReachesEveryControl) {
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  Fl_Window& window = *WidgetOf(*d).as_window();
  // The frame a desktop draws round it: 8 px a side and a 31 px title bar at most.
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
    } else if (control.TabOrder() >= 0 && widget.active_r() && widget.visible_r()) {
      stops.push_back(&widget);
    }
  };
  for (const auto& child : d->Controls()) visit(*child);
  ASSERT_FALSE(stops.empty());

  Focus(*d->EditMessage);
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

TEST_F(DivisionWindowTest, AnInputTheMainWindowWouldRefuseIsDividedAndTheProgramGoesOn) {
  form_->Edit1->SetText("100");
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  bool said = false;
  for (std::size_t i = 0; i < d->Session().SummaryLineCount(); ++i) {
    said = said || Utf8(d->Session().SummaryLine(i)).find("mauvaise saisie pas un multiple de 4") != std::string::npos;
  }
  EXPECT_TRUE(said);
  EXPECT_EQ(d->Session().StepCount(), 3u);
  EXPECT_EQ(Fl::modal(), nullptr) << "no refusal box";
  EXPECT_TRUE(WidgetOf(*form_).as_window()->shown());
}

// The buttons and the division view's keys move the step, and the step line says where.
TEST_F(DivisionWindowTest, ButtonsAndTheViewsKeysMoveTheStepLine) {
  TFormDivision* d = OpenFrom(*form_->Edit1);  // 10010001, CCITT V41: 8 steps
  ASSERT_NE(d, nullptr);
  struct Move {
    const char* what;
    std::function<void()> act;
    std::size_t step;  // from 1, as the line says it
  };
  const auto click = [](forms::TControl* c) { return [c] { gui::Click(WidgetOf(*c)); }; };
  const auto key = [d](unsigned long keysym) {
    return [d, keysym] {
      Focus(*d->ViewDivision);
      gui::PressKey(keysym);
    };
  };
  const Move moves[] = {
      {"Suivante", click(d->ButtonNext), 2},      {"Suivante", click(d->ButtonNext), 3},
      {"Précédente", click(d->ButtonPrevious), 2}, {"Dernière", click(d->ButtonLast), 8},
      {"Première", click(d->ButtonFirst), 1},     {"Down", key(XK_Down), 2},
      {"Down", key(XK_Down), 3},                  {"Up", key(XK_Up), 2},
      {"End", key(XK_End), 8},                    {"Home", key(XK_Home), 1},
      {"Page Down", key(XK_Page_Down), 0},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    move.act();
    gui::Settle();
    if (move.step == 0) {
      EXPECT_GT(d->Session().StepNumber(), 1u);  // a page on, however long the page
    } else {
      EXPECT_EQ(d->Session().StepNumber(), move.step);
      EXPECT_EQ(StepLine(*d).rfind("Étape " + std::to_string(move.step) + "/8 :", 0), 0u) << StepLine(*d);
    }
    EXPECT_EQ(d->ViewDivision->CurrentLine(), d->Session().CurrentLine()) << "the view is on the step";
  }
  // Go to a typed step; one out of range says so and moves nothing.
  d->EditStep->SetText("5");
  gui::Click(WidgetOf(*d->ButtonGoTo));
  EXPECT_EQ(StepLine(*d).rfind("Étape 5/8 :", 0), 0u) << StepLine(*d);
  d->EditStep->SetText("9");
  gui::Click(WidgetOf(*d->ButtonGoTo));
  EXPECT_EQ(StepLine(*d).rfind("Étape 5/8 :", 0), 0u);
  EXPECT_FALSE(d->LabelStepMessage->Caption().empty());
}

TEST_F(DivisionWindowTest, TheReceiverAcceptsTheFrameRefusesAFlippedBitAndMissesAMultipleOfG) {
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Utf8(d->LabelVerdict->Caption()), "reste 0000 0000 0000 0000 : trame acceptée");
  d->EditFlip->SetText("3");
  gui::Click(WidgetOf(*d->ButtonFlip));
  EXPECT_EQ(Utf8(d->LabelVerdict->Caption()).find("trame acceptée"), std::string::npos)
      << Utf8(d->LabelVerdict->Caption());
  gui::Click(WidgetOf(*d->ButtonClearError));
  gui::Click(WidgetOf(*d->ButtonUndetectable));
  EXPECT_NE(Utf8(d->LabelVerdict->Caption()).find("trame acceptée"), std::string::npos);
  EXPECT_FALSE(d->Session().Error().IsZero()) << "the frame is damaged all the same";
  d->EditFlip->SetText("99");
  gui::Click(WidgetOf(*d->ButtonFlip));
  EXPECT_FALSE(d->LabelReceiverMessage->Caption().empty()) << "a position past the frame is refused";
}

TEST_F(DivisionWindowTest, ATypedGeneratorDividesAndAWrongOneIsRefusedWithAMessage) {
  form_->Edit1->SetText("1101011011");
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  d->EditGenerator->SetText("x4 + x + 1");
  Focus(*d->ComboGenerator);
  for (int i = 0; i < 6; ++i) gui::PressKey(XK_Down);
  EXPECT_EQ(d->ComboGenerator->ItemIndex(), DivisionSession::kOtherGenerator);
  EXPECT_EQ(Utf8(d->Session().SummaryLine(0)), "g(x) = x4 + x + 1");
  EXPECT_EQ(d->Session().StepCount(), 10u);
  EXPECT_TRUE(d->LabelGeneratorMessage->Caption().empty());

  d->EditGenerator->SetText("x33 + 1");
  gui::Click(WidgetOf(*d->ButtonDivide));
  EXPECT_FALSE(d->LabelGeneratorMessage->Caption().empty());
  EXPECT_EQ(Utf8(d->Session().SummaryLine(0)), "g(x) = x4 + x + 1") << "the division stays as it was";
}

// Typing in « autre » picks it; Return in the field divides by it, without the list touched.
TEST_F(DivisionWindowTest, TypingAGeneratorPicksAutreAndReturnDividesByIt) {
  form_->Edit1->SetText("1101011011");
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  Focus(*d->EditGenerator);
  for (const unsigned long key : {XK_1, XK_0, XK_0, XK_1, XK_1}) gui::PressKey(key);
  gui::Settle();
  EXPECT_EQ(d->ComboGenerator->ItemIndex(), DivisionSession::kOtherGenerator) << "typing is choosing « autre »";
  gui::PressKey(XK_Return);
  gui::Settle();
  EXPECT_EQ(Utf8(d->Session().SummaryLine(0)), "g(x) = x4 + x + 1");
  EXPECT_EQ(d->Session().StepCount(), 10u);
}

// Return in each field presses its button, with what the field holds.
TEST_F(DivisionWindowTest, ReturnInEachFieldPressesItsButton) {
  form_->Edit1->SetText("10010001");
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  struct Case {
    forms::TEdit* field;
    const char* text;
    std::function<bool()> pressed;
  };
  const Case cases[] = {
      {d->EditStep, "5", [d] { return d->Session().StepNumber() == 5; }},
      {d->EditFlip, "3", [d] { return !d->Session().Error().IsZero(); }},
      {d->EditPattern, "0000 0000 0000 0000 0000 0011",
       [d] { return Utf8(d->LabelVerdict->Caption()).find("trame acceptée") == std::string::npos; }},
      {d->EditMessage, "1101", [d] { return d->Session().StepCount() == 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field->Name());
    c.field->SetText(c.text);
    Focus(*c.field);
    gui::PressKey(XK_KP_Enter);
    EXPECT_TRUE(gui::WaitFor(c.pressed, 2.0));
  }
  d->EditBurstPosition->SetText("2");
  d->EditBurstLength->SetText("3");
  Focus(*d->EditBurstLength);
  gui::PressKey(XK_Return);
  EXPECT_TRUE(gui::WaitFor([d] { return d->Session().Error().ToBitString().find("111") == 1; }, 2.0));
}

// « Variante » by the keyboard: a catalogued row divides at once; « paramètres
// libres » enables its fields and boxes, Return in a field divides with them,
// and a refused value leaves the division as it was; a new generator goes
// back to the textbook division with its fields disabled again.
TEST_F(DivisionWindowTest, TheVariantsRowPicksAVariantOrTakesFreeParameters) {
  form_->Edit1->SetText("123456789");
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  const auto crc_line = [d] {
    const DivisionSession& s = d->Session();
    const std::size_t lines = s.LineCount(DivisionSession::View::kDivision);
    return lines < 2 ? std::string() : Utf8(s.Line(DivisionSession::View::kDivision, lines - 2));
  };
  for (forms::TControl* free : std::initializer_list<forms::TControl*>{d->EditInit, d->EditXorout, d->CheckRefin,
                                                                       d->CheckRefout}) {
    EXPECT_FALSE(WidgetOf(*free).active_r()) << free->Name();
  }
  Focus(*d->ComboVariant);
  gui::PressKey(XK_Down);  // CRC-16/KERMIT
  EXPECT_TRUE(gui::WaitFor([&] { return crc_line() == "CRC = 0x2189"; }, 2.0)) << crc_line();
  for (int i = 0; i < 3; ++i) gui::PressKey(XK_Down);  // « paramètres libres »
  EXPECT_TRUE(gui::WaitFor([&] { return WidgetOf(*d->EditInit).active_r(); }, 2.0));
  EXPECT_TRUE(WidgetOf(*d->CheckRefout).active_r());
  EXPECT_EQ(crc_line(), "CRC = 0x31C3") << "the fields start at 0: the textbook's arithmetic";

  d->EditInit->SetText("FFFF");
  d->EditXorout->SetText("0xffff");
  gui::Click(WidgetOf(*d->CheckRefin));
  gui::Click(WidgetOf(*d->CheckRefout));
  Focus(*d->EditXorout);
  gui::PressKey(XK_Return);
  EXPECT_TRUE(gui::WaitFor([&] { return crc_line() == "CRC = 0x906E"; }, 2.0)) << crc_line();
  EXPECT_EQ(Utf8(d->LabelVerdict->Caption()), "résidu 0xF0B8 attendu : trame acceptée");

  d->EditInit->SetText("10000");
  Focus(*d->EditInit);
  gui::PressKey(XK_Return);
  EXPECT_TRUE(gui::WaitFor([&] { return !d->LabelGeneratorMessage->Caption().empty(); }, 2.0));
  EXPECT_EQ(Utf8(d->LabelGeneratorMessage->Caption()), "init : « 10000 » ne tient pas sur 16 bits");
  EXPECT_EQ(crc_line(), "CRC = 0x906E") << "the division stays as it was";

  Focus(*d->ComboGenerator);
  gui::PressKey(XK_Down);
  EXPECT_TRUE(gui::WaitFor([&] { return d->ComboVariant->ItemIndex() == 0 && !WidgetOf(*d->EditInit).active_r(); },
                           2.0));
  EXPECT_EQ(Utf8(d->Session().VariantItems()[0]), "division du manuel (CRC-16/UMTS)");
}

// « Quel CRC ?… » by Space opens « Quel CRC ? » on the message as the field
// holds it (typed since the last division), and the division window stays.
TEST_F(DivisionWindowTest, QuelCrcOpensTheIdentifyWindowOnTheMessageAsTyped) {
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  d->EditMessage->SetText("123456789");
  Focus(*d->ButtonIdentify);
  gui::PressKey(XK_space);
  ASSERT_TRUE(gui::WaitFor([] { return FormIdentify() && WidgetOf(*FormIdentify()).as_window()->shown(); }));
  TFormIdentify& identify = *FormIdentify();
  EXPECT_EQ(identify.EditMessage->Text(), "123456789");
  EXPECT_EQ(d->Session().Input(), "10010001");
  identify.EditCrc->SetText("2189");
  identify.ButtonSearch->OnClick(identify.ButtonSearch);
  const std::vector<std::string> lines = identify.Session().AnswerLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CRC-16/KERMIT : 0x2189"), lines.end());
  identify.Close();
  ASSERT_TRUE(gui::WaitFor([&] { return !WidgetOf(identify).as_window()->shown(); }));
  EXPECT_TRUE(WidgetOf(*d).as_window()->shown());
}

TEST_F(DivisionWindowTest, TheExerciseAsksTheBitAndTheRemainderAndLetsTheStudentTryAgain) {
  form_->Edit1->SetText("1101011011");
  form_->sequence1->SetChecked(true);
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  gui::Click(WidgetOf(*d->CheckExercise));
  ASSERT_TRUE(d->Session().Exercise());
  EXPECT_FALSE(d->CheckCompact->Enabled()) << "the compact layout waits for the exercise's end";
  gui::Click(WidgetOf(*d->ButtonNext));
  EXPECT_EQ(d->Session().StepNumber(), 1u) << "the step waits for its answer";
  EXPECT_FALSE(d->LabelStepMessage->Caption().empty()) << "Suivante says why it does not move";

  // A wrong remainder: « faux », and the student tries again on the same step.
  d->EditAnswerBit->SetText("1");
  d->EditAnswer->SetText("1111111111111111");
  gui::Click(WidgetOf(*d->ButtonAnswer));
  EXPECT_EQ(Utf8(d->LabelStepMessage->Caption()).rfind("faux", 0), 0u) << Utf8(d->LabelStepMessage->Caption());
  EXPECT_EQ(d->Session().RevealedSteps(), 0u);

  // 1 1010 1101 1000 0000 XOR 1 0001 0000 0010 0001, worked by hand; Return validates.
  d->EditAnswer->SetText("1011110110100001");
  Focus(*d->EditAnswer);
  gui::PressKey(XK_Return);
  gui::Settle();
  EXPECT_EQ(Utf8(d->LabelStepMessage->Caption()), "juste");
  EXPECT_NE(d->LabelStepMessage->Font().color, d->LabelScore->Font().color) << "« juste » has its own colour";
  EXPECT_TRUE(d->EditAnswer->Text().empty() && d->EditAnswerBit->Text().empty()) << "cleared for the next step";
  EXPECT_EQ(Utf8(d->LabelScore->Caption()).rfind("Score : ", 0), 0u) << Utf8(d->LabelScore->Caption());
  gui::Click(WidgetOf(*d->ButtonNext));
  EXPECT_EQ(d->Session().StepNumber(), 2u);
  gui::Click(WidgetOf(*d->CheckExercise));
  EXPECT_TRUE(d->CheckCompact->Enabled());
}

// Ctrl+plus and Ctrl+minus zoom the views' text; Ctrl+0 brings it back.
TEST_F(DivisionWindowTest, TheZoomKeysChangeTheViewsTextHeight) {
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  const int start = d->ViewDivision->Font().PixelHeight();
  Focus(*d->ViewDivision);
  gui::PressKeyWith(XK_Control_L, XK_KP_Add);
  EXPECT_TRUE(gui::WaitFor([&] { return d->ViewDivision->Font().PixelHeight() > start; }, 2.0));
  EXPECT_EQ(d->ViewReceived->Font().PixelHeight(), d->ViewDivision->Font().PixelHeight());
  gui::PressKeyWith(XK_Control_L, XK_0);
  EXPECT_TRUE(gui::WaitFor([&] { return d->ViewDivision->Font().PixelHeight() == start; }, 2.0));
  gui::PressKeyWith(XK_Control_L, XK_minus);
  EXPECT_TRUE(gui::WaitFor([&] { return d->ViewDivision->Font().PixelHeight() < start; }, 2.0));
}

// The right column's pages: one at a time, Tab going only where one can see.
TEST_F(DivisionWindowTest, ThePagesShowOneAtATimeAndTheRegisterStepsWithTheDivision) {
  form_->Edit1->SetText("1101011011");
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  d->EditGenerator->SetText("10011");
  gui::Click(WidgetOf(*d->ButtonDivide));
  ASSERT_TRUE(gui::WaitFor([&] { return d->Session().StepCount() == 10; }, 2.0));
  EXPECT_TRUE(WidgetOf(*d->ViewReceived).visible_r());
  EXPECT_FALSE(WidgetOf(*d->PictureRegister).visible_r());

  d->ComboPage->SetItemIndex(static_cast<int>(TFormDivision::Page::kRegister));
  d->ComboPage->OnChange(d->ComboPage);
  ASSERT_TRUE(gui::WaitFor([&] { return WidgetOf(*d->PictureRegister).visible_r(); }, 2.0));
  EXPECT_FALSE(WidgetOf(*d->ViewReceived).visible_r());
  EXPECT_FALSE(WidgetOf(*d->ViewAnalysis).visible_r());
  EXPECT_EQ(d->ShownPage(), TFormDivision::Page::kRegister);
  // Step 1 is the augmented register's fifth clock: 1001, the first remainder.
  const auto says = [&](const std::string& text) {
    return Utf8(d->PictureRegister->Description()).find(text) != std::string::npos;
  };
  EXPECT_TRUE(says("Top 5/14 : entre 0, sort 1, registre 1001")) << Utf8(d->PictureRegister->Description());
  EXPECT_TRUE(says("Registre = reste de l'étape 1"));
  EXPECT_FALSE(d->PictureRegister->Drawing().shapes.empty());
  gui::Click(WidgetOf(*d->ButtonNext));
  EXPECT_TRUE(gui::WaitFor([&] { return says("Registre = reste de l'étape 2"); }, 2.0))
      << Utf8(d->PictureRegister->Description());
  // The direct register takes the same step at its own clock.
  d->ComboAlgorithm->SetItemIndex(RegisterPage::kDirect);
  d->ComboAlgorithm->OnChange(d->ComboAlgorithm);
  EXPECT_TRUE(says("Top 2/10 :")) << Utf8(d->PictureRegister->Description());

  // Tab reaches the register's controls and none of the receiver's.
  Focus(*d->EditMessage);
  bool reached_picture = false;
  for (int i = 0; i < 60; ++i) {
    gui::PressKey(XK_Tab);
    gui::Settle();
    for (Fl_Widget* w = Fl::focus(); w; w = w->parent()) {
      EXPECT_NE(w, &WidgetOf(*d->ViewReceived)) << "Tab reached a hidden view";
      EXPECT_NE(w, &WidgetOf(*d->EditFlip)) << "Tab reached a hidden field";
      if (w == &WidgetOf(*d->PictureRegister)) reached_picture = true;
    }
  }
  EXPECT_TRUE(reached_picture);

  d->ComboPage->SetItemIndex(static_cast<int>(TFormDivision::Page::kReceiver));
  d->ComboPage->OnChange(d->ComboPage);
  EXPECT_TRUE(gui::WaitFor([&] { return WidgetOf(*d->ViewReceived).visible_r(); }, 2.0));
  EXPECT_FALSE(WidgetOf(*d->PictureRegister).visible_r());
}

// The analysis runs beside the event loop: the window answers while it runs,
// Annuler stops it, a new generator cancels it and starts its own.
TEST_F(DivisionWindowTest, TheAnalysisRunsBesideTheLoopAndIsCancelledOrReplaced) {
  form_->Edit1->SetText("Une trame");
  TFormDivision* d = OpenFrom(*form_->Edit1);
  ASSERT_NE(d, nullptr);
  // A degree-32 generator whose table takes the analysis about 2 s.
  d->EditGenerator->SetText("100110010010110000011010010011001");
  gui::Click(WidgetOf(*d->ButtonDivide));
  ASSERT_TRUE(gui::WaitFor([&] { return d->Session().Division().width() == 32; }, 2.0));
  const auto state = [d] { return d->Analysis().GetState(); };
  d->ComboPage->SetItemIndex(static_cast<int>(TFormDivision::Page::kAnalysis));
  d->ComboPage->OnChange(d->ComboPage);
  ASSERT_TRUE(gui::WaitFor([&] { return state() == AnalysisPage::State::kRunning; }, 2.0));
  // The window answers meanwhile.
  gui::Click(WidgetOf(*d->ButtonNext));
  EXPECT_TRUE(gui::WaitFor([&] { return d->Session().StepNumber() == 2; }, 2.0));
  EXPECT_EQ(state(), AnalysisPage::State::kRunning);
  gui::Click(WidgetOf(*d->ButtonCancelAnalysis));
  EXPECT_TRUE(gui::WaitFor([&] { return state() == AnalysisPage::State::kCancelled; }, 3.0));
  EXPECT_EQ(Utf8(d->LabelAnalysisState->Caption()), "Distances de Hamming : calcul annulé (Analyser pour le reprendre)");

  // Again, then a new generator while it runs: CCITT V41's table replaces it.
  gui::Click(WidgetOf(*d->ButtonAnalyse));
  ASSERT_TRUE(gui::WaitFor([&] { return state() == AnalysisPage::State::kRunning; }, 2.0));
  d->EditGenerator->SetText("x16 + x12 + x5 + 1");
  gui::Click(WidgetOf(*d->ButtonDivide));
  ASSERT_TRUE(gui::WaitFor([&] { return state() == AnalysisPage::State::kDone; }, 10.0));
  EXPECT_EQ(d->Analysis().Asked().divisor.bits, 0x11021u);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < d->ViewAnalysis->LineCount(); ++i) lines.push_back(Utf8(d->ViewAnalysis->LineText(i)));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HD 2 : à toute longueur"), lines.end());
  // "Une trame", 72 bits: HD 4, as CCITT V41 keeps up to 32,751 data bits.
  EXPECT_NE(Utf8(d->LabelAnalysisState->Caption()).find("HD 4 pour ce message"), std::string::npos)
      << Utf8(d->LabelAnalysisState->Caption());

  // The error found for this message, injected: the receiver misses it.
  EXPECT_EQ(Utf8(d->ViewAnalysis->LineText(d->ViewAnalysis->CurrentLine())).rfind("Pour ce message", 0), 0u);
  gui::Click(WidgetOf(*d->ButtonInject));
  EXPECT_TRUE(gui::WaitFor([&] { return d->ShownPage() == TFormDivision::Page::kReceiver; }, 2.0));
  EXPECT_NE(Utf8(d->LabelVerdict->Caption()).find("erreur non détectée"), std::string::npos)
      << Utf8(d->LabelVerdict->Caption());
}

}  // namespace

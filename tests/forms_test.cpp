/* forms_test.cpp -- the form toolkit on FLTK: text conversion, fields, messages, exceptions */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <cstdio>
#include <optional>
#include <vector>
#include <stdexcept>
#include <string>

#include "forms/application.h"
#include "forms/edit_menu.h"
#include "forms/fltk/backend.h"
#include "forms/fltk/selection.h"
#include "forms/layout.h"
#include "forms/native.h"
#include "forms/text.h"
#include "tests/gui_driver.h"
#include "tests/paste_cases.h"

namespace forms {
namespace {

// --- A small form with one field ------------------------------------------------

const TFormLayout& FieldLayout() {
  static const TFormLayout layout{
      "FieldForm",
      {10, 10, 300, 120},
      "fields",
      clBtnFace,
      {"MS Sans Serif", -11, clWindowText},
      {
          {"Panel", TControlKind::Panel, "", {8, 8, 280, 60}, 0, "", {}},
          {"Edit", TControlKind::Edit, "Panel", {8, 8, 200, 21}, 0, "1001", {}},
          {"Button", TControlKind::Button, "Panel", {210, 8, 60, 25}, 1, "a&b @c", {}},
      },
  };
  return layout;
}

class FieldForm : public TForm {
 public:
  explicit FieldForm(TComponent* owner) : TForm(owner, FieldLayout()) {}
};

class FormsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application->Initialize(); }

  void SetUp() override {
    form_ = std::make_unique<FieldForm>(nullptr);
    edit_ = form_->Find<TEdit>("Edit");
    field_ = static_cast<Fl_Input*>(&fltk::WidgetOf(*edit_));
    gui::ShowAndWait(*fltk::WidgetOf(*form_).as_window());
    field_->take_focus();
    field_->position(field_->size());
  }
  void TearDown() override { form_.reset(); }

  std::unique_ptr<FieldForm> form_;
  TEdit* edit_ = nullptr;
  Fl_Input* field_ = nullptr;
};

TEST_F(FormsTest, TypedCharactersReachTheTextAsSingleBytes) {
  gui::TypeCharacter(XK_eacute);
  gui::TypeCharacter(0x20AC + 0x1000000);  // €
  EXPECT_EQ(edit_->Text(), "1001\xE9\x80");
}

TEST_F(FormsTest, ACharacterWithNoSingleByteCodeIsNotTakenIn) {
  gui::TypeCharacter(0x4E2D + 0x1000000);  // 中
  EXPECT_EQ(edit_->Text(), "1001");
  EXPECT_STREQ(field_->value(), "1001");
}

TEST_F(FormsTest, APasteIsTakenWholeOrNotAtAll) {
  gui::Paste(*field_, "ab\xC3\xA9", 4);  // "abé"
  EXPECT_EQ(edit_->Text(), "1001ab\xE9");
  gui::Paste(*field_, "xy\xE4\xB8\xAD", 5);  // "xy中": nothing of it goes in
  EXPECT_EQ(edit_->Text(), "1001ab\xE9");
}

TEST_F(FormsTest, ALongPasteIsKeptWhole) {
  std::string line(1'000'000, '1');
  for (std::size_t i = 0; i < line.size(); i += 7) line[i] = '0';
  edit_->Clear();
  gui::Paste(*field_, line.data(), static_cast<int>(line.size()));
  EXPECT_EQ(edit_->Text().size(), line.size());
  EXPECT_TRUE(edit_->Text() == line);
}

// Every way a text is pasted into a field, each ending in the same rule.
enum class Way { kPasteEvent, kControlV, kShiftInsert, kMiddleButton };

const char* WayName(Way way) {
  switch (way) {
    case Way::kPasteEvent: return "FLTK's paste event";
    case Way::kControlV: return "Ctrl+V";
    case Way::kShiftInsert: return "Shift+Insert";
    case Way::kMiddleButton: return "the middle button";
  }
  return "";
}

// Pastes what the clipboard (or, for the middle button, the primary selection)
// holds into `field` the given way, and waits until the field has had its answer.
void PasteBy(Way way, Fl_Input& field) {
  const unsigned answered = fltk::SelectionRequestsAnswered();
  switch (way) {
    case Way::kPasteEvent: Fl::paste(field, 1); return;
    case Way::kControlV: gui::PressKeyWith(XK_Control_L, XK_v); break;
    case Way::kShiftInsert: gui::PressKeyWith(XK_Shift_L, XK_Insert); break;
    case Way::kMiddleButton: gui::Click(field, /*settle=*/false, 2); break;
  }
  ASSERT_TRUE(gui::WaitFor([&] { return fltk::SelectionRequestsAnswered() != answered; }, 10.0))
      << "no answer to the paste";
}

TEST_F(FormsTest, EveryWayToPasteKeepsTheTextWholeOrRefusesIt) {
  for (Way way : {Way::kPasteEvent, Way::kControlV, Way::kShiftInsert, Way::kMiddleButton}) {
    for (const auto& c : PasteCases()) {
      SCOPED_TRACE(std::string(WayName(way)) + ": " + c.what);
      edit_->SetText("1001");
      field_->take_focus();
      field_->position(field_->size());
      Fl::copy(c.pasted.data(), static_cast<int>(c.pasted.size()), way == Way::kMiddleButton ? 0 : 1);
      PasteBy(way, *field_);
      EXPECT_EQ(edit_->Text(), "1001" + c.kept.value_or(""));
    }
  }
}

// Another program's clipboard: `text` served from an X connection of its own, in
// increments of `chunk` bytes as large selections come. It listens for the
// requestor's property changes before it answers, so no increment is missed.
class IncrementalOwner {
 public:
  IncrementalOwner(std::string text, std::size_t chunk)
      : text_(std::move(text)), chunk_(chunk), display_(XOpenDisplay(DisplayString(fl_display))) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    incr_ = XInternAtom(display_, "INCR", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD", False), window_, CurrentTime);
    XSync(display_, False);
    Fl::add_fd(ConnectionNumber(display_), FL_READ, OnEvents, this);
  }
  ~IncrementalOwner() {
    Fl::remove_fd(ConnectionNumber(display_));
    XCloseDisplay(display_);
  }

 private:
  static void OnEvents(FL_SOCKET, void* self) {
    auto* owner = static_cast<IncrementalOwner*>(self);
    while (XPending(owner->display_) > 0) {
      XEvent event;
      XNextEvent(owner->display_, &event);
      if (event.type == SelectionRequest) owner->Answer(event.xselectionrequest);
      if (event.type == PropertyNotify) owner->Next(event.xproperty);
    }
    XFlush(owner->display_);
  }

  void Answer(const XSelectionRequestEvent& request) {
    XSelectionEvent notify{};
    notify.type = SelectionNotify;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.time = request.time;
    notify.property = None;
    if (request.target == utf8_) {
      requestor_ = request.requestor;
      property_ = request.property;
      sent_ = 0;
      XSelectInput(display_, requestor_, PropertyChangeMask);
      const long size = static_cast<long>(text_.size());
      XChangeProperty(display_, requestor_, property_, incr_, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
      notify.property = property_;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
  }

  // The requestor deleted the property: it has read the last piece, so the next
  // goes there; an empty one closes the transfer.
  void Next(const XPropertyEvent& event) {
    if (event.window != requestor_ || event.atom != property_ || event.state != PropertyDelete ||
        sent_ > text_.size()) {
      return;
    }
    const std::size_t size = std::min(chunk_, text_.size() - sent_);
    XChangeProperty(display_, requestor_, property_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text_.data() + sent_), static_cast<int>(size));
    sent_ = size == 0 ? text_.size() + 1 : sent_ + size;
  }

  std::string text_;
  std::size_t chunk_;
  Display* display_;
  Window window_ = 0, requestor_ = 0;
  Atom incr_ = 0, utf8_ = 0, property_ = 0;
  std::size_t sent_ = 0;
};

TEST_F(FormsTest, SelectionsOfAnySizeArriveWhole) {
  // Large texts come in increments; a trailing blank and a copied line's end
  // are kept and dropped as anywhere else.
  for (std::size_t size : {std::size_t{1} << 20, (std::size_t{1} << 20) + 1, std::size_t{4} << 20}) {
    SCOPED_TRACE(size);
    std::string text(size, '1');
    for (std::size_t i = 0; i < size; i += 5) text[i] = '0';
    text.back() = ' ';
    const IncrementalOwner owner(text + "\n", 256 * 1024);
    edit_->Clear();
    PasteBy(Way::kControlV, *field_);
    const std::string kept = edit_->Text();
    EXPECT_EQ(kept.size(), size);
    EXPECT_TRUE(kept == text) << "the text differs";
  }
}

TEST_F(FormsTest, AnOwnerThatNeverAnswersIsGivenUpWhileTheWindowGoesOn) {
  // A second connection takes the clipboard and never reads its requests.
  Display* silent = XOpenDisplay(DisplayString(fl_display));
  ASSERT_NE(silent, nullptr);
  const Window owner = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(silent, XInternAtom(silent, "CLIPBOARD", False), owner, CurrentTime);
  XSync(silent, False);

  auto* button = form_->Find<TButton>("Button");
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  const unsigned answered = fltk::SelectionRequestsAnswered();
  const auto began = std::chrono::steady_clock::now();
  gui::PressKeyWith(XK_Control_L, XK_v);
  ASSERT_TRUE(gui::WaitFor([] { return fltk::SelectionRequestPending(); }));
  gui::Click(fltk::WidgetOf(*button), /*settle=*/false);
  EXPECT_TRUE(gui::WaitFor([&] { return clicks == 1; })) << "the window stopped answering";
  EXPECT_TRUE(fltk::SelectionRequestPending());

  ASSERT_TRUE(gui::WaitFor([&] { return fltk::SelectionRequestsAnswered() != answered; },
                           fltk::kSelectionSilenceSeconds + 10.0));
  EXPECT_GE(std::chrono::steady_clock::now() - began,
            std::chrono::duration<double>(fltk::kSelectionSilenceSeconds));
  EXPECT_EQ(edit_->Text(), "1001");
  XCloseDisplay(silent);
}

TEST_F(FormsTest, ReturnDoesNothingInAFieldAndPressesAFocusedButton) {
  auto* button = form_->Find<TButton>("Button");
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  for (unsigned long key : {XK_Return, XK_KP_Enter}) {
    SCOPED_TRACE(key);
    clicks = 0;
    field_->take_focus();
    gui::PressKey(key);
    EXPECT_EQ(Fl::focus(), field_);
    EXPECT_EQ(edit_->Text(), "1001");
    fltk::WidgetOf(*button).take_focus();
    gui::PressKey(key);
    EXPECT_TRUE(gui::WaitFor([&] { return clicks == 1; }));
    EXPECT_EQ(Fl::focus(), &fltk::WidgetOf(*button));
  }
}

TEST_F(FormsTest, CaptionsAreShownAsWritten) {
  // '&' and '@' mean something to FLTK; here they are text.
  auto* button = form_->Find<TButton>("Button");
  EXPECT_EQ(button->Caption(), "a&b @c");
  EXPECT_STREQ(fltk::WidgetOf(*button).label(), "a&b @@c");
}

TEST_F(FormsTest, AButtonPressReachesOnClickWithItsSender) {
  auto* button = form_->Find<TButton>("Button");
  TObject* sender = nullptr;
  button->OnClick = [&](TObject* s) { sender = s; };
  gui::Click(fltk::WidgetOf(*button));
  EXPECT_EQ(sender, button);
}

TEST_F(FormsTest, AnIconIsTakenOnlyAsRowsOfThirtyTwoHexadecimalDigits) {
  static const std::string plain(TIcon::kSize, '7');
  TIcon icon{};
  icon.rows.fill(plain);
  EXPECT_NO_THROW(Application->SetIcon(icon));

  std::string row = plain;
  for (const std::string& bad : {std::string("0123"), plain + "7", std::string(plain).replace(3, 1, "a"),
                                std::string(plain).replace(3, 1, "g"), std::string(plain).replace(3, 1, " ")}) {
    SCOPED_TRACE(bad);
    row = bad;
    icon.rows[6] = row;
    EXPECT_THROW(Application->SetIcon(icon), Exception);
  }
}

// --- Check boxes, drop-down lists, line views, shortcuts, a field's menu ------------

// A key handled from a timeout inside a menu's loop leaves that loop waiting
// for one more event before it sees the menu done: this is one.
void WakeTheLoop() { Fl::add_timeout(0.01, [](void*) {}); }

// Inside an open list's loop, once it has the keyboard: Up to the first item, Return.
void PickFirstFromOpenList(void*) {
  if (Fl::grab() && Fl::grab()->visible()) {
    gui::PressKey(XK_Up);
    gui::PressKey(XK_Return);
    WakeTheLoop();
  }
  Fl::repeat_timeout(0.2, PickFirstFromOpenList);  // until the check removes it
}

const TFormLayout& ControlsLayout() {
  static const TFormLayout layout{
      "ControlsForm",
      {10, 10, 420, 320},
      "controls",
      clBtnFace,
      {"MS Sans Serif", -11, clWindowText},
      {
          {"Panel", TControlKind::Panel, "", {8, 8, 400, 280}, 0, "", {}},
          {"Edit", TControlKind::Edit, "Panel", {8, 8, 200, 21}, 0, "1001", {}},
          {"Check", TControlKind::CheckBox, "Panel", {8, 36, 150, 17}, 1, "compact & @", {}},
          {"Combo", TControlKind::ComboBox, "Panel", {8, 60, 150, 21}, 2, "", {}},
          {"View", TControlKind::LineView, "Panel", {8, 90, 380, 150}, 3, "", {}},
          {"Button", TControlKind::Button, "Panel", {220, 8, 60, 25}, 4, "OK", {}},
      },
  };
  return layout;
}

class ControlsForm : public TForm {
 public:
  explicit ControlsForm(TComponent* owner) : TForm(owner, ControlsLayout()) {}
};

// Every line a view asked for, in order.
struct LineLog {
  std::vector<std::size_t> asked;
  TLineView::TLineSource Source() {
    return [this](std::size_t i) {
      asked.push_back(i);
      return "ligne " + std::to_string(i);
    };
  }
};

class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application->Initialize(); }

  void SetUp() override {
    form_ = std::make_unique<ControlsForm>(nullptr);
    gui::ShowAndWait(*fltk::WidgetOf(*form_).as_window());
  }
  void TearDown() override { form_.reset(); }

  template <class T>
  T* Get(const char* name) { return form_->Find<T>(name); }
  Fl_Widget& W(const char* name) { return fltk::WidgetOf(*form_->FindControl(name)); }

  std::unique_ptr<ControlsForm> form_;
};

TEST_F(ControlsTest, ACheckBoxTogglesByClickAndSpaceAndTellsOnlyTheUsersChanges) {
  auto* check = Get<TCheckBox>("Check");
  std::vector<bool> seen;
  TObject* sender = nullptr;
  check->OnClick = [&](TObject* s) {
    sender = s;
    seen.push_back(check->Checked());
  };
  EXPECT_FALSE(check->Checked());
  gui::Click(W("Check"));
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(sender, check);
  ASSERT_EQ(Fl::focus(), &W("Check"));
  gui::PressKey(XK_space);
  EXPECT_FALSE(check->Checked());
  check->SetChecked(true);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(seen, (std::vector<bool>{true, false})) << "the program's own change is not the user's";
  EXPECT_STREQ(W("Check").label(), "compact & @@") << "'@' is text, and so is '&'";
}

TEST_F(ControlsTest, ADropDownListPicksByKeyboardOnly) {
  auto* combo = Get<TComboBox>("Combo");
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  combo->SetItems({"CRC-8", "a/b & c_d \\e @f", "CRC-32"});
  EXPECT_EQ(combo->ItemIndex(), -1);
  combo->SetItemIndex(0);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(changes, 0);

  W("Combo").take_focus();
  gui::PressKey(XK_Down);
  EXPECT_EQ(combo->ItemIndex(), 1);
  gui::PressKey(XK_Down);
  gui::PressKey(XK_Down);
  EXPECT_EQ(combo->ItemIndex(), 2) << "the last item stays picked";
  gui::PressKey(XK_Up);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(Fl::focus(), &W("Combo"));

  // Space opens the list; the arrows and Return pick in it. The keys are sent
  // while the list is up, from inside its own loop.
  Fl::add_timeout(0.05, PickFirstFromOpenList);
  gui::PressKey(XK_space);
  EXPECT_TRUE(gui::WaitFor([&] { return combo->ItemIndex() == 0 && !Fl::grab(); }));
  Fl::remove_timeout(PickFirstFromOpenList);
  EXPECT_EQ(changes, 4);

  // Special characters are shown as written.
  const auto& choice = dynamic_cast<const Fl_Menu_&>(W("Combo"));
  EXPECT_STREQ(choice.text(1), "a/b && c_d \\e @@f");
  for (int index : {-1, 3, 99}) {
    combo->SetItemIndex(index);
    EXPECT_EQ(combo->ItemIndex(), -1) << index;
  }
}

TEST_F(ControlsTest, ALineViewAsksOnlyForTheLinesOnScreenAndKeepsTheCurrentOneInView) {
  constexpr std::size_t kLines = 10'000'000;
  auto* view = Get<TLineView>("View");
  std::vector<std::size_t> moves;
  view->OnCurrentLineChange = [&](TObject*) { moves.push_back(view->CurrentLine()); };
  LineLog log;
  view->SetLines(kLines, log.Source());
  EXPECT_EQ(view->LineCount(), kLines);
  Fl::flush();
  ASSERT_FALSE(log.asked.empty());
  // The rows on screen, with one partly shown: 150 pixels hold no more than 20.
  const std::size_t shown = std::set<std::size_t>(log.asked.begin(), log.asked.end()).size();
  EXPECT_LE(shown, 20u);
  EXPECT_LT(*std::max_element(log.asked.begin(), log.asked.end()), 20u);

  // Each key moves the current line, which the next drawing shows among the
  // few lines asked for.
  struct Step {
    unsigned long key;
    std::size_t current;
  };
  W("View").take_focus();
  const std::size_t page = shown - 2;  // whole rows less one
  for (const Step& step : {Step{XK_End, kLines - 1}, Step{XK_Up, kLines - 2}, Step{XK_Home, 0},
                           Step{XK_Page_Down, page}, Step{XK_Page_Down, 2 * page}, Step{XK_Down, 2 * page + 1},
                           Step{XK_Page_Up, page + 1}}) {
    SCOPED_TRACE(step.key);
    log.asked.clear();
    gui::PressKey(step.key);
    Fl::flush();
    EXPECT_EQ(view->CurrentLine(), step.current);
    EXPECT_NE(std::find(log.asked.begin(), log.asked.end(), step.current), log.asked.end())
        << "the current line is off screen";
    EXPECT_LE(log.asked.size(), 20u);
  }
  EXPECT_EQ(moves, (std::vector<std::size_t>{kLines - 1, kLines - 2, 0, page, 2 * page, 2 * page + 1, page + 1}));

  // The program's own move is shown too, and is not the user's.
  log.asked.clear();
  view->SetCurrentLine(5'000'000);
  Fl::flush();
  EXPECT_EQ(view->CurrentLine(), 5'000'000u);
  EXPECT_NE(std::find(log.asked.begin(), log.asked.end(), 5'000'000u), log.asked.end());
  view->SetCurrentLine(kLines + 5);
  EXPECT_EQ(view->CurrentLine(), kLines - 1);
  EXPECT_EQ(moves.size(), 7u);

  // The wheel scrolls without moving the current line.
  log.asked.clear();
  view->SetCurrentLine(0);
  Fl::flush();
  log.asked.clear();
  Fl::e_dy = 1;
  Fl::e_dx = 0;
  W("View").handle(FL_MOUSEWHEEL);
  Fl::flush();
  EXPECT_EQ(view->CurrentLine(), 0u);
  ASSERT_FALSE(log.asked.empty());
  EXPECT_EQ(*std::min_element(log.asked.begin(), log.asked.end()), 3u);
}

TEST_F(ControlsTest, AnEmptyLineViewAsksForNothing) {
  auto* view = Get<TLineView>("View");
  LineLog log;
  view->SetLines(0, log.Source());
  W("View").take_focus();
  for (unsigned long key : {XK_End, XK_Down, XK_Page_Down}) gui::PressKey(key);
  Fl::flush();
  EXPECT_TRUE(log.asked.empty());
  EXPECT_EQ(view->CurrentLine(), 0u);
}

TEST_F(ControlsTest, AFormsShortcutWorksFromEveryControlAndTypesNothing) {
  int runs = 0;
  form_->AddShortcut(ShortCut(vkF2), [&] { ++runs; });
  form_->AddShortcut(ShortCut('D', scCtrl), [&] { runs += 100; });  // another, on another key
  Get<TComboBox>("Combo")->SetItems({"a", "b"});
  Get<TLineView>("View")->SetLines(3, [](std::size_t) { return std::string("x"); });
  int expected = 0;
  for (const char* name : {"Edit", "Check", "Combo", "View", "Button"}) {
    SCOPED_TRACE(name);
    W(name).take_focus();
    ASSERT_EQ(Fl::focus(), &W(name));
    gui::PressKey(XK_F2);
    EXPECT_EQ(runs, ++expected);
  }
  EXPECT_EQ(Get<TEdit>("Edit")->Text(), "1001");
  EXPECT_FALSE(Get<TCheckBox>("Check")->Checked());
}

// What a field's menu showed, read from inside its loop.
struct SeenMenu {
  std::vector<std::string> labels;
  std::vector<bool> active;
  unsigned long pick = 0;  // the key that picks the entry
  bool shown = false;
};

// Runs inside the menu's own loop: reads the menu once it is up, then presses
// the key, again while the menu stays (a key may come before the menu has the
// keyboard).
void ReadMenuAndPick(void* data) {
  auto* seen = static_cast<SeenMenu*>(data);
  const Fl_Menu_Item* items = fltk::ShownContextMenu();
  if (!items) {
    if (!seen->shown) Fl::repeat_timeout(0.05, ReadMenuAndPick, data);
    return;
  }
  if (!seen->shown) {
    seen->shown = true;
    for (const Fl_Menu_Item* item = items; item->label(); ++item) {
      seen->labels.emplace_back(item->label());
      seen->active.push_back(item->active() != 0);
    }
  }
  if (Fl::grab() && Fl::grab()->visible()) gui::PressKey(seen->pick);
  WakeTheLoop();
  Fl::repeat_timeout(0.2, ReadMenuAndPick, data);
}

// Opens the field's menu with the right button, reads it, and picks an entry by its key.
SeenMenu OpenFieldMenu(Fl_Widget& field, unsigned long pick) {
  SeenMenu seen;
  seen.pick = pick;
  Fl::add_timeout(0.05, ReadMenuAndPick, &seen);
  gui::Click(field, /*settle=*/false, 3);
  gui::WaitFor([&] { return seen.shown && !fltk::ShownContextMenu(); });
  Fl::remove_timeout(ReadMenuAndPick, &seen);
  return seen;
}

TEST_F(ControlsTest, AFieldsMenuHasTheUsualEntriesAndOursAfterThem) {
  int runs = 0;
  auto* edit = Get<TEdit>("Edit");
  edit->AddContextMenuItem("&Division pas \xE0 pas\x85", [&] { ++runs; });
  auto& field = static_cast<Fl_Input&>(W("Edit"));
  field.take_focus();
  field.position(1, 3);  // "00" selected

  const SeenMenu seen = OpenFieldMenu(field, XK_d);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.labels, (std::vector<std::string>{"&Annuler", "Co&uper", "&Copier", "C&oller", "&Supprimer",
                                                   "S\xC3\xA9lectionner &tout", "&Division pas \xC3\xA0 pas\xE2\x80\xA6"}));
  EXPECT_EQ(seen.active, (std::vector<bool>{true, true, true, true, true, true, true}));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(edit->Text(), "1001");
  EXPECT_EQ(field.position(), 1) << "the right button keeps the selection";
  EXPECT_EQ(field.mark(), 3);

  // With nothing selected, what acts on a selection is greyed.
  field.position(2, 2);
  const SeenMenu plain = OpenFieldMenu(field, XK_Escape);
  EXPECT_EQ(plain.active, (std::vector<bool>{true, false, false, true, false, true, true}));
  EXPECT_EQ(runs, 1);
}

TEST_F(ControlsTest, APasteFromTheFieldsMenuFollowsThePasteRule) {
  auto* edit = Get<TEdit>("Edit");
  edit->AddContextMenuItem("&Division", [] {});
  auto& field = static_cast<Fl_Input&>(W("Edit"));
  for (const auto& c : PasteCases()) {
    SCOPED_TRACE(c.what);
    edit->SetText("1001");
    field.take_focus();
    field.position(field.size());
    Fl::copy(c.pasted.data(), static_cast<int>(c.pasted.size()), 1);
    const unsigned answered = fltk::SelectionRequestsAnswered();
    OpenFieldMenu(field, XK_o);
    ASSERT_TRUE(gui::WaitFor([&] { return fltk::SelectionRequestsAnswered() != answered; }, 10.0));
    EXPECT_EQ(edit->Text(), "1001" + c.kept.value_or(""));
  }
}

TEST_F(ControlsTest, TabVisitsTheNewControlsInTheirTabOrder) {
  W("Edit").take_focus();
  std::vector<Fl_Widget*> visited{Fl::focus()};
  for (int i = 0; i < 4; ++i) {
    gui::PressKey(XK_Tab);
    visited.push_back(Fl::focus());
  }
  EXPECT_EQ(visited, (std::vector<Fl_Widget*>{&W("Edit"), &W("Check"), &W("Combo"), &W("View"), &W("Button")}));
}

// --- Message boxes and the exception display -------------------------------------

struct ShownBox {
  std::string title;
  std::string text;
  int buttons = 0;
  std::string button;
};

// Shows a box through `show` and reads it, then presses its button for real.
ShownBox ShowAndDismiss(const std::function<void()>& show) {
  ShownBox seen;
  bool dismissed = false;
  struct Context {
    ShownBox* seen;
    bool* dismissed;
  } context{&seen, &dismissed};
  Fl::add_timeout(0.2, [](void* data) {
    auto* ctx = static_cast<Context*>(data);
    Fl_Window* box = gui::WaitForModal();
    if (!box) return;
    ctx->seen->title = box->label() ? box->label() : "";
    for (int i = 0; i < box->children(); ++i) {
      Fl_Widget* child = box->child(i);
      if (dynamic_cast<Fl_Button*>(child)) {
        ++ctx->seen->buttons;
        ctx->seen->button = child->label();
      } else if (child->label() && std::string(child->label()) != "X") {
        ctx->seen->text = child->label();
      }
    }
    gui::PressKey(XK_Return);
    *ctx->dismissed = true;
  }, &context);
  show();
  EXPECT_TRUE(dismissed) << "the box returned before it was dismissed";
  return seen;
}

TEST_F(FormsTest, MessageBoxShowsTheTextWithOneOkButton) {
  const ShownBox box = ShowAndDismiss(
      [] { Application->MessageBox("mauvaise saisie pas un multiple de 4", {}, kMessageBoxOk); });
  EXPECT_EQ(box.text, "mauvaise saisie pas un multiple de 4");
  EXPECT_EQ(box.buttons, 1);
  EXPECT_EQ(box.button, "OK");
  EXPECT_EQ(box.title, "fields") << "no caption of its own: titled like its window";
}

TEST_F(FormsTest, ExceptionsAreShownByTheirMessage) {
  struct Case {
    std::exception_ptr thrown;
    std::string shown;
  };
  const Case cases[] = {
      {std::make_exception_ptr(Exception("r\xE9seau")), "réseau"},
      {std::make_exception_ptr(std::runtime_error("standard")), "standard"},
      {std::make_exception_ptr(42), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const ShownBox box = ShowAndDismiss([&] { Application->ShowException(c.thrown); });
    EXPECT_EQ(box.text, c.shown);
    EXPECT_EQ(box.buttons, 1);
  }
}

TEST_F(FormsTest, AnExceptionFromAHandlerLeavesTheLoopAndIsRethrown) {
  auto* button = form_->Find<TButton>("Button");
  button->OnClick = [](TObject*) { throw 42; };
  // The click is sent from inside the loop and handled by it.
  Fl::add_timeout(0.2, [](void* data) {
    gui::Click(*static_cast<Fl_Widget*>(data), /*settle=*/false);
  }, &fltk::WidgetOf(*button));
  EXPECT_THROW(native::Run(form_->Native()), int);
  EXPECT_FALSE(fltk::WidgetOf(*form_).visible());
}

}  // namespace
}  // namespace forms

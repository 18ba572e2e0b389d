/* forms_test.cpp -- the form toolkit on FLTK: text conversion, fields, messages, exceptions */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>
#include <stdexcept>
#include <string>

#include "forms/application.h"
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

/* forms_test.cpp -- the form toolkit on FLTK: text conversion, fields, messages, exceptions */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>
#include <stdexcept>
#include <string>
#include <thread>

#include "forms/application.h"
#include "forms/background.h"
#include "forms/edit_menu.h"
#include "forms/fltk/backend.h"
#include "forms/fltk/selection.h"
#include "forms/layout.h"
#include "forms/native.h"
#include "forms/picture.h"
#include "forms/text.h"
#include "tests/background_cases.h"
#include "tests/gui_driver.h"
#include "tests/paste_cases.h"
#include "tests/picture_cases.h"
#include "tests/picture_sample.h"
#include "tests/selection_peer.h"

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
enum class Way { kPasteEvent, kControlV, kControlShiftV, kShiftInsert, kMiddleButton };

const char* WayName(Way way) {
  switch (way) {
    case Way::kPasteEvent: return "FLTK's paste event";
    case Way::kControlV: return "Ctrl+V";
    case Way::kControlShiftV: return "Ctrl+Shift+V";
    case Way::kShiftInsert: return "Shift+Insert";
    case Way::kMiddleButton: return "the middle button";
  }
  return "";
}

// Pastes what the clipboard (or, for the middle button, the primary selection)
// holds into `field` the given way, and waits until the field has had its answer
// (the X server alone takes seconds to pass on tens of megabytes).
void PasteBy(Way way, Fl_Input& field, double seconds = 10.0) {
  const unsigned answered = fltk::SelectionRequestsAnswered();
  switch (way) {
    case Way::kPasteEvent: Fl::paste(field, 1); return;
    case Way::kControlV: gui::PressKeyWith(XK_Control_L, XK_v); break;
    // FLTK's input ignores Shift when it decides to paste.
    case Way::kControlShiftV: gui::PressKeyWith({XK_Control_L, XK_Shift_L}, XK_v); break;
    case Way::kShiftInsert: gui::PressKeyWith(XK_Shift_L, XK_Insert); break;
    case Way::kMiddleButton: gui::Click(field, /*settle=*/false, 2); break;
  }
  ASSERT_TRUE(gui::WaitFor([&] { return fltk::SelectionRequestsAnswered() != answered; }, seconds))
      << "no answer to the paste";
}

TEST_F(FormsTest, EveryWayToPasteKeepsTheTextWholeOrRefusesIt) {
  for (Way way : {Way::kPasteEvent, Way::kControlV, Way::kControlShiftV, Way::kShiftInsert,
                  Way::kMiddleButton}) {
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

// Another program on the same display (selection_peer.h), served by the event
// loop while the checks wait.
class Served {
 public:
  Served(const char* selection, peer::Answer answer)
      : peer_(DisplayString(fl_display), selection, std::move(answer)) {
    Fl::add_fd(peer_.Fd(), FL_READ, OnEvents, &peer_);
    // What its connection has read already shows on no socket.
    Fl::add_timeout(0.01, Poll, &peer_);
  }
  ~Served() {
    Fl::remove_timeout(Poll, &peer_);
    Fl::remove_fd(peer_.Fd());
  }
  peer::Peer* operator->() { return &peer_; }

 private:
  static void OnEvents(FL_SOCKET, void* p) { static_cast<peer::Peer*>(p)->Pump(); }
  static void Poll(void* p) {
    static_cast<peer::Peer*>(p)->Pump();
    Fl::repeat_timeout(0.01, Poll, p);
  }
  peer::Peer peer_;
};

// The bells the program rings, as the server tells another client of them.
class Bells {
 public:
  Bells() : display_(XOpenDisplay(DisplayString(fl_display))) {
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    XkbQueryExtension(display_, &opcode, &event_base_, &error, &major, &minor);
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(display_, False);
  }
  ~Bells() { XCloseDisplay(display_); }

  // Those rung so far: once the server has handled all the program sent, it
  // has sent this client each bell's notice before its answer to the sync.
  int Rung() {
    XSync(fl_display, False);
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == event_base_ + XkbEventCode &&
          reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify) {
        ++rung_;
      }
    }
    return rung_;
  }

 private:
  Display* display_;
  int event_base_ = 0;
  int rung_ = 0;
};

// A text of `size` bytes, with something in it to show a piece lost or moved.
std::string Digits(std::size_t size) {
  std::string text(size, '1');
  for (std::size_t i = 0; i < size; i += 5) text[i] = '0';
  return text;
}

TEST_F(FormsTest, SelectionsOfAnySizeArriveWhole) {
  // Large texts come in increments; a trailing blank and a copied line's end
  // are kept and dropped as anywhere else. Each key FLTK's input pastes on
  // reads them here.
  for (Way way : {Way::kControlV, Way::kControlShiftV, Way::kShiftInsert}) {
    for (std::size_t size : {std::size_t{1} << 20, (std::size_t{1} << 20) + 1, std::size_t{4} << 20}) {
      SCOPED_TRACE(std::string(WayName(way)) + ", " + std::to_string(size) + " bytes");
      std::string text = Digits(size);
      text.back() = ' ';
      peer::Answer answer;
      answer.bytes = text + "\n";
      answer.increment = 256 * 1024;
      Served owner("CLIPBOARD", answer);
      edit_->Clear();
      PasteBy(way, *field_);
      const std::string kept = edit_->Text();
      EXPECT_EQ(kept.size(), size);
      EXPECT_TRUE(kept == text) << "the text differs";
    }
  }
}

// An answer from another program's clipboard, and what the field keeps of it.
struct AnswerCase {
  const char* what;
  peer::Answer answer;
  std::optional<std::string> kept;  // Windows-1252; nullopt: refused whole, with a beep
};

peer::Answer Text(std::string bytes, std::string type = "UTF8_STRING", int format = 8) {
  peer::Answer answer;
  answer.bytes = std::move(bytes);
  answer.type = type;
  answer.format = format;
  answer.targets = {"UTF8_STRING", "STRING"};
  return answer;
}

peer::Answer InIncrements(peer::Answer answer, std::size_t increment) {
  answer.increment = increment;
  return answer;
}

// Pastes each answer with Ctrl+V into a field holding "1001" and checks what
// lands and what rings.
void CheckAnswers(Fl_Input& field, TEdit& edit, const std::vector<AnswerCase>& cases) {
  Bells bells;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit.SetText("1001");
    field.take_focus();
    field.position(field.size());
    Served owner("CLIPBOARD", c.answer);
    const int rung = bells.Rung();
    PasteBy(Way::kControlV, field, 120.0);
    const std::string text = edit.Text();
    EXPECT_TRUE(text == "1001" + c.kept.value_or("")) << "the field holds " << text.size() << " bytes";
    EXPECT_EQ(bells.Rung() - rung, c.kept ? 0 : 1);
  }
}

TEST_F(FormsTest, OnlyTextInEightBitItemsIsTaken) {
  peer::Answer latin1_only = Text("caf\xE9 12", "STRING");
  latin1_only.targets = {"STRING"};
  peer::Answer mixed = InIncrements(Text(Digits(300'000)), 100'000);
  mixed.later_type = "STRING";
  CheckAnswers(*field_, *edit_, {
      {"UTF-8", Text("caf\xC3\xA9 12"), "caf\xE9 12"},
      // Seven characters, seven bytes: each byte is its own character.
      {"Latin-1 (STRING) only", latin1_only, "caf\xE9 12"},
      {"STRING given for UTF-8", Text("\xE9t\xE9!", "STRING"), "\xE9t\xE9!"},
      {"the type ATOM", Text("ABCD", "ATOM", 32), std::nullopt},
      {"the type INTEGER", Text("ABCD", "INTEGER", 32), std::nullopt},
      {"UTF-8 in 16-bit items", Text("ABCD", "UTF8_STRING", 16), std::nullopt},
      {"UTF-8 in 32-bit items", Text("ABCD", "UTF8_STRING", 32), std::nullopt},
      {"COMPOUND_TEXT", Text("ABCD", "COMPOUND_TEXT"), std::nullopt},
      {"increments in 32-bit items", InIncrements(Text(Digits(300'000), "UTF8_STRING", 32), 100'000),
       std::nullopt},
      {"increments changing type", mixed, std::nullopt},
  });
}

// A single answer past the cap takes the server longer to store than an owner
// may stay silent; the case past the cap reads its last increment against what
// may still come, as one answer is read against the whole cap.
TEST_F(FormsTest, APastePastTheCapIsRefusedWhole) {
  constexpr std::size_t kCap = fltk::kSelectionMaxBytes;
  peer::Answer endless = InIncrements(Text(Digits(1 << 20)), 1 << 20);
  endless.endless = true;
  peer::Answer announced_zero = InIncrements(Text(Digits(100'000)), 100'000);
  announced_zero.announced = 0;
  peer::Answer announced_4g = InIncrements(Text("1001"), 4);
  announced_4g.announced = 0xFFFFFFFFu;
  peer::Answer unannounced = InIncrements(Text(Digits(100'000)), 30'000);
  unannounced.unannounced = true;
  peer::Answer announced_2g = InIncrements(Text("1001"), 4);
  announced_2g.announced = 0x80000008u;
  CheckAnswers(*field_, *edit_, {
      {"increments up to the cap", InIncrements(Text(Digits(kCap)), 4 << 20), Digits(kCap)},
      // The last increment, one byte, is one past what may still come.
      {"increments past the cap", InIncrements(Text(Digits(kCap + 1)), 4 << 20), std::nullopt},
      {"increments without end", endless, std::nullopt},
      {"announcing 0 bytes", announced_zero, Digits(100'000)},
      {"announcing no size", unannounced, Digits(100'000)},
      {"announcing 4 GiB", announced_4g, std::nullopt},
      {"announcing 2 GiB and 8 bytes", announced_2g, std::nullopt},
  });
}

// --- Drops ---------------------------------------------------------------------

// Another program drags onto `field`, past the end of its text, and lets go.
void StartDrop(Fl_Input& field, Served& source, const std::vector<std::string>& offered) {
  Fl_Window& window = *field.window();
  const Window xid = fl_xid(&window);
  source->Enter(xid, offered);
  source->Position(xid, window.x_root() + field.x() + field.w() - 4,
                   window.y_root() + field.y() + field.h() / 2);
  ASSERT_TRUE(gui::WaitFor([&] { return source->status().has_value(); })) << "no XdndStatus";
  EXPECT_TRUE(*source->status()) << "the field did not take the drag";
  source->Drop(xid);
}

// Less than a silent source is given up after.
constexpr double kAtOnce = fltk::kSelectionSilenceSeconds * 0.8;

void WaitFinished(Served& source, double seconds = 10.0) {
  ASSERT_TRUE(gui::WaitFor([&] { return source->finished().has_value(); }, seconds))
      << "no XdndFinished";
}

// What a drop's source offers and answers, and what the field keeps of it.
struct DropCase {
  const char* what;
  std::vector<std::string> offered;
  peer::Answer answer;
  std::optional<std::string> kept;  // Windows-1252; nullopt: refused whole, with a beep
};

peer::Answer Offering(peer::Answer answer, std::vector<std::string> targets) {
  answer.targets = std::move(targets);
  return answer;
}

TEST_F(FormsTest, ADropIsReadByTheProgramsOwnReaderWholeOrNotAtAll) {
  const std::string plain = "text/plain;charset=utf-8";
  peer::Answer announced_zero = InIncrements(Text(Digits(100'000)), 30'000);
  announced_zero.announced = 0;
  peer::Answer announced_4g = InIncrements(Text("1001"), 4);
  announced_4g.announced = 0xFFFFFFFFu;
  const std::vector<DropCase> cases = {
      {"UTF-8", {"UTF8_STRING"}, Text("1010 é"), "1010 \xE9"},
      {"1 MiB + 4 bytes in increments, as text/plain",
       {plain},
       Offering(InIncrements(Text(Digits((1 << 20) + 4), plain), 256 * 1024), {plain}),
       Digits((1 << 20) + 4)},
      // Seven characters, seven bytes.
      {"Latin-1 (STRING) only", {"STRING"}, Offering(Text("caf\xE9 12", "STRING"), {"STRING"}),
       "caf\xE9 12"},
      {"increments of 100 KB", {"UTF8_STRING"}, InIncrements(Text(Digits(1'000'000)), 100'000),
       Digits(1'000'000)},
      {"increments of 500 KB", {"UTF8_STRING"}, InIncrements(Text(Digits(2'000'000)), 500'000),
       Digits(2'000'000)},
      {"announcing 0 bytes", {"UTF8_STRING"}, announced_zero, Digits(100'000)},
      {"announcing 4 GiB", {"UTF8_STRING"}, announced_4g, std::nullopt},
      {"the type ATOM given for UTF-8", {"UTF8_STRING"}, Text("ABCD", "ATOM", 32), std::nullopt},
      {"five types, UTF-8 the last",
       {"text/uri-list", "image/png", "text/html", "TEXT", "UTF8_STRING"},
       Text("0110"),
       "0110"},
      {"an image only", {"image/png"}, Offering(Text("0110", "image/png"), {"image/png"}), std::nullopt},
      // Read whole, then refused by the paste rule: the source is told so.
      {"a line break inside", {"UTF8_STRING"}, Text("10\n01"), std::nullopt},
      {"a character with no single-byte code", {"UTF8_STRING"}, Text("10\xE4\xB8\xAD"), std::nullopt},
  };
  Bells bells;
  const Window xid = fl_xid(field_->window());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edit_->SetText("1001");
    Served source("XdndSelection", c.answer);
    const int rung = bells.Rung();
    StartDrop(*field_, source, c.offered);
    // A refusal is told at once, not when the source is given up for silence.
    WaitFinished(source, c.kept ? 10.0 : kAtOnce);
    EXPECT_EQ(*source->finished(), c.kept.has_value());
    const std::string text = edit_->Text();
    EXPECT_TRUE(text == "1001" + c.kept.value_or("")) << "the field holds " << text.size() << " bytes";
    EXPECT_EQ(bells.Rung() - rung, c.kept ? 0 : 1);
    // Read on the program's own connection, at the drop's time; never by FLTK.
    for (const auto& request : source->requests()) {
      EXPECT_NE(request.requestor, xid) << "FLTK asked for " << request.target;
      EXPECT_EQ(request.time, source->time());
    }
    if (c.kept) {
      EXPECT_EQ(Fl::focus(), field_);
    }
  }
}

TEST_F(FormsTest, AStalledDropIsGivenUpWholeWhileTheWindowGoesOn) {
  peer::Answer answer = InIncrements(Text(Digits(1'000'000)), 1'000);
  answer.stall_after = 2;
  Served source("XdndSelection", answer);
  auto* button = form_->Find<TButton>("Button");
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  Bells bells;
  const int rung = bells.Rung();
  const auto began = std::chrono::steady_clock::now();
  StartDrop(*field_, source, {"UTF8_STRING"});
  ASSERT_TRUE(gui::WaitFor([&] { return source->increments_sent() == 2; }));
  gui::Click(fltk::WidgetOf(*button), /*settle=*/false);
  EXPECT_TRUE(gui::WaitFor([&] { return clicks == 1; })) << "the window stopped answering";
  EXPECT_FALSE(source->finished().has_value());

  WaitFinished(source, fltk::kSelectionSilenceSeconds + 10.0);
  EXPECT_GE(std::chrono::steady_clock::now() - began,
            std::chrono::duration<double>(fltk::kSelectionSilenceSeconds));
  EXPECT_FALSE(*source->finished());
  EXPECT_EQ(edit_->Text(), "1001");
  EXPECT_EQ(bells.Rung() - rung, 1);
}

TEST_F(FormsTest, ADropRefusedBeforeItsTextIsReadFinishesAtOnce) {
  const Window xid = fl_xid(field_->window());
  {
    SCOPED_TRACE("let go over a button, which takes no text");
    Served source("XdndSelection", Text("0110"));
    Fl_Widget& button = fltk::WidgetOf(*form_->Find<TButton>("Button"));
    source->Enter(xid, {"UTF8_STRING"});
    source->Position(xid, field_->window()->x_root() + button.x() + button.w() / 2,
                     field_->window()->y_root() + button.y() + button.h() / 2);
    ASSERT_TRUE(gui::WaitFor([&] { return source->status().has_value(); })) << "no XdndStatus";
    source->Drop(xid);
    WaitFinished(source, kAtOnce);
    EXPECT_FALSE(*source->finished());
    EXPECT_TRUE(source->requests().empty());
  }
  {
    SCOPED_TRACE("a drop stalled in its increments, overtaken by another");
    peer::Answer stalling = InIncrements(Text(Digits(100'000)), 1'000);
    stalling.stall_after = 1;
    Served first("XdndSelection", stalling);
    StartDrop(*field_, first, {"UTF8_STRING"});
    ASSERT_TRUE(gui::WaitFor([&] { return first->increments_sent() == 1; }));
    Served second("XdndSelection", Text("0110"));
    StartDrop(*field_, second, {"UTF8_STRING"});
    WaitFinished(first, kAtOnce);
    EXPECT_FALSE(*first->finished());
    WaitFinished(second);
    EXPECT_TRUE(*second->finished());
    EXPECT_EQ(edit_->Text(), "10010110");
  }
}

// --- The backstop --------------------------------------------------------------

TEST_F(FormsTest, FltksOwnReaderReadsNothingByWhateverRouteItIsReached) {
  Bells bells;
  const Window xid = fl_xid(field_->window());
  {
    SCOPED_TRACE("FLTK's own paste, from a clipboard whose size crashed its reader");
    Served owner("CLIPBOARD", InIncrements(Text(Digits(1 << 20)), 64 * 1024));
    gui::Settle();  // the program sees that it no longer owns the clipboard
    const int rung = bells.Rung();
    Fl::paste(*field_, 1);
    ASSERT_TRUE(gui::WaitFor([&] { return bells.Rung() != rung; })) << "no beep";
    gui::Settle();
    ASSERT_EQ(owner->requests().size(), 1u);
    EXPECT_EQ(owner->requests()[0].target, "TARGETS");
    EXPECT_EQ(edit_->Text(), "1001");
  }
  {
    SCOPED_TRACE("an answer sent to FLTK's window with a text where its reader looks");
    Display* other = XOpenDisplay(DisplayString(fl_display));
    ASSERT_NE(other, nullptr);
    const Atom utf8 = XInternAtom(other, "UTF8_STRING", False);
    XChangeProperty(other, xid, XA_SECONDARY, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("0110"), 4);
    XSelectionEvent planted{};
    planted.type = SelectionNotify;
    planted.requestor = xid;
    planted.selection = XInternAtom(other, "CLIPBOARD", False);
    planted.target = utf8;
    planted.property = XA_SECONDARY;
    planted.time = CurrentTime;
    const int rung = bells.Rung();
    XSendEvent(other, xid, False, NoEventMask, reinterpret_cast<XEvent*>(&planted));
    XSync(other, False);
    EXPECT_TRUE(gui::WaitFor([&] { return bells.Rung() != rung; })) << "no beep";
    EXPECT_EQ(edit_->Text(), "1001");
    XCloseDisplay(other);
  }
  {
    SCOPED_TRACE("a drop with no drag before it");
    Served source("XdndSelection", Text("0110"));
    source->Drop(xid);
    WaitFinished(source);
    EXPECT_FALSE(*source->finished());
    EXPECT_TRUE(source->requests().empty());
    EXPECT_EQ(edit_->Text(), "1001");
  }
  // The program goes on: its own reader still pastes.
  Fl::copy("01", 2, 1);
  PasteBy(Way::kControlShiftV, *field_);
  EXPECT_EQ(edit_->Text(), "100101");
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
  TLineView::TLineText Source() {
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

// The clipboard's text as the program's own paste reads it (UTF-8).
std::optional<std::string> ClipboardText() {
  std::optional<std::optional<std::string>> got;
  fltk::RequestSelectionText(fltk::Selection::kClipboard,
                             [&](std::optional<std::string> text) { got = std::move(text); });
  gui::WaitFor([&] { return got.has_value(); });
  fltk::CancelSelectionRequest();
  return got ? *got : std::nullopt;
}

TEST_F(ControlsTest, ALineViewCopiesByCtrlCAndCtrlInsertOnlyWhileItHasTheFocus) {
  auto* view = Get<TLineView>("View");
  view->SetLines(4, [](std::size_t i) { return "ligne " + std::to_string(i) + " \xE9t\xE9"; });
  int copies = 0;
  W("View").take_focus();
  view->SetCurrentLine(2);

  // Without its own text, the current line goes, Windows-1252 read as such.
  gui::PressKeyWith(XK_Control_L, XK_c);
  gui::Settle();
  EXPECT_EQ(ClipboardText(), "ligne 2 \xC3\xA9t\xC3\xA9");

  struct Case {
    std::initializer_list<unsigned long> held;
    unsigned long key;
    bool copies;
  };
  view->OnCopy = [&] {
    ++copies;
    return std::string("1001 0011\tx^16 + x^12 + x^5 + 1  ");
  };
  for (const Case& c : {Case{{XK_Control_L}, XK_Insert, true}, Case{{XK_Control_R}, XK_c, true},
                        Case{{XK_Control_L, XK_Shift_L}, XK_c, false}, Case{{XK_Alt_L}, XK_c, false},
                        Case{{XK_Shift_L}, XK_Insert, false}}) {
    SCOPED_TRACE(c.key);
    Fl::copy("avant", 5, 1);
    const int before = copies;
    gui::PressKeyWith(c.held, c.key);
    gui::Settle();
    EXPECT_EQ(copies, before + (c.copies ? 1 : 0));
    EXPECT_EQ(ClipboardText(), c.copies ? "1001 0011\tx^16 + x^12 + x^5 + 1  " : "avant")
        << "copied whole, blanks and tabs kept";
    EXPECT_EQ(view->CurrentLine(), 2u);
  }

  // Elsewhere the keys are the other control's.
  W("Button").take_focus();
  gui::PressKeyWith(XK_Control_L, XK_c);
  gui::Settle();
  EXPECT_EQ(copies, 2);
}

TEST_F(ControlsTest, ALeftClickOnALineViewTellsTheCharacterUnderItCountingTheSidewaysScroll) {
  auto* view = Get<TLineView>("View");
  // Line 1 runs far past the view's width; the others are short.
  const std::string wide(300, 'w');
  view->SetLines(3, [&](std::size_t i) { return i == 1 ? wide : "abc" + std::to_string(i); });
  std::vector<std::pair<std::size_t, std::size_t>> clicks;
  view->OnClickCharacter = [&](std::size_t line, std::size_t index) { clicks.emplace_back(line, index); };
  std::vector<std::size_t> moves;
  view->OnCurrentLineChange = [&](TObject*) { moves.push_back(view->CurrentLine()); };
  Fl::flush();

  // The monospaced cells as the view lays them out: one row per line, one
  // column per character, from inside the view's frame.
  Fl_Widget& area = W("View");
  fl_font(FL_COURIER, fltk::Scaled(11));
  const int row = fl_height();
  const double column = fl_width("0", 1);
  const auto at = [&](std::size_t line, std::size_t index, unsigned button = 1) {
    gui::ClickAt(area, Fl::box_dx(area.box()) + static_cast<int>((index + 0.5) * column),
                 Fl::box_dy(area.box()) + static_cast<int>(line) * row + row / 2, button);
  };

  at(1, 7);
  at(2, 0);
  at(0, 3);
  at(0, 4);  // past "abc0"'s end: no character there
  EXPECT_EQ(clicks, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 7}, {2, 0}, {0, 3}}));
  EXPECT_EQ(Fl::focus(), &area);
  EXPECT_EQ(moves, (std::vector<std::size_t>{1, 2, 0}));

  // Scrolled 8 columns sideways (two steps of Right), the same cell is 8 on.
  clicks.clear();
  gui::PressKey(XK_Right);
  gui::PressKey(XK_Right);
  Fl::flush();
  at(1, 7);
  at(0, 1);  // "abc0" is scrolled out of sight
  EXPECT_EQ(clicks, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 15}}));

  // Below the last line, or by another button, nothing is told and the
  // current line stays.
  clicks.clear();
  moves.clear();
  at(5, 2);
  at(2, 1, 3);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(moves, (std::vector<std::size_t>{2})) << "another button only moves the current line";
}

TEST_F(ControlsTest, ALineViewScrollsToLinesOnlyWhenTheyAreOutOfViewAndKeepsItsCurrentLine) {
  auto* view = Get<TLineView>("View");
  LineLog log;
  view->SetLines(1000, log.Source());
  Fl::flush();
  const std::set<std::size_t> first_screen(log.asked.begin(), log.asked.end());
  const std::size_t rows = first_screen.size() - 1;  // whole rows; one more shows in part
  const auto on_screen = [&] {
    log.asked.clear();
    W("View").redraw();
    Fl::flush();
    return std::set<std::size_t>(log.asked.begin(), log.asked.end());
  };

  // The current line at the bottom, and the two after it brought in.
  view->SetCurrentLine(rows - 1);
  view->ShowLines(rows - 1, rows + 2);
  std::set<std::size_t> shown = on_screen();
  EXPECT_TRUE(shown.count(rows - 1) && shown.count(rows + 1)) << "from " << *shown.begin();
  EXPECT_EQ(view->CurrentLine(), rows - 1);
  // Lines already in view move nothing.
  const std::size_t top = *shown.begin();
  view->ShowLines(top + 1, top + 3);
  EXPECT_EQ(*on_screen().begin(), top);
  // Above the view: they come in from the top; too many to fit: from the first.
  view->ShowLines(0, 2);
  EXPECT_EQ(*on_screen().begin(), 0u);
  view->ShowLines(500, 500 + 3 * rows);
  EXPECT_EQ(*on_screen().begin(), 500u);
  // Past the end, the range stops at the last line.
  view->ShowLines(998, 5000);
  shown = on_screen();
  EXPECT_TRUE(shown.count(998) && shown.count(999));
}

TEST_F(ControlsTest, ALineViewScrollsSidewaysToCharactersOnlyWhenTheyAreOutOfView) {
  auto* view = Get<TLineView>("View");
  // Lines nobody has drawn yet may be far wider than those on screen.
  view->SetLines(2, [](std::size_t i) { return i == 0 ? std::string("short") : std::string(5000, 'w'); });
  std::vector<std::size_t> lefts;
  view->OnClickCharacter = [&](std::size_t, std::size_t index) { lefts.push_back(index); };
  Fl::flush();
  Fl_Widget& area = W("View");
  fl_font(FL_COURIER, fltk::Scaled(11));
  const int row = fl_height();
  const double column = fl_width("0", 1);
  const auto visible = static_cast<std::size_t>((area.w() - Fl::box_dw(area.box()) - Fl::scrollbar_size()) / column);
  // The character in the first column in view, on the wide line.
  const auto left = [&] {
    lefts.clear();
    Fl::flush();
    gui::ClickAt(area, Fl::box_dx(area.box()) + static_cast<int>(0.5 * column), Fl::box_dy(area.box()) + row + row / 2);
    return lefts.empty() ? SIZE_MAX : lefts.front();
  };

  view->ShowCharacters(3000, 3020);
  const std::size_t at = left();
  EXPECT_EQ(at, 3000 - visible / 4) << "a quarter of the view leads to them";
  view->ShowCharacters(3010, 3015);  // in view already: nothing moves
  EXPECT_EQ(left(), at);
  view->ShowCharacters(at + visible - 2, at + visible + 10);  // past the right edge
  EXPECT_GT(left(), at);
  view->ShowCharacters(10, 20);
  EXPECT_EQ(left(), 0u);
  view->ShowCharacters(4000, 3000);  // a reversed range is its first character
  const std::size_t reversed = left();
  EXPECT_LE(reversed, 4000u);
  EXPECT_GT(reversed + visible, 4000u);
}

// Lines of `width` characters ('a' + column % 26, line 1 `wide` long), with
// styles where asked (but on line `plain`); it keeps every slice asked for.
class SliceLog : public TLineSource {
 public:
  SliceLog(std::size_t count, std::size_t width, std::size_t wide) : count_(count), width_(width), wide_(wide) {}
  std::size_t LineCount() const override { return count_; }
  std::size_t LineWidth(std::size_t line) const override { return line == 1 ? wide_ : width_; }
  TLineSlice Slice(std::size_t line, std::size_t first, std::size_t count) const override {
    asked.emplace_back(first, count);
    TLineSlice slice;
    for (std::size_t c = first; c < LineWidth(line) && c - first < count; ++c) {
      slice.text.push_back(static_cast<char>('a' + c % 26));
    }
    slice.band = line == band;
    // Style runs are given in line columns and cut to the slice here.
    for (const TStyleRun& run : line == plain ? std::vector<TStyleRun>{} : runs) {
      const std::size_t from = std::max(run.first, first), to = std::min(run.first + run.count, first + slice.text.size());
      if (from < to) slice.runs.push_back({from - first, to - from, run.style});
    }
    return slice;
  }
  mutable std::vector<std::pair<std::size_t, std::size_t>> asked;
  std::vector<TStyleRun> runs;
  std::size_t band = SIZE_MAX;
  std::size_t plain = 1;  // a line without runs

 private:
  std::size_t count_, width_, wide_;
};

// The view's monospaced cells as it lays them out, in window pixels, and the
// window's pixels read back.
struct Cells {
  explicit Cells(Fl_Widget& area) : area(area) {
    fl_font(FL_COURIER, fltk::Scaled(11));
    row = fl_height();
    column = fl_width("0", 1);
    descent = fl_descent();
  }
  int X(std::size_t index) const { return area.x() + Fl::box_dx(area.box()) + static_cast<int>(index * column + 0.5); }
  int Y(std::size_t line) const { return area.y() + Fl::box_dy(area.box()) + static_cast<int>(line) * row; }
  std::size_t Visible() const {
    return static_cast<std::size_t>((area.w() - Fl::box_dw(area.box()) - Fl::scrollbar_size()) / column);
  }
  Fl_Widget& area;
  int row;
  double column;
  int descent;
};

struct Pixels {
  explicit Pixels(Fl_Window& window) : w(window.w()), h(window.h()) {
    window.make_current();
    data.reset(fl_read_image(nullptr, 0, 0, w, h));
  }
  TColor At(int x, int y) const {
    const unsigned char* p = data.get() + (static_cast<std::size_t>(y) * w + x) * 3;
    return {p[0], p[1], p[2]};
  }
  // Pixels of [x0, x1) x [y0, y1) that `match` says yes to.
  template <class Match>
  int Count(int x0, int x1, int y0, int y1, Match match) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += match(At(x, y)) ? 1 : 0;
    }
    return n;
  }
  int w, h;
  std::unique_ptr<unsigned char[]> data;
};

TEST_F(ControlsTest, ALineViewDrawsItsBandAndEachStyleWithItsColourAndItsSecondCue) {
  auto* view = Get<TLineView>("View");
  auto source = std::make_shared<SliceLog>(4, 30, 30);
  source->band = 2;
  source->runs = {{2, 3, TTextStyle::kInverse}, {8, 3, TTextStyle::kUnderline}, {12, 3, TTextStyle::kBold},
                  {20, 3, TTextStyle::kBoldUnderline}};
  view->SetSource(source);
  view->SetCurrentLine(3);
  W("Button").take_focus();
  Fl::flush();
  const Cells cells(W("View"));
  const Pixels pixels(*fltk::WidgetOf(*form_).as_window());
  const auto is = [](TColor want) { return [want](TColor c) { return c == want; }; };
  const auto cell = [&](std::size_t line, std::size_t first, std::size_t count, auto match) {
    return pixels.Count(cells.X(first), cells.X(first + count), cells.Y(line), cells.Y(line) + cells.row, match);
  };
  const int area = static_cast<int>(3 * cells.column) * cells.row;

  // The band fills its row, past the text too; the rows around it stay white.
  EXPECT_GT(cell(2, 26, 4, is(TColor{0x1F, 0x5F, 0xBF})), area * 9 / 10);
  EXPECT_GT(cell(0, 26, 4, is(TColor{0xFF, 0xFF, 0xFF})), area * 9 / 10);
  // An inverse cell is filled; on the band, in white.
  EXPECT_GT(cell(0, 2, 3, is(TColor{0x7A, 0x4A, 0x00})), area / 2);
  EXPECT_GT(cell(2, 2, 3, is(TColor{0xFF, 0xFF, 0xFF})), area / 2);
  // An underline is a line under its cells only, in the style's colour off the band, white on it.
  const auto underline_row = [&](std::size_t line, std::size_t first, TColor ink) {
    const int y = cells.Y(line) + cells.row - cells.descent + 1;
    return pixels.Count(cells.X(first), cells.X(first + 3), y, y + 1, is(ink));
  };
  const int width = cells.X(11) - cells.X(8);
  EXPECT_GE(underline_row(0, 8, TColor{0x1B, 0x6E, 0x20}), width - 1);
  EXPECT_GE(underline_row(2, 8, TColor{0xFF, 0xFF, 0xFF}), width - 1);
  EXPECT_GE(underline_row(0, 20, TColor{0x6A, 0x2C, 0x91}), width - 1);
  EXPECT_LE(underline_row(0, 12, TColor{0xA0, 0x1C, 0x1C}), 1) << "bold is not underlined";
  // Bold is drawn heavier than the same letters plain, in its colour.
  const auto inked = [](TColor c) { return c.red + c.green + c.blue < 3 * 0xE0; };
  const auto reddish = [](TColor c) { return c.red > c.green + 0x40 && c.red > c.blue + 0x40; };
  EXPECT_GT(cell(0, 12, 3, reddish), 0);
  EXPECT_GT(cell(0, 12, 3, inked), cell(1, 12, 3, inked)) << "the same letters, bold and plain";
  EXPECT_EQ(cell(1, 0, 30, reddish), 0) << "a line without runs is plain";

  // The current line has a frame the band does not hide; focused, it is dotted.
  const int frame_y = cells.Y(3);
  const int solid = pixels.Count(cells.X(0), cells.X(30), frame_y, frame_y + 1, is(TColor{0x59, 0x59, 0x59}));
  EXPECT_GE(solid, cells.X(30) - cells.X(0) - 1);
  W("View").take_focus();
  Fl::flush();
  const Pixels focused(*fltk::WidgetOf(*form_).as_window());
  const int dotted = focused.Count(cells.X(0), cells.X(30), frame_y, frame_y + 1, is(TColor{0, 0, 0}));
  EXPECT_GT(dotted, (cells.X(30) - cells.X(0)) / 4);
  EXPECT_LT(dotted, (cells.X(30) - cells.X(0)) * 3 / 4);
}

TEST_F(ControlsTest, ALineViewAsksOnlyForTheColumnsInViewOfALongLine) {
  auto* view = Get<TLineView>("View");
  constexpr std::size_t kWide = 40'000;
  auto source = std::make_shared<SliceLog>(3, 20, kWide);
  view->SetSource(source);
  Fl::flush();
  const Cells cells(W("View"));
  const std::size_t visible = cells.Visible();
  const auto asked_from = [&](std::size_t left) {
    for (const auto& [first, count] : source->asked) {
      EXPECT_EQ(first, left);
      EXPECT_LE(count, visible + 2);
    }
    return !source->asked.empty();
  };
  EXPECT_TRUE(asked_from(0));

  source->asked.clear();
  view->ShowCharacters(30'000, 30'010);
  Fl::flush();
  EXPECT_TRUE(asked_from(30'000 - visible / 4));

  // The bar's far end reaches the last column, and the keys do not go past it.
  source->asked.clear();
  W("View").take_focus();
  view->ShowCharacters(kWide - 1, kWide);
  for (int i = 0; i < 20; ++i) gui::PressKey(XK_Right);
  Fl::flush();
  EXPECT_LE(view->LeftColumn() + visible, kWide + visible);
  EXPECT_GE(view->LeftColumn() + visible, kWide);
  std::vector<std::pair<std::size_t, std::size_t>> clicks;
  view->OnClickCharacter = [&](std::size_t line, std::size_t index) { clicks.emplace_back(line, index); };
  const std::size_t last_in_view = kWide - 1 - view->LeftColumn();
  gui::ClickAt(W("View"), cells.X(last_in_view) - W("View").x() + 2, cells.Y(1) - W("View").y() + cells.row / 2);
  EXPECT_EQ(clicks, (std::vector<std::pair<std::size_t, std::size_t>>{{1, kWide - 1}}));
}

TEST_F(ControlsTest, ALineViewInALargerFaceMeasuresAgainAndKeepsTheCurrentLineInView) {
  auto* view = Get<TLineView>("View");
  auto source = std::make_shared<SliceLog>(1000, 200, 200);
  view->SetSource(source);
  Fl::flush();
  const std::size_t rows = view->Rows(), columns = view->Columns();
  view->SetCurrentLine(rows - 1);
  view->ShowCharacters(columns - 2, columns);
  // Twice the height: about half the rows and columns fit.
  view->SetFont(TFont{"Courier New", -22, clBlack});
  EXPECT_LT(view->Rows(), rows);
  EXPECT_LT(view->Columns(), columns);
  source->asked.clear();
  Fl::flush();
  EXPECT_FALSE(source->asked.empty()) << "drawn again";
  EXPECT_LT(view->CurrentLine() - view->TopLine(), view->Rows()) << "the current line stays in view";
  EXPECT_LE(view->TopLine(), view->CurrentLine());
  for (const auto& [first, count] : source->asked) EXPECT_LE(count, view->Columns() + 2);
  view->SetFont(TFont{"Courier New", -11, clBlack});
  EXPECT_EQ(view->Rows(), rows);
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

// --- A resizable form: anchors, its least size, disabled controls, field events, zoom keys ---

// Outer 400 x 300: a client area of 392 x 273 at 96 dpi.
const TFormLayout& ResizableLayout() {
  static const TFormLayout layout{
      "ResizableForm",
      {10, 10, 400, 300},
      "resizable",
      clBtnFace,
      {"MS Sans Serif", -11, clWindowText},
      {
          {"Still", TControlKind::Button, "", {8, 8, 60, 25}, 0, "still", {}},
          {"Spare", TControlKind::Button, "", {76, 8, 60, 25}, 1, "spare", {}},
          {"Right", TControlKind::Button, "", {324, 8, 60, 25}, 2, "right", {}, nullptr, akRight | akTop},
          {"Wide", TControlKind::Edit, "", {8, 40, 376, 21}, 3, "1001", {}, nullptr, akLeft | akTop | akRight},
          {"Panel", TControlKind::Panel, "", {8, 70, 376, 190}, 4, "", {}, nullptr,
           akLeft | akTop | akRight | akBottom},
          {"Corner", TControlKind::Button, "Panel", {300, 150, 60, 25}, 0, "corner", {}, nullptr,
           akRight | akBottom},
      },
      /*resizable=*/true,
  };
  return layout;
}

class ResizableForm : public TForm {
 public:
  explicit ResizableForm(TComponent* owner) : TForm(owner, ResizableLayout()) {}
};

class ResizableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application->Initialize(); }

  void SetUp() override {
    // Screen pixels below are layout pixels: these checks run at 96 dpi.
    ASSERT_EQ(fltk::ScreenDpi(), 96.0);
    form_ = std::make_unique<ResizableForm>(nullptr);
    window_ = fltk::WidgetOf(*form_).as_window();
    gui::ShowAndWait(*window_);
  }
  void TearDown() override { form_.reset(); }

  Fl_Widget& W(const char* name) { return fltk::WidgetOf(*form_->FindControl(name)); }
  // Where a control's widget lies in the window, as FLTK has it.
  TRect At(const char* name) {
    const Fl_Widget& w = W(name);
    return {w.x(), w.y(), w.w(), w.h()};
  }

  std::unique_ptr<ResizableForm> form_;
  Fl_Window* window_ = nullptr;
};

enum class ResizeBy { kFltk, kXServer };

TEST_F(ResizableTest, AResizedFormMovesAndStretchesItsAnchoredControls) {
  for (const ResizeBy by : {ResizeBy::kFltk, ResizeBy::kXServer}) {
    SCOPED_TRACE(by == ResizeBy::kFltk ? "resize()" : "the X server");
    const auto resize = [&](int width, int height) {
      if (by == ResizeBy::kFltk) {
        window_->resize(window_->x(), window_->y(), width, height);
      } else {
        // As a window manager does: the server tells the window its new size.
        XResizeWindow(fl_display, fl_xid(window_), static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(fl_display, False);
        ASSERT_TRUE(gui::WaitFor([&] { return window_->w() == width && window_->h() == height; }));
      }
    };
    ASSERT_EQ(window_->w(), 392);
    ASSERT_EQ(window_->h(), 273);

    resize(492, 323);  // 100 wider, 50 taller
    EXPECT_EQ(At("Still"), (TRect{8, 8, 60, 25}));
    EXPECT_EQ(At("Right"), (TRect{424, 8, 60, 25}));
    EXPECT_EQ(At("Wide"), (TRect{8, 40, 476, 21}));
    EXPECT_EQ(At("Panel"), (TRect{8, 70, 476, 240}));
    EXPECT_EQ(At("Corner"), (TRect{8 + 400, 70 + 200, 60, 25})) << "FLTK places it in the window";
    EXPECT_EQ(form_->Find<TButton>("Corner")->BoundsRect(), (TRect{400, 200, 60, 25}));
    EXPECT_EQ(form_->Width(), 500);
    EXPECT_EQ(form_->Height(), 350);

    resize(392, 273);  // back as designed
    EXPECT_EQ(At("Right"), (TRect{324, 8, 60, 25}));
    EXPECT_EQ(At("Wide"), (TRect{8, 40, 376, 21}));
    EXPECT_EQ(At("Corner"), (TRect{308, 220, 60, 25}));
  }
}

TEST_F(ResizableTest, TheDesignedSizeIsTheLeastTheWindowTakes) {
  // The window manager is told the least client size.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(fl_display, fl_xid(window_), &hints, &supplied));
  ASSERT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 392);
  EXPECT_EQ(hints.min_height, 273);

  // Made smaller anyway (a window manager that ignores the hint), the controls
  // stay as designed and are cut off, never squeezed.
  window_->resize(window_->x(), window_->y(), 300, 200);
  EXPECT_EQ(At("Right"), (TRect{324, 8, 60, 25}));
  EXPECT_EQ(At("Wide"), (TRect{8, 40, 376, 21}));
  EXPECT_EQ(form_->Width(), 400);
}

TEST_F(ResizableTest, AFormThatIsNotResizableMovesNoControlAndHasNoLeastSize) {
  FieldForm fixed(nullptr);
  Fl_Window& window = *fltk::WidgetOf(fixed).as_window();
  gui::ShowAndWait(window);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(fl_display, fl_xid(&window), &hints, &supplied));
  EXPECT_TRUE(!(hints.flags & PMinSize) || (hints.min_width <= 1 && hints.min_height <= 1));
  Fl_Widget& button = fltk::WidgetOf(*fixed.Find<TButton>("Button"));
  const int x = button.x(), width = button.w();
  window.resize(window.x(), window.y(), window.w() + 100, window.h() + 50);
  EXPECT_EQ(button.x(), x);
  EXPECT_EQ(button.w(), width);
  EXPECT_EQ(fixed.Width(), 300);
}

TEST_F(ResizableTest, ADisabledButtonIgnoresClicksAndTabSkipsIt) {
  auto* spare = form_->Find<TButton>("Spare");
  int clicks = 0;
  spare->OnClick = [&](TObject*) { ++clicks; };
  spare->SetEnabled(false);
  EXPECT_FALSE(spare->Enabled());
  EXPECT_FALSE(W("Spare").active_r());
  gui::Click(W("Spare"));
  EXPECT_EQ(clicks, 0);
  W("Still").take_focus();
  gui::PressKey(XK_Tab);
  EXPECT_EQ(Fl::focus(), &W("Right"));

  spare->SetEnabled(true);
  gui::Click(W("Spare"));
  EXPECT_EQ(clicks, 1);
  W("Still").take_focus();
  gui::PressKey(XK_Tab);
  EXPECT_EQ(Fl::focus(), &W("Spare"));
}

TEST_F(ResizableTest, OnReturnRunsOnReturnAndKeypadEnterOnly) {
  auto* wide = form_->Find<TEdit>("Wide");
  int returns = 0;
  TObject* sender = nullptr;
  wide->OnReturn = [&](TObject* s) {
    ++returns;
    sender = s;
  };
  W("Wide").take_focus();
  gui::PressKey(XK_Return);
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(sender, wide);
  gui::PressKey(XK_KP_Enter);
  EXPECT_EQ(returns, 2);
  for (unsigned long other : {XK_space, XK_Escape, XK_F3, XK_Home, XK_KP_Add}) {
    SCOPED_TRACE(other);
    W("Wide").take_focus();
    gui::PressKey(other);
    EXPECT_EQ(returns, 2);
  }
  EXPECT_EQ(Fl::focus(), &W("Wide"));
}

TEST_F(ResizableTest, OnChangeFollowsTheUsersEditsNotTheProgramsText) {
  auto* wide = form_->Find<TEdit>("Wide");
  auto* field = static_cast<Fl_Input*>(&W("Wide"));
  std::vector<std::string> seen;  // the text as each change left it
  wide->OnChange = [&](TObject* s) {
    EXPECT_EQ(s, wide);
    seen.push_back(wide->Text());
  };
  wide->SetText("10");
  EXPECT_TRUE(seen.empty()) << "the program's own text";

  field->take_focus();
  field->position(field->size());
  gui::PressKey(XK_1);
  gui::Paste(*field, "01", 2);
  gui::PressKey(XK_BackSpace);
  field->position(0, 2);
  gui::PressKeyWith(XK_Control_L, XK_x);
  ASSERT_TRUE(gui::WaitFor([&] { return seen.size() == 4; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"101", "10101", "1010", "10"}));
  wide->Clear();
  EXPECT_EQ(seen.size(), 4u);
}

// --- Pages: two panels in one place, one hidden, as a window switches pages ---------

// Outer 400 x 300: a client area of 392 x 273 at 96 dpi. PageB starts hidden.
const TFormLayout& PagesLayout() {
  static const TFormLayout layout{
      "PagesForm",
      {10, 10, 400, 300},
      "pages",
      clBtnFace,
      {"MS Sans Serif", -11, clWindowText},
      {
          {"First", TControlKind::Button, "", {8, 8, 60, 25}, 0, "first", {}},
          {"PageA", TControlKind::Panel, "", {8, 40, 376, 100}, 1, "", {}, nullptr, akLeft | akTop | akRight},
          {"FieldA", TControlKind::Edit, "PageA", {8, 8, 200, 21}, 0, "a", {}},
          {"ButtonA", TControlKind::Button, "PageA", {216, 8, 60, 25}, 1, "a", {}},
          {"PageB", TControlKind::Panel, "", {8, 40, 376, 100}, 2, "", {}, nullptr, akLeft | akTop | akRight,
           /*visible=*/false},
          {"CheckB", TControlKind::CheckBox, "PageB", {8, 8, 100, 17}, 0, "b", {}},
          {"CornerB", TControlKind::Button, "PageB", {308, 70, 60, 25}, 1, "b", {}, nullptr, akRight | akTop},
          {"Last", TControlKind::Button, "", {324, 240, 60, 25}, 3, "last", {}, nullptr, akRight | akBottom},
      },
      /*resizable=*/true,
  };
  return layout;
}

class PagesForm : public TForm {
 public:
  explicit PagesForm(TComponent* owner) : TForm(owner, PagesLayout()) {}
};

class PagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application->Initialize(); }

  void SetUp() override {
    ASSERT_EQ(fltk::ScreenDpi(), 96.0);
    form_ = std::make_unique<PagesForm>(nullptr);
    window_ = fltk::WidgetOf(*form_).as_window();
    gui::ShowAndWait(*window_);
    gui::GiveKeyboard(*window_);
  }
  void TearDown() override { form_.reset(); }

  TControl* C(const char* name) { return form_->FindControl(name); }
  Fl_Widget& W(const char* name) { return fltk::WidgetOf(*C(name)); }
  TRect At(const char* name) {
    const Fl_Widget& w = W(name);
    return {w.x(), w.y(), w.w(), w.h()};
  }
  // The controls Tab (or Shift+Tab) reaches from `from`, a round and one more.
  std::vector<Fl_Widget*> Visits(const char* from, bool backward, std::size_t steps) {
    W(from).take_focus();
    std::vector<Fl_Widget*> visited{Fl::focus()};
    for (std::size_t i = 0; i < steps; ++i) {
      gui::PressKey(XK_Tab, backward);
      visited.push_back(Fl::focus());
    }
    return visited;
  }
  std::vector<Fl_Widget*> Ws(std::initializer_list<const char*> names) {
    std::vector<Fl_Widget*> widgets;
    for (const char* name : names) widgets.push_back(&W(name));
    return widgets;
  }

  std::unique_ptr<PagesForm> form_;
  Fl_Window* window_ = nullptr;
};

TEST_F(PagesTest, ARowThatStartsHiddenHidesItsPanelAndItsControlsWhichKeepTheirOwnFlag) {
  EXPECT_FALSE(C("PageB")->Visible());
  EXPECT_TRUE(C("CheckB")->Visible());
  EXPECT_FALSE(C("CheckB")->Showing());
  EXPECT_FALSE(W("PageB").visible_r());
  EXPECT_FALSE(W("CheckB").visible());
  EXPECT_TRUE(W("PageA").visible_r());

  C("CornerB")->SetVisible(false);
  C("PageA")->SetVisible(false);
  C("PageB")->SetVisible(true);
  EXPECT_TRUE(W("CheckB").visible_r());
  EXPECT_FALSE(W("CornerB").visible()) << "hidden itself, it stays hidden with its panel shown";
  EXPECT_FALSE(W("FieldA").visible_r());
  EXPECT_TRUE(C("FieldA")->Visible());

  C("PageA")->SetVisible(true);
  EXPECT_TRUE(W("FieldA").visible_r());
  EXPECT_TRUE(W("ButtonA").visible_r());
}

TEST_F(PagesTest, TabAndShiftTabSkipHiddenControlsAndTheControlsOfHiddenPanels) {
  EXPECT_EQ(Visits("First", false, 4), Ws({"First", "FieldA", "ButtonA", "Last", "First"}));
  EXPECT_EQ(Visits("First", true, 4), Ws({"First", "Last", "ButtonA", "FieldA", "First"}));

  C("PageA")->SetVisible(false);
  C("PageB")->SetVisible(true);
  C("CheckB")->SetVisible(false);
  EXPECT_EQ(Visits("First", false, 3), Ws({"First", "CornerB", "Last", "First"}));
  EXPECT_EQ(Visits("First", true, 3), Ws({"First", "Last", "CornerB", "First"}));

  C("CheckB")->SetVisible(true);
  EXPECT_EQ(Visits("First", false, 4), Ws({"First", "CheckB", "CornerB", "Last", "First"}));
}

TEST_F(PagesTest, TheFocusLeavesAHiddenControlForTheNextInTabOrderThatCanTakeIt) {
  W("ButtonA").take_focus();
  C("ButtonA")->SetVisible(false);
  EXPECT_EQ(Fl::focus(), &W("Last"));

  // A panel with the focus inside: past all its controls, into the page shown.
  C("ButtonA")->SetVisible(true);
  C("PageB")->SetVisible(true);
  W("FieldA").take_focus();
  C("PageA")->SetVisible(false);
  EXPECT_EQ(Fl::focus(), &W("CheckB"));

  // Round from the last to the first.
  W("Last").take_focus();
  C("Last")->SetVisible(false);
  EXPECT_EQ(Fl::focus(), &W("First"));
  // And the keys go on from there.
  gui::PressKey(XK_Tab);
  EXPECT_EQ(Fl::focus(), &W("CheckB"));
}

TEST_F(PagesTest, AHiddenControlIgnoresTheMouse) {
  auto* last = form_->Find<TButton>("Last");
  int clicks = 0;
  last->OnClick = [&](TObject*) { ++clicks; };
  last->SetVisible(false);
  gui::Click(W("Last"));
  EXPECT_EQ(clicks, 0);
  last->SetVisible(true);
  gui::Click(W("Last"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(PagesTest, AControlShownAgainLandsWhereItsAnchorsSayAfterAResizeWhileHidden) {
  window_->resize(window_->x(), window_->y(), 492, 323);  // 100 wider, 50 taller
  ASSERT_TRUE(gui::WaitFor([&] { return form_->Width() == 500; }));
  C("Last")->SetVisible(false);
  window_->resize(window_->x(), window_->y(), 442, 373);  // 50 wider, 100 taller than designed
  ASSERT_TRUE(gui::WaitFor([&] { return form_->Height() == 400; }));
  C("PageB")->SetVisible(true);
  C("Last")->SetVisible(true);
  EXPECT_EQ(At("PageB"), (TRect{8, 40, 426, 100}));
  EXPECT_EQ(At("CornerB"), (TRect{8 + 358, 40 + 70, 60, 25})) << "FLTK places it in the window";
  EXPECT_EQ(At("Last"), (TRect{374, 340, 60, 25}));
}

struct ZoomKey {
  const char* name;
  bool shift;  // Ctrl always
  unsigned long key;
  int step;  // +1 larger, -1 smaller, 0 back to the designed size
};

TEST_F(ResizableTest, ZoomShortcutsFireFromTheMainKeyboardAndTheKeypad) {
  int zoom = 5;
  form_->AddShortcut(ShortCut(vkOemPlus, scCtrl), [&] { ++zoom; });
  form_->AddShortcut(ShortCut(vkAdd, scCtrl), [&] { ++zoom; });
  form_->AddShortcut(ShortCut(vkOemMinus, scCtrl), [&] { --zoom; });
  form_->AddShortcut(ShortCut(vkSubtract, scCtrl), [&] { --zoom; });
  form_->AddShortcut(ShortCut('0', scCtrl), [&] { zoom = 0; });
  form_->AddShortcut(ShortCut(vkNumpad0, scCtrl), [&] { zoom = 0; });
  const ZoomKey keys[] = {
      {"Ctrl and =", false, XK_equal, +1},
      {"Ctrl and + (Shift and =)", true, XK_equal, +1},
      {"Ctrl and keypad +", false, XK_KP_Add, +1},
      {"Ctrl and -", false, XK_minus, -1},
      {"Ctrl and keypad -", false, XK_KP_Subtract, -1},
      {"Ctrl and 0", false, XK_0, 0},
      {"Ctrl and keypad 0", false, XK_KP_0, 0},
  };
  for (const char* focus : {"Wide", "Still"}) {
    for (const ZoomKey& k : keys) {
      SCOPED_TRACE(std::string(k.name) + " in " + focus);
      W(focus).take_focus();
      zoom = 5;
      if (k.shift) {
        gui::PressKeyWith({XK_Control_L, XK_Shift_L}, k.key);
      } else {
        gui::PressKeyWith(XK_Control_L, k.key);
      }
      const int expected = k.step == 0 ? 0 : 5 + k.step;
      EXPECT_TRUE(gui::WaitFor([&] { return zoom == expected; })) << zoom;
    }
  }
  EXPECT_EQ(form_->Find<TEdit>("Wide")->Text(), "1001") << "nothing typed";
  // Without Ctrl these are plain keys.
  W("Still").take_focus();
  zoom = 5;
  gui::PressKey(XK_KP_Add);
  gui::PressKey(XK_minus);
  EXPECT_EQ(zoom, 5);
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

// --- Captions past what one request may carry ---------------------------------

const TFormLayout& CaptionsLayout() {
  static const TFormLayout layout{
      "CaptionsForm",
      {10, 10, 400, 140},
      "captions",
      clBtnFace,
      {"MS Sans Serif", -11, clWindowText},
      {
          {"Label", TControlKind::Label, "", {8, 8, 380, 17}, 0, "", {}},
          {"Button", TControlKind::Button, "", {8, 32, 120, 25}, 1, "", {}},
          {"Check", TControlKind::CheckBox, "", {8, 64, 200, 17}, 2, "", {}},
      },
  };
  return layout;
}

class CaptionsForm : public TForm {
 public:
  explicit CaptionsForm(TComponent* owner) : TForm(owner, CaptionsLayout()) {}
};

int x_errors = 0;
int CountXError(Display*, XErrorEvent*) {
  ++x_errors;
  return 0;
}

TEST(LongCaptions, AMillionCharactersAreDrawnInRequestsTheServerTakesAndKeptWhole) {
#if defined(__SANITIZE_ADDRESS__)
  // Under the sanitizers the message box quoting a million characters never
  // takes the dismissing key and the check waits for ever; the release build
  // runs it.
  GTEST_SKIP() << "hangs under the sanitizers: run in the release build";
#endif
  Application->Initialize();
  // A message quoting what was typed, with characters that take two bytes
  // and one FLTK would read as a symbol.
  std::string caption;
  while (caption.size() < 1'000'000) caption += "10\xE9@ ";
  constexpr std::size_t kShownBytes = 1'000'000 / 5 * 7;  // "10", two for é, "@@", " "
  CaptionsForm form(nullptr);
  const char* const names[] = {"Label", "Button", "Check"};
  for (const char* name : names) form.FindControl(name)->SetCaption(caption);
  x_errors = 0;
  const XErrorHandler before = XSetErrorHandler(CountXError);
  gui::ShowAndWait(*fltk::WidgetOf(form).as_window());
  Fl::flush();
  XSync(fl_display, False);
  // Drawn again, narrower and wider.
  fltk::WidgetOf(form).as_window()->size(200, 100);
  Fl::flush();
  fltk::WidgetOf(form).as_window()->size(1600, 300);
  fltk::WidgetOf(*form.FindControl("Label")).size(1500, 17);
  Fl::flush();
  XSync(fl_display, False);
  // A message box quoting it whole stays on the screen and is drawn too.
  const ShownBox box = ShowAndDismiss([&] { Application->MessageBox(caption); });
  EXPECT_EQ(box.text.size(), 1'000'000u / 5 * 6);  // "10", two for é, "@", " "
  XSync(fl_display, False);
  XSetErrorHandler(before);
  EXPECT_EQ(x_errors, 0);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(form.FindControl(name)->Caption() == caption);
    EXPECT_EQ(std::strlen(fltk::WidgetOf(*form.FindControl(name)).label()), kShownBytes);
  }
  // The window goes on.
  int clicks = 0;
  form.Find<TButton>("Button")->OnClick = [&](TObject*) { ++clicks; };
  gui::Click(fltk::WidgetOf(*form.FindControl("Button")));
  EXPECT_EQ(clicks, 1);
}

// --- Copies, read by another program ---------------------------------------------

// Another program pastes the clipboard (selection_peer.h), served by the event
// loop while the checks wait.
class Reading {
 public:
  explicit Reading(const char* target = "UTF8_STRING", std::size_t stop_after = SIZE_MAX)
      : requestor_(DisplayString(fl_display), stop_after) {
    Fl::add_fd(requestor_.Fd(), FL_READ, OnEvents, &requestor_);
    Fl::add_timeout(0.01, Poll, &requestor_);
    requestor_.Ask("CLIPBOARD", target);
  }
  ~Reading() {
    Fl::remove_timeout(Poll, &requestor_);
    Fl::remove_fd(requestor_.Fd());
  }
  peer::Requestor* operator->() { return &requestor_; }
  bool Wait(double seconds = 30.0) { return gui::WaitFor([&] { return requestor_.done(); }, seconds); }

 private:
  static void OnEvents(FL_SOCKET, void* p) { static_cast<peer::Requestor*>(p)->Pump(); }
  static void Poll(void* p) {
    static_cast<peer::Requestor*>(p)->Pump();
    Fl::repeat_timeout(0.01, Poll, p);
  }
  peer::Requestor requestor_;
};

// What another program reads of the clipboard as `target` (nullopt: refused).
std::optional<std::string> ReadClipboard(const char* target = "UTF8_STRING") {
  Reading reading(target);
  EXPECT_TRUE(reading.Wait()) << "no answer";
  return reading->text();
}

constexpr std::size_t k20MiB = std::size_t{20} << 20;

struct BoxWatch {
  ShownBox seen;
  bool dismissed = false;
};

// Once a box is shown: reads it and closes it.
void ReadAndDismissBox(void* data) {
  auto* watch = static_cast<BoxWatch*>(data);
  Fl_Window* box = Fl::modal();
  if (!box || !box->shown()) {
    Fl::repeat_timeout(0.05, ReadAndDismissBox, data);
    return;
  }
  for (int i = 0; i < box->children(); ++i) {
    Fl_Widget* child = box->child(i);
    if (dynamic_cast<Fl_Button*>(child)) {
      ++watch->seen.buttons;
      watch->seen.button = child->label();
    } else if (child->label() && std::string(child->label()) != "X") {
      watch->seen.text = child->label();
    }
  }
  box->hide();
  watch->dismissed = true;
}

// Reads the box that the real input `act` sends opens, then dismisses it. The
// loop that waits for it is the box's own: no other nests inside.
ShownBox DismissBoxOpenedBy(const std::function<void()>& act) {
  BoxWatch watch;
  Fl::add_timeout(0.05, ReadAndDismissBox, &watch);
  act();
  EXPECT_TRUE(gui::WaitFor([&] { return watch.dismissed && !Fl::modal(); }, 30.0)) << "no box";
  Fl::remove_timeout(ReadAndDismissBox, &watch);
  return watch.seen;
}

TEST_F(FormsTest, AFieldsCopyReachesAnotherProgramWholeAtAnySize) {
  struct Case {
    const char* what;
    std::string text;  // Windows-1252
    unsigned long key;
    std::string read;  // UTF-8
    bool incremental;
  };
  const Case cases[] = {
      {"a few characters, by Ctrl+C", "caf\xE9 \x80 1001", XK_c, "caf\xC3\xA9 \xE2\x82\xAC 1001", false},
      {"20 MiB, by Ctrl+C", Digits(k20MiB), XK_c, Digits(k20MiB), true},
      {"20 MiB, by Ctrl+Insert", Digits(k20MiB), XK_Insert, Digits(k20MiB), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit_->SetText(c.text);
    field_->position(0, field_->size());
    gui::PressKeyWith(XK_Control_L, c.key);
    gui::Settle();
    Reading reading;
    ASSERT_TRUE(reading.Wait()) << "no answer";
    ASSERT_TRUE(reading->text().has_value()) << "refused";
    EXPECT_EQ(reading->text()->size(), c.read.size());
    EXPECT_TRUE(*reading->text() == c.read) << "the text differs";
    EXPECT_EQ(reading->type(), "UTF8_STRING");
    EXPECT_EQ(reading->incremental(), c.incremental);
    if (c.incremental) {
      EXPECT_EQ(reading->announced(), c.read.size());
    }
    EXPECT_TRUE(edit_->Text() == c.text) << "a copy leaves the field as it was";
  }
  // What it copied it pastes back whole, its own reader reading its own owner.
  edit_->Clear();
  PasteBy(Way::kControlV, *field_, 60.0);
  EXPECT_TRUE(edit_->Text() == Digits(k20MiB));

  // A cut copies the selection and takes it out.
  edit_->SetText("1001 0110");
  field_->position(0, 4);
  gui::PressKeyWith(XK_Control_L, XK_x);
  gui::Settle();
  EXPECT_EQ(ReadClipboard(), "1001");
  EXPECT_EQ(edit_->Text(), " 0110");
}

TEST_F(FormsTest, ACopyIsOfferedAsUtf8AndAsLatin1WhenItHasNoOtherCharacters) {
  struct Case {
    const char* what;
    std::string copied;  // Windows-1252
    std::string utf8;
    std::optional<std::string> latin1;
  };
  const Case cases[] = {
      {"Latin-1 only", "caf\xE9\t12", "caf\xC3\xA9\t12", "caf\xE9\t12"},
      {"a euro sign", "12 \x80", "12 \xE2\x82\xAC", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(CopyToClipboard(c.copied), TCopyResult::Copied);
    EXPECT_EQ(ReadClipboard("UTF8_STRING"), c.utf8);
    EXPECT_EQ(ReadClipboard("text/plain;charset=utf-8"), c.utf8);
    EXPECT_EQ(ReadClipboard("STRING"), c.latin1);
    EXPECT_EQ(ReadClipboard("image/png"), std::nullopt);
    const std::optional<std::string> targets = ReadClipboard("TARGETS");
    ASSERT_TRUE(targets.has_value());
    EXPECT_NE(targets->find("UTF8_STRING\n"), std::string::npos);
    EXPECT_EQ(targets->find("\nSTRING\n") != std::string::npos, c.latin1.has_value());
  }
}

TEST_F(FormsTest, CopiesAreTakenUpToTheCapOfPastesCountedInUtf8AndRefusedPastIt) {
  constexpr std::size_t kCap = std::size_t{64} << 20;
  EXPECT_EQ(kClipboardMaxBytes, kCap);
  EXPECT_EQ(Utf8Size("a\xE9\x80"), 6u);  // 1 + 2 + 3
  EXPECT_TRUE(FitsClipboard(std::string(kCap, '1')));
  EXPECT_FALSE(FitsClipboard(std::string(kCap + 1, '1')));
  EXPECT_TRUE(FitsClipboard(std::string(kCap / 2, '\xE9')));
  EXPECT_FALSE(FitsClipboard(std::string(kCap / 2, '\xE9') + "1"));

  // The division window's copies: 20 MiB of lines whole; 70 MiB refused, the
  // clipboard as it was.
  std::string lines = Digits(k20MiB);
  for (std::size_t i = 80; i < lines.size(); i += 81) lines[i] = '\n';
  ASSERT_EQ(CopyToClipboard(lines), TCopyResult::Copied);
  const std::optional<std::string> read = ReadClipboard();
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(*read == lines);
  ASSERT_EQ(CopyToClipboard("avant"), TCopyResult::Copied);
  EXPECT_EQ(CopyToClipboard(Digits(std::size_t{70} << 20)), TCopyResult::TooLarge);
  EXPECT_EQ(ReadClipboard(), "avant");

  // A field's Ctrl+C and Ctrl+X past the cap: a message, the field and the
  // clipboard as they were.
  const std::string large = Digits(std::size_t{70} << 20);
  edit_->SetText(large);
  for (unsigned long key : {XK_c, XK_x}) {
    SCOPED_TRACE(key);
    gui::GiveKeyboard(*field_->window());
    field_->take_focus();
    field_->position(0, field_->size());
    const ShownBox box = DismissBoxOpenedBy([&] { gui::PressKeyWith(XK_Control_L, key); });
    EXPECT_EQ(box.text,
              "Le texte est trop long pour être copié : 64 Mio au plus. Le presse-papiers n'a pas changé.");
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(edit_->Text() == large);
    EXPECT_EQ(ReadClipboard(), "avant");
  }
}

TEST_F(FormsTest, ARequestorThatStopsReadingIsGivenUpWhileTheWindowGoesOn) {
  ASSERT_EQ(CopyToClipboard(Digits(k20MiB)), TCopyResult::Copied);
  auto* button = form_->Find<TButton>("Button");
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  const auto began = std::chrono::steady_clock::now();
  {
    Reading stalled("UTF8_STRING", 2);
    ASSERT_TRUE(gui::WaitFor([&] { return stalled->increments() == 2; }, 30.0));
    EXPECT_EQ(fltk::ClipboardTransfers(), 1u);
    gui::Click(fltk::WidgetOf(*button), /*settle=*/false);
    EXPECT_TRUE(gui::WaitFor([&] { return clicks == 1; })) << "the window stopped answering";
    EXPECT_TRUE(gui::WaitFor([] { return fltk::ClipboardTransfers() == 0; },
                             fltk::kSelectionSilenceSeconds + 10.0))
        << "never given up";
    EXPECT_GE(std::chrono::steady_clock::now() - began,
              std::chrono::duration<double>(fltk::kSelectionSilenceSeconds));
    EXPECT_FALSE(stalled->done());
  }
  // The next requestor reads it whole.
  const std::optional<std::string> read = ReadClipboard();
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(*read == Digits(k20MiB));
}

// --- The picture ------------------------------------------------------------------

TEST(PictureFit, ScalesUniformlyToFitUnderTheZoomCentredWithBoundedArithmetic) {
  for (const FitCase& c : FitCases()) {
    SCOPED_TRACE(c.what);
    const TPictureFit fit = FitPicture(c.size, c.client, c.max_scale, c.dpi);
    EXPECT_NEAR(fit.scale, c.scale, c.scale * 1e-9);
    EXPECT_EQ(fit.left, c.left);
    EXPECT_EQ(fit.top, c.top);
  }
}

TEST(PictureFit, PlacesEachEdgeOnItsOwnWithLinesAndFontsOfAtLeastOnePixel) {
  TDrawing drawing;
  drawing.size = {100, 100};
  TShape box{TShapeKind::Box};
  box.rect = {10, 10, 21, 9};
  box.line_width = 3;
  box.font_height = 12;
  TShape far{TShapeKind::Line};
  far.from = {INT_MIN, INT_MIN};
  far.to = {INT_MAX, INT_MAX};
  far.line_width = INT_MAX;
  far.font_height = INT_MIN;
  TShape wide{TShapeKind::Box};
  wide.rect = {INT_MAX, 0, INT_MAX, -4};  // its right edge summed past int
  drawing.shapes = {box, far, wide};

  const std::vector<TPlacedShape> at_two = PlaceDrawing(drawing, {2.0, 4, 6});
  ASSERT_EQ(at_two.size(), 3u);
  EXPECT_EQ(at_two[0].rect, (TScreenRect{24, 26, 66, 44}));
  EXPECT_EQ(at_two[0].line_pixels, 6);
  EXPECT_EQ(at_two[0].font_pixels, 24);
  EXPECT_EQ(at_two[1].from, (TPoint{-kFarPixels, -kFarPixels}));
  EXPECT_EQ(at_two[1].to, (TPoint{kFarPixels, kFarPixels}));
  EXPECT_LE(at_two[1].line_pixels, 256) << "a line no wider than a bound";
  EXPECT_EQ(at_two[1].font_pixels, 2) << "a font height below 1 counts as 1 unit";
  EXPECT_EQ(at_two[2].rect, (TScreenRect{kFarPixels, 6, kFarPixels, 6}));

  const std::vector<TPlacedShape> tiny = PlaceDrawing(drawing, {0.1, 0, 0});
  EXPECT_EQ(tiny[0].line_pixels, 1);
  EXPECT_EQ(tiny[0].font_pixels, 1);
  EXPECT_EQ(tiny[0].rect, (TScreenRect{1, 1, 3, 2}));
  EXPECT_TRUE(PlaceDrawing(drawing, {0.0, 4, 4}).empty()) << "nothing is drawn without room";
}

TEST(PictureFit, AnArrowEndsAtItsHeadsTipAndItsLineAtTheHeadsBase) {
  TDrawing drawing;
  TShape right{TShapeKind::Arrow};
  right.from = {0, 0};
  right.to = {100, 0};
  TShape down{TShapeKind::Arrow};
  down.from = {10, 10};
  down.to = {10, 20};
  TShape dot{TShapeKind::Arrow};
  dot.from = dot.to = {5, 5};
  drawing.shapes = {right, down, dot};
  const std::vector<TPlacedShape> placed = PlaceDrawing(drawing, {1.0, 0, 0});
  // 8 units long, 4 either side, at one pixel a unit.
  EXPECT_TRUE(placed[0].has_head);
  EXPECT_EQ(placed[0].head[0], (TPoint{100, 0}));
  EXPECT_EQ(placed[0].head[1], (TPoint{92, 4}));
  EXPECT_EQ(placed[0].head[2], (TPoint{92, -4}));
  EXPECT_EQ(placed[0].from, (TPoint{0, 0}));
  EXPECT_EQ(placed[0].to, (TPoint{92, 0}));
  EXPECT_EQ(placed[1].head[0], (TPoint{10, 20}));
  EXPECT_EQ(placed[1].head[1], (TPoint{6, 12}));
  EXPECT_EQ(placed[1].head[2], (TPoint{14, 12}));
  EXPECT_FALSE(placed[2].has_head) << "an arrow of no length has no direction";
}

class PictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application->Initialize(); }

  void SetUp() override {
    form_ = std::make_unique<TForm>(nullptr, sample::PictureLayout());
    picture_ = form_->Find<TPicture>("PictureRegister");
    picture_->SetDrawing(sample::RegisterDrawing());
    gui::ShowAndWait(Window());
  }
  void TearDown() override { form_.reset(); }

  Fl_Window& Window() { return *fltk::WidgetOf(*form_).as_window(); }
  Fl_Widget& Box() { return fltk::WidgetOf(*picture_); }
  // The picture's pixel at (x, y) from its top left corner, as the window shows it now.
  TColor At(int x, int y) {
    Fl::flush();
    const Pixels pixels(Window());
    return pixels.At(Box().x() + x, Box().y() + y);
  }

  std::unique_ptr<TForm> form_;
  TPicture* picture_ = nullptr;
};

TEST_F(PictureTest, DrawsItsShapesInTheirColoursWhereTheFitPutsThem) {
  // 208 x 108 less the margin holds 100 x 50 units at 2 pixels a unit.
  picture_->SetMaxScale(4);
  EXPECT_EQ(At(30, 30), sample::kCellFill) << "inside the cell, (24, 24) to (84, 84)";
  EXPECT_EQ(At(24, 54), clBlack) << "the cell's outline";
  EXPECT_EQ(At(154, 34), sample::kGateFill) << "inside the gate's circle";
  EXPECT_EQ(At(127, 27), clWindow) << "the corner the circle leaves";
  EXPECT_EQ(At(100, 54), clBlack) << "the arrow's line, two pixels wide";
  EXPECT_EQ(At(2, 2), clWindow) << "the margin";

  // Under a zoom of 1 the drawing keeps one pixel a unit, centred: the cell
  // goes to (64, 39) to (94, 69).
  picture_->SetMaxScale(1);
  EXPECT_EQ(At(30, 30), clWindow);
  EXPECT_EQ(At(70, 45), sample::kCellFill);

  // A new drawing replaces the old at once.
  TDrawing blank;
  blank.size = {100, 50};
  picture_->SetDrawing(blank);
  EXPECT_EQ(picture_->Drawing().shapes.size(), 0u);
  EXPECT_EQ(At(70, 45), clWindow);
}

TEST_F(PictureTest, TakesTheFocusByTabInItsOrderAndShowsItWithADottedFrame) {
  gui::GiveKeyboard(Window());
  Fl_Widget& next = fltk::WidgetOf(*form_->FindControl("ButtonNext"));
  next.take_focus();
  const auto dotted = [&] {
    Fl::flush();
    const Pixels pixels(Window());
    const int y = Box().y() + 1;
    return pixels.Count(Box().x() + 1, Box().x() + Box().w() - 1, y, y + 1,
                        [](TColor c) { return c == clBlack; });
  };
  EXPECT_EQ(dotted(), 0) << "no frame without the focus";
  gui::PressKey(XK_Tab);
  EXPECT_EQ(Fl::focus(), &Box()) << "the picture is the first stop";
  const int width = Box().w() - 2;
  EXPECT_GT(dotted(), width / 4);
  EXPECT_LT(dotted(), width * 3 / 4);
  gui::PressKey(XK_Tab);
  EXPECT_EQ(Fl::focus(), &next);
  EXPECT_EQ(dotted(), 0);
}

TEST_F(PictureTest, HoldsItsZoomAndDescriptionAsGiven) {
  const struct {
    double given, held;
  } zooms[] = {{2.5, 2.5}, {0, 1}, {-3, 1}, {std::numeric_limits<double>::infinity(), 1}, {1e-9, 1.0 / 64},
               {500, 64}};
  for (const auto& zoom : zooms) {
    picture_->SetMaxScale(zoom.given);
    EXPECT_EQ(picture_->MaxScale(), zoom.held) << zoom.given;
  }
  picture_->SetDescription(sample::RegisterDescription(1));
  EXPECT_EQ(picture_->Description(), "Cellule x0 : 0. Porte XOR avant x0.\nEntr\xE9" "e : bit 0.\n");
}

// --- Work beside the loop -----------------------------------------------------

// FLTK's loop, waited on until an event comes: a post that does not wake it
// leaves it asleep to the deadline.
class FltkLoop : public background_cases::Loop {
 public:
  bool RunUntil(const std::function<bool()>& done, double seconds) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
      if (left.count() <= 0) return false;
      Fl::wait(left.count());
    }
    return true;
  }
  std::shared_ptr<void> Every(double seconds, std::function<void()> tick) override {
    struct Timer {
      double seconds;
      std::function<void()> tick;
      static void Fire(void* data) {
        auto* timer = static_cast<Timer*>(data);
        timer->tick();
        Fl::repeat_timeout(timer->seconds, Fire, data);
      }
    };
    auto* timer = new Timer{seconds, std::move(tick)};
    Fl::add_timeout(seconds, Timer::Fire, timer);
    return std::shared_ptr<void>(timer, [](void* data) {
      Fl::remove_timeout(Timer::Fire, data);
      delete static_cast<Timer*>(data);
    });
  }
  void Nap() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

class BackgroundJobTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  FltkLoop loop_;
};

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

// A message box's own loop delivers too: on_done, run inside it, closes it.
TEST_F(BackgroundJobTest, OnDoneComesInsideAMessageBoxsLoop) {
  std::atomic<bool> go{false};
  bool in_box = false, closed_by_deadline = false;
  TBackgroundJob job(
      [&go](const std::atomic<bool>& cancel, const std::function<void(double)>&) {
        background_cases::WaitOnWorker(cancel, [&] { return go.load(); });
      },
      nullptr,
      [&in_box](std::exception_ptr) {
        if (Fl_Window* box = Fl::modal()) {
          in_box = true;
          box->hide();
        }
      });
  struct Context {
    std::atomic<bool>* go;
    bool* closed_by_deadline;
  } context{&go, &closed_by_deadline};
  const auto release = [](void* data) { *static_cast<Context*>(data)->go = true; };
  const auto deadline = [](void* data) {
    if (Fl_Window* box = Fl::modal()) {
      *static_cast<Context*>(data)->closed_by_deadline = true;
      box->hide();
    }
  };
  Fl::add_timeout(0.1, release, &context);
  Fl::add_timeout(10.0, deadline, &context);
  native::ShowMessageBox("calcul en cours", "", native::MessageIcon::kPlain);
  Fl::remove_timeout(deadline, &context);
  EXPECT_TRUE(in_box);
  EXPECT_FALSE(closed_by_deadline);
  EXPECT_TRUE(job.Finished());
}

TEST_F(FormsTest, AnExceptionFromOnDoneLeavesTheLoopAndIsRethrown) {
  TBackgroundJob job([](const std::atomic<bool>&, const std::function<void(double)>&) {}, nullptr,
                     [](std::exception_ptr) { throw 42; });
  EXPECT_THROW(native::Run(form_->Native()), int);
  EXPECT_TRUE(job.Finished());
}

// In a process whose address space leaves no room for a thread's stack, the
// job is refused with a message that says so. A child process of its own
// takes the limit.
TEST(BackgroundJobStart, AThreadThatCannotStartIsRefusedWithAClearException) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{now + (1u << 20), now + (1u << 20)};
    // A stack larger than any the parent's threads left in glibc's cache (which
    // the child inherits) needs an allocation, which the limit refuses.
    pthread_attr_t large;
    pthread_attr_init(&large);
    pthread_attr_setstacksize(&large, std::size_t{64} << 20);
    if (pthread_setattr_default_np(&large) != 0) _exit(3);
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    try {
      TBackgroundJob job([](const std::atomic<bool>&, const std::function<void(double)>&) {}, nullptr, nullptr);
      _exit(1);
    } catch (const Exception& e) {
      _exit(e.Message().rfind("cannot start a thread for the work in the background: ", 0) == 0 ? 0 : 2);
    } catch (...) {
      _exit(4);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: started anyway; 2: another message; 3: no limit set; 4: another exception";
#endif
}

}  // namespace
}  // namespace forms

/* forms_test.cpp -- the form toolkit on FLTK: text conversion, fields, messages, exceptions */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <X11/keysym.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "forms/application.h"
#include "forms/fltk/backend.h"
#include "forms/layout.h"
#include "forms/native.h"
#include "forms/text.h"
#include "tests/gui_driver.h"

namespace forms {
namespace {

// --- Windows-1252 -------------------------------------------------------------

TEST(Text, ConvertsTheWesternCharactersToTheirSingleByteCodes) {
  struct Case {
    const char* utf8;
    const char* ansi;
  };
  const Case cases[] = {
      {"", ""},       {"10010001", "10010001"}, {"é", "\xE9"}, {"€", "\x80"},
      {"œ", "\x9C"},  {"ÿ", "\xFF"},            {"été!", "\xE9t\xE9!"},
      {"générateur de CRC", "g\xE9n\xE9rateur de CRC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(AnsiFromUtf8(c.utf8), std::string(c.ansi));
    EXPECT_EQ(Utf8FromAnsi(c.ansi), c.utf8);
  }
}

TEST(Text, RefusesWhatHasNoSingleByteCodeWhole) {
  for (const char* utf8 : {"中", "ab中d", "😀", "\xC3", "\xFF\xFE", "\u0081"}) {
    SCOPED_TRACE(utf8);
    EXPECT_EQ(AnsiFromUtf8(utf8), std::nullopt);
  }
}

TEST(Text, EveryByteSurvivesTheRoundTripAsOneCharacter) {
  for (int code = 1; code < 256; ++code) {
    const std::string byte(1, static_cast<char>(code));
    const std::string utf8 = Utf8FromAnsi(byte);
    SCOPED_TRACE(code);
    EXPECT_FALSE(utf8.empty());
    // The five unassigned bytes come back as C1 controls, which the fields refuse.
    const bool unassigned = code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
    EXPECT_EQ(AnsiFromUtf8(utf8), unassigned ? std::nullopt : std::optional<std::string>(byte));
  }
  EXPECT_EQ(Utf8FromAnsi(std::string("a\0b", 3)), std::string("a\0b", 3));
}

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
      [] { Application->MessageBox("mauvaise saisie pas un multiple de 4", {}, MB_OK); });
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

/* save_dialog_test.cpp -- the save dialog on FLTK, answered in its own window as a person would */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/dialogs.h"
#include "forms/fltk/backend.h"
#include "forms/layout.h"
#include "tests/gui_driver.h"

namespace {

using namespace forms;

// Runs the real save dialog against a one-button form in a temporary folder. AskSaveFileName
// blocks in its own event loop, so the replies come from inside that loop: Answers keeps a timer
// going and hands each new modal window to the next scripted step, which Type or Press built. The
// fixture makes the folder current before the dialog opens, and compares the returned path with
// it.
const TFormLayout& OneButtonLayout() {
  static const TFormLayout layout{
      "Form", {0, 0, 200, 80}, "vorelk", clBtnFace, kDefaultFont,
      {{"Button", TControlKind::Button, "", {8, 8, 120, 25}, 0, "Enregistrer…", {}}},
  };
  return layout;
}

// Searches depth first, the widget itself before its children, and returns null when nothing of
// type T satisfies the predicate.
template <class T>
T* FindIn(Fl_Widget* widget, const std::function<bool(T&)>& wanted) {
  if (auto* found = dynamic_cast<T*>(widget); found && wanted(*found)) return found;
  if (Fl_Group* group = widget->as_group()) {
    for (int i = 0; i < group->children(); ++i) {
      if (T* found = FindIn<T>(group->child(i), wanted)) return found;
    }
  }
  return nullptr;
}

Fl_Button* ButtonLabelled(Fl_Window& window, const std::string& label) {
  // A button may have a null label, which must be ruled out before it is compared with a string.
  return FindIn<Fl_Button>(&window, [&](Fl_Button& b) { return b.label() && label == b.label(); });
}

// Answers each modal window in turn as it comes up, from the dialog's own loop.
class Answers {
 public:
  using Step = std::function<void(Fl_Window&)>;
  // The timer keeps a pointer to this object, so the destructor has to remove it before the object
  // goes.
  explicit Answers(std::vector<Step> steps) : steps_(std::move(steps)) { Fl::add_timeout(0.05, Tick, this); }
  ~Answers() { Fl::remove_timeout(Tick, this); }
  bool AllGiven() const { return next_ == steps_.size(); }

 private:
  static void Tick(void* self) {
    auto* answers = static_cast<Answers*>(self);
    Fl_Window* modal = Fl::modal();
    // One step is spent per window: a dialog still up at the next tick is the one in last_ and is
    // left alone.
    if (modal && modal->visible() && modal != answers->last_ && answers->next_ < answers->steps_.size()) {
      answers->last_ = modal;
      answers->steps_[answers->next_++](*modal);
    } else if (!modal) {
      // Forgetting the window once nothing is modal lets a later dialog be answered even if it has
      // the same address.
      answers->last_ = nullptr;
    }
    // An FLTK timeout fires once, so each tick arms the next.
    Fl::repeat_timeout(0.05, Tick, self);
  }
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  Fl_Window* last_ = nullptr;
};

// FLTK's own chooser: types a name and presses OK.
Answers::Step Type(const std::string& name) {
  // The name is captured by value because the step runs long after Type has returned.
  return [name](Fl_Window& chooser) {
    Fl_File_Input* input = FindIn<Fl_File_Input>(&chooser, [](Fl_File_Input&) { return true; });
    ASSERT_NE(input, nullptr);
    input->value(name.c_str());
    Fl_Button* ok = ButtonLabelled(chooser, "OK");
    ASSERT_NE(ok, nullptr);
    ok->do_callback();
  };
}

Answers::Step Press(const std::string& label) {
  return [label](Fl_Window& window) {
    Fl_Button* button = ButtonLabelled(window, label);
    ASSERT_NE(button, nullptr) << label;
    button->do_callback();
  };
}

class SaveDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Application->Initialize();
    // The desktop's chooser where there is one; the check drives FLTK's own.
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
  }
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
    std::string name = ::testing::TempDir() + "vorelk-save-XXXXXX";
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
    ASSERT_EQ(chdir(folder_.c_str()), 0);  // the chooser opens on the current folder
    form_ = std::make_unique<TForm>(nullptr, OneButtonLayout());
    gui::ShowAndWait(*fltk::WidgetOf(*form_).as_window());
  }
  void TearDown() override {
    form_.reset();
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  std::optional<std::string> Ask(std::vector<Answers::Step> steps) {
    Answers answers(std::move(steps));
    std::optional<std::string> path = AskSaveFileName(*form_, "Enregistrer la division", "division.html",
                                                      "Page HTML", "html");
    // Steps left over mean that the dialog asked fewer questions than the test expected.
    EXPECT_TRUE(answers.AllGiven());
    return path;
  }
  std::string folder_;
  std::unique_ptr<TForm> form_;
};

TEST_F(SaveDialog, ANameWithoutExtensionGetsOne) {
  EXPECT_EQ(Ask({Type("page")}), folder_ + "/page.html");
  // An extension already typed is kept, even though it differs from the default html.
  EXPECT_EQ(Ask({Type("notes.htm")}), folder_ + "/notes.htm");
}

TEST_F(SaveDialog, CancelGivesNothing) { EXPECT_EQ(Ask({Press("Cancel")}), std::nullopt); }

// The name typed had no extension, so the dialog could not ask about the file
// it names: the program asks before writing over it.
TEST_F(SaveDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  std::ofstream(folder_ + "/page.html") << "old";
  // Three windows come up in turn: the chooser, the question about the existing page.html, and,
  // after the refusal, the chooser again. Cancel is FLTK's label, while Annuler and Remplacer
  // belong to the question.
  EXPECT_EQ(Ask({Type("page"), Press("Annuler"), Type("autre")}), folder_ + "/autre.html");
  EXPECT_EQ(Ask({Type("page"), Press("Remplacer")}), folder_ + "/page.html");
}

}  // namespace

/* a11y_objects_test.cpp -- watched widget pointers, and the accessibility module's objects outliving their widgets (no display) */
#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <atk/atk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "forms/fltk/a11y/atk_objects.h"
#include "forms/fltk/watched.h"

namespace {

using forms::fltk::WatchedWidget;
namespace a11y = forms::fltk::accessibility;

// --- WatchedWidget ---------------------------------------------------------------
//
// A watched pointer is made in a buffer of the test's own; once it is ended,
// the buffer is filled with another widget's address. Were FLTK still holding
// the buffer's address, deleting that widget would write null into it.

struct Slot {
  alignas(WatchedWidget) unsigned char bytes[sizeof(WatchedWidget)];
  WatchedWidget& watched() { return *std::launder(reinterpret_cast<WatchedWidget*>(bytes)); }
  Fl_Widget*& raw() { return *reinterpret_cast<Fl_Widget**>(bytes); }
};

// How a watched pointer's life goes before it ends.
enum class Before { kNothing, kWidgetDeleted, kReassignedThenDeleted, kAssignedNull };

struct Case {
  const char* what;
  Before before;
};

class WatchedWidgetEnd : public testing::TestWithParam<Case> {};

TEST_P(WatchedWidgetEnd, FltkForgetsItsAddressWhateverItHolds) {
  auto first = std::make_unique<Fl_Box>(0, 0, 1, 1);
  auto second = std::make_unique<Fl_Box>(0, 0, 1, 1);
  Slot slot;
  new (slot.bytes) WatchedWidget(first.get());
  switch (GetParam().before) {
    case Before::kNothing: break;
    case Before::kWidgetDeleted:
      first.reset();
      EXPECT_EQ(slot.watched().get(), nullptr) << "FLTK nulls the pointer when its widget dies";
      break;
    case Before::kReassignedThenDeleted:
      slot.watched() = second.get();
      first.reset();
      EXPECT_EQ(slot.watched().get(), second.get()) << "the old widget's death leaves the new value";
      second.reset();
      EXPECT_EQ(slot.watched().get(), nullptr) << "the new widget's death nulls it";
      break;
    case Before::kAssignedNull: slot.watched() = nullptr; break;
  }
  slot.watched().~WatchedWidget();

  auto victim = std::make_unique<Fl_Box>(0, 0, 1, 1);
  slot.raw() = victim.get();
  victim.reset();
  EXPECT_NE(slot.raw(), nullptr) << "FLTK wrote through the address of an ended watched pointer";
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchedWidgetEnd,
                         testing::Values(Case{"Live", Before::kNothing}, Case{"WidgetDeleted", Before::kWidgetDeleted},
                                         Case{"Reassigned", Before::kReassignedThenDeleted},
                                         Case{"AssignedNull", Before::kAssignedNull}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.what; });

TEST(WatchedWidget, ACopyWatchesItsOwnPointer) {
  auto box = std::make_unique<Fl_Box>(0, 0, 1, 1);
  WatchedWidget original(box.get());
  auto copy = std::make_unique<WatchedWidget>(original);
  WatchedWidget assigned;
  assigned = original;
  box.reset();
  EXPECT_EQ(original.get(), nullptr);
  EXPECT_EQ(copy->get(), nullptr);
  EXPECT_EQ(assigned.get(), nullptr);
}

// --- The module's objects ------------------------------------------------------
//
// Objects whose widgets are deleted under them are finalized; then more
// widgets die. Under the address sanitizer, FLTK touching a finalized object's
// watched pointer is a use after free.

bool Defunct(a11y::Accessible* a) {
  AtkStateSet* states = atk_object_ref_state_set(ATK_OBJECT(a));
  const bool defunct = atk_state_set_contains_state(states, ATK_STATE_DEFUNCT);
  g_object_unref(states);
  return defunct;
}

// Whether `object` is still alive, as a weak pointer tells.
struct Alive {
  explicit Alive(a11y::Accessible* a) : object(a) { g_object_add_weak_pointer(G_OBJECT(a), &object); }
  ~Alive() {
    if (object) g_object_remove_weak_pointer(G_OBJECT(object), &object);
  }
  explicit operator bool() const { return object != nullptr; }
  gpointer object;
};

class ModuleObjects : public testing::Test {
 protected:
  void SetUp() override { a11y::RegisterTypes(); }
  // Widgets that die after the objects under test are gone. The allocator
  // hands the blocks just freed out again (the checks run with GLib's objects
  // in malloc's memory: G_SLICE=always-malloc); blocks of an object's size are
  // taken and filled with the dying widget's address, so that FLTK writing
  // through a finalized object's pointer nulls a word in them. The address
  // sanitizer holds freed blocks back, and libfltk is not instrumented: there
  // this proves nothing, but finds no fault either.
  void DeleteMoreWidgets() {
    for (int i = 0; i < 3; ++i) {
      auto victim = std::make_unique<Fl_Box>(0, 0, 1, 1);
      constexpr std::size_t kWords = sizeof(a11y::Accessible) / sizeof(Fl_Widget*);
      std::vector<std::unique_ptr<Fl_Widget*[]>> blocks;
      for (int b = 0; b < 64; ++b) {
        blocks.emplace_back(new Fl_Widget*[kWords]);
        std::fill_n(blocks.back().get(), kWords, victim.get());
      }
      victim.reset();
      for (const auto& block : blocks) {
        ASSERT_EQ(std::count(block.get(), block.get() + kWords, nullptr), 0)
            << "FLTK wrote through the watched pointer of an object already finalized";
      }
    }
  }
};

TEST_F(ModuleObjects, WidgetsDeletedUnderTheirObjectsLeaveNothingForFltkToWriteInto) {
  auto group = std::make_unique<Fl_Group>(0, 0, 100, 100);
  auto* label = new Fl_Box(0, 0, 10, 10, "étiquette");
  auto* choice = new Fl_Choice(0, 20, 50, 20);
  choice->add("a");
  choice->add("b");
  group->end();

  a11y::Accessible* label_object = a11y::ObjectFor(label);
  a11y::Accessible* notification = a11y::NotificationFor(label);
  a11y::Accessible* item = a11y::PartFor(choice, a11y::Kind::MenuItem, 1);
  a11y::Accessible* row = a11y::PartFor(group.get(), a11y::Kind::Row, 7);
  // A reader still holds the row and the label's object.
  g_object_ref(row);
  g_object_ref(label_object);
  const Alive notification_alive(notification), item_alive(item);

  group.reset();
  EXPECT_TRUE(Defunct(label_object));
  EXPECT_TRUE(Defunct(row));
  a11y::ForgetDeadObjects();
  EXPECT_FALSE(notification_alive) << "a dead widget's notification goes";
  EXPECT_FALSE(item_alive) << "a dead list's items go";
  DeleteMoreWidgets();
  // The reader lets go last.
  g_object_unref(row);
  g_object_unref(label_object);
  DeleteMoreWidgets();
}

TEST_F(ModuleObjects, RowsGoAsNewOnesAreMadeUnlessHeld) {
  auto view = std::make_unique<Fl_Group>(0, 0, 100, 100);
  view->end();
  a11y::Accessible* view_object = a11y::ObjectFor(view.get());
  a11y::Accessible* first = a11y::PartFor(view.get(), a11y::Kind::Row, 0);
  a11y::Accessible* held = a11y::PartFor(view.get(), a11y::Kind::Row, 1);
  a11y::Accessible* current = a11y::PartFor(view.get(), a11y::Kind::Row, 2);
  g_object_ref(held);
  a11y::HoldCurrentRow(view_object, current);
  const Alive first_alive(first), held_alive(held), current_alive(current);

  // Far more rows than are kept, without a turn of the loop in between.
  for (std::size_t i = 3; i < 5000; ++i) a11y::PartFor(view.get(), a11y::Kind::Row, i);
  EXPECT_FALSE(first_alive) << "a row no one holds goes";
  EXPECT_TRUE(held_alive) << "a row a reader holds stays";
  EXPECT_TRUE(current_alive) << "the view's current row stays";
  EXPECT_EQ(a11y::FindPart(view.get(), a11y::Kind::Row, 0), nullptr);
  EXPECT_EQ(a11y::FindPart(view.get(), a11y::Kind::Row, 1), held) << "a row alive is found again, not made twice";
  EXPECT_EQ(a11y::PartFor(view.get(), a11y::Kind::Row, 4999), a11y::FindPart(view.get(), a11y::Kind::Row, 4999));

  view.reset();
  a11y::ForgetDeadObjects();
  EXPECT_FALSE(current_alive) << "the current row goes with its view";
  EXPECT_TRUE(held_alive);
  EXPECT_TRUE(Defunct(held));
  g_object_unref(held);
  EXPECT_FALSE(held_alive);
  DeleteMoreWidgets();
}

}  // namespace

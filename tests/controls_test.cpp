/* controls_test.cpp -- the form toolkit's controls over a stand-in native widget: no window system */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "forms/controls.h"
#include "forms/native.h"
#include "forms/placement.h"

namespace forms {
namespace {

// Keeps the last font the control sent to the window system.
class FontRecorder : public native::Widget {
 public:
  explicit FontRecorder(std::optional<TFont>* sent) : sent_(sent) {}
  void SetBounds(const TRect&) override {}
  void SetCaption(std::string_view) override {}
  void SetFont(const TFont& font) override { *sent_ = font; }
  void SetColor(TColor) override {}

 private:
  std::optional<TFont>* sent_;
};

// A container with no parent, as a form is while it is being built, and a
// control inside it.
class Container : public TWinControl {
 public:
  explicit Container(std::optional<TFont>* sent)
      : TWinControl(nullptr, std::make_unique<FontRecorder>(sent)) {}
};

class Child : public TControl {
 public:
  Child(TWinControl& parent, std::optional<TFont>* sent)
      : TControl(&parent, std::make_unique<FontRecorder>(sent)) {}
};

TEST(ControlFont, AControlWithNoFontAndNoParentHasTheDefaultFont) {
  std::optional<TFont> sent;
  const Container container(&sent);
  EXPECT_TRUE(container.ParentFont());
  EXPECT_EQ(container.Font(), kDefaultFont);
}

TEST(ControlFont, AChildOfAContainerWithNoFontStartsInTheDefaultFont) {
  std::optional<TFont> container_sent, child_sent;
  Container container(&container_sent);
  const Child child(container, &child_sent);
  EXPECT_EQ(child_sent, kDefaultFont) << "sent to the window system as the child is made";
  EXPECT_EQ(child.Font(), kDefaultFont);

  // Once the container has a font, a child without one of its own follows it.
  const TFont own{"Arial", -19, clRed};
  container.SetFont(own);
  EXPECT_FALSE(container.ParentFont());
  EXPECT_EQ(container_sent, own);
  EXPECT_EQ(container.Font(), own);
  EXPECT_EQ(child.Font(), own);
}

// --- Anchors: where a control goes as its parent is resized ------------------------

// Keeps what the control last sent to the window system about its place and state.
struct Sent {
  std::optional<TRect> bounds;
  int origin_left = 0, origin_top = 0;
  std::optional<bool> enabled;
};

class PlaceRecorder : public native::Widget {
 public:
  explicit PlaceRecorder(Sent* sent) : sent_(sent) {}
  void SetBounds(const TRect& rect) override { sent_->bounds = rect; }
  void SetOrigin(int left, int top) override {
    sent_->origin_left = left;
    sent_->origin_top = top;
  }
  void SetEnabled(bool enabled) override { sent_->enabled = enabled; }
  void SetCaption(std::string_view) override {}
  void SetFont(const TFont&) override {}
  void SetColor(TColor) override {}

 private:
  Sent* sent_;
};

// A panel with no parent: its client area is its own size.
class Box : public TWinControl {
 public:
  explicit Box(Sent* sent) : TWinControl(nullptr, std::make_unique<PlaceRecorder>(sent)) {}
};

class InnerBox : public TWinControl {
 public:
  InnerBox(TWinControl& parent, Sent* sent) : TWinControl(&parent, std::make_unique<PlaceRecorder>(sent)) {}
};

class Item : public TControl {
 public:
  Item(TWinControl& parent, Sent* sent) : TControl(&parent, std::make_unique<PlaceRecorder>(sent)) {}
};

constexpr TRect kParent{0, 0, 200, 100};
constexpr TRect kGrown{0, 0, 300, 200};   // 100 wider, 100 taller: twice as tall
constexpr TRect kShrunk{0, 0, 100, 60};   // 100 narrower, 40 shorter: half as wide, 0.6 as tall
constexpr TRect kDesigned{25, 10, 50, 30};  // centre (50, 25)

struct AnchorCase {
  const char* name;
  TAnchors anchors;
  TRect grown, shrunk;
};

// Worked by hand from the parent's change: a far edge alone moves by it, both
// edges stretch by it (never below 0), neither keeps the centre in proportion.
const AnchorCase kAnchorCases[] = {
    {"left top", akLeft | akTop, {25, 10, 50, 30}, {25, 10, 50, 30}},
    {"right top", akRight | akTop, {125, 10, 50, 30}, {-75, 10, 50, 30}},
    {"left right top", akLeft | akRight | akTop, {25, 10, 150, 30}, {25, 10, 0, 30}},
    {"left bottom", akLeft | akBottom, {25, 110, 50, 30}, {25, -30, 50, 30}},
    {"right top bottom", akRight | akTop | akBottom, {125, 10, 50, 130}, {-75, 10, 50, 0}},
    {"all four", akLeft | akTop | akRight | akBottom, {25, 10, 150, 130}, {25, 10, 0, 0}},
    {"none", 0, {50, 35, 50, 30}, {0, 0, 50, 30}},
};

TEST(ControlAnchors, AChildKeepsItsDistancesToTheEdgesItIsAnchoredTo) {
  for (const AnchorCase& c : kAnchorCases) {
    SCOPED_TRACE(c.name);
    Sent box_sent, item_sent;
    Box box(&box_sent);
    box.SetBounds(kParent);
    auto* item = box.Add<Item>(&item_sent);
    item->SetBounds(kDesigned);
    item->SetAnchors(c.anchors);
    EXPECT_EQ(item->Anchors(), c.anchors);

    box.SetBounds(kGrown);
    EXPECT_EQ(item->BoundsRect(), c.grown);
    EXPECT_EQ(item_sent.bounds, c.grown) << "sent to the window system";
    box.SetBounds(kShrunk);
    EXPECT_EQ(item->BoundsRect(), c.shrunk);
    // Back to the designed size, exactly where it was: nothing was lost to clamping.
    box.SetBounds(kParent);
    EXPECT_EQ(item->BoundsRect(), kDesigned);
    EXPECT_EQ(item_sent.bounds, kDesigned);
  }
}

TEST(ControlAnchors, ByDefaultAControlStaysAtItsTopLeft) {
  Sent box_sent, item_sent;
  Box box(&box_sent);
  box.SetBounds(kParent);
  auto* item = box.Add<Item>(&item_sent);
  item->SetBounds(kDesigned);
  EXPECT_EQ(item->Anchors(), akLeft | akTop);
  box.SetBounds(kGrown);
  EXPECT_EQ(item->BoundsRect(), kDesigned);
}

TEST(ControlAnchors, APanelsChildrenFollowThePanelAndAreToldItsNewPlace) {
  Sent box_sent, panel_sent, item_sent;
  Box box(&box_sent);
  box.SetBounds(kParent);
  auto* panel = box.Add<InnerBox>(&panel_sent);
  panel->SetBounds({10, 20, 180, 70});
  panel->SetAnchors(akRight | akTop | akBottom);  // moves sideways, grows down
  auto* item = panel->Add<Item>(&item_sent);
  item->SetBounds({5, 40, 30, 20});
  item->SetAnchors(akLeft | akBottom);

  box.SetBounds(kGrown);
  EXPECT_EQ(panel->BoundsRect(), (TRect{110, 20, 180, 170}));
  EXPECT_EQ(item->BoundsRect(), (TRect{5, 140, 30, 20}));
  // The window system places a control from the form's client area.
  EXPECT_EQ(item_sent.origin_left, 110);
  EXPECT_EQ(item_sent.origin_top, 20);
}

TEST(ControlAnchors, APlaceTheProgramGivesIsWhereAnchoringStartsFrom) {
  Sent box_sent, item_sent;
  Box box(&box_sent);
  box.SetBounds(kParent);
  auto* item = box.Add<Item>(&item_sent);
  item->SetBounds(kDesigned);
  item->SetAnchors(akRight | akTop);
  box.SetBounds(kGrown);
  item->SetBounds({150, 10, 50, 30});  // 100 from the right edge now
  box.SetBounds(kParent);
  EXPECT_EQ(item->BoundsRect(), (TRect{50, 10, 50, 30}));
}

TEST(ControlAnchors, HugeOrNegativeParentSizesFromOutsideStayInRange) {
  for (const TSize parent : {TSize{INT_MAX, INT_MAX}, TSize{INT_MIN, INT_MIN}, TSize{-1, 0}}) {
    SCOPED_TRACE(parent.width);
    for (const AnchorCase& c : kAnchorCases) {
      SCOPED_TRACE(c.name);
      const TRect at = Anchored(kDesigned, c.anchors, {200, 100}, parent);
      EXPECT_GE(at.width, 0);
      EXPECT_GE(at.height, 0);
      EXPECT_LE(at.left, 1 << 21);
      EXPECT_GE(at.left, -(1 << 21));
    }
  }
}

// --- Enabled ---------------------------------------------------------------------------

TEST(ControlEnabled, AControlStartsEnabledAndItsStateReachesTheWindowSystem) {
  Sent box_sent, item_sent;
  Box box(&box_sent);
  auto* item = box.Add<Item>(&item_sent);
  EXPECT_TRUE(item->Enabled());
  EXPECT_FALSE(item_sent.enabled.has_value()) << "nothing to tell while it is as made";
  item->SetEnabled(false);
  EXPECT_FALSE(item->Enabled());
  EXPECT_EQ(item_sent.enabled, false);
  item->SetEnabled(true);
  EXPECT_TRUE(item->Enabled());
  EXPECT_EQ(item_sent.enabled, true);
}

}  // namespace
}  // namespace forms

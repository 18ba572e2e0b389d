/* controls_test.cpp -- the form toolkit's controls over a stand-in native widget: no window system */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "forms/controls.h"
#include "forms/native.h"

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

}  // namespace
}  // namespace forms

/* placement_test.cpp -- layout pixels to screen pixels, the arithmetic both backends place by */
#include <gtest/gtest.h>

#include "forms/placement.h"

namespace forms {
namespace {

TEST(Placement, LengthsRoundToTheNearestPixelHalvesAwayFromZero) {
  struct Case {
    int layout;
    double dpi;
    int screen;
  };
  const Case cases[] = {
      {11, 96, 11},   {11, 120, 14},  {11, 144, 17},   {11, 192, 22},
      {-11, 120, -14}, {-11, 144, -17}, {-19, 144, -29}, {0, 144, 0},
      {465, 144, 698}, {523, 120, 654}, {1, 96.5, 1},    {200, 96.5, 201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layout << " at " << c.dpi);
    EXPECT_EQ(ScaleToScreen(c.layout, c.dpi), c.screen);
  }
}

TEST(Placement, EachEdgeRoundsOnItsOwnInTheFormsCoordinates) {
  struct Case {
    TRect bounds;
    int origin_left, origin_top;
    double dpi;
    TScreenRect at;
  };
  // sequence1 in Panel1, then Panel1 moved one layout pixel: at 144 dpi the
  // width becomes 697 pixels there, not 465 * 1.5 rounded, so that its right
  // edge meets the panel's scaled grid like everything else.
  const Case cases[] = {
      {{16, 40, 465, 17}, 8, 136, 96, {24, 176, 489, 193}},
      {{16, 40, 465, 17}, 8, 136, 120, {30, 220, 611, 241}},
      {{16, 40, 465, 17}, 8, 136, 144, {36, 264, 734, 290}},
      {{16, 40, 465, 17}, 8, 136, 192, {48, 352, 978, 386}},
      {{16, 40, 465, 17}, 9, 137, 144, {38, 266, 735, 291}},
      {{8, 44, 401, 21}, 32, 56, 120, {50, 125, 551, 151}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bounds.left + c.origin_left << "," << c.bounds.top + c.origin_top
                                    << " at " << c.dpi);
    const TScreenRect at = PlaceInForm(c.bounds, c.origin_left, c.origin_top, c.dpi);
    EXPECT_EQ(at.left, c.at.left);
    EXPECT_EQ(at.top, c.at.top);
    EXPECT_EQ(at.right, c.at.right);
    EXPECT_EQ(at.bottom, c.at.bottom);
  }
}

TEST(Placement, AFormsClientAreaIsItsOuterSizeLessTheClassicFrame) {
  // Outer 531 x 480 at (219, 158): 4 pixels of border all round, 19 of title bar.
  const TRect outer{219, 158, 531, 480};
  EXPECT_EQ(FormClientArea(outer, 96), (TScreenRect{223, 181, 746, 634}));
  EXPECT_EQ(FormClientArea(outer, 144), (TScreenRect{335, 272, 1120, 952}));
  EXPECT_EQ(FormClientArea(outer, 192), (TScreenRect{446, 362, 1492, 1268}));
}

}  // namespace
}  // namespace forms

/* picture_cases.h -- where a drawing lands in a picture's client area, worked by hand, for both builds */
#ifndef VORELK_TESTS_PICTURE_CASES_H
#define VORELK_TESTS_PICTURE_CASES_H

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "forms/picture.h"

namespace forms {

struct FitCase {
  const char* what;
  TSize size;        // the drawing's, in units
  TSize client;      // device pixels
  double max_scale;  // layout pixels a unit
  double dpi;
  double scale;      // device pixels a unit
  int left, top;
};

// The margin is 4 layout pixels: 4 device pixels at 96 dpi, 8 at 192. Each
// offset is margin + (room - extent × scale) / 2, rounded half away from zero.
inline const std::vector<FitCase>& FitCases() {
  static const std::vector<FitCase> cases = {
      {"the width sets the scale", {100, 50}, {208, 208}, 4, 96, 2.0, 4, 54},
      {"the height sets the scale", {100, 50}, {408, 58}, 4, 96, 1.0, 154, 4},
      {"capped by the zoom", {100, 50}, {1008, 508}, 1.5, 96, 1.5, 429, 217},
      {"capped by the zoom at 192 dpi, margin doubled", {100, 50}, {1016, 516}, 1.0, 192, 2.0, 408, 208},
      {"fits below the cap at 192 dpi", {100, 50}, {216, 516}, 4.0, 192, 2.0, 8, 208},
      {"no room left by the margin", {100, 50}, {8, 8}, 1, 96, 0.0, 4, 4},
      {"one pixel of room", {100, 50}, {9, 9}, 1, 96, 0.01, 4, 4},
      {"a client of no size", {100, 50}, {0, 0}, 1, 96, 0.0, 4, 4},
      {"a negative client", {100, 50}, {-50, INT_MIN}, 1, 96, 0.0, 4, 4},
      {"an empty drawing takes the cap, centred", {0, 0}, {108, 58}, 2, 96, 2.0, 54, 29},
      {"a negative size counts as empty", {-5, INT_MIN}, {108, 58}, 1, 96, 1.0, 54, 29},
      {"a drawing with no height fits by its width", {50, 0}, {108, 58}, 4, 96, 2.0, 4, 29},
      {"the largest drawing", {INT_MAX, INT_MAX}, {1000, 1000}, 1, 96, 992.0 / INT_MAX, 4, 4},
      {"the largest client, centred as far as coordinates go", {1, 1}, {INT_MAX, INT_MAX}, 64, 96, 64.0,
       kFarPixels, kFarPixels},
      {"a zoom that is no number counts as 1", {100, 50}, {1008, 508},
       std::numeric_limits<double>::quiet_NaN(), 96, 1.0, 454, 229},
      {"a zoom of 0 counts as 1", {100, 50}, {1008, 508}, 0, 96, 1.0, 454, 229},
      {"a zoom past 64 is held at 64", {10, 10}, {10008, 10008}, 1000, 96, 64.0, 4684, 4684},
      {"a density of 0 counts as 96", {100, 50}, {1008, 508}, 1, 0, 1.0, 454, 229},
  };
  return cases;
}

}  // namespace forms

#endif

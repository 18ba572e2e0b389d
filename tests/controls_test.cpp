/* controls_test.cpp -- the form toolkit's controls over a stand-in native widget: no window system */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "forms/controls.h"
#include "forms/line_style.h"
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

// --- Visible: what the window system is told, and where the focus goes ------------

// The window system as far as showing and focus go: one focus, and each
// widget's own state as it was last told.
struct Screen {
  const native::Widget* focus = nullptr;
  std::vector<std::pair<std::string, bool>> told;  // (widget, shown), in order
};

class ShowRecorder : public native::Widget {
 public:
  ShowRecorder(Screen* screen, std::string name) : screen_(screen), name_(std::move(name)) {}
  void SetVisible(bool visible) override {
    shown = visible;
    screen_->told.emplace_back(name_, visible);
  }
  bool HasFocus() const override { return screen_->focus == this; }
  void TakeFocus() override {
    // A hidden widget takes no focus, as the window systems' own do not.
    if (!shown) return;
    screen_->focus = this;
    screen_->told.emplace_back("focus " + name_, true);
  }
  const std::string& Name() const { return name_; }
  void SetBounds(const TRect&) override {}
  void SetCaption(std::string_view) override {}
  void SetFont(const TFont&) override {}
  void SetColor(TColor) override {}
  bool shown = true;

 private:
  Screen* screen_;
  std::string name_;
};

class ShownForm : public TWinControl {
 public:
  explicit ShownForm(Screen* screen) : TWinControl(nullptr, std::make_unique<ShowRecorder>(screen, "form")) {}
};
class ShownPanel : public TWinControl {
 public:
  ShownPanel(TWinControl& parent, Screen* screen, std::string name, int tab_order)
      : TWinControl(&parent, std::make_unique<ShowRecorder>(screen, std::move(name))) {
    SetTabOrder(tab_order);
  }
};
class ShownItem : public TControl {
 public:
  ShownItem(TWinControl& parent, Screen* screen, std::string name, int tab_order)
      : TControl(&parent, std::make_unique<ShowRecorder>(screen, std::move(name))) {
    SetTabOrder(tab_order);
  }
};

// side (no stop) holds s; then first, page (a, b), last by their tab orders,
// made in another order: Tab visits s, first, a, b, last.
struct Pages {
  Pages() {
    last = form.Add<ShownItem>(&screen, "last", 2);
    page = form.Add<ShownPanel>(&screen, "page", 1);
    b = page->Add<ShownItem>(&screen, "b", 1);
    a = page->Add<ShownItem>(&screen, "a", 0);
    first = form.Add<ShownItem>(&screen, "first", 0);
    side = form.Add<ShownPanel>(&screen, "side", -1);
    s = side->Add<ShownItem>(&screen, "s", 0);
  }
  TControl* Named(std::string_view name) const {
    for (TControl* c : {last, b, a, first, s, static_cast<TControl*>(page), static_cast<TControl*>(side)}) {
      if (static_cast<ShowRecorder&>(c->Native()).Name() == name) return c;
    }
    return nullptr;
  }
  void Focus(const TControl* control) { screen.focus = &control->Native(); }
  bool Focused(const TControl* control) const { return screen.focus == &control->Native(); }

  Screen screen;
  ShownForm form{&screen};
  TControl *last, *b, *a, *first, *s;
  TWinControl *page, *side;
};

class VisibleTest : public ::testing::Test, public Pages {
 protected:
  static bool Shown(const TControl* control) { return static_cast<ShowRecorder&>(control->Native()).shown; }
};

using Told = std::vector<std::pair<std::string, bool>>;

TEST_F(VisibleTest, AHiddenPanelHidesItsControlsAndShowsAgainOnlyThoseThatWereVisible) {
  EXPECT_TRUE(a->Visible());
  EXPECT_TRUE(screen.told.empty()) << "nothing to tell while everything is as made";
  b->SetVisible(false);
  page->SetVisible(false);
  // The panel goes first, then its controls; b, hidden already, is not told again.
  EXPECT_EQ(screen.told, (Told{{"b", false}, {"page", false}, {"a", false}}));
  EXPECT_TRUE(a->Visible()) << "a child keeps its own flag";
  EXPECT_FALSE(a->Showing());
  EXPECT_FALSE(Shown(a));

  screen.told.clear();
  page->SetVisible(true);
  // Its controls are told before the panel shows.
  EXPECT_EQ(screen.told, (Told{{"a", true}, {"page", true}}));
  EXPECT_TRUE(Shown(a));
  EXPECT_FALSE(Shown(b));
  EXPECT_FALSE(b->Showing());

  screen.told.clear();
  page->SetVisible(false);
  b->SetVisible(true);  // under a hidden panel: nothing shows yet
  EXPECT_EQ(screen.told, (Told{{"page", false}, {"a", false}}));
  EXPECT_TRUE(b->Visible());
  page->SetVisible(true);
  EXPECT_TRUE(Shown(a) && Shown(b) && Shown(page));
  page->SetVisible(true);  // again: nothing changes, nothing is told
  EXPECT_EQ(screen.told.size(), 5u);
}

TEST_F(VisibleTest, AControlMadeInAHiddenPanelIsToldItDoesNotShow) {
  page->SetVisible(false);
  TControl* late = page->Add<ShownItem>(&screen, "late", 2);
  EXPECT_TRUE(late->Visible());
  EXPECT_FALSE(Shown(late));
  page->SetVisible(true);
  EXPECT_TRUE(Shown(late));
}

struct FocusCase {
  const char* name;
  std::vector<const char*> hidden;    // hidden first, and disabled
  std::vector<const char*> disabled;
  const char* from;                   // then hidden with the focus on it
  const char* lands;                  // null: the form itself
  const char* hide = nullptr;         // what is hidden, when not `from` itself
};

// Tab's order is s, first, a, b, last; the focus goes on to the next that can
// take it, round from the last to the first.
const FocusCase kFocusCases[] = {
    {"a control: the next one", {}, {}, "first", "a"},
    {"the last: round to the first", {}, {}, "last", "s"},
    {"a panel: past all its controls", {}, {}, "a", "last", "page"},
    {"past a disabled one and a hidden one", {"s"}, {"first"}, "last", "a"},
    {"past a disabled panel's controls", {}, {"side"}, "b", "last"},
    {"none left: the form", {"s", "first", "b", "last"}, {}, "a", nullptr, "page"},
};

TEST(Visible, HidingTheFocusedControlMovesTheFocusToTheNextInTabOrderThatCanTakeIt) {
  for (const FocusCase& c : kFocusCases) {
    SCOPED_TRACE(c.name);
    Pages pages;
    for (const char* name : c.hidden) pages.Named(name)->SetVisible(false);
    for (const char* name : c.disabled) pages.Named(name)->SetEnabled(false);
    pages.Focus(pages.Named(c.from));
    pages.Named(c.hide ? c.hide : c.from)->SetVisible(false);
    const native::Widget* want = c.lands ? &pages.Named(c.lands)->Native() : &pages.form.Native();
    EXPECT_EQ(pages.screen.focus, want);
    if (c.lands) {
      // The focus went on before the control went, so the window system never
      // put it anywhere in between.
      const Told& told = pages.screen.told;
      const auto focus = std::find(told.begin(), told.end(), std::make_pair("focus " + std::string(c.lands), true));
      const auto hide = std::find(told.begin(), told.end(), std::make_pair(std::string(c.hide ? c.hide : c.from), false));
      EXPECT_LT(focus - told.begin(), hide - told.begin());
    }
  }
}

TEST_F(VisibleTest, HidingAControlWithoutTheFocusLeavesTheFocusWhereItIs) {
  Focus(first);
  page->SetVisible(false);
  last->SetVisible(false);
  EXPECT_TRUE(Focused(first));
  // Shown again, a control takes no focus by itself.
  page->SetVisible(true);
  EXPECT_TRUE(Focused(first));
}

TEST(Visible, AFormIsNotHiddenThisWay) {
  Pages pages;
  ShownForm& form = pages.form;
  EXPECT_THROW(form.SetVisible(false), Exception);
  EXPECT_TRUE(form.Visible());
}

// --- The line view's scrolling, over a stand-in backend ----------------------------

// What a backend does: measures, reports the user, draws what the model says.
class ViewStandIn : public native::Widget {
 public:
  void SetBounds(const TRect&) override {}
  void SetCaption(std::string_view) override {}
  void SetFont(const TFont&) override {}
  void SetColor(TColor) override {}
  void SetLineViewModel(native::LineViewModel* model) override { model_ = model; }
  void LineViewChanged() override { ++changes_; }

  native::LineViewModel& Model() { return *model_; }
  int Changes() const { return changes_; }

 private:
  native::LineViewModel* model_ = nullptr;
  int changes_ = 0;
};

// `count` lines of `width` characters (line 1 is `wide` when set), whose
// character at column c is 'a' + c % 26; it keeps every slice asked for.
class Lines : public TLineSource {
 public:
  Lines(std::size_t count, std::size_t width, std::size_t wide = 0) : count_(count), width_(width), wide_(wide) {}
  std::size_t LineCount() const override { return count_; }
  std::size_t LineWidth(std::size_t line) const override { return line == 1 && wide_ ? wide_ : width_; }
  TLineSlice Slice(std::size_t line, std::size_t first, std::size_t count) const override {
    asked.emplace_back(line, first, count);
    const std::size_t width = LineWidth(line);
    TLineSlice slice;
    for (std::size_t c = first; c < width && c - first < count; ++c) {
      slice.text.push_back(static_cast<char>('a' + c % 26));
    }
    return slice;
  }
  mutable std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> asked;

 private:
  std::size_t count_, width_, wide_;
};

class LineViewTest : public ::testing::Test {
 protected:
  LineViewTest() {
    auto native = std::make_unique<ViewStandIn>();
    backend_ = native.get();
    view_ = std::make_unique<TLineView>(container_, std::move(native));
  }
  // A view of `rows` rows and `columns` columns over `source`.
  std::shared_ptr<Lines> Show(std::shared_ptr<Lines> source, std::size_t rows = 10, std::size_t columns = 40) {
    Model().Measured(rows, columns);
    view_->SetSource(source);
    return source;
  }
  native::LineViewModel& Model() { return backend_->Model(); }
  std::vector<std::size_t> Tops(std::initializer_list<std::pair<std::size_t, std::size_t>> shows) {
    std::vector<std::size_t> tops;
    for (auto [first, last] : shows) {
      view_->ShowLines(first, last);
      tops.push_back(view_->TopLine());
    }
    return tops;
  }

  std::optional<TFont> sent_;
  Container container_{&sent_};
  ViewStandIn* backend_ = nullptr;
  std::unique_ptr<TLineView> view_;
};

TEST_F(LineViewTest, ShowLinesScrollsOnlyWhenTheLinesAreOutOfViewFromTheFirstWhenTheyDoNotFit) {
  Show(std::make_shared<Lines>(1000, 5));
  // 10 rows: [top, top + 10) are in view.
  EXPECT_EQ(Tops({{5, 8},       // in view: stays at 0
                  {20, 23},     // below: its last line comes to the bottom row
                  {15, 23},     // in view now
                  {3, 4},       // above: to the top row
                  {100, 150},   // more than fit: from the first
                  {995, 5000},  // cut at the last line: the view ends on it
                  {0, 0}}),     // an empty range is its first line
            (std::vector<std::size_t>{0, 13, 13, 3, 100, 990, 0}));
  EXPECT_EQ(view_->CurrentLine(), 0u) << "showing lines does not move the current one";
}

TEST_F(LineViewTest, ShowCharactersKeepsAQuarterOfTheViewBeforeThemWhenItMoves) {
  Show(std::make_shared<Lines>(3, 200));
  const struct {
    std::size_t first, last, left;
  } cases[] = {
      {10, 20, 0},      // in view
      {100, 110, 90},   // a quarter of 40 columns before them
      {95, 130, 90},    // still in view
      {60, 95, 55},     // 35 wide: only the 5 columns left over lead
      {0, 5, 0},        // back to the start
      {150, 300, 150},  // wider than the view: from the first
      {40, 30, 30},     // last before first: taken as empty, at the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    view_->ShowCharacters(c.first, c.last);
    EXPECT_EQ(view_->LeftColumn(), c.left);
  }
}

TEST_F(LineViewTest, KeysMoveTheCurrentLineByPagesThatUndoEachOtherAndKeepItInView) {
  Show(std::make_shared<Lines>(100, 5));
  std::vector<std::size_t> moves;
  view_->OnCurrentLineChange = [&](TObject* sender) {
    EXPECT_EQ(sender, view_.get());
    moves.push_back(view_->CurrentLine());
  };
  using K = native::LineKey;
  const struct {
    K key;
    std::size_t current, top;
  } steps[] = {
      {K::kUp, 0, 0},         // nothing above: no move told
      {K::kDown, 1, 0},       //
      {K::kPageDown, 10, 1},  // a page is the rows less one: 9
      {K::kPageDown, 19, 10},
      {K::kPageUp, 10, 10},
      {K::kPageUp, 1, 1},  // Page Up undoes Page Down
      {K::kEnd, 99, 90},
      {K::kPageDown, 99, 90},  // at the end: no move told
      {K::kHome, 0, 0},
  };
  for (const auto& step : steps) {
    Model().Pressed(step.key);
    EXPECT_EQ(view_->CurrentLine(), step.current);
    EXPECT_EQ(view_->TopLine(), step.top);
  }
  EXPECT_EQ(moves, (std::vector<std::size_t>{1, 10, 19, 10, 1, 99, 0}));

  // The program's own moves are not the user's.
  view_->SetCurrentLine(50);
  EXPECT_EQ(view_->TopLine(), 41u);
  view_->SetCurrentLine(100000);
  EXPECT_EQ(view_->CurrentLine(), 99u) << "clamped to the last line";
  EXPECT_EQ(moves.size(), 7u);
}

TEST_F(LineViewTest, EveryPositionIsClampedEvenForALineCountNearTheTopOfSizeT) {
  // A source of 2^62 lines: no sum may wrap.
  constexpr std::size_t kHuge = std::size_t{1} << 62;
  Show(std::make_shared<Lines>(kHuge, 5));
  using K = native::LineKey;
  Model().Pressed(K::kEnd);
  EXPECT_EQ(view_->CurrentLine(), kHuge - 1);
  EXPECT_EQ(view_->TopLine(), kHuge - 10);
  Model().Pressed(K::kPageDown);
  EXPECT_EQ(view_->CurrentLine(), kHuge - 1);
  Model().ScrolledTo(SIZE_MAX);
  EXPECT_EQ(view_->TopLine(), kHuge - 10);
  Model().Wheeled(INT32_MAX, 0);
  EXPECT_EQ(view_->TopLine(), kHuge - 10);
  Model().Wheeled(-2, 0);
  EXPECT_EQ(view_->TopLine(), kHuge - 16) << "three lines a notch";
  Model().Wheeled(INT32_MIN, 0);
  EXPECT_EQ(view_->TopLine(), kHuge - 16 - 3 * (std::size_t{1} << 31));
  Model().Pressed(K::kHome);
  EXPECT_EQ(view_->TopLine(), 0u);
  view_->ShowLines(SIZE_MAX - 1, SIZE_MAX);
  EXPECT_EQ(view_->TopLine(), kHuge - 10);
  view_->ShowCharacters(SIZE_MAX - 3, SIZE_MAX);
  EXPECT_EQ(view_->LeftColumn(), SIZE_MAX - 40) << "the lead is cut where columns end";
  Model().ScrolledSidewaysTo(SIZE_MAX);
  EXPECT_EQ(view_->LeftColumn(), view_->ScrollWidth() - 40);
  // Clicks far outside the rows are the window system's: nothing happens.
  view_->SetCurrentLine(7);
  view_->OnClickCharacter = [](std::size_t, std::size_t) { ADD_FAILURE() << "no character there"; };
  Model().Clicked(SIZE_MAX, SIZE_MAX, true);
  Model().Clicked(0, SIZE_MAX, true);
  EXPECT_EQ(view_->CurrentLine(), view_->TopLine()) << "the row clicked is current, the column is ignored";
}

TEST_F(LineViewTest, An8000000BitLineIsScrolledToItsLastColumnAndAskedOnlyForTheColumnsInView) {
  // 8,000,000 bits in groups of four with a blank between: 9,999,999 characters.
  constexpr std::size_t kWidth = 9'999'999;
  auto lines = Show(std::make_shared<Lines>(6, 20, kWidth), 5, 40);
  // Drawing line 1 makes its width known; Right scrolls 4 columns a press.
  (void)Model().Row(1, 41);
  EXPECT_EQ(view_->ScrollWidth(), kWidth);
  Model().Pressed(native::LineKey::kRight);
  EXPECT_EQ(view_->LeftColumn(), 4u);
  // The bar's end is the line's last column, at the right edge.
  Model().ScrolledSidewaysTo(SIZE_MAX);
  EXPECT_EQ(view_->LeftColumn(), kWidth - 40);
  Model().Pressed(native::LineKey::kRight);
  EXPECT_EQ(view_->LeftColumn(), kWidth - 40);
  // Shown by the program from afar, it comes with a quarter of the view before it.
  Model().ScrolledSidewaysTo(0);
  view_->ShowCharacters(kWidth - 1, kWidth);
  EXPECT_EQ(view_->LeftColumn(), kWidth - 11);
  Model().Pressed(native::LineKey::kRight);
  EXPECT_EQ(view_->LeftColumn(), kWidth - 11);

  lines->asked.clear();
  const TLineSlice row = Model().Row(1, 41);
  ASSERT_EQ(lines->asked.size(), 1u);
  EXPECT_EQ(lines->asked[0], std::make_tuple(std::size_t{1}, kWidth - 11, std::size_t{41}));
  ASSERT_EQ(row.text.size(), 11u) << "cut at the line's end";
  EXPECT_EQ(row.text.back(), static_cast<char>('a' + (kWidth - 1) % 26));
  EXPECT_TRUE(Model().Row(0, 41).text.empty()) << "a short line has nothing there";
  EXPECT_TRUE(Model().Row(6, 41).text.empty()) << "past the last line";

  // A click counts the sideways scroll.
  std::vector<std::pair<std::size_t, std::size_t>> clicks;
  view_->OnClickCharacter = [&](std::size_t line, std::size_t index) { clicks.emplace_back(line, index); };
  Model().Clicked(1, 10, true);   // the last character
  Model().Clicked(1, 11, true);   // past the line's end
  Model().Clicked(1, 3, false);   // another button: the line only
  Model().Clicked(9, 0, true);    // below the last line
  EXPECT_EQ(clicks, (std::vector<std::pair<std::size_t, std::size_t>>{{1, kWidth - 1}}));
}

TEST_F(LineViewTest, ARemeasureAfterAFontChangeKeepsTheCurrentLineInView) {
  Show(std::make_shared<Lines>(200, 300));
  view_->SetCurrentLine(60);
  view_->ShowCharacters(250, 260);
  EXPECT_EQ(view_->TopLine(), 51u);
  const int before = backend_->Changes();
  // A larger face: fewer rows and columns fit.
  Model().Measured(4, 20);
  EXPECT_EQ(view_->TopLine(), 57u);
  EXPECT_EQ(view_->LeftColumn(), 240u) << "still the 40 columns' range, clamped to the line";
  EXPECT_GT(backend_->Changes(), before) << "the backend is told to draw again";
  // A smaller one: more fit, and the view does not leave the end.
  Model().Measured(300, 400);
  EXPECT_EQ(view_->TopLine(), 0u);
  EXPECT_EQ(view_->LeftColumn(), 0u);
  EXPECT_EQ(view_->CurrentLine(), 60u);
}

TEST_F(LineViewTest, ANewSourceKeepsTheCurrentLineWhereItCanAndNoneIsMadeOfANullOne) {
  Show(std::make_shared<Lines>(100, 5));
  view_->SetCurrentLine(80);
  view_->SetSource(std::make_shared<Lines>(30, 5));
  EXPECT_EQ(view_->CurrentLine(), 29u);
  EXPECT_EQ(view_->TopLine(), 20u);
  EXPECT_EQ(view_->LineText(2), "abcde");
  EXPECT_EQ(view_->LineText(30), "");
  const unsigned long generation = Model().Generation();
  view_->SetSource(nullptr);
  EXPECT_EQ(view_->LineCount(), 0u);
  EXPECT_EQ(view_->CurrentLine(), 0u);
  EXPECT_NE(Model().Generation(), generation);
  Model().Pressed(native::LineKey::kEnd);
  Model().Clicked(0, 0, true);
  EXPECT_TRUE(Model().Row(0, 10).text.empty());
  // Whole plain lines, for a summary.
  view_->SetLines(3, [](std::size_t i) { return "ligne " + std::to_string(i); });
  EXPECT_EQ(view_->LineText(2), "ligne 2");
  EXPECT_EQ(view_->Slice(1, 2, 3).text, "gne");
  EXPECT_EQ(view_->Slice(1, 6, 100).text, "1");
}

TEST(ScrollBar, APositionStandsForAProportionalValuePastTheBarsRange) {
  const struct {
    std::size_t value, max;
    int positions;
    int position;
    std::size_t back;  // the value the position stands for
  } cases[] = {
      {0, 100, 32767, 0, 0},
      {57, 100, 32767, 57, 57},
      {500, 100, 32767, 100, 100},  // clamped to the range
      {0, 40000, 32767, 0, 0},
      {40000, 40000, 32767, 32767, 40000},  // the last column of a 40,000-column range
      {20000, 40000, 32767, 16384, 20001},  // 16383.5 rounds up; 16384 * 40000 / 32767 = 20000.6
      {std::size_t{1} << 40, std::size_t{1} << 41, 1 << 30, 1 << 29, std::size_t{1} << 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.max));
    EXPECT_EQ(native::BarPosition(c.value, c.max, c.positions), c.position);
    EXPECT_EQ(native::BarValue(c.position, c.max, c.positions), c.back);
  }
  EXPECT_EQ(native::BarValue(-5, 40000, 32767), 0u);
  EXPECT_EQ(native::BarValue(99999, 40000, 32767), 40000u);
}

// The contrast ratio of two colours (relative luminance, sRGB), written here
// from its published definition.
double Luminance(TColor c) {
  const auto linear = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}
double Contrast(TColor a, TColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(LineStyle, TheBandStandsOutAndEveryStyleReadsOnItsGroundWithASecondCue) {
  EXPECT_GE(Contrast(kBandColor, kViewBackground), 3.0);
  EXPECT_NEAR(Contrast(kBandColor, kViewBackground), 6.09, 0.01);
  EXPECT_GE(Contrast(kCurrentFrame, kViewBackground), 3.0);
  EXPECT_GE(Contrast(FocusFrameColor(true), kBandColor), 3.0);
  EXPECT_GE(Contrast(FocusFrameColor(false), kViewBackground), 3.0);
  for (TTextStyle style : {TTextStyle::kPlain, TTextStyle::kBold, TTextStyle::kUnderline,
                           TTextStyle::kBoldUnderline, TTextStyle::kInverse}) {
    for (bool band : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(style)) + (band ? " on the band" : ""));
      const TStyleLook look = LookOf(style, band, clWindowText);
      const TColor ground = look.filled ? look.fill : band ? kBandColor : kViewBackground;
      EXPECT_GE(Contrast(look.ink, ground), 4.5);
      const bool cue = look.bold || look.underline || look.filled;
      EXPECT_EQ(cue, style != TTextStyle::kPlain) << "colour never carries a style alone";
    }
  }
  // Each style's cue is its own, on the band as off it.
  EXPECT_TRUE(LookOf(TTextStyle::kBold, true, clWindowText).bold);
  EXPECT_FALSE(LookOf(TTextStyle::kBold, true, clWindowText).underline);
  EXPECT_TRUE(LookOf(TTextStyle::kUnderline, false, clWindowText).underline);
  const TStyleLook both = LookOf(TTextStyle::kBoldUnderline, true, clWindowText);
  EXPECT_TRUE(both.bold && both.underline);
}

TEST(LineStyle, RunsAreCutToTheTextAndTheRestIsPlain) {
  using S = TTextStyle;
  using Run = std::tuple<std::size_t, std::size_t, S>;
  const struct {
    std::vector<TStyleRun> runs;
    std::vector<Run> drawn;
  } cases[] = {
      {{}, {{0, 10, S::kPlain}}},
      {{{2, 3, S::kBold}}, {{0, 2, S::kPlain}, {2, 3, S::kBold}, {5, 5, S::kPlain}}},
      {{{0, 10, S::kInverse}}, {{0, 10, S::kInverse}}},
      {{{8, 50, S::kUnderline}}, {{0, 8, S::kPlain}, {8, 2, S::kUnderline}}},      // past the end: cut
      {{{12, 3, S::kBold}}, {{0, 10, S::kPlain}}},                                 // beyond the text
      {{{4, 4, S::kBold}, {2, 4, S::kUnderline}, {8, 1, S::kInverse}},             // out of order: left out
       {{0, 4, S::kPlain}, {4, 4, S::kBold}, {8, 1, S::kInverse}, {9, 1, S::kPlain}}},
      {{{3, 0, S::kBold}, {3, SIZE_MAX, S::kBoldUnderline}}, {{0, 3, S::kPlain}, {3, 7, S::kBoldUnderline}}},
  };
  for (const auto& c : cases) {
    TLineSlice slice{"0123456789", c.runs, false};
    std::vector<Run> drawn;
    ForEachRun(slice, [&](std::size_t first, std::size_t count, S style) { drawn.emplace_back(first, count, style); });
    EXPECT_EQ(drawn, c.drawn);
  }
}

}  // namespace
}  // namespace forms

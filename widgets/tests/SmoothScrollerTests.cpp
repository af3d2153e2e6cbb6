/*
 * Drives a scroller over a small pool of widgets and checks what it reports after each frame.
 * Build lays out two reference widgets, hands the pool and a recording handler to the scroller and
 * lays out the list. The tests then press or release a direction, call Update with a chosen time
 * step and compare indices, item positions, speed and lent widgets. Callbacks gather in the
 * recorder from Build onwards, so a test that wants only later ones must reset it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "widgets/SmoothScroller.h"
#include "widgets/core/FastWidget.h"

namespace {

using Widgets::FastWidget;
using Widgets::SmoothScroller;

// Records what the scroller tells its owner.
struct ScrollRecorder : SmoothScroller::ISmoothScrollHandler {
  void FillItem(int item, FastWidget* widget) override {
    filled.push_back(item);
    // Keyed by widget, so filling a widget again overwrites its former item, and the map tells
    // which item a widget shows now, not which it once showed.
    shown[widget] = item;
  }
  void ItemReleased(int item, FastWidget* widget) override {
    released.push_back(item);
    // Erasing here keeps the map to widgets still on loan, which the tests rely on when they check
    // every entry after a shrink or a scroll.
    shown.erase(widget);
  }
  void RefreshItem(int item, FastWidget*) override { refreshed.push_back(item); }
  void CurrentItemChanged(int item, FastWidget*) override { current.push_back(item); }
  void StepEnded() override { ++stepsEnded; }
  std::vector<int> filled, released, refreshed, current;
  std::map<FastWidget*, int> shown;
  int stepsEnded = 0;
};

// Owns the widgets, the recorder and the scroller for one test. GoogleTest makes a fresh fixture
// for each test, so nothing carries over between them.
class SmoothScrollerTest : public ::testing::Test {
 protected:
  static constexpr float kSpacing = 40.0f;
  static constexpr float kOriginY = 100.0f;

  // The first two widgets stand one spacing apart, as the page lays them out.
  void Build(int widgets, int items, int visible, bool highlight = false, int before = 1, int after = 1) {
    // Build may run several times in one test. It replaces the widgets but leaves the recorder's
    // logs as they are. It needs at least one widget, because raw[0] is used without a check.
    pool.clear();
    raw.clear();
    for (int i = 0; i < widgets; ++i) {
      pool.push_back(std::make_unique<FastWidget>(("BTN_item_" + std::to_string(i)).c_str(), nullptr));
      raw.push_back(pool.back().get());
    }
    // The reference positions must be set before Setup and Layout, since the spacing comes from
    // them: 140 - 100 = 40. The other widgets get no position here.
    raw[0]->SetPosition(KIV::GVector2{10.0f, kOriginY});
    if (widgets > 1) raw[1]->SetPosition(KIV::GVector2{10.0f, kOriginY + kSpacing});
    SmoothScroller::Settings settings;
    settings.visibleCount = visible;
    settings.keptBefore = before;
    settings.keptAfter = after;
    settings.highlightMode = highlight;
    scroller.Setup(raw.data(), widgets, items, settings, &handler, nullptr);
    scroller.Layout();
  }
  // Frames until the list stands still (or the frame budget runs out).
  int RunUntilStill(float dt, int budget = 600) {
    // Returns 0 if the list is already still, and the budget if it has not stopped by then, so
    // callers check the resulting state themselves.
    int frames = 0;
    while (scroller.IsMoving() && frames < budget) {
      scroller.Update(dt);
      ++frames;
    }
    return frames;
  }
  int ItemsHoldingWidgets() const {
    int n = 0;
    for (int i = 0; i < scroller.GetItemCount(); ++i) n += scroller.GetItemWidget(i) != nullptr ? 1 : 0;
    return n;
  }

  std::vector<std::unique_ptr<FastWidget>> pool;
  // Plain pointers into pool, in the same order; pool keeps the ownership.
  std::vector<FastWidget*> raw;
  ScrollRecorder handler;
  // Declared last and therefore destroyed first, while the widgets and the handler it was given
  // still exist.
  SmoothScroller scroller;
};

TEST_F(SmoothScrollerTest, ValidIndicesKeepTheWholeWindowInsideTheList) {
  // Without highlight the index is the top of the window, so the last valid one is 10 - 4 = 6.
  // With highlight it is the item itself, so it runs up to 9.
  struct Case {
    bool highlight;
    int index;
    bool valid;
  } cases[] = {{false, -1, false}, {false, 0, true}, {false, 6, true}, {false, 7, false},
               {true, 9, true},    {true, 10, false}, {true, -1, false}};
  for (const Case& c : cases) {
    Build(6, 10, 4, c.highlight);
    EXPECT_EQ(scroller.IsValidIndex(c.index), c.valid) << "highlight " << c.highlight << " index " << c.index;
  }
}

TEST_F(SmoothScrollerTest, LayoutPlacesItemsAtTheSpacingOfTheReferenceWidgets) {
  Build(6, 10, 4);
  EXPECT_FLOAT_EQ(scroller.GetSpacing(), kSpacing);
  // Positions exist for all ten items, including those without a widget.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(scroller.GetItemPosition(i).y, kOriginY + kSpacing * i) << i;
  // Window: one item before (none here), four visible, one after.
  EXPECT_EQ(ItemsHoldingWidgets(), 5);
  ASSERT_NE(scroller.GetItemWidget(4), nullptr);
  EXPECT_FLOAT_EQ(scroller.GetItemWidget(4)->GetPosition().y, kOriginY + 4 * kSpacing);
  EXPECT_EQ(scroller.GetItemWidget(5), nullptr);
  EXPECT_EQ(handler.current, (std::vector<int>{0}));
}

TEST_F(SmoothScrollerTest, HeldForwardRampsTheSpeedAndStopsAtTheLastValidIndex) {
  Build(6, 10, 4);
  scroller.ScrollForward(true);
  const float dt = 1.0f / 60.0f;
  std::vector<float> speeds;
  float lastY = scroller.GetItemPosition(0).y;
  // Six steps of 40 are 240 units, which at 300 units a second or more take under a second, so 200
  // frames leave ample room.
  for (int frame = 0; frame < 200; ++frame) {
    scroller.Update(dt);
    speeds.push_back(std::fabs(scroller.GetSpeed()));
    const float y = scroller.GetItemPosition(0).y;
    if (scroller.IsMoving()) {
      EXPECT_LE(y, lastY + 1e-3f) << "forward moves the items up, frame " << frame;
    }
    lastY = y;
    if (!scroller.IsMoving()) break;
  }
  // Guards the reads of speeds[0] and speeds[1] below.
  ASSERT_GE(speeds.size(), 2u);
  EXPECT_FLOAT_EQ(speeds[0], 300.0f);
  // The first frame already runs at 300; each later one adds 500 * dt, so the second is at about
  // 308.3.
  EXPECT_NEAR(speeds[1], 300.0f + 500.0f * dt, 1e-2f);
  float top = 0.0f;
  for (float s : speeds) top = std::max(top, s);
  EXPECT_LE(top, 1000.0f);
  // Held until the end: the window stops with its last item at the end of the list.
  EXPECT_EQ(scroller.GetCurrentIndex(), 6);
  EXPECT_FALSE(scroller.IsMoving());
  EXPECT_FLOAT_EQ(scroller.GetItemPosition(6).y, kOriginY);
  scroller.ScrollForward(true);
  scroller.Update(dt);
  EXPECT_EQ(scroller.GetCurrentIndex(), 6) << "forward from the last valid index is refused";
  EXPECT_FALSE(scroller.IsMoving());
}

TEST_F(SmoothScrollerTest, SpeedReachesItsMaximumAfterOneAndAHalfSeconds) {
  // The list is long so that its end can't stop the scroll before the top speed is reached.
  Build(6, 200, 4);
  scroller.ScrollForward(true);
  // From 300 to 1000 at 500 a second takes 1.4 seconds, and these frames add up to 2. The sign is
  // negative because forward moves the items up.
  for (int frame = 0; frame < 100; ++frame) scroller.Update(1.0f / 50.0f);
  EXPECT_FLOAT_EQ(scroller.GetSpeed(), -1000.0f);
}

TEST_F(SmoothScrollerTest, AFrameNeverMovesFurtherThanOneSpacing) {
  Build(6, 10, 4);
  scroller.ScrollForward(true);
  const float before = scroller.GetItemPosition(3).y;
  scroller.Update(0.5f);  // 300 units a second for half a second would be 150
  EXPECT_FLOAT_EQ(scroller.GetItemPosition(3).y, before - kSpacing);
}

TEST_F(SmoothScrollerTest, ReleaseMidStepGoesOnToTheNextItemAndSnaps) {
  Build(6, 10, 4);
  scroller.ScrollForward(true);
  for (int i = 0; i < 3; ++i) scroller.Update(1.0f / 60.0f);
  // Three frames cover only about 15 of the 40 units, yet the current index already names the item
  // being approached. StepEnded comes on arrival.
  EXPECT_EQ(scroller.GetCurrentIndex(), 1);
  EXPECT_EQ(handler.stepsEnded, 0);
  scroller.ScrollForward(false);
  RunUntilStill(1.0f / 60.0f);
  EXPECT_FALSE(scroller.IsMoving());
  EXPECT_EQ(scroller.GetCurrentIndex(), 1);
  EXPECT_EQ(scroller.GetSettledIndex(), 1);
  EXPECT_EQ(handler.stepsEnded, 1);
  EXPECT_FLOAT_EQ(scroller.GetScrollOffset(), -kSpacing);
  // The whole list has shifted by exactly one spacing, with no remainder from the frame steps:
  // item 0 is at 60 and item 1 at 100.
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(scroller.GetItemPosition(i).y, kOriginY + kSpacing * (i - 1)) << i;
  ASSERT_NE(scroller.GetItemWidget(1), nullptr);
  EXPECT_FLOAT_EQ(scroller.GetItemWidget(1)->GetPosition().y, kOriginY);
  EXPECT_EQ(handler.current.back(), 1);
}

TEST_F(SmoothScrollerTest, ReversingMidStepTurnsTheCurrentIndexBackAtOnce) {
  Build(6, 10, 4);
  scroller.ScrollForward(true);
  for (int i = 0; i < 3; ++i) scroller.Update(1.0f / 60.0f);
  ASSERT_EQ(scroller.GetCurrentIndex(), 1);
  // Forward is released before backward is pressed, so only one direction is held when the next
  // frame runs.
  scroller.ScrollForward(false);
  scroller.ScrollBackward(true);
  scroller.Update(1.0f / 60.0f);
  EXPECT_EQ(scroller.GetCurrentIndex(), 0);
  EXPECT_GT(scroller.GetSpeed(), 0.0f);
  EXPECT_EQ(handler.current.back(), 0);
  scroller.ScrollBackward(false);
  RunUntilStill(1.0f / 60.0f);
  EXPECT_EQ(scroller.GetCurrentIndex(), 0);
  EXPECT_FLOAT_EQ(scroller.GetItemPosition(0).y, kOriginY);
}

TEST_F(SmoothScrollerTest, ACountOfZeroLeavesNothingToScroll) {
  Build(6, 10, 4);
  scroller.SetItemCount(0);
  EXPECT_EQ(scroller.GetCurrentIndex(), -1);
  EXPECT_EQ(scroller.GetActiveWidgetCount(), 0);
  EXPECT_EQ(scroller.GetFreeWidgetCount(), 6);
  for (FastWidget* w : raw) EXPECT_FALSE(w->IsVisible());
  // Clears the log so that the check below sees only callbacks from scrolling the empty list.
  // Assigning in place keeps the handler's address, which the scroller was given.
  handler = ScrollRecorder();
  scroller.ScrollForward(true);
  scroller.Update(0.1f);
  EXPECT_FALSE(scroller.IsMoving());
  EXPECT_EQ(scroller.GetSpeed(), 0.0f);
  EXPECT_TRUE(handler.current.empty());
  // Items coming back give the list its first item again.
  scroller.SetItemCount(3);
  EXPECT_EQ(scroller.GetCurrentIndex(), 0);
  // The list is shorter than the four visible places, so each item has a widget and the rest of
  // the pool stays unused.
  EXPECT_EQ(ItemsHoldingWidgets(), 3);
}

TEST_F(SmoothScrollerTest, ShrinkingTheListMovesTheCurrentItemInside) {
  Build(6, 10, 2, true);
  scroller.ScrollForward(true);
  for (int i = 0; i < 400 && scroller.GetCurrentIndex() < 7; ++i) scroller.Update(1.0f / 30.0f);
  scroller.ScrollForward(false);
  RunUntilStill(1.0f / 30.0f);
  ASSERT_GE(scroller.GetCurrentIndex(), 7);
  scroller.SetItemCount(5);
  // Highlight mode allows the last item, 5 - 1 = 4, to be current; the window rule would have
  // stopped at 5 - 2 = 3.
  EXPECT_EQ(scroller.GetCurrentIndex(), 4);
  EXPECT_EQ(scroller.GetSettledIndex(), 4);
  for (const auto& entry : handler.shown) EXPECT_LT(entry.second, 5);
  ASSERT_NE(scroller.GetItemWidget(4), nullptr);
  EXPECT_EQ(scroller.GetItemWidget(4)->GetNavFlag(), 1) << "the current item is highlighted";
}

TEST_F(SmoothScrollerTest, ThePoolLendsAtMostItsWidgetsInsideTheLiveWindow) {
  // One item before, three visible and one after need exactly the five widgets, so a widget not
  // given back in time would leave an item without one.
  Build(5, 20, 3);
  scroller.ScrollForward(true);
  std::set<int> everFilled;
  for (int frame = 0; frame < 400; ++frame) {
    scroller.Update(1.0f / 60.0f);
    EXPECT_LE(ItemsHoldingWidgets(), 5) << frame;
    const int settled = scroller.GetSettledIndex();
    for (int i = 0; i < 20; ++i) {
      FastWidget* w = scroller.GetItemWidget(i);
      if (w == nullptr) continue;
      // The window follows the settled index, not the current one: settled at 5, it holds items 4
      // to 8.
      EXPECT_TRUE(i >= settled - 1 && i < settled + 4) << "item " << i << " outside the window at " << settled;
      EXPECT_TRUE(w->IsVisible());
      EXPECT_EQ(handler.shown[w], i) << "the handler filled this widget for that item";
    }
  }
  // An item can be filled more than once, so the set counts distinct items. The log starts in
  // Build, which covers the items shown before the scroll.
  for (int item : handler.filled) everFilled.insert(item);
  EXPECT_EQ(scroller.GetCurrentIndex(), 17);
  EXPECT_EQ(everFilled.size(), 20u) << "every item got a widget on the way";
  EXPECT_FALSE(handler.released.empty());
  // Going back down the list lends widgets to the items it comes to.
  scroller.ScrollForward(false);
  scroller.ScrollBackward(true);
  for (int frame = 0; frame < 400; ++frame) {
    scroller.Update(1.0f / 60.0f);
    EXPECT_LE(ItemsHoldingWidgets(), 5);
    // Checks the visible places on every frame, also in mid-step, as widgets are taken from the
    // far end and lent again.
    for (int i = scroller.GetSettledIndex(); i < scroller.GetSettledIndex() + 3 && i < 20; ++i)
      EXPECT_NE(scroller.GetItemWidget(i), nullptr) << "visible item " << i << " without a widget";
  }
  EXPECT_EQ(scroller.GetCurrentIndex(), 0);
}

}  // namespace

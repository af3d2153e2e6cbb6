// The list navigation behaviours over a list of item buttons: scrolling the data window on
// requests and waiting for the scroll to be shown, focus and window over a grid of items, and the
// focus window with its pad focus. Answers are read as the events that reach the list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "genericlib/properties/PropertiesRegister.h"
#include "widgets/behaviours/GridNavigationBehaviour.h"
#include "widgets/behaviours/NavFocusBehaviour.h"
#include "widgets/behaviours/NavigationBehaviour.h"
#include "widgets/controls/Button.h"
#include "widgets/controls/List.h"

namespace list_navigation_tests {

using Widgets::List;
using Strings = std::vector<std::string>;

// An id is turned back into text by looking it up here. An answer that is missing from this table
// is dropped from the log without a word, so a new answer has to be added before a test can expect
// it, or can prove that it is absent.
const char* const kAnswers[] = {
    "NavigationCheckFinished", "NavigationCheckFail", "NextDataNavigationDone", "PrevDataNavigationDone",
    "NextDataNavigationFail", "NextDataNavigationUseless", "PrevDataNavigationFail", "PrevDataNavigationUseless",
    "NextNavigationFailAtLastine", "PreNavigationFailAtFirstLine", "FirstIndexNavigationDone",
    "LastIndexNavigationDone", "GridNavRecordCurrentIndexDone", "GridNavComputePreviousIndexNameDone",
    "GridNavCheckIndexDone", "GridNavNextStepDone", "GridNavNextStepFail", "GridNavNextStepFailAtLastLine",
    "GridNavNextStepFailAtLastData", "GridNavNextLineDone", "GridNavNextLineFail", "GridNavPrevStepDone",
    "GridNavPrevStepFail", "GridNavPrevStepFailAtFirstLine", "GridNavPrevStepFailAtFirstData",
    "GridNavPrevLineDone", "GridNavGoToLastFocusDone", "GridNavGoToLastDataDone", "GridNavRecomputeMaxItemForListDone",
    "GridNavRecomputeMaxItemForListNoNeed", "ReSetFocus", "ReSetFocusFinished", "NextIndexFocusDone",
    "PrevIndexFocusDone", "NextIndexFocusFail", "PrevIndexFocusFail", "NextComputeIndexFocusFail",
    "PrevComputeIndexFocusFail", "NextIndexFailToSetFocus", "PrevIndexFailToSetFocus", "CheckFocusSuccess",
    "CheckFocusFailedTooBig", "CheckFocusFailedTooLittle", "ReplayFocusAnimFinish", "DataItemChanged", "GridNavNextLineFailAtLastLine", "GridNavNextLineFailAtLastData"};

std::string NameOf(const CObjectId& id) {
  for (const char* name : kAnswers) {
    if (id == CObjectId(name)) return name;
  }
  return "?";
}

// Records what reaches the list from its behaviours (the list's own notifications are left out,
// but for "DataItemChanged"), with the value's integer when it has one.
class EventLog : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  // The log string list belongs to the fixture; the behaviour just keeps a pointer to it and the
  // id of the list whose own notifications it filters.
  EventLog(Strings* log, const CObjectId& list) : TBehaviour("log", nullptr), m_log(log), m_list(list) {}
  // Each path returns false, so the recorder never claims an action as handled and merely listens.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override {
    const std::string name = NameOf(action);
    if (sender == m_list && name != "DataItemChanged") return false;
    // This also drops the posted requests, whose names are not in the table. "ReSetFocus" is both
    // a request and a table entry, so posting it records the request itself as well as its answer.
    if (name == "?") return false;
    // An integer value is appended in brackets, so a move that leaves index 9 reads
    // "NextDataNavigationDone(9)".
    m_log->push_back(value.GetType() == KIV::kVariantInt ? name + "(" + std::to_string(value.GetInt()) + ")" : name);
    return false;
  }

 private:
  Strings* m_log;
  CObjectId m_list;
};

// A list of item buttons "IT00".. over DataNumber data, circular settings off unless asked.
struct Fixture {
  // The buttons must be children before CollectItems gathers them by prefix. The recorder is
  // attached last, so nothing sent during this set-up reaches the log. Both circular settings are
  // switched off explicitly, and a test that needs one turns it on afterwards.
  Fixture(int items, int data) {
    list.SetItemsPrefix("IT");
    for (int i = 0; i < items; ++i) {
      char name[16];
      std::snprintf(name, sizeof(name), "IT%02d", i);
      EXPECT_TRUE(list.AddChild(new Widgets::Button(name, nullptr)));
    }
    list.CollectItems();
    list.SetDataNumber(data);
    list.SetCircular(false);
    list.SetCircularData(false);
    EXPECT_TRUE(list.AddChild(new EventLog(&log, list.GetElementId())));
  }
  template <class B>
  B* Add(B* behaviour) {
    EXPECT_TRUE(list.AddChild(behaviour));
    return behaviour;
  }
  // The log is emptied first and copied after the call, so the result holds the events of this one
  // request, in order. This relies on the behaviours answering before PostAction returns. The
  // sender "Pad" is not the list's id, so the recorder's filter on the list does not apply to the
  // request.
  Strings Post(const char* request) {
    log.clear();
    list.PostAction(CObjectId(request), Widgets::Behaviour::NoValue(), CObjectId("Pad"));
    return log;
  }
  // The first number is the datum at the top of the window, the second the row within it. Without
  // a list offset the focused datum is their sum: Place(6, 7) focuses datum 13, the last of 14.
  void Place(int current, int focus) {
    list.SetCurrentIndex(current, false);
    list.SetFocusIndex(focus);
  }
  // The cast holds because the constructor adds nothing but buttons under the item prefix. The
  // index must be that of an existing item.
  Widgets::Button* Item(int i) { return static_cast<Widgets::Button*>(list.GetItem(i)); }

  List list{"LIST", nullptr};
  Strings log;
};

// ---- NavigationBehaviour

TEST(NavigationBehaviourTest, NextOnTenItemsFailsAtTheEndOrWrapsWithCircularData) {
  struct Case {
    int current;
    bool circularData;
    Strings answers;
    // The number inside a Done answer is the index the move started from, while this is the index
    // it reached: from 9 with circular data the answer carries 9 and the window stands at 0.
    int currentAfter;
  } cases[] = {
      {9, false, {"NextDataNavigationFail", "NextNavigationFailAtLastine"}, 9},
      {9, true, {"NextDataNavigationDone(9)"}, 0},
      {8, false, {"NextDataNavigationDone(8)"}, 9},
      {3, false, {"NextDataNavigationDone(3)"}, 4},
  };
  for (const Case& c : cases) {
    // With one item the window's first datum is also the focused one, so the index alone tells
    // where the list is.
    Fixture f(1, 10);
    f.Add(new Widgets::NavigationBehaviour("nav", nullptr));
    f.list.SetCircularData(c.circularData);
    f.Place(c.current, 0);
    EXPECT_EQ(f.Post("NextDataNavigationRequest"), c.answers) << "from " << c.current;
    EXPECT_EQ(f.list.GetCurrentIndex(), c.currentAfter);
  }
}

TEST(NavigationBehaviourTest, AMoveWaitsUntilStopWaitNavigation) {
  Fixture f(1, 10);
  auto* nav = f.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  EXPECT_EQ(f.Post("NextDataNavigationRequest"), Strings{"NextDataNavigationDone(0)"});
  EXPECT_TRUE(nav->IsWaiting());
  // Requests made while a move is waiting get no answer at all, not even a failure. They are not
  // queued either: the index is still 1 below, and the first request after StopWaitNavigation
  // moves just one step from there.
  EXPECT_TRUE(f.Post("NextDataNavigationRequest").empty());
  EXPECT_TRUE(f.Post("PrevDataNavigationRequest").empty());
  EXPECT_TRUE(f.Post("FirstIndexNavigationRequest").empty());
  EXPECT_EQ(f.list.GetCurrentIndex(), 1);
  EXPECT_EQ(f.Post("NeedNavigationCheck"), Strings{"NavigationCheckFinished"}) << "checks run while waiting";
  f.Post("StopWaitNavigation");
  EXPECT_EQ(f.Post("PrevDataNavigationRequest"), Strings{"PrevDataNavigationDone(1)"});
  // A circular move that lands where the window is still waits.
  f.Post("StopWaitNavigation");
  f.list.SetCircularData(true);
  EXPECT_EQ(f.Post("PrevDataNavigationRequest"), Strings{"PrevDataNavigationDone(0)"});
  EXPECT_EQ(f.list.GetCurrentIndex(), 9);
  f.Post("StopWaitNavigation");
  // With a single datum, one step back from 0 wraps to 0 again. The answer is then Useless instead
  // of Done, yet the behaviour waits as after a real move and needs its StopWaitNavigation.
  f.list.SetDataNumber(1);
  f.Place(0, 0);
  EXPECT_EQ(f.Post("PrevDataNavigationRequest"), Strings{"PrevDataNavigationUseless"});
  EXPECT_TRUE(nav->IsWaiting());
}

TEST(NavigationBehaviourTest, StepSizeZeroAlwaysFails) {
  Fixture f(1, 10);
  f.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  // Circular data is on so that neither end of the data can be the reason for the failure: the
  // step of 0 alone is. From index 5 no first-line or last-line answer follows either.
  f.list.SetCircularData(true);
  f.Place(5, 0);
  Widgets::SetPropertyFromText(f.list.FindChild("nav", false), "StepSize", "0");
  EXPECT_EQ(f.Post("PrevDataNavigationRequest"), Strings{"PrevDataNavigationFail"});
  EXPECT_EQ(f.Post("NextDataNavigationRequest"), Strings{"NextDataNavigationFail"});
  EXPECT_EQ(f.list.GetCurrentIndex(), 5);
  // At the first line a failed previous also says so.
  Widgets::SetPropertyFromText(f.list.FindChild("nav", false), "StepSize", "1");
  // With circular data still on, a step back from 0 would wrap to 9 and succeed, so it has to be
  // off to reach the failure at the first line.
  f.list.SetCircularData(false);
  f.Place(0, 0);
  EXPECT_EQ(f.Post("PrevDataNavigationRequest"), (Strings{"PrevDataNavigationFail", "PreNavigationFailAtFirstLine"}));
}

TEST(NavigationBehaviourTest, LastIndexEndsOnCircularListsAndWithStepZero) {
  // A plain list walks to the window that shows the last datum.
  Fixture plain(1, 10);
  plain.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  // However many steps the walk takes, it gives one answer at its end and no Done for the steps
  // between. With one item over 10 data the window ends at 9.
  EXPECT_EQ(plain.Post("LastIndexNavigationRequest"), Strings{"LastIndexNavigationDone"});
  EXPECT_EQ(plain.list.GetCurrentIndex(), 9);
  // On a circular list the focused datum never passes the data; with step 0 it never moves.
  for (const char* step : {"1", "0"}) {
    Fixture f(1, 10);
    auto* nav = f.Add(new Widgets::NavigationBehaviour("nav", nullptr));
    // The list is circular only in the pass with step 1, so each pass has a single reason to stop:
    // the circular list in the first, the step of 0 in the second. In both the window must stay at
    // 4 and the request must still answer.
    f.list.SetCircular(std::string(step) == "1");
    Widgets::SetPropertyFromText(nav, "StepSize", step);
    f.Place(4, 0);
    EXPECT_EQ(f.Post("LastIndexNavigationRequest"), Strings{"LastIndexNavigationDone"}) << "step " << step;
    EXPECT_EQ(f.list.GetCurrentIndex(), 4);
  }
  Fixture empty(1, 0);
  empty.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  // Without data the request is dropped silently, unlike NextComputeNavigationRequest, which
  // answers with a failure in the same state.
  EXPECT_TRUE(empty.Post("LastIndexNavigationRequest").empty());
}

TEST(NavigationBehaviourTest, NextComputeWithoutDataFailsAtOnce) {
  Fixture f(1, 0);
  f.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  // Even circular data does not help when there is nothing to wrap over, so the failure must come
  // before any step is made.
  f.list.SetCircularData(true);
  EXPECT_EQ(f.Post("NextComputeNavigationRequest"), Strings{"NextDataNavigationFail"});
  // With data the focused datum is reduced below the data first: the last one goes on to 0.
  Fixture g(1, 10);
  g.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  g.list.SetCircularData(true);
  g.Place(9, 0);
  EXPECT_EQ(g.Post("NextComputeNavigationRequest"), Strings{"NextDataNavigationDone(9)"});
  // The window index itself is not reduced: it becomes 9 + 1 = 10, one past the last datum, where
  // NextDataNavigationRequest would have stored 0. Code reading the index after this request must
  // allow for that.
  EXPECT_EQ(g.list.GetCurrentIndex(), 10);
}

TEST(NavigationBehaviourTest, NavigationCheckAnswersOrPlacesTheWindow) {
  Fixture f(5, 10);
  auto* nav = f.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  EXPECT_EQ(f.Post("NeedNavigationCheck"), Strings{"NavigationCheckFinished"});
  f.Place(12, 0);
  // The check answers Finished just when the window may stay where it is. When it has to place the
  // window, it does so and sends no answer.
  EXPECT_TRUE(f.Post("NeedNavigationCheck").empty());
  EXPECT_EQ(f.list.GetCurrentIndex(), 0) << "outside the data, without circular data";
  f.list.SetCircularData(true);
  f.Place(-3, 0);
  f.Post("NeedNavigationCheck");
  // With circular data an index outside the range is wrapped instead of reset: -3 + 10 = 7.
  EXPECT_EQ(f.list.GetCurrentIndex(), 7);
  // A pending computation puts the window on it, held so that the items end at the last datum.
  f.Place(0, 0);
  f.list.SetComputeIndex(7);
  EXPECT_TRUE(f.Post("NeedNavigationCheck").empty());
  // Five items over 10 data can start no later than 10 - 5 = 5, so the window stops there and
  // datum 7 appears in row 2.
  EXPECT_EQ(f.list.GetCurrentIndex(), 5);
  Fixture none(5, 0);
  none.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  EXPECT_EQ(none.Post("NeedNavigationCheck"), Strings{"NavigationCheckFail"});
  // "Offset" moves the window with the list's notification.
  f.log.clear();
  Widgets::SetPropertyFromText(nav, "Offset", "2");
  EXPECT_EQ(f.list.GetCurrentIndex(), 2);
  EXPECT_EQ(nav->GetOffset(), 2);
}

TEST(NavigationBehaviourTest, NothingWithoutAnEnabledTarget) {
  Fixture f(1, 10);
  auto* nav = f.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  nav->SetEnabled(false);
  EXPECT_TRUE(f.Post("NextDataNavigationRequest").empty());
  Widgets::NavigationBehaviour alone("alone", nullptr);
  // A behaviour that was never added to a list has no target, so it reports the action as not
  // handled instead of acting on a null list.
  EXPECT_FALSE(alone.HandleAction(CObjectId("NextDataNavigationRequest"), Widgets::Behaviour::NoValue(), CObjectId()));
}

// ---- GridNavigationBehaviour: lines of 3, 9 items and a window of 9, over 14 data.

struct GridFixture : Fixture {
  // Fourteen data in lines of 3 make five lines, the last holding just data 12 and 13. The window
  // shows three lines, so its last line start is 6, where rows 0 to 7 have data and row 8 is
  // empty. Most numbers in the grid tests follow from this.
  GridFixture() : Fixture(9, 14) { grid = Add(new Widgets::GridNavigationBehaviour("grid", nullptr)); }
  Widgets::GridNavigationBehaviour* grid;
};

TEST(GridNavigationBehaviourTest, NextStepScrollsALineAtTheWindowsEndAndFailsOnTheLastDatum) {
  GridFixture f;
  // Row 8 shows datum 8, the last in the window. The next one, 9, needs the window to go down a
  // line to 3, and the focus lands in row 9 - 3 = 6, the start of the new bottom line.
  f.Place(0, 8);
  EXPECT_EQ(f.Post("GridNavNextStepRequest"), Strings{"GridNavNextStepDone"});
  EXPECT_EQ(f.list.GetCurrentIndex(), 3);
  EXPECT_EQ(f.list.GetFocusIndex(), 6);
  // The focused item is raised to layer 1 and the one left goes back to 0, so two items never stay
  // raised after a move.
  EXPECT_EQ(f.Item(6)->GetLayer(), 1);
  EXPECT_EQ(f.Item(8)->GetLayer(), 0);
  EXPECT_TRUE(f.Item(6)->HasFocusRequest()) << "the focused item asks for the pad focus";
  f.Place(6, 7);  // the 14th datum
  // A failure at the very end gives three answers, from the general to the particular: the step
  // failed, it was on the last line, it was on the last datum. Listeners may rely on that order.
  EXPECT_EQ(f.Post("GridNavNextStepRequest"),
            (Strings{"GridNavNextStepFail", "GridNavNextStepFailAtLastLine", "GridNavNextStepFailAtLastData"}));
  EXPECT_EQ(f.list.GetFocusIndex(), 7);
  EXPECT_EQ(f.Post("GridNavNextLineRequest"),
            (Strings{"GridNavNextLineFail", "GridNavNextLineFailAtLastLine", "GridNavNextLineFailAtLastData"}));
  f.Place(0, 0);
  EXPECT_EQ(f.Post("GridNavPrevStepRequest"),
            (Strings{"GridNavPrevStepFail", "GridNavPrevStepFailAtFirstLine", "GridNavPrevStepFailAtFirstData"}));
  // Back over a line start: the window goes up a line and the focus to that line's end.
  f.Place(3, 0);
  EXPECT_EQ(f.Post("GridNavPrevStepRequest"), Strings{"GridNavPrevStepDone"});
  EXPECT_EQ(f.list.GetCurrentIndex(), 0);
  EXPECT_EQ(f.list.GetFocusIndex(), 2);
}

TEST(GridNavigationBehaviourTest, LastFocusStopsAtTheLastDatum) {
  GridFixture f;
  f.Place(6, 0);
  EXPECT_EQ(f.Post("GridNavGoToLastFocusRequest"), Strings{"GridNavGoToLastFocusDone"});
  // The window holds nine rows, but row 8 would be datum 6 + 8 = 14, which does not exist, so the
  // focus stops in row 7.
  EXPECT_EQ(f.list.GetFocusIndex(), 7);
  f.Place(0, 4);
  EXPECT_EQ(f.Post("GridNavGoToLastDataRequest"), Strings{"GridNavGoToLastDataDone"});
  // This request moves the window alone: the focus keeps its row 4 and now stands on datum 10.
  EXPECT_EQ(f.list.GetCurrentIndex(), 6);
  EXPECT_EQ(f.list.GetFocusIndex(), 4);
  // A focus past the data after a check of the index goes back to the last datum.
  f.Place(7, 8);
  EXPECT_EQ(f.Post("GridNavCheckIndexRequest"), Strings{"GridNavCheckIndexDone"});
  EXPECT_EQ(f.list.GetCurrentIndex(), 6);
  EXPECT_EQ(f.list.GetFocusIndex(), 7);
}

TEST(GridNavigationBehaviourTest, CheckIndexEndsWithAFocusOffsetThatKeepsTheFocusPastTheData) {
  GridFixture f;
  f.list.SetOffset(-5);  // the focused datum is five past the focus
  // The focused datum is 6 + 8 + 5 = 19, well past 13. The point is that the check comes to an end
  // and gives its one answer; where the window and focus finish is left open here.
  f.Place(6, 8);
  EXPECT_EQ(f.Post("GridNavCheckIndexRequest"), Strings{"GridNavCheckIndexDone"});
}

TEST(GridNavigationBehaviourTest, RecomputeMaxItemShrinksToTheDataThenHasNoNeed) {
  Fixture f(9, 4);
  auto* grid = f.Add(new Widgets::GridNavigationBehaviour("grid", nullptr));
  EXPECT_EQ(f.Post("GridNavRecomputeMaxItemForListRequest"), Strings{"GridNavRecomputeMaxItemForListDone"});
  // Four data fill two lines of 3, so both counts shrink from 9 to whole lines, 6, and not to 4.
  // Asked again with nothing left to shrink, the behaviour answers NoNeed.
  EXPECT_EQ(grid->itemCount.GetStored(), 6);
  EXPECT_EQ(grid->windowSize.GetStored(), 6);
  EXPECT_EQ(f.Post("GridNavRecomputeMaxItemForListRequest"), Strings{"GridNavRecomputeMaxItemForListNoNeed"});
  // Fewer data lines than the window: the last data window starts at the first line.
  f.Place(0, 0);
  EXPECT_EQ(f.Post("GridNavGoToLastDataRequest"), Strings{"GridNavGoToLastDataDone"});
  EXPECT_EQ(f.list.GetCurrentIndex(), 0);
}

// The names describe where the recorded focus is now. The recorded row plus the recorded window,
// less the present window, gives the row that shows the old datum. The three steps below cover
// nothing moved, the window moved, and the focus moved.
TEST(GridNavigationBehaviourTest, PreviousIndexNamesFollowTheRecord) {
  GridFixture f;
  f.grid->nameAtLastFocusIndex.Set("kept");
  f.grid->nameAtLastComputeIndex.Set("kept");
  f.Place(0, 2);
  EXPECT_EQ(f.Post("GridNavRecordCurrentIndexRequest"), Strings{"GridNavRecordCurrentIndexDone"});
  // Nothing has moved since the record, so the request still answers but leaves both names as they
  // were; the "kept" texts make that visible.
  EXPECT_EQ(f.Post("GridNavComputePreviousIndexNameRequest"), Strings{"GridNavComputePreviousIndexNameDone"});
  EXPECT_EQ(std::string(f.grid->nameAtLastFocusIndex.GetStored().c_str()), "kept");
  EXPECT_EQ(std::string(f.grid->nameAtLastComputeIndex.GetStored().c_str()), "kept");
  f.Place(3, 2);
  f.Post("GridNavComputePreviousIndexNameRequest");
  EXPECT_EQ(std::string(f.grid->nameAtLastFocusIndex.GetStored().c_str()), "IT2");
  EXPECT_EQ(std::string(f.grid->nameAtLastComputeIndex.GetStored().c_str()), "") << "2 + 0 - 3 lies before the items";
  f.Place(0, 5);
  // The window is back at its recorded 0, so 2 + 0 - 0 = 2 names the old item, and the name for
  // the last focus index is emptied. The record is still the first one, since computing the names
  // does not renew it.
  f.Post("GridNavComputePreviousIndexNameRequest");
  EXPECT_EQ(std::string(f.grid->nameAtLastFocusIndex.GetStored().c_str()), "");
  EXPECT_EQ(std::string(f.grid->nameAtLastComputeIndex.GetStored().c_str()), "IT2");
}

TEST(GridNavigationBehaviourTest, FocusPathAndActivationReachTheWidgetBelowEachItem) {
  Fixture f(3, 3);
  auto* grid = f.Add(new Widgets::GridNavigationBehaviour("grid", nullptr));
  std::vector<Widgets::Button*> inner;
  // The three inner buttons can share a name because the focus path is looked up below each item,
  // not across the whole list.
  for (int i = 0; i < 3; ++i) {
    auto* button = new Widgets::Button("BTN", nullptr);
    ASSERT_TRUE(f.Item(i)->AddChild(button));
    inner.push_back(button);
  }
  grid->focusPath.Set("BTN");
  f.Place(0, 0);
  EXPECT_EQ(f.Post("GridNavNextStepRequest"), Strings{"GridNavNextStepDone"});
  EXPECT_TRUE(inner[1]->HasFocusRequest());
  EXPECT_FALSE(f.Item(1)->HasFocusRequest());
  // Neither activation request sends an answer; the effect shows in the enabled state of the
  // widgets at the end of the focus path.
  EXPECT_TRUE(f.Post("DesactiveFocusRequest").empty());
  for (Widgets::Button* b : inner) EXPECT_FALSE(b->IsEnabled());
  EXPECT_TRUE(f.Item(0)->IsEnabled()) << "the item itself is not on the focus path";
  f.Post("ActiveFocusRequest");
  for (Widgets::Button* b : inner) EXPECT_TRUE(b->IsEnabled());
  // A line size of 0 answers nothing rather than dividing by it.
  grid->oneLineSize.Set(0);
  EXPECT_TRUE(f.Post("GridNavNextStepRequest").empty());
}

// ---- NavFocusBehaviour

struct FocusFixture : Fixture {
  // The behaviour is added after the items were collected, so a test that checks the automatic
  // window size posts CollectItemFinish itself.
  FocusFixture(int items, int data) : Fixture(items, data) { focus = Add(new Widgets::NavFocusBehaviour("focus", nullptr)); }
  Widgets::NavFocusBehaviour* focus;
};

TEST(NavFocusBehaviourTest, TheWindowFollowsTheItemsUntilItsSizeIsSet) {
  FocusFixture f(5, 10);
  f.Post("CollectItemFinish");
  EXPECT_EQ(f.focus->GetWindowSize(), 5);
  EXPECT_EQ(f.focus->itemCount.GetStored(), 5);
  f.Place(0, 0);
  Widgets::SetPropertyFromText(f.focus, "WindowOffset", "1");
  EXPECT_EQ(f.list.GetFocusIndex(), 1) << "the focus joins the window";
  f.Post("CollectItemFinish");
  // The automatic window leaves the offset free at both ends: 5 - 2 * 1 = 3 rows, starting at row
  // 1.
  EXPECT_EQ(f.focus->GetWindowSize(), 3);
  EXPECT_TRUE(f.focus->IsAutomaticWindowSize());
  f.log.clear();
  // Setting a size by hand ends the automatic mode for good, so the CollectItemFinish below no
  // longer changes the 2. The log is cleared beforehand because the property is set without going
  // through Post.
  Widgets::SetPropertyFromText(f.focus, "WindowSize", "2");
  EXPECT_FALSE(f.focus->IsAutomaticWindowSize());
  EXPECT_EQ(f.log, Strings{"ReSetFocusFinished"});
  f.Post("CollectItemFinish");
  EXPECT_EQ(f.focus->GetWindowSize(), 2);
}

TEST(NavFocusBehaviourTest, FocusRequestsMoveInsideTheWindow) {
  FocusFixture f(5, 10);
  Widgets::SetPropertyFromText(f.focus, "StepSize", "1");
  f.Place(0, 3);
  EXPECT_EQ(f.Post("NextIndexFocusRequest"), Strings{"NextIndexFocusDone"});
  EXPECT_EQ(f.list.GetFocusIndex(), 4);
  EXPECT_TRUE(f.Item(4)->HasFocusRequest());
  // Row 4 shows datum 4 of 10, so the window ends but the data do not. From window 5 the same row
  // shows datum 9, the last, and the answer becomes NextComputeIndexFocusFail. The two failures
  // tell a listener whether scrolling could still help.
  EXPECT_EQ(f.Post("NextIndexFocusRequest"), Strings{"NextIndexFocusFail"}) << "data remain: the list can scroll";
  f.Place(5, 4);
  EXPECT_EQ(f.Post("NextIndexFocusRequest"), Strings{"NextComputeIndexFocusFail"}) << "on the last datum";
  f.list.SetCircular(true);
  EXPECT_EQ(f.Post("NextIndexFocusRequest"), Strings{"NextIndexFocusDone"});
  EXPECT_EQ(f.list.GetFocusIndex(), 0) << "wraps to the window's offset";
  EXPECT_EQ(f.Post("PrevIndexFocusRequest"), Strings{"PrevIndexFocusDone"});
  EXPECT_EQ(f.list.GetFocusIndex(), 4) << "wraps to the window's last item";
  // A button that cannot have the focus is reported before the move's answer.
  f.Item(3)->SetCanHaveFocus(false);
  EXPECT_EQ(f.Post("PrevIndexFocusRequest"), (Strings{"PrevIndexFailToSetFocus", "PrevIndexFocusDone"}));
  Widgets::SetPropertyFromText(f.focus, "StepSize", "0");
  EXPECT_EQ(f.Post("NextIndexFocusRequest"), Strings{"NextIndexFailToSetFocus"});
  EXPECT_EQ(f.Post("PrevComputeIndexFocusRequest"), Strings{"PrevComputeIndexFocusFail"});
}

TEST(NavFocusBehaviourTest, CheckFocusAndLastIndex) {
  FocusFixture f(5, 3);
  Widgets::SetPropertyFromText(f.focus, "StepSize", "1");
  f.Place(0, 1);
  EXPECT_EQ(f.Post("CheckFocus"), Strings{"CheckFocusSuccess"});
  f.Place(0, 4);
  EXPECT_EQ(f.Post("CheckFocus"), Strings{"CheckFocusFailedTooBig"}) << "past the data";
  f.Place(0, 0);
  EXPECT_TRUE(f.Post("LastIndexFocusRequest").empty());
  EXPECT_EQ(f.list.GetFocusIndex(), 2) << "the last item that shows data";
  // A pending index is consumed by the check: the focus goes to that row and the pending state is
  // cleared.
  f.list.SetComputeIndex(1);
  f.Post("CheckFocus");
  EXPECT_EQ(f.list.GetFocusIndex(), 1);
  EXPECT_FALSE(f.list.IsComputePending());
}

TEST(NavFocusBehaviourTest, ApplyFocusTakesTheItemOrItsFocusPathAndTheOverrides) {
  FocusFixture f(3, 3);
  auto* inner = new Widgets::Button("BTN_in", nullptr);
  ASSERT_TRUE(f.Item(2)->AddChild(inner));
  CPropertiesRegister r;
  Widgets::NavFocusBehaviour::RegisterProperties(r);
  Widgets::Plugin* root = f.focus;
  const CObjectId c = Widgets::NavFocusBehaviourClassId().GetId();
  // The text is an item index and a path, split by a comma. The override holds for item 2 alone,
  // so item 1 keeps the empty common path.
  EXPECT_TRUE(r.SetProperty(c, root, CObjectId("OverrideFocusPath"), "2,BTN_in"));
  EXPECT_TRUE(r.SetProperty(c, root, CObjectId("FocusIndex"), "4"));
  // The setting is stored as given, even though the list has just three items and no item 4.
  EXPECT_EQ(f.focus->GetFocusIndexSetting(), 4);
  Widgets::SetPropertyFromText(f.focus, "ChangeLayerOnFocus", "true");
  f.Place(0, 2);
  // The first entry is the posted request itself, recorded because its name is in the answer
  // table; the second is the behaviour's answer.
  EXPECT_EQ(f.Post("ReSetFocus"), (Strings{"ReSetFocus", "ReSetFocusFinished"}));
  EXPECT_TRUE(inner->HasFocusRequest());
  EXPECT_FALSE(f.Item(2)->HasFocusRequest());
  EXPECT_EQ(f.Item(2)->GetLayer(), 1);
  EXPECT_EQ(std::string(f.focus->FocusPathOf(2)), "BTN_in");
  EXPECT_EQ(std::string(f.focus->FocusPathOf(1)), "");
  EXPECT_TRUE(f.focus->ApplyFocus(1, true));
  EXPECT_FALSE(f.focus->ApplyFocus(7, false)) << "no such item";
  // The view's "FocusActivation" switched on sends "ReSetFocus".
  f.log.clear();
  bool on = true;
  // The new value is passed by address and must match the property's type, here a bool. Switching
  // it off, as below, sends nothing.
  f.focus->OnPropertyChanged(CObjectId("FocusActivation"), &on);
  EXPECT_EQ(f.log, (Strings{"ReSetFocus", "ReSetFocusFinished"}));
  f.log.clear();
  on = false;
  f.focus->OnPropertyChanged(CObjectId("FocusActivation"), &on);
  EXPECT_TRUE(f.log.empty());
}

// One request on a list of 5 or 8 rows (the automatic window: every row), placed at (current row of
// the data, focused row): its answers and where the focus ends.
TEST(NavFocusBehaviourTest, RequestsOverCircularAndNonCircularLists) {
  struct Case {
    // When there are fewer data than rows, the plain and the Compute requests part ways. With 8
    // rows and 6 data, NextIndexFocusRequest goes from row 5 to the empty row 6, while
    // NextComputeIndexFocusRequest fails because datum 5 is the last.
    int rows, data;
    // The first flag lets the focus wrap, the second decides how far. A Compute step back from row
    // 0 over 8 rows and 6 data ends in row 5, the last with data, or in row 7 when the data are
    // circular too.
    bool circular, circularData;
    int current, row, step;
    const char* request;
    // At row 0, PrevIndexFocusFail means the window (at 3) can still scroll back, and
    // PrevComputeIndexFocusFail that it already starts at datum 0. The First and Last requests
    // have no answer, so their effect is read from the focus.
    Strings answers;
    int focus;
  } cases[] = {
      {5, 10, false, false, 0, 4, 1, "NextIndexFocusRequest", {"NextIndexFocusFail"}, 4},
      {5, 10, false, false, 5, 4, 1, "NextIndexFocusRequest", {"NextComputeIndexFocusFail"}, 4},
      {5, 10, true, false, 0, 4, 1, "NextIndexFocusRequest", {"NextIndexFocusDone"}, 0},
      {5, 10, true, false, 0, 0, 1, "PrevIndexFocusRequest", {"PrevIndexFocusDone"}, 4},
      {5, 10, false, false, 0, 0, 1, "PrevIndexFocusRequest", {"PrevComputeIndexFocusFail"}, 0},
      {5, 10, false, false, 3, 0, 1, "PrevIndexFocusRequest", {"PrevIndexFocusFail"}, 0},
      {5, 10, false, false, 0, 1, 2, "NextIndexFocusRequest", {"NextIndexFocusDone"}, 3},
      {5, 10, false, false, 0, 2, 0, "NextIndexFocusRequest", {"NextIndexFailToSetFocus"}, 2},
      {5, 10, false, false, 0, 2, 0, "PrevIndexFocusRequest", {"PrevIndexFailToSetFocus"}, 2},
      {5, 10, false, false, 0, 2, 0, "PrevComputeIndexFocusRequest", {"PrevComputeIndexFocusFail"}, 2},
      {8, 6, false, false, 0, 5, 1, "NextComputeIndexFocusRequest", {"NextComputeIndexFocusFail"}, 5},
      {8, 6, false, false, 0, 5, 1, "NextIndexFocusRequest", {"NextIndexFocusDone"}, 6},
      {8, 20, false, false, 0, 3, 1, "NextComputeIndexFocusRequest", {"NextIndexFocusDone"}, 4},
      {8, 6, true, false, 0, 0, 1, "PrevComputeIndexFocusRequest", {"PrevIndexFocusDone"}, 5},
      {8, 6, true, true, 0, 0, 1, "PrevComputeIndexFocusRequest", {"PrevIndexFocusDone"}, 7},
      {8, 6, false, false, 0, 0, 1, "LastIndexFocusRequest", {}, 5},
      {8, 20, false, false, 0, 2, 1, "LastIndexFocusRequest", {}, 7},
      {8, 20, false, false, 0, 2, 1, "FirstIndexFocusRequest", {}, 0},
      {8, 20, false, false, 0, 2, 1, "CheckFocus", {"CheckFocusSuccess"}, 2},
      {8, 6, false, false, 0, 7, 1, "CheckFocus", {"CheckFocusFailedTooBig"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " rows " + std::to_string(c.rows) + (c.circular ? " circular" : "") +
                 " at " + std::to_string(c.row));
    // A fresh list for each row keeps the focus, layers and focus requests of one case out of the
    // next.
    FocusFixture f(c.rows, c.data);
    f.list.SetCircular(c.circular);
    f.list.SetCircularData(c.circularData);
    // The temporary string lives until the end of the full call, so its c_str() is valid for as
    // long as the property is being set.
    Widgets::SetPropertyFromText(f.focus, "StepSize", std::to_string(c.step).c_str());
    f.Place(c.current, c.row);
    EXPECT_EQ(f.Post(c.request), c.answers);
    EXPECT_EQ(f.list.GetFocusIndex(), c.focus);
    // The first letter picks which Done answer to look for. First, Last and Check requests are
    // compared with the Prev answer, which they do not give, so they skip the check. Testing for
    // an empty list first keeps back() from being called on one.
    if (!c.answers.empty() && c.answers.back() == std::string(c.request[0] == 'N' ? "NextIndexFocusDone" : "PrevIndexFocusDone")) {
      EXPECT_TRUE(f.Item(c.focus)->HasFocusRequest()) << "the row's button takes the pad focus";
    }
  }
}

TEST(NavFocusBehaviourTest, TheAutomaticWindowOfEightRowsWithAnOffsetOfOne) {
  FocusFixture f(8, 20);
  Widgets::SetPropertyFromText(f.focus, "StepSize", "1");
  f.Place(0, 0);
  Widgets::SetPropertyFromText(f.focus, "WindowOffset", "1");
  EXPECT_EQ(f.list.GetFocusIndex(), 1) << "the focus joins the window";
  f.Post("CollectItemFinish");
  // The offset is taken off at both ends, 8 - 2 * 1 = 6, so the window covers rows 1 to 6 and
  // leaves rows 0 and 7 out.
  EXPECT_EQ(f.focus->GetWindowSize(), 6);
  f.Place(0, 6);
  EXPECT_EQ(f.Post("NextIndexFocusRequest"), Strings{"NextIndexFocusFail"}) << "row 6 ends the window";
  f.list.SetCircular(true);
  EXPECT_EQ(f.Post("NextIndexFocusRequest"), Strings{"NextIndexFocusDone"});
  EXPECT_EQ(f.list.GetFocusIndex(), 1) << "wraps to the offset";
  // A request for an index outside the rows stays pending.
  f.list.SetCircular(false);
  f.Place(0, 2);
  f.list.SetComputeIndex(12);
  // Index 12 fits none of the 8 rows, so the check ignores it, reports on the present focus in row
  // 2, and keeps the index pending for a later check.
  EXPECT_EQ(f.Post("CheckFocus"), Strings{"CheckFocusSuccess"});
  EXPECT_TRUE(f.list.IsComputePending());
  f.list.SetComputeIndex(3);
  // This time the pending index can be reached, so the check moves the focus to row 3 + 1 = 4 and
  // sends no answer, as happens whenever it consumes the index.
  EXPECT_TRUE(f.Post("CheckFocus").empty());
  EXPECT_EQ(f.list.GetFocusIndex(), 4) << "row 3 of the data, past the offset";
  EXPECT_FALSE(f.list.IsComputePending());
}

TEST(NavFocusBehaviourTest, LayersFollowTheFocusAndADisabledButtonIsNotFocused) {
  FocusFixture f(5, 5);
  Widgets::SetPropertyFromText(f.focus, "StepSize", "1");
  Widgets::SetPropertyFromText(f.focus, "ChangeLayerOnFocus", "true");
  f.Place(0, 0);
  EXPECT_EQ(f.Post("NextIndexFocusRequest"), Strings{"NextIndexFocusDone"});
  EXPECT_EQ(f.Item(1)->GetLayer(), 1);
  EXPECT_EQ(f.Item(0)->GetLayer(), 0);
  f.Item(2)->SetEnabled(false);
  // The failure to set the focus comes first and the Done for the move after it, since the row
  // index changes whether or not the button accepts.
  EXPECT_EQ(f.Post("NextIndexFocusRequest"), (Strings{"NextIndexFailToSetFocus", "NextIndexFocusDone"}));
  EXPECT_FALSE(f.Item(2)->HasFocusRequest());
  EXPECT_EQ(f.list.GetFocusIndex(), 2) << "the row moves all the same";
  // "RemoveAllFocus" disables every row's button: none takes the focus after it.
  f.Post("RemoveAllFocus");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(f.Item(i)->IsElementEnabled()) << i;
  // The move from row 2 to row 1 still counts as done, but the button there was disabled as well,
  // so the failure is reported again.
  EXPECT_EQ(f.Post("PrevIndexFocusRequest"), (Strings{"PrevIndexFailToSetFocus", "PrevIndexFocusDone"}));
}

TEST(ListNavigationKeysTest, DescriptorKeysReachTheBoundPropertiesThroughTheRegister) {
  CPropertiesRegister r;
  Widgets::NavigationBehaviour::RegisterProperties(r);
  Widgets::GridNavigationBehaviour::RegisterProperties(r);
  Widgets::NavFocusBehaviour::RegisterProperties(r);
  Fixture f(9, 14);
  auto* nav = f.Add(new Widgets::NavigationBehaviour("nav", nullptr));
  auto* grid = f.Add(new Widgets::GridNavigationBehaviour("grid", nullptr));
  auto* focus = f.Add(new Widgets::NavFocusBehaviour("focus", nullptr));
  // The class id goes with each key because keys repeat between classes: "StepSize" is 3 for the
  // navigation behaviour and 2 for the focus behaviour, and "ItemCount" belongs to both the grid
  // and the focus behaviour.
  const auto set = [&r](Widgets::Plugin* root, const ClassID& c, const char* key, const char* text) {
    return r.SetProperty(c.GetId(), root, CObjectId(key), text);
  };
  EXPECT_TRUE(set(nav, Widgets::NavigationBehaviourClassId(), "StepSize", "3"));
  EXPECT_TRUE(set(nav, Widgets::NavigationBehaviourClassId(), "Offset", "6"));
  EXPECT_EQ(nav->GetStepSize(), 3);
  EXPECT_EQ(f.list.GetCurrentIndex(), 6);
  EXPECT_TRUE(set(grid, Widgets::GridNavigationBehaviourClassId(), "OneLineSize", "4"));
  EXPECT_TRUE(set(grid, Widgets::GridNavigationBehaviourClassId(), "FocusPath", "BTN"));
  // The word is accepted in place of a number and leaves the default of 9 items, as the stored
  // value shows below.
  EXPECT_TRUE(set(grid, Widgets::GridNavigationBehaviourClassId(), "ItemCount", "USE_DEFAULT"));
  // An output is filled by the behaviour itself, so the register refuses to set it and returns
  // false.
  EXPECT_FALSE(set(grid, Widgets::GridNavigationBehaviourClassId(), "ObjectNameAtLastFocusIndex", "x")) << "an output";
  EXPECT_EQ(grid->oneLineSize.GetStored(), 4);
  EXPECT_EQ(grid->itemCount.GetStored(), 9);
  EXPECT_EQ(std::string(grid->focusPath.GetStored().c_str()), "BTN");
  EXPECT_TRUE(set(focus, Widgets::NavFocusBehaviourClassId(), "StepSize", "2"));
  EXPECT_TRUE(set(focus, Widgets::NavFocusBehaviourClassId(), "ItemCount", "40"));
  EXPECT_TRUE(set(focus, Widgets::NavFocusBehaviourClassId(), "FocusPath", "BTN"));
  EXPECT_EQ(focus->stepSize.GetStored(), 2);
  EXPECT_EQ(focus->itemCount.GetStored(), 9) << "accepted and ignored: the list's item count holds";
  EXPECT_EQ(std::string(focus->GetFocusPath()), "BTN");
}

}  // namespace list_navigation_tests

// Lists and bars: the items a list collects, its computed index and events, the progress range
// rules and the circular bar's masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/events/EventRegistry.h"
#include "widgets/behaviours/NavFocusBehaviour.h"
#include "widgets/behaviours/NavigationBehaviour.h"
#include "widgets/behaviours/UpdaterBehaviour.h"
#include "widgets/controls/List.h"
#include "widgets/behaviours/RangeValueBehaviour.h"
#include "widgets/controls/Progress.h"
#include "widgets/controls/ProgressBar.h"
#include "widgets/dataview/WrappedProperty.h"

namespace list_progress_tests {

using namespace Widgets;

// Every list event fired, as "<path tail>:<list>:<item>".
class ListEvents : public EventRegistry::AbstractHandler {
 public:
  void OnEvent(EventRegistry::EventNode* node, const KIV::Metadata::Class*, void* params) override {
    const auto* p = static_cast<const ListEventParam*>(params);
    const char* tail = node->PathId == CObjectId("UI/LIST/ITEM_SELECTED")       ? "SELECTED"
                       : node->PathId == CObjectId("UI/LIST/ITEM_CHANGED")      ? "CHANGED"
                       : node->PathId == CObjectId("UI/LIST/ITEM_CHANGED_START") ? "START"
                                                                                 : "?";
    fired.push_back(std::string(tail) + ":" + p->m_szName + ":" + std::to_string(p->m_iItem));
  }
  std::vector<std::string> fired;
};

void AddItems(Widget& parent, const char* prefix, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string name = std::string(prefix) + (i < 10 ? "0" : "") + std::to_string(i);
    ASSERT_TRUE(parent.AddChild(new Widget(name.c_str(), nullptr)));
  }
}

TEST(ListItems, PrefixIndexBarePrefixAndMaxItem) {
  List five("LIST", nullptr);
  AddItems(five, "BTN_item", 5);
  five.SetItemsPrefix("BTN_item");
  five.CollectItems();
  EXPECT_EQ(five.GetItemCount(), 5);
  EXPECT_STREQ(five.GetItem(4)->GetName(), "BTN_item04");
  EXPECT_EQ(five.GetItem(5), nullptr);
  EXPECT_EQ(five.GetItem(-1), nullptr);
  // Every item can be selected unless it says otherwise.
  EXPECT_NE(five.GetItem(0)->GetPropertyByName("Selectable"), nullptr);
  five.SetMaxItem(3);
  EXPECT_EQ(five.GetItemCount(), 3);

  List bare("LIST", nullptr);
  ASSERT_TRUE(bare.AddChild(new Widget("BTN_only", nullptr)));
  bare.SetItemsPrefix("BTN_only");
  bare.CollectItems();
  EXPECT_EQ(bare.GetItemCount(), 1);

  List gap("LIST", nullptr);
  AddItems(gap, "IT", 2);
  ASSERT_TRUE(gap.AddChild(new Widget("IT03", nullptr)));  // after the gap at 02: not an item
  gap.SetItemsPrefix("IT");
  gap.CollectItems();
  EXPECT_EQ(gap.GetItemCount(), 2);
}

TEST(ListIndex, ComputedIndexWrapsOnlyWhenCircular) {
  const struct {
    int current, focus, offset, data;
    bool circular;
    int wrapped;
  } cases[] = {
      {0, 0, 1, 5, true, 4},   {0, 0, 1, 5, false, -1}, {3, 4, 0, 5, true, 2},
      {-12, 0, 0, 5, true, 3}, {2, 1, 0, 0, true, -1},  {2, 1, 0, 0, false, 3},
  };
  for (const auto& c : cases) {
    List list("LIST", nullptr);
    list.SetCurrentIndex(c.current);
    list.SetFocusIndex(c.focus);
    list.SetOffset(c.offset);
    list.SetDataNumber(c.data);
    list.SetCircular(c.circular);
    EXPECT_EQ(list.ComputedIndex(true), c.wrapped) << c.current << " " << c.focus << " " << c.offset << " " << c.data;
    EXPECT_EQ(list.ComputedIndex(false), c.current + c.focus - c.offset);
  }
}

TEST(ListIndex, FocusNamesTheItemAndSettlesAPendingCompute) {
  List list("LIST", nullptr);
  list.SetItemsPrefix("BTN_item");
  list.SetDataNumber(10);
  list.SetComputeIndex(3);
  EXPECT_TRUE(list.IsComputePending());
  list.SetFocusIndex(2);
  EXPECT_STREQ(list.GetObjectNameAtActualIndex(), "BTN_item02");
  EXPECT_TRUE(list.IsComputePending());
  list.SetCurrentIndex(1);
  EXPECT_FALSE(list.IsComputePending());
}

TEST(ListEventsFired, SelectedStartAndChangedCarryTheWrappedIndex) {
  ListEvents events;
  events.Subscribe("UI/LIST");
  List list("LIST_tracks", nullptr);
  list.SetDataNumber(4);
  list.SetCurrentIndex(5);  // wraps to 1
  list.RaiseNotification(CObjectId("UPDATE_STARTED"));
  list.RaiseNotification(CObjectId("UPDATE_FINISHED"));
  list.RaiseNotification(CObjectId("SELECTED"));
  EXPECT_EQ(events.fired, (std::vector<std::string>{"START:LIST_tracks:1", "CHANGED:LIST_tracks:1",
                                                    "SELECTED:LIST_tracks:1"}));
  EXPECT_EQ(list.GetChangedComputeItem(), 1);
  events.Leave();
}

// What the list's behaviours post to it (the page's OK, a focus move's update) is received as its
// own notification: fired once; what it raises itself is fired once too, not again when it comes
// back through the list's queue.
TEST(ListEventsFired, NotificationsPostedByBehavioursFireOnce) {
  ListEvents events;
  events.Subscribe("UI/LIST");
  List list("LIST_riders", nullptr);
  ASSERT_TRUE(list.AddChild(new NavFocusBehaviour("focus", nullptr)));
  list.SetDataNumber(3);
  list.SetFocusIndex(2);
  PostActionTo(&list, CObjectId("UPDATE_FINISHED"), KIV::GVariant(), CObjectId("page"));
  PostActionTo(&list, CObjectId("SELECTED"), KIV::GVariant(), CObjectId("page"));
  PostActionTo(&list, CObjectId("NextIndexFocusRequest"), KIV::GVariant(), CObjectId("page"));
  list.RaiseNotification(CObjectId("SELECTED"));
  EXPECT_EQ(events.fired, (std::vector<std::string>{"CHANGED:LIST_riders:2", "SELECTED:LIST_riders:2",
                                                    "SELECTED:LIST_riders:2"}));
  events.Leave();
}

// A window of three rows over six data, scrolled by its navigation and refilled by its updater: each
// refill the player sees fires ITEM_CHANGED with the data index the window starts at, in order; past
// the last datum the index stays.
TEST(ListEventsFired, AScrolledWindowTellsEachNewIndexInOrder) {
  ListEvents events;
  events.Subscribe("UI/LIST");
  List list("LIST_rows", nullptr);
  list.SetItemsPrefix("ROW");
  AddItems(list, "ROW", 3);
  list.CollectItems();
  list.SetDataNumber(6);
  list.SetCircular(false);
  list.SetCircularData(false);
  ASSERT_TRUE(list.AddChild(new NavigationBehaviour("nav", nullptr)));
  ASSERT_TRUE(list.AddChild(new UpdaterBehaviour("rows", nullptr)));
  const CObjectId pad("Pad");
  auto post = [&](const char* request) { list.PostAction(CObjectId(request), Behaviour::NoValue(), pad); };
  // As the page's machine does: a move done asks the window to be refilled, and the refill shown
  // lets the navigation go on.
  auto move = [&](const char* request) {
    post(request);
    post("UPDATE_NEEDED");
    post("StopWaitNavigation");
  };
  for (const char* request : {"NextDataNavigationRequest", "NextDataNavigationRequest", "PrevDataNavigationRequest"}) {
    move(request);
  }
  for (int n = 0; n < 5; ++n) move("NextDataNavigationRequest");
  EXPECT_EQ(events.fired, (std::vector<std::string>{"CHANGED:LIST_rows:1", "CHANGED:LIST_rows:2",
                                                    "CHANGED:LIST_rows:1", "CHANGED:LIST_rows:2",
                                                    "CHANGED:LIST_rows:3", "CHANGED:LIST_rows:4",
                                                    "CHANGED:LIST_rows:5", "CHANGED:LIST_rows:5"}));
  EXPECT_EQ(list.GetCurrentIndex(), 5);
  events.Leave();
}

TEST(ProgressRange, MaxExcludeKeepsTheEndsApart) {
  Progress progress("PRG", nullptr);
  progress.SetRangeMax(100.0f);
  EXPECT_FLOAT_EQ(progress.GetRangeMax(), 99.0f);
  progress.SetRangeMin(99.0f);
  EXPECT_FLOAT_EQ(progress.GetRangeMin(), 98.0f);
  progress.SetIsMaxExclude(false);
  progress.SetRangeMax(-5.0f);  // not above the minimum: one above it
  EXPECT_FLOAT_EQ(progress.GetRangeMax(), 99.0f);
  // Where 1 is lost in the precision the ends still stay apart.
  progress.SetRangeMax(3.0e38f);
  progress.SetRangeMin(3.0e38f);
  EXPECT_LT(progress.GetRangeMin(), progress.GetRangeMax());
  progress.SetRange(KIV::GVector2(10.0f, 20.0f));
  EXPECT_FLOAT_EQ(progress.GetRangeMin(), 10.0f);
  EXPECT_FLOAT_EQ(progress.GetRangeMax(), 20.0f);
}

TEST(ProgressRange, ValueAndCoefFollowEachOther) {
  Progress progress("PRG", nullptr);
  EXPECT_FLOAT_EQ(progress.GetShownValue(), 0.0f);
  progress.SetRangeValue(50.0f);
  EXPECT_FLOAT_EQ(progress.GetCoef(), 0.5f);
  progress.SetCoef(2.0f);
  EXPECT_FLOAT_EQ(progress.GetCoef(), 1.0f);
  EXPECT_FLOAT_EQ(progress.GetRangeValue(), 100.0f);
  progress.SetCoef(0.25f);
  EXPECT_FLOAT_EQ(progress.GetRangeValue(), 25.0f);
  progress.SetCanUpdateRangeValue(false);
  progress.SetCoef(0.75f);
  EXPECT_FLOAT_EQ(progress.GetRangeValue(), 25.0f);
}

// Every progress event fired, as "<path tail>:<bar>:<value>".
class ProgressEvents : public EventRegistry::AbstractHandler {
 public:
  void OnEvent(EventRegistry::EventNode* node, const KIV::Metadata::Class*, void* params) override {
    const auto* p = static_cast<const ProgressEventParam*>(params);
    const char* tail = node->PathId == CObjectId("UI/PROGRESS/CHANGED") ? "CHANGED" : "SELECTED";
    fired.push_back(std::string(tail) + ":" + p->m_szName + ":" + std::to_string(static_cast<int>(p->m_fValue)));
  }
  std::vector<std::string> fired;
};

// A behaviour that only listens, so that the bar's queue delivers.
class QuietBehaviour : public TBehaviour<UIElementCommon> {
 public:
  QuietBehaviour() : TBehaviour("quiet", nullptr) {}
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
};

// The answers of the bar's behaviours ("UPDATE_FINISHED", "SELECTED") come through its queue and fire
// the bar's events as its own notifications do: a changed value once, a selection every time.
TEST(ProgressEventsFired, AnswersOfItsBehavioursFireTheBarsEvents) {
  ProgressEvents events;
  events.Subscribe("UI/PROGRESS");
  Progress progress("PRG_volume", nullptr);
  ASSERT_TRUE(progress.AddChild(new QuietBehaviour));
  progress.SetRangeValue(40.0f);
  const CObjectId behaviour("quiet");
  for (const char* answer : {"UPDATE_FINISHED", "UPDATE_FINISHED", "SELECTED"}) {
    progress.PostAction(CObjectId(answer), Behaviour::NoValue(), behaviour);
  }
  progress.SetRangeValue(60.0f);
  progress.RaiseNotification(CObjectId("UPDATE_FINISHED"));
  EXPECT_EQ(events.fired, (std::vector<std::string>{"CHANGED:PRG_volume:40", "SELECTED:PRG_volume:40",
                                                    "CHANGED:PRG_volume:60"}));
  events.Leave();
}

// A slider is a bar stepped by a range behaviour: the behaviour reads the bar's value and bounds
// through its bound properties, so the pad's steps move it and stop at the maximum.
TEST(ProgressEventsFired, ARangeBehaviourStepsTheBarWithinItsBounds) {
  ProgressEvents events;
  events.Subscribe("UI/PROGRESS");
  Progress progress("PRG_volume", nullptr);
  progress.SetIsMaxExclude(false);
  progress.SetRangeMin(0.0f);
  progress.SetRangeMax(100.0f);
  progress.SetRangeValue(80.0f);
  auto* steps = new Widgets::RangeRealValueBehaviour("steps", nullptr);
  steps->SetStepSize(10.0f);
  ASSERT_TRUE(progress.AddChild(steps));
  float read = 0.0f;
  ASSERT_TRUE(Widgets::GetPropertyValue<float>(&progress, "RangeMax", &read));
  EXPECT_FLOAT_EQ(read, 100.0f);
  const struct {
    const char* step;
    float value;
  } moves[] = {{"RangeInc", 90.0f}, {"RangeInc", 100.0f}, {"RangeInc", 100.0f}, {"RangeDec", 90.0f}};
  for (const auto& move : moves) {
    progress.PostAction(CObjectId(move.step), Behaviour::NoValue(), CObjectId());
    EXPECT_FLOAT_EQ(progress.GetRangeValue(), move.value) << move.step;
  }
  // The bar tells its value when told the update is over.
  progress.RaiseNotification(CObjectId("UPDATE_FINISHED"));
  EXPECT_EQ(events.fired, (std::vector<std::string>{"CHANGED:PRG_volume:90"}));
  events.Leave();
}

TEST(CircularBar, MasksByShareOfTheRange) {
  const struct {
    float min, max, current, first, second;
  } cases[] = {
      {0.0f, 1.0f, 0.75f, 180.0f, 90.0f}, {0.5f, 1.5f, 0.75f, 180.0f, 90.0f}, {0.0f, 1.0f, 0.25f, 90.0f, 0.0f},
      {0.0f, 1.0f, 2.0f, 180.0f, 180.0f}, {0.0f, 1.0f, -1.0f, 0.0f, 0.0f},    {1.0f, 1.0f, 0.5f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    CircularProgressBar bar("CPB", nullptr);
    bar.SetMinValue(c.min);
    bar.SetMaxValue(c.max);
    bar.SetCurrentValue(c.current);
    EXPECT_FLOAT_EQ(bar.GetFirstRotation(), c.first) << c.min << " " << c.max << " " << c.current;
    EXPECT_FLOAT_EQ(bar.GetSecondRotation(), c.second) << c.min << " " << c.max << " " << c.current;
  }
  CircularProgressBar bar("CPB", nullptr);
  ASSERT_NE(bar.GetFirstMask(), nullptr);
  EXPECT_EQ(bar.FindChild("MOV_Mask02", false), bar.GetSecondMask());
  EXPECT_NE(bar.GetPropertyByName("CurrentValue"), nullptr);
}

TEST(ProgressBarModes, SegmentsShowTheValueAndRangeFirstFillsTheSlider) {
  ProgressBar segments("PB", nullptr);
  ASSERT_NE(segments.GetSegment(1), nullptr);
  EXPECT_STREQ(segments.GetSegment(9)->GetName(), "MOV_bar_9");
  EXPECT_STREQ(segments.GetFrameSegment(3)->GetName(), "MOV_barra_03");
  EXPECT_EQ(segments.GetSegment(14), nullptr);
  segments.SetMode(1);
  segments.SetValue(0);  // no segment is number 0
  for (int i = 1; i <= ProgressBar::kSegments; ++i) EXPECT_FALSE(segments.GetSegment(i)->IsVisible()) << i;
  segments.SetRange(0, 10);
  segments.SetValue(4);
  for (int i = 1; i <= ProgressBar::kSegments; ++i) {
    EXPECT_EQ(segments.GetSegment(i)->IsVisible(), i == 4) << i;
    EXPECT_EQ(segments.GetFrameSegment(i)->IsVisible(), i == 10) << i;
  }

  ProgressBar slider("PB", nullptr);
  slider.SetRange(0, 8);  // the unset value comes down to the maximum
  EXPECT_EQ(slider.GetValue(), 8u);
  slider.SetValue(2);
  EXPECT_FLOAT_EQ(slider.GetSlider()->GetPercentage().x, 0.25f);
  slider.SetVertical(true);
  slider.SetValue(6);
  EXPECT_FLOAT_EQ(slider.GetSlider()->GetPercentage().y, 0.75f);
  EXPECT_EQ(slider.GetSlider()->GetDirection(), ClippedImage::kY);
  slider.SetRange(0, 0);  // an empty range shows an empty slider
  slider.SetValue(5);
  EXPECT_EQ(slider.GetValue(), 5u);
  EXPECT_FLOAT_EQ(slider.GetSlider()->GetPercentage().y, 0.0f);
}

// A model's "Range" and "Value" drive the bar as its own setters do; a range of another type changes nothing.
TEST(ProgressBarModes, RangeAndValueArriveFromTheDataContext) {
  ProgressBar bar("PB", nullptr);
  bar.RegisterBindableProperties();
  IDataRequester* range = bar.FindDataRequester("Range");
  IDataRequester* value = bar.FindDataRequester("Value");
  ASSERT_NE(range, nullptr);
  ASSERT_NE(value, nullptr);
  DataView::WrappedProperty<KIV::GVector2> zeroToTen(KIV::GVector2{0.0f, 10.0f});
  range->OnModelChanged(&zeroToTen);
  EXPECT_EQ(bar.GetValue(), 10u);
  DataView::WrappedProperty<int> five(5);
  value->OnModelChanged(&five);
  EXPECT_EQ(bar.GetValue(), 5u);
  EXPECT_FLOAT_EQ(bar.GetSlider()->GetPercentage().x, 0.5f);
  DataView::WrappedProperty<int> negative(-3);
  value->OnModelChanged(&negative);
  EXPECT_EQ(bar.GetValue(), 0u);
  range->OnModelChanged(&five);
  EXPECT_EQ(bar.GetValue(), 0u);
}

}  // namespace list_progress_tests

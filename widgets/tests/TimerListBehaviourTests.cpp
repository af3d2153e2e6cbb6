// The tick timer, the list updaters and the hierarchy picker on small element trees: when the timer
// ticks and ends, which data item each list item shows, and which child the picker selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "widgets/behaviours/HirarchyPickerBehaviour.h"
#include "widgets/behaviours/TickBehaviour.h"
#include "widgets/behaviours/UpdaterBehaviour.h"
#include "widgets/controls/List.h"
#include "widgets/core/Widget.h"

namespace timer_list_behaviour_tests {

using namespace Widgets;
using Log = std::vector<std::string>;

const char* const kTimerTestNames[] = {"Tick", "End", "StartDone", "PauseDone", "StopDone", "RestartDone",
                                       "UPDATE_FINISHED", "HierarchyActionFinished"};

class EventLog : public TBehaviour<UIElement> {
 public:
  explicit EventLog(Log* log) : TBehaviour("log", nullptr), m_log(log) {}
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    for (const char* name : kTimerTestNames) {
      if (action == CObjectId(name)) m_log->push_back(prefix + name);
    }
    return false;
  }
  std::string prefix;

 private:
  Log* m_log;
};

void Post(UIElementCommon& element, const char* action) { element.PostAction(CObjectId(action), Behaviour::NoValue(), CObjectId()); }

// ---- tick timer

struct Timer {
  Timer(float period, int periods) {
    EXPECT_TRUE(page.AddChild(tick));
    EXPECT_TRUE(page.AddChild(log));
    tick->time.Set(period);
    tick->count.Set(periods);
    log->prefix = "0:";
  }
  // frames of dt seconds; each event is logged with the frame it came in.
  void Run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
      ++frame;
      log->prefix = std::to_string(frame) + ":";
      tick->Update(dt);
    }
  }
  UIElementCommon page{"page", nullptr};
  TickBehaviour* tick = new TickBehaviour("tick", nullptr);
  Log events;
  EventLog* log = new EventLog(&events);
  int frame = 0;
};

TEST(TickBehaviourTimer, ThreePeriodsTickTwiceThenEnd) {
  Timer timer(0.5f, 3);
  Post(timer.page, "Start");
  std::vector<int> counts;
  for (int i = 0; i < 16; ++i) {
    timer.Run(1, 0.1f);
    if (counts.empty() || counts.back() != timer.tick->actualCount.GetStored()) counts.push_back(timer.tick->actualCount.GetStored());
  }
  EXPECT_EQ(timer.events, (Log{"0:StartDone", "5:Tick", "10:Tick", "15:End"}));
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(timer.tick->IsRunning());
}

TEST(TickBehaviourTimer, EndlessPausedRestartedAndLongFrames) {
  Timer endless(0.25f, -1);
  Post(endless.page, "Start");
  endless.Run(40, 0.1f);
  EXPECT_EQ(std::count(endless.events.begin(), endless.events.end(), "End"), 0);
  EXPECT_GE(endless.tick->actualCount.GetStored(), 10);

  // A pause keeps the count and the elapsed time; a start goes on from there.
  Timer paused(1.0f, 5);
  Post(paused.page, "Start");
  paused.Run(6, 0.25f);
  EXPECT_EQ(paused.tick->actualCount.GetStored(), 1);
  Post(paused.page, "Pause");
  paused.Run(20, 0.25f);
  EXPECT_EQ(paused.tick->actualCount.GetStored(), 1);
  EXPECT_FLOAT_EQ(paused.tick->GetElapsed(), 0.5f);
  Post(paused.page, "Start");
  paused.Run(2, 0.25f);
  EXPECT_EQ(paused.tick->actualCount.GetStored(), 2);
  Post(paused.page, "Restart");
  EXPECT_EQ(paused.tick->actualCount.GetStored(), 0);
  EXPECT_TRUE(paused.tick->IsRunning());
  Post(paused.page, "Stop");
  EXPECT_FALSE(paused.tick->IsRunning());

  // A frame longer than the period completes one period only.
  Timer slow(0.1f, 10);
  Post(slow.page, "Start");
  slow.Run(1, 5.0f);
  EXPECT_EQ(slow.tick->actualCount.GetStored(), 1);
  // "Count" 0 or 1: the first period ends the timer.
  Timer once(0.1f, 0);
  Post(once.page, "Start");
  once.Run(1, 0.2f);
  EXPECT_EQ(once.events, (Log{"0:StartDone", "1:End"}));
}

// ---- list updaters

struct ListPage {
  explicit ListPage(int items, int data, int current) {
    for (int i = 0; i < items; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d", i % 100);
      EXPECT_TRUE(list.AddChild(new FastWidget(name, nullptr)));
    }
    list.CollectItems();
    list.SetDataNumber(data);
    list.SetCircular(false);
    list.SetCurrentIndex(current, false);
    EXPECT_TRUE(list.AddChild(log));
  }
  // "v" for a shown item, "-" for a hidden one.
  std::string Shown() const {
    std::string out;
    for (int i = 0; i < list.GetItemCount(); ++i) out += list.GetItem(i)->IsVisible() ? 'v' : '-';
    return out;
  }
  List list{"LIST", nullptr};
  Log events;
  EventLog* log = new EventLog(&events);
};

TEST(UpdaterBehaviours, TheLinearUpdaterShowsTheWindowOfTheData) {
  ListPage page(4, 6, 5);
  ASSERT_EQ(page.list.GetItemCount(), 4);
  auto* updater = new UpdaterBehaviour("updater", nullptr);
  ASSERT_TRUE(page.list.AddChild(updater));
  updater->SetOffset(2);
  EXPECT_EQ(page.list.GetOffset(), 2) << "the list's focus offset follows";
  page.events.clear();
  Post(page.list, "UPDATE_NEEDED");
  EXPECT_EQ(page.Shown(), "vvv-") << "data 3, 4, 5 and nothing after the last";
  EXPECT_EQ(page.events, Log{"UPDATE_FINISHED"});
  page.list.SetCircular(true);
  Post(page.list, "UPDATE_NEEDED");
  EXPECT_EQ(page.Shown(), "vvvv") << "circular: the fourth item shows data 0";
  updater->SetEnabled(false);
  page.events.clear();
  Post(page.list, "UPDATE_NEEDED");
  EXPECT_TRUE(page.events.empty());
}

TEST(UpdaterBehaviours, TheNoneLinearUpdaterMovesItemsByLinesAndWithinTheirLine) {
  NoneLinearUpdaterBehaviour updater("grid", nullptr);
  updater.sizeOfLine.Set(3);
  updater.AddNoneLinearOffset(KIV::GVector2{2.0f, 1.0f});
  updater.AddNoneLinearOffset(KIV::GVector2{0.0f, -1.0f});
  // c = 4 + 3 = 7, line 6..8, 7 + 2 = 9 wraps to 6.
  EXPECT_EQ(updater.DataIndexOf(0, 4, 20), 6);
  EXPECT_EQ(updater.DataIndexOf(1, 4, 20), 1);
  EXPECT_EQ(updater.DataIndexOf(2, 4, 20), 4) << "an item without an offset shows the current data";
  EXPECT_EQ(updater.DataIndexOf(1, 1, 20), 19 - 1) << "lines wrap through the data: 1 - 3 = -2 -> 18";

  ListPage page(3, 0, 0);
  auto* grid = new NoneLinearUpdaterBehaviour("grid", nullptr);
  ASSERT_TRUE(page.list.AddChild(grid));
  Post(page.list, "UPDATE_NEEDED");
  EXPECT_EQ(page.Shown(), "---") << "no data: every item hidden";
  EXPECT_EQ(std::count(page.events.begin(), page.events.end(), "UPDATE_FINISHED"), 1);

  // A line of no items shows, hides and sends nothing (it would divide by zero).
  ListPage empty(3, 10, 2);
  for (int i = 0; i < 3; ++i) empty.list.GetItem(i)->SetVisible(i != 1);
  auto* broken = new NoneLinearUpdaterBehaviour("grid", nullptr);
  ASSERT_TRUE(empty.list.AddChild(broken));
  for (int size : {0, -3}) {
    broken->sizeOfLine.Set(size);
    empty.events.clear();
    Post(empty.list, "UPDATE_NEEDED");
    EXPECT_EQ(empty.Shown(), "v-v") << size;
    EXPECT_TRUE(empty.events.empty()) << size;
    EXPECT_EQ(broken->DataIndexOf(0, 2, 10), -1);
  }
}

// ---- hierarchy picker

struct Picker {
  explicit Picker(float index, int children = 3) {
    for (int i = 0; i < children; ++i) {
      auto* child = new Widget(("Tab" + std::to_string(i)).c_str(), nullptr);
      EXPECT_TRUE(root.AddChild(child));
    }
    DataView::StringArray<256> property;
    for (const char* text : {"Real", "RangeValue", "0"}) property.PushBack(KIV::TString<char, KIV::FixedArray<char, 256>>(text));
    root.AddDynamicProperty(property);
    EXPECT_TRUE(SetPropertyValue<float>(&root, "RangeValue", index));
    EXPECT_TRUE(root.AddChild(picker));
    EXPECT_TRUE(root.AddChild(log));
  }
  Widget* Child(int i) { return static_cast<Widget*>(root.FindChild(("Tab" + std::to_string(i)).c_str(), false)); }
  std::string States() {
    std::string out;
    for (int i = 0; Child(i) != nullptr; ++i) out += std::string(i > 0 ? "," : "") + Child(i)->GetState();
    return out;
  }
  Widget root{"root", nullptr};
  HirarchyPickerBehaviour* picker = new HirarchyPickerBehaviour("picker", nullptr);
  Log events;
  EventLog* log = new EventLog(&events);
};

TEST(HirarchyPickerBehaviourPicks, TheIndexPropertySelectsAChildAndMarksTheOthers) {
  const struct {
    float value;
    bool coef;
    int names;
    int selected;  // -1: nothing
  } cases[] = {
      {1.7f, false, 3, 1}, {0.5f, true, 4, 2}, {1.0f, true, 4, 3}, {-0.4f, true, 4, 0},
      {3.0f, false, 3, -1}, {-1.0f, false, 3, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << (c.coef ? " as coefficient" : ""));
    Picker p(c.value, c.names);
    p.picker->AddMultipleHierarchyRoot(KIV::TString<char>("Tab"));
    ASSERT_EQ(p.picker->GetNames().Count(), c.names);
    p.picker->SetUseIndexAsCoef(c.coef);
    p.picker->kindOfAction.Set(CObjectId("HierarchyWidget_SetVisible"));
    Post(p.root, "DoHierarchyAction");
    if (c.selected < 0) {
      EXPECT_TRUE(p.events.empty()) << "nothing selected, nothing sent";
      continue;
    }
    for (int i = 0; i < c.names; ++i) EXPECT_EQ(p.Child(i)->IsVisible(), i == c.selected) << i;
    EXPECT_STREQ(p.picker->currentWidgetName.GetStored().c_str(), ("Tab" + std::to_string(c.selected)).c_str());
    EXPECT_EQ(p.events, Log{"HierarchyActionFinished"});
  }
}

TEST(HirarchyPickerBehaviourPicks, StatesBeforeAndAfterAndTheRootsFound) {
  Picker p(1.0f);
  p.picker->AddHierarchyRoot(KIV::TString<char>("Tab0"));
  p.picker->AddHierarchyRoot(KIV::TString<char>("Tab1"));
  p.picker->AddHierarchyRoot(KIV::TString<char>("Tab2"));
  DataView::StringArray<32> states;
  for (const char* text : {"State_Off", "State_On"}) states.PushBack(KIV::TString<char, KIV::FixedArray<char, 32>>(text));
  p.picker->SetStates(states);
  p.picker->kindOfAction.Set(CObjectId("HierarchyWidget_SetState"));
  EXPECT_TRUE(p.picker->DoHierarchyAction());
  EXPECT_EQ(p.States(), "State_Off,State_On,State_Off") << "two parameters: before and after alike";

  // Five children of which only Tab0 to Tab2 carry the prefix.
  Picker five(0.0f);
  EXPECT_TRUE(five.root.AddChild(new Widget("Other", nullptr)));
  EXPECT_TRUE(five.root.AddChild(new Widget("Tab9", nullptr)));
  five.picker->AddMultipleHierarchyRoot(KIV::TString<char>("Tab"));
  ASSERT_EQ(five.picker->GetNames().Count(), 3);
  EXPECT_STREQ(five.picker->GetNames()[2].c_str(), "Tab2");

  // "Index" applies at once, focus included, and reports.
  five.picker->kindOfAction.Set(CObjectId("HierarchyWidget_SetEnable"));
  five.picker->SetIndex(1);
  EXPECT_FALSE(five.Child(0)->IsEnabledInHierarchy());
  EXPECT_TRUE(five.Child(1)->IsEnabledInHierarchy());
  EXPECT_EQ(five.events, Log{"HierarchyActionFinished"});
}

}  // namespace timer_list_behaviour_tests

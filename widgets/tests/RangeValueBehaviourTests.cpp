// Range values: steps, bounds, wrapping, truncation, pause and target comparison, on a target element
// holding the value, minimum and maximum as bound properties, as a slider or counter would.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widgets/behaviours/RangeValueBehaviour.h"

namespace {

using Widgets::RangeValueBehaviour;
using Widgets::UIElementCommon;
using Widgets::DataView::UIProperty;

// Logs the events the element's behaviours see (the range behaviour's answers among them).
class EventLog : public Widgets::TBehaviour<UIElementCommon> {
 public:
  explicit EventLog(std::vector<std::string>* log) : TBehaviour("log", nullptr), m_log(log) {
    SetPriority(100);
  }
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override {
    for (const char* name : {"RangeIncFinished", "RangeDecFinished", "SetMinValueFinished", "RangeCheckFinished",
                             "NeedIncToEgualTarget", "NeedDecToEgualTarget", "EgualTarget", "NoTarget"}) {
      // Names outside this list are dropped, so a request such as "RangeInc" itself stays out of
      // the log and tests can compare it with an exact list of answers.
      if (action == CObjectId(name)) m_log->push_back(name);
    }
    // False for each action: the log reports none of them as handled.
    return false;
  }

 private:
  // Not owned: points at the fixture's events.
  std::vector<std::string>* m_log;
};

// An element with the number properties T "RangeValue" and, when given, "RangeMin", "RangeMax" and
// "Target"; the behaviour is attached as its child.
template <class T, class B>
struct Fixture {
  // A bound given as nullopt is not registered at all, which is how the tests reach the
  // behaviour's own default bounds. The value goes in first, so properties[0] is "RangeValue" in
  // the tests below.
  Fixture(T value, std::optional<T> minimum, std::optional<T> maximum) : element("slider", nullptr) {
    Add("RangeValue", value);
    if (minimum) Add("RangeMin", *minimum);
    if (maximum) Add("RangeMax", *maximum);
    behaviour = new B("range", nullptr);
    EXPECT_TRUE(element.AddChild(behaviour));
    EXPECT_TRUE(element.AddChild(new EventLog(&events)));
  }
  // Members are destroyed in reverse order, so the properties go before the element that was given
  // raw pointers to them. Clearing in the destructor's body happens while they still exist.
  ~Fixture() { element.ClearElements(); }
  // Also called by tests after construction, for a target property. The vector owns the property
  // and the element gets its address; growing the vector moves only the unique_ptrs, so addresses
  // already registered stay valid.
  void Add(const char* name, T value) {
    properties.push_back(std::make_unique<UIProperty<T>>(name, value));
    element.RegisterElement(properties.back().get());
  }
  void Post(const char* event) { element.PostAction(CObjectId(event), RangeValueBehaviour::NoValue(), CObjectId()); }
  // Reads through the element by name, not from the stored property. A failed lookup is reported
  // and gives T's zero value.
  T Value() {
    T value{};
    EXPECT_TRUE(Widgets::GetPropertyValue<T>(&element, "RangeValue", &value));
    return value;
  }

  UIElementCommon element;
  std::vector<std::unique_ptr<UIProperty<T>>> properties;
  B* behaviour = nullptr;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Each case gets a new fixture and exactly one event, so no state carries over between rows.
TEST(RangeValueTest, IntegerStepsClampAndWrap) {
  struct Case {
    const char* what;
    int value;
    std::optional<int> minimum, maximum;
    bool loop;
    float step;
    const char* event;
    int expected;
  };
  // Traced: 99999998 + 5 passes the default maximum and is clamped to 99999999; 1 - 5 = -4 is
  // clamped to 0; with loop, 9 + 1 = 10 wraps to 0 and 0 - 1 = -1 wraps to 9. The step 2.9 counts
  // as 2, so 3 becomes 5.
  const Case cases[] = {
      {"no maximum property: 99999999", 99999998, 0, std::nullopt, false, 5, "RangeInc", 99999999},
      {"clamped at the minimum", 1, 0, 9, false, 5, "RangeDec", 0},
      {"loop up from the maximum", 9, 0, 9, true, 1, "RangeInc", 0},
      {"loop down from the minimum", 0, 0, 9, true, 1, "RangeDec", 9},
      {"step truncated toward zero", 3, 0, 9, false, 2.9f, "RangeInc", 5},
      {"set to minimum", 7, 2, 9, false, 1, "SetMinValue", 2},
      {"minimum plus a step", 7, 2, 9, false, 1, "SetMinPlusStepValue", 3},
      // A range with its maximum more than one below its minimum has no length: left, still finished.
      {"broken range with loop", 5, 10, 3, true, 1, "RangeInc", 5},
  };
  for (const Case& c : cases) {
    Fixture<int, Widgets::RangeIntValueBehaviour> f(c.value, c.minimum, c.maximum);
    f.behaviour->loop.Set(c.loop);
    f.behaviour->stepSize.Set(c.step);
    f.Post(c.event);
    EXPECT_EQ(f.Value(), c.expected) << c.what;
    // Only the presence of an answer is checked, since the rows use different requests. It holds
    // for the broken range too, where the value does not change.
    EXPECT_FALSE(f.events.empty()) << c.what;
  }
}

TEST(RangeValueTest, RealStepsWrapByTheLengthPlusOneAndTruncate) {
  {
    // Without a maximum the real variant is bounded at 0, unlike the integer one with 99999999, so
    // the step up from 0 has no effect.
    Fixture<float, Widgets::RangeRealValueBehaviour> f(0.0f, std::nullopt, std::nullopt);
    f.Post("RangeInc");
    EXPECT_EQ(f.Value(), 0.0f) << "no maximum property: 0";
  }
  {
    Fixture<float, Widgets::RangeRealValueBehaviour> f(4.0f, 0.0f, 4.0f);
    f.behaviour->loop.Set(true);
    f.Post("RangeInc");
    EXPECT_EQ(f.Value(), 0.0f) << "5 - (4 - 0 + 1)";
    // The way back uses the same length of 5: 0 - 1 = -1, and -1 + 5 = 4.
    f.Post("RangeDec");
    EXPECT_EQ(f.Value(), 4.0f);
  }
  {
    // Truncation tolerates a small fraction: 2.005 is left as it is and answered as finished,
    // while 2.5 below is cut to 2.
    Fixture<float, Widgets::RangeRealValueBehaviour> f(2.005f, 0.0f, 9.0f);
    f.behaviour->truncValue.Set(true);
    f.Post("RangeCheck");
    EXPECT_FLOAT_EQ(f.Value(), 2.005f);
    EXPECT_EQ(f.events, Events{"RangeCheckFinished"});
    // Emptied so that the check for no events further down sees only the second request.
    f.events.clear();
    f.properties[0]->Set(2.5f);
    f.Post("RangeCheck");
    EXPECT_EQ(f.Value(), 2.0f);
    EXPECT_TRUE(f.events.empty()) << "a corrected value sends no finished event";
    f.properties[0]->Set(1.5f);
    // 1.5 + 0.75 = 2.25, which gives 2. Truncating before the step would give 1.75 and then 1.
    f.behaviour->stepSize.Set(0.75f);
    f.Post("RangeInc");
    EXPECT_EQ(f.Value(), 2.0f) << "floor after the step";
  }
  {
    Fixture<float, Widgets::RangeRealValueBehaviour> f(12.0f, 0.0f, 9.0f);
    f.Post("RangeCheck");
    EXPECT_EQ(f.Value(), 9.0f) << "a check clamps, never wraps";
  }
}

TEST(RangeValueTest, PausedStepsAreIgnoredButChecksAndComparisonsRun) {
  // The value starts outside its range on purpose: a step that did run would pull 20 into 0..9, so
  // a value still at 20 proves that both requests were ignored.
  Fixture<int, Widgets::RangeIntValueBehaviour> f(20, 0, 9);
  f.Post("PauseRangeModifier");
  EXPECT_TRUE(f.behaviour->IsPaused());
  f.Post("SetMinPlusStepValue");
  f.Post("RangeInc");
  EXPECT_EQ(f.Value(), 20);
  EXPECT_TRUE(f.events.empty());
  // Still paused here: the check clamps 20 to 9 all the same. After the restart the step down
  // gives 8.
  f.Post("RangeCheck");
  EXPECT_EQ(f.Value(), 9);
  f.Post("StartRangeModifier");
  f.Post("RangeDec");
  EXPECT_EQ(f.Value(), 8);
}

TEST(RangeValueTest, TargetComparisonAndADescendantsValueProperty) {
  Fixture<int, Widgets::RangeIntValueBehaviour> f(4, 0, 9);
  f.Post("CheckIfEgualTarget");
  EXPECT_EQ(f.events, Events{"NoTarget"});
  f.Add("Goal", 6);
  // The target is looked up by this name. Against the value 4, a goal of 6 asks for an increase, 2
  // for a decrease and 4 is equal.
  f.behaviour->rangeTargetName.Set(KIV::TString<char>("Goal"));
  f.events.clear();
  f.Post("CheckIfEgualTarget");
  // back() is "Goal", the property added last.
  f.properties.back()->Set(2);
  f.Post("CheckIfEgualTarget");
  f.properties.back()->Set(4);
  f.Post("CheckIfEgualTarget");
  EXPECT_EQ(f.events, (Events{"NeedIncToEgualTarget", "NeedDecToEgualTarget", "EgualTarget"}));

  // "knob.Level": the property of a child element, the range on the target itself.
  auto* knob = new Widgets::Plugin("knob", nullptr);
  // A local declared after the fixture, so it is destroyed first; the knob has to be cleared at
  // the end of the test, while this property still exists.
  UIProperty<int> level("Level", 3);
  knob->RegisterElement(&level);
  ASSERT_TRUE(f.element.AddChild(knob));
  f.behaviour->rangeValueName.Set(KIV::TString<char>("knob.Level"));
  f.Post("RangeInc");
  EXPECT_EQ(level.Get(), 4);
  EXPECT_EQ(f.Value(), 4) << "the target's own value untouched";
  knob->ClearElements();
}

TEST(RangeValueTest, UnsignedComparesUnsignedAndVec2StepsOnlyY) {
  {
    // The property holds an int but bounds are compared as unsigned: 0 - 1 becomes 4294967295, far
    // above the default maximum, so the result is the maximum and not 0.
    Fixture<int, Widgets::RangeUIntValueBehaviour> f(0, std::nullopt, std::nullopt);
    f.Post("RangeDec");
    EXPECT_EQ(f.Value(), 99999999) << "0 - 1 is the largest unsigned value: clamped to the maximum";
  }
  {
    Widgets::RangeVec2YValueBehaviour* behaviour = nullptr;
    // Built by hand because the fixture uses one type for value and bounds, while here the value
    // is a vector and its maximum a float.
    UIElementCommon element("scroll", nullptr);
    UIProperty<KIV::GVector2> position("RangeValue", KIV::GVector2{7.0f, 1.0f});
    UIProperty<float> maximum("RangeMax", 3.0f);
    element.RegisterElement(&position);
    element.RegisterElement(&maximum);
    behaviour = new Widgets::RangeVec2YValueBehaviour("range", nullptr);
    ASSERT_TRUE(element.AddChild(behaviour));
    // From y = 1 the four steps give 2, 3, 3, 3: the last two are clamped at the maximum.
    for (int i = 0; i < 4; ++i) element.PostAction(CObjectId("RangeInc"), RangeValueBehaviour::NoValue(), CObjectId());
    EXPECT_EQ(position.Get().y, 3.0f);
    EXPECT_EQ(position.Get().x, 7.0f);
    // Both properties are declared after the element and destroyed before it, so they are taken
    // out first.
    element.ClearElements();
  }
}

TEST(RangeValueTest, ClassesDeriveFromTheRangeBehaviour) {
  // IsA is asked for the direct family and for the general behaviour class, so the chain of class
  // ids has to be complete for each variant.
  for (const ClassID* id : {&Widgets::RangeIntValueBehaviourClassId(), &Widgets::RangeUIntValueBehaviourClassId(),
                            &Widgets::RangeRealValueBehaviourClassId(), &Widgets::RangeVec2YValueBehaviourClassId()}) {
    EXPECT_TRUE(id->IsA(Widgets::RangeValueBehaviourClassId()));
    EXPECT_TRUE(id->IsA(Widgets::BehaviourClassId()));
  }
}

}  // namespace

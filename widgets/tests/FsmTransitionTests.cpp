// The widget state machine's transitions: what each kind compares, how each is made from the
// parameters of its descriptor action, and the lazily found operands of evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>

#include "kiv/meta/Accessor.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TypeHandlers.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/UIElementCommon.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/fsm/FSM_Transition.h"
#include "widgets/fsm/FSM_TransitionEvaluation.h"
#include "widgets/fsm/FSM_TransitionFactory.h"
#include "widgets/plugins/Plugin.h"

namespace fsm_transition_tests {

using Widgets::FSM_TransitionInterface;
using Widgets::FSM_TransitionOwner;
using Widgets::DataView::UIProperty;

// The three delegates, as the state machine behaviour answers them.
struct Machine : Widgets::FSM_ActionTransitionDelegate,
                 Widgets::FSM_TransitionTimeDelegate,
                 Widgets::FSM_TransitionConditionDelegate {
  // The three getters return the live members, and Owner() hands out pointers to this object, so a
  // test can make a transition first, then change received, time or flags, and the next Check()
  // sees the change.
  const Widgets::FSM_ActionList& GetReceivedActions() override { return received; }
  float GetTimeInState() override { return time; }
  const Widgets::FSM_FlagMap& GetFlags() override { return flags; }

  void Receive(const char* action, const char* sender) {
    // Pairs pile up until the machine is gone, as nothing here empties the list. Calls in a row
    // therefore look to a transition like several actions received in one update.
    received.PushBack(Widgets::FSM_ActionPair{CObjectId(action), CObjectId(sender)});
  }
  // The key is the flag's whole text, brackets included, so "[X]" and "X" are different flags.
  // Raising a flag again with false keeps its entry and changes the value, which is not the same
  // state as a flag that was never raised.
  void Raise(const char* flag, bool value = true) { flags.InsertOrAssign(CObjectId(flag), value); }
  // The delegates are raw pointers to this machine, so it must outlive each transition made with
  // them and must not move. No behaviour is set, which is why evaluations take their owner from
  // Page instead.
  FSM_TransitionOwner Owner() {
    FSM_TransitionOwner owner;
    owner.actions = this;
    owner.time = this;
    owner.conditions = this;
    return owner;
  }

  Widgets::FSM_ActionList received;
  float time = 0.0f;
  Widgets::FSM_FlagMap flags;
};

// A concrete behaviour that handles no action. It is there to be added to an element, so that an
// evaluation has a first target to search for its properties.
class NullBehaviour : public Widgets::TBehaviour<Widgets::UIElementCommon> {
 public:
  NullBehaviour() : TBehaviour("fsm", nullptr) {}
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
};

// Takes over the raw pointer from the factory. A refused transition comes back as an empty
// pointer, which the factory tests compare with nullptr. The parameter array dies on return while
// the transition is checked later, so a transition must copy what it needs from the array and not
// keep its address.
std::unique_ptr<FSM_TransitionInterface> Make(const char* action, const char* text, const char* target,
                                              const FSM_TransitionOwner& owner) {
  const char* parameters[] = {"State", text, target};
  return std::unique_ptr<FSM_TransitionInterface>(Widgets::CreateTransition(CObjectId(action), 3, parameters, owner));
}

// The text reads "sender:action". "Menu:BACK" fires for BACK from Menu but not from Pad, while a
// bare "BACK" or the sender "Default" accepts either. A second colon spoils the split: "a:b:c"
// leaves both ids empty, so it matches the pair of empty ids and not the sender "b" with the
// action "c".
TEST(FsmActionTransitionTest, SendersMatchAsWrittenAndDefaultMatchesAny) {
  const struct {
    const char* text;
    const char* action;
    const char* sender;
    bool fires;
  } cases[] = {
      {"BACK", "BACK", "Menu", true},        {"BACK", "BACK", "Pad", true},
      {"Menu:BACK", "BACK", "Menu", true},   {"Menu:BACK", "BACK", "Pad", false},
      {"Default:BACK", "BACK", "Pad", true}, {"BACK", "OK", "Menu", false},
      {"a:b:c", "", "", true},               {"a:b:c", "c", "b", false},
  };
  for (const auto& c : cases) {
    Machine machine;
    auto transition = Make("Transition", c.text, "Next", machine.Owner());
    ASSERT_NE(transition, nullptr);
    EXPECT_FALSE(transition->Check()) << c.text << ": nothing received";
    // An unrelated action goes in first, so a row that fires proves that the whole list is
    // searched and not just its first entry.
    machine.Receive("OTHER", "Menu");
    machine.Receive(c.action, c.sender);
    EXPECT_EQ(transition->Check(), c.fires) << c.text << " on " << c.sender << ":" << c.action;
  }
  // The getters belong to the concrete class, hence the cast, which relies on the factory making
  // this class for "Transition". release() gives up the smart pointer's ownership, so the object
  // has to be deleted by hand below.
  auto* ab = static_cast<Widgets::FSM_ActionTransition*>(Make("Transition", "a:b:c", "X", {}).release());
  EXPECT_EQ(ab->GetAction(), CObjectId(""));
  EXPECT_EQ(ab->GetSender(), CObjectId(""));
  delete ab;
}

TEST(FsmActionTransitionTest, DoNothingFiresOnTheActionEveryUpdateReceives) {
  Machine machine;
  auto transition = Make("Transition", "DoNothing", "Idle", machine.Owner());
  // The pair is pushed directly because these ids come from functions, not from text as Receive()
  // expects. The test holds as long as the text "DoNothing" gives the same id as
  // FSM_DoNothingId().
  machine.received.PushBack(Widgets::FSM_ActionPair{Widgets::FSM_DoNothingId(), Widgets::FSM_DefaultSenderId()});
  EXPECT_TRUE(transition->Check());
  auto orphan = Make("Transition", "DoNothing", "Idle", FSM_TransitionOwner{});
  EXPECT_FALSE(orphan->Check()) << "no delegate";
}

// Both brackets must be present, but their order and place do not matter: "a]b[" is a flag and
// "[Ready" is not. The brackets stay in the id, so the target "[Ready]" has the id of that full
// text, the same form under which the flag map stores its keys.
TEST(FsmTransitionTargetTest, BracketsAnywhereMakeAFlagAndTheWholeTextIsTheId) {
  const struct {
    const char* target;
    bool flag;
  } cases[] = {{"[Ready]", true}, {"Ready", false}, {"a]b[", true}, {"[Ready", false}, {"", false}};
  Machine machine;
  for (const auto& c : cases) {
    auto transition = Make("TransitionTime", "0", c.target, machine.Owner());
    EXPECT_EQ(transition->TargetsFlag(), c.flag) << c.target;
    EXPECT_EQ(transition->GetTargetState(), CObjectId(c.target)) << c.target;
  }
}

// The threshold itself counts: with 2.5 the transition holds back at 2.4 and fires at 2.5.
TEST(FsmTransitionTimeTest, FiresOnceTheTimeReachesTheThreshold) {
  Machine machine;
  auto half = Make("TransitionTime", "2.5", "Next", machine.Owner());
  auto word = Make("TransitionTime", "soon", "Next", machine.Owner());
  machine.time = 2.4f;
  EXPECT_FALSE(half->Check());
  EXPECT_TRUE(word->Check()) << "a text that is no number waits 0 seconds";
  machine.time = 0.0f;
  EXPECT_TRUE(word->Check()) << "also at a zero time step";
  machine.time = 2.5f;
  EXPECT_TRUE(half->Check());
  // An ordered comparison with NaN is false, so nothing fires as long as the check asks whether
  // the time is at least the threshold. Rewriting it as "not less than" would make it fire here.
  machine.time = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(half->Check());
  EXPECT_FALSE(Make("TransitionTime", "0", "Next", FSM_TransitionOwner{})->Check()) << "no delegate";
}

// Flags and operators are gathered separately and then paired by position. In "[X] || || [Y] &&
// [Z]" with just Z raised, the first "||" joins X and Y to false and the second joins that with Z,
// giving true. The "&&" is left over; had it been used for Z, the result would be false.
TEST(FsmTransitionConditionTest, FlagsCombineLeftToRight) {
  const struct {
    const char* expression;
    bool x, y, z;
    bool fires;
  } cases[] = {
      {"[X] || [Y] && [Z]", true, false, false, false},  // (X or Y) and Z, not X or (Y and Z)
      {"[X] || [Y] && [Z]", false, true, true, true},
      {"[X] [Y]", true, false, false, false},             // no operator: and
      {"[X] [Y]", true, true, false, true},
      {"[X] ^ [Y]", true, false, false, true},
      {"[X] xor [Y]", true, true, false, false},          // operators ignore case
      {"[X] &! [Y]", true, false, false, true},
      {"[X] OrNot [Y]", false, false, false, true},
      {"[X] maybe [Y]", true, false, false, false},       // unknown token skipped: and
      {"[X] || || [Y] && [Z]", false, false, true, true},   // operators pair with flags by position
      {"X || Y", true, true, true, false},                // no bracketed token: never
  };
  for (const auto& c : cases) {
    Machine machine;
    // A flag that is false in the table is left out of the map instead of being stored as false,
    // so these rows also show that an absent flag reads as false.
    if (c.x) machine.Raise("[X]");
    if (c.y) machine.Raise("[Y]");
    if (c.z) machine.Raise("[Z]");
    auto transition = Make("TransitionCondition", c.expression, "Next", machine.Owner());
    EXPECT_EQ(transition->Check(), c.fires) << c.expression << " x=" << c.x << " y=" << c.y << " z=" << c.z;
  }
}

TEST(FsmTransitionConditionTest, AFlagRaisedEarlierInTheListIsSeenAndNeverInserted) {
  Machine machine;
  auto raise = Make("Transition", "GO", "[X]", machine.Owner());
  auto condition = Make("TransitionCondition", "[X]", "Next", machine.Owner());
  EXPECT_FALSE(condition->Check());
  EXPECT_EQ(machine.flags.Count(), 0) << "a look-up never inserts";
  machine.Receive("GO", "Pad");
  // The state machine's test of one list: a firing flag target raises its flag, the test goes on.
  for (FSM_TransitionInterface* transition : {raise.get(), condition.get()}) {
    // The order of the list matters. The raising transition comes first, so its flag is already in
    // the map when the condition is checked; the other way round, the condition would fail in this
    // pass.
    if (!transition->Check()) continue;
    if (transition->TargetsFlag()) {
      machine.Raise("[X]");
      continue;
    }
    // This line is not reached if the condition fails to fire, so the check after the loop is the
    // one that would catch that case.
    EXPECT_EQ(transition, condition.get());
  }
  EXPECT_TRUE(condition->Check());
  // The entry now exists with the value false, so the look-up has to read the stored value and not
  // merely find the key.
  machine.Raise("[X]", false);
  EXPECT_FALSE(condition->Check());
}

TEST(FsmTransitionFactoryTest, FewerThanThreeParametersOrAnotherActionMakeNothing) {
  Machine machine;
  // The array really has two entries, so the factory must test the count before it reads a third.
  // The null array with a count of 3 needs a check of its own.
  const char* two[] = {"State", "BACK"};
  EXPECT_EQ(Widgets::CreateTransition(CObjectId("Transition"), 2, two, machine.Owner()), nullptr);
  EXPECT_EQ(Widgets::CreateTransition(CObjectId("Transition"), 3, nullptr, machine.Owner()), nullptr);
  EXPECT_EQ(Make("OnEnter", "BACK", "Next", machine.Owner()), nullptr);
  EXPECT_TRUE(Widgets::IsTransitionAction(CObjectId("TransitionEvaluation")));
  EXPECT_FALSE(Widgets::IsTransitionAction(CObjectId("AddState")));
}

// An element with a bound property, the behaviour whose first target it is, and its evaluations.
struct Page {
  // The element is given the addresses of this object's own properties, so a Page must stay where
  // it was built. Evaluations find the properties by the names given here.
  Page() : element("page", nullptr), count("Count", 0), speed("Speed", 0.0f), on("On", false) {
    element.RegisterElement(&count);
    element.RegisterElement(&speed);
    element.RegisterElement(&on);
    behaviour = new NullBehaviour();
    EXPECT_TRUE(element.AddChild(behaviour));
    owner.behaviour = behaviour;
  }
  // The owner carries just the behaviour and no delegates, as an evaluation reads its operands
  // through the behaviour's target.
  std::unique_ptr<FSM_TransitionInterface> Evaluation(const char* expression) {
    return Make("TransitionEvaluation", expression, "Next", owner);
  }
  Widgets::UIElementCommon element;
  UIProperty<int> count;
  UIProperty<float> speed;
  UIProperty<bool> on;
  NullBehaviour* behaviour = nullptr;
  FSM_TransitionOwner owner;
};

TEST(FsmTransitionEvaluationTest, ComparesElementPropertiesWithLiteralsByTheirTypes) {
  // NaN follows the floating-point rules in the table: ">" is false and "!=" is true, even against
  // 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    // Square brackets name a property and round ones hold a literal, each with its type before the
    // colon. The type matters: a count of -1 is below 3 as Int, but as UInt it wraps to a huge
    // value and passes ">= 3". A speed of 0.5 is above Int 0, so the real is not cut to a whole
    // number first.
    const char* expression;
    int count;
    float speed;
    bool fires;
  } cases[] = {
      {"[Int:Count] >= (Int:3)", 2, 0.0f, false},
      {"[Int:Count] >= (Int:3)", 3, 0.0f, true},
      {"[Int:Count] SuperiorOrEgual (Int:3)", 4, 0.0f, true},
      {"[Int:Count] >= (Int:3)", -1, 0.0f, false},
      {"[Int:Count] >= (UInt:3)", -1, 0.0f, true},  // unsigned comparison
      {"[Int:Count] < (Int:0)", -1, 0.0f, true},
      {"[Real:Speed] > (Int:0)", 0, 0.5f, true},
      {"[Real:Speed] > (Int:0)", 0, nan, false},
      {"[Real:Speed] != (Int:0)", 0, nan, true},
      {"[Real:Speed] == (Real:0.25)", 0, 0.25f, true},
      {"[Int:Count] ~ (Int:7)", 7, 0.0f, true},      // unknown operator: equal
      {"[Int:Count] equal (Int:8)", 7, 0.0f, false},  // operators are case-sensitive: equal
      {"[Int:Count] equal (Int:7)", 7, 0.0f, true},
      {"(Int:2) < [Int:Count]", 3, 0.0f, true},
      {"(Int:2) < (Int:3)", 0, 0.0f, true},           // two literals
      {"[Int:Count] > (Real:2.5)", 3, 0.0f, true},
      {"[UInt:Count] > (Int:1)", 3, 0.0f, false},     // Count holds an int: no unsigned property found
  };
  for (const auto& c : cases) {
    Page page;
    page.count.Set(c.count);
    page.speed.Set(c.speed);
    auto transition = page.Evaluation(c.expression);
    ASSERT_NE(transition, nullptr) << c.expression;
    EXPECT_EQ(transition->Check(), c.fires) << c.expression << " count=" << c.count << " speed=" << c.speed;
  }
}

TEST(FsmTransitionEvaluationTest, BoolsOnlyCompareForEqualityAndOtherPairsMakeNothing) {
  Page page;
  page.on.Set(true);
  EXPECT_TRUE(page.Evaluation("[Bool:On] == (Bool:1)")->Check());
  EXPECT_TRUE(page.Evaluation("[Bool:On] != (Bool:false)")->Check());
  // The property is true, so both "<" and ">=" would need an order to answer. That ">=" fails on
  // two equal values shows that the operator is neither applied nor replaced by equality.
  EXPECT_FALSE(page.Evaluation("[Bool:On] < (Bool:1)")->Check());
  EXPECT_FALSE(page.Evaluation("[Bool:On] >= (Bool:1)")->Check());
  // These texts fail when the transition is made, not when it is checked: unsupported types or
  // pairs, a missing operand, or operands without a type. ObjectId is refused between square
  // brackets but works in the "$" form that queries the registry.
  for (const char* none : {"[String:Name] == (String:a)", "[ObjectId:Id] == (ObjectId:a)", "[Int:Count] == (Bool:1)",
                           "[Int:Count] >=", "[int:Count]", "", "[Count] == (3)", "$Int:A$ == (Real:1)"}) {
    EXPECT_EQ(page.Evaluation(none), nullptr) << none;
  }
  EXPECT_NE(page.Evaluation("[int:Count] == (REAL:1)"), nullptr) << "type names ignore case";
}

TEST(FsmTransitionEvaluationTest, OperandsAreFoundLazilyAndAgainAfterClearCache) {
  Page page;
  auto late = page.Evaluation("[Int:Late] == (Int:5)");
  // A failed search is not remembered. If it were, registering the property below would come too
  // late for this evaluation.
  EXPECT_FALSE(late->Check()) << "no such property yet";
  UIProperty<int> lateProperty("Late", 5);
  page.element.RegisterElement(&lateProperty);
  EXPECT_TRUE(late->Check()) << "a property added after the first test";
  lateProperty.Set(6);
  EXPECT_FALSE(late->Check()) << "values are read at every test";

  // Disabled behaviour: no first target, nothing resolves.
  auto count = page.Evaluation("[Int:Count] == (Int:0)");
  // This evaluation has not been checked yet, so it holds no operand found earlier that could
  // still answer while the behaviour is disabled.
  page.behaviour->SetEnabled(false);
  EXPECT_FALSE(count->Check());
  page.behaviour->SetEnabled(true);
  EXPECT_TRUE(count->Check());

  // A child's property through its path; replaced, it is found again only after ClearCache.
  auto* child = new Widgets::Plugin("child", nullptr);
  ASSERT_TRUE(page.element.AddChild(child));
  UIProperty<int> first("Lap", 1);
  child->RegisterElement(&first);
  // The part before the dot is the child's name. Both children have a "Lap", and the checks below
  // change one without the other to show that the path picks the right one.
  auto lap = page.Evaluation("[Int:child.Lap] == (Int:1)");
  EXPECT_TRUE(lap->Check());
  auto* other = new Widgets::Plugin("other", nullptr);
  ASSERT_TRUE(page.element.AddChild(other));
  UIProperty<int> second("Lap", 2);
  other->RegisterElement(&second);
  auto otherLap = page.Evaluation("[Int:other.Lap] == (Int:1)");
  EXPECT_FALSE(otherLap->Check());
  second.Set(1);
  EXPECT_TRUE(otherLap->Check());
  first.Set(3);
  EXPECT_FALSE(lap->Check());
  // Clearing drops the found operand but not the expression, so the next check searches again by
  // the same path.
  lap->ClearCache();
  first.Set(1);
  EXPECT_TRUE(lap->Check()) << "resolved again after the cache is cleared";
  // Without a behaviour the transition is still made, but it has no place to look for "Count" and
  // does not fire.
  EXPECT_FALSE(Make("TransitionEvaluation", "[Int:Count] == (Int:0)", "Next", FSM_TransitionOwner{})->Check());
}

// A described record in the metadata registry, as the game's own records are.
struct Surface {
  float speed = 12.5f;
  CObjectId id{"Mud"};
  static KIV::Metadata::Class* GetMetadata() {
    using namespace KIV::Metadata;
    static Class s_class(sizeof(Surface), nullptr, 0, "FsmTestSurface", nullptr, 0, nullptr, nullptr, nullptr);
    static Property s_properties[] = {Property("Speed", kXmlReal), Property("Id", kXmlUInt64)};
    // The statics are built once, and this guard keeps later calls from allocating new accessors
    // and attaching them again.
    static bool s_ready = false;
    if (!s_ready) {
      // The accessor holds the member's offset, so one description serves any instance registered
      // with it. Indices 0 and 1 must match the order of the array above.
      s_properties[0].SetAccessor(new MemberAccessor(offsetof(Surface, speed)));
      s_properties[0].SetTypeHandler(MetadataTypeHandler<KIV::GReal>::Instance());
      s_properties[1].SetAccessor(new MemberAccessor(offsetof(Surface, id)));
      s_properties[1].SetTypeHandler(MetadataTypeHandler<CObjectId>::Instance());
      s_class.SetProperties(s_properties, 2);
      s_ready = true;
    }
    return &s_class;
  }
};

TEST(FsmTransitionEvaluationTest, DollarOperandsQueryTheMetadataRegistry) {
  Surface surface;
  // The registry is given the address of a local object, so the entry has to be removed before the
  // function ends.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("FsmTest.Surface", &surface, Surface::GetMetadata()));
  // An empty owner is enough, because "$" operands are found through the registry and need neither
  // behaviour nor delegates.
  FSM_TransitionOwner none;
  auto more = Make("TransitionEvaluation", "$Real:FsmTest.Surface/Speed$ > (Int:12)", "Next", none);
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(static_cast<Widgets::FSM_TransitionEvaluation*>(more.get())->IsMetadata());
  EXPECT_TRUE(more->Check());
  surface.speed = 11.0f;
  EXPECT_FALSE(more->Check()) << "the value is read through the found address each time";
  auto same = Make("TransitionEvaluation", "$ObjectId:FsmTest.Surface/Id$ == (ObjectId:Mud)", "Next", none);
  ASSERT_NE(same, nullptr);
  EXPECT_TRUE(same->Check());
  // An unknown entry still makes a transition, one that does not fire. An Int type in the "$" form
  // below is refused by the factory outright.
  auto missing = Make("TransitionEvaluation", "$Real:FsmTest.Nothing$ > (Int:0)", "Next", none);
  EXPECT_FALSE(missing->Check());
  EXPECT_EQ(Make("TransitionEvaluation", "$Int:FsmTest.Surface/Speed$ > (Real:0)", "Next", none), nullptr);
  KIV::MetadataRegistry::RemoveEntry("FsmTest.Surface");
}

}  // namespace fsm_transition_tests

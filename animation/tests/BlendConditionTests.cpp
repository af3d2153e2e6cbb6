// Transition conditions: count-downs, play times, state progress seen through the instance's
// notifications, motion progress and parameter values.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupConditions.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendTreeMotionNode.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionSet.h"
#include "support/MotionScene.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::TestNode;

namespace {

// Puts transition conditions through their paces against a small blend setup with one state
// machine. Conditions come from the object factory and are configured by writing attributes by
// index, followed by OnUpdateAttributes where a name must be resolved. Tests that need a running
// instance add their states first, call Start, and then drive the condition by hand with Reset,
// Update and TestCondition, or let the state machine do it. A condition added to a transition is
// left to the setup's teardown; a loose one is deleted by its test while the fixture is still
// alive.
struct ConditionScope {
  AnimKitSamples::MotionScene scene;
  BlendSetup* setup = new BlendSetup("conditions");
  BlendSetupStateMachine* machine = nullptr;
  BlendSetupInstance* instance = nullptr;
  ActorInstance* actor = nullptr;

  ConditionScope() {
    machine = Make<BlendSetupStateMachine>("BlendSetupStateMachine");
    setup->SetRootStateMachine(machine);
  }
  // The instance goes first because it was created on both the actor and the setup. Tests that
  // never call Start leave both pointers null, and deleting null does nothing. The scene is a
  // member, so it is destroyed after this body and outlasts all three.
  ~ConditionScope() {
    delete instance;
    delete actor;
    delete setup;
  }
  // The cast is unchecked, so T has to match the type string or be a base of that type. A null
  // from the factory passes straight through to the caller.
  template <typename T>
  T* Make(const char* type) {
    return static_cast<T*>(GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, type));
  }
  // The node hangs under the machine from here on. Tests keep the pointer for comparisons and
  // lookups but never delete it themselves.
  TestNode* State(const char* name) {
    auto* n = new TestNode(setup, name, true);
    machine->AddChildNode(n);
    return n;
  }
  // The entry state must be set before the instance is created, since creation already enters it.
  // Call this once per fixture: a second call would overwrite both pointers, and the destructor
  // frees only the last pair.
  void Start(BlendSetupNode* entry, MotionSet* set = nullptr) {
    machine->SetEntryState(entry);
    actor = scene.CreateInstance();
    instance = BlendSetupInstance::Create(setup, actor, set);
  }
  // The attribute at the index must really be a float, as the cast is unchecked. Only the stored
  // value changes; whatever a condition derives from it, such as a node or parameter looked up by
  // name, waits for OnUpdateAttributes.
  static void SetFloat(BlendSetupObject* o, uint32_t i, float v) {
    static_cast<MCore::AttributeFloat*>(o->GetAttribute(i))->SetValue(v);
  }
  static void SetInt(BlendSetupObject* o, uint32_t i, int32_t v) {
    static_cast<MCore::AttributeInt32*>(o->GetAttribute(i))->SetValue(v);
  }
  static void SetText(BlendSetupObject* o, uint32_t i, const char* v) {
    static_cast<MCore::AttributeString*>(o->GetAttribute(i))->SetValue(v);
  }
};

}  // namespace

TEST(BlendConditions, TheFactoryMakesTheFiveTypesWithTheirSummaries) {
  ConditionScope s;
  struct Row {
    const char* type;
    uint32_t id;
    const char* palette;
    const char* summary;
  };
  // The summaries are taken from untouched objects, so they pin the default values as well as the
  // wording: the time condition, for instance, starts with a count down of 1 second and
  // randomization off.
  const Row rows[] = {
      {"BlendSetupParameterCondition", 0x2000, "Parameter Condition",
       "BlendSetupParameterCondition: Parameter Name='', Test Function='param > testValue', Test Value=0.00, String "
       "Test Function='Is Equal (case-sensitive)', String Test Value=''"},
      {"BlendSetupMotionCondition", 0x2001, "Motion Condition",
       "BlendSetupMotionCondition: Motion Node Name='', Test Function='Has Ended'"},
      {"BlendSetupStateCondition", 0x9502005, "State Condition",
       "BlendSetupStateCondition: State='', Test Function='Trigger When Exit State Reached'"},
      {"BlendSetupTimeCondition", 0x5210, "Time Condition",
       "BlendSetupTimeCondition: Count Down=1.00 secs, RandomizationUsed=0, Random Count Down Range=(0.00 secs, 1.00 "
       "secs)"},
      {"BlendSetupPlayTimeCondition", 0x29610, "Play Time Condition",
       "BlendSetupPlayTimeCondition: NodeName='', Play Time=1.00 secs, Mode='Reached Play Time X'"},
  };
  for (const Row& r : rows) {
    // Held as the base type because the loop reads only what the five types share. Nothing else
    // takes the object over, so each pass deletes its own.
    BlendSetupObject* c = s.Make<BlendSetupObject>(r.type);
    ASSERT_NE(c, nullptr) << r.type;
    EXPECT_EQ(c->GetType(), r.id);
    EXPECT_EQ(c->GetBaseType(), 3u);
    EXPECT_EQ(c->GetPaletteCategory(), 11u);
    EXPECT_STREQ(c->GetPaletteName(), r.palette);
    EXPECT_STREQ(c->GetSummary().AsChar(), r.summary);
    delete c;
  }
}

TEST(BlendConditions, TooltipsListEachConditionsSettingsInAnHtmlTable) {
  ConditionScope s;
  // Two parameters of different types are registered because a parameter condition shows numeric
  // rows for a float and text rows for a string. No instance is started in this test; the setup
  // alone is enough.
  auto* speed = new MCore::AttributeSettings();
  speed->SetName("Speed");
  speed->SetInternalName("speed");
  speed->SetDefaultValue(MCore::CreateAttributeFloat(0.0f));
  s.setup->AddParameter(speed);
  auto* label = new MCore::AttributeSettings();
  label->SetName("Label");
  label->SetInternalName("label");
  label->SetDefaultValue(MCore::CreateAttributeString("go"));
  s.setup->AddParameter(label);

  // Label and value are pasted in as they are, so a row whose value holds markup characters must
  // be given the already escaped text: the node name Run<&> is expected as Run&lt;&amp;&gt;.
  auto row = [](const char* label, const char* value) {
    return std::string("<tr><td><b>") + label + "</b></td><td>" + value + "</td></tr>";
  };
  auto table = [&](const char* type, const std::string& rows) {
    return "<table border=\"0\">" + row("Condition Type: ", type) + rows + "</table>";
  };

  auto* play = s.Make<BlendSetupPlayTimeCondition>("BlendSetupPlayTimeCondition");
  ConditionScope::SetText(play, BlendSetupPlayTimeCondition::ATTRIB_NODE, "Run<&>");
  // 1.256 is expected as "1.26 secs", which shows that times are rounded to two decimals, while
  // the parameter condition's -0.5 is expected with three, as "-0.500".
  ConditionScope::SetFloat(play, BlendSetupPlayTimeCondition::ATTRIB_PLAYTIME, 1.256f);
  ConditionScope::SetInt(play, BlendSetupPlayTimeCondition::ATTRIB_MODE, 2);
  auto* time = s.Make<BlendSetupTimeCondition>("BlendSetupTimeCondition");
  static_cast<MCore::AttributeBool*>(time->GetAttribute(BlendSetupTimeCondition::ATTRIB_RANDOMIZATION))->SetValue(true);
  auto* state = s.Make<BlendSetupStateCondition>("BlendSetupStateCondition");
  ConditionScope::SetText(state, BlendSetupStateCondition::ATTRIB_STATE, "Ride");
  ConditionScope::SetInt(state, BlendSetupStateCondition::ATTRIB_TESTFUNCTION, 3);
  auto* motion = s.Make<BlendSetupMotionCondition>("BlendSetupMotionCondition");
  ConditionScope::SetText(motion, BlendSetupMotionCondition::ATTRIB_MOTION, "Jump");
  auto* number = s.Make<BlendSetupParameterCondition>("BlendSetupParameterCondition");
  ConditionScope::SetText(number, BlendSetupParameterCondition::ATTRIB_PARAMETER, "Speed");
  ConditionScope::SetFloat(number, BlendSetupParameterCondition::ATTRIB_TESTVALUE, -0.5f);
  ConditionScope::SetFloat(number, BlendSetupParameterCondition::ATTRIB_RANGEVALUE, 2.0f);
  ConditionScope::SetInt(number, BlendSetupParameterCondition::ATTRIB_TESTFUNCTION, 6);
  // Resolves "Speed" to the float parameter. The tooltip then lists the test value, the range
  // value and the numeric function, and leaves the string settings out.
  number->OnUpdateAttributes();
  auto* text = s.Make<BlendSetupParameterCondition>("BlendSetupParameterCondition");
  ConditionScope::SetText(text, BlendSetupParameterCondition::ATTRIB_PARAMETER, "Label");
  ConditionScope::SetText(text, BlendSetupParameterCondition::ATTRIB_TESTSTRING, "stop");
  ConditionScope::SetInt(text, BlendSetupParameterCondition::ATTRIB_STRINGTESTFUNCTION, 1);
  // Resolves "Label" to the string parameter, so the same condition type now lists only the test
  // string and the string function.
  text->OnUpdateAttributes();

  struct Row {
    BlendSetupObject* condition;
    std::string tooltip;
  };
  const Row rows[] = {
      {play, table("BlendSetupPlayTimeCondition", row("Node: ", "Run&lt;&amp;&gt;") + row("Play Time: ", "1.26 secs") +
                                                      row("Mode: ", "Less Than X Seconds Left"))},
      {time, table("BlendSetupTimeCondition", row("Count Down: ", "1.00 secs") + row("Randomization Used: ", "Yes") +
                                                  row("Random Count Down Range: ", "0.00 secs - 1.00 secs"))},
      {state, table("BlendSetupStateCondition",
                    row("State Name: ", "Ride") + row("Test Function: ", "Leaving State, Transitioning Out"))},
      {motion, table("BlendSetupMotionCondition", row("Motion Node Name: ", "Jump") + row("Test Function: ", "Has Ended"))},
      {number, table("BlendSetupParameterCondition",
                     row("Parameter Name: ", "Speed") + row("Test Value: ", "-0.500") + row("Range Value: ", "2.000") +
                         row("Test Function: ", "param INRANGE [testValue..rangeValue]"))},
      {text, table("BlendSetupParameterCondition", row("Parameter Name: ", "Label") + row("Test String: ", "stop") +
                                                       row("String Test Function: ", "Is Not Equal (case-sensitive)"))},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(std::string(r.condition->GetTooltip().AsChar()), r.tooltip) << r.condition->GetTypeString();
    delete r.condition;
  }
}

TEST(BlendConditions, ATimeConditionCountsDownItsTimeOrARandomOneBetweenTheBounds) {
  ConditionScope s;
  TestNode* a = s.State("A");
  s.Start(a);
  auto* t = s.Make<BlendSetupTimeCondition>("BlendSetupTimeCondition");
  // Prepares the condition's record on this instance, which holds the target time. The default
  // count down of 1 second is not in it yet: a target is taken from the attributes only by Reset.
  t->UpdateUniqueData(s.instance);
  EXPECT_TRUE(t->TestCondition(s.instance));  // never reset: target 0
  ConditionScope::SetFloat(t, BlendSetupTimeCondition::ATTRIB_COUNTDOWN, 0.5f);
  // Takes up the new 0.5 seconds and starts counting from 0. Two updates of 0.25 then add up to
  // exactly 0.5, which passes, so reaching the target is enough and it need not be exceeded.
  t->Reset(s.instance);
  t->Update(s.instance, 0.25f);
  EXPECT_FALSE(t->TestCondition(s.instance));
  t->Update(s.instance, 0.25f);
  EXPECT_TRUE(t->TestCondition(s.instance));

  static_cast<MCore::AttributeBool*>(t->GetAttribute(BlendSetupTimeCondition::ATTRIB_RANDOMIZATION))->SetValue(true);
  struct Bounds {
    float min, max;
  };
  // Equal bounds leave one possible target, swapped bounds (2 then 1) must still give something
  // from 1 to 2, and the last pair is an ordinary range starting at 0.
  for (const Bounds b : {Bounds{0.75f, 0.75f}, Bounds{2.0f, 1.0f}, Bounds{0.0f, 3.0f}}) {
    ConditionScope::SetFloat(t, BlendSetupTimeCondition::ATTRIB_MINRANDOM, b.min);
    ConditionScope::SetFloat(t, BlendSetupTimeCondition::ATTRIB_MAXRANDOM, b.max);
    // Every Reset picks a target anew, so several are drawn per pair to give a value outside the
    // bounds a chance to show up.
    for (int i = 0; i < 20; ++i) {
      t->Reset(s.instance);
      const float target = static_cast<TimeConditionUniqueData*>(s.instance->GetUniqueData(t))->countDownTime;
      // The bounds are sorted here because the swapped pair is meant to work too; the small margin
      // allows for rounding in the interpolation.
      EXPECT_GE(target, std::min(b.min, b.max) - 1e-5f);
      EXPECT_LE(target, std::max(b.min, b.max) + 1e-5f);
    }
  }
  t->Reset(s.instance);
  // Equal bounds make the random target known, 0.75, so the outcome can be checked exactly: after
  // 0.7 it is not reached, and 0.7 + 0.05 rounds to 0.75 in float and is.
  ConditionScope::SetFloat(t, BlendSetupTimeCondition::ATTRIB_MINRANDOM, 0.75f);
  ConditionScope::SetFloat(t, BlendSetupTimeCondition::ATTRIB_MAXRANDOM, 0.75f);
  t->Reset(s.instance);
  t->Update(s.instance, 0.7f);
  EXPECT_FALSE(t->TestCondition(s.instance));
  t->Update(s.instance, 0.05f);
  EXPECT_TRUE(t->TestCondition(s.instance));
  delete t;
}

TEST(BlendConditions, APlayTimeConditionComparesTheNodesTimeByMode) {
  ConditionScope s;
  TestNode* a = s.State("A");  // a 2 s clip
  s.Start(a);
  auto* c = s.Make<BlendSetupPlayTimeCondition>("BlendSetupPlayTimeCondition");
  auto* t = s.Make<BlendSetupDefaultTransition>("BlendSetupDefaultTransition");
  t->SetSourceState(a);
  // The transition takes the condition over, which is why this test does not delete it. The
  // transition has no target state and is never started; the condition is questioned directly.
  t->AddCondition(c);
  s.machine->AddTransition(t);
  EXPECT_FALSE(c->TestCondition(s.instance));  // no node yet
  ConditionScope::SetText(c, BlendSetupPlayTimeCondition::ATTRIB_NODE, "A");
  // Turns the name into a node pointer. Writing the attribute alone would leave the condition
  // without a node, and without one it answers false.
  c->OnUpdateAttributes();
  ASSERT_EQ(c->GetNode(), a);
  // Duration and play time are written straight into the node's record, so each case sees an exact
  // time without any update.
  NodeUniqueData* d = a->FindUniqueNodeData(s.instance);
  d->SetDuration(2.0f);
  struct Case {
    int32_t mode;
    float x, t;
    bool expected;
  };
  // Duration is 2. Mode 0 passes from x on: 0.99 fails against 1, 1.0 passes. Mode 1 wants the
  // end: 1.9999 leaves 0.0001 and fails, 1.9999995 leaves about 0.0000005 and passes, so there is
  // a small tolerance. Mode 2 wants at most x seconds left: at 1.5 with x 0.5 exactly 0.5 is left,
  // which passes. Mode 7 is unknown and fails even at the end.
  for (const Case k : {Case{0, 1.0f, 0.99f, false}, Case{0, 1.0f, 1.0f, true}, Case{1, 0.0f, 1.9999f, false},
                       Case{1, 0.0f, 1.9999995f, true}, Case{2, 0.0f, 1.9999f, false}, Case{2, 0.0f, 1.9999995f, true},
                       Case{2, 0.5f, 1.5f, true}, Case{7, 0.0f, 2.0f, false}}) {
    ConditionScope::SetInt(c, BlendSetupPlayTimeCondition::ATTRIB_MODE, k.mode);
    ConditionScope::SetFloat(c, BlendSetupPlayTimeCondition::ATTRIB_PLAYTIME, k.x);
    d->SetCurrentPlayTime(k.t);
    EXPECT_EQ(c->TestCondition(s.instance), k.expected) << k.mode << " " << k.x << " " << k.t;
  }
  // A removed node's name is forgotten.
  s.machine->RemoveChildNode(a, true);
  // The pointer must be cleared along with the name, since the removed node can no longer be used.
  EXPECT_EQ(c->GetNode(), nullptr);
  // The type is checked before the cast. For any other type the "?" takes the place of the text,
  // so the comparison with an empty string fails instead of reading the wrong class.
  EXPECT_STREQ(c->GetAttribute(0)->GetType() == MCore::AttributeString::TYPE_ID_VALUE
                   ? static_cast<MCore::AttributeString*>(c->GetAttribute(0))->GetValue().AsChar()
                   : "?",
               "");
}

TEST(BlendConditions, AStateConditionLatchesTheLastStateEventUntilReset) {
  ConditionScope s;
  TestNode* a = s.State("A");
  TestNode* b = s.State("B");
  auto* t = s.Make<BlendSetupDefaultTransition>("BlendSetupDefaultTransition");
  t->SetSourceState(a);
  t->SetTargetState(b);
  ConditionScope::SetFloat(t, BlendSetupDefaultTransition::ATTRIB_BLENDTIME, 0.25f);
  s.machine->AddTransition(t);
  s.Start(a);
  auto* c = s.Make<BlendSetupStateCondition>("BlendSetupStateCondition");
  ConditionScope::SetInt(c, BlendSetupStateCondition::ATTRIB_TESTFUNCTION, BlendSetupStateCondition::FUNCTION_EXIT);
  c->OnUpdateAttributes();
  // The handler is attached by this first test, not by creating the condition. Events sent before
  // it would go unheard, so it has to come before the transition below.
  EXPECT_FALSE(c->TestCondition(s.instance));  // binds its handler
  EXPECT_EQ(s.instance->GetNumEventHandlers(), 1u);
  // An empty state name hears any state starting to leave.
  EXPECT_TRUE(s.instance->TransitionToState("B"));
  EXPECT_TRUE(c->TestCondition(s.instance));
  EXPECT_TRUE(c->TestCondition(s.instance));  // latched
  // Clears the remembered event while the transition is still running. The start of the leave is
  // not reported a second time, so the condition stays false.
  c->Reset(s.instance);
  EXPECT_FALSE(c->TestCondition(s.instance));
  // The finished transition brings "A exited" then "B entered": only the last one counts.
  s.instance->Update(0.25f);
  s.instance->Update(0.25f);
  s.instance->Update(0.25f);
  ASSERT_EQ(s.machine->GetCurrentState(s.instance), b);
  // Only the selected function changes, with no Reset. The condition compares its remembered event
  // with whichever function is selected now, so one event can be checked against several functions
  // in turn.
  ConditionScope::SetInt(c, BlendSetupStateCondition::ATTRIB_TESTFUNCTION, BlendSetupStateCondition::FUNCTION_END);
  EXPECT_FALSE(c->TestCondition(s.instance));
  ConditionScope::SetInt(c, BlendSetupStateCondition::ATTRIB_TESTFUNCTION, BlendSetupStateCondition::FUNCTION_ENTER);
  EXPECT_TRUE(c->TestCondition(s.instance));
  // A named state ignores the others: B to A leaves "B exited" as the last event of B.
  c->Reset(s.instance);
  ConditionScope::SetText(c, BlendSetupStateCondition::ATTRIB_STATE, "B");
  ConditionScope::SetInt(c, BlendSetupStateCondition::ATTRIB_TESTFUNCTION, BlendSetupStateCondition::FUNCTION_END);
  c->OnUpdateAttributes();
  // Leaving B for A reports "B exited" and then "A entered". With the name set to B the second one
  // is filtered out and cannot overwrite the first, unlike the unnamed case above.
  s.machine->SwitchToState(s.instance, a);
  EXPECT_TRUE(c->TestCondition(s.instance));
  // Dropped by its instance, the handler is bound again at the next test; the record never
  // holds a handler its instance deleted.
  c->Reset(s.instance);
  s.instance->RemoveAllEventHandlers(true);
  // The handler was deleted with the instance's list, so the record's pointer has to be null;
  // otherwise the next test would take it for still bound.
  EXPECT_EQ(static_cast<StateConditionUniqueData*>(s.instance->GetUniqueData(c))->handler, nullptr);
  EXPECT_FALSE(c->TestCondition(s.instance));
  EXPECT_EQ(s.instance->GetNumEventHandlers(), 1u);
  // Deleted while the instance is alive, so that the clean-up of its record and handler can be
  // observed.
  delete c;
  EXPECT_EQ(s.instance->GetNumEventHandlers(), 0u);  // the record took its handler along
}

TEST(BlendConditions, AMotionConditionOnAForeverLoopingMotionEndsOnlyThroughItsLoop) {
  ConditionScope s;
  MotionSet* set = AnimKitSamples::BuildSampleRiderMotionSet(s.scene.motions);
  auto* node = s.Make<BlendTreeMotionNode>("BlendTreeMotionNode");
  node->SetName("RideNode");
  ConditionScope::SetText(node, BlendTreeMotionNode::ATTRIB_MOTION, "Ride");
  s.machine->AddChildNode(node);
  // The motion set is passed in here because the node refers to its motion only by the name
  // "Ride".
  s.Start(node, set);
  auto* c = s.Make<BlendSetupMotionCondition>("BlendSetupMotionCondition");
  ConditionScope::SetText(c, BlendSetupMotionCondition::ATTRIB_MOTION, "RideNode");
  c->OnUpdateAttributes();
  ASSERT_EQ(c->GetMotionNode(), node);
  MotionInstance* mi = node->GetMotionInstance(s.instance);
  ASSERT_NE(mi, nullptr);
  // This loop count means forever. Such a motion never finishes by itself, so "Has Ended" can come
  // true only when a loop completes.
  ASSERT_EQ(mi->GetMaxLoops(), 0xFFFFFFFFu);
  // The motion instance may carry handlers of its own, so later checks compare with this count
  // instead of with 0 or 1.
  const uint32_t handlersBefore = mi->GetNumEventHandlers();
  EXPECT_FALSE(c->TestCondition(s.instance));
  EXPECT_EQ(mi->GetNumEventHandlers(), handlersBefore + 1);
  for (int i = 0; i < 7; ++i) {  // 1.75 s of the 2 s loop
    s.instance->Update(0.25f);
    EXPECT_FALSE(c->TestCondition(s.instance)) << i;
  }
  // 1.75 + 0.5 = 2.25 passes the 2 second end, so the motion completes a loop and goes on from
  // about 0.25.
  s.instance->Update(0.5f);  // wraps
  EXPECT_TRUE(c->TestCondition(s.instance));
  c->Reset(s.instance);
  EXPECT_FALSE(c->TestCondition(s.instance));
  // Play time tests.
  ConditionScope::SetInt(c, BlendSetupMotionCondition::ATTRIB_TESTFUNCTION, BlendSetupMotionCondition::FUNCTION_PLAYTIME);
  // The threshold is set to exactly the current time, the one value that tells "greater" from
  // "greater or equal".
  ConditionScope::SetFloat(c, BlendSetupMotionCondition::ATTRIB_PLAYTIME, mi->GetCurrentTime());
  EXPECT_FALSE(c->TestCondition(s.instance));  // strictly greater
  // The Reset above cleared the remembered event and nothing has been updated since, so a true
  // answer must come from the loops the motion instance itself has counted.
  ConditionScope::SetInt(c, BlendSetupMotionCondition::ATTRIB_TESTFUNCTION,
                         BlendSetupMotionCondition::FUNCTION_HASREACHEDMAXNUMLOOPS);
  EXPECT_TRUE(c->TestCondition(s.instance));  // one loop played
  // Mirroring makes a new motion instance; the old one deletes its handlers, and the record lets go.
  static_cast<MCore::AttributeBool*>(node->GetAttribute(BlendTreeMotionNode::ATTRIB_MIRROR))->SetValue(true);
  // Hands the changed mirror setting to the per-instance records. The update and evaluation after
  // it replace the motion instance, which the "Delete" count confirms; mi is not used from here
  // on.
  s.instance->RecursiveUpdateUniqueData();
  s.instance->Update(0.1f);
  s.instance->Evaluate();
  ASSERT_EQ(s.scene.Count("Delete"), 1u);
  MotionInstance* fresh = node->GetMotionInstance(s.instance);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(static_cast<MotionConditionUniqueData*>(s.instance->GetUniqueData(c))->handler, nullptr);
  // Called for its side effect: testing binds the condition to the new motion instance. The result
  // does not matter here.
  c->TestCondition(s.instance);
  EXPECT_EQ(static_cast<MotionConditionUniqueData*>(s.instance->GetUniqueData(c))->boundMotionInstance, fresh);
  // Deleted while the new motion instance is alive, so its handler count can be seen to fall back
  // to the number before any binding.
  delete c;
  EXPECT_EQ(fresh->GetNumEventHandlers(), handlersBefore);
}

TEST(BlendConditions, AParameterConditionTestsTheInstancesValue) {
  ConditionScope s;
  TestNode* a = s.State("A");
  // Parameters are added before Start, so that the instance created there has a value for each.
  auto* speed = new MCore::AttributeSettings();
  speed->SetName("Speed");
  speed->SetInternalName("speed");
  speed->SetDefaultValue(MCore::CreateAttributeFloat(0.0f));
  s.setup->AddParameter(speed);
  auto* label = new MCore::AttributeSettings();
  label->SetName("Label");
  label->SetInternalName("label");
  label->SetDefaultValue(MCore::CreateAttributeString("go"));
  s.setup->AddParameter(label);
  s.Start(a);
  auto* c = s.Make<BlendSetupParameterCondition>("BlendSetupParameterCondition");
  ConditionScope::SetText(c, BlendSetupParameterCondition::ATTRIB_PARAMETER, "speed");  // internal name: not found
  c->OnUpdateAttributes();
  // Lookup goes by the display name and respects case: "speed" is only the internal name, so no
  // index is found and the test is false whatever the value is.
  EXPECT_EQ(c->GetParameterIndex(), -1);
  EXPECT_FALSE(c->TestCondition(s.instance));
  ConditionScope::SetText(c, BlendSetupParameterCondition::ATTRIB_PARAMETER, "Speed");
  // Function 6 tests a range. The test value 5 and range value 2 are given in reverse order, yet
  // 2, 3.5 and 5 all pass, so the bounds are sorted and both belong to the range; 1.9 lies
  // outside.
  ConditionScope::SetInt(c, BlendSetupParameterCondition::ATTRIB_TESTFUNCTION, 6);
  ConditionScope::SetFloat(c, BlendSetupParameterCondition::ATTRIB_TESTVALUE, 5.0f);
  ConditionScope::SetFloat(c, BlendSetupParameterCondition::ATTRIB_RANGEVALUE, 2.0f);
  c->OnUpdateAttributes();
  ASSERT_EQ(c->GetParameterIndex(), 0);
  auto* value = static_cast<MCore::AttributeFloat*>(s.instance->GetParameterValue(0));
  for (const float v : {2.0f, 3.5f, 5.0f}) {
    value->SetValue(v);
    EXPECT_TRUE(c->TestCondition(s.instance)) << v;
  }
  value->SetValue(1.9f);
  EXPECT_FALSE(c->TestCondition(s.instance));
  // Every float test, and a number outside 0..7 keeps the last selection.
  struct Case {
    int32_t f;
    float v;
    bool expected;
  };
  // The test value is still 5 and the range 2 to 5. Function 0 is strict, so 5 fails it, while 1
  // and 3 pass at equality. 5.0000005 is the next float above 5: function 5 counts it as equal and
  // function 4 therefore fails. Function 7 is the outside of the range, which holds for 1.9.
  // Number 9 is no function, so 7 stays selected and passes again.
  for (const Case k : {Case{0, 5.0f, false}, Case{1, 5.0f, true}, Case{2, 4.9f, true}, Case{3, 5.0f, true},
                       Case{4, 5.0000005f, false}, Case{5, 5.0000005f, true}, Case{7, 1.9f, true}, Case{9, 1.9f, true}}) {
    ConditionScope::SetInt(c, BlendSetupParameterCondition::ATTRIB_TESTFUNCTION, k.f);
    value->SetValue(k.v);
    EXPECT_EQ(c->TestCondition(s.instance), k.expected) << k.f << " " << k.v;
  }
  // A direct comparison of this value with 0 would be false, so the equality test can pass only if
  // it is replaced by 0 first.
  value->SetValue(std::numeric_limits<float>::quiet_NaN());
  ConditionScope::SetInt(c, BlendSetupParameterCondition::ATTRIB_TESTFUNCTION, 5);
  ConditionScope::SetFloat(c, BlendSetupParameterCondition::ATTRIB_TESTVALUE, 0.0f);
  EXPECT_TRUE(c->TestCondition(s.instance));  // not a number reads as 0
  // A string parameter compares texts.
  ConditionScope::SetText(c, BlendSetupParameterCondition::ATTRIB_PARAMETER, "Label");
  ConditionScope::SetText(c, BlendSetupParameterCondition::ATTRIB_TESTSTRING, "go");
  // Looks the parameter up again. Until this call the condition still refers to "Speed" and would
  // go on testing a number.
  c->OnUpdateAttributes();
  EXPECT_TRUE(c->TestCondition(s.instance));
  // String function 1 is "not equal", so the same two texts that matched under function 0 now give
  // false.
  ConditionScope::SetInt(c, BlendSetupParameterCondition::ATTRIB_STRINGTESTFUNCTION, 1);
  c->OnUpdateAttributes();
  EXPECT_FALSE(c->TestCondition(s.instance));
  delete c;
}

TEST(BlendConditions, ConditionsStartTransitionsAndRestartWithTheirSourceState) {
  ConditionScope s;
  TestNode* a = s.State("A");
  TestNode* b = s.State("B");
  auto* t = s.Make<BlendSetupDefaultTransition>("BlendSetupDefaultTransition");
  t->SetSourceState(a);
  t->SetTargetState(b);
  // With no blend time the transition, once started, is over at the next update, which is what the
  // check for B below relies on.
  ConditionScope::SetFloat(t, BlendSetupDefaultTransition::ATTRIB_BLENDTIME, 0.0f);
  auto* wait = s.Make<BlendSetupTimeCondition>("BlendSetupTimeCondition");
  ConditionScope::SetFloat(wait, BlendSetupTimeCondition::ATTRIB_COUNTDOWN, 0.5f);
  // Added before Start, so that entering A finds the condition and resets it. The state machine
  // then updates and tests it; this test never calls it directly.
  t->AddCondition(wait);
  s.machine->AddTransition(t);
  s.Start(a);  // entering A resets the count-down
  s.instance->Update(0.25f);
  EXPECT_FALSE(s.machine->IsTransitioning(s.instance));
  // 0.25 + 0.25 reaches the 0.5 second target, and the transition starts within this same update.
  s.instance->Update(0.25f);
  EXPECT_TRUE(s.machine->IsTransitioning(s.instance));
  s.instance->Update(0.25f);
  EXPECT_EQ(s.machine->GetCurrentState(s.instance), b);
  // Back in A, it counts from 0 again.
  s.instance->ActivateState("A");
  // Only 0.25 has passed since the return to A. Had the old count survived, it would already be
  // past 0.5 and the transition would start at once.
  s.instance->Update(0.25f);
  EXPECT_FALSE(s.machine->IsTransitioning(s.instance));
}

// State machines and their transitions: which transition starts, how a blend progresses and ends,
// interruptions, wildcards, entry states, the order of the state notifications and the saved record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupConditions.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupExitNode.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendSetupTransitionCondition.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "animation/blend/BlendTreePassThroughNode.h"
#include "animation/mcore/Stream.h"
#include "animation/motion/EventManager.h"
#include "animation/kit/AnimKitManager.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::KitScope;
using AnimKitSamples::TestNode;

namespace {

// Points at the log of the MachineScope whose Start ran last, and is null before Start and after
// teardown. Lines logged while it is null are dropped, so building a machine leaves no entries.
std::vector<std::string>* g_log = nullptr;

void Log(const std::string& line) {
  if (g_log) {
    g_log->push_back(line);
  }
}

// Gives "-" for no object, the node's name for a node and "T" for anything else. The base type is
// checked before the cast because GetName is called through BlendSetupNode.
const char* NameOf(const BlendSetupObject* o) {
  if (!o) {
    return "-";
  }
  return o->GetBaseType() == BlendSetupObject::BASETYPE_NODE ? static_cast<const BlendSetupNode*>(o)->GetName() : "T";
}

// A state whose pose is the actor's with the first node at x = marker; logs its notifications.
class StateClip : public TestNode {
 public:
  StateClip(BlendSetup* setup, const char* name, float marker) : TestNode(setup, name, true), m_marker(marker) {}
  // The bind pose is written first and then only the first node's position is replaced. With a
  // marker per state, the x of a blended pose tells how far the blend has gone: halfway between
  // markers 1 and 3 reads 2.
  void Output(BlendSetupInstance* instance) override {
    TestNode::Output(instance);
    OutputBindPose(instance, m_pose);
    m_pose.GetTransform(0).position = MCore::Vector3(m_marker, 0.0f, 0.0f);
  }
  void CopyOutputPose(Pose& pose) override { pose = m_pose; }
  void Rewind(BlendSetupInstance* instance) override {
    Log(std::string("rewind ") + GetName());
    TestNode::Rewind(instance);
  }
  void OnStateEntering(BlendSetupInstance*, BlendSetupNode* other, BlendSetupObject*) override {
    Log(std::string(GetName()) + " entering from " + NameOf(other));
  }
  void OnStateEntered(BlendSetupInstance*, BlendSetupNode* other, BlendSetupObject*) override {
    Log(std::string(GetName()) + " entered from " + NameOf(other));
  }
  void OnStateExiting(BlendSetupInstance*, BlendSetupNode* other, BlendSetupObject*) override {
    Log(std::string(GetName()) + " exiting to " + NameOf(other));
  }
  void OnStateExited(BlendSetupInstance*, BlendSetupNode* other, BlendSetupObject*) override {
    Log(std::string(GetName()) + " exited to " + NameOf(other));
  }

 private:
  float m_marker;
  Pose m_pose;
};

// Holds while its switch is on; counts its resets.
class SwitchCondition : public BlendSetupTransitionCondition {
 public:
  SwitchCondition(BlendSetup* setup, const bool* on) : BlendSetupTransitionCondition(setup), m_on(on) {}
  uint32_t GetType() const override { return 0x7E5799; }
  const char* GetTypeString() const override { return "TestSwitchCondition"; }
  bool TestCondition(BlendSetupInstance*) override { return *m_on; }
  void Reset(BlendSetupInstance*) override { ++resets; }
  int resets = 0;

 private:
  const bool* m_on;
};

// The EM side of the notifications, by state name.
struct EventLog : EventHandler {
  // The handler names don't line up with the logged words: OnStateEnter is logged as "entered",
  // the finished entry, and OnStateEnd as "exited", the finished exit. OnStateEntering and
  // OnStateExit are the two that come when a change begins.
  void OnStateEnter(BlendSetupInstance*, BlendSetupObject* s) override { Log(std::string("EM entered ") + NameOf(s)); }
  void OnStateEntering(BlendSetupInstance*, BlendSetupObject* s) override { Log(std::string("EM entering ") + NameOf(s)); }
  void OnStateExit(BlendSetupInstance*, BlendSetupObject* s) override { Log(std::string("EM exiting ") + NameOf(s)); }
  void OnStateEnd(BlendSetupInstance*, BlendSetupObject* s) override { Log(std::string("EM exited ") + NameOf(s)); }
  void OnStartTransition(BlendSetupInstance*, BlendSetupObject*) override { Log("EM transition started"); }
  void OnEndTransition(BlendSetupInstance*, BlendSetupObject*) override { Log("EM transition ended"); }
};

// Holds a complete setup with one actor and a root state machine. The call order is State and
// Transition first, then Start, then Frame. Keep one scope alive at a time: g_log is shared, and
// the destructor of one scope would cut off the log of another. That is why tests with several
// scenarios put each scope in its own block.
struct MachineScope {
  // Declared first, so it is constructed before the rider and the setup are built by the
  // initializers below, and destroyed only after the destructor body has deleted them.
  KitScope kit;
  std::vector<std::string> log;
  Actor* rider = AnimKitSamples::BuildSampleRider();
  ActorInstance* actor = nullptr;
  BlendSetup* setup = new BlendSetup("machine");
  BlendSetupStateMachine* machine = nullptr;
  BlendSetupInstance* instance = nullptr;

  MachineScope() {
    GetActorManager()->RegisterActor(rider, 0);
    actor = GetActorManager()->CreateInstance(rider, 25, true);
    machine = static_cast<BlendSetupStateMachine*>(
        GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, "BlendSetupStateMachine"));
    // The destructor deletes the setup but not the machine, the states or the transitions; those
    // are left to the setup they were attached to.
    setup->SetRootStateMachine(machine);
  }
  ~MachineScope() {
    // The log vector dies with this scope. If the pointer stayed set, a later scope could write
    // into the dead vector before its own Start.
    g_log = nullptr;
    // The instance was created from both the setup and the actor instance, so it goes before them.
    // The actor instance in turn goes before the rider it was created from.
    delete instance;
    delete actor;
    delete setup;
    delete rider;
  }
  // States become children in the order of the calls, so the first one has index 0. The custom
  // data test relies on this when it expects index 1 for B.
  StateClip* State(const char* name, float marker) {
    auto* s = new StateClip(setup, name, marker);
    machine->AddChildNode(s);
    return s;
  }
  // A null source makes a wildcard, and a null switch adds no condition, which leaves a transition
  // that doesn't start by itself. The order of the calls is the order in the machine's list, and
  // that order decides between equal priorities.
  BlendSetupDefaultTransition* Transition(BlendSetupNode* from, BlendSetupNode* to, const bool* when = nullptr,
                                          float blendTime = 0.5f, int32_t priority = 0) {
    auto* t = static_cast<BlendSetupDefaultTransition*>(
        GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeID(setup, BlendSetupDefaultTransition::TYPE_ID));
    t->SetSourceState(from);
    t->SetWildcard(from == nullptr);
    t->SetTargetState(to);
    static_cast<MCore::AttributeFloat*>(t->GetAttribute(BlendSetupDefaultTransition::ATTRIB_BLENDTIME))->SetValue(blendTime);
    static_cast<MCore::AttributeInt32*>(t->GetAttribute(BlendSetupDefaultTransition::ATTRIB_PRIORITY))->SetValue(priority);
    if (when) {
      t->AddCondition(new SwitchCondition(setup, when));
    }
    machine->AddTransition(t);
    return t;
  }
  static void SetBool(BlendSetupObject* o, uint32_t index, bool v) {
    static_cast<MCore::AttributeBool*>(o->GetAttribute(index))->SetValue(v);
  }
  // The instance is created after the entry state is set, since it begins in that state. The log
  // is attached last, so whatever creating the instance notifies stays out of it and tests compare
  // only what their own frames cause.
  void Start(BlendSetupNode* entry) {
    machine->SetEntryState(entry);
    instance = BlendSetupInstance::Create(setup, actor, nullptr);
    g_log = &log;
  }
  // One frame; the first node's x in the output pose.
  float Frame(float dt = 0.25f) {
    // Update moves the machine on: it starts or finishes transitions and advances the blend.
    // Evaluate then computes the pose from that state, so swapping the two would return the pose
    // of the frame before. With the default step of 0.25 and blend time of 0.5, one frame is half
    // a blend.
    instance->Update(dt);
    instance->Evaluate();
    return instance->GetOutputPose().GetTransform(0).position.x;
  }
  BlendSetupNode* Current() { return machine->GetCurrentState(instance); }
  // Returns -1 when no transition is active, a value no blend weight takes, so a missing
  // transition can't be mistaken for one at weight 0.
  float Weight() {
    BlendSetupDefaultTransition* t = machine->GetActiveTransition(instance);
    return t ? t->GetBlendWeight(instance) : -1.0f;
  }
};

}  // namespace

TEST(BlendStateMachine, TheFactoryMakesTheMachineAndTheTransitionWithTheirAttributes) {
  {
    MachineScope s;
    EXPECT_EQ(s.machine->GetType(), 5u);
    EXPECT_STREQ(s.machine->GetPaletteName(), "State Machine");
    ASSERT_EQ(s.machine->GetNumOutputPorts(), 1u);
    EXPECT_STREQ(BlendSetupNode::GetPortName(s.machine->GetOutputPort(0)), "Output Pose");
    EXPECT_STREQ(s.machine->CreateParameterString().AsChar(), "-activateInEntryState \"1\"");
    BlendSetupDefaultTransition* t = s.Transition(nullptr, nullptr);
    EXPECT_EQ(t->GetBaseType(), 2u);
    EXPECT_STREQ(t->GetPaletteName(), "Transition");
    ASSERT_EQ(t->GetNumAttributes(), 12u);
    // The list is in index order. Renaming or reordering an attribute fails here.
    const char* names[] = {"isDisabled", "priority", "canBeInterrupted", "canInterruptOthers", "allowSelfInterruption",
                           "allowTransitionsFrom", "blendTime", "sync", "eventMode", "interpolation", "easeInSmooth",
                           "easeOutSmooth"};
    for (uint32_t i = 0; i < 12; ++i) {
      EXPECT_STREQ(t->GetAttributeName(i), names[i]) << i;
    }
    // CreateNew yields an object with the default attribute values, not a copy: the blend time
    // below is the default 0.3, while the helper gave the first transition 0.5.
    BlendSetupDefaultTransition* fresh = static_cast<BlendSetupDefaultTransition*>(t->CreateNew(s.setup));
    EXPECT_EQ(fresh->GetSyncMode(), 0u);
    EXPECT_EQ(fresh->GetEventFilterMode(), 2u);
    EXPECT_FLOAT_EQ(fresh->GetBlendTime(), 0.3f);
    EXPECT_NE(fresh->GetId(), t->GetId());
    // Older files stored sync as a bool.
    MCore::AttributeBool on(true);
    // The index is -1, so the attribute is found by its name. True becomes sync mode 1 and false
    // becomes mode 0, while a name that isn't known makes the call return false.
    EXPECT_TRUE(fresh->ConvertAttribute(-1, &on, "sync"));
    EXPECT_EQ(fresh->GetSyncMode(), 1u);
    MCore::AttributeBool off(false);
    EXPECT_TRUE(fresh->ConvertAttribute(-1, &off, "sync"));
    EXPECT_EQ(fresh->GetSyncMode(), 0u);
    EXPECT_FALSE(fresh->ConvertAttribute(-1, &on, "syncMotions"));
    // This one was never added to a machine, so the test has to delete it itself.
    delete fresh;
  }
}

TEST(BlendStateMachine, ConditionsPickTheTransitionAndTiesGoToTheEarlierOne) {
  {
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 2.0f);
    StateClip* c = s.State("C", 3.0f);
    bool go = false;
    // Listed first: a transition back to the current state never starts.
    s.Transition(a, a, &go);
    // All three transitions share one switch and priority 0, so they become ready in the same
    // frame. The self transition is passed over although it is first in the list, and A to B wins
    // over A to C because it was added earlier.
    BlendSetupDefaultTransition* toB = s.Transition(a, b, &go);
    s.Transition(a, c, &go);
    s.Start(a);
    EXPECT_EQ(s.Current(), a);
    EXPECT_FLOAT_EQ(s.Frame(), 1.0f);
    EXPECT_FALSE(s.machine->IsTransitioning(s.instance));
    go = true;
    s.Frame();
    EXPECT_EQ(s.machine->GetActiveTransition(s.instance), toB);
  }
  {
    // A later transition with a higher priority wins.
    MachineScope h;
    bool go = true;
    StateClip* a = h.State("A", 1.0f);
    StateClip* b = h.State("B", 2.0f);
    StateClip* c = h.State("C", 3.0f);
    h.Transition(a, b, &go);
    // Both transitions are ready from the first frame. Priority 2 beats the default 0, although A
    // to B comes first in the list.
    BlendSetupDefaultTransition* toC = h.Transition(a, c, &go, 0.5f, 2);
    h.Start(a);
    h.Frame();
    EXPECT_EQ(h.machine->GetActiveTransition(h.instance), toC);
  }
}

TEST(BlendStateMachine, ADisabledTransitionNeverStartsWhateverItsSourceOrPriority) {
  bool go = true;
  {
    // From another state, from the current one and a wildcard: only the enabled one of A starts.
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 2.0f);
    StateClip* c = s.State("C", 3.0f);
    StateClip* fall = s.State("Fall", 9.0f);
    // Has the highest priority of all, 9, but its source is B while A is current, so it is not a
    // candidate.
    s.Transition(b, c, &go, 0.5f, 9);
    BlendSetupDefaultTransition* toC = s.Transition(a, c, &go, 0.5f, 5);
    BlendSetupDefaultTransition* toFall = s.Transition(nullptr, fall, &go, 0.5f, 7);
    BlendSetupDefaultTransition* toB = s.Transition(a, b, &go);
    // Of the transitions that can leave A, the wildcard has priority 7, A to C has 5 and A to B
    // has 0. With the upper two disabled, the lowest one has to start.
    MachineScope::SetBool(toC, BlendSetupDefaultTransition::ATTRIB_DISABLED, true);
    MachineScope::SetBool(toFall, BlendSetupDefaultTransition::ATTRIB_DISABLED, true);
    s.Start(a);
    s.Frame();
    EXPECT_EQ(s.machine->GetActiveTransition(s.instance), toB);
  }
  {
    // A wildcard enabled again starts at the next frame.
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* fall = s.State("Fall", 9.0f);
    BlendSetupDefaultTransition* wildcard = s.Transition(nullptr, fall, &go, 0.5f, 7);
    MachineScope::SetBool(wildcard, BlendSetupDefaultTransition::ATTRIB_DISABLED, true);
    s.Start(a);
    s.Frame();
    EXPECT_FALSE(s.machine->IsTransitioning(s.instance));
    // The attribute is changed on a running instance and takes effect without the instance being
    // created again.
    MachineScope::SetBool(wildcard, BlendSetupDefaultTransition::ATTRIB_DISABLED, false);
    s.Frame();
    EXPECT_EQ(s.machine->GetActiveTransition(s.instance), wildcard);
  }
}

TEST(BlendStateMachine, ATransitionWithoutConditionsStartsOnlyWhenAsked) {
  {
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 2.0f);
    BlendSetupDefaultTransition* t = s.Transition(a, b);
    s.Start(a);
    s.Frame();
    s.Frame();
    EXPECT_FALSE(s.machine->IsTransitioning(s.instance));
    // The transition is active as soon as the call returns, with no frame needed in between.
    EXPECT_TRUE(s.instance->TransitionToState("B"));
    EXPECT_EQ(s.machine->GetActiveTransition(s.instance), t);
    EXPECT_EQ(s.Current(), a);  // the source stays current until the blend is done
  }
  {
    // Without a transition into it, a state is switched to directly.
    MachineScope d;
    StateClip* a = d.State("A", 1.0f);
    StateClip* b = d.State("B", 2.0f);
    d.Start(a);
    // The current state changes within the call itself, so the next frame already shows B's marker
    // unblended.
    EXPECT_TRUE(d.instance->TransitionToState("B"));
    EXPECT_FALSE(d.machine->IsTransitioning(d.instance));
    EXPECT_EQ(d.Current(), b);
    EXPECT_FLOAT_EQ(d.Frame(), 2.0f);
  }
}

TEST(BlendStateMachine, ABlendProgressesFrameByFrameAndHandsOverAfterItsTime) {
  {
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 3.0f);
    bool go = true;
    BlendSetupDefaultTransition* t = s.Transition(a, b, &go, 0.5f);
    s.Start(a);
    // Linear: the pose is the source's moved by the raw weight towards the target's.
    EXPECT_FLOAT_EQ(s.Frame(), 2.0f);
    EXPECT_FLOAT_EQ(s.Weight(), 0.5f);
    EXPECT_FALSE(t->IsDone(s.instance));
    EXPECT_FLOAT_EQ(s.Frame(), 3.0f);
    EXPECT_FLOAT_EQ(s.Weight(), 1.0f);
    EXPECT_FALSE(t->IsDone(s.instance));  // elapsed equals the blend time
    // Elapsed time is now 0.75, past the blend time of 0.5, so the transition is done. The machine
    // makes B current only at the start of the next update, which is why a blend of two frames
    // needs four frames to hand over.
    s.Frame();
    EXPECT_TRUE(t->IsDone(s.instance));
    EXPECT_EQ(s.Current(), a);
    go = false;
    EXPECT_FLOAT_EQ(s.Frame(), 3.0f);
    EXPECT_EQ(s.Current(), b);
    EXPECT_FALSE(s.machine->IsTransitioning(s.instance));

  }
  {
    // Blend time 0: full weight at once, handed over at the next update.
    MachineScope z;
    StateClip* a = z.State("A", 1.0f);
    StateClip* b = z.State("B", 3.0f);
    bool go = true;
    // A weight computed as elapsed over blend time would divide by zero here. The expected result
    // is a weight of 1 in the first frame, with the source still current until the next update.
    z.Transition(a, b, &go, 0.0f);
    z.Start(a);
    EXPECT_FLOAT_EQ(z.Frame(), 3.0f);
    EXPECT_FLOAT_EQ(z.Weight(), 1.0f);
    EXPECT_EQ(z.Current(), a);
    go = false;
    z.Frame();
    EXPECT_EQ(z.Current(), b);
  }
}

// A's marker is 0 and B's is 1, so the x in the output pose is the eased weight itself.
TEST(BlendStateMachine, TheEaseCurveShapesOnlyThePoseBlend) {
  struct Case {
    float easeIn, easeOut, weight, expected;
  };
  // The three expected values fit a cubic Bezier from 0 to 1 whose inner points are (1 - easeIn) /
  // 3 and 1 - (1 - easeOut) / 3. For the first row these are 1/3 and 1, and at 0.5 the curve gives
  // 0.125 + 0.375 + 0.125 = 0.625. The second row comes to 0.15625.
  const Case cases[] = {
      {0.0f, 1.0f, 0.5f, 0.625f},              // the defaults
      {1.0f, 1.0f, 0.25f, 3 * 0.0625f - 2 * 0.015625f},  // 3w^2 - 2w^3
      {0.0f, 0.0f, 0.3f, 0.3f},                // linear
  };
  for (const Case& c : cases) {
    MachineScope s;
    StateClip* a = s.State("A", 0.0f);
    StateClip* b = s.State("B", 1.0f);
    bool go = true;
    // The blend time is chosen so that a single frame of 0.25 seconds lands on the wanted weight:
    // for 0.5 it is 0.5 seconds, for 0.25 it is 1 second.
    BlendSetupDefaultTransition* t = s.Transition(a, b, &go, 0.25f / c.weight);
    // Value 1 selects the ease curve. The tests that leave this attribute alone get a linear
    // blend, and there the two ease values have no influence.
    static_cast<MCore::AttributeInt32*>(t->GetAttribute(BlendSetupDefaultTransition::ATTRIB_INTERPOLATION))->SetValue(1);
    static_cast<MCore::AttributeFloat*>(t->GetAttribute(BlendSetupDefaultTransition::ATTRIB_EASEIN))->SetValue(c.easeIn);
    static_cast<MCore::AttributeFloat*>(t->GetAttribute(BlendSetupDefaultTransition::ATTRIB_EASEOUT))->SetValue(c.easeOut);
    s.Start(a);
    EXPECT_NEAR(s.Frame(), c.expected, 1e-5f) << c.easeIn << " " << c.easeOut;
    EXPECT_NEAR(s.Weight(), c.weight, 1e-6f);  // the raw weight stays linear
  }
}

TEST(BlendStateMachine, AFinishedTransitionNotifiesInItsOrder) {
  {
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 2.0f);
    bool go = true;
    // With blend time 0 the first frame starts the transition and the second one finishes it, so
    // each half of the notifications can be compared on its own.
    s.Transition(a, b, &go, 0.0f);
    GetEventManager()->AddEventHandler(new EventLog());
    s.Start(a);
    s.Frame();
    // The target is rewound before any state is notified. The states hear of the start first and
    // the event handlers afterwards, with the transition itself last.
    EXPECT_EQ(s.log, (std::vector<std::string>{"rewind B", "A exiting to B", "B entering from A", "EM exiting A",
                                               "EM entering B", "EM transition started"}));
    s.log.clear();
    go = false;
    s.Frame();
    // At the end the states come first again, but now the transition is reported before the two
    // state events, the reverse of the order at the start.
    EXPECT_EQ(s.log, (std::vector<std::string>{"A exited to B", "B entered from A", "EM transition ended", "EM exited A",
                                               "EM entered B"}));
    s.log.clear();
    // Switching directly: both node sides, then the four EM notifications.
    EXPECT_TRUE(s.instance->ActivateState("A"));
    EXPECT_EQ(s.log, (std::vector<std::string>{"rewind A", "B exiting to A", "B exited to A", "A entering from B",
                                               "A entered from B", "EM exiting B", "EM entering A", "EM exited B",
                                               "EM entered A"}));
  }
}

TEST(BlendStateMachine, AnInterruptionReturnsToTheSourceAndStartsFromThere) {
  {
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 2.0f);
    StateClip* c = s.State("C", 3.0f);
    bool toB = true;
    bool toC = false;
    BlendSetupDefaultTransition* first = s.Transition(a, b, &toB, 1.0f);
    // Two flags have to agree before a running blend is replaced: the running transition must
    // allow being interrupted and the new one must be allowed to interrupt. The second block below
    // sets only the first flag.
    MachineScope::SetBool(first, BlendSetupDefaultTransition::ATTRIB_CANBEINTERRUPTED, true);
    BlendSetupDefaultTransition* second = s.Transition(a, c, &toC, 1.0f, 1);
    MachineScope::SetBool(second, BlendSetupDefaultTransition::ATTRIB_CANINTERRUPTOTHERS, true);
    s.Start(a);
    s.Frame();
    ASSERT_EQ(s.machine->GetActiveTransition(s.instance), first);
    // Drops the lines from the start of the first transition, so the comparison below covers the
    // interruption alone.
    s.log.clear();
    toB = false;
    toC = true;
    // The new blend starts from A's own pose: 1 + (3 - 1) * 0.25 = 1.5. The previous frame showed
    // 1.25, partway to B, and that pose is not carried over, so an interruption can make the
    // output jump.
    EXPECT_FLOAT_EQ(s.Frame(), 1.5f);  // A towards C at 0.25
    EXPECT_EQ(s.machine->GetActiveTransition(s.instance), second);
    EXPECT_EQ(s.Current(), a);
    EXPECT_TRUE(first->IsDone(s.instance));
    // The first five lines are a complete change from B back to A, including A's rewind, although
    // A never stopped being the current state. Only then does the start of A to C follow. State
    // code must therefore cope with being entered while it is current.
    const std::vector<std::string> expected = {"B exiting to A", "B exited to A", "rewind A", "A entering from B",
                                               "A entered from B", "rewind C", "A exiting to C", "C entering from A"};
    EXPECT_EQ(s.log, expected);

  }
  {
    // Without "Can Interrupt Other Transitions" the running blend goes on.
    MachineScope n;
    StateClip* a = n.State("A", 1.0f);
    StateClip* b = n.State("B", 2.0f);
    StateClip* c = n.State("C", 3.0f);
    bool toB = true;
    bool toC = false;
    BlendSetupDefaultTransition* first = n.Transition(a, b, &toB, 1.0f);
    MachineScope::SetBool(first, BlendSetupDefaultTransition::ATTRIB_CANBEINTERRUPTED, true);
    n.Transition(a, c, &toC, 1.0f, 1);
    n.Start(a);
    n.Frame();
    toC = true;
    // The new transition is ready and has the higher priority, yet neither counts against a
    // running blend without the flag.
    n.Frame();
    EXPECT_EQ(n.machine->GetActiveTransition(n.instance), first);
  }
}

TEST(BlendStateMachine, AWildcardStartsOnlyFromStatesItsFilterAllows) {
  {
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 2.0f);
    StateClip* fall = s.State("Fall", 9.0f);
    auto* group = new BlendSetupNodeGroup("G");
    // The group holds name ids, not node pointers, so membership goes by the state's name.
    group->AddNode(b->GetNameId());
    s.setup->AddNodeGroup(group);
    bool falling = false;
    BlendSetupDefaultTransition* w = s.Transition(nullptr, fall, &falling, 0.0f);
    static_cast<AttributeStateFilterLocal*>(w->GetAttribute(BlendSetupDefaultTransition::ATTRIB_ALLOWTRANSITIONSFROM))
        ->AddGroup("G");
    s.Start(a);
    falling = true;
    s.Frame();
    EXPECT_FALSE(s.machine->IsTransitioning(s.instance));  // A is not in G
    // B is in G, so once it is current the same wildcard with the same switch may start in the
    // next frame.
    EXPECT_TRUE(s.instance->ActivateState("B"));
    s.Frame();
    EXPECT_EQ(s.machine->GetActiveTransition(s.instance), w);
    // A wildcard has no fixed source state. The source is kept per instance and is the state that
    // was current when the transition started.
    EXPECT_EQ(w->GetSourceNode(s.instance), b);
    // FindTransition falls back to a wildcard without asking its filter or conditions.
    falling = false;
    EXPECT_EQ(s.machine->FindTransition(s.instance, a, fall), w);
    // Source and target are the same state, and for that pair not even the wildcard is returned.
    EXPECT_EQ(s.machine->FindTransition(s.instance, fall, fall), nullptr);
  }
  {
    // A filter naming a state allows that state alone.
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 2.0f);
    StateClip* fall = s.State("Fall", 9.0f);
    bool falling = true;
    BlendSetupDefaultTransition* w = s.Transition(nullptr, fall, &falling, 0.0f);
    static_cast<AttributeStateFilterLocal*>(w->GetAttribute(BlendSetupDefaultTransition::ATTRIB_ALLOWTRANSITIONSFROM))
        ->AddNode("B");
    s.Start(a);
    s.Frame();
    EXPECT_FALSE(s.machine->IsTransitioning(s.instance));
    EXPECT_TRUE(s.instance->ActivateState("B"));
    s.Frame();
    EXPECT_EQ(s.machine->GetActiveTransition(s.instance), w);
    EXPECT_EQ(w->GetSourceNode(s.instance), b);
  }
  {
    // An empty filter allows every state.
    MachineScope e;
    bool falling = true;
    StateClip* a = e.State("A", 1.0f);
    StateClip* fall = e.State("Fall", 9.0f);
    e.Transition(nullptr, fall, &falling, 0.0f);
    e.Start(a);
    // The first frame starts the wildcard from A, and the second one hands over to Fall because
    // the blend time is 0.
    e.Frame();
    e.Frame();
    EXPECT_EQ(e.Current(), fall);
  }
}

TEST(BlendStateMachine, RewindReturnsToTheEntryStateOnlyWhenAsked) {
  for (const bool back : {true, false}) {
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 2.0f);
    MachineScope::SetBool(s.machine, BlendSetupStateMachine::ATTRIB_ACTIVATEINENTRYSTATE, back);
    s.Start(a);
    EXPECT_TRUE(s.instance->ActivateState("B"));
    // Removes what ActivateState logged, so the comparison below sees only what Rewind does.
    s.log.clear();
    s.machine->Rewind(s.instance);
    EXPECT_EQ(s.Current(), back ? a : b) << back;
    if (back) {
      // The return to A is an ordinary direct switch, which rewinds A. After it, B, the state that
      // was current when Rewind was called, is rewound as well.
      EXPECT_EQ(s.log, (std::vector<std::string>{"B exiting to A", "B exited to A", "rewind A", "A entering from B",
                                                 "A entered from B", "rewind B"}));
    } else {
      // With the attribute off, no state is touched: B stays current and isn't rewound.
      EXPECT_TRUE(s.log.empty());
    }
  }
}

TEST(BlendStateMachine, TheEntryStateIsTheCustomDataInEitherByteOrder) {
  {
    MachineScope s;
    s.State("A", 1.0f);
    StateClip* b = s.State("B", 2.0f);
    s.machine->SetEntryState(b);
    for (const bool big : {false, true}) {
      MCore::MemoryStream out;
      ASSERT_TRUE(s.machine->WriteCustomData(out, big));
      ASSERT_EQ(out.GetFileSize(), 4u);
      // The record is the entry state's child index as four bytes. B is index 1, so the byte
      // holding 1 comes first in little endian and last in big endian.
      EXPECT_EQ(out.GetData()[big ? 3 : 0], 1u);
      BlendSetupStateMachine copy(nullptr, nullptr);
      // Writing leaves the stream position at the end, so it has to go back to the start before
      // the record can be read.
      out.Seek(0);
      ASSERT_TRUE(copy.ReadCustomData(out, 1, big ? 1u : 0u));
      EXPECT_EQ(copy.GetEntryStateIndex(), 1);
      EXPECT_EQ(copy.GetEntryState(), nullptr);  // it has no children
    }
    MCore::MemoryStream shortStream;
    // An empty stream has no index to read, and the call reports that by returning false.
    EXPECT_FALSE(s.machine->ReadCustomData(shortStream, 1, 0));
    // Removing the entry state clears it.
    s.machine->RemoveChildNode(b, true);
    EXPECT_EQ(s.machine->GetEntryState(), nullptr);
    EXPECT_EQ(s.machine->GetEntryStateIndex(), -1);
  }
}

TEST(BlendStateMachine, TheSavedRecordRestoresTheBlendAndDropsStatesThatAreGone) {
  {
    MachineScope s;
    StateClip* a = s.State("A", 1.0f);
    StateClip* b = s.State("B", 3.0f);
    bool go = true;
    BlendSetupDefaultTransition* t = s.Transition(a, b, &go, 1.0f);
    s.Start(a);
    s.Frame();
    BlendSetupUniqueData* record = s.instance->GetUniqueData(s.machine);
    BlendSetupUniqueData* transition = s.instance->GetUniqueData(t);
    // Save with a null buffer writes nothing and returns the size needed. The buffers are sized
    // that way first, and the second call fills them.
    const uint32_t size = record->Save(s.instance, nullptr);
    std::vector<uint8_t> saved(size), savedT(transition->Save(s.instance, nullptr));
    ASSERT_EQ(record->Save(s.instance, saved.data()), size);
    transition->Save(s.instance, savedT.data());
    go = false;
    // The loop is bounded, so if the handover never came the assertion below would fail instead of
    // the test hanging.
    for (int i = 0; i < 10 && s.Current() != b; ++i) {
      s.Frame();
    }
    ASSERT_EQ(s.Current(), b);
    EXPECT_EQ(record->Load(s.instance, saved.data()), size);
    // The machine and the transition each have a record of their own, and both are loaded to get
    // back to the saved moment: A current, the transition active and its weight at 0.25.
    transition->Load(s.instance, savedT.data());
    EXPECT_EQ(s.Current(), a);
    EXPECT_EQ(s.machine->GetActiveTransition(s.instance), t);
    EXPECT_FLOAT_EQ(s.Weight(), 0.25f);
    // The switch is off by now, but conditions only decide whether a transition starts. The
    // restored blend carries on from 0.25 to 0.5, and 1 + (3 - 1) * 0.5 = 2.
    EXPECT_FLOAT_EQ(s.Frame(), 2.0f);  // 1 -> 3 at 0.5

    // A saved target that is no longer a child of the machine is dropped with its transition.
    s.machine->RemoveChildNode(b, false);
    EXPECT_EQ(record->Load(s.instance, saved.data()), size);
    // Load accepts the old bytes and still returns the full size. The check against the machine's
    // present children is complete only after this update.
    s.machine->UpdateUniqueData(s.instance);
    EXPECT_EQ(s.Current(), a);
    EXPECT_FALSE(s.machine->IsTransitioning(s.instance));
    s.setup->GetRootStateMachine()->AddChildNode(b);
  }
}

TEST(BlendStateMachine, APassThroughShowsTheStateItsStateIsEnteredFrom) {
  MachineScope s;
  StateClip* a = s.State("A", 4.0f);
  auto* factory = GetBlendSetupManager()->GetObjectFactory();
  auto* tree = static_cast<BlendTree*>(factory->CreateObjectByTypeString(s.setup, "BlendTree"));
  tree->SetName("T");
  s.machine->AddChildNode(tree);
  auto* final = static_cast<BlendTreeFinalNode*>(factory->CreateObjectByTypeString(s.setup, "BlendTreeFinalNode"));
  auto* pass = static_cast<BlendTreePassThroughNode*>(factory->CreateObjectByTypeString(s.setup, "BlendTreePassThroughNode"));
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->GetType(), 0x38020071u);
  tree->AddChildNode(final);
  tree->AddChildNode(pass);
  tree->SetFinalNode(final);
  final->AddConnection(pass, BlendTreePassThroughNode::OUTPUTPORT_POSE, BlendTreeFinalNode::PORTID_INPUT_POSE);
  bool go = true;
  s.Transition(a, tree, &go, 1.0f);
  s.Start(a);
  // The bind pose is what the pass-through falls back to after the handover, so it is taken here
  // for the comparison at the end.
  Pose bind;
  bind.InitFromActorInstance(s.actor);
  s.Frame();
  ASSERT_TRUE(s.machine->IsTransitioning(s.instance));
  Pose shown;
  // Reads the tree's own pose. The instance's output is the blend of A and the tree, and it
  // wouldn't show which of them supplied the value.
  tree->CopyOutputPose(shown);
  EXPECT_FLOAT_EQ(shown.GetTransform(0).position.x, 4.0f);  // A's pose, while A is still current
  go = false;
  // The blend takes 1 second and its first frame has already run. Frame 4 reaches full weight,
  // frame 5 passes the blend time and frame 6 hands over, so five more frames are enough and the
  // limit of 6 leaves one spare.
  for (int i = 0; i < 6 && s.Current() != tree; ++i) {
    s.Frame();
  }
  ASSERT_EQ(s.Current(), tree);
  // Once the tree is current, no transition leads into it any more, so the pass-through has no
  // source to show and gives the bind pose.
  EXPECT_FLOAT_EQ(s.instance->GetOutputPose().GetTransform(0).position.x, bind.GetTransform(0).position.x);
}

TEST(BlendStateMachine, APassThroughOutsideAStateMachineShowsTheBindPose) {
  KitScope kit;
  Actor* rider = AnimKitSamples::BuildSampleRider();
  GetActorManager()->RegisterActor(rider, 0);
  ActorInstance* actor = GetActorManager()->CreateInstance(rider, 25, true);
  auto* setup = new BlendSetup("tree");
  auto* factory = GetBlendSetupManager()->GetObjectFactory();
  auto* tree = static_cast<BlendTree*>(factory->CreateObjectByTypeString(setup, "BlendTree"));
  // The tree itself is the root here, so the pass-through never has a transition or a previous
  // state to draw from.
  setup->SetRootStateMachine(tree);
  auto* final = static_cast<BlendTreeFinalNode*>(factory->CreateObjectByTypeString(setup, "BlendTreeFinalNode"));
  auto* pass = static_cast<BlendTreePassThroughNode*>(factory->CreateObjectByTypeString(setup, "BlendTreePassThroughNode"));
  tree->AddChildNode(final);
  tree->AddChildNode(pass);
  tree->SetFinalNode(final);
  final->AddConnection(pass, 0, BlendTreeFinalNode::PORTID_INPUT_POSE);
  BlendSetupInstance* instance = BlendSetupInstance::Create(setup, actor, nullptr);
  Pose bind;
  bind.InitFromActorInstance(actor);
  instance->Update(0.1f);
  instance->Evaluate();
  EXPECT_FLOAT_EQ(instance->GetOutputPose().GetTransform(0).position.x, bind.GetTransform(0).position.x);
  EXPECT_FLOAT_EQ(instance->GetOutputPose().GetTransform(0).position.y, bind.GetTransform(0).position.y);
  // There is no MachineScope here, so the same teardown order is kept by hand: instance, actor
  // instance, setup, rider. The kit is declared first and therefore goes last.
  delete instance;
  delete actor;
  delete setup;
  delete rider;
}

TEST(BlendStateMachine, AnExitNodeKeepsShowingItsSourceAndMarksTheExit) {
  MachineScope s;
  StateClip* a = s.State("A", 6.0f);
  auto* exit = static_cast<BlendSetupExitNode*>(
      GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(s.setup, "BlendSetupExitNode"));
  exit->SetName("Exit");
  s.machine->AddChildNode(exit);
  bool go = true;
  s.Transition(a, exit, &go, 0.0f);
  auto* reached = static_cast<BlendSetupStateCondition*>(
      GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(s.setup, "BlendSetupStateCondition"));
  // The condition finds its state by name. Here that is the machine's own name, so the condition
  // watches whether the machine called Root has reached an exit.
  static_cast<MCore::AttributeString*>(reached->GetAttribute(BlendSetupStateCondition::ATTRIB_STATE))->SetValue("Root");
  s.machine->SetName("Root");
  // Has to come after the attribute and the machine's name are set, because the condition takes
  // over a changed attribute in this call.
  reached->OnUpdateAttributes();
  s.Start(a);
  EXPECT_FALSE(reached->TestCondition(s.instance));
  s.Frame();  // starts the transition into the exit
  go = false;
  EXPECT_FLOAT_EQ(s.Frame(), 6.0f);  // handed over: the exit shows A
  EXPECT_EQ(s.Current(), exit);
  EXPECT_EQ(exit->GetSourceState(s.instance), a);
  EXPECT_TRUE(s.machine->HasReachedExitState(s.instance));
  EXPECT_TRUE(reached->TestCondition(s.instance));
  // Entered from no state, it shows the bind pose.
  s.machine->SwitchToState(s.instance, nullptr);
  s.machine->SwitchToState(s.instance, exit);
  Pose bind;
  bind.InitFromActorInstance(s.actor);
  EXPECT_FLOAT_EQ(s.Frame(), bind.GetTransform(0).position.x);
  // The condition was never added to a transition, so nothing else deletes it. It goes before the
  // scope tears down the setup it was created for.
  delete reached;
}

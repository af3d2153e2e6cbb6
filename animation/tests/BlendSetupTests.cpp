// Blend setups built in code from test node types: ports and connections, the default passes over
// the node graph, the container's numbering, the object factory and manager, instances with their
// records, flags, parameters and handlers, saved forms and the recorder, and the kit's start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendSetupDefaultTransition.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupNodeConnection.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionManager.h"
#include "animation/motion/MotionSet.h"
#include "animation/recorder/Recorder.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::KitScope;
using AnimKitSamples::TestNode;
using AnimKitSamples::TestObject;

namespace {

// A setup whose root is a plain test node.
struct SetupScope {
  // Member order matters: a blend setup enters itself in the manager's list when it is
  // constructed, so the kit has to be up first. The setup and root pointers are not freed by this
  // struct.
  KitScope kit;
  BlendSetup* setup = new BlendSetup("test");
  TestNode* root = new TestNode(setup, "RootNode");
  // Making the node the root also renames it: it is created as "RootNode" and is found as "Root"
  // afterwards.
  SetupScope() { setup->SetRootStateMachine(root); }
  // Adds a node under the root. With clip set it has a pose output, and the tests rely on what
  // such a node gives: a duration of 2, one event for each update, and its own object index as the
  // x of its trajectory delta.
  TestNode* Child(const char* name, bool clip = false) {
    auto* n = new TestNode(setup, name, clip);
    root->AddChildNode(n);
    return n;
  }
  // Without an actor the instance still updates and evaluates. The test deletes it, unless it is
  // handed to an actor instance, which then deletes it.
  BlendSetupInstance* Instance(ActorInstance* actor = nullptr) { return BlendSetupInstance::Create(setup, actor, nullptr); }
  // Null when the node has no record in that instance, as for a node added after the instance was
  // made.
  NodeUniqueData* Data(BlendSetupInstance* i, BlendSetupNode* n) { return n->FindUniqueNodeData(i); }
};

// Builds a float parameter with the same text as name and internal name, so a lookup by either one
// finds it. The default value belongs to the settings, and AddParameter hands the settings to the
// setup.
MCore::AttributeSettings* Parameter(const char* name, float value) {
  auto* s = new MCore::AttributeSettings();
  s->SetName(name);
  s->SetInternalName(name);
  s->SetDefaultValue(MCore::CreateAttributeFloat(value));
  return s;
}

}  // namespace

// --- Ports and connections ---------------------------------------------------------------------

TEST(BlendSetupPorts, DuplicateIdsWarnOnceAndLookupsFindTheFirst) {
  SetupScope s;
  TestNode* n = s.Child("N");
  // Going through zero drops the ports the test node was built with, so the three that follow are
  // fresh and the id checks do not meet older ones.
  n->SetNumInputPorts(0);
  n->SetNumInputPorts(3);
  n->SetInputPort("a", 0, MCore::AttributeFloat::TYPE_ID_VALUE, 7);
  // Cleared so that the size check further down counts just the messages of the next call.
  s.kit.messages.clear();
  n->SetInputPort("b", 2, MCore::AttributeInt32::TYPE_ID_VALUE, 7);
  EXPECT_EQ(s.kit.Count("AnimKit::BlendSetupNode::SetInputPort() - There is already a port with the same ID (portID=7 "
                        "existingPort='a' newPort='b' node='TestNode')"),
            1u);
  EXPECT_EQ(s.kit.messages.size(), 1u);
  // The duplicate id only warns and the port is still defined. A lookup by id 7 therefore stops at
  // index 0, while "b" can be found at index 2 by its name.
  EXPECT_EQ(n->FindInputPortIndex(7), 0);
  EXPECT_EQ(n->FindInputPortByName("b"), 2);
  EXPECT_EQ(n->FindInputPortByName("B"), -1);
  EXPECT_EQ(n->GetInputPort(2).compatibleTypes[0], MCore::AttributeInt32::TYPE_ID_VALUE);
  // A fresh port between them: no value, id -1, name id -1.
  EXPECT_EQ(n->GetInputPort(1).value, nullptr);
  EXPECT_EQ(n->GetInputPort(1).portId, 0xFFFFFFFFu);
  EXPECT_EQ(n->GetInputPort(1).nameId, -1);

  // Number ports accept float, int32 and bool sources.
  n->SetInputPortAsNumber("num", 1, 9);
  const BlendSetupNode::Port& p = n->GetInputPort(1);
  // The port's own value is a float, but its list of accepted types starts with the ids of float,
  // int32 and bool and ends at the first 0.
  EXPECT_EQ(p.value->GetType(), MCore::AttributeFloat::TYPE_ID_VALUE);
  EXPECT_EQ(p.compatibleTypes[0], 1u);
  EXPECT_EQ(p.compatibleTypes[1], 2u);
  EXPECT_EQ(p.compatibleTypes[2], 4u);
  EXPECT_EQ(p.compatibleTypes[3], 0u);

  // Redefining an output port as a pose port names it by its own operation.
  Pose pose;
  s.kit.messages.clear();
  // Output port 0 already exists with id 0 under the name "out". Defining the same index again
  // counts as a duplicate id too, so the warning names both.
  n->SetOutputPortAsPose("pose", 0, &pose, 0);
  EXPECT_EQ(s.kit.CountContaining("AnimKit::BlendSetupNode::SetOutputPortAsPose() - There is already a port with the "
                                  "same ID (portID=0 existingPort='out' newPort='pose' node='TestNode')"),
            1u);
  EXPECT_EQ(static_cast<AttributePose*>(n->GetOutputPort(0).value)->GetValue(), &pose);
  // Shrinking to nothing deletes the pose values (the leak checker of the sanitizer build sees
  // any left); growing again yields fresh ports.
  n->SetNumOutputPorts(0);
  // Had shrinking only lowered the count, the old pose value and id would show up again here.
  n->SetNumOutputPorts(2);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(n->GetOutputPort(i).value, nullptr);
    EXPECT_EQ(n->GetOutputPort(i).portId, 0xFFFFFFFFu);
    EXPECT_EQ(n->GetOutputPort(i).nameId, -1);
  }
}

TEST(BlendSetupConnections, RangeChecksRemovalOrderAndPortReferences) {
  SetupScope s;
  TestNode* x = s.Child("X");
  TestNode* y = s.Child("Y");
  TestNode* t = s.Child("T");
  // Three inputs make 0 to 2 the valid target ports. Both rejected calls below must return null
  // and leave neither a connection in the list nor a reference at a port.
  t->SetNumInputPorts(3);
  EXPECT_EQ(t->AddConnection(x, 1, 0), nullptr);  // x has one output
  EXPECT_EQ(t->AddConnection(x, 0, 3), nullptr);
  EXPECT_EQ(t->GetNumConnections(), 0u);
  EXPECT_EQ(t->GetInputPort(0).connection, nullptr);

  BlendSetupNodeConnection* k1 = t->AddConnection(x, 0, 0);
  BlendSetupNodeConnection* k2 = t->AddConnection(y, 0, 1);
  BlendSetupNodeConnection* k3 = t->AddConnection(x, 0, 2);
  ASSERT_TRUE(k1 && k2 && k3);
  // Ids are handed out one after another, and the two rejected calls above do not matter here,
  // since k1 and k2 were made back to back.
  EXPECT_EQ(k2->GetId(), k1->GetId() + 1);
  EXPECT_EQ(x->GetOutputPort(0).connection, k3);  // the most recent one from it
  EXPECT_EQ(t->GetInputNumberAsFloat(1), 0.0f);
  // Remembered because removal by source only unhooks connections. After that call the node no
  // longer knows them and these pointers are what is left to free them by.
  std::vector<BlendSetupNodeConnection*> removed{k1, k3};

  MCore::Array<BlendSetupNodeConnection*> out;
  MCore::Array<BlendSetupNode*> targets;
  // The two arrays run in parallel: the connection at an index leads into the target at the same
  // index. x feeds t twice, so t is listed once for each connection.
  x->GetOutgoingConnections(out, targets);
  ASSERT_EQ(out.GetLength(), 2u);
  EXPECT_EQ(targets[0], t);

  // k1 and k3 go while k2, which sat between them in the list, stays. The references at inputs 0
  // and 2 and at x's output have to be cleared as well, or they would point at connections the
  // node no longer holds.
  t->RemoveConnectionsFrom(x);
  ASSERT_EQ(t->GetNumConnections(), 1u);
  EXPECT_EQ(t->GetConnection(0), k2);
  EXPECT_EQ(t->GetInputPort(0).connection, nullptr);
  EXPECT_EQ(t->GetInputPort(2).connection, nullptr);
  EXPECT_EQ(x->GetOutputPort(0).connection, nullptr);
  EXPECT_EQ(t->GetInputPort(1).connection, k2);
  // Not deleted: they are still ours to free.
  EXPECT_EQ(k1->GetSourceNode(), x);
  for (BlendSetupNodeConnection* c : removed) {
    delete c;
  }
  // An id that matches nothing gives false and changes nothing.
  EXPECT_FALSE(t->RemoveConnectionsById(12345, true));
  EXPECT_TRUE(t->RemoveConnection(y, 0, 1));
  EXPECT_EQ(t->GetNumConnections(), 0u);
  // A node without connections counts as valid.
  EXPECT_TRUE(t->CheckIfAllConnectionsValid());
}

// The connection found at an input is the first one made into it that is still there, and the
// connected-input bits name the inputs that have one, whatever was added, removed or reordered since.
TEST(BlendSetupConnections, TheConnectionAtAnInputFollowsEveryChangeOfTheConnections) {
  SetupScope s;
  TestNode* x = s.Child("X");
  TestNode* y = s.Child("Y");
  TestNode* z = s.Child("Z");
  TestNode* t = s.Child("T");
  t->SetNumInputPorts(3);
  EXPECT_EQ(t->FindConnectionAtInputPort(0), nullptr);
  EXPECT_EQ(t->GetConnectedInputMask(), 0u);
  BlendSetupNodeConnection* x0 = t->AddConnection(x, 0, 0);
  BlendSetupNodeConnection* y0 = t->AddConnection(y, 0, 0);  // a second one into the same input
  BlendSetupNodeConnection* z2 = t->AddConnection(z, 0, 2);
  ASSERT_TRUE(x0 && y0 && z2);
  EXPECT_EQ(t->FindConnectionAtInputPort(0), x0);
  EXPECT_EQ(t->FindConnectionAtInputPort(1), nullptr);
  EXPECT_EQ(t->FindConnectionAtInputPort(2), z2);
  EXPECT_EQ(t->FindConnectionAtInputPort(3), nullptr);
  // Connections keep their ports in 16 bits. Cut to that width 0x10000 would become 0 and wrongly
  // find x0, so the range check has to come before any narrowing.
  EXPECT_EQ(t->FindConnectionAtInputPort(0x10000u), nullptr);
  // Inputs 0 and 2 are connected, which sets bits 0 and 2. The second connection into input 0 adds
  // nothing to the mask.
  EXPECT_EQ(t->GetConnectedInputMask(), 0b101u);

  // The first one gone, the second takes the input.
  EXPECT_TRUE(t->RemoveConnection(x0, true));
  // Input 0 keeps its bit as long as one connection into it is left.
  EXPECT_EQ(t->FindConnectionAtInputPort(0), y0);
  EXPECT_EQ(t->GetConnectedInputMask(), 0b101u);
  // Removing by source moves the last connection into the freed place: z's goes, x's new one
  // into input 2 is then the first there.
  BlendSetupNodeConnection* x2 = t->AddConnection(x, 0, 2);
  // z2 leaves and x2, last in the list, moves into its place. Anything that remembers a connection
  // by its position has to be renewed after such a move.
  t->RemoveConnectionsFrom(z);
  // Removal by source does not delete, so z2 is freed here, after the node has let go of it.
  delete z2;
  EXPECT_EQ(t->FindConnectionAtInputPort(2), x2);
  EXPECT_EQ(t->FindConnectionAtInputPort(0), y0);
  EXPECT_TRUE(t->RemoveConnectionsById(y0->GetId(), true));
  // y0 was the last connection into input 0, so the lookup gives null and bit 0 goes, while input
  // 2 is untouched.
  EXPECT_EQ(t->FindConnectionAtInputPort(0), nullptr);
  EXPECT_TRUE(t->HasConnectionAtInputPort(2));
  EXPECT_EQ(t->GetConnectedInputMask(), 0b100u);
  t->RemoveAllConnections();
  EXPECT_FALSE(t->HasConnectionAtInputPort(2));
  EXPECT_EQ(t->GetConnectedInputMask(), 0u);
  // A source node deleted with its parent's child list drops its connections into its siblings.
  t->AddConnection(y, 0, 1);
  EXPECT_EQ(t->GetConnectedInputMask(), 0b10u);
  // Deleting y must also clear what t found at input 1, or the lookup would return a connection
  // whose source is gone.
  s.root->RemoveChildNode(y, true);
  EXPECT_EQ(t->FindConnectionAtInputPort(1), nullptr);
  EXPECT_EQ(t->GetConnectedInputMask(), 0u);
}

TEST(BlendSetupConnections, ValidityAndIds) {
  KitScope kit;
  BlendSetupNodeConnection a;
  BlendSetupNodeConnection b;
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(b.GetId(), a.GetId() + 1);  // the default form uses up an id too
  auto* node = reinterpret_cast<BlendSetupNode*>(&a);  // only compared, never used
  struct Case {
    BlendSetupNode* source;
    uint16_t sourcePort;
    uint16_t targetPort;
    bool valid;
  };
  // A connection is valid when it has a source and neither port is 0xFFFF. That value marks a port
  // as unset, and 0xFFFE is still an ordinary port number.
  for (const Case& c : {Case{node, 0, 0, true}, Case{node, 0xFFFE, 0xFFFE, true}, Case{node, 0xFFFF, 0, false},
                        Case{node, 0, 0xFFFF, false}, Case{nullptr, 0, 0, false}}) {
    BlendSetupConnection k(c.source, c.sourcePort, c.targetPort);
    EXPECT_EQ(k.IsValid(), c.valid) << c.sourcePort << " " << c.targetPort;
  }
}

TEST(BlendSetupPorts, NumbersReadFromTheFeedingOutput) {
  SetupScope s;
  TestNode* reader = s.Child("R");
  struct Case {
    MCore::Attribute* value;
    float asFloat;
    bool asBool;
  };
  // The bool reading of a float allows a small tolerance around zero: 0.0000005 reads as false
  // although the float reading returns it unchanged. Only the magnitude counts, so -0.5 is true.
  const std::vector<Case> cases = {
      {MCore::CreateAttributeFloat(0.0000005f), 0.0000005f, false},
      {MCore::CreateAttributeFloat(-0.5f), -0.5f, true},
      {MCore::CreateAttributeInt32(2), 2.0f, true},
      {MCore::CreateAttributeInt32(0), 0.0f, false},
      {MCore::CreateAttributeBool(true), 1.0f, true},
      {MCore::CreateAttributeString("1"), 0.0f, false},  // another type reads as nothing
  };
  for (const Case& c : cases) {
    TestNode* source = s.Child("S");
    // The port owns its value, so the one made with the node is freed before the case's value
    // takes its place.
    delete source->GetOutputPort(0).value;
    source->GetOutputPort(0).value = c.value;
    // Drops the connection of the case before, since the first connection into an input is the one
    // that is read.
    reader->RemoveAllConnections();
    ASSERT_NE(reader->AddConnection(source, 0, 1), nullptr);
    EXPECT_FLOAT_EQ(reader->GetInputNumberAsFloat(1), c.asFloat) << c.value->GetTypeString();
    EXPECT_EQ(reader->GetInputNumberAsBool(1), c.asBool) << c.value->GetTypeString();
    // The input hands out the source's own attribute by pointer and not a copy, so a change at the
    // source is visible to the reader at once.
    EXPECT_EQ(reader->GetInputValue(1), c.value);
  }
  EXPECT_FALSE(reader->GetInputNumberAsBool(0));  // unconnected
  EXPECT_EQ(reader->GetInputValue(0), nullptr);
}

// --- Passes ------------------------------------------------------------------------------------

TEST(BlendSetupPasses, ANodeFeedingTwoOthersRunsOncePerFrame) {
  SetupScope s;
  TestNode* shared = s.Child("Shared", true);
  TestNode* a = s.Child("A");
  TestNode* b = s.Child("B");
  // A and B both read Shared and the root reads A and B, so every pass reaches Shared along two
  // paths.
  a->AddConnection(shared, 0, 0);
  b->AddConnection(shared, 0, 0);
  s.root->AddConnection(a, 0, 0);
  s.root->AddConnection(b, 0, 1);
  BlendSetupInstance* i = s.Instance();
  ASSERT_NE(i, nullptr);
  for (int frame = 1; frame <= 3; ++frame) {
    i->Update(0.1f);
    i->Evaluate();
    // By the third frame Shared has been asked six times and has run three times. The first call
    // in a frame sets its flag, and the second sees the flag and returns.
    EXPECT_EQ(shared->updates, 2 * frame);  // asked twice
    EXPECT_EQ(shared->updateRuns, frame);   // ran once
    EXPECT_EQ(shared->outputs, 2 * frame);
    EXPECT_EQ(shared->outputRuns, frame);
    EXPECT_EQ(shared->postRuns, frame);
  }
  // Three frames of 0.1 give 0.3. Advancing on both calls of a frame would give 0.6.
  EXPECT_FLOAT_EQ(s.Data(i, shared)->GetCurrentPlayTime(), 0.3f);
  MCore::Array<BlendSetupNode*> active;
  i->CollectActiveNodes(active);
  // The root, A, B and Shared: a node reached twice is listed once.
  EXPECT_EQ(active.GetLength(), 4u);
  i->CollectActiveNodes(active, TestNode::kClipType);
  // The array still held four nodes from the call before, so collecting has to empty it first. The
  // type filter then leaves the one clip node.
  ASSERT_EQ(active.GetLength(), 1u);
  EXPECT_EQ(active[0], shared);
  delete i;
}

TEST(BlendSetupPasses, AConnectionCycleEndsThroughTheFlagTest) {
  SetupScope s;
  TestNode* a = s.Child("A", true);
  TestNode* b = s.Child("B");
  // A reads B and B reads A. A pass ends only if a node sets its flag before it goes on to its
  // inputs; set afterwards, the two would call each other without end.
  a->AddConnection(b, 0, 0);
  b->AddConnection(a, 0, 0);
  s.root->AddConnection(b, 0, 0);
  BlendSetupInstance* i = s.Instance();
  i->Update(0.5f);
  i->Evaluate();
  EXPECT_EQ(a->updateRuns, 1);
  EXPECT_EQ(b->outputRuns, 1);
  // The sync marking walks the cycle once.
  b->SetUniqueDataFlagsRecursive(i, BlendSetupObject::FLAG_SYNCED, true);
  // Starting at B, the walk marks B, then A, then comes back to B, finds the bit already set and
  // stops.
  EXPECT_TRUE(i->GetIsObjectFlagEnabled(a, BlendSetupObject::FLAG_SYNCED));
  b->SetUniqueDataFlagsRecursive(i, BlendSetupObject::FLAG_SYNCED, false);
  EXPECT_FALSE(i->GetIsObjectFlagEnabled(a, BlendSetupObject::FLAG_SYNCED));
  delete i;
}

TEST(BlendSetupPasses, TheSyncMarkingStopsAtANodeWhoseBitsAlreadyMatch) {
  constexpr uint32_t kSynced = BlendSetupObject::FLAG_SYNCED;
  constexpr uint32_t kBoth = BlendSetupObject::FLAG_SYNCED | BlendSetupObject::FLAG_RESYNC;
  struct Case {
    const char* label;
    // The flag words of both nodes before the walk. The source's result shows whether the walk
    // went past the top.
    uint32_t topBefore, sourceBefore;  // the walk starts at the top, which reads the source
    uint32_t mask;
    bool enable;
    uint32_t topAfter, sourceAfter;
  };
  // When setting, the walk stops at a node that already has every bit of the mask; when clearing,
  // at one that has none of them. In the third case the top has one bit of two, so it gets the
  // other and the source gets both. In the last case one bit is still set, so both nodes are
  // cleared.
  const std::vector<Case> cases = {
      {"marks the whole chain", 0, 0, kSynced, true, kSynced, kSynced},
      {"a marked top stops the walk", kSynced, 0, kSynced, true, kSynced, 0},
      {"one bit of two set does not stop it", kSynced, 0, kBoth, true, kBoth, kBoth},
      {"clears the whole chain", kSynced, kSynced, kSynced, false, 0, 0},
      {"a clear top stops the clearing", 0, kSynced, kSynced, false, 0, kSynced},
      {"one bit of two still set is cleared", kSynced, kBoth, kBoth, false, 0, 0},
  };
  for (const Case& c : cases) {
    SetupScope s;
    TestNode* source = s.Child("Source");
    TestNode* top = s.Child("Top");
    top->AddConnection(source, 0, 0);
    BlendSetupInstance* i = s.Instance();
    i->SetObjectFlags(top, c.topBefore);
    // The words are written directly, so the tested call is the only walk and starts from exactly
    // the state in the table.
    i->SetObjectFlags(source, c.sourceBefore);
    top->SetUniqueDataFlagsRecursive(i, c.mask, c.enable);
    EXPECT_EQ(i->GetObjectFlags(top), c.topAfter) << c.label;
    EXPECT_EQ(i->GetObjectFlags(source), c.sourceAfter) << c.label;
    delete i;
  }
  // A node without a flag word in the instance counts as clear: marking walks on to its sources,
  // clearing stops at it.
  SetupScope s;
  TestNode* source = s.Child("Source");
  // Created without a setup, so no instance has a flag word for it, yet its connection leads to a
  // node that has one.
  TestNode outside(nullptr, "Outside");
  outside.AddConnection(source, 0, 0);
  BlendSetupInstance* i = s.Instance();
  outside.SetUniqueDataFlagsRecursive(i, kSynced, true);
  EXPECT_EQ(i->GetObjectFlags(source), kSynced);
  outside.SetUniqueDataFlagsRecursive(i, kSynced, false);
  // Still set from the marking above: the clearing ended at the outside node and did not get to
  // the source.
  EXPECT_EQ(i->GetObjectFlags(source), kSynced);
  // An empty mask stops the walk at such a node too: looped onto itself, it would recurse for ever.
  TestNode looped(nullptr, "Looped");
  looped.AddConnection(&looped, 0, 0);
  looped.SetUniqueDataFlagsRecursive(i, 0, true);
  delete i;
}

TEST(BlendSetupPasses, AZeroFrameRunsEveryPassAndTriggersTheEventsAgain) {
  SetupScope s;
  TestNode* clip = s.Child("Clip", true);
  s.root->AddConnection(clip, 0, 0);
  // Counts events as the event manager passes them on, so the count covers the whole way from the
  // clip's buffer to the handlers.
  struct Counter : EventHandler {
    int events = 0;
    void OnEvent(const EventInfo&) override { ++events; }
  };
  auto* counter = new Counter();
  // The handler is left to the event manager from here on; the test does not delete it.
  GetEventManager()->AddEventHandler(counter);
  BlendSetupInstance* i = s.Instance();
  i->Update(0.25f);
  i->Update(0.0f);
  // A zero time step is not a reason to skip a frame: the flags are reset and the passes run
  // again, and just the clocks stand still.
  EXPECT_EQ(clip->updateRuns, 2);
  EXPECT_EQ(clip->postRuns, 2);
  EXPECT_FLOAT_EQ(s.Data(i, clip)->GetCurrentPlayTime(), 0.25f);  // times stay
  EXPECT_EQ(counter->events, 2);
  const uint32_t passes = BlendSetupObject::FLAG_UPDATE | BlendSetupObject::FLAG_TOPDOWNUPDATE |
                          BlendSetupObject::FLAG_POSTUPDATE | BlendSetupObject::FLAG_MOTIONEXTRACTION;
  // Each pass leaves its bit in the node's flag word until the next update. The word may hold
  // other bits too, so it is masked before the comparison.
  EXPECT_EQ(i->GetObjectFlags(s.root) & passes, passes);
  delete i;
}

TEST(BlendSetupPasses, FramesAfterTheFirstAllocateNothing) {
  SetupScope s;
  TestNode* shared = s.Child("Shared", true);
  TestNode* a = s.Child("A");
  a->AddConnection(shared, 0, 0);
  s.root->AddConnection(a, 0, 1);
  s.root->AddConnection(shared, 0, 0);
  BlendSetupInstance* i = s.Instance();
  // Sums the allocation counts of every category a 16-bit number can name. The loop counter is
  // wider on purpose: a 16-bit one would wrap at 0xFFFF and the loop would not end.
  auto allocations = [] {
    uint64_t n = 0;
    for (uint32_t c = 0; c <= 0xFFFF; ++c) {
      n += MCore::GetCategoryStats(static_cast<uint16_t>(c)).totalAllocations;
    }
    return n;
  };
  // The first frame may still grow event buffers and other storage, so the count to compare with
  // is taken after it.
  i->Update(0.1f);
  i->Evaluate();
  const uint64_t before = allocations();
  for (int frame = 0; frame < 5; ++frame) {
    i->Update(0.1f);
    i->Evaluate();
  }
  EXPECT_EQ(allocations(), before);
  // The root's buffer still holds the clip's one event after six frames. It is refilled each frame
  // and does not pile up, and the frames measured did carry events.
  EXPECT_EQ(s.Data(i, s.root)->GetEventBuffer().GetNumEvents(), 1u);
  delete i;
}

TEST(BlendSetupPasses, DefaultPassesTakeOverFromInputZeroAsOrdered) {
  // Which input's timing, events and delta the root takes: the last pose input entering port 0,
  // else the first connection's source when it has a pose, else none.
  struct Case {
    const char* label;
    std::vector<std::pair<bool, uint32_t>> inputs;  // (source has a pose, target port), in order
    int takenFrom;                                  // index into inputs, -1 for none
    int removed = -1;                               // an input whose connection goes again
  };
  // The fifth and sixth cases take a connection away again, so a choice remembered when the
  // connections were made would be out of date. In the sixth the first connection that remains
  // leads to a source without a pose, so nothing is taken over.
  const std::vector<Case> cases = {
      {"port 0 wins over an earlier port 1", {{true, 1}, {true, 0}}, 1},
      {"last of two on port 0", {{true, 0}, {true, 0}}, 1},
      {"no pose on port 0: the first connection", {{true, 1}, {false, 0}}, 0},
      {"first connection without pose", {{false, 1}, {true, 1}}, -1},
      {"the last on port 0 removed: the one before it", {{true, 0}, {true, 0}}, 0, 1},
      {"the pose on port 0 removed: none", {{false, 1}, {true, 0}}, -1, 1},
  };
  for (const Case& c : cases) {
    SetupScope s;
    std::vector<TestNode*> sources;
    for (size_t k = 0; k < c.inputs.size(); ++k) {
      // The inputs share the name "In", so the checks tell them apart by pointer and by object
      // index.
      TestNode* n = s.Child("In", c.inputs[k].first);
      sources.push_back(n);
      s.root->AddConnection(n, 0, c.inputs[k].second);
    }
    if (c.removed >= 0) {
      const size_t r = static_cast<size_t>(c.removed);
      // Done before the instance exists, so the update only ever sees the connections that are
      // left.
      ASSERT_TRUE(s.root->RemoveConnection(sources[r], 0, c.inputs[r].second)) << c.label;
    }
    BlendSetupInstance* i = s.Instance();
    for (size_t k = 0; k < sources.size(); ++k) {
      s.Data(i, sources[k])->SetPlaySpeed(1.0f + static_cast<float>(k));  // distinct clocks
    }
    s.Data(i, s.root)->SetPlaySpeed(1.0f);
    i->Update(0.5f);
    const NodeUniqueData* root = s.Data(i, s.root);
    if (c.takenFrom < 0) {
      // With no input to take over from, the root's time stays at 0, its event buffer is empty and
      // its delta does not move.
      EXPECT_FLOAT_EQ(root->GetCurrentPlayTime(), 0.0f) << c.label;
      EXPECT_EQ(root->GetEventBuffer().GetNumEvents(), 0u) << c.label;
      EXPECT_FLOAT_EQ(root->GetTrajectoryDelta().position.x, 0.0f) << c.label;
    } else {
      TestNode* from = sources[static_cast<size_t>(c.takenFrom)];
      EXPECT_FLOAT_EQ(root->GetCurrentPlayTime(), s.Data(i, from)->GetCurrentPlayTime()) << c.label;
      EXPECT_FLOAT_EQ(root->GetDuration(), 2.0f) << c.label;
      ASSERT_EQ(root->GetEventBuffer().GetNumEvents(), 1u) << c.label;
      // The emitter names the input directly, and the x of the delta is that input's object index,
      // so both identify the source even where times happen to agree.
      EXPECT_EQ(root->GetEventBuffer().GetEvent(0).emitter, from) << c.label;
      EXPECT_FLOAT_EQ(root->GetTrajectoryDelta().position.x, static_cast<float>(from->GetObjectIndex())) << c.label;
    }
    // Top-down: every input runs at the root's speed and carries its global weight.
    for (TestNode* n : sources) {
      EXPECT_FLOAT_EQ(s.Data(i, n)->GetLocalWeight(), 1.0f) << c.label;
      EXPECT_FLOAT_EQ(s.Data(i, n)->GetGlobalWeight(), root->GetGlobalWeight()) << c.label;
    }
    delete i;
  }
}

TEST(BlendSetupPasses, AFollowerMarkedSyncedIsPlacedAtItsLeadersRelativeTime) {
  SetupScope s;
  TestNode* follower = s.Child("Follower", true);
  s.root->AddConnection(follower, 0, 0);
  BlendSetupInstance* i = s.Instance();
  // A zero-time update runs all the passes once, which gives the follower its duration of 2 before
  // the leader's values are set by hand.
  i->Update(0.0f);
  NodeUniqueData* leader = s.Data(i, s.root);
  leader->SetDuration(4.0f);
  leader->SetCurrentPlayTime(1.0f);
  leader->SetPlaySpeed(2.0f);
  i->EnableObjectFlags(follower, BlendSetupObject::FLAG_SYNCED);
  // The update above left the root's top-down flag set, and with it the pass would return at once.
  // Clearing it lets the direct call below run.
  i->DisableObjectFlags(s.root, BlendSetupObject::FLAG_TOPDOWNUPDATE);
  s.root->TopDownUpdate(i, 0.0f);
  // Duration 2 against 4: half the speed, a quarter of the way through.
  EXPECT_FLOAT_EQ(s.Data(i, follower)->GetPlaySpeed(), 1.0f);
  // The leader is at 1 of 4, a quarter of the way, and a quarter of the follower's 2 is 0.5. Its
  // speed follows from the durations: 2 * 2 / 4 = 1.
  EXPECT_FLOAT_EQ(s.Data(i, follower)->GetCurrentPlayTime(), 0.5f);
  // Syncing changes the follower and leaves the leader's speed alone.
  EXPECT_FLOAT_EQ(leader->GetPlaySpeed(), 2.0f);
  delete i;
}

// Checks syncing by markers, where the follower is placed in the segment with the same pair of ids
// as the leader's, at the same fraction of it, and its speed is scaled by the ratio of the two
// segment lengths. Without such a pair it is left as it was.
TEST(BlendSetupPasses, AFollowerWithSyncKeysFollowsItsLeaderSegmentBySegment) {
  struct Case {
    const char* label;
    float leaderTime;
    std::vector<std::pair<int32_t, float>> followerKeys;
    float expectedTime;   // -1: untouched
    float expectedSpeed;  // leader speed 1
    int32_t expectedIndex;
  };
  // In the first case the leader is at 0.25, halfway through its 7 to 9 segment of length 0.5. The
  // follower's segment runs from 0 to 1, so it goes to 0.5 at speed 1 / 0.5 = 2. In the wrap case
  // the leader's segment is 1.0 - 0.5 = 0.5 long and the follower's 2.0 - 1.0 = 1.0, again giving
  // speed 2, and the start of that segment is 1.0.
  const std::vector<Case> cases = {
      {"matching segment", 0.25f, {{7, 0.0f}, {9, 1.0f}}, 0.5f, 2.0f, 0},
      // At the last key the leader is in the wrap segment (9 -> 7): the follower's is 1.0 .. 2.0 + 0.
      {"wrap segment", 0.5f, {{7, 0.0f}, {9, 1.0f}}, 1.0f, 2.0f, 1},
      {"no matching pair", 0.25f, {{3, 0.0f}, {4, 1.0f}}, -1.0f, 1.0f, -1},
  };
  for (const Case& c : cases) {
    SetupScope s;
    TestNode* follower = s.Child("Follower", true);
    s.root->AddConnection(follower, 0, 0);
    BlendSetupInstance* i = s.Instance();
    i->Update(0.0f);
    NodeUniqueData* leader = s.Data(i, s.root);
    NodeUniqueData* f = s.Data(i, follower);
    // The root may have taken over sync keys in the update above, so its track is emptied before
    // the two keys of this test go in.
    leader->GetSyncTrack().Clear();
    leader->GetSyncTrack().AddMarker(7, 0.0f);
    leader->GetSyncTrack().AddMarker(9, 0.5f);
    leader->GetSyncTrack().SetDuration(1.0f);
    leader->SetDuration(1.0f);
    leader->SetCurrentPlayTime(c.leaderTime);
    leader->SetPlaySpeed(1.0f);
    for (const auto& [id, time] : c.followerKeys) {
      f->GetSyncTrack().AddMarker(id, time);
    }
    f->GetSyncTrack().SetDuration(2.0f);
    // A starting time that none of the synced cases expects, so a follower that was not moved can
    // be told from one that was.
    f->SetCurrentPlayTime(0.125f);
    f->SetPlaySpeed(1.0f);
    i->EnableObjectFlags(follower, BlendSetupObject::FLAG_SYNCED);
    // As in the test above, the pass runs only while its flag is clear.
    i->DisableObjectFlags(s.root, BlendSetupObject::FLAG_TOPDOWNUPDATE);
    s.root->TopDownUpdate(i, 0.0f);
    // An expected time of -1 means that the follower must still be at its starting time of 0.125.
    EXPECT_FLOAT_EQ(f->GetCurrentPlayTime(), c.expectedTime < 0.0f ? 0.125f : c.expectedTime) << c.label;
    EXPECT_FLOAT_EQ(f->GetPlaySpeed(), c.expectedSpeed) << c.label;
    EXPECT_EQ(f->GetSyncIndex(), c.expectedIndex) << c.label;
    delete i;
  }
}

// --- Container ---------------------------------------------------------------------------------

TEST(BlendSetupContainer, RemovingAnObjectRenumbersAndShrinksEveryInstance) {
  SetupScope s;  // the root is object 0
  std::vector<TestNode*> nodes;
  for (const char* name : {"A", "B", "C", "D"}) {
    nodes.push_back(s.Child(name));
  }
  nodes[2]->AddConnection(nodes[1], 0, 0);
  s.root->AddConnection(nodes[1], 0, 1);
  BlendSetupInstance* first = s.Instance();
  BlendSetupInstance* second = s.Instance();
  // Kept to show that the record itself moves to the new slot. A record made anew would lose the
  // node's times and weights.
  NodeUniqueData* dRecord = s.Data(first, nodes[3]);
  // One slot for the root and one for each of the four children.
  ASSERT_EQ(first->GetNumUniqueDataSlots(), 5u);
  // B is object 2. C moves from 3 to 2 and D from 4 to 3, and every instance has to close the same
  // gap, because records and flag words are found by object index.
  s.root->RemoveChildNode(nodes[1], true);  // the third object
  EXPECT_EQ(nodes[2]->GetObjectIndex(), 2);
  EXPECT_EQ(nodes[3]->GetObjectIndex(), 3);
  EXPECT_EQ(nodes[3]->GetNodeIndex(), 3);
  EXPECT_EQ(s.setup->GetNumObjects(), 4u);
  // What it fed lost those connections instead of keeping a source that is gone.
  EXPECT_EQ(nodes[2]->GetNumConnections(), 0u);
  EXPECT_EQ(s.root->GetNumConnections(), 0u);
  for (BlendSetupInstance* i : {first, second}) {
    // Both instances shrink, not just the one used most recently, and the flag words go along with
    // the records.
    EXPECT_EQ(i->GetNumUniqueDataSlots(), 4u);
    EXPECT_EQ(i->GetNumFlagWords(), 4u);
  }
  EXPECT_EQ(s.Data(first, nodes[3]), dRecord);  // each record still sits at its object
  EXPECT_EQ(dRecord->GetObject(), nodes[3]);
  // An object made after the instances gets a slot in each.
  TestNode* late = s.Child("Late");
  EXPECT_EQ(second->GetNumUniqueDataSlots(), 5u);
  // The new slot starts out empty. The record is made when the node's own UpdateUniqueData runs
  // for that instance, as below.
  EXPECT_EQ(s.Data(second, late), nullptr);
  late->UpdateUniqueData(second);
  EXPECT_NE(s.Data(second, late), nullptr);
  delete first;
  delete second;
}

TEST(BlendSetupContainer, NamesRootAndGroups) {
  SetupScope s;
  EXPECT_STREQ(s.root->GetName(), "Root");
  EXPECT_EQ(s.setup->FindNodeByName("Root"), s.root);
  TestNode* p0 = s.Child("P0");
  s.Child("P1");
  // P0 and P1 are in use, so the first free number is 2. Names in the excluded list count as used
  // as well, which leads to P3 next.
  EXPECT_STREQ(s.setup->GenerateUniqueNodeName("P").AsChar(), "P2");
  MCore::Array<MCore::String> excluded;
  excluded.Add(MCore::String("P2"));
  EXPECT_STREQ(s.setup->GenerateUniqueNodeName("P", &excluded).AsChar(), "P3");
  // P0 and P1 are counted and the root is not.
  EXPECT_EQ(s.setup->GetNumNodes(), 2u);

  auto* group = new BlendSetupNodeGroup("legs");
  // The group stores name ids, not node pointers, and adding the same id twice keeps one entry.
  group->AddNode(p0->GetNameId());
  group->AddNode(p0->GetNameId());
  EXPECT_EQ(group->GetNumNodes(), 1u);
  // The two constructors start from different colours: the first component is 0 with a name given
  // and 1 without.
  EXPECT_EQ(group->GetColor()[0], 0.0f);
  EXPECT_EQ(BlendSetupNodeGroup().GetColor()[0], 1.0f);
  s.setup->AddNodeGroup(group);
  EXPECT_EQ(s.setup->FindNodeGroupForNode(p0), group);
  // Removing the node takes its entry out of the group, but the now empty group stays in the
  // setup.
  s.root->RemoveChildNode(p0, true);
  EXPECT_EQ(group->GetNumNodes(), 0u);
  EXPECT_EQ(s.setup->FindNodeGroupByName("legs"), group);

  s.setup->AddParameter(Parameter("speed", 1.0f));
  s.setup->AddParameter(Parameter("lean", 0.0f));
  // Parameters are numbered in the order they were added and are matched by exact case.
  EXPECT_EQ(s.setup->FindParameterIndex("lean"), 1);
  EXPECT_EQ(s.setup->FindParameterIndex("Lean"), -1);
  EXPECT_FALSE(s.setup->RemoveParameter("none", true));
  EXPECT_TRUE(s.setup->RemoveParameter("speed", true));
  // Removing "speed" moves "lean" from 1 to 0, so a parameter index must not be kept across a
  // removal.
  EXPECT_EQ(s.setup->FindParameterIndex("lean"), 0);
}

// --- Factory and manager -----------------------------------------------------------------------

TEST(BlendSetupFactory, TheKitRegistersItsThirtyFiveTypesInTableOrder) {
  KitScope kit;
  BlendSetupObjectFactory* factory = GetBlendSetupManager()->GetObjectFactory();
  struct Row {
    uint32_t id;
    uint32_t kind;
    const char* type;
    const char* palette;
  };
  // The position of a row is the index the type must have in the factory. Adding, dropping or
  // moving a registration means changing this table and the count checked below together.
  const Row rows[] = {
      {0x5, 1, "BlendSetupStateMachine", "State Machine"},
      {0x6, 1, "BlendTree", "Blend Tree"},
      {0x1, 1, "BlendTreeFinalNode", "Final Output"},
      {0x2, 1, "BlendTreeMotionNode", "Motion"},
      {0x4, 1, "BlendTreeBlend2Node", "Blend Two"},
      {0x13, 1, "BlendTreeBlendNNode", "Blend N"},
      {0x7, 1, "BlendSetupParameterNode", "Parameters"},
      {0x8, 1, "BlendTreeFloatMath1Node", "Float Math1"},
      {0x9, 1, "BlendTreeFloatMath2Node", "Float Math2"},
      {0x10, 1, "BlendTreeFloatConditionNode", "Float Condition"},
      {0x12, 1, "BlendTreeFloatSwitchNode", "Float Switch"},
      {0x11, 1, "BlendTreeBoolLogicNode", "Bool Logic"},
      {0x14, 1, "BlendTreePoseSwitchNode", "Pose Switch"},
      {0x16, 1, "BlendTreeMaskNode", "Pose Mask"},
      {0x17, 1, "BlendTreeBindPoseNode", "Bind Pose"},
      {0x18, 1, "BlendTreeMotionFrameNode", "Motion Frame"},
      {0x20, 1, "BlendTreeVector3Math1Node", "Vector3 Math1"},
      {0x21, 1, "BlendTreeVector3Math2Node", "Vector3 Math2"},
      {0x456, 1, "BlendTreeSmoothingNode", "Smoothing"},
      {0x2094017, 1, "BlendTreeRangeRemapperNode", "Range Remapper"},
      {0x32521069, 1, "BlendSetupExitNode", "Exit Node"},
      {0x38020071, 1, "BlendTreePassThroughNode", "Pass Through"},
      {0x38427080, 1, "BlendTreeDirectionToWeightNode", "Direction To Weight"},
      {0xA0A, 1, "BlendSetupReferenceNode", "Reference"},
      {0x1286, 1, "BlendTreeTwoLinkIKNode", "TwoLink IK"},
      {0x40360, 1, "BlendTreeLookAtNode", "LookAt"},
      {0x2253, 1, "BlendTreeFootPlantIKNode", "FootPlant IK"},
      {0x12345, 1, "BlendTreeTransformNode", "Transform"},
      {0x12346, 1, "BlendTreeAccumTransformNode", "AccumTransform"},
      {0x1000, 2, "BlendSetupDefaultTransition", "Transition"},
      {0x2000, 3, "BlendSetupParameterCondition", "Parameter Condition"},
      {0x2001, 3, "BlendSetupMotionCondition", "Motion Condition"},
      {0x9502005, 3, "BlendSetupStateCondition", "State Condition"},
      {0x5210, 3, "BlendSetupTimeCondition", "Time Condition"},
      {0x29610, 3, "BlendSetupPlayTimeCondition", "Play Time Condition"},
  };
  // Ends the test on a wrong count, before the loop compares rows with positions that no longer
  // match.
  ASSERT_EQ(factory->GetNumRegisteredObjects(), 35u);
  BlendSetup setup("all");
  for (uint32_t i = 0; i < 35; ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(factory->FindRegisteredObjectIndex(r.id), static_cast<int32_t>(i)) << r.type;
    // Created by type string and then checked by id, so the test also shows that the string leads
    // to the same type as the id in its row.
    BlendSetupObject* o = factory->CreateObjectByTypeString(&setup, r.type);
    ASSERT_NE(o, nullptr) << r.type;
    EXPECT_EQ(o->GetType(), r.id) << r.type;
    EXPECT_EQ(o->GetBaseType(), r.kind) << r.type;
    EXPECT_STREQ(o->GetPaletteName(), r.palette);
    // Deleting takes the object out of the setup again, so each type is created in an empty one.
    delete o;
  }
}

TEST(BlendSetupFactory, CreationByIdStringAndPrototype) {
  KitScope kit;
  BlendSetupObjectFactory* factory = GetBlendSetupManager()->GetObjectFactory();
  ASSERT_NE(factory, nullptr);
  // An id that is not registered gives null and one message.
  EXPECT_EQ(factory->CreateObjectByTypeID(nullptr, 3), nullptr);
  EXPECT_EQ(kit.Count("AnimKit::BlendSetupObjectFactory::CreateObjectByTypeID() - failed to create object with type ID "
                      "3, as no such object type has been registered"),
            1u);
  const uint32_t builtIn = factory->GetNumRegisteredObjects();
  // The factory takes over the prototype, so the test does not delete it. A prototype belongs to
  // no setup.
  auto* prototype = new TestNode(nullptr, nullptr, true);
  ASSERT_TRUE(factory->RegisterObjectType(prototype));
  kit.messages.clear();
  // A second registration is refused with a message and does not change the count.
  EXPECT_FALSE(factory->RegisterObjectType(prototype));
  EXPECT_EQ(kit.Count("AnimKit::BlendTreeObjectFactor::RegisterObjectType() - Already registered the given object, "
                      "skipping registration (type=TestClipNode)"),
            1u);
  EXPECT_EQ(factory->GetNumRegisteredObjects(), builtIn + 1);

  BlendSetup setup("made");
  BlendSetupObject* byId = factory->CreateObjectByTypeID(&setup, TestNode::kClipType);
  ASSERT_NE(byId, nullptr);
  // The new object belongs to the setup that was passed in and takes the next free index in it, 0
  // in an empty setup.
  EXPECT_EQ(byId->GetBlendSetup(), &setup);
  EXPECT_EQ(byId->GetObjectIndex(), 0);
  // Type strings are compared with exact case.
  EXPECT_EQ(factory->CreateObjectByTypeString(&setup, "testclipnode"), nullptr);
  BlendSetupObject* byText = factory->CreateObjectByTypeString(&setup, "TestClipNode");
  ASSERT_NE(byText, nullptr);
  // Same type as the prototype but a different object. CreateObject looks for the registered
  // pointer itself, so this one is refused and the next call succeeds.
  TestNode stranger(nullptr, nullptr, true);
  EXPECT_EQ(factory->CreateObject(&setup, &stranger), nullptr);
  EXPECT_NE(factory->CreateObject(&setup, prototype), nullptr);
  EXPECT_EQ(kit.CountContaining("AnimKit::BlendSetupObjectFactory::CreateObject() - failed to create object with from "
                                "pointer 0x"),
            1u);
  ASSERT_EQ(setup.GetNumObjects(), 3u);
  delete byId;
  // Deleting the first object moves the second from 1 to 0, the same renumbering as for nodes
  // removed from a parent.
  EXPECT_EQ(byText->GetObjectIndex(), 0);
  delete byText;
  // The third object was not kept in a variable. After the two deletions it sits at index 0.
  delete setup.GetObject(0);

  // Clearing takes every registered type's declarations out of the settings registry.
  EXPECT_TRUE(stranger.HasAttributeInfo());
  EXPECT_TRUE(factory->UnregisterObjectType("TestClipNode"));
  // The line above already removed the type by its string, so removing it by id finds nothing.
  EXPECT_FALSE(factory->UnregisterObjectType(TestNode::kClipType));
  // Registered once more so that Clear has this type to take out.
  factory->RegisterObjectType(new TestNode(nullptr, nullptr, true));
  factory->Clear();
  EXPECT_EQ(factory->GetNumRegisteredObjects(), 0u);
  // The declarations are kept per type and not per object, so an object the factory did not make
  // loses them as well.
  EXPECT_FALSE(stranger.HasAttributeInfo());
  EXPECT_EQ(factory->CreateObjectByTypeID(nullptr, TestNode::kClipType), nullptr);
}

TEST(BlendSetupManagerLists, SetupsAreDestroyedOnceAndInListOrder) {
  KitScope kit;
  BlendSetupManager* manager = GetBlendSetupManager();
  std::vector<std::string> destroyed;
  for (const char* name : {"one", "two", "three"}) {
    auto* setup = new BlendSetup(name);
    auto* root = new TestNode(setup, nullptr);
    setup->SetRootStateMachine(root);
    // Runs while the root is being destroyed and reads the setup's name, so a setup has to keep
    // its name until its nodes are gone.
    root->onDestroy = [&destroyed, setup](TestNode*) { destroyed.push_back(setup->GetName()); };
  }
  // Constructing a setup is enough to put it in the manager's list.
  ASSERT_EQ(manager->GetNumBlendSetups(), 3u);
  EXPECT_EQ(manager->FindBlendSetupById(manager->GetBlendSetup(1)->GetID()), manager->GetBlendSetup(1));
  manager->GetBlendSetup(2)->SetFileName("three.xbs");
  EXPECT_EQ(manager->FindBlendSetupByFileName("three.xbs"), manager->GetBlendSetup(2));
  // Setups leave the list as they are destroyed. Walking it must allow for that, or some would be
  // skipped or destroyed twice; the expected names show each one once and in order.
  manager->RemoveAllBlendSetups(true);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(manager->GetNumBlendSetups(), 0u);

  auto* kept = new BlendSetup("kept");
  // False takes the setup out of the list without deleting it, so the test still owns it.
  EXPECT_TRUE(manager->RemoveBlendSetup(kept, false));
  EXPECT_FALSE(manager->RemoveBlendSetup(kept, false));
  delete kept;  // searches again, finds nothing
  auto* gone = new BlendSetup("gone");
  // The destructor takes the setup out of the manager's list by itself.
  delete gone;
  EXPECT_EQ(manager->GetNumBlendSetups(), 0u);
}

TEST(BlendSetupManagerLists, RemovingAnInstanceLeavesItsActorInstanceWithout) {
  KitScope kit;
  Actor* rider = AnimKitSamples::BuildSampleRider();
  GetActorManager()->RegisterActor(rider, 0);
  ActorInstance* actor = GetActorManager()->CreateInstance(rider, 25, true);
  BlendSetup* setup = new BlendSetup("rider");
  setup->SetRootStateMachine(new TestNode(setup, nullptr));
  BlendSetupInstance* instance = BlendSetupInstance::Create(setup, actor, nullptr);
  // The instance is now known in three places: the manager's list, the setup's list and the actor
  // instance.
  actor->SetBlendSetupInstance(instance, true);
  EXPECT_EQ(setup->GetNumInstances(), 1u);
  // Removal has to clear all three. An actor instance that kept its pointer would go on to update
  // a deleted object.
  EXPECT_TRUE(GetBlendSetupManager()->RemoveInstance(instance, true));
  EXPECT_EQ(actor->GetBlendSetupInstance(), nullptr);
  EXPECT_EQ(setup->GetNumInstances(), 0u);
  EXPECT_EQ(GetBlendSetupManager()->GetNumInstances(), 0u);
  EXPECT_FALSE(GetBlendSetupManager()->RemoveInstance(instance, true));

  // An actor instance that goes deletes its blend setup instance, which leaves every list.
  actor->SetBlendSetupInstance(BlendSetupInstance::Create(setup, actor, nullptr), true);
  delete actor;
  EXPECT_EQ(GetBlendSetupManager()->GetNumInstances(), 0u);
  EXPECT_EQ(setup->GetNumInstances(), 0u);
  delete setup;
  delete rider;
}

// --- Instances ---------------------------------------------------------------------------------

TEST(BlendSetupInstances, ASetupWithoutRootGetsNoInstance) {
  KitScope kit;
  // There is no root to start from. Creation fails with null and a message and leaves no half-made
  // entry in the manager's list.
  BlendSetup setup("empty");
  EXPECT_EQ(BlendSetupInstance::Create(&setup, nullptr, nullptr), nullptr);
  EXPECT_EQ(kit.CountContaining("has no root state machine; no instance is created"), 1u);
  EXPECT_EQ(GetBlendSetupManager()->GetNumInstances(), 0u);
  BlendSetupInstance::StartInfo info;
  // Start info without a start node does not help: the missing root still means no instance.
  EXPECT_EQ(BlendSetupInstance::Create(&setup, nullptr, nullptr, &info), nullptr);
}

TEST(BlendSetupInstances, ANestedInstanceSharesTheOuterParameterValues) {
  SetupScope s;
  s.setup->AddParameter(Parameter("speed", 3.0f));
  TestNode* inner = s.Child("Inner");
  TestNode* sibling = s.Child("Sibling");
  TestNode* excluded = s.Child("Excluded");
  BlendSetupInstance* outer = s.Instance();
  // The nested instance starts at the inner node, belongs to the outer instance and leaves one
  // node out.
  BlendSetupInstance::StartInfo info{inner, outer, excluded};
  BlendSetupInstance* nested = BlendSetupInstance::Create(s.setup, nullptr, nullptr, &info);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetStartNode(), inner);
  // A sibling of the start node gets a record as well. The excluded node and the root get none,
  // although they are in the same setup.
  EXPECT_NE(s.Data(nested, sibling), nullptr);
  EXPECT_EQ(s.Data(nested, excluded), nullptr);
  EXPECT_EQ(s.Data(nested, s.root), nullptr);
  auto* speed = static_cast<MCore::AttributeFloat*>(outer->FindParameterValue("speed"));
  ASSERT_NE(speed, nullptr);
  EXPECT_FLOAT_EQ(speed->GetValue(), 3.0f);
  // The same attribute by pointer. The nested instance holds no values of its own, so a change
  // made through either one is seen by both.
  EXPECT_EQ(nested->FindParameterValue("speed"), speed);
  speed->SetValue(7.0f);
  EXPECT_FLOAT_EQ(static_cast<MCore::AttributeFloat*>(nested->FindParameterValue("speed"))->GetValue(), 7.0f);
  // The nested instance goes first because the outer one owns the parameter values it uses.
  delete nested;
  EXPECT_FLOAT_EQ(speed->GetValue(), 7.0f);  // still alive and the outer's
  EXPECT_EQ(outer->FindParameterValue("none"), nullptr);
  // Goes back to the default in the parameter's declaration, which the 7 set above did not touch.
  outer->ResetParameterValue(0);
  EXPECT_FLOAT_EQ(static_cast<MCore::AttributeFloat*>(outer->FindParameterValue("speed"))->GetValue(), 3.0f);
  delete outer;
}

TEST(BlendSetupInstances, StatesNeedAStateMachineParent) {
  SetupScope s;
  s.Child("Idle");
  BlendSetupInstance* i = s.Instance();
  // The root has no parent at all, so there is no machine to switch.
  EXPECT_FALSE(i->ActivateState("Root"));
  EXPECT_FALSE(i->ActivateState("Idle"));  // its parent is no state machine
  // A name that no node has gives false, as does a parent of the wrong kind.
  EXPECT_FALSE(i->ActivateState("Nowhere"));
  EXPECT_FALSE(i->TransitionToState("Idle"));
  // The instance was made without an actor instance, so there is none to return.
  EXPECT_EQ(i->GetParentActorInstance(0), nullptr);
  delete i;
}

TEST(BlendSetupInstances, StatesSwitchAlongTheChainOfStateMachines) {
  KitScope kit;
  auto* setup = new BlendSetup("states");
  auto* root = new BlendSetupStateMachine(setup, "Root");
  setup->SetRootStateMachine(root);
  auto* ride = new BlendSetupStateMachine(setup, "Ride");
  auto* idle = new TestNode(setup, "Idle");
  auto* lean = new TestNode(setup, "Lean");
  auto* tuck = new TestNode(setup, "Tuck");
  root->AddChildNode(ride);
  root->AddChildNode(idle);
  ride->AddChildNode(lean);
  ride->AddChildNode(tuck);
  // The entry states are set to Ride and Tuck, neither of which can be mistaken for the other
  // states checked later.
  root->SetEntryState(ride);
  ride->SetEntryState(tuck);
  auto* toIdle = new BlendSetupDefaultTransition(setup);
  toIdle->CreateAttributeValues();
  toIdle->SetSourceState(ride);
  toIdle->SetTargetState(idle);
  root->AddTransition(toIdle);
  BlendSetupInstance* i = BlendSetupInstance::Create(setup, nullptr, nullptr);
  // The entry chain from the root: only entry states are visited.
  EXPECT_EQ(root->GetCurrentState(i), ride);
  // Creating the instance already enters the entry states, down to the nested machine, without an
  // update.
  EXPECT_EQ(ride->GetCurrentState(i), tuck);
  // Lean belongs to the nested machine, so only that one switches. The root stays on Ride, the
  // state that contains it.
  EXPECT_TRUE(i->ActivateState("Lean"));
  EXPECT_EQ(root->GetCurrentState(i), ride);
  EXPECT_EQ(ride->GetCurrentState(i), lean);
  // Works because a transition from the current state, Ride, to Idle exists in the root machine.
  EXPECT_TRUE(i->TransitionToState("Idle"));
  EXPECT_TRUE(root->IsTransitioning(i));
  EXPECT_EQ(root->GetActiveTransition(i), toIdle);
  // A machine in a transition takes no other switch.
  EXPECT_FALSE(i->ActivateState("Ride"));
  // The root machine is not a state of another machine, so it cannot be activated in any case.
  EXPECT_FALSE(i->ActivateState("Root"));
  // Resetting leaves every machine with no current state instead of going back to the entry
  // states, and it ends the running transition.
  i->ResetAllStateMachines();
  EXPECT_EQ(root->GetCurrentState(i), nullptr);
  EXPECT_EQ(ride->GetCurrentState(i), nullptr);
  EXPECT_FALSE(root->IsTransitioning(i));
  delete i;
}

TEST(BlendSetupInstances, MotionExtractionReachesOnlyActorsWithBothNodes) {
  SetupScope s;
  TestNode* clip = s.Child("Clip", true);
  s.root->AddConnection(clip, 0, 0);
  Actor* rider = AnimKitSamples::BuildSampleRider();
  Actor* helmet = AnimKitSamples::BuildHelmet();
  // The test depends on this difference between the sample actors: the rider has both nodes, and
  // the helmet has no motion extraction node.
  ASSERT_GE(rider->GetMotionExtractionNodeIndex(), 0);
  ASSERT_GE(rider->GetTrajectoryNodeIndex(), 0);
  ASSERT_LT(helmet->GetMotionExtractionNodeIndex(), 0);
  GetActorManager()->RegisterActor(rider, 0);
  GetActorManager()->RegisterActor(helmet, 0);
  ActorInstance* riding = GetActorManager()->CreateInstance(rider, 25, true);
  ActorInstance* worn = GetActorManager()->CreateInstance(helmet, 25, true);
  // An old delta that must not survive. For an actor without the nodes the update has to write an
  // identity, or the instance would move by (9, 9, 9) again.
  Transform stale;
  stale.position = MCore::Vector3(9.0f, 9.0f, 9.0f);
  worn->SetMotionExtractionDelta(stale);
  BlendSetupInstance* a = s.Instance(riding);
  BlendSetupInstance* b = s.Instance(worn);
  a->Update(0.1f);
  b->Update(0.1f);
  // The clip gives its object index as the x of its delta, so this is the value that must arrive
  // at the rider.
  const float index = static_cast<float>(clip->GetObjectIndex());
  EXPECT_FLOAT_EQ(riding->GetMotionExtractionDelta().position.x, index);
  EXPECT_FLOAT_EQ(worn->GetMotionExtractionDelta().position.x, 0.0f);
  EXPECT_FLOAT_EQ(worn->GetMotionExtractionDelta().position.y, 0.0f);
  // The full identity is written: besides the zero position, the rotation's w is 1.
  EXPECT_FLOAT_EQ(worn->GetMotionExtractionDelta().rotation.w, 1.0f);
  delete a;
  delete b;
  delete riding;
  delete worn;
  delete rider;
  delete helmet;
}

// While the actor lacks either node and the records hold identities the pass that gathers the
// trajectory deltas is left out. It runs again whenever a record may hold another delta: the first
// update after one for an actor with both nodes, the update after a record is loaded, and every update
// once the actor has both nodes again. The test clip writes its index over a marker when it is asked.
TEST(BlendSetupInstances, TheExtractionPassRunsAgainWhenARecordMayHoldADelta) {
  SetupScope s;
  TestNode* clip = s.Child("Clip", true);
  s.root->AddConnection(clip, 0, 0);
  Actor* rider = AnimKitSamples::BuildSampleRider();
  const int32_t extraction = rider->GetMotionExtractionNodeIndex();
  ASSERT_GE(extraction, 0);
  GetActorManager()->RegisterActor(rider, 0);
  ActorInstance* riding = GetActorManager()->CreateInstance(rider, 25, true);
  BlendSetupInstance* a = s.Instance(riding);
  a->Update(0.1f);
  const float index = static_cast<float>(clip->GetObjectIndex());
  // Puts x = -7 into the clip's record, updates and looks at it again. If the pass runs, the clip
  // writes its object index over the marker. If not, -7 stays, which no object index can equal.
  auto passRuns = [&] {
    Transform marker;
    marker.position = MCore::Vector3(-7.0f, 0.0f, 0.0f);
    s.Data(a, clip)->SetTrajectoryDelta(marker);
    a->Update(0.1f);
    return s.Data(a, clip)->GetTrajectoryDelta().position.x == index;
  };
  EXPECT_TRUE(passRuns());
  rider->SetMotionExtractionNodeIndex(-1, false, false);
  // The update before this one gathered deltas for an actor with both nodes, so the records may
  // hold more than identities and the pass has to run once more.
  EXPECT_TRUE(passRuns());
  EXPECT_FLOAT_EQ(riding->GetMotionExtractionDelta().position.x, 0.0f);
  // Now the pass is left out. The marker itself does not bring it back, so setting a delta
  // directly on a record does not count as a change to look for.
  EXPECT_FALSE(passRuns());
  EXPECT_FALSE(passRuns());
  NodeUniqueData* d = s.Data(a, clip);
  // With a null buffer Save writes nothing and returns the size needed, which sizes the vector.
  std::vector<uint8_t> saved(d->Save(a, nullptr));
  d->Save(a, saved.data());
  // A loaded record can hold any delta, so loading asks for the pass again, for one update.
  d->Load(a, saved.data());
  EXPECT_TRUE(passRuns());
  EXPECT_FALSE(passRuns());
  rider->SetMotionExtractionNodeIndex(extraction, false, false);
  // With both nodes present the pass runs on every update and not just on the first.
  EXPECT_TRUE(passRuns());
  EXPECT_TRUE(passRuns());
  EXPECT_FLOAT_EQ(riding->GetMotionExtractionDelta().position.x, index);
  delete a;
  delete riding;
  delete rider;
}

TEST(BlendSetupInstances, StateNotificationsReachTheInstanceHandlersAfterTheManagers) {
  SetupScope s;
  BlendSetupInstance* i = s.Instance();
  std::vector<std::string> heard;
  // Handles no state exit, so the expected list has no manager entry for that notification.
  struct Global : EventHandler {
    std::vector<std::string>* heard;
    void OnStateEnter(BlendSetupInstance*, BlendSetupObject*) override { heard->push_back("manager:entered"); }
    void OnEndTransition(BlendSetupInstance*, BlendSetupObject*) override { heard->push_back("manager:ended"); }
  };
  struct Own : BlendSetupInstanceEventHandler {
    std::vector<std::string>* heard;
    std::string name;
    void OnStateEntered(BlendSetupInstance*, BlendSetupObject*) override { heard->push_back(name + ":entered"); }
    void OnStateExited(BlendSetupInstance*, BlendSetupObject*) override { heard->push_back(name + ":exited"); }
    void OnTransitionEnded(BlendSetupInstance*, BlendSetupObject*) override { heard->push_back(name + ":ended"); }
  };
  auto* global = new Global();
  global->heard = &heard;
  GetEventManager()->AddEventHandler(global);
  // The two handlers differ by name only, which makes the order in which they were added visible
  // in the list.
  for (const char* name : {"first", "second"}) {
    auto* h = new Own();
    h->heard = &heard;
    h->name = name;
    i->AddEventHandler(h);
  }
  // The event manager is called directly. It tells its own handlers first and then passes the
  // notification to those of the given instance.
  GetEventManager()->OnStateEnter(i, s.root);
  GetEventManager()->OnStateEnd(i, s.root);
  GetEventManager()->OnEndTransition(i, s.root);
  EXPECT_EQ(heard, (std::vector<std::string>{"manager:entered", "first:entered", "second:entered", "first:exited",
                                             "second:exited", "manager:ended", "first:ended", "second:ended"}));
  // True also deletes the removed handler. The other one is left for the instance to free.
  EXPECT_TRUE(i->RemoveEventHandler(i->GetEventHandler(0), true));
  EXPECT_EQ(i->GetNumEventHandlers(), 1u);
  delete i;
}

TEST(BlendSetupInstances, TriggeredEventsCarryTheirEmittersWeights) {
  SetupScope s;
  TestNode* clip = s.Child("Clip", true);
  s.root->AddConnection(clip, 0, 0);
  BlendSetupInstance* i = s.Instance();
  i->Update(0.25f);
  // Changed after the update, when the event already sits in the buffer. The weights seen by the
  // handler must therefore be read from the emitter's record when the events are triggered.
  s.Data(i, clip)->SetGlobalWeight(0.5f);
  s.Data(i, clip)->SetLocalWeight(0.75f);
  EventBuffer& events = s.Data(i, s.root)->GetEventBuffer();
  const int32_t type = GetEventManager()->RegisterEventType("Jump");
  // The event keeps a pointer to this string, so it has to live until the events were triggered
  // and logged.
  const MCore::String parameter("high");
  // Registering returns the id of the type and not its position, so the id is turned into an index
  // before the type is fetched.
  events.GetEvent(0).eventType = &GetEventManager()->GetEventType(static_cast<uint32_t>(GetEventManager()->FindEventTypeIndex(type)));
  events.GetEvent(0).parameter = &parameter;
  struct Weights : EventHandler {
    std::vector<std::pair<float, float>> seen;
    void OnEvent(const EventInfo& e) override { seen.emplace_back(e.globalWeight, e.localWeight); }
  };
  auto* weights = new Weights();
  GetEventManager()->AddEventHandler(weights);
  // Triggers the events in the root's buffer, where the clip's event arrived through the
  // connection.
  i->TriggerEvents();
  ASSERT_EQ(weights->seen.size(), 1u);
  EXPECT_FLOAT_EQ(weights->seen[0].first, 0.5f);
  EXPECT_FLOAT_EQ(weights->seen[0].second, 0.75f);
  s.kit.messages.clear();
  events.Log();
  // The time is the 0.25 reached by the update, and the weights are those of the emitter, local
  // before global.
  EXPECT_EQ(s.kit.Count("Event #0: (time=0.250000) (type=Jump) (param=high) (emitter=Clip) (locWeight=0.7500  "
                        "globWeight=0.5000)"),
            1u);
  delete i;
}

TEST(BlendSetupInstances, RemovingAMotionSetDetachesItsInstances) {
  SetupScope s;
  auto* set = new MotionSet("Rider", nullptr);
  BlendSetupInstance* i = BlendSetupInstance::Create(s.setup, nullptr, set);
  EXPECT_EQ(i->GetMotionSet(), set);
  // Deleting the set must clear the pointer in each instance that uses it, or the next lookup of a
  // motion would go through a deleted set.
  EXPECT_TRUE(GetMotionManager()->RemoveMotionSet(set, true));
  EXPECT_EQ(i->GetMotionSet(), nullptr);
  delete i;
}

// --- The frame through the scheduler -----------------------------------------------------------

namespace {

// Drives each actor instance's blend setup through the instance's own update.
class BlendCallBack : public ActorUpdateCallBack {
 public:
  void OnUpdateVisibilityFlags(ActorInstance* i, float) override { visited.push_back(i); }
  // The callback is what leads from the scheduler to the blend setup: updating the actor instance
  // updates the setup instance attached to it.
  void OnUpdate(ActorInstance* i, float dt) override { i->UpdateTransformations(dt, true); }
  void OnRender(ActorInstance*, float) override {}
  std::vector<ActorInstance*> visited;
};

}  // namespace

TEST(BlendSetupScheduler, AttachedInstancesFollowTheirParentAndADisabledRootStaysStill) {
  SetupScope s;
  TestNode* clip = s.Child("Clip", true);
  s.root->AddConnection(clip, 0, 0);
  std::vector<std::string> order;
  Actor* rider = AnimKitSamples::BuildSampleRider();
  Actor* helmet = AnimKitSamples::BuildHelmet();
  ActorManager* manager = GetActorManager();
  manager->RegisterActor(rider, 0);
  manager->RegisterActor(helmet, 0);
  // The helmet is created before the rider it gets attached to. Updating in order of creation
  // would place it by the rider's pose of the frame before.
  ActorInstance* worn = manager->CreateInstance(helmet, 25, true);  // registered first, attached later
  ActorInstance* riding = manager->CreateInstance(rider, 25, true);
  ActorInstance* parked = manager->CreateInstance(rider, 25, true);
  ActorInstance* parkedHelmet = manager->CreateInstance(helmet, 25, true);
  riding->AddAttachment(rider->FindNodeIndexByName("Head"), worn);
  parked->AddAttachment(rider->FindNodeIndexByName("Head"), parkedHelmet);
  riding->SetIsEnabled(true);
  parked->SetIsEnabled(false);
  worn->SetIsEnabled(true);
  parkedHelmet->SetIsEnabled(true);  // its own flag does not matter: its root is off
  std::vector<std::pair<ActorInstance*, const char*>> labels = {
      {riding, "rider"}, {worn, "helmet"}, {parked, "parked"}, {parkedHelmet, "parked helmet"}};
  for (auto& [actor, label] : labels) {
    // All four instances share one setup and so the same clip node. Their times and flags differ
    // because these are kept per instance.
    BlendSetupInstance* b = s.Instance(actor);
    actor->SetBlendSetupInstance(b, true);
  }
  // The hook gets the node but not the instance, so it has to work out which instance is being
  // updated from the flag words.
  clip->onUpdate = [&](TestNode*) {
    // The instance being updated is the one whose flag word is still clear for the clip.
    for (auto& [actor, label] : labels) {
      BlendSetupInstance* b = actor->GetBlendSetupInstance();
      // An instance that is finished has both bits set and one that has not begun has neither.
      // Root set and clip clear holds just for the one in progress, because the hook runs before
      // the clip's bit is set.
      if (!b->GetIsObjectFlagEnabled(clip, BlendSetupObject::FLAG_UPDATE) &&
          b->GetIsObjectFlagEnabled(s.root, BlendSetupObject::FLAG_UPDATE)) {
        order.push_back(label);
      }
    }
  };
  auto* callback = new BlendCallBack();
  manager->SetCallBack(callback, true);
  manager->UpdateActorInstances(0.5f);
  // The rider comes before its helmet despite the order of creation, and the parked pair does not
  // appear.
  EXPECT_EQ(order, (std::vector<std::string>{"rider", "helmet"}));
  EXPECT_EQ(callback->visited.size(), 4u);  // visibility of every instance, the parked ones too
  EXPECT_FLOAT_EQ(s.Data(worn->GetBlendSetupInstance(), clip)->GetCurrentPlayTime(), 0.5f);
  // The parked helmet is enabled itself, yet its clock stays at 0 because the instance it hangs
  // from is disabled.
  EXPECT_FLOAT_EQ(s.Data(parkedHelmet->GetBlendSetupInstance(), clip)->GetCurrentPlayTime(), 0.0f);
  EXPECT_FLOAT_EQ(s.Data(parked->GetBlendSetupInstance(), clip)->GetCurrentPlayTime(), 0.0f);
  for (auto& [actor, label] : labels) {
    // Each actor instance deletes the blend setup instance it was given, so those are not deleted
    // here.
    delete actor;
  }
  delete rider;
  delete helmet;
}

// --- Saved forms and the recorder --------------------------------------------------------------

TEST(BlendSetupSavedForms, ANodeRecordRestoresTimesAndWeightsAndKeepsItsEvents) {
  SetupScope s;
  TestNode* clip = s.Child("Clip", true);
  BlendSetupInstance* i = s.Instance();
  NodeUniqueData* d = s.Data(i, clip);
  d->SetDuration(2.0f);
  d->SetCurrentPlayTime(0.75f);
  d->SetPreviousPlayTime(0.5f);
  d->SetPlaySpeed(1.5f);
  d->SetGlobalWeight(0.25f);
  d->SetLocalWeight(0.5f);
  d->SetSyncIndex(3);
  Transform delta;
  delta.position = MCore::Vector3(1.0f, 2.0f, 3.0f);
  d->SetTrajectoryDelta(delta);
  // A null buffer only asks for the size, and saving and loading must agree on it.
  const uint32_t size = clip->SaveUniqueData(i, nullptr);
  EXPECT_EQ(size, clip->LoadUniqueData(i, nullptr));
  std::vector<uint8_t> saved(size);
  EXPECT_EQ(clip->SaveUniqueData(i, saved.data()), size);
  EXPECT_EQ(saved[0], static_cast<uint8_t>(clip->GetObjectIndex()));  // the object by index, little-endian

  // Changes the timing values so that the checks below can only pass if the load brought them
  // back.
  d->ResetTiming();
  EventInfo live;
  live.time = 9.0f;
  d->GetEventBuffer().AddEvent(live);
  d->GetSyncTrack().AddMarker(1, 0.5f);
  EXPECT_EQ(clip->LoadUniqueData(i, saved.data()), size);
  EXPECT_FLOAT_EQ(d->GetDuration(), 2.0f);
  EXPECT_FLOAT_EQ(d->GetCurrentPlayTime(), 0.75f);
  EXPECT_FLOAT_EQ(d->GetPreviousPlayTime(), 0.5f);
  EXPECT_FLOAT_EQ(d->GetPlaySpeed(), 1.5f);
  EXPECT_FLOAT_EQ(d->GetGlobalWeight(), 0.25f);
  EXPECT_FLOAT_EQ(d->GetLocalWeight(), 0.5f);
  // The sync index is saved although the sync track is not: the marker added after saving is still
  // there below.
  EXPECT_EQ(d->GetSyncIndex(), 3);
  EXPECT_FLOAT_EQ(d->GetTrajectoryDelta().position.z, 3.0f);
  EXPECT_EQ(d->GetObject(), clip);
  ASSERT_EQ(d->GetEventBuffer().GetNumEvents(), 1u);  // the live events stay
  EXPECT_FLOAT_EQ(d->GetEventBuffer().GetEvent(0).time, 9.0f);
  EXPECT_EQ(d->GetSyncTrack().GetNumMarkers(), 1u);
  // A node without a record saves nothing.
  TestNode* bare = s.Child("Bare");
  // Created after the instance, so its slot is empty: the size is 0 and there is nothing to write.
  EXPECT_EQ(bare->SaveUniqueData(i, nullptr), 0u);
  delete i;
}

TEST(BlendSetupSavedForms, RecordedStatesPlayBackTheWeightsOfTheirTime) {
  SetupScope s;
  TestNode* clip = s.Child("Clip", true);
  s.root->AddConnection(clip, 0, 0);
  Actor* rider = AnimKitSamples::BuildSampleRider();
  GetActorManager()->RegisterActor(rider, 0);
  ActorInstance* actor = GetActorManager()->CreateInstance(rider, 25, true);
  BlendSetupInstance* i = s.Instance(actor);
  actor->SetBlendSetupInstance(i, true);
  Recorder* recorder = GetRecorder();
  RecordSettings settings;
  settings.actorInstances.Add(actor);
  // Eight samples a second match the 0.125 steps below, so each recorder update adds one frame.
  settings.sampleRate = 8;
  settings.blendSetupStateBufferSize = 64;  // small, so the buffer has to grow
  settings.recordBlendSetupStates = true;
  const uint64_t before = recorder->CalcMemoryUsage();
  recorder->StartRecording(settings);  // frame 0: weight 1
  for (int frame = 1; frame <= 4; ++frame) {
    // Frames 1 to 4 get the weights 0.8, 0.6, 0.4 and 0.2 at the times 0.125, 0.25, 0.375 and 0.5.
    // The values are set before the recorder's update, which samples them.
    s.Data(i, clip)->SetGlobalWeight(1.0f - 0.2f * static_cast<float>(frame));
    s.Data(i, clip)->SetCurrentPlayTime(static_cast<float>(frame));
    recorder->Update(0.125f);
  }
  recorder->StopRecording();
  // More than 64 bytes over the starting level shows that the state buffer grew beyond the size
  // asked for.
  EXPECT_GT(recorder->CalcMemoryUsage(), before + 64);
  // Playback takes the last frame at or before the time and does not interpolate: 0.4 falls back
  // to the frame at 0.375 with weight 0.4. A time past the end, such as 5.0, gives the last frame.
  for (const auto& [time, weight] : std::vector<std::pair<float, float>>{{0.0f, 1.0f}, {0.25f, 0.6f}, {0.4f, 0.4f}, {5.0f, 0.2f}}) {
    recorder->PlayBackBlendSetupStates(time);
    EXPECT_NEAR(s.Data(i, clip)->GetGlobalWeight(), weight, 1e-5f) << time;
  }
  // In playback mode the actor manager restores them at the playback time each frame.
  recorder->SetPlayMode(true);
  // Without this the playback time could move on during the update and the frame checked below
  // would not be certain.
  recorder->SetAdvancePlayback(false);
  recorder->SetPlaybackTime(0.13f);
  GetActorManager()->UpdateActorInstances(0.0f);
  // Time 0.13 lies just after frame 1 at 0.125, which recorded a weight of 0.8 and a play time of
  // 1.
  EXPECT_NEAR(s.Data(i, clip)->GetGlobalWeight(), 0.8f, 1e-5f);
  EXPECT_FLOAT_EQ(s.Data(i, clip)->GetCurrentPlayTime(), 1.0f);
  // A blend setup instance that goes leaves the recording with it.
  GetBlendSetupManager()->RemoveInstance(i, true);
  // Only has to return: the recording must no longer refer to the deleted instance when it
  // restores this time.
  recorder->PlayBackBlendSetupStates(0.2f);
  recorder->Clear();
  delete actor;
  delete rider;
}

// --- Start-up ----------------------------------------------------------------------------------

TEST(BlendSetupStartUp, TheKitRegistersTheBlendTypesAndShutdownEmptiesTheRegistry) {
  KitScope kit;
  MCore::AttributeFactory* factory = MCore::GetAttributeFactory();
  // Starting the kit must have registered each of these types with the attribute factory, and a
  // lookup gives -1 for one that is not there.
  for (uint32_t type : {0x1000u, 0x1001u, 0x1002u, 0x1003u, 0x201005u, 0x1004u}) {
    EXPECT_GE(factory->FindAttributeIndexByType(type), 0) << type;
  }
  ASSERT_NE(GetBlendSetupManager(), nullptr);
  EXPECT_EQ(GetAnimKitManager()->GetBlendSetupManager(), GetBlendSetupManager());
  // Declared before the shutdown and still alive after it, so the object can show that its
  // declarations are gone.
  TestObject object;  // declares its settings
  EXPECT_TRUE(object.HasAttributeInfo());
  // Called by hand while the scope is still open, so the scope's destructor later meets a kit that
  // is already shut down.
  ShutdownAnimKit();
  EXPECT_EQ(GetBlendSetupManager(), nullptr);
  EXPECT_FALSE(object.HasAttributeInfo());
}

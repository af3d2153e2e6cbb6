// Blend nodes in a blend tree: Blend N picks the two neighbouring connected poses by the weight,
// Blend Two blends Pose 1 towards Pose 2 (additively, or on a mask); the ends show one pose alone,
// and a weight that is not a number reads as 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeBlend2Node.h"
#include "animation/blend/BlendTreeBlendNNode.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "animation/kit/AnimKitManager.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::KitScope;
using AnimKitSamples::TestNode;

namespace {

// The actor's pose with its first node moved to x = marker.
class MarkerPose : public TestNode {
 public:
  // Port 0 is given the address of m_pose, so what Output writes there is what a node reading the
  // port finds.
  MarkerPose(BlendSetup* setup, float marker) : TestNode(setup, nullptr, true), m_marker(marker) {
    SetOutputPortAsPose("Output Pose", 0, &m_pose, 0);
  }
  void Output(BlendSetupInstance* instance) override {
    TestNode::Output(instance);
    OutputBindPose(instance, m_pose);
    // The marker goes into the x of each transform, not just the first. That lets the mask tests
    // read Spine and Chest and tell from x alone which input a node came from, and at what share.
    for (uint32_t i = 0; i < m_pose.GetNumTransforms(); ++i) {
      m_pose.GetTransform(i).position.x = m_marker;
    }
  }
  void CopyOutputPose(Pose& pose) override { pose = m_pose; }

 private:
  float m_marker;
  Pose m_pose;
};

// A small blend tree for one blend node: the weight node and the connected MarkerPose nodes feed
// blend, and blend feeds the final node, so the instance's output pose is the blend's result. Both
// the Blend N and the Blend Two tests use it, choosing the node by its type string.
struct BlendNScene {
  // Declared first, so it is built before the rider and the setup and torn down after the
  // destructor body has deleted them.
  KitScope kit;
  Actor* rider = AnimKitSamples::BuildSampleRider();
  ActorInstance* actor = nullptr;
  BlendSetup* setup = new BlendSetup("blendN");
  BlendTree* tree = nullptr;
  BlendSetupNode* blend = nullptr;
  TestNode* weight = nullptr;
  BlendSetupInstance* instance = nullptr;

  // The two arguments belong together: weightPort has to be the weight input of the node that type
  // names. The defaults fit Blend N.
  explicit BlendNScene(const char* type = "BlendTreeBlendNNode", uint32_t weightPort = BlendTreeBlendNNode::INPUTPORT_WEIGHT) {
    GetActorManager()->RegisterActor(rider, 0);
    actor = GetActorManager()->CreateInstance(rider, 25, true);
    auto* factory = GetBlendSetupManager()->GetObjectFactory();
    // The factory's result is cast without a check, so the type string and the cast type must
    // agree.
    tree = static_cast<BlendTree*>(factory->CreateObjectByTypeString(setup, "BlendTree"));
    auto* final = static_cast<BlendTreeFinalNode*>(factory->CreateObjectByTypeID(setup, BlendTreeFinalNode::TYPE_ID));
    blend = static_cast<BlendSetupNode*>(factory->CreateObjectByTypeString(setup, type));
    setup->SetRootStateMachine(tree);
    tree->AddChildNode(final);
    tree->AddChildNode(blend);
    tree->SetFinalNode(final);
    final->AddConnection(blend, 0, BlendTreeFinalNode::PORTID_INPUT_POSE);
    weight = new TestNode(setup, "weight");
    tree->AddChildNode(weight);
    blend->AddConnection(weight, 0, weightPort);
  }
  // The instance goes first because it was created from both the setup and the actor, and the
  // actor goes before the rider it was created from. A test that did not call Show has a null
  // instance, and deleting null does nothing.
  ~BlendNScene() {
    delete instance;
    delete actor;
    delete setup;
    delete rider;
  }
  // The new pose node is returned so that a test can later remove its connection or read its local
  // weight.
  MarkerPose* Connect(uint32_t port, float marker) {
    auto* clip = new MarkerPose(setup, marker);
    tree->AddChildNode(clip);
    blend->AddConnection(clip, 0, port);
    return clip;
  }
  // Writes straight into the value behind the weight node's output port, so it works without an
  // instance and can change the weight between Update and Evaluate.
  void SetWeight(float w) { static_cast<MCore::AttributeFloat*>(weight->GetOutputPort(0).value)->SetValue(w); }
  float Show(float w) { return Show(w, w); }
  // Updated at one weight and evaluated at another.
  float Show(float updateWeight, float outputWeight) {
    // Created on the first call, so connections and attributes set before it are in place when the
    // instance is built. Changes made after it act on a live instance, which the kept pair and
    // kept pick tests depend on.
    if (!instance) {
      instance = BlendSetupInstance::Create(setup, actor, nullptr);
    }
    SetWeight(updateWeight);
    instance->Update(0.25f);
    // Overwrites the weight after the update has seen the first one. A node that reused its choice
    // from Update would show the pose for the old weight.
    SetWeight(outputWeight);
    instance->Evaluate();
    return instance->GetOutputPose().GetTransform(0).position.x;
  }
  // The x of a node in the output pose.
  float X(uint32_t node) const { return instance->GetOutputPose().GetTransform(node).position.x; }
  // Reads the node's record in the instance, so Show has to run first to create and evaluate it.
  float LocalWeight(BlendSetupNode* n) { return n->FindUniqueNodeData(instance)->GetLocalWeight(); }
};

// The weight is scaled by the number of connected poses less one, whatever their port numbers.
// With three poses 0.25 becomes 0.5, half way from 1 to 3, giving 2; 0.75 becomes 1.5, half way
// from 3 to 7, giving 5.
TEST(BlendNNode, TheWeightBlendsTheTwoNeighbouringConnectedPoses) {
  BlendNScene s;
  s.Connect(0, 1.0f);
  s.Connect(3, 3.0f);
  MarkerPose* last = s.Connect(7, 7.0f);
  struct Case {
    float w;
    float x;
  };
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  // Finite weights outside 0..1 are clamped, so -3 shows the first pose and 4 the last. Infinity
  // is not clamped to the top: with either sign it gives the first pose, just as NaN does.
  for (const Case c : {Case{0.0f, 1.0f}, Case{0.25f, 2.0f}, Case{0.75f, 5.0f}, Case{-3.0f, 1.0f}, Case{nan, 1.0f},
                       Case{inf, 1.0f}, Case{-inf, 1.0f}, Case{1.0f, 7.0f}, Case{4.0f, 7.0f}}) {
    SCOPED_TRACE(c.w);
    EXPECT_NEAR(s.Show(c.w), c.x, 1e-5f);
  }
  // At the top end the last pose is shown alone and carries the whole weight.
  s.Show(1.0f);
  EXPECT_FLOAT_EQ(s.LocalWeight(last), 1.0f);
}

// B's share is the fractional part of the weight scaled to the connected inputs, bit for bit the
// remainder std::fmod gives (a negative zero weight keeps its sign).
TEST(BlendNNode, TheShareOfTheSecondPoseIsTheExactRemainderOfTheScaledWeight) {
  for (const uint32_t inputs : {2u, 3u, 10u}) {
    BlendNScene s;
    for (uint32_t port = 0; port < inputs; ++port) {
      s.Connect(port, static_cast<float>(port));
    }
    const auto* blend = static_cast<const BlendTreeBlendNNode*>(s.blend);
    for (const float w : {-0.0f, 0.0f, 1e-7f, 1e-6f, 0.1f, 0.2f, 1.0f / 3.0f, 0.5f, 0.7f, 0.9999f, 0.999999f,
                          0.9999999f, 1.0f}) {
      // FindBlendNodes is called directly here, without a record, so no instance is created and
      // the weight is set on the port by hand.
      static_cast<MCore::AttributeFloat*>(s.weight->GetOutputPort(0).value)->SetValue(w);
      // With 3 inputs a weight of 0.7 scales to 1.4 and leaves a share of 0.4. A weight of 1
      // scales to a whole number, so the expected share is 0 and not 1.
      const float expected = std::fmod(w * static_cast<float>(inputs - 1), 1.0f);
      const float got = blend->FindBlendNodes().weight;
      // The bytes are compared because 0.0f == -0.0f is true, so an ordinary comparison would miss
      // a lost sign.
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << inputs << " inputs, weight " << w << ": " << got;
    }
  }
}

// The instance's record keeps the last pair: a weight that changes between the update and the
// output, a pose input connected or removed and a disabled node are all followed at once.
TEST(BlendNNode, TheKeptPairFollowsTheWeightTheConnectionsAndTheDisabledFlag) {
  BlendNScene s;
  s.Connect(0, 1.0f);
  MarkerPose* middle = s.Connect(3, 3.0f);
  s.Connect(7, 7.0f);
  // Removed before the first Show, so the instance starts with two inputs, and 0.5 lies half way
  // between 1 and 7, which is 4.
  ASSERT_TRUE(s.blend->RemoveConnection(middle, 0, 3));
  EXPECT_NEAR(s.Show(0.5f), 4.0f, 1e-5f);
  // Updated at 0.5 but evaluated at 1: the result must be the last pose, not the pair found during
  // the update.
  EXPECT_NEAR(s.Show(0.5f, 1.0f), 7.0f, 1e-5f);
  EXPECT_NEAR(s.Show(0.5f), 4.0f, 1e-5f);
  s.blend->AddConnection(middle, 0, 3);
  // With the middle pose back, 0.5 scales to 1.0 and lands exactly on it. A pair kept from the
  // two-input state would still give 4.
  EXPECT_NEAR(s.Show(0.5f), 3.0f, 1e-5f) << "three inputs: the middle one alone";
  // The same removal as before, but now from a live instance whose record already holds a choice
  // that includes this pose.
  ASSERT_TRUE(s.blend->RemoveConnection(middle, 0, 3));
  EXPECT_NEAR(s.Show(0.5f), 4.0f, 1e-5f);
  s.blend->SetIsDisabled(true);
  EXPECT_NEAR(s.Show(0.5f), 1.0f, 1e-5f);
  s.blend->SetIsDisabled(false);
  EXPECT_NEAR(s.Show(0.5f), 4.0f, 1e-5f);
  // A zero weight of the other sign makes the pair again: its share keeps the sign.
  auto* blend = static_cast<const BlendTreeBlendNNode*>(s.blend);
  // A record of its own, separate from the instance, is passed to the three calls below so that
  // each finds what the call before it left there. The order 0, -0, 0 changes the sign in both
  // directions, although the two zeros compare equal.
  BlendNUniqueData record(s.blend);
  for (const float w : {0.0f, -0.0f, 0.0f}) {
    s.SetWeight(w);
    const float got = blend->FindBlendNodes(&record).weight;
    EXPECT_EQ(std::signbit(got), std::signbit(w));
  }
}

TEST(BlendNNode, OneConnectedPoseIsShownForEveryWeightAndNoneGivesTheBindPose) {
  {
    // No pose is connected here. The inner block ends this scene, with its KitScope, before the
    // second scene is built.
    BlendNScene s;
    Pose bind;
    bind.InitFromActorInstance(s.actor);
    for (float w : {0.0f, 0.4f, 1.0f}) {
      EXPECT_NEAR(s.Show(w), bind.GetTransform(0).position.x, 1e-6f);
    }
  }
  BlendNScene one;
  // The lone pose sits on port 4 to show that the lower, empty ports do not count as inputs.
  one.Connect(4, 9.0f);
  for (float w : {0.0f, 0.4f, 1.0f}) {
    EXPECT_NEAR(one.Show(w), 9.0f, 1e-6f);
  }
}

TEST(BlendNNode, ADisabledBlendShowsItsFirstConnectedPose) {
  BlendNScene s;
  s.Connect(2, 2.0f);
  s.Connect(5, 5.0f);
  s.blend->SetIsDisabled(true);
  // Enabled, a weight of 1 would show 5. Disabled, the weight is ignored and port 2, the lowest
  // connected one, is shown.
  EXPECT_NEAR(s.Show(1.0f), 2.0f, 1e-5f);
}

TEST(BlendNodes, AStoredSyncMotionsFlagBecomesTheSyncMode) {
  for (const char* type : {"BlendTreeBlendNNode", "BlendTreeBlend2Node"}) {
    SCOPED_TRACE(type);
    const bool blendN = std::string(type) == "BlendTreeBlendNNode";
    BlendNScene s(type, blendN ? uint32_t{BlendTreeBlendNNode::INPUTPORT_WEIGHT} : uint32_t{BlendTreeBlend2Node::INPUTPORT_WEIGHT});
    // The Blend N index is used for both node types, so the sync attribute has to stay at the same
    // index in both.
    auto* mode = static_cast<MCore::AttributeInt32*>(s.blend->GetAttribute(BlendTreeBlendNNode::ATTRIB_SYNC));
    MCore::AttributeBool* on = MCore::CreateAttributeBool(true);
    MCore::AttributeBool* off = MCore::CreateAttributeBool(false);
    // The old flag is recognised by its name together with the index -1. Another name, or index 0
    // with the right name, is refused below. False maps to mode 0 and true to mode 1.
    EXPECT_TRUE(s.blend->ConvertAttribute(-1, off, "syncMotions"));
    EXPECT_EQ(mode->GetValue(), 0);
    EXPECT_TRUE(s.blend->ConvertAttribute(-1, on, "syncMotions"));
    EXPECT_EQ(mode->GetValue(), 1);
    EXPECT_FALSE(s.blend->ConvertAttribute(-1, on, "somethingElse"));
    EXPECT_FALSE(s.blend->ConvertAttribute(0, on, "syncMotions"));
    // The conversion reads the attributes but leaves them with the test, which therefore deletes
    // them.
    delete on;
    delete off;
  }
}

struct Blend2Case {
  const char* what;
  bool pose1;
  bool additive;
  float w;
  float x;  // of the first node; Pose 1 is at 2, Pose 2 at 6
  // A negative value means that the local weight is not checked for this case.
  float localWeightOfPose2;
};

TEST(Blend2Node, TheWeightBlendsPose1TowardsPose2) {
  const float nan = std::nanf("");
  const Blend2Case cases[] = {
      {"only Pose 2", false, false, 0.3f, 6.0f, 1.0f},
      {"weight 0", true, false, 0.0f, 2.0f, -1.0f},
      {"half way", true, false, 0.5f, 4.0f, 0.5f},
      {"just below 1", true, false, 0.9999995f, 6.0f, 1.0f},
      {"not a number", true, false, nan, 2.0f, -1.0f},
      {"additive at 0", true, true, 0.0f, 2.0f, -1.0f},
  };
  // Every case gets a new scene, so a Pose 1 connection or the additive flag does not carry over.
  // Half way is 2 + 0.5 * (6 - 2) = 4. With Pose 2 alone the weight of 0.3 has no effect: it is
  // shown in full, with a local weight of 1.
  for (const Blend2Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlendNScene s("BlendTreeBlend2Node", BlendTreeBlend2Node::INPUTPORT_WEIGHT);
    static_cast<MCore::AttributeBool*>(s.blend->GetAttribute(BlendTreeBlend2Node::ATTRIB_ADDITIVE))->SetValue(c.additive);
    if (c.pose1) {
      s.Connect(BlendTreeBlend2Node::INPUTPORT_POSE_A, 2.0f);
    }
    MarkerPose* pose2 = s.Connect(BlendTreeBlend2Node::INPUTPORT_POSE_B, 6.0f);
    EXPECT_NEAR(s.Show(c.w), c.x, 1e-4f);
    if (c.localWeightOfPose2 >= 0.0f) {
      EXPECT_NEAR(s.LocalWeight(pose2), c.localWeightOfPose2, 1e-5f);
    }
  }
}

TEST(Blend2Node, AMaskBlendsOnlyItsNodesAndSkipsUnknownNames) {
  BlendNScene s("BlendTreeBlend2Node", BlendTreeBlend2Node::INPUTPORT_WEIGHT);
  auto* mask = static_cast<AttributeNodeMask*>(s.blend->GetAttribute(BlendTreeBlend2Node::ATTRIB_MASK));
  // Filled before the first Show, so the instance is created with the mask already set. The
  // unknown name must neither fail nor change which nodes are blended.
  for (const char* name : {"Spine", "NoSuchBone"}) {
    AttributeNodeMask::Entry e;
    e.name = name;
    mask->GetEntries().Add(e);
  }
  s.Connect(BlendTreeBlend2Node::INPUTPORT_POSE_A, 2.0f);
  s.Connect(BlendTreeBlend2Node::INPUTPORT_POSE_B, 6.0f);
  s.Show(0.5f);
  const uint32_t spine = static_cast<uint32_t>(s.rider->FindNodeIndexByName("Spine"));
  const uint32_t chest = static_cast<uint32_t>(s.rider->FindNodeIndexByName("Chest"));
  // Spine is in the mask and goes half way from 2 to 6; Chest is not and keeps the 2 of Pose 1.
  EXPECT_NEAR(s.X(spine), 4.0f, 1e-5f);
  EXPECT_NEAR(s.X(chest), 2.0f, 1e-5f);
  // Even at weight 1 a masked blend keeps Pose 1 outside the mask.
  s.Show(1.0f);
  EXPECT_NEAR(s.X(spine), 6.0f, 1e-5f);
  EXPECT_NEAR(s.X(chest), 2.0f, 1e-5f);
}

// The instance's record keeps the last pick: a weight that changes between the update and the
// output, Pose 2 removed and connected again and a mask taken into use are all followed at once.
TEST(Blend2Node, TheKeptPickFollowsTheWeightTheConnectionsAndTheMask) {
  BlendNScene s("BlendTreeBlend2Node", BlendTreeBlend2Node::INPUTPORT_WEIGHT);
  s.Connect(BlendTreeBlend2Node::INPUTPORT_POSE_A, 2.0f);
  MarkerPose* pose2 = s.Connect(BlendTreeBlend2Node::INPUTPORT_POSE_B, 6.0f);
  EXPECT_NEAR(s.Show(0.5f), 4.0f, 1e-5f);
  // The update sees 0.5 and the output sees an end of the range, so the pick has to change from a
  // blend to one pose alone, first Pose 1 and then Pose 2.
  EXPECT_NEAR(s.Show(0.5f, 0.0f), 2.0f, 1e-5f);
  EXPECT_NEAR(s.Show(0.5f, 1.0f), 6.0f, 1e-5f);
  // Without Pose 2 the weight of 0.5 no longer matters and Pose 1 is shown unblended.
  ASSERT_TRUE(s.blend->RemoveConnection(pose2, 0, BlendTreeBlend2Node::INPUTPORT_POSE_B));
  EXPECT_NEAR(s.Show(0.5f), 2.0f, 1e-5f);
  s.blend->AddConnection(pose2, 0, BlendTreeBlend2Node::INPUTPORT_POSE_B);
  EXPECT_NEAR(s.Show(0.5f), 4.0f, 1e-5f) << "connected again, at the weight of the kept pick";
  EXPECT_NEAR(s.Show(1.0f), 6.0f, 1e-5f);
  const uint32_t spine = static_cast<uint32_t>(s.rider->FindNodeIndexByName("Spine"));
  const uint32_t chest = static_cast<uint32_t>(s.rider->FindNodeIndexByName("Chest"));
  // The reference value before the mask: at weight 1 Chest still follows Pose 2. The same weight
  // after the mask must give 2.
  EXPECT_NEAR(s.X(chest), 6.0f, 1e-5f);
  auto* mask = static_cast<AttributeNodeMask*>(s.blend->GetAttribute(BlendTreeBlend2Node::ATTRIB_MASK));
  AttributeNodeMask::Entry e;
  e.name = "Spine";
  mask->GetEntries().Add(e);
  // The instance already exists, so the node is told about the new mask entry before the next
  // Show. The weight stays at 1, which leaves the mask as the one thing that changed since the
  // last pick.
  s.blend->OnUpdateAttributes();
  s.Show(1.0f);
  EXPECT_NEAR(s.X(spine), 6.0f, 1e-5f);
  EXPECT_NEAR(s.X(chest), 2.0f, 1e-5f) << "masked, Pose 1 stays outside the mask at weight 1";
}

}  // namespace

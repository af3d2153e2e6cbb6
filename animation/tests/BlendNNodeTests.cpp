// Blend N in a blend tree: the weight picks the two neighbouring connected poses, the ends show
// one pose alone, and a weight that is not a number reads as 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeBlendNNode.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::KitScope;
using AnimKitSamples::TestNode;

namespace {

// The actor's pose with its first node moved to x = marker.
class MarkerPose : public TestNode {
 public:
  // The marker travels in the x of node 0, so the x that comes out of a blend tells directly which
  // poses were mixed and in what proportion.
  MarkerPose(BlendSetup* setup, float marker) : TestNode(setup, nullptr, true), m_marker(marker) {
    SetOutputPortAsPose("Output Pose", 0, &m_pose, 0);
  }
  void Output(BlendSetupInstance* instance) override {
    TestNode::Output(instance);
    // Fills the whole pose first; the marker has to be written afterwards or this call would
    // overwrite it.
    OutputBindPose(instance, m_pose);
    m_pose.GetTransform(0).position = MCore::Vector3(m_marker, 0.0f, 0.0f);
  }
  void CopyOutputPose(Pose& pose) override { pose = m_pose; }

 private:
  float m_marker;
  Pose m_pose;
};

struct BlendNScene {
  // Declared first, so it is constructed before the rider and the setup are made and destroyed
  // after the destructor body has deleted them.
  KitScope kit;
  Actor* rider = AnimKitSamples::BuildSampleRider();
  ActorInstance* actor = nullptr;
  BlendSetup* setup = new BlendSetup("blendN");
  BlendTree* tree = nullptr;
  BlendTreeBlendNNode* blend = nullptr;
  TestNode* weight = nullptr;
  BlendSetupInstance* instance = nullptr;

  BlendNScene() {
    GetActorManager()->RegisterActor(rider, 0);
    actor = GetActorManager()->CreateInstance(rider, 25, true);
    auto* factory = GetBlendSetupManager()->GetObjectFactory();
    tree = static_cast<BlendTree*>(factory->CreateObjectByTypeString(setup, "BlendTree"));
    auto* final = static_cast<BlendTreeFinalNode*>(factory->CreateObjectByTypeID(setup, BlendTreeFinalNode::TYPE_ID));
    blend = static_cast<BlendTreeBlendNNode*>(factory->CreateObjectByTypeString(setup, "BlendTreeBlendNNode"));
    setup->SetRootStateMachine(tree);
    tree->AddChildNode(final);
    tree->AddChildNode(blend);
    tree->SetFinalNode(final);
    final->AddConnection(blend, BlendTreeBlendNNode::OUTPUTPORT_POSE, BlendTreeFinalNode::PORTID_INPUT_POSE);
    weight = new TestNode(setup, "weight");
    tree->AddChildNode(weight);
    blend->AddConnection(weight, 0, BlendTreeBlendNNode::INPUTPORT_WEIGHT);
  }
  // Deletes users before what they use: the blend instance first, then the actor instance, and the
  // rider it was created from last.
  ~BlendNScene() {
    delete instance;
    delete actor;
    delete setup;
    delete rider;
  }
  // Ports may be filled with gaps between them. The tests connect their poses before the first
  // Show, which creates the instance.
  MarkerPose* Connect(uint32_t port, float marker) {
    auto* clip = new MarkerPose(setup, marker);
    tree->AddChildNode(clip);
    blend->AddConnection(clip, 0, port);
    return clip;
  }
  // Creates the instance on first use, which leaves a test time to connect poses or disable the
  // node. The weight is written before Update and Evaluate so that this same frame already shows
  // it.
  float Show(float w) {
    if (!instance) {
      instance = BlendSetupInstance::Create(setup, actor, nullptr);
    }
    static_cast<MCore::AttributeFloat*>(weight->GetOutputPort(0).value)->SetValue(w);
    instance->Update(0.25f);
    instance->Evaluate();
    return instance->GetOutputPose().GetTransform(0).position.x;
  }
  // Needs an instance, so it can be called only after Show.
  float LocalWeight(BlendSetupNode* n) { return n->FindUniqueNodeData(instance)->GetLocalWeight(); }
};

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
  // The three poses are spread evenly over the weight, at 0, 0.5 and 1, whatever their port
  // numbers. So 0.25 is halfway between 1 and 3, which is 2, and 0.75 is halfway between 3 and 7,
  // which is 5. Finite weights outside 0 to 1 stop at the nearer end, while positive infinity
  // reads as 0 and shows the first pose, not the last.
  for (const Case c : {Case{0.0f, 1.0f}, Case{0.25f, 2.0f}, Case{0.75f, 5.0f}, Case{-3.0f, 1.0f}, Case{nan, 1.0f},
                       Case{inf, 1.0f}, Case{-inf, 1.0f}, Case{1.0f, 7.0f}, Case{4.0f, 7.0f}}) {
    SCOPED_TRACE(c.w);
    EXPECT_NEAR(s.Show(c.w), c.x, 1e-5f);
  }
  // At the top end the last pose is shown alone and carries the whole weight.
  s.Show(1.0f);
  EXPECT_FLOAT_EQ(s.LocalWeight(last), 1.0f);
}

TEST(BlendNNode, OneConnectedPoseIsShownForEveryWeightAndNoneGivesTheBindPose) {
  {
    // The inner block ends this scene, and with it its kit, before the second scene sets up its
    // own.
    BlendNScene s;
    Pose bind;
    bind.InitFromActorInstance(s.actor);
    for (float w : {0.0f, 0.4f, 1.0f}) {
      EXPECT_NEAR(s.Show(w), bind.GetTransform(0).position.x, 1e-6f);
    }
  }
  BlendNScene one;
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
  // An enabled blend would show the last pose, 5, at weight 1, so 2 means that the weight is
  // ignored.
  EXPECT_NEAR(s.Show(1.0f), 2.0f, 1e-5f);
}

TEST(BlendNNode, AStoredSyncMotionsFlagBecomesTheSyncMode) {
  BlendNScene s;
  auto* mode = static_cast<MCore::AttributeInt32*>(s.blend->GetAttribute(BlendTreeBlendNNode::ATTRIB_SYNC));
  MCore::AttributeBool* on = MCore::CreateAttributeBool(true);
  MCore::AttributeBool* off = MCore::CreateAttributeBool(false);
  EXPECT_TRUE(s.blend->ConvertAttribute(-1, off, "syncMotions"));
  EXPECT_EQ(mode->GetValue(), 0);
  EXPECT_TRUE(s.blend->ConvertAttribute(-1, on, "syncMotions"));
  EXPECT_EQ(mode->GetValue(), 1);
  EXPECT_FALSE(s.blend->ConvertAttribute(-1, on, "somethingElse"));
  // The name alone is not enough: the old flag is converted only when it comes with index -1, and
  // index 0 is refused.
  EXPECT_FALSE(s.blend->ConvertAttribute(0, on, "syncMotions"));
  // The conversion only reads the value it is given, so the attributes still belong to the test
  // and are deleted here.
  delete on;
  delete off;
}

}  // namespace

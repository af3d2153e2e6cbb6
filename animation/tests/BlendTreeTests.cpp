// Blend trees and their final node: the pose, timing, events and trajectory delta that reach the
// final node (or a virtual one) are the tree's; without one the tree shows the bind pose.
#include <gtest/gtest.h>

#include <memory>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "animation/kit/AnimKitManager.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::KitScope;
using AnimKitSamples::TestNode;

namespace {

// A clip whose pose is the actor's pose with the first node moved to x = marker.
class PoseClip : public TestNode {
 public:
  PoseClip(BlendSetup* setup, float marker) : TestNode(setup, nullptr, true), m_marker(marker) {}
  void Output(BlendSetupInstance* instance) override {
    TestNode::Output(instance);
    OutputBindPose(instance, m_pose);
    m_pose.GetTransform(0).position = MCore::Vector3(m_marker, 0.0f, 0.0f);
  }
  void CopyOutputPose(Pose& pose) override { pose = m_pose; }

 private:
  float m_marker;
  Pose m_pose;
};

struct TreeScope {
  KitScope kit;
  Actor* rider = AnimKitSamples::BuildSampleRider();
  ActorInstance* actor = nullptr;
  BlendSetup* setup = new BlendSetup("tree");
  BlendTree* tree = nullptr;
  BlendTreeFinalNode* final = nullptr;
  PoseClip* a = nullptr;
  PoseClip* b = nullptr;
  BlendSetupInstance* instance = nullptr;
  TreeScope() {
    GetActorManager()->RegisterActor(rider, 0);
    actor = GetActorManager()->CreateInstance(rider, 25, true);
    auto* factory = GetBlendSetupManager()->GetObjectFactory();
    tree = static_cast<BlendTree*>(factory->CreateObjectByTypeString(setup, "BlendTree"));
    final = static_cast<BlendTreeFinalNode*>(factory->CreateObjectByTypeID(setup, BlendTreeFinalNode::TYPE_ID));
    setup->SetRootStateMachine(tree);
    a = new PoseClip(setup, 5.0f);
    b = new PoseClip(setup, 7.0f);
    for (BlendSetupNode* n : {static_cast<BlendSetupNode*>(final), static_cast<BlendSetupNode*>(a),
                              static_cast<BlendSetupNode*>(b)}) {
      tree->AddChildNode(n);
    }
    tree->SetFinalNode(final);
    instance = BlendSetupInstance::Create(setup, actor, nullptr);
  }
  ~TreeScope() {
    delete instance;
    delete actor;
    delete setup;
    delete rider;
  }
  // One frame; the first node's x in the output pose.
  float Frame(float dt = 0.25f) {
    instance->Update(dt);
    instance->Evaluate();
    return instance->GetOutputPose().GetTransform(0).position.x;
  }
  NodeUniqueData* TreeData() { return tree->FindUniqueNodeData(instance); }
  float BindX() {
    Pose bind;
    bind.InitFromActorInstance(actor);
    return bind.GetTransform(0).position.x;
  }
};

}  // namespace

TEST(BlendTree, TheFactoryMakesBothTypesWithTheirPorts) {
  TreeScope s;
  EXPECT_EQ(s.tree->GetType(), 6u);
  EXPECT_STREQ(s.tree->GetPaletteName(), "Blend Tree");
  ASSERT_EQ(s.tree->GetNumOutputPorts(), 1u);
  EXPECT_STREQ(BlendSetupNode::GetPortName(s.tree->GetOutputPort(0)), "Output Pose");
  EXPECT_TRUE(s.tree->CanActAsState());
  EXPECT_EQ(s.final->GetType(), 1u);
  EXPECT_STREQ(s.final->GetPaletteName(), "Final Output");
  ASSERT_EQ(s.final->GetNumInputPorts(), 1u);
  EXPECT_STREQ(BlendSetupNode::GetPortName(s.final->GetInputPort(0)), "Input Pose");
  EXPECT_EQ(s.final->GetNumOutputPorts(), 0u);
}

TEST(BlendTree, WithoutAFedFinalNodeItShowsTheBindPoseAndNoEvents) {
  TreeScope s;
  EXPECT_EQ(s.tree->GetRealFinalNode(), nullptr);
  EXPECT_FLOAT_EQ(s.Frame(), s.BindX());
  EXPECT_EQ(s.instance->GetOutputPose().GetNumTransforms(), s.rider->GetNumNodes());
  EXPECT_EQ(s.TreeData()->GetEventBuffer().GetNumEvents(), 0u);
  EXPECT_FLOAT_EQ(s.TreeData()->GetDuration(), 0.0f);
  EXPECT_EQ(s.a->updateRuns, 0);  // nodes that lead nowhere are never evaluated

  s.final->AddConnection(s.a, 0, 0);
  EXPECT_EQ(s.tree->GetRealFinalNode(), s.final);
  EXPECT_FLOAT_EQ(s.Frame(), 5.0f);
  EXPECT_FLOAT_EQ(s.TreeData()->GetDuration(), 2.0f);           // the clip's timing
  EXPECT_FLOAT_EQ(s.TreeData()->GetCurrentPlayTime(), 0.25f);
  ASSERT_EQ(s.TreeData()->GetEventBuffer().GetNumEvents(), 1u);  // and its event
  EXPECT_EQ(s.TreeData()->GetEventBuffer().GetEvent(0).eventTypeId, s.a->GetObjectIndex());
  EXPECT_EQ(s.b->updateRuns, 0);
}

// The final node hands on the pose of the source connected now, for every frame: fed by another
// clip, the tree shows that clip, and a copy taken from the node is that clip's. Left without a
// source the tree is off and shows the bind pose without asking the node; a direct caller that
// outputs the node then gets the node's own bind pose.
TEST(BlendTree, TheTreeShowsThePoseOfTheFinalNodesCurrentSource) {
  TreeScope s;
  s.final->AddConnection(s.a, 0, 0);
  EXPECT_FLOAT_EQ(s.Frame(), 5.0f);
  ASSERT_TRUE(s.final->RemoveConnection(s.a, 0, 0));
  s.final->AddConnection(s.b, 0, 0);
  EXPECT_FLOAT_EQ(s.Frame(), 7.0f);
  EXPECT_FLOAT_EQ(s.Frame(), 7.0f);
  Pose shown;
  s.final->CopyOutputPose(shown);
  EXPECT_FLOAT_EQ(shown.GetTransform(0).position.x, 7.0f);
  ASSERT_TRUE(s.final->RemoveConnection(s.b, 0, 0));
  EXPECT_FLOAT_EQ(s.Frame(), s.BindX());
  s.final->Output(s.instance);
  Pose own;
  s.final->CopyOutputPose(own);
  ASSERT_EQ(own.GetNumTransforms(), s.rider->GetNumNodes());
  EXPECT_FLOAT_EQ(own.GetTransform(0).position.x, s.BindX());
}

// A source without an output pose writes none, so the tree shows the final node's own pose (still
// empty: the node was never output without a source), not the one it showed the frame before,
// whether that was the bind pose of an unconnected node or the pose of a clip connected before.
TEST(BlendTree, AFinalNodeFedWithoutAPoseShowsItsOwnPoseNotAStaleOne) {
  TreeScope s;
  auto* plain = new TestNode(s.setup, nullptr);
  s.tree->AddChildNode(plain);
  ASSERT_FALSE(plain->HasOutputPose());
  auto shownTransforms = [&]() {
    s.instance->Update(0.25f);
    s.instance->Evaluate();
    return s.instance->GetOutputPose().GetNumTransforms();
  };
  EXPECT_FLOAT_EQ(s.Frame(), s.BindX());
  s.final->AddConnection(plain, 0, 0);
  EXPECT_EQ(shownTransforms(), 0u);
  EXPECT_EQ(plain->outputRuns, 1);  // still output, for what it computes

  ASSERT_TRUE(s.final->RemoveConnection(plain, 0, 0));
  s.final->AddConnection(s.a, 0, 0);
  EXPECT_FLOAT_EQ(s.Frame(), 5.0f);
  ASSERT_TRUE(s.final->RemoveConnection(s.a, 0, 0));
  s.final->AddConnection(plain, 0, 0);
  EXPECT_EQ(shownTransforms(), 0u);
}

TEST(BlendTree, AVirtualFinalNodeWinsOverTheConnectedOne) {
  TreeScope s;
  s.final->AddConnection(s.a, 0, 0);
  s.tree->SetVirtualFinalNode(s.b);
  EXPECT_FLOAT_EQ(s.Frame(), 7.0f);
  EXPECT_EQ(s.a->updateRuns, 0);
  s.tree->SetVirtualFinalNode(nullptr);
  EXPECT_FLOAT_EQ(s.Frame(), 5.0f);
}

TEST(BlendTree, RemovingTheFinalNodeClearsItAndTheBindPoseReturns) {
  TreeScope s;
  s.final->AddConnection(s.a, 0, 0);
  s.tree->SetVirtualFinalNode(s.b);
  EXPECT_FLOAT_EQ(s.Frame(), 7.0f);
  s.tree->RemoveChildNode(s.b, true);
  EXPECT_EQ(s.tree->GetVirtualFinalNode(), nullptr);
  EXPECT_FLOAT_EQ(s.Frame(), 5.0f);
  s.tree->RemoveChildNode(s.final, true);
  EXPECT_EQ(s.tree->GetFinalNode(), nullptr);
  EXPECT_FLOAT_EQ(s.Frame(), s.BindX());
}

TEST(BlendTree, ADisabledTreeShowsTheBindPoseButKeepsTheTrajectoryDelta) {
  TreeScope s;
  s.final->AddConnection(s.a, 0, 0);
  s.tree->SetIsDisabled(true);
  EXPECT_FLOAT_EQ(s.Frame(), s.BindX());
  EXPECT_EQ(s.TreeData()->GetEventBuffer().GetNumEvents(), 0u);
  // The test clip's delta is its object index along x.
  EXPECT_FLOAT_EQ(s.TreeData()->GetTrajectoryDelta().position.x, static_cast<float>(s.a->GetObjectIndex()));
}

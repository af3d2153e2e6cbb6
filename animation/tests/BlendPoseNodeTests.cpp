// Pose nodes of blend trees: a motion sampled at a normalised time, the bind pose, poses assembled
// from masked inputs, and one of ten inputs picked by a decision value.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/Pose.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeMotionNode.h"
#include "animation/blend/BlendTreePoseNodes.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/SkeletalMotion.h"
#include "support/MotionScene.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::TestNode;
using MCore::Quaternion;
using MCore::Vector3;

namespace {

// Outputs a pose set by the test: the bind pose with one node moved, plus morph weights.
class PoseSource : public BlendSetupNode {
 public:
  PoseSource(BlendSetup* setup) : BlendSetupNode(setup, nullptr) {
    // Checked first because several sources are built in one test, and the attribute info must not
    // be created again for the later ones.
    if (!HasAttributeInfo()) {
      CreateAttributeInfo();
    }
    CreateAttributeValues();
    SetNumOutputPorts(1);
    // The port is given the address of the public member, so a test can edit pose directly and the
    // next Output of a connected node sees the change.
    SetOutputPortAsPose("Output Pose", 0, &pose, 0);
  }
  uint32_t GetType() const override { return 0x7E5711; }
  const char* GetTypeString() const override { return "TestPoseSource"; }
  BlendSetupObject* CreateNew(BlendSetup* setup) override { return new PoseSource(setup); }
  bool HasOutputPose() const override { return true; }
  // Marks the node as output and leaves the pose alone, so the values written by Start or by the
  // test survive each run.
  void Output(BlendSetupInstance* instance) override { TestAndSetFlag(instance, FLAG_OUTPUT); }
  void CopyOutputPose(Pose& out) override { out = pose; }
  Pose pose;
};

// The calls have an order: Make and Source build the tree, Start creates the instance and fills
// the source poses, Run evaluates one node, and X or PoseOf reads its result. Number and SetNumber
// may also be used after Start.
struct PoseScene {
  // The first member, so it outlives the instance, the actor and the setup that the destructor
  // body deletes.
  AnimKitSamples::MotionScene scene;
  ActorInstance* actor = nullptr;
  MotionSet* set = nullptr;
  BlendSetup* setup = new BlendSetup("poses");
  BlendTree* tree = nullptr;
  BlendSetupInstance* instance = nullptr;

  PoseScene() {
    actor = scene.CreateInstance();
    set = AnimKitSamples::BuildSampleRiderMotionSet(scene.motions);
    // Not added as a child, because this is the tree that Make would add it to, and it is still
    // null here.
    tree = Make<BlendTree>("BlendTree", false);
    setup->SetRootStateMachine(tree);
  }
  ~PoseScene() {
    delete instance;
    delete actor;
    delete setup;
  }
  template <typename T>
  T* Make(const char* type, bool add = true) {
    // The cast is unchecked, so type has to name the class given as T.
    auto* n = static_cast<T*>(GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, type));
    if (add) {
      tree->AddChildNode(n);
    }
    return n;
  }
  // A source whose pose moves the named node to x = marker.
  PoseSource* Source(BlendSetupNode* into, uint32_t port, const char* node, float marker, float morph) {
    auto* s = new PoseSource(setup);
    tree->AddChildNode(s);
    into->AddConnection(s, 0, port);
    sources.push_back({s, node, marker, morph});
    return s;
  }
  TestNode* Number(BlendSetupNode* into, uint32_t port, float v) {
    auto* n = new TestNode(setup, nullptr);
    tree->AddChildNode(n);
    into->AddConnection(n, 0, port);
    static_cast<MCore::AttributeFloat*>(n->GetOutputPort(0).value)->SetValue(v);
    return n;
  }
  // Call it once, after the last Source call, since a source added later would not get its pose
  // filled. Each pose starts as the actor's own, then one node is moved and the morph weights are
  // replaced by a single known value.
  void Start() {
    instance = BlendSetupInstance::Create(setup, actor, set);
    for (const Marked& m : sources) {
      m.source->pose.InitFromActorInstance(actor);
      m.source->pose.GetTransform(scene.Node(m.node)).position.x = m.marker;
      m.source->pose.GetMorphWeights().Clear(false);
      m.source->pose.GetMorphWeights().Add(m.morph);
    }
  }
  // Calls Output on the node itself, so no final node or Update is needed. The flags are cleared
  // first because nodes mark themselves as output, and a second Run must not find the marks of the
  // first.
  void Run(BlendSetupNode* node) {
    instance->ResetAllFlags();
    node->Output(instance);
  }
  static void SetNumber(TestNode* n, float v) { static_cast<MCore::AttributeFloat*>(n->GetOutputPort(0).value)->SetValue(v); }
  // Works on nodes whose port 0 holds a pose; the cast does not check that.
  static const Pose& PoseOf(BlendSetupNode* n) {
    return *static_cast<const AttributePose*>(n->GetOutputPort(0).value)->GetValue();
  }
  float X(BlendSetupNode* n, const char* node) const { return PoseOf(n).GetTransform(scene.Node(node)).position.x; }
  float BindX(const char* node) const { return actor->GetTransformData().GetBindTransforms()[scene.Node(node)].position.x; }

  struct Marked {
    PoseSource* source;
    const char* node;
    float marker, morph;
  };
  // Kept in the order of the Source calls, so sources[0] is the first one made.
  std::vector<Marked> sources;
};

// Compares positions and rotations; scale and morph weights are not looked at. The ASSERT on the
// count leaves just this function, so the calling test goes on after it fails.
void ExpectSamePose(const Pose& a, const Pose& b) {
  ASSERT_EQ(a.GetNumTransforms(), b.GetNumTransforms());
  for (uint32_t i = 0; i < a.GetNumTransforms(); ++i) {
    const Transform& x = a.GetTransform(i);
    const Transform& y = b.GetTransform(i);
    EXPECT_NEAR((x.position - y.position).Length(), 0.0f, 1e-5f) << i;
    // Compressed keys are not quite unit length: compare directions.
    EXPECT_NEAR(std::fabs(x.rotation.Normalized().Dot(y.rotation.Normalized())), 1.0f, 1e-6f) << i;
  }
}

}  // namespace

TEST(BlendPoseNodes, AMotionFrameSamplesItsNormalisedTimeAndLeavesTheMotionsOwnTime) {
  PoseScene s;
  auto* motion = s.Make<BlendTreeMotionNode>("BlendTreeMotionNode");
  static_cast<MCore::AttributeString*>(motion->GetAttribute(BlendTreeMotionNode::ATTRIB_MOTION))->SetValue("Ride");
  auto* frame = s.Make<BlendTreeMotionFrameNode>("BlendTreeMotionFrameNode");
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->CanActAsState());
  frame->AddConnection(motion, BlendTreeMotionNode::OUTPUTPORT_MOTION, BlendTreeMotionFrameNode::INPUTPORT_MOTION);
  static_cast<MCore::AttributeFloat*>(frame->GetAttribute(BlendTreeMotionFrameNode::ATTRIB_TIMEVALUE))->SetValue(0.5f);
  s.Start();
  MotionInstance* mi = motion->GetMotionInstance(s.instance);
  ASSERT_NE(mi, nullptr);
  ASSERT_FLOAT_EQ(mi->GetClipEndTime() - mi->GetClipStartTime(), 2.0f);
  // A time away from both sampled points, 1.0 and 2.0, so that a node that moved the motion's time
  // and left it there would be noticed.
  mi->SetCurrentTime(0.3f, true);

  // Builds the expected pose by sampling the motion directly at t seconds. It uses the same motion
  // instance as the node, so it puts the time back; otherwise the checks on the current time would
  // see its own change.
  auto expectedAt = [&](float t) {
    Pose expected;
    expected.InitFromActorInstance(s.actor);
    const float kept = mi->GetCurrentTime();
    mi->SetCurrentTime(t, true);
    mi->GetMotion()->Update(&expected, &expected, mi);
    mi->SetCurrentTime(kept, true);
    return expected;
  };
  s.Run(frame);
  // The clip lasts 2 seconds, so the normalised time 0.5 is 1 second.
  ExpectSamePose(PoseScene::PoseOf(frame), expectedAt(1.0f));
  EXPECT_FLOAT_EQ(mi->GetCurrentTime(), 0.3f);
  EXPECT_FLOAT_EQ(mi->GetPreviousTime(), 0.3f);

  // A "Time" input is clamped into 0..1: 1.7 samples the clip's end.
  s.Number(frame, BlendTreeMotionFrameNode::INPUTPORT_TIME, 1.7f);
  s.Run(frame);
  ExpectSamePose(PoseScene::PoseOf(frame), expectedAt(2.0f));
  EXPECT_FLOAT_EQ(frame->GetNormalizedTime(), 1.0f);
  EXPECT_FLOAT_EQ(mi->GetCurrentTime(), 0.3f);

  // Without a motion: the bind pose.
  frame->RemoveAllConnections();
  s.Run(frame);
  Pose bind;
  bind.InitFromActorInstance(s.actor);
  ExpectSamePose(PoseScene::PoseOf(frame), bind);
}

TEST(BlendPoseNodes, APoseMaskTakesEachInputsMaskedNodesButNoMorphWeights) {
  PoseScene s;
  auto* mask = s.Make<BlendTreeMaskNode>("BlendTreeMaskNode");
  ASSERT_NE(mask, nullptr);
  // Input 2 is used while its mask attribute is left empty.
  s.Source(mask, 2, "Spine", 5.0f, 0.7f);
  s.Start();
  s.Run(mask);
  EXPECT_FLOAT_EQ(s.X(mask, "Spine"), 5.0f);  // empty mask: every transform of "Pose 2"
  const Pose& out = PoseScene::PoseOf(mask);
  for (uint32_t i = 0; i < out.GetNumMorphWeights(); ++i) {
    // The source carries a morph weight of 0.7, so that value in the output would mean the weights
    // were copied along with the transforms.
    EXPECT_NE(const_cast<Pose&>(out).GetMorphWeight(i), 0.7f);
  }
}

TEST(BlendPoseNodes, ALaterMaskWinsANodeAndNodesOfNoMaskKeepTheBindPose) {
  PoseScene t;
  auto* m2 = t.Make<BlendTreeMaskNode>("BlendTreeMaskNode");
  for (uint32_t i = 0; i < 2; ++i) {
    // The mask attributes follow each other by index, one per pose input. Mask 0 names Head and
    // Neck; mask 1 names Head and a node that does not exist.
    auto* a = static_cast<AttributeNodeMask*>(m2->GetAttribute(BlendTreeMaskNode::ATTRIB_MASK0 + i));
    a->GetEntries().Add(AttributeNodeMask::Entry{MCore::String("Head"), 1.0f});
    a->GetEntries().Add(AttributeNodeMask::Entry{MCore::String(i == 0 ? "Neck" : "NoSuchNode"), 1.0f});
  }
  t.Source(m2, 0, "Head", 1.0f, 0.0f);
  t.Source(m2, 1, "Head", 2.0f, 0.0f);
  t.Start();
  // Written after Start, which resets the source poses and would wipe these values.
  t.sources[0].source->pose.GetTransform(t.scene.Node("Neck")).position.x = 3.0f;
  t.sources[0].source->pose.GetTransform(t.scene.Node("Chest")).position.x = 4.0f;
  t.Run(m2);
  // Both masks name Head, and the later input's 2 replaces the first one's 1. Neck comes from
  // input 0. Chest is in neither mask, so the 4 set on input 0 must not show up.
  EXPECT_FLOAT_EQ(t.X(m2, "Head"), 2.0f);
  EXPECT_FLOAT_EQ(t.X(m2, "Neck"), 3.0f);
  EXPECT_FLOAT_EQ(t.X(m2, "Chest"), t.BindX("Chest"));
}

TEST(BlendPoseNodes, APoseSwitchPicksItsPortByTheTruncatedDecision) {
  PoseScene s;
  auto* sw = s.Make<BlendTreePoseSwitchNode>("BlendTreePoseSwitchNode");
  ASSERT_NE(sw, nullptr);
  // The markers are 10 plus the port number, so x tells which port was picked. Ports are connected
  // out of order, so a pick by connection order would give a wrong value.
  s.Source(sw, 0, "Head", 10.0f, 0.0f);
  s.Source(sw, 9, "Head", 19.0f, 0.0f);
  s.Source(sw, 4, "Head", 14.0f, 0.0f);
  s.Start();
  s.Run(sw);
  EXPECT_FLOAT_EQ(s.X(sw, "Head"), s.BindX("Head"));  // no decision: the bind pose
  TestNode* decision = s.Number(sw, BlendTreePoseSwitchNode::INPUTPORT_DECISION, 0.0f);
  struct Case {
    float d, x;
  };
  // The decision is cut towards zero and kept within 0..9: -0.7 gives 0, 9.9 gives 9 and 42 gives
  // 9. 4.99 must give port 4; rounded, it would be the unconnected port 5 and the bind pose. NaN
  // picks port 0.
  for (const Case c : {Case{-0.7f, 10.0f}, Case{9.9f, 19.0f}, Case{42.0f, 19.0f}, Case{4.99f, 14.0f},
                       Case{std::nanf(""), 10.0f}, Case{3.0f, s.BindX("Head")}}) {
    PoseScene::SetNumber(decision, c.d);
    s.Run(sw);
    EXPECT_FLOAT_EQ(s.X(sw, "Head"), c.x) << c.d;  // port 3 is not connected: the bind pose
  }
}

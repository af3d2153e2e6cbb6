// The look-at node: a bone's forward axis turned at a goal, followed with a lag, within swing
// limits when they are on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"
#include "animation/actor/Pose.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeLookAtNode.h"
#include "animation/blend/BlendTreePoseNodes.h"
#include "support/MotionScene.h"
#include "support/TestBlendObject.h"
#include "support/TestValueSources.h"

using namespace AnimKit;
using AnimKitSamples::TestNode;
using AnimKitSamples::VectorSource;
using MCore::Matrix;
using MCore::Quaternion;
using MCore::Vector3;

namespace {

// Checks the look-at node by wiring it into a small blend tree, with a bind pose, a movable goal
// and a settable weight on its inputs, and running that one node by hand. Run updates and outputs
// the node, HeadWorld turns the resulting pose into the head's world matrix, and Target computes
// the rotation the node should settle on, so that tests can compare the two. The followed rotation
// lives in the instance's unique data and carries over from one Run to the next, so the order of
// the calls in a test matters. ClampSwing is checked alone, on plain numbers.
struct LookScene {
  AnimKitSamples::MotionScene scene;
  ActorInstance* actor = nullptr;
  BlendSetup* setup = new BlendSetup("look");
  BlendTree* tree = nullptr;
  BlendTreeLookAtNode* look = nullptr;
  VectorSource* goal = nullptr;
  TestNode* weight = nullptr;
  BlendSetupInstance* instance = nullptr;

  LookScene() {
    actor = scene.CreateInstance();
    auto* factory = GetBlendSetupManager()->GetObjectFactory();
    tree = static_cast<BlendTree*>(factory->CreateObjectByTypeString(setup, "BlendTree"));
    setup->SetRootStateMachine(tree);
    auto* bind = static_cast<BlendSetupNode*>(factory->CreateObjectByTypeString(setup, "BlendTreeBindPoseNode"));
    tree->AddChildNode(bind);
    look = static_cast<BlendTreeLookAtNode*>(factory->CreateObjectByTypeString(setup, "BlendTreeLookAtNode"));
    tree->AddChildNode(look);
    static_cast<MCore::AttributeString*>(look->GetAttribute(BlendTreeLookAtNode::ATTRIB_NODE))->SetValue("Head");
    look->AddConnection(bind, 0, BlendTreeLookAtNode::INPUTPORT_POSE);
    goal = new VectorSource(setup, Vector3());
    tree->AddChildNode(goal);
    look->AddConnection(goal, 0, BlendTreeLookAtNode::INPUTPORT_GOALPOS);
    weight = new TestNode(setup, nullptr);
    tree->AddChildNode(weight);
    look->AddConnection(weight, 0, BlendTreeLookAtNode::INPUTPORT_WEIGHT);
    SetWeight(1.0f);
    instance = BlendSetupInstance::Create(setup, actor, nullptr);
  }
  // The instance was made from the setup and the actor, so it goes first. The scene member is
  // destroyed only after this body has run, so what it holds outlives all three objects.
  ~LookScene() {
    delete instance;
    delete actor;
    delete setup;
  }
  void SetWeight(float w) { static_cast<MCore::AttributeFloat*>(weight->GetOutputPort(0).value)->SetValue(w); }
  // The flags are reset first so that the node computes again on each call. The result is a
  // reference to the pose held by the output port, so a caller that needs it beyond the next Run
  // has to copy it, as the bypass check does.
  const Pose& Run(float dt) {
    instance->ResetAllFlags();
    look->Update(instance, dt);
    look->Output(instance);
    return *static_cast<const AttributePose*>(look->GetOutputPort(0).value)->GetValue();
  }
  // Only the matrices of the head's parent chain are asked for, so entries of globals for nodes
  // outside that chain must not be relied on.
  Matrix HeadWorld(const Pose& pose) {
    MCore::Array<uint32_t> chain;
    scene.rider->CollectParentChain(scene.Node("Head"), chain);
    MCore::Array<Matrix> locals, globals;
    actor->UpdateGlobalMatricesForNodes(pose, locals, globals, chain, true);
    return globals[scene.Node("Head")];
  }
  LookAtUniqueData* Data() { return static_cast<LookAtUniqueData*>(instance->GetUniqueData(look)); }
  // The aim starts from the head's position in the bind pose, which stays right because the node
  // turns the head without moving it. EXPECT_TRUE is used since ASSERT_TRUE returns without a
  // value and cannot stand in a function that returns one.
  Quaternion Target(const Vector3& g) {
    Pose bind;
    bind.InitFromActorInstance(actor);
    Matrix aim;
    EXPECT_TRUE(BlendTreeLookAtNode::AimRotation(HeadWorld(bind).GetTranslation(), g, aim));
    return aim.GetRotation().Normalized();
  }
};

// Gives the angle between two rotations in radians, from 0 to pi. The absolute value is needed
// because q and -q are the same rotation, and the cap at 1 because a dot product rounded just
// above 1 would make acos return NaN.
float Angle(const Quaternion& a, const Quaternion& b) {
  const float d = std::fabs(a.Normalized().Dot(b.Normalized()));
  return 2.0f * std::acos(d > 1.0f ? 1.0f : d);
}

}  // namespace

TEST(BlendLookAt, TheBonesForwardAxisPointsAtTheGoalWithItsUpAxisNearWorldUp) {
  LookScene s;
  Pose bind;
  bind.InitFromActorInstance(s.actor);
  const Vector3 head = s.HeadWorld(bind).GetTranslation();
  for (const Vector3& offset : {Vector3(0.5f, 0.3f, 2.0f), Vector3(-1.0f, -0.2f, -0.4f), Vector3(0.0f, 0.0f, -3.0f)}) {
    s.goal->Set(head + offset);
    // A step of 1 s is long enough to snap to the target, so no lag left from the previous offset
    // enters the checks.
    const Matrix world = s.HeadWorld(s.Run(1.0f));
    const Vector3 forward = world.TransformVector(Vector3(0.0f, 0.0f, -1.0f)).Normalized();
    // A dot product of 0.9999 allows an error of about 0.8 degrees.
    EXPECT_GT(forward.Dot(offset.Normalized()), 0.9999f);
    EXPECT_NEAR(world.TransformVector(Vector3(1.0f, 0.0f, 0.0f)).y, 0.0f, 1e-4f);  // no roll
    EXPECT_GT(world.TransformVector(Vector3(0.0f, 1.0f, 0.0f)).y, 0.0f);
    EXPECT_NEAR((world.GetTranslation() - head).Length(), 0.0f, 1e-5f);
  }
}

TEST(BlendLookAt, ItFollowsAtItsSpeedSnapsOnLongStepsAndAfterABypass) {
  LookScene s;
  Pose bind;
  bind.InitFromActorInstance(s.actor);
  const Vector3 head = s.HeadWorld(bind).GetTranslation();
  const Vector3 g1 = head + Vector3(1.0f, 0.0f, 1.0f);
  const Vector3 g2 = head + Vector3(-1.0f, 0.5f, 1.0f);
  s.goal->Set(g1);
  s.Run(1.0f / 60.0f);
  EXPECT_LT(Angle(s.Data()->rotation, s.Target(g1)), 1e-3f);  // the first frame snaps
  s.goal->Set(g2);
  // Both values of k noted in this test fit 10 * speed * dt: 10 * 0.75 / 60 = 0.125 here, and 10 *
  // 0.75 * 0.14 = 1.05 for the longer step.
  s.Run(1.0f / 60.0f);  // speed 0.75: k = 0.125
  EXPECT_LT(Angle(s.Data()->rotation, Quaternion::Slerp(s.Target(g1), s.Target(g2), 0.125f)), 1e-3f);
  EXPECT_GT(Angle(s.Data()->rotation, s.Target(g2)), 0.1f);
  s.goal->Set(g1);
  s.Run(0.14f);  // k = 1.05: straight to the target
  EXPECT_LT(Angle(s.Data()->rotation, s.Target(g1)), 1e-3f);

  s.SetWeight(0.0f);
  Pose bypassed = s.Run(1.0f / 60.0f);
  EXPECT_EQ(bypassed.GetTransform(s.scene.Node("Head")).rotation, bind.GetTransform(s.scene.Node("Head")).rotation);
  s.SetWeight(1.0f);
  // The rotation before the bypass aimed at g1. Had it been kept, this short step would cover only
  // an eighth of the way to g2, so arriving at once shows that the follow starts afresh.
  s.goal->Set(g2);
  s.Run(1.0f / 60.0f);
  EXPECT_LT(Angle(s.Data()->rotation, s.Target(g2)), 1e-3f);
}

TEST(BlendLookAt, SwingsOutsideTheLimitsStopOnTheEllipseOrTheBox) {
  struct Case {
    float a, b, ha, hb;
    bool onEllipse;
    float ea, eb;
  };
  // In each row a and b are the swings, ha and hb their limits, and ea and eb the expected result.
  // The third row leaves ea and eb at 0 to say that no exact point is given; the origin can't lie
  // on an ellipse, so the mark is unambiguous. In the last row the limit 0.04 is not zero but
  // still takes the box rule: -2 stops at -0.04 and 0.01 stays as it is.
  const Case cases[] = {
      {2.0f, 0.0f, 1.0f, 0.5f, true, 1.0f, 0.0f},
      {0.0f, -3.0f, 1.0f, 0.5f, true, 0.0f, -0.5f},
      {1.0f, 1.0f, 1.2f, 0.6f, true, 0.0f, 0.0f},
      {0.3f, 0.1f, 1.0f, 0.5f, false, 0.3f, 0.1f},    // inside: untouched
      {1.5f, 0.7f, 1.047f, 0.0f, false, 1.047f, 0.0f},  // x limit 0: the box rule
      {-2.0f, 0.01f, 0.04f, 1.0f, false, -0.04f, 0.01f},
  };
  for (const Case& c : cases) {
    float a = c.a, b = c.b;
    BlendTreeLookAtNode::ClampSwing(a, b, c.ha, c.hb);
    if (c.onEllipse) {
      EXPECT_NEAR((a / c.ha) * (a / c.ha) + (b / c.hb) * (b / c.hb), 1.0f, 1e-4f) << c.a << "," << c.b;
      // The clamp may not flip a swing to the other side. Comparing products with >= also lets a
      // swing of 0 pass.
      EXPECT_GE(a * c.a, 0.0f);
      EXPECT_GE(b * c.b, 0.0f);
      if (c.ea != 0.0f || c.eb != 0.0f) {
        EXPECT_NEAR(a, c.ea, 1e-4f);
        EXPECT_NEAR(b, c.eb, 1e-4f);
      }
    } else {
      EXPECT_NEAR(a, c.ea, 1e-6f);
      EXPECT_NEAR(b, c.eb, 1e-6f);
    }
  }
  // The nearest point: moving along the ellipse from it only gets farther.
  float a = 1.0f, b = 1.0f;
  BlendTreeLookAtNode::ClampSwing(a, b, 1.2f, 0.6f);
  // Recovers the parameter t of the clamped point, for which a = 1.2 cos t and b = 0.6 sin t, so
  // that its neighbours on the ellipse can be tried. Scaling (1, 1) straight towards the centre
  // would give about (0.54, 0.54), which is on the ellipse but not nearest, and the loop would
  // reject it.
  const float t = std::atan2(b / 0.6f, a / 1.2f);
  const float d0 = std::hypot(a - 1.0f, b - 1.0f);
  for (float dt : {-0.01f, 0.01f}) {
    EXPECT_GT(std::hypot(1.2f * std::cos(t + dt) - 1.0f, 0.6f * std::sin(t + dt) - 1.0f), d0);
  }
}

TEST(BlendLookAt, WithConstraintsAGoalBehindTurnsTheHeadOnlyToItsLimit) {
  LookScene s;
  static_cast<MCore::AttributeBool*>(s.look->GetAttribute(BlendTreeLookAtNode::ATTRIB_ENABLECONSTRAINTS))->SetValue(true);
  // Zero angles add no turn of their own to the centre of the limits, so the centre computed below
  // needs only the neck's matrices. The limits themselves are not set here, so the bounds of 60
  // and 80 degrees rest on the node's defaults.
  static_cast<AttributeRotation*>(s.look->GetAttribute(BlendTreeLookAtNode::ATTRIB_CONSTRAINTROTATION))->SetAngles(Vector3());
  Pose bind;
  bind.InitFromActorInstance(s.actor);
  const Vector3 head = s.HeadWorld(bind).GetTranslation();
  // The centre of the limits: the parent's world rotation after its inverse bind rotation.
  MCore::Array<uint32_t> chain;
  const uint32_t neck = s.scene.Node("Neck");
  s.scene.rider->CollectParentChain(neck, chain);
  MCore::Array<Matrix> locals, globals;
  s.actor->UpdateGlobalMatricesForNodes(bind, locals, globals, chain, true);
  const Matrix centre = s.actor->GetTransformData().GetInvBindPoseMatrices()[neck] * globals[neck];
  const Vector3 ahead = centre.TransformVector(Vector3(0.0f, 0.0f, -1.0f)).Normalized();
  const Vector3 side = centre.TransformVector(Vector3(1.0f, 0.0f, 0.0f)).Normalized();
  // The goal lies atan(0.4 / 2), about 11 degrees, off straight back, which makes one side clearly
  // the shorter way round.
  s.goal->Set(head - ahead * 2.0f + side * 0.4f);  // behind, a little to the side
  const Matrix world = s.HeadWorld(s.Run(1.0f));
  const Vector3 forward = world.TransformVector(Vector3(0.0f, 0.0f, -1.0f)).Normalized();
  const float turned = std::acos(std::fmin(1.0f, forward.Dot(ahead))) / 0.017453292519943295f;
  EXPECT_LE(turned, 80.0f + 0.1f);   // the larger half-axis
  EXPECT_GE(turned, 60.0f - 0.1f);   // stopped on the boundary, not short of it
  EXPECT_GT(forward.Dot(side), 0.0f);  // towards the goal's side
}

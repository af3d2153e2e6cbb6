// Blend-tree nodes that change bones of the pose: offsets and accumulated turns of one bone, and
// the two-bone solve towards a goal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"
#include "animation/actor/Pose.h"
#include "animation/actor/TwoLinkIKSolver.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeBlend2Node.h"
#include "animation/blend/BlendTreeFinalNode.h"
#include "animation/blend/BlendTreePoseNodes.h"
#include "animation/blend/BlendTreeTransformNodes.h"
#include "animation/blend/BlendTreeTwoLinkIKNode.h"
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


struct IKScene {
  AnimKitSamples::MotionScene scene;
  ActorInstance* actor = nullptr;
  BlendSetup* setup = new BlendSetup("ik");
  BlendTree* tree = nullptr;
  BlendTreeBindPoseNode* bind = nullptr;
  std::vector<BlendSetupInstance*> instances;
  // Further instances of the rider, freed after the blend setup instances.
  std::vector<ActorInstance*> extras;

  IKScene() {
    actor = scene.CreateInstance();
    tree = Make<BlendTree>("BlendTree", false);
    setup->SetRootStateMachine(tree);
    bind = Make<BlendTreeBindPoseNode>("BlendTreeBindPoseNode");
  }
  ~IKScene() {
    for (BlendSetupInstance* i : instances) {
      delete i;
    }
    for (ActorInstance* a : extras) {
      delete a;
    }
    delete actor;
    delete setup;
  }
  ActorInstance* Extra() {
    extras.push_back(scene.CreateInstance());
    return extras.back();
  }
  template <typename T>
  T* Make(const char* type, bool add = true) {
    auto* n = static_cast<T*>(GetBlendSetupManager()->GetObjectFactory()->CreateObjectByTypeString(setup, type));
    if (add) {
      tree->AddChildNode(n);
    }
    return n;
  }
  TestNode* Number(BlendSetupNode* into, uint32_t port, float v) {
    auto* n = new TestNode(setup, nullptr);
    tree->AddChildNode(n);
    into->AddConnection(n, 0, port);
    SetNumber(n, v);
    return n;
  }
  VectorSource* Vector(BlendSetupNode* into, uint32_t port, const Vector3& v) {
    auto* n = new VectorSource(setup, v);
    tree->AddChildNode(n);
    into->AddConnection(n, 0, port);
    return n;
  }
  BlendSetupInstance* Start(ActorInstance* on = nullptr) {
    instances.push_back(BlendSetupInstance::Create(setup, on ? on : actor, nullptr));
    return instances.back();
  }
  static void SetNumber(TestNode* n, float v) { static_cast<MCore::AttributeFloat*>(n->GetOutputPort(0).value)->SetValue(v); }
  static void SetText(BlendSetupObject* o, uint32_t i, const char* v) {
    static_cast<MCore::AttributeString*>(o->GetAttribute(i))->SetValue(v);
  }
  static void SetBool(BlendSetupObject* o, uint32_t i, bool v) { static_cast<MCore::AttributeBool*>(o->GetAttribute(i))->SetValue(v); }
  static void SetFloat(BlendSetupObject* o, uint32_t i, float v) {
    static_cast<MCore::AttributeFloat*>(o->GetAttribute(i))->SetValue(v);
  }
  static const Pose& Run(BlendSetupInstance* instance, BlendSetupNode* node, float dt = 0.0f) {
    instance->ResetAllFlags();
    if (dt > 0.0f) {
      node->Update(instance, dt);
    }
    node->Output(instance);
    return *static_cast<const AttributePose*>(node->GetOutputPort(0).value)->GetValue();
  }
  // World position of a node in a pose.
  Vector3 World(const Pose& pose, const char* name) {
    MCore::Array<uint32_t> chain;
    scene.rider->CollectParentChain(scene.Node(name), chain);
    MCore::Array<Matrix> locals, globals;
    actor->UpdateGlobalMatricesForNodes(pose, locals, globals, chain, true);
    return globals[scene.Node(name)].GetTranslation();
  }
  Pose BindPose() const {
    Pose p;
    p.InitFromActorInstance(actor);
    return p;
  }
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

float AngleBetween(const Quaternion& a, const Quaternion& b) {
  const float d = std::fabs(a.Normalized().Dot(b.Normalized()));
  return 2.0f * std::acos(d > 1.0f ? 1.0f : d);
}

}  // namespace

TEST(BlendTransformNodes, TheTransformNodeOffsetsTheBoneBetweenItsMinimumAndMaximum) {
  IKScene s;
  auto* n = s.Make<BlendTreeTransformNode>("BlendTreeTransformNode");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetType(), 0x12345u);
  IKScene::SetText(n, BlendTreeTransformNode::ATTRIB_NODE, "Head");
  static_cast<MCore::AttributeVector3*>(n->GetAttribute(BlendTreeTransformNode::ATTRIB_MAXTRANSLATION))
      ->SetValue(Vector3(0.5f, -1.0f, 2.0f));
  n->AddConnection(s.bind, 0, BlendTreeTransformNode::INPUTPORT_POSE);
  TestNode* move = s.Number(n, BlendTreeTransformNode::INPUTPORT_TRANSLATION, 1.0f);
  BlendSetupInstance* in = s.Start();
  const Pose bind = s.BindPose();
  const uint32_t head = s.scene.Node("Head");
  const Pose& out = IKScene::Run(in, n);
  ExpectNear(out.GetTransform(head).position, bind.GetTransform(head).position + Vector3(0.5f, -1.0f, 2.0f), 1e-6f);
  EXPECT_EQ(out.GetTransform(head).rotation, bind.GetTransform(head).rotation);
  IKScene::SetNumber(move, 7.0f);  // clamped to 1
  ExpectNear(IKScene::Run(in, n).GetTransform(head).position, bind.GetTransform(head).position + Vector3(0.5f, -1.0f, 2.0f), 1e-6f);

  // Rotation input 0.5 with the defaults: the mean of -180 and 180 degrees about Y is no turn.
  s.Number(n, BlendTreeTransformNode::INPUTPORT_ROTATION, 0.5f);
  EXPECT_NEAR(AngleBetween(IKScene::Run(in, n).GetTransform(head).rotation, bind.GetTransform(head).rotation), 0.0f, 1e-3f);

  // A bone the actor lacks: the bind pose, whatever is connected.
  IKScene::SetText(n, BlendTreeTransformNode::ATTRIB_NODE, "NoSuchBone");
  n->UpdateUniqueData(in);
  ExpectNear(IKScene::Run(in, n).GetTransform(head).position, bind.GetTransform(head).position, 1e-6f);
}

TEST(BlendTransformNodes, AccumTransformKeepsTurningAtItsSpeedAndHoldsAtHalf) {
  IKScene s;
  auto* n = s.Make<BlendTreeAccumTransformNode>("BlendTreeAccumTransformNode");
  ASSERT_NE(n, nullptr);
  IKScene::SetText(n, BlendTreeAccumTransformNode::ATTRIB_NODE, "Head");
  n->AddConnection(s.bind, 0, BlendTreeAccumTransformNode::INPUTPORT_POSE);
  TestNode* turn = s.Number(n, BlendTreeAccumTransformNode::INPUTPORT_ROTATION, 1.0f);
  BlendSetupInstance* in = s.Start();
  const uint32_t head = s.scene.Node("Head");
  const Quaternion bindRotation = s.BindPose().GetTransform(head).rotation;
  const float dt = 1.0f / 60.0f;
  // Per frame: the normalised blend of identity and a half turn about X by 1/60.
  const Quaternion half = Quaternion::FromAxisAngle(Vector3(1, 0, 0), 3.14159265f);
  const Quaternion step = (Quaternion() * (1.0f - dt) + half * dt).Normalized();
  Quaternion expected;
  for (int frame = 0; frame < 30; ++frame) {
    expected = expected * step;
    const Quaternion got = IKScene::Run(in, n, dt).GetTransform(head).rotation;
    ASSERT_NEAR(AngleBetween(got, bindRotation * expected), 0.0f, 2e-3f) << frame;
  }
  const Quaternion turned = IKScene::Run(in, n, dt).GetTransform(head).rotation;
  IKScene::SetNumber(turn, 0.5f);
  for (int frame = 0; frame < 10; ++frame) {
    EXPECT_NEAR(AngleBetween(IKScene::Run(in, n, dt).GetTransform(head).rotation, turned), 0.0f, 1e-3f);
  }

  // Speed 100 and a long step: k = 10 extrapolates before normalising.
  IKScene::SetFloat(n, BlendTreeAccumTransformNode::ATTRIB_ROTATESPEED, 100.0f);
  IKScene::SetNumber(turn, 1.0f);
  const Quaternion before = static_cast<AccumTransformUniqueData*>(in->GetUniqueData(n))->accumulated.rotation;
  IKScene::Run(in, n, 0.1f);
  const Quaternion big = (Quaternion() * -9.0f + half * 10.0f).Normalized();
  const Quaternion after = static_cast<AccumTransformUniqueData*>(in->GetUniqueData(n))->accumulated.rotation;
  EXPECT_NEAR(AngleBetween(after, before * big), 0.0f, 1e-3f);
}

TEST(BlendTransformNodes, AnAxisChangeRestartsOnlyTheInstanceUpdatedFirst) {
  IKScene s;
  auto* n = s.Make<BlendTreeAccumTransformNode>("BlendTreeAccumTransformNode");
  IKScene::SetText(n, BlendTreeAccumTransformNode::ATTRIB_NODE, "Head");
  n->AddConnection(s.bind, 0, BlendTreeAccumTransformNode::INPUTPORT_POSE);
  s.Number(n, BlendTreeAccumTransformNode::INPUTPORT_TRANSLATION, 1.0f);
  ActorInstance* second = s.Extra();
  BlendSetupInstance* a = s.Start();
  BlendSetupInstance* b = s.Start(second);
  for (int i = 0; i < 10; ++i) {
    IKScene::Run(a, n, 0.1f);
    IKScene::Run(b, n, 0.1f);
  }
  auto moved = [&](BlendSetupInstance* i) { return static_cast<AccumTransformUniqueData*>(i->GetUniqueData(n))->accumulated.position; };
  ExpectNear(moved(a), Vector3(0.5f, 0.0f, 0.0f), 1e-5f);
  static_cast<MCore::AttributeInt32*>(n->GetAttribute(BlendTreeAccumTransformNode::ATTRIB_TRANSLATEAXIS))->SetValue(1);
  n->UpdateUniqueData(a);
  n->UpdateUniqueData(b);
  ExpectNear(moved(a), Vector3(0.0f, 0.0f, 0.0f), 0.0f);
  ExpectNear(moved(b), Vector3(0.5f, 0.0f, 0.0f), 1e-5f);

  // The record's saved form keeps the accumulation; a loaded record looks its bone up again.
  const uint32_t size = n->SaveUniqueData(a, nullptr);
  std::vector<uint8_t> saved(size);
  IKScene::Run(a, n, 0.1f);
  n->SaveUniqueData(b, saved.data());
  ASSERT_EQ(n->LoadUniqueData(a, saved.data()), size);
  ExpectNear(moved(a), Vector3(0.5f, 0.0f, 0.0f), 1e-5f);
  EXPECT_TRUE(static_cast<AccumTransformUniqueData*>(a->GetUniqueData(n))->needsLookup);
  const Pose& out = IKScene::Run(a, n, 0.1f);
  const Vector3 offset = out.GetTransform(s.scene.Node("Head")).position - s.BindPose().GetTransform(s.scene.Node("Head")).position;
  ExpectNear(offset, Vector3(0.5f, 0.05f, 0.0f), 1e-5f);  // the loaded X offset, then one step along the new Y axis
}

namespace {

// A two-link chain on the left arm: upper arm 0.3, forearm 0.25.
struct ArmScene : IKScene {
  BlendTreeTwoLinkIKNode* ik = nullptr;
  VectorSource* goal = nullptr;
  BlendSetupInstance* instance = nullptr;

  explicit ArmScene(const Vector3& goalPosition) {
    ik = Make<BlendTreeTwoLinkIKNode>("BlendTreeTwoLinkIKNode");
    SetText(ik, BlendTreeTwoLinkIKNode::ATTRIB_ENDNODE, "L_Hand");
    ik->AddConnection(bind, 0, BlendTreeTwoLinkIKNode::INPUTPORT_POSE);
    goal = Vector(ik, BlendTreeTwoLinkIKNode::INPUTPORT_GOALPOS, goalPosition);
  }
  const Pose& Solve() {
    if (!instance) {
      instance = Start();
    }
    return Run(instance, ik);
  }
};

}  // namespace

TEST(BlendTwoLinkIK, TheHandReachesAGoalWithinReachAndTheChainKeepsItsLengths) {
  ArmScene s{Vector3()};
  const Pose bind = s.BindPose();
  const Vector3 shoulder = s.World(bind, "L_UpperArm");
  const Vector3 target = shoulder + Vector3(0.2f, -0.25f, 0.15f);
  s.goal->Set(target);
  const Pose& out = s.Solve();
  ExpectNear(s.World(out, "L_Hand"), target, 1e-4f);
  ExpectNear(s.World(out, "L_UpperArm"), shoulder, 1e-5f);
  EXPECT_NEAR((s.World(out, "L_Forearm") - shoulder).Length(), 0.3f, 1e-4f);
  // The knee-like joint bends towards the instance's -Z (the unconnected relative bend direction).
  const Vector3 elbow = s.World(out, "L_Forearm");
  const Vector3 axis = (target - shoulder).Normalized();
  const Vector3 offset = (elbow - shoulder) - axis * (elbow - shoulder).Dot(axis);
  const Vector3 back(0.0f, 0.0f, -1.0f);
  EXPECT_GT(offset.Normalized().Dot((back - axis * back.Dot(axis)).Normalized()), 0.999f);
}

// The relative bend direction is the instance's -Z as placed when it is solved: turned half round
// between two solves, the elbow bends towards the world's +Z.
TEST(BlendTwoLinkIK, TheRelativeBendFollowsTheInstancesCurrentTurn) {
  ArmScene s{Vector3()};
  auto bendOf = [&s]() {
    const Vector3 shoulder = s.World(s.BindPose(), "L_UpperArm");
    const Vector3 target = shoulder + Vector3(0.0f, -0.4f, 0.0f);
    s.goal->Set(target);
    const Vector3 elbow = s.World(s.Solve(), "L_Forearm") - shoulder;
    const Vector3 axis = (target - shoulder).Normalized();
    return (elbow - axis * elbow.Dot(axis)).Normalized();
  };
  ExpectNear(bendOf(), Vector3(0.0f, 0.0f, -1.0f), 1e-3f);
  s.actor->SetLocalRotation(MCore::Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 3.14159265f));
  ExpectNear(bendOf(), Vector3(0.0f, 0.0f, 1.0f), 1e-3f);
}

TEST(BlendTwoLinkIK, AGoalOutOfReachPutsTheElbowOnTheLineAtTheUpperBonesLength) {
  ArmScene s{Vector3()};
  const Vector3 shoulder = s.World(s.BindPose(), "L_UpperArm");
  const Vector3 far = shoulder + Vector3(3.0f, 1.0f, -2.0f);
  s.goal->Set(far);
  const Pose& out = s.Solve();
  ExpectNear(s.World(out, "L_Forearm"), shoulder + (far - shoulder).Normalized() * 0.3f, 1e-4f);
  // The hand points on along the line.
  const Vector3 hand = s.World(out, "L_Hand");
  EXPECT_NEAR((hand - shoulder).Normalized().Dot((far - shoulder).Normalized()), 1.0f, 1e-4f);
}

TEST(BlendTwoLinkIK, TheWeightBlendsWithTheInputPose) {
  ArmScene s{Vector3()};
  const Pose bind = s.BindPose();
  s.goal->Set(s.World(bind, "L_UpperArm") + Vector3(0.1f, -0.3f, 0.2f));
  TestNode* weight = s.Number(s.ik, BlendTreeTwoLinkIKNode::INPUTPORT_WEIGHT, 1.0f);
  const Pose full = s.Solve();
  const uint32_t forearm = s.scene.Node("L_Forearm");
  const uint32_t upper = s.scene.Node("L_UpperArm");
  IKScene::SetNumber(weight, 0.0000005f);
  const Pose& none = s.Solve();
  for (uint32_t i = 0; i < bind.GetNumTransforms(); ++i) {
    EXPECT_EQ(none.GetTransform(i).rotation, bind.GetTransform(i).rotation) << i;
  }
  IKScene::SetNumber(weight, 0.5f);
  const Pose& half = s.Solve();
  for (uint32_t node : {upper, forearm}) {
    Transform expected = bind.GetTransform(node);
    expected.Blend(full.GetTransform(node), 0.5f);
    EXPECT_NEAR(AngleBetween(half.GetTransform(node).rotation, expected.rotation), 0.0f, 1e-4f);
    const float whole = AngleBetween(full.GetTransform(node).rotation, bind.GetTransform(node).rotation);
    EXPECT_NEAR(AngleBetween(half.GetTransform(node).rotation, bind.GetTransform(node).rotation), whole * 0.5f, 0.02f);
  }
}

TEST(BlendTwoLinkIK, AnEndEffectorNotBelowTheEndNodeDisablesTheNode) {
  ArmScene s(Vector3(1.0f, 1.0f, 1.0f));
  IKScene::SetText(s.ik, BlendTreeTwoLinkIKNode::ATTRIB_ENDEFFECTOR, "R_Hand");
  const Pose bind = s.BindPose();
  const Pose& out = s.Solve();
  EXPECT_FALSE(static_cast<TwoLinkIKUniqueData*>(s.instance->GetUniqueData(s.ik))->valid);
  for (uint32_t i = 0; i < bind.GetNumTransforms(); ++i) {
    EXPECT_EQ(out.GetTransform(i).rotation, bind.GetTransform(i).rotation) << i;
  }
}

TEST(BlendTwoLinkIK, AnEndEffectorBelowTheEndNodeIsWhatReachesTheGoal) {
  ArmScene t{Vector3()};
  IKScene::SetText(t.ik, BlendTreeTwoLinkIKNode::ATTRIB_ENDNODE, "L_Foot");
  IKScene::SetText(t.ik, BlendTreeTwoLinkIKNode::ATTRIB_ENDEFFECTOR, "L_Toe");
  const Vector3 hip = t.World(t.BindPose(), "L_Thigh");
  t.goal->Set(hip + Vector3(0.0f, -0.6f, 0.3f));
  ExpectNear(t.World(t.Solve(), "L_Toe"), hip + Vector3(0.0f, -0.6f, 0.3f), 1e-4f);
}

TEST(BlendTwoLinkIK, ASavedRecordLoadsIntoAnotherInstanceWithoutSharingItsLists) {
  ArmScene s{Vector3()};
  const Vector3 target = s.World(s.BindPose(), "L_UpperArm") + Vector3(0.2f, -0.2f, 0.1f);
  s.goal->Set(target);
  s.Solve();
  const uint32_t size = s.ik->SaveUniqueData(s.instance, nullptr);
  std::vector<uint8_t> saved(size);
  s.ik->SaveUniqueData(s.instance, saved.data());
  delete s.instance;
  s.instances.clear();
  s.instance = nullptr;
  s.instance = s.Start();
  ASSERT_EQ(s.ik->LoadUniqueData(s.instance, saved.data()), size);
  auto* d = static_cast<TwoLinkIKUniqueData*>(s.instance->GetUniqueData(s.ik));
  EXPECT_TRUE(d->needsLookup);
  ExpectNear(s.World(s.Run(s.instance, s.ik), "L_Hand"), target, 1e-4f);
  EXPECT_FALSE(d->effectorChain.IsEmpty());
}

TEST(BlendTwoLinkIK, TheSolverSharesTheFreeSolve) {
  const Vector3 a(0, 0, 0), b(0, 1, 0), e(0, 2, 0);
  bool reachable = true;
  const Vector3 m = SolveTwoLinkIK(a, b, e, Vector3(0, 5, 0), Vector3(1, 0, 0), &reachable);
  ExpectNear(m, Vector3(0, 1, 0), 1e-6f);
  Vector3 viaSolver;
  EXPECT_EQ(TwoLinkIKSolver::Solve(a, b, e, Vector3(1.0f, 1.0f, 0.0f), Vector3(0, 0, 1), viaSolver), true);
  ExpectNear(viaSolver, SolveTwoLinkIK(a, b, e, Vector3(1.0f, 1.0f, 0.0f), Vector3(0, 0, 1)), 0.0f);
  EXPECT_NEAR((viaSolver - a).Length(), 1.0f, 1e-5f);
  EXPECT_NEAR((Vector3(1.0f, 1.0f, 0.0f) - viaSolver).Length(), 1.0f, 1e-5f);
}

namespace {

// The world matrix of a node in a pose.
Matrix WorldMatrix(IKScene& s, const Pose& pose, const char* name) {
  MCore::Array<uint32_t> chain;
  s.scene.rider->CollectParentChain(s.scene.Node(name), chain);
  MCore::Array<Matrix> locals, globals;
  s.actor->UpdateGlobalMatricesForNodes(pose, locals, globals, chain, true);
  return globals[s.scene.Node(name)];
}

}  // namespace

// The goal is an offset from the align node's world position; with the rotation goal on, the hand
// also takes the align node's orientation. The upper arm shares the arm's chain (and is turned by
// the solve itself), the head shares only the spine.
TEST(BlendTwoLinkIK, AnAlignNodeMovesTheGoalAndGivesTheHandItsOrientation) {
  struct Case {
    const char* align;
    bool rotation;
  };
  for (const Case& c : {Case{"L_UpperArm", false}, Case{"L_UpperArm", true}, Case{"Head", false}, Case{"Head", true}}) {
    SCOPED_TRACE(std::string(c.align) + (c.rotation ? " with rotation" : ""));
    ArmScene s{Vector3()};
    const Pose bind = s.BindPose();
    const Vector3 target = s.World(bind, "L_UpperArm") + Vector3(0.2f, -0.25f, 0.15f);
    s.goal->Set(target - s.World(bind, c.align));
    const AttributeGoalNode alignTo(c.align, 0);
    ASSERT_TRUE(s.ik->GetAttribute(BlendTreeTwoLinkIKNode::ATTRIB_ALIGNNODE)->InitFrom(&alignTo));
    IKScene::SetBool(s.ik, BlendTreeTwoLinkIKNode::ATTRIB_ROTATIONENABLED, c.rotation);
    const Pose& out = s.Solve();
    ExpectNear(s.World(out, "L_Hand"), target, 1e-4f);
    const Matrix hand = WorldMatrix(s, out, "L_Hand");
    const Matrix align = WorldMatrix(s, out, c.align);
    const float turn = AngleBetween(hand.GetRotation(), align.GetRotation());
    if (c.rotation) {
      EXPECT_NEAR(turn, 0.0f, 1e-3f);
    } else {
      EXPECT_GT(turn, 0.05f);  // the hand keeps the orientation the solve gives it
    }
  }
}

// Nothing a solve keeps leaks into the next one on the instance: a solve after another, with the
// goal moved, gives the bits of that solve made first, with or without the goal orientation and an
// end effector below the end node.
TEST(BlendTwoLinkIK, ASolveAfterAnotherGivesTheBitsOfAFirstSolve) {
  struct Case {
    const char* end;
    const char* effector;
    bool rotation;
  };
  for (const Case& c : {Case{"L_Hand", "", false}, Case{"L_Hand", "", true}, Case{"L_Foot", "L_Toe", false},
                        Case{"L_Foot", "L_Toe", true}}) {
    SCOPED_TRACE(std::string(c.end) + " " + c.effector + (c.rotation ? " with rotation" : ""));
    // One scene at a time: the goals in turn, the first left out in the second scene.
    std::vector<Transform> results[2];
    for (int solves = 2; solves > 0; --solves) {
      ArmScene s{Vector3()};
      IKScene::SetText(s.ik, BlendTreeTwoLinkIKNode::ATTRIB_ENDNODE, c.end);
      IKScene::SetText(s.ik, BlendTreeTwoLinkIKNode::ATTRIB_ENDEFFECTOR, c.effector);
      const AttributeGoalNode alignTo("Head", 0);
      ASSERT_TRUE(s.ik->GetAttribute(BlendTreeTwoLinkIKNode::ATTRIB_ALIGNNODE)->InitFrom(&alignTo));
      IKScene::SetBool(s.ik, BlendTreeTwoLinkIKNode::ATTRIB_ROTATIONENABLED, c.rotation);
      if (solves == 2) {
        s.goal->Set(Vector3(0.3f, -0.9f, 0.2f));
        s.Solve();
      }
      s.goal->Set(Vector3(-0.1f, -0.7f, 0.35f));
      const Pose& out = s.Solve();
      for (uint32_t n = 0; n < out.GetNumTransforms(); ++n) {
        results[solves - 1].push_back(out.GetTransform(n));
      }
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t n = 0; n < results[0].size(); ++n) {
      EXPECT_EQ(std::memcmp(&results[0][n], &results[1][n], sizeof(Transform)), 0) << "node " << n;
    }
  }
}

// An align node on the parent the rider is attached to is found through the attachment the rider
// has at the solve: attached only after his first solve, he aligns to the parent's node; moved to
// another parent, to that one's; let go, he no longer aligns at all.
TEST(BlendTwoLinkIK, AnAlignNodeOnTheParentFollowsTheAttachments) {
  ArmScene s{Vector3()};
  const Pose bind = s.BindPose();
  const Vector3 target = s.World(bind, "L_UpperArm") + Vector3(0.2f, -0.25f, 0.15f);
  // The parents' root "Body" is the align node, moved a little so that each parent's lies elsewhere.
  const AttributeGoalNode alignTo("Body", 1);
  ASSERT_TRUE(s.ik->GetAttribute(BlendTreeTwoLinkIKNode::ATTRIB_ALIGNNODE)->InitFrom(&alignTo));
  const uint32_t body = s.scene.Node("Body");
  ActorInstance* parents[2] = {s.Extra(), s.Extra()};
  const Vector3 offsets[2] = {Vector3(0.05f, -0.1f, 0.0f), Vector3(-0.05f, 0.0f, 0.1f)};
  for (uint32_t p = 0; p < 2; ++p) {
    parents[p]->SetLocalPosition(body, offsets[p]);
    parents[p]->UpdateLocalAndGlobalMatrices();
    ExpectNear(parents[p]->GetGlobalMatrix(body).GetTranslation(), offsets[p], 1e-6f);
  }
  // The goal is the offset from the align node: unattached, the hand reaches the offset itself.
  s.goal->Set(target - offsets[0]);
  ExpectNear(s.World(s.Solve(), "L_Hand"), target - offsets[0], 1e-4f);
  parents[0]->AddAttachment(-1, s.actor);
  ExpectNear(s.World(s.Solve(), "L_Hand"), target, 1e-4f);
  parents[0]->RemoveAttachment(s.actor, true);
  parents[1]->AddAttachment(-1, s.actor);
  s.goal->Set(target - offsets[1]);
  ExpectNear(s.World(s.Solve(), "L_Hand"), target, 1e-4f);
  parents[1]->RemoveAttachment(s.actor, true);
  ExpectNear(s.World(s.Solve(), "L_Hand"), target - offsets[1], 1e-4f);
}

namespace {

// Solves feeding each other: the left elbow, the left hand (its chain runs through the elbow's
// start joint, which the elbow's solve turned), the right hand, then both feet. The arms share the
// spine, the legs the pelvis and its inverse. In a loop the elbow is fed by the right foot, which
// gives it the pose of the pass before. The same solves stand a second time in the tree with a
// two-way blend before each that has only its first pose connected (a plain copy), so that there
// no solve is fed by another.
struct Limb {
  const char* end;
  const char* start;
  Vector3 reach;  // the goal from the chain's start
};
const Limb kLimbs[] = {{"L_Forearm", "L_Clavicle", Vector3(0.1f, -0.2f, 0.1f)},
                       {"L_Hand", "L_UpperArm", Vector3(0.1f, -0.3f, 0.2f)},
                       {"R_Hand", "R_UpperArm", Vector3(-0.1f, -0.3f, 0.2f)},
                       {"L_Foot", "L_Thigh", Vector3(0.1f, -0.6f, 0.2f)},
                       {"R_Foot", "R_Thigh", Vector3(-0.1f, -0.6f, 0.2f)}};
constexpr uint32_t kNumLimbs = sizeof(kLimbs) / sizeof(kLimbs[0]);

struct LimbChains : IKScene {
  BlendSetupNode* ends[2] = {nullptr, nullptr};
  std::vector<TestNode*> weights[2];
  ActorInstance* second = Extra();

  explicit LimbChains(bool loop) {
    const Pose bindPose = BindPose();
    for (uint32_t copies = 0; copies < 2; ++copies) {
      BlendSetupNode* feed = loop ? nullptr : bind;
      BlendSetupNode* first = nullptr;
      for (const Limb& limb : kLimbs) {
        auto* ik = Make<BlendTreeTwoLinkIKNode>("BlendTreeTwoLinkIKNode");
        SetText(ik, BlendTreeTwoLinkIKNode::ATTRIB_ENDNODE, limb.end);
        if (feed) {
          Feed(ik, feed, copies);
        }
        Vector(ik, BlendTreeTwoLinkIKNode::INPUTPORT_GOALPOS, World(bindPose, limb.start) + limb.reach);
        weights[copies].push_back(Number(ik, BlendTreeTwoLinkIKNode::INPUTPORT_WEIGHT, 1.0f));
        first = first ? first : ik;
        feed = ik;
      }
      if (loop) {
        Feed(first, feed, copies);
      }
      ends[copies] = feed;
    }
    Start();
    Start(second);
  }
  // The pose of 'from' into the solve, through a plain copy when 'copies'.
  void Feed(BlendSetupNode* solve, BlendSetupNode* from, uint32_t copies) {
    if (copies) {
      BlendSetupNode* copy = Make<BlendSetupNode>("BlendTreeBlend2Node");
      copy->AddConnection(from, 0, 0);
      from = copy;
    }
    solve->AddConnection(from, 0, BlendTreeTwoLinkIKNode::INPUTPORT_POSE);
  }
};

}  // namespace

// A solve fed by another takes the joints above the other's start from it: it must give the bits
// the full solve gives, on two instances updated in turn or one updated again, also when the
// feeding node does not solve (a weight of zero) after the instance moved or its spine turned, and
// when the feeding node is itself fed by the solve (its pose of the pass before), and when the
// feeding node turns the trajectory node, which the extraction node's matrix above both solves
// reads, or turns the extraction node itself.
TEST(BlendTwoLinkIK, ASolveFedByAnotherGivesTheBitsOfAFullSolve) {
  struct Rig {
    const char* name;
    bool loop;
    const char* trajectory;  // null: the rider's own nodes
    const char* extraction;
  };
  const Rig rigs[] = {{"in a row", false, nullptr, nullptr},
                      {"in a loop", true, nullptr, nullptr},
                      {"the arm's solves turning the trajectory node", false, "L_UpperArm", nullptr},
                      {"the arm's solves turning the extraction node", false, nullptr, "L_UpperArm"}};
  struct Step {
    const char* name;
    uint32_t on;  // the instance updated
    Vector3 place;
    float spineTurn;
    float weights[kNumLimbs];
  };
  const Step steps[] = {
      {"all solve", 0, Vector3(), 0.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
      {"all solve", 1, Vector3(), 0.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
      {"moved, left elbow off", 0, Vector3(0.5f, 0.1f, -2.0f), 0.0f, {0.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
      {"moved, left elbow off", 1, Vector3(0.5f, 0.1f, -2.0f), 0.0f, {0.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
      {"spine turned, left foot off", 0, Vector3(0.5f, 0.1f, -2.0f), 0.3f, {1.0f, 1.0f, 1.0f, 0.0f, 1.0f}},
      {"moved again", 0, Vector3(0.2f, 0.0f, 1.0f), 0.3f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
      {"half weights", 1, Vector3(-1.0f, 0.0f, 0.5f), -0.2f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
      {"half weights", 0, Vector3(-1.0f, 0.0f, 0.5f), -0.2f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
      {"all solve again", 1, Vector3(), 0.1f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
      {"all solve again", 0, Vector3(), 0.1f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
  };
  for (const Rig& rig : rigs) {
    LimbChains s{rig.loop};
    if (rig.trajectory) {
      s.scene.rider->SetTrajectoryNodeIndex(static_cast<int32_t>(s.scene.Node(rig.trajectory)), false);
    }
    if (rig.extraction) {
      s.scene.rider->SetMotionExtractionNodeIndex(static_cast<int32_t>(s.scene.Node(rig.extraction)), false, true);
    }
    const uint32_t spine = s.scene.Node("Spine");
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.name) + (step.on ? ", second instance, " : ", first instance, ") + rig.name);
      ActorInstance* on = step.on ? s.second : s.actor;
      // The second instance stands elsewhere, so that neither can pass for the other.
      on->SetLocalPosition(step.place + Vector3(step.on ? 3.0f : 0.0f, 0.0f, 0.0f));
      on->SetLocalRotation(spine, Quaternion::FromAxisAngle(Vector3(0, 0, 1), step.spineTurn));
      std::vector<Transform> results[2];
      for (uint32_t copies = 0; copies < 2; ++copies) {
        for (uint32_t i = 0; i < kNumLimbs; ++i) {
          IKScene::SetNumber(s.weights[copies][i], step.weights[i]);
        }
        const Pose& out = IKScene::Run(s.instances[step.on], s.ends[copies]);
        for (uint32_t n = 0; n < out.GetNumTransforms(); ++n) {
          results[copies].push_back(out.GetTransform(n));
        }
      }
      ASSERT_EQ(results[0].size(), results[1].size());
      for (size_t n = 0; n < results[0].size(); ++n) {
        EXPECT_EQ(std::memcmp(&results[0][n], &results[1][n], sizeof(Transform)), 0) << "node " << n;
      }
    }
  }
}

void ExpectSameBits(const Pose& a, const Pose& b) {
  ASSERT_EQ(a.GetNumTransforms(), b.GetNumTransforms());
  for (uint32_t n = 0; n < a.GetNumTransforms(); ++n) {
    EXPECT_EQ(std::memcmp(&a.GetTransform(n), &b.GetTransform(n), sizeof(Transform)), 0) << "node " << n;
  }
}

const Pose& PoseOn(const BlendSetupNode* node) {
  return *static_cast<const AttributePose*>(node->GetOutputPort(0).value)->GetValue();
}

// Where the pose's transforms are stored (null: none).
const Transform* StorageOf(const Pose& pose) { return pose.GetNumTransforms() ? &pose.GetTransform(0) : nullptr; }

// A feeding node (a solve of the left elbow, alone or behind a two-way blend, an N-way blend or a
// tree) read by one node of a tree (a solve of the right hand, or the tree's final node) hands that
// reader its pose instead of a copy, and keeps a stale one until its next output. It must keep its
// own pose while anything else reads it: a weighted solve, which reads its input after the solve,
// the tree's virtual final node link, or a blend added beside the reader (and the take comes back
// once that blend is gone). The nodes may be connected before they are put under the tree. Each
// graph stands twice, the second time with an N-way blend of one input (a plain copy that takes
// nothing) between feeder and reader, and both must give the same bits, on one instance or on two
// in turn with other goals.
TEST(BlendTwoLinkIK, AReaderTakesAFeedersPoseOnlyWhileNothingElseReadsIt) {
  enum Reader { kSolve, kHalfSolve, kFinal };
  enum Container { kTree, kLate, kVirtual };
  struct Case {
    const char* feeder;  // the type wrapping the elbow solve; the solve itself for BlendTreeTwoLinkIKNode
    Reader reader;
    Container container;
    uint32_t instances;
    bool takes;
  };
  const Case cases[] = {
      {"BlendTreeTwoLinkIKNode", kSolve, kTree, 1, true},      {"BlendTreeTwoLinkIKNode", kHalfSolve, kTree, 1, false},
      {"BlendTreeBlend2Node", kSolve, kTree, 1, true},         {"BlendTreeBlendNNode", kSolve, kTree, 1, true},
      {"BlendTree", kSolve, kTree, 1, true},                   {"BlendTreeTwoLinkIKNode", kFinal, kTree, 1, true},
      {"BlendTree", kFinal, kTree, 1, true},                   {"BlendTreeTwoLinkIKNode", kSolve, kLate, 1, true},
      {"BlendTreeTwoLinkIKNode", kFinal, kLate, 1, true},      {"BlendTreeTwoLinkIKNode", kSolve, kVirtual, 1, false},
      {"BlendTreeTwoLinkIKNode", kFinal, kVirtual, 1, false},  {"BlendTreeTwoLinkIKNode", kSolve, kTree, 2, true},
      {"BlendTreeTwoLinkIKNode", kFinal, kTree, 2, true},      {"BlendTree", kSolve, kLate, 2, true},
  };
  struct Graph {
    BlendTree* box = nullptr;
    BlendSetupNode* feeder = nullptr;
    BlendSetupNode* end = nullptr;  // the node whose pose is the reader's
    BlendSetupNode* mix = nullptr;  // a blend that can be made to read the feeder too
    VectorSource* goal = nullptr;   // the elbow's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.feeder) + " read by " + std::to_string(c.reader) + " in container " +
                 std::to_string(c.container) + " on instances " + std::to_string(c.instances));
    IKScene s;
    const Pose bindPose = s.BindPose();
    // Builds one graph in a tree of its own; a late container gets its nodes only once all are connected.
    auto build = [&](bool copied) {
      Graph g;
      g.box = s.Make<BlendTree>("BlendTree");
      std::vector<std::pair<BlendSetupNode*, BlendSetupNode*>> late;
      auto place = [&](BlendSetupNode* parent, BlendSetupNode* n) {
        if (c.container == kLate) {
          late.emplace_back(parent, n);
        } else {
          parent->AddChildNode(n);
        }
        return n;
      };
      auto make = [&](BlendSetupNode* parent, const char* type) {
        return place(parent, s.Make<BlendSetupNode>(type, false));
      };
      auto number = [&](float v) {
        auto* n = new TestNode(s.setup, nullptr);
        IKScene::SetNumber(n, v);
        return place(g.box, n);
      };
      auto solve = [&](BlendSetupNode* parent, const Limb& limb, BlendSetupNode* from, VectorSource*& goal) {
        BlendSetupNode* ik = make(parent, "BlendTreeTwoLinkIKNode");
        IKScene::SetText(ik, BlendTreeTwoLinkIKNode::ATTRIB_ENDNODE, limb.end);
        ik->AddConnection(from, 0, BlendTreeTwoLinkIKNode::INPUTPORT_POSE);
        goal = new VectorSource(s.setup, s.World(bindPose, limb.start) + limb.reach);
        place(parent, goal);
        ik->AddConnection(goal, 0, BlendTreeTwoLinkIKNode::INPUTPORT_GOALPOS);
        return ik;
      };
      BlendSetupNode* bind = make(g.box, "BlendTreeBindPoseNode");
      if (std::strcmp(c.feeder, "BlendTree") == 0) {
        auto* inner = static_cast<BlendTree*>(make(g.box, "BlendTree"));
        BlendSetupNode* ik = solve(inner, kLimbs[0], make(inner, "BlendTreeBindPoseNode"), g.goal);
        BlendSetupNode* final = make(inner, "BlendTreeFinalNode");
        final->AddConnection(ik, 0, BlendTreeFinalNode::PORTID_INPUT_POSE);
        inner->SetFinalNode(final);
        g.feeder = inner;
      } else {
        g.feeder = solve(g.box, kLimbs[0], bind, g.goal);
        if (std::strcmp(c.feeder, "BlendTreeTwoLinkIKNode") != 0) {
          BlendSetupNode* wrap = make(g.box, c.feeder);
          wrap->AddConnection(g.feeder, 0, 0);
          g.feeder = wrap;
        }
      }
      BlendSetupNode* from = g.feeder;
      if (copied) {
        from = make(g.box, "BlendTreeBlendNNode");
        from->AddConnection(g.feeder, 0, 0);
      }
      if (c.reader == kFinal) {
        g.end = make(g.box, "BlendTreeFinalNode");
        g.end->AddConnection(from, 0, BlendTreeFinalNode::PORTID_INPUT_POSE);
        g.box->SetFinalNode(g.end);
      } else {
        VectorSource* goal = nullptr;
        g.end = solve(g.box, kLimbs[2], from, goal);
        if (c.reader == kHalfSolve) {
          g.end->AddConnection(number(0.5f), 0, BlendTreeTwoLinkIKNode::INPUTPORT_WEIGHT);
        }
      }
      g.mix = make(g.box, "BlendTreeBlend2Node");
      g.mix->AddConnection(bind, 0, BlendTreeBlend2Node::INPUTPORT_POSE_A);
      g.mix->AddConnection(number(0.5f), 0, BlendTreeBlend2Node::INPUTPORT_WEIGHT);
      for (auto& [parent, n] : late) {
        parent->AddChildNode(n);
      }
      if (c.container == kVirtual) {
        g.box->SetVirtualFinalNode(g.feeder);
      }
      if (c.reader == kFinal) {
        g.end = g.box;
      }
      return g;
    };
    Graph graphs[2] = {build(false), build(true)};
    std::vector<BlendSetupInstance*> instances = {s.Start()};
    if (c.instances == 2) {
      instances.push_back(s.Start(s.Extra()));
    }
    uint32_t step = 0;
    // Runs each graph's reader, then its blend in the same pass, on the next instance with the next
    // goal; the reader took its feeder's pose when the feeder is left with the reader's storage.
    auto run = [&](bool mixToo, bool takes) {
      for (uint32_t k = 0; k < 2; ++k, ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        BlendSetupInstance* instance = instances[step % instances.size()];
        for (Graph& g : graphs) {
          g.goal->Set(s.World(bindPose, kLimbs[0].start) + kLimbs[0].reach * (1.0f - 0.1f * static_cast<float>(step)));
        }
        const Transform* held = StorageOf(PoseOn(graphs[0].end));
        ExpectSameBits(IKScene::Run(instance, graphs[0].end), IKScene::Run(instance, graphs[1].end));
        EXPECT_EQ(StorageOf(PoseOn(graphs[0].feeder)) == held, takes);
        if (mixToo) {
          for (Graph& g : graphs) {
            IKScene::Run(instance, g.end);
            g.mix->Output(instance);
          }
          ExpectSameBits(PoseOn(graphs[0].mix), PoseOn(graphs[1].mix));
        }
      }
    };
    {
      SCOPED_TRACE("read by the reader");
      run(false, c.takes);
    }
    for (Graph& g : graphs) {
      g.mix->AddConnection(g.feeder, 0, BlendTreeBlend2Node::INPUTPORT_POSE_B);
    }
    {
      SCOPED_TRACE("read by a blend too");
      run(true, false);
    }
    for (Graph& g : graphs) {
      g.mix->RemoveConnection(g.feeder, 0, BlendTreeBlend2Node::INPUTPORT_POSE_B);
    }
    SCOPED_TRACE("the blend gone");
    run(false, c.takes);
  }
}

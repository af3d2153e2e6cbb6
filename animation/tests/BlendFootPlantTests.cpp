// The foot-plant node against a flat ground answered by a test event handler: feet above the
// ground keep their pose, feet below are lifted onto it, and the pelvis comes down to the ground.
#include <gtest/gtest.h>

#include <cmath>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Pose.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupObjectFactory.h"
#include "animation/blend/BlendTree.h"
#include "animation/blend/BlendTreeFootPlantIKNode.h"
#include "animation/motion/EventManager.h"
#include "support/MotionScene.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::TestNode;
using MCore::Matrix;
using MCore::Vector3;

namespace {

// Flat ground at a height: every downward segment through it hits it.
class FlatGround : public EventHandler {
 public:
  // Answers with a hit when the height lies between the start a and the lower end b, both ends
  // included. With the ground at 0, a segment from 1 down to -1 hits, while one from -0.5 down
  // misses because it starts below. A return of 0 leaves the result without a hit.
  uint8_t OnRayIntersectionTest(const Vector3& a, const Vector3& b, RayIntersectionResult* r) override {
    // Counted before any early return, so misses and a disabled ground still show that a ray was
    // cast.
    ++rays;
    seen = r->actorInstance;
    // A negative product means that the ray and splitSide lie on opposite sides of x = 0. A ray at
    // exactly x = 0 meets the normal height.
    const float h = split && a.x * splitSide < 0.0f ? otherHeight : height;
    if (!enabled || a.y < h || b.y > h) {
      return 0;
    }
    r->hit = true;
    // Takes x and z from the start point, which is exact only for vertical rays.
    r->point = Vector3(a.x, h, a.z);
    return 1;
  }
  float height = 0.0f;
  // With split, rays on the other side of x = 0 than splitSide meet otherHeight.
  bool split = false;
  // Only the sign matters, so a foot's x position can be assigned directly.
  float splitSide = 1.0f;
  float otherHeight = 0.0f;
  bool enabled = true;
  int rays = 0;
  ActorInstance* seen = nullptr;
};

// A blend tree in which a bind pose node feeds the foot-plant node, with a test node supplying its
// weight. The node is output directly, so the tree needs no final node.
struct PlantScene {
  AnimKitSamples::MotionScene scene;
  ActorInstance* actor = nullptr;
  BlendSetup* setup = new BlendSetup("plant");
  BlendTreeFootPlantIKNode* plant = nullptr;
  TestNode* weight = nullptr;
  FlatGround* ground = new FlatGround();
  BlendSetupInstance* instance = nullptr;

  // An empty pelvis name leaves the pelvis out. Names, connections and the weight of 1 are all set
  // before the instance is created at the end, so its records are built from the finished setup.
  explicit PlantScene(const char* pelvis, bool displace) {
    actor = scene.CreateInstance();
    GetEventManager()->AddEventHandler(ground);
    auto* factory = GetBlendSetupManager()->GetObjectFactory();
    auto* tree = static_cast<BlendTree*>(factory->CreateObjectByTypeString(setup, "BlendTree"));
    setup->SetRootStateMachine(tree);
    auto* bind = static_cast<BlendSetupNode*>(factory->CreateObjectByTypeString(setup, "BlendTreeBindPoseNode"));
    tree->AddChildNode(bind);
    plant = static_cast<BlendTreeFootPlantIKNode*>(factory->CreateObjectByTypeString(setup, "BlendTreeFootPlantIKNode"));
    tree->AddChildNode(plant);
    Text(BlendTreeFootPlantIKNode::ATTRIB_LEFTFOOT, "L_Foot");
    Text(BlendTreeFootPlantIKNode::ATTRIB_RIGHTFOOT, "R_Foot");
    Text(BlendTreeFootPlantIKNode::ATTRIB_PELVIS, pelvis);
    static_cast<MCore::AttributeBool*>(plant->GetAttribute(BlendTreeFootPlantIKNode::ATTRIB_DISPLACEPELVIS))->SetValue(displace);
    plant->AddConnection(bind, 0, BlendTreeFootPlantIKNode::INPUTPORT_POSE);
    weight = new TestNode(setup, nullptr);
    tree->AddChildNode(weight);
    plant->AddConnection(weight, 0, BlendTreeFootPlantIKNode::INPUTPORT_WEIGHT);
    SetWeight(1.0f);
    instance = BlendSetupInstance::Create(setup, actor, nullptr);
  }
  // The instance is deleted before the actor and setup it was created on; the scene, being a
  // member, goes last.
  ~PlantScene() {
    delete instance;
    delete actor;
    delete setup;
  }
  void Text(uint32_t i, const char* v) { static_cast<MCore::AttributeString*>(plant->GetAttribute(i))->SetValue(v); }
  void SetWeight(float w) { static_cast<MCore::AttributeFloat*>(weight->GetOutputPort(0).value)->SetValue(w); }
  // The flags are reset so that the node computes its output again on the same instance. The
  // reference returned points to the node's own output pose, which the next Run may overwrite; a
  // test that needs two results side by side copies the first.
  const Pose& Run() {
    instance->ResetAllFlags();
    plant->Output(instance);
    return *static_cast<const AttributePose*>(plant->GetOutputPort(0).value)->GetValue();
  }
  // Computes matrices only along the node's parent chain, so only entries of that chain may be
  // read from globals. The actor's current placement is included.
  Vector3 World(const Pose& pose, const char* name) {
    MCore::Array<uint32_t> chain;
    scene.rider->CollectParentChain(scene.Node(name), chain);
    MCore::Array<Matrix> locals, globals;
    actor->UpdateGlobalMatricesForNodes(pose, locals, globals, chain, true);
    return globals[scene.Node(name)].GetTranslation();
  }
  Pose Bind() const {
    Pose p;
    p.InitFromActorInstance(actor);
    return p;
  }
};

void ExpectPlantNear(const Vector3& a, const Vector3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The angle in radians between two rotations. The absolute value is taken because q and -q are the
// same rotation, and the dot product is capped at 1 because rounding can push it just above, where
// acos gives no number.
float PlantAngle(const MCore::Quaternion& a, const MCore::Quaternion& b) {
  const float d = std::fabs(a.Normalized().Dot(b.Normalized()));
  return 2.0f * std::acos(d > 1.0f ? 1.0f : d);
}

}  // namespace

TEST(BlendFootPlant, AFootAboveTheGroundKeepsItsPoseAndOneBelowIsLiftedOntoIt) {
  PlantScene s("", false);
  const Pose bind = s.Bind();
  const Vector3 left = s.World(bind, "L_Foot");
  const Vector3 right = s.World(bind, "R_Foot");
  s.ground->height = left.y - 0.2f;
  const Pose& above = s.Run();
  ExpectPlantNear(s.World(above, "L_Foot"), left, 1e-5f);
  ExpectPlantNear(s.World(above, "R_Foot"), right, 1e-5f);
  // Shows that the ground was really asked, so the unchanged feet are not just the result of no
  // ray being cast.
  EXPECT_GT(s.ground->rays, 0);
  EXPECT_EQ(s.ground->seen, s.actor);

  // The height is taken from the left foot alone; expecting the right one to rise by the same 0.1
  // relies on both feet standing equally high in the bind pose.
  s.ground->height = left.y + 0.1f;
  const Pose& below = s.Run();
  EXPECT_NEAR(s.World(below, "L_Foot").y, left.y + 0.1f, 1e-4f);
  EXPECT_NEAR(s.World(below, "R_Foot").y, right.y + 0.1f, 1e-4f);
  ExpectPlantNear(s.World(below, "L_Thigh"), s.World(bind, "L_Thigh"), 1e-5f);  // the hip stays

  s.ground->enabled = false;  // no handler answers: nothing is lifted
  ExpectPlantNear(s.World(s.Run(), "L_Foot"), left, 1e-5f);
}

TEST(BlendFootPlant, TheDisplacedPelvisComesDownToFeetAboveTheGroundButNotAcrossLargeGaps) {
  PlantScene s("Pelvis", true);
  const Pose bind = s.Bind();
  const uint32_t pelvis = s.scene.Node("Pelvis");
  const Vector3 foot = s.World(bind, "L_Foot");
  s.ground->height = foot.y - 0.3f;
  const Pose& lowered = s.Run();
  // Compares the pelvis's local positions: the whole 0.3 gap is expected on its y, and since the
  // legs follow, the foot below ends on the ground.
  EXPECT_NEAR(lowered.GetTransform(pelvis).position.y, bind.GetTransform(pelvis).position.y - 0.3f, 1e-4f);
  EXPECT_NEAR(s.World(lowered, "L_Foot").y, foot.y - 0.3f, 1e-4f);  // standing on the ground

  // A gap of 60 is too large to be followed, so the pelvis has to stay where the bind pose has it.
  s.ground->height = foot.y - 60.0f;
  EXPECT_NEAR(s.Run().GetTransform(pelvis).position.y, bind.GetTransform(pelvis).position.y, 1e-6f);
}

TEST(BlendFootPlant, HalfTheWeightBendsTheLegsHalfWayButMovesThePelvisFully) {
  PlantScene s("Pelvis", true);
  const Pose bind = s.Bind();
  const uint32_t pelvis = s.scene.Node("Pelvis");
  // Left ground 0.3 below its foot: the pelvis comes down 0.3; the right ground 0.1 above its
  // foot, which then sinks 0.4 into it and is bent back.
  const Vector3 left = s.World(bind, "L_Foot");
  const Vector3 right = s.World(bind, "R_Foot");
  s.ground->height = left.y - 0.3f;
  s.ground->split = true;
  // Rays on the left foot's side meet the lower ground and the others meet otherHeight. This needs
  // the two feet on opposite sides of x = 0.
  s.ground->splitSide = left.x;
  s.ground->otherHeight = right.y + 0.1f;
  const uint32_t rightCalf = s.scene.Node("R_Calf");
  const uint32_t rightThigh = s.scene.Node("R_Thigh");
  // Copied, not referenced, because the run at half weight below writes to the same output.
  const Pose full = s.Run();
  EXPECT_NEAR(full.GetTransform(pelvis).position.y, bind.GetTransform(pelvis).position.y - 0.3f, 1e-4f);
  EXPECT_NEAR(s.World(full, "R_Foot").y, right.y + 0.1f, 1e-4f);
  // Makes sure the calf bends noticeably. With hardly any bend, half of it would lie within the
  // 0.02 tolerance whatever the weight did.
  ASSERT_GT(PlantAngle(full.GetTransform(rightCalf).rotation, bind.GetTransform(rightCalf).rotation), 0.05f);
  s.SetWeight(0.5f);
  const Pose& half = s.Run();
  EXPECT_NEAR(half.GetTransform(pelvis).position.y, full.GetTransform(pelvis).position.y, 1e-6f);
  for (uint32_t node : {rightThigh, rightCalf}) {
    const float whole = PlantAngle(full.GetTransform(node).rotation, bind.GetTransform(node).rotation);
    EXPECT_NEAR(PlantAngle(half.GetTransform(node).rotation, bind.GetTransform(node).rotation), whole * 0.5f, 0.02f) << node;
  }
}

// Without a bend-direction node a leg bends its knee towards the instance's forward axis as placed
// when the leg is solved: after the instance is turned half round, a lifted foot's knee moves the
// turned way, not the way the placement of the run before pointed.
TEST(BlendFootPlant, TheKneeBendsTowardsTheInstancesCurrentForward) {
  PlantScene s("", false);
  // The bind pose is read anew on each call, so the knee and the ground height match the actor's
  // placement at that moment; the result is the knee's shift in world space.
  auto kneeShift = [&s]() {
    const Pose bind = s.Bind();
    const Vector3 knee = s.World(bind, "L_Calf");
    s.ground->height = s.World(bind, "L_Foot").y + 0.1f;
    return s.World(s.Run(), "L_Calf") - knee;
  };
  const Vector3 ahead = kneeShift();
  // The check after the turn expects the opposite sign of z, which would prove nothing if the
  // shift were close to 0.
  ASSERT_GT(std::fabs(ahead.z), 0.01f);
  s.actor->SetLocalRotation(MCore::Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 3.14159265f));
  const Vector3 turned = kneeShift();
  // A half turn about Y maps (x, y, z) to (-x, y, -z), so the sideways parts of the shift flip and
  // its height stays.
  ExpectPlantNear(turned, Vector3(-ahead.x, ahead.y, -ahead.z), 1e-3f);
}

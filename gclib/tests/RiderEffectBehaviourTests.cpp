// The rider's arm IK and shirt flutter, the camera-chosen level of detail and the environment's
// material parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "cameralib/Camera.h"
#include "cameralib/CameraMng.h"
#include "gclib/behaviours/CameraBasedLodBehaviour.h"
#include "gclib/behaviours/DriverIKBehaviour.h"
#include "gclib/behaviours/DynamicParamBehaviour.h"
#include "gclib/behaviours/OnlineBehaviours.h"
#include "gclib/behaviours/ShirtMovementBehaviour.h"
#include "gclib/behaviours/Textures2DObserverBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "genericlib/MemoryHelpers.h"

namespace ridereffect_tests {

using GCLib::DriverIKBehaviour;
using KIV::GVector3;

float Distance(const GVector3& a, const GVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(DriverIKSolve, AGripOutOfReachStretchesTheArmTowardsItWithTheElbowAtUpperArmLength) {
  const GVector3 s{0, 0, 0}, e{0.3f, -0.1f, 0}, w{0.55f, 0.05f, 0};
  const float upper = Distance(s, e), lower = Distance(w, e);
  GVector3 t{upper + lower + 0.1f, 0, 0};  // 10 cm beyond the reach along x
  GVector3 elbow;
  ASSERT_TRUE(DriverIKBehaviour::SolveTwoBones(s, e, w, t, elbow));
  EXPECT_NEAR(elbow.x, upper, 1e-5f);
  EXPECT_NEAR(elbow.y, 0.0f, 1e-6f);
  EXPECT_NEAR(t.x, upper + lower, 1e-5f) << "the target comes back to the arm's reach";
}

TEST(DriverIKSolve, AWristAlreadyAtItsTargetKeepsItsElbowAndABentArmBendsTheSameWay) {
  const GVector3 s{0, 0, 0}, e{0.3f, -0.1f, 0}, w{0.55f, 0.05f, 0};
  GVector3 t = w;  // weight 0
  GVector3 elbow;
  ASSERT_TRUE(DriverIKBehaviour::SolveTwoBones(s, e, w, t, elbow));
  EXPECT_NEAR(elbow.x, e.x, 1e-4f);
  EXPECT_NEAR(elbow.y, e.y, 1e-4f);
  EXPECT_NEAR(elbow.z, e.z, 1e-4f);
  // A nearer target: the bones keep their lengths and the elbow stays below the line.
  t = {0.4f, 0.0f, 0.0f};
  ASSERT_TRUE(DriverIKBehaviour::SolveTwoBones(s, e, w, t, elbow));
  EXPECT_NEAR(Distance(s, elbow), Distance(s, e), 1e-4f);
  EXPECT_NEAR(Distance(elbow, t), Distance(w, e), 1e-4f);
  EXPECT_LT(elbow.y, 0.0f);
}

TEST(DriverIKSolve, ChainsThatCannotBeSolvedAreLeftAlone) {
  const struct {
    GVector3 s, e, w, t;
    const char* why;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, {0.3f, 0, 0}, "no upper arm"},
      {{0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0}, {0.3f, 0.1f, 0}, "no forearm"},
      {{0, 0, 0}, {0.3f, -0.1f, 0}, {0.5f, 0, 0}, {0, 0, 0}, "target at the shoulder"},
      {{0, 0, 0}, {0.3f, -0.1f, 0}, {0, 0, 0}, {0.3f, 0, 0}, "wrist at the shoulder"},
  };
  for (const auto& c : cases) {
    GVector3 t = c.t, elbow{9, 9, 9};
    EXPECT_FALSE(DriverIKBehaviour::SolveTwoBones(c.s, c.e, c.w, t, elbow)) << c.why;
    EXPECT_EQ(elbow.x, 9.0f) << c.why;
    EXPECT_TRUE(std::isfinite(t.x)) << c.why;
  }
}

TEST(DriverIKSolve, TheLookAtFramePointsItsZAxisBackFromTheTarget) {
  const KIV::GMatrix m = DriverIKBehaviour::LookAt({1, 0, 0}, {1, 0, 2}, {0, 1, 0});
  EXPECT_NEAR(m.m[2][2], -1.0f, 1e-6f);
  EXPECT_NEAR(m.m[0][0], -1.0f, 1e-6f) << "X = up x Z";
  EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
  EXPECT_EQ(m.m[3][0], 1.0f);
}

// The rider's right arm: shoulder at the origin, bones 0.3 long along x, the grip at `grip`.
class DriverIKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    component.reset(static_cast<GCLib::GraphicComponentVehicle*>(GCLib::CreateGraphicComponent(
        GCLib::GraphicComponentVehicle::kClassId, GCLib::RiderBehaviourInput::kClassId)));
    arm = Bone("BONE_R_ARM", nullptr, 0.0f);
    forearm = Bone("BONE_R_FOREARM", arm, 0.3f);
    wrist = Bone("BONE_R_WRIST", forearm, 0.3f);
    grip = Bone("RightHandlePos", nullptr, 0.7f);
    steering = Bone("BONE_STEERING", nullptr, 0.3f);
    neck = Bone("BONE_NECK", nullptr, 0.1f);
    driver = Bone("BONE_DRIVER", nullptr, 0.2f);
    const GCLib::GraphicItemObjectDesc desc[] = {
        {"BONE_R_ARM", "BONE_R_ARM", nullptr, 0},
        {"BONE_R_FOREARM", "BONE_R_FOREARM", nullptr, 0},
        {"BONE_R_WRIST", "BONE_R_WRIST", nullptr, 0},
        {"RightHandlePos", "RightHandlePos", nullptr, 0},
        {"BONE_STEERING", "BONE_STEERING", nullptr, 0},
        {"BONE_NECK", "BONE_NECK", nullptr, 0},
        {"BONE_DRIVER", "BONE_DRIVER", nullptr, 0}};
    const int items = component->CreateGraphicItem("DriverIK", desc, 7, "DriverIK", GCLib::GraphicItem::kClassId);
    // Owned and linked by the component, which marks it when an object leaves the item.
    ik = static_cast<DriverIKBehaviour*>(component->AddBehaviour(DriverIKBehaviour::kClassId, "IK", nullptr, nullptr, 0));
    ASSERT_NE(ik, nullptr);
    component->LinkBehaviourToGraphicItem(ik->GetId(), component->GetGraphicItem(items - 1)->GetId());
    ASSERT_TRUE(ik->Attach(component.get()));
    input.m_iViewCount = 1;
  }
  void TearDown() override {
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    component.reset();
    for (KIV::CObject3d* o : objects) o->Release();
  }
  KIV::CObject3d* Bone(const char* name, KIV::CObject3d* parent, float x) {
    auto* bone = KIV::NewObject<KIV::CObject3d>(name);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
    bone->SetLocalMatrix(m);
    if (parent != nullptr) parent->AddChild(bone);
    component->AddObject3d(bone, name);
    objects.push_back(bone);
    return bone;
  }
  // Takes the bone out of its parent and the component and drops the fixture's reference: only the
  // behaviour may still hold it, so the address sanitizer sees any use once it lets go.
  void RemoveBone(KIV::CObject3d*& bone, const char* name) {
    bone->Detach();
    ASSERT_TRUE(component->RemoveObject3d(KIV::Hash64(name)));
    objects.erase(std::find(objects.begin(), objects.end(), bone));
    bone->Release();
    bone = nullptr;
  }
  std::unique_ptr<GCLib::GraphicComponentVehicle> component;
  std::vector<KIV::CObject3d*> objects;
  KIV::CObject3d *arm = nullptr, *forearm = nullptr, *wrist = nullptr, *grip = nullptr;
  KIV::CObject3d *steering = nullptr, *neck = nullptr, *driver = nullptr;  // posed by a bike's input only
  DriverIKBehaviour* ik = nullptr;
  GCLib::RiderBehaviourInput input{1};
};

TEST_F(DriverIKTest, AttachFindsTheBonesAndLengthsAndTheArmTurnsTowardsAGripOutOfReach) {
  EXPECT_EQ(ik->GetBone(DriverIKBehaviour::kRightForearm), forearm);
  EXPECT_EQ(ik->GetBone(DriverIKBehaviour::kLeftArm), nullptr);
  EXPECT_FLOAT_EQ(ik->GetChain(0).upperLength, 0.3f);
  EXPECT_FLOAT_EQ(ik->GetChain(0).lowerLength, 0.3f);
  float g[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.7f, 0, 1};  // straight up, 10 cm out of reach
  grip->SetLocalMatrix(g);
  ik->Update(&input);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  const float* a = arm->GetLocalMatrix();
  // The upper arm's frame looks from the shoulder to the elbow, straight up: its Z axis points down.
  EXPECT_NEAR(a[8], 0.0f, 1e-5f);
  EXPECT_NEAR(a[9], -1.0f, 1e-5f);
  EXPECT_NEAR(a[10], 0.0f, 1e-5f);
  EXPECT_NEAR(a[12], 0.0f, 1e-6f) << "the bone keeps its translation";
}

TEST_F(DriverIKTest, CoarseLevelsOfDetailLeaveTheArmsAsTheyAre) {
  float g[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.7f, 0, 1};
  grip->SetLocalMatrix(g);
  input.m_iRequestedLod[0] = 2;
  ik->Update(&input);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  EXPECT_FLOAT_EQ(arm->GetLocalMatrix()[0], 1.0f);
  EXPECT_FLOAT_EQ(arm->GetLocalMatrix()[9], 0.0f);
  input.m_iRequestedLod[0] = 1;
  ik->Update(&input);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  EXPECT_NEAR(arm->GetLocalMatrix()[9], -1.0f, 1e-5f) << "level 1 still solves";
}

// The bones are kept between frames: a bone removed from the component's items must leave the arm
// before its next solve, and a controller a bone replaced must not be written through (caught by the
// address sanitizer, and by the bones found and the solved pose).
TEST_F(DriverIKTest, ABoneLeavingTheItemIsDroppedAndAReplacedControllerIsTakenAgain) {
  float g[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.7f, 0, 1};
  grip->SetLocalMatrix(g);
  ASSERT_TRUE(arm->RemoveController(GCLib::BufferController::kClassId));
  ik->Update(&input);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  ASSERT_NE(GCLib::GetBufferController(arm), nullptr) << "the arm got a controller again";
  EXPECT_NEAR(arm->GetLocalMatrix()[9], -1.0f, 1e-5f) << "the arm is turned through its new controller";

  RemoveBone(wrist, "BONE_R_WRIST");
  ik->Update(&input);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  EXPECT_EQ(ik->GetBone(DriverIKBehaviour::kRightWrist), nullptr);
  EXPECT_EQ(ik->GetBone(DriverIKBehaviour::kRightForearm), forearm) << "the bones left keep their places";
  EXPECT_FLOAT_EQ(ik->GetChain(0).upperLength, 0.3f);
  EXPECT_FLOAT_EQ(ik->GetRest(DriverIKBehaviour::kRightArm).m[2][1], 0.0f) << "a kept bone keeps its rest pose, not its turn";
  EXPECT_FLOAT_EQ(arm->GetLocalMatrix()[9], 0.0f) << "an arm without its wrist is not solved: it is at rest";
}

// A new bone in place of a removed one (a reload): the arm takes the new bone's rest pose and length,
// not the old ones.
TEST_F(DriverIKTest, ANewBoneReplacingARemovedOneTakesItsOwnRestPoseAndLength) {
  RemoveBone(wrist, "BONE_R_WRIST");
  KIV::CObject3d* again = Bone("BONE_R_WRIST", forearm, 0.45f);
  component->FindGraphicItem(KIV::Hash64("DriverIK"))->AddObject(again, "BONE_R_WRIST", nullptr, 0);
  ik->Update(&input);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  EXPECT_EQ(ik->GetBone(DriverIKBehaviour::kRightWrist), again);
  EXPECT_FLOAT_EQ(ik->GetRest(DriverIKBehaviour::kRightWrist).m[3][0], 0.45f);
  EXPECT_FLOAT_EQ(ik->GetChain(0).lowerLength, 0.45f);
}

// A bike's input poses the steering, the neck and the driver in place of their rest poses; an input
// of another kind leaves them at rest, and the arms are solved either way.
TEST_F(DriverIKTest, ABikesInputPosesTheSteeringNeckAndDriverAndAnyOtherLeavesThemAtRest) {
  float g[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.7f, 0, 1};
  grip->SetLocalMatrix(g);
  GCLib::BehaviourInputVehicle bike{1};
  bike.m_iViewCount = 1;
  bike.m_fSteeringWheelAngle = 1.5707964f;
  bike.m_Spare[0].m[3][1] = 1.0f;  // the driver raised by a metre
  // The neck turned a quarter about y (x to -z, z to x); its translation is not taken.
  const float neckTurn[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) bike.m_Spare[1].m[r][c] = neckTurn[r][c];
  }
  bike.m_Spare[1].m[3][0] = 5.0f;
  ik->Update(&bike);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  ASSERT_EQ(ik->GetBone(DriverIKBehaviour::kDriver), driver);
  // The turn is applied before the rest pose: the steering keeps its rest translation unturned.
  const float* s = steering->GetLocalMatrix();
  EXPECT_NEAR(s[0], 0.0f, 1e-6f) << "a quarter turn";
  EXPECT_NEAR(s[1], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(s[12], 0.3f);
  EXPECT_FLOAT_EQ(s[13], 0.0f);
  const float* n = neck->GetLocalMatrix();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(n[4 * r + c], neckTurn[r][c]) << r << "," << c;
  }
  EXPECT_FLOAT_EQ(n[12], 0.1f) << "the neck's own translation is dropped and its rest one kept unturned";
  EXPECT_FLOAT_EQ(n[13], 0.0f);
  EXPECT_FLOAT_EQ(n[14], 0.0f);
  EXPECT_FLOAT_EQ(driver->GetLocalMatrix()[12], 0.2f);
  EXPECT_FLOAT_EQ(driver->GetLocalMatrix()[13], 1.0f);
  EXPECT_NEAR(arm->GetLocalMatrix()[9], -1.0f, 1e-5f) << "the arms are solved on the bike path too";
  ik->Update(&input);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  EXPECT_FLOAT_EQ(steering->GetLocalMatrix()[0], 1.0f);
  EXPECT_FLOAT_EQ(neck->GetLocalMatrix()[0], 1.0f);
  EXPECT_FLOAT_EQ(driver->GetLocalMatrix()[13], 0.0f);
  EXPECT_NEAR(arm->GetLocalMatrix()[9], -1.0f, 1e-5f);
}

// The left arm reads its parent's rows as the right arm read them when both hang on one torso: it
// must come out with the same bits whether or not the right arm was solved before it, and so must a
// left arm on a torso of its own.
TEST_F(DriverIKTest, TheLeftArmGetsTheSameBitsWhetherOrNotTheRightArmWasSolvedFirst) {
  KIV::CObject3d* torso = Bone("Torso", nullptr, 0.0f);
  const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.1f, 1.2f, 0.05f, 1};  // a quarter about z
  torso->SetLocalMatrix(turn);
  torso->AddChild(arm);
  KIV::CObject3d* own = Bone("OwnTorso", nullptr, 0.0f);
  const float tilt[16] = {1, 0, 0, 0, 0, 0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, -0.1f, 1.1f, 0.02f, 1};
  own->SetLocalMatrix(tilt);
  KIV::CObject3d* leftArm = Bone("BONE_L_ARM", torso, 0.0f);
  KIV::CObject3d* leftForearm = Bone("BONE_L_FOREARM", leftArm, 0.3f);
  KIV::CObject3d* leftWrist = Bone("BONE_L_WRIST", leftForearm, 0.3f);
  KIV::CObject3d* leftGrip = Bone("LeftHandlePos", nullptr, 0.0f);
  GCLib::GraphicItem* item = component->FindGraphicItem(KIV::Hash64("DriverIK"));
  for (const char* name : {"BONE_L_ARM", "BONE_L_FOREARM", "BONE_L_WRIST", "LeftHandlePos"}) {
    item->AddObject(*std::find_if(objects.begin(), objects.end(), [name](KIV::CObject3d* o) {
      return o->GetNameId() == KIV::Hash64(name);
    }), name, nullptr, 0);
  }
  ASSERT_TRUE(ik->Attach(component.get()));  // finds the left arm's bones too
  ASSERT_EQ(ik->GetBone(DriverIKBehaviour::kLeftWrist), leftWrist);
  const float leftAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.25f, 0.85f, 0.3f, 1};
  leftGrip->SetLocalMatrix(leftAt);
  // Reachable, and on the right shoulder (the torso's origin), where the right arm is left unsolved.
  const float rightAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.35f, 0.9f, 0.25f, 1};
  const float onShoulder[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1f, 1.2f, 0.05f, 1};
  auto solve = [&](const float* rightGrip, float* left) {
    grip->SetLocalMatrix(rightGrip);
    ik->Update(&input);
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    for (int i = 0; const KIV::CObject3d* bone : {leftArm, leftForearm, leftWrist}) {
      std::memcpy(left + 16 * i++, bone->GetLocalMatrix(), 16 * sizeof(float));
    }
    return arm->GetLocalMatrix()[0];
  };
  for (KIV::CObject3d* parent : {torso, own}) {
    SCOPED_TRACE(parent == torso ? "one torso" : "a torso each");
    if (parent != torso) {
      leftArm->Detach();
      own->AddChild(leftArm);
    }
    float after[48], alone[48];
    EXPECT_LT(solve(rightAt, after), 0.99f) << "the right arm is turned first";
    EXPECT_FLOAT_EQ(solve(onShoulder, alone), 1.0f) << "the right arm is at rest";
    EXPECT_EQ(std::memcmp(after, alone, sizeof after), 0);
    EXPECT_LT(alone[0], 0.99f) << "the left arm is turned";
  }
}

TEST(ShirtMovement, TheFlutterRisesWithTheSpeedBetweenTheLimitsRaisedToTheExponent) {
  GCLib::ShirtMovementBehaviour::Params p;
  p.m_Amplitude = 0.5f;
  p.m_Exponent = 2.0f;
  p.m_MinSpeed = 2.0f;
  p.m_MaxSpeed = 12.0f;
  const struct {
    float speed, value;
  } cases[] = {{7, 0.125f}, {2, 0}, {0, 0}, {12, 0.5f}, {40, 0.5f}, {NAN, 0.5f}};
  for (const auto& c : cases) EXPECT_NEAR(GCLib::ShirtMovementBehaviour::Value(p, c.speed), c.value, 1e-6f) << c.speed;
  // An exponent that is not a number still gives the full amplitude from the top of the range on,
  // and no flutter below it.
  p.m_Exponent = NAN;
  EXPECT_EQ(GCLib::ShirtMovementBehaviour::Value(p, 12.0f), 0.5f);
  EXPECT_EQ(GCLib::ShirtMovementBehaviour::Value(p, 7.0f), 0.0f);
  p.m_Exponent = 2.0f;
  // Equal limits: a step at that speed, never a division by zero.
  p.m_MinSpeed = p.m_MaxSpeed = 5.0f;
  EXPECT_EQ(GCLib::ShirtMovementBehaviour::Value(p, 4.9f), 0.0f);
  EXPECT_EQ(GCLib::ShirtMovementBehaviour::Value(p, 5.0f), 0.5f);
}

TEST(ShirtMovement, AttachSetsTheSharedSettingsAndOnlyARiderInputWrites) {
  std::unique_ptr<GCLib::GraphicComponentInterface> component(GCLib::CreateGraphicComponent(
      GCLib::GraphicComponentVehicle::kClassId, GCLib::RiderBehaviourInput::kClassId));
  GCLib::ShirtMovementBehaviour shirt;
  shirt.AddParameter(KIV::Hash64("MinSpeed"), "2");
  shirt.AddParameter(KIV::Hash64("MaxSpeed"), "12");
  shirt.AddParameter(KIV::Hash64("Exponent"), "2");
  shirt.AddParameter(KIV::Hash64("Amplitude"), "0.5");
  ASSERT_TRUE(shirt.Attach(component.get()));
  EXPECT_EQ(GCLib::ShirtMovementBehaviour::SharedParams().m_MaxSpeed, 12.0f);
  GCLib::BehaviourInputVehicle bike(1);
  shirt.Update(&bike);
  EXPECT_EQ(shirt.GetWriteCount(), 0);
  GCLib::RiderBehaviourInput rider(1);
  rider.m_Velocity[0] = 4.2f;
  rider.m_Velocity[2] = 5.6f;  // 7 m/s
  shirt.Update(&rider);
  EXPECT_EQ(shirt.GetWriteCount(), 1);
  EXPECT_NEAR(shirt.GetLastValue(), 0.125f, 1e-6f);
  // The next attach without parameters sets every rider's flutter to nothing.
  GCLib::ShirtMovementBehaviour other;
  ASSERT_TRUE(other.Attach(component.get()));
  EXPECT_EQ(GCLib::ShirtMovementBehaviour::SharedParams().m_Amplitude, 0.0f);
}

TEST(CameraBasedLod, TheActiveCamerasEntryForcesItsLevelAndAnUnknownCameraGivesTheAutomaticOne) {
  GCLib::CameraBasedLodBehaviour lod;
  EXPECT_EQ(lod.GetCameraSets().Count(), 2) << "\"Menu\" and \"PhotoModeCamera\"";
  lod.SetCameraLevel(KIV::Hash64("Helmet"), 3);
  lod.SetCameraLevel(KIV::Hash64("Chase"), 1);
  lod.SetCameraLevel(KIV::Hash64("Helmet"), 2);
  ASSERT_EQ(lod.GetLevels().Count(), 2) << "a known camera's entry is updated";
  cameralib::CZL_Camera::SZL_Params helmetParams, otherParams;
  helmetParams.SetNameId("Helmet");
  otherParams.SetNameId("TV1");
  cameralib::CZL_Camera helmet, other;
  helmet.SetParams(&helmetParams);
  other.SetParams(&otherParams);
  lod.OnCameraChanged(&helmet);
  EXPECT_TRUE(lod.GetLodInfo().m_bForceLodLevel);
  EXPECT_EQ(lod.GetLodInfo().m_uiForcedLodLevel, 2u);
  lod.OnCameraChanged(&other);
  EXPECT_FALSE(lod.GetLodInfo().m_bForceLodLevel);
  lod.SetCameraLevel(KIV::Hash64("TV1"), -1);
  lod.OnCameraChanged(&helmet);
  lod.OnCameraChanged(&other);
  EXPECT_FALSE(lod.GetLodInfo().m_bForceLodLevel) << "-1 is the automatic level";
  helmet.SetParams(nullptr);
  other.SetParams(nullptr);
}

// The table from the behaviour's parameters; a level forced before (the level-of-detail module's
// level 0 for the player's bike) survives the close-up cameras and every other camera.
TEST(CameraBasedLod, TheParametersFillTheTableAndALevelForcedBeforeComesBackAfterTheTablesCamera) {
  GCLib::CameraBasedLodBehaviour lod;
  const struct {
    const char* text;
    bool read;
  } texts[] = {{"CelebrationCamera,0", true}, {"FallCamera, 2", true}, {"Far,-1", true}, {"NoLevel", false},
               {",1", false},  {"Cam,", false},     {"Cam,1x", false},    {"Cam,-2", false},  {"Cam,99999999999", false}};
  for (const auto& t : texts) EXPECT_EQ(lod.AddCameraLevel(t.text), t.read) << t.text;
  ASSERT_EQ(lod.GetLevels().Count(), 3);
  EXPECT_EQ(lod.GetLevels()[1].camera, KIV::CObjectId::ValueOfName("FallCamera"));
  EXPECT_EQ(lod.GetLevels()[1].level, 2);
  cameralib::CZL_Camera::SZL_Params closeParams, chaseParams;
  closeParams.SetNameId("FallCamera");
  chaseParams.SetNameId("Chase");
  cameralib::CZL_Camera closeUp, chase;
  closeUp.SetParams(&closeParams);
  chase.SetParams(&chaseParams);
  lod.SetForcedLod(0, false);  // as the module forces the player's bike
  lod.OnCameraChanged(&chase);
  EXPECT_TRUE(lod.GetLodInfo().m_bForceLodLevel) << "a camera of no entry clears no level it did not force";
  EXPECT_EQ(lod.GetLodInfo().m_uiForcedLodLevel, 0u);
  lod.OnCameraChanged(&closeUp);
  EXPECT_EQ(lod.GetLodInfo().m_uiForcedLodLevel, 2u);
  lod.OnCameraChanged(&closeUp);
  lod.OnCameraChanged(&chase);
  EXPECT_TRUE(lod.GetLodInfo().m_bForceLodLevel);
  EXPECT_EQ(lod.GetLodInfo().m_uiForcedLodLevel, 0u) << "the level forced before the close-up";
  lod.SetForcedLod(0, true);  // an AI bike: automatic
  lod.OnCameraChanged(&closeUp);
  lod.OnCameraChanged(&chase);
  EXPECT_FALSE(lod.GetLodInfo().m_bForceLodLevel);
  closeUp.SetParams(nullptr);
  chase.SetParams(nullptr);
}

TEST(CameraBasedLod, BindingOneCameraManagerTwiceSubscribesOnceAndNullLeavesIt) {
  cameralib::CZL_CameraMng manager;
  {
    GCLib::CameraBasedLodBehaviour lod;
    lod.BindCameraSet(&manager);
    lod.BindCameraSet(&manager);
    EXPECT_EQ(manager.GetListeners().Count(), 1);
    lod.BindCameraSet(nullptr);
    EXPECT_EQ(manager.GetListeners().Count(), 0);
    lod.BindCameraSet(&manager);
  }
  EXPECT_EQ(manager.GetListeners().Count(), 0) << "a behaviour that goes leaves the manager";
}

TEST(DynamicParam, AnUnchangedEnvironmentVersionWritesNothingAndTheGroundPlaneFollowsTheWheels) {
  GCLib::DynamicParamBehaviour params;
  GCLib::EnvironmentRecord record;
  for (int i = 0; i < 8; ++i) record.m_Lighting[i] = static_cast<float>(i + 1);
  record.m_Extra[0] = 0.25f;
  GCLib::BehaviourInputVehicle bike(1);
  bike.m_pWorldEnvironment = &record;
  bike.m_iWorldCounter = 5;
  bike.m_Wheels.PushBack(GCLib::VehicleWheelInput());
  bike.m_Wheels.PushBack(GCLib::VehicleWheelInput());
  bike.m_Wheels[0].m_ContactPosition[1] = 1.0f;
  bike.m_Wheels[1].m_ContactPosition[1] = 3.0f;
  params.Update(&bike);
  EXPECT_EQ(params.GetWriteCount(), 1);
  EXPECT_EQ(params.GetEnvironmentEntry(0).value[0], 1.0f);
  EXPECT_EQ(params.GetEnvironmentEntry(1).value[3], 8.0f);
  EXPECT_EQ(params.GetExtraEntry().value[0], 0.25f);
  const float* plane = params.GetEnvironmentEntry(3).value;
  EXPECT_FLOAT_EQ(plane[1], 1.0f);
  EXPECT_FLOAT_EQ(plane[3], -2.0f) << "the plane through the wheels' mean contact";
  params.Update(&bike);
  EXPECT_EQ(params.GetWriteCount(), 1);
  bike.m_iWorldCounter = 6;
  params.Update(&bike);
  EXPECT_EQ(params.GetWriteCount(), 2);
  GCLib::RiderBehaviourInput rider(1);
  rider.m_iWorldCounter = 6;
  params.Update(&rider);
  EXPECT_EQ(params.GetWriteCount(), 2) << "the same version from the rider";
  bike.m_Wheels.Free();
}

TEST(Textures2DObserver, TheSecondLocalPlayersGaugeShowsGauge1AndABikeOfNoPlayerKeepsTheFake) {
  KIV::CWorld world;
  auto* gauge = KIV::NewObject<KIV::ITexture2d>("gauge", 4, 4, 1, 0);
  auto* gauge1 = KIV::NewObject<KIV::ITexture2d>("gauge1", 4, 4, 1, 0);
  world.GetTextures().Add(gauge);
  world.GetTextures().Add(gauge1);
  const struct {
    int playerIndex;
    KIV::ITexture* shown;
  } cases[] = {{1, gauge1}, {0, gauge}, {-1, nullptr}, {2, nullptr}};
  for (const auto& c : cases) {
    std::unique_ptr<GCLib::GraphicComponentVehicle> component(static_cast<GCLib::GraphicComponentVehicle*>(
        GCLib::CreateGraphicComponent(GCLib::GraphicComponentVehicle::kClassId, GCLib::BehaviourInputVehicle::kClassId)));
    component->SetModelWorld(&world);
    ASSERT_TRUE(component->AddTextureSlotUse(KIV::Hash64("gauge_fake"), nullptr, -1));
    GCLib::Textures2DObserverBehaviour observer;
    ASSERT_TRUE(observer.Attach(component.get()));
    EXPECT_FALSE(observer.IsActive()) << "no work per frame";
    CVehicleCfg config;
    config.PlayerIndex = c.playerIndex;
    CZL_BaseVehicle* bike = MemNew<CZL_BaseVehicle>();
    bike->SetConfig(&config);
    observer.SetGameObject(bike);
    EXPECT_EQ(component->GetTexture(KIV::Hash64("gauge_fake")), c.shown) << c.playerIndex;
    bike->SetConfig(nullptr);
    MemDelete(bike);
    component->SetModelWorld(nullptr);
  }
  gauge->Release();
  gauge1->Release();
}

// The render targets the start-up hands the gauges: only "gauge" is drawn here.
KIV::ITexture* g_pRenderedGauge = nullptr;
KIV::ITexture* FindRenderedGauge(KIV::uint64 id) { return id == KIV::Hash64("gauge") ? g_pRenderedGauge : nullptr; }

TEST(Textures2DObserver, AModelWorldWithoutGaugePicturesShowsTheRenderedGaugeAndItsOwnPictureWinsOverIt) {
  auto* rendered = KIV::NewObject<KIV::ITexture2d>("RT_Name_gauge", 8, 4, 1, 0);
  auto* own = KIV::NewObject<KIV::ITexture2d>("gauge", 4, 4, 1, 0);
  g_pRenderedGauge = rendered;
  GCLib::Textures2DObserverBehaviour::SetRenderTargetFinder(&FindRenderedGauge);
  const struct {
    bool worldHasGauge;
    int playerIndex;
    KIV::ITexture* shown;
  } cases[] = {{false, 0, rendered}, {false, 1, nullptr}, {true, 0, own}};
  for (const auto& c : cases) {
    KIV::CWorld world;
    if (c.worldHasGauge) world.GetTextures().Add(own);
    std::unique_ptr<GCLib::GraphicComponentVehicle> component(static_cast<GCLib::GraphicComponentVehicle*>(
        GCLib::CreateGraphicComponent(GCLib::GraphicComponentVehicle::kClassId, GCLib::BehaviourInputVehicle::kClassId)));
    component->SetModelWorld(&world);
    ASSERT_TRUE(component->AddTextureSlotUse(KIV::Hash64("gauge_fake"), nullptr, -1));
    GCLib::Textures2DObserverBehaviour observer;
    ASSERT_TRUE(observer.Attach(component.get()));
    EXPECT_EQ(observer.ShowGauge(c.playerIndex), c.shown != nullptr);
    EXPECT_EQ(component->GetTexture(KIV::Hash64("gauge_fake")), c.shown) << c.worldHasGauge << " " << c.playerIndex;
    component->SetModelWorld(nullptr);
  }
  GCLib::Textures2DObserverBehaviour::SetRenderTargetFinder(nullptr);
  g_pRenderedGauge = nullptr;
  own->Release();
  rendered->Release();
}

// The 2D manager lends the gauge page's render target after the bike was set up, then takes it back:
// the bound player's cockpit shows the page while it is lent and its own picture again afterwards; a
// target of another page or name changes nothing, and the behaviour leaves the manager's list when
// it goes.
TEST(Textures2DObserver, AGaugePageLentAfterTheBikeWasBoundReachesItsCockpitUntilTheManagerTakesItBack) {
  auto* manager = static_cast<CZL_Z2dManager*>(CZL_Z2dManager::Create());
  ASSERT_NE(manager, nullptr);
  KIV::CWorld world;
  auto* fake = KIV::NewObject<KIV::ITexture2d>("gauge_fake", 4, 4, 1, 0);
  std::unique_ptr<GCLib::GraphicComponentVehicle> component(static_cast<GCLib::GraphicComponentVehicle*>(
      GCLib::CreateGraphicComponent(GCLib::GraphicComponentVehicle::kClassId, GCLib::BehaviourInputVehicle::kClassId)));
  component->SetModelWorld(&world);
  ASSERT_TRUE(component->AddTextureSlotUse(KIV::Hash64("gauge_fake"), nullptr, -1));
  ASSERT_TRUE(component->SetTextureDeferred(KIV::Hash64("gauge_fake"), fake));
  CVehicleCfg config;
  config.PlayerIndex = 1;
  CZL_BaseVehicle* bike = MemNew<CZL_BaseVehicle>();
  bike->SetConfig(&config);
  {
    GCLib::Textures2DObserverBehaviour observer;
    ASSERT_TRUE(observer.Attach(component.get()));
    EXPECT_FALSE(observer.IsListening()) << "not bound to a bike yet";
    observer.SetGameObject(bike);
    observer.SetGameObject(bike);
    EXPECT_TRUE(observer.IsListening());
    EXPECT_EQ(manager->GetTextureObservers().Count(), 1) << "bound twice, listed once";
    EXPECT_EQ(observer.GetPage(), 1);
    EXPECT_EQ(component->GetTexture(KIV::Hash64("gauge_fake")), fake) << "no page drawn yet";

    KIV::ITexture* other = manager->AcquireRenderTarget(512, 256, "gauge", KIV::CObjectId("gauge"));
    KIV::ITexture* mirror = manager->AcquireRenderTarget(256, 256, "mirror", KIV::CObjectId("mirror"));
    EXPECT_EQ(component->GetTexture(KIV::Hash64("gauge_fake")), fake) << "the first player's page and another target";
    EXPECT_EQ(observer.GetGauge(0), other);
    KIV::ITexture* page = manager->AcquireRenderTarget(512, 256, "gauge1", KIV::CObjectId("gauge1"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(component->GetTexture(KIV::Hash64("gauge_fake")), page);

    manager->ReleaseRenderTarget(other);
    manager->ReleaseRenderTarget(mirror);
    EXPECT_EQ(component->GetTexture(KIV::Hash64("gauge_fake")), page) << "another page taken back";
    manager->ReleaseRenderTarget(page);
    EXPECT_EQ(observer.GetGauge(1), nullptr);
    EXPECT_EQ(component->GetTexture(KIV::Hash64("gauge_fake")), fake) << "its own picture again";
    observer.ClearGameObject();
    EXPECT_EQ(observer.GetPage(), -1);
  }
  EXPECT_EQ(manager->GetTextureObservers().Count(), 0) << "a removed behaviour is not told";
  manager->Release();
  bike->SetConfig(nullptr);
  MemDelete(bike);
  component->SetModelWorld(nullptr);
  fake->Release();
}

TEST(BehaviourRegistry, TheEffectRiderAndOnlineBehavioursAreMadeByClassIdentifier) {
  GCLib::RegisterRiderAndEffectBehaviours();
  for (KIV::uint32 id : {0x096B07C9u, 0x32A63F20u, 0xBCC44426u, 0x0C4FC37Cu, 0x7572536Au, 0xDD2C4919u, 0x54C373A6u, 0xD3CF930Bu}) {
    auto creator = GCLib::GraphicBehaviourRegistry::Instance().Find(id);
    ASSERT_NE(creator, nullptr) << std::hex << id;
    std::unique_ptr<GCLib::GraphicBehaviourInterface> made(creator());
    EXPECT_EQ(made->GetClassId(), id);
  }
}

}  // namespace ridereffect_tests

// The animated position, offset and zoom behaviours on a camera context: where the curves put the eye
// and the interest in each target frame kind, the roll, the offset in the view's frame, the zoom, and
// what a missing or broken curve leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/KeyFramedFunction.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/cameras/Factories.h"
#include "kiv/meta/Class.h"

namespace animated_behaviours_tests {

using namespace cameralib;

struct Key3 {
  float t;
  KIV::GVector3 v;
};

// A curve made as the camera files' reader makes it (the record destroys it through its class).
KeyFramedFunction_GVector3* Curve3(std::initializer_list<Key3> keys) {
  auto* f = static_cast<KeyFramedFunction_GVector3*>(KeyFramedFunction_GVector3::GetMetadata()->GetInstancer()->Create());
  f->ResizeKeyFrames(0);  // without the default keys
  for (const Key3& k : keys) {
    KeyFramedFunction_GVector3::KeyFrame key;
    key.m_fUnitParameter = k.t;
    key.m_Value = k.v;
    key.m_TangentKind = eTangentSmooth;
    f->AppendKeyFrame(key);
  }
  return f;
}

KeyFramedFunction_GReal* Curve1(std::initializer_list<std::pair<float, float>> keys) {
  auto* f = static_cast<KeyFramedFunction_GReal*>(KeyFramedFunction_GReal::GetMetadata()->GetInstancer()->Create());
  f->ResizeKeyFrames(0);
  for (const auto& [t, v] : keys) {
    KeyFramedFunction_GReal::KeyFrame key;
    key.m_fUnitParameter = t;
    key.m_Value = v;
    key.m_TangentKind = eTangentSmooth;
    f->AppendKeyFrame(key);
  }
  return f;
}

float Distance(const KIV::GVector3& a, const KIV::GVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A target standing at (10, 0, 20), turned to look along +x and pitched (its forward row has y).
SZL_CameraData TargetContext() {
  SZL_CameraData c;
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[0][0] = 0.0f, m.m[0][2] = -1.0f;                    // right
  m.m[2][0] = 1.0f, m.m[2][1] = 0.3f, m.m[2][2] = 0.0f;   // forward, pitched up
  m.m[3][0] = 10.0f, m.m[3][1] = 0.0f, m.m[3][2] = 20.0f;  // position
  c.m_TargetFrame.m_Matrix = m;
  return c;
}

TEST(AnimPosition, OnePositionKeyHoldsTheEyeForTheWholeCameraAndBothWorldKindsKeepTheInterest1mAway) {
  CZL_BehavAnimPosition::SZL_Params record;
  record.m_bInterestLocalToTarget = false;  // both paths in the world
  record.m_pPositionFunction = Curve3({{0.0f, {5.0f, 2.0f, -3.0f}}});
  record.m_pInterestFunction = Curve3({{0.0f, {5.0f, 2.0f, 10.0f}}, {1.0f, {20.0f, 2.0f, -3.0f}}});
  CZL_BehavAnimPosition anim;
  anim.SetParams(&record);
  anim.OnCreated();
  SZL_CameraData c;
  c.m_AfterEffects.MotionBlur.TargetModeSpeed = true;
  anim.Activate(c);
  for (float t : {0.0f, 0.25f, 0.5f, 0.99f, 1.0f}) {
    c.m_fTimedFraction = t;
    c.m_bInterestFixed = false;
    anim.Update(c);
    EXPECT_FLOAT_EQ(c.m_vPosition.x, 5.0f) << t;
    EXPECT_FLOAT_EQ(c.m_vPosition.y, 2.0f) << t;
    EXPECT_FLOAT_EQ(c.m_vPosition.z, -3.0f) << t;
    if (t > 0.0f && t < 1.0f) {
      EXPECT_NEAR(Distance(c.m_vPosition, c.m_vInterest), 1.0f, 1e-5f) << t;
    }
    EXPECT_TRUE(c.m_bInterestFixed) << "a world interest is fixed";
    EXPECT_FALSE(c.m_AfterEffects.MotionBlur.TargetModeSpeed) << "no speed blur on a world eye";
  }
  // Halfway the view has turned halfway from +z to +x.
  c.m_fTimedFraction = 0.5f;
  anim.Update(c);
  EXPECT_NEAR(c.m_vInterest.x - c.m_vPosition.x, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(c.m_vInterest.z - c.m_vPosition.z, std::sqrt(0.5f), 1e-4f);
}

TEST(AnimPosition, EachTargetFrameKindPlacesTheKey) {
  struct Case {
    const char* what;
    EZL_AnimTargetType kind;
    KIV::GVector3 key;
    KIV::GVector3 world;
  };
  // The rider frame turns about the vertical only: the pitch of the forward row is dropped, and the
  // key is lifted 1.65 m and moved 0.5 ahead. A custom target that is not registered: the world.
  const Case cases[] = {
      {"world", eTargetWorld, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}},
      {"rider at its origin", eTargetRider, {0.0f, 0.0f, 0.0f}, {10.5f, 1.65f, 20.0f}},
      {"vehicle, 2 m right, 3 m back", eTargetVehicle, {2.0f, 0.0f, -3.0f}, {7.5f, 1.65f, 18.0f}},
      {"custom target not registered", eTargetCustom, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}},
      {"spline without a target", eTargetSpline, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}},
  };
  for (const Case& k : cases) {
    CZL_BehavAnimPosition::SZL_Params record;
    record.m_ePositionTargetType = k.kind;
    record.m_CustomTarget = CObjectId("NoSuchTarget");
    record.m_pPositionFunction = Curve3({{0.0f, k.key}});
    CZL_BehavAnimPosition anim;
    anim.SetParams(&record);
    SZL_CameraData c = TargetContext();
    c.m_fTimedFraction = 0.3f;
    anim.Activate(c);
    anim.Update(c);
    EXPECT_NEAR(c.m_vPosition.x, k.world.x, 1e-5f) << k.what;
    EXPECT_NEAR(c.m_vPosition.y, k.world.y, 1e-5f) << k.what;
    EXPECT_NEAR(c.m_vPosition.z, k.world.z, 1e-5f) << k.what;
    KIV::GVector3 start;
    ASSERT_TRUE(anim.QueryPosition(c, start, 1)) << k.what << ": the start position";
    EXPECT_NEAR(start.x, k.world.x, 1e-5f) << k.what;
    EXPECT_NEAR(start.z, k.world.z, 1e-5f) << k.what;
  }
}

TEST(AnimPosition, AnOldLocalInterestFollowsTheRiderAndIsNotFixed) {
  // The interest bool defaults to true: left at the world kind it means the rider.
  CZL_BehavAnimPosition::SZL_Params record;
  record.m_pPositionFunction = Curve3({{0.0f, {0.0f, 5.0f, 0.0f}}});
  record.m_pInterestFunction = Curve3({{0.0f, {0.0f, 0.0f, 0.0f}}});
  CZL_BehavAnimPosition anim;
  anim.SetParams(&record);
  anim.OnCreated();
  EXPECT_EQ(record.m_eInterestTargetType, eTargetRider);
  EXPECT_FALSE(record.m_bInterestLocalToTarget);
  SZL_CameraData c = TargetContext();
  c.m_bInterestFixed = true;
  c.m_AfterEffects.MotionBlur.TargetModeSpeed = true;
  anim.Activate(c);
  anim.Update(c);
  EXPECT_NEAR(c.m_vInterest.x, 10.5f, 1e-5f);
  EXPECT_NEAR(c.m_vInterest.y, 1.65f, 1e-5f);
  EXPECT_FALSE(c.m_bInterestFixed);
  EXPECT_FALSE(c.m_AfterEffects.MotionBlur.TargetModeSpeed) << "the eye is still a world one";
}

TEST(AnimPosition, TheRollCurveRollsTheView) {
  CZL_BehavAnimPosition::SZL_Params record;
  record.m_bInterestLocalToTarget = false;
  record.m_pPositionFunction = Curve3({{0.0f, {0.0f, 0.0f, -10.0f}}});
  record.m_pRollFunction = Curve1({{0.0f, 0.0f}, {1.0f, 0.6f}});
  CZL_BehavAnimPosition anim;
  anim.SetParams(&record);
  SZL_CameraData c;
  c.m_vInterest = {0.0f, 0.0f, 0.0f};
  anim.Activate(c);
  c.m_fTimedFraction = 1.0f;
  anim.Update(c);
  EXPECT_NEAR(c.GetRoll(), 0.6f, 1e-4f);
}

TEST(AnimPosition, WithoutAPositionCurveOrWithBrokenValuesTheViewStays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (bool broken : {false, true}) {
    CZL_BehavAnimPosition::SZL_Params record;
    record.m_bInterestLocalToTarget = false;
    if (broken) record.m_pPositionFunction = Curve3({{0.0f, {nan, 0.0f, 0.0f}}});
    record.m_pInterestFunction = Curve3({{0.0f, {9.0f, 9.0f, 9.0f}}});
    CZL_BehavAnimPosition anim;
    anim.SetParams(&record);
    SZL_CameraData c;
    c.m_vPosition = {1.0f, 2.0f, 3.0f};
    c.m_vInterest = {4.0f, 5.0f, 6.0f};
    anim.Activate(c);
    anim.Update(c);
    EXPECT_FLOAT_EQ(c.m_vPosition.x, 1.0f) << broken;
    EXPECT_FLOAT_EQ(c.m_vInterest.x, 4.0f) << broken;
    EXPECT_FALSE(c.m_bInterestFixed) << broken;
    KIV::GVector3 start;
    EXPECT_FALSE(anim.QueryPosition(c, start, 1)) << broken;
  }
}

TEST(AnimOffset, TheOffsetMovesEyeAndInterestInTheViewsFrame) {
  CZL_BehavAnimOffset::SZL_Params record;
  record.m_pOffsetFunction = Curve3({{0.0f, {0.0f, 0.0f, 0.0f}}, {1.0f, {1.0f, 2.0f, 3.0f}}});
  CZL_BehavAnimOffset offset;
  offset.SetParams(&record);
  SZL_CameraData c;
  // Looking along +x with up +y: forward +x, up +y, right = up x forward = -z.
  c.m_vPosition = {0.0f, 0.0f, 0.0f};
  c.m_vInterest = {10.0f, 0.0f, 0.0f};
  c.m_vUp = {0.0f, 1.0f, 0.0f};
  offset.Activate(c);
  c.m_fTimedFraction = 1.0f;
  offset.Update(c);
  EXPECT_NEAR(c.m_vPosition.x, 3.0f, 1e-5f);
  EXPECT_NEAR(c.m_vPosition.y, 2.0f, 1e-5f);
  EXPECT_NEAR(c.m_vPosition.z, -1.0f, 1e-5f);
  EXPECT_NEAR(c.m_vInterest.x, 13.0f, 1e-5f);
  EXPECT_NEAR(c.m_vInterest.z, -1.0f, 1e-5f);
  // The eye on the interest gives no frame: nothing moves, nothing turns into a non-number.
  c.m_vPosition = c.m_vInterest;
  offset.Update(c);
  EXPECT_FLOAT_EQ(c.m_vPosition.x, 13.0f);
  EXPECT_TRUE(std::isfinite(c.m_vPosition.y));
}

TEST(AnimZoom, APositiveCurveSetsTheFieldOfViewAndANonPositiveOneLeavesTheCamerasOwn) {
  CZL_BehavAnimZoom::SZL_Params record;
  record.m_pZoomFunction = Curve1({{0.0f, 0.7853982f}, {0.5f, 0.0f}, {1.0f, -0.2f}});
  CZL_BehavAnimZoom zoom;
  zoom.SetParams(&record);
  SZL_CameraData c;
  zoom.Activate(c);
  c.m_fTimedFraction = 0.0f;
  zoom.Update(c);
  EXPECT_FLOAT_EQ(c.m_fFov, 0.7853982f);
  c.m_fFov = 1.0f;  // the camera's own this frame
  c.m_fTimedFraction = 1.0f;
  zoom.Update(c);
  EXPECT_FLOAT_EQ(c.m_fFov, 1.0f);
}

TEST(AnimatedBehaviours, TheBehaviourFactoryMakesEachFromItsRecord) {
  CZL_BehavAnimPosition::SZL_Params position;
  CZL_BehavAnimOffset::SZL_Params offset;
  CZL_BehavAnimZoom::SZL_Params zoom;
  for (const CZL_Behaviour::SZL_Params* record : {static_cast<const CZL_Behaviour::SZL_Params*>(&position),
                                                 static_cast<const CZL_Behaviour::SZL_Params*>(&offset),
                                                 static_cast<const CZL_Behaviour::SZL_Params*>(&zoom)}) {
    CZL_Behaviour* made = CZL_BehaviourFactory::Instance()->Create(record);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParams(), record);
    SZL_CameraData c;
    made->Activate(c);
    made->Update(c);  // no curves: nothing moves
    EXPECT_FLOAT_EQ(c.m_vPosition.x, SZL_CameraData().m_vPosition.x);
    CZL_BehaviourFactory::Instance()->Destroy(made);
  }
}

}  // namespace animated_behaviours_tests

namespace mover_tests {

using namespace cameralib;

// Controls at rest give their default value (no pad bound): the mover's offsets.
struct MoverCase {
  const char* what;
  bool onPosition, onInterest, targetSpace, worldUp;
  float speed;
  KIV::GVector3 eyeMove, interestMove;
};

TEST(Mover, TheControlsMoveEyeAndInterestAlongTheChosenAxes) {
  // The view looks from the origin along +x and down: (10, -10, 0). Controls: right 1, up 2, front 3.
  // View axes: forward (1, -1, 0)/sqrt2, up (1, 1, 0)/sqrt2, right = up x forward = (0, 0, -1).
  const float r = std::sqrt(0.5f);
  const KIV::GVector3 view{(2.0f + 3.0f) * r, (2.0f - 3.0f) * r, -1.0f};
  // World up: forward (1, 0, 0), up (0, 1, 0), right (0, 0, -1).
  const KIV::GVector3 world{3.0f, 2.0f, -1.0f};
  // The target's rows: right +z, up +y, forward -x.
  const KIV::GVector3 target{-3.0f, 2.0f, 1.0f};
  const KIV::GVector3 none{0.0f, 0.0f, 0.0f};
  const MoverCase cases[] = {
      {"both: the view translates", true, true, false, false, 1.0f, view, view},
      {"the eye only", true, false, false, false, 1.0f, view, none},
      {"the interest only", false, true, false, false, 1.0f, none, view},
      {"world up", true, true, false, true, 1.0f, world, world},
      {"target space", true, true, true, false, 1.0f, target, target},
      {"the speed multiplier", true, true, false, true, 2.0f, {6.0f, 4.0f, -2.0f}, {6.0f, 4.0f, -2.0f}},
  };
  for (const MoverCase& k : cases) {
    CZL_BehavMover::SZL_Params record;
    record.m_sHorizontalMoveConfig.m_fDefaultValue = 1.0f;
    record.m_sVerticalMoveConfig.m_fMinValue = -5.0f;
    record.m_sVerticalMoveConfig.m_fMaxValue = 5.0f;
    record.m_sVerticalMoveConfig.m_fDefaultValue = 2.0f;
    record.m_sFrontMoveConfig.m_fMinValue = -5.0f;
    record.m_sFrontMoveConfig.m_fMaxValue = 5.0f;
    record.m_sFrontMoveConfig.m_fDefaultValue = 3.0f;
    record.m_bApplyOnPosition = k.onPosition;
    record.m_bApplyOnInterest = k.onInterest;
    record.m_bTargetSpace = k.targetSpace;
    record.m_bUseWorldUp = k.worldUp;
    CZL_BehavMover mover;
    mover.SetParams(&record);
    SZL_CameraData c;
    c.m_vPosition = {0.0f, 0.0f, 0.0f};
    c.m_vInterest = {10.0f, -10.0f, 0.0f};
    c.m_vUp = {0.0f, 1.0f, 0.0f};
    c.m_fInputSpeedMultiplier = k.speed;
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    m.m[0][0] = 0.0f, m.m[0][2] = 1.0f;
    m.m[2][0] = -1.0f, m.m[2][2] = 0.0f;
    c.m_TargetFrame.m_Matrix = m;
    mover.Activate(c);
    mover.Update(c);
    EXPECT_NEAR(c.m_vPosition.x, k.eyeMove.x, 1e-4f) << k.what;
    EXPECT_NEAR(c.m_vPosition.y, k.eyeMove.y, 1e-4f) << k.what;
    EXPECT_NEAR(c.m_vPosition.z, k.eyeMove.z, 1e-4f) << k.what;
    EXPECT_NEAR(c.m_vInterest.x, 10.0f + k.interestMove.x, 1e-4f) << k.what;
    EXPECT_NEAR(c.m_vInterest.y, -10.0f + k.interestMove.y, 1e-4f) << k.what;
    EXPECT_NEAR(c.m_vInterest.z, k.interestMove.z, 1e-4f) << k.what;
    EXPECT_EQ(c.m_uInputUsage & 1u, 0u) << k.what << ": no control bound, no move marked";
  }
}

TEST(Mover, ASwitchInProgressBindsNothingAndAViewWithoutDirectionStays) {
  CZL_BehavMover::SZL_Params record;
  record.m_sHorizontalMoveConfig.m_fDefaultValue = 1.0f;
  CZL_BehavMover mover;
  mover.SetParams(&record);
  SZL_CameraData c;
  c.m_bSwitchInProgress = true;
  c.m_vPosition = {0.0f, 0.0f, 0.0f};
  c.m_vInterest = {0.0f, 0.0f, 5.0f};
  mover.Activate(c);
  mover.Update(c);
  EXPECT_FLOAT_EQ(c.m_vPosition.x, 0.0f) << "the controls were not bound to the record";
  c.m_bSwitchInProgress = false;
  mover.Activate(c);
  c.m_vInterest = c.m_vPosition;
  mover.Update(c);
  EXPECT_FLOAT_EQ(c.m_vPosition.x, 0.0f);
  EXPECT_TRUE(std::isfinite(c.m_vPosition.z));
}

}  // namespace mover_tests

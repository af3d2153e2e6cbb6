// The rotation behaviour on a camera context with no controls bound: the elevation limits about
// the eye and in orbit, the interest held on the target, and the blend into an orbit.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/tests/ProbeCameras.h"

namespace rotation_behaviour_tests {

using namespace cameralib;

// The fixture ties a parameter record, a rotation behaviour, a scripted rider and a camera context
// together, so that a test only sets record fields, places the view and calls Update. Look stands
// in for the camera that would place the view each frame; the behaviour then corrects that
// placement in the same context. Elevation and Distance measure the result from the eye to the
// interest. The tests cover the elevation limits, orbiting the rider, the blend into an orbit and
// the turning speed at a narrower field of view.
struct RotationFixture {
  RotationFixture() {
    behaviour.SetParams(&record);
    // The context holds the address of this fixture's own rider, so a copied fixture would still
    // point at the first one.
    context.m_pTarget = &rider;
    rider.Place(0.0f, 0.0f, 10.0f);
    // A coarse step of 0.1 s lets the half-second blend finish within a few updates.
    context.m_fRealTimeStep = 0.1f;
  }
  void Look(const KIV::GVector3& position, const KIV::GVector3& interest) {
    context.m_vPosition = position;
    context.m_vInterest = interest;
    // Resetting up as well keeps a roll left by the previous update out of the next one.
    context.m_vUp = {0.0f, 1.0f, 0.0f};
  }
  float Elevation() const {
    const float dx = context.m_vInterest.x - context.m_vPosition.x;
    const float dy = context.m_vInterest.y - context.m_vPosition.y;
    const float dz = context.m_vInterest.z - context.m_vPosition.z;
    // Positive when the interest is above the eye: 10 up and 10 along gives 45 degrees.
    return std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 57.295776f;
  }
  float Distance() const {
    const float dx = context.m_vInterest.x - context.m_vPosition.x;
    const float dy = context.m_vInterest.y - context.m_vPosition.y;
    const float dz = context.m_vInterest.z - context.m_vPosition.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  CZL_BehavRotation::SZL_Params record;
  CZL_BehavRotation behaviour;
  probe::ScriptedTarget rider;
  SZL_CameraData context;
};

TEST(BehavRotation, AViewWithinTheLimitsStaysAndASteepOneIsPulledDownToTheLimit) {
  RotationFixture f;
  f.behaviour.Activate(f.context);
  // The view rises 1 over 6.7 along the ground, about 8.5 degrees, well inside the limit of 80.
  f.Look({1.0f, 2.0f, 3.0f}, {4.0f, 3.0f, 9.0f});
  f.behaviour.Update(f.context);
  EXPECT_FLOAT_EQ(f.context.m_vPosition.x, 1.0f);
  EXPECT_NEAR(f.context.m_vInterest.x, 4.0f, 1e-5f);
  EXPECT_NEAR(f.context.m_vInterest.y, 3.0f, 1e-5f);
  EXPECT_NEAR(f.context.m_vInterest.z, 9.0f, 1e-5f);
  EXPECT_NEAR(f.context.GetRoll(), 0.0f, 1e-5f) << "roll 0 about the orthogonalised up";
  EXPECT_EQ(f.context.m_uInputUsage, 0u) << "no control is bound";

  // 85 degrees up, 10 m: around the eye the distance is kept.
  const float up85 = 85.0f * 0.017453292f;
  f.Look({0.0f, 0.0f, 0.0f}, {0.0f, 10.0f * std::sin(up85), 10.0f * std::cos(up85)});
  f.behaviour.Update(f.context);
  EXPECT_NEAR(f.Elevation(), 80.0f, 1e-3f);
  // Turning about the eye changes both parts: the height falls from 9.96 to 9.85 while the ground
  // distance grows from 0.87 to 1.74.
  EXPECT_NEAR(f.Distance(), 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(f.context.m_vPosition.y, 0.0f) << "the eye stays";
}

TEST(BehavRotation, InOrbitOnlyTheEyesHeightMovesToTheLimit) {
  RotationFixture f;
  // Set before Activate, so the behaviour begins in orbit; the blend test further down sets it
  // after an update instead.
  f.record.m_bRotateAroundTarget = true;
  f.behaviour.Activate(f.context);
  // The eye 85 degrees above the rider, 10 m away.
  const float up85 = 85.0f * 0.017453292f;
  f.Look({0.0f, 10.0f * std::sin(up85), 10.0f - 10.0f * std::cos(up85)}, {0.0f, 0.0f, 10.0f});
  const KIV::GVector3 before = f.context.m_vPosition;
  f.behaviour.Update(f.context);
  EXPECT_FALSE(f.behaviour.GetOrbitBlend().IsRunning()) << "orbiting from the start blends nothing";
  EXPECT_FLOAT_EQ(f.context.m_vInterest.z, 10.0f) << "the interest is the pivot";
  EXPECT_NEAR(f.context.m_vPosition.x, before.x, 1e-5f);
  EXPECT_NEAR(f.context.m_vPosition.z, before.z, 1e-5f);
  // The height becomes 10 times the sine of 80 degrees, about 9.85, while the ground offset of
  // 0.87 is left alone. The distance to the rider therefore shrinks slightly, unlike in the turn
  // about the eye.
  EXPECT_NEAR(f.context.m_vPosition.y, std::sin(80.0f * 0.017453292f) * 10.0f, 1e-3f);
}

TEST(BehavRotation, OrbitModeHoldsTheInterestOnTheTargetPointAwayFromTheEye) {
  RotationFixture f;
  f.record.m_bOrbitMode = true;
  f.record.m_ResetInterestOffset = {0.0f, 1.0f, 0.0f};
  f.record.m_ResetInterestMinDist = 5.0f;
  f.behaviour.Activate(f.context);
  // The rider's position plus the offset gives (0, 1, 10), which replaces the interest passed
  // here. The eye is 2 m from that point on the ground, so the minimum of 5 moves it from z 8 to z
  // 5.
  f.Look({0.0f, 2.0f, 8.0f}, {3.0f, 0.0f, 0.0f});
  f.behaviour.Update(f.context);
  EXPECT_FLOAT_EQ(f.context.m_vInterest.x, 0.0f);
  EXPECT_FLOAT_EQ(f.context.m_vInterest.y, 1.0f);
  EXPECT_FLOAT_EQ(f.context.m_vInterest.z, 10.0f);
  EXPECT_NEAR(f.context.m_vPosition.z, 5.0f, 1e-5f) << "pushed back to 5 m on the ground";
  EXPECT_FLOAT_EQ(f.context.m_vPosition.y, 2.0f);
  // The view is not placed again, so the new interest can only come from Update following the
  // rider.
  f.rider.Place(4.0f, 0.0f, 10.0f);
  f.behaviour.Update(f.context);
  EXPECT_FLOAT_EQ(f.context.m_vInterest.x, 4.0f) << "every frame";
}

TEST(BehavRotation, SwitchingToOrbitBlendsOverItsDurationAndACutEndsTheBlend) {
  for (bool cut : {false, true}) {
    RotationFixture f;
    f.behaviour.Activate(f.context);
    f.Look({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 5.0f});
    // This update without orbit gives the behaviour an old view to blend from.
    f.behaviour.Update(f.context);
    // The camera is now asked to orbit the rider from 10 m behind: its own placement moves the eye.
    f.record.m_bRotateAroundTarget = true;
    f.Look({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 5.0f});
    f.behaviour.Update(f.context);
    EXPECT_TRUE(f.behaviour.GetOrbitBlend().IsRunning());
    EXPECT_FLOAT_EQ(f.behaviour.GetOrbitBlend().m_fDuration, 0.5f);
    // Six steps of 0.1 s outlast the 0.5 s blend, so it ends inside the loop.
    for (int frame = 0; frame < 6; ++frame) {
      // Update writes the blended eye back into the context, so the orbit view has to be placed
      // afresh each frame.
      f.Look({6.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 10.0f});
      // At most 0.3 s of the blend has passed by now, so only the cut can have ended it.
      if (cut && frame == 1) f.context.m_bReset = true;
      f.behaviour.Update(f.context);
      if (frame == 0) {
        EXPECT_LT(f.context.m_vPosition.x, 6.0f) << "still on the way from the old view";
        EXPECT_GT(f.context.m_vPosition.x, 0.0f);
      }
      if (cut && frame == 1) {
        EXPECT_FALSE(f.behaviour.GetOrbitBlend().IsRunning()) << "the cut ends it";
      }
      f.context.m_bReset = false;
    }
    EXPECT_FALSE(f.behaviour.GetOrbitBlend().IsRunning());
    EXPECT_NEAR(f.context.m_vPosition.x, 6.0f, 1e-4f) << "ends on the orbit view";
  }
}

// Zoomed in the controls turn slower: with a normal-speed focal of 60 degrees and a 30-degree field
// of view a yaw control resting at 10 degrees turns the view by tan(15)/tan(30) = 0.464 of that.
TEST(BehavRotation, AtHalfTheNormalSpeedFocalTheSameControlTurnsBy0464) {
  for (const float fovDeg : {60.0f, 30.0f}) {
    RotationFixture f;
    f.record.m_sHorizontalConfig.m_fMinValue = -90.0f;
    f.record.m_sHorizontalConfig.m_fMaxValue = 90.0f;
    f.record.m_sHorizontalConfig.m_fDefaultValue = 10.0f;
    f.record.m_fNormalSpeedDegFocal = 60.0f;
    f.behaviour.Activate(f.context);
    f.Look({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f});
    // The context takes radians while the focal setting in the record is in degrees.
    f.context.m_fFov = fovDeg * 0.017453292f;
    f.behaviour.Update(f.context);
    // The view started along z, so the angle of x against z is the yaw; its sign is not tested.
    const float turned = std::fabs(std::atan2(f.context.m_vInterest.x, f.context.m_vInterest.z)) * 57.295776f;
    EXPECT_NEAR(turned, fovDeg == 60.0f ? 10.0f : 4.64f, 0.01f) << fovDeg;
  }
}

TEST(BehavRotation, TheFactoryMakesIt) {
  CZL_BehavRotation::SZL_Params record;
  CZL_Behaviour* made = CZL_BehaviourFactory::Instance()->Create(&record);
  EXPECT_NE(dynamic_cast<CZL_BehavRotation*>(made), nullptr);
  // What the factory made goes back to the factory, while the record it was made from is still in
  // scope.
  CZL_BehaviourFactory::Instance()->Destroy(made);
}

}  // namespace rotation_behaviour_tests

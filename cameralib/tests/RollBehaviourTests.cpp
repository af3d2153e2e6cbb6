// The roll behaviour with no controls bound, the rotation's two degenerate views (straight up, eye
// above the reset point), and the factory making every behaviour of the zoom and roll family.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cameralib/CameraData.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/tests/ProbeCameras.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/TypeHandlers.h"

namespace roll_behaviour_tests {

using namespace cameralib;
using V3 = KIV::GVector3;

// These tests drive the roll and rotation behaviours directly, without a camera manager. Each one
// hands a parameter record to a behaviour by pointer, activates it, writes eye, interest and up
// into a camera context, and reads the outcome from that same context after Update. Record changes
// made between updates take effect at the next one, so the record has to outlive the behaviour
// that uses it. The last two tests cover creation through the factory and a pad button fed through
// a real input manager.
float ElevationDeg(const SZL_CameraData& c) {
  const float dx = c.m_vInterest.x - c.m_vPosition.x, dy = c.m_vInterest.y - c.m_vPosition.y,
              dz = c.m_vInterest.z - c.m_vPosition.z;
  return std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 57.295776f;
}

TEST(BehavRoll, UnboundControlsChangeNothingButTheRollAndTheLimitIs89) {
  CZL_BehavRoll::SZL_Params record;
  CZL_BehavRoll roll;
  roll.SetParams(&record);
  SZL_CameraData c;
  roll.Activate(c);
  c.m_vPosition = {1.0f, 2.0f, 3.0f};
  c.m_vInterest = {4.0f, 3.0f, 9.0f};
  // Measured about this slanting view the tilt is roughly 0.30 radians, which leaves room above
  // the 0.25 checked below.
  c.m_vUp = {0.3f, 0.9f, 0.0f};  // rolled
  roll.Update(c);
  EXPECT_NEAR(c.m_vInterest.x, 4.0f, 1e-5f);
  EXPECT_NEAR(c.m_vInterest.z, 9.0f, 1e-5f);
  EXPECT_GT(c.GetRoll(), 0.25f) << "roll 0 about the view's own up keeps its roll";
  EXPECT_EQ(c.m_uInputUsage, 0u);
  record.m_bForceUp = true;  // about world up the resting control levels the view
  roll.Update(c);
  EXPECT_NEAR(c.GetRoll(), 0.0f, 1e-4f);
  record.m_bForceUp = false;
  const float up85 = 85.0f * 0.017453292f;
  c.m_vPosition = {0.0f, 0.0f, 0.0f};
  c.m_vInterest = {0.0f, 10.0f * std::sin(up85), 10.0f * std::cos(up85)};
  c.m_vUp = {0.0f, 1.0f, 0.0f};
  roll.Update(c);
  EXPECT_NEAR(ElevationDeg(c), 85.0f, 1e-3f) << "85 is within the roll's 89";
  // This view stands at about 89.94 degrees. Holding it to 89 lowers the height from 10 to about
  // 9.9985, a drop of 0.0015 that the 0.001 tolerance can still tell apart.
  c.m_vInterest = {0.0f, 10.0f, 0.01f};
  roll.Update(c);
  EXPECT_NEAR(c.m_vInterest.y, 10.0f * std::sin(89.0f * 0.017453292f), 1e-3f) << "the height is held to 89 degrees";
  // Near the vertical the view is almost parallel to world up, where a cross product of the two
  // nearly vanishes and normalising it could give non-finite values.
  EXPECT_TRUE(std::isfinite(c.m_vUp.x) && std::isfinite(c.m_vUp.y) && std::isfinite(c.m_vUp.z));
}

TEST(BehavRoll, ARollControlRestingAt30DegreesRollsTheView) {
  CZL_BehavRoll::SZL_Params record;
  record.m_sRollControl.m_fMinValue = -90.0f;
  record.m_sRollControl.m_fMaxValue = 90.0f;
  // With nothing bound, the control rests at its default, so 30 acts as a steady input inside the
  // range of -90 to 90.
  record.m_sRollControl.m_fDefaultValue = 30.0f;
  record.m_bForceUp = true;
  CZL_BehavRoll roll;
  roll.SetParams(&record);
  SZL_CameraData c;
  roll.Activate(c);
  c.m_vPosition = {0.0f, 0.0f, 0.0f};
  c.m_vInterest = {0.0f, 0.0f, 10.0f};
  roll.Update(c);
  // The absolute value leaves the direction of the roll untested.
  EXPECT_NEAR(std::fabs(c.GetRoll()), 30.0f * 0.017453292f, 1e-4f);
}

TEST(BehavRotation, AVerticalViewKeepsItsDirectionAndAnEyeAboveTheResetPointStepsAlongX) {
  CZL_BehavRotation::SZL_Params record;
  CZL_BehavRotation rotation;
  rotation.SetParams(&record);
  probe::ScriptedTarget rider;
  rider.Place(0.0f, 0.0f, 10.0f);
  SZL_CameraData c;
  c.m_pTarget = &rider;
  rotation.Activate(c);
  c.m_vPosition = {0.0f, 0.0f, 0.0f};
  c.m_vInterest = {0.0f, 10.0f, 0.0f};  // straight up
  // Up lies along z here because world up would be parallel to the view.
  c.m_vUp = {0.0f, 0.0f, 1.0f};
  rotation.Update(c);
  EXPECT_TRUE(std::isfinite(c.m_vInterest.y));
  EXPECT_NEAR(c.m_vInterest.y, 10.0f, 1e-4f) << "no horizontal part to lengthen: the direction stays";

  record.m_bOrbitMode = true;
  record.m_ResetInterestMinDist = 2.0f;
  // Eye and rider share x and z, so the minimum distance of 2 has no horizontal direction to act
  // along; the eye's x goes from 0 to 2.
  c.m_vPosition = {0.0f, 5.0f, 10.0f};  // straight above the rider
  c.m_vUp = {0.0f, 1.0f, 0.0f};
  rotation.Update(c);
  EXPECT_NEAR(c.m_vPosition.x, 2.0f, 1e-5f);
  EXPECT_TRUE(std::isfinite(c.m_vUp.x) && std::isfinite(c.m_vInterest.x));
}

TEST(BehaviourFactory, MakesTheZoomFocalModifierAndRollBehaviours) {
  CZL_BehavRoll::SZL_Params roll;
  CZL_BehavZoom::SZL_Params zoom;
  CZL_BehavReplayZoom::SZL_Params replay;
  CZL_BehavExtraFocal::SZL_Params focal;
  CZL_BehavCameraModifier::SZL_Params modifier;
  // The array order must match the indices checked below. A null result also fails, since
  // dynamic_cast of null gives null.
  CZL_Behaviour* made[] = {CZL_BehaviourFactory::Instance()->Create(&roll), CZL_BehaviourFactory::Instance()->Create(&zoom),
                           CZL_BehaviourFactory::Instance()->Create(&replay),
                           CZL_BehaviourFactory::Instance()->Create(&focal),
                           CZL_BehaviourFactory::Instance()->Create(&modifier)};
  EXPECT_NE(dynamic_cast<CZL_BehavRoll*>(made[0]), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavZoom*>(made[1]), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavReplayZoom*>(made[2]), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavExtraFocal*>(made[3]), nullptr);
  EXPECT_NE(dynamic_cast<CZL_BehavCameraModifier*>(made[4]), nullptr);
  for (CZL_Behaviour* b : made) CZL_BehaviourFactory::Instance()->Destroy(b);
}


// The quarter-turn switch on the pad: the first press rolls the view a quarter turn more, holding the
// button does nothing further, the second press brings it back.
TEST(BehavRoll, TwoQuarterTurnPressesRollTheViewAQuarterTurnAndBack) {
  constexpr const char* kMap = "device pad0\naction CAM_QUARTER_TURN PAD_Y\n";
  KIV::CInputManager input;
  input.RegisterDeviceKind(4);
  ASSERT_TRUE(input.ConnectPad(0));
  ASSERT_GT(input.LoadActionMapText("RollCamera", kMap, std::strlen(kMap), "test map"), 0);
  const KIV::SInputData* button = KIV::FindInputDataByName("PAD_Y", KIV::kInputDeviceTypePad);
  ASSERT_NE(button, nullptr);
  // Both names must match the text loaded above, or the switch would find no action.
  char map[] = "RollCamera", command[] = "CAM_QUARTER_TURN";
  CZL_BehavRoll::SZL_Params record;
  record.m_s90DegreeSwitch.m_szActionMap = KIV::Metadata::AllocateText(map);
  record.m_s90DegreeSwitch.m_szCommandName = KIV::Metadata::AllocateText(command);
  record.m_bForceUp = true;
  SZL_CameraData c;
  c.SetInputManager(&input);
  CZL_BehavRoll roll;
  roll.SetParams(&record);
  roll.Activate(c);
  // The pad state is set before the input update, and that runs before the roll update, so the
  // behaviour sees this frame's button. The view is levelled each time, so any roll left at the
  // end comes from what the behaviour remembers and not from the previous frame's up vector.
  const auto frame = [&](int state) {
    ASSERT_TRUE(input.SetInputState(0, button->m_iCode, state));
    input.Update(1.0f / 60.0f);
    c.m_vPosition = {0.0f, 0.0f, 0.0f};
    c.m_vInterest = {0.0f, 0.0f, 10.0f};
    c.m_vUp = {0.0f, 1.0f, 0.0f};
    roll.Update(c);
  };
  const float quarter = 90.0f * 0.017453292f;
  // Starting released makes the next frame a genuine press.
  frame(0);
  EXPECT_NEAR(c.GetRoll(), 0.0f, 1e-4f);
  frame(255);
  EXPECT_NEAR(std::fabs(c.GetRoll()), quarter, 2e-3f) << "first press";
  frame(255);
  EXPECT_NEAR(std::fabs(c.GetRoll()), quarter, 2e-3f) << "held: no second turn";
  // The button has to come up first, otherwise the following 255 would count as still held.
  frame(0);
  frame(255);
  EXPECT_NEAR(c.GetRoll(), 0.0f, 1e-4f) << "second press";
}

}  // namespace roll_behaviour_tests

// The framing, focal and zoom behaviours as a camera runs them each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/FramingBehaviours.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/TypeHandlers.h"

namespace framing_behaviours_tests {

using namespace cameralib;
using V3 = KIV::GVector3;

// Calls Update on camera behaviours directly, without a camera around them, and checks what they
// write into the camera context. The quick watch fixtures add an input manager: a raw pad state is
// set, the manager's Update turns it into actions, and the watch reads those through the context.
// The watch and rotation tests put the same base view back before every Update, so an angle or
// offset that shows up comes from the behaviour's own state and not from earlier frames piling up.
// Records are handed over by pointer, and several tests change one afterwards and expect the next
// Activate or Update to see it.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;

// A target at a point, with parts at other points (matrix i: part i).
class PartsTarget : public CZL_BaseTarget {
 public:
  PartsTarget() {
    for (auto& m : m_Parts) m = KIV::GMatrix::IDENTITY;
  }
  // Writes only the translation row, so the part keeps the identity rotation. The index is not
  // checked here and has to be 0 to 2.
  void Put(int index, const V3& at) {
    m_Parts[index].m[3][0] = at.x;
    m_Parts[index].m[3][1] = at.y;
    m_Parts[index].m[3][2] = at.z;
  }
  // An index outside 0 to 2 falls back to part 0, so a behaviour asking for an unset part still
  // gets a valid matrix.
  const KIV::GMatrix& GetMatrix(int index) const override { return m_Parts[index >= 0 && index < 3 ? index : 0]; }
  KIV::GMatrix m_Parts[3];
};

TEST(FocalBehaviours, AutoFocalKeepsThePartsWidthAcrossTheView) {
  PartsTarget target;
  target.Put(1, {0.0f, 1.0f, 10.0f});
  SZL_CameraData context;
  context.m_pTarget = &target;
  context.m_vPosition = {0.0f, 1.0f, 0.0f};
  CZL_BehavAutoFocal::SZL_Params record;
  record.m_iTargetPartIndex = 1;
  CZL_BehavAutoFocal focal;
  focal.SetParams(&record);
  focal.Update(context);
  // Camera and part are at the same height, 10 units apart. A half angle of atan(0.25) spans 2.5
  // units to each side at that distance, 5 in all.
  EXPECT_NEAR(context.m_fFov, 0.4900f, 1e-4f) << "2 atan(0.25)";
  record.m_fFocalWidth = 0.0f;
  context.m_fFov = 1.0f;
  focal.Update(context);
  EXPECT_FLOAT_EQ(context.m_fFov, 1.0f) << "no width: the view stays";
}

TEST(FocalBehaviours, SpeedToFocalBlendsSmoothlyAndHitsTheMiddleAtTheMiddleSpeed) {
  CZL_BehavSpeedToFocal::SZL_Params record;
  record.MinSpeed = 0.0f;
  record.MaxSpeed = 40.0f;
  record.MinSpeedFocal = 1.0f;
  record.MaxSpeedFocal = 2.0f;
  CZL_BehavSpeedToFocal focal;
  focal.SetParams(&record);
  SZL_CameraData context;
  // The expected values lie on a logistic curve, 1 + 1 / (1 + exp(-4 (t - 0.5))) with t = speed /
  // 40. At t = 0 that gives 1.1192 and at t = 1 it gives 1.8808, so the end focals are not reached
  // at the end speeds; only speeds far outside the range, such as 400 or -400, come within the
  // tolerance of 2 and 1.
  const struct {
    float speed, fov;
  } cases[] = {{0.0f, 1.119203f}, {20.0f, 1.5f}, {40.0f, 1.880797f}, {400.0f, 2.0f}, {-400.0f, 1.0f}};
  for (const auto& c : cases) {
    context.m_fTargetSpeed = c.speed;
    focal.Update(context);
    EXPECT_NEAR(context.m_fFov, c.fov, 1e-5f) << c.speed;
  }
  // An empty range gives no angle at the range itself; the view keeps its last one.
  record.MaxSpeed = 0.0f;
  context.m_fTargetSpeed = 0.0f;
  context.m_fFov = 0.7f;
  focal.Update(context);
  EXPECT_FLOAT_EQ(context.m_fFov, 0.7f);
}

TEST(FocalBehaviours, TheNearPlaneAdjusterScalesNearPlaneAndZoomWithTheView) {
  CZL_NearplaneAdjuster::SZL_Params record;
  record.m_fNeutralDegFocal = 45.0f;
  CZL_NearplaneAdjuster adjuster;
  adjuster.SetParams(&record);
  // The factor is the plain ratio of angles, neutral over current: 45 / 90 = 0.5 and 45 / 22.5 =
  // 2. The limits apply to the near plane alone, which is why the third case stops at 1.5 while
  // the zoom still reaches 2. Angles of zero or below give no usable ratio and leave both values
  // as they were.
  const struct {
    const char* what;
    float fovDegrees, minNear, maxNear;
    float near, zoom;
  } cases[] = {
      {"a 90 degree view halves both", 90.0f, 0.0f, 10.0f, 0.5f, 0.5f},
      {"half the neutral angle doubles both", 22.5f, 0.0f, 10.0f, 2.0f, 2.0f},
      {"clamped to the largest near plane", 22.5f, 0.0f, 1.5f, 1.5f, 2.0f},
      {"clamped to the least", 90.0f, 0.8f, 10.0f, 0.8f, 0.5f},
      {"a closed view leaves both", 0.0f, 0.0f, 10.0f, 1.0f, 1.0f},
      {"an inverted view leaves both", -30.0f, 0.0f, 10.0f, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    record.m_MinNearPlane = c.minNear;
    record.m_MaxNearPlane = c.maxNear;
    SZL_CameraData context;
    context.m_fFov = c.fovDegrees * 0.017453292f;
    context.m_fNear = 1.0f;
    context.m_fZoomFactor = 1.0f;
    adjuster.Update(context);
    EXPECT_NEAR(context.m_fNear, c.near, 1e-4f);
    EXPECT_NEAR(context.m_fZoomFactor, c.zoom, 1e-4f);
  }
}

// ---- quick watches ------------------------------------------------------------------------------------

constexpr const char* kMap =
    "device pad0\n"
    "action CAM_LEFT PAD_RIGHT_STICK_LEFT\n"
    "action CAM_RIGHT PAD_RIGHT_STICK_RIGHT\n"
    "action CAM_FRONT PAD_RIGHT_STICK_UP\n"
    "action CAM_BACK PAD_RIGHT_STICK_DOWN\n";

class QuickWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters for the fixture: the device kind is registered first, then the pad is
    // connected, and only then is the map that names pad0 loaded.
    m_input.RegisterDeviceKind(4);
    ASSERT_TRUE(m_input.ConnectPad(0));
    ASSERT_GT(m_input.LoadActionMapText("TestWatch", kMap, std::strlen(kMap), "test map"), 0);
    m_context = &m_manager.GetCameraData();
    m_context->SetInputManager(&m_input);
    m_context->m_pTarget = &m_target;
    m_record.m_Horizontal.m_szActionMap = "TestWatch";
    m_record.m_Horizontal.m_szPositiveCmdName = "CAM_RIGHT";
    m_record.m_Horizontal.m_szNegativeCmdName = "CAM_LEFT";
    m_record.m_FrontBack.m_szActionMap = "TestWatch";
    m_record.m_FrontBack.m_szPositiveCmdName = "CAM_BACK";
    m_record.m_FrontBack.m_szNegativeCmdName = "CAM_FRONT";
    // Without an interest offset the interest stays at x = 0, z = 0, straight above the target, so
    // turning about the target must not move it.
    m_record.m_vInterestOffset = {0.0f, 0.0f, 0.0f};
    m_watch.SetParams(&m_record);
  }
  // Sets a raw pad state by input name and updates the manager at once, so the next watch update
  // reads the new action value. The value stays until it is set again, so a test releases the
  // stick by holding 0. A failed ASSERT leaves only this helper; the calling test carries on.
  void Hold(const char* name, int value) {
    const KIV::SInputData* data = KIV::FindInputDataByName(name, KIV::kInputDeviceTypePad);
    ASSERT_NE(data, nullptr) << name;
    ASSERT_TRUE(m_input.SetInputState(0, data->m_iCode, value));
    m_input.Update(kStep);
  }
  // The camera places itself behind the target, then the watch turns it.
  void Frame(float dt = kStep) {
    m_context->m_fTimeStep = dt;
    m_context->m_fRealTimeStep = dt;
    // The base view is written anew each frame. The watch keeps the turn as an angle and applies
    // it to this view, so without the reset each frame would turn an already turned position.
    m_context->m_vPosition = {0.0f, 2.0f, -6.0f};
    m_context->m_vInterest = {0.0f, 1.0f, 0.0f};
    m_watch.Update(*m_context);
  }

  // Members are destroyed in reverse order, so the watch goes first and the record, target,
  // manager and input it was given pointers to outlive it.
  KIV::CInputManager m_input;
  CZL_CameraMng m_manager{"WatchTest", 0, nullptr};
  SZL_CameraData* m_context = nullptr;
  PartsTarget m_target;
  CZL_Behav2DQuickWatch::SZL_Params m_record;
  CZL_Behav2DQuickWatch m_watch;
};

TEST_F(QuickWatchTest, TheStickTurnsTheViewAboutTheTargetAndAReleaseReturnsSmoothlyBelowTheLimit) {
  m_watch.Activate(*m_context);
  Hold("PAD_RIGHT_STICK_RIGHT", 128);
  // 120 frames are two seconds. With the halving time of 0.1 s that the factor test below expects,
  // that is 20 halvings, which leaves far less than the tolerance of the quarter turn.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NEAR(std::fabs(m_watch.GetAngle()), kPi / 2.0f, 1e-3f) << "full right: a quarter turn";
  const V3& p = m_context->m_vPosition;
  // The eye starts 6 behind the target, so a quarter turn puts it 6 to one side with z at 0. The
  // absolute value leaves open which side that is.
  EXPECT_NEAR(std::fabs(p.x), 6.0f, 1e-2f) << "beside the target";
  EXPECT_NEAR(p.z, 0.0f, 1e-2f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_NEAR(m_context->m_vInterest.x, 0.0f, 1e-4f) << "the interest on the pivot stays";

  Hold("PAD_RIGHT_STICK_RIGHT", 0);
  Frame();
  const float after = m_watch.GetAngle();
  EXPECT_GT(std::fabs(after), 0.1f) << "a 90 degree return below 150 is filtered";
  // One frame covers about 11 percent of the way back, 1 - 0.5^(1/6), so the angle falls from
  // 1.571 to about 1.40 and lies between the two bounds.
  EXPECT_LT(std::fabs(after), kPi / 2.0f - 0.05f);
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_NEAR(m_watch.GetAngle(), 0.0f, 1e-3f);
  EXPECT_NEAR(m_context->m_vPosition.z, -6.0f, 1e-2f) << "back behind the target";
}

TEST_F(QuickWatchTest, AReturnBeyondTheLimitIsTakenAtOnceButNotOnAStoppedClock) {
  // With the limit lowered to 60, both the 90 degree turn out and the 90 degree return exceed it
  // and skip the filter.
  m_record.m_fMaxFilteredAngleDeg = 60.0f;
  m_watch.Activate(*m_context);
  Hold("PAD_RIGHT_STICK_LEFT", 128);
  Frame(0.0f);
  EXPECT_FLOAT_EQ(m_watch.GetAngle(), 0.0f) << "a zero step holds the angle";
  Frame();
  EXPECT_NEAR(std::fabs(m_watch.GetAngle()), kPi / 2.0f, 1e-5f) << "90 degrees beyond the 60 limit: at once";
  Hold("PAD_RIGHT_STICK_LEFT", 0);
  Frame();
  EXPECT_FLOAT_EQ(m_watch.GetAngle(), 0.0f);

  // Stick pulled back: half a turn.
  Hold("PAD_RIGHT_STICK_DOWN", 128);
  Frame();
  EXPECT_NEAR(std::fabs(m_watch.GetAngle()), kPi, 1e-5f);
  EXPECT_NEAR(m_context->m_vPosition.z, 6.0f, 1e-2f) << "in front of the target";
}

TEST_F(QuickWatchTest, TheFilterFactorIsComputedOnceWhileTheStepRepeats) {
  m_watch.Activate(*m_context);
  EXPECT_FLOAT_EQ(m_watch.GetLastTimeStep(), -1.0f);
  Hold("PAD_RIGHT_STICK_RIGHT", 128);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(m_watch.GetFactorComputations(), 1u);
  // The factor is the share of the gap closed in one step: 1 - 0.5^((1/60) / 0.1), about 0.109. It
  // depends on the step alone, so 30 equal frames need one computation and the doubled step needs
  // a second.
  EXPECT_NEAR(m_watch.GetFactor(), 1.0f - std::pow(0.5f, kStep / 0.1f), 1e-6f);
  Frame(2.0f * kStep);
  EXPECT_EQ(m_watch.GetFactorComputations(), 2u);
  m_watch.Activate(*m_context);
  EXPECT_FLOAT_EQ(m_watch.GetAngle(), 0.0f);
  EXPECT_FLOAT_EQ(m_watch.GetFactor(), 1.0f);
  // A last step of -1 cannot equal a real frame step, so the first update after an activation
  // computes the factor afresh.
  EXPECT_FLOAT_EQ(m_watch.GetLastTimeStep(), -1.0f);
}

TEST_F(QuickWatchTest, TheQuickWatchBindsItsRecordsScriptAndTransition) {
  CZL_BehavQuickWatch::SZL_Params record;
  CZL_BehavQuickWatch watch;
  watch.SetParams(&record);
  watch.Activate(*m_context);
  EXPECT_FALSE(watch.GetInput().IsBound()) << "no script: nothing to read";
  record.m_szInputScript = KIV::Metadata::AllocateText("TestWatch");
  record.m_szPositiveCommand = KIV::Metadata::AllocateText("CAM_RIGHT");
  record.m_fTransitionHalvingTime = 0.25f;
  // The script, command and halving time were set after SetParams, so it is this second Activate
  // that picks them up from the record. Only the positive command is named here, and the input
  // still counts as bound.
  watch.Activate(*m_context);
  EXPECT_TRUE(watch.GetInput().IsBound());
  EXPECT_FLOAT_EQ(watch.GetTransitionFilter().m_fHalvingTime, 0.25f);
  EXPECT_FLOAT_EQ(watch.GetTransitionFilter().m_fStep, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(watch.GetWatchAmount(), 0.0f);
}

// ---- direction-aligned camera and constant rotation ---------------------------------------------------

TEST(DirectionAlignedCamera, TheCameraStandsAlongTheDirectionAndChangesSideOnACollisionAfterThePersistency) {
  CZL_DirAlignCamBehav::SZL_Params record;
  record.m_fSidePersistencyTime = 1.0f;
  CZL_DirAlignCamBehav align;
  align.SetParams(&record);
  SZL_CameraData context;
  context.m_vTargetPosition = {0.0f, 0.0f, 0.0f};
  context.m_fTimeStep = 0.5f;
  // Each call starts from the same view 5 units behind the interest and advances the behaviour by
  // half a second, which the persistency checks below count on.
  const auto frame = [&] {
    context.m_vPosition = {0.0f, 3.0f, -5.0f};
    context.m_vInterest = {0.0f, 3.0f, 0.0f};
    context.m_vUp = {0.0f, 1.0f, 0.0f};
    align.Update(context);
  };
  frame();
  EXPECT_FLOAT_EQ(context.m_vPosition.z, -5.0f) << "no direction: nothing";

  const V3 direction{1.0f, 0.0f, 0.0f};
  align.SetDirectionSource(&direction);
  frame();
  // The camera looked at (0, 3, 0); it now stands 5 m from it along +x, looking back at it.
  EXPECT_NEAR(context.m_vPosition.x, 5.0f, 1e-4f);
  EXPECT_NEAR(context.m_vPosition.z, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(context.m_vPosition.y, 3.0f) << "target height + 3";
  EXPECT_NEAR(context.m_vInterest.x, 0.0f, 1e-4f);

  EventRegistry::EventNode* node = nullptr;
  EventRegistry::GetInstance()->AssignNode(node, CZL_BehavCollision::kCollisionEvent);
  ASSERT_NE(node, nullptr);
  // Fire reaches the behaviour straight away: the side is read right after it, with no Update in
  // between.
  node->Fire(nullptr, nullptr);
  EXPECT_FALSE(align.IsOtherSide()) << "one second has not passed since the start";
  frame();
  node->Fire(nullptr, nullptr);
  EXPECT_TRUE(align.IsOtherSide());
  EXPECT_FLOAT_EQ(align.GetTimeSinceSideChange(), 0.0f);
  frame();
  EXPECT_NEAR(context.m_vPosition.x, -5.0f, 1e-4f) << "the other side";
  node->Fire(nullptr, nullptr);
  EXPECT_TRUE(align.IsOtherSide()) << "half a second after the change: kept";
  // The two frames that follow bring the time since the change to 1.5 s, past the persistency of 1
  // s, so only this flag can be what holds the side.
  record.m_bChangeSideOnCollision = false;
  frame();
  frame();
  node->Fire(nullptr, nullptr);
  EXPECT_TRUE(align.IsOtherSide());
  // The registry is a shared instance that outlives the test, so the node is taken off the
  // collision event before the test ends.
  EventRegistry::GetInstance()->AssignNode(node, nullptr);
}

TEST(ConstantRotation, TheCameraTurnsAtItsRateOfRealTimeWhateverTheGameTimeScale) {
  PartsTarget target;
  target.Put(0, {10.0f, 0.0f, 10.0f});
  CZL_BehavConstantRotation::SZL_Params record;
  record.m_fDegreesPerSeconds = 90.0f;
  CZL_BehavConstantRotation rotation;
  rotation.SetParams(&record);
  // The same rotation object serves all three scales, so Activate has to restart its elapsed time.
  // At scale 0 game time stands still and the turn must still come out the same.
  for (float scale : {1.0f, 0.25f, 0.0f}) {
    SCOPED_TRACE(scale);
    SZL_CameraData context;
    context.m_pTarget = &target;
    rotation.Activate(context);
    // 61 updates run, but the first does not turn, which leaves 60 steps of 1/60 s at 90 degrees
    // per second: a quarter turn. The elapsed time counts the first one too, hence 61 steps in the
    // check at the end.
    for (int frame = 0; frame <= 60; ++frame) {
      context.m_fRealTimeStep = kStep;
      context.m_fTimeStep = kStep * scale;
      context.m_vPosition = {10.0f, 2.0f, 0.0f};
      context.m_vInterest = {10.0f, 1.0f, 10.0f};
      context.m_vUp = {0.3f, 0.9f, 0.0f};
      rotation.Update(context);
      if (frame == 0) {
        EXPECT_FLOAT_EQ(context.m_vPosition.z, 0.0f) << "the first update does not turn";
      }
    }
    // After one second of real time: a quarter turn about the target.
    const V3& p = context.m_vPosition;
    // The eye starts 10 from the pivot along z. After a quarter turn it is 10 away along x
    // instead, level with the target's z of 10.
    EXPECT_NEAR(std::fabs(p.x - 10.0f), 10.0f, 1e-3f);
    EXPECT_NEAR(p.z, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_NEAR(context.m_vInterest.x, 10.0f, 1e-4f) << "the pivot itself stays";
    // The tilted up vector put in each frame is replaced, with y back at 1, rather than turned
    // along with the view.
    EXPECT_FLOAT_EQ(context.m_vUp.y, 1.0f);
    EXPECT_NEAR(rotation.GetElapsed(), 61.0f * kStep, 1e-4f);
  }
}

}  // namespace framing_behaviours_tests

namespace quickwatch_view_tests {

using namespace cameralib;

constexpr float kWatchStep = 1.0f / 60.0f;
constexpr const char* kWatchMap =
    "device pad0\n"
    "action CAM_LEFT PAD_RIGHT_STICK_LEFT\n"
    "action CAM_RIGHT PAD_RIGHT_STICK_RIGHT\n"
    "action CAM_UP PAD_RIGHT_STICK_UP\n";

// The view from (0, 2, -6) at (0, 1, 0); the target at the origin, its right axis along +z.
class QuickWatchView : public ::testing::Test {
 protected:
  void SetUp() override {
    m_input.RegisterDeviceKind(4);
    ASSERT_TRUE(m_input.ConnectPad(0));
    ASSERT_GT(m_input.LoadActionMapText("TestQuickWatch", kWatchMap, std::strlen(kWatchMap), "test map"), 0);
    m_context = &m_manager.GetCameraData();
    m_context->SetInputManager(&m_input);
    KIV::GMatrix m = KIV::GMatrix::IDENTITY;
    m.m[0][0] = 0.0f, m.m[0][2] = 1.0f;   // right +z
    m.m[2][0] = -1.0f, m.m[2][2] = 0.0f;  // forward -x
    // The target is turned a quarter about y and stays at the origin. Its right axis differs from
    // the world's x, so a watch that offset the eye in world space would move x and fail the
    // checks.
    m_context->m_TargetFrame.SetTargetMatrix(m);
  }
  static void Record(CZL_BehavQuickWatch::SZL_Params& record, const char* positive, bool exclusive) {
    record.m_szInputScript = KIV::Metadata::AllocateText("TestQuickWatch");
    record.m_szPositiveCommand = KIV::Metadata::AllocateText(positive);
    record.m_szNegativeCommand = KIV::Metadata::AllocateText("CAM_LEFT");
    record.m_bExclusive = exclusive;
    record.m_fTransitionHalvingTime = 0.0f;  // the blend follows the control at once
    record.m_eTransitionType = filters::eLinearInterpolation;
  }
  void Hold(const char* name, int value) {
    const KIV::SInputData* data = KIV::FindInputDataByName(name, KIV::kInputDeviceTypePad);
    ASSERT_NE(data, nullptr) << name;
    ASSERT_TRUE(m_input.SetInputState(0, data->m_iCode, value));
    m_input.Update(kWatchStep);
  }
  // Restores the base view before each update, so a watch's offset is added once and not once per
  // frame.
  void Place() {
    m_context->m_fTimeStep = kWatchStep;
    m_context->m_vPosition = {0.0f, 2.0f, -6.0f};
    m_context->m_vInterest = {0.0f, 1.0f, 0.0f};
  }

  KIV::CInputManager m_input;
  CZL_CameraMng m_manager{"QuickWatchView", 0, nullptr};
  SZL_CameraData* m_context = nullptr;
};

TEST_F(QuickWatchView, AControlAt1AndMinus1AimsTheEye5mAlongAndAgainstTheTargetsRightAxis) {
  struct Case {
    const char* stick;
    float z;
  };
  // The default offset is 5 along the target's right axis, here +z: -6 + 5 = -1 with the stick
  // right, and -6 - 5 = -11 with it left.
  for (const Case& k : {Case{"PAD_RIGHT_STICK_RIGHT", -1.0f}, Case{"PAD_RIGHT_STICK_LEFT", -11.0f}, Case{nullptr, -6.0f}}) {
    CZL_BehavQuickWatch::SZL_Params record;
    Record(record, "CAM_RIGHT", false);
    CZL_BehavQuickWatch watch;
    watch.SetParams(&record);
    watch.Activate(*m_context);
    // The input manager is shared by the cases, so the stick held by the previous one must be
    // released first.
    Hold("PAD_RIGHT_STICK_RIGHT", 0);
    Hold("PAD_RIGHT_STICK_LEFT", 0);
    if (k.stick != nullptr) Hold(k.stick, 128);
    // The blend filter reads its input across the frame: held for a few frames it is all the way.
    for (int frame = 0; frame < 4; ++frame) {
      Place();
      watch.Update(*m_context);
    }
    const char* what = k.stick != nullptr ? k.stick : "at rest";
    EXPECT_NEAR(m_context->m_vPosition.z, k.z, 1e-4f) << what;
    EXPECT_NEAR(m_context->m_vPosition.x, 0.0f, 1e-4f) << what;
    EXPECT_NEAR(m_context->m_vPosition.y, 2.0f, 1e-4f) << what;
    EXPECT_NEAR(m_context->m_vInterest.z, 0.0f, 1e-4f) << what << ": no interest offset";
  }
}

TEST_F(QuickWatchView, OfTwoExclusiveWatchesOnlyTheLargerActsAndNoneOnTheFirstFrame) {
  CZL_BehavQuickWatch::SZL_Params fullRecord, halfRecord;
  Record(fullRecord, "CAM_RIGHT", true);
  Record(halfRecord, "CAM_UP", true);
  // The two watches move different axes, z for the full one and y for the half one, so the final
  // position shows which of them acted.
  halfRecord.m_vLocalPosition = {0.0f, 4.0f, 0.0f};  // up
  CZL_BehavQuickWatch full, half;
  full.SetParams(&fullRecord);
  half.SetParams(&halfRecord);
  full.Activate(*m_context);
  half.Activate(*m_context);
  Hold("PAD_RIGHT_STICK_RIGHT", 128);
  Hold("PAD_RIGHT_STICK_UP", 100);
  for (int frame = 0; frame < 6; ++frame) {
    // Opens a new frame on the context before either watch reports. The first watch to update
    // cannot yet know the other's amount, so on frame 0 neither moves the eye, and from then on
    // the larger one does.
    m_context->BeginFrame();
    Place();
    full.Update(*m_context);
    half.Update(*m_context);
    if (frame == 0) {
      EXPECT_NEAR(m_context->m_vPosition.z, -6.0f, 1e-4f) << "nobody won a frame yet";
      EXPECT_NEAR(m_context->m_vPosition.y, 2.0f, 1e-4f);
    }
  }
  EXPECT_NEAR(m_context->m_vPosition.z, -1.0f, 1e-4f) << "the full watch acts";
  EXPECT_NEAR(m_context->m_vPosition.y, 2.0f, 1e-4f) << "the smaller one does not";
}

TEST_F(QuickWatchView, WithoutSmoothingASnapPastHalfIsACut) {
  CZL_BehavQuickWatch::SZL_Params record;
  Record(record, "CAM_RIGHT", false);
  record.m_bSmooth = false;
  // With an exponent of 1 the watch amount is the stick fraction itself: 51 / 128 = 0.40, 77 / 128
  // = 0.60, 90 / 128 = 0.70 and 38 / 128 = 0.30.
  record.m_fInputExponent = 1.0f;
  CZL_BehavQuickWatch watch;
  watch.SetParams(&record);
  watch.Activate(*m_context);
  struct Step {
    int stick;
    float z;
    bool cut;
  };
  // 0.4 stays on the view, 0.6 snaps fully to the watch (a cut), 0.7 stays there, 0.3 snaps back.
  const Step steps[] = {{51, -6.0f, false}, {77, -1.0f, true}, {90, -1.0f, false}, {38, -6.0f, true}};
  // The watch is not activated again between steps, so each step starts from the side the last one
  // ended on. That is why 0.7 after 0.6 gives no cut.
  for (const Step& s : steps) {
    Hold("PAD_RIGHT_STICK_RIGHT", s.stick);
    int cuts = 0;
    for (int frame = 0; frame < 4; ++frame) {
      Place();
      // Cleared by hand each frame, so a flag seen after Update was raised in that very frame and
      // four frames can count at most one cut per snap.
      m_context->m_bReset = false;
      watch.Update(*m_context);
      if (m_context->m_bReset) ++cuts;
    }
    EXPECT_NEAR(m_context->m_vPosition.z, s.z, 1e-4f) << s.stick;
    EXPECT_EQ(cuts, s.cut ? 1 : 0) << s.stick << ": one cut per snap";
  }
}

}  // namespace quickwatch_view_tests

// Camera inputs as cameras read the player's devices: the command pair of an action map, the shaped
// and damped extended input, and the button-like toggle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cameralib/CameraData.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/CameraMng.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/TypeHandlers.h"

namespace camerainputs_tests {

using cameralib::CZL_ExtendedInput;
using cameralib::CZL_Input;
using cameralib::CZL_ToogleInput;
using cameralib::SZL_CameraData;

// The two stick directions are separate actions, so an axis has to be built from two commands. The
// same text is loaded a second time under another map name in the action map swap test.
constexpr const char* kMap =
    "device pad0\n"
    "action CAM_LEFT PAD_RIGHT_STICK_LEFT\n"
    "action CAM_RIGHT PAD_RIGHT_STICK_RIGHT\n"
    "action CAM_NEXT PAD_RIGHT_THUMB\n";

// An input manager with a pad in slot 0 and the map "TestCamera"; a context of a manager of view 0.
class CameraInputTest : public ::testing::Test {
 protected:
  // A fatal assertion here ends the setup, and gtest then skips the test body, so no test runs
  // with a null context.
  void SetUp() override {
    input.RegisterDeviceKind(4);
    ASSERT_TRUE(input.ConnectPad(0));
    ASSERT_GT(input.LoadActionMapText("TestCamera", kMap, std::strlen(kMap), "test map"), 0);
    context = &manager.GetCameraData();
    context->SetInputManager(&input);
    // Both clocks advance by the same step, so a test gets the same result from either until it
    // changes one of them.
    context->m_fTimeStep = kStep;
    context->m_fRealTimeStep = kStep;
  }
  // The pad's input of that name at value (0 to 128), then the manager's update.
  void Hold(const char* name, int value) {
    // The input is found by name because SetInputState wants its code. A failed assertion leaves
    // only this helper, and the calling test carries on with the state it had.
    const KIV::SInputData* data = KIV::FindInputDataByName(name, KIV::kInputDeviceTypePad);
    ASSERT_NE(data, nullptr) << name;
    ASSERT_TRUE(input.SetInputState(0, data->m_iCode, value));
    // Each Hold is one update of the manager. An input keeps its value until it is held at
    // another, so holding right and then left leaves both set.
    input.Update(kStep);
  }

  static constexpr float kStep = 1.0f / 60.0f;
  KIV::CInputManager input;
  // Declared after input and so destroyed before it: the context inside never outlives the input
  // manager it points to.
  cameralib::CZL_CameraMng manager{"InputTest", 0, nullptr};
  SZL_CameraData* context = nullptr;
};

TEST_F(CameraInputTest, ThePairReadsPositiveMinusNegativeInUnitsOfFullInput) {
  CZL_Input pair;
  pair.Bind(*context, "TestCamera", "CAM_RIGHT", "CAM_LEFT");
  ASSERT_TRUE(pair.IsBound());
  // The expected value is right / 128 - left / 128. For {96, 32} that is 0.75 - 0.25 = 0.5, and
  // both sides at 128 cancel to 0.
  const struct {
    int right, left;
    float value;
  } cases[] = {{0, 0, 0.0f}, {128, 0, 1.0f}, {0, 128, -1.0f}, {64, 0, 0.5f}, {128, 128, 0.0f}, {96, 32, 0.5f}};
  for (const auto& c : cases) {
    Hold("PAD_RIGHT_STICK_RIGHT", c.right);
    Hold("PAD_RIGHT_STICK_LEFT", c.left);
    EXPECT_FLOAT_EQ(pair.GetValue(*context), c.value) << c.right << " " << c.left;
  }
}

TEST_F(CameraInputTest, ThePairRaisesThePeakAndRestartsTheIdleTimeOnlyWhenItMoves) {
  CZL_Input pair;
  pair.Bind(*context, "TestCamera", "CAM_RIGHT", "CAM_LEFT");
  // Idle time and peak start at values other than zero, so that an untouched field can be told
  // from a reset one.
  context->m_fIdleTime = 3.0f;
  context->m_fPeakInputMagnitude = 0.2f;
  EXPECT_FLOAT_EQ(pair.GetValue(*context), 0.0f);
  EXPECT_FLOAT_EQ(context->m_fIdleTime, 3.0f) << "an input at rest is idle";
  // 96 / 128 = 0.75 on the negative command: the value carries the sign, the peak takes the
  // magnitude.
  Hold("PAD_RIGHT_STICK_LEFT", 96);
  EXPECT_FLOAT_EQ(pair.GetValue(*context), -0.75f);
  EXPECT_FLOAT_EQ(context->m_fIdleTime, 0.0f);
  EXPECT_FLOAT_EQ(context->m_fPeakInputMagnitude, 0.75f);
  // 32 / 128 = 0.25 lies below the stored 0.75. Nothing in this test resets the peak between the
  // readings.
  Hold("PAD_RIGHT_STICK_LEFT", 32);
  pair.GetValue(*context);
  EXPECT_FLOAT_EQ(context->m_fPeakInputMagnitude, 0.75f) << "the peak only grows within a frame";

  // The stick is still held at 32, so the zero comes from the flag and not from a released input.
  context->m_bInputEnabled = false;
  EXPECT_FLOAT_EQ(pair.GetValue(*context), 0.0f) << "a context that takes no input";
}

TEST_F(CameraInputTest, WithoutManagerMapOrCommandsThePairIsUnboundAndReadsZero) {
  // The stick stays at full input throughout, so a zero reading can come only from the missing
  // binding.
  Hold("PAD_RIGHT_STICK_RIGHT", 128);
  struct Case {
    const char* what;
    bool manager;
    const char* map;
    const char* positive;
  } cases[] = {{"no manager", false, "TestCamera", "CAM_RIGHT"},
               {"empty map name", true, "", "CAM_RIGHT"},
               {"unknown map", true, "NoSuchMap", "CAM_RIGHT"},
               {"unknown command", true, "TestCamera", "CAM_ZOOM"},
               {"no command", true, "TestCamera", nullptr}};
  for (const Case& c : cases) {
    context->SetInputManager(c.manager ? &input : nullptr);
    CZL_Input pair;
    pair.Bind(*context, c.map, c.positive, nullptr);
    EXPECT_FALSE(pair.IsBound()) << c.what;
    EXPECT_FLOAT_EQ(pair.GetValue(*context), 0.0f) << c.what;
  }
}

TEST_F(CameraInputTest, TheSwapFlagExchangesTheCommandsAndTheRecordBindsThroughTheManagersView) {
  CZL_Input::SZL_Params record;
  record.m_szActionMap = "TestCamera";
  record.m_szPositiveCmdName = "CAM_RIGHT";
  record.m_szNegativeCmdName = "CAM_LEFT";
  CZL_Input pair;
  // The swap is set before the record is bound. The positive id is then that of CAM_LEFT, and full
  // right reads 0 - 1 = -1.
  pair.SetSwap(true);
  pair.SetParams(*context, record);
  EXPECT_EQ(pair.GetViewIndex(), 0);
  EXPECT_EQ(pair.GetPositiveId(), KIV::Hash64("CAM_LEFT"));
  Hold("PAD_RIGHT_STICK_RIGHT", 128);
  EXPECT_FLOAT_EQ(pair.GetValue(*context), -1.0f);
}

TEST_F(CameraInputTest, AnActionMapSwapLooksTheMapUpAgain) {
  CZL_Input pair;
  pair.Bind(*context, "LaterMap", "CAM_RIGHT", nullptr);
  EXPECT_FALSE(pair.IsBound()) << "the map does not exist yet";
  ASSERT_GT(input.LoadActionMapText("LaterMap", kMap, std::strlen(kMap), "later map"), 0);
  // Bind is not called again. The pair has to find the map from the names it was given earlier,
  // when the event is raised.
  EventRegistry::GetInstance()->RaiseEvent(CZL_Input::kActionMapSwapEvent, nullptr, nullptr);
  EXPECT_TRUE(pair.IsBound());
  Hold("PAD_RIGHT_STICK_RIGHT", 128);
  EXPECT_FLOAT_EQ(pair.GetValue(*context), 1.0f);
}

// ---- the extended input -----------------------------------------------------------------------------

class ExtendedInputTest : public CameraInputTest {
 protected:
  // The base setup runs first because it creates the context that every test here passes on.
  void SetUp() override {
    CameraInputTest::SetUp();
    record.m_szActionMap = "TestCamera";
    record.m_szPositiveCmdName = "CAM_RIGHT";
    record.m_szNegativeCmdName = "CAM_LEFT";
  }
  // frames updates with the stick at right (negative: left).
  float Run(CZL_ExtendedInput& extended, int right, int frames) {
    // Both directions are set on each run, so the side held by an earlier run is released when the
    // stick changes over.
    Hold("PAD_RIGHT_STICK_RIGHT", right > 0 ? right : 0);
    Hold("PAD_RIGHT_STICK_LEFT", right < 0 ? -right : 0);
    float value = 0.0f;
    // The pad is not updated between these calls. Each GetValue stands for one frame and moves the
    // filter or the accumulator on by the context's step.
    for (int i = 0; i < frames; ++i) value = extended.GetValue(*context);
    return value;
  }
  // The inputs receive this record by address. As a fixture member it outlives the inputs declared
  // in the test bodies.
  CZL_ExtendedInput::SZL_Params record;
};

TEST_F(ExtendedInputTest, ADeadZoneOf02GivesTheMaximumAtFullInputAndTheDefaultWithin) {
  record.m_fDeathZone = 0.2f;
  record.m_fFilterHalvingTime = 0.1f;
  record.m_fMinValue = -30.0f;
  record.m_fMaxValue = 50.0f;
  record.m_fDefaultValue = 10.0f;
  CZL_ExtendedInput extended;
  extended.SetParams(*context, &record);
  // The filter's output trails its input by a frame.
  const float first = Run(extended, 128, 2);
  EXPECT_GT(first, 10.0f);
  EXPECT_LT(first, 50.0f) << "damped by the filter";
  // 240 frames are 4 s, forty times the halving time of 0.1 s, so what is left of the gap is far
  // below the tolerance.
  EXPECT_NEAR(Run(extended, 128, 240), 50.0f, 1e-3f) << "settled";
  EXPECT_NEAR(Run(extended, 13, 240), 10.0f, 1e-3f) << "0.1 of full input is inside the dead zone";
  EXPECT_NEAR(Run(extended, -128, 240), -30.0f, 1e-3f);
  // Halfway past the dead zone: (0.6 - 0.2) / 0.8 = 0.5 of the way to the maximum.
  EXPECT_NEAR(Run(extended, 77, 240), 10.0f + 0.5f * 40.0f * (77.0f / 128.0f - 0.2f) / 0.4f, 1e-2f);
}

TEST_F(ExtendedInputTest, ADeadZoneOfFullInputOrMoreRespondsWithTheDefaultNotNaN) {
  // With a dead zone of 1 the rescaling (1 - 1) / (1 - 1) would be 0 / 0. With 1.5 it would be
  // -0.5 / -0.5 = 1 and give the maximum instead of the default.
  for (float deadZone : {1.0f, 1.5f}) {
    record.m_fDeathZone = deadZone;
    record.m_fDefaultValue = 0.25f;
    CZL_ExtendedInput extended;
    extended.SetParams(*context, &record);
    const float value = Run(extended, 128, 10);
    EXPECT_TRUE(std::isfinite(value)) << deadZone;
    EXPECT_FLOAT_EQ(value, 0.25f) << deadZone;
  }
}

TEST_F(ExtendedInputTest, TheSensibilityShapesTheResponse) {
  record.m_fSensibility = 2.0f;
  CZL_ExtendedInput extended;
  extended.SetParams(*context, &record);
  // 64 / 128 = 0.5, and 0.5 to the power 2 is 0.25. The sign is kept for the left side. Two frames
  // let the filter's output catch up.
  EXPECT_FLOAT_EQ(Run(extended, 64, 2), 0.25f);
  EXPECT_FLOAT_EQ(Run(extended, -64, 2), -0.25f);
}

TEST_F(ExtendedInputTest, ACumulativeInputIntegratesItsSpeedAndHoldsWhenReleased) {
  record.m_bCumulative = true;
  record.m_fSpeed = 1.0f;
  record.m_fMinValue = 0.0f;
  record.m_fMaxValue = 100.0f;
  CZL_ExtendedInput extended;
  extended.SetParams(*context, &record);
  EXPECT_FLOAT_EQ(Run(extended, 0, 1), 50.0f) << "the middle of the range at rest";
  // 30 frames at 1 / 60 s and speed 1 add 0.5 to the accumulator, which runs from -1 to 1 across
  // the range: 50 + 0.5 * 50 = 75.
  EXPECT_NEAR(Run(extended, 128, 30), 75.0f, 0.01f) << "half a second at full speed";
  EXPECT_NEAR(Run(extended, 0, 60), 75.0f, 0.01f) << "released: it stays";
  EXPECT_FLOAT_EQ(Run(extended, 128, 600), 100.0f) << "the accumulated value stops at the range's end";
  EXPECT_FLOAT_EQ(extended.GetAccumulated(), 1.0f);

  // Game time: a frozen manager (both steps 0) does not move it.
  record.m_bUseGameTime = true;
  // The stick is held fully left for a second, which on a running clock would bring the
  // accumulator from 1 to 0 and the value to 50.
  context->m_fTimeStep = 0.0f;
  EXPECT_FLOAT_EQ(Run(extended, -128, 60), 100.0f);
}

TEST_F(ExtendedInputTest, AnInitialValueStartsTheFilterAndTheAccumulatorAtItsPlaceInTheRange) {
  record.m_bCumulative = true;
  record.m_fMinValue = 10.0f;
  record.m_fMaxValue = 20.0f;
  // With so slow a filter, a wrong starting value would still show after the single frame run
  // below.
  record.m_fFilterHalvingTime = 1.0f;
  CZL_ExtendedInput extended;
  extended.SetParams(*context, &record, 17.5f);
  // The range 10 to 20 has its middle at 15 and a half width of 5, so 17.5 sits at (17.5 - 15) / 5
  // = 0.5.
  EXPECT_FLOAT_EQ(extended.GetAccumulated(), 0.5f);
  EXPECT_NEAR(Run(extended, 0, 1), 17.5f, 1e-4f);
  CZL_ExtendedInput none;
  EXPECT_FLOAT_EQ(none.GetValue(*context), 0.0f) << "no record";
}

// ---- the toggle ---------------------------------------------------------------------------------------

TEST_F(CameraInputTest, AToggleAtHalfFiresOnceFromReleasedToPressedAndAgainOnlyAfterARelease) {
  char map[] = "TestCamera";
  char command[] = "CAM_NEXT";
  CZL_ToogleInput::SZL_Params record;
  record.m_szActionMap = KIV::Metadata::AllocateText(map);
  record.m_szCommandName = KIV::Metadata::AllocateText(command);
  CZL_ToogleInput toggle;
  toggle.SetParams(*context, record);
  // The record sets no threshold, so this is its default: half of the full input of 128.
  EXPECT_EQ(toggle.GetThreshold(), 64);
  // 64 already counts as pressed and 63 as released. Falling from 128 to 64 is therefore no
  // release, while 63 followed by 64 fires again.
  const struct {
    int value;
    bool fired;
  } steps[] = {{0, false}, {128, true}, {128, false}, {64, false}, {63, false}, {64, true}, {0, false}, {127, true}};
  for (const auto& s : steps) {
    Hold("PAD_RIGHT_THUMB", s.value);
    EXPECT_EQ(toggle.WasTriggered(*context), s.fired) << s.value;
  }
  context->m_bInputEnabled = false;
  // The last step left the button pressed, so it is released first. The press that follows would
  // fire if input were enabled.
  Hold("PAD_RIGHT_THUMB", 0);
  Hold("PAD_RIGHT_THUMB", 128);
  EXPECT_FALSE(toggle.WasTriggered(*context)) << "no input taken";
}

TEST_F(CameraInputTest, AToggleWithoutManagerMapOrCommandNeverFires) {
  Hold("PAD_RIGHT_THUMB", 128);
  struct Case {
    bool manager;
    const char* map;
    const char* command;
  } cases[] = {{false, "TestCamera", "CAM_NEXT"}, {true, "", "CAM_NEXT"}, {true, nullptr, "CAM_NEXT"},
               {true, "TestCamera", nullptr}, {true, "TestCamera", "CAM_NONE"}};
  for (const Case& c : cases) {
    context->SetInputManager(c.manager ? &input : nullptr);
    CZL_ToogleInput toggle;
    toggle.Bind(*context, c.map, c.command, 0.5f);
    EXPECT_FALSE(toggle.WasTriggered(*context)) << (c.map ? c.map : "null") << " " << (c.command ? c.command : "null");
  }
}

}  // namespace camerainputs_tests

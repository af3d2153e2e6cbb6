// The rumble effects of the pads, the rumble and force-feedback settings, and a vehicle's rumble step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamelib/config/NamedFloatTables.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/feedback/ForceFeedbackProperties.h"
#include "vehicle/feedback/RumbleManager.h"
#include "vehicle/feedback/RumbleProperties.h"
#include "vehicle/feedback/VehicleRumble.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace feedback_tests {

// Two motors; "Pulse" rises over its length, "Flat" is one value.
constexpr const char* kTables =
    "<T>"
    "<Table name=\"Pulse\"><Row><V val=\"0\"/><V val=\"1\"/></Row><Row><V val=\"0.5\"/></Row></Table>"
    "<Table name=\"WallColli\"><Row><V val=\"1\"/></Row><Row><V val=\"0.8\"/></Row></Table>"
    "<Table name=\"VehicleColli\"><Row><V val=\"1\"/></Row><Row><V val=\"1\"/></Row></Table>"
    "<Table name=\"TerrainVibration\"><Row><V val=\"0.2\"/></Row><Row><V val=\"0.4\"/></Row></Table>"
    "</T>";

// Shared base of the rumble tests. The named float tables are process-wide, so they are cleared
// both before loading and after each test; otherwise a table left over from another test could
// satisfy a lookup or shift a table count. If an assertion in SetUp fails, gtest does not run the
// test body.
class RumbleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearNamedFloatTables();
    ASSERT_TRUE(LoadNamedFloatTablesFromText(kTables, std::char_traits<char>::length(kTables)));
    ASSERT_TRUE(m_input.RegisterDeviceKind(4));
    // Pad 0 is the one connected pad. Tests that name pads 1 and 2 therefore look at the manager's
    // own channels and switches, not at motor output.
    ASSERT_TRUE(m_input.ConnectPad(0));
  }
  void TearDown() override { ClearNamedFloatTables(); }

  KIV::CInputManager m_input;
};

// The position is scaled by count - 1 and the two neighbouring values are blended. With three
// values, x = 0.75 lands at 1.5, halfway between 1 and 0.5, which gives 0.75. Positions below 0 or
// above 1 take the first or last value, a single value is returned for every x, and an empty or
// null table gives 0.
TEST(RumbleLinevalTest, EvenlySpacedValuesAreInterpolatedAndClamped) {
  const float table[] = {0.0f, 1.0f, 0.5f};
  const float one[] = {0.7f};
  struct Case {
    const float* values;
    int count;
    float x;
    float expected;
  } cases[] = {
      {table, 3, 0.25f, 0.5f}, {table, 3, 0.75f, 0.75f}, {table, 3, 1.0f, 0.5f}, {table, 3, -2.0f, 0.0f},
      {table, 3, 7.0f, 0.5f},  {one, 1, 0.4f, 0.7f},     {table, 0, 0.5f, 0.0f}, {nullptr, 3, 0.5f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(CRumbleManager::lineval(c.x, c.values, c.count), c.expected) << c.x;
}

// The order of requests matters. The three refused ones come first, so the three accepted ones
// after them can only all succeed if a refusal leaves the pad's three channels free.
TEST_F(RumbleTest, RequestsTakeAFreeChannelOfTheirPadAndNothingElse) {
  CRumbleManager rumble;
  EXPECT_EQ(rumble.PlayEffect(0, CObjectId("Pulse"), 1.0f, 0.0f), 0.0f);   // length 0
  EXPECT_EQ(rumble.PlayEffect(0, CObjectId(), 1.0f, 1.0f), 0.0f);          // no effect
  EXPECT_EQ(rumble.PlayEffect(0, CObjectId("Missing"), 1.0f, 1.0f), 0.0f); // no such table
  // The return value is a status and not the length or strength: 1 for a timed effect (here of
  // length 2), -1 for an endless one and 0 for a refused one.
  EXPECT_EQ(rumble.PlayEffect(0, CObjectId("Pulse"), 1.0f, 2.0f), 1.0f);
  EXPECT_EQ(rumble.PlayEffect(0, CObjectId("Pulse"), -1.0f, -1.0f), -1.0f);  // endless, negative goes on
  EXPECT_EQ(rumble.PlayEffect(0, CObjectId("Pulse"), 0.5f, 1.0f), 1.0f);
  EXPECT_EQ(rumble.PlayEffect(0, CObjectId("Pulse"), 0.5f, 1.0f), 0.0f);  // all three busy
  const CRumbleManager::Channel* first = rumble.GetChannel(0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->m_bActive);
  // The gain is one over the length, so a length of 2 gives 0.5. It turns the remaining time into
  // a fraction that falls from 1 to 0.
  EXPECT_FLOAT_EQ(first->m_fGain, 0.5f);
  EXPECT_FLOAT_EQ(first->m_fRemaining, 2.0f);

  // Pads outside 0 to 15 touch no pad's state.
  for (int pad : {-1, 16, 1000}) {
    EXPECT_EQ(rumble.PlayEffect(pad, CObjectId("Pulse"), 1.0f, 1.0f), 0.0f);
    rumble.SetBaseMotorLevels(pad, CObjectId("TerrainVibration"), 1.0f);
    rumble.Mix(&m_input, pad, 0.1f);
  }
  // Zero motor calls also show that the accepted requests on pad 0 only filled channels. Values go
  // to the device when a valid pad is mixed.
  EXPECT_FALSE(rumble.GetChannel(1, 0)->m_bActive);
  EXPECT_EQ(m_input.GetMotorState(0).m_uCalls, 0u);

  // The pad switch is tested before the global one, and pad 2 was never disabled itself, so its
  // refusal can only come from the global switch.
  rumble.SetPadEnabled(1, false);
  EXPECT_EQ(rumble.PlayEffect(1, CObjectId("Pulse"), 1.0f, 1.0f), 0.0f);
  rumble.SetRumbleEnabled(false);
  EXPECT_EQ(rumble.PlayEffect(2, CObjectId("Pulse"), 1.0f, 1.0f), 0.0f);
}

// One manager is carried through the whole test, so every block starts from the remaining time and
// base levels that the block before left behind.
TEST_F(RumbleTest, MixingAddsTheChannelsCurvesAndTheBaseLevelsAndSendsThemForTheFrame) {
  CRumbleManager rumble;
  ASSERT_EQ(rumble.PlayEffect(0, CObjectId("Pulse"), 1.0f, 1.0f), 1.0f);
  rumble.SetBaseMotorLevels(0, CObjectId("TerrainVibration"), 0.5f);
  rumble.Mix(&m_input, 0, 0.25f);
  // Position 0.25, remaining 0.75: intensity 0.75; motor 0 at 0.25 of {0, 1}, motor 1 flat 0.5.
  KIV::CInputManager::SMotorState state = m_input.GetMotorState(0);
  // The base level is the table value times the given strength: 0.2 * 0.5 = 0.1 for motor 0 and
  // 0.4 * 0.5 = 0.2 for motor 1. The sums are 0.1875 + 0.1 = 0.2875 and 0.375 + 0.2 = 0.575.
  EXPECT_FLOAT_EQ(state.m_values[0], 0.75f * 0.25f + 0.1f);
  EXPECT_FLOAT_EQ(state.m_values[1], 0.75f * 0.5f + 0.2f);
  EXPECT_EQ(state.m_uDuration, 250u);

  // Base levels are used once; a frame of 1/60 s lasts 16 whole milliseconds.
  rumble.Mix(&m_input, 0, 1.0f / 60.0f);
  state = m_input.GetMotorState(0);
  EXPECT_EQ(state.m_uDuration, 16u);
  // About 0.733 of the length remains, so motor 1 gets about 0.367. A base level used a second
  // time would add 0.2, far outside the tolerance.
  EXPECT_NEAR(state.m_values[1], (0.75f - 1.0f / 60.0f) * 0.5f, 1e-5f);

  // Past its length the channel is cleared.
  rumble.Mix(&m_input, 0, 0.8f);
  EXPECT_FALSE(rumble.GetChannel(0, 0)->m_bActive);
  EXPECT_FLOAT_EQ(m_input.GetMotorState(0).m_values[0], 0.0f);

  // An endless effect keeps its strength; paused, the channels stand still.
  ASSERT_EQ(rumble.PlayEffect(0, CObjectId("Pulse"), 0.8f, -1.0f), -1.0f);
  rumble.Mix(&m_input, 0, 0.5f);
  EXPECT_FLOAT_EQ(m_input.GetMotorState(0).m_given[1], 0.8f * 0.5f);
  rumble.SetPaused(true);
  rumble.Mix(&m_input, 0, 0.5f);
  // A paused mix still sends, but with zero strength, so the pad falls silent while the channel
  // stays active and can go on later.
  EXPECT_FLOAT_EQ(m_input.GetMotorState(0).m_given[1], 0.0f);
  EXPECT_TRUE(rumble.GetChannel(0, 0)->m_bActive);
}

// Setting base levels from an unknown id has a side effect on the shared tables: an empty table is
// added under that id. PlayEffect differs, as it refuses an unknown id. The count is compared with
// one taken beforehand, so the test does not depend on how many tables the fixture loads.
TEST_F(RumbleTest, BaseLevelsOfAMissingTableAddAnEmptyOne) {
  CRumbleManager rumble;
  const int tables = GetNamedFloatTableCount();
  rumble.SetBaseMotorLevels(0, CObjectId("SkidWarning"), 1.0f);
  EXPECT_EQ(GetNamedFloatTableCount(), tables + 1);
  EXPECT_FLOAT_EQ(rumble.GetBaseMotorLevel(0, 0), 0.0f);
}

// ---- vehicle rumble step ---------------------------------------------------------------------

class VehicleRumbleTest : public RumbleTest {
 protected:
  // Builds a fresh record for each call, so a test can change one field without affecting the
  // next. The remaining defaults describe a vehicle that may rumble. The record only points at the
  // fixture's vehicle, so changes made to m_vehicle between updates are seen.
  VehicleRumbleInputs Inputs() {
    VehicleRumbleInputs in;
    in.vehicle = &m_vehicle;
    return in;
  }
  Physics::Vehicle m_vehicle{CObjectId("FEEDBACK_TEST_NO_SUCH_BIKE")};
};

// The impulse must exceed 5: exactly 5 starts nothing, while 6 already gives a strength of 0.51.
// The top is 1, reached by 200. The scale depends on the kind, as an impulse of 60 gives 0.75 for
// a wall and 0.6 for a vehicle. Kind 6 has both bits set and the wall effect wins; kind 0 starts
// nothing, however hard the hit.
TEST_F(VehicleRumbleTest, CollisionsStartTheirEffectWithALimitedStrengthAboveTheThreshold) {
  struct Case {
    float impulse;
    KIV::uint32 kind;
    const char* effect;
    float strength;
  } cases[] = {
      {5.0f, 2, nullptr, 0.0f},         {6.0f, 2, "WallColli", 0.51f},  {60.0f, 2, "WallColli", 0.75f},
      {200.0f, 2, "WallColli", 1.0f},   {60.0f, 4, "VehicleColli", 0.6f}, {60.0f, 6, "WallColli", 0.75f},
      {60.0f, 0, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    // A new object per case keeps a busy channel or an effect id from the previous case out of the
    // result, so channel 0 is always the one a hit would take.
    VehicleRumble rumble;
    rumble.m_fRumbleDeltaSpeed = c.impulse;
    rumble.m_uRumbleDir = c.kind;
    rumble.UpdateRumble(Inputs(), &m_input, 0, 1.0f / 60.0f);
    const CRumbleManager::Channel* channel = rumble.GetManager().GetChannel(0, 0);
    SCOPED_TRACE(c.impulse);
    if (c.effect == nullptr) {
      EXPECT_FALSE(channel->m_bActive);
      EXPECT_TRUE(rumble.m_rumbleEffectId.IsEmpty());
    } else {
      EXPECT_TRUE(channel->m_bActive);
      EXPECT_EQ(channel->m_table, CObjectId(c.effect));
      EXPECT_FLOAT_EQ(channel->m_fStrength, c.strength);
      EXPECT_EQ(rumble.m_rumbleEffectId, CObjectId(c.effect));
    }
    // The hit is used up by the update even when it was too weak or had no kind. If it stayed set,
    // the same collision would start its effect again in the next frame.
    EXPECT_EQ(rumble.m_uRumbleDir, 0u);
    EXPECT_EQ(rumble.m_fRumbleDeltaSpeed, 0.0f);
  }
}

// The hit is set once and consumed by the first update, so the second update only advances the
// effect already running. Both rows of WallColli are constant and above 0, so both motors must
// show a value by then.
TEST_F(VehicleRumbleTest, AWallHitReachesThePadsMotorsAndApplyingForNoTimeStopsThem) {
  VehicleRumble rumble;
  rumble.m_fRumbleDeltaSpeed = 80.0f;
  rumble.m_uRumbleDir = 2;
  // The first mix runs at the effect's start (position 0); the next one plays its curve.
  rumble.UpdateRumble(Inputs(), &m_input, 0, 0.1f);
  rumble.UpdateRumble(Inputs(), &m_input, 0, 0.1f);
  KIV::CInputManager::SMotorState state = m_input.GetMotorState(0);
  EXPECT_GT(state.m_values[0], 0.0f);
  EXPECT_GT(state.m_values[1], 0.0f);
  EXPECT_EQ(state.m_uDuration, 100u);
  // A frame time of 0 is the way to silence the pad: zeros are sent to both motors although the
  // wall effect may still have time left.
  rumble.ApplyRumble(&m_input, 0, 0.0f);
  state = m_input.GetMotorState(0);
  EXPECT_FLOAT_EQ(state.m_values[0], 0.0f);
  EXPECT_FLOAT_EQ(state.m_values[1], 0.0f);
}

// Each round changes one field of a record that would otherwise let the hit through, so every
// condition is shown to be enough by itself. The hit is well above the threshold, which leaves the
// changed field as the only reason for an idle channel.
TEST_F(VehicleRumbleTest, QuietVehiclesOnlySendTheirMotorValuesAndNoDeviceDoesNothing) {
  for (int quiet = 0; quiet < 5; ++quiet) {
    VehicleRumbleInputs in = Inputs();
    if (quiet == 0) in.inStartSequence = true;
    if (quiet == 1) in.playable = false;
    if (quiet == 2) in.active = false;
    if (quiet == 3) in.flags = 0x2000;
    if (quiet == 4) in.rumbleOn = false;
    VehicleRumble rumble;
    rumble.m_fRumbleDeltaSpeed = 80.0f;
    rumble.m_uRumbleDir = 2;
    // The input manager is shared by all rounds while the rumble object is new in each, so the
    // call count is taken relative to the start of the round. Exactly one send per update is
    // expected, even with no effect started.
    const KIV::uint32 calls = m_input.GetMotorState(0).m_uCalls;
    rumble.UpdateRumble(in, &m_input, 0, 0.05f);
    EXPECT_FALSE(rumble.GetManager().GetChannel(0, 0)->m_bActive) << quiet;
    EXPECT_EQ(m_input.GetMotorState(0).m_uCalls, calls + 1) << quiet;
    EXPECT_EQ(m_input.GetMotorState(0).m_uDuration, 50u) << quiet;
  }
  VehicleRumble rumble;
  // A pad index of -1 means that no device is assigned, and both entry points have to cope with
  // it.
  rumble.UpdateRumble(Inputs(), &m_input, -1, 0.05f);
  rumble.ApplyRumble(&m_input, -1, 0.05f);
  // Force feedback playing: the forces stop instead.
  rumble.m_bPlayingForceFeedback = true;
  rumble.ApplyRumble(&m_input, 0, 0.05f);
  EXPECT_FALSE(rumble.m_bPlayingForceFeedback);
  EXPECT_EQ(m_input.GetMotorState(0).m_uStops, 1u);
}

// The gear effect needs two passes through a shift. A positive fShiftTime first only arms it, the
// end of the shift disarms it but keeps the countdown, and the next positive fShiftTime starts the
// effect. The test steers this by changing fShiftTime between updates, so their order cannot be
// changed.
TEST_F(VehicleRumbleTest, AGearChangeArmsFirstThenRumblesForTheCountdown) {
  VehicleRumble rumble;
  m_vehicle.m_fSpeed = 10.0f;
  m_vehicle.GetEngine().m_sData.iGear = 2;
  m_vehicle.GetEngine().m_sData.fShiftTime = 0.2f;
  rumble.UpdateRumble(Inputs(), &m_input, 0, 0.05f);
  EXPECT_TRUE(rumble.m_bRumbleIgnoreGear);
  EXPECT_TRUE(rumble.m_rumbleEffectId.IsEmpty());
  m_vehicle.GetEngine().m_sData.fShiftTime = 0.0f;  // the shift ends: disarmed, countdown kept
  rumble.UpdateRumble(Inputs(), &m_input, 0, 0.05f);
  EXPECT_FALSE(rumble.m_bRumbleIgnoreGear);
  m_vehicle.GetEngine().m_sData.fShiftTime = 0.2f;
  rumble.UpdateRumble(Inputs(), &m_input, 0, 0.05f);
  EXPECT_EQ(rumble.m_rumbleEffectId, RumbleEffectIds::kGearChange);
  EXPECT_NEAR(rumble.m_fRumbleGearTimer, 0.05f, 1e-6f);
}

// ---- settings files --------------------------------------------------------------------------

class FeedbackFileTest : public xmltest::XmlFolderTest {
 protected:
  // Puts the XML declaration in front, so callers pass just the root element. An ASSERT in a
  // helper leaves only the helper; the test itself runs on and is marked as failed.
  void WriteFile(const char* name, const std::string& body) {
    ASSERT_TRUE(MakeImage(name, "<?xml version=\"1.0\"?>\n" + body));
  }
};

TEST_F(FeedbackFileTest, RumbleSettingsAreRegisteredWithTheirDefaultsWhereTheFileIsSilent) {
  WriteFile("Rumble.xml", "<RumbleProperties gearChangeIntensity=\"0.9\" skidVibrationIntensity=\"0.25\"/>");
  ASSERT_TRUE(RegisterRumbleSettings("Rumble.xml"));
  const RumbleProperties* settings = GetRumbleSettings();
  ASSERT_NE(settings, nullptr);
  // The registry entry and the getter must give the same object, so that whoever looks the
  // settings up by name sees the loaded values.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Physics.Rumble")->m_pObject, settings);
  EXPECT_FLOAT_EQ(settings->gearChangeIntensity, 0.9f);
  EXPECT_FLOAT_EQ(settings->skidVibrationIntensity, 0.25f);
  EXPECT_FLOAT_EQ(settings->terrainVibrationExponent, 1.4f);
  // A missing file: false, and the defaults are registered.
  EXPECT_FALSE(RegisterRumbleSettings("Missing.xml"));
  ASSERT_NE(GetRumbleSettings(), nullptr);
  // The value is back at 0.5 and not at the 0.9 loaded before: a failed registration replaces the
  // earlier settings instead of keeping them. The settings are fetched anew here, since the
  // earlier pointer belongs to the previous registration.
  EXPECT_FLOAT_EQ(GetRumbleSettings()->gearChangeIntensity, 0.5f);
  UnregisterRumbleSettings();
  EXPECT_EQ(GetRumbleSettings(), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Physics.Rumble"), nullptr);
}

TEST_F(FeedbackFileTest, DeviceEntriesStartFromTheDefaultsThenTheDefaultElementThenTheirOwnValues) {
  ForceFeedbackPropertiesManager manager;
  // Creating the manager is enough to register it; no file has been loaded yet.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Input.ForceFeedback")->m_pObject, &manager);
  // The second element has no deviceId and so is the default element. Wheel A appears twice with
  // different attributes, which shows whether entries of one name are merged or replaced.
  WriteFile("FF.xml",
            "<FF>"
            "<D deviceId=\"Wheel A\" aligningTorqueLimit=\"500\"/>"
            "<D terrainVibrationIntensity=\"3\" aligningTorqueLimit=\"900\"/>"
            "<D deviceId=\"Wheel B\" wheelAligningTorqueCoefficients=\"1;0.5;0.25\"/>"
            "<D deviceId=\"Wheel A\" maxSpeedForDamping=\"20\"/>"
            "</FF>");
  ASSERT_TRUE(manager.Load("FF.xml"));
  // The three are the default entry, Wheel A and Wheel B; the repeated name adds none.
  EXPECT_EQ(manager.GetProperties().Count(), 3);
  const ForceFeedbackProperties* a = manager.FindProperties("Wheel A");
  // Named twice: the second entry starts again from the defaults and the default element.
  EXPECT_EQ(a->deviceId, CObjectId("Wheel A"));
  // The limit is the default element's 900 and not the 500 of the first Wheel A entry, so nothing
  // of that first entry survives.
  EXPECT_FLOAT_EQ(a->aligningTorqueLimit, 900.0f);
  EXPECT_FLOAT_EQ(a->maxSpeedForDamping, 20.0f);
  EXPECT_FLOAT_EQ(a->terrainVibrationIntensity, 3.0f);
  const ForceFeedbackProperties* b = manager.FindProperties("Wheel B");
  EXPECT_FLOAT_EQ(b->wheelAligningTorqueCoefficients[1], 0.5f);
  EXPECT_FLOAT_EQ(b->wheelAligningTorqueCoefficients[2], 0.25f);
  // Neither Wheel B nor the default element names this value, so it comes from the built-in
  // defaults.
  EXPECT_FLOAT_EQ(b->wheelsGripForcePercentage, 0.65f);
  // An unknown name gets the default entry, and without it the built-in record.
  EXPECT_FLOAT_EQ(manager.FindProperties("Wheel C")->aligningTorqueLimit, 900.0f);
  // The default entry is stored under the empty id. Removing it forces the last fallback and
  // brings the count from 3 to 2.
  manager.m_properties.Erase(CObjectId());
  EXPECT_EQ(manager.FindProperties("Wheel C"), &ForceFeedbackPropertiesManager::GetBuiltInProperties());
  EXPECT_FALSE(manager.Load("Missing.xml"));
  // A failed load leaves the entries already held untouched.
  EXPECT_EQ(manager.GetProperties().Count(), 2);
}

TEST_F(FeedbackFileTest, WithoutADefaultElementEntriesAreTheDefaultsWithTheirOwnValues) {
  ForceFeedbackPropertiesManager manager;
  WriteFile("FF.xml", "<FF><D deviceId=\"Headless Racing Wheel\" aligningTorqueExponential=\"2\"/></FF>");
  ASSERT_TRUE(manager.Load("FF.xml"));
  KIV::CInputManager input;
  ASSERT_TRUE(input.RegisterDeviceKind(4));
  KIV::SInputPadDesc wheel;
  wheel.m_bWheel = true;
  ASSERT_TRUE(input.ConnectPad(1, wheel));
  // The pad index is turned into the connected device's name, and that name is looked up among the
  // entries. The wheel therefore has to be connected first, and the name in the file must match
  // the one the input manager reports for it.
  const ForceFeedbackProperties* found = manager.FindDeviceProperties(input, 1);
  EXPECT_EQ(found->deviceId, CObjectId("Headless Racing Wheel"));
  EXPECT_FLOAT_EQ(found->aligningTorqueExponential, 2.0f);
  // The entry sets only the exponent, so the limit stays at its built-in 12000.
  EXPECT_FLOAT_EQ(found->aligningTorqueLimit, 12000.0f);
  // A device that is not there gets the default entry.
  EXPECT_TRUE(manager.FindDeviceProperties(input, 3)->deviceId.IsEmpty());
}

}  // namespace feedback_tests

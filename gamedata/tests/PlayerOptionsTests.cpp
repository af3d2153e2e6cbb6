// The player options: defaults, the per-player setters and their changed flag, the wheel options
// reaching the input filter through the axis ranges, the riding helps a simulation level forces, the
// database defaults and the volumes handed to the settings object.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/VEKSettings.h"
#include "db/RaceLookups.h"
#include "db/records/OptionRecords.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/options/Options.h"

namespace {

using namespace GameData;

// Ranges with gaps: Brake gives just its largest dead zone and Steer gives none, so the defaults
// of 10 for the linearity and 1 for the dead zone come through there. The literal opens straight
// with the XML declaration because nothing may stand before it.
constexpr const char* kAxisRanges = R"(<?xml version="1.0" encoding="UTF-8"?>
<SteeringWheelAxisConfiguration><Accelerator maxDeadZone="0.5" minLinearity="0.25" maxLinearity="4"/>
  <Brake maxDeadZone="0.4"/><Steer minLinearity="2" maxLinearity="8"/></SteeringWheelAxisConfiguration>
)";

class PlayerOptionsTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    // Written before a test builds an Options object, since the ranges are already in the players'
    // configurators once it exists.
    Write("Data/SteeringWheelAxisConfiguration.xml", kAxisRanges);
    // LowSimMenu locks every help it lists except SteeringHelp, so both the forced and the free
    // case occur. LOST_PRESETS locks two helps to preset keys that the tables below do not define.
    WriteTable("Data/DB/DB_RiderOptionsPresets.xml", R"(
      <RiderOptionsPreset><SimulationLevel_key>LowSimMenu</SimulationLevel_key>
        <AutoBrakes><Preset_Key>AB_ON</Preset_Key><Locked_Val>yes</Locked_Val></AutoBrakes>
        <JointBrakes><Boolean_Val>yes</Boolean_Val><Locked_Val>yes</Locked_Val></JointBrakes>
        <SteeringHelp><Boolean_Val>no</Boolean_Val><Locked_Val>no</Locked_Val></SteeringHelp>
        <IdealTrajectory><Preset_Key>TRAJ_CURVES</Preset_Key><Locked_Val>yes</Locked_Val></IdealTrajectory>
        <Rewinds><Integer_Val>9</Integer_Val><Locked_Val>yes</Locked_Val></Rewinds></RiderOptionsPreset>
      <RiderOptionsPreset><SimulationLevel_key>LOST_PRESETS</SimulationLevel_key>
        <AutoBrakes><Preset_Key>AB_NONE</Preset_Key><Locked_Val>yes</Locked_Val></AutoBrakes>
        <IdealTrajectory><Preset_Key>TRAJ_NONE</Preset_Key><Locked_Val>yes</Locked_Val></IdealTrajectory></RiderOptionsPreset>)");
    WriteTable("Data/DB/DB_AutoBrakesPresets.xml", "<AutoBrakesPreset><Key>AB_ON</Key><AutoBrakes_Val>3</AutoBrakes_Val></AutoBrakesPreset>");
    WriteTable("Data/DB/DB_IdealTrajectoryPresets.xml", R"(<IdealTrajectoryPreset><Key>TRAJ_CURVES</Key>
      <Enabled_Val>yes</Enabled_Val><CurveOnly_Val>yes</CurveOnly_Val></IdealTrajectoryPreset>)");
    // The HUD's 33 differs from the 70 of a new Options object, and the seven volumes differ from
    // each other, so a default that was not applied or landed in the wrong field shows up.
    WriteTable("Data/DB/DB_DefaultOptions.xml", R"(<DefaultRaceOptions><SimulationLevel_key>SIM_X</SimulationLevel_key>
        <AutoBrake_val>2</AutoBrake_val><JointBrakes_val>yes</JointBrakes_val><SteeringHelp_val>no</SteeringHelp_val>
        <RiderWeightAuto_val>no</RiderWeightAuto_val><IdealTrajectoryEnabled_val>no</IdealTrajectoryEnabled_val>
        <IdealTrajectoryAllTrack_val>no</IdealTrajectoryAllTrack_val><TransmissionAuto_val>no</TransmissionAuto_val>
        <RewindsCount_val>4</RewindsCount_val></DefaultRaceOptions>
      <DefaultAudioOptions><EngineVolume_val>81</EngineVolume_val><MenuMusicVolume_val>72</MenuMusicVolume_val>
        <RaceMusicVolume_val>63</RaceMusicVolume_val><SpecialEffectsVolume_val>44</SpecialEffectsVolume_val>
        <EffectsVolume_val>35</EffectsVolume_val><SpeechVolume_val>99</SpeechVolume_val>
        <MenuEffectsVolume_val>17</MenuEffectsVolume_val></DefaultAudioOptions>
      <DefaultVideoOptions><HudHalpha_val>33</HudHalpha_val><UnitsOfLengthMeters_val>no</UnitsOfLengthMeters_val>
        <DirectionalHelpArrows_val>yes</DirectionalHelpArrows_val><RiderName_val>yes</RiderName_val></DefaultVideoOptions>
      <DefaultGammaOptions><DefaultCorrection_Val>1.25</DefaultCorrection_Val></DefaultGammaOptions>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

TEST_F(PlayerOptionsTest, DefaultsAndUnknownPlayers) {
  Options options;
  ASSERT_EQ(options.GetPlayerCount(), 2);
  EXPECT_EQ(options.m_SoundOptions.EngineVolume, 50);
  EXPECT_EQ(options.m_SoundOptions.SpeechVolume, 50);
  EXPECT_FALSE(options.IsChanged());
  EXPECT_TRUE(options.GetModuleFlag());
  EXPECT_EQ(options.GetControllerConfig(), nullptr);
  const Options::PlayerOptions* player = options.GetPlayerOptions(1);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->WheelOptions.SteeringDeadzone, 50);
  // 70 and not the database's 33: a new object has its built-in values until ApplyDefaults is
  // called.
  EXPECT_EQ(player->VideoOptions.HudAlpha, 70);
  EXPECT_FALSE(player->VideoOptions.ArrowsDirectional);
  EXPECT_FLOAT_EQ(player->VideoOptions.CustomCameraDist, 0.5f);
  EXPECT_EQ(player->RidingHelps.SimulationLevelId, CObjectId("LowSimMenu"));
  EXPECT_EQ(player->RidingHelpsOnline.OLSimulationLevelId, CObjectId("LowSimMenu"));
  EXPECT_EQ(player->m_PlayerValueA, 5);
  // The ranges come from the axis configuration; what it leaves out keeps the defaults.
  EXPECT_FLOAT_EQ(player->m_Configurator.GetRanges().Accelerator.maxLinearity, 4.0f);
  EXPECT_FLOAT_EQ(player->m_Configurator.GetRanges().Brake.maxDeadZone, 0.4f);
  EXPECT_FLOAT_EQ(player->m_Configurator.GetRanges().Brake.maxLinearity, 10.0f);
  EXPECT_EQ(options.GetPlayerOptions(2), nullptr);
  EXPECT_EQ(options.GetPlayerOptions(-1), nullptr);

  // An unknown player changes nothing and is answered from the fallbacks.
  options.SetHudAlpha(10, 2);
  options.SetAccDeadzone(10, 2);
  options.SetJointBrakes(true, 5);
  options.SetSimulationLevelId(CObjectId("SIM_X"), 2);
  options.SetPlayerValueA(1, 2);
  EXPECT_FALSE(options.IsChanged());
  EXPECT_EQ(options.GetHudAlpha(2), 33) << "the database's default video options";
  EXPECT_FALSE(options.GetMeterUnit(2));
  EXPECT_TRUE(options.GetArrowsDirectional(2));
  EXPECT_TRUE(options.GetShowPlayerIndicator(2));
  // Gamma and camera distance do not fall back to the database, which has 1.25 for gamma; an
  // unknown player gets a fixed 1.
  EXPECT_FLOAT_EQ(options.GetGammaCorrection(2), 1.0f);
  EXPECT_FLOAT_EQ(options.GetCustomCameraDist(2), 1.0f);
  EXPECT_EQ(options.GetAccDeadzone(2), 0);
  // With the flag set, player 0's LowSimMenu would force 9; an unknown player gets 0 instead, so
  // the preset does not reach him.
  EXPECT_EQ(options.GetRewindsCount(2, true), 0);
  EXPECT_TRUE(options.GetSimulationLevelId(2).IsEmpty());
  EXPECT_EQ(options.GetPlayerOptionsBlock(2), nullptr);

  ASSERT_TRUE(options.ResizePlayerOptions(3));
  EXPECT_EQ(options.GetPlayerOptions(2)->VideoOptions.HudAlpha, 70) << "grown records have the defaults";
  ASSERT_TRUE(options.ResizePlayerOptions(1));
  EXPECT_EQ(options.GetPlayerOptions(1), nullptr);
}

TEST_F(PlayerOptionsTest, ResizingKeepsTheLeadingRecordsAndDefaultsTheNewOnes) {
  Options options;
  const Options::SoundOptions& volumes = options.m_SoundOptions;
  for (KIV::int32 v : {volumes.EngineVolume, volumes.MusicRaceVolume, volumes.MusicMenuVolume, volumes.RaceEffectsVolume,
                       volumes.SpecialEffectsVolume, volumes.MenuEffectsVolume, volumes.SpeechVolume}) {
    EXPECT_EQ(v, 50);
  }
  options.SetHudAlpha(11, 0);
  options.SetAccDeadzone(22, 1);
  options.SetPlayerValue(33, 1);
  ASSERT_TRUE(options.ResizePlayerOptions(4));
  ASSERT_EQ(options.GetPlayerCount(), 4);
  EXPECT_EQ(options.GetHudAlpha(0), 11) << "the first two records are kept";
  EXPECT_EQ(options.GetAccDeadzone(1), 22);
  EXPECT_EQ(options.GetPlayerValue(1), 33);
  for (int i : {2, 3}) {
    EXPECT_EQ(options.GetHudAlpha(i), 70) << i;
    EXPECT_EQ(options.GetAccDeadzone(i), 50) << i;
    EXPECT_EQ(options.GetPlayerValueA(i), 5) << i;
    EXPECT_EQ(options.GetSimulationLevelId(i), CObjectId("LowSimMenu")) << i;
  }
  // This 44 sits in a record that shrinking to 2 drops. After growing to 4 again the record reads
  // 70, so growing must reset a record and not merely make it reachable again.
  options.SetHudAlpha(44, 3);
  ASSERT_TRUE(options.ResizePlayerOptions(2));
  EXPECT_EQ(options.GetPlayerCount(), 2);
  EXPECT_EQ(options.GetPlayerOptions(2), nullptr);
  EXPECT_EQ(options.GetHudAlpha(0), 11);
  ASSERT_TRUE(options.ResizePlayerOptions(4));
  EXPECT_EQ(options.GetHudAlpha(3), 70) << "a record dropped by shrinking comes back with the defaults";
  EXPECT_FALSE(options.ResizePlayerOptions(-1));
  EXPECT_EQ(options.GetPlayerCount(), 4);
}

TEST_F(PlayerOptionsTest, SettersRaiseTheChangedFlagOnlyForNewValues) {
  Options options;
  // These five calls pass what the records already hold, so they rest on the built-in defaults; a
  // changed default would raise the flag here.
  options.SetHudAlpha(70, 0);
  options.SetTiming(true, 1);
  options.SetSteeringHelp(true, 0);
  options.SetPlayerFlag(false, 1);
  options.SetAccSensitivity(50, 0);
  EXPECT_FALSE(options.IsChanged()) << "equal values";
  options.SetCustomCameraDist(0.75f, 1);
  EXPECT_TRUE(options.IsChanged());
  EXPECT_FLOAT_EQ(options.GetCustomCameraDist(1), 0.75f);
  options.ClearChanged();
  options.SetPlayerValue(8, 0);
  EXPECT_TRUE(options.IsChanged());
  EXPECT_EQ(options.GetPlayerValue(0), 8);
  EXPECT_EQ(options.GetPlayerValue(1), 0);

  // Online, the helps go to the online set, which starts as a copy of the offline one.
  options.ClearChanged();
  // The 3 is set while offline and copied into the online set on entering. The later 6 goes to the
  // online set alone, so the offline record still has 3.
  options.SetRewindsCount(3, 0);
  options.EnterOnlineMode();
  EXPECT_TRUE(options.GetPlayerOptions(1)->m_bIsOnline);
  EXPECT_EQ(options.GetRewindsCount(0), 3);
  options.SetRewindsCount(6, 0);
  EXPECT_EQ(options.GetPlayerOptions(0)->RidingHelps.RewindsCount, 3);
  EXPECT_EQ(options.GetRewindsCount(0), 6);

  // With the online levels, a new level never raises the flag and lands in OLSimulationLevelId.
  options.ClearChanged();
  // A switch apart from the online mode: it makes SetSimulationLevelId and GetSimulationLevelId
  // use OLSimulationLevelId, leaving SimulationLevelId as it was.
  options.SetOnlineLevels(true);
  options.SetSimulationLevelId(CObjectId("SIM_X"), 0);
  EXPECT_FALSE(options.IsChanged());
  const Options::RidingHelps& online = options.GetPlayerOptions(0)->RidingHelpsOnline;
  EXPECT_EQ(online.SimulationLevelId, CObjectId("LowSimMenu"));
  EXPECT_EQ(online.OLSimulationLevelId, CObjectId("SIM_X"));
  EXPECT_EQ(options.GetSimulationLevelId(0), CObjectId("SIM_X"));
  options.SetOnlineLevels(false);
  options.SetSimulationLevelId(CObjectId("SIM_Y"), 0);
  EXPECT_TRUE(options.IsChanged());
  options.CopySimulationLevelToOnline();
  EXPECT_EQ(online.OLSimulationLevelId, CObjectId("SIM_Y"));
}

TEST_F(PlayerOptionsTest, WheelPercentagesReachTheInputFilter) {
  Options options;
  const InputFilter::Properties* filter = options.GetPlayerOptionsBlock(0);
  ASSERT_NE(filter, nullptr);
  struct Case {
    KIV::int32 percentage;
    float accelDeadZone;  // 0.5 x the clamped fraction
    float accelLinearity;  // 0.25 .. 4 (both sides of 1)
  };
  // The dead zone is the fraction times 0.5. The linearity runs from 0.25 to 1 over the lower half
  // and from 1 to 4 over the upper, so 50 percent gives exactly 1. Out of range, 150 and -5 both
  // count as 100 percent; a negative value does not become 0.
  const Case cases[] = {
      {0, 0.0f, 0.25f}, {50, 0.25f, 1.0f}, {100, 0.5f, 4.0f}, {150, 0.5f, 4.0f}, {-5, 0.5f, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percentage);
    options.SetAccDeadzone(c.percentage, 0);
    options.SetAccSensitivity(c.percentage, 0);
    EXPECT_FLOAT_EQ(filter->AxesProperties[InputFilter::kThrottle].LowDeadZone, c.accelDeadZone);
    EXPECT_FLOAT_EQ(filter->AxesProperties[InputFilter::kThrottle].Linearity, c.accelLinearity);
    const float fraction = options.GetPlayerOptions(0)->m_Configurator.GetAccelerator().deadZone;
    EXPECT_GE(fraction, 0.0f);
    EXPECT_LE(fraction, 1.0f);
  }
  // An equal value still re-applies the wheel options.
  options.ClearChanged();
  // Puts in a value that no percentage gives. The same percentage is then set again, and 0.5
  // coming back proves that the filter is rewritten even though the changed flag stays down.
  options.GetPlayerOptionsBlock(0)->AxesProperties[InputFilter::kThrottle].LowDeadZone = 9.0f;
  options.SetAccDeadzone(options.GetAccDeadzone(0), 0);
  EXPECT_FALSE(options.IsChanged());
  EXPECT_FLOAT_EQ(filter->AxesProperties[InputFilter::kThrottle].LowDeadZone, 0.5f);
  // Brake and steer have their own ranges; the steer range lies above 1 (2 .. 8).
  options.SetBrakeDeadzone(25, 0);
  // Both ends of the steer range lie above 1, so there is no bend at 1 and the half is the plain
  // middle: 2 + 0.5 x 6 = 5.
  options.SetSteeringLinearity(50, 0);
  options.SetSteeringDeadzone(100, 0);
  EXPECT_FLOAT_EQ(filter->AxesProperties[InputFilter::kMainBrake].LowDeadZone, 0.1f);
  EXPECT_FLOAT_EQ(filter->AxesProperties[InputFilter::kSteer].Linearity, 5.0f);
  // The axis file gives no dead zone for Steer, so 100 percent reaches the default maximum of 1.
  EXPECT_FLOAT_EQ(filter->AxesProperties[InputFilter::kSteer].LowDeadZone, 1.0f);
  EXPECT_FLOAT_EQ(filter->AxesProperties[InputFilter::kHandBrake].LowDeadZone, 0.0f) << "untouched axis";
  EXPECT_FLOAT_EQ(filter->AxesProperties[InputFilter::kThrottle].HighDeadZone, 1.0f);
  // The other player's filter is its own.
  EXPECT_FLOAT_EQ(options.GetPlayerOptionsBlock(1)->AxesProperties[InputFilter::kSteer].LowDeadZone, 0.0f);
}

TEST_F(PlayerOptionsTest, PlayerZerosLevelForcesTheHelpsOfEveryPlayer) {
  Options options;
  // The players' own values are set against the preset wherever it locks: 0 against 3 for the auto
  // brake, 1 against 9 for the rewinds, the whole track against curves only. A forced value can
  // therefore not be mistaken for the player's.
  for (int player = 0; player < 2; ++player) {
    options.SetAutoBrake(0, player);
    options.SetJointBrakes(false, player);
    options.SetSteeringHelp(true, player);
    options.SetIdealTrajectoryEnabled(false, player);
    options.SetIdealTrajectoryAllTrackEnabled(true, player);
    options.SetRewindsCount(1, player);
  }
  options.SetSimulationLevelId(CObjectId("SIM_WITHOUT_PRESET"), 1);  // player 1's own level is not asked
  for (int player = 0; player < 2; ++player) {
    SCOPED_TRACE(player);
    // Found in two steps: player 0's level names the preset AB_ON, and the auto brake table gives
    // 3 for that key.
    EXPECT_EQ(options.GetAutoBrake(player, true), 3);
    EXPECT_TRUE(options.GetJointBrakes(player, true));
    EXPECT_TRUE(options.GetSteeringHelp(player, true)) << "not locked: the player's value";
    EXPECT_TRUE(options.GetIdealTrajectoryEnabled(player, true));
    EXPECT_FALSE(options.GetIdealTrajectoryAllTrackEnabled(player, true)) << "the preset shows curves only";
    EXPECT_EQ(options.GetRewindsCount(player, true), 9);
    // Without the flag, the player's own values.
    EXPECT_EQ(options.GetAutoBrake(player), 0);
    // Forcing happens on reading and is not stored, so the player's own values are still there
    // after the forced reads above.
    EXPECT_FALSE(options.GetJointBrakes(player));
    EXPECT_TRUE(options.GetIdealTrajectoryAllTrackEnabled(player));
  }
  // Presets the level names but the database lacks.
  options.SetSimulationLevelId(CObjectId("LOST_PRESETS"), 0);
  EXPECT_EQ(options.GetAutoBrake(1, true), 0);
  EXPECT_FALSE(options.GetIdealTrajectoryEnabled(1, true));
  // This check tells the two cases apart: the player's own value is true, so false shows that a
  // locked key missing from its table switches the help off and does not fall back to the player.
  EXPECT_FALSE(options.GetIdealTrajectoryAllTrackEnabled(1, true));
  EXPECT_FALSE(options.GetJointBrakes(1, true)) << "not carried: the player's value";
  // A level without a preset forces nothing.
  options.SetSimulationLevelId(CObjectId("SIM_WITHOUT_PRESET"), 0);
  // 1 is the player's own count; the 9 of LowSimMenu must not linger after the level has changed.
  EXPECT_EQ(options.GetRewindsCount(0, true), 1);
}

TEST_F(PlayerOptionsTest, DatabaseDefaults) {
  const DB::DefaultRaceOptionsContextList* defaults = DB::GetDefaultOptions();
  ASSERT_NE(defaults, nullptr);
  Options options;
  // Written straight into the record as a marker, because the defaults table carries no camera
  // distance and ApplyDefaults must leave it alone.
  options.GetPlayerOptions(1)->VideoOptions.CustomCameraDist = 0.8f;
  options.ApplyDefaults(*defaults, 1);
  const Options::PlayerOptions& player = *options.GetPlayerOptions(1);
  EXPECT_EQ(player.VideoOptions.HudAlpha, 33);
  EXPECT_FALSE(player.VideoOptions.MeterUnit);
  EXPECT_TRUE(player.VideoOptions.ArrowsDirectional);
  // The table has no entry for this, yet the built-in value is true, as the SetTiming call in the
  // changed-flag test relies on; ApplyDefaults therefore does overwrite it.
  EXPECT_FALSE(player.VideoOptions.Timing);
  EXPECT_TRUE(player.VideoOptions.ShowPlayerIndicator);
  // Comes from the gamma record of the table, not from the video one, though it is stored among
  // the video options.
  EXPECT_FLOAT_EQ(player.VideoOptions.GammaCorrection, 1.25f);
  EXPECT_FLOAT_EQ(player.VideoOptions.CustomCameraDist, 0.8f) << "not a default";
  EXPECT_EQ(player.RidingHelps.SimulationLevelId, CObjectId("SIM_X"));
  EXPECT_EQ(player.RidingHelps.AutoBrake, 2);
  EXPECT_TRUE(player.RidingHelps.JointBrakes);
  EXPECT_FALSE(player.RidingHelps.SteeringHelp);
  EXPECT_FALSE(player.RidingHelps.AutoTransmission);
  EXPECT_EQ(player.RidingHelps.RewindsCount, 4);
  EXPECT_EQ(options.GetPlayerOptions(0)->VideoOptions.HudAlpha, 70) << "player 0 untouched";

  // An unknown player still takes the audio.
  Options other;
  // The volumes belong to no player, so they are taken even for index 7, while the per-player part
  // is skipped: the rewinds below stay 0 and do not become 4.
  other.ApplyDefaults(*defaults, 7);
  EXPECT_EQ(other.m_SoundOptions.EngineVolume, 81);
  EXPECT_EQ(other.m_SoundOptions.MusicMenuVolume, 72);
  EXPECT_EQ(other.m_SoundOptions.MusicRaceVolume, 63);
  EXPECT_EQ(other.m_SoundOptions.SpecialEffectsVolume, 44);
  EXPECT_EQ(other.m_SoundOptions.RaceEffectsVolume, 35);
  EXPECT_EQ(other.m_SoundOptions.SpeechVolume, 99);
  EXPECT_EQ(other.m_SoundOptions.MenuEffectsVolume, 17);
  EXPECT_EQ(other.GetPlayerOptions(0)->RidingHelps.RewindsCount, 0);
}

TEST_F(PlayerOptionsTest, SoundOptionsGoToTheSettingsObjectInTenths) {
  Options options;
  options.ApplySoundOptions();  // no settings object: nothing happens
  CVEKSettings settings;
  const KIV::uint8 menuEffects = settings.GetVolumes()[4];
  options.SetControllerConfig(&settings);
  // The initialisers follow the member order of SoundOptions, so moving a member would silently
  // shift the volumes. The uneven values tell rounding from cutting: 19 has to become 1, not 2.
  options.m_SoundOptions = {/*Engine*/ 61, /*MusicRace*/ 19, /*MusicMenu*/ 100, /*RaceEffects*/ 35,
                          /*SpecialEffects*/ 0, /*MenuEffects*/ 99, /*Speech*/ 77};
  options.ApplySoundOptions();
  const KIV::uint8* volumes = settings.GetVolumes();
  // The array has its own order, unlike that of SoundOptions: engine at 6, race effects at 2,
  // special effects at 3, menu music at 1, race music at 0, speech at 5. Tenths are cut, so 61
  // gives 6, 35 gives 3 and 77 gives 7.
  EXPECT_EQ(volumes[6], 6);
  EXPECT_EQ(volumes[2], 3);
  EXPECT_EQ(volumes[3], 0);
  EXPECT_EQ(volumes[1], 10);
  EXPECT_EQ(volumes[0], 1);
  EXPECT_EQ(volumes[5], 7);
  EXPECT_EQ(volumes[4], menuEffects) << "the menu effects are not handed over";
}

}  // namespace

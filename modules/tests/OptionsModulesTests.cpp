// The options modules over the player's records: volumes heard at once but kept only on commit, the
// wheel snapshot, the HUD units' change event, the current player, race options per context, the
// set-up slots, photo presets and the pit box.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/VEKSettings.h"
#include "cameralib/GlobalBrightnessOffset.h"
#include "flow/macro/MacroController.h"
#include "db/RaceLookups.h"
#include "db/records/OptionRecords.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/profile/DynamicPhotoAfxPreset.h"
#include "gamedata/profile/DynamicPreset.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/options/DefaultDynamicPhotoAfxPresetModule.h"
#include "modules/options/DefaultGlobalVehicleSettingsModule.h"
#include "modules/options/DefaultOptionsModule.h"
#include "modules/options/DefaultRaceOptionsModule.h"
#include "modules/options/DefaultVehicleBoxSettingsModule.h"
#include "modules/options/OptionsAccess.h"
#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "kiv/meta/MetadataRegistry.h"
#include "libs/gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "modules/services/PlayerProfileModule.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace options_modules_tests {

// Target for the bound event handler. It takes no argument, so it shows how often the event fired
// but not which setting caused it.
struct ChangeCounter {
  void OnChanged() { ++count; }
  int count = 0;
};

// A profile module whose first pad is a plain public field, so that a test can change the current
// player between two calls on the options module.
class FakeProfiles : public IPlayerProfileModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  int GetFirstPad() override { return pad; }
  int pad = 0;
};
// The second argument ties this id to the interface's id. The options module knows nothing of
// FakeProfiles, so the interface is its only way to find the fake in their common owner.
const ClassID FakeProfiles::s_ClassID("FakeProfiles", &IPlayerProfileModule::s_ClassID);

// Several listeners write their ids to one shared vector, so the log shows the order across
// listeners and not just how often each was called. The vector is held by reference and must
// outlive them.
class ListenerLog : public IOptionsListener {
 public:
  explicit ListenerLog(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
  void OnOptionsChanged() override { m_log.push_back(m_id); }

 private:
  std::vector<int>& m_log;
  int m_id;
};

TEST(DefaultOptionsModuleTest, AVolumeIsHeardAtOnceAndKeptOnlyWhenStored) {
  CVEKSettings settings;
  GameData::Options options;
  // The module is given only the record, so it reaches the mixer settings through it. They are
  // attached before the first setter runs.
  options.SetControllerConfig(&settings);
  DefaultOptionsModule module(&options);

  // 55 is chosen because it is not a whole number of tenths. The module's copy keeps 55 while the
  // mixer gets 55 / 10 = 5 with the rest dropped, so the two can be told apart.
  module.SetEngineVolume(55);
  module.SetMusicRaceVolume(100);
  EXPECT_EQ(module.GetVolumeCopy(0), 55);
  EXPECT_EQ(settings.GetVolumes()[kVolumeEngine], 5) << "the settings work in tenths";
  EXPECT_EQ(settings.GetVolumes()[kVolumeMusic], 10);
  EXPECT_EQ(module.GetEngineVolume(), 50) << "the record keeps the old value until StoreVolumes";
  EXPECT_EQ(options.m_SoundOptions.EngineVolume, 50);

  module.StoreVolumes();
  EXPECT_EQ(module.GetEngineVolume(), 55);
  EXPECT_EQ(module.GetMusicRaceVolume(), 100);

  // Leaving a page without keeping: the record's values are heard again.
  module.SetSpeechVolume(0);
  EXPECT_EQ(settings.GetVolumes()[kVolumeVoice], 0);
  // Loading goes from the record to both the copy and the mixer. The speech volume was never
  // stored, so the record's 50 comes back and the mixer goes from 0 to 5.
  module.LoadVolumes();
  EXPECT_EQ(settings.GetVolumes()[kVolumeVoice], 5);
  EXPECT_EQ(module.GetVolumeCopy(6), 50);

  // A value off the menus' scale is held to it, in the module and in the mixer.
  module.SetEngineVolume(57);
  EXPECT_EQ(settings.GetVolumes()[kVolumeEngine], 5);
  // Values are limited before they are kept: 250 becomes 100 in the copy and 10 in the mixer, and
  // -3 becomes 0.
  module.SetEngineVolume(250);
  EXPECT_EQ(module.GetVolumeCopy(0), 100);
  EXPECT_EQ(settings.GetVolumes()[kVolumeEngine], 10);
  module.SetEngineVolume(-3);
  EXPECT_EQ(settings.GetVolumes()[kVolumeEngine], 0);

  // ApplyAll: the stored values heard and stored again (what the main menu runs after a load).
  options.m_SoundOptions.MenuEffectsVolume = 30;
  // The record was just changed behind the module's back, and the module's engine copy is still 0
  // from the -3 above. ApplyAll therefore has to load before it stores: the other way round would
  // write 0 over the record's 55 and the old menu effects volume over 30.
  module.ApplyAll();
  EXPECT_EQ(settings.GetVolumes()[kVolumeMenuFX], 3);
  EXPECT_EQ(settings.GetVolumes()[kVolumeEngine], 5);
  EXPECT_EQ(module.GetEngineVolume(), 55);
}

TEST(DefaultOptionsModuleTest, RestoringTheWheelSnapshotBringsEverySixValuesBack) {
  GameData::Options options;
  // Set before the module is built, because the constructor takes the snapshot. It is the one
  // value that differs from the default of 50, so a restore that merely went back to defaults
  // would give 50 here instead of 10.
  options.SetAccDeadzone(10, 0);
  DefaultOptionsModule module(&options);  // takes the snapshot of player 0
  module.SetAccDeadzone(1);
  module.SetAccSensitivity(2);
  module.SetBrakeDeadzone(3);
  module.SetBrakeSensitivity(4);
  module.SetSteeringLinearity(5);
  module.SetSteeringDeadzone(6);
  EXPECT_EQ(module.GetSteeringDeadzone(), 6);
  module.RestoreWheelOptions();
  EXPECT_EQ(module.GetAccDeadzone(), 10);
  EXPECT_EQ(module.GetAccSensitivity(), 50);
  EXPECT_EQ(module.GetBrakeDeadzone(), 50);
  EXPECT_EQ(module.GetBrakeSensitivity(), 50);
  EXPECT_EQ(module.GetSteeringLinearity(), 50);
  EXPECT_EQ(module.GetSteeringDeadzone(), 50);

  module.SetSteeringLinearity(70);
  // The snapshot now holds 70, and the 20 set after it is thrown away by the restore. Getting 50
  // instead would mean that the constructor's snapshot was still in use.
  module.SaveWheelOptions();
  module.SetSteeringLinearity(20);
  module.RestoreWheelOptionsAgain();
  EXPECT_EQ(module.GetSteeringLinearity(), 70) << "a later snapshot replaces the first";
}

TEST(DefaultOptionsModuleTest, TheUnitsFireTheirEventEvenWhenTheyStayTheSame) {
  GameData::Options options;
  DefaultOptionsModule module(&options);
  ChangeCounter counter;
  // Declared after the counter, so it is destroyed first and is never left bound to a dead object.
  // It subscribes by the event's name alone and needs no pointer to the module.
  RegistryMethodHandler<ChangeCounter, void> handler;
  handler.Subscribe(DefaultOptionsModule::kChangedEvent);
  handler.Bind(&counter, &ChangeCounter::OnChanged);

  // The event and the changed flag are independent: setting the unit to the value it already has
  // still announces it, but leaves the record unmarked. Listeners must therefore not take the
  // event as proof of a new value.
  module.SetMeterUnit(true);  // already true
  EXPECT_EQ(counter.count, 1);
  EXPECT_FALSE(options.IsChanged()) << "an unchanged value leaves the changed flag alone";
  module.SetCelsiusUnit(false);
  EXPECT_EQ(counter.count, 2);
  EXPECT_TRUE(options.IsChanged());
  EXPECT_FALSE(module.GetCelsiusUnit());
  module.SetMapDirectional(false);
  EXPECT_EQ(counter.count, 2) << "only the two units are announced";
}

TEST(DefaultOptionsModuleTest, CurrentOperationsFollowTheProfilesPadAndIgnoreUnknownPlayers) {
  GameData::Options options;
  CMacroController owner(nullptr);
  FakeProfiles profiles;
  DefaultOptionsModule module(&options);
  // Both modules go into one owner, since that is how the options module gets to the profiles.
  // Without a profile module it works for player 0.
  owner.AddModule(&profiles);
  owner.AddModule(&module);

  profiles.pad = 1;
  module.SetHudAlpha(20);
  module.SetJointBrakes(true);
  EXPECT_EQ(options.GetHudAlpha(1), 20);
  EXPECT_EQ(options.GetHudAlpha(0), 70);
  // The false asks for the player's own choice, not the value after the simulation level's locks.
  EXPECT_TRUE(module.GetJointBrakes(false));
  EXPECT_EQ(module.GetHudAlpha(true, 0), 70) << "an explicit index wins over the current player";

  profiles.pad = 5;  // no record for it
  // The writes for player 1 above have marked the record, so the flag must be cleared before it
  // can show that the next writes are dropped.
  options.ClearChanged();
  module.SetHudAlpha(1);
  module.SetTiming(false);
  EXPECT_FALSE(options.IsChanged()) << "writes for a player without a record are dropped";
  // The camera calls take the player explicitly and do not look at the pad. An index without a
  // record reads as 0 and its write is ignored, while index 1 works even though the pad is still
  // 5.
  EXPECT_EQ(module.GetCameraIndex(7), 0);
  module.SetCameraIndex(3, 7);
  EXPECT_FALSE(options.IsChanged());
  module.SetCameraIndex(3, 1);
  EXPECT_EQ(module.GetCameraIndex(1), 3);
  EXPECT_TRUE(options.IsChanged());
  // The owner is declared before the two modules and so outlives them. They are taken out here so
  // that it holds no pointers to destroyed objects when it goes.
  owner.RemoveModule(&module);
  owner.RemoveModule(&profiles);
}

TEST(DefaultOptionsModuleTest, WithoutARecordSettersDoNothingAndGettersAnswerTheirNeutralValues) {
  DefaultOptionsModule module(nullptr);
  module.SetEngineVolume(80);
  module.StoreVolumes();
  module.SetGammaCorrection(10.0f);
  EXPECT_EQ(module.GetEngineVolume(), 0);
  // The neutral gamma is 50, the middle of the percentage scale, unlike the other numbers here,
  // which answer 0. The 10 set above is not remembered anywhere.
  EXPECT_FLOAT_EQ(module.GetGammaCorrection(), 50.0f);
  EXPECT_FLOAT_EQ(module.GetCustomCameraDist(), 0.0f);
  EXPECT_EQ(module.GetSimulationLevelId(), CObjectId(""));
  EXPECT_EQ(module.GetCameraIndex(0), 0);
  EXPECT_FALSE(module.GetMotionEnabled());
  EXPECT_FALSE(module.HasChanged());
  EXPECT_EQ(module.GetPlayerControlBlock(), nullptr);
  EXPECT_FALSE(module.GetAutoTransmission(true));
}

TEST(DefaultOptionsModuleTest, ListenersAreToldInOrderAndTheFirstEqualEntryLeaves) {
  DefaultOptionsModule module(nullptr);
  std::vector<int> log;
  ListenerLog a(log, 1);
  ListenerLog b(log, 2);
  module.AddListener(&a);
  module.AddListener(&b);
  module.AddListener(&a);
  module.NotifyListeners();
  // The list is a, b, a, and the first round logs 1, 2, 1. Removing a drops only its first entry
  // and leaves b, a, so the second round logs 2, 1. Dropping the last entry would give 1, 2, and
  // dropping both would give just 2. A listener added twice must be removed twice.
  module.RemoveListener(&a);
  module.NotifyListeners();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 2, 1}));
}

// Records what the options module sends to the world, and lets a test pretend that the application
// does not exist yet.
class FakeWorld : public IOptionsWorldAccess {
 public:
  bool HasApplication() override { return application; }
  void ApplyWorldOption(float value) override { applied.push_back(value); }
  bool application = true;
  std::vector<float> applied;
};

// Gives the cases below the sample database, from which the gamma range, the lap counts, the
// context defaults and the simulation levels are read.
class OptionsWithDatabaseTest : public gdtest::SampleDbTest {};

TEST_F(OptionsWithDatabaseTest, GammaMapsIntoTheDatabaseRangeAndSetsTheBrightnessOffset) {
  const DB::ValueRange* range = DB::GetDefaultGammaOptions();
  ASSERT_NE(range, nullptr);
  GameData::Options options;
  DefaultOptionsModule module(&options);
  FakeWorld world;
  SetOptionsWorldAccess(&world);
  module.SetGammaCorrection(75.0f);
  EXPECT_TRUE(world.applied.empty()) << "applied only by ApplyGamma";
  // ApplyGamma without an application sends nothing, but the 75 stays in the record, so calling it
  // again once the application is there applies it.
  world.application = false;
  module.ApplyGamma();
  EXPECT_TRUE(world.applied.empty()) << "nothing before the application exists";
  world.application = true;
  module.ApplyGamma();
  ASSERT_EQ(world.applied.size(), 1u);
  // The percentage is a position within the database range: in a range from 1 to 3, 75 would give
  // 1 + 0.75 * 2 = 2.5. The expected value is worked out from the range itself, so the test holds
  // when the data changes.
  EXPECT_FLOAT_EQ(world.applied[0], range->m_MinValue + 0.75f * (range->m_MaxValue - range->m_MinValue));
  EXPECT_FLOAT_EQ(GlobalBrightnessOffset, 0.5f);
  // The access pointer and the brightness offset are globals. The pointer refers to a local of
  // this test, and both would otherwise carry over into the tests that follow.
  SetOptionsWorldAccess(nullptr);
  GlobalBrightnessOffset = 0.0f;
}

TEST_F(OptionsWithDatabaseTest, ForcedLapsWinUntilTheLengthIsSetAgain) {
  GameData::RaceOptions raceOptions;
  DefaultRaceOptionsModule module(&raceOptions);
  const CObjectId category("MX2");
  const CObjectId weekend("WE_SAMPLETRACK");
  module.SetRaceLengthPercentage(1.0f);
  const KIV::int32 derived = module.GetLapsCount(category, weekend);
  // Only a lower bound is checked, since the exact count depends on the database. The value is
  // kept to compare with further down.
  EXPECT_GE(derived, 3);
  // Adding 4 makes sure that the forced count differs from the derived one. A forced count is
  // returned without regard to the category or weekend, even for ids that belong to no track.
  module.SetLapsCount(derived + 4);
  EXPECT_EQ(module.GetLapsCount(category, weekend), derived + 4);
  EXPECT_EQ(module.GetLapsCount(CObjectId("OTHER"), CObjectId("ANY")), derived + 4) << "whatever the track";
  // The length is the same 1.0 as before, yet the call still ends the forced count. Skipping the
  // setter because the value is unchanged would leave the laps forced.
  module.SetRaceLengthPercentage(1.0f);
  EXPECT_EQ(module.GetLapsCount(category, weekend), derived) << "derived again";
}

TEST_F(OptionsWithDatabaseTest, ANewContextStartsFromTheDatabaseDefaultsAndASeenOneFromWhatWasSaved) {
  GameData::RaceOptions raceOptions;
  GameData::RaceOptions secondary;
  GameData::RaceOptionsContextSettingsSet set;
  DefaultRaceOptionsModule module(&raceOptions, &secondary);
  const CObjectId timeAttack("TimeAttackContext");
  const CObjectId quickRace("OfficialQuickRaceContext");

  // Selecting a context that the set does not know adds an entry from the database defaults, then
  // copies the entry into the race options. Later setters write to the race options, and to this
  // entry where the setting is kept per context.
  module.SelectContext(timeAttack, &set);
  ASSERT_NE(set.FindSettings(timeAttack), nullptr) << "an entry from the database defaults";
  EXPECT_TRUE(raceOptions.IsForcingLaps()) << "the default context forces three laps";
  EXPECT_EQ(raceOptions.GetLapsCount(), 3);
  EXPECT_EQ(module.GetWeatherCondition(), CObjectId("WC_SUNNY"));

  module.SetLapsCount(7);
  module.SetAiDifficulty(2);
  // With true the rain counts for the race options only and the context's entry keeps WC_SUNNY,
  // which is why the sun is back when the context is selected again below.
  module.SetWeatherCondition(CObjectId("WC_RAIN"), true);  // the context keeps its weather
  module.SetTractionHelp(false);                            // not kept per context
  EXPECT_EQ(secondary.GetLapsCount(), 7) << "the secondary options follow";
  EXPECT_FALSE(secondary.TractionHelp);

  // Going to another context and back makes the module read the first one again. The 7 laps and
  // difficulty 2 then have to come from the saved entry, as the quick race has loaded its own
  // values in between.
  module.SelectContext(quickRace, &set);
  EXPECT_EQ(module.GetAiDifficulty(), set.FindSettings(quickRace)->AiDifficulty);
  module.SelectContext(timeAttack, &set);
  EXPECT_EQ(raceOptions.GetLapsCount(), 7) << "what was saved for the context";
  EXPECT_EQ(module.GetAiDifficulty(), 2);
  EXPECT_EQ(module.GetWeatherCondition(), CObjectId("WC_SUNNY"));
  // Traction help is not part of a context's entry, so the false set before both changes of
  // context is still there.
  EXPECT_FALSE(module.GetTractionHelp());

  // With false the context's entry takes the rain as well. The fog is then written straight to the
  // race options, past the module, so the reload can find the rain only in the entry.
  module.SetWeatherCondition(CObjectId("WC_RAIN"), false);
  raceOptions.SetWeatherCondition(CObjectId("WC_FOG"));
  module.ReloadWeatherFromContext();
  EXPECT_EQ(module.GetWeatherCondition(), CObjectId("WC_RAIN"));
}

TEST(DefaultRaceOptionsModuleTest, WithoutRaceOptionsGettersAnswerNeutralValues) {
  DefaultRaceOptionsModule module;
  module.SetLapsCount(4);
  EXPECT_EQ(module.GetLapsCount(CObjectId("A"), CObjectId("B")), 0);
  EXPECT_FLOAT_EQ(module.GetRaceLengthPercentage(), 0.0f);
  EXPECT_EQ(module.GetWeekendSession(), CObjectId());
  EXPECT_FALSE(module.HasChanged());
}

TEST(DefaultGlobalVehicleSettingsModuleTest, SlotsAreStoredClearedAndCountedAndAMissingSlotRefuses) {
  GameData::DynamicPresetAddon presets(3);
  DefaultGlobalVehicleSettingsModule module(&presets);
  // The constructor publishes the record's slots as the global player presets. They are the same
  // array and not a copy.
  EXPECT_EQ(GameData::GetPlayerPresets(), &presets.Addons);
  EXPECT_EQ(module.GetPresetCount(), 3);
  EXPECT_EQ(module.GetUsedPresetCount(), 0);

  GameData::DynamicPreset source;
  source.Data.Settings.Resize(1);
  source.Data.Settings[0].Key = CObjectId("TCS");
  source.Data.Settings[0].Value = 3;
  EXPECT_TRUE(module.SavePresetAt(2, source, u"Mud"));
  EXPECT_FALSE(module.SavePresetAt(3, source, u"Past")) << "one past the last slot";
  EXPECT_FALSE(module.SavePresetAt(-1, source, u"Before"));
  EXPECT_EQ(module.GetUsedPresetCount(), 1);
  // Used indexes count only the filled slots. With empty, empty, used, the used index 0 is slot 2
  // and the used index 1 does not exist.
  ASSERT_EQ(module.GetUsedPreset(0), module.GetPreset(2));
  EXPECT_EQ(module.GetUsedPreset(1), nullptr);
  // Saving gives the slot a fixed key, whatever key the slot or the source had before.
  EXPECT_EQ(module.GetPreset(2)->GetId(), CObjectId("CUSTOM_PRESET"));
  EXPECT_EQ(module.GetPreset(2)->Find(CObjectId("TCS"))->GetValue(), 3);
  EXPECT_TRUE(module.HasPreset(CObjectId("CUSTOM_PRESET")));
  EXPECT_FALSE(module.IsPresetEmpty(CObjectId("CUSTOM_PRESET")));
  // An unknown key answers false as well, so false does not prove that a filled slot exists.
  // HasPreset tells the two cases apart.
  EXPECT_FALSE(module.IsPresetEmpty(CObjectId("ABSENT")));

  // DeletePreset takes a slot number, while DeleteUsedPreset takes a position among the filled
  // slots. Here the used position 0 stands for slot 2.
  EXPECT_FALSE(module.DeletePreset(0)) << "an empty slot";
  EXPECT_TRUE(module.DeleteUsedPreset(0));
  EXPECT_FALSE(module.DeleteUsedPreset(0)) << "no used slot is left";
  EXPECT_EQ(module.GetUsedPresetCount(), 0);
  EXPECT_TRUE(module.GetPreset(2)->IsEmpty());
}

TEST(DefaultGlobalVehicleSettingsModuleTest, AUsedSlotIsFoundInSlotOrderAndASavedSetUpFoundAgainByItsKey) {
  GameData::DynamicPresetAddon presets(4);
  DefaultGlobalVehicleSettingsModule module(&presets);
  GameData::DynamicPreset source;
  source.Data.Settings.Resize(2);
  source.Data.Settings[0].Key = CObjectId("TCS");
  source.Data.Settings[0].Value = 1;
  source.Data.Settings[1].Key = CObjectId("FrontTyres");
  source.Data.Settings[1].Value = 2;

  // [empty, used A, empty, used B]: the second used one is B.
  const CObjectId slot3Key = module.GetPreset(3)->GetId();
  ASSERT_TRUE(module.SavePresetAt(1, source, u"A"));
  ASSERT_TRUE(module.SavePresetByKey(slot3Key, source, u"B")) << "the empty slot found by the key it has";
  EXPECT_EQ(module.GetUsedPreset(1), module.GetPreset(3));
  EXPECT_EQ(module.GetUsedPresetCount(), 2);
  EXPECT_FALSE(module.SavePresetByKey(CObjectId("NO_SUCH_SLOT"), source, u"C"));
  EXPECT_EQ(module.GetUsedPresetCount(), 2);

  // Both filled slots now carry the stored key. They were saved from the same source, so
  // FrontTyres is 2 whichever of them is found.
  GameData::DynamicPreset* found = module.FindPreset(CObjectId(DefaultGlobalVehicleSettingsModule::kStoredPresetKey));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Find(CObjectId("FrontTyres"))->GetValue(), 2);

  // Deleting an empty slot keeps its name; a used one goes back to its empty name.
  const std::u16string emptyName(module.GetPreset(2)->Data.Name);
  EXPECT_FALSE(module.DeletePreset(2));
  EXPECT_EQ(std::u16string(module.GetPreset(2)->Data.Name), emptyName);
  EXPECT_TRUE(module.DeletePreset(1));
  EXPECT_TRUE(module.GetPreset(1)->IsEmpty());
  // Used positions move when a slot is emptied: B was at position 1 and is now at 0, though it
  // never left slot 3. A used position must not be kept across a delete.
  EXPECT_EQ(module.GetUsedPreset(0), module.GetPreset(3));
}

TEST(DefaultGlobalVehicleSettingsModuleTest, TheGlobalSetUpsGoWithTheModule) {
  // The global pointer leads into this record, so the module has to clear it when it is destroyed.
  // The inner scope ends the module while the record is still alive, which leaves the module's
  // destructor as the only thing that can have reset it.
  GameData::DynamicPresetAddon presets(1);
  { DefaultGlobalVehicleSettingsModule module(&presets); }
  EXPECT_EQ(GameData::GetPlayerPresets(), nullptr);
}

TEST(DefaultDynamicPhotoAfxPresetModuleTest, PresetsAreFoundByIdAndByIndex) {
  GameData::DynamicPhotoAfxPresetAddon presets;
  presets.Addons.Resize(2);
  presets.Addons[1].Key = CObjectId("SEPIA");
  DefaultDynamicPhotoAfxPresetModule module(&presets);
  EXPECT_EQ(module.GetPresetCount(), 2);
  // The result is the element inside the record and not a copy, so changes made through it reach
  // the record.
  EXPECT_EQ(module.FindPhotoPreset(CObjectId("SEPIA")), &presets.Addons[1]);
  EXPECT_EQ(module.FindPhotoPreset(CObjectId("NONE")), nullptr);
  EXPECT_EQ(module.GetPhotoPreset(1), &presets.Addons[1]);
  EXPECT_EQ(module.GetPhotoPreset(2), nullptr);
  EXPECT_EQ(module.GetPhotoPreset(-1), nullptr);
  DefaultDynamicPhotoAfxPresetModule none(nullptr);
  EXPECT_EQ(none.GetPresetCount(), 0);
}

// A race whose first vehicle is local player 0's, as the race set-up leaves it.
class PlayerRace : public racetest::TestRace {
 public:
  // Links the participant's data, the vehicle and the configuration by plain pointers, then enters
  // the data both in the race's table and among its local humans. The members are owned here and
  // the base class only refers to them.
  PlayerRace() {
    m_Data.ParticipantHash = ParticipantId(CObjectId("Player0"));
    m_Data.Vehicle = &m_Vehicle;
    m_Data.m_pConfig = &m_Config;
    m_Vehicle.SetConfig(&m_Config);
    VehicleData[0] = &m_Data;
    m_LocalHumans.PushBack(&m_Data);
    m_iParticipantCount = 1;
  }
  // Members of this class are destroyed before the base class's destructor runs, so the race must
  // drop its pointers to them here. Otherwise it would be left with pointers to dead objects.
  ~PlayerRace() override {
    m_LocalHumans.Clear();
    VehicleData[0] = nullptr;
    m_Vehicle.SetConfig(nullptr);
  }
  // Leaves the vehicle in the race but removes it from the local humans, so the player's bike has
  // to be found by the configuration's player index.
  void ForgetLocalHumans() { m_LocalHumans.Clear(); }
  CVehicleCfg m_Config;
  CZL_BaseVehicle m_Vehicle;
  CAbsVehicleData m_Data;
};

// A set-up group of settings with up to four positions each.
class SettingGroup {
 public:
  explicit SettingGroup(std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
      // Each setting is allocated on its own because the group keeps plain pointers to them. Held
      // by value in the vector, they would move when it grows and the group's pointers would go
      // stale.
      m_Settings.emplace_back(std::make_unique<BoxSettings::Setting::Properties>());
      m_Settings.back()->id = CObjectId(id);
      m_Settings.back()->numValues = 4;
      m_Group.m_Settings.PushBack(m_Settings.back().get());
    }
  }
  // The unique pointers own the settings and the group only borrows them, so the group is emptied
  // before the settings are freed.
  ~SettingGroup() { m_Group.m_Settings.Clear(); }
  const BoxSettings::Properties* Get() const { return &m_Group; }

 private:
  std::vector<std::unique_ptr<BoxSettings::Setting::Properties>> m_Settings;
  BoxSettings::Properties m_Group;
};

class VehicleBoxRaceTest : public elementtest::ElementRaceTest {};

TEST_F(VehicleBoxRaceTest, ASetUpReachesThePlayersBikeWithinItsLimitsAndAnUnknownTyreChangesNothing) {
  Make({{elementtest::kHuman, 0}, {elementtest::kAI, 1}});
  // The race names the local player's bike "Player0", as the game modes' participant lists do.
  V(0).ParticipantId = ParticipantId::ParticipantIdFromId(CObjectId("Player0"));
  SettingGroup group({"TCS"});
  CVehicleCfg config;
  // The group has only TCS. The two tyre entries are not box settings: they are known by their ids
  // and change the configuration's tyres.
  config.CreateBoxSettings(group.Get());
  DefaultVehicleBoxSettingsModule module;
  BoxSettingList list;
  // A tyre's value picks a compound. In this test 1 gives HardSlick and 2 gives Wet at the rear,
  // while 3 is past the end. A bad entry is skipped on its own and does not stop the rest of the
  // list.
  list.PushBack({CObjectId("FrontTyres"), 3});
  list.PushBack({CObjectId("RearTyres"), 2});
  list.PushBack({CObjectId("TCS"), 2});
  list.PushBack({CObjectId("NOT_IN_THE_SETUP"), 1});
  module.ApplySettings(&list, 0);
  EXPECT_NE(config.GetRearTyre(), CObjectId("Wet")) << "nothing without an attached configuration";

  // Attaching also looks up the player's vehicle in the race, by a participant name made from the
  // index: player 0 becomes Player0.
  module.AttachVehicle(&config, 0);
  EXPECT_EQ(module.GetBoundVehicle(0), &V(0)) << "the race vehicle of Player0";
  const CObjectId frontBefore = config.GetFrontTyre();
  module.ApplySettings(&list, 0);
  EXPECT_EQ(config.GetFrontTyre(), frontBefore) << "compound 3 does not exist";
  EXPECT_EQ(config.GetRearTyre(), CObjectId("Wet")) << "the other entries still apply";
  ASSERT_NE(module.GetSetting(CObjectId("TCS"), 0), nullptr);
  EXPECT_EQ(module.GetSetting(CObjectId("TCS"), 0)->GetValue(), 2);
  EXPECT_EQ(module.GetSetting(CObjectId("NOT_IN_THE_SETUP"), 0), nullptr);
  EXPECT_EQ(module.CopySettingToPreset(CObjectId("ABS"), nullptr, 0), nullptr);

  // A value past the setting's maximum is limited to it.
  list.Clear();
  // Box settings are limited where tyres are refused: 40 becomes 4, the numValues of the group,
  // while an unknown compound leaves the old tyre in place.
  list.PushBack({CObjectId("TCS"), 40});
  module.ApplySettings(&list, 0);
  EXPECT_EQ(module.GetSetting(CObjectId("TCS"), 0)->GetValue(), 4);

  // A player's saved set-up, as the bike settings pages apply it.
  GameData::DynamicPreset setUp;
  setUp.Data.Settings.Resize(2);
  setUp.Data.Settings[0].Key = CObjectId("RearTyres");
  setUp.Data.Settings[0].Value = 1;
  setUp.Data.Settings[1].Key = CObjectId("TCS");
  setUp.Data.Settings[1].Value = 1;
  module.ApplySetUp(&setUp, 0);
  EXPECT_EQ(config.GetRearTyre(), CObjectId("HardSlick"));
  EXPECT_EQ(module.GetSetting(CObjectId("TCS"), 0)->GetValue(), 1);
  // No set-up is accepted and ignored, so a caller need not check for one first.
  module.ApplySetUp(nullptr, 0);

  module.AttachVehicle(nullptr, 0);
  EXPECT_EQ(module.GetBoundConfig(0), &config) << "a null configuration changes nothing";

  module.AttachVehicle(&config, 1);  // player 1 has no bike in the race
  EXPECT_EQ(module.GetBoundVehicle(1), nullptr);
  // The rear tyre is HardSlick at this point, so compound 0 would show if it were applied. Player
  // 1 has a configuration but no vehicle, and ApplySettings needs both.
  list.PushBack({CObjectId("RearTyres"), 0});
  module.ApplySettings(&list, 1);
  EXPECT_EQ(config.GetRearTyre(), CObjectId("HardSlick")) << "nothing without the player's bike";
  // The module has places for players 0 and 1, so attaching for index 2 binds nothing.
  module.AttachVehicle(&config, 2);
  EXPECT_EQ(module.GetBoundConfig(2), nullptr);
  config.SetBoxSettings(nullptr);
}

TEST(DefaultOptionsModuleTest, RidingHelpsReachTheRealismSettingsOfThePlayersBike) {
  GameData::Options options;
  DefaultOptionsModule module(&options);
  module.SetAutoTransmission(false);
  module.SetJointBrakes(true);
  module.SetMotionSensitivity(3);
  module.ApplyRidingHelpsToVehicle();  // no race: nothing happens

  SettingGroup realism({"AutomaticTransmission", "JoinedBrakes", "SixAxisSensibility"});
  PlayerRace race;
  race.m_Config.CreateRealismSettings(realism.Get());
  // Starts at 1, the opposite of the help's value, so that the 0 expected below must have been
  // written by the module and cannot be the setting's initial value.
  race.m_Config.m_pPhysicsRealismSettings->SetValue(CObjectId("AutomaticTransmission"), 1);
  module.ApplyRidingHelpsToVehicle();
  const BoxSettings* settings = race.m_Config.m_pPhysicsRealismSettings;
  EXPECT_EQ(settings->FindSetting(CObjectId("AutomaticTransmission"))->GetValue(), 0);
  EXPECT_EQ(settings->FindSetting(CObjectId("JoinedBrakes"))->GetValue(), 1);
  EXPECT_EQ(settings->FindSetting(CObjectId("SixAxisSensibility"))->GetValue(), 3);
  // A bike nobody rides (no human flag, as in a headless run) is still the player's by his index;
  // another player's or an AI rider's is not.
  race.ForgetLocalHumans();
  struct Case {
    KIV::int32 playerIndex;
    KIV::uint32 flags;
    int expected;  // 0: the helps' automatic transmission off reached the bike
  };
  // Only the first case matches the current player, 0, on a bike without the AI flag, so its
  // setting drops to 0. In the other two, the wrong index or the AI flag alone is enough to leave
  // the 1 untouched.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, CVehicleCfg::kFlagAI, 1}}) {
    race.m_Config.PlayerIndex = c.playerIndex;
    race.m_Config.Flags = c.flags;
    // Set back to 1 in each round. Otherwise the 0 from the first case would remain and the two
    // cases that expect no change would fail.
    race.m_Config.m_pPhysicsRealismSettings->SetValue(CObjectId("AutomaticTransmission"), 1);
    module.ApplyRidingHelpsToVehicle();
    EXPECT_EQ(settings->FindSetting(CObjectId("AutomaticTransmission"))->GetValue(), c.expected)
        << c.playerIndex << " " << c.flags;
  }
  race.m_Config.CreateRealismSettings(nullptr);
}

TEST(DefaultOptionsModuleTest, TheIdealTrajectoryReachesTheRacesElementForTheCurrentPlayer) {
  GameData::Options options;
  DefaultOptionsModule module(&options);
  module.ApplyIdealTrajectory();  // no race: nothing happens

  SplineHelperRaceElement::Settings settings;
  SplineHelperRaceElement element;
  element.Init(nullptr, &settings, nullptr);
  // The module finds the element in the global registry by this name. The registry keeps a pointer
  // to a local, so the entry has to be removed before the test ends.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("Race.SplineHelperRaceElement", &element,
                                              SplineHelperRaceElement::GetMetadata(), nullptr));
  module.SetIdealTrajectoryEnabled(false);
  module.SetIdealTrajectoryAllTrackEnabled(true);
  module.ApplyIdealTrajectory();
  EXPECT_FALSE(settings.Active[0].Active);
  EXPECT_TRUE(settings.Active[0].AllTrack);
  // Without an owner the current player is 0, so entry 1 must keep what it started with: active,
  // and not for the whole track.
  EXPECT_TRUE(settings.Active[1].Active) << "only the current player's screen";
  EXPECT_FALSE(settings.Active[1].AllTrack);
  KIV::MetadataRegistry::RemoveEntry("Race.SplineHelperRaceElement");
}

// Every setter that reaches the record marks it only when the value differs.
TEST(DefaultOptionsModuleTest, ASetterMarksTheRecordOnlyWhenTheValueDiffers) {
  // One table drives settings of different types. Every value passes as an int, with bools as 0
  // and 1, and the lambdas capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* name;
    void (*set)(IOptionsModule&, int value);
    int (*get)(IOptionsModule&);
  };
  const Case cases[] = {
      {"AccDeadzone", [](IOptionsModule& m, int v) { m.SetAccDeadzone(v); }, [](IOptionsModule& m) { return m.GetAccDeadzone(); }},
      {"SteeringLinearity", [](IOptionsModule& m, int v) { m.SetSteeringLinearity(v); },
       [](IOptionsModule& m) { return m.GetSteeringLinearity(); }},
      {"HudAlpha", [](IOptionsModule& m, int v) { m.SetHudAlpha(v); }, [](IOptionsModule& m) { return m.GetHudAlpha(); }},
      {"Timing", [](IOptionsModule& m, int v) { m.SetTiming(v != 0); }, [](IOptionsModule& m) { return m.GetTiming() ? 1 : 0; }},
      {"InfoBox", [](IOptionsModule& m, int v) { m.SetInfoBox(v != 0); }, [](IOptionsModule& m) { return m.GetInfoBox() ? 1 : 0; }},
      {"CameraIndex", [](IOptionsModule& m, int v) { m.SetCameraIndex(v, 0); }, [](IOptionsModule& m) { return m.GetCameraIndex(0); }},
      {"MotionEnabled", [](IOptionsModule& m, int v) { m.SetMotionEnabled(v != 0); },
       [](IOptionsModule& m) { return m.GetMotionEnabled() ? 1 : 0; }},
      {"MoveSensitivity", [](IOptionsModule& m, int v) { m.SetMoveSensitivity(v); },
       [](IOptionsModule& m) { return m.GetMoveSensitivity(); }},
      {"ControlSchemeIndex", [](IOptionsModule& m, int v) { m.SetControlSchemeIndex(v); },
       [](IOptionsModule& m) { return m.GetControlSchemeIndex(); }},
      {"GammaCorrection", [](IOptionsModule& m, int v) { m.SetGammaCorrection(static_cast<float>(v)); },
       [](IOptionsModule& m) { return static_cast<int>(m.GetGammaCorrection()); }},
      {"AutoBrake", [](IOptionsModule& m, int v) { m.SetAutoBrake(v); }, [](IOptionsModule& m) { return m.GetAutoBrake(false); }},
      {"SteeringHelp", [](IOptionsModule& m, int v) { m.SetSteeringHelp(v != 0); },
       [](IOptionsModule& m) { return m.GetSteeringHelp(false) ? 1 : 0; }},
      {"RewindsCount", [](IOptionsModule& m, int v) { m.SetRewindsCount(v); },
       [](IOptionsModule& m) { return m.GetRewindsCount(false); }},
  };
  for (const Case& c : cases) {
    // A new record for each case, so the flag starts clear and no setter can mark it for another
    // one.
    GameData::Options options;
    DefaultOptionsModule module(&options);
    const int before = c.get(module);
    c.set(module, before);
    EXPECT_FALSE(options.IsChanged()) << c.name << ": the same value";
    // 0 and 1 are valid for numbers and bools alike. A setting that starts at 50 or true gets 0,
    // and one that starts at 0 or false gets 1, so the value really changes.
    const int other = before == 0 ? 1 : 0;
    c.set(module, other);
    EXPECT_EQ(c.get(module), other) << c.name;
    EXPECT_TRUE(options.IsChanged()) << c.name << ": a new value";
    options.ClearChanged();
    c.set(module, other);
    EXPECT_FALSE(options.IsChanged()) << c.name << ": set again to what it holds";
  }
}

TEST(DefaultOptionsModuleTest, AValueThatIsNoNumberNeverReachesTheRecord) {
  GameData::Options options;
  DefaultOptionsModule module(&options);
  module.SetGammaCorrection(40.0f);
  module.SetCustomCameraDist(0.75f);
  options.ClearChanged();
  // NaN compares unequal to everything, itself included, so a plain check for a different value
  // would let it in and mark the record. Infinity is dropped too and not limited to a maximum: the
  // distance stays at 0.75. Only finite values such as the 180 below are limited.
  module.SetGammaCorrection(NAN);
  module.SetCustomCameraDist(INFINITY);
  EXPECT_FLOAT_EQ(module.GetGammaCorrection(), 40.0f);
  EXPECT_FLOAT_EQ(module.GetCustomCameraDist(), 0.75f);
  EXPECT_FALSE(options.IsChanged());
  module.SetGammaCorrection(180.0f);
  EXPECT_FLOAT_EQ(module.GetGammaCorrection(), 100.0f) << "a percentage";
}

TEST(DefaultOptionsModuleTest, TheCurrentPlayerIsTheMainPadOfThePlayerProfiles) {
  GameData::Options options;
  CMacroController owner(nullptr);
  PlayerProfileModule pads;
  DefaultOptionsModule module(&options);
  owner.AddModule(&pads);
  owner.AddModule(&module);
  module.SetInfoBox(false);
  EXPECT_FALSE(options.GetInfoBox(0)) << "no pad: player 0";
  pads.ResetPads(1);
  module.SetMeterUnit(false);
  EXPECT_FALSE(options.GetMeterUnit(1));
  EXPECT_TRUE(options.GetMeterUnit(0));
  EXPECT_FALSE(module.GetMeterUnit());
  // 1000 metres divided by 1609 is 0.6215 miles. With the metric unit the length is returned
  // unchanged, in metres.
  EXPECT_FLOAT_EQ(module.ToPlayerLength(1000.0f), 0.62150403f) << "miles";
  EXPECT_FLOAT_EQ(module.ToPlayerTemperature(20.0f), 20.0f);
  module.SetCelsiusUnit(false);
  EXPECT_FLOAT_EQ(module.ToPlayerTemperature(20.0f), 68.0f) << "degrees Fahrenheit";
  // 20 degrees give 20 * 1.8 + 32 = 68. At -40 both scales meet, since -40 * 1.8 + 32 = -40, which
  // checks the factor and the offset together.
  EXPECT_FLOAT_EQ(module.ToPlayerTemperature(-40.0f), -40.0f);
  pads.RemovePad(1);  // the slot is emptied: player 0 again
  // Player 1's units were the ones changed. Once his pad is gone the module reads player 0 again,
  // whose metric setting was never touched.
  EXPECT_TRUE(module.GetMeterUnit());
  EXPECT_FLOAT_EQ(module.ToPlayerLength(1000.0f), 1000.0f);
  owner.RemoveModule(&module);
  owner.RemoveModule(&pads);
}

TEST_F(OptionsWithDatabaseTest, ASimulationLevelLocksItsHelpsAndAnotherRestoresThePlayersOwn) {
  GameData::Options options;
  DefaultOptionsModule module(&options);
  module.SetSimulationLevelId(CObjectId("SIM_STANDARD"));
  module.SetJointBrakes(true);
  module.SetRewindsCount(3);
  // The argument chooses the reading: true gives the value in force under the simulation level,
  // false the player's own choice. Both agree as long as the level locks nothing.
  EXPECT_TRUE(module.GetJointBrakes(true));
  EXPECT_EQ(module.GetRewindsCount(true), 3);

  module.SetSimulationLevelId(CObjectId("SIM_PRO"));
  EXPECT_FALSE(module.GetJointBrakes(true)) << "the level locks the joint brakes off";
  EXPECT_EQ(module.GetRewindsCount(true), 0);
  EXPECT_FALSE(module.GetIdealTrajectoryEnabled(true));
  // A lock acts when the value is read and does not overwrite the record. That is why changing the
  // level back is enough to bring back the joint brakes and the 3 rewinds without setting them
  // again.
  EXPECT_TRUE(module.GetJointBrakes(false)) << "the player's own choice is kept";
  EXPECT_EQ(module.GetRewindsCount(false), 3);

  module.SetSimulationLevelId(CObjectId("SIM_STANDARD"));
  EXPECT_TRUE(module.GetJointBrakes(true)) << "an unlocking level gives the player's choice back";
  EXPECT_EQ(module.GetRewindsCount(true), 3);
}

}  // namespace options_modules_tests

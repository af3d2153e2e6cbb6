// The player's choices and what the menus remember: a category change picks the remembered rider or
// the roster's first, the selections follow the game mode's context, the custom championship keeps
// its track list within bounds, and the online riders and best-time tables keep what fits.
#include <gtest/gtest.h>

#include "flow/macro/MacroController.h"
#include "gamedata/online/OLCustomData.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/profile/PlayerCustomData.h"
#include "gamedata/tests/SampleDbTest.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/choices/OnlinePlayerChoicesModule.h"
#include "modules/choices/PlayerCustomDataModule.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "modules/options/DefaultVehicleBoxSettingsModule.h"
#include "modules/profile/MyZEProfileModule.h"
#include "vehicle/VehicleCfg.h"

namespace choices_modules_tests {

const CObjectId kQuickRace("Official_QuickRace");
const CObjectId kMX1("MX1");

// The main menu's choices and selections, added to one controller as the main menu does.
class ChoicesTest : public gdtest::SampleDbTest {
 protected:
  // The game mode is set last, when both modules share the owner, because setting it must also
  // reach the selections module as its context.
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    m_Choices.SetPlayerChoices(&m_Choice, &m_Secondary);
    m_Owner.AddModule(&m_Selections);
    m_Owner.AddModule(&m_Choices);
    m_Choices.SetGameMode(kQuickRace);
  }
  // The modules are fixture members, not owned by the controller, so they are taken out in reverse
  // order while everything still exists.
  void TearDown() override {
    m_Owner.RemoveModule(&m_Choices);
    m_Owner.RemoveModule(&m_Selections);
    gdtest::SampleDbTest::TearDown();
  }

  GameData::PlayerChoice m_Choice;
  GameData::PlayerChoice m_Secondary;
  GameData::UIPlayerSelections m_Record;
  // The selections write straight into m_Record, so the tests can check the stored members as well
  // as the getters.
  UIPlayerSelectionsModule m_Selections{&m_Record};
  DefaultPlayerChoicesModule m_Choices{nullptr, true};
  CMacroController m_Owner{nullptr};
};

// One category is chosen three times: with nothing remembered, with a remembered rider but none
// chosen, and with a rider already chosen.
TEST_F(ChoicesTest, ACategoryChangeTakesTheRememberedRiderElseTheRostersFirst) {
  EXPECT_EQ(m_Selections.GetCurrentContext(), kQuickRace) << "the game mode is the selections' context";

  m_Choices.SetCategoryId(kMX1);
  EXPECT_EQ(m_Choice.RosterId, CObjectId("ROSTER_MX1"));
  EXPECT_EQ(m_Choices.GetPilotId(0), CObjectId("PIL_01")) << "nothing remembered: the roster's first rider";
  EXPECT_EQ(m_Secondary.GetPilotId(0), CObjectId("PIL_01")) << "the secondary choice follows";
  // The choice also reaches the record: the quick-race context keeps the category in
  // QuickRaceCategoryId, and MX1's rider goes to ZE1PilotId.
  EXPECT_EQ(m_Record.QuickRaceCategoryId, kMX1);
  EXPECT_EQ(m_Record.ZE1PilotId, CObjectId("PIL_01"));

  // Picking PIL_04 also stores it in the selections under MX1. ClearPilots empties only the
  // choice, so choosing MX1 again brings back PIL_04 and not the roster's first, PIL_01.
  m_Choices.SetPilotId(CObjectId("PIL_04"), 0);
  EXPECT_EQ(m_Selections.GetSelectedPilotId(kMX1), CObjectId("PIL_04"));
  m_Choices.ClearPilots();
  m_Choices.SetCategoryId(kMX1);
  EXPECT_EQ(m_Choices.GetPilotId(0), CObjectId("PIL_04")) << "the rider remembered for the category";

  m_Choices.SetPilotId(CObjectId("PIL_02"), 0);
  m_Choices.SetCategoryId(kMX1);
  EXPECT_EQ(m_Choices.GetPilotId(0), CObjectId("PIL_02")) << "a player with a rider keeps it";
  EXPECT_TRUE(m_Choices.HasPilot(CObjectId("PIL_02")));
}

TEST_F(ChoicesTest, TheGameModeReachesTheProfilesExperienceRules) {
  GameData::MyZEProfileData data;
  MyZEProfileModule profile(&data);
  m_Owner.AddModule(&profile);
  m_Choices.SetGameMode(CObjectId("TimeAttack"));
  EXPECT_EQ(data.GetXPStats().GameMode, CObjectId("TimeAttack"));
  EXPECT_EQ(m_Selections.GetCurrentContext(), CObjectId("TimeAttack"));
  // The profile module is a local and is destroyed before the fixture's controller, so it must
  // leave the controller here.
  m_Owner.RemoveModule(&profile);
}

TEST_F(ChoicesTest, ACategoryWithoutARosterChangesOnlyTheCategory) {
  // A roster that is plainly not from the database makes an overwrite visible: the failed lookup
  // must leave "KEPT" in place and choose no rider.
  m_Choice.RosterId = CObjectId("KEPT");
  m_Choices.SetCategoryId(CObjectId("MX9"));
  EXPECT_EQ(*m_Choices.GetCategoryId(), CObjectId("MX9"));
  EXPECT_EQ(m_Choices.GetRosterId(), CObjectId("KEPT"));
  EXPECT_EQ(m_Choices.GetPilotId(0), CObjectId());
}

// The indices 2 and -1 lie just outside the valid 0 and 1 on either side. Writes to them must
// vanish, and reads give an empty identifier or null.
TEST_F(ChoicesTest, PlayerIndicesOutsideTheTwoLocalPlayersAreIgnored) {
  m_Choices.SetPilotId(CObjectId("PIL_03"), 2);
  m_Choices.SetPilotId(CObjectId("PIL_03"), -1);
  EXPECT_EQ(m_Choices.GetPilotId(2), CObjectId());
  EXPECT_FALSE(m_Choices.HasPilot(CObjectId("PIL_03")));
  EXPECT_EQ(m_Choices.GetPlayerPreset(2), nullptr);
  // There is no result to compare; the call only has to return without writing past the presets.
  m_Choices.SetPlayerPreset(GameData::DynamicPreset(), 2);
}

TEST_F(ChoicesTest, AWeekendBringsItsTrackAndTheGameModeItsSessionSets) {
  m_Choices.SetWeekendId(CObjectId("WE_SAMPLETRACK"));
  EXPECT_EQ(m_Choices.GetTrackId(), CObjectId("SampleTrack"));
  EXPECT_EQ(m_Secondary.TrackId, CObjectId("SampleTrack"));
  // An unknown weekend empties the track; "SampleTrack" from the step before must not linger.
  m_Choices.SetWeekendId(CObjectId("WE_NOWHERE"));
  EXPECT_EQ(m_Choices.GetTrackId(), CObjectId());

  KIV::CGrowableArray<CObjectId> sets;
  // The sets belong to the game mode chosen in SetUp, for which the sample database holds two.
  m_Choices.GetAvailableRaceSessionSets(&sets);
  ASSERT_EQ(sets.Count(), 2);
  EXPECT_EQ(sets[0], CObjectId("OWSS_RACE_ONLY"));
  // A null output array is accepted and ignored.
  m_Choices.GetAvailableRaceSessionSets(nullptr);
}

// A module built without arguments has no choice record. The setters return quietly and the
// getters give their empty answers: null for pointers, 0 for the count, the empty identifier for
// the track.
TEST(DefaultPlayerChoicesModuleTest, WithoutAPrimaryChoiceNothingIsWrittenOrRead) {
  DefaultPlayerChoicesModule choices;
  choices.SetCategoryId(kMX1);
  choices.SetNumPlayers(2);
  choices.SetTrackId(CObjectId("T"));
  EXPECT_EQ(choices.GetCategoryId(), nullptr);
  EXPECT_EQ(choices.GetNumPlayers(), 0);
  EXPECT_EQ(choices.GetTrackId(), CObjectId());
  EXPECT_EQ(choices.GetPlayerPreset(0), nullptr);
  EXPECT_EQ(choices.GetFlag(), 1);
}

TEST(UIPlayerSelectionsModuleTest, EachContextReadsAndWritesItsOwnMembers) {
  GameData::UIPlayerSelections record;
  UIPlayerSelectionsModule selections(&record);
  // A row names the record members its context must use, as pointers to members; null means that
  // the context keeps nothing of that kind. "TimeAttack" and "Official_QuickRace" share both
  // members.
  struct Case {
    const char* context;
    CObjectId GameData::UIPlayerSelections::*category;
    CObjectId GameData::UIPlayerSelections::*track;
  };
  const Case cases[] = {
      {"Official_QuickRace", &GameData::UIPlayerSelections::QuickRaceCategoryId, &GameData::UIPlayerSelections::TrackId},
      {"TimeAttack", &GameData::UIPlayerSelections::QuickRaceCategoryId, &GameData::UIPlayerSelections::TrackId},
      {"Official_Championship", &GameData::UIPlayerSelections::ChampionshipCategoryId, nullptr},
      {"Online_QuickRace", &GameData::UIPlayerSelections::OLCategoryId, &GameData::UIPlayerSelections::OLTrackId},
      {"Online_Championship", &GameData::UIPlayerSelections::OLCategoryId, nullptr},
      {"Online_Season", &GameData::UIPlayerSelections::OLCategoryId, nullptr},
      {"Career", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    GameData::UIPlayerSelections fresh;
    // The record is reset by assignment because the module holds its address; a new object would
    // leave the module writing to the old one. The separate default record supplies the values of
    // untouched members.
    record = GameData::UIPlayerSelections();
    selections.SetCurrentContext(CObjectId(c.context));
    selections.SetCategoryId(CObjectId("MX2"));
    selections.SetTrackId(CObjectId("TRACK"));
    selections.SetSelectedPilotId(CObjectId("RIDER"), CObjectId("MX2"));
    selections.SetSelectedTeamId(CObjectId("TEAM"), CObjectId("MX1"));
    // "MX1_ELITE" has no member of its own. Its rider must not end up in MX1's ZE1PilotId, which
    // is compared with the default below.
    selections.SetSelectedPilotId(CObjectId("OTHER"), CObjectId("MX1_ELITE"));
    if (c.category != nullptr) {
      EXPECT_EQ(record.*c.category, CObjectId("MX2"));
      EXPECT_EQ(selections.GetCategoryId(), CObjectId("MX2"));
      EXPECT_EQ(record.ZE2PilotId, CObjectId("RIDER"));
      EXPECT_EQ(record.ZE1TeamId, CObjectId("TEAM"));
      EXPECT_EQ(selections.GetSelectedTeamId(CObjectId("MX1")), CObjectId("TEAM"));
      EXPECT_EQ(record.ZE1PilotId, fresh.ZE1PilotId) << "another category remembers nothing";
    } else {
      // "Career" stores neither category nor rider, so reads are empty even though the setters
      // were called.
      EXPECT_EQ(selections.GetCategoryId(), CObjectId());
      EXPECT_EQ(selections.GetSelectedPilotId(CObjectId("MX2")), CObjectId());
      EXPECT_EQ(record.ZE2PilotId, fresh.ZE2PilotId);
    }
    if (c.track != nullptr) {
      EXPECT_EQ(record.*c.track, CObjectId("TRACK"));
      EXPECT_EQ(selections.GetTrackId(), CObjectId("TRACK"));
    } else {
      // Both track members are compared, so a track stored under the wrong context's member would
      // show too.
      EXPECT_EQ(record.TrackId, fresh.TrackId) << "no track member: nothing stored";
      EXPECT_EQ(record.OLTrackId, fresh.OLTrackId);
      EXPECT_EQ(selections.GetTrackId(), CObjectId());
    }
  }
}

TEST(UIPlayerSelectionsModuleTest, TheChampionshipTrackListRoundTripsAndALongerListIsCut) {
  GameData::UIPlayerSelections record;
  UIPlayerSelectionsModule selections(&record);
  // The capacity is read from the record, so the test holds for any length above zero.
  const int capacity = record.ChampConfig.Count();
  ASSERT_GT(capacity, 0);
  KIV::CGrowableArray<CObjectId> tracks;
  // Three tracks more than fit, each with its own identifier, so that both the cut and the order
  // can be checked.
  for (int i = 0; i < capacity + 3; ++i) tracks.PushBack(CObjectId::FromUInt64(1000 + i));

  KIV::CGrowableArray<CObjectId> full;
  for (int i = 0; i < capacity; ++i) full.PushBack(tracks[i]);
  selections.SetChampConfig(full);
  KIV::CGrowableArray<CObjectId> out;
  selections.GetChampConfig(out);
  ASSERT_EQ(out.Count(), capacity);
  for (int i = 0; i < capacity; ++i) EXPECT_EQ(out[i], tracks[i]) << i;

  // Of capacity + 3 tracks offered, the call reports capacity as kept, and the stored count
  // agrees.
  EXPECT_EQ(selections.SetChampTracks(tracks), capacity) << "only the first entries are kept";
  EXPECT_EQ(record.ChampTrackCount, capacity);
  EXPECT_EQ(record.ChampConfig.Count(), capacity) << "the list does not grow";
  record.ChampTrackCount = capacity + 50;  // a damaged save
  selections.GetChampConfig(out);
  EXPECT_EQ(out.Count(), capacity) << "never read past the list";
  // A negative count reads as zero. The output still holds the entries of the previous read, so a
  // count of 0 also shows that it is emptied.
  record.ChampTrackCount = -4;
  selections.GetChampConfig(out);
  EXPECT_EQ(out.Count(), 0);
}

// This module has no record: the value store works without one, while the category reads as empty.
TEST(UIPlayerSelectionsModuleTest, TheValueStoreInsertsReplacesAndRemoves) {
  UIPlayerSelectionsModule selections;
  KIV::GVariant value;
  value.SetInt(3);
  selections.SetValue(CObjectId("A"), value);
  // The same key is set again with 4. The read gives 4 and the removal reports one entry, so the
  // value was replaced and not added beside the first.
  value.SetInt(4);
  selections.SetValue(CObjectId("A"), value);
  KIV::GVariant out;
  ASSERT_TRUE(selections.GetValue(CObjectId("A"), out));
  EXPECT_EQ(out.GetType(), value.GetType());
  EXPECT_EQ(out.GetInt(), 4);
  EXPECT_EQ(selections.RemoveValue(CObjectId("A")), 1);
  EXPECT_FALSE(selections.GetValue(CObjectId("A"), out));
  EXPECT_EQ(selections.RemoveValue(CObjectId("A")), 0) << "nothing left to remove";
  EXPECT_EQ(selections.GetCategory(), CObjectId("")) << "no record: the empty name";

  // Keys far apart in either half of the identifier stay apart; clearing empties the store.
  const CObjectId low = CObjectId::FromUInt64(0x00000001FFFFFFFFull);
  // The upper halves are 1 and 2, the lower halves 0xFFFFFFFF and 0, so the two halves order this
  // pair in opposite ways. A key comparison that looked at one half wrongly would confuse them.
  const CObjectId high = CObjectId::FromUInt64(0x0000000200000000ull);
  value.SetInt(1);
  selections.SetValue(high, value);
  value.SetInt(2);
  selections.SetValue(low, value);
  ASSERT_TRUE(selections.GetValue(high, out));
  EXPECT_EQ(out.GetInt(), 1);
  ASSERT_TRUE(selections.GetValue(low, out));
  EXPECT_EQ(out.GetInt(), 2);
  selections.ClearValues();
  EXPECT_FALSE(selections.GetValue(low, out));
  EXPECT_FALSE(selections.GetValue(high, out));
}

// The contexts are filled in turn and then visited again, to show which of them share a memory and
// which stay apart.
TEST(UIPlayerSelectionsModuleTest, EachGameModeContextKeepsItsLastCategoryRiderAndTrack) {
  GameData::UIPlayerSelections record;
  UIPlayerSelectionsModule selections(&record);
  EXPECT_EQ(selections.GetCurrentContext(), CObjectId("")) << "the empty name before any game mode";
  selections.SetCurrentContext(CObjectId("TimeAttack"));
  selections.SetCategory(CObjectId("MX2"));
  selections.SetPilot(CObjectId("PIL_07"), CObjectId("MX2"));
  selections.SetTrack(CObjectId("TRK_SAND"));
  selections.SetCurrentContext(CObjectId("Official_Championship"));
  selections.SetCategory(CObjectId("MX1"));
  selections.SetTrack(CObjectId("TRK_OTHER"));
  EXPECT_EQ(selections.GetTrack(), CObjectId("")) << "the championship keeps no track";
  selections.SetCurrentContext(CObjectId("Online_QuickRace"));
  selections.SetTrack(CObjectId("TRK_ONLINE"));

  // Quick race was never filled here; it reads the members it shares with time attack. "TRK_OTHER"
  // was dropped by the championship and "TRK_ONLINE" went to the online member, so "TRK_SAND" is
  // still there.
  selections.SetCurrentContext(CObjectId("Official_QuickRace"));
  EXPECT_EQ(selections.GetCategory(), CObjectId("MX2")) << "what time attack chose";
  EXPECT_EQ(selections.GetPilot(CObjectId("MX2")), CObjectId("PIL_07"));
  EXPECT_EQ(selections.GetTrack(), CObjectId("TRK_SAND"));
  selections.SetCurrentContext(CObjectId("Official_Championship"));
  EXPECT_EQ(selections.GetCategory(), CObjectId("MX1"));
  EXPECT_EQ(selections.GetPilot(CObjectId("MX2")), CObjectId("PIL_07")) << "the riders are shared per category";
  selections.SetCurrentContext(CObjectId("Online_QuickRace"));
  EXPECT_EQ(selections.GetTrack(), CObjectId("TRK_ONLINE"));
  selections.SetPilot(CObjectId("PIL_09"), CObjectId("MX3"));
  EXPECT_EQ(selections.GetPilot(CObjectId("MX3")), CObjectId("")) << "only MX1 and MX2 are remembered";
}

TEST(OnlinePlayerChoicesModuleTest, AKeyReusesItsPairElseAFreeOneAndAFullListKeepsItsPairs) {
  GameData::OLCustomData data;
  // Room for two pairs: MX1 takes the first with A, MX2 the second with B, and C replaces A in
  // MX1's pair. The third category then finds neither its own pair nor a free one.
  data.m_OlSelectedPilots.PilotsArray.Resize(2);
  OnlinePlayerChoicesModule online(&data);
  online.SetSelectedPilot(kMX1, CObjectId("A"));
  online.SetSelectedPilot(CObjectId("MX2"), CObjectId("B"));
  online.SetSelectedPilot(kMX1, CObjectId("C"));
  EXPECT_EQ(online.GetSelectedPilot(kMX1), CObjectId("C"));
  EXPECT_EQ(online.GetSelectedPilot(CObjectId("MX2")), CObjectId("B"));
  online.SetSelectedPilot(CObjectId("MX1_ELITE"), CObjectId("D"));
  EXPECT_EQ(online.GetSelectedPilot(CObjectId("MX1_ELITE")), CObjectId()) << "no room";
  EXPECT_EQ(online.GetSelectedPilot(kMX1), CObjectId("C"));

  // A freed pair before the key's own: the key's pair is still the one written.
  data.m_OlSelectedPilots.PilotsArray[0] = GameData::PilotTuple();
  // Taking the first free pair at once would put MX2 into pair 0 and leave its old rider in pair
  // 1. The whole list has to be searched for the key before a free pair is used, so pair 0 stays
  // empty.
  online.SetSelectedPilot(CObjectId("MX2"), CObjectId("E"));
  EXPECT_EQ(data.m_OlSelectedPilots.PilotsArray[1].Pilot, CObjectId("E"));
  EXPECT_TRUE(data.m_OlSelectedPilots.PilotsArray[0].Category.IsEmpty());

  online.SetSelectedNation(CObjectId("ITA"));
  EXPECT_EQ(online.GetSelectedNation(), CObjectId("ITA"));
}

// A pair is a track with a category, and 3600 seconds is the answer for a pair without a time.
TEST(PlayerCustomDataModuleTest, TimesAreKeptPerPairAndAFullTableDropsANewPair) {
  GameData::PlayerCustomData data;
  PlayerCustomDataModule times(&data);
  const CObjectId track("SampleTrack");
  EXPECT_FLOAT_EQ(times.GetTrackRecord(track, kMX1), 3600.0f) << "never set";
  times.SetTrackRecord(track, kMX1, 71.5f);
  times.SetTrackRecord(track, kMX1, 70.25f);
  EXPECT_FLOAT_EQ(times.GetTrackRecord(track, kMX1), 70.25f);
  EXPECT_FLOAT_EQ(times.GetUploadedRecord(track, kMX1), 3600.0f) << "the two tables are apart";

  const int entries = data.TrackRecords.Records.Count();
  // The loop starts at 1 because the sample track already holds one entry: with n entries, n - 1
  // more fill the table exactly, and the next new pair is dropped.
  for (int i = 1; i < entries; ++i) times.SetTrackRecord(CObjectId::FromUInt64(50 + i), kMX1, 1.0f * i);
  times.SetTrackRecord(CObjectId("ONE_TOO_MANY"), kMX1, 9.0f);
  EXPECT_FLOAT_EQ(times.GetTrackRecord(CObjectId("ONE_TOO_MANY"), kMX1), 3600.0f);
  times.SetTrackRecord(track, kMX1, 69.0f);
  EXPECT_FLOAT_EQ(times.GetTrackRecord(track, kMX1), 69.0f) << "a full table still updates its pairs";

  // Without a data record the write is lost and the read gives the same 3600 as an unset pair.
  PlayerCustomDataModule none;
  none.SetUploadedRecord(track, kMX1, 1.0f);
  EXPECT_FLOAT_EQ(none.GetUploadedRecord(track, kMX1), 3600.0f);
}

// The value travels from the vehicle's box settings to the player's preset: 3 is set on the
// vehicle, and after the copy both the returned setting and the preset's entry read 3.
TEST(DefaultVehicleBoxSettingsModuleTest, ASettingIsCopiedIntoLocalPlayerZerosSetUp) {
  BoxSettings::Setting::Properties tcs;
  tcs.id = CObjectId("TCS");
  tcs.numValues = 4;
  BoxSettings::Properties group;
  group.m_Settings.PushBack(&tcs);
  CVehicleCfg config;
  config.CreateBoxSettings(&group);
  config.GetBoxSettings()->SetValue(CObjectId("TCS"), 3);

  GameData::PlayerChoice choice;
  GameData::DynamicPreset* preset = choice.GetPreset(0);
  ASSERT_NE(preset, nullptr);
  // The preset gets one entry keyed "TCS", the place where the copied value is looked up at the
  // end.
  preset->Data.Settings.Resize(1);
  preset->Data.Settings[0].Key = CObjectId("TCS");
  DefaultPlayerChoicesModule choices(&choice);
  DefaultVehicleBoxSettingsModule box;
  // The vehicle is attached under 1 and the copy asks for 1 as well, yet the value lands in the
  // preset at index 0.
  box.AttachVehicle(&config, 1);
  const BoxSettings::Setting* setting = box.CopySettingToPreset(CObjectId("TCS"), &choices, 1);
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->GetValue(), 3);
  EXPECT_EQ(preset->Find(CObjectId("TCS"))->GetValue(), 3);
  // The group points at the local setting and the vehicle's settings were made from the group, so
  // the vehicle lets go first and the group's list is emptied after it.
  config.SetBoxSettings(nullptr);
  group.m_Settings.Clear();
}

}  // namespace choices_modules_tests

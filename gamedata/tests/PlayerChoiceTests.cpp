// The player choice and its starting grid, the menus' selections, the player's set-up slots and the
// lookup over database and player set-ups; on the sample database where it matters.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "db/DBLookups.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/OptionRecords.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/common/RaceLimits.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceGridAccess.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeatherConditions.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"

namespace {

using namespace GameData;

// Texts by key name; entries with a literal text answer it.
class MapTexts : public TextsManager {
 public:
  void BuildText(TextLib::TextEntry*) override {}
  // The literal on the entry wins; without one, the entry's key is compared with an id built from
  // each name in the map, because the entry carries an id and not a name. With no match the answer
  // is null, which is how a test makes a text unresolvable.
  const char16_t* GetBuiltText(TextLib::TextEntry* entry) override {
    const char16_t* literal = entry->GetText(nullptr);
    if (literal != nullptr && literal[0] != u'\0') return literal;
    for (const auto& [name, text] : texts) {
      if (CObjectId(name.c_str()) == entry->GetKey()) return text.c_str();
    }
    return nullptr;
  }
  const char16_t* GetStringById(KIV::uint32, KIV::uint32, KIV::uint32) override { return TextLib::UndefinedText; }
  const char16_t* GetString(const char* name, KIV::uint32) override {
    auto found = texts.find(name);
    return found != texts.end() ? found->second.c_str() : TextLib::UndefinedText;
  }
  bool HasString(const char* name, KIV::uint32) override { return texts.count(name) != 0; }

  // Open to the tests, which blank or erase entries while the object is installed. Pointers handed
  // out earlier lead into these strings and do not survive a change to their entry.
  std::map<std::string, std::u16string> texts;
};

// Makes a string so that EXPECT_EQ compares characters; two raw pointers would be compared by
// address. A null becomes a visible marker and is not dereferenced.
std::u16string W(const char16_t* text) { return text != nullptr ? std::u16string(text) : u"<null>"; }

// The sample game folder's database, read from its text files.
class SampleDatabaseTest : public dbtest::DbFolderTest {
 public:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    DB::InitServices();
    texts.texts = {{"CUSTOM_PRESET", u"Custom set-up"},
                   {"EMPTY_SLOT", u"Empty slot"},
                   {"CAR_PRESET_CUSTOM", u"Current set-up"},
                   {"SETUP_MX1_DRY_NAME", u"MX1 dry set-up"}};
    // The previous manager is kept for TearDown, since the replacement is a member of this fixture
    // and dies with it after every test.
    m_savedTexts = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&texts);
  }
  // Takes back the three global registrations. The slots and the race that a test registers are
  // locals of its body, so a pointer left in place would lead the next test to a destroyed object.
  void TearDown() override {
    TextLib::SetTextsManager(m_savedTexts);
    SetPlayerPresets(nullptr);
    SetRaceGridAccess(nullptr);
    dbtest::DbFolderTest::TearDown();
  }

  MapTexts texts;

 private:
  TextsManager* m_savedTexts = nullptr;
};

// A race whose grid element lists the given riders.
class FakeRace : public IRaceGridAccess {
 public:
  bool GetStartingGrid(KIV::CGrowableArray<CObjectId>& participants) override {
    for (const std::string& rider : grid) participants.PushBack(CObjectId(rider.c_str()));
    return true;
  }
  std::vector<std::string> grid;
};

// A new choice takes the first category and the first set-up for both players, so it has to be
// built after the database is loaded. Without a race registered, its grid has one empty slot per
// possible participant.
TEST_F(SampleDatabaseTest, PlayerChoiceStartsFromTheSampleDatabase) {
  const int slots = DB::GetRaceMaxMembersCount();
  ASSERT_GT(slots, 0);
  ASSERT_GT(DB::GetCategoryCount(), 0);
  PlayerChoice choice;
  EXPECT_EQ(choice.CategoryId, DB::GetCategoryAt(0)->m_Key);
  EXPECT_EQ(choice.NumPlayers, 1);
  EXPECT_TRUE(choice.m_bWeatherChanged);
  for (int player : {0, 1}) {
    const DynamicPreset* preset = choice.GetPreset(player);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetId(), GetIdealSettingsAt(0)->GetId());
    EXPECT_EQ(preset->GetCount(), GetIdealSettingsAt(0)->GetCount());
    EXPECT_EQ(W(preset->Data.Name), u"MX1 dry set-up");
    EXPECT_FALSE(preset->IsEmpty());
  }
  EXPECT_EQ(choice.GetPreset(2), nullptr);

  ASSERT_EQ(choice.GetStartingGrid().Count(), slots);
  choice.RebuildStartingGrid();
  ASSERT_EQ(choice.GetStartingGrid().Count(), slots) << "no race: the empty slots stay";
  for (const ParticipantStartingPos& slot : choice.GetStartingGrid()) {
    EXPECT_EQ(slot.Partecipant, CObjectId());
    // An empty slot has position 0 whatever its index, so only the participant key tells a free
    // slot from the one at the front.
    EXPECT_EQ(slot.Pos, 0);
  }

  // A category with a championship gives its session sequence; one without gives none.
  const DB::Championship* championship = DB::FindChampionshipOfCategory(choice.CategoryId);
  ASSERT_NE(championship, nullptr);
  choice.SetCategoryId(choice.CategoryId);
  EXPECT_EQ(choice.WeekendSessionSequenceId, championship->m_WeekendSessionsSequence);
  choice.SetCategoryId(CObjectId("NO_SUCH_CATEGORY"));
  EXPECT_EQ(choice.WeekendSessionSequenceId, CObjectId());
  OLPlayerChoice online;
  online.SetCategoryId(online.CategoryId);
  EXPECT_EQ(online.WeekendSessionSequenceId, CObjectId("OnlineWeekendSessionsSeq"));
}

// The event is raised without data, so the choice has to fetch the riders itself from the
// registered race. It does so only while tracking is on, which is checked before, during and
// after.
TEST_F(SampleDatabaseTest, TheGridFollowsTheRaceWhileTracking) {
  PlayerChoice choice;
  const int slots = choice.GetStartingGrid().Count();
  ASSERT_GE(slots, 3);
  FakeRace race;
  SetRaceGridAccess(&race);
  race.grid = {"PIL_02", "PIL_01"};

  EventRegistry* registry = EventRegistry::GetInstance();
  registry->RaiseEvent(kHumanPlacedOnGateEvent.c_str(), nullptr, nullptr);
  EXPECT_EQ(choice.GetStartingGrid()[0].Partecipant, CObjectId()) << "not tracking yet";
  choice.SetStartingGridTracking(true);
  EXPECT_TRUE(choice.IsTrackingStartingGrid());
  registry->RaiseEvent(kHumanPlacedOnGateEvent.c_str(), nullptr, nullptr);
  ASSERT_EQ(choice.GetStartingGrid().Count(), slots);
  EXPECT_EQ(choice.GetStartingGrid()[0].Partecipant, CObjectId("PIL_02"));
  EXPECT_EQ(choice.GetStartingGrid()[1].Partecipant, CObjectId("PIL_01"));
  EXPECT_EQ(choice.GetStartingGrid()[1].Pos, 1);
  EXPECT_EQ(choice.GetStartingGrid()[2].Partecipant, CObjectId()) << "trailing empty slots";

  race.grid.assign(slots + 4, "PIL_03");
  // Marks the last rider that still fits. With 20 slots, say, the race lists 24 riders and the
  // mark sits at index 19; finding it at the back proves that the cut takes riders off the end.
  race.grid[static_cast<size_t>(slots) - 1] = "LAST_KEPT";
  choice.RebuildStartingGrid();
  ASSERT_EQ(choice.GetStartingGrid().Count(), slots) << "a longer grid keeps only the first slots";
  EXPECT_EQ(choice.GetStartingGrid().Back().Partecipant, CObjectId("LAST_KEPT"));

  StartingGrid saved = choice.GetStartingGrid();
  choice.ClearStartingGrid();
  EXPECT_EQ(choice.GetStartingGrid().Count(), slots);
  EXPECT_EQ(choice.GetStartingGrid()[0].Partecipant, CObjectId());
  choice.SetStartingGrid(saved);
  EXPECT_EQ(choice.GetStartingGrid()[0].Partecipant, CObjectId("PIL_03"));

  choice.SetStartingGridTracking(false);
  race.grid = {"PIL_09"};
  registry->RaiseEvent(kHumanPlacedOnGateEvent.c_str(), nullptr, nullptr);
  EXPECT_EQ(choice.GetStartingGrid()[0].Partecipant, CObjectId("PIL_03"));
  // Tracking stays on when the choice goes out of scope; a registration that outlived it would let
  // a later event call a destroyed object.
  choice.SetStartingGridTracking(true);  // the destructor leaves the event
}

TEST_F(SampleDatabaseTest, RaceOptionContextsOfTheSampleDatabase) {
  const char* contexts[] = {"OfficialQuickRaceContext", "OnlineQuickRaceContext", "TimeAttackContext",
                            "SplitScreenContext",       "ChampionshipContext",    "CareerContext",
                            "RealEventsContext"};
  RaceOptionsContextSettingsSet set;
  for (const char* name : contexts) {
    SCOPED_TRACE(name);
    const DB::DefaultRaceOptionsContext* record = DB::FindDefaultRaceOptionsContext(CObjectId(name));
    ASSERT_NE(record, nullptr);
    RaceOptionsSettings* entry = nullptr;
    const CObjectId tech("KEPT_TECH");
    set.AddContextFromDefaults(CObjectId(name));
    entry = set.FindSettings(CObjectId(name));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->WeekendSession, record->m_RaceSessions);
    EXPECT_EQ(entry->AiDifficulty, record->m_AiDifficulty);
    EXPECT_EQ(entry->ForceLaps, record->m_ForceIntLaps);
    EXPECT_EQ(entry->RewindsCount, 0);
    // A value that only this entry holds: if it arrives in the options, ApplyContextSettings reads
    // the entry and not the database record behind it.
    entry->TechProblem = tech;
    RaceOptions options;
    options.ApplyContextSettings(entry);
    EXPECT_EQ(options.WeatherCondition, record->m_WeatherCondition);
    EXPECT_EQ(options.TechProblem, tech);
  }
}

// Runs without a fixture and needs the database of any earlier test to be gone, which the first
// assertion enforces.
TEST(RaceLimitsTest, TheFieldSizeIsClampedToASession) {
  ASSERT_EQ(DB::GetDataBase(), nullptr);
  EXPECT_EQ(GetRaceMemberSlotCount(), 0) << "no globals read: -1 gives no slots";
  PlayerChoice choice;
  EXPECT_EQ(choice.GetStartingGrid().Count(), 0);
  choice.RebuildStartingGrid();
  EXPECT_EQ(choice.GetStartingGrid().Count(), 0) << "an empty grid stays empty";
  EXPECT_EQ(choice.CategoryId, CObjectId()) << "no database, no category";
}

class GlobalsTest : public dbtest::DbFolderTest {};

TEST_F(GlobalsTest, AFieldLargerThanASessionIsCut) {
  WriteTable("Data/DB/DB_Globals.xml", "<RaceMaxMembersCount>40</RaceMaxMembersCount>");
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::LoadDataContents();
  DB::Load();
  // The database hands out the raw 40; GetRaceMemberSlotCount cuts it to 32, and the grid is sized
  // by the cut value. Code that sizes by the raw count would disagree with the grid.
  ASSERT_EQ(DB::GetRaceMaxMembersCount(), 40);
  EXPECT_EQ(GetRaceMemberSlotCount(), 32);
  PlayerChoice choice;
  EXPECT_EQ(choice.GetStartingGrid().Count(), 32);
}

TEST(UIPlayerSelectionsTest, Defaults) {
  UIPlayerSelections selections;
  EXPECT_EQ(selections.ChampConfig.Count(), 18);
  EXPECT_EQ(selections.ChampConfig[17], CObjectId());
  EXPECT_EQ(selections.ChampTrackCount, 0);
  EXPECT_EQ(selections.OLGameModeId, CObjectId());
}

// --- set-up slots

TEST_F(SampleDatabaseTest, SetupSlotsAndTheCombinedLookup) {
  // Only a pointer to these slots is registered further down, so the lookups return the slots
  // themselves and the checks compare addresses. The object has to outlive every lookup made
  // through the registration.
  DynamicPresetAddon slots(10);
  // The border between the two sources: indices below it are database set-ups, and the player's
  // slots follow on. With 3 database set-ups, slot 0 has index 3, slot 9 has index 12, and 13
  // gives null.
  const int databaseSetups = CountDatabaseSetups();
  ASSERT_GT(databaseSetups, 0);
  for (int i = 0; i < 10; ++i) {
    const DynamicPreset* slot = slots.GetAt(i);
    char name[32];
    std::snprintf(name, sizeof name, "CUSTOM_PRESET_%02d", i);
    EXPECT_EQ(slot->GetId(), CObjectId(name)) << i;
    EXPECT_TRUE(slot->IsEmpty()) << "a new slot reads as free, whatever its placeholder text";
    EXPECT_EQ(W(slot->Data.Name), u"Custom set-up");
    EXPECT_EQ(slot->GetName().GetKey(), CObjectId("EMPTY_SLOT"));
    EXPECT_EQ(slot->GetCount(), GetIdealSettingsAt(0)->GetCount()) << "the first set-up's pairs";
  }
  EXPECT_EQ(slots.GetAt(10), nullptr);

  EXPECT_EQ(GetIdealSettingsAt(databaseSetups), nullptr) << "no player slots registered";
  SetPlayerPresets(&slots.Addons);
  EXPECT_EQ(GetIdealSettingsAt(databaseSetups), slots.GetAt(0));
  EXPECT_EQ(GetIdealSettingsAt(databaseSetups + 9), slots.GetAt(9));
  EXPECT_EQ(GetIdealSettingsAt(databaseSetups + 10), nullptr);
  EXPECT_EQ(GetIdealSettingsAt(-1), nullptr);
  EXPECT_EQ(GetIdealSettingsAt(0), DB::FindIdealSettings(GetIdealSettingsAt(0)->GetId()));
  // By key: a registered slot first (also over a database set-up of its key), then the database.
  EXPECT_EQ(FindIdealSettings(DynamicPresetAddon::SlotKey(2)), slots.GetAt(2));
  EXPECT_EQ(FindIdealSettings(GetIdealSettingsAt(0)->GetId()), GetIdealSettingsAt(0));
  const CObjectId databaseKey = GetIdealSettingsAt(0)->GetId();
  // Slot 5 borrows a database key, so both sources hold it and the lookup has to choose. Its own
  // key is given back afterwards, or it would go on hiding the database set-up.
  slots.GetAt(5)->SetKeyAndName(databaseKey, u"Mine");
  EXPECT_EQ(FindIdealSettings(databaseKey), slots.GetAt(5));
  EXPECT_EQ(FindIdealSettings(CObjectId("NO_SUCH_SETUP")), nullptr);
  slots.GetAt(5)->SetKeyAndName(DynamicPresetAddon::SlotKey(5), u"Custom set-up");

  // Saving the current set-up into slot 3 the way the vehicle-settings module does, then resetting it.
  DynamicPreset current;
  current.AssignFrom(*GetIdealSettingsAt(0));
  // Changes a pair that is already there and does not add one, as the false for the unknown
  // setting shows. Value 9 and AI value 8 differ so that swapping them would be noticed.
  ASSERT_TRUE(SetPresetSettingValue(current, CObjectId("RearTyres"), 9, 8));
  EXPECT_FALSE(SetPresetSettingValue(current, CObjectId("NoSuchSetting"), 1, 1));
  DynamicPreset& slot = *slots.GetAt(3);
  slot.Assign(current);
  // The stored text is cut after 31 characters, which ends it at the word "far". The key is
  // overwritten too, so until the reset the slot no longer has the id SlotKey(3).
  slot.SetKeyAndName(CObjectId("CUSTOM_PRESET"), u"A name of forty characters, far too long!");
  slot.SetEmpty(false);
  EXPECT_EQ(W(slot.Data.Name), u"A name of forty characters, far");
  EXPECT_EQ(W(slot.GetName().GetText(nullptr)), u"A name of forty characters, far");
  EXPECT_FALSE(slot.IsEmpty());
  EXPECT_EQ(slot.Find(CObjectId("RearTyres"))->GetValue(), 9);
  EXPECT_EQ(slot.Find(CObjectId("RearTyres"))->GetAIValue(), 8);
  EXPECT_EQ(slot.IndexOf(CObjectId("NoSuchSetting")), 0) << "the same as the first pair";

  EXPECT_FALSE(slots.ResetPreset(10));
  // Resetting restores the key and the free mark but not the values, so a freed slot does not go
  // back to the first set-up's pairs.
  ASSERT_TRUE(slots.ResetPreset(3));
  EXPECT_EQ(slot.GetId(), DynamicPresetAddon::SlotKey(3));
  EXPECT_TRUE(slot.IsEmpty());
  EXPECT_EQ(slot.Find(CObjectId("RearTyres"))->GetValue(), 9) << "the pairs stay";
  EXPECT_EQ(slot.Data.Track[0], u'\0');
}

TEST_F(SampleDatabaseTest, PresetTextsAndDisplayNames) {
  DynamicPreset preset;
  EXPECT_TRUE(preset.IsEmpty());
  texts.texts["EMPTY_SLOT"] = u"";
  preset.SetKeyAndName(CObjectId("CUSTOM_PRESET"), u"Mine");
  // The placeholder text is blank at this point, so marking the preset as empty leaves "Mine" in
  // place. A stored name is thus no sign that a preset is in use.
  preset.SetEmpty(true);
  EXPECT_TRUE(preset.IsEmpty());
  EXPECT_EQ(W(preset.Data.Name), u"Mine") << "an empty placeholder changes nothing";

  preset.SetKeyAndName(DynamicPreset::TempPresetId(), u"Working copy");
  preset.SetEmpty(false);
  EXPECT_EQ(preset.GetName().GetKey(), CObjectId("CAR_PRESET_CUSTOM")) << "whatever the flag";
  EXPECT_EQ(W(preset.Data.Name), u"Working copy");

  // Assign takes only the texts that are set.
  DynamicPreset source;
  DynamicPreset::CopyText(source.Data.Name, u"Source");
  DynamicPreset::CopyText(source.Data.Weather, u"Rain");
  DynamicPreset target;
  // The source has a name and a weather but no track, the target only a track. After Assign the
  // target holds all three, since the source's unset track does not erase its own.
  DynamicPreset::CopyText(target.Data.Track, u"Own track");
  target.Assign(source);
  EXPECT_EQ(W(target.Data.Track), u"Own track");
  EXPECT_EQ(W(target.Data.Weather), u"Rain");
  EXPECT_EQ(W(target.Data.Name), u"Source");
  DynamicPreset copy(target);
  EXPECT_EQ(W(copy.Data.Track), u"Own track");
  EXPECT_EQ(copy.IsEmpty(), target.IsEmpty());

  // A database set-up whose name resolves to nothing reads as empty.
  texts.texts.erase("SETUP_MX1_DRY_NAME");
  DynamicPreset fromDatabase;
  // The name cannot be resolved any more, yet all pairs are taken over. Emptiness follows from the
  // name here, so a set-up with a missing text counts as free even though it has settings.
  fromDatabase.AssignFrom(*GetIdealSettingsAt(0));
  EXPECT_TRUE(fromDatabase.IsEmpty());
  EXPECT_EQ(fromDatabase.GetCount(), GetIdealSettingsAt(0)->GetCount());
}

// The player options a new profile starts with, and a weekend's weather, on the sample data.
TEST_F(SampleDatabaseTest, OptionsAndWeatherOfTheSampleData) {
  namespace fs = std::filesystem;
  fs::copy_file(fs::path(ZEPH_SAMPLE_DATA) / "SteeringWheelAxisConfiguration.xml", "Data/SteeringWheelAxisConfiguration.xml");
  const DB::DefaultRaceOptionsContextList* defaults = DB::GetDefaultOptions();
  ASSERT_NE(defaults, nullptr);
  Options options;
  options.ApplyDefaults(*defaults, 0);
  options.ApplyDefaults(*defaults, 1);
  for (int player = 0; player < 2; ++player) {
    SCOPED_TRACE(player);
    const Options::PlayerOptions& record = *options.GetPlayerOptions(player);
    EXPECT_EQ(record.VideoOptions.HudAlpha, defaults->m_Video.m_HudAlpha);
    EXPECT_EQ(record.RidingHelps.SimulationLevelId, defaults->m_SimulationLevel);
    EXPECT_EQ(record.RidingHelps.RewindsCount, defaults->m_RewindsCount);
    EXPECT_FLOAT_EQ(record.m_Configurator.GetRanges().Steer.maxDeadZone, 0.3f) << "the sample axis ranges";
  }
  EXPECT_EQ(options.m_SoundOptions.SpeechVolume, defaults->m_Audio.m_SpeechVolume);
  // The beginners' level locks the racing line to the curves.
  options.SetSimulationLevelId(CObjectId("LowSimMenu"), 0);
  // Player 1 is asked although player 0's level was set: the forced helps follow player 0 for
  // everyone.
  EXPECT_TRUE(options.GetIdealTrajectoryEnabled(1, true));
  EXPECT_FALSE(options.GetIdealTrajectoryAllTrackEnabled(1, true));
  EXPECT_EQ(options.GetAutoBrake(1, true), 1);

  PlayerChoice choice;
  choice.SetCategoryId(CObjectId("MX1"));
  choice.SetWeekendId(CObjectId("WE_ALDORIA"));
  WeatherConditions first;
  WeatherConditions second;
  // Two objects with the same seed and the same choice must agree in every entry; a random state
  // carried over from the first run into the second would break this.
  first.RandomSeed = second.RandomSeed = 1234;
  first.GenerateWeather(&choice, nullptr);
  second.GenerateWeather(&choice, nullptr);
  ASSERT_EQ(DB::GetTimePeriodCount(), 3);
  // Walks the whole map, also past the three time periods: entries 0 to 2 carry a weather, the
  // rest have to stay without one.
  for (int i = 0; i < WeatherConditions::kMapEntries; ++i) {
    const WeatherConditions::WeatherData& a = first.WeatherMap[i].Weather;
    const WeatherConditions::WeatherData& b = second.WeatherMap[i].Weather;
    EXPECT_EQ(first.WeatherMap[i].TimePeriod, second.WeatherMap[i].TimePeriod) << i;
    EXPECT_EQ(a.WeatherId, b.WeatherId) << i;
    EXPECT_EQ(a.AirTemperature, b.AirTemperature) << i;
    EXPECT_EQ(a.WindDirection, b.WindDirection) << i;
    EXPECT_EQ(i < 3, !a.WeatherId.IsEmpty()) << i;
  }
  // The values of this seed, the same on every machine.
  EXPECT_EQ(first.WeatherMap[0].Weather.WeatherId, CObjectId("WC_SUNNY"));
  EXPECT_EQ(first.WeatherMap[0].Weather.AirTemperature, 23);
  // The session has to be set first, since ApplySessionWeather goes from the session to its time
  // period and from there to the map entry, here entry 1.
  choice.CurrentWeekendSessionId = CObjectId("Race1");
  first.ApplySessionWeather(choice);
  EXPECT_EQ(choice.CurrentWeather, first.WeatherMap[1].Weather.WeatherId) << "Race1 is in the afternoon";
}

}  // namespace

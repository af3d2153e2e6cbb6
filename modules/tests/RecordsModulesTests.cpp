// The track records and the session's outcome: the best time per track, the ten best of a track
// with the candidate's place, the player's place and flags read from a session's results into the
// profile, the online in-race results over an event tree, and an award across a level boundary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "career/stats/GameStats.h"
#include "career/stats/ZEPHStats.h"
#include "db/statistics/StatisticsRegistry.h"
#include "db/tests/DbTestSupport.h"
#include "flow/macro/MacroController.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/race/ParticipantId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/profile/MyZEProfileModule.h"
#include "modules/results/GameStatsModule.h"
#include "modules/results/InRaceResultsModule.h"
#include "modules/results/OnlineInRaceResultsModule.h"
#include "modules/results/ParticipantsQueryAccess.h"
#include "modules/results/RecordsModule.h"
#include "modules/services/ParticipantsModule.h"
#include "gamedata/options/ParticipantsList.h"

namespace records_modules_tests {

// Gives a test a database with two tracks. LoadTracks has to run before a RecordsModule is
// created, because the module has its entries from the loaded track table.
class TracksTest : public dbtest::DbFolderTest {
 protected:
  void LoadTracks() {
    WriteTable("Data/DB/DB_Tracks.xml", R"(<Track Key="TRK_A"/><Track Key="TRK_B"/><Track Key="TRK_A"/>)");
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::Load();
  }
};

TEST_F(TracksTest, TheBestTimeOfEachTrackIsKeptAndNoTimeChangesNothing) {
  LoadTracks();
  RecordsModule records;
  EXPECT_EQ(records.GetTrackCount(), 2) << "a track listed twice keeps one entry";
  // -1 is the answer for "no time yet". An unknown track gives the same answer, so the two cannot
  // be told apart by the time alone.
  EXPECT_FLOAT_EQ(records.GetBestTime(CObjectId("TRK_A")), -1.0f);
  struct Case {
    float submitted;
    float kept;
  };
  // The rows run in order on one module. A plain "smaller than the kept time" is not enough: the
  // first 95 must replace the -1, yet a submitted -1 must not replace 95. NaN is no time either
  // and compares false with every number. Only 94.5 then improves on 95.
  const Case cases[] = {{95.0f, 95.0f}, {97.0f, 95.0f}, {-1.0f, 95.0f}, {std::nanf(""), 95.0f}, {94.5f, 94.5f}};
  for (const Case& c : cases) {
    records.SubmitTime(CObjectId("TRK_A"), c.submitted);
    EXPECT_FLOAT_EQ(records.GetBestTime(CObjectId("TRK_A")), c.kept) << "after " << c.submitted;
  }
  // A time for a track outside the table is dropped and does not create an entry.
  records.SubmitTime(CObjectId("TRK_UNKNOWN"), 50.0f);
  EXPECT_FLOAT_EQ(records.GetBestTime(CObjectId("TRK_UNKNOWN")), -1.0f);
  EXPECT_FLOAT_EQ(records.GetBestTime(CObjectId("TRK_B")), -1.0f);
}

// The running race's statistics and the track lists, as the profile registers them.
class TrackRecordsTest : public TracksTest {
 protected:
  // The base class sets up first, because LoadTracks writes into the folder it prepares. TearDown
  // goes the other way round.
  void SetUp() override {
    TracksTest::SetUp();
    LoadTracks();
    m_Tracks.TrackRecords.Resize(2);
    m_Tracks.TrackRecords[0].Id = CObjectId("TRK_A").ToUInt64();
    // The race below is on TRK_B, the second entry, so code that took the first entry instead of
    // comparing identifiers would fail.
    m_Tracks.TrackRecords[1].Id = CObjectId("TRK_B").ToUInt64();
    // Fills the list to its limit of ten, already in order: R0 with 60 seconds up to R9 with 69.
    for (int i = 0; i < 10; ++i) Add(("R" + std::to_string(i)).c_str(), 60.0f + static_cast<float>(i));
    m_Race.Race.Track = CObjectId("TRK_B").ToUInt64();
    // The statistics module is built with two null pointers and finds both containers through this
    // registry, under these type names.
    dblib::GetStatisticsRegistry().Register("GameStats::StatsContainer", &m_Race, nullptr);
    dblib::GetStatisticsRegistry().Register("GameStats::TracksRecordStats", &m_Tracks, nullptr);
  }
  void TearDown() override {
    // The registry outlives the fixture and holds the addresses of its members, so both must be
    // taken out before the fixture is destroyed.
    dblib::GetStatisticsRegistry().Unregister(&m_Race);
    dblib::GetStatisticsRegistry().Unregister(&m_Tracks);
    TracksTest::TearDown();
  }
  // Appends to TRK_B's list without sorting, so the caller has to add the times in ascending
  // order.
  void Add(const char* name, float time) {
    GameStats::TrackRecord record;
    std::strncpy(record.PlayerName, name, GameStats::kNameChars - 1);
    record.UsedCar = CObjectId("VEH").ToUInt64();
    record.RecordTime = time;
    m_Tracks.TrackRecords[1].Records.PushBack(record);
  }
  // Reads the fixture's own container and not the registry, so it still works after a test has
  // unregistered the list.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const GameStats::TrackRecord& record : m_Tracks.TrackRecords[1].Records) names.emplace_back(record.PlayerName);
    return names;
  }

  GameStats::StatsContainer m_Race;
  GameStats::TracksRecordStats m_Tracks;
  GameStatsModule m_Stats{nullptr, nullptr};
};

TEST_F(TrackRecordsTest, ACandidateTakesItsPlaceAmongTheTenBestAndEqualTimesStandBeforeOlderOnes) {
  int position = 0;
  m_Race.Race.TrackTime.RecordTime = 62.0f;  // equal to the third best
  ASSERT_TRUE(m_Stats.GetTrackRecordPosition(position));
  // Places count from 1. R0 with 60 and R1 with 61 are faster, and the equal R2 falls behind the
  // candidate, which makes the place 3.
  EXPECT_EQ(position, 3);
  EXPECT_EQ(m_Tracks.TrackRecords[1].Records.Count(), 10) << "the question changes no list";
  m_Stats.AddTrackRecord(u"NEWCOMER");
  const std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 10u);
  // Place 3 is index 2. The eleven entries are cut back to ten, so R9 with 69 is lost and R8
  // becomes the last.
  EXPECT_EQ(names[2], "NEWCOMER");
  EXPECT_EQ(names[3], "R2") << "the old third moves down";
  EXPECT_EQ(names[9], "R8") << "the slowest dropped out";
  EXPECT_TRUE(m_Tracks.TrackRecords[0].Records.IsEmpty()) << "another track's list is left alone";
}

TEST_F(TrackRecordsTest, ATimeSlowerThanTheTenBestEntersNoListAndTheTenthIsStillAPlace) {
  int position = 0;
  m_Race.Race.TrackTime.RecordTime = 80.0f;
  EXPECT_FALSE(m_Stats.GetTrackRecordPosition(position));
  // The place is written even though the answer is false: all ten are faster than 80, which gives
  // 11, one past the list.
  EXPECT_EQ(position, 11);
  const std::vector<std::string> before = Names();
  m_Stats.AddTrackRecord(u"SLOW");
  EXPECT_EQ(Names(), before) << "added and removed again";

  m_Race.Race.TrackTime.RecordTime = 69.0f;  // equal to the tenth
  EXPECT_TRUE(m_Stats.GetTrackRecordPosition(position));
  // Nine times are below 69 and the equal R9 falls behind the candidate, so the place is 10 and
  // just counts.
  EXPECT_EQ(position, 10);
}

TEST_F(TrackRecordsTest, ALongNameIsCutAndWithoutTheContainersNothingHappens) {
  m_Race.Race.TrackTime.RecordTime = 50.0f;
  m_Stats.AddTrackRecord(u"ABCDEFGHIJKLMNOPQRSTUVWXY");
  // Of the 25 letters 18 are kept. The time of 50 beats R0's 60, so the record is at index 0.
  EXPECT_EQ(Names()[0], "ABCDEFGHIJKLMNOPQR") << "the record keeps its terminator";
  dblib::GetStatisticsRegistry().Unregister(&m_Tracks);
  // A value no place can have shows that the output is left untouched when a container is missing.
  // A time that is merely too slow does write a place, so callers must look at the returned bool
  // first.
  int position = -5;
  EXPECT_FALSE(m_Stats.GetTrackRecordPosition(position));
  EXPECT_EQ(position, -5);
  m_Stats.AddTrackRecord(u"NOBODY");
  EXPECT_EQ(Names()[0], "ABCDEFGHIJKLMNOPQR");
}

TEST(RaceStatisticsHooksTest, AWonRaceIsMarkedOnceAndAFlaggedWinChangesNothing) {
  ZEPHStats::StatsContainer container;
  // Emptied first so that the row added below is the only one and has index 0.
  container.m_oAchievementStats.m_aoRaceWonTracks.Clear();
  ZEPHStats::AchievementRaceWonStats row;
  row.m_oTrackId = CObjectId("TRK_A");
  container.m_oAchievementStats.m_aoRaceWonTracks.PushBack(row);
  GameStatsModule stats(nullptr, &container);
  // The row is listed, so only the second argument can keep the mark from being set here; the same
  // call with false sets it at the end.
  stats.OnRaceWon(CObjectId("TRK_A"), true);
  EXPECT_FALSE(container.m_oAchievementStats.m_aoRaceWonTracks[0].m_bRaceWonAchieved);
  stats.OnRaceWon(CObjectId("TRK_OTHER"), false);
  EXPECT_FALSE(container.m_oAchievementStats.m_aoRaceWonTracks[0].m_bRaceWonAchieved) << "a race not listed";
  stats.OnRaceWon(CObjectId("TRK_A"), false);
  EXPECT_TRUE(container.m_oAchievementStats.m_aoRaceWonTracks[0].m_bRaceWonAchieved);
  // Without a race, choices or results the session hooks do nothing.
  stats.ReportSessionLaps();
  stats.OnWeekendEnd();
}

// ---- the session's outcome in the profile

// The participants as the participants module would answer: "HUMAN*" are humans elsewhere, "Player0"
// is the local human, the others are computer riders.
class FakeParticipants : public IParticipantsQueryAccess {
 public:
  bool HasParticipants(IModuleHandler*) override { return true; }
  bool IsHuman(IModuleHandler*, const ParticipantId& participant) override {
    // Two participants are human but only Player0 is local, so a test can put a human who is not
    // the player ahead of the player.
    return participant.GetId() == CObjectId("Player0") || participant.GetId() == CObjectId("HUMAN_RIVAL");
  }
  bool IsLocal(IModuleHandler*, const ParticipantId& participant) override {
    return participant.GetId() == CObjectId("Player0");
  }
  CObjectId GetRiderId(IModuleHandler*, const ParticipantId& participant) override {
    // Player0's rider identifier differs from its participant identifier, while for everyone else
    // the two are the same.
    return participant.GetId() == CObjectId("Player0") ? CObjectId("PIL_ME") : participant.GetId();
  }
};

// The results module of a game mode whose race session ended with the given result.
class FakeResults : public IResultsModule {
 public:
  const ClassID& GetClassID() const override {
    // A static local gives every call the same object, so the returned reference stays valid after
    // the call.
    static const ClassID s_id("FakeResults", &IResultsModule::s_ClassID);
    return s_id;
  }
  bool IsEventRunningOrCompleted(const ClassID& id) override { return Holds(id); }
  bool IsEventCompleted(const ClassID& id) override { return Holds(id); }
  // Copies the prepared result into the caller's object, so changing one later does not change the
  // other. For an event that is not held it returns false and leaves the output alone.
  bool GetEventResult(const ClassID& id, GameData::EventResult* out) override {
    if (!Holds(id) || out == nullptr) return false;
    result.CopyTo(*out);
    return true;
  }
  bool GetSessionResult(const ClassID&, GameData::EventResult*, int) override { return false; }
  bool GenerateEventResults(const ClassID&, GameData::EventResult*, int) override { return false; }
  int GetCurrentEventIndex(const ClassID&) override { return 0; }
  int GetSessionState(const ClassID&) override { return 0; }
  int GetEventValue(const ClassID&) override { return 0; }
  void SetEventContainer(GameData::EventContainer*) override {}

  // Running, completed and having a result are one question here: the session counts as finished
  // as soon as its identifier matches.
  bool Holds(const ClassID& id) const { return id.GetId() == held; }
  // The single event the module admits to. A test puts another identifier here to make the race
  // session disappear.
  CObjectId held = GameData::ContainerClass::BaseQuickRaceContainer.GetId();
  GameData::EventResult result;
};

class SessionStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The access is global to the process, so TearDown sets it back to null; otherwise later tests
    // would ask a destroyed object.
    SetParticipantsQueryAccess(&m_Participants);
    m_Mode.AddModule(&m_InRace);
    m_Mode.AddModule(&m_Results);
  }
  void TearDown() override {
    // The modules are declared after m_Mode and so are destroyed before it. Removing them here
    // keeps the controller from holding pointers to them at that moment.
    m_Mode.RemoveModule(&m_InRace);
    m_Mode.RemoveModule(&m_Results);
    SetParticipantsQueryAccess(nullptr);
  }
  // The race's classification, first to last; returns the player's item.
  GameData::QuickRaceItemResults* Classify(const std::vector<const char*>& order) {
    // Sizes the result before the riders are added. Riders are added in finishing order, so item i
    // belongs to order[i]. The returned pointer leads into m_Results.result and should not be used
    // after the next Classify; it is null when Player0 is not in the order.
    m_Results.result.InitQuickRaceResults(static_cast<int>(order.size()));
    GameData::QuickRaceItemResults* player = nullptr;
    for (size_t i = 0; i < order.size(); ++i) {
      m_Results.result.AddParticipant(ParticipantId(CObjectId(order[i])));
      auto* item = m_Results.result.GetQuickRaceItemResults(static_cast<int>(i));
      // Every rider starts with a valid time, so a test changes only the flags it is about.
      item->IsTimeValid = true;
      // The names are plain character pointers, and == would compare their addresses instead of
      // their text.
      if (std::strcmp(order[i], "Player0") == 0) player = item;
    }
    return player;
  }

  FakeParticipants m_Participants;
  CMacroController m_Mode{nullptr};
  InRaceResultsModule m_InRace;
  FakeResults m_Results;
  GameData::MyZEProfileData m_Data;
  MyZEProfileModule m_Profile{&m_Data};
};

TEST_F(SessionStatsTest, ThePlayersPlaceCountsTheRidersBehindAndTheComputerRidersAhead) {
  Classify({"AI_1", "HUMAN_RIVAL", "Player0", "AI_4", "AI_5", "AI_6", "AI_7", "AI_8"});
  m_Profile.CollectSessionStats(CObjectId("QUICK_RACE"), &m_Mode);
  const GameData::XPStats& stats = *m_Profile.GetXPStats();
  EXPECT_EQ(*m_Profile.GetContextId(), CObjectId("QUICK_RACE"));
  EXPECT_EQ(stats.Position, 3);
  // Everyone behind counts, human or not: eight riders less place 3 leaves 5. AINumber looks the
  // other way, at the computer riders ahead, and finds only AI_1.
  EXPECT_EQ(stats.BeatenOpponents, 5);
  EXPECT_EQ(stats.AINumber, 1) << "the human rival ahead is no computer rider";
  EXPECT_TRUE(stats.IsTimeValid);
  EXPECT_TRUE(stats.IsPositionValid);
  EXPECT_FALSE(stats.IsChampionshipEnded);
  // -1 says that there is no championship place, as the context is a single race.
  EXPECT_EQ(stats.ChampionshipPosition, -1);
  EXPECT_EQ(stats.LapNum, 0);
}

TEST_F(SessionStatsTest, TheFlagsOfARetiredOrDisqualifiedPlayerFollowTheContext) {
  struct Case {
    bool timeValid, retired, blackFlag;
    const char* context;
    bool nc, ns, ds, positionValid;
  };
  // The three outcome flags exclude one another. A black flag outranks retirement, as the fourth
  // row shows with both set and only ds expected. Without a black flag, an invalid time means nc
  // for a retired rider and ns for one who did not retire.
  const Case cases[] = {
      {true, false, false, "QUICK_RACE", false, false, false, true},
      {false, true, false, "QUICK_RACE", true, false, false, false},         // not classified
      {false, false, false, "QUICK_RACE", false, true, false, false},        // not started
      {true, true, true, "QUICK_RACE", false, false, true, false},           // disqualified
      {true, true, true, "ONLINE_QUICK_RACE", false, false, true, true},     // online keeps the place
  };
  for (const Case& c : cases) {
    // Classifies anew for each row, so no flag set for one case is left over in the next.
    GameData::QuickRaceItemResults* player = Classify({"AI_1", "Player0", "AI_3"});
    player->IsTimeValid = c.timeValid;
    player->Retired = c.retired;
    player->BlackFlag = c.blackFlag;
    m_Profile.CollectSessionStats(CObjectId(c.context), &m_Mode);
    const GameData::XPStats& stats = *m_Profile.GetXPStats();
    // The trace lasts until the end of the loop body and names the row in the message of each
    // check that fails.
    SCOPED_TRACE(std::string(c.context) + (c.retired ? " retired" : "") + (c.blackFlag ? " black flag" : ""));
    EXPECT_EQ(stats.IsNC, c.nc);
    EXPECT_EQ(stats.IsNS, c.ns);
    EXPECT_EQ(stats.IsDS, c.ds);
    EXPECT_EQ(stats.IsPositionValid, c.positionValid);
    // The place itself is kept even when it is not valid, so code that uses Position must look at
    // IsPositionValid as well.
    EXPECT_EQ(stats.Position, 2);
  }
}

TEST_F(SessionStatsTest, WithoutTheSessionOrTheParticipantsThePlaceStaysUnknown) {
  Classify({"AI_1", "Player0"});
  // The results module is still there but no longer admits to the quick race, so the profile finds
  // no session to read.
  m_Results.held = GameData::ContainerClass::ChampionshipContainer.GetId();  // no race session
  m_Profile.CollectSessionStats(CObjectId("QUICK_RACE"), &m_Mode);
  EXPECT_EQ(m_Profile.GetXPStats()->Position, -1);
  m_Results.held = GameData::ContainerClass::BaseQuickRaceContainer.GetId();
  // Now the session is back and the participants are missing. Either one alone is enough to leave
  // the place at -1.
  SetParticipantsQueryAccess(nullptr);
  m_Profile.CollectSessionStats(CObjectId("QUICK_RACE"), &m_Mode);
  EXPECT_EQ(m_Profile.GetXPStats()->Position, -1);
  // A result without the player: first place, everyone else beaten.
  SetParticipantsQueryAccess(&m_Participants);
  Classify({"AI_1", "AI_2", "AI_3"});
  m_Profile.CollectSessionStats(CObjectId("QUICK_RACE"), &m_Mode);
  EXPECT_EQ(m_Profile.GetXPStats()->Position, 1);
  // With the player taken as first, the three riders listed less place 1 give 2 beaten.
  EXPECT_EQ(m_Profile.GetXPStats()->BeatenOpponents, 2);
}

// The participants module answers the profile's and statistics' questions about the race's riders
// while it lives: through the asking handler's chain, else (the main menu's modules, older than the
// game mode) the newest module's list.
TEST(ParticipantsQueriesTest, TheParticipantsModuleAnswersTheQueriesWhileItLives) {
  // The checks need a clean start: a participants module left alive by another test would already
  // be answering here.
  ASSERT_EQ(GetParticipantsQueryAccess(), nullptr);
  GameData::ParticipantsList list(4);
  GameData::Participant* player = list.AddParticipant(ParticipantId(CObjectId("Player0")));
  GameData::Participant* rider = list.AddParticipant(ParticipantId(CObjectId("PIL_04")));
  ASSERT_NE(player, nullptr);
  ASSERT_NE(rider, nullptr);
  player->AddFlagBits(ParticipantsModule::kHumanFlag);
  // The rider has a flag set as well, so the check further down fails if any flag at all were
  // taken to mean human.
  rider->AddFlagBits(0x02);
  CMacroController menu{nullptr};
  {
    // The inner scope ends the module's life before the last check. The module is declared after
    // the controller and goes first, so it is removed from the controller by hand.
    CMacroController mode{nullptr};
    ParticipantsModule participants;
    participants.SetParticipantsList(&list);
    mode.AddModule(&participants);
    IParticipantsQueryAccess* access = GetParticipantsQueryAccess();
    ASSERT_NE(access, nullptr);
    // Both handlers must get the same answers. The mode finds the module in its own list; the menu
    // has no modules and gets its answers from the newest participants module.
    for (IModuleHandler* handler : {static_cast<IModuleHandler*>(&mode), static_cast<IModuleHandler*>(&menu)}) {
      EXPECT_TRUE(access->HasParticipants(handler));
      EXPECT_TRUE(access->IsHuman(handler, ParticipantId(CObjectId("Player0"))));
      EXPECT_TRUE(access->IsLocal(handler, ParticipantId(CObjectId("Player0"))));
      EXPECT_FALSE(access->IsHuman(handler, ParticipantId(CObjectId("PIL_04"))));
      // A participant missing from the list is answered with false, like one without the human
      // flag.
      EXPECT_FALSE(access->IsHuman(handler, ParticipantId(CObjectId("NOBODY"))));
    }
    mode.RemoveModule(&participants);
  }
  EXPECT_EQ(GetParticipantsQueryAccess(), nullptr) << "no answer outlives the modules";
}

// ---- an award across a level boundary

struct Heard {
  int count = 0;
  void On() { ++count; }
};

class LevelUpTest : public dbtest::DbFolderTest {};

TEST_F(LevelUpTest, ExperienceAcrossALevelRaisesItOnceAndUnlocksWhatTheLevelOpens) {
  WriteTable("Data/DB/MyZE/DB_XPLevels.xml", R"(<XPLevel><Level>1</Level><XP>0</XP></XPLevel>
      <XPLevel><Level>2</Level><XP>150</XP></XPLevel><XPLevel><Level>3</Level><XP>400</XP></XPLevel>)");
  // The picture has a condition on the level, unlike the helmet in the other profile tests, so the
  // level has to be raised before the picture can be unlocked.
  WriteTable("Data/DB/MyZE/DB_UnlockablePictures.xml", R"(<Item Key="PIC_LEVEL2"><Type>Picture</Type>
      <QueryCondition Query="MyZE/Level" Comparison="greater_or_equal" Operand="2"/></Item>)");
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::Load();
  GameData::MyZEProfileData data;
  // The condition's query starts with "MyZE", the name the profile data is entered under here,
  // which lets the condition read the level of this very object.
  ASSERT_TRUE(KIV::MetadataRegistry::AddEntry("MyZE", &data, GameData::MyZEProfileData::GetMetadata()));
  MyZEProfileModule profile(&data);
  Heard unlocked;
  RegistryMethodHandler<Heard, void> handler;
  handler.Bind(&unlocked, &Heard::On);
  handler.Subscribe("MyZE/ItemUnlocked");

  profile.AddExperience(100);
  // 100 points are below the 150 of level 2, so the condition does not hold yet.
  EXPECT_EQ(profile.GetLevel(), 1);
  EXPECT_FALSE(profile.IsItemUnlocked(CObjectId("PIC_LEVEL2")));
  profile.AddExperience(100);
  // 100 + 100 = 200 lies between 150 and 400, which is level 2. The picture unlocks in the same
  // call, so its condition is evaluated after the points are credited.
  EXPECT_EQ(profile.GetLevel(), 2);
  EXPECT_TRUE(profile.IsItemUnlocked(CObjectId("PIC_LEVEL2")));
  EXPECT_TRUE(profile.IsItemNew(CObjectId("PIC_LEVEL2")));
  EXPECT_EQ(profile.GetExperienceBeforeAward(), 200);
  profile.AddExperience(10);
  // 210 points stay below 400. The condition still holds, but the picture is already unlocked and
  // the event is not raised again.
  EXPECT_EQ(profile.GetLevel(), 2);
  EXPECT_EQ(unlocked.count, 1) << "an item is unlocked once";
  KIV::CGrowableArray<CObjectId> fresh;
  profile.CollectUnnotifiedUnlocks(fresh);
  ASSERT_EQ(fresh.Count(), 1);
  profile.MarkUnlockedNotified();
  profile.CollectUnnotifiedUnlocks(fresh);
  EXPECT_EQ(fresh.Count(), 0);
  // The registry holds the address of a local object, so the entry must go before the function
  // returns.
  KIV::MetadataRegistry::RemoveEntry("MyZE");
}

// ---- the online in-race results over an event tree

class TreeNode : public GameData::EventContainer {
 public:
  // Keeps a reference to the identifier and no copy, so the identifier must outlive the node. The
  // tests pass the shared ContainerClass objects.
  explicit TreeNode(const ClassID& id) : EventContainer(0), m_Id(id) {}
  const ClassID& GetClassID() const override { return m_Id; }
  bool IsInstantiable() const override { return true; }
  bool IsCompleted() const override { return false; }

 private:
  const ClassID& m_Id;
};

TEST(OnlineInRaceResultsTest, TheTreeAnswersByOneDescentAndAnAbsentRaceGivesTheFallback) {
  // Declared leaves first: a container going away releases its sub-events, which must still be there.
  GameData::EventResult raceResult;
  TreeNode race(GameData::ContainerClass::OnlineQuickRaceContainer);
  TreeNode weekend(GameData::ContainerClass::WeekendContainer);
  TreeNode championship(GameData::ContainerClass::ChampionshipContainer);
  // Builds a chain of three: the championship has the weekend in progress, and the weekend has the
  // race as its ended event. The race is reached only by going down both kinds of branch.
  championship.EventInProgress = &weekend;
  weekend.EventEnded = &race;
  race.CurrentEvent = 4;
  race.CurrentState = GameData::FSM_END;
  raceResult.InitQuickRaceResults(2);
  raceResult.AddParticipant(ParticipantId(CObjectId("AI_1")));
  raceResult.AddParticipant(ParticipantId(CObjectId("Player0")));
  race.Results = &raceResult;

  OnlineInRaceResultsModule online;
  // -1 also stands for "not found", so a missing tree and a tree without the event give the same
  // answer.
  EXPECT_EQ(online.GetSessionCount(GameData::ContainerClass::OnlineQuickRaceContainer), -1) << "no tree yet";
  EXPECT_FALSE(online.FindSession(GameData::ContainerClass::WeekendContainer, true));
  online.SetEventContainer(&championship);
  EXPECT_TRUE(online.FindSession(GameData::ContainerClass::WeekendContainer, false));
  EXPECT_TRUE(online.HoldsEvent(GameData::ContainerClass::OnlineQuickRaceContainer, true)) << "found in the ended branch";
  // The count is the race node's own CurrentEvent, set to 4 above, and not a number of nodes.
  EXPECT_EQ(online.GetSessionCount(GameData::ContainerClass::OnlineQuickRaceContainer), 4);
  EXPECT_EQ(online.GetSessionState(GameData::ContainerClass::OnlineQuickRaceContainer),
            static_cast<int>(GameData::FSM_END));
  EXPECT_EQ(online.GetSessionCount(GameData::ContainerClass::TimeAttackContainer), -1);
  // Places count from 0 here: Player0 was added second and gets 1. The profile's Position counts
  // from 1 and would be 2.
  EXPECT_EQ(online.GetParticipantPosition(GameData::ContainerClass::OnlineQuickRaceContainer,
                                          ParticipantId(CObjectId("Player0"))),
            1);
  EXPECT_EQ(online.GetParticipantPosition(GameData::ContainerClass::TimeAttackContainer,
                                          ParticipantId(CObjectId("Player0"))),
            -1);

  GameData::EventResult out;
  online.FillResult(GameData::ContainerClass::OnlineQuickRaceContainer, &out, true);
  EXPECT_EQ(out.GetUsedCount(), 2);
  GameData::EventResult fallback;
  fallback.InitQuickRaceResults(1);
  fallback.AddParticipant(ParticipantId(CObjectId("SOLO")));
  online.SetFallbackResult(&fallback);
  // The same output object is used again: its two riders are replaced by the fallback's one, not
  // added to.
  online.FillResult(GameData::ContainerClass::Race1Container, &out, true);
  ASSERT_EQ(out.GetUsedCount(), 1) << "a race the tree lacks answers with the fallback";
  EXPECT_EQ(out.GetItem(0)->GetParticipant().GetId(), CObjectId("SOLO"));
  online.DropWorkingCopy();
  // A new object that has never been filled, so a used count of 0 shows that nothing was written
  // to it.
  GameData::EventResult untouched;
  online.FillResult(GameData::ContainerClass::Race1Container, &untouched, true);
  EXPECT_EQ(untouched.GetUsedCount(), 0) << "the reset forgot the fallback";
  // The result is a local object that the race only points at, so it is detached before the nodes
  // are destroyed and release what they hold.
  race.Results = nullptr;
}

}  // namespace records_modules_tests

// The online race modes set up from a match's settings: the session info, choice and race options
// they spread over, and the AI riders that fill the session from the sample rosters (named by the
// game's own text dictionary).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/online/OLChampionshipGameModeConf.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLQuickRaceGameModeConf.h"
#include "gamedata/online/OLSprintSeasonGameModeConf.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamedata/tests/OnlinePlayerDataTests.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "genericlib/text/ZL_ZTextDictionaryList.h"

namespace online_setup_tests {

using GameData::OLGameModeConf;
using GameData::OLQuickRaceGameModeConf;

// Fixture for set-ups that need rider names as well as the sample database. It puts its own text
// manager in the global TextLib slot for the length of one test, so a mode's Setup can build names
// such as "Vell (AI)" from the copied dictionary. The tests hand `options` to a mode, run Setup,
// and then read the outcome from the session info, the race options and the participants list.
class OnlineSessionSetupTest : public gdtest::SampleDbTest {
 protected:
  // The extra entry is marked fixed because a not-fixed one is passed over, as PIL_06 is. It ends
  // up in the MX2 roster: the MX1 field expected below has no PIL_GHOST, while the MX2 one ends
  // with it.
  void EditDatabase() override {
    // A roster entry whose rider the database does not have.
    InsertBeforeClose("DB_Rosters.xml", "</Roster>", "    <RosterItem Pilot_Key=\"PIL_GHOST\" Fixed_Val=\"yes\"/>\n");
  }
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    namespace fs = std::filesystem;
    // The target is a relative path, so the copy lands in whatever directory is current once the
    // base set-up has run. With default options copy_file fails if the target already exists, so
    // each test needs a folder without Game.ztd.
    fs::copy_file(fs::path(ZEPH_STAGED_TEXTS) / "Game.ztd", "Game.ztd");
    m_list.AddDictionary("Game.ztd");
    // The previous manager has to be read before it is replaced, or TearDown would have nothing to
    // put back.
    m_saved = TextLib::GetTextsManager();
    TextLib::SetTextsManager(&m_texts);
  }
  void TearDown() override {
    // The global pointer goes back first. m_texts is a member and dies with the fixture, so
    // leaving it installed would give later tests a dangling manager, and lookups made after
    // UnloadAll would go through an emptied list.
    TextLib::SetTextsManager(m_saved);
    m_list.UnloadAll();
    gdtest::SampleDbTest::TearDown();
  }

  // The AI riders of the list, in list order, by rider.
  static std::vector<std::string> AIRiders(const GameData::ParticipantsList& list) {
    std::vector<std::string> riders;
    for (int i = 0; i < list.GetUsed(); ++i) {
      const GameData::Participant* participant = list.GetParticipant(i);
      // Human players are skipped here, so a player who picked PIL_01 does not show up as a second
      // PIL_01.
      if (!participant->HasAllFlagBits(OLGameModeConf::kFlagAI)) continue;
      // Ids are matched by building the candidate names and comparing, 7 giving "PIL_07" and 12
      // giving "PIL_12". A rider outside PIL_01 to PIL_30 and PIL_GHOST would be left out of the
      // result without any failure, so widen the range if the sample rosters grow past it.
      for (int n = 1; n <= 30; ++n) {
        const std::string name = (n < 10 ? "PIL_0" : "PIL_") + std::to_string(n);
        if (participant->GetId() == ParticipantId(CObjectId(name.c_str()))) riders.push_back(name);
      }
      if (participant->GetId() == ParticipantId(CObjectId("PIL_GHOST"))) riders.push_back("PIL_GHOST");
    }
    return riders;
  }
  static int Players(const GameData::ParticipantsList& list) {
    int players = 0;
    // The flag test counts as 0 or 1, so the sum is the number of participants carrying the human
    // flag.
    for (int i = 0; i < list.GetUsed(); ++i) players += list.GetParticipant(i)->HasAllFlagBits(OLGameModeConf::kFlagHuman);
    return players;
  }
  // Takes the track of the weekend at index 0, so a test can expect the set-up to arrive back at
  // that same weekend from the track alone.
  static CObjectId FirstTrack() { return DB::GetWeekendTrackId(DB::GetWeekendAt(0)->m_Key); }

  // Shared with the mode through m_pRaceOptions, which points here rather than to a copy. Values
  // written by one Setup stay for the next one in the same test, also when a loop makes a new mode
  // object.
  GameData::RaceOptions options;

 private:
  // Declared ahead of m_texts, which keeps its address: members are destroyed in reverse order, so
  // the list outlives the manager that reads from it.
  CZL_ZTextDictionaryList m_list;
  DefaultTextsManager m_texts{&m_list};
  TextsManager* m_saved = nullptr;
};

// Twelve riders in roster order. The gap at PIL_06 is made up by going on to PIL_13, so a
// passed-over entry does not cost a place in the field.
const std::vector<std::string> kMX1Field = {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_07",
                                            "PIL_08", "PIL_09", "PIL_10", "PIL_11", "PIL_12", "PIL_13"};

TEST_F(OnlineSessionSetupTest, AQuickRaceTakesTheMatchsSettingsAndTheRostersFirstTwelveRiders) {
  OLQuickRaceGameModeConf conf;
  conf.m_pRaceOptions = &options;
  // The players pick PIL_01 and PIL_02, which are also the first two AI riders. Both stay in the
  // AI field, because a player is identified by the player number (0x9001) and an AI rider by the
  // rider's key.
  conf.AddPlayer(oltest::MakePlayer(0x9001, u"Host", "PIL_01", true));
  conf.AddPlayer(oltest::MakePlayer(0x9002, u"Guest", "PIL_02"));
  const CObjectId track = FirstTrack();
  // The 4 is the lap count. Of the two flags, the first turns qualifying on and the second sets
  // collisions, as the checks on the session info and the options show.
  conf.Setup(GameDataIds::kMX1, track, CObjectId("Online_Qualifying"), 4, CObjectId("AI_HARD"), CObjectId("SIM_PRO"),
             true, false, CObjectId("Voting"));

  const GameData::OLSessionInfo& info = *conf.GetSessionInfo();
  EXPECT_TRUE(info.IsQualifyingEnabled());
  EXPECT_TRUE(info.IsAiEnabled());
  EXPECT_EQ(info.GetMaxPlayers(), 12);
  EXPECT_EQ(info.GetCategoryId(), GameDataIds::kMX1);
  EXPECT_EQ(info.GetTrackId(), track);
  // The match names a track and no weekend; the weekend is found from the track.
  EXPECT_EQ(conf.GetPlayerChoice()->WeekendId, DB::GetWeekendAt(0)->m_Key);
  EXPECT_EQ(info.GetCurrentWeekendSessionId(), CObjectId("Online_Qualifying"));
  EXPECT_EQ(info.SimulationLevelId, CObjectId("SIM_PRO"));
  EXPECT_EQ(info.TrackSelectionPolicyId, CObjectId("Voting"));
  EXPECT_EQ(options.WeekendSession, CObjectId("SESSION_SET_ONLINE_QUALIFY_AND_RACE"));
  EXPECT_EQ(options.GetLapsCount(), 4);
  EXPECT_TRUE(options.IsForcingLaps());
  EXPECT_EQ(options.AiDifficulty, 2) << "AI_HARD's value";
  EXPECT_FALSE(options.CollisionsEnabled);

  // The roster's not-fixed PIL_06 is passed over, as an offline weekend does.
  GameData::ParticipantsList& list = *conf.GetParticipantsList();
  EXPECT_EQ(AIRiders(list), kMX1Field);
  EXPECT_EQ(Players(list), 2);
  const GameData::Participant* first = list.FindParticipant(ParticipantId(CObjectId("PIL_01")));
  ASSERT_NE(first, nullptr);
  // Compared for equality, not bit by bit, so an additional flag on an AI rider would also fail
  // here.
  EXPECT_EQ(first->flags, OLGameModeConf::kFlagAI | OLGameModeConf::kFlagNotLocal);
  const ONLINE::PlayerDataRef& record = first->FindAddOn<ONLINE::OLPlayerDataAddOn>()->GetPlayerData();
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->NameOmitted);
  EXPECT_EQ(record->PilotId, CObjectId("PIL_01"));
  // An AI rider has no online account number, so the rider id in its 64-bit form serves as the
  // record's key.
  EXPECT_EQ(record->Key, CObjectId("PIL_01").ToUInt64());
  EXPECT_EQ(std::u16string(record->Name.c_str()), u"Vell (AI)");
  const auto* shown = first->FindAddOn<GameData::OLParticipantInfoAddOn>();
  // Compares addresses: both add-ons must refer to one record, so that a change made through one
  // is seen through the other.
  EXPECT_EQ(shown->GetPlayerData().Get(), record.Get());
  EXPECT_EQ(shown->HasLeft, 0);

  // The same match again adds nobody.
  conf.Setup(GameDataIds::kMX1, track, CObjectId("Online_Qualifying"), 4, CObjectId("AI_HARD"), CObjectId("SIM_PRO"),
             true, false, CObjectId("Voting"));
  // Twelve AI riders and two players. Filling the list a second time without matching the riders
  // already there would give 26.
  EXPECT_EQ(list.GetUsed(), 14);
}

// The weekend a quick race's set-up chooses runs the sessions of the sample database: the
// qualifying first when the match asks for one, else the race straight away.
TEST_F(OnlineSessionSetupTest, AQuickRacesWeekendFindsItsSessionsWithAndWithoutQualifying) {
  struct Case {
    bool qualifying;
    std::vector<CObjectId> sessions;
  };
  const CObjectId qualify("Online_Qualifying"), race("Online_Race");
  for (const Case& c : {Case{true, {qualify, race}}, Case{false, {race}}}) {
    SCOPED_TRACE(c.qualifying ? "qualifying and race" : "race only");
    OLQuickRaceGameModeConf conf;
    conf.m_pRaceOptions = &options;
    conf.AddPlayer(oltest::MakePlayer(0x9001, u"Host", "PIL_01", true));
    // The session id and the qualifying flag are chosen together, so the match starts in a session
    // that its own session set contains.
    conf.Setup(GameDataIds::kMX1, FirstTrack(), c.qualifying ? qualify : race, 3, CObjectId("AI_EASY"), CObjectId(),
               c.qualifying, true, CObjectId());
    KIV::CGrowableArray<CObjectId> enabled;
    // Joins the two halves of the set-up: the session sequence comes from the player choice and
    // the set that enables sessions comes from the race options. If they did not fit together, the
    // list would be empty or short.
    GameData::GetEnabledWeekendSessions(enabled, conf.GetPlayerChoice()->WeekendSessionSequenceId, options.WeekendSession);
    EXPECT_EQ(std::vector<CObjectId>(enabled.begin(), enabled.end()), c.sessions);
    for (const CObjectId& session : c.sessions) {
      const DB::WeekendSession* record = DB::FindWeekendSession(session);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(DB::IsARaceSession(session), session == race);
    }

    // The first event of the weekend is the first enabled session, the player and the AI riders in it.
    conf.PrepareNextEvent();
    // Has to stop the test when null, since the next lines dereference the event.
    ASSERT_NE(conf.m_pCurrentRaceEvent, nullptr) << "no session to run";
    EXPECT_NE(conf.m_pCurrentRaceEvent->FindVehicleConfiguration(ParticipantId(0x9001)), nullptr);
    EXPECT_NE(conf.m_pCurrentRaceEvent->FindVehicleConfiguration(ParticipantId(CObjectId("PIL_02"))), nullptr);
    // The two states exclude each other for the first event: with qualifying it is the qualifying
    // run, without it the race itself.
    EXPECT_EQ(conf.IsUniqueQualifyingRunning(), c.qualifying);
    EXPECT_EQ(conf.IsQuickRaceRunning(), !c.qualifying);
  }
}

TEST_F(OnlineSessionSetupTest, ANewClassOrNoAIChangesTheFieldAndKeepsThePlayers) {
  OLQuickRaceGameModeConf conf;
  conf.m_pRaceOptions = &options;
  conf.AddPlayer(oltest::MakePlayer(0x9001, u"Host", "PIL_01", true));
  const CObjectId track = FirstTrack();
  conf.Setup(GameDataIds::kMX1, track, CObjectId(), 3, CObjectId("AI_EASY"), CObjectId(), false, true, CObjectId());
  EXPECT_EQ(options.WeekendSession, CObjectId("SESSION_SET_ONLINE_RACE"));
  // The size is checked before the class changes, so the MX2 result below is known to replace a
  // full field of twelve and not to fill an empty one.
  ASSERT_EQ(AIRiders(*conf.GetParticipantsList()).size(), 12u);

  // MX2's roster has five riders, one of them unknown to the rider table: all race, the unknown one
  // without a name; no MX1 rider stays.
  conf.Setup(GameDataIds::kMX2, track, CObjectId(), 3, CObjectId("AI_EASY"), CObjectId(), false, true, CObjectId());
  // This reference is used again after later Setup calls, so it relies on the mode refilling the
  // same list object instead of making a new one.
  GameData::ParticipantsList& list = *conf.GetParticipantsList();
  EXPECT_EQ(AIRiders(list), (std::vector<std::string>{"PIL_21", "PIL_22", "PIL_23", "PIL_27", "PIL_GHOST"}));
  EXPECT_EQ(Players(list), 1);
  const GameData::Participant* ghost = list.FindParticipant(ParticipantId(CObjectId("PIL_GHOST")));
  ASSERT_NE(ghost, nullptr);
  // The rider still gets a player record although no name can be looked up; the name in it is just
  // empty.
  EXPECT_EQ(ghost->FindAddOn<ONLINE::OLPlayerDataAddOn>()->GetPlayerData()->Name.Length(), 0);
  EXPECT_EQ(std::u16string(list.FindParticipant(ParticipantId(CObjectId("PIL_21")))
                               ->FindAddOn<ONLINE::OLPlayerDataAddOn>()
                               ->GetPlayerData()
                               ->Name.c_str()),
            u"Marrow (AI)");

  // No AI difficulty: no AI riders at all. A match without a race length (all ones) or with none
  // keeps the laps the race options had.
  conf.Setup(GameDataIds::kMX2, track, CObjectId(), -1, CObjectId(), CObjectId(), false, true, CObjectId());
  EXPECT_EQ(options.GetLapsCount(), 3);
  conf.Setup(GameDataIds::kMX2, track, CObjectId(), 0, CObjectId(), CObjectId(), false, true, CObjectId());
  EXPECT_EQ(options.GetLapsCount(), 3);
  EXPECT_FALSE(conf.GetSessionInfo()->IsAiEnabled());
  EXPECT_TRUE(AIRiders(list).empty());
  // The host, added before the first Setup, is the one participant left after four set-ups.
  EXPECT_EQ(list.GetUsed(), 1);
}

TEST_F(OnlineSessionSetupTest, AChampionshipKeepsItsRaceCountWithinTheGrandsPrixItCanHold) {
  // The count is held between 1 and 22. It is unsigned, so 0xffffffff is a very large number, not
  // minus one, and ends at the upper bound, whereas 0 is raised to 1.
  const struct {
    KIV::uint32 asked, kept;
  } cases[] = {{5, 5}, {0, 1}, {23, 22}, {0xffffffffu, 22}};
  for (const auto& c : cases) {
    GameData::OLChampionshipGameModeConf conf;
    conf.m_pRaceOptions = &options;
    conf.Setup(GameDataIds::kMX1, FirstTrack(), CObjectId(), c.asked, 5, 2, CObjectId("AI_MEDIUM"), CObjectId(), false,
               true, CObjectId("Random"), false);
    // The kept count must agree in three places: the mode, the championship container's
    // configuration and the session info. The last returns it signed, hence the cast.
    EXPECT_EQ(conf.m_uRaceCount, c.kept) << c.asked;
    EXPECT_EQ(conf.m_oChampionshipContainerConfig.GetWeekendCount(), c.kept) << c.asked;
    EXPECT_EQ(conf.GetSessionInfo()->GetRaceCount(), static_cast<KIV::int32>(c.kept)) << c.asked;
    // The 2 passed to Setup comes back unchanged whatever the race count was limited to.
    EXPECT_EQ(conf.GetSessionInfo()->GetCurrentRace(), 2);
    EXPECT_EQ(AIRiders(*conf.GetParticipantsList()), kMX1Field);
  }
}

TEST_F(OnlineSessionSetupTest, ASprintSeasonRacesItsDivisionsClassAlwaysWithAIAndThreeLaps) {
  GameData::OLSprintSeasonGameModeConf conf;
  conf.m_pRaceOptions = &options;
  // Switched off beforehand so that finding it on afterwards proves that Setup wrote the option.
  options.CollisionsEnabled = false;
  // Division 1 is the sample's MX1 division, on medium AI.
  conf.Setup(1, FirstTrack());
  const GameData::OLSessionInfo& info = *conf.GetSessionInfo();
  EXPECT_EQ(info.GetCategoryId(), GameDataIds::kMX1);
  EXPECT_TRUE(info.IsAiEnabled());
  EXPECT_FALSE(info.IsQualifyingEnabled());
  EXPECT_EQ(info.GetCurrentWeekendSessionId(), CObjectId("Online_Race"));
  EXPECT_EQ(info.SimulationLevelId, CObjectId("OL_SIMULATION_FREE"));
  EXPECT_EQ(info.TrackSelectionPolicyId, CObjectId("Random"));
  EXPECT_EQ(options.WeekendSession, CObjectId("SESSION_SET_ONLINE_RACE"));
  EXPECT_EQ(options.GetLapsCount(), 3);
  EXPECT_TRUE(options.CollisionsEnabled);
  EXPECT_EQ(options.AiDifficulty, 1);
  EXPECT_EQ(AIRiders(*conf.GetParticipantsList()), kMX1Field) << "the \"Online_Season\" roster of MX1";

  // A division the database lacks: no class, so no roster and no AI riders.
  conf.Setup(9, FirstTrack());
  // The second Setup runs on the same mode, so the twelve riders of division 1 must be removed,
  // not merely left unadded.
  EXPECT_TRUE(conf.GetSessionInfo()->GetCategoryId().IsEmpty());
  EXPECT_TRUE(AIRiders(*conf.GetParticipantsList()).empty());
}

}  // namespace online_setup_tests

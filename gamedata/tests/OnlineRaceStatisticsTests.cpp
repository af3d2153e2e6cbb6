// The player's online statistics after an online quick race or championship race: what his places
// count (wins, races, pole positions, players beaten, best laps) and the events that tell the game a
// grand prix or a championship is over. Each race is run through the sample database's online weekend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/stats/ZEPHStats.h"
#include "db/RaceLookups.h"
#include "db/records/WeekendRecords.h"
#include "db/statistics/StatisticsRegistry.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/online/OLChampionshipGameModeConf.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLQuickRaceGameModeConf.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/OnlinePlayerDataTests.h"
#include "gamedata/tests/SampleDbTest.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"

namespace online_race_statistics_tests {

using GameData::EventContainer;
using GameData::QuickRaceItemResults;

// kLocal is the player whose statistics the tests read; the other two are the guests he can beat.
constexpr KIV::uint64 kLocal = 0x9001, kGuest = 0x9002, kOther = 0x9003;

// How often each end event was raised.
class EndEvents {
 public:
  // Each handler subscribes to its event by name and is then bound to a method of this object.
  EndEvents() {
    m_GrandPrix.Subscribe("Online/GranPrixComplete");
    m_GrandPrix.Bind(this, &EndEvents::OnGrandPrix);
    m_Championship.Subscribe("Online/ChampionshipComplete");
    m_Championship.Bind(this, &EndEvents::OnChampionship);
  }
  // The handlers are bound to this object, so they leave before it is destroyed. The tests make a
  // new EndEvents for each case, and a handler left behind would be called on an object that no
  // longer exists.
  ~EndEvents() {
    m_GrandPrix.Leave();
    m_Championship.Leave();
  }
  int grandPrix = 0, championship = 0;

 private:
  void OnGrandPrix() { ++grandPrix; }
  void OnChampionship() { ++championship; }
  RegistryMethodHandler<EndEvents, void> m_GrandPrix, m_Championship;
};

// Puts its own statistics container in the registry, where the game modes look for it, so a test
// can reset the counters before a race and read them after it. The order within a case is fixed:
// AddPlayers, Setup, PrepareNextEvent, RideRace, then OnEventFinished, which does the counting.
class OnlineRaceStatisticsTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    // The registry gets the address of the fixture's own member, so what the game modes count is
    // what Online() returns.
    dblib::GetStatisticsRegistry().Register(ZEPHStats::kStatsContainerName, &stats, ZEPHStats::StatsContainer::GetMetadata());
  }
  void TearDown() override {
    // Taken out before the base class tears down and before the fixture goes, or the registry
    // would keep a pointer to a destroyed container.
    dblib::GetStatisticsRegistry().Unregister(&stats);
    gdtest::SampleDbTest::TearDown();
  }
  // Three players (the local one, two guests) and the AI riders, as the host sets the session up.
  template <class Conf>
  void AddPlayers(Conf& conf) {
    // The options belong to the fixture and so outlive every configuration that points to them.
    conf.m_pRaceOptions = &options;
    conf.AddPlayer(oltest::MakePlayer(kLocal, u"Host", "PIL_01", true));
    conf.AddPlayer(oltest::MakePlayer(kGuest, u"Guest", "PIL_02"));
    conf.AddPlayer(oltest::MakePlayer(kOther, u"Other", "PIL_03"));
    conf.SetLocalParticipantId(ParticipantId(kLocal));  // as the session's game-mode module tells it
  }
  // The race session in progress, ridden: the riders of `order` finish in that order, a valid
  // best lap each unless `bestLaps` is false for the local player; the rest do not finish.
  static void RideRace(EventContainer* root, const std::vector<KIV::uint64>& order, bool localBestLap = true) {
    // The race container and its results exist once PrepareNextEvent has run, so this is called
    // after it. A failed assertion in here ends only this function, not the test that called it.
    EventContainer* race = GameData::FindOnlineContainer(root, GameData::ContainerClass::BaseQuickRaceContainer);
    ASSERT_NE(race, nullptr);
    ASSERT_NE(race->Results, nullptr);
    for (size_t i = 0; i < order.size(); ++i) {
      // The lookup yields a general result item; the cast gives null when the rider is missing or
      // his item is of another class, and the next line reports his key.
      auto* item = dynamic_cast<QuickRaceItemResults*>(race->Results->FindParticipant(ParticipantId(order[i])));
      ASSERT_NE(item, nullptr) << order[i];
      item->IsTimeValid = true;
      item->LapsDone = 3;
      // Total times rise with the place, 300, 301, 302, so times and positions tell the same
      // story.
      item->TotalTime = 300.0f + static_cast<float>(i);
      item->Position = static_cast<KIV::int32>(i);
      // A negative time stands for no valid best lap. Only the local player can be given one; the
      // guests get 61 seconds in every case.
      item->BestLapTime = order[i] == kLocal && !localBestLap ? -1.0f : 61.0f;
    }
  }
  const ZEPHStats::OnlineStats& Online() const { return stats.m_oOnlineStats; }

  GameData::RaceOptions options;
  ZEPHStats::StatsContainer stats;
};

// One race and what it must count for the local player; the last group of integers is in the order
// of the checks in the loop.
struct RaceCase {
  const char* name;
  std::vector<KIV::uint64> order;
  bool localBestLap;
  bool guestLeft;
  bool aborted;
  // Expected counters and events.
  int victories, ended, defeated, bestLaps, grandPrixEvents;
};

TEST_F(OnlineRaceStatisticsTest, AQuickRaceCountsTheWinTheRaceThePlayersBeatenAndAMissingBestLap) {
  // The local player beats the guests placed behind him: two from first place, one from second,
  // none from last. BestLaps goes up only in the row where he has no valid best lap.
  const RaceCase cases[] = {
      {"a win over both guests", {kLocal, kGuest, kOther}, true, false, false, 1, 1, 2, 0, 1},
      {"second, one guest beaten", {kGuest, kLocal, kOther}, true, false, false, 0, 1, 1, 0, 1},
      {"last with no valid best lap", {kGuest, kOther, kLocal}, false, false, false, 0, 1, 0, 1, 1},
      {"a guest who left is not beaten", {kLocal, kGuest, kOther}, true, true, false, 1, 1, 1, 0, 1},
      {"an abandoned race counts nothing", {kLocal, kGuest, kOther}, true, false, true, 0, 0, 0, 0, 0},
  };
  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The container lives as long as the test, so each case starts again from zero counters.
    stats.m_oOnlineStats = ZEPHStats::OnlineStats();
    // Made anew for each case, so the event counts start at 0 too.
    EndEvents events;
    GameData::OLQuickRaceGameModeConf conf;
    AddPlayers(conf);
    conf.Setup(GameDataIds::kMX1, DB::GetWeekendTrackId(DB::GetWeekendAt(0)->m_Key), CObjectId("Online_Race"), 3,
               CObjectId("AI_EASY"), CObjectId(), false, true, CObjectId());
    // Makes the first session of the weekend the current race event; the results that RideRace
    // fills in belong to it.
    conf.PrepareNextEvent();
    ASSERT_NE(conf.m_pCurrentRaceEvent, nullptr);
    RideRace(conf.GetEventContainer(), c.order, c.localBestLap);
    // The guest leaves after the ride and before the count, so he has a finishing place behind the
    // winner and is still not counted: two beaten become one.
    if (c.guestLeft) conf.RemovePlayer(oltest::MakePlayer(kGuest, u"Guest", "PIL_02"));
    // All the counting and both end events hang on this call; with true, the race is abandoned and
    // neither happens.
    conf.OnEventFinished(c.aborted);

    EXPECT_EQ(Online().RaceVictories, c.victories);
    EXPECT_EQ(Online().EndedRaces, c.ended);
    EXPECT_EQ(Online().DefeatedPlayers, c.defeated) << "AI riders count for nothing";
    EXPECT_EQ(Online().BestLaps, c.bestLaps);
    EXPECT_EQ(Online().PolePositions, 0) << "no qualifying";
    EXPECT_EQ(events.grandPrix, c.grandPrixEvents);
    EXPECT_EQ(events.championship, 0);
    // The local race record is checked only for a race that was ridden to its end.
    if (!c.aborted) {
      EXPECT_EQ(conf.GetLocalRaceItem().GetParticipant(), ParticipantId(kLocal)) << "his record of the race is kept";
    }
  }
}

TEST_F(OnlineRaceStatisticsTest, CountersStopAtTheirCaps) {
  // One counter already at its cap, one a single step below it, and one where the race would add
  // two with room for one: 149999 + 2 stops at 150000.
  stats.m_oOnlineStats.RaceVictories = 15000;
  stats.m_oOnlineStats.EndedRaces = 14999;
  stats.m_oOnlineStats.DefeatedPlayers = 149999;
  GameData::OLQuickRaceGameModeConf conf;
  AddPlayers(conf);
  conf.Setup(GameDataIds::kMX1, DB::GetWeekendTrackId(DB::GetWeekendAt(0)->m_Key), CObjectId("Online_Race"), 3,
             CObjectId("AI_EASY"), CObjectId(), false, true, CObjectId());
  conf.PrepareNextEvent();
  RideRace(conf.GetEventContainer(), {kLocal, kGuest, kOther});
  conf.OnEventFinished(false);
  EXPECT_EQ(Online().RaceVictories, 15000);
  EXPECT_EQ(Online().EndedRaces, 15000);
  EXPECT_EQ(Online().DefeatedPlayers, 150000) << "two beaten, one counted";
}

// The weekend's qualifying: the fastest local player takes a pole; the weekend goes on to its race.
TEST_F(OnlineRaceStatisticsTest, AQualifyingCountsThePoleAndKeepsHisRecordWithoutEndingTheGrandPrix) {
  // Both passes use the same two riders; only the local player's lap changes, 60 or 62 seconds
  // against the guest's 61.
  for (const bool fastest : {true, false}) {
    SCOPED_TRACE(fastest ? "fastest" : "second");
    stats.m_oOnlineStats = ZEPHStats::OnlineStats();
    EndEvents events;
    GameData::OLQuickRaceGameModeConf conf;
    AddPlayers(conf);
    // This setup differs from the race tests in its session id and in the first of the two flags,
    // and IsUniqueQualifyingRunning then holds once the event is prepared.
    conf.Setup(GameDataIds::kMX1, DB::GetWeekendTrackId(DB::GetWeekendAt(0)->m_Key), CObjectId("Online_Qualifying"), 3,
               CObjectId("AI_EASY"), CObjectId(), true, true, CObjectId());
    conf.PrepareNextEvent();
    ASSERT_TRUE(conf.IsUniqueQualifyingRunning());
    EventContainer* qualifying =
        GameData::FindOnlineContainer(conf.GetEventContainer(), GameData::ContainerClass::OLUniqueQualifyingContainer);
    ASSERT_NE(qualifying, nullptr);
    ASSERT_NE(qualifying->Results, nullptr);
    for (const auto& [key, time] : {std::pair{kLocal, fastest ? 60.0f : 62.0f}, std::pair{kGuest, 61.0f}}) {
      // Qualifying items are of another class than race items, so RideRace cannot fill them in.
      auto* item = dynamic_cast<GameData::UniqueQualifyingItemResults*>(qualifying->Results->FindParticipant(ParticipantId(key)));
      ASSERT_NE(item, nullptr);
      item->BestLapTime = time;
    }
    // The session's standings head its result with the fastest.
    const int head = qualifying->Results->IndexOfParticipant(ParticipantId(fastest ? kLocal : kGuest));
    ASSERT_GE(head, 0);
    // Writing a lap time does not reorder the items, so the fastest rider is moved to the head by
    // hand.
    qualifying->Results->SwapItems(head, 0);
    conf.OnEventFinished(false);
    EXPECT_EQ(Online().PolePositions, fastest ? 1 : 0);
    // His qualifying record is kept whether or not he took the pole.
    EXPECT_FLOAT_EQ(conf.GetLocalQualifyingItem().BestLapTime, fastest ? 60.0f : 62.0f);
    EXPECT_EQ(Online().BestLaps, 0) << "no race yet";
    EXPECT_EQ(Online().EndedRaces, 0);
    // The weekend still has its race to come, so its grand prix is not over.
    EXPECT_EQ(events.grandPrix, 0);
  }
}

// A championship of one grand prix: its race ends the grand prix and the championship at once.
TEST_F(OnlineRaceStatisticsTest, TheLastGrandPrixOfAChampionshipCountsTheGrandPrixAndTheTitle) {
  // Adds the championship counters to the race ones; the title and the end of a championship are
  // counted apart.
  struct Case {
    const char* name;
    std::vector<KIV::uint64> order;
    bool aborted;
    int victories, champVictories, endedChamp, grandPrixEvents, championshipEvents;
  };
  // The lost row shows the difference: last place ends the championship, so endedChamp is 1 and
  // both events are raised, but it brings neither a victory nor a title. An abandoned race leaves
  // everything at 0.
  const Case cases[] = {
      {"won", {kLocal, kGuest, kOther}, false, 1, 1, 1, 1, 1},
      {"lost", {kOther, kGuest, kLocal}, false, 0, 0, 1, 1, 1},
      {"abandoned", {kLocal, kGuest, kOther}, true, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stats.m_oOnlineStats = ZEPHStats::OnlineStats();
    EndEvents events;
    GameData::OLChampionshipGameModeConf conf;
    AddPlayers(conf);
    const CObjectId weekend = DB::GetWeekendAt(1)->m_Key;
    conf.Setup(GameDataIds::kMX1, DB::GetWeekendTrackId(weekend), CObjectId("Online_Race"), 1, 3, 0,
               CObjectId("AI_EASY"), CObjectId(), false, true, CObjectId("Random"), false);
    conf.PrepareNextEvent();
    ASSERT_NE(conf.m_pCurrentRaceEvent, nullptr);
    RideRace(conf.GetEventContainer(), c.order);
    // One call has to close the race, the grand prix and the championship, since no other grand
    // prix follows.
    conf.OnEventFinished(c.aborted);

    EXPECT_EQ(Online().RaceVictories, c.victories);
    // An ended race follows from the aborted flag alone, so the rows have no column for it.
    EXPECT_EQ(Online().EndedRaces, c.aborted ? 0 : 1);
    EXPECT_EQ(Online().ChampVictories, c.champVictories);
    EXPECT_EQ(Online().EndedChamp, c.endedChamp);
    EXPECT_EQ(events.grandPrix, c.grandPrixEvents);
    EXPECT_EQ(events.championship, c.championshipEvents);
  }
}

}  // namespace online_race_statistics_tests

// The online race modes' orders: the starting grids the host builds (by qualifying time, by inverse
// championship standing, players first) and the AI priorities that decide which AI riders fill the
// twelve places of an online event.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gamedata/GameDataIds.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/events/RaceSessionSetup.h"
#include "gamedata/online/OLChampionshipGameModeConf.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/OLQuickRaceGameModeConf.h"
#include "gamedata/online/OLSprintSeasonGameModeConf.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamedata/results/ItemResults.h"
#include "gamedata/tests/OnlinePlayerDataTests.h"
#include "gamedata/tests/SampleDbTest.h"

namespace online_grid_tests {

using GameData::EventResult;
using GameData::OLChampionshipGameModeConf;
using GameData::OLGameModeConf;
using GameData::OLQuickRaceGameModeConf;
using GameData::OLSprintSeasonGameModeConf;

// What a rider brings to an order: a record with a time (> 0), a record without a valid time, or no
// record; in the championship the points of his record.
constexpr float kNoRecord = -100.0f;
// Only kNoRecord keeps RecordTimes from making a record. Zero and -1.0f are stored like real
// times, so the sorters themselves must treat them as no valid time.
constexpr float kInvalid = 0.0f;

// One vector of these feeds the participants list, the results and the ids to sort. The order of
// its entries therefore also settles ties, since the sort in Sorted is stable.
struct GridRider {
  KIV::uint64 key;
  bool player;
  float value;  // a lap time, kInvalid or kNoRecord; championship points when >= 0 there
};

class OnlineGridOrderTest : public gdtest::SampleDbTest {};

// The ASSERT inside a helper leaves only the helper: a failure here is reported, but the calling
// test goes on with the riders added so far.
void AddRiders(GameData::ParticipantsList& list, const std::vector<GridRider>& riders) {
  for (const GridRider& rider : riders) {
    GameData::Participant* participant = list.AddParticipant(ParticipantId(rider.key));
    ASSERT_NE(participant, nullptr);
    participant->AddFlagBits(rider.player ? OLGameModeConf::kFlagHuman : OLGameModeConf::kFlagAI);
  }
}

// The comparison with kNoRecord is exact, which works because the cases copy that very constant. A
// rider with kInvalid or -1.0f does get a record, which is how "a record without a valid time" is
// built.
void RecordTimes(EventResult& qualifying, const std::vector<GridRider>& riders) {
  for (const GridRider& rider : riders) {
    if (rider.value == kNoRecord) continue;
    ASSERT_TRUE(qualifying.AddParticipant(ParticipantId(rider.key)));
    // The cast is unchecked, so this helper may be given only a result whose items are
    // UniqueQualifyingItemResults, such as the qualifying result of a game mode.
    auto* item = static_cast<GameData::UniqueQualifyingItemResults*>(qualifying.FindParticipant(ParticipantId(rider.key)));
    ASSERT_NE(item, nullptr);
    item->BestLapTime = rider.value;
  }
}

// Any negative value means no record here, while 0 makes a record with no points. The championship
// test needs that difference: 0x60 with 0 points starts first, 0x40 without a record starts behind
// everyone who has one.
void RecordPoints(EventResult& championship, const std::vector<GridRider>& riders) {
  for (const GridRider& rider : riders) {
    if (rider.value < 0) continue;
    ASSERT_TRUE(championship.AddParticipant(ParticipantId(rider.key)));
    auto* item = static_cast<GameData::ChampItemResults*>(championship.FindParticipant(ParticipantId(rider.key)));
    ASSERT_NE(item, nullptr);
    item->ChampPoints = static_cast<KIV::uint32>(rider.value);
  }
}

// Riders that the sorter calls equal stay in the order of the input, because the sort is stable.
// Without that the case "nobody qualified" could not expect 0x09 before 0x02, the order in which
// the two AI riders were entered.
template <class Sorter>
std::vector<KIV::uint64> Sorted(const std::vector<GridRider>& riders, Sorter sorter) {
  std::vector<ParticipantId> ids;
  for (const GridRider& rider : riders) ids.emplace_back(rider.key);
  std::stable_sort(ids.begin(), ids.end(), sorter);
  std::vector<KIV::uint64> keys;
  for (const ParticipantId& id : ids) keys.push_back(id.GetKey());
  return keys;
}

TEST_F(OnlineGridOrderTest, TheQualifyingTimeGridOfBothModes) {
  const struct {
    const char* name;
    std::vector<GridRider> riders;
    std::vector<KIV::uint64> grid;
  } cases[] = {
      {"quickest first, an equal time by the smaller key, then records without a valid time, then no record",
       {{0x20, true, 61.0f}, {0x40, false, kInvalid}, {0x10, true, kNoRecord}, {0x30, false, 62.5f},
        {0x08, false, kNoRecord}, {0x05, false, 61.0f}, {0x50, true, -1.0f}},
       {0x05, 0x20, 0x30, 0x50, 0x40, 0x10, 0x08}},
      {"nobody qualified: players by key, the AI riders as they came",
       {{0x09, false, kNoRecord}, {0x30, true, kNoRecord}, {0x02, false, kNoRecord}, {0x10, true, kNoRecord}},
       {0x10, 0x30, 0x09, 0x02}},
      {"an AI rider's pole beats the players",
       {{0x10, true, 70.0f}, {0x90, false, 58.25f}, {0x11, true, 70.5f}},
       {0x90, 0x10, 0x11}},
  };
  // Each case builds both configurations anew, so that no participant or time of an earlier case
  // takes part in the order.
  for (const auto& c : cases) {
    OLQuickRaceGameModeConf quickRace;
    AddRiders(*quickRace.GetParticipantsList(), c.riders);
    RecordTimes(quickRace.GetQualifyingResult(), c.riders);
    // The sorter receives the list as well as the result, since the ids being sorted say nothing
    // about who is a player; that comes from the flags set in AddRiders.
    EXPECT_EQ(Sorted(c.riders, OLQuickRaceGameModeConf::OL_RaceParticipantSorter(quickRace.GetParticipantsList(),
                                                                                &quickRace.GetQualifyingResult())),
              c.grid)
        << "quick race: " << c.name;

    OLChampionshipGameModeConf championship;
    AddRiders(*championship.GetParticipantsList(), c.riders);
    RecordTimes(championship.m_oQualifyingResult, c.riders);
    EXPECT_EQ(Sorted(c.riders, OLChampionshipGameModeConf::OL_RaceParticipantSorter(
                                   championship.GetParticipantsList(), &championship.m_oQualifyingResult)),
              c.grid)
        << "championship: " << c.name;
  }
}

// Traced: 0x60 has 0 points and leads, 0x30 and 0x10 have 10 each, 0x20 has 30. Riders without a
// record follow the leader of the standings instead of counting as zero points, and player 0x40
// comes before AI rider 0x50.
TEST_F(OnlineGridOrderTest, TheChampionshipGridStartsTheStandingsLastFirst) {
  // Points; kNoRecord for none.
  const std::vector<GridRider> riders = {{0x10, true, 10}, {0x20, false, 30},       {0x30, false, 10},
                                     {0x40, true, kNoRecord}, {0x50, false, kNoRecord}, {0x60, true, 0}};
  OLChampionshipGameModeConf championship;
  AddRiders(*championship.GetParticipantsList(), riders);
  // No qualifying time is recorded in this test, so the championship result alone decides the
  // order.
  RecordPoints(championship.m_oChampionshipResult, riders);
  // Equal points: the larger key starts further forward (unlike equal lap times).
  const std::vector<KIV::uint64> expected = {0x60, 0x30, 0x10, 0x20, 0x40, 0x50};
  EXPECT_EQ(Sorted(riders, OLChampionshipGameModeConf::OL_InverseChampOrderSorter(championship.GetParticipantsList(),
                                                                                  &championship.m_oChampionshipResult)),
            expected);

  // Outside a race after a qualifying the host's grid is this order.
  KIV::CGrowableArray<ParticipantId> ids;
  // The ids go in as the riders were entered, and SortStartingGrid reorders the array in place.
  // Its result must match the one from the sorter called directly above.
  for (const GridRider& rider : riders) ids.PushBack(ParticipantId(rider.key));
  championship.SortStartingGrid(ids);
  std::vector<KIV::uint64> grid;
  for (const ParticipantId& id : ids) grid.push_back(id.GetKey());
  EXPECT_EQ(grid, expected);
}

// Player 0x20 has no record and still starts ahead of 0x30 with 65.0, and AI rider 0x01 gets
// nothing for the quickest time, 60.0. The key 0xFFFFFFFFFFFFFF00 would be -256 if read as signed
// and would lead the players; compared unsigned it is the last of them.
TEST_F(OnlineGridOrderTest, QuickRaceAndSprintSeasonGridsPutPlayersFirst) {
  const std::vector<GridRider> riders = {{0x01, false, 60.0f}, {0x30, true, 65.0f}, {0x20, true, kNoRecord},
                                     {0x02, false, kNoRecord}, {0xFFFFFFFFFFFFFF00ull, true, kNoRecord}};
  const std::vector<KIV::uint64> expected = {0x20, 0x30, 0xFFFFFFFFFFFFFF00ull, 0x01, 0x02};
  OLQuickRaceGameModeConf quickRace;
  AddRiders(*quickRace.GetParticipantsList(), riders);
  RecordTimes(quickRace.GetQualifyingResult(), riders);
  EXPECT_EQ(Sorted(riders, OLQuickRaceGameModeConf::OL_QualifyParticipantSorter(quickRace.GetParticipantsList())),
            expected)
      << "keys compare unsigned; qualifying times play no part";
  // The season gets no qualifying times at all. Its race sorter takes only the list and must reach
  // the same order as the quick race's qualifying sorter.
  OLSprintSeasonGameModeConf season;
  AddRiders(*season.GetParticipantsList(), riders);
  EXPECT_EQ(Sorted(riders, OLSprintSeasonGameModeConf::OL_RaceParticipantSorter(season.GetParticipantsList())), expected);

  // No race follows a qualifying here: the host's quick-race grid is players first too, and an id
  // the list does not hold keeps its place.
  KIV::CGrowableArray<ParticipantId> ids;
  for (const GridRider& rider : riders) ids.PushBack(ParticipantId(rider.key));
  quickRace.SortStartingGrid(ids);
  // The first place tells the two possible orders apart: by qualifying time AI rider 0x01 would
  // lead with 60.0, with players first it is 0x20.
  EXPECT_EQ(ids[0].GetKey(), 0x20u);
  EXPECT_EQ(ids[4].GetKey(), 0x02u);
}

// --- AI priority: which AI riders fill the places the players leave

class OnlineAIPriorityTest : public gdtest::SampleDbTest {
 protected:
  // The AI riders in the sorter's order.
  static std::vector<std::string> Ranked(GameData::ParticipantsList& list, const std::vector<std::string>& riders,
                                         const GameData::OL_ParticipantSorterFunc& sorter) {
    // Each rider must have been added to the list beforehand, because the sorter and the loop
    // below use the found participants without a check for null.
    std::vector<const GameData::Participant*> field;
    for (const std::string& rider : riders) field.push_back(list.FindParticipant(ParticipantId(CObjectId(rider.c_str()))));
    // The sorter is captured by reference, so the algorithm copies only the small lambda and not
    // the function object. Stability matters again: a sorter that orders nothing must return the
    // riders as they were entered.
    std::stable_sort(field.begin(), field.end(),
                     [&sorter](const GameData::Participant* a, const GameData::Participant* b) { return sorter(a, b); });
    std::vector<std::string> names;
    // A participant knows its id but not the name the id was made from, so the name is found again
    // by building the id of each rider and comparing.
    for (const GameData::Participant* participant : field) {
      for (const std::string& rider : riders) {
        if (participant->GetId() == ParticipantId(CObjectId(rider.c_str()))) names.push_back(rider);
      }
    }
    return names;
  }
  // Adds riders as remote AI participants whose record carries the participant's own key and names
  // the rider. The record goes into an add-on that the list of a game mode must already provide,
  // as it is used without a check.
  static void AddAI(GameData::ParticipantsList& list, const std::vector<std::string>& riders) {
    for (const std::string& rider : riders) {
      GameData::Participant* participant = list.AddParticipant(ParticipantId(CObjectId(rider.c_str())));
      ASSERT_NE(participant, nullptr);
      participant->AddFlagBits(OLGameModeConf::kFlagAI | OLGameModeConf::kFlagNotLocal);
      ONLINE::PlayerDataRef record = oltest::MakePlayer(participant->GetId().GetKey(), u"", rider.c_str());
      participant->FindAddOn<ONLINE::OLPlayerDataAddOn>()->SetPlayerData(record);
    }
  }
  // A time of zero or less makes a record without a valid time, as with PIL_12 and -1.0 in the
  // quick race test. The list is not touched.
  static void Times(EventResult& qualifying, const std::vector<std::pair<std::string, float>>& times) {
    for (const auto& [rider, time] : times) {
      const ParticipantId id(CObjectId(rider.c_str()));
      ASSERT_TRUE(qualifying.AddParticipant(id));
      static_cast<GameData::UniqueQualifyingItemResults*>(qualifying.FindParticipant(id))->BestLapTime = time;
    }
  }
};

// PIL_09 leads with 60.0 and PIL_12 follows by merely having a record. PIL_01 and PIL_21 then keep
// the order they were entered in, as two riders who both count as the roster's first are equal to
// the stable sort.
TEST_F(OnlineAIPriorityTest, TheQuickRaceTakesTheQuickestQualifiersThenTheRostersOrder) {
  OLQuickRaceGameModeConf conf;
  // The roster depends on the player's category, so the category is set before a priority is asked
  // for. Changing it further down changes the order for the same list and times.
  conf.GetPlayerChoice()->SetCategoryId(GameDataIds::kMX1);
  const std::vector<std::string> riders = {"PIL_12", "PIL_03", "PIL_09", "PIL_01", "PIL_21"};
  AddAI(*conf.GetParticipantsList(), riders);
  Times(conf.GetQualifyingResult(), {{"PIL_09", 60.0f}, {"PIL_12", -1.0f}});
  EXPECT_EQ(Ranked(*conf.GetParticipantsList(), riders, conf.GetRaceAIPriority()),
            (std::vector<std::string>{"PIL_09", "PIL_12", "PIL_01", "PIL_21", "PIL_03"}))
      << "a valid time, then a record without one, then the roster (a rider it lacks counts as its first)";
  EXPECT_EQ(Ranked(*conf.GetParticipantsList(), riders, conf.GetQualifyAIPriority()),
            (std::vector<std::string>{"PIL_01", "PIL_21", "PIL_03", "PIL_09", "PIL_12"}))
      << "the qualifying goes by the roster alone";

  // A category without an "Official_Championship" roster orders nothing.
  conf.GetPlayerChoice()->SetCategoryId(CObjectId("NO_SUCH_CLASS"));
  // Nothing is ordered, so every pair is equal and the stable sort must give back the input
  // unchanged.
  EXPECT_EQ(Ranked(*conf.GetParticipantsList(), riders, conf.GetQualifyAIPriority()), riders);
}

TEST_F(OnlineAIPriorityTest, TheChampionshipPrefersFewerPointsToRaceAndMorePointsToQualify) {
  OLChampionshipGameModeConf conf;
  const std::vector<std::string> riders = {"PIL_04", "PIL_02", "PIL_03", "PIL_01"};
  AddAI(*conf.GetParticipantsList(), riders);
  // Keys made from names need not follow the names' alphabetical order. The expected order is
  // therefore computed from the keys instead of being written out.
  const auto key = [](const char* rider) { return CObjectId(rider).ToUInt64(); };
  std::vector<std::string> byKey = riders;
  std::sort(byKey.begin(), byKey.end(), [&](const std::string& a, const std::string& b) { return key(a.c_str()) < key(b.c_str()); });
  EXPECT_EQ(Ranked(*conf.GetParticipantsList(), riders, conf.GetQualifyAIPriority()), byKey)
      << "without a championship attached: by key";

  conf.m_pChampionshipContainer = conf.m_oEventPool.Acquire(GameData::ContainerClass::ChampionshipContainer);
  ASSERT_NE(conf.m_pChampionshipContainer, nullptr);
  // The bind takes no argument and works on the configuration's own state, so the container has to
  // be in place before it. The standings are filled in afterwards.
  conf.BindEventContainer();
  // PIL_01 has no standing; PIL_02 and PIL_03 are level, PIL_03 the quicker qualifier.
  for (const auto& [rider, points] : {std::pair{"PIL_04", 40u}, std::pair{"PIL_02", 15u}, std::pair{"PIL_03", 15u}}) {
    ASSERT_TRUE(conf.m_oChampionshipResult.AddParticipant(ParticipantId(CObjectId(rider))));
    static_cast<GameData::ChampItemResults*>(conf.m_oChampionshipResult.FindParticipant(ParticipantId(CObjectId(rider))))
        ->ChampPoints = points;
  }
  Times(conf.m_oQualifyingResult, {{"PIL_03", 59.5f}, {"PIL_02", 61.0f}, {"PIL_01", 50.0f}});
  // PIL_03 and PIL_02 have 15 points each and go before PIL_04 with 40; between them 59.5 beats
  // 61.0. PIL_01 has the quickest time of all, 50.0, but no standing, and stays last.
  EXPECT_EQ(Ranked(*conf.GetParticipantsList(), riders, conf.GetRaceAIPriority()),
            (std::vector<std::string>{"PIL_03", "PIL_02", "PIL_04", "PIL_01"}));
  // Which of the level riders leads depends on their keys, so the test works it out. PIL_03's
  // quicker lap must not count here.
  const bool level2Before3 = key("PIL_02") < key("PIL_03");
  EXPECT_EQ(Ranked(*conf.GetParticipantsList(), riders, conf.GetQualifyAIPriority()),
            (std::vector<std::string>{"PIL_04", level2Before3 ? "PIL_02" : "PIL_03", level2Before3 ? "PIL_03" : "PIL_02",
                                      "PIL_01"}))
      << "level points go by key in the qualifying";
  // The container came from the configuration's pool and is handed back by the test. Clearing the
  // pointer keeps the configuration from using a container it no longer holds.
  conf.m_oEventPool.Release(conf.m_pChampionshipContainer);
  conf.m_pChampionshipContainer = nullptr;
}

// Twelve places less three players leaves nine for twelve AI riders. The two with times take two
// of them, the first seven others by the roster take the rest, and PIL_09, PIL_10 and PIL_11 are
// left over.
TEST_F(OnlineAIPriorityTest, ThreePlayersLeaveNinePlacesToTheQuickRacesAIRidersByPriority) {
  OLQuickRaceGameModeConf conf;
  conf.GetPlayerChoice()->SetCategoryId(GameDataIds::kMX1);
  // All three players ride as PIL_01, yet the AI rider PIL_01 is expected to race too:
  // participants are told apart by key, not by the rider they use.
  for (KIV::uint64 key : {KIV::uint64{0x101}, KIV::uint64{0x102}, KIV::uint64{0x103}}) {
    conf.AddPlayer(oltest::MakePlayer(key, u"P", "PIL_01", key == 0x101));
  }
  const std::vector<std::string> riders = {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_07",
                                           "PIL_08", "PIL_09", "PIL_10", "PIL_11", "PIL_12", "PIL_13"};
  AddAI(*conf.GetParticipantsList(), riders);
  // The two qualifiers are the last riders entered and would miss the nine places without their
  // times.
  Times(conf.GetQualifyingResult(), {{"PIL_13", 61.0f}, {"PIL_12", 60.0f}});

  GameData::RaceEvent race;
  // The event works on the configuration's own list, so flags and records set above are what the
  // choice is made from.
  race.GetData().AllParticipantsList = conf.GetParticipantsList();
  GameData::PickOnlineRacers(race, &conf.GetRaceAIPriority());
  // The total is asserted first, since the checks of single riders below mean little if the field
  // has the wrong size.
  ASSERT_EQ(race.GetData().RacingVehicles.Count(), GameData::kOnlineRacers);
  // A rider takes part exactly when the event holds a vehicle configuration under his id.
  const auto races = [&race](const char* rider) { return race.FindVehicleConfiguration(ParticipantId(CObjectId(rider))) != nullptr; };
  EXPECT_TRUE(races("PIL_12") && races("PIL_13")) << "the qualifiers race";
  for (const char* rider : {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_07", "PIL_08"}) {
    EXPECT_TRUE(races(rider)) << rider << ", early in the roster";
  }
  for (const char* rider : {"PIL_09", "PIL_10", "PIL_11"}) EXPECT_FALSE(races(rider)) << rider << " is left out";
}

}  // namespace online_grid_tests

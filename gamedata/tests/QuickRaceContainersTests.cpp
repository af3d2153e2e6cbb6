// The race sessions of a weekend and of online play: made by the pool, started by Advance, simulated
// lap by lap from the results generator, the second race's grid, the online result order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/tests/DbTestSupport.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/events/QuickRaceContainers.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/race/RaceSettings.h"
#include "kiv/meta/Class.h"
#include "vehicle/VehicleCfg.h"

namespace {

using namespace GameData;

// The same name gives the same id, so tests add a participant and find it again by name alone.
ParticipantId QrId(const char* name) { return ParticipantId::ParticipantIdFromId(CObjectId(name)); }

// One field of five for every test: Player0 riding PIL_01 and four computer riders, each named
// after its rider. Sessions hold pointers to the members below. They are locals of the test
// bodies, so they are gone before the fixture is.
class QuickRaceTest : public dbtest::DbFolderTest {
 protected:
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
    // The add-ons come before the participants, because Add writes the rider into an add-on that
    // must already be there.
    ASSERT_TRUE(list.AttachDefaultVehicleInfoAddOns());
    ASSERT_TRUE(list.AttachParticipantInfoAddOns());
    Add("Player0", "PIL_01", 0x01);
    for (const char* rider : kRiders) Add(rider, rider, 0x02);
    results.InitQuickRaceResults(8);
    choice.SetCategoryId(CObjectId("MX1"));
    choice.SetWeekendId(CObjectId("WE_BRENNLAND"));
    choice.TrackId = CObjectId("TRK_ALDORIA_HILLS");  // a track of its own, not the weekend's
    choice.WeekendSessionSequenceId = CObjectId("SEQ_STANDARD");
    // The session has to belong to the set chosen below through SetWeekendSession. A test that
    // picks one outside the set gets no simulated results.
    choice.CurrentWeekendSessionId = CObjectId("Race1");
    choice.CurrentWeather = CObjectId("WC_SUNNY");
    choice.RosterId = CObjectId("ROSTER_MX1");
    raceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
    raceOptions.SetLapsCount(3);
  }

  // Needs the add-ons attached, since the lookup's result is used unchecked. The flags are the
  // participant's own bits: 0x01 for the player, 0x02 for a computer rider.
  void Add(const char* id, const char* rider, KIV::uint8 flags) {
    Participant* p = list.AddParticipant(QrId(id));
    p->FindAddOn<DefaultVehicleInfoAddOn>()->gameobj = CObjectId(rider);
    p->AddFlagBits(flags);
  }
  // Hands a session what the weekend or online flow would supply, before it is advanced. The seed
  // is fixed so that simulated times can be drawn again and compared; 77 is also what the played
  // race looks for in the generator.
  void Link(BaseQuickRaceContainer& session) {
    session.SetAllParticipantsList(&list);
    session.SetPlayerChoice(&choice);
    session.SetRaceOptions(&raceOptions);
    session.SetOptions(&options);
    session.SetResults(&results);
    session.SetRandomSeed(77);
  }
  // Null when the participant has no item, or one of another type. Most callers use the result
  // unchecked, so they ask only after a session has filled the results.
  const QuickRaceItemResults* Item(const char* id) {
    return dynamic_cast<const QuickRaceItemResults*>(results.FindParticipant(QrId(id)));
  }

  // The order counts: the riders are added in it, get their grid slots in it and have their laps
  // drawn in it.
  static constexpr const char* kRiders[] = {"PIL_02", "PIL_03", "PIL_04", "PIL_05"};
  ParticipantsList list{8};
  RaceResult results;
  PlayerChoice choice;
  RaceOptions raceOptions;
  Options options;
  // Does nothing until a test sets EventSimulationRequired and points a session at it; a session
  // without configuration is played.
  EventConfig simulated;
};

TEST_F(QuickRaceTest, KindsFromThePoolWithTheirDefaults) {
  const ClassID* kinds[] = {&ContainerClass::Race1Container, &ContainerClass::Race2Container,
                            &ContainerClass::OnlineQuickRaceContainer, &ContainerClass::SprintSeasonRaceContainer};
  EXPECT_EQ(CreateEventContainer(ContainerClass::QuickRaceContainer), nullptr) << "the base kinds have no creator";
  for (const ClassID* kind : kinds) {
    // A fresh pool for each kind. The session comes from the pool and is not deleted here, so
    // everything done with it precedes Clear.
    EventPool pool;
    pool.AddEventType(*kind, 1, 0);
    auto* session = dynamic_cast<BaseQuickRaceContainer*>(pool.Acquire(*kind));
    ASSERT_NE(session, nullptr);
    SCOPED_TRACE(session->GetClassKey().ToUInt64());
    EXPECT_EQ(&session->GetClassID(), kind);
    EXPECT_TRUE(session->IsA(ContainerClass::RaceEventContainer));
    EXPECT_TRUE(session->IsInstantiable());
    EXPECT_NE(session->GetResultFunction(), nullptr);
    // The online kind derives from the shared base and not from QuickRaceContainer. This one
    // answer therefore decides the expected race type, collisions and lock below.
    const bool online = session->IsA(ContainerClass::OnlineQuickRaceContainer);
    EXPECT_EQ(session->IsA(ContainerClass::QuickRaceContainer), !online);
    CAbsRaceSettings& settings = session->GetRaceSettings();
    EXPECT_EQ(settings.RaceType, online ? EOnlineQuickRace : EQuickRace);
    EXPECT_EQ(settings.StartType, ETLight);
    EXPECT_EQ(settings.AllowVehicleCollision, !online);
    EXPECT_EQ(session->SettingsLocked, online);
    // Both values are changed on purpose, so that the checks after Reset prove the defaults were
    // written again and not merely left over.
    settings.RaceType = ETimeAttack;
    session->CurrentPilot = 3;
    EXPECT_TRUE(session->Reset());
    EXPECT_EQ(settings.RaceType, online ? EOnlineQuickRace : EQuickRace) << "defaults again";
    EXPECT_EQ(session->CurrentPilot, 0);
    pool.Clear();
  }

  const KIV::Metadata::Class* race1 = Race1Container::GetMetadata();
  EXPECT_STREQ(race1->GetName(), "GameData::Race1Container");
  EXPECT_EQ(race1->GetParent(), QuickRaceContainer::GetMetadata());
  EXPECT_EQ(QuickRaceContainer::GetMetadata()->GetParent(), BaseQuickRaceContainer::GetMetadata());
  // The reflected parent is EventContainer, although the class id above also answers for
  // RaceEventContainer. The two hierarchies are separate and need not have the same steps.
  EXPECT_EQ(BaseQuickRaceContainer::GetMetadata()->GetParent(), EventContainer::GetMetadata());
  EXPECT_NE(BaseQuickRaceContainer::GetMetadata()->GetProperty("CurrentPilot"), nullptr);
  EXPECT_NE(Race2Container::GetMetadata()->GetProperty("m_cFakeData"), nullptr);
}

// No event configuration is set, so Advance reports 0, which means the race is to be played. It
// still prepares everything a race needs: field, settings, grid and generator.
TEST_F(QuickRaceTest, PlayedRaceSelectsItsFieldAndFillsTheSettings) {
  Race1Container race;
  Link(race);
  RaceEvent* started = nullptr;
  EXPECT_EQ(race.Advance(started), 0) << "played";
  ASSERT_EQ(started, &race.GetRaceEvent());
  // A reference into the session's own race event, so the checks after the refresh see its state
  // at that time and not a snapshot.
  const RaceEventData& data = started->GetData();
  // Player0 and the four computer riders.
  EXPECT_EQ(data.RacingVehicles.Count(), 5);
  EXPECT_EQ(race.GetRaceSettings().Track, CObjectId("TRK_ALDORIA_HILLS"));
  EXPECT_EQ(race.GetRaceElementSettings().m_LapSession.Laps, 3);
  EXPECT_EQ(race.GetRaceElementSettings().m_StartingGrid.StartingOrder.Count(), 5);
  EXPECT_EQ(Opponents::GetInstance()->Seed, 77) << "the generator follows the session";
  EXPECT_EQ(Opponents::GetInstance()->TimeMode, 1);
  EXPECT_FALSE(Item("PIL_02")->IsTimeValid) << "nothing simulated";

  // Refreshed while started: the field is chosen again on the next start.
  race.OnRefresh();
  EXPECT_EQ(data.RacingVehicles.Count(), 0);
  EXPECT_EQ(data.SessionParticipants.Count(), 0);
  EXPECT_EQ(race.CurrentState, FSM_IDLE);
}

// The check works by drawing the same laps a second time. It holds only while the session and this
// loop take the draws in the same order, rider by rider and lap by lap.
TEST_F(QuickRaceTest, SimulatedRaceLapByLap) {
  simulated.EventSimulationRequired = true;
  Race1Container race;
  Link(race);
  race.m_pEventConfig = &simulated;
  RaceEvent* started = nullptr;
  EXPECT_EQ(race.Advance(started), 1) << "simulated";

  // The same draws again: each rider's laps in grid order from the same configuration.
  GameData::ConfigureOpponents(race.GetRaceEvent().GetData(), 1);
  Opponents* generator = Opponents::GetInstance();
  for (const char* rider : kRiders) {
    SCOPED_TRACE(rider);
    float total = 0.0f;
    // -1 stands for no lap yet, so the first lap is taken whatever its time.
    float best = -1.0f;
    for (int lap = 0; lap < 3; ++lap) {
      float splits[3];
      generator->GenerateLapTimes(0.0f, CObjectId(rider), splits);
      // The last split is the time of the whole lap. Each lap is rounded before it is added, so
      // the total is a sum of rounded laps, which can differ from a rounded sum.
      const float time = Opponents::RoundToThousandths(splits[2]);
      total += time;
      if (best == -1.0f || time < best) best = time;
    }
    const QuickRaceItemResults* item = Item(rider);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsTimeValid);
    EXPECT_EQ(item->LapsDone, 3);
    EXPECT_FLOAT_EQ(item->TotalTime, total);
    EXPECT_FLOAT_EQ(item->BestLapTime, best) << "from the rider's own laps";
    // Positions count from 0, being the item's index in the sorted results.
    EXPECT_EQ(item->Position, results.IndexOfParticipant(QrId(rider))) << "the place after sorting";
  }
  // The player is not simulated even when the session is: both times keep -1, the value for no
  // time.
  const QuickRaceItemResults* player = Item("Player0");
  EXPECT_FALSE(player->IsTimeValid);
  EXPECT_FLOAT_EQ(player->TotalTime, -1.0f);
  EXPECT_FLOAT_EQ(player->BestLapTime, -1.0f);
  // Stops at index 3, the last simulated rider. The player follows at index 4 with -1, which would
  // break the ascending order if compared.
  for (int i = 1; i < 4; ++i) {
    EXPECT_LE(results.GetQuickRaceItemResults(i - 1)->TotalTime, results.GetQuickRaceItemResults(i)->TotalTime);
  }
  EXPECT_EQ(results.IndexOfParticipant(QrId("Player0")), 4) << "not finished: last";
  EXPECT_EQ(race.Update(), 2);
  EXPECT_EQ(race.CurrentState, FSM_END);
}

// With no laps there is nothing to add up, so the riders keep no time instead of a valid time of
// 0.
TEST_F(QuickRaceTest, SimulationNeedsLapsAndAnEnabledSession) {
  simulated.EventSimulationRequired = true;
  // Replaces the 3 laps of the fixture and has to come before Advance, which runs the simulation.
  raceOptions.SetLapsCount(0);
  Race1Container race;
  Link(race);
  race.m_pEventConfig = &simulated;
  RaceEvent* started = nullptr;
  race.Advance(started);
  for (const char* rider : kRiders) {
    EXPECT_EQ(Item(rider)->LapsDone, 0);
    EXPECT_FLOAT_EQ(Item(rider)->BestLapTime, -1.0f);
    EXPECT_FALSE(Item(rider)->IsTimeValid) << "no time run";
  }
}

TEST_F(QuickRaceTest, ASessionTheSetLeavesOutIsNotSimulatedHere) {
  // Free practice is not in the race-only set: the session is left to the race event.
  simulated.EventSimulationRequired = true;
  choice.CurrentWeekendSessionId = CObjectId("FreePractice");
  Race1Container race;
  Link(race);
  race.m_pEventConfig = &simulated;
  RaceEvent* started = nullptr;
  // The answer is 1 because the configuration asks for simulation. Only the results tell that no
  // laps were run.
  EXPECT_EQ(race.Advance(started), 1);
  EXPECT_FALSE(Item("PIL_02")->IsTimeValid);
  EXPECT_EQ(Item("PIL_02")->LapsDone, 0);
}

// The fixture's order first gives Player0 slot 0, PIL_02 slot 1, and so on up to PIL_05 in slot 4.
// The second race then overrides the slots from the grid stored in the choice.
TEST_F(QuickRaceTest, SecondRaceAppliesTheChoiceGrid) {
  StartingGrid grid;
  const struct {
    const char* id;
    int pos;
  } kSlots[] = {{"PIL_05", 0}, {"PIL_03", 1}, {"Player0", 2}, {"", 0}, {"PIL_02", 4}};
  // The grid is applied up to the entry with the empty id. PIL_02 stands after it, so its 4 is not
  // used and it keeps slot 1. PIL_04 is not in the grid and keeps slot 3.
  for (const auto& s : kSlots) grid.PushBack(ParticipantStartingPos{CObjectId(s.id), s.pos});
  choice.SetStartingGrid(grid);
  Race2Container race;
  Link(race);
  RaceEvent* started = nullptr;
  race.Advance(started);
  const RaceEvent& event = race.GetRaceEvent();
  const struct {
    const char* id;
    int slot;      // the first field
    int selected;  // the second keeps the selection's slot
  } kExpected[] = {{"PIL_05", 0, 4}, {"PIL_03", 1, 2}, {"Player0", 2, 0}, {"PIL_02", 1, 1}, {"PIL_04", 3, 3}};
  for (const auto& e : kExpected) {
    SCOPED_TRACE(e.id);
    const CVehicleCfg* config = event.FindVehicleConfiguration(QrId(e.id));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetGridSlot(), e.slot);
    // The second slot field still tells the order of the selection: PIL_05 was chosen last, hence
    // 4, though it now starts from 0.
    EXPECT_EQ(config->m_GridSlotCopy, e.selected);
  }
  // The race's grid follows the applied slots.
  const auto& order = race.GetRaceElementSettings().m_StartingGrid.StartingOrder;
  ASSERT_EQ(order.Count(), 5);
  // Slot 0 has a single holder, so the first place is certain. Slot 1 is held by both PIL_03 and
  // PIL_02, and no order between them is checked.
  EXPECT_EQ(order[0].Participant, CObjectId("PIL_05"));
  grid.Free();
}

// Valid results come first, then more laps, then less time, then the lower id. lapDown has the
// best time of the valid ones, 90, and still loses to slow for being a lap short.
TEST_F(QuickRaceTest, OnlineOrderBreaksTiesByIdentifier) {
  auto item = [](const char* id, bool valid, int laps, float total) {
    QuickRaceItemResults r;
    r.SetParticipant(QrId(id));
    r.IsTimeValid = valid;
    r.LapsDone = laps;
    r.TotalTime = total;
    return r;
  };
  const QuickRaceItemResults fast = item("A", true, 3, 100.0f);
  const QuickRaceItemResults slow = item("B", true, 3, 110.0f);
  const QuickRaceItemResults lapDown = item("C", true, 2, 90.0f);
  const QuickRaceItemResults invalid = item("D", false, 3, 50.0f);
  const QuickRaceItemResults invalid2 = item("E", false, 0, -1.0f);
  const QuickRaceItemResults sameTime = item("F", true, 3, 100.0f);
  // Taken from the ids themselves, because their numeric order need not follow the letters of the
  // names.
  const bool byIdAF = QrId("A").GetId().ToUInt64() < QrId("F").GetId().ToUInt64();
  const bool byIdDE = QrId("D").GetId().ToUInt64() < QrId("E").GetId().ToUInt64();
  const struct {
    const QuickRaceItemResults* a;
    const QuickRaceItemResults* b;
    // Each pair is asked both ways round, and exactly one direction may be true; sorting depends
    // on that. Two invalid results go straight to the id, whatever their laps and times. An item
    // comes before null.
    bool first;
  } kCases[] = {{&fast, &slow, true},         {&slow, &fast, false},         {&lapDown, &slow, false},
                {&slow, &lapDown, true},      {&invalid, &slow, false},      {&slow, &invalid, true},
                {&fast, &sameTime, byIdAF},   {&sameTime, &fast, !byIdAF},   {&invalid, &invalid2, byIdDE},
                {&invalid2, &invalid, !byIdDE}, {&fast, nullptr, true}};
  for (const auto& c : kCases) EXPECT_EQ(OnlineQuickRaceComesFirst(c.a, c.b), c.first);

  // The online race sorts its results with it when it ends.
  OnlineQuickRaceContainer online;
  Link(online);
  for (const char* id : {"Player0", "PIL_02", "PIL_03"}) results.AddParticipant(QrId(id));
  // The slowest is placed first and the other two tie, so the sort has to move Player0 from index
  // 0 to 2 and settle the tie by id.
  const float totals[] = {120.0f, 100.0f, 100.0f};
  for (int i = 0; i < 3; ++i) {
    QuickRaceItemResults* r = results.GetQuickRaceItemResults(i);
    r->IsTimeValid = true;
    r->LapsDone = 3;
    r->TotalTime = totals[i];
  }
  online.OnEventEnded();
  EXPECT_EQ(results.GetItem(2)->GetParticipant(), QrId("Player0"));
  const bool lower = QrId("PIL_02").GetId().ToUInt64() < QrId("PIL_03").GetId().ToUInt64();
  EXPECT_EQ(results.GetItem(0)->GetParticipant(), QrId(lower ? "PIL_02" : "PIL_03"));
}

// The online race leaves out participants marked as gone, so the field drops from five to four.
TEST_F(QuickRaceTest, OnlineRaceTakesPresentPlayersAndTheCollisionOption) {
  list.FindParticipant(QrId("Player0"))->FindAddOn<BaseParticipantInfoAddOn>()->HasLeft = 1;
  // The online default is collisions off. The check below shows that the race option overrides it
  // once the session starts.
  raceOptions.CollisionsEnabled = true;
  OnlineQuickRaceContainer online;
  Link(online);
  RaceEvent* started = nullptr;
  EXPECT_EQ(online.Advance(started), 0);
  EXPECT_EQ(started->GetData().RacingVehicles.Count(), 4) << "the AI riders; the player left";
  EXPECT_EQ(started->FindVehicleConfiguration(QrId("Player0")), nullptr);
  EXPECT_TRUE(online.GetRaceSettings().AllowVehicleCollision);
  EXPECT_EQ(online.GetRaceSettings().m_RaceElements.Count(), 0) << "the online flow fills the elements";
}

}  // namespace

// The timed sessions: free practice and qualifying (one drawn lap per simulated rider, then the
// best-lap order), the online qualifying and the time attack; on the sample database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db/tests/DbTestSupport.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/events/TimedSessionContainers.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/race/RaceSettings.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"

namespace {

using namespace GameData;

// Runs each timed session container against a copy of the sample database and checks the lap times
// and order it leaves in the results. A test fills the participant list with Add or AddField,
// initialises a result table, joins everything with Link and then calls Advance; Order turns the
// table back into names. Setting m_pEventConfig to the simulated config asks for drawn laps
// instead of a played session. The lap generator is the shared Opponents instance, so its seed and
// reference times outlast a single container.
ParticipantId TsId(const std::string& name) { return ParticipantId::ParticipantIdFromId(CObjectId(name.c_str())); }

// Containers receive the addresses of these members through Link, so they are declared in the test
// bodies and are destroyed before the fixture.
class TimedSessionTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    // The recursive copy merges into a folder that already exists, but it would not create the
    // missing parent Data by itself.
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    // The XML manager is one shared instance, so the option has to be set before the database
    // starts reading its files.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    DB::InitServices();
    // Add dereferences the vehicle add-on of a new participant directly, so the list must carry
    // the add-ons before the first participant arrives.
    ASSERT_TRUE(list.AttachDefaultVehicleInfoAddOns());
    ASSERT_TRUE(list.AttachParticipantInfoAddOns());
    choice.TrackId = CObjectId("TRK_ALDORIA_HILLS");
    choice.SetCategoryId(CObjectId("MX1"));
    choice.SetWeekendId(CObjectId("WE_BRENNLAND"));
    choice.CurrentWeather = CObjectId("WC_SUNNY");
    choice.RosterId = CObjectId("ROSTER_MX1");
    // Has an effect only on a container whose m_pEventConfig points here; the others run as played
    // sessions.
    simulated.EventSimulationRequired = true;
  }

  // The participant id and the rider's database key are separate: the local player is Player0 but
  // rides as PIL_01. Flag 0x01 is used for the player and the online entrants, 0x02 for the AI
  // riders that can get a drawn lap.
  void Add(const char* id, const char* rider, KIV::uint8 flags) {
    Participant* p = list.AddParticipant(TsId(id));
    p->FindAddOn<DefaultVehicleInfoAddOn>()->gameobj = CObjectId(rider);
    p->AddFlagBits(flags);
  }
  void AddField() {
    Add("Player0", "PIL_01", 0x01);
    // Id and rider key are the same text here, so one string later serves both to find the result
    // item and to repeat the rider's draw.
    for (const char* rider : {"PIL_02", "PIL_03", "PIL_04", "PIL_05"}) Add(rider, rider, 0x02);
  }
  void Link(RaceEventContainer& session, EventResult& results) {
    session.SetAllParticipantsList(&list);
    session.SetPlayerChoice(&choice);
    session.SetRaceOptions(&raceOptions);
    session.SetOptions(&options);
    session.SetResults(&results);
    // A fixed seed lets a test repeat the draws and compare exact times; the online test also
    // reads this 31 back.
    session.SetRandomSeed(31);
  }
  // Matches items by id against the known names. An item with any other id adds nothing, so the
  // returned list can be shorter than the used count.
  static std::vector<std::string> Order(const EventResult& results) {
    std::vector<std::string> order;
    const char* const kNames[] = {"Player0", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_06"};
    for (int i = 0; i < results.GetUsedCount(); ++i) {
      for (const char* name : kNames) {
        if (results.GetItem(i)->GetParticipant() == TsId(name)) order.push_back(name);
      }
    }
    return order;
  }

  // The size equals the 8 given to the practice and qualifying results; no test adds more than
  // five participants.
  ParticipantsList list{8};
  PlayerChoice choice;
  RaceOptions raceOptions;
  Options options;
  EventConfig simulated;
};

TEST_F(TimedSessionTest, BestLapOrderWithFlagsAndPlayerOrder) {
  struct Entry {
    const char* id;
    float best;
    bool black;
  };
  // Equal times: the local player first, then by rider index; a black flag after everyone without;
  // no time after every time.
  const Entry kEntries[] = {{"PIL_04", 50.0f, false}, {"PIL_05", 10.0f, true}, {"PIL_03", 0.0f, false},
                            {"PIL_02", 50.0f, false}, {"Player0", 50.0f, false}, {"PIL_06", 40.0f, false}};
  // PIL_06 leads with 40. The three at 50 tie and become Player0, PIL_02, PIL_04. PIL_03 has 0,
  // which counts as no time and not as the fastest. PIL_05 has the quickest lap, 10, but its black
  // flag puts it last, even behind the rider without a time.
  const std::vector<std::string> kExpected = {"PIL_06", "Player0", "PIL_02", "PIL_04", "PIL_03", "PIL_05"};
  for (bool qualifying : {false, true}) {
    SCOPED_TRACE(qualifying ? "qualifying" : "free practice");
    RaceResult results;
    if (qualifying) {
      results.InitUniqueQualifyingResults(8);
    } else {
      results.InitFreePracticeResults(8);
    }
    for (const Entry& e : kEntries) {
      ASSERT_TRUE(results.AddParticipant(TsId(e.id)));
      ItemResults* item = results.FindParticipant(TsId(e.id));
      // The init call above decides the item class, and the two classes name their lap field
      // differently, so the cast selects which one to fill.
      if (auto* q = dynamic_cast<BaseQualifyingItemResults*>(item)) {
        q->BestLapTime = e.best;
        q->BlackFlag = e.black;
      } else if (auto* f = dynamic_cast<BaseFreeRaceItemResults*>(item)) {
        f->m_fBestLapTime = e.best;
        f->BlackFlag = e.black;
      }
    }
    TimedSessionOrder(&results);
    EXPECT_EQ(Order(results), kExpected);
  }
  // There is no result to compare: the call only has to return on null.
  TimedSessionOrder(nullptr);
  // Other items are left where they are.
  RaceResult race;
  // Quick-race items must not be sorted. PIL_04 is added before PIL_02, the reverse of rider index
  // order, so any sorting would show.
  race.InitQuickRaceResults(2);
  race.AddParticipant(TsId("PIL_04"));
  race.AddParticipant(TsId("PIL_02"));
  TimedSessionOrder(&race);
  EXPECT_EQ(Order(race), (std::vector<std::string>{"PIL_04", "PIL_02"}));
}

TEST_F(TimedSessionTest, SimulatedQualifyingDrawsOneLapPerAIRider) {
  AddField();
  RaceResult results;
  // Nobody is added to the results here; Advance has to enter all five participants, which the
  // lookups and the size check below rely on.
  results.InitUniqueQualifyingResults(8);
  UniqueQualifyingContainer qualifying;
  Link(qualifying, results);
  qualifying.m_pEventConfig = &simulated;
  RaceEvent* started = nullptr;
  // A simulated session returns 1, while a played one returns 0 and hands its race event back
  // through started.
  EXPECT_EQ(qualifying.Advance(started), 1);
  EXPECT_EQ(qualifying.GetRaceSettings().RaceType, EQualifications);
  EXPECT_EQ(Opponents::GetInstance()->TimeMode, 0);

  // The same draws again, one per AI rider in grid order: a whole lap each, about the track's
  // reference lap (97.5 s of dry sectors on Aldoria Hills in MX1).
  GameData::ConfigureOpponents(qualifying.GetRaceEvent().GetData(), 0);
  // Every call moves the shared generator on, so this loop must keep the order in which AddField
  // added the riders; another order would pair riders with each other's laps.
  for (const char* rider : {"PIL_02", "PIL_03", "PIL_04", "PIL_05"}) {
    SCOPED_TRACE(rider);
    float splits[3];
    Opponents::GetInstance()->GenerateLapTimes(0.0f, CObjectId(rider), splits);
    const auto* item = dynamic_cast<const BaseQualifyingItemResults*>(results.FindParticipant(TsId(rider)));
    ASSERT_NE(item, nullptr);
    // The splits are running times, so the last is the whole lap. The container stores it rounded
    // to thousandths, and the raw value has to be rounded the same way before comparing.
    EXPECT_FLOAT_EQ(item->BestLapTime, Opponents::RoundToThousandths(splits[2]));
    EXPECT_GT(item->BestLapTime, 90.0f);
    EXPECT_LT(item->BestLapTime, 130.0f);
  }
  const std::vector<std::string> order = Order(results);
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order.back(), "Player0") << "no time for the local player";
  // Covers places 0 to 3, the AI riders, whose item class was confirmed above. Place 4 is the
  // player without a time and would not fit an ascending check.
  for (int i = 1; i < 4; ++i) {
    const auto* a = dynamic_cast<const BaseQualifyingItemResults*>(results.GetItem(i - 1));
    const auto* b = dynamic_cast<const BaseQualifyingItemResults*>(results.GetItem(i));
    EXPECT_LE(a->BestLapTime, b->BestLapTime);
  }
  // Update returns 2 once the session is over.
  EXPECT_EQ(qualifying.Update(), 2);
}

// A track without reference times for the category (the sample's Kestrel Ridge has none): the
// simulated riders get no lap at all, neither one of no time nor the track before's, and the session
// says why, naming the track. The session still ends.
TEST_F(TimedSessionTest, ASimulatedQualifyingOnATrackWithoutReferenceTimesGivesNoLap) {
  AddField();
  struct Case {
    const char* name;
    bool trackBefore;  // a session on a track with times ran first
  };
  const char* logs = std::getenv("ZEPH_LOG");
  // Copied because setenv may invalidate the pointer from getenv; afterwards logs is only tested
  // for null.
  const std::string kept = logs != nullptr ? logs : "";
  setenv("ZEPH_LOG", "/GAME/GAMEDATA", 1);
  KIV::LogContext::ReloadFilter();
  // The second case leaves another track's times in the generator, so a leftover would appear as a
  // real lap instead of -1.
  for (const Case& c : {Case{"fresh generator", false}, Case{"after another track", true}}) {
    SCOPED_TRACE(c.name);
    // The instance outlives a test, so it is dropped to keep times from earlier sessions out of
    // the first case.
    Opponents::DestroyInstance();
    if (c.trackBefore) {
      RaceResult before;
      before.InitUniqueQualifyingResults(8);
      UniqueQualifyingContainer qualifying;
      Link(qualifying, before);
      qualifying.m_pEventConfig = &simulated;
      RaceEvent* started = nullptr;
      ASSERT_EQ(qualifying.Advance(started), 1);
      // Without this the later check for no reference times would not prove that they had been
      // cleared.
      ASSERT_TRUE(Opponents::GetInstance()->HasReferenceTimes());
    }
    choice.TrackId = CObjectId("TRK_KESTREL_RIDGE");
    RaceResult results;
    results.InitUniqueQualifyingResults(8);
    UniqueQualifyingContainer qualifying;
    Link(qualifying, results);
    qualifying.m_pEventConfig = &simulated;
    RaceEvent* started = nullptr;
    // Only one stderr capture may be open at a time, so it encloses just this Advance and is
    // closed before the next round.
    testing::internal::CaptureStderr();
    EXPECT_EQ(qualifying.Advance(started), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Opponents::GetInstance()->HasReferenceTimes());
    char id[24];
    // The log names the track by its 64-bit id as 16 upper-case hex digits, not by its text key;
    // the buffer has room for them and the terminator.
    std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(CObjectId("TRK_KESTREL_RIDGE").ToUInt64()));
    EXPECT_NE(log.find(std::string("the track \"") + id + "\" has no reference lap time"), std::string::npos) << log;
    for (const char* rider : {"PIL_02", "PIL_03", "PIL_04", "PIL_05"}) {
      const auto* item = dynamic_cast<const BaseQualifyingItemResults*>(results.FindParticipant(TsId(rider)));
      if (item == nullptr) continue;
      // No lap is -1; a 0 here would be a drawn lap of no time.
      EXPECT_FLOAT_EQ(item->BestLapTime, -1.0f) << rider;
    }
    EXPECT_EQ(qualifying.Update(), 2);
    // The next round first runs a session that needs a track with reference times, so the shared
    // choice has to be put back.
    choice.TrackId = CObjectId("TRK_ALDORIA_HILLS");
  }
  if (logs != nullptr) {
    setenv("ZEPH_LOG", kept.c_str(), 1);
  } else {
    // A variable that was absent at the start is removed again, not left defined.
    unsetenv("ZEPH_LOG");
  }
  KIV::LogContext::ReloadFilter();
}

TEST_F(TimedSessionTest, FreePracticePlayedOrSimulated) {
  AddField();
  RaceResult results;
  results.InitFreePracticeResults(8);
  FreePracticeContainer practice;
  Link(practice, results);
  RaceEvent* started = nullptr;
  // No event config is set, so the session counts as played: Advance returns 0 and started holds
  // all five riders.
  EXPECT_EQ(practice.Advance(started), 0);
  EXPECT_EQ(started->GetData().RacingVehicles.Count(), 5);
  EXPECT_EQ(practice.GetRaceSettings().StartType, EBox);
  EXPECT_EQ(practice.GetRaceElementSettings().m_StartingGrid.StartingOrder.Count(), 0) << "no grid in practice";
  const auto* item = dynamic_cast<const BaseFreeRaceItemResults*>(results.FindParticipant(TsId("PIL_03")));
  ASSERT_NE(item, nullptr);
  EXPECT_FLOAT_EQ(item->m_fBestLapTime, -1.0f) << "played: nothing drawn";

  // Uses the same list and choice as the played session; the config is the difference that makes
  // laps appear.
  FreePracticeContainer simulatedPractice;
  RaceResult second;
  second.InitFreePracticeResults(8);
  Link(simulatedPractice, second);
  simulatedPractice.m_pEventConfig = &simulated;
  EXPECT_EQ(simulatedPractice.Advance(started), 1);
  item = dynamic_cast<const BaseFreeRaceItemResults*>(second.FindParticipant(TsId("PIL_03")));
  EXPECT_GT(item->m_fBestLapTime, 0.0f);
  EXPECT_EQ(Order(second).back(), "Player0");
}

TEST_F(TimedSessionTest, OnlineQualifyingNeverDrawsTimes) {
  // Three entrants share one rider key, so only their ids tell them apart.
  for (int i = 0; i < 3; ++i) Add(("NET" + std::to_string(i)).c_str(), "PIL_01", 0x01);
  Add("PIL_02", "PIL_02", 0x02);
  RaceResult results;
  results.InitUniqueQualifyingResults(8);
  OLUniqueQualifyingContainer online;
  Link(online, results);
  online.m_pEventConfig = &simulated;
  RaceEvent* started = nullptr;
  // The simulated config still gives 1, yet the race event is filled: three online entrants and
  // one AI rider make four vehicles.
  EXPECT_EQ(online.Advance(started), 1);
  EXPECT_EQ(started->GetData().RacingVehicles.Count(), 4) << "the online selection";
  EXPECT_EQ(Opponents::GetInstance()->Seed, 31) << "configured, no draw taken";
  const auto* item = dynamic_cast<const BaseQualifyingItemResults*>(results.FindParticipant(TsId("PIL_02")));
  ASSERT_NE(item, nullptr);
  EXPECT_FLOAT_EQ(item->BestLapTime, -1.0f);
  EXPECT_EQ(online.GetRaceSettings().RaceType, EOnlineQualification);
  // A different type is planted first; otherwise the check after Reset would pass even if Reset
  // restored nothing.
  online.GetRaceSettings().RaceType = EQuickRace;
  online.Reset();
  EXPECT_EQ(online.GetRaceSettings().RaceType, EOnlineQualification) << "the online defaults again";
}

TEST_F(TimedSessionTest, KindsFromThePoolAndTheTimeAttack) {
  const struct {
    const ClassID* kind;
    ERaceType race;
  } kKinds[] = {{&ContainerClass::FreePracticeContainer, EQuickRace},
                {&ContainerClass::UniqueQualifyingContainer, EQualifications},
                {&ContainerClass::OLUniqueQualifyingContainer, EOnlineQualification}};
  for (const auto& k : kKinds) {
    EventPool pool;
    pool.AddEventType(*k.kind, 1, 0);
    auto* session = dynamic_cast<RaceEventContainer*>(pool.Acquire(*k.kind));
    ASSERT_NE(session, nullptr);
    // Class ids are compared by address, so each class must keep returning the same ClassID
    // object.
    EXPECT_EQ(&session->GetClassID(), k.kind);
    EXPECT_EQ(session->GetResultFunction(), nullptr);
    EXPECT_EQ(session->GetRaceSettings().RaceType, k.race);
    EXPECT_EQ(session->GetRaceSettings().StartType, EBox);
    // The pool supplied the session, so the test does not delete it and does not use the pointer
    // after this.
    pool.Clear();
  }
  EXPECT_EQ(CreateEventContainer(ContainerClass::TimeAttackContainer), nullptr) << "its game mode embeds it";
  EXPECT_EQ(OLUniqueQualifyingContainer::GetMetadata()->GetParent(), UniqueQualifyingContainer::GetMetadata());
  EXPECT_EQ(TimeAttackContainer::GetMetadata()->GetParent(), EventContainer::GetMetadata());
  EXPECT_NE(FreePracticeContainer::GetMetadata()->GetProperty("m_cFakeData2"), nullptr);

  // The time attack: the first participant alone, the time-attack fill.
  TimeAttackContainer attack;
  RaceResult results;
  results.InitQuickRaceResults(2);
  Link(attack, results);
  RaceEvent* started = nullptr;
  EXPECT_EQ(attack.Advance(started), 0);
  EXPECT_EQ(started->GetData().RacingVehicles.Count(), 0) << "an empty list leaves the race event empty";
  // The same container runs a second time, so it is reset and linked again before it sees the two
  // new participants.
  attack.Reset();
  Add("Player0", "PIL_01", 0x01);
  Add("PIL_02", "PIL_02", 0x02);
  Link(attack, results);
  EXPECT_EQ(attack.Advance(started), 0);
  // Stops the test before element 0 is read from an empty array. Two participants are listed, but
  // only the first may race.
  ASSERT_EQ(started->GetData().RacingVehicles.Count(), 1);
  EXPECT_EQ(started->GetData().RacingVehicles[0].m_Id, TsId("Player0"));
  EXPECT_EQ(attack.GetRaceSettings().RaceType, ETimeAttack);
  EXPECT_EQ(attack.GetRaceSettings().m_RaceElements.Count(), 2) << "weather and ideal-line markers";
}

}  // namespace

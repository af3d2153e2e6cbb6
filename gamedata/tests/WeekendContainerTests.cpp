// The weekend: which sessions are played or simulated, who rides each by the sequence's filters,
// skipping ahead, the weekend standings, and the wire form of the coming session's participants;
// on the sample database with a few extra sequences.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/tests/DbTestSupport.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/RaceEventContainer.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"

namespace {

using namespace GameData;

// The id is computed from the text alone, so a test can rebuild it from the name at any time and
// compare ids instead of keeping the participants it added.
ParticipantId WkId(const std::string& name) { return ParticipantId::ParticipantIdFromId(CObjectId(name.c_str())); }

// Each entry of sessions is already XML, a session key with or without a filter behind it, and
// goes in unescaped between the tags.
std::string SequenceXml(const char* key, const std::vector<std::string>& sessions) {
  std::string xml = std::string("  <WeekendSessionsSequence Key=\"") + key + "\">\n";
  for (const std::string& s : sessions) xml += "    <WeekendSessionConf>" + s + "</WeekendSessionConf>\n";
  return xml + "  </WeekendSessionsSequence>\n";
}
std::string Session(const char* key) { return std::string("<WeekendSession_Key>") + key + "</WeekendSession_Key>"; }
// Both places count from 1 and are included: Filter("Qualifying", 1, 2) lets in the first and the
// second of qualifying, so a set of two.
std::string Filter(const char* source, int from, int to) {
  return "<WeekendSessionParticipantsFilter><PreviousWeekendSession_Key>" + std::string(source) +
         "</PreviousWeekendSession_Key><FromParticipantIndex_Val>" + std::to_string(from) +
         "</FromParticipantIndex_Val><ToParticipantIndex_Val>" + std::to_string(to) + "</ToParticipantIndex_Val>"
         "</WeekendSessionParticipantsFilter>";
}

// Every test gets a fresh participants list, player choice, options and pool from this fixture.
// Weekends made within one test share them, so a weekend that has used the pool's sessions must be
// reset before the next one runs.
class WeekendTest : public dbtest::DbFolderTest {
 protected:
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    // Extra sequences: a race that takes only the first two of qualifying, a race whose filter names
    // a later session, and one sequence too long for a weekend.
    std::ifstream in("Data/DB/DB_WeekendSessionsSequences.xml");
    // The whole file is read into memory and the input closed first, because the same path is
    // truncated and written again below.
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string xml = text.str();
    const std::string extra =
        SequenceXml("SEQ_TIGHT", {Session("FreePractice"), Session("Qualifying"),
                                  Session("Race1") + Filter("Qualifying", 1, 2)}) +
        SequenceXml("SEQ_EARLY", {Session("Race1") + Filter("Qualifying", 1, 3), Session("Qualifying")}) +
        SequenceXml("SEQ_LONG", {Session("FreePractice"), Session("Qualifying"), Session("Race1"), Session("Race2"),
                                 Session("FreePractice"), Session("Race1")});
    // Searching from the end finds the closing tag of the root element, so the extra sequences
    // land inside it, after the sample ones. If the tag were absent, rfind would give npos and
    // insert would throw.
    xml.insert(xml.rfind("</WeekendSessionsSequences>"), extra);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // database created below reads the complete file.
    std::ofstream("Data/DB/DB_WeekendSessionsSequences.xml", std::ios::trunc) << xml;
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // The edited XML has to be on disk by now. A failed assertion here leaves SetUp at once, and
    // GoogleTest then does not run the test body.
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
    DB::InitServices();

    // The add-ons are attached before any participant is added, since Add uses the vehicle add-on
    // of the new participant without checking for null.
    ASSERT_TRUE(list.AttachDefaultVehicleInfoAddOns());
    ASSERT_TRUE(list.AttachParticipantInfoAddOns());
    // Only here do participant id and rider differ: Player0 rides as PIL_01, while the others use
    // one text for both. That lets the tests tell ordering by rider from ordering by id.
    Add("Player0", "PIL_01", 0x01);
    for (const char* rider : kRiders) Add(rider, rider, 0x02);
    choice.TrackId = CObjectId("TRK_ALDORIA_HILLS");
    choice.SetCategoryId(CObjectId("MX1"));
    choice.SetWeekendId(CObjectId("WE_BRENNLAND"));
    choice.WeekendSessionSequenceId = CObjectId("SEQ_STANDARD");
    choice.CurrentWeather = CObjectId("WC_SUNNY");
    choice.RosterId = CObjectId("ROSTER_MX1");
    raceOptions.SetWeekendSession(CObjectId("SESSION_SET_FULL"));
    for (const ClassID* kind : {&ContainerClass::FreePracticeContainer, &ContainerClass::UniqueQualifyingContainer,
                                &ContainerClass::Race1Container, &ContainerClass::Race2Container}) {
      pool.AddEventType(*kind, 1, 0);
    }
  }
  void TearDown() override {
    pool.Clear();
    dbtest::DbFolderTest::TearDown();
  }

  // The id names the participant and rider goes into its vehicle add-on. The new participant is
  // used unchecked, so the list must still be able to take one.
  void Add(const char* id, const char* rider, KIV::uint8 flags) {
    Participant* p = list.AddParticipant(WkId(id));
    p->FindAddOn<DefaultVehicleInfoAddOn>()->gameobj = CObjectId(rider);
    p->AddFlagBits(flags);
  }
  // Hands the weekend the addresses of the fixture's own objects; only the standings and the seed
  // belong to the single weekend. The seed has a default so that two weekends linked without one
  // draw the same results and can be compared. The event configuration is not set here: a test
  // that needs it assigns m_pEventConfig itself.
  void Link(WeekendContainer& weekend, EventResult& standings, KIV::uint32 seed = 1000) {
    weekend.SetPool(&pool);
    weekend.SetAllParticipantsList(&list);
    weekend.SetPlayerChoice(&choice);
    weekend.SetRaceOptions(&raceOptions);
    weekend.SetOptions(&options);
    weekend.SetResults(&standings);
    weekend.SetRandomSeed(seed);
  }
  // Advances session by session; the Start answer of each session (1: simulated).
  static std::vector<int> Run(WeekendContainer& weekend, int sessions = 99) {
    std::vector<int> answers;
    RaceEvent* raceEvent = nullptr;
    weekend.Advance(raceEvent);  // the weekend starts
    // The guard stops a weekend that never reaches FSM_END from hanging the test; the expectations
    // on answers or state then fail instead.
    for (int guard = 0; guard < 12 && weekend.CurrentState != FSM_END; ++guard) {
      // After the last session there is nothing left to start, so Update alone closes the weekend.
      // An Advance here would add an answer that belongs to no session.
      if (weekend.CurrentState == FSM_MAIN && weekend.IsCompleted()) {
        weekend.Update();
        continue;
      }
      // Tested before Advance, so the weekend is left between two sessions: after Run(weekend, 1)
      // the first is finished and the second not yet started. The test for completion comes
      // earlier, so a limit equal to the number of sessions still lets the weekend end.
      if (static_cast<int>(answers.size()) == sessions) break;
      answers.push_back(weekend.Advance(raceEvent));
      weekend.Update();
    }
    return answers;
  }
  // Gives the names in the order of the set, which lets a test check order as well as membership.
  // An id outside the five names is dropped without a sign, so the result can be shorter than
  // set.Size.
  static std::vector<std::string> SetOf(const EventContainer::EventParticipants& set) {
    std::vector<std::string> names;
    const char* const kNames[] = {"Player0", "PIL_02", "PIL_03", "PIL_04", "PIL_05"};
    for (KIV::uint32 i = 0; i < set.Size; ++i) {
      for (const char* name : kNames) {
        if (set.GetAt(i) == WkId(name)) names.push_back(name);
      }
    }
    return names;
  }

  static constexpr const char* kRiders[] = {"PIL_02", "PIL_03", "PIL_04", "PIL_05"};
  ParticipantsList list{8};
  PlayerChoice choice;
  RaceOptions raceOptions;
  Options options;
  EventPool pool;
  // Has no effect until a test sets EventSimulationRequired and points a weekend's m_pEventConfig
  // at it.
  EventConfig simulated;
};

// Runs the weekend twice with new containers and standings but one seed, and compares the two
// final tables row by row.
TEST_F(WeekendTest, SimulatedWeekendGivesTheSameStandingsFromTheSameSeed) {
  simulated.EventSimulationRequired = true;
  std::vector<std::vector<std::pair<std::string, KIV::uint32>>> runs;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    WeekendContainer weekend;
    RaceResult standings;
    standings.InitForWeekend(8);
    Link(weekend, standings, 0x9E3779B9u);
    // With this configuration all four sessions are simulated, although the fixture's session set
    // would have the player ride.
    weekend.m_pEventConfig = &simulated;
    EXPECT_EQ(Run(weekend), (std::vector<int>{1, 1, 1, 1})) << "every session simulated";
    EXPECT_EQ(weekend.CurrentState, FSM_END);
    for (int row = 0; row < 4; ++row) {
      ASSERT_NE(weekend.History.GetItem(row), nullptr);
      // Row 0 expects the seed itself and row 1 twice the seed: 0x13C6EF372, cut to 0x3C6EF372.
      // The product is formed unsigned, where wrapping is defined, and only then cast to the
      // signed type of the field.
      EXPECT_EQ(weekend.History.GetItem(row)->RandomSeed,
                static_cast<KIV::int32>(static_cast<KIV::uint32>(row + 1) * 0x9E3779B9u))
          << "seeds wrap at 32 bits";
    }
    ASSERT_EQ(standings.GetUsedCount(), 5);
    // Pairs of name and points in ranking order, so two runs are equal only if places, names and
    // points all agree.
    std::vector<std::pair<std::string, KIV::uint32>> table;
    for (int i = 0; i < standings.GetUsedCount(); ++i) {
      const WeekendItemResults* item = standings.GetWeekendItem(i);
      ASSERT_NE(item, nullptr);
      for (const char* name : {"Player0", "PIL_02", "PIL_03", "PIL_04", "PIL_05"}) {
        if (item->GetParticipant() == WkId(name)) table.emplace_back(name, item->GetTotalPoints());
      }
      if (i > 0) {
        // Points may not rise from one row to the next; equal points are allowed.
        EXPECT_GE(standings.GetWeekendItem(i - 1)->GetTotalPoints(), item->GetTotalPoints());
      }
    }
    EXPECT_GT(table.front().second, 0u) << "the winner scored";
    runs.push_back(table);
    // The second run draws on the same pool, so this weekend must hand its sessions back before
    // the next one starts.
    weekend.Reset();
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(WeekendTest, SessionsLeftOutAreSimulatedAndPracticeIsNotCounted) {
  // Replaces the full set chosen in SetUp: practice and qualifying are now left to simulation, and
  // the player rides from race 1 on.
  raceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  WeekendContainer weekend;
  RaceResult standings;
  standings.InitForWeekend(8);
  Link(weekend, standings);
  const std::vector<int> answers = Run(weekend, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], 1) << "free practice acquired and simulated";
  EXPECT_TRUE(weekend.SimulateEvent[0]);
  EXPECT_TRUE(weekend.SimulateEvent[1]);
  EXPECT_FALSE(weekend.SimulateEvent[2]);
  // Between two sessions CurrentEvent still points at the finished one, while the player choice
  // already names the one to come.
  EXPECT_EQ(weekend.CurrentEvent, 0);
  EXPECT_EQ(choice.CurrentWeekendSessionId, CObjectId("Qualifying")) << "the next session is chosen";
  for (int i = 0; i < standings.GetUsedCount(); ++i) EXPECT_EQ(standings.GetWeekendItem(i)->GetTotalPoints(), 0u);

  // Qualifying simulated too; the player keeps a place in race 1's filter (1 to 30) and races.
  RaceEvent* raceEvent = nullptr;
  EXPECT_EQ(weekend.Advance(raceEvent), 1);
  weekend.Update();
  EXPECT_EQ(weekend.Advance(raceEvent), 0) << "race 1 played";
  // The filter reaches to place 30 but only five take part, so the whole field gets in, the player
  // included.
  EXPECT_EQ(SetOf(weekend.m_SubEventParticipants).size(), 5u);
  // Race 1's participants are linked to their qualifying items; a refresh while the race runs
  // links them again (as after a load).
  auto* info = list.FindParticipant(WkId("PIL_03"))->FindAddOn<ParticipantInfoAddOn>();
  ASSERT_NE(info->QualifyingItem, nullptr);
  // The address is kept so that the refresh can be shown to restore the link to the very same item
  // and not to an equal one.
  const ItemResults* linked = info->QualifyingItem;
  EXPECT_EQ(linked->GetParticipant(), WkId("PIL_03"));
  // Cleared by hand, so the link found after OnRefresh can only come from the refresh and not from
  // the start of the race.
  info->QualifyingItem = nullptr;
  weekend.OnRefresh();
  EXPECT_EQ(info->QualifyingItem, linked);
  // This ends race 1. The next refresh then finds no running race, and the link cleared below has
  // to stay null.
  weekend.Update();
  info->QualifyingItem = nullptr;
  weekend.OnRefresh();
  EXPECT_EQ(info->QualifyingItem, nullptr) << "no race running";
}

TEST_F(WeekendTest, APlayerOutsideTheFilterSeesTheRaceSimulated) {
  // In this sequence race 1 takes only places 1 and 2 of qualifying, so a player without a
  // qualifying time cannot get in.
  choice.WeekendSessionSequenceId = CObjectId("SEQ_TIGHT");
  raceOptions.SetWeekendSession(CObjectId("OWSS_FULL_WEEKEND"));
  WeekendContainer weekend;
  RaceResult standings;
  standings.InitForWeekend(8);
  Link(weekend, standings);
  weekend.SimulateEvent[1] = false;
  // Free practice played, qualifying skipped to (simulated): the player gets no time there.
  RaceEvent* raceEvent = nullptr;
  weekend.Advance(raceEvent);
  EXPECT_EQ(weekend.Advance(raceEvent), 0) << "free practice played";
  // Player0 was added to the list first, so a set headed by PIL_02 cannot simply be in list order.
  EXPECT_EQ(SetOf(weekend.m_SubEventParticipants).front(), "PIL_02") << "by roster: fixed riders in roster order";
  // Called while practice is still running: the flag of qualifying is raised now and takes effect
  // when the next Advance starts that session.
  weekend.SimulateSessionsBefore(CObjectId("Race1"));
  EXPECT_TRUE(weekend.SimulateEvent[1]);
  weekend.Update();
  EXPECT_EQ(weekend.Advance(raceEvent), 1);
  weekend.Update();
  // Race 1 is the target of the skip and not one of the sessions before it. It is simulated
  // because the player is missing from its set of two.
  EXPECT_EQ(weekend.Advance(raceEvent), 1) << "the player did not reach the first two places";
  EXPECT_TRUE(weekend.MustSimulateCurrentSession());
  EXPECT_EQ(weekend.m_SubEventParticipants.Size, 2u);
  EXPECT_FALSE(weekend.m_SubEventParticipants.Contains(WkId("Player0")));
  // Two updates are needed: the first ends the race, the second closes the weekend, as in the last
  // turn of Run.
  weekend.Update();
  weekend.Update();
  EXPECT_EQ(weekend.CurrentState, FSM_END);
}

TEST_F(WeekendTest, AFilterReadBeforeItsSourceIsFilledFromASimulatedResult) {
  // Race 1 comes first here, yet its filter asks for places 1 to 3 of a qualifying that is only
  // second in the sequence.
  choice.WeekendSessionSequenceId = CObjectId("SEQ_EARLY");
  WeekendContainer weekend;
  RaceResult standings;
  standings.InitForWeekend(8);
  Link(weekend, standings, 4242);
  RaceEvent* raceEvent = nullptr;
  // The first call starts the weekend and the second its first session, which is when the set of
  // participants is filled.
  weekend.Advance(raceEvent);
  weekend.Advance(raceEvent);
  ASSERT_EQ(weekend.CurrentEvent, 0);
  // The same simulated qualifying, computed again: its first three, the player in place of the last.
  RaceResult expected;
  // This works as a check because the simulation repeats itself: the same weekend with the same
  // seed and participants gives the result that the filter was filled from.
  weekend.SimulateSessionResult(expected);
  ASSERT_EQ(expected.GetUsedCount(), 5);
  std::vector<std::string> firstThree;
  for (int i = 0; i < expected.GetUsedCount() && firstThree.size() < 3; ++i) {
    for (const char* name : {"Player0", "PIL_02", "PIL_03", "PIL_04", "PIL_05"}) {
      if (expected.GetItem(i)->GetParticipant() == WkId(name)) firstThree.push_back(name);
    }
  }
  const std::vector<std::string> set = SetOf(weekend.m_SubEventParticipants);
  ASSERT_EQ(set.size(), 3u);
  // With a simulated top three of A, B and C the set is A, B, Player0: the player takes the last
  // place and C drops out.
  EXPECT_EQ(set.back(), "Player0") << "the local player rides the first session";
  const bool playerInTop = std::find(firstThree.begin(), firstThree.end(), "Player0") != firstThree.end();
  // If the player is in the top three anyway, no one has to make room, and the places of the other
  // two are left unchecked.
  if (!playerInTop) {
    EXPECT_EQ(set[0], firstThree[0]);
    EXPECT_EQ(set[1], firstThree[1]);
  }
  EXPECT_EQ(list.FindParticipant(WkId(set[0].c_str()))->FindAddOn<ParticipantInfoAddOn>()->QualifyingItem, nullptr)
      << "a simulated source is not linked";
}

TEST_F(WeekendTest, SkippingAheadAndTheSessionQueries) {
  WeekendContainer weekend;
  RaceResult standings;
  standings.InitForWeekend(8);
  Link(weekend, standings);
  // The sequence can be queried before the weekend has started, as it is found through the player
  // choice.
  EXPECT_EQ(weekend.GetSessionCount(), 4);
  EXPECT_EQ(weekend.GetSessionId(3), CObjectId("Race2"));
  // Index 4 is one past the last of the four sessions and gives an empty id.
  EXPECT_TRUE(weekend.GetSessionId(4).IsEmpty());
  RaceEvent* raceEvent = nullptr;
  weekend.Advance(raceEvent);
  weekend.Advance(raceEvent);
  ASSERT_EQ(weekend.CurrentEvent, 0);
  EXPECT_EQ(FindActiveWeekend(&weekend), &weekend);
  ASSERT_NE(FindActiveRaceContainer(&weekend), nullptr);
  EXPECT_TRUE(FindActiveRaceContainer(&weekend)->IsA(ContainerClass::FreePracticeContainer));

  WeekendContainer::SkipToSession(&weekend, CObjectId("Qualifying"));
  EXPECT_FALSE(weekend.SimulateEvent[1]) << "the next session: nothing to skip";
  // Practice, at index 0, is running and Race2 is at index 3, so only the flags 1 and 2 in between
  // are raised; the target itself stays to be played.
  WeekendContainer::SkipToSession(&weekend, CObjectId("Race2"));
  EXPECT_TRUE(weekend.SimulateEvent[1]);
  EXPECT_TRUE(weekend.SimulateEvent[2]);
  EXPECT_FALSE(weekend.SimulateEvent[3]);
  // Unlike SkipToSession this has no target to spare, so the flag of the last session goes up as
  // well.
  WeekendContainer::SimulateRemainingSessions(&weekend);
  EXPECT_TRUE(weekend.SimulateEvent[3]);
  // A null weekend is accepted; the test is that the call returns.
  WeekendContainer::SkipToSession(nullptr, CObjectId("Race2"));

  // Without a player choice the weekend counts as completed.
  WeekendContainer bare;
  EXPECT_TRUE(bare.IsCompleted());
  EXPECT_TRUE(bare.GetClassID().IsA(ContainerClass::EventContainer));
  EXPECT_STREQ(WeekendContainer::GetMetadata()->GetName(), "GameData::WeekendContainer");
  // The array holds five flags whatever the length of the sequence; the standard one uses four of
  // them.
  EXPECT_EQ(WeekendContainer::GetMetadata()->GetProperty("SimulateEvent")->GetCount(), 5);
}

// Skipping the rest of the weekend while the player's race waits for him skips that race too: it is
// simulated as it ends, as the sessions after it are, and the weekend scores what a weekend
// simulated from the start scores (before, the waiting race ended with no result for anyone).
TEST_F(WeekendTest, SkippingTheRestWhileARaceWaitsSimulatesThatRaceToo) {
  // Adds up the points of all rows, so the two weekends are compared by their total and not by who
  // stands where.
  const auto points = [](const RaceResult& standings) {
    KIV::uint32 total = 0;
    for (int i = 0; i < standings.GetUsedCount(); ++i) total += standings.GetWeekendItem(i)->GetTotalPoints();
    return total;
  };
  raceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  simulated.EventSimulationRequired = true;
  WeekendContainer whole;
  RaceResult wholeStandings;
  wholeStandings.InitForWeekend(8);
  Link(whole, wholeStandings);
  whole.m_pEventConfig = &simulated;
  EXPECT_EQ(Run(whole), (std::vector<int>{1, 1, 1, 1}));
  const KIV::uint32 wholePoints = points(wholeStandings);
  EXPECT_GT(wholePoints, 0u);
  whole.Reset();  // gives its sessions back to the pool

  WeekendContainer skipped;
  RaceResult skippedStandings;
  skippedStandings.InitForWeekend(8);
  // This weekend gets the same default seed as the first but no event configuration, so its races
  // wait for the player until they are skipped.
  Link(skipped, skippedStandings);
  EXPECT_EQ(Run(skipped, 2), (std::vector<int>{1, 1})) << "practice and qualifying simulated";
  RaceEvent* raceEvent = nullptr;
  ASSERT_EQ(skipped.Advance(raceEvent), 0) << "race 1 waits for the player";
  // Called after race 1 has started and before the Update that ends it; that Update must then
  // produce a simulated result for the race.
  WeekendContainer::SimulateRemainingSessions(&skipped);
  skipped.Update();
  // Only race 2 is left to start, followed by an Update that closes the weekend. The guard bounds
  // the loop should FSM_END never come.
  for (int guard = 0; guard < 6 && skipped.CurrentState != FSM_END; ++guard) {
    if (!(skipped.CurrentState == FSM_MAIN && skipped.IsCompleted())) {
      EXPECT_EQ(skipped.Advance(raceEvent), 1);
    }
    skipped.Update();
  }
  ASSERT_EQ(skipped.CurrentState, FSM_END);
  // Equal totals rest on the shared seed: practice adds nothing, and both races give the points
  // they gave in the weekend simulated from the start.
  EXPECT_EQ(points(skippedStandings), wholePoints) << "both races scored";
}

TEST_F(WeekendTest, ASequenceLongerThanTheWeekendUsesItsFirstFive) {
  choice.WeekendSessionSequenceId = CObjectId("SEQ_LONG");
  simulated.EventSimulationRequired = true;
  WeekendContainer weekend;
  RaceResult standings;
  standings.InitForWeekend(8);
  Link(weekend, standings);
  weekend.m_pEventConfig = &simulated;
  // SEQ_LONG has six entries, but the count is cut to the five that a weekend has room for.
  EXPECT_EQ(weekend.GetSessionCount(), 5);
  RaceEvent* raceEvent = nullptr;
  weekend.Advance(raceEvent);  // prepares five rows and five flags, never a sixth
  for (bool flag : weekend.SimulateEvent) EXPECT_TRUE(flag);
  // Preparing the weekend starts no session: the first one, at index 0, is still to come.
  EXPECT_EQ(weekend.NextEvent, 0);
  // The index is set by hand to test both sides of the limit without running the sessions: index 3
  // leaves one to go, index 4 is the last.
  weekend.CurrentEvent = 3;
  EXPECT_FALSE(weekend.IsCompleted());
  weekend.CurrentEvent = 4;
  EXPECT_TRUE(weekend.IsCompleted()) << "after the fifth session";
  weekend.SimulateSessionsBefore(CObjectId("Race1"));  // the sixth entry is not seen
  // No session was started, so the index set by hand is taken back before the weekend is
  // destroyed.
  weekend.CurrentEvent = -1;
}

TEST_F(WeekendTest, OrderByRosterAndTheParticipantsWireForm) {
  // A participant whose rider, PIL_99, is meant to sort behind everyone the roster knows.
  Add("OTHER", "PIL_99", 0x02);
  Participant* spare = list.AddParticipant(WkId("SPARE"));
  spare->FindAddOn<DefaultVehicleInfoAddOn>()->gameobj = CObjectId("PIL_06");  // not fixed in the roster
  KIV::CGrowableArray<ParticipantId> ids;
  for (const char* id : {"OTHER", "SPARE", "PIL_04", "Player0"}) ids.PushBack(WkId(id));
  // The order follows the rider in the vehicle add-on, not the participant id. The fixed riders
  // come first, Player0 as PIL_01 and then PIL_04, followed by SPARE, who is not fixed, and by
  // OTHER at the end.
  OrderParticipantsByRoster(&list, ids, CObjectId("ROSTER_MX1"));
  ASSERT_EQ(ids.Count(), 4);
  const char* const kOrder[] = {"Player0", "PIL_04", "SPARE", "OTHER"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ids[i], WkId(kOrder[i])) << i;
  OrderParticipantsByRoster(&list, ids, CObjectId("NO_ROSTER"));
  EXPECT_EQ(ids[0], WkId("Player0")) << "unchanged without the roster";

  WeekendContainer weekend;
  weekend.SetAllParticipantsList(&list);
  // No session has been started on this weekend, so the pointer to the current set is put in place
  // by hand before writing. The reading side sets its own, as checked below.
  weekend.SubEventParticipants = &weekend.m_SubEventParticipants;
  for (const char* id : {"PIL_03", "PIL_02"}) weekend.m_SubEventParticipants.Add(WkId(id));
  NET::BitStream out = NET::BitStream::BitStreamSized(4096);
  weekend.SerializeParticipants(out);

  WeekendContainer received;
  ParticipantsList other(8);
  received.SetAllParticipantsList(&other);
  received.m_SubEventParticipants.Add(WkId("PIL_02"));  // held already: stays once
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  received.DeserializeParticipants(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(received.SubEventParticipants, &received.m_SubEventParticipants);
  // PIL_03 was sent first, but PIL_02 was already held and keeps its place, so the newcomer goes
  // behind it.
  EXPECT_EQ(SetOf(received.m_SubEventParticipants), (std::vector<std::string>{"PIL_02", "PIL_03"}));
  EXPECT_EQ(other.GetUsed(), list.GetUsed()) << "the base's list first";

  // A count the stream cannot hold fails the read.
  NET::BitStream bad = NET::BitStream::BitStreamSized(64);
  bad.WriteUInt8(0);
  bad.WriteBit(true);
  // Announces 30 participants and writes none of them, so the stream runs out while they are being
  // read.
  bad.WriteUInt8(30);
  WeekendContainer broken;
  const NET::BitStream badIn = NET::BitStream::BitStreamOnBuffer(bad.GetData(), bad.GetByteLength());
  broken.DeserializeParticipants(badIn);
  EXPECT_TRUE(badIn.HasFailed());
  // The failed read leaves the set empty and not partly filled.
  EXPECT_EQ(broken.m_SubEventParticipants.Size, 0u);
}

}  // namespace

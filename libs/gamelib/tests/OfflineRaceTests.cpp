// The offline race: one race at a time, restart requests, challenge time bonuses and the codes it
// turns into notifications, the markers it hands on, the state machine's old states and remote
// results.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/track/Markers.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/MetadataRegistry.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace offline_race_tests {

using racetest::RaceRecorder;
using racetest::Rider;

// Configurations of named states with old-race-state values.
RaceConfig& AddStates(racetest::HeldRaceConfigs& configs, const std::vector<std::pair<const char*, EOldRaceState>>& states) {
  RaceConfig& config = configs.Add(CObjectId());
  for (const auto& [name, old] : states) racetest::HeldRaceConfigs::AddState(config, name, old);
  return config;
}

CObjectId CurrentStateName(const CAbsRace& race) {
  // Before a state is set there is no state object to ask, so a default identifier stands in and a
  // comparison with a state's name fails instead of dereferencing null.
  return race.GetCurrentRaceState() != nullptr ? race.GetCurrentRaceState()->GetName() : CObjectId();
}

class OfflineRaceTest : public ::testing::Test {
 protected:
  // The recorder refers to the race and the race was initialised with the settings, so they go in
  // that order. The settings pointer is deleted but not cleared: a test that calls this itself
  // must null it, or the fixture's own call at the end deletes the settings again.
  void TearDown() override {
    m_recorder.reset();
    m_race.reset();
    racetest::DeleteSettings(m_settings);  // with the challenge settings it owns
    m_challenge = nullptr;
  }

  // The recorder is attached last, so its log holds nothing that was sent during Init. The
  // previous race and settings must already be released, because the settings pointer is simply
  // overwritten.
  CRace& Make(const std::vector<Rider>& riders, ERaceType type = EStandard) {
    m_settings = racetest::MakeSettings(riders);
    m_settings->RaceType = type;
    m_race = std::make_unique<CRace>();
    m_race->MakeCurrent();
    m_race->Init(m_settings, nullptr);
    m_recorder = std::make_unique<RaceRecorder>(*m_race);
    return *m_race;
  }

  // The argument travels as the pointer's own value and points at nothing; going through intptr_t
  // keeps the sign, so -1 arrives as -1.
  void Code(int vehicle, int code, int argument) {
    m_race->OnVehicleEvent(m_race->VehicleData[vehicle], code,
                           reinterpret_cast<const void*>(static_cast<std::intptr_t>(argument)));
  }

  // Challenge settings with sections of the given kinds and values.
  void Challenge(const std::vector<std::pair<int, float>>& entries, float baseTime = 0.0f) {
    // Call this after Make, since the result is hung on the current settings, which then own it
    // and delete it.
    m_challenge = MemNew<CZL_ChallengeSettings>();
    for (const auto& [kind, value] : entries) {
      CZL_ChallengeSettings::SectionEntry entry;
      entry.m_Kind = kind;
      entry.m_fValue = value;
      m_challenge->m_SectionEntries.PushBack(entry);
    }
    // One more sector than entries: with a single entry there are two sectors, section 0 has the
    // entry and section 1 is the last one, without an entry.
    m_challenge->Sectors = static_cast<int>(entries.size()) + 1;
    m_challenge->m_fSectionBaseTime = baseTime;
    m_settings->ChallengeSettings = m_challenge;
  }

  racetest::HeldRaceConfigs m_configs;  // outlives the race: its machine points into it
  CAbsRaceSettings* m_settings = nullptr;
  CZL_ChallengeSettings* m_challenge = nullptr;
  std::unique_ptr<CRace> m_race;
  std::unique_ptr<RaceRecorder> m_recorder;
};

TEST_F(OfflineRaceTest, ASecondRaceOnlyLogsAndClearsTheCurrentRace) {
  CRace& first = Make({{CVehicleCfg::kFlagHuman, 0}});
  EXPECT_EQ(GetCurrentRace(), &first);
  {
    CRace second;
    // Constructing a race already clears the current one, even though the new race does not take
    // its place until MakeCurrent is called.
    EXPECT_EQ(GetCurrentRace(), nullptr);
    second.MakeCurrent();
    EXPECT_EQ(GetCurrentRace(), &second);
  }
  // The second race's destructor clears the pointer and does not bring the first one back; the
  // first is still alive and has to make itself current again.
  EXPECT_EQ(GetCurrentRace(), nullptr);
  first.MakeCurrent();
  EXPECT_EQ(GetCurrentRace(), &first);
}

TEST_F(OfflineRaceTest, RestartRequestsAndTheirApplication) {
  // "Init" is listed first on purpose: a restart that merely went to the first configured state
  // would land there and not in "BeforeSemaphore".
  AddStates(m_configs, {{"Init", ERaceState_NotValid},
                      {"BeforeSemaphore", ERaceState_BeforeSemaphore},
                      {"Game", ERaceState_RaceStarted},
                      {"Finished", ERaceState_RaceFinished}});
  CRace& race = Make({{CVehicleCfg::kFlagHuman, 0}});
  race.Start("TRK_Test", true);
  race.SetRaceState(CObjectId("Game"));
  CZL_PlayManager* play = CZL_PlayManager::Existing(*race.GetVehicleManager());
  ASSERT_NE(play, nullptr);
  race.Restart(false);  // the standings flagged for a restart, not to the grid
  EXPECT_TRUE(play->IsRestartFlagged());
  EXPECT_FALSE(play->IsGridRestart());
  // The two requests exclude each other: the later grid request replaces the plain one, so only
  // one is pending when they are applied.
  race.RequestRestart();
  race.RequestRestartToGrid();
  EXPECT_FALSE(race.IsRestartRequested());
  EXPECT_TRUE(race.IsGridRestartRequested());
  // Clearing the log here makes the counts below cover the restart alone, not the earlier start
  // and state change.
  m_recorder->log.clear();
  race.ApplyPendingRestart();
  // Back to the first state of old state 1, then started again.
  EXPECT_EQ(CurrentStateName(race), CObjectId("BeforeSemaphore"));
  EXPECT_EQ(m_recorder->CountOf("E:Race/FSM/StateChanged"), 1);
  EXPECT_EQ(m_recorder->CountOf("E:Race/LifeTime/Reset"), 1);
  EXPECT_TRUE(race.Replay);  // started again with live false
  EXPECT_FALSE(race.IsGridRestartRequested());
  EXPECT_TRUE(play->IsGridRestart()) << "the play manager took the grid restart";
  m_recorder->log.clear();
  race.ApplyPendingRestart();  // nothing requested
  EXPECT_TRUE(m_recorder->log.empty());
  // The result tells whether the change took place: 0 for old value 6, which leads nowhere here,
  // and 1 for 4, which leads to "Finished".
  EXPECT_EQ(race.ChangeToOldRaceState(6), 0);
  EXPECT_EQ(race.ChangeToOldRaceState(4), 1);
  EXPECT_EQ(CurrentStateName(race), CObjectId("Finished"));
  // A request that has not been applied yet does not survive a reset of the state machine, so it
  // cannot fire in the next run.
  race.RequestRestart();
  race.ResetStateMachine();
  EXPECT_FALSE(race.IsRestartRequested());
}

TEST_F(OfflineRaceTest, AnOnlineRaceKeepsItsRequests) {
  // A "BeforeSemaphore" state is configured, so when the race stays in "Game" it is the online
  // race type that holds the restart back, not the lack of a state to return to.
  AddStates(m_configs, {{"Game", ERaceState_RaceStarted}, {"BeforeSemaphore", ERaceState_BeforeSemaphore}});
  CRace& race = Make({{CVehicleCfg::kFlagHuman, 0}}, EOnlineRace);
  race.SetRaceState(CObjectId("Game"));
  race.RequestRestart();
  race.ApplyPendingRestart();
  // The request is neither carried out nor dropped; it stays pending for as long as this call is
  // the only one to handle it.
  EXPECT_TRUE(race.IsRestartRequested());
  EXPECT_EQ(CurrentStateName(race), CObjectId("Game"));
}

// With a limit of 60, 45 seconds driven and an entry of 30, kind 6 gives 60 - 45 + 30 = 45, while
// kind 5 takes the 30 itself. Both restart the clock at 0, in the race and in the rider's results
// together; if only one were reset, the two times would drift apart.
TEST_F(OfflineRaceTest, ChallengeTimeBonuses) {
  struct Case {
    const char* name;
    int kind;
    int section;
    float expectedMax;
    float expectedRaceTime;
  };
  const Case cases[] = {
      {"kind 6 adds to the remaining time", 6, 0, 45.0f, 0.0f},  // 30 - 45 + 60
      {"kind 5 sets the limit", 5, 0, 30.0f, 0.0f},
      {"other kinds change nothing", 3, 0, 60.0f, 45.0f},
      {"the last section does nothing", 6, 1, 60.0f, 45.0f},
      {"a negative section does nothing", 6, -1, 60.0f, 45.0f},
      {"a section past the entries does nothing", 6, 7, 60.0f, 45.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRace& race = Make({{CVehicleCfg::kFlagHuman, 0}});
    Challenge({{c.kind, 30.0f}});  // "Sectors" = 2: section 1 is the last
    // With ten sectors, section 7 is neither the last nor beyond the sector count, so only the
    // check against the single entry keeps the lookup inside the list.
    if (c.section == 7) m_challenge->Sectors = 10;
    race.MaxRaceTime = 60.0f;
    race.RaceTime = 45.0f;
    race.VehicleData[0]->Results->fRaceTime = 45.0f;
    Code(0, 113, c.section);
    EXPECT_FLOAT_EQ(race.MaxRaceTime, c.expectedMax);
    EXPECT_FLOAT_EQ(race.RaceTime, c.expectedRaceTime);
    EXPECT_FLOAT_EQ(race.VehicleData[0]->Results->fRaceTime, c.expectedRaceTime);
    // Each case runs on a fresh race. Nulling the settings afterwards matters because TearDown
    // leaves that pointer dangling.
    TearDown();
    m_challenge = nullptr;
    m_settings = nullptr;
  }
  // Without challenge settings nothing happens.
  CRace& race = Make({{CVehicleCfg::kFlagHuman, 0}});
  race.MaxRaceTime = 60.0f;
  // The settings carry no challenge settings here, so the same code must get past the null pointer
  // and leave the limit at 60.
  Code(0, 113, 0);
  EXPECT_FLOAT_EQ(race.MaxRaceTime, 60.0f);
}

TEST_F(OfflineRaceTest, EndOfChallengeSectionResetsTheLimitOnlyForItsEntries) {
  // One entry exists, so 0 is the only section with an entry; -1 and 3 fall outside on either
  // side.
  for (int section : {0, -1, 3}) {
    SCOPED_TRACE(section);
    CRace& race = Make({{CVehicleCfg::kFlagHuman, 0}});
    Challenge({{5, 30.0f}}, 90.0f);
    race.MaxRaceTime = 60.0f;
    Code(0, 102, section);
    // The new limit is the base time of 90, not the entry's own 30. Outside the entries the limit
    // stays at 60, yet the race is told to end in all three cases.
    EXPECT_FLOAT_EQ(race.MaxRaceTime, section == 0 ? 90.0f : 60.0f);
    EXPECT_TRUE(race.EndRace);
    TearDown();
    m_challenge = nullptr;
    m_settings = nullptr;
  }
}

TEST_F(OfflineRaceTest, CodesBecomeNotifications) {
  CRace& race = Make({{CVehicleCfg::kFlagHuman, 0}, {CVehicleCfg::kFlagAI}, {CVehicleCfg::kFlagAI}, {CVehicleCfg::kFlagAI}});
  Code(3, 109, 5);
  EXPECT_EQ(m_recorder->log.back(), "N223");
  // Vehicle index and argument are packed into one number, the index in the upper 16 bits: 3 *
  // 65536 + 5 = 196613. Using vehicle 3 makes the index visible; for vehicle 0 a packed argument
  // looks the same as a plain one.
  EXPECT_EQ(m_recorder->lastArgument, 196613);
  Code(0, 106, 0);
  Code(0, 107, 0);
  Code(0, 112, 9);
  EXPECT_EQ(m_recorder->lastArgument, 9);
  Code(0, 108, 0);
  // The whole list is compared, so an additional notification or a different order fails too.
  EXPECT_EQ(m_recorder->Only("N"), (std::vector<std::string>{"N223", "N220", "N221", "N214"}));
  (void)race;
}

TEST_F(OfflineRaceTest, RemoteResultsOfAKnownParticipant) {
  CRace& race = Make({{CVehicleCfg::kFlagHuman, 0}, {CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote, 1}});
  const ParticipantId remote = race.VehicleData[1]->ParticipantHash;
  // The values are lap, lap time and race time at the end of the lap; the lap is the index into
  // both history arrays.
  EXPECT_TRUE(race.OnRemoteLapResult(remote, {2, 51.5f, 110.0f}));
  CAbsVehicleResults& r = *race.VehicleData[1]->Results;
  EXPECT_EQ(r.iLap, 2);
  EXPECT_FLOAT_EQ(r.fLapTimeHistory[2], 51.5f);
  EXPECT_FLOAT_EQ(r.m_LapEndRaceTime[2], 110.0f);
  // The lap is also written to the results held by the vehicle's configuration, so the two copies
  // must be updated together.
  EXPECT_EQ(race.VehicleData[1]->m_pConfig->Results.iLap, 2);
  EXPECT_TRUE(race.OnRemoteLapResult(remote, {-1, 0.0f, 0.0f}));
  // A negative lap is stored as 0. The lap was 2 before this call, so the 0 is really written and
  // not a leftover from the start.
  EXPECT_EQ(r.iLap, 0);
  EXPECT_TRUE(race.OnRemoteLapResult(remote, {40, 1.0f, 2.0f}));  // past the history: no write outside it
  // The lap number itself is kept although it lies past the history, so code that indexes the
  // history with iLap needs its own bounds check.
  EXPECT_EQ(r.iLap, 40);

  EXPECT_TRUE(race.OnRemoteSectorResult(remote, {1, 20.0f, 80.0f}));
  EXPECT_FLOAT_EQ(r.fPartialLapTime[1], 20.0f);
  // The first time received for a sector also becomes its best.
  EXPECT_FLOAT_EQ(r.fBestPartialTime[1], 20.0f);
  EXPECT_FLOAT_EQ(r.fPartialRaceTime[1], 80.0f);
  EXPECT_EQ(m_recorder->CountOf("N208"), 1);
  // Sector 3 comes after the three splits, 0 to 2, and is still accepted: its race time goes to
  // fPrevRaceTime. Sector 4 is the first one refused.
  EXPECT_TRUE(race.OnRemoteSectorResult(remote, {3, 50.0f, 140.0f}));
  EXPECT_FLOAT_EQ(r.fPrevRaceTime, 140.0f);
  EXPECT_FALSE(race.OnRemoteSectorResult(remote, {4, 1.0f, 1.0f}));
  // The lap values are valid; the call fails only because no vehicle has this participant.
  EXPECT_FALSE(race.OnRemoteLapResult(ParticipantId::ParticipantIdFromId(CObjectId("Nobody")), {1, 1.0f, 1.0f}));
}

// The split table takes every rider's times when one passes a split; the rider's place there is his
// place on the road: riders on his lap who passed before him, and everyone a lap up.
TEST_F(OfflineRaceTest, ASplitFillsTheTableAndPlacesTheRiderOnTheRoad) {
  CRace& race = Make({{CVehicleCfg::kFlagHuman, 0}, {0, 0}, {0, 0}, {0, 0}});
  struct Times {
    int lap;
    float raceTime, lapTime, split1RaceTime;
  };
  // 0 passes split 1 of his second lap now; 1 passed it half a second before; 2 has not yet;
  // 3 is a lap up.
  const Times times[] = {{1, 80.0f, 10.0f, 0.0f}, {1, 80.2f, 10.7f, 79.5f}, {1, 80.1f, 9.0f, 0.0f}, {2, 80.3f, 15.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    CAbsVehicleResults& r = *race.VehicleData[i]->Results;
    r.iLap = times[i].lap;
    r.fRaceTime = times[i].raceTime;
    r.fLapTime = times[i].lapTime;
    r.fPartialRaceTime[0] = times[i].split1RaceTime;
    // A split race time of 0 means not passed yet. Rider 1 passed at 79.5 and is now at 80.2,
    // which is 0.7 seconds later, so his lap time at the split was 10.7 - 0.7 = 10.0.
    r.fPartialLapTime[0] = times[i].split1RaceTime > 0.0f ? times[i].lapTime - 0.7f : 0.0f;
  }
  // This records the rider's own split from his current times before the table is filled, which is
  // why his row and his results below show 10 and 80 although both started at 0.
  race.OnCheckpointPassed(race.VehicleData[0], 0);
  const SplitTimeTable& table = race.GetSplitTimes();
  ASSERT_EQ(table.GetRowCount(), 4);
  EXPECT_FLOAT_EQ(table.m_Rows[0].fSplitTimes[0], 10.0f) << "his lap time at the split";
  EXPECT_FLOAT_EQ(table.m_Rows[0].fTotalTime, 80.0f);
  EXPECT_FLOAT_EQ(table.m_Rows[1].fSplitTimes[0], 10.0f);
  EXPECT_EQ(table.m_Rows[2].fSplitTimes[0], 0.0f) << "not passed yet";
  EXPECT_EQ(table.m_Rows[3].Participant, race.VehicleData[3]->ParticipantHash);
  EXPECT_FLOAT_EQ(race.GetVehicleData(0)->Results->fPartialRaceTime[0], 80.0f);

  CRace::SplitStanding standing = race.StandingAtSplit(*race.VehicleData[0], 0);
  // Counted from 1: rider 1 is on the same lap and passed earlier, rider 3 is a lap up, and rider
  // 2 has not passed, which gives 1 + 2 = 3. The gap is measured to rider 1, 80.0 - 79.5 = 0.5.
  EXPECT_EQ(standing.place, 3);
  EXPECT_EQ(standing.riders, 4);
  EXPECT_NEAR(standing.gap, 0.5f, 1e-4f);
  EXPECT_FALSE(standing.lapsAhead);
  // With only the rider a lap up in front, his time there is not kept away from the line.
  race.VehicleData[1]->Results->iLap = 0;
  // Rider 1 still has his earlier split time of 79.5 but is now a lap down, so he no longer
  // counts: the lap is compared before the time. That leaves place 2 behind rider 3, and the flag
  // tells callers that the gap of 0 is not a measured one.
  standing = race.StandingAtSplit(*race.VehicleData[0], 0);
  EXPECT_EQ(standing.place, 2);
  EXPECT_TRUE(standing.lapsAhead);
  EXPECT_EQ(standing.gap, 0.0f);
  // The one a lap up gone too: first on the road, no gap.
  race.VehicleData[3]->Results->iLap = 1;
  // Rider 3 is now on the same lap with a split time of 0. That has to be read as not passed;
  // taken as a time, it would be the earliest of all and put him in front.
  standing = race.StandingAtSplit(*race.VehicleData[0], 0);
  EXPECT_EQ(standing.place, 1);
  EXPECT_FALSE(standing.lapsAhead);
  EXPECT_EQ(standing.gap, 0.0f);
  // No split outside the three.
  EXPECT_EQ(race.StandingAtSplit(*race.VehicleData[0], 3).riders, 0);
}

class OfflineRaceMarkersTest : public xmltest::XmlFolderTest {
 protected:
  // The race goes before the settings it was initialised with, and the base class cleans up last.
  void TearDown() override {
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    xmltest::XmlFolderTest::TearDown();
  }
  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<CRace> m_race;
};

TEST_F(OfflineRaceMarkersTest, StartingGridAndFinishLinesFromTheMarkersFile) {
  ASSERT_TRUE(MakeImage("Markers.xml", R"(<Markers>
      <Section ID="StartingGrid"><Point Position="1,0,0"/><Point Position="2,0,0"/></Section>
      <Section ID="FinishLines"><Point Position="9,0,0" Direction="1,0,0"/></Section>
    </Markers>)"));
  m_settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}, {CVehicleCfg::kFlagAI}, {CVehicleCfg::kFlagAI}});
  m_race = std::make_unique<CRace>();
  m_race->MakeCurrent();
  m_race->Init(m_settings, nullptr);
  m_race->LoadTrackData("Markers.xml", nullptr);
  ASSERT_NE(m_race->GetMarkers(), nullptr);
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("Race.Markers");
  ASSERT_NE(entry, nullptr);
  // The registry holds the race's own marker object, not a copy, so the entry is only good while
  // those markers exist.
  EXPECT_EQ(entry->m_pObject, m_race->GetMarkers());
  RaceRecorder recorder(*m_race);
  // The vehicles' play components take the grid positions.
  CZL_BaseVehicleManager& vehicles = *m_race->GetVehicleManager();
  ASSERT_EQ(vehicles.GetVehicleCount(), 3);
  CZL_PlayComponent components[3];
  // The components are locals of the test and only lent to the vehicles; the pointers are taken
  // back further down, before the race is destroyed.
  for (int i = 0; i < 3; ++i) vehicles.GetItem(i)->m_poPlayComponent = &components[i];
  m_race->LoadStartingGridAndFinishLines();
  ASSERT_NE(CZL_PlayManager::Existing(vehicles), nullptr);
  EXPECT_EQ(CZL_PlayManager::Existing(vehicles)->GetFinishLineCount(), 1);
  // The third vehicle takes the first entry: the grid has two.
  const float xs[3] = {1.0f, 2.0f, 1.0f};
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(components[i].StartingPosition.x, xs[i]) << i;
  for (int i = 0; i < 3; ++i) vehicles.GetItem(i)->m_poPlayComponent = nullptr;
  EXPECT_EQ(recorder.CountOf("E:Race/LoadStartingGrid"), 1);

  // An unreadable file leaves the race without markers.
  m_race->LoadTrackData("Missing.xml", nullptr);
  // A failed load also drops the markers loaded earlier, so the race does not go on with those of
  // another track. The grid call that follows therefore runs with null markers and has to cope
  // with that.
  EXPECT_EQ(m_race->GetMarkers(), nullptr);
  m_race->LoadStartingGridAndFinishLines();
  m_race.reset();
  // Once the race is gone no entry may remain, or a lookup would return a pointer to deleted
  // markers.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("Race.Markers"), nullptr);
}

}  // namespace offline_race_tests

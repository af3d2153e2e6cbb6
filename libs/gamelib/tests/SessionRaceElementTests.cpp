// The session element: when a lap counts and becomes a best lap, the lap record and the session's
// best, remote laps, finishing, the end-of-race countdown, the clock, the standings and the AI start
// hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceElementFakes.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "kiv/meta/MetadataRegistry.h"
#include "net/BitStream.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace session_tests {

using racetest::RaceRecorder;
using racetest::Rider;
using racetest::TestRace;

constexpr KIV::uint8 kHuman = CVehicleCfg::kFlagHuman;
constexpr KIV::uint8 kAI = CVehicleCfg::kFlagAI;
// A remote rider carries the human flag as well, so a test for the human flag alone does not tell
// local from remote.
constexpr KIV::uint8 kRemote = CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote;

// Runs a bare SessionRaceElement on a test race instead of one of its derived kinds. Flags such as
// m_withAI and the wanted m_config values are set first, then Make builds everything, then Pass or
// direct calls drive it.
class SessionTest : public ::testing::Test {
 protected:
  // The order matters: the helpers leave the race first, the session is deactivated and released
  // while the race still exists, and the settings go last because the race was initialised with
  // them.
  void TearDown() override {
    m_ai.Detach();
    m_laps.Detach();
    // Table tests call TearDown by hand after each case and the framework calls it once more at
    // the end; by then there is no session left to release.
    if (m_session) {
      m_session->Deactivate(nullptr);
      m_session->Release(m_race.get());
    }
    m_session.reset();
    m_recorder.reset();
    m_race.reset();
    racetest::DeleteSettings(m_settings);
  }

  // A started race of the riders with an active session.
  SessionRaceElement& Make(const std::vector<Rider>& riders, float lapRecord = -1.0f, bool online = false) {
    // The settings are a raw pointer owned by the fixture and freed in TearDown. Make does not
    // free an earlier one, so a second Make in the same test needs a TearDown before it.
    m_settings = racetest::MakeSettings(riders);
    m_settings->MaxRaceTime = -1.0f;
    m_settings->MaxRaceExtraTime = -1.0f;
    // Has to be set before Init, which hands the settings to the race.
    if (online) m_settings->RaceType = EOnlineRace;
    m_race = std::make_unique<TestRace>();
    m_race->Init(m_settings, nullptr);
    m_race->Start("TRK_Test", true);
    m_laps.Attach(*m_race);
    if (m_withAI) m_ai.Attach(*m_race);
    // -1, the default of lapRecord, stands for no record, so the first best lap sets one.
    m_sessionSettings.LapRecord = lapRecord;
    m_session = std::make_unique<SessionRaceElement>();
    // The session keeps working on the fixture's own m_config: a test that changes a flag after
    // Make sees the session follow it.
    m_session->Init(&m_config, &m_sessionSettings, m_race.get());
    m_session->Activate(nullptr);
    // Created after Activate, so the log does not hold what activation raised, but before
    // StartRace, whose events are in it.
    m_recorder = std::make_unique<RaceRecorder>(*m_race);
    m_race->StartRace();
    m_endLap.Bind(this, &SessionTest::OnSessionEndLap);
    m_endLap.Subscribe("Race/Session/Vehicle/EndLap");
    return *m_session;
  }

  CAbsVehicleResults& R(int v) { return *m_race->VehicleData[v]->Results; }

  // The vehicle crosses the line with its lap counter at counter after a lap of lapTime seconds.
  void Pass(int v, int counter, float lapTime) {
    // The lap time must be in the results before the event is raised, since the session reads it
    // there while handling the event.
    R(v).fLapTime = lapTime;
    m_laps[v].SetLaps(counter, counter);
    // The counter travels inside the pointer argument as a plain integer; it is not an address and
    // must not be dereferenced.
    m_race->OnVehicleEvent(m_race->VehicleData[v], CAbsRace::kVehicleLapCompleted,
                           reinterpret_cast<const void*>(static_cast<std::intptr_t>(counter)));
  }

  // Stores a copy, because the event's parameters belong to whoever raised it.
  void OnSessionEndLap(CAbsRace::EndLapEventParams& params) { m_lastEndLap.push_back(params); }

  // Keeps the recorded order, so tests can compare the sequence of events and not just their
  // number. The rfind with position 0 is a test for the prefix; the three N entries are race
  // notices mixed in between the events.
  std::vector<std::string> SessionLog() const {
    std::vector<std::string> out;
    for (const std::string& e : m_recorder->log) {
      if (e.rfind("E:Race/Session", 0) == 0 || e == "N203" || e == "N206" || e == "N207") out.push_back(e);
    }
    return out;
  }

  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<TestRace> m_race;
  elementtest::RacePlay m_laps;
  // Read by Make, so it has to be set before that call.
  bool m_withAI = false;  // the riders get AI components
  elementtest::RaceAI m_ai;
  SessionRaceElement::Config m_config;
  SessionRaceElement::Settings m_sessionSettings;
  std::unique_ptr<SessionRaceElement> m_session;
  std::unique_ptr<RaceRecorder> m_recorder;
  RegistryMethodHandler<SessionTest, CAbsRace::EndLapEventParams> m_endLap;
  std::vector<CAbsRace::EndLapEventParams> m_lastEndLap;
};

TEST_F(SessionTest, FirstPassStartsTheLapTimerAndLaterPassesCount) {
  Make({{kHuman, 0}});
  // With ValidLap down, the pass starts a lap instead of ending one: nothing is counted, both lap
  // timers go back to 0 and the flag is raised for the next pass.
  m_race->VehicleData[0]->ValidLap = false;
  R(0).fPreciseLapTime = 3.0f;
  Pass(0, 1, 3.0f);
  EXPECT_EQ(R(0).iLap, 0);
  EXPECT_TRUE(m_race->VehicleData[0]->ValidLap);
  EXPECT_EQ(R(0).fLapTime, 0.0f);
  EXPECT_EQ(R(0).fPreciseLapTime, 0.0f);
  ASSERT_EQ(m_lastEndLap.size(), 1u);
  EXPECT_FALSE(m_lastEndLap[0].lapValid);
  EXPECT_EQ(SessionLog(), (std::vector<std::string>{"N206", "E:Race/Session/Vehicle/EndLap",
                                                    "E:Race/Session/Vehicle/PostEndLap"}));

  m_recorder->log.clear();
  // The counter stands at 2 but iLap becomes 1: iLap counts completed laps, and the first pass was
  // not one.
  Pass(0, 2, 50.0f);
  EXPECT_EQ(R(0).iLap, 1);
  EXPECT_FLOAT_EQ(R(0).fBestLap, 50.0f);
  EXPECT_TRUE(m_lastEndLap.back().lapValid);
  EXPECT_TRUE(m_lastEndLap.back().bestPersonalLap);
  EXPECT_FLOAT_EQ(m_lastEndLap.back().lapTime, 50.0f);
  EXPECT_FLOAT_EQ(m_session->GetCurrentLapRecord(), 50.0f);
  // From the narrow to the wide: the vehicle's best lap, then the session's, then the record, all
  // between EndLap and PostEndLap. A listener to PostEndLap therefore finds every update done.
  EXPECT_EQ(SessionLog(), (std::vector<std::string>{"N206", "N203", "E:Race/Session/Vehicle/EndLap",
                                                    "E:Race/Session/Vehicle/BestLapUpdated",
                                                    "E:Race/Session/BestLapUpdated", "E:Race/Session/LapRecordUpdated",
                                                    "E:Race/Session/Vehicle/PostEndLap"}));

  // The same lap number again: nothing counts and the lap timer restarts.
  m_recorder->log.clear();
  Pass(0, 1, 7.0f);
  EXPECT_EQ(R(0).iLap, 1);
  EXPECT_EQ(R(0).fLapTime, 0.0f);
  EXPECT_FLOAT_EQ(R(0).fBestLap, 50.0f);
  EXPECT_FALSE(m_lastEndLap.back().lapValid);
  EXPECT_EQ(m_recorder->CountOf("N203"), 0);
}

// Which counted laps become best laps and records.
TEST_F(SessionTest, BestLapRules) {
  // Here best means the rider's own best lap and record the lap record, each judged by its event.
  // ValidLap is left as the race set it, so counter 1 already counts as a lap, unlike in the test
  // above.
  struct Case {
    const char* name;
    KIV::uint8 flags;
    bool validateFirstLap;
    bool storeAIBestLap;
    float lapRecord;
    int counter;
    bool best;
    bool record;
  };
  // Every lap takes 40 s. Against a record of 40 it is a personal best but no new record, because
  // a record must be beaten and not equalled; against 40.5 it is both.
  const Case cases[] = {
      {"second lap, no record", kHuman, true, true, -1.0f, 2, true, true},
      {"first lap validated", kHuman, true, true, -1.0f, 1, true, true},
      {"first lap not validated", kHuman, false, true, -1.0f, 1, false, false},
      {"AI lap not stored", kAI, true, false, -1.0f, 2, false, false},
      {"AI lap stored", kAI, true, true, -1.0f, 2, true, true},
      {"lap equal to the record", kHuman, true, true, 40.0f, 2, true, false},
      {"lap under the record", kHuman, true, true, 40.5f, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_config.ValidateFirstLap = c.validateFirstLap;
    m_config.StoreAIBestLap = c.storeAIBestLap;
    // The second value of a rider is 0 for the human and -1 for the AI, which is no local player.
    Make({{c.flags, c.flags == kHuman ? 0 : -1}}, c.lapRecord);
    Pass(0, c.counter, 40.0f);
    // Rules about best laps do not touch the lap count: a lap that is refused as best still
    // counts.
    EXPECT_EQ(R(0).iLap, 1);  // it counts in every case
    EXPECT_EQ(R(0).fBestLap > 0.0f, c.best);
    EXPECT_EQ(m_recorder->CountOf("E:Race/Session/Vehicle/BestLapUpdated"), c.best ? 1 : 0);
    EXPECT_EQ(m_recorder->CountOf("E:Race/Session/LapRecordUpdated"), c.record ? 1 : 0);
    TearDown();
    m_session.reset();
    m_config = SessionRaceElement::Config();
    m_lastEndLap.clear();
    // TearDown has freed these settings but leaves the pointer set. Without this line the
    // framework's own TearDown after the last case would free them a second time.
    m_settings = nullptr;
  }
}

TEST_F(SessionTest, EqualBestLapsTheLaterIsNoSessionBest) {
  Make({{kHuman, 0}, {kAI}});
  Pass(0, 1, 45.0f);
  // The second 45 s is a best lap for its rider, hence two vehicle events, but it does not beat
  // the session's 45 s, hence one session event.
  Pass(1, 1, 45.0f);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/Vehicle/BestLapUpdated"), 2);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/BestLapUpdated"), 1);
  Pass(1, 2, 44.0f);  // beats its own 45 and the other's 45
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/BestLapUpdated"), 2);
  // The backup holds the personal best from before the last improvement: 45 after the step to 44.
  EXPECT_FLOAT_EQ(R(1).fBestLapBackup, 45.0f);
}

TEST_F(SessionTest, RemotePersonalBestRaisesItsEventButTheEndLapSaysFalse) {
  Make({{kHuman, 0}, {kRemote, 1}}, -1.0f, true);
  // The lap time is taken from the remote vehicle's results, 52 s here; the event parameters below
  // are not given one.
  R(1).fLapTime = 52.0f;
  CAbsRace::EndLapEventParams params(1);
  params.lapValid = true;
  params.lap = 1;
  params.bestPersonalLap = true;
  EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/RemoteEndLap", CAbsRace::EndLapEventParams::GetMetadata(),
                                           &params);
  EXPECT_EQ(R(1).iLap, 1);
  EXPECT_FLOAT_EQ(R(1).fBestLap, 52.0f);
  ASSERT_EQ(m_lastEndLap.size(), 1u);
  EXPECT_FALSE(m_lastEndLap[0].bestPersonalLap);
  // A remote lap takes a shorter path than a local one: no N206 before it and no PostEndLap after
  // it, while the best lap and record events are the same.
  EXPECT_EQ(SessionLog(), (std::vector<std::string>{"N203", "E:Race/Session/Vehicle/EndLap",
                                                    "E:Race/Session/Vehicle/BestLapUpdated",
                                                    "E:Race/Session/BestLapUpdated",
                                                    "E:Race/Session/LapRecordUpdated"}));
  // A remote lap that does not count still tells the race (203) and never 207.
  EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/RemoteEndLap", CAbsRace::EndLapEventParams::GetMetadata(),
                                           &params);
  EXPECT_EQ(m_recorder->CountOf("N203"), 2);
  EXPECT_EQ(m_recorder->CountOf("N207"), 0);
  // A local lap of the online race: 203 then 207.
  Pass(0, 1, 60.0f);
  EXPECT_EQ(m_recorder->CountOf("N207"), 1);
}

TEST_F(SessionTest, FinishingTwiceRaisesOnceAndAForeignVehicleNothing) {
  Make({{kHuman, 0}, {kHuman, 1}});
  CZL_BaseVehicle* vehicle = m_race->VehicleData[1]->Vehicle;
  ASSERT_NE(vehicle, nullptr);
  m_session->FinishVehicle(vehicle);
  // The second call finds bFinish set and does nothing, so both finish events and the N201 notice
  // come once.
  m_session->FinishVehicle(vehicle);
  EXPECT_TRUE(R(1).bFinish);
  EXPECT_EQ(m_recorder->Only("E:Race/Vehicle/"),
            (std::vector<std::string>{"E:Race/Vehicle/PreFinished", "E:Race/Vehicle/Finished"}));
  EXPECT_EQ(m_recorder->CountOf("N201"), 1);
  // The stranger has the index of rider 0 but is another object, so the session must compare the
  // vehicle itself. Trusting the index would finish rider 0.
  CZL_BaseVehicle stranger;
  stranger.SetIndex(0);
  m_session->FinishVehicle(&stranger);
  m_session->FinishVehicle(nullptr);
  EXPECT_FALSE(R(0).bFinish);
  EXPECT_EQ(m_recorder->CountOf("N201"), 1);
}

TEST_F(SessionTest, ThreeHumansCountdownStartsOnceAndEndsTheRace) {
  m_config.MultiplayerEndRaceTimer = 30.0f;
  Make({{kHuman, 0}, {kHuman, 1}, {kHuman, 2}, {kAI}});
  m_session->FinishVehicle(m_race->VehicleData[0]->Vehicle);
  EXPECT_FLOAT_EQ(m_session->GetEndRaceTimer(), 30.0f);
  // The second finisher neither starts the countdown anew nor ends the race, since the third human
  // is still riding. The AI is not waited for.
  m_session->FinishVehicle(m_race->VehicleData[1]->Vehicle);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/EndRaceTimerStart"), 1);
  EXPECT_FALSE(m_race->EndRace);
  RaceElement::StepInfo step;
  step.fDeltaTime = 0.5f;
  // 59 steps of 0.5 s take 29.5 of the 30 s. Halves are exact in binary, so no rounding error
  // builds up and the sixtieth step lands exactly on 0.
  for (int i = 0; i < 59; ++i) m_session->Update(&step);
  EXPECT_FALSE(m_race->EndRace);
  EXPECT_FLOAT_EQ(m_session->GetEndRaceTimer(), 0.5f);
  m_session->Update(&step);
  EXPECT_TRUE(m_race->EndRace);
  // -1 marks a countdown that is not running. The next update therefore has nothing to count down
  // and raises no second end.
  EXPECT_EQ(m_session->GetEndRaceTimer(), -1.0f);
  m_session->Update(&step);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/EndRaceTimerEnd"), 1);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/End"), 1);
}

TEST_F(SessionTest, WhoEndsTheRaceWhenAVehicleFinishes) {
  struct Case {
    const char* name;
    std::vector<Rider> riders;
    float countdown;
    bool blackFlag;
    bool ends;
    bool countdownRuns;
  };
  // Vehicle 0 finishes in each case. A sole human ends the race at once, even with a countdown
  // configured; two humans without a countdown do too. A black-flagged or an AI finisher neither
  // ends the race nor starts the countdown.
  const Case cases[] = {
      {"one human", {{kHuman, 0}, {kAI}}, 30.0f, false, true, false},
      {"two humans without countdown", {{kHuman, 0}, {kHuman, 1}}, 0.0f, false, true, false},
      {"black-flagged first finisher", {{kHuman, 0}, {kHuman, 1}}, 30.0f, true, false, false},
      {"an AI finisher", {{kAI}, {kHuman, 0}}, 30.0f, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_config.MultiplayerEndRaceTimer = c.countdown;
    Make(c.riders);
    // Set before the finish, because FinishVehicle decides at that moment.
    R(0).bBlackFlag = c.blackFlag;
    m_session->FinishVehicle(m_race->VehicleData[0]->Vehicle);
    EXPECT_EQ(m_race->EndRace, c.ends);
    EXPECT_EQ(m_session->GetEndRaceTimer() > 0.0f, c.countdownRuns);
    TearDown();
    m_config = SessionRaceElement::Config();
    m_lastEndLap.clear();
    m_settings = nullptr;
  }
}

TEST_F(SessionTest, ClockSkipTimeAndRestart) {
  Make({{kHuman, 0}}, 70.0f);
  // The session time is rounded to milliseconds, 12.34567 to 12.346, while RaceTime keeps its full
  // precision.
  m_race->RaceTime = 12.34567f;
  // Update has to cope with a null step; here it just refreshes the clock.
  m_session->Update(nullptr);
  EXPECT_FLOAT_EQ(m_session->GetCurrentSessionTime(), 12.346f);
  m_session->SkipTime(-1.0f);
  EXPECT_FLOAT_EQ(m_race->RaceTime, 12.34567f);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/TimeSkipped"), 0);
  // 12.34567 + 10 = 22.34567. The session time follows within the call, without an Update.
  m_session->SkipTime(10.0f);
  EXPECT_FLOAT_EQ(m_race->RaceTime, 22.34567f);
  EXPECT_FLOAT_EQ(m_session->GetCurrentSessionTime(), 22.346f);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/TimeSkipped"), 1);

  // 20 s replaces the 70 s of the settings for the running session; the restart goes back to the
  // 70.
  m_session->SetCurrentLapRecord(20.0f);
  m_race->Restart(false);
  EXPECT_EQ(m_session->GetCurrentSessionTime(), 0.0f);
  EXPECT_FLOAT_EQ(m_session->GetCurrentLapRecord(), 70.0f);
  EXPECT_EQ(m_recorder->CountOf("E:Race/Session/Restart"), 1);
}

// More laps come first, then the shorter race time. Two equal riders give false both ways, as a
// sort requires, which leaves their order to the stability of the sort.
bool ByLapsThenTime(const CAbsVehicleData* a, const CAbsVehicleData* b) {
  if (a->Results->iLap != b->Results->iLap) return a->Results->iLap > b->Results->iLap;
  return a->Results->fRaceTime < b->Results->fRaceTime;
}

TEST_F(SessionTest, StandingsSortStablyAndWritePositions) {
  Make({{kHuman, 0}, {kAI}, {kAI}, {kAI}});
  m_session->UpdateStandings();  // no comparison: the race's order
  for (int i = 0; i < 4; ++i) EXPECT_EQ(R(i).iPos, i);
  const int laps[] = {1, 2, 2, 1};
  const float times[] = {10.0f, 20.0f, 20.0f, 5.0f};
  for (int i = 0; i < 4; ++i) {
    R(i).iLap = laps[i];
    R(i).fRaceTime = times[i];
  }
  m_session->SetStandingsComparison(&ByLapsThenTime);
  m_session->UpdateStandings();
  // Vehicles 1 and 2 lead with 2 laps; of those with 1 lap, vehicle 3 with 5 s is ahead of vehicle
  // 0 with 10 s. The order 1, 2, 3, 0 gives the zero-based positions 3, 0, 1, 2 by vehicle.
  const int expected[] = {3, 0, 1, 2};  // vehicles 1 and 2 tie and keep their order
  for (int i = 0; i < 4; ++i) EXPECT_EQ(R(i).iPos, expected[i]) << i;
  EXPECT_EQ(m_session->GetStandingsEntry(0), m_race->VehicleData[1]);
  EXPECT_EQ(m_session->GetStandingsResults(3), &R(0));
  EXPECT_EQ(m_session->GetStandingsEntry(4), nullptr);
  // -1u is the largest unsigned value, so the check against the upper end has to catch it.
  EXPECT_EQ(m_session->GetStandingsResults(-1u), nullptr);
}

TEST_F(SessionTest, LapRecordTravelsAsHalfFloatAndTheSessionIsPublished) {
  Make({{kHuman, 0}}, 61.5f);
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("Race.Session");
  ASSERT_NE(entry, nullptr);
  NET::BitStream out;
  m_session->WriteState(out);
  // One half float is the whole state, 16 bits. 61.5 has an exact half-float form, so the value
  // read back can be compared without loss.
  EXPECT_EQ(out.GetLength(), 16u);
  // Overwritten first, so that 61.5 afterwards can come from nowhere but the stream.
  m_session->SetCurrentLapRecord(-1.0f);
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), 2);
  m_session->ReadState(in);
  EXPECT_FLOAT_EQ(m_session->GetCurrentLapRecord(), 61.5f);
  // One byte is half of what the record needs. The read fails, the stream says so, and the session
  // keeps the record it had instead of taking a partial value.
  NET::BitStream empty = NET::BitStream::BitStreamOnBuffer(out.GetData(), 1);
  m_session->ReadState(empty);
  EXPECT_FLOAT_EQ(m_session->GetCurrentLapRecord(), 61.5f);
  EXPECT_TRUE(empty.HasFailed());
}

TEST_F(SessionTest, StateChangesSetTheFirstHumansAIStartMode) {
  m_withAI = true;
  // The AI comes first, so the first human is vehicle 1; a session that simply took vehicle 0
  // would leave this component untouched.
  Make({{kAI}, {kHuman, 0}});
  aitest::TestAIComponent& ai = m_ai[1];
  // Imitates the race's state machine by raising its event with the name of the new state; no real
  // state change takes place.
  auto change = [](const char* state) {
    RaceFsm::RaceFsmEventParams params{CObjectId(state), CObjectId()};
    EventRegistry::GetInstance()->RaiseEvent("Race/FSM/StateChanged", nullptr, &params);
  };
  change("BeforeSemaphore");
  ai.startFlag = 1;  // at the start, the flag raised again for each start
  change("Game");
  // Changed while the session is active: the next start gives mode 2 in place of 1.
  m_config.ForceRunningStart = true;
  ai.startFlag = 1;
  change("Game");
  change("Game");  // the start was handled: the flag is down
  change("BoxState");
  change("Other");
  // BeforeSemaphore gives mode 0, the first Game 1 and the second 2. The third Game adds nothing,
  // nor does the unknown state Other; BoxState shows in the separate boxes count.
  EXPECT_EQ(ai.modes, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ai.boxes, 1);
}

}  // namespace session_tests

// The online race over loopback sessions of two or three machines: each machine runs its own online
// race of the same riders (its player rides his bike, the others' come from their machines), with the
// race's lap session, start lights and race states; the riders cross the line as the play side tells
// the race. What is checked is what the players see: the race state, the laps and times on the
// results table, the positions, the finish and who left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/RankingRaceElements.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/elements/StateChangeRaceElements.h"
#include "gamelib/elements/states/RaceStates.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/tests/RaceElementFakes.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "online/race/CRaceOnline.h"
#include "online/race/NetRaceMessages.h"
#include "online/race/NetRaceMng.h"
#include "online/tests/SessionLoopback.h"
#include "vehicle/VehicleCfg.h"

namespace race_online_tests {

using namespace SessionLoopback;
using ONLINE::NetRaceMng;

constexpr KIV::uint64 kAIRider = 0xA1A1A1A1ull;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLaps = 2;

// The race configuration every machine's race is built from: waiting for the others, the start
// lights (two phases of a second, the second the start), the race and its end; the lap session.
class OnlineRaceConfig {
 public:
  OnlineRaceConfig() {
    RaceConfig& config = m_configs.Add(CObjectId("OnlineTestRace"));
    racetest::HeldRaceConfigs::AddState(config, "OLBeforeSemaphore", ERaceState_WaitingRemotePlayers);
    auto* lights = racetest::HeldRaceConfigs::AddState<SemaphoreRaceState::Config>(config, "SemaphoreCounting",
                                                                                    ERaceState_SemaphoreCounting);
    for (int i = 0; i < 2; ++i) {
      SemaphoreRaceState::SZL_SemaphoreSubState phase;
      phase.Duration = 1.0f;
      lights->State.PushBack(phase);
    }
    lights->InitialState = 0;
    lights->StartRaceState = 1;
    auto* go = MemNew<ChangeStateRaceElement::Config>();
    go->Name = CObjectId("StartTheRace");
    go->EventName = "Race/Semaphore/End";
    go->NextState = CObjectId("Game");
    lights->Element.PushBack(go);
    auto* game = racetest::HeldRaceConfigs::AddState<GameRaceState::Config>(config, "Game", ERaceState_RaceStarted);
    game->NextState = CObjectId("Finished");
    racetest::HeldRaceConfigs::AddState(config, "Finished", ERaceState_RaceFinished);
    racetest::HeldRaceConfigs::AddElement<LapSessionRaceElement::Config>(config, "RaceSession");
    racetest::HeldRaceConfigs::AddElement<RaceTimeRankingRaceElement::Config>(config, "Ranking");
    config.FSM.InitialState = CObjectId("OLBeforeSemaphore");
    m_config = &config;
  }
  ~OnlineRaceConfig() {
    racetest::HeldRaceConfigs::ClearStates(*m_config);
    racetest::HeldRaceConfigs::ClearElements(*m_config);
  }

 private:
  racetest::HeldRaceConfigs m_configs;
  RaceConfig* m_config = nullptr;
};

// One machine's online race of the riders (player ids; kAIRider for a computer rider), its player
// being localId.
struct RaceMachine {
  RaceMachine(Peer& machine, const std::vector<KIV::uint64>& riders, KIV::uint64 localId, KIV::uint64 hostId)
      : peer(&machine), settings(MakeSettings(riders, localId, hostId)) {
    race = std::make_unique<CRaceOnline>();
    race->MakeCurrent();
    initialised = race->Init(settings.get(), nullptr);
    race->Start("TRK_Online", true);
    race->ResetStateMachine();
    play.Attach(*race);
    NET::SetMessageListenerTableForTests(&machine.table);
    race->CreateNetworkManager(machine.session.get());
    race->SetUp();
    NET::SetMessageListenerTableForTests(nullptr);
  }
  ~RaceMachine() {
    race->MakeCurrent();
    play.Detach();
    race.reset();
  }

  // The computer riders are the host's: another machine lists them as ridden elsewhere.
  static CAbsRaceSettings* MakeSettings(const std::vector<KIV::uint64>& riders, KIV::uint64 localId,
                                        KIV::uint64 hostId) {
    auto* made = MemNew<CAbsRaceSettings>();
    for (size_t i = 0; i < riders.size(); ++i) {
      const KIV::uint64 id = riders[i];
      auto* cfg = MemNew<CVehicleCfg>();
      const bool ai = id == kAIRider;
      if (ai) {
        cfg->Flags = localId == hostId ? CVehicleCfg::kFlagAI : CVehicleCfg::kFlagAI | CVehicleCfg::kFlagRemote;
      } else {
        cfg->Flags = id == localId ? CVehicleCfg::kFlagHuman : CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote;
      }
      cfg->PlayerIndex = id == localId ? 0 : -1;
      const std::string pilot = "PIL_" + std::to_string(i);
      cfg->Pilot = CObjectId(pilot.c_str());
      cfg->m_PlayerInfo.m_ParticipantKey = ai ? kAIRider + i : id;
      cfg->m_PlayerInfo.m_bComputerControlled = ai;
      cfg->m_PlayerInfo.LocalPlayer = id == localId;
      cfg->ParticipantHash = ParticipantId::ParticipantIdFromGuid(cfg->m_PlayerInfo.m_ParticipantKey);
      made->Partecipant.PushBack(cfg);
    }
    made->NumVehicles = static_cast<int>(riders.size());
    made->RaceType = EOnlineQuickRace;
    made->GameMode = CObjectId("OnlineTestRace");
    made->MaxRaceTime = -1.0f;
    made->MaxRaceExtraTime = -1.0f;
    racetest::AddLapSession(*made, kLaps);
    return made;
  }

  // One frame of the machine: the session clock's time, the race's logic step as the scheduler runs
  // it, the manager's states after it.
  void Frame() {
    race->MakeCurrent();
    const float t = race->ComputeFrameTime(kFrame);
    PrePhysicsUpdater before;
    PostPhysicsUpdater after;
    before.Update(race.get());
    after.Update(race.get());
    race->PostStep(t);
  }

  // The rider of this machine crosses the line (the play side's lap counter moves on and tells the
  // race).
  void CrossLine(int vehicle) {
    race->MakeCurrent();
    CAbsVehicleData* data = race->GetVehicleData(vehicle);
    const int counter = play.Lap(vehicle) + 1;
    play[vehicle].SetLaps(counter, std::max(counter, play.Highest(vehicle)));
    race->OnVehicleEvent(data, CAbsRace::kVehicleLapCompleted, reinterpret_cast<const void*>(static_cast<std::intptr_t>(counter)));
  }

  int VehicleOf(KIV::uint64 id) const {
    for (int i = 0; i < settings->Partecipant.Count(); ++i) {
      if (settings->Partecipant[i]->m_PlayerInfo.m_ParticipantKey == id) return i;
    }
    return -1;
  }
  CAbsVehicleResults& Results(int vehicle) { return *race->GetVehicleData(vehicle)->Results; }
  NetRaceMng& Manager() { return *race->GetNetworkManager(); }

  struct SettingsDelete {
    void operator()(CAbsRaceSettings* s) const { MemDelete(s); }
  };
  Peer* peer;
  std::unique_ptr<CAbsRaceSettings, SettingsDelete> settings;
  std::unique_ptr<CRaceOnline> race;
  elementtest::RacePlay play;
  bool initialised = false;
};

// A line of the results table as the player reads it.
struct Line {
  int position;
  int laps;
  float raceTime;
  float bestLap;
  bool finished;
  bool disconnected;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& l) {
  return out << "{P" << l.position << " laps " << l.laps << " time " << l.raceTime << " best " << l.bestLap
             << (l.finished ? " finished" : "") << (l.disconnected ? " disconnected" : "") << "}";
}

class RaceOnlineTest : public LoopbackSessionTest {
 protected:
  void SetUp() override {
    LoopbackSessionTest::SetUp();
    Join(*client);
  }
  void TearDown() override {
    machines.clear();
    LoopbackSessionTest::TearDown();
  }

  void StartRaces(const std::vector<KIV::uint64>& riders) {
    for (Peer* peer : m_joined) {
      machines.push_back(std::make_unique<RaceMachine>(*peer, riders, peer->Id(), kHostId));
      ASSERT_TRUE(machines.back()->initialised);
    }
    SetState(ONLINE::kMMInGame);
  }
  RaceMachine& MachineOf(KIV::uint64 id) {
    for (auto& machine : machines) {
      if (machine->peer->Id() == id) return *machine;
    }
    ADD_FAILURE() << "no machine";
    return *machines.front();
  }
  bool Running(const RaceMachine& machine) const {
    return std::find(m_joined.begin(), m_joined.end(), machine.peer) != m_joined.end();
  }

  // Delivers what is due, each datagram with its addressee's race current (as on its own machine).
  void Deliver() {
    for (;;) {
      auto at = std::find_if(loop.m_queue.begin(), loop.m_queue.end(),
                             [this](const Loopback::Datagram& d) { return static_cast<KIV::int32>(d.due - loop.m_now) <= 0; });
      if (at == loop.m_queue.end()) return;
      Loopback::Datagram datagram = std::move(*at);
      loop.m_queue.erase(at);
      for (auto& machine : machines) {
        if (machine->peer->Id() != datagram.to || datagram.bytes.empty() || !Running(*machine)) continue;
        machine->race->MakeCurrent();
        loop.refused += machine->peer->table.Dispatch(datagram.bytes[0], datagram.bytes.data() + 1,
                                                      static_cast<KIV::uint32>(datagram.bytes.size() - 1), datagram.from)
                            ? 0
                            : 1;
      }
    }
  }
  // A frame of the fixed clock on every running machine: the match time, the session, the race.
  void Frame() {
    const float step = clock.Tick();
    const auto now = static_cast<KIV::uint64>(std::llround(static_cast<double>(clock.GetTime()) * 1e6));
    Stopwatch::AdvanceManualClock(now - m_clockMicroseconds);
    m_clockMicroseconds = now;
    for (Peer* peer : m_joined) peer->matchMaker.m_matchTime = m_matchStart + static_cast<KIV::uint32>(now / 1000);
    loop.m_now = static_cast<KIV::uint32>(now / 1000);
    for (auto& machine : machines) {
      if (!Running(*machine)) continue;
      machine->race->MakeCurrent();
      machine->peer->session->Update(step);
      machine->Frame();
    }
    Deliver();
  }
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Every player reaches the grid (the grid page tells the session), then frames until every machine
  // races; false when that takes longer than the seconds.
  bool StartTogether(double seconds) {
    for (auto& machine : machines) {
      machine->race->MakeCurrent();
      machine->peer->session->Notify(NetRaceMng::kNoteOnGrid, 0);
    }
    Deliver();
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      Frame();
      bool all = true;
      for (auto& machine : machines) all = all && machine->race->GetOldRaceState() == ERaceState_RaceStarted;
      if (all) return true;
    }
    return false;
  }
  // Frames until every running machine's race ended, at most that many.
  bool RunUntilEnded(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      bool all = true;
      for (auto& machine : machines) all = all && (!Running(*machine) || machine->race->EndRace);
      if (all && !machines.empty()) return true;
    }
    for (auto& machine : machines) {
      ADD_FAILURE() << "machine " << std::hex << machine->peer->Id() << std::dec << ": results final "
                    << machine->Manager().AreResultsFinal() << ", finished " << machine->Manager().GetFinished().size()
                    << ", end " << machine->race->EndRace << ", updating " << machine->race->UpdateRaceResults
                    << ", state " << machine->race->GetOldRaceState();
    }
    return false;
  }
  std::vector<Line> Table(RaceMachine& machine) {
    std::vector<Line> lines;
    for (int v = 0; v < machine.race->GetParticipantCount(); ++v) {
      const CAbsVehicleResults& r = machine.Results(v);
      lines.push_back({r.iPos, r.iLap, r.fRaceTime, r.fBestLap, r.bFinish, r.bDisconnected});
    }
    return lines;
  }

  OnlineRaceConfig config;
  std::vector<std::unique_ptr<RaceMachine>> machines;
};

TEST_F(RaceOnlineTest, ThreeMachinesStartTogetherRaceTheirLapsAndSettleTheSameTable) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId, kAIRider});
  for (auto& machine : machines) {
    EXPECT_EQ(machine->race->GetOldRaceState(), ERaceState_WaitingRemotePlayers);
    EXPECT_EQ(machine->race->CurrentFinishLap, kLaps);
  }
  ASSERT_TRUE(StartTogether(30.0));
  // The lights went out at the agreed moment on every machine.
  RaceMachine& host = MachineOf(kHostId);
  for (auto& machine : machines) {
    SCOPED_TRACE(machine->peer->Id());
    EXPECT_TRUE(machine->race->RaceStarted);
    EXPECT_EQ(machine->race->GetLightsOutTime(), host.race->GetLightsOutTime());
    EXPECT_NE(machine->race->GetLightsOutTime(), 0u);
    EXPECT_EQ(machine->race->FrameCount, host.race->FrameCount) << "the frame counters started together";
  }

  // Each machine's rider rides his laps on his machine; the AI rider is the host's. Different paces
  // give the order third, AI, host, client.
  RaceMachine& carla = MachineOf(kClientId);
  RaceMachine& theo = MachineOf(kThirdId);
  const int hostBike = host.VehicleOf(kHostId), carlaBike = carla.VehicleOf(kClientId);
  const int theoBike = theo.VehicleOf(kThirdId), aiBike = host.VehicleOf(kAIRider + 3);
  ASSERT_EQ(aiBike, 3);
  // The grid lies before the line: the first crossing starts the first lap.
  theo.CrossLine(theoBike);
  host.CrossLine(hostBike);
  host.CrossLine(aiBike);
  carla.CrossLine(carlaBike);
  for (int lap = 0; lap < kLaps; ++lap) {
    RunFrames(60 * 30);
    theo.CrossLine(theoBike);
    RunFrames(60);
    host.CrossLine(aiBike);
    RunFrames(60);
    host.CrossLine(hostBike);
    RunFrames(60);
    carla.CrossLine(carlaBike);
    RunFrames(5);
    // The others see the lap on their table, and never rode it themselves.
    for (auto& machine : machines) {
      SCOPED_TRACE(machine->peer->Id());
      for (int v = 0; v < 4; ++v) EXPECT_EQ(machine->Results(v).iLap, lap + 1) << "vehicle " << v;
    }
  }
  ASSERT_TRUE(RunUntilEnded(60 * 5));
  EXPECT_EQ(loop.refused, 0);

  const std::vector<Line> hostTable = Table(host);
  for (auto& machine : machines) {
    SCOPED_TRACE(machine->peer->Id());
    EXPECT_EQ(Table(*machine), hostTable);
    EXPECT_TRUE(machine->Manager().AreResultsFinal());
    EXPECT_FALSE(machine->race->UpdateRaceResults) << "the race's end ran once its results were final";
  }
  // Finish order and times as ridden: third first, then AI, host, client.
  EXPECT_EQ(hostTable[theoBike].position, 0);
  EXPECT_EQ(hostTable[aiBike].position, 1);
  EXPECT_EQ(hostTable[hostBike].position, 2);
  EXPECT_EQ(hostTable[carlaBike].position, 3);
  for (const Line& line : hostTable) {
    EXPECT_TRUE(line.finished);
    EXPECT_FALSE(line.disconnected);
    EXPECT_EQ(line.laps, kLaps);
    EXPECT_GT(line.bestLap, 25.0f);
  }
  // Sixty frames of race between the riders on the line.
  const float gap = 60.0f * GetLogicPeriod();
  EXPECT_NEAR(hostTable[hostBike].raceTime - hostTable[theoBike].raceTime, 2.0f * gap, 0.05f);
  EXPECT_NEAR(hostTable[carlaBike].raceTime - hostTable[theoBike].raceTime, 3.0f * gap, 0.05f);
}


TEST_F(RaceOnlineTest, APausingPlayerIsHaltedOnTheOtherMachineWhileTheRaceRunsOn) {
  StartRaces({kHostId, kClientId, kAIRider});
  ASSERT_TRUE(StartTogether(30.0));
  RaceMachine& host = MachineOf(kHostId);
  RaceMachine& carla = MachineOf(kClientId);
  const ONLINE::GameOnlineManagerBase::Entry* carlaOnHost = host.Manager().GetEntry(carla.VehicleOf(kClientId));
  ASSERT_NE(carlaOnHost, nullptr);

  carla.race->MakeCurrent();
  carla.race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  const float hostTime = host.race->RaceTime;
  const float carlaTime = carla.race->RaceTime;
  RunFrames(120);
  EXPECT_EQ(CRaceOnline::GetOnlinePauseState(), 1);
  EXPECT_TRUE(carlaOnHost->Has(ONLINE::GameOnlineManagerBase::kFlagHalted)) << "the host sees her halted";
  EXPECT_TRUE(carla.race->StopRumble);
  // An online pause stops nobody's clock: the others race on, and so does her bike's time.
  EXPECT_FALSE(carla.race->Pause);
  EXPECT_GT(host.race->RaceTime, hostTime + 4.0f);
  EXPECT_GT(carla.race->RaceTime, carlaTime + 4.0f);
  // A second pause request changes nothing.
  carla.race->SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
  Deliver();

  carla.race->SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
  RunFrames(2);
  EXPECT_EQ(CRaceOnline::GetOnlinePauseState(), 0);
  EXPECT_FALSE(carlaOnHost->Has(ONLINE::GameOnlineManagerBase::kFlagHalted));
  EXPECT_FALSE(carla.race->StopRumble);
  // Her next lap reaches the host's table.
  const int bike = carla.VehicleOf(kClientId);
  carla.CrossLine(bike);
  RunFrames(60 * 30);
  carla.CrossLine(bike);
  RunFrames(2);
  EXPECT_EQ(host.Results(bike).iLap, 1);
  EXPECT_EQ(loop.refused, 0);
}

TEST_F(RaceOnlineTest, APlayerWhoLeavesMidRaceIsShownDisconnectedAndTheOthersSettleTheirTable) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId, kAIRider});
  ASSERT_TRUE(StartTogether(30.0));
  RaceMachine& host = MachineOf(kHostId);
  RaceMachine& carla = MachineOf(kClientId);
  RaceMachine& theo = MachineOf(kThirdId);
  const int hostBike = 0, carlaBike = 1, theoBike = 2, aiBike = 3;
  host.CrossLine(hostBike);
  host.CrossLine(aiBike);
  carla.CrossLine(carlaBike);
  theo.CrossLine(theoBike);
  RunFrames(60 * 30);
  theo.CrossLine(theoBike);
  RunFrames(10);
  ASSERT_EQ(host.Results(theoBike).iLap, 1);

  // His machine goes in the middle of the second lap.
  Leave(*third);
  RunFrames(60 * 30);
  for (RaceMachine* machine : {&host, &carla}) {
    SCOPED_TRACE(machine->peer->Id());
    const CAbsVehicleResults& gone = machine->Results(theoBike);
    EXPECT_TRUE(gone.bDisconnected);
    EXPECT_TRUE(gone.bFinish) << "he is classified, so the race can close";
    EXPECT_TRUE(machine->Manager().IsFinished(machine->Manager().GetEntry(theoBike)));
  }
  for (int lap = 0; lap < kLaps; ++lap) {
    host.CrossLine(aiBike);
    RunFrames(30);
    host.CrossLine(hostBike);
    RunFrames(30);
    carla.CrossLine(carlaBike);
    RunFrames(60 * 30);
  }
  ASSERT_TRUE(RunUntilEnded(60 * 5));
  EXPECT_EQ(Table(carla), Table(host));
  const std::vector<Line> table = Table(host);
  EXPECT_EQ(table[aiBike].position, 0);
  EXPECT_EQ(table[hostBike].position, 1);
  EXPECT_EQ(table[carlaBike].position, 2);
  EXPECT_EQ(table[theoBike].position, 3) << "the one who left is last";
  EXPECT_TRUE(table[theoBike].disconnected);
  for (int v : {hostBike, carlaBike, aiBike}) {
    EXPECT_TRUE(table[v].finished);
    EXPECT_FALSE(table[v].disconnected);
    EXPECT_EQ(table[v].laps, kLaps);
  }
  EXPECT_EQ(loop.refused, 0);
}

// A finish another machine should not send: the receiver refuses it with a log line and its table
// stays as it was.
TEST_F(RaceOnlineTest, FinishesNoMachineShouldSendAreRefusedAndTheTableStays) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId, kAIRider});
  ASSERT_TRUE(StartTogether(30.0));
  RaceMachine& host = MachineOf(kHostId);
  RaceMachine& carla = MachineOf(kClientId);
  RaceMachine& theo = MachineOf(kThirdId);
  // Carla finishes for real: the host has her result.
  carla.CrossLine(1);
  for (int lap = 0; lap < kLaps; ++lap) {
    RunFrames(60 * 30);
    carla.CrossLine(1);
  }
  RunFrames(5);
  ASSERT_TRUE(host.Results(1).bFinish);

  auto result = [](KIV::uint64 player, bool ai, float raceTime) {
    ONLINE::SNetRaceResult r;
    r.m_Key.m_PlayerId = player;
    r.m_Key.m_AI = ai ? 1 : 0;
    r.fRaceTime = raceTime;
    r.bFinish = true;
    r.iLap = kLaps;
    return r;
  };
  struct Case {
    const char* name;
    KIV::uint64 from;
    KIV::uint64 to;
    KIV::uint8 id;
    ONLINE::SNetRaceResult record;
    const char* logged;
  };
  const Case cases[] = {
      {"a rider not in the race", kThirdId, kHostId, ONLINE::kMsgRaceResult, result(0x777ull, false, 10.0f),
       "is not in the race"},
      {"her result a second time", kClientId, kHostId, ONLINE::kMsgRaceResult, result(kClientId, false, 1.0f),
       "has finished already"},
      {"a finish for another machine's rider", kThirdId, kHostId, ONLINE::kMsgRaceResult,
       result(kHostId + 0, false, 1.0f), ""},
      {"the AI's finish from a machine that does not ride it", kThirdId, kClientId, ONLINE::kMsgRaceResult,
       result(kAIRider + 3, true, 1.0f), "does not ride participant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceMachine& to = MachineOf(c.to);
    const std::vector<Line> before = Table(to);
    NET::BitStream stream;
    ASSERT_TRUE(ONLINE::WriteRaceMessage(c.id, c.record, stream));
    setenv("ZEPH_LOG", "/GAME/ONLINE/RACE", 1);
    KIV::LogContext::ReloadFilter();
    testing::internal::CaptureStderr();
    const int refused = loop.refused;
    loop.Queue(c.from, c.to, stream);
    Deliver();
    const std::string log = testing::internal::GetCapturedStderr();
    unsetenv("ZEPH_LOG");
    KIV::LogContext::ReloadFilter();
    EXPECT_EQ(Table(to), before);
    if (c.logged[0] != '\0') {
      EXPECT_EQ(loop.refused, refused + 1);
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
  }
  // Final results only come from the host.
  {
    NET::BitStream stream;
    stream.WriteUInt8(ONLINE::kMsgRaceAllResults);
    for (int i = 0; i < 4; ++i) result(0, false, 1.0f).Serialize(stream);
    const int refused = loop.refused;
    loop.Queue(kThirdId, kClientId, stream);
    Deliver();
    EXPECT_EQ(loop.refused, refused + 1);
    EXPECT_FALSE(carla.Manager().AreResultsFinal());
    EXPECT_TRUE(carla.race->UpdateRaceResults) << "her race waits for the host's table";
  }
  // A finish the manager asks for a vehicle the race does not hold changes nothing.
  const std::vector<Line> before = Table(theo);
  theo.race->MarkFinished(17);
  EXPECT_EQ(Table(theo), before);
}

// The race's own answers, without a start: the first frame's time, the start moment, the extra time.
TEST_F(RaceOnlineTest, FrameTimeStartMomentAndExtraTimeOfOneMachine) {
  StartRaces({kHostId, kClientId, kAIRider});
  RaceMachine& host = MachineOf(kHostId);
  host.race->MakeCurrent();
  // A stall of 3 s before the start counts as one fixed step; a short frame as itself.
  host.peer->matchMaker.m_matchTime += 3000;
  EXPECT_FLOAT_EQ(host.race->ComputeFrameTime(kFrame), GetLogicPeriod());
  host.peer->matchMaker.m_matchTime += 50;
  EXPECT_NEAR(host.race->ComputeFrameTime(kFrame), 0.05f, 1e-6f);

  host.race->CountdownStarted = true;
  host.race->MaxRaceExtraTime = 12.5f;
  EXPECT_EQ(host.race->GetRemainingExtraTimeMs(), 12500u);
  host.race->CountdownStarted = false;
  EXPECT_EQ(host.race->GetRemainingExtraTimeMs(), 0u);

  // The start moment with two players turns the lights on; alone, the race goes at once.
  host.Manager().OnStartMoment(1);
  EXPECT_EQ(host.race->GetOldRaceState(), ERaceState_SemaphoreCounting);
  EXPECT_EQ(host.race->FrameCount, 0);
  Leave(*client);
  machines.erase(machines.begin() + 1);
  host.race->MakeCurrent();
  host.race->ResetStateMachine();
  host.Manager().OnStartMoment(1);
  EXPECT_EQ(host.race->GetOldRaceState(), ERaceState_RaceStarted) << "nobody to wait for: no lights";
  EXPECT_TRUE(host.race->RaceStarted);
}

}  // namespace race_online_tests

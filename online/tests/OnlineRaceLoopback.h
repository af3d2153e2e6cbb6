#pragma once
// Online races over loopback sessions of two or three machines: each machine runs its own online
// race (CRaceOnline) of the same riders, with the start lights, the race states and the lap session
// of an online race configuration; its player's bike crosses the line as the play side tells the
// race. Every datagram is delivered with its addressee's race current, as on its own machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <ostream>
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

namespace OnlineRaceLoopback {

using namespace SessionLoopback;
using ONLINE::NetRaceMng;

constexpr KIV::uint64 kComputerRider = 0xA1A1A1A1ull;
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

// One machine's online race of the riders (player ids; kComputerRider for a computer rider), its player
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
      const bool ai = id == kComputerRider;
      if (ai) {
        cfg->Flags = localId == hostId ? CVehicleCfg::kFlagAI : CVehicleCfg::kFlagAI | CVehicleCfg::kFlagRemote;
      } else {
        cfg->Flags = id == localId ? CVehicleCfg::kFlagHuman : CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote;
      }
      cfg->PlayerIndex = id == localId ? 0 : -1;
      const std::string pilot = "PIL_" + std::to_string(i);
      cfg->Pilot = CObjectId(pilot.c_str());
      cfg->m_PlayerInfo.m_ParticipantKey = ai ? kComputerRider + i : id;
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

inline std::ostream& operator<<(std::ostream& out, const Line& l) {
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
  // The running machine that rides the vehicle now: its player's, or for a computer rider the one
  // the host handed him to.
  RaceMachine& RiderOf(int vehicle) {
    for (auto& machine : machines) {
      const NetRaceMng::Entry* entry = Running(*machine) ? machine->Manager().FindByVehicle(vehicle) : nullptr;
      if (entry != nullptr && (entry->m_LocalPlayer || machine->Manager().IsOwnedLocally(*entry))) return *machine;
    }
    ADD_FAILURE() << "nobody rides vehicle " << vehicle;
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
  // Frames until every running machine's race ended with its results final, at most that many.
  bool RunUntilEnded(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      bool all = true;
      for (auto& machine : machines) all = all && (!Running(*machine) || (machine->race->EndRace && !machine->race->UpdateRaceResults));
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

}  // namespace OnlineRaceLoopback

// The online race over loopback sessions of two or three machines: each machine runs its own online
// race of the same riders (its player rides his bike, the others' come from their machines), with the
// race's lap session, start lights and race states; the riders cross the line as the play side tells
// the race. What is checked is what the players see: the race state, the laps and times on the
// results table, the positions, the finish and who left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gamelib/UpdateScheduler.h"
#include "kiv/core/LogContext.h"
#include "online/race/CRaceOnline.h"
#include "online/race/NetRaceMessages.h"
#include "online/race/NetRaceMng.h"
#include "online/tests/OnlineRaceLoopback.h"

namespace race_online_tests {

using namespace SessionLoopback;
using namespace OnlineRaceLoopback;
using ONLINE::NetRaceMng;

TEST_F(RaceOnlineTest, ThreeMachinesStartTogetherRaceTheirLapsAndSettleTheSameTable) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId, kComputerRider});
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

  // Each machine's rider rides his laps on his machine. The host handed the AI rider over at the
  // start: with links alike, to the first machine that does not host, Carla's. Different paces give
  // the order third, AI, host, client.
  RaceMachine& carla = MachineOf(kClientId);
  RaceMachine& theo = MachineOf(kThirdId);
  const int hostBike = host.VehicleOf(kHostId), carlaBike = carla.VehicleOf(kClientId);
  const int theoBike = theo.VehicleOf(kThirdId), aiBike = host.VehicleOf(kComputerRider + 3);
  ASSERT_EQ(aiBike, 3);
  RaceMachine& aiRider = RiderOf(aiBike);
  EXPECT_EQ(&aiRider, &carla);
  // The grid lies before the line: the first crossing starts the first lap.
  theo.CrossLine(theoBike);
  host.CrossLine(hostBike);
  aiRider.CrossLine(aiBike);
  carla.CrossLine(carlaBike);
  for (int lap = 0; lap < kLaps; ++lap) {
    RunFrames(60 * 30);
    theo.CrossLine(theoBike);
    RunFrames(60);
    aiRider.CrossLine(aiBike);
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
  StartRaces({kHostId, kClientId, kComputerRider});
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
  StartRaces({kHostId, kClientId, kThirdId, kComputerRider});
  ASSERT_TRUE(StartTogether(30.0));
  RaceMachine& host = MachineOf(kHostId);
  RaceMachine& carla = MachineOf(kClientId);
  RaceMachine& theo = MachineOf(kThirdId);
  const int hostBike = 0, carlaBike = 1, theoBike = 2, aiBike = 3;
  host.CrossLine(hostBike);
  RiderOf(aiBike).CrossLine(aiBike);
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
    RiderOf(aiBike).CrossLine(aiBike);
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

// The machine that rides the AI rider goes mid-race: the host takes him back and hands him to the
// best machine left, whose AI rides on from the laps he had; every table left shows his laps.
TEST_F(RaceOnlineTest, TheAIRiderOfALeavingMachineIsHandedOnAndFinishesHisLapsOnEveryTable) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId, kComputerRider});
  ASSERT_TRUE(StartTogether(30.0));
  RaceMachine& host = MachineOf(kHostId);
  RaceMachine& carla = MachineOf(kClientId);
  RaceMachine& theo = MachineOf(kThirdId);
  const int hostBike = 0, carlaBike = 1, theoBike = 2, aiBike = 3;
  ASSERT_EQ(&RiderOf(aiBike), &carla);
  // Every machine's copy of his bike crosses the line; only his rider's race counts it.
  auto aiCrosses = [&] {
    for (auto& machine : machines) {
      if (Running(*machine)) machine->CrossLine(aiBike);
    }
  };
  aiCrosses();
  host.CrossLine(hostBike);
  carla.CrossLine(carlaBike);
  theo.CrossLine(theoBike);
  RunFrames(60 * 30);
  aiCrosses();
  RunFrames(10);
  for (RaceMachine* machine : {&host, &theo}) EXPECT_EQ(machine->Results(aiBike).iLap, 1);

  Leave(*client);
  RunFrames(60);
  EXPECT_EQ(&RiderOf(aiBike), &theo) << "the host hands him on to the machine that does not host";
  EXPECT_FALSE(host.Manager().IsOwnedLocally(*host.Manager().FindByVehicle(aiBike)));
  for (int lap = 0; lap < kLaps; ++lap) {
    RunFrames(60 * 30);
    aiCrosses();
    RunFrames(30);
    theo.CrossLine(theoBike);
    host.CrossLine(hostBike);
  }
  ASSERT_TRUE(RunUntilEnded(60 * 5));
  const std::vector<Line> table = Table(host);
  EXPECT_EQ(Table(theo), table);
  EXPECT_EQ(table[aiBike].laps, kLaps);
  EXPECT_TRUE(table[aiBike].finished);
  EXPECT_FALSE(table[aiBike].disconnected);
  EXPECT_GT(table[aiBike].bestLap, 25.0f);
  EXPECT_EQ(table[aiBike].position, 0) << "he crossed first";
  EXPECT_TRUE(table[carlaBike].disconnected);
  EXPECT_EQ(table[carlaBike].position, 3);
  EXPECT_EQ(loop.refused, 0);
}

// A finish another machine should not send: the receiver refuses it with a log line and its table
// stays as it was.
TEST_F(RaceOnlineTest, FinishesNoMachineShouldSendAreRefusedAndTheTableStays) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId, kComputerRider});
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
      {"the AI's finish from a machine that does not ride it", kThirdId, kHostId, ONLINE::kMsgRaceResult,
       result(kComputerRider + 3, true, 1.0f), "does not ride participant"},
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
  StartRaces({kHostId, kClientId, kComputerRider});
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

TEST_F(RaceOnlineTest, RidersLevelOnTheLineGetTheSamePlacesOnEveryMachine) {
  Join(AddThird(), u"Third Theo");
  StartRaces({kHostId, kClientId, kThirdId, kComputerRider});
  ASSERT_TRUE(StartTogether(30.0));
  RaceMachine& host = MachineOf(kHostId);
  RaceMachine& carla = MachineOf(kClientId);
  RaceMachine& theo = MachineOf(kThirdId);
  // Every lap all four cross on the same step, each machine hearing of the others in its own order.
  // The AI rider crosses before the player of the machine that rides him: that player's finish ends
  // the race there and classifies the AI where he is.
  for (int crossing = 0; crossing <= kLaps; ++crossing) {
    RiderOf(3).CrossLine(3);
    theo.CrossLine(2);
    carla.CrossLine(1);
    host.CrossLine(0);
    RunFrames(crossing < kLaps ? 60 * 30 : 1);
  }
  ASSERT_TRUE(RunUntilEnded(60 * 5));
  const std::vector<Line> table = Table(host);
  EXPECT_EQ(Table(carla), table);
  EXPECT_EQ(Table(theo), table);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(table[v].position, v) << "level riders keep their grid order";
    EXPECT_FLOAT_EQ(table[v].raceTime, table[0].raceTime);
  }
}

}  // namespace race_online_tests

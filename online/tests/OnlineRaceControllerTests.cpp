#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/events/EventRegistry.h"
#include "modules/online/OnlineRaceEventModule.h"
#include "online/OnlineRaceMacroController.h"
#include "online/tests/OnlineRaceLoopback.h"

namespace {

using namespace OnlineRaceLoopback;

void Raise(const char* path) { EventRegistry::GetInstance()->RaiseEvent(path, nullptr, nullptr); }

// The online game mode's end steps as the race-event module hands them on.
struct RecordingGameMode : IOnlineRaceEventTarget {
  void OnRaceCompleted(KIV::int32 value) override { steps.push_back("completed " + std::to_string(value)); }
  void OnRaceAbandoned(KIV::int32 value) override { steps.push_back("abandoned " + std::to_string(value)); }
  void OnRaceOver() override { steps.push_back("race over"); }
  void OnRaceFinished() override { steps.push_back("finished"); }
  void SnapshotRaceParticipants() override { steps.push_back("snapshot"); }
  std::vector<std::string> steps;
};

class OnlineRaceControllerTest : public RaceOnlineTest {
 protected:
  void TearDown() override {
    controller.reset();
    RaceOnlineTest::TearDown();
  }
  // The host's race stands current, as the race of the machine the controller runs on.
  void MakeController() {
    controller = std::make_unique<OnlineRaceMacroController>(nullptr);
    controller->PrepareRaceModules();
  }
  std::unique_ptr<OnlineRaceMacroController> controller;
};

// The online errors during a race: the exit reason the game mode comes back with, the label leaving
// the race, and the race ended on this machine when it was running (its rider finished where he
// stood) while the other machine races on.
TEST_F(OnlineRaceControllerTest, AnOnlineErrorEndsTheRunningRaceWithItsExitReason) {
  struct Case {
    const char* error;
    const char* post;
    bool running;     // the lights are out when the error comes
    int reason;       // after the error
    int postReason;   // after its dialog
    const char* transition;
  } cases[] = {
      {"ERROR/Online/Service", "ERROR_POST/Online/Service", true, 7, 7, "EXIT_ERROR"},
      {"ERROR/Online/Kicked", "ERROR_POST/Online/Kicked", true, 6, 6, "EXIT_SESSION_ERROR"},
      {"ERROR/Online/HostConnection/Lost", "ERROR_POST/Online/HostConnection/Lost", true, 6, 6, "EXIT_SESSION_ERROR"},
      {"ERROR/Online/HostConnection/HostAlone", "ERROR_POST/Online/HostConnection/HostAlone", true, 8, 8,
       "EXIT_ERROR_HOST_ALONE"},
      // On the grid: the reason is chosen, the race is not ended.
      {"ERROR/Online/HostConnection/HostAlone", "ERROR_POST/Online/HostConnection/HostAlone", false, 8, 8,
       "EXIT_ERROR_HOST_ALONE"},
      {"ERROR/Online/Service", "ERROR_POST/Online/Service", false, 7, 7, "EXIT_ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.error) + (c.running ? " racing" : " on the grid"));
    machines.clear();
    StartRaces({kHostId, kClientId});
    if (c.running) {
      ASSERT_TRUE(StartTogether(30.0));
    }
    RaceMachine& host = MachineOf(kHostId);
    RaceMachine& client = MachineOf(kClientId);
    const int hostBike = host.VehicleOf(kHostId);
    const int clientBike = client.VehicleOf(kClientId);
    host.race->MakeCurrent();
    MakeController();
    ASSERT_FALSE(OnlineRaceMacroController::IsOnlineRaceAborted());

    Raise(c.error);
    EXPECT_EQ(controller->GetExitReason(), c.reason);
    EXPECT_TRUE(controller->IsInError());
    EXPECT_TRUE(controller->HasSeenError());
    EXPECT_TRUE(OnlineRaceMacroController::IsOnlineRaceAborted());
    EXPECT_EQ(host.race->EndRace, c.running);
    EXPECT_EQ(host.Results(hostBike).bFinish, c.running) << "the local rider is taken off the track";
    // The other machine's race goes on: its rider still rides.
    RunFrames(5);
    EXPECT_FALSE(client.race->EndRace);
    EXPECT_FALSE(client.Results(clientBike).bFinish);

    host.race->MakeCurrent();
    Raise(c.post);
    EXPECT_FALSE(controller->IsInError()) << "the dialog was shown";
    EXPECT_TRUE(controller->HasSeenError());
    EXPECT_EQ(controller->GetExitReason(), c.postReason);
    EXPECT_STREQ(BaseRaceMacroController::ExitTransitionOfReason(controller->GetExitReason()), c.transition);

    controller.reset();
    EXPECT_FALSE(OnlineRaceMacroController::IsOnlineRaceAborted()) << "cleared with its controller";
  }
}

// The resume error's dialog, on the path the error module raises for "Error_Online_PSVITAResume",
// leaves the race as a lost session does.
TEST_F(OnlineRaceControllerTest, TheClosedResumeDialogLeavesTheRaceAsALostSession) {
  StartRaces({kHostId, kClientId});
  MachineOf(kHostId).race->MakeCurrent();
  MakeController();
  Raise("ERROR_POST/Online/HostConnection/PSVITAResume");
  EXPECT_EQ(controller->GetExitReason(), 6);
  EXPECT_STREQ(BaseRaceMacroController::ExitTransitionOfReason(controller->GetExitReason()), "EXIT_SESSION_ERROR");
}

// A race that is not online (or none at all) only marks the error: no reason, nothing ended.
TEST_F(OnlineRaceControllerTest, AnErrorWithoutAnOnlineRaceOnlyMarksTheError) {
  StartRaces({kHostId, kClientId});
  ASSERT_TRUE(StartTogether(30.0));
  RaceMachine& host = MachineOf(kHostId);
  MakeController();
  host.race->MakeCurrent();
  const ERaceType type = host.settings->RaceType;
  host.settings->RaceType = EStandard;
  Raise("ERROR/Online/HostConnection/Lost");
  host.settings->RaceType = type;
  EXPECT_EQ(controller->GetExitReason(), 0);
  EXPECT_TRUE(controller->IsInError());
  EXPECT_TRUE(OnlineRaceMacroController::IsOnlineRaceAborted());
  EXPECT_FALSE(host.race->EndRace);
}

// A race ridden to its end on two machines: each machine's controller marks its own rider's finish
// when he takes the flag (not the other machine's rider's), and the race ends on the host's table
// with both riders finished and no exit reason.
TEST_F(OnlineRaceControllerTest, EachMachineMarksItsOwnRidersFinishAndTheRaceEndsWithoutAnExitReason) {
  StartRaces({kHostId, kClientId});
  ASSERT_TRUE(StartTogether(30.0));
  RaceMachine& host = MachineOf(kHostId);
  RaceMachine& client = MachineOf(kClientId);
  const int hostBike = host.VehicleOf(kHostId);
  const int clientBike = client.VehicleOf(kClientId);
  OnlineRaceMacroController onHost(nullptr), onClient(nullptr);
  host.race->AddObserver(&onHost);
  client.race->AddObserver(&onClient);
  RecordingGameMode hostMode, clientMode;
  OnlineRaceEventModule hostEvents, clientEvents;
  hostEvents.SetTarget(&hostMode);
  clientEvents.SetTarget(&clientMode);
  onHost.AddModule(&hostEvents);
  onClient.AddModule(&clientEvents);

  // The grid lies before the line: the first crossing starts the first lap.
  for (int lap = 0; lap <= kLaps; ++lap) {
    host.CrossLine(hostBike);
    RunFrames(60 * 20);
  }
  EXPECT_TRUE(onHost.IsLocalHumanFinished()) << "the host's rider took the flag";
  EXPECT_FALSE(onClient.IsLocalHumanFinished()) << "her rider still rides";
  for (int lap = 0; lap <= kLaps; ++lap) {
    client.CrossLine(clientBike);
    RunFrames(60 * 25);
  }
  EXPECT_TRUE(onClient.IsLocalHumanFinished());
  ASSERT_TRUE(RunUntilEnded(60 * 60));
  for (auto* machine : {&host, &client}) {
    EXPECT_TRUE(machine->Results(hostBike).bFinish);
    EXPECT_TRUE(machine->Results(clientBike).bFinish);
    EXPECT_EQ(machine->Results(hostBike).iPos, 0) << "the host crossed first";
  }
  EXPECT_EQ(onHost.GetExitReason(), 0);
  EXPECT_EQ(onClient.GetExitReason(), 0);
  EXPECT_FALSE(onHost.HasSeenError());
  // The final results: each game mode takes its completed step once, and never the abandoned one;
  // the long pre-finish timer's end brings the race-over step besides.
  for (const RecordingGameMode* mode : {&hostMode, &clientMode}) {
    EXPECT_EQ(std::count(mode->steps.begin(), mode->steps.end(), "completed 0"), 1);
    EXPECT_EQ(std::count(mode->steps.begin(), mode->steps.end(), "race over"), 1);
    EXPECT_EQ(mode->steps.size(), 2u);
  }
  onHost.RemoveModule(&hostEvents);
  onClient.RemoveModule(&clientEvents);
  host.race->RemoveObserver(&onHost);
  client.race->RemoveObserver(&onClient);
}

}  // namespace

#pragma once
// ONLINE::QuickRaceSessionModule: the session module of an online quick race (one weekend: an optional
// qualifying, then the race). The host sends the qualifying's results (message 91) once it has
// completed; a spectator takes them while the qualifying runs on his machine.
//
// Main thread only.
#include "online/session/RaceModeSessionModule.h"

namespace ONLINE {

class QuickRaceSessionModule : public RaceModeSessionModule {
 public:
  static const ClassID s_ClassID;  // "QuickRaceSessionModule" over BaseGameModeSessionModule

  using RaceModeSessionModule::RaceModeSessionModule;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Host only: message 91 with the qualifying's results when it has completed.
  void SendRaceResults() override;
  // Only a spectator takes the host's results.
  bool OnRaceResults(const NET::BitStream& stream, KIV::uint64 sender) override;

 protected:
  bool RunsStep(KIV::uint64 stepId) override;
};

}  // namespace ONLINE

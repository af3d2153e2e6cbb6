#pragma once
// ONLINE::ChampionshipSessionModule: the session module of an online championship (grand prix weekends
// of a qualifying and a race). The host sends the championship's results (message 91); a spectator
// takes them.
//
// Main thread only.
#include "online/session/RaceModeSessionModule.h"

namespace ONLINE {

class ChampionshipSessionModule : public RaceModeSessionModule {
 public:
  static const ClassID s_ClassID;  // "ChampionshipSessionModule" over BaseGameModeSessionModule

  using RaceModeSessionModule::RaceModeSessionModule;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Host only: message 91 with the championship's results.
  void SendRaceResults() override;
  // Only a spectator takes the host's results.
  bool OnRaceResults(const NET::BitStream& stream, KIV::uint64 sender) override;

 protected:
  bool RunsStep(KIV::uint64 stepId) override;
};

}  // namespace ONLINE

#pragma once
// ONLINE::SprintSeasonSessionModule: the session module of an online sprint season (ranked single
// races). It sends no race results and ignores any.
//
// Main thread only.
#include "online/session/RaceModeSessionModule.h"

namespace ONLINE {

class SprintSeasonSessionModule : public RaceModeSessionModule {
 public:
  static const ClassID s_ClassID;  // "SprintSeasonSessionModule" over BaseGameModeSessionModule

  using RaceModeSessionModule::RaceModeSessionModule;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SendRaceResults() override {}
  bool OnRaceResults(const NET::BitStream& stream, KIV::uint64 sender) override;

 protected:
  bool RunsStep(KIV::uint64 stepId) override;
};

}  // namespace ONLINE

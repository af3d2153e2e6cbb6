#pragma once
// The race loading's skid-mark step answered by the graphic modules: the race's skid module (found by
// class identifier in the vehicle manager's graphics manager) builds its marks for the race's
// participants on the surfaces of the collision materials, into the race world. The vehicle manager's
// track files are not taken here (that step stays skipped, as without an access).
#include <memory>

#include "gamelib/construction/RaceConstructionServices.h"

class DeviceResourceSource;

namespace GraphicModule {

class SkidMarkBuildAccess : public RaceConstruction::IRaceBuildAccess {
 public:
  SkidMarkBuildAccess();
  ~SkidMarkBuildAccess() override;
  void PrepareSkidMarks(CAbsRace& race, const CAbsRaceSettings& settings, CollisionLib::Terrain* terrain,
                        CGameWorld* world) override;
  void HandTrackFiles(CAbsRace& race, const ResourceManagement::SceneFileTable& files) override;

  // Installs one program-wide access (again: nothing).
  static void Install();

 private:
  std::unique_ptr<DeviceResourceSource> m_pSource;
};

}  // namespace GraphicModule

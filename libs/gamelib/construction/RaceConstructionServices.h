#pragma once
// What the race construction reaches of the subsystems built on top of it: the game's graphic
// resource manager (through the race data's resource access), the cloth objects, the physics
// simulation's collidables, the skid marks and the vehicle manager's track files. With nothing installed the step that needs a neighbour is skipped.
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CAbsRace;
class CAbsRaceSettings;
class CGameWorld;

namespace CollisionLib {
class Terrain;
}
namespace KIV {
class CEngine;
class CManagerBase;
class CPVSWorld;
}  // namespace KIV
namespace ResourceManagement {
class GraphicResourceManagerBase;
class SceneFileTable;
}

namespace RaceConstruction {

// The game's graphic resource manager, as the race construction uses it.
class IRaceResourceManager {
 public:
  virtual ~IRaceResourceManager() = default;
  // The engine, and with it the engine's thread manager.
  virtual KIV::CEngine* GetEngine() = 0;
  // The engine context handed to the race's Init.
  virtual void* GetEngineContext() { return nullptr; }
  // The texture manager of the first resource of the "AfterEffects" set, or null without that set.
  virtual KIV::CManagerBase* GetAfterEffectsTextures() { return nullptr; }
  // The names of a particle list file; false when it does not parse.
  virtual bool ParseParticleList(const char* path, std::vector<std::string>& names) {
    (void)path;
    (void)names;
    return false;
  }
  // Gets or creates the "ParticleResource" whose "ParticleFileName" is the name and gives it the
  // world with the value 63; false (no id) when no resource comes back.
  virtual bool AcquireParticleResource(const char* name, CGameWorld* world, CObjectId& id) {
    (void)name;
    (void)world;
    (void)id;
    return false;
  }
  // The track's visibility world: the scene pack the track's "ScnFile0" names, loaded through the
  // graphic resource pool. A reference for the caller; null when the scene does not load or is not
  // a visibility world (the race then has no track scene).
  virtual KIV::CPVSWorld* AcquireTrackWorld(const char* sceneFile) {
    (void)sceneFile;
    return nullptr;
  }
  // Releases a resource acquired for the race through the set manager.
  virtual void ReleaseResource(const CObjectId& id) { (void)id; }
  // The graphic resource manager whose created resources (the race set's track, bikes and riders)
  // the loading puts into the race; null: the race is built without them.
  virtual ResourceManagement::GraphicResourceManagerBase* GetGraphicResources() { return nullptr; }
};

// The race's skid marks and the vehicle manager's track files.
class IRaceBuildAccess {
 public:
  virtual ~IRaceBuildAccess() = default;
  // Loading step: the skid module gets its entries.
  virtual void PrepareSkidMarks(CAbsRace& race, const CAbsRaceSettings& settings, CollisionLib::Terrain* terrain,
                                CGameWorld* world) = 0;
  // The vehicle manager takes the track files ("SfxReverbPreset", "CodriverPacenotesList") and
  // finishes its loading.
  virtual void HandTrackFiles(CAbsRace& race, const ResourceManagement::SceneFileTable& files) = 0;
};

IRaceBuildAccess* GetRaceBuildAccess();
void SetRaceBuildAccess(IRaceBuildAccess* access);

}  // namespace RaceConstruction

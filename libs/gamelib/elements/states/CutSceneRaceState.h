#pragma once
// CutSceneRaceState: the race state of the box and presentation scenes. It owns the camera targets
// of those scenes, built from the race world's objects when the world has loaded (whether or not the
// state is current then), and applies a pending target selection on every update. From the world's
// loading to its release it is reachable in the metadata registry as "Race.Box".
#include "gamelib/elements/RaceFsm.h"
#include "gamelibs/data/SceneTargetManager.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/BasicTypes.h"

class CutSceneRaceState : public RaceState {
 public:
  class Config : public RaceState::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // The scene-target configuration loaded when the world is loaded.
    KIV::GString CutSceneConfigFileName;
  };

  CutSceneRaceState();
  ~CutSceneRaceState() override;

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  // The elements, then the pending target selection.
  int Update(const StepInfo* step) override;
  // "Race.Box" leaves the registry, then the state's release.
  int Release(CAbsRace* race) override;

  SceneTargetManager& GetSceneTargets() { return m_SceneTargets; }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  void OnWorldLoaded();

  RegistryMethodHandler<CutSceneRaceState, void> m_WorldLoadedHandler;
  SceneTargetManager m_SceneTargets;
};

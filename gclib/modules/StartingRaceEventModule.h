#pragma once
// The graphic module of the race start: from the race machine's state changes it raises the start
// gate's and the pit box's events ("/Race/StartSequence/...", "/Box/..."), moves the gate's tagged
// animation nodes, and gives the riders the animation set of the moment (gate selection, race, end of
// race), the box animation to the local riders in the box, the park-ferme end animations at the end.
#include "gamelib/elements/RaceFsm.h"
#include "gclib/modules/GraphicModule.h"
#include "gclib/modules/StartingRaceAnimationAccess.h"
#include "genericlib/events/MethodEventHandler.h"
#include "kiv/core/GrowableArray.h"

class CAbsRace;
class CZL_BaseVehicle;

namespace GraphicModule {

class StartingRaceEventModule : public VehicleWorldModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kStartingRaceEventModule;
  // The tag of the gate's animation nodes.
  static constexpr KIV::uint64 kGateNodeTag = 0x5DB59987ull;

  StartingRaceEventModule();
  ~StartingRaceEventModule() override;

  // 0 a vehicle (its tagged nodes and its rider), 4 the world (the ready value), 6 the race.
  void OnVehicleAdded(CZL_BaseVehicle* vehicle, const void* sender) override;
  void OnVehicleRemoved(CZL_BaseVehicle* vehicle) override;
  void OnWorldSet(KIV::CWorld* world) override;
  void OnRaceSet(CAbsRace* race) override;
  bool IsReady() const override { return m_pRace != nullptr && m_ReadyValue != 0; }
  KIV::uint64 GetClassId() const override { return kClassId; }
  void Update(float, float) override {}

  void OnRaceStateChanged(RaceFsm::EventParams& params);

  CAbsRace* GetRace() const { return m_pRace; }
  int GetVehicleCount() const { return m_Vehicles.Count(); }
  int GetNodeCount() const { return m_Nodes.Count(); }
  int GetRiderCount() const { return m_Riders.Count(); }

  // Registers the class with the graphic-module registry.
  static void Register();

 private:
  void AttachRace(CAbsRace* race);
  void DetachRace();
  void ResetNodes(int value);
  static void Fire(const char* path);

  KIV::CGrowableArray<IStartingRaceAnimationAccess::Node> m_Nodes;
  KIV::CGrowableArray<CZL_BaseVehicle*> m_Vehicles;
  KIV::CGrowableArray<IStartingRaceAnimationAccess::Node> m_Riders;
  CAbsRace* m_pRace = nullptr;
  std::uintptr_t m_ReadyValue = 0;
  MethodEventHandler<StartingRaceEventModule, RaceFsm::EventParams> m_RaceHandler;
};

}  // namespace GraphicModule

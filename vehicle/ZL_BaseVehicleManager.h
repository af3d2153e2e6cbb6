#pragma once
// CZL_GenericManager: the common base of the per-race managers that hold one entry per vehicle.
// CZL_BaseVehicleManager: the race's vehicles ("Race.VehicleManager"): it creates, names and places
// them, runs their logic after every physics step and answers the lookups by which the rest of the
// game finds a vehicle. At most 29 vehicles.
#include "vehicle/CollidableObjectsForwarder.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

#include <string>

namespace NET {
class BitStream;
}
namespace KIV {
class CInputManager;
namespace Metadata {
class Class;
}
}  // namespace KIV

class CAbsRace;
class CZL_SampledSpline;
class CAbsRaceSettings;
class CZL_BaseVehicle;
class CZL_ChallengeSettings;
class CZL_GraphicsManager;
class CZL_PhysicsComponent;
class IObject;
class MarkerSection;
class PhysicsSimulation;
class DirtPropertiesStore;
namespace Physics {
class ResourceManager;
class Suspension;
struct SuspensionGeometry;
}  // namespace Physics
namespace GCLib {
class GraphicItem;
}
struct WheelItemLink;

class CZL_GenericManager {
 public:
  CZL_GenericManager() = default;
  // Frees the array, not the vehicles.
  virtual ~CZL_GenericManager();
  virtual void WriteState(NET::BitStream&) const {}
  virtual void ReadState(NET::BitStream&) {}
  CZL_GenericManager(const CZL_GenericManager&) = delete;
  CZL_GenericManager& operator=(const CZL_GenericManager&) = delete;

  // Null for a negative index or one not below the array count.
  CZL_BaseVehicle* GetItem(int index) const {
    return index >= 0 && index < m_Vehicles.Count() ? m_Vehicles[index] : nullptr;
  }
  // Both counts to count, the vehicles copied (emptied for null); with addExtra the processed count
  // is count + extra.
  void Init(int count, int extra, bool addExtra, const KIV::CGrowableArray<CZL_BaseVehicle*>* vehicles);

  int GetVehicleCount() const { return m_iVehicleCount; }
  int GetProcessedCount() const { return m_iProcessedCount; }
  // How far a loop over the entries may go: the processed count, never past the entries held (the
  // ghosts of the processed count have none here).
  int GetLoopCount() const { return m_iProcessedCount < m_Vehicles.Count() ? m_iProcessedCount : m_Vehicles.Count(); }
  const KIV::CGrowableArray<CZL_BaseVehicle*>& GetVehicles() const { return m_Vehicles; }

 protected:
  KIV::int32 m_iVehicleCount = 0;
  KIV::int32 m_iProcessedCount = 0;
  KIV::CGrowableArray<CZL_BaseVehicle*> m_Vehicles;
};

class SfxReverbController;
class CZL_PlayComponent;

class CZL_BaseVehicleManager : public CZL_GenericManager {
 public:
  static constexpr int kMaxVehicles = 29;

  // Entered as "Race.VehicleManager".
  CZL_BaseVehicleManager();
  // Leaves the registry, deletes every vehicle.
  ~CZL_BaseVehicleManager() override;

  // The sub-managers for the settings' split-screen players, then the race.
  virtual void Init(CAbsRace* race, const CAbsRaceSettings* settings);
  // The graphic manager for that many views (once).
  void CreateSubManagers(int splitScreenPlayers);
  // Also handed to the graphic manager.
  void SetRace(CAbsRace* race);
  // The race's vehicle graphic manager (owned), or null before Init.
  CZL_GraphicsManager* GetGraphicsManager() const { return m_pGraphicsManager; }
  CAbsRace* GetRace() const { return m_pRace; }

  // count new vehicles (once per race, on an empty manager).
  void ResizeVehicles(unsigned count);
  // The vehicles of the settings: the first min("NumVehicles", participants listed, 29), each set up,
  // indexed and named "Vehicle_%d"; more are reported and left out.
  void SetVehicles(const CAbsRaceSettings* settings, bool addGhosts);
  void SetChallengeSettings(CZL_ChallengeSettings* settings) { m_pChallengeSettings = settings; }
  CZL_ChallengeSettings* GetChallengeSettings() const { return m_pChallengeSettings; }

  CZL_BaseVehicle* FindVehicle(const CObjectId& participant) const;
  int FindVehicleIndex(const CZL_PhysicsComponent* component) const;
  // The vehicle whose event sender (its physics component) is sender, or -1.
  int FindVehicleIndexOfSender(const IObject* sender) const;
  CZL_BaseVehicle* FindFirstLocalVehicle() const;
  // The greatest lap counter of the play components; -1 without vehicles.
  int GetHighestLap() const;

  // positions[vehicle index] = 0-based place, for the vehicle count (from the play manager's
  // standings; in vehicle order while there are none).
  void GetStandings(int* positions) const;
  // The vehicle index at a place of the standings, or -1.
  int GetVehicleAtPlace(int place) const;
  // One place behind / ahead in the standings; -1 past the end unless wrap; with activeOnly inactive
  // vehicles are passed over, -1 after going round once.
  int GetVehicleBehind(int index, bool wrap, bool activeOnly) const;
  int GetVehicleAhead(int index, bool wrap, bool activeOnly) const;

  // At every start: the play manager's flag, every vehicle's components, the sub-managers once, the
  // vehicles at the start.
  void StartRace(bool live, float value);
  // The race's vehicle sounds: every vehicle's component gets the sounds bound to its vehicle, in
  // this manager's order; then the track's ambience for its weather.
  // The environment scripts and the main line are the track's (none: no environment sounds).
  void SetupSounds(const std::vector<std::string>& environmentScripts = {},
                   const CZL_SampledSpline* environmentContext = nullptr);
  // With the race settings' trajectory help on, the graphic manager draws the play manager's main
  // line along the track (its window follows the watched vehicle). False when nothing was added.
  bool ShowTrackLine();
  // The play manager's finish lines: one per marker of the section, in order.
  void SetFinishLines(const MarkerSection& section);
  // Vehicle i takes the position of marker i of the section (marker 0 past the section's end).
  void ApplyStartingGrid(const MarkerSection& section);
  void ResetVehiclesToStart();
  void PrePhysicsUpdate(float period);
  void PostPhysicsUpdate(float timeStep);
  // After the physics step: a human-driven vehicle whose input is disabled keeps no input from one
  // frame to the next.
  void ClearHeldInputs();
  void UpdateVehicleLogic(float timeStep);
  // The rumble of the vehicle at that index, through its play component: the step's effects and
  // mix, or its motor values for `duration` seconds. Nothing without such a vehicle.
  void UpdateRumble(int index, KIV::CInputManager* input, int device, float step);
  void ApplyRumble(int index, KIV::CInputManager* input, int device, float duration);
  // Unless the race is online, every play component stores its final values.
  void StoreFinalResults(bool fromTimeLimit, float raceTime);

  // The race's play manager (owned, deleted before the vehicles), or null before the play side made it.
  CZL_GenericManager* GetPlayManager() const { return m_pPlayManager; }
  void SetPlayManager(CZL_GenericManager* manager);
  // The race's AI manager (owned, deleted before the vehicles), or null before the AI side made it.
  CZL_GenericManager* GetAIManager() const { return m_pAIManager; }
  void SetAIManager(CZL_GenericManager* manager);

  float GetAccumulatedTime() const { return m_fAccumulatedTime; }
  void InterpolateAccumulatedTime(float from, float to, float t);
  bool IsStarted() const { return m_bStarted; }
  void* GetRaceData() const { return m_pRaceData; }
  // The race's physics loop, owned (made by the physics side when the race is set up).
  PhysicsSimulation* GetPhysicsSimulation() const { return m_pPhysicsSimulation; }

  // The race's dirt properties (owned, made with the manager): read once, with the materials of the
  // material source's terrains; then the dirty parts of every vehicle with a dirt component.
  void InitDirt(const Physics::ResourceManager* materialSource);
  DirtPropertiesStore* GetDirtStore() const { return m_pDirtStore; }
  void SetPhysicsSimulation(PhysicsSimulation* simulation);
  // Where the track objects' replay samples and the race's reset reach the simulation's objects.
  const CollidableObjectsForwarder& GetCollidablesForwarder() const { return m_collidablesForwarder; }

  // The race's snapshot, then the accumulated time; reading leaves everything as it was when the
  // stream runs out.
  bool WriteRaceState(NET::BitStream& stream) const;
  bool ReadRaceState(NET::BitStream& stream);
  // The AI manager's state, then the play manager's (each skipped while its manager is missing);
  // false once the stream has failed.
  bool WriteManagersState(NET::BitStream& stream) const;
  bool ReadManagersState(NET::BitStream& stream);

  static KIV::Metadata::Class* GetMetadata();

  // The track's reverb zones, followed by the listening (first local human) vehicle; owned, made
  // with the manager. The race hands the track's "SfxReverbPreset" file while it loads.
  SfxReverbController* GetReverbController() const { return m_pReverb; }
  void LoadReverbZones(const char* trackReverbFile);
  // A vehicle put back on the track: when it is the one the reverb follows, its zones are walked
  // again from the first (one zone an update), as at a start.
  void OnVehicleTeleported(const CZL_BaseVehicle& vehicle);

  // A wheel's size and mounts measured from the named objects of its graphic item: a car wheel
  // around its brake, a bike wheel on its fork or swing arm (the suspension's class chooses). Only
  // the fields measured are written; the link gets the wheel's radius. A required object that the
  // item lacks leaves the fields it feeds as they were (logged); the wheel is still linked.
  static void FillCarWheelGeometry(const GCLib::GraphicItem* item, Physics::SuspensionGeometry& geometry,
                                   const Physics::Suspension* suspension, WheelItemLink& link);
  static void FillBikeWheelGeometry(const GCLib::GraphicItem* item, Physics::SuspensionGeometry& geometry,
                                    const Physics::Suspension* suspension, WheelItemLink& link);

 private:
  int PlaceOf(int index) const;
  int StepPlace(int index, int direction, bool wrap, bool activeOnly) const;
  void DeleteVehicles();
  // The local human's, else the race camera's followed rider's (null without either).
  const CZL_PlayComponent* ListeningPlayComponent() const;

  bool m_bStarted = false;
  float m_fAccumulatedTime = 0.0f;
  CAbsRace* m_pRace = nullptr;
  CZL_ChallengeSettings* m_pChallengeSettings = nullptr;
  const CAbsRaceSettings* m_pSettings = nullptr;
  void* m_pRaceData = nullptr;
  PhysicsSimulation* m_pPhysicsSimulation = nullptr;
  CollidableObjectsForwarder m_collidablesForwarder;
  CZL_GraphicsManager* m_pGraphicsManager = nullptr;
  DirtPropertiesStore* m_pDirtStore = nullptr;
  bool m_bDirtRead = false;
  CZL_GenericManager* m_pPlayManager = nullptr;
  CZL_GenericManager* m_pAIManager = nullptr;
  SfxReverbController* m_pReverb = nullptr;
};

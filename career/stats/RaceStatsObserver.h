#pragma once
// RaceStatsObserver: turns what the player does in a race into the profile's statistics. Every frame
// of a running race it measures the first local human (skids, jumps, speed, wheelies, stoppies, time
// in the air, distance, race time, falls); it counts checkpoint-challenge passes and holeshots from the
// race's events; it takes the result the game statistics module reports and folds the race into the
// category, track and career totals; and it has the database check the air-time and distance
// achievements the first time their thresholds are reached.
//
// It follows races through the portals manager (0 a race starts, 1 it ended, 2 it was left) and the
// race's own state notifications. Main thread only.
#include "db/statistics/StatisticsRegistry.h"
#include "gamelib/AbsRace/AbsRace.h"
// The checkpoint record holds a matrix by value.
#include "genericlib/math/GMatrix.h"
#include "gamelib/playelements/CheckpointsCounter.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "screens/common/GameObserver.h"

class CAbsVehicleData;
class CZL_PhysicsComponent;
class CZL_PlayComponent;

namespace ZEPHStats {
struct StatsContainer;
struct CategoryStats;
}  // namespace ZEPHStats

class RaceStatsObserver : public GameObserver {
 public:
  // The race's notification of a new race state, and the race states it acts on.
  static constexpr int kRaceStateChanged = 228;
  // The thresholds of the two achievements (overall seconds in the air, overall kilometres).
  static constexpr float kTimeInAirThreshold = 120.0f;
  static constexpr float kRacedKilometersThreshold = 300.0f;

  // Finds the profile's container (it may be missing: the observer then stays inert).
  RaceStatsObserver();
  ~RaceStatsObserver() override;

  // The key of its creator in the observer registry, and the creator.
  static const CObjectId& GetClassId();
  static dblib::Observer* Create();

  void SetCategory(const CObjectId& categoryId) { m_CategoryId = categoryId; }
  void SetGameMode(const CObjectId& gameModeId) { m_GameModeId = gameModeId; }
  void SetCareerMode(bool career) { m_bCareer = career; }

  // The race's state changes (from the attached race).
  void OnNotify(IObject* source, int code, int value) override;
  // The portals manager's events; the argument is the race.
  void OnNotifyPointer(IObject* source, int code, const void* argument) override;

  // The measurements of one frame (seconds).
  void Update(float seconds) override;

  // The player's result: position (1 first), crossed the finish line, a qualifying session.
  void SetRaceResult(int position, bool crossedFinishLine, bool qualifying);
  // Folds the finished race into the category's and "Any"'s totals.
  void UpdateCategoryStats();
  // Counts the player's place (1-based) in the weekend.
  void UpdateWeekendPlacing(int placing);
  // Every derived total from its rows.
  void RecomputeAllTotals();

  ZEPHStats::StatsContainer* GetContainer() const { return m_pContainer; }
  CAbsRace* GetRace() const { return m_pRace; }
  bool IsUpdating() const { return IsActive(); }
  int GetFallFlagCount() const { return m_FallFlags.Count(); }

 private:
  void OnPortalEvent(int code, CAbsRace* race);
  void OnRaceStateChanged(int code, int value);
  void OnRaceStart();
  void ResetMeasurements();
  void BindRaceEvents();
  void ResizeFallFlags();
  void Detach();
  void StopUpdating();
  void DropVanishedRace();

  // The first local human participant, or null.
  CAbsVehicleData* LocalHuman() const;

  void TrackSkid(const KIV::GVector3& position);
  void TrackJump(const KIV::GVector3& position);
  void TrackMaxVelocity();
  void TrackWheelieStoppie(float dt);
  void TrackTimeInAir(float dt);
  void TrackDistance(float dt);
  void TrackRaceTime(float dt);
  void TrackFalls(const CAbsVehicleData* human);

  void OnCheckpointChallenge(CheckpointsCounter::CheckPointEventParams& params);
  void OnHoleshot(CAbsRace::VehicleEventParams& params);

  void FoldIntoCategory(const CObjectId& categoryId);
  void AddWeekendPlacing(const CObjectId& categoryId, int placing);
  // The track the race is run on (the empty name without a race or settings).
  CObjectId RaceTrack() const;
  bool IsOnline() const { return m_pRace != nullptr && m_pRace->IsOnlineRace(); }

  ZEPHStats::StatsContainer* m_pContainer = nullptr;
  CAbsRace* m_pRace = nullptr;
  CObjectId m_CategoryId;
  CObjectId m_GameModeId;
  bool m_bCareer = false;
  // The measured vehicle's physics state of the frame (valid inside Update).
  CZL_PhysicsComponent* m_pPhysics = nullptr;
  CZL_PlayComponent* m_pPlay = nullptr;
  // The skid in progress.
  bool m_bSliding = false;
  KIV::GVector3 m_vSkidStart;
  KIV::GVector3 m_vSkidEnd;
  // The jump in progress.
  bool m_bAirborne = false;
  bool m_bVoidJump = false;
  float m_fHighestClearance = 0.0f;
  KIV::GVector3 m_vTakeOff;
  KIV::GVector3 m_vLanding;
  float m_fLastRaceDistance = 0.0f;
  KIV::CGrowableArray<KIV::uint8> m_FallFlags;
  RegistryMethodHandler<RaceStatsObserver, CheckpointsCounter::CheckPointEventParams> m_CheckpointHandler;
  RegistryMethodHandler<RaceStatsObserver, CAbsRace::VehicleEventParams> m_HoleshotHandler;
};

#pragma once
// CZL_PhysicsComponent ("PhysicsComponent"): the race vehicle's simulated body as one of its
// components. A Physics::Vehicle that picks its tuning record from the tuning catalogue (player or
// standard files), keeps a working copy of it that the set-up, upgrade and realism settings modify,
// pushes that copy into the vehicle model, raises the vehicle's fall and respawn events, places and
// respawns the vehicle on the track and keeps the race-facing values (engine speed, rev band, drift,
// dazement) as reflected properties.
//
// Created by the race vehicle (or the online replica code) through the engine allocator; main thread
// only, no lock.
#include "genericlib/events/EventRegistry.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/physics/GameVehicleProperties.h"

class BoxSettings;
class CVehicleCfg;
class CZL_SampledSpline;
class CZL_SplineInfo;
class SettingEntry;

namespace PhysicsAnimators {
class DeformableSkeletonVehicleElement;
}
namespace Physics {
class Rider;
}
namespace CollisionLib {
class Terrain;
class TerrainFollower;
struct MaterialGroup;
}  // namespace CollisionLib

// One settings list of the vehicle configuration applied to a tuning record: its entries split into
// the group applied once when the record is built and the dynamic group re-applied every pass.
class CZL_TuningSettingsApplier {
 public:
  // Bound to the list (null: both groups empty).
  explicit CZL_TuningSettingsApplier(const BoxSettings* list);
  ~CZL_TuningSettingsApplier();
  CZL_TuningSettingsApplier(const CZL_TuningSettingsApplier&) = delete;
  CZL_TuningSettingsApplier& operator=(const CZL_TuningSettingsApplier&) = delete;

  // group 0: the static settings, group 1: the dynamic ones. Bind is true only when every entry binds.
  bool Bind(int group, GameVehicleProperties& record);
  void Reset(int group);
  void Apply(int group);
  // Asks for the lines that Reset and Apply of the group read first: each entry's setting and targets.
  void AskForLines(int group) const;
  int GetCount(int group) const { return m_groups[group].Count(); }

 private:
  KIV::CGrowableArray<SettingEntry*> m_groups[2];  // owned
};

class CZL_PhysicsComponent : public Physics::Vehicle, public GameObjectComponent {
 public:
  static constexpr KIV::uint16 kFlagHuman = 0x1;
  static constexpr KIV::uint16 kFlagAI = 0x2;
  // Set on every vehicle while the race plays its recording back; cleared when the race restarts.
  static constexpr KIV::uint16 kFlagReplayed = 0x20;
  static constexpr KIV::uint16 kFlagRemote = 0x2000;
  // Vehicles with any of these raise no fall or side events.
  static constexpr KIV::uint16 kNoEventsMask = 0x2048;
  static constexpr float kRespawnCountdownSeconds = 6.0f;

  CZL_PhysicsComponent(const CObjectId& physicsPropertiesId, bool wet);
  ~CZL_PhysicsComponent() override;

  // ---- Physics::Vehicle ----
  void OnRiderFallen() override;
  void OnSemiHighSide() override;
  void OnSemiLowSide() override;
  Physics::ConvexHullCollisionShapeProperties* CreateHullShapeProperties(
      const CObjectId& itemId, const KIV::GVector3& offset, const Physics::VehicleProperties& properties) override;
  // Back to the race-start state: off-track cleared, body reset, damage repaired, tuning reloaded,
  // rev band from the cockpit records, respawn event acquired.
  virtual void Reset();

  // ---- GameObjectComponent ----
  const KIV::uint64& GetClassID() const override { return GetComponentClassID(); }
  static const KIV::uint64& GetComponentClassID();

  // ---- set-up ----
  void SetConfig(CVehicleCfg* config);
  CVehicleCfg* GetConfig() const { return Config; }
  // A new follower of the terrain replaces the old one; every wheel follows the terrain too.
  void SetTerrain(CollisionLib::Terrain* terrain);
  void SetInputFilter(::InputFilter* filter);
  ::InputFilter* GetInputFilter() const { return m_inputFilter; }
  // Picks the player or the standard record (flag 0x2) and applies it.
  void LoadTuning(bool reload);
  // Reads the player's and the standard tuning of the catalog entry into the tuning catalogue (as
  // LoadTuning would find them) without applying either: a race load can tell a damaged one early.
  void ReadTuning();
  void ApplyCurrentProperties();
  // The settings again over the working record (realism options changed), then Configure.
  void ReapplySettings();
  // Pushes the working record into the vehicle model.
  void Configure();
  // The race set-up's measured wheel mounts, then Configure over them (nothing when none is taken);
  // answers how many were taken.
  int SetupWheelGeometry(const Physics::SuspensionGeometry* records, int count);
  void BuildCollisionShapes(const Physics::Vehicle::Properties& vehicleRecord);
  // The control bits 0x1 / 0x2 (each clears the other), the matching record applied.
  void SetControlFlags(KIV::uint16 flags);

  // ---- placement and respawn ----
  void SetStartPosition(const KIV::GVector3& position, const KIV::GVector3& direction);
  const KIV::GVector3& GetStartPosition() const { return m_startPosition; }
  const KIV::GVector3& GetStartDirection() const { return m_startDirection; }
  // The terrain height under point (+ the ground offset) into point.y; false when no ground was found.
  bool DropToGround(KIV::GVector3& point);
  // Places the vehicle on a free place of the spline near sample (defaults: the play component's).
  void RespawnAtSample(bool centreLine, int samplesAhead, const CZL_SplineInfo* sample,
                       const CZL_SampledSpline* spline);
  // The respawn entry: the armed push, the placement, observers, event and play component. The
  // answer is the play component's relocation on its spline (false without a play component).
  bool RespawnVehicleOnSpline(bool centreLine, int samplesAhead, const CZL_SplineInfo* sample,
                              const CZL_SampledSpline* spline);
  // Arms the synthetic impact of the next respawn on the damage component.
  void ArmRespawnPush(GameObjectComponent* damage, float factor);
  // Holds a resting vehicle against creeping (after the model's pre-step).
  void ApplyLowSpeedHold(float dt);
  // "Place": the owner's placement ahead, then the respawn speed.
  void Place();
  void SetGroundOffset(float offset) { m_groundOffset = offset; }
  float GetGroundOffset() const { return m_groundOffset; }

  // ---- per pass ----
  void UpdateOffTrackAndRevs();
  void UpdateTerrainFriction();
  // Asks for the lines of the settings that UpdateTerrainFriction applies again, ahead of it: the
  // simulation calls it for the next component while it updates one. Changes nothing.
  void AskForTerrainFrictionLines() const;
  void PreStepComponent(float dt);
  void PostStepComponent();

  // ---- queries ----
  // Side grip peak twice, then gravity x the longitudinal grip peak twice, of the AI tyre type.
  void GetTyreGripOnTerrain(float (&grip)[4], const CObjectId& terrainId) const;
  // The vehicle's maximum braking deceleration (m/s2) as its tuning stands: every brake at full
  // demand on the dry ground its tyre type grips by default; gravity when the tuning gives none (no
  // brakes, no tyres).
  float GetDecelerationCapacity() const;
  float GetSteeringWheelAngle() const;
  bool IsOffTrack() const { return m_offTrack; }
  const CZL_SplineInfo* GetOffTrackSample() const { return m_offTrackSample; }
  float GetEngineRpmFraction() const { return m_engineRpmFraction; }
  float GetRevBandLow() const { return m_revBandLow; }
  float GetRevBandHigh() const { return m_revBandHigh; }
  float GetEngineNoise() const { return m_engineNoise; }
  const char* GetAITyreType() const { return m_aiTyreType; }
  GameVehicleProperties* GetPlayerRecord() const { return m_playerRecord; }
  GameVehicleProperties* GetStandardRecord() const { return m_standardRecord; }
  GameVehicleProperties* GetSelectedRecord() const { return m_selectedRecord; }
  int GetApplierCount() const { return m_tuningSettingsAppliers.Count(); }
  CZL_TuningSettingsApplier* GetApplier(int i) const { return m_tuningSettingsAppliers[i]; }
  int GetPostRespawnSteps() const { return m_postRespawnSteps; }
  void SetPostRespawnSteps(int steps) { m_postRespawnSteps = steps; }
  Physics::VehicleElement* GetDriverElement() const { return m_driver; }
  // The element with the id "DeformableSkeletonVehicleElement" when it is the skeleton element.
  PhysicsAnimators::DeformableSkeletonVehicleElement* GetDeformableSkeleton() const { return m_deformableSkeleton; }

  // The reflected actions.
  void Activate() { AddToWorld(); }
  void Deactivate() { RemoveFromWorld(); }
  // The skeleton's dents to "DeformableSkeletonOffsets.txt" and back (a loaded skeleton only).
  void SaveDeformations();
  void LoadDeformations();

  // Sliding: not in reverse, beyond the minimum drift angle, faster than 1 m/s and not doing a
  // burnout (NaN comparisons do not hold).
  bool IsDrifting() const;

  static KIV::Metadata::Class* GetMetadata();

  // Reflected, in this order.
  KIV::int32 Index = 0;
  GameVehicleProperties CurrentProperties;
  float RespawnPosition = 0.0f;
  bool RespawnFromStartPosition = false;
  float RespawnSpeed = 0.0f;
  Physics::Rider* Rider = nullptr;
  CVehicleCfg* Config = nullptr;
  float EngineRpm = 0.0f;
  float EngineRpmOverRev = 0.0f;
  float m_driverDazement = 0.0f;
  float m_minCosDriftAngle = 0.0f;
  float m_cosDriftAngle = 0.0f;

 private:
  void RaiseVehicleEvent(EventRegistry::EventNode* node);
  void LookUpElements();
  void DestroyAppliers();
  // The play component's off-track test: either track distance below threshold.
  bool IsOutsideTrack(float threshold);
  void UpdateDriftCosine();
  // The armed push's synthetic collision: reported to the physics object and the damage side.
  void ReportRespawnImpact();
  // The AI tyre's name and its id, written together: the AI's grip asks for the id at every step.
  void SetAITyre(const char* name);

  KIV::CGrowableArray<CZL_TuningSettingsApplier*> m_tuningSettingsAppliers;  // owned
  ::InputFilter* m_inputFilter = nullptr;
  float m_currentCGPosition = 0.0f;
  float m_playerCGHeight = 0.0f;
  Physics::VehicleElement* m_driver = nullptr;
  PhysicsAnimators::DeformableSkeletonVehicleElement* m_deformableSkeleton = nullptr;
  Physics::VehicleElement* m_abs = nullptr;
  Physics::VehicleElement* m_tcs = nullptr;
  Physics::VehicleElement* m_esc = nullptr;
  Physics::VehicleElement* m_inputHandler = nullptr;
  Physics::VehicleElement* m_gfxSteeringWheel = nullptr;
  Physics::VehicleElement* m_tricks = nullptr;
  char m_aiTyreType[65] = {};
  CObjectId m_aiTyreId;  // written with m_aiTyreType by SetAITyre
  float m_revBandLow = -1.0f;
  float m_revBandHigh = -1.0f;
  float m_engineRpmFraction = 0.0f;
  float m_engineNoise = 0.0f;
  bool m_offTrack = false;
  const CZL_SplineInfo* m_offTrackSample = nullptr;
  KIV::GVector3 m_startPosition{0.0f, 0.0f, 0.0f};
  KIV::GVector3 m_startDirection{1.0f, 0.0f, 0.0f};
  float m_groundOffset = 0.0f;
  const CollisionLib::MaterialGroup* m_nonTerrainMaterials = nullptr;
  const CollisionLib::MaterialGroup* m_hardTerrains = nullptr;
  CollisionLib::TerrainFollower* m_terrainFollower = nullptr;  // owned
  EventRegistry::EventNode* m_respawnEvent = nullptr;
  EventRegistry::EventNode* m_fallEvent = nullptr;
  EventRegistry::EventNode* m_semiHighSideEvent = nullptr;
  EventRegistry::EventNode* m_semiLowSideEvent = nullptr;
  GameObjectComponent* m_pendingImpactTarget = nullptr;
  bool m_respawnPushArmed = false;
  float m_respawnPushFactor = 0.0f;
  int m_postRespawnSteps = 0;  // the physics steps left of the post-respawn protection
  // The catalogue's player and standard records of the catalog entry's tuning files.
  void FindTuningRecords(bool reload, GameVehicleProperties*& player, GameVehicleProperties*& standard) const;

  GameVehicleProperties* m_playerRecord = nullptr;    // the catalogue's
  GameVehicleProperties* m_standardRecord = nullptr;  // the catalogue's
  GameVehicleProperties* m_selectedRecord = nullptr;  // one of the two
};

#pragma once
// DamageComponent ("Damage"): the damage model of one race vehicle and an observer of its collisions.
// Each collision that passes the thresholds becomes a damage amount spread over the damage zones, a
// scratch on the graphics effects and the drive of the damageable parts, whose causes read the zones.
// At every physics step the component updates its parts, computes the overall damage evaluation,
// declares the vehicle wrecked when the evaluation passes the threshold, tells its observers and
// raises "Race/Damage" and "Race/Vehicle/Wreck".
//
// Main thread only: collisions arrive during the physics step, Update after it.
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"
#include "physics/reflection/VehicleObservers.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/damage/DamageComponentSettings.h"
#include "vehicle/damage/DamagePartsStamp.h"

class CZL_PhysicsComponent;
class CZL_XmlElement;
class DamageablePart;
class DamageEffect;
class GenericFunction;
namespace PhysicsAnimators {
class DeformableSkeletonVehicleElement;
}
namespace Physics {
class VehicleElement;
}

// The listeners of a damage model (co-driver, vehicle graphics, collision sounds).
class DamageObserver {
 public:
  virtual ~DamageObserver() = default;
  virtual void OnGlassBroken(const int& glass) = 0;
  virtual void OnLightBroken(const int& light) = 0;
  // A collision damaged the vehicle.
  virtual void OnDamage() = 0;
  // A collision or a fallen rider scratched it.
  virtual void OnScratch() = 0;
  // Damage values were reset, set from outside or loaded.
  virtual void OnDamageChanged() = 0;
  virtual void OnWreck() = 0;
};

// The vehicle is wrecked only through the damage evaluation; "Health" is saved with the state.
class WreckController {
 public:
  void SetSettings(const WreckControllerSettings* settings) { m_settings = settings; }
  // The per-collision test: never a wreck.
  bool OnCollision() const { return false; }
  static KIV::Metadata::Class* GetMetadata();

  const WreckControllerSettings* m_settings = nullptr;
  float Health = 1.0f;
  float m_wreckMultiplier = 1.0f;
};

class DamageComponent : public GameObjectComponent, public Physics::VehicleCollisionsObserver {
 public:
  static constexpr int kGlassCount = 6;
  static constexpr int kLightCount = 5;

  struct DamageEventParams {
    float m_fDamageQuote = 0.0f;
    static KIV::Metadata::Class* GetMetadata();
  };


  DamageComponent();
  ~DamageComponent() override;
  DamageComponent(const DamageComponent&) = delete;
  DamageComponent& operator=(const DamageComponent&) = delete;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  static const KIV::uint64& GetStaticClassID();
  // Each frame part's state, each collision part's, the scratch levels / 100, enabled, evaluation,
  // wrecked, technical problems, health. A read that runs out or fails changes nothing.
  void WriteState(NET::BitStream& stream) const override;
  void ReadState(NET::BitStream& stream) override;
  // WriteState into bytes: the room doubles from 512 bytes until the state fits; false (and `out`
  // empty) when it would not fit in `maxBytes`.
  bool WriteStateBytes(std::vector<KIV::uint8>& out, KIV::uint32 maxBytes) const;
  // The parts' share of WriteState encoded from the parts themselves, not from the kept bits.
  void WritePartsState(NET::BitStream& stream) const;
  // Bumped by the parts and their conditions at every change of what WriteState puts out for them;
  // the encoded parts are kept until it moves.
  void NoteStateChange() { ++m_partsStateChanges; }
  KIV::uint64* GetStateCounter() { return &m_partsStateChanges; }
  // True when the parts are unchanged since the stamp was taken; otherwise false, the stamp taken anew.
  bool PartsUnchangedSince(DamagePartsStamp& stamp) const;

  // ---- Physics::VehicleCollisionsObserver ----
  void OnCollision(const Physics::CollisionInfo& collision) override;

  // At every race start: collisions, the skeleton, the settings (first time only), reset, zone
  // boxes, observers told, events bound.
  void Init();
  // A new settings record (SetSettings) and the damageable parts, both read from one parse of the file.
  // A file giving a number that is not finite is refused: default settings, no parts (CheckSettingsFile).
  void LoadSettingsAndParts(const char* path);
  // What LoadSettingsAndParts would refuse in the file, naming the file and the value
  // ("\"data\\DamageComponentSettings.xml\" \"DamageablePart\" attribute \"weigth\" is not a finite
  // number"); "" when it refuses nothing (a file that cannot be read is not refused: defaults stand).
  // The components read the file at the race's start; the race load asks beforehand.
  static std::string CheckSettingsFile(const char* path = kDamageSettingsFile);
  // The damageable parts of an already parsed root element of the settings file.
  void LoadSettingsFrom(CZL_XmlElement* root);
  DamageEffect* CreateEffect(CZL_XmlElement* element);
  GenericFunction* CreateCondition(CZL_XmlElement* element);
  // Takes a settings record (owned from now on) and builds the runtime record from it.
  void SetSettings(DamageComponentSettings* settings);

  void Update(float timeStep);
  void NotifyObservers();
  void ResetDamage(bool restore);
  void RepairAll() { ResetDamage(true); }

  float GetPartDamage(const CObjectId& id) const;
  void SetPartDamage(const CObjectId& id, float value, bool restore);
  struct PartDamage {
    CObjectId id;
    float value;
  };
  void SetPartsDamage(const KIV::CGrowableArray<PartDamage>& entries, bool restore);
  float GetAverageDamage(const CObjectId& area) const;
  // The areas of the damageable parts, each once, in part order (frame parts first): the index of
  // one (-1 when no part names it) and its damage in percent (0 for an index out of range).
  int FindAreaIndex(const CObjectId& area) const;
  float GetAreaPercentage(int index) const;
  bool IsDamaged(float threshold) const;
  float GetDamageEvaluation() const { return DamageEvalutation; }
  bool IsEvaluationOverThreshold() const;
  // The physics vehicle's performance values the damage effects set, logged after a growth.
  void LogPerformance(CZL_PhysicsComponent& physics) const;

  void SetPerformanceDamagesMultiplier(float x);
  void SetImpulseMultiplier(float x);
  void SetGraphicsMultiplier(float x);
  void SetWreckMultiplier(float x);
  float GetPerformanceDamagesMultiplier() const { return PerformanceDamagesMultiplier; }
  float GetImpulseMultiplier() const { return ImpulseMultiplier; }
  float GetGraphicsMultiplier() const { return GraphicsMultiplier; }
  float GetWreckMultiplier() const { return WreckControllerRecord.m_wreckMultiplier; }

  void SkipNextUpdate() { m_skipNextUpdate = true; }
  void SetHasTechnicalProblems() { HasTechnicalProblems = true; }
  bool IsWrecked() const { return VehicleWrecked; }
  bool GetHasTechnicalProblems() const { return HasTechnicalProblems; }
  void SetWrecked(bool wrecked);
  // Set by the physics component with the respawn's synthetic collision; cleared by the next Update.
  void SetRespawning() { m_respawning = true; }
  bool IsRespawning() const { return m_respawning; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsInitialised() const { return m_initialised; }

  int FindScratchEffectIndex(const CObjectId& id) const;
  float GetScratchLevel(int index) const;
  DamageablePart* FindPart(const char16_t* key) const;
  DamageablePart* FindPart(const CObjectId& id) const;
  // The zone's index, or the zone count when the settings do not define it.
  int FindZoneIndex(const CObjectId& id) const;
  // 0 for a zone the settings do not define.
  float GetZoneIntensity(int zone) const;
  void SetGlassDamage(int glass, float level, bool notify);
  void SetLightBroken(int light, bool notify);
  float GetGlassDamage(int glass) const { return glass >= 0 && glass < kGlassCount ? GlassesBroken[glass] : 0.0f; }
  bool IsLightBroken(int light) const { return light >= 0 && light < kLightCount && LightsBroken[light]; }
  // The box of every zone from the vehicle's bounding box (again at the next Update while the
  // vehicle's model is not loaded).
  void ComputeZoneBoxes();
  // Every zone's box as its fractions of the vehicle's box [min, max] (what ComputeZoneBoxes does
  // with the box the physics object reports).
  void SizeZones(const KIV::GVector3& min, const KIV::GVector3& max);
  // Where a contact point counts for the zones: within the vehicle's box once the zones are sized
  // from it (the body's collision shell stands a margin outside the box, so a contact on the shell
  // counts for the zones of that face); the point itself before.
  KIV::GVector3 ZonePoint(const KIV::GVector3& contact) const;
  bool HasVehicleBox() const { return m_vehicleBoxSized; }
  const KIV::GVector3& GetVehicleBoxMin() const { return m_vehicleBoxMin; }
  const KIV::GVector3& GetVehicleBoxMax() const { return m_vehicleBoxMax; }

  // The glass and light indices of the tables (one past the end for a name not in them).
  static int FindGlassIndex(const CObjectId& id);
  static int FindLightIndex(const CObjectId& id);

  PublisherHelper<DamageObserver>& GetPublisher() { return m_observers; }
  const DamageComponentSettings* GetSettings() const { return Settings; }
  DamageDataManagement& GetDamageData() { return DamageData; }
  const KIV::CGrowableArray<DamageablePart*>& GetFrameParts() const { return FrameParts; }
  const KIV::CGrowableArray<DamageablePart*>& GetCollisionParts() const { return CollisionParts; }
  const KIV::CGrowableArray<CObjectId>& GetSkippedPartIds() const { return m_skippedPartIds; }
  const WreckController& GetWreckController() const { return WreckControllerRecord; }
  CZL_PhysicsComponent* GetPhysics() const;
  // The physics vehicle's deformable skeleton as it stands now (none without one).
  PhysicsAnimators::DeformableSkeletonVehicleElement* CurrentDeformableSkeleton() const;

  static KIV::Metadata::Class* GetMetadata();

 private:
  void AddScratches(const KIV::GVector3& point, float amount, const CollisionLib::Material* material);
  float SpeedRangeMultiplier(float deltaSpeed) const;
  void OnDamageChanged();
  // Calls visit(flag, tell) for every notification flag with the step that tells it, in the order
  // they are told: the one list both the quick check and the telling read.
  template <class Visit>
  void ForEachNotification(Visit&& visit);
  void ReleaseEvents();
  void DestroyParts();
  // The ids of the parts, frame parts first, made afresh when a list has changed since.
  const KIV::uint64* PartIds() const;
  bool DamagesEnabled() const;
  void ReadStateValues(NET::BitStream& stream);
  // True when the stamp still matches the parts (same change count, same part lists).
  bool PartsMatch(const DamagePartsStamp& stamp) const;
  DamagePartsStamp StampParts() const;
  // True when the kept bits still match the parts.
  bool PartsStateIsKept() const { return PartsMatch(m_keptStamp); }
  void KeepPartsState() const;
  // The fields after the parts' state: the scratch levels and the last five.
  void WriteTail(NET::BitStream& stream) const;
  // Whether the kept record was made from the kept parts' bits and the fields as they are now.
  bool RecordIsKept() const;
  void KeepRecord() const;
  // The kept record at the position, as TryWriteBits of it.
  bool WriteKeptRecord(NET::BitStream& stream) const;

 public:
  bool m_initialised = false;
  bool m_glassNotifications[kGlassCount] = {};
  bool m_lightNotifications[kLightCount] = {};
  bool m_damageNotification = false;
  bool m_scratchNotification = false;
  bool m_wreckNotification = false;
  bool m_respawning = false;
  DamageComponentSettings* Settings = nullptr;  // owned
  DamageDataManagement DamageData;
  float GlassesBroken[kGlassCount] = {};
  bool LightsBroken[kLightCount] = {};

 private:
  PublisherHelper<DamageObserver> m_observers{8};

 public:
  bool m_collisionHappened = false;
  float PerformanceDamagesMultiplier = 1.0f;
  float ImpulseMultiplier = 1.0f;
  float GraphicsMultiplier = 1.0f;
  bool m_skipNextUpdate = false;

 private:
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription;
  EventRegistry::EventNode* m_damageEvent = nullptr;

 public:
  KIV::CGrowableArray<DamageablePart*> FrameParts;      // owned, "DamageablePart"
  KIV::CGrowableArray<DamageablePart*> CollisionParts;  // owned, "CollisionDamageablePart"
  WreckController WreckControllerRecord;                // "WreckController"

 private:
  // The vehicle's skeleton element: its record's id names the part, its damage level is the part's.
  KIV::CGrowableArray<CObjectId> m_skippedPartIds;
  bool m_enabled = true;
  // The vehicle's box the zones were last sized from (only when it has a volume).
  bool m_vehicleBoxSized = false;
  KIV::GVector3 m_vehicleBoxMin{0.0f, 0.0f, 0.0f};
  KIV::GVector3 m_vehicleBoxMax{0.0f, 0.0f, 0.0f};

 public:
  float DamageEvalutation = 0.0f;
  bool VehicleWrecked = false;
  bool HasTechnicalProblems = false;

 private:
  EventRegistry::EventNode* m_wreckEvent = nullptr;

  // The parts' encoded state as of the stamp. Not reported when a part reports to another owner (its
  // changes would go unseen): then always encoded afresh.
  KIV::uint64 m_partsStateChanges = 1;
  // The parts' ids in one block, for the look-ups by id that run every step (most ask for an id
  // no part has): they read the block, not every part. Made for the lists as they stand (their
  // blocks and counts: parts are only ever added, or all freed with the component).
  struct PartIdBlock {
    const void* frameData = nullptr;
    const void* collisionData = nullptr;
    int frameCount = -1;
    int collisionCount = -1;
    std::vector<KIV::uint64> ids;
  };
  mutable PartIdBlock m_partIds;
  mutable std::vector<KIV::uint8> m_keptPartsBytes;
  mutable KIV::uint32 m_keptPartsBits = 0;
  mutable DamagePartsStamp m_keptStamp;
  // The change count the last record was written at. Parts that changed since then (a part's timer
  // running, say) mostly change again by the next record: they are written as they stand, and kept
  // encoded only once a record finds them as the one before it did.
  mutable KIV::uint64 m_partsChangesWritten = 0;
  // The whole record, the kept parts' bits then the tail, and the tail's fields it was made from;
  // not valid until made, nor after the parts' bits are kept afresh.
  struct KeptTail {
    std::vector<float> scratch;
    float evaluation = 0.0f;
    float health = 0.0f;
    bool enabled = false;
    bool wrecked = false;
    bool problems = false;
  };
  mutable std::vector<KIV::uint8> m_keptRecordBytes;
  mutable KIV::uint32 m_keptRecordBits = 0;
  mutable KeptTail m_keptTail;
  mutable bool m_keptRecordValid = false;
  // The kept record placed at the bit offset (in its byte) of its last write, which the same stream
  // layout repeats from step to step; made again for another offset or a record kept afresh.
  mutable std::vector<KIV::uint8> m_placedRecordBytes;
  mutable KIV::uint32 m_placedRecordShift = 0;
  mutable bool m_placedRecordValid = false;
  // The state a read saves to restore when the record is unusable: the buffer is made again only
  // when it must grow, and cleared for each read.
  std::vector<KIV::uint8> m_readBackupBytes;
};

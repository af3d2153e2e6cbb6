#pragma once
// DeformableSkeletonManager: the deformable track objects (fences) of a world. For each group of
// skinned substitutes in the world's collidable-object set, a DeformableSkeletonPool keeps one
// skeleton per substitute. When a vehicle hits a body of the pool's collision group, the pool lends
// an entry to the hit body, dents its skeleton at the contact and shows the substitute in place of
// the hit object; every physics step moves the lent skeletons towards rest, and an entry that has
// settled is given back (the hit object shows again). With every entry lent, the least deformed
// one is taken back for the new hit.
//
// The physics step only queues the changes of graphic objects; FlushGraphicCommands, once per race
// update, hands them to the objects in order. Queued commands hold the addresses of an entry's
// point and displacement arrays: entries never move between two Inits, and a pool flushes its
// queue before it rebuilds its entries.
//
// Everything runs on the thread that steps the physics.
#include <string>

#include "collidables/DeformableSkeleton.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "physics/reflection/VehicleObservers.h"

namespace KIV::Metadata {
class Class;
}
namespace Physics {
class Object;
class Vehicle;
}  // namespace Physics
class CDeformableCollidableObj3d;
class CDeformableCollidableObj3dManager;

class DeformableSkeletonPool {
 public:
  struct Settings {
    CObjectId Type;
    CObjectId CollisionBehaviourType;
    KIV::TString<char> SkeletonFileName;
    KIV::int32 DeformationIterations = 4;
    float DeformationResponseStrength = 1.0f;
    KIV::int32 AdjustingIterations = 1;  // read; each step relaxes once
    float AdjustingStrength = 1.0f;
    float DeactivationThreshold = 0.1f;
    float CollisionVelocityRedution = 0.0f;
    PhysicsAnimators::DeformableSkeleton::Settings SkeletonSettings;

    static KIV::Metadata::Class* GetMetadata();
  };

  struct SkeletonEntry {
    PhysicsAnimators::DeformableSkeleton m_skeleton;
    Physics::Object* m_owner = nullptr;  // the body the entry is lent to; null when free
    float m_totalDeformation = 0.0f;
    CDeformableCollidableObj3d* m_graphicObject = nullptr;  // not owned; may be null

    static KIV::Metadata::Class* GetMetadata();
  };

  struct GraphicCommand {
    enum Kind : KIV::int32 { kBind = 0, kSetDisplacements = 1 };
    Kind kind = kBind;
    CDeformableCollidableObj3d* target = nullptr;
    bool bind = false;
    CDeformableCollidableObj3d* source = nullptr;
    const KIV::CGrowableArray<KIV::GVector3>* points = nullptr;
    const KIV::CGrowableArray<PhysicsAnimators::DeformableSkeleton::Displacement>* displacements = nullptr;
    bool copyMaterials = false;
  };

  // The most joints a skinned substitute can take.
  static constexpr int kMaxJoints = 64;

  DeformableSkeletonPool();
  DeformableSkeletonPool(const DeformableSkeletonPool& other);
  DeformableSkeletonPool& operator=(const DeformableSkeletonPool& other);
  ~DeformableSkeletonPool();

  // n entries, each a copy of the pool's skeleton file with the pool's tuning; the lent entries are
  // given back (their unbinds run) first. False (no entries) when the file does not load.
  bool Init(const Settings* settings, int count);
  void ReleaseAll();
  // The substitute that draws entry index; its skin's bones are matched to the skeleton's points.
  void BindGraphicObject(int index, CDeformableCollidableObj3d* object);
  void OnCollision(const Physics::CollisionInfo& info);
  void Update();
  void FlushGraphicCommands();
  void QueueBind(CDeformableCollidableObj3d* object, bool bind, CDeformableCollidableObj3d* source,
                 const KIV::CGrowableArray<KIV::GVector3>* points,
                 const KIV::CGrowableArray<PhysicsAnimators::DeformableSkeleton::Displacement>* displacements,
                 bool copyMaterials);
  void QueueSetDisplacements(CDeformableCollidableObj3d* object,
                             const KIV::CGrowableArray<PhysicsAnimators::DeformableSkeleton::Displacement>* displacements);

  const Settings* GetSettings() const { return m_settings; }
  int GetEntryCount() const { return m_skeletons.Count(); }
  SkeletonEntry& GetEntry(int index) { return m_skeletons[index]; }
  const KIV::CGrowableArray<SkeletonEntry*>& GetActiveEntries() const { return m_activeSkeletons; }
  const KIV::CGrowableArray<GraphicCommand>& GetCommands() const { return m_commands; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<SkeletonEntry> m_skeletons;
  KIV::CGrowableArray<SkeletonEntry*> m_activeSkeletons;

 private:
  void FreeEntries();
  // Takes the entry off the active list (order kept) and frees it, queueing its unbind.
  void GiveBack(int activeIndex);

  const Settings* m_settings = nullptr;  // inside the manager's settings
  KIV::CGrowableArray<GraphicCommand> m_commands;
};

class DeformableSkeletonManager : public Physics::VehicleCollisionsObserver {
 public:
  struct Settings {
    KIV::CGrowableArray<DeformableSkeletonPool::Settings> Pool;
    static KIV::Metadata::Class* GetMetadata();
  };

  static constexpr const char* kSettingsFile = "Data\\Physics\\DeformableObjects.xml";

  DeformableSkeletonManager();
  ~DeformableSkeletonManager() override;
  DeformableSkeletonManager(const DeformableSkeletonManager&) = delete;
  DeformableSkeletonManager& operator=(const DeformableSkeletonManager&) = delete;

  // Reads the settings and builds a pool for each group of the world's deformable objects. False
  // (the manager unchanged) when the settings file cannot be read.
  bool Init(const char* settingsFile, CDeformableCollidableObj3dManager* deformableObjects);
  // The same from settings read already (copied); the source names them in the log.
  void Init(const Settings& settings, CDeformableCollidableObj3dManager* deformableObjects, const char* source);
  // Listens to the contacts of the vehicles' bodies (vehicles without a body are skipped).
  void SubscribeToVehicles(const KIV::CGrowableArray<Physics::Vehicle*>& vehicles);
  void OnCollision(const Physics::CollisionInfo& info) override;
  void Update();
  void FlushGraphicCommands();

  int GetPoolCount() const { return Pools.Count(); }
  DeformableSkeletonPool& GetPool(int index) { return Pools[index]; }
  KIV::uint64 GetPoolMask(int index) const { return PoolIndexMasks[index]; }
  const SubscriberHelper<Physics::VehicleCollisionsObserver>& GetSubscription() const { return m_subscription; }
  const Settings& GetSettings() const { return m_settings; }

  static const KIV::uint64& GetClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<DeformableSkeletonPool> Pools;
  KIV::CGrowableArray<KIV::uint64> PoolIndexMasks;
  Settings m_settings;  // "Settings"

 private:
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_subscription{this};
};

// The settings file read through the metadata reader into a new record (free it through its
// class's instancer), or null when it cannot be read.
DeformableSkeletonManager::Settings* ReadDeformableObjectsSettings(const char* fileName);
// Why the last read refused its file (a number that is not finite: a NaN dent reduction, whose pool the
// manager leaves out): "the deformable-object settings \"<path>\" are refused: \"<field path>\" is not a
// finite number"; "" after a read that did not refuse it.
const std::string& DeformableObjectsSettingsRefusal();

// Reads "DeformableSkeletonOffsets.txt" (working folder) into the skeleton: each point at its rest
// position plus the offsets of its line. True when every point's line was read; a missing or short
// file leaves the skeleton as it was.
bool ReadDeformableSkeletonOffsets(PhysicsAnimators::DeformableSkeleton& skeleton,
                                   const char* fileName = "DeformableSkeletonOffsets.txt");

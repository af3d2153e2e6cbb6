#pragma once
// BreakableObjectsProcessor: track objects that fall apart when a rider drives into them (fences).
// A breakable object is drawn whole by its own 3D object; its pieces are part objects prepared in
// advance, waiting 10000 below the track. One part group per breakable model holds several copies
// of the model's parts, so that several objects of the model can lie broken at once; when every
// copy is in use, the copy farthest from the followed rider is taken away and reused. The bodies
// of the parts come from one pool, claimed in blocks of one copy's size, round robin.
#include <map>

#include "collidables/CollidableObjectsProcessor.h"
#include "gamelib/raceelements/CollidableObjectRecords.h"

class CDeformableCollidableObj3dManager;

class BreakableObjectsProcessor : public CollidableObjectsPoolProcessor {
 public:
  struct TemplatePose {
    KIV::GVector3 position;
    KIV::GQuaternion rotation;
    KIV::GVector3 scale;
  };
  struct CopyEntry {
    float squaredDistance = 0.0f;
    KIV::GVector3 position;
    KIV::int32 copy = 0;
  };
  struct PartGroup {
    KIV::int32 copies = 0;
    KIV::int32 partsPerCopy = 0;
    KIV::int32 firstInstance = 0;
    KIV::int32 endInstance = 0;
    KIV::CGrowableArray<TemplatePose> templates;
    KIV::CGrowableArray<CopyEntry> copyList;
    KIV::CGrowableArray<int> order;  // the copy list by distance
    KIV::int32 breaks = 0;
  };
  // One group as the collidable-object set describes it: parts per copy and the part objects,
  // copy after copy.
  struct GroupDescription {
    KIV::int32 partsPerCopy = 0;
    KIV::int32 partObjects = 0;
  };

  // The groups of the set (its breakable part groups and morph groups).
  BreakableObjectsProcessor(const CDeformableCollidableObj3dManager& objectSet, const BreakableObjectsSettings& settings);
  BreakableObjectsProcessor(const KIV::CGrowableArray<GroupDescription>& groups, const BreakableObjectsSettings& settings);
  ~BreakableObjectsProcessor() override;

  const KIV::uint64& GetClassID() const override;
  void Initialize(Physics::World* world, ObjectTable& table, bool keepAll) override;
  void AddObject(CDeformableCollidableObj3d* object, ObjectTable& table) override;
  void Update(ObjectTable& table, const CZL_CurveFollower* follower) override;
  void Reset(ObjectTable& table) override;
  void Clear() override;
  void OnVehicleCollision(const Physics::CollisionInfo& collision, ObjectTable& table) override;
  bool AcceptsDynamicObjects() const override { return true; }
  bool ListensToVehicleCollisions() const override { return true; }

  void RestoreObjectsState(ObjectTable&) override {}
  void ApplyDynamicsState(ObjectTable&) override {}
  bool WriteDynamicsState(NET::BitStream&) override { return false; }
  bool ReadDynamicsState(NET::BitStream&) override { return false; }
  void WriteGraphicsState(NET::BitStream&) override {}
  void ReadGraphicsState(NET::BitStream&) override {}
  void InterpolateGraphicsState(NET::BitStream&, NET::BitStream&, float, bool, int, ObjectTable&) override {}
  void WriteObjectsState(NET::BitStream&) override {}
  void ReadObjectsState(NET::BitStream&) override {}
  float GetLookaheadDistance(float) override { return 0.0f; }

  // A breakable object of the track (its group index names its part group).
  void RegisterObject(CDeformableCollidableObj3d* object);
  // Breaks the object: its parts take its place as bodies of their own. The first pool slot used, or
  // -1 when the object's group has no copy of its parts.
  KIV::int32 Break(CDeformableCollidableObj3d* object, ObjectTable& table);
  KIV::int32 ChooseCopy(PartGroup& group, const KIV::GVector3& position);
  void SetUpPart(CDeformableCollidableObj3d* object, KIV::int32 slot, KIV::int32 partInstance, ObjectTable& table);

  static KIV::uint64 StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  static constexpr float kWaitingDepth = 10000.0f;

  const KIV::CGrowableArray<PartGroup>& GetGroups() const { return m_groups; }
  KIV::int32 GetMaxParts() const { return m_maxParts; }
  KIV::int32 GetNextSlot() const { return m_nextSlot; }
  bool IsInitialized() const { return m_initialized; }
  const BreakableObjectsSettings& GetPartSettings() const { return m_partSettings; }
  CDeformableCollidableObj3d* GetSlotGroupOwner(int block) const {
    return block >= 0 && block < m_slotOwners.Count() ? m_slotOwners[block] : nullptr;
  }

 private:
  void Build(const KIV::CGrowableArray<GroupDescription>& groups);
  void SetOwner(int block, CDeformableCollidableObj3d* owner);
  bool VehiclePosition(KIV::GVector3& out) const;

  bool m_initialized = false;
  KIV::CGrowableArray<PartGroup> m_groups;
  bool m_shapeClasses[kShapeClasses] = {};
  std::multimap<KIV::uint32, CDeformableCollidableObj3d*> m_registered;  // by group; a reference each
  KIV::CGrowableArray<CDeformableCollidableObj3d*> m_slotOwners;         // a reference each
  KIV::int32 m_maxParts = 0;
  KIV::int32 m_nextSlot = 0;
  BreakableObjectsSettings m_partSettings;
  bool m_loggedNoCopy = false;
};

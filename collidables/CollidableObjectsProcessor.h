#pragma once
// The processors of the collidable-object manager. A processor owns the physics bodies of one class
// of track objects; the pool processor keeps a fixed set of body slots and the list of object
// instances that compete for them. Driven by CollidableObjectManager; main thread, except
// SyncGraphics, which runs at the engine's synchronisation point.
#include "genericlib/CObjectId.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"
#include "physics/data/ObjectProperties.h"

class CDeformableCollidableObj3d;
class CGameWorld;
class CZL_CurveFollower;
namespace Physics {
class CollisionShape;
class Object;
class World;
struct CollisionInfo;
}  // namespace Physics
namespace NET {
class BitStream;
}
namespace KIV {
class CObject3d;
namespace Metadata {
class Class;
}
}  // namespace KIV

// The object table's order: identifiers compared as unsigned 64-bit numbers.
struct CollidableIdLess {
  bool operator()(const CObjectId& a, const CObjectId& b) const { return a.ToUInt64() < b.ToUInt64(); }
};
using CollidableObjectTable = KIV::MapArray<CObjectId, Physics::ObjectProperties, CollidableIdLess>;

// The identifier under which a collidable object's properties are kept (its 3D object's name).
CObjectId CollidableIdOf(const CDeformableCollidableObj3d& object);

// Shape classes of pooled shapes: 0 box, 1 hemisphere, 2 capsules, 3 cylinders, 4 cone, 5 mesh,
// 6 convex hull (never pooled).
int GetShapeClass(const Physics::ObjectProperties& properties);
bool UsesPooledShape(const Physics::ObjectProperties& properties);

class CollidableObjectsProcessor;

// One body of a processor: its pose, the body (owned) and the object bound to it (a reference held).
struct CollidablePoolSlot {
  CollidablePoolSlot() = default;
  CollidablePoolSlot(const CollidablePoolSlot&) = delete;
  CollidablePoolSlot& operator=(const CollidablePoolSlot&) = delete;
  CollidablePoolSlot(CollidablePoolSlot&& other) noexcept;
  CollidablePoolSlot& operator=(CollidablePoolSlot&& other) noexcept;
  ~CollidablePoolSlot();

  // Binds another object (a reference moves to it) and makes it the body's user object.
  void Bind(CDeformableCollidableObj3d* object, const KIV::GVector3& position, const KIV::GQuaternion& rotation,
            KIV::uint32 userValue);
  CObjectId GetId() const;
  // The body back at the slot's stored pose, at rest.
  void ResetBody();

  KIV::GVector3 position;
  KIV::GQuaternion rotation;
  Physics::Object* body = nullptr;
  CDeformableCollidableObj3d* object = nullptr;
  KIV::uint32 userValue = 0;

 private:
  void Release();
};

// Observer of a processor's slots; called only by processors whose notify flag is set.
class ProcessorObserver {
 public:
  virtual ~ProcessorObserver() = default;
  virtual void OnObjectBound(CollidablePoolSlot& slot) = 0;
  virtual void OnObjectReleased(CollidablePoolSlot& slot) = 0;
};

class CollidableObjectsProcessor {
 public:
  using PoolSlot = CollidablePoolSlot;
  using ObjectTable = CollidableObjectTable;
  static constexpr int kShapeClasses = 6;

  // Default shapes per pooled shape class, made once per slot and reused when a slot is rebound.
  class ShapeCache {
   public:
    ShapeCache() = default;
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;
    ~ShapeCache();
    void Fill(int count, int shapeClass, Physics::World* world);
    // The shape at slotIndex of the properties' class, or null when that class is not filled.
    Physics::CollisionShape* GetShape(int slotIndex, const Physics::ObjectProperties& properties) const;
    void CreateDefaultShape(int shapeClass);
    bool IsFilled(int shapeClass) const { return shapeClass >= 0 && shapeClass < kShapeClasses && m_filled[shapeClass]; }
    int GetCount(int shapeClass) const { return IsFilled(shapeClass) ? m_shapes[shapeClass].Count() : 0; }

   private:
    void Empty(int shapeClass);
    KIV::CGrowableArray<Physics::CollisionShape*> m_shapes[kShapeClasses];
    bool m_filled[kShapeClasses] = {};
    Physics::World* m_world = nullptr;
  };

  CollidableObjectsProcessor(const CObjectId& id, float minDim, float maxDim, KIV::uint64 behaviourType);
  CollidableObjectsProcessor(const CollidableObjectsProcessor&) = delete;
  CollidableObjectsProcessor& operator=(const CollidableObjectsProcessor&) = delete;
  virtual ~CollidableObjectsProcessor();

  virtual const KIV::uint64& GetClassID() const;
  virtual void Initialize(Physics::World* world, ObjectTable& table, bool keepAll);
  virtual void AddObject(CDeformableCollidableObj3d* object, ObjectTable& table) = 0;
  virtual void Update(ObjectTable& table, const CZL_CurveFollower* follower) = 0;
  virtual void Reset(ObjectTable& table) = 0;
  virtual void Clear();
  virtual void RestoreObjectsState(ObjectTable& table) = 0;
  virtual void ApplyDynamicsState(ObjectTable& table) = 0;
  virtual bool WriteDynamicsState(NET::BitStream& stream) = 0;
  virtual bool ReadDynamicsState(NET::BitStream& stream) = 0;
  virtual void WriteGraphicsState(NET::BitStream& stream) = 0;
  virtual void ReadGraphicsState(NET::BitStream& stream) = 0;
  virtual void InterpolateGraphicsState(NET::BitStream& a, NET::BitStream& b, float t, bool flag, int effect,
                                        ObjectTable& table) = 0;
  virtual void WriteObjectsState(NET::BitStream& stream) = 0;
  virtual void ReadObjectsState(NET::BitStream& stream) = 0;
  virtual void ClearPendingStates() {}
  virtual void ClearAllStates() {}
  // The reference distance of the race: the value of which the reference key is 4 minus.
  virtual float GetLookaheadDistance(float referenceDistance) { (void)referenceDistance; return 0.0f; }
  virtual bool AcceptsDynamicObjects() const = 0;
  virtual bool ListensToVehicleCollisions() const { return false; }
  virtual void OnVehicleCollision(const Physics::CollisionInfo& collision, ObjectTable& table) {
    (void)collision;
    (void)table;
  }
  virtual int GetInstanceCount() const { return 0; }
  virtual KIV::CObject3d* GetInstanceObject(int index) const { (void)index; return nullptr; }

  bool AcceptsDimension(float d) const { return m_minDim <= d && d < m_maxDim; }
  bool AcceptsBehaviour(KIV::uint64 mask) const { return m_behaviourType == 0 || (mask & m_behaviourType) != 0; }
  void Subscribe(SubscriberBase<ProcessorObserver>& subscription) { subscription.Subscribe(&m_observers); }

  void SetVehicleObject(void* gameObject) { m_vehicleObject = gameObject; }
  void* GetVehicleObject() const { return m_vehicleObject; }
  void SetNotify(bool notify) { m_notify = notify; }
  bool GetNotify() const { return m_notify; }
  void SetSkipSync(bool skip) { m_skipSync = skip; }
  bool GetSkipSync() const { return m_skipSync; }
  const CObjectId& GetId() const { return m_id; }
  Physics::World* GetWorld() const { return m_world; }
  const KIV::CGrowableArray<PoolSlot>& GetActiveObjects() const { return m_activeObjects; }
  KIV::CGrowableArray<PoolSlot>& GetActiveObjects() { return m_activeObjects; }
  const ShapeCache& GetShapeCache() const { return m_shapeCache; }
  // The sets that graphics synchronisation fills with the instance indices of moved slots.
  void RegisterChangeSet(KIV::CGrowableArray<KIV::uint32>* set) { m_changeSets.PushBack(set); }

  static KIV::uint64 StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  // Removes the slot's body from the world and deletes it; empties the list.
  void DestroySlots();
  template <class Call>
  void NotifyObservers(Call&& call) {
    if (m_notify) m_observers.Notify(call);
  }

  Physics::World* m_world = nullptr;
  void* m_vehicleObject = nullptr;
  ShapeCache m_shapeCache;
  KIV::CGrowableArray<PoolSlot> m_activeObjects;
  float m_minDim;
  float m_maxDim;
  KIV::uint64 m_behaviourType;
  bool m_notify = false;
  bool m_skipSync = false;
  CObjectId m_id;
  KIV::CGrowableArray<KIV::CGrowableArray<KIV::uint32>*> m_changeSets;  // not owned
  PublisherHelper<ProcessorObserver> m_observers;
};

// One object that competes for a pool slot.
struct CollidableObjectInstance {
  float Position = 0.0f;  // sort key
  CDeformableCollidableObj3d* object = nullptr;  // not owned: the manager's set keeps it
  KIV::uint32 InstanceIndex = 0;
  KIV::int32 CollidableObjectIndex = -1;
  void* state = nullptr;  // per-instance state of the dynamic processor; none here
  CObjectId GetID() const;
};

class CollidableObjectsPoolProcessor : public CollidableObjectsProcessor {
 public:
  using PoolSlot = CollidablePoolSlot;
  using ObjectInstance = CollidableObjectInstance;

  CollidableObjectsPoolProcessor(const CObjectId& id, KIV::int32 poolSize, float minDim, float maxDim,
                                 KIV::uint64 behaviourType);
  ~CollidableObjectsPoolProcessor() override;

  const KIV::uint64& GetClassID() const override;
  void Clear() override;
  int GetInstanceCount() const override { return m_elements.Count(); }
  KIV::CObject3d* GetInstanceObject(int index) const override;

  // Creates the body of one slot; nothing when the properties have no shape or the world gives no body.
  bool AddSlot(CDeformableCollidableObj3d* object, const Physics::ObjectProperties& properties, int slotIndex,
               KIV::uint32 userValue);
  // Copies the moved bodies' poses to their objects (world: the record bound to the manager).
  void SyncGraphics(CGameWorld* world);

  // The instance list: records in order of addition, an order array sorted by key.
  bool AppendInstance(const ObjectInstance& instance);
  ObjectInstance& InstanceAtPosition(int position) { return m_elements[m_order[position]]; }
  const ObjectInstance& InstanceAtPosition(int position) const { return m_elements[m_order[position]]; }
  ObjectInstance& InstanceByIndex(int index) { return m_elements[index]; }
  // Moves the instance at a sorted position up or down until its key lies between its neighbours'.
  void ResortInstance(int position);
  void BubbleSort(int first, int last);
  void MergeSort();
  void EmptyInstances();

  KIV::int32 GetPoolSize() const { return m_poolSize; }
  static KIV::uint64 StaticClassID();

 protected:
  // The body of a slot in line with an object's world matrix (scale, rotation, position).
  static void SplitMatrix(const CDeformableCollidableObj3d& object, KIV::GVector3& scale, KIV::GQuaternion& rotation,
                          KIV::GVector3& position);
  void BindShape(Physics::Object& body, const CDeformableCollidableObj3d& object,
                 const Physics::ObjectProperties& properties, int slotIndex, const KIV::GVector3& extents);

  KIV::CGrowableArray<ObjectInstance> m_elements;
  KIV::CGrowableArray<int> m_order;
  KIV::int32 m_poolSize;
  KIV::int32 m_configuredPoolSize;  // the settings' size: each binding starts from it
};

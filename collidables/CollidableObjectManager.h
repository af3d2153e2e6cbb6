#pragma once
// CollidableObjectManager: turns the 3D objects of a track world into collidable objects.
//
// As a world's collidable-object set (the game world holds one) it registers 3D objects as
// deformable collidable objects (plain objects, breakable groups and the instances of instancing
// models) and moves them; its deformable side (CDeformableCollidableObj3dManager) keeps the lists,
// the groups and the per-frame update.
//
// As the manager of a physics world (made by the race's physics simulation with the world, the race
// record and the online flag) it reads "Data/Physics/CollidableObjects.xml", owns the processors
// that give the set's objects physics bodies near the followed vehicle, routes every object to the
// first processor that takes it when a set is bound, updates the processors once per physics step,
// forwards vehicle collisions and replay states to them and copies the bodies' poses to the objects
// at the engine's synchronisation point. The object table (physics templates and every object's
// properties, with the shapes) is shared by all such managers and emptied when the last one goes.
#include "collidables/CollidableObjectsProcessor.h"
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/splines/CurveFollower.h"

namespace KIV {
class CMesh;
class CObject3d;
class CRenderDevice;
}  // namespace KIV
namespace Physics {
class Vehicle;
class World;
}  // namespace Physics

class CDeformableCollidableObj3d;
namespace PhysicsAnimators {
class DeformableManager;
}
class CGameWorld;
class CZL_PlayManager;
class CollidableObjectPropertyArray;
class CollidableObjectManager;

// What the physics world's manager needs of its race: the play manager (spline 0 is the main track
// spline, its link table the followers' user data) and whether every object keeps a body.
struct CollidableRaceRecord {
  CZL_PlayManager* playManager = nullptr;
  bool keepAllObjects = false;
};

// Told when a manager goes away (the thread sync forgets it).
class CollidableObjectManagerLifecycleObserver {
 public:
  virtual ~CollidableObjectManagerLifecycleObserver() = default;
  virtual void OnManagerDestroyed(CollidableObjectManager& manager) = 0;
};

class CollidableObjectManager : public CDeformableCollidableObj3dManager, public Physics::VehicleCollisionsObserver {
 public:
  // The class-wide object table.
  struct CollidableObjectProperties {
    // The entries' collision shapes are the table's: a table that goes frees those still held (the
    // program ending with a race still built goes before its managers).
    CollidableObjectProperties() = default;
    CollidableObjectProperties(const CollidableObjectProperties&) = delete;
    CollidableObjectProperties& operator=(const CollidableObjectProperties&) = delete;
    ~CollidableObjectProperties();
    // Deletes every entry's shape (the entries stay, without one).
    void FreeShapes();
    CollidableObjectTable PropertyMap;
    static KIV::Metadata::Class* GetMetadata();
  };

  static constexpr const char* kRegistryName = "Physics.CollidableObjectManager";
  static constexpr const char* kInitializedEvent = "Physics/CollidableObjectManager/Initialized";

  // A collidable-object set only (no processors, no settings).
  CollidableObjectManager() = default;
  // A physics world's manager: loads the settings and makes the processors.
  CollidableObjectManager(Physics::World* world, const CollidableRaceRecord& race, bool online);
  ~CollidableObjectManager() override;

  void SetVehicle(Physics::Vehicle* vehicle);
  void SetReferenceFollower(const CZL_CurveFollower* follower) { m_pReferenceFollower = follower; }
  // The target, the point round which objects get bodies: kept on the tracked vehicle (attaching
  // places it there at once), or placed anew at a point / moved towards it along the main spline.
  bool IsTargetAttachedToVehicle() const { return m_bFollowVehicle; }
  void SetTargetAttachedToVehicle(bool attached);
  void PlaceTargetAt(const KIV::GVector3& point);
  void MoveTargetTo(const KIV::GVector3& point);
  // Routes the objects of the world's set to the processors (staticOnly: only static, non-trigger,
  // non-kinematic objects get bodies), initialises the processors and raises the initialised event.
  void BindObjects(CGameWorld* world, bool staticOnly);
  // True when the object stands farther from the track than the settings allow.
  bool IsFarFromTrack(const CDeformableCollidableObj3d& object) const;
  // The set's per-frame update (CDeformableCollidableObj3dManager) and the physics step's.
  using CDeformableCollidableObj3dManager::Update;
  void Update();
  // Also the reflected action "Reset".
  void Reset();
  void OnCollision(const Physics::CollisionInfo& collision) override { OnVehicleCollision(collision); }
  void OnVehicleCollision(const Physics::CollisionInfo& collision);
  void SyncGraphics();
  bool SubscribeToProcessor(SubscriberBase<ProcessorObserver>& subscription, const CObjectId& processorId);
  void SubscribeToNotifyingProcessors(SubscriberBase<ProcessorObserver>& subscription);
  void SubscribeLifecycle(SubscriberBase<CollidableObjectManagerLifecycleObserver>& subscription) {
    subscription.Subscribe(&m_lifecyclePublisher);
  }

  // Replay and synchronisation states, forwarded to every processor in order.
  bool WriteDynamicsState(NET::BitStream& stream);
  bool ReadDynamicsState(NET::BitStream& stream);
  void WriteGraphicsState(NET::BitStream& stream);
  void ReadGraphicsState(NET::BitStream& stream);
  void InterpolateGraphicsState(NET::BitStream& a, NET::BitStream& b, float t, bool flag, int effect);
  void WriteObjectsState(NET::BitStream& stream);
  void ReadObjectsState(NET::BitStream& stream, bool keepFollower);
  void ClearPendingStates();
  void ClearAllStates();

  // The physics properties of an object's 3D object, read over properties (the default record).
  void ReadObjectProperties(Physics::ObjectProperties& properties, const CDeformableCollidableObj3d& object) const;
  // The shape of the object's table entry when it has none yet.
  void CreateCollisionShape(const CDeformableCollidableObj3d& object);
  static void FillMeshShape(const KIV::CMesh* mesh, const KIV::GVector3& origin,
                            Physics::MeshCollisionShapeProperties& meshProperties);
  static void CollectHullVertices(const KIV::CMesh* mesh, const KIV::GVector3& centre,
                                  KIV::CGrowableArray<KIV::GVector3>& vertices);
  // Whether the mask is a cloth pole's (shares a bit with a type of the loaded cloth dictionary).
  static bool IsClothBehaviour(KIV::uint64 mask);
  // The breakable processor of a set that has part groups, with every part added; null without
  // groups (or when the bound vehicle runs in another world).
  CollidableObjectsProcessor* CreateBreakableProcessor(CollidableObjectManager& objectSet);

  static CollidableObjectProperties& GetObjectTable();
  const CollidableObjectProperties& GetCollidableObjectProperties() const { return GetObjectTable(); }
  // The categories looked up on first use are kept for the rest of the run; a new run (a test)
  // forgets them.
  static void ForgetCategoryLookups();

  const KIV::CGrowableArray<CollidableObjectsProcessor*>& GetProcessors() const { return m_processors; }
  int GetConfiguredProcessorCount() const { return static_cast<int>(m_uiConfiguredProcessors); }
  float GetFixedObjectsMinDistance() const { return m_fFixedObjectsMinDistance; }
  KIV::int32 GetFixedObjectsSamplesRange() const { return m_iFixedObjectsSamplesRange; }
  const CZL_CurveFollower& GetFollower() const { return m_follower; }
  CGameWorld* GetBoundWorld() const { return m_pBoundWorld; }
  Physics::World* GetWorld() const { return m_pWorld; }
  bool IsPhysicsManager() const { return m_bPhysics; }
  // The shader dents of the tracked vehicle's hits; made with the settings (physics managers only).
  PhysicsAnimators::DeformableManager* GetDeformableManager() const { return m_deformableManager; }

  static KIV::Metadata::Class* GetMetadata();

  static constexpr KIV::uint32 kNoLimit = 0xFFFFFFFFu;
  static constexpr KIV::uint32 kTriggerFlags = 0x40000000u;

  // Registers one 3D object (the pieces under a breakable trigger come with their trigger). False
  // when nothing could be made of it.
  bool RegisterObject3d(KIV::CRenderDevice* device, KIV::CObject3d* object);
  // The deformable object of a plain 3D object (its controller's when it has one), with a
  // reference for the caller; null when it cannot be made.
  CDeformableCollidableObj3d* GetOrCreateDeformable(KIV::CObject3d* object, KIV::uint32 flags);
  // The deformable objects of an instancing model, one per instance up to the limit: the first is
  // returned (with a reference), the others are appended to the out list (with a reference each).
  CDeformableCollidableObj3d* AddDeformableObject(KIV::CRenderDevice* device, KIV::CObject3d* model, KIV::uint32 limit,
                                                  KIV::CGrowableArray<CDeformableCollidableObj3d*>& out,
                                                  KIV::CObject3d* parentModel, KIV::uint32 flags);
  // Moves the deformable object of a listed 3D object; false (and a warning) for an object that is
  // not listed.
  bool SetTransform(const KIV::CObject3d* object, const KIV::GMatrix& matrix);
  // Every listed object back to its initial transform, scaled.
  void ResetAllTransforms();
  // Releases every listed, queued and updated object, the groups' members and the pending removals.
  void Clear();
  // Lists a deformable object made elsewhere (a reference is added; once).
  bool Register(CDeformableCollidableObj3d* object) { return AddObject(object); }
  // Whether an object of the 3D object is listed.
  bool IsRegistered(const KIV::CObject3d* object) const;

 private:
  // Adds the trigger's children (its collision shape excepted) to its group; answers how many.
  int RegisterPieces(KIV::CObject3d* root, KIV::int32 group);
  void Append(CDeformableCollidableObj3d* object);

  void LoadSettings();
  const CZL_SampledSpline* MainSpline() const;
  const CZL_SplineLinkTable* SplineUserData() const;
  void ResetFollower();
  Physics::ObjectProperties DefaultProperties() const;
  // The routing of one object of the bound set (step 6 of the binding).
  void BindObject(CDeformableCollidableObj3d* object, const Physics::ObjectProperties& defaults, bool staticOnly);
  void DeleteProcessorsFrom(int first);

  bool m_bPhysics = false;  // made as a physics world's manager
  bool m_bOnline = false;
  bool m_bFollowVehicle = true;
  PhysicsAnimators::DeformableManager* m_deformableManager = nullptr;  // owned
  KIV::CGrowableArray<CollidableObjectsProcessor*> m_processors;          // owned, in creation order
  KIV::CGrowableArray<CollidableObjectsProcessor*> m_collisionListeners;  // not owned
  CollidableRaceRecord m_RaceContext;
  Physics::Vehicle* m_pVehicle = nullptr;
  CZL_CurveFollower m_follower;
  const CZL_CurveFollower* m_pReferenceFollower = nullptr;
  Physics::World* m_pWorld = nullptr;
  CGameWorld* m_pBoundWorld = nullptr;
  PublisherHelper<CollidableObjectManagerLifecycleObserver> m_lifecyclePublisher{8};
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription{this};
  EventRegistry::EventNode* m_initializedEvent = nullptr;
  KIV::uint32 m_uiConfiguredProcessors = 0;
  KIV::int32 m_iFixedObjectsSamplesRange = 0;
  float m_fFixedObjectsMinDistance = 0.0f;
};

// The physics world's side of CollidableObjectManager: settings, processors, binding, the per-step
// work and the state forwarding.
#include <bit>
#include <cmath>
#include <utility>

#include "collidables/BreakableObjectsProcessor.h"
#include "collidables/CollidableMath.h"
#include "collidables/CollidableObjectManager.h"
#include "collidables/DeformableSkeletonVehicleElement.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/raceelements/CollidableObjectRecords.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/CachedCast.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/GVariant.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/RenderObjects.h"
#include "net/BitStream.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/Terrain.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"

using collidables_math::Extents;
using collidables_math::Sub;
using collidables_math::WorldBoxCentre;

namespace {

KIV::LogContext g_collidablesLog("/GAME/Physics/Collidables");

// Managers of physics worlds alive: the shared table is emptied when the last one goes.
int g_tableUsers = 0;

// Sets the material from its id, with the "default" entry as fallback; the pointer stays null if
// the catalogue has neither. Friction and restitution are overwritten only when the world has a
// material table and the index lies inside it, otherwise the values already in the record stand.
void ResolveMaterial(Physics::ObjectProperties& properties, const Physics::World* world) {
  const CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  const CollisionLib::Material* material = catalog->FindMaterial(properties.materialId);
  if (material == nullptr) material = catalog->FindMaterial(CObjectId("default"));
  properties.material = material;
  const Physics::MaterialPhysicsProperties* table = world != nullptr ? world->GetMaterialPhysics() : nullptr;
  if (material != nullptr && table != nullptr && material->index < KIV::uint32(Physics::ResourceManager::kTableSize)) {
    properties.friction = table[material->index].friction;
    properties.restitution = table[material->index].restitution;
  }
}

bool HasAny(KIV::uint64 mask, KIV::uint64 bits) { return (mask & bits) != 0; }

}  // namespace

// Friend of nothing: the material look-up is shared with the property reader.
void CollidablesResolveMaterial(Physics::ObjectProperties& properties, const Physics::World* world) {
  ResolveMaterial(properties, world);
}

CollidableObjectManager::CollidableObjectProperties::~CollidableObjectProperties() { FreeShapes(); }

// Clearing each pointer after the delete makes a second call harmless: the last manager calls
// this, and the table's destructor calls it again when the program ends.
void CollidableObjectManager::CollidableObjectProperties::FreeShapes() {
  for (auto& e : PropertyMap) {
    if (e.value.shape != nullptr) MemDelete(e.value.shape);
    e.value.shape = nullptr;
  }
}

CollidableObjectManager::CollidableObjectProperties& CollidableObjectManager::GetObjectTable() {
  // Built on the first call and shared by all callers until the program ends.
  static CollidableObjectProperties s_table;
  return s_table;
}

CollidableObjectManager::CollidableObjectManager(Physics::World* world, const CollidableRaceRecord& race, bool online)
    : m_bPhysics(true), m_bOnline(online), m_RaceContext(race), m_pWorld(world) {
  ++g_tableUsers;
  LoadSettings();
  // Taken after LoadSettings has filled the list. This count is the border between the processors
  // made from the settings, which survive a new binding, and those appended later, which do not.
  m_uiConfiguredProcessors = static_cast<KIV::uint32>(m_processors.Count());
  m_collisionListeners.Reserve(m_processors.Count());
  KIV::MetadataRegistry::AddEntry(kRegistryName, this, GetMetadata());
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_initializedEvent, kInitializedEvent);
}

CollidableObjectManager::~CollidableObjectManager() {
  // A manager made as a plain object set never joined the registry or the table's user count, so
  // it must not undo either.
  if (!m_bPhysics) return;
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(kRegistryName);
  // The name may by now belong to another manager, so the entry is removed only if it still points
  // here.
  if (entry != nullptr && entry->m_pObject == this) KIV::MetadataRegistry::RemoveEntry(kRegistryName);
  // Observers are told while the processors still exist, so they can let go of them first.
  m_lifecyclePublisher.Notify([&](CollidableObjectManagerLifecycleObserver& o) { o.OnManagerDestroyed(*this); });
  // The processors' bodies go before the shapes they use.
  DeleteProcessorsFrom(0);
  m_processors.Free();
  m_collisionListeners.Free();
  if (--g_tableUsers == 0) {
    // The shapes are reached through the entries, so they have to be deleted before the map is
    // cleared.
    GetObjectTable().FreeShapes();
    GetObjectTable().PropertyMap.Clear();
  }
  MemDelete(m_deformableManager);
  m_deformableManager = nullptr;
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_initializedEvent, nullptr);
  m_collisionSubscription.UnsubscribeAll();
}

// Runs backwards so that erasing an entry does not shift those still to be visited. With 5
// processors and first = 3 it deletes index 4, then 3.
void CollidableObjectManager::DeleteProcessorsFrom(int first) {
  for (int i = m_processors.Count() - 1; i >= first; --i) {
    // The listener list does not own its processors; the entry is taken out before the delete, or
    // it would dangle.
    const int listed = m_collisionListeners.Find(m_processors[i]);
    if (listed >= 0) m_collisionListeners.EraseAt(listed);
    MemDelete(m_processors[i]);
    m_processors.EraseAt(i);
  }
}

const CZL_SampledSpline* CollidableObjectManager::MainSpline() const {
  return m_RaceContext.playManager != nullptr ? m_RaceContext.playManager->GetSpline(0) : nullptr;
}

const CZL_SplineLinkTable* CollidableObjectManager::SplineUserData() const {
  return m_RaceContext.playManager != nullptr ? m_RaceContext.playManager->GetSplinePackage() : nullptr;
}

void CollidableObjectManager::LoadSettings() {
  // Processors that are already there mean the settings were read before, so only a lacking
  // deformable manager is made.
  if (!m_processors.IsEmpty()) {
    if (m_deformableManager == nullptr) m_deformableManager = MemNew<PhysicsAnimators::DeformableManager>();
    return;
  }
  CollidableObjectPropertyArray* settings = ReadCollidableObjectsFile();
  if (settings == nullptr) {
    g_collidablesLog.Warning("no collidable-object settings: no processor, no template");
    // Without its settings the deformable manager has thresholds of 0: it adds no dent.
    if (m_deformableManager == nullptr) m_deformableManager = MemNew<PhysicsAnimators::DeformableManager>();
    return;
  }
  for (CollidableProcessorParameters* parameters : settings->processorParameters) {
    if (parameters == nullptr) continue;
    // The pool size is the one value that depends on the online flag; the id, size range and
    // behaviour mask are the same in both modes.
    CollidableObjectsProcessor* processor = parameters->CreateProcessor(
        MainSpline(), SplineUserData(), parameters->Id, m_bOnline ? parameters->onlinePoolSize : parameters->poolSize,
        parameters->minDim, parameters->maxDim, parameters->behaviourType);
    // A processor that cannot be made is left out rather than kept as a null entry.
    if (processor == nullptr) continue;
    if (!m_processors.PushBack(processor)) {
      // The list did not take the processor, so nothing else would delete it.
      MemDelete(processor);
      continue;
    }
    processor->SetNotify(parameters->notify);
    processor->SetSkipSync(parameters->skipSync);
    if (processor->ListensToVehicleCollisions()) m_collisionListeners.PushBack(processor);
  }
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  // Only an empty table is filled. A second manager alive at the same time uses the first one's
  // templates, including the friction and restitution resolved against the first one's world.
  if (table.IsEmpty()) {
    for (Physics::ObjectProperties& properties : settings->collidableObject) {
      ResolveMaterial(properties, m_pWorld);
      // The id is copied out beforehand because the record it belongs to is moved in the same
      // call.
      const CObjectId id = properties.id;
      table.InsertOrAssign(id, std::move(properties));
    }
  }
  m_iFixedObjectsSamplesRange = settings->collidableObjectsSettings.fixedObjectsSettings.fixedObjectsSamplesRange;
  m_fFixedObjectsMinDistance = settings->collidableObjectsSettings.fixedObjectsSettings.fixedObjectsMinDistance;
  if (m_deformableManager == nullptr) {
    m_deformableManager = MemNew<PhysicsAnimators::DeformableManager>(settings->deformableManagerSettings);
  }
  // The settings are released last: the loops and the deformable manager above still read from
  // them.
  DeleteCollidableObjectsFile(settings);
}

void CollidableObjectManager::ResetFollower() {
  // Without a vehicle, its physics object or a spline with samples, the follower keeps its
  // previous place.
  if (m_pVehicle == nullptr || m_pVehicle->GetPhysicsObject() == nullptr) return;
  KIV::GVector3 position;
  KIV::GQuaternion rotation;
  m_pVehicle->GetPhysicsObject()->GetTransform(position, rotation);
  const CZL_SampledSpline* spline = MainSpline();
  if (spline == nullptr || spline->SampleCount == 0) return;
  m_follower.Attach(spline, SplineUserData(), position);
}

void CollidableObjectManager::SetTargetAttachedToVehicle(bool attached) {
  m_bFollowVehicle = attached;
  if (attached) ResetFollower();
}

void CollidableObjectManager::PlaceTargetAt(const KIV::GVector3& point) {
  const CZL_SampledSpline* spline = MainSpline();
  if (spline == nullptr || spline->SampleCount == 0) return;
  m_follower.Attach(spline, SplineUserData(), point);
}

void CollidableObjectManager::MoveTargetTo(const KIV::GVector3& point) {
  // A follower that was never attached has nothing to move along, so the first move places it
  // instead.
  if (m_follower.GetSpline() == nullptr) {
    PlaceTargetAt(point);
    return;
  }
  m_follower.Update(point, 10);
}

void CollidableObjectManager::SetVehicle(Physics::Vehicle* vehicle) {
  // Stored before the follower is reset, because ResetFollower takes the position from m_pVehicle.
  m_pVehicle = vehicle;
  if (m_bFollowVehicle) ResetFollower();
  // The vehicle model stands for its game object: the processors keep it for their own use.
  for (CollidableObjectsProcessor* processor : m_processors) processor->SetVehicleObject(vehicle);
}

Physics::ObjectProperties CollidableObjectManager::DefaultProperties() const {
  Physics::ObjectProperties defaults;
  const Physics::ObjectProperties* template0 = GetObjectTable().PropertyMap.Find(CObjectId("default"));
  if (template0 != nullptr) {
    defaults = *template0;
    // The copied record would otherwise share the template's shape. The table deletes shapes entry
    // by entry, so two entries with one pointer would delete it twice.
    defaults.shape = nullptr;
  }
  return defaults;
}

// Replaces the previous binding. The order matters: old processors go first, the breakable one is
// made before the objects are routed, and Initialize runs only once the processors have received
// their objects.
void CollidableObjectManager::BindObjects(CGameWorld* world, bool staticOnly) {
  // 1. The processors of the previous binding go; the configured ones are cleared.
  for (CollidableObjectsProcessor* processor : m_processors) processor->Clear();
  DeleteProcessorsFrom(static_cast<int>(m_uiConfiguredProcessors));
  m_collisionListeners.Clear();
  // 2-3.
  m_pBoundWorld = world;
  const Physics::ObjectProperties defaults = DefaultProperties();
  // Counted before the breakable processor is appended, so that the next binding finds it beyond
  // this border and deletes it.
  m_uiConfiguredProcessors = static_cast<KIV::uint32>(m_processors.Count());
  BreakableObjectsProcessor* breakable = nullptr;
  if (world != nullptr) {
    // The cast holds because CreateBreakableProcessor returns either a BreakableObjectsProcessor
    // or null.
    breakable = static_cast<BreakableObjectsProcessor*>(CreateBreakableProcessor(world->GetCollidableObjects()));
  }
  // 4.
  if (!m_collisionListeners.IsEmpty() && !m_collisionSubscription.IsSubscribed() && m_pVehicle != nullptr) {
    // Reached only while not yet subscribed, so binding again does not subscribe a second time.
    m_pVehicle->SubscribeObjectObserver(m_collisionSubscription);
  }
  // 5.
  if (m_pWorld != nullptr) m_pWorld->SetOptions(m_pWorld->GetOptions() | 0x80u);
  // 6.
  if (world != nullptr) {
    const KIV::CGrowableArray<CDeformableCollidableObj3d*>& objects = world->GetCollidableObjects().GetObjects();
    for (int i = 0; i < objects.Count(); ++i) {
      CDeformableCollidableObj3d* object = objects[i];
      // A trigger is made known to the breakable processor and then still goes through the
      // ordinary routing below.
      if (breakable != nullptr && object != nullptr && HasPhyTriggerProperty(object->GetObject3d())) {
        breakable->RegisterObject(object);
      }
      BindObject(object, defaults, staticOnly);
    }
  }
  // 7.
  if (m_deformableManager != nullptr) m_deformableManager->AttachToVehicle(m_pVehicle);
  // 8-9.
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  // The breakable processor, if made, is in this list too and is initialised with the others.
  for (CollidableObjectsProcessor* processor : m_processors) {
    processor->Initialize(m_pWorld, table, m_RaceContext.keepAllObjects);
  }
  // Fired last, so that its receivers find the processors initialised.
  if (m_initializedEvent != nullptr) m_initializedEvent->Fire(nullptr, nullptr);
}

CollidableObjectsProcessor* CollidableObjectManager::CreateBreakableProcessor(CollidableObjectManager& objectSet) {
  // A vehicle that has no world yet does not prevent the processor; only one in a different world
  // does.
  if (m_pVehicle != nullptr && m_pVehicle->GetWorld() != nullptr && m_pVehicle->GetWorld() != m_pWorld) return nullptr;
  if (objectSet.GetGroupCount() == 0) return nullptr;
  CollidableObjectPropertyArray* settings = ReadCollidableObjectsFile();
  // Copied by value because the file's data is deleted on the next line. If the file could not be
  // read, the built-in defaults serve.
  const BreakableObjectsSettings partSettings =
      settings != nullptr ? settings->breakableObjectsSettings : BreakableObjectsSettings();
  DeleteCollidableObjectsFile(settings);
  auto* processor = MemNew<BreakableObjectsProcessor>(objectSet, partSettings);
  if (processor == nullptr) return nullptr;
  processor->SetVehicleObject(m_pVehicle);
  if (!m_processors.PushBack(processor)) {
    MemDelete(processor);
    return nullptr;
  }
  m_collisionListeners.PushBack(processor);
  const Physics::ObjectProperties defaults = DefaultProperties();
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  for (int g = 0; g < objectSet.GetGroupCount(); ++g) {
    const DeformableGroupRecord* group = objectSet.GetGroup(g);
    const int count = group != nullptr ? group->m_pieceCount : 0;
    // Groups without a piece count have no sets of pieces. The test also keeps the division below
    // from dividing by zero.
    if (count <= 0) continue;
    // The integer division keeps whole sets only: with 4 pieces per set and 10 members, 4 * (10 /
    // 4) gives 8, and the last two members are not added.
    const int parts = count * (group->m_members.Count() / count);
    for (int i = 0; i < parts; ++i) {
      CDeformableCollidableObj3d* part = group->m_members[i];
      if (part == nullptr) continue;
      const CObjectId id = CollidableIdOf(*part);
      // Parts with the same id share one entry; the first of them supplies the properties.
      if (table.Find(id) == nullptr) {
        Physics::ObjectProperties properties = defaults;
        properties.id = id;
        ReadObjectProperties(properties, *part);
        table.InsertOrAssign(id, std::move(properties));
      }
      // Called for existing entries as well, since one that came from the settings may not have a
      // shape yet.
      CreateCollisionShape(*part);
      processor->AddObject(part, table);
    }
  }
  return processor;
}

// Decides whether one object takes part and which processor gets it. Objects refused by the early
// checks leave no entry in the table; those refused later have an entry and a shape but no
// processor.
void CollidableObjectManager::BindObject(CDeformableCollidableObj3d* object, const Physics::ObjectProperties& defaults,
                                         bool staticOnly) {
  static const KIV::uint64 kVehicleObject = KIV::Hash64("IS_VEHICLE_OBJECT");
  if (object == nullptr) return;
  const KIV::CObject3d* object3d = object->GetObject3d();
  if (object3d != nullptr) {
    // Objects with flag bit 0 set are left out.
    if ((object3d->GetFlags() & 1u) != 0) return;
    const KIV::GVariant* vehicle = object3d->FindUserProperty(kVehicleObject);
    if (vehicle != nullptr && vehicle->GetType() == KIV::kVariantBool && vehicle->GetBool()) return;
  }
  // Tested before the table is touched, so a distant object costs neither a property read nor a
  // shape.
  if (IsFarFromTrack(*object)) return;
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  const CObjectId id = CollidableIdOf(*object);
  if (table.Find(id) == nullptr) {
    Physics::ObjectProperties properties = defaults;
    properties.id = id;
    ReadObjectProperties(properties, *object);
    table.InsertOrAssign(id, std::move(properties));
  }
  // Works on the object's table entry, so it has to follow the insertion above.
  CreateCollisionShape(*object);
  Physics::ObjectProperties* entry = table.GetOrInsert(id);
  if (entry == nullptr) return;
  const KIV::uint64 notStatic = Physics::g_collisionCategoryTrigger.mask | Physics::g_collisionCategoryKinematic.mask |
                                Physics::g_collisionCategoryKinematicZero.mask;
  // For a static-only binding an object needs a mass of exactly 0 and none of the trigger,
  // kinematic and kinematic-zero bits.
  if (staticOnly && !(entry->mass == 0.0f && !HasAny(entry->collisionBehaviourType, notStatic))) return;
  // BindObjects sets world option 0x80 before it routes the objects. One object with group bit
  // 0x80 that gets this far is enough to switch it off for the whole binding.
  if ((entry->collisionGroupType & 0x80) != 0 && m_pWorld != nullptr) {
    m_pWorld->SetOptions(m_pWorld->GetOptions() & ~0x80u);
  }
  const KIV::GVector3 e = Extents(*object);
  // The largest side of the local box decides the size class: a box of 2 by 1 by 5 counts as 5, an
  // empty box as 0.
  const float d = std::fmax(e.x, std::fmax(e.y, e.z));
  const bool trigger = HasAny(entry->collisionBehaviourType, Physics::g_collisionCategoryTrigger.mask);
  for (CollidableObjectsProcessor* processor : m_processors) {
    if (!processor->AcceptsDimension(d) || !processor->AcceptsBehaviour(entry->collisionBehaviourType)) continue;
    // Processors for dynamic objects take a positive mass without the trigger bit, the others take
    // a mass of exactly 0. A trigger with a mass above 0 is therefore taken by none of them.
    const bool takes = processor->AcceptsDynamicObjects() ? (entry->mass > 0.0f && !trigger) : entry->mass == 0.0f;
    if (!takes) continue;
    processor->AddObject(object, table);
    // The first match wins, so the order of the processors is their priority and an object is
    // routed to one at most.
    return;
  }
}

bool CollidableObjectManager::IsFarFromTrack(const CDeformableCollidableObj3d& object) const {
  // A minimum of 0 turns the filter off.
  if (m_fFixedObjectsMinDistance == 0.0f) return false;
  const CZL_SampledSpline* main = MainSpline();
  // Without the track's samples nothing can be measured: nothing is filtered.
  if (main == nullptr || main->SampleCount <= 0) return false;
  const KIV::GVector3 c = WorldBoxCentre(object);
  // Adds the distance along the tangent to the sideways distance beyond the respawn border, which
  // is 0 inside it. With l = 7, a left border of 5 and 3 along the tangent the result is 2 + 3 =
  // 5; with l = -4 and a right border of 5 the sideways part is 0.
  auto distance = [&](const CZL_SampledSpline& spline, const CZL_SplineInfo& s) {
    const KIV::GVector3 offset = Sub(c, s.Point);
    const float l = offset.Dot(s.GetSideXZ(spline));
    float b = l >= 0.0f ? l - s.LeftRespawnDistance : -l - s.RightRespawnDistance;
    if (b < 0.0f) b = 0.0f;
    return std::fabs(offset.Dot(s.Tangent)) + b;
  };
  // The object is far when its nearest sample, less half its width, is beyond the minimum. The
  // nearest distance only shrinks, and so does that difference: once it is not beyond the minimum,
  // no later sample can make it so, and the walks stop there.
  const float half = 0.5f * std::sqrt(Extents(object).x * Extents(object).x + Extents(object).z * Extents(object).z);
  // A start value larger than the expected distances, so that the first measured sample replaces
  // it.
  float best = 999999.0f;
  auto notFar = [&] { return !(best - half > m_fFixedObjectsMinDistance); };
  if (m_RaceContext.playManager != nullptr) {
    // The starting spline is optional. Its samples can only bring the nearest distance down, and
    // an object close to it is kept without walking the main spline.
    if (const CZL_SampledSpline* start = m_RaceContext.playManager->FindSpline(CObjectId("AIStartingSpline"))) {
      for (int i = 0; i < start->SampleCount; ++i) {
        const float d = distance(*start, start->Sample[i]);
        if (d > 0.0f && d < best) {
          best = d;
          if (notFar()) return false;
        }
      }
    }
  }
  // The object's stored sample saves the search; it is used when it is not negative and the spline
  // has it.
  const CZL_SplineInfo* first = object.GetSample() >= 0 ? main->GetSample(object.GetSample()) : nullptr;
  if (first == nullptr) first = main->FindNearestSample(c);
  const int n = main->SampleCount;
  const int begin = main->IndexOf(first);
  // The sample before the first one, wrapped round: with n = 100 and begin = 40 it is 39. A closed
  // spline is walked from 40 to 99 and on from 0 to 38, ending when 39 comes next.
  const int stop = (begin + n - 1) % n;
  for (int i = begin, visited = 0; visited < n; ++visited) {
    const float d = distance(*main, main->Sample[i]);
    if (d < best) {
      best = d;
      if (notFar()) return false;
    }
    int next = i + 1;
    if (next == n) {
      // An open spline has no way on from its last sample, so the walk ends there.
      if (!main->Closed) break;
      next = 0;
    }
    if (next == stop) break;
    i = next;
  }
  return !notFar();
}

// Picks the follower round which objects get bodies, then updates the processors with it. A
// reference follower counts only while it runs on the "AIGuidanceSpline"; the manager's own
// follower is not moved in those steps.
void CollidableObjectManager::Update() {
  static const CObjectId kGuidance("AIGuidanceSpline");
  const CZL_CurveFollower* reference = nullptr;
  if (m_pReferenceFollower != nullptr && m_pReferenceFollower->GetSpline() != nullptr &&
      m_pReferenceFollower->GetSpline()->Id == kGuidance) {
    reference = m_pReferenceFollower;
  } else {
    // With the target detached from the vehicle the follower is not moved here and stays where
    // PlaceTargetAt or MoveTargetTo left it.
    if (m_bFollowVehicle && m_pVehicle != nullptr && m_pVehicle->GetPhysicsObject() != nullptr &&
        m_follower.GetSpline() != nullptr) {
      KIV::GVector3 position;
      KIV::GQuaternion rotation;
      m_pVehicle->GetPhysicsObject()->GetTransform(position, rotation);
      m_follower.Update(position, 10);
    }
    reference = &m_follower;
  }
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  for (CollidableObjectsProcessor* processor : m_processors) processor->Update(table, reference);
}

void CollidableObjectManager::Reset() {
  // The follower is put back first, so the processors reset with the target already at the
  // vehicle.
  if (m_bFollowVehicle && m_pVehicle != nullptr) ResetFollower();
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  for (CollidableObjectsProcessor* processor : m_processors) processor->Reset(table);
}

void CollidableObjectManager::OnVehicleCollision(const Physics::CollisionInfo& collision) {
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  // Goes to the listeners only, not to every processor.
  for (CollidableObjectsProcessor* processor : m_collisionListeners) processor->OnVehicleCollision(collision, table);
}

void CollidableObjectManager::SyncGraphics() {
  for (CollidableObjectsProcessor* processor : m_processors) {
    if (processor->GetSkipSync()) continue;
    // A processor keeps its kind: the cast is answered from the per-thread cache after the first sync.
    if (auto* pool = KIV::CachedDynamicCast<CollidableObjectsPoolProcessor>(processor)) pool->SyncGraphics(m_pBoundWorld);
  }
}

bool CollidableObjectManager::SubscribeToProcessor(SubscriberBase<ProcessorObserver>& subscription,
                                                   const CObjectId& processorId) {
  for (CollidableObjectsProcessor* processor : m_processors) {
    if (processor->GetId() == processorId && processor->GetNotify()) {
      processor->Subscribe(subscription);
      return true;
    }
  }
  return false;
}

void CollidableObjectManager::SubscribeToNotifyingProcessors(SubscriberBase<ProcessorObserver>& subscription) {
  for (CollidableObjectsProcessor* processor : m_processors) {
    if (!processor->GetNotify()) continue;
    processor->Subscribe(subscription);
    if (!subscription.IsMultiple()) return;
  }
}

bool CollidableObjectManager::WriteDynamicsState(NET::BitStream& stream) {
  bool any = false;
  for (CollidableObjectsProcessor* processor : m_processors) any = processor->WriteDynamicsState(stream) || any;
  return any;
}

bool CollidableObjectManager::ReadDynamicsState(NET::BitStream& stream) {
  bool any = false;
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  for (CollidableObjectsProcessor* processor : m_processors) {
    any = processor->ReadDynamicsState(stream) || any;
    processor->ApplyDynamicsState(table);
  }
  return any;
}

void CollidableObjectManager::WriteGraphicsState(NET::BitStream& stream) {
  for (CollidableObjectsProcessor* processor : m_processors) processor->WriteGraphicsState(stream);
}

void CollidableObjectManager::ReadGraphicsState(NET::BitStream& stream) {
  for (CollidableObjectsProcessor* processor : m_processors) processor->ReadGraphicsState(stream);
}

void CollidableObjectManager::InterpolateGraphicsState(NET::BitStream& a, NET::BitStream& b, float t, bool flag,
                                                       int effect) {
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  for (CollidableObjectsProcessor* processor : m_processors) {
    processor->InterpolateGraphicsState(a, b, t, flag, effect, table);
  }
}

namespace {
void WriteFloat(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<KIV::uint32>(value)); }
void WriteVector(NET::BitStream& stream, const KIV::GVector3& v) {
  WriteFloat(stream, v.x);
  WriteFloat(stream, v.y);
  WriteFloat(stream, v.z);
}
KIV::GVector3 ReadVector(NET::BitStream& stream) {
  KIV::GVector3 v;
  v.x = stream.ReadFloat();
  v.y = stream.ReadFloat();
  v.z = stream.ReadFloat();
  return v;
}
}  // namespace

void CollidableObjectManager::WriteObjectsState(NET::BitStream& stream) {
  CZL_CurveFollowerState state;
  m_follower.SaveState(state);
  stream.WriteUIntBits(static_cast<KIV::uint32>(state.SampleIndex), 15);
  WriteVector(stream, state.Position);
  WriteVector(stream, state.Direction);
  WriteFloat(stream, state.DistanceToEnd);
  WriteFloat(stream, state.Fraction);
  for (CollidableObjectsProcessor* processor : m_processors) processor->WriteObjectsState(stream);
}

void CollidableObjectManager::ReadObjectsState(NET::BitStream& stream, bool keepFollower) {
  CZL_CurveFollowerState state;
  state.SampleIndex = static_cast<KIV::int32>(stream.ReadUIntBits(15));
  state.Position = ReadVector(stream);
  state.Direction = ReadVector(stream);
  state.DistanceToEnd = stream.ReadFloat();
  state.Fraction = stream.ReadFloat();
  const CZL_SampledSpline* spline = MainSpline();
  // A sample index the track does not have would put the follower off its spline.
  if (!keepFollower && spline != nullptr && state.SampleIndex < spline->SampleCount) {
    m_follower.LoadState(state, spline, SplineUserData());
  }
  CollidableObjectTable& table = GetObjectTable().PropertyMap;
  for (CollidableObjectsProcessor* processor : m_processors) {
    processor->ReadObjectsState(stream);
    if (!keepFollower) processor->RestoreObjectsState(table);
  }
}

void CollidableObjectManager::ClearPendingStates() {
  for (CollidableObjectsProcessor* processor : m_processors) processor->ClearPendingStates();
}

void CollidableObjectManager::ClearAllStates() {
  for (CollidableObjectsProcessor* processor : m_processors) processor->ClearAllStates();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Built by hand: the class carries the action "Reset".
KIV::Metadata::Class* CollidableObjectManager::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using C = CollidableObjectManager;
  static KIV::Metadata::ActionImpl<C> s_reset("Reset", &C::Reset);
  static const KIV::Metadata::Action* const s_actionList[] = {&s_reset};
  static KIV::Metadata::ActionContainer<C> s_actions(s_actionList, 1);
  static KIV::Metadata::Class s_class(sizeof(C), nullptr, 0, "CollidableObjectManager", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    ClassProperties p(s_properties, 2, "CollidableObjectManager");
    p.AddGetter<CollidableObjectProperties, C>("CollidableObjectProperties", &C::GetCollidableObjectProperties);
    p.Add<PhysicsAnimators::DeformableManager*>("m_deformableManager", offsetof(C, m_deformableManager),
                                                sizeof(C::m_deformableManager));
    s_class.SetProperties(s_properties, p.Count());
  }
  return &s_class;
}
#pragma GCC diagnostic pop

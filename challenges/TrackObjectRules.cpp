/*
 * Gives the track-object challenges their shared lookups: masks from the collision catalogue, the
 * manager that owns the objects, and each object's identifier and position. The lookups keep no
 * state and answer missing data with 0 or null. TouchLatch does keep state: Touch resets an
 * object's timer, and Age must be called regularly to let old touches end.
 */
#include "challenges/TrackObjectRules.h"

#include "collidables/CollidableObjectManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/raceelements/CollidableObjectManagerRaceElement.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/ObjectProperties.h"

KIV::uint64 CollisionBehaviourMask(const CObjectId& behaviour) {
  // An unnamed or unlisted behaviour gets mask 0, which matches no object at all.
  if (behaviour.IsEmpty()) return 0;
  const Physics::CollisionCategory* category = Physics::CollisionCategoryTable::Find(behaviour);
  return category != nullptr ? category->mask : 0;
}

bool MatchesCollisionBehaviour(KIV::uint64 objectMask, const CObjectId& behaviour) {
  // One common bit is enough: object mask 6 and behaviour mask 4 share bit 4 and match, while 6
  // and 1 do not.
  return (objectMask & CollisionBehaviourMask(behaviour)) != 0;
}

CollidableObjectManager* FindTrackObjectManager() {
  if (const CAbsRace* race = GetCurrentRace()) {
    if (CollidableObjectManager* manager = GetRaceCollidableObjectManager(*race)) return manager;
  }
  // Reached without a race, and also when the race has no manager to give. The cast is unchecked,
  // so only a CollidableObjectManager may be registered under this name.
  const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry(CollidableObjectManager::kRegistryName);
  return entry != nullptr ? static_cast<CollidableObjectManager*>(entry->m_pObject) : nullptr;
}

// Appends to the list without clearing it, so the caller decides whether results add up. Pool
// processors hand out the object directly, others through its instance object; entries without one
// are skipped.
void CollectTrackObjects(const CollidableObjectManager& manager, KIV::CGrowableArray<CDeformableCollidableObj3d*>& out) {
  for (CollidableObjectsProcessor* processor : manager.GetProcessors()) {
    auto* pool = dynamic_cast<CollidableObjectsPoolProcessor*>(processor);
    const int count = processor->GetInstanceCount();
    for (int i = 0; i < count; ++i) {
      CDeformableCollidableObj3d* object =
          pool != nullptr ? pool->InstanceByIndex(i).object : FindDeformableOf(processor->GetInstanceObject(i));
      if (object != nullptr) out.PushBack(object);
    }
  }
}

const Physics::ObjectProperties* FindTrackObjectProperties(const CDeformableCollidableObj3d& object) {
  return CollidableObjectManager::GetObjectTable().PropertyMap.Find(CollidableIdOf(object));
}

KIV::uint64 TrackObjectMask(const CDeformableCollidableObj3d& object) {
  const Physics::ObjectProperties* properties = FindTrackObjectProperties(object);
  return properties != nullptr ? properties->collisionBehaviourType : 0;
}

KIV::uint64 TrackObjectIdentifier(const CDeformableCollidableObj3d& object) {
  const KIV::int32 instance = object.GetInstanceIndex();
  // Instance 3 gives Id + 3. Zero and negative numbers add nothing; a negative one would wrap
  // round in the unsigned conversion.
  return CollidableIdOf(object).ToUInt64() + (instance > 0 ? static_cast<KIV::uint64>(instance) : 0u);
}

KIV::GVector3 TrackObjectPosition(const CDeformableCollidableObj3d& object) {
  const KIV::GMatrix& m = object.GetCurrentTransform();
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

float LapDistanceOf(const CZL_PlayComponent& play, float distanceToEnd) { return play.GetDistanceFromFinish(distanceToEnd); }

bool TouchLatch::Touch(KIV::uint64 identifier) {
  // A known object is still being touched: its timer goes back to 0 and the contact is not counted
  // again.
  if (float* since = m_touching.Find(identifier)) {
    *since = 0.0f;
    return false;
  }
  m_touching.InsertOrAssign(identifier, 0.0f);
  return true;
}

void TouchLatch::Age(float dt) {
  // Runs backwards because erasing shifts the later entries down. With steps of 0.04 s and no
  // contact a touch reads 0.04, 0.08, then 0.12, and ends on the third step.
  for (int i = m_touching.Count() - 1; i >= 0; --i) {
    m_touching[i].value += dt;
    if (m_touching[i].value > kGap) m_touching.EraseAt(i);
  }
}

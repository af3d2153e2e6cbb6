#pragma once
// What the track-object challenges (gates, targets, barrels, jump targets) share: a track object is
// of a collision behaviour when its 64-bit collision mask and the behaviour's catalogue mask share a
// bit; its identifier is its Id plus its instance number; the objects come from the processors of
// the race's collidable-object manager.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Types.h"

class CDeformableCollidableObj3d;
class CollidableObjectManager;
class CZL_PlayComponent;
namespace Physics {
class ObjectProperties;
}

// The behaviour's mask in the collision behaviour catalogue; 0 for a behaviour it does not list.
KIV::uint64 CollisionBehaviourMask(const CObjectId& behaviour);
// The one match rule of the challenges: the object's mask AND the behaviour's catalogue mask.
bool MatchesCollisionBehaviour(KIV::uint64 objectMask, const CObjectId& behaviour);

// The race's collidable-object manager of its main physics world; without a race, the one the
// physics registered. Null when there is none.
CollidableObjectManager* FindTrackObjectManager();
// Every collidable object of the manager's processors: processors in order, objects in index order.
void CollectTrackObjects(const CollidableObjectManager& manager, KIV::CGrowableArray<CDeformableCollidableObj3d*>& out);
// The object's properties in the collidable-object table, by its Id; null when it has none.
const Physics::ObjectProperties* FindTrackObjectProperties(const CDeformableCollidableObj3d& object);
// The collision mask of those properties, 0 without them.
KIV::uint64 TrackObjectMask(const CDeformableCollidableObj3d& object);
// Id plus instance number (unsigned 64-bit addition); a plain object adds nothing.
KIV::uint64 TrackObjectIdentifier(const CDeformableCollidableObj3d& object);
// The translation of the object's world matrix.
KIV::GVector3 TrackObjectPosition(const CDeformableCollidableObj3d& object);
// The distance along the lap from the finish line of a spline point at that distance to the end.
float LapDistanceOf(const CZL_PlayComponent& play, float distanceToEnd);

inline float PointDistance(const KIV::GVector3& a, const KIV::GVector3& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return KIV::GVector3{x, y, z}.Length();
}
inline float PointDistanceSquared(const KIV::GVector3& a, const KIV::GVector3& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

// The physics reports a contact at every step while a bike overlaps an object: the challenges count
// one touch per contact. An object is touched anew when no contact with it came for kGap seconds.
class TouchLatch {
 public:
  static constexpr float kGap = 0.1f;
  // True for the first contact of a touch; every contact keeps the touch going.
  bool Touch(KIV::uint64 identifier);
  // Touches without a contact for longer than the gap end.
  void Age(float dt);
  void Clear() { m_touching.Clear(); }
  int Count() const { return m_touching.Count(); }

 private:
  KIV::MapArray<KIV::uint64, float> m_touching;  // seconds since the last contact
};

#pragma once
// The observer interfaces of the vehicle model and the physics world, and their publisher and
// subscription types (genericlib/events). Notifications run synchronously, in subscription order.
#include "genericlib/CObjectId.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"

namespace Physics {

class Object;
class Wheel;
struct CollisionInfo;

// Tuning applied to a vehicle; one vehicle step done.
class VehicleLifecycleObserver {
 public:
  virtual ~VehicleLifecycleObserver() = default;
  virtual void OnPropertiesApplied() {}
  virtual void OnStepped() {}
};

// The vehicle was placed again on the track (raised by the riders' respawn).
class VehicleRespawnObserver {
 public:
  virtual ~VehicleRespawnObserver() = default;
  virtual void OnRespawn() = 0;
};

class ExhaustEventObserver {
 public:
  virtual ~ExhaustEventObserver() = default;
  virtual void OnBackfire() = 0;
  virtual void OnBackfireEffect() = 0;
  virtual void OnExhaustActive() = 0;
};

class DetachablePartObserver {
 public:
  virtual ~DetachablePartObserver() = default;
  virtual void OnPartDetached(const CObjectId& partId) = 0;
};

// A shift into the gear that damage has broken threw the gearbox into neutral.
class GearboxEventsObserver {
 public:
  virtual ~GearboxEventsObserver() = default;
  virtual void OnGearSkipped() = 0;
};

class VehicleCollisionsObserver {
 public:
  virtual ~VehicleCollisionsObserver() = default;
  virtual void OnCollision(const CollisionInfo& collision) = 0;
  // Not raised by the vehicle model; left for observers that want a second notification.
  virtual void OnCollisionEnded(const CollisionInfo&) {}
  // A wheel's terrain follower met a border of the track's drivable surface (observers of the
  // vehicle's physics object only).
  virtual void OnBorderCollision(const Wheel&) {}
};

class TyresCatalogObserver {
 public:
  virtual ~TyresCatalogObserver() = default;
  virtual void OnTyresCatalogChanged() = 0;
};

}  // namespace Physics

// The physics world's contact processing reports hit objects (triggers, released kinematic bodies).
class WorldObserver {
 public:
  virtual ~WorldObserver() = default;
  virtual void OnObjectHit(Physics::Object* object) = 0;
};

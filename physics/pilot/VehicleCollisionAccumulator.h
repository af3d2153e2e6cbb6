#pragma once
// Physics::VehicleCollisionAccumulator: merges the contacts a vehicle's physics object reports during
// one step into at most two records (contacts within 1 m of a record's point join it, weighted by
// impulse) and delivers them once per step, from the vehicle's post step, to the vehicle's collision
// observers. Allocates only when built.
#include "kiv/core/GrowableArray.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/reflection/VehicleObservers.h"

namespace Physics {

class VehicleCollisionAccumulator : public VehicleCollisionsObserver {
 public:
  struct CollisionSlot {
    CollisionInfo record;
    float mergeRadiusSquared = 1.0f;
    bool pending = false;
  };
  static constexpr int kSlotCount = 2;

  VehicleCollisionAccumulator();
  ~VehicleCollisionAccumulator() override;
  VehicleCollisionAccumulator(const VehicleCollisionAccumulator&) = delete;
  VehicleCollisionAccumulator& operator=(const VehicleCollisionAccumulator&) = delete;

  // A contact of the current step (from the physics object's publisher).
  void OnCollision(const CollisionInfo& record) override;
  // Hands the pending records to the observers, in slot order, and frees the slots.
  void Flush();

  PublisherHelper<VehicleCollisionsObserver>& GetPublisher() { return m_publisher; }
  // The accumulator's own subscription, attached to the physics object's publisher.
  SubscriberHelper<VehicleCollisionsObserver>& GetSubscription() { return m_subscription; }
  const CollisionSlot& GetSlot(int index) const { return m_slots[index]; }

 private:
  KIV::CGrowableArray<CollisionSlot> m_slots;
  PublisherHelper<VehicleCollisionsObserver> m_publisher;
  SubscriberHelper<VehicleCollisionsObserver> m_subscription;
};

}  // namespace Physics

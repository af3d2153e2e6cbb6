#pragma once
// GCLib::ObserverBehaviour<Observer>: a graphic behaviour that owns one observer and binds the
// observer's handler to itself when it is attached. GCLib::VehicleCollisionObs<Owner>: that observer
// for vehicle collisions: it subscribes to vehicles' collision publishers and forwards every
// collision record to its owner's OnVehicleCollision.
#include "gclib/behaviours/GraphicBehaviour.h"
#include "genericlib/events/Subscriber.h"
#include "physics/reflection/VehicleObservers.h"

namespace GCLib {

template <class Owner>
class VehicleCollisionObs : public Physics::VehicleCollisionsObserver {
 public:
  VehicleCollisionObs() = default;
  ~VehicleCollisionObs() override { m_Subscription.UnsubscribeAll(); }
  VehicleCollisionObs(const VehicleCollisionObs&) = delete;
  VehicleCollisionObs& operator=(const VehicleCollisionObs&) = delete;

  void Bind(Owner* owner) { m_pOwner = owner; }
  Owner* GetOwner() const { return m_pOwner; }
  // Collisions before the owner is bound are dropped.
  void OnCollision(const Physics::CollisionInfo& collision) override {
    if (m_pOwner != nullptr) m_pOwner->OnVehicleCollision(collision);
  }
  SubscriberHelper<Physics::VehicleCollisionsObserver>& GetSubscription() { return m_Subscription; }
  void UnsubscribeAll() { m_Subscription.UnsubscribeAll(); }

 private:
  Owner* m_pOwner = nullptr;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_Subscription{this};
};

template <class Observer>
class ObserverBehaviour : public GraphicBehaviourInterface {
 public:
  bool Attach(GraphicComponentInterface* component) override {
    if (!GraphicBehaviourInterface::Attach(component)) return false;
    GetObserver();
    return true;
  }
  // The observer, its handler bound to this behaviour.
  virtual Observer& GetObserver() = 0;

 protected:
  Observer m_Observer;
};

}  // namespace GCLib

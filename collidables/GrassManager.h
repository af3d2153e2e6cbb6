#pragma once
// PhysicsAnimators::GrassManager: bushes along the track that a bike rides through. Each race
// vehicle owns one; it hears its vehicle's collisions, leans a bush (a trigger body of the "BENDER"
// or "YELDER" category) away from the bike, the further the closer the bike passes, and lets the
// "BENDER" ones rise back a fixed angle per frame. Bush collisions within reach are passed on to the
// manager's own listeners (the vehicle's sound input provider). 30 bend slots, no allocation per
// collision. Logic thread only.
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/Types.h"
#include "physics/reflection/VehicleObservers.h"

namespace KIV::Metadata {
class Class;
}
namespace Physics {
class Object;
class Vehicle;
}  // namespace Physics

namespace PhysicsAnimators {

struct GrassManagerProperties {
  float RaiseRadPerFrame = 0.03f;
  float BushDistanceMultiplier = 1.1f;
  float MaxBendMultiplier = 1.2f;
  float AngleDirectionThreshold = 0.02f;
  // False (the field and the source logged) for values that would leave bushes turning for ever or
  // put NaN into their poses.
  bool Check(const char* source) const;
  static KIV::Metadata::Class* GetMetadata();
};

class GrassManager : public Physics::VehicleCollisionsObserver {
 public:
  static constexpr int kSlotCount = 30;
  static constexpr const char* kSettingsFile = "Data/Physics/Animators/GrassManager.xml";

  struct BendSlot {
    Physics::Object* body = nullptr;
    bool bentThisFrame = false;
    float rate = 0.0f;
  };

  GrassManager();
  ~GrassManager() override;
  GrassManager(const GrassManager&) = delete;
  GrassManager& operator=(const GrassManager&) = delete;

  // A new manager (free it with MemDelete) with the properties copied in.
  static GrassManager* Create(const GrassManagerProperties& properties);

  void SetVehicle(Physics::Vehicle* vehicle) { m_vehicle = vehicle; }
  Physics::Vehicle* GetVehicle() const { return m_vehicle; }
  // Listens to the contacts of the vehicle's body (a previous subscription is dropped).
  void Subscribe();
  // Once per frame: bushes not touched this frame rise; those upright again leave their slot.
  void UpdateBends();
  PublisherHelper<Physics::VehicleCollisionsObserver>& GetCollisionPublisher() { return m_publisher; }
  void OnCollision(const Physics::CollisionInfo& info) override;

  const BendSlot& GetSlot(int index) const { return m_slots[index]; }
  const SubscriberHelper<Physics::VehicleCollisionsObserver>& GetSubscription() const { return m_subscription; }

  GrassManagerProperties Properties;

  static KIV::Metadata::Class* GetMetadata();

 private:
  void RegisterBend(Physics::Object* body, float rate);
  // True when the bush is done (upright, or released by force in its current pose).
  bool Raise(int slot, bool force);

  SubscriberHelper<Physics::VehicleCollisionsObserver> m_subscription;
  Physics::Vehicle* m_vehicle = nullptr;
  BendSlot m_slots[kSlotCount];
  int m_iHeld = 0;  // the slots holding a body: with none, a vehicle's frame has no bush to raise
  PublisherHelper<Physics::VehicleCollisionsObserver> m_publisher{8};
};

// The settings file read into a new record (free it through its class's instancer), or null when it
// cannot be read or its values are refused.
GrassManagerProperties* ReadGrassManagerProperties(const char* fileName);

}  // namespace PhysicsAnimators

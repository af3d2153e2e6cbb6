#pragma once
// TrickVehicleElement ("TRICKS" in a bike's elements): opens a trick session when the bike leaves the
// ground and closes it at landing, writes every frame whether the bike's attitude lets tricks be
// recognised, and makes the rider fall when a trick is still playing at landing or the bike
// collides during one. The trick race element hands it the race's container every frame.
#include "challenges/Trick.h"
#include "genericlib/events/Subscriber.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/vehicle/VehicleElement.h"

namespace KIV {
class CInputManager;
}
namespace Physics {
class BikeInputHandler;
}

class TrickVehicleElement : public Physics::VehicleElement, public Physics::VehicleCollisionsObserver {
 public:
  class Properties : public Physics::VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    Physics::VehicleElement* CreateElement(Physics::Vehicle* vehicle) override;
    Physics::VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    const TrickContainer::JumpConditions* JumpConditions = nullptr;  // not owned
  };

  TrickVehicleElement();
  ~TrickVehicleElement() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Physics::Vehicle* vehicle, Physics::VehicleElement::Properties* properties) override;
  void Reset() override;
  void Update() override;
  void OnCollision(const Physics::CollisionInfo& collision) override;

  void SetContainer(KIV::CInputManager* input, TrickContainer* container);
  void SetProperties(const Properties& properties);

  TrickContainer* GetContainer() const { return m_pContainer; }
  bool IsAirborne() const { return m_bAirborne; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Properties m_properties;  // "m_properties"

 private:
  bool RiderFallen() const;
  void MakeRiderFall();
  bool JumpConditionsMet() const;

  float m_sinMinPitch = 0.0f;
  float m_sinMaxPitch = 0.0f;
  float m_sinMinLean = 0.0f;
  float m_sinMaxLean = 0.0f;
  bool m_bAirborne = false;
  KIV::CInputManager* m_pInput = nullptr;
  TrickContainer* m_pContainer = nullptr;
  Physics::BikeInputHandler* m_pInputHandler = nullptr;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription;
};

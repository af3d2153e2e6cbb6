#pragma once
// Physics::Driver: the full pilot of a car. A torso and a head, each a rigid body, are tied to the
// car by two sets of springs (a passive natural set and an active conscious set) and kept inside
// boxes relative to the car; a hard collision dazes the driver, weakening the conscious springs for
// a while. The driver applies no force to the car: cameras and graphics read its transform and how
// dazed it is. Found by the game side as "Driver".
#include "genericlib/events/Subscriber.h"
#include "physics/pilot/CarDriver.h"
#include "physics/pilot/ConstrainingBox.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/vehicle/CIReference.h"
#include "physics/wheels/Damper.h"

namespace Physics {

// The torso and the point the head hangs from, with their masses and the head's height over the
// torso.
struct DriverBodyPair {
  explicit DriverBodyPair(float torsoMass);
  // Both at the identity at rest with their masses; the anchor headHeight above the torso.
  void Reset();

  CIReference body;
  CIReference headAnchor;
  float bodyMass = 0.0f;
  float headMass = 0.0f;
  float headHeight = 0.0f;
};

class Driver : public CarDriver, public VehicleCollisionsObserver {
 public:
  class Properties;

  Driver();
  ~Driver() override;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Copies the record and binds the springs and boxes to the car.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  // Torso and head placed on the car one step back.
  void Reset() override;
  void Update() override;
  void PostUpdate() override;
  void WriteNetState(NET::BitStream&) override {}
  void ReadNetState(NET::BitStream&) override { Reset(); }
  void WriteCompactNetState(NET::BitStream&) override {}
  void ReadCompactNetState(NET::BitStream&) override { Reset(); }
  void OnVehicleMoved(const KIV::GMatrix&, const KIV::GVector3&) override {}
  void GetLocalTransform(KIV::GMatrix& out) const override { GetDriverTransform(out); }
  float GetShakeFactor() const override { return GetDazement(); }

  void GetDriverTransform(KIV::GMatrix& out) const { out = m_driverTransform; }
  float GetDazement() const { return m_dazementPercentage; }
  // After each application of tuning: the constant masses, the head height and fresh bodies.
  virtual void SetupBodies(float headHeight);
  virtual void ResetBodies();

  void OnCollision(const CollisionInfo& info) override;

  const CIReference& GetBody() const { return m_pair.body; }
  const CIReference& GetHead() const { return m_head; }
  const CIReference& GetHeadAnchor() const { return m_pair.headAnchor; }
  const Properties& GetOwnProperties() const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GVector3 m_springForce;              // "SpringForce"
  KIV::GVector3 m_weight{0.0f, -70.0f, 0.0f};  // "Weight", N
  KIV::GVector3 m_headWeight;               // "HeadWeight", N
  DriverBodyPair m_pair;
  CIReference* m_vehicleBody = nullptr;     // the car's body while attached
  bool m_useMovingHead = true;              // "UseMovingHead"
  CIReference m_head;
  KIV::GMatrix m_driverTransform;
  float m_angleMultiplier = 0.7f;           // "AngleMultiplier"
  bool m_useDazement = true;                // "UseDazement"
  float m_dazementPercentage = 0.0f;        // "DazementPercentage", 0..1
  float m_dazementTime = 0.0f;              // "DazementTime", s left
  float m_timeBeforeStartingToReact = 0.0f;  // "TimeBeforeStartingToReact", counts down
  float m_maxDazementTime = 5.0f;           // "MaxDazementTime"
  float m_maxTimeBeforeStartingToReact = 1.0f;  // "MaxTimeBeforeStartingToReact"
  float m_dazementLinearity = 0.4f;         // "DazementLinearity"
  SubscriberHelper<VehicleCollisionsObserver> m_collisionSubscription;
  ConstrainingReferenceBox m_bodyBox;       // "BodyBox"
  ConstrainingReferenceBox m_headBox;       // "HeadBox"
  DampedSpring m_bodyNaturalSpring;         // "BodyNaturalSpring"
  DampedSpring m_headNaturalSpring;         // "HeadNaturalSpring"
  DampedSpring m_bodyConsciousSpring;       // "BodyConsciousSpring"
  DampedSpring m_headConsciousSpring;       // "HeadConsciousSpring"

 private:
  void SetVehicle(Vehicle* vehicle);
  void Reattach();
  void UpdateDazement(float dt);
  void UpdateDriverTransform();
  void BindEnds();
  void TakeRecord(const Properties& record);

  Properties* m_propertiesCopy;  // owned: the element's own copy of its record
};

class Driver::Properties : public CarDriver::Properties {
 public:
  Properties();
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float Weight = 70.0f;
  float SkeletonMass = 70.0f;
  bool UseMovingHead = true;
  float AngleMultiplier = 0.7f;
  bool UseDazement = true;
  float TimeBeforeStartingToReact = 0.0f;
  float MaxDazementTime = 5.0f;
  float MaxTimeBeforeStartingToReact = 1.0f;
  float DazementLinearity = 0.4f;
  KIV::GVector3 BodyBoxMin{-0.05f, 0.0f, -0.1f};
  KIV::GVector3 BodyBoxMax{0.05f, 0.0f, 0.2f};
  KIV::GVector3 HeadBoxMin{-0.05f, 0.0f, -0.1f};
  KIV::GVector3 HeadBoxMax{0.05f, 0.0f, 0.15f};
  KIV::GVector3 HeadNaturalSpring{100.0f, 0.0f, 100.0f};
  KIV::GVector3 HeadNaturalDamp{20.0f, 0.0f, 20.0f};
  float HeadNaturalDampLinearity = 0.8f;
  KIV::GVector3 BodyNaturalSpring{4000.0f, 0.0f, 4000.0f};
  KIV::GVector3 BodyNaturalDamp{1000.0f, 50.0f, 1000.0f};
  float BodyNaturalDampLinearity = 1.2f;
  KIV::GVector3 HeadConsciousSpring{8000.0f, 0.0f, 3000.0f};
  KIV::GVector3 HeadConsciousDamp{80.0f, 0.0f, 70.0f};
  float HeadConsciousDampLinearity = 0.8f;
  KIV::GVector3 BodyConsciousSpring{10000.0f, 0.0f, 5000.0f};
  KIV::GVector3 BodyConsciousDamp{150.0f, 0.0f, 150.0f};
  float BodyConsciousDampLinearity = 1.4f;
  float MinDeltaSpeedThreshold = 0.5f;  // km/h
  float MaxDeltaSpeedThreshold = 20.0f;  // km/h
};

}  // namespace Physics

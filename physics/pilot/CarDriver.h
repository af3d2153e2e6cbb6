#pragma once
// Physics::CarDriver: the simple pilot of a car, a point mass tied by one spring and damper to an
// anchor fixed in the car body. It follows the car and applies nothing to it; cameras and the
// driver's graphics read how far it swings and how hard it shakes.
#include "physics/pilot/Pilot.h"

namespace Physics {

class CarDriver : public Pilot {
 public:
  class Properties;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Reset() override;
  void PreUpdate() override {}
  void Update() override;
  // Identity with the translation of the point mass in the car body's frame.
  virtual void GetLocalTransform(KIV::GMatrix& out) const;
  // 0 below 0.5 m/s of speed against the anchor, 1 from 5 m/s.
  virtual float GetShakeFactor() const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GVector3 m_localDisplacement;  // "LocalPosition": anchor - position
  KIV::GVector3 m_localSpeed;         // "LocalSpeed": anchor velocity - speed

 protected:
  // The anchor point and its velocity from the car body's pose.
  void ComputeAnchor(KIV::GVector3& anchor, KIV::GVector3& velocity) const;
  float StepTime() const;
};

class CarDriver::Properties : public Pilot::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float Stiffness = 20000.0f;  // N/m
  float Damp = 5000.0f;        // N s/m
};

}  // namespace Physics

#pragma once
// Aerodynamic forces on top of the vehicle's own air drag, added in the force pass at the centre of
// mass (so without torque) and scaled by the vehicle's slipstream factor:
// - Physics::AerodynamicEffect: a lift along the chassis's up axis growing with the square of the
//   speed; a positive "Lift" pushes the chassis down.
// - Physics::DriverAerodynamicEffect: the rider's drag, its factor set by how the rider sits
//   (raised, neutral, lowered) and how far he is tucked in. Without a "Rider" element it does nothing.
#include "physics/vehicle/VehicleElement.h"

namespace Physics {

class Rider;

class AerodynamicEffect : public VehicleElement {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::GVector3 ApplicationPoint;  // carried with the record; the force acts at the centre of mass
    float Efficiency = 0.0f;         // carried with the record
    float Lift = 0.0f;               // force per (m/s)^2; positive pushes down
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Takes its own copy of the record.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Update() override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Properties m_ownProperties;  // "Properties1"
};

class DriverAerodynamicEffect : public VehicleElement {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float fAirDrag = 0.15f;  // force per (m/s)^2 per unit of factor
    float fAirDragUp = 3.0f;
    float fAirDragNeutral = 3.0f;
    float fAirDragDown = 3.0f;
    float fAirDragTuckedIn = 1.0f;
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  // Finds the vehicle's "Rider" element.
  void Reset() override;
  void Update() override;

  // The drag factor for a rider position (positive raised, negative lowered) and tuck-in (0..1).
  static float DragFactor(const Properties& p, float riderPosition, float tuckedIn);

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Rider* m_rider = nullptr;            // not owned
  Properties* m_driverProperties = nullptr;  // "Properties1", the tuning's record
};

}  // namespace Physics

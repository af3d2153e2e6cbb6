#pragma once
// Physics::Pilot: the body a vehicle carries, the least of the vehicle elements: a mass, a rest
// offset in the body frame and a pose that follows the vehicle body. The bike's rider
// (Physics::Rider) and the car's driver build on it.
#include "physics/vehicle/VehicleElement.h"

namespace Physics {

class Pilot : public VehicleElement {
 public:
  class Properties;

  Pilot();
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Pose, position and speed taken from the vehicle body.
  void Reset() override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GMatrix m_transformation;  // "Transformation": rows right, up, forward, position
  KIV::GVector3 m_localPosition;  // "LocalPosition": graphic position in the body frame
  float m_localHeight = 0.0f;     // "LocalHeight"
  KIV::GVector3 m_position;       // "Position": world position of the physical centre
  KIV::GVector3 m_speed;          // "Speed": its world velocity
};

class Pilot::Properties : public VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float Mass = 75.0f;            // kg
  KIV::GVector3 PhysicsOffset;   // rest position in the body frame, from the centre of mass
};

}  // namespace Physics

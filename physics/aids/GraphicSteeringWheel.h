#pragma once
// Physics::GraphicSteeringWheel: the angle at which the visible steering wheel or handlebar is drawn
// (found by the game side as "GfxSteeringWheel"). The drawn angle follows the steering angle through
// a damped spring whose stiffness and damping follow the grip of the front tyres, and shakes by a
// random amplitude that grows with speed, low load, side slip and low grip. It feeds nothing back.
// It reads the two front wheels 0 and 2 of a car: on a vehicle with fewer than three wheels it is
// inert.
#include "physics/vehicle/VehicleElement.h"
#include "genericlib/math/NumericRoutines.h"

namespace Physics {

class Wheel;

class GraphicSteeringWheel : public VehicleElement {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float MinAmplitude = 0.0f;
    float MaxAmplitude = 0.0f;
    float SkidExtraAmplitude = 0.0f;
    float LowGripExtraAmplitude = 0.0f;
    float HighLoad = 0.0f;
    float LowLoadPercentage = 0.0f;
    KIV::int32 TotFrames = 0;
    float LowGripK = 1000.0f;
    float HighGripK = 1000.0f;
    float DirectK = 1000.0f;
    float LowGripDamp = 50.0f;
    float HighGripDamp = 50.0f;
    float DirectDamp = 50.0f;
    float MaxDamp = 0.0f;
    float MinSpeed = 0.0f;
  };

  GraphicSteeringWheel();
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Copies the record.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  void Update() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;

  // The drawn angle, radians.
  float GetAngle() const { return m_spring.position; }
  void SetDirectMode(bool on) { m_directMode = on; }
  const Properties& GetOwnProperties() const { return m_ownProperties; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // The spring is advanced by this fixed step whatever the world's.
  static constexpr float kSpringStep = 1.0f / 120.0f;

  Properties m_ownProperties;  // "Properties1": the element's copy of its record
  Wheel* m_leftFrontWheel = nullptr;
  Wheel* m_rightFrontWheel = nullptr;
  float m_steeringRange = 0.0f;
  bool m_directMode = false;
  float m_shake = 0.0f;
  KIV::int32 m_frameCounter = 0;
  ::DampedSpring m_spring;  // the drawn angle's oscillator

 private:
  void Advance(float k, float c, float target);
};

}  // namespace Physics

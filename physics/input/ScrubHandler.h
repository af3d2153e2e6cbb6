#pragma once
// Physics::ScrubHandler: the rider's control of the motocross bike's attitude in the air. While the
// bike is airborne the rider's demands become a yaw torque about the body's up axis and a pitch
// torque about its side axis: during a scrub the weight shift lays the bike over and the closing
// phase brings it back; otherwise (a whip or a plain jump) the weight, steering, fore-and-aft
// demand, throttle and rear brake turn it.
//
// Both torques come from the angle controller below, which drives the angle between the heading and
// the direction of travel about one axis towards a target taken from the demand. The wheelie
// handler uses the same controller. The handler acts only on a motocross bike handler named
// "InputHandler"; with any other handler class it does nothing.
#include "physics/vehicle/VehicleElement.h"

class ClassProperties;

namespace Physics {

class ZEBikeBaseInputHandler;

// The parameters of one angle controller.
struct AngleControllerProperties {
  float Acceleration = 0.0f;        // 0: spring K, Damp; else the bound of a time-optimal move
  float MaxAcceleration = 0.0f;     // bound of the angular acceleration; 0: none
  float AcceleratiomTime = 0.015f;  // horizon of the time-optimal move, s
  float K = 200.0f;
  float Damp = 80.0f;
  float DesiredSmorzer = 0.0f;  // 0: the target closes on the demand by a square-root step
  float SmorzerTime = 0.015f;   // that step, per simulation step
  float TorqueMultiplier = 1.0f;
};

// What one controller measured and asked for on its last step, for display.
struct AngleControllerState {
  float angle = 0.0f;
  float rate = 0.0f;
  float limit = 0.0f;
  float input = 0.0f;
  float target = 0.0f;
  float acceleration = 0.0f;
  float clampedAcceleration = 0.0f;
  float torque = 0.0f;
};

// The controller about the body axis of that index (0 side, 1 up): the angle between heading and
// travel driven towards -input x limit; the torque times the record's multiplier is returned. With
// travel along the axis the result is 0 and the state is left as it was; storedLimit is what the
// state keeps as its limit.
float RunAngleController(const Vehicle& vehicle, int axis, float input, float limit, float storedLimit,
                         const AngleControllerProperties& record, AngleControllerState& state);

// Adds the eight reflected properties of an angle controller's record, for the handlers' own record
// classes (each derives from it and adds nothing, so the base members keep their offsets).
void AddAngleControllerProperties(ClassProperties& c);

class ScrubHandler : public VehicleElement {
 public:
  class Properties;
  struct SmorzerProperties : AngleControllerProperties {
    static KIV::Metadata::Class* GetMetadata();
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  void Update() override;

  float ControlYaw(float input, float limit, const SmorzerProperties& record);
  float ControlPitch(float input, float limit, const SmorzerProperties& record);
  // The bike handler whose state the handler reads, or null when the element under "InputHandler"
  // is of another class.
  ZEBikeBaseInputHandler* GetBikeHandler() const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  VehicleElement* m_inputHandler = nullptr;  // the element with the identifier "InputHandler"
  Properties* m_scrubProperties = nullptr;   // the element's record
  AngleControllerState m_yaw;                // "RiderYaw" .. "DesiredTorqueOnY"
  AngleControllerState m_pitch;              // "RiderPitch" .. "DesiredTorqueOnX"
};

class ScrubHandler::Properties : public VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float ScrubYawMinLean = 0.0f;
  float ScrubYawMaxLean = 0.0001f;
  float ScrubYawMinLimit = 1.5707964f;
  float ScrubYawMaxLimit = 1.5707964f;
  float ScrubPitchMinLean = 0.0f;
  float ScrubPitchMaxLean = 0.0001f;
  float ScrubPitchMinLimit = 1.5707964f;
  float ScrubPitchMaxLimit = 1.5707964f;
  float ScrubClosingWeight = 0.0f;
  SmorzerProperties ScrubYawSmorzer;
  SmorzerProperties ScrubPitchSmorzer;
  float WhipMinWeight = 0.5f;
  float WhipYawLimit = 1.5707964f;
  float WhipMinDriver = 0.5f;
  float WhipPitchLimit = 1.5707964f;
  float WhipThrottleFactor = 1.0f;
  float WhipBrakeFactor = 1.0f;
  float WhipSteerFactor = 0.0f;
  SmorzerProperties WhipYawSmorzer;
  SmorzerProperties WhipPitchSmorzer;
};

}  // namespace Physics

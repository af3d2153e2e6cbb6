#pragma once
// The settings that shape a rider's analogue controls before they reach the vehicle: per axis a dead
// zone at both ends and the exponent of the response curve, then the steering dynamics and the rates
// at which throttle, brake and handbrake may rise and fall. Vehicle data and the controller options
// carry them; the input filler applies them every frame.
#include "kiv/core/Types.h"
#include "kiv/input/InputFunctions.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/GameObjectComponent.h"

namespace KIV::Metadata {
class Class;
}

class CZL_PhysicsComponent;

class InputFilter : public InputPeripheral::Handler {
 public:
  // The filtered axes, in the order of Properties::AxesProperties.
  enum Axis { kThrottle = 0, kMainBrake = 1, kHandBrake = 2, kSteer = 3, kControl7 = 4, kControl8 = 5, kAxisCount = 6 };

  struct AxisFilterProperties {
    static KIV::Metadata::Class* GetMetadata();
    float LowDeadZone = 0.0f;   // raw value up to which the axis reads as its low end
    float HighDeadZone = 1.0f;  // raw value from which the axis reads as its high end
    float Linearity = 1.0f;     // exponent of the curve between the two
  };

  struct Properties {
    static KIV::Metadata::Class* GetMetadata();
    AxisFilterProperties AxesProperties[kAxisCount];
    float SteerK = 0.0f;
    float SteerDamp = 0.0f;
    float SteerLinearity = 0.0f;
    float SteerSpeedResponseFactor = 0.0f;
    float SteerSpeedMultiplier = 0.0f;
    float SteerMultiplier = 0.0f;
    float ExtraSteerAngle = 0.0f;
    float OverSteerMultiplier = 0.0f;
    float RealigningOverSteerMultiplier = 0.0f;
    float SteerBrakeMultiplier = 0.0f;
    float CountersteerSpeedMultiplier = 0.0f;
    float CountersteerThreshold = 0.0f;  // not reflected
    float ThrottleMaxDeltaPerSecondUp = 1000.0f;
    float ThrottleMaxDeltaPerSecondDown = 1000.0f;
    float BrakeMaxDeltaPerSecondUp = 1000.0f;
    float BrakeMaxDeltaPerSecondDown = 1000.0f;
    float HandBrakeMaxDeltaPerSecondUp = 1000.0f;
    float HandBrakeMaxDeltaPerSecondDown = 1000.0f;
  };

  // The controller kinds, in the order of the device blocks.
  enum Device { kKeyboard = 0, kPad = 1, kSteeringWheel = 2, kMotionController = 3, kDeviceCount = 4 };

  // The filter's carried state, saved and restored with the vehicle's replay state.
  struct InputPair {
    float first = 0.0f;
    float second = 0.0f;
  };

  // The device blocks the vehicle's tuning record hands over, in device order.
  void SetDeviceProperties(const Properties (&blocks)[kDeviceCount]);
  const Properties& GetDeviceProperties(int device) const { return m_deviceProperties[device]; }

  // The kind of input device in use (-1 until the race sets it).
  int GetMode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  // The carried pair is the steering oscillator's value (first) and rate (second).
  const InputPair& GetLastInput(InputPair& out) const {
    out = {m_steer.value, m_steer.rate};
    return out;
  }
  void SetLastInput(const InputPair& pair) {
    m_steer.value = pair.first;
    m_steer.rate = pair.second;
  }
  void GetLastInputs(float& first, float& second) const override {
    first = m_steer.value;
    second = m_steer.rate;
  }
  void SetLastInputs(float first, float second) override { SetLastInput({first, second}); }

  // Selects a tuning set (0..3) when it differs from the selected one: derives the steering
  // oscillator's constants and shapes the six axes from it. Outside 0..3 nothing changes.
  void SelectSet(int index);
  int GetSelectedSet() const { return m_selected; }
  // Copies a whole set; on the selected set the axis shapers follow at once, the oscillator's
  // constants only with the next selection.
  void SetProperties(int index, const Properties& properties);
  // Shapes the axes, steps the steering model and limits the rates of throttle and brakes.
  Physics::Vehicle::Input Filter(const Physics::Vehicle::Input& in, float dt);
  void SetSpeedDependentSteering(bool on) { m_speedDependentSteering = on; }
  float GetSteeringLimit() const { return m_steeringLimit; }
  float GetRawSteer() const { return m_rawSteer; }
  CZL_PhysicsComponent* SetVehicle(CZL_PhysicsComponent* vehicle) {
    m_vehicle = vehicle;
    return m_vehicle;
  }
  CZL_PhysicsComponent* GetVehicle() const { return m_vehicle; }
  void SetFourWheeled(bool fourWheeled) { m_fourWheeled = fourWheeled ? 1 : 0; }
  bool IsFourWheeled() const { return m_fourWheeled != 0; }

 private:
  // x'' + D x' + K (x - target) = 0, stepped by its closed form.
  struct Oscillator {
    enum Kind { kBypassed, kUnderDamped, kOverDamped, kCritical };
    float value = 0.0f;
    float rate = 0.0f;
    float acceleration = 0.0f;  // (new rate - old rate) / step of the last step
    float k = 0.0f;
    float damp = 0.0f;
    Kind kind = kBypassed;
    float sigma = 0.0f;
    float omega = 0.0f;  // under-damped
    float rootA = 0.0f;  // over-damped
    float rootB = 0.0f;
    void Derive(float stiffness, float damping);
    float Step(float target, float h);
  };

  const Properties& Selected() const;
  void ShapeAxes(const Properties& set);
  float SpeedDependentStep(float e, int brake, float dt);
  static float RateLimited(float previous, float next, float up, float down, float dt);

  Properties m_deviceProperties[kDeviceCount];
  int m_mode = -1;
  CZL_PhysicsComponent* m_vehicle = nullptr;  // not owned
  KIV::uint8 m_fourWheeled = 1;
  int m_selected = -1;  // none until the race picks the device's set
  KIV::InputFilteringFunction m_shapers[kAxisCount];
  Oscillator m_steer;
  bool m_speedDependentSteering = false;
  float m_rawSteer = 0.0f;
  float m_steeringLimit = 0.0f;
  float m_throttle = 0.0f;
  float m_brake = 0.0f;
  float m_handBrake = 0.0f;
};

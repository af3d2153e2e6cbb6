#pragma once
// The brake every wheel carries: a main and a secondary (parking) demand, each with its own force
// and efficiency, turned into a torque at the wheel's radius. The wheel scales the torque by the
// modulation the antilock braking may lower, and integrates the disc temperature.
namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Physics {

class Wheel;

class Brake {
 public:
  // The brake tuning inside a wheel's tuning ("brake").
  struct Properties {
    float discSurface = 0.19f;
    float discMass = 3.0f;
    float discHeatingPercentage = 0.8f;
    float optimalDiscTemperature = 450.0f;
    float damageStartDiscTemperature = 600.0f;
    float maxDiscTemperature = 660.0f;
    float brakeForce = 3500.0f;
    float parkingBrakeForce = 3500.0f;
    float dissipationMultiplier = 1.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  struct Backupable {
    float temperature = 0.0f;
    float brakeEfficiency = 1.0f;
    float parkingBrakeEfficiency = 1.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  // The disc's thermal capacity per kilogram.
  static constexpr float kDiscHeatCapacity = 880.0f;

  // Bound by the wheel when its tuning is applied; radius is the wheel's radius.
  void Bind(Wheel* wheel, Properties* properties, float wheelRadius);
  // The demands of one step (each clamped to 0..1); true when the secondary brake acts. Without a
  // bound wheel nothing happens.
  bool Apply(float main, float secondary);
  // Damage: both efficiencies lowered by x, kept within 0..1.
  void ReduceEfficiency(float x);
  // 0 at or below the optimal temperature, 1 at or above the maximum.
  float GetDiscHeat() const;
  // The disc temperature over dt: heated by the share of the braking power (spin in rad/s), cooled
  // towards the air, the more the faster the vehicle goes (speed in m/s).
  void UpdateTemperature(float wheelSpin, float speed, float airTemperature, float dt);

  static KIV::Metadata::Class* GetMetadata();

  float m_brakeTorque = 0.0f;
  float m_brakeIntensity = 0.0f;
  Backupable m_sData;
  Properties* m_properties = nullptr;  // not owned
  Wheel* m_wheel = nullptr;            // not owned
  bool m_isUsingParkingBrake = false;
  float m_modulation = 0.0f;
  float m_wheelRadius = 0.0f;
};

}  // namespace Physics

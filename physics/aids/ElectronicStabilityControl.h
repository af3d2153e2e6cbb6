#pragma once
// Physics::ElectronicStabilityControl (element "ESC"): watches the drift angle between the chassis's
// forward axis and its direction of motion. Beyond its start angle it cuts the throttle and
// corrects the drift: by braking one wheel (realistic), by the yaw torque such a brake would give
// (arcade) and by a plain yaw torque (ultra arcade), each with its own intensity, growing with the
// drift and the speed. While the secondary brake is held it rests, and for a while after the
// release it comes back gradually. The wheel corrections address the car layout (0 front left,
// 1 rear left, 2 front right, 3 rear right): a vehicle with fewer wheels gets the throttle cut only.
#include "physics/aids/ElectronicControlUnit.h"

namespace Physics {

class ElectronicStabilityControl : public ElectronicControlUnit {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float StartAngle = 0.017453292f;  // rad
    float MaxAngle = 0.17453292f;     // rad, span from the start angle to full correction
    float Linearity = 1.2f;
    float BackToCenterMultiplier = 0.5f;
    float ArcadeIntensity = 5.0f;
    float RealisticIntensity = 1.0f;
    float ArcadeOffIntensity = 0.0f;
    float RealisticOffIntensity = 0.0f;
    float MinSpeed = 2.7777779f;  // m/s
    float MaxSpeed = 69.444443f;  // m/s
    float HandbrakeTimer = 3.0f;  // s
    float UltraArcadeIntensity = 0.0f;
    float UltraArcadeOffIntensity = 0.0f;
    float ThrottleReductionPercentage = 1.0f;
  };

  static constexpr float kFrameTime = 1.0f / 120.0f;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Takes its own copy of the record.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void PreUpdate() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;
  void SetActive(bool active) override;

  // The drift correction of strength d for the drift vector (forward axis × motion direction).
  void ApplyCorrection(float d, const KIV::GVector3& drift);

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Properties m_ownProperties;
  float m_previousAngle = 0.0f;  // rad
  float m_handbrakeTimer = 0.0f;  // s
  float m_frameTime = kFrameTime;  // "m_frameTime"
};

}  // namespace Physics

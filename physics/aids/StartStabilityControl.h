#pragma once
// Physics::StartStabilityControl: damps the chassis's yaw rate at low speed, typically at a start.
// Between its start and full yaw rates the damping grows, and it fades out towards its stop speed;
// at full operation and intensity 1 it would cancel the yaw rate within one 1/120 s frame. Created
// switched off; it keeps no state between steps besides the last operation share.
#include "physics/aids/ElectronicControlUnit.h"

namespace Physics {

class StartStabilityControl : public ElectronicControlUnit {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float StartDriftSpeed = 0.1f;  // rad/s
    float MaxDriftSpeed = 0.2f;    // rad/s
    float Intensity = 55.0f;
    float OffIntensity = 0.0f;
    float Linearity = 1.0f;
    float StopSpeed = 20.0f;  // m/s
  };

  StartStabilityControl();
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Takes its own copy of the record.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void PreUpdate() override;
  bool IsIntervening() const override { return m_isActive && m_operationPercentage > 0.0f; }
  // Stores the setting only.
  void SetActive(bool active) override { m_isActive = active; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Properties m_ownProperties;
  float m_frameTime = 1.0f / 120.0f;   // "FrameTime"
  float m_operationPercentage = 0.0f;  // "OperationPercentage"
};

}  // namespace Physics

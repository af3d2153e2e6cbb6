#pragma once
// Physics::TractionControlSystem (element "TCS"): cuts the throttle when the driven wheels spin up
// and gives it back gradually. It acts at the start of the step, before the engine takes the
// throttle, and only with the clutch closed and the front brake below 0.9; the standard-tuning flag
// gives it full weight whatever its setting.
#include "physics/aids/ElectronicControlUnit.h"

namespace Physics {

class TractionControlSystem : public ElectronicControlUnit {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float Intensity = 0.1f;
    float OffIntensity = 0.0f;
    float DownMult = 0.99f;
    float UpMult = 0.0f;
    float Min = 0.0f;
    float Threshold = 0.0f;
    float UpSmorzer = 0.0f;
    float DownSmorzer = 0.0f;
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void PreUpdate() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;
  void SetActive(bool active) override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_previousSpin = 0.0f;
  float m_throttleModulation = 1.0f;  // "ThrottleModulation"
};

// The network states of the two throttle aids: the previous spin and the modulation.
void WriteThrottleAidState(NET::BitStream& stream, float previousSpin, float modulation);
bool ReadThrottleAidState(NET::BitStream& stream, float& previousSpin, float& modulation);
void WriteCompactThrottleAidState(NET::BitStream& stream, float previousSpin, float modulation);
bool ReadCompactThrottleAidState(NET::BitStream& stream, float& previousSpin, float& modulation);

}  // namespace Physics

#pragma once
// Physics::LaunchControlSystem: the throttle cut of a start. In first gear, with the clutch slipping
// above its threshold, the engine above its speed threshold and the vehicle below its speed
// threshold, it cuts the throttle when the driven wheels spin up and gives it back gradually; its
// on/off setting does not gate it, switching off only resets its state.
#include "physics/aids/ElectronicControlUnit.h"

namespace Physics {

class LaunchControlSystem : public ElectronicControlUnit {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float Intensity = 1.0f;       // weight of the cut; 0 or less disables the aid
    float SpeedThreshold = 5.0f;  // m/s
    float ClutchThreshold = 0.0f;
    float RpmThreshold = 0.0f;    // rpm
    float SlipThreshold = 0.0f;
    float DownMultiplier = 0.99f;
    float UpMultiplier = 0.0f;
    float Min = 0.0f;
    float DownSmorzer = 0.0f;
    float UpSmorzer = 0.0f;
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

}  // namespace Physics

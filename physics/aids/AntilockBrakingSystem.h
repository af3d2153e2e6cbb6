#pragma once
// Physics::AntilockBrakingSystem: keeps the listed wheels near the peak of their longitudinal grip
// while braking. After each step a PID controller per wheel turns the wheel's slip ratio, measured
// against the slip where the current terrain's grip peaks, into a brake modulation between 0 and 1;
// at the start of the next step the modulation lowers the wheel's brake. A wheel on the parking
// brake, or a vehicle below "MinSpeed", is released; a switched-off aid keeps computing (with its
// off intensity) but never lowers a brake.
#include "kiv/core/GrowableArray.h"
#include "physics/aids/ElectronicControlUnit.h"

namespace Physics {

class Wheel;

class AntilockBrakingSystem : public ElectronicControlUnit {
 public:
  class Properties : public VehicleElement::Properties {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    VehicleElement* CreateElement(Vehicle* vehicle) override;
    VehicleElement::Properties* Clone() const override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Without values in the tuning the gains, the speed and the intensities are 0: no modulation.
    float Proportional = 0.0f;
    float Integral = 0.0f;
    float Derivative = 0.0f;
    float MinSpeed = 0.0f;      // km/h
    float Intensity = 0.0f;     // 0..1 while active
    float OffIntensity = 0.0f;  // 0..1 while switched off
    KIV::CGrowableArray<KIV::int32> Wheels;
  };

  struct BackupableState {
    struct WheelState {
      float previousError = 0.0f;
      float fPrevBrakeModulation = 1.0f;
      float totalError = 0.0f;

      static KIV::Metadata::Class* GetMetadata();
    };
    KIV::CGrowableArray<WheelState> m_wheelsState;  // one per controlled wheel

    static KIV::Metadata::Class* GetMetadata();
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Copies the record and lists the wheels it names: indices outside the vehicle's wheels are
  // skipped, a wheel named twice is controlled once.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  // Lowers the brakes by the modulations computed after the last step.
  void PreUpdate() override;
  // The next step's modulations from the wheels' slips.
  void PostUpdate() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;
  void SetActive(bool active) override;

  int GetControlledWheelCount() const { return m_controlledWheels.Count(); }
  Wheel* GetControlledWheel(int i) const { return m_controlledWheels[i]; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  Properties m_ownProperties;
  BackupableState m_backupableState;
  KIV::CGrowableArray<Wheel*> m_controlledWheels;  // not owned

 private:
  float StepTime() const;
};

}  // namespace Physics

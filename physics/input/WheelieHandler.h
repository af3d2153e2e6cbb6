#pragma once
// Physics::WheelieHandler: helps the rider hold a wheelie. With the rear wheel on the ground, above
// a minimum speed and the rider leaning back beyond a threshold, a pitch torque about the body's
// side axis drives the bike's pitch towards a wheelie angle in proportion to the demand, bounded by
// a limit that falls with speed, and fades out at higher speeds. Acts only on a motocross bike
// handler named "InputHandler".
#include "physics/input/ScrubHandler.h"

namespace Physics {

class WheelieHandler : public VehicleElement {
 public:
  class Properties;
  struct SmorzerProperties : AngleControllerProperties {
    static KIV::Metadata::Class* GetMetadata();
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  void Update() override;

  float ControlPitch(float input, float limit, const SmorzerProperties& record);
  ZEBikeBaseInputHandler* GetBikeHandler() const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  VehicleElement* m_inputHandler = nullptr;   // the element with the identifier "InputHandler"
  Properties* m_wheelieProperties = nullptr;  // the element's record
  AngleControllerState m_wheelie;             // "Wheelie" .. "DesiredTorque"; the limit stored negated
  float m_helpFactor = 0.0f;                  // "HelpFactor": kept for display, cleared only
};

class WheelieHandler::Properties : public VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float MinSpeed = 5.0f;
  float MinDriver = 0.75f;
  float InstabilityMinSpeed = 10.0f;
  float InstabilityMaxSpeed = 15.0f;
  float HelpMinSpeed = 5.0f;
  float HelpMaxSpeed = 10.0f;
  float WheelieHighLimit = 0.75f;
  float WheelieLowLimit = 0.5f;
  SmorzerProperties WheelieSmorzer;
};

}  // namespace Physics

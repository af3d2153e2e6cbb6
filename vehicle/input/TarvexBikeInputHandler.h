#pragma once
// Physics::TarvexBikeInputHandler: the bike input handler of the Tarvex control model. On the
// handlebar handler's lean steering it adds an instability model (slip, braking, throttle, sliding)
// that decides how much a yaw-rate correction towards the ideal turn acts ("Realism" 1: none), a
// steady steer blended in by lean, bars that follow the demand with bounded acceleration, throttle
// cuts, an automatic launch clutch, a front-brake modulation for a rider far back and a traction
// control level the rider steps up and down ("Race/TCSChanged").
#include "genericlib/events/EventRegistry.h"
#include "gamelib/setup/BoxSettings.h"
#include "physics/input/HandlebarBikeInputHandler.h"

namespace Physics {

class TarvexBikeInputHandler : public HandlebarBikeInputHandler {
 public:
  class Properties;

  TarvexBikeInputHandler();
  ~TarvexBikeInputHandler() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  void Update() override;
  void UpdateSteering() override;
  void UpdateClutch(float stepTime) override;
  float ComputeLaunchClutch(float stepTime) override;
  void ApplyToVehicle() override;
  // This handler puts no rider force on the body.
  void GenerateRiderForce() override {}
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;

  // The bar angle that holds the present rider lean.
  float SteadySteer() const;
  BoxSettings::Setting* GetTcsSetting() const { return m_tcsSetting; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::uint16 m_tcsLevel = 0;
  bool m_tcsUp = false;
  bool m_tcsDown = false;
  bool m_previousTcsUp = false;
  bool m_previousTcsDown = false;
  float m_handlebar = 0.0f;               // "Handlebar"
  float m_handlebarSpeed = 0.0f;
  float m_handlebarAcceleration = 1.0f;
  float m_followerState = 0.0f;
  float m_fakeAccelerationFactor = 0.0f;  // "FakeAccelerationFactor"

 private:
  void ReadOwnNetState(NET::BitStream& stream, bool full);
  void WriteOwnNetState(NET::BitStream& stream, bool full) const;
  void StepTcs();

  Properties* m_tarvexProperties = nullptr;
  BoxSettings::Setting* m_tcsSetting = nullptr;  // the vehicle configuration's "TCS", not owned
  EventRegistry::EventNode* m_tcsEvent = nullptr;
};

class TarvexBikeInputHandler::Properties : public HandlebarBikeInputHandler::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float HandlebarAcceleration = 10.0f;
  float Realism = 1.0f;
  float SteadySteerFactor = 0.0f;
  float FullLeanSteadySteerFactor = 0.0f;
  float InstabilityMaxSpeed = 100.0f;
  float InstabilityMaxAngle = 0.15f;
  float InstabilityUpFactor = 1.0f;
  float InstabilityDownFactor = 1.0f;
  float InstabilityThrottleFactor = 0.0f;
  float InstabilityBrakeFactor = 0.0f;
  float InstabilitySlipFactor = 1.0f;
  float LeanSpeedThrottleReduction = 0.0f;
  float ClutchStartReleaseSpeed = 8.333333f;
  float ClutchEndReleaseSpeed = 16.666666f;
};

}  // namespace Physics

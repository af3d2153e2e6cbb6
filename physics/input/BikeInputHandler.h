#pragma once
// Physics::BikeInputHandler: the common base of the bike input handlers. On top of the gear,
// clutch and brake logic of the input handler it reads the rider's body demands, measures the
// bike's attitude each step (lean, lean rate, heading against travel, airborne), lets the rider
// push the bike backwards with the feet, limits the throttle under hard braking and reduces the
// steering while the bike slides. The steering law belongs to the derived handlers.
#include <bit>
#include <cmath>

#include "genericlib/MemoryHelpers.h"
#include "physics/input/InputHandler.h"

namespace Physics {

class Rider;

class BikeInputHandler : public InputHandler {
 public:
  class Properties;

  class BikeDriverActions : public DriverActions {
   public:
    const CObjectId& GetClassID() const override { return GetStaticClassID(); }
    void ReadInput(const Vehicle::Input& input) override;

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float Driver = 0.0f;  // -1..1, fore-and-aft position demand
    float Weight = 0.0f;  // -1..1, weight shift demand
    bool PushBikeBack = false;
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Reset() override;
  void Update() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;
  // With a fallen rider the controls freeze (clutch open, light brakes, no steering or throttle)
  // and only the apply step runs; otherwise the handler's usual step.
  void ProcessInput(const Vehicle::Input& input, float stepTime) override;
  DriverActions* CreateDriverActions() override;
  void MeasureVehicle() override;
  void ShapeRiderDemand() override;
  void HandleReverse(float stepTime) override;
  void UpdateBrakes(float stepTime) override;
  float ComputeLaunchClutch(float stepTime) override;
  void ApplyToVehicle() override;
  // The rider's forces on the body during the force pass (derived handlers).
  virtual void GenerateRiderForce() {}

  // Horizontal, across the direction of travel, scaled by -OriginalSteer x x.
  KIV::GVector3 GetSideForce(float x) const;
  // The rider element when it is a bike rider, else null.
  Rider* GetRider() const { return m_bikeRider; }
  bool IsRiderFallen() const;
  // The rider's forces apply: forces enabled, a rider who is up, a record of the handler's class.
  bool RiderForcesApply() const {
    return m_generateForceEnabled && m_rider != nullptr && !IsRiderFallen() && m_handlerProperties != nullptr;
  }
  // "CurrentLean" against "BaseLeanLimit", in [-1, 1] (1 at or past the limit on the positive side);
  // 0 without a positive limit.
  float GetLeanRatio() const;
  BikeDriverActions& BikeActions() const { return *static_cast<BikeDriverActions*>(m_actions); }
  Properties& BikeProperties() const;
  // tan(lean), kept with the bits of the lean it was taken of: the steady steer takes it of the
  // rider lean it has just set, and the next step's measure takes it of that same lean.
  float RiderLeanTangent(float lean) const {
    const KIV::uint32 bits = std::bit_cast<KIV::uint32>(lean);
    if (bits != m_leanTangentBits) {
      m_leanTangentBits = bits;
      m_leanTangent = std::tan(lean);
    }
    return m_leanTangent;
  }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  VehicleElement* m_rider = nullptr;  // the element with the identifier "Rider", not owned
  bool m_isAirborne = false;          // "IsAirborne"
  float m_riderElevation = 0.0f;      // "RiderElevation"
  float m_riderLean = 0.0f;           // "RiderLean", angle
  float m_originalSteer = 0.0f;       // "OriginalSteer"
  float m_originalDriver = 0.0f;      // "OriginalDriver"
  float m_originalWeight = 0.0f;      // "OriginalWeight"
  float m_currentLean = 0.0f;         // "CurrentLean", angle
  float m_currentLeanSpeed = 0.0f;    // "CurrentLeanSpeed"
  float m_baseLeanLimit = 0.0f;       // "BaseLeanLimit", angle
  float m_leanLimit = 0.0f;           // "LeanLimit", angle
  float m_speedDirectionCosine = 1.0f;  // "SpeedDirectionCosine"
  float m_speedDirectionAngle = 0.0f;   // "SpeedDirectionAngle", 0..pi
  float m_steerRadius = 0.0f;           // "SteerRadius", m
  float m_pushBackDelay = 0.0f;         // kept over resets
  bool m_generateForceEnabled = true;   // "GenerateForceEnabled"
  float m_terrainLean = 0.0f;           // "TerrainLean"
  KIV::GVector3 m_debugHelpTorque;
  KIV::GVector3 m_debugHelpForceApplicationPoint;
  KIV::GVector3 m_debugHelpForce;
  KIV::GVector3 m_riderForce;
  KIV::GVector3 m_riderFrontTorque;
  KIV::GVector3 m_riderSideTorque;
  KIV::GVector3 m_riderFrontApplicationPoint;
  KIV::GVector3 m_riderSideApplicationPoint;

 protected:
  // The fields of WriteNetState after the base's, into the record's run.
  void WriteNetFields(NET::BitRun& run) const;

 private:
  Rider* m_bikeRider = nullptr;  // m_rider as a bike rider, or null: found with it at each reset
  // RiderLeanTangent's last lean and tangent: tan(+0) is +0.
  mutable KIV::uint32 m_leanTangentBits = 0;
  mutable float m_leanTangent = 0.0f;
};

class BikeInputHandler::Properties : public InputHandler::Properties {
 public:
  Properties();
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float LeanLimit = 0.89f;
  float TuckedLeanLimit = 0.0f;
  float TuckedPosition = -0.8f;
  float BurnoutLeanLimit = 0.0f;
  float StoppedLeanLimit = 0.1f;
  float AirborneLeanLimit = 0.89f;
  float StoppedSpeedThreshold = 2.0f;
  float SkidLeanFactor = 0.3f;
  float MaxPushBackForce = 500.0f;
  float MaxPushBackSpeed = 1.9444444f;  // 7 km/h
  float DriverSmorzer = 0.6f;
  float ThrottleLimiterSpeedThreshold = 0.0f;
  float BrakeThreshold = 1.0f;
  float ThrottleLimiter = 1.0f;
  bool EnableDriverModulation = false;
};

// A new handler of class H attached to vehicle by record, then reset (null without memory): the
// CreateElement of the bike handlers' records.
template <class H>
VehicleElement* NewBikeInputHandler(Vehicle* vehicle, VehicleElement::Properties* record) {
  auto* handler = MemNew<H>();
  if (handler != nullptr) {
    handler->Attach(vehicle, record);
    handler->Reset();
  }
  return handler;
}

}  // namespace Physics

#pragma once
// Physics::InputHandler: the vehicle element that turns the driver's control record into the
// vehicle's controls once per step: throttle, brakes, steering, clutch and gear. It owns the gear
// logic: sequential manual shifting (one change per press), automatic selection from a table of
// shift speeds, the automatic clutch for starts and gear changes, reverse, joined brakes and the
// holding brake at standstill. Bike and car handlers derive from it.
//
// Found by the other elements through the element identifier "InputHandler".
#include "kiv/core/GrowableArray.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VehicleElement.h"

namespace NET {
class BitRun;
}

namespace Physics {

class InputHandler : public VehicleElement, public VehicleLifecycleObserver {
 public:
  class Properties;

  // The driver's demands of one step.
  class DriverActions {
   public:
    DriverActions() = default;
    DriverActions(const DriverActions&) = delete;
    DriverActions& operator=(const DriverActions&) = delete;
    virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
    virtual ~DriverActions() = default;
    virtual void ReadInput(const Vehicle::Input& input);

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float Throttle = 0.0f;        // 0..1
    float MainBrake = 0.0f;       // 0..1, front
    float SecondaryBrake = 0.0f;  // 0..1, rear or parking
    float Steer = 0.0f;           // -1..1 as read; an angle once the handler steers
    float Clutch = 0.0f;          // 0 engaged, 1 open
    int DesiredGear = 0;          // -1 reverse, 0 neutral, 1.. gears
    bool InReverse = false;       // driving backwards on the brake pedal (car)
    KIV::uint8 tuck = 0;          // the input's assistance flag, the bikes' tuck button
    KIV::uint8 gameData[2] = {0, 0};
    // The rider's traction-control step demands of this step (not reflected; set by the game side).
    bool TcsUp = false;
    bool TcsDown = false;
  };

  // What the demands mean in the vehicle's present state.
  class DrivingSituation {
   public:
    DrivingSituation() = default;
    DrivingSituation(const DrivingSituation&) = delete;
    DrivingSituation& operator=(const DrivingSituation&) = delete;
    virtual const CObjectId& GetClassID() const { return GetStaticClassID(); }
    virtual ~DrivingSituation() = default;
    // Answers IsDoingBurnout.
    virtual bool Evaluate(const Vehicle& vehicle, const DriverActions& actions);

    static const CObjectId& GetStaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool IsAccelerating = false;
    bool IsBraking = false;
    bool IsUsingSecondaryBrake = false;
    bool IsAtLowSpeed = false;
    bool IsGoingBackwards = false;
    bool IsDoingBurnout = false;
  };

  // Entry g of the shift table: up-shift speed of gear g, down-shift speed below which it shifts
  // down, and the same while accelerating (m/s).
  struct ShiftSpeed {
    float up = 0.0f;
    float down = 0.0f;
    float downWithThrottle = 0.0f;
  };

  InputHandler() = default;
  ~InputHandler() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  void PreUpdate() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;

  // The step protocol.
  virtual void ProcessInput(const Vehicle::Input& input, float stepTime);
  virtual void GetFlags(KIV::uint8& flags) const;
  virtual void SetFlags(KIV::uint8 flags);
  virtual DriverActions* CreateDriverActions();
  virtual DrivingSituation* CreateDrivingSituation();
  virtual void MeasureVehicle() {}
  virtual void ShapeRiderDemand() {}
  virtual void HandleReverse(float) {}
  virtual void UpdateThrottle();
  virtual void UpdateBrakes(float stepTime);
  virtual void UpdateSteering() {}
  virtual void UpdateGearbox(float stepTime);
  // Answers the new CanChange.
  virtual bool SelectGearManually();
  virtual void SelectGearAutomatically();
  virtual void UpdateClutch(float stepTime);
  virtual float ComputeLaunchClutch(float stepTime);
  virtual void ApplyToVehicle();

  void BuildShiftSpeeds();
  float FindUpShiftRps(int gear) const;
  float FindDownShiftRps(int gear) const;
  float ComputeDrivingClutch(float stepTime);
  bool IsAutomatic() const;
  bool IsAutomaticIdle() const { return IsAutomatic() && m_gearChangeTimer == 0.0f; }
  void SetForcedAutomatic(bool on) { m_forcedAutomatic = on; }
  float GetUpShiftSpeed(int gear) const;
  float GetDownShiftSpeed(int gear) const;
  const ShiftSpeed* GetShiftSpeed(int gear) const;
  int GetShiftSpeedCount() const { return m_shiftSpeeds.Count(); }

  DriverActions* GetActions() const { return m_actions; }
  DrivingSituation* GetSituation() const { return m_situation; }
  Properties* GetHandlerProperties() const { return m_handlerProperties; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_canChange = true;          // "CanChange"
  bool m_forcedAutomatic = false;
  bool m_sequential = true;         // "Sequential"
  int m_desiredGear = 0;            // "DesiredGear": the queued gear, 0 for none
  KIV::CGrowableArray<ShiftSpeed> m_shiftSpeeds;
  DriverActions* m_actions = nullptr;         // "Actions", owned
  DrivingSituation* m_situation = nullptr;    // "Situation", owned
  float m_gearChangeTimer = 0.0f;   // "GearChangeTimer"
  float m_clutchSlipTime = 0.0f;
  float m_overLimitTime = 0.0f;     // "OverLimitTime"
  float m_timeSinceLastChange = 0.0f;  // "TimeSinceLastChange"
  Properties* m_handlerProperties = nullptr;  // the element's record, typed

 protected:
  // The handler's fields of WriteNetState, into the record's run; each handler's own follow its base's.
  void WriteNetFields(NET::BitRun& run) const;
  // The vehicle's engine; the handler is always attached to a vehicle before it steps.
  Engine& GetEngine() const { return m_vehicle->GetEngine(); }
  // Mean of the absolute forward speed and the speed.
  float SpeedEstimate() const;
  // The control record of the running step.
  const Vehicle::Input& RawInput() const { return *m_input; }

 private:
  const Vehicle::Input* m_input = nullptr;
};

class InputHandler::Properties : public VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool AutomaticTransmission = true;
  bool JoinedBrakes = false;
  float JoinedBrakesFrontModifier = 1.0f;
  float JoinedBrakesRearModifier = 0.0f;
  float HighClutchReductionRate = 1.0f;
  float LowClutchReductionRate = 50.0f;
  float ErrorAmplification = 1.0f;  // stored only
  float ClutchChangeSpeed = 3.0f;
  float ChangeDownSpeedThreshold = 15.0f;
  float ChangeUpSpeedFactor = 0.9f;
  float StartRpmClamp = 0.2f;
  float ChangeDownThrottle = 0.5f;
  bool GearChangeOverLimit = false;
  float OverLimitChangeTime = 0.5f;
  float OverLimitChangeSpeed = 0.0f;
  float ChangeTimeThreshold = 0.5f;
  bool EnableNeutralGearBlock = false;
  float NeutralGearMaxSpeed = 100.0f;
};

}  // namespace Physics

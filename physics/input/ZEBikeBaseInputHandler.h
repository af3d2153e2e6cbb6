#pragma once
// Physics::ZEBikeBaseInputHandler: the input handler of the motocross bikes. The rider does not
// turn the handlebar: the steering and weight demands set a lean the rider wants, which a lean law
// smooths into a lean command, turns into a lean acceleration, a roll torque and the side force the
// front tyre must give, and finally into the steering angle that gives it. A help force at the
// front contact pushes the tyre's real side force towards the one asked for. The handler also
// detects the scrub (laying the bike over on the lip of a jump) and estimates the ground's bank.
#include "physics/input/BikeInputHandler.h"

namespace Physics {

class ContactPatch;

class ZEBikeBaseInputHandler : public BikeInputHandler {
 public:
  class Properties;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Binds the handler and derives the counter-steer sigmoid from the record.
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  // The rider's forces, then the front help (riding, not fallen, forces enabled).
  void Update() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;
  // The bike's attitude, then the scrub detection and the ground's bank.
  void MeasureVehicle() override;
  // The lean and steering law.
  void UpdateSteering() override;

  // The bank of the ground under both wheels; balance is handed over and not used.
  float ComputeTerrainLean(float balance) const;
  void ApplyFrontHelp();

  // The steering law's parts.
  void UpdateLeanAndSteer(float e);
  void UpdateScrubLeanAndSteer(float u);
  float ComputeDynamicSteer(float lambda, float L);
  float SteerForSideForce(float F, float lambda, float L);
  float ComputeSteadyStateSteer(float L) const;
  void SetFrontFrame(const KIV::GVector3& direction, const KIV::GVector3& up, const KIV::GVector3& side);
  void SetFrontFrameFromContact(const ContactPatch& contact);

  Properties& ZEProperties() const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float m_frontLoad = 100.0f;                  // "FrontLoad", N
  float m_helpFactor = 0.3f;                   // "HelpFactor"
  float m_helpLimitFactor = 1.0f;              // "HelpLimit"
  float m_inputLean = 0.0f;                    // "InputLean"
  float m_leanSmorzer = 0.0f;                  // "LeanSmorzer"; -1 while smoothing exponentially
  float m_deltaLean = 0.0f;                    // "DeltaLean"
  float m_steadySteerCounterSteerParamA = 0.0f;  // "SteadySteerCounterSteerParamA"
  float m_steadySteerCounterSteerParamB = 0.0f;  // "SteadySteerCounterSteerParamB"
  float m_instabilityMultiplierX = 0.0f;       // "InstabilityMultiplierX"
  float m_instabilityMultiplierY = 0.0f;       // "InstabilityMultiplierY"
  float m_instabilityForceMultiplier = 0.0f;   // "InstabilityForceMultiplier"
  float m_angularAcceleration = 0.0f;          // "AngularAcceleration", rad/s^2
  float m_desiredSideForce = 0.0f;             // "DesiredSideForce"
  float m_desiredSlipAngle = 0.0f;             // "DesiredSlipAngle"
  float m_desiredTorqueOnZ = 0.0f;             // "DesiredTorqueOnZ"
  float m_actualSideForce = 0.0f;              // "ActualSideForce"
  float m_idealSideForce = 0.0f;               // "IdealSideForce"
  float m_appliedSideForce = 0.0f;             // "AppliedSideForce"
  float m_theoreticalSideForceLimit = 0.0f;    // "TheoreticalSideForceLimit"
  float m_sideForceLimit = 0.0f;               // "SideForceLimit"
  float m_desiredSteer = 0.0f;                 // "DesiredSteer"
  float m_steadyStateSteer = 0.0f;             // "SteadyStateSteer"
  float m_outputSteer = 0.0f;                  // "OutputSteer"
  KIV::GVector3 m_frontVelocityDirection{0.0f, 0.0f, 1.0f};  // "FrontVelocityDirection"
  KIV::GVector3 m_frontVelocityUp{0.0f, 1.0f, 0.0f};         // "FrontVelocityUp"
  KIV::GVector3 m_frontVelocitySide{1.0f, 0.0f, 0.0f};       // "FrontVelocitySide"
  float m_timeInAir = 0.0f;                    // "TimeInAir"
  float m_timeInScrub = 0.0f;                  // "TimeInScrub"
  float m_scrubInputLimit = 0.0f;              // "ScrubInputLimit"
  bool m_canScrub = true;                      // "CanScrub"
  bool m_isDoingScrub = false;                 // "IsDoingScrub"
  bool m_isPreparingScrub = false;             // "IsPreparingScrub"

 protected:
  // The fields of WriteNetState after the base's, into the record's run.
  void WriteNetFields(NET::BitRun& run) const;
};

class ZEBikeBaseInputHandler::Properties : public BikeInputHandler::Properties {
 public:
  // The steering of one scrub phase.
  struct ScrubProperties {
    static KIV::Metadata::Class* GetMetadata();

    float LeanLimit = 0.89f;  // angle
    float LeanSmorzer = 0.88f;
    float Smorzer = 0.0f;
    float SteerMultiplier = 1.0f;
    float SteerFactor = 0.5f;
    float SteadySteerFactor = 0.0f;
  };

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float HelpFactor = 0.3f;
  float MaxHelpFactor = 1.0f;
  float FrontHelpSlipFactor = 0.0f;
  float RearHelpSlipFactor = 0.0f;
  float ThrottleHelpReduction = 0.0f;
  float BrakeHelpReduction = 0.0f;
  float HelpLimit = 1.0f;
  float MaxHelpLimit = 1.0f;
  float AirborneHelpLimit = 0.0f;
  float HelpReductionMinSpeedThreshold = 0.0f;
  float HelpReductionMaxSpeedThreshold = 5.0f;
  float WheelieSteerReduction = 0.0f;
  float InstabilityMultiplierX = 0.0f;
  float MaxInstabilityMultiplierX = 0.0f;
  float InstabilityMultiplierY = 0.0f;
  float MaxInstabilityMultiplierY = 0.0f;
  float InstabilityForceMultiplier = 0.0f;
  float MaxInstabilityForceMultiplier = 0.0f;
  float AirborneInstabilityMultiplierX = 0.0f;
  float AirborneInstabilityMultiplierY = 0.0f;
  float AirborneInstabilityForceMultiplier = 0.0f;
  float LeanAcceleration = 0.0f;
  float LeanAccelerationTime = 0.018f;
  float LeanAccelerationSpeedTime = 0.0003f;
  float LeanMaxAcceleration = 0.0f;
  float LeanMaxSpeed = 0.0f;  // read and copied only
  float LeanK = 200.0f;
  float LeanDamp = 80.0f;
  float DesiredLeanSmorz = 0.0f;
  float LeanBaseTimeFactor = 0.88f;
  float LeanProgressionMinSpeedThreshold = 2.0f;
  float LeanProgressionMaxSpeedThreshold = 5.0f;
  float LeanProgressionTimeLowFactor = 0.4f;
  float LeanProgressionTimeHighFactor = 0.4f;
  float LeanRaisedTimeFactor = 0.2f;
  float LeanSpeedTimeFactor = 0.005f;
  float BrakeTimeFactor = 0.0f;
  float LeanAngleMinDelta = 0.2f;
  float LeanAngleMaxDelta = 0.8f;
  float LeanAngleMinTimeFactor = 0.0f;
  float LeanAngleMaxTimeFactor = 0.0f;
  float LeanLowSpeedThreshold = 0.0f;
  float LeanLowSpeedTimeFactor = 1.0f;
  float LeanMultiplierTimeFactor = 8.0f;
  float StoppieLeanFactor = 1.0f;
  float StoppieLeanBlendFactor = 0.1f;
  float ThrottleLeanDeltaAngle = 0.0f;
  float BrakeLeanDeltaAngle = 0.0f;
  float WeightFactor = 0.15f;
  float SteerFactor = 1.0f;
  float SteerCorrection = 1.0f;
  float DynamicLeanBlendFactor = 0.0f;
  float DynamicMinLeanLimit = 0.0f;
  float DynamicMaxLeanLimit = 1.5707964f;
  float TerrainLeanBalance = 1.0f;
  float WheelieSteerSmorzer = 0.01f;
  float WheelieSteerCorrection = 0.7f;
  float AirborneSteerCorrection = 0.7f;
  float SteerCorrectionMinSpeedThreshold = 0.0f;
  float SteerCorrectionMaxSpeedThreshold = 20.0f;
  float SteerCorrectionMinFactor = 1.0f;
  float SteerCorrectionMaxFactor = 1.0f;
  float SteerCorrectionExtraFactor = 0.0f;
  float SteadySteerMultiplier = 1.0f;
  float SteadySteerCounterSteerFactor = 0.0f;
  float SteadySteerCounterSteerSpeed = 0.0f;
  float SteadySteerCounterSteerStart = 0.0f;
  float SteadySteerCounterSteerFull = 0.0f;
  float WhipMinWeight = 0.3f;
  bool EnableScrub = true;
  float ScrubMinSpeed = 10.0f;
  float ScrubPrepTime = 0.0f;
  float ScrubTime = 0.0f;
  float ScrubMaxAngle = 0.7853982f;
  float ScrubLeanFactor = 0.0f;
  ScrubProperties ScrubPrep;
  ScrubProperties ScrubPrepAirborne;
  ScrubProperties ScrubClosing;
  bool ComputeTerrainLean = false;
  bool UseSimplifiedForces = false;  // read and copied only
  float ActualSideForceFactor = 1.0f;
};

}  // namespace Physics

#pragma once
// Physics::ZERider: the rider of a motocross bike, a point mass hung on the bike by a spring and a
// damper. Every step it pulls towards a rest point that moves with the rider's fore-and-aft and
// lateral demands, pushes the bike back with the opposite force and integrates its own motion.
// From that force and the bike's state it decides falls (high side, impact, low side, looping,
// over the bars) and temporary lean reductions (semi-falls, hard landings), and it turns its
// displacement into the graphic pose the animation shows.
#include "physics/pilot/Rider.h"

namespace Physics {

class BikeInputHandler;

class ZERider : public Rider {
 public:
  class Properties;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  void Update() override;
  void PostUpdate() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void OnVehicleMoved(const KIV::GMatrix& delta, const KIV::GVector3& oldPosition) override;

  void SetSpringEnabled(bool on);
  bool IsSpringEnabled() const { return m_springEnabled; }
  KIV::GVector3 ComputeRestPosition() const;
  KIV::GVector3 ComputeRestVelocity(const KIV::GVector3& point) const;
  // The fall decision of the step; force is cleared when a fall starts.
  void DetectFall(KIV::GVector3& force);
  // The roll rate about the bike's forward axis that the rear wheel's side slip throws it into.
  void ApplyHighSideRoll();
  void UpdateGraphicPose();
  void BlendToAttachedPose();

  // Inline: asked for several times at every step.
  const Properties& ZEProperties() const {
    const Properties* kept = m_riderRecord.KeptAs<Properties>(m_properties);
    return kept != nullptr ? *kept : CastZEProperties();
  }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_resetDone = false;
  bool m_springEnabled = true;
  float m_interpolateTime = 0.0f;  // "InterpolateTime": weight of the attached pose
  KIV::GVector3 m_deltaPos;        // "DeltaPos": spring displacement in the body frame
  KIV::uint8 m_syncedCode = 0;
  float m_syncedCodeTime = 0.0f;

 private:
  void StartLeanReduction(KIV::int32 kind, float reduction, float holdTime, float fadeTime);
  // The record cast anew, or the defaults when it is none of this class.
  const Properties& CastZEProperties() const;

  const BikeInputHandler* m_bikeInputHandler = nullptr;  // m_inputHandler as a bike's, or null: set with it
};

class ZERider::Properties : public Rider::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  VehicleElement* CreateElement(Vehicle* vehicle) override;
  VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float Stiffness = 20000.0f;
  float Damp = 5000.0f;
  KIV::GVector3 DeltaFrontPhysicsOffset;
  KIV::GVector3 DeltaRearPhysicsOffset;
  KIV::GVector3 DeltaSidePhysicsOffset;
  KIV::GVector3 GfxOffset;
  KIV::GVector3 GfxAnimOffset;  // stored only
  float GfxSaddleHeight = 0.0f;
  float NeutralGfxAngle = 0.0f;
  float GfxMaxLandingAngle = 0.0f;
  KIV::GVector3 DeltaFrontGfxOffset;
  float DeltaFrontGfxAngle = 0.0f;
  KIV::GVector3 DeltaRearGfxOffset;
  float DeltaRearGfxAngle = 0.0f;
  KIV::GVector3 DeltaSideGfxOffset;
  float DeltaSideGfxAngle = 0.0f;  // stored only
  float DeltaUpGfxFactor = 0.0f;
  float DeltaUpGfxOffset = 0.0f;
  float FallMinSpeed = 0.0f;
  float FallAngularSpeedLimit = 0.0f;
  float FallForceLimit = 0.0f;
  float FallSideAngle = 1.5707964f;
  float FallSideForceLimit = 0.0f;
  float BumpForceTrigger = 5000.0f;
  float FallHorizontalForceLimit = 0.0f;
  float FallVerticalForceLimit = 0.0f;
  float FallLeanLimit = 0.0f;
  float FallTerrainLeanReduction = 1.0f;
  float FallPitchLimit = 0.0f;
  float FallPitchLimitStartCheckHeight = 0.0f;
  float FallHighSideThresholdAngle = 0.7853982f;
  float SemiHighSideThresholdAngle = 0.7853982f;
  float SemiFallSideAngle = 0.0f;
  float SemiLowSideSpeedThreshold = 50.0f;
  float SemiLowSideLeanReduction = 1.0f;
  float SemiLowSideLeanReductionTime = 0.0f;
  float SemiLowSideLeanReductionExtraTime = 0.0f;
  float HighSpeedSemiLowSideLeanReduction = 1.0f;
  float HighSpeedSemiLowSideLeanReductionTime = 0.0f;
  float HighSpeedSemiLowSideLeanReductionExtraTime = 0.0f;
  float SemiHighSideLeanReduction = 1.0f;
  float SemiHighSideLeanReductionTime = 0.0f;
  float SemiHighSideLeanReductionExtraTime = 0.0f;
  float LandingForceLimit = 0.0f;
  float LandingLeanReduction = 1.0f;
  float LandingLeanReductionTime = 0.0f;
  float LandingLeanReductionExtraTime = 0.0f;
  float StablePositionBlend = 0.0f;
  // Stored only.
  bool EnableCollisionDetection = false;
  float CollisionImpulseThreshold = 0.0f;
  float FrontCollisionImpulseThreshold = 0.0f;
  float RearCollisionImpulseThreshold = 0.0f;
  float SideCollisionImpulseThreshold = 0.0f;
  float BumpCollisionImpulseThreshold = 0.0f;
  float FrontAngleThreshold = 0.9f;
  float FrontCollisionTime = 0.0f;
  float RearCollisionTime = 0.0f;
  float SideCollisionTime = 0.0f;
  float BumpCollisionTime = 0.0f;
  bool UseClutchChangingUp = true;
  bool UseClutchChangingDown = true;
};

}  // namespace Physics

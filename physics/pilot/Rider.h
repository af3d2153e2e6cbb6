#pragma once
// Physics::Rider: the rider of a bike. On top of the pilot it keeps the rider's body demands
// (fore-and-aft position, lateral weight, tuck-in with its press and release delays), the rider's
// frame that lags the bike's pitch, the fall state and the fallen body that flies, lands, slides
// and settles until the ragdoll takes over, and the rider's part of the network state.
//
// The rider raises no events: the animation, the input handlers and the race read its state, and
// a fall switches the abandoned bike's terrain collision on and calls the vehicle's fall hook.
#include "kiv/render/BoundingBox.h"
#include "physics/pilot/Pilot.h"
#include "physics/vehicle/KeptRecordCast.h"

namespace NET {
class BitRun;
}

namespace CollisionLib {
class TerrainFollower;
}

namespace Physics {

class Rider : public Pilot {
 public:
  class Properties;

  enum FallKind : KIV::uint32 { kFallNone = 0, kFallHiSide = 1, kFallCollision = 2, kFallLoSide = 3, kFallWheelie = 4, kFallStoppie = 5 };
  enum LeanReductionKind : KIV::int32 {
    kLeanReductionNone = 0,
    kLeanReductionSemiHighSide = 2,
    kLeanReductionSemiLowSide = 3,
    kLeanReductionHighSpeedSemiLowSide = 4,
    kLeanReductionLanding = 5,
  };

  // The fall id the rider animation receives for a fall kind: the hash of "ZL_FORCE_HI_SIDE" and
  // its siblings for kinds 1 to 5, the empty-name id for 0 and for kinds beyond the table.
  static CObjectId GetFallId(KIV::uint32 kind);
  // The table GetFallId reads, by kind.
  static constexpr int kFallKindCount = 6;
  static constexpr CObjectId kFallIds[kFallKindCount] = {CObjectId(),
                                                         CObjectId("ZL_FORCE_HI_SIDE"),
                                                         CObjectId("ZL_FORCE_COLLISION"),
                                                         CObjectId("ZL_FORCE_LO_SIDE"),
                                                         CObjectId("ZL_FORCE_WHEELIE"),
                                                         CObjectId("ZL_FORCE_STOPPIE")};

  Rider();
  ~Rider() override;
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  void Attach(Vehicle* vehicle, VehicleElement::Properties* properties) override;
  void Reset() override;
  // Tuck-in ramp, then the fallen flight.
  void PostUpdate() override;
  void WriteNetState(NET::BitStream& stream) override;
  void ReadNetState(NET::BitStream& stream) override;
  void WriteCompactNetState(NET::BitStream& stream) override;
  void ReadCompactNetState(NET::BitStream& stream) override;

  // The rider comes off the bike (nothing when already fallen).
  void StartFall();
  // Rotation rows from the bike's right axis and the rider's up axis drawn towards the bike's.
  void UpdateRiderFrame();
  // The follower walks to position again; its full search when the walk keeps hitting borders.
  bool RelocateTerrainFollower();
  // The ragdoll may take the fallen body (enabled, its activation delay run).
  bool IsRagdollActive() const;
  // While the ragdoll drives the fallen body, the body is where the ragdoll's pelvis is and moves as
  // it does, so a fall that goes on without the ragdoll starts from there. Not fallen, or a matrix or
  // velocity that is not finite: nothing.
  void FollowRagdoll(const KIV::GMatrix& pelvis, const KIV::GVector3& velocity);
  bool IsOnGround() const;
  float GetGroundHeight() const;
  // Seconds until the fallen body reaches the ground, never negative.
  float GetDropTime() const;
  CollisionLib::TerrainFollower* GetTerrainFollower() const { return m_terrainFollower; }
  void SetGfxOffset(const KIV::GVector3& v) { m_gfxOffset = v; }
  void SetFallDetection(bool on) { m_fallDetection = on; }
  bool IsFallen() const { return m_isFallen; }
  // Makes the rider fall at its next fall decision.
  void RequestFall() { m_fallRequested = true; }
  // The reaction the animation shows while riding: 1 for a bump (the vertical force above
  // bumpForceTrigger), else the running lean reduction.
  KIV::int32 GetReactionCode(float bumpForceTrigger) const;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::uint32 m_fallKind = kFallNone;
  KIV::int32 m_leanReductionKind = kLeanReductionNone;
  float m_leanReduction = 1.0f;                // "LeanReduction"
  float m_totalLeanReduction = 1.0f;           // "TotalLeanReduction"
  float m_currentLeanReductionTime = 0.0f;     // "CurrentLeanReductionTime"
  float m_leanReductionTime = 0.0f;            // "LeanReductionTime"
  float m_leanReductionExtraTime = 0.0f;       // "LeanReductionExtraTime"
  float m_totalLeanReductionTime = 0.0f;       // "TotalLeanReductionTime"
  float m_riderPosition = 0.0f;                // "RiderPosition": -1 forward .. 1 backward
  float m_riderWeight = 0.0f;                  // "RiderWeight"
  float m_tuckedIn = 0.0f;                     // "TuckedIn"
  float m_tuckPressTime = 0.0f;
  float m_tuckReleaseTime = 0.0f;
  float m_tuckInDemand = 0.0f;                 // 1 while the tuck button is held
  KIV::GMatrix m_graphicTransformation;
  bool m_isFallen = false;                     // "IsFallen"
  bool m_ragdollSuppressed = false;
  bool m_ragdollDriven = false;  // set by the rider animation while its ragdoll runs
  bool m_fallDetection = true;                 // "FallDetection"
  bool m_fallRequested = false;
  VehicleElement* m_inputHandler = nullptr;         // "InputHandler", not owned
  VehicleElement* m_ragdollLimitControl = nullptr;  // "RagdollLimitControl", not owned
  CollisionLib::TerrainFollower* m_terrainFollower = nullptr;  // owned, made at the first fall
  KIV::CAABoundingBox m_bodyBox;               // the fallen body in its own frame
  KIV::GVector3 m_gfxOffset;                   // "GfxOffset": graphic attachment, body frame
  KIV::GVector3 m_deltaFrontDirection;
  float m_deltaFrontLength = 0.0f;
  KIV::GVector3 m_deltaRearDirection;
  float m_deltaRearLength = 0.0f;
  KIV::GVector3 m_deltaSideDirection;
  float m_deltaSideLength = 0.0f;
  float m_staticDeflection = 0.0f;
  KIV::GVector3 m_force;                       // "Force": spring and damper force, world frame
  float m_fallFlightTime = 0.0f;
  float m_fallTime = 0.0f;
  float m_followerHeight = 0.0f;               // ground height under the follower's last walk

 protected:
  // WriteNetState in two parts: the place, speed and pose, a run of raw values, then the fields after
  // them, both into one gathering run or, where the stream has no room for one, with the stream's own
  // writers. The record is smaller than a run's window, so the pose's block always has its room there.
  void WriteNetPose(NET::BitStream& stream) const;
  void WriteNetPose(NET::BitRun& run) const;
  void WriteNetFields(NET::BitRun& run) const;
  void WriteNetFields(NET::BitStream& stream) const;
  // Inline: asked for at every step.
  const Properties& RiderProperties() const {
    const Properties* kept = m_riderRecord.Kept(m_properties);
    return kept != nullptr ? *kept : CastRiderProperties();
  }
  float StepLength() const;
  float Gravity() const;
  // The follower walks to p; true when it stopped at a border. Its ground height is kept.
  bool WalkFollower(const KIV::GVector3& p);
  void UpdateFallenBody(float dt);
  void AlignFallenOrientation(float dt, const KIV::GVector3& direction, float upRate, float forwardRate);

  // Read by RiderProperties and narrowed by the subclasses' own record reads.
  KeptRecordCast<Properties, VehicleElement::Properties> m_riderRecord;

 private:
  // The record cast anew, or the defaults when it is none of this class.
  const Properties& CastRiderProperties() const;
};

class Rider::Properties : public Pilot::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool EnableRagdoll = true;
  float RagdollActivationDelay = 0.0f;
  float SpeedDirectionInfluence = 1.0f;  // stored only
  float StandingStillSpeed = 0.0f;       // stored only
  float YSmorzerFactor = 0.0f;
  float YMultiplier = 2.0f;              // stored only
  float FallDeceleration = 10.0f;
  float FallExtraDeceleration = 0.0f;
  float TuckInPressTime = 0.0f;
  float TuckInReleaseTime = 0.0f;
  float TuckInPressSpeed = 10000.0f;
  float TuckInReleaseSpeed = 10000.0f;
  float CollisionCheckDelay = 0.0f;
  float StaticCollisionRestitution = 0.1f;   // stored only
  float DynamicCollisionRestitution = 1.0f;  // stored only
};

}  // namespace Physics

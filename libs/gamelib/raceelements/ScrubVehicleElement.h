#pragma once
// ScrubVehicleElement: the bike's scrub and whip. The scrub button pressed just before a take-off
// lays the bike over in the air along the rider's scrub animation; a clean landing gives a short
// turbo, a failed take-off a speed penalty, a bad landing a fall. Pressed in the air the same phases
// run as a whip, never rated. The element starts disabled; ScrubEnableRaceElement enables it on
// every vehicle of a race whose configuration lists it.
//
// Runs inside the vehicle's step (the force pass), main thread only.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceElement.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/TString.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VehicleElement.h"

class CZL_BaseVehicle;
class CZL_PhysicsComponent;
class Skills;
class VehicleModifierList;

namespace GCLib {
class RiderAnimationsBehaviour;
}
namespace KIV {
namespace Metadata {
class Enum;
}
}  // namespace KIV
namespace Physics {
class BikeInputHandler;
class Rider;
}  // namespace Physics

// The rider's "FallDetection"; the rider re-derives its pose when it turns on.
void SetRiderFallDetection(Physics::Rider& rider, bool on);
// The scrub button of a vehicle input: the high byte of the game's input word.
bool IsScrubButtonPressed(const Physics::Vehicle::Input& input);

class ScrubVehicleElement : public Physics::VehicleElement,
                            public Physics::VehicleRespawnObserver,
                            public Physics::VehicleCollisionsObserver {
 public:
  class Properties;

  enum State : KIV::int32 {
    Ready = 0,
    Whip = 1,
    Leaning = 2,
    FirstPhaseAnim = 3,
    Wobbling = 4,
    Aborting = 5,
    Aborted = 6,
    JumpMiddle = 7,
    SecondPhaseAnim = 8,
    Succeeded = 9,
  };
  static constexpr int kStateCount = 10;

  enum Event { kEventInit, kEventReady, kEventStart, kEventAbort, kEventFail, kEventGood, kEventPerfect, kEventWhipStart, kEventCount };

  // Raised with the Init event; its class is announced as its base's, so only handlers that know
  // the type read the expected time.
  struct ScrubInitEventParams : CAbsRace::VehicleEventParams {
    ScrubInitEventParams(int vehicleIndex, float expectedTime)
        : CAbsRace::VehicleEventParams(vehicleIndex), m_fExpectedTime(expectedTime) {}
    static KIV::Metadata::Class* GetMetadata();
    float m_fExpectedTime;  // from the press to the end of the first phase
  };

  ScrubVehicleElement();
  ~ScrubVehicleElement() override;

  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  // Keeps the record and declares the eight events of the owning race vehicle.
  void Attach(Physics::Vehicle* vehicle, Physics::VehicleElement::Properties* properties) override;
  // After every element of the vehicle exists: observers, sibling elements, Ready.
  void Reset() override;
  // The vehicle's force pass: turbo and penalty, then the phases, the orientation, the rider force
  // and the sink check.
  void Update() override;
  void WriteNetState(NET::BitStream& stream) override;
  // A state above the last one leaves everything as it was and fails the stream.
  void ReadNetState(NET::BitStream& stream) override;

  void OnRespawn() override;
  void OnCollision(const Physics::CollisionInfo& collision) override;

  // Enabling needs the "Rider" and "InputHandler" elements and the rider's Skills play element;
  // without them the element stays disabled and says so in the log.
  void SetEnabled(bool on);
  bool IsScrubEnabled() const { return m_scrubEnabled; }

  State GetState() const { return m_state; }
  float GetTime() const { return m_timer; }
  float GetTurbo() const { return m_turbo; }
  float GetPenalty() const { return m_penalty; }
  bool IsWhip() const { return m_whip; }
  bool IsAirborne() const { return m_airborne; }
  const Properties* ScrubProperties() const { return m_scrubProperties; }

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  void SetState(State next);
  void Raise(Event event);
  void StepTurboAndPenalty(float dt);
  // One pass of the phase update; answers nothing, the caller compares the state.
  void PhasePass();
  // The state table of one pass; sets mustFall when the rider has to fall.
  void ActOnState(float front, bool& mustFall);
  void DriveOrientation();
  void ResolveAnimation();
  // Removes the share of the vertical velocity keeping the speed.
  void ReduceVerticalVelocity(float share);
  KIV::GMatrix HeadingRotation() const;
  KIV::GMatrix EfxNodeTransform() const;
  float HandleNodeAngle() const;
  float Clearance(int wheel) const;
  float StepTime() const;
  bool IsRemote() const;
  bool IsRiderDown() const;
  CZL_BaseVehicle* OwnerVehicle() const;
  int VehicleIndex() const;
  VehicleModifierList* Modifiers() const;
  Skills* FindSkills() const;

  Properties* m_scrubProperties = nullptr;
  EventRegistry::EventNode* m_events[kEventCount] = {};
  bool m_scrubEnabled = false;
  bool m_setupPending = true;
  State m_state = Ready;
  float m_timer = -1.0f;
  bool m_airborne = false;
  bool m_previousButton = false;
  bool m_whip = false;
  bool m_secondPhaseComplete = false;
  bool m_leaningImpulseDone = false;
  bool m_jumpMiddleImpulseDone = false;
  float m_turbo = 0.0f;
  float m_turboRate = 0.0f;
  float m_penalty = 0.0f;
  float m_penaltyRate = 0.0f;
  Physics::Rider* m_rider = nullptr;                    // "Rider", not owned
  Physics::BikeInputHandler* m_inputHandler = nullptr;  // "InputHandler", not owned
  GCLib::RiderAnimationsBehaviour* m_animation = nullptr;
  int m_efxNode = -1;
  int m_efxHandleNode = -1;
  Skills* m_skills = nullptr;
  KIV::GMatrix m_previousNodeTransform = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_targetOrientation = KIV::GMatrix::IDENTITY;
  float m_handleAngle = 0.0f;
  float m_lastStepTime = -1.0f;
  float m_blend = 1.0f;
  SubscriberHelper<Physics::VehicleRespawnObserver> m_respawnSubscription;
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_collisionSubscription;
};

const KIV::Metadata::Enum* GetEnumMetadata(ScrubVehicleElement::State);

class ScrubVehicleElement::Properties : public Physics::VehicleElement::Properties {
 public:
  const CObjectId& GetClassID() const override { return GetStaticClassID(); }
  Physics::VehicleElement* CreateElement(Physics::Vehicle* vehicle) override;
  Physics::VehicleElement::Properties* Clone() const override;

  static const CObjectId& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float JumpDetectionThreshold = 0.05f;
  float LandingDetectionThreshold = 0.05f;
  float PitchLimitThreshold = 0.0f;  // radians; read as an angle
  bool ApplyTurboOnLanding = true;
  float IdealJumpingAnticipation = 0.8f;
  float LandingTimeTolerance = 0.1f;
  float FirstPhaseDuration = 1.2f;
  float SecondPhaseDuration = 1.2f;
  float WobbleDuration = 1.0f;
  float WobbleNoControlDuration = 0.5f;
  float WhipDuration = 1.0f;
  float OrientationErrorHalvingTime = 0.1f;
  CObjectId TurboEffectName;
  CObjectId PenaltyEffectName;
  float TurboForce = 0.0f;
  float PenaltyMultiplier = 0.0f;
  float MinVelocityToStart = 0.0f;
  KIV::int32 DisableTurboBrakeThereshold = 1000;
  float MinTurboDuration = 1.0f;
  float MaxTurboDuration = 3.0f;
  float PenaltyDuration = 1.0f;
  KIV::int32 ScrubAnimIndex = 0;
  KIV::int32 EfxWoobleAnimIndex = 0;
  KIV::int32 WhipAnimIndex = 0;
  float AbortStateDuration = 0.8f;
  KIV::TString<char> EfxNodeName;
  KIV::TString<char> EfxHandleNodeName;
  float StartLeaningVelocityReduction = 0.2f;
  float StartLeaningMinFrontWheelHeight = 1.5f;
  float JumpMiddleVelocityReductionMin = 0.4f;
  float JumpMiddleVelocityReductionMax = 0.8f;
  float JumpMiddleMinFrontWheelHeight = 2.0f;
  float JumpMiddleMaxFrontWheelHeight = 5.0f;
  float RiderForce = 0.0f;
  float RiderForceMultiplier = 0.0f;
};

// Enables the scrub of every vehicle of the race when activated.
class ScrubEnableRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float DummyProperty = 1.0f;  // read by nothing
  };

  void Activate(void* context) override;
};

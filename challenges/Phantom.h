#pragma once
// Phantom: a rider shown without physics, here the recorded best run of a challenge. A phantom
// stands for one participant (its configuration, not owned), carries its current frame of state
// (made by the phantom's state factory, owned) and is drawn only while enabled.
//
// Phantom::State is one frame: where the rider is and how it is turned. SinglePlayerGhostState, the
// frame of a recorded single-player ghost, adds the three control flags and the race distance.
#include "challenges/SplineLapTracker.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/math/GQuaternion.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

class CVehicleCfg;
class PhantomTrajectory;
class CAbsVehicleResults;
class CZL_BaseVehicle;
namespace Physics {
class Vehicle;
}

// Told when a phantom's drawn trajectory changes (the graphic side restarts its ribbon).
class PhantomEventsObserver {
 public:
  virtual ~PhantomEventsObserver() = default;
  virtual void OnTrajectorySet(const CObjectId& participant) = 0;
};

// The clock of whatever plays a phantom: seconds into its run (the ghost's trail is shown around it).
class PhantomClock {
 public:
  virtual ~PhantomClock() = default;
  virtual float GetPhantomTime() const = 0;
};

// The phantom follows the main track spline to count its laps (SplineLapTracker).
class Phantom : public SplineLapTracker {
 public:
  class State {
   public:
    State() = default;
    virtual ~State() = default;
    // Position 0, orientation (0, 0, 0, 1).
    virtual void Reset();
    // The vehicle's simulated body (nothing without one): CaptureFromBody.
    virtual void CaptureFrom(const CZL_BaseVehicle& vehicle);
    // Position from + (to - from) x t per component, orientation the spherical blend at t.
    virtual void Interpolate(float t, const State& from, const State& to);
    // Position = the body's position minus its rotation applied to its centre-of-mass offset;
    // orientation = the body's.
    virtual void CaptureFromBody(const Physics::Vehicle& body);

    KIV::GVector3 Position;
    KIV::GQuaternion Orientation{0.0f, 0.0f, 0.0f, 1.0f};
  };

  Phantom(CVehicleCfg* configuration, State* state);
  // Deletes the state.
  ~Phantom() override;
  Phantom(const Phantom&) = delete;
  Phantom& operator=(const Phantom&) = delete;

  // Copies the results into the participant's configuration (nothing without one).
  void SetResults(const CAbsVehicleResults& results);
  // The participant identifier of the configuration (the empty name without one).
  const CObjectId& GetParticipantObjId() const;

  State* GetState() const { return m_pState; }
  // The trajectory drawn for the phantom (not owned; null until one is set); the observers are told
  // with the participant's identifier.
  void SetTrajectory(const PhantomTrajectory* trajectory);
  const PhantomTrajectory* GetTrajectory() const { return m_pTrajectory; }
  // Who plays the phantom (not owned; null when nothing does): it gives the time of its run.
  void SetClock(const PhantomClock* clock) { m_pClock = clock; }
  const PhantomClock* GetClock() const { return m_pClock; }
  void SetHasSlotVisibilityPrivilege(bool privilege) { HasSlotVisibilityPrivilege = privilege; }
  PublisherHelper<PhantomEventsObserver>& GetPublisher() { return m_Publisher; }
  CVehicleCfg* GetConfiguration() const { return Configuration; }

  CVehicleCfg* Configuration = nullptr;
  bool IsEnabled = false;
  bool HasSlotVisibilityPrivilege = false;
  KIV::int32 StartgridPosition = -1;
  // The ghost's tint, packed RGBA with red in the lowest byte (opaque white unless set).
  KIV::uint32 PackedColor = 0xFFFFFFFFu;

 private:
  State* m_pState = nullptr;
  const PhantomTrajectory* m_pTrajectory = nullptr;
  const PhantomClock* m_pClock = nullptr;
  PublisherHelper<PhantomEventsObserver> m_Publisher{8};
};

// One frame of a recorded single-player ghost.
class SinglePlayerGhostState : public Phantom::State {
 public:
  // Also clears the three flags and the race distance.
  void Reset() override;
  // The body's frame, and the race distance of the vehicle's play component (kept without one).
  void CaptureFrom(const CZL_BaseVehicle& vehicle) override;
  // Also each flag: the body's throttle, front-brake or rear-brake control above 0.1. The race
  // distance keeps its value (it is the play component's, not the body's).
  void CaptureFromBody(const Physics::Vehicle& body) override;

  bool m_bThrottle = false;
  bool m_bFrontBrake = false;
  bool m_bRearBrake = false;
  float m_fRaceDistance = 0.0f;
};

class PhantomStateFactory {
 public:
  virtual ~PhantomStateFactory() = default;
  // A new state from the engine allocator, owned by the caller; null when out of memory.
  virtual Phantom::State* CreateState() const = 0;
};

class SinglePlayerGhostStateFactory : public PhantomStateFactory {
 public:
  Phantom::State* CreateState() const override;
};

// A new phantom for the participant with a state of the factory (engine allocator); null when out of
// memory. DeletePhantom frees it (null ignored).
Phantom* CreatePhantom(CVehicleCfg* configuration, const PhantomStateFactory& factory);
void DeletePhantom(Phantom* phantom);

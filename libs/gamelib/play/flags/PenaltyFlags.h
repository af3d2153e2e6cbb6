/*
 * Declares three flags on the common VehicleFlag base, each with a nested Params class for its
 * tunable limits. They share no counters: each subscribes to the cut event itself, and the two
 * that need a total keep their own. Init must run before events arrive, and OnPlayElementsCreated
 * must follow before the black-and-white flag can see its sibling.
 */
#pragma once
// The flags that punish cutting the track: black-and-white (the warning, may void the lap),
// ride-through (served by riding into the pit lane) and black (disqualification: too many cuts, an
// unserved ride-through near the end, or a wrong-way respawn).
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/flags/CutTrackDetector.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "genericlib/events/RegistryMethodHandler.h"

// Counts cuts up to a limit and then stays raised until the rider is in the pit lane. Lowering or
// resetting it clears the count.
class RideThroughFlag : public VehicleFlag {
 public:
  class Params : public PlayElementParams<Params, RideThroughFlag, VehicleFlag::Params> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // The cut with this number raises the flag; 0 acts like 1.
    KIV::int32 NumCutsToRaise = 2;
  };

  RideThroughFlag();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~RideThroughFlag() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void WriteFields(NET::BitRun& run) const override;
  void ReadState(NET::BitStream& stream) override;
  bool ShouldBeRaised(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void Lower() override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  // It goes on counting while the flag is up.
  KIV::uint32 CurrentNumCuts = 0;

 private:
  void OnCut(CutTrackDetector::TrackCutEventParams& params);
  RegistryMethodHandler<RideThroughFlag, CutTrackDetector::TrackCutEventParams> m_CutHandler;
};

// Can be raised by three separate causes, and while up it takes the vehicle out of collisions with
// others. It may also finish the vehicle's race after a delay.
class BlackFlag : public VehicleFlag {
 public:
  class Params : public PlayElementParams<Params, BlackFlag, VehicleFlag::Params> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Cuts since the last served ride-through or reset; 0 turns this cause off.
    KIV::int32 NumCutsToRaise = 3;
    // Lap ends allowed with the penalty still owed. At 1, the flag becomes due near the finish
    // line of the following lap.
    KIV::int32 MaxAllowedRideThroughLaps = 1;
    float FinishLineCheckDistance = 30.0f;
    // When false, the flag goes up without finishing the vehicle, and EndRaceDelay has no effect.
    bool EndRaceWhenRaised = false;
    float EndRaceDelay = 0.0f;
  };

  BlackFlag();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~BlackFlag() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void WriteFields(NET::BitRun& run) const override;
  void ReadState(NET::BitStream& stream) override;
  bool ShouldBeRaised(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void Raise() override;
  void Lower() override;

  bool IsRaceEndRequested() const { return m_bRaceEndRequested; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::uint32 CurrentNumCuts = 0;
  // Follows the ride-through flag's raise and lower events, so it holds only while that penalty is
  // owed.
  bool NeedsRideThrough = false;
  KIV::uint32 LapsDoneWithRideThrough = 0;

 private:
  void OnCut(CutTrackDetector::TrackCutEventParams& params);
  void OnEndLap(CAbsRace::EndLapEventParams& params);
  void OnRideThroughRaised(CAbsRace::VehicleEventParams& params);
  void OnRideThroughLowered(CAbsRace::VehicleEventParams& params);
  void OnWrongWayRespawned(CAbsRace::VehicleEventParams& params);
  // The race settings' collisions between vehicles (allowed without a race).
  void RestoreCollisions();
  bool IsPutBackCheckRunning() const;

  // Sum of the dt of the raised steps, compared with EndRaceDelay.
  float m_fRaisedTime = 0.0f;
  // Set once the session was told to finish this vehicle.
  bool m_bRaceEndRequested = false;
  RegistryMethodHandler<BlackFlag, CutTrackDetector::TrackCutEventParams> m_CutHandler;
  RegistryMethodHandler<BlackFlag, CAbsRace::EndLapEventParams> m_EndLapHandler;
  RegistryMethodHandler<BlackFlag, CAbsRace::VehicleEventParams> m_RideThroughRaisedHandler;
  RegistryMethodHandler<BlackFlag, CAbsRace::VehicleEventParams> m_RideThroughLoweredHandler;
  RegistryMethodHandler<BlackFlag, CAbsRace::VehicleEventParams> m_WrongWayHandler;
};

// Raised by a single cut, with no count, unless the ride-through is already up.
class BlackAndWhiteFlag : public VehicleFlag {
 public:
  class Params : public PlayElementParams<Params, BlackAndWhiteFlag, VehicleFlag::Params> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // When true, a cut handled by this flag also marks the current lap as invalid and bars it from
    // being the best lap.
    bool InvalidatesLap = false;
  };

  BlackAndWhiteFlag();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~BlackAndWhiteFlag() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void OnPlayElementsCreated() override;
  bool ShouldBeRaised(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;

 private:
  void OnCut(CutTrackDetector::TrackCutEventParams& params);
  bool IsRideThroughRaised() const;

  // Found in OnPlayElementsCreated and null until then.
  VehicleFlag* m_pRideThrough = nullptr;  // the sibling, not owned
  RegistryMethodHandler<BlackAndWhiteFlag, CutTrackDetector::TrackCutEventParams> m_CutHandler;
};

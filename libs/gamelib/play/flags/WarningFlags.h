/*
 * Declares three flags that inherit the raise, lower and event handling of VehicleFlag and replace
 * its rule. Their tuning values sit in nested Params records that default to 0, and with those
 * defaults yellow and blue cannot be raised by their rules. Green alone carries extra state, a
 * timer and an event handler, so it also overrides the reset, update and stream methods to keep
 * the timer in step with Raised.
 */
#pragma once
// The flags that warn a rider about the others: yellow (a rider fell close by a short time ago),
// green (this rider's yellow flag was just lowered; up for a while) and blue (a rider at least one
// lap ahead closes in from behind).
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "genericlib/events/RegistryMethodHandler.h"

class YellowFlag : public VehicleFlag {
 public:
  class Params : public PlayElementParams<Params, YellowFlag, VehicleFlag::Params> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // A fall counts while its age is at least 0 and below this value.
    float YellowFlagDuration = 0.0f;
    // Upper limit for this rider's DistanceFromFinishLine minus the fallen rider's.
    float YellowFlagDistanceFront = 0.0f;
    // Given as a positive number; the rule negates it to get the lower limit.
    float YellowFlagDistanceBack = 0.0f;
  };

  YellowFlag();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  bool ShouldBeRaised(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;
};

class GreenFlag : public VehicleFlag {
 public:
  class Params : public PlayElementParams<Params, GreenFlag, VehicleFlag::Params> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // The flag comes down once its time exceeds this value; being equal is not enough.
    float Duration = 0.0f;
  };

  GreenFlag();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~GreenFlag() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void WriteFields(NET::BitRun& run) const override;
  void ReadState(NET::BitStream& stream) override;
  bool ShouldBeRaised(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  // Keeps its last value after the flag is lowered, until a new raise, a Reset or a stream read
  // replaces it.
  float GetGreenTime() const { return m_fGreenTime; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;

 private:
  void OnYellowLowered(CAbsRace::VehicleEventParams& params);

  // Holds a binding to this object from the constructor on, and is made to leave in the
  // destructor.
  RegistryMethodHandler<GreenFlag, CAbsRace::VehicleEventParams> m_YellowLoweredHandler;
  float m_fGreenTime = 0.0f;
};

class BlueFlag : public VehicleFlag {
 public:
  class Params : public PlayElementParams<Params, BlueFlag, VehicleFlag::Params> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Positive as well; the gap to a vehicle behind is negative, so the rule compares it with the
    // negated value.
    float BlueFlagDistance = 0.0f;
  };

  BlueFlag();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  bool ShouldBeRaised(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;
};

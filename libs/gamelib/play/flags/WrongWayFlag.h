#pragma once
// WrongWayFlag: raised when the rider has faced against the track direction for a while; puts the
// rider back on the track (on the spot where the AI allows it, else after a distance ridden the wrong
// way) and announces each respawn.
#include "gamelib/play/flags/VehicleFlag.h"
#include "genericlib/math/GVector.h"

class WrongWayFlag : public VehicleFlag {
 public:
  class Params : public PlayElementParams<Params, WrongWayFlag, VehicleFlag::Params> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float MinTimeBeforeRaise = 0.0f;
    float MaxWrongWayDistanceBeforeRespawn = 0.0f;
    float MaxWrongWayPitLaneDistanceBeforeRespawn = 0.0f;  // kept; no rule uses it
    bool Respawn = true;
  };

  WrongWayFlag();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~WrongWayFlag() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void WriteFields(NET::BitRun& run) const override;
  void ReadState(NET::BitStream& stream) override;
  bool ShouldBeRaised(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void Raise() override;
  void Lower() override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float CurrentWrongWayTime = -1.0f;
  KIV::GVector3 WrongWayStartPoint;
  float CountedWrongWayDistance = 0.0f;

 private:
  const Params& Config() const;
  // The vehicle faces backwards along the track and its rider is up.
  bool IsFacingWrongWay() const;
  void RespawnOnTheSpot();
  void ApplyDistanceRule();

  EventRegistry::EventNode* m_pRespawnedEvent = nullptr;
};

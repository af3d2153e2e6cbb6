#pragma once
// Eliminator: the per-vehicle element of elimination races. At each scheduled time the riders at the
// back of the standings are taken out (a computer or remote rider leaves the race; the race ends when
// the local human is taken out or only the leader is left); the rider just ahead of the zone raises
// "Race/Elimination" for the HUD.
#include "gamelib/play/PlayElement.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/GrowableArray.h"

class EliminatorSettings : public PlayElement::Settings {
 public:
  struct EliminationTranche {
    float Time = 0.0f;  // race time in seconds
    KIV::int32 NumEliminated = 0;
    static KIV::Metadata::Class* GetMetadata();
  };

  const CObjectId& GetClassID() const override { return StaticClassID(); }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<EliminationTranche> EliminationTranches;
};

class Eliminator : public PlayElement {
 public:
  using Tranche = EliminatorSettings::EliminationTranche;

  class Params : public PlayElementParams<Params, Eliminator> {
   public:
    Params() { Id = CObjectId("Eliminator"); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float DefaultInterval = 60.0f;
    KIV::int32 DefaultNumToKill = 1;
    KIV::CGrowableArray<Tranche> EliminationTranche;
  };

  struct EliminationEventParams {
    KIV::int32 m_uiPosition = 0;
    KIV::int32 m_uiEliminatedItemNumber = 0;
    static KIV::Metadata::Class* GetMetadata();
  };

  Eliminator() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~Eliminator() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override { m_uiNextTranche = 0; }
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  // The schedule: the time of tranche k, its size and the riders out up to and including it.
  float TrancheTime(KIV::uint32 k) const;
  int TrancheSize(KIV::uint32 k) const;
  int EliminatedUpTo(KIV::uint32 k) const;
  KIV::uint32 GetNextTranche() const { return m_uiNextTranche; }
  float GetTimeToNext() const { return m_fTimeToNext; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  void Eliminate(int count);

  KIV::uint32 m_uiNextTranche = 0;
  float m_fTimeToNext = 0.0f;
  KIV::CGrowableArray<Tranche> m_Tranches;
  EventRegistry::EventNode* m_pEvent = nullptr;
};

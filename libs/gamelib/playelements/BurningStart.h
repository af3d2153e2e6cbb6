#pragma once
// BurningStart: rates a rider's start. The rider holds the brakes during the start sequence with the
// engine revving and lets go at the start signal (the race entering a target state, plus an offset);
// the closer the drop is to that moment, the higher the level (0 to 1). The level is published on
// "Race/BurningStart/<vehicle>" and to directly attached handlers, and for a while pushes the bike
// forward and drives one of the play component's named modifiers.
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayElement.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/MethodEventHandler.h"

class VehicleModifierList;

class BurningStart : public PlayElement {
 public:
  // The start input (front plus rear brake, 0..127 each) per unit.
  static constexpr float kInputPerUnit = 0.007874015718698502f;
  static constexpr float kRpmPerRadPerSecond = 9.549296379089355f;

  class Params : public PlayElementParams<Params, BurningStart> {
   public:
    Params() { Id = CObjectId("BurningStart"); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float InputValueThereshold = 0.2f;
    CObjectId TergetStateName;
    float ChallengePhaseDuration = 1.0f;
    float TargetTimeOffset = 0.0f;
    float AiErrorFactor = 0.0f;  // read, unused
    float MinTimeError = 0.1f;
    float MaxTimeError = 1.0f;
    float MinEngineRpm = 0.0f;
    CObjectId EffectSettingName;
    float EffectDuration = 1.0f;
    float EffectForceIntensity = 0.0f;
  };

  struct BurningStartEventParams {
    float m_fLevel = 0.0f;
    KIV::int32 m_iVehicleIndex = 0;
    static KIV::Metadata::Class* GetMetadata();
  };

  BurningStart();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~BurningStart() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void OnRaceStateChanged(RaceFsm::EventParams& change);

  // Handlers attached here hear every rating with its BurningStartEventParams.
  EventList& GetListeners() { return m_Listeners; }
  float GetEffectLevel() const { return m_fEffectLevel; }
  bool HasTargetState() const { return m_pTargetState != nullptr; }
  // The start input of the vehicle, 0..1.
  float StartInput() const;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float BurningStartFactors = -1.0f;

 private:
  const Params& Config() const { return ParamsAs<Params>(); }
  static float Now();
  void Rate();
  void ApplyEffect();
  void ForgetTimes();

  float m_fEffectLevel = -1.0f;
  float m_fHeldTime = -1.0f;
  float m_fReleaseTime = -1.0f;
  float m_fTargetTime = -1.0f;
  bool m_bTimedOut = false;
  const RaceState* m_pTargetState = nullptr;
  VehicleModifierList* m_pEffectList = nullptr;  // the play component's, when it holds the effect's entry
  float m_fLastDt = 0.0f;
  // Leaves the machine's listeners by itself when destroyed.
  MethodEventHandler<BurningStart, RaceFsm::EventParams> m_StateHandler;
  EventList m_Listeners;
  EventRegistry::EventNode* m_pEvent = nullptr;
};

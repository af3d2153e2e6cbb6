#pragma once
// StuntManouver: pays for tricks of the bike itself, each on a counter of its own: pole hits (its
// activation event), wheelies and roll-overs (tilting well away from upright and on). A pole or roll
// combo is banked when its counter runs empty; damage never ends a stunt.
#include "challenges/Manouver.h"
#include "genericlib/math/GVector.h"

class StuntManouver : public Manouver {
 public:
  class Params : public Manouver::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    Manouver* CreateManouver() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float MinWheelieSpeed = 1.0f;  // km/h
  };

  class Settings : public Manouver::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float PoleHitBonus = 0.0f;
    float PoleHitImpulse = 0.0f;
    float WheelieScoreSpeed = 0.0f;
    float MinWheelieTime = 0.0f;  // seconds
    float RolloverImpulse = 0.0f;
    ActionCounter::Threshold RolloverStart;  // Threshold: a tilt change in degrees; Value: the bonus
    ActionCounter::Threshold RolloverStep;
    ActionCounterSettings PoleActionCounterSettings;
    ActionCounterSettings WheelieActionCounterSettings;
    ActionCounterSettings RollActionCounterSettings;
  };

  StuntManouver();
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) override;
  void Reset() override;
  void Update(float dt) override;
  void Abort() override;
  void Commit() override;
  bool IsRunning() const override;
  void OnActivation() override;
  void OnRespawn() override;
  void OnDamage(const DamageComponent::DamageEventParams&) override {}

  bool IsRollStarted() const { return m_bStartedRoll; }
  float GetLastAngle() const { return m_fLastAngle; }
  float GetWheelieTime() const { return m_fWheelieTime; }
  const ActionCounter& GetPoleCounter() const { return m_oPoleActionCounter; }
  const ActionCounter& GetWheelieCounter() const { return m_oWheelieActionCounter; }
  const ActionCounter& GetRollCounter() const { return m_oRollActionCounter; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  const Params* OwnParams() const { return dynamic_cast<const Params*>(m_poParams); }
  void HandleExtraPoints(ActionCounter::PointsUpdateParams& params) { OnPointsUpdate(params); }
  bool UpdateWheelie(const Settings& s, float dt);
  // Drains a combo counter; true when it ran empty this frame (its points banked then).
  static bool DrainCombo(ActionCounter& counter, float dt);

  bool m_bReverseAngle = false;
  KIV::GVector3 m_vPrevAxis;
  float m_fLastAngle = 0.0f;
  float m_fWheelieTime = 0.0f;
  bool m_bStartedRoll = false;
  ActionCounter m_oPoleActionCounter;
  ActionCounter m_oWheelieActionCounter;
  ActionCounter m_oRollActionCounter;
  MethodEventHandler<StuntManouver, ActionCounter::PointsUpdateParams> m_extraPointsHandlers[3];
};

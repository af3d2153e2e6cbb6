#pragma once
// JumpManouver: scores flights. From take-off to landing points accrue at a rate that grows with the
// flight's height and length; at landing they are banked with a factor looked up from the bike's
// pitch, roll and yaw at touch-down. Damage in flight spoils the flight; a respawn banks it whole;
// an abort (and so the race's end) loses it.
#include "challenges/Manouver.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

class JumpManouver : public Manouver {
 public:
  class Params : public Manouver::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    Manouver* CreateManouver() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  class Settings : public Manouver::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    void Clear() override {
      Manouver::Settings::Clear();
      PitchBonus.Clear();
      YawBonus.Clear();
      RollBonus.Clear();
    }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float PointsMultiplier = 1.0f;
    float JumpMinHeight = 0.5f;
    float JumpHeightMultiplier = 1.0f;
    float JumpLengthMultiplier = 1.0f;
    KIV::CGrowableArray<ActionCounter::Threshold> PitchBonus;  // degrees
    KIV::CGrowableArray<ActionCounter::Threshold> YawBonus;    // degrees
    KIV::CGrowableArray<ActionCounter::Threshold> RollBonus;   // degrees, signed
  };

  JumpManouver() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) override;
  void Reset() override;
  void Update(float dt) override;
  void Abort() override;
  void Commit() override { Abort(); }
  bool IsRunning() const override;
  void OnRespawn() override;
  void OnDamage(const DamageComponent::DamageEventParams& params) override;

  // Observers without parameters (MethodEventHandler<Owner, void>, linked at the head): told once the
  // landing factor is known, before the points are banked ...
  void SubscribeLandingEvaluated(AbstractEventHandler* handler) { LandingEvaluated.Add(handler); }
  // ... and after they are banked.
  void SubscribeLandingScored(AbstractEventHandler* handler) { LandingScored.Add(handler); }

  bool IsInFlight() const { return m_bInFlight; }
  bool IsSpoiled() const { return m_bSpoiled; }
  float GetJumpLength() const { return m_fJumpLength; }
  float GetJumpHeight() const { return m_fJumpHeight; }
  float GetLandingMultiplier() const { return m_LandingMultiplier; }
  float GetLastJumpLength() const { return m_fLastJumpLength; }
  float GetLastJumpHeight() const { return m_fLastJumpHeight; }
  float GetLastLandingRoll() const { return m_fLastLandingRoll; }
  float GetLastLandingPitch() const { return m_fLastLandingPitch; }
  float GetLastLandingYaw() const { return m_fLastLandingYaw; }
  float GetLastJumpDuration() const { return m_fLastJumpDuration; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  EventList LandingEvaluated;
  EventList LandingScored;

 private:
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  void Land(const Settings& s);

  float m_fJumpLength = 0.0f;
  float m_fJumpHeight = 0.0f;
  float m_LandingMultiplier = 0.0f;
  bool m_bInFlight = false;
  bool m_bSpoiled = false;
  KIV::GVector3 m_vTakeOff;
  float m_fLastJumpLength = 0.0f;
  float m_fLastJumpHeight = 0.0f;
  float m_fLastLandingRoll = 0.0f;
  float m_fLastLandingPitch = 0.0f;
  float m_fLastLandingYaw = 0.0f;
  float m_fLastJumpDuration = 0.0f;
};

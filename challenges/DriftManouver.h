#pragma once
// DriftManouver: scores sliding. While the bike drifts, points accrue at a rate scaled by its speed
// against the AI's target speed, by the drift angle and by whether the road bends there; when the
// drift ends they are banked with a multiplier for the drift's duration. Damage aborts the drift
// and keeps drifts out for a while.
#include "challenges/Manouver.h"
#include "genericlib/events/EventRegistry.h"

class DriftManouver : public Manouver {
 public:
  class Params : public Manouver::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    Manouver* CreateManouver() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float MinRoadCurvature = 0.0f;  // |InvRadius| of a bend
    float MinRoadCurvatureFrontDist = 0.0f;
    float MinRoadCurvatureRearDist = 0.0f;
    float StraightRoadMult = 0.0f;
  };

  class Settings : public Manouver::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float MinDriftTime = 0.0f;
    float GoodDriftSpeed = 0.0f;
    float BadDriftSpeed = 0.0f;
    float BadDriftSpeedMult = 0.0f;
    float GoodDriftSpeedMult = 0.0f;
    float GoodDriftAngle = 0.0f;
    float BadDriftAngle = 0.0f;
    float BadDriftAngleMult = 0.0f;
    float GoodDriftAngleMult = 0.0f;
    float GoodDriftTime = 0.0f;
    float BadDriftTime = 0.0f;
    float BadDriftTimeMult = 0.0f;
    float GoodDriftTimeMult = 0.0f;
    float PostDamageDelay = 0.0f;
  };

  DriftManouver() = default;
  ~DriftManouver() override;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) override;
  void Reset() override;
  void Update(float dt) override;
  void Abort() override;
  void OnDamage(const DamageComponent::DamageEventParams& params) override;
  void OnPhaseUpdate(const ActionCounter::PhaseUpdateParams& params) override;

  float GetCurrentDriftTime() const { return CurrentDriftTime; }
  float GetTotalDriftTime() const { return m_fTotalDriftTime; }
  float GetInhibitTime() const { return m_fInhibitPoints; }
  bool IsDrifting() const { return m_bDrifting; }
  float GetSpeedFactor() const { return CurrentSpeed; }
  float GetAngleFactor() const { return CurrentDriftAngle; }
  float GetLastTimeFactor() const { return LastDriftTime; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  const Params* OwnParams() const { return dynamic_cast<const Params*>(m_poParams); }
  double SpeedFactor(const Settings& s, float speed);
  double AngleFactor(const Settings& s, float cosAngle);
  double TimeMultiplier(const Settings& s);
  // 1 where a sample around the follower's one bends more than the minimum, else "StraightRoadMult".
  double CurvatureFactor(const Params& p) const;

  float CurrentDriftTime = 0.0f;
  float m_fTotalDriftTime = 0.0f;
  float m_fInhibitPoints = 0.0f;
  bool m_bDrifting = false;
  EventRegistry::EventNode* m_pPhaseNode = nullptr;
  EventRegistry::EventNode* m_pAbortedNode = nullptr;
  float CurrentSpeed = 0.0f;
  float CurrentDriftAngle = 0.0f;
  float LastDriftTime = 0.0f;
};

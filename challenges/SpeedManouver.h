#pragma once
// SpeedManouver: rewards riding above a target speed, its points scaled by the margin above it. The
// run ends (and is banked) below the speed, in reverse gear or riding the wrong way; a respawn does
// not end it.
#include "challenges/Manouver.h"

class SpeedManouver : public Manouver {
 public:
  class Params : public Manouver::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    Manouver* CreateManouver() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float Dummy = 0.0f;
  };

  class Settings : public Manouver::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float MinTargetSpeed = 0.0f;  // m/s
    float MaxTargetSpeed = 0.0f;
    float MinSpeedMult = 0.0f;
    float MaxSpeedMult = 0.0f;
  };

  SpeedManouver() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) override;
  void Reset() override;
  void Update(float dt) override;
  void OnRespawn() override {}

  float GetTotalTimeAboveTargetSpeed() const { return TotalTimeAboveTargetSpeed; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  float TotalTimeAboveTargetSpeed = 0.0f;
};

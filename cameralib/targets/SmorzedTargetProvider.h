#pragma once
// A target provider that smooths the followed bike's heading and, while the bike crashes (hard
// deceleration, fast rotation, upside down), moves the aim point away along the smoothed heading.
#include "cameralib/SecondOrderFilter.h"
#include "cameralib/TargetProvider.h"
#include "gamelibs/filters/SecondOrderFilterConfig.h"

namespace cameralib {

class CZL_SmorzedTargetProvider : public CZL_TargetProvider {
 public:
  struct SZL_Params : CZL_TargetProvider::SZL_Params {
    SZL_Params();
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "CZL_SmorzedTargetProvider_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_ActivationDeceleration = 30.0f;        // m/s^2
    float m_ActivationCollisionStrenght = 10.0f;   // kept for the files; not read
    float m_ActivationAngularVelocity = 80.0f;     // degrees per second
    float m_DeactivationAngularVelocity = 40.0f;   // degrees per second
    KIV::GVector3 m_vCrashOffset{0.0f, 0.0f, 1.5f};  // in the smoothed heading frame
    filters::SecondOrderFilterConfig m_RotationalFilter;
    filters::SecondOrderFilterConfig m_OffsetFilter;
  };

  void Update(SZL_CameraData& context) override;
  void Activate(SZL_CameraData& context) override;

  bool IsCrashing() const { return m_bCrash; }
  float GetHeading() const { return m_HeadingFilter.m_Position; }
  KIV::GVector3 GetOffset() const { return m_OffsetFilter.m_Position; }

 private:
  const SZL_Params& Params() const;

  SecondOrderVectorFilter m_OffsetFilter;
  SmorzerState m_HeadingFilter;
  bool m_bCrash = false;
  float m_fReferenceHeading = 0.0f;
  KIV::GVector3 m_vPreviousGoal{};
};

}  // namespace cameralib

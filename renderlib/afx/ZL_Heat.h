#pragma once
// RenderLib::CZL_Heat: the heat-shimmer settings of the views (the heat section reads them).
#include "kiv/meta/BasicTypes.h"
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

class CZL_Heat : public CZL_AbstractAfx {
 public:
  struct HeatSettings {
    bool AddAmbientHeat = false;
    bool AddVehiclesHeat = false;
    float AmbientStrength = 0.005f;
    float AmbientWidth = 50.0f;
    float AmbientHeight = 12.0f;
    float AmbientDistance = 100.0f;
    float AmbientSpeed = 1.0f;
    float AmbientMaxVisibleSpeed = 10.0f;
    float ParticleStrength = 0.01f;
    float ParticleWidth = 0.1f;
    float ParticleHeight = 0.1f;
    float ParticleMaxVisibleSpeed = 1.5f;
    float ParticleMaxVisibleDistance = 10.0f;
    float ParticleSpeed = 1.0f;

    void BlendTowards(const HeatSettings& other, float t);
    void CopyLayered(const HeatSettings& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  // Nothing to do per frame: the heat-distortion section reads the settings itself.
  void Advance(KIV::CCamera*, float) override {}
  void Render(KIV::CRenderDevice*, KIV::CCamera*, KIV::SViewport*, KIV::uint32, KIV::uint32) override {}
  void Update() override {}

  void SetParams(const HeatSettings& settings) { m_Settings = settings; }

  HeatSettings m_Settings;
};

}  // namespace RenderLib

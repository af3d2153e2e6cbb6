#pragma once
// ScrubResultBehaviour: the scrub result's sweep, as the scrub page's (ScrubOverprintBehaviour) from
// WinColor back to NormalColor. LooseColor is read from the page but not shown.
#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "hud/overprint3d/RaceOverprintBehaviours.h"
#include "kiv/meta/BasicTypes.h"

class ScrubResultBehaviour : public RaceOverprintWidgetBehaviour {
  OVERPRINT3D_CLASS(ScrubResultBehaviour)
  void Update(float frameTime) override;

  float GetElapsed() const { return m_Elapsed; }

  KIV::GVector3 MaxOffset{0.0f, 0.0f, 0.0f};
  KIV::GReal MaxRotation = 0.0f;
  KIV::GColor NormalColor{255, 255, 255, 255};
  KIV::GColor WinColor{255, 255, 255, 255};
  KIV::GColor LooseColor{255, 255, 255, 255};
  KIV::GReal Linearity = 1.0f;
  KIV::GReal Freq = 10.0f;

 private:
  float m_Elapsed = 0.0f;
  bool m_bLogged = false;
};

extern KIV::Metadata::Class* const g_pScrubResultBehaviourMetadata;

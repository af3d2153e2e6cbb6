#pragma once
// ScrubOverprintBehaviour: the scrub page's sweep. While its query (TargetName, by default the
// highlighted vehicle) finds a vehicle, the widget sweeps from MaxOffset, MaxRotation and SecondColor
// back to rest and FirstColor over Freq seconds, eased by Linearity, and starts again.
#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "hud/overprint3d/RaceOverprintBehaviours.h"
#include "kiv/meta/BasicTypes.h"

namespace UI {
class Widget;
}

class ScrubOverprintBehaviour : public RaceOverprintWidgetBehaviour {
  OVERPRINT3D_CLASS(ScrubOverprintBehaviour)
  void Update(float frameTime) override;

  // The sweep's time moved on by frameTime and folded into (0, freq]; a period that is not a
  // positive number stops the sweep (the time stays).
  static float AdvanceSweep(float elapsed, float frameTime, float freq);
  // g := 1 - (elapsed / freq)^linearity, within [0, 1].
  static float SweepFactor(float elapsed, float freq, float linearity);
  // Places, turns (a transform widget) and tints the widget for a factor.
  static void ApplySweep(UI::Widget& owner, const KIV::GVector3& maxOffset, float maxRotation, const KIV::GColor& from,
                         const KIV::GColor& to, float g);

  float GetElapsed() const { return m_Elapsed; }

  KIV::GVector3 MaxOffset{0.0f, 0.0f, 0.0f};
  KIV::GReal MaxRotation = 0.0f;
  KIV::GColor FirstColor{255, 255, 255, 255};
  KIV::GColor SecondColor{255, 255, 255, 255};
  KIV::GReal Linearity = 1.0f;
  KIV::GReal Freq = 2.0f;

 private:
  float m_Elapsed = 0.0f;
  bool m_bLogged = false;
};

extern KIV::Metadata::Class* const g_pScrubOverprintBehaviourMetadata;

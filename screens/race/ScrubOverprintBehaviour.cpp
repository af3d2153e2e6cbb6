/*
 * Moves, turns and tints the attached widget in a repeating sweep while the base class holds a
 * target vehicle. Update moves m_Elapsed on with AdvanceSweep, turns it into a factor with
 * SweepFactor and hands that to ApplySweep. The three steps are static and keep no state, so
 * ScrubResultBehaviour runs its own timer through them.
 */
#include "screens/race/ScrubOverprintBehaviour.h"

#include <cmath>
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "ui/widgets/MetaContainer.h"
#include "ui/widgets/Widget.h"

namespace {

const KIV::LogContext& ScrubLog() {
  static const KIV::LogContext log("/UI/RACE/BEHAVIOURS");
  return log;
}

}  // namespace

const KIV::uint64& ScrubOverprintBehaviour::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("ScrubOverprintBehaviour");
  return s_id;
}

const KIV::uint64& ScrubOverprintBehaviour::GetClassId() const { return StaticClassId(); }

float ScrubOverprintBehaviour::AdvanceSweep(float elapsed, float frameTime, float freq) {
  // A zero or negative period from a page file would never fold: the sweep waits instead.
  if (!(freq > 0.0f) || !std::isfinite(freq) || !std::isfinite(frameTime)) return elapsed;
  float t = elapsed + frameTime;
  if (t > freq) {
    // As subtracting the period while above it, without a loop as long as the frame.
    t = std::fmod(t, freq);
    // fmod gives 0 for a whole multiple of the period, and that moment counts as the end of a
    // sweep, not its start. With freq 2, a time of 2.2 folds to 0.2 and a time of 4 to 2.
    if (t <= 0.0f) t = freq;
  }
  return t;
}

float ScrubOverprintBehaviour::SweepFactor(float elapsed, float freq, float linearity) {
  if (!(freq > 0.0f)) return 1.0f;
  // A quarter into the period a linearity of 1 gives 0.75 and a linearity of 2 gives 0.9375, so
  // higher values stay near the offset for longer.
  const float g = 1.0f - std::pow(elapsed / freq, linearity);
  // NaN would pass both comparisons below and end up in the widget's position.
  if (std::isnan(g)) return 1.0f;
  return g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
}

void ScrubOverprintBehaviour::ApplySweep(UI::Widget& owner, const KIV::GVector3& maxOffset, float maxRotation,
                                         const KIV::GColor& from, const KIV::GColor& to, float g) {
  owner.Position = KIV::GVector3{maxOffset.x * g, maxOffset.y * g, maxOffset.z * g};
  // The class id must match exactly before the cast; a widget reporting another id is still moved
  // and tinted, but not turned.
  if (owner.GetClassId() == UI::TransformWidget::StaticClassId()) static_cast<UI::TransformWidget&>(owner).Z_Angle = maxRotation * g;
  owner.Color = KIV::GColor::Lerp(from, to, g);
}

void ScrubOverprintBehaviour::Update(float frameTime) {
  RaceOverprintWidgetBehaviour::Update(frameTime);
  // Without a target the time stands still, and the sweep goes on from there later.
  if (m_Target.Get() == nullptr || m_pWidget == nullptr) return;
  if (!m_bLogged) {
    m_bLogged = true;
    ScrubLog().Info("ScrubOverprintBehaviour: \"%s\" found its vehicle, sweeping every %.2f s", TargetName.c_str(), static_cast<double>(Freq));
  }
  m_Elapsed = AdvanceSweep(m_Elapsed, frameTime, Freq);
  ApplySweep(*m_pWidget, MaxOffset, MaxRotation, FirstColor, SecondColor, SweepFactor(m_Elapsed, Freq, Linearity));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ScrubOverprintBehaviour::GetMetadata() {
  using B = ScrubOverprintBehaviour;
  // The 6 matches the number of Add calls below; change them together.
  return DescribeClass<B, 6>(
      {"ScrubOverprintBehaviour", RaceOverprintWidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GVector3>("MaxOffset", offsetof(B, MaxOffset), sizeof(GVector3));
        p.Add<GReal>("MaxRotation", offsetof(B, MaxRotation), sizeof(GReal));
        p.Add<GColor>("FirstColor", offsetof(B, FirstColor), sizeof(GColor));
        p.Add<GColor>("SecondColor", offsetof(B, SecondColor), sizeof(GColor));
        p.Add<GReal>("Linearity", offsetof(B, Linearity), sizeof(GReal));
        p.Add<GReal>("Freq", offsetof(B, Freq), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* const g_pScrubOverprintBehaviourMetadata = ScrubOverprintBehaviour::GetMetadata();

/*
 * Plays the same sweep as ScrubOverprintBehaviour, through that class's static helpers, with a
 * timer, colours and period of its own. Update waits for a target vehicle and a widget, moves
 * m_Elapsed on and applies the resulting factor.
 */
#include "screens/race/ScrubResultBehaviour.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "screens/race/ScrubOverprintBehaviour.h"

namespace {

const KIV::LogContext& ScrubResultLog() {
  static const KIV::LogContext log("/UI/RACE/BEHAVIOURS");
  return log;
}

}  // namespace

const KIV::uint64& ScrubResultBehaviour::StaticClassId() {
  // A function-local static is built on first use, so the id is ready when the global at the end
  // of the file asks for the metadata during static initialisation.
  static const KIV::uint64 s_id = KIV::Hash64("ScrubResultBehaviour");
  return s_id;
}

const KIV::uint64& ScrubResultBehaviour::GetClassId() const { return StaticClassId(); }

void ScrubResultBehaviour::Update(float frameTime) {
  RaceOverprintWidgetBehaviour::Update(frameTime);
  // m_Elapsed is not reset when the target goes, so the sweep resumes where it stopped.
  if (m_Target.Get() == nullptr || m_pWidget == nullptr) return;
  if (!m_bLogged) {
    m_bLogged = true;
    ScrubResultLog().Info("ScrubResultBehaviour: \"%s\" found its vehicle, sweeping every %.2f s", TargetName.c_str(), static_cast<double>(Freq));
  }
  m_Elapsed = ScrubOverprintBehaviour::AdvanceSweep(m_Elapsed, frameTime, Freq);
  // Factor 1 shows WinColor at full offset and factor 0 shows NormalColor at rest.
  ScrubOverprintBehaviour::ApplySweep(*m_pWidget, MaxOffset, MaxRotation, NormalColor, WinColor,
                                      ScrubOverprintBehaviour::SweepFactor(m_Elapsed, Freq, Linearity));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ScrubResultBehaviour::GetMetadata() {
  using B = ScrubResultBehaviour;
  // The 7 matches the number of Add calls below; change them together.
  return DescribeClass<B, 7>(
      {"ScrubResultBehaviour", RaceOverprintWidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GVector3>("MaxOffset", offsetof(B, MaxOffset), sizeof(GVector3));
        p.Add<GReal>("MaxRotation", offsetof(B, MaxRotation), sizeof(GReal));
        p.Add<GColor>("NormalColor", offsetof(B, NormalColor), sizeof(GColor));
        p.Add<GColor>("WinColor", offsetof(B, WinColor), sizeof(GColor));
        p.Add<GColor>("LooseColor", offsetof(B, LooseColor), sizeof(GColor));
        p.Add<GReal>("Linearity", offsetof(B, Linearity), sizeof(GReal));
        p.Add<GReal>("Freq", offsetof(B, Freq), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* const g_pScrubResultBehaviourMetadata = ScrubResultBehaviour::GetMetadata();

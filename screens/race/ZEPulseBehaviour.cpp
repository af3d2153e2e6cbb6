/*
 * Swings a widget's colour between two colours along a sine wave and registers the three tunable
 * fields with the metadata system. Update does the work each time it is called, from the time it
 * has added up; the metadata is built once while static objects are initialised.
 */
#include "screens/race/ZEPulseBehaviour.h"

#include <cmath>
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "ui/widgets/Widget.h"

namespace {

const KIV::LogContext& PulseLog() {
  static const KIV::LogContext log("/UI/RACE/BEHAVIOURS");
  return log;
}

}  // namespace

const KIV::uint64& ZEPulseBehaviour::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("ZEPulseBehaviour");
  return s_id;
}

const KIV::uint64& ZEPulseBehaviour::GetClassId() const { return StaticClassId(); }

void ZEPulseBehaviour::Update(float frameTime) {
  // Time doesn't advance without a widget, so the wave starts when one is attached.
  if (m_pWidget == nullptr) return;
  if (!m_bLogged) {
    m_bLogged = true;
    PulseLog().Info("ZEPulseBehaviour: pulses at %.2f between 0x%08X and 0x%08X", static_cast<double>(Frequency),
                    FirstColor.ToPacked(), SecondColor.ToPacked());
  }
  m_Elapsed += frameTime;
  // Maps the sine from [-1, 1] to [0, 1]; at time 0 the blend is 0.5, halfway between the colours.
  // Frequency is an angular rate: at 10, a full swing takes 2π / 10, about 0.63 time units.
  const float f = std::sin(Frequency * m_Elapsed) * 0.5f + 0.5f;
  m_pWidget->Color = KIV::GColor::Lerp(FirstColor, SecondColor, f);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ZEPulseBehaviour::GetMetadata() {
  using B = ZEPulseBehaviour;
  // The 3 matches the number of Add calls below; change them together.
  return DescribeClass<B, 3>({"ZEPulseBehaviour", UI::WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("Frequency", offsetof(B, Frequency), sizeof(GReal));
                               p.Add<GColor>("FirstColor", offsetof(B, FirstColor), sizeof(GColor));
                               p.Add<GColor>("SecondColor", offsetof(B, SecondColor), sizeof(GColor));
                             });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* const g_pZEPulseBehaviourMetadata = ZEPulseBehaviour::GetMetadata();

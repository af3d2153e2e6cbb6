/*
 * Counts frame time down and, once the count falls below zero, seeds a generator afresh, draws a
 * new wait and a new x and y offset, and swaps that offset for the one applied before. The
 * position is changed by differences, so a move made elsewhere between two jumps is kept. The seed
 * function is shared by every instance, while the count and the applied offset belong to each one.
 */
#include "screens/race/ZESelectedBehaviour.h"

#include <cstddef>

#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/SeedClock.h"
#include "ui/widgets/Widget.h"

namespace {

const KIV::LogContext& SelectedLog() {
  static const KIV::LogContext log("/UI/RACE/BEHAVIOURS");
  return log;
}

std::int64_t SeedMicroseconds() { return KIV::SeedTimeMicroseconds(); }
ZESelectedBehaviour::SeedSource g_seedSource = &SeedMicroseconds;

}  // namespace

const KIV::uint64& ZESelectedBehaviour::StaticClassId() {
  // Hashed on the first call, so start-up code in another source file can ask for the id before
  // this file's globals are set.
  static const KIV::uint64 s_id = KIV::Hash64("ZESelectedBehaviour");
  return s_id;
}

const KIV::uint64& ZESelectedBehaviour::GetClassId() const { return StaticClassId(); }

void ZESelectedBehaviour::SetSeedSource(SeedSource source) {
  // The pointer is never null, which lets Update call it unchecked.
  g_seedSource = source != nullptr ? source : &SeedMicroseconds;
}

void ZESelectedBehaviour::Update(float frameTime) {
  if (m_pWidget == nullptr) return;
  if (!m_bStarted) {
    m_bStarted = true;
    SelectedLog().Info("ZESelectedBehaviour: jitters by up to %.2f every %.2f to %.2f s", static_cast<double>(Offset / 2.0f),
                       static_cast<double>(MinTime), static_cast<double>(MaxTime));
  }
  m_Countdown -= frameTime;
  // The count starts at 0, so the first update with a positive frame time jumps at once. A long
  // frame still makes one jump, and its overshoot is dropped.
  if (m_Countdown >= 0.0f) return;
  std::int32_t state = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_seedSource()));
  // A ran0 generator XORs the mask into its state first; a state equal to the mask would become 0
  // and yield nothing but zeros.
  if (state == Ran0Random::kMask) state = Ran0Random::kMask - 1;
  // With MinTime 0.1, MaxTime 0.5 and a draw of 0.25 the wait is 0.1 + 0.4 * 0.25 = 0.2. Equal
  // times give a fixed wait.
  m_Countdown = MinTime + (MaxTime - MinTime) * Ran0Random::NextFloatBelowOne(state);
  KIV::GVector3& position = m_pWidget->Position;
  position.x -= m_Applied.x;
  position.y -= m_Applied.y;
  position.z -= m_Applied.z;
  // Less one half, the draw lies from -0.5 up to but not including 0.5: a draw of 0.75 with Offset
  // 10 moves the widget by 2.5.
  const float dx = (Ran0Random::NextFloatBelowOne(state) - 0.5f) * Offset;
  const float dy = (Ran0Random::NextFloatBelowOne(state) - 0.5f) * Offset;
  // Must record exactly what is added below, since the next jump subtracts it.
  m_Applied = KIV::GVector3{dx, dy, 0.0f};
  position.x += dx;
  position.y += dy;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ZESelectedBehaviour::GetMetadata() {
  using B = ZESelectedBehaviour;
  return DescribeClass<B, 3>({"ZESelectedBehaviour", UI::WidgetBehaviour::GetMetadata(), StaticClassId(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("MinTime", offsetof(B, MinTime), sizeof(GReal));
                               p.Add<GReal>("MaxTime", offsetof(B, MaxTime), sizeof(GReal));
                               p.Add<GReal>("Offset", offsetof(B, Offset), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* const g_pZESelectedBehaviourMetadata = ZESelectedBehaviour::GetMetadata();

#pragma once
// ZESelectedBehaviour: the selected item's jitter. Every MinTime to MaxTime seconds the widget jumps
// to a new random offset within Offset / 2 of where the page placed it; the previous offset is taken
// off first, so the widget never drifts.
#include <cstdint>

#include "genericlib/math/GVector.h"
#include "kiv/meta/BasicTypes.h"
#include "ui/widgets/WidgetBehaviour.h"

class ZESelectedBehaviour : public UI::WidgetBehaviour {
 public:
  const KIV::uint64& GetClassId() const override;
  void Update(float frameTime) override;

  const KIV::GVector3& GetAppliedOffset() const { return m_Applied; }
  float GetCountdown() const { return m_Countdown; }

  // The seed of each jump's draws: the performance counter in microseconds unless replaced (null
  // restores it).
  using SeedSource = std::int64_t (*)();
  static void SetSeedSource(SeedSource source);

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GReal MinTime = 0.1f;
  KIV::GReal MaxTime = 0.1f;
  KIV::GReal Offset = 10.0f;

 private:
  float m_Countdown = 0.0f;
  bool m_bStarted = false;
  KIV::GVector3 m_Applied{0.0f, 0.0f, 0.0f};
};

extern KIV::Metadata::Class* const g_pZESelectedBehaviourMetadata;

/*
 * Builds a random walk as a table of samples and reads it back at any time. Generate fills the
 * table from time 0 to just past the duration, and the same configuration, start value and seed
 * give the same table. GetValue interpolates in it and remembers the segment it used, so reads at
 * nearby times are short; it therefore changes the object even though it only reads the samples.
 */
#include "gamelibs/data/EvolvingVariable.h"

#include <cstddef>

#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Instancer.h"

void EvolvingVariable::Generate(const Config& config, float startValue, float duration, KIV::int32 seed) {
  m_duration = duration;
  m_cachedIndex = 0;
  m_samples.Clear();
  m_samples.PushBack({0.0f, startValue});
  // A negative duration leaves the start sample alone, and GetValue then returns the start value
  // for every time.
  if (duration < 0.0f) return;
  KIV::int32 state = seed;
  for (;;) {
    const Sample last = m_samples.Back();
    // Each sample takes three draws in a fixed order: size of change, period, direction.
    // Reordering them would change the table of every seed.
    const double u1 = Ran0Random::NextFloat(state);
    const float change = static_cast<float>(config.MinChange + u1 * (static_cast<double>(config.MaxChange) - config.MinChange));
    const double u2 = Ran0Random::NextFloat(state);
    float period = static_cast<float>(config.ChangeMinPeriod +
                                      u2 * (static_cast<double>(config.ChangeMaxPeriod) - config.ChangeMinPeriod));
    // Also a period that is not a number: the table must end.
    if (!(period >= kMinPeriod)) period = kMinPeriod;
    const double u3 = Ran0Random::NextFloat(state);
    float value = static_cast<float>(u3 < 0.5 ? static_cast<double>(last.value) - change
                                              : static_cast<double>(last.value) + change);
    // With a Max of 1, a step of 0.3 up from 0.9 gives 1.2 and is cut to 1. The start value is
    // stored as given, without this limit.
    if (static_cast<double>(config.Max) - value < 0.0) {
      value = config.Max;
    } else if (static_cast<double>(value) - config.Min < 0.0) {
      value = config.Min;
    }
    const float time = static_cast<float>(static_cast<double>(last.time) + period);
    if (!m_samples.PushBack({time, value})) return;
    // Tested after the sample is stored, so the last one lies beyond the duration and a read at
    // the very end still has a segment.
    if (time > duration) return;
  }
}

float EvolvingVariable::GetValue(float time) {
  float t = time;
  if (m_duration - t < 0.0f) {
    t = m_duration;
  } else if (t < 0.0f) {
    t = 0.0f;
  }
  const KIV::uint32 count = static_cast<KIV::uint32>(m_samples.Count());
  // The search starts at the last segment used and walks forward, then back, until sample i is at
  // or before t and the next one after it.
  KIV::uint32 i = m_cachedIndex;
  while (i + 1 < count && !(t < m_samples[static_cast<int>(i + 1)].time)) ++i;
  while (i > 0 && i < count && m_samples[static_cast<int>(i)].time > t) --i;
  m_cachedIndex = i;
  if (i + 1 < count) {
    const Sample& a = m_samples[static_cast<int>(i)];
    const Sample& b = m_samples[static_cast<int>(i + 1)];
    // Between (0.2, 0.5) and (0.6, 0.7), t = 0.3 gives a fraction of 0.25 and a value of 0.55.
    const float fraction = (t - a.time) / (b.time - a.time);
    const float step = b.value - a.value;
    return a.value + fraction * step;
  }
  // Reached with a single sample, or with an empty table before the first Generate, which gives 0.
  return count > 0 ? m_samples.Back().value : 0.0f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define EVOLVING_MEMBER(m) offsetof(Config, m), sizeof(Config::m)

KIV::Metadata::Class* EvolvingVariable::Config::GetMetadata() {
  return DescribeClass<Config, 6>({"EvolvingVariableConfig"}, [](ClassProperties& p) {
    p.Add<GReal>("Min", EVOLVING_MEMBER(Min));
    p.Add<GReal>("Max", EVOLVING_MEMBER(Max));
    p.Add<GReal>("ChangeMinPeriod", EVOLVING_MEMBER(ChangeMinPeriod));
    p.Add<GReal>("ChangeMaxPeriod", EVOLVING_MEMBER(ChangeMaxPeriod));
    p.Add<GReal>("MinChange", EVOLVING_MEMBER(MinChange));
    p.Add<GReal>("MaxChange", EVOLVING_MEMBER(MaxChange));
  });
}

#undef EVOLVING_MEMBER
#pragma GCC diagnostic pop

// Start-up object: the configuration class exists before race element configurations are read.
static const KIV::Metadata::Class* const g_forcedEvolvingVariableClass = EvolvingVariable::Config::GetMetadata();

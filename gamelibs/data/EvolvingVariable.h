#pragma once
// EvolvingVariable: a value that wanders between a minimum and a maximum by random changes at random
// intervals, as a table of (time, value) samples generated from a configuration and a seed and read
// back by piecewise-linear interpolation.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}  // namespace Metadata
}  // namespace KIV

class EvolvingVariable {
 public:
  // "EvolvingVariableConfig".
  struct Config {
    float Min = 0.0f;
    float Max = 1.0f;
    float ChangeMinPeriod = 0.2f;
    float ChangeMaxPeriod = 0.4f;
    float MaxChange = 0.4f;
    float MinChange = 0.1f;
    static KIV::Metadata::Class* GetMetadata();
  };
  struct Sample {
    float time;
    float value;
  };

  // Shortest time between two samples.
  static constexpr float kMinPeriod = 0.01f;

  // Rebuilds the table from the start value over the duration; the cached segment goes back to 0.
  void Generate(const Config& config, float startValue, float duration, KIV::int32 seed);
  float GetValue(float time);

  float GetDuration() const { return m_duration; }
  int GetSampleCount() const { return m_samples.Count(); }
  const Sample& GetSample(int index) const { return m_samples[index]; }
  KIV::uint32 GetCachedIndex() const { return m_cachedIndex; }

 private:
  float m_duration = 1.0f;
  KIV::uint32 m_cachedIndex = 0;
  KIV::CGrowableArray<Sample> m_samples;
};

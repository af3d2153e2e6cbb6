// Camera smoothing at 60 Hz: 600 frames (ten seconds) of a moving target through each filter, against
// a closed-form exponential smoothing that calls pow every frame.
//   BM_HalvingTimeVectorFilter  default filter (h = 0.1 s, internal steps of 1/60 s)
//   BM_SecondOrderVectorFilter  natural frequency 1 (internal steps of 0.035 s), correction 0.6
//   BM_ClosedFormSmoothing      x += (u - x) (1 - 0.5^(dt / h)), the factor from pow each frame
#include <cmath>
#include <cstdio>

#include "BenchRatio.h"
#include "cameralib/HalvingTimeFilter.h"
#include "cameralib/SecondOrderFilter.h"
#include "gamelibs/filters/SecondOrderFilterConfig.h"

namespace {

using KIV::GVector3;

constexpr int kFrames = 600;
constexpr float kDt = 1.0f / 60.0f;

// A target swinging on a circle and climbing, precomputed so that only the filters are timed.
struct Script {
  GVector3 position[kFrames];
  GVector3 velocity[kFrames];
  Script() {
    for (int i = 0; i < kFrames; ++i) {
      const float t = static_cast<float>(i) * kDt;
      position[i] = GVector3{10.0f * std::cos(t), 0.5f * t, 10.0f * std::sin(t)};
      velocity[i] = GVector3{-10.0f * std::sin(t), 0.5f, 10.0f * std::cos(t)};
    }
  }
};

const Script& TheScript() {
  static const Script s_script;
  return s_script;
}

void BM_HalvingTimeVectorFilter(benchmark::State& state) {
  const Script& script = TheScript();
  float sum = 0.0f;
  for (auto _ : state) {
    HalvingTimeVectorFilter f;
    f.Reset(0.1f, script.position[0]);
    for (int i = 0; i < kFrames; ++i) {
      f.Update(kDt, script.position[i]);
      sum += f.GetValue().x;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_SecondOrderVectorFilter(benchmark::State& state) {
  const Script& script = TheScript();
  const filters::SecondOrderFilterConfig config;
  float sum = 0.0f;
  for (auto _ : state) {
    SecondOrderVectorFilter f;
    f.SetParams(config);
    f.Reset(script.position[0], script.velocity[0]);
    for (int i = 0; i < kFrames; ++i) sum += f.Update(kDt, script.position[i], script.velocity[i]).x;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_ClosedFormSmoothing(benchmark::State& state) {
  const Script& script = TheScript();
  // Read through a volatile so the factor cannot be hoisted out of the frame loop.
  volatile float halvingTime = 0.1f;
  float sum = 0.0f;
  for (auto _ : state) {
    GVector3 x = script.position[0];
    for (int i = 0; i < kFrames; ++i) {
      const float k = 1.0f - std::pow(0.5f, kDt / halvingTime);
      const GVector3& u = script.position[i];
      x = GVector3{x.x + (u.x - x.x) * k, x.y + (u.y - x.y) * k, x.z + (u.z - x.z) * k};
      sum += x.x;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kFrames);
}

}  // namespace

BENCHMARK(BM_HalvingTimeVectorFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SecondOrderVectorFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClosedFormSmoothing)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of 600 filtered frames / time of 600 closed-form frames (below 1: the filter is faster):\n");
  reporter.PrintRatio("halving-time vector filter", "BM_HalvingTimeVectorFilter", "BM_ClosedFormSmoothing");
  reporter.PrintRatio("second-order vector filter", "BM_SecondOrderVectorFilter", "BM_ClosedFormSmoothing");
  benchmark::Shutdown();
  return 0;
}

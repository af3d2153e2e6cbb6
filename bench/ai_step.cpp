// The computer rider's cost on the sample track (its lines built with the track generator's code):
//   BM_AIUpdate          one motocross AI component's update per frame, the rider moved along the
//                        racing line at 15 m/s
//   BM_SpeedProfiles     the speed profiles of the track's lines, as built when a race loads
//   BM_Frame             an empty loop of one frame's bookkeeping (the baseline)
// Goals: as shares of the 16.7 ms frame, one update is a small fraction of a per-cent and the six
// profiles at load stay below a frame's time.
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "BenchRatio.h"
#include "ai/AIParameters.h"
#include "ai/MotoXAIComponent.h"
#include "physics/splines/SampledSpline.h"
#include "tools/trackmake/TrackSplines.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr double kFrameNs = 1e9 / 60.0;

struct Track {
  Track() {
    std::ifstream in(ZEPH_SAMPLE_TRACK_SOURCE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    trackmake::TrackDescription description;
    if (!trackmake::ParseTrack(text.str(), description, error)) return;
    const trackmake::TrackBuilder builder(description);
    const trackmake::TrackSplines built = trackmake::BuildTrackSplines(builder, description);
    const std::string bytes = trackmake::WriteSplinePackage(built.splines, built.links, 9);
    for (int i = 0; i < kSlots; ++i) slots[i] = &splines[i];
    count = CZL_SampledSpline::LoadPackageFromBuffer(bytes.data(), bytes.size(), slots, kSlots, nullptr);
    vehicle.m_poPhysicsComponent = &physics;
    physics.SetOwner(&vehicle);
    physics.m_uiFlags = CZL_PhysicsComponent::kFlagAI;
  }
  static constexpr int kSlots = 8;
  CZL_SampledSpline splines[kSlots];
  CZL_SampledSpline* slots[kSlots] = {};
  int count = 0;
  AI_Parameters params;
  CZL_BaseVehicle vehicle;
  CZL_PhysicsComponent physics{CObjectId("TB"), false};
};

Track& SampleTrack() {
  static Track track;
  return track;
}

void BM_AIUpdate(benchmark::State& state) {
  Track& t = SampleTrack();
  if (t.count <= 0) return state.SkipWithError("the sample track did not build");
  MotoXAIComponent ai;
  ai.SetOwner(&t.vehicle);
  ai.m_poAIParams = &t.params;
  ai.Init(nullptr, t.slots, t.count, nullptr, t.splines[0].Sample[0].Point);
  ai.SelectSpline(CObjectId("AIGuidanceSpline"), true);
  ai.RequestStateByName("FollowRacingLine");
  const CZL_SampledSpline& line = t.splines[0];
  KIV::int32 random = 1;
  float along = 0.0f;
  for (auto _ : state) {
    along += 15.0f / 60.0f;
    const int i = int(along) % line.SampleCount;
    t.physics.m_reference.m_position = line.Sample[i].Point;
    t.physics.m_fSpeed = 15.0f;
    ai.Update(&random, 1.0f / 60.0f);
    benchmark::DoNotOptimize(t.physics.m_sInput.cThrottle);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SpeedProfiles(benchmark::State& state) {
  Track& t = SampleTrack();
  if (t.count <= 0) return state.SkipWithError("the sample track did not build");
  for (auto _ : state) {
    MotoXAIComponent ai;
    ai.SetOwner(&t.vehicle);
    ai.m_poAIParams = &t.params;
    ai.Init(nullptr, t.slots, t.count, nullptr, t.splines[0].Sample[0].Point);
    benchmark::DoNotOptimize(ai.FindParamsById(CObjectId("AIGuidanceSpline")));
  }
  state.counters["lines"] = double(t.count);
}

void BM_Frame(benchmark::State& state) {
  float x = 0.0f;
  for (auto _ : state) {
    x += 1.0f / 60.0f;
    benchmark::DoNotOptimize(x);
  }
}

}  // namespace

BENCHMARK(BM_AIUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpeedProfiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Times are in microseconds: as shares of the 16.7 ms frame.
  const double frameUs = kFrameNs / 1000.0;
  for (const char* name : {"BM_AIUpdate", "BM_SpeedProfiles"}) {
    const double t = reporter.Time(name);
    if (t >= 0.0) std::printf("%-48s %8.5f  (%s / 16.7 ms frame)\n", name, t / frameUs, name);
  }
  reporter.PrintRatio("update / empty frame bookkeeping", "BM_AIUpdate", "BM_Frame");
  benchmark::Shutdown();
  return 0;
}

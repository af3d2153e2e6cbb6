// Spline queries on the sample track's main line (built with the track generator's code):
//   BM_NearestSample     FindNearestSample of points beside the line (coarse skip, then a fine pass)
//   BM_FullScan          the nearest sample by testing every sample
//   BM_FollowerUpdate    one CZL_CurveFollower::Update per frame of a lap in 0.5 m steps
//   BM_NearestPerFrame   one FindNearestSample per frame of the same lap
// Goals: the nearest-sample search costs a fraction of the full scan, and a follower's update a
// fraction of a search per frame (both ratios well below 1).
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "BenchRatio.h"
#include "physics/splines/CurveFollower.h"
#include "tools/trackmake/TrackSplines.h"

namespace {

struct MainLine {
  MainLine() {
    std::ifstream in(ZEPH_SAMPLE_TRACK_SOURCE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    trackmake::TrackDescription description;
    if (!trackmake::ParseTrack(text.str(), description, error)) return;
    const trackmake::TrackBuilder builder(description);
    const trackmake::TrackSplines built = trackmake::BuildTrackSplines(builder, description);
    const std::string bytes = trackmake::WriteSplinePackage(built.splines, built.links, 9);
    CZL_SampledSpline* slot = &spline;
    loaded = CZL_SampledSpline::LoadPackageFromBuffer(bytes.data(), bytes.size(), &slot, 1, nullptr) == 1;
    for (int i = 0; loaded && i < spline.SampleCount; ++i) {
      const CZL_SplineInfo& a = spline.Sample[i];
      const CZL_SplineInfo& b = spline.Sample[(i + 1) % spline.SampleCount];
      for (float t : {0.0f, 0.5f}) {
        points.push_back({a.Point.x + (b.Point.x - a.Point.x) * t + a.Side.x * 1.5f, a.Point.y + 0.5f,
                          a.Point.z + (b.Point.z - a.Point.z) * t + a.Side.z * 1.5f});
      }
    }
  }
  CZL_SampledSpline spline;
  std::vector<KIV::GVector3> points;
  bool loaded = false;
};

MainLine& Line() {
  static MainLine line;
  return line;
}

const CZL_SplineInfo* FullScan(const CZL_SampledSpline& s, const KIV::GVector3& p) {
  const CZL_SplineInfo* best = nullptr;
  float bestDistance = 1e30f;
  for (int i = 0; i < s.SampleCount; ++i) {
    const float dx = p.x - s.Sample[i].Point.x, dy = p.y - s.Sample[i].Point.y, dz = p.z - s.Sample[i].Point.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < bestDistance) bestDistance = d, best = &s.Sample[i];
  }
  return best;
}

template <class Query>
void RunOverLap(benchmark::State& state, Query query) {
  MainLine& line = Line();
  if (!line.loaded) return state.SkipWithError("the sample track did not build");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(query(line, line.points[i]));
    if (++i == line.points.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_NearestSample(benchmark::State& state) {
  RunOverLap(state, [](MainLine& l, const KIV::GVector3& p) { return l.spline.FindNearestSample(p); });
}
void BM_FullScan(benchmark::State& state) {
  RunOverLap(state, [](MainLine& l, const KIV::GVector3& p) { return FullScan(l.spline, p); });
}
void BM_NearestPerFrame(benchmark::State& state) {
  RunOverLap(state, [](MainLine& l, const KIV::GVector3& p) { return l.spline.FindNearestSample(p); });
}
void BM_FollowerUpdate(benchmark::State& state) {
  MainLine& line = Line();
  if (!line.loaded) return state.SkipWithError("the sample track did not build");
  CZL_CurveFollower follower;
  follower.Attach(&line.spline, nullptr, line.points[0]);
  RunOverLap(state, [&follower](MainLine&, const KIV::GVector3& p) { return follower.Update(p); });
}

BENCHMARK(BM_NearestSample);
BENCHMARK(BM_FullScan);
BENCHMARK(BM_FollowerUpdate);
BENCHMARK(BM_NearestPerFrame);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("nearest sample / full scan", "BM_NearestSample", "BM_FullScan");
  reporter.PrintRatio("follower update / nearest sample, per frame", "BM_FollowerUpdate", "BM_NearestPerFrame");
  benchmark::Shutdown();
  return 0;
}

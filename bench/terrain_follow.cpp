// Terrain following on the sample track: a follower walking the centre line in 0.5 m steps with
// MoveTo, against finding each of the same points by the linear search over all triangles
// (LocateAt), as a follower without a previous position must.
//   BM_FollowerWalk   one MoveTo per point, each starting where the last one stood
//   BM_LinearLocate   one LocateAt per point
// Goal: the walk costs a small fraction of the search (ratio well below 0.01).
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "BenchRatio.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"
#include "tools/trackmake/TrackBuilder.h"

namespace {

struct Track {
  Track() {
    std::ifstream in(ZEPH_SAMPLE_TRACK_SOURCE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!trackmake::ParseTrack(text.str(), description, error)) return;
    trackmake::TrackBuilder builder(description);
    const std::vector<uint8_t> bytes = trackmake::WriteAdj(builder.BuildMesh(), 5);
    loaded = map.LoadFromBuffer(bytes.data(), bytes.size(), false) == 0;
    const auto& c = builder.GetCentreLine();
    const float step = builder.GetLength() / float(c.size());
    for (float d = 0.0f; d < builder.GetLength(); d += 0.5f) {
      const size_t i = size_t(d / step) % c.size();
      const float f = d / step - std::floor(d / step);
      const auto& a = c[i];
      const auto& b = c[(i + 1) % c.size()];
      points.push_back({a.x + (b.x - a.x) * f, 0.0f, a.z + (b.z - a.z) * f});
    }
  }
  trackmake::TrackDescription description;
  CZL_AdjMap map;
  std::vector<KIV::GVector3> points;
  bool loaded = false;
};

Track& SampleTrack() {
  static Track track;
  return track;
}

void BM_FollowerWalk(benchmark::State& state) {
  Track& track = SampleTrack();
  if (!track.loaded) return state.SkipWithError("the sample track did not build");
  CZL_AdjMapFollower follower;
  follower.PlaceOnTriangle(0, &track.map);
  follower.MoveTo(track.points[0]);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(follower.MoveTo(track.points[i]));
    if (++i == track.points.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LinearLocate(benchmark::State& state) {
  Track& track = SampleTrack();
  if (!track.loaded) return state.SkipWithError("the sample track did not build");
  CZL_AdjMapFollower follower;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(follower.LocateAt(track.points[i].x, track.points[i].z, &track.map));
    if (++i == track.points.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FollowerWalk);
BENCHMARK(BM_LinearLocate);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("follower walk / linear search, per point", "BM_FollowerWalk", "BM_LinearLocate");
  benchmark::Shutdown();
  return 0;
}

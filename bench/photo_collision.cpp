// The photo camera's collision per frame on the sample track: a camera flown beside the centre line
// at changing heights, the rider 8 m ahead on the line, the collision with its near-plane corners,
// precise corner rays and final ray (BM_PhotoCollisionFrame), against the bare work it asks of the
// terrain and the ray query: one camera follower query, four corner follower queries and five rays
// at the same points (BM_BareQueries).
// Goal: the behaviour adds little over its queries (ratio close to 1).
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "BenchRatio.h"
#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CollisionBehaviours.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"
#include "tools/trackmake/TrackBuilder.h"

namespace {

using namespace cameralib;
using V3 = KIV::GVector3;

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
    for (float d = 0.0f; d < builder.GetLength(); d += 0.25f) {
      const size_t i = size_t(d / step) % c.size();
      const float f = d / step - std::floor(d / step);
      const auto& a = c[i];
      const auto& b = c[(i + 1) % c.size()];
      line.push_back({a.x + (b.x - a.x) * f, 0.0f, a.z + (b.z - a.z) * f});
    }
    std::unique_ptr<CollisionLib::TerrainFollower> ground(map.CreateFollowerAt(line[0].x, line[0].z));
    for (V3& p : line) {
      if (ground != nullptr) {
        ground->MoveTo({p.x, 100.0f, p.z});
        p.y = ground->GetPosition().y;
      }
    }
  }
  trackmake::TrackDescription description;
  CZL_AdjMap map;
  std::vector<V3> line;
  bool loaded = false;
};

Track& SampleTrack() {
  static Track track;
  return track;
}

class Target : public CZL_BaseTarget {
 public:
  const KIV::GMatrix& GetMatrix(int) const override { return m_Matrix; }
  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;
};

// A ray query of constant cost: a vertical wall 3 m beside the line's first point.
class PlaneManager : public CZL_CameraMng {
 public:
  PlaneManager() : CZL_CameraMng("BenchPhoto", 0, nullptr) {}
  bool RayQuery(const V3& start, const V3& end, V3& hit, V3& normal) override {
    const float a = start.x - m_fWallX, b = end.x - m_fWallX;
    if ((a > 0.0f) == (b > 0.0f)) return false;
    const float t = a / (a - b);
    hit = {m_fWallX, start.y + (end.y - start.y) * t, start.z + (end.z - start.z) * t};
    normal = {a > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f};
    return true;
  }
  float m_fWallX = 1e9f;
};

// Frame i of the flight: the camera 3 m beside the line and 0.2 to 2.6 m over its ground, the rider
// 8 m (32 points) ahead.
void Place(SZL_CameraData& c, Target& target, const Track& track, size_t i) {
  const size_t n = track.line.size();
  const V3& p = track.line[i % n];
  const V3& q = track.line[(i + 4) % n];
  const V3& t = track.line[(i + 32) % n];
  float dx = q.x - p.x, dz = q.z - p.z;
  const float l = std::sqrt(dx * dx + dz * dz);
  if (l > 1e-6f) {
    dx /= l;
    dz /= l;
  }
  const float up = 0.2f + 1.2f * (1.0f + std::sin(0.05f * float(i)));
  c.m_vPosition = {p.x + 3.0f * dz, p.y + up, p.z - 3.0f * dx};
  c.m_vInterest = {t.x, t.y + 1.0f, t.z};
  c.m_vUp = {0.0f, 1.0f, 0.0f};
  target.m_Matrix.m[3][0] = t.x;
  target.m_Matrix.m[3][1] = t.y + 1.0f;
  target.m_Matrix.m[3][2] = t.z;
}

void BM_PhotoCollisionFrame(benchmark::State& state) {
  Track& track = SampleTrack();
  if (!track.loaded) return state.SkipWithError("the sample track did not build");
  PlaneManager manager;
  Target target;
  SZL_CameraData& context = manager.GetCameraData();
  context.m_pTarget = &target;
  context.m_pCollisionWorld = &track.map;
  CZL_BehavPhotoModeCollision::SZL_Params record;
  record.m_fMinHeightFromTerrain = 1.0f;
  record.m_bPreciseNearRectTest = true;
  CZL_BehavPhotoModeCollision photo;
  photo.SetParams(&record);
  Place(context, target, track, 0);
  photo.Activate(context);
  size_t i = 0;
  float sum = 0.0f;
  for (auto _ : state) {
    Place(context, target, track, i++);
    photo.Update(context);
    sum += context.m_vPosition.y;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

void BM_BareQueries(benchmark::State& state) {
  Track& track = SampleTrack();
  if (!track.loaded) return state.SkipWithError("the sample track did not build");
  PlaneManager manager;
  Target target;
  SZL_CameraData& context = manager.GetCameraData();
  Place(context, target, track, 0);
  std::unique_ptr<CollisionLib::TerrainFollower> camera(
      track.map.CreateFollowerAt(context.m_vPosition.x, context.m_vPosition.z));
  std::unique_ptr<CollisionLib::TerrainFollower> corners(camera->Clone());
  size_t i = 0;
  float sum = 0.0f;
  V3 hit, normal;
  for (auto _ : state) {
    Place(context, target, track, i++);
    camera->MoveTo(context.m_vPosition);
    sum += camera->GetHeightDifference();
    V3 k[4];
    GetNearPlaneCorners(context, context.m_fNear, 1.0f, 1.0f, k);
    for (int c : {2, 1, 3, 0}) {
      corners->MoveTo(k[c]);
      sum += corners->GetHeightDifference();
      sum += manager.RayQuery(context.m_vInterest, k[c], hit, normal) ? 1.0f : 0.0f;
    }
    sum += manager.RayQuery(context.m_vInterest, context.m_vPosition, hit, normal) ? 1.0f : 0.0f;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PhotoCollisionFrame);
BENCHMARK(BM_BareQueries);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTime of the photo collision's frame / time of the follower queries and rays it makes:\n");
  reporter.PrintRatio("photo collision over its bare queries", "BM_PhotoCollisionFrame", "BM_BareQueries");
  benchmark::Shutdown();
  return 0;
}

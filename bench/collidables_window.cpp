// The window of static bodies that follows the rider: 2,000 posts 2 m apart beside a closed loop of
// about 4 km, a static-object processor with a pool of 64, a follower lapping at 30 m/s at 120 steps
// a second.
//   BM_WindowUpdate   one step: the follower moves 0.25 m and the processor slides its window
//   BM_FullSort       the baseline: the 64 posts nearest the follower picked by sorting all 2,000
//                     distances every step
// Goal: the window's step costs a small fraction of the full sort (ratio well below 1) and of a
// 1/120 s physics step.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "SplineWriter.h"
#include "collidables/CollidableMath.h"
#include "collidables/CollidableObjectManager.h"
#include "collidables/SplineCollidableObjectsProcessor.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"

namespace {

// The post count, the spacing and the speed set all the other numbers here; change one and the
// loop's length and the follower's progress per post change with it.
constexpr int kObjects = 2000;
constexpr int kPool = 64;
constexpr float kSpacing = 2.0f;
// Derived so that the centre line is exactly as long as the row of posts: 2,000 posts at 2 m give
// 4,000 m, a radius of about 636.6 m. Post 1,999 therefore stands one spacing before post 0, and
// the row has no gap or overlap where it closes.
constexpr float kRadius = kObjects * kSpacing / (2.0f * 3.14159265f);
// A quarter of a metre, so the follower needs eight steps to pass from one post to the next.
constexpr float kStepLength = 30.0f / 120.0f;

// The distance is measured along the centre line and turned into an angle, so it needs no
// wrapping: 4,000 m lands on the start again through the period of the sine and cosine. The
// outward offset changes the radius but not the angle, so posts 6 m out are about 2.02 m apart
// rather than 2 m.
KIV::GVector3 OnLoop(float distance, float outwards) {
  const float a = distance / kRadius;
  return {(kRadius + outwards) * std::cos(a), 0.0f, (kRadius + outwards) * std::sin(a)};
}

struct Track {
  Track() {
    std::vector<float> points;
    // About one point every 2 m. The cast may round the count down by one, which does no harm
    // because the loop below divides the full circle by this same count.
    const int n = static_cast<int>(2.0f * 3.14159265f * kRadius / 2.0f);
    for (int i = 0; i < n; ++i) {
      const KIV::GVector3 p = OnLoop(2.0f * 3.14159265f * kRadius * static_cast<float>(i) / static_cast<float>(n), 0.0f);
      points.insert(points.end(), {p.x, p.y, p.z});
    }
    const std::string package =
        trackmake::WriteSplinePackage({trackmake::SampleAlong("Main", points, true, 4.0f, 4.0f)}, {});
    play.LoadSplinesFromBuffer(package.data(), package.size());
    physics = Physics::BulletWorld::Builder::Create(nullptr, 1000, 1000);
    Physics::BoxCollisionShapeProperties box;
    box.size = {0.2f, 1.2f, 0.2f};
    for (int i = 0; i < kObjects; ++i) {
      const std::string name = "Post" + std::to_string(i);
      KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name.c_str());
      const float lo[3] = {-0.1f, 0.0f, -0.1f}, hi[3] = {0.1f, 1.2f, 0.1f};
      KIV::CMesh* mesh = objtest::MakeMesh(name.c_str(), lo, hi);
      object->SetMesh(mesh);
      // The mesh has been handed to the object, so this function gives up its own reference and
      // must not use the pointer afterwards.
      mesh->Release();
      object->SetLocalBoundingBox(lo, hi);
      const KIV::GVector3 at = OnLoop(static_cast<float>(i) * kSpacing, 6.0f);
      // No rotation, with the translation in the last row (elements 12 to 14), so each post's box
      // stays aligned with the axes.
      const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at.x, at.y, at.z, 1};
      object->SetLocalMatrix(m);
      objtest::SetString(object, "CollidableObject", "A");
      world.GetCollidableObjects().RegisterObject3d(nullptr, object);
      objects.push_back(object);
      Physics::ObjectProperties entry;
      entry.id = CObjectId(name.c_str());
      entry.collisionShapeType = 1;
      entry.shape = physics->CreateCollisionShape(box, -10000.0f);
      Table().InsertOrAssign(entry.id, std::move(entry));
    }
    processor = MemNew<StaticObjectsProcessor>(play.GetSpline(0), play.GetSplinePackage(), CObjectId("StaticObjects"),
                                               kPool, 0.0f, 1000.0f, 0u);
    // This runs after the loop above because AddObject is given the table that loop fills. The
    // centres are collected from the same objects, so the baseline sorts the very posts the
    // processor manages.
    for (CDeformableCollidableObj3d* object : world.GetCollidableObjects().GetObjects()) {
      processor->AddObject(object, Table());
      centres.push_back(collidables_math::WorldBoxCentre(*object));
    }
    processor->Initialize(physics, Table(), false);
    follower.Attach(play.GetSpline(0), play.GetSplinePackage(), OnLoop(0.0f, 0.0f));
  }
  static CollidableObjectTable& Table() { return CollidableObjectManager::GetObjectTable().PropertyMap; }

  CZL_PlayManager play;
  Physics::BulletWorld* physics = nullptr;
  CGameWorld world;
  std::vector<KIV::CObject3d*> objects;
  std::vector<KIV::GVector3> centres;
  StaticObjectsProcessor* processor = nullptr;
  CZL_CurveFollower follower;
  // Kept here rather than in the benchmark function, which the library calls several times: the
  // follower goes on from where the last run left it instead of jumping back to the start.
  float distance = 0.0f;
};

Track& GetTrack() {
  static Track* track = new Track;  // kept for the program's life: the benchmarks share it
  return *track;
}

void BM_WindowUpdate(benchmark::State& state) {
  Track& track = GetTrack();
  for (auto _ : state) {
    track.distance += kStepLength;
    // The follower moves first, since the processor is handed it to place the window; in the other
    // order the window would lag one step behind.
    track.follower.Update(OnLoop(track.distance, 0.0f), 10);
    track.processor->Update(Track::Table(), &track.follower);
    benchmark::DoNotOptimize(track.processor->GetActiveObjects().Count());
  }
}

void BM_FullSort(benchmark::State& state) {
  Track& track = GetTrack();
  // Allocated once outside the timed loop, so an iteration pays for the 2,000 distances and the
  // sort but not for memory.
  std::vector<std::pair<float, int>> order(track.centres.size());
  float distance = 0.0f;
  for (auto _ : state) {
    distance += kStepLength;
    const KIV::GVector3 at = OnLoop(distance, 0.0f);
    for (size_t i = 0; i < track.centres.size(); ++i) {
      order[i] = {collidables_math::Sub(track.centres[i], at).Length(), static_cast<int>(i)};
    }
    // Pairs compare by distance and then by index, so posts at equal distances still get a fixed
    // order. Entry 63 is then the farthest of the 64 nearest.
    std::sort(order.begin(), order.end());
    benchmark::DoNotOptimize(order[kPool - 1].second);
  }
}

// No unit is set, so times come in the library's default, nanoseconds; the factor 1e-9 in main
// depends on that.
BENCHMARK(BM_WindowUpdate)->Repetitions(3);
BENCHMARK(BM_FullSort)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("window step / full sort, 2000 objects, pool 64", "BM_WindowUpdate", "BM_FullSort");
  const double step = reporter.Time("BM_WindowUpdate");
  // Nanoseconds become seconds, and multiplying by 120 divides by the step's length: 1,000 ns
  // would print as 0.00012. A negative time prints nothing.
  if (step >= 0.0) std::printf("%-48s %8.5f  (window step / 1/120 s)\n", "share of a physics step", step * 1e-9 * 120.0);
  benchmark::Shutdown();
  return 0;
}

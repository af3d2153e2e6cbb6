// The sample riders' motion sampling: 22 riders playing "Ride" with "Lean" mixed at 0.5 through the
// kit's frame update, against a plain single-threaded loop that samples the same keys and blends
// the two layers over flat arrays.
#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/tests/support/SampleActors.h"
#include "animation/tests/support/SampleMotions.h"

namespace {

constexpr int kRiders = 22;
constexpr float kStep = 1.0f / 60.0f;

class UpdateCallBack : public AnimKit::ActorUpdateCallBack {
 public:
  void OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(AnimKit::ActorInstance* instance, float dt) override { instance->UpdateTransformations(dt, true); }
  void OnRender(AnimKit::ActorInstance*, float) override {}
};

struct Scene {
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = AnimKitSamples::BuildSampleRider();
  AnimKitSamples::SampleRiderMotions motions;
  Scene() {
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
    motions = AnimKitSamples::BuildSampleRiderMotions(rider);
  }
};

void BM_KitRiders(benchmark::State& state) {
  Scene scene;
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  manager->SetCallBack(new UpdateCallBack(), true);
  for (int i = 0; i < kRiders; ++i) {
    AnimKit::ActorInstance* r = manager->CreateInstance(scene.rider, 25, true);
    r->SetIsEnabled(true);
    AnimKit::PlayBackInfo ride;
    ride.blendInTime = 0.0f;
    AnimKit::MotionInstance* m = r->GetMotionSystem()->PlayMotion(scene.motions.ride, &ride);
    m->SetCurrentTime(0.09f * static_cast<float>(i), true);
    AnimKit::PlayBackInfo lean;
    lean.mix = 1;
    lean.targetWeight = 0.5f;
    lean.blendInTime = 0.0f;
    lean.priorityLevel = 1;
    r->GetMotionSystem()->PlayMotion(scene.motions.lean, &lean);
  }
  for (auto _ : state) {
    manager->UpdateActorInstances(kStep);
  }
  state.SetItemsProcessed(state.iterations() * kRiders);
}

// The keys of one node of one motion, decompressed, in flat arrays.
struct FlatTrack {
  std::vector<float> times;
  std::vector<MCore::Quaternion> rotations;
  std::vector<MCore::Vector3> positions;  // empty: the pose position
  MCore::Vector3 pose;
};

struct FlatMotion {
  std::vector<FlatTrack> nodes;  // per node of the rider; empty times: not animated
  float length = 0.0f;
};

FlatMotion Flatten(const AnimKit::SkeletalMotion* motion, const AnimKit::Actor* rider) {
  FlatMotion flat;
  flat.length = motion->GetMaxTime();
  flat.nodes.resize(rider->GetNumNodes());
  for (uint32_t n = 0; n < rider->GetNumNodes(); ++n) {
    const AnimKit::SkeletalSubMotion* s = motion->FindSubMotionByName(rider->GetNode(n)->GetName());
    if (!s) continue;
    FlatTrack& t = flat.nodes[n];
    t.pose = s->posePosition;
    if (const AnimKit::QuaternionKeyTrack* r = s->GetRotationTrack()) {
      for (uint32_t k = 0; k < r->GetNumKeys(); ++k) {
        t.times.push_back(r->GetKey(k).time);
        t.rotations.push_back(r->GetKey(k).value.ToQuaternion());
      }
    }
    if (const AnimKit::VectorKeyTrack* p = s->GetPositionTrack()) {
      for (uint32_t k = 0; k < p->GetNumKeys(); ++k) {
        t.positions.push_back(p->GetKey(k).value);
      }
    }
  }
  return flat;
}

// Interpolated rotation and position at time, from a cached key index.
void SampleFlat(const FlatTrack& t, float time, int& cache, MCore::Quaternion& rot, MCore::Vector3& pos) {
  const int last = static_cast<int>(t.times.size()) - 1;
  if (cache < 0 || cache >= last || t.times[cache] > time) cache = 0;
  while (cache < last - 1 && t.times[cache + 1] <= time) ++cache;
  const float f = (time - t.times[cache]) / (t.times[cache + 1] - t.times[cache]);
  rot = MCore::Quaternion::NLerp(t.rotations[cache], t.rotations[cache + 1], f);
  pos = t.positions.empty() ? t.pose : t.positions[cache] * (1.0f - f) + t.positions[cache + 1] * f;
}

void BM_PlainRiders(benchmark::State& state) {
  Scene scene;
  const FlatMotion ride = Flatten(scene.motions.ride, scene.rider);
  const FlatMotion lean = Flatten(scene.motions.lean, scene.rider);
  const uint32_t nodes = scene.rider->GetNumNodes();
  std::vector<float> times(kRiders), leanTimes(kRiders, 0.0f);
  for (int i = 0; i < kRiders; ++i) times[i] = 0.09f * static_cast<float>(i);
  std::vector<int> rideCache(kRiders * nodes, 0), leanCache(kRiders * nodes, 0);
  std::vector<float> out(kRiders * nodes * 7);
  for (auto _ : state) {
    for (int r = 0; r < kRiders; ++r) {
      times[r] = std::fmod(times[r] + kStep, ride.length);
      leanTimes[r] = std::fmod(leanTimes[r] + kStep, lean.length);
      for (uint32_t n = 0; n < nodes; ++n) {
        MCore::Quaternion q;
        MCore::Vector3 p;
        if (!ride.nodes[n].times.empty()) SampleFlat(ride.nodes[n], times[r], rideCache[r * nodes + n], q, p);
        if (!lean.nodes[n].times.empty()) {
          MCore::Quaternion lq;
          MCore::Vector3 lp;
          SampleFlat(lean.nodes[n], leanTimes[r], leanCache[r * nodes + n], lq, lp);
          q = MCore::Quaternion::NLerp(q, lq, 0.5f);
          p = p * 0.5f + lp * 0.5f;
        }
        float* o = &out[(r * nodes + n) * 7];
        o[0] = q.x; o[1] = q.y; o[2] = q.z; o[3] = q.w; o[4] = p.x; o[5] = p.y; o[6] = p.z;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kRiders);
}

}  // namespace

BENCHMARK(BM_KitRiders);
BENCHMARK(BM_PlainRiders);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nKit frame update of 22 riders (sampling, two layers, matrices) / plain sampling and blending:\n");
  reporter.PrintRatio("riders through the kit", "BM_KitRiders", "BM_PlainRiders");
  benchmark::Shutdown();
  return 0;
}

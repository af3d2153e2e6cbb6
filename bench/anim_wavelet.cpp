// Wavelet-compressed sampling: 22 riders playing the wavelet "Ride" through the kit's frame update
// against the same riders playing the keyframed "Ride", with the cache's hit rate and bytes; and the
// time to decompress one chunk.
#include <cstdio>

#include "BenchRatio.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/tests/support/SampleActors.h"
#include "animation/tests/support/SampleMotions.h"
#include "animation/wavelet/WaveletCache.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"

namespace {

constexpr int kRiders = 22;
constexpr float kStep = 1.0f / 60.0f;

// Keeps each rider visible and updated in both runs, so the two motions are sampled by the same
// number of riders.
class UpdateCallBack : public AnimKit::ActorUpdateCallBack {
 public:
  void OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(AnimKit::ActorInstance* instance, float dt) override { instance->UpdateTransformations(dt, true); }
  void OnRender(AnimKit::ActorInstance*, float) override {}
};

struct Scene {
  // Declared first so that the kit exists before the rider is built and outlives the other
  // members.
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = AnimKitSamples::BuildSampleRider();
  AnimKitSamples::SampleRiderMotions motions;
  AnimKit::WaveletSkeletalMotion* wavelet = nullptr;
  Scene() {
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
    motions = AnimKitSamples::BuildSampleRiderMotions(rider);
    wavelet = new AnimKit::WaveletSkeletalMotion("RideWavelet");
    // Compresses the same "Ride" that the keyframed run plays, so motions has to be filled before
    // this call.
    wavelet->InitFromSkeletalMotion(motions.ride, nullptr);
    // Registered at the motion manager by its constructor, which owns it from then on.
  }
  // Puts 22 new riders on one motion, with no second layer, so the two frame benchmarks differ
  // only in the motion passed in. Each call creates another 22 instances, so a scene calls it
  // once.
  void Ride(AnimKit::Motion* motion) {
    AnimKit::ActorManager* manager = AnimKit::GetActorManager();
    manager->SetCallBack(new UpdateCallBack(), true);
    for (int i = 0; i < kRiders; ++i) {
      AnimKit::ActorInstance* r = manager->CreateInstance(rider, 25, true);
      r->SetIsEnabled(true);
      AnimKit::PlayBackInfo ride;
      ride.blendInTime = 0.0f;
      AnimKit::MotionInstance* m = r->GetMotionSystem()->PlayMotion(motion, &ride);
      // Start times run from 0 to 1.89 s in steps of 0.09 s, so the riders ask for different
      // moments of the motion in one frame.
      m->SetCurrentTime(0.09f * static_cast<float>(i), true);
    }
  }
};

void BM_WaveletRiders(benchmark::State& state) {
  Scene scene;
  scene.Ride(scene.wavelet);
  AnimKit::WaveletCache* cache = AnimKit::GetWaveletCache();
  double hits = 0, requests = 0, bytes = 0;
  for (auto _ : state) {
    AnimKit::GetActorManager()->UpdateActorInstances(kStep);
    // The clock is stopped while the cache's counters are read, so the keyframed run needs no
    // matching work.
    state.PauseTiming();
    // Hits and misses are added up frame by frame, which treats the cache's counts as those of the
    // latest update. The byte count is overwritten instead, so the last frame's value is reported.
    hits += cache->GetNumHits();
    requests += cache->GetNumHits() + cache->GetNumMisses();
    bytes = cache->GetUsedBytes();
    state.ResumeTiming();
  }
  // The rate covers the whole run: 90 hits and 10 misses give 0.9. Without any request it is 0
  // rather than a division by zero.
  state.counters["cache_hit_rate"] = requests > 0 ? hits / requests : 0.0;
  state.counters["cache_bytes"] = bytes;
  state.SetItemsProcessed(state.iterations() * kRiders);
}

// Builds the same scene, the wavelet motion included, and plays the keyframed source instead.
void BM_KeyframedRiders(benchmark::State& state) {
  Scene scene;
  scene.Ride(scene.motions.ride);
  for (auto _ : state) {
    AnimKit::GetActorManager()->UpdateActorInstances(kStep);
  }
  state.SetItemsProcessed(state.iterations() * kRiders);
}

void BM_DecompressChunk(benchmark::State& state) {
  Scene scene;
  AnimKit::DecompressedChunk out;
  for (auto _ : state) {
    // Decompresses chunk 0 in each iteration into the same output object, so the figure is for one
    // chunk and not an average over the motion.
    scene.wavelet->DecompressChunk(scene.wavelet->GetChunk(0), &out, 0);
    benchmark::DoNotOptimize(out.rotations);
  }
}

}  // namespace

BENCHMARK(BM_WaveletRiders);
BENCHMARK(BM_KeyframedRiders);
BENCHMARK(BM_DecompressChunk);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nFrame update of 22 riders on the wavelet \"Ride\" / on the keyframed \"Ride\":\n");
  // The first name is divided by the second, so a value above 1 means the wavelet riders cost more
  // per frame.
  reporter.PrintRatio("wavelet riders", "BM_WaveletRiders", "BM_KeyframedRiders");
  benchmark::Shutdown();
  return 0;
}

// End to end: 22 sample riders ride the wavelet-compressed "Ride" through the kit's frame update,
// within the cache's budget and close to riders on the keyframed "Ride".
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionLayerSystem.h"
#include "animation/wavelet/WaveletCache.h"
#include "animation/wavelet/WaveletSkeletalMotion.h"
#include "animation/kit/AnimKitManager.h"
#include "support/MotionScene.h"

namespace {

// Stands in for the caller's side of the frame update. Every instance is marked visible, and
// OnUpdate hands the frame's time step on to UpdateTransformations, which brings the transforms
// compared below up to date.
class WaveletRideCallBack : public AnimKit::ActorUpdateCallBack {
 public:
  void OnUpdateVisibilityFlags(AnimKit::ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(AnimKit::ActorInstance* instance, float dt) override { instance->UpdateTransformations(dt, true); }
  void OnRender(AnimKit::ActorInstance*, float) override {}
};

TEST(WaveletRide, TwentyTwoRidersStayWithinBudgetAndCloseToTheKeyframedRide) {
  AnimKitSamples::MotionScene scene;
  auto* wavelet = new AnimKit::WaveletSkeletalMotion("RideWavelet");  // the motion manager owns it
  ASSERT_TRUE(wavelet->InitFromSkeletalMotion(scene.motions.ride, nullptr));
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  manager->SetCallBack(new WaveletRideCallBack(), true);
  constexpr int kRiders = 22;
  std::vector<AnimKit::ActorInstance*> waveletRiders, keyRiders;
  // Riders 0 to 21 play the wavelet motion and 22 to 43 the keyframed one. Rider i and rider i +
  // 22 form a pair that differs only in the motion.
  for (int i = 0; i < 2 * kRiders; ++i) {
    AnimKit::ActorInstance* r = scene.CreateInstance();
    r->SetIsEnabled(true);
    AnimKit::PlayBackInfo info;
    info.blendInTime = 0.0f;
    AnimKit::MotionInstance* m =
        r->GetMotionSystem()->PlayMotion(i < kRiders ? static_cast<AnimKit::Motion*>(wavelet) : scene.motions.ride, &info);
    // The remainder gives both riders of a pair the same start: i = 3 and i = 25 both begin at
    // 0.27 s. The starts spread from 0 to 1.89 s, so one frame reads the motion at 22 different
    // times.
    m->SetCurrentTime(0.09f * static_cast<float>(i % kRiders), true);
    (i < kRiders ? waveletRiders : keyRiders).push_back(r);
  }
  AnimKit::WaveletCache* cache = AnimKit::GetWaveletCache();
  float worst = 0.0f;
  for (int frame = 0; frame < 180; ++frame) {
    manager->UpdateActorInstances(1.0f / 60.0f);
    // Checked after each update, so a budget exceeded for a single frame also fails.
    EXPECT_LE(cache->GetUsedBytes(), AnimKit::WaveletCache::kDefaultMaxBytes);
    for (int i = 0; i < kRiders; ++i) {
      for (uint32_t n = 0; n < scene.rider->GetNumNodes(); ++n) {
        const AnimKit::Transform& a = waveletRiders[i]->GetLocalTransform(n);
        const AnimKit::Transform& b = keyRiders[i]->GetLocalTransform(n);
        worst = std::fmax(worst, (a.position - b.position).Length());
        // q and -q are the same rotation, hence the absolute value.
        const float dot = std::fabs(a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y +
                                    a.rotation.z * b.rotation.z + a.rotation.w * b.rotation.w);
        // Clamping at 1 keeps rounding from giving a negative error. The limit of 0.01 at the end
        // allows a turn of about 16 degrees, since the dot is the cosine of half the angle.
        worst = std::fmax(worst, 1.0f - std::fmin(dot, 1.0f));
      }
    }
  }
  // An empty cache would pass the budget check too, so this shows that the riders really went
  // through it.
  EXPECT_GT(cache->GetNumEntries(), 0u);
  EXPECT_LT(worst, 0.01f);
}

}  // namespace

// The sample riders ride "Ride" through the frame update with "Lean" mixed in and a queued, mirrored
// "Wave": motion extraction carries them forward, the step events arrive in order with their
// instances, and a second run gives the same transforms bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animation/motion/MotionLayerSystem.h"
#include "animation/kit/AnimKitManager.h"
#include "support/MotionScene.h"

namespace {

using AnimKit::ActorInstance;
using AnimKit::MotionInstance;
using AnimKit::PlayBackInfo;

// Makes each rider visible and runs its transforms once per update with the frame's dt. OnRender
// is empty, so these runs check animation alone.
class RideCallBack : public AnimKit::ActorUpdateCallBack {
 public:
  void OnUpdateVisibilityFlags(ActorInstance* instance, float) override { instance->SetIsVisible(true); }
  void OnUpdate(ActorInstance* instance, float dt) override { instance->UpdateTransformations(dt, true); }
  void OnRender(ActorInstance*, float) override {}
};

struct RideRun {
  // Sixteen floats per node, riders in creation order and nodes by index. Both runs must append in
  // the same order, because they are compared as raw bytes.
  std::vector<float> matrices;  // every rider's global matrices after the last frame
  // Index 0 holds the z of the riders after the first loop, index 1 after the second.
  std::vector<float> positionsAfterLoops[2];
  std::vector<AnimKitSamples::RecordingHandler::Fired> firstRidersEvents;
  // Parallel to firstRidersEvents: entry i is the frame, counted from 1, whose update fired event
  // i.
  std::vector<int> eventFrames;
  // Used for identity comparison while the scene is alive. The scene is local to Ride(), so these
  // pointers should not be followed after it returns.
  std::vector<MotionInstance*> rides;
  bool waveStarted = false;
  bool waveMirroredOnTheRight = false;
  // Starts true and is ANDed with each event, so it would also stay true with no events; the test
  // therefore asserts the event count first.
  bool firstRiderEventsBelongToIt = true;
};

constexpr int kRiders = 22;
constexpr int kFramesPerSecond = 60;
constexpr int kFrames = 330;  // 5.5 s: two full loops and the start of the wave

// Builds its own scene on each call, so the second run starts from freshly created riders and
// nothing is passed from one run to the next except through the returned RideRun.
RideRun Ride() {
  RideRun run;
  AnimKitSamples::MotionScene scene;
  AnimKit::ActorManager* manager = AnimKit::GetActorManager();
  manager->SetCallBack(new RideCallBack(), true);
  std::vector<ActorInstance*> riders;
  for (int i = 0; i < kRiders; ++i) {
    ActorInstance* r = scene.CreateInstance();
    // Riders stand 2 units apart along x, the last at x = 42, while the distance they ride is read
    // from z alone.
    r->SetLocalPosition(MCore::Vector3(2.0f * static_cast<float>(i), 0.0f, 0.0f));
    r->SetIsEnabled(true);
    AnimKit::MotionLayerSystem* layers = r->GetMotionSystem();
    PlayBackInfo ride;
    // Without a blend-in the ride has its full weight from the first frame, so the first loop can
    // be compared with the whole kRideDistance.
    ride.blendInTime = 0.0f;
    ride.numLoops = 3;
    run.rides.push_back(layers->PlayMotion(scene.motions.ride, &ride));
    PlayBackInfo lean;
    lean.mix = 1;
    lean.targetWeight = 0.5f;
    lean.priorityLevel = 1;
    layers->PlayMotion(scene.motions.lean, &lean);
    PlayBackInfo wave;
    wave.mix = 1;
    wave.mirrorMotion = 1;
    // Queues the wave instead of starting it at once; the search after the frame loop finds out
    // whether its turn came.
    wave.playNow = 0;
    wave.priorityLevel = 2;
    layers->PlayMotion(scene.motions.wave, &wave);
    riders.push_back(r);
  }
  const float dt = 1.0f / static_cast<float>(kFramesPerSecond);
  for (int frame = 1; frame <= kFrames; ++frame) {
    // The scene's list grows over the whole run. Remembering its size before the update lets the
    // scan below see just this frame's events and tag them with the frame number.
    const size_t before = scene.fired.size();
    manager->UpdateActorInstances(dt);
    for (size_t e = before; e < scene.fired.size(); ++e) {
      if (scene.fired[e].actorInstance == riders[0]) {
        run.firstRidersEvents.push_back(scene.fired[e]);
        run.eventFrames.push_back(frame);
        run.firstRiderEventsBelongToIt = run.firstRiderEventsBelongToIt && scene.fired[e].motionInstance == run.rides[0];
      }
    }
    for (int loop = 1; loop <= 2; ++loop) {
      // The cast drops any fraction, so kRideLength has to be a whole number of seconds for this
      // frame to be the loop's end. A length of 2, for example, gives frames 120 and 240.
      if (frame == loop * static_cast<int>(AnimKitSamples::kRideLength) * kFramesPerSecond) {
        for (ActorInstance* r : riders) {
          run.positionsAfterLoops[loop - 1].push_back(r->GetLocalPosition().z);
        }
      }
    }
  }
  AnimKit::MotionLayerSystem* layers = riders[0]->GetMotionSystem();
  for (uint32_t i = 0; i < layers->GetNumMotionInstances(); ++i) {
    MotionInstance* m = layers->GetMotionInstance(i);
    if (m->GetMotion() == scene.motions.wave) {
      run.waveStarted = true;
      // A link of -1 means that the motion drives no such node. Requiring a link on the right
      // forearm and none on the left shows that mirroring moved the wave across, not that it plays
      // on both arms.
      run.waveMirroredOnTheRight = m->IsMirrored() && m->GetMotionLinks()[scene.Node("R_Forearm")] != -1 &&
                                   m->GetMotionLinks()[scene.Node("L_Forearm")] == -1;
    }
  }
  for (ActorInstance* r : riders) {
    for (uint32_t n = 0; n < scene.rider->GetNumNodes(); ++n) {
      const float* m = &r->GetGlobalMatrix(n).m[0][0];
      run.matrices.insert(run.matrices.end(), m, m + 16);
    }
  }
  return run;
}

TEST(RideEndToEnd, TwentyTwoRidersRideLeanAndWaveTheSameWayTwice) {
  const RideRun first = Ride();
  for (int loop = 0; loop < 2; ++loop) {
    ASSERT_EQ(first.positionsAfterLoops[loop].size(), static_cast<size_t>(kRiders));
    for (float z : first.positionsAfterLoops[loop]) {
      EXPECT_NEAR(z, AnimKitSamples::kRideDistance * static_cast<float>(loop + 1), 2e-3f);
    }
  }
  // A sound and a marker at each step, in time order, from the rider's own "Ride" instance.
  ASSERT_EQ(first.firstRidersEvents.size(), 10u);
  EXPECT_TRUE(first.firstRiderEventsBelongToIt);
  for (size_t i = 0; i < first.firstRidersEvents.size(); ++i) {
    // Events come in pairs per step, so i / 2 is the step number and even steps are left ones:
    // events 0 and 1 left, 2 and 3 right, 4 and 5 left again. Ten events are two loops of four
    // plus the third loop's left step.
    const float step = (i / 2) % 2 == 0 ? AnimKitSamples::kLeftStepTime : AnimKitSamples::kRightStepTime;
    EXPECT_FLOAT_EQ(first.firstRidersEvents[i].time, step);
    const float when = static_cast<float>(first.eventFrames[i]) / kFramesPerSecond;
    // i / 4 is the number of finished loops, so event 9 is expected two ride lengths after its
    // step time. An event is seen at the end of the update that passes it, up to one frame late,
    // hence the tolerance.
    EXPECT_NEAR(when, step + AnimKitSamples::kRideLength * static_cast<float>(i / 4), 1.0f / kFramesPerSecond + 1e-4f);
    if (i > 0) {
      // Equal frames are allowed, since the two events of one step share a time.
      EXPECT_GE(first.eventFrames[i], first.eventFrames[i - 1]);
    }
  }
  EXPECT_TRUE(first.waveStarted);
  EXPECT_TRUE(first.waveMirroredOnTheRight);

  const RideRun second = Ride();
  ASSERT_EQ(first.matrices.size(), second.matrices.size());
  // Compares bits, not values, so even a 0 against a -0 would fail. The size assertion before it
  // keeps memcmp inside both arrays.
  EXPECT_EQ(std::memcmp(first.matrices.data(), second.matrices.data(), first.matrices.size() * sizeof(float)), 0);
}

}  // namespace

// Blend setup evaluation: 22 instances of the rider's sample blend setup on the sample rider's
// skeleton, Update and Evaluate per 60 Hz frame for 10,000 frames in the "Ride" state with moving
// parameters, against sampling the four ride motions (left, centre, right, tuck) into poses and
// blending them with Pose::Blend by hand, the work the setup describes. Prints the mean and the
// 99th percentile per frame of both, their ratio and their share of the 16.7 ms frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Pose.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/importer/Importer.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/motion/Motion.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionSet.h"
#include "animation/tests/support/SampleActors.h"
#include "kiv/files/FileSystem.h"

using namespace AnimKit;

namespace {

// main loads the rider, gives each of the 22 actor instances its own setup instance, and runs them
// for one simulated second before timing anything. The setup loop and the hand loop then work on
// the same actors and take lean and tuck from the same two functions, so their blend inputs match
// frame by frame. Each loop stores one time per frame covering all the instances, and Summarise
// reduces these to the printed figures. A failed load, a wrong state or a missing motion ends the
// run with exit code 1.
constexpr int kInstances = 22;
constexpr int kFrames = 10000;
constexpr float kStep = 1.0f / 60.0f;

struct Figures {
  double mean = 0.0;
  double p99 = 0.0;
};

// Sorts the caller's vector in place, so the frame order is lost afterwards, and needs at least
// one sample. With 10,000 samples the index is 9,999 * 0.99 = 9,899.01, cut to 9,899, which leaves
// 100 samples above the reported one.
Figures Summarise(std::vector<double>& ms) {
  Figures f;
  for (double v : ms) f.mean += v;
  f.mean /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  f.p99 = ms[static_cast<size_t>(static_cast<double>(ms.size() - 1) * 0.99)];
  return f;
}

double Milliseconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Swings between -1 and 1; the 0.3 radian offset per instance keeps the riders from leaning in
// step.
float LeanAt(int frame, int i) { return std::sin(0.01f * static_cast<float>(frame) + 0.3f * static_cast<float>(i)); }
// Stays between 0 and 1, so the hand loop can pass it straight to Blend as a weight.
float TuckAt(int frame, int i) { return 0.5f + 0.5f * std::sin(0.013f * static_cast<float>(frame) + static_cast<float>(i)); }

}  // namespace

int main() {
  if (!KIV::IFileSystem::MountDefaultFileSystem()) {
    std::fprintf(stderr, "blend_setup_eval: no file system\n");
    return 1;
  }
  AnimKitSamples::KitScope kit;
  const std::string dir = std::string(ZEPH_RIDER_DATA) + "/";
  // The motion set's entries name their files below the media root (the staged data folder).
  const std::string media = dir + "../../../";
  GetAnimKitManager()->SetMediaRootFolder(media.c_str());
  Actor* rider = GetImporter()->LoadActorFromFile((dir + "Rider.xac").c_str());
  MotionSet* riding = GetImporter()->LoadMotionSetFromFile((dir + "Rider.mos").c_str());
  BlendSetup* setup = GetImporter()->LoadBlendSetupFromFile((dir + "Rider.xbs").c_str());
  if (!rider || !riding || riding->GetNumChildSets() == 0 || !setup) {
    std::fprintf(stderr, "blend_setup_eval: the staged rider files did not load from %s\n", dir.c_str());
    return 1;
  }
  MotionSet* motions = riding->GetChildSet(0);
  GetActorManager()->RegisterActor(rider, 0);

  std::vector<ActorInstance*> actors;
  std::vector<BlendSetupInstance*> instances;
  for (int i = 0; i < kInstances; ++i) {
    actors.push_back(GetActorManager()->CreateInstance(rider, 25, true));
    BlendSetupInstance* b = BlendSetupInstance::Create(setup, actors.back(), motions);
    // The cast is unchecked, so the setup must have a float parameter with exactly this name; the
    // same holds for Lean and TuckedIn below.
    static_cast<MCore::AttributeFloat*>(b->FindParameterValue("Speed"))->SetValue(5.0f);
    instances.push_back(b);
  }
  // Into "Ride" before the clock starts.
  for (int f = 0; f < 60; ++f) {
    for (BlendSetupInstance* b : instances) {
      b->Update(kStep);
      b->Evaluate();
    }
  }
  auto* machine = static_cast<BlendSetupStateMachine*>(setup->GetRootStateMachine());
  for (BlendSetupInstance* b : instances) {
    // The hand loop reproduces only the blend of the riding state, so an instance in another state
    // would make the comparison meaningless.
    if (std::string(machine->GetCurrentState(b)->GetName()) != "Ride") {
      std::fprintf(stderr, "blend_setup_eval: an instance is not riding\n");
      return 1;
    }
  }

  std::vector<double> setupMs;
  setupMs.reserve(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    // The clock covers the parameter writes as well as Update and Evaluate, for all 22 instances
    // together.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kInstances; ++i) {
      BlendSetupInstance* b = instances[static_cast<size_t>(i)];
      static_cast<MCore::AttributeFloat*>(b->FindParameterValue("Lean"))->SetValue(LeanAt(f, i));
      static_cast<MCore::AttributeFloat*>(b->FindParameterValue("TuckedIn"))->SetValue(TuckAt(f, i));
      b->Update(kStep);
      b->Evaluate();
    }
    setupMs.push_back(Milliseconds(start, std::chrono::steady_clock::now()));
  }

  // By hand: each instance samples its four motions at its own time and blends them.
  const char* names[] = {"RideLeft", "RideCenter", "RideRight", "Tuck"};
  // Same order as names: slots 0 to 2 run from left to right along the lean axis and slot 3 is the
  // tuck. The blend below picks poses by these positions.
  Motion* clips[4];
  for (int m = 0; m < 4; ++m) {
    clips[m] = motions->FindMotionByID(names[m], true);
    if (!clips[m]) {
      std::fprintf(stderr, "blend_setup_eval: motion %s missing\n", names[m]);
      return 1;
    }
  }
  // Working state of one hand-blended rider: a motion instance and a pose per clip, the blended
  // result, and a clock of its own that keeps growing and is wrapped per clip.
  struct Hand {
    MotionInstance* instances[4];
    Pose poses[4];
    Pose out;
    float time = 0.0f;
  };
  std::vector<Hand> hands(kInstances);
  for (int i = 0; i < kInstances; ++i) {
    for (int m = 0; m < 4; ++m) {
      hands[static_cast<size_t>(i)].instances[m] = new MotionInstance(clips[m], actors[static_cast<size_t>(i)], 0);
      // The poses are set up for their actor here, outside the timed loop, before
      // CalcNodeTransform writes into their transforms.
      hands[static_cast<size_t>(i)].poses[m].InitForActorInstance(actors[static_cast<size_t>(i)]);
    }
  }
  const uint32_t numNodes = rider->GetNumNodes();
  std::vector<double> handMs;
  handMs.reserve(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kInstances; ++i) {
      Hand& h = hands[static_cast<size_t>(i)];
      ActorInstance* actor = actors[static_cast<size_t>(i)];
      h.time += kStep;
      for (int m = 0; m < 4; ++m) {
        const float length = clips[m]->GetMaxTime();
        // Loops the clip: at 5 s a 2 s clip is sampled at 1 s. A clip of zero length is sampled at
        // 0, because fmod by zero gives NaN.
        const float t = length > 0.0f ? std::fmod(h.time, length) : 0.0f;
        // All four clips are sampled for every node, even though the lean blend uses just two of
        // the first three.
        for (uint32_t n = 0; n < numNodes; ++n) {
          clips[m]->CalcNodeTransform(h.instances[m], h.poses[m].GetTransform(n), rider, n, t, false);
        }
      }
      // Maps lean from -1..1 to 0..2, a position along left, centre and right. Lean -0.5 gives x =
      // 0.5, so a = 0 and left blends to centre at 0.5; lean 0.5 gives x = 1.5, so a = 1 and
      // centre blends to right at 0.5.
      const float x = (LeanAt(f, i) * 0.5f + 0.5f) * 2.0f;
      // Capped at 1, so full right lean (x = 2) uses poses 1 and 2 with weight 1, and a + 1 never
      // reaches the tuck pose.
      const int a = x >= 1.0f ? 1 : 0;
      h.out = h.poses[a];
      h.out.Blend(h.poses[a + 1], x - static_cast<float>(a), actor);
      // The tuck goes on last, over the finished lean blend, so its weight applies to the whole
      // result.
      h.out.Blend(h.poses[3], TuckAt(f, i), actor);
    }
    handMs.push_back(Milliseconds(start, std::chrono::steady_clock::now()));
  }

  const Figures s = Summarise(setupMs);
  const Figures h = Summarise(handMs);
  std::printf("22 rider instances, %d frames at 60 Hz\n", kFrames);
  std::printf("%-34s mean %8.4f ms  p99 %8.4f ms  (%.2f%% / %.2f%% of 16.7 ms)\n", "blend setup Update + Evaluate",
              s.mean, s.p99, 100.0 * s.mean / 16.667, 100.0 * s.p99 / 16.667);
  std::printf("%-34s mean %8.4f ms  p99 %8.4f ms  (%.2f%% / %.2f%% of 16.7 ms)\n", "four motions blended by hand", h.mean,
              h.p99, 100.0 * h.mean / 16.667, 100.0 * h.p99 / 16.667);
  // The p99 ratio divides two separately sorted tails, so its two values need not come from the
  // same frame.
  std::printf("%-34s mean %8.3f  p99 %8.3f\n", "ratio (setup / by hand)", s.mean / h.mean, s.p99 / h.p99);

  // Objects go before what they were created from: motion and setup instances first, then the
  // actor instances, then the setup and the rider.
  for (Hand& hand : hands) {
    for (MotionInstance* mi : hand.instances) delete mi;
  }
  for (BlendSetupInstance* b : instances) delete b;
  for (ActorInstance* a : actors) delete a;
  delete setup;
  delete rider;
  return 0;
}

#pragma once
// The sample rider's motions built in code: "Ride" (a 2 s loop over every bone that carries the
// rider 1.5 m forward, with step markers and sounds), "Lean" (1 s, spine and arms, for mixing) and
// "Wave" (left arm, for mirroring onto the right one).
#include "animation/actor/Actor.h"
#include "animation/motion/MotionSet.h"
#include "animation/motion/PMorphMotion.h"
#include "animation/motion/SkeletalMotion.h"

namespace AnimKitSamples {

struct SampleRiderMotions {
  AnimKit::SkeletalMotion* ride = nullptr;
  AnimKit::SkeletalMotion* lean = nullptr;
  AnimKit::SkeletalMotion* wave = nullptr;
};

// The motions register at the kit's motion manager, which owns them. The rider's "L_"/"R_" nodes
// are mapped onto each other for mirroring; the event types "Sound", "LeftStep" and "RightStep" are
// registered.
SampleRiderMotions BuildSampleRiderMotions(AnimKit::Actor* rider);

// The progressive morph motion "Visor" (2 s): "VisorUp" rises to 1 in 0.5 s, holds to 1.0 s, sinks
// back by 1.5 s and rests at 0; one phoneme submotion "AhOh" (sets 4 | 8). Registered at the
// kit's motion manager, which owns it.
AnimKit::PMorphMotion* BuildVisorMotion();

// The motion set "SampleRider" with the entries "Ride", "Lean" and "Wave" (files "Ride.xsm", ...);
// its callback hands out the given motions by file name. The motion manager owns the set.
AnimKit::MotionSet* BuildSampleRiderMotionSet(const SampleRiderMotions& motions);

// Times of the step markers and sounds of "Ride".
constexpr float kRideLength = 2.0f;
constexpr float kRideDistance = 1.5f;
constexpr float kLeftStepTime = 0.5f;
constexpr float kRightStepTime = 1.5f;

}  // namespace AnimKitSamples

// Fuzz target: key tracks (unsorted, repeated, NaN times), event tracks, play requests and time
// steps from random bytes, through sampling, the instance's update, explicit time values and the
// event windows of a motion played on the sample rider.
#include <cstdint>
#include <cstring>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/Pose.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Core.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/SkeletalMotion.h"
#include "animation/tests/support/SampleActors.h"

namespace {

// Hands out the input front to back. Reading past the end gives zeros instead of failing, so a
// whole motion is built even from an empty input: one submotion, no keys and no events.
class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_pos >= m_size; }
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  float Float() {
    uint32_t bits = 0;
    // The first byte becomes the lowest one whatever the host's byte order, so an input gives the
    // same bits everywhere. Any pattern can come out, NaN and infinities included.
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(Byte()) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
  }
  // Mostly small, sometimes raw: times near a motion's length hit the interesting cases.
  float Time() {
    const uint8_t kind = Byte();
    // The common branch yields -4.0 to 3.96875 in steps of 1/32: byte 0x40 gives 2.0 and byte
    // 0xE0, read as -32, gives -1.0.
    return kind < 200 ? static_cast<float>(static_cast<int8_t>(Byte())) / 32.0f : Float();
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Built once and shared by all inputs, so whatever an input sets on them is still there for the
// next one.
AnimKit::Actor* g_rider = nullptr;
AnimKit::ActorInstance* g_instance = nullptr;

}  // namespace

// libFuzzer calls this once, before the first input. The event types registered here are the two
// names that the event tracks below use.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MCore::Initialize();
  AnimKit::InitializeAnimKit();
  g_rider = AnimKitSamples::BuildSampleRider();
  AnimKit::GetActorManager()->RegisterActor(g_rider, 0);
  g_instance = AnimKit::GetActorManager()->CreateInstance(g_rider, 25, true);
  AnimKit::EventManager* events = AnimKit::GetEventManager();
  events->RegisterEventType("Sound");
  events->RegisterEventType("Step");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in(data, size);
  AnimKit::SkeletalMotion* motion = new AnimKit::SkeletalMotion("Fuzz");
  const uint32_t subMotions = 1 + in.Byte() % 3;
  static const char* const names[] = {"Neck", "AKIT_Trajectory", "L_Hand"};
  for (uint32_t s = 0; s < subMotions; ++s) {
    AnimKit::SkeletalSubMotion* sub = new AnimKit::SkeletalSubMotion(names[s]);
    const uint32_t rotationKeys = in.Byte() % 8;
    for (uint32_t k = 0; k < rotationKeys; ++k) {
      AnimKit::CompressedQuaternion q;
      // The shift gives 0 to 32640, which fits int16_t, so both components are zero or positive.
      q.x = static_cast<int16_t>(in.Byte() << 7);
      q.w = static_cast<int16_t>(in.Byte() << 7);
      sub->CreateRotationTrack()->AppendKey({q, in.Time()});  // unsorted on purpose
    }
    const uint32_t positionKeys = in.Byte() % 8;
    for (uint32_t k = 0; k < positionKeys; ++k) {
      sub->CreatePositionTrack()->AddKey(in.Time(), MCore::Vector3(in.Time(), 0.0f, in.Time()));
    }
    sub->maxError = in.Byte() < 128 ? in.Time() : sub->maxError;
    motion->AddSubMotion(sub);
  }
  // Has to follow the loop that fills the tracks. The optional override after it can then make the
  // length disagree with the keys, or be negative or NaN.
  motion->UpdateMaxTime();
  if (in.Byte() & 1) {
    motion->SetMaxTime(in.Time());
  }
  AnimKit::MotionEventTrack* track = new AnimKit::MotionEventTrack("Events", motion);
  const uint32_t numEvents = in.Byte() % 6;
  for (uint32_t e = 0; e < numEvents; ++e) {
    // Kept in a local because the event may use it again as its end, which gives an event without
    // duration.
    const float start = in.Time();
    track->AddEvent(start, (in.Byte() & 1) ? start : in.Time(), (in.Byte() & 1) ? "Sound" : "Step", "p");
  }
  motion->GetEventTable().AddTrack(track);

  AnimKit::PlayBackInfo info;
  info.clipStartTime = in.Time();
  info.clipEndTime = in.Time();
  info.numLoops = in.Byte() < 128 ? 0xFFFFFFFFu : in.Byte() % 4;
  info.playMode = in.Byte() & 1;
  info.freezeAtLastFrame = in.Byte() & 1;
  info.freezeAtTime = in.Byte() < 200 ? -1.0f : in.Time();
  info.playSpeed = in.Byte() < 200 ? 1.0f : in.Time();
  info.maxPlayTime = in.Byte() < 200 ? 0.0f : in.Time();
  info.mirrorMotion = in.Byte() & 1;
  info.retarget = in.Byte() & 1;
  info.blendInTime = in.Time();
  info.eventWeightThreshold = in.Time();
  AnimKit::MotionInstance* instance = new AnimKit::MotionInstance(motion, g_instance, -1);
  instance->InitFromPlayBackInfo(info, true);
  motion->CreateMotionLinks(g_rider, instance);
  // Set for every input, since g_instance outlives them and would otherwise keep the distance of
  // an earlier run.
  g_instance->SetMotionLODDistance(in.Byte() < 128 ? -1.0f : in.Time());

  AnimKit::EventBuffer buffer;
  AnimKit::Pose input(g_rider->GetNumNodes());
  AnimKit::Pose output;
  AnimKit::Transform delta;
  // Each step takes at least one byte, so the loop ends with the input or after 64 steps,
  // whichever comes first.
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    switch (in.Byte() % 5) {
      case 0:
        instance->Update(in.Time());
        break;
      case 1: {
        // Reading into a local first fixes which bytes become the start; as two arguments, the
        // order of the reads would be up to the compiler.
        const float from = in.Time();
        instance->UpdateByTimeValues(from, in.Time(), &buffer);
        break;
      }
      case 2: {
        const float from = in.Time();
        instance->ExtractEvents(from, in.Time(), buffer);
        break;
      }
      case 3:
        instance->ExtractMotion(delta);
        break;
      default: {
        motion->Update(&input, &output, instance);
        AnimKit::Transform t;
        motion->CalcNodeTransform(instance, t, g_rider, static_cast<uint32_t>(in.Byte()) % g_rider->GetNumNodes(), in.Time(),
                                  instance->GetRetargetingEnabled());
        break;
      }
    }
    // The buffer is shared by all steps, so it is emptied once it holds more than 1000 events to
    // bound its growth.
    if (buffer.GetNumEvents() > 1000) {
      buffer.Clear();
    }
  }
  // The instance was made from the motion, so it goes first.
  delete instance;
  delete motion;
  return 0;
}

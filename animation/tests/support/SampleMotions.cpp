/*
 * Builds three skeletal motions from a rider's bind pose, a morph motion with hand-set keys, and a
 * motion set that finds the skeletal ones again by file name. Each skeletal submotion starts out
 * at its bone's bind pose and then receives keys sampled from a sine or a straight path.
 * BuildSampleRiderMotions comes before BuildSampleRiderMotionSet, which takes its result and
 * dereferences all three motions. Set entries and callback agree because both read the file name
 * from the same motion objects.
 */
#include "SampleMotions.h"

#include <cmath>
#include <string>
#include <utility>

#include "animation/motion/EventManager.h"
#include "animation/motion/MotionManager.h"

namespace AnimKitSamples {
namespace {

using AnimKit::Actor;
using AnimKit::CompressedQuaternion;
using AnimKit::SkeletalMotion;
using AnimKit::SkeletalSubMotion;
using AnimKit::Transform;
using MCore::Quaternion;
using MCore::Vector3;

constexpr float kPi = 3.14159265f;
// Spaces the keys of both track builders and also gives the step passed to CalcMaxErrors, so a
// change here moves both together.
constexpr float kKeysPerSecond = 30.0f;

// Adds the submotion to the motion before returning it, so callers only fill in tracks and must
// not add it again. Pose and bind pose start out equal; the rotation is compressed once and
// copied, which keeps the two identical.
SkeletalSubMotion* AddSubMotion(SkeletalMotion* motion, const Actor* rider, uint32_t node) {
  const Transform& bind = rider->GetBindPose()[node];
  SkeletalSubMotion* s = new SkeletalSubMotion(rider->GetNode(node)->GetName());
  s->posePosition = bind.position;
  s->bindPosePosition = bind.position;
  s->poseRotation = CompressedQuaternion::FromQuaternion(bind.rotation);
  s->bindPoseRotation = s->poseRotation;
  motion->AddSubMotion(s);
  return s;
}

// Rotation keys at 30 per second: the bind rotation turned about the axis by amplitude x sin(wave).
void AddSwing(SkeletalSubMotion* s, const Transform& bind, float length, const Vector3& axis, float amplitude, float phase) {
  AnimKit::QuaternionKeyTrack* track = s->CreateRotationTrack();
  // Adding 0.5 before the cast rounds to the nearest count, so a product just under a whole number
  // does not lose a key. A length of 1.5 s gives 45.5, hence 45 steps.
  const int keys = static_cast<int>(length * kKeysPerSecond + 0.5f);
  // The inclusive bound puts a key on the end time as well: 2 s gives 61 keys, from 0 to 2.0.
  for (int k = 0; k <= keys; ++k) {
    const float t = static_cast<float>(k) / kKeysPerSecond;
    // One whole sine period fits the length, so the last key repeats the first angle and the
    // motion loops without a jump. With phase 0 both ends sit at the bind rotation.
    const float angle = amplitude * std::sin(2.0f * kPi * t / length + phase);
    track->AppendKey({CompressedQuaternion::FromQuaternion(bind.rotation * Quaternion::FromAxisAngle(axis, angle)), t});
  }
}

// Forward along z by the ride distance per loop, with a bob for the pelvis.
void AddForwardTrack(SkeletalSubMotion* s, const Vector3& base, float bob) {
  AnimKit::VectorKeyTrack* track = s->CreatePositionTrack();
  const int keys = static_cast<int>(kRideLength * kKeysPerSecond + 0.5f);
  for (int k = 0; k <= keys; ++k) {
    const float t = static_cast<float>(k) / kKeysPerSecond;
    // The bob runs through two periods per loop, one for each step, while z grows evenly. With a
    // bob of 0.03, t = 0.25 gives y = 0.03 and z = 0.1875; at t = 2 the bob is back at 0 and z is
    // 1.5.
    const Vector3 offset(0.0f, bob * std::sin(4.0f * kPi * t / kRideLength), kRideDistance * t / kRideLength);
    track->AppendKey({base + offset, t});
  }
}

// Searching backwards from position 0 can only match at the start, so this is a prefix test:
// "R_Hand" passes, "Arm_R_" does not.
bool IsRight(const std::string& name) { return name.rfind("R_", 0) == 0; }

SkeletalMotion* BuildRide(Actor* rider) {
  SkeletalMotion* ride = new SkeletalMotion("Ride");
  ride->SetFileName("Ride.xsm");
  const int32_t trajectory = rider->GetTrajectoryNodeIndex();
  for (uint32_t i = 0; i < rider->GetNumNodes(); ++i) {
    SkeletalSubMotion* s = AddSubMotion(ride, rider, i);
    const std::string name = rider->GetNode(i)->GetName();
    const Transform& bind = rider->GetBindPose()[i];
    // The trajectory node only travels: it gets no rotation track and no bob, so its path stays a
    // straight line along z.
    if (static_cast<int32_t>(i) == trajectory) {
      AddForwardTrack(s, bind.position, 0.0f);
      continue;
    }
    // The sides swing in opposite phase, a step each per loop.
    AddSwing(s, bind, kRideLength, Vector3(1.0f, 0.0f, 0.0f), 0.05f + 0.005f * static_cast<float>(i % 7),
             IsRight(name) ? kPi : 0.0f);
    // The pelvis keeps its swing and also travels the same distance as the trajectory node, so the
    // two stay together over the loop.
    if (name == "Pelvis") {
      AddForwardTrack(s, bind.position, 0.03f);
    }
  }
  AnimKit::EventManager* events = AnimKit::GetEventManager();
  events->RegisterEventType("Sound");
  events->RegisterEventType("LeftStep");
  events->RegisterEventType("RightStep");
  AnimKit::MotionEventTable& table = ride->GetEventTable();
  // Has to precede the GetSyncTrack calls below, whose result is used without a null check.
  table.AutoCreateSyncTrack(ride);
  table.GetSyncTrack()->AddEvent(kLeftStepTime, "LeftStep", "");
  table.GetSyncTrack()->AddEvent(kRightStepTime, "RightStep", "");
  AnimKit::MotionEventTrack* sounds = new AnimKit::MotionEventTrack("Sounds", ride);
  sounds->AddEvent(kLeftStepTime, "Sound", "FootLeft");
  sounds->AddEvent(kRightStepTime, "Sound", "FootRight");
  table.AddTrack(sounds);
  return ride;
}

// Walks the bone list up to its terminating nullptr, so a list without one would be read past its
// end. All bones swing in phase about the same axis.
SkeletalMotion* BuildLimbMotion(Actor* rider, const char* name, float length, const char* const* bones, float amplitude,
                                const Vector3& axis) {
  SkeletalMotion* motion = new SkeletalMotion(name);
  motion->SetFileName((std::string(name) + ".xsm").c_str());
  for (const char* const* bone = bones; *bone; ++bone) {
    const int32_t node = rider->FindNodeIndexByName(*bone);
    // A rider that lacks a bone simply gets no submotion for it; the check also keeps a negative
    // index away from the bind pose lookup.
    if (node < 0) {
      continue;
    }
    SkeletalSubMotion* s = AddSubMotion(motion, rider, static_cast<uint32_t>(node));
    AddSwing(s, rider->GetBindPose()[node], length, axis, amplitude, 0.0f);
  }
  return motion;
}

// Hands out motions built in code, by the entry's file name.
class SampleMotionCallback : public AnimKit::MotionSetCallback {
 public:
  explicit SampleMotionCallback(const SampleRiderMotions& motions) : m_motions(motions) {}
  AnimKit::Motion* LoadMotion(AnimKit::MotionSetEntry* entry) override {
    // Only motions the kit still holds: a test may have removed (and deleted) one of them.
    AnimKit::MotionManager* manager = AnimKit::GetMotionManager();
    for (uint32_t i = 0; manager != nullptr && i < manager->GetNumMotions(); ++i) {
      for (SkeletalMotion* m : {m_motions.ride, m_motions.lean, m_motions.wave}) {
        // The pointer comparison must stay first: it touches only the address, so GetFileName is
        // not called on a motion that has left the manager.
        if (manager->GetMotion(i) == m && std::string(m->GetFileName()) == entry->GetFileName()) {
          return m;
        }
      }
    }
    return nullptr;
  }

 private:
  SampleRiderMotions m_motions;
};

}  // namespace

AnimKit::MotionSet* BuildSampleRiderMotionSet(const SampleRiderMotions& motions) {
  AnimKit::MotionSet* set = new AnimKit::MotionSet("SampleRider", nullptr);
  set->SetCallback(new SampleMotionCallback(motions), true);
  for (SkeletalMotion* m : {motions.ride, motions.lean, motions.wave}) {
    // The file name is the key that LoadMotion compares, while the motion's own name becomes the
    // second argument, as in "Ride.xsm" and "Ride".
    set->AddMotionEntry(new AnimKit::MotionSetEntry(m->GetFileName(), m->GetName()));
  }
  return set;
}

AnimKit::PMorphMotion* BuildVisorMotion() {
  auto* motion = new AnimKit::PMorphMotion("Visor");
  motion->SetFileName("Visor.xpm");
  auto* visor = new AnimKit::PMorphSubMotion("VisorUp");
  // Spelling out the first pair fixes the element type of the list; the other braces convert to
  // it. Equal weights at 0.5 s and 1.0 s form the plateau.
  for (const auto& [time, weight] : {std::pair{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {1.5f, 0.0f}, {2.0f, 0.0f}}) {
    visor->AppendKey({AnimKit::PMorphSubMotion::EncodeWeight(weight), time});
  }
  motion->AddSubMotion(visor);
  auto* phoneme = new AnimKit::PMorphSubMotion("AhOh");
  phoneme->SetPhonemeSet(4 | 8);
  for (const auto& [time, weight] : {std::pair{0.0f, 0.0f}, {1.0f, 0.8f}, {2.0f, 0.0f}}) {
    phoneme->AppendKey({AnimKit::PMorphSubMotion::EncodeWeight(weight), time});
  }
  motion->AddSubMotion(phoneme);
  // Both updates follow the last AddSubMotion, since they summarise submotions and keys that must
  // already exist; the latest key lies at 2 s.
  motion->UpdateHasPhonemeSubMotions();
  motion->UpdateMaxTime();
  return motion;
}

SampleRiderMotions BuildSampleRiderMotions(Actor* rider) {
  // Node motion sources that already exist are kept, so a second call for the same rider does not
  // redo the mapping.
  if (!rider->GetNodeMotionSources()) {
    rider->AllocateNodeMotionSources();
    rider->MatchNodeMotionSources("L_", "R_");
  }
  SampleRiderMotions motions;
  motions.ride = BuildRide(rider);
  static const char* const leanBones[] = {"Spine", "Chest", "L_UpperArm", "R_UpperArm", "L_Forearm", "R_Forearm", nullptr};
  motions.lean = BuildLimbMotion(rider, "Lean", 1.0f, leanBones, 0.2f, Vector3(0.0f, 0.0f, 1.0f));
  static const char* const waveBones[] = {"L_Clavicle", "L_UpperArm", "L_Forearm", "L_Hand", nullptr};
  motions.wave = BuildLimbMotion(rider, "Wave", 1.5f, waveBones, 0.6f, Vector3(0.0f, 0.0f, 1.0f));
  // Runs after all tracks are filled, because the maximum time and the errors depend on the
  // finished keys.
  for (SkeletalMotion* m : {motions.ride, motions.lean, motions.wave}) {
    m->UpdateMaxTime();
    m->CalcMaxErrors(rider, 1.0f / kKeysPerSecond);
  }
  return motions;
}

}  // namespace AnimKitSamples

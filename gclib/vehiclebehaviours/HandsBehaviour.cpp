/*
 * Poses a pair of hand models by writing animation times and blend weights by hand, and turns two
 * wiper arms from input angles. Attaching matches the animators' animations to fixed slots by
 * hashed name and hands both sets to the strategy. On update the strategy zeroes the blends, steps
 * or sets the times it needs, writes new weights and then calls ManualUpdate on both animators, so
 * that order matters. Gear and handbrake motions are small state machines kept in the right hand's
 * set, which the car strategy advances. Levers and wiper arms are turned from a stored rest pose,
 * so angles do not add up over frames.
 */
#include "gclib/vehiclebehaviours/HandsBehaviour.h"

#include <cmath>
#include <new>
#include <string>

#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace GCLib {

namespace {

constexpr float kHandsDegToRad = 0.017453292f;
// One tolerance serves several units here: seconds of animation time, fractions of a clip, blend
// weights and the steering angle.
constexpr float kHandEpsilon = 0.001f;

// The order must match eHandAnimation, because a slot number indexes this table directly. Bind
// hashes these strings to find the animations, so changing one changes which animation is matched.
const char* const kHandAnimationNames[kHandAnimationCount] = {
    "Left",           "Right",          "GearWingUpIn",     "GearWingUpOut",   "GearWingUpHold",
    "GearWingDownIn", "GearWingDownOut", "GearWingDownHold", "GearStickUpIn",   "GearStickUpOut",
    "GearStickUpHold", "GearStickDownIn", "GearStickDownOut", "GearStickDownHold", "HandbrakeIn",
    "HandbrakeOut",   "HandbrakeHold",  "Accelerate",       "Brake",           "Shift"};

// The animator of the model world named like the hand's first object.
KIV::CAnimator* FindHandAnimator(GraphicComponentInterface* component, GraphicItem* item) {
  if (component == nullptr || item == nullptr || item->GetObjectCount() == 0) return nullptr;
  const KIV::CObject3d* object = item->GetObject(0);
  KIV::CWorld* world = component->GetModelWorld();
  if (object == nullptr || world == nullptr) return nullptr;
  KIV::TManager<KIV::CAnimator>& animators = world->GetAnimators();
  // The first animator whose name id equals the object's wins; without a match the hand has no
  // animator and its slots stay at -1.
  for (int i = 0; i < animators.GetSize(); ++i) {
    KIV::CAnimator* animator = animators.GetAt(i);
    if (animator != nullptr && animator->GetNameId() == object->GetNameId()) return animator;
  }
  return nullptr;
}

// The static is built on the first call, so it does not depend on the initialisation order of
// other files.
const KIV::LogContext& HandsLog() {
  static const KIV::LogContext log("/GCLib/VehicleBehaviours");
  return log;
}

// The names of the animations a hand plays, for the log.
std::string PlayedAnimations(const HandAnimationSet& hand) {
  std::string names;
  for (int s = 0; s < kHandAnimationCount; ++s) {
    if (hand.index[s] < 0) continue;
    if (!names.empty()) names += ", ";
    names += kHandAnimationNames[s];
  }
  return names;
}

// Answers an empty string rather than null when the hand has no object, since the result goes
// straight into a "%s".
const char* FirstObjectName(const HandAnimationSet& hand) {
  const KIV::CObject3d* object = hand.item != nullptr && hand.item->GetObjectCount() > 0 ? hand.item->GetObject(0) : nullptr;
  return object != nullptr ? object->GetName() : "";
}

struct LeverPose {
  KIV::CObject3d* object;
  const KIV::GMatrix* rest;
};

// Always rotates the given rest matrix, not the lever's current one, so the same angle gives the
// same pose however often it is written. A null lever is skipped, which is what makes levers
// optional.
void TurnLever(KIV::CObject3d* object, const KIV::GMatrix& rest, const KIV::GVector3& axis, float degrees) {
  if (object == nullptr) return;
  WriteObjectMatrix(object, nullptr, RotateLocal(axis, degrees * kHandsDegToRad, rest));
}

}  // namespace

const char* HandAnimationName(int slot) { return slot >= 0 && slot < kHandAnimationCount ? kHandAnimationNames[slot] : ""; }

// ---- hand animation sets -------------------------------------------------------------------------

void HandAnimationSet::Bind(GraphicItem* handItem, KIV::CAnimator* handAnimator) {
  item = handItem;
  animator = handAnimator;
  // Cleared before the animator is tested, so binding again, even to a null animator, leaves no
  // index belonging to the former one.
  for (int& i : index) i = -1;
  if (animator == nullptr) return;
  for (int s = 0; s < kHandAnimationCount; ++s) {
    const KIV::uint64 wanted = KIV::Hash64(kHandAnimationNames[s]);
    for (int a = 0; a < animator->GetAnimationsNumber(); ++a) {
      const KIV::CAnimation* animation = animator->GetBlendedAnimation(a);
      if (animation != nullptr && animation->GetNameId() == wanted) {
        // The first animation with the wanted name is kept and later duplicates are ignored.
        index[s] = a;
        break;
      }
    }
  }
}

// An absent slot is silently ignored, so callers may write a weight without testing the index. The
// slot itself is not range-checked and must lie in 0 to kHandAnimationCount - 1.
void HandAnimationSet::SetBlend(int slot, float factor) const {
  if (animator != nullptr && index[slot] >= 0) animator->SetAnimBlendingFactor(index[slot], factor);
}

float HandAnimationSet::GetBlend(int slot) const {
  return animator != nullptr && index[slot] >= 0 ? animator->GetAnimBlendingFactor(index[slot]) : 0.0f;
}

float HandAnimationSet::GetTime(int slot) const {
  return animator != nullptr && index[slot] >= 0 ? animator->GetAnimTime(index[slot]) : 0.0f;
}

// Covers the animator's whole list, including animations that match no slot, so one of those
// cannot keep a weight and mix into the pose.
void HandAnimationSet::ZeroBlends() const {
  if (animator == nullptr) return;
  for (int a = 0; a < animator->GetAnimationsNumber(); ++a) animator->SetAnimBlendingFactor(a, 0.0f);
}

// With a clip from 0 to 0.5 s standing at 0.2 s and dt 0.1, a value of 1 and threshold 0 move it
// to 0.3 s and answer 0.6; a value of 0 moves it back to 0.1 s and answers 0.2. A missing animator
// or animation answers 0.
float StepAnimation(const HandAnimationSet& hand, int slot, float dt, float value, float threshold) {
  if (hand.animator == nullptr || hand.index[slot] < 0) return 0.0f;
  KIV::CAnimator* animator = hand.animator;
  const int i = hand.index[slot];
  const float start = animator->GetAnimStartTime(i);
  const float end = animator->GetAnimEndTime(i);
  float t = animator->GetAnimTime(i);
  if (value - threshold > kHandEpsilon) {
    if (end - t > kHandEpsilon) t = t + dt < end ? t + dt : end;
  } else if (t - start > kHandEpsilon) {
    t = t - dt > start ? t - dt : start;
  }
  animator->SetAnimTime(i, t);
  // A clip without length answers 0 instead of dividing by zero.
  return end > start ? (t - start) / (end - start) : 0.0f;
}

// ---- strategies ----------------------------------------------------------------------------------

bool HandsBehaviour::Strategy::Bind(HandAnimationSet* left, HandAnimationSet* right) {
  m_pLeft = left;
  m_pRight = right;
  // Forgetting the gear keeps the first update after binding from being taken for a gear change.
  m_iLastGear = kNoGear;
  // Tells only that both sets were given. A set whose animator is null still counts, so the Update
  // methods test the animators themselves.
  return left != nullptr && right != nullptr;
}

bool HandsBehaviour::BikeStrategy::Bind(HandAnimationSet* left, HandAnimationSet* right) {
  const bool both = Strategy::Bind(left, right);
  if (left != nullptr) left->shiftDuration = 0.3f;
  return both;
}

// The levers' present matrices become their rest poses, so call this while they stand at rest; a
// lever already turned would have that turn built into later poses.
void HandsBehaviour::BikeStrategy::SetLevers(KIV::CObject3d* clutch, KIV::CObject3d* brake, KIV::CObject3d* throttle) {
  m_Clutch = {clutch, ReadLocalMatrix(clutch)};
  m_Brake = {brake, ReadLocalMatrix(brake)};
  m_Throttle = {throttle, ReadLocalMatrix(throttle)};
}

// A triangle over the middle half of the clutch clip: 0 up to 0.25, rising to 1 at 0.5, back to 0
// at 0.75. Position 0.4 gives 1 - 0.1 * 4 = 0.6, an 18 degree turn, and 0.7 gives 0.2, or 6
// degrees.
float HandsBehaviour::BikeStrategy::ClutchLeverFactor(float x) {
  if (x > 0.25f && x <= 0.5f) return 1.0f - (0.5f - x) * 4.0f;
  if (x > 0.5f && x <= 0.75f) return (0.75f - x) * 4.0f;
  return 0.0f;
}

void HandsBehaviour::BikeStrategy::Update(const CockpitBehaviourInput& input) {
  bool seen = false;
  // One view that does not hide the hands is enough to animate them. Otherwise only the gear is
  // recorded, and the clip times and the shift timer stand still.
  for (int v = 0; v < input.m_iViewCount && v < BehaviourInput::kMaxViews; ++v) seen = seen || !input.m_bHide[v];
  if (!seen || m_pLeft == nullptr || m_pRight == nullptr) {
    m_iLastGear = input.m_iGear;
    return;
  }
  HandAnimationSet& left = *m_pLeft;
  HandAnimationSet& right = *m_pRight;
  if (left.animator == nullptr || right.animator == nullptr) {
    m_iLastGear = input.m_iGear;
    return;
  }
  // A request during a running shift refills the timer, which prolongs the pull instead of
  // queueing a second one.
  if (input.m_bShiftRequest) left.shiftLeft = left.shiftDuration;
  m_iLastGear = input.m_iGear;
  left.ZeroBlends();
  right.ZeroBlends();
  const float dt = input.m_fTimeStep;
  // The ratio is taken before the timer is reduced, so a request already moves the clip in its own
  // frame. While time is left the "Shift" clip runs forward; once it is used up the ratio is 0 and
  // the clip runs back. The unset timer value of -1 also gives a ratio that runs it back.
  const float ratio = left.shiftDuration > 0.0f ? left.shiftLeft / left.shiftDuration : 0.0f;
  const float clutch = StepAnimation(left, kShift, dt, ratio, 0.0f);
  if (left.shiftLeft > 0.0f) left.shiftLeft = left.shiftLeft - dt > 0.0f ? left.shiftLeft - dt : 0.0f;
  const float accelerate = StepAnimation(right, kAccelerate, dt, input.m_fThrottle, 0.0f);
  // The threshold of 0.5 means the hand reaches for the brake only above about half braking: 0.6
  // runs the clip forward, 0.5 runs it back.
  const float brake = StepAnimation(right, kBrake, dt, input.m_fBrake, 0.5f);

  TurnLever(m_Clutch.object, m_Clutch.rest, KIV::GVector3{0, 1, 0}, 30.0f * ClutchLeverFactor(clutch));
  // The lever moves only in the last quarter of the clip, once the hand has reached it: position
  // 0.9 gives -30 * 0.15 * 4 = -18 degrees, and position 1 gives -30.
  const float brakeLever = brake >= 0.75f - kHandEpsilon ? -30.0f * (brake - 0.75f) * 4.0f : 0.0f;
  TurnLever(m_Brake.object, m_Brake.rest, KIV::GVector3{0, 1, 0}, brakeLever);
  TurnLever(m_Throttle.object, m_Throttle.rest, KIV::GVector3{0, 1, 0}, -90.0f * accelerate);

  const bool accelerating = accelerate > kHandEpsilon;
  const bool braking = brake > kHandEpsilon;
  // Throttle and brake share the right hand. When both clips are away from their start they get
  // 0.5 each, so the weights still sum to 1.
  const float share = accelerating && braking ? 0.5f : 1.0f;
  right.SetBlend(kAccelerate, accelerating ? share : 0.0f);
  right.SetBlend(kBrake, braking ? share : 0.0f);
  left.SetBlend(kShift, 1.0f);
  left.animator->ManualUpdate();
  right.animator->ManualUpdate();
}

bool HandsBehaviour::CarStrategy::Bind(HandAnimationSet* left, HandAnimationSet* right) {
  const bool both = Strategy::Bind(left, right);
  for (HandAnimationSet* hand : {left, right}) {
    if (hand == nullptr) continue;
    hand->shiftDuration = 0.3f;
    hand->handbrakeDuration = 0.3f;
  }
  return both;
}

// Takes the lever's present matrix as its rest pose, so it must not be called while the lever is
// pulled.
void HandsBehaviour::CarStrategy::SetHandbrakeLever(KIV::CObject3d* lever) {
  m_pHandbrake = lever;
  m_HandbrakeRest = ReadLocalMatrix(lever);
}

// Plays one clip per state, In, Hold, then Out, and answers false while idle, leaving the outputs
// untouched. The weight rises with In, stays 1 through Hold and falls with Out; the lever value
// stays 0 through In, rises during Hold and falls during Out.
bool HandsBehaviour::CarStrategy::Advance(HandAnimationSet& hand, int sequence, float dt, bool held, int& slot,
                                         float& weight, float& lever) {
  HandSequence& s = hand.sequences[sequence];
  if (s.state == HandSequence::kIdle) return false;
  // Rows follow eSequence and columns follow the states In, Hold, Out. The slot enum lists Out
  // before Hold, so a slot cannot be had by adding the phase to the first one.
  static const int kSlots[3][3] = {{kGearStickUpIn, kGearStickUpHold, kGearStickUpOut},
                                   {kGearStickDownIn, kGearStickDownHold, kGearStickDownOut},
                                   {kHandbrakeIn, kHandbrakeHold, kHandbrakeOut}};
  const int phase = s.state - 1;
  slot = kSlots[sequence][phase];
  // Negative progress marks a state just entered: its clip is rewound once, since it may still
  // stand at the end from the last time it played.
  if (s.progress < 0.0f && hand.animator != nullptr && hand.index[slot] >= 0) {
    hand.animator->SetAnimTime(hand.index[slot], hand.animator->GetAnimStartTime(hand.index[slot]));
  }
  const float position = StepAnimation(hand, slot, dt, 1.0f, 0.0f);
  s.progress = position;
  s.lastIndex = hand.index[slot];
  switch (s.state) {
    case HandSequence::kIn:
      weight = position;
      lever = 0.0f;
      if (position >= 1.0f - kHandEpsilon) {
        s.state = HandSequence::kHold;
        s.progress = -1.0f;
      }
      break;
    case HandSequence::kHold:
      weight = 1.0f;
      lever = position;
      // Both conditions are needed: the hold clip must have finished and the control been let go.
      // Gear changes pass held as false and so leave as soon as the clip ends, while a held
      // handbrake stays at position 1.
      if (position >= 1.0f - kHandEpsilon && !held) {
        s.state = HandSequence::kOut;
        s.progress = -1.0f;
      }
      break;
    default:
      weight = 1.0f - position;
      lever = 1.0f - position;
      if (position >= 1.0f - kHandEpsilon) s.Restart();
      break;
  }
  return true;
}

void HandsBehaviour::CarStrategy::Update(const CockpitBehaviourInput& input) {
  if (m_pLeft == nullptr || m_pRight == nullptr || m_pLeft->animator == nullptr || m_pRight->animator == nullptr) return;
  HandAnimationSet& left = *m_pLeft;
  HandAnimationSet& right = *m_pRight;
  HandSequence* up = &right.sequences[HandAnimationSet::kGearUp];
  HandSequence* down = &right.sequences[HandAnimationSet::kGearDown];
  // Gears are compared only in gearbox modes 1 and 2 and only once an earlier gear is known. Going
  // from 2 to 3 starts the up sequence, from 3 to 2 the down sequence.
  if ((m_iGearboxMode == 1 || m_iGearboxMode == 2) && m_iLastGear != kNoGear) {
    const bool running = up->state != HandSequence::kIdle || down->state != HandSequence::kIdle;
    if (!running && input.m_iGear > m_iLastGear) {
      up->state = HandSequence::kIn;
      up->progress = -1.0f;
    } else if (!running && input.m_iGear < m_iLastGear) {
      down->state = HandSequence::kIn;
      down->progress = -1.0f;
    }
  }
  // Recorded even when a sequence is running, so a gear change made meanwhile is dropped and not
  // played afterwards.
  m_iLastGear = input.m_iGear;
  HandSequence& handbrake = right.sequences[HandAnimationSet::kHandbrake];
  if (input.m_bHandbrakeRequest && handbrake.state == HandSequence::kIdle) {
    handbrake.state = HandSequence::kIn;
    handbrake.progress = -1.0f;
  }
  left.animator->Pause();
  right.animator->Pause();
  left.ZeroBlends();
  right.ZeroBlends();

  float s = input.m_fMaxSteeringAngle > 0.0f ? std::fabs(input.m_fSteeringAngle) / input.m_fMaxSteeringAngle : 0.0f;
  // Written as a negated comparison so that a NaN share also becomes 0; a plain "s <= 0" would let
  // it through to the animation time.
  if (!(s > 0.0f)) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  // The sign picks the clip and the size picks the time within it. An angle of -90 with a maximum
  // of 180 sets "Left" to its middle; angles from -0.001 upwards use "Right".
  const int steerSlot = input.m_fSteeringAngle < -kHandEpsilon ? kHandLeft : kHandRight;
  for (HandAnimationSet* hand : {&left, &right}) {
    if (hand->index[steerSlot] < 0) continue;
    const int i = hand->index[steerSlot];
    const float start = hand->animator->GetAnimStartTime(i);
    hand->animator->SetAnimTime(i, start + (hand->animator->GetAnimEndTime(i) - start) * s);
    // Below one hundredth of the maximum angle the steering clip has no weight, though its time is
    // still set.
    hand->SetBlend(steerSlot, s < 0.01f ? 0.0f : 1.0f);
    hand->lastSteering = i;
  }

  const float dt = input.m_fTimeStep;
  int slot = -1;
  float weight = 0.0f, lever = 0.0f;
  int gearSlot = -1;
  float gearWeight = 0.0f, gearLever = 0.0f;
  int gearDirection = 0;
  float handbrakeWeight = 0.0f, handbrakeLever = 0.0f;
  int handbrakeSlot = -1;
  // The handbrake is advanced first and separately from the gears, so a gear sequence keeps
  // running underneath even when the handbrake has the hand.
  if (Advance(right, HandAnimationSet::kHandbrake, dt, input.m_bHandbrakeRequest, slot, weight, lever)) {
    handbrakeSlot = slot;
    handbrakeWeight = weight;
    handbrakeLever = lever;
  }
  // The down sequence advances only while the up sequence is idle. If both were started through
  // the motion calls, down waits in its first state until up has ended.
  if (Advance(right, HandAnimationSet::kGearUp, dt, false, slot, weight, lever)) {
    gearSlot = slot;
    gearWeight = weight;
    gearLever = lever;
    gearDirection = 0;
  } else if (Advance(right, HandAnimationSet::kGearDown, dt, false, slot, weight, lever)) {
    gearSlot = slot;
    gearWeight = weight;
    gearLever = lever;
    gearDirection = 1;
  }
  (void)gearLever;
  // The handbrake takes precedence over a gear change in the blending, and during it the gear
  // listener is not called.
  if (handbrakeWeight > kHandEpsilon) {
    if (m_pHandbrake != nullptr) {
      TurnLever(m_pHandbrake, m_HandbrakeRest, KIV::GVector3{1, 0, 0}, -16.0f * handbrakeLever);
    }
    // Steering gives up what the sequence takes, for example 0.6 against a handbrake weight of
    // 0.4. A steering weight of 0 is left alone, so a straight wheel does not gain a pose here.
    // The left hand keeps its steering.
    if (right.index[steerSlot] >= 0 && right.GetBlend(steerSlot) > 0.0f) right.SetBlend(steerSlot, 1.0f - handbrakeWeight);
    right.SetBlend(handbrakeSlot, handbrakeWeight);
  } else if (gearWeight > kHandEpsilon) {
    if (right.index[steerSlot] >= 0 && right.GetBlend(steerSlot) > 0.0f) right.SetBlend(steerSlot, 1.0f - gearWeight);
    right.SetBlend(gearSlot, gearWeight);
    if (m_pListener != nullptr) m_pListener->OnGearAnimation(right.index[gearSlot], gearDirection);
  } else if (m_pListener != nullptr) {
    // Without a visible gear or handbrake motion the listener is told (0, 0) on every update, not
    // just once when a motion ends.
    m_pListener->OnGearAnimation(0, 0);
  }
  left.animator->ManualUpdate();
  right.animator->ManualUpdate();
}

// ---- the behaviour -------------------------------------------------------------------------------

HandsBehaviour::HandsBehaviour(KIV::uint32 classId, Strategy* strategy) : m_pStrategy(strategy), m_uiClassId(classId) {
  m_uiExecutionFlags = IF_VISIBLE | IF_BEHAVIOUR_INPUT_EXISTS;
}

HandsBehaviour::~HandsBehaviour() { delete m_pStrategy; }

bool HandsBehaviour::Attach(GraphicComponentInterface* component) {
  // A repeated call succeeds without binding again, which would also make the strategy forget the
  // last gear.
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  static const KIV::uint64 kRight = KIV::Hash64("RightHand");
  static const KIV::uint64 kLeft = KIV::Hash64("LeftHand");
  for (GraphicItem* item : m_GraphicItems) {
    if (item->GetId() == kRight) m_Right.Bind(item, FindHandAnimator(component, item));
    if (item->GetId() == kLeft) m_Left.Bind(item, FindHandAnimator(component, item));
  }
  // The strategy keeps pointers to these two members, so they must stay in place as long as it
  // lives; the destructor deletes it before they go.
  if (m_pStrategy != nullptr) m_pStrategy->Bind(&m_Left, &m_Right);
  if (m_Right.animator != nullptr || m_Left.animator != nullptr) {
    HandsLog().Info("hands: right \"%s\" (%s), left \"%s\" (%s)", FirstObjectName(m_Right),
                    PlayedAnimations(m_Right).c_str(), FirstObjectName(m_Left), PlayedAnimations(m_Left).c_str());
  }
  return true;
}

// Clears the motion state but keeps the bindings and durations. Forgetting the gear in the
// strategy stops a restart in another gear from playing a gear change.
void HandsBehaviour::Reset() {
  if (m_pStrategy != nullptr) m_pStrategy->Reset();
  for (HandAnimationSet* hand : {&m_Right, &m_Left}) {
    for (HandSequence& s : hand->sequences) s.Restart();
    hand->shiftLeft = -1.0f;
    hand->lastSteering = -1;
    hand->lastPedal = -1;
    if (hand->animator == nullptr) continue;
    for (int a = 0; a < hand->animator->GetAnimationsNumber(); ++a) hand->animator->SetAnimTime(a, 0.0f);
    for (int s = 0; s < kHandAnimationCount; ++s) hand->SetBlend(s, 0.0f);
  }
}

void HandsBehaviour::Update(BehaviourInput* input) {
  CockpitBehaviourInput* cockpit = AsCockpitInput(input);
  if (cockpit == nullptr || m_pStrategy == nullptr) return;
  m_pStrategy->Update(*cockpit);
  // Comes after the strategy, because the log reads the blend weights it has just written.
  if (m_pComponent != nullptr && m_pComponent->GetCustomFlag()) LogPedals(*cockpit);
}

void HandsBehaviour::LogPedals(const CockpitBehaviourInput& input) {
  if (input.m_bShiftRequest && m_Left.animator != nullptr && m_Left.index[kShift] >= 0) {
    HandsLog().Info("player's hands: gear %d, the left hand pulls \"Shift\" for %.2f s", static_cast<int>(input.m_iGear),
                    m_Left.shiftDuration);
  }
  if (m_Right.animator == nullptr) return;
  // Bit 1 stands for the throttle clip and bit 2 for the brake clip, so both together give 3. A
  // line is written only when the combination changes; the initial -1 matches none, so the first
  // call logs.
  const int pedals = (m_Right.GetBlend(kAccelerate) > 0.0f ? 1 : 0) | (m_Right.GetBlend(kBrake) > 0.0f ? 2 : 0);
  if (pedals == m_iLoggedPedals) return;
  m_iLoggedPedals = pedals;
  HandsLog().Info("player's hands: throttle %.3f, brake %.3f: \"Accelerate\" %.2f at %.3f s, \"Brake\" %.2f at %.3f s",
                  input.m_fThrottle, input.m_fBrake, m_Right.GetBlend(kAccelerate), m_Right.GetTime(kAccelerate),
                  m_Right.GetBlend(kBrake), m_Right.GetTime(kBrake));
}

// Only arms the right hand's sequence; the car strategy advances it on its next update. A call
// while that sequence runs is ignored, so it cannot jump back to its beginning.
void HandsBehaviour::StartSequence(int sequence) {
  HandSequence& s = m_Right.sequences[sequence];
  if (s.state != HandSequence::kIdle) return;
  s.state = HandSequence::kIn;
  s.progress = -1.0f;
}

// ---- wipers --------------------------------------------------------------------------------------

WiperBehaviour::~WiperBehaviour() {
  for (ControlledObject& arm : m_Arms) arm.HoldInstead(nullptr);
}

void WiperBehaviour::FindArms() {
  static const KIV::uint64 kWipers = KIV::Hash64("Wipers");
  static const KIV::uint64 kSides[2] = {KIV::Hash64("LEFT"), KIV::Hash64("RIGHT")};
  GraphicItem* item = FindGraphicItem(kWipers);
  if (item == nullptr && m_pComponent != nullptr) {
    // Linked once found, so that the component flags this behaviour when the arms' item changes.
    item = m_pComponent->FindGraphicItem(kWipers);
    AddGraphicItem(item);
  }
  for (int side = 0; side < 2; ++side) {
    // A missing item or object gives a null arm, which is still passed on so that the one held
    // before is let go.
    KIV::CObject3d* arm = item != nullptr ? item->FindObject3dById(kSides[side]) : nullptr;
    // The rest pose is refreshed only when HoldInstead answers true, since Update and Reset both
    // build on it.
    if (m_Arms[side].HoldInstead(arm)) m_Rest[side] = arm != nullptr ? ReadLocalMatrix(arm) : KIV::GMatrix::IDENTITY;
  }
}

bool WiperBehaviour::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  FindArms();
  SetItemsChanged(false);  // found now: the first update need not look again
  return true;
}

// Puts the arms found so far back to their rest poses without searching for them again.
void WiperBehaviour::Reset() {
  for (int side = 0; side < 2; ++side) {
    if (m_Arms[side].object != nullptr) StoreMatrix(m_Arms[side].Controller(), m_Rest[side]);
  }
}

void WiperBehaviour::Update(BehaviourInput* input) {
  // Done before the arms are written, so an arm replaced or removed since the last update is not
  // turned.
  if (TakeItemsChanged()) FindArms();
  // Input of neither known kind, or none, leaves both angles at 0, which poses the arms at rest.
  float angles[2] = {0, 0};
  if (CockpitBehaviourInput* cockpit = AsCockpitInput(input)) {
    angles[0] = cockpit->m_WiperAngles[0];
    angles[1] = cockpit->m_WiperAngles[1];
  } else if (input != nullptr && input->GetClassId() == BehaviourInputVehicle::kClassId) {
    const BehaviourInputVehicle* vehicle = static_cast<const BehaviourInputVehicle*>(input);
    angles[0] = vehicle->m_WiperAngles[0];
    angles[1] = vehicle->m_WiperAngles[1];
  }
  for (int side = 0; side < 2; ++side) {
    if (m_Arms[side].object == nullptr) continue;
    // Starts from the rest pose, so the angle is absolute. It reaches RotateLocal unconverted,
    // whereas TurnLever first converts from degrees.
    StoreMatrix(m_Arms[side].Controller(), RotateLocal(KIV::GVector3{0, 1, 0}, angles[side], m_Rest[side]));
  }
}

}  // namespace GCLib

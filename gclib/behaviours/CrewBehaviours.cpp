/*
 * Plays a crew member's animations by setting times and weights in an animator. The shared base
 * loads a list of animations once and files them into groups of handles; the listeners for
 * collisions and pacenotes only raise requests, which the next Update uses up. The base Update
 * sets every weight to zero and then raises bumps, crashes and the race end; the driver adds lean,
 * steering, handbrake and gear, the co-driver lean and pacenotes. Both therefore call the base
 * first and ManualUpdate at the end. In the bump, crash and pacenote states 0 means playing and 1
 * idle.
 */
#include "gclib/behaviours/CrewBehaviours.h"

#include <cmath>

#include "challenges/CodriverComponent.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/gfxkiv/AnimationsInfoList.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "physics/pilot/CollisionInfo.h"
#include "screens/common/CommonHelpers.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/codriver/CodriverNotifications.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& CrewLog() {
  static const KIV::LogContext log("/GCLib/Behaviours/Crew");
  return log;
}

const KIV::uint64 kCrewListParam = KIV::Hash64("AnimationList");

// A name's position is the group number that GroupOfId returns, so the order has to match the
// constants that index m_Groups.
const char* const kCrewGroupNames[CrewAnimationsBehaviour::kGroupCount] = {
    "GearDown", "GearUp", "Handbrake", "LeverDown", "LeverUp", "SteeringLeft", "SteeringRight",
    "BodyLeft", "BodyRight", "Crash", "EndBad", "EndGood", "Bump", ""};

float CrewClamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

GraphicBehaviourInterface* NewDriver() { return new CrewDriverBehaviour(); }
GraphicBehaviourInterface* NewCodriver() { return new CrewCodriverBehaviour(); }

const bool g_crewRegistered = [] {
  RegisterCrewBehaviours();
  return true;
}();

}  // namespace

void RegisterCrewBehaviours() {
  (void)g_crewRegistered;
  GraphicBehaviourRegistry::Instance().Register(CrewDriverBehaviour::kClassId, &NewDriver);
  GraphicBehaviourRegistry::Instance().Register(CrewCodriverBehaviour::kClassId, &NewCodriver);
}

// ---- the handle ---------------------------------------------------------------------------------

void CrewAnimation::Bind(KIV::CAnimator* animator, KIV::CAnimation* animation) {
  // The animation has to be in the animator before its time is set, because times are addressed by
  // animator index. After this the handle sits at time 0, and an entry added here has weight 0.
  m_pAnimator = animator;
  m_pAnimation = animation;
  m_fStart = 0.0f;
  m_fEnd = animation != nullptr ? animation->GetDuration() : 0.0f;
  Play();
  SetNormalisedTime(0.0f);
  m_bActive = true;
}

// Looked up afresh on each call because other handles add and remove entries in the same animator.
// It goes by animation, so two handles on one animation find the same entry.
int CrewAnimation::Index() const { return m_pAnimator != nullptr ? m_pAnimator->IndexOfAnimation(m_pAnimation) : -1; }

void CrewAnimation::Play() {
  // An animation that is already in the animator keeps its time and weight, so Play can be called
  // on every update.
  if (m_pAnimator == nullptr || m_pAnimation == nullptr || Index() >= 0) return;
  const int index = m_pAnimator->AddAnimation(m_pAnimation, 0);
  m_pAnimator->SetAnimBlendingFactor(index, 0.0f);
  m_bAdded = true;
}

void CrewAnimation::Stop() {
  if (m_pAnimator != nullptr) m_pAnimator->RemoveAnimation(m_pAnimation);
  m_bAdded = false;
}

void CrewAnimation::SetBlend(float weight) {
  if (m_pAnimator != nullptr) m_pAnimator->SetAnimBlendingFactor(Index(), weight);
}

void CrewAnimation::SetTime(float seconds) {
  if (m_pAnimator != nullptr) m_pAnimator->SetAnimTime(Index(), seconds);
}

float CrewAnimation::GetTime() const { return m_pAnimator != nullptr ? m_pAnimator->GetAnimTime(Index()) : 0.0f; }

void CrewAnimation::SetNormalisedTime(float u) { SetTime(m_fStart + (m_fEnd - m_fStart) * u); }

float CrewAnimation::GetNormalisedTime() const {
  const float length = m_fEnd - m_fStart;
  return length > 0.0f ? (GetTime() - m_fStart) / length : 0.0f;
}

bool CrewAnimation::IsDelta() const { return m_pAnimation != nullptr && m_pAnimation->IsDeltaAnimation(); }

void CrewAnimation::Release() {
  // A second call does nothing. The animation's reference belongs to m_Held, so only the animator
  // entry goes here.
  if (!m_bActive) return;
  Stop();
  m_pAnimator = nullptr;
  m_pAnimation = nullptr;
  m_bActive = false;
}

// ---- the shared crew behaviour -----------------------------------------------------------------------

void CrewAnimationsBehaviour::CollisionListener::OnCollision(const Physics::CollisionInfo& collision) {
  // Only notes the hit for the next Update. Several hits before it make one crash, with the last
  // impulse kept.
  m_pOwner->m_bCrashRequest = true;
  m_pOwner->m_fImpact = collision.impulse;
}

CrewAnimationsBehaviour::CrewAnimationsBehaviour() {
  SetExecutionFlags(IF_BEHAVIOUR_INPUT_EXISTS | IF_VISIBLE);
  m_iRandom = static_cast<KIV::int32>(GetTimeMicroseconds());
  m_Lean.m_fOmega = 4.0840702f;  // 1.3 pi
  m_Lean.m_fViscousFriction = 0.2f;
  m_Lean.m_fCorrection = 0.6f;
}

CrewAnimationsBehaviour::~CrewAnimationsBehaviour() {
  // The order matters: listening stops first, then the handles leave the animator while their
  // animations are still referenced, and only then are those references dropped. The animator has
  // to be alive here.
  m_Collisions.GetSubscription().UnsubscribeAll();
  for (auto& group : m_Groups) {
    for (CrewAnimation& handle : group) handle.Release();
    group.Free();
  }
  for (KIV::CAnimation* animation : m_Held) animation->Release();
  m_Held.Free();
}

const char* CrewAnimationsBehaviour::GetListName() const { return GetParameter(kCrewListParam).c_str(); }

int CrewAnimationsBehaviour::GroupOfId(KIV::uint64 groupId) {
  for (int g = 0; g < kGroupCount; ++g) {
    if (CObjectId(kCrewGroupNames[g]).ToUInt64() == groupId) return g;
  }
  return -1;
}

bool CrewAnimationsBehaviour::AddToGroup(KIV::uint64 groupId, KIV::CAnimation* animation, bool delta) {
  const int group = GroupOfId(groupId);
  if (group < 0 || animation == nullptr || m_pAnimator == nullptr) return false;
  for (const CrewAnimation& handle : m_Groups[group]) {
    if (handle.GetAnimation() == animation && handle.IsDelta() == delta) return false;
  }
  // Changes the animation itself, so each handle bound to it reports a delta animation from now
  // on.
  if (delta) animation->ConvertToDeltaAnimation(0);
  // One reference per animation, however many groups use it, to match the single release in the
  // destructor.
  if (m_Held.Find(animation) < 0) {
    animation->AddRef();
    m_Held.PushBack(animation);
  }
  CrewAnimation handle;
  handle.Bind(m_pAnimator, animation);
  m_Groups[group].PushBack(handle);
  return true;
}

bool CrewAnimationsBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  if (m_pAnimator == nullptr && component != nullptr && component->GetModelWorld() != nullptr) {
    // The animator of the behaviour's animated object (its first item's first object), so that a
    // driver and a co-driver each play their own; without an item, the model's first animator.
    KIV::TManager<KIV::CAnimator>& animators = component->GetModelWorld()->GetAnimators();
    const GraphicItem* item = GetGraphicItemCount() > 0 ? GetGraphicItem(0) : nullptr;
    const KIV::CObject3d* animated = item != nullptr ? item->GetObject(0) : nullptr;
    for (int i = 0; animated != nullptr && i < animators.GetSize() && m_pAnimator == nullptr; ++i) {
      KIV::CAnimator* animator = animators.GetAt(i);
      if (animator != nullptr && animator->GetTargetCount() > 0 && animator->GetTargetAt(0) == animated) m_pAnimator = animator;
    }
    // Falls back only when there is no animated object. With an object that no animator targets,
    // m_pAnimator stays null and LoadAnimations reports it.
    if (m_pAnimator == nullptr && animated == nullptr && animators.GetSize() > 0) m_pAnimator = animators.GetAt(0);
  }
  return LoadAnimations();
}

bool CrewAnimationsBehaviour::LoadAnimations() {
  // The list is filed once. A failed load leaves the flag clear, so another Attach tries again.
  if (m_bLoaded) return true;
  const char* name = GetListName();
  if (m_pAnimator == nullptr || name == nullptr || *name == '\0') {
    CrewLog().Warning("\"%s\": no animator or no \"AnimationList\": the crew stays still", GetName().c_str());
    return false;
  }
  const KIV::Metadata::Class* cls = AnimationsInfoList::EntryList::GetMetadata();
  XmlMetadataReader reader;
  auto* list = static_cast<AnimationsInfoList::EntryList*>(reader.ReadFile(name, nullptr, cls));
  if (list == nullptr) {
    CrewLog().Warning("\"%s\": the crew animation list \"%s\" cannot be read", GetName().c_str(), name);
    return false;
  }
  // The animations the list names, held while the animator is emptied and the groups bind them again.
  KIV::CGrowableArray<KIV::CAnimation*> found;
  KIV::CWorld* world = GetComponent() != nullptr ? GetComponent()->GetModelWorld() : nullptr;
  for (const AnimationsInfoList::Entry& entry : list->m_oAnimationInfoList) {
    const KIV::uint64 id = CObjectId(entry.m_szName.c_str()).ToUInt64();
    KIV::CAnimation* animation = m_pAnimator->GetBlendedAnimation(m_pAnimator->FindAnimationIndex(id));
    if (animation == nullptr && world != nullptr) {
      KIV::TManager<KIV::CAnimation>& animations = world->GetAnimations();
      for (int i = 0; i < animations.GetSize() && animation == nullptr; ++i) {
        if (animations.GetAt(i) != nullptr && animations.GetAt(i)->GetId() == id) animation = animations.GetAt(i);
      }
    }
    if (animation != nullptr) animation->AddRef();
    // Null goes in as well, so that found[i] belongs to list entry i in the second loop.
    found.PushBack(animation);
  }
  // Clears out animations the list does not name; AddToGroup puts the listed ones back with weight
  // 0.
  m_pAnimator->RemoveAllAnimations();
  int filed = 0;
  for (int i = 0; i < list->m_oAnimationInfoList.Count(); ++i) {
    KIV::CAnimation* animation = found[i];
    if (animation == nullptr) continue;
    const AnimationsInfoList::Entry& entry = list->m_oAnimationInfoList[i];
    if (AddToGroup(CObjectId(entry.m_szAnimationTag.c_str()).ToUInt64(), animation, entry.m_bDeltaAnimation)) ++filed;
    animation->Release();
  }
  cls->GetInstancer()->Destroy(list);
  m_bLoaded = true;
  CrewLog().Debug("\"%s\": %d crew animations from \"%s\"", GetName().c_str(), filed, name);
  return true;
}

void CrewAnimationsBehaviour::SetGameObject(void* gameObject) {
  m_Collisions.GetSubscription().UnsubscribeAll();
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  if (vehicle != nullptr && vehicle->GetPhysicsComponent() != nullptr) {
    vehicle->GetPhysicsComponent()->SubscribeCollisionsObserver(m_Collisions.GetSubscription());
  }
}

void CrewAnimationsBehaviour::ClearGameObject() { m_Collisions.GetSubscription().UnsubscribeAll(); }

CockpitBehaviourInput* CrewAnimationsBehaviour::CockpitOf(BehaviourInput* input) { return AsCockpitInput(input); }

int CrewAnimationsBehaviour::RandomIndex(int size) {
  if (size <= 0) return 0;
  const KIV::int32 mask = static_cast<KIV::int32>(kRandomMask);
  // m_iRandom stores the generator's state XORed with the mask, so the mask is applied on the way
  // in and again on the way out.
  const KIV::int32 s = Ran0Random::Step(m_iRandom ^ mask);
  m_iRandom = s ^ mask;
  const double u = static_cast<double>(s) * (1.0 / 2147483648.0);
  // The factor 0.9999 keeps the product below size. With size 4, an s of 1610612736 gives u = 0.75
  // and a product of 2.9997, so index 2.
  const int index = static_cast<int>(std::floor(u * 0.9999 * size));
  return index < 0 ? 0 : (index >= size ? size - 1 : index);
}

bool CrewAnimationsBehaviour::Advance(CrewAnimation& handle, float dt) {
  // Returns true while the animation plays on. With an end of 2.0 s and dt 0.05, time 1.90 moves
  // to 1.95; from 1.98 the step would reach past the end, so the animation leaves the animator and
  // the caller goes idle.
  if (handle.GetEndTime() > handle.GetTime() + dt) {
    handle.SetTime(handle.GetTime() + dt);
    handle.SetBlend(1.0f);
    return true;
  }
  handle.Stop();
  return false;
}

float CrewAnimationsBehaviour::StepLean(const CockpitBehaviourInput& input) {
  const float a = std::isfinite(input.m_fLateralAcceleration) ? input.m_fLateralAcceleration / kLeanScale : 0.0f;
  // The filter takes the input's rate of change and moves by a fixed kLeanStep, not by the frame's
  // time step, so this has to be called once per Update. m_fLastLean is replaced only after the
  // rate is taken.
  const float rate = (a - m_fLastLean) / kLeanStep;
  m_Lean.Integrate(kLeanStep, a, rate);
  // A filter pushed out of range by a sudden jump starts again from the input.
  if (!std::isfinite(m_Lean.m_Position) || !std::isfinite(m_Lean.m_Velocity)) m_Lean.Reset(a, 0.0f);
  m_fLastLean = a;
  return m_Lean.m_Position;
}

void CrewAnimationsBehaviour::Update(BehaviourInput* input) {
  CockpitBehaviourInput* cockpit = CockpitOf(input);
  if (cockpit == nullptr || m_pAnimator == nullptr) return;
  const float dt = cockpit->m_fTimeStep;
  for (auto& group : m_Groups) {
    // Each section below raises only the weight it needs, so anything not playing has to start
    // from zero.
    for (CrewAnimation& handle : group) handle.SetBlend(0.0f);
  }
  // Bumps.
  if (m_iBump == 1 && cockpit->m_bBumpRequest && m_Groups[kBump].Count() > 0) {
    m_iBumpPick = RandomIndex(m_Groups[kBump].Count());
    m_Groups[kBump][m_iBumpPick].Play();
    m_Groups[kBump][m_iBumpPick].SetNormalisedTime(0.0f);
    m_iBump = 0;
  }
  if (m_iBump == 0 && !Advance(m_Groups[kBump][m_iBumpPick], dt)) m_iBump = 1;
  // Crashes.
  if (m_iCrash == 1 && m_bCrashRequest && m_Groups[kCrash].Count() > 0) {
    m_Groups[kCrash][0].Play();
    m_Groups[kCrash][0].SetNormalisedTime(0.0f);
    m_iCrash = 0;
  }
  if (m_iCrash == 0 && !Advance(m_Groups[kCrash][0], dt)) m_iCrash = 1;
  // The end of the race: one animation after another.
  if (m_iEndKind == 1 || m_iEndKind == 2) {
    KIV::CGrowableArray<CrewAnimation>& group = m_Groups[m_iEndKind == 1 ? kEndBad : kEndGood];
    if (group.Count() > 0) {
      if (m_iEndPick < 0 || m_iEndPick >= group.Count()) {
        m_iEndPick = RandomIndex(group.Count());
        group[m_iEndPick].Play();
        group[m_iEndPick].SetNormalisedTime(0.0f);
      }
      if (!Advance(group[m_iEndPick], dt)) m_iEndPick = -1;
    }
  }
  // Cleared even when a crash was already playing, so a hit during it is dropped and not queued.
  m_bCrashRequest = false;
}

void CrewAnimationsBehaviour::Restart() {
  m_iBump = m_iCrash = m_iPacenote = 1;
  m_iEndKind = 0;
  m_iEndPick = -1;
  for (auto& group : m_Groups) {
    for (CrewAnimation& handle : group) {
      if (handle.IsDelta() && handle.IsAdded()) handle.Stop();
      handle.SetBlend(0.0f);
    }
  }
  // With the filter's position and speed at zero the crew starts from no lean instead of swinging
  // out of the old one.
  m_Lean.m_Position = m_Lean.m_Velocity = m_Lean.m_Acceleration = 0.0f;
  m_Lean.m_Target = m_Lean.m_TargetVelocity = 0.0f;
  m_fLastLean = 0.0f;
}

void CrewAnimationsBehaviour::ResetAnimations() { Restart(); }

// ---- the driver -----------------------------------------------------------------------------------------

bool CrewDriverBehaviour::Attach(GraphicComponentInterface* component) {
  const bool loaded = CrewAnimationsBehaviour::Attach(component);
  ResetAnimations();
  return loaded;
}

void CrewDriverBehaviour::ResetAnimations() {
  CrewAnimationsBehaviour::ResetAnimations();
  m_iGearDirection = 0;
  // The next gear check compares with gear 0, so a car standing in gear 1 after a reset plays an
  // upshift.
  m_iLastGear = 0;
  m_iHandbrake = 0;
}

void CrewDriverBehaviour::Lean(float c) {
  const bool right = c > 0.001f;
  // The lean is a pose, not a playback: its size picks the point in the animation. An input of
  // 0.001 or less, zero included, goes to the BodyRight side.
  const float d = std::min(std::fabs(c), kMaxLean);
  for (CrewAnimation& handle : m_Groups[kBodyLeft]) {
    if (right) {
      handle.Play();
      handle.SetNormalisedTime(d);
      handle.SetBlend(1.0f);
    } else {
      handle.Stop();
    }
  }
  for (CrewAnimation& handle : m_Groups[kBodyRight]) {
    if (right) {
      handle.Stop();
    } else {
      handle.Play();
      handle.SetNormalisedTime(d);
      handle.SetBlend(1.0f);
    }
  }
}

void CrewDriverBehaviour::Steering(const CockpitBehaviourInput& input) {
  const float a = std::isfinite(input.m_fSteeringAngle) ? input.m_fSteeringAngle : 0.0f;
  m_bLeft = a < -0.001f;
  const float lock = input.m_fMaxSteeringAngle;
  // An angle of -0.3 with a lock of 0.6 puts the left animations half way, at 0.5. A lock that is
  // zero, negative or not finite gives 0, which avoids a bad division.
  const float u = lock > 0.0f && std::isfinite(lock) ? CrewClamp(std::fabs(a) / lock, 0.0f, 1.0f) : 0.0f;
  for (CrewAnimation& handle : m_Groups[kSteeringLeft]) {
    // Ordinary animations of the unused side stay in the animator at weight zero, while delta ones
    // are taken out.
    if (!handle.IsDelta() || m_bLeft) {
      handle.Play();
      handle.SetNormalisedTime(u);
      handle.SetBlend(m_bLeft ? 1.0f : 0.0f);
    } else {
      handle.Stop();
    }
  }
  for (CrewAnimation& handle : m_Groups[kSteeringRight]) {
    if (handle.IsDelta() && m_bLeft) {
      handle.Stop();
    } else {
      handle.Play();
      handle.SetNormalisedTime(u);
      handle.SetBlend(m_bLeft ? 0.0f : 1.0f);
    }
  }
  // Above about 5 percent of the lock the hands count as busy, and Update then cancels the
  // handbrake.
  m_bSteeringActive = u - 0.05f > 0.001f;
}

// True means the hand is on the lever, and Update then skips the gear animation.
bool CrewDriverBehaviour::Handbrake(const CockpitBehaviourInput& input, float dt) {
  if (m_Groups[kHandbrake].Count() == 0) return false;
  CrewAnimation& handle = m_Groups[kHandbrake][0];
  if (m_iHandbrake == 0) {
    if (!input.m_bHandbrakeRequest) return false;
    handle.Play();
    handle.SetNormalisedTime(0.0f);
    m_iHandbrake = 1;
  }
  // A 2 second animation runs to 1 second, waits there while the request lasts, and plays its
  // second half after release. The 0.001 allows for rounding when the held time is read back.
  if (input.m_bHandbrakeRequest && handle.GetNormalisedTime() >= 0.5f - 0.001f) {
    // Held half way while the lever stays pulled.
    handle.SetNormalisedTime(0.5f);
    handle.SetBlend(1.0f);
    return true;
  }
  if (!Advance(handle, dt)) m_iHandbrake = 0;
  return m_iHandbrake == 1;
}

void CrewDriverBehaviour::Gear(const CockpitBehaviourInput& input, float dt) {
  const int up = m_iGearStyle == 1 ? kGearUp : kLeverUp;
  const int down = m_iGearStyle == 1 ? kGearDown : kLeverDown;
  // A change is looked for only when no gear animation runs. If the gear goes from 2 to 3, and on
  // to 5 while that plays, m_iLastGear is still 3 afterwards and one more upshift follows.
  if (m_iGearDirection == 0) {
    const int gear = input.m_iGear;
    m_iGearDirection = gear > m_iLastGear ? 1 : (gear < m_iLastGear ? 2 : 0);
    m_iLastGear = gear;
    const int group = m_iGearDirection == 1 ? up : down;
    if (m_iGearDirection != 0) {
      // The new gear is already stored, so an empty group skips this change and does not retry it.
      if (m_Groups[group].Count() == 0) {
        m_iGearDirection = 0;
        return;
      }
      m_Groups[group][0].Play();
      m_Groups[group][0].SetNormalisedTime(0.0f);
    }
  }
  if (m_iGearDirection == 0) return;
  CrewAnimation& handle = m_Groups[m_iGearDirection == 1 ? up : down][0];
  if (!Advance(handle, dt)) m_iGearDirection = 0;
}

void CrewDriverBehaviour::Update(BehaviourInput* input) {
  CockpitBehaviourInput* cockpit = CockpitOf(input);
  if (cockpit == nullptr || m_pAnimator == nullptr) return;
  // The base comes first because it zeroes all weights; run later, it would wipe out the lean and
  // steering.
  CrewAnimationsBehaviour::Update(input);
  Lean(StepLean(*cockpit));
  Steering(*cockpit);
  const float dt = cockpit->m_fTimeStep;
  if (!m_bSteeringActive) {
    // A gear change made meanwhile is not lost: Gear has not updated m_iLastGear and finds the
    // difference later.
    if (Handbrake(*cockpit, dt)) {
      m_pAnimator->ManualUpdate();
      return;
    }
  } else if (m_iHandbrake == 1) {
    m_Groups[kHandbrake][0].Stop();
    m_iHandbrake = 0;
  }
  Gear(*cockpit, dt);
  m_pAnimator->ManualUpdate();
}

// ---- the co-driver --------------------------------------------------------------------------------------

void CrewCodriverBehaviour::PacenoteListener::OnNotification(const CodriverNotification& notification) {
  if (notification.GetKind() == CodriverNotification::kPacenotes) m_pOwner->RequestPacenote();
}

CrewCodriverBehaviour::~CrewCodriverBehaviour() { m_PacenoteSubscription.UnsubscribeAll(); }

void CrewCodriverBehaviour::SetGameObject(void* gameObject) {
  CrewAnimationsBehaviour::SetGameObject(gameObject);
  m_PacenoteSubscription.UnsubscribeAll();
  auto* vehicle = static_cast<CZL_BaseVehicle*>(gameObject);
  auto* codriver = vehicle != nullptr ? dynamic_cast<CodriverComponent*>(vehicle->GetCodriverComponent()) : nullptr;
  if (codriver == nullptr) {
    // A vehicle without a co-driver: the crew's co-driver only leans and reacts to crashes.
    if (vehicle != nullptr) CrewLog().Warning("\"%s\": the vehicle has no co-driver to hear", GetName().c_str());
    return;
  }
  codriver->Subscribe(m_PacenoteSubscription);
  CrewLog().Debug("\"%s\" hears the vehicle's co-driver", GetName().c_str());
}

void CrewCodriverBehaviour::ClearGameObject() {
  CrewAnimationsBehaviour::ClearGameObject();
  m_PacenoteSubscription.UnsubscribeAll();
}

bool CrewCodriverBehaviour::Attach(GraphicComponentInterface* component) {
  const bool loaded = CrewAnimationsBehaviour::Attach(component);
  ResetAnimations();
  return loaded;
}

void CrewCodriverBehaviour::ResetAnimations() {
  CrewAnimationsBehaviour::ResetAnimations();
  m_bPacenoteRequest = false;
}

void CrewCodriverBehaviour::Lean(float c) {
  const bool right = c > 0.001f;
  const float d = std::min(std::fabs(c), kMaxLean);
  // Leaning is mirrored against the driver: a positive input plays BodyRight here and BodyLeft
  // there, at weight 0.8 instead of 1.
  for (CrewAnimation& handle : m_Groups[kBodyRight]) {
    if (handle.IsDelta() && !right) {
      handle.Stop();
    } else {
      handle.Play();
      handle.SetNormalisedTime(d);
      handle.SetBlend(right ? 0.8f : 0.0f);
    }
  }
  for (CrewAnimation& handle : m_Groups[kBodyLeft]) {
    if (handle.IsDelta() && right) {
      handle.Stop();
    } else {
      handle.Play();
      handle.SetNormalisedTime(d);
      handle.SetBlend(right ? 0.0f : 0.8f);
    }
  }
}

void CrewCodriverBehaviour::Update(BehaviourInput* input) {
  CockpitBehaviourInput* cockpit = CockpitOf(input);
  if (cockpit == nullptr || m_pAnimator == nullptr) return;
  CrewAnimationsBehaviour::Update(input);
  Lean(StepLean(*cockpit));
  KIV::CGrowableArray<CrewAnimation>& notes = m_Groups[kPacenote];
  // A pacenote that arrives while one is playing is not queued, since the request is cleared at
  // the end of each completed Update.
  if (m_iPacenote == 1 && m_bPacenoteRequest && notes.Count() > 0) {
    m_iPacenotePick = RandomIndex(notes.Count());
    notes[m_iPacenotePick].Play();
    notes[m_iPacenotePick].SetNormalisedTime(0.0f);
    m_iPacenote = 0;
  }
  if (m_iPacenote == 0 && !Advance(notes[m_iPacenotePick], cockpit->m_fTimeStep)) m_iPacenote = 1;
  m_pAnimator->ManualUpdate();
  m_bPacenoteRequest = false;
}

}  // namespace GCLib

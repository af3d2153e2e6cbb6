/*
 * Drives animators through configured states in answer to flag zones. LoadConfig must come first,
 * because CollectAnimators picks animators by the states' animations; PlaceAnimators then gives
 * each a distance along the spline, as soon as world and spline are both known. Zone events reach
 * OnZone, which turns the placed animators inside the stretch into instances, and Update advances
 * those when their animation stops. Every change of state goes through SetState, the one place
 * that touches blending and playback. Instances hold bare animator pointers, so OnZone, Reset and
 * Update call Refresh before using them.
 */
#include "gclib/modules/StateAnimationModule.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayManager.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Controller.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/World.h"
#include "physics/splines/SampledSpline.h"
#include "renderlib/world/Base3dWorld.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/ZL_XmlText.h"

namespace GraphicModule {

namespace {

const KIV::LogContext& StateAnimationLog() {
  static const KIV::LogContext log("/GCLib/Modules/StateAnimation");
  return log;
}

// A missing attribute reads the same as an empty one; LoadConfig relies on that to spot a state
// without a name.
std::string StateAnimAttribute(CZL_XmlElement* element, const char16_t* name) {
  char narrow[256] = {};
  const char16_t* value = element->GetAttributeW(name);
  ZLXmlText::Utf16ToLatin1(value != nullptr ? value : u"", narrow, sizeof narrow);
  return narrow;
}

std::string StateAnimText(CZL_XmlElement* element) {
  char narrow[256] = {};
  const char16_t* value = element->GetStringW();
  ZLXmlText::Utf16ToLatin1(value != nullptr ? value : u"", narrow, sizeof narrow);
  return narrow;
}

// Null and non-element nodes give false, so the child loops pass over text and comments between
// the tags.
bool StateAnimNameIs(CZL_XmlElement* element, const char16_t* name) {
  if (element == nullptr || !element->IsElement()) return false;
  const char16_t* own = element->GetNameW();
  return own != nullptr && std::u16string_view(own) == name;
}

// The worlds whose content the module looks at: the world, and the track content a render world
// draws (its source world).
// There are at most two, held in place so that a frame's count of animators makes no block.
struct StateAnimWorlds {
  KIV::CWorld* worlds[2] = {nullptr, nullptr};
  int count = 0;
  KIV::CWorld* const* begin() const { return worlds; }
  KIV::CWorld* const* end() const { return worlds + count; }
};

// A null world gives an empty range, so callers can loop without a check. The source world is left
// out when it is the world itself, which would otherwise be counted and searched twice.
StateAnimWorlds StateAnimContentWorlds(KIV::CWorld* world) {
  StateAnimWorlds worlds;
  if (world == nullptr) return worlds;
  worlds.worlds[worlds.count++] = world;
  if (auto* render = dynamic_cast<RenderLib::Base3dWorld*>(world)) {
    if (render->GetSourceWorld() != nullptr && render->GetSourceWorld() != world) worlds.worlds[worlds.count++] = render->GetSourceWorld();
  }
  return worlds;
}

KIV::CWorld* StateAnimSourceWorld(KIV::CWorld* world) {
  auto* render = dynamic_cast<RenderLib::Base3dWorld*>(world);
  return render != nullptr ? render->GetSourceWorld() : nullptr;
}

// Refresh compares this sum with the last one seen to notice that content has joined or left.
int StateAnimAnimatorCount(KIV::CWorld* world) {
  int count = 0;
  for (KIV::CWorld* w : StateAnimContentWorlds(world)) count += w->GetAnimators().GetSize();
  return count;
}

const float kStateAnimYellow[4] = {1, 1, 0, 1};
const float kStateAnimGreen[4] = {0, 1, 0, 1};
const float kStateAnimBlue[4] = {0, 0, 1, 1};
const float kStateAnimWhite[4] = {1, 1, 1, 1};

}  // namespace

StateAnimationModule::StateAnimationModule() {
  m_Yellow.Subscribe("Race/YellowFlag", FlagZoneDescriptor::GetMetadata());
  m_Yellow.Bind(this, &StateAnimationModule::OnYellow);
  m_Green.Subscribe("Race/GreenFlag", FlagZoneDescriptor::GetMetadata());
  m_Green.Bind(this, &StateAnimationModule::OnGreen);
  m_Blue.Subscribe("Race/BlueFlag", FlagZoneDescriptor::GetMetadata());
  m_Blue.Bind(this, &StateAnimationModule::OnBlue);
  m_Chequered.Subscribe("Race/Chequered", FlagZoneDescriptor::GetMetadata());
  m_Chequered.Bind(this, &StateAnimationModule::OnChequered);
}

StateAnimationModule::~StateAnimationModule() {
  // The handlers leave their events before the arrays are freed, so a zone raised later cannot
  // reach them.
  m_Yellow.Leave();
  m_Green.Leave();
  m_Blue.Leave();
  m_Chequered.Leave();
  m_Animators.Free();
  m_Instances.Free();
  m_States.Free();
  m_Placed.Free();
}

void StateAnimationModule::Register() {
  ModuleRegistry::Instance().Register(kClassId, []() -> IGraphicModule* { return new StateAnimationModule(); });
}

void StateAnimationModule::OnYellow(FlagZoneDescriptor& zone) { OnZone(kStateAnimYellow, zone); }
void StateAnimationModule::OnGreen(FlagZoneDescriptor& zone) { OnZone(kStateAnimGreen, zone); }
void StateAnimationModule::OnBlue(FlagZoneDescriptor& zone) { OnZone(kStateAnimBlue, zone); }
void StateAnimationModule::OnChequered(FlagZoneDescriptor& zone) { OnZone(kStateAnimWhite, zone); }

void StateAnimationModule::LoadConfig(CZL_XmlElement* element) {
  // Cleared before the checks, so an unusable element leaves the module without states and not
  // with the previous ones.
  m_States.Clear();
  if (element == nullptr || element->GetDocument() == nullptr || !element->GetDocument()->IsWide()) return;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!StateAnimNameIs(child, u"State")) continue;
    const std::string name = StateAnimAttribute(child, u"Name");
    if (name.empty()) {
      StateAnimationLog().Warning("a \"State\" without a \"Name\" is skipped");
      continue;
    }
    AnimationState state;
    state.name = CObjectId(name.c_str());
    for (CZL_XmlElement* part = child->GetFirstChild(); part != nullptr; part = part->GetNext()) {
      if (StateAnimNameIs(part, u"Transition")) {
        const std::string type = StateAnimAttribute(part, u"type");
        StateTransition transition;
        if (type == "StartCicle") {
          transition.type = kStartCicle;
        } else if (type == "EndCicle") {
          transition.type = kEndCicle;
        } else if (type == "AnimationFinished") {
          transition.type = kAnimationFinished;
        } else {
          StateAnimationLog().Warning("state \"%s\": transition type \"%s\" is none of \"StartCicle\", \"EndCicle\", "
                                      "\"AnimationFinished\": skipped", name.c_str(), type.c_str());
          // Only this transition is dropped; the state and its other transitions stay.
          continue;
        }
        transition.targetName = CObjectId(StateAnimAttribute(part, u"to").c_str());
        state.transitions.PushBack(transition);
      } else if (StateAnimNameIs(part, u"Animation")) {
        state.animation = CObjectId(StateAnimText(part).c_str());
        // Any other type, or none, plays the animation once.
        state.loop = StateAnimAttribute(part, u"type") == "Loop";
      }
    }
    m_States.PushBack(state);
  }
  // Targets are resolved in a second pass because a transition may name a state listed further
  // down. With "Idle" then "Wave", the transition to "Wave" gets index 1 and the one back gets 0.
  // A name that matches no state stays at -1, which SetState refuses; among equal names the first
  // wins.
  for (AnimationState& state : m_States) {
    for (StateTransition& transition : state.transitions) {
      transition.targetIndex = -1;
      for (int s = 0; s < m_States.Count(); ++s) {
        if (m_States[s].name == transition.targetName) {
          transition.targetIndex = s;
          break;
        }
      }
    }
  }
  StateAnimationLog().Debug("%d animation states", m_States.Count());
}

void StateAnimationModule::OnWorldSet(KIV::CWorld* world) {
  m_pWorld = world;
  // Recording what is seen now keeps the next Refresh from collecting the same content again.
  m_iSeenAnimators = StateAnimAnimatorCount(m_pWorld);
  m_pSeenSource = StateAnimSourceWorld(m_pWorld);
  CollectAnimators();
  PlaceAnimators();
}
void StateAnimationModule::OnRaceSet(CAbsRace* race) {
  m_pRace = race;
  // The race can only change the spline, so the animators are placed again but not collected
  // again.
  PlaceAnimators();
}

void StateAnimationModule::SetTrackSpline(const CZL_SampledSpline* spline) {
  m_pSpline = spline;
  PlaceAnimators();
}

// The race's spline 0 takes precedence; any missing link on the way to it falls back to the one
// given by SetTrackSpline.
const CZL_SampledSpline* StateAnimationModule::MainSpline() const {
  if (m_pRace != nullptr) {
    const CZL_BaseVehicleManager* vehicles = m_pRace->GetVehicleManager();
    const auto* play = vehicles != nullptr ? dynamic_cast<const CZL_PlayManager*>(vehicles->GetPlayManager()) : nullptr;
    if (const CZL_SampledSpline* spline = play != nullptr ? play->GetSpline(0) : nullptr) return spline;
  }
  return m_pSpline;
}

void StateAnimationModule::CollectAnimators() {
  m_Animators.Free();
  // The instances and places point at animators of the old content, so they go together with the
  // list.
  m_Instances.Clear();
  m_Placed.Clear();
  if (m_pWorld == nullptr) return;
  std::vector<KIV::CAnimator*> found;
  for (KIV::CWorld* world : StateAnimContentWorlds(m_pWorld)) {
    KIV::TManager<KIV::CAnimator>& animators = world->GetAnimators();
    for (const AnimationState& state : m_States) {
      for (int i = 0; i < animators.GetSize(); ++i) {
        KIV::CAnimator* animator = animators.GetAt(i);
        if (animator != nullptr && animator->FindAnimationIndex(state.animation.ToUInt64()) >= 0) found.push_back(animator);
      }
    }
  }
  // An animator that carries the animations of several states was found once for each; sorting
  // brings equal pointers side by side, which std::unique needs to remove them.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (!found.empty()) m_Animators.Reserve(static_cast<int>(found.size()));
  for (KIV::CAnimator* animator : found) m_Animators.PushBack(animator);
  if (m_Animators.Count() == 0) return;
  // The animators of the states share one layout: the first one's indices stand for all.
  KIV::CAnimator* first = m_Animators[0];
  // Turns each state's animation id into the index that SetState passes to the blending calls.
  for (int a = 1; a < first->GetAnimationsNumber(); ++a) {
    const KIV::uint64 id = first->GetBlendedAnimation(a)->GetId();
    for (AnimationState& state : m_States) {
      if (state.animation.ToUInt64() == id) state.animationIndex = a;
    }
  }
}

void StateAnimationModule::PlaceAnimators() {
  const CZL_SampledSpline* spline = MainSpline();
  if (m_pWorld == nullptr || spline == nullptr || spline->SampleCount <= 0) return;
  m_Placed.Clear();
  // Placing again also ends the running instances; only a later zone event creates new ones.
  m_Instances.Clear();
  const float length = spline->Length;
  // Keeps an animator to one place, that of the first matching model, so a zone starts it no more
  // than once.
  auto placed = [this](const KIV::CAnimator* animator) {
    for (const PlacedAnimator& p : m_Placed) {
      if (p.animator == animator) return true;
    }
    return false;
  };
  std::vector<KIV::CObject3d*> models;
  for (KIV::CWorld* world : StateAnimContentWorlds(m_pWorld)) {
    KIV::TManager<KIV::CObject3d>& objects = world->GetObjects();
    for (int o = 0; o < objects.GetSize(); ++o) models.push_back(objects.GetAt(o));
  }
  for (KIV::CObject3d* object : models) {
    // This class check is also what allows the static_cast to CLODModel3d further down.
    if (object == nullptr || object->GetClassID() != KIV::CLODModel3d::kClassId) continue;
    auto* skin = dynamic_cast<KIV::SkinController*>(object->GetController(KIV::SkinController::kClassId));
    if (skin == nullptr) continue;
    for (int s = 0; s < skin->GetSkeletonCount(); ++s) {
      const KIV::CSkeleton* skeleton = skin->GetSkeleton(s);
      if (skeleton == nullptr) continue;
      for (KIV::CAnimator* animator : m_Animators) {
        // An animator is tied to a model through its second target: if the skeleton has a joint of
        // that name, the animator moves this model. Hence at least two targets are needed.
        if (placed(animator) || animator->GetTargetCount() < 2) continue;
        const KIV::CObject3d* bone = animator->GetTargetAt(1);
        if (bone == nullptr || skeleton->FindJoint(bone->GetNameId()) < 0) continue;
        float world[16];
        static_cast<KIV::CLODModel3d*>(object)->GetWorldMatrix(world);
        // Elements 12 to 14 of the matrix are its translation, the model's position in the world.
        const CZL_SplineInfo* sample = spline->FindNearestSample(KIV::GVector3{world[12], world[13], world[14]});
        if (sample == nullptr) continue;
        // EndDistance counts down to the end of the spline, while zones are given from its start.
        // On a spline of 4000, a sample with 1000 left gives the key 3000.
        m_Placed.PushBack(PlacedAnimator{length - sample->EndDistance, animator});
        StateAnimationLog().Debug("\"%s\" placed at %.1f of the track", animator->GetName(), length - sample->EndDistance);
      }
    }
  }
  std::stable_sort(m_Placed.begin(), m_Placed.end(),
                   [](const PlacedAnimator& a, const PlacedAnimator& b) { return a.key < b.key; });
  StateAnimationLog().Debug("%d of %d state animators placed along the track", m_Placed.Count(), m_Animators.Count());
}

bool StateAnimationModule::SetState(AnimationInstance& instance, int index) {
  // All refusals come before the first change, so a false result means that neither the instance
  // nor its animator was touched.
  if (index < 0 || index >= m_States.Count() || instance.animator == nullptr) return false;
  KIV::CAnimator* animator = instance.animator;
  if (instance.state >= 0 && instance.state < m_States.Count()) {
    // The old weight is cleared before the new one is set. When a state leads to itself, or two
    // states share an animation, the reverse order would leave the weight at 0.
    animator->SetAnimBlendingFactor(m_States[instance.state].animationIndex, 0.0f);
  }
  const AnimationState& next = m_States[index];
  animator->SetAnimBlendingFactor(next.animationIndex, 1.0f);
  animator->SetAllAnimationsTime(0.0f);
  // The play window is the new animation's, from its start.
  if (const KIV::CAnimation* animation = animator->GetBlendedAnimation(next.animationIndex)) {
    animator->SetPlayStartTime(0.0f);
    animator->SetPlayEndTime(animation->GetDuration());
  }
  // Stopped first, so that Play starts afresh even if the previous animation was still running.
  animator->Stop();
  animator->Play(next.loop);
  instance.state = index;
  return true;
}

// When a state has several transitions of one type, the first decides, even if its target is
// unresolved. An invalid state gives -1, which can be handed straight to SetState.
int StateAnimationModule::FindTransitionTarget(int state, KIV::int32 type) const {
  if (state < 0 || state >= m_States.Count()) return -1;
  for (const StateTransition& transition : m_States[state].transitions) {
    if (transition.type == type) return transition.targetIndex;
  }
  return -1;
}

void StateAnimationModule::OnZone(const float colour[4], const FlagZoneDescriptor& zone) {
  // A race step raises the zones (a fall), while the world's animators, which the states start and
  // stop, may be stepping with the held render: it finishes first.
  KIV::CEngine::FinishHeldRender();
  (void)colour;
  // Done before any instance is read, as it may replace the animators and empty the instance list.
  Refresh();
  if (zone.ActivationTime <= 0.0f) {
    // The zone ended: its instances move on (a missing target is refused and leaves them as they are).
    int moved = 0;
    for (AnimationInstance& instance : m_Instances) {
      // Each instance moves from its own current state. With states "Idle" (0) and "Wave" (1),
      // where only "Idle" has a "StartCicle" transition, an instance back in "Idle" waves once
      // more, while one still in "Wave" gets -1 and carries on.
      if (instance.zoneId == zone.Id && SetState(instance, FindTransitionTarget(instance.state))) ++moved;
    }
    StateAnimationLog().Debug("zone %d ended: %d state animators moved on", zone.Id, moved);
    return;
  }
  // New instances enter through the "StartCicle" transition of state 0, so the first state listed
  // is the resting one.
  const int target = FindTransitionTarget(0);
  float a = zone.StartSplinePoint;
  float e = zone.EndSplinePoint;
  // On a closed lap a zone given past either end of it (a fall just after the line reaches back
  // before it) runs over the line: both ends are taken round into the lap, so that the stretch
  // wraps. A zone as long as the lap covers all of it.
  const CZL_SampledSpline* spline = MainSpline();
  // Infinite or NaN ends are kept out because std::fmod would turn them into NaN, or pass NaN on.
  if (spline != nullptr && spline->Closed && spline->Length > 0.0f && std::isfinite(a) && std::isfinite(e) &&
      (a < 0.0f || e > spline->Length || a > spline->Length || e < 0.0f)) {
    const float length = spline->Length;
    // Tested before wrapping, since the wrap would shrink a long zone: on a lap of 4000, -50 to
    // 4050 would become 3950 to 50, a stretch of only 100.
    if (e - a >= length) {
      a = 0.0f;
      e = length;
    } else {
      // std::fmod keeps the sign of its first argument, so a negative result is lifted by one lap.
      // On a lap of 4000, -100 to 200 becomes 3900 to 200.
      a = std::fmod(a, length);
      if (a < 0.0f) a += length;
      e = std::fmod(e, length);
      if (e < 0.0f) e += length;
    }
  }
  int started = 0;
  for (const PlacedAnimator& placed : m_Placed) {
    // A start beyond the end means the stretch crosses the line, so a key needs to satisfy just
    // one bound: with 3900 to 200, keys 3950 and 150 are inside and 2000 is not. Both ends are
    // included.
    const bool inside = a <= e ? (placed.key >= a && placed.key <= e) : (placed.key >= a || placed.key <= e);
    if (!inside) continue;
    AnimationInstance instance;
    instance.zoneId = zone.Id;
    instance.priority = zone.Priority;
    instance.state = 0;
    instance.animator = placed.animator;
    // Called before the instance is stored, so the stored copy carries the new state. If the
    // target is refused, the instance is stored in state 0 and its animator is left as it was.
    SetState(instance, target);
    m_Instances.PushBack(instance);
    ++started;
  }
  StateAnimationLog().Info("zone %d from %.1f to %.1f: %d state animators started", zone.Id, a, e, started);
}

void StateAnimationModule::Refresh() {
  // The track's scene may join the world after the world was set, and a cleared world lets its scene
  // and animators go: the animators are collected again whenever the world's content changes, so
  // that no instance keeps an animator that has gone.
  if (m_pWorld == nullptr) return;
  const int count = StateAnimAnimatorCount(m_pWorld);
  KIV::CWorld* source = StateAnimSourceWorld(m_pWorld);
  // The source world is compared too, so that exchanging it is noticed even when the number of
  // animators stays the same.
  if (count == m_iSeenAnimators && source == m_pSeenSource) return;
  m_iSeenAnimators = count;
  m_pSeenSource = source;
  CollectAnimators();
  PlaceAnimators();
}

void StateAnimationModule::Reset() {
  // Comes first, so that SetState is not called on an animator that has left the world.
  Refresh();
  for (AnimationInstance& instance : m_Instances) SetState(instance, 0);
}

void StateAnimationModule::Update(float time, float deltaTime) {
  (void)time;
  (void)deltaTime;
  Refresh();
  // The index moves on only when nothing was erased, because after an erase another instance takes
  // position i.
  for (int i = 0; i < m_Instances.Count();) {
    AnimationInstance& instance = m_Instances[i];
    bool removed = false;
    if (instance.state >= 0 && instance.state < m_States.Count()) {
      const KIV::CGrowableArray<StateTransition>& transitions = m_States[instance.state].transitions;
      for (int t = 0; t < transitions.Count(); ++t) {
        // Only the first "AnimationFinished" transition of a state is followed, and only once the
        // animator has stopped.
        if (transitions[t].type != kAnimationFinished || instance.animator->IsPlaying()) continue;
        // A finished state whose transition leads nowhere ends the machine, and its instance is
        // dropped.
        if (!SetState(instance, transitions[t].targetIndex)) {
          m_Instances.EraseAt(i);
          removed = true;
        }
        // Leaving the loop here is required: after a change of state the transitions belong to the
        // old state, and after an erase the instance reference no longer stands for this instance.
        break;
      }
    }
    if (!removed) ++i;
  }
}

}  // namespace GraphicModule

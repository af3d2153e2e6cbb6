/*
 * Starts, blends and ends one-shot reaction animations on instanced crowd models beside a race
 * track, and shows or hides crowd objects by level. A shared controller files crowd instances
 * under integer keys made from their distance along the track spline, so a position turns into a
 * key and a binary search finds its neighbours. Collisions and nearness to the input's position
 * both lead to StartReaction; the controller's Update then fades what was started. The index needs
 * a model world and a spline, so the updates and the collision handler call EnsureIndexed first.
 * The level behaviour stands apart and just moves objects.
 */
#include "gclib/behaviours/CrowdBehaviours.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayManager.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/GVariant.h"
#include "kiv/render/Controller.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/World.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/splines/SampledSpline.h"
#include "physics/world/Object.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GCLib {

namespace {

const KIV::LogContext& CrowdLog() {
  // A function-local static is built on first use, so logging also works while other statics are
  // still being initialised.
  static const KIV::LogContext log("/GCLib/Behaviours/Crowd");
  return log;
}

const KIV::uint64 kCrowdPhyType = KIV::Hash64("PhyType");
const KIV::uint64 kCrowdLevelParam = KIV::Hash64("Level");
const KIV::uint64 kCrowdHigh = KIV::Hash64("High");
const KIV::uint64 kCrowdMedium = KIV::Hash64("Medium");

const char* const kCrowdPhotographerHands[] = {"Bip01_R_Hand.anim_photogr_sun", "Bip01_R_Hand.anim_photogr_snow",
                                          "Bip01_R_Hand.anim_photogr_rain"};

bool CrowdHasCategory(const KIV::CObject3d* object, const char* category) {
  // A typed property of the object's user data, or a plain text property of the scene.
  const KIV::GVariant* value = object->FindUserProperty(kCrowdPhyType);
  // The typed property wins when it exists: one that is not a string gives false, and the plain
  // text property is then not consulted.
  if (value != nullptr) return value->GetType() == KIV::kVariantString && std::strcmp(value->GetString().c_str(), category) == 0;
  const char* text = object->GetProperty("PhyType");
  return text != nullptr && std::strcmp(text, category) == 0;
}

bool CrowdHoldsMesh(const KIV::CObject3d* model, const KIV::CMesh* mesh) {
  // The null test sits in the loop condition, so a null mesh matches nothing even if the model has
  // an empty slot.
  for (int m = 0; mesh != nullptr && m < model->GetMeshCount(); ++m) {
    if (model->GetMeshAt(m) == mesh) return true;
  }
  return false;
}

float CrowdClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The main spline of the current race, or null.
const CZL_SampledSpline* CrowdRaceMainSpline() {
  CAbsRace* race = GetCurrentRace();
  const CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  // Each step may yield null, and the cast does too when the play manager is of another class. The
  // result is then null, and EnsureIndexed tries again on a later call.
  const auto* play = vehicles != nullptr ? dynamic_cast<const CZL_PlayManager*>(vehicles->GetPlayManager()) : nullptr;
  return play != nullptr ? play->GetSpline(0) : nullptr;
}

KIV::GVector3 CrowdPositionOf(const BehaviourInput* input) {
  // Row 3 of the matrix holds the translation.
  const KIV::GMatrix& m = input->m_PhysicsMatrix;
  return KIV::GVector3{m.m[3][0], m.m[3][1], m.m[3][2]};
}

// These factories are handed to the registry as function pointers. Each call makes a new object
// that the caller has to own.
GraphicBehaviourInterface* NewCollAnim() { return new CrowdCollAnimBehaviour(); }
GraphicBehaviourInterface* NewReaction() { return new CrowdReactionBehaviour(); }
GraphicBehaviourInterface* NewPhotographers() { return new PhotographersBehaviour(); }
GraphicBehaviourInterface* NewLevel() { return new CrowdLevelBehaviour(); }

// The value is always true; what matters is the initialiser's side effect, which registers the
// behaviours during static initialisation.
const bool g_crowdRegistered = [] {
  RegisterCrowdBehaviours();
  return true;
}();

}  // namespace

void RegisterCrowdBehaviours() {
  (void)g_crowdRegistered;
  GraphicBehaviourRegistry& registry = GraphicBehaviourRegistry::Instance();
  registry.Register(CrowdCollAnimBehaviour::kClassId, &NewCollAnim);
  registry.Register(CrowdReactionBehaviour::kClassId, &NewReaction);
  registry.Register(PhotographersBehaviour::kClassId, &NewPhotographers);
  registry.Register(CrowdLevelBehaviour::kClassId, &NewLevel);
}

KIV::uint32 SplineDistanceKey(KIV::uint32 resolution, const CZL_SplineInfo& sample) {
  // The product is formed in double, where a 32-bit integer is exact, and then truncated:
  // resolution 1 at distance 12.7 gives 12, resolution 100 at 12.5 gives 1250. An index and the
  // lookups into it must use the same resolution, or their keys do not compare.
  const double value = static_cast<double>(resolution) * static_cast<double>(sample.EndDistance);
  // A distance outside the key's range (or not a number) has no meaningful key: it clamps.
  if (!(value > 0.0)) return 0;
  // The bound is tested before the cast because converting a double outside the target's range is
  // undefined behaviour.
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<KIV::uint32>(value);
}

// ---- the reaction controller -------------------------------------------------------------------

CrowdReactionController::CrowdReactionController(const char* animation, float blendStep, KIV::int32 cooldown)
    : m_AnimationId(KIV::Hash64(animation)), m_fBlendStep(blendStep), m_iCooldown(cooldown) {}

CrowdReactionController::~CrowdReactionController() { Clear(); }

// Index starts with this. Playing reactions refer to instances by their position in the array,
// which means nothing once the array is rebuilt.
void CrowdReactionController::Clear() {
  m_Instances.Free();
  m_Cooldowns.Free();
  m_Playing.Free();
  m_iNextFlash = 0;
}

// Keeps the array sorted by key, as LowerBound requires, and returns the position used. Inserting
// shifts the later entries, so instances have to be added before any reaction stores an index.
int CrowdReactionController::AddInstance(const CrowdInstance& instance) {
  CrowdInstance entry = instance;
  int at = LowerBound(entry.key);
  // A duplicate key moves up to the next free value. With keys 10 and 11 present, another 10
  // becomes 11, then 12, and goes in after both. The largest key is left alone because
  // incrementing it would wrap to 0 and break the order.
  while (at < m_Instances.Count() && m_Instances[at].key == entry.key && entry.key != 0xFFFFFFFFu) {
    ++entry.key;
    ++at;
  }
  m_Instances.Insert(at, entry);
  return at;
}

// Binary search for the first instance whose key is not below the given one. Keys 10, 20, 30 give
// 1 for 15, 1 for 20 and 3 for 35. The result can equal the instance count, so callers must check
// it before indexing.
int CrowdReactionController::LowerBound(KIV::uint32 key) const {
  int low = 0;
  int high = m_Instances.Count();
  while (low < high) {
    const int mid = (low + high) / 2;
    if (m_Instances[mid].key < key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

// Rebuilds the index by joining three kinds of object: a skinned model of the category supplies
// the skeleton, an animator is matched to that skeleton through a bone, and an instancing model is
// matched through a shared mesh. Each instance of such a model is then filed with the animator and
// the position of the reaction animation in it. Returns the number filed, 0 without a world or a
// usable spline.
int CrowdReactionController::Index(KIV::CWorld* world, const char* category, KIV::uint32 keyScale,
                                   const char* const* handBones, int handBoneCount) {
  Clear();
  if (world == nullptr || m_pSpline == nullptr || m_pSpline->SampleCount <= 0) return 0;
  KIV::TManager<KIV::CObject3d>& objects = world->GetObjects();
  KIV::TManager<KIV::CAnimator>& animators = world->GetAnimators();
  for (int o = 0; o < objects.GetSize(); ++o) {
    KIV::CObject3d* skinned = objects.GetAt(o);
    if (skinned == nullptr || skinned->GetClassID() != KIV::CLODModel3d::kClassId || !CrowdHasCategory(skinned, category)) continue;
    auto* skin = dynamic_cast<KIV::SkinController*>(skinned->GetController(KIV::SkinController::kClassId));
    const KIV::CSkeleton* skeleton = skin != nullptr ? skin->GetSkeleton(0) : nullptr;
    if (skeleton == nullptr) continue;
    // With a hand list given, a skeleton qualifies as soon as it has one of the named joints. An
    // empty list skips the test.
    if (handBoneCount > 0) {
      bool hand = false;
      for (int h = 0; h < handBoneCount && !hand; ++h) hand = skeleton->FindJoint(KIV::Hash64(handBones[h])) >= 0;
      if (!hand) continue;
    }
    for (int a = 0; a < animators.GetSize(); ++a) {
      KIV::CAnimator* animator = animators.GetAt(a);
      // Target 1 is read next to tie the animator to the skeleton; animators with two targets or
      // fewer are passed over.
      if (animator == nullptr || animator->GetTargetCount() <= 2) continue;
      KIV::CObject3d* bone = animator->GetTargetAt(1);
      if (bone == nullptr || skeleton->FindJoint(bone->GetNameId()) < 0) continue;
      for (int m = 0; m < objects.GetSize(); ++m) {
        KIV::CObject3d* candidate = objects.GetAt(m);
        if (candidate == nullptr || candidate->GetClassID() != KIV::CInstancingLODModel3d::kClassId) continue;
        // The skinned model and the instancing model belong together when the first mesh of the
        // latter is also held by the former.
        if (!CrowdHasCategory(candidate, category) || !CrowdHoldsMesh(skinned, candidate->GetMeshAt(0))) continue;
        auto* model = static_cast<KIV::CInstancingLODModel3d*>(candidate);
        for (int n = 0; n < animator->GetAnimationsNumber(); ++n) {
          if (animator->GetBlendedAnimation(n)->GetId() != m_AnimationId) continue;
          for (int i = 0; i < model->GetInstanceCount(); ++i) {
            CrowdInstance instance;
            model->GetInstanceMatrix(i, instance.matrix);
            // Elements 12 to 14 are the instance's translation. Its nearest spline sample gives
            // the distance that becomes the key.
            const CZL_SplineInfo* sample =
                m_pSpline->FindNearestSample(KIV::GVector3{instance.matrix[12], instance.matrix[13], instance.matrix[14]});
            if (sample == nullptr) continue;
            instance.key = SplineDistanceKey(keyScale, *sample);
            instance.model = model;
            instance.bone = bone;
            instance.animator = animator;
            instance.animationIndex = n;
            AddInstance(instance);
          }
        }
      }
    }
  }
  CrowdLog().Debug("\"%s\": %d crowd instances indexed", category, m_Instances.Count());
  return m_Instances.Count();
}

bool CrowdReactionController::IsResting(const KIV::CAnimator* animator) const {
  for (const Cooldown& cooldown : m_Cooldowns) {
    if (cooldown.animator == animator) return true;
  }
  return false;
}

// Ages every resting animator by one step, in one of two ways. With a count of 3, dropping at zero
// frees the animator on the third call; otherwise three calls bring it to 0 and the fourth removes
// it. The index stays put after an erase so that the entry moving into the slot is examined too.
void CrowdReactionController::CountDown(bool dropAtZero) {
  for (int i = 0; i < m_Cooldowns.Count();) {
    Cooldown& cooldown = m_Cooldowns[i];
    if (dropAtZero) {
      // Per start attempt: gone when it reaches zero.
      if (--cooldown.remaining <= 0) {
        m_Cooldowns.EraseAt(i);
        continue;
      }
    } else {
      // Per update: gone one update after it reached zero.
      if (cooldown.remaining <= 0) {
        m_Cooldowns.EraseAt(i);
        continue;
      }
      --cooldown.remaining;
    }
    ++i;
  }
}

// Makes an instance react by playing the reaction on its animator. Instances can share an
// animator, so one that is already playing just gains another member and its timing is not
// restarted. Returns true also when the instance was reacting already, and false for a bad index,
// a missing animator or animation, or an animator at rest.
bool CrowdReactionController::StartReaction(int index) {
  if (index < 0 || index >= m_Instances.Count()) return false;
  // A collision starts reactions from inside the race step, beside the last frame's held render,
  // whose world synchronisation advances these animators: that render goes first.
  KIV::CEngine::FinishHeldRender();
  // In this mode the count covers start attempts for any instance, not just this animator's. It
  // runs before the resting test, so the attempt that brings a count to zero can itself start the
  // reaction.
  if (m_bCooldownOnStart) CountDown(true);
  const CrowdInstance& instance = m_Instances[index];
  KIV::CAnimator* animator = instance.animator;
  if (animator == nullptr || IsResting(animator)) return false;
  PlayingReaction* reaction = nullptr;
  for (PlayingReaction& playing : m_Playing) {
    if (playing.animator == animator) reaction = &playing;
  }
  if (reaction == nullptr) {
    KIV::CAnimation* animation = animator->GetBlendedAnimation(instance.animationIndex);
    if (animation == nullptr) return false;
    const float t = animator->GetCurrentPlayTime();
    const float d = animation->GetDuration();
    // The reaction plays once in a window of the animator's timeline that starts now.
    animation->AddRef();
    // The animation is taken out and put back around the change of its window, with the extra
    // reference keeping it alive in between. It returns to the same position because the instances
    // store that index. It starts at weight 0, and Update fades it in.
    animator->Pause();
    animator->RemoveAnimation(animation);
    animation->SetPlayWindow(t, t + d);
    animator->AddAnimation(animation, instance.animationIndex);
    animator->SetAnimBlendingFactor(instance.animationIndex, 0.0f);
    animation->Release();
    animator->Play(animator->IsLooping());
    PlayingReaction added;
    added.animator = animator;
    added.blend = 0.0f;
    added.start = t;
    added.end = t + d;
    // Remembers the first other animation that has weight now; Update gives it whatever weight the
    // reaction leaves free.
    for (int a = 0; a < animator->GetAnimationsNumber(); ++a) {
      if (animator->GetAnimBlendingFactor(a) > 0.0f && a != instance.animationIndex) {
        added.idle = a;
        break;
      }
    }
    m_Playing.PushBack(added);
    reaction = &m_Playing[m_Playing.Count() - 1];
    CrowdLog().Debug("\"%s\" plays \"%s\" from %.2f s to %.2f s", animator->GetName(), animation->GetName(), t, t + d);
  }
  // An instance joins a reaction once; without this, repeated calls while it plays would give it
  // further flashes.
  if (reaction->instances.Find(index) >= 0) return true;
  reaction->instances.PushBack(index);
  if (m_pFlashEmitters != nullptr && m_pFlashEmitters->Count() > 0) {
    FlashUse flash;
    // Emitters are handed out in turn: with three of them, successive instances get 0, 1, 2 and
    // then 0 again. The emitter and parameter arrays run in parallel and share the index.
    flash.emitter = (*m_pFlashEmitters)[m_iNextFlash];
    flash.param = (*m_pFlashParams)[m_iNextFlash];
    flash.instance = index;
    reaction->flashes.PushBack(flash);
    m_iNextFlash = (m_iNextFlash + 1) % m_pFlashEmitters->Count();
  }
  return true;
}

// Advances the playing reactions by one update: sets the two blend weights, drives the flashes,
// and retires a reaction once the animator's time has left its window. The fade moves a fixed step
// per call, so its length depends on the update rate.
void CrowdReactionController::Update() {
  if (!m_bCooldownOnStart) CountDown(false);
  const float step = m_fBlendStep;
  for (int r = 0; r < m_Playing.Count();) {
    PlayingReaction& reaction = m_Playing[r];
    KIV::CAnimator* animator = reaction.animator;
    const float t = animator->GetCurrentPlayTime();
    // Used as a factor below: outside the window it forces the blend, start and end to 0, which
    // hands the full weight back to the idle animation.
    const float in = (reaction.start <= t && t <= reaction.end) ? 1.0f : 0.0f;
    // The fade-out begins when the time left is shorter than a complete fade at 30 updates per
    // second. A step of 0.1 needs 10 updates, so it begins a third of a second before the end; a
    // step of 0.33 begins about 0.1 s before.
    const float direction = (step > 0.0f && reaction.end - t >= 1.0f / (step * 30.0f)) ? 1.0f : -1.0f;
    reaction.blend = CrowdClamp01(reaction.blend + direction * step * in) * in;
    // All instances of a reaction share its animator, so the first one's animation index serves
    // for the whole reaction.
    const int reactionIndex = reaction.instances.Count() > 0 ? m_Instances[reaction.instances[0]].animationIndex : -1;
    animator->SetAnimBlendingFactor(reactionIndex, reaction.blend);
    animator->SetAnimBlendingFactor(reaction.idle, 1.0f - reaction.blend);
    reaction.start *= in;
    reaction.end *= in;
    if (in == 1.0f) {
      for (FlashUse& flash : reaction.flashes) {
        // The flash waits 1.5 s and stops 1 s before the end: a 5 s reaction started at 10 s
        // flashes from 11.5 s to 14 s. One shorter than 2.5 s does not flash.
        const bool firing = t >= reaction.start + 1.5f && t <= reaction.end - 1.0f;
        if (firing && !flash.firing) {
          CrowdLog().Debug("flash \"%s\" fires at instance %d", flash.emitter->GetName(), flash.instance);
        }
        flash.firing = firing;
        flash.emitter->SetEmissionRate(firing ? flash.param.rate : 0.0f, firing ? flash.param.spread : 0.0f);
        const float* m = m_Instances[flash.instance].matrix;
        const float offset[3] = {0.1f, 0.1f, 0.2f};
        float placed[16];
        std::memcpy(placed, m, sizeof placed);
        // The offset is applied along the instance's own axes, which are the matrix rows, so it
        // turns with the figure. An unrotated instance at (5, 0, 3) puts the emitter at (5.1, 0.1,
        // 3.2).
        for (int c = 0; c < 3; ++c) placed[12 + c] = m[12 + c] + offset[0] * m[c] + offset[1] * m[4 + c] + offset[2] * m[8 + c];
        flash.emitter->SetLocalMatrix(placed);
      }
      ++r;
      continue;
    }
    // The emitters are silenced before the entry goes, because afterwards this reaction no longer
    // refers to them. The index is not advanced after the erase, so the next entry is not skipped.
    for (FlashUse& flash : reaction.flashes) flash.emitter->SetEmissionRate(0.0f, 0.0f);
    if (m_iCooldown > 0) m_Cooldowns.PushBack(Cooldown{m_iCooldown, animator});
    CrowdLog().Debug("\"%s\" is idle again at %.2f s after %d reacting instances, resting %d updates", animator->GetName(), t,
                     reaction.instances.Count(), m_iCooldown);
    m_Playing.EraseAt(r);
  }
}

// ---- the track side ----------------------------------------------------------------------------

void CrowdTrackBehaviour::SetTrackSpline(const CZL_SampledSpline* spline) {
  m_pTrackSpline = spline;
  m_bIndexed = false;
  EnsureIndexed();
}

const CZL_SampledSpline* CrowdTrackBehaviour::GetTrackSpline() const {
  return m_pTrackSpline != nullptr ? m_pTrackSpline : CrowdRaceMainSpline();
}

// Returns false until both the world and a spline are there, so callers can simply ask again each
// update. Once built, the index is kept until SetTrackSpline or an Attach clears the flag.
bool CrowdTrackBehaviour::EnsureIndexed() {
  if (m_bIndexed) return true;
  if (m_pCrowdWorld == nullptr || GetTrackSpline() == nullptr) return false;
  BuildIndex();
  m_bIndexed = true;
  return true;
}

// ---- collisions ----------------------------------------------------------------------------------

CrowdCollAnimBehaviour::CrowdCollAnimBehaviour() : m_Controller("StartCollisionAnim", 0.33f, 0) { SetActive(true); }

// Ends the subscriptions so that no vehicle reports a collision to a destroyed behaviour.
CrowdCollAnimBehaviour::~CrowdCollAnimBehaviour() { m_Observer.UnsubscribeAll(); }

VehicleCollisionObs<CrowdCollAnimBehaviour>& CrowdCollAnimBehaviour::GetObserver() {
  m_Observer.Bind(this);
  return m_Observer;
}

bool CrowdCollAnimBehaviour::Attach(GraphicComponentInterface* component) {
  if (!ObserverBehaviour::Attach(component)) return false;
  m_pCrowdWorld = component != nullptr ? component->GetModelWorld() : nullptr;
  m_bIndexed = false;
  EnsureIndexed();
  return true;
}

void CrowdCollAnimBehaviour::BuildIndex() {
  m_Controller.SetSpline(GetTrackSpline());
  m_Controller.Index(m_pCrowdWorld, "ReactionBehaviour1", CrowdReactionController::kKeyScale);
}

// Called on each update, but it acts just when the race pointer differs from the last one. The old
// subscriptions go first; a null race leaves none.
void CrowdCollAnimBehaviour::SubscribeRace(CAbsRace* race) {
  if (race == m_pSubscribedRace) return;
  m_Observer.UnsubscribeAll();
  m_pSubscribedRace = race;
  CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  const int count = vehicles != nullptr ? vehicles->GetVehicleCount() : 0;
  for (int i = 0; i < count; ++i) {
    CZL_BaseVehicle* vehicle = vehicles->GetItem(i);
    if (vehicle != nullptr && vehicle->GetPhysicsComponent() != nullptr) {
      vehicle->GetPhysicsComponent()->SubscribeCollisionsObserver(m_Observer.GetSubscription());
    }
  }
  CrowdLog().Debug("the crowd hears the collisions of %d vehicles", count);
}

void CrowdCollAnimBehaviour::OnVehicleCollision(const Physics::CollisionInfo& collision) {
  const float inverseMass = collision.ownObject != nullptr ? collision.ownObject->GetInverseMass() : 0.0f;
  // Impulse times inverse mass is the change of speed: 6000 at a mass of 1200 gives 5 m/s. Without
  // an own object the result is 0.
  const float speed = collision.impulse * inverseMass;
  // The negated comparison also rejects a speed that is not a number, and the finite test rejects
  // infinity.
  if (!(speed > kMinimumSpeed) || !std::isfinite(speed) || !EnsureIndexed()) return;
  const CZL_SampledSpline* spline = m_Controller.GetSpline();
  const CZL_SplineInfo* sample = spline != nullptr ? spline->FindNearestSample(collision.contactPoint) : nullptr;
  if (sample == nullptr) return;
  const int first = m_Controller.LowerBound(SplineDistanceKey(CrowdReactionController::kKeyScale, *sample));
  int started = 0;
  // Looks at the two neighbours in key order, the first not below the contact's key and the one
  // before it. Past the last key the first index equals the count and is skipped, leaving just the
  // last instance. Nearness along the spline says nothing about the sideways distance, hence the
  // distance test in space.
  for (int i = first; i >= first - 1 && i >= 0; --i) {
    if (i >= m_Controller.GetInstanceCount()) continue;
    const float* m = m_Controller.GetInstance(i).matrix;
    const float dx = m[12] - collision.contactPoint.x;
    const float dy = m[13] - collision.contactPoint.y;
    const float dz = m[14] - collision.contactPoint.z;
    if (dx * dx + dy * dy + dz * dz <= kSquaredReactionDistance && m_Controller.StartReaction(i)) ++started;
  }
  if (started > 0) {
    CrowdLog().Info("a collision at %.1f m/s at (%.1f, %.1f, %.1f) starts the crowd's collision reaction", speed,
                    collision.contactPoint.x, collision.contactPoint.y, collision.contactPoint.z);
  }
  // Set even when nothing started; the next Update clears it again if no reaction is playing.
  SetActive(true);
}

void CrowdCollAnimBehaviour::Update(BehaviourInput* input) {
  (void)input;
  SubscribeRace(GetCurrentRace());
  EnsureIndexed();
  m_Controller.Update();
  SetActive(m_Controller.GetPlayingCount() > 0);
}

// ---- busy spectators ------------------------------------------------------------------------------

CrowdReactionBehaviour::CrowdReactionBehaviour() : m_Controller("StartBusyAnim", 0.1f, 120) { SetActive(true); }

bool CrowdReactionBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  m_pCrowdWorld = component != nullptr ? component->GetModelWorld() : nullptr;
  m_bIndexed = false;
  EnsureIndexed();
  return true;
}

void CrowdReactionBehaviour::BuildIndex() {
  m_Controller.SetSpline(GetTrackSpline());
  m_Controller.Index(m_pCrowdWorld, "ReactionBehaviour3", CrowdReactionController::kKeyScale);
}

namespace {

// From the first instance whose key is not below the vehicle's, towards lower keys over at most
// `limit` instances: every one within the window whose model is not switched off reacts.
// The busy spectators and the photographers of a track look for the sample nearest to the same point
// in the same frame. The later of the two takes the earlier one's answer, once, when the spline (by
// its serial, which no spline made later at its address shares), its samples, the point and the
// frame's time have the same bits: nothing moves the samples of a track's spline while it is raced,
// so the walk would find the same sample again.
struct CrowdNearestQuery {
  uint64_t spline = 0;
  const CZL_SplineInfo* samples = nullptr;
  int count = 0;
  KIV::GVector3 point;
  float time = 0.0f;
  const CZL_SplineInfo* nearest = nullptr;
  // True while the stored answer is still unused. Taking it clears the flag, so a new search is
  // made even if the time stands still between frames.
  bool kept = false;
};

// Compares bits instead of values: a NaN matches itself, while 0 and -0 differ. A mismatch merely
// costs another search.
bool CrowdSameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

const CZL_SplineInfo* CrowdNearestInFrame(const CZL_SampledSpline* spline, const KIV::GVector3& point, float time) {
  if (spline == nullptr) return nullptr;
  static CrowdNearestQuery s_last;
  CrowdNearestQuery& last = s_last;
  if (last.kept && last.spline == spline->Serial && last.samples == spline->Sample && last.count == spline->SampleCount &&
      CrowdSameBits(&last.point, &point, sizeof point) && CrowdSameBits(&last.time, &time, sizeof time)) {
    last.kept = false;
    return last.nearest;
  }
  last = CrowdNearestQuery{spline->Serial, spline->Sample, spline->SampleCount, point, time, spline->FindNearestSample(point), true};
  return last.nearest;
}

// A key above every filed key starts nothing, as there is no first instance to walk from. With
// keys 100, 200, 300, a query of 210 and a window of 95, the walk takes 300 (off by 90) and 200
// (off by 10) and passes over 100 (off by 110).
template <class Start>
void CrowdWalkNearby(const CrowdReactionController& controller, KIV::uint32 key, KIV::uint32 window, int limit, Start start) {
  const int first = controller.LowerBound(key);
  if (first >= controller.GetInstanceCount()) return;
  for (int i = first, examined = 0; i >= 0 && examined < limit; --i, ++examined) {
    const CrowdReactionController::CrowdInstance& instance = controller.GetInstance(i);
    // Subtracts the smaller key from the larger, because the keys are unsigned and a negative
    // difference would wrap to a huge one.
    const KIV::uint32 difference = instance.key > key ? instance.key - key : key - instance.key;
    if (difference < window && (instance.model->GetFlags() & 1u) == 0) start(i);
  }
}

}  // namespace

// Searches the spline directly instead of using the shared answer, and does not advance the
// reactions; Update does both parts.
void CrowdReactionBehaviour::CheckProximity(const KIV::GVector3& position) {
  const CZL_SampledSpline* spline = m_Controller.GetSpline();
  ReactNear(spline != nullptr ? spline->FindNearestSample(position) : nullptr);
}

void CrowdReactionBehaviour::ReactNear(const CZL_SplineInfo* sample) {
  if (sample == nullptr) return;
  CrowdWalkNearby(m_Controller, SplineDistanceKey(CrowdReactionController::kKeyScale, *sample), kKeyWindow, kMaxExamined,
             [this](int i) { m_Controller.StartReaction(i); });
}

void CrowdReactionBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr || !EnsureIndexed()) return;
  ReactNear(CrowdNearestInFrame(m_Controller.GetSpline(), CrowdPositionOf(input), input->m_fTime));
  m_Controller.Update();
}

// ---- photographers ----------------------------------------------------------------------------------

PhotographersBehaviour::PhotographersBehaviour() : m_Controller("StartPhotoAnim", 0.33f, kCooldown) {
  SetActive(true);
  m_Controller.SetCountCooldownOnStart(true);
  // The controller is given the addresses of the two arrays, so it sees them refilled by
  // CollectFlashEmitters without being told.
  m_Controller.SetFlashEmitters(&m_FlashEmitters, &m_FlashParams);
}

PhotographersBehaviour::~PhotographersBehaviour() { ReleaseFlashEmitters(); }

void PhotographersBehaviour::ReleaseFlashEmitters() {
  // Gives back the reference that CollectFlashEmitters took on each emitter.
  for (KIV::Particle::Emitter* emitter : m_FlashEmitters) emitter->Release();
  m_FlashEmitters.Free();
  m_FlashParams.Free();
}

bool PhotographersBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  m_pCrowdWorld = component != nullptr ? component->GetModelWorld() : nullptr;
  CollectFlashEmitters();
  m_bIndexed = false;
  EnsureIndexed();
  return true;
}

void PhotographersBehaviour::CollectFlashEmitters() {
  // Releasing first keeps a second attach from holding the same emitters twice.
  ReleaseFlashEmitters();
  if (m_pCrowdWorld == nullptr) return;
  KIV::TManager<KIV::CObject3d>& objects = m_pCrowdWorld->GetObjects();
  for (int o = 0; o < objects.GetSize(); ++o) {
    KIV::CObject3d* object = objects.GetAt(o);
    if (object == nullptr || object->GetClassID() != KIV::Particle::Emitter::kClassId) continue;
    auto* emitter = static_cast<KIV::Particle::Emitter*>(object);
    emitter->AddRef();
    m_FlashEmitters.PushBack(emitter);
    // The parameters are saved before the rate is set to 0, since the flashes later fire with the
    // saved rate and spread.
    m_FlashParams.PushBack(emitter->GetParameter());
    emitter->SetEmissionRate(0.0f);
  }
  CrowdLog().Debug("%d flash emitters", m_FlashEmitters.Count());
}

void PhotographersBehaviour::BuildIndex() {
  m_Controller.SetSpline(GetTrackSpline());
  // Keys are built at scale 1, so they are whole units of distance; PhotographNear has to use the
  // same scale. The last argument is the length of the hand joint list.
  m_Controller.Index(m_pCrowdWorld, "ReactionBehaviour2", 1, kCrowdPhotographerHands, 3);
}

void PhotographersBehaviour::CheckProximity(const KIV::GVector3& position) {
  const CZL_SampledSpline* spline = m_Controller.GetSpline();
  PhotographNear(spline != nullptr ? spline->FindNearestSample(position) : nullptr);
}

void PhotographersBehaviour::PhotographNear(const CZL_SplineInfo* sample) {
  if (sample == nullptr) return;
  // No more instances are examined than there are emitters, so without emitters no photographer
  // starts.
  const int limit = std::min(m_FlashEmitters.Count(), m_Controller.GetInstanceCount());
  CrowdWalkNearby(m_Controller, SplineDistanceKey(1, *sample), kKeyWindow, limit, [this](int i) { StartPhoto(i); });
}

void PhotographersBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr || !EnsureIndexed()) return;
  PhotographNear(CrowdNearestInFrame(m_Controller.GetSpline(), CrowdPositionOf(input), input->m_fTime));
  UpdateReactions();
}

// ---- crowd level -------------------------------------------------------------------------------------

CrowdLevelBehaviour::CrowdLevelBehaviour() { SetActive(false); }

int CrowdLevelBehaviour::CollectLevelObjects(const GraphicItem& item, KIV::uint64 levelId) {
  // High objects go to group 1 and medium ones to group 0; any other id is refused. Returns how
  // many were new, as an object tagged in several items is filed once.
  const int group = levelId == kCrowdHigh ? 1 : (levelId == kCrowdMedium ? 0 : 2);
  if (group > 1) return 0;
  KIV::CGrowableArray<KIV::CObject3d*> tagged;
  item.CollectEntriesWithId(tagged, levelId);
  int added = 0;
  for (KIV::CObject3d* object : tagged) {
    if (object == nullptr || m_Groups[group].Find(object) >= 0) continue;
    m_Groups[group].PushBack(object);
    ++added;
  }
  return added;
}

bool CrowdLevelBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  const KIV::TString<char>& text = GetParameter(kCrowdLevelParam);
  if (text.Length() > 0) {
    char* end = nullptr;
    const long level = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "2" is taken, "2x" is not. A value too large for a long is
    // saturated by strtol and then fails the range test.
    if (end != text.c_str() && *end == '\0' && level >= -1000000 && level <= 1000000) {
      m_iLevel = static_cast<KIV::int32>(level);
    } else {
      CrowdLog().Warning("crowd level \"%s\" is not a whole number: level %d kept", text.c_str(), m_iLevel);
    }
  }
  m_Groups[0].Clear();
  m_Groups[1].Clear();
  for (int i = 0; i < GetGraphicItemCount(); ++i) {
    const GraphicItem* item = GetGraphicItem(i);
    if (item == nullptr) continue;
    CollectLevelObjects(*item, kCrowdHigh);
    CollectLevelObjects(*item, kCrowdMedium);
  }
  // The base matrices the lower levels restore.
  m_Objects.Clear();
  m_BaseMatrices.Clear();
  if (KIV::CWorld* world = component != nullptr ? component->GetModelWorld() : nullptr) {
    KIV::TManager<KIV::CObject3d>& objects = world->GetObjects();
    for (int o = 0; o < objects.GetSize(); ++o) {
      KIV::CObject3d* object = objects.GetAt(o);
      if (object == nullptr) continue;
      KIV::GMatrix base;
      // The matrices have to be copied before SetLevel below, because Hide overwrites the
      // translation. Objects and matrices are parallel arrays, matched by index in SetLevel.
      std::memcpy(&base.m[0][0], object->GetLocalMatrix(), sizeof(float) * 16);
      m_Objects.PushBack(object);
      m_BaseMatrices.PushBack(base);
    }
  }
  SetLevel(m_iLevel);
  CrowdLog().Debug("crowd level %d: %d medium and %d high objects", m_iLevel, m_Groups[0].Count(), m_Groups[1].Count());
  return true;
}

void CrowdLevelBehaviour::Hide(int group) {
  if (group < 0 || group > 1) return;
  for (KIV::CObject3d* object : m_Groups[group]) {
    float m[16];
    std::memcpy(m, object->GetLocalMatrix(), sizeof m);
    // Hiding moves the object far away and leaves its rotation and scale. It stays in the world,
    // and SetLevel brings it back from the saved matrix.
    m[12] = m[13] = m[14] = -10000.0f;
    object->SetLocalMatrix(m);
  }
}

// Level 1 shows everything, level 0 hides the high group and level 2 hides both groups. Any other
// value is stored but moves nothing.
void CrowdLevelBehaviour::SetLevel(KIV::int32 level) {
  m_iLevel = level;
  switch (level) {
    case 0:
    case 1:
      // Everything is restored before the high group is hidden, so that going from level 2 to 0
      // brings the medium group back. This also undoes any other change made to the objects' local
      // matrices since the attach.
      for (int i = 0; i < m_Objects.Count(); ++i) m_Objects[i]->SetLocalMatrix(&m_BaseMatrices[i].m[0][0]);
      if (level == 0) Hide(1);
      break;
    case 2:
      Hide(1);
      Hide(0);
      break;
    default:
      break;
  }
}

}  // namespace GCLib

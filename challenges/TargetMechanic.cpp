/*
 * Turns the bike's contacts with track objects into score. Bodies reported by the processors are
 * filtered by collision mask and grouped into sets by distance; OnCollision later looks the struck
 * body up in those sets, counts the strike under the set's key and pays the score, with a bonus
 * when the count meets the set's size. Update keeps this going: it retries the subscriptions, ages
 * the touches and runs down the combo timer, whose expiry wipes the strike counts. Sets and live
 * list hold bare pointers, so a body must be reported as removed before it is destroyed.
 */
#include "challenges/TargetMechanic.h"

#include <algorithm>
#include <cstddef>

#include "challenges/ChallengePlayElement.h"
#include "challenges/TrackObjectRules.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/splines/SampledSpline.h"
#include "physics/world/Object.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

KIV::GVector3 TargetPositionOf(const Physics::Object& object) {
  KIV::GMatrix m;
  object.GetMatrix(m);
  // Row 3 of the matrix holds the translation, the same layout TrackObjectPosition reads.
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

}  // namespace

const CObjectId& TargetMechanic::Params::StaticClassID() {
  // A function-local static is built on the first call, so the metadata functions can ask for the
  // ID at any point of start-up.
  static const CObjectId s_id("TargetMechanicParams");
  return s_id;
}
const CObjectId& TargetMechanic::Settings::StaticClassID() {
  static const CObjectId s_id("TargetMechanicSettings");
  return s_id;
}
const CObjectId& TargetMechanic::StaticClassID() {
  static const CObjectId s_id("TargetMechanic");
  return s_id;
}

ChallengeMechanic* TargetMechanic::Params::CreateMechanic() const { return MemNew<TargetMechanic>(); }

// One subscription object has to follow several processors at once, hence the multiple mode.
TargetMechanic::TargetMechanic() { m_processorSubscription.SetMultiple(); }

TargetMechanic::~TargetMechanic() {
  // The registry can be gone by the time the mechanic is destroyed, so its absence is accepted
  // here as it is in Init.
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pPointsNode, nullptr);
    events->AssignNode(m_pBonusNode, nullptr);
  }
  // Observers are detached before the arrays are freed, so that no report can reach a list that no
  // longer exists.
  m_processorSubscription.UnsubscribeAll();
  m_collisionSubscription.UnsubscribeAll();
  m_Sets.Free();
  m_StrikeCounts.Free();
  m_LiveTargets.Free();
}

// Walks the configured kinds in order and returns the first whose mask shares a bit with the
// object's. An object that fits two kinds therefore scores as the earlier one, and the order in
// the settings matters. Without settings of the right class nothing is a target. The pointer leads
// into the settings and is not owned.
const TargetMechanic::Target* TargetMechanic::FindType(KIV::uint64 mask) const {
  const Settings* s = OwnSettings();
  if (s == nullptr) return nullptr;
  for (const Target& type : s->Types.Targets) {
    if (MatchesCollisionBehaviour(mask, type.CollisionBehaviour)) return &type;
  }
  return nullptr;
}

bool TargetMechanic::IsTargetObject(KIV::uint64 mask) const { return FindType(mask) != nullptr; }

float TargetMechanic::GetTargetScore(KIV::uint64 mask) const {
  const Target* type = FindType(mask);
  return type != nullptr ? type->Score : 0.0f;
}

// Gives the configured behaviour of the matching kind, which the events carry as the target's
// type; an empty ID means no kind matched.
CObjectId TargetMechanic::GetTargetType(KIV::uint64 mask) const {
  const Target* type = FindType(mask);
  return type != nullptr ? type->CollisionBehaviour : CObjectId();
}

const TargetMechanic::TargetSet* TargetMechanic::FindSet(KIV::int32 key) const {
  for (const TargetSet& set : m_Sets) {
    if (set.Key == key) return &set;
  }
  return nullptr;
}

// Counts the bodies that are in the set now: the number falls when a member is released, and an
// unknown key gives 0.
int TargetMechanic::GetSetSize(KIV::int32 key) const {
  const TargetSet* set = FindSet(key);
  return set != nullptr ? set->Members.Count() : 0;
}

// Adds up the scores of the current members, looked up afresh from each body's mask. Members worth
// 10, 10 and 20 give 40, the amount OnCollision multiplies for the bonus.
float TargetMechanic::GetSetScore(KIV::int32 key) const {
  const TargetSet* set = FindSet(key);
  float sum = 0.0f;
  if (set != nullptr) {
    for (const Physics::Object* member : set->Members) sum += GetTargetScore(member->GetBehaviourMask());
  }
  return sum;
}

int TargetMechanic::GetStrikeCount(KIV::int32 key) const {
  const KIV::int32* count = m_StrikeCounts.Find(key);
  return count != nullptr ? *count : 0;
}

void TargetMechanic::Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
                          ChallengePlayElement* playElement) {
  ChallengeMechanic::Init(params, settings, playElement);
  // A first attempt only: whatever does not exist yet is picked up by the retries in Update.
  SubscribeToProcessors();
  m_iGlobalSetCounter = 0;
  m_fComboCounter = 0.0f;
  m_LiveTargets.Reserve(128);
  m_StrikeCounts.Reserve(128);
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    if (events->AssignNode(m_pPointsNode, kPointsGivenPath) != nullptr) {
      // The node is told the layout of its payload here; OnCollision must fire it with the same
      // type.
      m_pPointsNode->SetParams(TargetTakenParams::GetMetadata());
    }
    if (events->AssignNode(m_pBonusNode, kBonusGivenPath) != nullptr) {
      m_pBonusNode->SetParams(BonusTakenParams::GetMetadata());
    }
  }
  Reset();
}

void TargetMechanic::OnObjectAdded(Physics::Object* object) {
  // A slot without a body arrives here as null, and track objects of no configured kind are
  // dropped before they reach either list.
  if (object == nullptr || !IsTargetObject(object->GetBehaviourMask())) return;
  AddTargetToSet(object);
  m_LiveTargets.PushBack(object);
}

// Puts the target into the first set that has any member within the radius, or opens a new set.
// Distance is measured to single members, not to a centre, so sets can grow as chains: with radius
// 5, targets at 0, 4 and 8 on a line share one set, since 8 is out of reach of 0 but only 4 away
// from the second. The result depends on the order in which targets are reported.
void TargetMechanic::AddTargetToSet(Physics::Object* target) {
  const Settings* s = OwnSettings();
  const float radius = s != nullptr ? s->SetRadiusThreshold : 0.0f;
  const bool sameOnly = s != nullptr && s->OnlySameTargetsInSet;
  const KIV::GVector3 at = TargetPositionOf(*target);
  for (TargetSet& set : m_Sets) {
    for (Physics::Object* member : set.Members) {
      if (member == target) continue;
      // Sameness means equal whole masks, which is stricter than belonging to the same configured
      // kind.
      if (sameOnly && member->GetBehaviourMask() != target->GetBehaviourMask()) continue;
      if (PointDistance(TargetPositionOf(*member), at) <= radius) {
        // Leave at once after the insertion: growing the array may move its storage under the
        // running loop.
        set.Members.PushBack(target);
        return;
      }
    }
  }
  TargetSet set;
  // Keys are not reused until Reset, so a strike count left by a vanished set cannot be credited
  // to a newer one.
  set.Key = m_iGlobalSetCounter++;
  set.Members.PushBack(target);
  // Keys only grow: the new set goes last.
  m_Sets.PushBack(std::move(set));
}

void TargetMechanic::OnObjectRemoved(Physics::Object* object) {
  // Membership in the live list decides here, not the mask, so bodies that were never taken in are
  // ignored.
  if (object == nullptr || m_LiveTargets.Find(object) < 0) return;
  for (int i = 0; i < m_Sets.Count(); ++i) {
    const int at = m_Sets[i].Members.Find(object);
    if (at < 0) continue;
    m_Sets[i].Members.EraseAt(at);
    // Empty sets are not kept. Erasing shifts the later sets down, which does no harm because the
    // loop ends right after.
    if (m_Sets[i].Members.IsEmpty()) m_Sets.EraseAt(i);
    break;
  }
  m_LiveTargets.Remove(object);
}

// Can be called every frame: each half does its work only while its subscription is not yet made,
// and quietly gives up when the vehicle or the manager is still absent.
void TargetMechanic::SubscribeToProcessors() {
  CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  if (vehicle != nullptr && !m_collisionSubscription.IsSubscribed()) {
    vehicle->SubscribeObjectObserver(m_collisionSubscription);
  }
  if (m_processorSubscription.IsSubscribed()) return;
  if (CollidableObjectManager* manager = FindTrackObjectManager()) {
    manager->SubscribeToNotifyingProcessors(m_processorSubscription);
  }
}

void TargetMechanic::Update(float dt) {
  // The race makes its play elements before its physics has a collidable-object manager and before
  // the bike has its physics object: both are listened to once they exist.
  SubscribeToProcessors();
  // From here on time stands still unless the mechanic is running: touches do not age and the
  // combo timer keeps its value.
  if (m_bEnded || !m_bRunning) return;
  ChallengeMechanic::Update(dt);
  m_touches.Age(dt);
  // Remembers whether a combo was open before the timer moves, so the counts are wiped just on the
  // frame it runs out. The clamp makes the comparison with zero exact: with 0.03 s left and a step
  // of 0.05 s the timer becomes 0, not -0.02.
  const bool counting = m_fComboCounter > 0.0f;
  m_fComboCounter = std::max(0.0f, m_fComboCounter - dt);
  if (counting && m_fComboCounter == 0.0f) m_StrikeCounts.Clear();
}

// Fires the strike effect twice, once on each border of a spline sample ahead of the bike. The
// sample is the one nearest to the vehicle moved on by the configured number of samples. If the
// event, the spline or the vehicle is missing, no effect is shown and the score is not affected.
void TargetMechanic::ShowStrikeParticles() {
  const Params* p = OwnParams();
  const CZL_PlayComponent* play = m_poPlayElement != nullptr ? m_poPlayElement->GetPlayComponent() : nullptr;
  const CZL_SampledSpline* spline = play != nullptr ? play->GetMainSpline() : nullptr;
  const CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  if (p == nullptr || spline == nullptr || vehicle == nullptr || m_oStartParticlesEvent == nullptr) return;
  const CZL_SplineInfo* nearest = spline->FindNearestSample(vehicle->m_reference.m_position);
  const CZL_SplineInfo* sample = nearest != nullptr ? nearest->GetNeighbour(*spline, p->StrikeParticleForwardSamples) : nullptr;
  // With no nearest sample, or no neighbour that far on, the effect falls back to the sample at
  // distance 0.
  if (sample == nullptr) sample = spline->GetSample(spline->GetSampleIndexAtDistance(0.0f));
  if (sample == nullptr) return;
  const KIV::GVector3 borders[2] = {sample->GetLeftPoint(*spline), sample->GetRightPoint(*spline)};
  for (int side = 0; side < 2; ++side) {
    StartParticleEffectParams params;
    params.m_oType = p->StrikeParticleType;
    // The side number, 0 for left and 1 for right, keeps the two effects apart.
    params.m_oIdentifier = static_cast<KIV::uint64>(side);
    // Elements 12 to 14 are the translation of the flattened 4x4 matrix, its row 3.
    params.m_fTransformation[12] = borders[side].x;
    params.m_fTransformation[13] = borders[side].y;
    params.m_fTransformation[14] = borders[side].z;
    params.m_fIntesity = 1.0f;
    m_oStartParticlesEvent->Fire(StartParticleEffectParams::GetMetadata(), &params);
  }
}

// Handles one contact report. The order of the tests matters: Touch records the contact, so it
// comes after the filters, and a contact with a hidden or foreign object does not start a touch.
// After that the strike is announced, the combo timer restarted and the score paid, with or
// without the set bonus.
void TargetMechanic::OnCollision(const Physics::CollisionInfo& info) {
  if (m_bEnded || !m_bRunning || info.otherObject == nullptr) return;
  Physics::Object* other = info.otherObject;
  const KIV::uint64 mask = other->GetBehaviourMask();
  if (!IsTargetObject(mask)) return;
  const CDeformableCollidableObj3d* object = other->GetUserObject();
  if (object == nullptr || !object->IsVisible()) return;
  // A target ridden through is struck once, however many steps the contact lasts.
  if (!m_touches.Touch(TrackObjectIdentifier(*object))) return;
  const Settings* s = OwnSettings();
  const float score = GetTargetScore(mask);
  m_ActionCounter.AddPointsAndAccumulate(score, 0.5f);
  const CObjectId type = GetTargetType(mask);
  TargetTakenParams taken{type, score};
  if (m_pPointsNode != nullptr) m_pPointsNode->Fire(TargetTakenParams::GetMetadata(), &taken);
  if (m_oStartParticlesEvent != nullptr) {
    StartParticleEffectParams particles;
    particles.m_oType = type;
    particles.m_oIdentifier = CollidableIdOf(*object).ToUInt64();
    // Copies all 16 matrix elements in one run, relying on the rows lying next to each other in
    // memory.
    std::copy(&object->GetCurrentTransform().m[0][0], &object->GetCurrentTransform().m[0][0] + 16,
              particles.m_fTransformation);
    particles.m_fIntesity = 1.0f;
    m_oStartParticlesEvent->Fire(StartParticleEffectParams::GetMetadata(), &particles);
  }
  // Every strike starts the full time again, so the limit applies to the gap between two strikes
  // and not to the whole set.
  m_fComboCounter = s != nullptr ? s->SetTimingThreshold : 0.0f;
  const TargetSet* set = nullptr;
  for (const TargetSet& candidate : m_Sets) {
    if (candidate.Members.Find(other) >= 0) {
      set = &candidate;
      break;
    }
  }
  if (set == nullptr) {
    // A target no processor reported scores like any other, with no set to complete.
    m_fScore += score;
    return;
  }
  // From here on the set is addressed by its key, which also indexes the strike counts.
  const KIV::int32 key = set->Key;
  KIV::int32* count = m_StrikeCounts.GetOrInsert(key);
  // If the map gives no entry, the strike counts as the first.
  const int strikes = count != nullptr ? ++*count : 1;
  const int size = GetSetSize(key);
  // Equality makes the bonus fall on one strike of the combo. With three members and a minimum of
  // 3, strikes one and two pay only their own score, the third completes the set, and a fourth
  // would no longer match.
  if (s != nullptr && size >= s->MinNumTargetsForSet && size == strikes) {
    // Members worth 10, 10 and 20 with a multiplier of 0.5 give a bonus of 20. If the last one
    // struck is worth 20, this strike adds 40 in all.
    const float bonus = s->SetMultiplier * GetSetScore(key);
    BonusTakenParams paid{type, bonus, s->SetMultiplier};
    if (m_pBonusNode != nullptr) m_pBonusNode->Fire(BonusTakenParams::GetMetadata(), &paid);
    ShowStrikeParticles();
    m_fScore += score + bonus;
  } else {
    m_fScore += score;
  }
}

// Forgets targets, sets, strikes and touches but leaves the subscriptions in place. The key
// counter may restart at 0 only because the strike counts are cleared along with it.
void TargetMechanic::Reset() {
  ChallengeMechanic::Reset();
  m_LiveTargets.Clear();
  m_StrikeCounts.Clear();
  m_touches.Clear();
  m_Sets.Clear();
  m_iGlobalSetCounter = 0;
  m_fComboCounter = 0.0f;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TargetMechanic::Target::GetMetadata() {
  using T = TargetMechanic::Target;
  // The number in the template arguments equals the number of properties added below, here and in
  // the other descriptions; a new property has to raise it.
  return DescribeClass<T, 2>({"Target"}, [](ClassProperties& p) {
    p.Add<CObjectId>("CollisionBehaviour", offsetof(T, CollisionBehaviour), sizeof(CObjectId));
    p.Add<GReal>("Score", offsetof(T, Score), sizeof(GReal));
  });
}

KIV::Metadata::Class* TargetMechanic::TargetTypes::GetMetadata() {
  using T = TargetMechanic::TargetTypes;
  return DescribeClass<T, 1>({"TargetTypes"}, [](ClassProperties& p) {
    // The property is called Target in the data although the member is the array Targets.
    p.AddArray<TargetMechanic::Target>("Target", offsetof(T, Targets), sizeof(T::Targets));
  });
}

KIV::Metadata::Class* TargetMechanic::TargetTakenParams::GetMetadata() {
  using T = TargetMechanic::TargetTakenParams;
  return DescribeClass<T, 2>({"TargetTakenParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("TargetType", offsetof(T, TargetType), sizeof(CObjectId));
    p.Add<GReal>("GivenScore", offsetof(T, GivenScore), sizeof(GReal));
  });
}

KIV::Metadata::Class* TargetMechanic::BonusTakenParams::GetMetadata() {
  using T = TargetMechanic::BonusTakenParams;
  return DescribeClass<T, 3>({"BonusTakenParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("TargetType", offsetof(T, TargetType), sizeof(CObjectId));
    p.Add<GReal>("GivenScore", offsetof(T, GivenScore), sizeof(GReal));
    p.Add<GReal>("BonusMultiplier", offsetof(T, BonusMultiplier), sizeof(GReal));
  });
}

KIV::Metadata::Class* TargetMechanic::Params::GetMetadata() {
  using P = TargetMechanic::Params;
  // Naming the base class's metadata links the inherited properties, so only the class's own are
  // listed.
  return DescribeClass<P, 2>(
      {"TargetMechanicParams", ChallengeMechanic::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<CObjectId>("StrikeParticleType", offsetof(P, StrikeParticleType), sizeof(CObjectId));
        p.Add<GInt>("StrikeParticleForwardSamples", offsetof(P, StrikeParticleForwardSamples), sizeof(GInt));
      });
}

KIV::Metadata::Class* TargetMechanic::Settings::GetMetadata() {
  using S = TargetMechanic::Settings;
  return DescribeClass<S, 6>(
      {"TargetMechanicSettings", ChallengeMechanic::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("SetRadiusThreshold", offsetof(S, SetRadiusThreshold), sizeof(GReal));
        p.Add<GInt>("MinNumTargetsForSet", offsetof(S, MinNumTargetsForSet), sizeof(GInt));
        p.Add<GBool>("OnlySameTargetsInSet", offsetof(S, OnlySameTargetsInSet), sizeof(GBool));
        p.Add<GReal>("SetTimingThreshold", offsetof(S, SetTimingThreshold), sizeof(GReal));
        p.Add<GReal>("SetMultiplier", offsetof(S, SetMultiplier), sizeof(GReal));
        // The data name TargetTypes differs from the member name Types; renaming the string would
        // change the data format, renaming the member would not.
        p.Add<TargetMechanic::TargetTypes>("TargetTypes", offsetof(S, Types), sizeof(S::Types));
      });
}

KIV::Metadata::Class* TargetMechanic::GetMetadata() {
  using M = TargetMechanic;
  return DescribeClass<M, 2>({"TargetMechanic", ChallengeMechanic::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               // Only these two counters of the running mechanic are exposed; the
                               // lists and subscriptions stay out of reflection.
                               p.Add<GInt>("GlobalSetCounter", offsetof(M, m_iGlobalSetCounter), sizeof(GInt));
                               p.Add<GReal>("ComboCounter", offsetof(M, m_fComboCounter), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop

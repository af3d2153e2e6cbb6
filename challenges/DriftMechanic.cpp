/*
 * Turns the barrels along the track into a distance-based multiplier for the drift manoeuvre and
 * adds up the points its counter reports. BuildBarrels groups the matching track objects into
 * sets, and SetupBarrel announces two emitters and a marker for each barrel. Update then switches
 * sets on and off by lap distance, measures the nearest standing barrel and hands the resulting
 * multiplier to the manoeuvre. OnCollision takes a barrel out until Reset stands it up again. The
 * distance, activation and knocked-over state lives in m_Sets, which Init must prepare before
 * Update has anything to work on.
 */
#include "challenges/DriftMechanic.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "challenges/ChallengePlayElement.h"
#include "challenges/DriftManouver.h"
#include "challenges/TrackObjectRules.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/splines/SampledSpline.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/Object.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// Starting value for the nearest-barrel search. If no barrel is standing it survives to the end,
// the reach ratio comes out as 1 and only the minimum multiplier is left.
constexpr float kNoBarrelNear = 1000000.0f;

KIV::GVector3 DriftSub(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
KIV::GVector3 DriftCross(const KIV::GVector3& a, const KIV::GVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v turned by the shortest-arc rotation that takes the x axis onto the unit vector d. A zero d (the
// border point on the centre point) gives no rotation.
KIV::GVector3 RotateDriftOffset(const KIV::GVector3& v, KIV::GVector3 d) {
  const float length = d.Length();
  if (!(length > 0.0f)) return v;
  d = {d.x / length, d.y / length, d.z / length};
  const KIV::GVector3 x{1.0f, 0.0f, 0.0f};
  const float c = d.x;  // x . d
  KIV::GVector3 axis = DriftCross(x, d);
  float s = axis.Length();
  // With d almost parallel to x the cross product is too short to normalise. The sign of c then
  // tells the two cases apart: same direction needs no turn, opposite direction needs half a turn.
  if (!(s > 1e-6f)) {
    if (c > 0.0f) return v;
    // Half a turn about the up axis.
    return {-v.x, v.y, -v.z};
  }
  axis = {axis.x / s, axis.y / s, axis.z / s};
  const KIV::GVector3 kv = DriftCross(axis, v);
  const float kd = axis.Dot(v);
  return {v.x * c + kv.x * s + axis.x * kd * (1.0f - c), v.y * c + kv.y * s + axis.y * kd * (1.0f - c),
          v.z * c + kv.z * s + axis.z * kd * (1.0f - c)};
}

// Vectors are rows here, so the position sits in the fourth row. The rotation rows stay as they
// were.
void SetDriftTranslation(KIV::GMatrix& m, const KIV::GVector3& p) {
  m.m[3][0] = p.x;
  m.m[3][1] = p.y;
  m.m[3][2] = p.z;
}

void CopyDriftMatrix(const KIV::GMatrix& m, float out[16]) { std::copy(&m.m[0][0], &m.m[0][0] + 16, out); }

}  // namespace

// A function-local static is built on the first call, so other static initialisers can ask for the
// id whatever order they run in.
const CObjectId& DriftMechanic::Params::StaticClassID() {
  static const CObjectId s_id("DriftMechanicParams");
  return s_id;
}
const CObjectId& DriftMechanic::Settings::StaticClassID() {
  static const CObjectId s_id("DriftMechanicSettings");
  return s_id;
}
const CObjectId& DriftMechanic::StaticClassID() {
  static const CObjectId s_id("DriftMechanic");
  return s_id;
}

ChallengeMechanic* DriftMechanic::Params::CreateMechanic() const { return MemNew<DriftMechanic>(); }

// Binding only fixes the targets. Nothing is delivered until Init subscribes the handlers.
DriftMechanic::DriftMechanic() {
  m_initializedHandler.Bind(this, &DriftMechanic::BuildBarrels);
  m_pointsHandler.Bind(this, &DriftMechanic::OnPoints);
}

DriftMechanic::~DriftMechanic() {
  // Left first, so that the event cannot call BuildBarrels while the members it fills are being
  // torn down.
  m_initializedHandler.Leave();
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pInitActivationNode, nullptr);
    events->AssignNode(m_pUpdateActivationNode, nullptr);
  }
  m_collisionSubscription.UnsubscribeAll();
  m_Sets.Free();
}

// Adds changes, not totals, so the score keeps growing across several drifts.
void DriftMechanic::OnPoints(ActionCounter::PointsUpdateParams& params) { m_fScore += params.DeltaPoints; }

void DriftMechanic::Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
                         ChallengePlayElement* playElement) {
  // The base comes first because everything below reads the params, settings, play element and
  // manoeuvre through base members.
  ChallengeMechanic::Init(params, settings, playElement);
  m_fDriftTimeRead = 0.0f;
  SubscribeToVehicle();
  m_Sets.Reserve(32);
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    if (events->AssignNode(m_pInitActivationNode, kInitActivationPath) != nullptr) {
      // Tells the node which struct its events carry. The same metadata is passed at each Fire, so
      // the two must stay the same type.
      m_pInitActivationNode->SetParams(InitDriftObjectActivationParams::GetMetadata());
    }
    if (events->AssignNode(m_pUpdateActivationNode, kUpdateActivationPath) != nullptr) {
      m_pUpdateActivationNode->SetParams(UpdateDriftObjectActivationParams::GetMetadata());
    }
  }
  // Leaving before subscribing keeps the handler joined once even if Init runs again.
  m_initializedHandler.Leave();
  m_initializedHandler.Subscribe(CollidableObjectManager::kInitializedEvent);
  if (m_poManouver != nullptr) m_poManouver->GetCounter().SubscribePoints(&m_pointsHandler);
  // Made after the track objects were bound (the race makes its play elements again then): the
  // barrels are built now, as the event would have built them.
  if (const CollidableObjectManager* manager = FindTrackObjectManager()) {
    if (manager->GetBoundWorld() != nullptr) BuildBarrels();
  }
  Reset();
}

// Clears before checking its inputs, so a failed rebuild leaves no sets rather than stale ones.
// Pointers and references to barrels taken earlier are invalid afterwards.
void DriftMechanic::BuildBarrels() {
  m_Sets.Clear();
  const Params* p = OwnParams();
  const Settings* s = OwnSettings();
  const CZL_PlayComponent* play = m_poPlayElement != nullptr ? m_poPlayElement->GetPlayComponent() : nullptr;
  const CZL_SampledSpline* spline = play != nullptr ? play->GetMainSpline() : nullptr;
  CollidableObjectManager* manager = FindTrackObjectManager();
  if (p == nullptr || s == nullptr || spline == nullptr || manager == nullptr) return;
  KIV::CGrowableArray<CDeformableCollidableObj3d*> objects;
  CollectTrackObjects(*manager, objects);
  for (CDeformableCollidableObj3d* object : objects) {
    if (!MatchesCollisionBehaviour(TrackObjectMask(*object), p->TargetCollisionBehaviourType)) continue;
    Barrel barrel;
    barrel.Transformation = object->GetCurrentTransform();
    barrel.Sample = spline->FindNearestSample(barrel.Position());
    // Barrels without a track sample are dropped here, which is why SetupBarrel can dereference
    // Sample unchecked.
    if (barrel.Sample == nullptr) continue;
    barrel.LapDistance = play->GetDistanceFromFinish(barrel.Sample->EndDistance);
    barrel.Identifier = TrackObjectIdentifier(*object);
    BarrelSet* joined = nullptr;
    // A barrel joins the first set with any member close enough, and sets are not merged later, so
    // grouping depends on object order. With a threshold of 10 and barrels met at 0, 18 and 9
    // along a line, the first two open a set each and the third joins the set of the one at 0.
    for (BarrelSet& set : m_Sets) {
      for (const Barrel& other : set.Barrels) {
        if (PointDistance(other.Position(), barrel.Position()) <= s->SetRadiusThreshold) {
          joined = &set;
          break;
        }
      }
      if (joined != nullptr) break;
    }
    if (joined == nullptr) {
      m_Sets.PushBack(BarrelSet());
      // Taken after the PushBack, since growing the array may move the sets.
      joined = &m_Sets.Back();
    }
    joined->Barrels.PushBack(std::move(barrel));
  }
  // The stretch of track a set covers: barrels at 120 and 150 give a minimum of 120 and a maximum
  // of 150. Update widens this by a margin on both sides.
  for (BarrelSet& set : m_Sets) {
    set.MinLapDistance = 10000000.0f;
    set.MaxLapDistance = 0.0f;
    for (const Barrel& barrel : set.Barrels) {
      set.MinLapDistance = std::min(set.MinLapDistance, barrel.LapDistance);
      set.MaxLapDistance = std::max(set.MaxLapDistance, barrel.LapDistance);
    }
  }
  for (BarrelSet& set : m_Sets) {
    for (Barrel& barrel : set.Barrels) SetupBarrel(barrel);
  }
}

// Needs params, settings, the main spline and the barrel's sample to be present; BuildBarrels has
// checked them all before it calls.
void DriftMechanic::SetupBarrel(Barrel& barrel) {
  const Params* p = OwnParams();
  const Settings* s = OwnSettings();
  const CZL_SampledSpline* spline = m_poPlayElement->GetPlayComponent()->GetMainSpline();
  const CZL_SplineInfo& sample = *barrel.Sample;
  const KIV::GVector3 position = barrel.Position();
  const KIV::GVector3 left = sample.GetLeftPoint(*spline);
  const KIV::GVector3 right = sample.GetRightPoint(*spline);
  // The inner border is the one nearer to the barrel. Equal distances count as right.
  const bool rightInner = PointDistanceSquared(right, position) <= PointDistanceSquared(left, position);
  const KIV::GVector3& inner = rightInner ? right : left;
  const KIV::GVector3& outer = rightInner ? left : right;
  const struct {
    const KIV::GVector3& border;
    const KIV::GVector3& offset;
    bool withBarrelFrame;
  } sides[2] = {{inner, p->ParticleInnerSideOffset, true}, {outer, p->ParticleOuterSideOffset, false}};
  for (int k = 0; k < 2; ++k) {
    // The direction runs from the border to the centre point, so a positive x offset moves the
    // emitter onto the track on either side. With the centre at the origin, the border at (0, 0,
    // 5) and an offset of (1, 2, 0), the emitter lands at (0, 0, 4).
    const KIV::GVector3 turned = RotateDriftOffset(sides[k].offset, DriftSub(sample.Point, sides[k].border));
    // The height is the border's own; the y part of the offset is not applied.
    const KIV::GVector3 point{sides[k].border.x + turned.x, sides[k].border.y, sides[k].border.z + turned.z};
    KIV::GMatrix frame = sides[k].withBarrelFrame ? barrel.Transformation : KIV::GMatrix::IDENTITY;
    SetDriftTranslation(frame, point);
    StartParticleEffectParams emitter;
    emitter.m_oType = p->TargetCollisionBehaviourType;
    // Barrel 7 gets emitters 7 and 10007. RaiseEmitters and Reset rebuild these ids from the
    // index, so the inner-then-outer order and the stride must match there. Two barrel identifiers
    // exactly 10000 apart would collide.
    emitter.m_oIdentifier = barrel.Identifier + kEmitterStride * static_cast<KIV::uint64>(k);
    CopyDriftMatrix(frame, emitter.m_fTransformation);
    emitter.m_fIntesity = p->MinParticleEmission;
    KIV::CGrowableArray<StartParticleEffectParams>& emitters = barrel.Emitters;
    if (emitters.Count() == emitters.Capacity()) emitters.Reserve(std::max(2 * emitters.Count(), 16));
    emitters.PushBack(emitter);
    if (m_oStartParticlesEvent != nullptr) m_oStartParticlesEvent->Fire(StartParticleEffectParams::GetMetadata(), &emitter);
  }
  // The marker: forward along the track, side towards the barrel (along the sample's side), up.
  KIV::GVector3 forward = sample.Tangent;
  KIV::GVector3 side = DriftSub(position, sample.Point);
  side.y = 0.0f;
  const float sideLength = side.Length();
  if (sideLength > 0.0f) {
    side = {side.x / sideLength, 0.0f, side.z / sideLength};
    // Flipped to agree with the sample's side, so barrels on opposite sides of the track get
    // markers facing the same way and the up vector keeps its sign.
    if (side.Dot(sample.Side) < 0.0f) side = {-side.x, -side.y, -side.z};
  } else {
    // The barrel stands straight above or below the centre point, so there is no horizontal
    // direction to normalise.
    side = sample.Side;
  }
  const KIV::GVector3 up = DriftCross(side, forward);
  InitDriftObjectActivationParams marker;
  marker.m_oIdentifier = barrel.Identifier;
  const KIV::GVector3 rows[4] = {side, up, forward, position};
  for (int r = 0; r < 4; ++r) {
    marker.m_fTransformation.m[r][0] = rows[r].x;
    marker.m_fTransformation.m[r][1] = rows[r].y;
    marker.m_fTransformation.m[r][2] = rows[r].z;
    marker.m_fTransformation.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  // The same distance ReachRatio divides by, so the marker's radius is the reach within which the
  // multiplier rises.
  marker.m_fRadius = s->MaxTargetDistance;
  marker.m_Color = p->BarrelActivationColor;
  marker.m_fHeightDifferenceToTrack = position.y - sample.Point.y;
  if (m_pInitActivationNode != nullptr) m_pInitActivationNode->Fire(InitDriftObjectActivationParams::GetMetadata(), &marker);
}

void DriftMechanic::RaiseActivation(bool on, KIV::uint64 identifier) {
  if (m_pUpdateActivationNode == nullptr) return;
  UpdateDriftObjectActivationParams params{on, identifier};
  m_pUpdateActivationNode->Fire(UpdateDriftObjectActivationParams::GetMetadata(), &params);
}

// Sends one intensity to both emitters of the barrel, addressed by the ids SetupBarrel gave them.
void DriftMechanic::RaiseEmitters(const Barrel& barrel, float intensity) {
  const Params* p = OwnParams();
  if (m_oUpdateParticlesEvent == nullptr || p == nullptr) return;
  for (int k = 0; k < barrel.Emitters.Count(); ++k) {
    UpdateParticleEffectParams params;
    params.m_oType = p->TargetCollisionBehaviourType;
    params.m_oIdentifier = barrel.Identifier + kEmitterStride * static_cast<KIV::uint64>(k);
    CopyDriftMatrix(barrel.Transformation, params.m_fTransformation);
    params.m_fIntesity = intensity;
    m_oUpdateParticlesEvent->Fire(UpdateParticleEffectParams::GetMetadata(), &params);
  }
}

// The pointer refers into m_Sets and holds only until the next BuildBarrels. Null means that no
// set contains the object.
DriftMechanic::Barrel* DriftMechanic::FindBarrel(KIV::uint64 identifier) {
  for (BarrelSet& set : m_Sets) {
    for (Barrel& barrel : set.Barrels) {
      if (barrel.Identifier == identifier) return &barrel;
    }
  }
  return nullptr;
}

float DriftMechanic::ReachRatio(float distance) const {
  const Settings* s = OwnSettings();
  // A reach of 0 or less (left unset by the data) puts every barrel out of reach.
  if (s == nullptr || !(s->MaxTargetDistance > 0.0f)) return 1.0f;
  // With a reach of 10, a distance of 4 gives 0.4 and a distance of 25 is capped at 1.
  return std::min(distance / s->MaxTargetDistance, 1.0f);
}

void DriftMechanic::SubscribeToVehicle() {
  CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  if (vehicle != nullptr && !m_collisionSubscription.IsSubscribed()) vehicle->SubscribeObjectObserver(m_collisionSubscription);
}

// Joining the vehicle comes ahead of the running checks, so collisions can be observed even before
// the challenge starts. The emitters use the multiplier and drift time left by the previous call,
// as both are renewed only at the end.
void DriftMechanic::Update(float dt) {
  // The bike gets its physics object after the play elements are made: its publisher is joined then.
  SubscribeToVehicle();
  if (m_poManouver == nullptr || m_bEnded || !m_bRunning || !m_bStarted) return;
  ChallengeMechanic::Update(dt);
  const Params* p = OwnParams();
  const Settings* s = OwnSettings();
  const CZL_PlayComponent* play = m_poPlayElement != nullptr ? m_poPlayElement->GetPlayComponent() : nullptr;
  const CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  if (p == nullptr || s == nullptr || play == nullptr) return;
  const float a = play->DistanceFromFinishLine;
  float nearest = kNoBarrelNear;
  const float c = s->MinOverprintIndicatorDistance;
  for (BarrelSet& set : m_Sets) {
    const bool wasActive = set.Active;
    bool entered = false, left = false;
    // With a set from 120 to 150 and a margin of 20, it switches on strictly between 100 and 170
    // and off strictly outside. Exactly on an edge it keeps its state, and it cannot enter and
    // leave in one call.
    if (!set.Active && set.MaxLapDistance + c > a && a > set.MinLapDistance - c) {
      set.Active = entered = true;
    } else if (set.Active && (a > set.MaxLapDistance + c || a < set.MinLapDistance - c)) {
      set.Active = false;
      left = true;
    }
    for (const Barrel& barrel : set.Barrels) {
      // Knocked-over barrels neither raise the multiplier nor receive events; OnCollision has
      // already switched them off.
      if (barrel.KnockedOver) continue;
      // Squared, so without a vehicle or wheels the distance reads as about 1000. That also caps
      // the distance of far-off barrels.
      float squared = 999999.0f;
      const KIV::GVector3 at = barrel.Position();
      if (vehicle != nullptr) {
        // Measured from the closest wheel, not from the middle of the bike.
        for (KIV::uint32 w = 0; w < vehicle->GetNumWheels(); ++w) {
          squared = std::min(squared, PointDistanceSquared(at, vehicle->GetWheel(w)->m_vPos));
        }
      }
      const float distance = std::sqrt(squared);
      // Barrels of inactive sets count too: activation governs markers and emitters, not the
      // multiplier.
      nearest = std::min(nearest, distance);
      if (entered) RaiseActivation(true, barrel.Identifier);
      if (left) RaiseActivation(false, barrel.Identifier);
      if (set.Active) {
        float intensity = p->MinParticleEmission;
        // The glow needs a drift under way as well as a multiplier above 0. With emissions from 10
        // to 50 and a reach ratio of 0.25, the intensity is 40 * 0.75 + 10 = 40.
        if (m_fDriftTimeRead > 0.0f && m_fModulation > 0.0f) {
          intensity = (p->MaxParticleEmission - p->MinParticleEmission) * (1.0f - ReachRatio(distance)) +
                      p->MinParticleEmission;
        }
        RaiseEmitters(barrel, intensity);
      } else if (wasActive) {
        // Sent once, in the call in which the set switches off, so that no emitter keeps its last
        // glow. Inactive sets send nothing after that.
        RaiseEmitters(barrel, p->MinParticleEmission);
      }
    }
  }
  // The maximum is scaled by closeness and added to the minimum. With a minimum of 1, a maximum of
  // 3 and a reach ratio of 0.25 the result is 3.25, and touching distance gives 4.
  m_fModulation = (1.0f - ReachRatio(nearest)) * s->MaxTargetMultiplier + s->MinTargetMultiplier;
  // With a minimum multiplier of 0 the manoeuvre is therefore inactive while every standing barrel
  // is out of reach.
  m_poManouver->SetActive(m_fModulation > 0.0f);
  m_poManouver->GetCounter().SetMultiplier(m_fModulation);
  // Another kind of manoeuvre reads as a drift time of 0, which holds the emitters at their
  // minimum.
  const auto* drift = dynamic_cast<const DriftManouver*>(m_poManouver);
  m_fDriftTimeRead = drift != nullptr ? drift->GetCurrentDriftTime() : 0.0f;
}

void DriftMechanic::OnCollision(const Physics::CollisionInfo& info) {
  if (m_bEnded || !m_bRunning || info.otherObject == nullptr) return;
  const Params* p = OwnParams();
  const CDeformableCollidableObj3d* object = info.otherObject->GetUserObject();
  if (p == nullptr || object == nullptr ||
      !MatchesCollisionBehaviour(info.otherObject->GetBehaviourMask(), p->TargetCollisionBehaviourType)) {
    return;
  }
  // A matching object that belongs to no set skips this block but still aborts the manoeuvre
  // below.
  if (Barrel* barrel = FindBarrel(TrackObjectIdentifier(*object))) {
    barrel->KnockedOver = true;
    RaiseActivation(false, barrel->Identifier);
    // Stays at 0 until Reset, because Update passes over knocked-over barrels.
    RaiseEmitters(*barrel, 0.0f);
  }
  // Touching a barrel, standing or not, spoils the drift.
  if (m_poManouver != nullptr) m_poManouver->Abort();
}

// Keeps the barrels and their sets and only restores their state, so a restart needs no rebuild.
// Emitters are started again at the minimum, including those a collision had set to 0.
void DriftMechanic::Reset() {
  ChallengeMechanic::Reset();
  const Params* p = OwnParams();
  for (BarrelSet& set : m_Sets) {
    for (Barrel& barrel : set.Barrels) {
      barrel.KnockedOver = false;
      if (p != nullptr && m_oStartParticlesEvent != nullptr) {
        for (int k = 0; k < barrel.Emitters.Count(); ++k) {
          StartParticleEffectParams params;
          params.m_oType = p->TargetCollisionBehaviourType;
          params.m_oIdentifier = barrel.Identifier + kEmitterStride * static_cast<KIV::uint64>(k);
          CopyDriftMatrix(barrel.Transformation, params.m_fTransformation);
          params.m_fIntesity = p->MinParticleEmission;
          m_oStartParticlesEvent->Fire(StartParticleEffectParams::GetMetadata(), &params);
        }
      }
      // Reads the set's flag, which is why it is cleared only after the loop over its barrels.
      if (set.Active) RaiseActivation(false, barrel.Identifier);
    }
    set.Active = false;
  }
  // Holds the emitters at their minimum in the next Update even though m_fModulation keeps its old
  // value until then.
  m_fDriftTimeRead = 0.0f;
  // Inactive until an Update has worked out a new multiplier.
  if (m_poManouver != nullptr) m_poManouver->SetActive(false);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* InitDriftObjectActivationParams::GetMetadata() {
  using T = InitDriftObjectActivationParams;
  // The 5 equals the number of Add calls, so a new field changes both. Each entry pairs a name
  // with an offset and size, which must come from the same member.
  return DescribeClass<T, 5>({"InitDriftObjectActivationParams"}, [](ClassProperties& p) {
    p.Add<GUInt64>("m_oIdentifier", offsetof(T, m_oIdentifier), sizeof(GUInt64));
    p.Add<GMatrix>("m_fTransformation", offsetof(T, m_fTransformation), sizeof(GMatrix));
    p.Add<GReal>("m_fRadius", offsetof(T, m_fRadius), sizeof(GReal));
    p.Add<GColor>("m_Color", offsetof(T, m_Color), sizeof(GColor));
    p.Add<GReal>("m_fHeightDifferenceToTrack", offsetof(T, m_fHeightDifferenceToTrack), sizeof(GReal));
  });
}

KIV::Metadata::Class* UpdateDriftObjectActivationParams::GetMetadata() {
  using T = UpdateDriftObjectActivationParams;
  return DescribeClass<T, 2>({"UpdateDriftObjectActivationParams"}, [](ClassProperties& p) {
    p.Add<GBool>("m_bActivate", offsetof(T, m_bActivate), sizeof(GBool));
    p.Add<GUInt64>("m_oIdentifier", offsetof(T, m_oIdentifier), sizeof(GUInt64));
  });
}

// The class has virtual functions and so is not standard layout. The language supports offsetof on
// such types only conditionally, hence the silenced warning around these functions.
KIV::Metadata::Class* DriftMechanic::Params::GetMetadata() {
  using P = DriftMechanic::Params;
  return DescribeClass<P, 6>(
      {"DriftMechanicParams", ChallengeMechanic::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<CObjectId>("TargetCollisionBehaviourType", offsetof(P, TargetCollisionBehaviourType), sizeof(CObjectId));
        p.Add<GVector3>("ParticleInnerSideOffset", offsetof(P, ParticleInnerSideOffset), sizeof(GVector3));
        p.Add<GVector3>("ParticleOuterSideOffset", offsetof(P, ParticleOuterSideOffset), sizeof(GVector3));
        p.Add<GReal>("MinParticleEmission", offsetof(P, MinParticleEmission), sizeof(GReal));
        p.Add<GReal>("MaxParticleEmission", offsetof(P, MaxParticleEmission), sizeof(GReal));
        p.Add<GColor>("BarrelActivationColor", offsetof(P, BarrelActivationColor), sizeof(GColor));
      });
}

KIV::Metadata::Class* DriftMechanic::Settings::GetMetadata() {
  using S = DriftMechanic::Settings;
  return DescribeClass<S, 5>(
      {"DriftMechanicSettings", ChallengeMechanic::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("MaxTargetDistance", offsetof(S, MaxTargetDistance), sizeof(GReal));
        p.Add<GReal>("MinOverprintIndicatorDistance", offsetof(S, MinOverprintIndicatorDistance), sizeof(GReal));
        p.Add<GReal>("MinTargetMultiplier", offsetof(S, MinTargetMultiplier), sizeof(GReal));
        p.Add<GReal>("MaxTargetMultiplier", offsetof(S, MaxTargetMultiplier), sizeof(GReal));
        p.Add<GReal>("SetRadiusThreshold", offsetof(S, SetRadiusThreshold), sizeof(GReal));
      });
}

KIV::Metadata::Class* DriftMechanic::GetMetadata() {
  using M = DriftMechanic;
  // Only the multiplier is described; the sets, the drift time and the subscriptions stay out of
  // the metadata. The member is private, which offsetof can reach here because the lambda sits
  // inside a member function.
  return DescribeClass<M, 1>({"DriftMechanic", ChallengeMechanic::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("m_fModulation", offsetof(M, m_fModulation), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop

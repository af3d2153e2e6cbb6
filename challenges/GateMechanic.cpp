/*
 * Groups the track's gate objects into sets, gives them types from a randomly drawn configuration
 * and turns the bike's contacts into score, braking or added race time. Init loads the
 * configuration and builds the sets if the track objects are already bound; the collidable
 * manager's initialized event builds them otherwise. From then on Update switches the sets near
 * the rider and runs down the cooldowns, while OnCollision scores and penalises. The two meet in
 * m_bSlowDownPending and the timers, which a contact sets and Update consumes. Reset clears that
 * state and draws again.
 */
#include "challenges/GateMechanic.h"

#include <algorithm>
#include <cstddef>

#include "challenges/ChallengePlayElement.h"
#include "challenges/TrackObjectRules.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/splines/SampledSpline.h"
#include "physics/world/Object.h"
#include "screens/common/CommonHelpers.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// The test in AddGate is inclusive, so two gates exactly 10 apart still share a set.
constexpr float kSameSetDistance = 10.0f;
// Floor for the scroll time, which Update divides by. With missing params or a time of 0, a step
// of 0.016 gives 0.016 / 0.00001 = 1600, so the scroll completes in its first scrolling step.
constexpr float kMinScrollTime = 0.00001f;

// Tolerates a null node, because the nodes stay null when there is no EventRegistry. An event
// without data passes null for both class and params; otherwise the class must describe the struct
// that params points to.
void GateFire(EventRegistry::EventNode* node, KIV::Metadata::Class* cls, void* params) {
  if (node != nullptr) node->Fire(cls, params);
}

// A pooled instance carries a texture offset in its per-instance data; a plain object keeps its
// texture.
void SetGateTextureOffset(CDeformableCollidableObj3d* object, const KIV::GVector2& uv) {
  if (object == nullptr || !object->IsInstanced()) return;
  const float values[2] = {uv.x, uv.y};
  object->SetUvShift(values);
  object->SetDirty(CDeformableCollidableObj3d::kUvShift);
}

}  // namespace

// A function-local static is built on the first call, so the id is ready however early another
// static object asks for it.
const CObjectId& GateMechanicConfig::StaticClassID() {
  static const CObjectId s_id("GateMechanicConfig");
  return s_id;
}
const CObjectId& GateMechanic::Params::StaticClassID() {
  static const CObjectId s_id("GateMechanicParams");
  return s_id;
}
const CObjectId& GateMechanic::Settings::StaticClassID() {
  static const CObjectId s_id("GateMechanicSettings");
  return s_id;
}
const CObjectId& GateMechanic::StaticClassID() {
  static const CObjectId s_id("GateMechanic");
  return s_id;
}

// The params type picks the mechanic, which makes this its factory. The new object has no gate
// sets yet and needs Init.
ChallengeMechanic* GateMechanic::Params::CreateMechanic() const { return MemNew<GateMechanic>(); }

// Binds the target only. Init makes the subscription, so an instance that was never initialised is
// not called by the event.
GateMechanic::GateMechanic() { m_initializedHandler.Bind(this, &GateMechanic::BuildGateSets); }

GateMechanic::~GateMechanic() {
  if (m_pGateConfig != nullptr) MemDelete(m_pGateConfig);
  m_pGateConfig = nullptr;
  m_HitPenaltyObjects.Free();
  m_GateSets.Free();
  m_initializedHandler.Leave();
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pGateTakenNode, nullptr);
    events->AssignNode(m_pGateMissedNode, nullptr);
    events->AssignNode(m_pGateSwitchedNode, nullptr);
  }
  m_objectSubscription.UnsubscribeAll();
  m_collisionSubscription.UnsubscribeAll();
}

// Compares the mask with the types in the settings, not with the drawn configuration, so the
// answer does not change from one draw to the next. Without settings nothing counts as a gate.
bool GateMechanic::IsGateObject(KIV::uint64 mask) const {
  const Settings* s = OwnSettings();
  if (s == nullptr) return false;
  for (const Gate& type : s->Types.Gates) {
    if (MatchesCollisionBehaviour(mask, type.CollisionBehaviour)) return true;
  }
  return false;
}

bool GateMechanic::IsPenaltyObject(KIV::uint64 mask) const {
  const Params* p = OwnParams();
  return p != nullptr && MatchesCollisionBehaviour(mask, p->PenaltyObjectType);
}

void GateMechanic::Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
                        ChallengePlayElement* playElement) {
  // The base comes first, since everything below works on its members m_poPlayElement, m_poParams
  // and m_poSettings.
  ChallengeMechanic::Init(params, settings, playElement);
  // Seconds of the high-resolution clock times a million: the clock's microseconds (the fixed clock
  // under a fixed step), low 32 bits kept.
  m_iRandomState = static_cast<KIV::int32>(static_cast<KIV::uint32>(static_cast<KIV::uint64>(GetTimeMicroseconds())));
  SubscribeToVehicle();
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    // Parameter metadata is attached only to a node that was obtained. The switched event carries
    // no data, so it gets none.
    if (events->AssignNode(m_pGateTakenNode, kGateTakenPath) != nullptr) {
      m_pGateTakenNode->SetParams(GateTakenParams::GetMetadata());
    }
    if (events->AssignNode(m_pGateMissedNode, kGateMissedPath) != nullptr) {
      m_pGateMissedNode->SetParams(GateMissedParams::GetMetadata());
    }
    events->AssignNode(m_pGateSwitchedNode, kGateSwitchedPath);
  }
  m_GateSets.Reserve(64);
  m_HitPenaltyObjects.Reserve(128);
  m_bSlowDownPending = false;
  // This class owns the configuration, so a repeated Init has to free the old one before the
  // pointer is overwritten.
  if (m_pGateConfig != nullptr) MemDelete(m_pGateConfig);
  m_pGateConfig = nullptr;
  const Settings* s = OwnSettings();
  if (s != nullptr && !s->GateConfig.IsEmpty()) {
    m_pGateConfig = MemNew<GateMechanicConfig>();
    XmlMetadataReader reader;
    // A null result means the read failed. The object is dropped, possibly half filled, so the
    // rest of the class only has to test m_pGateConfig for null.
    if (reader.ReadFile(s->GateConfig.c_str(), m_pGateConfig, GateMechanicConfig::GetMetadata()) == nullptr) {
      MemDelete(m_pGateConfig);
      m_pGateConfig = nullptr;
    }
  }
  // Leaving first keeps a repeated Init from subscribing on top of an earlier subscription.
  m_initializedHandler.Leave();
  m_initializedHandler.Subscribe(CollidableObjectManager::kInitializedEvent);
  // The race makes its play elements again after the track objects were bound: a mechanic made then
  // would wait for an event that has been raised already.
  if (const CollidableObjectManager* manager = FindTrackObjectManager()) {
    if (manager->GetBoundWorld() != nullptr) BuildGateSets();
  }
  // Comes last because it draws for the sets and from the configuration prepared above. If the
  // sets were built just now, this is their second draw, made on sets already sorted by the first.
  Reset();
}

// Runs from the initialized event or straight from Init. Clearing first makes repeated calls
// harmless: no gate is entered twice. Without a manager the sets stay empty.
void GateMechanic::BuildGateSets() {
  m_GateSets.Clear();
  if (CollidableObjectManager* manager = FindTrackObjectManager()) {
    KIV::CGrowableArray<CDeformableCollidableObj3d*> objects;
    CollectTrackObjects(*manager, objects);
    for (CDeformableCollidableObj3d* object : objects) {
      if (FindTrackObjectProperties(*object) != nullptr && IsGateObject(TrackObjectMask(*object))) AddGate(object);
    }
  }
  ApplyRandomGateConfig();
}

// Fills in a gate's place on the track and puts it into the first set that has a member close
// enough, or into a new set. Its type, texture offsets and braking flag stay at their defaults
// until ApplyRandomGateConfig assigns them.
void GateMechanic::AddGate(CDeformableCollidableObj3d* object) {
  GateInfo gate;
  gate.Object = object;
  gate.Identifier = TrackObjectIdentifier(*object);
  gate.Position = TrackObjectPosition(*object);
  const CZL_PlayComponent* play = m_poPlayElement != nullptr ? m_poPlayElement->GetPlayComponent() : nullptr;
  const CZL_SampledSpline* spline = play != nullptr ? play->GetMainSpline() : nullptr;
  // Without a play component, a spline or a sample, both distances keep their default of 0.
  if (const CZL_SplineInfo* sample = spline != nullptr ? spline->FindNearestSample(gate.Position) : nullptr) {
    gate.DistanceFromFinish = play->GetDistanceFromFinish(sample->EndDistance);
    gate.DistFromLeftBorder = PointDistance(gate.Position, sample->GetLeftPoint(*spline));
  }
  GateSet* target = nullptr;
  for (GateSet& set : m_GateSets) {
    for (const GateInfo& other : set.Gates) {
      // One near member is enough, so sets grow by chaining: gates at 0, 8 and 16 on a line share
      // a set, as 16 is within 10 of 8. Sets are not merged later, so order counts: 0, 16, 8
      // leaves 16 in a set of its own.
      if (PointDistance(other.Position, gate.Position) <= kSameSetDistance) {
        target = &set;
        break;
      }
    }
    if (target != nullptr) break;
  }
  if (target == nullptr) {
    m_GateSets.PushBack(GateSet());
    // The address is taken after the push, because growing the array may move its elements.
    target = &m_GateSets.Back();
  }
  KIV::CGrowableArray<GateInfo>& gates = target->Gates;
  // Grows by doubling from a minimum of 16: a full array of 16 reserves 32.
  if (gates.Count() == gates.Capacity()) gates.Reserve(std::max(2 * gates.Count(), 16));
  gates.PushBack(gate);
}

// Draws one configuration, puts every gate back to its start state and hands out types by set and
// gate index, then sorts. The indices refer to the order the arrays have on entry. Without a
// configuration it returns at once, leaving set distances and order as they were.
void GateMechanic::ApplyRandomGateConfig() {
  if (m_pGateConfig == nullptr) return;
  const auto& configs = m_pGateConfig->ConfigList.GateConfigs;
  const float r = Ran0Random::NextFloat(m_iRandomState);
  // Scaling by 0.9999 keeps the index below the count even for a draw of 1.0: with 4
  // configurations, 1.0 gives 3.9996 and so index 3, while 0.5 gives 1.9998 and so index 1.
  const float scaled = static_cast<float>(static_cast<double>(r) * 0.9999);
  const int index = static_cast<int>(scaled * static_cast<float>(configs.Count()));
  // Also catches an empty list, where index 0 is not below a count of 0.
  if (index < 0 || index >= configs.Count()) return;
  const GateMechanicConfig::GateConfig& config = configs[index];
  const Settings* s = OwnSettings();
  for (int i = 0; i < m_GateSets.Count(); ++i) {
    GateSet& set = m_GateSets[i];
    float sum = 0.0f;
    for (int j = 0; j < set.Gates.Count(); ++j) {
      GateInfo& gate = set.Gates[j];
      gate.CurrentUVLerp = 0.0f;
      gate.GateState = GATE_STATE_START;
      sum += gate.DistanceFromFinish;
      // A configuration may list fewer sets or gates than the track has. The reset and the sum
      // above come before this test, so an unlisted gate still starts afresh and counts in the
      // average; it just keeps the type it had.
      if (s == nullptr || i >= config.GateSets.Count() || j >= config.GateSets[i].GateInfo.Count()) continue;
      const CObjectId& key = config.GateSets[i].GateInfo[j].Type;
      for (const Gate& type : s->Types.Gates) {
        // The first type with a matching key wins. An unknown key changes nothing on the gate.
        if (type.Key != key) continue;
        gate.StartUV = type.StartUV;
        gate.EndUV = type.EndUV;
        gate.IsSlowDown = type.SlowDown;
        gate.Type = type.Key;
        SetGateTextureOffset(gate.Object, type.StartUV);
        break;
      }
    }
    // The set lies at the mean of its gates: 100 and 104 give 102. An empty set keeps 0 instead of
    // dividing by zero.
    set.DistanceFromFinish = set.Gates.IsEmpty() ? sum : sum / static_cast<float>(set.Gates.Count());
  }
  // The set met first along the lap (farthest from the finish) first; gates from the left border.
  std::stable_sort(m_GateSets.begin(), m_GateSets.end(),
                   [](const GateSet& a, const GateSet& b) { return a.DistanceFromFinish > b.DistanceFromFinish; });
  for (GateSet& set : m_GateSets) {
    std::stable_sort(set.Gates.begin(), set.Gates.end(),
                     [](const GateInfo& a, const GateInfo& b) { return a.DistFromLeftBorder < b.DistFromLeftBorder; });
  }
}

// Adds a force against the velocity, in proportion to speed and mass. With a factor of 2, a mass
// of 100 and 10 along x, the x force changes by 2 * -100 * 10 = -2000. It is added rather than
// assigned, so forces already gathered on the body remain.
void GateMechanic::ApplySlowDown() {
  const Settings* s = OwnSettings();
  CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  if (s == nullptr || vehicle == nullptr) return;
  CIReference& body = vehicle->m_reference;
  const float k = s->SlowDownFactor * -body.m_mass;
  body.m_force.x += k * body.m_linearVelocity.x;
  body.m_force.y += k * body.m_linearVelocity.y;
  body.m_force.z += k * body.m_linearVelocity.z;
}

void GateMechanic::SubscribeToVehicle() {
  CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  if (vehicle == nullptr) return;
  // Update calls this again and again, so the IsSubscribed tests are what keep each subscription
  // single.
  if (!m_objectSubscription.IsSubscribed()) vehicle->SubscribeObjectObserver(m_objectSubscription);
  if (!m_collisionSubscription.IsSubscribed()) vehicle->SubscribeCollisionsObserver(m_collisionSubscription);
}

void GateMechanic::Update(float dt) {
  // The bike gets its physics object after the play elements are made: its publisher is joined then.
  SubscribeToVehicle();
  if (m_bEnded || !m_bRunning) return;
  // Consumes the request left by OnCollision. The flag is cleared at once, so one contact brakes
  // in one update only and not for the whole cooldown.
  if (m_bSlowDownPending) {
    ApplySlowDown();
    m_bSlowDownPending = false;
  }
  ChallengeMechanic::Update(dt);
  m_touches.Age(dt);
  // Clamping to exactly 0 matters, since OnCollision compares the timers with 0.0f for equality. A
  // timer of 0.01 less a step of 0.016 must end at 0, not at -0.006.
  m_fPenaltyTimer = std::max(0.0f, m_fPenaltyTimer - dt);
  m_fSlowDownTimer = std::max(0.0f, m_fSlowDownTimer - dt);
  const Settings* s = OwnSettings();
  const Params* p = OwnParams();
  const CZL_PlayComponent* play = m_poPlayElement != nullptr ? m_poPlayElement->GetPlayComponent() : nullptr;
  if (s == nullptr || play == nullptr) return;
  const float d = play->DistanceFromFinishLine;
  const float scrollTime = std::max(p != nullptr ? p->GateTextureScrollSpeed : 0.0f, kMinScrollTime);
  for (GateSet& set : m_GateSets) {
    // The absolute value makes the range reach both ways: a set just behind the rider is as active
    // as one just ahead.
    const float a = std::fabs(d - set.DistanceFromFinish);
    bool switched = false;
    for (GateInfo& gate : set.Gates) {
      // The comparison is strict and uses the set's mean distance, so the gates of a set pass or
      // fail together. With an activation distance of 50, a set at 49.9 is active and one at 50 is
      // not. A scroll already begun pauses while the rider is out of range.
      if (!(s->ActivationDistance > a)) continue;
      // States only move forward here, from start through scrolling to end; a new draw brings them
      // back. The scroll itself begins with the next update.
      if (gate.GateState == GATE_STATE_START) {
        gate.GateState = GATE_STATE_SCROLLING;
        switched = true;
      } else if (gate.GateState == GATE_STATE_SCROLLING) {
        gate.CurrentUVLerp += dt / scrollTime;
        // Capping at 1 makes the last step land on EndUV, since u + (EndUV - u) * 1 is EndUV
        // whatever the current shift.
        if (gate.CurrentUVLerp >= 1.0f) {
          gate.CurrentUVLerp = 1.0f;
          gate.GateState = GATE_STATE_END;
        }
        if (gate.Object != nullptr) {
          const float* u = gate.Object->GetUvShift();
          const KIV::GVector2 uv{u[0] + (gate.EndUV.x - u[0]) * gate.CurrentUVLerp,
                                 u[1] + (gate.EndUV.y - u[1]) * gate.CurrentUVLerp};
          SetGateTextureOffset(gate.Object, uv);
        }
      }
    }
    // Raised after the inner loop, so a set of three gates sends one event and not three.
    if (switched) GateFire(m_pGateSwitchedNode, nullptr, nullptr);
  }
}

// The pointer leads into the set arrays, so it must not be kept across a rebuild or a new draw,
// which clear or sort them.
GateMechanic::GateInfo* GateMechanic::FindGate(KIV::uint64 identifier) {
  for (GateSet& set : m_GateSets) {
    for (GateInfo& gate : set.Gates) {
      if (gate.Identifier == identifier) return &gate;
    }
  }
  return nullptr;
}

// The race clock and the results of vehicle 0 hold separate times, so each gets the seconds. A 5
// second penalty takes a race time of 60 to 65 and a lap time of 20 to 25.
void GateMechanic::AddPenalty(float seconds) {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return;
  race->RaceTime += seconds;
  const CAbsVehicleData* first = race->GetVehicleData(0);
  if (first != nullptr && first->Results != nullptr) {
    first->Results->fLapTime += seconds;
    first->Results->fRaceTime += seconds;
  }
}

// Tests for gates first, so an object matching both a gate type and the penalty type is handled as
// a gate. Contacts outside a running challenge are dropped.
void GateMechanic::OnCollision(const Physics::CollisionInfo& info) {
  if (m_bEnded || !m_bRunning || info.otherObject == nullptr) return;
  const KIV::uint64 mask = info.otherObject->GetBehaviourMask();
  const Settings* s = OwnSettings();
  if (IsGateObject(mask)) {
    CDeformableCollidableObj3d* object = info.otherObject->GetUserObject();
    // A hidden gate cannot be taken, and returning before the touch latch means the contact leaves
    // no trace there.
    if (object == nullptr || !object->IsVisible()) return;
    const KIV::uint64 identifier = TrackObjectIdentifier(*object);
    GateInfo* gate = FindGate(identifier);
    if (gate == nullptr || s == nullptr) return;
    // A gate ridden through is taken once, however many steps the contact lasts.
    if (!m_touches.Touch(identifier)) return;
    float score = s->GateBonus;
    // A braking gate scores nothing but still counts as taken and raises the event with a score of
    // 0. The cooldown limits only the braking: with 2 seconds, a second such gate after 1 second
    // does not brake again.
    if (gate->IsSlowDown) {
      score = 0.0f;
      if (m_fSlowDownTimer == 0.0f) {
        m_bSlowDownPending = true;
        m_fSlowDownTimer = s->PenaltyCooldown;
      }
    }
    m_fScore += score;
    GateTakenParams taken{gate->IsSlowDown, score};
    GateFire(m_pGateTakenNode, GateTakenParams::GetMetadata(), &taken);
    StartParticleEffectParams particles;
    particles.m_oType = gate->Type;
    particles.m_oIdentifier = identifier;
    // Copies the matrix as 16 consecutive floats, starting at its first element.
    std::copy(&object->GetCurrentTransform().m[0][0], &object->GetCurrentTransform().m[0][0] + 16,
              particles.m_fTransformation);
    particles.m_fIntesity = 1.0f;
    GateFire(m_oStartParticlesEvent, StartParticleEffectParams::GetMetadata(), &particles);
    return;
  }
  if (!IsPenaltyObject(mask)) return;
  CDeformableCollidableObj3d* object = info.otherObject->GetUserObject();
  if (object == nullptr) return;
  const KIV::uint64 identifier = TrackObjectIdentifier(*object);
  if (!m_touches.Touch(identifier)) return;
  // A penalty needs an expired cooldown and an object not yet hit in this run. Miss penalties and
  // braking share the PenaltyCooldown length but run on separate timers.
  if (m_fPenaltyTimer == 0.0f && m_HitPenaltyObjects.Find(identifier) == nullptr && s != nullptr) {
    m_fPenaltyTimer = s->PenaltyCooldown;
    GateMissedParams missed{s->MissPenalty};
    GateFire(m_pGateMissedNode, GateMissedParams::GetMetadata(), &missed);
    AddPenalty(s->MissPenalty);
  }
  // Recorded even when no penalty was due. With a cooldown of 2 seconds, an object first touched 1
  // second after a penalty costs nothing, and stays free of charge until Reset clears the map.
  m_HitPenaltyObjects.InsertOrAssign(identifier, true);
}

void GateMechanic::Reset() {
  ChallengeMechanic::Reset();
  m_HitPenaltyObjects.Clear();
  m_touches.Clear();
  m_fPenaltyTimer = 0.0f;
  m_fSlowDownTimer = 0.0f;
  m_bSlowDownPending = false;
  // The random state is not seeded again here, so the draw carries on from the state left by the
  // one before.
  ApplyRandomGateConfig();
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* GateMechanicConfig::Gate::GetMetadata() {
  using G = GateMechanicConfig::Gate;
  // The template number matches the number of properties added in the lambda, here and in the
  // functions below, so change both together. The quoted names are the ones the XML reader works
  // with; renaming a member is harmless, renaming a string is not.
  return DescribeClass<G, 1>({"GateInfo"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Type", offsetof(G, Type), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* GateMechanicConfig::GateSet::GetMetadata() {
  using S = GateMechanicConfig::GateSet;
  return DescribeClass<S, 1>({"GateSet"}, [](ClassProperties& p) {
    p.AddArray<GateMechanicConfig::Gate>("GateInfo", offsetof(S, GateInfo), sizeof(S::GateInfo));
  });
}

KIV::Metadata::Class* GateMechanicConfig::GateConfig::GetMetadata() {
  using C = GateMechanicConfig::GateConfig;
  return DescribeClass<C, 1>({"GateConfig"}, [](ClassProperties& p) {
    p.AddArray<GateMechanicConfig::GateSet>("GateSet", offsetof(C, GateSets), sizeof(C::GateSets));
  });
}

KIV::Metadata::Class* GateMechanicConfig::GateConfigList::GetMetadata() {
  using L = GateMechanicConfig::GateConfigList;
  return DescribeClass<L, 1>({"GateConfigList"}, [](ClassProperties& p) {
    p.AddArray<GateMechanicConfig::GateConfig>("GateConfig", offsetof(L, GateConfigs), sizeof(L::GateConfigs));
  });
}

KIV::Metadata::Class* GateMechanicConfig::GetMetadata() {
  using C = GateMechanicConfig;
  return DescribeClass<C, 1>({"GateMechanicConfig", nullptr, StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GateMechanicConfig::GateConfigList>("GateConfigList", offsetof(C, ConfigList),
                                                                         sizeof(C::ConfigList));
                             });
}

KIV::Metadata::Class* GateMechanic::Gate::GetMetadata() {
  using G = GateMechanic::Gate;
  return DescribeClass<G, 5>({"Gate"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Key", offsetof(G, Key), sizeof(CObjectId));
    p.Add<CObjectId>("CollisionBehaviour", offsetof(G, CollisionBehaviour), sizeof(CObjectId));
    p.Add<GBool>("SlowDown", offsetof(G, SlowDown), sizeof(GBool));
    p.Add<GVector2>("StartUV", offsetof(G, StartUV), sizeof(GVector2));
    p.Add<GVector2>("EndUV", offsetof(G, EndUV), sizeof(GVector2));
  });
}

KIV::Metadata::Class* GateMechanic::GateTypes::GetMetadata() {
  using T = GateMechanic::GateTypes;
  return DescribeClass<T, 1>({"GateTypes"}, [](ClassProperties& p) {
    p.AddArray<GateMechanic::Gate>("Gate", offsetof(T, Gates), sizeof(T::Gates));
  });
}

KIV::Metadata::Class* GateMechanic::GateInfo::GetMetadata() {
  using G = GateMechanic::GateInfo;
  // Ten properties describe the gate's values. The Object pointer is left out.
  return DescribeClass<G, 10>({"GateMechanicGateInfo"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Type", offsetof(G, Type), sizeof(CObjectId));
    p.Add<GReal>("DistanceFromFinish", offsetof(G, DistanceFromFinish), sizeof(GReal));
    p.Add<GUInt64>("Identifier", offsetof(G, Identifier), sizeof(GUInt64));
    p.Add<GVector3>("Position", offsetof(G, Position), sizeof(GVector3));
    p.Add<GReal>("DistFromLeftBorder", offsetof(G, DistFromLeftBorder), sizeof(GReal));
    p.Add<GBool>("IsSlowDown", offsetof(G, IsSlowDown), sizeof(GBool));
    p.Add<GVector2>("StartUV", offsetof(G, StartUV), sizeof(GVector2));
    p.Add<GVector2>("EndUV", offsetof(G, EndUV), sizeof(GVector2));
    p.Add<GReal>("CurrentUVLerp", offsetof(G, CurrentUVLerp), sizeof(GReal));
    // Described as a plain integer, which fits because EGateState has int32 as its underlying
    // type.
    p.Add<GInt>("GateState", offsetof(G, GateState), sizeof(GInt));
  });
}

KIV::Metadata::Class* GateMechanic::GateSet::GetMetadata() {
  using S = GateMechanic::GateSet;
  return DescribeClass<S, 2>({"GateMechanicGateSet"}, [](ClassProperties& p) {
    p.AddArray<GateMechanic::GateInfo>("Gates", offsetof(S, Gates), sizeof(S::Gates));
    p.Add<GReal>("DistanceFromFinish", offsetof(S, DistanceFromFinish), sizeof(GReal));
  });
}

KIV::Metadata::Class* GateMechanic::GateTakenParams::GetMetadata() {
  using T = GateMechanic::GateTakenParams;
  return DescribeClass<T, 2>({"GateTakenParams"}, [](ClassProperties& p) {
    p.Add<GBool>("SlowDown", offsetof(T, SlowDown), sizeof(GBool));
    p.Add<GReal>("Score", offsetof(T, Score), sizeof(GReal));
  });
}

KIV::Metadata::Class* GateMechanic::GateMissedParams::GetMetadata() {
  using T = GateMechanic::GateMissedParams;
  return DescribeClass<T, 1>({"GateMissedParams"}, [](ClassProperties& p) {
    p.Add<GReal>("PenaltySeconds", offsetof(T, PenaltySeconds), sizeof(GReal));
  });
}

KIV::Metadata::Class* GateMechanic::Params::GetMetadata() {
  using P = GateMechanic::Params;
  // Naming the base metadata as parent links in the inherited properties, so only the ones added
  // by this class are listed and counted.
  return DescribeClass<P, 2>(
      {"GateMechanicParams", ChallengeMechanic::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<CObjectId>("PenaltyObjectType", offsetof(P, PenaltyObjectType), sizeof(CObjectId));
        p.Add<GReal>("GateTextureScrollSpeed", offsetof(P, GateTextureScrollSpeed), sizeof(GReal));
      });
}

KIV::Metadata::Class* GateMechanic::Settings::GetMetadata() {
  using S = GateMechanic::Settings;
  return DescribeClass<S, 7>(
      {"GateMechanicSettings", ChallengeMechanic::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GateMechanic::GateTypes>("GateTypes", offsetof(S, Types), sizeof(S::Types));
        p.Add<GReal>("SlowDownFactor", offsetof(S, SlowDownFactor), sizeof(GReal));
        p.Add<GReal>("ActivationDistance", offsetof(S, ActivationDistance), sizeof(GReal));
        p.Add<GReal>("GateBonus", offsetof(S, GateBonus), sizeof(GReal));
        p.Add<GReal>("MissPenalty", offsetof(S, MissPenalty), sizeof(GReal));
        p.Add<GReal>("PenaltyCooldown", offsetof(S, PenaltyCooldown), sizeof(GReal));
        p.Add<GString>("GateConfig", offsetof(S, GateConfig), sizeof(GString));
      });
}

KIV::Metadata::Class* GateMechanic::GetMetadata() {
  using M = GateMechanic;
  // Exposes the live timers, the configuration and the sets; random state, latch and hit map are
  // not described.
  return DescribeClass<M, 4>({"GateMechanic", ChallengeMechanic::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("PenaltyTimer", offsetof(M, m_fPenaltyTimer), sizeof(GReal));
                               p.Add<GReal>("SlowDownTimer", offsetof(M, m_fSlowDownTimer), sizeof(GReal));
                               p.Add<GateMechanicConfig*>("GateConfig", offsetof(M, m_pGateConfig),
                                                          sizeof(GateMechanicConfig*));
                               p.AddArray<GateMechanic::GateSet>("GateSets", offsetof(M, m_GateSets),
                                                                 sizeof(M::m_GateSets));
                             });
}

#pragma GCC diagnostic pop

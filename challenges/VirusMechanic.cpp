/*
 * Ties a scripted damage simulation to the race's events and to the kit objects on the track. Init
 * joins the notifiers, fetches the event nodes, checks the numbers, loads the script and finishes
 * with Reset. Update then advances the simulation and copies its total damage, firing a warning
 * event when the copy crosses the threshold. OnCollision hides a kit, remembers it and asks the
 * simulation for a repair; Reset shows the remembered kits again. Both stop working once the
 * challenge has ended or while it is not running.
 */
#include "challenges/VirusMechanic.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "challenges/ChallengePlayElement.h"
#include "challenges/TrackObjectRules.h"
#include "collidables/CollidableObjectManager.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/render/RenderObjects.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/world/Object.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

const KIV::LogContext& VirusLog() {
  static const KIV::LogContext log("/GAME/CHALLENGES/VIRUS");
  return log;
}

}  // namespace

const CObjectId& VirusMechanic::Params::StaticClassID() {
  static const CObjectId s_id("VirusMechanicParams");
  return s_id;
}
const CObjectId& VirusMechanic::Settings::StaticClassID() {
  static const CObjectId s_id("VirusMechanicSettings");
  return s_id;
}
const CObjectId& VirusMechanic::StaticClassID() {
  static const CObjectId s_id("VirusMechanic");
  return s_id;
}

ChallengeMechanic* VirusMechanic::Params::CreateMechanic() const { return MemNew<VirusMechanic>(); }

// One subscription has to serve several processors, so this is set before Subscribe first uses it.
VirusMechanic::VirusMechanic() { m_processorSubscription.SetMultiple(); }

VirusMechanic::~VirusMechanic() {
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pVirusTakenNode, nullptr);
    events->AssignNode(m_pWarningStartNode, nullptr);
    events->AssignNode(m_pWarningEndNode, nullptr);
    events->AssignNode(m_pRepairKitTakenNode, nullptr);
  }
  // The notifications stop before the arrays are freed, because the observer methods search and
  // extend those arrays.
  m_processorSubscription.UnsubscribeAll();
  m_collisionSubscription.UnsubscribeAll();
  m_ReportedKits.Free();
  m_TakenKits.Free();
}

// Nodes stay null when there is no event registry, and firing one then does nothing, so callers
// need no test of their own.
void VirusMechanic::Fire(EventRegistry::EventNode* node, KIV::Metadata::Class* cls, void* params) {
  if (node != nullptr) node->Fire(cls, params);
}

// Without parameters of this class nothing counts as a kit.
bool VirusMechanic::IsKitObject(KIV::uint64 mask) const {
  const Params* p = OwnParams();
  return p != nullptr && MatchesCollisionBehaviour(mask, p->CollisionBehaviour);
}

// Init and each Update call this; the IsSubscribed tests keep a repeat from joining twice.
void VirusMechanic::Subscribe() {
  CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  if (vehicle != nullptr && !m_collisionSubscription.IsSubscribed()) {
    vehicle->SubscribeObjectObserver(m_collisionSubscription);
  }
  // This return stands after the bike's part, so a bike that turns up later than the processors is
  // still joined.
  if (m_processorSubscription.IsSubscribed()) return;
  if (CollidableObjectManager* manager = FindTrackObjectManager()) {
    manager->SubscribeToNotifyingProcessors(m_processorSubscription);
  }
}

void VirusMechanic::Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
                         ChallengePlayElement* playElement) {
  // The base goes first because Subscribe and the OwnParams and OwnSettings casts read members of
  // the base.
  ChallengeMechanic::Init(params, settings, playElement);
  Subscribe();
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pVirusTakenNode, kVirusTakenPath);
    events->AssignNode(m_pWarningStartNode, kWarningStartPath);
    events->AssignNode(m_pWarningEndNode, kWarningEndPath);
    if (events->AssignNode(m_pRepairKitTakenNode, kRepairKitTakenPath) != nullptr) {
      m_pRepairKitTakenNode->SetParams(RepairKitTakenParams::GetMetadata());
    }
  }
  m_TakenKits.Reserve(64);
  m_ReportedKits.Reserve(64);
  m_error.clear();
  const Params* p = OwnParams();
  const Settings* s = OwnSettings();
  CZL_PhysicsComponent* vehicle = m_poPlayElement != nullptr ? m_poPlayElement->GetVehicle() : nullptr;
  CZL_PlayComponent* play = m_poPlayElement != nullptr ? m_poPlayElement->GetPlayComponent() : nullptr;
  CZL_BaseVehicle* owner = play != nullptr ? play->GetVehicle() : nullptr;
  // The play component's vehicle is preferred and the physics component's owner is the fallback.
  // If neither exists, or the damage component is of another type, damage stays null and is passed
  // on to the simulation as such.
  if (owner == nullptr && vehicle != nullptr) owner = vehicle->GetOwner();
  auto* damage = owner != nullptr ? dynamic_cast<DamageComponent*>(owner->GetDamageComponent()) : nullptr;
  const char* file = p != nullptr ? p->DamageSimulationFile.c_str() : "";
  // The order matters: the null test protects the branches that read p and s, and the script is
  // loaded only once these numbers have passed. The first refusal is the one kept in m_error.
  if (p == nullptr || s == nullptr) {
    m_error = "the virus challenge has no parameters or settings";
  } else if (!std::isfinite(p->DamageWarningThreshold)) {
    m_error = "the virus challenge's \"DamageWarningThreshold\" is not a finite number";
  } else if (!std::isfinite(s->RepairAmountFromKit) || s->RepairAmountFromKit < 0.0f) {
    m_error = "the virus challenge's \"RepairAmountFromKit\" is not a finite number of 0 or more";
  } else if (!m_Simulation.Load(file) || !m_Simulation.Init(damage, vehicle, s->TimeUntilDestroyed)) {
    m_error = m_Simulation.GetError();
  }
  if (!m_error.empty()) {
    // The race is ridden as a plain one: the challenge cannot stand without its script.
    // A refused script was said by the simulation already.
    if (m_error != m_Simulation.GetError()) VirusLog().Error("%s", m_error.c_str());
  } else {
    VirusLog().Info("the damage script \"%s\" breaks the bike in %.1f s", file, static_cast<double>(s->TimeUntilDestroyed));
  }
  TotalDamage = 0.0f;
  Reset();
}

void VirusMechanic::OnObjectAdded(Physics::Object* object) {
  if (object == nullptr || !IsKitObject(object->GetBehaviourMask())) return;
  // An object is listed once even if it is reported again, so erasing one entry in OnObjectRemoved
  // takes it out entirely.
  if (m_ReportedKits.Find(object) < 0) m_ReportedKits.PushBack(object);
}

void VirusMechanic::OnObjectRemoved(Physics::Object* object) {
  // No kit test is needed here: objects that were never listed, null included, are simply not
  // found.
  const int at = m_ReportedKits.Find(object);
  if (at >= 0) m_ReportedKits.EraseAt(at);
}

void VirusMechanic::Update(float dt) {
  // The bike and the collidable-object manager may come after the play elements.
  Subscribe();
  if (m_bEnded || !m_bRunning) return;
  ChallengeMechanic::Update(dt);
  if (!m_Simulation.IsReady()) return;
  m_Simulation.Update(dt);
  // Warnings fire on a crossing, not on a level. With a threshold of 0.75, going from 0.74 to 0.76
  // fires the start, staying at 0.80 fires nothing and dropping to 0.60 fires the end. A repair
  // made in OnCollision is noticed here at the next Update, since TotalDamage is written only here
  // and on reset.
  const float old = TotalDamage;
  TotalDamage = m_Simulation.GetTotalDamage();
  const Params* p = OwnParams();
  const float threshold = p != nullptr ? p->DamageWarningThreshold : kDefaultWarningThreshold;
  if (TotalDamage >= threshold && threshold > old) {
    Fire(m_pWarningStartNode);
  } else if (TotalDamage < threshold && old >= threshold) {
    Fire(m_pWarningEndNode);
  }
}

// Switches the kit's first piece and also the hidden flag of its 3D object and that object's
// direct children; deeper descendants are not visited. Reset undoes it with the same call and
// false.
void VirusMechanic::SetKitHidden(CDeformableCollidableObj3d& kit, bool hidden) {
  if (hidden) {
    kit.SetHidden(kit.GetFirstPiece());
  } else {
    kit.SetVisible(kit.GetFirstPiece());
  }
  KIV::CObject3d* object = kit.GetObject3d();
  if (object == nullptr) return;
  const auto mark = [hidden](KIV::CObject3d& o) {
    const KIV::uint32 flags = o.GetFlags();
    // Changes the hidden bit alone and keeps the object's other flags.
    o.SetFlags(hidden ? flags | KIV::CObject3d::kFlagHidden : flags & ~KIV::CObject3d::kFlagHidden);
  };
  mark(*object);
  for (int i = 0; i < object->GetChildCount(); ++i) {
    if (KIV::CObject3d* child = object->GetChildAt(i)) mark(*child);
  }
}

void VirusMechanic::Reset() {
  ChallengeMechanic::Reset();
  m_ReportedKits.Clear();
  Fire(m_pVirusTakenNode);
  m_Simulation.Reset();
  // The kits are shown before the list is cleared, as the list is the sole record of which ones
  // were hidden.
  for (CDeformableCollidableObj3d* kit : m_TakenKits) {
    if (kit != nullptr) SetKitHidden(*kit, false);
  }
  // Fired even if no warning was on. TotalDamage is set to 0 directly below, so Update would not
  // see the drop and could not end a running warning.
  Fire(m_pWarningEndNode);
  m_TakenKits.Clear();
  TotalDamage = 0.0f;
}

void VirusMechanic::OnLifeTimeEnd() {
  m_bEnded = true;
  // Update returns early once m_bEnded is set, so a warning still on has to be ended here.
  Fire(m_pWarningEndNode);
}

void VirusMechanic::OnCollision(const Physics::CollisionInfo& info) {
  if (m_bEnded || m_Simulation.IsFinished() || !m_bRunning || !m_Simulation.IsReady()) return;
  // Done for any contact that gets this far, before the kit test, so the simulation is in step
  // with the bike before a repair is worked out.
  m_Simulation.SyncFromVehicle();
  Physics::Object* other = info.otherObject;
  if (other == nullptr || !IsKitObject(other->GetBehaviourMask())) return;
  CDeformableCollidableObj3d* kit = other->GetUserObject();
  // A kit taken is hidden: the contacts of the steps after do not take it again.
  if (kit == nullptr || !kit->IsVisible()) return;
  SetKitHidden(*kit, true);
  // The visibility test above also keeps a kit from entering this list twice between resets.
  m_TakenKits.PushBack(kit);
  const Settings* s = OwnSettings();
  RepairKitTakenParams taken;
  // Reports what Repair returns, not what was asked for. The two differ in unit: a request of 0.25
  // of full damage corresponds to 250 thousandths in the event.
  taken.RepairAmount = m_Simulation.Repair(s != nullptr ? s->RepairAmountFromKit : 0.0f);
  // The parameters live on the stack, so a listener that needs them later must copy them.
  Fire(m_pRepairKitTakenNode, RepairKitTakenParams::GetMetadata(), &taken);
  StartParticleEffectParams particles;
  const Params* p = OwnParams();
  particles.m_oType = p != nullptr ? p->CollisionBehaviour : CObjectId();
  particles.m_oIdentifier = TrackObjectIdentifier(*kit);
  // Copies the 4 by 4 matrix as 16 consecutive floats. Both pointers must lie in the same matrix,
  // so GetCurrentTransform has to return a reference rather than a copy.
  std::copy(&kit->GetCurrentTransform().m[0][0], &kit->GetCurrentTransform().m[0][0] + 16, particles.m_fTransformation);
  particles.m_fIntesity = 1.0f;
  Fire(m_oStartParticlesEvent, StartParticleEffectParams::GetMetadata(), &particles);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* VirusMechanic::RepairKitTakenParams::GetMetadata() {
  using T = VirusMechanic::RepairKitTakenParams;
  // Event parameters are described by name alone, with no base class or class id, unlike the
  // configuration classes below.
  return DescribeClass<T, 1>({"RepairKitTakenParams"}, [](ClassProperties& p) {
    p.Add<GReal>("RepairAmount", offsetof(T, RepairAmount), sizeof(GReal));
  });
}

KIV::Metadata::Class* VirusMechanic::Params::GetMetadata() {
  using P = VirusMechanic::Params;
  // The 3 matches the number of properties added; a new field needs its own Add and a higher
  // count.
  return DescribeClass<P, 3>(
      {"VirusMechanicParams", ChallengeMechanic::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<CObjectId>("CollisionBehaviour", offsetof(P, CollisionBehaviour), sizeof(CObjectId));
        p.Add<GString>("DamageSimulationFile", offsetof(P, DamageSimulationFile), sizeof(GString));
        p.Add<GReal>("DamageWarningThreshold", offsetof(P, DamageWarningThreshold), sizeof(GReal));
      });
}

KIV::Metadata::Class* VirusMechanic::Settings::GetMetadata() {
  using S = VirusMechanic::Settings;
  return DescribeClass<S, 2>(
      {"VirusMechanicSettings", ChallengeMechanic::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("RepairAmountFromKit", offsetof(S, RepairAmountFromKit), sizeof(GReal));
        p.Add<GReal>("TimeUntilDestroyed", offsetof(S, TimeUntilDestroyed), sizeof(GReal));
      });
}

KIV::Metadata::Class* VirusMechanic::GetMetadata() {
  using M = VirusMechanic;
  // The simulation is described as a nested object inside the mechanic, so its offset is taken
  // from the private member; this works because GetMetadata belongs to the class.
  return DescribeClass<M, 2>({"VirusMechanic", ChallengeMechanic::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<DamageSimulation>("DamageSimulation", offsetof(M, m_Simulation),
                                                       sizeof(DamageSimulation));
                               p.Add<GReal>("TotalDamage", offsetof(M, TotalDamage), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop

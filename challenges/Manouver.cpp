/*
 * Gives every manoeuvre its common life cycle: setup, event subscriptions, scoring permission and
 * results. Init stores the params, settings and tracker, subscribes to registry events and to the
 * action counter, and looks up the results record. From then on point changes from the counter are
 * added to that record, while damage above a threshold aborts the action. Derived manoeuvres ask
 * CanScore before scoring and use the helpers here to read the vehicle's state or pay bonuses. At
 * the race's end the manoeuvre is closed first and its pending points are committed after that.
 */
#include "challenges/Manouver.h"

#include <cstddef>
#include <string>

#include "ai/AIComponent.h"
#include "challenges/CustomResultsLookup.h"
#include "challenges/ManouverTracker.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// Rewind and damage use one fixed path each. The respawn path ends in a slash because Init appends
// the vehicle's name to it.
constexpr const char* kRewindPath = "Race/Rewind";
constexpr const char* kDamagePath = "Race/Damage";
constexpr const char* kRespawnPath = "Race/Respawn/";

}  // namespace

// Turns x into a 0 to 1 rating between bad and good: 15 between 10 and 20 gives 0.5, and 25 gives
// 1. The minimum divisor avoids a division by zero. When good is not above bad, the scale is not
// reversed but shrinks to a step just above bad.
double Lerp01(double x, double bad, double good) {
  const double span = good - bad;
  const double divisor = span > 0.0001 ? span : 0.0001;
  const double t = (x - bad) / divisor;
  if (t < 0.0) return 0.0;
  if (t > 1.0) return 1.0;
  return t;
}

// Does not clamp t: Blend(10, 20, 0.25) is 12.5, but a t of 1.5 gives 25. A t taken from Lerp01
// keeps the result between the two ends.
double Blend(double bad, double good, double t) { return bad + (good - bad) * t; }

const CObjectId& Manouver::Params::StaticClassID() {
  static const CObjectId s_id("ManouverParams");
  return s_id;
}

const CObjectId& Manouver::Settings::StaticClassID() {
  static const CObjectId s_id("Settings");
  return s_id;
}

const CObjectId& Manouver::StaticClassID() {
  static const CObjectId s_id("Manouver");
  return s_id;
}

const ClassID& ManouverResults::GetStaticClassID() {
  // Taking the parent's address calls its getter first, so the parent id exists before this one
  // links to it.
  static const ClassID s_id("ManouverResults", &CustomVehicleResults::GetStaticClassID());
  return s_id;
}

// Binding only sets the targets; nothing is delivered until Init subscribes the handlers.
Manouver::Manouver() {
  m_activationHandler.Bind(this, &Manouver::HandleActivation);
  m_rewindHandler.Bind(this, &Manouver::HandleRewind);
  m_respawnHandler.Bind(this, &Manouver::HandleRespawn);
  m_damageHandler.Bind(this, &Manouver::HandleDamage);
  m_pointsHandler.Bind(this, &Manouver::HandlePoints);
  m_phaseHandler.Bind(this, &Manouver::HandlePhase);
}

Manouver::~Manouver() {
  // The registry handlers leave in their own destructors; leave here already so that no event reaches
  // a manoeuvre whose derived part is gone.
  m_activationHandler.Leave();
  m_rewindHandler.Leave();
  m_respawnHandler.Leave();
  m_damageHandler.Leave();
}

// This is the race's vehicle object, not the physics component returned by the tracker's own
// GetVehicle. IsOwnRaceNotification compares against it.
CZL_BaseVehicle* Manouver::GetVehicle() const { return m_pTracker != nullptr ? m_pTracker->GetRaceVehicle() : nullptr; }

// Params and settings are kept as plain pointers, so both must outlive their use here. Each of the
// three arguments may be null; the parts that depend on a missing one are skipped.
void Manouver::Init(const Params* params, const Settings* settings, ManouverTracker* tracker) {
  m_poParams = params;
  m_poSettings = settings;
  m_pTracker = tracker;
  m_bStarted = false;
  m_bEnded = false;
  m_bActive = true;
  if (settings != nullptr) m_oActionCounter.SetSettings(settings->CounterSettings);

  const std::string vehicleName = tracker != nullptr ? tracker->GetVehicleName() : "";
  // An empty path means no activation subscription at all. With AppendVehicleName, a path "X/Y"
  // and a vehicle named "bike" give "X/Y/bike", which keeps the events of different vehicles
  // apart.
  if (params != nullptr && !params->ActivationMessagePath.IsEmpty()) {
    std::string path = params->ActivationMessagePath.c_str();
    if (params->AppendVehicleName) path += "/" + vehicleName;
    m_activationHandler.Subscribe(path.c_str());
  }
  m_rewindHandler.Subscribe(kRewindPath);
  // Damage is the one subscription here that passes a parameter description, since OnDamage needs
  // the event's values.
  m_damageHandler.Subscribe(kDamagePath, DamageComponent::DamageEventParams::GetMetadata());
  m_respawnHandler.Subscribe((kRespawnPath + vehicleName).c_str());

  m_oActionCounter.SubscribePoints(&m_pointsHandler);
  m_oActionCounter.SubscribePhase(&m_phaseHandler);

  // Cleared first so that a repeated Init without a list or params does not go on writing to the
  // earlier record.
  m_pResults = nullptr;
  CustomVehicleResultsList* list = tracker != nullptr ? tracker->GetCustomResults() : nullptr;
  if (list != nullptr && params != nullptr) {
    // The record is looked up by the params' Id and may already exist with points in it, hence the
    // Reset after it.
    m_pResults = FindOrCreateManouverResults(*list, params->Id);
    if (m_pResults != nullptr) m_pResults->Reset();
  }
}

// Returns to the state before any scoring, but keeps m_bActive, the subscriptions and the pointers
// from Init, so no new Init is needed.
void Manouver::Reset() {
  m_bStarted = false;
  m_bEnded = false;
  m_oActionCounter.Reset();
  if (m_pResults != nullptr) m_pResults->Reset();
}

void Manouver::OnRaceEnd() {
  // Set before Commit, so CanScore already refuses new points while the pending ones are being
  // committed.
  m_bEnded = true;
  Commit();
}

// Looks for positive values only; a manoeuvre whose counters go negative has to override this.
bool Manouver::IsRunning() const {
  return m_oActionCounter.GetAccumulator() > 0.0f || m_oActionCounter.GetPotentialIncrement() > 0.0f;
}

void Manouver::OnDamage(const DamageComponent::DamageEventParams& params) {
  if (m_poSettings == nullptr) return;
  const float threshold = m_poSettings->DamageThreshold;
  // A threshold of -1 or lower switches the damage check off. Otherwise the comparison is strict:
  // with 0.3, a quote of 0.3 passes and 0.31 aborts, and with 0 any positive quote aborts.
  if (threshold > -1.0f && params.m_fDamageQuote > threshold) Abort();
}

void Manouver::OnPointsUpdate(const ActionCounter::PointsUpdateParams& params) {
  // DeltaPoints is a change, not a total, so it is added; a negative one lowers the result.
  // Without a record the change is not stored.
  if (m_pResults != nullptr) m_pResults->Points += params.DeltaPoints;
}

// The manoeuvre's own flags are checked before the tracker has its say. Without a tracker, only a
// replay blocks scoring.
bool Manouver::CanScore() {
  if (!m_bActive || m_bEnded) return false;
  if (m_pTracker == nullptr) return !ManouverTracker::IsRaceReplay();
  return m_pTracker->CanStart(*this);
}

// The notification code decides what argument points to, so it is checked before the cast: a
// checkpoint wraps the vehicle data, a finish passes it directly. Any other code, another race or
// another vehicle gives false.
bool Manouver::IsOwnRaceNotification(const IObject* source, int code, const void* argument) const {
  if (source == nullptr || source != GetCurrentRace() || argument == nullptr) return false;
  const CAbsVehicleData* data = nullptr;
  if (code == kNotifyCheckpoint) {
    data = static_cast<const CAbsRace::CheckpointNotification*>(argument)->data;
  } else if (code == kNotifyFinished) {
    data = static_cast<const CAbsVehicleData*>(argument);
  } else {
    return false;
  }
  // The null check on Vehicle matters because GetVehicle is null without a tracker, and two nulls
  // would otherwise count as a match.
  return data != nullptr && data->Vehicle != nullptr && data->Vehicle == GetVehicle();
}

bool Manouver::IsWrongWayRaised() const {
  const CZL_PlayComponent* play = m_pTracker != nullptr ? m_pTracker->GetPlayComponent() : nullptr;
  return play != nullptr && play->IsWrongWayRaised();
}

bool Manouver::IsReversing() const {
  const CZL_PhysicsComponent* vehicle = m_pTracker != nullptr ? m_pTracker->GetVehicle() : nullptr;
  // Goes by the selected gear alone, so a vehicle standing still in a negative gear counts as
  // reversing, and one rolling backwards in a forward gear does not.
  return vehicle != nullptr && vehicle->GetEngine().GetGear() < 0;
}

const CZL_AIComponent* Manouver::GetAIComponent() const {
  return m_pTracker != nullptr ? dynamic_cast<const CZL_AIComponent*>(m_pTracker->GetAIComponent()) : nullptr;
}

// Prefers the AI component's answer and falls back on the physics wheel count. No vehicle counts
// as off the ground.
bool Manouver::AreAllWheelsOffGround() const {
  if (const CZL_AIComponent* ai = GetAIComponent()) return ai->AreAllWheelsOffGround();
  const CZL_PhysicsComponent* vehicle = m_pTracker != nullptr ? m_pTracker->GetVehicle() : nullptr;
  return vehicle == nullptr || vehicle->CountWheelsOnGround() == 0;
}

// paths and nodes run in parallel and must both hold at least count entries. Without a registry
// the nodes are left as they were, which PayBonus copes with only if they are null.
void Manouver::DeclareBonusNodes(const char* const* paths, EventRegistry::EventNode** nodes, int count) {
  EventRegistry* events = EventRegistry::GetInstance();
  if (events == nullptr) return;
  for (int i = 0; i < count; ++i) {
    if (events->AssignNode(nodes[i], paths[i]) != nullptr) {
      nodes[i]->SetParams(ActionCounter::PointsUpdateParams::GetMetadata());
    }
  }
}

void Manouver::ReleaseBonusNodes(EventRegistry::EventNode** nodes, int count) {
  EventRegistry* events = EventRegistry::GetInstance();
  if (events == nullptr) return;
  // Uses the same call as DeclareBonusNodes with a null path, so it needs the same array and
  // count.
  for (int i = 0; i < count; ++i) events->AssignNode(nodes[i], nullptr);
}

// The points go to the counter whether or not there is a node; the event only tells listeners
// about them and adds nothing itself.
void Manouver::PayBonus(float bonus, EventRegistry::EventNode* node) {
  m_oActionCounter.AddPhasePoints(bonus, false);
  if (node == nullptr) return;
  ActionCounter::PointsUpdateParams params;
  params.DeltaPoints = bonus;
  // The parameters live on the stack, so a listener must copy what it needs and not keep the
  // pointer.
  node->Fire(ActionCounter::PointsUpdateParams::GetMetadata(), &params);
}

// --- results

CustomVehicleResults* ManouverResults::Clone() const { return MemNew<ManouverResults>(m_Id, m_uiWord, Points); }

ManouverResults* FindOrCreateManouverResults(CustomVehicleResultsList& list, const CObjectId& id) {
  // The last two arguments are the starting word and points of a newly made record, in the order
  // that Clone passes them.
  return FindOrCreateCustomResults<ManouverResults>(list, id, 0u, 0.0f);
}

// --- metadata

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Manouver::Params::GetMetadata() {
  using P = Manouver::Params;
  return DescribeClass<P, 8>({"ManouverParams", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                             [](ClassProperties& p) {
                               // Read through the virtual GetClassID, so a derived record reports
                               // its own id even when described by this base entry.
                               p.AddGetter<GUInt64, P>("ClassID", &P::GetClassID);
                               p.Add<CObjectId>("Id", offsetof(P, Id), sizeof(CObjectId));
                               p.Add<GBool>("RealTime", offsetof(P, RealTime), sizeof(GBool));
                               p.Add<GString>("ActivationMessagePath", offsetof(P, ActivationMessagePath),
                                              sizeof(GString));
                               p.Add<GBool>("AppendVehicleName", offsetof(P, AppendVehicleName), sizeof(GBool));
                               p.Add<GInt>("Priority", offsetof(P, Priority), sizeof(GInt));
                               p.Add<GBool>("IsSimultaneous", offsetof(P, IsSimultaneous), sizeof(GBool));
                               p.Add<GBool>("AbortPreviousManouver", offsetof(P, AbortPreviousManouver),
                                            sizeof(GBool));
                             });
}

KIV::Metadata::Class* Manouver::Settings::GetMetadata() {
  using S = Manouver::Settings;
  return DescribeClass<S, 4>({"ManouverSettings", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddGetter<GUInt64, S>("ClassID", &S::GetClassID);
                               p.Add<CObjectId>("Id", offsetof(S, Id), sizeof(CObjectId));
                               // The property name differs from the member name, so renaming
                               // CounterSettings leaves the described name unchanged.
                               p.Add<ActionCounterSettings>("ActionCounterSettings", offsetof(S, CounterSettings),
                                                            sizeof(ActionCounterSettings));
                               p.Add<GReal>("DamageThreshold", offsetof(S, DamageThreshold), sizeof(GReal));
                             });
}

KIV::Metadata::Class* Manouver::GetMetadata() {
  using M = Manouver;
  return DescribeClass<M, 5>({"Manouver", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                                            [](ClassProperties& p) {
                                              p.AddGetter<GUInt64, M>("ClassID", &M::GetClassID);
                                              p.Add<ActionCounter>("m_oActionCounter", offsetof(M, m_oActionCounter),
                                                                   sizeof(ActionCounter));
                                              // Params, settings and results are described as
                                              // pointers, so the size is that of the pointer and
                                              // not of the record behind it.
                                              p.Add<Manouver::Params*>("m_poParams", offsetof(M, m_poParams),
                                                                       sizeof(void*));
                                              p.Add<Manouver::Settings*>("m_poSettings", offsetof(M, m_poSettings),
                                                                         sizeof(void*));
                                              p.Add<ManouverResults*>("m_pResults", offsetof(M, m_pResults),
                                                                      sizeof(void*));
                                            });
}

KIV::Metadata::Class* ManouverResults::GetMetadata() {
  using R = ManouverResults;
  return DescribeClass<R, 1>({"ManouverResults", CustomVehicleResults::GetMetadata(),
                              GetStaticClassID().GetId().ToUInt64(), nullptr},
                             [](ClassProperties& p) { p.Add<GReal>("Points", offsetof(R, Points), sizeof(GReal)); });
}

#pragma GCC diagnostic pop

/*
 * Drives a challenge's start and finish gate particles, firing registry events that carry a
 * position on the main spline. Init resolves the manoeuvre and the three event nodes,
 * OnLifeTimeStart shows the start gate, Update shows the finish gate once the vehicle is near
 * enough, and Reset stops both. The two gate flags belong to the file, not to an object, so the
 * first mechanic to show a gate keeps the others from repeating it. Init or Reset on one mechanic
 * clears them for all.
 */
#include "challenges/ChallengeMechanic.h"

#include <cstddef>

#include "challenges/ChallengePlayElement.h"
#include "challenges/ManouverTracker.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/splines/SampledSpline.h"

namespace {

constexpr const char* kStartParticlesPath = "Race/Challenge/StartParticles";
constexpr const char* kUpdateParticlesPath = "Race/Challenge/UpdateParticles";
constexpr const char* kStopParticlesPath = "Race/Challenge/StopParticles";

// Shown once per run whatever the number of mechanics and vehicles.
bool g_bStartGateShown = false;
bool g_bFinishGateShown = false;

void ClearGateFlags() {
  g_bStartGateShown = false;
  g_bFinishGateShown = false;
}

}  // namespace

const CObjectId& ChallengeMechanic::Params::StaticClassID() {
  static const CObjectId s_id("ChallengeMechanicParams");
  return s_id;
}
const CObjectId& ChallengeMechanic::Settings::StaticClassID() {
  static const CObjectId s_id("ChallengeMechanicSettings");
  return s_id;
}
const CObjectId& ChallengeMechanic::StaticClassID() {
  static const CObjectId s_id("ChallengeMechanic");
  return s_id;
}

// No reference is kept here, so the caller takes over the new object.
ChallengeMechanic* ChallengeMechanic::Params::CreateMechanic() const { return MemNew<ChallengeMechanic>(); }

bool ChallengeMechanic::IsStartGateShown() { return g_bStartGateShown; }
bool ChallengeMechanic::IsFinishGateShown() { return g_bFinishGateShown; }

// Gives up the nodes assigned in Init; the check covers a registry that no longer exists when the
// mechanic is destroyed.
ChallengeMechanic::~ChallengeMechanic() {
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_oStartParticlesEvent, nullptr);
    events->AssignNode(m_oUpdateParticlesEvent, nullptr);
    events->AssignNode(m_oStopParticlesEvent, nullptr);
  }
}

// Keeps the params, settings and play element as plain pointers, so they must outlive the
// mechanic. Without a play element, tracker or params, m_poManouver stays null.
void ChallengeMechanic::Init(const Params* params, const Settings* settings, ChallengePlayElement* playElement) {
  m_poSettings = settings;
  m_poParams = params;
  m_poPlayElement = playElement;
  m_poManouver = nullptr;
  ManouverTracker* tracker = playElement != nullptr ? playElement->GetTracker() : nullptr;
  if (tracker != nullptr && params != nullptr) m_poManouver = tracker->FindManouver(params->ManouverID);
  ClearGateFlags();
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    // Parameter metadata is attached only when the node was obtained; ShowEffect and Reset test
    // their nodes for null for the same reason.
    if (events->AssignNode(m_oStartParticlesEvent, kStartParticlesPath) != nullptr) {
      m_oStartParticlesEvent->SetParams(StartParticleEffectParams::GetMetadata());
    }
    if (events->AssignNode(m_oUpdateParticlesEvent, kUpdateParticlesPath) != nullptr) {
      m_oUpdateParticlesEvent->SetParams(UpdateParticleEffectParams::GetMetadata());
    }
    if (events->AssignNode(m_oStopParticlesEvent, kStopParticlesPath) != nullptr) {
      // Stopping an effect uses the same record as updating it, so Reset must fire with this type
      // too.
      m_oStopParticlesEvent->SetParams(UpdateParticleEffectParams::GetMetadata());
    }
  }
}

void ChallengeMechanic::Reset() {
  m_fScore = 0.0f;
  m_bStarted = false;
  m_bEnded = false;
  m_bRunning = true;
  // Done before the early return below, so the gates can be shown again even when there is no stop
  // event.
  ClearGateFlags();
  if (m_oStopParticlesEvent == nullptr) return;
  const struct {
    const CObjectId& type;
    KIV::uint64 offset;
  } gates[] = {{ChallengeStartParticles, 1}, {ChallengeStartParticles, 2},
               {ChallengeFinishParticles, 1}, {ChallengeFinishParticles, 2}};
  // Stops all four effects whether or not they were started, as the flags do not record which
  // sides are running.
  for (const auto& gate : gates) {
    UpdateParticleEffectParams params;
    params.m_oType = gate.type;
    params.m_oIdentifier = gate.type.ToUInt64() + gate.offset;
    params.m_fIntesity = 0.0f;
    m_oStopParticlesEvent->Fire(UpdateParticleEffectParams::GetMetadata(), &params);
  }
}

// Does nothing without the start event. The identifier is what Reset later uses to stop this same
// effect.
void ChallengeMechanic::ShowEffect(const CObjectId& type, KIV::uint64 identifier, const float point[3]) {
  if (m_oStartParticlesEvent == nullptr) return;
  StartParticleEffectParams params;
  params.m_oType = type;
  params.m_oIdentifier = identifier;
  // Elements 12 to 14 take the position; the rest of the transformation keeps the record's
  // defaults.
  params.m_fTransformation[12] = point[0];
  params.m_fTransformation[13] = point[1];
  params.m_fTransformation[14] = point[2];
  params.m_fIntesity = 1.0f;
  m_oStartParticlesEvent->Fire(StartParticleEffectParams::GetMetadata(), &params);
}

// Places one effect at each edge of the track at the given distance. False means that no spline or
// sample was found and nothing was fired; callers bring the distance into the spline's range
// first.
bool ChallengeMechanic::ShowGate(const CObjectId& type, float distanceToEnd) {
  const CZL_PlayComponent* component = m_poPlayElement != nullptr ? m_poPlayElement->GetPlayComponent() : nullptr;
  const CZL_SampledSpline* spline = component != nullptr ? component->GetMainSpline() : nullptr;
  if (spline == nullptr) return false;
  const CZL_SplineInfo* sample = spline->GetSample(spline->GetSampleIndexAtDistance(distanceToEnd));
  if (sample == nullptr) return false;
  const KIV::GVector3 left = sample->GetLeftPoint(*spline);
  const KIV::GVector3 right = sample->GetRightPoint(*spline);
  const float leftPoint[3] = {left.x, left.y, left.z};
  const float rightPoint[3] = {right.x, right.y, right.z};
  // Adding 1 and 2 to the type's id keeps the two sides apart, so each can be stopped on its own.
  ShowEffect(type, type.ToUInt64() + 1, leftPoint);
  ShowEffect(type, type.ToUInt64() + 2, rightPoint);
  return true;
}

void ChallengeMechanic::OnLifeTimeStart() {
  // Set before the checks, so the mechanic counts as started even when another one has already
  // shown the gate.
  m_bStarted = true;
  if (g_bStartGateShown || m_poPlayElement == nullptr) return;
  const CZL_PlayComponent* component = m_poPlayElement->GetPlayComponent();
  const CZL_SampledSpline* spline = component != nullptr ? component->GetMainSpline() : nullptr;
  const CZL_SplineInfo* start = component != nullptr ? component->GetStartSample() : nullptr;
  const ChallengePlayElement::Params* params = m_poPlayElement->GetChallengeParams();
  // Returns without setting the flag, so a later start can still show the gate once the data is
  // there.
  if (start == nullptr || spline == nullptr || params == nullptr) return;
  const float length = spline->Length;
  // Wraps the position round the spline once. With a length of 1000, an EndDistance of 20 and an
  // offset of 50, d is -30 and becomes 970; an offset of more than a full length would need
  // further turns.
  float d = static_cast<float>(static_cast<double>(start->EndDistance) - params->StartParticleOffset);
  if (d < 0.0f) {
    d += length;
  } else if (d > length) {
    d -= length;
  }
  ShowGate(ChallengeStartParticles, d);
  // Set whatever ShowGate returns, so a failed lookup is not tried again in this run.
  g_bStartGateShown = true;
}

// Runs each tick but acts once per run, when the distance to the finish line drops below the
// trigger offset. The elapsed time is not used.
void ChallengeMechanic::Update(float) {
  if (g_bFinishGateShown || m_poPlayElement == nullptr) return;
  const CZL_PlayComponent* component = m_poPlayElement->GetPlayComponent();
  const ChallengePlayElement::Params* params = m_poPlayElement->GetChallengeParams();
  if (component == nullptr || params == nullptr) return;
  // At exactly the trigger offset the gate is not shown yet; the distance has to be smaller.
  if (!(params->FinishLineParticleTriggerOffset > component->DistanceFromFinishLine)) return;
  // Set before the spline is looked up, so a missing spline ends the attempts for this run.
  g_bFinishGateShown = true;
  const CZL_SampledSpline* spline = component->GetMainSpline();
  if (spline == nullptr) return;
  float d = static_cast<float>(static_cast<double>(component->FinishLineDistanceFromEnd) +
                               params->FinishLineParticleOffset);
  // A finish line at 990 with an offset of 25 gives 1015, which on a spline of 1000 becomes 15.
  if (d > spline->Length) d -= spline->Length;
  ShowGate(ChallengeFinishParticles, d);
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* StartParticleEffectParams::GetMetadata() {
  using P = StartParticleEffectParams;
  // The registered name differs from the C++ type's name, so a search for the struct name will not
  // find it in event data.
  return DescribeClass<P, 4>({"StartBarrelParticleEffectParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_oType", offsetof(P, m_oType), sizeof(CObjectId));
    p.Add<GUInt64>("m_oIdentifier", offsetof(P, m_oIdentifier), sizeof(GUInt64));
    // Described as GReal with the size of the whole array, so all the elements are covered by one
    // property.
    p.Add<GReal>("m_fTransformation", offsetof(P, m_fTransformation), sizeof(P::m_fTransformation));
    p.Add<GReal>("m_fIntesity", offsetof(P, m_fIntesity), sizeof(GReal));
  });
}

KIV::Metadata::Class* UpdateParticleEffectParams::GetMetadata() {
  using P = UpdateParticleEffectParams;
  // Only the identifier and the intensity are described; m_oType, which Reset also fills in, is
  // not listed.
  return DescribeClass<P, 2>({"UpdateBarrelParticleEffectParams"}, [](ClassProperties& p) {
    p.Add<GUInt64>("m_oIdentifier", offsetof(P, m_oIdentifier), sizeof(GUInt64));
    p.Add<GReal>("m_fIntesity", offsetof(P, m_fIntesity), sizeof(GReal));
  });
}

KIV::Metadata::Class* ChallengeMechanic::Params::GetMetadata() {
  using P = ChallengeMechanic::Params;
  // The last entry, "ClassID", is also the name of the getter property added below; the two
  // strings must stay the same.
  return DescribeClass<P, 3>({"ChallengeMechanicParams", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddGetter<GUInt64, P>("ClassID", &P::GetClassID);
                               p.Add<CObjectId>("Id", offsetof(P, Id), sizeof(CObjectId));
                               p.Add<CObjectId>("ManouverID", offsetof(P, ManouverID), sizeof(CObjectId));
                             });
}

KIV::Metadata::Class* ChallengeMechanic::Settings::GetMetadata() {
  using S = ChallengeMechanic::Settings;
  return DescribeClass<S, 2>({"ChallengeMechanicSettings", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddGetter<GUInt64, S>("ClassID", &S::GetClassID);
                               p.Add<CObjectId>("Id", offsetof(S, Id), sizeof(CObjectId));
                             });
}

KIV::Metadata::Class* ChallengeMechanic::GetMetadata() {
  using M = ChallengeMechanic;
  // Score, params and settings are described; the started, ended and running flags and the play
  // element are not.
  return DescribeClass<M, 4>({"ChallengeMechanic", nullptr, StaticClassID().ToUInt64(), "ClassID"},
                             [](ClassProperties& p) {
                               p.AddGetter<GUInt64, M>("ClassID", &M::GetClassID);
                               p.Add<GReal>("m_fScore", offsetof(M, m_fScore), sizeof(GReal));
                               p.Add<ChallengeMechanic::Params*>("m_poParams", offsetof(M, m_poParams), sizeof(void*));
                               p.Add<ChallengeMechanic::Settings*>("m_poSettings", offsetof(M, m_poSettings),
                                                                   sizeof(void*));
                             });
}

#pragma GCC diagnostic pop

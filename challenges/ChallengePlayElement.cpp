/*
 * Pairs each mechanic record with the settings of the same Id, runs the mechanics made from those
 * pairs and sums their scores into a results record that lives in the vehicle's results list, not
 * here. Init builds all of this and subscribes to the race's start and end events, which are then
 * passed to the mechanics and the manoeuvre tracker. The tracker and the results are borrowed
 * pointers and may be null, so the code checks them before use. The last part describes the
 * classes to the reflection system by member name and offset.
 */
#include "challenges/ChallengePlayElement.h"

#include <cstddef>

#include "challenges/CustomResultsLookup.h"
#include "challenges/ManouverTracker.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

namespace {

constexpr const char* kLifeTimeStartPath = "Race/LifeTime/Start";
constexpr const char* kLifeTimeEndPath = "Race/LifeTime/End";

}  // namespace

// --- results

const ClassID& ChallengeResults::GetStaticClassID() {
  static const ClassID s_id("ChallengeResults", &CustomVehicleResults::GetStaticClassID());
  return s_id;
}

const CObjectId& ChallengeResults::StaticResultsId() {
  static const CObjectId s_id("ChallengeResults");
  return s_id;
}

CustomVehicleResults* ChallengeResults::Clone() const { return MemNew<ChallengeResults>(m_Id, Points, Time); }

// --- settings and params

const CObjectId& ChallengePlayElementSettings::StaticClassID() {
  static const CObjectId s_id("ChallengePlayElementSettings");
  return s_id;
}

// Records in m_runTimeSettings are not deleted here; whoever fills that array keeps ownership of
// them.
ChallengePlayElementSettings::~ChallengePlayElementSettings() {
  for (ChallengeMechanic::Settings* settings : Mechanic) MemDelete(settings);
  Mechanic.Free();
}

// The first match wins and null entries are skipped. With the same Id in both arrays, the run-time
// record hides the one in "Mechanic".
const ChallengeMechanic::Settings* ChallengePlayElementSettings::Find(const CObjectId& id) const {
  for (const ChallengeMechanic::Settings* settings : m_runTimeSettings) {
    if (settings != nullptr && settings->Id == id) return settings;
  }
  for (const ChallengeMechanic::Settings* settings : Mechanic) {
    if (settings != nullptr && settings->Id == id) return settings;
  }
  return nullptr;
}

const CObjectId& ChallengePlayElement::Params::StaticClassID() {
  static const CObjectId s_id("ChallengeParams");
  return s_id;
}

// Init hands these records to the mechanics by pointer, so a mechanic that keeps its pointer must
// not outlive them.
ChallengePlayElement::Params::~Params() {
  for (ChallengeMechanic::Params* params : Mechanics) MemDelete(params);
  Mechanics.Free();
}

// --- element

const CObjectId& ChallengePlayElement::StaticClassID() {
  static const CObjectId s_id("ChallengePlayElement");
  return s_id;
}

// Bind only names the method to call; the paths are subscribed to in Init.
ChallengePlayElement::ChallengePlayElement() {
  m_lifeTimeStartHandler.Bind(this, &ChallengePlayElement::OnLifeTimeStart);
  m_lifeTimeEndHandler.Bind(this, &ChallengePlayElement::OnLifeTimeEnd);
}

// The handlers leave first, so that no start or end event can reach a mechanic that is already
// deleted.
ChallengePlayElement::~ChallengePlayElement() {
  m_lifeTimeStartHandler.Leave();
  m_lifeTimeEndHandler.Leave();
  for (ChallengeMechanic*& mechanic : m_mechanics) {
    MemDelete(mechanic);
    mechanic = nullptr;
  }
  m_mechanics.Free();
}

// Null when the element has no params or they are of another kind.
const ChallengePlayElement::Params* ChallengePlayElement::GetChallengeParams() const {
  return dynamic_cast<const Params*>(m_pParams);
}

void ChallengePlayElement::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                                const PlayElement::Settings* settings, const PlayElement::Params* params) {
  // The base Init comes first: GetChallengeParams reads m_pParams, which this method does not set
  // itself.
  PlayElement::Init(component, vehicle, ai, settings, params);
  const Params* own = GetChallengeParams();
  m_pTracker = nullptr;
  if (component != nullptr && own != nullptr) {
    // The tracker must already be findable in the component at this point. If it is missing or of
    // another class, m_pTracker stays null and the race start and end reach the mechanics only.
    m_pTracker = dynamic_cast<ManouverTracker*>(component->FindPlayElement(own->ManouverTrackerID));
  }
  // With settings of another kind no mechanic is made, and the score and time to beat keep the
  // values they had, 1000 by default.
  const auto* challengeSettings = dynamic_cast<const ChallengePlayElementSettings*>(settings);
  if (challengeSettings != nullptr) {
    m_fScoreToBeat = challengeSettings->ScoreToBeat;
    m_fTimeToBeat = challengeSettings->TimeToBeat;
    if (own != nullptr) {
      for (const ChallengeMechanic::Params* mechanicParams : own->Mechanics) {
        if (mechanicParams == nullptr) continue;
        const ChallengeMechanic::Settings* found = challengeSettings->Find(mechanicParams->Id);
        // A record without settings is left out. With records A, B and C and settings for A and C,
        // m_mechanics holds A then C, in the order of the records.
        if (found == nullptr) continue;
        ChallengeMechanic* mechanic = mechanicParams->CreateMechanic();
        if (mechanic == nullptr) continue;
        if (!m_mechanics.PushBack(mechanic)) {
          // The array did not take the mechanic, so nothing else would delete it.
          MemDelete(mechanic);
          continue;
        }
        // The tracker is already looked up here, so a mechanic can reach it through this element
        // during its own Init. m_pResults is set only after the loop.
        mechanic->Init(mechanicParams, found, this);
      }
    }
  }
  // Subscribed before the early return below, so an element without results still passes the start
  // and end on.
  m_lifeTimeStartHandler.Subscribe(kLifeTimeStartPath);
  m_lifeTimeEndHandler.Subscribe(kLifeTimeEndPath);

  m_pResults = nullptr;
  CAbsVehicleResults* results = component != nullptr ? component->GetResults() : nullptr;
  if (results == nullptr) return;
  m_pResults = FindOrCreateCustomResults<ChallengeResults>(results->m_CustomResults,
                                                          ChallengeResults::StaticResultsId(), 0.0f, 0.0f);
  // The record found may be one that already existed, so its old points and time are cleared.
  if (m_pResults != nullptr) m_pResults->Reset();
}

void ChallengePlayElement::Reset() {
  for (ChallengeMechanic* mechanic : m_mechanics) mechanic->Reset();
  if (m_pResults != nullptr) m_pResults->Reset();
}

// The sum is built anew each frame and overwrites Points, so a mechanic's score must be its
// running total and not the gain of the frame: scores of 120 and 30 give 150 however often this
// runs.
void ChallengePlayElement::Update(float dt, CZL_BaseVehicle* const*, int) {
  float sum = 0.0f;
  for (ChallengeMechanic* mechanic : m_mechanics) {
    mechanic->Update(dt);
    sum += mechanic->GetScore();
  }
  // Checked only after the loop, so the mechanics run even when there is nowhere to write the sum.
  if (m_pResults == nullptr) return;
  m_pResults->Points = sum;
  const CAbsVehicleResults* results = m_pPlayComponent != nullptr ? m_pPlayComponent->GetResults() : nullptr;
  if (results != nullptr) m_pResults->Time = results->fRaceTime;
}

// The mechanics hear the start before the tracker starts its manoeuvres; OnLifeTimeEnd keeps the
// same order.
void ChallengePlayElement::OnLifeTimeStart() {
  for (ChallengeMechanic* mechanic : m_mechanics) mechanic->OnLifeTimeStart();
  if (m_pTracker != nullptr) m_pTracker->StartAll();
}

void ChallengePlayElement::OnLifeTimeEnd() {
  for (ChallengeMechanic* mechanic : m_mechanics) mechanic->OnLifeTimeEnd();
  if (m_pTracker != nullptr) m_pTracker->EndAll();
}

// --- metadata

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ChallengeResults::GetMetadata() {
  using R = ChallengeResults;
  // The 2 equals the number of properties added below; the other descriptions in this unit follow
  // the same pattern.
  return DescribeClass<R, 2>(
      {"ChallengeResults", CustomVehicleResults::GetMetadata(), GetStaticClassID().GetId().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("Points", offsetof(R, Points), sizeof(GReal));
        p.Add<GReal>("Time", offsetof(R, Time), sizeof(GReal));
      });
}

KIV::Metadata::Class* ChallengePlayElementSettings::GetMetadata() {
  using S = ChallengePlayElementSettings;
  return DescribeClass<S, 3>(
      {"ChallengePlayElementSettings", PlayElement::Settings::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("ScoreToBeat", offsetof(S, ScoreToBeat), sizeof(GReal));
        p.Add<GReal>("TimeToBeat", offsetof(S, TimeToBeat), sizeof(GReal));
        p.AddArray<ChallengeMechanic::Settings*>("Mechanic", offsetof(S, Mechanic), sizeof(S::Mechanic))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
      });
}

KIV::Metadata::Class* ChallengePlayElement::Params::GetMetadata() {
  using P = ChallengePlayElement::Params;
  // The name given here differs from the "ChallengeParams" that StaticClassID is built from, so
  // the two cannot stand in for each other in a lookup.
  return DescribeClass<P, 5>(
      {"ChallengePlayElementParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<CObjectId>("ManouverTrackerID", offsetof(P, ManouverTrackerID), sizeof(CObjectId));
        p.AddArray<ChallengeMechanic::Params*>("Mechanics", offsetof(P, Mechanics), sizeof(P::Mechanics))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
        p.Add<GReal>("StartParticleOffset", offsetof(P, StartParticleOffset), sizeof(GReal));
        p.Add<GReal>("FinishLineParticleTriggerOffset", offsetof(P, FinishLineParticleTriggerOffset), sizeof(GReal));
        p.Add<GReal>("FinishLineParticleOffset", offsetof(P, FinishLineParticleOffset), sizeof(GReal));
      });
}

KIV::Metadata::Class* ChallengePlayElement::GetMetadata() {
  using E = ChallengePlayElement;
  return DescribeClass<E, 4>(
      {"ChallengePlayElement", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.AddArray<ChallengeMechanic*>("m_mechanics", offsetof(E, m_mechanics), sizeof(E::m_mechanics));
        p.Add<GReal>("m_fScoreToBeat", offsetof(E, m_fScoreToBeat), sizeof(GReal));
        p.Add<GReal>("m_fTimeToBeat", offsetof(E, m_fTimeToBeat), sizeof(GReal));
        p.Add<ChallengeResults*>("m_pResults", offsetof(E, m_pResults), sizeof(void*));
      });
}

#pragma GCC diagnostic pop

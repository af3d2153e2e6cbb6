/*
 * Scores the rider against an animated ghost whose speed follows the sectors of a configuration
 * file. Init loads that file, finds the opponent and preview animators and listens to the race
 * state machine, unless the race plays a recorded ghost. Reset shows the preview, a named race
 * state swaps it for the opponent, and OnLifeTimeStart sets the opponent going. Update then
 * adjusts its speed by sector, compares both progress fractions, adds to the score and reports
 * changes of the lead. OnLifeTimeEnd adds the winner's bonus.
 */
#include "challenges/GhostMechanic.h"

#include <cstddef>

#include "challenges/ChallengePlayElement.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/raceelements/ChallengeRaceElements.h"
#include "gamelib/world/GameWorld.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/render/RenderObjects.h"

namespace {

constexpr const char* kPlayerFirstPath = "Race/Challenge/Ghost/PlayerFirst";
constexpr const char* kGhostFirstPath = "Race/Challenge/Ghost/GhostFirst";

// Floor for divisors: zero, negative and NaN inputs all come out as 0.0001, since the comparison
// fails for each.
float AtLeastTiny(float x) { return x > 0.0001f ? x : 0.0001f; }

// Gives null while there is no race or world, so the callers test the animators before each use.
// They are looked up, not owned, and the destructor leaves them alone.
KIV::CAnimator* FindAnimator(const CObjectId& id) {
  CAbsRace* race = GetCurrentRace();
  CGameWorld* world = race != nullptr ? race->GetWorld() : nullptr;
  return world != nullptr ? world->GetAnimators().Find(id.ToUInt64()) : nullptr;
}

}  // namespace

const CObjectId& GhostMechanicConfig::StaticClassID() {
  static const CObjectId s_id("GhostMechanicConfig");
  return s_id;
}
const CObjectId& GhostMechanic::Params::StaticClassID() {
  static const CObjectId s_id("GhostMechanicParams");
  return s_id;
}
const CObjectId& GhostMechanic::Settings::StaticClassID() {
  static const CObjectId s_id("GhostMechanicSettings");
  return s_id;
}
const CObjectId& GhostMechanic::StaticClassID() {
  static const CObjectId s_id("GhostMechanic");
  return s_id;
}

ChallengeMechanic* GhostMechanic::Params::CreateMechanic() const { return MemNew<GhostMechanic>(); }

GhostMechanic::GhostMechanic() { m_stateHandler.Bind(this, &GhostMechanic::OnRaceStateChanged); }

GhostMechanic::~GhostMechanic() {
  // The state machine holds a pointer to m_stateHandler, a member of this object, which would
  // dangle if it stayed registered.
  if (m_pFsm != nullptr) m_pFsm->RemoveListener(&m_stateHandler);
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pPlayerFirstNode, nullptr);
    events->AssignNode(m_pGhostFirstNode, nullptr);
  }
  if (m_pGhostConfig != nullptr) MemDelete(m_pGhostConfig);
}

// The cast yields null both for no race and for a race that is not a CRace, so either one counts
// as having no recorded ghost.
bool GhostMechanic::RacePlaysRecordedGhost() {
  const auto* race = dynamic_cast<const CRace*>(GetCurrentRace());
  return race != nullptr && race->GetGhostPlayer() != nullptr;
}

void GhostMechanic::Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
                         ChallengePlayElement* playElement) {
  ChallengeMechanic::Init(params, settings, playElement);
  const Settings* s = OwnSettings();
  if (s != nullptr) m_ActionCounter.SetSettings(s->CounterSettings);
  m_bLastPlayerFirst = false;
  // With a recorded ghost this whole block is skipped: no configuration is read, no animator is
  // looked up and no state listener is added.
  if (s != nullptr && !RacePlaysRecordedGhost()) {
    if (m_pGhostConfig != nullptr) MemDelete(m_pGhostConfig);
    m_pGhostConfig = MemNew<GhostMechanicConfig>();
    XmlMetadataReader reader;
    if (m_pGhostConfig != nullptr && (s->GhostConfig.IsEmpty() ||
                                      reader.ReadFile(s->GhostConfig.c_str(), m_pGhostConfig,
                                                      GhostMechanicConfig::GetMetadata()) == nullptr)) {
      // Unreadable: no sectors and default speeds of 0.
      MemDelete(m_pGhostConfig);
      m_pGhostConfig = nullptr;
    }
    m_pOpponent = FindAnimator(s->OpponentObjectId);
    m_pPreview = FindAnimator(s->PreviewOpponentObjectId);
    CAbsRace* race = GetCurrentRace();
    // Leaving the former state machine first keeps a repeated Init from being registered twice or
    // staying on an old race's machine.
    if (m_pFsm != nullptr) m_pFsm->RemoveListener(&m_stateHandler);
    m_pFsm = race != nullptr ? race->GetRaceFsm() : nullptr;
    if (m_pFsm != nullptr) m_pFsm->AddListener(&m_stateHandler);
  }
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->AssignNode(m_pPlayerFirstNode, kPlayerFirstPath);
    events->AssignNode(m_pGhostFirstNode, kGhostFirstPath);
  }
  // Has to follow the lookups above, since it hides, shows and starts the animators and reads the
  // preview speed from the configuration.
  Reset();
}

void GhostMechanic::Reset() {
  ChallengeMechanic::Reset();
  m_ActionCounter.Reset();
  // -1 stands for the time before the first sector, so that Update's i + 1 looks at sector 0 next.
  m_iCurrentSector = -1;
  m_fSectorTimer = 0.0f;
  m_fCurrentGhostSpeed = 0.0f;
  m_bLastSectorLeft = false;
  if (m_pOpponent != nullptr) {
    m_pOpponent->SetTargetsHidden(true);
    m_pOpponent->Stop();
  }
  if (m_pPreview != nullptr) {
    m_pPreview->SetTargetsHidden(false);
    m_pPreview->Stop();
    m_pPreview->Play(true);
    // Without a configuration the speed is 0.
    m_pPreview->SetPlaybackSpeed(m_pGhostConfig != nullptr ? m_pGhostConfig->TrackPreviewGhostSpeed : 0.0f);
  }
}

// Swaps the preview for the opponent when the race enters the state named in the params; other
// states are ignored. The opponent is visible but stopped from here until OnLifeTimeStart plays
// it.
void GhostMechanic::OnRaceStateChanged(RaceFsm::EventParams& event) {
  const auto* params = dynamic_cast<const Params*>(m_poParams);
  if (params == nullptr || event.newState == nullptr || event.newState->GetName() != params->ResetRaceStateName) return;
  if (m_pPreview != nullptr) {
    m_pPreview->SetTargetsHidden(true);
    m_pPreview->Stop();
  }
  if (m_pOpponent != nullptr) {
    m_pOpponent->SetTargetsHidden(false);
    m_pOpponent->Stop();
  }
}

// The speed is remembered even when there is no animator to receive it.
void GhostMechanic::SetGhostSpeed(float speed) {
  if (m_pOpponent != nullptr) m_pOpponent->SetPlaybackSpeed(speed);
  m_fCurrentGhostSpeed = speed;
}

void GhostMechanic::Raise(EventRegistry::EventNode* node) {
  if (node != nullptr) node->Fire(nullptr, nullptr);
}

void GhostMechanic::OnLifeTimeStart() {
  ChallengeMechanic::OnLifeTimeStart();
  if (m_pOpponent != nullptr) {
    SetGhostSpeed(m_pGhostConfig != nullptr ? m_pGhostConfig->GhostDefaultSpeed : 0.0f);
    m_pOpponent->Play(false);
  }
  // Raised without a comparison, because the ghost counts as first at the start. Clearing the flag
  // below matches that, so Update reports the next change and not the same lead again.
  Raise(m_pGhostFirstNode);
  m_bLastPlayerFirst = false;
}

// Fraction of the way from the start position to the finish: starting 800 out with 200 left gives
// 1 - 200 / 800 = 0.75. It is negative if the rider is farther out than at the start.
float GhostMechanic::GetPlayerProgress() const {
  const CZL_PlayComponent* play = m_poPlayElement != nullptr ? m_poPlayElement->GetPlayComponent() : nullptr;
  if (play == nullptr) return 0.0f;
  return 1.0f - play->DistanceFromFinishLine / AtLeastTiny(play->StartPosDistanceFromFinish);
}

// The ghost's play time over the end of the last sector, so 45 of 60 gives 0.75, comparable with
// the rider's fraction. This relies on the last listed sector also ending last. Without opponent,
// configuration or sectors it is 0.
float GhostMechanic::GetOpponentProgress() const {
  if (RacePlaysRecordedGhost() || m_pOpponent == nullptr || m_pGhostConfig == nullptr) return 0.0f;
  const auto& sectors = m_pGhostConfig->SectorList.Sectors;
  if (sectors.IsEmpty()) return 0.0f;
  return m_pOpponent->GetCurrentPlayTime() / AtLeastTiny(sectors[sectors.Count() - 1].End);
}

// The comparison is strict, so a tie, such as 0 against 0 at the start, goes to the ghost.
bool GhostMechanic::IsPlayerFirst() const { return GetOpponentProgress() < GetPlayerProgress(); }

void GhostMechanic::Update(float dt) {
  if (m_bEnded || !m_bRunning) return;
  ChallengeMechanic::Update(dt);
  if (!m_bStarted) return;
  if (m_pOpponent != nullptr && m_pGhostConfig != nullptr) {
    const auto& sectors = m_pGhostConfig->SectorList.Sectors;
    const int count = sectors.Count();
    m_fSectorTimer += dt;
    const float t = RacePlaysRecordedGhost() ? 0.0f : m_pOpponent->GetCurrentPlayTime();
    const int i = m_iCurrentSector;
    // Past the end of a sector the ghost returns to the default speed. In a gap between sectors
    // this repeats on each update with the same value; after the last sector the flag stops it.
    if (i >= 0 && i < count && !m_bLastSectorLeft && t >= sectors[i].End) {
      if (i == count - 1) m_bLastSectorLeft = true;
      SetGhostSpeed(m_pGhostConfig->GhostDefaultSpeed);
    }
    // Must come after the test above. Where one sector ends as the next begins, both run in the
    // same update and the sector speed has to win over the default. At most one sector is entered
    // per update; if play time has passed several starts, the following updates catch up.
    if (i + 1 < count && t >= sectors[i + 1].Start) {
      const auto& next = sectors[i + 1];
      m_fSectorTimer = 0.0f;
      m_iCurrentSector = i + 1;
      // Sector bounds are in the animation's play time, Time is how long the ghost should take. A
      // sector from 10 to 25 with a Time of 10 plays at 15 / 10 = 1.5.
      SetGhostSpeed((next.End - next.Start) / AtLeastTiny(next.Time));
    }
  }
  const bool ahead = IsPlayerFirst();
  m_ActionCounter.Update(ahead, dt, 1.0f, true);
  // Runs on every update once started, so the score builds up during the run. The sum is formed in
  // double and rounded when stored.
  m_fScore = static_cast<float>(static_cast<double>(m_fScore) + m_ActionCounter.CommitPotential(1.0f));
  // Events mark a change of lead only. The flag is updated after both tests, so they compare
  // against the previous update and at most one fires.
  if (!m_bLastPlayerFirst && ahead) Raise(m_pPlayerFirstNode);
  if (m_bLastPlayerFirst && !ahead) Raise(m_pGhostFirstNode);
  m_bLastPlayerFirst = ahead;
}

void GhostMechanic::OnLifeTimeEnd() {
  // Set before the early returns below, so Update stops even when no bonus is considered.
  m_bEnded = true;
  const ChallengeRaceElement* element = ChallengeRaceElement::FindInCurrentState(GetCurrentRace());
  const Settings* s = OwnSettings();
  // A run that timed out earns no bonus, whoever leads.
  if (s == nullptr || element == nullptr || element->IsTimedOut()) return;
  if (IsPlayerFirst()) m_fScore = static_cast<float>(static_cast<double>(m_fScore) + s->WinnerBonus);
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* GhostMechanicConfig::GhostSector::GetMetadata() {
  using S = GhostMechanicConfig::GhostSector;
  // As with the gate records, the template number equals the properties added, and the strings are
  // the names the configuration reader works with.
  return DescribeClass<S, 3>({"GhostSector"}, [](ClassProperties& p) {
    p.Add<GReal>("Start", offsetof(S, Start), sizeof(GReal));
    p.Add<GReal>("End", offsetof(S, End), sizeof(GReal));
    p.Add<GReal>("Time", offsetof(S, Time), sizeof(GReal));
  });
}

KIV::Metadata::Class* GhostMechanicConfig::GhostSectorList::GetMetadata() {
  using L = GhostMechanicConfig::GhostSectorList;
  return DescribeClass<L, 1>({"GhostSectorList"}, [](ClassProperties& p) {
    p.AddArray<GhostMechanicConfig::GhostSector>("GhostSector", offsetof(L, Sectors), sizeof(L::Sectors));
  });
}

KIV::Metadata::Class* GhostMechanicConfig::GetMetadata() {
  using C = GhostMechanicConfig;
  return DescribeClass<C, 4>({"GhostMechanicConfig", nullptr, StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GhostMechanicConfig::GhostSectorList>("GhostSectorList",
                                                                           offsetof(C, SectorList),
                                                                           sizeof(C::SectorList));
                               p.Add<GReal>("GhostDefaultSpeed", offsetof(C, GhostDefaultSpeed), sizeof(GReal));
                               p.Add<GReal>("TrackPreviewGhostSpeed", offsetof(C, TrackPreviewGhostSpeed),
                                            sizeof(GReal));
                               p.Add<GReal>("SpeedAlignmentTime", offsetof(C, SpeedAlignmentTime), sizeof(GReal));
                             });
}

KIV::Metadata::Class* GhostMechanic::Params::GetMetadata() {
  using P = GhostMechanic::Params;
  return DescribeClass<P, 1>(
      {"GhostMechanicParams", ChallengeMechanic::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<CObjectId>("ResetRaceStateName", offsetof(P, ResetRaceStateName), sizeof(CObjectId));
      });
}

KIV::Metadata::Class* GhostMechanic::Settings::GetMetadata() {
  using S = GhostMechanic::Settings;
  return DescribeClass<S, 5>({"GhostMechanicMechanicSettings", ChallengeMechanic::Settings::GetMetadata(),
                              StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("WinnerBonus", offsetof(S, WinnerBonus), sizeof(GReal));
                               // The counter's settings are a nested record inside these settings;
                               // Init passes them on to the action counter.
                               p.Add<ActionCounterSettings>("ActionCounterSettings", offsetof(S, CounterSettings),
                                                            sizeof(ActionCounterSettings));
                               p.Add<CObjectId>("OpponentObjectId", offsetof(S, OpponentObjectId), sizeof(CObjectId));
                               p.Add<CObjectId>("PreviewOpponentObjectId", offsetof(S, PreviewOpponentObjectId),
                                                sizeof(CObjectId));
                               p.Add<GString>("GhostConfig", offsetof(S, GhostConfig), sizeof(GString));
                             });
}

KIV::Metadata::Class* GhostMechanic::GetMetadata() {
  using M = GhostMechanic;
  // Exposes the counter, the configuration and the current speed. The sector index and the lead
  // flag are not described.
  return DescribeClass<M, 3>(
      {"GhostMechanic", ChallengeMechanic::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<ActionCounter>("m_ActionCounter", offsetof(M, m_ActionCounter), sizeof(ActionCounter));
        p.Add<GhostMechanicConfig*>("m_pGhostConfig", offsetof(M, m_pGhostConfig), sizeof(void*));
        p.Add<GReal>("m_fCurrentGhostSpeed", offsetof(M, m_fCurrentGhostSpeed), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop

/*
 * Runs three race states whose shared pattern is to let RaceState do the common work and then add
 * one decision of their own. GameRaceState starts the race on entry, or holds a box start back
 * until the bike has been seen held by the computer and then released, and it leaves for the
 * configured next state once the race has ended. FinishedRaceState measures simulated time from
 * its entry and notifies the race once. OLBeforeSemaphoreRaceState records that it has been
 * updated. The configurations create the matching states and describe their fields for reflection.
 */
#include "gamelib/elements/states/RaceStates.h"

#include <cstddef>

#include "ai/AIComponent.h"
#include "gamelib/elements/LocalHumanVehicle.h"
#include "gamelib/play/flags/FlagAI.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/qa/QALog.h"

namespace {

// The computer-driven bit of a physics vehicle's flags (set while the computer drives, as in the box).
constexpr KIV::uint16 kGameStateComputerDriven = 0x02;

// A replay keeps its StopRumble value; otherwise the flag is cleared as the race starts.
void GameStateStartRace(CAbsRace& race) {
  race.StartRace();
  if (!race.Replay) race.StopRumble = false;
}

// The first local player's bike is held by the computer: in his box (a player who starts there is
// put in it while his pad still drives his bike, which is switched off), or driven by the AI. The AI
// that rides for an idle player in an automated run rides as the player would.
bool GameStateBikeHeld(const CAbsRace& race, const CZL_PhysicsComponent& physics) {
  const auto& humans = race.GetLocalHumans();
  CZL_BaseVehicle* vehicle = humans.IsEmpty() || humans[0] == nullptr ? nullptr : humans[0]->Vehicle;
  const CZL_AIComponent* ai = vehicle != nullptr ? FlagAI::AsAI(vehicle->GetAIComponent()) : nullptr;
  if (ai != nullptr && ai->IsInBox()) return true;
  return (physics.m_uiFlags & kGameStateComputerDriven) != 0 && (ai == nullptr || !ai->IsRidingIdlePlayer());
}

}  // namespace

// ---- GameRaceState

const KIV::uint64& GameRaceState::Config::StaticClassID() {
  // The id is derived from the name once, on the first call, and later calls return the same
  // object. GetMetadata describes the class under the same name, so the two strings have to change
  // together.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("GameRaceStateConfig");
  return s_id;
}
const KIV::uint64& GameRaceState::Config::GetClassID() const { return StaticClassID(); }
RaceElement* GameRaceState::Config::CreateElement() const { return MemNew<GameRaceState>(); }

void GameRaceState::Activate(void* context) {
  RaceState::Activate(context);
  QALog::GetInstance().Printf("Race started\n");
  // Cleared on entry, so that a state entered a second time waits for the box again.
  m_bBoxSeen = false;
  const CAbsRaceSettings* settings = m_pRace != nullptr ? m_pRace->GetSettings() : nullptr;
  m_bBoxStart = settings != nullptr && settings->StartType == EBox;
  // Without settings the start counts as a normal one and the race starts here. The RaceStarted
  // test keeps a running race from being started twice.
  if (!m_bBoxStart && m_pRace != nullptr && !m_pRace->RaceStarted) GameStateStartRace(*m_pRace);
}

// A box start goes through two steps: updates pass until the bike is held, then the first update
// that finds it released starts the race. Held seen as no, yes, yes, no starts the race on the
// fourth update.
int GameRaceState::Update(const StepInfo* step) {
  RaceState::Update(step);
  if (m_pRace == nullptr) return 0;
  if (m_pRace->EndRace || m_pRace->EndRaceInBox) {
    const auto* config = static_cast<const Config*>(m_pConfig);
    m_pRace->SetRaceState(config != nullptr ? config->NextState : CObjectId());
  }
  // The race may have left this state above: what follows is about a box start still waiting.
  if (m_pRace == nullptr || m_pRace->RaceStarted || !m_bBoxStart) return 0;
  const CZL_PhysicsComponent* physics = FirstLocalHumanPhysics(m_pRace);
  const bool driven = physics != nullptr && GameStateBikeHeld(*m_pRace, *physics);
  // Before the bike has been held once, "not held" means the wait has not begun, so the update
  // ends here. Without a physics component there is nothing to wait for, and the line below starts
  // the race at once.
  if (physics != nullptr && !m_bBoxSeen) {
    m_bBoxSeen = driven;
    if (!driven) return 0;
  }
  if (!driven) GameStateStartRace(*m_pRace);
  return 0;
}

// ---- FinishedRaceState

const KIV::uint64& FinishedRaceState::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("FinishedRaceStateConfig");
  return s_id;
}
const KIV::uint64& FinishedRaceState::Config::GetClassID() const { return StaticClassID(); }
RaceElement* FinishedRaceState::Config::CreateElement() const { return MemNew<FinishedRaceState>(); }

void FinishedRaceState::Activate(void* context) {
  m_bResultsSent = false;
  m_fStartTime = m_pRace != nullptr ? m_pRace->GetSimulatedTime() : 0.0f;
  RaceState::Activate(context);
}

int FinishedRaceState::Update(const StepInfo* step) {
  const auto* config = static_cast<const Config*>(m_pConfig);
  const float wait = config != nullptr ? config->TimeBeforeResults : 0.0f;
  // The comparison is strict: with an entry at 100 s and a wait of 3 s, the notice goes out on the
  // first update later than 103 s. The flag is set before Notify, so the notice is sent once per
  // entry.
  if (!m_bResultsSent && m_pRace != nullptr && m_pRace->GetSimulatedTime() > m_fStartTime + wait) {
    m_bResultsSent = true;
    m_pRace->Notify(236, 0);
  }
  return RaceState::Update(step);
}

// ---- OLBeforeSemaphoreRaceState

const KIV::uint64& OLBeforeSemaphoreRaceState::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("OLBeforeSemaphoreRaceStateConfig");
  return s_id;
}
const KIV::uint64& OLBeforeSemaphoreRaceState::Config::GetClassID() const { return StaticClassID(); }
RaceElement* OLBeforeSemaphoreRaceState::Config::CreateElement() const { return MemNew<OLBeforeSemaphoreRaceState>(); }

int OLBeforeSemaphoreRaceState::Update(const StepInfo* step) {
  RaceState::Update(step);
  m_bUpdated = true;
  return 0;
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* GameRaceState::Config::GetMetadata() {
  using C = GameRaceState::Config;
  // The template argument equals the number of properties added, here 1. A new field needs its own
  // Add call and a higher count.
  return DescribeClass<C, 1>({"GameRaceStateConfig", RaceState::Config::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<CObjectId>("NextState", offsetof(C, NextState), sizeof(CObjectId));
                             });
}

KIV::Metadata::Class* FinishedRaceState::Config::GetMetadata() {
  using C = FinishedRaceState::Config;
  return DescribeClass<C, 1>(
      {"FinishedRaceStateConfig", RaceState::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GReal>("TimeBeforeResults", offsetof(C, TimeBeforeResults), sizeof(GReal)); });
}

KIV::Metadata::Class* OLBeforeSemaphoreRaceState::Config::GetMetadata() {
  using C = OLBeforeSemaphoreRaceState::Config;
  return DescribeClass<C, 1>(
      {"OLBeforeSemaphoreRaceStateConfig", RaceState::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GInt8>("NeddedForMetadata", offsetof(C, NeddedForMetadata), sizeof(GInt8)); });
}

#pragma GCC diagnostic pop

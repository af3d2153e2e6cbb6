/*
 * Puts cheat actions into the global cheat table and carries them out on the running race. Fast
 * time, AI freeze and fast forward are registered from construction to destruction; win, lose and
 * last lap only while the pause menu is open, and only if the element was active when it opened.
 * The table is given pointers to functors that are members of this element, so the destructor has
 * to remove them all. Most cheats act at once when called, but fast forward works through a flag
 * that Update reads on each step.
 */
#include "gamelib/raceelements/CheatsRaceElement.h"

#include <cstddef>

#include "ai/AIComponent.h"
#include "db/cheats/Cheats.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

// Indexed by the cheat constants (kWinRace, kFastTime and so on), so the order here must follow
// their values.
constexpr const char* kCheatNames[] = {"WIN_RACE_CHEAT",     "LOSE_RACE_CHEAT", "GOTO_LAST_LAP_CHEAT",
                                       "FAST_TIME_CHEAT",    "FREEZE_AI_CHEAT", "GLOBAL_FAST_FORWARD_CHEAT"};
constexpr float kLosingTime = 3599.0f;

// The laps of the race's session when it is a lap session with settings, else 0.
int SessionLaps(const CAbsRace& race) {
  const SessionRaceElement* session = race.GetSessionElement();
  // The cast gives null for a missing session as well as for one that does not count laps, so both
  // end as 0.
  const auto* lap = dynamic_cast<const LapSessionRaceElement*>(session);
  const LapSessionRaceElement::Settings* settings = lap != nullptr ? lap->GetLapSettings() : nullptr;
  return settings != nullptr ? settings->Laps : 0;
}

CZL_PlayComponent* PlayComponentOf(const CZL_BaseVehicle* vehicle) {
  return vehicle != nullptr ? dynamic_cast<CZL_PlayComponent*>(vehicle->GetPlayComponent()) : nullptr;
}

}  // namespace

const KIV::uint64& CheatsRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CheatsRaceElementConfig");
  return s_id;
}

RaceElement* CheatsRaceElement::Config::CreateElement() const { return MemNew<CheatsRaceElement>(); }

CheatsRaceElement::CheatsRaceElement()
    : m_WinFunctor(this, &CheatsRaceElement::EndRaceAsWin),
      m_LoseFunctor(this, &CheatsRaceElement::EndRaceAsLoss),
      m_LastLapFunctor(this, &CheatsRaceElement::GoToLastLap),
      m_FastTimeOnFunctor(this, &CheatsRaceElement::SetConfiguredTimeMultiplier),
      m_FastTimeOffFunctor(this, &CheatsRaceElement::ResetTimeMultiplier),
      m_FreezeAIFunctor(this, &CheatsRaceElement::ToggleAIInWorld),
      m_FastForwardFunctor(this, &CheatsRaceElement::ToggleFastForward) {
  // Each handler is bound before it subscribes, so an event cannot arrive at a handler without a
  // target.
  m_PauseEnterHandler.Bind(this, &CheatsRaceElement::OnPauseEnter);
  m_PauseEnterHandler.Subscribe("UI/Race/Pause/Enter");
  m_PauseExitHandler.Bind(this, &CheatsRaceElement::OnPauseExit);
  m_PauseExitHandler.Subscribe("UI/Race/Pause/Exit");
  CheatActions& table = GetCheatActions();
  // Fast time needs two functors, since switching it on and off sets different multipliers. The
  // next two cheats pass one functor twice because each call flips the current state.
  table.AddAction(kFastTime, kCheatNames[kFastTime], &m_FastTimeOnFunctor, &m_FastTimeOffFunctor, false);
  table.AddAction(kFreezeAI, kCheatNames[kFreezeAI], &m_FreezeAIFunctor, &m_FreezeAIFunctor, false);
  table.AddAction(kGlobalFastForward, kCheatNames[kGlobalFastForward], &m_FastForwardFunctor, &m_FastForwardFunctor,
                  false);
}

CheatsRaceElement::~CheatsRaceElement() {
  CheatActions& table = GetCheatActions();
  table.Remove(kFastTime);
  table.Remove(kFreezeAI);
  table.Remove(kGlobalFastForward);
  // The table must not keep functors of a destroyed element.
  OnPauseExit();
  m_PauseEnterHandler.Leave();
  m_PauseExitHandler.Leave();
}

// The fallback serves calls made while the element has no race of its own.
CAbsRace* CheatsRaceElement::Race() const { return m_pRace != nullptr ? m_pRace : GetCurrentRace(); }

void CheatsRaceElement::Activate(void*) { m_bActive = true; }

int CheatsRaceElement::Deactivate(void*) {
  m_bActive = false;
  return 0;
}

int CheatsRaceElement::Update(const StepInfo* step) {
  // The race of the step comes first, then the element's own, then the current one.
  CAbsRace* race = step != nullptr && step->pRace != nullptr ? step->pRace : Race();
  if (!m_bFastForward || race == nullptr || race->GetVehicleManager() == nullptr) return 0;
  for (CZL_BaseVehicle* vehicle : race->GetVehicleManager()->GetVehicles()) {
    CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    // Repeated for each vehicle on every update while the flag is set, not just once when the
    // cheat is switched on.
    if (physics != nullptr) physics->RespawnVehicleOnSpline(true, 5, nullptr, nullptr);
  }
  return 0;
}

void CheatsRaceElement::OnPauseEnter() {
  // The second test keeps a repeated enter event from adding the three actions twice.
  if (!m_bActive || m_bPauseCheatsRegistered) return;
  CheatActions& table = GetCheatActions();
  table.AddAction(kWinRace, kCheatNames[kWinRace], &m_WinFunctor, nullptr, false);
  table.AddAction(kLoseRace, kCheatNames[kLoseRace], &m_LoseFunctor, nullptr, false);
  table.AddAction(kGoToLastLap, kCheatNames[kGoToLastLap], &m_LastLapFunctor, nullptr, false);
  m_bPauseCheatsRegistered = true;
}

void CheatsRaceElement::OnPauseExit() {
  // Tests the registration flag and not m_bActive, so the actions are also removed when the
  // element was deactivated during the pause. It also makes the destructor's call harmless when
  // nothing is registered.
  if (!m_bPauseCheatsRegistered) return;
  CheatActions& table = GetCheatActions();
  table.Remove(kWinRace);
  table.Remove(kLoseRace);
  table.Remove(kGoToLastLap);
  m_bPauseCheatsRegistered = false;
}

// Writes the wanted outcome into the results of vehicle slot 0, then ends the race. Without a
// race, a vehicle in that slot or a results record, nothing happens and the race goes on.
void CheatsRaceElement::EndRaceAs(bool win) {
  CAbsRace* race = Race();
  CAbsVehicleData* first = race != nullptr ? race->GetVehicleData(0) : nullptr;
  CAbsVehicleResults* results = first != nullptr ? first->Results : nullptr;
  if (results == nullptr) return;
  // Stands for sessions that are not lap sessions; for a lap session it is replaced below by the
  // configured lap count.
  results->iLap = 100;
  results->bFinish = true;
  results->bFastForwardUsed = false;
  results->bBlackFlag = false;
  if (win) {
    results->fPreciseRaceTime = 0.0f;
    results->fRaceTime = 1.0f;
    results->iPos = 0;
    results->fBestLap = 1.0f;
  } else {
    // Added to the time already run, so 120 becomes 3719; the best lap is overwritten instead. The
    // position is left as it was, unlike in a win.
    results->fPreciseRaceTime += kLosingTime;
    results->fRaceTime += kLosingTime;
    results->fBestLap = kLosingTime;
  }
  const SessionRaceElement* session = race->GetSessionElement();
  const RaceElement::Settings* settings = session != nullptr ? session->GetSettings() : nullptr;
  // Comparing the class identifier is what makes the static_cast below valid.
  if (settings != nullptr && settings->GetClassID() == LapSessionRaceElement::Settings::StaticClassID()) {
    results->iLap = static_cast<const LapSessionRaceElement::Settings*>(settings)->Laps;
  }
  const CZL_PlayComponent* play = PlayComponentOf(first->Vehicle);
  if (play != nullptr && play->FindPlayElement(CObjectId("Eliminator")) != nullptr) {
    for (int i = 0; i < CAbsRace::kMaxVehicles; ++i) {
      const CAbsVehicleData* data = race->GetVehicleData(i);
      if (data == nullptr || data->Vehicle == nullptr) continue;
      const bool localHuman = data->m_pConfig != nullptr && data->m_pConfig->IsLocalHuman();
      // A win skips the local human and retires the others; a loss skips the others and retires
      // the local human. Vehicles without an AI component are passed over, since the request is
      // stored there.
      if (localHuman == win) continue;
      if (auto* ai = dynamic_cast<CZL_AIComponent*>(data->Vehicle->GetAIComponent())) ai->m_bRetireRequest = true;
    }
  }
  // Comes last so that the results and retirement requests are in place when the race ends.
  race->EndRaceNow(false);
}

void CheatsRaceElement::GoToLastLap() {
  CAbsRace* race = Race();
  const CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (manager == nullptr) return;
  // Laps count from 0 here, so a session of 5 laps gives 4.
  const int last = SessionLaps(*race) - 1;
  for (CZL_BaseVehicle* vehicle : manager->GetVehicles()) {
    const CAbsVehicleData* data = vehicle != nullptr ? race->GetVehicleDataOf(vehicle) : nullptr;
    if (data == nullptr) continue;
    if (data->Results != nullptr) {
      data->Results->iLap = last;
      data->Results->fRaceTime = 3.0f;
    }
    // The play component keeps its own lap, so it is moved along with the results record to keep
    // the two in agreement.
    if (CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle)) play->SetLaps(play->GetLap(), last);
  }
}

void CheatsRaceElement::SetTimeMultiplier(int multiplier) {
  const CheatConfig* config = GlobalCheats::HasInstance() ? GlobalCheats::GetInstance()->GetConfig() : nullptr;
  CAbsRace* race = Race();
  // Without a cheat configuration the race's rate is not touched, not even by a reset to 1.
  if (config == nullptr || race == nullptr) return;
  race->SetFastForward(multiplier);
}

void CheatsRaceElement::SetConfiguredTimeMultiplier() {
  const CheatConfig* config = GlobalCheats::HasInstance() ? GlobalCheats::GetInstance()->GetConfig() : nullptr;
  // The fallback of 1 does not reach the race, because SetTimeMultiplier looks for the same
  // configuration and returns without it.
  SetTimeMultiplier(config != nullptr ? config->FastTimeMultiplier : 1);
}

void CheatsRaceElement::ResetTimeMultiplier() { SetTimeMultiplier(1); }

void CheatsRaceElement::ToggleAIInWorld() {
  CAbsRace* race = Race();
  const CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (manager == nullptr) return;
  const int count = manager->GetVehicleCount();
  // The index addresses the race's vehicle data slots, hence the second bound by their number.
  for (int i = 0; i < count && i < CAbsRace::kMaxVehicles; ++i) {
    const CAbsVehicleData* data = race->GetVehicleData(i);
    if (data == nullptr || data->Vehicle == nullptr || data->m_pConfig == nullptr || !data->m_pConfig->IsAI()) continue;
    CZL_PhysicsComponent* physics = data->Vehicle->GetPhysicsComponent();
    if (physics == nullptr) continue;
    // Each AI vehicle is flipped by its own state, so if some are in the world and some are not,
    // the two groups change places.
    if (physics->IsInWorld()) {
      physics->RemoveFromWorld();
    } else {
      physics->AddToWorld();
    }
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CheatsRaceElement::Config::GetMetadata() {
  using C = CheatsRaceElement::Config;
  return DescribeClass<C, 1>(
      {"CheatsraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GReal>("DummyProperty", offsetof(C, DummyProperty), sizeof(GReal)); });
}

#pragma GCC diagnostic pop

#include "modules/game/EventConverterModule.h"

#include <cstdio>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/raceelements/RaceController.h"
#include "vehicle/VehicleCfg.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/LogContext.h"

const ClassID EventConverterModule::s_ClassID("EventConverterModule", &IEventConverterModule::s_ClassID);

namespace {
const KIV::LogContext& ConverterLog() {
  static const KIV::LogContext log("/GAME/MODULES/EVENT_CONVERTER");
  return log;
}
constexpr int kRaceStateChanged = 228;
constexpr int kPauseRequest = 215;
const char* const kRaceStates[] = {"RACE_STATE_NOT_VALID",          "RACE_STATE_BEFORE_SEMAPHORE",
                                   "RACE_STATE_SEMAPHORE_COUNTING", "RACE_STATE_RACE_STARTED",
                                   "RACE_STATE_RACE_FINISHED",      "RACE_STATE_WAITING_REMOTE_PLAYERS"};
}  // namespace

EventConverterModule::EventConverterModule() {
  m_Names.InsertOrAssign(218, "RACE_REQUEST_GO_BACK_FROM_PAUSE");
  m_Names.InsertOrAssign(216, "RACE_REQUEST_REWIND");
  m_Names.InsertOrAssign(231, "SEMAPHORE_COUNTDOWN_END");
  m_Names.InsertOrAssign(204, "RACE_CROSSED_FINISH_LINE");
  m_Names.InsertOrAssign(0, "RACE_END_SEQUENCE");
  m_Names.InsertOrAssign(1, "RACE_FINISHED");
  m_FinishHandler.Bind(this, &EventConverterModule::OnVehicleFinished);
  m_FinishHandler.Subscribe("Race/Vehicle/Finished", CAbsRace::VehicleEventParams::GetMetadata());
}

EventConverterModule::~EventConverterModule() {
  // The notifier may already be gone; ~IObject takes this module out of every list it is in.
  m_bGoing = true;
  Stop();
  m_FinishHandler.Leave();
}

void EventConverterModule::Start(IObject* race) {
  if (m_bStarted) Stop();
  m_bStarted = true;
  m_pRace = race;
  m_pRaceController = RaceController::GetInstance();
  m_pCurrentRace = GetCurrentRace();
  // One listening per object: the race given is usually the current one.
  if (m_pRace != nullptr) m_pRace->AddObserver(this);
  if (m_pRaceController != nullptr) m_pRaceController->AddObserver(this);
  if (m_pCurrentRace != nullptr && static_cast<IObject*>(m_pCurrentRace) != m_pRace) m_pCurrentRace->AddObserver(this);
}

void EventConverterModule::Stop() {
  if (!m_bStarted) return;
  // A race or controller already gone took its observers with it.
  CAbsRace* live = GetCurrentRace();
  // The notifier handed to Start is the race macro controller, alive while it stops the module; a
  // race handed instead is only touched while it is the current one.
  const bool raceIsCurrent = m_pRace != nullptr && m_pRace == static_cast<IObject*>(m_pCurrentRace);
  if (m_pRace != nullptr && !m_bGoing && (!raceIsCurrent || m_pCurrentRace == live)) m_pRace->RemoveObserver(this);
  if (m_pRaceController != nullptr && m_pRaceController == RaceController::GetInstance()) {
    m_pRaceController->RemoveObserver(this);
  }
  if (m_pCurrentRace != nullptr && static_cast<IObject*>(m_pCurrentRace) != m_pRace && m_pCurrentRace == live) {
    m_pCurrentRace->RemoveObserver(this);
  }
  m_pRace = nullptr;
  m_pRaceController = nullptr;
  m_pCurrentRace = nullptr;
  m_bStarted = false;
}

void EventConverterModule::OnVehicleFinished(const CAbsRace::VehicleEventParams& params) {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return;
  for (int i = 0; i < CAbsRace::kMaxVehicles; ++i) {
    const CAbsVehicleData* data = race->GetVehicleData(i);
    if (data == nullptr || data->GetParticipantHashId() != params.m_ParticipantId) continue;
    // Only a human player of this machine whose player index is known, told by the participant's
    // controller flags: the player record's local flag is set by the online riders' records alone.
    const CVehicleCfg* config = data->m_pConfig;
    if (config == nullptr || !config->IsLocalHuman() || config->PlayerIndex < 0) return;
    const int player = config->PlayerIndex;
    char path[64];
    std::snprintf(path, sizeof path, kFinishPathFormat, player);
    ConverterLog().Info("%s", path);
    if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(path, nullptr, nullptr);
    return;
  }
}

std::string EventConverterModule::Convert(IObject* source, int code, int argument) const {
  if (code >= 0) {
    if (const char* const* name = m_Names.Find(static_cast<KIV::uint32>(code))) return *name;
  }
  if (source != nullptr && source == static_cast<IObject*>(m_pCurrentRace) && code == kRaceStateChanged) {
    return argument >= 0 && argument < 6 ? kRaceStates[argument] : std::string();
  }
  if (source != nullptr && source == m_pRaceController && code == kPauseRequest) {
    char text[64];
    std::snprintf(text, sizeof text, "%s_%d", "RACE_REQUEST_PAUSE", argument);
    return text;
  }
  return std::string();
}

void EventConverterModule::OnNotify(IObject* source, int code, int argument) {
  const std::string name = Convert(source, code, argument);
  if (name.empty()) return;
  ConverterLog().Info("%s", name.c_str());
  const char* text = name.c_str();
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(kEventPath, nullptr, &text);
}

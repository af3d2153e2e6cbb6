#include "modules/game/EventConverterModule.h"

#include <cstdio>

#include "gamelib/AbsRace/AbsRace.h"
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
}

EventConverterModule::~EventConverterModule() { Detach(); }

void EventConverterModule::Attach(IObject* inputController) {
  if (m_bAttached) Detach();
  m_bAttached = true;
  m_pInputController = inputController;
  m_pRace = GetCurrentRace();
  if (m_pInputController != nullptr) m_pInputController->AddObserver(this);
  if (m_pRace != nullptr) m_pRace->AddObserver(this);
}

void EventConverterModule::Detach() {
  if (!m_bAttached) return;
  if (m_pInputController != nullptr) m_pInputController->RemoveObserver(this);
  // A race torn down before the module took its observers with it.
  if (m_pRace != nullptr && GetCurrentRace() == m_pRace) m_pRace->RemoveObserver(this);
  m_pInputController = nullptr;
  m_pRace = nullptr;
  m_bAttached = false;
}

std::string EventConverterModule::Convert(IObject* source, int code, int argument) const {
  if (code >= 0) {
    if (const char* const* name = m_Names.Find(static_cast<KIV::uint32>(code))) return *name;
  }
  if (source != nullptr && source == static_cast<IObject*>(m_pRace) && code == kRaceStateChanged) {
    return argument >= 0 && argument < 6 ? kRaceStates[argument] : std::string();
  }
  if (source != nullptr && source == m_pInputController && code == kPauseRequest) {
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

/*
 * Answers questions about events and their results from two sources. The three result reads first
 * ask RoutedTo for the in-race module and, if it holds the event, pass the whole request to it;
 * otherwise they look in the container tree under m_pContainer. The questions about state, index,
 * completion and counts use that tree alone, so they can differ from the in-race copy. Until
 * SetEventContainer has given a root, result reads fail and the other queries answer false or 0.
 */
#include "modules/results/ResultsModule.h"

#include "gamedata/common/EventTreeQueries.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/results/EventResult.h"
#include "modules/Module.h"

const ClassID ResultsModule::s_ClassID("ResultsModule", &IResultsModule::s_ClassID);

namespace ResultsAccess {

// Follows one sub-event per level, so siblings off that path are not found. The match includes
// derived classes, and the node nearest the root wins. A null root gives null, which lets callers
// pass m_pContainer unchecked.
GameData::EventContainer* FindEvent(GameData::EventContainer* root, const ClassID& eventId) {
  // The active chain first, then the sub-event that ended last on each level (a finished session is
  // read after its weekend moved on).
  for (GameData::EventContainer* node = root; node != nullptr; node = node->GetActiveSubEvent()) {
    if (node->IsA(eventId)) return node;
  }
  return nullptr;
}

// Rows without a result are skipped, not treated as the end: with three rows and results in rows 0
// and 2 the count is 2.
int CountPlayedSessions(const GameData::EventContainer& container) {
  int played = 0;
  const int rows = static_cast<int>(container.GetHistorySize());
  for (int row = 0; row < rows; ++row) played += container.GetRowResults(row) != nullptr ? 1 : 0;
  return played;
}

// A null source is how a missing result arrives here; out then keeps its former content.
bool CopyResult(const GameData::EventResult* source, GameData::EventResult* out) {
  if (source == nullptr || out == nullptr) return false;
  source->CopyTo(*out);
  return true;
}

// True means that the container was found and asked to compute, not that the computation produced
// anything in particular.
bool ComputeResult(GameData::EventContainer* root, const ClassID& eventId, GameData::EventResult* data, int value) {
  GameData::EventContainer* container = FindEvent(root, eventId);
  if (container == nullptr || data == nullptr) return false;
  container->ComputeEventResult(eventId, *data, value);
  return true;
}

}  // namespace ResultsAccess

// The module is looked up and asked again on each call, so the answer follows the in-race copy as
// it gains or loses the event.
IInRaceResults* ResultsModule::RoutedTo(const ClassID& eventId) {
  if (m_bRoutingOff) return nullptr;
  IInRaceResults* inRace = FindModuleOf<IInRaceResults>(handler);
  return inRace != nullptr && inRace->HoldsEvent(eventId, true) ? inRace : nullptr;
}

bool ResultsModule::IsEventRunningOrCompleted(const ClassID& eventId) {
  return m_pContainer != nullptr &&
         (GameData::IsEventRunning(m_pContainer, eventId) || GameData::IsEventCompleted(m_pContainer, eventId));
}

bool ResultsModule::IsEventCompleted(const ClassID& eventId) {
  return m_pContainer != nullptr && GameData::IsEventCompleted(m_pContainer, eventId);
}

bool ResultsModule::GetEventResult(const ClassID& eventId, GameData::EventResult* out) {
  if (m_pContainer == nullptr || out == nullptr) return false;
  // Routing comes before the running-or-completed test, because that test sees only m_pContainer's
  // tree and could turn away an event the in-race copy can answer.
  if (IInRaceResults* inRace = RoutedTo(eventId)) return inRace->GetEventResult(eventId, out, true);
  if (!IsEventRunningOrCompleted(eventId)) return false;
  return ResultsAccess::CopyResult(GameData::FindEventResult(m_pContainer, eventId), out);
}

bool ResultsModule::GetSessionResult(const ClassID& eventId, GameData::EventResult* out, int sessionIndex) {
  if (m_pContainer == nullptr || out == nullptr) return false;
  if (IInRaceResults* inRace = RoutedTo(eventId)) return inRace->GetSessionResult(eventId, out, sessionIndex, true);
  const GameData::EventContainer* container = ResultsAccess::FindEvent(m_pContainer, eventId);
  return container != nullptr && ResultsAccess::CopyResult(container->GetRowResults(sessionIndex), out);
}

bool ResultsModule::GenerateEventResults(const ClassID& eventId, GameData::EventResult* data, int value) {
  if (m_pContainer == nullptr || data == nullptr) return false;
  if (IInRaceResults* inRace = RoutedTo(eventId)) return inRace->RunResultGenerator(eventId, data, value);
  return ResultsAccess::ComputeResult(m_pContainer, eventId, data, value);
}

// The root itself resolves the class here, without FindEvent. Note that 0 is also the answer
// without a root, so it does not prove that a first event is current.
int ResultsModule::GetCurrentEventIndex(const ClassID& containerClassId) {
  return m_pContainer != nullptr ? m_pContainer->GetCurrentEventIndex(containerClassId) : 0;
}

int ResultsModule::GetSessionState(const ClassID& containerClassId) {
  const GameData::EventContainer* container = ResultsAccess::FindEvent(m_pContainer, containerClassId);
  return container != nullptr ? static_cast<int>(container->CurrentState) : 0;
}

int ResultsModule::GetEventValue(const ClassID& eventId) {
  const GameData::EventContainer* container = ResultsAccess::FindEvent(m_pContainer, eventId);
  if (container == nullptr) return 0;
  // A season counts the weekends of its calendar, played or not.
  if (container->IsA(GameData::ContainerClass::ChampionshipContainer)) {
    return static_cast<int>(static_cast<const GameData::ChampionshipContainer*>(container)->GetWeekendCount());
  }
  return ResultsAccess::CountPlayedSessions(*container);
}

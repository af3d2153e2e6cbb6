/*
 * Answers questions about the sessions and results of an online event tree, starting from
 * m_pContainer. Most lookups take a single path down from that root through Descend and read the
 * counters or results of the node it stops at. History questions go to the tree's history items
 * instead, and UpdateResults hands the chosen node to m_pUpdater. The tree is read in place, so
 * answers follow its current state, and a null root gives the same answers as an event that is not
 * found.
 */
#include "modules/results/OnlineInRaceResultsModule.h"

#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/Standings.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/EventResult.h"
#include "modules/results/ResultsModule.h"

const ClassID OnlineInRaceResultsModule::s_ClassID("OnlineInRaceResultsModule", &IInRaceResults::s_ClassID);

namespace {
// With isA set, a container of a derived class matches too; otherwise the class key must be equal.
bool IsOfClass(const GameData::EventContainer& node, const ClassID& containerClass, bool isA) {
  return isA ? node.IsA(containerClass) : node.GetClassKey() == containerClass.GetId();
}
}  // namespace

// The starting node is tested as well, so the topmost match wins. From a championship whose
// EventInProgress is a weekend, a search for the weekend class stops after one step. Where a node
// has a session in progress, its EventEnded branch is not tried, even if the search below then
// finds nothing. A null start gives null.
GameData::EventContainer* OnlineInRaceResultsModule::Descend(GameData::EventContainer* node, const ClassID& containerClass,
                                                             bool isA) {
  // One descent, not a walk of the whole tree: the session in progress first, else the one ended.
  while (node != nullptr) {
    if (IsOfClass(*node, containerClass, isA)) return node;
    node = node->EventInProgress != nullptr ? node->EventInProgress : node->EventEnded;
  }
  return nullptr;
}

GameData::EventContainer* OnlineInRaceResultsModule::Find(const ClassID& containerClass, bool isA) const {
  return Descend(m_pContainer, containerClass, isA);
}

// Asks the history items rather than the descent, so its answer can differ from that of
// FindSession for the same class.
bool OnlineInRaceResultsModule::HasSession(const ClassID& containerClass) {
  if (m_pContainer == nullptr) return false;
  GameData::HistoryItems items;
  return m_pContainer->FindHistoryItems(containerClass, items);
}

bool OnlineInRaceResultsModule::FindSession(const ClassID& containerClass, bool isA) {
  return Find(containerClass, isA) != nullptr;
}

int OnlineInRaceResultsModule::GetSessionState(const ClassID& containerClass) {
  const GameData::EventContainer* container = Find(containerClass);
  return container != nullptr ? static_cast<int>(container->CurrentState) : 0;
}

// Gives the CurrentEvent index, with -1 for an event that is not found, so that 0 remains a real
// index.
int OnlineInRaceResultsModule::GetSessionCount(const ClassID& containerClass) {
  const GameData::EventContainer* container = Find(containerClass);
  return container != nullptr ? container->CurrentEvent : -1;
}

// Returns -1 without the event or its results; otherwise the index comes from the result's own
// search.
int OnlineInRaceResultsModule::GetParticipantPosition(const ClassID& containerClass, const ParticipantId& participant) {
  const GameData::EventContainer* container = Find(containerClass);
  if (container == nullptr || container->Results == nullptr) return -1;
  return container->Results->IndexOfParticipant(participant);
}

bool OnlineInRaceResultsModule::GetSessionResultAt(const ClassID& containerClass, GameData::EventResult* out, int index) {
  if (m_pContainer == nullptr || out == nullptr) return false;
  // Under a championship root, unique qualifying is read from the history of the weekend on the
  // current path. This branch passes 0 and ignores the caller's index.
  if (m_pContainer->IsA(GameData::ContainerClass::ChampionshipContainer) &&
      containerClass.GetId() == GameData::ContainerClass::OLUniqueQualifyingContainer.GetId()) {
    GameData::EventContainer* weekend = Find(GameData::ContainerClass::WeekendContainer);
    if (weekend == nullptr) return false;
    weekend->GetHistoryResult(containerClass, *out, 0);
    return true;
  }
  // A weekend root answers only for a class it is itself an instance of; here the index is passed
  // on. True means that the history was asked, not that it held a result.
  if (m_pContainer->IsA(GameData::ContainerClass::WeekendContainer) && m_pContainer->IsA(containerClass)) {
    m_pContainer->GetHistoryResult(containerClass, *out, index);
    return true;
  }
  return false;
}

void OnlineInRaceResultsModule::UpdateResults(const ClassID& containerClass, GameData::EventResult* value, int flag) {
  if (m_pContainer == nullptr) return;
  // m_Collected is rebuilt only when the root's class key equals the requested one; for other
  // classes it keeps its previous contents. Null history items keep their slot as null, so
  // positions match those in the history.
  if (m_pContainer->GetClassKey() == containerClass.GetId()) {
    GameData::HistoryItems items;
    m_pContainer->FindHistoryItems(containerClass, items);
    m_Collected.Clear();
    m_Collected.Reserve(items.Count());
    for (GameData::EventHistoryItem* item : items) m_Collected.PushBack(item != nullptr ? &item->GetResults() : nullptr);
  }
  GameData::EventContainer* node = m_pContainer;
  // An exact root is used directly; otherwise the descent also accepts derived classes, the root
  // included.
  if (!IsOfClass(*node, containerClass, false)) node = Descend(node, containerClass, true);
  if (node == nullptr || m_pUpdater == nullptr) return;
  // The updater is a member reused between calls, so its inputs are all set, and the second value
  // cleared, before Apply runs on the node.
  m_pUpdater->SetValue(value);
  m_pUpdater->SetFlag(flag);
  m_pUpdater->SetSecondValue(nullptr);
  m_pUpdater->Apply(*node);
}

// Leaves out untouched when the node has no results, or when there is neither a node nor a usable
// fallback.
void OnlineInRaceResultsModule::FillResult(const ClassID& containerClass, GameData::EventResult* out, bool isA) {
  if (m_pContainer == nullptr || out == nullptr) return;
  GameData::EventContainer* node = Descend(m_pContainer, containerClass, isA);
  if (node == nullptr) {
    // A race session the tree does not hold answers with the result the owner keeps for it.
    if (containerClass.IsA(GameData::ContainerClass::RaceEventContainer) && m_pFallback != nullptr) {
      m_pFallback->CopyTo(*out);
    }
    return;
  }
  if (node->Results != nullptr) node->Results->CopyTo(*out);
}

bool OnlineInRaceResultsModule::HasParticipantResult(const ClassID& eventId, int index) {
  const GameData::EventContainer* container = Find(eventId);
  return container != nullptr && container->Results != nullptr && container->Results->GetItem(index) != nullptr;
}

// An event that is not found reads -1 here, while GetCompletedSessions reads 0 for it.
int OnlineInRaceResultsModule::GetNextSessionIndex(const ClassID& eventId) {
  const GameData::EventContainer* container = Find(eventId);
  return container != nullptr ? container->NextEvent : -1;
}

int OnlineInRaceResultsModule::GetCompletedSessions(const ClassID& eventId) {
  const GameData::EventContainer* container = Find(eventId);
  return container != nullptr ? ResultsAccess::CountPlayedSessions(*container) : 0;
}

GameData::ItemResults* OnlineInRaceResultsModule::FindParticipantResult(const ClassID& eventId,
                                                                       const ParticipantId& participant) {
  const GameData::EventContainer* container = Find(eventId);
  return container != nullptr && container->Results != nullptr ? container->Results->FindParticipant(participant) : nullptr;
}

GameData::ItemResults* OnlineInRaceResultsModule::FindParticipantSessionResult(const ClassID& eventId,
                                                                              const ParticipantId& participant,
                                                                              int sessionIndex) {
  const GameData::EventContainer* container = Find(eventId);
  const GameData::EventResult* row = container != nullptr ? container->GetRowResults(sessionIndex) : nullptr;
  return row != nullptr ? row->FindParticipant(participant) : nullptr;
}

// The last argument is ignored: no check against CurrentEvent is made here, whether or not the
// caller forces the read.
bool OnlineInRaceResultsModule::GetSessionResult(const ClassID& eventId, GameData::EventResult* out, int sessionIndex,
                                                 bool) {
  return GetSessionResultAt(eventId, out, sessionIndex);
}

bool OnlineInRaceResultsModule::RunResultGenerator(const ClassID& eventId, GameData::EventResult* data, int value) {
  return ResultsAccess::ComputeResult(m_pContainer, eventId, data, value);
}

bool OnlineInRaceResultsModule::GetEventResult(const ClassID& eventId, GameData::EventResult* out, bool isA) {
  if (m_pContainer == nullptr || out == nullptr) return false;
  FillResult(eventId, out, isA);
  // FillResult returns nothing, so the lookup is repeated to tell whether a source existed. A node
  // found without results still gives true, with out unchanged; the fallback counts only for race
  // event classes.
  return Find(eventId, isA) != nullptr || (eventId.IsA(GameData::ContainerClass::RaceEventContainer) && m_pFallback != nullptr);
}

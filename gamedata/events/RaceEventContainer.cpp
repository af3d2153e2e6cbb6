/*
 * Ties a race event to its place in the event tree: it passes on the results, resets event and
 * settings together, and gives the event its behaviour chain on start.
 */
#include "gamedata/events/RaceEventContainer.h"

#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventConfig.h"
#include "gamedata/results/EventResult.h"

namespace GameData {

RaceEventContainer::RaceEventContainer() : EventContainer(0) { m_RaceSettings.BorrowEntries(); }

RaceEventContainer::~RaceEventContainer() { RaceEventContainer::Reset(); }

const ClassID& RaceEventContainer::GetClassID() const { return ContainerClass::RaceEventContainer; }

void RaceEventContainer::OnResultsChanged(EventResult* results) {
  // Results of another type become null, which the race event treats as having none.
  m_RaceEvent.m_Data.Results = dynamic_cast<RaceResult*>(results);
}

bool RaceEventContainer::Reset() {
  m_RaceEvent.Reset();
  m_RaceSettings.ForgetRaceElements();
  return EventContainer::Reset();
}

void RaceEventContainer::OnRefresh() {
  if (CurrentState != FSM_MAIN) return;
  PreviousState = CurrentState = NextState = FSM_IDLE;
}

bool RaceEventContainer::IsSimulationRequired() const {
  return m_pEventConfig != nullptr && m_pEventConfig->EventSimulationRequired;
}

int RaceEventContainer::Start(RaceEvent*& raceEvent) {
  // The chain is rebuilt on each start, before the caller receives the event and can prepare it.
  m_RaceEvent.BehaviourChain = BuildBehaviourChain();
  raceEvent = &m_RaceEvent;
  return IsSimulationRequired() ? 1 : 0;
}

}  // namespace GameData

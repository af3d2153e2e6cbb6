/*
 * Runs an operation on each behaviour of a linked chain, following m_pNext, and condenses the
 * answers into one; a failing behaviour does not stop those after it.
 */
#include "gamedata/events/RaceEventBehaviour.h"

#include "gamedata/events/RaceEvent.h"
#include "gamedata/results/EventResult.h"

namespace GameData {

bool DefaultRaceEventBehaviour::ResetResults(RaceEventData& data) {
  return data.Results != nullptr && data.Results->ResetResults(false);
}

bool CallBehaviourPrepare(RaceEventBehaviour* first, RaceEventData& data) {
  bool answer = false;
  for (RaceEventBehaviour* b = first; b != nullptr; b = b->m_pNext) answer = b->Prepare(data);
  return answer;
}

bool CallBehaviourAfterSimulation(RaceEventBehaviour* first, RaceEventData& data) {
  bool answer = false;
  for (RaceEventBehaviour* b = first; b != nullptr; b = b->m_pNext) answer = b->AfterSimulation(data);
  return answer;
}

bool CallBehaviourResetResults(RaceEventBehaviour* first, RaceEventData& data) {
  bool answer = true;
  // The call stands left of the && on purpose: the other way round, one false answer would skip
  // the remaining resets.
  for (RaceEventBehaviour* b = first; b != nullptr; b = b->m_pNext) answer = b->ResetResults(data) && answer;
  return answer;
}

}  // namespace GameData

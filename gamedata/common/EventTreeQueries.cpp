/*
 * Walks an event tree along its links, one child per level, without recursion; a null container
 * gives false or null.
 */
#include "gamedata/common/EventTreeQueries.h"

#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"

namespace GameData {

bool IsEventRunning(const EventContainer* container, const ClassID& classId) {
  for (const EventContainer* c = container; c != nullptr; c = c->EventInProgress) {
    if (c->IsA(classId) && c->CurrentState != FSM_IDLE && c->CurrentState != FSM_END) return true;
  }
  return false;
}

bool IsEventCompleted(const EventContainer* container, const ClassID& classId) {
  const EventContainer* c = container;
  while (c != nullptr) {
    if (c->IsA(classId) && c->CurrentState == FSM_END) return true;
    if (c->EventEnded != nullptr) {
      if (c->EventEnded->IsA(classId)) return true;
      // An ended sub-event is followed in preference to the one in progress, so the latter's
      // branch is not searched at this level.
      c = c->EventEnded;
    } else {
      c = c->EventInProgress;
    }
  }
  return false;
}

EventContainer* FindEndedWeekendContainer(EventContainer* container) {
  for (EventContainer* c = container; c != nullptr; c = c->EventInProgress) {
    // The outermost match wins, and ended sub-events are not searched for weekends inside them.
    if (c->EventEnded != nullptr && c->EventEnded->IsA(ContainerClass::WeekendContainer)) return c->EventEnded;
  }
  return nullptr;
}

}  // namespace GameData

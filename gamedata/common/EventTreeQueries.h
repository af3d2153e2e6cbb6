#pragma once
// Questions the game modes ask their event trees: is an event of a kind running, has one ended, and
// which weekend ended last.
#include "genericlib/ClassID.h"

namespace GameData {

class EventContainer;

// A container of the class (or a kind of it) on the chain in progress that is neither idle nor
// ended.
bool IsEventRunning(const EventContainer* container, const ClassID& classId);
// A container of the class that has ended, or an ended sub-event of the class, on the way down.
bool IsEventCompleted(const EventContainer* container, const ClassID& classId);
// The first ended sub-event that is a weekend, from the container down the chain in progress.
EventContainer* FindEndedWeekendContainer(EventContainer* container);

}  // namespace GameData

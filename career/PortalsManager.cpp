/*
 * Turns the calls for a race's start, end and leaving into one notification that carries the race
 * current at that moment.
 */
#include "career/PortalsManager.h"

#include "gamelib/AbsRace/AbsRace.h"

PortalsManager& PortalsManager::GetInstance() {
  static PortalsManager* s_manager = new PortalsManager();
  return *s_manager;
}

void PortalsManager::NotifyRace(bool started) { NotifyObservers(started ? kRaceStarted : kRaceEnded); }

void PortalsManager::NotifyRaceLeft() { NotifyObservers(kRaceLeft); }

void PortalsManager::NotifyObservers(int code) { NotifyPointer(code, GetCurrentRace()); }

#pragma once
// PortalsManager: the one object through which the game tells its game observers that a race started,
// ended or was left. Every game observer registers with it when it is made; a notification reaches
// each of them as (manager, code, the current race), the race being null outside a race.
#include "genericlib/IObject.h"

class PortalsManager : public IObject {
 public:
  enum ECode {
    kRaceStarted = 0,
    kRaceEnded = 1,
    kRaceLeft = 2,
  };

  // Built on first use and kept to the end of the process, so that observers destroyed late at exit
  // still find it.
  static PortalsManager& GetInstance();

  // kRaceStarted when started, else kRaceEnded.
  void NotifyRace(bool started);
  // kRaceLeft.
  void NotifyRaceLeft();

 private:
  PortalsManager() = default;
  void NotifyObservers(int code);
};

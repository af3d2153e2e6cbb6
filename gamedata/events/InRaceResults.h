#pragma once
// GameData::InRaceResults: what a race collects while it runs, made by a game mode's configuration
// for its event (the weekend, the time-attack session). It holds a copy of the event's tree, with
// its own pool and its own results record, that the in-race results module hands the race to write
// into without touching the game mode's event; the race controller also has it prepare the current
// session's result entries and fill the race's settings from that session. After the race the
// copy's sub-events go back to its pool and the record is marked, so that this happens once.
#include "gamedata/events/EventPool.h"
#include "gamedata/results/EventResult.h"
#include "genericlib/CObjectId.h"

class CAbsRaceSettings;

namespace GameData {

class EventContainer;
class RaceEvent;

// The results of one event tree copied whole into another of the same shape, container by container
// down the sessions in progress (and the ended ones): the container's own results and those of its
// history rows. The wire form of a tree carries only what the network needs of a result (no best
// laps or retirements), so a tree copied through it takes its results this way.
void CopyEventResultsAlong(const EventContainer* from, EventContainer* to);

class InRaceResults {
 public:
  // event: the game mode's own container, borrowed. emptyCopy: a fresh container of the event's
  // kind for the kinds that have no creator (owned from now on); null to make it by class.
  explicit InRaceResults(EventContainer& event, EventContainer* emptyCopy = nullptr);
  InRaceResults(const InRaceResults&) = delete;
  InRaceResults& operator=(const InRaceResults&) = delete;
  ~InRaceResults();

  // The copy of the event's tree (state, sessions in progress and ended, history, results); null
  // when it could not be made (a kind without creator, a sub-event kind the copy's pool lacks).
  EventContainer* GetResultsContainer() const { return m_pCopy; }
  EventContainer* GetEvent() const { return m_pEvent; }
  // The class identifier of the event the record belongs to.
  CObjectId GetEventId() const;

  // The race session the event stands at (the deepest sub-event in progress that is a race
  // session); null between sessions.
  RaceEvent* GetCurrentRaceEvent() const;
  // Before the race: the session's result entries for its participants (their stored results back
  // into their vehicles, the simulated riders', the flag settings). False without a session.
  bool PrepareResultEntries();
  // The race's settings from the session (its settings, the racing riders' configurations).
  // False without a session.
  bool FillRaceSettings(CAbsRaceSettings& settings);

  // The copy's sub-events go back to its pool and its history rows are emptied.
  void ReleaseItems();
  bool IsMarked() const { return m_bMarked; }
  void Mark() { m_bMarked = true; }

 private:
  bool BuildCopy(EventContainer* emptyCopy);

  EventContainer* m_pEvent;
  EventContainer* m_pCopy = nullptr;  // owned
  EventPool m_Pool;
  EventResult m_Results;
  bool m_bMarked = false;
};

}  // namespace GameData

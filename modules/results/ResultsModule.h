#pragma once
// The one place the menus ask whether an event runs or ended and read its results: while the race's
// in-race copy holds the event the answer comes from that copy (so a result shows before it is
// committed), otherwise from the game mode's event container. Events are named by the class
// identifier of their container.
#include "modules/ModuleInterfaces.h"

class ResultsModule : public IResultsModule {
 public:
  static const ClassID s_ClassID;  // "ResultsModule", parent "IResultsModule"

  const ClassID& GetClassID() const override { return s_ClassID; }

  // Set: the in-race copy is never consulted.
  void SetRoutingOff(bool off) { m_bRoutingOff = off; }
  GameData::EventContainer* GetEventContainer() const { return m_pContainer; }
  // The championship's player retired from the weekend in progress (its pages show him out of it).
  void SetWeekendRetired(bool retired) { m_bWeekendRetired = retired; }
  bool IsWeekendRetired() const { return m_bWeekendRetired; }

  bool IsEventRunningOrCompleted(const ClassID& eventId) override;
  bool IsEventCompleted(const ClassID& eventId) override;
  bool GetEventResult(const ClassID& eventId, GameData::EventResult* out) override;
  bool GetSessionResult(const ClassID& eventId, GameData::EventResult* out, int sessionIndex) override;
  bool GenerateEventResults(const ClassID& eventId, GameData::EventResult* data, int value) override;
  int GetCurrentEventIndex(const ClassID& containerClassId) override;
  int GetSessionState(const ClassID& containerClassId) override;
  // The number of events of the event's container: a championship's weekends, else its sub-events
  // that have a result.
  int GetEventValue(const ClassID& eventId) override;
  void SetEventContainer(GameData::EventContainer* container) override { m_pContainer = container; }

 private:
  // The in-race results module when routing is on and its copy holds the event.
  IInRaceResults* RoutedTo(const ClassID& eventId);

  GameData::EventContainer* m_pContainer = nullptr;
  bool m_bRoutingOff = false;
  bool m_bWeekendRetired = false;
};

// Shared by the results modules: the event's container on the chain from root, and copies of its
// results.
namespace ResultsAccess {
GameData::EventContainer* FindEvent(GameData::EventContainer* root, const ClassID& eventId);
int CountPlayedSessions(const GameData::EventContainer& container);
bool CopyResult(const GameData::EventResult* source, GameData::EventResult* out);
bool ComputeResult(GameData::EventContainer* root, const ClassID& eventId, GameData::EventResult* data, int value);
}  // namespace ResultsAccess

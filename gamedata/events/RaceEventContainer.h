#pragma once
// GameData::RaceEventContainer: the leaf of an event tree, one race session. Besides the node's
// state it holds the race settings the race is built from, the session's own behaviour and the race
// event that gathers the participants, their vehicle configurations and the session results. The
// session kinds derive it.
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/events/RaceEventBehaviour.h"
#include "gamelib/race/RaceSettings.h"

namespace GameData {

class RaceEventContainer : public EventContainer {
 public:
  RaceEventContainer();
  ~RaceEventContainer() override;

  const ClassID& GetClassID() const override;
  RaceEventBehaviour* GetRaceEventBehaviour() override { return &m_Behaviour; }
  void OnAllParticipantsListChanged(ParticipantsList* list) override { m_RaceEvent.m_Data.AllParticipantsList = list; }
  void OnOptionsChanged(Options* options) override { m_RaceEvent.m_Data.m_pOptions = options; }
  void OnRaceOptionsChanged(RaceOptions* raceOptions) override { m_RaceEvent.m_Data.m_pRaceOptions = raceOptions; }
  void OnPlayerChoiceChanged(PlayerChoice* choice) override { m_RaceEvent.m_Data.m_pPlayerChoice = choice; }
  // A results record of another kind than a race's is not kept.
  void OnResultsChanged(EventResult* results) override;
  void OnRandomSeedChanged(KIV::uint32 seed) override { m_RaceEvent.m_Data.RandomSeed = static_cast<KIV::int32>(seed); }
  bool Reset() override;
  // A session is complete on the first Update after it was started.
  bool IsCompleted() const override { return true; }
  // A session started already (main state) goes back to idle, so that the next Advance starts it again.
  void OnRefresh() override;
  // Links the behaviour chain into the race event and hands it out; 1 when the configuration asks for
  // a simulated session, else 0 (the session is played).
  int Start(RaceEvent*& raceEvent) override;
  void OnEventStarted() override { m_RaceEvent.m_Data.RaceSettings = &m_RaceSettings; }
  void GetHistoryItems(HistoryItems&) const override {}

  CAbsRaceSettings& GetRaceSettings() { return m_RaceSettings; }
  RaceEvent& GetRaceEvent() { return m_RaceEvent; }

 protected:
  // The container has a configuration that asks for the session to be simulated.
  bool IsSimulationRequired() const;
  // The simulated-session step: without behaviours the race event prepares its participants (taking
  // the simulated riders' results), the kind simulates the session, then the behaviours are told.
  template <class Simulate>
  void RunSimulatedSession(Simulate&& simulate) {
    if (!IsSimulationRequired()) return;
    m_RaceEvent.BehaviourChain = nullptr;
    m_RaceEvent.Prepare();
    simulate();
    m_RaceEvent.NotifyAfterSimulation();
  }

  // The session's race settings only list records that the session kinds own (their race-element
  // settings): it never deletes what it lists.
  CAbsRaceSettings m_RaceSettings;
  DefaultRaceEventBehaviour m_Behaviour;
  RaceEvent m_RaceEvent;
};

}  // namespace GameData

#pragma once
// The race sessions of an event tree: the two races of an offline weekend (Race1Container,
// Race2Container, which applies the grid the player choice carries), the online race
// (OnlineQuickRaceContainer: at most 12 racers, online players first) and the sprint-season race.
// Each prepares its race when it starts, can simulate the race lap by lap when it is not played, and
// orders its results when it ends.
#include "gamedata/events/RaceElementSettings.h"
#include "gamedata/events/RaceEventContainer.h"
#include "gamedata/events/RaceSessionSetup.h"

namespace GameData {

class ItemResults;

class BaseQuickRaceContainer : public RaceEventContainer {
 public:
  BaseQuickRaceContainer();

  const ClassID& GetClassID() const override;
  StandingsFunctor* GetResultFunction() override;
  bool IsInstantiable() const override { return true; }
  // The quick-race session defaults again, then the leaf's reset.
  bool Reset() override;
  // While started: the racing and session lists emptied (room for 32 kept), then idle again.
  void OnRefresh() override;
  void OnEventStarted() override { StartQuickRace(); }
  // The results in the quick-race order.
  void OnEventEnded() override;
  void GetHistoryItems(HistoryItems&) const override {}
  virtual void ApplyStartingGrid() {}
  // The results generator for the riders who are only simulated (time mode 1).
  virtual void ConfigureOpponents();

  // The race settings pointed at, the grid, the quick-race settings fill, the generator.
  void StartQuickRace();
  RaceElementSettings& GetRaceElementSettings() { return m_RaceElementSettings; }

  static KIV::Metadata::Class* GetMetadata();

  RaceElementSettings m_RaceElementSettings;
  bool SettingsLocked = false;  // the race-element settings are filled by the online flow
  bool RetiredPlayers = false;
  KIV::int32 CurrentPilot = 0;
};

class QuickRaceContainer : public BaseQuickRaceContainer {
 public:
  const ClassID& GetClassID() const override;
  // A session the configuration wants simulated is simulated here.
  void OnMainState() override;
  // The offline selection (roster of the player choice), then the race's start.
  void OnEventStarted() override;
  // Lap by lap from the results generator for every simulated racer of an enabled session; then
  // the results ordered and each item given its final record (local players not finished).
  virtual void SimulateRaceSession();

  static KIV::Metadata::Class* GetMetadata();

  bool fakebool = false;
};

class Race1Container : public QuickRaceContainer {
 public:
  const ClassID& GetClassID() const override;
  static KIV::Metadata::Class* GetMetadata();

  char m_cFakeData[1] = {};
};

class Race2Container : public QuickRaceContainer {
 public:
  const ClassID& GetClassID() const override;
  // The player choice's grid, slot by slot up to the first empty one: each named racer gets its
  // place in the first grid-slot field of its configuration.
  void ApplyStartingGrid() override;
  static KIV::Metadata::Class* GetMetadata();

  char m_cFakeData[1] = {};
};

class OnlineQuickRaceContainer : public BaseQuickRaceContainer {
 public:
  OnlineQuickRaceContainer();

  const ClassID& GetClassID() const override;
  bool Reset() override;
  // Present online players, then AI riders by priority; collisions from the race options.
  void OnEventStarted() override;
  // The online result order.
  void OnEventEnded() override;

  const OL_ParticipantSorterFunc* ParticipantSorter = nullptr;  // borrowed, set by the online game mode
};

class SprintSeasonRaceContainer : public OnlineQuickRaceContainer {
 public:
  SprintSeasonRaceContainer() { SprintSeasonRaceContainer::ApplySprintGap(); }

  const ClassID& GetClassID() const override;
  // The extra time after the winner of a sprint-season race.
  virtual void ApplySprintGap() { GameData::ApplySprintGap(m_RaceSettings); }
};

// The online order: valid times first, then more laps, then the smaller total; ties (and two
// invalid times) by participant identifier. True when a may stay before b (also when either is
// missing or not a quick-race item).
bool OnlineQuickRaceComesFirst(const ItemResults* a, const ItemResults* b);

}  // namespace GameData

#pragma once
// The race-element settings a race session fills into its race settings: laps or session time,
// weather, starting grid and the ideal-line markers. Each builder adds its record to the race
// settings' "RaceElement" list, which borrows it.
#include "gamedata/events/RaceEvent.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/elements/WeatherSettings.h"

class CAbsRaceSettings;

namespace GameData {

class Options;
class PlayerChoice;
class RaceOptions;
class WeatherConditions;

class RaceElementSettings {
 public:
  RaceElementSettings();
  RaceElementSettings(const RaceElementSettings&) = delete;
  RaceElementSettings& operator=(const RaceElementSettings&) = delete;

  // The laps: the forced count, else the championship's laps of the weekend at the race length.
  void ApplyLapSession(CAbsRaceSettings* settings, const PlayerChoice* choice, const RaceOptions* raceOptions);
  // The time-out of the current weekend session (0 when unknown).
  void ApplyTimedSession(CAbsRaceSettings* settings, const PlayerChoice* choice);
  // The chosen weather (or the race options' when the choice has none): the race weather, the wet
  // flag and, with weather conditions, the temperatures of the session's time period.
  void ApplyWeather(CAbsRaceSettings* settings, const PlayerChoice* choice, const RaceOptions* raceOptions,
                    const WeatherConditions* weather);
  // The ideal-line switches of local players 0 and 1.
  void ApplyRidingAids(CAbsRaceSettings* settings, const Options* options);
  // The grid in grid-slot order, counted from 1.
  void FillStartingGrid(CAbsRaceSettings* settings, const VehicleEntries& racing);

  void BuildRaceSettings(CAbsRaceSettings* settings, const PlayerChoice* choice, const RaceOptions* raceOptions,
                         const Options* options, const VehicleEntries& racing, const WeatherConditions* weather);
  void BuildQualifyingSettings(CAbsRaceSettings* settings, const PlayerChoice* choice, const Options* options,
                               const WeatherConditions* weather);
  void BuildTimeAttackSettings(CAbsRaceSettings* settings, const PlayerChoice* choice, const Options* options,
                               const WeatherConditions* weather);

  LapSessionRaceElement::Settings m_LapSession;
  TimedSessionRaceElement::Settings m_TimedSession;
  WeatherSettings m_Weather;
  StartingGridRaceElement::Settings m_StartingGrid;
  SplineHelperRaceElement::Settings m_SplineHelper;
  bool m_bFirstFlag = true;
  bool m_bSecondFlag = true;
};

}  // namespace GameData

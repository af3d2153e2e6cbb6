/*
 * Fills the race elements of a session (laps or time limit, weather, starting grid, riding aids)
 * and adds them to the race's settings. The three Build methods choose the elements for a race, a
 * qualifying session or a time attack, and the Apply methods and FillStartingGrid each fill one
 * element held in this object before adding it. Most inputs may be null: the part that depends on
 * them is then skipped or keeps its former values. With null settings the elements are still
 * filled but not added anywhere.
 */
#include "gamedata/events/RaceElementSettings.h"

#include <algorithm>
#include <vector>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeatherConditions.h"
#include "gamelib/race/RaceSettings.h"
#include "vehicle/VehicleCfg.h"

namespace GameData {

// The lap and the timed session carry the same identifier, as they are two forms of one element;
// each Build method adds at most one of them.
RaceElementSettings::RaceElementSettings() {
  m_LapSession.Id = CObjectId("RaceSession");
  m_TimedSession.Id = CObjectId("RaceSession");
  m_Weather.Id = CObjectId("Weather");
  m_StartingGrid.Id = CObjectId("StartingGrid");
  m_SplineHelper.Id = CObjectId("SplineHelper");
}

void RaceElementSettings::ApplyLapSession(CAbsRaceSettings* settings, const PlayerChoice* choice,
                                          const RaceOptions* raceOptions) {
  // Without a choice or race options no session element is added and the lap count stays as it
  // was.
  if (choice == nullptr || raceOptions == nullptr) return;
  m_LapSession.Laps = raceOptions->IsForcingLaps()
                          ? raceOptions->GetLapsCount()
                          : DB::GetChampionshipWeekendLaps(raceOptions->RaceLengthPercentage, choice->CategoryId,
                                                           choice->WeekendId);
  if (settings != nullptr) settings->AddRaceElement(&m_LapSession);
}

void RaceElementSettings::ApplyTimedSession(CAbsRaceSettings* settings, const PlayerChoice* choice) {
  if (choice == nullptr) return;
  m_TimedSession.SessionTime = DB::GetSessionTimeOutSec(choice->CurrentWeekendSessionId);
  if (settings != nullptr) settings->AddRaceElement(&m_TimedSession);
}

void RaceElementSettings::ApplyWeather(CAbsRaceSettings* settings, const PlayerChoice* choice,
                                       const RaceOptions* raceOptions, const WeatherConditions* weather) {
  if (choice == nullptr) return;
  // The weather of the player choice wins, and the race options count only when it is empty.
  // Qualifying and time attack pass no race options, so there the choice alone decides.
  CObjectId conditionKey = choice->CurrentWeather;
  if (conditionKey == CObjectId() && raceOptions != nullptr) conditionKey = raceOptions->WeatherCondition;
  if (settings != nullptr) {
    // An unknown condition leaves the weather, the wet flag and the temperatures of the settings
    // unchanged, but the weather element is still added.
    if (const DB::WeatherCondition* condition = DB::FindWeatherCondition(conditionKey)) {
      settings->Weather = condition->m_RaceWeather;
      settings->WetCondition = condition->m_TrackCondition == CObjectId("Wet");
      const DB::TimePeriod* period =
          weather != nullptr
              ? DB::GetSessionTimePeriod(choice->WeekendId, choice->CategoryId, choice->CurrentWeekendSessionId)
              : nullptr;
      // Temperatures are looked up by time of day, so they need both the weather conditions and a
      // period for this session; without either the settings keep theirs.
      if (period != nullptr) {
        settings->AirTemperature = static_cast<float>(weather->GetAirTemperature(period->m_Key));
        settings->AsphaltTemperature = static_cast<float>(weather->GetGroundTemperature(period->m_Key));
      }
    }
  }
  m_Weather.SessionId = CObjectId();
  if (settings != nullptr) settings->AddRaceElement(&m_Weather);
}

void RaceElementSettings::ApplyRidingAids(CAbsRaceSettings* settings, const Options* options) {
  // Without options the flags keep their earlier values and the element is added all the same.
  if (options != nullptr) {
    for (int player = 0; player < SplineHelperRaceElement::kScreens; ++player) {
      m_SplineHelper.Active[player].Active = options->GetIdealTrajectoryEnabled(player, true);
      m_SplineHelper.Active[player].AllTrack = options->GetIdealTrajectoryAllTrackEnabled(player, true);
    }
  }
  if (settings != nullptr) settings->AddRaceElement(&m_SplineHelper);
}

void RaceElementSettings::FillStartingGrid(CAbsRaceSettings* settings, const VehicleEntries& racing) {
  std::vector<VehicleEntry> sorted;
  sorted.reserve(static_cast<size_t>(racing.Count()));
  for (const VehicleEntry& entry : racing) {
    // Entries without a configuration are left out, because the sort and the loop below read the
    // slot through it.
    if (entry.m_pConfig != nullptr) sorted.push_back(entry);
  }
  // The sort is stable, so racers with equal slots stay in the order of the racing list.
  std::stable_sort(sorted.begin(), sorted.end(), [](const VehicleEntry& a, const VehicleEntry& b) {
    return a.m_pConfig->GetGridSlot() < b.m_pConfig->GetGridSlot();
  });
  // The element is reused from one call to the next, so the former order has to go first.
  m_StartingGrid.StartingOrder.Clear();
  for (const VehicleEntry& entry : sorted) {
    StartingGridRaceElement::StartingOrderEntry slot;
    slot.Participant = entry.m_Id.GetId();
    // The position comes from the slot and not from the place in the sorted list, so gaps remain:
    // slots 0 and 3 give positions 1 and 4.
    slot.Position = entry.m_pConfig->GetGridSlot() + 1;  // the grid counts from 1
    m_StartingGrid.StartingOrder.PushBack(slot);
  }
  if (settings != nullptr) settings->AddRaceElement(&m_StartingGrid);
}

void RaceElementSettings::BuildRaceSettings(CAbsRaceSettings* settings, const PlayerChoice* choice,
                                            const RaceOptions* raceOptions, const Options* options,
                                            const VehicleEntries& racing, const WeatherConditions* weather) {
  ApplyLapSession(settings, choice, raceOptions);
  ApplyWeather(settings, choice, raceOptions, weather);
  FillStartingGrid(settings, racing);
  ApplyRidingAids(settings, options);
}

// The session is limited by time, not laps, and no starting grid is added.
void RaceElementSettings::BuildQualifyingSettings(CAbsRaceSettings* settings, const PlayerChoice* choice,
                                                  const Options* options, const WeatherConditions* weather) {
  ApplyTimedSession(settings, choice);
  ApplyWeather(settings, choice, nullptr, weather);
  ApplyRidingAids(settings, options);
}

// No session element is added here, so neither a lap count nor a time limit comes from this
// method.
void RaceElementSettings::BuildTimeAttackSettings(CAbsRaceSettings* settings, const PlayerChoice* choice,
                                                  const Options* options, const WeatherConditions* weather) {
  ApplyWeather(settings, choice, nullptr, weather);
  ApplyRidingAids(settings, options);
}

}  // namespace GameData

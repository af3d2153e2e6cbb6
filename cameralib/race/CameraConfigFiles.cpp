/*
 * Finds the weather's name by building the id of each known name and comparing it with the race's
 * id, with "Clear" as the fallback.
 */
#include "cameralib/race/CameraConfigFiles.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/CObjectId.h"

const char* GetRaceWeatherName(const CAbsRace* race) {
  static const char* const kNames[] = {"Clear", "Wet", "Cloudy", "Rain"};
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  if (settings == nullptr) return kNames[0];
  for (const char* name : kNames) {
    if (settings->Weather == CObjectId(name)) return name;
  }
  return kNames[0];
}

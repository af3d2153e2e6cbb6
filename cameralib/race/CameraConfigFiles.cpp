#include "cameralib/race/CameraConfigFiles.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/CObjectId.h"
#include "kiv/meta/MetadataQuery.h"

const char* GetRaceWeatherName(const CAbsRace* race) {
  static const char* const kNames[] = {"Clear", "Wet", "Cloudy", "Rain"};
  const CAbsRaceSettings* settings = race != nullptr ? race->GetSettings() : nullptr;
  if (settings == nullptr) return kNames[0];
  for (const char* name : kNames) {
    if (settings->Weather == CObjectId(name)) return name;
  }
  return kNames[0];
}

int CollectMetadataQueryResults(const char* text, KIV::CGrowableArray<void*>& out) {
  if (text == nullptr || text[0] == '\0') return 0;
  const KIV::MetadataQuery query(text, nullptr);
  KIV::MetadataQueryResult result;
  if (!query.IsValid() || !query.Execute(result)) return 0;
  int added = 0;
  for (int i = 0; i < result.Count(); ++i) {
    if (!out.PushBack(result.GetResult(i))) break;
    ++added;
  }
  return added;
}

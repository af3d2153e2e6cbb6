/*
 * Keeps one process-wide pointer for each of the race's five neighbour interfaces, null until a
 * setter installs one, and builds the reflection data of the streaming preload choice. The setters
 * only store the pointer: the installer keeps ownership and has to install null before its object
 * goes away.
 */
#include "gamelib/RaceServices.h"

#include "kiv/meta/Enum.h"

namespace RaceServices {
namespace {
IRaceTrackAccess* g_raceTrack = nullptr;
IRaceCheckpointsAccess* g_raceCheckpoints = nullptr;
IRacePresentationAccess* g_presentation = nullptr;
IRaceCameraAccess* g_cameras = nullptr;
IRaceGuiAccess* g_gui = nullptr;
}  // namespace

IRaceCheckpointsAccess* GetRaceCheckpointsAccess() { return g_raceCheckpoints; }
void SetRaceCheckpointsAccess(IRaceCheckpointsAccess* access) { g_raceCheckpoints = access; }
IRaceTrackAccess* GetRaceTrackAccess() { return g_raceTrack; }
void SetRaceTrackAccess(IRaceTrackAccess* access) { g_raceTrack = access; }
IRacePresentationAccess* GetRacePresentationAccess() { return g_presentation; }
void SetRacePresentationAccess(IRacePresentationAccess* access) { g_presentation = access; }
IRaceCameraAccess* GetRaceCameraAccess() { return g_cameras; }
void SetRaceCameraAccess(IRaceCameraAccess* access) { g_cameras = access; }
IRaceGuiAccess* GetRaceGuiAccess() { return g_gui; }
void SetRaceGuiAccess(IRaceGuiAccess* access) { g_gui = access; }

// The unnamed argument only selects this overload by type. The table is built on the first call
// and the same object is returned from then on.
const KIV::Metadata::Enum* GetEnumMetadata(StreamingPreloadingKind) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"None", kStreamingPreloadNone},
      {"CameraBased", kStreamingPreloadCameraBased},
      {"HumanStartPosition", kStreamingPreloadHumanStartPosition},
  };
  static const KIV::Metadata::Enum s_enum("RaceCameraManager::StreamingPreloadingKind", kItems, 3);
  return &s_enum;
}


}  // namespace RaceServices

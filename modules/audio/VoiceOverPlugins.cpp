/*
 * Publishes the records that voice-over conditions read and refreshes them on request. Register
 * puts the address of a record inside the voice-over data into the metadata registry under a fixed
 * name, Fill writes to that same record, and Unregister takes the name out again. The data object
 * must therefore outlive the registration. The cut-scene plug-in and the name resolver share the
 * search for the local rider's place.
 */
#include "modules/audio/VoiceOverPlugins.h"

#include "gamedata/events/ContainerClasses.h"
#include "gamedata/profile/VoiceOverData.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/meta/MetadataRegistry.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace VoiceOverPlugin {

// Goes from the current race to its vehicle manager, its first local vehicle and that vehicle's
// participant id, then looks the id up in the session's results. A missing link on the way gives
// -1.
int FindPlayerSessionPosition(IInRaceResults* results) {
  if (results == nullptr) return -1;
  CAbsRace* race = GetCurrentRace();
  CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  const CZL_BaseVehicle* local = vehicles != nullptr ? vehicles->FindFirstLocalVehicle() : nullptr;
  if (local == nullptr) return -1;
  GameData::EventResult session;
  if (!results->GetEventResult(GameData::ContainerClass::RaceEventContainer, &session, false)) return -1;
  return session.IndexOfParticipant(local->ParticipantId);
}

// ---- main menu

void MainMenuVoiceOverPlugin::Register(GameData::VoiceOverData& holder) {
  // The registry gets a pointer into the holder, so later writes by Fill need no new registration.
  KIV::MetadataRegistry::AddEntry(kEntryName, &holder.m_MainMenuVoiceOverData,
                                  GameData::MainMenuVoiceOverData::GetMetadata());
}

// Removal goes by name alone, which is why the holder is not used.
void MainMenuVoiceOverPlugin::Unregister(GameData::VoiceOverData&) { KIV::MetadataRegistry::RemoveEntry(kEntryName); }

// The assignment resets the record in place, so the address held by the registry stays valid.
void MainMenuVoiceOverPlugin::Fill(GameData::VoiceOverData& holder) {
  // The menu's facts are told once: read by the lines of this fill, then forgotten.
  holder.m_MainMenuVoiceOverData = GameData::MainMenuVoiceOverData();
}

// ---- track preview

void TrackPreviewVoiceOverPlugin::Register(GameData::VoiceOverData& holder) {
  KIV::MetadataRegistry::AddEntry(kEntryName, &holder.m_TrackPreviewVoiceOverData,
                                  GameData::TrackPreviewVoiceOverData::GetMetadata());
}

void TrackPreviewVoiceOverPlugin::Unregister(GameData::VoiceOverData&) {
  KIV::MetadataRegistry::RemoveEntry(kEntryName);
}

void TrackPreviewVoiceOverPlugin::Fill(GameData::VoiceOverData& holder) {
  // Without choices the record keeps the values of the last fill.
  if (m_pChoices == nullptr) return;
  holder.m_TrackPreviewVoiceOverData.CurrentWeekendSessionId = m_pChoices->GetCurrentWeekendSessionId();
  holder.m_TrackPreviewVoiceOverData.CurrentTrackId = m_pChoices->GetTrackId();
}

// ---- cut scene

void CutSceneVoiceOverPlugin::Register(GameData::VoiceOverData& holder) {
  KIV::MetadataRegistry::AddEntry(kEntryName, &holder.m_CutSceneVoiceOverData,
                                  GameData::CutSceneVoiceOverData::GetMetadata());
}

void CutSceneVoiceOverPlugin::Unregister(GameData::VoiceOverData&) { KIV::MetadataRegistry::RemoveEntry(kEntryName); }

void CutSceneVoiceOverPlugin::Fill(GameData::VoiceOverData& holder) {
  GameData::CutSceneVoiceOverData& data = holder.m_CutSceneVoiceOverData;
  // Each fact is written only when its source can give it; otherwise the earlier value remains.
  if (m_pObjective != nullptr) data.TeamObjectiveReached = m_pObjective->IsObjectiveReached();
  const int position = FindPlayerSessionPosition(m_pResults);
  // Place 0, the winner, is a valid value, so the test has to be >= 0. A result of -1 does not
  // overwrite the stored place.
  if (position >= 0) data.PlayerRacePosition = position;
}

}  // namespace VoiceOverPlugin

/*
 * Publishes the address of the holder's career block, so that Fill can update the facts in place
 * without registering again; the holder has to stay alive until Unregister.
 */
#include "career/CareerVoiceOverPlugin.h"

#include "career/CareerModuleInterfaces.h"
#include "gamedata/profile/VoiceOverData.h"
#include "kiv/meta/MetadataRegistry.h"

namespace VoiceOverPlugin {

void CareerVoiceOverPlugin::Register(GameData::VoiceOverData& holder) {
  KIV::MetadataRegistry::AddEntry(kEntryName, &holder.m_CareerVoiceOverData,
                                  GameData::CareerVoiceOverData::GetMetadata());
}

void CareerVoiceOverPlugin::Unregister(GameData::VoiceOverData& holder) {
  KIV::MetadataRegistry::RemoveEntry(kEntryName);
  holder.m_CareerVoiceOverData.IsPostRaceMotorHome = false;
  holder.m_CareerVoiceOverData.IsSeasonLastEvent = false;
}

void CareerVoiceOverPlugin::Fill(GameData::VoiceOverData& holder) {
  if (m_pQueries == nullptr) return;
  // Exactly one event must remain: with 2 left, or 0 once the season is over, the flag is false.
  holder.m_CareerVoiceOverData.IsSeasonLastEvent = m_pQueries->GetRemainingEventCount(-1) == 1;
}

}  // namespace VoiceOverPlugin

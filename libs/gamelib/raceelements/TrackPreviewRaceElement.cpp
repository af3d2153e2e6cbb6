#include "gamelib/raceelements/TrackPreviewRaceElement.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Mixer.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

// The mixer, unless the sound system is off.
CZL_Mixer* PreviewMixer() { return g_bAudioDisabled ? nullptr : CZL_Mixer::GetInstanceSlot(); }

}  // namespace

const KIV::uint64& TrackPreviewRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("TrackPreviewRaceElementConfig");
  return s_id;
}
RaceElement* TrackPreviewRaceElement::Config::CreateElement() const { return MemNew<TrackPreviewRaceElement>(); }

void TrackPreviewRaceElement::SetPlayerControl(bool on) {
  // A race without a local human has nobody to take control from.
  const CAbsVehicleData* player = m_pRace != nullptr ? m_pRace->GetLocalPlayerData(0) : nullptr;
  if (player != nullptr && player->Vehicle != nullptr) player->Vehicle->SetInputEnabled(on);
}

void TrackPreviewRaceElement::Activate(void*) {
  SetPlayerControl(false);
  const auto* config = static_cast<const Config*>(m_pConfig);
  CZL_Mixer* mixer = PreviewMixer();
  if (config == nullptr || mixer == nullptr) return;
  mixer->DisableChannelGroup(config->SoundGroupToMute, false);
  mixer->SetGroupLocked(config->SoundGroupToMute, true);
}

int TrackPreviewRaceElement::Deactivate(void*) {
  SetPlayerControl(true);
  const auto* config = static_cast<const Config*>(m_pConfig);
  CZL_Mixer* mixer = PreviewMixer();
  if (config == nullptr || mixer == nullptr) return 0;
  mixer->SetGroupLocked(config->SoundGroupToMute, false);
  mixer->EnableChannelGroup(config->SoundGroupToMute, false);
  return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TrackPreviewRaceElement::Config::GetMetadata() {
  using C = TrackPreviewRaceElement::Config;
  return DescribeClass<C, 1>({"TrackPreviewRaceElement", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<CObjectId>("SoundGroupToMute", offsetof(C, SoundGroupToMute), sizeof(CObjectId));
                             });
}

#pragma GCC diagnostic pop

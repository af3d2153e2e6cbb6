/*
 * Takes input from the local player's vehicle and mutes and locks a mixer channel group at
 * activation, and undoes both at deactivation. Activation also looks for the presentation camera
 * and keeps the answer in a flag; while the flag is set, each Update and FrameUpdate raises the
 * end event before handing on to the base class. Deactivate clears the flag, which stops the
 * event.
 */
#include "gamelib/raceelements/TrackPreviewRaceElement.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Mixer.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

// The mixer, unless the sound system is off.
CZL_Mixer* PreviewMixer() { return g_bAudioDisabled ? nullptr : CZL_Mixer::GetInstanceSlot(); }

const KIV::LogContext& PreviewLog() {
  static const KIV::LogContext log("/GAME/RACE/ELEMENTS");
  return log;
}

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
  RaceServices::IRaceCameraAccess* cameras = RaceServices::GetRaceCameraAccess();
  // A missing camera service counts like a missing camera. Without a race the flag stays off and
  // no end event is raised from here.
  m_bNothingToPresent = m_pRace != nullptr && (cameras == nullptr || cameras->FindCamera(*m_pRace, 0, kPresentationCamera) == nullptr);
  if (m_bNothingToPresent) {
    PreviewLog().Warning("track preview: the race cameras have no \"%s\" camera; the presentation ends at once",
                         kPresentationCamera);
  }
  const auto* config = static_cast<const Config*>(m_pConfig);
  CZL_Mixer* mixer = PreviewMixer();
  // Control and the flag are dealt with before this return, so they work the same with the sound
  // system off or without a config.
  if (config == nullptr || mixer == nullptr) return;
  // Disabled first and locked second; Deactivate goes the other way round, since the lock has to
  // be off before the group can be switched on again.
  mixer->DisableChannelGroup(config->SoundGroupToMute, false);
  mixer->SetGroupLocked(config->SoundGroupToMute, true);
}

// The end is told after the activation, once every element of the state (the one that waits for
// it among them) is active; as the presentation's own camera does, on every step until the state is left.
void TrackPreviewRaceElement::EndWithoutPresentation() {
  if (!m_bNothingToPresent) return;
  if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent(kPresentationEndEvent, nullptr, nullptr);
}

int TrackPreviewRaceElement::Update(const StepInfo* step) {
  EndWithoutPresentation();
  return RaceElement::Update(step);
}

// Both kinds of step raise the event, so the end is told by whichever runs first after the
// activation.
void TrackPreviewRaceElement::FrameUpdate(float frameTime) {
  EndWithoutPresentation();
  RaceElement::FrameUpdate(frameTime);
}

int TrackPreviewRaceElement::Deactivate(void*) {
  m_bNothingToPresent = false;
  // Given back before the mixer checks, so a missing mixer or config cannot leave the player
  // without control.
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

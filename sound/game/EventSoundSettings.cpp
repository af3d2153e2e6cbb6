/*
 * Frees what event-sound bindings point at and describes the three settings records to the
 * metadata system. The descriptions nest: the manager settings hold sections, which hold bindings,
 * which point at modifiers and a condition. Release follows the same path downwards, from section
 * to binding to the objects themselves.
 */
#include "sound/game/EventSoundSettings.h"

#include <cstddef>

#include "genericlib/conditions/GenericCondition.h"
#include "genericlib/meta/DescribeClass.h"
#include "sound/game/SoundModifier.h"

// The pointers are cleared as well as deleted, so a record can be released again, or after a
// handler has taken its objects, without a double delete. Copies of the record share the pointers
// and are not cleared, so only one of them may be released.
void ReleaseSettingsObjects(SoundEventSettings& settings) {
  for (int i = settings.Modifiers.Count() - 1; i >= 0; --i) DestroySoundModifier(settings.Modifiers[i]);
  settings.Modifiers.Free();
  DestroyGenericCondition(settings.Condition);
  settings.Condition = nullptr;
}

void ReleaseSectionSettings(EventSoundSection& section) {
  for (SoundEventSettings& settings : section.Settings) ReleaseSettingsObjects(settings);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// The 15 equals the number of properties added below; keep the two in step when adding one. The
// quoted names are what the metadata knows, and they can differ from the member: "SoundModifier"
// fills Modifiers.
KIV::Metadata::Class* SoundEventSettings::GetMetadata() {
  using S = SoundEventSettings;
  return DescribeClass<S, 15>({"SoundEventSettings"}, [](ClassProperties& p) {
    p.Add<GString>("SoundName", offsetof(S, SoundName), sizeof(GString));
    p.Add<GString>("StartEventName", offsetof(S, StartEventName), sizeof(GString));
    p.Add<GString>("StartEventPositionParamName", offsetof(S, StartEventPositionParamName), sizeof(GString));
    p.Add<GString>("VehicleIndexParamName", offsetof(S, VehicleIndexParamName), sizeof(GString));
    p.Add<GString>("StopEventName", offsetof(S, StopEventName), sizeof(GString));
    p.Add<GString>("EventToRaiseOnStop", offsetof(S, EventToRaiseOnStop), sizeof(GString));
    p.Add<GReal>("Delay", offsetof(S, Delay), sizeof(GReal));
    p.Add<GReal>("MaxDuration", offsetof(S, MaxDuration), sizeof(GReal));
    p.Add<GReal>("MinDistance", offsetof(S, MinDistance), sizeof(GReal));
    p.Add<GReal>("MaxDistance", offsetof(S, MaxDistance), sizeof(GReal));
    p.Add<GBool>("Looping", offsetof(S, Looping), sizeof(GBool));
    // The array holds pointers, so copying the record copies the addresses and not the modifiers.
    p.AddArray<SoundModifier*>("SoundModifier", offsetof(S, Modifiers), sizeof(S::Modifiers))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<GenericCompositeCondition*>("Condition", offsetof(S, Condition), sizeof(void*))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<CObjectId>("VehicleScriptId", offsetof(S, VehicleScriptId), sizeof(CObjectId));
    p.Add<GInt>("UseStreamPlayerIndex", offsetof(S, UseStreamPlayerIndex), sizeof(GInt));
  });
}

// The three ids are the ones SectionMatches compares; left out of a file, they keep the member's
// default. "SoundEventSettings" fills the member Settings.
KIV::Metadata::Class* EventSoundSection::GetMetadata() {
  using S = EventSoundSection;
  return DescribeClass<S, 5>({"Section"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Type", offsetof(S, Type), sizeof(CObjectId));
    p.Add<CObjectId>("Track", offsetof(S, Track), sizeof(CObjectId));
    p.Add<CObjectId>("RaceType", offsetof(S, RaceType), sizeof(CObjectId));
    p.AddArray<GString>("SoundLibName", offsetof(S, SoundLibName), sizeof(S::SoundLibName));
    p.AddArray<SoundEventSettings>("SoundEventSettings", offsetof(S, Settings), sizeof(S::Settings));
  });
}

// EventToRaiseOnStop here is the default handed to every handler, while the property of the same
// name in a binding belongs to that binding alone.
KIV::Metadata::Class* EventSoundManagerSettings::GetMetadata() {
  using S = EventSoundManagerSettings;
  return DescribeClass<S, 3>({"EventSoundManagerSettings"}, [](ClassProperties& p) {
    p.AddArray<EventSoundSection>("Section", offsetof(S, Section), sizeof(S::Section));
    p.Add<GString>("EventToRaiseOnStop", offsetof(S, EventToRaiseOnStop), sizeof(GString));
    p.Add<GInt>("StreamPlayerCount", offsetof(S, StreamPlayerCount), sizeof(GInt));
  });
}

#pragma GCC diagnostic pop

// These initialisers run the descriptions at program start, the contained records before the ones
// that contain them.
KIV::Metadata::Class* g_pSoundEventSettingsMetadata = SoundEventSettings::GetMetadata();
KIV::Metadata::Class* g_pEventSoundSectionMetadata = EventSoundSection::GetMetadata();
KIV::Metadata::Class* g_pEventSoundManagerSettingsMetadata = EventSoundManagerSettings::GetMetadata();

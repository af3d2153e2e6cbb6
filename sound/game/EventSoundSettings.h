#pragma once
// The records of the event-sound settings files: the file (EventSoundManagerSettings), its sections
// (EventSoundSection: the context they apply to, their sound libraries, their bindings) and one
// binding of an event to a sound (SoundEventSettings).
//
// A binding only points at its condition and modifiers: copies share them and destroying a record
// frees neither. Whoever builds handlers from the records hands each set to its handler (which takes
// it and clears the pointers) and releases what is left with ReleaseSettingsObjects.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class GenericCompositeCondition;
class SoundModifier;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

struct SoundEventSettings {
  KIV::TString<char> SoundName;
  KIV::TString<char> StartEventName;
  KIV::TString<char> StartEventPositionParamName;
  KIV::TString<char> VehicleIndexParamName;
  KIV::TString<char> StopEventName;
  KIV::TString<char> EventToRaiseOnStop;
  float Delay = 0.0f;
  float MaxDuration = 0.0f;
  float MinDistance = 1.0f;
  float MaxDistance = 10000000000.0f;
  bool Looping = false;
  KIV::CGrowableArray<SoundModifier*> Modifiers;  // "SoundModifier"
  GenericCompositeCondition* Condition = nullptr;
  CObjectId VehicleScriptId;
  KIV::int32 UseStreamPlayerIndex = 0;

  static KIV::Metadata::Class* GetMetadata();
};

struct EventSoundSection {
  CObjectId Type;
  CObjectId Track;
  CObjectId RaceType;
  KIV::CGrowableArray<KIV::TString<char>> SoundLibName;
  KIV::CGrowableArray<SoundEventSettings> Settings;  // "SoundEventSettings"

  static KIV::Metadata::Class* GetMetadata();
};

struct EventSoundManagerSettings {
  KIV::CGrowableArray<EventSoundSection> Section;
  KIV::TString<char> EventToRaiseOnStop;
  KIV::int32 StreamPlayerCount = 1;

  static KIV::Metadata::Class* GetMetadata();
};

// Deletes the condition and the modifiers the record still points at, and clears the pointers.
void ReleaseSettingsObjects(SoundEventSettings& settings);
// The same for every binding of the section.
void ReleaseSectionSettings(EventSoundSection& section);

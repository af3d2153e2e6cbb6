/*
 * Describes the audio settings records to the reflection system, so that a reader can fill them by
 * property name. Each GetMetadata keeps its class, instancer, actions and property table in
 * function-local statics: the first call fills the table and attaches it to the class, and later
 * calls return the same class object. The table of classes at the end makes these calls during
 * static initialisation, when objects of other source files may not be constructed yet. The
 * function-local statics are made on first use and the build flag is constant-initialised, so the
 * calls do not depend on the order of the source files.
 */
#include "sound/library/AudioManagerSettings.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"

// Expands to two arguments, the member's offset and its size, so one use fills two parameters of
// MakeProperty or MakeArrayProperty; parentheses around the whole would turn the pair into a comma
// expression and lose the offset. For a float member such as Volume the second value is
// sizeof(float), 4 on the usual platforms. The calls below pass C as T, the alias that the record
// macro declares for the record being described, so a line copied to another record picks up that
// record's layout.
#define SOUND_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

// One reflected record class with an instancer; fill() adds its properties once.
#define SOUND_RECORD_CLASS(T, NAME, COUNT, FILL)                                                       \
  KIV::Metadata::Class* T::GetMetadata() {                                                             \
    static constinit KIV::Metadata::BuildOnce s_built;                                                 \
    const KIV::Metadata::BuildGuard build(s_built);                                                    \
    static KIV::Metadata::InstancerImpl<T> s_instancer;                                                \
    static KIV::Metadata::ActionContainer<T> s_actions;                                                \
    static KIV::Metadata::Class s_class(sizeof(T), nullptr, 0, NAME, nullptr, 0, nullptr, &s_instancer, \
                                        &s_actions);                                                   \
    static KIV::Metadata::Property s_properties[COUNT];                                                \
    if (build.First()) {                                                                               \
      using C = T;                                                                                     \
      KIV::Metadata::Property* p = s_properties;                                                       \
      FILL                                                                                             \
      s_class.SetProperties(s_properties, COUNT);                                                      \
    }                                                                                                  \
    return &s_class;                                                                                   \
  }

// The count must equal the number of property lines, because p steps through a table of exactly
// that size. Channel has six lines and six entries; a seventh line without a higher count would
// write past the table, and a missing line would leave an unfilled entry that SetProperties still
// receives. The quoted names are separate from the C++ members, so renaming a member leaves the
// file format alone while changing a string changes it. Commas in the property lines must stay
// inside parentheses, or the preprocessor splits the last argument.
SOUND_RECORD_CLASS(CZL_ChannelSettings, "Channel", 6,
                   MakeProperty<CObjectId>(*p++, "ChannelId", SOUND_MEMBER(C, ChannelId), false);
                   MakeProperty<GReal>(*p++, "Volume", SOUND_MEMBER(C, Volume), false);
                   MakeProperty<GBool>(*p++, "Trigger", SOUND_MEMBER(C, Trigger), false);
                   MakeProperty<GReal>(*p++, "VolumeReference", SOUND_MEMBER(C, VolumeReference), false);
                   MakeProperty<GReal>(*p++, "VolumeAttenuator", SOUND_MEMBER(C, VolumeAttenuator), false);
                   MakeProperty<GBool>(*p++, "Locked", SOUND_MEMBER(C, Locked), false);)

SOUND_RECORD_CLASS(CZL_ChannelsGroupSettings, "ChannelsGroupSettings", 2,
                   MakeProperty<CObjectId>(*p++, "GroupId", SOUND_MEMBER(C, GroupId), false);
                   MakeArrayProperty<CObjectId>(*p++, "Channels", SOUND_MEMBER(C, Channels), false);)

SOUND_RECORD_CLASS(CZL_ChannelsPreset, "ChannelsPreset", 2,
                   MakeProperty<CObjectId>(*p++, "PresetId", SOUND_MEMBER(C, PresetId), false);
                   MakeArrayProperty<CZL_ChannelSettings>(*p++, "Channels", SOUND_MEMBER(C, Channels), false);)

SOUND_RECORD_CLASS(CZL_DSPEffectSettings, "DSPEffect", 9,
                   MakeProperty<CObjectId>(*p++, "Type", SOUND_MEMBER(C, Type), false);
                   MakeProperty<GBool>(*p++, "Enabled", SOUND_MEMBER(C, Enabled), false);
                   MakeProperty<GReal>(*p++, "RoomGain", SOUND_MEMBER(C, RoomGain), false);
                   MakeProperty<GReal>(*p++, "DecayTime", SOUND_MEMBER(C, DecayTime), false);
                   MakeProperty<GReal>(*p++, "ReflectionsDelay", SOUND_MEMBER(C, ReflectionsDelay), false);
                   MakeProperty<GReal>(*p++, "ReverbDelay", SOUND_MEMBER(C, ReverbDelay), false);
                   MakeProperty<GReal>(*p++, "Diffusion", SOUND_MEMBER(C, Diffusion), false);
                   MakeProperty<GReal>(*p++, "Density", SOUND_MEMBER(C, Density), false);
                   MakeProperty<GReal>(*p++, "WetDryMix", SOUND_MEMBER(C, WetDryMix), false);)

SOUND_RECORD_CLASS(CZL_DSPSettingsLine, "DSPSettingsLine", 3,
                   MakeProperty<CObjectId>(*p++, "lineId", SOUND_MEMBER(C, lineId), false);
                   MakeArrayProperty<CObjectId>(*p++, "outLine", SOUND_MEMBER(C, outLine), false);
                   MakeArrayProperty<CZL_DSPEffectSettings>(*p++, "Effect", SOUND_MEMBER(C, Effect), false);)

SOUND_RECORD_CLASS(CZL_DSPSettings, "DSPSettings", 1,
                   MakeArrayProperty<CZL_DSPSettingsLine>(*p++, "DSPLine", SOUND_MEMBER(C, DSPLine), false);)

SOUND_RECORD_CLASS(CZL_AudioManagerSettings, "AudioManagerSettings", 4,
                   MakeArrayProperty<CZL_ChannelSettings>(*p++, "Channels", SOUND_MEMBER(C, Channels), false);
                   MakeArrayProperty<CZL_ChannelsGroupSettings>(*p++, "ChannelsGroup",
                                                                SOUND_MEMBER(C, ChannelsGroup), false);
                   MakeArrayProperty<CZL_ChannelsPreset>(*p++, "ChannelsPreset", SOUND_MEMBER(C, ChannelsPreset),
                                                         false);
                   MakeProperty<CZL_DSPSettings>(*p++, "DSPSettings", SOUND_MEMBER(C, DSPSettings), false);)

// The settings records' classes are built before the program's entry.
static const KIV::Metadata::Class* const g_forcedSoundSettingsClasses[] = {
    CZL_AudioManagerSettings::GetMetadata(), CZL_ChannelSettings::GetMetadata(),
    CZL_ChannelsPreset::GetMetadata(),       CZL_DSPSettingsLine::GetMetadata(),
    CZL_DSPSettings::GetMetadata(),          CZL_ChannelsGroupSettings::GetMetadata(),
};

/*
 * Plain data records that nest from the settings root down to single channels and effects. Each
 * described member is listed with its type, offset and size in AudioManagerSettings.cpp, so a new
 * member or a changed type needs the matching property line there. The initialisers are the values
 * of a record that nothing has filled yet.
 */
#pragma once
// The records of "Sfx\\AudioManagerSettings.xml", read by property name.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

struct CZL_ChannelSettings {
  CObjectId ChannelId;
  // Has no property in the "Channel" class, so reading by name does not reach it and it keeps its
  // 0.
  KIV::uint32 reserved = 0;
  float Volume = 1.0f;
  bool Trigger = true;
  float VolumeReference = 1.0f;
  float VolumeAttenuator = 1.0f;
  bool Locked = false;
  static KIV::Metadata::Class* GetMetadata();  // "Channel"
};

struct CZL_ChannelsGroupSettings {
  CObjectId GroupId;
  // Identifiers only, whereas a preset's Channels hold complete channel records of their own.
  KIV::CGrowableArray<CObjectId> Channels;
  static KIV::Metadata::Class* GetMetadata();  // "ChannelsGroupSettings"
};

struct CZL_ChannelsPreset {
  CObjectId PresetId;
  KIV::CGrowableArray<CZL_ChannelSettings> Channels;
  static KIV::Metadata::Class* GetMetadata();  // "ChannelsPreset"
};

// An effect of a DSP line: its kind ("Reverb") and its reverberation values.
struct CZL_DSPEffectSettings {
  CObjectId Type;
  bool Enabled = true;
  float RoomGain = -10.0f;
  float DecayTime = 1.5f;
  float ReflectionsDelay = 0.007f;
  float ReverbDelay = 0.011f;
  float Diffusion = 100.0f;
  float Density = 100.0f;
  float WetDryMix = 50.0f;
  static KIV::Metadata::Class* GetMetadata();  // "DSPEffect"
};

struct CZL_DSPSettingsLine {
  CObjectId lineId;
  KIV::CGrowableArray<CObjectId> outLine;
  KIV::CGrowableArray<CZL_DSPEffectSettings> Effect;
  static KIV::Metadata::Class* GetMetadata();  // "DSPSettingsLine"
};

struct CZL_DSPSettings {
  KIV::CGrowableArray<CZL_DSPSettingsLine> DSPLine;
  static KIV::Metadata::Class* GetMetadata();  // "DSPSettings"
};

struct CZL_AudioManagerSettings {
  KIV::CGrowableArray<CZL_ChannelSettings> Channels;
  KIV::CGrowableArray<CZL_ChannelsGroupSettings> ChannelsGroup;
  KIV::CGrowableArray<CZL_ChannelsPreset> ChannelsPreset;
  // One record held by value, not an array like the members above.
  CZL_DSPSettings DSPSettings;
  static KIV::Metadata::Class* GetMetadata();  // "AudioManagerSettings"
};

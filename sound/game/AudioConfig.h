#pragma once
// The records of the game audio's configuration files, read by property name: "sfx\\AudioConfig.xml"
// (soundLib::AudioConfig and its twelve nested records) and "Sfx\\AmbienceSongsTracksBinding.xml"
// (which ambience song a track plays in which weather). A property the file leaves out keeps the
// constructor's value below.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace soundLib {

// The mixer groups and channels the sound manager switches.
struct SoundManagerChannelsGroupLink {
  CObjectId GameSoundGroup;
  CObjectId MenuSoundGroup;
  CObjectId VoiceSoundChannel;
  CObjectId EngineSoundChannel;
  CObjectId MusicSoundChannel;
  CObjectId MenuMusicSoundChannel;
  CObjectId EnvironmentSoundChannel;
  CObjectId SFXSoundChannel;
  static KIV::Metadata::Class* GetMetadata();
};

// The seven groups whose attenuators follow the player's volume options, in the sound manager's
// channel-table order (entries 8 to 14), then a group that is only loaded.
struct UIOptionChannelsGroupLink {
  static constexpr int kOptionGroupCount = 7;
  CObjectId SpecialFX;
  CObjectId SoundFX;
  CObjectId Voice;
  CObjectId MenuFX;
  CObjectId MenuMusic;
  CObjectId RaceMusic;
  CObjectId EngineGroup;
  CObjectId VoiceOverGroup;
  // The option group of index 0 to 6 (SpecialFX ... EngineGroup); the empty name's id otherwise.
  CObjectId OptionGroup(int index) const;
  static KIV::Metadata::Class* GetMetadata();
};

struct fTunnelEnvAttenuation {
  float value = 1.0f;
  static KIV::Metadata::Class* GetMetadata();
};

struct Point {
  float fX = 0.0f;
  float fY = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

struct DecayCurve {
  KIV::GWString Preset = u"Custom";
  KIV::CGrowableArray<::soundLib::Point> Point;
  static KIV::Metadata::Class* GetMetadata();
};

struct CrowdProperties {
  int iOffTreshold = 100;
  int iLowTreshold = 2;
  int iDefaultLevel = 1;
  static KIV::Metadata::Class* GetMetadata();
};

struct AudioCompressorProperties {
  bool m_bEnabled = true;
  float m_fLimiterTreshold = 0.2f;
  float m_fMinCompression = 0.4f;
  float m_fMaxCompression = 0.25f;
  float m_fLimitDistSlope = 12.0f;
  float m_fSlopeBoost = 0.5f;
  float m_fMinDistSlope = 4.0f;
  static KIV::Metadata::Class* GetMetadata();
};

struct PauseStreamProperties {
  float fPauseMusicAttenuator = 0.3f;
  static KIV::Metadata::Class* GetMetadata();
};

struct WindEffectPreset {
  float m_windMinTolerance = 1.0f;
  float m_windMaxTolerance = 0.2f;
  float m_minVolWindEffectAmount = 0.3f;
  float m_maxVolWindEffectAmount = 1.0f;
  float m_minFreqWindEffectAmount = 0.5f;
  float m_maxFreqWindEffectAmount = 1.5f;
  static KIV::Metadata::Class* GetMetadata();
};

struct CodriverVoiceConfig {
  KIV::GWString CodriverVoiceScripts;
  bool CodriverVoiceActive = false;
  static KIV::Metadata::Class* GetMetadata();
};

struct InputLoadEnginePreset {
  float m_inputFactor = 1.0f;
  bool m_useLoadEngine = true;
  bool useRpmVariationOnChangeUp = false;
  float rpmVariationPeakUp = 0.0f;
  float variationDurationUp = 1.0f;
  float oscillationCountUp = 1.0f;
  bool useRpmVariationOnChangeDown = false;
  float rpmVariationPeakDown = 0.0f;
  float variationDurationDown = 1.0f;
  float oscillationCountDown = 1.0f;
  float throttleToTorqueFactor = 0.0f;
  float throttleToTorqueSmorzer = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

struct RevEngineConfig {
  float ThrottleThreshold = 0.0f;
  float DistanceFromLandThreshold = 0.0f;
  float RpmThreshold = 0.0f;
  float FadeTime = 0.0f;
  bool ReleaseThrottleInAir = false;
  static KIV::Metadata::Class* GetMetadata();
};

// The record's defaults replace the sound manager's own whenever the file is read: a file without
// "CullConfig" culls every vehicle.
struct CullConfig {
  float cullRange = 0.0f;
  int maxCullVehicles = 0;
  bool cullHighlightedBased = false;
  static KIV::Metadata::Class* GetMetadata();
};

struct AudioConfig {
  ::soundLib::SoundManagerChannelsGroupLink SoundManagerChannelsGroupLink;
  ::soundLib::UIOptionChannelsGroupLink UIOptionChannelsGroupLink;
  ::soundLib::fTunnelEnvAttenuation fTunnelEnvAttenuation;
  ::soundLib::DecayCurve DecayCurve;
  ::soundLib::CrowdProperties CrowdProperties;
  ::soundLib::AudioCompressorProperties AudioCompressorProperties;
  ::soundLib::PauseStreamProperties PauseStreamProperties;
  ::soundLib::WindEffectPreset WindEffectPreset;
  ::soundLib::CodriverVoiceConfig CodriverVoiceConfig;
  ::soundLib::InputLoadEnginePreset InputLoadEnginePreset;
  ::soundLib::RevEngineConfig RevEngineConfig;
  ::soundLib::CullConfig CullConfig;
  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace soundLib

struct AmbienceSoundConfiguration {
  CObjectId WeatherId;
  // The file must give it; a song left out plays nothing.
  int SongIndex = -1;
  static KIV::Metadata::Class* GetMetadata();
};

struct TrackAmbienceConfiguration {
  // The identifier of "DefaultTrack" marks the fallback entry.
  CObjectId TrackId;
  KIV::CGrowableArray<::AmbienceSoundConfiguration> AmbienceSoundConfiguration;
  static KIV::Metadata::Class* GetMetadata();
};

struct AmbienceSongsTracksBinding {
  KIV::CGrowableArray<::TrackAmbienceConfiguration> TrackAmbienceConfiguration;
  static KIV::Metadata::Class* GetMetadata();
};

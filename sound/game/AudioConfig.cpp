/*
 * Describes the game's audio configuration records to the metadata system, so that a reader can
 * fill them by property name. Each GetMetadata passes DescribeClass a class name, a property count
 * and a lambda that adds one entry per property with its offset and size. Records added by type
 * inside other records form two trees, rooted at soundLib::AudioConfig and
 * AmbienceSongsTracksBinding. The table at the end runs each GetMetadata during static
 * initialisation, with element records ahead of the records that hold them. OptionGroup stands
 * apart: it finds a volume option's group by index.
 */
#include "sound/game/AudioConfig.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

// Expands to two arguments, the member's offset and its size, so one use fills both trailing
// parameters of Add or AddArray. For Point's fY, the second of two four-byte floats, that is 4 and
// 4. sizeof does not evaluate T::m, which is why no object is needed.
#define AUDIO_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

namespace soundLib {

CObjectId UIOptionChannelsGroupLink::OptionGroup(int index) const {
  // The table is built from the fields on each call, so it shows what they hold at that moment.
  // Its order is a contract with the sound manager's channel table: index 0 is entry 8, so Voice
  // at index 2 is entry 10. A group inserted in the middle shifts every later one, and an eighth
  // initialiser does not compile until kOptionGroupCount is raised.
  const CObjectId groups[kOptionGroupCount] = {SpecialFX, SoundFX, Voice, MenuFX, MenuMusic, RaceMusic, EngineGroup};
  // The range test comes before the read, so a negative index never reaches the table. Index 6
  // gives EngineGroup; index 7 gives a default-built id, not VoiceOverGroup.
  return index >= 0 && index < kOptionGroupCount ? groups[index] : CObjectId();
}

KIV::Metadata::Class* SoundManagerChannelsGroupLink::GetMetadata() {
  using C = SoundManagerChannelsGroupLink;
  // The 8 equals the number of Add calls below and has to change together with them; the other
  // descriptions keep the same rule.
  return DescribeClass<C, 8>({"soundLib::SoundManagerChannelsGroupLink"}, [](ClassProperties& p) {
    // The string is the name looked up in the file, while the macro names the C++ member. Renaming
    // the member is free, but a changed string no longer matches existing files, and the member
    // then keeps its default.
    p.Add<CObjectId>("GameSoundGroup", AUDIO_MEMBER(C, GameSoundGroup));
    p.Add<CObjectId>("MenuSoundGroup", AUDIO_MEMBER(C, MenuSoundGroup));
    p.Add<CObjectId>("VoiceSoundChannel", AUDIO_MEMBER(C, VoiceSoundChannel));
    p.Add<CObjectId>("EngineSoundChannel", AUDIO_MEMBER(C, EngineSoundChannel));
    p.Add<CObjectId>("MusicSoundChannel", AUDIO_MEMBER(C, MusicSoundChannel));
    p.Add<CObjectId>("MenuMusicSoundChannel", AUDIO_MEMBER(C, MenuMusicSoundChannel));
    p.Add<CObjectId>("EnvironmentSoundChannel", AUDIO_MEMBER(C, EnvironmentSoundChannel));
    p.Add<CObjectId>("SFXSoundChannel", AUDIO_MEMBER(C, SFXSoundChannel));
  });
}

KIV::Metadata::Class* UIOptionChannelsGroupLink::GetMetadata() {
  using C = UIOptionChannelsGroupLink;
  return DescribeClass<C, 8>({"soundLib::UIOptionChannelsGroupLink"}, [](ClassProperties& p) {
    p.Add<CObjectId>("SpecialFX", AUDIO_MEMBER(C, SpecialFX));
    p.Add<CObjectId>("SoundFX", AUDIO_MEMBER(C, SoundFX));
    p.Add<CObjectId>("Voice", AUDIO_MEMBER(C, Voice));
    p.Add<CObjectId>("MenuFX", AUDIO_MEMBER(C, MenuFX));
    p.Add<CObjectId>("MenuMusic", AUDIO_MEMBER(C, MenuMusic));
    p.Add<CObjectId>("RaceMusic", AUDIO_MEMBER(C, RaceMusic));
    p.Add<CObjectId>("EngineGroup", AUDIO_MEMBER(C, EngineGroup));
    // Filled from the file like the seven before it, but OptionGroup has no index for it.
    p.Add<CObjectId>("VoiceOverGroup", AUDIO_MEMBER(C, VoiceOverGroup));
  });
}

KIV::Metadata::Class* fTunnelEnvAttenuation::GetMetadata() {
  using C = fTunnelEnvAttenuation;
  // The number sits in a record of its own, so the file gives it as the property "value" inside
  // "fTunnelEnvAttenuation" and not as a bare number there.
  return DescribeClass<C, 1>({"soundLib::fTunnelEnvAttenuation"},
                             [](ClassProperties& p) { p.Add<GReal>("value", AUDIO_MEMBER(C, value)); });
}

KIV::Metadata::Class* Point::GetMetadata() {
  using C = Point;
  // Serves as the element type of DecayCurve's array. A point that gives only fX keeps fY at 0.
  return DescribeClass<C, 2>({"soundLib::Point"}, [](ClassProperties& p) {
    p.Add<GReal>("fX", AUDIO_MEMBER(C, fX));
    p.Add<GReal>("fY", AUDIO_MEMBER(C, fY));
  });
}

KIV::Metadata::Class* DecayCurve::GetMetadata() {
  using C = DecayCurve;
  return DescribeClass<C, 2>({"soundLib::DecayCurve"}, [](ClassProperties& p) {
    // Without this property the text stays "Custom", whether or not the file lists any points.
    p.Add<GWString>("Preset", AUDIO_MEMBER(C, Preset));
    // Inside this class the plain name Point means the data member, so the element type has to be
    // written from the global namespace. The size passed is that of the CGrowableArray object
    // itself, not of one point or of all the points stored.
    p.AddArray<::soundLib::Point>("Point", AUDIO_MEMBER(C, Point));
  });
}

KIV::Metadata::Class* CrowdProperties::GetMetadata() {
  using C = CrowdProperties;
  return DescribeClass<C, 3>({"soundLib::CrowdProperties"}, [](ClassProperties& p) {
    // The spelling "Treshold" is part of the property name, so it has to stay as the files write
    // it.
    p.Add<GInt>("iOffTreshold", AUDIO_MEMBER(C, iOffTreshold));
    p.Add<GInt>("iLowTreshold", AUDIO_MEMBER(C, iLowTreshold));
    p.Add<GInt>("iDefaultLevel", AUDIO_MEMBER(C, iDefaultLevel));
  });
}

KIV::Metadata::Class* AudioCompressorProperties::GetMetadata() {
  using C = AudioCompressorProperties;
  return DescribeClass<C, 7>({"soundLib::AudioCompressorProperties"}, [](ClassProperties& p) {
    // The type argument has to agree with the member: GBool for bool, GReal for float, GInt for
    // int. The macro hands over only an offset and a size, so it does not carry the member's type.
    p.Add<GBool>("m_bEnabled", AUDIO_MEMBER(C, m_bEnabled));
    p.Add<GReal>("m_fLimiterTreshold", AUDIO_MEMBER(C, m_fLimiterTreshold));
    p.Add<GReal>("m_fMinCompression", AUDIO_MEMBER(C, m_fMinCompression));
    p.Add<GReal>("m_fMaxCompression", AUDIO_MEMBER(C, m_fMaxCompression));
    p.Add<GReal>("m_fLimitDistSlope", AUDIO_MEMBER(C, m_fLimitDistSlope));
    p.Add<GReal>("m_fSlopeBoost", AUDIO_MEMBER(C, m_fSlopeBoost));
    p.Add<GReal>("m_fMinDistSlope", AUDIO_MEMBER(C, m_fMinDistSlope));
  });
}

KIV::Metadata::Class* PauseStreamProperties::GetMetadata() {
  using C = PauseStreamProperties;
  return DescribeClass<C, 1>({"soundLib::PauseStreamProperties"}, [](ClassProperties& p) {
    p.Add<GReal>("fPauseMusicAttenuator", AUDIO_MEMBER(C, fPauseMusicAttenuator));
  });
}

KIV::Metadata::Class* WindEffectPreset::GetMetadata() {
  using C = WindEffectPreset;
  // The description carries no ranges, so values arrive as the file writes them. A minimum need
  // not be the smaller of its pair: the wind tolerances default to 1.0 for the minimum and 0.2 for
  // the maximum.
  return DescribeClass<C, 6>({"soundLib::WindEffectPreset"}, [](ClassProperties& p) {
    p.Add<GReal>("m_windMinTolerance", AUDIO_MEMBER(C, m_windMinTolerance));
    p.Add<GReal>("m_windMaxTolerance", AUDIO_MEMBER(C, m_windMaxTolerance));
    p.Add<GReal>("m_minVolWindEffectAmount", AUDIO_MEMBER(C, m_minVolWindEffectAmount));
    p.Add<GReal>("m_maxVolWindEffectAmount", AUDIO_MEMBER(C, m_maxVolWindEffectAmount));
    p.Add<GReal>("m_minFreqWindEffectAmount", AUDIO_MEMBER(C, m_minFreqWindEffectAmount));
    p.Add<GReal>("m_maxFreqWindEffectAmount", AUDIO_MEMBER(C, m_maxFreqWindEffectAmount));
  });
}

KIV::Metadata::Class* CodriverVoiceConfig::GetMetadata() {
  using C = CodriverVoiceConfig;
  return DescribeClass<C, 2>({"soundLib::CodriverVoiceConfig"}, [](ClassProperties& p) {
    // The default is an empty text and the flag below starts false, so a file has to give both
    // properties to name a script and switch the voice on.
    p.Add<GWString>("CodriverVoiceScripts", AUDIO_MEMBER(C, CodriverVoiceScripts));
    p.Add<GBool>("CodriverVoiceActive", AUDIO_MEMBER(C, CodriverVoiceActive));
  });
}

KIV::Metadata::Class* InputLoadEnginePreset::GetMetadata() {
  using C = InputLoadEnginePreset;
  return DescribeClass<C, 12>({"soundLib::InputLoadEnginePreset"}, [](ClassProperties& p) {
    p.Add<GReal>("m_inputFactor", AUDIO_MEMBER(C, m_inputFactor));
    p.Add<GBool>("m_useLoadEngine", AUDIO_MEMBER(C, m_useLoadEngine));
    // The Up and Down properties are two matching sets of four. Each flag starts false and each
    // peak at 0, so a file that only sets the flag still has a peak of 0; duration and oscillation
    // count start at 1.
    p.Add<GBool>("useRpmVariationOnChangeUp", AUDIO_MEMBER(C, useRpmVariationOnChangeUp));
    p.Add<GReal>("rpmVariationPeakUp", AUDIO_MEMBER(C, rpmVariationPeakUp));
    p.Add<GReal>("variationDurationUp", AUDIO_MEMBER(C, variationDurationUp));
    p.Add<GReal>("oscillationCountUp", AUDIO_MEMBER(C, oscillationCountUp));
    p.Add<GBool>("useRpmVariationOnChangeDown", AUDIO_MEMBER(C, useRpmVariationOnChangeDown));
    p.Add<GReal>("rpmVariationPeakDown", AUDIO_MEMBER(C, rpmVariationPeakDown));
    p.Add<GReal>("variationDurationDown", AUDIO_MEMBER(C, variationDurationDown));
    p.Add<GReal>("oscillationCountDown", AUDIO_MEMBER(C, oscillationCountDown));
    p.Add<GReal>("throttleToTorqueFactor", AUDIO_MEMBER(C, throttleToTorqueFactor));
    p.Add<GReal>("throttleToTorqueSmorzer", AUDIO_MEMBER(C, throttleToTorqueSmorzer));
  });
}

KIV::Metadata::Class* RevEngineConfig::GetMetadata() {
  using C = RevEngineConfig;
  // Every number here defaults to 0 and the flag to false, so a record that is present but partly
  // filled mixes file values with zeros.
  return DescribeClass<C, 5>({"soundLib::RevEngineConfig"}, [](ClassProperties& p) {
    p.Add<GReal>("ThrottleThreshold", AUDIO_MEMBER(C, ThrottleThreshold));
    p.Add<GReal>("DistanceFromLandThreshold", AUDIO_MEMBER(C, DistanceFromLandThreshold));
    p.Add<GReal>("RpmThreshold", AUDIO_MEMBER(C, RpmThreshold));
    p.Add<GReal>("FadeTime", AUDIO_MEMBER(C, FadeTime));
    p.Add<GBool>("ReleaseThrottleInAir", AUDIO_MEMBER(C, ReleaseThrottleInAir));
  });
}

KIV::Metadata::Class* CullConfig::GetMetadata() {
  using C = CullConfig;
  return DescribeClass<C, 3>({"soundLib::CullConfig"}, [](ClassProperties& p) {
    p.Add<GReal>("cullRange", AUDIO_MEMBER(C, cullRange));
    p.Add<GInt>("maxCullVehicles", AUDIO_MEMBER(C, maxCullVehicles));
    p.Add<GBool>("cullHighlightedBased", AUDIO_MEMBER(C, cullHighlightedBased));
  });
}

KIV::Metadata::Class* AudioConfig::GetMetadata() {
  using C = AudioConfig;
  // Adding a nested record takes a member in the header, an Add call here, a higher count than 12,
  // and an entry for its class ahead of AudioConfig in the table at the end.
  return DescribeClass<C, 12>({"soundLib::AudioConfig"}, [](ClassProperties& p) {
    // Each member shares its name with its type, and inside this class the plain name finds the
    // member. The leading ::soundLib:: is what makes the template argument a type.
    p.Add<::soundLib::SoundManagerChannelsGroupLink>("SoundManagerChannelsGroupLink",
                                                     AUDIO_MEMBER(C, SoundManagerChannelsGroupLink));
    p.Add<::soundLib::UIOptionChannelsGroupLink>("UIOptionChannelsGroupLink",
                                                 AUDIO_MEMBER(C, UIOptionChannelsGroupLink));
    p.Add<::soundLib::fTunnelEnvAttenuation>("fTunnelEnvAttenuation", AUDIO_MEMBER(C, fTunnelEnvAttenuation));
    p.Add<::soundLib::DecayCurve>("DecayCurve", AUDIO_MEMBER(C, DecayCurve));
    p.Add<::soundLib::CrowdProperties>("CrowdProperties", AUDIO_MEMBER(C, CrowdProperties));
    p.Add<::soundLib::AudioCompressorProperties>("AudioCompressorProperties",
                                                 AUDIO_MEMBER(C, AudioCompressorProperties));
    p.Add<::soundLib::PauseStreamProperties>("PauseStreamProperties", AUDIO_MEMBER(C, PauseStreamProperties));
    p.Add<::soundLib::WindEffectPreset>("WindEffectPreset", AUDIO_MEMBER(C, WindEffectPreset));
    p.Add<::soundLib::CodriverVoiceConfig>("CodriverVoiceConfig", AUDIO_MEMBER(C, CodriverVoiceConfig));
    p.Add<::soundLib::InputLoadEnginePreset>("InputLoadEnginePreset", AUDIO_MEMBER(C, InputLoadEnginePreset));
    p.Add<::soundLib::RevEngineConfig>("RevEngineConfig", AUDIO_MEMBER(C, RevEngineConfig));
    p.Add<::soundLib::CullConfig>("CullConfig", AUDIO_MEMBER(C, CullConfig));
  });
}

}  // namespace soundLib

KIV::Metadata::Class* AmbienceSoundConfiguration::GetMetadata() {
  using C = AmbienceSoundConfiguration;
  // The class name has no "soundLib::" prefix because this record and the two after it live in the
  // global namespace.
  return DescribeClass<C, 2>({"AmbienceSoundConfiguration"}, [](ClassProperties& p) {
    p.Add<CObjectId>("WeatherId", AUDIO_MEMBER(C, WeatherId));
    // Stays at -1 when the file gives no index, which keeps a missing song apart from song 0.
    p.Add<GInt>("SongIndex", AUDIO_MEMBER(C, SongIndex));
  });
}

KIV::Metadata::Class* TrackAmbienceConfiguration::GetMetadata() {
  using C = TrackAmbienceConfiguration;
  return DescribeClass<C, 2>({"TrackAmbienceConfiguration"}, [](ClassProperties& p) {
    p.Add<CObjectId>("TrackId", AUDIO_MEMBER(C, TrackId));
    // Each track entry holds its own list of weather and song pairs. As in DecayCurve, the member
    // hides the type's name, hence the leading "::".
    p.AddArray<::AmbienceSoundConfiguration>("AmbienceSoundConfiguration", AUDIO_MEMBER(C, AmbienceSoundConfiguration));
  });
}

KIV::Metadata::Class* AmbienceSongsTracksBinding::GetMetadata() {
  using C = AmbienceSongsTracksBinding;
  return DescribeClass<C, 1>({"AmbienceSongsTracksBinding"}, [](ClassProperties& p) {
    // The root has this one property, so the whole file hangs below it: tracks first, then the
    // pairs inside each track.
    p.AddArray<::TrackAmbienceConfiguration>("TrackAmbienceConfiguration", AUDIO_MEMBER(C, TrackAmbienceConfiguration));
  });
}

// The configuration records' classes are built before the program's entry.
static const KIV::Metadata::Class* const g_forcedAudioConfigClasses[] = {
    soundLib::SoundManagerChannelsGroupLink::GetMetadata(),
    soundLib::UIOptionChannelsGroupLink::GetMetadata(),
    soundLib::Point::GetMetadata(),
    soundLib::DecayCurve::GetMetadata(),
    soundLib::CrowdProperties::GetMetadata(),
    soundLib::AudioCompressorProperties::GetMetadata(),
    soundLib::PauseStreamProperties::GetMetadata(),
    soundLib::WindEffectPreset::GetMetadata(),
    soundLib::CodriverVoiceConfig::GetMetadata(),
    soundLib::InputLoadEnginePreset::GetMetadata(),
    soundLib::RevEngineConfig::GetMetadata(),
    soundLib::fTunnelEnvAttenuation::GetMetadata(),
    soundLib::CullConfig::GetMetadata(),
    soundLib::AudioConfig::GetMetadata(),
    AmbienceSoundConfiguration::GetMetadata(),
    TrackAmbienceConfiguration::GetMetadata(),
    AmbienceSongsTracksBinding::GetMetadata(),
};

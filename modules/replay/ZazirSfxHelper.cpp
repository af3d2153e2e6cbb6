/*
 * Turns the speed of a rewind into sound: a handful of library sounds, one global pitch and the
 * volumes of two mixer channels. Create reads the settings and builds the helper; Subscribe then
 * takes over the mixer through StartEffect, Update runs the current speed through the formulas,
 * and Unsubscribe plays the closing sound and hands the mixer back. The formulas share one clamped
 * speed and, for the most part, an interpolation in two pieces that meet at the normal speed. The
 * mixer and the global frequency factor reach beyond this class, so a start needs its matching
 * stop.
 */
#include "modules/replay/ZazirSfxHelper.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"

namespace {
const KIV::LogContext& ZazirLog() {
  static const KIV::LogContext log("/GAME/MODULES/REWIND_SFX");
  return log;
}
// std::clamp hands NaN through, because comparisons with NaN are false, so a value is filtered
// here before it is clamped. Infinity takes the fallback as well: in Clamp an infinite speed
// becomes the minimum, not the maximum.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
}  // namespace

// The order must follow SoundIndex, since the constructor loads sound i under name i and the rest
// of the class picks sounds by the enum.
const char* const ZazirSfxHelper::kSoundNames[ZazirSfxHelper::kSoundCount] = {
    "zazir_effect_loop", "zazir_effect_in", "zazir_effect_out", "zazir_effect_move_forward",
    "zazir_effect_move_backward"};

// Ties each property name to the offset and size of its field, which is how the reader can fill
// the plain struct. The 17 has to agree with the number of Add calls, so a new setting changes
// both.
KIV::Metadata::Class* ZazirSfxHelperSettings::GetMetadata() {
  using S = ZazirSfxHelperSettings;
  return DescribeClass<S, 17>({"ZazirSfxSoundSettings"}, [](ClassProperties& p) {
    p.Add<GBool>("Enabled", offsetof(S, Enabled), sizeof(GBool));
    p.Add<GString>("SfxSoundLib", offsetof(S, SfxSoundLib), sizeof(GString));
    p.Add<CObjectId>("EngineChannelId", offsetof(S, EngineChannelId), sizeof(CObjectId));
    p.Add<CObjectId>("ZazirSfxChannelId", offsetof(S, ZazirSfxChannelId), sizeof(CObjectId));
    p.Add<GReal>("EngineVolume", offsetof(S, EngineVolume), sizeof(GReal));
    p.Add<GReal>("ZazirSfxVolume", offsetof(S, ZazirSfxVolume), sizeof(GReal));
    p.Add<GReal>("MaxPitch", offsetof(S, MaxPitch), sizeof(GReal));
    p.Add<GReal>("NormalPitch", offsetof(S, NormalPitch), sizeof(GReal));
    p.Add<GReal>("MinPitch", offsetof(S, MinPitch), sizeof(GReal));
    p.Add<GReal>("MoveAttenuatorMinSpeed", offsetof(S, MoveAttenuatorMinSpeed), sizeof(GReal));
    p.Add<GReal>("MoveAttenuatorNormalSpeed", offsetof(S, MoveAttenuatorNormalSpeed), sizeof(GReal));
    p.Add<GReal>("MoveAttenuatorMaxSpeed", offsetof(S, MoveAttenuatorMaxSpeed), sizeof(GReal));
    p.Add<GReal>("MovePitchShift", offsetof(S, MovePitchShift), sizeof(GReal));
    p.Add<GReal>("LoopAttenuatorMaxSpeed", offsetof(S, LoopAttenuatorMaxSpeed), sizeof(GReal));
    p.Add<GReal>("LoopAttenuatorNormalSpeed", offsetof(S, LoopAttenuatorNormalSpeed), sizeof(GReal));
    p.Add<GReal>("LoopAttenuatorMinSpeed", offsetof(S, LoopAttenuatorMinSpeed), sizeof(GReal));
    p.Add<GReal>("DecreaseEngineSoundFactor", offsetof(S, DecreaseEngineSoundFactor), sizeof(GReal));
  });
}

ZazirSfxHelper* ZazirSfxHelper::Create(float minimumSpeed, float normalSpeed, float maximumSpeed) {
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (audio == nullptr) return nullptr;  // the sound library is off as a whole
  ZazirSfxHelperSettings* settings = ReadSettings(kSettingsFile);
  if (settings == nullptr) {
    ZazirLog().Warning("\"%s\" could not be read: the rewind plays no effects", kSettingsFile);
    return nullptr;
  }
  ZazirSfxHelper* helper = nullptr;
  if (settings->Enabled) helper = MemNew<ZazirSfxHelper>(*settings, minimumSpeed, normalSpeed, maximumSpeed);
  // The helper holds its own copy of the settings, so this one can go whether or not a helper was
  // built.
  DestroySettings(settings);
  return helper;
}

ZazirSfxHelperSettings* ZazirSfxHelper::ReadSettings(const char* path) {
  XmlMetadataReader reader;
  return static_cast<ZazirSfxHelperSettings*>(reader.ReadFile(path, nullptr, ZazirSfxHelperSettings::GetMetadata()));
}

// Destruction goes through the instancer of the same metadata the reader was given, because the
// object comes from the engine's allocator and a plain delete would not match it. Null is
// accepted.
void ZazirSfxHelper::DestroySettings(ZazirSfxHelperSettings* settings) {
  if (settings != nullptr) ZazirSfxHelperSettings::GetMetadata()->GetInstancer()->Destroy(settings);
}

ZazirSfxHelper::ZazirSfxHelper(const ZazirSfxHelperSettings& settings, float minimumSpeed, float normalSpeed,
                               float maximumSpeed)
    : m_Settings(settings), m_fMinimum(minimumSpeed), m_fNormal(normalSpeed), m_fMaximum(maximumSpeed) {
  // A damaged settings file must not put NaN into the mixer: unusable values take the defaults.
  const ZazirSfxHelperSettings defaults;
  for (auto member : {&ZazirSfxHelperSettings::EngineVolume, &ZazirSfxHelperSettings::ZazirSfxVolume,
                      &ZazirSfxHelperSettings::MaxPitch, &ZazirSfxHelperSettings::NormalPitch,
                      &ZazirSfxHelperSettings::MinPitch, &ZazirSfxHelperSettings::MoveAttenuatorMinSpeed,
                      &ZazirSfxHelperSettings::MoveAttenuatorNormalSpeed, &ZazirSfxHelperSettings::MoveAttenuatorMaxSpeed,
                      &ZazirSfxHelperSettings::MovePitchShift, &ZazirSfxHelperSettings::LoopAttenuatorMaxSpeed,
                      &ZazirSfxHelperSettings::LoopAttenuatorNormalSpeed, &ZazirSfxHelperSettings::LoopAttenuatorMinSpeed,
                      &ZazirSfxHelperSettings::DecreaseEngineSoundFactor}) {
    float& value = m_Settings.*member;
    if (!std::isfinite(value) || std::fabs(value) > 1.0e6f) {
      ZazirLog().Warning("\"%s\": a value out of range is replaced by its default", kSettingsFile);
      value = defaults.*member;
    }
  }
  // The three speeds must be ordered for the interpolations to divide by a span.
  if (!(m_fMinimum < m_fNormal && m_fNormal < m_fMaximum)) {
    // The negated test catches NaN too. All three are replaced together, since mending one could
    // still leave them out of order; speeds of 0.5, 0.5 and 1.5, for example, would make the lower
    // span 0 and Interpolate would divide by it.
    ZazirLog().Warning("the rewind speeds %g, %g, %g are not in order: 0.02, 1, 1.5 are used", m_fMinimum, m_fNormal,
                       m_fMaximum);
    m_fMinimum = 0.02f;
    m_fNormal = 1.0f;
    m_fMaximum = 1.5f;
  }
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (audio != nullptr && !m_Settings.SfxSoundLib.IsEmpty()) {
    m_pLibrary = audio->CreateSoundLib(m_Settings.SfxSoundLib.c_str(), true, false);
  }
  // Without a library the sound pointers stay null, which the other methods test for. The helper
  // is still usable: StartEffect sets the mixer channels all the same.
  if (m_pLibrary == nullptr) return;
  for (int i = 0; i < kSoundCount; ++i) {
    CZL_SoundTemplate* sound = m_pLibrary->GetTemplateByName(kSoundNames[i], nullptr);
    m_pSounds[i] = sound != nullptr ? sound->CreateSound() : nullptr;
    if (m_pSounds[i] == nullptr) continue;
    // The effects keep their own pitch while everything else follows the rewind's.
    m_pSounds[i]->SetUseGlobalFreqFactor(false);
    // Kept as the reference for Update, which scales this value and not the sound's current
    // frequency.
    m_fBaseFreq[i] = m_pSounds[i]->GetFreq();
    // Muted here, so the loop that starts below is not heard until Update fades it in. The in and
    // out sounds get their gain when they are played.
    m_pSounds[i]->SetGain(0.0f, true);
  }
  if (m_pSounds[kLoop] != nullptr) {
    m_pSounds[kLoop]->SetLooping(true);
    m_pSounds[kLoop]->Play();
  }
}

ZazirSfxHelper::~ZazirSfxHelper() {
  // The sounds are released before the library whose templates created them is destroyed.
  for (CZL_Sound*& sound : m_pSounds) {
    if (sound != nullptr) sound->Release();
    sound = nullptr;
  }
  if (m_pLibrary != nullptr) {
    if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) audio->DestroySoundLib(m_pLibrary);
  }
  // The factor is static and outlives the helper; left alone, the last rewind pitch would stay on
  // the sounds that follow it.
  CZL_Sound::SetGlobalFreqFactor(1.0f);
}

void ZazirSfxHelper::Subscribe() {
  // The guard matters for the mixer: a second StartEffect would save the effect's own volumes as
  // the ones to restore later.
  if (m_bSubscribed) return;
  m_bSubscribed = true;
  StartEffect();
}

void ZazirSfxHelper::Unsubscribe() {
  if (!m_bSubscribed) return;
  m_bSubscribed = false;
  StopEffect();
  // StopEffect has just changed the global factor, so the cached pitch is read back to agree with
  // it.
  m_fGlobalPitch = CZL_Sound::GetGlobalFreqFactor();
}

static CZL_Mixer* ZazirMixer() {
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  return audio != nullptr ? audio->GetMixer() : nullptr;
}

void ZazirSfxHelper::StartEffect() {
  if (CZL_Mixer* mixer = ZazirMixer()) {
    const int count = mixer->GetChannelListSize();
    m_SavedLocks.assign(static_cast<size_t>(count), 0);
    m_SavedVolumes.assign(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
      const bool locked = mixer->IsLockedByIndex(i);
      m_SavedLocks[static_cast<size_t>(i)] = locked ? 1 : 0;
      m_SavedVolumes[static_cast<size_t>(i)] = mixer->GetVolumeByIndex(i);
      // The lock is lifted while the channel is changed and put back at the end of the same pass.
      // StopEffect follows the same order.
      mixer->SetLockedByIndex(i, false);
      const CObjectId channel = mixer->GetChannelId(i);
      if (channel == m_Settings.EngineChannelId) {
        mixer->EnableChannelByIndex(i);
        mixer->SetMasterVolumeByIndex(i, m_Settings.EngineVolume);
      } else if (channel == m_Settings.ZazirSfxChannelId) {
        mixer->EnableChannelByIndex(i);
        mixer->SetMasterVolumeByIndex(i, m_Settings.ZazirSfxVolume);
      } else {
        mixer->DisableChannelByIndex(i);
      }
      mixer->SetLockedByIndex(i, locked);
    }
    m_bEffectOn = true;
  }
  for (int i : {kIn, kLoop}) {
    CZL_Sound* sound = m_pSounds[i];
    if (sound == nullptr) continue;
    // The in sound still has gain 0 from the constructor or its last level, so it is raised here.
    // The loop is left at its gain because Update drives that one.
    if (i == kIn) sound->SetGain(m_Settings.ZazirSfxVolume, true);
    if (!sound->IsPlaying()) sound->Play();
  }
}

void ZazirSfxHelper::StopEffect() {
  for (int i : {kIn, kLoop}) {
    if (m_pSounds[i] != nullptr) m_pSounds[i]->Stop();
  }
  if (m_pSounds[kOut] != nullptr) {
    m_pSounds[kOut]->SetGain(m_Settings.ZazirSfxVolume, true);
    m_pSounds[kOut]->Play();
  }
  StopMoves();
  CZL_Sound::SetGlobalFreqFactor(m_Settings.NormalPitch);
  // The flag is set only when StartEffect found a mixer and saved its channels. Without it there
  // is nothing to restore, though the sounds and the global pitch above are still dealt with.
  if (!m_bEffectOn) return;
  m_bEffectOn = false;
  CZL_Mixer* mixer = ZazirMixer();
  if (mixer == nullptr) return;
  // The smaller of the two counts keeps the index inside the saved vectors if the mixer has gained
  // channels since StartEffect, and inside the mixer if it has lost some.
  const int count = std::min(mixer->GetChannelListSize(), static_cast<int>(m_SavedVolumes.size()));
  for (int i = 0; i < count; ++i) {
    mixer->SetLockedByIndex(i, false);
    mixer->EnableChannelByIndex(i);
    mixer->SetMasterVolumeByIndex(i, m_SavedVolumes[static_cast<size_t>(i)]);
    mixer->SetLockedByIndex(i, m_SavedLocks[static_cast<size_t>(i)] != 0);
  }
}

float ZazirSfxHelper::Clamp(float speed) const {
  return std::clamp(Finite(speed, m_fMinimum), m_fMinimum, m_fMaximum);
}

// Two straight lines joined at the normal speed. With speeds 0.02, 1, 1.5 and pitches 0.5, 1, 1.5,
// a speed of 0.51 gives 0.5 + 0.5 x 0.49 / 0.98 = 0.75, and 1.25 gives 1 + 0.5 x 0.25 / 0.5 =
// 1.25. The constructor's ordering of the speeds keeps both divisors above 0.
float ZazirSfxHelper::Interpolate(float speed, float atMinimum, float atNormal, float atMaximum) const {
  const float s = Clamp(speed);
  if (s >= m_fNormal) return atNormal + (atMaximum - atNormal) * (s - m_fNormal) / (m_fMaximum - m_fNormal);
  return atMinimum + (atNormal - atMinimum) * (s - m_fMinimum) / (m_fNormal - m_fMinimum);
}

float ZazirSfxHelper::PitchOf(float speed) const {
  return Interpolate(speed, m_Settings.MinPitch, m_Settings.NormalPitch, m_Settings.MaxPitch);
}

// A single line over the whole range that ignores the normal speed: with 0.02 to 1.5, a speed of 1
// gives 0.98 / 1.48, about 0.66.
float ZazirSfxHelper::NormalisedSpeed(float speed) const {
  return (Clamp(speed) - m_fMinimum) / (m_fMaximum - m_fMinimum);
}

float ZazirSfxHelper::MoveVolumeOf(float speed) const {
  return Interpolate(speed, m_Settings.MoveAttenuatorMinSpeed, m_Settings.MoveAttenuatorNormalSpeed,
                     m_Settings.MoveAttenuatorMaxSpeed);
}

// A factor around 1 for the sound's own frequency. With a shift of 0.2 it runs from 0.8 at the
// minimum speed through 1 at the normal speed to 1.2 at the maximum.
float ZazirSfxHelper::MovePitchFactorOf(float speed) const {
  const float s = Clamp(speed);
  if (s > m_fNormal) return 1.0f + m_Settings.MovePitchShift * (s - m_fNormal) / (m_fMaximum - m_fNormal);
  if (s < m_fNormal) return 1.0f - m_Settings.MovePitchShift * (m_fNormal - s) / (m_fNormal - m_fMinimum);
  return 1.0f;
}

// The result is used as a volume, so settings outside 0 to 1 are cut back here.
float ZazirSfxHelper::LoopTargetOf(float speed) const {
  return std::clamp(Interpolate(speed, m_Settings.LoopAttenuatorMinSpeed, m_Settings.LoopAttenuatorNormalSpeed,
                                m_Settings.LoopAttenuatorMaxSpeed),
                    0.0f, 1.0f);
}

// Nothing happens unless both move sounds exist. The opposite one stops first, so they do not
// overlap, and a sound already running is not restarted by repeated calls.
void ZazirSfxHelper::PlayMove(bool forward) {
  CZL_Sound* play = m_pSounds[forward ? kMoveForward : kMoveBackward];
  CZL_Sound* stop = m_pSounds[forward ? kMoveBackward : kMoveForward];
  if (play == nullptr || stop == nullptr) return;
  stop->Stop();
  if (!play->IsPlaying()) play->Play();
}

void ZazirSfxHelper::StopMoves() {
  for (int i : {kMoveForward, kMoveBackward}) {
    if (m_pSounds[i] != nullptr) m_pSounds[i]->Stop();
  }
}

void ZazirSfxHelper::Update(float speed, float dt) {
  if (m_pSounds[kMoveForward] == nullptr && m_pSounds[kMoveBackward] == nullptr) return;
  dt = std::max(0.0f, Finite(dt, 0.0f));
  // Each fade lasts as long as the step itself, so volumes glide from one update to the next.
  // Fractions of a millisecond are dropped: 0.0167 s gives 16.
  const KIV::uint32 fadeMs = static_cast<KIV::uint32>(dt * 1000.0f);
  // The move sounds.
  const float moveVolume = MoveVolumeOf(speed);
  const float pitchFactor = MovePitchFactorOf(speed);
  for (int i : {kMoveForward, kMoveBackward}) {
    if (CZL_Sound* sound = m_pSounds[i]) {
      // Scaled from the base frequency each time; scaling the current one would compound, 1.2
      // becoming 1.44 after two updates.
      sound->SetFreq(m_fBaseFreq[i] * pitchFactor);
      sound->FadeTo(fadeMs, moveVolume);
    }
  }
  // The loop moves toward its target by the decrease factor, never past it.
  const float target = LoopTargetOf(speed);
  // The factor is a rate per second. At 1 and a dt of 0.1, a silent loop needs about seven updates
  // to reach a target of 0.7.
  const float stepSize = m_Settings.DecreaseEngineSoundFactor * dt;
  if (m_fLoopVolume < target) {
    m_fLoopVolume = std::min(target, m_fLoopVolume + stepSize);
  } else {
    m_fLoopVolume = std::max(target, m_fLoopVolume - stepSize);
  }
  if (CZL_Sound* loop = m_pSounds[kLoop]) {
    // A loop that StopEffect has stopped starts again here, so an update after the stop brings it
    // back.
    if (!loop->IsPlaying()) loop->Play();
    loop->FadeTo(fadeMs, m_fLoopVolume);
  }
  // Everything that follows the global pitch plays at the rewind's.
  m_fGlobalPitch = std::clamp(PitchOf(speed), 0.0f, 4.0f);
  CZL_Sound::SetGlobalFreqFactor(m_fGlobalPitch);
  // The channel levels.
  const float n = NormalisedSpeed(speed);
  // The change shrinks as the speed grows and is 0 at the maximum speed. At n = 0.66, factor 1 and
  // dt 0.1 the level gains 0.034; it falls only at the minimum speed, where n is 0.
  const float change = (m_Settings.DecreaseEngineSoundFactor - n * m_Settings.DecreaseEngineSoundFactor) * dt;
  m_fLevel = std::clamp(n > 0.0f ? m_fLevel + change : m_fLevel - change, 0.0f, 1.0f);
  // Speed counts at once and the level adds to it over time: n = 0.66 with a level of 0.034 gives
  // about 0.69, capped by the configured volume. At the minimum speed the channel fades with the
  // level toward 0.
  m_fEngineVolume = std::min(m_Settings.EngineVolume, std::max(0.0f, m_fLevel + n));
  m_fEffectVolume = std::min(m_Settings.ZazirSfxVolume, std::max(0.0f, m_fLevel + n));
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (CZL_Mixer* mixer = audio != nullptr ? audio->GetMixer() : nullptr) {
    mixer->SetMasterVolume(m_Settings.EngineChannelId, m_fEngineVolume);
    mixer->SetMasterVolume(m_Settings.ZazirSfxChannelId, m_fEffectVolume);
  }
}

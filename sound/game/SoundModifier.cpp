/*
 * Turns game values into changes of a playing sound, the mixer, a DSP line or a vehicle's volume.
 * The inputs have to be activated first; Start then resolves their queries, and Update reads the
 * cached results. The attenuator, pitch, position and velocity kinds combine those results as a
 * product or a mean, while the two fades run on countdowns and the DSP and mixer kinds on fixed
 * settings.
 */
#include "sound/game/SoundModifier.h"

#include <algorithm>
#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/audio/AudioDevice.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_Sound.h"

namespace {
// A move shorter than this (squared) keeps the listener that was chosen.
constexpr float kSameSpotSquared = 0.0001f;

float SquaredDistance(const KIV::GVector3& a, const KIV::GVector3& b) {
  KIV::GVector3 d;
  a.Subtract(b, d);
  return d.LengthSquared();
}
}  // namespace

// The id is a function-local static, built at the first call, so code that runs during start-up
// can ask for it whatever the order in which globals are initialised.
#define SOUND_MODIFIER_ID(Type, Name)                           \
  const CObjectId& Type::StaticClassID() {                     \
    static const CObjectId s_id(Name);                         \
    return s_id;                                               \
  }                                                            \
  const CObjectId& Type::GetClassID() const { return StaticClassID(); }
SOUND_MODIFIER_ID(SoundModifier, "SoundPropertyModifier")
SOUND_MODIFIER_ID(SoundAttenuatorModifier, "AttenuatorModifier")
SOUND_MODIFIER_ID(SoundPitchModifier, "PitchModifier")
SOUND_MODIFIER_ID(SoundPositionModifier, "PositionModifier")
SOUND_MODIFIER_ID(SoundVelocityModifier, "VelocityModifier")
SOUND_MODIFIER_ID(SoundFade, "SoundFade")
SOUND_MODIFIER_ID(EngineFade, "EngineFade")
SOUND_MODIFIER_ID(DSPStateModifier, "DSPStateModifier")
SOUND_MODIFIER_ID(MixerModifier, "MixerModifier")
#undef SOUND_MODIFIER_ID

// ---- base

SoundModifier::~SoundModifier() { DestroyValueModifier(m_pMapping); }

void DestroySoundModifier(SoundModifier* modifier) { MemDelete(modifier); }

void SoundModifier::Start() {
  // The event sounds outlive a race (the race set keeps them): each start finds its targets anew, so
  // no input reads the vehicle of a race that has gone.
  ForgetInputTargets();
  // Must follow ForgetInputTargets: a refresh skips inputs whose flag is not set, so in the other
  // order the old query results would stay in use.
  RefreshInputs();
}

void SoundModifier::ActivateInputs() {
  for (SoundModifierInput& input : m_SoundModifierInput) input.Activate();
}

void SoundModifier::RefreshInputs() {
  for (SoundModifierInput& input : m_SoundModifierInput) input.Refresh();
}

// A disabled input reports success and leaves value at 1, so it drops out of the product: 0.5, a
// disabled input and 0.8 give 0.4. One failed read ends the loop, and the callers then leave the
// sound as it is.
bool SoundModifier::GetInputProduct(float& out) const {
  out = 1.0f;
  for (const SoundModifierInput& input : m_SoundModifierInput) {
    float value = 1.0f;
    if (!input.GetValue(value)) {
      out = 0.0f;
      return false;
    }
    out *= value;
  }
  return true;
}

// A disabled input leaves value at zero but still counts in the divisor: (4, 0, 0) beside a
// disabled input averages to (2, 0, 0). The empty case returns first, since the mean would divide
// by zero.
bool SoundModifier::GetInputAverage(KIV::GVector3& out) const {
  const int count = m_SoundModifierInput.Count();
  if (count == 0) return false;
  KIV::GVector3 sum{0.0f, 0.0f, 0.0f};
  for (const SoundModifierInput& input : m_SoundModifierInput) {
    KIV::GVector3 value{0.0f, 0.0f, 0.0f};
    if (!input.GetVector(value)) {
      out = KIV::GVector3{0.0f, 0.0f, 0.0f};
      return false;
    }
    sum += value;
  }
  sum *= 1.0f / static_cast<float>(count);
  out = sum;
  return true;
}

// ---- the kinds

void SoundAttenuatorModifier::Update(float) {
  m_fInputValue = 0.0f;
  if (m_pSound == nullptr || !GetInputProduct(m_fInputValue)) return;
  m_fOutputAttenuator = MapProduct(m_fInputValue);
  m_pSound->SetAttenuator(m_fOutputAttenuator);
}

void SoundPitchModifier::Update(float) {
  m_fInputValue = 0.0f;
  if (m_pSound == nullptr || !GetInputProduct(m_fInputValue)) return;
  const float mapped = MapProduct(m_fInputValue);
  const float rate = static_cast<float>(m_pSound->GetSampleRate());
  // The mapped value is an offset from normal speed: at 44100 Hz, 0 keeps 44100, 0.5 gives 66150
  // and -0.5 gives 22050.
  m_fOutputPitch = rate * mapped + rate;
  m_pSound->SetFreq(m_fOutputPitch);
}

void SoundPositionModifier::Update(float) {
  auto* sound = dynamic_cast<CZL_Sound3D*>(m_pSound);
  if (sound == nullptr) return;
  // Copied before GetInputAverage overwrites m_OutputPosition, because the distance test needs the
  // last update's value.
  KIV::GVector3 position = m_OutputPosition;
  if (!GetInputAverage(m_OutputPosition)) return;
  if (SquaredDistance(position, m_OutputPosition) > kSameSpotSquared) {
    if (const CZL_SoundManager* manager = CZL_SoundManager::FindInstance()) {
      m_iListenerIndex = manager->FindNearestListener(m_OutputPosition, m_iListenerIndex != 0);
      manager->MapToListener(m_iListenerIndex, m_OutputPosition, position);
    } else {
      position = m_OutputPosition;
    }
  }
  sound->SetPos(position);
}

void SoundVelocityModifier::Update(float) {
  auto* sound = dynamic_cast<CZL_Sound3D*>(m_pSound);
  if (sound == nullptr) return;
  KIV::GVector3 velocity = m_OutputVelocity;
  if (!GetInputAverage(m_OutputVelocity)) return;
  if (SquaredDistance(velocity, m_OutputVelocity) > kSameSpotSquared) {
    if (const CZL_SoundManager* manager = CZL_SoundManager::FindInstance()) {
      // A velocity names no place, so the listener is picked by where the sound is at the time of
      // this call.
      m_iListenerIndex = manager->FindNearestListener(sound->GetPos(), m_iListenerIndex != 0);
      manager->MapVelocityToListener(m_iListenerIndex, m_OutputVelocity, velocity);
    } else {
      velocity = m_OutputVelocity;
    }
  }
  sound->SetVel(velocity);
}

// The gain is taken here and not in Start, because by a second start an earlier fade may have
// changed it. Binding null keeps the value remembered before.
void SoundFade::SetSound(CZL_Sound* sound) {
  SoundModifier::SetSound(sound);
  if (sound != nullptr) m_fGainAtBinding = sound->GetGain();
}

void SoundFade::Start() {
  m_fRemainingDelay = m_fDelay;
  m_bFired = false;
  if (m_pSound != nullptr) m_pSound->SetGain(m_fGainAtBinding, false);
  RefreshInputs();
}

void SoundFade::Update(float seconds) {
  if (m_pSound == nullptr) return;
  // With a delay of 0.5 and frames of 0.2 the counter goes 0.3, 0.1, -0.1, and the fade fires on
  // the third update. m_bFired then holds off a repeat while the counter sinks further.
  m_fRemainingDelay -= seconds;
  if (m_fRemainingDelay > 0.0f || m_bFired) return;
  m_bFired = true;
  // A negative or absurd duration from data fades at once rather than wrapping around.
  const float ms = std::clamp(m_fDuration * 1000.0f, 0.0f, 4.0e9f);
  // The upper bound of 4.0e9 fits an unsigned 32-bit integer, which keeps the conversion defined;
  // a duration of 1.5 becomes 1500.
  m_pSound->FadeTo(static_cast<KIV::uint32>(ms), m_fTargetVolume);
}

void EngineFade::Start() {
  // One counter covers both phases: the ramp begins once it has fallen to the duration. With delay
  // 1 and duration 2 it starts at 3 and the volume is left alone until it reaches 2.
  m_fRemaining = m_fDuration + m_fDelay;
  if (m_pAudioVehicle != nullptr && m_fStartVolume >= 0.0f) m_pAudioVehicle->m_fLimiterAttenuator = m_fStartVolume;
  RefreshInputs();
}

void EngineFade::Stop() {
  if (m_pAudioVehicle != nullptr) m_pAudioVehicle->m_fLimiterAttenuator = m_fTargetVolume;
}

void EngineFade::Update(float seconds) {
  if (m_pAudioVehicle == nullptr) return;
  m_fRemaining -= seconds;
  if (m_fRemaining > m_fDuration) return;
  float& volume = m_pAudioVehicle->m_fLimiterAttenuator;
  if (m_fRemaining > 0.0f) {
    // The way still to go is split over the time left after this frame: from 1 to 0 with duration
    // 1, no delay and frames of 0.25, the volume goes 0.667, 0.333, 0. A frame longer than the
    // time left makes the factor exceed 1, and the clamp then holds the volume within 0 to 1.
    volume = std::clamp(volume + (m_fTargetVolume - volume) * seconds / m_fRemaining, 0.0f, 1.0f);
  } else {
    volume = m_fTargetVolume;
  }
}

void DSPStateModifier::Update(float) {
  KIV::CAudioDevice* device = KIV::CAudioDevice::GetInstance();
  // Looked up anew at each update, so no line pointer is kept between frames. Stop is not
  // overridden: the effect stays as last set when the sound ends.
  KIV::IDSPLine* line = device != nullptr ? device->FindDSPLine(m_DSPLine.ToUInt64()) : nullptr;
  if (line == nullptr) return;
  if (m_bEnable) line->EnableEffect(m_DspEffectId.ToUInt64());
  else line->DisableEffect(m_DspEffectId.ToUInt64());
}

void MixerModifier::Start() {
  // The floor is written back to the member because Stop takes its reciprocal: a scale of 0
  // becomes 0.01 and is undone by 100 instead of dividing by zero.
  if (m_fVolumeReferenceScale < 0.01f) m_fVolumeReferenceScale = 0.01f;
  if (CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot()) mixer->ScaleGroupVolumeReference(m_TargetMixerGroup, m_fVolumeReferenceScale);
  m_bApplied = true;
}

// Scalings multiply, so 0.25 is taken back by 4. Without the m_bApplied test, a stop with no start
// before it, or a second stop, would change the group's reference.
void MixerModifier::Stop() {
  if (!m_bApplied) return;
  if (CZL_Mixer* mixer = CZL_Mixer::GetInstanceSlot())
    mixer->ScaleGroupVolumeReference(m_TargetMixerGroup, 1.0f / m_fVolumeReferenceScale);
  m_bApplied = false;
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SoundModifier::GetMetadata() {
  using M = SoundModifier;
  // Not creatable because Update is pure virtual. The 3 matches the properties added here, as the
  // count does for the kinds below.
  return DescribeClass<M, 3, kNotCreatable>(
      {"SoundPropertyModifier", nullptr, StaticClassID().ToUInt64(), "type"}, [](ClassProperties& p) {
        p.AddGetter<GUInt64, M>("type", &M::GetClassID);
        p.AddArray<SoundModifierInput>("SoundModifierInput", offsetof(M, m_SoundModifierInput),
                                       sizeof(M::m_SoundModifierInput));
        p.Add<ValueModifier*>("Mapping", offsetof(M, m_pMapping), sizeof(void*))
            .SetFlag(KIV::Metadata::kPropertyOwned, true);
      });
}

// The base is described before the kind, whichever is asked for first, because its GetMetadata is
// called for the parent argument.
#define SOUND_MODIFIER_CLASS(Type, Name, Count, ...)                                                        \
  KIV::Metadata::Class* Type::GetMetadata() {                                                               \
    using K = Type;                                                                                         \
    return DescribeClass<K, Count>({Name, SoundModifier::GetMetadata(), StaticClassID().ToUInt64()},       \
                                   [](ClassProperties& p) { __VA_ARGS__ });                                 \
  }

// The lists hold settings and outputs. m_fRemainingDelay, m_bFired, m_fRemaining and m_bApplied
// are left out: they are running state that Start sets.
SOUND_MODIFIER_CLASS(SoundAttenuatorModifier, "SoundAttenuatorModifier", 2,
                     p.Add<GReal>("InputValue", offsetof(K, m_fInputValue), sizeof(GReal));
                     p.Add<GReal>("OutputAttenuator", offsetof(K, m_fOutputAttenuator), sizeof(GReal));)
SOUND_MODIFIER_CLASS(SoundPitchModifier, "SoundPitchModifier", 2,
                     p.Add<GReal>("InputValue", offsetof(K, m_fInputValue), sizeof(GReal));
                     p.Add<GReal>("OutputPitch", offsetof(K, m_fOutputPitch), sizeof(GReal));)
SOUND_MODIFIER_CLASS(SoundPositionModifier, "SoundPositionModifier", 1,
                     p.Add<GVector3>("OutputPosition", offsetof(K, m_OutputPosition), sizeof(GVector3));)
SOUND_MODIFIER_CLASS(SoundVelocityModifier, "SoundVelociyModifier", 1,
                     p.Add<GVector3>("OutputVelocity", offsetof(K, m_OutputVelocity), sizeof(GVector3));)
SOUND_MODIFIER_CLASS(SoundFade, "SoundFade", 3,
                     p.Add<GReal>("TargetVolume", offsetof(K, m_fTargetVolume), sizeof(GReal));
                     p.Add<GReal>("Delay", offsetof(K, m_fDelay), sizeof(GReal));
                     p.Add<GReal>("Duration", offsetof(K, m_fDuration), sizeof(GReal));)
SOUND_MODIFIER_CLASS(EngineFade, "EngineFade", 4,
                     p.Add<GReal>("TargetVolume", offsetof(K, m_fTargetVolume), sizeof(GReal));
                     p.Add<GReal>("Delay", offsetof(K, m_fDelay), sizeof(GReal));
                     p.Add<GReal>("Duration", offsetof(K, m_fDuration), sizeof(GReal));
                     p.Add<GReal>("StartVolume", offsetof(K, m_fStartVolume), sizeof(GReal));)
SOUND_MODIFIER_CLASS(DSPStateModifier, "DSPStateModifier", 3,
                     p.Add<CObjectId>("DSPLine", offsetof(K, m_DSPLine), sizeof(CObjectId));
                     p.Add<CObjectId>("DspEffectId", offsetof(K, m_DspEffectId), sizeof(CObjectId));
                     p.Add<GBool>("Enable", offsetof(K, m_bEnable), sizeof(GBool));)
SOUND_MODIFIER_CLASS(MixerModifier, "MixerModifier", 2,
                     p.Add<CObjectId>("TargetMixerGroup", offsetof(K, m_TargetMixerGroup), sizeof(CObjectId));
                     p.Add<GReal>("VolumeRefercenceScale", offsetof(K, m_fVolumeReferenceScale), sizeof(GReal));)
#undef SOUND_MODIFIER_CLASS

#pragma GCC diagnostic pop

// Start-up objects: the kinds are known by their type values before any settings are read.
KIV::Metadata::Class* g_pSoundModifierMetadata = SoundModifier::GetMetadata();
KIV::Metadata::Class* g_pSoundAttenuatorModifierMetadata = SoundAttenuatorModifier::GetMetadata();
KIV::Metadata::Class* g_pSoundPitchModifierMetadata = SoundPitchModifier::GetMetadata();
KIV::Metadata::Class* g_pSoundPositionModifierMetadata = SoundPositionModifier::GetMetadata();
KIV::Metadata::Class* g_pSoundVelocityModifierMetadata = SoundVelocityModifier::GetMetadata();
KIV::Metadata::Class* g_pSoundFadeMetadata = SoundFade::GetMetadata();
KIV::Metadata::Class* g_pEngineFadeMetadata = EngineFade::GetMetadata();
KIV::Metadata::Class* g_pDSPStateModifierMetadata = DSPStateModifier::GetMetadata();
KIV::Metadata::Class* g_pMixerModifierMetadata = MixerModifier::GetMetadata();

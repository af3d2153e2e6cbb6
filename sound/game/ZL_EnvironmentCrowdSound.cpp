/*
 * Chooses one of two crowd sounds from the race context and plays a one-shot spot sound when that
 * context changes. Each Update runs UpdateLevel, which gathers the force flag, the spot events and
 * the wanted level and hands them to SetLevel. SetLevel stores the level and starts its sound
 * through the base class's PlayCounted, which calls back into play() here. One random state per
 * object feeds both the random level and the spot's pitch, and a reset rewinds it to its seed.
 */
#include "sound/game/ZL_EnvironmentCrowdSound.h"

#include <cmath>

#include "genericlib/math/Ran0Random.h"
#include "screens/common/CommonHelpers.h"
#include "sound/game/SoundInput.h"
#include "sound/game/SoundScript.h"
#include "sound/game/ZL_EnvironmentSoundComponent.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"

namespace {
constexpr const char* kEnvironmentCrowdLabel = "CZL_EnvironmentCrowdSound";
}

// The seed comes from the clock, so crowds built at different times usually draw differently. The
// product is unsigned and may wrap.
CZL_EnvironmentCrowdSound::CZL_EnvironmentCrowdSound(CZL_EnvironmentSoundComponent* owner,
                                                     const soundLib::CrowdProperties& properties)
    : CZL_EnvironmentSound(owner),
      m_seed(static_cast<int32_t>(static_cast<KIV::uint32>(GetTimeMicroseconds()) * 173u)) {
  // Must come before DrawRandomLevel, which reads and advances m_state.
  m_state = m_seed;
  DrawRandomLevel();
  SetCrowdProperties(properties);
}

// Clears the pointers only; no sound is deleted here.
CZL_EnvironmentCrowdSound::~CZL_EnvironmentCrowdSound() {
  for (CZL_Sound*& sound : m_sounds) sound = nullptr;
}

const ClassID CZL_EnvironmentCrowdSound::s_ClassID("EnvironmentCrowdSound", &CZL_EnvironmentSound::s_ClassID);

int CZL_EnvironmentCrowdSound::GetSampleIndex(int i) const { return i >= 0 && i < 3 ? m_sampleIndices[i] : -1; }

CZL_Sound* CZL_EnvironmentCrowdSound::GetSound(int i) const { return i >= 0 && i < 3 ? m_sounds[i] : nullptr; }

void CZL_EnvironmentCrowdSound::SetSampleIndex(int value, int i) {
  if (i >= 0 && i < 3) m_sampleIndices[i] = value;
}

void CZL_EnvironmentCrowdSound::SetSound(CZL_Sound* sound, int sampleIndex, int i) {
  if (i < 0 || i >= 3) return;
  m_sounds[i] = sound;
  if (sound != nullptr) sound->SetVoiceScalar(0.8f);
  m_sampleIndices[i] = sampleIndex;
  m_bIsReady = sound != nullptr;
}

// Restores the template numbers Setup uses for the two levels; the sounds and the spot's number
// stay as they are.
void CZL_EnvironmentCrowdSound::Clear() {
  m_sampleIndices[0] = 1;
  m_sampleIndices[1] = 0;
}

// The templates are fixed, so sampleIndex only decides whether sounds are created (0 or more). The
// delays are not stored; they serve just to work out looping.
void CZL_EnvironmentCrowdSound::Setup(int sampleIndex, CZL_SoundLib* library, float gain, float frequency,
                                      float maxDist, float minDist, int distanceType, const KIV::GVector3& position,
                                      float minDelay, float maxDelay, int loops) {
  if (library != nullptr && sampleIndex >= 0) {
    // Sound 0 plays template 1, sound 1 template 0, the spot template 2.
    static constexpr int kTemplates[3] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
      CZL_SoundTemplate* source = library->GetSoundTemplate(kTemplates[i]);
      SetSound(source != nullptr ? source->CreateSound() : nullptr, kTemplates[i], i);
    }
  }
  // These setters push their values into the sounds through ApplyGain and ApplyRange, so the
  // sounds have to exist by now.
  SetMaxGain(gain);
  SetMaxDist(maxDist);
  SetMinDist(minDist);
  for (int i = 0; i < 2; ++i) {
    if (m_sounds[i] == nullptr) continue;
    m_sounds[i]->SetFreq(frequency);
    m_sounds[i]->SetGain(gain, true);
  }
  SetPosition(position);
  SetDistanceType(distanceType);
  const bool looping = minDelay <= 0.000001f && maxDelay <= 0.000001f && loops == kEndlessLoops;
  for (int i = 0; i < 2; ++i) {
    if (m_sounds[i] != nullptr) m_sounds[i]->SetLooping(looping);
  }
  SetLoops(loops);
}

// Returns the sound to start without starting it; PlayCounted does that. A random level is
// resolved and stored here, and level -1 gives null just as silence does.
CZL_Sound* CZL_EnvironmentCrowdSound::play() {
  if (m_level == kSilentLevel) return nullptr;
  if (m_level == kRandomLevel) m_level = m_randomLevel;
  return m_level == 0 || m_level == 1 ? m_sounds[m_level] : nullptr;
}

// The spot is not stopped, but its latch is cleared so it can play again. Level -1 makes the next
// SetLevel treat a plain level as new.
void CZL_EnvironmentCrowdSound::stop() {
  SoundCheck(m_sounds[0] == nullptr && m_sounds[1] == nullptr, kEnvironmentCrowdLabel, "null sound");
  for (int i = 0; i < 2; ++i) {
    if (m_sounds[i] != nullptr) m_sounds[i]->Stop();
  }
  m_bSpotPlayed = false;
  m_level = -1;
}

void CZL_EnvironmentCrowdSound::pause() {
  for (CZL_Sound* sound : m_sounds) {
    if (sound != nullptr) sound->Pause();
  }
}

bool CZL_EnvironmentCrowdSound::IsPlaying() const {
  return (m_sounds[0] != nullptr && m_sounds[0]->IsPlaying()) || (m_sounds[1] != nullptr && m_sounds[1]->IsPlaying());
}

// Covers the two levels and not the spot, unlike ApplyGain, which reaches all three slots when
// they hold 3D sounds.
void CZL_EnvironmentCrowdSound::SetGain(float gain) {
  for (int i = 0; i < 2; ++i) {
    if (m_sounds[i] != nullptr) m_sounds[i]->SetGain(gain, true);
  }
}

void CZL_EnvironmentCrowdSound::DrawRandomLevel() {
  const float r = Ran0Random::NextFloatBelowOne(m_state);
  m_randomLevel = r < 0.5f ? 1 : 0;
}

// Rewinding the state before the draw gives the same random level as at construction, and the spot
// draws repeat as well.
void CZL_EnvironmentCrowdSound::OnReset() {
  m_state = m_seed;
  for (CZL_Sound* sound : m_sounds) {
    if (sound != nullptr) sound->Stop();
  }
  DrawRandomLevel();
  m_level = -1;
  m_bSpotPlayed = false;
}

void CZL_EnvironmentCrowdSound::ApplyRange() {
  for (CZL_Sound* sound : m_sounds) {
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetPos(m_position);
      sound3D->SetMaxDist(m_fMaxDist);
      sound3D->SetMinDist(m_fMinDist);
    }
  }
}

void CZL_EnvironmentCrowdSound::ApplyGain() {
  for (CZL_Sound* sound : m_sounds) {
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) sound3D->SetGain(m_fMaxGain / LiveDivisor(), true);
  }
}

void CZL_EnvironmentCrowdSound::ApplyFreq() {
  for (int i = 0; i < 2; ++i) {
    if (m_sounds[i] != nullptr) m_sounds[i]->SetFreq(m_fFreq);
  }
}

void CZL_EnvironmentCrowdSound::ApplyLooping() {
  for (int i = 0; i < 2; ++i) {
    if (m_sounds[i] != nullptr) m_sounds[i]->SetLooping(m_bLooping);
  }
}

// On false neither output has been written, so a caller must not use them.
bool CZL_EnvironmentCrowdSound::ReadContext(SoundContextRecord& context, bool& vehicleFlag) const {
  const CZL_SoundComponent* owner = m_pOwner != nullptr ? m_pOwner->GetOwner() : nullptr;
  const IVehicleSoundInput* input = owner != nullptr ? owner->GetSoundInput() : nullptr;
  if (input == nullptr) return false;
  context = input->GetContext();
  vehicleFlag = input->GetVehicleFlags()[4];
  return true;
}

int CZL_EnvironmentCrowdSound::ComputeLevel() const {
  SoundContextRecord context;
  bool flag = false;
  if (!ReadContext(context, flag)) return m_defaultLevel;
  switch (context.f) {
    case 1:
      if (flag) return m_defaultLevel;
      if (context.d <= 30.0f) return 0;
      // With thresholds 100 and 2, a value of 2 gives level 0, 3 gives level 1, exactly 100 gives
      // level 0 again and 101 gives silence.
      if (context.a > m_offThreshold) return kSilentLevel;
      if (context.a == m_offThreshold || context.a <= m_lowThreshold) return 0;
      return 1;
    case 2:
      if (context.d <= 7.0f) return 0;
      // The marker is returned unresolved; SetLevel swaps it for m_randomLevel, so repeated
      // updates keep to one level instead of drawing anew.
      return flag ? m_defaultLevel : kRandomLevel;
    case 3: return 1;
    default: return m_defaultLevel;
  }
}

// This check has memory: it takes in the current values, so a second call with the same context
// returns false. PostUpdate calls it for that effect and drops the result. While the low byte of g
// is zero or the flag is set, the remembered values stand still, and a change made meanwhile
// counts at the next accepted call.
bool CZL_EnvironmentCrowdSound::ComputeSpotEvents() {
  if (m_pOwner == nullptr) return false;
  SoundCheck(m_pOwner->GetOwner() == nullptr, kEnvironmentCrowdLabel, "null target");
  SoundContextRecord context;
  bool flag = false;
  if (!ReadContext(context, flag)) return false;
  const auto spotBytes = static_cast<KIV::uint16>(context.g);
  if ((spotBytes & 0xFF) == 0 || flag) return false;
  // Going from 6 to 5 is an event; going from 5 to 6 just moves the remembered value.
  bool event = context.a < m_lastValue0;
  m_lastValue0 = context.a;
  const bool value4 = context.e != 0;
  if (value4 && !m_bLastValue4) event = true;
  m_bLastValue4 = value4;
  return event;
}

// The high byte of g asks for force, the low byte admits spot events: 0x0100 forces the level and
// allows no event. Force needs the vehicle flag set, where spot events need it clear.
bool CZL_EnvironmentCrowdSound::IsLevelForced() const {
  SoundContextRecord context;
  bool flag = false;
  if (!ReadContext(context, flag)) return false;
  return ((static_cast<KIV::uint16>(context.g) >> 8) & 0xFF) != 0 && flag;
}

void CZL_EnvironmentCrowdSound::UpdateLevel() {
  const bool force = IsLevelForced();
  const bool event = ComputeSpotEvents();
  SetLevel(ComputeLevel(), event, force);
}

// A plain level starts its sound only if it is lower than the current one, if there is none yet
// (-1) or if forced. From 1 to 0 the spot plays and sound 0 starts; from 0 to 1 without force the
// level is stored and nothing starts. A random level is also stored without a start.
void CZL_EnvironmentCrowdSound::SetLevel(int level, bool spotEvent, bool force) {
  if (level == kRandomLevel) {
    m_level = m_randomLevel;
  } else {
    const int current = m_level;
    if (level < current || current == -1 || force) {
      // Has to run before m_level changes, because PlaySpot takes its base frequency from the
      // current level's sound.
      if (current == 1 && level == 0) PlaySpot();
      if (level != m_level) {
        m_level = level;
        PlayCounted();
      }
    } else {
      m_level = level;
    }
  }
  if (spotEvent) PlaySpot();
}

// The latch allows one spot until stop or OnReset clears it, even if SetLevel asks twice in one
// call.
void CZL_EnvironmentCrowdSound::PlaySpot() {
  CZL_Sound* spot = m_sounds[2];
  if (spot == nullptr || m_bSpotPlayed) return;
  m_bSpotPlayed = true;
  spot->Play();
  m_fSpotDraw = Ran0Random::NextFloatBelowOne(m_state);
  const CZL_Sound* current = m_level == 0 || m_level == 1 ? m_sounds[m_level] : nullptr;
  const float f = current != nullptr ? current->GetFreq() : spot->GetFreq();
  // Varies the frequency by up to a tenth either way: a draw of 0.25 gives 0.95 times the base.
  spot->SetFreq(f * (0.9f + 0.2f * m_fSpotDraw));
}

void CZL_EnvironmentCrowdSound::SetCrowdProperties(const soundLib::CrowdProperties& properties) {
  m_offThreshold = properties.iOffTreshold;
  m_lowThreshold = properties.iLowTreshold;
  m_defaultLevel = properties.iDefaultLevel;
}

// Sounds are updated whether or not they play. A 3D sound gets its place and velocity here but no
// new gain; for another kind the distance fade is worked out by hand.
void CZL_EnvironmentCrowdSound::Update(const KIV::GVector3& listenerVelocity, float distance,
                                       const KIV::GVector3& listenerPosition, const KIV::GVector3& mappedPosition,
                                       KIV::uint32 elapsedMs) {
  UpdateLevel();
  for (CZL_Sound* sound : m_sounds) {
    if (sound == nullptr) continue;
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetPos(mappedPosition);
      sound3D->SetVel(listenerVelocity);
    } else {
      SetGain(DistanceGain(FadeDistance(distance, listenerPosition)) / LiveDivisor());
    }
    sound->Update(elapsedMs, false);
  }
}

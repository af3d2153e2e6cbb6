/*
 * Holds a set of interchangeable sounds for one place and plays one of them at a time, faded by
 * distance. Setup stores the range and delays, then creates the sounds; ChooseSound picks one,
 * play() returns it and PlayCounted starts it if the play count allows. The setters store a value
 * and then call a virtual hook, so a derived class can pass it on to its own sounds. A pause runs
 * through ChooseDelay, StartWait and GetWaitSeconds in that order, with m_bWaiting marking a delay
 * whose clock has not started.
 */
#include "sound/game/ZL_EnvironmentSound.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "screens/common/CommonHelpers.h"
#include "sound/game/SoundScript.h"
#include "sound/game/ZL_EnvironmentSoundComponent.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"

namespace {

constexpr const char* kEnvironmentLabel = "CZL_EnvironmentSound";
// A fixed start value, so the sequence of pauses is the same after each ResetDelayGenerator.
constexpr int32_t kDelaySeed = 123545;

// One generator for every environment sound's pauses.
int32_t& DelayState() {
  static int32_t state = kDelaySeed;
  return state;
}

}  // namespace

// The timer frequency is the number of ticks in a second and has to match the microseconds of
// GetTimeMicroseconds.
CZL_EnvironmentSound::CZL_EnvironmentSound(CZL_EnvironmentSoundComponent* owner)
    : m_pOwner(owner), m_timerFrequency(1000000), m_waitStart(GetTimeMicroseconds()) {
  SoundCheck(owner == nullptr, kEnvironmentLabel, "null manager");
  m_variants.reserve(kMaxVariants);
}

// Variant holds plain pointers, so neither this nor Clear destroys a sound.
CZL_EnvironmentSound::~CZL_EnvironmentSound() = default;

const ClassID CZL_EnvironmentSound::s_ClassID("EnvironmentSound", nullptr);

int CZL_EnvironmentSound::GetSoundCount() const { return static_cast<int>(m_variants.size()); }

int CZL_EnvironmentSound::GetSampleIndex(int i) const {
  return i >= 0 && i < GetSoundCount() ? m_variants[static_cast<size_t>(i)].sampleIndex : -1;
}

// Null for an index out of range, which covers the -1 that ChooseSound stores when there are no
// variants.
CZL_Sound* CZL_EnvironmentSound::GetSound(int i) const {
  return i >= 0 && i < GetSoundCount() ? m_variants[static_cast<size_t>(i)].sound : nullptr;
}

void CZL_EnvironmentSound::SetSampleIndex(int value, int i) {
  if (i >= 0 && i < GetSoundCount()) m_variants[static_cast<size_t>(i)].sampleIndex = value;
}

void CZL_EnvironmentSound::SetSound(CZL_Sound* sound, int sampleIndex, int i) {
  if (i >= 0 && i < GetSoundCount()) {
    Variant& v = m_variants[static_cast<size_t>(i)];
    v.sound = sound;
    if (sound != nullptr) sound->SetVoiceScalar(0.8f);
    v.sampleIndex = sampleIndex;
  }
  // Readiness is worked out over the whole list, so a single null sound makes the object unready.
  m_bIsReady = true;
  for (const Variant& v : m_variants) m_bIsReady = m_bIsReady && v.sound != nullptr;
}

void CZL_EnvironmentSound::Clear() {
  m_variants.clear();
  m_listenerIndex = 1;
}

// Reads m_fMaxDist, which must be set first. With a MaxDist of 50 the 3D sound gets 50 and 100, so
// the whole range that DistanceGain fades over lies within the sound's own minimum distance.
CZL_Sound* CZL_EnvironmentSound::CreateRangedSound(CZL_SoundLib* library, int sampleIndex) const {
  CZL_SoundTemplate* source = library != nullptr ? library->GetSoundTemplate(sampleIndex) : nullptr;
  CZL_Sound* sound = source != nullptr ? source->CreateSound() : nullptr;
  if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
    sound3D->SetMinDist(m_fMaxDist);
    sound3D->SetMaxDist(2.0f * m_fMaxDist);
  }
  return sound;
}

// Order matters: the range is set before the sounds are created from it, and gain, frequency and
// looping come last because their Apply methods walk m_variants. New variants are appended, so
// without a Clear a second call adds to the old ones.
void CZL_EnvironmentSound::Setup(int sampleIndex, CZL_SoundLib* library, float gain, float frequency, float maxDist,
                                 float minDist, int distanceType, const KIV::GVector3& position, float minDelay,
                                 float maxDelay, int loops) {
  m_iSoundIndex = sampleIndex;
  SetDistanceType(distanceType);
  SetPosition(position);
  SetMaxDist(maxDist);
  SetMinDist(minDist);
  m_fMinDelay = minDelay;
  m_fMaxDelay = maxDelay;
  // Needs both delays stored already.
  ChooseDelay();
  SetLoops(loops);
  if (library != nullptr && sampleIndex >= 0) {
    CZL_SoundTemplate* source = library->GetSoundTemplate(sampleIndex);
    if (source != nullptr) {
      m_variants.push_back({sampleIndex, CreateRangedSound(library, sampleIndex)});
      const char* base = SoundTemplateName(source);
      if (base[0] != '\0') {
        // Looks for numbered siblings of the template: a base name "wind" tries wind01 to wind10.
        // A missing number is skipped and does not end the search.
        for (int k = 1; k <= kMaxVariants; ++k) {
          char name[300];
          std::snprintf(name, sizeof name, "%s%02d", base, k);
          int index = -1;
          if (library->GetTemplateByName(name, &index) != nullptr && index >= 0) {
            m_variants.push_back({index, CreateRangedSound(library, index)});
          }
        }
      }
    }
  }
  // Ready once every variant has its sound; a sample without a template gives none and stays unready.
  m_bIsReady = !m_variants.empty();
  for (const Variant& v : m_variants) m_bIsReady = m_bIsReady && v.sound != nullptr;
  SetMaxGain(gain);
  SetFreq(frequency);
  // Loops without a break only if neither delay is above zero and the loops are endless. Delays of
  // 0 and 0 with 11 loops do; a maxDelay of 2, or 3 loops, gives separate plays.
  SetLooping(minDelay <= 0.000001f && maxDelay <= 0.000001f && loops == kEndlessLoops);
}

// Only hands out the chosen variant; PlayCounted starts it.
CZL_Sound* CZL_EnvironmentSound::play() { return GetSound(m_currentVariant); }

// Also drops a delay that was drawn but whose clock has not started, so StartWait does nothing
// until ChooseDelay runs again.
void CZL_EnvironmentSound::stop() {
  for (const Variant& v : m_variants) {
    if (v.sound != nullptr) v.sound->Stop();
  }
  m_bWaiting = false;
}

void CZL_EnvironmentSound::pause() {
  for (const Variant& v : m_variants) {
    SoundCheck(v.sound == nullptr, kEnvironmentLabel, "null sound");
    if (v.sound != nullptr) v.sound->Pause();
  }
  m_bWaiting = false;
}

bool CZL_EnvironmentSound::IsPlaying() const {
  bool playing = false;
  for (const Variant& v : m_variants) {
    SoundCheck(v.sound == nullptr, kEnvironmentLabel, "null sound");
    playing = playing || (v.sound != nullptr && v.sound->IsPlaying());
  }
  return playing;
}

void CZL_EnvironmentSound::SetGain(float gain) {
  for (const Variant& v : m_variants) {
    if (v.sound != nullptr) v.sound->SetGain(gain, true);
  }
}

// Shares the gain out among the live components: a maximum of 0.8 with two of them gives 0.4 each.
// The floor of one avoids a division by zero.
float CZL_EnvironmentSound::LiveDivisor() {
  const int live = CZL_EnvironmentSoundComponent::GetLiveCount();
  return live > 0 ? static_cast<float>(live) : 1.0f;
}

void CZL_EnvironmentSound::ApplyGain() {
  for (const Variant& v : m_variants) {
    if (CZL_Sound3D* sound = SoundAs3D(v.sound)) sound->SetGain(m_fMaxGain / LiveDivisor(), true);
  }
}

void CZL_EnvironmentSound::ApplyFreq() {
  for (const Variant& v : m_variants) {
    if (CZL_Sound3D* sound = SoundAs3D(v.sound)) sound->SetFreq(m_fFreq);
  }
}

void CZL_EnvironmentSound::ApplyLooping() {
  for (const Variant& v : m_variants) {
    if (v.sound != nullptr) v.sound->SetLooping(m_bLooping);
  }
}

// Uses std::rand and not the pause generator, so picking a variant does not shift the sequence of
// pauses.
void CZL_EnvironmentSound::ChooseSound() {
  const int count = GetSoundCount();
  m_currentVariant = count > 0 ? std::rand() % count : -1;
}

float CZL_EnvironmentSound::DistanceGain(float distance) const {
  if (distance > m_fMaxDist) return 0.0f;
  if (distance < m_fMinDist) return m_fMaxGain;
  // A range of no width plays at full gain within it (0 / 0 otherwise).
  if (!(m_fMaxDist > m_fMinDist)) return m_fMaxGain;
  // With MinDist 10, MaxDist 50 and a maximum gain of 0.8, a distance of 30 is halfway and gives
  // 0.4.
  return (1.0f - (distance - m_fMinDist) / (m_fMaxDist - m_fMinDist)) * m_fMaxGain;
}

// The straight line runs from the sound's own m_position, not from the mapped position that Update
// gives to the 3D sounds.
float CZL_EnvironmentSound::FadeDistance(float trackDistance, const KIV::GVector3& listenerPosition) const {
  if (m_distanceType == 1) return trackDistance;
  KIV::GVector3 offset;
  m_position.Subtract(listenerPosition, offset);
  return std::sqrt(offset.LengthSquared());
}

// Variants that are silent are skipped, so their position is not refreshed until they play.
// SetGain reaches all variants at once.
void CZL_EnvironmentSound::Update(const KIV::GVector3& listenerVelocity, float distance,
                                  const KIV::GVector3& listenerPosition, const KIV::GVector3& mappedPosition,
                                  KIV::uint32 elapsedMs) {
  for (const Variant& v : m_variants) {
    if (v.sound == nullptr || !v.sound->IsPlaying()) continue;
    if (CZL_Sound3D* sound3D = SoundAs3D(v.sound)) {
      sound3D->SetPos(mappedPosition);
      sound3D->SetVel(listenerVelocity);
    }
    SetGain(DistanceGain(FadeDistance(distance, listenerPosition)) / LiveDivisor());
    v.sound->Update(elapsedMs, false);
  }
}

// The field is written before the hook runs, because an override such as ApplyRange reads it back.
void CZL_EnvironmentSound::SetPosition(const KIV::GVector3& position) {
  m_position = position;
  OnPositionChanged();
}

void CZL_EnvironmentSound::SetMaxDist(float distance) {
  m_fMaxDist = distance;
  OnMaxDistChanged();
}

void CZL_EnvironmentSound::SetMinDist(float distance) {
  // Written as a negated test so that NaN is refused too. A refused value leaves the old distance
  // in place and calls no hook.
  if (!(distance > 0.0f)) {
    SoundCheck(true, kEnvironmentLabel, "min dist <=0!!");
    return;
  }
  m_fMinDist = distance;
  OnMinDistChanged();
}

void CZL_EnvironmentSound::SetMaxGain(float gain) {
  m_fMaxGain = gain;
  ApplyGain();
}

void CZL_EnvironmentSound::SetFreq(float frequency) {
  m_fFreq = frequency;
  ApplyFreq();
}

void CZL_EnvironmentSound::SetLooping(bool looping) {
  m_bLooping = looping;
  ApplyLooping();
}

// The count begins as used up: 3 loops set it to 3, and PlayCounted refuses until Reset,
// StopCounted or SetPlayCount lowers it. Endless loops are not held back by the count.
void CZL_EnvironmentSound::SetLoops(int loops) {
  m_loops = loops;
  m_playCount = std::abs(loops);
}

void CZL_EnvironmentSound::SetActive(bool active) {
  m_bIsActive = active;
  OnActiveChanged();
}

// The hook comes last, so a derived class starts from the cleared base state.
void CZL_EnvironmentSound::Reset() {
  m_playCount = 0;
  m_bInRange = false;
  m_bIsReady = true;
  OnReset();
}

// From a count of 0, 3 loops allow three plays and refuse the fourth; zero or negative loops play
// nothing. A null from play() returns before the count is touched.
void CZL_EnvironmentSound::PlayCounted() {
  CZL_Sound* sound = play();
  if (sound == nullptr) return;
  if (m_loops >= 1) {
    if (m_playCount >= m_loops && m_loops != kEndlessLoops) return;
  } else {
    return;
  }
  // The cap keeps the count from growing without end under endless loops.
  if (m_playCount < kMaxPlayCount) ++m_playCount;
  sound->Play();
}

// Zeroing the count gives the next visit its full number of plays.
void CZL_EnvironmentSound::StopCounted() {
  m_playCount = 0;
  stop();
}

// With delays of 2 and 6, a draw of 0.25 gives 3 seconds. A negative maximum means a fixed pause
// of the minimum and takes no draw, leaving the shared sequence where it was.
void CZL_EnvironmentSound::ChooseDelay() {
  if (m_fMaxDelay >= 0.0f) {
    m_fChosenDelay = m_fMinDelay + (m_fMaxDelay - m_fMinDelay) * Ran0Random::NextFloatBelowOne(DelayState());
  } else {
    m_fChosenDelay = m_fMinDelay;
  }
  m_bWaiting = true;
}

// The clock starts once the sound has fallen silent, so the pause is measured from its end.
// Clearing the mark keeps later calls from moving the start time.
void CZL_EnvironmentSound::StartWait() {
  if (m_bWaiting && !IsPlaying()) {
    m_waitStart = GetTimeMicroseconds();
    m_bWaiting = false;
  }
}

// Counts from the last StartWait that took effect, or from construction if there was none.
float CZL_EnvironmentSound::GetWaitSeconds() const {
  return static_cast<float>((GetTimeMicroseconds() - m_waitStart) / m_timerFrequency);
}

// The generator is shared, so a given sound gets the same pauses again only if all sounds draw in
// the same order.
void CZL_EnvironmentSound::ResetDelayGenerator() { DelayState() = kDelaySeed; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The 12 equals the number of properties added below, so change both together. The offsets lead
// straight to the fields, and a write through them would bypass the setters and their hooks.
KIV::Metadata::Class* CZL_EnvironmentSound::GetMetadata() {
  using C = CZL_EnvironmentSound;
  return DescribeClass<C, 12, kNotCreatable>({"EnvironmentSound"}, [](ClassProperties& p) {
    p.Add<GReal>("MaxDist", offsetof(C, m_fMaxDist), sizeof(float));
    p.Add<GReal>("MinDist", offsetof(C, m_fMinDist), sizeof(float));
    p.Add<GBool>("IsActive", offsetof(C, m_bIsActive), sizeof(bool));
    p.Add<GBool>("IsReady", offsetof(C, m_bIsReady), sizeof(bool));
    p.Add<GReal>("MinDelay", offsetof(C, m_fMinDelay), sizeof(float));
    p.Add<GReal>("MaxDelay", offsetof(C, m_fMaxDelay), sizeof(float));
    p.Add<GVector3>("Pos", offsetof(C, m_position), sizeof(KIV::GVector3));
    p.Add<GReal>("MaxGain", offsetof(C, m_fMaxGain), sizeof(float));
    p.Add<GReal>("Freq", offsetof(C, m_fFreq), sizeof(float));
    p.Add<GBool>("Looping", offsetof(C, m_bLooping), sizeof(bool));
    p.Add<GReal>("TunnelAttenuator", offsetof(C, m_fTunnelAttenuator), sizeof(float));
    p.Add<GInt>("iSoundIndex", offsetof(C, m_iSoundIndex), sizeof(int));
  });
}
#pragma GCC diagnostic pop

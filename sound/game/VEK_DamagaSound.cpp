/*
 * Plays one-shot 3D sounds for damage to a vehicle, with a volume that follows the intensity of
 * the hit. ReadScript loads distances, tolerances and a library name, and SetupSounds turns the
 * library's waves into a fixed array of sounds. Process then lets PickSound choose one while the
 * intensity lies within the tolerances, and keeps the playing ones moving with the vehicle. Setup
 * runs once per object, and Clone repeats it for a copy with its own library and sounds.
 */
#include "sound/game/VEK_DamagaSound.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "genericlib/math/Ran0Random.h"
#include "genericlib/textstruct/RWStruct.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/meta/TextCodec.h"
#include "screens/common/CommonHelpers.h"
#include "sound/game/SoundScript.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"

namespace {

constexpr const char* kDamageLabel = "VEK_DamagaSound";

// Landing area for the script reader. The initial values remain wherever the read leaves a field
// untouched.
struct DamageScript {
  char szFileName[VEK_DamagaSound::kNameSize] = "InvalidName!";
  int iFileNumbers = 0;
  float distances[6] = {};
  float fIntensity_mintolerance = 0.0f;
  float fIntensity_maxtolerance = 0.0f;
  float fDamageMinVolumeAttenuator = 0.7f;
  float fDamageMaxVolumeAttenuator = 1.0f;
};

// Maps script keys to byte offsets in DamageScript. It is built on the first call and kept,
// because the static is initialised only once.
const SoundScriptTable& DamageTable() {
  static const SoundScriptTable table = [] {
    using D = DamageScript;
    SoundScriptTable t;
    t.Add("szFileName", kRWFieldString, offsetof(D, szFileName), VEK_DamagaSound::kNameSize);
    t.Add("iFileNumbers", kRWFieldInt, offsetof(D, iFileNumbers));
    const char* const keys[6] = {"fMinDist", "fMaxDist", "fMinDistTV", "fMaxDistTV", "fMinDistAI", "fMaxDistAI"};
    // The order of the keys must match the indices ReadScript uses. Key 3, fMaxDistTV, is written
    // 3 * sizeof(float) into the array and is read back as distances[3].
    for (int i = 0; i < 6; ++i) t.Add(keys[i], kRWFieldFloat, offsetof(D, distances) + sizeof(float) * static_cast<size_t>(i));
    t.Add("fIntensity_mintolerance", kRWFieldFloat, offsetof(D, fIntensity_mintolerance));
    t.Add("fIntensity_maxtolerance", kRWFieldFloat, offsetof(D, fIntensity_maxtolerance));
    t.Add("fDamageMinVolumeAttenuator", kRWFieldFloat, offsetof(D, fDamageMinVolumeAttenuator));
    t.Add("fDamageMaxVolumeAttenuator", kRWFieldFloat, offsetof(D, fDamageMaxVolumeAttenuator));
    return t;
  }();
  return table;
}

}  // namespace

// The clock seeds the random picks, so their order differs from run to run and can't be
// reproduced.
VEK_DamagaSound::VEK_DamagaSound(const char* name, bool flag)
    : m_bFlag(flag), m_seed(static_cast<int32_t>(GetTimeMicroseconds())) {
  SoundCopyName(m_name, name);
}

VEK_DamagaSound::~VEK_DamagaSound() {
  m_pOwner = nullptr;
  m_fIntensity = 0.0f;
  // The count may come straight from a script and exceed the array, hence the cap. The sounds are
  // stopped and their pointers dropped before the library is destroyed below.
  for (int i = 0; i < std::min(m_soundCount, kMaxSounds); ++i) {
    if (m_sounds[i] != nullptr) m_sounds[i]->Stop();
    m_sounds[i] = nullptr;
  }
  if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance(); audio != nullptr && m_pLibrary != nullptr) {
    audio->DestroySoundLib(m_pLibrary);
  }
}

// A null or empty name reuses the script name already held. The values read replace the current
// ones, and the sounds are then created unless that has already happened.
bool VEK_DamagaSound::ReadScript(const char* scriptName, bool report) {
  if (scriptName != nullptr && scriptName[0] != '\0') SoundCopyName(m_scriptName, scriptName);
  CRWStruct reader;
  const int slot = reader.Open(m_scriptName, false);
  DamageScript script;
  if (slot < 0) {
    char message[320];
    std::snprintf(message, sizeof message, "%s not found", m_scriptName);
    SoundCheck(true, kDamageLabel, message);
    reader.CloseAll();
    // A missing script ends the call only when report is false. Otherwise setup goes on with the
    // library name the object already has.
    if (!report) return false;
  } else {
    const RWStructDescription table = DamageTable().Description();
    reader.Read(slot, &script, &table, false);
    reader.Close(slot);
    reader.CloseAll();
    // Provisional: SetupSounds replaces it with the library's wave count when it creates the
    // sounds.
    m_soundCount = script.iFileNumbers;
    m_fMinDist = script.distances[0];
    m_fMaxDist = script.distances[1];
    m_fMinDistTV = script.distances[2];
    m_fMaxDistTV = script.distances[3];
    m_fMinDistAI = script.distances[4];
    m_fMaxDistAI = script.distances[5];
    m_fMinTolerance = script.fIntensity_mintolerance;
    m_fMaxTolerance = script.fIntensity_maxtolerance;
    m_fMinVolumeAttenuator = script.fDamageMinVolumeAttenuator;
    m_fMaxVolumeAttenuator = script.fDamageMaxVolumeAttenuator;
    SoundCopyName(m_libraryName, script.szFileName);
  }
  // On a second read the new values are stored, but existing sounds keep their library and
  // distances. New distances reach them through SetTVMode.
  if (m_bSetUp) return true;
  return SetupSounds(m_libraryName, report);
}

bool VEK_DamagaSound::SetupSounds(const char* libraryName, bool report) {
  if (g_bAudioDisabled) return false;
  // Compares addresses, not text: ReadScript passes this very buffer, and copying it onto itself
  // would be pointless.
  if (libraryName != m_libraryName) SoundCopyName(m_libraryName, libraryName);
  if (m_pLibrary == nullptr) {
    if (KIV::Metadata::TextCodec::EqualsNoCase(m_libraryName, VEK_CarEngineSound::kInvalidName)) return false;
    if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) m_pLibrary = audio->CreateSoundLib(m_libraryName, report, false);
    if (m_pLibrary == nullptr) return false;
  }
  if (m_bSetUp) return true;
  // Set before the loop, so sounds are created at most once, even if some slots end up null.
  m_bSetUp = true;
  m_soundCount = std::min(m_pLibrary->GetWaveCount(), kMaxSounds);
  for (int i = 0; i < m_soundCount; ++i) {
    CZL_SoundTemplate* source = m_pLibrary->GetSoundTemplate(i);
    CZL_Sound* sound = source != nullptr ? source->CreateSound() : nullptr;
    CZL_Sound3D* sound3D = SoundAs3D(sound);
    // Only sounds in space have a place here; another kind goes back to its template.
    if (sound3D == nullptr && sound != nullptr) source->DestroySound(sound);
    m_sounds[i] = sound3D;
    if (sound3D == nullptr) continue;
    sound3D->SetLooping(false);
    sound3D->SetMaxDist(m_fMaxDist);
    sound3D->SetMinDist(m_fMinDist);
  }
  return true;
}

// TV distances win over everything; otherwise the highlighted vehicle gets the normal pair and the
// others the AI pair. The choice is made at the moment of the call, so a later change of highlight
// has no effect until the next one.
void VEK_DamagaSound::SetTVMode(bool tv) {
  const bool focused = m_pOwner != nullptr && m_pOwner->m_bIsHighlighted;
  const float maxDist = tv ? m_fMaxDistTV : focused ? m_fMaxDist : m_fMaxDistAI;
  const float minDist = tv ? m_fMinDistTV : focused ? m_fMinDist : m_fMinDistAI;
  for (CZL_Sound3D* sound : m_sounds) {
    if (sound == nullptr) continue;
    sound->SetMaxDist(maxDist);
    sound->SetMinDist(minDist);
  }
}

// Draws a random index, drawing again while the chosen sound is still playing, up to m_attempts
// draws. Returns -1 when there are no sounds.
int VEK_DamagaSound::PickSound() {
  const int n = std::min(m_soundCount, kMaxSounds);
  // No sounds, nothing to pick (no division by zero).
  if (n <= 0) return -1;
  int index = 0;
  int attempts = 0;
  while (true) {
    ++attempts;
    const float r = Ran0Random::NextFloatBelowOne(m_seed);
    const float step = 1.0f / static_cast<float>(n);
    // Splits 0..1 into n equal intervals and finds the one holding r: with n = 4 and r = 0.6 it is
    // 0.5..0.75, so index 2. The last index is preset in case rounding leaves the final bound just
    // below r.
    index = n - 1;
    float low = 0.0f;
    for (int k = 0; k < n; ++k) {
      const float high = low + step;
      if (low <= r && r < high) {
        index = k;
        break;
      }
      low = high;
    }
    if (m_sounds[index] == nullptr || !m_sounds[index]->IsPlaying() || attempts >= m_attempts) break;
  }
  // When the draws are used up, the next slot is taken, wrapping at the end: with n = 4, index 3
  // becomes 0.
  if (attempts >= m_attempts) index = index + 1 >= n ? 0 : index + 1;
  return index >= n ? 0 : index;
}

void VEK_DamagaSound::Process(const KIV::GVector3& position, const KIV::GVector3& velocity, KIV::uint32 elapsedMs) {
  // Without an owner, or when its vehicle is not highlighted, nothing is started and sounds
  // already playing are not updated.
  if (m_pOwner == nullptr || !m_pOwner->m_bIsHighlighted) return;
  if (m_fMinTolerance <= m_fIntensity && m_fIntensity <= m_fMaxTolerance) {
    const int view = m_pOwner->m_SoundCameraMode;
    m_position = position;
    if (view == 3 || view == 4 || view == 10) {
      CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
      if (const KIV::SListener* ear = audio != nullptr ? audio->GetListener() : nullptr) {
        // In these views the sound is placed 5 units in front of the listener instead of at the
        // vehicle. A listener at (10, 0, 2) facing (1, 0, 0) hears it from (15, 0, 2).
        m_position = {ear->m_position[0] + 5.0f * ear->m_front[0], ear->m_position[1] + 5.0f * ear->m_front[1],
                      ear->m_position[2] + 5.0f * ear->m_front[2]};
      }
    }
    const int k = PickSound();
    float a = m_fMinVolumeAttenuator;
    // Interpolates the volume across the tolerance range. With tolerances 10 and 50, attenuators
    // 0.7 and 1.0 and intensity 30, the result is 0.7 + 0.3 * 20 / 40 = 0.85. Equal tolerances
    // skip the division and keep the minimum.
    if (m_fMaxTolerance > m_fMinTolerance) {
      a += (m_fMaxVolumeAttenuator - m_fMinVolumeAttenuator) * (m_fIntensity - m_fMinTolerance) /
           (m_fMaxTolerance - m_fMinTolerance);
    }
    // Script values can push the result out of 0..1; it is then replaced by 0.8, not clamped to
    // the nearer end.
    if (a < 0.0f || a > 1.0f) a = 0.8f;
    if (CZL_Sound3D* sound = GetSound(k)) {
      sound->SetLooping(false);
      sound->SetVel(velocity);
      sound->SetPos(m_position);
      sound->SetGain(m_fVolumeFactor * a, true);
      sound->Play();
      sound->Update(elapsedMs, false);
    }
  }
  // Sounds from earlier hits are carried along too. m_position changes only when the intensity is
  // in range, so between hits they stay at the last hit's position while taking the current
  // velocity.
  for (CZL_Sound3D* sound : m_sounds) {
    if (sound == nullptr || !sound->IsPlaying()) continue;
    sound->SetVel(velocity);
    sound->SetPos(m_position);
    sound->Update(elapsedMs, false);
  }
}

VEK_DamagaSound* VEK_DamagaSound::Clone() const {
  // The name given here is temporary; the source's name overwrites it below.
  auto* clone = new VEK_DamagaSound("Cloned Damage", m_bFlag);
  clone->m_fIntensity = m_fIntensity;
  clone->m_fMinTolerance = m_fMinTolerance;
  clone->m_fMaxTolerance = m_fMaxTolerance;
  SoundCopyName(clone->m_libraryName, m_libraryName);
  clone->m_soundCount = m_soundCount;
  clone->m_fMinDist = m_fMinDist;
  clone->m_fMaxDist = m_fMaxDist;
  clone->m_fMinDistTV = m_fMinDistTV;
  clone->m_fMaxDistTV = m_fMaxDistTV;
  clone->m_fMinDistAI = m_fMinDistAI;
  clone->m_fMaxDistAI = m_fMaxDistAI;
  SoundCopyName(clone->m_scriptName, m_scriptName);
  SoundCopyName(clone->m_name, m_name);
  clone->m_fMinVolumeAttenuator = m_fMinVolumeAttenuator;
  clone->m_fMaxVolumeAttenuator = m_fMaxVolumeAttenuator;
  // Must come after the copies, because setup applies the clone's distances to the new sounds. Its
  // result is not checked, so the caller gets a clone even when no sounds could be created, and
  // has to delete it.
  clone->SetupSounds(m_libraryName, false);
  return clone;
}

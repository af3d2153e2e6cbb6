/*
 * Plays the layered turbine loop and the dump valve shot of one vehicle. ReadScript fills the
 * configuration and up to four wave forms, has LoadSounds create the sounds from the named library
 * and then scales the frequency curves; that order matters, since the sample rates come from the
 * sounds. Update works on the inputs stored by the header's setters: it settles whether the
 * listener is near enough, then drives the dump valve, then feeds the boost to the layers. Clone
 * copies the finished state and calls LoadSounds again, so that the copy gets sounds of its own.
 */
#include "sound/game/TurbineSound.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/textstruct/RWStruct.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/meta/TextCodec.h"
#include "sound/game/SoundScript.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_WaveForm.h"

namespace {

constexpr const char* kTurbineLabel = "TurbineSound";

// Landing place for the script's first block. TurbineMainTable writes into it by byte offset, so a
// new key needs a field here and a matching entry there.
struct TurbineScriptMain {
  char szDictionaryName[TurbineSound::kNameSize] = {};
  TurbineSound::STurbineConfig config;
  int iDumpValveIndex = -1;
};

const SoundScriptTable& TurbineMainTable() {
  static const SoundScriptTable table = [] {
    using M = TurbineScriptMain;
    using C = TurbineSound::STurbineConfig;
    // The configuration lies inside M, so its fields need the offset of config added to their own.
    // With the 256 characters of the name in front and four-byte numbers, cfg is 256 and minDist,
    // the third field, lands at 264.
    constexpr size_t cfg = offsetof(M, config);
    SoundScriptTable t;
    t.Add("szDictionaryName", kRWFieldString, offsetof(M, szDictionaryName), TurbineSound::kNameSize);
    t.Add("uiWaveForms", kRWFieldInt, cfg + offsetof(C, waveForms));
    t.Add("fMinDist", kRWFieldFloat, cfg + offsetof(C, minDist));
    t.Add("fMaxDist", kRWFieldFloat, cfg + offsetof(C, maxDist));
    t.Add("fMinDistTV", kRWFieldFloat, cfg + offsetof(C, minDistTV));
    t.Add("fMaxDistTV", kRWFieldFloat, cfg + offsetof(C, maxDistTV));
    t.Add("fMinDistAI", kRWFieldFloat, cfg + offsetof(C, minDistAI));
    t.Add("fMaxDistAI", kRWFieldFloat, cfg + offsetof(C, maxDistAI));
    t.Add("fTurbinePosOffset", kRWFieldFloat, cfg + offsetof(C, turbinePosOffset));
    // Read as an int, whatever the f in the key suggests; the field it fills is an int too.
    t.Add("fDumpvalveSampleIndex", kRWFieldInt, offsetof(M, iDumpValveIndex));
    return t;
  }();
  return table;
}

// Gives the listener's front vector or its position, depending on the flag. Without an audio
// manager or listener the front is the z axis and the position the origin, so Update can calculate
// on without a test.
KIV::GVector3 TurbineListener(bool front) {
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  const KIV::SListener* l = audio != nullptr ? audio->GetListener() : nullptr;
  if (l == nullptr) return front ? KIV::GVector3{0.0f, 0.0f, 1.0f} : KIV::GVector3{};
  return front ? KIV::GVector3{l->m_front[0], l->m_front[1], l->m_front[2]}
               : KIV::GVector3{l->m_position[0], l->m_position[1], l->m_position[2]};
}

}  // namespace

TurbineSound::TurbineSound(const char* /*name*/) {}

TurbineSound::~TurbineSound() {
  // The sounds are stopped while the library they were created from still exists; they are not
  // deleted here. The wave forms are owned by this class and go last.
  for (CZL_Sound* sound : m_layerSounds) {
    if (sound != nullptr) sound->Stop();
  }
  if (m_pDumpValve != nullptr) m_pDumpValve->Stop();
  if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance(); audio != nullptr && m_pSoundLib != nullptr) {
    audio->DestroySoundLib(m_pSoundLib);
  }
  for (CZL_WaveForm*& layer : m_layers) {
    delete layer;
    layer = nullptr;
  }
}

bool TurbineSound::ReadScript(const char* path) {
  if (g_bAudioDisabled || SoundScriptIsNone(path)) return false;
  SoundCopyName(m_scriptPath, path);
  CRWStruct reader;
  const int slot = reader.Open(m_scriptPath, false);
  if (slot < 0) {
    reader.CloseAll();
    return false;
  }
  TurbineScriptMain main;
  const RWStructDescription mainTable = TurbineMainTable().Description();
  reader.Read(slot, &main, &mainTable, false);
  const STurbineConfig& read = main.config;
  // Only four places: a script asking for more keeps four.
  if (read.waveForms > kMaxLayers) SoundCheck(true, kTurbineLabel, "too many wave forms");
  // Bounds the count from above only. A negative count passes through, makes the loop below run
  // zero times and is raised to 0 in LoadSounds.
  m_config.waveForms = std::min(read.waveForms, kMaxLayers);
  CopyIfNotNegative(m_config.minDist, read.minDist);
  CopyIfNotNegative(m_config.maxDist, read.maxDist);
  CopyIfNotNegative(m_config.minDistTV, read.minDistTV);
  CopyIfNotNegative(m_config.maxDistTV, read.maxDistTV);
  CopyIfNotNegative(m_config.minDistAI, read.minDistAI);
  CopyIfNotNegative(m_config.maxDistAI, read.maxDistAI);
  CopyIfNotNegative(m_config.turbinePosOffset, read.turbinePosOffset);
  m_iDumpValveIndex = main.iDumpValveIndex;
  SoundCopyName(m_dictionary, main.szDictionaryName);
  VEK_CarEngineSound::WaveFormRecord record;
  const RWStructDescription waveTable = VEK_CarEngineSound::WaveFormDescription();
  for (int i = 0; i < m_config.waveForms; ++i) {
    // A wave form left from an earlier read is filled again in place, so pointers handed out by
    // GetWaveForm stay valid.
    if (m_layers[i] == nullptr) {
      char name[48];
      std::snprintf(name, sizeof name, "TurbineSound::WaveForm%d", i);
      m_layers[i] = new CZL_WaveForm(name);
    }
    reader.Read(slot, &record, &waveTable, false);
    VEK_CarEngineSound::SetupWaveForm(*m_layers[i], record, true);
  }
  reader.Close(slot);
  reader.CloseAll();
  if (!LoadSounds(m_dictionary)) return false;
  ScaleFrequencyCurves();
  return true;
}

bool TurbineSound::LoadSounds(const char* dictionary) {
  if (dictionary == nullptr || dictionary[0] == '\0' ||
      KIV::Metadata::TextCodec::EqualsNoCase(dictionary, VEK_CarEngineSound::kInvalidName)) {
    return false;
  }
  // This compares addresses: ReadScript passes m_dictionary itself, and copying a buffer onto
  // itself is avoided.
  if (dictionary != m_dictionary) SoundCopyName(m_dictionary, dictionary);
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (m_pSoundLib == nullptr && audio != nullptr) m_pSoundLib = audio->CreateSoundLib(m_dictionary, true, false);
  if (m_pSoundLib == nullptr) return false;
  // The sounds are created once per object. A second pass would overwrite the pointers in
  // m_layerSounds and m_pDumpValve, and the destructor could no longer stop the first set.
  if (m_bSoundsBound) return true;
  m_bSoundsBound = true;
  // Config() hands out a writable reference and ReadScript lets negative counts through, so the
  // range 0 to 4 is restored here.
  m_config.waveForms = std::clamp(m_config.waveForms, 0, kMaxLayers);
  if (m_iDumpValveIndex >= 0) {
    if (CZL_SoundTemplate* source = m_pSoundLib->GetSoundTemplate(m_iDumpValveIndex)) m_pDumpValve = source->CreateSound();
  }
  for (int i = 0; i < kMaxLayers; ++i) {
    CZL_WaveForm* layer = m_layers[i];
    if (layer == nullptr) continue;
    // A negative m_usage means that the layer has no sample; it is kept, but with a null sound.
    CZL_SoundTemplate* source = layer->m_usage >= 0 ? m_pSoundLib->GetSoundTemplate(layer->m_usage) : nullptr;
    CZL_Sound* sound = source != nullptr ? source->CreateSound() : nullptr;
    if (sound != nullptr) {
      sound->SetLooping(true);
      if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
        sound3D->SetMaxDist(m_config.maxDist);
        sound3D->SetMinDist(m_config.minDist);
      }
    }
    m_layerSounds[i] = sound;
    layer->SetSound(sound, true);
  }
  return true;
}

// Needs the sounds for their sample rates, so it can only follow LoadSounds. Clone leaves it out
// because the layers it copies have already been scaled by ReadScript; a second pass would apply
// the rate twice.
void TurbineSound::ScaleFrequencyCurves() {
  for (int i = 0; i < kMaxLayers; ++i) {
    CZL_WaveForm* layer = m_layers[i];
    if (layer == nullptr || layer->m_usage < 0 || m_layerSounds[i] == nullptr) continue;
    SoundScaleFrequencyPoints(*layer, static_cast<float>(m_layerSounds[i]->GetSampleRate()));
  }
}

// Null can also come back for a valid index, when the script filled fewer layers than that.
CZL_WaveForm* TurbineSound::GetWaveForm(int index) const {
  if (index < 0 || index >= kMaxLayers) {
    SoundCheck(true, kTurbineLabel, "wrong index");
    return nullptr;
  }
  return m_layers[index];
}

void TurbineSound::Silence() {
  if (m_pDumpValve != nullptr && m_pDumpValve->IsPlaying()) m_pDumpValve->Stop();
  for (CZL_WaveForm* layer : m_layers) {
    if (layer != nullptr) layer->SetActive(false);
  }
}

void TurbineSound::Update(const KIV::GVector3& position, const KIV::GVector3& velocity, KIV::uint32 elapsedMs) {
  const bool highlighted = m_pOwner != nullptr && m_pOwner->m_bIsHighlighted;
  const KIV::GVector3 ear = TurbineListener(false);
  // The state of the last call is kept so that leaving the range is noticed once: only a change
  // from in range to out of range sets m_bJustLeftRange and leads to Silence.
  m_bWasInRange = m_bInRange;
  if (m_pOwner == nullptr || highlighted) {
    m_bJustLeftRange = false;
    m_bInRange = true;
  } else {
    KIV::GVector3 offset;
    position.Subtract(ear, offset);
    // Squares are compared to save the root: with a culling distance of 50, silence starts beyond
    // a squared distance of 2500. An owner that is highlighted, or no owner at all, skips this
    // test and always counts as in range.
    if (offset.LengthSquared() > m_fCullingDistance * m_fCullingDistance) {
      m_bJustLeftRange = m_bWasInRange;
      m_bInRange = false;
    } else {
      m_bInRange = true;
    }
  }
  if (!m_bInRange) {
    if (m_bJustLeftRange) {
      Silence();
      m_bJustLeftRange = false;
    }
    return;
  }
  m_bJustLeftRange = false;
  if (!m_bActive) return;
  if (m_iDumpValveIndex >= 0 && m_pDumpValve != nullptr) {
    if (CZL_Sound3D* sound3D = SoundAs3D(m_pDumpValve)) {
      sound3D->SetPos(position);
      sound3D->SetVel(velocity);
    }
    // A shot that is still sounding keeps the level caught when it started, while the attenuators
    // follow each frame. Started at 0.8, it stays at 0.8 times both attenuators even if the input
    // level has since dropped to 0.2.
    m_pDumpValve->SetGain(m_fPopOffAttenuator * m_fDumpValveGain * m_fLimiterAttenuator, true);
    // A trigger that arrives during a shot is ignored, so a trigger held over several frames does
    // not restart the sound.
    if (m_bDumpValveTrigger && !m_pDumpValve->IsPlaying()) {
      m_fDumpValveGain = m_fDumpValveLevel;
      m_pDumpValve->SetGain(m_fDumpValveLevel * m_fPopOffAttenuator * m_fLimiterAttenuator, true);
      m_pDumpValve->Play();
    }
    m_pDumpValve->Update(elapsedMs, false);
  }
  // In these views of a highlighted owner the layers are placed relative to the listener instead
  // of the vehicle.
  const bool inside = highlighted && (m_iView == 3 || m_iView == 4 || m_iView == 10);
  const KIV::GVector3 d = TurbineListener(true);
  const KIV::GVector3& base = inside ? ear : position;
  const float o = m_config.turbinePosOffset;
  // The shift runs along the listener's front, not the vehicle's. With an offset of 2, a front of
  // (0, 0, 1) and a base of (10, 0, 5), the layers play at (10, 0, 7).
  const KIV::GVector3 at{base.x + d.x * o, base.y + d.y * o, base.z + d.z * o};
  for (CZL_WaveForm* layer : m_layers) {
    if (layer == nullptr) continue;
    // Only reached with m_bActive set, so this switches the layers on again after Silence has
    // turned them off.
    layer->SetActive(m_bActive);
    layer->SetGainLimiter(m_fLimiterAttenuator);
    layer->SetGainGlobalWeight(m_fTurbineAttenuator);
    layer->SetGainInput(m_fBoost);
    layer->SetFreqInput(m_fBoost);
    if (CZL_Sound* sound = layer->GetSound()) {
      if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
        sound3D->SetPos(at);
        sound3D->SetVel(velocity);
      }
      sound->Update(elapsedMs, false);
    }
    layer->Update(elapsedMs);
  }
}

// The TV distances win over the highlighted ones, and those over the AI ones. The chosen maximum
// also becomes the culling distance for Update, so this has to be called again when the view or
// the highlight changes.
void TurbineSound::SetDistancesForView(bool tv) {
  const bool highlighted = m_pOwner != nullptr && m_pOwner->m_bIsHighlighted;
  const float maxDist = tv ? m_config.maxDistTV : highlighted ? m_config.maxDist : m_config.maxDistAI;
  const float minDist = tv ? m_config.minDistTV : highlighted ? m_config.minDist : m_config.minDistAI;
  for (CZL_Sound* sound : m_layerSounds) {
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetMaxDist(maxDist);
      sound3D->SetMinDist(minDist);
    }
  }
  m_fCullingDistance = maxDist;
  if (CZL_Sound3D* sound3D = SoundAs3D(m_pDumpValve)) {
    sound3D->SetMaxDist(maxDist);
    sound3D->SetMinDist(minDist);
  }
}

// Silences on the change to culled only. Clearing both range flags keeps the next Update from
// silencing a second time. Update does not test m_bCulled itself.
void TurbineSound::SetCulled(bool culled) {
  if (culled) {
    m_bInRange = false;
    m_bJustLeftRange = false;
    if (!m_bCulled) Silence();
  }
  m_bCulled = culled;
}

void TurbineSound::Stop() { Silence(); }

// The caller owns the result. The configuration, the dump valve index and the layers must be in
// place before LoadSounds, which reads all three while it creates the sounds.
TurbineSound* TurbineSound::Clone() const {
  auto* clone = new TurbineSound("Turbine");
  clone->m_pOwner = m_pOwner;
  clone->m_fBoost = m_fBoost;
  clone->m_fDumpValveLevel = m_fDumpValveLevel;
  clone->m_bDumpValveTrigger = m_bDumpValveTrigger;
  clone->m_config = m_config;
  clone->m_fCullingDistance = m_fCullingDistance;
  clone->m_bInRange = m_bInRange;
  clone->m_bWasInRange = m_bWasInRange;
  clone->m_bJustLeftRange = m_bJustLeftRange;
  clone->m_bCulled = m_bCulled;
  clone->m_bActive = m_bActive;
  clone->m_fLimiterAttenuator = m_fLimiterAttenuator;
  clone->m_fTurbineAttenuator = m_fTurbineAttenuator;
  clone->m_fPopOffAttenuator = m_fPopOffAttenuator;
  clone->m_iView = m_iView;
  clone->m_iDumpValveIndex = m_iDumpValveIndex;
  SoundCopyName(clone->m_scriptPath, m_scriptPath);
  SoundCopyName(clone->m_dictionary, m_dictionary);
  for (int i = 0; i < kMaxLayers; ++i) {
    if (m_layers[i] == nullptr) continue;
    clone->m_layers[i] = new CZL_WaveForm("Trubine - Cloned WF");
    *clone->m_layers[i] = *m_layers[i];
  }
  clone->LoadSounds(m_dictionary);
  return clone;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Lists the seven float settings by offset. The number of wave forms is not among them, as it is
// tied to the layers actually created.
KIV::Metadata::Class* TurbineSound::STurbineConfig::GetMetadata() {
  using C = STurbineConfig;
  return DescribeClass<C, 7>({"TurbineSound::STurbineInput"}, [](ClassProperties& p) {
    p.Add<GReal>("turbinePosOffset", offsetof(C, turbinePosOffset), sizeof(float));
    p.Add<GReal>("minDist", offsetof(C, minDist), sizeof(float));
    p.Add<GReal>("maxDist", offsetof(C, maxDist), sizeof(float));
    p.Add<GReal>("minDistTV", offsetof(C, minDistTV), sizeof(float));
    p.Add<GReal>("maxDistTV", offsetof(C, maxDistTV), sizeof(float));
    p.Add<GReal>("minDistAI", offsetof(C, minDistAI), sizeof(float));
    p.Add<GReal>("maxDistAI", offsetof(C, maxDistAI), sizeof(float));
  });
}
#pragma GCC diagnostic pop

// The initializer runs GetMetadata during static initialization, without waiting for someone to
// ask for the class; the pointer itself is not used again.
[[maybe_unused]] static const KIV::Metadata::Class* const g_forcedTurbineConfigClass =
    TurbineSound::STurbineConfig::GetMetadata();

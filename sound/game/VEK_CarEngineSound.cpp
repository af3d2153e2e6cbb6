#include "sound/game/VEK_CarEngineSound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/meta/TextCodec.h"
#include "os/PerformanceCounter.h"
#include "sound/game/SoundInput.h"
#include "sound/game/SoundScript.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_WaveForm.h"

namespace {

constexpr const char* kEngineLabel = "VEK_CarEngineSound";

// The main section: the configuration and the settings, every value -1 until read.
struct EngineScriptMain {
  VEK_CarEngineSound::SZL_EngineConfig config = VEK_CarEngineSound::SZL_EngineConfig::Unset();
  VEK_CarEngineSound::ScriptSettings settings;
  bool bTransmissionActive = false;
  bool bOscillatorActive = false;
  int iOscillatorPeriod = 1000;
  float fOscillatorAmplitude = 1.0f;
  int iEngineRPMDivisor = 50;
  float fNegTorqueWeight = 1.0f;
  bool bExhaustActive = false;
};

// The backfire section (read in place, used by the backfire loop).
struct EngineScriptBackfire {
  float values[10] = {};
  int iSampleIndex = 0;
};

const SoundScriptTable& EngineMainTable() {
  static const SoundScriptTable table = [] {
    using M = EngineScriptMain;
    constexpr size_t cfg = offsetof(M, config);
    constexpr size_t set = offsetof(M, settings);
    using C = VEK_CarEngineSound::SZL_EngineConfig;
    using S = VEK_CarEngineSound::ScriptSettings;
    SoundScriptTable t;
    t.Add("szFileName", kRWFieldString, set + offsetof(S, szFileName), VEK_CarEngineSound::kNameSize);
    t.Add("szCarKitFileName", kRWFieldString, set + offsetof(S, szCarKitFileName), VEK_CarEngineSound::kNameSize);
    t.Add("uiMinRpm", kRWFieldFloat, cfg + offsetof(C, MinRPM));
    t.Add("uiMaxRpm", kRWFieldFloat, cfg + offsetof(C, MaxRPM));
    t.Add("uiWaveForms", kRWFieldInt, cfg + offsetof(C, waveForms));
    t.Add("fMinDist", kRWFieldFloat, cfg + offsetof(C, MinDist));
    t.Add("fMaxDist", kRWFieldFloat, cfg + offsetof(C, MaxDist));
    t.Add("fMinDistTV", kRWFieldFloat, cfg + offsetof(C, MinDistTV));
    t.Add("fMaxDistTV", kRWFieldFloat, cfg + offsetof(C, MaxDistTV));
    t.Add("fMinDistAI", kRWFieldFloat, cfg + offsetof(C, MinDistAI));
    t.Add("fMaxDistAI", kRWFieldFloat, cfg + offsetof(C, MaxDistAI));
    t.Add("fEnginePosOffset", kRWFieldFloat, set + offsetof(S, fEnginePosOffset));
    t.Add("fOverRevPercent", kRWFieldFloat, cfg + offsetof(C, OverRevPercent));
    t.Add("iTransmissionWaveforms", kRWFieldInt, cfg + offsetof(C, transmissionWaveForms));
    t.Add("bTransmissionActive", kRWFieldBool, offsetof(M, bTransmissionActive));
    t.Add("bOscillatorActive", kRWFieldBool, offsetof(M, bOscillatorActive));
    t.Add("iOscillatorPeriod", kRWFieldInt, offsetof(M, iOscillatorPeriod));
    t.Add("fOscillatorAmplitude", kRWFieldFloat, offsetof(M, fOscillatorAmplitude));
    t.Add("iEngineRPMDivisor", kRWFieldInt, offsetof(M, iEngineRPMDivisor));
    t.Add("fNegTorqueWeight", kRWFieldFloat, offsetof(M, fNegTorqueWeight));
    t.Add("bHasLoopingBackfire", kRWFieldBool, set + offsetof(S, bHasLoopingBackfire));
    t.Add("bAntilagActive", kRWFieldBool, set + offsetof(S, bAntilagActive));
    t.Add("iExhaustWaveformsCount", kRWFieldInt, cfg + offsetof(C, exhaustWaveForms));
    t.Add("bExhaustActive", kRWFieldBool, offsetof(M, bExhaustActive));
    return t;
  }();
  return table;
}

const SoundScriptTable& EngineBackfireTable() {
  static const SoundScriptTable table = [] {
    using B = EngineScriptBackfire;
    const char* const keys[10] = {"fMinGain",         "fMaxGain",        "fMinDuration",          "fMaxDuration",
                                  "fAccumulatorTreshold", "fReleaseTreshold", "fDeactivationTreshold", "fTimeTreshold",
                                  "fMaxTimeValue",    "fFadeTime"};
    SoundScriptTable t;
    for (int i = 0; i < 10; ++i) t.Add(keys[i], kRWFieldFloat, offsetof(B, values) + sizeof(float) * static_cast<size_t>(i));
    t.Add("iSampleIndex", kRWFieldInt, offsetof(B, iSampleIndex));
    return t;
  }();
  return table;
}

const SoundScriptTable& EngineWaveFormTable() {
  static const SoundScriptTable table = [] {
    using W = VEK_CarEngineSound::WaveFormRecord;
    SoundScriptTable t;
    auto points = [&t](const char* curve, size_t offset) {
      for (int n = 0; n < CZL_WaveForm::kPointCount; ++n) {
        for (int axis = 0; axis < 2; ++axis) {
          char key[32];
          std::snprintf(key, sizeof key, "fWaveForm%sPoint%d%c", curve, n + 1, axis == 0 ? 'X' : 'Y');
          t.Add(key, kRWFieldFloat, offset + sizeof(float) * static_cast<size_t>(2 * n + axis));
        }
      }
    };
    t.Add("fFreqWeight", kRWFieldFloat, offsetof(W, fFreqWeight));
    t.Add("iWaveFormSampleIndex", kRWFieldInt, offsetof(W, iWaveFormSampleIndex));
    t.Add("iWaveFormLowFreqHold", kRWFieldInt, offsetof(W, iWaveFormLowFreqHold));
    t.Add("iWaveFormLowGainHold", kRWFieldInt, offsetof(W, iWaveFormLowGainHold));
    t.Add("bInvertedGainInput", kRWFieldBool, offsetof(W, bInvertedGainInput));
    t.Add("bInvertedFreqInput", kRWFieldBool, offsetof(W, bInvertedFreqInput));
    t.Add("iUsage", kRWFieldInt, offsetof(W, iUsage));
    points("Freq", offsetof(W, freqPoints));
    t.Add("fGainWeight", kRWFieldFloat, offsetof(W, fGainWeight));
    t.Add("fGainWeightBias", kRWFieldFloat, offsetof(W, fGainWeightBias));
    points("Gain", offsetof(W, gainPoints));
    t.Add("iWaveFormHighFreqHold", kRWFieldInt, offsetof(W, iWaveFormHighFreqHold));
    t.Add("iWaveFormHighGainHold", kRWFieldInt, offsetof(W, iWaveFormHighGainHold));
    return t;
  }();
  return table;
}

void EngineCopyName(char (&to)[VEK_CarEngineSound::kNameSize], const char* from) {
  std::snprintf(to, sizeof to, "%s", from != nullptr ? from : "");
}

CZL_Sound3D* EngineAs3D(CZL_Sound* sound) {
  return sound != nullptr && sound->GetKind() == CZL_Sound3D::kKind ? static_cast<CZL_Sound3D*>(sound) : nullptr;
}

// A count of the script cut to its places, with a report.
int EngineClampCount(int count, int places, const char* message) {
  if (count <= places) return count;
  SoundCheck(true, kEngineLabel, message);
  return places;
}

bool EngineOutsideUnit(float value) { return value < 0.0f || value > 1.0f; }

}  // namespace

VEK_CarEngineSound::SZL_EngineConfig VEK_CarEngineSound::SZL_EngineConfig::Unset() {
  SZL_EngineConfig c;
  c.MinRPM = c.MaxRPM = c.physicalMinRPM = c.physicalMaxRPM = -1.0f;
  c.MinDist = c.MaxDist = c.MinDistTV = c.MaxDistTV = c.MinDistAI = c.MaxDistAI = c.OverRevPercent = -1.0f;
  c.waveForms = c.transmissionWaveForms = c.exhaustWaveForms = -1;
  return c;
}

VEK_CarEngineSound::VEK_CarEngineSound(const char* name) {
  EngineCopyName(m_name, name);
  EngineCopyName(m_scriptName, kInvalidName);
  EngineCopyName(m_soundLibFile, kInvalidName);
  EngineCopyName(m_kitLibFile, kInvalidName);
  m_randomState = static_cast<KIV::uint32>(os::GetPerformanceTimeMicroseconds());
}

VEK_CarEngineSound::~VEK_CarEngineSound() {
  for (int i = 0; i < m_soundCount; ++i) m_sounds[i]->Stop();
  if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) {
    if (m_pSoundLib != nullptr) audio->DestroySoundLib(m_pSoundLib);
    if (m_pKitSoundLib != nullptr) audio->DestroySoundLib(m_pKitSoundLib);
  }
  for (CZL_WaveForm*& layer : m_mainLayers) {
    delete layer;
    layer = nullptr;
  }
  m_pOwner = nullptr;
}

// ---- script -------------------------------------------------------------------------------------

bool VEK_CarEngineSound::ReadScript(const char* path, bool reportMissing) {
  if (path != nullptr && path[0] != '\0') EngineCopyName(m_scriptName, path);
  CRWStruct reader;
  const int slot = reader.Open(m_scriptName, false);
  if (slot < 0) {
    if (reportMissing) {
      char message[300];
      std::snprintf(message, sizeof message, "%s not found", m_scriptName);
      SoundCheck(true, kEngineLabel, message);
    }
    reader.CloseAll();
    return false;
  }
  EngineScriptMain main;
  main.settings.fEnginePosOffset = m_fEnginePosOffset;
  main.settings.bAntilagActive = m_bAntilagActive;
  const RWStructDescription mainTable = EngineMainTable().Description();
  reader.Read(slot, &main, &mainTable, false);
  if (main.settings.szFileName[0] != '\0') EngineCopyName(m_soundLibFile, main.settings.szFileName);
  if (main.settings.szCarKitFileName[0] != '\0') EngineCopyName(m_kitLibFile, main.settings.szCarKitFileName);
  m_fEnginePosOffset = main.settings.fEnginePosOffset;
  m_bAntilagActive = main.settings.bAntilagActive;
  ApplyScriptConfig(main.config);
  EngineScriptBackfire backfire;
  const RWStructDescription backfireTable = EngineBackfireTable().Description();
  reader.Read(slot, &backfire, &backfireTable, false);

  // Layers; keys a section leaves out repeat the section before (0 and false before the first).
  m_fSoundRPM = m_config.MinRPM;
  WaveFormRecord record;
  const RWStructDescription waveTable = EngineWaveFormTable().Description();
  for (int i = 0; i < m_config.waveForms; ++i) {
    if (m_mainLayers[i] == nullptr) {
      char name[32];
      std::snprintf(name, sizeof name, "WaveForm%d", i);
      m_mainLayers[i] = new CZL_WaveForm(name);
    }
    reader.Read(slot, &record, &waveTable, false);
    SetupWaveForm(*m_mainLayers[i], record, true);
  }
  // (The transmission and exhaust layers that follow are built with those sounds.)
  reader.Close(slot);
  reader.CloseAll();

  bool result = true;
  if (!m_bSoundsLoaded) {
    result = LoadSounds(m_soundLibFile, reportMissing);
    // (The car kit library comes with the kit sounds.)
  }
  if (result) ScaleFrequencyCurves();
  return result;
}

void VEK_CarEngineSound::ApplyScriptConfig(const SZL_EngineConfig& read) {
  CopyIfNotNegative(m_config.MinRPM, read.MinRPM);
  CopyIfNotNegative(m_config.MaxRPM, read.MaxRPM);
  CopyIfNotNegative(m_config.MinDist, read.MinDist);
  CopyIfNotNegative(m_config.MaxDist, read.MaxDist);
  CopyIfNotNegative(m_config.MinDistTV, read.MinDistTV);
  CopyIfNotNegative(m_config.MaxDistTV, read.MaxDistTV);
  CopyIfNotNegative(m_config.MinDistAI, read.MinDistAI);
  CopyIfNotNegative(m_config.MaxDistAI, read.MaxDistAI);
  CopyIfNotNegative(m_config.OverRevPercent, read.OverRevPercent);
  // The counts are taken as read; more than there are places are cut to the places.
  m_config.waveForms = EngineClampCount(read.waveForms, kMaxWaveForms, "too many wave forms");
  m_config.transmissionWaveForms =
      EngineClampCount(read.transmissionWaveForms, kMaxTransmissionWaveForms, "too many transmission wave forms");
  m_config.exhaustWaveForms = EngineClampCount(read.exhaustWaveForms, kMaxExhaustWaveForms, "too many exhaust wave forms");
}

void VEK_CarEngineSound::SetupWaveForm(CZL_WaveForm& layer, const WaveFormRecord& record, bool active) {
  layer.SetActive(active);
  layer.SetFreqWeight(record.fFreqWeight);
  layer.SetGainWeight(record.fGainWeight);
  layer.m_bLowFreqHold = record.iWaveFormLowFreqHold != 0;
  layer.m_bLowGainHold = record.iWaveFormLowGainHold != 0;
  layer.m_bHighFreqHold = record.iWaveFormHighFreqHold != 0;
  layer.m_bHighGainHold = record.iWaveFormHighGainHold != 0;
  layer.m_usage = record.iWaveFormSampleIndex;
  layer.m_bInvertedGainWeight = record.bInvertedGainInput;
  layer.m_bInvertedFreqWeight = record.bInvertedFreqInput;
  layer.m_ownerValue = record.iUsage;
  layer.m_fWeightBias = record.fGainWeightBias;
  for (int n = CZL_WaveForm::kPointCount - 1; n >= 0; --n) {
    layer.SetFreqPoint(n, record.freqPoints[n][0], record.freqPoints[n][1], true, false);
    layer.SetGainPoint(n, record.gainPoints[n][0], record.gainPoints[n][1], true, false);
  }
}

bool VEK_CarEngineSound::AddSound(CZL_Sound* sound) {
  if (m_soundCount >= kMaxSounds) {
    SoundCheck(true, kEngineLabel, "too many sounds");
    return false;
  }
  m_sounds[m_soundCount++] = sound;
  return true;
}

bool VEK_CarEngineSound::LoadSounds(const char* fileName, bool reportMissing) {
  if (g_bAudioDisabled) return false;
  if (fileName != m_soundLibFile) EngineCopyName(m_soundLibFile, fileName);
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (m_pSoundLib == nullptr) {
    if (KIV::Metadata::TextCodec::EqualsNoCase(m_soundLibFile, kInvalidName) || audio == nullptr) return false;
    m_pSoundLib = audio->CreateSoundLib(m_soundLibFile, reportMissing, false);
  }
  if (!m_bSoundsLoaded && m_pSoundLib != nullptr) {
    m_bSoundsLoaded = true;
    for (CZL_WaveForm* layer : m_mainLayers) {
      if (layer == nullptr) continue;
      CZL_SoundTemplate* source = layer->m_usage != -1 ? m_pSoundLib->GetSoundTemplate(layer->m_usage) : nullptr;
      CZL_Sound* sound = source != nullptr && m_soundCount < kMaxSounds ? source->CreateSound() : nullptr;
      if (source != nullptr && sound == nullptr) SoundCheck(m_soundCount >= kMaxSounds, kEngineLabel, "too many sounds");
      if (sound != nullptr && !AddSound(sound)) sound = nullptr;
      layer->SetSound(sound, true);
    }
    // (The transmission, exhaust and rev sounds follow with those parts.)
  }
  for (int i = 0; i < m_soundCount; ++i) {
    CZL_Sound* sound = m_sounds[i];
    const CZL_SoundTemplate* source = sound->GetTemplate();
    if (m_iTurnOffIndex < 0 && source != nullptr && source->GetNameId() == CObjectId("TurnOff")) m_iTurnOffIndex = i;
    sound->SetLooping(true);
    if (CZL_Sound3D* sound3D = EngineAs3D(sound)) {
      sound3D->SetMaxDist(m_config.MaxDist);
      sound3D->SetMinDist(m_config.MinDist);
    }
  }
  return m_pSoundLib != nullptr;
}

void VEK_CarEngineSound::ScaleFrequencyCurves() {
  if (g_bAudioDisabled) return;
  for (CZL_WaveForm* layer : m_mainLayers) {
    if (layer == nullptr) continue;
    const CZL_Sound* sound = layer->m_usage != -1 ? layer->GetSound() : nullptr;
    const float rate = static_cast<float>(sound != nullptr ? sound->GetSampleRate() : layer->GetSampleRate());
    for (int n = CZL_WaveForm::kPointCount - 1; n >= 0; --n) {
      const CZL_WaveForm::Point p = layer->GetFreqPoint(n);
      layer->SetFreqPoint(n, p.x, std::min(p.y * rate, 2.0f * rate), true, false);
    }
  }
}

VEK_CarEngineSound* VEK_CarEngineSound::Clone() const {
  auto* clone = new VEK_CarEngineSound("Cloned Engine");
  clone->m_config = m_config;
  clone->m_bActive = m_bActive;
  for (int i = 0; i < kMaxWaveForms; ++i) {
    if (m_mainLayers[i] == nullptr) continue;
    clone->m_mainLayers[i] = new CZL_WaveForm("Cloned WF");
    *clone->m_mainLayers[i] = *m_mainLayers[i];
  }
  EngineCopyName(clone->m_name, m_name);
  EngineCopyName(clone->m_scriptName, m_scriptName);
  clone->m_loadPreset = m_loadPreset;
  clone->m_revConfig = m_revConfig;
  clone->LoadSounds(m_soundLibFile, false);
  EngineCopyName(clone->m_kitLibFile, m_kitLibFile);
  clone->m_fSoundRPM = m_fSoundRPM;
  clone->m_iGear = m_iGear;
  clone->m_iPreviousGear = m_iPreviousGear;
  clone->m_iViewMode = m_iViewMode;
  clone->m_fFilteredTorque = m_fFilteredTorque;
  clone->m_fMaxTorque = m_fMaxTorque;
  clone->m_fMinTorque = m_fMinTorque;
  clone->m_fEngineAttenuator = m_fEngineAttenuator;
  clone->m_fAntilagAttenuator = m_fAntilagAttenuator;
  clone->m_fTransmissionAttenuator = m_fTransmissionAttenuator;
  clone->m_fCullingDistance = m_fCullingDistance;
  clone->m_bInRange = m_bInRange;
  clone->m_bJustLeftRange = m_bJustLeftRange;
  clone->m_bCulled = m_bCulled;
  clone->m_fVehicleSpeed = m_fVehicleSpeed;
  clone->m_iTurnOffIndex = m_iTurnOffIndex;
  clone->m_bRunning = m_bRunning;
  clone->m_fEnginePosOffset = m_fEnginePosOffset;
  clone->m_bAntilagActive = m_bAntilagActive;
  return clone;
}

// ---- set-up -------------------------------------------------------------------------------------

void VEK_CarEngineSound::SetWindEffectPreset(const float (&preset)[6]) { std::copy(preset, preset + 6, m_windPreset); }

void VEK_CarEngineSound::SetPhysicalRange(float minRpm, float maxRpm) {
  m_config.physicalMinRPM = minRpm;
  m_config.physicalMaxRPM = maxRpm;
}

void VEK_CarEngineSound::SetMaxTorque(float torque) {
  SoundCheck(torque < 0.0f, kEngineLabel, "max torque should be >0!");
  m_fMaxTorque = torque;
}

void VEK_CarEngineSound::SetMinTorque(float torque) {
  SoundCheck(torque > 0.0f, kEngineLabel, "min torque should be <0!");
  m_fMinTorque = torque;
}

void VEK_CarEngineSound::SetActive(bool active) {
  m_bActive = active;
  for (CZL_WaveForm* layer : m_mainLayers) {
    if (layer != nullptr) layer->SetActive(active);
  }
  for (int i = 0; i < m_soundCount; ++i) {
    m_sounds[i]->Stop();
    m_sounds[i]->Update(0, false);
  }
}

void VEK_CarEngineSound::SetCulled(bool culled) {
  if (!culled) {
    m_bCulled = false;
    return;
  }
  m_bInRange = false;
  m_bJustLeftRange = false;
  if (!m_bCulled) {
    for (CZL_WaveForm* layer : m_mainLayers) {
      if (layer != nullptr) layer->SetActive(false);
    }
  }
  m_bCulled = true;
}

CZL_WaveForm* VEK_CarEngineSound::GetWaveForm(int index) const {
  return index >= 0 && index < kMaxWaveForms ? m_mainLayers[index] : nullptr;
}

int VEK_CarEngineSound::GetWaveFormCount() const { return std::max(m_config.waveForms, 0); }

// ---- per-frame inputs ---------------------------------------------------------------------------

float VEK_CarEngineSound::MapRPM(float rpm) const {
  const float range = m_config.physicalMaxRPM - m_config.physicalMinRPM;
  // Equal or inverted ends give no scale: everything plays at the bottom of the sound range.
  if (!(range > 0.0f)) {
    SoundCheck(true, "VEK_CarEngineSound::MapRPM", "invalid physical rpm range");
    return m_config.MinRPM;
  }
  return (rpm - m_config.physicalMinRPM) / range * (m_config.MaxRPM - m_config.MinRPM) + m_config.MinRPM;
}

void VEK_CarEngineSound::SetRPM(float rpm) {
  const float limit = m_config.physicalMaxRPM * (1.0f + m_config.OverRevPercent);
  m_fSoundRPM = MapRPM(rpm > limit ? limit : rpm);
}

void VEK_CarEngineSound::SetTorque(float torque) {
  m_fBackfireInput = m_iGear != 0 ? torque : 0.0f;
  const float s = m_loadPreset.throttleToTorqueSmorzer;
  m_throttleToTorque = (1.0f - s) * m_fThrottle + s * m_throttleToTorque;
  if (m_fSoundRPM < 0.9f * m_config.MaxRPM) m_fFilteredTorque = 0.3f * m_fFilteredTorque + 0.7f * torque;
  else m_fFilteredTorque = torque;
  const float factor = m_loadPreset.throttleToTorqueFactor;
  const float fromThrottle = factor * m_throttleToTorque * m_fMaxTorque;
  m_fFilteredTorque = factor < 0.999f ? fromThrottle + m_fFilteredTorque : fromThrottle;
  if (m_fFilteredTorque < m_fMinTorque) m_fFilteredTorque = m_fMinTorque;
  if (m_fFilteredTorque > m_fMaxTorque) m_fFilteredTorque = m_fMaxTorque;
}

void VEK_CarEngineSound::SetGear(int gear, int selectorState, bool /*highlighted*/) {
  // (The gear-change sounds and the rpm variation come with the kit sounds.)
  m_iPreviousGear = m_iGear;
  m_iGear = gear;
  m_iGearSelector = selectorState;
}

// ---- view ---------------------------------------------------------------------------------------

void VEK_CarEngineSound::SetAttenuationMode(float engine, float exhaust, float backfire, float transmission,
                                            float antilag, float gearShift) {
  SoundCheck(EngineOutsideUnit(engine), kEngineLabel, "invalid mode Engine");
  SoundCheck(EngineOutsideUnit(backfire), kEngineLabel, "invalid mode Exhaust");
  SoundCheck(EngineOutsideUnit(transmission), kEngineLabel, "invalid mode Transmission");
  (void)exhaust;  // (for the exhaust layers)
  if (engine == m_fEngineAttenuator && backfire == m_fBackfireAttenuator && transmission == m_fTransmissionAttenuator &&
      antilag == m_fAntilagAttenuator && gearShift == m_fGearShiftAttenuator) {
    return;
  }
  m_fEngineAttenuator = engine;
  m_fBackfireAttenuator = backfire;
  m_fTransmissionAttenuator = transmission;
  m_fAntilagAttenuator = antilag;
  m_fGearShiftAttenuator = gearShift;
  for (CZL_WaveForm* layer : m_mainLayers) {
    if (layer == nullptr) continue;
    if (layer->m_ownerValue == 0) layer->SetGainGlobalWeight(m_fEngineAttenuator);
    else if (layer->m_ownerValue == 1) layer->SetGainGlobalWeight(m_fBackfireAttenuator);
    else SoundCheck(true, kEngineLabel, "unknown mode");
  }
}

void VEK_CarEngineSound::SetViewMode(int mode) {
  if (mode < 11) m_iViewMode = mode;
}

void VEK_CarEngineSound::SetAll3DDistances(float maxDist, float minDist) {
  for (int i = 0; i < m_soundCount; ++i) {
    if (CZL_Sound3D* sound = EngineAs3D(m_sounds[i])) {
      sound->SetMaxDist(maxDist);
      sound->SetMinDist(minDist);
    }
  }
}

void VEK_CarEngineSound::SetDistancesForView(bool tv) {
  const bool highlighted = m_pOwner != nullptr && m_pOwner->m_bIsHighlighted;
  const float maxDist = tv ? m_config.MaxDistTV : highlighted ? m_config.MaxDist : m_config.MaxDistAI;
  const float minDist = tv ? m_config.MinDistTV : highlighted ? m_config.MinDist : m_config.MinDistAI;
  SetAll3DDistances(maxDist, minDist);
  m_fCullingDistance = maxDist;
}

void VEK_CarEngineSound::SetVoiceScalarAll(float scalar) {
  for (int i = 0; i < m_soundCount; ++i) {
    if (CZL_Sound3D* sound = EngineAs3D(m_sounds[i])) sound->SetVoiceScalar(scalar);
  }
}

// ---- per frame ----------------------------------------------------------------------------------

void VEK_CarEngineSound::Update(const KIV::GVector3& position, const KIV::GVector3& velocity, float groundDistance,
                                KIV::uint32 elapsedMs, bool force) {
  m_velocity = velocity;
  m_position = position;
  const bool highlighted = m_pOwner != nullptr && m_pOwner->m_bIsHighlighted;
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  const KIV::SListener* listener = audio != nullptr ? audio->GetListener() : nullptr;
  const KIV::GVector3 ear = listener != nullptr
                                ? KIV::GVector3{listener->m_position[0], listener->m_position[1], listener->m_position[2]}
                                : KIV::GVector3{};
  const int view = m_pOwner != nullptr ? m_pOwner->m_iView : -1;
  if (highlighted && (view == 3 || view == 4 || view == 10)) {
    // Inside the vehicle the sound sits at the ear.
    const KIV::GVector3 d = listener != nullptr
                                ? KIV::GVector3{listener->m_front[0], listener->m_front[1], listener->m_front[2]}
                                : KIV::GVector3{0.0f, 0.0f, 1.0f};
    const float o = m_fEnginePosOffset;
    m_frontPosition = {ear.x + d.x * o, ear.y + d.y * o, ear.z + d.z * o};
    m_position = {ear.x + d.x * o * 0.5f, ear.y + d.y * o * 0.5f, ear.z + d.z * o * 0.5f};
    m_backPosition = {ear.x - d.x * o * 0.5f, ear.y - d.y * o * 0.5f, ear.z - d.z * o * 0.5f};
  } else {
    KIV::GVector3 f{0.0f, 0.0f, -1.0f};
    if (const IVehicleSoundInput* input = m_pOwner != nullptr ? m_pOwner->GetSoundInput() : nullptr) {
      const float* motion = input->GetMotion();
      f = {motion[7], motion[8], motion[9]};
    }
    const float o = m_fEnginePosOffset;
    m_frontPosition = {m_position.x + f.x * o, m_position.y + f.y * o, m_position.z + f.z * o};
    m_backPosition = {m_position.x - f.x * o, m_position.y - f.y * o, m_position.z - f.z * o};
  }

  m_bWasInRange = m_bInRange;
  if (m_pOwner == nullptr || highlighted) {
    m_bJustLeftRange = false;
    m_bInRange = true;
  } else {
    KIV::GVector3 offset;
    m_position.Subtract(ear, offset);
    if (offset.LengthSquared() > m_fCullingDistance * m_fCullingDistance && !force) {
      m_bJustLeftRange = m_bWasInRange;
      m_bInRange = false;
    } else {
      m_bInRange = true;
    }
  }
  // (The rpm oscillator and the gear-change variation modulate the sound rpm here with the kit sounds.)

  if (!m_bInRange && !force) {
    if (m_bJustLeftRange) {
      for (CZL_WaveForm* layer : m_mainLayers) {
        if (layer != nullptr) layer->SetActive(false);
      }
      m_bJustLeftRange = false;
    }
    return;
  }
  m_bJustLeftRange = false;
  if (!m_bActive && !force) return;
  if (m_fSoundRPM < m_config.MinRPM) m_fSoundRPM = m_config.MinRPM;
  const float t = m_fFilteredTorque;
  if (t >= 0.0f) m_normalizedTorque = t < m_fMaxTorque ? t / m_fMaxTorque : 1.0f;
  else m_normalizedTorque = t > m_fMinTorque ? t / m_fMinTorque : 1.0f;
  if (m_bRunning) UpdateMainLayers(m_normalizedTorque, groundDistance, elapsedMs);
  // (Transmission, exhaust, backfire and the kit sounds follow here with those parts.)
}

void VEK_CarEngineSound::UpdateMainLayers(float normalizedTorque, float /*groundDistance*/, KIV::uint32 elapsedMs) {
  if (m_loadPreset.m_useLoadEngine) {
    m_currentLoadEngine = std::clamp(m_fEngineLoad * m_loadPreset.m_inputFactor, 0.0f, 1.0f);
  }
  for (int i = 0; i < GetWaveFormCount(); ++i) {
    CZL_WaveForm* layer = m_mainLayers[i];
    if (layer == nullptr) continue;
    layer->SetActive(true);
    layer->SetGainWeightInput(m_loadPreset.m_useLoadEngine ? m_currentLoadEngine : normalizedTorque);
    layer->SetGainLimiter(m_fLimiterAttenuator);
    if (CZL_Sound3D* sound = EngineAs3D(layer->GetSound())) {
      sound->SetPos(m_frontPosition);
      sound->SetVel(m_velocity);
    }
    layer->SetGainLimiter(m_fLimiterAttenuator);
    layer->SetGainInput(m_fSoundRPM);
    layer->SetFreqInput(m_fSoundRPM);
    layer->SetFreqWeightInput(normalizedTorque);
    layer->Update(elapsedMs);
  }
  if (m_pOwner == nullptr || m_pOwner->m_bIsHighlighted == m_pOwner->m_bWasHighlighted) return;
  const bool tvView = m_iViewMode == 5 || m_iViewMode == 6;
  if (m_pOwner->m_bIsHighlighted) {
    SetAll3DDistances(tvView ? m_config.MaxDistTV : m_config.MaxDist, tvView ? m_config.MinDistTV : m_config.MinDist);
  } else {
    const bool far = tvView || m_iViewMode == 0;
    SetAll3DDistances(far ? m_config.MaxDistTV : m_config.MaxDistAI, far ? m_config.MinDistTV : m_config.MinDistAI);
  }
}

// ---- reflection ---------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* VEK_CarEngineSound::SZL_EngineConfig::GetMetadata() {
  using C = SZL_EngineConfig;
  return DescribeClass<C, 9>({"VEK_CarEngineSound::SZL_EngineConfig"}, [](ClassProperties& p) {
    p.Add<GReal>("MinRPM", offsetof(C, MinRPM), sizeof(float));
    p.Add<GReal>("MaxRPM", offsetof(C, MaxRPM), sizeof(float));
    p.Add<GReal>("MinDist", offsetof(C, MinDist), sizeof(float));
    p.Add<GReal>("MaxDist", offsetof(C, MaxDist), sizeof(float));
    p.Add<GReal>("MinDistTV", offsetof(C, MinDistTV), sizeof(float));
    p.Add<GReal>("MaxDistTV", offsetof(C, MaxDistTV), sizeof(float));
    p.Add<GReal>("MinDistAI", offsetof(C, MinDistAI), sizeof(float));
    p.Add<GReal>("MaxDistAI", offsetof(C, MaxDistAI), sizeof(float));
    p.Add<GReal>("OverRevPercent", offsetof(C, OverRevPercent), sizeof(float));
  });
}

KIV::Metadata::Class* VEK_CarEngineSound::GetMetadata() {
  using C = VEK_CarEngineSound;
  return DescribeClass<C, 3, kNotCreatable>({"VEK_CarEngineSound"}, [](ClassProperties& p) {
    p.Add<GReal>("m_normalizedTorque", offsetof(C, m_normalizedTorque), sizeof(float));
    p.Add<GReal>("m_currentLoadEngine", offsetof(C, m_currentLoadEngine), sizeof(float));
    p.Add<GReal>("m_throttleToTorque", offsetof(C, m_throttleToTorque), sizeof(float));
  });
}
#pragma GCC diagnostic pop

// The engine sound's classes are built before the program's entry.
static const KIV::Metadata::Class* const g_forcedEngineSoundClasses[] = {
    VEK_CarEngineSound::SZL_EngineConfig::GetMetadata(),
    VEK_CarEngineSound::GetMetadata(),
};

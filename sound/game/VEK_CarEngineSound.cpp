/*
 * Turns a vehicle's rpm, torque, throttle and gear into gain, pitch and position for a set of
 * looping layers and one-shot effects. ReadScript builds the layers from a script, LoadSounds and
 * SetupCarKitSounds create the sounds, and ScaleFrequencyCurves then fits the curves to their
 * sample rates. The sounds share one append-only table, m_sounds, and the kit, pop and antilag
 * lists hold indices into it. Each frame the setters store their inputs and Update plays them;
 * SetTorque reads the gear and sound rpm already stored, so SetGear and SetRPM belong before it.
 */
#include "sound/game/VEK_CarEngineSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/meta/TextCodec.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/SeedClock.h"
#include "sound/game/SoundInput.h"
#include "sound/game/SoundScript.h"
#include "sound/game/VEK_RevEngineSound.h"
#include "sound/game/VEK_TransmissionSound.h"
#include "sound/game/ZL_BackFireSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/WavePack.h"
#include "sound/library/ZL_WaveForm.h"

namespace {

constexpr const char* kEngineLabel = "VEK_CarEngineSound";
constexpr float kEngineTwoPi = 6.2831855f;

// The main section: the configuration and the settings, every value -1 until read.
struct EngineScriptMain {
  // The -1 values let ApplyScriptConfig tell a key that the script gave from one it left out.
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

// The table is built on the first call and kept for the life of the program. Offsets are counted
// from the start of EngineScriptMain, so a field of the nested config or settings needs the offset
// of that member added to its own; without it the reader would write into the wrong place.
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

// The key order decides which slot of values a number lands in, and EngineApplyBackfire takes the
// slots by number. Moving a key here means moving its setter there too. The key texts are matched
// with script data, so their spelling is part of the script format.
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
    // Script points count from 1 and array points from 0, with X and Y stored side by side. For
    // the Freq curve, n = 1 and axis = 1 give the key fWaveFormFreqPoint2Y at float 2 * 1 + 1 = 3,
    // which is 12 bytes after the start of the points.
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

// A count of the script cut to its places, with a report.
int EngineClampCount(int count, int places, const char* message) {
  if (count <= places) return count;
  SoundCheck(true, kEngineLabel, message);
  return places;
}

// Both ends, 0 and 1, count as inside.
bool EngineOutsideUnit(float value) { return value < 0.0f || value > 1.0f; }

// A sound's name: the resource name of its template's wave ("" without one).
const char* EngineSoundName(const CZL_Sound* sound) {
  const CZL_SoundTemplate* source = sound != nullptr ? sound->GetTemplate() : nullptr;
  const CWave* wave = source != nullptr ? source->GetWave() : nullptr;
  return wave != nullptr ? wave->m_resourceName.c_str() : "";
}

bool EngineIs2DOr3D(const CZL_Sound* sound) {
  return sound != nullptr && (sound->GetKind() == CZL_Sound2D::kKind || sound->GetKind() == CZL_Sound3D::kKind);
}

// The generator works on a signed state while the engine keeps an unsigned one, so the value is
// converted on the way in and out. Without the write-back each draw would return the same number.
float EngineDraw(KIV::uint32& state) {
  auto s = static_cast<int32_t>(state);
  const float r = Ran0Random::NextFloatBelowOne(s);
  state = static_cast<KIV::uint32>(s);
  return r;
}

// The length test comes first because name + n - k would otherwise point before the start of a
// short name. For Car_REV_End and REV_End the lengths are 11 and 7, so the comparison starts at
// character 4. Case matters.
bool EngineNameEnds(const char* name, const char* suffix) {
  const size_t n = std::strlen(name);
  const size_t k = std::strlen(suffix);
  return n >= k && std::strcmp(name + n - k, suffix) == 0;
}

// The slot numbers follow the key order of EngineBackfireTable.
void EngineApplyBackfire(CZL_BackFireSound& b, const EngineScriptBackfire& read) {
  b.SetMinGain(read.values[0]);
  b.SetMaxGain(read.values[1]);
  b.SetMinDuration(read.values[2]);
  b.SetMaxDuration(read.values[3]);
  b.SetAccumulatorTreshold(read.values[4]);
  b.SetReleaseTreshold(read.values[5]);
  b.SetDeactivationTreshold(read.values[6]);
  b.SetTimeTreshold(read.values[7]);
  b.SetMaxTimeValueAccumulator(read.values[8]);
  b.SetFadeTime(read.values[9]);
  b.SetSampleIndex(read.iSampleIndex);
}

// The names the kit sounds are recognised by, in the engine's order of its single-sound places.
const char* const kEngineKitNames[VEK_CarEngineSound::kKitSoundCount] = {
    "GearUp",           "GearDown",          "GearUpHiLoad", "GearDownHiLoad", "GearDamaged_blocked",
    "GearDamaged_misaligned", "WindscreenWiperUp", "WindscreenWiperDown", "WindEffect", "SnappedPiston"};

}  // namespace

// The physical rpm limits are marked unset as well, although the script table has no key for them;
// they arrive through SetPhysicalRange.
VEK_CarEngineSound::SZL_EngineConfig VEK_CarEngineSound::SZL_EngineConfig::Unset() {
  SZL_EngineConfig c;
  c.MinRPM = c.MaxRPM = c.physicalMinRPM = c.physicalMaxRPM = -1.0f;
  c.MinDist = c.MaxDist = c.MinDistTV = c.MaxDistTV = c.MinDistAI = c.MaxDistAI = c.OverRevPercent = -1.0f;
  c.waveForms = c.transmissionWaveForms = c.exhaustWaveForms = -1;
  return c;
}

// The file names start as kInvalidName, which LoadSounds and SetupCarKitSounds recognise as no
// library to open. Seeding from the clock makes the order of pops and antilag sounds differ from
// run to run.
VEK_CarEngineSound::VEK_CarEngineSound(const char* name) {
  SoundCopyName(m_name, name);
  SoundCopyName(m_scriptName, kInvalidName);
  SoundCopyName(m_soundLibFile, kInvalidName);
  SoundCopyName(m_kitLibFile, kInvalidName);
  m_randomState = static_cast<KIV::uint32>(KIV::SeedTimeMicroseconds());
}

// The order matters. The rev sequence plays sounds from the table, so it is stopped and deleted
// first; then the table's sounds are stopped, and only then are the libraries they were created
// from destroyed. The layers and side objects go last. No sound is deleted here directly.
VEK_CarEngineSound::~VEK_CarEngineSound() {
  if (m_pRev != nullptr) m_pRev->StopAll();
  delete m_pRev;
  m_pRev = nullptr;
  for (int i = 0; i < m_soundCount; ++i) m_sounds[i]->Stop();
  if (m_pBackFire != nullptr && m_pBackFire->GetSound() != nullptr) m_pBackFire->GetSound()->Stop();
  // The audio manager may be absent at this point, so the libraries are handed back only when it
  // exists.
  if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) {
    if (m_pSoundLib != nullptr) audio->DestroySoundLib(m_pSoundLib);
    if (m_pKitSoundLib != nullptr) audio->DestroySoundLib(m_pKitSoundLib);
  }
  for (CZL_WaveForm*& layer : m_mainLayers) {
    delete layer;
    layer = nullptr;
  }
  m_pOwner = nullptr;
  delete m_pTransmission;
  delete m_pExhaust;
  delete m_pBackFire;
}

// ---- script -------------------------------------------------------------------------------------

bool VEK_CarEngineSound::ReadScript(const char* path, bool reportMissing) {
  // A null or empty path keeps the stored name, so the same script can be read again without
  // naming it.
  if (path != nullptr && path[0] != '\0') SoundCopyName(m_scriptName, path);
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
  // The reader leaves a field alone when its key is missing. The two settings copied in first
  // therefore keep the engine's present values unless the script replaces them.
  EngineScriptMain main;
  main.settings.fEnginePosOffset = m_fEnginePosOffset;
  main.settings.bAntilagActive = m_bAntilagActive;
  const RWStructDescription mainTable = EngineMainTable().Description();
  reader.Read(slot, &main, &mainTable, false);
  // An empty string means that the script named no library, and the name set earlier stays.
  if (main.settings.szFileName[0] != '\0') SoundCopyName(m_soundLibFile, main.settings.szFileName);
  if (main.settings.szCarKitFileName[0] != '\0') SoundCopyName(m_kitLibFile, main.settings.szCarKitFileName);
  m_fEnginePosOffset = main.settings.fEnginePosOffset;
  m_bAntilagActive = main.settings.bAntilagActive;
  // Has to run before the layer loops, which take their counts from m_config.
  ApplyScriptConfig(main.config);
  EngineScriptBackfire backfire;
  const RWStructDescription backfireTable = EngineBackfireTable().Description();
  // The sections are read one after another, so this one is consumed even when the script wants no
  // looping backfire. Skipping it would make the first layer read the backfire section.
  reader.Read(slot, &backfire, &backfireTable, false);
  if (main.settings.bHasLoopingBackfire) {
    delete m_pBackFire;
    m_pBackFire = new CZL_BackFireSound();
    EngineApplyBackfire(*m_pBackFire, backfire);
  }

  // Layers; keys a section leaves out repeat the section before (0 and false before the first).
  m_fSoundRPM = m_config.MinRPM;
  WaveFormRecord record;
  const RWStructDescription waveTable = EngineWaveFormTable().Description();
  // Layers that exist from an earlier reading are reused and filled anew. A count of -1 or 0 reads
  // none.
  for (int i = 0; i < m_config.waveForms; ++i) {
    if (m_mainLayers[i] == nullptr) {
      char name[32];
      std::snprintf(name, sizeof name, "WaveForm%d", i);
      m_mainLayers[i] = new CZL_WaveForm(name);
    }
    reader.Read(slot, &record, &waveTable, false);
    SetupWaveForm(*m_mainLayers[i], record, true);
  }
  // Captures record by reference, so the values carried over from section to section also pass
  // from the main layers to the transmission and on to the exhaust. The new layer belongs to the
  // caller until one of the side objects takes it.
  auto readLayer = [&](int i, bool active) {
    char name[32];
    std::snprintf(name, sizeof name, "WaveForm%d", i);
    auto* layer = new CZL_WaveForm(name);
    reader.Read(slot, &record, &waveTable, false);
    SetupWaveForm(*layer, record, active);
    return layer;
  };
  if (m_config.transmissionWaveForms > 0) {
    delete m_pTransmission;
    m_pTransmission = new VEK_TransmissionSound(this);
    m_pTransmission->SetActive(main.bTransmissionActive);
    m_pTransmission->SetOscillatorActive(main.bOscillatorActive);
    m_pTransmission->SetOscillatorPeriod(main.iOscillatorPeriod);
    m_pTransmission->SetNegativeTorqueWeight(main.fNegTorqueWeight);
    m_pTransmission->SetOscillatorAmplitude(main.fOscillatorAmplitude);
    m_pTransmission->SetRPMDivisor(main.iEngineRPMDivisor);
    for (int i = 0; i < m_config.transmissionWaveForms; ++i) {
      CZL_WaveForm* layer = readLayer(i, main.bTransmissionActive);
      // A refused layer has not been taken over, so it is deleted here. The loop still goes on
      // through the remaining transmission sections, which keeps the exhaust layers after them
      // aligned with their own sections.
      if (!m_pTransmission->AddWaveForm(layer)) {
        delete layer;
        m_pTransmission->DestroyWaveForms();
      }
    }
  }
  if (m_config.exhaustWaveForms > 0) {
    delete m_pExhaust;
    m_pExhaust = new VEK_ExhaustSound(this);
    m_pExhaust->SetActive(main.bExhaustActive);
    for (int i = 0; i < m_config.exhaustWaveForms; ++i) m_pExhaust->AddWaveForm(readLayer(i, main.bExhaustActive));
  }
  reader.Close(slot);
  reader.CloseAll();

  bool result = true;
  // Sounds are loaded once per engine, and a second reading of the script leaves them in place.
  // The kit comes after the engine library because its sounds are appended behind the engine's own
  // in the table.
  if (!m_bSoundsLoaded) {
    result = LoadSounds(m_soundLibFile, reportMissing);
    if (m_kitLibFile[0] != '\0' && !KIV::Metadata::TextCodec::EqualsNoCase(m_kitLibFile, kInvalidName)) {
      result = SetupCarKitSounds(m_kitLibFile, reportMissing);
    }
  }
  // Scaling needs the sample rates of the sounds, so it waits for the loading, and it works on
  // curve points that SetupWaveForm has just written. Clone copies the layers with their curves as
  // they stand and does not repeat this step.
  if (result) ScaleFrequencyCurves();
  return result;
}

// A negative value means that the key was absent, and the engine keeps what it had. For example, a
// script that gives only uiMaxRpm changes MaxRPM and leaves MinRPM and all distances alone.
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

RWStructDescription VEK_CarEngineSound::WaveFormDescription() { return EngineWaveFormTable().Description(); }

// Touches settings and curve points but not the layer's sound. The sound is bound later by
// BindLayerSounds, from the sample index stored here.
void VEK_CarEngineSound::SetupWaveForm(CZL_WaveForm& layer, const WaveFormRecord& record, bool active) {
  layer.SetActive(active);
  layer.SetFreqWeight(record.fFreqWeight);
  layer.SetGainWeight(record.fGainWeight);
  layer.m_bLowFreqHold = record.iWaveFormLowFreqHold != 0;
  layer.m_bLowGainHold = record.iWaveFormLowGainHold != 0;
  layer.m_bHighFreqHold = record.iWaveFormHighFreqHold != 0;
  layer.m_bHighGainHold = record.iWaveFormHighGainHold != 0;
  // The names cross over here: m_usage receives the sample index, with -1 for no sample, while the
  // script's iUsage goes to m_ownerValue below. BindLayerSounds and ScaleLayer depend on the
  // first.
  layer.m_usage = record.iWaveFormSampleIndex;
  layer.m_bInvertedGainWeight = record.bInvertedGainInput;
  layer.m_bInvertedFreqWeight = record.bInvertedFreqInput;
  // SetAttenuationMode reads this value: 0 puts the layer under the engine attenuator, 1 under the
  // backfire attenuator.
  layer.m_ownerValue = record.iUsage;
  layer.m_fWeightBias = record.fGainWeightBias;
  for (int n = CZL_WaveForm::kPointCount - 1; n >= 0; --n) {
    layer.SetFreqPoint(n, record.freqPoints[n][0], record.freqPoints[n][1], true, false);
    layer.SetGainPoint(n, record.gainPoints[n][0], record.gainPoints[n][1], true, false);
  }
}

// Sounds are only ever appended, so an index stays valid once it has been handed out; m_kit,
// m_pops, m_antilag and m_iTurnOffIndex rely on that. On false the sound has no place and must not
// be used by index.
bool VEK_CarEngineSound::AddSound(CZL_Sound* sound) {
  if (m_soundCount >= kMaxSounds) {
    SoundCheck(true, kEngineLabel, "too many sounds");
    return false;
  }
  m_sounds[m_soundCount++] = sound;
  return true;
}

// Gives each layer a sound of its own, made from the template its sample index names. m_pSoundLib
// must be open. Null layers are skipped, so a caller can pass the full array of places.
void VEK_CarEngineSound::BindLayerSounds(CZL_WaveForm* const* layers, int count, bool only3D) {
  for (int i = 0; i < count; ++i) {
    CZL_WaveForm* layer = layers[i];
    if (layer == nullptr) continue;
    CZL_SoundTemplate* source = layer->m_usage != -1 ? m_pSoundLib->GetSoundTemplate(layer->m_usage) : nullptr;
    // The free place is checked before the sound is created, so that no sound is made that the
    // table could not hold.
    CZL_Sound* sound = source != nullptr && m_soundCount < kMaxSounds ? source->CreateSound() : nullptr;
    if (source != nullptr && sound == nullptr) SoundCheck(m_soundCount >= kMaxSounds, kEngineLabel, "too many sounds");
    if (sound != nullptr && !AddSound(sound)) sound = nullptr;
    // The side layers play in space only: a 2D sound stays in the table without a layer.
    if (only3D && SoundAs3D(sound) == nullptr) sound = nullptr;
    // Also called with null, so that a layer without a usable template explicitly has no sound.
    layer->SetSound(sound, true);
  }
}

// Looks for the three parts of the rev sequence by the ending of the wave names, which allows a
// prefix such as a vehicle name. If two waves share an ending, the later one is used and the
// earlier one just stays in the table.
void VEK_CarEngineSound::BindRevSounds() {
  static const char* const kRevNames[3] = {"REV_Beginning", "REV_LimiterLoop", "REV_End"};
  CZL_Sound3D* rev[3] = {};
  for (int t = 0; t < m_pSoundLib->GetWaveCount(); ++t) {
    CZL_SoundTemplate* source = m_pSoundLib->GetSoundTemplate(t);
    const CWave* wave = source != nullptr ? source->GetWave() : nullptr;
    if (wave == nullptr) continue;
    for (int k = 0; k < 3; ++k) {
      if (!EngineNameEnds(wave->m_resourceName.c_str(), kRevNames[k])) continue;
      CZL_Sound* sound = m_soundCount < kMaxSounds ? source->CreateSound() : nullptr;
      if (sound != nullptr && AddSound(sound)) rev[k] = SoundAs3D(sound);
      // A template fills one role at most.
      break;
    }
  }
  // The sequence needs all three parts as 3D sounds. With one missing or 2D, no new sequence is
  // built and the main layers play alone.
  if (rev[0] == nullptr || rev[1] == nullptr || rev[2] == nullptr) return;
  delete m_pRev;
  m_pRev = new VEK_RevEngineSound(rev[0], rev[1], rev[2]);
  // The settings may have arrived before the sounds existed, so the stored copy is applied to the
  // new object.
  SetRevEngineConfig(m_revConfig);
}

// Opens the library once and binds the sounds once, but each call runs the last loop again and
// resets looping and distances for the whole table. The result says whether the library is open,
// not whether every layer found a sound.
bool VEK_CarEngineSound::LoadSounds(const char* fileName, bool reportMissing) {
  if (g_bAudioDisabled) return false;
  // ReadScript passes the member buffer itself. Comparing the pointers avoids copying that buffer
  // onto itself.
  if (fileName != m_soundLibFile) SoundCopyName(m_soundLibFile, fileName);
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (m_pSoundLib == nullptr) {
    if (KIV::Metadata::TextCodec::EqualsNoCase(m_soundLibFile, kInvalidName) || audio == nullptr) return false;
    m_pSoundLib = audio->CreateSoundLib(m_soundLibFile, reportMissing, false);
  }
  if (!m_bSoundsLoaded && m_pSoundLib != nullptr) {
    m_bSoundsLoaded = true;
    BindLayerSounds(m_mainLayers, kMaxWaveForms, false);
    // One array serves both side objects, so kMaxTransmissionWaveForms must not exceed
    // kMaxExhaustWaveForms. The exhaust loop fills every place again, and no transmission layer is
    // left in it.
    CZL_WaveForm* layers[kMaxExhaustWaveForms] = {};
    if (m_pTransmission != nullptr) {
      for (int i = 0; i < kMaxTransmissionWaveForms; ++i) layers[i] = m_pTransmission->GetWaveForm(i);
      BindLayerSounds(layers, kMaxTransmissionWaveForms, true);
    }
    if (m_pExhaust != nullptr) {
      for (int i = 0; i < kMaxExhaustWaveForms; ++i) layers[i] = m_pExhaust->GetWaveForm(i);
      BindLayerSounds(layers, kMaxExhaustWaveForms, true);
    }
    BindRevSounds();
  }
  for (int i = 0; i < m_soundCount; ++i) {
    CZL_Sound* sound = m_sounds[i];
    // The first match is kept, because later sounds are tested only while the index is still
    // negative.
    if (m_iTurnOffIndex < 0 && std::strcmp(EngineSoundName(sound), "TurnOff") == 0) m_iTurnOffIndex = i;
    // Looping is the starting state of every sound. PlayGearSound and TriggerPops switch it off
    // again just before they play a one-shot.
    sound->SetLooping(true);
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetMaxDist(m_config.MaxDist);
      sound3D->SetMinDist(m_config.MinDist);
    }
  }
  return m_pSoundLib != nullptr;
}

// The curves are fitted to the rate of the bound sound. A layer without a sample or without a
// sound falls back on the rate it holds itself.
void VEK_CarEngineSound::ScaleLayer(CZL_WaveForm& layer) {
  const CZL_Sound* sound = layer.m_usage != -1 ? layer.GetSound() : nullptr;
  SoundScaleFrequencyPoints(layer, static_cast<float>(sound != nullptr ? sound->GetSampleRate() : layer.GetSampleRate()));
}

// Main layers are scaled even without a sample, using their own rate, while transmission and
// exhaust layers without one are passed over.
void VEK_CarEngineSound::ScaleFrequencyCurves() {
  if (g_bAudioDisabled) return;
  for (CZL_WaveForm* layer : m_mainLayers) {
    if (layer != nullptr) ScaleLayer(*layer);
  }
  for (int i = 0; m_pTransmission != nullptr && i < kMaxTransmissionWaveForms; ++i) {
    CZL_WaveForm* layer = m_pTransmission->GetWaveForm(i);
    if (layer != nullptr && layer->m_usage != -1) ScaleLayer(*layer);
  }
  for (int i = 0; m_pExhaust != nullptr && i < kMaxExhaustWaveForms; ++i) {
    CZL_WaveForm* layer = m_pExhaust->GetWaveForm(i);
    if (layer != nullptr && layer->m_usage != -1) ScaleLayer(*layer);
  }
}

// Builds an independent engine: layers and side objects are copied, and the sounds are created
// anew from the same libraries, so both engines can play at once. The layers must be copied before
// LoadSounds, because that call binds sounds to whatever layers the clone has. The owner is not
// copied, and until one is set the clone counts as in range but not highlighted.
VEK_CarEngineSound* VEK_CarEngineSound::Clone() const {
  auto* clone = new VEK_CarEngineSound("Cloned Engine");
  clone->m_config = m_config;
  clone->m_bActive = m_bActive;
  for (int i = 0; i < kMaxWaveForms; ++i) {
    if (m_mainLayers[i] == nullptr) continue;
    clone->m_mainLayers[i] = new CZL_WaveForm("Cloned WF");
    *clone->m_mainLayers[i] = *m_mainLayers[i];
  }
  SoundCopyName(clone->m_name, m_name);
  SoundCopyName(clone->m_scriptName, m_scriptName);
  // Copies a layer's content into a newly allocated one, so that each engine can delete its own.
  auto copyLayer = [](const CZL_WaveForm* from, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "WaveForm%d", i);
    auto* layer = new CZL_WaveForm(name);
    *layer = *from;
    return layer;
  };
  if (m_pTransmission != nullptr) {
    const VEK_TransmissionSound& t = *m_pTransmission;
    // The side objects take their engine in the constructor. The clone therefore needs new ones
    // built with itself and receives the settings one by one.
    clone->m_pTransmission = new VEK_TransmissionSound(clone);
    clone->m_pTransmission->SetActive(t.IsActive());
    clone->m_pTransmission->SetOscillatorActive(t.IsOscillatorActive());
    clone->m_pTransmission->SetOscillatorPeriod(t.GetOscillatorPeriod());
    clone->m_pTransmission->SetNegativeTorqueWeight(t.GetNegativeTorqueWeight());
    clone->m_pTransmission->SetOscillatorAmplitude(t.GetOscillatorAmplitude());
    clone->m_pTransmission->SetRPMDivisor(t.GetRPMDivisor());
    for (int i = 0; i < kMaxTransmissionWaveForms; ++i) {
      if (const CZL_WaveForm* layer = t.GetWaveForm(i)) clone->m_pTransmission->AddWaveForm(copyLayer(layer, i));
    }
  }
  if (m_pExhaust != nullptr) {
    clone->m_pExhaust = new VEK_ExhaustSound(clone);
    clone->m_pExhaust->SetActive(m_pExhaust->IsActive());
    for (int i = 0; i < kMaxExhaustWaveForms; ++i) {
      if (const CZL_WaveForm* layer = m_pExhaust->GetWaveForm(i)) clone->m_pExhaust->SetWaveForm(i, copyLayer(layer, i));
    }
  }
  clone->m_loadPreset = m_loadPreset;
  // The clone's own LoadSounds builds its rev sequence over its own three sounds, with these settings.
  clone->m_revConfig = m_revConfig;
  clone->LoadSounds(m_soundLibFile, false);
  SoundCopyName(clone->m_kitLibFile, m_kitLibFile);
  if (m_pKitSoundLib != nullptr) clone->SetupCarKitSounds(m_kitLibFile, false);
  // The kit entries are table indices, not pointers, so they can be copied: the clone fills its
  // table by the same steps in the same order.
  std::copy(m_kit, m_kit + kKitSoundCount, clone->m_kit);
  clone->m_iWiperState = m_iWiperState;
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
  if (m_pBackFire != nullptr) {
    delete clone->m_pBackFire;
    clone->m_pBackFire = m_pBackFire->Clone();
  }
  return clone;
}

// ---- set-up -------------------------------------------------------------------------------------

void VEK_CarEngineSound::SetRevEngineConfig(const soundLib::RevEngineConfig& config) {
  // The settings are kept even when no rev sequence exists yet, and BindRevSounds applies them
  // once it has built one.
  m_revConfig = config;
  if (m_pRev != nullptr) m_pRev->Configure(config);
}

// UpdateWindEffect reads the six values as gain at the low end, gain at the high end, highest
// input, lowest input, pitch at the low end and pitch at the high end. Note that the upper input
// limit stands before the lower one.
void VEK_CarEngineSound::SetWindEffectPreset(const float (&preset)[6]) { std::copy(preset, preset + 6, m_windPreset); }

// MapRPM needs the maximum to be above the minimum; otherwise it reports and returns MinRPM.
void VEK_CarEngineSound::SetPhysicalRange(float minRpm, float maxRpm) {
  m_config.physicalMinRPM = minRpm;
  m_config.physicalMaxRPM = maxRpm;
}

// The check reports a negative value but does not reject it, and the value is stored in either
// case. Zero passes.
void VEK_CarEngineSound::SetMaxTorque(float torque) {
  SoundCheck(torque < 0.0f, kEngineLabel, "max torque should be >0!");
  m_fMaxTorque = torque;
}

void VEK_CarEngineSound::SetMinTorque(float torque) {
  SoundCheck(torque > 0.0f, kEngineLabel, "min torque should be <0!");
  m_fMinTorque = torque;
}

// Stops every sound for both values of the flag. After switching on, the layers start again from
// the next Update that reaches UpdateMainLayers.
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

// Culling does its work once, on the change, while the range flags are cleared on each call.
// Lifting it clears the flag and enables the backfire; the range is then decided anew by Update,
// and the layers come back through UpdateMainLayers.
void VEK_CarEngineSound::SetCulled(bool culled) {
  if (!culled) {
    m_bCulled = false;
    if (m_pBackFire != nullptr) m_pBackFire->SetEnabled(true);
    return;
  }
  m_bInRange = false;
  // The layers are switched off right here, so Update has no leaving step left to do.
  m_bJustLeftRange = false;
  if (!m_bCulled) {
    for (CZL_WaveForm* layer : m_mainLayers) {
      if (layer != nullptr) layer->SetActive(false);
    }
    if (m_pBackFire != nullptr) {
      m_pBackFire->Reset();
      m_pBackFire->SetEnabled(false);
    }
    if (m_pRev != nullptr) m_pRev->Cull();
  }
  m_bCulled = true;
}

// Null stands both for an index outside the places and for a place that holds no layer.
CZL_WaveForm* VEK_CarEngineSound::GetWaveForm(int index) const {
  return index >= 0 && index < kMaxWaveForms ? m_mainLayers[index] : nullptr;
}

// The stored count can be -1 when the script had no key for it.
int VEK_CarEngineSound::GetWaveFormCount() const { return std::max(m_config.waveForms, 0); }

// ---- per-frame inputs ---------------------------------------------------------------------------

float VEK_CarEngineSound::MapRPM(float rpm) const {
  const float range = m_config.physicalMaxRPM - m_config.physicalMinRPM;
  // Equal or inverted ends give no scale: everything plays at the bottom of the sound range.
  if (!(range > 0.0f)) {
    SoundCheck(true, "VEK_CarEngineSound::MapRPM", "invalid physical rpm range");
    return m_config.MinRPM;
  }
  // A straight line from the physical range to the sound range. With physical limits 1000 and 7000
  // and sound limits 0 and 9000, an rpm of 4000 gives 3000 / 6000 * 9000 = 4500. Nothing is
  // clamped here, so an rpm below the physical minimum gives a value below MinRPM, which Update
  // raises later.
  return (rpm - m_config.physicalMinRPM) / range * (m_config.MaxRPM - m_config.MinRPM) + m_config.MinRPM;
}

// OverRevPercent is a fraction: 0.1 on a physical maximum of 7000 allows up to 7700. Update adds
// its wobble to m_fSoundRPM in place, so this has to be called again for each frame or the offsets
// would pile up.
void VEK_CarEngineSound::SetRPM(float rpm) {
  const float limit = m_config.physicalMaxRPM * (1.0f + m_config.OverRevPercent);
  m_fSoundRPM = MapRPM(rpm > limit ? limit : rpm);
}

void VEK_CarEngineSound::SetTorque(float torque) {
  // The backfire gets the raw torque, before any filtering, and zero in gear 0.
  m_fBackfireInput = m_iGear != 0 ? torque : 0.0f;
  const float s = m_loadPreset.throttleToTorqueSmorzer;
  // The smoothing constant is the share of the old value, applied per call and not per second.
  // With s = 0.8, an old value of 0.5 and full throttle, the result is 0.2 * 1 + 0.8 * 0.5 = 0.6.
  m_throttleToTorque = (1.0f - s) * m_fThrottle + s * m_throttleToTorque;
  // Below nine tenths of MaxRPM the torque is smoothed with 30 percent of the old value. Above
  // that it passes through unfiltered, so quick changes near the top are heard at once.
  if (m_fSoundRPM < 0.9f * m_config.MaxRPM) m_fFilteredTorque = 0.3f * m_fFilteredTorque + 0.7f * torque;
  else m_fFilteredTorque = torque;
  const float factor = m_loadPreset.throttleToTorqueFactor;
  const float fromThrottle = factor * m_throttleToTorque * m_fMaxTorque;
  // The throttle share is added to the physical torque until the factor reaches 0.999; from there
  // on it replaces that torque. With factor 0.5, smoothed throttle 0.6 and a maximum of 400, the
  // share is 120, and a filtered torque of 100 makes 220.
  m_fFilteredTorque = factor < 0.999f ? fromThrottle + m_fFilteredTorque : fromThrottle;
  if (m_fFilteredTorque < m_fMinTorque) m_fFilteredTorque = m_fMinTorque;
  if (m_fFilteredTorque > m_fMaxTorque) m_fFilteredTorque = m_fMaxTorque;
}

// Picks the shift sound by comparing the new gear with the previous one. Going from 3 to 0 plays
// the down sound, while going from -1 to 0 plays nothing, because an upward change must end above
// 0. The same gear again is silent unless the stored selector state is 1.
void VEK_CarEngineSound::SetGear(int gear, int selectorState, bool highlighted) {
  SoundCheck(gear < -1, kEngineLabel, "invalid gear");
  if (m_iGearSelector == 1) {
    PlayGearUpSound(highlighted);
    if (m_pOwner != nullptr && m_pOwner->GetSoundInput() != nullptr) m_pOwner->GetSoundInput()->SetRequest(6, true);
  } else if (gear > m_iPreviousGear && gear > 0) {
    PlayGearUpSound(highlighted);
  } else if (gear < m_iPreviousGear) {
    PlayGearDownSound(highlighted);
  }
  // Stored after the sounds are started, since the comparisons above and the sound choice in
  // PlayGearUpSound and PlayGearDownSound use the state left by the previous call.
  m_iGear = m_iPreviousGear = gear;
  m_iGearSelector = selectorState;
}

// The curves depend on the sound's rpm limits and have to be rebuilt when those change.
void VEK_CarEngineSound::RebuildOscillatorCurves() { m_oscillator.BuildCurves(m_config.MinRPM, m_config.MaxRPM); }

// ---- view ---------------------------------------------------------------------------------------

void VEK_CarEngineSound::SetAttenuationMode(float engine, float exhaust, float backfire, float transmission,
                                            float antilag, float gearShift) {
  // The checks only report; a value outside 0 to 1 is still stored and passed on.
  SoundCheck(EngineOutsideUnit(engine), kEngineLabel, "invalid mode Engine");
  SoundCheck(EngineOutsideUnit(backfire), kEngineLabel, "invalid mode Exhaust");
  SoundCheck(EngineOutsideUnit(transmission), kEngineLabel, "invalid mode Transmission");
  if (engine == m_fEngineAttenuator && backfire == m_fBackfireAttenuator && transmission == m_fTransmissionAttenuator &&
      antilag == m_fAntilagAttenuator && gearShift == m_fGearShiftAttenuator) {
    return;
  }
  m_fEngineAttenuator = engine;
  m_fBackfireAttenuator = backfire;
  m_fTransmissionAttenuator = transmission;
  m_fAntilagAttenuator = antilag;
  m_fGearShiftAttenuator = gearShift;
  if (m_pBackFire != nullptr) m_pBackFire->SetViewAttenuator(backfire);
  if (m_pTransmission != nullptr) m_pTransmission->SetAttenuator(transmission);
  if (m_pExhaust != nullptr) m_pExhaust->SetAttenuator(exhaust);
  for (CZL_WaveForm* layer : m_mainLayers) {
    if (layer == nullptr) continue;
    // The layer's m_ownerValue selects the attenuator. Any other value is reported, and the layer
    // keeps the weight it had.
    if (layer->m_ownerValue == 0) layer->SetGainGlobalWeight(m_fEngineAttenuator);
    else if (layer->m_ownerValue == 1) layer->SetGainGlobalWeight(m_fBackfireAttenuator);
    else SoundCheck(true, kEngineLabel, "unknown mode");
  }
  if (m_pRev != nullptr) m_pRev->SetFadeTarget(m_fEngineAttenuator);
}

void VEK_CarEngineSound::SetViewMode(int mode) {
  // A mode of 11 or more is ignored, and the previous one stays.
  if (mode < 11) m_iViewMode = mode;
}

// The maximum comes first in the parameters, the minimum second; both are floats, so swapped
// arguments would compile.
void VEK_CarEngineSound::SetAll3DDistances(float maxDist, float minDist) {
  for (int i = 0; i < m_soundCount; ++i) {
    if (CZL_Sound3D* sound = SoundAs3D(m_sounds[i])) {
      sound->SetMaxDist(maxDist);
      sound->SetMinDist(minDist);
    }
  }
}

// The TV view takes precedence over the highlight, and an engine without an owner gets the AI
// distances. The culling distance is set to the same maximum, so Update drops the engine where its
// sounds reach their limit.
void VEK_CarEngineSound::SetDistancesForView(bool tv) {
  const bool highlighted = m_pOwner != nullptr && m_pOwner->m_bIsHighlighted;
  const float maxDist = tv ? m_config.MaxDistTV : highlighted ? m_config.MaxDist : m_config.MaxDistAI;
  const float minDist = tv ? m_config.MinDistTV : highlighted ? m_config.MinDist : m_config.MinDistAI;
  SetAll3DDistances(maxDist, minDist);
  m_fCullingDistance = maxDist;
}

void VEK_CarEngineSound::SetVoiceScalarAll(float scalar) {
  for (int i = 0; i < m_soundCount; ++i) {
    if (CZL_Sound3D* sound = SoundAs3D(m_sounds[i])) sound->SetVoiceScalar(scalar);
  }
}

// ---- per frame ----------------------------------------------------------------------------------

void VEK_CarEngineSound::Update(const KIV::GVector3& position, const KIV::GVector3& velocity, float groundDistance,
                                KIV::uint32 elapsedMs, bool force) {
  m_velocity = velocity;
  m_position = position;
  const bool highlighted = m_pOwner != nullptr && m_pOwner->m_bIsHighlighted;
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  // Without an audio manager or listener the ear is placed at the origin.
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
    // The front point lies at the full offset along the view direction, the engine half of it
    // ahead and the back half of it behind. With offset 2, the ear at the origin and the direction
    // (0, 0, 1), they sit at z = 2, 1 and -1.
    const float o = m_fEnginePosOffset;
    m_frontPosition = {ear.x + d.x * o, ear.y + d.y * o, ear.z + d.z * o};
    m_position = {ear.x + d.x * o * 0.5f, ear.y + d.y * o * 0.5f, ear.z + d.z * o * 0.5f};
    m_backPosition = {ear.x - d.x * o * 0.5f, ear.y - d.y * o * 0.5f, ear.z - d.z * o * 0.5f};
  } else {
    // This direction is used when there is no owner or no input to supply one.
    KIV::GVector3 f{0.0f, 0.0f, -1.0f};
    if (const IVehicleSoundInput* input = m_pOwner != nullptr ? m_pOwner->GetSoundInput() : nullptr) {
      const float* motion = input->GetMotion();
      f = {motion[7], motion[8], motion[9]};
    }
    // From outside, the front and back points lie a full offset on either side of the engine,
    // whose own position is left as passed in.
    const float o = m_fEnginePosOffset;
    m_frontPosition = {m_position.x + f.x * o, m_position.y + f.y * o, m_position.z + f.z * o};
    m_backPosition = {m_position.x - f.x * o, m_position.y - f.y * o, m_position.z - f.z * o};
  }

  // Saved before the range is worked out again, so that the frame of leaving can be recognised.
  m_bWasInRange = m_bInRange;
  // A highlighted engine, or one without an owner, is never dropped for its distance.
  if (m_pOwner == nullptr || highlighted) {
    m_bJustLeftRange = false;
    m_bInRange = true;
  } else {
    KIV::GVector3 offset;
    m_position.Subtract(ear, offset);
    // Squared lengths are compared to spare the square root. The force argument keeps the engine
    // in range at any distance.
    if (offset.LengthSquared() > m_fCullingDistance * m_fCullingDistance && !force) {
      m_bJustLeftRange = m_bWasInRange;
      m_bInRange = false;
    } else {
      m_bInRange = true;
    }
  }
  const float seconds = static_cast<float>(elapsedMs) / 1000.0f;
  float offset = 0.0f;
  // The oscillator works only in a forward gear with throttle applied and the clutch value below
  // 1.
  if (m_iGear > 0 && m_fThrottle > 0.0f && m_fClutch < 1.0f) {
    offset = m_oscillator.Compute(seconds, m_fSoundRPM, velocity.Length(), m_fGearSpeedLow, m_fGearSpeedHigh);
  }
  // The oscillator wins over the shift wobble. GetRPMVariation is called only when the offset is
  // zero, so the wobble's time stands still while the oscillator is active. This runs before the
  // range test, so it goes on for distant engines too.
  m_fSoundRPM += offset != 0.0f ? offset : GetRPMVariation(seconds);

  if (!m_bInRange && !force) {
    // The layers are switched off once, in the frame of leaving. Later frames out of range return
    // without touching any sound.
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
  // The mapping and the wobble can both push the value below the range that the curves cover.
  if (m_fSoundRPM < m_config.MinRPM) m_fSoundRPM = m_config.MinRPM;
  const float t = m_fFilteredTorque;
  // Both signs give a result from 0 to 1: 100 of 400 is 0.25, and -20 of -80 is 0.25 as well. The
  // comparison before each division also keeps the divisor away from zero, since a limit of zero
  // falls to the 1.0 branch.
  if (t >= 0.0f) m_normalizedTorque = t < m_fMaxTorque ? t / m_fMaxTorque : 1.0f;
  else m_normalizedTorque = t > m_fMinTorque ? t / m_fMinTorque : 1.0f;
  // The running flag holds back the main layers and the rev sequence alone; the effects below are
  // updated in either case.
  if (m_bRunning) UpdateMainLayers(m_normalizedTorque, groundDistance, elapsedMs);
  if (m_pTransmission != nullptr && highlighted && m_pTransmission->IsActive()) {
    m_pTransmission->Update(elapsedMs, m_position, m_velocity);
  }
  if (m_pExhaust != nullptr && m_pExhaust->IsActive()) m_pExhaust->Update(elapsedMs, m_normalizedTorque, m_backPosition);
  if (m_pBackFire != nullptr) {
    // Backfire is meant for the highlighted vehicle, but its Update runs for the others too, in
    // the disabled state.
    m_pBackFire->SetEnabled(highlighted);
    m_pBackFire->Update(m_fBackfireInput, seconds, m_backPosition, m_velocity);
  }
  UpdateWipers(elapsedMs);
  UpdateWindEffect(elapsedMs);
  UpdateGearShiftSounds();
  // Pops come before antilag because their result mutes it for this frame.
  const bool popPlaying = UpdatePops(elapsedMs);
  if (m_bAntilagActive) UpdateAntilag(elapsedMs, popPlaying);
  if (m_kit[kSnappedPiston] >= 0) UpdateSnappedPiston();
  // KitAt takes an index into the whole sound table, not a kit place, which is why the engine
  // library's own TurnOff sound can be reached through it.
  if (CZL_Sound* turnOff = KitAt(m_iTurnOffIndex)) turnOff->Update(0, false);
}

void VEK_CarEngineSound::UpdateMainLayers(float normalizedTorque, float groundDistance, KIV::uint32 elapsedMs) {
  if (m_loadPreset.m_useLoadEngine) {
    // The load replaces torque as the gain weight when the preset asks for it. A load of 0.8 with
    // factor 1.5 gives 1.2 and is cut to 1.
    m_currentLoadEngine = std::clamp(m_fEngineLoad * m_loadPreset.m_inputFactor, 0.0f, 1.0f);
  }
  bool revPlaying = false;
  if (m_pRev != nullptr) {
    // The rev sequence is updated first because its answer decides whether the layers may sound in
    // this frame.
    revPlaying = m_pRev->Update(elapsedMs, m_position, m_velocity, {m_fSoundRPM, m_fThrottle, m_iGear}, groundDistance);
  }
  for (int i = 0; i < GetWaveFormCount(); ++i) {
    CZL_WaveForm* layer = m_mainLayers[i];
    if (layer == nullptr) continue;
    // A playing rev sequence takes the place of the main layers, so each of them is switched off
    // rather than leaving the loop at the first.
    if (revPlaying) {
      layer->SetActive(false);
      continue;
    }
    layer->SetActive(true);
    // The curves take the rpm as input for both gain and pitch, while load or torque sets how
    // strongly the gain curve counts. The pitch weight uses torque even in load mode.
    layer->SetGainWeightInput(m_loadPreset.m_useLoadEngine ? m_currentLoadEngine : normalizedTorque);
    layer->SetGainLimiter(m_fLimiterAttenuator);
    if (CZL_Sound3D* sound = SoundAs3D(layer->GetSound())) {
      sound->SetPos(m_frontPosition);
      sound->SetVel(m_velocity);
    }
    layer->SetGainLimiter(m_fLimiterAttenuator);
    layer->SetGainInput(m_fSoundRPM);
    layer->SetFreqInput(m_fSoundRPM);
    layer->SetFreqWeightInput(normalizedTorque);
    layer->Update(elapsedMs);
  }
  // The distances need changing only in the frame where the highlight moved to or from this
  // vehicle.
  if (m_pOwner == nullptr || m_pOwner->m_bIsHighlighted == m_pOwner->m_bWasHighlighted) return;
  const bool tvView = m_iViewMode == 5 || m_iViewMode == 6;
  if (m_pOwner->m_bIsHighlighted) {
    SetAll3DDistances(tvView ? m_config.MaxDistTV : m_config.MaxDist, tvView ? m_config.MinDistTV : m_config.MinDist);
  } else {
    // A vehicle that is not highlighted also gets the TV distances in view 0, unlike a highlighted
    // one.
    const bool far = tvView || m_iViewMode == 0;
    SetAll3DDistances(far ? m_config.MaxDistTV : m_config.MaxDistAI, far ? m_config.MinDistTV : m_config.MinDistAI);
  }
}

// ---- kit sounds and gear-change effects -------------------------------------------------------

bool VEK_CarEngineSound::SetupCarKitSounds(const char* fileName, bool reportMissing) {
  // Appends the kit's sounds behind those already in the table, sorts the table by name and hands
  // the backfire its loop. A kit that cannot be opened gives false and leaves the table as it was.
  if (g_bAudioDisabled) return false;
  if (fileName != m_kitLibFile) SoundCopyName(m_kitLibFile, fileName);
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (m_pKitSoundLib == nullptr) {
    if (KIV::Metadata::TextCodec::EqualsNoCase(m_kitLibFile, kInvalidName) || audio == nullptr) return false;
    m_pKitSoundLib = audio->CreateSoundLib(m_kitLibFile, reportMissing, false);
    if (m_pKitSoundLib == nullptr) {
      SoundCheck(reportMissing, kEngineLabel, "unable to create");
      return false;
    }
  }
  // Remembers where the kit begins, because the backfire's sample index counts from the start of
  // the kit. With 12 sounds before it, sample 3 is place 15.
  m_kitFirstPlace = m_soundCount;
  const int templates = m_pKitSoundLib->GetWaveCount();
  // Templates beyond the table's places get no sound.
  SoundCheck(m_kitFirstPlace + templates > kMaxSounds, kEngineLabel, "too many sounds");
  for (int j = 0; j < templates && m_soundCount < kMaxSounds; ++j) {
    CZL_SoundTemplate* source = m_pKitSoundLib->GetSoundTemplate(j);
    CZL_Sound* sound = source != nullptr ? source->CreateSound() : nullptr;
    if (sound == nullptr || !AddSound(sound)) continue;
    sound->SetLooping(true);
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetMaxDist(m_config.MaxDist);
      sound3D->SetMinDist(m_config.MinDist);
    }
  }
  ClassifyKitSounds();
  // Without a matching sound the antilag effect is switched off for good, so Update no longer
  // calls it.
  if (m_antilagCount == 0) m_bAntilagActive = false;
  // The old choices point into lists that have just been rebuilt, so both start again with a fresh
  // draw.
  m_iCurrentAntilag = -1;
  m_iCurrentPop = -1;
  if (m_pBackFire != nullptr) {
    if (CZL_Sound* loop = KitAt(m_kitFirstPlace + m_pBackFire->GetSampleIndex())) m_pBackFire->SetSound(loop);
  }
  return true;
}

// Goes through the whole table, so an engine library sound with a matching name is taken as well.
// Names must match exactly, including case. Pops or antilag sounds beyond their lists' places are
// left out without a report.
void VEK_CarEngineSound::ClassifyKitSounds() {
  m_popCount = 0;
  m_antilagCount = 0;
  for (int i = 0; i < m_soundCount; ++i) {
    const char* name = EngineSoundName(m_sounds[i]);
    if (std::strcmp(name, "Antilag") == 0) {
      // Antilag sounds are collected only when the script has switched the effect on.
      if (m_bAntilagActive && m_antilagCount < kMaxAntilag) {
        m_antilag[m_antilagCount++] = i;
        m_sounds[i]->SetLooping(true);
      }
      continue;
    }
    if (std::strcmp(name, "Exhaust") == 0 || std::strcmp(name, "Backfire") == 0) {
      if (m_popCount < kMaxPops) m_pops[m_popCount++] = i;
      continue;
    }
    // The position of a name in kEngineKitNames is its place in m_kit, so the names and the kit
    // constants must keep the same order. If a name occurs twice in the table, the later sound
    // takes the place.
    for (int k = 0; k < kKitSoundCount; ++k) {
      if (std::strcmp(name, kEngineKitNames[k]) != 0) continue;
      m_kit[k] = i;
      if (k == kSnappedPiston) m_sounds[i]->SetLooping(true);
      break;
    }
  }
}

// A 3D sound plays for any vehicle, a 2D one only for the highlighted one, since it has no
// position to place it at a distance. View 5 plays no shift sounds.
void VEK_CarEngineSound::PlayGearSound(int index, bool highlighted) {
  CZL_Sound* sound = KitAt(index);
  if (sound == nullptr || m_iViewMode == 5) return;
  CZL_Sound3D* sound3D = SoundAs3D(sound);
  if (sound3D == nullptr && !(sound->GetKind() == CZL_Sound2D::kKind && highlighted)) return;
  // A shift during a shift restarts the sound from its beginning.
  if (sound->IsPlaying()) sound->Stop();
  sound->SetVoiceScalar(0.5f);
  sound->SetLooping(false);
  sound->SetGain(m_fGearShiftAttenuator * m_fLimiterAttenuator, true);
  if (sound3D != nullptr) sound3D->SetPos(m_position);
  sound->Play();
  sound->Update(0, false);
}

void VEK_CarEngineSound::PlayGearUpSound(bool highlighted) {
  int index = m_kit[kGearUp];
  if (m_iGearSelector == 0) {
    const float range = m_config.MaxRPM - m_config.MinRPM;
    // The high-load sound starts at 30 percent of the sound range: with limits 1000 and 7000 that
    // is 2800. An empty range gives 0, avoiding the division and choosing the normal sound.
    const float fraction = range != 0.0f ? (m_fSoundRPM - m_config.MinRPM) / range : 0.0f;
    if (fraction >= 0.3f) index = m_kit[kGearUpHiLoad];
  } else if (m_iGearSelector == 1) {
    index = m_kit[kGearDamagedBlocked];
  } else if (m_iGearSelector == 2) {
    index = m_kit[kGearDamagedMisaligned];
  }
  // The wobble starts whether or not a sound is found or allowed to play in this view.
  if (m_loadPreset.useRpmVariationOnChangeUp) {
    StartRPMVariation(m_loadPreset.rpmVariationPeakUp, m_loadPreset.variationDurationUp, m_loadPreset.oscillationCountUp);
  }
  PlayGearSound(index, highlighted);
}

// Mirrors PlayGearUpSound with the down sounds and the down settings of the preset; the two damage
// sounds are the same for both directions.
void VEK_CarEngineSound::PlayGearDownSound(bool highlighted) {
  int index = m_kit[kGearDown];
  if (m_iGearSelector == 0) {
    const float range = m_config.MaxRPM - m_config.MinRPM;
    const float fraction = range != 0.0f ? (m_fSoundRPM - m_config.MinRPM) / range : 0.0f;
    if (fraction >= 0.3f) index = m_kit[kGearDownHiLoad];
  } else if (m_iGearSelector == 1) {
    index = m_kit[kGearDamagedBlocked];
  } else if (m_iGearSelector == 2) {
    index = m_kit[kGearDamagedMisaligned];
  }
  if (m_loadPreset.useRpmVariationOnChangeDown) {
    StartRPMVariation(m_loadPreset.rpmVariationPeakDown, m_loadPreset.variationDurationDown,
                      m_loadPreset.oscillationCountDown);
  }
  PlayGearSound(index, highlighted);
}

void VEK_CarEngineSound::StartRPMVariation(float peak, float duration, float count) {
  m_fVariationPeak = peak;
  m_fVariationRemaining = duration;
  m_fVariationDuration = duration;
  // The rate lets the given number of full cycles fit into the duration: 3 cycles in 0.6 seconds
  // make 3 * 6.283 / 0.6, about 31.4 radians per second. A duration of zero gives no rate, and
  // GetRPMVariation then returns 0.
  m_fVariationRate = duration > 0.0f ? count * kEngineTwoPi / duration : 0.0f;
}

float VEK_CarEngineSound::GetRPMVariation(float seconds) {
  if (!(m_fVariationRemaining > 0.0f) || !(m_fVariationDuration > 0.0f)) return 0.0f;
  // A sine that fades linearly to nothing. With peak 200, duration 0.6 and 3 cycles, 0.05 seconds
  // after the start the sine is at 1 and 0.55 of 0.6 remains, which gives about 183. The time is
  // reduced afterwards, so the first call returns 0.
  const float v = std::sin((m_fVariationDuration - m_fVariationRemaining) * m_fVariationRate) *
                  (m_fVariationRemaining / m_fVariationDuration * m_fVariationPeak);
  m_fVariationRemaining -= seconds;
  return v;
}

void VEK_CarEngineSound::UpdateGearShiftSounds() {
  // Relies on the gear constants lying next to each other, from the up sound to the misaligned
  // one.
  for (int k = kGearUp; k <= kGearDamagedMisaligned; ++k) {
    CZL_Sound* sound = KitAt(m_kit[k]);
    if (sound == nullptr) continue;
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetPos(m_position);
      sound3D->SetVel(m_velocity);
    }
    // Refreshed in each frame so that a change of view or limiter also reaches a shift sound that
    // is already playing.
    sound->SetGain(m_fGearShiftAttenuator * m_fLimiterAttenuator, true);
    sound->Update(0, false);
  }
}

void VEK_CarEngineSound::TriggerPops() {
  if (m_popCount == 0) return;
  if (m_iCurrentPop < 0) {
    // Adding 0.5 rounds the draw to the nearest index. With four pops the draw is stretched to 0
    // to 3, so the first and last come up half as often as the two in the middle.
    m_iCurrentPop = static_cast<int>(EngineDraw(m_randomState) * static_cast<float>(m_popCount - 1) + 0.5f);
  } else if (EngineDraw(m_randomState) < 0.75f) {
    // Later pops step to a neighbour, forward three times out of four and otherwise back, wrapping
    // at the ends. With two or more pops the same one is not chosen twice in a row.
    m_iCurrentPop = m_iCurrentPop + 1 < m_popCount ? m_iCurrentPop + 1 : 0;
  } else {
    m_iCurrentPop = m_iCurrentPop > 0 ? m_iCurrentPop - 1 : m_popCount - 1;
  }
  CZL_Sound* sound = KitAt(m_pops[m_iCurrentPop]);
  if (sound == nullptr) return;
  sound->SetLooping(false);
  sound->SetGain(m_fLimiterAttenuator * m_fEngineAttenuator, true);
  if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
    // Pops use their own fixed distances instead of those in the configuration.
    sound3D->SetMaxDist(20.0f);
    sound3D->SetMinDist(3.0f);
    sound3D->SetPos(m_backPosition);
    sound3D->SetVel(m_velocity);
  }
  // A pop that is still sounding is left to finish, and the shared level returns to full only when
  // a new one starts.
  if (!sound->IsPlaying()) {
    sound->Update(0, false);
    sound->Play();
    m_fPopLevel = 1.0f;
  }
  sound->Update(0, false);
}

bool VEK_CarEngineSound::UpdatePops(KIV::uint32 elapsedMs) {
  bool playing = false;
  for (int n = 0; n < m_popCount; ++n) {
    CZL_Sound* sound = KitAt(m_pops[n]);
    if (sound == nullptr) continue;
    // Noted before a silent pop is stopped below, so the frame that stops it still counts as
    // playing.
    playing = playing || sound->IsPlaying();
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetPos(m_backPosition);
      sound3D->SetVel(m_velocity);
    }
    // The level fades to silence, never below it (a negative gain would be no level at all).
    if (m_fFilteredTorque > m_fPopTorqueThreshold && m_fPopLevel > 0.0f) {
      m_fPopLevel = std::max(m_fPopLevel - static_cast<float>(elapsedMs) / 1000.0f, 0.0f);
    }
    const float gain = m_fBackfireAttenuator * m_fPopLevel * m_fLimiterAttenuator;
    // An exact comparison is enough because the fade is held at exactly 0 by the maximum above.
    if (gain == 0.0f && sound->IsPlaying()) {
      sound->Stop();
      continue;
    }
    sound->SetGain(gain, true);
    sound->Update(elapsedMs, false);
  }
  return playing;
}

void VEK_CarEngineSound::UpdateAntilag(KIV::uint32 elapsedMs, bool popPlaying) {
  if (!m_bAntilagActive) return;
  // A playing pop mutes antilag through its gain but does not stop it, so the loop carries on at
  // once when the pop ends.
  const float m = popPlaying ? 0.0f : 1.0f;
  const float gain = m_fAntilagAttenuator * m_fAntilag * m_fLimiterAttenuator * m;
  if (m_fAntilag > 0.0f && m_antilagCount > 0) {
    // One sound is drawn for each burst and kept until the burst ends. The index counts within
    // m_antilag, not within the sound table.
    if (m_iCurrentAntilag < 0) {
      m_iCurrentAntilag =
          static_cast<int>(static_cast<float>(m_antilagCount - 1) * EngineDraw(m_randomState) + 0.5f);
      if (CZL_Sound* sound = KitAt(m_antilag[m_iCurrentAntilag])) {
        if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
          sound3D->SetPos(m_backPosition);
          sound3D->SetVel(m_velocity);
        }
        sound->SetGain(gain, true);
        // Each burst gets a pitch between 80 and 100 percent of the sample rate, so a 44100 Hz
        // sound plays at 35280 to 44100. It is drawn with the choice, and so stays steady during
        // the burst.
        sound->SetFreq(static_cast<float>(sound->GetSampleRate()) * (1.0f - EngineDraw(m_randomState) * 0.2f));
      }
    }
    CZL_Sound* current = m_iCurrentAntilag >= 0 ? KitAt(m_antilag[m_iCurrentAntilag]) : nullptr;
    if (current != nullptr && !current->IsPlaying()) {
      current->Play();
      current->Update(elapsedMs, false);
    }
  }
  for (int n = 0; n < m_antilagCount; ++n) {
    CZL_Sound* sound = KitAt(m_antilag[n]);
    if (sound == nullptr) continue;
    if (m_fAntilag == 0.0f && sound->IsPlaying()) {
      sound->Stop();
      // Clearing the choice makes the next burst draw a new sound and pitch.
      m_iCurrentAntilag = -1;
    }
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetPos(m_backPosition);
      sound3D->SetVel(m_velocity);
    }
    sound->SetGain(gain, true);
    sound->Update(elapsedMs, false);
  }
}

// State 1 plays the up stroke and state 2 the down stroke, each stopping the other so that the two
// do not overlap. State 0 leaves both untouched. They are heard only in view 10 of the highlighted
// vehicle.
void VEK_CarEngineSound::UpdateWipers(KIV::uint32 elapsedMs) {
  if (!HasWipers()) return;
  CZL_Sound* up = KitAt(m_kit[kWiperUp]);
  CZL_Sound* down = KitAt(m_kit[kWiperDown]);
  const bool highlighted = m_pOwner != nullptr && m_pOwner->m_bIsHighlighted;
  if (up == nullptr || down == nullptr || !EngineIs2DOr3D(up) || m_iViewMode != 10 || !highlighted) return;
  if (m_iWiperState == 0) return;
  CZL_Sound* start = m_iWiperState == 1 ? up : down;
  CZL_Sound* stop = m_iWiperState == 1 ? down : up;
  if (m_iWiperState == 1 || m_iWiperState == 2) {
    if (stop->IsPlaying()) stop->Stop();
    if (!start->IsPlaying()) start->Play();
  }
  for (CZL_Sound* sound : {up, down}) {
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetPos(m_frontPosition);
      sound3D->SetVel(m_velocity);
    }
    sound->Update(elapsedMs, false);
  }
}

void VEK_CarEngineSound::UpdateWindEffect(KIV::uint32 elapsedMs) {
  CZL_Sound* sound = KitAt(m_kit[kWindEffect]);
  const bool highlighted = m_pOwner != nullptr && m_pOwner->m_bIsHighlighted;
  if (!EngineIs2DOr3D(sound) || !highlighted) return;
  const float* p = m_windPreset;
  const float w = m_fWindInput;
  // Both ends of the input range belong to it; outside it, the sound is stopped.
  if (p[3] <= w && w <= p[2]) {
    const float span = p[2] - p[3];
    float gain = p[0];
    float pitch = p[4];
    // Gain and pitch follow the input in a straight line. With gains 0.2 and 1.0 over inputs 20 to
    // 60, an input of 40 gives 0.2 + 0.8 * 20 / 40 = 0.6. A range of zero width keeps the low-end
    // values and avoids dividing by zero.
    if (span > 0.0f) {
      gain = p[0] + (p[1] - p[0]) * (w - p[3]) / span;
      pitch = p[4] + (p[5] - p[4]) * (w - p[3]) / span;
    }
    gain = std::clamp(gain, 0.0f, 1.0f);
    // The lower limit keeps the frequency set below above zero.
    pitch = std::clamp(pitch, 0.01f, 2.0f);
    sound->SetVoiceScalar(0.5f);
    sound->SetLooping(true);
    sound->SetGain(m_fLimiterAttenuator * gain, true);
    sound->SetFreq(static_cast<float>(sound->GetSampleRate()) * pitch);
    if (!sound->IsPlaying()) sound->Play();
    if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
      sound3D->SetPos(m_frontPosition);
      sound3D->SetVel(m_velocity);
    }
  } else if (sound->IsPlaying()) {
    sound->Stop();
  }
  sound->Update(elapsedMs, false);
}

void VEK_CarEngineSound::UpdateSnappedPiston() {
  CZL_Sound* sound = KitAt(m_kit[kSnappedPiston]);
  if (sound == nullptr) return;
  if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
    sound3D->SetPos(m_frontPosition);
    sound3D->SetVel(m_velocity);
  }
  sound->SetGain(m_fEngineAttenuator * m_fSnappedPiston * m_fLimiterAttenuator, true);
  // The damage value shifts the pitch within a tenth either way: 0.45 gives 0.95, values up to 0.4
  // give 0.9, and values from 0.6 give 1.1.
  sound->SetFreq(static_cast<float>(sound->GetSampleRate()) * std::clamp(m_fSnappedPiston + 0.5f, 0.9f, 1.1f));
  if (m_fSnappedPiston > 0.0f) {
    if (!sound->IsPlaying()) sound->Play();
  } else if (sound->IsPlaying()) {
    sound->Stop();
  }
  sound->Update(0, false);
}

// ---- reflection ---------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* VEK_CarEngineSound::SZL_EngineConfig::GetMetadata() {
  using C = SZL_EngineConfig;
  // The 9 agrees with the number of properties added below and has to change with them. The
  // physical rpm limits and the layer counts are not described.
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
  // The class is described but marked as not creatable through its metadata. The offsetof warning
  // is silenced around this code because the language guarantees offsetof only for standard-layout
  // types and leaves others to the compiler.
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

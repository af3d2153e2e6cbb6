/*
 * Plays the rolling, bump and splash sounds of a vehicle's wheels from a script of ground
 * materials. ReadScript fills each wheel's grid of layers, one row per script terrain; SetupSounds
 * creates and binds the sounds, and the frequency curves are scaled after that. Each frame, Update
 * works from the status stored by SetWheelStatus: a focused vehicle goes through ProcessComplex,
 * wheel by wheel, another through Process, where one wheel stands for all. Both share the gravel
 * state: GravelTail fades gravel out after the wheels leave it, so their loops do not switch
 * m_pGravel off.
 */
#include "sound/game/VEK_CarWheelsSoundManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "genericlib/textstruct/RWStruct.h"
#include "kiv/meta/TextCodec.h"
#include "sound/game/SoundScript.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/ZL_AudioCompressor.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_WaveForm.h"

namespace {

constexpr const char* kReadLabel = "VEK_CarWheelsSoundManager::ReadScript";
constexpr const char* kSetupLabel = "VEK_CarWheelsSoundManager::SetupSounds";
constexpr const char* kUpdateLabel = "VEK_CarWheelsSoundManager::Update";

// Filled through the byte offsets in WheelMainTable, so a new key needs a field here and an entry
// there. The type has to stay a plain standard-layout struct for offsetof to work.
struct WheelScriptMain {
  // The same text as VEK_CarEngineSound::kInvalidName. If it is still in place after the read,
  // SetupSounds creates no library and returns false.
  char szFileName[VEK_CarWheelsSoundManager::kNameSize] = "InvalidName!";
  int iTerrains = 0;
  int iWaveforms = 0;
  float fMinDist = 1.0f;
  float fMaxDist = 100.0f;
  float fMinDistTV = 0.1f;
  float fMaxDistTV = 100.0f;
  // A negative index means no splash sound, because 0 is already a valid sample.
  int iSplashIndex = -1;
  float fMaxSpeedPreset = 150.0f;
  float fWetRollAttenuator = 1.0f;
  float fBumpLow = 0.0f;
  float fBumpMiddle = 0.0f;
  float fBumpHigh = 0.0f;
  bool bForcePlayMiddleOnHigh = false;
};

struct WheelScriptWave {
  char szID[256] = "INVALID";
  // Negative bump indices are skipped by AddBumpSounds. ReadScript takes all three from the first
  // wave section of a terrain and ignores them in the others.
  int iBumpIndexLow = -1;
  int iBumpIndexMiddle = -1;
  int iBumpIndexHigh = -1;
  float fPriority = 0.5f;
  VEK_CarEngineSound::WaveFormRecord layer;
};

const SoundScriptTable& WheelMainTable() {
  // The lambda runs once, on the first call, and later calls return the same table. WheelWaveTable
  // is built in the same way.
  static const SoundScriptTable table = [] {
    using M = WheelScriptMain;
    SoundScriptTable t;
    t.Add("szFileName", kRWFieldString, offsetof(M, szFileName), VEK_CarWheelsSoundManager::kNameSize);
    t.Add("iTerrains", kRWFieldInt, offsetof(M, iTerrains));
    t.Add("iWaveforms", kRWFieldInt, offsetof(M, iWaveforms));
    t.Add("fMinDist", kRWFieldFloat, offsetof(M, fMinDist));
    t.Add("fMaxDist", kRWFieldFloat, offsetof(M, fMaxDist));
    t.Add("fMinDistTV", kRWFieldFloat, offsetof(M, fMinDistTV));
    t.Add("fMaxDistTV", kRWFieldFloat, offsetof(M, fMaxDistTV));
    t.Add("iSplashIndex", kRWFieldInt, offsetof(M, iSplashIndex));
    t.Add("fMaxSpeedPreset", kRWFieldFloat, offsetof(M, fMaxSpeedPreset));
    t.Add("fWetRollAttenuator", kRWFieldFloat, offsetof(M, fWetRollAttenuator));
    // The key names begin with i, but the values are read as floats, so a threshold such as 0.35
    // keeps its fraction.
    t.Add("iBumpLowThr", kRWFieldFloat, offsetof(M, fBumpLow));
    t.Add("iBumpMiddleThr", kRWFieldFloat, offsetof(M, fBumpMiddle));
    t.Add("iBumpHighThr", kRWFieldFloat, offsetof(M, fBumpHigh));
    t.Add("bForcePlayMiddleOnHigh", kRWFieldBool, offsetof(M, bForcePlayMiddleOnHigh));
    return t;
  }();
  return table;
}

const SoundScriptTable& WheelWaveTable() {
  static const SoundScriptTable table = [] {
    using W = WheelScriptWave;
    SoundScriptTable t;
    // The length given here has to agree with the size of szID in WheelScriptWave.
    t.Add("szID", kRWFieldString, offsetof(W, szID), 256);
    t.Add("iBumpIndexLow", kRWFieldInt, offsetof(W, iBumpIndexLow));
    t.Add("iBumpIndexMiddle", kRWFieldInt, offsetof(W, iBumpIndexMiddle));
    t.Add("iBumpIndexHigh", kRWFieldInt, offsetof(W, iBumpIndexHigh));
    t.Add("fPriority", kRWFieldFloat, offsetof(W, fPriority));
    // The engine's table counts its offsets from the start of WaveFormRecord. Adding the offset of
    // layer shifts them onto the record embedded in this struct, so wheel and engine scripts share
    // the same wave-form keys.
    t.Append(VEK_CarEngineSound::WaveFormDescription(), offsetof(W, layer));
    return t;
  }();
  return table;
}


// Each group is one bit and the wheel's mask can name several groups at once: bit 4 matches mask
// 6, bit 1 does not. A mask of 0 matches no group, which leaves the wheel without rolling sounds.
bool WheelMatches(const CollisionLib::MaterialGroup& group, const SoundWheelStatus& status) {
  return (group.bit & status.groupMask) != 0;
}

// Picks one of the recorded variants at random. The empty test comes first because the modulo
// would otherwise divide by zero.
CZL_Sound3D* WheelPickBump(const std::vector<CZL_Sound3D*>& list) {
  return list.empty() ? nullptr : list[static_cast<size_t>(std::rand()) % list.size()];
}

}  // namespace

// ---- one wheel ----------------------------------------------------------------------------------

VEK_CarSingleWheelSound::VEK_CarSingleWheelSound(VEK_CarWheelsSoundManager* owner, int index) : m_pOwner(owner) {
  std::snprintf(m_name, sizeof m_name, "Wheel%i", index);
}

// Stops the sounds before the layers go. The sounds themselves are not deleted here; they come
// from the library, which the manager destroys after its wheels.
VEK_CarSingleWheelSound::~VEK_CarSingleWheelSound() {
  StopSounds();
  for (auto& row : m_waveForms) {
    for (CZL_WaveForm*& layer : row) {
      delete layer;
      layer = nullptr;
    }
  }
}

// Covers the three places where a wheel keeps sounds: m_sounds, the splash and the bump lists. The
// layers need no pass of their own, since SetupSounds puts each sound it binds to a layer into
// m_sounds too.
void VEK_CarSingleWheelSound::StopSounds() {
  for (int i = 0; i < m_soundCount; ++i) {
    if (m_sounds[i] != nullptr) m_sounds[i]->Stop();
  }
  if (m_pSplash != nullptr) m_pSplash->Stop();
  for (auto& [id, lists] : m_bumps) {
    for (auto* list : {&lists.low, &lists.middle, &lists.high}) {
      for (CZL_Sound3D* sound : *list) {
        if (sound != nullptr) sound->Stop();
      }
    }
  }
}

bool VEK_CarSingleWheelSound::SetSound(int index, CZL_Sound* sound) {
  if (index < 0 || index >= kMaxSounds) {
    SoundCheck(true, kSetupLabel, "max sounds already assigned");
    return false;
  }
  m_sounds[index] = sound;
  if (sound != nullptr) sound->SetLooping(true);
  // The count is the highest used index plus one, not the number of sounds: storing at index 4
  // first makes it 5. Slots in between can therefore be null, which is why StopSounds tests each
  // one.
  m_soundCount = std::max(m_soundCount, index + 1);
  return true;
}

void VEK_CarSingleWheelSound::SetMaterialGroup(const CollisionLib::MaterialGroup& group, int terrain) {
  if (terrain < 0 || terrain >= kMaxTerrains) {
    SoundCheck(true, kReadLabel, "invalid Terrain index");
    return;
  }
  // The slot is the terrain's place in the script, the same number as the row in m_waveForms. It
  // is not the group's index in the material catalog, which m_priorities uses.
  m_groups[terrain] = group;
}

void VEK_CarSingleWheelSound::SetSplashSound(CZL_Sound* sound, float minDist, float maxDist) {
  m_pSplash = sound;
  if (sound == nullptr) return;
  if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
    sound3D->SetMaxDist(maxDist);
    sound3D->SetMinDist(minDist);
  }
  // A splash is a one-shot that PlaySplash starts again each time; SetSound, in contrast, makes
  // the rolling sounds loop.
  sound->SetLooping(false);
}

CZL_WaveForm* VEK_CarSingleWheelSound::GetWaveForm(int terrain, int column) const {
  if (terrain < 0 || terrain >= kMaxTerrains || column < 0 || column >= kMaxColumns) return nullptr;
  return m_waveForms[terrain][column];
}

// Adds one layer to every row at once. Row 0 decides which column is free, so a first call fills
// column 0 of all rows and a second call column 1. Returns the column, or -1 when all of them are
// taken.
int VEK_CarSingleWheelSound::AddWaveFormColumn() {
  int column = -1;
  for (int c = 0; c < kMaxColumns; ++c) {
    if (m_waveForms[0][c] == nullptr) {
      column = c;
      break;
    }
  }
  if (column < 0) return -1;
  char name[32];
  std::snprintf(name, sizeof name, "WaveForm%i", column);
  for (auto& row : m_waveForms) {
    // Leaves existing layers alone and keeps each row without gaps: a row gets a layer in this
    // column only if its previous column is filled.
    if (row[column] != nullptr || (column > 0 && row[column - 1] == nullptr)) continue;
    row[column] = new CZL_WaveForm(name);
    row[column]->SetActive(true);
  }
  return column;
}

void VEK_CarSingleWheelSound::AddBumpSet(const CObjectId& terrain, const BumpSoundLists& lists, float minDist,
                                         float maxDist) {
  for (const auto* list : {&lists.low, &lists.middle, &lists.high}) {
    for (CZL_Sound3D* sound : *list) {
      sound->SetMaxDist(maxDist);
      sound->SetMinDist(minDist);
      sound->SetLooping(false);
    }
  }
  m_pMiddleBump = WheelPickBump(lists.middle);
  // A second set for the same terrain id replaces the first one in the map.
  m_bumps[terrain] = lists;
}

const BumpSoundLists* VEK_CarSingleWheelSound::FindBumpSet(const CObjectId& terrain) const {
  auto found = m_bumps.find(terrain);
  return found != m_bumps.end() ? &found->second : nullptr;
}

void VEK_CarSingleWheelSound::PlaySplash(const KIV::GVector3& velocity, float gain) {
  // The splash flag of the wheel status is a one-time trigger. It is cleared at the end even if
  // the wheel has no splash sound, so one status starts one splash at most.
  if (!m_status.splash) return;
  if (m_pSplash != nullptr) {
    if (CZL_Sound3D* sound3D = SoundAs3D(m_pSplash)) {
      sound3D->SetPos(m_status.position);
      sound3D->SetVel(velocity);
    }
    m_pSplash->SetGain(gain, false);
    m_pSplash->Play();
  }
  m_status.splash = false;
}

// Turns the height a wheel reached in the air into a bump when it lands. The peak is collected
// over many calls, released once at contact and compared with the script's thresholds to choose
// the low, middle or high list.
void VEK_CarSingleWheelSound::ProcessBumps(const CollisionLib::MaterialGroup& group, const KIV::GVector3& velocity,
                                           float intensity, float pitch, KIV::uint32 elapsedMs) {
  // While the delay set by Reset runs, the height is not tracked either, so a drop during that
  // time leaves no peak behind to sound later.
  if (m_fBumpDelay > 0.0f) {
    m_fBumpDelay -= static_cast<float>(elapsedMs);
    return;
  }
  const float h = m_status.distanceFromLand;
  // Heights up to 0.2 above the low threshold are not recorded, which keeps small suspension
  // movement from counting as a jump. A recorded peak is thus above the low threshold on landing.
  if (h > m_thresholds.low + 0.2f && h > m_fPeakHeight) m_fPeakHeight = h;
  float g = 0.0f;
  // On contact the peak moves into g and is cleared, so one jump gives one bump. With thresholds
  // 0.1, 0.4 and 0.8, a wheel that rose to 0.5 lands with g = 0.5 and takes the middle list. In
  // all other calls g stays 0.
  if (h <= 0.0f && m_fPeakHeight > 0.0f) {
    g = m_fPeakHeight;
    m_fPeakHeight = 0.0f;
  }
  // A bump that still plays is not replaced. The landing that came meanwhile has already used up
  // its peak and makes no further sound.
  if (m_pCurrentBump == nullptr || !m_pCurrentBump->IsPlaying()) {
    if (const BumpSoundLists* set = FindBumpSet(group.id)) {
      if (g >= m_thresholds.low && g < m_thresholds.middle) {
        m_pCurrentBump = WheelPickBump(set->low);
      } else if (g >= m_thresholds.middle && g < m_thresholds.high) {
        m_pCurrentBump = WheelPickBump(set->middle);
      } else if (g > m_thresholds.high) {
        m_pCurrentBump = WheelPickBump(set->high);
        if (m_thresholds.forceMiddleOnHigh) m_bForceMiddle = true;
      }
    }
  }
  float v = g;
  if (g > m_thresholds.low && m_pCurrentBump != nullptr) {
    // The 0.2 gives even a weak landing an audible base, and the result is capped at 1. A peak of
    // 0.5 at intensity 0.6 gives 0.3 + 0.2 = 0.5.
    v = std::min(1.0f, g * intensity + 0.2f);
    if (!m_pCurrentBump->IsPlaying()) {
      m_pCurrentBump->SetGain(v, true);
      m_pCurrentBump->Play();
    }
  }
  if (m_bForceMiddle) {
    if (m_pMiddleBump != nullptr && !m_pMiddleBump->IsPlaying()) {
      m_pMiddleBump->Play();
      m_pMiddleBump->SetGain(v, true);
    }
    // The request is dropped even if the middle bump was missing or already playing, so it cannot
    // fire in a later call.
    m_bForceMiddle = false;
  }
  // Bumps are started rarely but have to follow the wheel for as long as they play, so position,
  // velocity and pitch are refreshed in each call that gets this far.
  for (CZL_Sound3D* sound : {m_pCurrentBump, m_pMiddleBump}) {
    if (sound == nullptr || !sound->IsPlaying()) continue;
    sound->SetPos(m_status.position);
    sound->SetVel(velocity);
    // The pitch is a factor on the sound's own sample rate: at 44100 Hz, a pitch of 0.8 gives
    // 35280 Hz.
    sound->SetFreq(static_cast<float>(sound->GetSampleRate()) * pitch);
    sound->Update(elapsedMs, false);
  }
}

// ---- the manager --------------------------------------------------------------------------------

VEK_CarWheelsSoundManager::VEK_CarWheelsSoundManager(const char* name, KIV::uint32 wheelCount, bool flag)
    : m_wheelCount(wheelCount), m_bFlag(flag) {
  // Groups that the script does not mention keep this middle priority when Process compares the
  // wheels.
  std::fill(std::begin(m_priorities), std::end(m_priorities), 0.5f);
  SoundCopyName(m_name, name);
  m_bumpTable.reserve(4);
  m_wheels.reserve(wheelCount);
  for (KIV::uint32 i = 0; i < wheelCount; ++i) m_wheels.push_back(new VEK_CarSingleWheelSound(this, static_cast<int>(i)));
}

VEK_CarWheelsSoundManager::~VEK_CarWheelsSoundManager() {
  // The wheels go before the library, because their destructor still calls Stop on sounds that
  // were created from it.
  for (VEK_CarSingleWheelSound* wheel : m_wheels) delete wheel;
  m_wheels.clear();
  if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance(); audio != nullptr && m_pLibrary != nullptr) {
    audio->DestroySoundLib(m_pLibrary);
  }
  m_pOwner = nullptr;
}

bool VEK_CarWheelsSoundManager::ReadScript(const char* scriptName, bool report) {
  SoundCopyName(m_scriptName, scriptName);
  CRWStruct reader;
  const int slot = reader.Open(m_scriptName, false);
  if (slot < 0) {
    char message[320];
    std::snprintf(message, sizeof message, "%s not found", m_scriptName);
    SoundCheck(true, kReadLabel, message);
    reader.CloseAll();
    // With report set, a missing script does not end the call: the reading is skipped, and
    // SetupSounds still runs with the library name stored so far.
    if (!report) return false;
  } else {
    WheelScriptMain main;
    const RWStructDescription mainTable = WheelMainTable().Description();
    reader.Read(slot, &main, &mainTable, false);
    // The grids hold 64 terrains of four columns: more is clamped.
    if (main.iTerrains > kMaxTerrains || main.iWaveforms > kMaxColumns) SoundCheck(true, kReadLabel, "too many terrains or wave forms");
    m_iTerrains = std::clamp(main.iTerrains, 0, kMaxTerrains);
    m_iWaveForms = std::clamp(main.iWaveforms, 0, kMaxColumns);
    SoundCopyName(m_libraryName, main.szFileName);
    m_fMinDist = main.fMinDist;
    m_fMaxDist = main.fMaxDist;
    m_fMinDistTV = main.fMinDistTV;
    m_fMaxDistTV = main.fMaxDistTV;
    m_iSplashSample = main.iSplashIndex;
    m_fMaxSpeed = main.fMaxSpeedPreset;
    m_fWetRollAttenuator = main.fWetRollAttenuator;
    for (VEK_CarSingleWheelSound* wheel : m_wheels) {
      // The thresholds are the same for all wheels, but each wheel keeps its own copy because
      // ProcessBumps runs on the wheel.
      wheel->m_thresholds = {main.fBumpLow, main.fBumpMiddle, main.fBumpHigh, main.bForcePlayMiddleOnHigh};
    }
    const CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
    WheelScriptWave wave;
    const RWStructDescription waveTable = WheelWaveTable().Description();
    for (int i = 0; i < m_iTerrains; ++i) {
      for (int j = 0; j < m_iWaveForms; ++j) {
        // Wave sections are read one after another, terrain by terrain: three terrains of two wave
        // forms take six reads. The read has to stay ahead of every continue, or the following
        // sections would be assigned to the wrong terrain.
        reader.Read(slot, &wave, &waveTable, false);
        // The entry is added before the catalog lookup, so terrain i keeps entry i even when its
        // material is unknown. SetupSounds depends on this when it looks up m_bumpTable by terrain
        // number.
        if (j == 0) {
          TerrainBumpEntry entry;
          SoundCopyName(entry.terrain, wave.szID);
          entry.low = wave.iBumpIndexLow;
          entry.middle = wave.iBumpIndexMiddle;
          entry.high = wave.iBumpIndexHigh;
          m_bumpTable.push_back(entry);
        }
        const CollisionLib::MaterialGroup* group = catalog->FindGroup(CObjectId(wave.szID));
        // A material the catalog does not know gets no layers set up from this section. The bound
        // on the index protects the write to m_priorities below.
        if (group == nullptr || group->index >= static_cast<KIV::uint32>(kMaxTerrains)) continue;
        // Indexed by the catalog's group index, as Process looks it up from the wheel status. If
        // several sections name the same group, the last one decides.
        m_priorities[group->index] = wave.fPriority;
        const float gainWeight = wave.layer.fGainWeight;
        SoundCheck(gainWeight < 0.0f || gainWeight > 1.0f, kReadLabel, "gain weight out of 0 to 1");
        for (VEK_CarSingleWheelSound* wheel : m_wheels) {
          // AddWaveFormColumn serves all terrains, so this normally happens while the first
          // terrain is read; later terrains find their layers ready.
          if (wheel->GetWaveForm(i, j) == nullptr) wheel->AddWaveFormColumn();
          CZL_WaveForm* layer = wheel->GetWaveForm(i, j);
          if (layer == nullptr) continue;
          VEK_CarEngineSound::SetupWaveForm(*layer, wave.layer, true);
          wheel->SetMaterialGroup(*group, i);
        }
      }
    }
    reader.Close(slot);
    reader.CloseAll();
  }
  bool result = true;
  // Has to come before the scaling below, which needs the sample rate of the sound bound to each
  // layer. Once the sounds are set up, a further read keeps them.
  if (!m_bSetUp) result = SetupSounds(m_libraryName, report);
  if (!g_bAudioDisabled) {
    for (VEK_CarSingleWheelSound* wheel : m_wheels) {
      for (int i = 0; i < m_iTerrains; ++i) {
        for (int c = 0; c < kMaxColumns; ++c) {
          CZL_WaveForm* layer = wheel->GetWaveForm(i, c);
          // The layer's m_usage is its sample index in the library, and a negative one means that
          // no sample is assigned.
          if (layer == nullptr || layer->GetSound() == nullptr || layer->m_usage < 0) continue;
          SoundScaleFrequencyPoints(*layer, static_cast<float>(layer->GetSound()->GetSampleRate()));
        }
      }
    }
  }
  return result;
}

bool VEK_CarWheelsSoundManager::SetupSounds(const char* libraryName, bool report) {
  // Leaves before m_bSetUp is set, so a later call can still do the setup once audio is enabled.
  if (g_bAudioDisabled) return false;
  // ReadScript passes m_libraryName itself. Comparing the addresses avoids copying the buffer onto
  // itself.
  if (libraryName != m_libraryName) SoundCopyName(m_libraryName, libraryName);
  if (m_pLibrary == nullptr) {
    if (KIV::Metadata::TextCodec::EqualsNoCase(m_libraryName, VEK_CarEngineSound::kInvalidName)) return false;
    CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
    if (audio != nullptr) m_pLibrary = audio->CreateSoundLib(m_libraryName, report, false);
    if (m_pLibrary == nullptr && report) SoundCheck(true, kSetupLabel, "unable to create!");
  }
  if (m_bSetUp || m_pLibrary == nullptr) return true;
  // Set before the loops; from then on a further call returns early, and no sound is created
  // twice.
  m_bSetUp = true;
  for (size_t w = 0; w < m_wheels.size(); ++w) {
    VEK_CarSingleWheelSound& wheel = *m_wheels[w];
    if (m_iSplashSample >= 0) {
      if (CZL_SoundTemplate* source = m_pLibrary->GetSoundTemplate(m_iSplashSample)) {
        wheel.SetSplashSound(source->CreateSound(), m_fMinDist, m_fMaxDist);
      }
    }
    for (int i = 0; i < m_iTerrains; ++i) {
      for (int c = 0; c < kMaxColumns; ++c) {
        CZL_WaveForm* layer = wheel.GetWaveForm(i, c);
        if (layer == nullptr) continue;
        if (layer->m_usage < 0) {
          layer->SetSound(nullptr, true);
          continue;
        }
        CZL_SoundTemplate* source = m_pLibrary->GetSoundTemplate(layer->m_usage);
        if (source == nullptr) continue;
        // The middle wheels of four have their own variant when the library has one.
        if (w == 1 || w == 2) {
          char variant[300];
          std::snprintf(variant, sizeof variant, "%s2", SoundTemplateName(source));
          // A library with Gravel and Gravel2 gives wheels 1 and 2 the second one. The layer keeps
          // the sample index of the base sound, so the comparison with m_iGravelSample in the
          // update still recognises it as gravel.
          if (CZL_SoundTemplate* other = m_pLibrary->GetTemplateByName(variant, nullptr)) source = other;
        }
        // Tested before CreateSound, so no sound is created that would have no slot in m_sounds.
        if (wheel.GetSoundCount() >= VEK_CarSingleWheelSound::kMaxSounds) {
          SoundCheck(true, kSetupLabel, "max sounds already assigned");
          continue;
        }
        CZL_Sound* sound = source->CreateSound();
        CZL_Sound3D* sound3D = SoundAs3D(sound);
        // Rolling sounds are placed in the world, so a sound that is not 3D is reported and handed
        // back to the template that made it.
        if (sound3D == nullptr) {
          char message[320];
          std::snprintf(message, sizeof message, "not 3D Sound %s", SoundTemplateName(source));
          SoundCheck(sound != nullptr, kSetupLabel, message);
          if (sound != nullptr) source->DestroySound(sound);
          continue;
        }
        // Remembers the sample by its name. The update then has to compare just a number per layer
        // to find out whether gravel is playing.
        if (KIV::Metadata::TextCodec::EqualsNoCase(SoundTemplateName(source), "Gravel")) m_iGravelSample = layer->m_usage;
        // With the default maximum speed of 150, the adjuster is about 0.067.
        layer->SetGainWeightAdjuster(10.0f / m_fMaxSpeed);
        sound3D->SetMaxDist(m_fMaxDist);
        sound3D->SetMinDist(m_fMinDist);
        // Passing the current count as the index appends the sound. It is stored twice: in
        // m_sounds for stopping and for distance changes, and in the layer for playing.
        wheel.SetSound(wheel.GetSoundCount(), sound);
        layer->SetSound(sound, false);
      }
      if (static_cast<size_t>(i) < m_bumpTable.size()) {
        const TerrainBumpEntry& entry = m_bumpTable[static_cast<size_t>(i)];
        BumpSoundLists lists;
        AddBumpSounds(lists, entry.low, entry.middle, entry.high);
        wheel.AddBumpSet(CObjectId(entry.terrain), lists, m_fMinDist, m_fMaxDist);
      }
    }
  }
  return true;
}

// Collects the variants from which WheelPickBump later draws. Next to the sample itself come the
// templates with its name plus a two-digit number.
void VEK_CarWheelsSoundManager::AddBumpSounds(BumpSoundLists& lists, int low, int middle, int high) const {
  if (m_pLibrary == nullptr) return;
  const int indices[3] = {low, middle, high};
  std::vector<CZL_Sound3D*>* targets[3] = {&lists.low, &lists.middle, &lists.high};
  for (int k = 0; k < 3; ++k) {
    CZL_SoundTemplate* source = indices[k] >= 0 ? m_pLibrary->GetSoundTemplate(indices[k]) : nullptr;
    if (source == nullptr) continue;
    auto take = [&](CZL_SoundTemplate* from) {
      CZL_Sound* sound = from->CreateSound();
      if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
        targets[k]->push_back(sound3D);
      } else if (sound != nullptr) {
        // The sound goes back to the template it came from, which for a numbered variant is not
        // the base template.
        from->DestroySound(sound);
      }
    };
    take(source);
    const char* base = SoundTemplateName(source);
    // A base called Bump is tried as Bump01 up to Bump10, so a list holds 11 sounds at most. A
    // missing number is skipped and does not end the search.
    for (int n = 1; n <= 10; ++n) {
      char name[300];
      std::snprintf(name, sizeof name, "%s%02d", base, n);
      if (CZL_SoundTemplate* numbered = m_pLibrary->GetTemplateByName(name, nullptr)) take(numbered);
    }
  }
}

// Copies the settings and the layers without reading the script again, then lets SetupSounds
// create the clone's own library and sounds. SetupSounds does no frequency scaling, so the layers
// copied here must already carry the curves that ReadScript scaled.
VEK_CarWheelsSoundManager* VEK_CarWheelsSoundManager::Clone() const {
  auto* clone = new VEK_CarWheelsSoundManager("Cloned Wheels", m_wheelCount, m_bFlag);
  SoundCopyName(clone->m_name, m_name);
  SoundCopyName(clone->m_scriptName, m_scriptName);
  for (size_t w = 0; w < m_wheels.size(); ++w) {
    const VEK_CarSingleWheelSound& from = *m_wheels[w];
    VEK_CarSingleWheelSound& to = *clone->m_wheels[w];
    to.m_status = from.m_status;
    std::copy(std::begin(from.m_groups), std::end(from.m_groups), std::begin(to.m_groups));
    SoundCopyName(to.m_name, from.m_name);
    to.m_thresholds = from.m_thresholds;
    for (int i = 0; i < kMaxTerrains; ++i) {
      for (int c = 0; c < kMaxColumns; ++c) {
        const CZL_WaveForm* layer = from.m_waveForms[i][c];
        // Layers without a sample are left out, and the clone's slot stays empty. The code that
        // walks the grid therefore tests each layer for null.
        if (layer == nullptr || layer->m_usage < 0) continue;
        auto* copy = new CZL_WaveForm("Cloned WF");
        *copy = *layer;
        // The assignment above also took over the source's sound. It has to be cleared, or two
        // vehicles would move and stop the same sound until a new one is bound.
        copy->SetSound(nullptr, false);
        to.m_waveForms[i][c] = copy;
      }
    }
  }
  clone->m_bumpTable = m_bumpTable;
  clone->m_iSplashSample = m_iSplashSample;
  clone->m_iActive = m_iActive;
  clone->m_iTerrains = m_iTerrains;
  clone->m_iWaveForms = m_iWaveForms;
  clone->m_fMinDist = m_fMinDist;
  clone->m_fMaxDist = m_fMaxDist;
  clone->m_fMinDistTV = m_fMinDistTV;
  clone->m_fMaxDistTV = m_fMaxDistTV;
  std::copy(std::begin(m_priorities), std::end(m_priorities), std::begin(clone->m_priorities));
  clone->m_position = m_position;
  clone->m_velocity = m_velocity;
  clone->m_fGain = m_fGain;
  // The gravel wave form itself belongs to this manager: the clone keeps only its counters.
  clone->m_iGravelTime = m_iGravelTime;
  // No tail is pending in the clone: gravel fades there only after its own wheels have been on it.
  clone->m_iGravelRemaining = 0;
  clone->m_fGravelInput = m_fGravelInput;
  clone->m_fGravelSpeedRatio = m_fGravelSpeedRatio;
  clone->m_fCullDistance = m_fCullDistance;
  clone->m_bInRange = m_bInRange;
  clone->m_bSilencePending = m_bSilencePending;
  clone->m_iGravelSample = m_iGravelSample;
  clone->m_fMaxSpeed = m_fMaxSpeed;
  clone->m_fWetRollAttenuator = m_fWetRollAttenuator;
  // Comes last, because the setup reads the bump table, the splash index, the terrain count, the
  // distances and the maximum speed copied above. The result is not checked, so without audio the
  // clone is returned without sounds.
  clone->SetupSounds(m_libraryName, false);
  return clone;
}

// Switches all layers of the grid. With 0, Update also returns early unless it is forced, so no
// layer is switched on again by a normal frame.
void VEK_CarWheelsSoundManager::SetActive(int active) {
  m_iActive = active;
  for (VEK_CarSingleWheelSound* wheel : m_wheels) {
    for (auto& row : wheel->m_waveForms) {
      for (CZL_WaveForm* layer : row) {
        if (layer != nullptr) layer->SetActive(active != 0);
      }
    }
  }
}

void VEK_CarWheelsSoundManager::SetTVMode(bool tv) {
  const int templates = m_pLibrary != nullptr ? m_pLibrary->GetWaveCount() : 0;
  const float maxDist = tv ? m_fMaxDistTV : m_fMaxDist;
  const float minDist = tv ? m_fMinDistTV : m_fMinDist;
  for (VEK_CarSingleWheelSound* wheel : m_wheels) {
    if (CZL_Sound3D* splash = SoundAs3D(wheel->m_pSplash)) {
      splash->SetMaxDist(maxDist);
      splash->SetMinDist(minDist);
    }
    for (int n = 0; n < templates && n < VEK_CarSingleWheelSound::kMaxSounds; ++n) {
      if (CZL_Sound3D* sound3D = SoundAs3D(wheel->m_sounds[n])) {
        sound3D->SetMaxDist(maxDist);
        sound3D->SetMinDist(minDist);
        // The culling distance follows the sounds' maximum distance, so Update stops processing
        // where the current view's sounds end.
        m_fCullDistance = maxDist;
      }
    }
  }
}

void VEK_CarWheelsSoundManager::SilenceAll() {
  for (VEK_CarSingleWheelSound* wheel : m_wheels) {
    for (int i = 0; i < m_iTerrains; ++i) {
      for (int c = 0; c < m_iWaveForms; ++c) {
        if (CZL_WaveForm* layer = wheel->GetWaveForm(i, c)) layer->SetActive(false);
      }
    }
  }
}

void VEK_CarWheelsSoundManager::SetCulled(bool culled) {
  if (culled) {
    m_bInRange = false;
    m_bSilencePending = false;
    // Silences on the change to culled and not again while the state lasts. The pending flag is
    // cleared above because the work is done right here.
    if (!m_bCulled) SilenceAll();
  }
  m_bCulled = culled;
}

void VEK_CarWheelsSoundManager::Reset() {
  for (VEK_CarSingleWheelSound* wheel : m_wheels) {
    // A height recorded before the reset must not be released as a bump at the next contact.
    wheel->m_fPeakHeight = 0.0f;
    // In milliseconds; ProcessBumps counts it down and ignores bumps until it has run out.
    wheel->m_fBumpDelay = 2000.0f;
  }
  SilenceAll();
  if (m_pGravel != nullptr) {
    m_pGravel->SetActive(false);
    // Without remaining time, GravelTail takes its branch for ending the sound and does not fade
    // the old gravel any further.
    m_iGravelRemaining = 0;
  }
}

void VEK_CarWheelsSoundManager::SetVoiceScalar(float scalar) {
  for (VEK_CarSingleWheelSound* wheel : m_wheels) {
    for (int i = 0; i < m_iTerrains; ++i) {
      for (int c = 0; c < kMaxColumns; ++c) {
        CZL_WaveForm* layer = wheel->GetWaveForm(i, c);
        if (layer != nullptr && layer->GetSound() != nullptr) layer->GetSound()->SetVoiceScalar(scalar);
      }
    }
  }
}

void VEK_CarWheelsSoundManager::SetWheelStatus(KIV::uint32 wheel, const SZL_WheelStatus& status) {
  if (wheel >= m_wheelCount || wheel >= m_wheels.size()) {
    SoundCheck(true, "VEK_CarWheelsSound::SetWheelStatus", "not so many wheels");
    return;
  }
  m_wheels[wheel]->SetWheelStatus(status);
}

bool VEK_CarWheelsSoundManager::IsFocused() const { return m_pOwner != nullptr && m_pOwner->m_bIsHighlighted; }

// The fixed speed overrides the vehicle. Otherwise the first motion value of the owner's input
// counts, and a missing owner or input gives 0.
float VEK_CarWheelsSoundManager::Speed() const {
  if (m_bFixedSpeedMode) return m_fFixedSpeed;
  const IVehicleSoundInput* input = m_pOwner != nullptr ? m_pOwner->GetSoundInput() : nullptr;
  return input != nullptr ? input->GetMotion()[0] : 0.0f;
}

// A manager plays for dry or for wet ground depending on its mode: at 0.3 wetness a dry one gets
// 0.7 and a wet one 0.3. If the mode does not belong to the path given by complex, the previous
// value is returned, which starts at 0 in both callers.
float VEK_CarWheelsSoundManager::Intensity(const SZL_WheelStatus& status, bool complex, float previous) const {
  float intensity = previous;
  const bool dry = complex ? m_iMode == kFocusedDry : m_iMode == kUnfocusedDry;
  const bool wet = complex ? m_iMode == kFocusedWet : m_iMode == kUnfocusedWet;
  if (dry) intensity = 1.0f - status.wetPercentage;
  if (wet) intensity = status.wetPercentage;
  return std::min(intensity, 1.0f);
}

void VEK_CarWheelsSoundManager::PlaceSound(CZL_WaveForm* layer, const KIV::GVector3& position) const {
  CZL_Sound* sound = layer->GetSound();
  if (sound == nullptr) return;
  if (CZL_Sound3D* sound3D = SoundAs3D(sound)) {
    sound3D->SetPos(position);
    sound3D->SetVel(m_velocity);
  } else {
    char message[64];
    std::snprintf(message, sizeof message, "not 3D Sound %d", layer->m_usage);
    SoundCheck(true, kUpdateLabel, message);
  }
}

void VEK_CarWheelsSoundManager::Update(const KIV::GVector3& position, const KIV::GVector3& velocity,
                                       KIV::uint32 elapsedMs, bool force) {
  // A focused vehicle is not culled by distance. Without an owner no distance is measured either,
  // but the processing below then returns early.
  if (m_pOwner == nullptr || IsFocused()) {
    m_bInRange = true;
    m_bSilencePending = false;
  } else {
    KIV::GVector3 offset;
    position.Subtract(SoundListenerPosition(), offset);
    // Compares squares, so no root is needed: a culling distance of 100 is tested as 10000. A
    // forced update counts as in range at any distance.
    if (offset.LengthSquared() > m_fCullDistance * m_fCullDistance && !force) {
      // Marks the moment of leaving the range, so the layers are silenced once and not in every
      // frame spent far away.
      if (m_bInRange) m_bSilencePending = true;
      m_bInRange = false;
    } else {
      m_bInRange = true;
    }
  }
  if (m_bInRange || force) {
    m_bSilencePending = false;
    if (m_iActive == 0 && !force) return;
    if (m_pOwner == nullptr) return;
    m_velocity = velocity;
    m_position = position;
    if (IsFocused()) {
      ProcessComplex(elapsedMs);
    } else {
      Process(elapsedMs);
    }
    return;
  }
  if (m_bSilencePending) {
    SilenceAll();
    m_bSilencePending = false;
  }
}

void VEK_CarWheelsSoundManager::UpdateGravelState(CZL_WaveForm* layer, float input, float ratio, KIV::uint32 elapsedMs) {
  // Time on gravel builds up the length of the tail, in milliseconds. The test comes before the
  // addition, so the value can pass 3000 by one step, as in 2990 + 16 = 3006.
  if (m_iGravelTime < 3000) m_iGravelTime += static_cast<int>(elapsedMs);
  m_fGravelInput = input;
  m_pGravel = layer;
  // While gravel plays, the remaining time is refilled to the full length; the fade begins once
  // this method is no longer called.
  m_iGravelRemaining = m_iGravelTime;
  m_fGravelSpeedRatio = ratio;
}

void VEK_CarWheelsSoundManager::GravelTail(bool goOn, float intensity, const KIV::GVector3& position, bool limit,
                                           KIV::uint32 elapsedMs) {
  if (m_iGravelRemaining > 0 && goOn && m_pGravel != nullptr) {
    m_pGravel->SetActive(true);
    if (limit) m_pGravel->SetGainLimiter(m_fVolumeFactor);
    // The share of the tail still left: 750 of 3000 ms gives a quarter of the gain. On gravel both
    // values are equal and the factor is 1. The lower limit of 1 rules out a division by zero.
    const float fade = static_cast<float>(m_iGravelRemaining) / static_cast<float>(std::max(m_iGravelTime, 1));
    m_pGravel->SetGainGlobalWeight(std::min(1.0f, m_fGain * intensity * fade));
    m_pGravel->SetFreqInput(m_fGravelInput);
    m_pGravel->SetGainInput(m_fGravelInput);
    m_pGravel->SetFreqWeightInput(m_fGravelSpeedRatio);
    m_pGravel->SetGainWeightInput(m_fGravelSpeedRatio);
    PlaceSound(m_pGravel, position);
    m_pGravel->Update(elapsedMs);
    m_iGravelRemaining -= static_cast<int>(elapsedMs);
  } else if (m_pGravel != nullptr) {
    const bool playing = m_pGravel->GetSound() != nullptr && m_pGravel->GetSound()->IsPlaying();
    if (!limit || playing) {
      m_pGravel->SetActive(false);
      // The next stretch of gravel starts from one second, so even a short touch gets a tail of at
      // least that length.
      m_iGravelTime = 1000;
    }
  }
}

void VEK_CarWheelsSoundManager::ProcessComplex(KIV::uint32 elapsedMs) {
  // Different pitches and speed factors per wheel keep the wheels from sounding alike: at a speed
  // of 100, wheel 1 is driven with 80 and wheel 3 with 70. Wheels from index 4 on use the plain
  // speed.
  static constexpr float kBumpPitch[4] = {0.0f, 0.8f, 0.9f, 1.1f};
  static constexpr float kSpeedFactor[4] = {1.0f, 0.8f, 0.9f, 0.7f};
  const float vehicleSpeed = Speed();
  float intensity = 0.0f;
  for (size_t w = 0; w < m_wheels.size(); ++w) {
    VEK_CarSingleWheelSound& wheel = *m_wheels[w];
    intensity = Intensity(wheel.m_status, true, intensity);
    if (intensity > 0.0f && m_iSplashSample >= 0 && wheel.m_pSplash != nullptr) {
      const IVehicleSoundInput* input = m_pOwner != nullptr ? m_pOwner->GetSoundInput() : nullptr;
      const float speed = input != nullptr ? input->GetMotion()[0] : 0.0f;
      wheel.PlaySplash(m_velocity, m_fVolumeFactor * m_fGain * SpeedRatio(speed));
      // PlaySplash places the sound only when it starts one. This keeps a splash that is still
      // sounding at the wheel in later frames.
      if (CZL_Sound3D* splash = SoundAs3D(wheel.m_pSplash)) {
        splash->SetPos(wheel.m_status.position);
        splash->SetVel(m_velocity);
      }
      wheel.m_pSplash->Update(elapsedMs, false);
    }
    const float pitch = w < 4 ? kBumpPitch[w] : 0.0f;
    const float speed = vehicleSpeed * (w < 4 ? kSpeedFactor[w] : 1.0f);
    for (int s = 0; s < m_iTerrains; ++s) {
      const bool matches = WheelMatches(wheel.m_groups[s], wheel.m_status);
      for (int c = 0; c < m_iWaveForms; ++c) {
        // Has no height limit, unlike the rolling layers below, because the bump logic needs to
        // see the wheel in the air to record its peak.
        if (intensity > 0.0f && matches) wheel.ProcessBumps(wheel.m_groups[s], m_velocity, intensity, pitch, elapsedMs);
        CZL_WaveForm* layer = wheel.m_waveForms[s][c];
        if (layer == nullptr) continue;
        // Rolling needs contact: above 0.25 from the ground the layer is switched off, even though
        // the material still matches.
        if (intensity > 0.0f && matches && wheel.m_status.distanceFromLand <= 0.25f) {
          const float input = wheel.m_status.input;
          const float ratio = SpeedRatio(speed);
          layer->SetGainGlobalWeight(m_fGain * intensity);
          layer->SetActive(true);
          layer->SetFreqInput(input);
          layer->SetFreqWeightInput(ratio);
          layer->SetGainInput(input);
          layer->SetGainWeightInput(ratio);
          if (layer->m_usage == m_iGravelSample) UpdateGravelState(layer, input, ratio, elapsedMs);
          PlaceSound(layer, wheel.m_status.position);
          layer->Update(elapsedMs);
        } else if (layer != m_pGravel) {
          layer->SetActive(false);
        }
      }
    }
  }
  GravelTail(intensity > 0.0f, intensity, m_position, false, elapsedMs);
}

// The cheaper path for a vehicle that is not focused: the wheel on the ground with the highest
// priority supplies the layers, and the others are switched off.
void VEK_CarWheelsSoundManager::Process(KIV::uint32 elapsedMs) {
  float best = -1.0f;
  size_t chosen = 0;
  float sumInput = 0.0f;
  float sumIntensity = 0.0f;
  int count = 0;
  float intensity = 0.0f;
  for (size_t w = 0; w < m_wheels.size(); ++w) {
    const SZL_WheelStatus& status = m_wheels[w]->m_status;
    intensity = Intensity(status, false, intensity);
    // A single wheel without a ground group ends the whole call. No layer has been touched yet, so
    // they all stay as the last frame left them.
    if (status.groupId.IsEmpty()) return;
    const float p = GetPriority(status.groupIndex);
    // At equal priority a wheel takes over only if its input exceeds the sum so far; otherwise its
    // input is added. Inputs of 0.6 and 0.2 at the same priority keep the first wheel and give 0.8
    // / 2 = 0.4.
    if (p > best || (p == best && status.input > sumInput)) {
      ++count;
      best = p;
      sumInput = status.input;
      sumIntensity = intensity;
      chosen = w;
    } else if (p == best) {
      ++count;
      sumInput += status.input;
      sumIntensity += intensity;
    }
  }
  // Protects the division by the number of wheels and the access to the chosen wheel below.
  if (m_wheels.empty()) return;
  if (sumIntensity > 0.0f) sumIntensity /= static_cast<float>(m_wheels.size());
  if (count > 0) sumInput /= static_cast<float>(count);
  const float ratio = SpeedRatio(Speed());
  VEK_CarSingleWheelSound& wheel = *m_wheels[chosen];
  if (sumIntensity > 0.0f) {
    for (int s = 0; s < m_iTerrains; ++s) {
      const bool matches = WheelMatches(wheel.m_groups[s], wheel.m_status);
      for (int c = 0; c < m_iWaveForms; ++c) {
        CZL_WaveForm* layer = wheel.m_waveForms[s][c];
        if (layer == nullptr) continue;
        if (intensity > 0.0f && matches) {
          layer->SetGainLimiter(m_fVolumeFactor);
          layer->SetGainGlobalWeight(m_fGain * intensity);
          layer->SetActive(true);
          layer->SetFreqInput(sumInput);
          layer->SetFreqWeightInput(ratio);
          layer->SetGainInput(sumInput);
          layer->SetGainWeightInput(ratio);
          if (layer->m_usage == m_iGravelSample) UpdateGravelState(layer, sumInput, ratio, elapsedMs);
          // One wheel stands for the whole vehicle here, so the sound sits at the vehicle's
          // position and not at the wheel's.
          PlaceSound(layer, m_position);
          layer->Update(elapsedMs);
        } else if (layer != m_pGravel && layer->GetSound() != nullptr && layer->GetSound()->IsPlaying()) {
          layer->SetActive(false);
        }
      }
    }
  }
  // Needed when the chosen wheel changes or the vehicle has just lost focus: the other wheels'
  // layers would otherwise go on playing. The gravel layer is spared here too, since the fading
  // one may belong to any wheel.
  for (size_t w = 0; w < m_wheels.size(); ++w) {
    if (w == chosen) continue;
    for (int s = 0; s < m_iTerrains; ++s) {
      for (int c = 0; c < m_iWaveForms; ++c) {
        CZL_WaveForm* layer = m_wheels[w]->m_waveForms[s][c];
        if (layer != nullptr && layer != m_pGravel && layer->GetSound() != nullptr && layer->GetSound()->IsPlaying()) {
          layer->SetActive(false);
        }
      }
    }
  }
  // Passing true for limit applies the volume factor to the tail, just as the layers above get it
  // as their gain limiter.
  GravelTail(sumIntensity > 0.0f, intensity, m_position, true, elapsedMs);
}

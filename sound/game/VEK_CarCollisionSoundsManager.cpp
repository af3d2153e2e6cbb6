/*
 * Plays the sounds of a vehicle hitting or sliding along things: impacts and scratches by surface
 * material, breaking glass and one special sound for strong impulses. ReadScript or Clone builds
 * the sounds; after that AddCollision stores a single contact, and Process judges whether it is a
 * hit or a slide. It hands strength, point and velocity to the first fitting surface that is free,
 * then lets the surfaces start and update their sounds. A contact is used up by a Process that
 * finds the vehicle in range, which makes room for the next one. The gain and volume setters only
 * store values, which count when a sound is next started or adjusted.
 */
#include "sound/game/VEK_CarCollisionSoundsManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/textstruct/RWStruct.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/meta/TextCodec.h"
#include "screens/common/CommonHelpers.h"
#include "sound/game/SoundScript.h"
#include "sound/game/VEK_CarEngineSound.h"
#include "sound/game/ZL_AudioCompressor.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"

namespace {

constexpr const char* kCollisionLabel = "VEK_CarCollisionSoundsManager";
// Upper bound for playback frequencies: ReadScript cuts the scaled bounds down to it, and the
// impact branch of VEK_CarCollisionSurface::Process checks its result against it.
constexpr float kMaxFrequency = 100000.0f;

// Landing place for the script's first block, filled by offset through CollisionMainTable.
// m_fSpecialSoundIndex is an int in spite of its prefix, and the table reads it as one; changing
// one side alone would store the wrong bit pattern.
struct CollisionScriptMain {
  char m_szFilename[VEK_CarCollisionSoundsManager::kNameSize] = "InvalidName!";
  int m_iSurfaces = 0;
  float m_fMinDist = 0.0f;
  float m_fMaxDist = 0.0f;
  float m_fMinDistTV = 0.0f;
  float m_fMaxDistTV = 0.0f;
  bool m_bHasGlassBrokenSounds = false;
  float m_fSpecialSoundThr = -1.0f;
  int m_fSpecialSoundIndex = -1;
};

// The starting name is neither of the two that ReadScript looks for, so a kind that never receives
// a name is not taken for a window or a light.
struct GlassKindScript {
  char m_szName[256] = "NULL";
  int m_isoundIndex = -1;
};

struct GlassItemScript {
  char m_szNameItem[256] = "NULL";
  float m_moveX = 0.0f;
  float m_moveZ = 0.0f;
};

const SoundScriptTable& CollisionMainTable() {
  static const SoundScriptTable table = [] {
    using M = CollisionScriptMain;
    SoundScriptTable t;
    t.Add("m_szFilename", kRWFieldString, offsetof(M, m_szFilename), VEK_CarCollisionSoundsManager::kNameSize);
    t.Add("m_iSurfaces", kRWFieldInt, offsetof(M, m_iSurfaces));
    t.Add("m_fMinDist", kRWFieldFloat, offsetof(M, m_fMinDist));
    t.Add("m_fMaxDist", kRWFieldFloat, offsetof(M, m_fMaxDist));
    t.Add("m_fMinDistTV", kRWFieldFloat, offsetof(M, m_fMinDistTV));
    t.Add("m_fMaxDistTV", kRWFieldFloat, offsetof(M, m_fMaxDistTV));
    t.Add("m_bHasGlassBrokenSounds", kRWFieldBool, offsetof(M, m_bHasGlassBrokenSounds));
    t.Add("m_fSpecialSoundThr", kRWFieldFloat, offsetof(M, m_fSpecialSoundThr));
    t.Add("m_fSpecialSoundIndex", kRWFieldInt, offsetof(M, m_fSpecialSoundIndex));
    return t;
  }();
  return table;
}

const SoundScriptTable& CollisionSurfaceTable() {
  static const SoundScriptTable table = [] {
    using S = VEK_CarCollisionSurface::SCollisionSurface;
    SoundScriptTable t;
    t.Add("m_szName", kRWFieldString, offsetof(S, Name), 256);
    t.Add("m_szKind", kRWFieldString, offsetof(S, Kind), 256);
    t.Add("m_iSampleIndexImpact", kRWFieldInt, offsetof(S, ImpactSoundIndex));
    t.Add("m_iSampleIndexImpactMed", kRWFieldInt, offsetof(S, ImpactSoundIndexMed));
    t.Add("m_iSampleIndexImpactHard", kRWFieldInt, offsetof(S, ImpactSoundIndexHard));
    t.Add("m_iSampleIndexScratch", kRWFieldInt, offsetof(S, ScratchSoundIndex));
    t.Add("m_fSoilLow", kRWFieldFloat, offsetof(S, SoilLow));
    t.Add("m_fSoilHigh", kRWFieldFloat, offsetof(S, SoilHigh));
    const char* const keys[16] = {"m_fMinGainImpact",      "m_fMaxGainImpact",      "m_fMinGainScratch",
                                  "m_fMaxGainScratch",     "m_fMinFreqImpact",      "m_fMaxFreqImpact",
                                  "m_fMinFreqScratch",     "m_fMaxFreqScratch",     "m_fMinGainImpactInput",
                                  "m_fMaxGainImpactInput", "m_fMinGainScratchInput", "m_fMaxGainScratchInput",
                                  "m_fMinFreqImpactInput", "m_fMaxFreqImpactInput", "m_fMinFreqScratchInput",
                                  "m_fMaxFreqScratchInput"};
    // The sixteen floats are reached by counting on from MinGainImpact, so the order of the keys
    // must be the order of the fields in the struct. Key 5, m_fMaxFreqImpact, lands 5 * 4 = 20
    // bytes after MinGainImpact. Moving a field or putting another between them would shift values
    // silently.
    for (int i = 0; i < 16; ++i) {
      t.Add(keys[i], kRWFieldFloat, offsetof(S, MinGainImpact) + sizeof(float) * static_cast<size_t>(i));
    }
    return t;
  }();
  return table;
}

const SoundScriptTable& CollisionGlassKindTable() {
  static const SoundScriptTable table = [] {
    SoundScriptTable t;
    t.Add("m_szName", kRWFieldString, offsetof(GlassKindScript, m_szName), 256);
    t.Add("m_isoundIndex", kRWFieldInt, offsetof(GlassKindScript, m_isoundIndex));
    return t;
  }();
  return table;
}

const SoundScriptTable& CollisionGlassItemTable() {
  static const SoundScriptTable table = [] {
    SoundScriptTable t;
    t.Add("m_szNameItem", kRWFieldString, offsetof(GlassItemScript, m_szNameItem), 256);
    t.Add("m_moveX", kRWFieldFloat, offsetof(GlassItemScript, m_moveX));
    t.Add("m_moveZ", kRWFieldFloat, offsetof(GlassItemScript, m_moveZ));
    return t;
  }();
  return table;
}


// The game's clock: the fixed clock of a reproducible run, else the performance counter.
int32_t CollisionSeed() { return static_cast<int32_t>(GetTimeMicroseconds()); }

KIV::GVector3 CollisionVec(const float (&v)[3]) { return {v[0], v[1], v[2]}; }

float CollisionDot(const KIV::GVector3& a, const KIV::GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The linear map of a strength onto a curve's range; above the range the top.
float CollisionMapInput(float input, float inLow, float inHigh, float outLow, float outHigh) {
  // Only the top is capped here; the callers turn away inputs below the low bound beforehand. An
  // input of 30 on a range of 10 to 50 with outputs 0.2 to 1.0 gives 0.2 + 0.8 * 20 / 40 = 0.6.
  if (input > inHigh) return outHigh;
  // An empty input range would otherwise divide by zero.
  if (inHigh == inLow) return outLow;
  return outLow + (outHigh - outLow) * (input - inLow) / (inHigh - inLow);
}

// An unknown group gives 0, which matches no mask, so tests against it simply come out false.
KIV::uint64 CollisionGroupBits(const char* name) {
  const CollisionLib::MaterialGroup* group = CollisionLib::MaterialsCatalog::GetInstance()->FindGroup(CObjectId(name));
  return group != nullptr ? group->bit : 0;
}

}  // namespace

// ---- a surface ----------------------------------------------------------------------------------

VEK_CarCollisionSurface::VEK_CarCollisionSurface() : m_seed(CollisionSeed()) {}

float VEK_CarCollisionSurface::Draw() { return Ran0Random::NextFloatBelowOne(m_seed); }

// Picks a sound at random and makes it the list's current one. The list must not be empty, as its
// size is the divisor. A draw of 0.75 gives 7, and with three sounds 7 % 3 picks index 1. Process
// calls this only when the current sound is not playing, so no more than one sound per impact list
// runs at a time.
CZL_Sound3D* VEK_CarCollisionSurface::DrawFrom(int list) {
  const std::vector<CZL_Sound3D*>& sounds = m_lists[list];
  const int index = static_cast<int>(Draw() * 10.0f) % static_cast<int>(sounds.size());
  m_current[list] = sounds[static_cast<size_t>(index)];
  return m_current[list];
}

// Scratch sounds go to list 3 whatever the kind says and are looped; impacts go to lists 0 to 2 by
// strength and play once. The first sound added becomes current, so an impact list with sounds in
// it always has a current one. Process relies on that when it asks lists 1 and 2 whether they are
// playing. A null sound is dropped, which lets Clone pass on failed copies.
void VEK_CarCollisionSurface::AddSound(CZL_Sound3D* sound, bool scratch, int kind) {
  if (sound == nullptr) return;
  const int list = scratch ? 3 : kind;
  if (list < 0 || list > 3) return;
  sound->SetLooping(scratch);
  m_lists[list].push_back(sound);
  if (m_current[list] == nullptr) m_current[list] = sound;
}

// Also sets m_bActive, so giving kNone frees the surface for a new contact at once, even while its
// sounds are still running out. An invalid status changes nothing.
void VEK_CarCollisionSurface::SetStatus(int status) {
  if (status < kNone || status > kScratch) {
    SoundCheck(true, "VEK_CarCollisionSurface::SetStatus", "invalid status");
    return;
  }
  m_status = status;
  if (status == kScratch) m_noContactTime = 0;
  m_bActive = status != kNone;
}

// Stopping the current sounds is enough, since a list gets a new current sound only when the old
// one has finished.
void VEK_CarCollisionSurface::StopCurrent() {
  for (CZL_Sound3D* sound : m_current) {
    if (sound != nullptr) sound->Stop();
  }
}

// Goes through the whole lists and not just the current sounds, so that one drawn later already
// has the right distances.
void VEK_CarCollisionSurface::SetDistances(float minDist, float maxDist) {
  for (const auto& list : m_lists) {
    for (CZL_Sound3D* sound : list) {
      sound->SetMaxDist(maxDist);
      sound->SetMinDist(minDist);
    }
  }
}

void VEK_CarCollisionSurface::UpdatePlaying(int list, KIV::uint32 elapsedMs) {
  if (m_current[list] != nullptr && m_current[list]->IsPlaying()) m_current[list]->Update(elapsedMs, false);
}

// Turns the stored inputs into sound according to the status: an impact starts at most one sound,
// a scratch keeps a loop running, and no contact lets things run out. The manager sets status,
// inputs, position and velocity beforehand.
void VEK_CarCollisionSurface::Process(KIV::uint32 elapsedMs) {
  const SCollisionSurface& s = m_settings;
  const float g = m_fGainInput;
  const float f = m_fFreqInput;
  if (m_status == kImpact) {
    m_bActive = true;
    // Contacts below either low bound stay silent. The test also keeps CollisionMapInput from
    // running below its output range, since that function has no lower cap.
    if (g < s.MinGainImpactInput || f < s.MinFreqImpactInput) {
      m_bActive = false;
      return;
    }
    const float gain = CollisionMapInput(g, s.MinGainImpactInput, s.MaxGainImpactInput, s.MinGainImpact, s.MaxGainImpact);
    const float freq =
        std::trunc(CollisionMapInput(f, s.MinFreqImpactInput, s.MaxFreqImpactInput, s.MinFreqImpact, s.MaxFreqImpact));
    SoundCheck(gain < 0.0f || gain > 1.0f || freq < 200.0f || freq > kMaxFrequency, "VEK_CarCollisionSurface::Process",
               "invalid calculated gain");
    CZL_Sound3D* start = nullptr;
    if (!m_lists[0].empty() && (m_current[0] == nullptr || !m_current[0]->IsPlaying())) start = DrawFrom(0);
    const float range = s.MaxGainImpactInput - s.MinGainImpactInput;
    // The place of the input within the gain range decides how hard the hit sounds. With a range
    // of 10 to 50, SoilLow 0.3 and SoilHigh 0.7, an input of 15 gives 0.125 and stays with the
    // light list, 30 gives 0.5 and takes the medium one, and 45 gives 0.875 and takes the hard
    // one. An empty range counts as 0 to avoid the division.
    const float k = range != 0.0f ? (g - s.MinGainImpactInput) / range : 0.0f;
    // A medium or hard sound replaces the light one just drawn, so they are not started together.
    // If the fitting list is empty or still playing, the light sound is kept as the choice.
    if (!m_lists[1].empty() && !m_current[1]->IsPlaying() && s.SoilLow < k && k <= s.SoilHigh) {
      start = DrawFrom(1);
    } else if (!m_lists[2].empty() && !m_current[2]->IsPlaying() && k > s.SoilHigh) {
      start = DrawFrom(2);
    }
    if (start != nullptr) {
      start->SetLooping(false);
      start->SetGain(gain * m_fGain * m_fVolumeFactor, true);
      start->SetFreq(freq);
      start->SetPos(m_position);
      start->SetVel(m_velocity);
      start->Play();
    }
    for (int list = 0; list < 3; ++list) UpdatePlaying(list, elapsedMs);
  } else if (m_status == kScratch) {
    m_bActive = true;
    if (m_lists[3].empty()) {
      m_noContactTime = 0;
      return;
    }
    if (g < s.MinGainScratchInput || f < s.MinFreqScratchInput) {
      m_bActive = false;
      return;
    }
    const float gain = CollisionMapInput(g, s.MinGainScratchInput, s.MaxGainScratchInput, s.MinGainScratch, s.MaxGainScratch);
    const float freq =
        std::trunc(CollisionMapInput(f, s.MinFreqScratchInput, s.MaxFreqScratchInput, s.MinFreqScratch, s.MaxFreqScratch));
    // A loop that is still running is left alone and only adjusted below, so a long slide does not
    // start over each frame. The first sound of the list is always taken; Draw is called just for
    // its step of m_seed, and without it the later impact draws would come out differently.
    if (m_current[3] == nullptr || !m_current[3]->IsPlaying()) {
      Draw();
      m_current[3] = m_lists[3].front();
      m_current[3]->Play();
    }
    CZL_Sound3D* scratch = m_current[3];
    scratch->SetPos(m_position);
    scratch->SetGain(gain * m_fGain, true);
    scratch->SetFreq(freq);
    scratch->SetVel(m_velocity);
    scratch->Update(elapsedMs, false);
    m_noContactTime = 0;
  } else {
    // The loop outlasts short gaps in the contact, so a slide that flickers does not stutter. With
    // a delay of 100 and frames of 16, six frames make 96 and keep it going, while the seventh
    // makes 112 and stops it. SetStatus sets the count back to 0 when a scratch returns.
    m_noContactTime += static_cast<int>(elapsedMs);
    if (m_current[3] != nullptr && m_noContactTime > m_scratchStopDelay) {
      if (m_current[3]->IsPlaying()) m_current[3]->Stop();
      m_noContactTime = 0;
    } else {
      if (m_current[3] != nullptr) {
        if (m_current[3]->IsPlaying()) {
          m_current[3]->Update(elapsedMs, false);
        } else {
          // Null means that no scratch is running; the scratch branch then picks its sound anew.
          m_current[3] = nullptr;
        }
      }
      for (int list = 0; list < 3; ++list) UpdatePlaying(list, elapsedMs);
    }
    if (m_bActive) {
      bool any = false;
      for (CZL_Sound3D* sound : m_current) any = any || (sound != nullptr && sound->IsPlaying());
      if (!any) m_bActive = false;
    }
  }
}

// ---- glass --------------------------------------------------------------------------------------

VEK_CarGlassBreakSounds::VEK_CarGlassBreakSounds() : m_seed(CollisionSeed()) {}

void VEK_CarGlassBreakSounds::Stop() {
  for (SKind& kind : m_kinds) {
    if (kind.sound != nullptr) kind.sound->Stop();
  }
}

// The work is done once per collision, and the events are cleared in any case. With a count of 0
// nothing else happens, so a break is heard only if its event and a collision reach the same call.
void VEK_CarGlassBreakSounds::Update(const KIV::GVector3& position, const KIV::GVector3& axisA,
                                     const KIV::GVector3& axisB, const KIV::GVector3& velocity, int count,
                                     KIV::uint32 elapsedMs) {
  for (int n = 0; n < count; ++n) {
    for (int k = 0; k < 2; ++k) {
      SKind& kind = m_kinds[k];
      CZL_Sound3D* sound = kind.sound;
      if (sound == nullptr) continue;
      const int item = m_events[k].item;
      // Only the six items have a place; any other index plays at the vehicle.
      KIV::GVector3 at = position;
      if (item >= 0 && item < kItems) {
        const SItem& i = kind.items[item];
        // The item's offsets are laid along the two axes given. With position (10, 0, 5), axisA
        // (0, 0, 1), axisB (1, 0, 0), moveZ 2 and moveX 0.5, the sound plays at (10.5, 0, 7).
        at = {position.x + axisA.x * i.moveZ + axisB.x * i.moveX, position.y + axisA.y * i.moveZ + axisB.y * i.moveX,
              position.z + axisA.z * i.moveZ + axisB.z * i.moveX};
      }
      sound->SetPos(at);
      sound->SetVel(velocity);
      sound->SetLooping(false);
      if (m_events[k].broken) {
        // About three breaks in ten are played at 0.7 of the gain, so that repeated breaks do not
        // sound alike.
        const float factor = Ran0Random::NextFloatBelowOne(m_seed) < 0.3f ? 0.7f : 1.0f;
        sound->SetGain(m_fVolumeFactor * m_fGain * factor, true);
        const float d = Ran0Random::NextFloatBelowOne(m_seed);
        // Detunes the sample by up to 400 either way from its own rate: a draw of 0.25 gives 200 -
        // 400 = -200, which turns 44100 into 43900.
        sound->SetFreq(static_cast<float>(sound->GetSampleRate() + static_cast<int>(d * 800.0f - 400.0f)));
        if (!sound->IsPlaying()) sound->Play();
      }
      sound->Update(elapsedMs, false);
    }
  }
  m_events[0] = {};
  m_events[1] = {};
}

// ---- the manager --------------------------------------------------------------------------------

VEK_CarCollisionSoundsManager::VEK_CarCollisionSoundsManager(const char* name) { SoundCopyName(m_name, name); }

// Surfaces, glass and special sound are stopped before the library is destroyed. The owner is only
// pointed at, so it is not deleted.
VEK_CarCollisionSoundsManager::~VEK_CarCollisionSoundsManager() {
  for (VEK_CarCollisionSurface*& surface : m_surfaces) {
    if (surface != nullptr) surface->StopCurrent();
    delete surface;
    surface = nullptr;
  }
  if (m_pGlass != nullptr) m_pGlass->Stop();
  delete m_pGlass;
  m_pGlass = nullptr;
  if (m_pSpecial != nullptr) m_pSpecial->Stop();
  if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance(); audio != nullptr && m_pLibrary != nullptr) {
    audio->DestroySoundLib(m_pLibrary);
  }
  m_pOwner = nullptr;
}

// Makes sure there is a library and tells whether there is one. An existing library is kept, and
// the invalid name never leads to an attempt to load. The first comparison is of addresses: a
// caller may pass m_libraryName itself, which needs no copy.
bool VEK_CarCollisionSoundsManager::SetupLibrary(const char* libraryName, bool report) {
  if (g_bAudioDisabled) return false;
  if (libraryName != m_libraryName) SoundCopyName(m_libraryName, libraryName);
  if (m_pLibrary == nullptr && !KIV::Metadata::TextCodec::EqualsNoCase(m_libraryName, VEK_CarEngineSound::kInvalidName)) {
    if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) m_pLibrary = audio->CreateSoundLib(m_libraryName, report, false);
  }
  return m_pLibrary != nullptr;
}

// Adds the sound of the given sample and its numbered variants to one list of the surface, so that
// DrawFrom has something to choose from. The returned sound is that of the sample itself, not of a
// variant, and ReadScript takes the sample rate from it; it is null if that sound could not be
// made.
CZL_Sound3D* VEK_CarCollisionSoundsManager::CreateSurfaceSounds(VEK_CarCollisionSurface& surface, int sample,
                                                                bool scratch, int kind) {
  CZL_SoundTemplate* source = m_pLibrary != nullptr && sample >= 0 ? m_pLibrary->GetSoundTemplate(sample) : nullptr;
  if (source == nullptr) return nullptr;
  auto take = [&](CZL_SoundTemplate* from) -> CZL_Sound3D* {
    CZL_Sound* sound = from->CreateSound();
    CZL_Sound3D* sound3D = SoundAs3D(sound);
    if (sound3D == nullptr) {
      SoundCheck(sound != nullptr, kCollisionLabel, "Not 3Dsound!!");
      // A sound that is not a 3D sound has no place in the lists, so it goes back to the template
      // that made it.
      if (sound != nullptr) from->DestroySound(sound);
      return nullptr;
    }
    sound3D->SetMinDist(m_fMinDist);
    sound3D->SetMaxDist(m_fMaxDist);
    surface.AddSound(sound3D, scratch, kind);
    return sound3D;
  };
  CZL_Sound3D* first = take(source);
  const char* base = SoundTemplateName(source);
  for (int n = 1; n <= 10; ++n) {
    char name[300];
    // For a template named hit, this tries hit01 to hit10. A missing number is skipped and does
    // not end the search.
    std::snprintf(name, sizeof name, "%s%02d", base, n);
    if (CZL_SoundTemplate* numbered = m_pLibrary->GetTemplateByName(name, nullptr)) take(numbered);
  }
  return first;
}

// Builds everything from the script in the order of its blocks: main block, surfaces, then the
// glass kinds with their items. The reader moves on with each Read, so the number and order of the
// calls must follow the script. Each way out closes the reader.
bool VEK_CarCollisionSoundsManager::ReadScript(const char* scriptName, bool report) {
  // The script makes the surfaces and the glass sounds anew: the factor is applied to them again.
  m_iVolumeAppliedFrom = -1;
  if (scriptName != nullptr && scriptName[0] != '\0') SoundCopyName(m_scriptName, scriptName);
  CRWStruct reader;
  const int slot = reader.Open(m_scriptName, false);
  if (slot < 0) {
    char message[320];
    std::snprintf(message, sizeof message, "%s not found", m_scriptName);
    SoundCheck(true, kCollisionLabel, message);
    reader.CloseAll();
    // Reported: the defaults stay, and the library of the stored name decides.
    return report && SetupLibrary(m_libraryName, report);
  }
  CollisionScriptMain main;
  const RWStructDescription mainTable = CollisionMainTable().Description();
  reader.Read(slot, &main, &mainTable, false);
  // A manager that is already set up keeps its sounds and reports success. Going on would append
  // each sound to the lists a second time.
  if (m_bSetUp) {
    reader.CloseAll();
    return true;
  }
  if (main.m_iSurfaces > kMaxSurfaces) SoundCheck(true, kCollisionLabel, "too many surfaces");
  // The count bounds the loop over m_surfaces below, so both too large and negative values from
  // the script are cut to the array's size.
  m_iSurfaces = std::clamp(main.m_iSurfaces, 0, kMaxSurfaces);
  m_fMinDist = main.m_fMinDist;
  m_fMaxDist = main.m_fMaxDist;
  m_fMinDistTV = main.m_fMinDistTV;
  m_fMaxDistTV = main.m_fMaxDistTV;
  m_bHasGlass = main.m_bHasGlassBrokenSounds;
  m_fSpecialThreshold = main.m_fSpecialSoundThr;
  m_iSpecialSample = main.m_fSpecialSoundIndex;
  // From here on m_pLibrary is known to exist, which is why the special sound and the glass use it
  // without a test.
  if (!SetupLibrary(main.m_szFilename, report)) {
    reader.CloseAll();
    return false;
  }
  // A negative sample index means that there is no special sound.
  if (m_iSpecialSample >= 0) {
    if (CZL_SoundTemplate* source = m_pLibrary->GetSoundTemplate(m_iSpecialSample)) {
      CZL_Sound* sound = source->CreateSound();
      m_pSpecial = SoundAs3D(sound);
      if (m_pSpecial == nullptr && sound != nullptr) source->DestroySound(sound);
      if (m_pSpecial != nullptr) {
        m_pSpecial->SetMinDist(m_fMinDist);
        m_pSpecial->SetMaxDist(m_fMaxDist);
        m_pSpecial->SetLooping(false);
      }
    }
  }
  const CollisionLib::MaterialsCatalog* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  VEK_CarCollisionSurface::SCollisionSurface read;
  const RWStructDescription surfaceTable = CollisionSurfaceTable().Description();
  for (int i = 0; i < m_iSurfaces; ++i) {
    // The block is read before its material is looked up, so a surface with an unknown material
    // still uses up its place in the script and the next block is read correctly.
    reader.Read(slot, &read, &surfaceTable, false);
    const CollisionLib::MaterialGroup* group = catalog->FindGroup(CObjectId(read.Name));
    if (group == nullptr) continue;
    read.group = *group;
    if (m_surfaces[i] == nullptr) m_surfaces[i] = new VEK_CarCollisionSurface();
    VEK_CarCollisionSurface& surface = *m_surfaces[i];
    CZL_Sound3D* impacts[3] = {CreateSurfaceSounds(surface, read.ImpactSoundIndex, false, 0),
                               CreateSurfaceSounds(surface, read.ImpactSoundIndexMed, false, 1),
                               CreateSurfaceSounds(surface, read.ImpactSoundIndexHard, false, 2)};
    // The kind is not looked at for a scratch sound, so -1 only fills the place.
    CZL_Sound3D* scratch = CreateSurfaceSounds(surface, read.ScratchSoundIndex, true, -1);
    VEK_CarCollisionSurface::SCollisionSurface settings = read;
    // Frequencies are ratios of the samples' own rates; a missing sound leaves its bound as read.
    int lowest = 0;
    int highest = 0;
    for (CZL_Sound3D* impact : impacts) {
      if (impact == nullptr) continue;
      const int rate = impact->GetSampleRate();
      lowest = lowest == 0 ? rate : std::min(lowest, rate);
      highest = std::max(highest, rate);
    }
    // The low bound is scaled by the lowest rate and the high bound by the highest. With impact
    // samples at 22050 and 44100 and ratios of 0.8 and 1.2, the bounds become 17640 and 52920.
    // Scaling starts from the values in read and goes into settings, so nothing is multiplied
    // twice.
    if (lowest > 0) {
      settings.MinFreqImpact = std::min(read.MinFreqImpact * static_cast<float>(lowest), kMaxFrequency);
      settings.MaxFreqImpact = std::min(read.MaxFreqImpact * static_cast<float>(highest), kMaxFrequency);
    }
    if (scratch != nullptr) {
      const float rate = static_cast<float>(scratch->GetSampleRate());
      settings.MinFreqScratch = std::min(read.MinFreqScratch * rate, kMaxFrequency);
      settings.MaxFreqScratch = std::min(read.MaxFreqScratch * rate, kMaxFrequency);
    }
    surface.m_settings = settings;
  }
  if (m_bHasGlass) {
    if (m_pGlass == nullptr) m_pGlass = new VEK_CarGlassBreakSounds();
    GlassKindScript kindRead;
    GlassItemScript itemRead;
    const RWStructDescription kindTable = CollisionGlassKindTable().Description();
    const RWStructDescription itemTable = CollisionGlassItemTable().Description();
    for (int k = 0; k < 2; ++k) {
      reader.Read(slot, &kindRead, &kindTable, false);
      const CObjectId id(kindRead.m_szName);
      // The two kinds are told apart by name, so the script may give them in either order. Index 0
      // is the window and 1 the light, the same indexes that m_events uses.
      const int which = id == CObjectId("CARWINDOW") ? 0 : id == CObjectId("LIGHT") ? 1 : -1;
      if (which >= 0) {
        VEK_CarGlassBreakSounds::SKind& kind = m_pGlass->m_kinds[which];
        CZL_SoundTemplate* source = m_pLibrary->GetSoundTemplate(kindRead.m_isoundIndex);
        CZL_Sound* sound = source != nullptr ? source->CreateSound() : nullptr;
        kind.sound = SoundAs3D(sound);
        if (kind.sound == nullptr && sound != nullptr) source->DestroySound(sound);
        if (kind.sound != nullptr) {
          kind.sound->SetMinDist(m_fMinDist);
          kind.sound->SetMaxDist(m_fMaxDist);
        }
        SoundCopyName(kind.name, kindRead.m_szName);
        kind.sampleIndex = kindRead.m_isoundIndex;
      }
      for (int n = 0; n < VEK_CarGlassBreakSounds::kItems; ++n) {
        reader.Read(slot, &itemRead, &itemTable, false);
        // Even for an unknown kind the items have to be read, or the next kind would start in the
        // middle of this one's items.
        if (which < 0) continue;
        for (int item = 0; item < VEK_CarGlassBreakSounds::kItems; ++item) {
          char name[24];  // room for any int
          // Items are matched by name, without regard to case, against GLASSITEM_0 onwards. Their
          // order in the script therefore does not matter, and an item with another name is
          // ignored.
          std::snprintf(name, sizeof name, "GLASSITEM_%d", item);
          if (KIV::Metadata::TextCodec::EqualsNoCase(itemRead.m_szNameItem, name) == false) continue;
          VEK_CarGlassBreakSounds::SItem& stored = m_pGlass->m_kinds[which].items[item];
          SoundCopyName(stored.name, itemRead.m_szNameItem);
          stored.moveX = itemRead.m_moveX;
          stored.moveZ = itemRead.m_moveZ;
        }
      }
    }
  }
  // Set only after everything has been built. A read that failed for want of a library leaves it
  // clear, so the script can be tried again.
  m_bSetUp = true;
  reader.Close(slot);
  reader.CloseAll();
  return true;
}

// Copies settings and state, but makes new sounds, so that two vehicles can play the same script
// without stopping or moving each other's sounds. The caller owns the result. The owner is not
// taken over and has to be set for the copy.
VEK_CarCollisionSoundsManager* VEK_CarCollisionSoundsManager::Clone() const {
  auto* clone = new VEK_CarCollisionSoundsManager("Cloned Coll");
  clone->m_bSetUp = m_bSetUp;
  clone->m_fGain = m_fGain;
  clone->m_fMinDist = m_fMinDist;
  clone->m_fMaxDist = m_fMaxDist;
  clone->m_fMinDistTV = m_fMinDistTV;
  clone->m_fMaxDistTV = m_fMaxDistTV;
  clone->m_displacement = m_displacement;
  clone->m_position = m_position;
  clone->m_previousPosition = m_previousPosition;
  clone->m_collision = m_collision;
  clone->m_collisionCount = m_collisionCount;
  clone->m_fCullDistance = m_fCullDistance;
  clone->m_bInRange = m_bInRange;
  clone->m_bSilencePending = m_bSilencePending;
  clone->m_bSuspended = m_bSuspended;
  SoundCopyName(clone->m_name, m_name);
  SoundCopyName(clone->m_scriptName, m_scriptName);
  SoundCopyName(clone->m_libraryName, m_libraryName);
  clone->m_iSurfaces = m_iSurfaces;
  clone->m_bHasGlass = m_bHasGlass;
  clone->m_fSpecialThreshold = m_fSpecialThreshold;
  clone->m_iSpecialSample = m_iSpecialSample;
  clone->SetupLibrary(m_libraryName, false);
  // Makes a new sound from the template of the given one and carries over distances and looping.
  // Null comes back for a null source or when no 3D sound results; one of the wrong type is
  // returned to its template.
  auto copy = [](CZL_Sound3D* from) -> CZL_Sound3D* {
    CZL_SoundTemplate* source = from != nullptr ? from->GetTemplate() : nullptr;
    CZL_Sound* sound = source != nullptr ? source->CreateSound() : nullptr;
    CZL_Sound3D* sound3D = SoundAs3D(sound);
    if (sound3D == nullptr) {
      if (sound != nullptr) source->DestroySound(sound);
      return nullptr;
    }
    sound3D->SetMaxDist(from->GetMaxDist());
    sound3D->SetMinDist(from->GetMinDist());
    sound3D->SetLooping(from->IsLooping());
    return sound3D;
  };
  clone->m_pSpecial = copy(m_pSpecial);
  if (m_pGlass != nullptr) {
    clone->m_pGlass = new VEK_CarGlassBreakSounds();
    for (int k = 0; k < 2; ++k) {
      clone->m_pGlass->m_kinds[k] = m_pGlass->m_kinds[k];
      // The line above also copied the pointer to the source's sound. It has to be replaced, or
      // both managers would work on the same sound.
      clone->m_pGlass->m_kinds[k].sound = copy(m_pGlass->m_kinds[k].sound);
    }
    clone->m_pGlass->m_fGain = m_fGain;
    clone->m_pGlass->m_fVolumeFactor = m_fVolumeFactor;
  }
  for (int i = 0; i < kMaxSurfaces; ++i) {
    const VEK_CarCollisionSurface* from = m_surfaces[i];
    if (from == nullptr) continue;
    auto* to = new VEK_CarCollisionSurface();
    // These frequency bounds were already scaled to the sample rates by ReadScript, so they are
    // taken as they are.
    to->m_settings = from->m_settings;
    for (int list = 0; list < 4; ++list) {
      // The list index doubles as the kind, and list 3 is passed as scratch, so each copy lands in
      // the list its source came from.
      for (CZL_Sound3D* sound : from->m_lists[list]) to->AddSound(copy(sound), list == 3, list);
    }
    clone->m_surfaces[i] = to;
  }
  return clone;
}

void VEK_CarCollisionSoundsManager::SetGain(float gain) {
  if (gain != m_fGain) {
    m_fGain = gain;
    for (VEK_CarCollisionSurface* surface : m_surfaces) {
      if (surface != nullptr && surface->m_fGain != gain) surface->m_fGain = gain;
    }
  }
  if (m_pGlass != nullptr) m_pGlass->m_fGain = gain;
}

void VEK_CarCollisionSoundsManager::SetVolumeFactor(float factor) {
  // Called every frame for every vehicle, nearly always with the factor the slots already hold: the
  // slots it would write then are a part of those written last time, so their walk is skipped.
  if (m_iVolumeAppliedFrom >= 0 && factor == m_fVolumeFactor && m_collisionCount >= m_iVolumeAppliedFrom) return;
  m_fVolumeFactor = factor;
  // Remembers from which slot on the factor was written. Written from slot 1, the shortcut fails
  // once the count is back at 0, because slot 0 has not had this factor yet; written from slot 0,
  // it holds for any count.
  m_iVolumeAppliedFrom = m_collisionCount;
  for (int i = m_collisionCount; i < kMaxSurfaces; ++i) {
    if (m_surfaces[i] != nullptr) m_surfaces[i]->m_fVolumeFactor = factor;
  }
  if (m_pGlass != nullptr) m_pGlass->m_fVolumeFactor = factor;
}

// The chosen maximum distance also becomes the culling distance that Process tests against.
void VEK_CarCollisionSoundsManager::SetTVMode(bool tv) {
  const float maxDist = tv ? m_fMaxDistTV : m_fMaxDist;
  const float minDist = tv ? m_fMinDistTV : m_fMinDist;
  if (m_pSpecial != nullptr) {
    m_pSpecial->SetMaxDist(maxDist);
    m_pSpecial->SetMinDist(minDist);
  }
  if (!tv && m_pGlass != nullptr) {
    for (VEK_CarGlassBreakSounds::SKind& kind : m_pGlass->m_kinds) {
      if (kind.sound == nullptr) continue;
      kind.sound->SetMaxDist(maxDist);
      kind.sound->SetMinDist(minDist);
    }
  }
  for (VEK_CarCollisionSurface* surface : m_surfaces) {
    if (surface != nullptr) surface->SetDistances(minDist, maxDist);
  }
  m_fCullDistance = maxDist;
}

// Each surface sound is stopped along with the change, playing or not. The glass and the special
// sound are not touched.
void VEK_CarCollisionSoundsManager::SetVoiceScalar(float scalar) {
  for (VEK_CarCollisionSurface* surface : m_surfaces) {
    if (surface == nullptr) continue;
    for (const auto& list : surface->m_lists) {
      for (CZL_Sound3D* sound : list) {
        sound->SetVoiceScalar(scalar);
        sound->Stop();
      }
    }
  }
}

// The sounds are stopped on the first call only. Clearing both range flags keeps the next Process
// from silencing again when the vehicle is far away. Process does not test m_bSuspended itself.
void VEK_CarCollisionSoundsManager::Suspend(bool suspend) {
  if (suspend) {
    m_bInRange = false;
    m_bSilencePending = false;
    if (!m_bSuspended) {
      if (m_pGlass != nullptr) m_pGlass->Stop();
      for (VEK_CarCollisionSurface* surface : m_surfaces) {
        if (surface != nullptr) surface->StopCurrent();
      }
    }
  }
  m_bSuspended = suspend;
}

// Setting the warm-up back makes Process do nothing until 2000 ms have been counted again, so
// contacts right after a reset are not heard at once.
void VEK_CarCollisionSoundsManager::Reset() {
  m_warmUp = 0;
  if (m_pGlass != nullptr) m_pGlass->Stop();
  for (VEK_CarCollisionSurface* surface : m_surfaces) {
    if (surface != nullptr) surface->StopCurrent();
  }
}

void VEK_CarCollisionSoundsManager::SetBrokenEvent(const VEK_CarGlassBreakSounds::SBrokenEvent& event, int kind) {
  if (m_bHasGlass && m_pGlass != nullptr) m_pGlass->SetBrokenEvent(event, kind);
}

// Only the first contact is kept until Process has used it; later ones in between are dropped. The
// count is therefore 0 or 1, and the loops in Process that use it as a start index skip slot 0 at
// most.
void VEK_CarCollisionSoundsManager::AddCollision(const SoundCollisionRecord& record) {
  if (m_collisionCount != 0) return;
  m_collision = record;
  m_collisionCount = 1;
}

bool VEK_CarCollisionSoundsManager::IsFocused() const { return m_pOwner != nullptr && m_pOwner->m_bIsHighlighted; }

// Runs in a fixed order: time gates, range test, special sound, glass, the judgement between hit
// and slide, the choice of a surface, and last the surfaces' own Process. The contact is cleared
// only after that, since the steps before it still read it.
void VEK_CarCollisionSoundsManager::Process(const KIV::GVector3& p, KIV::uint32 elapsedMs) {
  m_timeSinceImpact += static_cast<int>(elapsedMs);
  // A terrain contact sets this count to 0, so calls pause until 20 ms have gathered again. With
  // frames of 16 ms, the next one gives 16 and returns, and the one after gives 32 and goes on.
  if (m_timeSinceImpact < 20) return;
  m_warmUp += static_cast<int>(elapsedMs);
  if (m_warmUp < 2000) return;
  if (m_pOwner == nullptr || IsFocused()) {
    m_bInRange = true;
  } else {
    KIV::GVector3 offset;
    p.Subtract(SoundListenerPosition(), offset);
    if (offset.LengthSquared() > m_fCullDistance * m_fCullDistance) {
      // Noted only on the way out of range, so the silencing branch further down runs once and not
      // in every distant frame.
      if (m_bInRange) m_bSilencePending = true;
      m_bInRange = false;
    } else {
      m_bInRange = true;
    }
  }
  const KIV::GVector3 velocity = CollisionVec(m_collision.velocity);
  if (m_bInRange) {
    m_bSilencePending = false;
    if (m_pSpecial != nullptr && m_iSpecialSample >= 0) {
      const float impulses = m_collisionCount > 0 ? m_collision.impulse : 0.0f;
      // The impulse counts as 0 without a contact. The sound is not restarted while it plays,
      // however strong the next contact is.
      if (impulses >= m_fSpecialThreshold && !m_pSpecial->IsPlaying()) {
        m_pSpecial->SetGain(1.0f, true);
        m_pSpecial->Play();
      }
      if (m_pSpecial->IsPlaying()) {
        m_pSpecial->SetGain(1.0f, true);
        m_pSpecial->SetPos(CollisionVec(m_collision.point));
        m_pSpecial->SetVel(velocity);
        m_pSpecial->Update(elapsedMs, false);
      }
    }
    m_collision.scratch = 0;
    if (m_bHasGlass && m_pGlass != nullptr) {
      const IVehicleSoundInput* input = m_pOwner != nullptr ? m_pOwner->GetSoundInput() : nullptr;
      const float* motion = input != nullptr ? input->GetMotion() : nullptr;
      // Entries 7 to 9 and 13 to 15 serve as the two axes along which the glass items are placed,
      // and 1 to 3 as the velocity. Without motion data the axes are zero, and the glass plays at
      // the vehicle's position.
      const KIV::GVector3 a = motion != nullptr ? KIV::GVector3{motion[7], motion[8], motion[9]} : KIV::GVector3{};
      const KIV::GVector3 b = motion != nullptr ? KIV::GVector3{motion[13], motion[14], motion[15]} : KIV::GVector3{};
      const KIV::GVector3 v = motion != nullptr ? KIV::GVector3{motion[1], motion[2], motion[3]} : KIV::GVector3{};
      m_pGlass->Update(p, a, b, v, m_collisionCount, elapsedMs);
    }
    for (VEK_CarCollisionSurface* surface : m_surfaces) {
      if (surface == nullptr) continue;
      for (int list : {3, 0}) {
        if (surface->m_current[list] != nullptr && surface->m_current[list]->IsPlaying()) {
          surface->m_current[list]->Update(elapsedMs, false);
        }
      }
    }
    const KIV::GVector3 n = CollisionVec(m_collision.normal);
    const float speedSquared = velocity.LengthSquared();
    // The cosine between velocity and contact normal, given a normal of length 1. Almost no speed
    // counts as 0 and keeps the division away from zero; such a contact is then judged as a slide.
    const float c = speedSquared > 0.000001f ? CollisionDot(velocity, n) / std::sqrt(speedSquared) : 0.0f;
    // Motion nearly at right angles to the normal is a slide. With normal (0, 0, 1), a velocity of
    // (10, 0, 0.5) gives about 0.05 and scratches, while (3, 0, 4) gives 0.8 and is a hit.
    // Contacts with the mobile object materials are always treated as hits.
    const bool scratch = m_collisionCount > 0 && -0.1f < c && c < 0.1f &&
                         (m_collision.groupMask & CollisionGroupBits("MobileObjectMaterials")) == 0;
    m_collision.scratch = scratch ? 1 : 0;
    // Slots from the contact count on fall back to no contact, so a scratch that is not renewed
    // starts to count down towards its stop. With a contact pending, slot 0 keeps its status for
    // the loop below.
    for (int i = m_collisionCount; i < kMaxSurfaces; ++i) {
      if (m_surfaces[i] != nullptr) m_surfaces[i]->SetStatus(VEK_CarCollisionSurface::kNone);
    }
    m_previousPosition = m_position;
    m_position = p;
    m_position.Subtract(m_previousPosition, m_displacement);
    if (m_collisionCount > 0) {
      // A slide is as strong as the full speed, a hit only as strong as the part of the speed
      // along the normal: (3, 0, 4) against (0, 0, 1) gives 4, not 5.
      const float s = scratch ? std::sqrt(speedSquared) : std::fabs(CollisionDot(velocity, n));
      m_lastImpulse = m_collision.impulse;
      m_lastSpeed = std::sqrt(speedSquared) * 3.6f;
      const CObjectId terrain("TerrainMaterials");
      for (VEK_CarCollisionSurface* surface : m_surfaces) {
        if (surface == nullptr) break;
        const KIV::uint64 mask = surface->m_settings.group.bit;
        bool boost = false;
        // Starts the pause tested at the top of this method, which also spaces out the raised
        // terrain hits. Slides restart the count too, but are not raised.
        if (surface->m_settings.group.id == terrain && (mask & m_collision.groupMask) != 0 && m_timeSinceImpact > 20) {
          m_timeSinceImpact = 0;
          boost = !scratch;
        }
        // Groups are bits, so a contact can carry several at once; one shared bit is enough for a
        // surface to fit.
        if ((mask & m_collision.groupMask) == 0) continue;
        if (!surface->m_bActive) {
          // Lifts terrain hits far up the curve: a strength of 5 becomes 30 * 5 + 200 = 350.
          // CollisionMapInput caps whatever goes past the top of the curve.
          const float input = boost ? 30.0f * s + 200.0f : s;
          surface->m_fGainInput = input;
          surface->m_fFreqInput = input;
          surface->SetStatus(scratch ? VEK_CarCollisionSurface::kScratch : VEK_CarCollisionSurface::kImpact);
          surface->m_position = CollisionVec(m_collision.point);
          surface->m_velocity = velocity;
          // One contact sounds on one surface; the first that fits and is free takes it.
          break;
        }
        // A surface that is already scratching takes the new strength and place, which keeps its
        // loop going. One that is busy with an impact is passed over, and the search goes on.
        if (scratch && surface->m_status != VEK_CarCollisionSurface::kImpact) {
          surface->m_fGainInput = s;
          surface->m_fFreqInput = s;
          surface->SetStatus(VEK_CarCollisionSurface::kScratch);
          surface->m_position = CollisionVec(m_collision.point);
          surface->m_velocity = velocity;
          break;
        }
      }
    }
    const bool focused = IsFocused();
    for (VEK_CarCollisionSurface* surface : m_surfaces) {
      if (surface == nullptr) break;
      // For a highlighted vehicle the point of contact travels with the vehicle. If it moved from
      // x = 10 to x = 12 since the last pass, a sound at 10.5 is moved to 12.5 instead of being
      // left behind.
      if (focused && surface->m_bActive) {
        surface->m_position = {surface->m_position.x + m_displacement.x, surface->m_position.y + m_displacement.y,
                               surface->m_position.z + m_displacement.z};
      }
      surface->Process(elapsedMs);
    }
    // Opens the slot for AddCollision. Point and velocity are left standing, because the special
    // sound is still placed by them while it plays on.
    m_collision.impulse = 0.0f;
    m_collision.scratch = 0;
    m_collisionCount = 0;
  } else if (m_bSilencePending) {
    if (m_pGlass != nullptr) m_pGlass->Stop();
    for (VEK_CarCollisionSurface* surface : m_surfaces) {
      if (surface == nullptr) continue;
      // Impacts are stopped through the whole lists; for the scratch its current sound is enough,
      // as no other of that list is ever started.
      for (int list = 0; list < 3; ++list) {
        for (CZL_Sound3D* sound : surface->m_lists[list]) {
          if (sound->IsPlaying()) sound->Stop();
        }
      }
      if (surface->m_current[3] != nullptr) surface->m_current[3]->Stop();
    }
    m_bSilencePending = false;
  }
  // Has an effect only out of range, where the contact is still pending: in range the count was
  // set to 0 above.
  for (int i = 0; i < m_collisionCount && i < kMaxSurfaces; ++i) {
    if (m_surfaces[i] != nullptr) m_surfaces[i]->SetStatus(VEK_CarCollisionSurface::kNone);
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The names listed here differ from the script's keys, though both reach the same fields:
// ImpactSoundIndex is m_iSampleIndexImpact in CollisionSurfaceTable. A field that is renamed or
// moved has to be followed up in both places.
KIV::Metadata::Class* VEK_CarCollisionSurface::SCollisionSurface::GetMetadata() {
  using C = SCollisionSurface;
  return DescribeClass<C, 25>({"SurfaceInfo"}, [](ClassProperties& p) {
    p.Add<GChar[256]>("Name", offsetof(C, Name), sizeof(C::Name));
    p.Add<GChar[256]>("Kind", offsetof(C, Kind), sizeof(C::Kind));
    p.Add<GInt>("ImpactSoundIndex", offsetof(C, ImpactSoundIndex), sizeof(int));
    p.Add<GInt>("ImpactSoundIndexMed", offsetof(C, ImpactSoundIndexMed), sizeof(int));
    p.Add<GInt>("ImpactSoundIndexHard", offsetof(C, ImpactSoundIndexHard), sizeof(int));
    p.Add<GInt>("ScratchSoundIndex", offsetof(C, ScratchSoundIndex), sizeof(int));
    p.Add<GReal>("SoilLow", offsetof(C, SoilLow), sizeof(float));
    p.Add<GReal>("SoilHigh", offsetof(C, SoilHigh), sizeof(float));
    // The names must stand in the order of the struct's fields, as in the script table, because
    // the index alone decides the offset.
    static constexpr const char* kCurves[16] = {
        "MinGainImpact",      "MaxGainImpact",      "MinGainScratch",      "MaxGainScratch",
        "MinFreqImpact",      "MaxFreqImpact",      "MinFreqScratch",      "MaxFreqScratch",
        "MinGainImpactInput", "MaxGainImpactInput", "MinGainScratchInput", "MaxGainScratchInput",
        "MinFreqImpactInput", "MaxFreqImpactInput", "MinFreqScratchInput", "MaxFreqScratchInput"};
    // The sixteen curve floats follow one another from MinGainImpact on.
    for (int k = 0; k < 16; ++k) {
      p.Add<GReal>(kCurves[k], offsetof(C, MinGainImpact) + sizeof(float) * static_cast<size_t>(k), sizeof(float));
    }
  });
}

// Shows the settings as a nested class, together with the status and the two inputs that the
// manager writes for each contact. The sound lists are not listed.
KIV::Metadata::Class* VEK_CarCollisionSurface::GetMetadata() {
  using C = VEK_CarCollisionSurface;
  return DescribeClass<C, 4, kNotCreatable>({"CollisionSurface"}, [](ClassProperties& p) {
    p.Add<SCollisionSurface>("SurfaceProperties", offsetof(C, m_settings), sizeof(SCollisionSurface));
    p.Add<GInt>("ro1Bumb2Scratch", offsetof(C, m_status), sizeof(int));
    p.Add<GReal>("roInputGainControlParam", offsetof(C, m_fGainInput), sizeof(float));
    p.Add<GReal>("roInputFreqControlParam", offsetof(C, m_fFreqInput), sizeof(float));
  });
}

// The distances shown are those read from the script for the two modes. The pair in force after
// SetTVMode is not among them.
KIV::Metadata::Class* VEK_CarCollisionSoundsManager::GetMetadata() {
  using C = VEK_CarCollisionSoundsManager;
  return DescribeClass<C, 6, kNotCreatable>({"CollisionSoundManager"}, [](ClassProperties& p) {
    p.Add<VEK_CarCollisionSurface* [kMaxSurfaces]>("Surfaces", offsetof(C, m_surfaces), sizeof(C::m_surfaces));
    p.Add<GReal>("roAttenuationMode", offsetof(C, m_fGain), sizeof(float));
    p.Add<GReal>("roMinDist", offsetof(C, m_fMinDist), sizeof(float));
    p.Add<GReal>("roMaxDist", offsetof(C, m_fMaxDist), sizeof(float));
    p.Add<GReal>("roMinDistTV", offsetof(C, m_fMinDistTV), sizeof(float));
    p.Add<GReal>("roMaxDistTV", offsetof(C, m_fMaxDistTV), sizeof(float));
  });
}
#pragma GCC diagnostic pop

// Built before the program's entry, with the other sound classes.
static const KIV::Metadata::Class* const g_forcedCollisionSoundClasses[] = {
    VEK_CarCollisionSurface::SCollisionSurface::GetMetadata(),
    VEK_CarCollisionSurface::GetMetadata(),
    VEK_CarCollisionSoundsManager::GetMetadata(),
};

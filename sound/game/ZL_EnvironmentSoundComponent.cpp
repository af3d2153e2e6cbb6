/*
 * Loads a track's positioned ambient sounds from text scripts and plays them around the attached
 * vehicle, together with a few sounds bound to moving objects. ReadScript sets up the sound
 * library, fills the slots and looks beside the script for an XML file describing the mobile
 * sounds. Attach names the owner, and Update then measures the distance to the ready sounds,
 * starts or stops them and finishes with the mobile ones. Update does nothing until an owner is
 * set. The environment sounds belong to the component, while mobile sounds stay the property of
 * whoever added them.
 */
#include "sound/game/ZL_EnvironmentSoundComponent.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/textstruct/RWStruct.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "physics/splines/SampledSpline.h"
#include "sound/game/SoundInput.h"
#include "sound/game/SoundScript.h"
#include "sound/game/ZL_EnvironmentCrowdSound.h"
#include "sound/game/ZL_EnvironmentSound.h"
#include "sound/game/ZL_SoundComponent.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "kiv/audio/AudioDevice.h"

namespace {

constexpr const char* kEnvironmentComponentLabel = "CZL_EnvironmentSoundComponent";

// Raised by the constructor and lowered by the destructor; atomic, so the count stays right when
// components are made or destroyed on different threads.
std::atomic<int> g_liveComponents{0};

struct EnvironmentScriptMain {
  int iEnvSoundsNumber = 0;
  int iDefaultMaxDist = 0;
  int iDefaultMinDist = 0;
  float fDefaultGain = 0.0f;
  char szLibFileName[CZL_EnvironmentSoundComponent::kNameSize] = {};
};

struct EnvironmentScriptSound {
  char szEnvSoundName[CZL_EnvironmentSoundComponent::kNameSize] = {};
  int iSoundIndex = 0;
  KIV::GVector3 vPosition;
  float fMaxDist = 0.0f;
  float fMinDist = 0.0f;
  float fFreq = 0.0f;
  float fGain = 0.0f;
  int iLoopsNumber = 0;
  // A float despite its prefix. SoundTable describes it as kRWFieldFloat, and the two must agree
  // because the reader writes through the offset by the described kind.
  float iDelay = 0.0f;
  float fMaxDelay = 0.0f;
  int iDistanceType = 0;
  char szClassName[CZL_EnvironmentSoundComponent::kNameSize] = {};
};

// Built on the first call and kept for the program's life. Each row ties a script key to a kind
// and a byte offset in EnvironmentScriptMain, so changing a member's type means changing its row
// as well.
const SoundScriptTable& MainTable() {
  static const SoundScriptTable table = [] {
    using M = EnvironmentScriptMain;
    SoundScriptTable t;
    t.Add("iEnvSoundsNumber", kRWFieldInt, offsetof(M, iEnvSoundsNumber));
    t.Add("iDefaultMaxDist", kRWFieldInt, offsetof(M, iDefaultMaxDist));
    t.Add("iDefaultMinDist", kRWFieldInt, offsetof(M, iDefaultMinDist));
    t.Add("fDefaultGain", kRWFieldFloat, offsetof(M, fDefaultGain));
    t.Add("szLibFileName", kRWFieldString, offsetof(M, szLibFileName), CZL_EnvironmentSoundComponent::kNameSize);
    return t;
  }();
  return table;
}

const SoundScriptTable& SoundTable() {
  static const SoundScriptTable table = [] {
    using S = EnvironmentScriptSound;
    SoundScriptTable t;
    t.Add("szEnvSoundName", kRWFieldString, offsetof(S, szEnvSoundName), CZL_EnvironmentSoundComponent::kNameSize);
    t.Add("iSoundIndex", kRWFieldInt, offsetof(S, iSoundIndex));
    t.Add("vPosition", kRWFieldVector3, offsetof(S, vPosition));
    t.Add("fMaxDist", kRWFieldFloat, offsetof(S, fMaxDist));
    t.Add("fMinDist", kRWFieldFloat, offsetof(S, fMinDist));
    t.Add("fFreq", kRWFieldFloat, offsetof(S, fFreq));
    t.Add("fGain", kRWFieldFloat, offsetof(S, fGain));
    t.Add("iLoopsNumber", kRWFieldInt, offsetof(S, iLoopsNumber));
    t.Add("iDelay", kRWFieldFloat, offsetof(S, iDelay));
    t.Add("fMaxDelay", kRWFieldFloat, offsetof(S, fMaxDelay));
    t.Add("iDistanceType", kRWFieldInt, offsetof(S, iDistanceType));
    t.Add("szClassName", kRWFieldString, offsetof(S, szClassName), CZL_EnvironmentSoundComponent::kNameSize);
    return t;
  }();
  return table;
}

// The script's path with ".xml" in place of its extension.
std::string MobileSoundFileOf(const std::string& script) {
  // Both separators count, and a dot is an extension only after the last one: "snd/env.txt" gives
  // "snd/env.xml", while "snd.v/env" keeps its folder's dot and gives "snd.v/env.xml".
  const size_t slash = script.find_last_of("\\/");
  const size_t dot = script.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? script.substr(0, dot) : script) + ".xml";
}

}  // namespace

// ---- mobile sounds

EnvironmentMovingSound::EnvironmentMovingSound(const EnvironmentMovingSound& other)
    : Name(other.Name),
      iSoundIndex(other.iSoundIndex),
      fMaxDist(other.fMaxDist),
      fMinDist(other.fMinDist),
      fAttenuator(other.fAttenuator),
      m_position(other.m_position),
      m_bEnabled(other.m_bEnabled),
      m_listenerIndex(other.m_listenerIndex) {}

// Drops the sound held here and takes the settings without the other's sound, so m_pSound is null
// afterwards until SetupSound runs. Without the self-assignment test an object assigned to itself
// would lose its sound.
EnvironmentMovingSound& EnvironmentMovingSound::operator=(const EnvironmentMovingSound& other) {
  if (this == &other) return *this;
  ReleaseSound();
  Name = other.Name;
  iSoundIndex = other.iSoundIndex;
  fMaxDist = other.fMaxDist;
  fMinDist = other.fMinDist;
  fAttenuator = other.fAttenuator;
  m_position = other.m_position;
  m_bEnabled = other.m_bEnabled;
  m_listenerIndex = other.m_listenerIndex;
  return *this;
}

EnvironmentMovingSound::~EnvironmentMovingSound() { ReleaseSound(); }

// The sound goes back to the template that made it. Clearing the pointer makes a second call do
// nothing, which matters because the destructor, SetupSound and the component may all call this on
// one object.
void EnvironmentMovingSound::ReleaseSound() {
  if (m_pSound == nullptr) return;
  if (CZL_SoundTemplate* source = m_pSound->GetTemplate()) {
    source->DestroySound(m_pSound);
  }
  m_pSound = nullptr;
}

// The old sound is released first in all cases, so a null library or an unknown template leaves
// m_pSound null. The listener index returns to 1 even then.
void EnvironmentMovingSound::SetupSound(CZL_SoundLib* library) {
  ReleaseSound();
  if (library != nullptr) {
    CZL_SoundTemplate* source = library->GetSoundTemplate(iSoundIndex);
    CZL_Sound* sound = source != nullptr ? source->CreateSound() : nullptr;
    m_pSound = SoundAs3D(sound);
    // Only a sound in space can follow an object.
    if (m_pSound == nullptr && sound != nullptr) source->DestroySound(sound);
  }
  m_listenerIndex = 1;
}

// Linear search: the first of several equal names wins, and null means no entry has it. The
// pointer refers into MobileSound, so it holds only as long as that array is left alone.
const EnvironmentMovingSound* EnvironmentMovingSoundSet::Find(const CObjectId& name) const {
  for (const EnvironmentMovingSound& sound : MobileSound) {
    if (sound.Name == name) return &sound;
  }
  return nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Describes the five authored values. The sound pointer, position, enabled flag and listener index
// are running state and stay out of the description.
KIV::Metadata::Class* EnvironmentMovingSound::GetMetadata() {
  using C = EnvironmentMovingSound;
  return DescribeClass<C, 5>({"EnvironmentMovingSound"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Name", offsetof(C, Name), sizeof(CObjectId), true);
    p.Add<GInt>("iSoundIndex", offsetof(C, iSoundIndex), sizeof(int));
    p.Add<GReal>("fMaxDist", offsetof(C, fMaxDist), sizeof(float));
    p.Add<GReal>("fMinDist", offsetof(C, fMinDist), sizeof(float));
    p.Add<GReal>("fAttenuator", offsetof(C, fAttenuator), sizeof(float));
  });
}

// The root description that LoadMobileSoundSet hands to the XML reader; its one property is the
// array of mobile sounds.
KIV::Metadata::Class* EnvironmentMovingSoundSet::GetMetadata() {
  using C = EnvironmentMovingSoundSet;
  return DescribeClass<C, 1>({"EnvironmentMovingSoundSet"}, [](ClassProperties& p) {
    p.AddArray<EnvironmentMovingSound>("MobileSound", offsetof(C, MobileSound),
                                       sizeof(KIV::CGrowableArray<EnvironmentMovingSound>));
  });
}
#pragma GCC diagnostic pop

// Built before the program's entry, with the other sound classes.
static const KIV::Metadata::Class* const g_forcedEnvironmentClasses[] = {
    CZL_EnvironmentSound::GetMetadata(),
    EnvironmentMovingSound::GetMetadata(),
    EnvironmentMovingSoundSet::GetMetadata(),
};

// ---- the component

CZL_EnvironmentSoundComponent::CZL_EnvironmentSoundComponent(const soundLib::CrowdProperties& crowd) : m_crowd(crowd) {
  ++g_liveComponents;
}

// Order matters: the environment sounds are deleted and the mobile ones released while the library
// that supplied their templates still exists. Mobile objects themselves are not deleted, since
// their callers own them.
CZL_EnvironmentSoundComponent::~CZL_EnvironmentSoundComponent() {
  for (CZL_EnvironmentSound*& sound : m_sounds) {
    delete sound;
    sound = nullptr;
  }
  // The world's objects keep their copies: their sounds go back before the library does.
  for (EnvironmentMovingSound*& sound : m_mobileSounds) {
    if (sound != nullptr) sound->ReleaseSound();
    sound = nullptr;
  }
  if (m_pLibrary != nullptr) {
    if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) audio->DestroySoundLib(m_pLibrary);
    m_pLibrary = nullptr;
  }
  --g_liveComponents;
  delete m_pMobileSet;
}

int CZL_EnvironmentSoundComponent::GetLiveCount() { return g_liveComponents.load(); }

// Replaces the library and records in m_bLibraryReady whether there is one. ReadScript calls it
// only while none is ready, so the first script that yields a library serves all later scripts
// too.
void CZL_EnvironmentSoundComponent::SetupSounds(const char* libraryName) {
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (m_pLibrary != nullptr && audio != nullptr) audio->DestroySoundLib(m_pLibrary);
  m_pLibrary = nullptr;
  // A script without a library sets up none.
  if (audio != nullptr && libraryName != nullptr && libraryName[0] != '\0') {
    m_pLibrary = audio->CreateSoundLib(libraryName, false, false);
  }
  m_bLibraryReady = m_pLibrary != nullptr;
}

bool CZL_EnvironmentSoundComponent::ReadScript(const std::vector<std::string>& names, const CZL_SampledSpline* context,
                                               bool report) {
  bool result = true;
  // A key missing from a struct keeps what the previous struct of its kind gave it.
  EnvironmentScriptMain main;
  // Declared outside the loop on purpose: values carry over from one sound to the next and from
  // one script to the next.
  EnvironmentScriptSound read;
  const RWStructDescription mainTable = MainTable().Description();
  const RWStructDescription soundTable = SoundTable().Description();
  for (const std::string& name : names) {
    if (name.empty()) {
      // An empty name makes the final result false, but the remaining names are still read.
      result = false;
      if (report) SoundCheck(true, kEnvironmentComponentLabel, "zero-length filename");
    } else {
      // GetName therefore returns the last non-empty name tried, even one that could not be
      // opened.
      SoundCopyName(m_name, name.c_str());
      CRWStruct reader;
      const int slot = reader.Open(name.c_str(), false);
      if (slot < 0) {
        char message[320];
        // A script that does not open ends the whole read, and it is reported whatever the report
        // argument says. Sounds made from earlier names stay.
        std::snprintf(message, sizeof message, "%s not found", name.c_str());
        SoundCheck(true, kEnvironmentComponentLabel, message);
        reader.CloseAll();
        return false;
      }
      // The library name is the one main value that must not carry over, or a script without a
      // library would ask for its predecessor's again.
      main.szLibFileName[0] = '\0';
      reader.Read(slot, &main, &mainTable, false);
      if (!m_bLibraryReady) SetupSounds(main.szLibFileName);
      // A negative number counts as zero. The test below subtracts instead of adding, so a huge
      // count cannot overflow: with 290 slots taken, 10 more fit and 11 are refused.
      const int count = std::max(main.iEnvSoundsNumber, 0);
      // The table holds 300: a script that would pass it is refused before any of its sounds is made.
      if (count > kMaxSounds - m_soundCount) {
        SoundCheck(true, kEnvironmentComponentLabel, "too many environment sounds");
        reader.CloseAll();
        return false;
      }
      int slotIndex = m_soundCount;
      for (int i = 0; i < count; ++i) {
        reader.Read(slot, &read, &soundTable, false);
        CZL_EnvironmentSound* sound = nullptr;
        // The class name is matched exactly. Any other name creates nothing and takes no slot,
        // though its struct has been read.
        if (std::strcmp(read.szClassName, "EnvironmentCrowdSound") == 0) {
          sound = new CZL_EnvironmentCrowdSound(this, m_crowd);
        } else if (std::strcmp(read.szClassName, "EnvironmentSound") == 0) {
          sound = new CZL_EnvironmentSound(this);
        }
        if (sound == nullptr) continue;
        const int at = slotIndex++;
        m_sounds[at] = sound;
        sound->Clear();
        sound->SetActive(true);
        // Without a library the object still takes its slot, cleared and active, but it is not set
        // up.
        if (m_bLibraryReady) {
          sound->Setup(read.iSoundIndex, m_pLibrary, read.fGain, read.fFreq, read.fMaxDist, read.fMinDist,
                       read.iDistanceType, read.vPosition, read.iDelay, read.fMaxDelay, read.iLoopsNumber);
          sound->SetListenerIndex(1);
          // Distance type 1 is measured along the track, so the nearest spline sample is turned
          // into a track position: with a Length of 5000 and an EndDistance of 1200 the sound lies
          // at 3800.
          if (read.iDistanceType == 1 && context != nullptr) {
            if (const CZL_SplineInfo* nearest = context->FindNearestSample(read.vPosition)) {
              m_trackPositions[at] = context->Length - nearest->EndDistance;
            }
          }
        }
        m_scriptPositions[at] = read.vPosition;
      }
      reader.CloseAll();
      // Advances by the number the script announced, not by the sounds made. With 5 announced and
      // one of unknown class, slots 0 to 3 are filled and slot 4 stays null, so loops over the
      // slots must test for null.
      m_soundCount += count;
    }
    // The first script with a readable XML companion supplies the set. A failed load leaves the
    // pointer null, so the next script tries again.
    if (m_pMobileSet == nullptr && !name.empty()) LoadMobileSoundSet(MobileSoundFileOf(name).c_str());
  }
  return result;
}

bool CZL_EnvironmentSoundComponent::LoadMobileSoundSet(const char* fileName) {
  // The previous set goes before the new file is tried, so a failure leaves no set at all, and
  // pointers obtained from Find end with the old one.
  delete m_pMobileSet;
  m_pMobileSet = new EnvironmentMovingSoundSet;
  XmlMetadataReader reader;
  if (reader.ReadFile(fileName, m_pMobileSet, EnvironmentMovingSoundSet::GetMetadata()) == nullptr) {
    delete m_pMobileSet;
    m_pMobileSet = nullptr;
    return false;
  }
  return true;
}

void CZL_EnvironmentSoundComponent::Attach(bool attached, CZL_SoundComponent* owner) {
  // Only a change of state requests a stop, and Update carries it out once it has an owner and
  // finds the component detached. The flag also starts out true, so a component that was never
  // attached goes through one stop as well.
  if (attached != m_bPreviousAttached) m_bStopPending = true;
  m_bPreviousAttached = m_bAttached = attached;
  m_pOwner = owner;
}

// Reaches the environment sounds only; mobile sounds are left as they are.
void CZL_EnvironmentSoundComponent::ResetSounds() {
  for (CZL_EnvironmentSound* sound : m_sounds) {
    if (sound != nullptr) sound->Reset();
  }
}

// Returns false when all ten slots are taken. Duplicates are not looked for: a sound added twice
// holds two slots and needs two removals.
bool CZL_EnvironmentSoundComponent::AddMobileSound(EnvironmentMovingSound* sound) {
  for (EnvironmentMovingSound*& slot : m_mobileSounds) {
    if (slot == nullptr) {
      slot = sound;
      return true;
    }
  }
  return false;
}

// Clears the slot without stopping or releasing the sound. A null argument matches no free slot
// and gives false.
bool CZL_EnvironmentSoundComponent::RemoveMobileSound(const EnvironmentMovingSound* sound) {
  for (EnvironmentMovingSound*& slot : m_mobileSounds) {
    if (slot != nullptr && slot == sound) {
      slot = nullptr;
      return true;
    }
  }
  return false;
}

// Takes the smallest of the direct gap and the two ways across the start line. With length 1000, a
// sound at 950 and a vehicle at 30 the candidates are 920, 80 and 1920, so the result is 80. A
// position outside the lap can make it negative: 1200 against 100 gives -100.
float CZL_EnvironmentSoundComponent::TrackDistance(float sound, float vehicle, float length) {
  return std::min({std::fabs(sound - vehicle), length - sound + vehicle, length - vehicle + sound});
}

float CZL_EnvironmentSoundComponent::DistanceTo(int slot, const KIV::GVector3& mapped,
                                                const KIV::GVector3& listener) const {
  // Needs a filled slot and a non-null owner, which Update checks beforehand. Type 1 compares
  // track positions and ignores the mapped point; other types use the straight distance to the
  // listener.
  if (m_sounds[slot]->GetDistanceType() == 1) {
    const IVehicleSoundInput* input = m_pOwner->GetSoundInput();
    const SoundContextRecord context = input != nullptr ? input->GetContext() : SoundContextRecord();
    return TrackDistance(m_trackPositions[slot], context.b, context.c);
  }
  KIV::GVector3 offset;
  mapped.Subtract(listener, offset);
  return std::sqrt(offset.LengthSquared());
}

void CZL_EnvironmentSoundComponent::Update(KIV::uint32 elapsedMs) {
  if (m_pOwner == nullptr) return;
  if (!m_bAttached && m_bStopPending) {
    // Runs once per request, because the flag is cleared right after the loop.
    for (CZL_EnvironmentSound* sound : m_sounds) {
      if (sound != nullptr) sound->StopCounted();
    }
    m_bStopPending = false;
  }
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  const KIV::SListener* ear = audio != nullptr ? audio->GetListener() : nullptr;
  const CZL_SoundManager* manager = CZL_SoundManager::FindInstance();
  // A non-null ear implies a non-null audio manager, which is why GetMixer can be called below
  // without another test.
  if (m_bLibraryReady && ear != nullptr && m_bAttached && m_soundCount > 0) {
    const KIV::GVector3 listener{ear->m_position[0], ear->m_position[1], ear->m_position[2]};
    const KIV::GVector3 velocity{ear->m_velocity[0], ear->m_velocity[1], ear->m_velocity[2]};
    const CZL_Mixer* mixer = audio->GetMixer();
    for (int i = 0; i < std::min(m_soundCount, kMaxSounds); ++i) {
      CZL_EnvironmentSound* sound = m_sounds[i];
      if (sound == nullptr) continue;
      if (sound->IsReady()) {
        const KIV::GVector3 position = sound->GetPosition();
        KIV::GVector3 mapped = position;
        // Distance and playback use the position as mapped for the chosen listener; without a
        // manager it is the sound's own position.
        if (manager != nullptr) {
          const int index = manager->FindNearestListener(position, sound->GetListenerIndex() != 0);
          sound->SetListenerIndex(index);
          manager->MapToListener(index, position, mapped);
        }
        const float d = DistanceTo(i, mapped, listener);
        // A negative track distance counts as out of range. Zeroing the play count lets a sound
        // with limited loops start afresh the next time the listener comes near.
        if (d > sound->GetMaxDist() || d < 0.0f) {
          sound->SetInRange(false);
          sound->SetPlayCount(0);
          if (sound->IsPlaying()) sound->StopCounted();
        } else {
          if (!sound->IsPlaying() && sound->IsActive()) {
            const int n = sound->GetLoops();
            const int k = sound->GetPlayCount();
            // With n = 3 plays are left for k = 0, 1 and 2 but not for 3. A negative n other than
            // the endless value compares the other way round.
            const bool more = n == CZL_EnvironmentSound::kEndlessLoops || (n >= 0 && k < n) || (n < 0 && k > n);
            // A limited sound whose count is still 0 starts only on entering the range, that is
            // while its in-range flag is unset.
            if (more && (!sound->IsInRange() || n == CZL_EnvironmentSound::kEndlessLoops || k > 0)) {
              sound->StartWait();
              const float delay = sound->GetChosenDelay();
              // A delay of 0 starts at once and 2.5 waits until 2.5 seconds have been counted. A
              // negative delay satisfies neither test, so the sound does not start. The next delay
              // is drawn only after a start.
              if ((sound->GetWaitSeconds() >= delay && delay > 0.0f) || delay == 0.0f) {
                sound->SetInRange(true);
                sound->ChooseSound();
                sound->PlayCounted();
                sound->ChooseDelay();
              }
            }
          }
          // Tested again, so a sound started just above is placed and updated in the same pass.
          if (sound->IsPlaying()) sound->Update(velocity, d, listener, mapped, elapsedMs);
          const CZL_Sound* first = sound->GetSound(0);
          if (mixer != nullptr && first != nullptr && !mixer->IsChannelEnabled(first->GetChannelId())) sound->pause();
        }
      }
      // Runs for sounds that are not ready or out of range too.
      sound->PostUpdate();
    }
  }
  UpdateMobileSounds();
}

// Called at the end of Update, also while detached, because that is when playing mobile sounds are
// stopped. The listener mapping comes before the null test, so objects without a sound keep a
// current listener index.
void CZL_EnvironmentSoundComponent::UpdateMobileSounds() {
  const CZL_SoundManager* manager = CZL_SoundManager::FindInstance();
  for (EnvironmentMovingSound* mobile : m_mobileSounds) {
    if (mobile == nullptr) continue;
    const KIV::GVector3 position = mobile->m_position;
    KIV::GVector3 mapped = position;
    if (manager != nullptr) {
      mobile->m_listenerIndex = manager->FindNearestListener(position, mobile->m_listenerIndex != 0);
      manager->MapToListener(mobile->m_listenerIndex, position, mapped);
    }
    CZL_Sound3D* sound = mobile->m_pSound;
    if (sound == nullptr) continue;
    if (m_bAttached) {
      // Distances and looping are set only at the start; gain and position are refreshed below on
      // each pass. The unmapped position given here is replaced by the mapped one before this pass
      // ends.
      if (!sound->IsPlaying() && mobile->m_bEnabled) {
        sound->SetGain(mobile->fAttenuator, true);
        sound->SetMaxDist(mobile->fMaxDist);
        sound->SetMinDist(mobile->fMinDist);
        sound->SetPos(position);
        sound->SetLooping(true);
        sound->Play();
      }
    } else if (sound->IsPlaying()) {
      sound->Stop();
    }
    if (sound->IsPlaying() && mobile->m_bEnabled) {
      sound->SetGain(mobile->fAttenuator, true);
      sound->SetPos(mapped);
      sound->Update(0, false);
    }
  }
}

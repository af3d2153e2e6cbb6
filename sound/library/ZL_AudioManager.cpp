/*
 * Sets up the sound library and owns its parts: the mixer, the jukebox, the sound libraries and
 * the stream players. InitManager connects the device and the bank file reader, builds the manager
 * from the settings file and then loads the jukebox, which calls back into the manager for its
 * players. Libraries and players live in fixed slot arrays; libraries are shared by name and
 * counted, while players have one holder and are only marked on release. Update deletes the marked
 * players and advances the others.
 */
#include "sound/library/ZL_AudioManager.h"

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/audio/WaveBank.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "sound/library/AudioManagerSettings.h"
#include "sound/library/ZL_JukeBox.h"
#include "sound/library/ZL_StreamPlayer.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_SoundLib.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "genericlib/PathHelpers.h"
#include "genericlib/files/EnFile.h"

namespace {
CZL_AudioManager* g_audioManager = nullptr;

// Banks are read through the game's file system (archives, patch folder, plain folders).
bool ReadGameFile(const char* path, std::vector<KIV::uint8>& bytes) {
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return false;
  bool ok = file->Open(path, "rb");
  if (ok) {
    const int size = file->GetSize();
    ok = size >= 0;
    if (ok) {
      bytes.resize(static_cast<size_t>(size));
      // An empty file counts as read without a call to Read, as the data pointer of an empty
      // vector may be null.
      ok = size == 0 || file->Read(bytes.data(), 1, size) == size;
    }
  }
  file->Release();
  return ok;
}

}  // namespace

bool CZL_AudioManager::InitManager(KIV::CEngine* engine, bool bCheck) {
  // Taken before the manager is made. A repeated call without bCheck finds one and returns false.
  const bool fresh = bCheck || g_audioManager == nullptr;
  SoundCheck(bCheck && g_audioManager != nullptr, "CZL_AudioManager::InitManager", "already instanced singleton");
  KIV::CAudioDevice* device = engine != nullptr ? engine->GetAudioDevice() : nullptr;
  SetSoundDevice(device);
  // Must come before the jukebox is loaded, since its players open their albums' banks.
  KIV::CXWaveBank::SetFileReader(&ReadGameFile);
  if (device == nullptr || device->IsMuted()) g_bAudioDisabled = true;

  XmlMetadataReader reader;
  auto* settings = static_cast<CZL_AudioManagerSettings*>(
      reader.ReadFile(kSettingsFile, nullptr, CZL_AudioManagerSettings::GetMetadata()));
  if (settings == nullptr) {
    SoundLibLog().Error("\"%s\" could not be read: the sound library stays silent", kSettingsFile);
    g_bAudioDisabled = true;
  } else {
    // A second call with bCheck keeps the first manager: the mixer's channels are what the game holds.
    if (g_audioManager == nullptr) g_audioManager = new CZL_AudioManager(*settings);
    // The settings are needed only while the manager is constructed, so they are freed here.
    MemDelete(settings);
  }
  // Cannot move into the constructor: the jukebox gets its players through GetInstance, which is
  // null until g_audioManager is assigned.
  if (g_audioManager != nullptr) g_audioManager->LoadJukeBox(CZL_JukeBox::kFileName);
  return !g_bAudioDisabled && fresh;
}

CZL_AudioManager* CZL_AudioManager::GetInstance() { return g_audioManager; }

void CZL_AudioManager::DestroyInstance() {
  delete g_audioManager;
  g_audioManager = nullptr;
}

CZL_AudioManager::CZL_AudioManager(const CZL_AudioManagerSettings& settings) : m_mixer(new CZL_Mixer(settings)) {}

// The jukebox goes first because it holds pointers to players in the array below. Players marked
// for release are still in their slots, so the loop frees them too and the marks need no delete.
// The mixer goes last.
CZL_AudioManager::~CZL_AudioManager() {
  delete m_pJukeBox;
  m_pJukeBox = nullptr;
  for (CZL_StreamPlayer*& player : m_streamPlayers) {
    delete player;
    player = nullptr;
  }
  for (CZL_SoundLib*& lib : m_soundLibs) {
    delete lib;
    lib = nullptr;
  }
  delete m_mixer;
}

CZL_SoundLib* CZL_AudioManager::CreateSoundLib(const char* fileName, bool bReportMissing, bool bDontLoad) {
  if (g_bAudioDisabled || fileName == nullptr) return nullptr;
  constexpr int kPathSize = 260;
  if (std::strlen(fileName) >= static_cast<size_t>(kPathSize)) {
    SoundCheck(true, "CZL_AudioManager::CreateSoundLib", "too long name");
    return nullptr;
  }
  char name[kPathSize] = {};
  std::snprintf(name, sizeof name, "%s", fileName);
  // "Sfx\Cars.xwb" becomes "Sfx\Cars.xml", so both spellings lead to the same shared library. A
  // name of three characters or fewer is used as it stands.
  if (std::strlen(name) > 3) {
    char drive[kPathSize] = {}, folder[kPathSize] = {}, file[kPathSize] = {}, extension[kPathSize] = {};
    SplitPath(fileName, drive, kPathSize, folder, kPathSize, file, kPathSize, extension, kPathSize);
    MakePath(name, kPathSize, drive, folder, file, ".xml");
  }
  if (CZL_SoundLib* shared = GetSoundLibByName(name)) {
    // Each successful call needs its own DestroySoundLib, also when it returned a shared library.
    ++m_soundLibRefs[shared->GetSlot()];
    return shared;
  }
  if (m_soundLibCount >= kMaxSoundLibs) return nullptr;
  int slot = 0;
  while (slot < kMaxSoundLibs && m_soundLibs[slot] != nullptr) ++slot;
  if (slot == kMaxSoundLibs) {
    SoundCheck(true, "CZL_AudioManager::CreateSoundLib", "Error: ouf of SoundLib slots");
    return nullptr;
  }
  CZL_SoundLib* lib = new CZL_SoundLib(slot);
  m_soundLibs[slot] = lib;
  // Slot, reference and count are set before the load because a failed load is undone by
  // DestroySoundLib, which looks for the library in its slot and takes the reference from 1 to 0.
  m_soundLibRefs[slot] = 1;
  ++m_soundLibCount;
  if (!bDontLoad && !lib->LibFileLoad(name, bReportMissing)) {
    DestroySoundLib(lib);
    return nullptr;
  }
  return lib;
}

// GetSlot is called on the pointer, so it must still be a living library. With two references the
// first call only counts down to 1; the second deletes.
void CZL_AudioManager::DestroySoundLib(CZL_SoundLib* soundLib) {
  if (g_bAudioDisabled || soundLib == nullptr) return;
  const int slot = soundLib->GetSlot();
  if (slot < 0 || slot >= kMaxSoundLibs || m_soundLibs[slot] != soundLib) {
    SoundCheck(true, "CZL_AudioManager::DestroySoundLib", "null sound lib");
    return;
  }
  if (--m_soundLibRefs[slot] > 0) return;
  delete soundLib;
  m_soundLibs[slot] = nullptr;
  m_soundLibRefs[slot] = 0;
  --m_soundLibCount;
}

CZL_SoundLib* CZL_AudioManager::GetSoundLibByName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (CZL_SoundLib* lib : m_soundLibs)
    if (lib != nullptr && lib->GetName() != nullptr && strcasecmp(lib->GetName(), name) == 0) return lib;
  return nullptr;
}

KIV::SListener* CZL_AudioManager::GetListener() const {
  KIV::CAudioDevice* device = GetSoundDevice();
  return device != nullptr ? &device->GetListener() : nullptr;
}

// The player belongs to the manager; callers give it up with ReleaseStreamPlayer and do not delete
// it.
CZL_StreamPlayer* CZL_AudioManager::CreateStreamPlayers(const char* albumFile) {
  if (g_bAudioDisabled || m_streamPlayerCount >= kMaxStreamPlayers) return nullptr;
  int slot = 0;
  while (slot < kMaxStreamPlayers && m_streamPlayers[slot] != nullptr) ++slot;
  if (slot == kMaxStreamPlayers) return nullptr;
  CZL_StreamPlayer* player = new CZL_StreamPlayer(slot);
  // The player is kept whatever the album's load gives.
  if (albumFile != nullptr) player->LoadAlbum(albumFile, true);
  m_streamPlayers[slot] = player;
  ++m_streamPlayerCount;
  return player;
}

CZL_StreamPlayer* CZL_AudioManager::GetAlbum(int index) const {
  SoundCheck(index > kMaxStreamPlayers, "CZL_AudioManager::GetAlbum", "not so many albums");
  return index >= 0 && index < kMaxStreamPlayers ? m_streamPlayers[index] : nullptr;
}

// Only a mark is set, so the pointer stays valid and the slot stays taken and counted until
// Update. Marking a player twice has no further effect.
void CZL_AudioManager::ReleaseStreamPlayer(CZL_StreamPlayer* player) {
  if (player == nullptr) return;
  const int slot = player->GetSlot();
  if (slot >= 0 && slot < kMaxStreamPlayers && m_streamPlayers[slot] == player) m_releaseMarks[slot] = player;
}

// Once a jukebox exists, fileName is ignored. It is kept even when its file does not load, so the
// load is not tried again.
CZL_JukeBox* CZL_AudioManager::LoadJukeBox(const char* fileName) {
  if (m_pJukeBox != nullptr) return m_pJukeBox;
  m_pJukeBox = new CZL_JukeBox();
  m_pJukeBox->Load(fileName, false);
  return m_pJukeBox;
}

// Marked players are deleted before the update of their slot, so they get no further time. A
// negative time counts as 0; cast directly, -5 would become 4294967291 ms.
void CZL_AudioManager::Update(int elapsedMs) {
  // The mixer has no update of its own.
  const KIV::uint32 ms = elapsedMs > 0 ? static_cast<KIV::uint32>(elapsedMs) : 0u;
  for (int slot = 0; slot < kMaxStreamPlayers; ++slot) {
    if (m_releaseMarks[slot] != nullptr) {
      delete m_streamPlayers[slot];
      m_streamPlayers[slot] = nullptr;
      m_releaseMarks[slot] = nullptr;
      --m_streamPlayerCount;
    }
    if (m_streamPlayers[slot] != nullptr) m_streamPlayers[slot]->Update(ms);
  }
}

/*
 * Keeps menu sound libraries in reference-counted slots and carries voices that outlive the movie
 * that started them. LoadLibrary fills a slot through the audio manager, and FindSound and
 * IsLoadedTemplate then search the slots in use. Voices come in through HandOver, are advanced by
 * Update and are released there once silent. A slot counts as in use while it holds a library and
 * its count is above zero.
 */
#include "movieplayer/sound/ZL_ZPlayerSndMng.h"

#include <cstring>

#include "genericlib/TextHelpers.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "xmllib/ZL_XmlDoc.h"

CZL_ZPlayerSndMng::~CZL_ZPlayerSndMng() { UnloadAll(); }

void CZL_ZPlayerSndMng::UnloadAll() {
  // The voices go back to their templates before the libraries that own the templates go.
  for (CZL_Sound*& voice : m_handOver) {
    if (voice == nullptr) continue;
    voice->Stop();
    voice->Release();
    // Clearing the slot lets a second call, such as the destructor's after an explicit unload,
    // find nothing to release.
    voice = nullptr;
  }
  UnloadLibraries();
}

CZL_SoundLib* CZL_ZPlayerSndMng::LoadLibrary(const char* name, int flags) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  // A name already loaded shares its slot: loading it twice leaves one library with a count of 2,
  // and the flags of the second call are ignored.
  const int loaded = FindLoadedLibrary(name);
  if (loaded >= 0) {
    ++m_libraries[static_cast<size_t>(loaded)].references;
    return m_libraries[static_cast<size_t>(loaded)].library;
  }
  SLibrarySlot* slot = nullptr;
  for (SLibrarySlot& candidate : m_libraries) {
    // A slot is free without a library or with a count of zero; in the latter case the old library
    // is destroyed below before its pointer is overwritten.
    if (candidate.library == nullptr || candidate.references == 0) {
      slot = &candidate;
      break;
    }
  }
  if (slot == nullptr) {
    ZPlayerSoundLog().Error("Not free space to instantiate another sound library! (%s)", name);
    return nullptr;
  }
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  if (slot->library != nullptr && audio != nullptr) audio->DestroySoundLib(slot->library);
  slot->library = audio != nullptr ? audio->CreateSoundLib(name, flags != 0, false) : nullptr;
  slot->references = 1;
  if (slot->library == nullptr) {
    // Back to zero, so the slot counts as free and a later call can try again.
    slot->references = 0;
    ZPlayerSoundLog().Error("Unable to create sound lib for menu: %s", name);
    return nullptr;
  }
  return slot->library;
}

// The counts are not consulted: pointers obtained from LoadLibrary must not be used afterwards,
// however many references were taken.
void CZL_ZPlayerSndMng::UnloadLibraries() {
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  for (SLibrarySlot& slot : m_libraries) {
    if (slot.library != nullptr && audio != nullptr) audio->DestroySoundLib(slot.library);
    slot.library = nullptr;
    slot.references = 0;
  }
}

// Compares case-sensitively with the name the library itself reports; a null name or an unused
// slot cannot match.
int CZL_ZPlayerSndMng::FindLoadedLibrary(const char* name) const {
  if (name == nullptr) return -1;
  for (int i = 0; i < kLibrarySlots; ++i) {
    const SLibrarySlot& slot = m_libraries[static_cast<size_t>(i)];
    if (slot.library == nullptr || slot.references <= 0) continue;
    const char* own = slot.library->GetName();
    if (own != nullptr && std::strcmp(own, name) == 0) return i;
  }
  return -1;
}

CZL_SoundTemplate* CZL_ZPlayerSndMng::FindSound(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const SLibrarySlot& slot : m_libraries) {
    if (slot.library == nullptr || slot.references <= 0) continue;
    if (CZL_SoundTemplate* sound = slot.library->GetTemplateByName(name, nullptr)) return sound;
  }
  return nullptr;
}

// Compares addresses with each wave of the loaded libraries, without reading through the pointer
// passed in.
bool CZL_ZPlayerSndMng::IsLoadedTemplate(const CZL_SoundTemplate* sound) const {
  if (sound == nullptr) return false;
  for (const SLibrarySlot& slot : m_libraries) {
    if (slot.library == nullptr || slot.references <= 0) continue;
    for (int i = 0; i < slot.library->GetWaveCount(); ++i) {
      if (slot.library->GetSoundTemplate(i) == sound) return true;
    }
  }
  return false;
}

bool CZL_ZPlayerSndMng::LoadFileList(const char* fileName) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  // A null manager, a null file name and a failed open all end as a null doc, so the check below
  // covers them together.
  CZL_XmlDoc* doc = manager != nullptr && fileName != nullptr ? manager->OpenDocument(fileName, true) : nullptr;
  if (doc == nullptr || !manager->ReadOrWrite(doc, false) || doc->GetRoot() == nullptr) {
    ZPlayerSoundLog().Error("Unable to load the file list of dictionary sound: %s", fileName != nullptr ? fileName : "(null)");
    if (doc != nullptr) manager->Close(doc);
    return false;
  }
  CZL_XmlElement* root = doc->GetRoot();
  char tag[64];
  const char16_t* rootName = root->GetNameW();
  // A wrong root name only earns a warning; the children are read all the same.
  if (rootName == nullptr || WStrToMultiByte(rootName, tag, sizeof tag) < 0 || std::strcmp(tag, "DictionaryList") != 0) {
    ZPlayerSoundLog().Warning("The file isn't a list of sound library! (%s)", fileName);
  }
  std::vector<std::string> names;
  for (CZL_XmlElement* child = root->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    const char16_t* value = child->GetAttributeW(u"name");
    char name[1024];
    // A missing or unconvertible attribute becomes an empty name that still takes an entry, so the
    // list has one entry per child element.
    if (value == nullptr || WStrToMultiByte(value, name, sizeof name) < 0) name[0] = '\0';
    names.emplace_back(name);
  }
  if (names.empty()) ZPlayerSoundLog().Warning("No sound library defined... (%s)", fileName);
  // A file without entries still succeeds and replaces the earlier names with an empty list.
  m_fileList = std::move(names);
  manager->Close(doc);
  return true;
}

// On true the voice belongs to this class, which releases it; on false it stays with the caller,
// and StopSounds then releases it itself.
bool CZL_ZPlayerSndMng::HandOver(CZL_Sound* voice) {
  if (voice == nullptr) return false;
  for (CZL_Sound*& slot : m_handOver) {
    if (slot == nullptr) {
      slot = voice;
      return true;
    }
  }
  return false;
}

void CZL_ZPlayerSndMng::Update(float seconds) {
  // Whole milliseconds with the fraction cut off: 1/30 s gives 33. Negative time becomes 0, since
  // converting a negative float to unsigned is undefined.
  const KIV::uint32 ms = seconds > 0.0f ? static_cast<KIV::uint32>(seconds * 1000.0f) : 0;
  for (CZL_Sound*& voice : m_handOver) {
    if (voice == nullptr) continue;
    voice->Update(ms, false);
    // Asked after the update, so a voice found to have ended in this step gives its slot back at
    // once.
    if (!voice->IsPlaying()) {
      voice->Release();
      voice = nullptr;
    }
  }
}

// Indexes outside 0 to 4 give null, like an empty slot. The manager keeps ownership, and a later
// Update may release the voice.
CZL_Sound* CZL_ZPlayerSndMng::GetHandOver(int slot) const {
  return slot >= 0 && slot < kHandOverSlots ? m_handOver[static_cast<size_t>(slot)] : nullptr;
}

int CZL_ZPlayerSndMng::CountHandedOver() const {
  int n = 0;
  for (CZL_Sound* voice : m_handOver) n += voice != nullptr ? 1 : 0;
  return n;
}

// An index out of range reads as 0, the same as a free slot.
int CZL_ZPlayerSndMng::GetLibraryReferences(int slot) const {
  return slot >= 0 && slot < kLibrarySlots ? m_libraries[static_cast<size_t>(slot)].references : 0;
}

CZL_SoundLib* CZL_ZPlayerSndMng::GetLibrary(int slot) const {
  return slot >= 0 && slot < kLibrarySlots ? m_libraries[static_cast<size_t>(slot)].library : nullptr;
}

/*
 * Keeps the sound libraries loaded by name, plays sounds from them and passes race and command
 * settings to the sound manager. Loading records a library under its name id, with an alias if one
 * is given; finding, playing and unloading first turn an alias into that name through Resolve. The
 * audio manager creates and destroys the libraries, while this module holds the pointers and
 * decides when they go. Both managers are looked up at each use, because either may be absent.
 */
#include "modules/audio/GameAudioModule.h"

#include <algorithm>

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/records/KitRecords.h"
#include "kiv/core/LogContext.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"

const ClassID GameAudioModule::s_ClassID("GameAudioModule", &IGameAudioModule::s_ClassID);

namespace {
const KIV::LogContext& GameAudioLog() {
  static const KIV::LogContext log("/GAME/MODULES/GAME_AUDIO");
  return log;
}

// The template's sound, once from its start.
bool PlayTemplate(CZL_SoundTemplate* sound) {
  if (sound == nullptr) return false;
  // The template's first sound is used again when there is one, so repeated plays do not pile up
  // new sounds.
  CZL_Sound* played = sound->GetSoundCount() > 0 ? sound->GetSound(0) : sound->CreateSound();
  if (played == nullptr) return false;
  played->SetLooping(false);
  // Stopped first so that a sound still playing starts over.
  played->Stop();
  played->Play();
  return true;
}
}  // namespace

GameAudioModule::~GameAudioModule() { UnloadAll(); }

// Can be called more than once: the lists are emptied, so a later call, such as the destructor's,
// destroys nothing twice.
void GameAudioModule::UnloadAll() {
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  // Without the manager its libraries went with it.
  if (audio != nullptr) {
    for (const Library& entry : m_Libraries) audio->DestroySoundLib(entry.library);
  }
  m_Libraries.clear();
  m_Aliases.clear();
}

void GameAudioModule::BuildVehicleSoundMap() {
  std::vector<CZL_SoundManager::ScriptBinding> bindings;
  bindings.reserve(kVehicleScriptsCapacity);
  const int count = DB::GetGameEntityVehicleCount();
  for (int i = 0; i < count; ++i) {
    const DB::GameEntityVehicle* vehicle = DB::GetGameEntityVehicleAt(static_cast<KIV::uint32>(i));
    const DB::AudioKit* kit = vehicle != nullptr ? DB::FindAudioKit(vehicle->m_AudioKit) : nullptr;
    // Vehicles without an audio kit are left out, so fewer bindings than vehicles may result.
    if (kit == nullptr) continue;
    // The binding carries a bare pointer into the kit's string, so the kit record must stay
    // unchanged at least until SetScriptBindings returns.
    bindings.push_back({vehicle->m_Key, kit->m_ScriptSoundFile.c_str()});
  }
  CZL_SoundManager* sounds = CZL_SoundManager::FindInstance();
  if (sounds == nullptr) return;
  sounds->SetScriptBindings(bindings.data(), static_cast<int>(bindings.size()));
  GameAudioLog().Info("race set-up: %d vehicle sound scripts bound", static_cast<int>(bindings.size()));
}

void GameAudioModule::ClearVehicleSoundMap() {
  if (CZL_SoundManager* sounds = CZL_SoundManager::FindInstance()) sounds->ClearScriptBindings();
}

// One step only: the name found is not looked up again as an alias. If an alias was recorded
// twice, the earlier entry wins.
CObjectId GameAudioModule::Resolve(const CObjectId& id) const {
  for (const Alias& alias : m_Aliases) {
    if (alias.alias == id) return alias.name;
  }
  return id;
}

CZL_SoundLib* GameAudioModule::FindSoundLib(const CObjectId& id) {
  const CObjectId name = Resolve(id);
  for (const Library& entry : m_Libraries) {
    if (entry.name == name) return entry.library;
  }
  return nullptr;
}

CZL_SoundLib* GameAudioModule::FindSoundLibByName(const char* name) {
  return FindSoundLib(CObjectId(name != nullptr ? name : ""));
}

bool GameAudioModule::LoadSoundLib(const char* name, const CObjectId& alias) {
  if (name == nullptr) return false;
  const CObjectId id(name);
  for (const Library& entry : m_Libraries) {
    // Loading a loaded name again succeeds without a second copy. Loads are not counted, so a
    // single unload removes the library however often it was asked for.
    if (entry.name == id) return true;
  }
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  CZL_SoundLib* library = audio != nullptr ? audio->CreateSoundLib(name, true, false) : nullptr;
  if (library == nullptr) {
    GameAudioLog().Warning("the sound library \"%s\" could not be loaded", name);
    return false;
  }
  // Recorded only after creation has succeeded, so the lists hold no null library and no alias of
  // a failed load.
  m_Libraries.push_back({id, library});
  if (!alias.IsEmpty()) m_Aliases.push_back({alias, id});
  return true;
}

void GameAudioModule::UnloadSoundLib(const CObjectId& id) {
  const CObjectId name = Resolve(id);
  const auto found =
      std::find_if(m_Libraries.begin(), m_Libraries.end(), [&](const Library& entry) { return entry.name == name; });
  if (found == m_Libraries.end()) return;
  // The pointer is copied out first, because erasing the entry makes the iterator invalid. The
  // entry goes before the library is destroyed, so the list never holds a dead pointer.
  CZL_SoundLib* library = found->library;
  m_Libraries.erase(found);
  if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) audio->DestroySoundLib(library);
  m_Aliases.erase(
      std::remove_if(m_Aliases.begin(), m_Aliases.end(), [&](const Alias& alias) { return alias.alias == id; }),
      m_Aliases.end());
}

void GameAudioModule::UnloadSoundLibByName(const char* name) { UnloadSoundLib(CObjectId(name != nullptr ? name : "")); }

bool GameAudioModule::PlaySoundAt(const CObjectId& library, int index) {
  CZL_SoundLib* found = FindSoundLib(library);
  // An unknown library gives false, and so does a template that is null or yields no sound.
  return found != nullptr && PlayTemplate(found->GetSoundTemplate(index));
}

bool GameAudioModule::PlaySoundNamed(const CObjectId& library, const CObjectId& soundName) {
  CZL_SoundLib* found = FindSoundLib(library);
  if (found == nullptr) return false;
  bool played = false;
  // The search does not stop at a match: every template of that name is started, and the result is
  // that of the last one.
  for (int i = 0; i < found->GetWaveCount(); ++i) {
    CZL_SoundTemplate* sound = found->GetSoundTemplate(i);
    if (sound != nullptr && sound->GetNameId() == soundName) played = PlayTemplate(sound);
  }
  return played;
}

bool GameAudioModule::HandleAudioCommand(const CObjectId& command) {
  CZL_SoundManager* sounds = CZL_SoundManager::FindInstance();
  struct Command {
    const char* name;
    bool engine;
    bool on;
  };
  // Each command names a sound group and its new state: "DISABLE_ENGINE_SOUNDS" has engine true
  // and on false, so it ends in EnableEngineSounds(false).
  static const Command kCommands[] = {{"ENABLE_ENGINE_SOUNDS", true, true},
                                      {"DISABLE_ENGINE_SOUNDS", true, false},
                                      {"ENABLE_GAME_SOUNDS", false, true},
                                      {"DISABLE_GAME_SOUNDS", false, false}};
  for (const Command& c : kCommands) {
    if (command != CObjectId(c.name)) continue;
    if (sounds != nullptr) {
      if (c.engine) {
        sounds->EnableEngineSounds(c.on);
      } else {
        sounds->EnableGameSounds(c.on);
      }
    }
    // True means the command was recognised; it is returned even when no sound manager was there
    // to carry it out.
    return true;
  }
  return false;
}

#include "modules/audio/GameAudioModule.h"

#include "sound/game/ZL_SoundManager.h"

const ClassID GameAudioModule::s_ClassID("GameAudioModule", &IGameAudioModule::s_ClassID);

bool GameAudioModule::HandleAudioCommand(const CObjectId& command) {
  CZL_SoundManager* sounds = CZL_SoundManager::FindInstance();
  struct Command {
    const char* name;
    bool engine;
    bool on;
  };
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
    return true;
  }
  return false;
}

#pragma once
// GameAudioModule: the sound libraries that menus and game modes load by name (each with an optional
// alias), sounds played from them, the vehicles' sound scripts of a race, and the game and engine
// sound groups switched on command. It lives with the init-phase controller for the whole program.
#include <vector>

#include "modules/ModuleInterfaces.h"

class GameAudioModule : public IGameAudioModule {
 public:
  static const ClassID s_ClassID;  // "GameAudioModule", parent "IGameAudioModule"
  // The room the vehicles' sound scripts are first given (every vehicle with a script is bound).
  static constexpr int kVehicleScriptsCapacity = 35;

  GameAudioModule() = default;
  ~GameAudioModule() override;
  GameAudioModule(const GameAudioModule&) = delete;
  GameAudioModule& operator=(const GameAudioModule&) = delete;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void BuildVehicleSoundMap() override;
  void ClearVehicleSoundMap() override;
  CZL_SoundLib* FindSoundLib(const CObjectId& id) override;
  CZL_SoundLib* FindSoundLibByName(const char* name) override;
  bool LoadSoundLib(const char* name, const CObjectId& alias) override;
  void UnloadSoundLib(const CObjectId& id) override;
  void UnloadSoundLibByName(const char* name) override;
  bool PlaySoundAt(const CObjectId& library, int index) override;
  bool PlaySoundNamed(const CObjectId& library, const CObjectId& soundName) override;
  bool HandleAudioCommand(const CObjectId& command) override;

  int GetSoundLibCount() const { return static_cast<int>(m_Libraries.size()); }
  int GetAliasCount() const { return static_cast<int>(m_Aliases.size()); }
  // Every library back to the audio manager (the program's end, or before the manager goes).
  void UnloadAll();

 private:
  struct Library {
    CObjectId name;
    CZL_SoundLib* library;
  };
  struct Alias {
    CObjectId alias;
    CObjectId name;
  };
  // The name id an alias stands for; the id itself otherwise.
  CObjectId Resolve(const CObjectId& id) const;

  std::vector<Library> m_Libraries;
  std::vector<Alias> m_Aliases;
};

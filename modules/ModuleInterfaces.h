#pragma once
// The interfaces of the game modules: each service a macro controller owns is found along the chain
// of controllers by the class identifier of its interface (FindModuleOf<IOptionsModule>(handler)),
// never by its implementation. Every interface derives IModule and its identifier has IModule's as
// parent. The operations of an interface join it with the module that implements it; until then an
// interface only names the service, and a lookup of it finds nothing.
//
// Interfaces that already have their operations live with them: IMenuCheatModule
// (modules/MenuCheatModule.h), IInviteModule and IOnlineSaveSupport (modules/OnlineSaveModules.h),
// ISaveSystemModule (savesystem/module/SaveSystemModule.h), IDataRegistryModule and IDataQueryModule
// (genericlib/modules).
#include "genericlib/modules/IModule.h"

// ---- options, race options, set-up and photo presets

class IOptionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOptionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IRaceOptionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IRaceOptionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IDefaultGlobalVehicleSettingsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IDefaultGlobalVehicleSettingsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IVehicleBoxSettingsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IVehicleBoxSettingsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IDynamicPhotoAfxPresetModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IDynamicPhotoAfxPresetModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- the player's choices and selections

class IPlayerChoices : public IModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerChoices", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IUIPlayerSelectionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IUIPlayerSelectionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IOnlinePlayerChoices : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlinePlayerChoices", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IPlayerCustomDataModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerCustomDataModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- the player's profile and profile changes

class IMyZEProfile : public IModule {
 public:
  static const ClassID s_ClassID;  // "IMyZEProfile", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IProfileChangeModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IProfileChangeModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IPlayerProfileModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerProfileModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- replays, highlights and rewind

class IReplayModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IReplayModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IHighlightsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IHighlightsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IRewindModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IRewindModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- results, statistics and records

class IResultsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IResultsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IInRaceResults : public IModule {
 public:
  static const ClassID s_ClassID;  // "IInRaceResults", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IGameStatsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IGameStatsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IPlayerStatsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IPlayerStatsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class ITimeAttackResultsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ITimeAttackResultsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IRecordsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IRecordsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

namespace SaveGame {
class BaseSaveHeader;
}

// ---- the current save header of the game modes

class ISaveHeaderModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ISaveHeaderModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Also clears the loadable flag.
  virtual void SetHeader(SaveGame::BaseSaveHeader* header) = 0;
  virtual void SetLoadable(bool loadable) = 0;
  virtual bool IsLoadable() = 0;
  virtual SaveGame::BaseSaveHeader* GetHeader() = 0;
};

// ---- voice-over, game audio, cut scenes and music

class IVoiceOver : public IModule {
 public:
  static const ClassID s_ClassID;  // "IVoiceOver", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IVoiceOverNameResolverModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IVoiceOverNameResolverModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IGameAudioModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IGameAudioModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class ICutSceneModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ICutSceneModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IMusicGame : public IModule {
 public:
  static const ClassID s_ClassID;  // "IMusicGame", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- error reporting

class IErrorModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IErrorModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- weather, damage, time and session skipping, show room, challenges, real events, queries and event conversion

class IWeatherConditionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IWeatherConditionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IBikeDamageModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IBikeDamageModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class ISkipTimeModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ISkipTimeModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class ISkipSessionsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ISkipSessionsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IShowRoomModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IShowRoomModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IChallengesModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IChallengesModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IRealEventsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IRealEventsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IQueryModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IQueryModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IEventConverterModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IEventConverterModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- 3D resources and the menu resource preload

// Told when an asynchronous load or unload of the race's resources ends (possibly on the module's
// loading worker): status 0 is success.
class IResources3dCallback {
 public:
  virtual ~IResources3dCallback() = default;
  virtual void OnResourcesDone(int status) = 0;
};

class IResources3dModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IResources3dModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The race flow's use of the module.
  virtual void LoadRaceAsync(IResources3dCallback* callback) = 0;
  // Creates the race data from the loaded resources and starts the race construction.
  virtual void CreateRaceData() = 0;
  // The race construction is done.
  virtual bool IsRaceReady() = 0;
  virtual bool IsIdle() = 0;
  virtual bool HasRaceResources() = 0;
  virtual void UnloadRaceAsync(IResources3dCallback* callback) = 0;
  // The menu keeps its 3D resources (true) or lets them go while the next session loads (false).
  virtual void SetMenuResources(bool keep) = 0;
};

class IMenuResourcesPreload : public IModule {
 public:
  static const ClassID s_ClassID;  // "IMenuResourcesPreload", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- the career news

class ITextNewsManagerModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ITextNewsManagerModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- view configuration, the Lua scripts and the downloaded-content list

class IViewConfiguratorModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IViewConfiguratorModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class ILuaModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ILuaModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IDLCInfoModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IDLCInfoModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

// ---- online play, login and participants

class IOnlineModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IOnlineModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class ILoginModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ILoginModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

class IParticipantsModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "IParticipantsModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }
};

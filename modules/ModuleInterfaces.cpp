/*
 * Defines the class identifiers under which the game's module interfaces are found, plus the one
 * interface method that has a shared body here. Each identifier is built from a name and the
 * address of IModule's identifier as its parent. The typed FindModuleOf passes an interface's
 * identifier to the handler and casts the result to that interface, so a module has to be
 * registered under the identifier of an interface it really implements. ApplySetUp converts a
 * database set-up into a plain list and leaves the real work to the virtual ApplySettings.
 */
#include "modules/ModuleInterfaces.h"

#include "db/records/RiderRecords.h"

// A static member declared in the header needs exactly one definition in the program, so a new
// interface needs its line here too; without it, code that uses the identifier fails to link.
const ClassID IOptionsModule::s_ClassID("IOptionsModule", &IModule::s_ClassID);
const ClassID IRaceOptionsModule::s_ClassID("IRaceOptionsModule", &IModule::s_ClassID);
const ClassID IDefaultGlobalVehicleSettingsModule::s_ClassID("IDefaultGlobalVehicleSettingsModule", &IModule::s_ClassID);
const ClassID IVehicleBoxSettingsModule::s_ClassID("IVehicleBoxSettingsModule", &IModule::s_ClassID);
const ClassID IDynamicPhotoAfxPresetModule::s_ClassID("IDynamicPhotoAfxPresetModule", &IModule::s_ClassID);
const ClassID IPlayerChoices::s_ClassID("IPlayerChoices", &IModule::s_ClassID);
const ClassID IUIPlayerSelectionsModule::s_ClassID("IUIPlayerSelectionsModule", &IModule::s_ClassID);
const ClassID IOnlinePlayerChoices::s_ClassID("IOnlinePlayerChoices", &IModule::s_ClassID);
const ClassID IPlayerCustomDataModule::s_ClassID("IPlayerCustomDataModule", &IModule::s_ClassID);
// The unlock and experience cheats of the menu reach the profile through this identifier.
const ClassID IMyZEProfile::s_ClassID("IMyZEProfile", &IModule::s_ClassID);
const ClassID IProfileChangeModule::s_ClassID("IProfileChangeModule", &IModule::s_ClassID);
const ClassID IPlayerProfileModule::s_ClassID("IPlayerProfileModule", &IModule::s_ClassID);
const ClassID IReplayModule::s_ClassID("IReplayModule", &IModule::s_ClassID);
const ClassID IHighlightsModule::s_ClassID("IHighlightsModule", &IModule::s_ClassID);
const ClassID IRewindModule::s_ClassID("IRewindModule", &IModule::s_ClassID);
const ClassID IResultsModule::s_ClassID("IResultsModule", &IModule::s_ClassID);
const ClassID IInRaceResults::s_ClassID("IInRaceResults", &IModule::s_ClassID);
// The raced-distance cheat looks this one up, then still checks the statistics container, which
// may be null even when the module is found.
const ClassID IGameStatsModule::s_ClassID("IGameStatsModule", &IModule::s_ClassID);
const ClassID IPlayerStatsModule::s_ClassID("IPlayerStatsModule", &IModule::s_ClassID);
const ClassID ITimeAttackResultsModule::s_ClassID("ITimeAttackResultsModule", &IModule::s_ClassID);
const ClassID IRecordsModule::s_ClassID("IRecordsModule", &IModule::s_ClassID);
const ClassID ISaveHeaderModule::s_ClassID("ISaveHeaderModule", &IModule::s_ClassID);
const ClassID IVoiceOver::s_ClassID("IVoiceOver", &IModule::s_ClassID);
const ClassID IVoiceOverNameResolverModule::s_ClassID("IVoiceOverNameResolverModule", &IModule::s_ClassID);
const ClassID IGameAudioModule::s_ClassID("IGameAudioModule", &IModule::s_ClassID);
const ClassID ICutSceneModule::s_ClassID("ICutSceneModule", &IModule::s_ClassID);
const ClassID IMusicGame::s_ClassID("IMusicGame", &IModule::s_ClassID);
const ClassID IErrorModule::s_ClassID("IErrorModule", &IModule::s_ClassID);
const ClassID IWeatherConditionsModule::s_ClassID("IWeatherConditionsModule", &IModule::s_ClassID);
const ClassID IBikeDamageModule::s_ClassID("IBikeDamageModule", &IModule::s_ClassID);
const ClassID ISkipTimeModule::s_ClassID("ISkipTimeModule", &IModule::s_ClassID);
const ClassID ILeaveBoxDispatcher::s_ClassID("ILeaveBoxDispatcher", &IModule::s_ClassID);
const ClassID ISkipSessionsModule::s_ClassID("ISkipSessionsModule", &IModule::s_ClassID);
const ClassID IShowRoomModule::s_ClassID("IShowRoomModule", &IModule::s_ClassID);
const ClassID IChallengesModule::s_ClassID("IChallengesModule", &IModule::s_ClassID);
// The interface adds no operations of its own, so finding it tells a caller only that such a
// module is registered.
const ClassID IMarketPlaceModule::s_ClassID("IMarketPlaceModule", &IModule::s_ClassID);
const ClassID ISoundProviderConfig::s_ClassID("ISoundProviderConfig", &IModule::s_ClassID);
const ClassID IGameModeRaceBehaviourModule::s_ClassID("IGameModeRaceBehaviourModule", &IModule::s_ClassID);
const ClassID IRealEventsModule::s_ClassID("IRealEventsModule", &IModule::s_ClassID);
const ClassID IQueryModule::s_ClassID("IQueryModule", &IModule::s_ClassID);
const ClassID IEventConverterModule::s_ClassID("IEventConverterModule", &IModule::s_ClassID);
const ClassID IResources3dModule::s_ClassID("IResources3dModule", &IModule::s_ClassID);
const ClassID IMenuResourcesPreload::s_ClassID("IMenuResourcesPreload", &IModule::s_ClassID);
const ClassID ITextNewsManagerModule::s_ClassID("ITextNewsManagerModule", &IModule::s_ClassID);
const ClassID IViewConfiguratorModule::s_ClassID("IViewConfiguratorModule", &IModule::s_ClassID);
const ClassID ILuaModule::s_ClassID("ILuaModule", &IModule::s_ClassID);
const ClassID IDLCInfoModule::s_ClassID("IDLCInfoModule", &IModule::s_ClassID);
const ClassID IOnlineModule::s_ClassID("IOnlineModule", &IModule::s_ClassID);
const ClassID IOnlineLobbyModule::s_ClassID("IOnlineLobbyModule", &IModule::s_ClassID);
const ClassID IOnlineOverlayModule::s_ClassID("IOnlineOverlayModuleModule", &IModule::s_ClassID);
const ClassID IOnlineBoxModule::s_ClassID("IOnlineBoxModule", &IModule::s_ClassID);
const ClassID IOnlineSprintSeasonModule::s_ClassID("IOnlineSprintSeasonModule", &IModule::s_ClassID);
const ClassID IRaceEventModule::s_ClassID("IRaceEventModule", &IModule::s_ClassID);
// This interface derives from IObject as well as IModule. The static_cast in the typed
// FindModuleOf starts from IModule and adjusts the pointer as needed; a pointer to the IObject
// part may hold a different address and must not be reinterpreted as the module.
const ClassID IOnlineMatchParamsModule::s_ClassID("IOnlineMatchParamsModule", &IModule::s_ClassID);
const ClassID IParticipantsModule::s_ClassID("IParticipantsModule", &IModule::s_ClassID);
// Apart from SetMode, the interface's own operations have default bodies that do nothing or answer
// false, 0 or a cleared camera state, so a module that overrides only SetMode is complete.
const ClassID IFreeCameraModule::s_ClassID("IFreeCameraModule", &IModule::s_ClassID);

// Not virtual: implementations share this conversion and supply only ApplySettings. The player
// index is passed on unchanged, without a range check here.
void IVehicleBoxSettingsModule::ApplySetUp(const DB::IIdealSettings* setUp, int playerIndex) {
  // A null set-up returns before ApplySettings is reached. An empty one does not: it still leads
  // to a call, with an empty list.
  if (setUp == nullptr) return;
  BoxSettingList list;
  // Room for the full count is reserved up front, so the additions below need not grow the array.
  // It is an upper bound, because missing pairs are left out.
  list.Reserve(static_cast<int>(setUp->GetCount()));
  for (KIV::uint32 i = 0; i < setUp->GetCount(); ++i) {
    // Null pairs are skipped and the rest keep their order: with a count of 3 and the second pair
    // null, the list ends up with the first and third, two entries in all.
    if (const DB::IIdealSettingPair* pair = setUp->GetAt(i)) list.PushBack({pair->GetId(), pair->GetValue()});
  }
  // The list is local to this call, so an implementation must copy whatever it wants to keep and
  // not hold on to the pointer.
  ApplySettings(&list, playerIndex);
  // Has to follow ApplySettings, which reads the entries released here.
  list.Free();
}

#pragma once
// CMainMenuMacroController: the controller of the main menu, created by the director's "MainMenu"
// state on its first entry and kept while the game runs (a profile change rebuilds it). It owns the
// player's saved profile (GameData::MainMenuConfig, from the options record CVEKSettings) and the
// modules every game mode finds through the chain; its menu machine runs the start page, the
// first-boot set-up, the options and the choice of a game mode.
//
// The labels its menu machine leaves with come to HandleMenuLabel:
//   "AFTER_START_PAGE"      "GoToMainMenu" once the first-boot set-up was done, else "GoToFirstBootInit"
//   "FIRST_TIME_CHECK"      parameter "IsFirstTime" := not done yet; done := set; "AfterFirstTimeCheck"
//   "SELECT_ENTER_FLOW"     later runs count the entry and go to "GoToCheckInvite"; the first run
//                           chooses the online mode 101 and marks the set-up done (answer false)
//   "OPTIONS_EXIT"          "SAVE_GoToSaveOptions" when options, race options or the game progression
//                           changed, else "GoToMainMenu" (answer false)
//   "GAMEPROGRESSION_SAVE"  progression-changed byte := 0; "GAMEPROGRESSION_SAVED"
//   "APPLY_LOADED_OPTIONS"  "OPTIONS_APPLIED"
// Every label also becomes the exit transition (the base behaviour).
#include <span>

#include "flow/macro/MacroController.h"
#include "kiv/core/Types.h"
#include "modules/audio/VoiceOverPlugins.h"
#include "modules/errors/ErrorContext.h"

class ErrorModule;

namespace GameData {
class MainMenuConfig;
}
namespace KIV::Metadata {
class Class;
}
namespace SaveSystem {
class MetadataTargetBinder;
}

// What the main menu needs of the profile manager (online users), until the profile manager is part
// of the game: the invited user's slot and the test of a user slot. Without one installed the
// invited-user slot counts as empty.
class IMainMenuProfileAccess {
 public:
  virtual ~IMainMenuProfileAccess() = default;
  // The slot of the invited user, or -1 when there is none.
  virtual int GetInvitedUserSlot() = 0;
  // -1 when the slot holds no usable user.
  virtual int TestUser(int slot) = 0;
};
void SetMainMenuProfileAccess(IMainMenuProfileAccess* access);

class CMainMenuMacroController : public CMacroController {
 public:
  // "CMainMenuMacroController", parent CMacroController.
  static const ClassID s_ClassID;

  // Published as "Menu.MainMenuInfo" for the menu pages.
  struct MainMenuInfo {
    KIV::uint8 m_bisOnlineMCExist = 0;
    static KIV::Metadata::Class* GetMetadata();
  };

  // One row of the login errors ("LoginErrors"): an empty message is the silent handler.
  struct LoginErrorRow {
    const char* error;
    const char* message;
  };
  // The dialog title of every login error that shows one.
  static constexpr const char* kLoginErrorTitle = "OL_DIALOG_ERROR";
  static std::span<const LoginErrorRow> GetLoginErrorTable();

  explicit CMainMenuMacroController(DynamicMetadataClass* context);
  ~CMainMenuMacroController() override;

  // The title page's pad step (no controller needed): a newly chosen pad makes the device that now
  // drives the menus' slot 0 the profile manager's active user, and its saved device comes back.
  // Without a profile manager, an engine or a chosen pad nothing changes.
  static void OnStartPadChosen();

  const ClassID& GetClassID() const override { return s_ClassID; }
  // Only the error reporting runs each frame; the chain stops here (the start-up controller below
  // has no per-frame work).
  void UpdateChain(float elapsed) override;
  bool HandleMenuLabel(const char* label, FSMText64& out) override;
  // "Options", "RaceOptions", "RaceOptionsContextSettingsSet", "PlayerChoice", "FSMParams",
  // "MyZEProfileData" and "VoiceOverData" (each a record held by pointer), then "ExitTransition".
  void DeclareExitTransitionProperty(DynamicMetadataClass* record) override;
  // Points those properties at the configuration's records and the menu machine's parameters, then
  // writes the exit transition.
  void StoreExitTransition(DynamicMetadataClass* record, IPackageDecorator* decorator) override;
  void OnInvite() override;
  void OnInviteRequest() override;
  // The hash of "CONTEXT_MENU".
  bool GetMenuContext(CObjectId& out) const override;

  GameData::MainMenuConfig* GetConfig() const { return m_pConfig; }
  const MainMenuInfo& GetMainMenuInfo() const { return m_Info; }
  KIV::uint16 GetOnlineState() const { return m_uOnlineState; }
  const ErrorContext& GetLoginErrorContext() const { return m_LoginErrors; }
  // The entries into the game-mode choice of later runs (the statistics counter until the career
  // statistics hold it).
  KIV::uint32 GetEnterFlowCount() const { return m_uEnterFlowCount; }

 private:
  // Sends the invite label when an invitation waits, else the pending-invite check.
  void ProcessInvite();
  void LogLoadedProgression() const;
  // The binder of ("GameProgression", "Body") through the save system module, or null.
  SaveSystem::MetadataTargetBinder* GetProgressionBinder();

  // Creates the module, adds it and keeps it for the destruction (in reverse order); null when it
  // could not be made.
  template <class Module, class... Args>
  Module* CreateModule(Args&&... args);
  void DestroyModules();
  // The error module, after the other modules, with the login errors and the login module.
  void CreateErrorModule();

  struct OwnedModule {
    IModule* module;
    void (*destroy)(IModule* module);
  };

  GameData::MainMenuConfig* m_pConfig = nullptr;
  // Before the modules: the error module lets go of it when it is destroyed.
  ErrorContext m_LoginErrors;
  ErrorModule* m_pErrorModule = nullptr;  // one of the modules
  KIV::CGrowableArray<OwnedModule> m_OwnedModules;
  VoiceOverPlugin::MainMenuVoiceOverPlugin m_VoiceOverPlugin;
  MainMenuInfo m_Info;
  KIV::uint16 m_uOnlineState = 0;
  KIV::uint32 m_uEnterFlowCount = 0;
};

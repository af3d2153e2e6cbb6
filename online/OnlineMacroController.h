#pragma once
// OnlineMacroController: the controller of the online menus (login, the online pages, the match
// search and creation, the choice of an online game mode). The director's online state makes it on
// its first entry; it stays alive behind the online game modes' controllers, which find its modules
// along the chain.
//
// Entry labels and what the online menu machine gets:
//   "ONLINE_MENU", "EXIT_SESSION_ERROR"   "BackMainPageLabel"
//   "EXIT_MM_ERROR"                       the online manager reset, then "ErrorMMLeave"
//   "QUICK_JOIN"                          "BackQuickJoinLabel"
//   any other                             nothing
// Every entry lifts the online-service error suppression and clears the exit transition.
//
// "ERROR_POST/Online/Service" and "ERROR_POST/Login" post "ErrorMMLeave" while no newer controller
// runs. "OnlineMacroController/Created" is raised once the controller is built.
#include "flow/macro/MacroController.h"
#include "gamedata/options/PlayerChoice.h"
#include "genericlib/IObject.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "modules/choices/DefaultPlayerChoicesModule.h"
#include "modules/OnlineMatchParamsModule.h"
#include "modules/online/OnlineOverlayModule.h"
#include "modules/online/OnlineModule.h"
#include "modules/online/OnlineSaveSupport.h"
#include "modules/errors/ErrorContext.h"
#include "online/session/TimerClockModule.h"
#include "app/content/SoundLibraryloader.h"

namespace GameData {
class Options;
class RaceOptions;
}  // namespace GameData

class OnlineMacroController : public CMacroController, public IObject {
 public:
  static const ClassID s_ClassID;  // "OnlineMacroController", parent CMacroController
  static constexpr const char* kErrorContextName = "OnlineErrorContext";
  static constexpr const char* kErrorDialog = "OL_DIALOG_ERROR";
  static constexpr const char* kMenuSounds = "Sfx/ExtraMenuSfx/ExtraMenuSfx.xml";
  // The track the online menus start on when the stored one is unknown.
  static constexpr const char* kDefaultTrack = "TRK_ALDORIA_HILLS";

  struct ErrorDialogRow {
    const char* error;
    const char* text;  // null: shown with no dialog
  };
  // The online section's errors, in the order they join the context.
  static const ErrorDialogRow kErrorDialogs[19];

  // The descriptor is the online state's information package (null: nothing read from it).
  explicit OnlineMacroController(DynamicMetadataClass* descriptor);
  ~OnlineMacroController() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  // The menu music's selection 0; the skip-menu parameters off.
  void Start() override;
  // The director's entry label: see above. True.
  bool OnEnterLabel(const char* label);
  bool ClearExitTransition(const char* entryLabel) override { return OnEnterLabel(entryLabel); }
  void DeclareExitTransitionProperty(DynamicMetadataClass* record) override;
  void StoreExitTransition(DynamicMetadataClass* record, IPackageDecorator* decorator) override;
  // The menus go to their profile-change label and the online manager starts over.
  void OnProfileChange() override;
  // An invite for another profile, or with nobody signed in, asks for the invite first; otherwise
  // the error presentation resumes and the menus process it ("ProcessInviteLabel").
  void OnInvite() override;
  void OnProfileChangeRequest() override;
  void OnInviteRequest() override;
  // "ErrorMMLeave" for the menus' next update, unless a newer controller handles the error.
  void OnPostError();

  GameData::PlayerChoice& GetPlayerChoice() { return m_PlayerChoice; }
  GameData::Options* GetOptions() const { return m_pOptions; }
  GameData::RaceOptions* GetRaceOptions() const { return m_pRaceOptions; }
  DefaultPlayerChoicesModule& GetPlayerChoicesModule() { return m_PlayerChoices; }
  ErrorContext& GetErrorContext() { return m_ErrorContext; }
  ONLINE::TimerClockModule& GetTimerClockModule() { return m_TimerClock; }
  OnlineModule& GetOnlineModule() { return m_Online; }
  OnlineSaveSupport& GetSaveSupport() { return m_SaveSupport; }
  OnlineOverlayModule& GetOverlayModule() { return m_Overlay; }
  const SoundLibraryloader& GetMenuSounds() const { return m_MenuSounds; }

 private:
  void ReadDescriptorProperties(DynamicMetadataClass* descriptor);
  void SetupErrorContext();
  void SetErrorSuppression(bool suppressed);
  // The installed online manager's reset (nothing without one).
  void ResetManager();

  // The player choice and the records the descriptor hands it (owned by the main menu).
  GameData::PlayerChoice m_PlayerChoice;
  GameData::Options* m_pOptions = nullptr;
  GameData::RaceOptions* m_pRaceOptions = nullptr;
  DefaultPlayerChoicesModule m_PlayerChoices;
  OnlineModule m_Online;
  OnlineSaveSupport m_SaveSupport{this};
  SoundLibraryloader m_MenuSounds{kMenuSounds};
  ErrorContext m_ErrorContext;
  RegistryMethodHandler<OnlineMacroController, void> m_ServiceErrorHandler;
  RegistryMethodHandler<OnlineMacroController, void> m_LoginErrorHandler;
  ONLINE::TimerClockModule m_TimerClock{nullptr, false};
  // The match creation and search pages' description and fillers.
  OnlineMatchParamsModule m_MatchParams;
  // The overlay over the online pages and races.
  OnlineOverlayModule m_Overlay{"OnlineOverlay", "OnlineOverlayController", this};
};

#pragma once
// CSkipMenu: a state of the director's machine that goes past the front-end menus straight into a
// quick race. On every entry it resets the options and race options to the database's defaults,
// builds a quick-race controller with the default choices (the database's first category, the
// weekend of its championship on the chosen track) and starts it; the director then takes the controller's
// exit transition at once (or "PROCEED" when it has none). The main-menu controller that the game
// mode finds its modules behind is made on the first entry and kept.
#include <memory>

#include "app/director/GDController.h"
#include "flow/macro/PackageDecorator.h"
#include "flow/menu/MenuInterfaces.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/RaceOptions.h"

class CMainMenuMacroController;
class QuickRaceMacroController;

class CSkipMenu : public CZL_GDController::CProceed, public IPackageDecorator {
 public:
  // The category raced when the database has no category of its own to offer first.
  static constexpr const char* kFallbackCategory = "TARVEX";

  // Stands in for a menu machine as the parameter handler of the skip menu's controllers: it keeps
  // what they write, sorted by the parameter's key, and tells no machine. The labels they send are
  // kept too (the last one), as no machine takes them.
  class DummyFSMParamHandler : public IFSMParameterHandler, public IFSMLabelHandler {
   public:
    struct Entry {
      KIV::uint32 key;
      KIV::CGrowableArray<bool> values;
    };

    void SetParameter(const char* name, bool value) override;
    FSMParameterList& GetParameters() override { return m_Parameters; }
    void JumpToLabel(const char* label) override { m_szLastLabel.Assign(label != nullptr ? label : ""); }
    void PostJumpLabel(const char* label) override { JumpToLabel(label); }

    // The values written under the name, in order; null when none was.
    const KIV::CGrowableArray<bool>* Find(const char* name) const;
    int GetEntryCount() const { return m_Entries.Count(); }
    KIV::uint32 GetKeyAt(int index) const { return m_Entries[index].key; }
    const char* GetLastLabel() const { return m_szLastLabel.c_str(); }

   private:
    KIV::CGrowableArray<Entry> m_Entries;
    // The same parameters in the form the controllers' packages keep them.
    FSMParameterList m_Parameters;
    FSMText64 m_szLastLabel;
  };

  CSkipMenu();
  ~CSkipMenu() override;
  CSkipMenu(const CSkipMenu&) = delete;
  CSkipMenu& operator=(const CSkipMenu&) = delete;

  void OnEnter(const char* label, DynamicMetadataClass* package) override;
  // The game-mode controller writes its exit transition (and the skip menu its records) into the
  // state's package.
  void OnExit() override;
  void DecoratePackage(DynamicMetadataClass* package) override;

  // The build of the entry (also the deferred start): false, with the reason logged, when no game
  // mode could be built; the director then stays where it is.
  bool Start();

  CMainMenuMacroController* GetMainMenuController() const { return m_pMainMenu; }
  QuickRaceMacroController* GetGameModeController() const { return m_pGameMode.get(); }
  GameData::Options& GetOptions() { return m_Options; }
  GameData::RaceOptions& GetRaceOptions() { return m_RaceOptions; }
  const DummyFSMParamHandler& GetParameterHandler() const { return m_ParamHandler; }
  // The transition the director was sent on the last entry ("" when none was).
  const char* GetSentTransition() const { return m_szSent.c_str(); }

 private:
  // "Options" and "RaceOptions" in the package, pointing at the skip menu's records.
  void PreparePackage();
  void StoreRecords(DynamicMetadataClass* package);
  // The quick race's choice: default rider and vehicle, the category, its championship's weekend.
  bool ChooseDefaults();

  CMainMenuMacroController* m_pMainMenu = nullptr;
  std::unique_ptr<QuickRaceMacroController> m_pGameMode;
  GameData::Options m_Options;
  GameData::RaceOptions m_RaceOptions;
  int m_iPriority = 1;
  int m_iValue = 0;
  FSMText64 m_szSent;
  DummyFSMParamHandler m_ParamHandler;
};

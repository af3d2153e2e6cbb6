#pragma once
// OL_BaseMatchParamsController: the parameter part of the match creation and match search pages. On
// entry it prepares the match description and the option fillers with the match-parameters module,
// builds every option's value list in "MatchParamsDataView", and once the module has selected the
// indexes from the description, the switches of the selected lobby mode. Turning the "MainSwitch"
// list to another lobby mode rebuilds the switches, each option keeping its last selected index.
#include "genericlib/IObject.h"
#include "kiv/core/TString.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseController.h"

class IOnlineMatchParamsModule;

class OL_BaseMatchParamsController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseMatchParamsController", parent OL_BaseController
  static constexpr const char* kMainSwitch = "MainSwitch";

  explicit OL_BaseMatchParamsController(const ViewControllerCreationArgs& args);
  ~OL_BaseMatchParamsController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void OnEnter() override;

  virtual void PrepareMatchData() {}
  virtual void RegisterOptionFillers() {}
  virtual CObjectId GetConfigId() const { return CObjectId(); }
  // The game mode of the module's description's code; the page's fallback without either.
  virtual CObjectId GetDefaultGameMode() const;

  bool IsInitialised() const { return m_bInitialised != 0; }

 protected:
  IOnlineMatchParamsModule* FindModule() const;
  // The game mode the fallback of GetDefaultGameMode gives.
  virtual CObjectId GetFallbackGameMode() const { return CObjectId("Online_QuickRace"); }
  // Registers one filler of the option type's name.
  void Register(const char* option, class OL_MatchParamsDataViewOptionFiller* filler);

 private:
  class ModuleObserver : public IObject {
   public:
    explicit ModuleObserver(OL_BaseMatchParamsController* page) : m_pPage(page) {}
    void OnNotify(IObject* source, int code, int parameter) override;

   private:
    OL_BaseMatchParamsController* m_pPage;
  };

  void BuildOptions();
  void Rebuild(bool fromModule);
  // The lobby mode selected by the first option (the lobby modes), or the default game mode.
  CObjectId GetSelectedLobbyMode() const;
  void OnListChanged(Widgets::ListEventParam& param);

  ModuleObserver m_Observer{this};
  IOnlineMatchParamsModule* m_pObserved = nullptr;
  Screens::ListHandler<OL_BaseMatchParamsController> m_ItemChanged;
  KIV::TString<char> m_LastList;
  KIV::int32 m_iLastItem = -1;
  KIV::uint8 m_bInitialised = 0;
  KIV::uint8 m_bRebuilding = 0;
};

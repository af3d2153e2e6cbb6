#pragma once
// The main controllers of the pages the race shows around the running race (the race page, the
// start, the start lights, the pit box, the way back to the track, the restart, the time skip, the
// crash or breakdown page), of the race HUD page, and of the main menu and real-events pages. Each
// turns race events and page parameters into named actions for its page's menu state, whose
// transitions move the game: none of them changes the flow itself.
#include "flow/controllers/ViewController.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "screens/race/RaceOverprintController.h"

class BaseRaceMacroController;
class IPlayerChoices;
class IRealEventsModule;
class IRewindModule;
class RaceController;
class SemaphoreRaceState;

namespace Widgets {
struct ListEventParam;
}

const ClassID& GameMainControllerClassId();
const ClassID& StartRaceMainControllerClassId();
const ClassID& SemaphoreMainControllerClassId();
const ClassID& BoxMainControllerClassId();
const ClassID& BoxToGameMainControllerClassId();
const ClassID& GoToBikeMainControllerClassId();
const ClassID& RestartMainControllerClassId();
const ClassID& SkipTimeMainControllerClassId();
const ClassID& WreckMainControllerClassId();
const ClassID& RealEventsMainControllerClassId();
const ClassID& MainMenuMainControllerClassId();
const ClassID& RaceOverprintMainControllerClassId();

// "/UI/RACE/PAGES": a line per page controller entering.
const KIV::LogContext& RacePagesLog();

// The pause request of "UI/EventConverted" ("RACE_REQUEST_PAUSE_0" and "_1"), shared by the race
// page and the start-lights page.
class RacePauseRequests {
 public:
  RacePauseRequests();
  // True when the name was one of the two requests (whether or not the pause was granted).
  bool Handle(ViewController& page, BaseRaceMacroController* race, const char* name);

 private:
  CObjectId m_oRequest[2];
};

class GameMainController : public ViewController {
 public:
  explicit GameMainController(const ViewControllerCreationArgs& args);
  ~GameMainController() override;
  const ClassID& GetClassID() const override { return GameMainControllerClassId(); }
  void EnterSubControllers() override;
  void ExitSubControllers() override { ViewController::ExitSubControllers(); }

  void OnEnterPit(CAbsRace::VehicleEventParams& params);
  void OnWreck(CAbsRace::VehicleEventParams& params);
  void OnTechnicalProblem(CAbsRace::VehicleEventParams& params);
  void OnFinished(CAbsRace::VehicleEventParams& params);
  void OnEventConverted(const char* name);
  bool IsInOnline() const { return m_bInOnline; }

 private:
  BaseRaceMacroController* m_pRace = nullptr;
  bool m_bInOnline = false;
  RegistryMethodHandler<GameMainController, CAbsRace::VehicleEventParams> m_FinishedHandler;
  RegistryMethodHandler<GameMainController, CAbsRace::VehicleEventParams> m_EnterPitHandler;
  RegistryMethodHandler<GameMainController, CAbsRace::VehicleEventParams> m_WreckHandler;
  RegistryMethodHandler<GameMainController, CAbsRace::VehicleEventParams> m_TechnicalHandler;
  RegistryMethodHandler<GameMainController, const char*> m_ConvertedHandler;
  EventRegistry::EventNode* m_pFinishRaceNode = nullptr;
  RacePauseRequests m_Pause;
};

class StartRaceMainController : public ViewController {
 public:
  using ViewController::ViewController;
  const ClassID& GetClassID() const override { return StartRaceMainControllerClassId(); }
  void EnterSubControllers() override;
};

class SemaphoreMainController : public ViewController {
 public:
  explicit SemaphoreMainController(const ViewControllerCreationArgs& args);
  const ClassID& GetClassID() const override { return SemaphoreMainControllerClassId(); }
  void OnEnter() override;
  void OnEventConverted(const char* name);
  SemaphoreRaceState* GetSemaphore() const { return m_pSemaphore; }

 private:
  BaseRaceMacroController* m_pRace = nullptr;
  SemaphoreRaceState* m_pSemaphore = nullptr;
  RegistryMethodHandler<SemaphoreMainController, const char*> m_ConvertedHandler;
  RacePauseRequests m_Pause;
};

class BoxMainController : public ViewController {
 public:
  using ViewController::ViewController;
  const ClassID& GetClassID() const override { return BoxMainControllerClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  using ViewController::OnAction;
  bool IsTimingSession() const { return m_bTimingSession; }

 private:
  BaseRaceMacroController* m_pRace = nullptr;
  bool m_bTimingSession = false;
};

class BoxToGameMainController : public ViewController {
 public:
  using ViewController::ViewController;
  const ClassID& GetClassID() const override { return BoxToGameMainControllerClassId(); }
  void EnterSubControllers() override;
};

class GoToBikeMainController : public ViewController {
 public:
  using ViewController::ViewController;
  const ClassID& GetClassID() const override { return GoToBikeMainControllerClassId(); }
  void OnEnter() override;

 private:
  bool m_bQuickStart = false;
};

class RestartMainController : public ViewController {
 public:
  using ViewController::ViewController;
  const ClassID& GetClassID() const override { return RestartMainControllerClassId(); }
  void EnterSubControllers() override;
};

class SkipTimeMainController : public ViewController {
 public:
  using ViewController::ViewController;
  const ClassID& GetClassID() const override { return SkipTimeMainControllerClassId(); }
  void OnEnter() override;
  void HandleAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source) override;
  bool IsSkipEnabled() const { return m_bSkipEnabled; }

 private:
  IPlayerChoices* m_pChoices = nullptr;
  bool m_bSkipEnabled = true;
};

class WreckMainController : public ViewController {
 public:
  explicit WreckMainController(const ViewControllerCreationArgs& args);
  ~WreckMainController() override;
  const ClassID& GetClassID() const override { return WreckMainControllerClassId(); }
  void EnterSubControllers() override;
  void ExitSubControllers() override { ViewController::ExitSubControllers(); }
  void OnExit() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  using ViewController::OnAction;
  bool CanRewind() const;

 private:
  BaseRaceMacroController* m_pRace = nullptr;
  IRewindModule* m_pRewind = nullptr;
  CAbsRace* m_pCurrentRace = nullptr;
  int m_iRewindBase = 0;
  EventRegistry::EventNode* m_pTechnicalEndNode = nullptr;
};

class RealEventsMainController : public ViewController {
 public:
  explicit RealEventsMainController(const ViewControllerCreationArgs& args);
  ~RealEventsMainController() override;
  const ClassID& GetClassID() const override { return RealEventsMainControllerClassId(); }
  void OnEnter() override;
  // The focused row is the event the player's OK takes; the list's selection names it too.
  void OnItemChanged(Widgets::ListEventParam& params);
  void OnItemSelected(Widgets::ListEventParam& params);

 private:
  void FillButtons(IRealEventsModule& events, int count);
  void FillItems(IRealEventsModule& events, int count);

  RegistryMethodHandler<RealEventsMainController, Widgets::ListEventParam> m_ChangedHandler;
  RegistryMethodHandler<RealEventsMainController, Widgets::ListEventParam> m_SelectedHandler;
};

class MainMenuMainController : public ViewController {
 public:
  explicit MainMenuMainController(const ViewControllerCreationArgs& args);
  ~MainMenuMainController() override;
  const ClassID& GetClassID() const override { return MainMenuMainControllerClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  using ViewController::OnAction;
};

class RaceOverprintMainController : public ViewController {
 public:
  struct PlayerView {
    int layerIndex = 0;
    KIV::TString<char> viewName;
  };

  explicit RaceOverprintMainController(const ViewControllerCreationArgs& args);
  ~RaceOverprintMainController() override;
  const ClassID& GetClassID() const override { return RaceOverprintMainControllerClassId(); }
  void Update(float frameTime) override;
  void OnLayersPrepared(Layers::LayerTable& incoming) override;

  // A page that names its players' views (sorted by player index); nothing in the game fills it.
  void SetPlayerView(int player, int layerIndex, const char* viewName);
  int GetPlayerCount() const { return m_iPlayerCount; }
  const Gauge3DUpdateParams& GetRecord() const { return m_Record; }
  bool IsInternal(int player) const;

 private:
  void Fire();

  struct CameraEntry {
    int player = 0;
    bool internal = false;
  };
  KIV::CGrowableArray<CameraEntry> m_Cameras;
  int m_iPlayerCount = 0;
  bool m_bLastInternal = false;
  Gauge3DUpdateParams m_Record;
  KIV::MapArray<int, PlayerView> m_PlayerViews;
  EventRegistry::EventNode* m_pGaugeNode = nullptr;
};

class CFSMFactory;
// The in-race page controllers and the replay, highlights and rewind behaviours.
void RegisterRacePageControllers(CFSMFactory* factory);

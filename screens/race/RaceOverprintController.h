#pragma once
// RaceOverprintController: the controller of one local player's race HUD page. It keeps the
// player's "RaceOverprintDataView" in step with the HUD options (blocks, alpha, speed unit, gauge
// or cockpit gauge), the wrong-way warning, the autodrive text and flag, the traction-control
// level and the rewind counter's alpha. It decides nothing about the race: it writes values that
// the HUD's widgets read through their bindings.
//
// In split screen the page binds each instance to its player with the action
// "CFG_SPLITSCREEN:PlayerN"; the data view and the vehicle are looked up once, at start.
#include "flow/controllers/ViewController.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/core/TString.h"
#include "modules/ModuleInterfaces.h"
#include "screens/race/RaceHudFeed.h"

class CAbsRace;
class CZL_BaseVehicle;
class CZL_BaseVehicleManager;
class TarvexAIComponent;

namespace Widgets::DataView {
class IModel;
}

const ClassID& RaceOverprintControllerClassId();  // "RaceOverprintController", parent "ViewController"

// What RaceOverprintMainController fires on "UI/Overprint/3D/UpdateGauge3D": the player whose camera
// switched, whether the 3D gauge (the bike's internal camera) is on, and the view that shows it. The
// metadata class "Gauge3DUpdateParams" reflects the first two only.
struct Gauge3DUpdateParams {
  CObjectId m_oPlayerId;
  bool m_bEnableGauge3D = false;
  CObjectId m_oTargetViewId;
  static KIV::Metadata::Class* GetMetadata();
};

class RaceOverprintController : public ViewController, public IViewConfigurationListener {
 public:
  static constexpr int kTcsLevels = 5;

  explicit RaceOverprintController(const ViewControllerCreationArgs& args);
  ~RaceOverprintController() override;

  const ClassID& GetClassID() const override { return RaceOverprintControllerClassId(); }
  // Subscriptions, the race's collaborators, the data view and the first fill.
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  using ViewController::OnAction;

  void ApplyOptions();
  void UpdateGaugeFlags();
  bool IsRewindAvailable() const;
  void UpdateRewindAlpha();
  Widgets::DataView::IModel* FindDataView() const;
  void OnViewConfigurationChanged(const CObjectId& configuration) override;
  void ShowTCSLevel();

  void OnGauge3DUpdate(Gauge3DUpdateParams& params);
  void OnWrongWayRaised();
  void OnWrongWayLowered();
  void OnTCSChanged(CAbsRace::VehicleEventParams& params);
  void OnEngineFailure();
  void OnTechnicalProblemEnd();

  const CObjectId& GetPlayerId() const { return m_oPlayerId; }
  const char* GetConfigurationName() const { return m_szConfigurationName.c_str(); }
  Widgets::DataView::IModel* GetDataView() const { return FindDataView(); }
  bool IsGauge3D() const { return m_bGauge3D; }
  bool IsAutoDrive() const { return m_bAutoDrive; }
  bool IsRewindShown() const { return m_bRewindAvailable; }
  // The race read-outs and messages of the HUD page this controller serves.
  const RaceHudFeed& GetFeed() const { return m_Feed; }
  // The page whose widgets show the race (the shipped HUD page unless a test names another).
  static constexpr const char* kHudPageName = "RaceHudPage";

 private:
  Widgets::DataView::IModel* CurrentView();
  void CheckRace();
  void SetWrongWay(bool shown);
  void SetAutoDriveText(const char* key);

  IViewConfiguratorModule* m_pViewConfigurator = nullptr;
  bool m_bListening = false;
  // Set while the listener applies its own configuration: an empty one calls the listener again.
  bool m_bApplyingConfiguration = false;
  CObjectId m_oPlayerId;
  KIV::TString<char, KIV::FixedArray<char, 64>> m_szConfigurationName;
  RegistryMethodHandler<RaceOverprintController, Gauge3DUpdateParams> m_GaugeHandler;
  RegistryMethodHandler<RaceOverprintController, void> m_WrongWayRaisedHandler;
  RegistryMethodHandler<RaceOverprintController, void> m_WrongWayLoweredHandler;
  RegistryMethodHandler<RaceOverprintController, CAbsRace::VehicleEventParams> m_TcsHandler;
  RegistryMethodHandler<RaceOverprintController, void> m_EngineFailureHandler;
  RegistryMethodHandler<RaceOverprintController, void> m_TechnicalEndHandler;
  bool m_bGauge3D = false;
  bool m_bAutoDrive = false;
  bool m_bRewindAvailable = false;
  bool m_bInOnline = false;
  EventRegistry::EventNode* m_pTcsNode = nullptr;
  IOptionsModule* m_pOptions = nullptr;
  Widgets::DataView::IModel* m_pDataView = nullptr;
  CAbsRace* m_pRace = nullptr;
  CZL_BaseVehicleManager* m_pVehicleManager = nullptr;
  CZL_BaseVehicle* m_pPlayerVehicle = nullptr;
  TarvexAIComponent* m_pTarvexAI = nullptr;
  IRewindModule* m_pRewind = nullptr;
  int m_iRewindBase = 0;
  RaceHudQueries m_Queries;
  bool m_bQueriesInstalled = false;
  RaceHudFeed m_Feed{kHudPageName};
};

// The physics flags of a race vehicle (0 without a physics component).
KIV::uint32 RaceHudVehicleFlags(const CZL_BaseVehicle* vehicle);
// Bits of those flags the race pages read: the computer drives, the rider has finished.
constexpr KIV::uint32 kRaceHudAutoDriveBit = 0x2;
constexpr KIV::uint32 kRaceHudFinishedBit = 0x100;

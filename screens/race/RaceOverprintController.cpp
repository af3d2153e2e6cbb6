/*
 * Drives one player's race HUD: it gathers state from the race, that player's vehicle and the
 * options, and writes it as named values into a shared data view that the HUD layer reads.
 * Entering subscribes to the events, caches the race, vehicle and module pointers, and applies the
 * options once. After that, events write single values, while the per-frame update refreshes the
 * autodrive and rewind state and runs the feed. The cached pointers belong to the race, so they
 * are dropped together once the current race is a different one. The data view is looked up again
 * before use, and writes are skipped while it is absent.
 */
#include "screens/race/RaceOverprintController.h"
#include "screens/race/RaceMainControllers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/AIComponent.h"
#include "ai/AIManager.h"
#include "ai/TarvexAIComponent.h"
#include "career/CareerModuleInterfaces.h"
#include "db/RaceLookups.h"
#include "flow/layers/LayerManager.h"
#include "flow/macro/MacroController.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/raceelements/RaceController.h"
#include "genericlib/math/GVector.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "modules/replay/ReplayModules.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/hud/HudRaceReading.h"

namespace {

// The TCS level texts, by level.
const char* const kOverprintTcsTexts[RaceOverprintController::kTcsLevels] = {
    "TCS_LEVEL_OFF", "TCS_LEVEL_LOW", "TCS_LEVEL_MEDIUM", "TCS_LEVEL_HIGH", "TCS_LEVEL_FULL"};

// Channels and alpha both run from 0 to 255 here, not 0 to 1, so callers scale their alpha first:
// an option value of 100 times 2.55 gives about 255, and 40 gives about 102.
KIV::GVector4 OverprintWhite(float alpha) {
  KIV::GVector4 colour{};
  colour.x = 255.0f;
  colour.y = 255.0f;
  colour.z = 255.0f;
  colour.w = alpha;
  return colour;
}

// T is deduced from the argument and selects the SetValueAt instantiation, so the C++ type of the
// expression passed matters: a count cast to unsigned int is written as unsigned int. A null view
// makes the call a no-op.
template <class T>
void OverprintSet(Widgets::DataView::IModel* view, const char* path, const T& value) {
  if (view != nullptr) view->SetValueAt<T>(path, &value);
}

const KIV::LogContext& OverprintLog() {
  static const KIV::LogContext log("/UI/RACE/HUD");
  return log;
}

}  // namespace

// A missing vehicle or physics component reads as no flags set, so callers can test bits without
// null checks of their own.
KIV::uint32 RaceHudVehicleFlags(const CZL_BaseVehicle* vehicle) {
  const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
  return physics != nullptr ? physics->m_uiFlags : 0u;
}

const ClassID& RaceOverprintControllerClassId() {
  static const ClassID id("RaceOverprintController", &ViewControllerClassId());
  return id;
}

// Passed to the gauge event's subscription in OnEnter. The 2 in the DescribeClass arguments
// matches the two Add calls, and each property is tied to its field by offset and size.
KIV::Metadata::Class* Gauge3DUpdateParams::GetMetadata() {
  using R = Gauge3DUpdateParams;
  return DescribeClass<R, 2, kNotCreatable>({"Gauge3DUpdateParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_oPlayerId", offsetof(R, m_oPlayerId), sizeof(CObjectId));
    p.Add<GBool>("m_bEnableGauge3D", offsetof(R, m_bEnableGauge3D), sizeof(GBool));
  });
}

// Handlers are only bound here; none is subscribed before OnEnter. The controller starts as player
// 0 with the single-screen configuration, and a split-screen action can replace both.
RaceOverprintController::RaceOverprintController(const ViewControllerCreationArgs& args) : ViewController(args) {
  m_oPlayerId = GameData::GetPlayerId(0);
  m_szConfigurationName.Assign("EnableRaceOverprint");
  if (CMacroController* macro = GetMacroController()) m_pViewConfigurator = FindModuleOf<IViewConfiguratorModule>(macro);
  m_GaugeHandler.Bind(this, &RaceOverprintController::OnGauge3DUpdate);
  m_WrongWayRaisedHandler.Bind(this, &RaceOverprintController::OnWrongWayRaised);
  m_WrongWayLoweredHandler.Bind(this, &RaceOverprintController::OnWrongWayLowered);
  m_TcsHandler.Bind(this, &RaceOverprintController::OnTCSChanged);
  m_EngineFailureHandler.Bind(this, &RaceOverprintController::OnEngineFailure);
  m_TechnicalEndHandler.Bind(this, &RaceOverprintController::OnTechnicalProblemEnd);
}

RaceOverprintController::~RaceOverprintController() {
  // The HUD query access is one global pointer, here to a member of this object. It is cleared so
  // that it cannot outlive the member, but only while it still points at this one: another
  // controller may have installed its own since.
  if (m_bQueriesInstalled && Widgets::Hud::GetHudQueryAccess() == &m_Queries) Widgets::Hud::SetHudQueryAccess(nullptr);
  m_Feed.Unlink(dynamic_cast<Widgets::View*>(FindViewProvider(CObjectId(kHudPageName))));
  if (m_bListening && m_pViewConfigurator != nullptr) m_pViewConfigurator->RemoveListener(this);
  // Lets go of the node that ShowTCSLevel assigned for its per-player event.
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pTcsNode, nullptr);
  m_TechnicalEndHandler.Leave();
  m_EngineFailureHandler.Leave();
  m_TcsHandler.Leave();
  m_WrongWayLoweredHandler.Leave();
  m_WrongWayRaisedHandler.Leave();
  m_GaugeHandler.Leave();
}

// Finds the services first, then the race and the player's vehicle, then the view. The rewind
// alpha and options are written before the listener is added, so this first pass does not depend
// on a configuration change.
void RaceOverprintController::OnEnter() {
  RacePagesLog().Info("RaceOverprintController entered");
  m_GaugeHandler.Subscribe("UI/Overprint/3D/UpdateGauge3D", Gauge3DUpdateParams::GetMetadata());
  m_WrongWayRaisedHandler.Subscribe("Race/Vehicle/Flags/WrongWayFlagRaised");
  m_WrongWayLoweredHandler.Subscribe("Race/Vehicle/Flags/WrongWayFlagLowered");
  m_TcsHandler.Subscribe("Race/TCSChanged", CAbsRace::VehicleEventParams::GetMetadata());
  m_EngineFailureHandler.Subscribe("Race/Vehicle/EngineFailure");
  m_TechnicalEndHandler.Subscribe("UI/TechnicalProblem/End");

  CMacroController* macro = GetMacroController();
  m_pOptions = macro != nullptr ? FindModuleOf<IOptionsModule>(macro) : nullptr;
  // The HUD's boxes and map ask the game for names and the track's rotation through this page.
  m_Queries.SetParticipants(macro != nullptr ? FindModuleOf<IParticipantsModule>(macro) : nullptr);
  m_Queries.SetCareerQueries(macro != nullptr ? FindModuleOf<ICareerDynamicQueriesModule>(macro) : nullptr);
  Widgets::Hud::SetHudQueryAccess(&m_Queries);
  m_bQueriesInstalled = true;
  KIV::GVariant online;
  // A missing parameter, or one that is not a bool, leaves m_bInOnline as it was.
  if (GetParam("IsInOnline", online) && online.GetType() == KIV::kVariantBool) m_bInOnline = online.GetBool();
  if (RaceController* controller = RaceController::GetInstance()) m_pRewind = controller->GetRewindModule();

  if (CAbsRace* race = GetCurrentRace()) {
    m_pRace = race;
    // This is the number of rewinds the race allows, not the number left; the used ones are
    // subtracted wherever the value is read. Without settings it is 0, which makes rewinding
    // unavailable.
    m_iRewindBase = race->GetSettings() != nullptr ? race->GetSettings()->NumRewind : 0;
    m_pVehicleManager = race->GetVehicleManager();
    if (m_pVehicleManager != nullptr) {
      m_pPlayerVehicle = nullptr;
      for (int i = 0; i < m_pVehicleManager->GetLoopCount(); ++i) {
        CZL_BaseVehicle* vehicle = m_pVehicleManager->GetItem(i);
        if (vehicle != nullptr && vehicle->GetParticipantObjId() == m_oPlayerId) {
          m_pPlayerVehicle = vehicle;
          break;
        }
      }
      // With no vehicle carrying the player's participant id, the HUD follows the first local
      // vehicle instead.
      if (m_pPlayerVehicle == nullptr) m_pPlayerVehicle = m_pVehicleManager->FindFirstLocalVehicle();
      CZL_AIComponent* ai = CZL_AIManager::ComponentOf(m_pPlayerVehicle);
      // The static_cast below is valid only because the class id is compared first; any other AI
      // component leaves m_pTarvexAI unset.
      if (ai != nullptr && ai->GetClassID() == TarvexAIComponent::GetStaticClassID()) {
        m_pTarvexAI = static_cast<TarvexAIComponent*>(ai);
      }
    }
  }
  m_pDataView = FindDataView();
  UpdateRewindAlpha();
  ApplyOptions();
  if (m_pViewConfigurator != nullptr && !m_bListening) {
    m_pViewConfigurator->AddListener(this);
    m_bListening = true;
  }
}

// Refreshes m_pDataView as well as returning it, which is why callers test the result and then use
// the member directly. Call it again in each new method rather than relying on an earlier lookup.
Widgets::DataView::IModel* RaceOverprintController::CurrentView() {
  // The layer that shares the view may close before this controller goes: never keep its address.
  m_pDataView = FindDataView();
  return m_pDataView;
}

// Runs at the start of Update and OnTCSChanged, before they touch the vehicle pointers. The
// comparison also catches a current race that has become null. Nothing is fetched again here: only
// OnEnter fills these pointers, and with m_pRace null later calls return at once.
void RaceOverprintController::CheckRace() {
  // A race unloaded under the HUD takes its vehicles and services with it.
  if (m_pRace == nullptr || GetCurrentRace() == m_pRace) return;
  m_pRace = nullptr;
  m_pVehicleManager = nullptr;
  m_pPlayerVehicle = nullptr;
  m_pTarvexAI = nullptr;
  m_pRewind = nullptr;
  m_pOptions = nullptr;
  m_Queries.SetParticipants(nullptr);
  m_Queries.SetCareerQueries(nullptr);
  // The listener has to be removed while the configurator pointer is still held. Clearing
  // m_bListening then keeps the destructor from removing it a second time.
  if (m_bListening && m_pViewConfigurator != nullptr) m_pViewConfigurator->RemoveListener(this);
  m_bListening = false;
  m_pViewConfigurator = nullptr;
}

// The view is found by its name together with the player id, so after a split-screen action
// changes m_oPlayerId the next lookup asks for the new player's view.
Widgets::DataView::IModel* RaceOverprintController::FindDataView() const {
  Layers::LayerManager* layers = Layers::LayerManager::GetInstance();
  return layers != nullptr ? layers->FindSharedDataView(CObjectId("RaceOverprintDataView"), m_oPlayerId) : nullptr;
}

// Pushes the player's options into the view. It runs on entry and again on a view configuration
// change, and does nothing once CheckRace has dropped the options module.
void RaceOverprintController::ApplyOptions() {
  if (GetMacroController() == nullptr || m_pOptions == nullptr) return;
  if (CurrentView() != nullptr) {
    const int p = GameData::GetPlayerIndex(m_oPlayerId);
    IOptionsModule& o = *m_pOptions;
    Widgets::DataView::IModel* view = m_pDataView;
    OverprintSet(view, "IsInOnline", m_bInOnline);
    OverprintSet(view, "HudHalpha", OverprintWhite(static_cast<float>(o.GetHudAlpha(true, p)) * 2.55f));
    OverprintSet(view, "IsKmh", o.GetMeterUnit(true, p));
    OverprintSet(view, "MapEnabled", o.GetMapDirectional(true, p));
    OverprintSet(view, "PositionEnabled", o.GetPositionIndicator(true, p));
    OverprintSet(view, "NotInOnlineSession", !m_bInOnline);
    OverprintSet(view, "TimingEnabled", o.GetTiming(true, p));
    OverprintSet(view, "GaugeEnabled", o.GetGauge(true, p));
    // Both gauge values get the plain option here; UpdateGaugeFlags at the end then leaves at most
    // one of them true.
    OverprintSet(view, "GaugeCockpitEnabled", o.GetGauge(true, p));
    OverprintSet(view, "LapEnabled", o.GetLapIndicator(true, p));
    OverprintSet(view, "RiderNameEnabled", o.GetShowPlayerIndicator(true, p));
    OverprintSet(view, "InfoBoxEnabled", o.GetInfoBox(true, p));
    OverprintSet(view, "RewindHudEnabled", o.GetRewindHudEnabled(true, p));
    // The rewinds left of what the race allows (a race of two players allows none, whatever the
    // options say): the HUD is set up afresh each time the race page opens, after a rewind too.
    int left = m_iRewindBase;
    if (m_pRewind != nullptr) left -= m_pRewind->GetRewindsUsed();
    // Clamped before the cast because a negative count would wrap to a huge unsigned value: 0
    // allowed and 1 used gives -1, shown as 0, while 3 allowed and 1 used shows 2.
    const unsigned int rewinds = static_cast<unsigned int>(std::max(left, 0));
    OverprintSet(view, "NumRewind", rewinds);
    OverprintLog().Info("player %d: options applied (alpha %d, gauge %d, rewinds %u)", p, o.GetHudAlpha(true, p),
                        o.GetGauge(true, p) ? 1 : 0, rewinds);
  }
  UpdateGaugeFlags();
}

// The flat and cockpit gauges exclude each other. With the option on and m_bGauge3D true,
// GaugeEnabled is false and GaugeCockpitEnabled is true; with the option off both are false.
void RaceOverprintController::UpdateGaugeFlags() {
  if (GetMacroController() == nullptr || CurrentView() == nullptr || m_pOptions == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(m_pDataView);
  const bool gauge = m_pOptions->GetGauge(true, GameData::GetPlayerIndex(m_oPlayerId));
  OverprintSet(m_pDataView, "GaugeEnabled", gauge && !m_bGauge3D);
  OverprintSet(m_pDataView, "GaugeCockpitEnabled", gauge && m_bGauge3D);
}

// Events for other players are ignored. m_bGauge3D must be stored before UpdateGaugeFlags, which
// reads it. The target view's visibility and the behaviour update are separate requests, and each
// is sent only if a provider gave a valid one, so one can go out without the other.
void RaceOverprintController::OnGauge3DUpdate(Gauge3DUpdateParams& params) {
  if (params.m_oPlayerId != m_oPlayerId) return;
  m_bGauge3D = params.m_bEnableGauge3D;
  ActionRequest visible = QueryProvider(CObjectId("SetVisibleAction"), params.m_oTargetViewId);
  if (visible.IsValid()) {
    KIV::GVariant flag;
    flag.SetBool(m_bGauge3D);
    visible.AddArgument(flag);
    visible.Send();
  }
  UpdateGaugeFlags();
  ActionRequest behaviour = QueryDefaultProvider(CObjectId("SendBehaviourAction"));
  if (behaviour.IsValid()) {
    KIV::GVariant text;
    text.SetString("UPDATE_BEHAVIOUR");
    behaviour.AddArgument(text);
    behaviour.Send();
  }
}

// CheckRace comes first so that the rest of the frame never uses a vehicle of an unloaded race.
// Autodrive is settled before the rewind test, because IsRewindAvailable reads m_bAutoDrive.
void RaceOverprintController::Update(float frameTime) {
  CheckRace();
  bool autoDrive = false;
  // During a replay or once the race has ended, the autodrive bit is ignored and the HUD shows
  // autodrive as off.
  const bool raceStops = m_pRace != nullptr && (m_pRace->Replay || m_pRace->EndRace || m_pRace->EndRaceInBox);
  // The road-racing AI component's own flag that hides the autodrive is not kept yet: a rider it
  // drives shows the autodrive like any other.
  const bool hidden = false;
  if (!raceStops && !hidden) autoDrive = (RaceHudVehicleFlags(m_pPlayerVehicle) & kRaceHudAutoDriveBit) != 0;
  // Writing only on a change avoids a view lookup and commit for this value on every frame.
  if (autoDrive != m_bAutoDrive) {
    m_bAutoDrive = autoDrive;
    if (CurrentView() != nullptr) {
      Widgets::DataView::ModelCommitGuard commit(m_pDataView);
      OverprintSet(m_pDataView, "IsInAutodrive", m_bAutoDrive);
      OverprintLog().Info("IsInAutodrive %d", m_bAutoDrive ? 1 : 0);
    }
  }
  const bool rewind = IsRewindAvailable();
  if (rewind != m_bRewindAvailable) {
    m_bRewindAvailable = rewind;
    UpdateRewindAlpha();
  }
  auto* page = dynamic_cast<Widgets::View*>(FindViewProvider(CObjectId(kHudPageName)));
  // The feed runs on each frame, even when the race, vehicle, view or page passed to it is null.
  m_Feed.Update(frameTime, m_pRace, m_pPlayerVehicle, CurrentView(), page);
}

// Needs a running race, a rewind left and the module's own consent. With 3 allowed, 2 used can
// still rewind and 3 used cannot.
bool RaceOverprintController::IsRewindAvailable() const {
  if (m_pRewind == nullptr || m_pRace == nullptr) return false;
  if (m_pRace->EndRace || m_pRace->EndRaceInBox) return false;
  // As the rewind page's own test: the QA autopilot of an idle player rides for him.
  if (m_bAutoDrive && m_pPlayerVehicle != nullptr && Widgets::Hud::ComputerRides(*m_pPlayerVehicle)) return false;
  return m_pRewind->GetRewindsUsed() < m_iRewindBase && m_pRewind->CanRewind();
}

// An available rewind is drawn at full alpha, 255, and an unavailable one is dimmed to 100. Update
// calls this only when availability flips, so OnEnter calls it once for the starting state.
void RaceOverprintController::UpdateRewindAlpha() {
  if (CurrentView() == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(m_pDataView);
  OverprintSet(m_pDataView, "RewindAlpha", OverprintWhite(m_bRewindAvailable ? 255.0f : 100.0f));
  OverprintLog().Info("RewindAlpha %d", m_bRewindAvailable ? 255 : 100);
}

// Assigns to the child model directly instead of going through OverprintSet. The carrier wraps the
// address of a local, so it is good only within this call. A missing view or child ends the method
// before the commit.
void RaceOverprintController::SetWrongWay(bool shown) {
  Widgets::DataView::IModel* view = CurrentView();
  Widgets::DataView::IModel* child = view != nullptr ? view->FindByPath("ShowWrongWay") : nullptr;
  if (child == nullptr) return;
  bool value = shown;
  Widgets::DataView::WrappedProperty<bool*> carrier(&value);
  carrier.SetChanged(true);
  child->Assign(&carrier);
  m_pDataView->Commit();
  OverprintLog().Info("ShowWrongWay %d", shown ? 1 : 0);
}

void RaceOverprintController::OnWrongWayRaised() { SetWrongWay(true); }
void RaceOverprintController::OnWrongWayLowered() { SetWrongWay(false); }

// One text slot serves two messages: an engine failure puts the technical problem text there, and
// the end of the problem restores the autodrive text.
void RaceOverprintController::SetAutoDriveText(const char* key) {
  if (CurrentView() == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(m_pDataView);
  OverprintSet(m_pDataView, "AutoDriveText", TextLib::TextEntry::FromKey(key, 0));
  OverprintLog().Info("AutoDriveText %s", key);
}

void RaceOverprintController::OnEngineFailure() { SetAutoDriveText("TECHNICAL_PROBLEMS"); }
void RaceOverprintController::OnTechnicalProblemEnd() { SetAutoDriveText("AUTODRIVE"); }

void RaceOverprintController::OnTCSChanged(CAbsRace::VehicleEventParams& params) {
  CheckRace();
  // Online, the change counts if the vehicle at the event's index is a local human's; offline, the
  // participant id must equal this HUD's player.
  if (m_bInOnline) {
    CZL_BaseVehicle* vehicle = m_pVehicleManager != nullptr ? m_pVehicleManager->GetItem(params.m_iVehicleIndex) : nullptr;
    if (vehicle == nullptr || !vehicle->IsLocalHuman()) return;
  } else if (params.m_ParticipantId != m_oPlayerId) {
    return;
  }
  ShowTCSLevel();
}

// Announces the change on a per-player event, then shows the level as text. The event is fired
// before the setting is read, so it goes out even when the setting is missing or its level has no
// text.
void RaceOverprintController::ShowTCSLevel() {
  CMacroController* macro = GetMacroController();
  IPlayerChoices* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  if (choices == nullptr || CurrentView() == nullptr || m_pRace == nullptr || m_pRace->Replay) return;
  IVehicleBoxSettingsModule* box = FindModuleOf<IVehicleBoxSettingsModule>(macro);
  if (box == nullptr) return;
  const int p = GameData::GetPlayerIndex(m_oPlayerId);
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    char path[64];
    // The path ends in the player index, so index 1 fires UI/Race/TCSChangedPlayer1.
    std::snprintf(path, sizeof path, "UI/Race/TCSChangedPlayer%d", p);
    if (events->AssignNode(m_pTcsNode, path) != nullptr) m_pTcsNode->Fire(nullptr, nullptr);
  }
  BoxSettings::Setting* setting = box->CopySettingToPreset(CObjectId("TCS"), choices, p);
  if (setting == nullptr) return;
  // A level outside the table (negative, or 5 and above) leaves the text as it is.
  const KIV::uint32 level = static_cast<KIV::uint32>(setting->GetValue());
  if (level >= static_cast<KIV::uint32>(kTcsLevels)) return;
  Widgets::DataView::ModelCommitGuard commit(m_pDataView);
  OverprintSet(m_pDataView, "TCSValue", TextLib::TextEntry::FromKey(kOverprintTcsTexts[level], 0));
  OverprintLog().Info("TCSValue %s", kOverprintTcsTexts[level]);
}

void RaceOverprintController::OnViewConfigurationChanged(const CObjectId& configuration) {
  // The enable configuration, when it lists no entries, tells the listeners again: the options
  // were taken a moment ago, and nothing more is applied.
  if (m_bApplyingConfiguration) return;
  ApplyOptions();
  // The race is asked for afresh rather than taken from m_pRace, so the loop does not depend on
  // the vehicle pointers cached on entry.
  CAbsRace* race = GetCurrentRace();
  CZL_BaseVehicleManager* manager = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (manager == nullptr || m_pViewConfigurator == nullptr) return;
  for (int i = 0; i < manager->GetLoopCount(); ++i) {
    CZL_BaseVehicle* vehicle = manager->GetItem(i);
    if (vehicle == nullptr || vehicle->GetParticipantObjId() != m_oPlayerId) continue;
    // A player who has finished does not get the race HUD configuration applied again.
    if ((RaceHudVehicleFlags(vehicle) & kRaceHudFinishedBit) != 0) continue;
    OverprintLog().Info("view configuration 0x%016llx: the options taken again, \"%s\" applied for vehicle %d",
                        static_cast<unsigned long long>(configuration.ToUInt64()), m_szConfigurationName.c_str(), i);
    // ApplyFromDB can call back into this method, so the flag must be raised before the call and
    // lowered after it; otherwise the two would keep calling each other.
    m_bApplyingConfiguration = true;
    m_pViewConfigurator->ApplyFromDB(CObjectId(m_szConfigurationName.c_str()));
    m_bApplyingConfiguration = false;
  }
}

// Switches this HUD to a split-screen player. An action named CFG_SPLITSCREEN:P2:X gives the piece
// P2, which becomes the player id and makes the configuration EnableRaceOverprintSplitScreenP2.
// OnEnter picks the vehicle by this id, so the action has to arrive before it to affect that
// choice.
void RaceOverprintController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const char* text = name.c_str();
  if (std::strstr(text, "CFG_SPLITSCREEN") == nullptr) return;
  // The second ':'-separated piece, never read past the name's end.
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return;
  const char* piece = colon + 1;
  const char* end = std::strchr(piece, ':');
  const size_t length = end != nullptr ? static_cast<size_t>(end - piece) : std::strlen(piece);
  static constexpr size_t kPrefixLength = sizeof("EnableRaceOverprintSplitScreen") - 1;
  // The configuration name holds 63 characters: a longer player name is refused.
  if (kPrefixLength + length >= 64) return;
  char player[64] = {};
  // The buffer was zero-filled and the length is at most 33, so the copied name stays terminated.
  std::memcpy(player, piece, length);
  m_oPlayerId = CObjectId(player);
  char configuration[kPrefixLength + sizeof player];
  std::snprintf(configuration, sizeof configuration, "EnableRaceOverprintSplitScreen%s", player);
  m_szConfigurationName.Assign(configuration);
}

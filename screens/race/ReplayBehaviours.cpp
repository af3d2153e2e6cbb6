/*
 * Runs the race's replay, highlights and rewind services for a page. Page entry, page exit and
 * mapped events all end in one virtual RunAction, which compares the action's identifier with
 * known names and drives the service taken from RaceController at construction. OnEnter fills the
 * two maps, both keyed by the event path's identifier, that OnMappedEvent relies on. Rewind takes
 * another path: input items or a registry event reach GoToRewind, which first asks CanRewind, and
 * that recounts and publishes the rewinds left before it answers.
 */
#include "screens/race/ReplayBehaviours.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/ZL_App.h"
#include "flow/layers/LayerManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/raceelements/RaceController.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "genericlib/meta/MakeProperty.h"
#include "modules/replay/ReplayModules.h"
#include "screens/race/RaceHudCameraAccess.h"
#include "screens/race/RaceOverprintController.h"
#include "screens/race/RewindController.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/hud/HudRaceReading.h"

namespace {

constexpr const char* kRewindBehaviourActionsFile = "Data\\RewindBehaviourActions.xml";

bool ReplayActionIs(const CObjectId& action, const char* name) { return action == CObjectId(name); }

}  // namespace

// The local static is built on first call, so the parent's ClassID exists by then whatever the
// initialization order of the source files.
const ClassID& HighlightsBehaviourClassId() {
  static const ClassID id("HighlightsBehaviour", &ViewControllerClassId());
  return id;
}
const ClassID& ReplayBehaviourClassId() {
  static const ClassID id("ReplayBehaviour", &ViewControllerClassId());
  return id;
}
const ClassID& RewindBehaviourClassId() {
  static const ClassID id("RewindBehaviour", &ViewControllerClassId());
  return id;
}

// ---- the event map

EventActionBehaviour::EventActionBehaviour(const ViewControllerCreationArgs& args)
    : MenuStates::ControllerBehaviourBase(args) {}

// The handlers are bound to this object, so they leave the registry before the maps are destroyed;
// an event fired later must not reach a dead object.
EventActionBehaviour::~EventActionBehaviour() {
  for (auto& entry : m_Handlers) entry.second->Leave();
}

void EventActionBehaviour::ReadTexts(const char* name, std::vector<std::string>& out) const {
  // A list of texts comes first. Only without one is the parameter read as a single string, so a
  // lone entry needs no list; a value of another type adds nothing.
  if (GetTextValues(name, out) && !out.empty()) return;
  KIV::GVariant value;
  if (GetParam(name, value) && value.GetType() == KIV::kVariantString) out.push_back(value.GetString().c_str());
}

bool EventActionBehaviour::ReadId(const char* name, CObjectId& out) const {
  KIV::GVariant value;
  if (GetParam(name, value)) {
    if (value.GetType() == KIV::kVariantObjectId) {
      out = value.GetId();
      return true;
    }
    return false;
  }
  std::vector<CObjectId> ids;
  // The list is read only when GetParam finds nothing, and only its first identifier counts. When
  // the result is false, out keeps the caller's value.
  if (GetIdValues(name, ids) && !ids.empty()) {
    out = ids.front();
    return true;
  }
  return false;
}

void EventActionBehaviour::OnEnter() {
  std::vector<std::string> entries;
  ReadTexts("ActionFromEvent", entries);
  for (const std::string& entry : entries) {
    // The first colon splits the entry: "A/B:Stop" gives path "A/B" and action "Stop", while
    // "A:B:C" gives path "A" and action "B:C".
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) continue;
    const std::string path = entry.substr(0, colon);
    const std::string action = entry.substr(colon + 1);
    const KIV::uint64 key = CObjectId(path.c_str()).ToUInt64();
    // One handler per path keeps an event from running its action twice. After "P:Play" and
    // "P:Stop" there is one subscription and the action is "Stop", because the assignment below is
    // outside this test. Entering again adds no second subscription either.
    if (m_Handlers.find(key) == m_Handlers.end()) {
      auto handler = std::make_unique<RegistryMethodHandlerMultiple<EventActionBehaviour>>();
      handler->Bind(this, &EventActionBehaviour::OnMappedEvent);
      handler->Subscribe(path.c_str());
      m_Handlers[key] = std::move(handler);
    }
    m_Actions[key] = CObjectId(action.c_str());
  }
}

CObjectId EventActionBehaviour::GetMappedAction(const CObjectId& pathId) const {
  auto found = m_Actions.find(pathId.ToUInt64());
  return found != m_Actions.end() ? found->second : CObjectId();
}

// One callback serves all the paths, so the node's own identifier tells which event fired. It has
// to equal the CObjectId of the path text used as key in OnEnter.
void EventActionBehaviour::OnMappedEvent(EventRegistry::EventNode* node) {
  if (node == nullptr) return;
  auto found = m_Actions.find(node->PathId.ToUInt64());
  if (found != m_Actions.end()) RunAction(found->second);
}

void EventActionBehaviour::EnterSubControllers() {
  // Parameters are read before the enter action runs, so a "Play" on entry already uses the page's
  // speed multiplier.
  ReadEnterParams();
  CObjectId action;
  if (ReadId("ActionOnEnter", action)) RunAction(action);
  ViewController::EnterSubControllers();
}

void EventActionBehaviour::ExitSubControllers() {
  CObjectId action;
  if (ReadId("ActionOnExit", action)) RunAction(action);
  ViewController::ExitSubControllers();
}

// ---- highlights

HighlightsBehaviour::HighlightsBehaviour(const ViewControllerCreationArgs& args) : EventActionBehaviour(args) {
  if (RaceController* controller = RaceController::GetInstance()) m_pHighlights = controller->GetHighlightsModule();
}

void HighlightsBehaviour::ReadEnterParams() {
  KIV::GVariant value;
  // Only a real number is taken; with a missing value or another type the multiplier stays as it
  // was, 1.0 by default.
  if (GetParam("SpeedMultiplier", value) && value.GetType() == KIV::kVariantReal) m_fSpeedMultiplier = value.GetReal();
}

void HighlightsBehaviour::RunAction(const CObjectId& action) {
  RaceHud::IRaceHudCameraAccess* cameras = RaceHud::GetRaceHudCameraAccess();
  if (ReplayActionIs(action, "Play")) {
    if (m_pHighlights == nullptr) return;
    // The cameras are chosen before readiness is tested, so this mode is set even when
    // "ACTION_FAIL" follows; "Stop" clears it.
    if (cameras != nullptr) cameras->UseHighlightsCameras();
    if (m_pHighlights->IsReady()) {
      m_pHighlights->PlayHighlights(m_fSpeedMultiplier);
    } else {
      SendAction("ACTION_FAIL");
    }
  } else if (ReplayActionIs(action, "Pause")) {
    if (m_pHighlights != nullptr) m_pHighlights->PauseHighlights();
  } else if (ReplayActionIs(action, "Stop")) {
    if (cameras != nullptr) cameras->ClearSpecialCameraMode();
  }
}

// ---- replay

ReplayBehaviour::ReplayBehaviour(const ViewControllerCreationArgs& args) : EventActionBehaviour(args) {
  if (RaceController* controller = RaceController::GetInstance()) m_pReplay = controller->GetReplayModule();
}

void ReplayBehaviour::RunAction(const CObjectId& action) {
  if (m_pReplay == nullptr) return;
  RaceHud::IRaceHudCameraAccess* cameras = RaceHud::GetRaceHudCameraAccess();
  if (ReplayActionIs(action, "Rec")) {
    m_pReplay->EnterReplay();
  } else if (ReplayActionIs(action, "Start")) {
    if (!m_pReplay->IsReady()) {
      // Nothing was recorded to play (the replay file could not be written): the race stands at
      // its last frame under the page rather than ride on live behind it.
      m_pReplay->Pause();
      SendAction("ACTION_FAIL");
    } else if (m_pReplay->IsPlaying()) {
      // A replay already under way continues where it is, with its cameras untouched; only a fresh
      // start selects the replay cameras, and does so before Restart.
      m_pReplay->Play();
    } else {
      if (cameras != nullptr) cameras->UseReplayCameras();
      m_pReplay->Restart();
    }
  } else if (ReplayActionIs(action, "Stop")) {
    m_pReplay->Stop();
  } else if (ReplayActionIs(action, "Exit")) {
    // Leaving the special camera mode is separate from "Stop", which ends the replay but does not
    // touch the cameras here.
    if (cameras != nullptr) cameras->ClearSpecialCameraMode();
  } else if (ReplayActionIs(action, "Pause")) {
    m_pReplay->Pause();
  } else if (ReplayActionIs(action, "Restart")) {
    m_pReplay->Restart();
  } else if (ReplayActionIs(action, "SetNextCamera")) {
    m_pReplay->NextCamera();
  }
}

// ---- rewind

KIV::Metadata::Class* RewindBehaviour::GetMetadata() {
  using H = RewindBehaviour;
  static KIV::Metadata::ActionImpl<H> s_goToRewind("GoToRewind", &H::GoToRewind);
  static const KIV::Metadata::Action* const s_list[] = {&s_goToRewind};
  // The 1 is the length of s_list; another reflected action needs both an entry there and a higher
  // count.
  static KIV::Metadata::ActionContainer<H> s_actions(s_list, 1);
  static KIV::Metadata::Class s_class(sizeof(H), nullptr, 0, "RewindBehaviour", nullptr,
                                      CObjectId::ValueOfName("RewindBehaviour"), "ClassID", nullptr, &s_actions);
  return &s_class;
}

RewindBehaviour::RewindBehaviour(const ViewControllerCreationArgs& args) : MenuStates::ControllerBehaviourBase(args) {
  // Only bound here. The subscription waits for the end of OnEnter, when the rewind service and
  // the input context are set.
  m_StartHandler.Bind(this, &RewindBehaviour::GoToRewind);
}

RewindBehaviour::~RewindBehaviour() {
  m_StartHandler.Leave();
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pStartNode, nullptr);
  ReplayPlayback::FreeActions(m_pItems);
}

void RewindBehaviour::OnEnter() {
  if (RaceController* controller = RaceController::GetInstance()) {
    m_pRewind = controller->GetRewindModule();
    // The items are read once and kept when the page is entered again; the destructor frees them.
    // Without a race controller they stay null and Update does nothing.
    if (m_pItems == nullptr) m_pItems = ReplayPlayback::ReadActions(kRewindBehaviourActionsFile);
    KIV::TString<char> path;
    if (GetParamString("StartEventSended", path) && !path.IsEmpty()) {
      if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pStartNode, path.c_str());
    }
  }
  if (GetCurrentRace() != nullptr && m_pRewind != nullptr) PublishRewindsLeft();
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  m_Context.m_pInputManager = engine != nullptr ? engine->GetInputManager() : nullptr;
  // The input items get this object together with its metadata class, through which the action
  // "GoToRewind" is reflected.
  m_Context.m_pContext = this;
  m_Context.m_pContextClass = GetMetadata();
  m_StartHandler.Subscribe("UI/Rewind/StartRewindMode");
}

int RewindBehaviour::PublishRewindsLeft() {
  const CAbsRace* race = GetCurrentRace();
  if (race == nullptr || m_pRewind == nullptr) return 0;
  const int allowance = race->GetSettings() != nullptr ? race->GetSettings()->NumRewind : 0;
  m_iRewindsLeft = allowance - m_pRewind->GetRewindsUsed();
  // With an allowance of 3 and 1 rewind used, 2 are left; with 4 used the result is -1 and becomes
  // 0. Without this limit the unsigned cast below would publish a huge number.
  if (m_iRewindsLeft < 0) m_iRewindsLeft = 0;
  Layers::LayerManager* layers = Layers::LayerManager::GetInstance();
  Widgets::DataView::IModel* view =
      layers != nullptr ? layers->FindSharedDataViewOf(CObjectId("RaceOverprintDataView")) : nullptr;
  // Without the view or a page requester nothing is published, but the count is still stored and
  // returned.
  if (view != nullptr && GetPageRequester() != nullptr) {
    const unsigned int left = static_cast<unsigned int>(m_iRewindsLeft);
    Widgets::DataView::ModelCommitGuard commit(view);
    view->SetValueAt<unsigned int>("NumRewind", &left);
  }
  return m_iRewindsLeft;
}

bool RewindBehaviour::CanRewind() {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr || m_pRewind == nullptr) return false;
  // This check also refreshes "NumRewind", so the HUD's count is renewed even when the rewind is
  // then refused.
  if (PublishRewindsLeft() <= 0 || !m_pRewind->CanRewind()) return false;
  // The player's own bike, wherever he stands on the grid (the first entry is a computer rider's
  // when the player starts further back): no rewind while the computer drives it for him. The QA
  // automation's autopilot for an idle player rides for him, as the HUD takes it.
  CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
  const CZL_BaseVehicle* player = vehicles != nullptr ? vehicles->FindFirstLocalVehicle() : nullptr;
  if (race->GetParticipantCount() > 0 && player != nullptr && Widgets::Hud::ComputerRides(*player)) return false;
  return !race->EndRace && !race->EndRaceInBox;
}

void RewindBehaviour::GoToRewind() {
  // A true answer also guarantees that m_pRewind is not null, which the activation below relies
  // on.
  if (!CanRewind()) {
    RewindPageLog().Info("rewind refused: %d rewind(s) left", m_iRewindsLeft);
    return;
  }
  RewindPageLog().Info("rewind mode on: %d rewind(s) left", m_iRewindsLeft);
  m_pRewind->SetRewindActive(true);
  // Fired after the mode is switched on, so listeners find the rewind already active. The node is
  // null when the page names no "StartEventSended".
  if (m_pStartNode != nullptr) m_pStartNode->Fire(nullptr, nullptr);
}

void RewindBehaviour::Update(float frameTime) {
  if (m_pItems == nullptr) return;
  // The frame time goes into the shared context first, because the items read their input through
  // it.
  m_Context.m_fFrameTime = frameTime;
  m_pItems->Update(&m_Context);
}

/*
 * Turns the current race's notifications and the local players' buttons into pause requests,
 * camera changes and per-frame race steps. Construction reads the input bindings, observes the
 * race and then builds the step controller. LogicUpdate polls the buttons before it advances the
 * race; PollBinding filters raw action values into press, repeat and release events, and
 * OnInputAction acts on them. Both updates stop while the terrain is suspended. The instance
 * pointer, the access object and the overprint flag are file globals used without locking.
 */
#include "gamelib/raceelements/RaceController.h"

#include "gamelib/play/PlayManager.h"
#include "modules/replay/ReplayModules.h"

#include <cstddef>

#include "app/input/InputServices.h"
#include "challenges/TrickRaceElement.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/RaceStepController.h"
#include "gamelib/input/InputActionTable.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/raceelements/RaceControllerAccess.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/modules/IModule.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/terrain/Terrain.h"

namespace {

RaceController* g_pInstance = nullptr;
IRaceControllerAccess* g_pAccess = nullptr;
bool g_bOverprintVisible = true;

// Rows of the input action table, in the order of PlayerInput::m_Bindings: 17 is polled as the
// camera action, 19 as the pause action. The events carry other numbers, kCameraAction (32) and
// kPauseAction (24).
constexpr int kBoundActions[2] = {17, 19};

// The states that clear the race-over flag when they come with notification 228.
bool IsRaceSetupState(int oldState) {
  return oldState == ERaceState_BeforeSemaphore || oldState == ERaceState_SemaphoreCounting ||
         oldState == ERaceState_RaceStarted;
}

}  // namespace

IRaceControllerAccess* GetRaceControllerAccess() { return g_pAccess; }
void SetRaceControllerAccess(IRaceControllerAccess* access) { g_pAccess = access; }

bool RaceController::AreOverprintVisible() { return g_bOverprintVisible; }
void RaceController::SetOverprintVisible(bool visible) { g_bOverprintVisible = visible; }
// A non-static member because AddGetter takes a member function pointer; it reads no instance
// state.
const bool& RaceController::GetOverprintVisible() const { return g_bOverprintVisible; }

RaceController* RaceController::GetInstance() { return g_pInstance; }

RaceController::RaceController() {
  g_pInstance = this;
  BindPlayerActions();
  if (CAbsRace* race = GetCurrentRace()) {
    race->AddObserver(this);
    // Kept so the destructor can tell whether the race it joined is still the current one.
    m_pObservedRace = race;
  }
  // Virtual dispatch stops at this class inside a constructor, so an override of
  // CreateStepController would not run here. The race may be null.
  CreateStepController(GetCurrentRace());
  KIV::MetadataRegistry::GetInstance()->AddEntry(kRegistryName, this, GetMetadata());
}

RaceController::~RaceController() {
  KIV::MetadataRegistry::GetInstance()->RemoveEntry(kRegistryName);
  // A race torn down first took its observer list with it.
  if (m_pObservedRace != nullptr && GetCurrentRace() == m_pObservedRace) m_pObservedRace->RemoveObserver(this);
  m_pObservedRace = nullptr;
  DeleteStepController();
  // If a newer controller has taken the slot, its pointer stays.
  if (g_pInstance == this) g_pInstance = nullptr;
}

void RaceController::DeleteStepController() {
  // The modules use the step controller: they go first.
  MemDelete(m_pHighlightsModule);
  MemDelete(m_pRewindModule);
  MemDelete(m_pReplayModule);
  m_pHighlightsModule = nullptr;
  m_pRewindModule = nullptr;
  m_pReplayModule = nullptr;
  MemDelete(m_pStepController);
  m_pStepController = nullptr;
}

void RaceController::CreateStepController(CAbsRace* race) {
  // Rebuilding frees the old controller and modules first, so pointers taken earlier from the
  // getters are dead after this call. On the first call all four are still null.
  DeleteStepController();
  m_pStepController = CreateRaceStepController(race);
  auto* recording = dynamic_cast<VCRStepController*>(m_pStepController);
  // Any other kind of step controller leaves the three modules null, which is why
  // PresentationUpdate tests the rewind module separately.
  if (recording == nullptr) return;
  // The recorded race's VCR for the pause, replay and rewind screens; the highlights come from the
  // race's play manager when it detects them.
  CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  CZL_PlayManager* play = vehicles != nullptr ? CZL_PlayManager::Existing(*vehicles) : nullptr;
  m_pReplayModule = MemNew<ReplayModule>(recording);
  m_pRewindModule = MemNew<RewindModule>(recording);
  // Without a vehicle manager or play manager the module is still made, with a null highlights
  // source.
  m_pHighlightsModule = MemNew<HighlightsModule>(recording, play != nullptr ? &play->GetHighlights() : nullptr);
}

void RaceController::BindPlayerActions() {
  const KIV::CInputManager* input = GetAppInputManager();
  for (int player = 0; player < kMaxPlayers; ++player) {
    PlayerInput& block = m_PlayerInput[player];
    // Looked up even when bindings are disabled. An index of -1 makes ActionValue report a missing
    // action and IsMapDeviceConnected report nothing lost.
    block.m_iActionMap = input != nullptr ? input->FindActionMap(kGameActionMapName, player) : -1;
    if (m_bBindingsDisabled) continue;
    for (int i = 0; i < 2; ++i) BindAction(block.m_iActionMap, block.m_Bindings[i], kBoundActions[i]);
  }
}

// Stores the action's present value as the start lock, so a button held while a screen closes does
// not act in the race. m_bFlag is not reset here: a button held across a rebind can still send its
// release once the lock has lifted.
void RaceController::BindAction(int actionMap, ActionBinding& binding, int action) {
  binding.m_fValue = 0.0f;
  // An action outside the table gets a default id instead of reading past the rows.
  binding.m_ActionId = action >= 0 && action < INPUT_ACTION_COUNT ? GetTableCell(action, 0) : CObjectId();
  const KIV::CInputManager* input = GetAppInputManager();
  binding.m_iCode = input != nullptr && input->ActionExist(actionMap, binding.m_ActionId.ToUInt64())
                        ? GetInputActionCode(input, actionMap, binding.m_ActionId)
                        : -1;
}

void RaceController::OnNotify(IObject* source, int code, int argument) { OnRaceNotification(source, code, argument); }

void RaceController::OnRaceNotification(IObject* sender, int code, int argument) {
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr || sender != race) return;
  if (code == 200 || code == 202) {
    // Stays set until a 228 arrives with one of the setup states.
    m_bRaceOver = true;
    return;
  }
  if (code != 228) return;
  if (IsRaceSetupState(argument)) m_bRaceOver = false;
  static const CObjectId kTricks("Tricks");
  RaceFsm* fsm = race->GetRaceFsm();
  // Runs for any 228, not just the setup states.
  RaceElement* tricks = fsm != nullptr ? fsm->GetElements().FindElement(kTricks) : nullptr;
  if (tricks == nullptr) return;
  if (TrickContainer* container = FindTrickContainer(*tricks)) m_pTricks = container;
}

void RaceController::RequestPause(int player) {
  if (!m_bEnded) Notify(kNotifyPauseRequest, player);
}

bool RaceController::AllowsPause() const {
  const CAbsRace* race = GetCurrentRace();
  return race != nullptr && race->IsRunning() && !race->IsPaused();
}

void RaceController::OnInputAction(int kind, const InputEvent& event) {
  if (kind != 1 || event.release != 0) return;
  if (event.action == kPauseAction) {
    // Repeats are dropped, so holding the button does not ask again. The camera branch below lets
    // them through: a held camera button keeps stepping through the cameras.
    if (event.repeat == 0 && AllowsPause()) RequestPause(event.player);
    return;
  }
  if (event.action != kCameraAction) return;
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr || g_pAccess == nullptr) return;
  CameraChangeParams params;
  if (!g_pAccess->SelectNextGameCamera(*race, event.player, params.m_CameraName, params.m_IsInPit)) return;
  // The record is a local, so its address is good only until this function returns.
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    events->RaiseEvent("Race/Camera/GameCameraSelected", CameraChangeParams::GetMetadata(), &params);
  }
}

void RaceController::OnInputDeviceDisconnected(int player) {
  if (AllowsPause()) RequestPause(player);
}

// The -1 does two jobs in PollBinding: it is not above kPressedValue, so a missing action never
// counts as pressed, and it is not 0, so it keeps the start lock closed.
KIV::int32 RaceController::ActionValue(int actionMap, const CObjectId& action) const {
  const KIV::CInputManager* input = GetAppInputManager();
  if (input == nullptr || actionMap < 0 || !input->ActionExist(actionMap, action.ToUInt64())) return -1;
  return GetInputActionCode(input, actionMap, action);
}

bool RaceController::IsMapDeviceConnected(int actionMap) const {
  const KIV::CInputManager* input = GetAppInputManager();
  // Without a map there is no device to lose.
  if (input == nullptr || actionMap < 0) return true;
  const int device = input->GetMainPhysicalDevice(actionMap);
  KIV::SInputDeviceInfos infos;
  return device >= 0 && input->GetDeviceInfos(device, infos);
}

void RaceController::PollBinding(ActionBinding& binding, int action, float frameTime, int player, int actionMap) {
  if (binding.m_iCode != 0) {
    // A button held (or missing) when the bindings were made waits for its release.
    binding.m_iCode = ActionValue(actionMap, binding.m_ActionId);
    // The poll that reads 0 only lifts the lock; a press can be sent from the next poll on. The
    // lock needs exactly 0, while a press needs more than 32: a value of 20 neither lifts the lock
    // nor counts as a press.
    return;
  }
  bool pressed = ActionValue(actionMap, binding.m_ActionId) > kPressedValue;
  if (!pressed && action == kPauseAction) {
    // The shared slot is tried only when the player's own map shows no press, and with the same
    // action id.
    const KIV::CInputManager* input = GetAppInputManager();
    const int shared = input != nullptr ? input->FindActionMap(kGameActionMapName, kSharedPauseSlot) : -1;
    pressed = shared >= 0 && ActionValue(shared, binding.m_ActionId) > kPressedValue;
  }
  InputEvent event;
  event.player = static_cast<KIV::int8>(player);
  event.action = static_cast<KIV::uint8>(action);
  if (pressed) {
    // A poll either sends or counts down, so a repeat goes out on the poll after the countdown has
    // run out. With 0.1 s frames, a press sends at poll 0 and sets 0.15; polls 1 and 2 bring it to
    // 0.05 and -0.05; poll 3 sends the first repeat and sets 0.075. The overshoot is not carried
    // over.
    if (binding.m_fValue <= 0.0f) {
      event.repeat = binding.m_bFlag ? 1 : 0;
      binding.m_fValue = binding.m_bFlag ? kNextRepeat : kFirstRepeat;
      binding.m_bFlag = true;
      OnInputAction(1, event);
    } else {
      binding.m_fValue -= frameTime;
    }
    return;
  }
  // Clearing the countdown lets the next press send at once instead of waiting out the old repeat.
  binding.m_fValue = 0.0f;
  if (!binding.m_bFlag) return;
  binding.m_bFlag = false;
  event.release = 1;
  OnInputAction(1, event);
}

void RaceController::PollPlayerInputs(float frameTime) {
  if (m_bEnded || m_bBindingsDisabled) return;
  for (int player = 0; player < m_iPlayerCount && player < kMaxPlayers; ++player) {
    PlayerInput& block = m_PlayerInput[player];
    // Bindings 0 and 1 are the camera and the pause buttons.
    PollBinding(block.m_Bindings[1], kPauseAction, frameTime, player, block.m_iActionMap);
    // Checked after the pause button, so a pause that takes effect at once also holds back the
    // camera in the same frame. While paused the camera binding is frozen: a release during the
    // pause is noticed at the first poll afterwards.
    const CAbsRace* race = GetCurrentRace();
    if (race != nullptr && !race->IsPaused()) {
      PollBinding(block.m_Bindings[0], kCameraAction, frameTime, player, block.m_iActionMap);
    }
    // Tested every frame, but AllowsPause stops the requests once the race is paused. Resuming
    // with the device still gone asks again.
    if (!IsMapDeviceConnected(block.m_iActionMap) && AllowsPause()) RequestPause(player);
  }
}

bool RaceController::IsSuspended() const {
  const CAbsRace* race = GetCurrentRace();
  const auto* terrain = race != nullptr ? static_cast<const CollisionLib::Terrain*>(race->GetTerrain()) : nullptr;
  // No race or no terrain counts as not suspended.
  return terrain != nullptr && terrain->IsSuspended();
}

void RaceController::LogicUpdate(float time, float frameTime) {
  // Suspension also skips the cheats and the button polling, so repeat countdowns stand still.
  if (IsSuspended()) return;
  if (g_pAccess != nullptr) g_pAccess->UpdateCheats(frameTime);
  PollPlayerInputs(frameTime);
  if (m_pStepController != nullptr) {
    // The last frame's render runs alongside the step.
    const KIV::CEngine::StepRenderOverlap overlap;
    // The overlap object must outlive this call; its scope ends with the block.
    m_pStepController->Advance(time, frameTime);
  }
}

void RaceController::PresentationUpdate(float time, float frameTime) {
  if (IsSuspended()) return;
  if (m_pStepController != nullptr) m_pStepController->Present(time, frameTime);
  if (m_pRewindModule != nullptr) m_pRewindModule->Update(time, frameTime);
}

// ---- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceController::CameraChangeParams::GetMetadata() {
  using P = RaceController::CameraChangeParams;
  // The count 2 matches the properties added below, as in the other DescribeClass calls here.
  return DescribeClass<P, 2>({"RaceControllerCameraChangeParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("m_CameraName", offsetof(P, m_CameraName), sizeof(CObjectId));
    p.Add<GBool>("m_IsInPit", offsetof(P, m_IsInPit), sizeof(GBool));
  });
}

KIV::Metadata::Class* RaceController::GetMetadata() {
  using R = RaceController;
  return DescribeClass<R, 1, kNotCreatable>({"RaceController"}, [](ClassProperties& p) {
    p.AddGetter<GBool, R>("AreOverprintVisible", &R::GetOverprintVisible);
  });
}

#pragma GCC diagnostic pop

extern KIV::Metadata::Class* const g_pRaceControllerMetadata;
// Initialised at program start, so the class record is built without waiting for a first use. The
// extern declaration gives the constant external linkage, which a const at namespace scope
// otherwise lacks.
KIV::Metadata::Class* const g_pRaceControllerMetadata = RaceController::GetMetadata();
extern KIV::Metadata::Class* const g_pCameraChangeParamsMetadata;
KIV::Metadata::Class* const g_pCameraChangeParamsMetadata =
    RaceController::CameraChangeParams::GetMetadata();

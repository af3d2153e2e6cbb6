/*
 * Drives the race's rewind module from the page's input and publishes the position in the recorded
 * span. The constructor takes the module, its input items and the fade tuning, and OnEnter starts
 * the backward wind. Update then stops at the ends, turns analog input into FORWARD and BACKWARD
 * actions, and reads and publishes the new position. OnAction changes the speed, and BACK_TO_GAME
 * sets the exiting flag, after which Update and OnAction do nothing more. m_fCurrentSpeed holds
 * the last speed asked for, and its sign tells which end can be run into.
 */
#include "screens/race/RewindController.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "app/ZL_App.h"
#include "cameralib/CameraMng.h"
#include "flow/layers/LayerManager.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/config/GameConfig.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelibs/input/InputItem.h"
#include "gclib/ZL_GameFileMng.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "modules/ModuleInterfaces.h"
#include "modules/replay/ReplayModules.h"
#include "physics/world/Object.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "widgets/dataview/IModel.h"

namespace {

bool RewindActionIs(const ViewController::ActionName& name, const char* expected) {
  return std::strcmp(name.c_str(), expected) == 0;
}

// The strength of an analog action: its integer argument, 0 to 127.
float StrengthOf(const KIV::GVariant& argument) {
  int value = 0;
  switch (argument.GetType()) {
    case KIV::kVariantInt:
      value = argument.GetInt();
      break;
    case KIV::kVariantReal: {
      const float real = argument.GetReal();
      // A NaN or infinite real has no integer value to convert to, so it counts as no strength.
      value = std::isfinite(real) ? static_cast<int>(real) : 0;
      break;
    }
    default:
      break;
  }
  // The clamp keeps the result within 0 to 1: 127 gives 1.0, 64 gives about 0.504, and a negative
  // argument gives 0. Direction comes from the action's name, not from the sign.
  return static_cast<float>(std::clamp(value, 0, 127)) / 127.0f;
}

// One second of page frames at the fixed 60 Hz step.
constexpr float kCursorLogSeconds = 1.0f;

}  // namespace

const ClassID& RewindControllerClassId() {
  static const ClassID id("RewindController", &ViewControllerClassId());
  return id;
}

const KIV::LogContext& RewindPageLog() {
  static const KIV::LogContext log("/UI/RACE/REWIND");
  return log;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Builds the reflected description once, on the first call. The pieces are static because the
// class object points to them after the call returns. Update passes the same description to the
// input items, together with this page as their context.
KIV::Metadata::Class* RewindController::GetMetadata() {
  using R = RewindController;
  static KIV::Metadata::ActionImpl<R> s_enableExit("EnableExit", &R::EnableExit);
  static KIV::Metadata::ActionImpl<R> s_exit("Exit", &R::Exit);
  static KIV::Metadata::ActionImpl<R> s_pause("Pause", &R::Pause);
  static KIV::Metadata::ActionImpl<R> s_changeCam("ChangeCam", &R::ChangeCam);
  static KIV::Metadata::ActionImpl<R> s_backward("Backward", &R::Backward);
  static KIV::Metadata::ActionImpl<R> s_forward("Forward", &R::Forward);
  static const KIV::Metadata::Action* const s_list[] = {&s_enableExit, &s_exit, &s_pause,
                                                        &s_changeCam, &s_backward, &s_forward};
  static KIV::Metadata::ActionContainer<R> s_actions(s_list, 6);
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "RewindController", nullptr,
                                      CObjectId::ValueOfName("RewindController"), "ClassID", nullptr, &s_actions);
  // Two slots for the two properties added below; another Add needs a larger array and a larger
  // count.
  static KIV::Metadata::Property s_properties[2];
  static const bool s_described = [] {
    ClassProperties p(s_properties, 2, "RewindController");
    p.Add<GReal>("Percentage", offsetof(R, m_fPercentage), sizeof(GReal));
    p.Add<Input::InputItemContainer*>("InputItems", offsetof(R, m_pInputItems), sizeof(void*));
    s_class.SetProperties(s_properties, p.Count());
    return true;
  }();
  (void)s_described;
  return &s_class;
}

#pragma GCC diagnostic pop

// The speed and fades keep their defaults from the class when there is no game file manager or no
// config. Without a race controller m_pRewind stays null, and the other methods check for that.
RewindController::RewindController(const ViewControllerCreationArgs& args) : ViewController(args) {
  m_pRaceMacro = AsRaceMacroController(GetMacroController());
  if (CZL_GameFileMng::HasInstance()) {
    if (const CZL_GameConfig* config = CZL_GameFileMng::GetInstance()->GetGameConfig()) {
      const GameConfigRewind& tuning = config->m_Rewind;
      m_fOpeningSpeed = tuning.OpeningSpeed;
      m_fPlayFade = tuning.PlayForwardFadeSpeed;
      m_fPauseFade = tuning.PauseFadeSpeed;
      m_fEnterFade = tuning.EnterFadeSpeed;
      m_fExitFade = tuning.ExitFadeSpeed;
    }
  }
  if (RaceController* race = RaceController::GetInstance()) {
    m_pRewind = race->GetRewindModule();
    if (m_pRewind != nullptr) {
      m_fPercentage = ReadPercentage();
      m_pInputItems = m_pRewind->GetActionsData();
    }
  }
  // The scrub input is the page's: the race cameras must not turn with it.
  SetRaceCameraInput(false);
  // The result is kept so that the destructor removes the "Controller" entry only if this page
  // managed to add it.
  if (m_pRegistryContext != nullptr) m_bRegistered = m_pRegistryContext->AddEntry("Controller", this, GetMetadata());
}

RewindController::~RewindController() {
  SetRaceCameraInput(true);
  if (m_bRegistered && m_pRegistryContext != nullptr) m_pRegistryContext->RemoveEntry("Controller");
}

// Switches the race cameras' input and remembers whether this page turned it off. Turning it on
// does nothing unless it was turned off here, so closing a page that found no camera manager
// leaves the setting alone. Repeated calls with the same value are harmless.
void RewindController::SetRaceCameraInput(bool on) {
  if (!on && m_bCameraInputCleared) return;
  if (on && !m_bCameraInputCleared) return;
  CAbsRace* race = GetCurrentRace();
  cameralib::CZL_CameraMng* cameras = race != nullptr ? race->GetRaceCameraManager() : nullptr;
  if (cameras == nullptr) return;
  cameras->GetCameraData().m_bInputEnabled = on;
  m_bCameraInputCleared = !on;
}

// Position and input items belong to the module, so both are taken again whenever it changes; null
// clears them.
void RewindController::SetRewindModule(IRewindModule* rewind) {
  m_pRewind = rewind;
  m_fPercentage = ReadPercentage();
  m_pInputItems = rewind != nullptr ? rewind->GetActionsData() : nullptr;
}

// The share of the recorded frames that can still be rewound: 1 is the present and 0 the oldest
// moment. With 600 frames recorded and 300 rewindable it gives 0.5. An empty recording gives 0
// instead of dividing by zero.
float RewindController::ReadPercentage() const {
  if (m_pRewind == nullptr) return 0.0f;
  const KIV::uint32 length = m_pRewind->GetRecordedFrames();
  if (length == 0) return 0.0f;
  const float percentage = static_cast<float>(m_pRewind->GetRewindableFrames()) / static_cast<float>(length);
  return std::clamp(percentage, 0.0f, 1.0f);
}

Widgets::DataView::IModel* RewindController::DataView() const {
  Layers::LayerManager* layers = Layers::g_pLayerManager;
  return layers != nullptr ? layers->FindSharedDataViewOf(CObjectId("RewindDataView")) : nullptr;
}

void RewindController::PublishPercentage() {
  if (Widgets::DataView::IModel* view = DataView()) {
    // The view is given the member's address, and Commit follows once the value is set.
    view->SetValueAt<float>("RewindCursorPercentage", &m_fPercentage);
    view->Commit();
  }
}

// Records the speed even without a module; a negative speed winds back.
void RewindController::SetSpeed(float speed, float fade) {
  m_fCurrentSpeed = speed;
  if (m_pRewind != nullptr) m_pRewind->SetRewindSpeed(speed, fade);
}

void RewindController::LogRaceMoment(const char* what) const {
  const CAbsRace* race = GetCurrentRace();
  if (race == nullptr) {
    RewindPageLog().Info("%s: no race", what);
    return;
  }
  // The position stays at zero in the log when there is no race vehicle, local player or physics
  // body.
  float x = 0.0f, y = 0.0f, z = 0.0f;
  CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
  const CZL_BaseVehicle* player = vehicles != nullptr ? vehicles->FindFirstLocalVehicle() : nullptr;
  const CZL_PhysicsComponent* physics = player != nullptr ? player->GetPhysicsComponent() : nullptr;
  if (const Physics::Object* body = physics != nullptr ? physics->GetPhysicsObject() : nullptr) {
    KIV::GMatrix pose;
    body->GetMatrix(pose);
    // The fourth row of the matrix holds the translation.
    x = pose.m[3][0];
    y = pose.m[3][1];
    z = pose.m[3][2];
  }
  const KIV::uint32 length = m_pRewind != nullptr ? m_pRewind->GetRecordedFrames() : 0;
  RewindPageLog().Info("%s: cursor %.3f of %u frame(s), race time %.3f s, the player's bike at (%.2f, %.2f, %.2f), %d rewind(s) used",
                       what, static_cast<double>(m_fPercentage), static_cast<unsigned>(length),
                       static_cast<double>(race->RaceTime), static_cast<double>(x), static_cast<double>(y),
                       static_cast<double>(z), m_pRewind != nullptr ? m_pRewind->GetRewindsUsed() : 0);
}

void RewindController::OnEnter() {
  m_bExiting = false;
  // The opening speed is set as a positive number and negated here, since the page starts by
  // winding back.
  SetSpeed(-m_fOpeningSpeed, m_fEnterFade);
  PublishPercentage();
  LogRaceMoment(m_pRewind != nullptr ? "rewind page opened" : "rewind page opened without a rewind");
}

void RewindController::Update(float frameTime) {
  if (m_bExiting || m_pRewind == nullptr) return;
  const bool backward = m_fCurrentSpeed < 0.0f;
  const bool forward = m_fCurrentSpeed > 0.0f;
  // Stops only when moving towards the near end, so the other direction remains open. At 0.01 a
  // speed of -0.5 is stopped, while +0.5 carries on.
  if ((m_fPercentage < kEndMargin && backward) || (m_fPercentage > 1.0f - kEndMargin && forward)) {
    m_pRewind->StopRewind(1.0f);
    m_fCurrentSpeed = 0.0f;
  }
  if (m_pInputItems != nullptr) {
    Input::InputUpdateParams params;
    CZL_App* app = CZL_App::GetApp();
    KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
    params.m_pInputManager = engine != nullptr ? engine->GetInputManager() : nullptr;
    params.m_fFrameTime = frameTime;
    params.m_pContext = this;
    // The items get this page and its reflected class as context, so an item can run one of the
    // page's actions during the call.
    params.m_pContextClass = GetMetadata();
    m_pInputItems->Update(&params);
    // An item's action may have left the page.
    for (int i = 0; i < m_pInputItems->m_InputItems.Count() && !m_bExiting; ++i) {
      Input::InputItem* item = m_pInputItems->m_InputItems[i];
      // The exact class match is what makes the cast below valid; other kinds of item are skipped.
      if (item == nullptr || item->GetClassID() != Input::AnalogicInputItem::StaticClassID()) continue;
      const float value = static_cast<const Input::AnalogicInputItem*>(item)->GetOutput();
      KIV::GVariant strength;
      if (value > kDeadZone) {
        // Scales the output to the integer strength that StrengthOf divides back: 0.5 becomes 63,
        // which gives a speed of about 0.496.
        strength.SetInt(static_cast<KIV::int32>(value * 127.0f));
        OnAction(ActionName("FORWARD"), strength);
      } else if (value < -kDeadZone) {
        strength.SetInt(static_cast<KIV::int32>(-value * 127.0f));
        OnAction(ActionName("BACKWARD"), strength);
      }
    }
  }
  // After an exit the module is no longer read, so the percentage stays at the value BACK_TO_GAME
  // took.
  if (m_bExiting) return;
  m_fPercentage = ReadPercentage();
  PublishPercentage();
  m_fLogTimer += frameTime;
  if (m_fLogTimer >= kCursorLogSeconds) {
    m_fLogTimer = 0.0f;
    LogRaceMoment("rewind cursor");
  }
}

void RewindController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  if (m_bExiting || m_pRewind == nullptr) return;
  if (RewindActionIs(name, "BACKWARD")) {
    // The same margin as in Update: without it, held input would restart the rewind that Update
    // has just stopped at the end.
    if (m_fPercentage > kEndMargin) SetSpeed(-StrengthOf(argument), m_fPlayFade);
  } else if (RewindActionIs(name, "FORWARD")) {
    if (m_fPercentage < 1.0f - kEndMargin) SetSpeed(StrengthOf(argument), m_fPlayFade);
  } else if (RewindActionIs(name, "CHANGE_CAMERA")) {
    m_pRewind->NextCamera();
  } else if (RewindActionIs(name, "PAUSE")) {
    m_pRewind->StopRewind(m_fPauseFade);
    m_fCurrentSpeed = 0.0f;
  } else if (RewindActionIs(name, "BACK_TO_GAME")) {
    // Read afresh, because the stored value dates from the last Update and the race may have moved
    // since. At 0.70 the rewind is counted; at 0.99 it is within the margin of the present and is
    // not.
    m_fPercentage = ReadPercentage();
    // Back at the present the rewind took nothing back: it is not counted.
    const bool committed = m_fPercentage < 1.0f - kEndMargin;
    if (committed) m_pRewind->CountRewind();
    m_bExiting = true;
    // The exit speed and fade are given while rewind mode is still on; only then is it switched
    // off.
    m_pRewind->SetRewindSpeed(0.5f, m_fExitFade);
    m_pRewind->SetRewindActive(false);
    m_fCurrentSpeed = 0.0f;
    LogRaceMoment(committed ? "the race goes on from the moment chosen" : "the race goes on from the present");
  }
}

// BACK is sent whatever became of the first action, so the page can be left even when OnAction
// returned early for want of a module.
void RewindController::Exit() {
  ProcessAction(ActionName("BACK_TO_GAME"), KIV::GVariant(), GetClassID().GetId());
  SendAction("BACK");
}

void RewindController::Pause() { ProcessAction(ActionName("PAUSE"), KIV::GVariant(), GetClassID().GetId()); }

void RewindController::ChangeCam() { ProcessAction(ActionName("CHANGE_CAMERA"), KIV::GVariant(), GetClassID().GetId()); }

/*
 * Lets the player tune the brightness and the third-person camera distance with live sliders, and
 * settles on leaving whether the new value stays or is taken back. OnEnter records the option's
 * value as both the opening and the current one; slider events then change the current value and
 * write it to IOptionsModule at once. OnAction compares the two: with a difference, a leave
 * request answers SAVE_OPTIONS, while BACK_CONFIRM writes the opening value back before BACK is
 * sent. OnEnter must find the module and the view first, since without them no opening value is
 * recorded.
 */
#include "screens/options/GammaCameraOptionsControllers.h"

#include "cameralib/RaceCameraOperations.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "modules/ModuleInterfaces.h"

namespace {
constexpr const char* kGammaView = "GammaOptionsDataView";
constexpr const char* kCameraView = "3thPersonOptionsDataView";

// Slider events are told apart by name. An event without a name matches none, and the null test
// has to stay first because strcmp must not be given null.
bool SliderIs(const Widgets::ProgressEventParam& param, const char* name) {
  return param.m_szName != nullptr && std::strcmp(param.m_szName, name) == 0;
}
}  // namespace

// ---- gamma

const ClassID& GammaOptionsController::StaticClassId() {
  static const Screens::PageClassId id("GammaOptionsController");
  return id;
}

GammaOptionsController::GammaOptionsController(const ViewControllerCreationArgs& args)
    : ViewController(args), m_Gamma("GammaChanged") {
  Screens::SubscribeProgressEvent(m_Changed, this, Screens::kProgressChanged, &GammaOptionsController::OnProgressChanged);
}

GammaOptionsController::~GammaOptionsController() = default;

void GammaOptionsController::OnEnter() {
  auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kGammaView);
  if (options == nullptr || view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  const float gamma = options->GetGammaCorrection();
  Screens::OptionEntry(m_Current, m_Gamma) = gamma;
  Screens::OptionEntry(m_Initial, m_Gamma) = gamma;
  Screens::SetRowValue(Screens::FindArrayChild(view, "Options"), 0, "GammaValue", gamma);
  Screens::OptionsPageLog().Info("the brightness page opens at %.1f", static_cast<double>(gamma));
}

// With an opening gamma of 1.0 and the slider moved to 1.4, m_Current holds 1.4 and m_Initial 1.0,
// so HasChanges answers true; moving back to exactly 1.0 makes it false again.
void GammaOptionsController::OnProgressChanged(Widgets::ProgressEventParam& param) {
  if (!SliderIs(param, "GammaChanged")) return;
  Screens::OptionEntry(m_Current, m_Gamma) = param.m_fValue;
  ApplyGamma(param.m_fValue);
  Screens::OptionsPageLog().Info("brightness set to %.1f", static_cast<double>(param.m_fValue));
}

// Cannot be const: the comparison inserts 0.0 into m_Initial for a key found only in m_Current.
bool GammaOptionsController::HasChanges() { return Screens::OptionMapsDiffer(m_Current, m_Initial); }

void GammaOptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const char* action = name.c_str();
  const bool leaving = Screens::OptionActionIs(action, "BACK_PRESSED") || Screens::OptionActionIs(action, "OK_PRESSED");
  if (leaving && HasChanges()) {
    SendAction(Screens::kSaveOptionsLabel);
    return;
  }
  if (!leaving && !Screens::OptionActionIs(action, "BACK_CONFIRM")) return;
  // Left without keeping: the screen and the options go back to the opening value.
  if (HasChanges()) {
    const float opening = Screens::OptionEntry(m_Initial, m_Gamma);
    // The current value follows only when a module took the opening one. Without a module the
    // difference stays, and HasChanges keeps answering true.
    if (ApplyGamma(opening) != nullptr) Screens::OptionEntry(m_Current, m_Gamma) = opening;
  }
  SendAction(Screens::kBackLabel);
}

IOptionsModule* GammaOptionsController::ApplyGamma(float gamma) {
  auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController());
  if (options == nullptr) return nullptr;
  options->SetGammaCorrection(gamma);
  options->ApplyGamma();
  return options;
}

// ---- camera

IOptionsModule* GetOptionsCameraDistHelper(CMacroController* macro, float distance) {
  auto* options = Screens::FindPageModule<IOptionsModule>(macro);
  if (options != nullptr) options->SetCustomCameraDist(distance);
  return options;
}

const ClassID& CameraOptionsController::StaticClassId() {
  static const Screens::PageClassId id("CameraOptionsController");
  return id;
}

// IsA is asked in both directions, so a class derived from BaseRaceMacroController passes, and so
// does a class it derives from. A null controller counts as unrelated.
bool CameraOptionsController::IsRaceRelated(const CMacroController* macro) {
  if (macro == nullptr) return false;
  const ClassID& own = macro->GetClassID();
  return own.IsA(BaseRaceMacroController::s_ClassID) || BaseRaceMacroController::s_ClassID.IsA(own);
}

CameraOptionsController::CameraOptionsController(const ViewControllerCreationArgs& args) : ViewController(args) {
  if (IsRaceRelated(GetMacroController())) m_bCameraPushed = cameralib::PushThirdPersonCamera();
  Screens::SubscribeProgressEvent(m_Changed, this, Screens::kProgressChanged, &CameraOptionsController::OnProgressChanged);
}

CameraOptionsController::~CameraOptionsController() {
  // Paired with the push in the constructor: the camera is popped only if that push answered true
  // and the macro controller is still race related.
  if (m_bCameraPushed && IsRaceRelated(GetMacroController())) cameralib::PopThirdPersonCamera();
}

void CameraOptionsController::OnEnter() {
  auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController());
  Widgets::DataView::IModel* view = Screens::FindDataView(kCameraView);
  if (options == nullptr || view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  m_fOpening = options->GetCustomCameraDist();
  m_fCurrent = m_fOpening;
  // From here on a difference counts as a change. When OnEnter stops early m_fOpening is still
  // 0.0, and this flag keeps OnAction from writing that 0.0 to the options as a distance.
  m_bFilled = true;
  Screens::SetValue(view, "CameraDist", m_fOpening);
  Screens::OptionsPageLog().Info("the camera page opens at %.2f", static_cast<double>(m_fOpening));
}

void CameraOptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const char* action = name.c_str();
  const bool leaving = Screens::OptionActionIs(action, "BACK_PRESSED") || Screens::OptionActionIs(action, "OK_PRESSED");
  const bool changed = m_bFilled && m_fCurrent != m_fOpening;
  if (leaving && changed) {
    SendAction(Screens::kSaveOptionsLabel);
    return;
  }
  if (!leaving && !Screens::OptionActionIs(action, "BACK_CONFIRM")) return;
  // Only BACK_CONFIRM gets here with a change, because BACK_PRESSED and OK_PRESSED have already
  // returned with SAVE_OPTIONS.
  if (changed) {
    GetOptionsCameraDistHelper(GetMacroController(), m_fOpening);
    m_fCurrent = m_fOpening;
  }
  SendAction(Screens::kBackLabel);
}

void CameraOptionsController::OnProgressChanged(Widgets::ProgressEventParam& param) {
  if (!SliderIs(param, "CameraDistChanged")) return;
  // The distance is recorded only after a module took it, so a value that reached no options does
  // not count as a change. The gamma page records its value either way.
  if (GetOptionsCameraDistHelper(GetMacroController(), param.m_fValue) == nullptr) return;
  m_fCurrent = param.m_fValue;
  Screens::OptionsPageLog().Info("camera distance set to %.2f", static_cast<double>(param.m_fValue));
}

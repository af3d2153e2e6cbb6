/*
 * Runs a menu state whose page is one layer of a layer group. Entry acquires the layer, gives the
 * group pointers to the state's own parameters, dialogs and package handler, and steps it; the
 * handler passes saved data to the page once the layers are in. While the state is active, dialog
 * answers and the auto-skip turn into labels or controller actions. Exit closes the current
 * group's layers, then waits for them and for the state's dialog before letting go of the layer,
 * so that the next entry acquires again. The polling variant raises a label when a task completes.
 */
#include "flow/states/ViewState.h"

#include "flow/controllers/ViewController.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/macro/MacroController.h"
#include "flow/states/TaskPollingState.h"
#include "kiv/core/LogContext.h"
#include "widgets/views/View.h"

const ClassID ViewState::s_ClassID("ViewState", &SavedState::s_ClassID);
const ClassID TaskPollingViewState::s_ClassID("TaskPollingViewState", &ViewState::s_ClassID);

const KIV::LogContext& ViewStateLog() {
  static const KIV::LogContext log("/FSM/ViewState");
  return log;
}

// --- the page's data packages

static void ViewStateAllocateDeclared(DynamicMetadataClass* package) {
  // A package with nothing declared has size 0 and gets no instance; one that already has an
  // instance keeps it.
  if (package->GetSize() > 0 && package->GetInstance() == nullptr) package->Allocate();
}

// Drops the two package pointers only. The layer and the view's store stay, so what the view saved
// outlives a reset.
void ViewStateDataPackageHandler::Reset() {
  m_pRestore = nullptr;
  m_pInputToGive = nullptr;
}

void ViewStateDataPackageHandler::FillFromControllers(DynamicMetadataClass* package) {
  ViewController* controller = m_pLayer != nullptr ? m_pLayer->GetController() : nullptr;
  if (controller == nullptr || package == nullptr) return;
  // The order matters: declaring gives the package its size, the size decides the allocation, and
  // the values are written last.
  controller->DeclareDataPackage(package);
  ViewStateAllocateDeclared(package);
  controller->WriteDataPackage(package);
}

void ViewStateDataPackageHandler::FillFromControllersAndViews(DynamicMetadataClass* package) {
  if (package == nullptr || m_pLayer == nullptr) return;
  ViewController* controller = m_pLayer->GetController();
  Widgets::View* view = m_pLayer->GetView();
  // Emptied before the view declares again, so nothing from an earlier visit remains. Without a
  // view the store stays empty and OnEntryComplete has nothing to restore.
  m_ViewStore.Clear();
  if (controller != nullptr) controller->DeclareStatePackage(package);
  if (view != nullptr) view->DeclareSavedState(&m_ViewStore);
  ViewStateAllocateDeclared(package);
  if (controller != nullptr) controller->WriteStatePackage(package);
  if (view != nullptr) view->SaveState(&m_ViewStore);
}

void ViewStateDataPackageHandler::ForgetSavedPage() { m_ViewStore.Clear(); }

void ViewStateDataPackageHandler::OnEntryComplete(const Layers::LayerTable& /*active*/) {
  if (m_pLayer == nullptr) return;
  ViewController* controller = m_pLayer->GetController();
  Widgets::View* view = m_pLayer->GetView();
  // The saved state goes in first and the input package last, so the controller receives new input
  // after its old state is back.
  if (m_pRestore != nullptr && controller != nullptr) controller->RestoreStatePackage(m_pRestore);
  if (view != nullptr && m_ViewStore.Count() > 0) view->RestoreState(&m_ViewStore);
  if (m_pInputToGive != nullptr && controller != nullptr) controller->RegisterDataPackage(m_pInputToGive);
}

// --- ViewState

ViewState::ViewState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : SavedState(labelHandler, name, controller) {
  AddFlags(kFlagForwardsActions);
  m_Record.slotIndex = kViewSlot;
}

ViewState::~ViewState() = default;

Layers::LayerGroup* ViewState::FindGroup() const {
  Layers::LayerManager* manager = Layers::LayerManager::GetInstance();
  return manager != nullptr ? manager->GetGroup(m_View.group) : nullptr;
}

bool ViewState::AcquireViewLayer() {
  // The flag stays set until UpdateExiting clears it, so PrepareLayerTable and OnEnter can both
  // call this in one entry and share one layer.
  if (m_bLayerCreated) return true;
  Layers::LayerGroup* group = FindGroup();
  if (group == nullptr) return false;
  m_Record.slotIndex = kViewSlot;
  m_pLayer = group->AcquireLayer(m_Record, m_View.group);
  m_bLayerCreated = m_pLayer != nullptr;
  m_Handler.SetLayer(m_pLayer);
  return m_bLayerCreated;
}

void ViewState::PrepareLayerTable(Layers::LayerTable& incoming) {
  incoming.Clear();
  if (AcquireViewLayer()) incoming.Set(kViewSlot, m_pLayer);
}

ViewController* ViewState::GetViewController() const { return m_pLayer != nullptr ? m_pLayer->GetController() : nullptr; }

void ViewState::OnEnter() {
  if (!AcquireViewLayer()) return;
  Layers::LayerGroup* group = FindGroup();
  if (group == nullptr) return;
  // Rebuilt from scratch at each call, so a repeated OnEnter does not add the handler to the
  // listeners twice. The pointers below lead into this state's members, which must outlive their
  // use by the group.
  m_EntryData = Layers::LayerStateData();
  m_EntryData.actionSink = GetLabelHandler();
  m_EntryData.macroController = GetMacroController();
  m_EntryData.transitionBehaviour = GetTransitionBehaviour();
  m_EntryData.viewParams = &m_View.viewParams;
  m_EntryData.controllerParams = &m_View.controllerParams;
  m_EntryData.dialogHelper = &m_View.dialogs;
  m_EntryData.listeners.PushBack(&m_Handler);
  // Entered straight (no machine switch before): the group gets the state's layer now.
  if (group->GetPhase() <= Layers::LayerGroup::kPhaseIdle && group->GetIncomingTable().CountUsed() == 0) {
    PrepareLayerTable(group->GetIncomingTable());
  }
  // When the step answers false, the stopwatch is not restarted and the base class does not enter.
  if (!group->Step(m_EntryData)) return;
  m_View.RestartStopwatch();
  SavedState::OnEnter();
}

void ViewState::UpdateEntering() {
  Layers::LayerGroup* group = FindGroup();
  // A group that cannot be found counts as entered, so the state does not wait here for ever; it
  // becomes active even when the page is not shown.
  if (group != nullptr && !group->AreLayersEntered()) return;
  const bool shown = m_pLayer != nullptr && m_pLayer->GetState() == Layers::ViewLayer::kEntered;
  ViewStateLog().Info("%s: page \"%s\" %s", GetName(), m_Record.pageName.c_str(), shown ? "shown" : "not shown");
  m_iPhase = kPhaseActive;
}

void ViewState::UpdateView() {
  if (m_View.dialogs.TakeResult(m_View.dialogResult)) {
    if (m_View.dialogResult.kind == DialogHelper::kResultLabel) {
      RaiseLabel(m_View.dialogResult.target.c_str());
    } else {
      // An action bound to a dialog answer goes to the page's controller.
      ForwardAction(m_View.dialogResult.target.c_str());
    }
  }
  // Checked apart from the dialog result, so one update can raise a dialog's label and then
  // "PROCEED".
  if (m_View.TakeAutoSkip()) RaiseLabel("PROCEED");
}

void ViewState::Update() {
  UpdateView();
  SavedState::Update();
}

Layers::LayerGroup* MenuStatesCurrentLayerGroup() {
  Layers::LayerManager* manager = Layers::LayerManager::GetInstance();
  return manager != nullptr ? manager->GetCurrentGroup() : nullptr;
}

void ViewState::OnExit() {
  // Closes the manager's current group, which need not be the group this state is named for.
  if (Layers::LayerGroup* current = MenuStatesCurrentLayerGroup()) current->CloseAllLayers();
  m_View.CancelDialog();
  SavedState::OnExit();
}

void ViewState::UpdateExiting() {
  Layers::LayerGroup* current = MenuStatesCurrentLayerGroup();
  // Only a current group in the switching phase, or no current group at all, lets the exit go on;
  // the dialog withdrawn in OnExit is waited for next.
  if (current != nullptr && current->GetPhase() != Layers::LayerGroup::kPhaseSwitching) return;
  if (!m_View.IsDialogGone()) return;
  if (Layers::LayerGroup* group = FindGroup()) group->SetPhase(Layers::LayerGroup::kPhaseIdle);
  m_bLayerCreated = false;
  m_pLayer = nullptr;
  m_iPhase = kPhaseDone;
}

void ViewState::ForwardAction(const char* action) {
  ViewController* controller = GetViewController();
  // Before the page has a controller, the action goes to the main controller of the state's group;
  // without that too, it is dropped.
  if (controller == nullptr) {
    Layers::LayerGroup* group = FindGroup();
    controller = group != nullptr ? group->GetMainController() : nullptr;
  }
  if (controller == nullptr || action == nullptr) return;
  controller->ProcessAction(ViewController::ActionName(action), MenuStates::ActionArgument(), CObjectId());
}

void ViewState::HandleAction(const char* name) {
  if (IgnoresActions()) return;
  if (name == nullptr) return;
  if (ViewController* controller = GetViewController()) {
    controller->ProcessAction(ViewController::ActionName(name), MenuStates::ActionArgument(), CObjectId());
    return;
  }
  // Reached only when the page has no controller: the name is then taken as a dialog key. Unlike
  // ForwardAction, this does not turn to the group's main controller.
  m_View.dialogs.ShowDialog(CObjectId(name), nullptr, nullptr, GetMacroController());
}

void ViewState::SetMacroController(CMacroController* controller) {
  SavedState::SetMacroController(controller);
  if (ViewController* view = GetViewController()) view->SetMacroController(controller);
}

void ViewState::SetDialog(const CsvStringList<64>& values) {
  // The key is declared only for a well-formed property; otherwise the shared part answers null
  // and no name is added.
  if (const char* key = m_View.SetDialog(values)) AddDeclaredName(key);
}

// --- TaskPollingViewState

TaskPollingViewState::TaskPollingViewState(IFSMTransitionHandler* labelHandler, const char* name,
                                           CMacroController* controller)
    : ViewState(labelHandler, name, controller) {
  m_pTaskOwner = TaskPollingState::FindTaskOwner(controller);
}

void TaskPollingViewState::OnEnter() {
  ViewState::OnEnter();
  // Looked up again at each entry, because SetMacroController may have replaced the controller
  // known at construction.
  m_pTaskOwner = TaskPollingState::FindTaskOwner(GetMacroController());
  m_bCompleted = false;
}

void TaskPollingViewState::Update() {
  // Without a task owner there is nothing to poll, so the task counts as complete at the first
  // update. The flag keeps the hook and the label to once per entry.
  if (!m_bCompleted && (m_pTaskOwner == nullptr || m_pTaskOwner->PollTask(m_uTaskId))) {
    OnTaskComplete();
    m_bCompleted = true;
    RaiseLabel("TASK_COMPLETE");
  }
  // Calls the grandparent directly, which leaves out UpdateView and with it the dialog results and
  // the auto-skip.
  SavedState::Update();
}

void TaskPollingViewState::ReadPackageValues(DynamicMetadataClass* package) {
  TaskPollingState::QueryTaskId(m_szTaskQuery.c_str(), package, m_uTaskId);
}

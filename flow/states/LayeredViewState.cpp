/*
 * Brings a menu state's declared pages on screen through a layer group and takes them down again.
 * The declaration methods fill a record list ordered by slot; PrepareLayers turns it into acquired
 * layers in m_Slots, a table the data package handler reads through a pointer. OnEnter steps the
 * group until it reports done, then UpdateEntering makes the state active. OnLeaving must come
 * before OnExit and UpdateExiting, since it decides whether they close the layers. The two waiting
 * states reuse this path and raise PROCEED when their wait is over.
 */
#include "flow/states/LayeredViewState.h"

#include <cstdlib>
#include <cstring>

#include "flow/controllers/ViewController.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/layers/LayerGroup.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "flow/macro/MacroController.h"
#include "flow/states/ControllerBehaviours.h"
#include "flow/states/ViewState.h"
#include "gamelibs/resources/WorkingThread.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "widgets/views/View.h"

const ClassID LayeredViewState::s_ClassID("LayeredViewState", &SavedState::s_ClassID);
const ClassID WaitPendingWorks::s_ClassID("WaitPendingWorks", &LayeredViewState::s_ClassID);
const ClassID WaitWorkingThread::s_ClassID("WaitWorkingThread", &LayeredViewState::s_ClassID);

const KIV::LogContext& LayeredViewStateLog() {
  static const KIV::LogContext log("/FSM/LayeredViewState");
  return log;
}

// --- the pages' data packages

void LayeredViewStateDataPackageHandler::Reset() {
  // Drops only the two package pointers. The saved view stores stay filled until ForgetSavedPage
  // or the next save.
  m_pRestore = nullptr;
  m_pInputToGive = nullptr;
}

// Each controller declares its items before it writes them, because the package can only be
// allocated once it has a size. An instance that already exists is kept, and the main controller
// comes after the slots.
void LayeredViewStateDataPackageHandler::FillFromControllers(DynamicMetadataClass* package) {
  if (package == nullptr || m_pSlots == nullptr) return;
  auto fill = [package](ViewController* controller) {
    if (controller == nullptr) return;
    controller->DeclareDataPackage(package);
    if (package->GetSize() > 0 && package->GetInstance() == nullptr) package->Allocate();
    controller->WriteDataPackage(package);
  };
  for (Layers::ViewLayer* layer : m_pSlots->slots) fill(layer != nullptr ? layer->GetController() : nullptr);
  fill(m_pSlots->mainController);
}

// Saves the page for a later return: controllers write into the package, views into the store with
// the same index as their slot. A store is cleared before its view declares anything, so nothing
// of an earlier save remains. The main controller is handled last and without a view, as the views
// are reached through their layers.
void LayeredViewStateDataPackageHandler::FillFromControllersAndViews(DynamicMetadataClass* package) {
  if (package == nullptr || m_pSlots == nullptr) return;
  auto fill = [package](ViewController* controller, Widgets::View* view, Widgets::ViewStateStore* store) {
    if (controller != nullptr) controller->DeclareStatePackage(package);
    if (view != nullptr && store != nullptr) {
      store->Clear();
      view->DeclareSavedState(store);
    }
    if (package->GetSize() > 0 && package->GetInstance() == nullptr) package->Allocate();
    if (controller != nullptr) controller->WriteStatePackage(package);
    if (view != nullptr && store != nullptr) view->SaveState(store);
  };
  for (int i = 0; i < Layers::kLayerSlots; ++i) {
    Layers::ViewLayer* layer = m_pSlots->slots[i];
    if (layer == nullptr) continue;
    fill(layer->GetController(), layer->GetView(), &m_ViewStores[i]);
  }
  fill(m_pSlots->mainController, nullptr, nullptr);
}

void LayeredViewStateDataPackageHandler::ForgetSavedPage() {
  // OnEntryComplete skips stores with a count of 0, so the next entry restores no view from them.
  for (Widgets::ViewStateStore& store : m_ViewStores) store.Clear();
}

void LayeredViewStateDataPackageHandler::OnEntryComplete(const Layers::LayerTable& /*active*/) {
  if (m_pSlots == nullptr) return;
  // The order within a slot matters: the controller's saved state comes first, then the view's,
  // and the new input package last, so that fresh input is applied on top of what was restored.
  auto restore = [this](ViewController* controller, Widgets::View* view, Widgets::ViewStateStore* store) {
    if (m_pRestore != nullptr && controller != nullptr) controller->RestoreStatePackage(m_pRestore);
    if (view != nullptr && store != nullptr && store->Count() > 0) view->RestoreState(store);
    if (m_pInputToGive != nullptr && controller != nullptr) controller->RegisterDataPackage(m_pInputToGive);
  };
  for (int i = 0; i < Layers::kLayerSlots; ++i) {
    Layers::ViewLayer* layer = m_pSlots->slots[i];
    if (layer != nullptr) restore(layer->GetController(), layer->GetView(), &m_ViewStores[i]);
  }
  restore(m_pSlots->mainController, nullptr, nullptr);
}

// --- LayeredViewState

LayeredViewState::LayeredViewState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
    : SavedState(labelHandler, name, controller), m_DefaultEnter("FRM_ENTER_next") {
  AddFlags(kFlagForwardsActions);
}

LayeredViewState::~LayeredViewState() {
  // The group may outlive the state: it must not call back into it.
  if (Layers::LayerGroup* group = FindGroup()) {
    if (group->GetEnterListener() == this) group->SetEnterListener(nullptr);
  }
}

Layers::LayerGroup* LayeredViewState::FindGroup() const {
  Layers::LayerManager* manager = Layers::LayerManager::GetInstance();
  return manager != nullptr ? manager->GetGroup(m_View.group) : nullptr;
}

// The result points into the list itself. Use it before the next InsertDeclared, which may move
// the records.
Layers::LayerRecord* LayeredViewState::FindDeclared(int index) {
  for (Layers::LayerRecord& record : m_DeclaredLayers) {
    if (record.slotIndex == index) return &record;
  }
  return nullptr;
}

void LayeredViewState::InsertDeclared(const Layers::LayerRecord& record) {
  // Keeps the list sorted by slot index, the order in which PrepareLayers acquires the layers.
  // With 0 and 2 in the list, a record for 1 stops at position 1 and gives 0, 1, 2; an equal index
  // goes behind the existing one.
  int at = 0;
  while (at < m_DeclaredLayers.Count() && m_DeclaredLayers[at].slotIndex <= record.slotIndex) ++at;
  m_DeclaredLayers.Insert(at, record);
}

// "index, page, controller, action" with "!" before the index for a reload, and named items
// ("RenderSection=", "View=", "Controller=", "RestartAction=") anywhere.
void LayeredViewState::DeclareLayer(const CsvStringList<128>& values) {
  Layers::LayerRecord record;
  record.slotIndex = Layers::kNoSlot;
  // Counts only the items without "=". For "View=Main, !2" the first item leaves it at 0, so "!2"
  // is still read as the index: slot 2 with reload set.
  int positional = 0;
  for (int i = 0; i < values.Count(); ++i) {
    const char* item = values.GetText(i);
    if (const char* equals = std::strchr(item, '=')) {
      KIV::TString<char> key(item, static_cast<int>(equals - item));
      key.trim();
      KIV::TString<char> value(equals + 1);
      value.trim();
      if (key.Equals("RenderSection")) {
        record.rendererId = value.IsEmpty() ? CObjectId() : CObjectId(value.c_str());
      } else if (key.Equals("View")) {
        record.pageName.Assign(value.c_str());
      } else if (key.Equals("Controller")) {
        record.controllerName.Assign(value.c_str());
      } else if (key.Equals("RestartAction")) {
        record.initialAction.Assign(value.c_str());
      }
      continue;
    }
    switch (positional++) {
      case 0: {
        const char* number = item;
        if (number[0] == '!') {
          record.reload = 1;
          ++number;
        }
        char* end = nullptr;
        const unsigned long index = std::strtoul(number, &end, 10);
        // Past the slots (or unreadable): a layer without a slot.
        record.slotIndex = end != number && index < static_cast<unsigned long>(Layers::kNoSlot)
                               ? static_cast<KIV::int32>(index)
                               : Layers::kNoSlot;
        break;
      }
      case 1:
        record.pageName.Assign(item);
        break;
      case 2:
        record.controllerName.Assign(item);
        break;
      case 3:
        record.initialAction.Assign(item);
        break;
      default:
        break;
    }
  }
  // A second declaration of the same index replaces the record in place. Its focus value is not
  // copied, so a layer that SetUnfocusedLayers has already marked stays unfocused.
  if (Layers::LayerRecord* existing = FindDeclared(record.slotIndex)) {
    existing->pageName = record.pageName;
    existing->controllerName = record.controllerName;
    existing->initialAction = record.initialAction;
    existing->rendererId = record.rendererId;
    existing->slotIndex = record.slotIndex;
    existing->reload = record.reload;
    return;
  }
  InsertDeclared(record);
}

void LayeredViewState::SetUnfocusedLayers(const CsvStringList<64>& values) {
  for (int i = 0; i < values.Count(); ++i) {
    char* end = nullptr;
    const char* text = values.GetText(i);
    const unsigned long index = std::strtoul(text, &end, 10);
    // Skips text that does not start with a number, and values that the signed 32-bit slot index
    // cannot hold.
    if (end == text || index > 0x7FFFFFFFul) continue;
    if (Layers::LayerRecord* existing = FindDeclared(static_cast<int>(index))) {
      existing->focus = 0;
      continue;
    }
    // An index with no record yet gets an otherwise empty one; a later DeclareLayer for that index
    // finds it and fills it in place.
    Layers::LayerRecord empty;
    empty.slotIndex = static_cast<KIV::int32>(index);
    InsertDeclared(empty);
  }
}

void LayeredViewState::SetExitLayersTransitions(const CsvStringList<64>& values) {
  for (int i = 0; i < values.Count(); ++i) m_ExitLayerLabels.PushBack(CObjectId(values.GetText(i)));
}

// Takes "label, target" and an optional mode. Two values mean a modal page, and ENTER_POPUP also
// sets the popup flag, which lets the pages below keep their input in OnModalTransition. With any
// other third value the record is still modal, but enterModal keeps its default.
void LayeredViewState::SetModalTransition(const CsvStringList<64>& values) {
  if (values.Count() < 2) return;
  TransitionRecord record;
  record.label.Assign(values.GetText(0));
  record.target.Assign(values.GetText(1));
  record.modal = true;
  if (values.Count() == 2) {
    record.enterModal = true;
  } else if (std::strcmp(values.GetText(2), "ENTER_MODAL") == 0) {
    record.enterModal = true;
  } else if (std::strcmp(values.GetText(2), "ENTER_POPUP") == 0) {
    record.enterModal = true;
    record.popup = true;
  }
  AddTransitionRecord(record);
}

void LayeredViewState::AddAnimations(AnimationMap& map, const CsvStringList<128>& values) {
  if (values.Count() < 2) return;
  const char* label = values.GetText(0);
  const CObjectId id(label);
  Layers::AnimationEnterConfig* config = map.Find(id);
  // Calls for the same label add to one config. After an insert the map is searched again, because
  // the entries must go into the stored config and not into the temporary passed in.
  if (config == nullptr) {
    if (map.Insert(id, Layers::AnimationEnterConfig(label)).first == nullptr) return;
    config = map.Find(id);
    if (config == nullptr) return;
  }
  for (int i = 1; i < values.Count(); ++i) {
    const char* item = values.GetText(i);
    const char* colon = std::strchr(item, ':');
    if (colon == nullptr) continue;
    KIV::TString<char> key(item, static_cast<int>(colon - item));
    key.trim();
    KIV::TString<char> animation(colon + 1);
    animation.trim();
    // A number names a slot, any other key a page.
    KIV::GVariant keyValue;
    char* end = nullptr;
    const unsigned long slot = std::strtoul(key.c_str(), &end, 10);
    // The whole key must be a number to count as a slot: "2:FRM_A" addresses slot 2, while
    // "2b:FRM_A" addresses a page named "2b".
    if (!key.IsEmpty() && end != nullptr && *end == '\0' && slot <= 0xFFFFFFFFul) {
      keyValue.SetUInt(static_cast<KIV::uint32>(slot));
    } else {
      keyValue.FromString(key.c_str(), KIV::kVariantString);
    }
    config->AddEntry(keyValue, animation.c_str());
  }
}

void LayeredViewState::SetDialog(const CsvStringList<64>& values) {
  if (const char* key = m_View.SetDialog(values)) AddDeclaredName(key);
}

// Picks the entry animation before any view is shown. A config declared for the label wins;
// without one, the automatic animation follows the direction of travel. The pointer refers to the
// map or to m_DefaultEnter, both owned by this state, and lasts until UpdateEntering clears it.
void LayeredViewState::OnArrive(const char* label, bool isBack) {
  m_pChosenEnter = label != nullptr ? m_EnterAnimations.Find(CObjectId(label)) : nullptr;
  if (m_pChosenEnter == nullptr && m_bAutoEnterAnimation) {
    m_DefaultEnter = Layers::AnimationEnterConfig(isBack ? "FRM_ENTER_prev" : "FRM_ENTER_next");
    m_pChosenEnter = &m_DefaultEnter;
  }
}

// Runs once per entry, either through PrepareLayerTable or from OnEnter; m_bLayersPrepared tells
// the two apart. Without a group the flag stays false, so a later call tries again.
void LayeredViewState::PrepareLayers() {
  m_Slots.Clear();
  m_pMainController = nullptr;
  Layers::LayerGroup* group = FindGroup();
  if (group == nullptr) return;
  group->SetEnterListener(this);
  for (const Layers::LayerRecord& record : m_DeclaredLayers) {
    Layers::ViewLayer* layer = group->AcquireLayer(record, m_View.group);
    // A record whose index lies outside the table still has its layer acquired, but the state
    // keeps no pointer to it. Its page therefore gets no exit animation, input switch or saved
    // view from here.
    if (record.slotIndex >= 0 && record.slotIndex < Layers::kLayerSlots) m_Slots.Set(record.slotIndex, layer);
  }
  m_bLayersPrepared = true;
  m_Handler.SetSlots(&m_Slots);
}

void LayeredViewState::PrepareLayerTable(Layers::LayerTable& incoming) {
  if (!m_bLayersPrepared) PrepareLayers();
  incoming = m_Slots;
}

// Builds the data afresh for each use, as the dialog helper, parameters and slot table are passed
// by address. They are members of this state, so the state must outlive the group's use of them.
void LayeredViewState::FillEntryData() {
  m_EntryData = Layers::LayerStateData();
  m_EntryData.actionSink = GetLabelHandler();
  m_EntryData.macroController = GetMacroController();
  m_EntryData.transitionBehaviour = GetTransitionBehaviour();
  m_EntryData.mainControllerClass = m_oMainControllerClass;
  m_EntryData.subControllerClasses = m_ControllerBehaviours;
  m_EntryData.viewParams = &m_View.viewParams;
  m_EntryData.controllerParams = &m_View.controllerParams;
  m_EntryData.dialogHelper = &m_View.dialogs;
  m_EntryData.listeners.PushBack(&m_Handler);
  m_EntryData.listeners.PushBack(this);
  m_EntryData.stateTable = &m_Slots;
}

void LayeredViewState::OnEnter() {
  Layers::LayerGroup* group = FindGroup();
  if (group == nullptr) return;
  if (!m_bLayersPrepared) {
    PrepareLayers();
    // Entered straight (no machine switch before): the group gets the state's layers now.
    if (group->GetPhase() <= Layers::LayerGroup::kPhaseIdle) group->GetIncomingTable() = m_Slots;
  }
  FillEntryData();
  // Until the group's step reports true, nothing below runs and the entry is not complete. A
  // repeated call goes on from there without acquiring the layers again, thanks to
  // m_bLayersPrepared.
  if (!group->Step(m_EntryData)) return;
  m_pMainController = group->GetMainController();
  // The main controller is put in the shared table as well, since the data package handler reaches
  // it only through there.
  m_Slots.mainController = m_pMainController;
  m_View.RestartStopwatch();
  SavedState::OnEnter();
}

void LayeredViewState::UpdateEntering() {
  Layers::LayerGroup* group = FindGroup();
  // The state stays in its entering phase while any layer is still coming in; without a group
  // there is nothing to wait for.
  if (group != nullptr && !group->AreLayersEntered()) return;
  // Views shown from now on (modal pages) take no entry animation of the label.
  m_pChosenEnter = nullptr;
  int shown = 0;
  for (Layers::ViewLayer* layer : m_Slots.slots) {
    if (layer != nullptr && layer->GetState() == Layers::ViewLayer::kEntered) ++shown;
  }
  LayeredViewStateLog().Info("%s: %d of %d layers shown", GetName(), shown, m_Slots.CountUsed());
  m_iPhase = kPhaseActive;
}

void LayeredViewState::OnViewEntered(Layers::ViewLayer* /*layer*/, Widgets::View* view) {
  Layers::LayerGroup* group = FindGroup();
  // Does nothing once UpdateEntering has cleared the chosen animation, which is how pages opened
  // later go without it.
  if (m_pChosenEnter == nullptr || group == nullptr || view == nullptr) return;
  m_pChosenEnter->ApplyEnter(group->GetActiveTable(), view, m_bAutoEnterAnimation);
}

void LayeredViewState::OnMainControllerCreated(ViewController* controller) {
  if (controller == nullptr) return;
  if (auto* behaviour = dynamic_cast<MenuStates::ControllerBehaviourBase*>(controller)) {
    behaviour->SetControllerParams(&m_View.controllerParams);
  }
  // Only the main controller and its direct subcontrollers are offered the parameters; deeper
  // levels are not visited. The casts pick out the behaviours that can take them.
  for (int i = 0; i < controller->GetSubControllerCount(); ++i) {
    if (auto* behaviour = dynamic_cast<MenuStates::ControllerBehaviourBase*>(controller->GetSubController(i))) {
      behaviour->SetControllerParams(&m_View.controllerParams);
    }
  }
}

void LayeredViewState::Update() {
  // TakeResult reports a finished dialog. A label result moves the menu machine, any other kind is
  // sent to the layers as an action on behalf of the dialog's owner. This comes before the base
  // update, so a label raised here is already known to it.
  if (m_View.dialogs.TakeResult(m_View.dialogResult)) {
    if (m_View.dialogResult.kind == DialogHelper::kResultLabel) {
      RaiseLabel(m_View.dialogResult.target.c_str());
    } else if (Layers::LayerGroup* group = FindGroup()) {
      group->DispatchAction(m_View.dialogResult.target.c_str(), m_View.dialogResult.owner);
    }
  }
  if (m_View.TakeAutoSkip()) RaiseLabel("PROCEED");
  SavedState::Update();
}

void LayeredViewState::OnLeaving() {
  const CObjectId exit(GetExitLabel());
  // The decision is stored because both OnExit, which starts closing the layers, and
  // UpdateExiting, which waits and detaches them, depend on it. Only labels given to
  // SetExitLayersTransitions close the layers.
  m_bClosingLayers = m_ExitLayerLabels.Find(exit) >= 0;
}

void LayeredViewState::OnTransitionTaken(const char* label) {
  if (label == nullptr) return;
  // An exit animation declared for the label takes precedence. The automatic one is built from the
  // label itself and is applied with the automatic flag set.
  if (const Layers::AnimationEnterConfig* config = m_ExitAnimations.Find(CObjectId(label))) {
    config->ApplyExit(m_Slots, false);
  } else if (m_bAutoExitAnimation) {
    Layers::AnimationEnterConfig(label).ApplyExit(m_Slots, true);
  }
}

bool LayeredViewState::IsPopupLabel(const char* label) const {
  for (const TransitionRecord& record : GetTransitions()) {
    // The first modal transition with this label decides; a label with no modal record counts as
    // no popup.
    if (record.modal && MenuLabelsEqual(record.label.c_str(), label)) return record.popup;
  }
  return false;
}

static void LayeredViewStateSetInput(Widgets::View* view, bool enabled) {
  if (view == nullptr) return;
  Widgets::View::Parameters parameters;
  KIV::GVariant value;
  value.SetBool(enabled);
  parameters.PushBack(value);
  // The switch goes through the view's named action with one boolean parameter, so each page
  // handles it in its own way.
  view->InvokeAction("SetInputEnabledAction", parameters);
}

void LayeredViewState::SetInputOfOthers(const Layers::ViewLayer* keep, bool enabled) {
  for (Layers::ViewLayer* layer : m_Slots.slots) {
    if (layer != nullptr && layer != keep) LayeredViewStateSetInput(layer->GetView(), enabled);
  }
}

// Opens a page over the state's own (mode not 0) or closes it (mode 0), where target is a view
// name. A page already in the slots and not opened on request is only shown or hidden; a page
// found nowhere is opened as a new layer, and a requested one is closed for good.
void LayeredViewState::OnModalTransition(const char* label, const char* target, int mode, int depth) {
  if (target == nullptr) return;
  const bool entering = mode != 0;
  Layers::ViewLayer* found = nullptr;
  for (Layers::ViewLayer* layer : m_Slots.slots) {
    if (layer != nullptr && layer->GetView() != nullptr && std::strcmp(layer->GetView()->GetName(), target) == 0) {
      found = layer;
      break;
    }
  }
  // Only the first modal level switches the input of the pages below, since at deeper levels it is
  // already off. A new page is not in the slots yet, so found is null and every present page is
  // switched off before it opens. Closing switches the input back on for all but the page that
  // goes.
  if (depth == 1) {
    if (entering && !IsPopupLabel(label)) SetInputOfOthers(found, false);
    if (!entering) SetInputOfOthers(found, true);
  }
  Layers::LayerGroup* group = FindGroup();
  // Each depth has its own slot: depth 1 uses kFirstModalSlot + 1, depth 2 the one after. Opening
  // and closing must be given the same depth to reach the same entry.
  const int slot = Layers::kFirstModalSlot + depth;
  if (found != nullptr && found->IsRequested()) {
    if (!entering) {
      if (group != nullptr) group->CloseLayer(found);
      m_Slots.Set(slot, nullptr);
      const int at = m_ModalLayers.Find(found);
      if (at >= 0) m_ModalLayers.EraseAt(at);
    }
    return;
  }
  if (found == nullptr) {
    // Closing a page that is not there is ignored, as is opening one without a group.
    if (!entering || group == nullptr) return;
    FillEntryData();
    Layers::ViewLayer* opened = group->OpenNamedLayer(m_EntryData, target, slot);
    if (opened == nullptr) return;
    m_Slots.Set(slot, opened);
    m_ModalLayers.PushBack(opened);
    return;
  }
  Widgets::View* view = found->GetView();
  if (entering) {
    m_ModalLayers.PushBack(found);
    view->SetVisibleFlag(true);
    view->RequestFocus();
  } else {
    const int at = m_ModalLayers.Find(found);
    if (at >= 0) m_ModalLayers.EraseAt(at);
    view->SetVisibleFlag(false);
  }
}

void LayeredViewState::OnExit() {
  if (m_bClosingLayers) {
    if (Layers::LayerGroup* current = MenuStatesCurrentLayerGroup()) current->CloseAllLayers();
  }
  m_View.CancelDialog();
  // The controllers were given the address of this state's dialog helper. It is taken back from
  // the main controller and from every slot's controller, so that none keeps using it after the
  // exit.
  if (m_pMainController != nullptr) m_pMainController->SetDialogHelper(nullptr);
  for (Layers::ViewLayer* layer : m_Slots.slots) {
    if (layer != nullptr && layer->GetController() != nullptr) layer->GetController()->SetDialogHelper(nullptr);
  }
  SavedState::OnExit();
}

void LayeredViewState::HideView() {
  // The main controller's page, when it has one of its own.
  if (m_pMainController == nullptr) return;
  // Only a layer driven by the main controller itself is hidden; pages with other controllers are
  // left as they are.
  for (Layers::ViewLayer* layer : m_Slots.slots) {
    if (layer != nullptr && layer->GetView() != nullptr && layer->GetController() == m_pMainController) {
      layer->GetView()->SetVisibleFlag(false);
    }
  }
}

// Called again until the exit is complete: each early return leaves the phase unchanged. When
// layers are being closed it first waits for the current group to reach its switching phase, then
// in every case for the dialog to be gone.
void LayeredViewState::UpdateExiting() {
  if (m_bClosingLayers) {
    Layers::LayerGroup* current = MenuStatesCurrentLayerGroup();
    if (current != nullptr && current->GetPhase() != Layers::LayerGroup::kPhaseSwitching) return;
  }
  if (!m_View.IsDialogGone()) return;
  // Comes before the detach, because it finds the page through the layers' views and controllers.
  HideView();
  Layers::LayerGroup* group = FindGroup();
  if (m_bClosingLayers && group != nullptr) group->DetachAllLayers();
  if (group != nullptr) group->SetPhase(Layers::LayerGroup::kPhaseIdle);
  // Makes the next entry acquire its layers again. The slot table itself is cleared only then, at
  // the start of PrepareLayers.
  m_bLayersPrepared = false;
  m_ModalLayers.Clear();
  m_iPhase = kPhaseDone;
}

void LayeredViewState::HandleAction(const char* name) {
  if (IgnoresActions() || name == nullptr) return;
  // The action name serves as the dialog's id, so an action opens a dialog declared under the same
  // name.
  m_View.dialogs.ShowDialog(CObjectId(name), m_pMainController, nullptr, GetMacroController());
}

// --- the waiting states

void WaitPendingWorks::OnEnter() {
  if (m_iPhase == kPhaseEntryRequested && !AreLayersPrepared()) {
    m_iCountdown = kCountdown;
    m_iStep = 0;
  }
  LayeredViewState::OnEnter();
}

void WaitPendingWorks::Update() {
  LayeredViewState::Update();
  if (!m_bActive) return;
  CMacroController* controller = GetMacroController();
  IModule* resources = controller != nullptr ? controller->FindModule(IResources3dModule::s_ClassID) : nullptr;
  // Without the resources module there is nothing to wait for, so the flow goes on at once. Past
  // this point the controller cannot be null, as the module was found through it.
  if (resources == nullptr) {
    RaiseLabel("PROCEED");
    return;
  }
  --m_iCountdown;
  if (m_iCountdown >= 1) return;
  // The wait has two rounds of kCountdown updates. If kCountdown were 3, the race hook would run
  // on the third active update and PROCEED would be raised on the sixth. Step 2 then matches
  // neither branch, so the label is raised only once.
  if (m_iStep == 0) {
    controller->OnRaceHook();
    m_iCountdown = kCountdown;
    m_iStep = 1;
  } else if (m_iStep == 1) {
    m_iStep = 2;
    RaiseLabel("PROCEED");
  }
}

void WaitWorkingThread::Update() {
  LayeredViewState::Update();
  if (!m_bActive) return;
  WorkingThread* worker = WorkingThread::GetInstance();
  // A worker that does not exist counts as idle. The label is raised on each update that finds the
  // state active and the worker idle.
  if (worker == nullptr || !worker->IsBusy()) RaiseLabel("PROCEED");
}

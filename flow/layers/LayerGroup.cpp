/*
 * Moves one screen from one layered state to the next over repeated Step calls, so that old pages
 * can play their exits before new ones open. BeginEntering builds the next main controller and
 * sorts both tables' slots into leaving, entering and kept layers; CheckClosedLayers waits for the
 * leaving ones and releases them; Switch opens the rest and makes the incoming table the active
 * one. The group owns layers and controllers, while tables and work lists hold plain pointers that
 * ReleaseLayer and Reset must clear.
 */
#include "flow/layers/LayerGroup.h"

#include "flow/factory/FSMFactory.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/ViewLayer.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"

namespace Layers {

LayerGroup::LayerGroup(const CObjectId& id, KIV::MetadataRegistryContext* defaultContext)
    : m_oId(id), m_pDefaultContext(defaultContext) {}

LayerGroup::~LayerGroup() { Reset(); }

// The main controller exits while its layers still exist, and the layers forget both controllers
// before these are deleted, so none is left pointing at a dead one. The phase returns to none, so
// the next Step starts a fresh entry.
void LayerGroup::Reset() {
  if (m_pMainController != nullptr) {
    m_pMainController->ExitTree();
    m_pMainController->ExitAll();
  }
  for (ViewLayer* layer : m_OwnedLayers) {
    layer->ForgetController(m_pMainController);
    layer->ForgetController(m_pNextMainController);
  }
  DestroyController(m_pMainController, m_pContext);
  DestroyController(m_pNextMainController, m_pNextContext);
  for (ViewLayer* layer : m_OwnedLayers) MemDelete(layer);
  m_OwnedLayers.Free();
  m_Leaving.Free();
  m_Entering.Free();
  m_Closed.Free();
  m_History.Free();
  m_Listeners.Free();
  m_Active.Clear();
  m_Incoming.Clear();
  m_bChanged = false;
  m_pEnterListener = nullptr;
  m_pStateTable = nullptr;
  m_iPhase = kPhaseNone;
}

// Nulls each pointer before its delete, so code run by the destructor cannot reach the dying
// object through the member. The controller goes before the context it was created with.
void LayerGroup::DestroyController(ViewController*& controller, KIV::MetadataRegistryContext*& context) {
  if (controller != nullptr) {
    ViewController* gone = controller;
    controller = nullptr;
    MemDelete(gone);
  }
  if (context != nullptr) {
    KIV::MetadataRegistryContext* gone = context;
    context = nullptr;
    MemDelete(gone);
  }
}

// An empty class id selects the default class. When the factory cannot make the class a plain
// ViewController stands in; null comes back only if that allocation fails too.
ViewController* LayerGroup::CreateMainController(const LayerStateData& data, KIV::MetadataRegistryContext* context) {
  ViewControllerCreationArgs args;
  args.pageRequester = nullptr;
  args.registryContext = context;
  args.actionSink = data.actionSink;
  args.macroController = data.macroController;
  const CObjectId classId = data.mainControllerClass.IsEmpty() ? ViewControllerClassId().GetId() : data.mainControllerClass;
  CFSMFactory* factory = CFSMFactory::GetInstance();
  ViewController* main = factory != nullptr ? factory->CreateViewController(classId, args) : nullptr;
  if (main == nullptr) {
    if (!data.mainControllerClass.IsEmpty()) {
      LayerGroupLog().Error("no view controller class %016llx for a main controller; a plain one is used",
                            static_cast<unsigned long long>(classId.ToUInt64()));
    }
    main = MemNew<ViewController>(args);
    if (main == nullptr) return nullptr;
  }
  for (const CObjectId& subClass : data.subControllerClasses) {
    ViewController* sub = factory != nullptr ? factory->CreateViewController(subClass, args) : nullptr;
    if (sub == nullptr) {
      LayerGroupLog().Error("no view controller class %016llx for a sub-controller",
                            static_cast<unsigned long long>(subClass.ToUInt64()));
      continue;
    }
    if (!main->AddSubController(sub)) MemDelete(sub);
  }
  return main;
}

// An entry with nothing to wait for still takes two calls: the first runs BeginEntering, sets
// phase 3 and returns false, the second runs Switch and returns true. In phase 4 no work is done,
// so the phase must be changed from outside before another entry can start.
bool LayerGroup::Step(const LayerStateData& data) {
  m_pStateTable = data.stateTable;
  switch (m_iPhase) {
    case kPhaseNone:
    case kPhaseIdle:
      BeginEntering(data);
      return false;
    case kPhaseWaiting:
      CheckClosedLayers();
      return false;
    case kPhaseSwitching:
      Switch(data);
      return true;
    default:
      return true;
  }
}

// CompareLayers must run before the old main controller is destroyed, because DetachLayer removes
// providers from it and does nothing once m_pMainController is null. From the end of this method
// until Switch the group has no main controller.
void LayerGroup::BeginEntering(const LayerStateData& data) {
  if (m_pMainController != nullptr) {
    m_pMainController->ExitTree();
    m_pMainController->ExitAll();
  }
  DestroyController(m_pNextMainController, m_pNextContext);
  m_Listeners = data.listeners;
  if (m_pDefaultContext != nullptr) m_pNextContext = MemNew<KIV::MetadataRegistryContext>(m_pDefaultContext);
  m_pNextMainController = CreateMainController(data, m_pNextContext);
  if (m_pNextMainController != nullptr) {
    m_pNextMainController->SetParams(data.viewParams);
    m_pNextMainController->OnLayersPrepared(m_Incoming);
    for (IEnterLayeredStateListener* listener : m_Listeners) listener->OnMainControllerCreated(m_pNextMainController);
    if (m_pEnterListener != nullptr) m_pEnterListener->OnMainControllerCreated(m_pNextMainController);
  }

  CompareLayers(data);
  m_iPhase = m_Leaving.IsEmpty() ? kPhaseSwitching : kPhaseWaiting;

  // The old main controller goes; nothing may keep pointing at it.
  if (m_pMainController != nullptr) {
    for (ViewLayer* layer : m_OwnedLayers) layer->ForgetController(m_pMainController);
  }
  DestroyController(m_pMainController, m_pContext);
  m_Active.mainController = nullptr;
}

// For two different layers in a slot, unequal records or a reload flag on the active one send it
// out and queue the incoming one. Matching records keep the active layer and store the new record
// in m_History. Leaving layers stay in the active table until they are released.
void LayerGroup::CompareLayers(const LayerStateData& data) {
  m_Entering.Clear();
  m_History.Clear();
  int changed = 0;
  for (int i = 0; i < kLayerSlots; ++i) {
    ViewLayer* a = m_Active.Get(i);
    ViewLayer* b = m_Incoming.Get(i);
    // Already in m_Leaving from an earlier close; counting the slot as empty keeps it from being
    // listed twice.
    if (a != nullptr && IsLeaving(a)) a = nullptr;
    // A page that closed by itself (its movie played out as its menu left) is no longer on screen:
    // kept as it is, the state would come back without it. The page opens again as a new layer.
    if (a != nullptr && b != nullptr && a->GetState() == ViewLayer::kClosed && !a->IsReload() &&
        (a == b || b->GetRecord() == a->GetRecord())) {
      // A copy, because ReleaseLayer deletes the layer, which may be both a and b. It also empties
      // the slot in the incoming and state tables, so the replacement has to be set in both again.
      const LayerRecord record = a->GetRecord();
      const bool same = a == b;
      ReleaseLayer(a);
      a = nullptr;
      if (same) {
        b = AcquireLayer(record, m_oId);
        m_Incoming.Set(i, b);
        if (data.stateTable != nullptr) data.stateTable->Set(i, b);
      }
    }
    if (a != nullptr && b != nullptr) {
      if (a != b && (b->GetRecord() != a->GetRecord() || a->IsReload())) {
        m_Leaving.PushBack(a);
        DetachLayer(a);
        m_Entering.PushBack(Entering{b, i});
        ++changed;
      } else if (a == b && a->IsReload()) {
        // Cannot be both kept and reloaded: the same layer opens again after its exit.
        m_Leaving.PushBack(a);
        DetachLayer(a);
        ++changed;
      } else {
        m_History.PushBack(HistoryEntry{a, b->GetRecord()});
        DetachLayer(a);
        if (a != b) {
          m_Incoming.Set(i, a);
          // The history entry already holds a copy of b's record. Releasing b nulls its slot in
          // the state table, so a is written there afterwards.
          ReleaseLayer(b);
        }
        if (data.stateTable != nullptr) data.stateTable->Set(i, a);
      }
    } else if (a != nullptr) {
      m_Leaving.PushBack(a);
      DetachLayer(a);
      ++changed;
    } else if (b != nullptr) {
      m_Entering.PushBack(Entering{b, i});
      ++changed;
    }
  }
  // A replaced page counts once, though one layer leaves and another enters: a single swap gives 1
  // and false, a swap plus a new page in another slot gives 2 and true.
  m_bChanged = changed > 1;
  for (ViewLayer* layer : m_Leaving) {
    if (layer->GetState() != ViewLayer::kClosing) layer->StartExit();
  }
}

// The next controller becomes the main one before any layer opens, because AttachLayer registers
// pages with m_pMainController. The phase stays at switching meanwhile, which sends OpenLayer to
// the incoming table.
void LayerGroup::Switch(const LayerStateData& data) {
  m_pMainController = m_pNextMainController;
  m_pContext = m_pNextContext;
  m_pNextMainController = nullptr;
  m_pNextContext = nullptr;
  m_Incoming.mainController = m_pMainController;
  m_Listeners = data.listeners;

  // Opened into the incoming table, which becomes the active one below.
  const KIV::CGrowableArray<Entering> entering = m_Entering;
  m_Entering.Clear();
  for (const Entering& entry : entering) OpenLayer(data, entry.layer, entry.slot);
  // CompareLayers filled the history in rising slot order, so layers kept in slots 2, 5 and 9
  // re-enter as 9, 5, 2. AttachLayer ties them to the new main controller after DetachLayer cut
  // them from the old.
  for (int i = m_History.Count() - 1; i >= 0; --i) {
    HistoryEntry& entry = m_History[i];
    entry.layer->Reenter(data, entry.record);
    AttachLayer(entry.layer, false);
  }
  m_History.Clear();
  m_Active = m_Incoming;
  m_Incoming.Clear();

  for (IEnterLayeredStateListener* listener : m_Listeners) listener->OnMainControllerActive(m_pMainController);
  if (m_pMainController != nullptr) {
    m_pMainController->SetDialogHelper(data.dialogHelper);
    m_pMainController->OnEnter();
    for (int i = 0; i < m_pMainController->GetSubControllerCount(); ++i) m_pMainController->GetSubController(i)->OnEnter();
    // Then the main controller's own entry, which enters its behaviours (the race pages act there).
    m_pMainController->EnterTree();
  }
  for (IEnterLayeredStateListener* listener : m_Listeners) listener->OnEntryComplete(m_Active);
  m_iPhase = kPhaseEntered;
}

// A layer that is reloading, leaving, closing or closed is not reused, since its page is on the
// way out. Null means that the new layer could not be allocated or stored.
ViewLayer* LayerGroup::AcquireLayer(const LayerRecord& record, const CObjectId& groupId) {
  if (record.reload == 0) {
    for (ViewLayer* layer : m_OwnedLayers) {
      if (layer->IsReload() || IsLeaving(layer) || layer->GetState() >= ViewLayer::kClosing) continue;
      if (!layer->GetRecord().IsSameLayer(record)) continue;
      layer->UpdateRecord(record);
      return layer;
    }
  }
  ViewLayer* layer = MemNew<ViewLayer>(record, groupId);
  if (layer == nullptr) return nullptr;
  if (!m_OwnedLayers.PushBack(layer)) {
    MemDelete(layer);
    return nullptr;
  }
  return layer;
}

// The layer is attached and takes its slot even when Open returns false, so a caller cannot read a
// false result as an empty slot.
bool LayerGroup::OpenLayer(const LayerStateData& data, ViewLayer* layer, int slot) {
  if (layer == nullptr) return false;
  // The next context wins, then the current one, then the default. During Switch the next context
  // has already moved to m_pContext, so new pages share the new main controller's context.
  KIV::MetadataRegistryContext* context = m_pNextContext != nullptr ? m_pNextContext : m_pDefaultContext;
  if (m_pContext != nullptr && m_pNextContext == nullptr) context = m_pContext;
  const bool opened = layer->Open(data, context);
  AttachLayer(layer, true);
  // While switching the layer joins the table being entered, at its own slot.
  if (m_iPhase == kPhaseSwitching) {
    m_Incoming.Set(slot, layer);
  } else {
    m_Active.Set(slot, layer);
  }
  return opened;
}

// AcquireLayer may hand back a layer that is already open; it is then put in the active slot
// without a second opening.
ViewLayer* LayerGroup::OpenNamedLayer(const LayerStateData& data, const char* pageName, int slot) {
  LayerRecord record;
  record.pageName.Assign(pageName != nullptr ? pageName : "");
  record.slotIndex = slot;
  ViewLayer* layer = AcquireLayer(record, m_oId);
  if (layer == nullptr) return nullptr;
  layer->SetRequested(true);
  if (layer->GetState() == ViewLayer::kUnopened) {
    OpenLayer(data, layer, slot);
  } else {
    m_Active.Set(slot, layer);
  }
  return layer;
}

// The layer must be in m_Leaving before StartExit: QueueClosedLayer ignores any other, so one that
// closes at once would never be released. The phase is untouched, so a page can close while its
// state stays entered.
void LayerGroup::CloseLayer(ViewLayer* layer) {
  if (layer == nullptr || IsLeaving(layer)) return;
  m_Leaving.PushBack(layer);
  DetachLayer(layer);
  for (int i = 0; i < kLayerSlots; ++i) {
    if (m_Active.slots[i] == layer) m_Active.slots[i] = nullptr;
  }
  layer->StartExit();
}

// The layers keep their active slots until CheckClosedLayers releases them. With no active layer
// but an earlier exit still running, the phase becomes waiting and the result is true.
bool LayerGroup::CloseAllLayers() {
  bool any = false;
  for (int i = 0; i < kLayerSlots; ++i) {
    ViewLayer* layer = m_Active.slots[i];
    if (layer == nullptr || IsLeaving(layer)) continue;
    m_Leaving.PushBack(layer);
    DetachLayer(layer);
    any = true;
  }
  if (!any && m_Leaving.IsEmpty()) {
    m_iPhase = kPhaseSwitching;
    return false;
  }
  m_iPhase = kPhaseWaiting;
  // A copy: a layer with nothing on screen closes at once and may be released during the walk.
  const KIV::CGrowableArray<ViewLayer*> leaving = m_Leaving;
  for (ViewLayer* layer : leaving) {
    if (m_Leaving.Find(layer) >= 0) layer->StartExit();
  }
  return true;
}

// A page with its own controller forwards to the main one; otherwise its view gets the main
// controller directly. Without a main controller nothing is registered.
void LayerGroup::AttachLayer(ViewLayer* layer, bool opened) {
  ViewController* main = m_pMainController;
  if (layer == nullptr || main == nullptr) return;
  ViewController* own = layer->GetController();
  Widgets::View* view = layer->GetView();
  if (own != nullptr) {
    own->SetForwardTarget(main);
    own->SetForwarding(true);
  } else if (view != nullptr) {
    view->SetController(main);
  }
  if (view != nullptr) main->AddViewProvider(layer->GetPageId(), view);
  if (own != nullptr) main->AddControllerProvider(CObjectId(layer->GetRecord().controllerName.c_str()), own);
  main->OnLayerEvent(layer->GetRecord(), opened);
}

// Must run while m_pMainController is still the controller the layer was attached to. A view that
// has since been given another controller keeps it.
void LayerGroup::DetachLayer(ViewLayer* layer) {
  ViewController* main = m_pMainController;
  if (layer == nullptr || main == nullptr) return;
  ViewController* own = layer->GetController();
  Widgets::View* view = layer->GetView();
  if (own != nullptr) {
    own->SetForwarding(false);
    own->SetForwardTarget(nullptr);
  } else if (view != nullptr && view->GetController() == main) {
    view->SetController(nullptr);
  }
  main->RemoveViewProvider(layer->GetPageId());
  if (own != nullptr) main->RemoveControllerProvider(CObjectId(layer->GetRecord().controllerName.c_str()));
}

void LayerGroup::DetachAllLayers() {
  for (int i = 0; i < kLayerSlots; ++i) {
    if (m_Active.slots[i] != nullptr) DetachLayer(m_Active.slots[i]);
  }
}

// With controllers in slots 0, 4 and 7, and slot 4 showing a dialog for the action, the result is
// 2, and neither slot 7 nor the main controller hears it.
int LayerGroup::DispatchAction(const char* action, ViewController* target) {
  const ViewController::ActionName name(action != nullptr ? action : "");
  const KIV::GVariant none{};
  if (target != nullptr) {
    target->ProcessAction(name, none, CObjectId());
    return 1;
  }
  int reached = 0;
  for (int i = 0; i < kLayerSlots; ++i) {
    ViewLayer* layer = m_Active.slots[i];
    ViewController* controller = layer != nullptr ? layer->GetController() : nullptr;
    if (controller == nullptr) continue;
    ++reached;
    if (controller->ShowDialog(name.c_str())) return reached;
    // The main controller hears the action once, below.
    const bool forwarding = controller->IsForwarding();
    // With forwarding on, the main controller could hear the action from each page and again at
    // the end. Afterwards the slot is compared before the layer is read, because a layer released
    // meanwhile is gone from the table.
    controller->SetForwarding(false);
    controller->ProcessAction(name, none, CObjectId());
    // The action may have closed the layer and destroyed its controller.
    if (m_Active.slots[i] == layer && layer->GetController() == controller) controller->SetForwarding(forwarding);
  }
  if (m_pMainController != nullptr) m_pMainController->ProcessAction(name, none, CObjectId());
  return reached;
}

// A page that is itself the target gets the message even if it has the sender's class; a message
// to all skips that class. A controller found in two slots is called once.
void LayerGroup::DeliverMessage(const LayerMessage& message, const ViewLayer* sender) {
  const bool toAll = message.target == LayerMessageAllTarget();
  KIV::CGrowableArray<ViewController*> reached;
  for (int i = 0; i < kLayerSlots; ++i) {
    ViewLayer* layer = m_Active.slots[i];
    if (layer == nullptr || layer == sender) continue;
    ViewController* controller = layer->GetController();
    if (controller == nullptr || reached.Find(controller) >= 0) continue;
    const CObjectId page = layer->GetPageId();
    if (page == message.target || (toAll && page != message.senderClass)) {
      reached.PushBack(controller);
      controller->OnLayerMessage(message);
    }
  }
}

// Only notes the layer; deletion waits for CheckClosedLayers, so the pointer stays valid for the
// caller after this returns.
void LayerGroup::QueueClosedLayer(ViewLayer* layer) {
  if (layer == nullptr || !IsLeaving(layer) || m_Closed.Find(layer) >= 0) return;
  m_Closed.PushBack(layer);
}

// With two layers leaving and one closed, both stay until the second has closed. The phase moves
// on only from waiting, so a page closed in an entered state is released without disturbing that
// state.
void LayerGroup::CheckClosedLayers() {
  if (m_Leaving.IsEmpty()) {
    m_Closed.Clear();
    return;
  }
  for (ViewLayer* layer : m_Leaving) {
    if (m_Closed.Find(layer) < 0) return;
  }
  const KIV::CGrowableArray<ViewLayer*> leaving = m_Leaving;
  m_Leaving.Clear();
  m_Closed.Clear();
  for (ViewLayer* layer : leaving) {
    ClearFromTables(layer);
    ReleaseLayer(layer);
  }
  if (m_iPhase == kPhaseWaiting) m_iPhase = kPhaseSwitching;
}

void LayerGroup::ClearFromTables(const ViewLayer* layer) {
  for (int i = 0; i < kLayerSlots; ++i) {
    if (m_Active.slots[i] == layer) m_Active.slots[i] = nullptr;
    if (m_Incoming.slots[i] == layer) m_Incoming.slots[i] = nullptr;
  }
}

// Removes the pointer from the lists and tables before the delete, so no later walk meets a dead
// layer. The loops run backwards because EraseAt shifts later entries down.
void LayerGroup::ReleaseLayer(ViewLayer* layer) {
  const int index = m_OwnedLayers.Find(layer);
  if (index < 0) return;
  m_OwnedLayers.EraseAt(index);
  m_Leaving.Remove(layer);
  m_Closed.Remove(layer);
  for (int i = m_Entering.Count() - 1; i >= 0; --i) {
    if (m_Entering[i].layer == layer) m_Entering.EraseAt(i);
  }
  for (int i = m_History.Count() - 1; i >= 0; --i) {
    if (m_History[i].layer == layer) m_History.EraseAt(i);
  }
  ClearFromTables(layer);
  if (m_pStateTable != nullptr) {
    for (ViewLayer*& slot : m_pStateTable->slots) {
      if (slot == layer) slot = nullptr;
    }
  }
  MemDelete(layer);
}

// Only a layer still opening holds the result back; a closing or closed one does not.
bool LayerGroup::AreLayersEntered() const {
  if (m_iPhase != kPhaseEntered) return false;
  for (ViewLayer* layer : m_Active.slots) {
    if (layer != nullptr && layer->GetState() == ViewLayer::kOpening) return false;
  }
  return true;
}

// Between BeginEntering and Switch there is no main controller, and the pages' own controllers get
// no update either.
void LayerGroup::UpdateControllers(float frameTime) {
  if (m_pMainController == nullptr) return;
  m_pMainController->Update(frameTime);
  for (int i = 0; i < m_pMainController->GetSubControllerCount(); ++i) m_pMainController->GetSubController(i)->Update(frameTime);
  // A page's own controller gets its frames too (the controllers page polls the key being bound), in
  // slot order, each with its sub-controllers.
  for (ViewLayer* layer : m_Active.slots) {
    ViewController* own = layer != nullptr ? layer->GetController() : nullptr;
    if (own == nullptr || own == m_pMainController) continue;
    own->Update(frameTime);
    for (int i = 0; i < own->GetSubControllerCount(); ++i) own->GetSubController(i)->Update(frameTime);
  }
}

void LayerGroup::SuspendViews() {
  for (ViewLayer* layer : m_Active.slots) {
    if (layer != nullptr && layer->GetView() != nullptr) layer->GetView()->SuspendNavigation();
  }
}

void LayerGroup::ResumeViews() {
  for (ViewLayer* layer : m_Active.slots) {
    if (layer != nullptr && layer->GetView() != nullptr) layer->GetView()->ResumeNavigation();
  }
}

// Layers and controllers live on without the machine. The walk covers owned layers, not just
// active ones, so those still playing their exit are included.
void LayerGroup::DropMachine() {
  auto drop = [](ViewController* controller) {
    if (controller == nullptr) return;
    controller->SetMacroController(nullptr);
    controller->SetDialogHelper(nullptr);
    controller->SetActionSink(nullptr);
  };
  drop(m_pMainController);
  drop(m_pNextMainController);
  for (ViewLayer* layer : m_OwnedLayers) {
    drop(layer->GetController());
    layer->ForgetListeners();
  }
  // The machine's states go with it: their tables and listeners too.
  m_pStateTable = nullptr;
  m_pEnterListener = nullptr;
  m_Listeners.Clear();
}

// The incoming table counts too, because a view may be shown during Switch, before that table
// becomes active. The enter listener is told first, and only once if it is also in the list.
void LayerGroup::OnViewEntered(ViewLayer* layer, Widgets::View* view) {
  if (m_Active.IndexOf(layer) < 0 && m_Incoming.IndexOf(layer) < 0) return;
  if (m_pEnterListener != nullptr) m_pEnterListener->OnViewEntered(layer, view);
  for (IEnterLayeredStateListener* listener : m_Listeners) {
    if (listener != m_pEnterListener) listener->OnViewEntered(layer, view);
  }
}

}  // namespace Layers

#pragma once
// Layers::LayerGroup: the layers of one screen and the main page controller of its layered state.
//
// When the menu machine moves from one layered state to the next, the group compares the layers of
// both slot by slot: a layer declared alike (same page, second name and slot, no reload flag) stays
// on screen; the others play their exit, and once they have closed the new ones open and the main
// controller is switched. Phases: 0/1 idle, 2 waiting for leaving layers, 3 switching, 4 entered.
#include "flow/controllers/LayerMessage.h"
#include "flow/layers/LayerRecord.h"
#include "kiv/core/GrowableArray.h"

namespace KIV {
class MetadataRegistryContext;
}

namespace Layers {

class ViewLayer;

class LayerGroup {
 public:
  enum Phase : KIV::int32 { kPhaseNone = 0, kPhaseIdle = 1, kPhaseWaiting = 2, kPhaseSwitching = 3, kPhaseEntered = 4 };

  // The default context is the parent of the main controllers' contexts (none: they get none).
  LayerGroup(const CObjectId& id, KIV::MetadataRegistryContext* defaultContext);
  ~LayerGroup();
  LayerGroup(const LayerGroup&) = delete;
  LayerGroup& operator=(const LayerGroup&) = delete;

  // One entering step of a layered state (its incoming table set first); true once entered.
  bool Step(const LayerStateData& data);
  // An owned layer declared alike (page name, second name, slot, no reload), taking the record's
  // values; else a new layer of the record.
  ViewLayer* AcquireLayer(const LayerRecord& record, const CObjectId& groupId);
  // Opens the layer at the slot: into the incoming table while switching, the active one once
  // entered. False when it did not open.
  bool OpenLayer(const LayerStateData& data, ViewLayer* layer, int slot);
  // A state's extra page at one of the slots 17 to 19: acquired, marked requested and opened.
  ViewLayer* OpenNamedLayer(const LayerStateData& data, const char* pageName, int slot);
  void CloseLayer(ViewLayer* layer);
  // Every active layer leaves; false (phase 3) when there was none.
  bool CloseAllLayers();
  void AttachLayer(ViewLayer* layer, bool opened);
  void DetachLayer(ViewLayer* layer);
  void DetachAllLayers();
  // With a target only the target (1); else every active layer's controller in slot order (a dialog
  // shown stops the walk), then the main controller. The number of layer controllers reached.
  int DispatchAction(const char* action, ViewController* target = nullptr);
  void DeliverMessage(const LayerMessage& message, const ViewLayer* sender = nullptr);
  // Releases the leaving layers once every one has closed.
  void CheckClosedLayers();
  // A leaving layer whose views have all ended.
  void QueueClosedLayer(ViewLayer* layer);
  // Whether every opened active layer has entered (its views are shown).
  bool AreLayersEntered() const;
  // Updates the main controller and its sub-controllers.
  void UpdateControllers(float frameTime);
  void SuspendViews();
  void ResumeViews();
  // Back to idle: tables emptied, every layer and controller destroyed.
  void Reset();
  // The machine's controllers are going: the controllers drop the macro controller and dialogs.
  void DropMachine();

  const CObjectId& GetId() const { return m_oId; }
  int GetPhase() const { return m_iPhase; }
  void SetPhase(int phase) { m_iPhase = phase; }
  LayerTable& GetActiveTable() { return m_Active; }
  LayerTable& GetIncomingTable() { return m_Incoming; }
  const LayerTable& GetActiveTable() const { return m_Active; }
  const LayerTable& GetIncomingTable() const { return m_Incoming; }
  ViewController* GetMainController() const { return m_pMainController; }
  KIV::MetadataRegistryContext* GetDefaultContext() const { return m_pDefaultContext; }
  KIV::MetadataRegistryContext* GetRegistryContext() const { return m_pContext; }
  int GetOwnedLayerCount() const { return m_OwnedLayers.Count(); }
  ViewLayer* GetOwnedLayer(int index) const { return m_OwnedLayers[index]; }
  bool IsLeaving(const ViewLayer* layer) const { return m_Leaving.Find(const_cast<ViewLayer*>(layer)) >= 0; }
  int GetLeavingCount() const { return m_Leaving.Count(); }
  bool HasChanged() const { return m_bChanged; }
  void SetEnterListener(IEnterLayeredStateListener* listener) { m_pEnterListener = listener; }
  IEnterLayeredStateListener* GetEnterListener() const { return m_pEnterListener; }
  // Tells the enter listener and the state's listeners that a view of an active layer is shown.
  void OnViewEntered(ViewLayer* layer, Widgets::View* view);

 private:
  struct Entering {
    ViewLayer* layer;
    int slot;
  };
  struct HistoryEntry {
    ViewLayer* layer;
    LayerRecord record;
  };

  void BeginEntering(const LayerStateData& data);
  void CompareLayers(const LayerStateData& data);
  void Switch(const LayerStateData& data);
  void ReleaseLayer(ViewLayer* layer);
  void ClearFromTables(const ViewLayer* layer);
  void DestroyController(ViewController*& controller, KIV::MetadataRegistryContext*& context);
  ViewController* CreateMainController(const LayerStateData& data, KIV::MetadataRegistryContext* context);

  CObjectId m_oId;
  KIV::int32 m_iPhase = kPhaseNone;
  LayerTable m_Active;
  LayerTable m_Incoming;
  KIV::CGrowableArray<ViewLayer*> m_OwnedLayers;
  KIV::CGrowableArray<ViewLayer*> m_Leaving;
  KIV::CGrowableArray<Entering> m_Entering;
  KIV::CGrowableArray<ViewLayer*> m_Closed;
  KIV::CGrowableArray<HistoryEntry> m_History;
  bool m_bChanged = false;
  ViewController* m_pMainController = nullptr;
  ViewController* m_pNextMainController = nullptr;
  KIV::MetadataRegistryContext* m_pDefaultContext;
  KIV::MetadataRegistryContext* m_pContext = nullptr;
  KIV::MetadataRegistryContext* m_pNextContext = nullptr;
  IEnterLayeredStateListener* m_pEnterListener = nullptr;
  // The table of the layered state last stepped: a released layer leaves it too.
  LayerTable* m_pStateTable = nullptr;
  // The listeners of the state last entered.
  KIV::CGrowableArray<IEnterLayeredStateListener*> m_Listeners;
};

}  // namespace Layers

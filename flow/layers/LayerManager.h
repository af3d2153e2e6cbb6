#pragma once
// Layers::LayerManager: the one manager of the screen layers of the menus.
//
// It keeps the layer groups (one per screen, created on first request), follows the current menu
// machine (each forward or back switch prepares the group of the state switched to), updates the
// page controllers once per frame, routes layer messages and actions, and keeps the data views that
// several pages share. It is the menu machines' layer access.
//
// It is created once, on the heap through the engine allocator, by the first call of its getter; a
// start-up object makes that call, so the manager exists before main and every later call finds it.
// It is never torn down (it lives to the end of the process). Besides the getter's pointer, the
// instance is kept in g_pLayerManager, which the layer code reads directly.
#include "flow/controllers/LayerMessage.h"
#include "flow/layers/LayerRecord.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/menu/MenuServices.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/MapArray.h"
#include "widgets/ActionRequest.h"
#include "widgets/descriptors/PageLayerAccess.h"

class MenuFSM;
class State;

namespace KIV {
class LogContext;
class MetadataRegistryContext;
}  // namespace KIV

namespace Widgets::DataView {
class IModel;
}

namespace Layers {

class LayerGroup;
class ViewLayer;

// Makes the data view of a shared data view's descriptor; the page factory by default.
class IDataViewSource {
 public:
  virtual ~IDataViewSource() = default;
  virtual Widgets::DataView::IModel* CreateDataView(const CObjectId& descriptor) = 0;
};

class LayerManager : public MenuFSMEventsObserver, public IMenuLayerAccess, public Widgets::Descriptors::IPageLayerAccess {
 public:
  // The manager, created on the first call; null only when that allocation failed (a later call
  // tries again).
  static LayerManager* GetInstance();

  LayerManager();
  ~LayerManager() override;
  LayerManager(const LayerManager&) = delete;
  LayerManager& operator=(const LayerManager&) = delete;

  // The global registry becomes the groups' parent context; the machine is forgotten, there is no
  // current group and every group is emptied.
  virtual void Reset();

  // Null for the empty identifier; otherwise the group, created on first request.
  LayerGroup* GetGroup(const CObjectId& id);
  LayerGroup* FindGroup(const CObjectId& id) const;
  LayerGroup* GetCurrentGroup() const { return FindGroup(m_oCurrentGroup); }
  const CObjectId& GetCurrentGroupId() const { return m_oCurrentGroup; }
  int GetGroupCount() const { return m_Groups.Count(); }

  // The group of the state becomes current and receives the state's layers as its incoming table;
  // false for no state or a state that shows no layers.
  bool PrepareGroupForState(State* state);

  // IMenuLayerAccess.
  void AttachMenuFSM(MenuFSM* machine) override;
  // Each group's main controller and its sub-controllers, then the group's closed layers; then every
  // shared data view commits its changes.
  void Update(float elapsed) override;
  void OnStateRequested(MenuFSM* machine, State* requested) override;
  void OnMenuFSMDestroyed(MenuFSM* machine) override;
  void SendActionToGroup(const CObjectId& group, const char* action) override;
  bool HasCurrentGroup() override;
  bool CloseAllLayersOfCurrentGroup() override;
  int GetCurrentGroupPhase() override;
  void SetCurrentGroupPhase(int phase) override;

  // MenuFSMEventsObserver: forward and back switches prepare the group of the state switched to.
  void OnStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                      const FSMTagList& toTags) override;
  void OnBackStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& toTags,
                          const FSMTagList& fromTags) override;
  MenuFSM* GetMenuFSM() const { return m_pMenuFSM; }

  // Shared data views, one per (descriptor, key) pair, owned by the manager and counted by their
  // holders (each page bound to one). The page factory acquires them for its pages.
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& descriptor, const CObjectId& key) override;
  Widgets::DataView::IModel* FindSharedDataView(const CObjectId& descriptor, const CObjectId& key) const;
  // The first shared data view of the descriptor, whatever its key; null when none.
  Widgets::DataView::IModel* FindSharedDataViewOf(const CObjectId& descriptor) const;
  // One holder lets go of the data view of the pair; the last one destroys it. Nothing when there is
  // none.
  void ReleaseSharedDataView(const CObjectId& descriptor, const CObjectId& key);
  int GetSharedDataViewCount() const { return m_SharedDataViews.Count(); }
  void SetDataViewSource(IDataViewSource* source) { m_pDataViewSource = source; }

  // In the group, the query goes to the data provider of the first active layer (in slot order)
  // whose view has the identifier; false when there is none.
  bool QueryView(const CObjectId& view, void* query, const CObjectId& group);
  // The request of the action on the data provider of that view, in the group as above: the
  // provider its layer's controller (or the group's main controller) registered under the layer's
  // page; invalid when there is none or it offers no such action.
  ActionRequest QueryView(const CObjectId& view, const CObjectId& action, const CObjectId& group);
  // DispatchAction without target on every group: the total of layer controllers reached.
  int DispatchActionToAll(const char* action);
  void SuspendAllViews();
  // A layer whose views have all ended: its group lists it as closed when it is leaving.
  void QueueClosedLayer(ViewLayer* layer);
  // A layer message, to every group.
  void DeliverMessage(const LayerMessage& message, const ViewLayer* sender = nullptr);

 private:
  struct SharedKey {
    CObjectId descriptor;
    CObjectId key;
  };
  struct SharedKeyLess {
    bool operator()(const SharedKey& a, const SharedKey& b) const;
  };

  KIV::CGrowableArray<LayerGroup*> Groups() const;
  // Update's walk over the groups and the shared models as they stand, gathered into `groups` and
  // `shared` first.
  void UpdateWith(float elapsed, KIV::CGrowableArray<LayerGroup*>& groups,
                  KIV::CGrowableArray<Widgets::DataView::IModel*>& shared);

  KIV::MapArray<CObjectId, LayerGroup*, CObjectIdLess> m_Groups;
  CObjectId m_oCurrentGroup;
  SubscriberHelper<MenuFSMEventsObserver> m_Subscription;
  KIV::MetadataRegistryContext* m_pRegistry = nullptr;
  MenuFSM* m_pMenuFSM = nullptr;
  struct Shared {
    Widgets::DataView::IModel* model;
    int holders;
  };
  KIV::MapArray<SharedKey, Shared, SharedKeyLess> m_SharedDataViews;
  IDataViewSource* m_pDataViewSource = nullptr;
  // The arrays of the update under way, kept from one update to the next; an update reached from
  // within one gathers into arrays of its own.
  KIV::CGrowableArray<LayerGroup*> m_UpdateGroups;
  KIV::CGrowableArray<Widgets::DataView::IModel*> m_UpdateShared;
  bool m_bUpdating = false;

  static LayerManager* s_pInstance;
};

// The instance the getter created, for the layer code; null until then.
extern LayerManager* g_pLayerManager;

// "/FSM/LayerGroup" and "/FSM/LayerManager".
const KIV::LogContext& LayerGroupLog();
const KIV::LogContext& LayerManagerLog();

}  // namespace Layers

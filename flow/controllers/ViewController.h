#pragma once
// ViewController: the base of every page controller of the menus and the race overlays.
//
// A controller sits between a page (a Widgets::View) and the menu flow: it receives the page's named
// actions, answers the data requests of the page's behaviours through action providers, publishes
// its data record in its registry context, shows the dialogs bound to actions and hands results
// ("BACK", "PROCEED" ...) to the menu state through its action sink. A page's main controller owns
// sub-controllers that receive the same actions, context and notifications. A controller of a layer
// forwards its actions to the layer group's main controller.
//
// Maps of identifiers are sorted by identifier (high word first); the first provider of an
// identifier stays.
#include "flow/controllers/LayerMessage.h"
#include "flow/factory/FSMFactory.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/ClassID.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/modules/ModuleInterfaces.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/meta/GVariant.h"
#include "widgets/ActionRequest.h"
#include "widgets/views/View.h"

class CMacroController;
class DialogHelper;
class DynamicMetadataClass;
class IDataRequester;
class IFSMTransitionHandler;
struct ViewControllerCreationArgs;

namespace KIV {
class LogContext;
class MetadataRegistryContext;
}  // namespace KIV

namespace Layers {
struct LayerRecord;
struct LayerTable;
}  // namespace Layers

// The named parameters of a page ("ViewParam"), keyed by the identifier of the name.
struct ViewParam {
  KIV::TString<char> name;
  KIV::GVariant value;
};
using ViewParams = KIV::MapArray<CObjectId, ViewParam, CObjectIdLess>;
// Adds or replaces the parameter of that name.
void SetViewParam(ViewParams& params, const char* name, const KIV::GVariant& value);

// Entry and exit of a controller tree.
class IMainController {
 public:
  virtual ~IMainController() = default;
  virtual void EnterSubControllers() = 0;
  virtual void ExitSubControllers() = 0;
};

const ClassID& ViewControllerClassId();  // "ViewController", no parent

class ViewController : public IActionController, public Widgets::IActionProvider, public IMainController {
 public:
  using ActionName = KIV::TString<char, KIV::FixedArray<char, 32>>;
  static constexpr int kListenerRoom = 8;

  ViewController(IDataRequester* pageRequester, KIV::MetadataRegistryContext* registryContext,
                 IFSMTransitionHandler* actionSink, CMacroController* macroController);
  explicit ViewController(const ViewControllerCreationArgs& args);
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;
  // Removes "DataPackage" from the registry context, destroys the sub-controllers and leaves every
  // subscriber of its layer messages.
  ~ViewController() override;

  // The entry of every page action. "REFRESH" only refreshes the page's data (0 without a page);
  // any other name shows its dialog or goes to HandleAction of this controller and each
  // sub-controller; then to the forward target when forwarding, whose answer is returned.
  virtual KIV::uint8 ProcessAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source);
  // The forward target first when forwarding; then the "SendBehaviourAction" request of every view
  // provider, with the name as text argument (nothing when the first provider has none).
  virtual void SendBehaviourAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source);
  void Update(float frameTime) override { (void)frameTime; }
  virtual const ClassID& GetClassID() const { return ViewControllerClassId(); }
  virtual void OnEnter() {}
  // Instead of OnEnter, on the kept controller of a layer that stays on screen into a new state.
  virtual void OnReenter() {}
  virtual void OnExit() {}
  // Hooks with one argument that derived controllers give their own meaning (the data-package
  // handlers call the first six with a data package: declare, write, restore, and the same for the
  // page's full state).
  virtual void DeclareDataPackage(DynamicMetadataClass* package) { (void)package; }
  virtual void WriteDataPackage(DynamicMetadataClass* package) { (void)package; }
  virtual void RestoreDataPackage(DynamicMetadataClass* package) { (void)package; }
  virtual void DeclareStatePackage(DynamicMetadataClass* package) { (void)package; }
  virtual void WriteStatePackage(DynamicMetadataClass* package) { (void)package; }
  virtual void RestoreStatePackage(DynamicMetadataClass* package) { (void)package; }
  virtual void OnHook7(void* argument) { (void)argument; }
  virtual void OnHook8(void* argument) { (void)argument; }
  // Publishes the package's record as "DataPackage" in the registry context.
  virtual void RegisterDataPackage(DynamicMetadataClass* package);
  virtual void OnHook9(void* argument) { (void)argument; }
  virtual void SetActionSink(IFSMTransitionHandler* sink);
  virtual void SetMacroController(CMacroController* controller);
  // The base passes both on to the sub-controllers.
  virtual void OnLayerEvent(const Layers::LayerRecord& record, bool opened);
  virtual void OnLayersPrepared(Layers::LayerTable& incoming);
  // What derived controllers override to act on an action.
  virtual void OnAction(const ActionName& name, const KIV::GVariant& argument) {
    (void)name;
    (void)argument;
  }
  virtual void HandleAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source);
  virtual void OnLayerMessage(const LayerMessage& message) { (void)message; }

  // IMainController: every sub-controller's entry (exit), down the whole tree. A main controller's
  // own entry (exit) is this operation: the race pages act in it before entering their subs.
  void EnterSubControllers() override;
  void ExitSubControllers() override;
  // What the layer group runs on its main controller once it has entered (before it leaves): the
  // tree's entry unless the controller already entered it from its own start (and the exit only
  // of an entered tree).
  void EnterTree();
  void ExitTree();
  bool IsTreeEntered() const { return m_bTreeEntered; }

  // Widgets::IActionProvider: the requests the controller offers.
  void RegisterActions() override {}
  const ActionEntry& FindAction(const CObjectId& id) const override { return GetActionRequest(id); }
  const ActionEntry& GetActionRequest(const CObjectId& id) const;

  // IActionController: what the page's view hands its controller.
  bool OnAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source) override;
  void OnBehaviourAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source) override {
    SendBehaviourAction(name, argument, source);
  }

  // To the action sink (the menu state's label handler), when there is one.
  void SendAction(const char* name);
  // The page's view pulls its bindings again from the query context; nothing without a view.
  void RefreshView();
  // The dialog bound to the name as trigger, else the one registered under the name; false without
  // a dialog helper or when nothing was shown.
  bool ShowDialog(const char* name);

  // Requests of the providers (invalid when there is none of that identifier).
  ActionRequest QueryProvider(const CObjectId& request, const CObjectId& provider);
  ActionRequest QueryDefaultProvider(const CObjectId& request);
  ActionRequest QueryControllerProvider(const CObjectId& request, const CObjectId& provider);
  // Each keeps an existing entry, and does the same in every sub-controller.
  void AddViewProvider(const CObjectId& id, Widgets::IActionProvider* provider);
  void AddControllerProvider(const CObjectId& id, Widgets::IActionProvider* provider);
  void RemoveViewProvider(const CObjectId& id);
  void RemoveControllerProvider(const CObjectId& id);
  int GetViewProviderCount() const { return m_ViewProviders.Count(); }
  int GetControllerProviderCount() const { return m_ControllerProviders.Count(); }
  Widgets::IActionProvider* FindViewProvider(const CObjectId& id) const;

  // Offered through the Widgets::IActionProvider side (replaces an entry of that identifier).
  void OfferAction(const CObjectId& id, const ActionEntry& entry);

  bool GetParam(const char* name, KIV::GVariant& out) const;
  bool GetParamString(const char* name, KIV::TString<char>& out) const;

  // Down the whole tree, without virtual dispatch.
  void SetParams(const ViewParams* params);
  void SetDialogHelper(DialogHelper* helper);
  void SetForwardTarget(ViewController* target);
  void SetForwarding(bool on);
  // OnExit of this controller and of each direct sub-controller.
  void ExitAll();
  // Takes ownership (null is refused).
  bool AddSubController(ViewController* controller);
  int GetSubControllerCount() const { return m_SubControllers.Count(); }
  ViewController* GetSubController(int index) const { return m_SubControllers[index]; }

  // A layer message with the controller's class identifier first, to every listener in order.
  void NotifyListeners(const CObjectId& item, KIV::int32 first, KIV::int32 second, const CObjectId& target);
  Publisher<LayerMessageObserver>& GetListeners() { return m_Listeners; }

  IDataRequester* GetPageRequester() const { return m_pPageRequester; }
  KIV::MetadataRegistryContext* GetRegistryContext() const { return m_pRegistryContext; }
  KIV::MetadataRegistryContext* GetQueryContext() const { return m_pQueryContext; }
  void SetQueryContext(KIV::MetadataRegistryContext* context) { m_pQueryContext = context; }
  IFSMTransitionHandler* GetActionSink() const { return m_pActionSink; }
  CMacroController* GetMacroController() const { return m_pMacroController; }
  const ViewParams* GetParams() const { return m_pParams; }
  bool IsForwarding() const { return m_bForwarding; }
  // The view layer forgets the page's view as it releases the layer, before the page's exit: for
  // pages whose notifications may still come while their view is gone.
  void SetDetachViewOnRelease(bool on) { m_bDetachViewOnRelease = on; }
  bool DetachesViewOnRelease() const { return m_bDetachViewOnRelease; }
  void DetachView() { m_pPageRequester = nullptr; }
  ViewController* GetForwardTarget() const { return m_pForwardTarget; }
  DialogHelper* GetDialogHelper() const { return m_pDialogHelper; }

  // The creator the view-controller registration files under a class identifier.
  template <class T>
  static ViewController* Create(const CObjectId& classId, const ViewControllerCreationArgs& args);

 protected:
  IDataRequester* m_pPageRequester;
  KIV::MetadataRegistryContext* m_pRegistryContext;
  KIV::MetadataRegistryContext* m_pQueryContext;
  IFSMTransitionHandler* m_pActionSink;
  CMacroController* m_pMacroController;
  const ViewParams* m_pParams = nullptr;  // null, or the controller's own copy
  ViewParams m_OwnParams;
  bool m_bForwarding = false;
  bool m_bTreeEntered = false;
  bool m_bDetachViewOnRelease = false;
  ViewController* m_pForwardTarget = nullptr;
  KIV::CGrowableArray<ViewController*> m_SubControllers;
  DialogHelper* m_pDialogHelper = nullptr;
  KIV::MapArray<CObjectId, Widgets::IActionProvider*, CObjectIdLess> m_ViewProviders;
  KIV::MapArray<CObjectId, Widgets::IActionProvider*, CObjectIdLess> m_ControllerProviders;
  KIV::MapArray<CObjectId, ActionEntry, CObjectIdLess> m_OfferedRequests;
  PublisherHelper<LayerMessageObserver> m_Listeners;

 private:
  class ProviderBridge;
  ActionRequest RequestOf(Widgets::IActionProvider* provider, const CObjectId& request);
  void ForgetBridges(Widgets::IActionProvider* provider);

  // The bridges that hand a provider's action to an ActionRequest; kept to the controller's end (a
  // removed provider's bridges send nothing).
  KIV::CGrowableArray<ProviderBridge*> m_Bridges;
};

// "/UI/VIEW_CONTROLLER".
const KIV::LogContext& ViewControllerLog();

template <class T>
ViewController* ViewController::Create(const CObjectId& classId, const ViewControllerCreationArgs& args) {
  (void)classId;
  return MemNew<T>(args);
}

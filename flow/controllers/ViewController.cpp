/*
 * Runs a tree of view controllers. An action is first tried as a dialog, then handed to this
 * controller and its children, and with forwarding on it also goes to the forward target. Shared
 * settings such as the parameters, the action sink and the dialog helper are pushed down to the
 * children by their setters. Actions offered by providers are reached through ProviderBridge
 * objects, which the controller owns until it is destroyed. The provider tables hold plain
 * pointers, so a provider must be removed before it is deleted.
 */
#include "flow/controllers/ViewController.h"

#include "flow/dialogs/DialogHelper.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/menu/MenuInterfaces.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/MetadataRegistry.h"

namespace {

const char* const kDataPackageName = "DataPackage";

// Lets GetActionRequest return a reference when nothing is offered under the identifier; being
// static, it outlives the call.
const Widgets::IActionProvider::ActionEntry& NoRequest() {
  static const Widgets::IActionProvider::ActionEntry none;
  return none;
}

}  // namespace

const ClassID& ViewControllerClassId() {
  static const ClassID id("ViewController", nullptr);
  return id;
}

const KIV::LogContext& ViewControllerLog() {
  static const KIV::LogContext log("/UI/VIEW_CONTROLLER");
  return log;
}

const CObjectId& LayerMessageAllTarget() {
  static const CObjectId all("*");
  return all;
}

void SetViewParam(ViewParams& params, const char* name, const KIV::GVariant& value) {
  ViewParam param;
  param.name.Assign(name != nullptr ? name : "");
  param.value = value;
  // Setting a name again replaces its earlier value.
  params.InsertOrAssign(CObjectId(name), param);
}

// Hands a provider's action to an ActionRequest: the request's arguments (or, without any, the
// action's defaults) go to the action's handler, found again at each send so that a provider that
// re-registered its actions is still reached. A forgotten provider sends nothing.
class ViewController::ProviderBridge : public ::IActionProvider {
 public:
  ProviderBridge(Widgets::IActionProvider* provider, const CObjectId& request) : m_pProvider(provider), m_oRequest(request) {}

  void DoAction(ActionRequest& request) override {
    if (m_pProvider == nullptr) return;
    const Widgets::IActionProvider::ActionEntry& entry = m_pProvider->FindAction(m_oRequest);
    if (!entry.handler) return;
    // The defaults are used as a whole or not at all: if an action has two defaults and the
    // request brings one argument, the handler receives just that one.
    if (request.GetArgumentCount() == 0) {
      entry.handler(entry.defaults);
      return;
    }
    Widgets::IActionProvider::Parameters parameters;
    for (int i = 0; i < request.GetArgumentCount(); ++i) parameters.PushBack(request.GetArgument(i));
    entry.handler(parameters);
  }

  // Set to null by ForgetBridges once the provider is gone; the bridge itself stays, because an
  // ActionRequest may still point to it.
  Widgets::IActionProvider* m_pProvider;
  CObjectId m_oRequest;
};

ViewController::ViewController(IDataRequester* pageRequester, KIV::MetadataRegistryContext* registryContext,
                               IFSMTransitionHandler* actionSink, CMacroController* macroController)
    : m_pPageRequester(pageRequester),
      m_pRegistryContext(registryContext),
      m_pQueryContext(registryContext),
      m_pActionSink(actionSink),
      m_pMacroController(macroController),
      m_Listeners(kListenerRoom) {}

ViewController::ViewController(const ViewControllerCreationArgs& args)
    : ViewController(args.pageRequester, args.registryContext, args.actionSink, args.macroController) {}

ViewController::~ViewController() {
  // RegisterDataPackage entered the instance by pointer, so the entry must not stay in the context
  // after this controller.
  if (m_pRegistryContext != nullptr) m_pRegistryContext->RemoveEntry(kDataPackageName);
  // Children and bridges are owned and deleted; providers are not, so their tables are only
  // emptied. Requests obtained from this controller must not be sent after this.
  for (ViewController* child : m_SubControllers) MemDelete(child);
  m_SubControllers.Free();
  for (ProviderBridge* bridge : m_Bridges) MemDelete(bridge);
  m_Bridges.Free();
  m_ViewProviders.Free();
  m_ControllerProviders.Free();
  m_OfferedRequests.Free();
}

// The result is 1 for a "REFRESH" with a page requester, otherwise what the forward target
// returned, or 0 without one. A dialog shown or an action handled here does not change it.
KIV::uint8 ViewController::ProcessAction(const ActionName& name, const KIV::GVariant& argument,
                                         const CObjectId& source) {
  // "REFRESH" ends here in either case: it reaches no handler, no child and no forward target.
  if (name.Equals("REFRESH")) {
    if (m_pPageRequester == nullptr) return 0;
    RefreshView();
    return 1;
  }
  KIV::uint8 result = 0;
  // A dialog that opens uses the action up for this controller and its children, but the forward
  // target below still gets it.
  if (!ShowDialog(name.c_str())) {
    HandleAction(name, argument, source);
    // HandleAction, not ProcessAction: the children were given the same dialog helper and forward
    // target, so a full pass in each would try the dialog and forward the action again.
    for (ViewController* child : m_SubControllers) child->HandleAction(name, argument, source);
  }
  if (m_bForwarding && m_pForwardTarget != nullptr) result = m_pForwardTarget->ProcessAction(name, argument, source);
  return result;
}

void ViewController::HandleAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source) {
  (void)source;
  OnAction(name, argument);
}

bool ViewController::OnAction(const ActionName& name, const KIV::GVariant& argument, const CObjectId& source) {
  return ProcessAction(name, argument, source) != 0;
}

void ViewController::SendAction(const char* name) {
  if (m_pActionSink != nullptr && name != nullptr) m_pActionSink->ProcessLabel(name);
}

void ViewController::RefreshView() {
  if (m_pPageRequester != nullptr) m_pPageRequester->RequestData(m_pQueryContext);
}

bool ViewController::ShowDialog(const char* name) {
  if (m_pDialogHelper == nullptr || name == nullptr) return false;
  const CObjectId* bound = m_pDialogHelper->FindByTrigger(name);
  // An action name can be bound to a dialog with another identifier; when it is not, the name
  // itself is taken as the identifier.
  const CObjectId key = bound != nullptr ? *bound : CObjectId(name);
  return m_pDialogHelper->ShowDialog(key, this, m_pQueryContext, m_pMacroController);
}

void ViewController::SendBehaviourAction(const ActionName& name, const KIV::GVariant& argument,
                                         const CObjectId& source) {
  if (m_bForwarding && m_pForwardTarget != nullptr) m_pForwardTarget->SendBehaviourAction(name, argument, source);
  static const CObjectId request("SendBehaviourAction");
  // The first view provider decides: unless it offers this action, the others are not asked
  // either.
  if (!QueryDefaultProvider(request).IsValid()) return;
  KIV::GVariant text;
  text.SetString(name.c_str());
  // A copy: a provider's action may change the providers.
  KIV::CGrowableArray<Widgets::IActionProvider*> providers;
  for (const auto& entry : m_ViewProviders) providers.PushBack(entry.value);
  for (Widgets::IActionProvider* provider : providers) {
    ActionRequest sent = RequestOf(provider, request);
    // Later providers without the action are passed over.
    if (!sent.IsValid()) continue;
    sent.AddArgument(text);
    sent.Send();
  }
}

// There is one bridge for each pair of provider and action, found again at later queries. Two
// registered providers asked for three actions each need at most six bridges, however often they
// are queried.
ActionRequest ViewController::RequestOf(Widgets::IActionProvider* provider, const CObjectId& request) {
  if (provider == nullptr || !provider->FindAction(request).handler) return ActionRequest();
  for (ProviderBridge* bridge : m_Bridges) {
    // A forgotten bridge has a null provider and cannot match here, so a provider that is
    // registered again gets a new one.
    if (bridge->m_pProvider == provider && bridge->m_oRequest == request) return ActionRequest(bridge);
  }
  ProviderBridge* bridge = MemNew<ProviderBridge>(provider, request);
  if (bridge == nullptr) return ActionRequest();
  if (!m_Bridges.PushBack(bridge)) {
    // The list could not take the bridge, so nothing would delete it later.
    MemDelete(bridge);
    return ActionRequest();
  }
  return ActionRequest(bridge);
}

// Cuts the provider off only when neither table holds it any more. A provider listed in both keeps
// its bridges when it leaves the first table, and loses them when it leaves the second.
void ViewController::ForgetBridges(Widgets::IActionProvider* provider) {
  // Still in use by a provider under another identifier: keep them.
  for (const auto& entry : m_ViewProviders) {
    if (entry.value == provider) return;
  }
  for (const auto& entry : m_ControllerProviders) {
    if (entry.value == provider) return;
  }
  for (ProviderBridge* bridge : m_Bridges) {
    // Cleared rather than deleted: requests handed out earlier then simply send nothing.
    if (bridge->m_pProvider == provider) bridge->m_pProvider = nullptr;
  }
}

ActionRequest ViewController::QueryProvider(const CObjectId& request, const CObjectId& provider) {
  Widgets::IActionProvider* const* found = m_ViewProviders.Find(provider);
  return found != nullptr ? RequestOf(*found, request) : ActionRequest();
}

ActionRequest ViewController::QueryDefaultProvider(const CObjectId& request) {
  if (m_ViewProviders.IsEmpty()) return ActionRequest();
  // The default is the table's entry 0, whatever its identifier.
  return RequestOf(m_ViewProviders[0].value, request);
}

ActionRequest ViewController::QueryControllerProvider(const CObjectId& request, const CObjectId& provider) {
  Widgets::IActionProvider* const* found = m_ControllerProviders.Find(provider);
  return found != nullptr ? RequestOf(*found, request) : ActionRequest();
}

Widgets::IActionProvider* ViewController::FindViewProvider(const CObjectId& id) const {
  Widgets::IActionProvider* const* found = m_ViewProviders.Find(id);
  return found != nullptr ? *found : nullptr;
}

void ViewController::AddViewProvider(const CObjectId& id, Widgets::IActionProvider* provider) {
  if (provider != nullptr) m_ViewProviders.Insert(id, provider);
  // Each child has its own tables and bridges, so additions and removals must both go down the
  // tree.
  for (ViewController* child : m_SubControllers) child->AddViewProvider(id, provider);
}

void ViewController::AddControllerProvider(const CObjectId& id, Widgets::IActionProvider* provider) {
  if (provider != nullptr) m_ControllerProviders.Insert(id, provider);
  for (ViewController* child : m_SubControllers) child->AddControllerProvider(id, provider);
}

void ViewController::RemoveViewProvider(const CObjectId& id) {
  const int index = m_ViewProviders.IndexOf(id);
  if (index >= 0) {
    Widgets::IActionProvider* provider = m_ViewProviders[index].value;
    // Erased before ForgetBridges, which would otherwise still find this entry and keep the
    // bridges. The pointer is read first, as the entry is gone afterwards.
    m_ViewProviders.EraseAt(index);
    ForgetBridges(provider);
  }
  for (ViewController* child : m_SubControllers) child->RemoveViewProvider(id);
}

void ViewController::RemoveControllerProvider(const CObjectId& id) {
  const int index = m_ControllerProviders.IndexOf(id);
  if (index >= 0) {
    Widgets::IActionProvider* provider = m_ControllerProviders[index].value;
    // The same order as for view providers, for the same reason.
    m_ControllerProviders.EraseAt(index);
    ForgetBridges(provider);
  }
  for (ViewController* child : m_SubControllers) child->RemoveControllerProvider(id);
}

const Widgets::IActionProvider::ActionEntry& ViewController::GetActionRequest(const CObjectId& id) const {
  const ActionEntry* entry = m_OfferedRequests.Find(id);
  return entry != nullptr ? *entry : NoRequest();
}

void ViewController::OfferAction(const CObjectId& id, const ActionEntry& entry) { m_OfferedRequests.InsertOrAssign(id, entry); }

bool ViewController::GetParam(const char* name, KIV::GVariant& out) const {
  // On false, out is left as it was, so a caller may preset a default.
  if (m_pParams == nullptr) return false;
  const ViewParam* param = m_pParams->Find(CObjectId(name));
  if (param == nullptr) return false;
  out = param->value;
  return true;
}

bool ViewController::GetParamString(const char* name, KIV::TString<char>& out) const {
  KIV::GVariant value;
  if (!GetParam(name, value)) return false;
  if (value.GetType() == KIV::kVariantString) {
    out = value.GetString();
    return true;
  }
  // Values that are not strings are converted, and false can also mean that the conversion failed.
  return value.ToString(out);
}

void ViewController::RegisterDataPackage(DynamicMetadataClass* package) {
  if (m_pRegistryContext == nullptr || package == nullptr) return;
  KIV::Metadata::Class* metadata = package->Update();
  // Both the description and the instance are needed, so nothing is entered until the package has
  // them.
  if (metadata == nullptr || package->GetInstance() == nullptr) return;
  m_pRegistryContext->AddEntry(kDataPackageName, package->GetInstance(), metadata);
}

void ViewController::SetActionSink(IFSMTransitionHandler* sink) {
  m_pActionSink = sink;
  for (ViewController* child : m_SubControllers) child->SetActionSink(sink);
}

void ViewController::SetMacroController(CMacroController* controller) {
  m_pMacroController = controller;
  for (ViewController* child : m_SubControllers) child->SetMacroController(controller);
}

void ViewController::SetParams(const ViewParams* params) {
  // A copy of the state's parameters: the state may go before its controllers have left (a race's
  // machine goes with the race, while its layers' controllers leave as the next state enters).
  if (params != &m_OwnParams) {
    if (params != nullptr) {
      // Skipped when the caller passes this controller's own copy back, which needs no assignment.
      m_OwnParams = *params;
    } else {
      m_OwnParams.Free();
    }
  }
  // Null records that no parameters were given; GetParam then fails without a lookup.
  m_pParams = params != nullptr ? &m_OwnParams : nullptr;
  // Each child makes its own copy and so does not depend on this controller's.
  for (ViewController* child : m_SubControllers) child->SetParams(params);
}

void ViewController::SetDialogHelper(DialogHelper* helper) {
  m_pDialogHelper = helper;
  for (ViewController* child : m_SubControllers) child->SetDialogHelper(helper);
}

void ViewController::SetForwardTarget(ViewController* target) {
  m_pForwardTarget = target;
  for (ViewController* child : m_SubControllers) child->SetForwardTarget(target);
}

// Separate from the target, so forwarding can be switched off and on without losing it. It has an
// effect only when a target is set as well.
void ViewController::SetForwarding(bool on) {
  m_bForwarding = on;
  for (ViewController* child : m_SubControllers) child->SetForwarding(on);
}

// There is no reaction here beyond passing the event down.
void ViewController::OnLayerEvent(const Layers::LayerRecord& record, bool opened) {
  for (ViewController* child : m_SubControllers) child->OnLayerEvent(record, opened);
}

void ViewController::OnLayersPrepared(Layers::LayerTable& incoming) {
  for (ViewController* child : m_SubControllers) child->OnLayersPrepared(incoming);
}

void ViewController::ExitAll() {
  // The parent leaves before its children.
  OnExit();
  for (ViewController* child : m_SubControllers) child->OnExit();
}

void ViewController::EnterSubControllers() {
  // Marks the controller as entered so that EnterTree and ExitTree alternate: two EnterTree calls
  // followed by two ExitTree calls enter once and leave once.
  m_bTreeEntered = true;
  for (ViewController* child : m_SubControllers) child->EnterSubControllers();
}

void ViewController::ExitSubControllers() {
  m_bTreeEntered = false;
  for (ViewController* child : m_SubControllers) child->ExitSubControllers();
}

void ViewController::EnterTree() {
  if (!m_bTreeEntered) EnterSubControllers();
}

void ViewController::ExitTree() {
  if (m_bTreeEntered) ExitSubControllers();
}

// True hands the controller over: the destructor will delete it. On false it stays with the
// caller. Settings and providers given to this controller earlier are not passed on to the new
// child, so it must get them separately or be added before them.
bool ViewController::AddSubController(ViewController* controller) {
  if (controller == nullptr || controller == this) return false;
  return m_SubControllers.PushBack(controller);
}

void ViewController::NotifyListeners(const CObjectId& item, KIV::int32 first, KIV::int32 second,
                                     const CObjectId& target) {
  LayerMessage message;
  // GetClassID is virtual, so the sender is the derived controller's class, not this base.
  message.senderClass = GetClassID().GetId();
  message.target = target;
  message.item = item;
  message.first = first;
  message.second = second;
  // The target is not checked here. Every listener gets the message and has to compare the target
  // itself; the record is a local, so a listener that needs it later must copy it.
  m_Listeners.Notify([&](LayerMessageObserver& observer) { observer.OnLayerMessage(message); });
}

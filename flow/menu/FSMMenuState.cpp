/*
 * Runs a menu machine inside a state of the director's machine and translates between the two.
 * Control goes down through Update, which ticks the menu machine, then the macro controller, then
 * the layers; exits come back up through ProcessLabel, which posts them as director events. The
 * machine's own events arrive through a subscription made when it is built and are repackaged for
 * the publisher set on this state. Both the machine and the controller are deleted here and either
 * may go first, so each teardown path clears the pointers the other one holds to it.
 */
#include "flow/menu/FSMMenuState.h"

#include <cstring>

#include "flow/factory/FSMFactory.h"
#include "flow/fsm/FSMMachine.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuFSM.h"
#include "flow/menu/MenuServices.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"

FSMMenuState::FSMMenuState() : m_MenuSubscription(static_cast<MenuFSMEventsObserver*>(this)) {}

// The publisher is set from outside and may be absent; the event is then dropped.
template <class Call>
void FSMMenuState::NotifyMenuStateObservers(Call&& call) {
  if (m_pMenuStatePublisher != nullptr) m_pMenuStatePublisher->Notify(call);
}

// The machine goes first, while the controller still exists, so that DestroyMenuFSM can take the
// machine out of the controller's handlers.
FSMMenuState::~FSMMenuState() {
  DestroyMenuFSM();
  DestroyMacroController();
}

void FSMMenuState::DestroyMenuFSM() {
  // The publisher subscribed to comes from the machine, so the subscription has to end before the
  // machine is deleted.
  m_MenuSubscription.UnsubscribeAll();
  // A controller that outlives the machine must not drive it any more.
  if (m_pMacroController != nullptr && m_pMenuFSM != nullptr) {
    // A handler is cleared only while it still points at this machine; one installed by somebody
    // else stays in place.
    if (m_pMacroController->GetLabelHandler() == static_cast<IFSMLabelHandler*>(m_pMenuFSM)) {
      m_pMacroController->SetLabelHandler(nullptr);
    }
    if (m_pMacroController->GetParameterHandler() == static_cast<IFSMParameterHandler*>(m_pMenuFSM)) {
      m_pMacroController->SetParameterHandler(nullptr);
    }
  }
  MemDelete(m_pMenuFSM);
  m_pMenuFSM = nullptr;
}

void FSMMenuState::BuildMenuFSM(bool start) {
  if (m_pMenuFSM != nullptr) DestroyMenuFSM();
  CFSMFactory* factory = CFSMFactory::GetInstance();
  const Descriptor* descriptor = factory != nullptr ? factory->FindFSM(m_szFSMName.c_str()) : nullptr;
  if (descriptor == nullptr) {
    MenuFSMLog().Error("FSMMenuState::BuildMenuFSM: no menu machine named %s", m_szFSMName.c_str());
  } else {
    m_pMenuFSM = factory->CreateMenuFSM(descriptor, m_pMacroController, GetMachine());
  }

  if (m_pMenuFSM != nullptr) {
    // Subscribed before Start, because Start switches to the entry state at once and reports that
    // change through these observers.
    m_MenuSubscription.Subscribe(&m_pMenuFSM->GetObservers());
    if (Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess()) layers->AttachMenuFSM(m_pMenuFSM);
    m_pMenuFSM->SetMacroController(m_pMacroController);
    if (m_pMacroController != nullptr) m_pMacroController->DeclareExitTransitionProperty(&m_InformationsPackage);
    // The controller has just declared its property, so the count is final here. A rebuild that
    // finds an instance keeps it.
    if (m_InformationsPackage.GetPropertyCount() > 0 && m_InformationsPackage.GetInstance() == nullptr) {
      m_InformationsPackage.Allocate();
    }
    m_pMenuFSM->SetTransitionHandler(this);
    // MenuFSM passes its transition handler to the idle state only at the next RequestState, and
    // Start does not go through that, so the idle state gets the handler directly.
    if (MenuFSM::IdleState* idle = m_pMenuFSM->GetIdleState()) idle->SetHandOverHandler(this);
    if (start) m_pMenuFSM->Start(m_oAltEntry);
  }
  // Cancels a release asked for earlier, even when no machine could be built.
  m_bReleaseOnExit = false;
}

// The machine takes the alternative entry only if it lists that id itself; an empty or unlisted id
// starts it at its normal entry point.
void FSMMenuState::StartMenuFSM() {
  if (m_pMenuFSM != nullptr) m_pMenuFSM->Start(m_oAltEntry);
}

State* FSMMenuState::ReenterMenu() {
  if (m_pMenuFSM == nullptr) return nullptr;
  if (Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess()) layers->AttachMenuFSM(m_pMenuFSM);
  State* current = m_pMenuFSM->GetCurrentState();
  if (current != nullptr && current == m_pMenuFSM->GetIdleState()) {
    // The label only requests the way back. The switch happens in a later MenuFSM::Update, so
    // there is no target state to return yet.
    m_pMenuFSM->ProcessLabel("BACK");
    return nullptr;
  }
  return current;
}

void FSMMenuState::AttachToLayerManager() {
  if (m_pMenuFSM == nullptr) return;
  if (Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess()) layers->AttachMenuFSM(m_pMenuFSM);
}

// Deletion waits for OnExit, so the machine keeps being updated until the director leaves this
// state. With the flag set, OnExit does not store the exit transition in the package.
void FSMMenuState::ReleaseMenuOnExit() {
  m_InformationsPackage.Reset();
  m_bReleaseOnExit = true;
}

void FSMMenuState::DestroyMacroController() {
  if (m_pMacroController == nullptr) return;
  CMacroController* controller = m_pMacroController;
  // Cleared before Stop runs, so that anything called back from there finds no controller instead
  // of one being torn down.
  m_pMacroController = nullptr;
  // The machine may stay until the state is left: its states must not reach the deleted controller.
  if (m_pMenuFSM != nullptr && m_pMenuFSM->GetMacroController() == controller) m_pMenuFSM->SetMacroController(nullptr);
  controller->Stop();
  // The creators allocate controllers through the engine allocator.
  MemDelete(controller);
}

void FSMMenuState::OnEnter(const char* /*parameter*/, DynamicMetadataClass* /*package*/) {
  if (m_pMacroController != nullptr) m_pMacroController->OnMenuEnter();
  if (CFSMMachine* director = GetMachine()) director->AddObserver(this);
  const char* name = m_szFSMName.c_str();
  NotifyMenuStateObservers([&](FSMMenuStateEventsObserver& observer) { observer.OnMenuFSMEntered(name); });
}

void FSMMenuState::OnExit() {
  // Undoes OnEnter in reverse: director notifications end before the controller and the machine
  // are touched.
  if (CFSMMachine* director = GetMachine()) director->RemoveObserver(this);
  if (m_pMacroController != nullptr) m_pMacroController->OnMenuExit();
  if (m_bReleaseOnExit) {
    DestroyMenuFSM();
  } else if (m_pMacroController != nullptr) {
    m_pMacroController->StoreExitTransition(&m_InformationsPackage, nullptr);
  }
  // An alternative entry serves one visit; it has to be set again before the next start.
  m_oAltEntry = CObjectId();
  const char* name = m_szFSMName.c_str();
  NotifyMenuStateObservers([&](FSMMenuStateEventsObserver& observer) { observer.OnMenuFSMExited(name); });
}

void FSMMenuState::Update(float elapsed) {
  if (m_pMenuFSM != nullptr) m_pMenuFSM->Update(elapsed);
  // The menu machine may have released the controller while it handed over its exit.
  if (m_pMacroController != nullptr) m_pMacroController->UpdateChain(elapsed);
  if (Layers::IMenuLayerAccess* layers = Layers::GetMenuLayerAccess()) layers->Update(elapsed);
}

// An override can return false to swallow the label: ProcessLabel then stops without posting or
// logging.
bool FSMMenuState::MapExitLabel(const char* label, FSMText64& out) {
  out.Assign(label);
  return true;
}

void FSMMenuState::PostLabel(const char* /*label*/) {}
void FSMMenuState::SendAction(const char* /*action*/) {}

void FSMMenuState::ProcessLabel(const char* label) {
  if (label == nullptr) return;
  // Checked before the label goes into the fixed-size text; a label of exactly MaxLength
  // characters still passes.
  if (std::strlen(label) > static_cast<size_t>(FSMText64::MaxLength())) {
    MenuFSMLog().Error("FSMMenuState::ProcessLabel: label too long, refused (%s)", label);
    return;
  }
  FSMText64 mapped;
  if (!MapExitLabel(label, mapped)) return;
  CFSMMachine* director = GetMachine();
  if (director == nullptr) return;
  // The mapped text is measured again, because an override may produce something longer than the
  // label it was given.
  if (mapped.Length() > MenuFSM::kMaxExitTransitionLength) {
    MenuFSMLog().Error("FSMMenuState::ProcessLabel: %s does not fit the director's event, refused", mapped.c_str());
    return;
  }
  if (!director->SetEvent(mapped.c_str(), 1, 0)) {
    MenuFSMLog().Warning("FSMMenuState::ProcessLabel: the director refused %s", mapped.c_str());
  }
}

void FSMMenuState::OnNotify(IObject* /*source*/, int a, int /*b*/) {
  if (a == kGoIdleCode && m_pMenuFSM != nullptr) m_pMenuFSM->GoIdle();
}

// The tag lists go in by address and stay the caller's, so observers must not keep them after the
// notification. Either may be null: an entry has no from side and an exit has no to side.
FSMMenuStateEvent FSMMenuState::MakeEvent(const CObjectId& state, const CObjectId& from, const CObjectId& to,
                                          const FSMTagList* fromTags, const FSMTagList* toTags) {
  FSMMenuStateEvent event;
  event.directorState = this;
  event.fsmName = m_szFSMName.c_str();
  event.state = state;
  event.from = from;
  event.to = to;
  event.fromTags = fromTags;
  event.toTags = toTags;
  return event;
}

void FSMMenuState::OnStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                                  const FSMTagList& toTags) {
  const FSMMenuStateEvent event = MakeEvent(to, from, to, &fromTags, &toTags);
  NotifyMenuStateObservers([&](FSMMenuStateEventsObserver& observer) { observer.OnStateChanged(event); });
}

void FSMMenuState::OnStateEntered(const CObjectId& state, const FSMTagList& tags) {
  const FSMMenuStateEvent event = MakeEvent(state, CObjectId(), state, nullptr, &tags);
  NotifyMenuStateObservers([&](FSMMenuStateEventsObserver& observer) { observer.OnStateEntered(event); });
}

// This callback receives toTags before fromTags, unlike its neighbours; MakeEvent gets them in the
// usual from, to order.
void FSMMenuState::OnBackStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList& toTags,
                                      const FSMTagList& fromTags) {
  const FSMMenuStateEvent event = MakeEvent(to, from, to, &fromTags, &toTags);
  NotifyMenuStateObservers([&](FSMMenuStateEventsObserver& observer) { observer.OnBackStateChanged(event); });
}

void FSMMenuState::OnTransitionRequested(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                                         const FSMTagList& toTags) {
  const FSMMenuStateEvent event = MakeEvent(to, from, to, &fromTags, &toTags);
  NotifyMenuStateObservers([&](FSMMenuStateEventsObserver& observer) { observer.OnTransitionRequested(event); });
}

void FSMMenuState::OnStateExited(const CObjectId& state, const FSMTagList& tags) {
  // On an exit the event's state is the one being left, whereas the other events name the state
  // being reached.
  const FSMMenuStateEvent event = MakeEvent(state, state, CObjectId(), &tags, nullptr);
  NotifyMenuStateObservers([&](FSMMenuStateEventsObserver& observer) { observer.OnStateExited(event); });
}

void FSMMenuState::OnBackRequested(const CObjectId& from, const CObjectId& to, const FSMTagList& fromTags,
                                   const FSMTagList& toTags) {
  const FSMMenuStateEvent event = MakeEvent(to, from, to, &fromTags, &toTags);
  NotifyMenuStateObservers([&](FSMMenuStateEventsObserver& observer) { observer.OnBackRequested(event); });
}

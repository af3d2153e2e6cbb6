// The registration of the menu machine and of the menu states with the FSM factory.
#include "flow/dialogs/DialogStates.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "flow/states/DefaultState.h"
#include "flow/states/ProceedState.h"
#include "flow/states/SavedState.h"
#include "flow/states/TaskPollingState.h"
#include "genericlib/MemoryHelpers.h"

static MenuFSM* FSMRegistrationCreateMenuFSM(const char* name, CMacroController* controller, CFSMMachine* /*owner*/) {
  return MemNew<MenuFSM>(name, controller);
}

// Every state is constructed with its machine as label handler.
template <class T>
static State* FSMRegistrationCreateState(MenuFSM* machine, const char* name, CMacroController* controller) {
  return MemNew<T>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
}

template <class T>
static void FSMRegistrationAddStateClass(CFSMFactory* factory) {
  factory->RegisterState(&FSMRegistrationCreateState<T>, T::s_ClassID.GetId());
  factory->AddPropertyClass(T::s_ClassID);
}

void MenuFSM::RegisterStateProperties() {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  if (factory == nullptr) return;
  CPropertiesRegister& properties = factory->GetPropertiesRegister();
  using Text = KIV::TString<char>;

  factory->BeginPropertyClasses();
  factory->RegisterMenuFSM(&FSMRegistrationCreateMenuFSM, MenuFSM::s_ClassID.GetId());

  RegisterProperty<MenuFSM, CObjectId>(properties, "EntryPoint", &MenuFSM::SetEntryPoint, "");
  RegisterProperty<MenuFSM, CObjectId>(properties, "AltEntryPoint", &MenuFSM::SetAltEntryPoint, "");
  RegisterProperty<MenuFSM, Text>(properties, "ExitTransition", &MenuFSM::SetExitTransition, "");
  RegisterProperty<MenuFSM, Text>(properties, "ExitTransitionOnlyBack", &MenuFSM::SetExitTransitionOnlyBack, "");
  RegisterProperty<MenuFSM, Text>(properties, "NoEntryPoint", &MenuFSM::SetNoEntryPoint, "");

  RegisterProperty<State, CsvStringList<64>>(properties, "Transition", &State::SetTransition, "");
  RegisterProperty<State, CsvStringList<64>>(properties, "EventOnTransition", &State::SetEventOnTransition, "");
  RegisterProperty<State, bool>(properties, "NoBackHistory", &State::SetNoBackHistory, "");
  RegisterProperty<State, CObjectId>(properties, "Tag", &State::SetTag, "");
  RegisterProperty<State, CsvStringList<32>>(properties, "SetBackHistory", &State::SetBackHistory, "");
  RegisterProperty<State, Text>(properties, "EventOnEnter", &State::SetEventOnEnter, "");
  RegisterProperty<State, Text>(properties, "EventOnExit", &State::SetEventOnExit, "");

  RegisterProperty<ProceedState, unsigned int>(properties, "WaitFrames", &ProceedState::SetWaitFrames, "");
  RegisterProperty<ProceedState, float>(properties, "WaitSeconds", &ProceedState::SetWaitSeconds, "");
  RegisterProperty<ProceedState, bool>(properties, "CloseAllLayers", &ProceedState::SetCloseAllLayers, "");
  RegisterProperty<TaskPollingState, Text>(properties, "Task", &TaskPollingState::SetTask, "");

  // In the order of the state classes; the view, task and dialog states join with their classes.
  FSMRegistrationAddStateClass<DefaultState>(factory);
  FSMRegistrationAddStateClass<ProceedState>(factory);
  RegisterDialogStates();
  FSMRegistrationAddStateClass<SavedState>(factory);
  FSMRegistrationAddStateClass<TaskPollingState>(factory);

  factory->EndPropertyClasses();
}

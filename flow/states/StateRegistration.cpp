// The registration of the menu machine and of the menu states with the FSM factory.
#include "flow/dialogs/DialogStates.h"
#include "flow/factory/FSMFactory.h"
#include "flow/menu/MenuFSM.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "flow/states/ControllerBehaviours.h"
#include "flow/states/DefaultState.h"
#include "flow/states/LayeredViewState.h"
#include "flow/states/PlayerSelectorState.h"
#include "flow/states/ProceedState.h"
#include "flow/states/SavedState.h"
#include "flow/states/StructuralBehaviours.h"
#include "flow/states/TaskPollingState.h"
#include "flow/states/ViewState.h"
#include "genericlib/MemoryHelpers.h"

// The factory's creator signature also passes an owning machine; it stays unnamed here because
// MenuFSM is built from its name and macro controller alone.
static MenuFSM* FSMRegistrationCreateMenuFSM(const char* name, CMacroController* controller, CFSMMachine* /*owner*/) {
  return MemNew<MenuFSM>(name, controller);
}

// Every state is constructed with its machine as label handler.
template <class T>
static State* FSMRegistrationCreateState(MenuFSM* machine, const char* name, CMacroController* controller) {
  // The machine is passed as its transition-handler interface, so a state class needs no knowledge
  // of MenuFSM. A class registered through this template must have a constructor that takes the
  // handler, the name and the controller in this order.
  return MemNew<T>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
}

// Gives the factory both halves of a state class: the function that builds it, filed under the
// number of its class identifier, and the class descriptor itself, added to the property classes.
// Both take T::s_ClassID, so T must declare its own; with an inherited one it would be filed under
// its parent's number.
template <class T>
static void FSMRegistrationAddStateClass(CFSMFactory* factory) {
  factory->RegisterState(&FSMRegistrationCreateState<T>, T::s_ClassID.GetId());
  factory->AddPropertyClass(T::s_ClassID);
}

// Fills the factory in a fixed order: the menu machine, the properties, the state classes, then
// the behaviours. The factory must exist before this runs: without one it returns silently and
// nothing is registered.
void MenuFSM::RegisterStateProperties() {
  CFSMFactory* factory = CFSMFactory::GetInstance();
  if (factory == nullptr) return;
  CPropertiesRegister& properties = factory->GetPropertiesRegister();
  using Text = KIV::TString<char>;

  // Opens the span that EndPropertyClasses closes. The machine, the properties and the state
  // classes are registered inside it, so a new state class belongs before the closing call.
  factory->BeginPropertyClasses();
  factory->RegisterMenuFSM(&FSMRegistrationCreateMenuFSM, MenuFSM::s_ClassID.GetId());

  // In each entry the first template argument is the class that has the property, the second the
  // type its value is handed over as. That type has to suit the setter's parameter, so the two
  // change together. The quoted name is independent of the setter's name: a setter can be renamed
  // freely, but another string is another property.
  properties.RegisterProperty<MenuFSM, CObjectId>("EntryPoint", &MenuFSM::SetEntryPoint, "");
  properties.RegisterProperty<MenuFSM, CObjectId>("AltEntryPoint", &MenuFSM::SetAltEntryPoint, "");
  properties.RegisterProperty<MenuFSM, Text>("ExitTransition", &MenuFSM::SetExitTransition, "");
  properties.RegisterProperty<MenuFSM, Text>("ExitTransitionOnlyBack", &MenuFSM::SetExitTransitionOnlyBack, "");
  properties.RegisterProperty<MenuFSM, Text>("NoEntryPoint", &MenuFSM::SetNoEntryPoint, "");

  // These are registered once, against State itself, instead of being repeated for the state
  // classes added further down.
  properties.RegisterProperty<State, CsvStringList<64>>("Transition", &State::SetTransition, "");
  properties.RegisterProperty<State, CsvStringList<64>>("EventOnTransition", &State::SetEventOnTransition, "");
  properties.RegisterProperty<State, bool>("NoBackHistory", &State::SetNoBackHistory, "");
  properties.RegisterProperty<State, CObjectId>("Tag", &State::SetTag, "");
  properties.RegisterProperty<State, CsvStringList<32>>("SetBackHistory", &State::SetBackHistory, "");
  properties.RegisterProperty<State, Text>("EventOnEnter", &State::SetEventOnEnter, "");
  properties.RegisterProperty<State, Text>("EventOnExit", &State::SetEventOnExit, "");

  properties.RegisterProperty<ProceedState, unsigned int>("WaitFrames", &ProceedState::SetWaitFrames, "");
  properties.RegisterProperty<ProceedState, float>("WaitSeconds", &ProceedState::SetWaitSeconds, "");
  properties.RegisterProperty<ProceedState, bool>("CloseAllLayers", &ProceedState::SetCloseAllLayers, "");
  // A property name need not be unique across classes: "Task" stands twice, and each entry calls
  // the setter of the class named in its own template argument.
  properties.RegisterProperty<TaskPollingState, Text>("Task", &TaskPollingState::SetTask, "");
  properties.RegisterProperty<TaskPollingViewState, Text>("Task", &TaskPollingViewState::SetTask, "");

  // A view state has one view and one controller, so both are plain texts here. The layered state
  // below takes "View" as a list and has no "Controller" entry, so a value written for one class
  // does not simply carry over to the other.
  properties.RegisterProperty<ViewState, Text>("View", &ViewState::SetViewName, "");
  properties.RegisterProperty<ViewState, Text>("Controller", &ViewState::SetControllerName, "");
  properties.RegisterProperty<ViewState, CObjectId>("Group", &ViewState::SetGroup, "");
  properties.RegisterProperty<ViewState, CsvStringList<128>>("ViewParam", &ViewState::SetViewParam, "");
  properties.RegisterProperty<ViewState, CsvStringList<128>>("ControllerParam", &ViewState::AddControllerParam, "");
  properties.RegisterProperty<ViewState, unsigned int>("AutoSkipTimeMillis", &ViewState::SetAutoSkipTime, "");
  properties.RegisterProperty<ViewState, CsvStringList<64>>("Dialog", &ViewState::SetDialog, "");
  properties.RegisterProperty<ViewState, CsvStringList<64>>("DialogResponse", &ViewState::SetDialogResponse, "");
  properties.RegisterProperty<ViewState, CsvStringList<64>>("DialogTransition", &ViewState::SetDialogTransition, "");
  properties.RegisterProperty<ViewState, CsvStringList<64>>("DialogParam", &ViewState::SetDialogParam, "");
  properties.RegisterProperty<ViewState, CsvStringList<64>>("DialogTrigger", &ViewState::SetDialogTrigger, "");
  properties.RegisterProperty<ViewState, Text>("Action", &ViewState::SetAction, "");

  using Layered = LayeredViewState;
  // "View" does not set a name here as it does for ViewState: its list goes to DeclareLayer. The
  // properties that both classes share by name are entered again with the setters of
  // LayeredViewState, so a change to a shared one has to be made in both blocks.
  properties.RegisterProperty<Layered, CsvStringList<128>>("View", &Layered::DeclareLayer, "");
  properties.RegisterProperty<Layered, CObjectId>("Group", &Layered::SetGroup, "");
  properties.RegisterProperty<Layered, CsvStringList<128>>("ViewParam", &Layered::SetViewParam, "");
  properties.RegisterProperty<Layered, CsvStringList<128>>("ControllerParam", &Layered::AddControllerParam, "");
  properties.RegisterProperty<Layered, unsigned int>("AutoSkipTimeMillis", &Layered::SetAutoSkipTime, "");
  properties.RegisterProperty<Layered, CsvStringList<64>>("Dialog", &Layered::SetDialog, "");
  properties.RegisterProperty<Layered, CsvStringList<64>>("DialogResponse", &Layered::SetDialogResponse, "");
  properties.RegisterProperty<Layered, CsvStringList<64>>("DialogTransition", &Layered::SetDialogTransition, "");
  properties.RegisterProperty<Layered, CsvStringList<64>>("DialogParam", &Layered::SetDialogParam, "");
  properties.RegisterProperty<Layered, CsvStringList<64>>("DialogTrigger", &Layered::SetDialogTrigger, "");
  properties.RegisterProperty<Layered, CsvStringList<64>>("UnfocusedLayers", &Layered::SetUnfocusedLayers, "");
  properties.RegisterProperty<Layered, CsvStringList<64>>("ExitLayersTransitions", &Layered::SetExitLayersTransitions,
                                                          "");
  properties.RegisterProperty<Layered, CObjectId>("MainController", &Layered::SetMainController, "");
  properties.RegisterProperty<Layered, CObjectId>("ControllerBehaviour", &Layered::AddControllerBehaviour, "");
  properties.RegisterProperty<Layered, CsvStringList<64>>("ModalTransition", &Layered::SetModalTransition, "");
  properties.RegisterProperty<Layered, CsvStringList<128>>("TransitionEnterAnimation",
                                                           &Layered::SetTransitionEnterAnimation, "");
  properties.RegisterProperty<Layered, CsvStringList<128>>("TransitionExitAnimation", &Layered::SetTransitionExitAnimation,
                                                           "");
  // The names of these two differ from their setters: "EnableAutoEnterAnimation" reaches
  // SetAutoEnterAnimation, and the exit one follows the same pattern. Searching for the property
  // name alone will not find the setter.
  properties.RegisterProperty<Layered, bool>("EnableAutoEnterAnimation", &Layered::SetAutoEnterAnimation, "");
  properties.RegisterProperty<Layered, bool>("EnableAutoExitAnimation", &Layered::SetAutoExitAnimation, "");
  properties.RegisterProperty<PlayerSelectorState, unsigned int>("CurrentPlayer", &PlayerSelectorState::SetCurrentPlayer,
                                                                 "");
  properties.RegisterProperty<PlayerSelectorState, unsigned int>("AddPlayer", &PlayerSelectorState::AddPlayer, "");
  properties.RegisterProperty<PlayerSelectorState, unsigned int>("RemovePlayer", &PlayerSelectorState::RemovePlayer, "");

  // In the order of the state classes (the save-system state registers with its subsystem).
  FSMRegistrationAddStateClass<DefaultState>(factory);
  FSMRegistrationAddStateClass<ViewState>(factory);
  FSMRegistrationAddStateClass<LayeredViewState>(factory);
  FSMRegistrationAddStateClass<ProceedState>(factory);
  FSMRegistrationAddStateClass<TaskPollingState>(factory);
  FSMRegistrationAddStateClass<TaskPollingViewState>(factory);
  // The dialog states are added by their own function. It is called in the middle of the list so
  // that its registrations keep this place in the order and still run before EndPropertyClasses.
  RegisterDialogStates();
  FSMRegistrationAddStateClass<WaitPendingWorks>(factory);
  FSMRegistrationAddStateClass<WaitWorkingThread>(factory);
  FSMRegistrationAddStateClass<SavedState>(factory);
  FSMRegistrationAddStateClass<PlayerSelectorState>(factory);

  factory->EndPropertyClasses();

  // Behaviours are registered after the span has closed: each hands over only its static Create
  // function and its class number, with no property class to add. Create takes no arguments, so a
  // behaviour gets its listener and context later, through SetListener and SetContext.
  factory->RegisterStateBehaviour(&ProceedStateBehaviour::Create, ProceedStateBehaviour::s_ClassID.GetId());
  factory->RegisterStateBehaviour(&SerialStatesBehaviour::Create, SerialStatesBehaviour::s_ClassID.GetId());
  factory->RegisterStateBehaviour(&ParallelStatesBehaviour::Create, ParallelStatesBehaviour::s_ClassID.GetId());
  RegisterControllerBehaviours();
}

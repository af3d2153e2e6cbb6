#pragma once
// Shared fixture of the menu tests: the game's file system on the test folder, XML read from text,
// a fresh FSM factory with the menu states registered, and small recording helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/factory/FSMFactory.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuFSM.h"
#include "flow/menu/MenuServices.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "flow/states/DefaultState.h"
#include "flow/states/StateBehaviour.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/Subscriber.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/TextXmlFiles.h"

namespace flowtest {

using Log = std::vector<std::string>;

// Destroys what a creator made in the engine allocator.
struct MemDeleter {
  template <class T>
  void operator()(T* object) const {
    MemDelete(object);
  }
};
using MenuFSMPtr = std::unique_ptr<MenuFSM, MemDeleter>;

// A behaviour that counts its lives and writes its calls into a log.
class CountingBehaviour : public StateBehaviour {
 public:
  static int& Alive() {
    static int count = 0;
    return count;
  }
  static Log& Calls() {
    static Log log;
    return log;
  }
  static StateBehaviour* Create() { return MemNew<CountingBehaviour>(); }

  CountingBehaviour() : m_index(Created()++) { ++Alive(); }
  ~CountingBehaviour() override {
    for (StateBehaviour* child : m_children) Destroy(child);
    m_children.Free();
    --Alive();
  }
  static int& Created() {
    static int count = 0;
    return count;
  }

  void OnEnter() override { Calls().push_back("enter " + std::to_string(m_index)); }
  void OnExit() override { Calls().push_back("exit " + std::to_string(m_index)); }
  void Update() override {
    Calls().push_back("update " + std::to_string(m_index));
    if (!labelOnUpdate.empty()) SignalResult(labelOnUpdate.c_str());
  }
  void AddChild(StateBehaviour* child) override { m_children.PushBack(child); }

  int m_index;
  KIV::CGrowableArray<StateBehaviour*> m_children;
  std::string labelOnUpdate;
};

// A state that opens modal levels the way the layered view states do: "ModalTransition" is
// "label, target[, ENTER_MODAL|ENTER_POPUP]".
class ModalTestState : public DefaultState {
 public:
  static const ClassID s_ClassID;

  ModalTestState(IFSMTransitionHandler* handler, const char* name, CMacroController* controller)
      : DefaultState(handler, name, controller) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetModalTransition(const CsvStringList<64>& values) {
    if (values.Count() < 2) return;
    TransitionRecord record;
    record.label.Assign(values.GetText(0));
    record.target.Assign(values.GetText(1));
    record.modal = true;
    const std::string mode = values.Count() > 2 ? values.GetText(2) : "";
    record.enterModal = values.Count() == 2 || mode == "ENTER_MODAL" || mode == "ENTER_POPUP";
    record.popup = mode == "ENTER_POPUP";
    AddTransitionRecord(record);
  }
  void OnModalTransition(const char* label, const char* target, int mode, int depth) override {
    modal.push_back(std::string(label) + " " + target + " " + std::to_string(mode) + " " + std::to_string(depth));
  }
  void OnTransitionTaken(const char* label) override { modal.push_back(std::string("taken ") + label); }

  Log modal;
};

inline State* CreateModalTestState(MenuFSM* machine, const char* name, CMacroController* controller) {
  return MemNew<ModalTestState>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
}

// A controller that writes the calls of its owner into a log that outlives it (the owner deletes it
// through the engine allocator: make it with MemNew).
class RecordingController : public CMacroController {
 public:
  explicit RecordingController(Log* log, DynamicMetadataClass* context = nullptr)
      : CMacroController(context), m_log(log) {}
  ~RecordingController() override { Write("destroyed"); }

  void OnMenuEnter() override { Write("menu enter"); }
  void OnMenuExit() override { Write("menu exit"); }
  void Stop() override { Write("stop"); }
  void Update(float) override { ++updates; }
  void DeclareExitTransitionProperty(DynamicMetadataClass* record) override {
    Write("declare");
    CMacroController::DeclareExitTransitionProperty(record);
  }
  void StoreExitTransition(DynamicMetadataClass* record, IPackageDecorator* decorator) override {
    Write("store");
    CMacroController::StoreExitTransition(record, decorator);
  }

  int updates = 0;

 private:
  void Write(const char* call) {
    if (m_log != nullptr) m_log->push_back(call);
  }
  Log* m_log;
};

// Records the notifications of a menu machine.
class RecordingObserver : public MenuFSMEventsObserver {
 public:
  static std::string Name(const CObjectId& id) {
    for (const char* name : {"Main", "Options", "Audio", "Career", "News", "Profile", "Wait3", "WaitSeconds", "Busy",
                             "Modal", "__Idle__", "__Blank__", "Root", "MainMenuRoot", "Legals", "PressStart"}) {
      if (CObjectId(name) == id) return name;
    }
    return id.IsEmpty() ? "-" : "?";
  }
  void OnStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList&, const FSMTagList&) override {
    log.push_back("changed " + Name(from) + ">" + Name(to));
  }
  void OnStateEntered(const CObjectId& state, const FSMTagList& tags) override {
    log.push_back("entered " + Name(state) + (tags.Count() > 0 ? " tagged" : ""));
  }
  void OnBackStateChanged(const CObjectId& from, const CObjectId& to, const FSMTagList&, const FSMTagList&) override {
    log.push_back("back-changed " + Name(from) + ">" + Name(to));
  }
  void OnTransitionRequested(const CObjectId& from, const CObjectId& to, const FSMTagList&,
                             const FSMTagList&) override {
    log.push_back("requested " + Name(from) + ">" + Name(to));
  }
  void OnStateExited(const CObjectId& state, const FSMTagList&) override { log.push_back("exited " + Name(state)); }
  void OnBackRequested(const CObjectId& from, const CObjectId& to, const FSMTagList&, const FSMTagList&) override {
    log.push_back("back-requested " + Name(from) + ">" + Name(to));
  }
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }

  Log log;
};

class FlowDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_files.Begin(true));
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    MenuFSM::RegisterStateProperties();
    CFSMFactory* factory = CFSMFactory::GetInstance();
    factory->RegisterStateBehaviour(&CountingBehaviour::Create, CObjectId("CountingBehaviour"));
    factory->BeginPropertyClasses();
    factory->RegisterState(&CreateModalTestState, ModalTestState::s_ClassID.GetId());
    factory->GetPropertiesRegister().RegisterProperty<ModalTestState, CsvStringList<64>>(
        "ModalTransition", &ModalTestState::SetModalTransition, "");
    factory->AddPropertyClass(ModalTestState::s_ClassID);
    factory->EndPropertyClasses();
    CountingBehaviour::Calls().clear();
    CountingBehaviour::Created() = 0;
  }

  void TearDown() override {
    Layers::SetMenuLayerAccess(nullptr);
    State::SetMenuFrameRate(60.0f);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    EXPECT_EQ(CountingBehaviour::Alive(), 0) << "every behaviour is destroyed";
    m_files.End();
  }

  static CFSMFactory* Factory() { return CFSMFactory::GetInstance(); }

  MenuFSMPtr Build(const char* name) {
    return MenuFSMPtr(Factory()->CreateMenuFSM(Factory()->FindFSM(name), nullptr, nullptr));
  }
  // The flow of Flow.xml, started at its entry point and observed.
  MenuFSMPtr StartFlow() {
    EXPECT_TRUE(Factory()->LoadDescriptorList("data/fsm/FlowList.xml"));
    MenuFSMPtr machine = Build("Flow");
    if (machine == nullptr) return machine;
    m_subscription.Subscribe(&machine->GetObservers());
    machine->Start(CObjectId());
    return machine;
  }
  static void Settle(MenuFSM* machine, int updates = 6) {
    for (int i = 0; i < updates; ++i) machine->Update(1.0f / 30.0f);
  }
  static std::string Current(const MenuFSM* machine) {
    return machine->GetCurrentState() != nullptr ? RecordingObserver::Name(machine->GetCurrentState()->GetId()) : "-";
  }
  static Log History(const MenuFSM* machine) {
    Log out;
    for (const State* state : machine->GetBackHistory()) out.push_back(RecordingObserver::Name(state->GetId()));
    return out;
  }

  RecordingObserver m_observer;
  SubscriberHelper<MenuFSMEventsObserver> m_subscription{&m_observer};
  xmltest::TextXmlFiles m_files;
};

}  // namespace flowtest

// The data packages of the menu states: what the machine hands a state's data-package handler when
// it switches and requests states, and what the handler restores and saves.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/states/SavedState.h"
#include "flow/states/StateDataPackageHandler.h"
#include "flow/tests/FlowTestSupport.h"
#include "kiv/meta/Property.h"

namespace data_package_tests {

using flowtest::Log;

// A page that stores one text under its state's name, and writes what its handler is asked.
class RecordingHandler : public StateDataPackageHandler {
 public:
  RecordingHandler(const char* name, Log* log) : m_name(name), m_log(log) {}

  void Reset() override { Write("reset"); }
  void SetRestorePackage(DynamicMetadataClass* package) override { Write("restore", package); }
  void SetInputPackage(DynamicMetadataClass* package) override { Write("input", package); }
  // The property is declared before the call is logged, so the logged count already includes it:
  // an empty package is written as ":1".
  void FillFromControllers(DynamicMetadataClass* package) override {
    Declare(package, "ForNext");
    Write("fill controllers", package);
  }
  void FillFromControllersAndViews(DynamicMetadataClass* package) override {
    Declare(package, "Mine");
    Write("fill all", package);
  }

 private:
  void Declare(DynamicMetadataClass* package, const char* suffix) {
    const std::string property = m_name + suffix;
    // A deque leaves its existing elements in place when it grows, so the c_str() pointers given
    // to earlier properties stay valid. A vector could move the strings and break them.
    m_names.push_back(property);
    package->AddProperty(MakeDynamicProperty<char*>(m_names.back().c_str()));
  }
  // A line reads "Main fill all InternalDataPackage:1 MainMine": page, call, package name,
  // property count and the first property's name. Calls without a package, such as "Main reset",
  // end after the call.
  void Write(const char* call, DynamicMetadataClass* package = nullptr) {
    std::string line = m_name + " " + call;
    if (package != nullptr) {
      line += std::string(" ") + package->GetName() + ":" + std::to_string(package->GetPropertyCount());
      if (package->GetPropertyCount() > 0) line += std::string(" ") + package->GetPropertyAt(0)->GetName();
    }
    m_log->push_back(line);
  }

  std::string m_name;
  Log* m_log;
  // The property names live as long as the packages that name them.
  std::deque<std::string> m_names;

 public:
  ~RecordingHandler() override = default;
};

class PackageTestState : public SavedState {
 public:
  static const ClassID s_ClassID;
  // One log serves the handlers of all these states, which is what lets a test check the order of
  // calls between the leaving and the entered page. Being static, it outlives a single test.
  static Log& Calls() {
    static Log log;
    return log;
  }

  PackageTestState(IFSMTransitionHandler* handler, const char* name, CMacroController* controller)
      : SavedState(handler, name, controller), m_handler(name, &Calls()) {
    m_handler.SetInternal(nullptr);
  }
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool HasDataPackageHandler() override { return true; }
  StateDataPackageHandler* GetDataPackageHandler() override { return &m_handler; }

  RecordingHandler m_handler;
};
const ClassID PackageTestState::s_ClassID("PackageTestState", &SavedState::s_ClassID);

State* CreatePackageTestState(MenuFSM* machine, const char* name, CMacroController* controller) {
  return MemNew<PackageTestState>(static_cast<IFSMTransitionHandler*>(machine), name, controller);
}

class DataPackageTest : public flowtest::FlowDataTest {
 protected:
  void SetUp() override {
    FlowDataTest::SetUp();
    Factory()->BeginPropertyClasses();
    // The creator is registered before the machine is built, because the machine's pages are made
    // through it.
    Factory()->RegisterState(&CreatePackageTestState, PackageTestState::s_ClassID.GetId());
    Factory()->AddPropertyClass(PackageTestState::s_ClassID);
    Factory()->EndPropertyClasses();
    // Removes what an earlier test left, and does so before Start() so that calls made on the
    // first entry are still seen.
    PackageTestState::Calls().clear();
    ASSERT_TRUE(Factory()->LoadDescriptorList("data/fsm/PackagesList.xml"));
    m_flow = Build("Packages");
    ASSERT_NE(m_flow, nullptr);
    m_flow->Start(CObjectId());
    Settle(m_flow.get());
  }
  void TearDown() override {
    // The machine goes first, while the base fixture it was built from is still set up.
    m_flow.reset();
    FlowDataTest::TearDown();
  }
  // Hands out the calls and empties the log, so each expectation covers only what happened since
  // the previous Take().
  static Log Take() {
    Log out;
    out.swap(PackageTestState::Calls());
    return out;
  }
  flowtest::MenuFSMPtr m_flow;
};

TEST_F(DataPackageTest, TheLeavingPageFillsTheNextPagesInputAndKeepsItsOwnState) {
  EXPECT_EQ(Take(), Log{}) << "first entry: both packages are empty, nothing to restore";
  m_flow->ProcessLabel("OPTIONS");
  Settle(m_flow.get());
  ASSERT_EQ(Current(m_flow.get()), "Options");
  // The leaving page is asked twice before its reset: once for its own state, once for the next
  // page's input. Options then receives that second package, recognisable by MainForNext, and gets
  // no restore call because it has saved nothing yet.
  EXPECT_EQ(Take(), (Log{"Main fill all InternalDataPackage:1 MainMine",
                         "Main fill controllers InputDataPackage:1 MainForNext", "Main reset",
                         "Options input InputDataPackage:1 MainForNext"}))
      << "saved once left; the next page receives what the leaving page wrote";

  // Back: nothing goes forward, and the page left loses what it saved.
  m_flow->ProcessLabel("BACK");
  Settle(m_flow.get());
  ASSERT_EQ(Current(m_flow.get()), "Main");
  // There is no "fill controllers" and no "input" line here. Main gets back the MainMine property
  // it stored when OPTIONS was processed.
  EXPECT_EQ(Take(), (Log{"Options fill all InternalDataPackage:1 OptionsMine", "Options reset",
                         "Main restore InternalDataPackage:1 MainMine"}))
      << "a back step saves no output; the state gone back to restores its own page";
  // The packages hang on the machine's record of the state, so they can still be examined after
  // the page was left.
  const MenuFSM::StateRecord* options = m_flow->FindRecord(CObjectId("Options"));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->internalPackage->GetPropertyCount(), 1) << "saved again while leaving";
}

TEST_F(DataPackageTest, AStateWithoutHandlerGetsNoOutputFromTheLeavingPage) {
  m_flow->ProcessLabel("PLAIN");
  Settle(m_flow.get());
  ASSERT_EQ(Current(m_flow.get()), "Career");
  // Main still saves its own state and is reset; only the "fill controllers" step is missing, as
  // Career has no handler to take its result.
  EXPECT_EQ(Take(), (Log{"Main fill all InternalDataPackage:1 MainMine", "Main reset"}));
  // The record has an input package even for a state without handler; it just stays empty.
  EXPECT_EQ(m_flow->FindRecord(CObjectId("Career"))->inputPackage->GetPropertyCount(), 0);
}

}  // namespace data_package_tests

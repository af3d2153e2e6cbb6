// A menu machine of test data whose save state runs the sample championship flows under a controller
// that holds the save-system module, with a scripted selection view picking the slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/factory/FSMFactory.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuFSM.h"
#include "genericlib/MemoryHelpers.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/core/Enumeration.h"
#include "savesystem/menu/SaveSystemState.h"
#include "savesystem/module/SaveSystemModule.h"
#include "savesystem/selection/SaveItemSelectionUI.h"
#include "savesystem/tests/SaveLayerTestSupport.h"
#include "savesystem/tests/SaveTestRecords.h"

namespace menusave {

using namespace SaveSystem;
namespace fs = std::filesystem;

const CObjectId kChampionship("Championship");

// Rows name their state; damaged entries are corrupted.
class StateConverter : public SaveGame::IItemUIConverter {
 public:
  // A damaged entry gets the key FREE here, but its row still reaches the view as CORRUPTED_SAVE,
  // as the last run of the test shows. The result code decides that, not the key set here.
  int ConvertRow(TextLib::TextEntry& text, const SaveListEntry* entry) override {
    text.SetKeyName(entry->m_iState == SaveListEntry::kValid ? "VALID" : "FREE", 0);
    return entry->m_iState == SaveListEntry::kDamaged ? kCorrupted : kFine;
  }
  int ConvertDetails(SaveGame::SaveDetailTexts&, const SaveListEntry*) override { return kFine; }
};

// A view whose rows are kept and whose player picks the row set in `pick` once the rows are in.
class ScriptedView : public SaveGame::ISaveSelectionView {
 public:
  void SetOptions(IItemSelectionUI::IItemSelectionUIOptions*) override {}
  void ShowNewItemRow(bool) override {}
  // Rows are stored as plain words so that a test can compare whole lists. A key other than the
  // two tested for is stored as FREE.
  void AddRow(const TextLib::TextEntry& text, int) override {
    rows.push_back(text.GetKey() == CObjectId("CORRUPTED_SAVE") ? "CORRUPTED_SAVE"
                   : text.GetKey() == CObjectId("VALID")        ? "VALID"
                                                                : "FREE");
  }
  void AddSpecialRow(const CObjectId&, int) override {}
  void ShowDetails(const SaveGame::SaveDetailTexts&) override {}
  void SetElementEnabled(const CObjectId&, bool) override {}
  bool IsBusy() override { return false; }
  bool Refresh() override {
    // The choice is made from inside Refresh and is repeated on each further call. With pick at -1
    // nobody chooses, and the screen stays open.
    if (chosen != nullptr && pick >= 0) (*chosen)(pick);
    return true;
  }
  void SetFocusCallback(KIV::GFunctor1<int>*) override {}
  void SetChosenCallback(KIV::GFunctor1<int>* callback) override { chosen = callback; }
  void SetClosedCallback(KIV::GFunctor* callback) override { closed = callback; }

  int pick = -1;
  std::vector<std::string> rows;
  // Both callbacks belong to the caller that set them. They are null until then, hence the checks
  // before each call.
  KIV::GFunctor1<int>* chosen = nullptr;
  KIV::GFunctor* closed = nullptr;
};

class ScriptedProvider : public SaveGame::ISaveSelectionProvider {
 public:
  SaveGame::ISaveSelectionView* CreateView(KIV::int32) override {
    views.push_back(std::make_unique<ScriptedView>());
    // The pick is copied when the view is made, so a test sets it on the provider before it runs
    // the machine. Views are kept after closing, which lets the test read their rows and count how
    // often the player was asked.
    views.back()->pick = pick;
    return views.back().get();
  }
  void CloseView(bool) override {
    // Closing is reported at once, from within the call, while the view object itself stays in the
    // list.
    if (!views.empty() && views.back()->closed != nullptr) (*views.back()->closed)();
  }
  int pick = -1;
  std::vector<std::unique_ptr<ScriptedView>> views;
};

class SaveMenuEndToEndTest : public savetest::SaveLayerTest {
 protected:
  // The order matters: the sample files before the layer loads them, the state class before the
  // machine descriptors that name it, and the layer before the module that points at it.
  // StartLayer is not used, because it loads the small layer.xml of the base fixture.
  void SetUp() override {
    savetest::SaveLayerTest::SetUp();
    ASSERT_TRUE(savetest::CopySampleSaveConfiguration());
    m_appData = m_root + "/appdata";
    Write("fsm/List.xml", "<DescriptorList><Descriptor file=\"fsm/Save.xml\"/></DescriptorList>");
    // The operation's words are package, file and flow, where NULL stands for no file. Only
    // PROCEED_MC leads to Saved; the other three labels lead to Failed, so the state reached tells
    // the outcome.
    Write("fsm/Save.xml",
          "<Descriptors><FSM Type=\"MenuFSM\" Name=\"SaveMenu\"><Property Name=\"EntryPoint\" Value=\"Saving\"/>"
          "<State Type=\"SaveSystemState\" Name=\"Saving\">"
          "<SaveOperation Value=\"Championship,NULL,SaveChampionship\"/>"
          "<Transition Value=\"PROCEED_MC,Saved\"/><Transition Value=\"DISABLED_MC,Failed\"/>"
          "<Transition Value=\"BACK_MC,Failed\"/><Transition Value=\"EMPTY_MC,Failed\"/></State>"
          "<State Type=\"DefaultState\" Name=\"Saved\"/><State Type=\"DefaultState\" Name=\"Failed\"/>"
          "</FSM></Descriptors>");
    // The factory is a singleton that outlives a test, so a new one is started here and dropped
    // again in TearDown.
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    MenuFSM::RegisterStateProperties();
    CFSMFactory* factory = CFSMFactory::GetInstance();
    factory->BeginPropertyClasses();
    SaveSystemState::RegisterClass(factory);
    factory->EndPropertyClasses();
    ASSERT_TRUE(factory->LoadDescriptorList("fsm/List.xml"));

    // The converter is registered under its name before RegisterItemUI uses that name at the end
    // of SetUp; the selection screen refuses a converter name it cannot find.
    SaveGame::ItemUIConverterRegistry::Instance().Register(
        CObjectId("StateConverter").ToUInt64(),
        [] { return static_cast<SaveGame::IItemUIConverter*>(MemNew<StateConverter>()); });
    m_layer = std::make_unique<SaveSystemLayer>();
    m_layer->SetDialogManager(DialogManager::GetInstance());
    m_layer->SetSavePath(m_appData.c_str());
    m_layer->Init(0);
    ASSERT_TRUE(m_layer->Load(SaveSystemLayer::kLayerFile));
    m_layer->PrepareState();
    for (const char* file : {"Header", "Body"}) {
      auto* binder = MemNew<MetadataTargetBinder>();
      // The first letter picks the object: Header is bound to m_header and Body to m_body. The
      // binders point at these members, so the members have to outlive the saves.
      binder->SetObject(file[0] == 'H' ? &m_header : &m_body, savetest::OneInt::GetMetadata(), false);
      ASSERT_TRUE(m_layer->RegisterBinder(kChampionship, CObjectId(file), binder));
    }
    m_controller = std::make_unique<CMacroController>(nullptr);
    m_module = MemNew<SaveSystemModule>(m_layer.get());
    ASSERT_TRUE(m_controller->AddModule(m_module));
    ASSERT_TRUE(m_module->GetSelectionUI()->RegisterProvider(CObjectId("ScriptedProvider"), &m_provider, false));
    ASSERT_TRUE(m_module->RegisterItemUI(kChampionship, CObjectId("ScriptedProvider"), CObjectId("StateConverter")));
  }
  void TearDown() override {
    // The module holds a plain pointer to the layer, so it goes before the base TearDown destroys
    // the layer.
    MemDelete(m_module);
    m_controller.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    savetest::SaveLayerTest::TearDown();
  }
  // The machine from its entry until it left the save state; the name of the state it reached.
  std::string RunMachine() {
    // Each call makes a new machine and deletes it at the end, while the layer, the module and the
    // stored files carry over from one run to the next.
    CFSMFactory* factory = CFSMFactory::GetInstance();
    MenuFSM* machine = factory->CreateMenuFSM(factory->FindFSM("SaveMenu"), m_controller.get(), nullptr);
    if (machine == nullptr) return "no machine";
    machine->Start(CObjectId());
    std::string reached = "none";
    // The limit turns a flow that never ends, such as one waiting for an answer, into the result
    // "none" instead of a hang.
    for (int frame = 0; frame < 100000; ++frame) {
      machine->Update(0);
      Frame();
      const State* current = machine->GetCurrentState();
      if (current == machine->FindState("Saved")) reached = "Saved";
      if (current == machine->FindState("Failed")) reached = "Failed";
      if (reached != "none") break;
    }
    MemDelete(machine);
    return reached;
  }
  // A slot is one regular file named by its number: Stored(1) looks for Saves/Championship/1 under
  // the save path.
  bool Stored(int slot) const { return fs::is_regular_file(m_appData + "/Saves/Championship/" + std::to_string(slot)); }

  std::string m_appData;
  savetest::OneInt m_header;
  savetest::OneInt m_body;
  std::unique_ptr<CMacroController> m_controller;
  SaveSystemModule* m_module = nullptr;
  ScriptedProvider m_provider;
};

// The three runs build on each other: the first fills slot 0, the second slot 1 and the third slot
// 2, so the rows expected in each run follow from the runs before it.
TEST_F(SaveMenuEndToEndTest, TheSaveStateStoresTheChosenSlotAndProceeds) {
  // Nothing stored yet: the first slot is taken without asking.
  m_body.a = 10;
  EXPECT_EQ(RunMachine(), "Saved");
  EXPECT_TRUE(Stored(0));
  // No view was made at all. Had one been opened, pick would still be -1 and the machine would not
  // have reached Saved.
  EXPECT_TRUE(m_provider.views.empty());
  // Now the player sees the three slots and picks the second.
  m_provider.pick = 1;
  m_body.a = 11;
  EXPECT_EQ(RunMachine(), "Saved");
  ASSERT_EQ(m_provider.views.size(), 1u);
  EXPECT_EQ(m_provider.views[0]->rows, (std::vector<std::string>{"VALID", "FREE", "FREE"}));
  EXPECT_TRUE(Stored(1));
  EXPECT_FALSE(Stored(2));
  // A damaged slot file is listed as damaged.
  const std::string slot0 = m_appData + "/Saves/Championship/0";
  // Cutting the last five bytes leaves a file that exists under its name but is no longer whole.
  // The subtraction is unsigned, so the file must be longer than five bytes.
  fs::resize_file(slot0, fs::file_size(slot0) - 5);
  // Clearing the list makes views[0] the view of the third run.
  m_provider.views.clear();
  m_provider.pick = 2;
  EXPECT_EQ(RunMachine(), "Saved");
  ASSERT_EQ(m_provider.views.size(), 1u);
  EXPECT_EQ(m_provider.views[0]->rows, (std::vector<std::string>{"CORRUPTED_SAVE", "VALID", "FREE"}));
  EXPECT_TRUE(Stored(2));
}

}  // namespace menusave

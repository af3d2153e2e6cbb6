// The save-system module's batch of operations, its outcomes and listeners, the save headers, the
// save menu state and the save-item selection screen.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/factory/FSMFactory.h"
#include "flow/macro/MacroController.h"
#include "flow/menu/MenuFSM.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/meta/Accessor.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "modules/OnlineSaveModules.h"
#include "modules/online/InviteModule.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/behaviours/BaseBehaviour.h"
#include "savesystem/core/Enumeration.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/menu/SaveSystemState.h"
#include "savesystem/module/BaseSaveHeader.h"
#include "savesystem/module/SaveSystemModule.h"
#include "savesystem/selection/SaveItemSelectionUI.h"
#include "savesystem/tests/SaveLayerTestSupport.h"
#include "screens/common/CommonHelpers.h"

namespace moduletest {

using namespace SaveSystem;
using savetest::Flow;

// A step whose results come from the script, in order; each records the file it ran for and may first
// report that the device went away.
struct ScriptStep {
  EResult result;
  // The loss is published before the result is set, so the module hears of it while the operation
  // is still running.
  bool deviceLost = false;
};
// The script and its record are globals because the behaviour registry makes the steps through a
// plain function that has no access to the fixture. SetUp clears them, since they outlive a test.
std::deque<ScriptStep> g_script;
std::vector<std::string> g_ran;
// While this is true a step returns without setting an outcome, which keeps its flow running until
// a test lets it go.
bool g_holdSteps = false;

class ScriptedBehaviour : public BaseBehaviour {
 public:
  bool Init(const EResult*) override { return true; }
  // One call takes one script entry, records the operation and sets the outcome. Returning true
  // without SetOutcome does not finish the step; only the outcome does.
  bool Step() override {
    if (g_holdSteps) return true;
    // An empty script counts as SUCCESS, so a test needs to script only the operations whose
    // result matters to it.
    ScriptStep step = g_script.empty() ? ScriptStep{SUCCESS} : g_script.front();
    if (!g_script.empty()) g_script.pop_front();
    const CObjectId file = CurrentGroupId();
    // The id given as the file when the operation was queued comes back here as the group id. Ids
    // other than F1 to F3 are recorded as "?", including that of a flow started directly on the
    // layer without a group.
    g_ran.push_back(file == CObjectId("F1") ? "F1" : file == CObjectId("F2") ? "F2" : file == CObjectId("F3") ? "F3" : "?");
    if (step.deviceLost && m_pRequester != nullptr) m_pRequester->Publish(NO_DEVICE);
    // Only SUCCESS moves the flow forward; each other result sends it backward.
    SetOutcome(step.result, step.result == SUCCESS ? kForward : kBackward);
    return true;
  }
  bool OnFinish() override { return true; }
};

// The outcome words the module reports.
class OutcomeLog : public KIV::GFunctor1<CObjectId> {
 public:
  using KIV::GFunctor1<CObjectId>::operator();
  // The id is matched against the known words. An outcome outside this list leaves no trace, and
  // RunBatch would then run to its frame limit.
  void operator()(CObjectId outcome) override {
    for (const char* word : {"SUCCESS", "DELETED", "DISABLED", "SKIPPED", "ABORTED", "BACK", "EMPTY"}) {
      if (outcome == CObjectId(word)) words.push_back(word);
    }
  }
  std::vector<std::string> words;
};

// Several listeners write into one log, so a test sees both who was called and in what order. The
// log is held by reference and has to outlive the listener.
class NamedListener : public ISaveOperationListener {
 public:
  NamedListener(std::vector<std::string>& log, const char* name) : m_log(log), m_name(name) {}
  void OnOperationEnd() override { m_log.push_back(m_name); }

 private:
  std::vector<std::string>& m_log;
  const char* m_name;
};

// The counters let a test check that each Begin is matched by one End. The suffix and the slot are
// fixed values that the test expects to find again in the module and its requester.
class NamingAdapter : public ISaveOperationAdapter {
 public:
  void Begin(const CObjectId& argument) override {
    ++begins;
    lastArgument = argument;
  }
  const char* GetInstanceName() override { return suffix; }
  KIV::int32 GetSlot() override { return 2; }
  void End() override { ++ends; }
  const char* suffix = "X1";
  int begins = 0;
  int ends = 0;
  CObjectId lastArgument;
};

class SaveModuleTest : public savetest::SaveLayerTest {
 protected:
  // The base SetUp writes default files; core.xml, binders.xml and flows.xml are replaced or added
  // here, before StartLayer loads them. The module comes last because it points at the layer.
  void SetUp() override {
    savetest::SaveLayerTest::SetUp();
    Write("core.xml",
          "<C><PackageDescriptors><PackageDescriptor><PackageId>Photo</PackageId><Name>Photo</Name>"
          "<IsMultiInstance>yes</IsMultiInstance><MaxMultiInstancePackages>4</MaxMultiInstancePackages><SaveFiles>"
          "<SaveFile><Id>Header</Id><FileName>Header</FileName><Type>header</Type><Contains>memory</Contains>"
          "</SaveFile></SaveFiles></PackageDescriptor></PackageDescriptors></C>");
    Write("binders.xml", "<B><Package PackageId=\"Photo\"><Group GroupId=\"Head\"><File FileId=\"Header\"/></Group>"
                         "</Package></B>");
    // The scripted step stands behind a DeviceBehaviour, so the flow passes a device step before
    // it takes a result from the script.
    Write("flows.xml", "<F>" + Flow("Scripted", {"DeviceBehaviour", "TestScriptedBehaviour"}) + "</F>");
    BehaviourRegistry::GetInstance().Register(CObjectId("TestScriptedBehaviour").ToUInt64(),
                                              [] { return static_cast<BaseBehaviour*>(MemNew<ScriptedBehaviour>()); });
    g_script.clear();
    g_ran.clear();
    g_holdSteps = false;
    StartLayer();
    m_module = std::make_unique<SaveSystemModule>(m_layer.get());
  }
  void TearDown() override {
    // The module goes before the layer it points at, which the base TearDown destroys.
    m_module.reset();
    savetest::SaveLayerTest::TearDown();
  }
  // The file id only labels the operation, so that g_ran can tell which one ran. There is no
  // instance name, slot, adapter or argument.
  void Queue(const char* file, const CObjectId& package = CObjectId("Photo")) {
    EXPECT_TRUE(m_module->QueueOperation(package, CObjectId(file), CObjectId("Scripted"), nullptr, -1, nullptr,
                                         CObjectId()));
  }
  // Frames of the module and the layer until an outcome came (or many frames passed).
  void RunBatch() {
    // The loop stops at the first outcome word, so m_outcomes must be empty when it is called;
    // with an old word left in it no frame would run. The module is updated before the layer in
    // each frame.
    for (int frame = 0; frame < 1000 && m_outcomes.words.empty(); ++frame) {
      m_module->Update();
      Frame();
    }
  }

  std::unique_ptr<SaveSystemModule> m_module;
  OutcomeLog m_outcomes;
};

// Nothing is queued between Reset and the first Update. The further updates check that the single
// SUCCESS is not reported again.
TEST_F(SaveModuleTest, AnEmptyBatchReportsSuccessOnce) {
  m_module->Reset();
  m_module->SetResultListener(&m_outcomes);
  m_module->Update();
  for (int i = 0; i < 5; ++i) {
    m_module->Update();
    Frame();
  }
  EXPECT_EQ(m_outcomes.words, std::vector<std::string>{"SUCCESS"});
}

// SUCCESS and SKIPPED let the batch go on, and the last result becomes the outcome: skipped,
// success, success ends as SUCCESS, but success, success, skipped ends as SKIPPED. Any other
// result stops the batch, so g_ran holds the operations up to that one.
TEST_F(SaveModuleTest, TheBatchRunsUntilAResultOtherThanSuccessOrSkipped) {
  struct Case {
    std::vector<EResult> results;
    const char* outcome;
    std::vector<std::string> ran;
    bool keepsAutosave = false;  // an abort that leaves the session's saves on
  } cases[] = {
      {{SKIPPED, SUCCESS, SUCCESS}, "SUCCESS", {"F1", "F2", "F3"}},
      {{SUCCESS, BACK, SUCCESS}, "BACK", {"F1", "F2"}},
      {{SKIPPED, DELETED, SUCCESS}, "DELETED", {"F1", "F2"}},
      {{SUCCESS, SUCCESS, SKIPPED}, "SKIPPED", {"F1", "F2", "F3"}},
      {{CANCELLED}, "BACK", {"F1"}},
      {{EMPTY}, "EMPTY", {"F1"}},
      {{DISABLED}, "DISABLED", {"F1"}},
      {{ABORTED}, "ABORTED", {"F1"}},
      // Results without a word of their own end the batch as an abort; a damaged save that the flow
      // went on past leaves the device usable, so the later saves of the session still run.
      {{SUCCESS, CORRUPTED}, "ABORTED", {"F1", "F2"}, true},
      {{SELECT_DEVICE}, "ABORTED", {"F1"}},
  };
  // The core.xml of this fixture names no platform file, so this is the setting's default. If it
  // were false, the autosave check in the loop would expect autosave on in each case and could not
  // notice an abort.
  ASSERT_TRUE(m_layer->IsAutosaveDisabledOnError()) << "the game's platform, where an abort turns autosave off";
  for (const Case& c : cases) {
    // A case that ends in an abort can leave autosave off, so it is switched on again before each
    // one.
    m_layer->SetAutosaveEnabled(true, true);
    // Reset, then the operations, then the listener: this is also the order in which
    // SaveSystemState fills the module when it is entered.
    m_module->Reset();
    g_ran.clear();
    m_outcomes.words.clear();
    for (EResult result : c.results) g_script.push_back({result});
    Queue("F1");
    Queue("F2");
    Queue("F3");
    m_module->SetResultListener(&m_outcomes);
    RunBatch();
    EXPECT_EQ(m_outcomes.words, std::vector<std::string>{c.outcome}) << c.outcome;
    EXPECT_EQ(g_ran, c.ran) << c.outcome;
    // An abort switches autosave off where the platform asks for it.
    const bool aborted = std::string(c.outcome) == "ABORTED" && !c.keepsAutosave;
    // For ABORTED the expected value is false. For CORRUPTED the outcome word is the same, but
    // keepsAutosave makes it true.
    EXPECT_EQ(m_layer->IsAutosaveEnabled(), !(aborted && m_layer->IsAutosaveDisabledOnError())) << c.outcome;
    // A stopped batch leaves entries behind. In the second case the SUCCESS after BACK is not
    // used, and it would otherwise become the first result of the next case.
    g_script.clear();
    // Nothing more once the outcome was told.
    for (int i = 0; i < 3; ++i) m_module->Update();
    EXPECT_EQ(m_outcomes.words.size(), 1u);
  }
}

// A default id stands for "any" as package or group. The calls that must be refused come right
// after the accepted ones; the listener named group is accepted nowhere, so its name may not
// appear in the log.
TEST_F(SaveModuleTest, ListenersHearTheirPackageGroupAndResult) {
  std::vector<std::string> log;
  NamedListener exact(log, "exact"), package(log, "package"), any(log, "any"), group(log, "group");
  const CObjectId photo("Photo"), head("Head"), none;
  EXPECT_TRUE(m_module->AddListener(&exact, photo, head, SUCCESS));
  // The same listener under the same package, group and result is refused the second time, so it
  // is called once per operation.
  EXPECT_FALSE(m_module->AddListener(&exact, photo, head, SUCCESS));
  EXPECT_TRUE(m_module->AddListener(&package, photo, none, SUCCESS));
  EXPECT_TRUE(m_module->AddListener(&any, none, none, SUCCESS));
  // Lists exist for results SUCCESS to CANCELLED of known packages and their groups, and for any group
  // of any package.
  EXPECT_FALSE(m_module->AddListener(&group, none, head, SUCCESS));
  EXPECT_FALSE(m_module->AddListener(&exact, photo, head, BACK));
  EXPECT_FALSE(m_module->AddListener(&exact, CObjectId("Other"), none, SUCCESS));
  EXPECT_FALSE(m_module->AddListener(&exact, photo, CObjectId("Tail"), SUCCESS));

  // SUCCESS then BACK: only the first operation is heard, and (any, any) twice.
  g_script = {{SUCCESS}, {BACK}};
  m_module->Reset();
  // Head is the group that binders.xml defines for the package, which is what lets the exact
  // listener match.
  Queue("Head");
  Queue("Head");
  m_module->SetResultListener(&m_outcomes);
  RunBatch();
  EXPECT_EQ(m_outcomes.words, std::vector<std::string>{"BACK"});
  // The order shows that the exact match is told first, then the package, then the listeners for
  // anything.
  EXPECT_EQ(log, (std::vector<std::string>{"exact", "package", "any", "any"}));

  EXPECT_TRUE(m_module->RemoveListener(&package, photo, none, SUCCESS));
  // The first removal took the entry away, so a second one finds nothing and says so.
  EXPECT_FALSE(m_module->RemoveListener(&package, photo, none, SUCCESS));
  // This call needs no package, group or result. With the package listener gone as well, only the
  // exact one is left for the next batch.
  m_module->RemoveListenerEverywhere(&any);
  log.clear();
  g_script = {{SUCCESS}};
  m_module->Reset();
  Queue("Head");
  m_module->SetResultListener(&m_outcomes);
  m_outcomes.words.clear();
  RunBatch();
  EXPECT_EQ(log, (std::vector<std::string>{"exact"}));
}

TEST_F(SaveModuleTest, AdaptersNameTheInstanceAndUnknownKeysAreLeftOut) {
  NamingAdapter adapter;
  m_module->RegisterAdapter(CObjectId("Namer"), &adapter);
  m_module->Reset();
  // An unknown adapter key fails when the operation is queued, not when it runs: F1 is missing
  // from g_ran below, and the batch still ends in SUCCESS.
  EXPECT_FALSE(m_module->QueueAdaptedOperation(CObjectId("Photo"), CObjectId("F1"), CObjectId("Scripted"),
                                               CObjectId("NoSuchAdapter"), CObjectId()));
  EXPECT_TRUE(m_module->QueueAdaptedOperation(CObjectId("Photo"), CObjectId("F2"), CObjectId("Scripted"),
                                              CObjectId("Namer"), CObjectId("Arg")));
  m_module->SetResultListener(&m_outcomes);
  // One update is enough to begin the operation. By then the adapter has received its argument,
  // its suffix has been joined to the package name, Photo and X1 giving PhotoX1, and its slot has
  // reached the requester.
  m_module->Update();
  EXPECT_STREQ(m_module->GetCurrentInstanceName(), "PhotoX1");
  EXPECT_EQ(m_module->GetRequester()->m_iSlot, 2);
  EXPECT_EQ(adapter.lastArgument, CObjectId("Arg"));
  RunBatch();
  EXPECT_EQ(m_outcomes.words, std::vector<std::string>{"SUCCESS"});
  EXPECT_EQ(g_ran, std::vector<std::string>{"F2"});
  EXPECT_EQ(adapter.begins, 1);
  EXPECT_EQ(adapter.ends, 1);
  // An adapter still running is ended by a reset; an unregistered key queues nothing.
  m_module->Reset();
  m_module->QueueAdaptedOperation(CObjectId("Photo"), CObjectId("F1"), CObjectId("Scripted"), CObjectId("Namer"),
                                  CObjectId());
  // Holding the step keeps the second operation unfinished, so the End counted below can only come
  // from Reset. The adapter is still registered although the module was reset in between.
  g_holdSteps = true;
  m_module->Update();
  m_module->Reset();
  EXPECT_EQ(adapter.ends, 2);
  // The adapter is a local of this test while the module lives on until TearDown, so its pointer
  // is taken out of the module here.
  m_module->UnregisterAdapter(CObjectId("Namer"));
  EXPECT_FALSE(m_module->QueueAdaptedOperation(CObjectId("Photo"), CObjectId("F1"), CObjectId("Scripted"),
                                               CObjectId("Namer"), CObjectId()));
}

// The five script entries match five runs: F1 succeeds, F2 succeeds but reports the loss, and the
// batch then starts over with F1, F2 and F3. F2 is thus allowed to finish before the restart and
// runs twice.
TEST_F(SaveModuleTest, ALostDeviceAfterTheFirstOperationRestartsTheBatchOnce) {
  g_script = {{SUCCESS}, {SUCCESS, true}, {SUCCESS}, {SUCCESS}, {SUCCESS}};
  m_module->Reset();
  Queue("F1");
  Queue("F2");
  Queue("F3");
  m_module->SetResultListener(&m_outcomes);
  RunBatch();
  EXPECT_EQ(m_outcomes.words, std::vector<std::string>{"SUCCESS"});
  EXPECT_EQ(g_ran, (std::vector<std::string>{"F1", "F2", "F1", "F2", "F3"}));
  // During the first operation a lost device changes nothing.
  g_script = {{SUCCESS, true}, {SUCCESS}};
  g_ran.clear();
  m_outcomes.words.clear();
  m_module->Reset();
  Queue("F1");
  Queue("F2");
  m_module->SetResultListener(&m_outcomes);
  RunBatch();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"F1", "F2"}));
}

// The first flow is started on the layer itself with its own requester and is held there, so the
// layer is busy when the module's batch begins.
TEST_F(SaveModuleTest, AnOperationWaitsForAFlowStartedElsewhere) {
  Requester other;
  g_holdSteps = true;
  m_layer->RunPackageFlow(&other, CObjectId("Photo"), CObjectId("Scripted"), nullptr);
  Frame();
  ASSERT_TRUE(m_layer->IsFlowRunning());
  m_module->Reset();
  Queue("F1");
  m_module->SetResultListener(&m_outcomes);
  // Only the module is updated here, not the layer. The batch has to stay waiting and must not
  // break off the flow that is running.
  for (int i = 0; i < 5; ++i) m_module->Update();
  EXPECT_TRUE(g_ran.empty());
  // Once released, the foreign flow ends first and is recorded as "?", and only then does F1 run.
  // The requester is a local, so the foreign flow has to end before the test returns.
  g_holdSteps = false;
  RunBatch();
  EXPECT_EQ(other.m_eFlowResult, SUCCESS);
  EXPECT_EQ(m_outcomes.words, std::vector<std::string>{"SUCCESS"});
  EXPECT_EQ(g_ran, (std::vector<std::string>{"?", "F1"}));
}

// --- headers

class TestHeader : public SaveGame::BaseSaveHeader {
 public:
  // The id is returned by reference, so it is kept in a member and not made inside the call.
  const CObjectId& GetHeaderClassID() const override { return m_kind; }
  CObjectId m_kind{"TestHeaderKind"};
};

// The days are 14 years of 365, four leap days (2000, 2004, 2008 and 2012), January and February,
// and six days into March: 5110 + 4 + 31 + 28 + 6 = 5179.
KIV::int64 March7th2014() {
  // Seconds from 2000-01-01 to 2014-03-07 13:05:09.
  const KIV::int64 days = 14 * 365 + 4 + 31 + 28 + 6;
  // The result is in microseconds: 447512709 seconds times 1000000. This is far beyond 32 bits;
  // the 64-bit type of days makes the whole sum 64-bit.
  return (days * 86400 + 13 * 3600 + 5 * 60 + 9) * 1000000;
}

TEST(BaseSaveHeaderTest, SetToNowAndTheStoredForm) {
  TestHeader header;
  // A header that was not given a time holds -1 in each field, which none of these fields takes in
  // a real date or time.
  for (KIV::int32 field : {header.Hour, header.Minute, header.Second, header.Day, header.Month}) EXPECT_EQ(field, -1);
  EXPECT_EQ(header.Year, -1);
  SetFixedTimeSource(&March7th2014);
  header.SetToNow();
  // The time source is global, so it is put back right after the one call that needs it, before
  // the ASSERT checks further down that could end the test early.
  SetFixedTimeSource(nullptr);
  EXPECT_EQ(header.Hour, 13);
  EXPECT_EQ(header.Minute, 5);
  EXPECT_EQ(header.Second, 9);
  EXPECT_EQ(header.Day, 7);
  EXPECT_EQ(header.Month, 3);
  EXPECT_EQ(header.Year, 2014);

  const KIV::Metadata::Class* metadata = SaveGame::BaseSaveHeader::GetMetadata();
  EXPECT_STREQ(metadata->GetName(), "SaveGame::BaseSaveHeader");
  // The loop below reads properties by position, so a wrong count has to stop the test here. The
  // list of names also fixes their order.
  ASSERT_EQ(metadata->GetPropertyCount(), 7);
  const char* names[] = {"ClassID", "Hour", "Minute", "Second", "Day", "Month", "Year"};
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(metadata->GetPropertyAt(i)->GetName(), names[i]);
  const KIV::Metadata::Property* kind = metadata->GetProperty("ClassID");
  // The class id comes from the getter that TestHeader overrides, although the metadata is that of
  // the base class.
  const void* value = kind->GetAccessor()->GetPointer(&header, 0);
  ASSERT_NE(value, nullptr);
  // The getter's value need not be aligned.
  KIV::uint64 stored = 0;
  std::memcpy(&stored, value, sizeof(stored));
  EXPECT_EQ(stored, CObjectId("TestHeaderKind").ToUInt64());
  EXPECT_EQ(*static_cast<KIV::int32*>(metadata->GetProperty("Year")->GetAccessor()->GetPointer(&header, 0)), 2014);
}

}  // namespace moduletest

namespace moduletest {

// --- the selection screen

// An entry of a list: its kind and state.
struct ListedSave : SaveListEntry {
  // Only the pointer to the name is kept, so the text must outlive the entry; the tests pass
  // literals. The state belongs to the base class and is therefore set in the body.
  ListedSave(const char* name, KIV::int32 state) : m_name(name) { m_iState = state; }
  CObjectId GetKindId() const override { return CObjectId("Photo"); }
  const char* GetInstanceName() const override { return m_name; }
  KIV::int32 GetSlot() const override { return -1; }
  const char* m_name;
};

// Rows of valid entries read "row"; an entry named "dlc" needs missing content.
class TestConverter : public SaveGame::IItemUIConverter {
 public:
  int ConvertRow(TextLib::TextEntry& text, const SaveListEntry* entry) override {
    text.SetKeyName("ROW", 0);
    return Code(entry);
  }
  // The detail is added for damaged entries too. That the view gets none for them is thus the
  // screen's doing, based on the returned code.
  int ConvertDetails(SaveGame::SaveDetailTexts& details, const SaveListEntry* entry) override {
    details.PushBack(SaveGame::SaveDetailText{CObjectId("Name"), TextLib::TextEntry::FromKey("DETAIL", 0)});
    return Code(entry);
  }

 private:
  // Damage is tested before the name, so a damaged entry named dlc would count as corrupted and
  // not as missing content.
  static int Code(const SaveListEntry* entry) {
    if (entry->m_iState == SaveListEntry::kDamaged) return kCorrupted;
    return std::string(entry->GetInstanceName()) == "dlc" ? kMissingContent : kFine;
  }
};

class RecordingView : public SaveGame::ISaveSelectionView {
 public:
  void SetOptions(IItemSelectionUI::IItemSelectionUIOptions*) override {}
  void ShowNewItemRow(bool show) override { newItemRow = show; }
  // Saves are added at position -1, which the check below requires of each row; the new-item row
  // is the one with a fixed place.
  void AddRow(const TextLib::TextEntry& text, int position) override {
    rows.push_back(text.GetKey() == CObjectId("CORRUPTED_SAVE")     ? "CORRUPTED_SAVE"
                   : text.GetKey() == CObjectId("MISSING_DLC_SAVE") ? "MISSING_DLC_SAVE"
                                                                   : "ROW");
    EXPECT_EQ(position, -1);
  }
  // The new-item row has to be asked for at position 0, ahead of the saves. Calls are counted so
  // that a second such row would be noticed.
  void AddSpecialRow(const CObjectId& id, int position) override {
    EXPECT_EQ(id, CObjectId("NewItemId"));
    EXPECT_EQ(position, 0);
    ++specialRows;
  }
  void ShowDetails(const SaveGame::SaveDetailTexts& details) override { detailCount = details.Count(); }
  void SetElementEnabled(const CObjectId& id, bool enabled) override { elements[id.ToUInt64()] = enabled; }
  bool IsBusy() override { return false; }
  bool Refresh() override { return true; }
  void SetFocusCallback(KIV::GFunctor1<int>* callback) override { focus = callback; }
  void SetChosenCallback(KIV::GFunctor1<int>* callback) override { chosen = callback; }
  void SetClosedCallback(KIV::GFunctor* callback) override { closed = callback; }
  // Gives 1 for enabled, 0 for disabled and -1 for an element the screen has not set yet, so a
  // missing call is not mistaken for a disabled element.
  int Element(const char* name) const {
    auto found = elements.find(CObjectId(name).ToUInt64());
    return found == elements.end() ? -1 : found->second;
  }

  std::vector<std::string> rows;
  int specialRows = 0;
  bool newItemRow = false;
  // The value -1 means that no details were shown yet, while 0 means the screen showed an empty
  // list.
  int detailCount = -1;
  std::map<KIV::uint64, bool> elements;
  // The tests call these to play the player: focus moves to a row, chosen picks one.
  KIV::GFunctor1<int>* focus = nullptr;
  KIV::GFunctor1<int>* chosen = nullptr;
  KIV::GFunctor* closed = nullptr;
};

class RecordingProvider : public SaveGame::ISaveSelectionProvider {
 public:
  // Only one view is held. Making the next one destroys the last, so a reference got from View()
  // ends with the next Open.
  SaveGame::ISaveSelectionView* CreateView(KIV::int32 parameter) override {
    lastParameter = parameter;
    view = std::make_unique<RecordingView>();
    return view.get();
  }
  // The view goes at once.
  void CloseView(bool) override {
    if (view != nullptr && view->closed != nullptr) (*view->closed)();
  }
  std::unique_ptr<RecordingView> view;
  KIV::int32 lastParameter = -1;
};

class SelectionScreenTest : public ::testing::Test {
 protected:
  // The converter and the provider are registered before RegisterItemUI, which ties a kind of save
  // to both by name.
  void SetUp() override {
    SaveGame::ItemUIConverterRegistry::Instance().Register(
        CObjectId("TestConverter").ToUInt64(), [] { return static_cast<SaveGame::IItemUIConverter*>(MemNew<TestConverter>()); });
    ASSERT_TRUE(m_ui.RegisterProvider(CObjectId("TestProvider"), &m_provider, false));
    ASSERT_TRUE(m_ui.RegisterItemUI(CObjectId("Photo"), CObjectId("TestProvider"), CObjectId("TestConverter")));
    m_response = m_ui.CreateResponse();
    m_options = m_ui.CreateOptions();
  }
  void TearDown() override {
    m_ui.DestroyResponse(m_response);
    m_ui.DestroyOptions(m_options);
    // The entries were made with MemNew in Add and are freed here by the list.
    m_list.DeleteAll();
  }
  void Add(const char* name, KIV::int32 state) { m_list.Push(MemNew<ListedSave>(name, state)); }
  void SetOption(const char* name, bool value) {
    KIV::GVariant v;
    v.SetBool(value);
    m_options->SetOption(CObjectId(name), v);
  }
  // The options and the list are handed over before the screen opens. The options object is kept
  // between calls, so an option a test set earlier, such as LetSelectCorruptedItems, still holds.
  bool Open(int maxInstances, bool newButton) {
    KIV::GVariant v;
    v.SetInt(maxInstances);
    m_options->SetOption(CObjectId("MaxInstances"), v);
    SetOption("LetShowNewInstanceButton", newButton);
    m_ui.SetItemList(&m_list);
    return m_ui.Open(CObjectId("Photo"), m_response, m_options);
  }
  // Valid only after a successful Open, since the provider has no view before that.
  RecordingView& View() { return *m_provider.view; }

  SaveGame::SaveItemSelectionUI m_ui;
  RecordingProvider m_provider;
  EnumerationList m_list;
  IItemSelectionUI::IItemSelectionResponse* m_response = nullptr;
  IItemSelectionUI::IItemSelectionUIOptions* m_options = nullptr;
};

// The kind Champ stays unknown because its converter name is not registered, and the failed Open
// leaves the response empty. A missing response object is refused as well, even for a known kind.
TEST_F(SelectionScreenTest, OpenNeedsAKindWithProviderAndConverter) {
  EXPECT_FALSE(m_ui.RegisterItemUI(CObjectId("Champ"), CObjectId("TestProvider"), CObjectId("NoConverter")));
  m_ui.SetItemList(&m_list);
  EXPECT_FALSE(m_ui.Open(CObjectId("Champ"), m_response, m_options));
  EXPECT_EQ(m_response->GetResponse(), CObjectId());
  EXPECT_FALSE(m_ui.Open(CObjectId("Photo"), nullptr, m_options));
  // The number is passed through unchanged to the provider's CreateView.
  m_ui.SetViewParameter(5);
  ASSERT_TRUE(Open(3, false));
  EXPECT_EQ(m_provider.lastParameter, 5);
  // The state is 1 while the screen is open and 0 once it is closed.
  EXPECT_EQ(m_ui.GetState(), 1);
  EXPECT_EQ(m_response->GetResponse(), Ids::WAITING_RESPONSE);
}

// The limit is three. With two saves there is room, so row 0 is the new item and rows 1 and 2 are
// saves 0 and 1. With three saves the row is left out and row 0 is save 0.
TEST_F(SelectionScreenTest, TheNewItemRowComesFirstWhileThereIsRoom) {
  struct Case {
    int saves;
    int chosenRow;
    int specialRows;
    int selectedIndex;  // -1: the new item (null)
  } cases[] = {{2, 0, 1, -1}, {2, 1, 1, 0}, {2, 2, 1, 1}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    m_list.DeleteAll();
    for (int i = 0; i < c.saves; ++i) Add("save", SaveListEntry::kValid);
    ASSERT_TRUE(Open(3, true));
    // After Open and this call together there may still be only one new-item row.
    m_ui.UpdateNewItemEntry();
    EXPECT_EQ(View().specialRows, c.specialRows);
    EXPECT_EQ(View().rows.size(), static_cast<size_t>(c.saves));
    (*View().chosen)(c.chosenRow);
    EXPECT_EQ(m_response->GetResponse(), Ids::ITEMSELECTED_RESPONSE);
    // A null item together with the selected response means "make a new one", so the response has
    // to be read before the item.
    EXPECT_EQ(m_response->GetSelectedItem(),
              c.selectedIndex < 0 ? nullptr : m_list.GetAt(static_cast<unsigned>(c.selectedIndex)));
    // Closing overwrites the response, so the selection has to be read before this.
    EXPECT_TRUE(m_ui.Close(false));
    EXPECT_EQ(m_response->GetResponse(), Ids::CLOSED_RESPONSE);
    EXPECT_EQ(m_ui.GetState(), 0);
  }
  // A negative row is the way back.
  ASSERT_TRUE(Open(3, true));
  (*View().chosen)(-1);
  EXPECT_EQ(m_response->GetResponse(), Ids::BACK_RESPONSE);
}

// The rows are the same in both rounds; the option only decides whether the selection button is
// enabled. It covers the save with missing content as well as the damaged one.
TEST_F(SelectionScreenTest, DamagedSavesAreMarkedAndSelectableOnlyWhenAllowed) {
  Add("good", SaveListEntry::kValid);
  Add("bad", SaveListEntry::kDamaged);
  Add("dlc", SaveListEntry::kValid);
  for (bool allowed : {false, true}) {
    SetOption("LetSelectCorruptedItems", allowed);
    ASSERT_TRUE(Open(8, false));
    EXPECT_EQ(View().rows, (std::vector<std::string>{"ROW", "CORRUPTED_SAVE", "MISSING_DLC_SAVE"}));
    (*View().focus)(1);
    EXPECT_EQ(View().Element("CorruptMessage"), 1);
    EXPECT_EQ(View().Element("SelectionButton"), allowed ? 1 : 0);
    // Details are held back for the damaged save, although the converter supplied one.
    EXPECT_EQ(View().detailCount, 0);
    (*View().focus)(2);
    EXPECT_EQ(View().Element("MissingDLCMessage"), 1);
    EXPECT_EQ(View().Element("SelectionButton"), allowed ? 1 : 0);
    (*View().focus)(0);
    EXPECT_EQ(View().Element("SelectionButton"), 1);
    // Moving to a good row takes the message of the damaged row away again and brings its one
    // detail back.
    EXPECT_EQ(View().Element("CorruptMessage"), 0);
    EXPECT_EQ(View().detailCount, 1);
    m_ui.Close(false);
  }
}

// Open has already added the row for the first save, so the first append finds nothing new. A save
// put into the list while the screen is open is picked up by the next append and not by the one
// after it.
TEST_F(SelectionScreenTest, AppendingTwiceAddsNoRowTheSecondTime) {
  Add("a", SaveListEntry::kValid);
  ASSERT_TRUE(Open(8, false));
  m_ui.AppendNewItems();
  EXPECT_EQ(View().rows.size(), 1u);
  Add("b", SaveListEntry::kValid);
  m_ui.AppendNewItems();
  m_ui.AppendNewItems();
  EXPECT_EQ(View().rows.size(), 2u);
}

// --- the save menu state

class RecordingModule : public ISaveSystemModule {
 public:
  // Each recorder has an id of its own, linked further down to the id of the interface it stands
  // for.
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  SaveSystem::BaseTargetBinder* GetBinder(const CObjectId&, const CObjectId&) override { return nullptr; }
  bool RegisterItemUI(const CObjectId&, const CObjectId&, const CObjectId&) override { return true; }
  bool QueueAdaptedOperation(const CObjectId&, const CObjectId&, const CObjectId&, const CObjectId&,
                             const CObjectId&) override {
    // The two ways of queueing leave different words, so a test can tell which one the state
    // chose.
    calls.push_back("queue adapted");
    return true;
  }
  bool QueueOperation(const CObjectId&, const CObjectId&, const CObjectId&, const char*, KIV::int32,
                      ISaveOperationAdapter*, const CObjectId&) override {
    calls.push_back("queue");
    return true;
  }
  void SetResultListener(KIV::GFunctor1<CObjectId>* functor) override {
    // The functor is kept so that a test can play the module and report any outcome itself.
    listener = functor;
    calls.push_back("listener");
  }
  void RegisterAdapter(const CObjectId&, ISaveOperationAdapter*) override {}
  void UnregisterAdapter(const CObjectId&) override {}
  void Update() override { calls.push_back("update"); }
  void Reset() override { calls.push_back("reset"); }
  bool AddListener(ISaveOperationListener*, const CObjectId&, const CObjectId&, KIV::int32) override { return false; }
  void RemoveListenerEverywhere(ISaveOperationListener*) override {}
  bool RemoveListener(ISaveOperationListener*, const CObjectId&, const CObjectId&, KIV::int32) override {
    return false;
  }
  void SetSelectionViewParameter(KIV::int32) override {}

  std::vector<std::string> calls;
  KIV::GFunctor1<CObjectId>* listener = nullptr;
};

class RecordingInvites : public InviteModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // The log is shared with the online save recorder, which makes the order of calls across the two
  // modules visible.
  explicit RecordingInvites(std::vector<std::string>& log) : m_log(log) {}
  void Suspend() override { m_log.push_back("invites held"); }
  void Resume() override { m_log.push_back("invites released"); }
  std::vector<std::string>& m_log;
};

class RecordingOnlineSave : public IOnlineSaveSupport {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  explicit RecordingOnlineSave(std::vector<std::string>& log) : m_log(log) {}
  void BeginSave() override { m_log.push_back("online save begins"); }
  void EndSave() override { m_log.push_back("online save ends"); }
  std::vector<std::string>& m_log;
};

// The second argument links each id to that of its interface. SaveSystemState knows nothing of
// these recorder classes, yet it reaches them through the controller.
const ClassID RecordingModule::s_ClassID("RecordingModule", &ISaveSystemModule::s_ClassID);
const ClassID RecordingInvites::s_ClassID("RecordingInvites", &IInviteModule::s_ClassID);
const ClassID RecordingOnlineSave::s_ClassID("RecordingOnlineSave", &IOnlineSaveSupport::s_ClassID);

class LabelLog : public IFSMTransitionHandler {
 public:
  // Posted and processed labels go into the same list, so the tests do not depend on which of the
  // two the state uses.
  void PostLabel(const char* label) override { labels.push_back(label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  std::vector<std::string> labels;
};

class SaveStateTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    // The QA mode outlives a test, and one test below switches it on. It is reset both here and in
    // TearDown, so that neither an earlier nor a later test is affected.
    ResetOfficialQAModeForTests();
    m_controller = std::make_unique<CMacroController>(nullptr);
    m_module = MemNew<RecordingModule>();
    ASSERT_TRUE(m_controller->AddModule(m_module));
  }
  void TearDown() override {
    // The fixture made the module with MemNew and deletes it itself, before the controller goes.
    MemDelete(m_module);
    m_controller.reset();
    ResetOfficialQAModeForTests();
    xmltest::XmlFolderTest::TearDown();
  }
  static CsvStringList<64> Words(const char* text) { return CsvStringList<64>(text); }

  std::unique_ptr<CMacroController> m_controller;
  RecordingModule* m_module = nullptr;
  LabelLog m_labels;
};

// The number of words decides their meaning: one is the flow; two are package and flow; from three
// on the order is package, file, flow, adapter, argument. A sixth word is ignored, and NULL as the
// file gives an empty id.
TEST_F(SaveStateTest, SaveOperationWordsMakeOneEntryEach) {
  SaveSystemState state(&m_labels, "Save", m_controller.get());
  struct Case {
    const char* words;
    const char *package, *file, *flow, *adapter, *argument;
  } cases[] = {
      {"Flow", "", "", "Flow", "", ""},
      {"Pack,Flow", "Pack", "", "Flow", "", ""},
      {"Pack,NULL,Flow", "Pack", "", "Flow", "", ""},
      {"Pack,Body,Flow", "Pack", "Body", "Flow", "", ""},
      {"Pack,Body,Flow,Adapt", "Pack", "Body", "Flow", "Adapt", ""},
      {"Pack,Body,Flow,Adapt,Arg,More", "Pack", "Body", "Flow", "Adapt", "Arg"},
  };
  for (const Case& c : cases) state.SetSaveOperation(Words(c.words));
  // An empty list adds no entry, which is why six entries are expected after seven calls.
  state.SetSaveOperation(CsvStringList<64>());
  const auto id = [](const char* word) { return word[0] != '\0' ? CObjectId(word) : CObjectId(); };
  ASSERT_EQ(state.GetOperations().Count(), 6);
  for (int i = 0; i < 6; ++i) {
    const SaveSystemState::SaveOperationEntry& entry = state.GetOperations()[i];
    EXPECT_EQ(entry.m_PackageId, id(cases[i].package)) << cases[i].words;
    EXPECT_EQ(entry.m_FileId, id(cases[i].file)) << cases[i].words;
    EXPECT_EQ(entry.m_FlowId, id(cases[i].flow)) << cases[i].words;
    EXPECT_EQ(entry.m_AdapterKey, id(cases[i].adapter)) << cases[i].words;
    EXPECT_EQ(entry.m_ArgumentId, id(cases[i].argument)) << cases[i].words;
  }
}

// The recorders stand in for the modules around the state, so the test sees the calls the state
// makes on entering and leaving, and plays each outcome through the listener.
TEST_F(SaveStateTest, EnteringQueuesTheBatchAndTheOutcomePostsItsLabel) {
  std::vector<std::string> log;
  auto* invites = MemNew<RecordingInvites>(log);
  auto* online = MemNew<RecordingOnlineSave>(log);
  ASSERT_TRUE(m_controller->AddModule(invites));
  ASSERT_TRUE(m_controller->AddModule(online));
  SaveSystemState state(&m_labels, "Save", m_controller.get());
  state.SetSaveOperation(Words("Pack,NULL,Flow"));
  // The fourth word names an adapter, which sends this operation through QueueAdaptedOperation;
  // the first one goes through QueueOperation.
  state.SetSaveOperation(Words("Pack,NULL,Flow,Adapt"));
  state.Enter();
  EXPECT_EQ(log, (std::vector<std::string>{"invites held", "online save begins"}));
  // The module is reset before anything is queued, so nothing of an earlier batch is left, and the
  // listener is set last.
  EXPECT_EQ(m_module->calls, (std::vector<std::string>{"reset", "queue", "queue adapted", "listener"}));
  state.Tick();
  EXPECT_EQ(m_module->calls.back(), "update");
  struct Case {
    const char* outcome;
    const char* label;  // null: none
  } cases[] = {{"SUCCESS", "PROCEED_MC"}, {"SKIPPED", "PROCEED_MC"}, {"ABORTED", "DISABLED_MC"},
               {"DISABLED", "DISABLED_MC"}, {"DELETED", "BACK_MC"},   {"BACK", "BACK_MC"},
               {"EMPTY", "EMPTY_MC"},       {"CORRUPTED", nullptr}};
  for (const Case& c : cases) {
    m_labels.labels.clear();
    (*m_module->listener)(CObjectId(c.outcome));
    EXPECT_EQ(m_labels.labels, c.label != nullptr ? std::vector<std::string>{c.label} : std::vector<std::string>{})
        << c.outcome;
  }
  state.Leave();
  // The test does not fix the tick at which the module is reset after leaving, only that it is the
  // last call once a few ticks have passed.
  for (int i = 0; i < 3; ++i) state.Tick();
  EXPECT_EQ(m_module->calls.back(), "reset");
  EXPECT_EQ(log.back(), "online save ends");
  // On leaving, the invites are released before the online save ends, the same order in which the
  // two were started.
  EXPECT_EQ(log[log.size() - 2], "invites released");
  MemDelete(invites);
  MemDelete(online);
}

TEST_F(SaveStateTest, DisabledByTheQASettingsTheStateProceedsAtOnce) {
  Write("data/OfficQA.qaf", "[SAVEGAME]\nENABLED_SAVE_GAME = 0\n");
  // The settings are read here, after the file was written and before the state is made; without
  // this check the test could pass through to a state that is enabled.
  ASSERT_TRUE(IsOfficialQAMode(true));
  SaveSystemState state(&m_labels, "Save", m_controller.get());
  state.SetSaveOperation(Words("Pack,NULL,Flow"));
  EXPECT_FALSE(state.IsEnabled());
  state.Enter();
  state.Tick();
  EXPECT_EQ(m_labels.labels.front(), "PROCEED_MC");
  state.Leave();
  for (int i = 0; i < 3; ++i) state.Tick();
  // The module is not touched at all, not even by the reset that leaving otherwise brings.
  EXPECT_TRUE(m_module->calls.empty());
}

// The controller has no save module. The state must still give the menu a way out, and the second
// tick must not post the label again.
TEST(SaveStateWithoutModuleTest, TheStateReportsItDisabled) {
  LabelLog m_labels;
  CMacroController bare(nullptr);
  SaveSystemState state(&m_labels, "Save", &bare);
  state.SetSaveOperation(CsvStringList<64>("Flow"));
  state.Enter();
  state.Tick();
  state.Tick();
  EXPECT_EQ(m_labels.labels, std::vector<std::string>{"DISABLED_MC"});
}

}  // namespace moduletest

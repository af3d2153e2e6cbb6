// Save flows on a real layer: the flow runner's stepping, the core's request checks and refusals, and
// the save, load and delete behaviours with their dialogs, over a save folder in a temporary folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "flow/dialogs/DialogManager.h"
#include "flow/tests/DialogTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "os/SaveFiles.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/behaviours/SaveBehaviours.h"
#include "savesystem/binders/BinderRegistry.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/targets/Targets.h"
#include "savesystem/tests/SaveLayerTestSupport.h"

namespace {

using namespace SaveSystem;
using savetest::Flow;
namespace fs = std::filesystem;

// Package without slots or instances: its whole save is the one file Saves/Profile, so tests can
// read it back or check for it by path.
const CObjectId kProfile("Profile");
// Slotted, multi-instance package: a request has to name an instance, and for load and save also a
// slot.
const CObjectId kChamp("Champ");

// Core configuration the layer is built from. NumSlots 3 makes 0, 1 and 2 the valid slots of
// Champ, so the request table uses 3 as the first refused one. The file ids Header and Body are
// the ones Bind registers binders for.
const char* kCore =
    "<C><PackageDescriptors>"
    "<PackageDescriptor><PackageId>Profile</PackageId><Name>Profile</Name><IsNecessary>yes</IsNecessary>"
    "<SaveFiles>"
    "<SaveFile><Id>Header</Id><FileName>Header</FileName><Type>header</Type><Contains>memory</Contains></SaveFile>"
    "<SaveFile><Id>Body</Id><FileName>Body</FileName><Type>body</Type><Contains>memory</Contains></SaveFile>"
    "</SaveFiles></PackageDescriptor>"
    "<PackageDescriptor><PackageId>Champ</PackageId><Name>Champ</Name><IsMultiSlot>yes</IsMultiSlot>"
    "<NumSlots>3</NumSlots><IsMultiInstance>yes</IsMultiInstance><MaxMultiInstancePackages>4</MaxMultiInstancePackages>"
    "<SaveFiles>"
    "<SaveFile><Id>Body</Id><FileName>Body</FileName><Type>body</Type><Contains>memory</Contains></SaveFile>"
    "</SaveFiles></PackageDescriptor>"
    "</PackageDescriptors></C>";

// Test steps of a flow: one that passes SUCCESS on, one that fails backward.
std::atomic<int> g_passCreated{0};
// Both counters go up in constructors, not in Step, so they show how often the runner created a
// step, including steps it created again on the way back.
std::atomic<int> g_failCreated{0};

// Finishes in its first Step with SUCCESS and moves the flow forward, so any effect a test sees
// comes from the runner and not from this step.
class PassBehaviour : public BaseBehaviour {
 public:
  PassBehaviour() { ++g_passCreated; }
  bool Init(const EResult*) override { return true; }
  bool Step() override {
    SetOutcome(SUCCESS, kForward);
    return true;
  }
  bool OnFinish() override { return true; }
};

class FailBehaviour : public BaseBehaviour {
 public:
  FailBehaviour() { ++g_failCreated; }
  bool Init(const EResult*) override { return true; }
  bool Step() override {
    // The direction makes the runner go back to earlier steps, while FILE_NOT_FOUND stays the
    // result that the flow reports at the end.
    SetOutcome(FILE_NOT_FOUND, kBackward);
    return true;
  }
  bool OnFinish() override { return true; }
};

// The write hook of the tests: every write fails, or waits while the gate is closed.
std::atomic<bool> g_writesFail{false};
// While true, a write stays inside the hook, which holds the worker in the middle of its operation
// for as long as a test needs.
std::atomic<bool> g_gateClosed{false};
// Set by the worker once it is inside the hook, so a test can wait for a write that has really
// begun instead of relying on timing.
std::atomic<bool> g_writerWaiting{false};

// Returns how many of the size bytes may be written: size lets the write through, 0 makes it fail.
// It runs on the writing thread while the test thread changes the flags, hence the atomics. The
// gate comes first, so a held write follows the value g_writesFail has when the gate opens.
uint64_t TestWriteHook(uint64_t, uint64_t size) {
  while (g_gateClosed.load()) {
    g_writerWaiting = true;
    std::this_thread::yield();
  }
  return g_writesFail.load() ? 0 : size;
}

class SaveFlowTest : public savetest::SaveLayerTest {
 protected:
  void SetUp() override {
    savetest::SaveLayerTest::SetUp();
    // Both configuration files have to be in place before MakeLayer runs further down.
    Write("core.xml", kCore);
    Write("flows.xml",
          "<F>" + Flow("Backward", {"AutoSaveBehaviour"}) +
              Flow("Chain", {"DeviceBehaviour", "TestPassBehaviour", "TestFailBehaviour"}) +
              Flow("Plain", {"DeviceBehaviour", "EmptyBehaviour"}) + Flow("Unknown", {"DeviceBehaviour", "NoSuch"}) +
              Flow("Quiet", {"TestPassBehaviour"}) + Flow("Save", {"DeviceBehaviour", "AutoSaveBehaviour"}) +
              Flow("SaveNamed", {"DeviceBehaviour", "AutoSaveBehaviour"}, {"StoreInstanceName"}) +
              Flow("Load", {"DeviceBehaviour", "AutoLoadBehaviour"}, {"LoadBothTypesOfFiles"}) +
              Flow("LoadOrSkip", {"DeviceBehaviour", "AutoLoadBehaviour"}, {"OnFNFContinue"}) +
              Flow("Delete", {"DeviceBehaviour", "AutoDeleteBehaviour"}) + "</F>");
    // SavePackage false: a flow parameter that overrides a default of true.
    std::string flows = ReadHost("flows.xml");
    // The text ends in the four characters of the closing F tag, so size minus 4 is the position
    // just before it and the new flow lands inside the root element.
    flows.insert(flows.size() - 4,
                 "<BehaviourFlow><FlowId>SaveNothing</FlowId><Config><Param Id=\"SavePackage\" Type=\"bool\">no</Param>"
                 "</Config><BehaviourList><BehaviourId>DeviceBehaviour</BehaviourId>"
                 "<BehaviourId>AutoSaveBehaviour</BehaviourId></BehaviourList></BehaviourFlow>");
    Write("flows.xml", flows);

    // The cast gives the lambda the return type BaseBehaviour*. The registry is a singleton that
    // outlives the fixture, so each SetUp registers the same creators again.
    BehaviourRegistry::GetInstance().Register(CObjectId("TestPassBehaviour").ToUInt64(),
                                              [] { return static_cast<BaseBehaviour*>(MemNew<PassBehaviour>()); });
    BehaviourRegistry::GetInstance().Register(CObjectId("TestFailBehaviour").ToUInt64(),
                                              [] { return static_cast<BaseBehaviour*>(MemNew<FailBehaviour>()); });
    // The counters are globals and would otherwise carry over from the test before.
    g_passCreated = 0;
    g_failCreated = 0;
    g_writesFail = false;
    m_layer = MakeLayer();
    // The sizes 16 and 64 and the fill bytes 1 and 2 matter: the file size, the body offset and
    // the required space expected below are computed from them.
    m_header.assign(16, 1);
    m_body.assign(64, 2);
    Bind(*m_layer, m_header, m_body);
  }
  void TearDown() override {
    // The gate opens before the base class tears down: if an ASSERT ended a test early, a worker
    // could still be spinning in the hook and would never finish.
    g_gateClosed = false;
    g_writesFail = false;
    os::SetSaveWriteHook(nullptr);
    os::SetSaveFreeBytesOverride(-1);
    savetest::SaveLayerTest::TearDown();
  }
  // Static, with the layer and buffers passed in, so a second layer can be bound to other buffers.
  // The binders get the raw data pointer and size; the vectors must therefore stay alive and must
  // not reallocate while a flow uses them.
  static void Bind(SaveSystemLayer& layer, std::vector<KIV::uint8>& header, std::vector<KIV::uint8>& body) {
    auto* h = MemNew<RawBufferTargetBinder>();
    h->SetBuffer(header.data(), header.size(), nullptr);
    auto* b = MemNew<RawBufferTargetBinder>();
    b->SetBuffer(body.data(), body.size(), nullptr);
    EXPECT_TRUE(layer.RegisterBinder(kProfile, CObjectId("Header"), h));
    EXPECT_TRUE(layer.RegisterBinder(kProfile, CObjectId("Body"), b));
  }
  // Hides the base Run to make Profile the default package. The qualified call is needed, as a
  // plain Run would call this method again.
  EResult Run(const char* flow, const CObjectId& package = kProfile, const char* name = nullptr) {
    return savetest::SaveLayerTest::Run(flow, package, name);
  }
  std::string Stored() const { return ReadHost(m_root + "/Saves/Profile"); }

  std::vector<KIV::uint8> m_header;
  std::vector<KIV::uint8> m_body;
};

TEST_F(SaveFlowTest, RunnerChainsBehavioursAndReportsTheFlowResult) {
  // A first behaviour that refuses NOT_STARTED goes backward at index 0: the flow ends at once and
  // NOT_STARTED reads as SUCCESS.
  EXPECT_EQ(Run("Backward"), SUCCESS);
  EXPECT_TRUE(m_seen.empty());
  EXPECT_EQ(Run("Plain"), SUCCESS);
  // A failure in the third step travels back through the first two, each created again.
  EXPECT_EQ(Run("Chain"), FILE_NOT_FOUND);
  // The path is Device, Pass, Fail, then back to Pass and Device, and out before index 0. Pass is
  // built twice and Fail once.
  EXPECT_EQ(g_passCreated.load(), 2);
  EXPECT_EQ(g_failCreated.load(), 1);
  // A behaviour without creator ends the flow with FAILED.
  EXPECT_EQ(Run("Unknown"), FAILED);
  // A flow that ends because a step can't be created must still free the runner for the next one.
  EXPECT_FALSE(m_layer->IsFlowRunning());
  // Unknown flow: UNAVAILABLE. Autosave off: DISABLED at once, nothing created.
  EXPECT_EQ(Run("NoSuchFlow"), UNAVAILABLE);
  // The Chain flow left this at 2; Quiet starts with the counted step, so any creation would now
  // show as 1.
  g_passCreated = 0;
  m_layer->SetAutosaveEnabled(false, true);
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kProfile, CObjectId("Quiet"), nullptr);
  // Checked before any Update: the refusal is written within RunPackageFlow itself.
  EXPECT_EQ(m_requester.m_eFlowResult, DISABLED);
  // Gives a flow that was wrongly queued the chance to create its first step, so the zero below
  // means something.
  m_layer->Update();
  EXPECT_EQ(g_passCreated.load(), 0);
}

// A game mode marks its package inactive when it ends: the package's flows are then disabled while
// autosave decides, until the mode marks it active again; a package the configuration does not
// know is not made known.
TEST_F(SaveFlowTest, AnInactivePackagesFlowsAreDisabledUntilItIsActiveAgain) {
  m_layer->SetPackageActive(kProfile, false);
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kProfile, CObjectId("Plain"), nullptr);
  EXPECT_EQ(m_requester.m_eFlowResult, DISABLED);
  m_layer->SetPackageActive(kProfile, true);
  EXPECT_EQ(Run("Plain"), SUCCESS);
  m_layer->SetPackageActive(CObjectId("Nope"), true);
  // SetPackageActive must not insert an entry for an id that the configuration lacks.
  EXPECT_EQ(m_layer->GetState()->m_KnownPackages.Find(CObjectId("Nope")), nullptr);
}

// Needs no layer or folder, only the factory, hence a plain TEST without the fixture.
TEST(SaveBehaviourClasses, FactoryAndClassIdentifiers) {
  BehaviourFactory* factory = BehaviourFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  BaseBehaviour* device = factory->Create(CObjectId("DeviceBehaviour"));
  BaseBehaviour* save = factory->Create(CObjectId("AutoSaveBehaviour"));
  ASSERT_TRUE(device != nullptr && save != nullptr);
  // IsA also matches base classes: the created object answers to its platform class and to the
  // root class, while the save behaviour below does not answer to the device class.
  EXPECT_TRUE(device->GetClassID().IsA(CObjectId("PC_DeviceBehaviour")));
  EXPECT_TRUE(device->GetClassID().IsA(BaseBehaviour::s_ClassID));
  EXPECT_TRUE(save->GetClassID().IsA(CObjectId("BaseSaveBehaviour")));
  EXPECT_FALSE(save->GetClassID().IsA(CObjectId("PC_DeviceBehaviour")));
  // Abstract classes have no creator.
  EXPECT_EQ(factory->Create(CObjectId("BaseSaveBehaviour")), nullptr);
  EXPECT_EQ(factory->Create(CObjectId("PC_DeviceBehaviour")), nullptr);
  // Objects from Create belong to the caller and are released with MemDelete.
  MemDelete(device);
  MemDelete(save);
}

TEST_F(SaveFlowTest, ASecondFlowLeavesItsRequesterAlone) {
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kProfile, CObjectId("Plain"), nullptr);
  Requester second;
  // A marker that differs from the results expected here, so any write to the second requester by
  // the refused call would show.
  second.m_eFlowResult = EMPTY;
  m_layer->RunPackageFlow(&second, kProfile, CObjectId("Plain"), nullptr);
  EXPECT_EQ(second.m_eFlowResult, EMPTY);
  // The refused call must not disturb the running flow either, which still ends normally.
  EXPECT_EQ(Step(m_requester), SUCCESS);
}

TEST_F(SaveFlowTest, CoreChecksRequestsBeforeTheyRun) {
  SaveSystemCore& core = *m_layer->GetCore();
  // In these rows -1 stands for a number not given and a null name for no name. PENDING means that
  // the request was accepted, not that it ran.
  struct Case {
    const char* what;
    CObjectId package;
    int kind;
    int first, limit;
    const char* name;
    int slot;
    EResult expected;
  };
  const Case cases[] = {
      {"load of a slotted package without slot", kChamp, OperationRequest::kLoad, -1, -1, "ChampA", -1, INVALID_REQUEST},
      {"load of a slot", kChamp, OperationRequest::kLoad, -1, -1, "ChampA", 1, PENDING},
      {"slot past the slots", kChamp, OperationRequest::kLoad, -1, -1, "ChampA", 3, INVALID_REQUEST},
      {"delete of a whole slotted instance", kChamp, OperationRequest::kDelete, -1, -1, "ChampA", -1, PENDING},
      {"multi-instance without a name", kChamp, OperationRequest::kDelete, -1, -1, nullptr, -1, INVALID_REQUEST},
      {"save without slot", kChamp, OperationRequest::kSave, -1, -1, nullptr, -1, INVALID_REQUEST},
      {"enumeration from 5 below 5", kChamp, OperationRequest::kEnumerate, 5, 5, nullptr, -1, INVALID_REQUEST},
      {"enumeration from 5, no limit", kChamp, OperationRequest::kEnumerate, 5, 0, nullptr, -1, PENDING},
      {"unknown package", CObjectId("Nope"), OperationRequest::kSave, -1, -1, nullptr, -1, INVALID_REQUEST},
      {"count without package", CObjectId(), OperationRequest::kCount, -1, -1, nullptr, -1, PENDING},
      {"a name leaving the folder", kProfile, OperationRequest::kLoad, -1, -1, "..\\..\\x", -1, INVALID_REQUEST},
      {"a name too long", kChamp, OperationRequest::kLoad, -1, -1, "Champ012345678901234567890123456", 0,
       INVALID_REQUEST},
  };
  // Each case gets a fresh status and request, so no verdict can leak from the row before. The
  // 32-character name comes with the valid slot 0, which leaves its length as the reason for the
  // refusal.
  for (const Case& c : cases) {
    OperationStatus status;
    OperationRequest request;
    request.m_pStatus = &status;
    OperationParams params;
    params.m_iFirst = c.first;
    params.m_iLimit = c.limit;
    core.PrepareRequest(&request, c.package, CObjectId(), c.kind, &params, 2, c.name, c.slot);
    EXPECT_EQ(status.GetStatus(), c.expected) << c.what;
  }

  // Start refuses what was not accepted, a request of both kinds, and a count without package.
  OperationStatus status;
  OperationRequest request;
  request.m_pStatus = &status;
  // Refused here for the missing slot; Start then hands back that same verdict instead of running
  // the request.
  core.PrepareRequest(&request, kChamp, CObjectId(), OperationRequest::kLoad, nullptr, 2, "ChampA", -1);
  EXPECT_EQ(core.Start(&request, true), INVALID_REQUEST);
  core.PrepareRequest(&request, kProfile, CObjectId(), OperationRequest::kCount, nullptr, 2, nullptr, -1);
  // The request now carries a package operation and a device operation at once, which Start
  // answers with FAILED.
  request.m_iDeviceKind = OperationRequest::kDeviceFill;
  EXPECT_EQ(core.Start(&request, true), FAILED);
  // Clears the device kind set above, which would otherwise make the next Start fail for the wrong
  // reason. The status is attached again afterwards.
  request.Reset();
  request.m_pStatus = &status;
  core.PrepareRequest(&request, CObjectId(), CObjectId(), OperationRequest::kCount, nullptr, 2, nullptr, -1);
  // PrepareRequest accepts a count without package, as the table shows with PENDING, so this
  // refusal comes from Start alone.
  EXPECT_EQ(core.Start(&request, true), PACKAGE_NOT_FOUND);
  // None of the refused starts may leave the core marked as busy.
  EXPECT_FALSE(core.IsBusy());
}

TEST_F(SaveFlowTest, TheBusyCoreRefusesAndAResetLeavesTheWorkerToFinish) {
  SaveSystemCore& core = *m_layer->GetCore();
  // Cleared before the gate closes, since a leftover true would end the wait below before the
  // worker has reached the hook.
  g_writerWaiting = false;
  g_gateClosed = true;
  os::SetSaveWriteHook(&TestWriteHook);
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kProfile, CObjectId("Save"), nullptr);
  // Steps the flow until the worker is held in the hook. From then on the operation can't end by
  // itself, so the busy checks below don't depend on timing.
  Step(m_requester, [] { return g_writerWaiting.load(); });
  ASSERT_TRUE(core.IsBusy());

  // A second operation while the worker writes: refused.
  OperationStatus status;
  OperationRequest request;
  request.m_pStatus = &status;
  core.PrepareDeviceRequest(&request, OperationRequest::kDeviceFill);
  EXPECT_EQ(core.Start(&request, true), FAILED);

  // Reset aborts the flow; the worker keeps the core busy until its operation is over.
  m_layer->Reset();
  EXPECT_EQ(m_requester.m_eFlowResult, ABORTED);
  EXPECT_FALSE(m_layer->IsFlowRunning());
  EXPECT_TRUE(core.IsBusy());
  // Has to come before WaitForOperation: with the gate closed the worker would spin in the hook
  // and the wait would never return.
  g_gateClosed = false;
  m_layer->WaitForOperation();
  EXPECT_FALSE(core.IsBusy());
  EXPECT_EQ(m_requester.m_eFlowResult, ABORTED);  // the detached end reached nobody
  // Once the detached operation is over, the same layer takes and completes a new save.
  EXPECT_EQ(Run("Save"), SUCCESS);
}

TEST_F(SaveFlowTest, AutoSaveShowsItsProgressAndSavesTheBoundBuffers) {
  EXPECT_EQ(Run("Save"), SUCCESS);
  // Comparing the whole set also proves that no question or error dialog came up.
  EXPECT_EQ(m_seen, std::set<std::string>{"FCO_OPERATION"});
  EXPECT_FALSE(Shown("FCO_OPERATION"));
  // The sum is 2524 bytes. The body starts at 2304 + 16 = 2320, the offset the damage test reads
  // from.
  EXPECT_EQ(Stored().size(), 2304u + 16 + 64 + 4 + 128 + 8);
  EXPECT_EQ(m_layer->CountInstances(kProfile), 1);

  // Loaded back by a second layer into fresh buffers.
  std::vector<KIV::uint8> header(16, 0), body(64, 0);
  m_layer = MakeLayer();
  Bind(*m_layer, header, body);
  EXPECT_EQ(Run("Load"), SUCCESS);
  EXPECT_EQ(header, m_header);
  EXPECT_EQ(body, m_body);

  // SavePackage false: nothing saved, no dialog.
  m_seen.clear();
  EXPECT_EQ(Run("SaveNothing"), SUCCESS);
  EXPECT_TRUE(m_seen.empty());
}

TEST_F(SaveFlowTest, ADamagedSaveIsDeletedAndSavedAgainOnConfirm) {
  ASSERT_EQ(Run("Save"), SUCCESS);
  // Same length as before, so the vector keeps its storage and the bound pointer stays valid. The
  // new value 7 tells the second save from the first.
  m_body.assign(64, 7);
  g_writesFail = true;  // the disk answers EIO: the save reports damage
  os::SetSaveWriteHook(&TestWriteHook);
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kProfile, CObjectId("Save"), nullptr);
  // NOT_STARTED here means that the dialog appeared while the flow was still open: no final result
  // has reached the requester yet.
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_CORRUPTED_FILE_ERROR"); }), NOT_STARTED);
  // Writes must work again before the answers are given, as confirming deletes the file and then
  // saves anew.
  g_writesFail = false;
  Answer("DeleteAndSave");
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_FILE_DELETE_CONFIRM"); }), NOT_STARTED);
  Answer("Confirm");
  EXPECT_EQ(Step(m_requester), SUCCESS);
  // '\7' is the byte value 7, not the digit. Finding it proves that the save after the delete took
  // the current buffer content.
  EXPECT_EQ(Stored().substr(2304 + 16, 64), std::string(64, '\7'));

  // "Abort" on the confirmation goes back to the damage question; "Abort" there ends the flow.
  g_writesFail = true;
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kProfile, CObjectId("Save"), nullptr);
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_CORRUPTED_FILE_ERROR"); }), NOT_STARTED);
  Answer("DeleteAndSave");
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_FILE_DELETE_CONFIRM"); }), NOT_STARTED);
  Answer("Abort");
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_CORRUPTED_FILE_ERROR"); }), NOT_STARTED);
  Answer("Abort");
  EXPECT_EQ(Step(m_requester), ABORTED);
}

TEST_F(SaveFlowTest, LackOfSpaceAsksWithTheRequiredKilobytes) {
  // No free bytes at all: the flow has to ask about space before it reports any write result, so
  // no write hook is needed.
  os::SetSaveFreeBytesOverride(0);
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kProfile, CObjectId("Save"), nullptr);
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_NOT_ENOUGH_SPACE_ERROR"); }), NOT_STARTED);
  // 16 + 64 + 128 + 2316 bytes = 2524 bytes: 3 KB.
  EXPECT_EQ(m_views.Last()->Param("RequiredSpace"), "3");
  Answer("Abort");
  EXPECT_EQ(Step(m_requester), ABORTED);
  struct Case {
    KIV::uint64 bytes, kb;
  };
  // Rounding goes up to whole kilobytes: 1024 stays 1, 1025 becomes 2, and 0 stays 0 instead of
  // becoming 1.
  for (const Case& c : {Case{1, 1}, Case{1024, 1}, Case{1025, 2}, Case{0, 0}}) {
    EXPECT_EQ(BehaviourDialogs::RequiredKB(c.bytes), c.kb) << c.bytes;
  }
}

TEST_F(SaveFlowTest, MissingSavesOnLoadAndDelete) {
  // Has to run before the first save of this test, while the folder holds no Profile file.
  EXPECT_EQ(Run("LoadOrSkip"), SKIPPED);
  // Without OnFNFContinue the player is asked; a question closed from outside counts as "Abort".
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kProfile, CObjectId("Load"), nullptr);
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_FILE_NOT_FOUND_ERROR"); }), NOT_STARTED);
  // Closes the view without an answer button, unlike the Answer calls elsewhere.
  m_views.Last()->Finish();
  EXPECT_EQ(Step(m_requester), ABORTED);

  ASSERT_EQ(Run("Save"), SUCCESS);
  EXPECT_EQ(Run("Delete"), SUCCESS);
  EXPECT_FALSE(fs::exists(m_root + "/Saves/Profile"));
  m_requester.Reset();
  // The file is already gone, so this second delete leads to the same question as a load without a
  // save.
  m_layer->RunPackageFlow(&m_requester, kProfile, CObjectId("Delete"), nullptr);
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_FILE_NOT_FOUND_ERROR"); }), NOT_STARTED);
  Answer("SelectDevice");
  // The choice is handed to the requester as the flow's result, and the flow ends with it.
  EXPECT_EQ(Step(m_requester), SELECT_DEVICE);
}

TEST_F(SaveFlowTest, StoredInstanceNamesReachTheSelection) {
  std::vector<KIV::uint8> champ(32, 5);
  auto* binder = MemNew<RawBufferTargetBinder>();
  binder->SetBuffer(champ.data(), champ.size(), nullptr);
  // Body is the only file Champ declares, so one binder is enough to save it.
  ASSERT_TRUE(m_layer->RegisterBinder(kChamp, CObjectId("Body"), binder));
  m_requester.Reset();
  // Slot 2 is the last valid one of three. It is set after Reset so that Reset can't discard it.
  m_requester.m_iSlot = 2;
  // No instance name is passed, so the one found in the selection afterwards was made during the
  // flow.
  m_layer->RunPackageFlow(&m_requester, kChamp, CObjectId("SaveNamed"), nullptr);
  ASSERT_EQ(Step(m_requester), SUCCESS);
  const PackageSelection* selection = m_layer->GetState()->m_Selections.Find(kChamp);
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->m_iSlot, 2);
  EXPECT_TRUE(std::string(selection->m_InstanceName.c_str()).starts_with("Champ"));
  // "Champ" alone has 5 characters; a greater length shows that something was appended to the
  // package name.
  EXPECT_GT(selection->m_InstanceName.Length(), 5);
  // A slotted package is stored as a folder per instance with an entry per slot, here the instance
  // name followed by /2.
  EXPECT_TRUE(fs::exists(m_root + "/Saves/" + selection->m_InstanceName.c_str() + "/2"));
  EXPECT_EQ(m_layer->CountInstances(kChamp), 1);
}

}  // namespace

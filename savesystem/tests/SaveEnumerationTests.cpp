// Listing and counting saves: the guarded list that carries entries from the worker thread, the
// enumeration, counting and instance-map behaviours, and the slot selection and free-space behaviours
// on a real layer over a temporary save folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "os/SaveFiles.h"
#include "savesystem/SaveSystemIds.h"
#include "savesystem/behaviours/EnumerationBehaviours.h"
#include "savesystem/behaviours/SelectionBehaviours.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/core/Enumeration.h"
#include "savesystem/layer/SaveState.h"
#include "savesystem/tests/SaveLayerTestSupport.h"

namespace enumtest {

using namespace SaveSystem;
using savetest::Flow;
namespace fs = std::filesystem;

// Three package shapes are covered: kPhoto allows up to 4 named instances, kChamp has 3 slots and
// kSolo has neither. The names must match the PackageId texts that SetUp writes to core.xml, as
// the tests look the packages up by these ids.
const CObjectId kPhoto("Photo");
const CObjectId kChamp("Champ");
const CObjectId kSolo("Solo");

// The extra text goes in unchanged between the name and the file list, so it must be well-formed
// XML. The Header and Body ids are the ones BindAll registers binders for; changing one side alone
// leaves an element without its binder.
std::string Package(const char* name, const char* extra, bool headerInMain = false) {
  return std::string("<PackageDescriptor><PackageId>") + name + "</PackageId><Name>" + name + "</Name>" + extra +
         "<SaveFiles><SaveFile><Id>Header</Id><FileName>Header</FileName><Type>header</Type><Contains>memory</Contains>" +
         (headerInMain ? "<IsNotSlottable>yes</IsNotSlottable>" : "") +
         "</SaveFile><SaveFile><Id>Body</Id><FileName>Body</FileName><Type>body</Type><Contains>memory</Contains>"
         "</SaveFile></SaveFiles></PackageDescriptor>";
}

// The flow's package parameter rows below use these flows.
std::string Flows() {
  // The first argument of each Flow is the name the tests run it by. The order of behaviours
  // matters: SelectLoad selects before it loads, so the load works on the instance just chosen,
  // and SaveChecked checks the space before it writes.
  return "<F>" + Flow("Save", {"DeviceBehaviour", "AutoSaveBehaviour"}) +
         Flow("Enum", {"DeviceBehaviour", "EnumerateBehaviour"}) +
         Flow("PureEnum", {"DeviceBehaviour", "EnumerateBehaviour"}, {"PureEnumeration"}) +
         Flow("Count", {"DeviceBehaviour", "CountBehaviour"}) + Flow("Fill", {"FillEnumerationMapBehaviour"}) +
         Flow("Clean", {"CleanEnumerationMapBehaviour"}) +
         Flow("Select", {"DeviceBehaviour", "MultiInstanceSelectionBehaviour"}) +
         Flow("SelectSkip", {"DeviceBehaviour", "MultiInstanceSelectionBehaviour"}, {"SkipOnAlreadySelected"}) +
         Flow("SelectFirst", {"DeviceBehaviour", "MultiInstanceSelectionBehaviour"}, {"SelectFirstOnEmpty"}) +
         Flow("SelectLoad", {"DeviceBehaviour", "MultiInstanceSelectionBehaviour", "AutoLoadBehaviour"},
              {"LoadBothTypesOfFiles"}) +
         Flow("SaveChecked", {"DeviceBehaviour", "CheckSpaceBehaviour", "AutoSaveBehaviour"}) +
         Flow("PhotoSaveChecked", {"DeviceBehaviour", "PhotoCheckSpaceBehaviour", "AutoSaveBehaviour"}) +
         Flow("Delete", {"DeviceBehaviour", "AutoDeleteBehaviour"}) + "</F>";
}

// An entry of the test whose deletion is seen.
struct WatchedEntry : SaveListEntry {
  // The entry keeps the address of the caller's flag and writes to it from its destructor, so the
  // flag must outlive the entry. A null pointer turns the watching off.
  explicit WatchedEntry(bool* deleted) : m_deleted(deleted) {}
  ~WatchedEntry() override {
    if (m_deleted != nullptr) *m_deleted = true;
  }
  CObjectId GetKindId() const override { return CObjectId(); }
  const char* GetInstanceName() const override { return ""; }
  KIV::int32 GetSlot() const override { return -1; }
  bool* m_deleted;
};

// Traced: value 0 goes straight in, 1 and 2 wait until FlushPending, 3 waits until EndHold, and 4
// goes straight in again. The final order must still be 0 to 4.
TEST(GuardedPointerListTest, HeldEntriesFollowTheEarlierOnesAfterTheFlush) {
  GuardedPointerList<int> list;
  int values[5] = {0, 1, 2, 3, 4};
  list.Add(&values[0]);
  list.BeginHold(2);
  list.Add(&values[1]);
  list.Add(&values[2]);
  // Readers see only what was there before the hold.
  EXPECT_EQ(list.Count(), 1);
  // A held entry is hidden from GetAt as well as from Count, so index 1 gives null although two
  // entries are waiting.
  EXPECT_EQ(list.GetAt(1), nullptr);
  list.FlushPending();
  list.Add(&values[3]);
  list.EndHold();
  EXPECT_FALSE(list.IsHolding());
  list.Add(&values[4]);
  ASSERT_EQ(list.Count(), 5);
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(list.GetAt(i), &values[i]);
  EXPECT_EQ(list.GetAt(5), nullptr);
  // The largest unsigned index must be refused as well; turned into a signed number it would be -1
  // and could slip past a check against the upper end alone.
  EXPECT_EQ(list.GetAt(~0u), nullptr);
  // Taking an entry closes the gap: values 0, 2, 3 and 4 remain at indexes 0 to 3, so index 1 now
  // gives value 2 and index 4 is past the end.
  EXPECT_EQ(list.TakeAt(1), &values[1]);
  EXPECT_EQ(list.GetAt(1), &values[2]);
  EXPECT_EQ(list.TakeAt(4), nullptr);
}

TEST(GuardedPointerListTest, PushesFromASecondThreadDuringReadsKeepTheirOrder) {
  constexpr int kCount = 4000;
  std::vector<int> values(kCount);
  GuardedPointerList<int> list;
  // The hold begins before the producer exists, so its first entries take the waiting path.
  list.BeginHold(0);
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) {
      // The number is written before its address is added, because the reader may follow the
      // pointer as soon as the entry is visible.
      values[static_cast<size_t>(i)] = i;
      list.Add(&values[static_cast<size_t>(i)]);
      // Flushes fall at 0, 97, 194 and so on, so the reader gets entries in uneven batches while
      // the producer is still adding.
      if (i % 97 == 0) list.FlushPending();
      // Half way the hold ends: later entries go straight to the list.
      if (i == kCount / 2) list.EndHold();
    }
    done = true;
  });
  int seen = 0;
  // The done flag is read before the count. Once it is true every Add has returned and the hold
  // has ended, so the count is final; read the other way round, the last entries could be missed.
  while (!done.load() || seen < list.Count()) {
    const int count = list.Count();
    for (; seen < count; ++seen) ASSERT_EQ(*list.GetAt(static_cast<unsigned>(seen)), seen);
  }
  producer.join();
  // The producer has already ended the hold, so this is a second EndHold with none active; it must
  // neither lose nor repeat an entry.
  list.EndHold();
  EXPECT_EQ(list.Count(), kCount);
}

// The reader holds, flushes and ends holds over and over while the producer adds: every entry
// reaches the list once, in the order added, and neither thread waits for the other forever (both
// locks are always taken list first, input second).
TEST(GuardedPointerListTest, HoldsAndFlushesOnOneThreadWhileAnotherAddsLoseNothing) {
  constexpr int kCount = 20000;
  std::vector<int> values(kCount);
  // The numbers are filled in before the producer starts, so from then on both threads only read
  // them.
  for (int i = 0; i < kCount; ++i) values[static_cast<size_t>(i)] = i;
  GuardedPointerList<int> list;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(list.Add(&values[static_cast<size_t>(i)]));
    done = true;
  });
  int seen = 0;
  for (int round = 0; !done.load(); ++round) {
    // The argument runs through 0 to 6, so holds are begun with zero as well as with larger
    // values.
    list.BeginHold(round % 7);
    // The count is taken after BeginHold. Taken earlier, it could miss an entry that went straight
    // in before the hold began, and the comparison below would fail without cause.
    const int before = list.Count();
    // While holding, readers see no new entry until a flush, not even one whose Add had found the
    // hold off just before it began.
    std::this_thread::yield();
    ASSERT_EQ(list.Count(), before);
    // Rounds 0, 3, 6 and so on flush by hand; in the others EndHold alone has to bring the waiting
    // entries over.
    if (round % 3 == 0) list.FlushPending();
    list.EndHold();
    const int count = list.Count();
    for (; seen < count; ++seen) ASSERT_EQ(*list.GetAt(static_cast<unsigned>(seen)), seen);
  }
  producer.join();
  list.EndHold();
  ASSERT_EQ(list.Count(), kCount);
  // The loop above may stop before it has read the entries added after its last count, so the rest
  // are checked here.
  for (; seen < kCount; ++seen) ASSERT_EQ(*list.GetAt(static_cast<unsigned>(seen)), seen);
  EXPECT_FALSE(list.IsHolding());
}

TEST(SaveBehaviourClasses, EveryBehaviourOfTheFlowsHasItsCreator) {
  BehaviourFactory* factory = BehaviourFactory::GetInstance();
  for (const char* name : {"EmptyBehaviour", "AutoSaveBehaviour", "CheckSpaceBehaviour", "AutoLoadBehaviour",
                           "AutoDeleteBehaviour", "DeviceBehaviour", "MultiInstanceSelectionBehaviour",
                           "EnumerateBehaviour", "CountBehaviour", "FillEnumerationMapBehaviour",
                           "CleanEnumerationMapBehaviour", "PhotoCheckSpaceBehaviour"}) {
    // Create hands over a new object that the test has to release; MemDelete at the end of the
    // round does so.
    BaseBehaviour* behaviour = factory->Create(CObjectId(name));
    ASSERT_NE(behaviour, nullptr) << name;
    // The class must report the same id its creator is registered under, otherwise a flow that
    // names it in XML would get an object that identifies itself as something else.
    EXPECT_EQ(behaviour->GetClassID().GetId(), CObjectId(name)) << name;
    EXPECT_TRUE(behaviour->GetClassID().IsA(BaseBehaviour::s_ClassID)) << name;
    // Only the enumeration can be cancelled.
    EXPECT_EQ(behaviour->IsCancellable(), std::string(name) == "EnumerateBehaviour") << name;
    MemDelete(behaviour);
  }
}

// A selection screen that answers as scripted once its entries are appended.
class ScriptedSelectionUI : public IItemSelectionUI {
 public:
  // A pick of zero or more is an index into the list on show, so the negative numbers are free for
  // the two special answers.
  static constexpr int kBack = -2;
  static constexpr int kNewItem = -1;

  struct Response : IItemSelectionResponse {
    CObjectId GetResponse() const override { return id; }
    SaveListEntry* GetSelectedItem() const override { return item; }
    void SetSelectedItem(SaveListEntry* entry) override { item = entry; }
    void SetResponse(const CObjectId& response) override { id = response; }
    CObjectId id;
    SaveListEntry* item = nullptr;
  };
  struct Options : IItemSelectionUIOptions {
    // An option that was never set comes back as a default variant, not as an error.
    KIV::GVariant GetOption(const CObjectId& id) const override {
      auto found = values.find(id.ToUInt64());
      return found != values.end() ? found->second : KIV::GVariant();
    }
    void SetOption(const CObjectId& id, const KIV::GVariant& value) override { values[id.ToUInt64()] = value; }
    std::map<KIV::uint64, KIV::GVariant> values;
  };

  IItemSelectionResponse* CreateResponse() override { return MemNew<Response>(); }
  IItemSelectionUIOptions* CreateOptions() override { return MemNew<Options>(); }
  void DestroyResponse(IItemSelectionResponse*& response) override {
    // Forgetting the response before it is freed keeps a later Close or UpdateNewItemEntry from
    // writing through a dangling pointer.
    if (response == m_pResponse) m_pResponse = nullptr;
    MemDelete(response);
    response = nullptr;
  }
  void DestroyOptions(IItemSelectionUIOptions*& options) override {
    MemDelete(options);
    options = nullptr;
  }
  bool SetItemList(EnumerationList* list) override {
    m_pList = list;
    return true;
  }
  bool IsViewBusy() override { return false; }
  bool UpdateNewItemEntry() override {
    // With no picks left the response stays as it is, so a flow waiting for an answer goes on
    // waiting. A test must script one pick for each time the screen is to answer.
    if (m_pResponse == nullptr || m_pList == nullptr || picks.empty()) return true;
    const int pick = picks.front();
    // A pick is used up by one answer, so a screen that opens twice in one flow takes the next one
    // the second time.
    picks.erase(picks.begin());
    if (pick == kBack) {
      m_pResponse->SetResponse(Ids::BACK_RESPONSE);
    } else {
      // The item is set before the response, so it is in place once the answer reads as selected.
      // A null item together with ITEMSELECTED_RESPONSE stands for the new-item row.
      m_pResponse->SetSelectedItem(pick >= 0 ? m_pList->GetAt(static_cast<unsigned>(pick)) : nullptr);
      m_pResponse->SetResponse(Ids::ITEMSELECTED_RESPONSE);
    }
    return true;
  }
  bool AppendNewItems() override {
    // The rows are rebuilt from the whole list on each call, so after a second opening the test
    // sees the later list and not both together.
    shown.clear();
    for (unsigned i = 0; m_pList != nullptr && i < static_cast<unsigned>(m_pList->Count()); ++i) {
      const SaveListEntry* entry = m_pList->GetAt(i);
      shown.push_back(std::string(entry->GetInstanceName()) + "/" + std::to_string(entry->GetSlot()) + "/" +
                      std::to_string(entry->m_iState));
    }
    return true;
  }
  bool Open(const CObjectId& kindId, IItemSelectionResponse* response, IItemSelectionUIOptions* options) override {
    // Refused openings are counted too. A refusal returns before the response is stored or marked
    // as waiting.
    ++opens;
    if (refuseOpen) return false;
    kind = kindId;
    // The values are copied because the options object may be destroyed before the test looks at
    // them through Option.
    if (auto* own = dynamic_cast<Options*>(options)) lastOptions = own->values;
    m_pResponse = response;
    response->SetResponse(Ids::WAITING_RESPONSE);
    return true;
  }
  bool Close(bool) override {
    ++closes;
    // Closing overwrites the answer in the response, so whoever needs the answer has to read it
    // before the close.
    if (m_pResponse != nullptr) m_pResponse->SetResponse(Ids::CLOSED_RESPONSE);
    return true;
  }
  void ClearResponseCallback() override { m_pResponse = nullptr; }

  KIV::GVariant Option(const char* name) const {
    auto found = lastOptions.find(CObjectId(name).ToUInt64());
    return found != lastOptions.end() ? found->second : KIV::GVariant();
  }

  std::vector<int> picks;
  std::vector<std::string> shown;
  bool refuseOpen = false;
  int opens = 0;
  int closes = 0;
  CObjectId kind;
  std::map<KIV::uint64, KIV::GVariant> lastOptions;

 private:
  // Both pointers are borrowed: the response is freed through DestroyResponse, and the list
  // belongs to whoever passed it to SetItemList.
  IItemSelectionResponse* m_pResponse = nullptr;
  EnumerationList* m_pList = nullptr;
};

// Counts the operation ends the requester publishes.
class EndCounter : public CoreOperationEndEvent {
 public:
  void OnCoreOperationEnd(EResult) override { ++ends; }
  // The counter is atomic so that the test can read it whichever thread publishes the end.
  std::atomic<int> ends{0};
};

class SaveEnumerationTest : public savetest::SaveLayerTest {
 protected:
  void SetUp() override {
    savetest::SaveLayerTest::SetUp();
    Write("core.xml", "<C><PackageDescriptors>" +
                          Package("Photo", "<IsMultiInstance>yes</IsMultiInstance>"
                                           "<MaxMultiInstancePackages>4</MaxMultiInstancePackages>") +
                          Package("Champ", "<IsMultiSlot>yes</IsMultiSlot><NumSlots>3</NumSlots>", true) +
                          Package("Solo", "") + "</PackageDescriptors></C>");
    Write("flows.xml", Flows());
    // The buffers get their final size before BindAll passes their addresses on. Loads write
    // straight into them, so resizing either vector later would leave the binders pointing at
    // freed memory.
    m_header.assign(16, 0);
    m_body.assign(40, 7);
    StartLayer();
    m_layer->SetItemSelectionUI(&m_ui);
    BindAll();
    m_subscription.Subscribe(&m_requester);
  }
  void TearDown() override {
    m_subscription.UnsubscribeAll();
    savetest::SaveLayerTest::TearDown();
    // The entries left by the last enumeration are deleted here, after the base class has finished
    // its own teardown.
    m_list.DeleteAll();
  }
  void BindAll() {
    // The three packages share the same two buffers, so a load of one overwrites what was last
    // saved from another. The marker in the first header byte tells the saves apart.
    for (const CObjectId& package : {kPhoto, kChamp, kSolo}) {
      auto* h = MemNew<RawBufferTargetBinder>();
      h->SetBuffer(m_header.data(), m_header.size(), nullptr);
      auto* b = MemNew<RawBufferTargetBinder>();
      b->SetBuffer(m_body.data(), m_body.size(), nullptr);
      EXPECT_TRUE(m_layer->RegisterBinder(package, CObjectId("Header"), h));
      EXPECT_TRUE(m_layer->RegisterBinder(package, CObjectId("Body"), b));
    }
  }
  // A save of the package under the name (and slot), its header starting with the marker.
  void SaveAs(const CObjectId& package, const char* name, int slot, char marker) {
    // The save takes its bytes from the bound buffer, so the marker must be in place before the
    // flow runs. It stays there afterwards, which matters to tests that check a later load.
    m_header[0] = static_cast<KIV::uint8>(marker);
    m_requester.Reset();
    // A slot of -1 names no slot. The field is set after Reset so that the reset cannot undo it.
    m_requester.m_iSlot = slot;
    m_layer->RunPackageFlow(&m_requester, package, CObjectId("Save"), name);
    // A failed ASSERT leaves this helper and not the test that called it; the test is marked as
    // failed but runs on.
    ASSERT_EQ(Step(m_requester), SUCCESS);
  }
  EResult RunWithList(const char* flow, const CObjectId& package) {
    m_requester.Reset();
    // The same list serves each run: an enumeration drops the entries of the one before, so Listed
    // shows the latest result.
    m_requester.m_pEnumerationList = &m_list;
    m_layer->RunPackageFlow(&m_requester, package, CObjectId(flow), nullptr);
    return Step(m_requester);
  }
  // The entries of the list as "name/slot/state".
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (unsigned i = 0; i < static_cast<unsigned>(m_list.Count()); ++i) {
      const SaveListEntry* entry = m_list.GetAt(i);
      // The last number is the state: 1 for a save found in order, 2 for a damaged one and 3 for
      // one that is not there. "Champ/1/3" is therefore the free slot 1 of Champ.
      out.push_back(std::string(entry->GetInstanceName()) + "/" + std::to_string(entry->GetSlot()) + "/" +
                    std::to_string(entry->m_iState));
    }
    return out;
  }
  // The result refers into the state of the current layer, so it must not be kept once m_layer is
  // replaced. The package must have a selection there, as the pointer from Find is followed
  // unchecked.
  const PackageSelection& Selection(const CObjectId& package) { return *m_layer->GetState()->m_Selections.Find(package); }
  void Damage(const std::string& relative) {
    const std::string path = m_root + "/Saves/" + relative;
    // Cutting off 3 bytes leaves the file in place but incomplete, so it is still found and then
    // fails when it is read. The file must hold at least 3 bytes. A slot's file is named like
    // "Champ/2", an instance without slots like "PhotoA".
    fs::resize_file(path, fs::file_size(path) - 3);
  }

  ScriptedSelectionUI m_ui;
  EnumerationList m_list;
  EndCounter m_counter;
  // This is declared after m_counter, whose address it holds, so it is destroyed first and never
  // outlives the counter.
  SubscriberHelper<CoreOperationEndEvent> m_subscription{&m_counter};
  std::vector<KIV::uint8> m_header;
  std::vector<KIV::uint8> m_body;
};

TEST_F(SaveEnumerationTest, EnumerationNeedsAListAndStopsOnAnEarlyCancel) {
  // No list: refused before the core is asked.
  EXPECT_EQ(Run("Enum", kPhoto), INVALID_REQUEST);
  EXPECT_EQ(m_counter.ends.load(), 0);
  // A cancel asked for before the enumeration starts.
  SaveAs(kPhoto, "PhotoA", -1, 'A');
  // The save above ended a core operation of its own, so the count starts again from zero before
  // the cancelled run.
  m_counter.ends = 0;
  m_requester.Reset();
  m_requester.m_pEnumerationList = &m_list;
  m_requester.m_bCancelRequested = true;
  m_layer->RunPackageFlow(&m_requester, kPhoto, CObjectId("Enum"), nullptr);
  EXPECT_EQ(Step(m_requester), CANCELLED);
  EXPECT_EQ(m_counter.ends.load(), 0);
  EXPECT_EQ(m_list.Count(), 0);
}

TEST_F(SaveEnumerationTest, EnumerationListsInstancesWithTheirHeadersAndDropsOldEntries) {
  SaveAs(kPhoto, "PhotoA", -1, 'A');
  SaveAs(kPhoto, "PhotoB", -1, 'B');
  bool oldDeleted = false;
  // The list takes the entry over; the enumeration deletes it, and the flag shows that it was
  // freed and not merely dropped from the list.
  m_list.Push(MemNew<WatchedEntry>(&oldDeleted));
  ASSERT_EQ(RunWithList("Enum", kPhoto), SUCCESS);
  EXPECT_TRUE(oldDeleted);
  EXPECT_FALSE(m_list.IsHolding());
  ASSERT_EQ(Listed(), (std::vector<std::string>{"PhotoA/-1/1", "PhotoB/-1/1"}));
  for (unsigned i = 0; i < 2; ++i) {
    const auto* entry = dynamic_cast<const EnumeratedInstance*>(m_list.GetAt(i));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetKindId(), kPhoto);
    EXPECT_NE(entry->GetTexts(), nullptr);
    // The header files are read into the entry, the body is not.
    ASSERT_EQ(entry->GetElementSize(CObjectId("Header")), m_header.size());
    // The marker proves that each entry holds its own header and not a shared or repeated one.
    EXPECT_EQ(entry->GetElementData(CObjectId("Header"))[0], i == 0 ? 'A' : 'B');
    EXPECT_EQ(entry->GetElementData(CObjectId("Body")), nullptr);
    EXPECT_EQ(entry->GetElementSize(CObjectId("Body")), 0u);
  }
  // A range of the list, and a list of names: a name without instance is not present.
  struct Case {
    // Here -1 leaves a bound open. With PhotoA at 0 and PhotoB at 1, a first index of 1 gives
    // PhotoB alone, and a limit of 9 above the two instances is no error.
    int first, limit;
    std::vector<const char*> names;
    std::vector<std::string> listed;
  } cases[] = {
      {1, -1, {}, {"PhotoB/-1/1"}},
      {0, 1, {}, {"PhotoA/-1/1"}},
      {0, 9, {}, {"PhotoA/-1/1", "PhotoB/-1/1"}},
      {-1, -1, {"PhotoB", "PhotoZ"}, {"PhotoB/-1/1", "PhotoZ/-1/3"}},
  };
  for (const Case& c : cases) {
    // The requester keeps a bare pointer to this list, so it has to live until Step has finished
    // the flow.
    InstanceNameList names;
    for (const char* name : c.names) names.PushBack(InstanceName(name));
    m_requester.Reset();
    m_requester.m_pEnumerationList = &m_list;
    m_requester.m_iFirst = c.first;
    m_requester.m_iLimit = c.limit;
    m_requester.m_pNameList = c.names.empty() ? nullptr : &names;
    m_layer->RunPackageFlow(&m_requester, kPhoto, CObjectId("Enum"), nullptr);
    EXPECT_EQ(Step(m_requester), SUCCESS);
    EXPECT_EQ(Listed(), c.listed) << c.first << " " << c.limit;
  }
  // A first index at or above a positive limit is refused.
  m_requester.Reset();
  m_requester.m_pEnumerationList = &m_list;
  m_requester.m_iFirst = 2;
  m_requester.m_iLimit = 2;
  m_layer->RunPackageFlow(&m_requester, kPhoto, CObjectId("Enum"), nullptr);
  EXPECT_EQ(Step(m_requester), INVALID_REQUEST);
}

TEST_F(SaveEnumerationTest, SlotsAreListedOneByOneWithDamagedAndFreeSlots) {
  SaveAs(kChamp, nullptr, 0, 'X');
  SaveAs(kChamp, nullptr, 2, 'Y');
  // The list holds a row for each of the 3 slots, free ones included, so a row's index equals its
  // slot number.
  ASSERT_EQ(RunWithList("Enum", kChamp), SUCCESS);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Champ/0/1", "Champ/1/3", "Champ/2/1"}));
  Damage("Champ/2");
  ASSERT_EQ(RunWithList("Enum", kChamp), SUCCESS);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Champ/0/1", "Champ/1/3", "Champ/2/2"}));
  // A damaged single-slot instance is listed as damaged, its neighbour as valid.
  SaveAs(kPhoto, "PhotoA", -1, 'A');
  SaveAs(kPhoto, "PhotoB", -1, 'B');
  Damage("PhotoA");
  ASSERT_EQ(RunWithList("Enum", kPhoto), SUCCESS);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"PhotoA/-1/2", "PhotoB/-1/1"}));
}

TEST_F(SaveEnumerationTest, FillThenPureEnumerationReadsOnlyTheInstanceMap) {
  SaveAs(kPhoto, "PhotoA", -1, 'A');
  SaveAs(kPhoto, "PhotoB", -1, 'B');
  // A new layer knows nothing until its map is filled.
  m_layer = MakeLayer();
  // The screen and the subscription belong to a layer and are set again for the new one. The
  // binders are not: the flows below neither save nor load bound data.
  m_layer->SetItemSelectionUI(&m_ui);
  m_subscription.Subscribe(&m_requester);
  EXPECT_EQ(m_layer->CountInstances(kPhoto), 0);
  EXPECT_EQ(Run("Fill", kPhoto), SUCCESS);
  EXPECT_EQ(m_layer->CountInstances(kPhoto), 2);
  // Both files damaged now: the pure enumeration opens neither, the full one sees the damage.
  Damage("PhotoA");
  Damage("PhotoB");
  // State 1 here means that the map knows the instance; the damage goes unnoticed because no file
  // is opened.
  ASSERT_EQ(RunWithList("PureEnum", kPhoto), SUCCESS);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"PhotoA/-1/1", "PhotoB/-1/1"}));
  EXPECT_EQ(dynamic_cast<const EnumeratedInstance*>(m_list.GetAt(0))->GetTexts(), nullptr);
  ASSERT_EQ(RunWithList("Enum", kPhoto), SUCCESS);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"PhotoA/-1/2", "PhotoB/-1/2"}));
  // Cleaning empties the map.
  EXPECT_EQ(Run("Clean", kPhoto), SUCCESS);
  EXPECT_EQ(m_layer->CountInstances(kPhoto), 0);
}

TEST_F(SaveEnumerationTest, CountWritesTheRequesterCount) {
  SaveAs(kPhoto, "PhotoA", -1, 'A');
  SaveAs(kPhoto, "PhotoB", -1, 'B');
  SaveAs(kChamp, nullptr, 1, 'C');
  struct Case {
    CObjectId package;
    EResult result;
    int count;
  } cases[] = {{kPhoto, SUCCESS, 2}, {kChamp, SUCCESS, 1}, {kSolo, SUCCESS, 0}, {CObjectId("Nope"), PACKAGE_NOT_FOUND, 0}};
  // The flow of a package the core does not know may run once the state knows it.
  m_layer->GetState()->m_KnownPackages.InsertOrAssign(CObjectId("Nope"), true);
  for (const Case& c : cases) {
    m_requester.Reset();
    // The count starts at 7, so the zeros expected below must really have been written, for the
    // unknown package too.
    m_requester.m_iCount = 7;
    m_layer->RunPackageFlow(&m_requester, c.package, CObjectId("Count"), nullptr);
    EXPECT_EQ(Step(m_requester), c.result);
    EXPECT_EQ(m_requester.m_iCount, c.count);
  }
}

TEST_F(SaveEnumerationTest, SelectionKeepsAnEarlierChoiceOrFallsBackOnEmpty) {
  // An earlier choice with a name (multi-instance) or a slot (multi-slot) is kept without a count.
  m_layer->GetState()->m_Selections.Find(kPhoto)->m_InstanceName = "PhotoQ";
  // Neither choice has a save behind it, which shows that keeping a choice does not depend on the
  // files.
  m_layer->GetState()->m_Selections.Find(kChamp)->m_iSlot = 2;
  EXPECT_EQ(Run("SelectSkip", kPhoto), SUCCESS);
  EXPECT_EQ(Run("SelectSkip", kChamp), SUCCESS);
  EXPECT_EQ(m_counter.ends.load(), 0);
  EXPECT_EQ(m_ui.opens, 0);
  EXPECT_STREQ(Selection(kPhoto).m_InstanceName.c_str(), "PhotoQ");

  // Nothing stored: the first new instance is chosen ...
  EXPECT_EQ(Run("SelectFirst", kPhoto), SUCCESS);
  // The flow lacks SkipOnAlreadySelected, so the earlier "PhotoQ" is replaced and not kept.
  EXPECT_STREQ(Selection(kPhoto).m_InstanceName.c_str(), "NewSaveInstance");
  EXPECT_EQ(Selection(kPhoto).m_iSlot, -1);
  EXPECT_EQ(Run("SelectFirst", kChamp), SUCCESS);
  EXPECT_STREQ(Selection(kChamp).m_InstanceName.c_str(), "");
  // The slot goes from the earlier 2 to 0, the first free one, and the name stays empty because a
  // slot is enough to identify the save.
  EXPECT_EQ(Selection(kChamp).m_iSlot, 0);
  // ... or the player is told that there is nothing.
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kPhoto, CObjectId("Select"), nullptr);
  // The step stops once the message is up. NOT_STARTED means that the flow has no result yet and
  // is waiting for the answer.
  EXPECT_EQ(Step(m_requester, [this] { return Shown("All_Slots_Empty"); }), NOT_STARTED);
  Answer("Ok");
  EXPECT_EQ(Step(m_requester), EMPTY);
  EXPECT_EQ(m_ui.opens, 0);
}

TEST_F(SaveEnumerationTest, SelectionRecordsThePlayersChoice) {
  SaveAs(kPhoto, "PhotoA", -1, 'A');
  SaveAs(kPhoto, "PhotoB", -1, 'B');
  m_ui.picks = {1};
  EXPECT_EQ(Run("Select", kPhoto), SUCCESS);
  EXPECT_EQ(m_ui.kind, kPhoto);
  EXPECT_EQ(m_ui.shown, (std::vector<std::string>{"PhotoA/-1/1", "PhotoB/-1/1"}));
  EXPECT_STREQ(Selection(kPhoto).m_InstanceName.c_str(), "PhotoB");
  // The 4 comes from MaxMultiInstancePackages in core.xml.
  EXPECT_EQ(m_ui.Option("MaxInstances").GetInt(), 4);
  EXPECT_EQ(m_ui.closes, 1);
  // The new-item row of a multi-instance package.
  m_ui.picks = {ScriptedSelectionUI::kNewItem};
  EXPECT_EQ(Run("Select", kPhoto), SUCCESS);
  EXPECT_STREQ(Selection(kPhoto).m_InstanceName.c_str(), "NewSaveInstance");
  // Back: BACK, the earlier choice stays.
  m_ui.picks = {ScriptedSelectionUI::kBack};
  EXPECT_EQ(Run("Select", kPhoto), BACK);
  EXPECT_STREQ(Selection(kPhoto).m_InstanceName.c_str(), "NewSaveInstance");
  // A slot of a multi-slot package; free slots are offered too.
  SaveAs(kChamp, nullptr, 0, 'C');
  // Index 1 is the free slot 1, so a slot without a save can be chosen.
  m_ui.picks = {1};
  EXPECT_EQ(Run("Select", kChamp), SUCCESS);
  EXPECT_EQ(m_ui.shown, (std::vector<std::string>{"Champ/0/1", "Champ/1/3", "Champ/2/3"}));
  EXPECT_EQ(Selection(kChamp).m_iSlot, 1);
  EXPECT_EQ(m_ui.Option("LetShowNewInstanceButton").GetBool(), false);
  // A package that is not multi-instance offers one instance.
  SaveAs(kSolo, nullptr, -1, 'S');
  m_ui.picks = {0};
  EXPECT_EQ(Run("Select", kSolo), SUCCESS);
  EXPECT_EQ(m_ui.Option("MaxInstances").GetInt(), 1);
  // A screen that cannot open ends the selection instead of waiting for ever.
  m_ui.refuseOpen = true;
  EXPECT_EQ(Run("Select", kPhoto), UNAVAILABLE);
}

TEST_F(SaveEnumerationTest, ADeletedInstanceReturnsToTheSelection) {
  SaveAs(kPhoto, "PhotoA", -1, 'A');
  SaveAs(kPhoto, "PhotoB", -1, 'B');
  Damage("PhotoA");
  // PhotoA is chosen, found damaged and deleted; the selection comes back and PhotoB is loaded.
  m_ui.picks = {0, 0};
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kPhoto, CObjectId("SelectLoad"), nullptr);
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_CORRUPTED_FILE_ERROR"); }), NOT_STARTED);
  Answer("DeleteAndSave");
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_FILE_DELETE_CONFIRM"); }), NOT_STARTED);
  // The buffer still holds 'B' from the last save. Clearing it makes the check at the end prove
  // that the load brought the marker back.
  m_header[0] = 0;
  Answer("Confirm");
  EXPECT_EQ(Step(m_requester), SUCCESS);
  EXPECT_EQ(m_ui.opens, 2);
  // The second list has lost PhotoA, so the second pick of 0 means PhotoB.
  EXPECT_EQ(m_ui.shown, (std::vector<std::string>{"PhotoB/-1/1"}));
  EXPECT_STREQ(Selection(kPhoto).m_InstanceName.c_str(), "PhotoB");
  EXPECT_EQ(m_header[0], 'B');
  EXPECT_FALSE(fs::exists(m_root + "/Saves/PhotoA"));
}

// A damaged slot is deleted alone: the package's other slots keep their saves, the selection lists
// them again and one of them is loaded.
TEST_F(SaveEnumerationTest, ADeletedSlotLeavesThePackagesOtherSlots) {
  SaveAs(kChamp, nullptr, 0, 'X');
  SaveAs(kChamp, nullptr, 2, 'Y');
  Damage("Champ/0");
  // The deleted slot stays in the list as free, so the indexes do not move: 0 is the damaged slot
  // and 2 is still slot 2 at the second opening.
  m_ui.picks = {0, 2};
  m_requester.Reset();
  m_layer->RunPackageFlow(&m_requester, kChamp, CObjectId("SelectLoad"), nullptr);
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_CORRUPTED_FILE_ERROR"); }), NOT_STARTED);
  Answer("DeleteAndSave");
  ASSERT_EQ(Step(m_requester, [this] { return Shown("SAVEGAME_FILE_DELETE_CONFIRM"); }), NOT_STARTED);
  // The last save left 'Y' in the buffer, the very marker expected below, so it is cleared first.
  m_header[0] = 0;
  Answer("Confirm");
  EXPECT_EQ(Step(m_requester), SUCCESS);
  EXPECT_EQ(m_ui.opens, 2);
  EXPECT_EQ(m_ui.shown, (std::vector<std::string>{"Champ/0/3", "Champ/1/3", "Champ/2/1"}));
  EXPECT_EQ(Selection(kChamp).m_iSlot, 2);
  EXPECT_EQ(m_header[0], 'Y');
  EXPECT_FALSE(fs::exists(m_root + "/Saves/Champ/0"));
  EXPECT_TRUE(fs::exists(m_root + "/Saves/Champ/2"));
}

// The delete flow takes the slot the request names, or else the one last chosen; only with neither
// does the whole slotted instance go.
TEST_F(SaveEnumerationTest, TheDeleteFlowTakesTheNamedSlotAndKeepsTheOthers) {
  struct Case {
    const char* name;
    // requested goes into the requester and chosen into the stored selection, with -1 for none. In
    // the first row slot 2 is deleted, so slot 0 stays with state 1 and slot 2 turns to 3.
    int requested, chosen;
    std::vector<std::string> left;  // the slots listed after the delete
    bool instanceLeft;
  } cases[] = {{"the requester's slot", 2, -1, {"Champ/0/1", "Champ/1/3", "Champ/2/3"}, true},
               {"the slot last chosen", -1, 0, {"Champ/0/3", "Champ/1/3", "Champ/2/1"}, true},
               {"no slot at all", -1, -1, {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveAs(kChamp, nullptr, 0, 'X');
    SaveAs(kChamp, nullptr, 2, 'Y');
    // The choice is set after the two saves, so nothing they do to the selection can affect the
    // case.
    m_layer->GetState()->m_Selections.Find(kChamp)->m_iSlot = c.chosen;
    m_requester.Reset();
    m_requester.m_iSlot = c.requested;
    m_layer->RunPackageFlow(&m_requester, kChamp, CObjectId("Delete"), nullptr);
    ASSERT_EQ(Step(m_requester), SUCCESS);
    EXPECT_EQ(fs::exists(m_root + "/Saves/Champ"), c.instanceLeft);
    if (c.instanceLeft) {
      ASSERT_EQ(RunWithList("Enum", kChamp), SUCCESS);
      EXPECT_EQ(Listed(), c.left);
    }
    // With no slot named in either place the whole instance is deleted, so the next case starts
    // empty. The result is not checked, since in the last case the instance is already gone.
    m_layer->GetState()->m_Selections.Find(kChamp)->m_iSlot = -1;
    m_requester.Reset();
    m_layer->RunPackageFlow(&m_requester, kChamp, CObjectId("Delete"), nullptr);
    Step(m_requester);
  }
}

TEST_F(SaveEnumerationTest, CheckSpaceOnThePCDeviceLetsTheSaveGoOn) {
  for (const char* flow : {"SaveChecked", "PhotoSaveChecked"}) {
    SCOPED_TRACE(flow);
    // SaveChecked writes PhotoC and PhotoSaveChecked writes PhotoD, so the file of the first flow
    // cannot make the check of the second one pass.
    const std::string instance = std::string("Photo") + (flow[0] == 'S' ? "C" : "D");
    m_layer->GetState()->m_Selections.Find(kPhoto)->m_InstanceName = instance.c_str();
    EXPECT_EQ(Run(flow, kPhoto), SUCCESS);
    EXPECT_TRUE(fs::exists(m_root + "/Saves/" + instance));
  }
}

}  // namespace enumtest

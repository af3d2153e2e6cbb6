// The content browser: its configuration, the disc source's filters and listing, the save source over
// a real save layer (count, populate, load, delete, a lost device, refused buffers), and the release
// step of the browsing clients.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "flow/dialogs/DialogManager.h"
#include "genericlib/MemoryHelpers.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/content/ContentBrowser.h"
#include "savesystem/content/ContentCategory.h"
#include "savesystem/content/ContentIds.h"
#include "savesystem/content/ContentItem.h"
#include "savesystem/content/ContentOperation.h"
#include "savesystem/content/DiscContentSource.h"
#include "savesystem/content/SaveContentSource.h"
#include "savesystem/layer/SaveSystemCore.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/tests/SaveLayerTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace contentbrowsertest {

namespace fs = std::filesystem;
using SaveSystem::SaveSystemLayer;
namespace Ids = ContentBrowserIds;

// Turns a result identifier into text, so that a failed expectation prints a word. The match is by
// value; the address of the matching constant then picks the word. SOURCE_INVALID is what remains
// after the three tests, so a constant added to the list without its own test would read as
// SOURCE_INVALID too.
std::string Word(const CObjectId& id) {
  for (const CObjectId* word : {&Ids::RESULT_PROCEED, &Ids::RESULT_STOP, &Ids::RESULT_DELETED, &Ids::RESULT_SOURCE_INVALID}) {
    if (*word == id) {
      if (word == &Ids::RESULT_PROCEED) return "PROCEED";
      if (word == &Ids::RESULT_STOP) return "STOP";
      if (word == &Ids::RESULT_DELETED) return "DELETED";
      return "SOURCE_INVALID";
    }
  }
  return "<none>";
}

// A menu's operation: keeps what the source hands over, owns the items it receives.
class RecordingOperation : public ContentOperation {
 public:
  // The map owns its items, and they are destroyed with the operation. An item on a test's stack
  // must therefore stay out of the map, and one item must not sit in the maps of two operations.
  ~RecordingOperation() override {
    for (auto& entry : items) MemDelete(entry.second);
  }
  // Appends instead of overwriting, so comparing with a one-element list also proves that the
  // result was reported exactly once.
  void SetResult(const CObjectId& result) override { results.push_back(Word(result)); }
  void AddItem(KIV::uint32 index, ContentItem* item) override {
    // A different item under a taken index is destroyed before it is replaced, while handing over
    // the same item again keeps it alive. The count test comes first because operator[] would
    // insert a null entry for a new index.
    if (items.count(index) != 0 && items[index] != item) MemDelete(items[index]);
    items[index] = item;
    // Called after the item is stored, so the callback may already look at it, and may call back
    // into the source that is still inside its listing.
    if (onAdd) onAdd();
  }
  void MarkReady(KIV::uint32 index) override { ready.push_back(index); }
  // Writes a header as the item's name, then for each field its size and first byte. An eight-byte
  // field filled with 'A' on PhotoA gives "PhotoA:8A"; a null or empty field gives the size alone.
  void ReadHeader(ContentItem* item, const HeaderFieldList& fields) override {
    std::string text = item->GetName();
    for (const HeaderField& field : fields) {
      text += ":" + std::to_string(field.m_uiSize);
      if (field.m_pData != nullptr && field.m_uiSize > 0) text += std::string(1, static_cast<char>(field.m_pData[0]));
    }
    headers.push_back(text);
  }
  // Copies exactly size bytes into a string. The record stays valid whatever happens to the buffer
  // later, and the bytes need no terminator. A null item leaves the part before the colon empty.
  void ReceiveBuffer(ContentItem* item, const KIV::uint8* buffer, KIV::uint64 size) override {
    received.push_back(std::string(item != nullptr ? item->GetName() : "") + ":" +
                       std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size)));
  }
  void OnSourceLost() override { ++lost; }

  std::map<KIV::uint32, ContentItem*> items;
  std::vector<KIV::uint32> ready;
  std::vector<std::string> results;
  std::vector<std::string> headers;
  std::vector<std::string> received;
  std::function<void()> onAdd;
  std::atomic<int> lost{0};
};

// Lists "index=name" in ascending index order, because the map is sorted by key. The order in
// which items arrived does not show here, and a null item must not be in the map.
std::vector<std::string> Names(const RecordingOperation& operation) {
  std::vector<std::string> out;
  for (const auto& entry : operation.items) out.push_back(std::to_string(entry.first) + "=" + entry.second->GetName());
  return out;
}

class ContentBrowserTest : public xmltest::XmlFolderTest {
 protected:
  // The base fixture goes first, since the files the tests write go through it. The configurations
  // keep their values as element text, such as the 12 in WindowSize, so the text option is set
  // before a configuration is loaded.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    KIV::IFileSystem::MountDefaultFileSystem();
  }
  void TearDown() override {
    // The browser is a singleton and would carry its sources and categories into the next test. It
    // goes before the base fixture is torn down.
    KIV::TSingleton<ContentBrowser>::DestroyInstance();
    xmltest::XmlFolderTest::TearDown();
  }
  // Writes the configuration and loads it into the shared browser. A second call in one test works
  // on the same instance, so callers take the source from it again instead of keeping an earlier
  // pointer. A failed load is reported but does not end the test.
  ContentBrowser* Browser(const std::string& config) {
    Write("Data/ContentBrowser.xml", config);
    ContentBrowser* browser = ContentBrowser::GetInstance();
    EXPECT_TRUE(browser->LoadSources(nullptr, "Data/ContentBrowser.xml"));
    return browser;
  }
};

// Three categories over the same pictures: Screenshots has everything, NoNames lacks a name
// filter, and Outside climbs out of Pictures with "..", which leads to the folder the test files
// are written under.
const char* const kDiscConfig =
    "<ContentBrowser><ContentSource key=\"DiscContentSource\">"
    "<Category key=\"Screenshots\" content=\"PictureContent\">"
    "<PoolConfig><WindowSize>12</WindowSize><StepSize>4</StepSize><BackwardBuffer>2</BackwardBuffer>"
    "<ForwardBuffer>6</ForwardBuffer></PoolConfig>"
    "<Folder>Pictures\\Photos</Folder><ExtensionFilter>dds</ExtensionFilter><NameFilter>Photo</NameFilter>"
    "<Recursive>false</Recursive></Category>"
    "<Category key=\"NoNames\" content=\"PictureContent\"><Folder>Pictures\\Photos</Folder>"
    "<ExtensionFilter>dds</ExtensionFilter></Category>"
    "<Category key=\"Outside\" content=\"PictureContent\"><Folder>Pictures\\..</Folder>"
    "<ExtensionFilter>dds</ExtensionFilter><NameFilter>Photo</NameFilter></Category>"
    "</ContentSource></ContentBrowser>";

// --- configuration

TEST_F(ContentBrowserTest, ConfigurationReachesTheSourceOfItsKeyOnly) {
  // One document holds the cases that must not configure anything: an XML comment, a source key
  // that no source has, and an element of another name that carries the disc source's key. It also
  // repeats the SavedPhotos key inside one source.
  ContentBrowser* browser = Browser(
      "<ContentBrowser><!-- sources -->"
      "<ContentSource key=\"Elsewhere\"><Category key=\"Lost\" content=\"PictureContent\"/></ContentSource>"
      "<ContentSource key=\"SaveContentSource\"><Category key=\"SavedPhotos\" content=\"PictureContent\">"
      "<PackageId>Photos</PackageId><HeaderStructure><Item Id=\"Header\"/></HeaderStructure>"
      "<BodyStructure><Item Id=\"Photo\" Type=\"RawBuffer\" MaxSize=\"262144\"/>"
      "<Item Id=\"Info\" Type=\"Metadata\" CustomType=\"PhotoInfo\"/></BodyStructure>"
      "<EnumBehaviourFlow>EnumPhotos</EnumBehaviourFlow><LoadBehaviourFlow>Load</LoadBehaviourFlow>"
      "<CountBehaviourFlow>CountPhotos</CountBehaviourFlow><DeleteBehaviourFlow>Delete</DeleteBehaviourFlow>"
      "</Category><Category key=\"SavedPhotos\" content=\"Other\"/></ContentSource>"
      "<Other key=\"DiscContentSource\"><Category key=\"X\"/></Other>"
      "</ContentBrowser>");
  // The count does not come from the document: both sources exist although only one of them is
  // configured here, and the "Elsewhere" element adds none.
  EXPECT_EQ(browser->GetSourceCount(), 2);
  ContentSource* disc = browser->GetSource(DiscContentSource::s_ClassID.GetId());
  ContentSource* save = browser->GetSource(SaveContentSource::s_ClassID.GetId());
  ASSERT_NE(disc, nullptr);
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(disc->GetClassID().IsA(ContentSource::s_ClassID));
  EXPECT_TRUE(save->GetClassID().IsA(ContentSource::s_ClassID));
  EXPECT_FALSE(save->GetClassID().IsA(DiscContentSource::s_ClassID));
  EXPECT_EQ(disc->GetCategoryCount(), 0) << "only \"ContentSource\" elements configure";
  // A repeated key replaces the earlier category.
  ASSERT_EQ(save->GetCategoryCount(), 1);
  // FindCategory gives the base type. The cast holds because the category comes from the save
  // source, and a null result stays null for the assertion below.
  const auto* category = static_cast<const SaveCategory*>(save->FindCategory(CObjectId("SavedPhotos")));
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->m_ContentClassId, CObjectId("Other"));
  // The first SavedPhotos had a body structure and the second has none. Finding it empty shows
  // that the later category replaces the earlier one whole and is not merged into it.
  EXPECT_TRUE(category->m_BodyStructure.IsEmpty());

  // The same category alone, so that its fields can be read back. The root element has another
  // name this time, and the load still succeeds.
  Write("Data/ContentBrowser.xml",
        "<R><ContentSource key=\"SaveContentSource\"><Category key=\"SavedPhotos\" content=\"PictureContent\">"
        "<PackageId>Photos</PackageId><HeaderStructure><Item Id=\"Header\"/></HeaderStructure>"
        "<BodyStructure><Item Id=\"Photo\" Type=\"RawBuffer\" MaxSize=\"262144\"/>"
        "<Item Id=\"Info\" Type=\"Metadata\" CustomType=\"PhotoInfo\"/></BodyStructure>"
        "<EnumBehaviourFlow>EnumPhotos</EnumBehaviourFlow><LoadBehaviourFlow>Load</LoadBehaviourFlow>"
        "<CountBehaviourFlow>CountPhotos</CountBehaviourFlow><DeleteBehaviourFlow>Delete</DeleteBehaviourFlow>"
        "</Category></ContentSource></R>");
  // A new browser, so that nothing from the first load can satisfy the expectations below. The old
  // category pointer is dead from here until it is fetched again.
  KIV::TSingleton<ContentBrowser>::DestroyInstance();
  browser = ContentBrowser::GetInstance();
  ASSERT_TRUE(browser->LoadSources(nullptr, "Data/ContentBrowser.xml"));
  category = static_cast<const SaveCategory*>(
      browser->GetSource(SaveContentSource::s_ClassID.GetId())->FindCategory(CObjectId("SavedPhotos")));
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->m_PackageId, CObjectId("Photos"));
  EXPECT_EQ(category->m_ContentClassId, PictureContent::s_ClassID.GetId());
  EXPECT_NE(category->m_HeaderStructure.Find(CObjectId("Header")), nullptr);
  const SaveCategory::BodyItem* photo = category->m_BodyStructure.Find(CObjectId("Photo"));
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->m_TypeId, SaveCategory::kTypeRawBuffer);
  EXPECT_EQ(photo->m_uiMaxSize, 262144u);
  // Attributes left out have defaults: Photo names no CustomType and gets an empty identifier, and
  // Info names no MaxSize and gets 0.
  EXPECT_TRUE(photo->m_CustomTypeId.IsEmpty());
  const SaveCategory::BodyItem* info = category->m_BodyStructure.Find(CObjectId("Info"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->m_CustomTypeId, CObjectId("PhotoInfo"));
  EXPECT_EQ(info->m_uiMaxSize, 0u);
  EXPECT_EQ(category->m_EnumFlow, CObjectId("EnumPhotos"));
  EXPECT_EQ(category->m_LoadFlow, CObjectId("Load"));
  EXPECT_EQ(category->m_CountFlow, CObjectId("CountPhotos"));
  EXPECT_EQ(category->m_DeleteFlow, CObjectId("Delete"));
}

ContentSource* MakeNoSource(IContentCreator*, KIV::CEngine*) { return nullptr; }

TEST_F(ContentBrowserTest, CreateSourcesMakesOneSourcePerCreatorAndReplacesEarlierOnes) {
  // A local browser instead of the singleton. It knows the disc and save creators without any
  // registering here, so a third creator that yields null still leaves two sources.
  ContentBrowser browser;
  // A creator that finds no memory leaves nothing under its identifier.
  ASSERT_TRUE(browser.RegisterSourceCreator(CObjectId("NoMemorySource"), &MakeNoSource));
  browser.CreateSources();
  EXPECT_EQ(browser.GetSourceCount(), 2);
  EXPECT_EQ(browser.GetSource(CObjectId("NoMemorySource")), nullptr);
  ContentSource* disc = browser.GetSource(DiscContentSource::s_ClassID.GetId());
  ContentSource* save = browser.GetSource(SaveContentSource::s_ClassID.GetId());
  ASSERT_NE(disc, nullptr);
  ASSERT_NE(save, nullptr);
  // Looks at the real type of each object, which shows that an identifier leads to the source of
  // its own class and not merely to some source.
  EXPECT_NE(dynamic_cast<SaveContentSource*>(save), nullptr);
  EXPECT_EQ(dynamic_cast<SaveContentSource*>(disc), nullptr);
  // Made again: still one source per identifier (the earlier ones destroyed, which the sanitizer
  // build checks).
  browser.CreateSources();
  EXPECT_EQ(browser.GetSourceCount(), 2);
  EXPECT_NE(browser.GetSource(SaveContentSource::s_ClassID.GetId()), nullptr);
}

TEST_F(ContentBrowserTest, UnreadableConfigurationLeavesTheSourcesEmpty) {
  ContentBrowser* browser = ContentBrowser::GetInstance();
  // A failed load returns false but still leaves both sources in place, so code that asks for a
  // source after a failure gets one without categories, not null.
  EXPECT_FALSE(browser->LoadSources(nullptr, "Data/Missing.xml"));
  ASSERT_EQ(browser->GetSourceCount(), 2);
  EXPECT_EQ(browser->GetSource(DiscContentSource::s_ClassID.GetId())->GetCategoryCount(), 0);
  // Items of a class without creator are not made.
  EXPECT_EQ(browser->CreateItem(CObjectId("Unknown"), "x"), nullptr);
  // No such file is written in this test: making an item needs only a class with a creator and a
  // name, and does not open the picture.
  ContentItem* picture = browser->CreateItem(PictureContent::s_ClassID.GetId(), "Pictures/Photos/Photo_01.dds");
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->GetClassID().IsA(ContentItem::s_ClassID));
  EXPECT_EQ(picture->GetKind(), 4);
  EXPECT_FALSE(picture->IsFinished());
  // Corruption ends the wait for an item without making it loaded. Code that waits on IsFinished
  // must therefore ask IsLoaded before it uses the content.
  picture->SetCorrupted(true);
  EXPECT_TRUE(picture->IsFinished());
  EXPECT_FALSE(picture->IsLoaded());
  // An item from CreateItem belongs to the caller. No operation took it over here, so the test
  // destroys it.
  MemDelete(picture);
}

// The shipped configuration over the shipped pictures.
TEST_F(ContentBrowserTest, SampleConfigurationListsTheSamplePhotos) {
  const char* data = std::getenv("ZEPH_TEST_DATA");
  // The data folder is found three levels above the test data: /a/b/c/d gives /a/data. The dots
  // are resolved in the text of the path alone, without asking the disc, so links are not
  // followed.
  const fs::path sample = (fs::path(data != nullptr ? data : ".") / ".." / ".." / ".." / "data").lexically_normal();
  std::ifstream in(sample / "Data" / "ContentBrowser.xml");
  std::stringstream text;
  text << in.rdbuf();
  // A file that cannot be opened gives an empty text and no error, so emptiness is what reveals a
  // missing sample.
  ASSERT_FALSE(text.str().empty()) << "the sample configuration is missing";
  for (const char* picture : {"Photo_01", "Photo_02", "Shot_01"}) {
    ASSERT_TRUE(fs::exists(sample / "Pictures" / "Photos" / (std::string(picture) + ".dds.txt"))) << picture;
    // The samples carry an extra ".txt", which the dds filter would not accept. One-byte files
    // with the plain names replace them, which is enough because the listing goes by name.
    Write(std::string("Pictures/Photos/") + picture + ".dds", "x");
  }
  ContentBrowser* browser = Browser(text.str());
  const auto* saved = static_cast<const SaveCategory*>(
      browser->GetSource(SaveContentSource::s_ClassID.GetId())->FindCategory(CObjectId("SavedPhotos")));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->m_PackageId, CObjectId("Photos"));
  ASSERT_NE(saved->m_BodyStructure.Find(CObjectId("Photo")), nullptr);
  EXPECT_EQ(saved->m_BodyStructure.Find(CObjectId("Photo"))->m_uiMaxSize, 262144u);
  RecordingOperation operation;
  browser->GetSource(DiscContentSource::s_ClassID.GetId())->Populate(CObjectId("Screenshots"), {}, &operation);
  // The folder keeps its backslash as configured and the file name is joined with a slash, so the
  // mixed separators are part of the expected name. Shot_01 is absent because it fails the name
  // filter.
  EXPECT_EQ(Names(operation), (std::vector<std::string>{"0=Pictures\\Photos/Photo_01.dds", "1=Pictures\\Photos/Photo_02.dds"}));
}

// --- disc source

TEST_F(ContentBrowserTest, DiscFiltersNeedAnExtensionAndANameMatch) {
  DiscCategory photos;
  photos.m_ExtensionFilters.PushBack(DiscCategory::ExtensionText("dds"));
  photos.m_NameFilters.PushBack(DiscCategory::NameText("Photo"));
  // An empty filter list accepts nothing, as opposed to everything: Photo_01.dds has the right
  // extension and is still refused here.
  DiscCategory noNames;
  noNames.m_ExtensionFilters.PushBack(DiscCategory::ExtensionText("dds"));
  struct Case {
    const DiscCategory* category;
    const char* path;
    bool accepted;
  } cases[] = {
      {&photos, "Pictures/Photos/Photo_01.dds", true},
      {&photos, "Pictures\\Photos\\MyPhoto_02.dds", true},
      {&photos, "Pictures/Photos/Shot_01.dds", false},
      {&photos, "Pictures/Photos/Photo_01.tga", false},
      {&photos, "Pictures/Photo.dir/Shot.dds", false},  // the folder's name is not the file's
      {&photos, "Pictures/Photos/Photo_01", false},
      {&noNames, "Pictures/Photos/Photo_01.dds", false},
  };
  // The name filter matches anywhere in the file name, so MyPhoto_02 passes with the filter
  // "Photo". Both kinds of slash separate the folder from the name.
  for (const Case& c : cases) EXPECT_EQ(DiscContentSource::Accepts(*c.category, c.path), c.accepted) << c.path;
}

TEST_F(ContentBrowserTest, DiscPopulateListsAcceptedFilesInOrderAndStopsOnRefresh) {
  for (const char* file : {"Photo_01.dds", "Photo_02.dds", "Shot_01.dds", "Photo_01.tga", "Photo_03.dds"}) {
    Write(std::string("Pictures/Photos/") + file, "x");
  }
  // This file passes both filters. Only the category's Recursive value of false keeps it out of
  // the list.
  Write("Pictures/Photos/Old/Photo_09.dds", "x");
  ContentBrowser* browser = Browser(kDiscConfig);
  ContentSource* disc = browser->GetSource(DiscContentSource::s_ClassID.GetId());
  ASSERT_NE(disc, nullptr);
  const auto* category = static_cast<const ContentCategory*>(disc->FindCategory(CObjectId("Screenshots")));
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->m_iWindowSize, 12);
  EXPECT_EQ(category->m_iStepSize, 4);
  EXPECT_EQ(category->m_iBackwardBuffer, 2);
  EXPECT_EQ(category->m_iForwardBuffer, 6);

  RecordingOperation all;
  // The disc source works inside the call: items, ready marks and the result are all there when
  // Populate returns, and no frames are needed. The save source differs in this.
  disc->Populate(CObjectId("Screenshots"), {}, &all);
  EXPECT_EQ(Names(all), (std::vector<std::string>{"0=Pictures\\Photos/Photo_01.dds", "1=Pictures\\Photos/Photo_02.dds",
                                                  "2=Pictures\\Photos/Photo_03.dds"}));
  EXPECT_EQ(all.ready, (std::vector<KIV::uint32>{0, 1, 2}));
  EXPECT_EQ(all.results, std::vector<std::string>{"PROCEED"});
  EXPECT_FALSE(disc->IsBusy());

  // A refresh asked for while the listing runs stops it after the current file.
  RecordingOperation stopped;
  // Asks for the refresh from inside AddItem, while Populate is still on the stack. The first file
  // is kept, the other two are not listed, and the result is still PROCEED.
  stopped.onAdd = [disc] { disc->RequestRefresh(); };
  disc->Populate(CObjectId("Screenshots"), {}, &stopped);
  EXPECT_EQ(stopped.items.size(), 1u);
  EXPECT_EQ(stopped.results, std::vector<std::string>{"PROCEED"});
  // The request is used up by the listing it stopped. If it stayed set, it would cut short the
  // next Populate as well.
  EXPECT_FALSE(disc->IsRefreshRequested());

  RecordingOperation none;
  disc->Populate(CObjectId("NoNames"), {}, &none);
  EXPECT_TRUE(none.items.empty());
  EXPECT_EQ(none.results, std::vector<std::string>{"PROCEED"});
  // A folder outside the game's files lists nothing.
  Write("Photo_root.dds", "x");
  // Photo_root.dds passes both filters and lies where "Pictures\.." leads, so it is the folder
  // check that keeps the list empty.
  RecordingOperation outside;
  disc->Populate(CObjectId("Outside"), {}, &outside);
  EXPECT_TRUE(outside.items.empty());
  RecordingOperation unknown;
  disc->Populate(CObjectId("Nowhere"), {}, &unknown);
  // An unknown category gives STOP, while a known one that matches no file gives PROCEED, so the
  // two kinds of empty list can be told apart.
  EXPECT_EQ(unknown.results, std::vector<std::string>{"STOP"});
  EXPECT_FALSE(disc->IsBusy());
}

// --- release step

class RecordingItem : public ContentItem {
 public:
  // Keeps the address of the log and writes to it from the destructor, so the log must outlive the
  // item.
  RecordingItem(const char* name, std::vector<std::string>* log) : ContentItem(name), m_log(log) {}
  ~RecordingItem() override { m_log->push_back(std::string("destroy ") + GetName()); }
  bool IsFinished() const override { return true; }
  bool IsLoaded() const override { return true; }
  int GetKind() const override { return 0; }
  void Unload() override { m_log->push_back(std::string("end ") + GetName()); }

 private:
  std::vector<std::string>* m_log;
};

TEST_F(ContentBrowserTest, ReleasedItemsEndAndGoInTheOrderHandedOver) {
  std::vector<std::string> log;
  ContentBrowsingClient client(nullptr);
  // Release hands the item over and only queues it. Nothing is unloaded or destroyed before the
  // next Step, which the empty log below shows.
  client.Release(MemNew<RecordingItem>("a", &log));
  client.Release(nullptr);
  client.Release(MemNew<RecordingItem>("b", &log));
  client.Release(nullptr);
  client.Release(MemNew<RecordingItem>("c", &log));
  EXPECT_TRUE(log.empty());
  // One Step empties the whole queue. Each item is unloaded and destroyed before the next one is
  // touched, and the null entries are passed over without ending the run.
  client.Step(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"end a", "destroy a", "end b", "destroy b", "end c", "destroy c"}));
  log.clear();
  client.Step(0.1f);
  EXPECT_TRUE(log.empty());
}

// A job that records its life.
class RecordingJob : public ContentBrowsingJob {
 public:
  // The frames are the number of Update calls until the job counts as done; with 0 it is done from
  // the start. The log must outlive the job, whose destructor writes to it.
  RecordingJob(const char* name, std::vector<std::string>* log, int frames) : m_name(name), m_log(log), m_frames(frames) {}
  ~RecordingJob() override { m_log->push_back("destroy " + m_name); }
  void Start(ContentSource*) override { m_log->push_back("start " + m_name); }
  void Update(float) override { --m_frames; }
  bool IsDone() const override { return m_frames <= 0; }
  void OnEnded() override { m_log->push_back("ended " + m_name); }

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
  int m_frames;
};

TEST_F(ContentBrowserTest, ClientsRunJobsInTurnAndReleasedClientsGoAfterTwoIdleFrames) {
  ContentBrowser* browser = Browser(kDiscConfig);
  ContentSource* disc = browser->GetSource(DiscContentSource::s_ClassID.GetId());
  std::vector<std::string> log;
  auto* client = MemNew<ContentBrowsingClient>(disc);
  // Jobs given to Queue stay with the caller and may live on the stack; they are told that they
  // ended but are not destroyed. Delete takes ownership, so its job comes from MemNew.
  RecordingJob first("first", &log, 1);
  RecordingJob second("second", &log, 1);
  ASSERT_TRUE(browser->AddLoader(client));
  client->Queue(&first);
  client->Queue(&second);
  client->Delete(MemNew<RecordingJob>("dropped", &log, 5));
  // The first update starts the first job and also clears the job given to Delete, which is ended
  // and destroyed without ever being started.
  browser->Update(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"start first", "ended dropped", "destroy dropped"}));
  log.clear();
  browser->Update(0.1f);  // first is done
  browser->Update(0.1f);  // second starts
  browser->Update(0.1f);
  // A job ends in one update and the next starts in a later one, so two jobs of one frame each
  // take four updates in all.
  EXPECT_EQ(log, (std::vector<std::string>{"ended first", "start second", "ended second"}));
  EXPECT_EQ(client->GetQueuedCount(), 0);

  // The client leaves the loader list at once but stays alive among the releasing ones: one is
  // counted after the first update and none after the second. The test does not destroy it and
  // must not use the pointer after that.
  ASSERT_TRUE(browser->ReleaseLoader(client));
  EXPECT_EQ(browser->GetLoaderCount(), 0);
  browser->Update(0.1f);
  EXPECT_EQ(browser->GetReleasingCount(), 1);
  browser->Update(0.1f);
  EXPECT_EQ(browser->GetReleasingCount(), 0);
}

// --- save source

const CObjectId kPhotos("Photos");

class SaveSourceTest : public ContentBrowserTest {
 protected:
  void SetUp() override {
    ContentBrowserTest::SetUp();
    Write("layer.xml",
          "<L><CoreFile>core.xml</CoreFile><FlowsFile>flows.xml</FlowsFile><BindersFile>binders.xml</BindersFile></L>");
    Write("binders.xml", "<B/>");
    // A multi-instance package lets several saves, such as PhotoA and PhotoB, share the package
    // Photos. Each has a header file and a body file, and their identifiers must match the ones in
    // the category that Source writes.
    Write("core.xml",
          "<C><PackageDescriptors><PackageDescriptor><PackageId>Photos</PackageId><Name>Photo</Name>"
          "<IsMultiInstance>yes</IsMultiInstance><MaxMultiInstancePackages>8</MaxMultiInstancePackages><SaveFiles>"
          "<SaveFile><Id>Header</Id><FileName>Header</FileName><Type>header</Type><Contains>memory</Contains></SaveFile>"
          "<SaveFile><Id>Photo</Id><FileName>Photo</FileName><Type>body</Type><Contains>memory</Contains></SaveFile>"
          "</SaveFiles></PackageDescriptor></PackageDescriptors></C>");
    using savetest::Flow;
    // The flow names must match the behaviour flows named in Source's category. "Save" is the
    // exception: only SaveAs runs it, to make the data that the other flows work on.
    Write("flows.xml", "<F>" + Flow("Save", {"DeviceBehaviour", "AutoSaveBehaviour"}) +
                           Flow("EnumPhotos", {"DeviceBehaviour", "EnumerateBehaviour"}) +
                           Flow("CountPhotos", {"DeviceBehaviour", "EnumerateBehaviour"}) +
                           Flow("Load", {"DeviceBehaviour", "AutoLoadBehaviour"}) +
                           Flow("Delete", {"DeviceBehaviour", "AutoDeleteBehaviour"}) + "</F>");
    m_layer = SaveSystemLayer::GetInstance();
    m_layer->SetDialogManager(DialogManager::GetInstance());
    m_layer->SetSavePath(m_root.c_str());
    m_layer->Init(0);
    ASSERT_TRUE(m_layer->Load("layer.xml"));
    m_layer->PrepareState();
  }
  void TearDown() override {
    // The browser goes first, as its sources register binders with the layer. Then a running
    // operation is waited for, and only after that is the layer destroyed. The base teardown asks
    // for the browser's destruction once more, when no instance is left.
    KIV::TSingleton<ContentBrowser>::DestroyInstance();
    m_layer->WaitForOperation();
    KIV::TSingleton<SaveSystemLayer>::DestroyInstance();
    DialogManager::GetInstance()->CloseAllMessages();
    DialogManager::GetInstance()->Update();
    ContentBrowserTest::TearDown();
  }
  // Configures the save source with one variable body item. Type and size are spliced in as text,
  // so a test can pass a type or a size of its own choice. The item of type Float is one the
  // source does not handle and must not produce a binder.
  SaveContentSource* Source(const char* bodyType = "RawBuffer", const char* maxSize = "64") {
    ContentBrowser* browser = Browser(
        std::string("<R><ContentSource key=\"SaveContentSource\"><Category key=\"SavedPhotos\" content=\"PictureContent\">"
                    "<PackageId>Photos</PackageId><HeaderStructure><Item Id=\"Header\"/></HeaderStructure>"
                    "<BodyStructure><Item Id=\"Photo\" Type=\"") +
        bodyType + "\" MaxSize=\"" + maxSize +
        "\"/><Item Id=\"Skipped\" Type=\"Float\"/></BodyStructure>"
        "<EnumBehaviourFlow>EnumPhotos</EnumBehaviourFlow><LoadBehaviourFlow>Load</LoadBehaviourFlow>"
        "<CountBehaviourFlow>CountPhotos</CountBehaviourFlow><DeleteBehaviourFlow>Delete</DeleteBehaviourFlow>"
        "</Category></ContentSource></R>");
    return static_cast<SaveContentSource*>(browser->GetSource(SaveContentSource::s_ClassID.GetId()));
  }
  // Saves an instance whose header starts with the marker and whose photo is the text.
  void SaveAs(const char* name, char marker, const std::string& photo) {
    std::vector<KIV::uint8> header(8, static_cast<KIV::uint8>(marker));
    std::vector<KIV::uint8> body(photo.begin(), photo.end());
    // The binders receive the addresses of the two vectors, which therefore stay in scope until
    // the flow has ended.
    auto* h = MemNew<SaveSystem::RawBufferTargetBinder>();
    h->SetBuffer(header.data(), header.size(), nullptr);
    auto* b = MemNew<SaveSystem::RawBufferTargetBinder>();
    b->SetBuffer(body.data(), body.size(), nullptr);
    ASSERT_TRUE(m_layer->RegisterBinder(kPhotos, CObjectId("Header"), h));
    ASSERT_TRUE(m_layer->RegisterBinder(kPhotos, CObjectId("Photo"), b));
    SaveSystem::Requester requester;
    m_layer->RunPackageFlow(&requester, kPhotos, CObjectId("Save"), name);
    // The limit on frames turns a flow that never ends into a failed expectation instead of a test
    // that hangs. Only the layer and the dialogs are stepped here, not the browser.
    for (int frame = 0; frame < 100000 && requester.m_eFlowResult == SaveSystem::NOT_STARTED; ++frame) Frame(nullptr);
    ASSERT_EQ(requester.m_eFlowResult, SaveSystem::SUCCESS);
    // Frees the Header and Photo identifiers, so that a later load can register binders of its own
    // under them.
    m_layer->UnregisterBinder(h);
    m_layer->UnregisterBinder(b);
  }
  void Frame(ContentBrowser* browser) {
    // The layer steps before the browser, so the browser can react in the same frame to what the
    // layer has just finished. The pause gives a busy core time to work: 100000 busy frames wait
    // at least 5 seconds.
    m_layer->Update();
    if (browser != nullptr) browser->Update(0.016f);
    DialogManager::GetInstance()->Update();
    if (m_layer->GetCore()->IsBusy()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  // Frames until the operation has its result word.
  void Finish(RecordingOperation& operation, SaveContentSource* source) {
    // Returns at once when the result is already there. If the limit runs out, the results stay
    // empty and the caller's comparison fails.
    for (int frame = 0; frame < 100000 && operation.results.empty(); ++frame) Frame(ContentBrowser::GetInstance());
    EXPECT_FALSE(source->IsBusy());
  }
  void Damage(const char* instance) {
    const std::string path = m_root + "/Saves/" + instance;
    // Cuts the last 3 bytes off the save, so a file of 100 bytes keeps 97. The file must hold at
    // least 3 bytes, as the size is unsigned.
    fs::resize_file(path, fs::file_size(path) - 3);
  }

  dialogtest::FakeViews m_views;
  SaveSystemLayer* m_layer = nullptr;
};

TEST_F(SaveSourceTest, PopulateFillsGivenItemsAndMarksDamagedOnesCorrupted) {
  SaveAs("PhotoA", 'A', "first");
  SaveAs("PhotoB", 'B', "second");
  SaveAs("PhotoC", 'C', "third");
  Damage("PhotoB");
  SaveContentSource* source = Source();
  ASSERT_NE(source, nullptr);

  RecordingOperation operation;
  ContentSource::ItemList items;
  for (const char* name : {"PhotoA", "PhotoB", "PhotoC"}) {
    items.PushBack(PictureContent::Create(name));
    // The list and the operation hold the same pointers under the same indexes. The operation is
    // the one that destroys them, so the list must not be used after it is gone.
    operation.items[static_cast<KIV::uint32>(items.Count() - 1)] = items.Back();
  }
  source->Populate(CObjectId("SavedPhotos"), items, &operation);
  // Populate only starts the work here. Items and result arrive over the following frames, so
  // nothing may be checked before Finish.
  EXPECT_TRUE(source->IsBusy());
  Finish(operation, source);
  EXPECT_EQ(operation.results, std::vector<std::string>{"PROCEED"});
  std::vector<KIV::uint32> ready = operation.ready;
  // The order in which items become ready is left open; only the set of indexes counts.
  std::sort(ready.begin(), ready.end());
  EXPECT_EQ(ready, (std::vector<KIV::uint32>{0, 1, 2}));
  EXPECT_FALSE(items[0]->IsCorrupted());
  EXPECT_TRUE(items[1]->IsCorrupted());
  EXPECT_FALSE(items[2]->IsCorrupted());
  // The valid ones were read from their header files.
  EXPECT_EQ(operation.headers, (std::vector<std::string>{"PhotoA:8A", "PhotoC:8C"}));
  EXPECT_EQ(source->GetRequester().m_eFlowResult, SaveSystem::NONE) << "the requester is reset";

  // Counting creates one item per instance, the damaged one corrupted.
  RecordingOperation counted;
  // No items are passed in this time: the source makes them from the saves it finds. The damaged
  // PhotoB still takes index 1, so a broken save stays visible in the list instead of
  // disappearing.
  source->CountAndCreate(CObjectId("SavedPhotos"), &counted);
  Finish(counted, source);
  EXPECT_EQ(counted.results, std::vector<std::string>{"PROCEED"});
  EXPECT_EQ(Names(counted), (std::vector<std::string>{"0=PhotoA", "1=PhotoB", "2=PhotoC"}));
  EXPECT_TRUE(counted.items[1]->IsCorrupted());
  EXPECT_FALSE(counted.items[0]->IsCorrupted());

  // An operation that ignores gets its word and no items.
  RecordingOperation ignoring;
  // Set before the call. The operation still gets its result, so whoever waits for the end is not
  // left waiting.
  ignoring.m_bIgnore = 1;
  source->CountAndCreate(CObjectId("SavedPhotos"), &ignoring);
  Finish(ignoring, source);
  EXPECT_EQ(ignoring.results, std::vector<std::string>{"PROCEED"});
  EXPECT_TRUE(ignoring.items.empty());
}

TEST_F(SaveSourceTest, LoadHandsTheRawBufferOverAndUnregistersItsBinders) {
  SaveAs("PhotoA", 'A', "pixels of A");
  SaveContentSource* source = Source();
  PictureContent* item = PictureContent::Create("PhotoA");
  RecordingOperation operation;
  operation.items[0] = item;
  source->Load(CObjectId("SavedPhotos"), item, &operation);
  // The binder is registered inside Load itself, before any frame runs. Of the two configured body
  // items only Photo counts.
  EXPECT_EQ(source->GetRegisteredBinderCount(), 1) << "the unknown body type is skipped";
  EXPECT_NE(m_layer->GetBinder(kPhotos, CObjectId("Photo")), nullptr);
  Finish(operation, source);
  EXPECT_EQ(operation.results, std::vector<std::string>{"PROCEED"});
  // The size handed over is that of the saved data, 11 bytes here, and not the 64 bytes configured
  // as the maximum.
  EXPECT_EQ(operation.received, std::vector<std::string>{"PhotoA:pixels of A"});
  EXPECT_EQ(source->GetRegisteredBinderCount(), 0);
  EXPECT_EQ(m_layer->GetBinder(kPhotos, CObjectId("Photo")), nullptr);

  // Text bodies are loaded but give no raw buffer.
  source = Source("String", "32");
  RecordingOperation text;
  // The item is used again but still belongs to the first operation. Putting it into this one's
  // map too would destroy it twice.
  source->Load(CObjectId("SavedPhotos"), item, &text);
  Finish(text, source);
  EXPECT_EQ(text.results, std::vector<std::string>{"PROCEED"});
  EXPECT_TRUE(text.received.empty());
  EXPECT_EQ(m_layer->GetBinder(kPhotos, CObjectId("Photo")), nullptr);
}

TEST_F(SaveSourceTest, ARefusedBufferSkipsItsItemAndNothingLeftStops) {
  SaveAs("PhotoA", 'A', "pixels");
  for (const char* type : {"RawBuffer", "String", "WString"}) {
    // The size is the largest 64-bit value. Adding even one byte to it wraps around to 0, so each
    // type must refuse it and not end up with a buffer that is too small.
    SaveContentSource* source = Source(type, "18446744073709551615");
    RecordingOperation operation;
    // Lives on the stack, so it is deliberately not entered in the operation's items.
    PictureContent item("PhotoA");
    source->Load(CObjectId("SavedPhotos"), &item, &operation);
    // The result is there without a single frame: with no binder left to fill, no flow is started
    // and the source is free again at once.
    EXPECT_EQ(operation.results, std::vector<std::string>{"STOP"}) << type;
    EXPECT_FALSE(source->IsBusy()) << type;
    EXPECT_FALSE(m_layer->IsFlowRunning()) << type;
    EXPECT_EQ(m_layer->GetBinder(kPhotos, CObjectId("Photo")), nullptr) << type;
  }
}

TEST_F(SaveSourceTest, EndsOfFlowsGiveTheirWords) {
  struct Case {
    SaveSystem::EResult result;
    bool lost;
    const char* word;
  } cases[] = {
      {SaveSystem::SUCCESS, false, "PROCEED"}, {SaveSystem::DELETED, false, "DELETED"},
      {SaveSystem::CANCELLED, false, "STOP"},  {SaveSystem::ABORTED, false, "STOP"},
      {SaveSystem::FAILED, false, "STOP"},     {SaveSystem::SUCCESS, true, "SOURCE_INVALID"},
  };
  // The loss of the device outranks the flow's own end: a SUCCESS with the flag set gives
  // SOURCE_INVALID, and without it PROCEED.
  for (const Case& c : cases) EXPECT_EQ(Word(SaveContentSource::ResultWord(c.result, c.lost)), c.word) << c.result;

  SaveAs("PhotoA", 'A', "pixels");
  SaveContentSource* source = Source();
  // A key the source does not hold stops at once.
  RecordingOperation unknown;
  source->CountAndCreate(CObjectId("Nowhere"), &unknown);
  EXPECT_EQ(unknown.results, std::vector<std::string>{"STOP"});
  EXPECT_FALSE(source->IsBusy());
  EXPECT_FALSE(m_layer->IsFlowRunning());

  // A refresh while the enumeration runs cancels it: STOP.
  RecordingOperation cancelled;
  ContentSource::ItemList items;
  source->Populate(CObjectId("SavedPhotos"), items, &cancelled);
  // Asked for before the first frame, while the enumeration is under way. The save source answers
  // a refresh with STOP, whereas the disc source ends its shortened listing with PROCEED.
  source->RequestRefresh();
  Finish(cancelled, source);
  EXPECT_EQ(cancelled.results, std::vector<std::string>{"STOP"});

  // The device goes away during a delete: the listener hears it, the operation is aborted.
  RecordingOperation lost;
  RecordingOperation listener;
  lost.m_pAbortListener = &listener;
  PictureContent item("PhotoA");
  source->RunCustom(CObjectId("SavedPhotos"), &item, &lost);
  // Reports the loss by calling the source directly while the delete is in progress. The flow
  // itself goes on to its end, so the final word comes from the remembered loss and not from the
  // flow's result.
  source->OnCoreOperationEnd(SaveSystem::NO_DEVICE);
  Finish(lost, source);
  EXPECT_EQ(lost.results, std::vector<std::string>{"SOURCE_INVALID"});
  EXPECT_EQ(lost.m_bAborted.load(), 1);
  EXPECT_EQ(listener.lost.load(), 1);
  // The delete ran: nothing is left to count.
  RecordingOperation counted;
  source->CountAndCreate(CObjectId("SavedPhotos"), &counted);
  Finish(counted, source);
  EXPECT_TRUE(counted.items.empty());
  // Other ends, or no operation, change nothing.
  source->OnCoreOperationEnd(SaveSystem::NO_DEVICE);
  EXPECT_EQ(listener.lost.load(), 1);
}

}  // namespace contentbrowsertest

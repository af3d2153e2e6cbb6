// The graphic resource manager: resource lists, the choice of descriptions, component parameters,
// file placeholders, resource ids, construction with dependencies, races on one id, tear-down and
// the creation work on the resource worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "gamelibs/resources/CreateResourceWork.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/WorkingThread.h"
#include "gamelibs/tests/PoolTestSupport.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"

namespace {

using ResourceManagement::CreateResourceWork;
using ResourceManagement::FileDescriptor;
using ResourceManagement::GraphicResourceManagerBase;
using ResourceManagement::Resource;
using ResourceManagement::ResourceDescription;
using ResourceManagement::ResourceFiles;
using ResourceManagement::ResourceParam;
using ResourceManagement::ResourceWorkParams;

// Runs a resource manager on a small XML list and follows requests from a type and its parameters
// to a built, listed and finally released resource. The parameters select a description; that
// gives the file paths, the dependencies and the command whose constructor does the building. The
// result is listed under an id, while files are held through handles in a pool whose used count
// shows leaks. Creating a resource gives the caller a reference that must be released. Several
// tests fetch descriptions by index, so the order of the entries in this list matters.
const char* const kList = R"(<Resources MaxFilesNumber="16">
  <Resource Type="Rider" Params="TeamId" CommandId="LoadFiles"/>
  <Resource Type="Rider" Params=" TeamId , RiderId "/>
  <Resource Type="Crowd"/>
  <Resource Type="Texture" Params="TextureName">
    <File Path="Data/Graphic/[TextureName].dds" Label="Tex"/>
  </Resource>
  <Resource Type="Track" Params="TrackName" CommandId="LoadFiles">
    <File Path="Data/Tracks/[TrackName]/[TrackName].bin" Label="ScnFile0"/>
    <File Path="Data/Tracks/[TrackName]/Extra.bin" Label="Extra"><Attribute Name="Transfer" Value="FALSE"/></File>
    <Resource Type="Texture" Params=" TextureName = [TrackName] , Unused, Wet=0 "/>
    <Attribute Name="Cache" Value="1"/>
  </Resource>
  <Resource Type="Clone" CommandId="LoadFilesAndClone">
    <File Path="Data/a.bin" Label="Source"/>
    <File Path="Data/none.xyz" Label="Cloned"/>
  </Resource>
  <Resource Type="Broken" CommandId="LoadFiles"><File Path="Data/missing.bin" Label="X"/></Resource>
</Resources>)";

// Gives each test a fresh folder, engine and manager, with the list already read. Files that a
// test needs beyond the list are written by the test before it asks for a resource.
class ManagerTest : public pooltest::PoolFolderTest {
 public:
  void SetUp() override {
    PoolFolderTest::SetUp();
    // A fatal failure here makes gtest skip the test body, so the tests may count on an
    // initialised manager.
    ASSERT_TRUE(MakeImage("Data/List.xml", kList));
    ASSERT_TRUE(m_manager.Init("Data/List.xml", &m_engine));
  }
  static ResourceParam Param(std::initializer_list<std::pair<const char*, const char*>> attributes) {
    ResourceParam param;
    for (const auto& a : attributes) param.SetAttribute(CObjectId(a.first), a.second);
    return param;
  }
  const ResourceDescription* Description(const char* type, const ResourceParam* param) {
    return m_manager.FindDescription(CObjectId(type), param);
  }

  // Declared before the manager, which receives its address in Init, so the engine is destroyed
  // after it.
  KIV::CEngine m_engine;
  GraphicResourceManagerBase m_manager;
};

// A description qualifies only if each parameter it names is given with a non-empty value; among
// those that qualify, the one naming more wins. TeamId with RiderId therefore picks entry 1, and
// TeamId alone picks entry 0.
TEST_F(ManagerTest, TheDescriptionThatNeedsMostOfTheGivenParametersWins) {
  const ResourceDescription* teamOnly = m_manager.GetDescriptionAt(0);
  const ResourceDescription* teamAndRider = m_manager.GetDescriptionAt(1);
  ResourceParam both = Param({{"TeamId", "3"}, {"RiderId", "12"}});
  ResourceParam team = Param({{"TeamId", "3"}});
  ResourceParam emptyRider = Param({{"TeamId", "3"}, {"RiderId", ""}});
  EXPECT_EQ(Description("Rider", &both), teamAndRider);
  EXPECT_EQ(Description("Rider", &team), teamOnly);
  EXPECT_EQ(Description("Rider", &emptyRider), teamOnly) << "an empty text does not count";
  ResourceParam none;
  // Both Rider entries need TeamId, so nothing qualifies. Crowd needs no parameter and is found
  // even with a null set.
  EXPECT_EQ(Description("Rider", &none), nullptr);
  EXPECT_EQ(Description("Rider", nullptr), nullptr);
  EXPECT_NE(Description("Crowd", nullptr), nullptr);
  EXPECT_EQ(Description("Nothing", &both), nullptr);
}

// The component's text in the list holds three forms. "TextureName = [TrackName]" becomes a pair
// of names whose value is looked up later, "Wet=0" keeps its literal text, and a word without '='
// is dropped. Blanks around names and values are trimmed.
TEST_F(ManagerTest, ComponentParametersAreIdValuesTextValuesOrIgnored) {
  const ResourceDescription* track = m_manager.GetDescriptionAt(4);
  ASSERT_EQ(track->components.size(), 1u);
  const ResourceDescription::Component& component = track->components[0];
  EXPECT_EQ(component.typeId, CObjectId("Texture"));
  ASSERT_EQ(component.idParams.size(), 1u);
  EXPECT_EQ(component.idParams[0].first, CObjectId("TextureName"));
  EXPECT_EQ(component.idParams[0].second, CObjectId("TrackName"));
  ASSERT_EQ(component.textParams.size(), 1u) << "\"Unused\" has no '='";
  EXPECT_EQ(component.textParams[0].first, CObjectId("Wet"));
  EXPECT_STREQ(component.textParams[0].second.c_str(), "0");
  EXPECT_STREQ(track->GetAttribute(CObjectId("Cache")).c_str(), "1");
  // An attribute that was never given reads as an empty text, so callers need no null check.
  EXPECT_STREQ(track->GetAttribute(CObjectId("Other")).c_str(), "");
  EXPECT_STREQ(track->files[0].path.c_str(), "Data\\Tracks\\[TrackName]\\[TrackName].bin") << "standard path form";

  ResourceParam derived;
  // The 0 is the component's index. TextureName takes the track's value "Hill", while Wet is
  // copied as it stands.
  GraphicResourceManagerBase::DeriveComponentParam(*track, 0, Param({{"TrackName", "Hill"}}), derived);
  EXPECT_STREQ(derived.GetAttribute(CObjectId("TextureName")).c_str(), "Hill");
  EXPECT_STREQ(derived.GetAttribute(CObjectId("Wet")).c_str(), "0");
}

TEST_F(ManagerTest, PlaceholdersAreFilledInOnePassAndUnfilledFilesLeftOut) {
  const ResourceDescription* track = m_manager.GetDescriptionAt(4);
  ResourceFiles files = m_manager.ResolveFiles(track, Param({{"TrackName", "x"}}));
  ASSERT_EQ(files.Count(), 2);
  EXPECT_STREQ(files[0].path.c_str(), "Data\\Tracks\\x\\x.bin");
  // An empty value counts as missing. Both paths contain [TrackName], so neither file remains.
  EXPECT_EQ(m_manager.ResolveFiles(track, Param({{"TrackName", ""}})).Count(), 0);
  EXPECT_EQ(m_manager.ResolveFiles(track, ResourceParam()).Count(), 0);

  // A value holding brackets is used as it is, never searched again.
  files = m_manager.ResolveFiles(track, Param({{"TrackName", "[TrackName]"}}));
  EXPECT_STREQ(files[0].path.c_str(), "Data\\Tracks\\[TrackName]\\[TrackName].bin");
  files = m_manager.ResolveFiles(track, Param({{"TrackName", "a[b"}}));
  EXPECT_STREQ(files[0].path.c_str(), "Data\\Tracks\\a[b\\a[b.bin");

  // Paths by label: the first with it, "" without.
  FileDescriptor notes;
  notes.path = "Data\\Tracks\\x\\Notes.xml";
  notes.label = CObjectId("CodriverPacenotesList");
  // The files were returned by value, so adding to them leaves the manager's own description
  // unchanged.
  files.Add(notes);
  notes.path = "Second.xml";
  files.Add(notes);
  EXPECT_STREQ(files.GetPath("CodriverPacenotesList"), "Data\\Tracks\\x\\Notes.xml");
  EXPECT_STREQ(files.GetPath("SfxReverbPreset"), "");

  ResourceDescription unterminated;
  FileDescriptor file;
  // The bracket is never closed, so no value can fill it and the file is left out although
  // TrackName is given.
  file.path = "Data\\[TrackName.bin";
  unterminated.files.Add(file);
  EXPECT_EQ(m_manager.ResolveFiles(&unterminated, Param({{"TrackName", "x"}})).Count(), 0);
  EXPECT_EQ(m_manager.ResolveFiles(nullptr, ResourceParam()).Count(), 0);
}

TEST_F(ManagerTest, ResourceIdsFollowTheTypeAndTheRequiredValues) {
  const CObjectId rider = CObjectId("Rider");
  ResourceParam param = Param({{"RiderId", "12"}, {"TeamId", "3"}, {"Other", "x"}});
  // Values follow the order in the description, TeamId before RiderId, not the order in which they
  // were set. "Other" is not named there and adds nothing.
  EXPECT_EQ(m_manager.MakeResourceId(rider, &param, 0), CObjectId("Rider_3_12"));
  EXPECT_EQ(m_manager.MakeResourceId(rider, &param, 5), CObjectId("Rider_3_12")) << "the index is not used";
  EXPECT_EQ(m_manager.MakeResourceId(CObjectId("Crowd"), nullptr, 0), CObjectId("Crowd"));
  // The index enters the id only for a type without parameters, and 0 adds no suffix.
  EXPECT_EQ(m_manager.MakeResourceId(CObjectId("Crowd"), nullptr, 2), CObjectId("Crowd_2"));
  ResourceParam none;
  // No Rider description fits an empty set, so there is no id to make.
  EXPECT_EQ(m_manager.MakeResourceId(rider, &none, 0), CObjectId());

  // Values holding "_" cannot run into each other.
  ResourceParam a = Param({{"TeamId", "3_1"}, {"RiderId", "2"}});
  ResourceParam b = Param({{"TeamId", "3"}, {"RiderId", "1_2"}});
  // Joined plainly, both sets would read "Rider_3_1_2" and two different riders would share one
  // resource.
  EXPECT_NE(m_manager.MakeResourceId(rider, &a, 0), m_manager.MakeResourceId(rider, &b, 0));
  // Long values are hashed whole.
  const std::string longA(1500, 'a');
  std::string longB = longA;
  longB.back() = 'b';
  ResourceParam la = Param({{"TeamId", longA.substr(0, 256).c_str()}, {"RiderId", longA.substr(0, 250).c_str()}});
  ResourceParam lb = Param({{"TeamId", longA.substr(0, 256).c_str()}, {"RiderId", (longA.substr(0, 249) + "b").c_str()}});
  // The two texts differ only in their last character, after 6 + 256 + 1 + 250 = 513 in all, so
  // cutting them at 512 would make the ids equal.
  EXPECT_NE(m_manager.MakeResourceId(rider, &la, 0), m_manager.MakeResourceId(rider, &lb, 0));

  // Components add their own names, in order.
  ResourceParam withComponent = Param({{"TeamId", "3"}});
  withComponent.AddComponent(CObjectId("Texture"), Param({{"TextureName", "Mud"}}), CObjectId());
  // With TeamId alone the shorter Rider description applies, giving "Rider_3"; the component then
  // adds its type and its own value.
  EXPECT_EQ(m_manager.MakeResourceId(rider, &withComponent, 0), CObjectId("Rider_3_Texture_Mud"));
}

TEST_F(ManagerTest, InitReadsTheListOnce) {
  const int count = m_manager.GetDescriptionCount();
  // The file is replaced by a list with a single entry, so a second read would show in the count.
  ASSERT_TRUE(MakeImage("Data/List.xml", "<Resources><Resource Type=\"Only\"/></Resources>"));
  EXPECT_TRUE(m_manager.Init("Data/List.xml", &m_engine));
  EXPECT_EQ(m_manager.GetDescriptionCount(), count);
  GraphicResourceManagerBase other;
  // A failed Init reports false and leaves the manager uninitialised.
  EXPECT_FALSE(other.Init("Data/Missing.xml", &m_engine));
  EXPECT_FALSE(other.IsInitialised());
}

TEST_F(ManagerTest, LoadFilesSucceedsWithNoFilesOrOneThatLoads) {
  Resource* crowd = m_manager.CreateResourceOfType(CObjectId("c"), CObjectId("Crowd"), ResourceParam());
  ASSERT_NE(crowd, nullptr) << "no files";
  // This gives back only the caller's reference; the manager's list still holds the resource.
  crowd->Release();
  EXPECT_EQ(m_manager.CreateResourceOfType(CObjectId("b"), CObjectId("Broken"), ResourceParam()), nullptr);
  EXPECT_EQ(m_manager.FindCreatedResource(CObjectId("b")), nullptr) << "a failed build is not listed";
  // A failed build must also return the handles it took on the way, or the pool would slowly fill
  // up.
  EXPECT_EQ(m_manager.GetPool().GetUsedCount(), 0);
}

// TrackName "Hill" fills both file paths and, through the component, asks for a texture with
// TextureName "Hill". That is why three files are prepared, two for the track and one for its
// dependency.
TEST_F(ManagerTest, ATrackBuildsItsFilesAndItsTextureDependency) {
  WriteArchive("Data/Tracks/Hill/Hill.bin", {"Ground"});
  WriteArchive("Data/Tracks/Hill/Extra.bin", {"Sky"}, false, "Extra");
  WriteTexture("Data/Graphic/Hill.dds");
  ResourceParam param = Param({{"TrackName", "Hill"}});
  Resource* track = m_manager.CreateResourceOfType(CObjectId("track"), CObjectId("Track"), param);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->GetEntryCount(), 2);
  // Transfer defaults to 1; only the attribute on the second file turns it off.
  EXPECT_EQ(track->GetEntryAt(0).transfer, 1);
  EXPECT_EQ(track->GetEntryAt(1).transfer, 0) << "\"Transfer\" false in any case";
  ASSERT_EQ(track->GetDependencyCount(), 1);
  Resource* texture = track->GetDependencyAt(0);
  EXPECT_EQ(texture->GetId(), CObjectId("Texture_Hill"));
  ASSERT_NE(texture->FindPackByLabel(CObjectId("Tex")), nullptr);
  // The dependency is listed under its own id beside the track, which makes two.
  EXPECT_EQ(m_manager.GetCreatedCount(), 2);

  // Asked again: the listed resource.
  Resource* again = m_manager.CreateResourceOfType(CObjectId("track"), CObjectId("Track"), param);
  EXPECT_EQ(again, track);
  // The second request returned the same object with one more reference, which has to be given
  // back separately.
  again->Release();

  // Tear-down waits for the callers' references, then takes the dependency with it.
  EXPECT_TRUE(m_manager.ReleaseResource(CObjectId("track")));
  EXPECT_EQ(m_manager.GetCreatedCount(), 2) << "still held by the test";
  track->Release();
  EXPECT_TRUE(m_manager.ReleaseResource(CObjectId("track")));
  // Nothing but the track was using the texture, so one release empties the list.
  EXPECT_EQ(m_manager.GetCreatedCount(), 0);
  EXPECT_EQ(m_manager.GetPool().GetUsedCount(), 0) << "every handle went back";
  EXPECT_FALSE(m_manager.ReleaseResource(CObjectId("track")));
}

// The program's end takes every resource, even one a holder still keeps: the holder is left an
// empty resource, the pool empties, and each kind's release function runs.
TEST_F(ManagerTest, AtTheEndEveryResourceLetsGoOfItsFilesThroughItsReleaseFunction) {
  // A static can be used in the lambda below without capturing it, which keeps the lambda
  // convertible to a function pointer. It is initialised once per program, so it is set to 0 again
  // for repeated runs.
  static int releases = 0;
  releases = 0;
  auto build = [](GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                  const ResourceParam& param) { return GraphicResourceManagerBase::LoadFiles(manager, resource, files, param); };
  auto release = [](GraphicResourceManagerBase*, Resource* resource) {
    // The release function has to run before the pool handles go, or it would find nothing left to
    // clean up.
    EXPECT_NE(resource->FindPackByLabel(CObjectId("X")), nullptr) << "its files are still there";
    ++releases;
  };
  ASSERT_TRUE(MakeImage("Data/End.xml", R"(<Resources MaxFilesNumber="16">
  <Resource Type="Kept" CommandId="Kept"><File Path="Data/Kept.bin" Label="X"/></Resource></Resources>)"));
  GraphicResourceManagerBase other;
  ASSERT_TRUE(other.Init("Data/End.xml", &m_engine));
  // The unary plus turns each lambda into a plain function pointer.
  ASSERT_TRUE(other.RegisterConstructor<Resource>(CObjectId("Kept"), +build, +release));
  WriteArchive("Data/Kept.bin", {"Paint"});
  WriteArchive("Data/Tracks/Hill/Hill.bin", {"Ground"});
  WriteTexture("Data/Graphic/Hill.dds");
  Resource* track = m_manager.CreateResourceOfType(CObjectId("track"), CObjectId("Track"), Param({{"TrackName", "Hill"}}));
  ASSERT_NE(track, nullptr);
  Resource* kept = other.CreateResourceOfType(CObjectId("kept"), CObjectId("Kept"), ResourceParam());
  ASSERT_NE(kept, nullptr);

  EXPECT_EQ(m_manager.ReleaseAllResources(), 2) << "the track and its texture";
  EXPECT_EQ(m_manager.GetCreatedCount(), 0);
  EXPECT_EQ(m_manager.GetPool().GetUsedCount(), 0);
  // The files are taken away at once, but the resource object itself survives as long as somebody
  // holds a reference.
  EXPECT_EQ(track->GetEntryCount(), 0) << "the holder keeps an empty resource";
  // The link to the texture stays in the object, unlike its file entries.
  EXPECT_EQ(track->GetDependencyCount(), 1);
  track->Release();

  EXPECT_EQ(other.ReleaseAllResources(), 1);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(other.GetPool().GetUsedCount(), 0);
  // The release function ran when the files were taken, so dropping the last reference must not
  // run it a second time.
  kept->Release();
  EXPECT_EQ(other.ReleaseAllResources(), 0) << "nothing twice";
  EXPECT_EQ(releases, 1);
}

// The file for "Cloned" is never written; that entry is filled by copying the first file's
// content. Only the copy is transferred, and the pool knows it by the resource's own id.
TEST_F(ManagerTest, LoadFilesAndCloneListsTheCloneUnderTheResource) {
  WriteArchive("Data/a.bin", {"T"});
  Resource* clone = m_manager.CreateResourceOfType(CObjectId("clone"), CObjectId("Clone"), ResourceParam());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetEntryAt(0).transfer, 0);
  KIV::CResourcePack* cloned = clone->FindPackByLabel(CObjectId("Cloned"));
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(clone->GetEntryAt(1).transfer, 1);
  KIV::CResourcePack* source = clone->FindPackByLabel(CObjectId("Source"));
  // Different object addresses show that the copy does not share its objects with the source.
  EXPECT_NE(cloned->GetObjects().GetAt(0), source->GetObjects().GetAt(0)) << "a copy";
  EXPECT_EQ(m_manager.GetPool().FindHandle(CObjectId("clone")), clone->GetEntryHandle(1));
  clone->Release();
}

// A constructor that builds the same id again while the first build runs: the first listing wins.
std::atomic<int> g_raceBuilds{0};
// Plays two builds that overlap, without needing a second thread. On its first call it creates the
// same id through the Crowd entry of the list, which does not name this constructor, so the
// nesting stops after one level. The inner resource is listed by the time the outer build returns.
bool RacingConstructor(GraphicResourceManagerBase* manager, Resource*, const ResourceFiles&, const ResourceParam& param) {
  if (g_raceBuilds.fetch_add(1) == 0) {
    Resource* inner = manager->CreateResource(CObjectId("same"), manager->FindDescription(CObjectId("Crowd"), nullptr), param);
    if (inner != nullptr) inner->Release();
  }
  return true;
}

TEST_F(ManagerTest, TwoBuildsOfOneIdListItOnce) {
  ASSERT_TRUE(m_manager.RegisterConstructor(CObjectId("Race"), &RacingConstructor));
  EXPECT_FALSE(m_manager.RegisterConstructor(CObjectId("Race"), &RacingConstructor)) << "the first stays";
  // A local description carries the racing command, so the Crowd entry in the list, used by the
  // inner build, stays as it was.
  ResourceDescription description(CObjectId("Crowd"));
  description.commandId = CObjectId("Race");
  Resource* outer = m_manager.CreateResource(CObjectId("same"), &description, ResourceParam());
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(g_raceBuilds.load(), 1) << "the inner build listed the id first";
  EXPECT_EQ(m_manager.GetCreatedCount(), 1);
  // The outer build finds the id taken, gives up its own resource and returns the listed one, so
  // both callers share one object.
  EXPECT_EQ(m_manager.FindCreatedResource(CObjectId("same")), outer) << "the caller gets the listed one";
  outer->Release();
}

TEST_F(ManagerTest, TheCreationWorkRunsOnTheWorkerAndReportsAtTheSyncPoint) {
  WriteTexture("Data/Graphic/Default.dds");
  KIV::CThreadManager threads;
  WorkingThread worker;
  ASSERT_TRUE(worker.Start(&threads));
  // Counts its calls as well as keeping the result, so an early or a repeated report would show.
  struct Completion : WorkingThread::ResultFunctor {
    void operator()(unsigned int, WorkingThread::eWorkResult result, const unsigned int*) override {
      outcome = result;
      ++calls;
    }
    WorkingThread::eWorkResult outcome = WorkingThread::eWorkPending;
    int calls = 0;
  } completion;
  ResourceWorkParams params;
  params.typeId = CObjectId("Texture");
  params.param = Param({{"TextureName", "Default"}});
  params.resourceId = m_manager.MakeResourceId(params.typeId, &params.param, 0);
  // The work gets only the functor's address, so `completion` has to live until the
  // synchronisation point has run.
  ASSERT_NE(worker.AddWork(ResourceManagement::kCreateResourceWorkId, &m_manager, params, 0, &completion), -1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits until the queue is empty, the worker is idle and the resource is listed. A failed build
  // never lists anything, so the 20 s limit turns it into a failed check instead of an endless
  // wait.
  while ((worker.GetQueuedCount() > 0 || worker.IsBusy() || m_manager.GetCreatedCount() == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(completion.calls, 0) << "nothing before the synchronisation point";
  // The report is delivered during this call, made by the test's own thread, not at the moment the
  // worker finishes.
  threads.RunSyncPoint();
  EXPECT_EQ(completion.calls, 1);
  EXPECT_EQ(completion.outcome, WorkingThread::eWorkSucceeded);
  Resource* texture = m_manager.FindCreatedResource(CObjectId("Texture_Default"));
  ASSERT_NE(texture, nullptr);
  EXPECT_STREQ(m_manager.GetPool().GetFirstTexture(texture->GetEntryHandle(0))->GetName(), "Default");

  // The synchronous path of the same work, for a texture that does not exist.
  CreateResourceWork work(0);
  params.param = Param({{"TextureName", "Nowhere"}});
  params.resourceId = CObjectId("Texture_Nowhere");
  // Parameters and owner are both set before Run, which here does the work directly on this
  // thread, without a queue.
  work.Init(params);
  work.SetOwner(&m_manager);
  EXPECT_FALSE(work.Run());
  // A failed creation returns false and leaves no entry under the id, so the id stays free.
  EXPECT_EQ(m_manager.FindCreatedResource(CObjectId("Texture_Nowhere")), nullptr);
}

}  // namespace

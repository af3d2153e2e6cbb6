// The menu preload's contexts and the 3D resources module's own state: the records it publishes,
// the race flow's calls with no race set-up, and the helpers of its resource loading.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gamelibs/loading/CustomParams.h"
#include "gamelibs/loading/DefaultMenuResourcesPreload.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/render/ImageSave.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/RenderTargets.h"
#include "kiv/render/World.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/Base3dWorld.h"
#include "gamelibs/resources/SetManager.h"
#include "os/PerformanceCounter.h"

namespace {

using MenuPreload::PreloadKind;

// Drives the menu preload and the 3D resources module and compares what they tell their
// surroundings with the calls expected. In the preload tests a context goes through
// DefaultMenuResourcesPreload to the installed recorder as one call per resource kind, and the
// recorded order is the result. The module tests work on process-wide state: the metadata
// registry, the set manager's groups, the render list access and the shared render targets. A test
// that replaces a render list access or a target therefore puts the former one back. Where the
// effect of the module's destruction is checked, the module lives in an inner block and the checks
// follow it.
class RecordingPreloader : public MenuPreload::IMoviePreloaderAccess {
 public:
  bool Preload(PreloadKind kind, const CObjectId& context) override {
    // Recorded before the answer is decided, so a refused kind still appears in the list of loads.
    calls.emplace_back("load", kind, context);
    return kind != refused;
  }
  // The kind to turn down. The count serves as "none": no kind in the expected lists equals it, so
  // Preload returns true until a test sets a real kind here.
  PreloadKind refused = MenuPreload::kPreloadKindCount;
  void Unload(PreloadKind kind, const CObjectId& context) override { calls.emplace_back("unload", kind, context); }
  struct Call {
    // emplace_back builds the entry with parentheses, which needs a constructor before C++20; a
    // plain aggregate would not compile there.
    Call(std::string w, PreloadKind k, CObjectId c) : what(std::move(w)), kind(k), context(c) {}
    std::string what;
    PreloadKind kind;
    CObjectId context;
  };
  std::vector<Call> calls;
  // Filters by "load" or "unload" and keeps the order of the calls. The context is dropped, so a
  // test that cares about it reads calls directly.
  std::vector<PreloadKind> Kinds(const char* what) const {
    std::vector<PreloadKind> out;
    for (const Call& c : calls) {
      if (c.what == what) out.push_back(c.kind);
    }
    return out;
  }
};

class MenuPreloadTest : public ::testing::Test {
 protected:
  void SetUp() override { MenuPreload::SetMoviePreloaderAccess(&preloader); }
  // Runs before the fixture's members are destroyed, also after a failed ASSERT, so the global
  // access does not outlive the recorder it points to.
  void TearDown() override { MenuPreload::SetMoviePreloaderAccess(nullptr); }
  RecordingPreloader preloader;
  DefaultMenuResourcesPreload preload;
  const CObjectId common{"CONTEXT_COMMON"};
  const CObjectId menu{"CONTEXT_MENU"};
  const CObjectId race{"CONTEXT_RACE"};
};

TEST_F(MenuPreloadTest, AContextIsLoadedOnceInKindOrderAndReleasedInThePreloadersOrder) {
  KIV::CGrowableArray<CObjectId> list;
  list.PushBack(common);
  list.PushBack(menu);
  list.PushBack(common);  // repeated: loaded once
  // With false the work is complete on return: no worker is set here, and the results are read at
  // once.
  ASSERT_TRUE(preload.PreloadSets(list, false));
  EXPECT_EQ(preload.GetPreloadedCount(), 2);
  EXPECT_TRUE(preload.IsPreloaded(common));
  EXPECT_TRUE(preload.IsPreloaded(menu));
  const std::vector<PreloadKind> order = {MenuPreload::kPreloadFiles, MenuPreload::kPreloadFonts,
                                          MenuPreload::kPreloadTextures, MenuPreload::kPreloadPages,
                                          MenuPreload::kPreloadTexts};
  // One context is loaded whole before the next begins: files, fonts, textures, pages, texts, and
  // then the same five again. Loading kind by kind over both contexts would give files, files,
  // fonts, fonts and fail.
  std::vector<PreloadKind> twice = order;
  twice.insert(twice.end(), order.begin(), order.end());
  EXPECT_EQ(preloader.Kinds("load"), twice);
  // A second preload of a listed context loads nothing.
  ASSERT_TRUE(preload.PreloadSet(menu, false));
  // Still two contexts times five kinds; a repeated load of the menu context would make it 15.
  EXPECT_EQ(preloader.calls.size(), 10u);

  preloader.calls.clear();
  EXPECT_TRUE(preload.UnloadSets(common));
  // Not the reverse of the load order: files go first and texts last in both, but pages are
  // released before textures and textures before fonts.
  EXPECT_EQ(preloader.Kinds("unload"),
            (std::vector<PreloadKind>{MenuPreload::kPreloadFiles, MenuPreload::kPreloadPages,
                                      MenuPreload::kPreloadTextures, MenuPreload::kPreloadFonts,
                                      MenuPreload::kPreloadTexts}));
  for (const auto& call : preloader.calls) EXPECT_EQ(call.context, common);
  EXPECT_FALSE(preload.IsPreloaded(common));
  EXPECT_TRUE(preload.IsPreloaded(menu));
  // Released twice, or never preloaded: true, and nothing changes.
  preloader.calls.clear();
  EXPECT_TRUE(preload.UnloadSets(common));
  EXPECT_TRUE(preload.UnloadSets(race));
  EXPECT_TRUE(preloader.calls.empty());
  // Only the menu context is left; the two releases without effect must not lower the count to 0
  // or below.
  EXPECT_EQ(preload.GetPreloadedCount(), 1);
}

TEST_F(MenuPreloadTest, OnlyTheEnabledKindsAreLoadedAndReleased) {
  preload.SetFontsEnabled(false);
  preload.SetTextsEnabled(false);
  ASSERT_TRUE(preload.PreloadSet(race, false));
  // A disabled kind leaves a gap and does not move the others: the full orders without fonts and
  // texts are files, textures, pages for loading and files, pages, textures for the release.
  EXPECT_EQ(preloader.Kinds("load"), (std::vector<PreloadKind>{MenuPreload::kPreloadFiles, MenuPreload::kPreloadTextures,
                                                              MenuPreload::kPreloadPages}));
  preload.UnloadSets(race);
  EXPECT_EQ(preloader.Kinds("unload"), (std::vector<PreloadKind>{MenuPreload::kPreloadFiles, MenuPreload::kPreloadPages,
                                                                MenuPreload::kPreloadTextures}));
}

TEST_F(MenuPreloadTest, AnAsynchronousPreloadRunsOnTheWorkerAndIsBusyUntilItsCompletion) {
  KIV::CEngine engine;
  // Declared after the engine and so destroyed before it, since the worker is started on the
  // engine's thread manager.
  WorkingThread worker;
  ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
  preload.SetWorker(&worker);
  KIV::CGrowableArray<CObjectId> list;
  list.PushBack(common);
  list.PushBack(menu);
  ASSERT_TRUE(preload.PreloadSets(list, true));
  // Not a race with a fast worker: busy ends with the completion, and that is delivered by
  // RunSyncPoint, which this thread has not called yet.
  EXPECT_TRUE(preload.IsBusy());
  const KIV::uint64 start = os::MonotonicMilliseconds();
  // The limit of 20000 ms turns a completion that never comes into a failed check below instead of
  // a hanging test.
  while (preload.IsBusy() && os::MonotonicMilliseconds() - start < 20000) {
    engine.GetThreadManager()->RunSyncPoint();  // the completion comes through the sync point
    os::SleepMilliseconds(1);
  }
  EXPECT_FALSE(preload.IsBusy());
  EXPECT_EQ(preload.GetPreloadedCount(), 2);
  // The recorder has no lock, so the waiting loop asks only IsBusy and does not look at the calls
  // while the worker adds them.
  EXPECT_EQ(preloader.calls.size(), 10u);
}

TEST_F(MenuPreloadTest, AContextWhoseLoadIsLetGoUndoneIsNotCountedAndIsLoadedAgainWhenAskedAgain) {
  preloader.refused = MenuPreload::kPreloadTextures;  // the player stopped before the textures came
  // A refused kind does not make the call fail. Whether the context was really loaded is told by
  // IsPreloaded and the count, not by this result.
  ASSERT_TRUE(preload.PreloadSet(menu, false));
  EXPECT_FALSE(preload.IsPreloaded(menu));
  EXPECT_EQ(preload.GetPreloadedCount(), 0);
  preloader.calls.clear();
  EXPECT_TRUE(preload.UnloadSets(menu));
  EXPECT_TRUE(preloader.calls.empty()) << "nothing counted, nothing released";
  preloader.refused = MenuPreload::kPreloadKindCount;
  ASSERT_TRUE(preload.PreloadSet(menu, false));
  EXPECT_TRUE(preload.IsPreloaded(menu));
  // The list was cleared after the refused attempt, so these five are from the second one: it
  // starts again at the files and does not resume at the textures.
  EXPECT_EQ(preloader.Kinds("load").size(), 5u) << "asked again, the context is loaded whole";
}

TEST_F(MenuPreloadTest, WithNoPreloaderInstalledAContextStillCountsAsPreloaded) {
  // Takes out the recorder that SetUp installed. With no access there is nobody to refuse a kind,
  // so the context counts.
  MenuPreload::SetMoviePreloaderAccess(nullptr);
  ASSERT_TRUE(preload.PreloadSet(common, false));
  EXPECT_TRUE(preload.IsPreloaded(common));
  EXPECT_FALSE(preload.IsBusy());
}

// ---- the 3D resources module -------------------------------------------------------------------

class RecordingCallback : public IResources3dCallback {
 public:
  // Each status is kept, so comparing the list with {0} checks the value and also that the
  // callback came exactly once.
  void OnResourcesDone(int status) override { statuses.push_back(status); }
  std::vector<int> statuses;
};

TEST(Resources3dModuleTest, TheMenuAndParcFermeRecordsArePublishedForTheModulesLife) {
  auto* registry = KIV::MetadataRegistry::GetInstance();
  {
    Resources3dModule module;
    const auto* riders = registry->GetEntry(Resources3dModule::kMenuRidersEntry);
    const auto* parc = registry->GetEntry(Resources3dModule::kParcFermeEntry);
    ASSERT_NE(riders, nullptr);
    ASSERT_NE(parc, nullptr);
    // The entry points at the module's own member and not at a copy, which is why it must leave
    // the registry together with the module.
    EXPECT_EQ(riders->m_pObject, &module.GetMenuRiders());
    EXPECT_EQ(parc->m_pObject, &module.GetParcFerme());
    // The race record is not published along with the other two; at this point no race has been
    // created.
    EXPECT_EQ(registry->GetEntry(Resources3dModule::kRaceDataEntry), nullptr);
    // The parc-fermé flow sizes the list to the podium: new records are empty.
    ASSERT_TRUE(module.GetParcFerme().Resize(3));
    // An ASSERT, because the next checks index element 2, which exists only when the list really
    // has three records.
    ASSERT_EQ(module.GetParcFerme().BikeAndRiderDatas.Count(), 3);
    EXPECT_TRUE(module.GetParcFerme().BikeAndRiderDatas[2].ParticipantIdHash.IsEmpty());
    EXPECT_TRUE(module.GetParcFerme().BikeAndRiderDatas[2].Nick.IsEmpty());
    ASSERT_TRUE(module.GetParcFerme().Resize(1));
    EXPECT_EQ(module.GetParcFerme().BikeAndRiderDatas.Count(), 1);
  }
  // Read after the module's destruction: an entry still listed would point into a dead object.
  EXPECT_EQ(registry->GetEntry(Resources3dModule::kMenuRidersEntry), nullptr);
  EXPECT_EQ(registry->GetEntry(Resources3dModule::kParcFermeEntry), nullptr);
}

TEST(Resources3dModuleTest, WithoutResourceSetsOrARaceSetUpTheRaceFlowPassesEveryStep) {
  Resources3dModule module;
  RecordingCallback load;
  EXPECT_FALSE(module.HasRaceResources());
  module.LoadRaceAsync(&load);
  // The status is there when LoadRaceAsync returns, so with nothing to load the callback is called
  // without waiting for a thread or a sync point.
  EXPECT_EQ(load.statuses, std::vector<int>{0});
  EXPECT_TRUE(module.HasRaceResources());
  module.CreateRaceData();  // no set-up from a game mode: no race is built
  EXPECT_EQ(module.GetRaceData(), nullptr);
  // All four queries answer true although the race data is null, so a flow that polls them goes on
  // instead of waiting for a race that is not built.
  EXPECT_TRUE(module.IsRaceReady());
  EXPECT_TRUE(module.IsFirstGroupDone());
  EXPECT_TRUE(module.IsSecondGroupDone());
  EXPECT_TRUE(module.IsIdle());
  // A recorder of its own keeps the unload's status apart from the one the load has already
  // reported.
  RecordingCallback unload;
  module.UnloadRaceAsync(&unload);
  EXPECT_EQ(unload.statuses, std::vector<int>{0});
  EXPECT_FALSE(module.HasRaceResources());
}

// The application's render list as the menu world joins and leaves it.
class RenderListRecorder : public Resources3d::IWorldRenderListAccess {
 public:
  void AddWorld(KIV::CWorld* world) override { told.push_back({"add", world}); }
  void RemoveWorld(KIV::CWorld* world) override { told.push_back({"remove", world}); }
  std::vector<std::pair<std::string, KIV::CWorld*>> told;
};

// In a real-time run the menus' world arrives and goes on the resource worker while the main thread
// may change it too: each change is whole, so every world the module took is let go once and leaves
// the render list as often as it joined.
TEST(Resources3dModuleTest, MenuWorldChangesFromTwoThreadsKeepEveryReferenceAndTheRenderListBalanced) {
  // RenderListRecorder appends without a lock, which two threads must not do; this one guards both
  // the append and the sum with its mutex.
  class CountingRenderList : public Resources3d::IWorldRenderListAccess {
   public:
    void AddWorld(KIV::CWorld* world) override { Count(world, 1); }
    void RemoveWorld(KIV::CWorld* world) override { Count(world, -1); }
    // Adds up +1 for each join and -1 for each leave of this world. Two joins and one leave give
    // 1; 0 means it left as often as it joined.
    int Joined(KIV::CWorld* world) {
      std::lock_guard<std::mutex> lock(m_lock);
      int n = 0;
      for (const auto& [w, delta] : m_told) n += w == world ? delta : 0;
      return n;
    }

   private:
    void Count(KIV::CWorld* world, int delta) {
      std::lock_guard<std::mutex> lock(m_lock);
      m_told.emplace_back(world, delta);
    }
    std::mutex m_lock;
    std::vector<std::pair<KIV::CWorld*, int>> m_told;
  };
  CountingRenderList renderList;
  // The setter returns the access installed before, which is put back at the end so that later
  // tests do not call into this local object.
  Resources3d::IWorldRenderListAccess* previous = Resources3d::SetWorldRenderListAccess(&renderList);
  // Creation gives the test one reference to each world, so the worlds survive the module and
  // their counts can be read afterwards.
  KIV::CWorld* worlds[2] = {KIV::NewObject<KIV::CWorld>("MenuWorldA"), KIV::NewObject<KIV::CWorld>("MenuWorldB")};
  {
    Resources3dModule module;
    // Even steps set the world and odd steps clear it, so each thread does 100000 of both, and the
    // last step, 199999, clears. In between, one thread's call often meets the other thread's
    // world, so taking the old world out and putting the new one in must be one change.
    auto churn = [&module](KIV::CWorld* world) {
      for (int i = 0; i < 200000; ++i) module.SetMenuWorld(i % 2 == 0 ? world : nullptr);
    };
    std::thread worker(churn, worlds[0]);
    churn(worlds[1]);
    // Joined before the module's block ends, because the worker uses the module by reference.
    worker.join();
    module.SetMenuWorld(nullptr);
  }
  for (KIV::CWorld* world : worlds) {
    // Only the test's reference is left. A higher count means the module kept one it should have
    // dropped; a lower one means it released a world twice.
    EXPECT_EQ(world->GetRefCount(), 1);
    EXPECT_EQ(renderList.Joined(world), 0);
    // Last in the loop: this gives up the test's own reference, after which the world must not be
    // read.
    world->Release();
  }
  Resources3d::SetWorldRenderListAccess(previous);
}

TEST(Resources3dModuleTest, ANewMenuWorldReplacesTheHeldOneAfterItLeftTheRenderList) {
  RenderListRecorder renderList;
  Resources3d::IWorldRenderListAccess* previous = Resources3d::SetWorldRenderListAccess(&renderList);
  auto* first = KIV::NewObject<RenderLib::Base3dWorld>("MenuWorldA");
  auto* second = KIV::NewObject<RenderLib::Base3dWorld>("MenuWorldB");
  KIV::ITexture* texture = KIV::CTextureManager::Create(KIV::kTextureType2d);
  // Set so that its clearing can be seen when the module lets this world go.
  first->SetGlobalTexture(texture);
  {
    Resources3dModule module;
    module.SetMenuWorld(first);
    EXPECT_EQ(module.GetMenuWorld(), first);
    // One reference from the creation and one from the module.
    EXPECT_EQ(first->GetRefCount(), 2) << "the module holds a reference";
    module.SetMenuWorld(second);
    EXPECT_EQ(module.GetMenuWorld(), second);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(first->GetGlobalTexture(), nullptr) << "the old world's global texture is cleared";
    using Told = std::vector<std::pair<std::string, KIV::CWorld*>>;
    // The old world leaves the list before the new one joins, so the list does not hold both at
    // once.
    EXPECT_EQ(renderList.told, (Told{{"add", first}, {"remove", first}, {"add", second}}));
    // The group's removal of the menu world lets it go.
    ResourceManagement::SetManager::GetInstance()->GetGroups().RemoveItem(CObjectId("MenuWorld"), CObjectId("Gone"));
    EXPECT_EQ(module.GetMenuWorld(), second) << "no such item: nobody is told";
    ResourceManagement::SetManager::GetInstance()->GetGroups().AddItem(CObjectId("MenuWorld"), CObjectId("W"), {});
    EXPECT_EQ(module.GetMenuWorld(), second) << "an item that is no created world changes nothing";
    // W was never tied to the held world, yet its removal lets that world go: what counts is that
    // an item which exists leaves the "MenuWorld" group. The removal of "Gone" above had no effect
    // because there was no such item.
    ResourceManagement::SetManager::GetInstance()->GetGroups().RemoveItem(CObjectId("MenuWorld"), CObjectId("W"));
    EXPECT_EQ(module.GetMenuWorld(), nullptr);
    EXPECT_EQ(second->GetRefCount(), 1);
    // Held again so that the module's destructor has a world to release.
    module.SetMenuWorld(second);
  }
  EXPECT_EQ(second->GetRefCount(), 1) << "the module lets its menu world go with it";
  // A module that is gone is not told of the group any more.
  ResourceManagement::SetManager::GetInstance()->GetGroups().AddItem(CObjectId("MenuWorld"), CObjectId("W"), {});
  // The same add and remove that emptied the module above. A registration that outlived the module
  // would be called on a destroyed object here.
  ResourceManagement::SetManager::GetInstance()->GetGroups().RemoveItem(CObjectId("MenuWorld"), CObjectId("W"));
  first->Release();
  second->Release();
  texture->Release();
  Resources3d::SetWorldRenderListAccess(previous);
}

TEST(Resources3dModuleTest, MenuResourcesFlagAndPhotoState) {
  Resources3dModule module;
  EXPECT_TRUE(module.GetMenuResources());
  module.SetMenuResources(false);
  EXPECT_FALSE(module.GetMenuResources());
  module.RequestMenuResourceSet(0);  // the flag is clear: nothing is asked of the set manager
  // The value and the last argument are read back below through GetPhotoValue and GetPhotoSecond.
  module.SetPhotoParams(0.5f, 3, 7);
  EXPECT_FLOAT_EQ(module.GetPhotoValue(), 0.5f);
  EXPECT_EQ(module.GetPhotoSecond(), 7);
  module.ClearPhotoState();
  EXPECT_EQ(module.GetPhotoFirst(), 0);
  EXPECT_FLOAT_EQ(module.GetPhotoValue(), 0.0f);
}

TEST(Resources3dModuleTest, ThePhotoTargetIsSavedAsAPictureWithOneRetry) {
  Resources3dModule module;
  RenderLib::PrivateRenderTargetManager* shared = RenderLib::PrivateRenderTargetManager::GetShared();
  ASSERT_NE(shared, nullptr);
  KIV::ITexture* previous = shared->GetTarget(Resources3dModule::kPhotoTargetIndex);
  // An extra reference keeps the former target alive while other textures take its slot, so it can
  // be put back at the end even if the manager held the last one.
  if (previous != nullptr) previous->AddRef();
  KIV::CGrowableArray<KIV::uint8> image;
  shared->SetTarget(Resources3dModule::kPhotoTargetIndex, nullptr);
  EXPECT_FALSE(module.SavePhotoTarget(image)) << "no photo target";

  KIV::ITexture2d* photo = KIV::NewObject<KIV::ITexture2d>("Photo", 320u, 200u, 1u, 0u);
  shared->SetTarget(Resources3dModule::kPhotoTargetIndex, photo);
  struct Case {
    int failures;
    bool saved;
    int attempts;
  };
  // No failure: one attempt. One failure: the second attempt saves. Two failures: both attempts
  // are used up, there is no third, and the call returns false.
  for (const Case& c : {Case{0, true, 1}, Case{1, true, 2}, Case{2, false, 2}}) {
    image.Clear();
    KIV::FailNextImageSaves(c.failures);
    // The count runs on over the cases and includes failed attempts, so the difference is compared
    // and not the total.
    const int before = KIV::GetLastImageSave().count;
    EXPECT_EQ(module.SavePhotoTarget(image), c.saved) << c.failures << " failed saves";
    EXPECT_EQ(KIV::GetLastImageSave().count - before, c.attempts) << c.failures << " failed saves";
    if (!c.saved) {
      EXPECT_EQ(image.Count(), 0);
      // The image is empty after a failed save, and the header check below takes the address of
      // its first byte.
      continue;
    }
    EXPECT_EQ(KIV::GetLastImageSave().format, 3u);
    EXPECT_EQ(KIV::GetLastImageSave().quality, 90u);
    KIV::DdsInfo info;
    ASSERT_TRUE(KIV::ReadTgaHeader(&image[0], static_cast<size_t>(image.Count()), info));
    EXPECT_EQ(info.width, 320u);
    EXPECT_EQ(info.height, 200u);
  }
  // Drops failures a case may have left unused, so that they do not hit the saves of a later test.
  KIV::FailNextImageSaves(0);
  shared->SetTarget(Resources3dModule::kPhotoTargetIndex, previous);
  if (previous != nullptr) previous->Release();
  photo->Release();
}

TEST(Resources3dModuleTest, VectorAttributesReadUpToFourNumbers) {
  // Fewer than four numbers are filled up with zeros: "1,2" gives 1, 2, 0, 0. Reading stops at the
  // first item that is no number, so "x,1" gives zeros and the 1 is not taken.
  struct Case {
    const char* text;
    float expected[4];
  } cases[] = {
      {"1,2", {1, 2, 0, 0}}, {"1.5,-2,3,4", {1.5f, -2, 3, 4}}, {"", {0, 0, 0, 0}}, {"x,1", {0, 0, 0, 0}}, {nullptr, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    // Filled with 9 so that a component the function leaves unwritten shows up; even a null text
    // has to write all four.
    float out[4] = {9, 9, 9, 9};
    Resources3d::ReadVectorAttribute(c.text, out);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], c.expected[i]);
  }
}

// EXPECT_STREQ compares characters and not pointers, and it tells null from a text, so each of the
// four ids must yield a real string.
TEST(Resources3dModuleTest, NumberFontsByTheirHashedNames) {
  EXPECT_STREQ(Resources3d::NumberFontName(CObjectId("CustomFont001"), true), "SerpentineSerifEF-BoldIta300");
  EXPECT_STREQ(Resources3d::NumberFontName(CObjectId("CustomFont002"), false), "Octin_College_Free26");
  EXPECT_STREQ(Resources3d::NumberFontName(CObjectId("CustomFont003"), true), "Spire_NBP380");
  EXPECT_STREQ(Resources3d::NumberFontName(CObjectId("CustomFont004"), true), "");
}

TEST(Resources3dModuleTest, TheCompressionStepConvertsOnItsFourthCallAndLetsTheTexturesGo) {
  KIV::CEngine engine;
  KIV::CRenderDevice* device = engine.GetRenderDevice();
  ASSERT_NE(device, nullptr);
  KIV::ITexture* source = device->CreateTexture(0, "Suit", 64, 64, 1, 21, 0);
  KIV::ITexture* target = device->CreateTexture(0, "SuitDxt", 64, 64, 1, 3, 0);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  // Taken after both textures exist and compared relatively below, so the test does not depend on
  // how many references the device itself holds.
  const int sourceRefs = source->GetRefCount();
  Ze_CustomizationCompressionStep step;
  // The 3 is the number of calls that only wait: calls one to three return 1 and the fourth
  // returns 0.
  step.Setup(source, target, 3);
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(step.Execute(nullptr), 1) << call;
    // The step keeps one reference over the whole wait, so the owner may release the source before
    // the conversion has run.
    EXPECT_EQ(source->GetRefCount(), sourceRefs + 1);
  }
  EXPECT_EQ(step.Execute(nullptr), 0);
  EXPECT_EQ(source->GetRefCount(), sourceRefs);
  // The test's own references go before the engine, declared first, is destroyed at the end of the
  // scope.
  source->Release();
  target->Release();
}


// A request's copy carries a copy of its custom parameter, every field of it, sharing nothing.
TEST(CustomParamsTest, ARequestCopyClonesItsCustomParameterWhole) {
  using namespace ResourceManagement;
  VehicleConfigRecord look;
  look.m_bCustomRider = true;
  look.m_iNumber = 17;
  look.m_RiderColor[2] = 0xC0;
  look.m_HelmetId = CObjectId("HELMET_A");
  look.m_iDesign = 4;
  look.m_Nickname = KIV::TString<char16_t>(u"Ace");

  ResourceParam bike;
  bike.SetCustom(MemNew<VehicleConfigParam>(look));
  ResourceParam copy(bike);
  // The dynamic_cast succeeds only if the copy kept the derived type, so it also shows that the
  // parameter was not reduced to its base.
  const auto* cloned = dynamic_cast<const VehicleConfigParam*>(copy.GetCustom());
  ASSERT_NE(cloned, nullptr);
  EXPECT_NE(cloned, bike.GetCustom());
  // The test never set the kind or the index; these come from the constructor and must be the same
  // in the clone.
  EXPECT_EQ(cloned->m_iKind, 1);
  EXPECT_EQ(cloned->m_iIndex, -1);
  EXPECT_TRUE(cloned->m_Record.m_bCustomRider);
  EXPECT_EQ(cloned->m_Record.m_iNumber, 17);
  EXPECT_EQ(cloned->m_Record.m_RiderColor[2], 0xC0);
  EXPECT_EQ(cloned->m_Record.m_HelmetId, CObjectId("HELMET_A"));
  EXPECT_TRUE(cloned->m_Record.m_Nickname == KIV::TString<char16_t>(u"Ace"));
  // Changes the original after the copy was made: the clone must stay at 17, which a shared record
  // would not.
  static_cast<VehicleConfigParam*>(bike.GetCustom())->m_Record.m_iNumber = 3;
  EXPECT_EQ(cloned->m_Record.m_iNumber, 17);

  PilotConfigParam pilot;
  pilot.m_iDesign = 2;
  pilot.m_VisorColor[3] = 0.5f;
  pilot.m_VisorReflectionColor[0] = 0.25f;
  pilot.m_Record = look;
  MenuWorldSettingParam world;
  world.m_Ids[2] = CObjectId("GARAGE");
  world.m_iValue = 9;
  TrackConfigParam track(true);
  CustomParamBase* pilotCopy = pilot.Clone();
  CustomParamBase* worldCopy = world.Clone();
  CustomParamBase* trackCopy = track.Clone();
  ASSERT_NE(pilotCopy, nullptr);
  ASSERT_NE(worldCopy, nullptr);
  ASSERT_NE(trackCopy, nullptr);
  // An unchecked cast: it relies on Clone returning an object of the type it was called on.
  const auto& p = static_cast<const PilotConfigParam&>(*pilotCopy);
  EXPECT_EQ(p.m_iDesign, 2);
  EXPECT_FLOAT_EQ(p.m_VisorColor[3], 0.5f);
  EXPECT_FLOAT_EQ(p.m_VisorReflectionColor[0], 0.25f);
  EXPECT_EQ(p.m_Record.m_iNumber, 17);
  EXPECT_EQ(static_cast<const MenuWorldSettingParam&>(*worldCopy).m_Ids[2], CObjectId("GARAGE"));
  EXPECT_EQ(static_cast<const MenuWorldSettingParam&>(*worldCopy).m_iValue, 9);
  EXPECT_TRUE(static_cast<const TrackConfigParam&>(*trackCopy).m_bValue);
  // Clone hands a new object to the caller, and it is destroyed through the base pointer with the
  // library's own function.
  for (CustomParamBase* made : {pilotCopy, worldCopy, trackCopy}) DestroyCustomParam(made);
}

}  // namespace

// The graphic resource pool: handles and their serials, shared and revived packs, the garbage
// collection of shared objects, the archive retry, load options; and the resource's entries and
// world transfers over it.
#include <gtest/gtest.h>

#include <memory>

#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceGlobals.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "gamelibs/tests/PoolTestSupport.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Archive.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"

namespace {

using ResourceManagement::FileDescriptor;
using ResourceManagement::Resource;
using ResourceManagement::ResourcesManager;
constexpr KIV::uint64 kInvalid = ResourcesManager::kInvalidHandle;

// Gives each test an engine and a pool initialised for 8 resources. The pool is declared after the
// engine and is therefore destroyed first, while its engine still exists.
class PoolTest : public pooltest::PoolFolderTest {
 public:
  void SetUp() override {
    PoolFolderTest::SetUp();
    ASSERT_TRUE(m_pool.Init(&m_engine, 8));
  }
  KIV::CEngine m_engine;
  ResourcesManager m_pool;
};

TEST_F(PoolTest, AStaleHandleNeverValidatesEvenInAReusedSlot) {
  KIV::CWorld* pack = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  // The pool takes a reference of its own, so the creator's can be dropped right away. The
  // handle's release is then the last one, and the pack and its slot go immediately.
  const KIV::uint64 first = m_pool.InsertResource(pack, CObjectId("a"));
  pack->Release();
  ASSERT_TRUE(m_pool.IsValid(first));
  EXPECT_TRUE(m_pool.ReleaseResource(first)) << "an empty pack is dropped at once";
  EXPECT_FALSE(m_pool.IsValid(first));
  pack = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  const KIV::uint64 second = m_pool.InsertResource(pack, CObjectId("a"));
  // The lower 32 bits are equal because the slot is the same, and the upper 32 bits carry the
  // serial that tells the two handles apart. Comparing whole handles is what makes the old one
  // stale.
  EXPECT_EQ(static_cast<KIV::uint32>(second), static_cast<KIV::uint32>(first)) << "the freed slot is reused";
  EXPECT_FALSE(m_pool.IsValid(first));
  EXPECT_EQ(m_pool.AcquireResource(first), nullptr);
  EXPECT_FALSE(m_pool.ReleaseResource(first));
  EXPECT_TRUE(m_pool.IsValid(second));

  ResourcesManager other;
  ASSERT_TRUE(other.Init(&m_engine, 8));
  EXPECT_FALSE(other.IsValid(second)) << "a handle of another pool";
  EXPECT_FALSE(m_pool.IsValid(kInvalid));
  pack->Release();
}

TEST_F(PoolTest, AFullPoolRefusesAndKeepsNoReference) {
  KIV::CWorld* pack = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  // The same pack fills every slot, which shows that inserting does not look for duplicates. The
  // limit is taken from the pool itself and not from the number given to Init.
  for (int i = 0; i < m_pool.GetCapacity(); ++i) ASSERT_NE(m_pool.InsertResource(pack), kInvalid);
  const int refs = pack->GetRefCount();
  EXPECT_EQ(m_pool.InsertResource(pack), kInvalid);
  // The count was read after the pool was full, so a reference taken by the refused insertion and
  // not given back would show here.
  EXPECT_EQ(pack->GetRefCount(), refs);
  EXPECT_EQ(m_pool.InsertResource(nullptr), kInvalid);
  pack->Release();
}

TEST_F(PoolTest, ReleasingAPackSomeoneHoldsKeepsTheHandle) {
  WriteArchive("Data/a.bin", {"T"});
  const KIV::uint64 handle = m_pool.GetOrLoadPack("Data/a.bin", false, false);
  KIV::CResourcePack* pack = m_pool.AcquireResource(handle);
  ASSERT_NE(pack, nullptr);
  // A pack held from outside is not released and its handle is not used up, so the caller has to
  // release the handle again once the pack is free.
  EXPECT_FALSE(m_pool.ReleaseResource(handle));
  EXPECT_TRUE(m_pool.IsValid(handle));
  pack->Release();
  EXPECT_TRUE(m_pool.ReleaseResource(handle)) << "nothing else holds its objects: dropped at once";
  EXPECT_FALSE(m_pool.IsValid(handle));
  EXPECT_EQ(m_pool.GetDeferredCount(), 0);
}

TEST_F(PoolTest, OneFileGivesOneHandleAndARevivedPackKeepsItsSerial) {
  WriteArchive("Data/a.bin", {"T"});
  const KIV::uint64 handle = m_pool.GetOrLoadPack("Data/a.bin", false, false);
  ASSERT_NE(handle, kInvalid);
  // Asking for a loaded file again gives the same handle and adds no second claim: the single
  // release further down is enough to send the pack to the deferred ones.
  EXPECT_EQ(m_pool.GetOrLoadPack("Data/a.bin", false, false), handle);
  EXPECT_EQ(m_pool.GetUsedCount(), 1);

  // Someone keeps the texture: the released pack cannot empty and is deferred.
  KIV::CResourcePack* pack = m_pool.AcquireResource(handle);
  KIV::ITexture* kept = pack->GetTextures().GetAt(0);
  kept->AddRef();
  pack->Release();
  // Unlike a pack that is itself held, a pack with a held texture loses its handle to the deferred
  // list. It waits there until the texture is free or the file is asked for again.
  EXPECT_FALSE(m_pool.ReleaseResource(handle));
  EXPECT_EQ(m_pool.GetDeferredCount(), 1);

  const KIV::uint64 revived = m_pool.GetOrLoadPack("Data/a.bin", false, false);
  ASSERT_NE(revived, kInvalid);
  // Only the upper halves are compared, so the test fixes the serial and leaves open which slot
  // the revived pack gets.
  EXPECT_EQ(static_cast<KIV::uint32>(revived >> 32), static_cast<KIV::uint32>(handle >> 32)) << "the old serial";
  EXPECT_EQ(m_pool.GetDeferredCount(), 0);
  pack = m_pool.AcquireResource(revived);
  EXPECT_EQ(pack->GetTextures().GetAt(0), kept) << "the live texture is reused, not loaded again";
  EXPECT_EQ(pack->GetTextures().GetCount(), 1);
  EXPECT_EQ(pack->GetObjects().GetCount(), 1) << "what was purged is loaded again";
  pack->Release();
  kept->Release();
}

TEST_F(PoolTest, TexturesSharedWithALivePackSurviveTheCollection) {
  WriteArchive("Data/a.bin", {"T"}, false, "A");
  WriteArchive("Data/b.bin", {"U"}, false, "B");
  const KIV::uint64 a = m_pool.GetOrLoadPack("Data/a.bin", false, false);
  const KIV::uint64 b = m_pool.GetOrLoadPack("Data/b.bin", false, false);
  KIV::CResourcePack* packA = m_pool.AcquireResource(a);
  KIV::CResourcePack* packB = m_pool.AcquireResource(b);
  KIV::ITexture* shared = packA->GetTextures().GetAt(0);
  // Now the texture is in both packs and also held by the test, so releasing A cannot free it.
  packB->GetTextures().Add(shared);  // B uses A's texture too
  KIV::ITexture* watch = shared;
  watch->AddRef();
  packA->Release();
  packB->Release();

  EXPECT_FALSE(m_pool.ReleaseResource(a)) << "the shared texture keeps A from emptying";
  EXPECT_EQ(m_pool.GetDeferredCount(), 1);
  // The collection takes the texture out of A because a live pack still has it. A is then empty
  // and can be dropped, and the reference count falls to the two remaining holders.
  EXPECT_GT(m_pool.CollectGarbage(), 0);
  EXPECT_EQ(m_pool.GetDeferredCount(), 0) << "A emptied and was dropped";
  packB = m_pool.AcquireResource(b);
  EXPECT_TRUE(packB->GetTextures().ContainsObject(watch));
  EXPECT_EQ(watch->GetRefCount(), 2) << "held by B and by the test";
  packB->Release();
  watch->Release();
}

TEST_F(PoolTest, TexturesHeldOnlyByDeferredPacksAreFreed) {
  WriteArchive("Data/a.bin", {"T"});
  const KIV::uint64 a = m_pool.GetOrLoadPack("Data/a.bin", false, false);
  KIV::CResourcePack* pack = m_pool.AcquireResource(a);
  KIV::ITexture* texture = pack->GetTextures().GetAt(0);
  texture->AddRef();
  pack->Release();
  EXPECT_FALSE(m_pool.ReleaseResource(a));
  // The one outside holder is the test and not a live pack, so the collection may not touch the
  // texture and the pack stays deferred. After that reference is gone the next collection finishes
  // the job.
  EXPECT_EQ(m_pool.CollectGarbage(), 0) << "the test's reference keeps it";
  EXPECT_EQ(m_pool.GetDeferredCount(), 1);
  texture->Release();
  m_pool.CollectGarbage();
  EXPECT_EQ(m_pool.GetDeferredCount(), 0);
}

TEST_F(PoolTest, LightsStayOnlyWithKeepLights) {
  WriteArchive("Data/lit.bin", {"T"}, true);
  // A second file with the same content is needed, because loading the first path again would
  // return the pack already loaded without its light.
  WriteArchive("Data/lit2.bin", {"T"}, true);
  // Adds the number of lights in the pack to the number of children of Body. A kept light counts
  // twice, once as an object and once as a child, hence 2; 0 means that it is gone from the pack
  // and from the hierarchy.
  auto lights = [this](KIV::uint64 handle) {
    KIV::CResourcePack* pack = m_pool.AcquireResource(handle);
    int count = 0;
    for (int i = 0; i < pack->GetObjects().GetCount(); ++i) count += pack->GetObjects().GetAt(i)->IsLight() ? 1 : 0;
    const int children = pack->GetObjects().Find(KIV::Hash64("Body"))->GetChildCount();
    pack->Release();
    return count + children;
  };
  EXPECT_EQ(lights(m_pool.GetOrLoadPack("Data/lit.bin", false, false)), 0);
  EXPECT_EQ(lights(m_pool.GetOrLoadPack("Data/lit2.bin", true, false)), 2);
}

TEST_F(PoolTest, ABusyArchiveIsRetriedOnlyAfterAPause) {
  WriteArchive("Data/a.bin", {"T"});
  SetGlobalStateCode(0, 1);  // short waits
  SetGlobalStateCode(1, 50);
  // The refusal is forced for one attempt, so a second attempt would succeed. Getting the invalid
  // handle therefore proves that no retry was made.
  KIV::Archive::SetForcedResult(KIV::kArchiveDeviceBusy, 1);
  EXPECT_EQ(m_pool.GetOrLoadPack("Data/a.bin", false, false), kInvalid) << "no pause: the refusal stands";

  // A pause during the attempt (the window lost the focus and got it back) explains the refusal.
  KIV::Archive::SetForcedResult(KIV::kArchiveDeviceBusy, 1, [] {
    SetGlobalStateCode(0, 1);
    SetGlobalStateCode(1, 50);
  });
  EXPECT_NE(m_pool.GetOrLoadPack("Data/a.bin", false, false), kInvalid);
  // The forced result is static and would outlast this test, so it is set back to normal.
  KIV::Archive::SetForcedResult(KIV::kArchiveOk, 0);
}

TEST_F(PoolTest, FilesAreLoadedByTheirExtension) {
  WriteArchive("Data/tex.bin", {"T1", "T2"}, true);
  WriteTexture("Data/Graphic/Default.dds");
  Write("Data/x.txt", "text");
  FileDescriptor file;
  file.path = "Data/tex.bin";
  // With this attribute the archive's material, mesh, object and light are left out and just its
  // two textures remain in the pack.
  file.attributes.PushBack({CObjectId("IsTexture"), "1"});
  KIV::uint64 handle = m_pool.CreateFromFile(file);
  KIV::CResourcePack* pack = m_pool.AcquireResource(handle);
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->GetTextures().GetCount(), 2);
  EXPECT_EQ(pack->GetObjectCount(), 2) << "only the textures";
  pack->Release();

  file.path = "Data/Graphic/Default.dds";
  // The descriptor is used again for the next file, so the attribute must not stay on it.
  file.attributes.Clear();
  handle = m_pool.CreateFromFile(file);
  ASSERT_NE(handle, kInvalid);
  EXPECT_EQ(m_pool.FindHandleByName("Default"), handle) << "a texture is known by its name";
  ASSERT_NE(m_pool.GetFirstTexture(handle), nullptr);
  EXPECT_STREQ(m_pool.GetFirstTexture(handle)->GetName(), "Default");
  EXPECT_EQ(m_pool.CreateFromFile(file), handle);

  file.path = "Data/x.txt";
  EXPECT_EQ(m_pool.CreateFromFile(file), kInvalid);
  file.path = "Data/missing.bin";
  EXPECT_EQ(m_pool.CreateFromFile(file), kInvalid);
  // The text begins like a texture file but ends long before a full header, so the extension is
  // accepted and the content is refused.
  Write("Data/broken.dds", "DDS nothing");
  file.path = "Data/broken.dds";
  EXPECT_EQ(m_pool.CreateFromFile(file), kInvalid);
}

TEST_F(PoolTest, ParticleFilesAreParsedAgainForADescriptorWhenAlreadyLoaded) {
  Write("Data/p.pex", "<ParticleFile><System Name=\"Dust\"/><System Name=\"Mud\"/></ParticleFile>");
  KIV::Particle::CreationParam param;
  const KIV::uint64 handle = m_pool.GetOrLoadParticles("Data/p.pex", param, nullptr);
  ASSERT_NE(handle, kInvalid);
  KIV::Particle::XMLDescriptor descriptor;
  // The handle is the one already known, but the descriptor is new and empty, so the file has to
  // be read again to fill in its two systems.
  EXPECT_EQ(m_pool.GetOrLoadParticles("Data/p.pex", param, &descriptor), handle);
  EXPECT_EQ(descriptor.systems.size(), 2u);
  Write("Data/bad.pex", "<ParticleFile><System/></ParticleFile>");
  EXPECT_EQ(m_pool.GetOrLoadParticles("Data/bad.pex", param, nullptr), kInvalid);
}

TEST_F(PoolTest, CallOnSynchronizeRunsOnTheMainThreadOnce) {
  WriteArchive("Data/a.bin", {"T"});
  const KIV::uint64 a = m_pool.GetOrLoadPack("Data/a.bin", false, false);
  KIV::CResourcePack* pack = m_pool.AcquireResource(a);
  KIV::ITexture* texture = pack->GetTextures().GetAt(0);
  texture->AddRef();
  pack->Release();
  m_pool.ReleaseResource(a);
  texture->Release();
  ASSERT_EQ(m_pool.GetDeferredCount(), 1);
  // The number of registered calls is read before the new one is queued. Equal numbers after the
  // synchronisation point mean that the call removed itself after running.
  const int syncs = m_engine.GetThreadManager()->GetSyncCount();
  ASSERT_TRUE(m_pool.CallOnSynchronize(&ResourcesManager::CollectGarbageNow));
  EXPECT_EQ(m_pool.GetDeferredCount(), 1) << "nothing runs before the synchronisation point";
  m_engine.GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(m_pool.GetDeferredCount(), 0);
  EXPECT_EQ(m_engine.GetThreadManager()->GetSyncCount(), syncs) << "one-shot";

  ResourcesManager noEngine;
  noEngine.Init(nullptr, 4);
  EXPECT_FALSE(noEngine.CallOnSynchronize(&ResourcesManager::CollectGarbageNow));
}

// The pool outlives the engines of the process: once its engine goes, nothing reaches that engine's
// thread manager, and a later engine serves the pool.
TEST_F(PoolTest, AnEngineThatGoesTakesItsCallsAlongAndALaterEngineServesThePool) {
  WriteArchive("Data/a.bin", {"T"});
  const KIV::uint64 a = m_pool.GetOrLoadPack("Data/a.bin", false, false);
  KIV::CResourcePack* pack = m_pool.AcquireResource(a);
  KIV::ITexture* texture = pack->GetTextures().GetAt(0);
  texture->AddRef();
  pack->Release();
  m_pool.ReleaseResource(a);
  texture->Release();
  ASSERT_EQ(m_pool.GetDeferredCount(), 1);
  {
    auto gone = std::make_unique<KIV::CEngine>();
    KIV::CEngine* first = m_pool.GetEngine();
    // The pool takes one engine at a time, so the fixture's engine is detached before another can
    // be attached.
    m_pool.DetachEngine(first);
    ASSERT_TRUE(m_pool.AttachEngine(gone.get()));
    EXPECT_FALSE(m_pool.AttachEngine(first)) << "the pool has an engine";
    ASSERT_TRUE(m_pool.CallOnSynchronize(&ResourcesManager::CollectGarbageNow));
    // Detaching names the engine that goes, and a name that does not match the current one changes
    // nothing.
    m_pool.DetachEngine(first);
    EXPECT_EQ(m_pool.GetEngine(), gone.get()) << "another engine's going leaves the pool's";
    m_pool.DetachEngine(gone.get());
    EXPECT_EQ(m_pool.GetEngine(), nullptr);
    EXPECT_FALSE(m_pool.CallOnSynchronize(&ResourcesManager::CollectGarbageNow));
    // The call queued before reaches the pool no more, even if its thread manager still ran.
    gone->GetThreadManager()->RunSyncPoint();
    EXPECT_EQ(m_pool.GetDeferredCount(), 1);
  }
  ASSERT_TRUE(m_pool.AttachEngine(&m_engine));
  ASSERT_TRUE(m_pool.CallOnSynchronize(&ResourcesManager::CollectGarbageNow));
  m_engine.GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(m_pool.GetDeferredCount(), 0);

  // A pool on which Init was never called refuses an engine.
  ResourcesManager uninitialised;
  EXPECT_FALSE(uninitialised.AttachEngine(&m_engine));
}

// Resources over the pool.
class ResourceEntryTest : public PoolTest {
 public:
  Resource* NewEntryResource() {
    // The new resource has two empty entries, Main and Tex, works on the fixture's pool and
    // belongs to the caller, who must release it.
    Resource* resource = ResourceManagement::NewResource<Resource>(CObjectId("res"), nullptr, &m_pool);
    resource->AddEntry(CObjectId("Main"), false);
    resource->AddEntry(CObjectId("Tex"), false);
    return resource;
  }
};

TEST_F(ResourceEntryTest, ReplaceEntryRefusesTheInvalidHandleAndKeepsTheOldPack) {
  WriteArchive("Data/a.bin", {"T"});
  Resource* resource = NewEntryResource();
  const KIV::uint64 handle = m_pool.GetOrLoadPack("Data/a.bin", false, false);
  ASSERT_TRUE(resource->ReplaceEntry(CObjectId("Main"), handle, true));
  KIV::CResourcePack* pack = resource->FindPackByLabel(CObjectId("Main"));
  ASSERT_NE(pack, nullptr);
  // A refused replacement must come before any change to the entry: the old pack, its handle and
  // its transfer mark are all checked afterwards. An unknown label is refused even with a valid
  // handle.
  EXPECT_FALSE(resource->ReplaceEntry(CObjectId("Main"), kInvalid, false));
  EXPECT_FALSE(resource->ReplaceEntry(CObjectId("Nowhere"), handle, false));
  EXPECT_EQ(resource->FindPackByLabel(CObjectId("Main")), pack);
  EXPECT_EQ(resource->GetEntryHandle(0), handle);
  EXPECT_EQ(resource->GetEntryAt(0).transfer, 1);
  EXPECT_EQ(resource->FindPackByLabel(CObjectId("Tex")), nullptr);

  resource->ReleaseEntries();
  EXPECT_EQ(resource->GetEntryCount(), 0);
  EXPECT_FALSE(m_pool.IsValid(handle)) << "the handle went back to the pool";
  resource->Release();
}

// A world that notes which managers each call received.
class RecordingWorld : public KIV::CWorld {
 public:
  struct Call {
    const void* managers[7];
  };
  // Records seven managers in the order of the parameters, so a position in the array tells the
  // kind: 0 is objects, 2 meshes, 4 textures and 6 animators. The eighth must be null in a
  // transfer.
  bool TransferResources(KIV::CManagerBase* o, KIV::CManagerBase* o2, KIV::CManagerBase* me, KIV::CManagerBase* ma,
                         KIV::CManagerBase* t, KIV::CManagerBase* an, KIV::CManagerBase* ar,
                         KIV::CManagerBase* skeletons) override {
    EXPECT_EQ(skeletons, nullptr);
    transfers.push_back({{o, o2, me, ma, t, an, ar}});
    return true;
  }
  bool RemoveResources(KIV::CManagerBase* o, KIV::CManagerBase* o2, KIV::CManagerBase* me, KIV::CManagerBase* ma,
                       KIV::CManagerBase* t, KIV::CManagerBase* an, KIV::CManagerBase* ar, KIV::CManagerBase*) override {
    removals.push_back({{o, o2, me, ma, t, an, ar}});
    return true;
  }
  std::vector<Call> transfers;
  std::vector<Call> removals;
};

TEST_F(ResourceEntryTest, TransferHandsOverTheChosenManagersOwnEntriesBeforeDependencies) {
  WriteArchive("Data/a.bin", {"T"}, false, "A");
  WriteArchive("Data/b.bin", {"U"}, false, "B");
  WriteArchive("Data/c.bin", {"V"}, false, "C");
  Resource* resource = NewEntryResource();
  Resource* dependency = NewEntryResource();
  ASSERT_TRUE(resource->ReplaceEntry(CObjectId("Main"), m_pool.GetOrLoadPack("Data/a.bin", false, false), true));
  // This entry has a pack but is marked as not to be transferred, so three loaded packs lead to
  // two calls.
  ASSERT_TRUE(resource->ReplaceEntry(CObjectId("Tex"), m_pool.GetOrLoadPack("Data/c.bin", false, false), false));
  ASSERT_TRUE(dependency->ReplaceEntry(CObjectId("Main"), m_pool.GetOrLoadPack("Data/b.bin", false, false), true));
  resource->AddDependency(dependency);
  KIV::CResourcePack* own = resource->FindPackByLabel(CObjectId("Main"));
  KIV::CResourcePack* theirs = dependency->FindPackByLabel(CObjectId("Main"));

  RecordingWorld world;
  resource->TransferToWorld(&world, Resource::kTransferTextures);
  ASSERT_EQ(world.transfers.size(), 2u) << "the entry without transfer is skipped";
  for (int kind = 0; kind < 7; ++kind) {
    // Position 4 holds the textures, the one kind asked for; the other six must be null, so that
    // the world leaves those kinds alone.
    if (kind == 4) {
      EXPECT_EQ(world.transfers[0].managers[kind], own->GetManager(KIV::kPackTextures));
      EXPECT_EQ(world.transfers[1].managers[kind], theirs->GetManager(KIV::kPackTextures)) << "the dependency second";
    } else {
      EXPECT_EQ(world.transfers[0].managers[kind], nullptr) << kind;
    }
  }
  // Removal is given no choice of kinds: objects, meshes and animators are passed although only
  // textures were transferred. It goes through the same two packs in the same order and also skips
  // the entry without transfer.
  resource->RemoveFromWorld(&world);
  ASSERT_EQ(world.removals.size(), 2u);
  EXPECT_EQ(world.removals[0].managers[0], own->GetManager(KIV::kPackObjects));
  EXPECT_EQ(world.removals[0].managers[6], own->GetManager(KIV::kPackAnimators));
  EXPECT_EQ(world.removals[1].managers[2], theirs->GetManager(KIV::kPackMeshes));
  dependency->Release();
  resource->Release();
}

}  // namespace

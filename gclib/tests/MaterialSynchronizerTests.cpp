// Material changes queued from any thread reach the materials at the synchronisation point: ring
// capacity, refused indices, dropped out-of-range parameters, many writers, the synchroniser's last
// drain after it is destroyed, and the references that keep a queued change's material alive.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"

namespace material_sync_tests {

using GCLib::MaterialParamSync;
using GCLib::MaterialSynchronizerController;

constexpr KIV::uint32 kDiffuse = 0x11u, kGloss = 0x12u, kAlbedo = 0x13u;

class MaterialSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MaterialSynchronizerController::GetInstance()->Attach(&threads));
    material = KIV::NewObject<KIV::Material>("paint");
    material->DeclareParam(kDiffuse, 16);
    material->DeclareParam(kGloss, 4);
    material->DeclareResource(kAlbedo);
  }
  void TearDown() override {
    MaterialSynchronizerController::DestroyInstance();
    threads.RunSyncPoint();
    if (material != nullptr) material->Release();
  }
  MaterialParamSync* Sync() const { return MaterialSynchronizerController::GetInstance()->GetSync(); }
  float Stored(int index, int component = 0) const {
    float values[4] = {};
    material->GetParamByIndex(index, values, sizeof values);
    return values[component];
  }

  KIV::CThreadManager threads;
  KIV::Material* material = nullptr;
};

TEST_F(MaterialSyncTest, QueuedValuesReachTheMaterialAtTheSynchronisationPoint) {
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  GCLib::QueueMaterialVector4(material, 0, colour);
  GCLib::QueueMaterialFloat(material, 1, 0.5f);
  EXPECT_EQ(material->GetParamRaw(kDiffuse), nullptr);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Stored(0, 2), 0.75f);
  EXPECT_FLOAT_EQ(Stored(1), 0.5f);
  // The later of two changes of one parameter wins.
  GCLib::QueueMaterialFloat(material, 1, 1.0f);
  GCLib::QueueMaterialFloat(material, 1, 2.0f);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Stored(1), 2.0f);
}

TEST_F(MaterialSyncTest, IndexMinusOneQueuesNothingAndIndicesPastTheParametersAreDropped) {
  EXPECT_EQ(GCLib::QueueMaterialFloat(material, -1, 3.0f), 0u);
  EXPECT_EQ(GCLib::QueueMaterialFloat(material, material->GetParamCount(), 3.0f), 0u) << "the first slot";
  GCLib::QueueMaterialFloat(material, 1, 4.0f);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Stored(1), 4.0f);
  EXPECT_EQ(material->GetParamCount(), 2);
}

TEST_F(MaterialSyncTest, ARingHoldsOneChangeLessThanItsSlots) {
  struct Case {
    const char* name;
    KIV::uint32 slots;
    KIV::uint32 (*push)(KIV::Material*);
  };
  static const float values[4] = {1, 2, 3, 4};
  const Case cases[] = {
      {"value", 2048, [](KIV::Material* m) { return GCLib::QueueMaterialValue(m, 1, 7u); }},
      {"float", 2048, [](KIV::Material* m) { return GCLib::QueueMaterialFloat(m, 1, 1.0f); }},
      {"vector2", 2048, [](KIV::Material* m) { return GCLib::QueueMaterialVector2(m, 0, values); }},
      {"vector3", 2048, [](KIV::Material* m) { return GCLib::QueueMaterialVector3(m, 0, values); }},
      {"vector4", 12288, [](KIV::Material* m) { return GCLib::QueueMaterialVector4(m, 0, values); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (KIV::uint32 i = 0; i < c.slots - 1; ++i) ASSERT_EQ(c.push(material), i);
    EXPECT_EQ(c.push(material), c.slots + 1);
    EXPECT_EQ(material->GetRefCount(), static_cast<int>(c.slots)) << "the test's and one a queued change";
    threads.RunSyncPoint();
    EXPECT_EQ(material->GetRefCount(), 1) << "written, the changes let the material go";
    // Drained, the ring takes changes again.
    EXPECT_LT(c.push(material), c.slots);
    threads.RunSyncPoint();
  }
}

TEST_F(MaterialSyncTest, ObjectChangesHoldTheirResourceUntilApplied) {
  auto* texture = KIV::NewObject<KIV::ITexture2d>("albedo", 4, 4, 1, 0);
  const int index = material->GetResourceIndex(kAlbedo);
  ASSERT_EQ(index, 0);
  GCLib::QueueMaterialObject(material, index, texture);
  EXPECT_EQ(texture->GetRefCount(), 2);
  threads.RunSyncPoint();
  EXPECT_EQ(material->GetResourceByIndex(index), texture);
  EXPECT_EQ(texture->GetRefCount(), 2) << "the queue's reference went, the material's came";
  GCLib::QueueMaterialObject(material, index, nullptr);
  threads.RunSyncPoint();
  EXPECT_EQ(material->GetResourceByIndex(index), nullptr);
  EXPECT_EQ(texture->GetRefCount(), 1);
  texture->Release();
}

TEST_F(MaterialSyncTest, EveryAcceptedChangeFromFourWritersIsAppliedExactlyOnce) {
  // Each change carries its own texture: a change applied twice would release it twice, one never
  // applied would keep its queue reference.
  constexpr int kWriters = 4, kWrites = 10000;
  std::vector<std::vector<KIV::ITexture2d*>> textures(kWriters);
  for (auto& list : textures) {
    for (int i = 0; i < kWrites; ++i) list.push_back(KIV::NewObject<KIV::ITexture2d>("t", 1, 1, 1, 0));
  }
  std::vector<std::vector<bool>> accepted(kWriters, std::vector<bool>(kWrites, false));
  std::atomic<int> running{kWriters};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kWrites; ++i) {
        accepted[w][i] = GCLib::QueueMaterialObject(material, 0, textures[w][i]) < MaterialParamSync::kRingSlots;
      }
      running.fetch_sub(1);
    });
  }
  while (running.load() > 0) threads.RunSyncPoint();
  for (std::thread& writer : writers) writer.join();
  threads.RunSyncPoint();
  int applied = 0;
  KIV::ITexture* current = material->GetResourceByIndex(0);
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kWrites; ++i) {
      KIV::ITexture2d* texture = textures[w][i];
      const int expected = texture == current ? 2 : 1;
      ASSERT_EQ(texture->GetRefCount(), expected) << "writer " << w << " change " << i;
      applied += accepted[w][i] ? 1 : 0;
    }
  }
  EXPECT_GT(applied, 0);
  material->SetResourceByIndex(0, nullptr);
  for (auto& list : textures) {
    for (KIV::ITexture2d* texture : list) texture->Release();
  }
}

TEST_F(MaterialSyncTest, ADestroyedAttachedSynchroniserDrainsOnceMoreThenFinishes) {
  GCLib::QueueMaterialFloat(material, 1, 6.0f);
  ASSERT_EQ(threads.GetSyncCount(), 1);
  MaterialSynchronizerController::DestroyInstance();
  EXPECT_EQ(threads.GetSyncCount(), 1);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Stored(1), 6.0f);
  EXPECT_EQ(threads.GetSyncCount(), 0);
  // A new controller is not attached: changes are refused, not lost in a ring nobody drains.
  EXPECT_EQ(GCLib::QueueMaterialFloat(material, 1, 1.0f), MaterialParamSync::kRingSlots + 1);
  ASSERT_TRUE(MaterialSynchronizerController::GetInstance()->Attach(&threads));
  EXPECT_FALSE(MaterialSynchronizerController::GetInstance()->Attach(&threads));
}

// A change to the bytes a parameter already holds leaves it as it is; any other change is written
// whole: a parameter never written takes even zeros, one of another size takes the new size though
// its first bytes are the same, and bits that compare equal as numbers but differ (0 and -0) count
// as different. Each case queues its changes one synchronisation point after the other.
TEST_F(MaterialSyncTest, AChangeIsWrittenUnlessTheParameterHoldsItsVeryBytes) {
  struct Change {
    int size;  // 2 or 4 floats
    float values[4];
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::vector<float> held;  // what the diffuse parameter holds at the end
  };
  const Case cases[] = {
      {"zeros into a parameter never written", {{4, {0, 0, 0, 0}}}, {0, 0, 0, 0}},
      {"the same value again", {{4, {1, 2, 3, 4}}, {4, {1, 2, 3, 4}}}, {1, 2, 3, 4}},
      {"another value", {{4, {1, 2, 3, 4}}, {4, {1, 2, 3, 5}}}, {1, 2, 3, 5}},
      {"a longer value with the same start", {{2, {1, 2}}, {4, {1, 2, 0, 0}}}, {1, 2, 0, 0}},
      {"a shorter value with the same start", {{4, {1, 2, 0, 0}}, {2, {1, 2}}}, {1, 2}},
      {"minus zero after zero", {{4, {0, 0, 0, 0}}, {4, {-0.0f, 0, 0, 0}}}, {-0.0f, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KIV::Material* fresh = KIV::NewObject<KIV::Material>("fresh");
    fresh->DeclareParam(kDiffuse, 16);
    for (const Change& change : c.changes) {
      if (change.size == 2) {
        GCLib::QueueMaterialVector2(fresh, 0, change.values);
      } else {
        GCLib::QueueMaterialVector4(fresh, 0, change.values);
      }
      threads.RunSyncPoint();
    }
    const std::vector<KIV::uint8>* held = fresh->GetParamRaw(kDiffuse);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->size(), c.held.size() * sizeof(float));
    EXPECT_EQ(std::memcmp(held->data(), c.held.data(), held->size()), 0);
    fresh->Release();
  }
}

// A semantic container over an object whose mesh holds the fixture's material: the container and
// the changes it queues keep the material alive when the mesh is swapped and the creator lets go.
class CollectedMaterialTest : public MaterialSyncTest {
 protected:
  void SetUp() override {
    MaterialSyncTest::SetUp();
    KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("wheel");
    mesh->AddMaterial(material);
    object = KIV::NewObject<KIV::CObject3d>("wheel");
    object->SetMesh(mesh);
    mesh->Release();
  }
  void TearDown() override {
    MaterialSyncTest::TearDown();
    if (object != nullptr) object->Release();
  }
  // The object's mesh replaced by one without materials: the old mesh and its references go.
  void SwapMesh() {
    KIV::CMesh* bare = KIV::NewObject<KIV::CMesh>("bare");
    object->SetMesh(bare);
    bare->Release();
  }

  KIV::CObject3d* object = nullptr;
};

TEST_F(CollectedMaterialTest, CollectedMaterialsOutliveTheirMeshAndStillTakeWrites) {
  GCLib::MaterialWithSpecificSemanticContainer container(kGloss);
  ASSERT_EQ(container.Collect(object), 1);
  EXPECT_EQ(container.GetMaterial(0), material);
  EXPECT_EQ(container.GetIndex(0), 1);
  SwapMesh();
  EXPECT_EQ(material->GetRefCount(), 2) << "the test's reference and the container's";
  container.Apply(0.75f);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Stored(1), 0.75f);
  container.Clear();
  EXPECT_EQ(container.GetCount(), 0);
  EXPECT_EQ(material->GetRefCount(), 1) << "a cleared container holds nothing";
}

TEST_F(CollectedMaterialTest, EachCollectHoldsAndTheContainerLetsGoWhenDestroyed) {
  {
    GCLib::MaterialWithSpecificSemanticContainer container(kGloss);
    EXPECT_EQ(container.Collect(object), 1);
    EXPECT_EQ(container.Collect(object), 1);
    EXPECT_EQ(container.Collect(nullptr), 0);
    EXPECT_EQ(material->GetRefCount(), 4) << "the test's, the mesh's and one a collected entry";
    GCLib::MaterialWithSpecificSemanticContainer unmatched(0x99u);
    EXPECT_EQ(unmatched.Collect(object), 0);
    EXPECT_EQ(material->GetRefCount(), 4) << "a material without the semantic is not held";
  }
  EXPECT_EQ(material->GetRefCount(), 2);
}

TEST_F(CollectedMaterialTest, AnIndexedListRefusesANullMaterialWithoutShiftingTheIndices) {
  {
    GCLib::IndexedMaterials listed;
    EXPECT_FALSE(listed.PushBack(nullptr, 7));
    EXPECT_TRUE(listed.IsEmpty());
    ASSERT_TRUE(listed.PushBack(material, 3));
    ASSERT_EQ(listed.Collect(object, kGloss), 1);
    ASSERT_EQ(listed.Count(), 2);
    EXPECT_EQ(listed.Index(0), 3) << "the refused push left no index behind";
    EXPECT_EQ(listed.Material(1), material);
    EXPECT_EQ(listed.Index(1), 1);
    EXPECT_EQ(material->GetRefCount(), 4) << "the test's, the mesh's and one per listed entry";
  }
  EXPECT_EQ(material->GetRefCount(), 2);
}

TEST_F(CollectedMaterialTest, AChangeQueuedBeforeTheLastReferenceGoesIsWrittenToALiveMaterial) {
  GCLib::MaterialWithSpecificSemanticContainer container(kGloss);
  ASSERT_EQ(container.Collect(object), 1);
  SwapMesh();
  container.Apply(0.5f);
  container.Clear();
  EXPECT_EQ(material->GetRefCount(), 2) << "the test's and the queued change's";
  material->Release();
  material = nullptr;
  // The change is written to the material it holds, which then goes (the sanitizers see a write to
  // a freed one).
  threads.RunSyncPoint();
}

}  // namespace material_sync_tests

// A semantic container keeps the materials it collected alive until it clears them or goes away, so
// a mesh swapped on a collected object cannot leave it writing to a freed material.
#include <gtest/gtest.h>

#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/MaterialWithSpecificSemanticContainer.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"

namespace material_semantic_container_tests {

using GCLib::MaterialWithSpecificSemanticContainer;

constexpr KIV::uint32 kFade = 0x21u, kOther = 0x22u;

class SemanticContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GCLib::MaterialSynchronizerController::GetInstance()->Attach(&threads));
    material = KIV::NewObject<KIV::Material>("rim");
    material->DeclareParam(kOther, 4);
    material->DeclareParam(kFade, 4);
    KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("wheel");
    mesh->AddMaterial(material);
    object = KIV::NewObject<KIV::CObject3d>("wheel");
    object->SetMesh(mesh);
    mesh->Release();
  }
  void TearDown() override {
    GCLib::MaterialSynchronizerController::DestroyInstance();
    threads.RunSyncPoint();
    object->Release();
    material->Release();
  }
  // The object's mesh replaced by one without materials: the old mesh and its references go.
  void SwapMesh() {
    KIV::CMesh* bare = KIV::NewObject<KIV::CMesh>("bare");
    object->SetMesh(bare);
    bare->Release();
  }
  float Fade() const {
    float value = 0.0f;
    material->GetParamByIndex(1, &value, sizeof value);
    return value;
  }

  KIV::CThreadManager threads;
  KIV::Material* material = nullptr;  // the test's own reference, to watch the count
  KIV::CObject3d* object = nullptr;
};

TEST_F(SemanticContainerTest, CollectedMaterialsOutliveTheirMeshAndStillTakeWrites) {
  MaterialWithSpecificSemanticContainer container(kFade);
  ASSERT_EQ(container.Collect(object), 1);
  ASSERT_EQ(container.GetCount(), 1);
  EXPECT_EQ(container.GetMaterial(0), material);
  EXPECT_EQ(container.GetIndex(0), 1);
  SwapMesh();
  EXPECT_EQ(material->GetRefCount(), 2) << "the test's reference and the container's";
  container.Apply(0.75f);
  threads.RunSyncPoint();
  EXPECT_FLOAT_EQ(Fade(), 0.75f);
  container.Clear();
  EXPECT_EQ(container.GetCount(), 0);
  EXPECT_EQ(material->GetRefCount(), 1) << "a cleared container holds nothing";
}

TEST_F(SemanticContainerTest, EachCollectHoldsAndTheContainerLetsGoWhenDestroyed) {
  {
    MaterialWithSpecificSemanticContainer container(kFade);
    EXPECT_EQ(container.Collect(object), 1);
    EXPECT_EQ(container.Collect(object), 1);
    EXPECT_EQ(container.Collect(nullptr), 0);
    EXPECT_EQ(material->GetRefCount(), 4) << "the test's, the mesh's and one a collected entry";
    MaterialWithSpecificSemanticContainer unmatched(0x99u);
    EXPECT_EQ(unmatched.Collect(object), 0);
    EXPECT_EQ(material->GetRefCount(), 4) << "a material without the semantic is not held";
  }
  EXPECT_EQ(material->GetRefCount(), 2);
}

}  // namespace material_semantic_container_tests

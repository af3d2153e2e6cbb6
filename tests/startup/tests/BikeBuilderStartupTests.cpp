// The bike builder on the sample bike of the game folder: its packs loaded into a graphic resource
// pool, the model copied into the bike's own world, the component made on the copy with its number
// plate; a file that does not load stops the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gamelibs/loading/BikeBuilder.h"
#include "gamelibs/resources/ResourcesManager.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/SectorBasedItem.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

using ResourceManagement::BikeBuilder;
using ResourceManagement::FileDescriptor;

// Runs BikeBuilder over a list of labelled files and inspects the component resource it fills.
// SetUp prepares the pool, the resource and the team attribute; a test then fills `files`, makes a
// builder on the resource, calls Build and reads the result through the resource and the builder.
// Pool, file list and parameters are shared by the builds within a test, so two bikes made there
// ask for the same paths. The name test at the end uses none of this.
class BikeBuilderTest : public startuptest::GameImagesTest {
 protected:
  // The base SetUp runs first because m_mounted is read right after it. Both the skip and a failed
  // pool Init return before the resource is made, leaving the pointer null.
  void SetUp() override {
    startuptest::GameImagesTest::SetUp();
    if (!m_mounted) GTEST_SKIP() << "no game folder";
    ASSERT_TRUE(pool.Init(&engine, 16));
    resource = MemNew<BikeBuilder::ComponentResource>(CObjectId("Bike_MX250"), nullptr, &pool);
    param.SetAttribute(CObjectId("TeamId"), "Plate");
  }
  // Runs even after a skip, hence the null check. The entries go before the resource itself, and
  // both while the pool and engine members still exist.
  void TearDown() override {
    if (resource != nullptr) {
      resource->ReleaseEntries();
      resource->Release();
    }
    startuptest::GameImagesTest::TearDown();
  }
  void AddFile(const char* label, const char* path) {
    FileDescriptor file;
    file.label = CObjectId(label);
    file.path = path;
    files.Add(file);
  }
  // The sample bike's files; its wheels are part of its own model.
  void AddSampleFiles() {
    AddFile("BikeBin", "Data\\Graphic\\Bikes\\MX250\\MX250.bin");
    // The same path as BikeBin under a second label, so the failure test can break the wheels
    // entry alone and leave the bike's model loadable.
    AddFile("WheelsBin", "Data\\Graphic\\Bikes\\MX250\\MX250.bin");
    AddFile("GraphicConfig", "Data\\Graphic\\Bikes\\MX250\\MX250_GraphicConfig.xml");
    AddFile("WheelsConfig", "Data\\Graphic\\Bikes\\MX250\\MX250_GraphicConfig.xml");
    AddFile("BehaviourConfig", "Data\\Graphic\\Bikes\\MX250\\MX250_BehaviourConfig.xml");
  }

  // Declared before the pool, which is given its address, so it is destroyed after it.
  KIV::CEngine engine;
  ResourceManagement::ResourcesManager pool;
  ResourceManagement::ResourceFiles files;
  ResourceManagement::ResourceParam param;
  BikeBuilder::ComponentResource* resource = nullptr;
};

TEST_F(BikeBuilderTest, TheSampleBikeIsBuiltOnItsOwnCopyOfTheModel) {
  AddSampleFiles();
  BikeBuilder builder(*resource, files, param, false);
  ASSERT_TRUE(builder.Build());
  GCLib::GraphicComponentInterface* component = resource->GetObject();
  ASSERT_NE(component, nullptr) << "the resource holds the bike";
  EXPECT_EQ(component, builder.GetComponent());

  KIV::CResourcePack* model = resource->FindPackByLabel(CObjectId("BikeBin"));
  KIV::CWorld* copy = builder.GetClonedWorld();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(copy, nullptr);
  // The copy is filed in the resource beside the loaded packs, under a label of its own.
  EXPECT_EQ(resource->FindPackByLabel(CObjectId("Cloned")), copy);
  EXPECT_EQ(std::string(copy->GetName()), std::string(model->GetName()) + "_Cloned");
  EXPECT_EQ(component->GetModelWorld(), copy) << "the component works on the bike's copy";
  EXPECT_GT(component->GetObject3dCount(), 0);
  // The copy's objects are not the shared model's.
  KIV::CObject3d* chassis = component->FindObject3d(KIV::Hash64("CHASSIS"));
  if (chassis == nullptr) chassis = component->FindObject3d(KIV::Hash64("Chassis"));
  ASSERT_NE(chassis, nullptr);
  EXPECT_NE(model->GetManager(0)->FindObject(chassis->GetNameId()), chassis);

  EXPECT_NE(component->FindGraphicItem(KIV::Hash64("Number")), nullptr) << "the plate NumberPlate";
}

TEST_F(BikeBuilderTest, AFileThatDoesNotLoadStopsTheBuild) {
  struct Case {
    const char* label;
    const char* path;
  };
  const Case cases[] = {
      {"WheelsBin", "Data\\Graphic\\Bikes\\MX250\\Missing.bin"},
      {"BehaviourConfig", "Data\\Graphic\\Bikes\\MX250\\Missing.xml"},
  };
  for (const Case& c : cases) {
    // The list belongs to the fixture: without the clear the second case would hold ten entries,
    // the first five still naming Missing.bin.
    files.Clear();
    AddSampleFiles();
    for (int i = 0; i < files.Count(); ++i) {
      if (files[i].label == CObjectId(c.label)) files[i].path = c.path;
    }
    BikeBuilder builder(*resource, files, param, false);
    EXPECT_FALSE(builder.Build()) << c.label;
    // Both cases build into the same resource, so this also shows that the first failed build left
    // no component behind for the second.
    EXPECT_EQ(resource->GetObject(), nullptr) << c.label << ": no bike held";
  }
}

// Two bikes of one model: dirt written on the first one's body and damage paint on the second's show
// on each bike's own materials only, and the shared model keeps its clean ones.
TEST_F(BikeBuilderTest, TwoBikesOfOneModelAreDirtiedAndDamagedApart) {
  KIV::CThreadManager threads;
  // Attached before the bikes are built and before the sync point that the drawn values are read
  // after.
  ASSERT_TRUE(GCLib::MaterialSynchronizerController::GetInstance()->Attach(&threads));
  AddSampleFiles();
  // TearDown knows only `resource`, so this second one is released by hand at the end of the test.
  auto* other = MemNew<BikeBuilder::ComponentResource>(CObjectId("Bike_MX250_2"), nullptr, &pool);
  BikeBuilder first(*resource, files, param, false);
  BikeBuilder second(*other, files, param, false);
  ASSERT_TRUE(first.Build());
  ASSERT_TRUE(second.Build());
  // The class id is compared before the static_cast; a missing bike, a missing item or an item of
  // another class all give null.
  auto body = [](GCLib::GraphicComponentInterface* bike) {
    GCLib::GraphicItem* item = bike != nullptr ? bike->FindGraphicItem(KIV::Hash64("Body")) : nullptr;
    return item != nullptr && item->GetClassId() == GCLib::SectorBasedItem::kClassId
               ? static_cast<GCLib::SectorBasedItem*>(item)
               : nullptr;
  };
  GCLib::SectorBasedItem* dirty = body(resource->GetObject());
  GCLib::SectorBasedItem* damaged = body(other->GetObject());
  ASSERT_NE(dirty, nullptr);
  ASSERT_NE(damaged, nullptr);
  ASSERT_GT(dirty->GetMaterialCount(), 0);
  ASSERT_EQ(dirty->GetMaterialCount(), damaged->GetMaterialCount());
  for (int m = 0; m < dirty->GetMaterialCount(); ++m) {
    EXPECT_NE(dirty->GetMaterial(m), damaged->GetMaterial(m)) << "material " << m << " is each bike's own";
    EXPECT_STREQ(dirty->GetMaterial(m)->GetName(), damaged->GetMaterial(m)->GetName());
  }

  // The first bike's front sector gets (coarse, fine) dirt; the second's damage level on channel A.
  dirty->SetSectorPair(0, 0.4f, 0.3f);
  // Component 3 is the last of the four floats, so the read gives {0, 0, 0, 0.75}, while the pair
  // above fills the first two: {0.4, 0.3, 0, 0}.
  damaged->SetSectorComponent(0, 3, 0.75f);
  threads.RunSyncPoint();
  auto drawn = [](const GCLib::SectorBasedItem* item) {
    // Filled with -1 so that a read which writes nothing cannot pass for zeros; the 16 below is
    // four floats in bytes.
    std::vector<float> v(4, -1.0f);
    const KIV::Material* material = item->GetMaterial(0);
    material->GetParamByIndex(material->GetParamIndex(GCLib::SectorBasedItem::kSectorSemantics[0]), v.data(), 16);
    return v;
  };
  EXPECT_EQ(drawn(dirty), (std::vector<float>{0.4f, 0.3f, 0.0f, 0.0f}));
  EXPECT_EQ(drawn(damaged), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.75f}));
  // The model both were copied from is never drawn and keeps what it was loaded with.
  KIV::CResourcePack* model = resource->FindPackByLabel(CObjectId("BikeBin"));
  ASSERT_NE(model, nullptr);
  const KIV::Material* original = model->GetMaterials().Find(dirty->GetMaterial(0)->GetNameId());
  ASSERT_NE(original, nullptr);
  EXPECT_NE(original, dirty->GetMaterial(0));
  const std::vector<KIV::uint8>* raw = original->GetParamRaw(GCLib::SectorBasedItem::kSectorSemantics[0]);
  // No stored bytes for the parameter and all-zero bytes both count as clean.
  EXPECT_TRUE(raw == nullptr || std::all_of(raw->begin(), raw->end(), [](KIV::uint8 b) { return b == 0; }));

  // The controller was attached to the local thread manager, so it is destroyed while `threads`
  // still exists.
  GCLib::MaterialSynchronizerController::DestroyInstance();
  threads.RunSyncPoint();
  other->ReleaseEntries();
  other->Release();
}

// The two ids are joined without a separator: "Rider07" and "P3" give "Rider07P3" after the
// prefix.
TEST(BikeBuilderNames, AClonedRiderIsNamedAfterItsRiderAndParticipant) {
  ResourceManagement::ResourceParam rider;
  rider.SetAttribute(CObjectId("RiderId"), "Rider07");
  rider.SetAttribute(CObjectId("ParticipantId"), "P3");
  EXPECT_EQ(BikeBuilder::ClonedRiderName(rider), "ClonedRider_Rider07P3");
}

}  // namespace

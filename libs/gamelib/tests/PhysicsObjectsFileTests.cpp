// The track's physics objects file: models and instances tied to collidable objects, the index
// rules, element names, the default registration and the world's other collidable objects.
#include <gtest/gtest.h>

#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/World.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace physicsobjects_tests {

using objtest::Ref;

// Each test writes a small file, has the world load it and looks at the collidable objects
// registered. The models built in SetUp are what the index attributes in those files refer to.
class PhysicsObjectsFileTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    world = static_cast<CGameWorld*>(CGameWorld::Create());
    pvs = KIV::CWorldManager::Create(KIV::CPVSWorld::kClassId);
    // 0: a collidable plain model, 1: a model without the property, 2: an instanced collidable
    // model whose records 1 and 2 hold each other's identifiers.
    KIV::CObject3d* plain = KIV::CObjects3dManager::Create(KIV::CLODModel3d::kClassId, "Cone");
    objtest::SetString(plain, "CollidableObject", "A");
    KIV::CObject3d* decor = KIV::CObjects3dManager::Create(KIV::CLODModel3d::kClassId, "Tree");
    const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
    KIV::CMesh* mesh = objtest::MakeMesh("Post", lo, hi);
    KIV::CInstancingLODModel3d* posts = objtest::MakeInstancedModel("Posts", 3, mesh);
    objtest::SetString(posts, "CollidableObject", "B");
    KIV::InstanceData data;
    KIV::InstanceBufferMaker::GetInstanceData(mesh->GetInstanceBuffer(), data);
    // Identifiers first equal the record numbers, then 1 and 2 are swapped, so a lookup by
    // position and one by identifier give different records.
    for (KIV::uint32 i = 0; i < 3; ++i) data.records[i].identifier = i;
    data.records[1].identifier = 2;
    data.records[2].identifier = 1;
    // The order of adding fixes the file's indices: cone 0, tree 1, posts 2. The cast gives the
    // braced list a single element type, which the loop needs.
    for (KIV::CObject3d* o : {plain, decor, static_cast<KIV::CObject3d*>(posts)}) {
      pvs->GetObjects().Add(o);
      // The visibility world keeps the object alive from here on, so the creator's reference is
      // given up.
      o->Release();
    }
    mesh->Release();
    world->SetPVSWorld(pvs);
  }
  void TearDown() override {
    // pvs was handed to the world but the fixture still holds its own reference, so both are
    // released, and the base class cleans up last.
    world->Release();
    pvs->Release();
    xmltest::XmlFolderTest::TearDown();
  }
  void WriteFile(const std::string& body) { Write("Phy.xml", "<PhysicsObjects>" + body + "</PhysicsObjects>"); }
  // Returns the world's own list by reference, so each call shows its present state.
  const KIV::CGrowableArray<CDeformableCollidableObj3d*>& Registered() { return world->GetCollidableObjects().GetObjects(); }

  CGameWorld* world = nullptr;
  KIV::CWorld* pvs = nullptr;
};

// Four elements give two objects. Index 1 names the tree, which lacks the property and is passed
// over without an error; the element called other is ignored, as its index 99 would otherwise fail
// the load.
TEST_F(PhysicsObjectsFileTest, ObjectsTakeTheirModelSampleAndTriangle) {
  WriteFile(R"(<object index="0" sample="12" triangle="345"/><OBJECT index="1" sample="1"/>
               <other index="99"/><object index="2" instance="0" sample="5" triangle="6"/>)");
  ASSERT_TRUE(world->LoadPhysicsObjectsFile("Phy.xml"));
  ASSERT_EQ(Registered().Count(), 2);
  EXPECT_EQ(Registered()[0]->GetObject3d(), pvs->GetObjects().GetAt(0));
  EXPECT_EQ(Registered()[0]->GetModelIndex(), 0);
  EXPECT_EQ(Registered()[0]->GetSample(), 12);
  EXPECT_EQ(Registered()[0]->GetTriangle(), 345);
  // The position in the list is not the model index: the second entry is model 2, because the tree
  // added nothing.
  EXPECT_EQ(Registered()[1]->GetModelIndex(), 2);
  EXPECT_EQ(Registered()[1]->GetSample(), 5);
}

// A negative, absent or unknown instance on the instanced model skips that element only; the load
// still succeeds with the one good object.
TEST_F(PhysicsObjectsFileTest, InstanceIsFoundByItsStoredIdentifier) {
  WriteFile(R"(<object index="2" instance="1" sample="1" triangle="1"/>
               <object index="2" instance="-1"/><object index="2"/><object index="2" instance="7"/>)");
  ASSERT_TRUE(world->LoadPhysicsObjectsFile("Phy.xml"));
  ASSERT_EQ(Registered().Count(), 1);
  // Record 2 holds identifier 1: its translation (x = 20) places the object.
  EXPECT_FLOAT_EQ(Registered()[0]->GetCurrentTransform().m[3][0], 20.0f);
}

TEST_F(PhysicsObjectsFileTest, BadIndicesEndTheLoadWithFalse) {
  struct Case {
    const char* body;
    int registered;
  };
  // Index 3 is one past the last model, and the object before it stays registered. 4294967295
  // would become -1 if wrapped to 32 signed bits, and 1x would pass as the valid index 1 if
  // parsing stopped at the letter.
  const Case cases[] = {
      {R"(<object sample="3"/>)", 0},
      {R"(<object index="0"/><object index="3"/>)", 1},
      {R"(<object index="-1"/>)", 0},
      {R"(<object index="4294967295"/>)", 0},
      {R"(<object index="1x"/>)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    WriteFile(c.body);
    EXPECT_FALSE(world->LoadPhysicsObjectsFile("Phy.xml"));
    // The list is not cleared between cases, yet the third expects 0 after the second left 1, so
    // each load must start by emptying it.
    EXPECT_EQ(Registered().Count(), c.registered);
  }
}

TEST_F(PhysicsObjectsFileTest, SetUpRunsTheDefaultRuleOnlyWithoutALoadedFile) {
  // A world object outside the visibility world joins after the file's objects.
  KIV::CObject3d* barrier = KIV::CObjects3dManager::Create(KIV::CLODModel3d::kClassId, "Barrier");
  objtest::SetString(barrier, "CollidableObject", "A");
  // Added to the game world's own objects and not to pvs, so no index in the file can name it.
  world->GetObjects().Add(barrier);
  barrier->Release();

  // The first element is good and the second out of range. Only the cone remains: a failed load
  // also keeps the barrier from joining.
  WriteFile(R"(<object index="0"/><object index="9"/>)");
  world->SetupPhysicsObjects("Phy.xml");
  EXPECT_EQ(world->GetBaseValue(), 10u);
  // Loaded but failed: no default registration.
  EXPECT_EQ(Registered().Count(), 1);

  world->GetCollidableObjects().Clear();
  WriteFile(R"(<object index="0"/>)");
  world->SetupPhysicsObjects("Phy.xml");
  // The cone from the file comes first, then the barrier. The posts are collidable too but stay
  // out, since a loaded file replaces the default rule.
  ASSERT_EQ(Registered().Count(), 2);
  EXPECT_EQ(Registered()[1]->GetObject3d(), barrier);

  world->GetCollidableObjects().Clear();
  // With no file to load, the cone, the posts and the barrier are all registered. The check is a
  // lower bound and leaves open how many entries the instanced model brings.
  world->SetupPhysicsObjects("Missing.xml");
  // The default rule: the collidable models and the world's collidable object.
  EXPECT_GE(Registered().Count(), 3);
  world->GetCollidableObjects().Clear();
  world->SetupPhysicsObjects("");
  EXPECT_GE(Registered().Count(), 3);
}

TEST_F(PhysicsObjectsFileTest, NoVisibilityWorldLoadsNothing) {
  WriteFile(R"(<object index="0"/>)");
  EXPECT_TRUE(world->HasPVSWorld());
  // Only detaches it from the game world; the fixture's reference keeps pvs valid for TearDown.
  // Index 0 is good in the other tests, so the failure below comes from the missing visibility
  // world.
  world->SetPVSWorld(nullptr);
  EXPECT_FALSE(world->HasPVSWorld());  // the world's loading and mobile sounds follow it
  EXPECT_FALSE(world->LoadPhysicsObjectsFile("Phy.xml"));
  EXPECT_EQ(Registered().Count(), 0);
}

}  // namespace physicsobjects_tests

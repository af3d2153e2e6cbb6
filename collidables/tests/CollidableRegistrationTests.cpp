// Registering 3D objects as deformable collidable objects, and moving them.
#include <gtest/gtest.h>

#include "collidables/CollidableObjectManager.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/tests/ObjectTestSupport.h"

namespace {

using objtest::Ref;
using Obj = CDeformableCollidableObj3d;

// These corners go to every MakeMesh call in this file. They span 2 units on each axis, and since
// the tests check grouping, counts and transforms rather than sizes, one box serves them all.
const float kMin[3] = {-1, 0, -1};
const float kMax[3] = {1, 2, 1};

// The crate carries the only PhyTrigger text, and its children are reached through it. The plank
// is tried alone first, so the later group of two also shows that this earlier call did not stop
// it from joining its trigger.
TEST(CollidableRegistrationTest, PiecesComeWithTheirTrigger) {
  CollidableObjectManager manager;
  Ref<KIV::CObject3d> crate(KIV::NewObject<KIV::CObject3d>("Crate"));
  objtest::SetString(crate, "PhyTrigger", "Breakable");
  Ref<KIV::CObject3d> plank(KIV::NewObject<KIV::CObject3d>("Plank"));
  Ref<KIV::CObject3d> lid(KIV::NewObject<KIV::CObject3d>("Lid"));
  Ref<KIV::CObject3d> shape(KIV::NewObject<KIV::CObject3d>("COLLISIONSHAPE"));
  crate->AddChild(plank);
  crate->AddChild(lid);
  crate->AddChild(shape);

  // A piece on its own registers nothing.
  EXPECT_TRUE(manager.RegisterObject3d(nullptr, plank));
  // The call returned true although nothing was listed, so its result cannot be read as "an object
  // was made".
  EXPECT_EQ(manager.GetObjects().Count(), 0);

  ASSERT_TRUE(manager.RegisterObject3d(nullptr, crate));
  Obj* trigger = FindDeformableOf(crate);
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->GetGroupIndex(), 0);
  EXPECT_NE(trigger->GetAcceptedBits() & 0x40000000u, 0u);
  ASSERT_EQ(manager.GetGroupCount(), 1);
  // The crate has three children but two pieces, because the child named COLLISIONSHAPE is left
  // out of the group.
  EXPECT_EQ(manager.GetGroup(0)->m_pieceCount, 2);
  EXPECT_EQ(manager.GetGroupObjectCount(0), 2);
  // Pieces keep the order in which the children were added: plank at 0, lid at 1.
  EXPECT_EQ(manager.GetGroupObject(0, 1)->GetObject3d(), lid.get());
  EXPECT_EQ(FindDeformableOf(plank)->GetGroupIndex(), 0);
  EXPECT_EQ(FindDeformableOf(shape), nullptr);
  // One trigger plus two pieces makes three.
  EXPECT_EQ(manager.GetObjects().Count(), 3);

  // Breaking it shows the planks.
  trigger->MarkBroken(0);
  manager.Update(nullptr);
  EXPECT_TRUE(FindDeformableOf(lid)->IsVisible());
  EXPECT_EQ(crate->GetFlags() & 1u, 1u);
}

// Only the joint material without a collision class reaches group 0. The other two cases are still
// registered as deformable objects, with -1 as their group index.
TEST(CollidableRegistrationTest, DeformableGroupNeedsJointMaterialsAndNoCollisionClass) {
  Ref<KIV::Material> joints(objtest::MakeMaterial("Joints", {"g_vMorphJoints"}));
  Ref<KIV::Material> points(objtest::MakeMaterial("Points", {"g_vMorphPoint"}));
  struct Case {
    const char* label;
    KIV::Material* material;
    const char* collisionClass;
    int expectedGroup;
  };
  const Case cases[] = {{"joints", joints, nullptr, 0}, {"points", points, nullptr, -1}, {"classed", joints, "A", -1}};
  for (const Case& c : cases) {
    // A new manager for each case keeps groups from piling up, so 0 can be expected whenever a
    // group is made.
    CollidableObjectManager manager;
    Ref<KIV::CMesh> mesh(objtest::MakeMesh("Flag", kMin, kMax, c.material));
    Ref<KIV::CObject3d> flag(KIV::NewObject<KIV::CObject3d>("Flag"));
    flag->SetMesh(mesh);
    objtest::SetString(flag, "PhyType", "Deformable1");
    // A null class leaves the property unset, which is not the same as setting an empty text.
    if (c.collisionClass != nullptr) objtest::SetString(flag, "CollidableObject", c.collisionClass);
    ASSERT_TRUE(manager.RegisterObject3d(nullptr, flag)) << c.label;
    EXPECT_EQ(FindDeformableOf(flag)->GetGroupIndex(), c.expectedGroup) << c.label;
  }
}

TEST(CollidableRegistrationTest, InstancingModelWithALimit) {
  CollidableObjectManager manager;
  Ref<KIV::CMesh> mesh(objtest::MakeMesh("Cone", kMin, kMax));
  Ref<KIV::CInstancingLODModel3d> model(objtest::MakeInstancedModel("Cones", 10, mesh));
  KIV::CGrowableArray<Obj*> others;
  // Ten instances limited to 4 give one returned object and three more in the list.
  Obj* first = manager.AddDeformableObject(KIV::CRenderDevice::GetDefault(), model, 4, others, nullptr, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(others.Count(), 3);
  KIV::InstanceData data;
  ASSERT_TRUE(KIV::InstanceBufferMaker::GetInstanceData(mesh->GetInstanceBuffer(), data));
  // The limit also reaches the mesh's instance buffer, which now reports 4 records instead of 10.
  // Identifiers start at 100, so record 3 holds 103.
  EXPECT_EQ(data.count, 4u);
  EXPECT_EQ(data.records[3].identifier, 103u);
  // Each copy reads its own instance.
  EXPECT_EQ(others[2]->GetInstanceId(), 103);
  // Instances stand 10 apart along x, so instance 3 is at 30 and the first at 0.
  EXPECT_EQ(others[2]->GetCurrentTransform().m[3][0], 30.0f);
  EXPECT_EQ(first->GetCurrentTransform().m[3][0], 0.0f);
  EXPECT_EQ(others[0]->GetManager(), &manager);
  // AddDeformableObject hands its references to the caller, so the returned object and each listed
  // one must be released here, while the manager is still alive.
  first->Release();
  for (Obj* o : others) o->Release();
}

TEST(CollidableRegistrationTest, RegisteringAnInstancingModelListsEveryInstance) {
  CollidableObjectManager manager;
  Ref<KIV::CMesh> mesh(objtest::MakeMesh("Tyre", kMin, kMax));
  Ref<KIV::CInstancingLODModel3d> model(objtest::MakeInstancedModel("Tyres", 10, mesh));
  ASSERT_TRUE(manager.RegisterObject3d(KIV::CRenderDevice::GetDefault(), model));
  ASSERT_EQ(manager.GetObjects().Count(), 10);
  // After registration one reference is left on each object, so no extra one from its creation
  // stays behind.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(manager.GetObjects()[i]->GetRefCount(), 1) << i;

  // A model without instance data gives nothing.
  Ref<KIV::CMesh> bare(objtest::MakeMesh("Bare", kMin, kMax));
  Ref<KIV::CInstancingLODModel3d> empty(KIV::NewObject<KIV::CInstancingLODModel3d>("Empty"));
  empty->AddLevel(1.0f, bare);
  EXPECT_FALSE(manager.RegisterObject3d(nullptr, empty));
  // The failed call leaves the ten earlier objects listed.
  EXPECT_EQ(manager.GetObjects().Count(), 10);
}

TEST(CollidableRegistrationTest, ParentInstancesPlaceOnlyTheInstancesTheyHave) {
  CollidableObjectManager manager;
  Ref<KIV::CMesh> parentMesh(objtest::MakeMesh("Stand", kMin, kMax));
  Ref<KIV::CInstancingLODModel3d> parent(objtest::MakeInstancedModel("Stands", 2, parentMesh, 0x1u));
  // Translation sits in the last row, elements 12 to 14, so this moves the parent by 100 along z.
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 100, 1};
  parent->SetLocalMatrix(world);
  Ref<KIV::CMesh> mesh(objtest::MakeMesh("Flag", kMin, kMax));
  Ref<KIV::CInstancingLODModel3d> model(objtest::MakeInstancedModel("Flags", 4, mesh, 0x1u));
  KIV::CGrowableArray<Obj*> others;
  Obj* first = manager.AddDeformableObject(nullptr, model, CollidableObjectManager::kNoLimit, others, parent, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(others.Count(), 3);
  // Instance 1 (x 10) is relative to parent instance 1 (x 10, z 100).
  EXPECT_FLOAT_EQ(others[0]->GetCurrentTransform().m[3][0], 0.0f);
  EXPECT_FLOAT_EQ(others[0]->GetCurrentTransform().m[3][2], -100.0f);
  // Instances 2 and 3 lie beyond the parent's two: read as they stand.
  EXPECT_FLOAT_EQ(others[2]->GetCurrentTransform().m[3][0], 30.0f);
  // Instance 3 keeps its own x of 30 and z of 0. If the parent's matrix were applied without a
  // matching parent instance, z would be -100.
  EXPECT_FLOAT_EQ(others[2]->GetCurrentTransform().m[3][2], 0.0f);
  first->Release();
  for (Obj* o : others) o->Release();
}

TEST(CollidableRegistrationTest, GetOrCreateDeformableReusesTheControllersObject) {
  CollidableObjectManager manager;
  Ref<KIV::CObject3d> pole(KIV::NewObject<KIV::CObject3d>("Pole"));
  Obj* a = manager.GetOrCreateDeformable(pole, 0);
  ASSERT_NE(a, nullptr);
  // The second call finds the object already on the pole and adds a reference, so each call needs
  // its own Release.
  Obj* b = manager.GetOrCreateDeformable(pole, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->GetRefCount(), 2);
  EXPECT_EQ(pole->GetControllerCount(), 1);
  b->Release();
  a->Release();
  // The last reference took the controller away with the object.
  EXPECT_EQ(pole->GetControllerCount(), 0);
}

TEST(CollidableRegistrationTest, SetTransformAndResetAll) {
  CollidableObjectManager manager;
  Ref<KIV::CObject3d> sign(KIV::NewObject<KIV::CObject3d>("Sign"));
  // The matrix swaps x and z and scales by 3. Its determinant is negative, so the scale is kept as
  // -3: dividing by -3 leaves a determinant of -27 / -27 = 1, a proper rotation.
  const float mirrored[16] = {0, 0, 3, 0, 0, 3, 0, 0, 3, 0, 0, 0, 1, 2, 3, 1};  // determinant -27
  sign->SetLocalMatrix(mirrored);
  ASSERT_TRUE(manager.RegisterObject3d(nullptr, sign));
  Obj* d = FindDeformableOf(sign);
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->GetScale()[0], -3.0f);

  Ref<KIV::CObject3d> stranger(KIV::NewObject<KIV::CObject3d>("Stranger"));
  EXPECT_FALSE(manager.SetTransform(stranger, KIV::GMatrix::IDENTITY));
  EXPECT_FALSE(manager.SetTransform(nullptr, KIV::GMatrix::IDENTITY));
  // Refused calls, for an unregistered object or for null, must not queue anything for the next
  // Update.
  EXPECT_EQ(manager.GetDirtyObjects().Count(), 0);

  ASSERT_TRUE(manager.SetTransform(sign, KIV::GMatrix::IDENTITY));
  // The new transform is read from the 3D object after Update. The identity's 1 comes out as -3
  // because the stored scale survives the move, while the translation is replaced.
  manager.Update(nullptr);
  EXPECT_FLOAT_EQ(sign->GetLocalMatrix()[0], -3.0f);
  EXPECT_FLOAT_EQ(sign->GetLocalMatrix()[12], 0.0f);

  manager.ResetAllTransforms();
  manager.Update(nullptr);
  // The initial transform holds the rotation without its scale, so each element of the upper 3x3
  // has to be multiplied by -3 to match the local matrix.
  const KIV::GMatrix& initial = d->GetInitialTransform();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(sign->GetLocalMatrix()[r * 4 + c], -3.0f * initial.m[r][c]);
  }
  // The translation is not scaled: y comes back as the 2 it was placed with.
  EXPECT_FLOAT_EQ(sign->GetLocalMatrix()[13], 2.0f);
}

}  // namespace

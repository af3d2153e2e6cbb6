// Deformable collidable objects: binding a model (collision box, morph data and constants),
// instance data, change marking and the manager's frame update.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/objects/DeformableCollidableObj3dManager.h"
#include "gamelibs/tests/ObjectTestSupport.h"

namespace {

using objtest::Ref;
using Obj = CDeformableCollidableObj3d;

// The box is 2 wide, 3 high and 4 deep. The expected corner and reciprocal height in the tests
// below come from these numbers.
const float kMin[3] = {-1, 0, -2};
const float kMax[3] = {1, 3, 2};

// Supplies a manager and objects bound to it. Changes made to an object collect in the manager's
// dirty list and reach the 3D objects or instance buffers when Update runs.
class DeformableTest : public ::testing::Test {
 protected:
  // A new deformable object of the manager (the manager's dirty list holds its own references).
  Obj* Make(KIV::CObject3d* object, KIV::uint32 bits = 0) {
    // The manager is set before Init. AddObject takes the manager's own reference, after which the
    // creating one is released, so the returned pointer is borrowed and valid only while the
    // manager keeps the object.
    Obj* d = KIV::NewObject<Obj>();
    d->SetManager(&m_manager);
    EXPECT_TRUE(d->Init(object, bits));
    m_manager.AddObject(d);
    d->Release();
    return d;
  }

  CDeformableCollidableObj3dManager m_manager;
};

// Mesh A has no morph parameter, so B is the first that counts and its material sets kind 1. C's
// material would be another kind alone, yet it still joins the list, while Plain stays out.
TEST_F(DeformableTest, FirstMorphMeshChoosesTheKindAndEveryMaterialJoins) {
  Ref<KIV::Material> points(objtest::MakeMaterial("Points", {"g_vMorphPoint"}));
  Ref<KIV::Material> joints(objtest::MakeMaterial("Joints", {"g_vMorphJoints", "g_fHidefNoiseMultiplier"}));
  Ref<KIV::Material> plain(objtest::MakeMaterial("Plain", {"g_DiffuseMap"}));
  Ref<KIV::CMesh> a(objtest::MakeMesh("A", kMin, kMax, plain));
  Ref<KIV::CMesh> b(objtest::MakeMesh("B", kMin, kMax, points));
  Ref<KIV::CMesh> c(objtest::MakeMesh("C", kMin, kMax, joints));
  Ref<KIV::CLODModel3d> model(KIV::NewObject<KIV::CLODModel3d>("Banner"));
  model->AddLevel(10.0f, a);
  // B goes into level 0 next to A, which puts it ahead of C in level 1.
  model->AddLevelMesh(0, b);
  model->AddLevel(50.0f, c);
  Obj* d = Make(model);
  ASSERT_NE(d->GetMorphData(), nullptr);
  EXPECT_EQ(d->GetMorphData()->m_kind, 1u);
  ASSERT_EQ(d->GetMorphData()->m_materials.Count(), 2);
  EXPECT_EQ(d->GetMorphData()->m_materials[0], points.get());
  EXPECT_EQ(d->GetMorphData()->m_materials[1], joints.get());
  // Morph objects accept visibility and morph changes only.
  EXPECT_EQ(d->GetAcceptedBits(), 0x20000480u);
  // Kind 1 writes its nine points where the material takes them (not the joints).
  ASSERT_NE(points->GetParamRaw(objtest::Semantic("g_vMorphPoint")), nullptr);
  // Nine points of four floats: 9 * 16 = 144 bytes.
  EXPECT_EQ(points->GetParamRaw(objtest::Semantic("g_vMorphPoint"))->size(), 144u);
  // A parameter that was never written reads back as null. Joining the material list does not mean
  // that each parameter of the material gets data.
  EXPECT_EQ(joints->GetParamRaw(objtest::Semantic("g_vMorphJoints")), nullptr);
  // The controller finds the object again.
  EXPECT_EQ(FindDeformableOf(model), d);
}

// The child's mesh supplies the collision box only. The representative mesh and the axis constants
// still come from the object's own mesh.
TEST_F(DeformableTest, CollisionShapeChildGivesTheBoxAfterTheAxisConstants) {
  Ref<KIV::Material> box(objtest::MakeMaterial("Box", {"g_vMeshAxisX", "g_vMeshAxisY", "g_vMeshAxisZ", "g_vMeshInfVertex"}));
  Ref<KIV::CMesh> mesh(objtest::MakeMesh("Pole", kMin, kMax, box));
  const float shapeMin[3] = {0, 0, 0}, shapeMax[3] = {0.5f, 0.5f, 0.5f};
  Ref<KIV::CMesh> shapeMesh(objtest::MakeMesh("Shape", shapeMin, shapeMax));
  Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Pole"));
  object->SetMesh(mesh);
  Ref<KIV::CObject3d> shape(KIV::NewObject<KIV::CObject3d>("COLLISIONSHAPE"));
  shape->SetMesh(shapeMesh);
  object->AddChild(shape);
  Obj* d = Make(object);
  EXPECT_TRUE(d->GetCollisionBox() == shapeMesh->GetBoundingBox());
  EXPECT_EQ(d->GetRepresentativeMesh(), mesh.get());
  ASSERT_NE(d->GetMorphData(), nullptr);
  EXPECT_EQ(d->GetMorphData()->m_kind, 0u);
  const std::vector<KIV::uint8>* axisY = box->GetParamRaw(objtest::Semantic("g_vMeshAxisY"));
  ASSERT_NE(axisY, nullptr);
  float y[4];
  // Parameters are kept as raw bytes, so the floats are copied out instead of being read through a
  // cast pointer.
  std::memcpy(y, axisY->data(), sizeof y);
  // The fourth component is the reciprocal of the box's extent along the axis. Had the shape
  // child's box been used, it would be 1 / 0.5 = 2 instead of 1/3.
  EXPECT_EQ(y[1], 1.0f);
  EXPECT_FLOAT_EQ(y[3], 1.0f / 3.0f);  // the mesh box is 3 high
  const std::vector<KIV::uint8>* corner = box->GetParamRaw(objtest::Semantic("g_vMeshInfVertex"));
  ASSERT_NE(corner, nullptr);
  // Three floats, without a fourth component. The corner is kMin, whereas the shape's box would
  // give zeros.
  ASSERT_EQ(corner->size(), 12u);
  float c0[3];
  std::memcpy(c0, corner->data(), sizeof c0);
  EXPECT_EQ(c0[0], -1.0f);
  EXPECT_EQ(c0[2], -2.0f);
}

// The letter picks a level by its place in the alphabet: "B" is the second level, Far. "C" would
// be a third, which the model lacks, so the collision box stays empty instead of falling back to
// another level.
TEST_F(DeformableTest, CollisionClassNamesTheLevelOfTheBox) {
  const float farMin[3] = {5, 5, 5}, farMax[3] = {6, 7, 8};
  Ref<KIV::CMesh> near(objtest::MakeMesh("Near", kMin, kMax));
  Ref<KIV::CMesh> far(objtest::MakeMesh("Far", farMin, farMax));
  struct Case {
    const char* letter;
    bool empty;
  };
  for (const Case& c : {Case{"C", true}, Case{"B", false}}) {
    // A new model for each case, with the property set before Make, because the box is chosen
    // while the object is being bound.
    Ref<KIV::CLODModel3d> model(KIV::NewObject<KIV::CLODModel3d>("Sign"));
    model->AddLevel(10.0f, near);
    model->AddLevel(50.0f, far);
    objtest::SetString(model, "CollidableObject", c.letter);
    Obj* d = Make(model);
    EXPECT_EQ(d->GetCollisionBox().IsEmpty(), c.empty) << c.letter;
    if (!c.empty) {
      EXPECT_TRUE(d->GetCollisionBox() == far->GetBoundingBox());
      EXPECT_EQ(d->GetRepresentativeMesh(), far.get());
    }
  }
}

// The determinant is -2 * 2 * 2 = -8. The sign is not pinned on the mirrored x axis: all three
// scales become -2. Dividing the rows by -2 gives (1,0,0), (0,-1,0) and (0,0,-1), which no longer
// mirror.
TEST_F(DeformableTest, NegativeDeterminantGivesNegativeScales) {
  Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Mirror"));
  const float m[16] = {-2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 5, 6, 1};
  object->SetLocalMatrix(m);
  Obj* d = Make(object);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(d->GetScale()[i], -2.0f);
  // The initial rows are orthonormal; the translation stays.
  const KIV::GMatrix& initial = d->GetInitialTransform();
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(std::sqrt(initial.m[r][0] * initial.m[r][0] + initial.m[r][1] * initial.m[r][1] +
                          initial.m[r][2] * initial.m[r][2]),
                1.0f, 1e-6f);
  }
  // Only the three rows are divided by the scale. Dividing the translation as well would turn 5
  // into -2.5.
  EXPECT_EQ(initial.m[3][1], 5.0f);
  d->ResetTransform();
  for (int r = 0; r < 3; ++r) {
    // Resetting multiplies the scale back in, so the current rows are -2 times the initial ones.
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(d->GetCurrentTransform().m[r][c], -2.0f * initial.m[r][c]);
  }
  // Masked, so that further pending bits don't matter, but all five bits of 0x847 must be set.
  EXPECT_EQ(d->GetPendingBits() & 0x847u, 0x847u);
}

TEST_F(DeformableTest, MorphVectorsByKind) {
  KIV::GVector4 a, b, c, d4, e;
  // Twenty different numbers, so that a swapped vector or component shows up in the checks below.
  a.Set(1, 2, 3, 4);
  b.Set(5, 6, 7, 8);
  c.Set(9, 10, 11, 12);
  d4.Set(13, 14, 15, 16);
  e.Set(17, 18, 19, 20);
  struct Case {
    const char* param;
    KIV::uint32 kind;
  };
  // The shader parameter a material takes decides the kind, from 0 to 3.
  for (const Case& k : {Case{"g_vMeshAxisX", 0}, Case{"g_vMorphPoint", 1}, Case{"g_vMeshScratchWeigth1", 2},
                        Case{"g_vMorphJoints", 3}}) {
    Ref<KIV::Material> material(objtest::MakeMaterial("M", {k.param}));
    Ref<KIV::CMesh> mesh(objtest::MakeMesh("Mesh", kMin, kMax, material));
    Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Obj"));
    object->SetMesh(mesh);
    Obj* d = Make(object);
    ASSERT_NE(d->GetMorphData(), nullptr);
    ASSERT_EQ(d->GetMorphData()->m_kind, k.kind);
    // Binding may already have left bits pending, so kind 3 is compared with this state and not
    // with zero.
    const KIV::uint32 before = d->GetPendingBits();
    d->SetMorphVectors(a, b, c, d4, e);
    KIV::GVector4 ra, rb, rc;
    d->GetMorphVectors(ra, rb, rc);
    if (k.kind == 3) {
      EXPECT_EQ(d->GetPendingBits(), before) << "kind 3 changes nothing";
      EXPECT_EQ(ra.x, 0.0f);
      continue;
    }
    EXPECT_EQ(ra.x, 1.0f) << k.kind;
    EXPECT_EQ(rc.w, 12.0f) << k.kind;
    EXPECT_NE(d->GetPendingBits() & 0x80u, 0u) << k.kind;
    if (k.kind == 2) {
      // m_kind tells which derived type the morph data has, so this cast is valid only after the
      // check for kind 2.
      const auto* scratch = static_cast<const Obj::MorphUserPointScratchData*>(d->GetMorphData());
      // The fourth and fifth vectors land in the two scratch vectors: d4.x is 13 and e.w is 20.
      EXPECT_EQ(scratch->m_scratch[0].x, 13.0f);
      EXPECT_EQ(scratch->m_scratch[1].w, 20.0f);
    }
  }
}

TEST_F(DeformableTest, JointVectorsGoToTheSlotsTheIndicesName) {
  Ref<KIV::Material> material(objtest::MakeMaterial("M", {"g_vMorphJoints", "g_fHidefNoiseMultiplier"}));
  Ref<KIV::CMesh> mesh(objtest::MakeMesh("Mesh", kMin, kMax, material));
  Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Cloth"));
  object->SetMesh(mesh);
  Obj* d = Make(object);
  // The accessor is const, and the test needs to edit the index table in place.
  auto* joints = const_cast<Obj::MorphJointNoiseData*>(static_cast<const Obj::MorphJointNoiseData*>(d->GetMorphData()));
  // The table starts as the identity, so without the swap below vector 0 would simply land in slot
  // 0 and prove nothing.
  ASSERT_EQ(joints->m_jointIndices[63], 63);
  std::swap(joints->m_jointIndices[0], joints->m_jointIndices[5]);
  // Only vectors[0] is set. After the swap slot 0 is fed from vectors[5], so the zero expected
  // there relies on GVector4 starting at zero.
  KIV::GVector4 vectors[64];
  vectors[0].Set(1, 1, 1, 1);
  d->SetJointVectors(vectors);
  EXPECT_EQ(joints->m_joints[5].x, 1.0f);
  EXPECT_EQ(joints->m_joints[0].x, 0.0f);
  // The update writes the joints (1024 bytes) and the noise multiplier.
  m_manager.Update(nullptr);
  ASSERT_NE(material->GetParamRaw(objtest::Semantic("g_vMorphJoints")), nullptr);
  // 64 joints of 16 bytes each.
  EXPECT_EQ(material->GetParamRaw(objtest::Semantic("g_vMorphJoints"))->size(), 1024u);
  float written[4];
  // Slot 5 starts at byte 5 * 16 = 80.
  std::memcpy(written, material->GetParamRaw(objtest::Semantic("g_vMorphJoints"))->data() + 5 * 16, 16);
  EXPECT_EQ(written[0], 1.0f);
  EXPECT_EQ(material->GetParamRaw(objtest::Semantic("g_fHidefNoiseMultiplier"))->size(), 4u);
  EXPECT_EQ(m_manager.GetDirtyObjects().Count(), 0);
}

// Keeps each panel and its material alive until the fixture goes, so a test can hold on to the
// borrowed deformable object and look at its dents.
class DentTest : public DeformableTest {
 protected:
  Obj* Dented(const char* param) {
    KIV::Material* material = objtest::MakeMaterial("Dent", {param});
    // The vector takes over the creating reference. The raw pointer stays usable below because the
    // vector lives as long as the fixture.
    m_materials.emplace_back(material);
    Ref<KIV::CMesh> mesh(objtest::MakeMesh("Mesh", kMin, kMax, material));
    KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>("Panel");
    m_panels.emplace_back(object);
    object->SetMesh(mesh);
    return Make(object);
  }
  // Valid for kinds 1 and 2 only. The scratch test reads through it too, so the scratch data has
  // to extend the point data.
  static const Obj::MorphUserPointData& Points(const Obj* d) {
    return *static_cast<const Obj::MorphUserPointData*>(d->GetMorphData());
  }
  // Treats the vectors as one flat run of floats, one amount per slot, so slot 8 is
  // m_vectors[2].x. This relies on GVector4 being four packed floats.
  static float Amount(const Obj* d, int slot) { return (&Points(d).m_vectors[0].x)[slot]; }
  // A deleter that gives back a reference instead of calling delete, because these objects are
  // reference counted. It is a template so that it serves both vectors.
  struct Release {
    template <class T>
    void operator()(T* object) const { KIV::SafeRelease(object); }
  };
  std::vector<std::unique_ptr<KIV::Material, Release>> m_materials;
  std::vector<std::unique_ptr<KIV::CObject3d, Release>> m_panels;
};

TEST_F(DentTest, AFreshObjectsContactGoesToTheLastSlotUnlessItCoversTheOriginAndATenthDentTakesTheFarthest) {
  Obj* d = Dented("g_vMorphPoint");
  d->AddMorphPoint({3, 0, 0}, 1.0f, 0.5f);  // misses the origin: all slots equally far, the last wins
  EXPECT_FLOAT_EQ(Amount(d, 8), 0.5f);
  EXPECT_FLOAT_EQ(Points(d).m_points[8].x, 3.0f);
  EXPECT_FLOAT_EQ(Points(d).m_points[8].w, 1.0f);
  d->AddMorphPoint({0.5f, 0, 0}, 1.0f, 0.25f);  // covers the origin: slot 0 reinforced and moved
  EXPECT_FLOAT_EQ(Amount(d, 0), 0.25f);
  // This contact lies 0.1 from the dent at 0.5, within the size of 1, so it reinforces slot 0:
  // 0.25 + 0.25 = 0.5. The centre moves to the latest contact.
  d->AddMorphPoint({0.6f, 0, 0}, 1.0f, 0.25f);
  EXPECT_FLOAT_EQ(Amount(d, 0), 0.5f);
  EXPECT_FLOAT_EQ(Points(d).m_points[0].x, 0.6f);
  EXPECT_NE(d->GetPendingBits() & 0x400u, 0u);
  // Dents far apart fill the remaining slots; a tenth replaces the one farthest from it.
  Obj* e = Dented("g_vMorphPoint");
  // The unused slots still sit at the origin and are the farthest from each new dent, with the
  // last one winning the tie. So the dents at 10, 20 and on to 90 fill slots 8, 7 and on down to
  // 0.
  for (int i = 0; i < 9; ++i) e->AddMorphPoint({10.0f * static_cast<float>(i + 1), 0, 0}, 1.0f, 1.0f + static_cast<float>(i));
  EXPECT_FLOAT_EQ(Points(e).m_points[8].x, 10.0f) << "the first went to slot 8";
  // From 95 the dent at 10 is 85 away and the one at 20 only 75, so slot 8 is taken over.
  e->AddMorphPoint({95, 0, 0}, 1.0f, 7.0f);
  EXPECT_FLOAT_EQ(Points(e).m_points[8].x, 95.0f) << "the dent at 10 was the farthest";
  // A replaced slot starts afresh: the amount is 7, not the old 1 plus 7.
  EXPECT_FLOAT_EQ(Amount(e, 8), 7.0f);
  // No size, no dent.
  const float before = Amount(e, 0);
  e->AddMorphPoint({0, 0, 0}, 0.0f, 3.0f);
  // Zero and negative sizes are both refused, even with an amount above zero.
  e->AddMorphPoint({0, 0, 0}, -1.0f, 3.0f);
  EXPECT_FLOAT_EQ(Amount(e, 0), before);
}

// There are nine amounts but only two scratch vectors, which hold eight floats, so slot 8 has no
// counterpart.
TEST_F(DentTest, ScratchKindMirrorsTheFirstEightAmounts) {
  Obj* d = Dented("g_vMeshScratchWeigth1");
  ASSERT_EQ(d->GetMorphData()->m_kind, 2u);
  const auto& scratch = *static_cast<const Obj::MorphUserPointScratchData*>(d->GetMorphData());
  d->AddMorphPoint({0.1f, 0, 0}, 1.0f, 0.75f);  // slot 0
  d->AddMorphPoint({5, 0, 0}, 1.0f, 0.5f);      // slot 8: no scratch amount
  EXPECT_FLOAT_EQ(scratch.m_scratch[0].x, 0.75f);
  // Runs on from m_scratch[0] into m_scratch[1] as one row of eight floats.
  for (int i = 1; i < 8; ++i) EXPECT_FLOAT_EQ((&scratch.m_scratch[0].x)[i], 0.0f) << i;
  EXPECT_FLOAT_EQ(Amount(d, 8), 0.5f);
}

// The hit object is only moved, to (4,5,6), and the substitute is only scaled, by (2,3,4). The
// bound transform has to combine the place of the first with the scale of the second.
TEST_F(DeformableTest, ABoundSkeletonHidesTheHitObjectAndShowsTheSubstituteScaledPerAxis) {
  Ref<KIV::CObject3d> hit(KIV::NewObject<KIV::CObject3d>("Hit"));
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
  hit->SetLocalMatrix(m);
  Obj* source = Make(hit);
  Ref<KIV::Material> material(objtest::MakeMaterial("Skin", {"g_vMorphJoints"}));
  Ref<KIV::CMesh> mesh(objtest::MakeMesh("Mesh", kMin, kMax, material));
  Ref<KIV::CObject3d> skinned(KIV::NewObject<KIV::CObject3d>("Substitute"));
  skinned->SetMesh(mesh);
  const float scaled[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
  skinned->SetLocalMatrix(scaled);
  Obj* substitute = Make(skinned);
  // The swapped pair tells apart writing to slot i from writing to the slot the table names for i.
  const KIV::int32 indices[2] = {1, 0};
  substitute->SetJointIndices(indices, 2);
  KIV::GVector4 displacements[64];
  displacements[1].Set(0.5f, 0, 0, 0);
  substitute->BindSkeleton(true, source, displacements, true);
  EXPECT_FALSE(source->IsVisible());
  EXPECT_TRUE(substitute->IsVisible());
  const KIV::GMatrix& t = substitute->GetCurrentTransform();
  EXPECT_FLOAT_EQ(t.m[0][0], 2.0f);
  EXPECT_FLOAT_EQ(t.m[1][1], 3.0f);
  EXPECT_FLOAT_EQ(t.m[2][2], 4.0f);
  EXPECT_FLOAT_EQ(t.m[3][0], 4.0f);
  const auto* joints = static_cast<const Obj::MorphJointNoiseData*>(substitute->GetMorphData());
  EXPECT_FLOAT_EQ(joints->m_joints[0].x, 0.5f) << "displacement 1 goes to the slot joint index 1 names";
  // Binding changes the visible state at once, but the hidden flag of the 3D objects is written
  // only by the update. That is why the flags are checked after it.
  m_manager.Update(nullptr);
  EXPECT_NE(hit->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  EXPECT_EQ(skinned->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  // Unbinding needs no displacements and swaps the visibility back, without leaving the substitute
  // marked broken.
  substitute->BindSkeleton(false, source, nullptr, false);
  EXPECT_TRUE(source->IsVisible());
  EXPECT_FALSE(substitute->IsVisible());
  EXPECT_FALSE(substitute->IsBroken());
  m_manager.Update(nullptr);
  EXPECT_EQ(hit->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
  EXPECT_NE(skinned->GetFlags() & KIV::CObject3d::kFlagHidden, 0u);
}

// An object without morph data takes the transform straight into its local matrix.
TEST_F(DeformableTest, PlainObjectUpdateWritesMatrixAndHiddenFlag) {
  Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Fence"));
  Obj* d = Make(object);
  KIV::GMatrix moved = KIV::GMatrix::IDENTITY;
  moved.m[3][0] = 7;
  d->SetScaledTransform(moved);
  d->SetHidden(Obj::kNoPiece);
  // Two changes, one entry: an object that is already dirty is not queued again.
  ASSERT_EQ(m_manager.GetDirtyObjects().Count(), 1);
  EXPECT_EQ(d->GetRefCount(), 2);  // the object list and the dirty list
  m_manager.Update(nullptr);
  // The matrix is sixteen floats, row by row, so element 12 is row 3, column 0: the x translation.
  EXPECT_EQ(object->GetLocalMatrix()[12], 7.0f);
  EXPECT_EQ(object->GetFlags() & 1u, 1u);
  EXPECT_EQ(m_manager.GetDirtyObjects().Count(), 0);
  EXPECT_EQ(d->GetPendingBits(), 0u);
  d->SetVisible(Obj::kNoPiece);
  m_manager.Update(nullptr);
  EXPECT_EQ(object->GetFlags() & 1u, 0u);
}

// One mesh with three instances. A deformable object here stands for a single record of the shared
// instance buffer instead of a whole 3D object.
class InstancedTest : public DeformableTest {
 protected:
  void SetUp() override {
    m_mesh = objtest::MakeMesh("Cone", kMin, kMax);
    m_model = objtest::MakeInstancedModel("Cones", 3, m_mesh, 0x101u);
    // Borrowed from the mesh, so TearDown does not release it. It is valid as long as the mesh
    // holds it.
    m_buffer = m_mesh->GetInstanceBuffer();
  }
  void TearDown() override {
    KIV::SafeRelease(m_model);
    KIV::SafeRelease(m_mesh);
  }
  Obj* MakeInstance(KIV::uint32 bits = 0) {
    Obj* d = KIV::NewObject<Obj>();
    d->SetManager(&m_manager);
    // The counterpart of Make, with the same handover of references. The null stands where a
    // second instance buffer may be given.
    EXPECT_TRUE(d->InitInstanced(m_model, m_buffer, nullptr, KIV::GMatrix::IDENTITY, bits));
    m_manager.AddObject(d);
    d->Release();
    return d;
  }
  // Returns a reference into the buffer's own records. Writing through it changes the buffer
  // without telling the deformable object.
  KIV::InstanceRecord& Record(int i) {
    KIV::InstanceData data;
    KIV::InstanceBufferMaker::GetInstanceData(m_buffer, data);
    return data.records[i];
  }

  KIV::CMesh* m_mesh = nullptr;
  KIV::CInstancingLODModel3d* m_model = nullptr;
  KIV::IVertexBuffer* m_buffer = nullptr;
};

TEST_F(InstancedTest, NoInstanceDataRefused) {
  // This object never reaches the manager, so the test has to release it itself.
  Obj* d = KIV::NewObject<Obj>();
  const KIV::VertexElement positions[2] = {{KIV::kVertexTypeFloat3, 0, 0}, KIV::kVertexElementEnd};
  Ref<KIV::IVertexBuffer> plain(KIV::CRenderDevice::GetDefault()->CreateVertexBuffer(0x45966538u, 4, positions, 0));
  // A buffer holding nothing but positions has no instance records, so binding fails, just as it
  // does with no buffer.
  EXPECT_FALSE(d->InitInstanced(m_model, plain, nullptr, KIV::GMatrix::IDENTITY, 0));
  EXPECT_FALSE(d->InitInstanced(m_model, nullptr, nullptr, KIV::GMatrix::IDENTITY, 0));
  d->Release();
}

TEST_F(InstancedTest, InstanceUpdateWritesAndHides) {
  Obj* d = MakeInstance();
  EXPECT_TRUE(d->IsInstanced());
  // The identifier belongs to the record and not to its slot: the instance in slot 0 carries 100.
  EXPECT_EQ(d->GetInstanceId(), 100);
  EXPECT_EQ(d->GetAcceptedBits() & 0x20000101u, 0x20000101u);
  // The instance slot moved: the index is found again by identifier.
  std::swap(Record(0), Record(2));
  KIV::GMatrix moved = KIV::GMatrix::IDENTITY;
  moved.m[3][1] = 3.0f;
  d->SetScaledTransform(moved);
  m_manager.Update(nullptr);
  EXPECT_EQ(d->GetInstanceIndex(), 2);
  EXPECT_EQ(Record(2).translation[1], 3.0f);
  // The update locks the buffer once and leaves it unlocked.
  EXPECT_EQ(m_buffer->GetLockCount(), 1);
  EXPECT_FALSE(m_buffer->IsLocked());
  EXPECT_EQ(m_manager.GetDirtyObjects().Count(), 0);

  // The record is hidden by moving it far down in y. The real translation has to be kept
  // elsewhere, because showing the instance again must bring back the 3.
  d->SetHidden(Obj::kNoPiece);
  m_manager.Update(nullptr);
  EXPECT_EQ(Record(2).translation[1], -100000.0f);
  d->SetVisible(Obj::kNoPiece);
  m_manager.Update(nullptr);
  EXPECT_EQ(Record(2).translation[1], 3.0f);
}

TEST_F(InstancedTest, FullMatrixFormHidesByTranslation) {
  // Has to be set before the object is made, because binding reads the flag to decide which
  // changes are accepted.
  m_buffer->SetInstanceFlags(0x40u);
  Obj* d = MakeInstance();
  EXPECT_NE(d->GetAcceptedBits() & 0x40u, 0u);
  d->SetHidden(Obj::kNoPiece);
  m_manager.Update(nullptr);
  // The translation sits in the fourth column here, whereas GMatrix keeps it in the fourth row:
  // matrix[1][3] corresponds to m[3][1].
  EXPECT_EQ(Record(0).matrix[1][3], -100000.0f);  // the y translation
  EXPECT_EQ(Record(0).matrix[1][1], 1.0f);        // the y scale untouched
}

// ApplyChanges returns true while work remains. It is called directly, so each step of switching
// between the two buffers can be checked by itself.
TEST_F(InstancedTest, SecondBufferKeepsTheObjectQueuedOnce) {
  Obj* d = KIV::NewObject<Obj>();
  d->SetManager(&m_manager);
  Ref<KIV::IVertexBuffer> second(KIV::InstanceBufferMaker::Create(nullptr, 0x101u, 3));
  ASSERT_TRUE(d->InitInstanced(m_model, m_buffer, second, KIV::GMatrix::IDENTITY, 0));
  d->SetHidden(Obj::kNoPiece);
  EXPECT_TRUE(d->ApplyChanges());  // the second buffer still waits
  m_buffer->AddRef();               // kept while the mesh draws from the other one
  m_mesh->SetInstanceBuffer(second);  // the next frame draws from it
  // With the second buffer now in use the remaining write goes through, so nothing is left to
  // queue.
  EXPECT_FALSE(d->ApplyChanges());
  EXPECT_EQ(d->GetPendingBits(), 0u);
  // The mesh takes the first buffer back before the extra reference is released, so the buffer has
  // an owner throughout.
  m_mesh->SetInstanceBuffer(m_buffer);
  m_buffer->Release();
  d->Release();
}

TEST_F(InstancedTest, CopyTakesMorphDataButNotScale) {
  Ref<KIV::Material> material(objtest::MakeMaterial("Wave", {"g_vMorphPoint"}));
  m_mesh->AddMaterial(material);
  // The morph flag and the vector are put into the record before MakeInstance, because binding
  // takes both from there.
  Record(0).flagByte = 0x80;
  Record(0).morphVectors[0][0] = 0.5f;
  Obj* d = MakeInstance();
  ASSERT_NE(d->GetMorphData(), nullptr);
  EXPECT_EQ(d->GetAcceptedBits() & 0x480u, 0x480u);
  KIV::GVector4 a, b, c;
  d->GetMorphVectors(a, b, c);
  EXPECT_EQ(a.x, 0.5f);
  // The copy gets morph data of its own but shares the material, which costs one more reference.
  // Releasing the copy has to give exactly that one back.
  const int refsBefore = material->GetRefCount();
  Obj* copy = KIV::NewObject<Obj>();
  ASSERT_TRUE(d->Copy(copy));
  ASSERT_NE(copy->GetMorphData(), nullptr);
  EXPECT_NE(copy->GetMorphData(), d->GetMorphData());
  EXPECT_EQ(copy->GetMorphData()->m_kind, 1u);
  EXPECT_EQ(material->GetRefCount(), refsBefore + 1);
  EXPECT_EQ(copy->GetObject3d(), m_model);
  copy->Release();
  EXPECT_EQ(material->GetRefCount(), refsBefore);
  // Without the morph flag the instance drops its morph data.
  Record(0).flagByte = 0;
  Obj* plain = MakeInstance();
  // The mesh still has its morph material, so here the record's flag alone decides.
  EXPECT_EQ(plain->GetMorphData(), nullptr);
}

// The object leaves the manager's list at once, while the removal itself waits for the update. A
// change still pending at that point must not keep the object in the dirty list.
TEST_F(InstancedTest, RemovalCompletesAtTheNextUpdate) {
  Obj* d = MakeInstance();
  d->SetHidden(Obj::kNoPiece);
  m_manager.QueueRemoval(m_model);
  EXPECT_EQ(m_manager.GetObjects().Count(), 0);
  EXPECT_EQ(m_manager.GetRemovals().Count(), 1);
  m_manager.Update(nullptr);
  EXPECT_EQ(m_manager.GetRemovals().Count(), 0);
  EXPECT_EQ(m_manager.GetDirtyObjects().Count(), 0);
}

// One trigger object with four initially hidden pieces in its group. Breaking the trigger shows a
// run of pieces that starts at the given index and is as long as the group's piece count.
class GroupTest : public DeformableTest {
 protected:
  void SetUp() override {
    m_trigger = KIV::NewObject<KIV::CObject3d>("Crate");
    m_triggerObj = Make(m_trigger, Obj::kTriggerState);
    // The group index comes from registering the trigger, so this has to happen before the index
    // is handed to the trigger and its pieces.
    m_group = m_manager.RegisterTrigger(m_trigger);
    m_triggerObj->SetGroupIndex(m_group);
    for (int i = 0; i < 4; ++i) {
      m_pieces[i] = KIV::NewObject<KIV::CObject3d>("Plank");
      // Hidden before Make, so that the deformable object starts out invisible without a change of
      // its own.
      m_pieces[i]->SetFlags(KIV::CObject3d::kFlagHidden);
      Obj* piece = Make(m_pieces[i]);
      piece->SetGroupIndex(m_group);
      m_manager.AddGroupMember(m_group, piece);
    }
    // Two pieces per break: first piece 2 selects pieces 2 and 3 out of the four.
    m_manager.SetGroupPieceCount(m_group, 2);
    // Works off what the setup queued, so a test sees only the effect of its own changes.
    m_manager.Update(nullptr);
  }
  void TearDown() override {
    for (auto*& piece : m_pieces) KIV::SafeRelease(piece);
    KIV::SafeRelease(m_trigger);
  }
  Obj* Piece(int i) { return m_manager.GetGroupObject(m_group, i); }

  KIV::CObject3d* m_trigger = nullptr;
  Obj* m_triggerObj = nullptr;
  KIV::CObject3d* m_pieces[4] = {};
  KIV::int32 m_group = -1;
};

TEST_F(GroupTest, BrokenTriggerShowsItsPiecesInPlace) {
  ASSERT_EQ(m_manager.GetGroupCount(), 1);
  EXPECT_EQ(m_manager.GetGroup(m_group)->m_memberCount, 4);
  EXPECT_FALSE(Piece(2)->IsVisible());
  KIV::GMatrix at = KIV::GMatrix::IDENTITY;
  at.m[3][0] = 9;
  m_triggerObj->SetScaledTransform(at);
  const float uv[2] = {0.25f, 0.5f};
  m_triggerObj->SetUvShift(uv);
  // The transform and uv shift are set before the break, because the shown pieces take the shift
  // from the trigger. Pieces 0 and 1 keep 0.
  m_triggerObj->MarkBroken(2);
  m_manager.Update(nullptr);
  for (int i = 0; i < 4; ++i) {
    const bool toggled = i >= 2;
    EXPECT_EQ(Piece(i)->IsVisible(), toggled) << i;
    EXPECT_EQ((m_pieces[i]->GetFlags() & 1u) == 0, toggled) << i;
    EXPECT_EQ(Piece(i)->GetUvShift()[0], toggled ? 0.25f : 0.0f) << i;
  }
  // The trigger is broken: hidden itself, its first piece reset.
  EXPECT_EQ(m_trigger->GetFlags() & 1u, 1u);
  EXPECT_EQ(Piece(2)->GetFirstPiece(), Obj::kNoPiece);

  // Set visible again while broken, the trigger shows itself too.
  m_triggerObj->SetVisible(Obj::kNoPiece);
  // Showing the trigger does not mend it: the pieces remain visible beside it.
  m_manager.Update(nullptr);
  EXPECT_EQ(m_trigger->GetFlags() & 1u, 0u);
  EXPECT_TRUE(Piece(2)->IsVisible());

  // Whole again: the pieces hide.
  m_triggerObj->MarkWhole(2);
  m_manager.Update(nullptr);
  EXPECT_FALSE(Piece(2)->IsVisible());
  EXPECT_EQ(m_pieces[3]->GetFlags() & 1u, 1u);
  EXPECT_EQ(m_trigger->GetFlags() & 1u, 0u);
}

// A run that doesn't fit is dropped as a whole. Starting at 3 with two pieces would end at 5, past
// the four members, so not even piece 3 appears.
TEST_F(GroupTest, NoFirstPieceOrAnOverrunTogglesNothing) {
  for (KIV::int32 first : {Obj::kNoPiece, 3, -1}) {
    m_triggerObj->MarkBroken(first);
    m_manager.Update(nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Piece(i)->IsVisible()) << first << " piece " << i;
  }
}

TEST_F(GroupTest, RefreshAllAndDetachGroupChildren) {
  // The test's own reference keeps the splinter alive once it is detached from the piece.
  Ref<KIV::CObject3d> splinter(KIV::NewObject<KIV::CObject3d>("Splinter"));
  m_pieces[0]->AddChild(splinter);
  m_manager.DetachGroupChildren();
  EXPECT_EQ(m_pieces[0]->GetChildCount(), 0);
  m_manager.RefreshAll();
  // SetUp's update emptied the dirty list, so the equal counts mean that the trigger and all four
  // pieces were queued again, once each.
  EXPECT_EQ(m_manager.GetDirtyObjects().Count(), m_manager.GetObjects().Count());
}

}  // namespace

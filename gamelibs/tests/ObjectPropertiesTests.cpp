// Properties of 3D objects, instance matrices and the wheel-occlusion overlay.
#include <gtest/gtest.h>

#include <cmath>

#include "gamelibs/objects/ObjectProperties.h"
#include "gamelibs/objects/WheelOcclusionOverlay.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "genericlib/math/GMatrix.h"

namespace {

using objtest::Ref;

// Checks how user properties classify a 3D object, how an instance record becomes a matrix and how
// the mesh of the wheel-occlusion overlay is laid out. Properties are written either by the test
// helpers or by the functions under test, and are stored on the object, where FindUserProperty
// finds them by the hash of their name. Objects are held in a Ref for the length of a test. The
// matrix test reuses one record and changes the flags, so each step shows which parts of the
// record the flags select.
TEST(ObjectPropertiesTest, CollisionClassByPropertyType) {
  struct Case {
    const char* label;
    int type;  // 0 none, 1 bool, 9 string, 6 real
    const char* text;
    int expected;
  };
  // The letters A, B and C give 0, 1 and 2 in either case, a boolean true gives 0, and a number
  // gives -1 just as a missing property does.
  const Case cases[] = {
      {"absent", 0, "", -1},     {"boolean", 1, "", 0},    {"lower b", 9, "b", 1}, {"upper A", 9, "A", 0},
      {"upper C", 9, "C", 2},    {"number", 6, "", -1},    {"empty text", 9, "", -1},
  };
  for (const Case& c : cases) {
    Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Fence"));
    KIV::GVariant value;
    if (c.type == 1) value.SetBool(true);
    if (c.type == 9) value.SetString(c.text);
    if (c.type == 6) value.SetReal(2.0f);
    // Type 0 leaves the property out altogether, which is a different case from a property of the
    // wrong type.
    if (c.type != 0) objtest::SetProperty(object, "CollidableObject", value);
    EXPECT_EQ(GetCollidableObjectClass(object), c.expected) << c.label;
  }
  EXPECT_EQ(GetCollidableObjectClass(nullptr), -1);
}

TEST(ObjectPropertiesTest, DeformableAndTriggerNeedExactText) {
  Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Banner"));
  EXPECT_FALSE(IsDeformableObject3d(object));
  // Differs from the accepted text only in its first letter: unlike the category functions, this
  // comparison respects case.
  objtest::SetString(object, "PhyType", "deformable1");
  EXPECT_FALSE(IsDeformableObject3d(object));
  objtest::SetString(object, "PhyType", "Deformable1");
  EXPECT_TRUE(IsDeformableObject3d(object));

  objtest::SetString(object, "PhyTrigger", "breakable");
  EXPECT_FALSE(HasPhyTriggerProperty(object));
  objtest::SetString(object, "PhyTrigger", "Breakable");
  EXPECT_TRUE(HasPhyTriggerProperty(object));
  // A boolean where a text is expected marks nothing.
  KIV::GVariant yes;
  yes.SetBool(true);
  // Overwrites the text that has just been accepted, so the false below comes from the type of the
  // new value.
  objtest::SetProperty(object, "PhyType", yes);
  EXPECT_FALSE(IsDeformableObject3d(object));
}

TEST(ObjectPropertiesTest, AssignCategoryKeepsTheFirst) {
  Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Pole"));
  EXPECT_FALSE(AssignObject3dCategory(nullptr, "Static"));
  ASSERT_TRUE(AssignObject3dCategory(object, "Static"));
  // The object had no user data before; the first assignment creates the collection that holds its
  // properties.
  auto* collection = dynamic_cast<KIV::PropertyCollection*>(object->GetUserData());
  ASSERT_NE(collection, nullptr);
  // The collection is sized to what it holds, with no spare room.
  EXPECT_EQ(collection->GetCapacity(), static_cast<size_t>(collection->GetCount()));
  // The result tells whether the object now has the category asked for: true for the same name in
  // other case, false for a different name, which is not stored.
  EXPECT_TRUE(AssignObject3dCategory(object, "STATIC"));
  EXPECT_FALSE(AssignObject3dCategory(object, "Terrain"));
  // The first spelling stays; the accepted "STATIC" did not overwrite it.
  EXPECT_STREQ(object->FindUserProperty(KIV::Hash64("KIV_Category"))->GetString().c_str(), "Static");

  // The forced form replaces it.
  EXPECT_TRUE(SetObject3dCategory(object, "Terrain"));
  EXPECT_STREQ(object->FindUserProperty(KIV::Hash64("KIV_Category"))->GetString().c_str(), "Terrain");
  // The category was replaced in place and not added as a second property.
  EXPECT_EQ(collection->GetCount(), 1);
}

TEST(ObjectPropertiesTest, AssignPropertyComparesVariants) {
  Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Sign"));
  KIV::GVariant one, two, text;
  one.SetInt(1);
  two.SetInt(2);
  text.SetString("1");
  EXPECT_TRUE(AssignObject3dProperty(object, "AlphaSortPriority", one));
  EXPECT_TRUE(AssignObject3dProperty(object, "AlphaSortPriority", one));
  EXPECT_FALSE(AssignObject3dProperty(object, "AlphaSortPriority", two));
  // The text "1" is not equal to the int 1: the type is compared along with the value.
  EXPECT_FALSE(AssignObject3dProperty(object, "AlphaSortPriority", text));
  EXPECT_EQ(object->FindUserProperty(KIV::Hash64("AlphaSortPriority"))->GetInt(), 1);
}

TEST(ObjectPropertiesTest, CategoryListIgnoresCaseAndEmptyNames) {
  Ref<KIV::CObject3d> object(KIV::NewObject<KIV::CObject3d>("Tree"));
  // The first two entries name no category and must be skipped without ending the search or
  // reading through the null pointer.
  const char* names[] = {"", nullptr, "vegetation", "Static"};
  EXPECT_FALSE(HasCategoryInList(object, names, 4));  // no category yet
  SetObject3dCategory(object, "Vegetation");
  EXPECT_TRUE(HasCategoryInList(object, names, 4));
  // With a count of 2 the search stops before "vegetation" at index 2, so the count is respected
  // and not the real length of the array.
  EXPECT_FALSE(HasCategoryInList(object, names, 2));
  EXPECT_FALSE(HasCategoryInList(object, names, 0));
  EXPECT_FALSE(HasCategoryInList(object, nullptr, 4));
  const char* empty[] = {""};
  SetObject3dCategory(object, "");
  EXPECT_FALSE(HasCategoryInList(object, empty, 1));
}

TEST(InstanceMatrixTest, ComposesTheFlaggedParts) {
  KIV::InstanceRecord record;
  record.translation[0] = 1;
  record.translation[1] = 2;
  record.translation[2] = 3;
  record.scale[0] = 2;
  record.scale[1] = 3;
  record.scale[2] = 4;
  // A quarter turn about z: x goes to y.
  const float s = std::sqrt(0.5f);
  record.rotation[2] = s;
  record.rotation[3] = s;
  // The combined form: three numbers of translation and then one scale for all axes.
  record.translationScale[0] = 7;
  record.translationScale[1] = 8;
  record.translationScale[2] = 9;
  record.translationScale[3] = 5;
  KIV::GMatrix m;

  // No part is selected by this flag, so the result is false, but the matrix is still written: the
  // loop below expects the identity.
  EXPECT_FALSE(InstanceDataToMatrix(0x10, record, m));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f);
  }

  ASSERT_TRUE(InstanceDataToMatrix(0x7, record, m));
  // Rows are the images of the axes. The x axis becomes (0, 2, 0), and the y axis, scaled by 3,
  // becomes (-3, 0, 0).
  EXPECT_NEAR(m.m[0][1], 2.0f, 1e-5f);  // x axis, scaled by 2, now along y
  EXPECT_NEAR(m.m[1][0], -3.0f, 1e-5f);
  EXPECT_NEAR(m.m[2][2], 4.0f, 1e-5f);
  // Translation stands in the last row and is neither rotated nor scaled.
  EXPECT_EQ(m.m[3][0], 1.0f);
  EXPECT_EQ(m.m[3][2], 3.0f);

  // The combined form replaces translation and scale.
  ASSERT_TRUE(InstanceDataToMatrix(0x805, record, m));
  // 0x805 leaves out the flag 0x2, and the result has no rotation: 5 stays on the diagonal. The
  // separate scale 2, 3, 4 and the translation 1, 2, 3 are ignored.
  EXPECT_EQ(m.m[0][0], 5.0f);
  EXPECT_EQ(m.m[2][2], 5.0f);
  EXPECT_EQ(m.m[3][1], 8.0f);

  // The full matrix: its vectors are columns, translation in the fourth element.
  const float columns[3][4] = {{0, 1, 0, 11}, {-1, 0, 0, 12}, {0, 0, 1, 13}};
  std::memcpy(record.matrix, columns, sizeof columns);
  // 0x47 also sets the three flags used above, yet the full matrix wins. It is transposed on the
  // way: the first vector (0, 1, 0, 11) becomes column 0, so its 1 lands in m[1][0] and its 11 in
  // m[3][0].
  ASSERT_TRUE(InstanceDataToMatrix(0x47, record, m));
  EXPECT_EQ(m.m[1][0], 1.0f);
  EXPECT_EQ(m.m[0][1], -1.0f);
  EXPECT_EQ(m.m[3][0], 11.0f);
  EXPECT_EQ(m.m[3][2], 13.0f);
  EXPECT_EQ(m.m[3][3], 1.0f);
}

TEST(WheelOcclusionOverlayTest, BuildsTheTaggedBox) {
  EXPECT_EQ(CreateWheelOcclusionOverlay(nullptr), nullptr);
  Ref<KIV::CObject3d> overlay(CreateWheelOcclusionOverlay(KIV::CRenderDevice::GetDefault()));
  ASSERT_NE(overlay.get(), nullptr);
  // The function returns an object with one reference, and the Ref takes that one over without
  // adding its own.
  EXPECT_EQ(overlay->GetRefCount(), 1);
  EXPECT_EQ(overlay->GetClassID(), KIV::CLODModel3d::kRuntimeClassId);
  EXPECT_EQ(overlay->GetDrawSetting(), 3u);
  auto* model = dynamic_cast<KIV::CLODModel3d*>(overlay.get());
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->GetLevelCount(), 1);
  EXPECT_EQ(model->GetLevelDistance(0), 1.0f);
  const char* names[] = {"StencilWheelOcclusionOverlay"};
  EXPECT_TRUE(HasCategoryInList(overlay, names, 1));

  KIV::CMesh* mesh = model->GetLevelMesh(0, 0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetPrimitiveType(), 1u);
  ASSERT_EQ(mesh->GetVertexBufferCount(), 1);
  KIV::IVertexBuffer* vertices = mesh->GetVertexBufferAt(0);
  // Three floats of four bytes: the vertices carry a position and nothing else.
  EXPECT_EQ(vertices->GetStride(), 12u);
  EXPECT_FALSE(vertices->IsLocked());
  ASSERT_EQ(vertices->GetNumElements(), 8u);
  // The four corners at z = -1, then the same four at z = 1, so vertex i + 4 lies straight above
  // vertex i.
  const float expected[8][3] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                                {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
  const float* v = reinterpret_cast<const float*>(vertices->GetData());
  for (int i = 0; i < 8; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(v[i * 3 + c], expected[i][c]) << "vertex " << i;
  }
  KIV::CIndexBuffer* indices = mesh->GetIndexBuffer();
  ASSERT_NE(indices, nullptr);
  // Six faces of two triangles with three indices each.
  ASSERT_EQ(indices->GetIndexCount(), 36u);
  EXPECT_FALSE(indices->IsLocked());
  // Each row of six indices covers one face per two triangles. The order within a triangle sets
  // its winding: for 0, 3, 2 the edges (2, 0, 0) and (2, 2, 0) have a cross product along +z,
  // which points from the face at z = -1 into the box. The other eleven point inwards too, so
  // swapping two indices would turn one triangle against the rest.
  const KIV::uint16 triangles[36] = {0, 3, 2, 0, 2, 1, 4, 0, 1, 4, 1, 5, 7, 2, 3, 2, 7, 6,
                                     5, 6, 7, 5, 7, 4, 2, 6, 1, 6, 5, 1, 7, 3, 0, 7, 0, 4};
  for (int i = 0; i < 36; ++i) EXPECT_EQ(indices->GetData()[i], triangles[i]) << "index " << i;
}

}  // namespace

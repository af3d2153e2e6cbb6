// Meshes: index blocks and their 16-bit form, layer lookups, normals shared across seams, tangents,
// boxes, ray hits, degenerate triangles, vertex and submesh removal, influence counts and the log,
// with indices and original numbers beyond their layers skipped.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "animation/actor/ActorInstance.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::Mesh;
using AnimKit::SubMesh;
using AnimKit::VertexAttributeLayerAbstractData;
using MCore::Vector3;

// Two triangles of a unit square in z = 0, split at a seam: vertices 0..3 with original vertices
// 0, 1, 2, 1 (vertex 3 repeats original 1).
std::unique_ptr<Mesh> Square() {
  // Four vertices, two triangles and three original vertices. The triangle count sizes the index
  // block, so the six indices copied below just fill it.
  auto mesh = std::make_unique<Mesh>(4, 2, 3);
  const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
  std::memcpy(mesh->GetIndices(), indices, sizeof(indices));
  // The order in which the layers are added fixes their numbers: positions 0, normals 1, original
  // numbers 2, UVs 3. Tests rely on it, for example when a second UV set is expected at number 4.
  auto* positions = VertexAttributeLayerAbstractData::Create(4, VertexAttributeLayerAbstractData::TYPE_POSITIONS, 12, true);
  const Vector3 p[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // The layer holds two blocks, the current data and the original data. Both need filling because
  // a test may change one while the mesh reads the other.
  std::memcpy(positions->GetData(), p, sizeof(p));
  std::memcpy(positions->GetOriginalData(), p, sizeof(p));
  mesh->AddVertexAttributeLayer(positions);
  // Left unfilled here, so a test has to call CalcNormals before it reads a normal.
  auto* normals = VertexAttributeLayerAbstractData::Create(4, VertexAttributeLayerAbstractData::TYPE_NORMALS, 12, true);
  mesh->AddVertexAttributeLayer(normals);
  auto* numbers = VertexAttributeLayerAbstractData::Create(4, VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS, 4, false);
  // Vertices 1 and 3 lie at different corners. It is this numbering alone, not a shared position,
  // that makes them one original vertex.
  const uint32_t org[] = {0, 1, 2, 1};
  std::memcpy(numbers->GetData(), org, sizeof(org));
  mesh->AddVertexAttributeLayer(numbers);
  auto* uvs = VertexAttributeLayerAbstractData::Create(4, VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 8, false);
  // The UVs equal x and y of each corner, so u grows along +x and a tangent of (1, 0, 0) can be
  // expected.
  const float uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
  std::memcpy(uvs->GetData(), uv, sizeof(uv));
  mesh->AddVertexAttributeLayer(uvs);
  mesh->AddSubMesh(new SubMesh(mesh.get(), 0, 0, 4, 6, 0, 0));
  return mesh;
}

// The kit scope is a member, so it is up before a test body runs and its log can be queried with
// Count afterwards.
class MeshTest : public ::testing::Test {
 protected:
  AnimKitSamples::KitScope kit;
};

TEST_F(MeshTest, IndexBlocksConvertTo16BitsAndReportIndicesThatDoNotFit) {
  // Without triangles there is no index block, and the conversion reports false instead of
  // touching a null pointer.
  Mesh empty(3, 0, 3);
  EXPECT_EQ(empty.GetIndices(), nullptr);
  EXPECT_FALSE(empty.ConvertTo16BitIndices());

  // With 70000 vertices, index 65536 is a valid vertex and fails only because it does not fit 16
  // bits.
  Mesh mesh(70000, 1, 70000);
  // Keep this pointer: after the conversion GetIndices returns null, and the block can be read and
  // freed only through it.
  uint32_t* block = mesh.GetIndices();
  block[0] = 65535;
  block[1] = 65536;
  block[2] = 7;
  // The conversion packs the short values into the front of the same block. One index that does
  // not fit makes the result false, yet the ones after it are still converted, as the 7 shows.
  EXPECT_FALSE(mesh.ConvertTo16BitIndices());
  EXPECT_EQ(mesh.GetIndices(), nullptr);  // the caller owns the block now
  const uint16_t* shorts = reinterpret_cast<const uint16_t*>(block);
  EXPECT_EQ(shorts[0], 65535);
  // The index that does not fit is stored as 0xFFFF, the same value as the valid 65535 before it,
  // so only the return value and the log tell them apart.
  EXPECT_EQ(shorts[1], 0xFFFF);
  EXPECT_EQ(shorts[2], 7);
  EXPECT_EQ(kit.Count("Vertex index '1'(65536) not in unsigned short range. Cannot convert indices to 16-bit values."), 1u);
  MCore::Free(block);
}

TEST_F(MeshTest, LayersAreFoundByTypeAndOccurrence) {
  auto mesh = Square();
  mesh->AddVertexAttributeLayer(VertexAttributeLayerAbstractData::Create(4, VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 8, false));
  // Occurrences count from 0, so 1 asks for the second UV layer. The result is the number among
  // all layers, not among the UV layers.
  EXPECT_EQ(mesh->FindVertexAttributeLayerNumber(VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 1), 4);
  EXPECT_EQ(mesh->FindVertexAttributeLayerNumber(VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 2), -1);
  EXPECT_EQ(mesh->CalcNumUVLayers(), 2u);
  EXPECT_EQ(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_TANGENTS), nullptr);
  // Shared layers have a numbering of their own: 3 is a valid vertex layer here but no shared
  // layer.
  EXPECT_EQ(mesh->FindSharedVertexAttributeLayer(3), nullptr);
  std::unique_ptr<Mesh> copy(mesh->Clone(nullptr, nullptr));
  EXPECT_EQ(copy->GetNumVertexAttributeLayers(), 5u);
  // A submesh points back to its mesh, so a clone has to redirect that pointer to itself rather
  // than keep the source's.
  EXPECT_EQ(copy->GetSubMesh(0)->GetParentMesh(), copy.get());
  EXPECT_EQ(copy->GetIndices()[5], 3u);
}

TEST_F(MeshTest, NormalsAreSharedAcrossSeamsOrKeptPerVertex) {
  auto mesh = Square();
  // Bend vertex 3 up so that the two faces differ.
  static_cast<Vector3*>(mesh->FindOriginalVertexData(VertexAttributeLayerAbstractData::TYPE_POSITIONS))[3].z = 1.0f;
  mesh->CalcNormals(true);
  const Vector3* n = static_cast<const Vector3*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_NORMALS));
  // Vertex 1 is used only by triangle (0, 1, 2), which stays in z = 0. Vertex 3 is used only by
  // (0, 2, 3), whose normal is now (1, -1, 1) / sqrt(3), with z about 0.58.
  EXPECT_NEAR(n[1].z, 1.0f, 1e-6f);  // only the flat face
  EXPECT_LT(n[3].z, 0.99f);
  // With false, face normals are summed per original vertex. Vertices 1 and 3 both feed original
  // 1, so each gets the normalised sum of the two faces.
  mesh->CalcNormals(false);
  EXPECT_NEAR((n[1] - n[3]).Length(), 0.0f, 1e-6f);  // same original vertex, same normal
  EXPECT_NEAR(n[1].Length(), 1.0f, 1e-5f);
}

TEST_F(MeshTest, TangentsFollowTheUVsAndMissingSetsChangeNothing) {
  auto mesh = Square();
  mesh->CalcNormals(true);
  mesh->CalcTangents(1);  // no second UV set
  EXPECT_EQ(mesh->CalcNumAttributeLayers(VertexAttributeLayerAbstractData::TYPE_TANGENTS), 0u);
  mesh->AddVertexAttributeLayer(VertexAttributeLayerAbstractData::Create(4, VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 8, false));
  std::memset(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 1), 0, 32);  // collinear: all at 0
  // Tangent layer n belongs to UV set n, so asking for set 1 also has to create the layer of set
  // 0. That gives two layers from one call.
  mesh->CalcTangents(1);
  EXPECT_EQ(mesh->CalcNumAttributeLayers(VertexAttributeLayerAbstractData::TYPE_TANGENTS), 2u);
  mesh->CalcTangents(0);
  const float* t = static_cast<const float*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_TANGENTS, 0));
  EXPECT_NEAR(t[0], 1.0f, 1e-5f);  // u runs along x
  EXPECT_NEAR(t[3], 1.0f, 1e-6f);
  const float* collinear = static_cast<const float*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_TANGENTS, 1));
  // A UV set without area gives no direction, but the tangent must still have unit length rather
  // than be zero or NaN.
  EXPECT_NEAR(collinear[0] * collinear[0] + collinear[1] * collinear[1] + collinear[2] * collinear[2], 1.0f, 1e-5f);
}

TEST_F(MeshTest, BoxesAndRayHitsUseTheCurrentPositions) {
  auto mesh = Square();
  MCore::Matrix placed;
  placed.SetTranslation(Vector3(10, 0, 0));
  AnimKit::AABB box;
  mesh->CalcAABB(box, placed, 1);
  EXPECT_EQ(box.min, Vector3(10, 0, 0));
  EXPECT_EQ(box.max, Vector3(11, 1, 0));
  // The last argument is the step between visited vertices. Vertices 0 and 2 are opposite corners,
  // so the box does not shrink.
  mesh->CalcAABB(box, placed, 2);  // vertices 0 and 2
  EXPECT_EQ(box.max, Vector3(11, 1, 0));

  // Less the translation, the ray passes x = 0.75, y = 0.25. That is below the diagonal, so it
  // meets triangle (0, 1, 2), whose indices start at 0.
  const MCore::Ray down(Vector3(10.75f, 0.25f, 5), Vector3(10.75f, 0.25f, -5));
  EXPECT_TRUE(mesh->Intersects(placed, down));
  Vector3 point;
  // Starts at 99 so that the expected 0 proves the call wrote it.
  uint32_t start = 99;
  EXPECT_TRUE(mesh->Intersects(placed, down, &point, nullptr, nullptr, &start));
  EXPECT_NEAR(point.x, 10.75f, 1e-5f);
  EXPECT_EQ(start, 0u);
  EXPECT_FALSE(mesh->Intersects(placed, MCore::Ray(Vector3(20, 0, 5), Vector3(20, 0, -5))));

  // Indices beyond the vertices are skipped, not read.
  mesh->GetIndices()[0] = 1000;
  // The ray could only hit the first triangle, which now has a bad corner and is passed over.
  EXPECT_FALSE(mesh->Intersects(placed, down, &point, nullptr, nullptr, &start));
  mesh->CalcNormals(false);
}

TEST_F(MeshTest, DegenerateTrianglesAndEmptySubmeshesAreRemoved) {
  auto mesh = Square();
  // Starts at index 6, right after the first submesh, so it must move to 3 once three indices are
  // removed before it.
  mesh->AddSubMesh(new SubMesh(mesh.get(), 4, 6, 2, 0, 1, 0));  // vertices but no indices
  mesh->GetIndices()[1] = 0;                                    // first triangle degenerate
  // The indices 0, 0, 2, 0, 2, 3 become 0, 2, 3: later triangles move down to close the gap.
  EXPECT_EQ(mesh->RemoveDegenerateTriangles(false), 1u);
  EXPECT_EQ(mesh->GetNumIndices(), 3u);
  EXPECT_EQ(mesh->GetSubMesh(0)->GetNumIndices(), 3u);
  EXPECT_EQ(mesh->GetSubMesh(1)->GetStartIndex(), 3u);
  EXPECT_EQ(mesh->GetIndices()[2], 3u);
  // With true, a submesh that still has vertices is kept; with false, having no indices is enough
  // to remove it.
  EXPECT_EQ(mesh->RemoveEmptySubMeshes(true), 0u);
  EXPECT_EQ(mesh->RemoveEmptySubMeshes(false), 1u);

  // The bounds are inclusive and may come in reverse order: 3 and 2 remove vertices 2 and 3.
  mesh->RemoveVertices(3, 2, true, false);
  EXPECT_EQ(mesh->GetNumVertices(), 2u);
  EXPECT_EQ(mesh->GetVertexAttributeLayer(0)->GetNumAttributes(), 2u);
  EXPECT_EQ(mesh->GetSubMesh(0)->GetNumVertices(), 2u);
}

TEST_F(MeshTest, InfluenceCountsGoThroughTheOriginalVertices) {
  auto mesh = Square();
  MCore::Array<uint32_t> histogram;
  // Without a skinning layer each of the four vertices counts as having 0 influences.
  EXPECT_EQ(mesh->CalcInfluenceHistogram(histogram), 0u);
  EXPECT_EQ(histogram[0], 4u);
  // Sized by the three original vertices, not the four mesh vertices. Original 2 is given no
  // influence on purpose.
  auto* skin = AnimKit::SkinningInfoVertexAttributeLayer::Create(3, true);
  skin->AddInfluence(0, 1, 1.0f, 0);
  skin->AddInfluence(1, 1, 0.5f, 0);
  skin->AddInfluence(1, 2, 0.5f, 0);
  mesh->AddSharedVertexAttributeLayer(skin);
  EXPECT_EQ(mesh->CalcMaxNumInfluences(), 2u);
  EXPECT_EQ(mesh->CalcInfluenceHistogram(histogram), 2u);
  EXPECT_EQ(histogram[0], 1u);  // vertex 2
  EXPECT_EQ(histogram[2], 2u);  // vertices 1 and 3 share original 1
  // The argument is the triangle's first position in the index block, not its number: 3 means (0,
  // 2, 3), where vertex 3 has two influences.
  EXPECT_EQ(mesh->CalcMaxNumInfluencesForFace(3), 2u);
  mesh->GetSubMesh(0)->ReinitBonesArray(skin);
  EXPECT_EQ(mesh->GetSubMesh(0)->GetNumBones(), 2u);

  // An original number beyond the skinning layer is skipped.
  static_cast<uint32_t*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS))[2] = 77;
  EXPECT_EQ(mesh->CalcInfluenceHistogram(histogram), 2u);
  mesh->GetSubMesh(0)->ReinitBonesArray(skin);
  MCore::Array<uint32_t> counts;
  // Triangle (0, 1, 2) contains the vertex with the bad number; the maximum still comes from
  // vertex 1.
  EXPECT_EQ(mesh->CalcMaxNumInfluencesForFace(0), 2u);
}

TEST_F(MeshTest, TheLogListsCountsVerticesAndTriangles) {
  auto mesh = Square();
  mesh->Log();
  EXPECT_EQ(kit.Count("- Mesh"), 1u);
  EXPECT_EQ(kit.Count("  + Num indices              = 6 (2 triangles)"), 1u);
  // Vertices 1 and 3 both carry original number 1, hence two such lines.
  EXPECT_EQ(kit.Count("     + 1"), 2u);
  EXPECT_EQ(kit.Count("         + (0, 2, 3)"), 1u);
  EXPECT_EQ(kit.Count("   - SubMesh / Primitive #0:"), 1u);
}

}  // namespace

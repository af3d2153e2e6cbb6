// The mesh builder: vertices split at attribute seams, submeshes by material, vertex and bone
// limits, influence cleaning, cache-friendly triangle orders, the converted mesh and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshBuilder.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/mesh/VertexCache.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::Mesh;
using AnimKit::MeshBuilder;
using AnimKit::MeshBuilderInfluence;
using AnimKit::MeshBuilderSkinningInfo;
using AnimKit::MeshBuilderVertexAttributeLayer;
using AnimKit::VertexAttributeLayerAbstractData;
using AnimKit::VertexCache;

// One triangle corner: the original vertex it refers to and the UV it has there. Corners with the
// same original vertex but different UVs are what make a seam.
struct Corner {
  uint32_t org;
  float u, v;
};

// A builder with a 3-float position layer (kept originals) and a UV layer; triangles given as
// corners with their UVs; positions are the original vertex number along x.
std::unique_ptr<MeshBuilder> Build(uint32_t numOrg, const std::vector<std::vector<Corner>>& tris, int maxBones = 64,
                                   int maxVerts = 1000, const std::vector<int>& materials = {},
                                   MeshBuilderSkinningInfo* skin = nullptr) {
  // The 7 is the node number, which the log dump prints again in the last test. The two limits
  // decide when a triangle has to go to another submesh.
  auto b = std::make_unique<MeshBuilder>(7, numOrg, maxBones, maxVerts, false);
  // The order of adding fixes the layer numbers used everywhere below: 0 for positions and 1 for
  // UVs. Only the position layer asks for originals, through its last argument.
  b->AddLayer(new MeshBuilderVertexAttributeLayer(numOrg, VertexAttributeLayerAbstractData::TYPE_POSITIONS, 12, true, true));
  b->AddLayer(new MeshBuilderVertexAttributeLayer(numOrg, VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 8, true, false));
  // Set before the first polygon, since triangles can be sorted by the bone limit only when the
  // influences of their vertices are known.
  if (skin) {
    b->SetSkinningInfo(skin);
  }
  for (size_t t = 0; t < tris.size(); ++t) {
    // With no list every triangle gets material 0; otherwise the list needs one entry per
    // triangle.
    b->BeginPolygon(materials.empty() ? 0 : materials[t]);
    for (const Corner& c : tris[t]) {
      const float pos[3] = {static_cast<float>(c.org), 0.0f, 0.0f};
      const float uv[2] = {c.u, c.v};
      // Each layer must have its current value before AddPolygonVertex, which files these values
      // under the original vertex number and either finds an equal vertex or makes a duplicate.
      b->GetLayer(0)->SetCurrentVertexValue(pos);
      b->GetLayer(1)->SetCurrentVertexValue(uv);
      EXPECT_TRUE(b->AddPolygonVertex(c.org));
    }
    EXPECT_TRUE(b->EndPolygon());
  }
  // Runs once all polygons are in and before the tests count vertices or convert the builder to a
  // mesh.
  b->FinishLayers();
  return b;
}

// The kit member outlives the builders and meshes made in a test body, and its log counter serves
// the dump test.
class MeshBuilderTest : public ::testing::Test {
 protected:
  AnimKitSamples::KitScope kit;
};

TEST_F(MeshBuilderTest, EqualAttributesShareAVertexAndASeamSplitsIt) {
  struct Case {
    const char* name;
    float u;
    uint32_t vertices;
    uint32_t duplicatesOfShared;
  };
  // Vertex 1 first appears with u = 0.5. A second u of 0.500005 is only 0.000005 away and shares
  // the vertex, while 0.5001 is 0.0001 away and adds a fifth vertex.
  const Case cases[] = {{"equal", 0.5f, 4, 1}, {"within 1e-5", 0.500005f, 4, 1}, {"seam", 0.5001f, 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = Build(4, {{{0, 0, 0}, {1, 0.5f, 0}, {2, 1, 1}}, {{1, c.u, 0}, {3, 0, 1}, {2, 1, 1}}});
    EXPECT_EQ(b->CalcNumVertices(), c.vertices);
    // The count includes the first entry, so 1 means the vertex was not split.
    EXPECT_EQ(b->GetLayer(0)->GetNumDuplicates(1), c.duplicatesOfShared);
    EXPECT_EQ(b->CalcNumIndices(), 6u);
    std::unique_ptr<Mesh> mesh(b->ConvertToMesh());
    ASSERT_EQ(mesh->GetNumVertices(), c.vertices);
    EXPECT_EQ(mesh->GetNumOrgVertices(), 4u);
    // The second triangle's first corner: the shared vertex or the new duplicate.
    const uint32_t* idx = mesh->GetIndices();
    EXPECT_EQ(idx[3] == idx[1], c.vertices == 4);
    // Values reach the mesh through the vertex order; positions keep originals.
    const float* pos = static_cast<const float*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_POSITIONS));
    const float* org = static_cast<const float*>(mesh->FindOriginalVertexData(VertexAttributeLayerAbstractData::TYPE_POSITIONS));
    const float* uv = static_cast<const float*>(mesh->FindVertexData(VertexAttributeLayerAbstractData::TYPE_UVCOORDS));
    // Duplicates carry the position of their original vertex, so x is 1 whether or not the corner
    // was split off.
    EXPECT_FLOAT_EQ(pos[idx[3] * 3], 1.0f);
    EXPECT_FLOAT_EQ(org[idx[4] * 3], 3.0f);
    // A shared vertex keeps the value it was first given: in the "within 1e-5" case the mesh has
    // 0.5 and not 0.500005.
    EXPECT_FLOAT_EQ(uv[idx[3] * 2], c.vertices == 4 ? 0.5f : c.u);
  }
}

TEST_F(MeshBuilderTest, SubmeshesSplitByMaterialAndVertexLimit) {
  const std::vector<std::vector<Corner>> tris = {
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {3, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}}};
  {
    // At most 3 vertices per submesh means one triangle each. Vertices shared by triangles are
    // repeated in each submesh, which gives 3 * 3 = 9 vertices from 5 originals.
    auto b = Build(5, tris, 64, 3);
    ASSERT_EQ(b->GetNumSubMeshes(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(b->GetSubMesh(i)->GetNumVertices(), 3u);
    }
    std::unique_ptr<Mesh> mesh(b->ConvertToMesh());
    ASSERT_EQ(mesh->GetNumSubMeshes(), 3u);
    EXPECT_EQ(mesh->GetNumVertices(), 9u);
    EXPECT_EQ(mesh->GetSubMesh(2)->GetStartVertex(), 6u);
    EXPECT_EQ(mesh->GetSubMesh(2)->GetStartIndex(), 6u);
    // Indices count from the start of the mesh and not of the submesh, so those of the third
    // submesh begin at 6.
    for (uint32_t i = 6; i < 9; ++i) {
      EXPECT_GE(mesh->GetIndices()[i], 6u);
    }
  }
  {
    // The third triangle returns to the submesh of material 0 instead of opening a new one, hence
    // 6 indices there.
    auto b = Build(5, tris, 64, 1000, {0, 1, 0});
    ASSERT_EQ(b->GetNumSubMeshes(), 2u);
    EXPECT_EQ(b->GetSubMesh(0)->GetMaterial(), 0);
    EXPECT_EQ(b->GetSubMesh(0)->GetNumIndices(), 6u);
    EXPECT_EQ(b->GetSubMesh(1)->GetMaterial(), 1);
    std::unique_ptr<Mesh> mesh(b->ConvertToMesh());
    EXPECT_EQ(mesh->GetSubMesh(1)->GetMaterial(), 1u);
  }
}

TEST_F(MeshBuilderTest, TriangleBonesCountFullyAgainstTheBoneLimit) {
  // Vertex 0 skinned to nodes 10 and 11, vertices 1..3 to 12, 13, 10; vertex 4 to node 20.
  auto* skin = new MeshBuilderSkinningInfo(5);
  // Here the weight comes before the node; the skinning layer of the mesh takes the node first.
  skin->AddInfluence(0, 0.5f, 10);
  skin->AddInfluence(0, 0.5f, 11);
  skin->AddInfluence(1, 1.0f, 12);
  skin->AddInfluence(2, 1.0f, 13);
  skin->AddInfluence(3, 1.0f, 10);
  skin->AddInfluence(4, 1.0f, 20);
  // The first triangle fills a submesh to its 4 bones; the second uses 3 of them.
  auto b = Build(5, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, 4, 1000, {}, skin);
  ASSERT_EQ(b->GetNumSubMeshes(), 2u) << "4 + 3 bones exceed the limit of 4 even though all are shared";
  EXPECT_EQ(b->GetSubMesh(0)->GetNumBones(), 4u);
  EXPECT_EQ(b->GetSubMesh(1)->GetNumBones(), 3u);
  std::unique_ptr<Mesh> mesh(b->ConvertToMesh());
  ASSERT_EQ(mesh->GetSubMesh(0)->GetNumBones(), 4u);
  // The bone list follows the order in which the corners bring in their nodes: vertex 0 brings 10
  // and then 11.
  EXPECT_EQ(mesh->GetSubMesh(0)->GetBones()[1], 11u);
  ASSERT_NE(mesh->GetSkinningLayer(), nullptr);
  EXPECT_EQ(mesh->GetSkinningLayer()->GetNumInfluences(0), 2u);
  // Vertex 4 is in no triangle, yet its influence still reaches the mesh, because the skinning
  // table covers all original vertices.
  EXPECT_EQ(mesh->GetSkinningLayer()->GetNumInfluences(4), 1u);
  EXPECT_EQ(mesh->GetSkinningLayer()->GetInfluence(4, 0).nodeNr, 20u);
}

TEST_F(MeshBuilderTest, TriangleJoinsTheSubmeshSharingItsBones) {
  auto* skin = new MeshBuilderSkinningInfo(9);
  // Through these nodes the four triangles below need the bones {1, 2}, {3}, {3} and {1}.
  const int32_t nodes[] = {1, 2, 1, 3, 3, 3, 3, 3, 1};
  for (uint32_t v = 0; v < 9; ++v) {
    skin->AddInfluence(v, 1.0f, nodes[v]);
  }
  // Limit 2: A takes {1, 2}; {3} cannot join it and starts B; the next {3} joins B, which shares
  // it; {1} is shared by the full A, so it falls through to the first submesh with room, B.
  auto b = Build(9, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, {{6, 0, 0}, {7, 0, 0}, {5, 0, 0}},
                     {{8, 0, 0}, {0, 0, 0}, {2, 0, 0}}},
                 2, 1000, {}, skin);
  ASSERT_EQ(b->GetNumSubMeshes(), 2u);
  EXPECT_EQ(b->GetSubMesh(0)->GetNumIndices(), 3u);
  EXPECT_EQ(b->GetSubMesh(1)->GetNumIndices(), 9u);
  EXPECT_EQ(b->GetSubMesh(1)->GetNumBones(), 2u);
  // B holds vertices 3 to 8 plus 0 and 2. Its 9 corners make 8 vertices because vertex 5 is used
  // twice, and 0 and 2 exist in A as well.
  EXPECT_EQ(b->GetSubMesh(1)->GetNumVertices(), 8u);
}

TEST_F(MeshBuilderTest, InfluencesAreCleanedRenormalisedAndSorted) {
  // Builds an influence list in which the node number is the position in the argument, so entries
  // can be told apart after a reordering.
  auto make = [](std::vector<float> weights) {
    MCore::Array<MeshBuilderInfluence> list;
    int32_t node = 0;
    for (float w : weights) {
      MeshBuilderInfluence inf;
      inf.weight = w;
      inf.nodeNr = node++;
      list.Add(inf);
    }
    return list;
  };
  auto list = make({0.5f, 0.3f, 0.001f});
  // 0.001 is below the minimum of 0.01 and is dropped. The other two add up to 0.8 and are scaled
  // to 1: 0.5 / 0.8 = 0.625 and 0.3 / 0.8 = 0.375.
  MeshBuilderSkinningInfo::OptimizeInfluences(list, 0.01f, 2);
  ASSERT_EQ(list.GetLength(), 2u);
  EXPECT_FLOAT_EQ(list[0].weight, 0.625f);
  EXPECT_FLOAT_EQ(list[1].weight, 0.375f);

  // The only influence stays although it is under the minimum, and takes the full weight, so the
  // vertex does not lose its skinning.
  auto single = make({0.001f});
  MeshBuilderSkinningInfo::OptimizeInfluences(single, 0.01f, 4);
  ASSERT_EQ(single.GetLength(), 1u);
  EXPECT_FLOAT_EQ(single[0].weight, 1.0f);

  auto heavy = make({0.7f, 0.6f});
  MeshBuilderSkinningInfo::OptimizeInfluences(heavy, 0.01f, 4);
  EXPECT_FLOAT_EQ(heavy[0].weight, 0.7f) << "sums of 1 or more stay as they are";

  auto many = make({0.1f, 0.4f, 0.2f, 0.3f, 0.25f});
  MeshBuilderSkinningInfo::SortInfluences(many);
  for (uint32_t i = 1; i < many.GetLength(); ++i) {
    EXPECT_GE(many[i - 1].weight, many[i].weight);
  }

  // Per vertex through the table, influences added out of vertex order.
  MeshBuilderSkinningInfo info(3);
  EXPECT_TRUE(info.AddInfluence(2, 0.2f, 5));
  EXPECT_TRUE(info.AddInfluence(0, 0.001f, 1));
  EXPECT_TRUE(info.AddInfluence(0, 0.5f, 2));
  EXPECT_TRUE(info.AddInfluence(2, 0.6f, 6));
  EXPECT_FALSE(info.AddInfluence(3, 0.5f, 1));
  // The maximum count comes first here, whereas OptimizeInfluences takes the minimum weight first.
  // Vertex 0 loses 0.001 and its other influence rises to 1; vertex 2 is sorted heaviest first and
  // scaled by 0.8, so 0.2 becomes 0.25. Vertex 1 had no influences and gets none.
  info.Optimize(4, 0.01f);
  ASSERT_EQ(info.GetNumInfluences(0), 1u);
  EXPECT_EQ(info.GetInfluence(0, 0).nodeNr, 2);
  EXPECT_FLOAT_EQ(info.GetInfluence(0, 0).weight, 1.0f);
  EXPECT_EQ(info.GetNumInfluences(1), 0u);
  ASSERT_EQ(info.GetNumInfluences(2), 2u);
  EXPECT_EQ(info.GetInfluence(2, 0).nodeNr, 6);
  EXPECT_FLOAT_EQ(info.GetInfluence(2, 1).weight, 0.25f);
}

TEST_F(MeshBuilderTest, CountsThatWouldOverflowAreRefused) {
  MeshBuilderSkinningInfo info(1);
  for (int i = 0; i < 255; ++i) {
    ASSERT_TRUE(info.AddInfluence(0, 0.001f, i));
  }
  // A refused influence must leave the list as it was, which the count of 255 on the next line
  // confirms.
  EXPECT_FALSE(info.AddInfluence(0, 0.5f, 300)) << "the 8-bit count would wrap";
  EXPECT_EQ(info.GetNumInfluences(0), 255u);

  MeshBuilder b(0, 3, 4, 100, false);
  b.AddLayer(new MeshBuilderVertexAttributeLayer(3, VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS, 4, false, false));
  b.BeginPolygon(0);
  const uint32_t n = 0;
  b.GetLayer(0)->SetCurrentVertexValue(&n);
  EXPECT_TRUE(b.AddPolygonVertex(0));
  // The number is outside the 3 original vertices. The refused corner is not counted, so the
  // polygon has only two corners when it is ended.
  EXPECT_FALSE(b.AddPolygonVertex(3));
  EXPECT_TRUE(b.AddPolygonVertex(1));
  EXPECT_FALSE(b.EndPolygon()) << "two vertices make no triangle";
  // A polygon that fails must not leave an empty submesh behind.
  EXPECT_EQ(b.GetNumSubMeshes(), 0u);
}

TEST_F(MeshBuilderTest, CacheOptimisationKeepsEveryTriangleOnce) {
  // A strip of 40 triangles given in a scrambled order.
  std::vector<std::vector<Corner>> tris;
  for (uint32_t k = 0; k < 40; ++k) {
    // 17 and 40 have no common factor, so the numbers 0, 17, 34, 11 and so on meet each of the 40
    // triangles exactly once. The highest corner is 39 + 2 = 41, hence 42 vertices.
    const uint32_t t = (k * 17) % 40;
    tris.push_back({{t, 0, 0}, {t + 1, 0, 0}, {t + 2, 0, 0}});
  }
  auto b = Build(42, tris);
  // Lists the triangles by original vertex numbers, which stay the same when the order changes.
  // Only submesh 0 is read, which is enough because one material and wide limits keep all
  // triangles there. Corners are not sorted, so a change in their order within a triangle would
  // show too.
  auto key = [](const MeshBuilder& builder) {
    std::vector<std::vector<int>> out;
    const auto& polys = builder.GetSubMesh(0)->GetPolygonVertices();
    for (uint32_t i = 0; i < polys.GetLength(); i += 3) {
      std::vector<int> t = {polys[i].orgVertex, polys[i + 1].orgVertex, polys[i + 2].orgVertex};
      out.push_back(t);
    }
    return out;
  };
  auto before = key(*b);
  // Converted before the optimisation, as the builder's triangle order is changed in place and the
  // old hit count would be lost.
  std::unique_ptr<Mesh> plain(b->ConvertToMesh());
  VertexCache cache(8);
  const uint32_t hitsBefore = cache.CalcNumCacheHits(plain->GetIndices(), plain->GetNumIndices());
  b->OptimizeTriangleLists();
  auto after = key(*b);
  ASSERT_EQ(after.size(), before.size());
  // Only the order of the triangles may differ, so both lists are sorted before they are compared;
  // a lost or repeated triangle would make them unequal.
  std::sort(before.begin(), before.end());
  auto sortedAfter = after;
  std::sort(sortedAfter.begin(), sortedAfter.end());
  EXPECT_EQ(sortedAfter, before);
  std::unique_ptr<Mesh> tuned(b->ConvertToMesh());
  EXPECT_GT(cache.CalcNumCacheHits(tuned->GetIndices(), tuned->GetNumIndices()), hitsBefore);

  uint32_t one[] = {4, 5, 6};
  // A single triangle leaves nothing to reorder and must come back unchanged.
  cache.OptimizeTriangleOrder(one, 3);
  EXPECT_EQ(one[0], 4u);
  EXPECT_EQ(one[2], 6u);
}

TEST_F(MeshBuilderTest, VertexCacheIsAFifoOfFixedSize) {
  VertexCache cache(2);
  cache.AddVertex(1);
  cache.AddVertex(2);
  // Adding 1 again takes no new place and does not renew its age. That is why 3 then pushes out 1
  // and not 2, as a cache ordered by last use would do.
  cache.AddVertex(1);
  EXPECT_EQ(cache.GetNumFilled(), 2u);
  cache.AddVertex(3);
  EXPECT_FALSE(cache.Contains(1));
  EXPECT_TRUE(cache.Contains(2));
  cache.AddVertex(4);
  EXPECT_FALSE(cache.Contains(2));
  EXPECT_TRUE(cache.Contains(3));
  const uint32_t tris[] = {0, 1, 2, 2, 1, 3};
  VertexCache eight(8);
  // Of the six indices only the 2 and the 1 of the second triangle are already in the cache.
  EXPECT_EQ(eight.CalcNumCacheHits(tris, 6), 2u);
}

TEST_F(MeshBuilderTest, LayersConvertByteOrderAndAreFoundByType) {
  auto b = Build(3, {{{0, 0.25f, 0}, {1, 0, 0}, {2, 0, 0}}});
  // Added after the layers were finished and never given values, which is enough for a lookup by
  // type.
  b->AddLayer(new MeshBuilderVertexAttributeLayer(3, VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 8, true, false));
  EXPECT_EQ(b->CalcNumLayers(VertexAttributeLayerAbstractData::TYPE_UVCOORDS), 2u);
  // The second argument counts the layers of that type from 0, so 1 finds the layer just added and
  // 2 runs past the end and gives null.
  EXPECT_EQ(b->FindLayer(VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 1), b->GetLayer(2));
  EXPECT_EQ(b->FindLayer(VertexAttributeLayerAbstractData::TYPE_UVCOORDS, 2), nullptr);
  // The pointer stays in use across the conversion, which swaps the bytes where they lie.
  const auto* uv = static_cast<const uint8_t*>(b->GetLayer(1)->GetVertexValue(0, 0));
  const uint8_t first = uv[0];
  b->ConvertEndian(0, 1);
  // Each 4-byte float is reversed on its own, so its first byte ends up in the fourth place.
  EXPECT_EQ(uv[3], first);
  b->ConvertEndian(1, 0);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(b->GetLayer(1)->GetVertexValue(0, 0)), 0.25f);
  // Equal source and target orders must leave the data alone; an unconditional swap would spoil
  // the 0.25.
  b->ConvertEndian(1, 1);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(b->GetLayer(1)->GetVertexValue(0, 0)), 0.25f);
}

TEST_F(MeshBuilderTest, LogInfoDumpsLayersAndSubmeshes) {
  // The dump goes through the log, so all levels are let through before LogInfo runs; otherwise
  // the lines counted below might be filtered out.
  MCore::GetLogManager()->SetLevelMask(MCore::LOGLEVEL_ALL);
  auto b = Build(4, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {3, 0, 0}, {2, 0, 0}}});
  b->LogInfo();
  EXPECT_EQ(kit.Count("Mesh for node nr 7 (colMesh=0)"), 1u);
  EXPECT_EQ(kit.Count("Num org verts = 4"), 1u);
  EXPECT_EQ(kit.Count("Num layers = 2"), 1u);
  // Only the position layer has 12-byte attributes, so the line appears once. Its layer size
  // follows from 4 vertices * 12 bytes = 48.
  EXPECT_EQ(kit.Count("  - Attribute size = 12 bytes"), 1u);
  EXPECT_EQ(kit.Count("  - Layer size     = 48 bytes"), 1u);
  EXPECT_EQ(kit.Count("  - Num vertices   = 4"), 2u);
  EXPECT_EQ(kit.Count("Num Submeshes = 1"), 1u);
  EXPECT_EQ(kit.Count("  - Num indices = 6 (2 triangles)"), 1u);
  EXPECT_EQ(kit.Count("  - Num bones   = 0"), 1u);
}

}  // namespace

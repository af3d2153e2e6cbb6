// Actor files with meshes, vertex layers, submeshes, skinning influences and FX materials, written by
// the kit file writer and read back through the importer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "support/SampleActors.h"

namespace geometry_chunk_tests {

using AnimKit::Actor;
using AnimKit::KitFileWriter;
using AnimKit::KitInfluence;
using AnimKit::KitMesh;
using AnimKit::KitSkinning;
using AnimKit::KitVertexLayer;
using AnimKit::Mesh;
using AnimKit::MeshDeformerStack;
using AnimKit::Node;
using AnimKit::SkinningInfoVertexAttributeLayer;
using AnimKit::VertexAttributeLayerAbstractData;
using AnimKitSamples::KitScope;

// The importer hands out a raw Actor pointer. ActorPtr makes the test its owner, so the actor is
// also deleted when an assertion leaves the test early.
struct ActorDeleter {
  void operator()(Actor* a) const { delete a; }
};
using ActorPtr = std::unique_ptr<Actor, ActorDeleter>;

// A straight chain along x. Positions are relative to the parent, so Arm stands at x = 1 and Hand
// at x = 2. The child counts are filled in by hand and have to agree with the parent indices.
std::vector<AnimKit::KitNode> Skeleton() {
  std::vector<AnimKit::KitNode> nodes(3);
  nodes[0].name = "Root";
  nodes[1].name = "Arm";
  nodes[1].parent = 0;
  nodes[1].position[0] = 1.0f;
  nodes[2].name = "Hand";
  nodes[2].parent = 1;
  nodes[2].position[0] = 1.0f;
  nodes[0].numChildren = nodes[1].numChildren = 1;
  return nodes;
}

// The three nodes, one material, and as many geometry levels as asked (embedded files of the nodes).
KitFileWriter ActorFile(bool big = false, uint32_t lods = 1) {
  // The order of chunks is header, nodes, materials, then levels. Tests append their own chunks
  // afterwards, so the nodes and the material these refer to have been read by then.
  KitFileWriter w(big);
  w.ActorHeader();
  AnimKit::WriteNodesChunk(w, Skeleton());
  AnimKit::KitMaterial m;
  m.name = "Skin";
  AnimKit::WriteStandardMaterialChunk(w, 2, m);
  // Level 0 is the file itself, so the loop starts at 1 and lods = 1 adds nothing. Each further
  // level embeds a whole actor file with its own header, in the same byte order, and so brings its
  // own copy of the one material.
  for (uint32_t l = 1; l < lods; ++l) {
    KitFileWriter level(big);
    level.ActorHeader();
    AnimKit::WriteNodesChunk(level, Skeleton());
    AnimKit::WriteStandardMaterialChunk(level, 2, m);
    AnimKit::WriteLodLevelChunk(w, l, level.Data());
  }
  return w;
}

ActorPtr Load(const KitFileWriter& w, AnimKit::ActorSettings* settings = nullptr) {
  // Without settings the importer's defaults apply. The bytes stay owned by the writer, which
  // outlives the call.
  return ActorPtr(AnimKit::GetImporter()->LoadActorFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size()),
                                                             settings));
}

KitVertexLayer Layer(uint32_t type, std::vector<float> floats) {
  KitVertexLayer l;
  // attribSize keeps its default here. Tests that need a layer of the wrong width set it
  // afterwards.
  l.type = type;
  l.floats = std::move(floats);
  return l;
}

// Two triangles in two submeshes of three vertices each: positions, normals, UVs, original numbers.
KitMesh TwoTriangles(uint32_t node = 0) {
  // Vertices 0 to 2 form a triangle at the origin, vertices 3 to 5 the same triangle moved to x =
  // 2. With six vertices, positions and normals take 18 floats and UVs take 12.
  KitMesh m;
  m.node = node;
  m.numVertices = 6;
  m.numOrgVertices = 6;
  m.layers.push_back(Layer(0, {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0, 2, 1, 0}));
  m.layers.push_back(Layer(1, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  m.layers.push_back(Layer(3, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  KitVertexLayer org;
  org.type = 5;
  org.words = {0, 1, 2, 3, 4, 5};
  m.layers.push_back(org);
  AnimKit::KitSubMesh a;
  a.numVertices = 3;
  // Indices count from the submesh's own first vertex, so both submeshes write 0, 1, 2 and the
  // loaded mesh has 3, 4, 5 for the second.
  a.indices = {0, 1, 2};
  a.bones = {0};
  AnimKit::KitSubMesh b = a;
  // The two submeshes have different bone lists, one bone against two, so a mix-up between them
  // would show.
  b.bones = {1, 2};
  m.subMeshes = {a, b};
  return m;
}

// Returns null for an empty slot, which many tests check for. The level itself has to exist on the
// node, since GetLOD is called without a range check here.
Mesh* MeshOf(const Actor& a, uint32_t node, uint32_t lod = 0, bool collision = false) {
  const Node::LODSlot& slot = a.GetNode(node)->GetLOD(lod);
  return (collision ? slot.collisionMesh : slot.mesh).Get<Mesh>();
}

MeshDeformerStack* StackOf(const Actor& a, uint32_t node, uint32_t lod = 0, bool collision = false) {
  const Node::LODSlot& slot = a.GetNode(node)->GetLOD(lod);
  return (collision ? slot.collisionMeshDeformerStack : slot.meshDeformerStack).Get<MeshDeformerStack>();
}

// perVertex has to match the layer's type, as it decides how far the copy reads. A missing layer
// gives an empty vector, so index the result when the layer is known to be there.
std::vector<float> Floats(const Mesh& m, uint32_t type, uint32_t perVertex) {
  const auto* p = static_cast<const float*>(m.FindVertexData(type));
  return p ? std::vector<float>(p, p + m.GetNumVertices() * perVertex) : std::vector<float>();
}

std::vector<uint32_t> Indices(const Mesh& m) { return {m.GetIndices(), m.GetIndices() + m.GetNumIndices()}; }

// A chunk after the one under test shows that reading went on from the right place.
void AppendMarker(KitFileWriter& w) {
  // A material serves as marker since it ends up last in level 0's list, where MarkerRead looks
  // for it. It has to be the final chunk written.
  AnimKit::KitMaterial marker;
  marker.name = "Marker";
  AnimKit::WriteStandardMaterialChunk(w, 2, marker);
}

bool MarkerRead(const Actor& a) {
  const uint32_t n = a.GetNumMaterials(0);
  // The test for n > 0 comes first because n is unsigned and n - 1 would wrap round on an empty
  // list.
  return n > 0 && std::strcmp(a.GetMaterial(0, n - 1)->GetName(), "Marker") == 0;
}

// --- Meshes ------------------------------------------------------------------------------------

TEST(MeshChunks, BigEndianTwinGivesTheSameMesh) {
  KitScope kit;
  ActorPtr loaded[2];
  // Pass 0 writes the file in little endian, pass 1 the same content in big endian.
  for (int big = 0; big < 2; ++big) {
    KitFileWriter w = ActorFile(big != 0);
    KitMesh m = TwoTriangles();
    KitVertexLayer colours;
    colours.type = 4;
    // The four bytes of 0x11223344 all differ, so any wrong byte order changes the number.
    colours.words = {0x11223344u, 2, 3, 4, 5, 0xAABBCCDDu};
    m.layers.push_back(colours);
    m.layers.push_back(Layer(6, std::vector<float>(24, 0.25f)));
    AnimKit::WriteMeshChunk(w, 1, m);
    loaded[big] = Load(w);
    ASSERT_TRUE(loaded[big]);
  }
  const Mesh* le = MeshOf(*loaded[0], 0);
  const Mesh* be = MeshOf(*loaded[1], 0);
  ASSERT_TRUE(le && be);
  // Four layers from TwoTriangles, the colours, the type 6 layer and the generated tangents make
  // seven.
  EXPECT_EQ(le->GetNumVertexAttributeLayers(), 7u);  // with the generated tangents
  EXPECT_EQ(be->GetNumVertexAttributeLayers(), le->GetNumVertexAttributeLayers());
  EXPECT_EQ(Floats(*be, 0, 3), Floats(*le, 0, 3));
  EXPECT_EQ(Floats(*be, 1, 3), Floats(*le, 1, 3));
  EXPECT_EQ(Floats(*be, 3, 2), Floats(*le, 3, 2));
  EXPECT_EQ(Floats(*be, 6, 4), Floats(*le, 6, 4));
  EXPECT_EQ(static_cast<const uint32_t*>(be->FindVertexData(4))[0], 0x11223344u);
  EXPECT_EQ(static_cast<const uint32_t*>(le->FindVertexData(4))[5], 0xAABBCCDDu);
  EXPECT_EQ(static_cast<const uint32_t*>(be->FindVertexData(5))[4], 4u);
  EXPECT_EQ(Indices(*be), Indices(*le));
  ASSERT_EQ(be->GetNumSubMeshes(), 2u);
  EXPECT_EQ(be->GetSubMesh(1)->GetNumBones(), 2u);
  EXPECT_EQ(be->GetSubMesh(1)->GetBones()[1], 2u);
  // Element 12 is the x of vertex 4, which is 3. An absolute value is needed besides the
  // comparisons, as two files misread in the same way would still agree.
  EXPECT_EQ(Floats(*le, 0, 3)[12], 3.0f);
}

TEST(MeshChunks, SubmeshesFollowEachOtherInTheIndexBuffer) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  const Mesh* mesh = MeshOf(*a, 0);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->GetNumTriangles(), 2u);
  // The second submesh was written with indices 0, 1, 2. Its start vertex of 3 is added on
  // loading, so the buffer can be used for the mesh as a whole.
  EXPECT_EQ(Indices(*mesh), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(mesh->GetSubMesh(1)->GetStartVertex(), 3u);
  EXPECT_EQ(mesh->GetSubMesh(1)->GetStartIndex(), 3u);
  EXPECT_EQ(mesh->GetSubMesh(1)->GetMaterial(), 0u);
  EXPECT_EQ(mesh->GetNumOrgVertices(), 6u);
}

TEST(MeshChunks, SkippedLayersKeepTheFollowingOnesInStep) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  KitMesh m = TwoTriangles();
  // Placed right after the positions. If the skipped layer's bytes were not passed over, the
  // layers behind it would be read from the wrong place.
  m.layers.insert(m.layers.begin() + 1, Layer(6, std::vector<float>(24, 9.0f)));
  // Too small for its type: converted it would run past its block.
  KitVertexLayer shortUV = Layer(3, std::vector<float>(12, 7.0f));
  // Four bytes per vertex, where a UV pair takes eight.
  shortUV.attribSize = 4;
  m.layers.insert(m.layers.begin() + 2, shortUV);
  AnimKit::WriteMeshChunk(w, 1, m);
  AppendMarker(w);
  AnimKit::ActorSettings settings;
  settings.layerIdsToIgnore.Add(6);
  settings.layerIdsToIgnore.Add(0);  // positions are always read
  ActorPtr a = Load(w, &settings);
  ASSERT_TRUE(a);
  const Mesh* mesh = MeshOf(*a, 0);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->FindVertexAttributeLayer(6), nullptr);
  EXPECT_EQ(mesh->CalcNumUVLayers(), 1u);
  // Element 2 is the u of vertex 1, which is 1. The undersized layer held 7 throughout, so this
  // also shows which of the two UV layers was kept.
  EXPECT_EQ(Floats(*mesh, 3, 2)[2], 1.0f);  // the full-size UV layer, read in step
  EXPECT_EQ(Floats(*mesh, 0, 3)[3], 1.0f);
  EXPECT_EQ(static_cast<const uint32_t*>(mesh->FindVertexData(5))[5], 5u);
  EXPECT_EQ(kit.Count("   + Don't know how to endian and/or coordinate system convert layer with type 3 (UV Coordinates)"), 1u);
  EXPECT_EQ(Indices(*mesh), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(MarkerRead(*a));
}

// A fuzzed file gave a four-float layer (type 7) 8 bytes per vertex; converted at its type's size
// it ran past its block. It is skipped as the other undersized layers are, and reading stays in step.
TEST(MeshChunks, AFourFloatLayerNarrowerThanItsTypeIsSkipped) {
  KitScope kit;
  for (bool big : {false, true}) {
    // kit outlives both passes, so the log is emptied to let the count of one below apply to the
    // current pass.
    kit.messages.clear();
    KitFileWriter w = ActorFile(big);
    KitMesh m = TwoTriangles();
    // Twelve floats over six vertices give 8 bytes each, where type 7 takes 16. The layer stands
    // directly before the normals, which would be the first to shift.
    KitVertexLayer narrow = Layer(7, std::vector<float>(12, 7.0f));
    narrow.attribSize = 8;
    m.layers.insert(m.layers.begin() + 1, narrow);
    AnimKit::WriteMeshChunk(w, 1, m);
    AppendMarker(w);
    ActorPtr a = Load(w);
    ASSERT_TRUE(a) << big;
    const Mesh* mesh = MeshOf(*a, 0);
    ASSERT_TRUE(mesh) << big;
    EXPECT_EQ(mesh->FindVertexAttributeLayer(7), nullptr) << big;
    EXPECT_EQ(Floats(*mesh, 1, 3)[2], 1.0f) << big;  // the normals after it, read in step
    EXPECT_EQ(kit.CountContaining("convert layer with type 7"), 1u) << big;
    EXPECT_EQ(Indices(*mesh), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5})) << big;
    EXPECT_TRUE(MarkerRead(*a)) << big;
  }
}

// The standard conversion refuses a layer whose attributes are narrower than its type's values,
// whoever calls it, and converts one of exactly that size.
TEST(MeshChunks, TheStandardConversionRefusesLayersNarrowerThanTheirType) {
  KitScope kit;
  // The bytes one vertex takes for each layer type, indexed by type. They are the smallest sizes
  // the conversion accepts.
  const uint32_t sizes[8] = {12, 12, 16, 8, 4, 4, 16, 16};
  for (uint32_t type = 0; type < 8; ++type) {
    // Both byte orders are tried, since the size is refused even when no bytes would have to be
    // swapped.
    for (uint8_t endian : {0, 1}) {
      std::unique_ptr<VertexAttributeLayerAbstractData> fits(
          VertexAttributeLayerAbstractData::Create(3, type, sizes[type], false));
      EXPECT_TRUE(AnimKit::Importer::StandardLayerEndianConvert(fits.get(), endian)) << type;
      std::unique_ptr<VertexAttributeLayerAbstractData> narrow(
          VertexAttributeLayerAbstractData::Create(3, type, sizes[type] - 1, false));
      EXPECT_FALSE(AnimKit::Importer::StandardLayerEndianConvert(narrow.get(), endian)) << type;
    }
  }
  // Eight types times two byte orders give sixteen refusals. The layers of the exact size add no
  // message.
  EXPECT_EQ(kit.CountContaining("less than its"), 16u);
}

TEST(MeshChunks, TangentsAreGeneratedOnlyWhenAskedAndNeverTwice) {
  KitScope kit;
  // The first three members are the input: whether the file has a tangent layer, whether it is
  // loaded, and whether missing ones are generated. The last two are the expected layer count and
  // whether the values come from the file.
  struct Case {
    bool ownTangents;
    bool loadTangents;
    bool generate;
    uint32_t tangentLayers;
    bool fileValues;
  };
  const Case cases[] = {
      {false, true, true, 1, false},  // UVs, no tangents: generated
      {false, true, false, 0, false},
      {true, true, true, 1, true},     // its own layer, never a second
      {true, false, true, 1, false},   // the file's skipped, a generated one in its place
      {true, false, false, 0, false},
  };
  for (const Case& c : cases) {
    KitFileWriter w = ActorFile();
    KitMesh m = TwoTriangles();
    if (c.ownTangents) {
      // Four floats per vertex. Generated tangents start with 1 on this mesh, so a leading 0.5
      // marks the file's values.
      m.layers.push_back(Layer(2, std::vector<float>(24, 0.5f)));
    }
    AnimKit::WriteMeshChunk(w, 1, m);
    AnimKit::ActorSettings settings;
    settings.loadTangents = c.loadTangents;
    settings.autoGenerateTangents = c.generate;
    ActorPtr a = Load(w, &settings);
    ASSERT_TRUE(a);
    const Mesh* mesh = MeshOf(*a, 0);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->CalcNumAttributeLayers(2), c.tangentLayers) << c.ownTangents << c.loadTangents << c.generate;
    // Without a layer Floats returns an empty vector, and t[0] would be out of range.
    if (c.tangentLayers) {
      const std::vector<float> t = Floats(*mesh, 2, 4);
      EXPECT_EQ(t[0] == 0.5f, c.fileValues);
      if (!c.fileValues) {
        EXPECT_NEAR(t[0], 1.0f, 1e-5f);  // along +U, which runs along x
      }
    }
  }
}

TEST(MeshChunks, VersionTwoFillsItsLevelAndCollisionSlot) {
  KitScope kit;
  // The mesh for level 1 can be stored because the file creates that level first; a mesh for a
  // level the node lacks is dropped.
  KitFileWriter w = ActorFile(false, 2);
  AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
  KitMesh low = TwoTriangles();
  low.lod = 1;
  // One submesh of three vertices, so the vertex count tells the levels apart: 6 in level 0, 3 in
  // level 1.
  low.subMeshes.resize(1);
  low.numVertices = 3;
  AnimKit::WriteMeshChunk(w, 2, low);
  KitMesh hull = TwoTriangles(1);
  hull.collision = true;
  AnimKit::WriteMeshChunk(w, 2, hull);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->GetNode(0)->GetNumLODLevels(), 2u);
  ASSERT_TRUE(MeshOf(*a, 0, 0) && MeshOf(*a, 0, 1));
  EXPECT_EQ(MeshOf(*a, 0, 0)->GetNumVertices(), 6u);
  EXPECT_EQ(MeshOf(*a, 0, 1)->GetNumVertices(), 3u);
  // The hull went to node 1's collision slot and must not appear as a render mesh as well.
  EXPECT_EQ(MeshOf(*a, 1, 0), nullptr);
  ASSERT_NE(MeshOf(*a, 1, 0, true), nullptr);
  EXPECT_EQ(MeshOf(*a, 1, 0, true)->GetNumTriangles(), 2u);
}

// Embedded levels stop at the actor's limit: the one past it ends the file, the levels before stay.
TEST(MeshChunks, EmbeddedLevelsStopAtTheLevelLimit) {
  KitScope kit;
  const uint32_t limit = AnimKit::Importer::MAX_LOD_LEVELS;
  // Levels are numbered from 0, so limit + 1 of them end with number limit, one more than the
  // actor holds.
  KitFileWriter w = ActorFile(false, limit + 1);
  AppendMarker(w);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetNumLODLevels(), limit);
  EXPECT_EQ(a->GetNode(0)->GetNumLODLevels(), limit);
  EXPECT_EQ(kit.CountContaining("ChunkProcessorXACMeshLodLevels - LOD level " + std::to_string(limit)), 1u);
  // The refused level ends the reading, so the marker behind it is not reached, but the actor with
  // its earlier levels is still returned.
  EXPECT_FALSE(MarkerRead(*a));
}

TEST(MeshChunks, SettingsLeaveOutRenderOrCollisionMeshes) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
  KitMesh hull = TwoTriangles(1);
  hull.collision = true;
  AnimKit::WriteMeshChunk(w, 1, hull);
  AppendMarker(w);
  AnimKit::ActorSettings settings;
  // Applies to render meshes; collision meshes have their own switch. The marker shows that the
  // left-out chunk was still passed over in full.
  settings.loadMeshes = false;
  ActorPtr a = Load(w, &settings);
  ASSERT_TRUE(a);
  EXPECT_EQ(MeshOf(*a, 0), nullptr);
  EXPECT_NE(MeshOf(*a, 1, 0, true), nullptr);
  EXPECT_TRUE(MarkerRead(*a));
  // Back to the defaults, so that the second load differs from them in a single setting.
  settings = AnimKit::ActorSettings();
  settings.loadCollisionMeshes = false;
  ActorPtr b = Load(w, &settings);
  EXPECT_NE(MeshOf(*b, 0), nullptr);
  EXPECT_EQ(MeshOf(*b, 1, 0, true), nullptr);
  EXPECT_TRUE(MarkerRead(*b));
}

TEST(MeshChunks, DamagedMeshesAreDroppedAndTheChunkConsumed) {
  KitScope kit;
  struct Case {
    const char* what;
    // A lambda without captures converts to this function pointer. Each one spoils a single value
    // of a valid mesh just before it is written.
    void (*damage)(KitMesh&);
    uint32_t version;
  };
  // The valid mesh has six indices in two submeshes of three. A header count of 5 does not divide
  // by 3, a count of 3 is below the real total and 9 above it. Index 3 is past the submesh's own
  // vertices 0 to 2, although the whole mesh has six. The level case uses version 2, the one the
  // tests here write for levels above 0.
  const Case cases[] = {
      {"a node the actor lacks", [](KitMesh& m) { m.node = 7; }, 1},
      {"a level the node lacks", [](KitMesh& m) { m.lod = 3; }, 2},
      {"indices not whole triangles", [](KitMesh& m) { m.numIndices = 5; }, 1},
      {"submeshes past the header's indices", [](KitMesh& m) { m.numIndices = 3; }, 1},
      {"submeshes short of the header's indices", [](KitMesh& m) { m.numIndices = 9; }, 1},
      {"an index past the vertices", [](KitMesh& m) { m.subMeshes[1].indices[2] = 3; }, 1},
  };
  for (const Case& c : cases) {
    KitFileWriter w = ActorFile();
    KitMesh m = TwoTriangles();
    c.damage(m);
    AnimKit::WriteMeshChunk(w, c.version, m);
    AppendMarker(w);
    ActorPtr a = Load(w);
    ASSERT_TRUE(a) << c.what;
    // All three nodes are searched, so a damaged mesh cannot pass by landing on another node.
    for (uint32_t n = 0; n < 3; ++n) {
      EXPECT_EQ(MeshOf(*a, n), nullptr) << c.what;
    }
    // A dropped mesh costs just its own chunk; the material after it is still read.
    EXPECT_TRUE(MarkerRead(*a)) << c.what;
  }
}

TEST(MeshChunks, UnknownMaterialsAreKeptAndHugeCountsStopTheFile) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  KitMesh m = TwoTriangles();
  // The actor has one material, number 0. The number 9 is stored as it is and reported once, so
  // code using the submesh has to allow for a material that is not there.
  m.subMeshes[1].material = 9;
  AnimKit::WriteMeshChunk(w, 1, m);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a && MeshOf(*a, 0));
  EXPECT_EQ(MeshOf(*a, 0)->GetSubMesh(1)->GetMaterial(), 9u);
  EXPECT_EQ(kit.CountContaining("names material 9, which the actor lacks"), 1u);

  KitFileWriter huge = ActorFile();
  // A layer of 2^30 vertices passes the end of the file.
  huge.BeginChunk(1, 1);
  // At 12 bytes per position, 2^30 vertices need 3 x 2^32 bytes, which comes out as 0 in 32 bits.
  // A length computed that way would look as if it fitted into the file.
  for (uint32_t field : {0u, 3u, 0x40000000u, 3u, 1u, 1u}) {
    huge.U32(field);
  }
  huge.Zeros(4);
  huge.U32(0);
  huge.U32(12);
  huge.Zeros(4);
  huge.EndChunk();
  AppendMarker(huge);
  ActorPtr b = Load(huge);
  ASSERT_TRUE(b);
  EXPECT_EQ(MeshOf(*b, 0), nullptr);
  // Unlike a damaged mesh, a count that passes the end stops the reading. The actor is returned
  // with what was read before.
  EXPECT_FALSE(MarkerRead(*b));
}

// --- Skinning ----------------------------------------------------------------------------------

KitSkinning Influences(std::vector<std::vector<KitInfluence>> vertices) {
  // Gives the influences vertex by vertex. A test that needs shared or broken ranges fills table
  // and ranges itself.
  KitSkinning s;
  s.vertices = std::move(vertices);
  return s;
}

std::vector<std::vector<KitInfluence>> SixVertices() {
  // Vertex 2 has no influence, and vertices 1 and 5 are split between two nodes. Node 2 moves
  // vertices 1 and 3, which the box test further down relies on.
  return {{{1.0f, 0}}, {{0.5f, 1}, {0.5f, 2}}, {}, {{1.0f, 2}}, {{1.0f, 1}}, {{0.25f, 0}, {0.75f, 1}}};
}

TEST(SkinningChunks, EveryVersionStoresTheInfluencesAndOneSkinDeformer) {
  KitScope kit;
  // All versions get the same influences and must give the same result, so the checks do not
  // depend on the version.
  for (uint32_t version = 1; version <= 4; ++version) {
    KitFileWriter w = ActorFile();
    AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
    AnimKit::WriteSkinningChunk(w, version, Influences(SixVertices()));
    AppendMarker(w);
    ActorPtr a = Load(w);
    ASSERT_TRUE(a);
    const Mesh* mesh = MeshOf(*a, 0);
    ASSERT_TRUE(mesh);
    const SkinningInfoVertexAttributeLayer* skin = mesh->GetSkinningLayer();
    ASSERT_NE(skin, nullptr) << version;
    EXPECT_EQ(skin->GetNumInfluences(1), 2u);
    EXPECT_EQ(skin->GetNumInfluences(2), 0u);
    EXPECT_EQ(skin->GetInfluence(1, 1).nodeNr, 2u);
    EXPECT_EQ(skin->GetInfluence(5, 1).weight, 0.75f);
    const MeshDeformerStack* stack = StackOf(*a, 0);
    ASSERT_NE(stack, nullptr);
    // A single chunk brings one deformer. A second chunk for the same mesh adds another, as the
    // slot test below shows.
    ASSERT_EQ(stack->GetNumDeformers(), 1u);
    EXPECT_EQ(stack->GetDeformer(0)->GetType(), 1u);
    // The stack has to point at the mesh stored in the same slot, not at some other copy.
    EXPECT_EQ(stack->GetMesh(), mesh);
    EXPECT_TRUE(a->GetNode(0)->HasSkinningDeformer(0));
    EXPECT_TRUE(MarkerRead(*a));
  }
}

TEST(SkinningChunks, VersionOneReadsCountsFromNoneTo255) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
  std::vector<std::vector<KitInfluence>> vertices(6);
  // 255 is the largest count that fits in a byte. With a weight of 1/255 each, the influences
  // still add up to one.
  vertices[1].assign(255, KitInfluence{1.0f / 255.0f, 1});
  // The entry behind the long list shows that all 255 influences were consumed and the next count
  // was read from the right place.
  vertices[2] = {{1.0f, 2}};
  AnimKit::WriteSkinningChunk(w, 1, Influences(vertices));
  AppendMarker(w);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  const SkinningInfoVertexAttributeLayer* skin = MeshOf(*a, 0)->GetSkinningLayer();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetNumInfluences(0), 0u);
  EXPECT_EQ(skin->GetNumInfluences(1), 255u);
  EXPECT_EQ(skin->GetInfluence(1, 254).nodeNr, 1u);
  EXPECT_EQ(skin->GetNumInfluences(2), 1u);
  EXPECT_EQ(skin->GetInfluence(2, 0).nodeNr, 2u);
  EXPECT_TRUE(MarkerRead(*a));
}

TEST(SkinningChunks, StoredRangesMayShareAndOverlapAndBadEntriesAreDropped) {
  KitScope kit;
  for (uint32_t version = 2; version <= 4; ++version) {
    KitFileWriter w = ActorFile();
    AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
    KitSkinning s;
    // Five entries, numbered 0 to 4. Entry 3 names node 40, which the three-node skeleton lacks.
    s.table = {{0.5f, 0}, {0.5f, 1}, {1.0f, 2}, {1.0f, 40}, {1.0f, 1}};
    // Each pair is a first entry and a count. Vertices 0 and 1 share entries 0 and 1, and vertex 2
    // overlaps them with entries 1 and 2. Vertex 3 takes entries 2 to 4 around the bad one. Vertex
    // 5 asks for entries up to 3 + 5 = 8 of a table of five.
    s.ranges = {{0, 2}, {0, 2}, {1, 2}, {2, 3}, {4, 1}, {3, 5}};
    AnimKit::WriteSkinningChunk(w, version, s);
    ActorPtr a = Load(w);
    ASSERT_TRUE(a);
    const SkinningInfoVertexAttributeLayer* skin = MeshOf(*a, 0)->GetSkinningLayer();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetFirstInfluence(0), skin->GetFirstInfluence(1));  // shared
    EXPECT_EQ(skin->GetNumInfluences(1), 2u);
    EXPECT_EQ(skin->GetFirstInfluence(2), 1u);  // overlapping the first two
    EXPECT_EQ(skin->GetInfluence(2, 1).nodeNr, 2u);
    // Node 40 is not the actor's: the range around it closes up.
    EXPECT_EQ(skin->GetNumInfluences(3), 2u);
    EXPECT_EQ(skin->GetInfluence(3, 1).nodeNr, 1u);
    // Entry 4 moved down to 3 when the bad entry was removed, so this vertex's first index had to
    // move with it.
    EXPECT_EQ(skin->GetInfluence(4, 0).nodeNr, 1u);
    EXPECT_EQ(skin->GetNumInfluences(5), 0u);  // reaches past the table
    // The five stored entries less the one for node 40.
    EXPECT_EQ(skin->GetNumElements(), 4u);
  }
}

TEST(SkinningChunks, ChunksFindTheirSlotAndStack) {
  KitScope kit;
  // Three levels, of which level 1 gets no mesh. The meshes are written before the skinning
  // chunks, as a skinning chunk attaches to a mesh that is already in its slot.
  KitFileWriter w = ActorFile(false, 3);
  AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
  KitMesh hull = TwoTriangles();
  hull.collision = true;
  AnimKit::WriteMeshChunk(w, 1, hull);
  KitMesh low = TwoTriangles();
  low.lod = 2;
  AnimKit::WriteMeshChunk(w, 2, low);
  AnimKit::WriteSkinningChunk(w, 2, Influences(SixVertices()));
  AnimKit::WriteSkinningChunk(w, 3, Influences(SixVertices()));  // a second one for the same mesh
  KitSkinning forHull = Influences(SixVertices());
  forHull.collision = true;
  AnimKit::WriteSkinningChunk(w, 1, forHull);
  KitSkinning forLow = Influences(SixVertices());
  forLow.lod = 2;
  AnimKit::WriteSkinningChunk(w, 4, forLow);
  KitSkinning noMesh = Influences(SixVertices());
  // Node 2 has no mesh, so this chunk has nothing to attach to. It must not leave a stack behind.
  noMesh.node = 2;
  AnimKit::WriteSkinningChunk(w, 4, noMesh);
  AppendMarker(w);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  EXPECT_EQ(MeshOf(*a, 0)->GetNumSharedVertexAttributeLayers(), 2u);
  ASSERT_NE(StackOf(*a, 0), nullptr);
  // Both chunks for this mesh share one stack and add a deformer each, besides a skinning layer
  // each.
  EXPECT_EQ(StackOf(*a, 0)->GetNumDeformers(), 2u);
  EXPECT_EQ(MeshOf(*a, 0, 0, true)->GetNumSharedVertexAttributeLayers(), 1u);
  ASSERT_NE(StackOf(*a, 0, 0, true), nullptr);
  EXPECT_EQ(StackOf(*a, 0, 0, true)->GetNumDeformers(), 1u);
  EXPECT_EQ(StackOf(*a, 0, 0, true)->GetMesh(), MeshOf(*a, 0, 0, true));
  EXPECT_EQ(MeshOf(*a, 0, 2)->GetNumSharedVertexAttributeLayers(), 1u);
  EXPECT_EQ(StackOf(*a, 0, 2)->GetNumDeformers(), 1u);
  EXPECT_EQ(StackOf(*a, 0, 1), nullptr);
  EXPECT_EQ(StackOf(*a, 2), nullptr);
  EXPECT_TRUE(MarkerRead(*a));
}

TEST(SkinningChunks, AMeshThatReplacesAnotherTakesItsStackAlong) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
  AnimKit::WriteSkinningChunk(w, 2, Influences(SixVertices()));
  KitMesh second = TwoTriangles();
  second.subMeshes.resize(1);
  second.numVertices = 3;
  // Goes into the slot of the first mesh: same node, level 0, not a collision mesh.
  AnimKit::WriteMeshChunk(w, 1, second);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  ASSERT_NE(MeshOf(*a, 0), nullptr);
  EXPECT_EQ(MeshOf(*a, 0)->GetNumVertices(), 3u);
  // The old stack was built for the replaced mesh and its six vertices, so it must not stay with a
  // mesh of three. Skinning for the new mesh would need a chunk of its own after it.
  EXPECT_EQ(StackOf(*a, 0), nullptr);
  EXPECT_FALSE(a->GetNode(0)->HasSkinningDeformer(0));
}

TEST(SkinningChunks, TheDeformerChoiceAndTheSettingSwitch) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
  AnimKit::WriteSkinningChunk(w, 4, Influences(SixVertices()));
  AnimKit::ActorSettings settings;
  settings.skinDeformerChoice = true;
  ActorPtr a = Load(w, &settings);
  ASSERT_TRUE(a && StackOf(*a, 0));
  // Type 3 in place of the type 1 that the default settings give for the same chunk.
  EXPECT_EQ(StackOf(*a, 0)->GetDeformer(0)->GetType(), 3u);
  settings = AnimKit::ActorSettings();
  // The mesh itself still loads; the skinning layer and the deformer stack are left out together.
  settings.loadSkinningInfo = false;
  ActorPtr b = Load(w, &settings);
  EXPECT_EQ(MeshOf(*b, 0)->GetSkinningLayer(), nullptr);
  EXPECT_EQ(StackOf(*b, 0), nullptr);
}

// --- Node boxes and clones of a loaded actor ---------------------------------------------------

TEST(SkinningChunks, BonesBoxTheVerticesTheyMoveAndShallowClonesShareMeshes) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  AnimKit::WriteMeshChunk(w, 1, TwoTriangles());
  AnimKit::WriteSkinningChunk(w, 2, Influences(SixVertices()));
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  a->GetNode(0)->CalcOBB(0, MCore::Matrix());
  // Node 0 holds the mesh itself and is left without a valid box, although vertices 0 and 5 name
  // it in their influences.
  EXPECT_FALSE(a->GetNode(0)->GetOBB().IsValid());
  Node* hand = a->GetNode(2);
  hand->CalcOBB(0, MCore::Matrix());
  // A flat list of x, y, z, so vertex v starts at element 3v.
  const std::vector<float> p = Floats(*MeshOf(*a, 0), 0, 3);
  auto point = [&](uint32_t v) { return MCore::Vector3(p[3 * v], p[3 * v + 1], p[3 * v + 2]); };
  ASSERT_TRUE(hand->GetOBB().IsValid());
  // Vertices 1 and 3 are the ones node 2 moves, the first by half and the second fully: a share of
  // the weight is enough to be boxed. They lie on the box's edge, hence the small margin.
  EXPECT_TRUE(hand->GetOBB().Contains(point(1), 1e-4f));
  EXPECT_TRUE(hand->GetOBB().Contains(point(3), 1e-4f));
  EXPECT_FALSE(hand->GetOBB().Contains(point(4), 1e-3f));  // moved by the arm alone

  // Declared after the actor, so the clone is destroyed first, while the actor that owns the
  // shared mesh still exists.
  std::unique_ptr<Node> clone(a->GetNode(0)->Clone(a.get(), 0));
  EXPECT_EQ(clone->GetLOD(0).mesh.Get<Mesh>(), MeshOf(*a, 0));
  // A shallow clone points at the same mesh but takes no deformer stack along.
  EXPECT_TRUE(clone->GetLOD(0).meshDeformerStack.IsEmpty());
}

// --- FX materials ------------------------------------------------------------------------------

AnimKit::KitFXMaterial Helmet() {
  // Every parameter has its own name and value, so a group read into the wrong list would show.
  // The negative integer checks the sign, and the four colour components all differ.
  AnimKit::KitFXMaterial fx;
  fx.name = "Helmet";
  fx.effectFile = "Shaders/Helmet.fx";
  fx.technique = "Gloss";
  fx.ints = {{"Layers", -3}};
  fx.floats = {{"Gloss", 0.75f}};
  fx.colours = {{"Tint", {0.1f, 0.2f, 0.3f, 0.4f}}};
  fx.bools = {{"Visor", true}, {"Decals", false}};
  fx.vectors = {{"Light", {1.0f, 2.0f, 3.0f}}};
  fx.bitmaps = {{"Diffuse", "Textures/Helmet.dds"}, {"Normal", "Textures/HelmetN.dds"}};
  return fx;
}

TEST(FXMaterialChunks, EachVersionReadsItsGroups) {
  KitScope kit;
  for (uint32_t version = 1; version <= 3; ++version) {
    for (int big = 0; big < 2; ++big) {
      // Version 3 is the one tested with a level number, so its file gets three levels and the
      // material goes to level 2. The others fill level 0.
      KitFileWriter w = ActorFile(big != 0, version == 3 ? 3 : 1);
      AnimKit::KitFXMaterial fx = Helmet();
      fx.lod = version == 3 ? 2 : 0;
      AnimKit::WriteFXMaterialChunk(w, version, fx);
      AppendMarker(w);
      ActorPtr a = Load(w);
      ASSERT_TRUE(a);
      const uint32_t lod = fx.lod;
      // Every level starts with the Skin material. In versions 1 and 2 Helmet and Marker join it
      // in level 0, which makes three. In version 3 Helmet goes to level 2 and Marker to level 0,
      // which leaves two in each.
      ASSERT_EQ(a->GetNumMaterials(lod), version == 3 ? 2u : 3u) << version;
      EXPECT_EQ(a->GetNumMaterials(0), version == 3 ? 2u : 3u);
      const AnimKit::Material* m = a->GetMaterial(lod, 1);
      // Has to stop the test on a mismatch, since the static_cast below is valid for an FX
      // material alone.
      ASSERT_EQ(m->GetType(), 2u);
      const auto* f = static_cast<const AnimKit::FXMaterial*>(m);
      EXPECT_STREQ(f->GetName(), "Helmet");
      EXPECT_STREQ(f->GetEffectFile(), "Shaders/Helmet.fx");
      // Version 1 has no technique, booleans or vectors, so these come back empty although Helmet
      // sets them.
      EXPECT_STREQ(f->GetShaderTechnique(), version == 1 ? "" : "Gloss");
      ASSERT_EQ(f->GetIntParameters().GetLength(), 1u);
      EXPECT_EQ(f->GetIntParameters()[0].value, -3);
      EXPECT_EQ(f->GetFloatParameters()[0].value, 0.75f);
      ASSERT_EQ(f->GetColorParameters().GetLength(), 1u);
      EXPECT_EQ(f->GetColorParameters()[0].value.a, 0.4f);  // the alpha is kept
      EXPECT_STREQ(f->GetColorParameters()[0].GetName(), "Tint");
      EXPECT_EQ(f->GetBoolParameters().GetLength(), version == 1 ? 0u : 2u);
      EXPECT_EQ(f->GetVector3Parameters().GetLength(), version == 1 ? 0u : 1u);
      if (version > 1) {
        EXPECT_EQ(f->GetBoolParameters()[0].value, 1);
        EXPECT_STREQ(f->GetBoolParameters()[1].GetName(), "Decals");
        EXPECT_EQ(f->GetVector3Parameters()[0].value.z, 3.0f);
      }
      // Bitmaps arrive as string parameters: the name is the shader's parameter and the value is
      // the texture path.
      const auto& bitmaps = f->GetStringParameters();
      ASSERT_EQ(bitmaps.GetLength(), 2u);
      EXPECT_STREQ(bitmaps[0].GetName(), "Diffuse");
      EXPECT_STREQ(bitmaps[0].value.AsChar(), "Textures/Helmet.dds");
      EXPECT_STREQ(bitmaps[1].GetName(), "Normal");
      EXPECT_STREQ(bitmaps[1].value.AsChar(), "Textures/HelmetN.dds");
      EXPECT_TRUE(MarkerRead(*a));
    }
  }
}

TEST(FXMaterialChunks, ALevelTheActorLacksAddsNothingAndHugeCountsStop) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  AnimKit::KitFXMaterial fx = Helmet();
  // The actor has a single level, number 0. The two materials counted below are Skin and Marker.
  fx.lod = 4;
  AnimKit::WriteFXMaterialChunk(w, 3, fx);
  AppendMarker(w);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetNumMaterials(0), 2u);
  EXPECT_TRUE(MarkerRead(*a));

  KitFileWriter huge = ActorFile();
  huge.BeginChunk(5, 1);
  // A count of 2^28, far more than the few bytes that follow could hold.
  huge.U32(0x10000000u);
  huge.Zeros(12);
  huge.EndChunk();
  AppendMarker(huge);
  ActorPtr b = Load(huge);
  ASSERT_TRUE(b);
  // Skin alone: the broken chunk added no material, and the reading stopped before the marker.
  EXPECT_EQ(b->GetNumMaterials(0), 1u);
}

}  // namespace geometry_chunk_tests

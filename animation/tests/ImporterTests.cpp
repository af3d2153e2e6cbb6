// The chunk-file importer: headers, the chunk loop, the processor table and the actor chunks, with
// files built field by field by the kit file writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/NodeGroup.h"
#include "animation/importer/ActorChunks.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/mcore/Stream.h"
#include "animation/mesh/Material.h"
#include "kiv/files/FileSystem.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::Actor;
using AnimKit::KitFileWriter;
using AnimKit::KitNode;
using AnimKitSamples::KitScope;

// Only the name and parent are set here; the other fields keep the defaults of KitNode, so a test
// changes just the ones it checks. A parent of -1 makes a root, and any other value is the index
// of a node in file order.
KitNode MakeNode(const std::string& name, int32_t parent) {
  KitNode n;
  n.name = name;
  n.parent = parent;
  return n;
}

// The caller owns the loaded actor. Tests declare KitScope first, and locals are destroyed in
// reverse order, so an ActorPtr always deletes its actor while the kit still exists.
struct ActorDeleter {
  void operator()(Actor* a) const { delete a; }
};
using ActorPtr = std::unique_ptr<Actor, ActorDeleter>;

// Runs the writer's bytes through the importer's memory path, so no file is needed. Null settings
// mean the importer's defaults, and a failed load gives an empty pointer, which is why tests
// assert on the result before using it.
ActorPtr Load(const KitFileWriter& w, AnimKit::ActorSettings* settings = nullptr) {
  return ActorPtr(AnimKit::GetImporter()->LoadActorFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size()),
                                                             settings));
}

// Keeps the stored order, so comparing the result with a list checks the order of the children as
// well as which ones they are.
std::vector<uint32_t> Children(const Actor& a, uint32_t node) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < a.GetNode(node)->GetNumChildNodes(); ++i) {
    out.push_back(a.GetNode(node)->GetChildIndex(i));
  }
  return out;
}

TEST(ImporterFrame, HeaderChecksRejectBadHeadersWithTheirMessages) {
  KitScope kit;
  struct Case {
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // After the four magic bytes, the seventh byte is the endian type and the eighth the multiply
  // order. The third case stops after five bytes, so the header itself cannot be read; the fourth
  // has the full length, which leaves the magic as the only reason to fail.
  const Case cases[] = {
      {{'X', 'A', 'C', ' ', 1, 0, 0, 2}, "Unsupported multiply order used! (mulOrder = 2)"},
      {{'X', 'A', 'C', ' ', 1, 0, 3, 0}, "Unsupported endian type used! (endian type = 3)"},
      {{'X', 'A', 'C', ' ', 1}, "Failed to read the actor file header!"},
      {{'X', 'S', 'M', ' ', 1, 0, 0, 0}, "The specified file is not a valid AnimKit actor file!"},
  };
  for (const Case& c : cases) {
    // Messages add up over loads, so the list is emptied to make the count of 1 belong to this
    // case alone.
    kit.messages.clear();
    EXPECT_EQ(AnimKit::GetImporter()->LoadActorFromMemory(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
              nullptr);
    EXPECT_EQ(kit.Count(c.message), 1u) << c.message;
  }
  std::vector<uint8_t> blend = {'X', 'B', 'S', ' '};
  // 28 bytes is the size the file type test uses for a blend setup header, so length is not what
  // fails here. The magic is: it ends in a space where that test has 'XBSF'.
  blend.resize(28, 0);
  MCore::MemoryStream stream(blend.data(), 28);
  uint8_t endian = 9;
  EXPECT_FALSE(AnimKit::Importer::CheckBlendSetupHeader(&stream, endian));
  EXPECT_EQ(kit.Count("The specified file is not a valid AnimKit blend setup file!"), 1u);
}

TEST(ImporterFrame, UnknownChunksAreSkippedBySizeAndReadingGoesOn) {
  KitScope kit;
  KitFileWriter w;
  w.ActorHeader();
  // The two skipped chunks fail the lookup in different ways: ID 77 has no processor at all, while
  // ID 0 is known but only in versions 1 to 3. A processor is chosen by ID and version together.
  w.BeginChunk(77, 1);
  w.Zeros(40);
  w.EndChunk();
  w.BeginChunk(0, 4);
  w.Zeros(20);
  w.EndChunk();
  // This chunk is found only if the loop moved on by exactly 40 and then 20 bytes. A wrong step
  // would lose the name "Root" checked below.
  AnimKit::WriteNodeChunk(w, 1, MakeNode("Root", -1));
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  EXPECT_EQ(kit.Count("Importer::ProcessChunk() - Unknown chunk (ID=77  Size=40 bytes Version=1), skipping..."), 1u);
  EXPECT_EQ(kit.Count("Importer::ProcessChunk() - Unknown chunk (ID=0  Size=20 bytes Version=4), skipping..."), 1u);
  ASSERT_EQ(a->GetNumNodes(), 2u);  // and the trajectory node
  EXPECT_STREQ(a->GetNode(0)->GetName(), "Root");
  EXPECT_STREQ(a->GetNode(1)->GetName(), "AKIT_Trajectory");
}

TEST(ImporterFrame, SettingsSkipMeshSkinAndLodChunksWhenMeshesAreOff) {
  KitScope kit;
  KitFileWriter w;
  w.ActorHeader();
  // The 16 zero bytes are only filler: with both mesh settings off, these bodies have to be passed
  // over by size.
  for (uint32_t id : {1u, 2u}) {
    w.BeginChunk(id, 1);
    w.Zeros(16);
    w.EndChunk();
  }
  // Four bytes that are no actor header. Any attempt to load them as an embedded file logs a
  // failure, so the message count tells whether chunk 8 was opened.
  KitFileWriter broken;
  broken.Bytes("nope", 4);
  AnimKit::WriteLodLevelChunk(w, 1, broken.Data());
  AnimKit::WriteNodeChunk(w, 1, MakeNode("Root", -1));
  AnimKit::ActorSettings settings;
  settings.loadMeshes = false;
  settings.loadCollisionMeshes = false;
  ActorPtr a = Load(w, &settings);
  ASSERT_TRUE(a);
  EXPECT_EQ(kit.Count("LOD level loading failed!"), 0u);
  // Together with the count above, this shows that chunk 8 was left out because of the settings
  // and not because its processor was missing.
  EXPECT_EQ(kit.CountContaining("Unknown chunk (ID=8"), 0u);
  EXPECT_EQ(a->GetNumNodes(), 2u);
  // With the defaults the same chunk 8 is read, and its file fails.
  ActorPtr b = Load(w);
  // The count covers both loads. The first added nothing, so the one failure comes from this load.
  EXPECT_EQ(kit.Count("LOD level loading failed!"), 1u);
}

TEST(ImporterFrame, AFileThatIsOnlyAHeaderGivesJustTheTrajectoryNode) {
  KitScope kit;
  KitFileWriter w;
  w.ActorHeader(1);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->GetNumNodes(), 1u);
  EXPECT_STREQ(a->GetNode(0)->GetName(), "AKIT_Trajectory");
  EXPECT_STREQ(a->GetName(), "Unnamed actor");
  // The 1 given to ActorHeader comes back as the multiplication order.
  EXPECT_EQ(a->GetMultiplicationOrder(), 1u);
  EXPECT_TRUE(a->GetAttributeSet().CheckIfHasAttributeByName("littleEndian"));
}

TEST(ImporterFrame, DetermineFileTypeNamesEachKind) {
  KitScope kit;
  // Pads the four magic bytes with zeros up to the given size, so apart from the magic each header
  // is all zeros.
  auto header = [](const char* magic, size_t size) {
    std::vector<uint8_t> b(magic, magic + 4);
    b.resize(size, 0);
    return b;
  };
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t type;
  };
  // The sizes differ by kind: 8, 28 or 7 bytes. The unknown "ABCD" gets the longest of them, so
  // its result of 0 comes from the magic and not from a short read.
  const Case cases[] = {
      {header("XAC ", 8), 1}, {header("XSM ", 8), 2}, {header("XSMW", 8), 3}, {header("XPM ", 8), 4},
      {header("XBSF", 28), 5}, {header("MOS ", 7), 6}, {header("NOMP", 7), 7}, {header("ABCD", 28), 0},
  };
  // DetermineFileType takes a path, unlike the memory loads in the other tests, so a file system
  // is mounted before the first call.
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  const std::string path = ::testing::TempDir() + "akit_type.bin";
  for (const Case& c : cases) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    // The file has to be closed before the importer opens it, or the bytes might still sit in the
    // stdio buffer. The next case reuses the path, and "wb" empties it first.
    std::fclose(f);
    EXPECT_EQ(AnimKit::GetImporter()->DetermineFileType(path.c_str()), c.type);
  }
  std::remove(path.c_str());
  // An empty path and a missing file give the same 0 as an unknown kind, so a caller cannot tell
  // these cases apart by the result.
  EXPECT_EQ(AnimKit::GetImporter()->DetermineFileType(""), 0u);
  EXPECT_EQ(AnimKit::GetImporter()->DetermineFileType("no/such/file.xac"), 0u);
}

TEST(ImporterFrame, ProcessorTableFollowsTheStandardOrder) {
  KitScope kit;
  const AnimKit::Importer* imp = AnimKit::GetImporter();
  ASSERT_NE(imp, nullptr);
  // Pairs of chunk ID and version in table order. The order is not sorted: 200 to 203 come before
  // 100, and version 2 of chunk 400 stands after 406, away from version 1. A processor that is
  // added or moved has to be added or moved here too.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {50, 1}, {50, 2}, {50, 3}, {51, 1}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}, {2, 4},
      {3, 1}, {3, 2}, {3, 3}, {4, 1}, {4, 2}, {5, 1}, {5, 2}, {5, 3}, {6, 1}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {13, 2}, {14, 1},
      {15, 1}, {200, 1}, {201, 1}, {201, 2}, {201, 3}, {202, 1}, {202, 2}, {203, 1}, {100, 1}, {101, 1}, {102, 1},
      {401, 1}, {402, 1}, {400, 1}, {403, 1}, {404, 1}, {405, 1}, {406, 1}, {400, 2}, {500, 1}, {600, 1}};
  // The sizes must match before the loop, which uses one index for both lists.
  ASSERT_EQ(imp->GetNumChunkProcessors(), expected.size());
  for (uint32_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(imp->GetChunkProcessor(i)->GetChunkID(), expected[i].first) << i;
    EXPECT_EQ(imp->GetChunkProcessor(i)->GetVersion(), expected[i].second) << i;
    // Looking up the pair must lead back to the very entry at this index. A second processor with
    // the same ID and version would break this for one of the two.
    EXPECT_EQ(imp->FindChunkProcessor(expected[i].first, expected[i].second), imp->GetChunkProcessor(i));
  }
  // ID 0 ends at version 3. This null is what makes the version 4 chunk in the skipping test an
  // unknown one.
  EXPECT_EQ(imp->FindChunkProcessor(0, 4), nullptr);
}

TEST(ActorChunks, NodeChunksBuildTheHierarchy) {
  KitScope kit;
  KitFileWriter w;
  w.ActorHeader();
  // N1 and N2 hang below N0, and N3 below N1. Each parent is written before its children, as the
  // importer needs it to be loaded already.
  const int32_t parents[] = {-1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    AnimKit::WriteNodeChunk(w, 1, MakeNode("N" + std::to_string(i), parents[i]));
  }
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  // At least one and not exactly one, because the trajectory node that the import adds is a root
  // too.
  ASSERT_GE(a->GetNumRootNodes(), 1u);
  EXPECT_EQ(a->GetRootNodeIndex(0), 0u);
  EXPECT_EQ(Children(*a, 0), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Children(*a, 1), (std::vector<uint32_t>{3}));

  // Chunk 11: a node naming itself (or a later node) as parent becomes a root with the error.
  KitFileWriter w11;
  w11.ActorHeader();
  // B has index 1 and names 1, itself; C has index 2 and names 7, which never comes. Neither
  // parent is loaded at that point, so both fall back to -1.
  AnimKit::WriteNodesChunk(w11, {MakeNode("A", -1), MakeNode("B", 1), MakeNode("C", 7)});
  ActorPtr b = Load(w11);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetNode(1)->GetParentIndex(), -1);
  EXPECT_EQ(kit.Count("Cannot assign parent node index (1) for node 'B' as the parent node is not yet loaded. Making 'B' a root node."), 1u);
  EXPECT_EQ(b->GetNode(2)->GetParentIndex(), -1);
  EXPECT_EQ(b->GetNumRootNodes(), 4u);  // A, B, C and the trajectory node

  // Chunk 0 names no earlier node: the same rule.
  KitFileWriter w0;
  w0.ActorHeader();
  AnimKit::WriteNodeChunk(w0, 2, MakeNode("Lost", 3));
  ActorPtr c = Load(w0);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->GetNode(0)->IsRootNode());
}

TEST(ActorChunks, RotationsMasksAndBoundsFlags) {
  KitScope kit;
  // Both byte orders run against the same expectations, so a field read without swapping fails in
  // the second round.
  for (bool big : {false, true}) {
    KitFileWriter w(big);
    w.ActorHeader();
    KitNode n = MakeNode("Q", -1);
    // The rotation (0, 0, 0, -2) has to arrive as (0, 0, 0, 1): the importer brings the length
    // from 2 to 1 and turns the sign of w.
    n.rotation[3] = -2.0f;
    n.position[0] = 1.5f;
    n.secondMask = 0x5;
    n.skeletalLODMask = 0x3;
    n.includeInBounds = false;
    n.importance = 2.5f;
    // The same node goes in twice, first through chunk 11 and then through chunk 0 version 2.
    // Nodes 0 and 1 thus come from different processors, and the loop below holds both to the same
    // result.
    AnimKit::WriteNodesChunk(w, {n});
    AnimKit::WriteNodeChunk(w, 2, n);
    ActorPtr a = Load(w);
    ASSERT_TRUE(a);
    for (uint32_t i = 0; i < 2; ++i) {
      const AnimKit::Transform& t = a->GetBindPose()[i];
      EXPECT_FLOAT_EQ(t.rotation.w, 1.0f);
      EXPECT_FLOAT_EQ(t.rotation.x, 0.0f);
      EXPECT_FLOAT_EQ(t.position.x, 1.5f);
      EXPECT_EQ(a->GetNode(i)->GetValue(), 5);
      EXPECT_FALSE(a->GetNode(i)->GetIncludeInBounds());
    }
    // Checked only for node 0, the one from chunk 11.
    EXPECT_EQ(a->GetNode(0)->GetSkeletalLODMask(), 3u);
    EXPECT_FLOAT_EQ(a->GetNode(0)->GetImportanceFactor(), 2.5f);

    AnimKit::ActorSettings off;
    off.loadSecondNodeMask = false;
    off.loadSkeletalLODs = false;
    ActorPtr b = Load(w, &off);
    // With the settings off, the values in the file (5 and 3) must not reach the nodes. They keep
    // their defaults: -1 for the second mask and all bits set for the skeletal levels, so that no
    // level is excluded.
    EXPECT_EQ(b->GetNode(0)->GetValue(), -1);
    EXPECT_EQ(b->GetNode(1)->GetValue(), -1);
    EXPECT_EQ(b->GetNode(0)->GetSkeletalLODMask(), 0xFFFFFFFFu);
  }
}

TEST(ActorChunks, MaterialsAndLayers) {
  KitScope kit;
  KitFileWriter w;
  w.ActorHeader();
  AnimKit::KitMaterial first;
  first.name = "First";
  first.diffuse[3] = 0.5f;
  first.ambient[0] = 0.25f;
  // Material chunks number the materials in file order, so this one is 0 and the next is 1. The
  // layers name their material by that number.
  AnimKit::WriteStandardMaterialChunk(w, 1, first);
  AnimKit::KitMaterial second;
  second.name = "Second";
  for (int i = 0; i < 3; ++i) {
    AnimKit::KitLayer l;
    l.texture = "tex" + std::to_string(i);
    // The first two layers go to material 1, whose chunk holds them, and the third to material 0.
    // That shows that the layer's own index decides and not the chunk around it.
    l.material = i == 2 ? 0 : 1;  // the third goes to the earlier material
    l.blendMode = 4;
    l.uTiling = 2.0f;
    second.layers.push_back(l);
  }
  AnimKit::WriteStandardMaterialChunk(w, 2, second);
  AnimKit::KitLayer loose;
  loose.texture = "loose";
  loose.blendMode = 5;
  AnimKit::WriteLayerChunk(w, 1, loose);
  // A marker behind the variable-length layer data: if any texture name were read with the wrong
  // length, this node would not be found.
  AnimKit::WriteNodeChunk(w, 1, MakeNode("After", -1));

  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->GetNumMaterials(0), 2u);
  auto* m0 = static_cast<AnimKit::StandardMaterial*>(a->GetMaterial(0, 0));
  auto* m1 = static_cast<AnimKit::StandardMaterial*>(a->GetMaterial(0, 1));
  // The file holds an alpha of 0.5, yet the loaded alpha is 1, while the ambient colour comes
  // through as written.
  EXPECT_FLOAT_EQ(m0->diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(m0->ambient.r, 0.25f);
  ASSERT_EQ(m1->GetNumLayers(), 2u);
  EXPECT_STREQ(m1->GetLayer(0).GetTextureName(), "tex0");
  EXPECT_EQ(m1->GetLayer(0).blendMode, 4);
  EXPECT_FLOAT_EQ(m1->GetLayer(0).uTiling, 2.0f);
  ASSERT_EQ(m0->GetNumLayers(), 2u);  // tex2 and the loose version 1 layer
  EXPECT_STREQ(m0->GetLayer(0).GetTextureName(), "tex2");
  EXPECT_STREQ(m0->GetLayer(1).GetTextureName(), "loose");
  EXPECT_EQ(m0->GetLayer(1).blendMode, 0);  // version 1 ignores the blend mode byte
  EXPECT_STREQ(a->GetNode(0)->GetName(), "After");

  // Layers off: the layers are read through, and the next chunk is found after the third name.
  AnimKit::ActorSettings off;
  off.loadStandardMaterialLayers = false;
  ActorPtr b = Load(w, &off);
  ASSERT_TRUE(b);
  EXPECT_EQ(static_cast<AnimKit::StandardMaterial*>(b->GetMaterial(0, 1))->GetNumLayers(), 0u);
  EXPECT_EQ(static_cast<AnimKit::StandardMaterial*>(b->GetMaterial(0, 0))->GetNumLayers(), 0u);
  EXPECT_STREQ(b->GetNode(0)->GetName(), "After");
  // Counts over both loads. Had either one stopped reading at the wrong byte, the loop would
  // probably have taken layer data for a chunk header.
  EXPECT_EQ(kit.CountContaining("Unknown chunk"), 0u);
}

TEST(ActorChunks, LimitsGroupsMotionSourcesAndAttachments) {
  KitScope kit;
  KitFileWriter w;
  w.ActorHeader();
  AnimKit::WriteNodesChunk(w, {MakeNode("A", -1), MakeNode("B", 0), MakeNode("C", 1)});
  AnimKit::KitLimit limit;
  // Node 2 exists here, as the nodes chunk comes first. The same limit is used again below in a
  // file without nodes, where it must fail.
  limit.node = 2;
  limit.rotationMin[1] = -0.5f;
  limit.switches[4] = 1;
  AnimKit::WriteLimitChunk(w, limit);
  AnimKit::KitGroup g;
  g.name = "Upper";
  g.disabledOnDefault = true;
  // The actor has nodes 0 to 2 at this point, so 9 is dropped with a warning and the rest keep
  // their order: 2, then 1.
  g.nodes = {2, 9, 1};
  AnimKit::WriteNodeGroupsChunk(w, {g});
  // An empty motion source list is valid and still gives an array, in which each of the three
  // nodes is its own source.
  AnimKit::WriteIndexListChunk(w, 14, {});
  // Node 1 gets flag 2 from this attachment list. Index 40 names no node, and the load has to go
  // on regardless.
  AnimKit::WriteIndexListChunk(w, 15, {1, 40});
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->GetNode(2)->GetNumNodeAttributes(), 1u);
  auto* l = static_cast<AnimKit::NodeLimitAttribute*>(a->GetNode(2)->GetNodeAttribute(0));
  EXPECT_EQ(l->GetType(), AnimKit::NodeLimitAttribute::TYPE_ID);
  EXPECT_FLOAT_EQ(l->rotationMin.y, -0.5f);
  // Switch 4 alone was set, so exactly the flag for rotation around y may be on. It pairs with
  // rotationMin[1], which arrives as rotationMin.y.
  EXPECT_EQ(l->limitFlags, AnimKit::NodeLimitAttribute::ROTATIONY);
  EXPECT_FLOAT_EQ(l->scaleMax.x, 1.0f);
  ASSERT_EQ(a->GetNumNodeGroups(), 1u);
  const AnimKit::NodeGroup* group = a->GetNodeGroup(0);
  EXPECT_STREQ(group->GetName(), "Upper");
  EXPECT_FALSE(group->GetIsEnabledOnDefault());
  ASSERT_EQ(group->GetNumNodes(), 2u);  // index 9 names no node: left out
  EXPECT_EQ(group->GetNode(0), 2);
  EXPECT_EQ(group->GetNode(1), 1);
  EXPECT_EQ(kit.CountContaining("node index 9 is not a node of the actor"), 1u);
  const uint16_t* sources = a->GetNodeMotionSources();
  ASSERT_NE(sources, nullptr);
  for (uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sources[i], i);
  }
  EXPECT_TRUE(a->GetNode(1)->GetFlags() & 2);
  EXPECT_FALSE(a->GetNode(0)->GetFlags() & 2);

  // A limit naming no node ends the file there.
  KitFileWriter bad;
  bad.ActorHeader();
  AnimKit::WriteLimitChunk(bad, limit);
  AnimKit::WriteNodeChunk(bad, 1, MakeNode("Never", -1));
  ActorPtr b = Load(bad);
  ASSERT_TRUE(b);
  EXPECT_EQ(kit.Count("ChunkProcessorXACLimit::Process: Could not get node by index."), 1u);
  // Only the trajectory node is there, so "Never" was not read. The load still returns an actor,
  // which means a non-null result does not prove that the whole file was processed.
  EXPECT_EQ(b->GetNumNodes(), 1u);
}

TEST(ActorChunks, DamagedCountsEndTheChunkLoopBeforeAllocating) {
  KitScope kit;
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    uint32_t id;
  };
  // Each body claims far more entries or bytes than it holds: here 0x7FFFFFFF nodes in 8 bytes.
  // The count has to be checked against what is left before any memory is reserved for it.
  KitFileWriter nodes;
  nodes.U32(0x7FFFFFFF);
  nodes.U32(1);
  KitFileWriter groups;
  groups.U16(60000);
  KitFileWriter sources;
  sources.U32(0x40000000);
  KitFileWriter lod;
  lod.U32(1);
  lod.U32(0x7FFFFFF0);
  KitFileWriter name;  // chunk 0 record, then a name count past the end
  name.Zeros(76);
  name.U32(0xFFFFFF00);
  // The attachments case reuses the body of the sources case under ID 15, since both chunks start
  // with a 32-bit count.
  const Case cases[] = {{"nodes", nodes.Data(), 11},   {"groups", groups.Data(), 10}, {"sources", sources.Data(), 14},
                        {"attachments", sources.Data(), 15}, {"lod", lod.Data(), 8},  {"name", name.Data(), 0}};
  for (const Case& c : cases) {
    KitFileWriter w;
    w.ActorHeader();
    // The chunk's own size is right, so only the count inside the body can end the loop.
    w.BeginChunk(c.id, 1);
    w.Bytes(c.body.data(), static_cast<uint32_t>(c.body.size()));
    w.EndChunk();
    AnimKit::WriteNodeChunk(w, 1, MakeNode("Never", -1));
    ActorPtr a = Load(w);
    ASSERT_TRUE(a) << c.what;
    EXPECT_EQ(a->GetNumNodes(), 1u) << c.what;  // only the trajectory node
  }
}

TEST(ActorChunks, EmbeddedLodFilesNestAtMostFourLevels) {
  KitScope kit;
  // Builds from the inside out: each pass wraps the file so far in a new one as its chunk 8. A
  // depth of 3 therefore gives four files, the outer one included.
  auto nested = [](int depth) {
    KitFileWriter inner;
    inner.ActorHeader();
    AnimKit::WriteNodeChunk(inner, 1, MakeNode("Root", -1));
    for (int d = 0; d < depth; ++d) {
      KitFileWriter outer;
      outer.ActorHeader();
      AnimKit::WriteNodeChunk(outer, 1, MakeNode("Root", -1));
      AnimKit::WriteLodLevelChunk(outer, 1, inner.Data());
      inner = outer;
    }
    return inner;
  };
  // Four files inside one another are the most that load. With a depth of 4 the fifth, innermost
  // file is refused and logs one failure, while the files around it still load.
  ActorPtr ok = Load(nested(3));
  ASSERT_TRUE(ok);
  EXPECT_EQ(kit.Count("LOD level loading failed!"), 0u);
  // The outer file's own level plus the one embedded directly in it. Levels nested deeper do not
  // add to the outermost actor.
  EXPECT_EQ(ok->GetNumLODLevels(), 2u);
  ActorPtr deep = Load(nested(4));
  ASSERT_TRUE(deep);
  EXPECT_EQ(kit.Count("LOD level loading failed!"), 1u);
  // The depth must be back at 0 even after the refused level, or later loads would start with
  // fewer levels left.
  EXPECT_EQ(AnimKit::GetImporter()->GetNestingDepth(), 0u);
}

TEST(ActorChunks, LodLevelsTheActorLacksAreReadThroughAndAddNothing) {
  KitScope kit;
  KitFileWriter w;
  w.ActorHeader();
  AnimKit::WriteMaterialTotalsChunk(w, 2, 5, 1, 1, 0);
  AnimKit::KitMaterial m;
  m.name = "Far";
  // Level 3 is one the actor does not have. The name and the layer still have to be read to their
  // end, or the node chunk behind them would be missed.
  m.lod = 3;
  m.layers.resize(1);
  AnimKit::WriteStandardMaterialChunk(w, 3, m);
  AnimKit::WriteNodeChunk(w, 1, MakeNode("After", -1));
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetNumMaterials(0), 0u);
  EXPECT_STREQ(a->GetNode(0)->GetName(), "After");
}

TEST(ActorChunks, BigEndianTwinLoadsTheSameActor) {
  KitScope kit;
  ActorPtr actors[2];
  for (int big = 0; big < 2; ++big) {
    KitFileWriter w(big == 1);
    w.ActorHeader();
    KitNode a = MakeNode("Pelvis", -1);
    a.position[1] = 0.9f;
    a.rotation[0] = 0.3f;
    KitNode b = MakeNode("Spine", 0);
    b.position[1] = 0.2f;
    AnimKit::WriteNodesChunk(w, {a, b});
    AnimKit::KitMaterial m;
    m.name = "Skin";
    m.layers.resize(1);
    m.layers[0].texture = "skin.dds";
    AnimKit::WriteStandardMaterialChunk(w, 2, m);
    AnimKit::WriteNodeGroupsChunk(w, {AnimKit::KitGroup{"All", false, {0, 1}}});
    actors[big] = Load(w);
    ASSERT_TRUE(actors[big]);
  }
  // Asserted first, because the loop uses the count of one actor to index both.
  ASSERT_EQ(actors[0]->GetNumNodes(), actors[1]->GetNumNodes());
  for (uint32_t i = 0; i < actors[0]->GetNumNodes(); ++i) {
    EXPECT_STREQ(actors[0]->GetNode(i)->GetName(), actors[1]->GetNode(i)->GetName());
    const AnimKit::Transform& x = actors[0]->GetBindPose()[i];
    const AnimKit::Transform& y = actors[1]->GetBindPose()[i];
    EXPECT_FLOAT_EQ(x.position.y, y.position.y);
    // The two actors are compared with each other and not with fixed numbers, as (0.3, 0, 0, 1) is
    // not of unit length and may be changed on import.
    EXPECT_FLOAT_EQ(x.rotation.x, y.rotation.x);
    EXPECT_FLOAT_EQ(x.rotation.w, y.rotation.w);
  }
  EXPECT_STREQ(static_cast<AnimKit::StandardMaterial*>(actors[1]->GetMaterial(0, 0))->GetLayer(0).GetTextureName(),
               "skin.dds");
  EXPECT_EQ(actors[1]->GetNodeGroup(0)->GetNode(1), 1);
}

}  // namespace

namespace {

TEST(ActorNode, LodSlotsEntriesRootsAndNameIds) {
  KitScope kit;
  AnimKit::Node node("Hand", nullptr);
  node.SetNumLODLevels(3);
  for (uint32_t i = 0; i < 3; ++i) {
    // Any shared object will do here, as only whether the handle is empty is checked later.
    node.GetLOD(i).mesh = AnimKit::SharedObjectHandle::Create(new AnimKit::StandardMaterial("stand-in"));
  }
  // Changing the number of levels empties the slots that stay as well, so meshes have to be set
  // after this call and not before.
  node.SetNumLODLevels(2);
  ASSERT_EQ(node.GetNumLODLevels(), 2u);
  EXPECT_TRUE(node.GetLOD(0).mesh.IsEmpty());
  EXPECT_TRUE(node.GetLOD(1).mesh.IsEmpty());

  AnimKit::Node entries("E", nullptr);
  for (uint16_t i = 0; i < 3; ++i) {
    entries.AddEntry("slot", i, 0);
  }
  EXPECT_EQ(entries.GetNumEntries(), 3u);
  EXPECT_EQ(entries.GetEntriesCapacity(), 4u);
  // Three entries have given a capacity of 4. Reserving 2 must leave it alone: a smaller request
  // never shrinks the storage.
  entries.ReserveEntries(2);
  EXPECT_EQ(entries.GetEntriesCapacity(), 4u);

  // Name IDs follow the exact spelling, so "hand" and "Hand" are different names.
  EXPECT_NE(AnimKit::Node("hand", nullptr).GetNameId(), node.GetNameId());

  KitFileWriter w;
  w.ActorHeader();
  AnimKit::WriteNodesChunk(w, {MakeNode("Root", -1), MakeNode("Child", 0)});
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  // A root is its own root, so FindRoot gives a node even where GetParentNode gives null.
  EXPECT_EQ(a->GetNode(0)->FindRoot(), a->GetNode(0));
  EXPECT_EQ(a->GetNode(1)->FindRoot(), a->GetNode(0));
  EXPECT_EQ(a->GetNode(0)->GetParentNode(), nullptr);
}

}  // namespace

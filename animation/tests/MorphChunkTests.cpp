// Progressive morph targets in actor files and morph motion files, written by the kit file writer
// and read back through the importer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "animation/actor/Actor.h"
#include "animation/actor/MorphSetup.h"
#include "animation/importer/Importer.h"
#include "animation/importer/KitFileWriter.h"
#include "animation/mcore/Core.h"
#include "animation/mesh/Material.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshDeformerStack.h"
#include "animation/morph/MorphMeshDeformer.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/motion/PMorphMotion.h"
#include "animation/motion/SkeletalMotion.h"
#include "kiv/files/FileSystem.h"
#include "support/SampleActors.h"

namespace morph_chunk_tests {

using AnimKit::Actor;
using AnimKit::KitDeformData;
using AnimKit::KitFileWriter;
using AnimKit::KitMorphSubMotion;
using AnimKit::KitMorphTarget;
using AnimKit::MeshDeformerStack;
using AnimKit::PMorphMotion;
using AnimKit::PMorphTargetStandard;
using AnimKitSamples::KitScope;

// The importer hands out raw pointers that the tests own; this deleter lets a smart pointer
// release them when an assertion leaves the test early.
struct ActorDeleter {
  void operator()(Actor* a) const { delete a; }
};
using ActorPtr = std::unique_ptr<Actor, ActorDeleter>;

// Parent index and child count describe the same link from two sides and must agree: the head at 0
// has one child, the jaw, whose parent is 0.
std::vector<AnimKit::KitNode> Skeleton() {
  std::vector<AnimKit::KitNode> nodes(2);
  nodes[0].name = "Head";
  nodes[1].name = "Jaw";
  nodes[1].parent = 0;
  nodes[0].numChildren = 1;
  return nodes;
}

// Builds a mesh with one vertex per original vertex, so delta vertex numbers 0 to 2 address its
// corners directly. The level is stored in the mesh itself, which is how one file can carry meshes
// for several levels.
AnimKit::KitMesh Triangle(uint32_t lod = 0) {
  AnimKit::KitMesh m;
  m.lod = lod;
  m.numVertices = m.numOrgVertices = 3;
  AnimKit::KitVertexLayer p;
  p.type = 0;
  p.floats = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Copied from the position layer so that the other fields match; only the type and the values
  // differ.
  AnimKit::KitVertexLayer n = p;
  n.type = 1;
  n.floats = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  m.layers = {p, n};
  AnimKit::KitSubMesh s;
  s.numVertices = 3;
  s.indices = {0, 1, 2};
  m.subMeshes = {s};
  return m;
}

// The head with a triangle at each of 'lods' levels (the jaw has none).
KitFileWriter ActorFile(uint32_t lods = 1) {
  // Header and nodes come first, then the extra levels, then the meshes, because later chunks
  // refer to nodes and levels by number. Tests append their skinning and morph chunks to the
  // returned writer, after the meshes these deform.
  KitFileWriter w;
  w.ActorHeader();
  AnimKit::WriteNodesChunk(w, Skeleton());
  for (uint32_t l = 1; l < lods; ++l) {
    // Each further level is a complete actor file of its own, with header and nodes, embedded as
    // the data of one chunk. Level 0 is the outer file, so the loop starts at 1.
    KitFileWriter level;
    level.ActorHeader();
    AnimKit::WriteNodesChunk(level, Skeleton());
    AnimKit::WriteLodLevelChunk(w, l, level.Data());
  }
  // The meshes go into the outer file, also those of further levels; each finds its place through
  // its own level number.
  for (uint32_t l = 0; l < lods; ++l) {
    AnimKit::WriteMeshChunk(w, 2, Triangle(l));
  }
  return w;
}

ActorPtr Load(const KitFileWriter& w) {
  return ActorPtr(AnimKit::GetImporter()->LoadActorFromMemory(w.Data().data(), static_cast<uint32_t>(w.Data().size())));
}

uint16_t Quantised(float delta, float minValue, float maxValue) {
  return static_cast<uint16_t>((delta - minValue) / (maxValue - minValue) * 65535.0f + 0.5f);
}

// Delta i belongs to vertex i, so a block with fewer deltas than the mesh has vertices moves only
// the first ones. Normals and tangents get fixed bytes covering both ends and the middle, which
// the first test checks after loading.
KitDeformData Deform(uint32_t node, std::vector<std::array<float, 3>> deltas, float minValue = -1.0f,
                     float maxValue = 1.0f) {
  KitDeformData d;
  d.node = node;
  d.minValue = minValue;
  d.maxValue = maxValue;
  for (size_t i = 0; i < deltas.size(); ++i) {
    d.positions.push_back({Quantised(deltas[i][0], minValue, maxValue), Quantised(deltas[i][1], minValue, maxValue),
                           Quantised(deltas[i][2], minValue, maxValue)});
    d.normals.push_back({0, 128, 255});
    d.tangents.push_back({255, 0, 128});
    d.vertexNumbers.push_back(static_cast<uint32_t>(i));
  }
  return d;
}

KitMorphTarget Target(const std::string& name, std::vector<KitDeformData> deforms, uint32_t lod = 0) {
  KitMorphTarget t;
  t.name = name;
  t.lod = lod;
  t.deforms = std::move(deforms);
  return t;
}

// Returns null when the setup, the target or its first deform block is absent, so a test can check
// for missing data without crashing. The cast holds because the targets read from these files are
// standard ones.
const AnimKit::DeformData* FirstDeform(const Actor& a, uint32_t setupLod, uint32_t target) {
  const AnimKit::MorphSetup* setup = a.GetMorphSetup(setupLod);
  if (!setup || target >= setup->GetNumMorphTargets()) {
    return nullptr;
  }
  const auto* t = static_cast<const PMorphTargetStandard*>(setup->GetMorphTarget(target));
  return t->GetNumDeformDatas() ? t->GetDeformData(0) : nullptr;
}

// Returns null when the node has no deformers at that level, which tests use to show that nothing
// was attached.
MeshDeformerStack* StackOf(const Actor& a, uint32_t node, uint32_t lod) {
  return a.GetNode(node)->GetLOD(lod).meshDeformerStack.Get<MeshDeformerStack>();
}

// --- Morph targets -----------------------------------------------------------------------------

TEST(MorphTargetChunks, IdentityConversionKeepsTheRangeAndReencodes) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  KitDeformData d = Deform(0, {{0, 0, 0}, {0.5f, -0.5f, 0.25f}});
  // Replaces the quantised first delta with raw codes at both ends and the middle of the range, to
  // pin the exact re-encoded values.
  d.positions[0] = {0, 65535, 32768};
  KitMorphTarget t = Target("Smile", {d});
  t.rangeMin = -0.5f;
  t.rangeMax = 2.0f;
  t.phonemeSets = 1 | 4;
  AnimKit::KitMorphTransform tr;
  tr.node = 1;
  tr.position[1] = 0.5f;
  // A quaternion and its negation are the same rotation, so (0, 0, 0, -1) may be loaded as (0, 0,
  // 0, 1).
  tr.rotation[3] = -1.0f;
  t.transforms = {tr};
  AnimKit::WriteMorphTargetChunk(w, t);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  const AnimKit::MorphSetup* setup = a->GetMorphSetup(0);
  ASSERT_NE(setup, nullptr);
  ASSERT_EQ(setup->GetNumMorphTargets(), 1u);
  const auto* target = static_cast<const PMorphTargetStandard*>(setup->GetMorphTarget(0));
  EXPECT_STREQ(target->GetName(), "Smile");
  EXPECT_EQ(target->GetRangeMin(), -0.5f);
  EXPECT_EQ(target->GetRangeMax(), 2.0f);
  EXPECT_EQ(target->GetPhonemeSets(), 5u);
  ASSERT_EQ(target->GetNumTransformations(), 1u);
  EXPECT_EQ(const_cast<PMorphTargetStandard*>(target)->GetTransformation(0).position.y, 0.5f);
  EXPECT_EQ(const_cast<PMorphTargetStandard*>(target)->GetTransformation(0).rotation.w, 1.0f);  // w made positive
  const AnimKit::DeformData* data = target->GetDeformData(0);
  // No coordinate change is set up here, so the stored range is kept instead of being computed
  // again from the deltas.
  EXPECT_EQ(data->minValue, -1.0f);
  EXPECT_EQ(data->maxValue, 1.0f);
  // A range of exactly 2 re-encodes with the factor 32767.
  EXPECT_EQ(data->deltas[0].position[0], 0u);
  EXPECT_EQ(data->deltas[0].position[1], 65534u);  // 2 x 32767, where 65535 / 2 would give 65535
  // Code 32768 decodes to slightly above 0; scaled by 32767 it falls just short of 32767.5 and
  // ends one lower.
  EXPECT_EQ(data->deltas[0].position[2], 32767u);
  // Normal bytes 0, 128, 255 are stored as 0, 127, 254.
  EXPECT_EQ(data->deltas[1].normal[0], 0u);
  EXPECT_EQ(data->deltas[1].normal[1], 127u);
  // Byte 255 decodes to 1, and (1 + 1) x 127 = 254. The tangents below follow the same rule.
  EXPECT_EQ(data->deltas[1].normal[2], 254u);
  EXPECT_EQ(data->deltas[1].tangent[0], 254u);
  EXPECT_EQ(data->deltas[1].vertexNumber, 1u);
}

TEST(MorphTargetChunks, ConvertedDeltasGetARangeThatDecodes) {
  KitScope kit;
  // The range fields hold what is expected after loading, not what is written to the file.
  struct Case {
    std::vector<std::array<float, 3>> deltas;  // as stored; the conversion negates z
    float minValue, maxValue;
  };
  const Case cases[] = {
      {{{-0.3f, 0.4f, 0.0f}, {0.1f, 0.2f, 0.0f}}, -1.0f, 1.0f},
      {{{0.2f, 0.3f, -0.4f}, {0.3f, 0.3f, -0.3f}}, 0.2f, 1.0f},  // only the maximum is widened
      {{{0.0f, 0.0f, 0.0f}}, -1.0f, 1.0f},                         // nothing moves
      {{{-3.0f, 2.0f, 0.5f}}, -3.0f, 2.0f},
  };
  // Flips the third axis, so loading has to convert the deltas and work out a new range. It must
  // be set before the load, since the conversion happens there. In the second case z turns from
  // -0.4 and -0.3 into 0.4 and 0.3, so the values span 0.2 to 0.4: the minimum stays at 0.2 and
  // the maximum is raised to 1. In the last case -3 and 2 already reach past -1 and 1 and are
  // kept.
  MCore::SetCoordinateSystem({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0, 1, 2);
  for (const Case& c : cases) {
    KitFileWriter w = ActorFile();
    // Written with the wide range -4..4 so that every case fits, down to -3. The expected ranges
    // therefore cannot be the stored one passed through.
    AnimKit::WriteMorphTargetChunk(w, Target("Blink", {Deform(0, c.deltas, -4.0f, 4.0f)}));
    ActorPtr a = Load(w);
    ASSERT_TRUE(a);
    const AnimKit::DeformData* d = FirstDeform(*a, 0, 0);
    ASSERT_NE(d, nullptr);
    // One code step of the stored range is 8 / 65535, about 1.2e-4, so the tolerance allows for
    // the quantising error.
    EXPECT_NEAR(d->minValue, c.minValue, 2e-4f);
    EXPECT_NEAR(d->maxValue, c.maxValue, 2e-4f);
    const MCore::Vector3 p = d->DecodePosition(d->deltas[0]);
    EXPECT_NEAR(p.x, c.deltas[0][0], 2e-3f);
    EXPECT_NEAR(p.z, -c.deltas[0][2], 2e-3f);
  }
}

TEST(MorphTargetChunks, TargetsShareTheMorphDeformerAheadOfTheSkin) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  AnimKit::KitSkinning skin;
  // Each vertex follows one node at full weight: the first the head, the other two the jaw.
  skin.vertices = {{{1.0f, 0}}, {{1.0f, 1}}, {{1.0f, 1}}};
  // The skin is written before the morph targets, so the deformer order checked below cannot come
  // from the order in the file.
  AnimKit::WriteSkinningChunk(w, 2, skin);
  // The jaw's block comes first: it has no mesh, so its bytes are passed over.
  AnimKit::WriteMorphTargetChunk(w, Target("Open", {Deform(1, {{0.1f, 0, 0}, {0, 0, 0}, {0, 0.2f, 0}}),
                                                    Deform(0, {{0, 0.5f, 0}})}));
  AnimKit::WriteMorphTargetChunk(w, Target("Close", {Deform(0, {{0, -0.5f, 0}, {0, 0, 0}})}));
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  const AnimKit::MorphSetup* setup = a->GetMorphSetup(0);
  ASSERT_EQ(setup->GetNumMorphTargets(), 2u);
  const auto* open = static_cast<const PMorphTargetStandard*>(setup->GetMorphTarget(0));
  ASSERT_EQ(open->GetNumDeformDatas(), 1u);
  // Correct values for the head show that the reader skipped exactly the jaw's three-vertex block;
  // a wrong length would have misaligned this one.
  EXPECT_EQ(open->GetDeformData(0)->nodeIndex, 0u);
  EXPECT_EQ(open->GetDeformData(0)->numVerts, 1u);
  EXPECT_NEAR(open->GetDeformData(0)->DecodePosition(open->GetDeformData(0)->deltas[0]).y, 0.5f, 1e-4f);
  const MeshDeformerStack* stack = StackOf(*a, 0, 0);
  ASSERT_NE(stack, nullptr);
  // Two morph targets and a skin give two deformers, not three, since the second target joins the
  // morph deformer the first one created.
  ASSERT_EQ(stack->GetNumDeformers(), 2u);
  // Type 2 is the morph deformer and type 1 the skin. Morphing has to run first because the deltas
  // are relative to the unskinned mesh.
  EXPECT_EQ(stack->GetDeformer(0)->GetType(), 2u);
  EXPECT_EQ(stack->GetDeformer(1)->GetType(), 1u);
  const auto* morph = static_cast<const AnimKit::MorphMeshDeformer*>(stack->GetDeformer(0));
  ASSERT_EQ(morph->GetNumEntries(), 2u);
  // The entry must refer to the very target held by the setup, as its weight is looked up through
  // it.
  EXPECT_EQ(morph->GetEntry(1).morphTarget, setup->GetMorphTarget(1));
  EXPECT_TRUE(a->GetNode(0)->HasMorphDeformer(0));
  EXPECT_EQ(StackOf(*a, 1, 0), nullptr);
}

TEST(MorphTargetChunks, AllTargetsOfALevelInOneChunk) {
  KitScope kit;
  KitFileWriter w = ActorFile(2);
  // Two levels are in play: the chunk's level picks the setup that receives the targets, and each
  // target's own level picks the mesh it deforms. Both targets therefore land in setup 0.
  AnimKit::WriteMorphTargetsChunk(w, 0, {Target("Near", {Deform(0, {{0, 0.5f, 0}})}, 0),
                                         Target("Far", {Deform(0, {{0.5f, 0, 0}})}, 1)});
  // Level 5 is missing for a single target and level 7 for a whole chunk, so both paths meet a
  // level the actor does not have.
  KitMorphTarget missing = Target("Nowhere", {Deform(0, {{0, 0, 0}})}, 5);
  AnimKit::WriteMorphTargetChunk(w, missing);
  AnimKit::WriteMorphTargetsChunk(w, 7, {missing});
  // A marker placed last: it loads properly only if the reader consumed exactly the bytes of the
  // skipped chunks.
  AnimKit::KitMaterial marker;
  marker.name = "Marker";
  AnimKit::WriteStandardMaterialChunk(w, 2, marker);
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  const AnimKit::MorphSetup* setup = a->GetMorphSetup(0);
  ASSERT_NE(setup, nullptr);
  ASSERT_EQ(setup->GetNumMorphTargets(), 2u);
  EXPECT_STREQ(setup->GetMorphTarget(1)->GetName(), "Far");
  EXPECT_EQ(a->GetMorphSetup(1), nullptr);
  // The far target deforms LOD 1's mesh; LOD 0's mesh is deformed by the near one.
  EXPECT_EQ(static_cast<const PMorphTargetStandard*>(setup->GetMorphTarget(1))->GetNumDeformDatas(), 1u);
  ASSERT_NE(StackOf(*a, 0, 1), nullptr);
  EXPECT_EQ(StackOf(*a, 0, 1)->GetDeformer(0)->GetType(), 2u);
  ASSERT_NE(StackOf(*a, 0, 0), nullptr);
  // One deformer at level 0 shows that the far target was not attached here as well.
  EXPECT_EQ(StackOf(*a, 0, 0)->GetNumDeformers(), 1u);
  // Levels the actor lacks are read through and add nothing.
  EXPECT_EQ(a->GetNumMaterials(0), 1u);
  EXPECT_STREQ(a->GetMaterial(0, 0)->GetName(), "Marker");
}

TEST(MorphTargetChunks, HugeCountsStopTheFile) {
  KitScope kit;
  KitFileWriter w = ActorFile();
  KitMorphTarget t = Target("Huge", {Deform(0, {{0, 0, 0}})});
  AnimKit::WriteMorphTargetChunk(w, t);
  // The vertex count of the block claims 2^28 vertices.
  const size_t count = w.Data().size() - 16 - 4;
  // Sets the top byte of the little-endian count, turning 1 into 2^28 + 1. At 16 bytes an entry
  // that is 2^32 + 16 bytes, which wraps to 16 in 32-bit arithmetic, just what the file holds. The
  // size check must not multiply in 32 bits, or it would accept this count.
  w.Data()[count + 3] = 0x10;
  ActorPtr a = Load(w);
  ASSERT_TRUE(a);
  // What was read before the bad block stays: the actor and its setup exist, only the deform data
  // is absent.
  ASSERT_NE(a->GetMorphSetup(0), nullptr);
  EXPECT_EQ(FirstDeform(*a, 0, 0), nullptr);
  EXPECT_EQ(kit.CountContaining("entries of 16 bytes pass the end of the file"), 1u);
}

// --- Morph motions -----------------------------------------------------------------------------

struct MotionDeleter {
  void operator()(PMorphMotion* m) const { delete m; }
};
using MotionPtr = std::unique_ptr<PMorphMotion, MotionDeleter>;

MotionPtr LoadMotion(const KitFileWriter& w) {
  return MotionPtr(AnimKit::GetImporter()->LoadProgressiveMorphMotionFromMemory(
      w.Data().data(), static_cast<uint32_t>(w.Data().size())));
}

// Keys hold a time and a raw 16-bit weight, where 0 stands for minWeight and 65535 for maxWeight.
// The same code thus means different weights in different tracks.
KitMorphSubMotion Track(const std::string& name, std::vector<KitMorphSubMotion::WeightKey> keys, float minWeight = 0.0f,
                        float maxWeight = 1.0f) {
  KitMorphSubMotion s;
  s.name = name;
  s.minWeight = minWeight;
  s.maxWeight = maxWeight;
  s.keys = std::move(keys);
  return s;
}

TEST(MorphMotionChunks, WeightsTimesAndTrackEnds) {
  KitScope kit;
  // Runs the whole check in both byte orders; the expected values are the same for each.
  for (int big = 0; big < 2; ++big) {
    KitFileWriter w(big != 0);
    w.MorphMotionHeader();
    AnimKit::WriteMorphMotionInfoChunk(w, 25, "Exporter", "Face.max", "Jan 1", "Face");
    KitMorphSubMotion smile = Track("Smile", {{0.25f, 0}, {1.25f, 12345}});
    smile.poseWeight = 0.5f;
    smile.phonemeSets = 2;
    AnimKit::WriteMorphSubMotionChunk(w, smile);
    // Ends at 2.0, the latest of all tracks, and so decides how far the others are extended.
    AnimKit::WriteMorphSubMotionChunk(w, Track("Squint", {{0.0f, 0}, {2.0f, 65535}}, 0.5f, 1.0f));
    AnimKit::WriteMorphSubMotionChunk(w, Track("Still", {}));
    // Its only key decodes to 2.0, above the largest weight that can be stored.
    AnimKit::WriteMorphSubMotionChunk(w, Track("Over", {{0.0f, 65535}}, -1.0f, 2.0f));
    MotionPtr m = LoadMotion(w);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetFPS(), 25.0f);
    ASSERT_EQ(m->GetNumSubMotions(), 4u);
    const AnimKit::PMorphSubMotion* s = m->GetSubMotion(0);
    EXPECT_EQ(s->GetMorphTargetId(), static_cast<uint32_t>(MCore::GenerateStringId("Smile")));
    EXPECT_EQ(s->GetPoseWeight(), 0.5f);
    EXPECT_EQ(s->GetPhonemeSet(), 2u);
    // Shifted to start at 0, then extended to the end of the longest track.
    ASSERT_EQ(s->GetNumKeys(), 3u);
    // The first key's time, 0.25, is subtracted from the whole track, so 1.25 becomes 1.0.
    EXPECT_EQ(s->GetKey(0).time, 0.0f);
    EXPECT_EQ(s->GetKey(1).time, 1.0f);
    // Going through a float weight and back may lose one code step.
    EXPECT_NEAR(s->GetKey(1).value, 12345, 1);
    EXPECT_EQ(s->GetKey(2).time, 2.0f);
    EXPECT_EQ(s->GetKey(2).value, 0u);
    const AnimKit::PMorphSubMotion* squint = m->GetSubMotion(1);
    ASSERT_EQ(squint->GetNumKeys(), 2u);
    // Code 0 decodes to the minimum, 0.5, and 0.5 x 65535 = 32767.5 is cut to 32767.
    EXPECT_EQ(squint->GetKey(0).value, 32767u);  // 0 over 0.5..1
    EXPECT_EQ(squint->GetKey(1).value, 65535u);
    // A track without keys is kept, but is not given an end key.
    EXPECT_EQ(m->GetSubMotion(2)->GetNumKeys(), 0u);
    EXPECT_EQ(m->GetSubMotion(3)->GetKey(0).value, 65535u);  // 2.0 clamped
    EXPECT_EQ(m->GetMaxTime(), 2.0f);
    EXPECT_TRUE(m->HasPhonemeSubMotions());
    EXPECT_TRUE(m->GetAttributeSet().CheckIfHasAttributeByName("littleEndian"));
  }
}

TEST(MorphMotionChunks, OneChunkOfAllSubmotionsReplacesTheList) {
  KitScope kit;
  KitFileWriter w;
  w.MorphMotionHeader();
  // Six tracks first, more than the four that follow, so leftovers from the old list would show in
  // the count.
  for (int i = 0; i < 6; ++i) {
    AnimKit::WriteMorphSubMotionChunk(w, Track("Old" + std::to_string(i), {{0.0f, 1}}));
  }
  std::vector<KitMorphSubMotion> subs;
  for (int i = 0; i < 4; ++i) {
    // The tracks end at 0.5, 1.0, 1.5 and 2.0. Only the last reaches the longest time, so the
    // others gain an end key and have three.
    subs.push_back(Track("New" + std::to_string(i), {{0.0f, 0}, {0.5f * (i + 1), 40000}}));
  }
  AnimKit::WriteMorphSubMotionsChunk(w, subs);
  MotionPtr m = LoadMotion(w);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->GetNumSubMotions(), 4u);
  EXPECT_EQ(m->GetSubMotion(3)->GetMorphTargetId(), static_cast<uint32_t>(MCore::GenerateStringId("New3")));
  EXPECT_EQ(m->GetSubMotion(0)->GetKey(1).value, 40000u);  // taken as stored
  EXPECT_EQ(m->GetSubMotion(0)->GetNumKeys(), 3u);
  EXPECT_EQ(m->GetSubMotion(3)->GetNumKeys(), 2u);
  EXPECT_FALSE(m->HasPhonemeSubMotions());

  // A damaged submotion ends the file; the ones before it stay, without empty places.
  KitFileWriter cut;
  cut.MorphMotionHeader();
  AnimKit::WriteMorphSubMotionsChunk(cut, subs);
  // Dropping 20 bytes cuts into the fourth track and leaves the first three whole.
  cut.Data().resize(cut.Data().size() - 20);
  MotionPtr c = LoadMotion(cut);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetNumSubMotions(), 3u);
}

TEST(MorphMotionChunks, FilesLoadOnceAndSettingsSkipTheirChunks) {
  KitScope kit;
  // Loading by path goes through the file system, which has to be mounted first; the memory loads
  // above do not need it.
  ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  KitFileWriter w;
  w.MorphMotionHeader();
  AnimKit::WriteMorphMotionInfoChunk(w, 60, "Exporter", "Face.max", "Jan 1", "Face");
  AnimKit::WriteMorphSubMotionChunk(w, Track("Smile", {{0.0f, 0}, {1.0f, 65535}}));
  // The process id keeps test runs in parallel from writing to the same file.
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_Face.xpm";
  {
    // The inner block closes the stream, so all bytes are on disk before the importer opens the
    // file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(w.Data().data()), static_cast<std::streamsize>(w.Data().size()));
  }
  AnimKit::Importer* importer = AnimKit::GetImporter();
  MotionPtr m(importer->LoadProgressiveMorphMotionFromFile(path.c_str()));
  ASSERT_TRUE(m);
  // A second load of the same path returns the motion already loaded. It is compared as a raw
  // pointer because m owns it; wrapping it again would delete it twice.
  EXPECT_EQ(importer->LoadProgressiveMorphMotionFromFile(path.c_str()), m.get());
  AnimKit::ProgressiveMorphMotionSettings settings;
  // Forced loading builds a separate motion, which needs an owner of its own.
  settings.forceLoading = true;
  settings.loadMotionInformation = false;
  MotionPtr again(importer->LoadProgressiveMorphMotionFromFile(path.c_str(), &settings));
  ASSERT_TRUE(again);
  EXPECT_NE(again.get(), m.get());
  EXPECT_EQ(m->GetFPS(), 60.0f);
  // With the information chunk skipped, the 60 from the file must not arrive. The tracks are read
  // all the same.
  EXPECT_NE(again->GetFPS(), 60.0f);
  EXPECT_EQ(again->GetNumSubMotions(), 1u);
  std::remove(path.c_str());
  EXPECT_EQ(importer->LoadProgressiveMorphMotionFromFile("no/such/Face.xpm"), nullptr);
  EXPECT_EQ(kit.Count("  + Failed open the file for progressive morph motion!"), 1u);

  // Morph chunks in a skeletal motion file are passed over.
  KitFileWriter skeletal;
  // A skeletal motion header with a morph chunk behind it: the chunk is logged and skipped, and
  // the motion still loads.
  skeletal.MotionHeader(false);
  AnimKit::WriteMorphSubMotionChunk(skeletal, Track("Smile", {{0.0f, 0}}));
  AnimKit::SkeletalMotion* sm = importer->LoadSkeletalMotionFromMemory(skeletal.Data().data(),
                                                                       static_cast<uint32_t>(skeletal.Data().size()));
  ASSERT_NE(sm, nullptr);
  EXPECT_EQ(kit.CountContaining("chunk 100 belongs to a progressive morph motion file"), 1u);
  delete sm;
}

}  // namespace morph_chunk_tests

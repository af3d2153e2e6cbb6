// The LOD generator on the sample riders: grid sizes, progress reports, skipped meshes, detail
// bounds, morph targets kept on the reduced meshes, repeatable results whatever the thread count or
// random seed, and reduced levels ridden and skinned by instances.
#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/MorphSetup.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/lod/LODGenerator.h"
#include "animation/mcore/Core.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/morph/MorphTargetStandard.h"
#include "animation/motion/EventManager.h"
#include "support/SampleActors.h"
#include "support/SampleMeshes.h"
#include "support/SampleMotions.h"

namespace lod_generator {

using AnimKit::Actor;
using AnimKit::LODGenerator;
using AnimKit::LODGeneratorGenerateSettings;
using AnimKit::LODGeneratorInitSettings;
using AnimKit::LODGeneratorMesh;
using AnimKit::Mesh;
using AnimKit::VertexAttributeLayerAbstractData;

// Start, end and text calls share one list so that their order can be checked. Values go to a list
// of their own, because how many arrive depends on the amount of work and would shift the
// positions in calls.
class ProgressRecorder : public AnimKit::EventHandler {
 public:
  void OnProgressStart() override { calls.push_back("start"); }
  void OnProgressEnd() override { calls.push_back("end"); }
  void OnProgressText(const char* text) override { calls.push_back(std::string("text:") + text); }
  void OnProgressValue(float v) override { values.push_back(v); }
  std::vector<std::string> calls;
  std::vector<float> values;
};

// Every byte of the node's level-0 mesh that a renderer or deformer reads.
void AppendMesh(std::vector<uint8_t>& out, const Mesh* mesh) {
  auto append = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  // The counts come first, so two meshes whose later bytes happened to run together alike would
  // still differ.
  const uint32_t counts[] = {mesh->GetNumVertices(), mesh->GetNumIndices(), mesh->GetNumSubMeshes()};
  append(counts, sizeof(counts));
  // Indices are taken as 32-bit values, four bytes each.
  append(mesh->GetIndices(), mesh->GetNumIndices() * 4u);
  for (uint32_t l = 0; l < mesh->GetNumVertexAttributeLayers(); ++l) {
    auto* layer = static_cast<VertexAttributeLayerAbstractData*>(mesh->GetVertexAttributeLayer(l));
    // The original data is read, not the deformed output, so a snapshot does not depend on whether
    // an instance has been updated. The size is bytes per attribute times attributes: 12-byte
    // positions on 100 vertices add 1200 bytes.
    append(layer->GetOriginalData(), static_cast<size_t>(layer->GetAttributeSizeInBytes()) * layer->GetNumAttributes());
  }
  for (uint32_t s = 0; s < mesh->GetNumSubMeshes(); ++s) {
    const AnimKit::SubMesh* sub = mesh->GetSubMesh(s);
    const uint32_t fields[] = {sub->GetStartVertex(), sub->GetNumVertices(), sub->GetMaterial(), sub->GetNumBones()};
    append(fields, sizeof(fields));
  }
  if (const auto* skin = mesh->GetSkinningLayer()) {
    for (uint32_t o = 0; o < skin->GetNumAttributes(); ++o) {
      for (uint32_t i = 0; i < skin->GetNumInfluences(o); ++i) {
        // Weight and node number are copied one by one, which keeps any padding inside the
        // influence structure out of the snapshot. Padding bytes may hold anything and would make
        // equal meshes compare unequal.
        append(&skin->GetInfluence(o, i).weight, 4);
        append(&skin->GetInfluence(o, i).nodeNr, 2);
      }
    }
  }
}

std::vector<uint8_t> Snapshot(const Actor* actor, uint32_t level) {
  std::vector<uint8_t> out;
  for (uint32_t n = 0; n < actor->GetNumNodes(); ++n) {
    const AnimKit::Node* node = actor->GetNode(n);
    // One byte per node records whether a mesh is present, so losing the mesh of one node cannot
    // look the same as losing that of another.
    out.push_back(node->HasMeshAt(level) ? 1 : 0);
    if (node->HasMeshAt(level)) {
      AppendMesh(out, node->GetLOD(level).mesh.Get<Mesh>());
    }
  }
  return out;
}

// Nodes without a mesh at this level add nothing, so a result of 0 covers an actor whose meshes
// were all removed.
uint32_t CountTriangles(const Actor* actor, uint32_t level) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < actor->GetNumNodes(); ++i) {
    if (actor->GetNode(i)->HasMeshAt(level)) {
      n += actor->GetNode(i)->GetLOD(level).mesh.Get<Mesh>()->GetNumTriangles();
    }
  }
  return n;
}

// The percentage is passed on unchecked, so tests can hand the generator values such as 250 or -5
// and see its own clamping.
LODGeneratorGenerateSettings Detail(float percent) {
  LODGeneratorGenerateSettings s;
  s.detailPercentage = percent;
  return s;
}

// The kit member is built before SetUp runs and destroyed after TearDown, so the rider and the
// generator's work are released while the kit still exists. The generator is fetched from the
// manager, so the fixture releases its contents but does not delete it. Release must therefore
// also accept a generator that was not initialized or was already released by the test.
class LODGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Several tests count the generator's log lines, so no level may be filtered out.
    MCore::GetLogManager()->SetLevelMask(MCore::LOGLEVEL_ALL);
    rider = AnimKitSamples::BuildMorphingSampleRider(false);
    generator = AnimKit::GetAnimKitManager()->GetLODGenerator();
  }
  void TearDown() override {
    generator->Release();
    delete rider;
  }
  AnimKitSamples::KitScope kit;
  Actor* rider = nullptr;
  LODGenerator* generator = nullptr;
};

TEST(LODGeneratorGrid, WidthGrowsWithTheFourthRootOfTheVertexCount) {
  // The rows fit 0.4 times the fourth root, rounded down and held between 1 and 25. For 10000 the
  // root is 10, giving 4; for 1000000 it is about 31.6, giving 12. Zero vertices are lifted to 1,
  // and four billion, which would give about 100, stops at 25.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 1}, {100, 1}, {2400, 2}, {10000, 4}, {1000000, 12}, {4000000000u, 25}};
  for (const auto& c : cases) {
    EXPECT_EQ(LODGeneratorMesh::CalcGridWidth(c.first), c.second) << c.first;
  }
}

TEST_F(LODGeneratorTest, TheKitHoldsAnEmptyGeneratorThatDoesNothingBeforeInit) {
  ASSERT_NE(generator, nullptr);
  EXPECT_EQ(generator->GetWorkActor(), nullptr);
  // Without Init there is no work actor, so both calls must return without effect: no work actor
  // appears and the rider still has its two levels.
  generator->GenerateMesh(Detail(50.0f));
  generator->AddToActor(rider);
  EXPECT_EQ(generator->GetWorkActor(), nullptr);
  EXPECT_EQ(rider->GetNumLODLevels(), 2u);
}

TEST_F(LODGeneratorTest, InitReportsProgressAndRegistersItsWorkActor) {
  auto* recorder = new ProgressRecorder();
  // The handler has to be in place before Init, which raises the progress events during the call.
  AnimKit::GetEventManager()->AddEventHandler(recorder);
  generator->Init(rider, LODGeneratorInitSettings());
  ASSERT_GE(recorder->calls.size(), 3u);
  EXPECT_EQ(recorder->calls.front(), "start");
  EXPECT_EQ(recorder->calls[1], "text:Initializing LOD Generator");
  EXPECT_EQ(recorder->calls.back(), "end");
  EXPECT_EQ(kit.Count("LODGen - Initializing LOD Generator..."), 1u);
  EXPECT_EQ(kit.Count("LODGen - Initialization successfully completed..."), 1u);
  // Body, head and helmet meshes take part; the last value closes the run.
  ASSERT_GE(generator->GetNumMeshes(), 2u);
  // Progress values are demanded only from 2000 steps upwards; a smaller run is allowed to report
  // none.
  if (generator->GetTotalNumSteps() >= 2000) {
    ASSERT_FALSE(recorder->values.empty());
    EXPECT_FLOAT_EQ(recorder->values.back(), 100.0f);
  }
  EXPECT_GE(AnimKit::GetActorManager()->FindActorGroupIndex(generator->GetWorkActor()), 0);
  // The recorder is taken out before the generator is released and is not used again. The release
  // that follows is repeated by TearDown.
  AnimKit::GetEventManager()->RemoveEventHandler(recorder, true);
  generator->Release();
  EXPECT_EQ(generator->GetWorkActor(), nullptr);
}

TEST_F(LODGeneratorTest, SmallOrFlaggedMeshesAreSkippedAndLoseTheirGeneratedMesh) {
  LODGeneratorInitSettings settings;
  AnimKit::LODGeneratorNodeSetting head;
  head.nodeIndex = static_cast<uint32_t>(rider->FindNodeIndexByName("Head"));
  head.remove = 1;
  settings.nodeSettings.Add(head);
  generator->Init(rider, settings);
  // This is counted before the second Init, because the log keeps growing through the test.
  EXPECT_EQ(kit.CountContaining("LODGen - Removing mesh for node 'Head' (AABB extent length="), 1u);
  generator->GenerateMesh(Detail(100.0f));
  // The rider's node index is used directly on the work actor, which relies on both having the
  // same node order.
  EXPECT_FALSE(generator->GetWorkActor()->GetNode(head.nodeIndex)->HasMeshAt(0));
  EXPECT_TRUE(generator->GetWorkActor()->FindNodeByName("Body")->HasMeshAt(0));

  // With the flag on the head cleared, the size limit alone must now remove every mesh. Body's
  // message is expected once over both runs, which also shows that the first Init left it in.
  settings.nodeSettings.Clear();
  settings.minHalfExtentLength = 1000.0f;
  // Init is called again without Release, so it must replace the earlier set-up completely.
  generator->Init(rider, settings);
  EXPECT_EQ(generator->GetNumMeshes(), 0u);
  EXPECT_EQ(kit.CountContaining("LODGen - Removing mesh for node 'Body'"), 1u);
  generator->GenerateMesh(Detail(100.0f));
  EXPECT_EQ(CountTriangles(generator->GetWorkActor(), 0), 0u);
}

TEST_F(LODGeneratorTest, DetailIsClampedAndFullDetailKeepsEverySourceTriangle) {
  generator->Init(rider, LODGeneratorInitSettings());
  const uint32_t source = CountTriangles(rider, 0);
  generator->GenerateMesh(Detail(100.0f));
  EXPECT_EQ(CountTriangles(generator->GetWorkActor(), 0), source);
  const std::vector<uint8_t> full = Snapshot(generator->GetWorkActor(), 0);
  generator->GenerateMesh(Detail(250.0f));
  // 250 percent must act as 100, and the comparison is by bytes, so even a different vertex order
  // would fail.
  EXPECT_EQ(Snapshot(generator->GetWorkActor(), 0), full);

  generator->GenerateMesh(Detail(50.0f));
  const uint32_t half = CountTriangles(generator->GetWorkActor(), 0);
  EXPECT_LT(half, source);
  // The bounds are loose because the percentage does not promise an exact triangle count. With 500
  // source triangles, anything from 101 to 499 passes.
  EXPECT_GT(half, source / 5);
  generator->GenerateMesh(Detail(20.0f));
  EXPECT_LT(CountTriangles(generator->GetWorkActor(), 0), half);

  // Zero detail, and a negative value clamped to it, must remove the mesh from each node instead
  // of leaving an empty one behind.
  for (float zero : {0.0f, -5.0f}) {
    generator->GenerateMesh(Detail(zero));
    for (uint32_t n = 0; n < generator->GetWorkActor()->GetNumNodes(); ++n) {
      EXPECT_FALSE(generator->GetWorkActor()->GetNode(n)->HasMeshAt(0)) << n;
    }
  }
}

TEST_F(LODGeneratorTest, ReducedMeshesKeepSkinningAndLoseTheSourceNumberLayer) {
  LODGeneratorInitSettings init;
  init.keepBordersLast = true;
  generator->Init(rider, init);
  LODGeneratorGenerateSettings settings = Detail(40.0f);
  settings.maxInfluences = 2;
  generator->GenerateMesh(settings);
  const Mesh* body = generator->GetWorkActor()->FindNodeByName("Body")->GetLOD(0).mesh.Get<Mesh>();
  ASSERT_NE(body, nullptr);
  // The source vertex numbers are working data of the generator and must not reach the finished
  // mesh.
  EXPECT_EQ(body->FindVertexAttributeLayer(LODGenerator::TYPE_SOURCE_VERTEX), nullptr);
  ASSERT_NE(body->GetSkinningLayer(), nullptr);
  EXPECT_LE(body->CalcMaxNumInfluences(), 2u);
  EXPECT_TRUE(generator->GetWorkActor()->FindNodeByName("Body")->HasSkinningDeformer(0));
  // Both materials survive.
  EXPECT_EQ(body->GetNumSubMeshes(), 2u);
  // Dropping vertices renumbers the rest, so each index has to be mapped to the new numbering. One
  // left over from the source could point past the end of the smaller vertex arrays.
  for (uint32_t i = 0; i < body->GetNumIndices(); ++i) {
    ASSERT_LT(body->GetIndices()[i], body->GetNumVertices());
  }
}

TEST_F(LODGeneratorTest, MorphTargetsAreLeftOutOrKeepTheirDeltasOnSurvivingVertices) {
  // Borders last keeps the rim of the visor patch.
  LODGeneratorInitSettings init;
  init.keepBordersLast = true;
  generator->Init(rider, init);
  LODGeneratorGenerateSettings settings = Detail(50.0f);
  const uint32_t blinkId = static_cast<uint32_t>(MCore::GenerateStringId("Blink"));
  const uint32_t visorId = static_cast<uint32_t>(MCore::GenerateStringId("VisorUp"));
  // Blink is excluded by id while VisorUp stays, so one run covers both the left-out and the kept
  // target.
  settings.excludedMorphTargets.Add(blinkId);
  generator->GenerateMesh(settings);
  Actor* work = generator->GetWorkActor();
  const AnimKit::MorphSetup* setup = work->GetMorphSetup(0);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->FindMorphTargetByID(blinkId), nullptr);
  const auto* visor = static_cast<const AnimKit::PMorphTargetStandard*>(setup->FindMorphTargetByID(visorId));
  const auto* source = static_cast<const AnimKit::PMorphTargetStandard*>(rider->GetMorphSetup(0)->FindMorphTargetByID(visorId));
  ASSERT_NE(visor, nullptr);
  // Equal counts let the loop below pair reduced and full deform data by the same index d.
  ASSERT_EQ(visor->GetNumDeformDatas(), source->GetNumDeformDatas());
  const uint32_t headIndex = static_cast<uint32_t>(rider->FindNodeIndexByName("Head"));
  const Mesh* head = work->GetNode(headIndex)->GetLOD(0).mesh.Get<Mesh>();
  const Mesh* sourceHead = rider->GetNode(headIndex)->GetLOD(0).mesh.Get<Mesh>();
  ASSERT_NE(head, nullptr);
  const auto* pos = static_cast<const MCore::Vector3*>(head->FindOriginalVertexData(VertexAttributeLayerAbstractData::TYPE_POSITIONS));
  const auto* srcPos = static_cast<const MCore::Vector3*>(sourceHead->FindOriginalVertexData(VertexAttributeLayerAbstractData::TYPE_POSITIONS));
  for (uint32_t d = 0; d < visor->GetNumDeformDatas(); ++d) {
    const AnimKit::DeformData* reduced = visor->GetDeformData(d);
    const AnimKit::DeformData* full = source->GetDeformData(d);
    // The position arrays above belong to the head, so deform data of other nodes cannot be
    // checked against them.
    if (reduced->nodeIndex != headIndex) {
      continue;
    }
    EXPECT_GT(reduced->deltas.GetLength(), 0u);
    EXPECT_LT(reduced->deltas.GetLength(), full->deltas.GetLength()) << "some visor vertices went";
    EXPECT_LE(reduced->deltas.GetLength(), full->deltas.GetLength());
    // Each kept delta sits on a vertex at the same place as its source vertex and moves it alike.
    for (const AnimKit::VertexDelta& delta : reduced->deltas) {
      ASSERT_LT(delta.vertexNumber, head->GetNumVertices());
      bool matched = false;
      for (const AnimKit::VertexDelta& f : full->deltas) {
        // Vertex numbers differ between the two meshes, so a delta is matched by its content. If
        // source vertex 40 survives as vertex 12, its delta passes when the delta bytes are equal
        // and pos[12] equals srcPos[40]. Exact comparison works because surviving vertices are
        // expected to stay exactly where they were.
        if (std::memcmp(f.position, delta.position, sizeof(f.position)) == 0 && srcPos[f.vertexNumber] == pos[delta.vertexNumber]) {
          matched = true;
          break;
        }
      }
      EXPECT_TRUE(matched) << delta.vertexNumber;
    }
  }
}

TEST_F(LODGeneratorTest, RandomPicksRepeatWithTheSameSeedAndThreadCountsChangeNothing) {
  LODGeneratorInitSettings settings;
  settings.randomPick = true;
  // Seeding comes right before Init, so each run starts from the same random state. Anything
  // drawing random numbers in between would shift the picks. The lambda sees settings by
  // reference, and all its calls happen while randomPick is on.
  auto run = [&](uint32_t seed, int threads) {
    omp_set_num_threads(threads);
    MCore::SeedRandom(seed);
    generator->Init(rider, settings);
    generator->GenerateMesh(Detail(35.0f));
    return Snapshot(generator->GetWorkActor(), 0);
  };
  const int all = omp_get_num_procs();
  // The single-threaded run is the reference; two threads and one per processor must give the same
  // bytes, so results may not depend on the order in which threads finish.
  const std::vector<uint8_t> first = run(1234, 1);
  EXPECT_EQ(run(1234, 2), first);
  EXPECT_EQ(run(1234, all), first);
  omp_set_num_threads(all);
  // The plain runs are not reseeded. Two equal snapshots therefore show that, with random picks
  // off, neither the state left by earlier draws nor the thread count has an effect.
  settings.randomPick = false;
  generator->Init(rider, settings);
  generator->GenerateMesh(Detail(35.0f));
  const std::vector<uint8_t> plain = Snapshot(generator->GetWorkActor(), 0);
  omp_set_num_threads(1);
  generator->Init(rider, settings);
  generator->GenerateMesh(Detail(35.0f));
  EXPECT_EQ(Snapshot(generator->GetWorkActor(), 0), plain);
  // The thread count outlives the test within this process, so it is raised again; otherwise later
  // tests would run on one thread.
  omp_set_num_threads(all);
}

}  // namespace lod_generator

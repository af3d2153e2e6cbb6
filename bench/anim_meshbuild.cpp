// Load-time figures of the mesh builder and the LOD generator (nothing here runs per frame): the
// sample rider's body rebuilt into a kit mesh on one thread and on all threads (the vertex orders
// of the submeshes are generated in parallel; 512 vertices per submesh give the loop a dozen
// submeshes), and the generator's simplification of the whole sample rider with one level cut.
#include <omp.h>

#include <cstdio>
#include <memory>

#include "BenchRatio.h"
#include "animation/actor/Actor.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/lod/LODGenerator.h"
#include "animation/mesh/Mesh.h"
#include "animation/mesh/MeshBuilder.h"
#include "animation/mesh/VertexAttributeLayer.h"
#include "animation/tests/support/SampleActors.h"
#include "animation/tests/support/SampleMeshes.h"

namespace {

using AnimKit::Mesh;
using AnimKit::MeshBuilder;
using AnimKit::MeshBuilderVertexAttributeLayer;
using AnimKit::VertexAttributeLayerAbstractData;

// The body's triangles fed to a builder with its positions, normals, UVs and original numbers.
std::unique_ptr<MeshBuilder> FillBuilder(Mesh* body) {
  const uint32_t numOrg = body->GetNumOrgVertices();
  // The body's original vertex count sizes the builder and each layer, and 512 caps the vertices
  // of one submesh. A smaller cap splits the body into more submeshes, which gives the parallel
  // loop more pieces to share.
  auto builder = std::make_unique<MeshBuilder>(0, numOrg, 64, 512, false);
  const uint32_t types[] = {VertexAttributeLayerAbstractData::TYPE_POSITIONS, VertexAttributeLayerAbstractData::TYPE_NORMALS,
                            VertexAttributeLayerAbstractData::TYPE_UVCOORDS, VertexAttributeLayerAbstractData::TYPE_ORGVTXNUMBERS};
  const uint8_t* data[4];
  uint32_t sizes[4];
  // The slot number l ties everything together: types, data, sizes and the builder's layer l all
  // use the same order. The l < 3 flag is true for positions, normals and UVs and false for the
  // original vertex numbers, so a reordered types array would also need that test and data[3]
  // below changed.
  for (int l = 0; l < 4; ++l) {
    auto* layer = static_cast<VertexAttributeLayerAbstractData*>(body->FindVertexAttributeLayer(types[l]));
    data[l] = static_cast<const uint8_t*>(layer->GetOriginalData());
    sizes[l] = layer->GetAttributeSizeInBytes();
    builder->AddLayer(new MeshBuilderVertexAttributeLayer(numOrg, types[l], sizes[l], l < 3, layer->GetKeepOriginals()));
  }
  // Slot 3 holds one original vertex number per mesh vertex. Vertices split by a differing normal
  // or UV share a number here.
  const uint32_t* org = reinterpret_cast<const uint32_t*>(data[3]);
  for (uint32_t s = 0; s < body->GetNumSubMeshes(); ++s) {
    const AnimKit::SubMesh* sub = body->GetSubMesh(s);
    // The i + 2 test drops an incomplete triangle at the end: with start 0 and 7 indices, i takes
    // 0 and 3, and 6 is refused because 8 is not below 7.
    for (uint32_t i = sub->GetStartIndex(); i + 2 < sub->GetStartIndex() + sub->GetNumIndices(); i += 3) {
      builder->BeginPolygon(static_cast<int32_t>(sub->GetMaterial()));
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t v = body->GetIndices()[i + k];
        // The four current values have to be in place before AddPolygonVertex, which is handed
        // only the original number and not the attributes.
        for (int l = 0; l < 4; ++l) {
          builder->GetLayer(static_cast<uint32_t>(l))->SetCurrentVertexValue(data[l] + v * sizes[l]);
        }
        builder->AddPolygonVertex(org[v]);
      }
      builder->EndPolygon();
    }
  }
  builder->FinishLayers();
  return builder;
}

// The builder is filled once, outside the timed loop, and converted again in each iteration, so
// the figure holds the conversion and the mesh's deletion but not the feeding of polygons.
void ConvertBody(benchmark::State& state, int threads) {
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = AnimKitSamples::BuildSkinnedSampleRider(false);
  std::unique_ptr<MeshBuilder> builder = FillBuilder(rider->FindNodeByName("Body")->GetLOD(0).mesh.Get<Mesh>());
  // The OpenMP thread setting outlives this function, so it is saved and put back after the loop;
  // otherwise the one-thread run would also slow whatever parallel code runs next.
  const int before = omp_get_max_threads();
  omp_set_num_threads(threads);
  for (auto _ : state) {
    Mesh* mesh = builder->ConvertToMesh();
    benchmark::DoNotOptimize(mesh->GetIndices());
    delete mesh;
  }
  omp_set_num_threads(before);
  state.counters["submeshes"] = builder->GetNumSubMeshes();
  delete rider;
}

void BM_ConvertBodyOneThread(benchmark::State& state) { ConvertBody(state, 1); }
// Uses the processor count rather than omp_get_max_threads, so an OMP_NUM_THREADS setting does not
// shrink this run.
void BM_ConvertBodyAllThreads(benchmark::State& state) { ConvertBody(state, omp_get_num_procs()); }

void BM_GenerateSampleRiderLevel(benchmark::State& state) {
  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = AnimKitSamples::BuildMorphingSampleRider(false);
  AnimKit::LODGenerator* generator = AnimKit::GetAnimKitManager()->GetLODGenerator();
  AnimKit::LODGeneratorInitSettings init;
  init.keepBordersLast = true;
  AnimKit::LODGeneratorGenerateSettings settings;
  settings.detailPercentage = 50.0f;
  for (auto _ : state) {
    // Init is repeated in each iteration because the figure is meant to cover preparation plus one
    // level, as main's label says. The step counter read after the loop therefore belongs to the
    // last run.
    generator->Init(rider, init);
    generator->GenerateMesh(settings);
  }
  state.counters["steps"] = generator->GetTotalNumSteps();
  // The generator belongs to the kit manager and outlives this function, so it is released while
  // the rider it was initialised with still exists.
  generator->Release();
  delete rider;
}

}  // namespace

BENCHMARK(BM_ConvertBodyOneThread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertBodyAllThreads)->Unit(benchmark::kMicrosecond);
// main prints this time as milliseconds without converting it, so this unit and that printf have
// to change together.
BENCHMARK(BM_GenerateSampleRiderLevel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nBody rebuilt into a mesh, one thread / all threads (above 1: the parallel loop gains):\n");
  reporter.PrintRatio("mesh builder conversion", "BM_ConvertBodyOneThread", "BM_ConvertBodyAllThreads");
  const double ms = reporter.Time("BM_GenerateSampleRiderLevel");
  // A negative time is taken as no result, as when a filter leaves the benchmark out, and the line
  // is then not printed.
  if (ms >= 0.0) {
    std::printf("%-48s %8.3f ms per rider (load time)\n", "LOD generator, init and one 50% level", ms);
  }
  benchmark::Shutdown();
  return 0;
}

// Render lists of a section: 2,000 objects of 3 meshes each, turned into sorted render items for one
// camera per frame.
//   BM_PlugIn/<kind>/<sorter>   the plug-in's GetRenderList ("Sort", "Presort", "RealtimePresort")
//                               with the material or the camera-distance sorter; the objects move
//                               every frame
//   BM_StdSort/<sorter>         std::sort of the same 6,000 items by the same key (the baseline)
// The ratios printed last compare each plug-in with the baseline of its sorter.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/world/Sorters.h"

namespace {

using RenderLib::CWRSPlugInInterface;

constexpr int kObjects = 2000;
constexpr int kMeshes = 3;
const KIV::uint32 kPlugIns[3] = {CWRSPlugInInterface::kSortId, CWRSPlugInInterface::kPresortId,
                                 CWRSPlugInInterface::kRealtimePresortId};
const char* const kPlugInNames[3] = {"Sort", "Presort", "RealtimePresort"};
const KIV::uint32 kSorters[2] = {RenderLib::CSortMeshesByMaterial::kClassId, RenderLib::CSortMeshesByDist::kClassId};
const char* const kSorterNames[2] = {"Material", "Distance"};

// 2,000 objects, each with three meshes of one of 64 materials, along the view axis.
struct Scene {
  RenderLib::PlugInObjectList objects;
  std::vector<KIV::Material*> materials;

  Scene() {
    for (int m = 0; m < 64; ++m) materials.push_back(KIV::NewObject<KIV::Material>(("Material" + std::to_string(m)).c_str()));
    for (int i = 0; i < kObjects; ++i) {
      KIV::CLODModel3d* object = KIV::NewObject<KIV::CLODModel3d>(("Object" + std::to_string(i)).c_str());
      const int level = object->AddLevel(0.0f, nullptr);
      for (int k = 0; k < kMeshes; ++k) {
        KIV::CMesh* mesh = KIV::CMeshManager::Create("Mesh");
        mesh->AddMaterial(materials[static_cast<size_t>((i * 7 + k * 13) % 64)]);
        object->AddLevelMesh(level, mesh);
        mesh->Release();
      }
      object->SetActiveLOD(0);
      Place(object, i, 0);
      objects.Add(object);
      object->Release();
    }
  }
  ~Scene() {
    objects.RemoveAll();
    for (KIV::Material* m : materials) m->Release();
  }
  static void Place(KIV::CObject3d* object, int i, int frame) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, static_cast<float>((i * 37 + frame * 11) % 997), 1};
    object->SetLocalMatrix(m);
  }
  void Move(int frame) {
    for (int i = 0; i < objects.GetCount(); ++i) Place(objects.GetAt(i), i, frame);
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene();
  return *scene;
}

void BM_PlugIn(benchmark::State& state) {
  Scene& scene = TheScene();
  std::unique_ptr<CWRSPlugInInterface> plugIn(
      CWRSPlugInInterface::Create(kPlugIns[state.range(0)], kSorters[state.range(1)]));
  plugIn->SetObjects(&scene.objects);
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Move(++frame);
    state.ResumeTiming();
    const RenderLib::RenderList* list = plugIn->GetRenderList(nullptr, 0, nullptr, nullptr);
    benchmark::DoNotOptimize(list->count);
  }
}

void BM_StdSort(benchmark::State& state) {
  Scene& scene = TheScene();
  // The same items the plug-ins make, sorted by the same key with std::sort directly. The maker's
  // sorter reads the depth keys, so the records have them; its items are one block, and address order
  // puts them back in the order they were gathered.
  std::unique_ptr<CWRSPlugInInterface> maker(
      CWRSPlugInInterface::Create(CWRSPlugInInterface::kSortId, RenderLib::CSortMeshesByDist::kClassId));
  maker->SetObjects(&scene.objects);
  const RenderLib::RenderList* list = maker->GetRenderList(nullptr, 0, nullptr, nullptr);
  std::vector<RenderLib::RenderItem*> items(list->items, list->items + list->count);
  std::sort(items.begin(), items.end());
  const bool byMaterial = state.range(0) == 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::reverse(items.begin(), items.end());
    state.ResumeTiming();
    if (byMaterial) {
      std::sort(items.begin(), items.end(), [](const RenderLib::RenderItem* a, const RenderLib::RenderItem* b) {
        return RenderLib::SortMaterialId(a) > RenderLib::SortMaterialId(b);
      });
    } else {
      std::sort(items.begin(), items.end(), [](const RenderLib::RenderItem* a, const RenderLib::RenderItem* b) {
        return std::make_pair(a->record->priority, a->record->depthKey) <
               std::make_pair(b->record->priority, b->record->depthKey);
      });
    }
    benchmark::DoNotOptimize(items.data());
  }
}

}  // namespace

BENCHMARK(BM_PlugIn)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSort)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (int p = 0; p < 3; ++p) {
    for (int s = 0; s < 2; ++s) {
      const std::string label = std::string(kPlugInNames[p]) + " / std::sort, " + kSorterNames[s] + " sorter";
      reporter.PrintRatio(label.c_str(), "BM_PlugIn/" + std::to_string(p) + "/" + std::to_string(s),
                          "BM_StdSort/" + std::to_string(s));
    }
  }
  return 0;
}

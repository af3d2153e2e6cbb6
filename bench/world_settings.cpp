// The world settings' per-frame work: three settings (ambient and horizon on the track, the
// material's own ambient and diffuse on everything else, the terrain's shading) applied over 2,000
// bound materials, against writing the same parameters into the same materials directly.
#include <vector>

#include "BenchRatio.h"
#include "kiv/render/Manager.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/world/WorldSettings.h"

namespace {

using namespace RenderLib;

// Times three settings' Apply calls against hand-written parameter writes on one shared scene. The
// scene gives each object its own mesh and material, alternates the objects between two categories
// and hands them all to the settings once. Both benchmarks then work on those same materials, so
// the settings' bindings and the direct loop's list refer to one set of data. main prints the
// ratio of the two times.
constexpr int kMaterials = 2000;

struct Scene {
  Scene() {
    // Every material declares all of these, whatever its category, so the category alone separates
    // the two halves. The 16 passed with each id equals the size of the four-float colours written
    // later.
    const KIV::uint32 params[] = {WorldLighSettings::kAmbientParam,
                                  WorldLighSettings::kHorizonParam,
                                  KIV::g_aInternalMaterialParamDesc[0].semantic,
                                  KIV::g_aInternalMaterialParamDesc[1].semantic,
                                  WorldHeightmapSettings::kOcclusionParam,
                                  MaterialParamId("HEIGHTMAP_NORMAL_STRENGTH")};
    for (int i = 0; i < kMaterials; ++i) {
      KIV::Material* material = KIV::NewObject<KIV::Material>("m");
      for (KIV::uint32 id : params) material->DeclareParam(id, 16);
      KIV::CMesh* mesh = KIV::NewObject<KIV::CMesh>("mesh", 3u);
      mesh->AddMaterial(material);
      KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>("o");
      // Even indices are Track and odd ones Vehicle, 1,000 of each. The direct writes repeat this
      // parity test instead of reading the category, so the two must change together.
      object->SetProperty("KIV_Category", i % 2 == 0 ? "Track" : "Vehicle");
      object->SetMesh(mesh);
      objects.Add(object);
      // The local references are dropped only after the mesh is set on the object and the object
      // is in the manager. The material's reference is kept for the direct writes and released in
      // the destructor.
      mesh->Release();
      object->Release();
      materials.push_back(material);
    }
    light.TargetCategories.PushBack(KIV::GString("Track"));
    // This mode turns the list round: naming Track here selects the Vehicle half, while the other
    // two settings take the Track half.
    ambient.CategotyMatchingMode = eAllBut;
    ambient.TargetCategories.PushBack(KIV::GString("Track"));
    terrain.TargetCategories.PushBack(KIV::GString("Track"));
    for (WorldSetting* s : std::initializer_list<WorldSetting*>{&light, &ambient, &terrain}) s->AddObjects(&objects);
  }
  // Members are destroyed after this body in reverse order of declaration, so the three settings
  // go before the object manager they were filled from. Keep the settings declared last.
  ~Scene() {
    for (KIV::Material* material : materials) material->Release();
  }
  KIV::TManager<KIV::CObject3d> objects;
  std::vector<KIV::Material*> materials;
  WorldLighSettings light;
  AmbientDiffuseSettings ambient;
  WorldHeightmapSettings terrain;
};

Scene& TheScene() {
  // Built on the first call, which comes before a timed loop, and reused afterwards. The library
  // may run a benchmark function several times to settle its iteration count, and this avoids
  // making 2,000 materials again each time.
  static Scene s_scene;
  return s_scene;
}

void BM_ApplyThreeSettings(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    scene.light.Apply();
    scene.ambient.Apply();
    scene.terrain.Apply();
  }
}

// The same writes, made straight into the materials the settings bound.
void BM_DirectParameterWrites(benchmark::State& state) {
  Scene& scene = TheScene();
  const KIV::uint32 strength = MaterialParamId("HEIGHTMAP_NORMAL_STRENGTH");
  const float colour[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  const float pair[2] = {0.2f, 5.0f};
  // A single float with the value 4, despite its name; its write is 4 bytes long, against 8 for
  // the pair and 16 for a colour.
  const float one = 4.0f;
  for (auto _ : state) {
    for (size_t i = 0; i < scene.materials.size(); ++i) {
      KIV::Material* m = scene.materials[i];
      // Five writes for each even material and two for each odd one make 7,000 writes per pass.
      // The index lookups are inside the timed loop and count towards the result.
      if (i % 2 == 0) {
        m->SetParamByIndex(m->GetParamIndex(WorldLighSettings::kAmbientParam), colour, sizeof colour);
        m->SetParamByIndex(m->GetParamIndex(WorldLighSettings::kHorizonParam), colour, sizeof colour);
        m->SetParamByIndex(m->GetParamIndex(WorldHeightmapSettings::kAmbientParam), colour, sizeof colour);
        m->SetParamByIndex(m->GetParamIndex(WorldHeightmapSettings::kOcclusionParam), pair, sizeof pair);
        m->SetParamByIndex(m->GetParamIndex(strength), &one, sizeof one);
      } else {
        float current[4];
        // Looked up once because the same index serves both the read and the write below.
        const int diffuse = m->GetParamIndex(KIV::g_aInternalMaterialParamDesc[1].semantic);
        m->GetParamByIndex(diffuse, current, sizeof current);
        m->SetParamByIndex(m->GetParamIndex(KIV::g_aInternalMaterialParamDesc[0].semantic), colour, sizeof colour);
        m->SetParamByIndex(diffuse, colour, sizeof colour);
      }
    }
  }
}

}  // namespace

BENCHMARK(BM_ApplyThreeSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectParameterWrites)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nApplying three world settings / writing the same parameters directly:\n");
  reporter.PrintRatio("settings Apply vs direct writes", "BM_ApplyThreeSettings", "BM_DirectParameterWrites");
  benchmark::Shutdown();
  return 0;
}

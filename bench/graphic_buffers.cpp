// One frame of graphic writes: 2,000 local matrices through the objects' buffer controllers and
// 2,000 material parameter changes through the material rings, then the synchronisation point that
// applies them; against the same writes applied to the objects and materials at once, each under
// one shared mutex (what the game thread and the render side would need without the buffers).
//   BM_BufferedFrame  StoreMatrix + QueueMaterialVector4, then the synchronisation
//   BM_LockedFrame    lock, SetLocalMatrix / SetParamByIndex, unlock
#include <cstdio>
#include <mutex>
#include <vector>

#include "BenchRatio.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"

namespace {

constexpr int kObjects = 2000;
constexpr KIV::uint32 kTint = 0x7A11E0u;

struct Scene {
  Scene() {
    for (int i = 0; i < kObjects; ++i) {
      objects.push_back(KIV::NewObject<KIV::CObject3d>("object"));
      controllers.push_back(GCLib::CreateBufferController(objects.back()));
      materials.push_back(KIV::NewObject<KIV::Material>("material"));
      materials.back()->DeclareParam(kTint, 16);
    }
  }
  ~Scene() {
    for (KIV::CObject3d* object : objects) object->Release();
    for (KIV::Material* material : materials) material->Release();
  }
  std::vector<KIV::CObject3d*> objects;
  std::vector<GCLib::BufferController*> controllers;
  std::vector<KIV::Material*> materials;
};

KIV::GMatrix Frame(int frame, int i) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = static_cast<float>(frame);
  m.m[3][1] = static_cast<float>(i);
  return m;
}

void BM_BufferedFrame(benchmark::State& state) {
  Scene scene;
  KIV::CThreadManager threads;
  GCLib::MaterialSynchronizerController::GetInstance()->Attach(&threads);
  GCLib::BufferControllersManager* manager = GCLib::BufferControllersManager::GetInstance();
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int i = 0; i < kObjects; ++i) {
      GCLib::StoreMatrix(scene.controllers[static_cast<size_t>(i)], Frame(frame, i));
      const float tint[4] = {static_cast<float>(frame), 0.5f, 0.25f, 1.0f};
      GCLib::QueueMaterialVector4(scene.materials[static_cast<size_t>(i)], 0, tint);
    }
    threads.RunSyncPoint();
    manager->Synchronise();
  }
  benchmark::DoNotOptimize(scene.objects[0]->GetLocalMatrix()[12]);
  manager->ReleaseAll();  // the slots let the scene's objects go before it does
  GCLib::MaterialSynchronizerController::DestroyInstance();
  threads.RunSyncPoint();
}

void BM_LockedFrame(benchmark::State& state) {
  Scene scene;
  std::mutex lock;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int i = 0; i < kObjects; ++i) {
      const KIV::GMatrix m = Frame(frame, i);
      const float tint[4] = {static_cast<float>(frame), 0.5f, 0.25f, 1.0f};
      std::lock_guard<std::mutex> guard(lock);
      scene.objects[static_cast<size_t>(i)]->SetLocalMatrix(&m.m[0][0]);
      scene.materials[static_cast<size_t>(i)]->SetParamByIndex(0, tint, sizeof tint);
    }
  }
  benchmark::DoNotOptimize(scene.objects[0]->GetLocalMatrix()[12]);
}

}  // namespace

BENCHMARK(BM_BufferedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockedFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("2,000 matrices and 2,000 material changes a frame", "BM_BufferedFrame", "BM_LockedFrame");
  return 0;
}

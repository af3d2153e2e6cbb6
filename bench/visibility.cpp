// Culled track passes: 5,000 objects of the track world in one pass, seen by 2 viewports.
//   BM_PassVisibility/0   the pass's visibility update through each viewport's PVS query, inline
//   BM_PassVisibility/1   the same on the world's scheduler (the update waits for the task)
//   BM_FrustumEveryObject the baseline: every object's bounding sphere against both frustums
//   BM_ParticleSort/0     a frame of the particle pass (gather, sort 10,000 particles back to front,
//                         draw), the sort inline
//   BM_ParticleSort/1     the same with the sort on the world's scheduler
// The ratios printed last compare each form with the baseline.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/PVSVisibility.h"
#include "kiv/render/Particle.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "renderlib/passes/ParticlePasses.h"
#include "renderlib/passes/VisibilityPasses.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/world/Base3dWorld.h"

namespace {

constexpr int kObjects = 5000;

// The scene shared by the benchmarks. It keeps the pointer of every object and camera it creates,
// and its destructor releases each of them once.
struct Track {
  KIV::CWorld* track = KIV::CWorldManager::Create(KIV::CPVSWorld::kClassId);
  std::vector<KIV::CObject3d*> objects;
  std::vector<KIV::CCamera*> cameras;

  Track() {
    for (int i = 0; i < kObjects; ++i) {
      auto* object = KIV::NewObject<KIV::CObject3d>(("Object" + std::to_string(i)).c_str());
      // Spreads the objects over x from -200 to 200 and z from -300 to 300 without a random
      // generator, so every run sees the same field. Object 11 gets x = 407 % 401 - 200 = -194 and
      // z = 583 % 601 - 300 = 283. As 401 and 601 are different primes, a position would repeat
      // only after 241,001 objects, so no two of the 5,000 coincide.
      const float x = static_cast<float>((i * 37) % 401) - 200.0f;
      const float z = static_cast<float>((i * 53) % 601) - 300.0f;
      float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1};
      object->SetLocalMatrix(m);
      object->SetLocalBoundingSphere(0.0f, 0.0f, 0.0f, 2.0f);
      track->GetObjects(0).Add(object);
      objects.push_back(object);
    }
    // One viewport looks down +z, the other down -z.
    const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    for (int v = 0; v < 2; ++v) {
      KIV::CCamera* camera = KIV::CCameraManager::Create(RenderLib::Base3dWorld::kCameraClassId, 0);
      camera->SetProjPerspectiveDeg(60.0f, 16.0f / 9.0f, 0.5f, 500.0f);
      if (v == 1) camera->SetLocalMatrix(turned);
      // Comes after the projection and the matrix are set, because the world frustum depends on
      // both. BM_FrustumEveryObject later reads it without updating it.
      camera->UpdateWorldFrustum();
      cameras.push_back(camera);
    }
  }
  ~Track() {
    for (KIV::CCamera* camera : cameras) camera->Release();
    for (KIV::CObject3d* object : objects) object->Release();
    track->Release();
  }
};

// Built on the first call and kept until the program exits. Each benchmark that needs it calls
// this ahead of its loop, so building the objects is never timed.
Track& TheTrack() {
  static Track track;
  return track;
}

// The argument selects inline (0) or scheduler (1). World, scene and pass are set up before the
// loop; an iteration covers the pass's update for both cameras and the two counts.
void BM_PassVisibility(benchmark::State& state) {
  Track& t = TheTrack();
  RenderLib::Base3dWorld world("W");
  world.SetSourceWorld(t.track);
  world.SetVisibilityUseWorker(state.range(0) != 0);
  RenderLib::CWorldScene scene;
  scene.Initialize(nullptr, nullptr, nullptr, &world, "");
  scene.ApplyCameras(t.cameras);
  scene.SetMask(1);
  scene.UpdateVisibility(0.0f, 0.0f);
  RenderLib::PVSRenderSection pass;
  pass.Initialize(nullptr, &world);
  pass.SetScene(&scene);
  for (KIV::CObject3d* object : t.objects) pass.AddObject(object);
  int seen = 0;
  for (auto _ : state) {
    pass.UpdateVisibility(t.cameras, 0.0f, 0.0f);
    // An object seen by both viewports counts twice, as it does in BM_FrustumEveryObject, so the
    // two "seen" counters can be compared.
    seen = pass.CountVisible(0) + pass.CountVisible(1);
    benchmark::DoNotOptimize(seen);
  }
  state.counters["seen"] = seen;
  // Undone while pass, scene and world all still exist. The track outlives this local world and
  // serves the next run, so it is detached before the world is destroyed.
  pass.RemoveAll();
  scene.ReleaseVisibility();
  world.SetSourceWorld(nullptr);
}

// Tests 5,000 objects against 2 frustums, 10,000 sphere tests per iteration, with no culling
// structure in between.
void BM_FrustumEveryObject(benchmark::State& state) {
  Track& t = TheTrack();
  std::vector<KIV::uint8> bytes[2];
  int seen = 0;
  for (auto _ : state) {
    seen = 0;
    for (int v = 0; v < 2; ++v) {
      // After the first iteration the vector already has the capacity, so this only clears the
      // bytes and allocates nothing.
      bytes[v].assign(t.objects.size(), 0);
      const KIV::CFrustum& frustum = t.cameras[static_cast<size_t>(v)]->GetWorldFrustum();
      for (size_t i = 0; i < t.objects.size(); ++i) {
        bytes[v][i] = t.objects[i]->IsVisible(frustum) ? 1 : 0;
        seen += bytes[v][i];
      }
    }
    benchmark::DoNotOptimize(seen);
  }
  state.counters["seen"] = seen;
}

// The material, the system and its particles are created once; the loop then repeats the frame
// with an unchanged camera and unchanged positions.
void BM_ParticleSort(benchmark::State& state) {
  constexpr int kParticles = 10000;
  RenderLib::Base3dWorld world("W");
  world.SetVisibilityUseWorker(state.range(0) != 0);
  RenderLib::ParticleRenderSection pass;
  pass.SetPlugIn(RenderLib::CWRSPlugInInterface::Create(RenderLib::CWRSPlugInInterface::kSortId, 0xD332B7F1u));
  pass.Initialize(nullptr, &world);
  pass.SetMask(3);
  auto* material = KIV::NewObject<KIV::Particle::IParticleMaterial>("dust");
  KIV::Particle::SystemDescriptor descriptor;
  descriptor.name = "Dust";
  auto* system = KIV::NewObject<KIV::Particle::CParticleSystem>(descriptor, static_cast<KIV::uint32>(kParticles));
  system->SetParticleMaterial(material);
  std::vector<float> positions;
  for (int i = 0; i < kParticles; ++i) {
    // Gives x from -50 to 50, y from 0 to 6 and z from -10 to 200. The z values of the first five
    // particles are -10, 43, 96, 149 and -9, so the input is not already in depth order. Only 211
    // different z values exist, so many particles share one.
    positions.push_back(static_cast<float>((i * 37) % 101) - 50.0f);
    positions.push_back(static_cast<float>(i % 7));
    positions.push_back(static_cast<float>((i * 53) % 211) - 10.0f);
  }
  system->SetParticles(positions);
  pass.AddObject(system);
  KIV::CCamera* camera = TheTrack().cameras[0];
  KIV::CRenderDevice device;
  // A static setting, not one of this device alone, hence it is switched back on after the loop.
  KIV::CRenderDevice::SetLogsKept(false);
  for (auto _ : state) {
    // One frame for a single camera, the one looking down +z. All three calls are inside the
    // timing, so the result is the whole particle frame and not the sort alone.
    pass.UpdateVisibility({camera}, 0.0f, 0.0f);
    pass.Refresh();
    pass.Render(&device, camera, 0, nullptr, 0, 0.0f, 0.0f);
  }
  KIV::CRenderDevice::SetLogsKept(true);
  state.counters["drawn"] = pass.GetGroup(0).data->GetCount();
  pass.RemoveAll();
  system->Release();
  material->Release();
}

}  // namespace

// Arg adds "/0" or "/1" to the benchmark's name, and main looks the results up under those full
// names.
BENCHMARK(BM_ParticleSort)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassVisibility)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrustumEveryObject)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The reporter is a local of main, so the times it collected can still be read after the library
  // has shut down.
  reporter.PrintRatio("PVS pass inline / frustum of every object", "BM_PassVisibility/0", "BM_FrustumEveryObject");
  reporter.PrintRatio("PVS pass on the scheduler / frustum of every object", "BM_PassVisibility/1",
                      "BM_FrustumEveryObject");
  reporter.PrintRatio("particle frame, sort on the scheduler / inline", "BM_ParticleSort/1", "BM_ParticleSort/0");
  return 0;
}

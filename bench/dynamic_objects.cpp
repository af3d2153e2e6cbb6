// The movable objects' per-step work against the physics step of their bodies: 64 cones 2 m apart
// beside a closed loop, all inside the dynamic processor's window (pool 64), kept sliding by a push
// every step so that every one of them is tracked and written.
//   BM_DynamicStep  one physics step's collidable work: the processor's Update, the graphics sync
//                   and the three replay samples (dynamics, graphics, objects)
//   BM_BulletStep   the baseline: the rigid-body world's step of the same 64 bodies
// Goal: the collidable work stays a small fraction of the physics step it goes with (ratio well
// below 1).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "SplineWriter.h"
#include "TerrainWriter.h"
#include "collidables/CollidableObjectManager.h"
#include "collidables/DynamicObjectsProcessor.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/world/GameWorld.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelibs/tests/ObjectTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/splines/CurveFollower.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"

namespace {

constexpr int kCones = 64;
constexpr float kRadius = 60.0f;
constexpr float kStep = 1.0f / 120.0f;

KIV::GVector3 OnLoop(float distance, float outwards) {
  const float a = distance / kRadius;
  return {(kRadius + outwards) * std::cos(a), 0.0f, (kRadius + outwards) * std::sin(a)};
}

struct Scene {
  Scene() {
    std::vector<float> points;
    const int n = static_cast<int>(2.0f * 3.14159265f * kRadius);
    for (int i = 0; i < n; ++i) {
      const KIV::GVector3 p = OnLoop(static_cast<float>(i) * 2.0f * 3.14159265f * kRadius / static_cast<float>(n), 0.0f);
      points.insert(points.end(), {p.x, p.y, p.z});
    }
    const std::string package =
        trackmake::WriteSplinePackage({trackmake::SampleAlong("Main", points, true, 4.0f, 4.0f)}, {});
    play.LoadSplinesFromBuffer(package.data(), package.size());
    // Flat ground of 20 m squares round the loop: the world makes bodies only over a terrain.
    CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId("DIRT"));
    trackmake::AdjMesh mesh;
    constexpr int kCells = 10;
    for (int z = 0; z <= kCells; ++z) {
      for (int x = 0; x <= kCells; ++x) mesh.AddVertex(x * 20.0f - 100.0f, z * 20.0f - 100.0f);
    }
    auto vertex = [](int x, int z) { return static_cast<std::uint32_t>(z * (kCells + 1) + x); };
    for (int z = 0; z < kCells; ++z) {
      for (int x = 0; x < kCells; ++x) {
        mesh.AddTriangle(vertex(x, z), vertex(x + 1, z + 1), vertex(x + 1, z), 0, 0, 0, 0x80000000u);
        mesh.AddTriangle(vertex(x + 1, z + 1), vertex(x, z), vertex(x, z + 1), 0, 0, 0, 0x80000000u);
      }
    }
    mesh.LinkEdges([](std::uint32_t, int) { return 0u; });
    mesh.names.push_back("DIRT");
    mesh.materials.push_back({"mat_DIRT", "DIRT"});
    mesh.SetBox(-10.0f, 10.0f);
    const std::vector<std::uint8_t> bytes = trackmake::WriteAdj(mesh, 5);
    terrain.LoadFromBuffer(bytes.data(), bytes.size(), false);
    physics = Physics::BulletWorld::Builder::Create(nullptr, 1000, 1000);
    physics->SetTerrain(&terrain);
    Physics::BoxCollisionShapeProperties box;
    box.size = {0.4f, 0.5f, 0.4f};
    processor = MemNew<DynamicObjectsProcessor>(play.GetSpline(0), play.GetSplinePackage(),
                                                CObjectId("DynamicObjects"), kCones, 0.0f, 3.0f, 0u);
    for (int i = 0; i < kCones; ++i) {
      const std::string name = "Cone" + std::to_string(i);
      KIV::CObject3d* object = KIV::NewObject<KIV::CObject3d>(name.c_str());
      const float lo[3] = {-0.2f, 0.0f, -0.2f}, hi[3] = {0.2f, 0.5f, 0.2f};
      KIV::CMesh* mesh = objtest::MakeMesh(name.c_str(), lo, hi);
      object->SetMesh(mesh);
      mesh->Release();
      object->SetLocalBoundingBox(lo, hi);
      // Lifted clear of the ground: the cones fall and slide, nothing holds them.
      const KIV::GVector3 at = OnLoop(static_cast<float>(i) * 2.0f, 2.0f);
      const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at.x, 5.0f, at.z, 1};
      object->SetLocalMatrix(m);
      world.GetCollidableObjects().RegisterObject3d(nullptr, object);
      objects.push_back(object);
      Physics::ObjectProperties entry;
      entry.id = CObjectId(name.c_str());
      entry.collisionShapeType = 1;
      entry.mass = 4.0f;
      entry.shape = physics->CreateCollisionShape(box, -10000.0f);
      Table().InsertOrAssign(entry.id, std::move(entry));
    }
    for (CDeformableCollidableObj3d* object : world.GetCollidableObjects().GetObjects()) processor->AddObject(object, Table());
    processor->Initialize(physics, Table(), false);
    physics->SetFixedTimeStep(kStep);
    follower.Attach(play.GetSpline(0), play.GetSplinePackage(), OnLoop(60.0f, 0.0f));
  }
  static CollidableObjectTable& Table() { return CollidableObjectManager::GetObjectTable().PropertyMap; }
  // Every body slides again, so that every cone stays tracked.
  void Push() {
    for (const CollidablePoolSlot& slot : processor->GetActiveObjects()) {
      if (slot.body == nullptr) continue;
      slot.body->Activate();
      slot.body->SetLinearVelocity({2.0f, 0.0f, 1.0f});
    }
  }

  CZL_PlayManager play;
  CZL_AdjMap terrain;
  Physics::BulletWorld* physics = nullptr;
  CGameWorld world;
  std::vector<KIV::CObject3d*> objects;
  DynamicObjectsProcessor* processor = nullptr;
  CZL_CurveFollower follower;
};

Scene& GetScene() {
  static Scene* scene = new Scene;  // kept for the program's life: the benchmarks share it
  return *scene;
}

void BM_DynamicStep(benchmark::State& state) {
  Scene& scene = GetScene();
  for (auto _ : state) {
    state.PauseTiming();
    scene.Push();
    NET::BitStream dynamics, graphics, objects;
    state.ResumeTiming();
    scene.processor->Update(Scene::Table(), &scene.follower);
    scene.processor->SyncGraphics(&scene.world);
    scene.processor->WriteDynamicsState(dynamics);
    scene.processor->WriteGraphicsState(graphics);
    scene.processor->WriteObjectsState(objects);
    benchmark::DoNotOptimize(objects.GetLength());
    state.counters["tracked"] = static_cast<double>(scene.processor->GetMovingSet().Count());
    state.counters["bits"] = static_cast<double>(dynamics.GetLength() + graphics.GetLength() + objects.GetLength());
  }
}

void BM_BulletStep(benchmark::State& state) {
  Scene& scene = GetScene();
  for (auto _ : state) {
    state.PauseTiming();
    scene.Push();
    state.ResumeTiming();
    scene.physics->Step(kStep, true);
    benchmark::DoNotOptimize(scene.processor->GetActiveObjects().Count());
  }
}

BENCHMARK(BM_DynamicStep)->Repetitions(3);
BENCHMARK(BM_BulletStep)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("collidable work / physics step, 64 cones moving", "BM_DynamicStep", "BM_BulletStep");
  benchmark::Shutdown();
  return 0;
}

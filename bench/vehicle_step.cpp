// The vehicle model's step for a field of 22 sample bikes, each with its motocross handler and its
// rider, in one world on the test ground, ridden by a script of throttle, steering, braking and
// weight phases; physics step 1/120 s (two per 60 Hz frame), 10 s simulated per pass.
//   BM_ModelStep/plain    the vehicle model in the world without rigid bodies: pre-step, forces,
//                         integration and post-step of the 22 bikes
//   BM_ModelStep/bullet   the same in the rigid-body world, the world's step left out
//   BM_BulletWorldStep    the rigid-body world's own step for the 22 bodies
// After the table it prints the model's time per step, its phases, per frame and as a share of the
// 16.7 ms frame, and the ratio model / raw Bullet step. Goal: the model well under a tenth of a frame.
// Start-up writes a small physics data set (catalog entry with its hull, dirt and mud, one tyre)
// into a temporary folder; the tuning and mounts are the physics tests' sample bike.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchRatio.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/support/BikeScenario.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/world/World.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr int kBikes = 22;
constexpr float kStep = 1.0f / 120.0f;
constexpr int kSteps = 1200;  // 10 s
constexpr double kFrame = 1.0 / 60.0;

void IgnoreIOError(const char*) {}

bool WriteText(const char* name, const char* text) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fputs(text, file) >= 0;
  return std::fclose(file) == 0 && ok;
}

const char kCatalog[] =
    "<VehiclePropertiesCollection><vehicle numWheels=\"2\"><physics id=\"MX250\" type=\"Bike\" "
    "collisionBehaviourType=\"1024\" mass=\"98\" inertia=\"12,14,6\" friction=\"0.6\" restitution=\"0.1\" "
    "angularDamping=\"0.2\"><collisionShapeProperties type=\"ConvexHull\">"
    "<vertices>-0.2,-0.3,-0.9</vertices><vertices>0.2,-0.3,-0.9</vertices>"
    "<vertices>-0.2,-0.3,0.9</vertices><vertices>0.2,-0.3,0.9</vertices>"
    "<vertices>-0.25,0.35,-0.7</vertices><vertices>0.25,0.35,-0.7</vertices>"
    "<vertices>-0.25,0.4,0.6</vertices><vertices>0.25,0.4,0.6</vertices>"
    "</collisionShapeProperties></physics></vehicle></VehiclePropertiesCollection>";
const char kTerrains[] =
    "<TerrainsAndTerrainBumps><TerrainsList>"
    "<Terrain material=\"DIRT\"><fFriction>0.05</fFriction></Terrain>"
    "<Terrain material=\"MUD\"><fFriction>0.2</fFriction></Terrain>"
    "</TerrainsList></TerrainsAndTerrainBumps>";
const char kTyres[] =
    "<TyresSpecification><Tyre name=\"MXSoft\"><Terrain name=\"DIRT\" condition=\"Dry\" isDefault=\"true\"><Grip>"
    "<LongitudinalGrip gripPeak=\"1.25\" slipThreshold=\"0.12\" gripReduction=\"0.2\"/>"
    "<SideGrip gripPeak=\"1.1\" slipThreshold=\"0.15\" gripReduction=\"0.25\"/></Grip></Terrain>"
    "</Tyre></TyresSpecification>";
const char kTyreCollection[] = "<TyresCatalogCollection><TyresCatalog id=\"MX\" file=\"Tyres.xml\"/></TyresCatalogCollection>";

struct Setup {
  Setup() {
    char folder[] = "/tmp/zeph_vehicle_step_XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) Fail("temporary folder");
    CMixerFileSystem::Create();
    SetDefaultFileDevice(kFileDeviceFolders);
    SetPatchRoot("");
    SetLocalisationFolder("");
    SetIOErrorCallback(IgnoreIOError);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    CollisionLib::MaterialsCatalog* materials = CollisionLib::MaterialsCatalog::GetInstance();
    materials->AddMaterial(CObjectId("DIRT"));
    materials->AddMaterial(CObjectId("MUD"));
    if (!WriteText("Catalog.xml", kCatalog) || !WriteText("Terrains.xml", kTerrains) || !WriteText("Tyres.xml", kTyres) ||
        !WriteText("TyresCollection.xml", kTyreCollection)) {
      Fail("data files");
    }
    if (!Physics::VehiclePropertiesCatalog::GetInstance().Load("Catalog.xml")) Fail("catalog");
    if (resources.LoadTerrains("Terrains.xml") || resources.LoadTyresCatalogs("TyresCollection.xml")) Fail("terrains");
    ground = vehiclerig::BuildTestGround();
    if (ground == nullptr) Fail("test ground");
    if (!vehiclerig::ReadRecord(ZEPH_BIKE_DATA "/MX250.xml", &tuning, Physics::Vehicle::DataProperties::GetMetadata()) ||
        !vehiclerig::ReadRecord(ZEPH_BIKE_DATA "/MX250FrontGeometry.xml", &front,
                                Physics::SuspensionGeometry::GetMetadata()) ||
        !vehiclerig::ReadRecord(ZEPH_BIKE_DATA "/MX250RearGeometry.xml", &rear, Physics::SuspensionGeometry::GetMetadata())) {
      Fail("sample bike");
    }
  }
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "vehicle_step: cannot set up the %s\n", what);
    std::exit(1);
  }

  Physics::ResourceManager resources;
  std::unique_ptr<CollisionLib::Terrain> ground;
  Physics::Vehicle::DataProperties tuning;
  Physics::SuspensionGeometry front, rear;
};

Setup& TheSetup() {
  static Setup* setup = new Setup();  // lives as long as the program, as the singletons it fills
  return *setup;
}

// A world of either kind with the test ground, at the benchmark's step.
struct WorldHolder {
  explicit WorldHolder(bool rigidBodies) : rigid(rigidBodies) {
    Setup& s = TheSetup();
    if (rigidBodies) {
      Physics::BulletWorld* bullet = Physics::BulletWorld::Builder::Create(&s.resources, 1000, 1000);
      if (bullet == nullptr) Setup::Fail("rigid-body world");
      bullet->SetTerrain(s.ground.get());
      world = bullet;
    } else {
      world = new Physics::World(&s.resources, &s.resources.GetTyresCatalogCollection(), 0);
    }
    world->SetFixedTimeStep(kStep);
  }
  ~WorldHolder() {
    if (rigid) {
      MemDelete(world);
    } else {
      delete world;
    }
  }
  bool rigid;
  Physics::World* world = nullptr;
};

vehiclerig::BikeScenario::Timings g_timings[2];  // the last pass: plain, bullet
// The field at the end of the last pass: riders fallen, mean speed (m/s).
struct FieldState {
  int fallen = 0;
  double speed = 0.0;
} g_field[2];

double ModelTime(const vehiclerig::BikeScenario::Timings& t) { return t.preStep + t.forces + t.integration + t.postStep; }

// One pass: a fresh world and field, 10 s simulated; each iteration is one step of the 22 bikes.
void Pass(benchmark::State& state, bool rigidBodies, bool worldOnly) {
  Setup& s = TheSetup();
  WorldHolder holder(rigidBodies);
  {
    vehiclerig::BikeScenario field(CObjectId("MX250"), s.tuning, s.front, s.rear, holder.world, s.ground.get(), kBikes);
    vehiclerig::BikeScenario::Timings total;
    for (auto _ : state) {
      vehiclerig::BikeScenario::Timings step;
      field.Step(&step);
      state.SetIterationTime(worldOnly ? step.world : ModelTime(step));
      total.preStep += step.preStep;
      total.forces += step.forces;
      total.integration += step.integration;
      total.postStep += step.postStep;
      total.world += step.world;
    }
    g_timings[rigidBodies ? 1 : 0] = total;
    FieldState& f = g_field[rigidBodies ? 1 : 0];
    f = FieldState{};
    for (int i = 0; i < field.GetCount(); ++i) {
      Physics::Vehicle& bike = field.GetBike(i);
      if (bike.IsRiderFallen()) ++f.fallen;
      f.speed += bike.m_fSpeed / field.GetCount();
    }
  }
}

void BM_ModelStep(benchmark::State& state) { Pass(state, state.range(0) != 0, false); }
void BM_BulletWorldStep(benchmark::State& state) { Pass(state, true, true); }

BENCHMARK(BM_ModelStep)->Arg(0)->Arg(1)->ArgName("bullet")->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletWorldStep)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PrintPhases(const char* label, const vehiclerig::BikeScenario::Timings& t) {
  const double us = 1e6 / kSteps;
  std::printf("%-12s per step (us): pre-step %.2f  forces %.2f  integration %.2f  post-step %.2f  model %.2f  world %.2f\n",
              label, t.preStep * us, t.forces * us, t.integration * us, t.postStep * us, ModelTime(t) * us, t.world * us);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TheSetup();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double plain = reporter.Time("BM_ModelStep/bullet:0/iterations:1200/manual_time");
  const double model = reporter.Time("BM_ModelStep/bullet:1/iterations:1200/manual_time");
  const double world = reporter.Time("BM_BulletWorldStep/iterations:1200/manual_time");
  std::printf("\n22 bikes, step 1/120 s, 10 s simulated (times per step are the fastest repetition's)\n");
  PrintPhases("plain", g_timings[0]);
  PrintPhases("bullet", g_timings[1]);
  for (int i = 0; i < 2; ++i) {
    std::printf("%-12s after 10 s: %d of %d riders fallen, mean speed %.1f m/s\n", i == 0 ? "plain" : "bullet",
                g_field[i].fallen, kBikes, g_field[i].speed);
  }
  for (int i = 0; i < 2; ++i) {
    const double t = i == 0 ? plain : model;  // microseconds
    if (t < 0.0) continue;
    std::printf("%-12s model per step %.1f us, per frame (2 steps) %.1f us, share of the 16.7 ms frame %.4f\n",
                i == 0 ? "plain" : "bullet", t, 2.0 * t, 2.0 * t * 1e-6 / kFrame);
  }
  if (world > 0.0) std::printf("bullet       raw world step for the 22 bodies %.1f us\n", world);
  reporter.PrintRatio("model / raw Bullet step (goal: a frame share under 0.1)",
                      "BM_ModelStep/bullet:1/iterations:1200/manual_time", "BM_BulletWorldStep/iterations:1200/manual_time");
  benchmark::Shutdown();
  return 0;
}

// Stepping the physics world on the sample track: N boxes and spheres (every fourth one kept moving)
// dropped along the centre line, one fixed step per iteration.
//   BM_WorldStep/N   the game's world: the terrain collides through the bodies' followers
//   BM_PlainStep/N   the library's plain dynamics world with the same bodies on a triangle-mesh
//                    shape of the same triangles, at the same rate
// Goal: the game's world costs at most 1.3 times the plain one for each N (22, 100, 400).
#include <btBulletDynamicsCommon.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "BenchRatio.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/bullet/BulletObject.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/ObjectProperties.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "tools/trackmake/TrackBuilder.h"

namespace {

// Built once and shared by both benchmarks. loaded turns true only when the text parsed and the
// terrain map accepted the bytes; a parse failure leaves starts empty, so test loaded before
// calling Start.
struct Track {
  Track() {
    std::ifstream in(ZEPH_SAMPLE_TRACK_SOURCE, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!trackmake::ParseTrack(text.str(), description, error)) return;
    trackmake::TrackBuilder builder(description);
    mesh = builder.BuildMesh();
    for (const auto& m : mesh.materials) CollisionLib::MaterialsCatalog::GetInstance()->AddMaterial(CObjectId(m.physicsName.c_str()));
    const std::vector<uint8_t> bytes = trackmake::WriteAdj(mesh, 5);
    loaded = map.LoadFromBuffer(bytes.data(), bytes.size(), false) == 0;
    const auto& c = builder.GetCentreLine();
    for (size_t i = 0; i < c.size(); i += 7) {
      // Takes the sample's index as its share of the track's length: with 700 samples, i = 350
      // asks for the height at half the length. The body then starts 2 m above that.
      starts.push_back({c[i].x, builder.SurfaceHeight(builder.GetLength() * float(i) / float(c.size())) + 2.0f, c[i].z});
    }
    // The same triangles for the library's own mesh: each vertex at the height of its triangle's plane.
    for (const auto& t : mesh.triangles) {
      for (uint32_t v : t.vertices) {
        const float x = mesh.vertices[2 * v], z = mesh.vertices[2 * v + 1];
        // Solves a*x + b*y + c*z + d = 0 for y: a = c = 0, b = 1, d = -3 gives y = 3. A plane with
        // b = 0 has no single height, so its points get 0.
        const float y = t.b != 0.0f ? -(t.a * x + t.c * z + t.d) / t.b : 0.0f;
        points.push_back(x);
        points.push_back(y);
        points.push_back(z);
        // Points are not shared, because a vertex's height depends on the triangle it is taken
        // from. Each index is therefore its own position: 0, 1, 2 and so on.
        indices.push_back(int(indices.size()));
      }
    }
  }
  trackmake::TrackDescription description;
  trackmake::AdjMesh mesh;
  CZL_AdjMap map;
  std::vector<KIV::GVector3> starts;
  // Bullet's mesh reads points and indices in place, so neither may change size while a shape made
  // from them is in use.
  std::vector<float> points;
  std::vector<int> indices;
  bool loaded = false;
};

Track& SampleTrack() {
  static Track track;
  return track;
}

KIV::GVector3 Start(const Track& track, int i) {
  KIV::GVector3 p = track.starts[size_t(i) % track.starts.size()];
  // With 10 places, body 23 goes to place 3 and is raised by 2 * 1.5 = 3 m. The bodies are 0.8 m
  // high, so stacked ones start 0.7 m apart.
  p.y += 1.5f * float(i / int(track.starts.size()));  // stacked when there are more bodies than places
  return p;
}

void BM_WorldStep(benchmark::State& state) {
  Track& track = SampleTrack();
  if (!track.loaded) return state.SkipWithError("the sample track did not build");
  const int n = int(state.range(0));
  // The library may call this function several times while it settles the iteration count, so each
  // call drops its bodies into a new world.
  Physics::BulletWorld* world = Physics::BulletWorld::Builder::Create(nullptr, 1000, 1000);
  world->SetTerrain(&track.map);
  Physics::BoxCollisionShapeProperties box;
  box.size = {0.8f, 0.8f, 0.8f};
  Physics::SphereCollisionShapeProperties sphere;
  sphere.radius = 0.4f;
  Physics::ObjectProperties boxes, spheres;
  boxes.mass = spheres.mass = 5.0f;
  boxes.shape = world->CreateCollisionShape(box, 0.0f);
  spheres.shape = world->CreateCollisionShape(sphere, 0.0f);
  std::vector<Physics::Object*> objects;
  for (int i = 0; i < n; ++i) {
    Physics::Object* o = world->CreateObject(i % 2 == 0 ? boxes : spheres, nullptr);
    o->SetTransform(Start(track, i), KIV::GQuaternion{0, 0, 0, 1});
    world->AddObject(*o, false);
    o->Activate();
    // Multiples of four are even, so the bodies kept moving are all boxes: 6 of 22, 25 of 100, 100
    // of 400. Without DISABLE_DEACTIVATION Bullet could put them to sleep once they settle, and
    // later steps would cost less.
    if (i % 4 == 0) {
      static_cast<Physics::BulletObject*>(o)->GetBody()->setActivationState(DISABLE_DEACTIVATION);
      o->SetLinearVelocity({2.0f, 0.0f, 1.0f});
    }
    objects.push_back(o);
  }
  // Only this loop is timed; building and clearing the world stay outside it.
  for (auto _ : state) world->StepFixed();
  for (Physics::Object* o : objects) {
    world->RemoveObject(*o);
    MemDelete(o);
  }
  MemDelete(world);
}

void BM_PlainStep(benchmark::State& state) {
  Track& track = SampleTrack();
  if (!track.loaded) return state.SkipWithError("the sample track did not build");
  const int n = int(state.range(0));
  // The world keeps pointers to these helpers, so they are declared before it and destroyed after
  // it.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Three indices make a triangle and three floats a point; the strides are in bytes.
  btTriangleIndexVertexArray triangles(int(track.indices.size() / 3), track.indices.data(), 3 * sizeof(int),
                                       int(track.points.size() / 3), track.points.data(), 3 * sizeof(float));
  btBvhTriangleMeshShape ground(&triangles, true, true);
  // Zero mass makes the ground a static body.
  btRigidBody terrain(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &ground));
  world.addRigidBody(&terrain);
  // Bullet takes half extents, so 0.4 matches the 0.8 box of BM_WorldStep.
  btBoxShape box(btVector3(0.4f, 0.4f, 0.4f));
  btSphereShape sphere(0.4f);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < n; ++i) {
    btCollisionShape* shape = i % 2 == 0 ? static_cast<btCollisionShape*>(&box) : &sphere;
    btVector3 inertia;
    // Bullet does not work out the inertia itself; left at zero, the body would not rotate.
    shape->calculateLocalInertia(5.0f, inertia);
    auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(5.0f, nullptr, shape, inertia));
    const KIV::GVector3 p = Start(track, i);
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(p.x, p.y, p.z));
    // Placed before it is added, so that its broadphase box is built at the start position.
    body->setWorldTransform(t);
    world.addRigidBody(body.get());
    if (i % 4 == 0) {
      body->setActivationState(DISABLE_DEACTIVATION);
      body->setLinearVelocity(btVector3(2.0f, 0.0f, 1.0f));
    }
    bodies.push_back(std::move(body));
  }
  // The time passed in equals the fixed step, so each iteration runs exactly one substep.
  for (auto _ : state) world.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
  // The world holds raw pointers and is destroyed after the bodies, so they must be taken out
  // first.
  for (auto& body : bodies) world.removeRigidBody(body.get());
  world.removeRigidBody(&terrain);
}

// These arguments become part of the run names, such as BM_WorldStep/22, which main uses to pair
// the results; change its list along with them.
BENCHMARK(BM_WorldStep)->Arg(22)->Arg(100)->Arg(400);
BENCHMARK(BM_PlainStep)->Arg(22)->Arg(100)->Arg(400);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* n : {"22", "100", "400"}) {
    const std::string label = std::string("world step / plain step, N = ") + n;
    reporter.PrintRatio(label.c_str(), std::string("BM_WorldStep/") + n, std::string("BM_PlainStep/") + n);
  }
  benchmark::Shutdown();
  return 0;
}

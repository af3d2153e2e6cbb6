// The game's particle-system behaviours on the engine's particle systems: terrain, local parent,
// constant size and stored positions, and the stand-in's deterministic step that runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "gclib/behaviours/ParticleSystemBehaviours.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "kiv/core/Object.h"
#include "kiv/render/Particle.h"
#include "kiv/render/ParticleBehaviour.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "physics/terrain/Terrain.h"

namespace {

using KIV::Particle::ParamList;
using KIV::Particle::ParticleBatch;

// A flat ground at height 2 inside |x| < 100, counting the followers it makes. As the track's
// follower does, a move towards a point off the ground stops at the border (and answers true).
class FlatGroundFollower : public CollisionLib::TerrainFollower {
 public:
  bool MoveTo(const KIV::GVector3& p) override {
    if (std::fabs(p.x) >= 100.0f) {
      m_position = KIV::GVector3{p.x > 0.0f ? 99.9f : -99.9f, 2.0f, p.z};
      return true;
    }
    m_position = KIV::GVector3{p.x, 2.0f, p.z};
    return false;
  }
  bool Locate(const KIV::GVector3& p) override { return !MoveTo(p); }
  void WriteState(NET::BitStream&) const override {}
  void ReadState(const NET::BitStream&) override {}
  void WriteCompressed(NET::BitStream&) const override {}
  void ReadCompressed(const NET::BitStream&) override {}
  CollisionLib::TerrainFollowerState& SaveState(CollisionLib::TerrainFollowerState& state) const override { return state; }
  void LoadState(const CollisionLib::TerrainFollowerState&) override {}
  void CopyFrom(const CollisionLib::TerrainFollower&) override {}
  bool IsOnTerrain() const override { return true; }
  void Reset() override {}
  void Initalize(const KIV::GVector3& p, int) override { m_position = p; }
  int GetTriangleIndex() const override { return 0; }
  void MoveTowardsTriangleCentre() override {}
};

class FlatGround : public CollisionLib::Terrain {
 public:
  FlatGround() : Terrain(CollisionLib::kAdjTerrainKind) {}
  CollisionLib::TerrainFollower* CreateFollower() override { return CreateFollowerAt(0.0f, 0.0f); }
  CollisionLib::TerrainFollower* CreateFollowerAt(float, float) override {
    ++made;
    return new FlatGroundFollower();
  }
  bool Reload() override { return true; }
  int made = 0;
};

class CameraOnTrack : public GameLib::ParticleRaceAccess {
 public:
  bool GetCameraPosition(KIV::GVector3& out) const override {
    out = camera;
    return true;
  }
  int FindNearestTrackTriangle(const KIV::GVector3& point, KIV::GVector3& seat) const override {
    seat = point;
    return 0;
  }
  KIV::GVector3 camera{0.0f, 0.0f, 0.0f};
};

// A batch over plain arrays: n particles, the given ages.
struct TestBatch {
  explicit TestBatch(std::initializer_list<float> ages) {
    for (float age : ages) {
      positions.insert(positions.end(), {0.0f, 0.0f, 0.0f, age});
      sizes.insert(sizes.end(), {1.0f, 1.0f});
      velocities.insert(velocities.end(), {0.0f, 0.0f, 0.0f});
      lifetimes.push_back(1.0f);
    }
  }
  ParticleBatch Get() {
    ParticleBatch b;
    b.positions = positions.data();
    b.sizes = sizes.data();
    b.velocities = velocities.data();
    b.lifetimes = lifetimes.data();
    b.count = static_cast<KIV::uint32>(lifetimes.size());
    return b;
  }
  float* At(int i) { return &positions[4 * static_cast<size_t>(i)]; }
  std::vector<float> positions, sizes, velocities, lifetimes;
};

TEST(TerrainParticles, NewParticlesLandOnTheGroundAndTheFollowerMovesOnlyWithTheCameraFarAcross) {
  FlatGround ground;
  CameraOnTrack race;
  GameLib::ParticleRaceAccess::Install(&race);
  auto* behaviour = KIV::NewObject<GameLib::TerrainParticlesBehaviour>();
  ASSERT_TRUE(behaviour->ReadParams(ParamList{{"m_Value", "0.25"}}));
  behaviour->SetTerrain(&ground);

  TestBatch batch({0.5f, 0.0f, 0.0f});
  batch.At(0)[1] = 7.0f;
  batch.At(2)[0] = 150.0f;  // off the ground
  ParticleBatch b = batch.Get();
  behaviour->Step(b);
  EXPECT_EQ(behaviour->GetRepositionCount(), 1);
  EXPECT_FLOAT_EQ(batch.At(0)[1], 7.0f) << "an older particle is never moved";
  EXPECT_FLOAT_EQ(batch.At(1)[1], 2.25f);
  EXPECT_FLOAT_EQ(batch.At(2)[1], GameLib::TerrainParticlesBehaviour::kBelowTrack);
  EXPECT_FLOAT_EQ(batch.At(2)[0], 150.0f) << "x and z stay";

  struct Move {
    KIV::GVector3 camera;
    int repositions;
  } moves[] = {{{2.9f, 0.0f, 0.0f}, 1}, {{6.0f, 0.0f, 0.0f}, 2}, {{6.0f, 50.0f, 0.0f}, 2}, {{6.0f, 50.0f, 3.1f}, 3}};
  for (const Move& move : moves) {
    race.camera = move.camera;
    ParticleBatch again = batch.Get();
    behaviour->Step(again);
    EXPECT_EQ(behaviour->GetRepositionCount(), move.repositions) << move.camera.x << "," << move.camera.y << "," << move.camera.z;
  }
  EXPECT_EQ(ground.made, 1) << "one follower, re-seated";

  // A batch ending in an older particle is untouched.
  TestBatch old({0.0f, 0.3f});
  old.At(0)[1] = 9.0f;
  ParticleBatch o = old.Get();
  behaviour->Step(o);
  EXPECT_FLOAT_EQ(old.At(0)[1], 9.0f);

  // A new terrain drops the follower; none leaves particles where they were.
  FlatGround other;
  behaviour->SetTerrain(&other);
  EXPECT_FALSE(behaviour->HasFollower());
  behaviour->SetTerrain(nullptr);
  TestBatch none({0.0f});
  none.At(0)[1] = 4.0f;
  ParticleBatch n = none.Get();
  behaviour->Step(n);
  EXPECT_FLOAT_EQ(none.At(0)[1], 4.0f);
  behaviour->Release();
  GameLib::ParticleRaceAccess::Install(nullptr);
}

TEST(LocalParticles, OldParticlesMoveWithTheParentNewOnesLeaveItsLocalSpace) {
  auto* parent = KIV::NewObject<KIV::CObject3d>("RearWheel");
  auto* behaviour = KIV::NewObject<GameLib::LocalParticlesBehaviour>();
  behaviour->SetParent(parent);
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
  parent->SetLocalMatrix(m);
  TestBatch first({0.0f});
  ParticleBatch f = first.Get();
  behaviour->Step(f);  // previous matrix now at x = 5

  m[12] = 6.0f;  // the parent moves by (1, 0, 0)
  // And turns a quarter about y: new particles' velocities follow the parent's axes.
  const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 6, 0, 0, 1};
  parent->SetLocalMatrix(turned);
  TestBatch batch({0.4f, 0.0f});
  batch.At(0)[0] = 10.0f;
  batch.At(1)[0] = 0.5f;
  batch.At(1)[1] = 1.0f;
  batch.velocities = {1, 0, 0, 1, 0, 0};
  ParticleBatch b = batch.Get();
  behaviour->Step(b);
  EXPECT_FLOAT_EQ(batch.At(0)[0], 11.0f);
  EXPECT_FLOAT_EQ(batch.velocities[0], 1.0f) << "an old particle keeps its velocity";
  EXPECT_FLOAT_EQ(batch.At(1)[0], 6.5f);
  EXPECT_FLOAT_EQ(batch.At(1)[1], 1.0f);
  EXPECT_FLOAT_EQ(batch.velocities[5], -1.0f) << "a new one's velocity turns with the parent";

  ParamList list;
  EXPECT_FALSE(behaviour->ReadParams(list));
  EXPECT_TRUE(behaviour->ReadParams(ParamList{{"szParentName", "  RearWheel extra"}}));
  EXPECT_STREQ(behaviour->GetParentName(), "RearWheel");
  EXPECT_TRUE(behaviour->ReadParams(ParamList{{"szParentName", std::string(400, 'n')}}));
  EXPECT_EQ(std::strlen(behaviour->GetParentName()), 255u);
  behaviour->WriteParams(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, "szParentName");
  behaviour->Release();
  parent->Release();
}

// Eight emitters of one system, each following its own node: whatever order their batches come in
// (in turn, reversed, some left out) and after some are forgotten, each batch moves with its own node
// by that node's own move since its last step; a forgotten emitter's particles stay.
TEST(LocalParticles, EachEmittersBatchFollowsItsOwnNodeInAnyOrder) {
  constexpr int kEmitters = 8;
  auto* behaviour = KIV::NewObject<GameLib::LocalParticlesBehaviour>();
  KIV::Particle::Emitter* emitters[kEmitters];
  KIV::CObject3d* nodes[kEmitters];
  float at[kEmitters];  // each node's x
  const auto place = [&](int e, float x) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
    nodes[e]->SetLocalMatrix(m);
    at[e] = x;
  };
  for (int e = 0; e < kEmitters; ++e) {
    emitters[e] = KIV::NewObject<KIV::Particle::Emitter>("E");
    nodes[e] = KIV::NewObject<KIV::CObject3d>("Node");
    place(e, 10.0f * static_cast<float>(e));
    behaviour->SetParent(emitters[e], nodes[e]);
  }
  // First steps in turn: a new particle leaves its node's place.
  float x[kEmitters];
  for (int e = 0; e < kEmitters; ++e) {
    TestBatch batch({0.0f});
    ParticleBatch b = batch.Get();
    b.emitter = emitters[e];
    behaviour->Step(b);
    EXPECT_EQ(batch.At(0)[0], at[e]) << "emitter " << e;
    x[e] = batch.At(0)[0];
  }
  bool forgotten[kEmitters] = {};
  // Steps an emitter's particle on from its last place; moved by the node's move since this emitter's
  // last step (several moves when it was left out), left where it was once forgotten.
  const auto stepOn = [&](int e) {
    TestBatch batch({0.5f});
    batch.At(0)[0] = x[e];
    ParticleBatch b = batch.Get();
    b.emitter = emitters[e];
    behaviour->Step(b);
    EXPECT_EQ(batch.At(0)[0], forgotten[e] ? x[e] : at[e]) << "emitter " << e;
    x[e] = batch.At(0)[0];
  };
  const std::vector<int> orders[] = {{7, 6, 5, 4, 3, 2, 1, 0}, {1, 5, 6, 2, 0}, {3, 4, 7, 0, 1, 2, 5, 6}};
  for (size_t round = 0; round < 3; ++round) {
    if (round == 2) {
      for (const int e : {0, 4, 5}) {
        behaviour->ForgetEmitter(emitters[e]);
        forgotten[e] = true;
      }
    }
    for (int e = 0; e < kEmitters; ++e) place(e, at[e] + static_cast<float>(e + 1));
    for (const int e : orders[round]) {
      SCOPED_TRACE(testing::Message() << "round " << round);
      stepOn(e);
    }
  }
  // An emitter given back with no node goes from the middle of the follows (1, 2, 3, 6, 7); stepping
  // emitter 2, now in the middle too, starts the lookups below after it, so they wrap round. Each
  // emitter still names its own node; a forgotten one, and the one given back, follow the system's
  // parent (none here, then the one set).
  behaviour->SetParent(emitters[6], nullptr);
  forgotten[6] = true;
  stepOn(2);
  auto* systemParent = KIV::NewObject<KIV::CObject3d>("SystemParent");
  for (KIV::CObject3d* fallback : {static_cast<KIV::CObject3d*>(nullptr), systemParent}) {
    behaviour->SetParent(fallback);
    for (const int e : {7, 0, 3, 6, 1, 5, 2, 4}) {
      EXPECT_EQ(behaviour->GetParent(emitters[e]), forgotten[e] ? fallback : nodes[e]) << "emitter " << e;
    }
  }
  behaviour->SetParent(nullptr);
  systemParent->Release();
  for (int e = 0; e < kEmitters; ++e) {
    emitters[e]->Release();
    nodes[e]->Release();
  }
  behaviour->Release();
}

// A copy takes the system's node and its last place but no follow of the source's emitters, which
// its own system never holds; its own emitters get theirs as they come, each from its own steps.
TEST(LocalParticles, ACopyFollowsOnlyItsOwnEmitters) {
  auto* original = KIV::NewObject<GameLib::LocalParticlesBehaviour>();
  auto* copy = KIV::NewObject<GameLib::LocalParticlesBehaviour>();
  auto* sourceEmitter = KIV::NewObject<KIV::Particle::Emitter>("Source");
  auto* own = KIV::NewObject<KIV::Particle::Emitter>("Own");
  auto* named = KIV::NewObject<KIV::Particle::Emitter>("Named");
  auto* systemNode = KIV::NewObject<KIV::CObject3d>("System");
  auto* node = KIV::NewObject<KIV::CObject3d>("Node");
  const auto place = [](KIV::CObject3d* object, float x) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
    object->SetLocalMatrix(m);
  };
  const auto stepOld = [](GameLib::LocalParticlesBehaviour* behaviour, KIV::Particle::Emitter* emitter) {
    TestBatch old({0.5f});
    ParticleBatch b = old.Get();
    b.emitter = emitter;
    behaviour->Step(b);
    return old.At(0)[0];
  };
  place(systemNode, 10.0f);
  place(node, 20.0f);
  original->SetParent(systemNode);
  original->SetParent(sourceEmitter, node);
  stepOld(original, nullptr);        // the system's node last at x 10
  stepOld(original, sourceEmitter);  // the emitter's own node last at x 20
  ASSERT_TRUE(original->Copy(copy));
  EXPECT_EQ(copy->GetParent(), systemNode);
  EXPECT_EQ(copy->GetParent(sourceEmitter), systemNode) << "no follow of the source's emitter";
  EXPECT_EQ(original->GetParent(sourceEmitter), node);

  // An emitter of the copy's own follows the system's node from the place the copy took, then
  // from its own last step.
  place(systemNode, 13.0f);
  EXPECT_EQ(stepOld(copy, own), 3.0f);
  place(systemNode, 15.0f);
  EXPECT_EQ(stepOld(copy, own), 2.0f) << "from its own last step";
  copy->SetParent(named, node);
  EXPECT_EQ(copy->GetParent(named), node);
  EXPECT_EQ(copy->GetParent(own), systemNode);
  EXPECT_EQ(original->GetParent(own), systemNode) << "the original is left as it was";
  EXPECT_EQ(original->GetParent(named), systemNode);
  for (KIV::CObject3d* object : {systemNode, node}) object->Release();
  for (KIV::Particle::Emitter* emitter : {sourceEmitter, own, named}) emitter->Release();
  copy->Release();
  original->Release();
}

// A behaviour held beyond its system forgets the system's emitters with it: an emitter that outlives
// both and joins another system with the behaviour follows that system's node, not the old follow.
TEST(LocalParticles, AFreedSystemsEmittersAreForgottenByABehaviourItDidNotFree) {
  auto* behaviour = KIV::NewObject<GameLib::LocalParticlesBehaviour>();
  auto* emitter = KIV::NewObject<KIV::Particle::Emitter>("E");
  auto* node = KIV::NewObject<KIV::CObject3d>("Node");
  KIV::Particle::SystemDescriptor descriptor;
  auto* first = KIV::NewObject<KIV::Particle::CParticleSystem>(descriptor, 10u);
  ASSERT_TRUE(first->AddBehaviour(behaviour));
  ASSERT_TRUE(first->AddEmitter(emitter));
  behaviour->SetParent(emitter, node);
  ASSERT_EQ(behaviour->GetParent(emitter), node);
  first->Release();
  auto* second = KIV::NewObject<KIV::Particle::CParticleSystem>(descriptor, 10u);
  ASSERT_TRUE(second->AddBehaviour(behaviour));
  ASSERT_TRUE(second->AddEmitter(emitter));
  EXPECT_EQ(behaviour->GetParent(emitter), nullptr) << "the follow went with the first system";
  second->Release();
  node->Release();
  emitter->Release();
  behaviour->Release();
}

TEST(ConstSizeParticles, SizeFollowsLifeAndShrinksNearTheReference) {
  auto* reference = KIV::NewObject<KIV::CObject3d>("Camera");
  auto* behaviour = KIV::NewObject<GameLib::ConstSizeParticlesBehaviour>();
  ASSERT_TRUE(behaviour->ReadParams(ParamList{{"StartSize", "1,2"}, {"EndSize", "3,6"}}));
  behaviour->SetReference(reference);
  TestBatch batch({0.5f, 0.5f});
  batch.At(0)[0] = 0.5f;  // half a unit from the reference
  batch.At(1)[0] = 2.0f;
  ParticleBatch b = batch.Get();
  behaviour->Step(b);
  EXPECT_FLOAT_EQ(batch.sizes[0], 1.0f);
  EXPECT_FLOAT_EQ(batch.sizes[1], 2.0f);
  EXPECT_FLOAT_EQ(batch.sizes[2], 2.0f);
  EXPECT_FLOAT_EQ(batch.sizes[3], 4.0f);

  ParamList written;
  auto* sized = KIV::NewObject<GameLib::ConstSizeParticlesBehaviour>();
  ASSERT_TRUE(sized->ReadParams(ParamList{{"StartSize", "1,2.5"}, {"EndSize", "0,0"}}));
  sized->WriteParams(written);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], (std::pair<std::string, std::string>{"StartSize", "1,2.5"}));
  // "StartSize" without "EndSize": false, the start kept, the end unchanged.
  EXPECT_FALSE(sized->ReadParams(ParamList{{"StartSize", "4,5"}}));
  EXPECT_FLOAT_EQ(sized->GetParams()->m_StartSize[0], 4.0f);
  EXPECT_FLOAT_EQ(sized->GetParams()->m_EndSize[0], 0.0f);
  for (const char* bad : {"4", "a,b", "nan,1", ""}) EXPECT_FALSE(sized->ReadParams(ParamList{{"StartSize", bad}, {"EndSize", "1,1"}})) << bad;
  EXPECT_TRUE(sized->Copy(behaviour));
  EXPECT_FLOAT_EQ(behaviour->GetParams()->m_StartSize[0], 4.0f);
  auto* terrain = KIV::NewObject<GameLib::TerrainParticlesBehaviour>();
  EXPECT_FALSE(sized->Copy(terrain)) << "another class";
  EXPECT_FALSE(terrain->ReadParams(ParamList{{"m_Value", "x"}}));
  terrain->Release();
  sized->Release();
  behaviour->Release();
  reference->Release();
}

// The same bits, or both not a number.
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Values that test a float formula's edges: zeros of both signs, a denormal, the smallest normal,
// values about 1, the infinities and no number.
const float kEdgeValues[] = {0.0f, -0.0f, 1e-40f, 1.17549435e-38f, 0.25f, -0.75f, 0.99999994f, 1.0f, 1.0000001f,
                             3.5f, -12.0f, 1e30f, std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::nanf("")};
constexpr size_t kEdgeCount = sizeof kEdgeValues / sizeof kEdgeValues[0];

// A batch of `count` particles whose every field walks the edge values with its own stride, so each
// particle (and each of four lanes) meets another mix of them.
TestBatch EdgeBatch(size_t count, size_t seed) {
  TestBatch batch(std::initializer_list<float>{});
  for (size_t i = 0; i < count; ++i) {
    const auto at = [&](size_t field) { return kEdgeValues[(seed + i * (2 * field + 1) + field) % kEdgeCount]; };
    batch.positions.insert(batch.positions.end(), {at(0), at(1), at(2), at(3)});
    batch.sizes.insert(batch.sizes.end(), {at(4), at(5)});
    batch.velocities.insert(batch.velocities.end(), {at(6), at(7), at(8)});
    batch.lifetimes.push_back(at(9));
  }
  return batch;
}

// Every count from none to a few fours and the remainders, with and without the reference, near and
// far particles and broken lives: each size has the bits of the plain per-particle formula.
TEST(ConstSizeParticles, EverySizeIsThatOfThePerParticleFormula) {
  auto* reference = KIV::NewObject<KIV::CObject3d>("Camera");
  const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, -0.75f, 1.0f, 1};
  reference->SetLocalMatrix(at);
  const float start[2] = {0.5f, 2.0f}, end[2] = {-3.0f, 7.5f};
  for (const bool referenced : {false, true}) {
    auto* behaviour = KIV::NewObject<GameLib::ConstSizeParticlesBehaviour>();
    ASSERT_TRUE(behaviour->ReadParams(ParamList{{"StartSize", "0.5,2"}, {"EndSize", "-3,7.5"}}));
    if (referenced) behaviour->SetReference(reference);
    for (size_t count = 0; count <= 13; ++count) {
      for (size_t seed = 0; seed < kEdgeCount; ++seed) {
        TestBatch batch = EdgeBatch(count, seed);
        ParticleBatch b = batch.Get();
        behaviour->Step(b);
        for (size_t i = 0; i < count; ++i) {
          const float* p = &batch.positions[4 * i];
          const float life = batch.lifetimes[i];
          const float t = life > 0.0f && std::isfinite(life) ? p[3] / life : 0.0f;
          float f = 1.0f;
          if (referenced) {
            const float dx = p[0] - 0.25f, dy = p[1] - -0.75f, dz = p[2] - 1.0f;
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (distance < 1.0f) f = distance;
          }
          for (int a = 0; a < 2; ++a) {
            const float expected = (start[a] + (end[a] - start[a]) * t) * f;
            ASSERT_TRUE(SameFloat(batch.sizes[2 * i + static_cast<size_t>(a)], expected))
                << (referenced ? "with" : "without") << " the reference, " << count << " particles, seed " << seed
                << ", particle " << i << ", axis " << a << ": " << batch.sizes[2 * i + static_cast<size_t>(a)]
                << " for " << expected;
          }
        }
      }
    }
    behaviour->Release();
  }
  reference->Release();
}

// Old and new particles (ages about the smallest normal, no number), velocities with signed zeros
// and infinities, a parent turned with zero and negative axes that moves between two steps: every
// position and velocity has the bits of the per-particle blend by the particle's age, and every age
// keeps its bits.
TEST(LocalParticles, EveryParticleMovesAsThePerParticleBlendMovesIt) {
  auto* parent = KIV::NewObject<KIV::CObject3d>("Chassis");
  auto* behaviour = KIV::NewObject<GameLib::LocalParticlesBehaviour>();
  behaviour->SetParent(parent);
  const float first[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.0f, 2.0f, 1e-40f, 1};
  const float second[16] = {0, -0.0f, -1, 0, 0.5f, 0.75f, -0.0f, 0, 1, 0, 0, 0, 0.0f, 2.5f, -4.0f, 1};
  // No number and infinities in the fourth column, which no blend takes, and an infinite move.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float third[16] = {-0.0f, 1, 0, nan, 0, 0, -1, inf, 1e-40f, 0, 0, -inf, inf, -0.0f, 3.0f, nan};
  float previous[3] = {0.0f, 0.0f, 0.0f};  // the identity's translation
  for (const float* world : {first, second, third}) {
    parent->SetLocalMatrix(world);
    float m[16];
    parent->ComputeWorldMatrix(m);
    for (size_t count : {size_t{1}, size_t{7}, kEdgeCount}) {
      // A batch moves by the parent's move since the last batch: the first of a step by the whole
      // move, the others by none.
      const float d[3] = {m[12] - previous[0], m[13] - previous[1], m[14] - previous[2]};
      TestBatch batch = EdgeBatch(count, count);
      const TestBatch before = batch;
      ParticleBatch b = batch.Get();
      behaviour->Step(b);
      for (size_t i = 0; i < count; ++i) {
        const float* p = &before.positions[4 * i];
        const float* in = &before.velocities[3 * i];
        const float h = p[3] >= 1.1754943508222875e-38f ? 1.0f : 0.0f;
        for (size_t a = 0; a < 3; ++a) {
          const float expected = p[a] + (h * d[a] + (1.0f - h) * m[12 + a]);
          ASSERT_TRUE(SameFloat(batch.positions[4 * i + a], expected)) << count << " particles, particle " << i << ", axis " << a;
        }
        ASSERT_EQ(std::memcmp(&batch.positions[4 * i + 3], &p[3], sizeof(float)), 0) << "the age stays, particle " << i;
        for (size_t c = 0; c < 3; ++c) {
          float sum = 0.0f;
          for (size_t r = 0; r < 3; ++r) sum += in[r] * (h * (r == c ? 1.0f : 0.0f) + (1.0f - h) * m[4 * r + c]);
          ASSERT_TRUE(SameFloat(batch.velocities[3 * i + c], sum)) << count << " particles, particle " << i << ", velocity " << c;
        }
      }
      for (size_t a = 0; a < 3; ++a) previous[a] = m[12 + a];
    }
  }
  behaviour->Release();
  parent->Release();
}

TEST(PositionParticles, NewParticlesTakeTheStoredPositionsInTurnAndLiveOnesFollowTheEmitter) {
  auto* behaviour = KIV::NewObject<GameLib::PositionParticlesBehaviour>();
  for (int i = 0; i < 3; ++i) behaviour->AddPosition(static_cast<float>(i), 0.0f, 0.0f);
  TestBatch batch({0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  batch.sizes.assign(10, 0.0f);
  ParticleBatch b = batch.Get();
  behaviour->Step(b);
  const float expected[] = {0, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(batch.At(i)[0], expected[i]) << i;
  EXPECT_EQ(behaviour->GetNextSpawnIndex(), 2u);

  // The emitter moves by (0, 0, 4): a live particle goes with it, a new one starts from position 2.
  KIV::GMatrix moved = KIV::GMatrix::IDENTITY;
  moved.m[3][2] = 4.0f;
  behaviour->SetEmitterMatrix(moved);
  TestBatch next({0.5f, 0.0f});
  next.sizes = {0, 0, 2, 2};
  ParticleBatch n = next.Get();
  behaviour->Step(n);
  EXPECT_FLOAT_EQ(next.At(0)[2], 4.0f);
  EXPECT_FLOAT_EQ(next.At(1)[0], 0.0f + 1.0f) << "position 0 (the index wrapped) plus half the width";
  EXPECT_FLOAT_EQ(next.At(1)[1], 1.0f);
  EXPECT_FLOAT_EQ(next.At(1)[2], 4.0f);

  auto* copy = KIV::NewObject<GameLib::PositionParticlesBehaviour>();
  EXPECT_TRUE(behaviour->Instance(copy));
  EXPECT_EQ(copy->GetPositionCount(), 3);
  // A singular emitter matrix: nothing becomes NaN.
  KIV::GMatrix flat = KIV::GMatrix::IDENTITY;
  flat.m[1][1] = 0.0f;
  copy->SetEmitterMatrix(flat);
  TestBatch twice({0.0f});
  ParticleBatch t1 = twice.Get();
  copy->Step(t1);
  twice.At(0)[3] = 0.5f;
  ParticleBatch t2 = twice.Get();
  copy->Step(t2);
  for (int a = 0; a < 3; ++a) EXPECT_TRUE(std::isfinite(twice.At(0)[a]));
  copy->Release();
  behaviour->Release();
}

// Each behaviour's parameters are one reflected record: its class bears the behaviour's name under
// the engine's record class, its identifier is the hash of the record's full name, its properties
// reach the values the parameter texts set, and a copy keeps them. The position behaviour has none.
TEST(ParticleParameterRecords, EachBehavioursRecordIsReflectedUnderItsNameAndCopiesItsValues) {
  struct Case {
    KIV::uint32 classId;
    ParamList params;
    const char* recordName;
    const char* className;
    const char* property;
    float expected;  // the property's first float (the parent name's first letter for the text)
  };
  const Case cases[] = {
      {GameLib::TerrainParticlesBehaviour::kClassId, {{"m_Value", "0.3"}}, "TerrainParticlesBehaviour::YOffset",
       "TerrainParticlesBehaviour", "m_Value", 0.3f},
      {GameLib::LocalParticlesBehaviour::kClassId, {{"szParentName", "Chassis"}}, "GameLib::LocalParticlesBehaviour::ParentName",
       "LocalParticlesBehaviour", "szParentName", static_cast<float>('C')},
      {GameLib::ConstSizeParticlesBehaviour::kClassId, {{"StartSize", "0.2,0.4"}, {"EndSize", "0.8,1.6"}},
       "GameLib::ConstSizeParticlesBehaviour::Size", "ConstSizeParticlesBehaviour", "m_EndSize", 0.8f},
  };
  GameLib::RegisterParticleSystemBehaviours();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    KIV::Particle::IBehaviour* behaviour = KIV::Particle::BehaviourFactory::Create(c.classId);
    ASSERT_NE(behaviour, nullptr);
    ASSERT_TRUE(behaviour->ReadParams(c.params));
    KIV::Particle::BaseMetadata* record = behaviour->GetParams();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetId(), KIV::Hash64(c.recordName));
    const KIV::Metadata::Class* cls = c.classId == GameLib::TerrainParticlesBehaviour::kClassId
                                          ? GameLib::TerrainParticlesBehaviour::YOffset::GetMetadata()
                                      : c.classId == GameLib::LocalParticlesBehaviour::kClassId
                                          ? GameLib::LocalParticlesBehaviour::ParentName::GetMetadata()
                                          : GameLib::ConstSizeParticlesBehaviour::Size::GetMetadata();
    EXPECT_STREQ(cls->GetName(), c.className);
    EXPECT_EQ(cls->GetParent(), KIV::Particle::BaseMetadata::GetMetadata());
    const KIV::Metadata::Property* property = cls->GetProperty(c.property);
    ASSERT_NE(property, nullptr);
    KIV::Particle::BaseMetadata* copy = record->Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), record->GetId());
    for (const KIV::Particle::BaseMetadata* r : {record, copy}) {
      const void* value = property->GetDataPtr(r, 0);
      const float first = c.classId == GameLib::LocalParticlesBehaviour::kClassId
                              ? static_cast<float>(*static_cast<const char*>(value))
                              : *static_cast<const float*>(value);
      EXPECT_FLOAT_EQ(first, c.expected) << (r == copy ? "the copy" : "the record");
    }
    MemDelete(copy);
    behaviour->Release();
  }
  auto* position = KIV::NewObject<GameLib::PositionParticlesBehaviour>();
  EXPECT_EQ(static_cast<KIV::Particle::IBehaviour*>(position)->GetParams(), nullptr);
  position->Release();
}

// The stand-in's step: emitters emit rate x step (fraction carried), particles age, move and go, and
// the system's behaviours see each emitter's batch with new particles last at age 0.
TEST(ParticleStep, EmittersEmitTheirRateCarryTheFractionAndRunTheSystemsBehaviours) {
  const std::string text =
      "<ParticleFile><System Name=\"Dust\" MaxParticles=\"50\" Life=\"0.45\">"
      "<Behaviour Class=\"TerrainParticlesBehaviour\"><Param Key=\"m_Value\" Value=\"0.5\"/></Behaviour>"
      "<Behaviour Class=\"0x9F71A81A\"><Param Key=\"StartSize\" Value=\"1,1\"/><Param Key=\"EndSize\" Value=\"3,3\"/></Behaviour>"
      "</System>"
      "<Emitter Name=\"RearDust\" System=\"Dust\" EmitRate=\"45\" Spread=\"3\" Velocity=\"0,0,2\" RatioProperty=\"1\"/>"
      "<Emitter Name=\"Idle\" System=\"Dust\" EmitRate=\"0\"/></ParticleFile>";
  KIV::Particle::XMLDescriptor descriptor;
  ASSERT_TRUE(KIV::Particle::Factory::ParseXmlText(text.data(), text.size(), descriptor));
  KIV::CWorld* world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
  ASSERT_TRUE(KIV::Particle::Factory::ImportFromDescriptor(descriptor, world, KIV::Particle::CreationParam{}));
  auto* system = dynamic_cast<KIV::Particle::CParticleSystem*>(world->GetObjects().GetAt(0));
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->GetClassID(), 0xD49FD7C1u);
  ASSERT_EQ(system->GetNumEmitters(), 2);
  ASSERT_EQ(system->GetNumBehaviours(), 2);
  auto* terrain = static_cast<GameLib::TerrainParticlesBehaviour*>(system->GetBehaviour(GameLib::TerrainParticlesBehaviour::kClassId));
  ASSERT_NE(terrain, nullptr);
  EXPECT_FLOAT_EQ(terrain->GetParams()->m_Value, 0.5f);
  FlatGround ground;
  terrain->SetTerrain(&ground);

  KIV::Particle::Emitter* dust = system->GetEmitter(0);
  EXPECT_EQ(dust->GetRatioHandle(), KIV::Particle::Emitter::kRatioHandle);
  EXPECT_EQ(dust->GetSpeedHandle(), KIV::Particle::Emitter::kNoHandle);
  EXPECT_FALSE(dust->SetValue(dust->GetSpeedHandle(), 1.0f));
  EXPECT_FLOAT_EQ(dust->GetParameter().spread, 3.0f);
  float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 9, 0, 1};
  dust->SetLocalMatrix(at);
  const float step = 0.1f;
  system->Step(nullptr, 0.0f, step, 1.0f);  // 4.5 particles: 4, half carried
  EXPECT_EQ(dust->GetParticleCount(), 4u);
  system->Step(nullptr, 0.1f, step, 1.0f);  // 4.5 + 0.5: 5 more
  EXPECT_EQ(dust->GetParticleCount(), 9u);
  const std::vector<float>& p = dust->GetParticlePositions();
  EXPECT_FLOAT_EQ(p[0], 3.0f);
  EXPECT_FLOAT_EQ(p[1], 2.5f) << "on the ground plus the offset";
  EXPECT_NEAR(p[2], 0.2f, 1e-5f) << "moved by its velocity";
  EXPECT_NEAR(p[3], 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(p.back(), 0.0f) << "the newest last, age 0";
  for (int i = 0; i < 5; ++i) system->Step(nullptr, 0.0f, step, 1.0f);
  EXPECT_EQ(dust->GetParticleCount(), 22u) << "life 0.45: the two oldest steps went";
  EXPECT_EQ(system->GetEmitter(1)->GetParticleCount(), 0u);
  EXPECT_EQ(system->GetParticleCount(), 22u);
  dust->SetEmissionRate(0.0f, 0.0f);
  for (int i = 0; i < 6; ++i) system->Step(nullptr, 0.0f, step, 1.0f);
  EXPECT_EQ(system->GetParticleCount(), 0u);
  terrain->SetTerrain(nullptr);
  world->Release();

  // A behaviour class nobody registered refuses the file.
  const std::string unknown = "<ParticleFile><System Name=\"A\"><Behaviour Class=\"NoSuchBehaviour\"/></System></ParticleFile>";
  EXPECT_FALSE(KIV::Particle::Factory::ParseXmlText(unknown.data(), unknown.size(), descriptor));
  for (const char* bad : {"Velocity=\"1,2\"", "Size=\"-1,1\"", "Spread=\"x\"", "RatioProperty=\"yes\""}) {
    const std::string e = std::string("<ParticleFile><System Name=\"A\"/><Emitter Name=\"E\" System=\"A\" ") + bad + "/></ParticleFile>";
    EXPECT_FALSE(KIV::Particle::Factory::ParseXmlText(e.data(), e.size(), descriptor)) << bad;
  }
}

}  // namespace

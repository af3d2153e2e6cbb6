// Collision particles: which collisions fire which emitters, how strongly, where and for how long.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gclib/behaviours/CollisionParticlesBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/core/Hash.h"
#include "kiv/core/Object.h"
#include "physics/world/Object.h"
#include "kiv/core/Singleton.h"
#include "kiv/render/Particle.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/terrain/MaterialsCatalog.h"

namespace {

using GCLib::CollisionParticlesBehaviour;

// Each test builds a behaviour with Make, reports invented hits to its observer with Hit, steps it
// with Update, then reads back emission rates, remaining counts and emitter positions. The two
// materials carry separate bits (4 & 8 is 0), so a hit on one cannot match an emitter meant for
// the other. GoogleTest constructs a new fixture for each test, so a changed input matrix or
// emitter rate does not carry over.
class CollisionParticlesTest : public ::testing::Test {
 protected:
  // The catalog is a singleton shared by the whole process. Destroying it before the first use
  // means the materials and their bits come from this SetUp alone.
  void SetUp() override {
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CollisionLib::MaterialsCatalog& catalog = *CollisionLib::MaterialsCatalog::GetInstance();
    wood = catalog.AddMaterial(CObjectId("WOOD"));
    wood->bit = 4;
    metal = catalog.AddMaterial(CObjectId("METAL"));
    metal->bit = 8;
    component.reset(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, GCLib::BehaviourInputVehicle::kClassId));
    sparks = KIV::NewObject<KIV::Particle::Emitter>("Sparks");
    sparks->SetParameter(KIV::Particle::EmitterParam{100.0f, 10.0f});
    // The expectations below measure against this rate of 100 with its spread of 10; a hit scales
    // both by the same share.
    sparks->SetEmissionRate(100.0f, 10.0f);
    splinters = KIV::NewObject<KIV::Particle::Emitter>("Splinters");
    splinters->SetParameter(KIV::Particle::EmitterParam{50.0f, 0.0f});
    item.AddObject(sparks, "Sparks", nullptr, 0);
    item.AddObject(splinters, "Splinters", nullptr, 0);
  }
  // The behaviour goes before the component it was attached to, and the fixture gives up its own
  // references to the emitters only after both are gone.
  void TearDown() override {
    behaviour.reset();
    component.reset();
    sparks->Release();
    splinters->Release();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  }
  // A behaviour with (emitter name, parameter text) pairs, attached.
  void Make(std::initializer_list<std::pair<const char*, const char*>> parameters) {
    // Parameters and item are handed over before Attach, because Attach is where the names are
    // matched to emitters and materials. A failed ASSERT here leaves only this helper, not the
    // test that called it.
    behaviour = std::make_unique<CollisionParticlesBehaviour>();
    for (const auto& p : parameters) behaviour->AddParameter(KIV::Hash64(p.first), p.second);
    behaviour->AddGraphicItem(&item);
    ASSERT_TRUE(behaviour->Attach(component.get()));
  }
  Physics::CollisionInfo Hit(float speed, const CollisionLib::Material* material, float strength) {
    Physics::CollisionInfo hit;
    hit.contactPoint = {1.0f, 2.0f, 3.0f};
    hit.contactVelocity = {speed, 0.0f, 0.0f};
    // The normal is at right angles to the velocity, so these hits slide along the surface at the
    // full given speed.
    hit.contactNormal = {0.0f, 1.0f, 0.0f};
    hit.impulse = strength;
    hit.contactMaterial = *material;
    return hit;
  }

  CollisionLib::Material* wood = nullptr;
  CollisionLib::Material* metal = nullptr;
  std::unique_ptr<GCLib::GraphicComponentInterface> component;
  GCLib::GraphicItem item;
  KIV::Particle::Emitter* sparks = nullptr;
  KIV::Particle::Emitter* splinters = nullptr;
  std::unique_ptr<CollisionParticlesBehaviour> behaviour;
  GCLib::BehaviourInputVehicle input{1};
};

TEST_F(CollisionParticlesTest, ParametersNameEmitterMaterialModeOffsetAndDuration) {
  struct Case {
    const char* text;
    bool ok;
    KIV::int32 mode, duration;
    float y;
  } cases[] = {
      {"METAL,1", true, 1, 1, 0.0f},         {"METAL,0,0,0.5,0", true, 0, 1, 0.5f}, {"METAL,1,0,0.5,0,10", true, 1, 10, 0.5f},
      {"", false, 0, 0, 0.0f},               {"METAL", false, 0, 0, 0.0f},           {"METAL,x", false, 0, 0, 0.0f},
      {"METAL,1,0,0.5", false, 0, 0, 0.0f},  {"METAL,1,0,nan,0", false, 0, 0, 0.0f}, {"METAL,1,0,0,0,0", false, 0, 0, 0.0f},
      {"METAL,1,0,0,0,5,9", false, 0, 0, 0.0f},
  };
  // Accepted texts have two, five or six fields. With two, the offset is zero and the duration 1;
  // five add the offset, six also the duration. Four or seven fields, a mode that is not a number,
  // a NaN offset and a duration of 0 are all refused.
  for (const Case& c : cases) {
    CollisionParticlesBehaviour::CollisionEmitterRecord record;
    char material[64];
    EXPECT_EQ(CollisionParticlesBehaviour::ParseEmitterParameter(c.text, material, sizeof material, record), c.ok) << c.text;
    // After a refusal neither the buffer nor the record is looked at; the buffer has no initial
    // value.
    if (!c.ok) continue;
    EXPECT_STREQ(material, "METAL");
    EXPECT_EQ(record.mode, c.mode) << c.text;
    EXPECT_EQ(record.duration, c.duration) << c.text;
    EXPECT_FLOAT_EQ(record.offset[1], c.y) << c.text;
  }
  // Attach keeps what names a known emitter and material, silenced.
  Make({{"Sparks", "METAL,1,0,0.5,0"}, {"Splinters", "NOSUCH,0"}, {"Nothing", "METAL,0"}, {"Splinters", "broken"}});
  // One entry is left of four: the others fail on an unknown material, an unknown emitter and a
  // text that does not parse. Such entries are dropped without making Attach fail, since Make
  // asserts that it succeeded.
  ASSERT_EQ(behaviour->GetEmitterCount(), 1);
  EXPECT_EQ(behaviour->GetEmitter(0), sparks);
  EXPECT_FLOAT_EQ(sparks->GetEmissionRate(), 0.0f);
  EXPECT_TRUE(behaviour->IsActive());
}

TEST_F(CollisionParticlesTest, ACollisionFiresMatchingEmittersByStrengthAndTheyStopAfterTheirDuration) {
  Make({{"Sparks", "METAL,0,0,0,0,10"}, {"Splinters", "WOOD,0"}});
  // The two speeds bracket the threshold: 0.05 does nothing, while 0.1 with the same strength
  // fires.
  behaviour->GetObserver().OnCollision(Hit(0.05f, metal, 10000.0f));
  EXPECT_FLOAT_EQ(sparks->GetEmissionRate(), 0.0f) << "0.05 m/s is too slow";
  EXPECT_EQ(behaviour->GetRemaining(0), 0);
  behaviour->GetObserver().OnCollision(Hit(0.1f, metal, 10000.0f));
  EXPECT_NEAR(sparks->GetEmissionRate(), 100.0f * 0.632f, 0.05f) << "strength 10000: 1 - exp(-1) of the rate";
  EXPECT_NEAR(sparks->GetEmissionRateSpread(), 10.0f * 0.632f, 0.01f);
  EXPECT_FLOAT_EQ(splinters->GetEmissionRate(), 0.0f) << "wood does not share metal's bits";
  EXPECT_EQ(behaviour->GetRemaining(0), 10);
  // Element 13 is the y translation of the 4x4 matrix, and Hit puts the contact at y = 2.
  EXPECT_FLOAT_EQ(sparks->GetLocalMatrix()[13], 2.0f) << "at the contact";

  // A weaker hit leaves the running emission; a stronger one restarts it.
  behaviour->Update(&input);
  // Strength 5000 would give 1 - exp(-0.5), about 39.3 of 100, which is below the running 63.2.
  // The count stays at the 9 left by the Update above.
  behaviour->GetObserver().OnCollision(Hit(1.0f, metal, 5000.0f));
  EXPECT_EQ(behaviour->GetRemaining(0), 9);
  EXPECT_NEAR(sparks->GetEmissionRate(), 63.2f, 0.05f);
  behaviour->GetObserver().OnCollision(Hit(1.0f, metal, 30000.0f));
  EXPECT_EQ(behaviour->GetRemaining(0), 10);
  EXPECT_NEAR(sparks->GetEmissionRate(), 100.0f * (1.0f - std::exp(-3.0f)), 0.05f);

  // The count starts at 10 and drops by one per update, so it is used up by the tenth, yet the
  // emitter still runs then. The eleventh update is the one that silences it.
  for (int i = 0; i < 10; ++i) {
    behaviour->Update(&input);
    EXPECT_TRUE(behaviour->IsActive()) << i;
    EXPECT_GT(sparks->GetEmissionRate(), 0.0f) << i;
  }
  behaviour->Update(&input);
  EXPECT_FLOAT_EQ(sparks->GetEmissionRate(), 0.0f);
  EXPECT_FALSE(behaviour->IsActive()) << "every entry has run out";
}

// A body of that inverse mass (0: fixed).
class CollisionBody : public Physics::Object {
 public:
  explicit CollisionBody(float inverseMass) : m_fInverseMass(inverseMass) {}
  float GetInverseMass() const override { return m_fInverseMass; }

 private:
  float m_fInverseMass;
};

TEST_F(CollisionParticlesTest, MetalAgainstAMovingBodyThrowsNothingAgainstAFixedOneItDoes) {
  Make({{"Sparks", "METAL,0,0,0,0,10"}, {"Splinters", "WOOD,0"}});
  // Inverse mass is all that differs between the two bodies, so it alone decides the outcome. Both
  // live on the stack and outlast the hits that point to them.
  CollisionBody bike(0.01f), barrier(0.0f);
  Physics::CollisionInfo hit = Hit(1.0f, metal, 10000.0f);
  hit.otherObject = &bike;
  behaviour->GetObserver().OnCollision(hit);
  EXPECT_EQ(behaviour->GetRemaining(0), 0) << "metal on a moving bike";
  Physics::CollisionInfo wooden = Hit(1.0f, wood, 10000.0f);
  wooden.otherObject = &bike;
  behaviour->GetObserver().OnCollision(wooden);
  // "WOOD,0" gives no duration, so the entry runs for the default of 1. Entries keep the order of
  // the parameters, which makes this one index 1.
  EXPECT_EQ(behaviour->GetRemaining(1), 1) << "only metal is filtered";
  hit.otherObject = &barrier;
  behaviour->GetObserver().OnCollision(hit);
  EXPECT_EQ(behaviour->GetRemaining(0), 10) << "metal on a fixed barrier";
}

TEST_F(CollisionParticlesTest, ModeOneTurnsTheOffsetWithTheVehicleForOneUpdate) {
  Make({{"Sparks", "METAL,1,0,0.5,0"}});
  // The vehicle lies on its side: its y axis is the world's -x.
  input.m_PhysicsMatrix = KIV::GMatrix::IDENTITY;
  // Rows hold the vehicle's axes: row 0 becomes +y and row 1 becomes -x, a quarter turn about z.
  // The offset (0, 0.5, 0) is then 0.5 times row 1, or (-0.5, 0, 0), which moves the contact from
  // (1, 2, 3) to (0.5, 2, 3).
  input.m_PhysicsMatrix.m[0][0] = 0.0f;
  input.m_PhysicsMatrix.m[0][1] = 1.0f;
  input.m_PhysicsMatrix.m[1][0] = -1.0f;
  input.m_PhysicsMatrix.m[1][1] = 0.0f;
  // Strength 100 gives only 1 - exp(-0.01), about 1% of the rate, and still counts as firing.
  behaviour->GetObserver().OnCollision(Hit(2.0f, metal, 100.0f));
  // The vehicle's matrix arrives with Update and not with the collision, so the position is read
  // only after this call.
  behaviour->Update(&input);
  const float* m = sparks->GetLocalMatrix();
  EXPECT_FLOAT_EQ(m[12], 1.0f - 0.5f);
  EXPECT_FLOAT_EQ(m[13], 2.0f);
  EXPECT_FLOAT_EQ(m[14], 3.0f);
  EXPECT_TRUE(behaviour->IsActive());
  behaviour->Update(&input);
  EXPECT_FALSE(behaviour->IsActive());
  EXPECT_FLOAT_EQ(sparks->GetEmissionRate(), 0.0f);
}

TEST(CollisionFrame, RowsAreTheHitsSideTheNormalAndTheirCrossAndAHeadOnHitStillGetsAFrame) {
  float g = 0.0f;
  // The third argument is an output: 1 when the direction runs along the surface, 0 when it points
  // straight into it. Negating both the cross product and the normal, as happens here, keeps the
  // handedness of the frame.
  KIV::GMatrix m = CollisionParticlesBehaviour::CollisionFrame({1, 0, 0}, {0, 0, 1}, g);
  EXPECT_FLOAT_EQ(g, 1.0f);
  // d x n = (0, -1, 0): its y is negative, so it and n turn over.
  EXPECT_FLOAT_EQ(m.m[1][1], 1.0f);
  EXPECT_FLOAT_EQ(m.m[2][2], -1.0f);
  // Direction and normal are opposite, so their cross product is zero and cannot be normalised.
  // The rows must still come out with unit length.
  m = CollisionParticlesBehaviour::CollisionFrame({0, -1, 0}, {0, 1, 0}, g);
  EXPECT_FLOAT_EQ(g, 0.0f);
  for (int r = 0; r < 3; ++r) {
    const float length = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
    EXPECT_NEAR(length, 1.0f, 1e-5f) << r;
  }
}

}  // namespace

// Bushes that a bike rides through: how far they lean, which collisions are passed on, the rise
// back and the 30 bend slots.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "collidables/GrassManager.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GQuaternion.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/world/Object.h"

namespace {

using PhysicsAnimators::GrassManager;
using V3 = KIV::GVector3;

// A kinematic bush standing upright (its rest up is y); SetTransform is the kinematic move.
class BushBody : public Physics::Object {
 public:
  BushBody(const V3& at, KIV::uint64 mask) : m_at(at) {
    m_rotation.x = m_rotation.y = m_rotation.z = 0.0f;
    m_rotation.w = 1.0f;
    SetBehaviourMask(mask);
  }
  // The matrix stays identity wherever the bush stands; its real pose is readable only through
  // GetTransform.
  void GetMatrix(KIV::GMatrix& out) const override { out = KIV::GMatrix::IDENTITY; }
  void GetTransform(V3& position, KIV::GQuaternion& rotation) const override {
    position = m_at;
    rotation = m_rotation;
  }
  // Keeps the pose it is given, so the tests can read the lean back, and counts the call.
  void SetTransform(const V3& position, const KIV::GQuaternion& rotation) override {
    m_at = position;
    m_rotation = rotation;
    ++moves;
  }
  // The current up direction.
  V3 Up() const {
    // This is the rest up (0, 1, 0) turned by the quaternion, which has to be of unit length for
    // the short form to hold.
    const KIV::GQuaternion& q = m_rotation;
    return {2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)};
  }
  // The angle between the current up and the vertical, in radians, whatever the direction of the
  // lean. Rounding can push Up().y just past 1, where acos would give NaN, hence the clamp.
  float Lean() const { return std::acos(std::fmax(-1.0f, std::fmin(1.0f, Up().y))); }
  // Replaces the rotation instead of adding to it, and leaves moves alone, so posing a bush in a
  // test does not count as a move. About (0, 0, -1) by 0.2 the up becomes (sin 0.2, cos 0.2, 0):
  // the top tips towards +x.
  void Lean(const V3& unitAxis, float angle) {
    m_rotation.x = unitAxis.x * std::sin(angle / 2.0f);
    m_rotation.y = unitAxis.y * std::sin(angle / 2.0f);
    m_rotation.z = unitAxis.z * std::sin(angle / 2.0f);
    m_rotation.w = std::cos(angle / 2.0f);
  }
  int moves = 0;

 private:
  V3 m_at;
  KIV::GQuaternion m_rotation;
};

// The bike: a 1 x 1 x 2 box moving at a velocity.
class BikeBody : public Physics::Object {
 public:
  void GetTransform(V3& position, KIV::GQuaternion& rotation) const override {
    position = at;
    rotation.x = rotation.y = rotation.z = 0.0f;
    rotation.w = 1.0f;
  }
  void GetLinearVelocity(V3& out) const override { out = velocity; }
  void GetLocalBounds(V3& min, V3& max) const override {
    min = {-0.5f, -0.5f, -1.0f};
    max = {0.5f, 0.5f, 1.0f};
  }
  V3 at{0.0f, 0.0f, 0.0f};
  V3 velocity{0.0f, 0.0f, 5.0f};
};

// Records the bush of each collision the manager passes on; an empty list means the touch was
// swallowed.
class Heard : public Physics::VehicleCollisionsObserver {
 public:
  void OnCollision(const Physics::CollisionInfo& info) override { bushes.push_back(info.otherObject); }
  std::vector<Physics::Object*> bushes;
};

// Both bits matter: the table test below expects a bush with only one of them to be neither bent
// nor passed on.
const KIV::uint64 kBender = Physics::g_collisionCategoryTrigger.mask | Physics::g_collisionCategoryBender.mask;
const KIV::uint64 kYelder = Physics::g_collisionCategoryTrigger.mask | Physics::g_collisionCategoryYelder.mask;

class GrassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_manager.reset(GrassManager::Create(PhysicsAnimators::GrassManagerProperties()));
    m_subscription.Subscribe(&m_manager->GetCollisionPublisher());
  }
  void TearDown() override {
    // Ends the subscription while the manager that owns the publisher still exists.
    m_subscription.UnsubscribeAll();
    m_bushes.clear();
  }
  // Each bush lives in its own allocation, so the returned reference stays valid while later calls
  // grow the vector.
  BushBody& Bush(const V3& at, KIV::uint64 mask = kBender) {
    m_bushes.push_back(std::make_unique<BushBody>(at, mask));
    return *m_bushes.back();
  }
  // Reports a contact straight to the manager with no physics step, so a test decides exactly
  // which bushes are touched between two UpdateBends calls.
  void Touch(BushBody& bush) {
    Physics::CollisionInfo info;
    info.otherObject = &bush;
    info.ownObject = &m_bike;
    m_manager->OnCollision(info);
  }
  // Half the diagonal of BikeBody's box, times 1.1: 0.5 * sqrt(6) * 1.1, about 1.347. It must
  // change together with GetLocalBounds.
  static float Reach() { return 0.5f * std::sqrt(1.0f * 1.0f + 1.0f * 1.0f + 2.0f * 2.0f) * 1.1f; }
  int Held() const {
    int n = 0;
    for (int i = 0; i < GrassManager::kSlotCount; ++i) n += m_manager->GetSlot(i).body != nullptr ? 1 : 0;
    return n;
  }

  struct Deleter {
    void operator()(GrassManager* m) const { MemDelete(m); }
  };
  std::unique_ptr<GrassManager, Deleter> m_manager;
  Heard m_heard;
  // Holds the address of m_heard, so it is declared after it and destroyed before it.
  SubscriberHelper<Physics::VehicleCollisionsObserver> m_subscription{&m_heard};
  BikeBody m_bike;
  std::vector<std::unique_ptr<BushBody>> m_bushes;
};

TEST_F(GrassTest, ABushWithinReachLeansByHowCloseTheBikePassesAndIsPassedOn) {
  // The full lean, about 1.885 rad; half-way in, a bush is expected at half of it, about 0.942. A
  // lean of 1.2 is beyond that and stays, while 0.3 is raised to it.
  const float halfTurn = 1.57079632679f * 1.2f;
  const struct {
    const char* what;
    float distance;
    float leanBefore;
    KIV::uint64 mask;
    float speed;
    bool passedOn;
    float leanAfter;
  } cases[] = {
      {"at the reach", Reach(), 0.0f, kBender, 5.0f, false, 0.0f},
      {"half-way in", Reach() / 2.0f, 0.0f, kBender, 5.0f, true, 0.5f * halfTurn},
      {"a thorn bush half-way in", Reach() / 2.0f, 0.0f, kYelder, 5.0f, true, 0.5f * halfTurn},
      {"bent further already", Reach() / 2.0f, 1.2f, kBender, 5.0f, true, 1.2f},
      {"bent less already", Reach() / 2.0f, 0.3f, kBender, 5.0f, true, 0.5f * halfTurn},
      {"a bike at rest", 0.2f, 0.0f, kBender, 0.005f, false, 0.0f},
      {"no bush", 0.2f, 0.0f, Physics::g_collisionCategoryTrigger.mask, 5.0f, false, 0.0f},
      {"not a trigger", 0.2f, 0.0f, Physics::g_collisionCategoryBender.mask, 5.0f, false, 0.0f},
  };
  for (const auto& c : cases) {
    m_heard.bushes.clear();
    m_bike.velocity = {0.0f, 0.0f, c.speed};
    // A fresh bush for each case, so no lean carries over from the one before.
    BushBody& bush = Bush({c.distance, 0.0f, 0.0f}, c.mask);
    if (c.leanBefore > 0.0f) bush.Lean({0.0f, 0.0f, -1.0f}, c.leanBefore);
    Touch(bush);
    EXPECT_EQ(!m_heard.bushes.empty(), c.passedOn) << c.what;
    EXPECT_NEAR(bush.Lean(), c.leanAfter, 1e-4f) << c.what;
  }
}

TEST_F(GrassTest, AnUprightBushFallsAlongTheBikesWayAndABentOneLeansFurtherAwayFromItsRest) {
  BushBody& upright = Bush({0.0f, 0.0f, 0.3f});
  Touch(upright);
  EXPECT_GT(upright.Up().z, 0.5f) << "the top goes where the bike goes";
  EXPECT_NEAR(upright.Up().x, 0.0f, 1e-5f);

  BushBody& leaning = Bush({0.0f, 0.0f, 0.3f});
  // The bike still moves along +z, so a lean growing in x with z near 0 shows that the existing
  // lean decides the direction.
  leaning.Lean({0.0f, 0.0f, -1.0f}, 0.2f);  // top towards +x
  Touch(leaning);
  EXPECT_GT(leaning.Up().x, std::sin(0.2f)) << "further the way it leans";
  EXPECT_NEAR(leaning.Up().z, 0.0f, 1e-5f);
}

TEST_F(GrassTest, BendersRiseBackARateAFrameAndThornBushesStayBent) {
  BushBody& bender = Bush({0.3f, 0.0f, 0.0f});
  BushBody& thorn = Bush({0.3f, 0.0f, 0.0f}, kYelder);
  Touch(bender);
  Touch(thorn);
  EXPECT_EQ(Held(), 1) << "only the bender takes a slot";
  const float bent = bender.Lean();
  ASSERT_GT(bent, 0.5f);
  m_manager->UpdateBends();
  EXPECT_FLOAT_EQ(bender.Lean(), bent) << "touched this frame: it does not rise yet";
  m_manager->UpdateBends();
  EXPECT_NEAR(bender.Lean(), bent - 0.03f, 1e-4f);
  // At 0.03 rad a frame, 200 frames cover 6 rad, more than any lean; the bound only stops the loop
  // if a slot is never given back.
  for (int frame = 0; frame < 200 && Held() > 0; ++frame) m_manager->UpdateBends();
  EXPECT_EQ(Held(), 0);
  EXPECT_LT(bender.Lean(), 0.03f);
  // Both bushes stand at the same distance, so the bender's first lean is also what the thorn bush
  // must keep.
  EXPECT_NEAR(thorn.Lean(), bent, 1e-4f);
  // Bent again once every slot went, it takes a slot again and rises again.
  Touch(bender);
  EXPECT_EQ(Held(), 1);
  const float again = bender.Lean();
  // The first update only ends the touched frame; the second raises the bush by one step.
  m_manager->UpdateBends();
  m_manager->UpdateBends();
  EXPECT_NEAR(bender.Lean(), again - 0.03f, 1e-4f);
}

TEST_F(GrassTest, AFullSetOfSlotsGivesUpTheFirstBushNotTouchedThisFrame) {
  // No UpdateBends runs in between, so all 30 still count as touched when the next bush comes.
  for (int i = 0; i < 30; ++i) Touch(Bush({0.3f, 0.0f, 0.0f}));
  ASSERT_EQ(Held(), 30);
  // All bent this frame: a 31st still leans but is not held.
  BushBody& late = Bush({0.3f, 0.0f, 0.0f});
  Touch(late);
  EXPECT_GT(late.Lean(), 0.5f);
  for (int i = 0; i < 30; ++i) EXPECT_NE(m_manager->GetSlot(i).body, &late);

  m_manager->UpdateBends();  // flags cleared, nothing rises
  // Slots 0 to 2 are touched again, which leaves slot 3 as the first that may be given up.
  for (int i = 0; i < 3; ++i) Touch(*m_bushes[i]);
  BushBody& evicted = *m_bushes[3];
  // Read before the touch that evicts the bush, to compare its lean and move count afterwards.
  const float lean = evicted.Lean();
  const int moves = evicted.moves;
  Touch(late);
  EXPECT_EQ(m_manager->GetSlot(3).body, &late);
  EXPECT_EQ(evicted.moves, moves + 1) << "set down once more where it is";
  EXPECT_FLOAT_EQ(evicted.Lean(), lean);
  const float lateLean = late.Lean();
  // The first of the ten updates only clears the touch; the other nine can raise the new bush by
  // about 0.27 rad.
  for (int frame = 0; frame < 10; ++frame) m_manager->UpdateBends();
  EXPECT_FLOAT_EQ(evicted.Lean(), lean) << "no longer held: it keeps its lean";
  EXPECT_LT(late.Lean(), lateLean) << "its slot's new bush rises";
}

}  // namespace

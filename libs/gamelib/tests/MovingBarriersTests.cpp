// The start gate: start barriers slide away by the offset after the delay, race barriers slide into
// their place; and the anchoring of the collidable objects, which needs the race's managers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "collidables/CollidableObjectsProcessor.h"
#include "gamelib/raceelements/CollidableObjectsHandlerRaceElement.h"
#include "gamelibs/objects/DeformableCollidableObj3d.h"
#include "gamelib/raceelements/MovingBarriersRaceElement.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "kiv/meta/Class.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/world/Object.h"

namespace moving_barriers_tests {

using elementtest::kHuman;

// A body that keeps the transform it is given and counts the moves.
class Body : public Physics::Object {
 public:
  Body(KIV::uint64 mask, const KIV::GVector3& at, const KIV::GQuaternion& q) : position(at), rotation(q) {
    SetBehaviourMask(mask);
  }
  void GetTransform(KIV::GVector3& p, KIV::GQuaternion& q) const override {
    p = position;
    q = rotation;
  }
  void SetTransform(const KIV::GVector3& p, const KIV::GQuaternion& q) override {
    position = p;
    rotation = q;
    ++moves;
  }
  KIV::GVector3 position;
  KIV::GQuaternion rotation;
  int moves = 0;
};

const KIV::GQuaternion kUpright{0.0f, 0.0f, 0.0f, 1.0f};
// A quarter turn about Y: the object's own X axis points along world -Z.
const KIV::GQuaternion kQuarterY{0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};

void ExpectAt(const Body& body, float x, float y, float z) {
  EXPECT_NEAR(body.position.x, x, 1e-4f);
  EXPECT_NEAR(body.position.y, y, 1e-4f);
  EXPECT_NEAR(body.position.z, z, 1e-4f);
}

class MovingBarriersTest : public elementtest::ElementRaceTest {
 protected:
  void SetUp() override {
    Make({{kHuman, 0}});
    m_start = Physics::CollisionCategoryTable::FindOrAdd(CObjectId("StartBarrier"))->mask;
    m_raceMask = Physics::CollisionCategoryTable::FindOrAdd(CObjectId("RaceBarrier"))->mask;
  }
  MovingBarriersRaceElement& Element() {
    auto& element = Add<MovingBarriersRaceElement>(m_config, nullptr);
    element.Setup(m_race.get());
    return element;
  }
  // A slot of the body (bound to the track object, when given), as a processor reports it.
  static void Bind(MovingBarriersRaceElement& element, Body& body, CDeformableCollidableObj3d* object = nullptr) {
    CollidablePoolSlot slot;
    slot.body = &body;
    slot.object = object;
    element.OnObjectBound(slot);
    slot.body = nullptr;  // the slot owns neither the test's body nor its object
    slot.object = nullptr;
  }
  static void Release(MovingBarriersRaceElement& element, Body& body, CDeformableCollidableObj3d* object = nullptr) {
    CollidablePoolSlot slot;
    slot.body = &body;
    slot.object = object;
    element.OnObjectReleased(slot);
    slot.body = nullptr;
    slot.object = nullptr;
  }
  void StepAt(MovingBarriersRaceElement& element, float raceTime) {
    m_race->RaceTime = raceTime;
    RaceElement::StepInfo step;
    element.Update(&step);
  }

  MovingBarriersRaceElement::Config m_config;
  KIV::uint64 m_start = 0;
  KIV::uint64 m_raceMask = 0;
};

TEST_F(MovingBarriersTest, StartBarriersLeaveAndRaceBarriersArriveAlongTheirOwnAxes) {
  struct Case {
    const char* what;
    float animationTime;
    float positionFactor;
    float raceTime;
    float startShare;  // of the offset at which the start barrier stands; the race barrier at 1 - it
  };
  const Case cases[] = {
      {"before the delay", 3.0f, -1.0f, 10.0f, 0.0f},
      {"at the delay", 3.0f, -1.0f, 30.0f, 0.0f},
      {"half-way through", 3.0f, -1.0f, 31.5f, 0.5f},
      {"long after", 3.0f, -1.0f, 100.0f, 1.0f},
      {"no animation time, at once", 0.0f, -1.0f, 0.0f, 1.0f},
      {"a fixed factor early", 3.0f, 0.5f, 0.0f, 0.5f},
      {"a fixed factor late", 3.0f, 0.5f, 100.0f, 0.5f},
      {"a factor of 0 is no factor", 3.0f, 0.0f, 100.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_config.AnimationTime = c.animationTime;
    m_config.PositionFactor = c.positionFactor;
    m_config.AnimationOffset = {2.0f, -1.0f, 0.0f};
    Body gate(m_start, {10.0f, 0.0f, 5.0f}, kUpright);
    Body turned(m_start, {0.0f, 0.0f, 0.0f}, kQuarterY);
    Body barrier(m_raceMask, {-4.0f, 1.0f, 0.0f}, kUpright);
    MovingBarriersRaceElement& element = Element();
    Bind(element, gate);
    Bind(element, turned);
    Bind(element, barrier);
    StepAt(element, c.raceTime);
    const float s = c.startShare;
    ExpectAt(gate, 10.0f + 2.0f * s, -s, 5.0f);
    ExpectAt(turned, 0.0f, -s, -2.0f * s);
    ExpectAt(barrier, -4.0f + 2.0f * (1.0f - s), 1.0f - (1.0f - s), 0.0f);
    EXPECT_FLOAT_EQ(turned.rotation.y, kQuarterY.y) << "the rest orientation is kept";
    Clear();
    Make({{kHuman, 0}});
  }
}

TEST_F(MovingBarriersTest, AnObjectOfBothBehavioursEndsEachStepAtItsRaceBarrierPlace) {
  MovingBarriersRaceElement& element = Element();
  Body both(m_start | m_raceMask, {0.0f, 5.0f, 0.0f}, kUpright);
  Bind(element, both);
  ASSERT_EQ(element.GetStartBarriers().Count(), 1);
  ASSERT_EQ(element.GetRaceBarriers().Count(), 1);
  StepAt(element, 0.0f);  // start place: rest; race place: the full offset down
  EXPECT_EQ(both.moves, 2);
  ExpectAt(both, 0.0f, 4.0f, 0.0f);
}

TEST_F(MovingBarriersTest, ReleasedObjectsStayAndComeBackWithTheirFirstRestTransform) {
  m_config.AnimationTime = 0.0f;  // full offset from the first step
  MovingBarriersRaceElement& element = Element();
  Body gate(m_start, {1.0f, 2.0f, 3.0f}, kUpright);
  Body post(0, {0.0f, 0.0f, 0.0f}, kUpright);
  Bind(element, gate);
  Bind(element, post);
  EXPECT_EQ(element.GetStartBarriers().Count(), 1) << "an object of neither behaviour is no barrier";
  EXPECT_TRUE(element.GetRaceBarriers().IsEmpty());
  StepAt(element, 0.0f);
  ExpectAt(gate, 1.0f, 1.0f, 3.0f);

  Release(element, gate);
  gate.position = {50.0f, 50.0f, 50.0f};
  StepAt(element, 1.0f);
  ExpectAt(gate, 50.0f, 50.0f, 50.0f);  // inactive: not moved
  Bind(element, gate);
  ASSERT_EQ(element.GetStartBarriers().Count(), 1) << "known objects are not listed twice";
  StepAt(element, 2.0f);
  ExpectAt(gate, 1.0f, 1.0f, 3.0f);
  EXPECT_EQ(post.moves, 0);
}

TEST_F(MovingBarriersTest, ABarrierIsKnownByItsTrackObjectWhicheverBodyTheProcessorGivesIt) {
  m_config.AnimationTime = 0.0f;
  MovingBarriersRaceElement& element = Element();
  CDeformableCollidableObj3d gate, other;
  Body first(m_start, {0.0f, 3.0f, 0.0f}, kUpright);
  Body second(m_start, {0.0f, 0.0f, 0.0f}, kUpright);
  Bind(element, first, &gate);
  StepAt(element, 0.0f);
  ExpectAt(first, 0.0f, 2.0f, 0.0f);
  // The processor takes the body for another barrier standing elsewhere, and gives the gate (drawn
  // where it moved) a second body later.
  Release(element, first, &gate);
  first.position = {20.0f, 0.0f, 0.0f};
  Bind(element, first, &other);
  second.position = {0.0f, 2.0f, 0.0f};
  Bind(element, second, &gate);
  ASSERT_EQ(element.GetStartBarriers().Count(), 2);
  StepAt(element, 1.0f);
  ExpectAt(second, 0.0f, 2.0f, 0.0f);  // the gate's first rest place, not its moved one
  ExpectAt(first, 20.0f, -1.0f, 0.0f);  // the other barrier from its own rest place
}

TEST_F(MovingBarriersTest, BarriersAreKeptInObjectOrder) {
  MovingBarriersRaceElement& element = Element();
  std::vector<std::unique_ptr<Body>> bodies;
  for (int i = 0; i < 5; ++i) {
    bodies.push_back(std::make_unique<Body>(m_start, KIV::GVector3{static_cast<float>(i), 0.0f, 0.0f}, kUpright));
  }
  for (int i : {3, 0, 4, 1, 2, 0}) Bind(element, *bodies[static_cast<size_t>(i)]);
  const auto& list = element.GetStartBarriers();
  ASSERT_EQ(list.Count(), 5);
  for (int i = 1; i < list.Count(); ++i) EXPECT_LT(list[i - 1].object, list[i].object) << i;
}

TEST_F(MovingBarriersTest, WithoutTheRacesManagersNothingIsSubscribedOrAnchored) {
  MovingBarriersRaceElement& barriers = Element();
  EXPECT_FALSE(barriers.IsSubscribed());
  CollidableObjectsHandlerRaceElement::Config config;
  auto& handler = Add<CollidableObjectsHandlerRaceElement>(config, nullptr);
  handler.Setup(m_race.get());
  EXPECT_EQ(handler.GetMainManager(), nullptr);
  EXPECT_EQ(handler.GetSecondaryManager(), nullptr);
  EXPECT_STREQ(MovingBarriersRaceElement::Config::GetMetadata()->GetName(), "MovingBarriersraceElementConfig");
}

}  // namespace moving_barriers_tests

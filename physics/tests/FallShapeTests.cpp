// What the physics world sees of a bike whose rider is down: the fall shape swaps the bike's
// collision shape, the low-frequency object enters and leaves its world; both records own their
// physics description.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "physics/bullet/BulletObject.h"
#include "physics/bullet/BulletShapes.h"
#include "physics/pilot/FallCollisionShape.h"
#include "physics/pilot/LowFreqCollisionShape.h"
#include "physics/tests/BikeTestSupport.h"

namespace fall_shape_tests {

using namespace Physics;

// The helpers reach past the vehicle's interfaces to the Bullet objects because the tests compare
// shapes by pointer: the same pointer means the same shape.
class FallShapeTest : public biketest::BikeTest {
 protected:
  // The element is looked up on each call, so the answer still holds after a second Build. The
  // cast is dereferenced unchecked, so call this once a Build has made the element.
  FallCollisionShape& FallShape() {
    return *dynamic_cast<FallCollisionShape*>(Bike().FindElementById(CObjectId("FallCollisionShape")));
  }
  // The library shape the bike's own body carries.
  const btCollisionShape* BodyShape() {
    // Null stands for a vehicle without a Bullet object or without a body. Two nulls compare
    // equal, so the swap test first asserts that there is a shape at all.
    auto* object = dynamic_cast<BulletObject*>(Bike().GetPhysicsObject());
    return object != nullptr && object->GetBody() != nullptr ? object->GetBody()->getCollisionShape() : nullptr;
  }
  static const btCollisionShape* Library(CollisionShape* shape) {
    auto* bullet = dynamic_cast<BulletCollisionShape*>(shape);
    return bullet != nullptr ? bullet->GetShape() : nullptr;
  }
  // Call it before Build, which makes the elements from the records. The record takes over both
  // allocations: the description and the box description hung on it.
  LowFreqCollisionShape::Properties& AddLowFreq(int collideWith) {
    auto& record = AddRecord<LowFreqCollisionShape::Properties>("LowFreq");
    record.CollideWith = collideWith;
    record.PhysicsProperties = MemNew<ObjectProperties>();
    record.PhysicsProperties->mass = 20.0f;
    auto* box = MemNew<BoxCollisionShapeProperties>();
    box->size = {0.5f, 0.5f, 1.0f};
    record.PhysicsProperties->collisionShapeProperties = box;
    return record;
  }
  LowFreqCollisionShape& LowFreq() {
    return *dynamic_cast<LowFreqCollisionShape*>(Bike().FindElementById(CObjectId("LowFreq")));
  }
};

TEST_F(FallShapeTest, AFallAndAGetUpWithinTwoStepsSwapTheShapeThereAndBack) {
  AddLowFreq(4);
  Build(true);
  ASSERT_NE(BodyShape(), nullptr);
  // Kept from before the first step, since getting up must bring back this very pointer and not an
  // equal copy.
  const btCollisionShape* normal = BodyShape();
  Step();
  FallCollisionShape& fall = FallShape();
  ASSERT_TRUE(fall.m_enable) << "the box description gives a replacement";
  ASSERT_NE(fall.m_replacementShape, nullptr);
  EXPECT_EQ(BodyShape(), normal) << "riding: the normal shape";
  LowFreqCollisionShape& low = LowFreq();
  ASSERT_NE(low.m_physicsObject, nullptr);
  EXPECT_FALSE(low.m_inWorld);
  EXPECT_EQ(low.m_physicsObject->GetUserValue(), 4u) << "the object is tagged with its group";
  // The pointer is held through the fall and the reset: one body enters the world and leaves it
  // again, without being rebuilt.
  const btRigidBody* lowBody = dynamic_cast<BulletObject*>(low.m_physicsObject)->GetBody();
  EXPECT_FALSE(lowBody->isInWorld());

  Rider()->StartFall();
  Step();
  EXPECT_EQ(BodyShape(), Library(fall.m_replacementShape));
  EXPECT_TRUE(fall.m_replacementApplied);
  EXPECT_TRUE(low.m_inWorld);
  EXPECT_TRUE(lowBody->isInWorld());

  Rider()->Reset();
  Step();
  EXPECT_EQ(BodyShape(), normal);
  EXPECT_FALSE(fall.m_replacementApplied);
  EXPECT_FALSE(low.m_inWorld);
  EXPECT_FALSE(lowBody->isInWorld());
}

TEST_F(FallShapeTest, WithoutADescriptionOrMeshTheFallShapeTurnsItselfOff) {
  auto& record = *Record<FallCollisionShape::Properties>("FallCollisionShape");
  ASSERT_NE(record.PhysicsProperties, nullptr);
  // The record owns its description, so the pointer is cleared after the delete; left dangling, it
  // would be freed again with the record.
  MemDelete(record.PhysicsProperties);
  record.PhysicsProperties = nullptr;
  record.CollisionShapeReplacementId = CObjectId("FallHull");  // the bare model builds no mesh hull
  Build(true);
  const btCollisionShape* normal = BodyShape();
  Step();
  EXPECT_FALSE(FallShape().m_enable);
  Rider()->StartFall();
  Step();
  EXPECT_EQ(BodyShape(), normal) << "the vehicle keeps its shape";
  // A world without rigid bodies builds no shapes either.
  Build(false);
  Step();
  EXPECT_FALSE(FallShape().m_enable);
}

TEST_F(FallShapeTest, ARiderlessVehicleEntersOnlyALowFrequencyWorldAndStaysThere) {
  AddLowFreq(8);
  RemoveRecords("Rider");
  Build(true);
  LowFreqCollisionShape& low = LowFreq();
  // The element is driven by hand here. The bike has no low-frequency world yet, so the update
  // finds nothing to put the object into.
  low.PreUpdate();
  low.Update();
  EXPECT_FALSE(low.m_inWorld) << "no low-frequency world: never in a world";

  Physics::BulletWorld* lowWorld = Physics::BulletWorld::Builder::Create(&m_resources, 1000, 1000);
  ASSERT_NE(lowWorld, nullptr);
  lowWorld->SetTerrain(m_ground.get());
  {
    // An element made for the bike once it knows its low-frequency world.
    Bike().m_lowFreqWorld = lowWorld;
    LowFreqCollisionShape::Properties& record = *Record<LowFreqCollisionShape::Properties>("LowFreq");
    // Made straight from the record and not by Build, so the test owns this element and deletes it
    // itself.
    auto* car = static_cast<LowFreqCollisionShape*>(record.CreateElement(&Bike()));
    ASSERT_NE(car, nullptr);
    car->PreUpdate();
    ASSERT_NE(car->m_physicsObject, nullptr);
    EXPECT_EQ(car->m_physicsObject->GetRigidBodyState(), &Bike().m_reference) << "it follows the vehicle's body";
    // One update would show the entry; the further ones show that the object is not taken out
    // again while there is no rider.
    for (int i = 0; i < 3; ++i) car->Update();
    EXPECT_TRUE(car->m_inWorld);
    // Group and mask both come from the record's CollideWith, 8 in this test.
    EXPECT_EQ(car->m_collisionGroup, 8);
    EXPECT_EQ(car->m_collisionMask, 8);
    const btRigidBody* body = dynamic_cast<BulletObject*>(car->m_physicsObject)->GetBody();
    EXPECT_TRUE(body->isInWorld());
    MemDelete(car);  // it leaves the low-frequency world as it goes
    // Order matters: the element goes while its world still exists, then the bike lets go of the
    // pointer, and the world is deleted last.
    Bike().m_lowFreqWorld = nullptr;
  }
  MemDelete(lowWorld);
}

TEST_F(FallShapeTest, ClonedRecordsOwnTheirOwnDescriptions) {
  auto* fall = Record<FallCollisionShape::Properties>("FallCollisionShape");
  ASSERT_NE(fall, nullptr);
  auto* fallCopy = static_cast<FallCollisionShape::Properties*>(fall->Clone());
  auto& low = AddLowFreq(3);
  auto* lowCopy = static_cast<LowFreqCollisionShape::Properties*>(low.Clone());
  ASSERT_NE(fallCopy->PhysicsProperties, nullptr);
  // Both levels must differ, the description and the shape description inside it; a copy of the
  // outer one alone would still share the box.
  EXPECT_NE(fallCopy->PhysicsProperties, fall->PhysicsProperties);
  EXPECT_NE(fallCopy->PhysicsProperties->collisionShapeProperties, fall->PhysicsProperties->collisionShapeProperties);
  EXPECT_EQ(lowCopy->CollideWith, 3);
  // The sources go before the clones are read, so a clone that had borrowed any part would now
  // point at freed memory.
  RemoveRecords("FallCollisionShape");
  RemoveRecords("LowFreq");
  auto* box = dynamic_cast<BoxCollisionShapeProperties*>(fallCopy->PhysicsProperties->collisionShapeProperties);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size.x, 0.9f) << "the sample's box, still there after its source went";
  EXPECT_EQ(lowCopy->PhysicsProperties->mass, 20.0f);
  EXPECT_EQ(lowCopy->PhysicsProperties->shape, nullptr);
  // The clones belong to the test. Freeing them after their sources would free a shared
  // description twice.
  MemDelete(fallCopy);
  MemDelete(lowCopy);
}

}  // namespace fall_shape_tests

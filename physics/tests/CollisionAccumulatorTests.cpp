// The collision accumulator: merging by distance and impulse, the two slots, delivery once per step;
// the publishers' order and growth.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "physics/pilot/VehicleCollisionAccumulator.h"

namespace {

using KIV::GVector3;
using Physics::CollisionInfo;

// Feeds handmade contacts to a collision accumulator and checks what its publisher hands to
// recording observers at each Flush. A contact with impulse either merges into a slot within
// reach, opens a free slot or is dropped, and Flush delivers the filled slots in order and empties
// them. Observers hear deliveries only while their subscription helper is linked to the publisher.
// The last test drives a publisher alone, to pin down its notification order, removal and growth.
class RecordingObserver : public Physics::VehicleCollisionsObserver {
 public:
  void OnCollision(const CollisionInfo& collision) override { received.push_back(collision); }
  std::vector<CollisionInfo> received;
};

// The local point lies 1 m below the world point in x, so a merge of the two points can be checked
// separately. The tag goes into the velocity's x and the normal's z and shows which contact the
// unmerged fields came from. The object pointers are made-up addresses: they may be compared but
// never dereferenced.
CollisionInfo Contact(GVector3 point, float impulse, float tag = 0.0f) {
  CollisionInfo record;
  CollisionLib::Material material;
  material.id = CObjectId("MUD");
  material.index = 3;
  material.bit = 8;
  record.Set({point.x - 1.0f, point.y, point.z}, point, {tag, 0.0f, 0.0f}, {0.0f, 1.0f, tag}, impulse, 0, material,
             reinterpret_cast<Physics::Object*>(0x10), reinterpret_cast<Physics::Object*>(0x20));
  return record;
}

class AccumulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { subscription.Subscribe(&accumulator.GetPublisher()); }
  Physics::VehicleCollisionAccumulator accumulator;
  RecordingObserver observer;
  // Declared last, so it is destroyed first, while the observer and the accumulator it links still
  // exist.
  SubscriberHelper<Physics::VehicleCollisionsObserver> subscription{&observer};
};

TEST_F(AccumulatorTest, EmptySlotsAreMarked) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(accumulator.GetSlot(i).record.collisionFlags, 5u);
    EXPECT_EQ(accumulator.GetSlot(i).record.contactMaterial.index, 64u);
    // The radius is kept squared: 1.0 means a reach of 1 m.
    EXPECT_EQ(accumulator.GetSlot(i).mergeRadiusSquared, 1.0f);
  }
  accumulator.Flush();
  EXPECT_TRUE(observer.received.empty());
}

TEST_F(AccumulatorTest, NearContactsMergeWeightedByImpulse) {
  accumulator.OnCollision(Contact({0.0f, 0.0f, 0.0f}, 1.0f, 7.0f));
  accumulator.OnCollision(Contact({0.5f, 0.0f, 0.0f}, 3.0f, 9.0f));
  accumulator.Flush();
  ASSERT_EQ(observer.received.size(), 1u);
  const CollisionInfo& merged = observer.received[0];
  // The new contact weighs 3 / (1 + 3) = 0.75, so x = 0 + 0.75 * 0.5 = 0.375; the local point goes
  // from -1 towards -0.5 by the same share and gives -0.625.
  EXPECT_FLOAT_EQ(merged.contactPoint.x, 0.375f);  // three quarters of the way
  EXPECT_FLOAT_EQ(merged.localContactPoint.x, -0.625f);
  EXPECT_FLOAT_EQ(merged.impulse, 4.0f);
  // Everything else is the first contact's.
  EXPECT_EQ(merged.contactVelocity.x, 7.0f);
  EXPECT_EQ(merged.contactNormal.z, 7.0f);
  EXPECT_EQ(merged.contactMaterial.id, CObjectId("MUD"));
  EXPECT_EQ(merged.contactMaterial.bit, 8u);
  EXPECT_EQ(merged.ownObject, reinterpret_cast<Physics::Object*>(0x10));
  // Delivered once: the next step starts empty.
  accumulator.Flush();
  EXPECT_EQ(observer.received.size(), 1u);
}

TEST_F(AccumulatorTest, TwoSlotsThenContactsAreLost) {
  accumulator.OnCollision(Contact({0.0f, 0.0f, 0.0f}, 1.0f, 1.0f));
  accumulator.OnCollision(Contact({5.0f, 0.0f, 0.0f}, 1.0f, 2.0f));
  // 5 m from the nearer slot, so it can't merge, and both slots are taken: it is dropped and
  // displaces neither of them.
  accumulator.OnCollision(Contact({10.0f, 0.0f, 0.0f}, 1.0f, 3.0f));
  accumulator.Flush();
  ASSERT_EQ(observer.received.size(), 2u);
  EXPECT_EQ(observer.received[0].contactVelocity.x, 1.0f);
  EXPECT_EQ(observer.received[1].contactVelocity.x, 2.0f);
}

TEST_F(AccumulatorTest, MergeDistanceCases) {
  struct Case {
    const char* what;
    GVector3 third;
    float impulse;
    float firstImpulse, secondImpulse;
  };
  // Slots at x = 0 and x = 2.3; the third contact merges into the first slot within reach.
  const Case cases[] = {
      {"exactly 1 m merges", {1.0f, 0.0f, 0.0f}, 1.0f, 2.0f, 1.0f},
      {"0.8 m from the second, 1.5 m from the first", {1.5f, 0.0f, 0.0f}, 1.0f, 1.0f, 2.0f},
      {"zero impulse is ignored", {0.1f, 0.0f, 0.0f}, 0.0f, 1.0f, 1.0f},
      {"negative impulse is ignored", {0.1f, 0.0f, 0.0f}, -2.0f, 1.0f, 1.0f},
  };
  // The cases share one accumulator, so each relies on the Flush before it having emptied both
  // slots. In the first, a squared distance of 1.0 equals the squared radius and still merges, so
  // the limit is inclusive. In the second, 1.5 m is out of the first slot's reach and the contact
  // goes on to the second.
  for (const Case& c : cases) {
    observer.received.clear();
    accumulator.OnCollision(Contact({0.0f, 0.0f, 0.0f}, 1.0f));
    accumulator.OnCollision(Contact({2.3f, 0.0f, 0.0f}, 1.0f));
    accumulator.OnCollision(Contact(c.third, c.impulse));
    accumulator.Flush();
    ASSERT_EQ(observer.received.size(), 2u) << c.what;
    EXPECT_FLOAT_EQ(observer.received[0].impulse, c.firstImpulse) << c.what;
    EXPECT_FLOAT_EQ(observer.received[1].impulse, c.secondImpulse) << c.what;
  }
}

TEST_F(AccumulatorTest, ZeroImpulseAloneDeliversNothing) {
  // Without impulse a contact doesn't open a slot either, even when both are free.
  accumulator.OnCollision(Contact({0.0f, 0.0f, 0.0f}, 0.0f));
  accumulator.Flush();
  EXPECT_TRUE(observer.received.empty());
}

TEST_F(AccumulatorTest, LateSubscriberHearsTheNextStepOnly) {
  RecordingObserver late;
  SubscriberHelper<Physics::VehicleCollisionsObserver> lateSubscription(&late);
  accumulator.OnCollision(Contact({0.0f, 0.0f, 0.0f}, 1.0f));
  accumulator.Flush();
  lateSubscription.Subscribe(&accumulator.GetPublisher());
  // Same point as the contact already flushed, yet it arrives with impulse 2 and not 3: nothing
  // carries over from one step to the next.
  accumulator.OnCollision(Contact({0.0f, 0.0f, 0.0f}, 2.0f));
  accumulator.Flush();
  EXPECT_EQ(observer.received.size(), 2u);
  ASSERT_EQ(late.received.size(), 1u);
  EXPECT_EQ(late.received[0].impulse, 2.0f);
}

TEST_F(AccumulatorTest, DestroyingTheAccumulatorDetachesItsObservers) {
  // On the heap, so that it can be destroyed while its observer and the publisher it listens to
  // live on.
  auto* own = new Physics::VehicleCollisionAccumulator;
  RecordingObserver other;
  SubscriberHelper<Physics::VehicleCollisionsObserver> otherSubscription(&other);
  otherSubscription.Subscribe(&own->GetPublisher());
  // The accumulator listens to a physics object's publisher in turn.
  PublisherHelper<Physics::VehicleCollisionsObserver> objectPublisher;
  own->GetSubscription().Subscribe(&objectPublisher);
  EXPECT_EQ(objectPublisher.Count(), 1);
  // Destruction has to cut both links, as publisher and as subscriber; otherwise the helpers left
  // behind would hold pointers to freed memory.
  delete own;
  EXPECT_FALSE(otherSubscription.IsSubscribed());
  EXPECT_EQ(objectPublisher.Count(), 0);
}

// Each observer appends its letter to a shared log, so the string spells the order of
// notification.
class Lifecycle : public Physics::VehicleLifecycleObserver {
 public:
  Lifecycle(std::string* log, char name) : m_log(log), m_name(name) {}
  void OnStepped() override { m_log->push_back(m_name); }

 private:
  std::string* m_log;
  char m_name;
};

TEST(VehiclePublishers, NotifyInSubscriptionOrderAndGrowPastEight) {
  PublisherHelper<Physics::VehicleLifecycleObserver> publisher;
  EXPECT_EQ(publisher.Count(), 0);
  std::string log;
  std::vector<Lifecycle> observers;
  observers.reserve(9);
  for (char c = 'a'; c < 'a' + 9; ++c) observers.emplace_back(&log, c);
  std::vector<std::unique_ptr<SubscriberHelper<Physics::VehicleLifecycleObserver>>> subscriptions;
  // The helpers keep pointers into the observers vector, so it must not grow from here on. The
  // publisher in turn holds the helpers' addresses, which the unique_ptrs keep fixed while their
  // own vector grows.
  for (Lifecycle& o : observers) subscriptions.push_back(std::make_unique<SubscriberHelper<Physics::VehicleLifecycleObserver>>(&o));
  for (int i = 0; i < 3; ++i) subscriptions[i]->Subscribe(&publisher);
  publisher.Notify([](Physics::VehicleLifecycleObserver& o) { o.OnStepped(); });
  EXPECT_EQ(log, "abc");
  subscriptions[1]->UnsubscribeAll();
  log.clear();
  publisher.Notify([](Physics::VehicleLifecycleObserver& o) { o.OnStepped(); });
  EXPECT_EQ(log, "ac");
  // Starts at b and passes over c, which is still subscribed: the count of 9 shows that
  // subscribing twice adds no second entry. The list is a, c, then b, then d to i.
  for (int i = 1; i < 9; ++i) subscriptions[i]->Subscribe(&publisher);
  EXPECT_EQ(publisher.Count(), 9);
  EXPECT_EQ(publisher.GetAt(2), subscriptions[1].get());  // the one that left joins again after c
  log.clear();
  publisher.Notify([](Physics::VehicleLifecycleObserver& o) { o.OnStepped(); });
  EXPECT_EQ(log, "acbdefghi");
}

}  // namespace

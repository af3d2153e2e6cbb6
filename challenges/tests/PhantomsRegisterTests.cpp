// The phantoms register's add and remove answers and the observers they tell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenges/Phantom.h"
#include "challenges/PhantomsRegister.h"
#include "genericlib/events/Subscriber.h"
#include "vehicle/VehicleCfg.h"

namespace {

// Writes each notification down as a short string, so that one comparison checks the kind, the Id
// and the order of all of them. The subscription is a member and ends with the log.
struct RegisterLog : PhantomsRegisterObserver {
  RegisterLog() : subscription(this) {}
  void OnPhantomAdded(Phantom* phantom) override { log.push_back("+" + std::string(phantom->GetParticipantObjId() == CObjectId("A") ? "A" : "B")); }
  // Removing anything but A is logged as "-?", so an unexpected removal shows up in the
  // comparison.
  void OnPhantomRemoved(const CObjectId& id) override { log.push_back(id == CObjectId("A") ? "-A" : "-?"); }
  SubscriberHelper<PhantomsRegisterObserver> subscription;
  std::vector<std::string> log;
};

// The answers run against the usual sense: false means the register changed, true that it did not.
// pSame is another phantom with A's Id and is refused as a duplicate, and null is refused too.
TEST(PhantomsRegisterTest, AddAndRemoveAnswerTrueOnlyWhenNothingChangesAndTellTheObserversOtherwise) {
  CVehicleCfg a, b, sameAsA;
  a.ParticipantHash = ParticipantId(CObjectId("A"));
  sameAsA.ParticipantHash = ParticipantId(CObjectId("A"));
  b.ParticipantHash = ParticipantId(CObjectId("B"));
  SinglePlayerGhostStateFactory factory;
  Phantom* pa = CreatePhantom(&a, factory);
  Phantom* pb = CreatePhantom(&b, factory);
  Phantom* pSame = CreatePhantom(&sameAsA, factory);
  PhantomsRegister phantoms;
  RegisterLog observer;
  // Subscribed before the first Add, or "+A" would be missing from the log.
  observer.subscription.Subscribe(&phantoms.GetPublisher());

  EXPECT_FALSE(phantoms.Add(pa));
  EXPECT_FALSE(phantoms.Add(pb));
  EXPECT_TRUE(phantoms.Add(pSame));
  EXPECT_TRUE(phantoms.Add(nullptr));
  EXPECT_EQ(phantoms.GetCount(), 2);
  EXPECT_EQ(phantoms.Find(CObjectId("A")), pa);
  EXPECT_TRUE(phantoms.Remove(CObjectId("C")));
  EXPECT_FALSE(phantoms.Remove(CObjectId("A")));
  // A is already gone, so the second removal changes nothing and the log keeps a single "-A".
  EXPECT_TRUE(phantoms.Remove(CObjectId("A")));
  EXPECT_EQ(phantoms.Find(CObjectId("B")), pb);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"+A", "+B", "-A"}));
  // The register does not own its phantoms: the test deletes all three, whether removed, still
  // registered or never accepted.
  DeletePhantom(pa);
  DeletePhantom(pb);
  DeletePhantom(pSame);
}

}  // namespace

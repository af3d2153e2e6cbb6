/*
 * Checks the two-sided link between a publisher and its subscriptions: an attach or detach made on
 * one side has to show on the other. A Watcher is observer and subscription owner in one. Notify
 * sends a vehicle number through a publisher to OnRespawn, which appends name plus number to a log
 * shared by the watchers of a test, and Join turns that log into one string whose word order is
 * the call order. The later tests set a Watcher's action to change the list, or destroy the
 * publisher, while a notification is still walking it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"

namespace publisher_tests {

// An observer interface as the game declares them.
class RespawnObserver {
 public:
  virtual ~RespawnObserver() = default;
  virtual bool OnRespawn(int vehicle) = 0;
};

// An owner that implements the interface and holds its own subscription.
struct Watcher : RespawnObserver {
  // The subscription gets this object's address as its observer, so a Watcher has to stay where it
  // was built. The tests keep them as locals or behind unique_ptr, not by value in a vector that
  // could move them.
  Watcher(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)), subscription(this) {}
  bool OnRespawn(int vehicle) override {
    // Logged before the action runs, so the call is on record even when the action detaches this
    // watcher or destroys the publisher.
    log->push_back(name + std::to_string(vehicle));
    if (action) action();
    return true;
  }
  std::vector<std::string>* log;
  std::string name;
  std::function<void()> action;
  // Declared last and therefore destroyed first: the subscription leaves its publishers while the
  // name, the action and the log pointer still exist.
  SubscriberHelper<RespawnObserver> subscription;
};

// The lambda drops the bool that OnRespawn returns, so no observer's answer can influence the walk
// here.
void Notify(Publisher<RespawnObserver>& publisher, int vehicle) {
  publisher.Notify([vehicle](RespawnObserver& o) { o.OnRespawn(vehicle); });
}

std::string Join(const std::vector<std::string>& log) {
  std::string out;
  // The space goes in only once out has text: {"a1", "b1"} gives "a1 b1", and an empty log gives
  // an empty string.
  for (const std::string& s : log) out += (out.empty() ? "" : " ") + s;
  return out;
}

TEST(Publisher, SubscriptionsAreNotifiedInOrderOnceEach) {
  std::vector<std::string> log;
  PublisherHelper<RespawnObserver> publisher;
  Watcher a(&log, "a"), b(&log, "b");
  a.subscription.Subscribe(&publisher);
  b.subscription.Subscribe(&publisher);
  a.subscription.Subscribe(&publisher);  // twice: one entry on each side
  // The repeated call neither adds a second entry nor moves a to the end; otherwise the log below
  // would read "a1 b1 a1" or "b1 a1".
  EXPECT_EQ(publisher.Count(), 2);
  Notify(publisher, 1);
  EXPECT_EQ(Join(log), "a1 b1");
  EXPECT_TRUE(a.subscription.IsSubscribed());
  EXPECT_EQ(a.subscription.GetPublisher(), &publisher);
}

TEST(Publisher, ASingleSubscriptionFollowsItsLastPublisher) {
  std::vector<std::string> log;
  PublisherHelper<RespawnObserver> first, second;
  Watcher w(&log, "w");
  w.subscription.Subscribe(&first);
  // Without SetMultiple a subscription has room for one publisher, so this call first takes w off
  // the other list. Vehicle 1 then reaches nobody and the log holds just "w2".
  w.subscription.Subscribe(&second);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(second.Count(), 1);
  Notify(first, 1);
  Notify(second, 2);
  EXPECT_EQ(Join(log), "w2");

  // In single mode null is a plain detach. With SetMultiple the same call adds an empty entry
  // instead, as SeveralPublishersSurviveTheLossOfOne shows.
  w.subscription.Subscribe(nullptr);
  EXPECT_EQ(second.Count(), 0);
  EXPECT_FALSE(w.subscription.IsSubscribed());
}

TEST(Publisher, NoObserverNoAttachment) {
  std::vector<std::string> log;
  PublisherHelper<RespawnObserver> publisher;
  // Built without an observer: there would be nobody to call, so Subscribe must leave the
  // publisher's list empty.
  SubscriberHelper<RespawnObserver> bare;
  bare.Subscribe(&publisher);
  EXPECT_EQ(publisher.Count(), 0);

  Watcher multi(&log, "m");
  multi.subscription.SetMultiple();
  PublisherHelper<RespawnObserver> other;
  multi.subscription.Subscribe(&publisher);
  multi.subscription.Subscribe(&other);
  Watcher single(&log, "s");
  single.subscription.Subscribe(&publisher);
  // A null observer detaches from every publisher.
  multi.subscription.SetObserver(nullptr);
  single.subscription.SetObserver(nullptr);
  EXPECT_EQ(publisher.Count(), 0);
  EXPECT_EQ(other.Count(), 0);
  EXPECT_FALSE(multi.subscription.IsSubscribed());
  EXPECT_FALSE(single.subscription.IsSubscribed());
  // Still without an observer, so a subscription that was attached before is refused just like the
  // bare one.
  multi.subscription.Subscribe(&publisher);
  EXPECT_EQ(publisher.Count(), 0);
}

// The publisher dies at the end of the inner block while its three watchers live on. It has to
// clear their side of the link, or they would go on pointing at a destroyed object, and it must do
// so without calling OnRespawn.
TEST(Publisher, DestroyingAPublisherDetachesWithoutCalling) {
  std::vector<std::string> log;
  Watcher a(&log, "a"), b(&log, "b"), c(&log, "c");
  {
    PublisherHelper<RespawnObserver> publisher;
    a.subscription.Subscribe(&publisher);
    b.subscription.Subscribe(&publisher);
    c.subscription.Subscribe(&publisher);
  }
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(a.subscription.IsSubscribed());
  EXPECT_FALSE(b.subscription.IsSubscribed());
  EXPECT_FALSE(c.subscription.IsSubscribed());
  // And they may subscribe again.
  PublisherHelper<RespawnObserver> next;
  a.subscription.Subscribe(&next);
  EXPECT_EQ(next.Count(), 1);
}

TEST(Publisher, DestroyingASubscriptionLeavesEveryPublisherInOrder) {
  std::vector<std::string> log;
  PublisherHelper<RespawnObserver> p1, p2;
  Watcher first(&log, "first"), last(&log, "last"), onP2(&log, "p2-");
  first.subscription.Subscribe(&p1);
  onP2.subscription.Subscribe(&p2);
  {
    // Lives in an inner block so that its destructor runs while both publishers still exist.
    Watcher middle(&log, "middle");
    middle.subscription.SetMultiple();
    middle.subscription.Subscribe(&p1);
    middle.subscription.Subscribe(&p2);
    EXPECT_EQ(middle.subscription.GetPublisherCount(), 2);
    // Joins after middle, which makes the list first, middle, last. When middle goes, the gap must
    // close without reordering: position 1 then holds last.
    last.subscription.Subscribe(&p1);
  }
  EXPECT_EQ(p1.Count(), 2);
  EXPECT_EQ(p1.GetAt(0), &first.subscription);
  EXPECT_EQ(p1.GetAt(1), &last.subscription);
  EXPECT_EQ(p2.Count(), 1);
  Notify(p1, 1);
  EXPECT_EQ(Join(log), "first1 last1");
}

TEST(Publisher, SeveralPublishersSurviveTheLossOfOne) {
  std::vector<std::string> log;
  PublisherHelper<RespawnObserver> b;
  Watcher w(&log, "w");
  w.subscription.SetMultiple();
  {
    PublisherHelper<RespawnObserver> a;
    w.subscription.Subscribe(&a);
    w.subscription.Subscribe(&b);
    w.subscription.Subscribe(nullptr);  // kept as an entry, attaches nothing
    EXPECT_EQ(w.subscription.GetPublisherCount(), 3);
  }
  // The entries were a, b and null. The death of a removes its entry alone, so b moves from
  // position 1 to 0 and the null entry still counts: 3 - 1 = 2.
  EXPECT_EQ(w.subscription.GetPublisherCount(), 2);
  EXPECT_EQ(w.subscription.GetPublisherAt(0), &b);
  Notify(b, 4);
  EXPECT_EQ(Join(log), "w4");
  w.subscription.UnsubscribeAll();
  EXPECT_EQ(w.subscription.GetPublisherCount(), 0);
  EXPECT_EQ(b.Count(), 0);
}

TEST(Publisher, UnsubscribeAndRemoveAtTellBothSides) {
  std::vector<std::string> log;
  PublisherHelper<RespawnObserver> publisher;
  Watcher a(&log, "a"), b(&log, "b"), stranger(&log, "x");
  a.subscription.Subscribe(&publisher);
  b.subscription.Subscribe(&publisher);
  publisher.Unsubscribe(&stranger.subscription);  // not listed: nothing
  publisher.RemoveAt(5);                          // no such position: nothing
  EXPECT_EQ(publisher.Count(), 2);
  // Position 0 is a. The removal starts at the publisher, yet the subscription must learn of it;
  // the Unsubscribe of b below is checked the same way.
  publisher.RemoveAt(0);
  EXPECT_FALSE(a.subscription.IsSubscribed());
  publisher.Unsubscribe(&b.subscription);
  EXPECT_FALSE(b.subscription.IsSubscribed());
  EXPECT_EQ(publisher.Count(), 0);
}

// Rules for a list that changes under a walk: an observer detached before its turn is not called,
// and those that stay are neither skipped nor called twice. Each case runs with a fresh publisher
// and fresh watchers.
TEST(Publisher, ObserversChangingTheListDuringANotification) {
  enum Action { kDetachSelf, kDetachNext, kDetachEarlier, kAttachMany };
  struct Case {
    Action action;
    // The joined log, with "|" between the first and the second notification. The attaching case
    // has one notification and so no bar.
    const char* heard;
  };
  // Subscribed in the order a, b (acts), c, d.
  const Case cases[] = {
      {kDetachSelf, "a1 b1 c1 d1 | a2 c2 d2"},
      {kDetachNext, "a1 b1 d1 | a2 b2 d2"},
      {kDetachEarlier, "a1 b1 c1 d1 | b2 c2 d2"},
      {kAttachMany, "a1 b1 c1 d1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    PublisherHelper<RespawnObserver> publisher;
    Watcher a(&log, "a"), b(&log, "b"), cw(&log, "c"), d(&log, "d");
    // Declared after the log and the publisher, so the newcomers are destroyed before the things
    // they point to.
    std::vector<std::unique_ptr<Watcher>> newcomers;
    for (Watcher* w : {&a, &b, &cw, &d}) w->subscription.Subscribe(&publisher);
    // b is notified again in the second round of some cases; the flag keeps its action to a single
    // run.
    bool done = false;
    b.action = [&] {
      if (done) return;
      done = true;
      switch (c.action) {
        // b leaves from position 1 during its own call and c slides into that place. A walk that
        // simply stepped to position 2 would miss c; the expected "a1 b1 c1 d1" rules that out.
        case kDetachSelf: b.subscription.UnsubscribeAll(); break;
        // c goes before its turn, so it must stay silent in this very round while d is still
        // reached: "a1 b1 d1".
        case kDetachNext: cw.subscription.UnsubscribeAll(); break;
        // a was already called. Its removal shifts b, c and d down by one, and the walk has to
        // shift with them or c is lost.
        case kDetachEarlier: a.subscription.UnsubscribeAll(); break;
        case kAttachMany:
          // Grows (and moves) the list being walked.
          for (int i = 0; i < 20; ++i) {
            newcomers.push_back(std::make_unique<Watcher>(&log, "n"));
            newcomers.back()->subscription.Subscribe(&publisher);
          }
          break;
      }
    };
    Notify(publisher, 1);
    if (c.action == kAttachMany) {
      // Whether the newcomers hear this notification is open; each hears it at most once.
      int heardByNewcomers = 0;
      for (const std::string& s : log) heardByNewcomers += s == "n1";
      EXPECT_LE(heardByNewcomers, 20);
      // Taking out the entries of the newcomers leaves the part that is fixed: the four first
      // observers, in order, once.
      log.erase(std::remove(log.begin(), log.end(), std::string("n1")), log.end());
      EXPECT_EQ(Join(log), c.heard);
      // 4 first observers + 20 newcomers.
      EXPECT_EQ(publisher.Count(), 24);
      continue;
    }
    log.push_back("|");
    Notify(publisher, 2);
    EXPECT_EQ(Join(log), c.heard) << "action " << c.action;
  }
}

TEST(Publisher, APublisherDestroyedByItsOwnNotificationEndsTheWalk) {
  std::vector<std::string> log;
  auto publisher = std::make_unique<PublisherHelper<RespawnObserver>>();
  Watcher a(&log, "a"), b(&log, "b");
  a.subscription.Subscribe(publisher.get());
  b.subscription.Subscribe(publisher.get());
  // Destroys the publisher from inside its own Notify. After a's call the walk may not touch the
  // list again, so b is not called, though it must still learn that its publisher is gone.
  a.action = [&] { publisher.reset(); };
  Notify(*publisher, 1);
  EXPECT_EQ(Join(log), "a1");
  EXPECT_FALSE(b.subscription.IsSubscribed());
}

TEST(Publisher, TheListGrowsPastItsReservedRoomInOrder) {
  std::vector<std::string> log;
  PublisherHelper<RespawnObserver> publisher;
  std::vector<std::unique_ptr<Watcher>> watchers;
  std::string expected;
  for (int i = 0; i < 9; ++i) {
    watchers.push_back(std::make_unique<Watcher>(&log, "w" + std::to_string(i) + "-"));
    watchers.back()->subscription.Subscribe(&publisher);
    // Builds "w0-3 w1-3" and so on up to "w8-3". The dash in the name keeps the watcher's index
    // apart from the vehicle number 3.
    expected += (i ? " w" : "w") + std::to_string(i) + "-3";
  }
  EXPECT_EQ(publisher.Count(), 9);
  Notify(publisher, 3);
  EXPECT_EQ(Join(log), expected);
}

}  // namespace publisher_tests

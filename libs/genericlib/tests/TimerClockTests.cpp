/*
 * Runs countdown clocks through Advance and checks what is left, when they stop and which events
 * they fire. A step arrives in seconds as a float, becomes whole milliseconds and is taken off the
 * running clock; at expiry the clock fires the event node it holds through its name, and a log
 * subscribed to the parent path notes it. Parents pass start, steps and stop on to their children,
 * and a registry does the stepping and searching for the trees added to it. The event registry is
 * one object for the whole program, so the tests keep to paths of their own.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/SynchronizableTimerClock.h"
#include "genericlib/events/TimerClock.h"
#include "genericlib/events/TimerClockRegistry.h"

namespace timer_clock_tests {

using Node = EventRegistry::EventNode;

// Looks the node up without creating it, so -1 means there is none. The lookup itself holds a
// reference, which is subtracted from the count and then given back.
int RefsOf(const char* path) {
  Node* node = EventRegistry::GetInstance()->AcquireNode(path, 0, true);
  if (node == nullptr) return -1;
  const int refs = node->RefCount - 1;
  EventRegistry::GetInstance()->ReleaseNode(node);
  return refs;
}

// Hears every event under a path and notes which path fired, and whether a record came with it.
struct ExpiryLog : EventRegistry::AbstractHandler {
  explicit ExpiryLog(const char* path) { Subscribe(path); }
  // An event carries only the id of its path, so a path must be named here first to appear in the
  // log; others show up as "?".
  void Expect(const char* path) { names[CObjectId(path).ToUInt64()] = path; }
  // Subscribed to a parent path such as "Timers", the log also hears the nodes below it; the
  // firing node tells which one it was.
  void OnEvent(Node* firingNode, const KIV::Metadata::Class* paramClass, void* params) override {
    auto found = names.find(firingNode->PathId.ToUInt64());
    fired.push_back(found != names.end() ? found->second : "?");
    if (paramClass != nullptr || params != nullptr) fired.back() += "(with record)";
  }
  std::string Joined() const {
    std::string out;
    for (const std::string& s : fired) out += (out.empty() ? "" : " ") + s;
    return out;
  }
  std::map<KIV::uint64, std::string> names;
  std::vector<std::string> fired;
};

TEST(TimerClock, CountsDownInWholeMilliseconds) {
  ExpiryLog log("Timers");
  log.Expect("Timers/Countdown");
  TimerClock clock(CObjectId("Countdown"));
  // The name, not the id given to the constructor, is the path of the event, so without this line
  // the log would stay empty.
  clock.SetName("Timers/Countdown");
  clock.SetDuration(1000);
  clock.Start();
  clock.SetDuration(5);  // ignored while running
  EXPECT_EQ(clock.GetRemaining(), 1000u);

  // The steps of 400 go 1000, 600, 200. The third is larger than what is left, so the clock stops
  // at 0 and does not wrap below it.
  clock.Advance(0.4f);
  EXPECT_EQ(clock.GetRemaining(), 600u);
  clock.Advance(0.4f);
  EXPECT_EQ(clock.GetRemaining(), 200u);
  EXPECT_TRUE(log.fired.empty());
  clock.Advance(0.4f);  // 400 > 200
  EXPECT_EQ(clock.GetRemaining(), 0u);
  EXPECT_FALSE(clock.IsRunning());
  EXPECT_EQ(log.Joined(), "Timers/Countdown");
  clock.Advance(0.4f);  // stopped: nothing more
  EXPECT_EQ(log.fired.size(), 1u);
}

TEST(TimerClock, ReachingZeroExactlyExpiresOnTheNextWholeMillisecond) {
  ExpiryLog log("Timers");
  log.Expect("Timers/Exact");
  TimerClock clock(CObjectId("Exact"));
  clock.SetName("Timers/Exact");
  clock.SetDuration(500);
  clock.Start();
  // A step equal to what is left brings the clock to 0 but doesn't end it; expiry needs a step
  // larger than the rest. The 0 ms step isn't larger than 0, the 1 ms step is.
  clock.Advance(0.5f);
  EXPECT_EQ(clock.GetRemaining(), 0u);
  EXPECT_TRUE(clock.IsRunning());
  clock.Advance(0.0005f);  // 0 ms
  EXPECT_TRUE(clock.IsRunning());
  EXPECT_TRUE(log.fired.empty());
  clock.Advance(0.001f);
  EXPECT_FALSE(clock.IsRunning());
  EXPECT_EQ(log.Joined(), "Timers/Exact");
}

TEST(TimerClock, StepsInMilliseconds) {
  struct Case {
    float seconds;
    KIV::uint32 milliseconds;
  };
  // Fractions are cut off, not rounded. 0.02f lies just below 0.02 and gives 19; a product rounded
  // to float would already be 20, so the multiplication needs more precision than that. A negative
  // step wraps round as unsigned: -1 becomes 0xFFFFFFFF.
  const Case cases[] = {
      {0.0f, 0}, {0.4f, 400}, {0.0005f, 0}, {0.001f, 1}, {0.02f, 19}, {0.0169f, 16}, {1.5f, 1500}, {-0.001f, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(TimerClockBase::StepMilliseconds(c.seconds), c.milliseconds) << c.seconds;
  // Not a number of any size: no step.
  EXPECT_EQ(TimerClockBase::StepMilliseconds(std::numeric_limits<float>::infinity()), 0u);
  EXPECT_EQ(TimerClockBase::StepMilliseconds(std::numeric_limits<float>::quiet_NaN()), 0u);
}

TEST(SynchronizableTimerClock, ADurationCountsFromTheTimeElapsed) {
  ExpiryLog log("Timers");
  log.Expect("Timers/Sync");
  SynchronizableTimerClock clock(CObjectId("Sync"), "Timers/Sync");
  clock.SetDuration(1000);
  clock.Start();
  clock.Advance(0.2f);
  EXPECT_EQ(clock.GetElapsed(), 200);
  // Unlike TimerClock, this clock counts up to an end time: 200 elapsed plus 500 gives 700. The
  // steps of 300 and 200 then reach exactly 700, which is enough to expire here.
  clock.SetDuration(500);  // also while running: ends at 700
  EXPECT_EQ(clock.GetRemaining(), 500u);
  clock.Advance(0.3f);
  EXPECT_EQ(clock.GetRemaining(), 200u);
  EXPECT_TRUE(log.fired.empty());
  clock.Advance(0.2f);  // reaches its end: expires in this very step
  EXPECT_FALSE(clock.IsRunning());
  EXPECT_EQ(clock.GetEndTime(), 0);
  EXPECT_EQ(log.Joined(), "Timers/Sync");
}

TEST(TimerClock, AParentRunsItsChildrenInSequence) {
  // Steps that overshoot each child, and steps that bring each child exactly to 0.
  for (float step : {0.15f, 0.1f}) {
    ExpiryLog log("Seq");
    for (const char* path : {"Seq/Parent", "Seq/A", "Seq/B", "Seq/C"}) log.Expect(path);
    TimerClock parent(CObjectId("Parent")), a(CObjectId("A")), b(CObjectId("B")), c(CObjectId("C"));
    parent.SetName("Seq/Parent");
    a.SetName("Seq/A");
    b.SetName("Seq/B");
    c.SetName("Seq/C");
    a.SetDuration(100);
    c.SetDuration(200);
    parent.AddChild(&a);
    parent.AddChild(&b);
    parent.AddChild(&c);
    parent.AddChild(&parent);  // ignored
    EXPECT_EQ(parent.GetChildren().Count(), 3);
    EXPECT_EQ(c.GetParent(), &parent);

    // Starting the parent starts only the first child; C waits until the ones before it are done.
    parent.Start();
    EXPECT_TRUE(a.IsRunning());
    EXPECT_FALSE(c.IsRunning());
    TimerClock late(CObjectId("Late"));
    late.SetDuration(10);
    parent.AddChild(&late);  // ignored while running
    EXPECT_EQ(parent.GetChildren().Count(), 3);

    // The limit of ten frames keeps a parent that never stops from hanging the test.
    for (int frame = 0; frame < 10 && parent.IsRunning(); ++frame) parent.Advance(step);
    EXPECT_FALSE(parent.IsRunning()) << "step " << step;
    // Each child's event before the parent's; the child without time is skipped. No records.
    EXPECT_EQ(log.Joined(), "Seq/A Seq/C Seq/Parent") << "step " << step;
  }
}

TEST(TimerClock, RegistryFindsAndAdvancesClocks) {
  TimerClockRegistry registry;
  TimerClock root(CObjectId("Root")), child(CObjectId("Child")), grandchild(CObjectId("Grandchild"));
  SynchronizableTimerClock other(CObjectId("Other"));
  grandchild.SetDuration(50);
  child.SetDuration(1);  // a parent in a sequence needs time left to be run
  child.AddChild(&grandchild);
  root.AddChild(&child);
  EXPECT_TRUE(registry.AddClock(&root));
  EXPECT_FALSE(registry.AddClock(&root));
  EXPECT_TRUE(registry.AddClock(&other));

  // Only root and other were added; the grandchild is found by searching down from root.
  EXPECT_EQ(registry.Find(CObjectId("Grandchild")), &grandchild);
  EXPECT_EQ(registry.Find(CObjectId("Other")), &other);
  EXPECT_EQ(registry.Find(CObjectId("Nobody")), nullptr);
  EXPECT_EQ(root.FindClock(CObjectId("Root")), &root);
  // A child has no registry entry of its own and gets to the registry through its parents.
  EXPECT_EQ(grandchild.GetRegistry(), &registry);
  TimerClock loose(CObjectId("Loose"));
  EXPECT_EQ(loose.GetRegistry(), nullptr);

  root.Start();
  EXPECT_TRUE(grandchild.IsRunning());
  registry.Advance(0.02f);  // just under 20 ms as a float: 19 whole milliseconds
  // 50 - 19 = 31. The step passed through root and child to the grandchild, the clock that is
  // really counting here.
  EXPECT_EQ(grandchild.GetRemaining(), 31u);
  root.Stop();
  EXPECT_FALSE(grandchild.IsRunning());
  // Stop went down the tree too, so this step changes nothing.
  registry.Advance(0.02f);
  EXPECT_EQ(grandchild.GetRemaining(), 31u);

  registry.Remove(&root);
  EXPECT_EQ(registry.Find(CObjectId("Grandchild")), nullptr);
  // Removing root takes its whole tree out of the search and leaves only the other clock.
  EXPECT_EQ(registry.Count(), 1);
}

TEST(TimerClock, TheNameHoldsItsEventNode) {
  {
    TimerClock clock(CObjectId("Named"));
    EXPECT_EQ(clock.GetNode(), nullptr);  // no name: no node, no event
    clock.SetName("Names/First");
    EXPECT_EQ(RefsOf("Names/First"), 1);
    clock.SetName("Names/Second");
    // Renaming lets go of the old node, and with no holder left the node itself disappears.
    EXPECT_EQ(RefsOf("Names/First"), -1);
    EXPECT_EQ(RefsOf("Names/Second"), 1);
    EXPECT_STREQ(clock.GetName().c_str(), "Names/Second");
    clock.SetName("");
    EXPECT_EQ(clock.GetNode(), nullptr);
    // The parent node "Names" goes as well once nothing below it is held.
    EXPECT_EQ(RefsOf("Names"), -1);
    // Left named at the end of the block, so the check after it shows that the destructor gives
    // the node back.
    clock.SetName("Names/Third");
  }
  EXPECT_EQ(RefsOf("Names"), -1);
}

}  // namespace timer_clock_tests

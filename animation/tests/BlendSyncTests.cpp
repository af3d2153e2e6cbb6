// Play-time synchronisation of blended node pairs (whole clip and sync-key
// segments), the speed factors of a pair, event filtering, and the transition
// condition base.
#include <gtest/gtest.h>

#include <vector>

#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupTransitionCondition.h"
#include "animation/blend/BlendSetupUniqueData.h"
#include "animation/motion/EventManager.h"
#include "support/SampleActors.h"
#include "support/TestBlendObject.h"

using namespace AnimKit;
using AnimKitSamples::KitScope;
using AnimKitSamples::TestNode;

namespace {

// A root with a leader and a follower clip, both with records after the first
// update.
struct PairScope {
  // Members are built in declaration order, so the kit exists before the setup and nodes below are
  // allocated, and it is torn down after the destructor body has deleted the instance.
  KitScope kit;
  BlendSetup *setup = new BlendSetup("sync");
  TestNode *root = new TestNode(setup, "RootNode");
  TestNode *leader = nullptr;
  TestNode *follower = nullptr;
  BlendSetupInstance *instance = nullptr;
  // The two clips go into input ports 0 and 1 of the root, so updating the root through the
  // instance reaches both. No actor is passed to the instance: the tests here deal with timing,
  // weights and events, not with poses.
  PairScope() {
    setup->SetRootStateMachine(root);
    leader = new TestNode(setup, "Leader", true);
    follower = new TestNode(setup, "Follower", true);
    root->AddChildNode(leader);
    root->AddChildNode(follower);
    root->AddConnection(leader, 0, 0);
    root->AddConnection(follower, 0, 1);
    instance = BlendSetupInstance::Create(setup, nullptr, nullptr);
    // A step of zero seconds is enough to create the per-instance records that L() and F() look
    // up. Those lookups would have nothing to return before this call.
    instance->Update(0.0f);
    // Puts both records back to a known start. Tests that set no speed rely on it: the first one
    // gets 0.75 and 1.5 only if both clips start at speed 1, and the segment test relies on a sync
    // index of -1.
    L()->ResetTiming();
    F()->ResetTiming();
  }
  ~PairScope() { delete instance; }
  NodeUniqueData *L() { return leader->FindUniqueNodeData(instance); }
  NodeUniqueData *F() { return follower->FindUniqueNodeData(instance); }
  // Replaces the sync keys of a record and gives the track and the clip the same duration. The
  // track needs the duration for its last segment, which runs from the last key over the end to
  // the first key: keys at 0 and 0.25 in a 1 s clip make segments of 0.25 and 0.75.
  static void Keys(NodeUniqueData *d,
                   std::vector<std::pair<int32_t, float>> keys,
                   float duration) {
    // Keys from an earlier call would otherwise stay in the track and shift the segment indexes.
    d->GetSyncTrack().Clear();
    for (const auto &[id, time] : keys) {
      d->GetSyncTrack().AddMarker(id, time);
    }
    d->GetSyncTrack().SetDuration(duration);
    d->SetDuration(duration);
  }
};

} // namespace

// Full-clip mode with both clips at speed 1 and weight 0.5. The leader's factor is halfway between
// 1 and 1/2, so 0.75, and the follower's is halfway between 2/1 and 1, so 1.5. Both clips then
// take 4/3 s per cycle, which is what keeps them in step.
TEST(BlendSync, FullClipBlendsSpeedsSoBothNeedTheSameTimePerCycle) {
  {
    PairScope s;
    s.L()->SetDuration(1.0f);
    s.F()->SetDuration(2.0f);
    s.L()->SetCurrentPlayTime(0.25f);
    // The last argument is modifyLeader. With true the leader's own speed is changed as well; the
    // second half of the test passes false.
    s.follower->SyncPlayTime(s.instance, s.leader, 0.5f, 2, false, true);
    EXPECT_FLOAT_EQ(s.L()->GetPlaySpeed(), 0.75f);
    EXPECT_FLOAT_EQ(s.F()->GetPlaySpeed(), 1.5f);
    EXPECT_FLOAT_EQ(s.L()->GetDuration() / s.L()->GetPlaySpeed(),
                    s.F()->GetDuration() / s.F()->GetPlaySpeed());
    EXPECT_FLOAT_EQ(s.F()->GetCurrentPlayTime(),
                    0.5f); // a quarter of the clip, as the leader
  }

  // Without modifyLeader and at weight 0 the follower runs at the leader's
  // pace.
  PairScope t;
  t.L()->SetDuration(1.0f);
  t.F()->SetDuration(2.0f);
  t.L()->SetPlaySpeed(1.0f);
  // At weight 0 the pair keeps the leader's speed of 1, and the follower has to cover 2 s in the
  // same time as the leader's 1 s, hence speed 2.
  t.follower->SyncPlayTime(t.instance, t.leader, 0.0f, 2, false, false);
  EXPECT_FLOAT_EQ(t.L()->GetPlaySpeed(), 1.0f);
  EXPECT_FLOAT_EQ(t.F()->GetPlaySpeed(), 2.0f);
}

// Mode 1 uses sync segments only if the follower has keys too, and falls back to the whole clip
// otherwise. The times are chosen so that the three paths give different results: 0.25 is halfway
// through the leader's first segment and so maps to half of 1.5 s, while a quarter of the whole 2
// s clip is 0.5.
TEST(BlendSync, TheDispatcherChoosesByModeAndKeys) {
  struct Case {
    const char *label;
    uint32_t mode;
    bool followerKeys;
    float expectedTime;
  };
  // Leader at 0.25 of a 1 s clip with keys 7@0, 9@0.5; follower 2 s with keys
  // 7@0, 9@1.5. Segments place it at 0.75, the whole clip at 0.5; mode 0 leaves
  // it at 0.1.
  const Case cases[] = {
      {"disabled", 0, true, 0.1f},
      {"event track", 1, true, 0.75f},
      {"event track without follower keys", 1, false, 0.5f},
      {"full clip", 2, true, 0.5f},
  };
  for (const Case &c : cases) {
    PairScope s;
    PairScope::Keys(s.L(), {{7, 0.0f}, {9, 0.5f}}, 1.0f);
    PairScope::Keys(
        s.F(),
        c.followerKeys
            ? std::vector<std::pair<int32_t, float>>{{7, 0.0f}, {9, 1.5f}}
            : std::vector<std::pair<int32_t, float>>{},
        2.0f);
    s.L()->SetCurrentPlayTime(0.25f);
    // A start time that no synchronisation would produce here, so an untouched follower can be
    // told from a synchronised one.
    s.F()->SetCurrentPlayTime(0.1f);
    s.follower->SyncPlayTime(s.instance, s.leader, 0.0f, c.mode, false, false);
    EXPECT_FLOAT_EQ(s.F()->GetCurrentPlayTime(), c.expectedTime) << c.label;
  }
  PairScope s;
  s.F()->SetCurrentPlayTime(0.1f);
  // Full-clip mode is asked for, but without a leader there is nothing to follow and the call must
  // leave the time alone.
  s.follower->SyncPlayTime(s.instance, nullptr, 0.0f, 2, false,
                           false); // no leader
  EXPECT_FLOAT_EQ(s.F()->GetCurrentPlayTime(), 0.1f);
}

// The leader is halfway through its segment from 7 to 9, so the follower lands halfway through its
// own, at 0.5 of 1.0 s. A quarter of the whole clip would be 0.5 as well, so the indexes and flags
// checked below are what speak for the segment path.
TEST(BlendSync, EventTrackPlacesTheFollowerInItsMatchingSegment) {
  PairScope s;
  PairScope::Keys(s.L(), {{7, 0.0f}, {9, 0.5f}}, 1.0f);
  PairScope::Keys(s.F(), {{7, 0.0f}, {9, 1.0f}}, 2.0f);
  s.L()->SetCurrentPlayTime(0.25f);
  s.follower->SyncPlayTime(s.instance, s.leader, 0.0f, 1, false, false);
  EXPECT_FLOAT_EQ(s.F()->GetCurrentPlayTime(), 0.5f);
  EXPECT_EQ(s.L()->GetSyncIndex(), 0);
  EXPECT_EQ(s.F()->GetSyncIndex(), 0);
  // The leader's index moved from -1 to 0 this frame: both carry the
  // segment-change flag.
  EXPECT_TRUE(s.instance->GetIsObjectFlagEnabled(
      s.leader, BlendSetupObject::FLAG_SYNCINDEX_CHANGED));
  EXPECT_TRUE(s.instance->GetIsObjectFlagEnabled(
      s.follower, BlendSetupObject::FLAG_SYNCINDEX_CHANGED));
}

// An unsynchronised child copies the parent's speed of 2 and keeps its own time. A synchronised
// one is scaled by the durations: speed 2 * 2/4 = 1 and time 1/4 * 2 = 0.5. Either way the global
// weight comes from the parent and the local weight becomes 1, whatever it was before.
TEST(BlendSync, ChildOfAParentTakesItsSpeedOrFollowsItAndAlwaysItsWeight) {
  for (bool synced : {false, true}) {
    PairScope s;
    NodeUniqueData *parent = s.L();
    parent->SetDuration(4.0f);
    parent->SetCurrentPlayTime(1.0f);
    parent->SetPlaySpeed(2.0f);
    parent->SetGlobalWeight(0.3f);
    s.F()->SetDuration(2.0f);
    s.F()->SetLocalWeight(0.2f);
    if (synced) {
      // The flag on the child is what selects between the two behaviours; it belongs to the
      // instance, not to the node.
      s.instance->EnableObjectFlags(s.follower, BlendSetupObject::FLAG_SYNCED);
    }
    BlendSetupNode::SyncChild(s.instance, s.leader, s.follower, *parent);
    EXPECT_FLOAT_EQ(s.F()->GetPlaySpeed(), synced ? 1.0f : 2.0f) << synced;
    EXPECT_FLOAT_EQ(s.F()->GetCurrentPlayTime(), synced ? 0.5f : 0.0f)
        << synced;
    EXPECT_FLOAT_EQ(s.F()->GetGlobalWeight(), 0.3f);
    EXPECT_FLOAT_EQ(s.F()->GetLocalWeight(), 1.0f);
  }
  // Without a parent node a synchronised child keeps its timing but still takes
  // the weight.
  PairScope s;
  s.L()->SetGlobalWeight(0.4f);
  s.F()->SetPlaySpeed(3.0f);
  s.instance->EnableObjectFlags(s.follower, BlendSetupObject::FLAG_SYNCED);
  // The record passed last still supplies the weight although the parent node is null, so the two
  // arguments are used independently.
  BlendSetupNode::SyncChild(s.instance, nullptr, s.follower, *s.L());
  EXPECT_FLOAT_EQ(s.F()->GetPlaySpeed(), 3.0f);
  EXPECT_FLOAT_EQ(s.F()->GetGlobalWeight(), 0.4f);
}

// CalcSyncFactors returns the blended speed apart from the two factors. The speed is 1 + (3 - 1) *
// 0.5 = 2 in every case, even with synchronisation disabled; just the factors depend on mode, keys
// and index. The ratio is of whole durations or of the current segments: for the first segments
// the leader gets (0.25 / 1.5) * 0.5 + 0.5, about 0.583, and the follower 0.5 * 6 + 0.5 = 3.5.
TEST(BlendSync, SpeedFactorsOfAPair) {
  struct Case {
    const char *label;
    uint32_t mode;
    bool keys;
    int32_t leaderIndex;
    float leaderFactor, followerFactor;
  };
  // Leader 1 s at speed 1, follower 2 s at speed 3, weight 0.5: blended
  // speed 2. Keys: leader segments 0.25 / 0.75, follower segments 1.5 / 0.5.
  const Case cases[] = {
      {"disabled", 0, true, 0, 1.0f, 1.0f},
      {"durations", 2, true, 0, 0.5f * 0.5f + 0.5f, 0.5f * 2.0f + 0.5f},
      {"segments", 1, true, 0, (0.25f / 1.5f) * 0.5f + 0.5f,
       0.5f * (1.5f / 0.25f) + 0.5f},
      {"wrap segments", 1, true, 1, (0.75f / 0.5f) * 0.5f + 0.5f,
       0.5f * (0.5f / 0.75f) + 0.5f},
      {"index not set", 1, true, -1, 1.0f, 1.0f},
      {"no keys: durations", 1, false, 0, 0.5f * 0.5f + 0.5f,
       0.5f * 2.0f + 0.5f},
  };
  for (const Case &c : cases) {
    PairScope s;
    if (c.keys) {
      PairScope::Keys(s.L(), {{1, 0.0f}, {2, 0.25f}}, 1.0f);
      PairScope::Keys(s.F(), {{1, 0.0f}, {2, 1.5f}}, 2.0f);
    } else {
      s.L()->SetDuration(1.0f);
      s.F()->SetDuration(2.0f);
    }
    s.F()->SetPlaySpeed(3.0f);
    s.L()->SetSyncIndex(c.leaderIndex);
    // In the "index not set" case the follower still gets a valid index 0, so an unset leader
    // index alone must be enough to fall back to factors of 1.
    s.F()->SetSyncIndex(c.leaderIndex < 0 ? 0 : c.leaderIndex);
    // Starting from 0 makes a factor that is not written show up, since even the neutral result is
    // 1.
    float lf = 0.0f, ff = 0.0f, speed = 0.0f;
    CalcSyncFactors(s.instance, s.leader, s.follower, c.mode, 0.5f, &lf, &ff,
                    &speed);
    EXPECT_FLOAT_EQ(speed, 2.0f) << c.label;
    EXPECT_FLOAT_EQ(lf, c.leaderFactor) << c.label;
    EXPECT_FLOAT_EQ(ff, c.followerFactor) << c.label;
  }
}

// The master's event is 1 and the slave's is 2. Mode 0 takes the master's events, mode 1 the
// slave's, mode 2 both, and mode 3 the slave's once the weight is above 0.5: exactly 0.5 still
// gives the master's. Without a slave, modes 1 to 3 give the master's events.
TEST(BlendSync, EventFilterModes) {
  struct Case {
    uint32_t mode;
    bool slave;
    float weight;
    std::vector<int32_t> expected; // event type ids in the output
  };
  const Case cases[] = {
      {0, true, 0.9f, {1}},  {1, true, 0.1f, {2}},
      {1, false, 0.1f, {1}}, {2, true, 0.5f, {1, 2}},
      {2, false, 0.5f, {1}}, {3, true, 0.5f, {1}},
      {3, true, 0.51f, {2}}, {3, false, 0.9f, {1}},
      {4, true, 0.5f, {99}}, // unknown mode: the output is left as it was
  };
  for (const Case &c : cases) {
    PairScope s;
    NodeUniqueData out(nullptr);
    EventInfo e;
    e.eventTypeId = 99;
    // The output starts with an event of its own. It must be gone after a known mode, which shows
    // that the output is replaced and not appended to, and must survive an unknown one.
    out.GetEventBuffer().AddEvent(e);
    e.eventTypeId = 1;
    // Drops whatever the first update of the scope left in the record, so the master holds exactly
    // one event.
    s.L()->GetEventBuffer().Clear();
    s.L()->GetEventBuffer().AddEvent(e);
    e.eventTypeId = 2;
    s.F()->GetEventBuffer().Clear();
    s.F()->GetEventBuffer().AddEvent(e);
    FilterEvents(c.mode, &out, s.L(), c.slave ? s.F() : nullptr, c.weight);
    std::vector<int32_t> got;
    for (uint32_t i = 0; i < out.GetEventBuffer().GetNumEvents(); ++i) {
      got.push_back(out.GetEventBuffer().GetEvent(i).eventTypeId);
    }
    EXPECT_EQ(got, c.expected)
        << "mode " << c.mode << " slave " << c.slave << " weight " << c.weight;
  }
  // The output may be the master's own record: both nodes then keeps the
  // master's events first.
  PairScope s;
  EventInfo e;
  s.L()->GetEventBuffer().Clear();
  s.F()->GetEventBuffer().Clear();
  e.eventTypeId = 1;
  s.L()->GetEventBuffer().AddEvent(e);
  e.eventTypeId = 2;
  s.F()->GetEventBuffer().AddEvent(e);
  // The output and the slave are the same record here. Its event 2 must outlive the clearing of
  // the output and end up behind the master's event 1.
  FilterEvents(2, s.F(), s.L(), s.F(), 0.5f);
  ASSERT_EQ(s.F()->GetEventBuffer().GetNumEvents(), 2u);
  EXPECT_EQ(s.F()->GetEventBuffer().GetEvent(0).eventTypeId, 1);
  EXPECT_EQ(s.F()->GetEventBuffer().GetEvent(1).eventTypeId, 2);
}

// --- Transition conditions
// ---------------------------------------------------------------------

namespace {

// The smallest concrete condition. The test drives SetTestResult by hand, so the base class's
// change detection is checked apart from any evaluation.
class HoldsCondition : public BlendSetupTransitionCondition {
public:
  explicit HoldsCondition(BlendSetup *setup)
      : BlendSetupTransitionCondition(setup) {}
  uint32_t GetType() const override { return 0x7E5799; }
  const char *GetTypeString() const override { return "TestCondition"; }
  bool TestCondition(BlendSetupInstance *) override { return holds; }
  bool holds = false;
};

// Keeps the conditions in the order they were reported, so one comparison checks both how often
// the handler was called and for which condition.
struct ConditionCounter : EventHandler {
  std::vector<BlendSetupTransitionCondition *> heard;
  bool OnConditionChanged(BlendSetupInstance *,
                          BlendSetupTransitionCondition *c) override {
    heard.push_back(c);
    return true;
  }
};

} // namespace

// SetTestResult returns whether the result differs from the stored one, and an event goes out just
// in that case. Of the four calls the second and the fourth change it, so the handler hears the
// condition twice.
TEST(BlendTransitionCondition, OnlyAChangedResultReachesTheEventManager) {
  KitScope kit;
  auto *counter = new ConditionCounter();
  GetEventManager()->AddEventHandler(counter);
  BlendSetup *setup = new BlendSetup("conditions");
  auto *c = new HoldsCondition(setup);
  EXPECT_EQ(c->GetBaseType(),
            static_cast<uint32_t>(BlendSetupObject::BASETYPE_CONDITION));
  EXPECT_EQ(setup->GetNumObjects(), 1u);
  EXPECT_EQ(c->GetObjectIndex(), 0);
  EXPECT_FALSE(c->SetTestResult(nullptr, false)); // starts false: no change
  EXPECT_TRUE(c->SetTestResult(nullptr, true));
  EXPECT_FALSE(c->SetTestResult(nullptr, true));
  EXPECT_TRUE(c->GetLastTestResult());
  EXPECT_TRUE(c->SetTestResult(nullptr, false));
  EXPECT_EQ(counter->heard,
            (std::vector<BlendSetupTransitionCondition *>{c, c}));
  // Deleting the condition takes it out of its setup, so this has to happen while the setup still
  // exists.
  delete c;
  EXPECT_EQ(setup->GetNumObjects(), 0u);
  GetEventManager()->RemoveEventHandler(counter, true);
  delete setup;

  // Outside any blend setup nothing registers it and its destruction
  // unregisters nothing.
  auto *loose = new HoldsCondition(nullptr);
  EXPECT_EQ(loose->GetBlendSetup(), nullptr);
  EXPECT_EQ(loose->GetObjectIndex(), -1);
  delete loose;
}

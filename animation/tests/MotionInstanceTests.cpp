// Motion instances: the play clock with its loop, freeze and clip rules, weights, events, explicit
// time values, per-node weights and their own handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "animation/motion/Motion.h"
#include "animation/motion/MotionInstance.h"
#include "support/MotionScene.h"

namespace {

using AnimKit::EventBuffer;
using AnimKit::MotionInstance;
using AnimKit::PlayBackInfo;
using AnimKitSamples::MotionScene;

// A motion of a given length and no tracks, to drive the clock alone.
class ClockMotion : public AnimKit::Motion {
 public:
  // The base constructor takes only the name, so the length is set afterwards. A default
  // PlayBackInfo then plays up to it, as the tests with the 4 second clock show.
  explicit ClockMotion(float length) : Motion("Clock") { SetMaxTime(length); }
  uint32_t GetType() const override { return 1; }
  const char* GetTypeString() const override { return "ClockMotion"; }
};

// Each test gets a fresh scene with one actor instance. The members depend on their order:
// actorInstance needs scene to exist first, and owned stands last so that the motion instances are
// destroyed while the scene and its log are still alive.
class MotionInstanceTest : public ::testing::Test {
 protected:
  // The vector holds pointers, so an address returned here stays valate when later calls make the
  // vector grow, up to the end of the test.
  MotionInstance* Make(AnimKit::Motion* motion, const PlayBackInfo& info) {
    owned.push_back(std::make_unique<MotionInstance>(motion, actorInstance, -1));
    owned.back()->InitFromPlayBackInfo(info, true);
    return owned.back().get();
  }
  MotionScene scene;
  AnimKit::ActorInstance* actorInstance = scene.CreateInstance();
  ClockMotion* clock4 = new ClockMotion(4.0f);  // the motion manager owns it
  std::vector<std::unique_ptr<MotionInstance>> owned;
};

TEST_F(MotionInstanceTest, TheClockWrapsFreezesAndClampsByItsPlayRequest) {
  struct Case {
    const char* name;
    // The clip runs from start to end, from is where the clock is placed, and step is the time
    // passed to a single Update.
    float start, end, from, step;
    uint32_t loops;
    bool freezeAtLast;
    int32_t playMode;
    // With -1 no hold time applies, as the rows that wrap show.
    float freezeAt;
    // From here on the fields are expectations. looped and frozen count log entries, while
    // loopsAfter is the instance's own counter.
    float time;
    uint32_t loopsAfter;
    size_t looped, frozen;
    bool ended;
  };
  // Forward, 1.9 + 0.3 = 2.2 passes the end at 2 by 0.2, so the clock lands on 0 + 0.2. Backward,
  // 2.1 - 0.3 = 1.8 falls 0.2 short of the start at 2 and lands on 4 - 0.2 = 3.8. A freeze at the
  // last frame replaces the wrap, so neither the loop counter nor HasEnded changes.
  const Case cases[] = {
      {"endless forward wraps by the overshoot", 0, 2, 1.9f, 0.3f, 0xFFFFFFFFu, false, 0, -1, 0.2f, 1, 1, 0, false},
      {"counted with freeze holds the end", 0, 2, 1.9f, 0.3f, 1, true, 0, -1, 2.0f, 0, 0, 1, false},
      {"counted without freeze wraps and ends", 0, 2, 1.9f, 0.3f, 1, false, 0, -1, 0.2f, 1, 1, 0, true},
      {"backward counted wraps from the start", 2, 4, 2.1f, 0.3f, 2, false, 1, -1, 3.8f, 1, 1, 0, false},
      {"freeze time holds the clock", 0, 2, 0.9f, 0.3f, 0xFFFFFFFFu, false, 0, 1.0f, 1.0f, 0, 0, 0, false},
      {"backward endless wraps to the end", 0, 2, 0.1f, 0.3f, 0xFFFFFFFFu, false, 1, -1, 1.8f, 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayBackInfo info;
    info.clipStartTime = c.start;
    info.clipEndTime = c.end;
    info.numLoops = c.loops;
    info.freezeAtLastFrame = c.freezeAtLast;
    info.playMode = c.playMode;
    info.freezeAtTime = c.freezeAt;
    MotionInstance* m = Make(clock4, info);
    m->SetCurrentTime(c.from, true);
    // Cleared after the setup, so that the counts below cover the one Update alone.
    scene.log.clear();
    m->Update(c.step);
    EXPECT_NEAR(m->GetCurrentTime(), c.time, 1e-5f);
    EXPECT_EQ(m->GetNumLoops(), c.loopsAfter);
    EXPECT_EQ(scene.Count("Looped"), c.looped);
    EXPECT_EQ(scene.Count("Frozen"), c.frozen);
    EXPECT_EQ(m->HasEnded(), c.ended);
    // The play time grows by the whole step even where the clock is held: the freeze time row
    // moves only from 0.9 to 1.0 but still counts 0.3.
    EXPECT_FLOAT_EQ(m->GetTotalPlayTime(), c.step);
  }
}

TEST_F(MotionInstanceTest, AFrozenInstanceReportsTheFreezeOnceAndARewindClearsIt) {
  PlayBackInfo info;
  info.numLoops = 1;
  info.freezeAtLastFrame = 1;
  MotionInstance* m = Make(clock4, info);
  // Ten steps of 0.5 ask for 5 seconds from a 4 second clip, so updates go on after the end is
  // reached. They must neither move the clock nor report the freeze again.
  for (int i = 0; i < 10; ++i) {
    m->Update(0.5f);
  }
  EXPECT_FLOAT_EQ(m->GetCurrentTime(), 4.0f);
  EXPECT_TRUE(m->IsFrozenAtEnd());
  EXPECT_EQ(m->GetNumLoops(), 0u);
  EXPECT_EQ(m->GetLastTimeDelta(), 0.0f);
  EXPECT_EQ(scene.Count("Frozen"), 1u);
  m->Rewind();
  EXPECT_FALSE(m->IsFrozenAtEnd());
  EXPECT_EQ(m->GetCurrentTime(), 0.0f);
  EXPECT_TRUE(m->HasFlag(MotionInstance::FLAG_EXTRACTIONPENDING));
}

TEST_F(MotionInstanceTest, AClipOfLengthZeroEndsAtItsStartInsteadOfLoopingForEver) {
  ClockMotion* empty = new ClockMotion(0.0f);
  for (int32_t mode : {0, 1}) {
    PlayBackInfo info;
    info.playMode = mode;
    MotionInstance* m = Make(empty, info);
    m->SetPlaySpeed(-3.0f);
    m->Update(0.5f);
    EXPECT_EQ(m->GetCurrentTime(), 0.0f);
    // A huge backward value over an empty range need only leave a finite time; no particular
    // result is expected.
    m->UpdateByTimeValues(0.0f, -1e30f, nullptr);
    EXPECT_TRUE(std::isfinite(m->GetCurrentTime()));
  }
}

TEST_F(MotionInstanceTest, CalcTimeStepPredictsTheUpdateWithoutChangingTheInstance) {
  PlayBackInfo info;
  MotionInstance* m = Make(clock4, info);
  m->SetCurrentTime(3.9f, true);
  scene.log.clear();
  // 3.9 + 0.3 = 4.2 wraps to 0.2 in the returned step only. The instance stays at 3.9 with no
  // loops, and no handler is called.
  const AnimKit::MotionTimeStep step = m->CalcTimeStep(0.3f);
  EXPECT_NEAR(step.time, 0.2f, 1e-5f);
  EXPECT_TRUE(step.hasLooped);
  EXPECT_EQ(step.loops, 1u);
  EXPECT_FLOAT_EQ(m->GetCurrentTime(), 3.9f);
  EXPECT_EQ(m->GetNumLoops(), 0u);
  EXPECT_TRUE(scene.log.empty());
}

TEST_F(MotionInstanceTest, WeightsClampBlendAndKeepBlendingWhilePaused) {
  PlayBackInfo info;
  // Without a blend-in no blend is running at the start; otherwise the first immediate SetWeight
  // would cut one off and log StopBlending.
  info.blendInTime = 0.0f;
  MotionInstance* m = Make(clock4, info);
  scene.log.clear();
  m->SetWeight(1.5f, 0.0f);
  EXPECT_EQ(m->GetWeight(), 1.0f);
  EXPECT_EQ(scene.Count("StopBlending"), 0u);  // no blend was running
  m->SetWeight(0.0f, 1.0f);
  EXPECT_EQ(scene.Count("StartBlending"), 1u);
  m->Pause();
  m->Update(0.25f);
  // A quarter of the one second blend from 1 to 0 leaves 0.75, although the pause keeps the clock
  // at 0.
  EXPECT_FLOAT_EQ(m->GetWeight(), 0.75f);
  EXPECT_EQ(m->GetCurrentTime(), 0.0f);
  // An immediate weight ends the blend still under way, which is reported once.
  m->SetWeight(0.4f, 0.0f);
  EXPECT_EQ(scene.Count("StopBlending"), 1u);
  EXPECT_FLOAT_EQ(m->GetWeight(), 0.4f);
  m->UnPause();
  m->Stop(0.2f);
  EXPECT_TRUE(m->IsStopping());
  // Two updates of 0.1 cover the 0.2 second blend-out from 0.4 to 0.
  m->Update(0.1f);
  m->Update(0.1f);
  EXPECT_EQ(m->GetWeight(), 0.0f);
  EXPECT_FALSE(m->IsBlending());
}

TEST_F(MotionInstanceTest, EventsFireAcrossTheLoopToTheInstancesHandlersFirst) {
  // "Ride" has its steps at 0.5 and 1.5 on two tracks.
  struct OwnHandler : AnimKit::MotionInstanceEventHandler {
    // Writing to the scene's log puts both handlers' calls in one sequence, so their order can be
    // checked.
    explicit OwnHandler(std::vector<std::string>* l) : log(l) {}
    void OnEvent(const AnimKit::EventInfo&) override { log->push_back("Own"); }
    void OnLooped() override { log->push_back("OwnLooped"); }
    std::vector<std::string>* log;
  };
  PlayBackInfo info;
  MotionInstance* m = Make(scene.motions.ride, info);
  m->AddEventHandler(new OwnHandler(&scene.log));
  m->SetCurrentTime(1.0f, true);
  m->Update(1.2f);  // 1.0 -> 2.2 wraps to 0.2: the right step only
  // One step on two tracks gives two events. The 0.2 after the wrap does not reach the left step
  // at 0.5.
  ASSERT_EQ(scene.fired.size(), 2u);
  EXPECT_FLOAT_EQ(scene.fired[0].time, AnimKitSamples::kRightStepTime);
  EXPECT_EQ(scene.fired[0].motionInstance, m);
  EXPECT_EQ(scene.fired[0].actorInstance, actorInstance);
  EXPECT_EQ(scene.Count("Own"), 2u);
  const auto own = std::find(scene.log.begin(), scene.log.end(), "OwnLooped");
  ASSERT_NE(own, scene.log.end());
  // Guards the read of the next entry, which must be the scene's own record of the same loop.
  ASSERT_NE(own + 1, scene.log.end());
  EXPECT_EQ(*(own + 1), "Looped");
  m->Update(0.4f);  // 0.2 -> 0.6: the left step
  EXPECT_EQ(scene.fired.size(), 4u);

  // Nothing below the weight threshold, while paused or for tiny steps.
  info.eventWeightThreshold = 0.5f;
  // One second into a ten second blend-in the weight is about 0.1, below the threshold of 0.5, so
  // the step the clock passes stays silent.
  info.blendInTime = 10.0f;
  MotionInstance* light = Make(scene.motions.ride, info);
  light->Update(1.0f);
  EXPECT_EQ(scene.fired.size(), 4u);
  MotionInstance* paused = Make(scene.motions.ride, PlayBackInfo());
  // Full weight at once, so that a low weight cannot be why no event fires.
  paused->SetWeight(1.0f, 0.0f);
  paused->Pause();
  paused->Update(1.0f);
  paused->UnPause();
  // The tiny update goes from 0.4999995 to 0.5000005, across the left step, yet it is too short to
  // fire it.
  paused->SetCurrentTime(0.4999995f, true);
  paused->Update(0.000001f);
  EXPECT_EQ(scene.fired.size(), 4u);
}

TEST_F(MotionInstanceTest, ExplicitTimeValuesCollectEventsAndFreezeAtTheEnd) {
  PlayBackInfo info;
  info.numLoops = 1;
  info.freezeAtLastFrame = 1;
  info.blendInTime = 0.0f;
  MotionInstance* m = Make(scene.motions.ride, info);
  EventBuffer buffer;
  m->UpdateByTimeValues(0.0f, 1.0f, &buffer);
  EXPECT_EQ(buffer.GetNumEvents(), 2u);  // the left step on both tracks
  EXPECT_EQ(buffer.GetEvent(0).actorInstance, actorInstance);
  buffer.Clear();
  // Reaching the clip end exactly at 2.0 is enough to freeze when the single allowed loop is used
  // up.
  m->UpdateByTimeValues(1.0f, 2.0f, &buffer);
  EXPECT_TRUE(m->IsFrozenAtEnd());
  EXPECT_EQ(scene.Count("Frozen"), 1u);
  EXPECT_GE(buffer.GetNumEvents(), 2u);
  m->UpdateByTimeValues(2.0f, 0.5f, &buffer);  // a wrap at the limit holds the end
  EXPECT_FLOAT_EQ(m->GetCurrentTime(), 2.0f);
  EXPECT_EQ(scene.Count("Frozen"), 1u);

  PlayBackInfo endless;
  MotionInstance* e = Make(scene.motions.ride, endless);
  // A new time below the old one counts as one loop, and the clock takes the given 0.3 as it is.
  e->UpdateByTimeValues(1.8f, 0.3f, nullptr);
  EXPECT_EQ(e->GetNumLoops(), 1u);
  EXPECT_FLOAT_EQ(e->GetCurrentTime(), 0.3f);
}

TEST_F(MotionInstanceTest, NodeWeightsAreStoredOnlyInsideTheLinks) {
  MotionInstance unlinked(clock4, actorInstance, -1);
  // With no links there is no node to weight, so the call neither creates the array nor sets the
  // overwrite flag.
  unlinked.EditMotionLinks().Clear();
  unlinked.SetNodeWeight(3, 0.5f);
  EXPECT_EQ(unlinked.GetNodeWeights().GetLength(), 0u);
  EXPECT_FALSE(unlinked.HasFlag(MotionInstance::FLAG_CANOVERWRITE));

  MotionInstance m(clock4, actorInstance, -1);
  m.SetNodeWeight(2, 0.5f);
  // An index beyond the links is ignored, and the array keeps one entry per node.
  m.SetNodeWeight(1000, 0.5f);
  ASSERT_EQ(m.GetNodeWeights().GetLength(), scene.rider->GetNumNodes());
  // Weights are stored as bytes: 0.5 * 255 = 127.5 is cut to 127, and untouched nodes stay at the
  // full 255.
  EXPECT_EQ(m.GetNodeWeights()[2], 127);
  EXPECT_EQ(m.GetNodeWeights()[0], 255);
}

TEST_F(MotionInstanceTest, HandlersAreOwnedAndRemovedByPointerOrIndex) {
  struct Counted : AnimKit::MotionInstanceEventHandler {
    explicit Counted(int* d) : deleted(d) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
  };
  // Declared outside the block because the instance's destructor still runs handlers that count
  // through this pointer.
  int deleted = 0;
  {
    MotionInstance m(clock4, actorInstance, -1);
    auto* a = new Counted(&deleted);
    auto* b = new Counted(&deleted);
    m.AddEventHandler(a);
    m.AddEventHandler(b);
    // Adding a handler also ties it to the instance.
    EXPECT_EQ(a->GetMotionInstance(), &m);
    EXPECT_EQ(m.FindEventHandlerIndex(b), 1);
    EXPECT_TRUE(m.RemoveEventHandler(a, true));
    EXPECT_FALSE(m.RemoveEventHandler(new Counted(&deleted), true));  // not listed, deleted all the same
    EXPECT_EQ(deleted, 2);
  }
  EXPECT_EQ(deleted, 3);  // the instance deletes the rest
}

}  // namespace

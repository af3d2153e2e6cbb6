// The marshals' state machines on a 1000 m straight: the animators are placed by their distance from
// the start, a flag zone starts the machines of the animators in its stretch (wrapping past the
// finish), the end of the zone moves them along "StartCicle", and a state played once follows its
// "AnimationFinished" transition when its animator stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "gclib/modules/StateAnimationModule.h"
#include "gclib/tests/support/CrowdScene.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/tests/RaceFrameBehaviour.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Behaviour.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace state_animation_tests {

using GraphicModule::StateAnimationModule;

// The texts mix the parser's edge cases. An unknown element and a nameless state sit between
// "Idle" and "Wave", so the kept states get the indices 0 (Idle), 1 (Wave) and 2 (Stand). The
// tests use these numbers directly, so a state inserted or moved here changes what they expect.
constexpr const char* kStates = R"(<Module Name="StateAnimation">
  <State Name="Idle"><Animation type="Loop">MarshalIdle</Animation><Transition to="Wave" type="StartCicle"/></State>
  <Comment/>
  <State Name=""><Animation>Skipped</Animation></State>
  <State Name="Wave"><Transition to="Idle" type="StartCicle"/><Animation>MarshalWave</Animation>
    <Transition to="Idle" type="AnimationFinished"/><Transition to="Idle" type="EndCicle"/></State>
  <State Name="Stand"><Animation>MarshalStand</Animation><Transition to="Nowhere" type="AnimationFinished"/></State>
</Module>)";

class StateAnimationTest : public xmltest::XmlFolderTest {
 protected:
  // The module is configured here but gets neither world nor spline; a test does that with Load()
  // once its marshals are in the scene. A failed assertion here makes gtest skip the test body, so
  // no test runs on an unconfigured module.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlDoc* config = Parse("states.xml", kStates);
    ASSERT_NE(config, nullptr);
    module.LoadConfig(config->GetRoot());
  }
  // A marshal at x along the track: its model (placed by its matrix), its animator on its skeleton.
  KIV::CAnimator* AddMarshal(float x) {
    // The name is cut to whole metres, so marshals of one test need different whole distances to
    // be told apart.
    crowdtest::Group group = scene.AddGroup("Marshal", {"MarshalIdle", "MarshalWave", "MarshalStand"}, {}, 2.0f,
                                            {"Marshal" + std::to_string(static_cast<int>(x))});
    // The last row is the translation. The 6 puts the figure beside the line, and the tests still
    // expect its key to be exactly x, so the sideways offset must not count in the distance.
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 6, 1};
    group.skinned->SetLocalMatrix(at);
    // Starting from a stopped animator makes a later IsPlaying() evidence that the module started
    // it.
    group.animator->Stop();
    return group.animator;
  }
  // Both calls are needed before a zone can find anything: the world gives the animators and the
  // spline gives their distances. The tests add their marshals first, so that they are in the
  // world when it is announced.
  void Load() {
    module.OnNotify(GraphicModule::NotifyParams<4>(nullptr, reinterpret_cast<std::uintptr_t>(scene.world)));
    module.SetTrackSpline(&scene.spline);
  }
  // An activation time above zero, as in the default, starts the zone; the same id with 0 ends it.
  static FlagZoneDescriptor Zone(int id, float start, float end, float activation = 5.0f) {
    FlagZoneDescriptor zone;
    zone.Id = id;
    zone.Priority = 3;
    zone.StartSplinePoint = start;
    zone.EndSplinePoint = end;
    zone.ActivationTime = activation;
    return zone;
  }
  // An instance is matched to its placed animator by pointer to learn its distance. The keys come
  // in instance order, not sorted, and an animator with two instances appears twice, which the
  // tests on order and on repeated events rely on.
  std::vector<float> InstanceKeys() const {
    std::vector<float> keys;
    for (int i = 0; i < module.GetInstanceCount(); ++i) {
      for (int p = 0; p < module.GetPlacedCount(); ++p) {
        if (module.GetPlaced(p).animator == module.GetInstance(i).animator) keys.push_back(module.GetPlaced(p).key);
      }
    }
    return keys;
  }
  // The name has to be one of the animator's animations, since the index found is used unchecked.
  float Blend(const KIV::CAnimator* animator, const char* name) const {
    return animator->GetAnimBlendingFactor(animator->FindAnimationIndex(KIV::Hash64(name)));
  }

  // The scene is declared before the module so that it is destroyed after it: the module holds
  // pointers to the scene's spline and animators.
  crowdtest::CrowdScene scene{1000};
  StateAnimationModule module;
};

TEST_F(StateAnimationTest, StatesAreReadInOrderWithTheirTransitionsResolved) {
  ASSERT_EQ(module.GetStateCount(), 3) << "the nameless state is skipped";
  const auto& idle = module.GetState(0);
  EXPECT_EQ(idle.name, CObjectId("Idle"));
  EXPECT_TRUE(idle.loop);
  EXPECT_EQ(idle.animation, CObjectId("MarshalIdle"));
  ASSERT_EQ(idle.transitions.Count(), 1);
  // "Idle" names "Wave" before "Wave" has been read, so a target can only be turned into an index
  // once the later states are known.
  EXPECT_EQ(idle.transitions[0].targetIndex, 1);
  const auto& wave = module.GetState(1);
  EXPECT_FALSE(wave.loop) << "an animation without \"type\" plays once";
  // One of the three stands before the <Animation> element and two after it; all are kept, in file
  // order.
  ASSERT_EQ(wave.transitions.Count(), 3);
  EXPECT_EQ(wave.transitions[1].type, StateAnimationModule::kAnimationFinished);
  EXPECT_EQ(wave.transitions[2].type, StateAnimationModule::kEndCicle);
  EXPECT_EQ(module.GetState(2).transitions[0].targetIndex, -1) << "no state is called \"Nowhere\"";
  EXPECT_EQ(module.FindTransitionTarget(2), -1) << "\"Stand\" has no \"StartCicle\"";
  EXPECT_FALSE(module.IsReady());
  AddMarshal(300);
  Load();
  EXPECT_TRUE(module.IsReady());
  // The index is the animator's own numbering, not the position in the list given by AddMarshal,
  // where "MarshalWave" is at 1.
  EXPECT_EQ(module.GetState(1).animationIndex, 2) << "resolved from the animator's animations";
}

TEST_F(StateAnimationTest, AZoneThatWrapsStartsTheAnimatorsFromItsStartUpAndFromItsEndDown) {
  // The distances are added out of order to show the sorting. 900 and 100 lie exactly on the
  // limits of the zone below and 899 and 101 just outside them, so the test fixes both ends as
  // inclusive.
  for (float x : {500.0f, 950.0f, 50.0f, 900.0f, 100.0f, 101.0f, 899.0f}) AddMarshal(x);
  // A figure of another category on an animator without state animations is not collected.
  scene.AddGroup("Spectator", {"Cheer"}, {});
  Load();
  ASSERT_EQ(module.GetAnimatorCount(), 7);
  ASSERT_EQ(module.GetPlacedCount(), 7);
  // The keys must rise strictly: the module keeps its animators sorted by distance, whatever order
  // they were added in.
  for (int p = 1; p < module.GetPlacedCount(); ++p) EXPECT_LT(module.GetPlaced(p - 1).key, module.GetPlaced(p).key);
  module.OnZone(nullptr, Zone(7, 900.0f, 100.0f));
  // With the start (900) above the end (100) the stretch is 900 to 1000 plus 0 to 100. The
  // instances still come in key order, so the two after the line precede the two before it.
  EXPECT_EQ(InstanceKeys(), (std::vector<float>{50.0f, 100.0f, 900.0f, 950.0f}));
  const StateAnimationModule::AnimationInstance& first = module.GetInstance(0);
  EXPECT_EQ(first.zoneId, 7);
  EXPECT_EQ(first.priority, 3);
  EXPECT_EQ(first.state, 1) << "state 0's \"StartCicle\" leads to \"Wave\"";
  EXPECT_FLOAT_EQ(Blend(first.animator, "MarshalWave"), 1.0f);
  EXPECT_TRUE(first.animator->IsPlaying());
  EXPECT_FALSE(first.animator->IsLooping());
  module.OnZone(nullptr, Zone(8, 400.0f, 600.0f));
  // Only the marshal at 500 is in the second zone, which makes 4 + 1; the instances of zone 7
  // stay.
  EXPECT_EQ(module.GetInstanceCount(), 5);
}

TEST_F(StateAnimationTest, OnAClosedLapAZoneGivenPastTheLineRunsOverIt) {
  for (float x : {10.0f, 50.0f, 500.0f, 980.0f}) AddMarshal(x);
  struct Case {
    float start, end;
    bool closed;
    std::vector<float> keys;
  };
  // On the closed 1000 m lap -30 is the same place as 970, so the first stretch is 970 to 1000 and
  // 0 to 40: it takes 980 and 10 but not 50. In the second, 1030 becomes 30. The last is 1300 m
  // long, more than the lap, and must take each marshal once, not twice.
  const Case cases[] = {
      {-30.0f, 40.0f, true, {10.0f, 980.0f}},            // a fall 10 m after the line waves the marshal behind it
      {960.0f, 1030.0f, true, {10.0f, 980.0f}},          // and one 20 m before it the marshal after it
      {-30.0f, 40.0f, false, {10.0f}},                   // an open stretch has nothing before its start
      {-100.0f, 1200.0f, true, {10.0f, 50.0f, 500.0f, 980.0f}},  // longer than the lap: everyone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << (c.closed ? " closed" : " open"));
    scene.spline.Closed = c.closed;
    // Zones add instances to those already there, so each case needs a module of its own. The
    // fixture's module is left without a world, and InstanceKeys() cannot be used because it reads
    // that one.
    StateAnimationModule fresh;
    CZL_XmlDoc* config = Parse("states.xml", kStates);
    ASSERT_NE(config, nullptr);
    fresh.LoadConfig(config->GetRoot());
    fresh.OnNotify(GraphicModule::NotifyParams<4>(nullptr, reinterpret_cast<std::uintptr_t>(scene.world)));
    fresh.SetTrackSpline(&scene.spline);
    fresh.OnZone(nullptr, Zone(1, c.start, c.end));
    std::vector<float> keys;
    for (int i = 0; i < fresh.GetInstanceCount(); ++i) {
      for (int p = 0; p < fresh.GetPlacedCount(); ++p) {
        if (fresh.GetPlaced(p).animator == fresh.GetInstance(i).animator) keys.push_back(fresh.GetPlaced(p).key);
      }
    }
    // Only the set of marshals matters here, so the order of the instances is taken out of the
    // comparison.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(StateAnimationTest, TheEndOfAZoneMovesOnlyItsInstancesAlongStartCicle) {
  AddMarshal(100);
  AddMarshal(700);
  Load();
  module.OnZone(nullptr, Zone(1, 50.0f, 150.0f));
  module.OnZone(nullptr, Zone(2, 650.0f, 750.0f));
  ASSERT_EQ(module.GetInstanceCount(), 2);
  // The same zone id with activation time 0 is the end of the zone. The instance is not removed:
  // it goes from state 1 back to state 0 and keeps its index.
  module.OnZone(nullptr, Zone(1, 50.0f, 150.0f, 0.0f));
  EXPECT_EQ(module.GetInstance(0).state, 0);
  EXPECT_TRUE(module.GetInstance(0).animator->IsLooping());
  // The change of state hands the whole weight over at once: the old animation drops to 0 as the
  // new one goes to 1, without a cross-fade.
  EXPECT_FLOAT_EQ(Blend(module.GetInstance(0).animator, "MarshalWave"), 0.0f);
  EXPECT_FLOAT_EQ(Blend(module.GetInstance(0).animator, "MarshalIdle"), 1.0f);
  EXPECT_EQ(module.GetInstance(1).state, 1) << "zone 2 is still on";
}

TEST_F(StateAnimationTest, AStateWithoutATargetIsRefusedAndLeavesTheInstanceAsItIs) {
  KIV::CAnimator* animator = AddMarshal(100);
  Load();
  // This instance is not in the module's list; SetState works on whatever instance it is given, as
  // long as that has an animator.
  StateAnimationModule::AnimationInstance instance;
  instance.animator = animator;
  ASSERT_TRUE(module.SetState(instance, 2));
  // -1 is what an unresolved transition holds, so a caller can pass a target on without testing it
  // first; 3 is the state count, the first index past the end.
  EXPECT_FALSE(module.SetState(instance, -1));
  EXPECT_FALSE(module.SetState(instance, 3));
  EXPECT_EQ(instance.state, 2);
  EXPECT_FLOAT_EQ(Blend(animator, "MarshalStand"), 1.0f);
}

TEST_F(StateAnimationTest, AnAnimationPlayedOnceFollowsAnimationFinishedWhenItStops) {
  KIV::CAnimator* animator = AddMarshal(100);
  Load();
  module.OnZone(nullptr, Zone(1, 0.0f, 200.0f));
  ASSERT_EQ(module.GetInstanceCount(), 1);
  module.Update(0.0f, 1.0f / 30.0f);
  EXPECT_EQ(module.GetInstance(0).state, 1) << "still waving";
  scene.Advance(2.5f);  // past the 2 s wave
  EXPECT_FALSE(animator->IsPlaying());
  // The module learns of the end by finding the animator stopped, so the scene has to advance
  // before Update: the state changes in the Update after the stop, not at the stop itself.
  module.Update(0.0f, 1.0f / 30.0f);
  EXPECT_EQ(module.GetInstance(0).state, 0);
  EXPECT_TRUE(animator->IsPlaying()) << "the idle loops";
  scene.Advance(2.5f);
  module.Update(0.0f, 1.0f / 30.0f);
  EXPECT_EQ(module.GetInstance(0).state, 0) << "a looping state has no end";
}

TEST_F(StateAnimationTest, AnInstanceWhoseFinishedStateLeadsNowhereEnds) {
  CZL_XmlDoc* config = Parse("ends.xml", R"(<Module>
    <State Name="Start"><Animation>MarshalStand</Animation><Transition to="Go" type="StartCicle"/></State>
    <State Name="Go"><Animation>MarshalWave</Animation><Transition to="Nowhere" type="AnimationFinished"/></State>
  </Module>)");
  ASSERT_NE(config, nullptr);
  // This second load must replace the states read in SetUp. If "Idle" were still state 0, the
  // marshals would wave, return to idle and never end.
  module.LoadConfig(config->GetRoot());
  AddMarshal(100);
  // Two neighbours end together because removing entry 0 moves the second one into its place; a
  // loop that then went on to index 1 would miss it.
  AddMarshal(110);
  Load();
  module.OnZone(nullptr, Zone(1, 0.0f, 200.0f));
  ASSERT_EQ(module.GetInstanceCount(), 2);
  scene.Advance(2.5f);
  module.Update(0.0f, 1.0f / 30.0f);
  EXPECT_EQ(module.GetInstanceCount(), 0) << "both refused and removed in one pass";
}

TEST_F(StateAnimationTest, TwoEventsForOneZoneGiveEveryAnimatorTwoInstances) {
  AddMarshal(100);
  AddMarshal(120);
  Load();
  module.OnZone(nullptr, Zone(4, 90.0f, 130.0f));
  // Neither the zone id nor the animator is checked for an existing instance, so the repeated
  // event appends a second pair after the first.
  module.OnZone(nullptr, Zone(4, 90.0f, 130.0f));
  EXPECT_EQ(InstanceKeys(), (std::vector<float>{100.0f, 120.0f, 100.0f, 120.0f}));
}

TEST_F(StateAnimationTest, TheRaceFlagEventsReachTheModule) {
  AddMarshal(100);
  Load();
  EventRegistry* events = EventRegistry::GetInstance();
  ASSERT_NE(events, nullptr);
  int expected = 0;
  for (const char* path : {"Race/YellowFlag", "Race/GreenFlag", "Race/BlueFlag", "Race/Chequered"}) {
    EventRegistry::EventNode* node = events->AcquireNode(path, 0, false);
    ASSERT_NE(node, nullptr);
    FlagZoneDescriptor zone = Zone(9, 50.0f, 150.0f);
    // The event goes through the registry, not through a call to OnZone, so the count rises only
    // if the module listens on that path. Each of the four flags adds one instance although the
    // zone id stays 9.
    node->Fire(FlagZoneDescriptor::GetMetadata(), &zone);
    events->ReleaseNode(node);
    EXPECT_EQ(module.GetInstanceCount(), ++expected) << path;
  }
}

TEST_F(StateAnimationTest, AZoneBeforeTheAnimatorsArePlacedFindsNone) {
  AddMarshal(100);
  module.OnZone(nullptr, Zone(1, 0.0f, 200.0f));
  // The zone is dropped, not kept for later: announcing the world afterwards does not bring its
  // instances back.
  EXPECT_EQ(module.GetInstanceCount(), 0);
  module.OnNotify(GraphicModule::NotifyParams<4>(nullptr, reinterpret_cast<std::uintptr_t>(scene.world)));
  module.OnZone(nullptr, Zone(1, 0.0f, 200.0f));
  EXPECT_EQ(module.GetInstanceCount(), 0) << "no spline yet";
}


namespace {

// What the world's animators read of one animator when they step with the held render, noted after a
// while, as a busy render thread reaches them: a zone raised without waiting for that render would
// already be in it.
class HeldAnimatorProbe : public KIV::ThreadSync {
 public:
  // The probe only borrows the animator, which must outlive the engine's run. Running with the
  // render makes it read at the point where the render steps the animators.
  explicit HeldAnimatorProbe(const KIV::CAnimator* animator) : m_animator(animator) { SetRunsWithRender(true); }
  bool Synchronize() override {
    // The wait gives the race step time to reach its OnZone call, so a start that did not wait for
    // the render would show up in the reading below.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    playing.push_back(m_animator->IsPlaying());
    return false;
  }
  // One reading per Synchronize call; the test looks at them only after the engine's run has
  // returned.
  std::vector<bool> playing;

 private:
  const KIV::CAnimator* m_animator;
};

}  // namespace

// A zone a race step raises (a fall) starts the animators once the held render, whose world steps
// them, is done: that render finds them as the one-thread order leaves them at its point.
TEST_F(StateAnimationTest, AZoneRaisedInAStepStartsItsAnimatorsAfterTheHeldRender) {
  KIV::CAnimator* marshal = AddMarshal(100);
  Load();
  for (const bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "render thread" : "one thread");
    // The first pass leaves the marshal playing, which would spoil the "not yet started" readings
    // of the second.
    marshal->Stop();
    KIV::CEngine engine;
    ASSERT_EQ(kivtest::InitRaceEngine(engine, 4, threaded), 1);
    KIV::CThreadManager* threads = engine.GetThreadManager();
    auto* probe = threads->CreateSync<HeldAnimatorProbe>(marshal);
    ASSERT_TRUE(threads->Add(probe));
    auto* world = KIV::NewObject<KIV::CWorld>("W");
    ASSERT_TRUE(engine.AddWorld(world));
    // Drops the reference NewObject gave to this test; the pointer is not used afterwards.
    world->Release();
    auto* frames = new kivtest::RaceFrameBehaviour();
    frames->inStep = [&](KIV::uint32 frame) {
      if (frame == 3) module.OnZone(nullptr, Zone(1, 0.0f, 200.0f));
    };
    ASSERT_TRUE(engine.GetEntityManager()->AddBehaviour(frames, "Frames"));
    frames->Release();
    ASSERT_EQ(engine.Run(), 1);
    // The zone comes in the step of frame 3, so the first two readings are false and the last two
    // true. Both thread modes must give the same list; a start that ran ahead of the held render
    // would turn a false one true. The probe is read while the engine still exists.
    EXPECT_EQ(probe->playing, (std::vector<bool>{false, false, true, true}));
  }
}

}  // namespace state_animation_tests

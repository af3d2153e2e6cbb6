// The action counter: scoring, draining and climbing its phases, banking whole points, publishing,
// its state snapshot and the threshold lookup.
#include <gtest/gtest.h>

#include <vector>

#include "challenges/ActionCounter.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"

namespace {

// Records what the counter publishes.
struct Listener {
  // The handlers keep a pointer to this object once bound, so a Listener must stay where it was
  // constructed. Each one is bound before it is subscribed, so the counter can publish to it
  // straight away.
  explicit Listener(ActionCounter& counter) {
    points.Bind(this, &Listener::OnPoints);
    phase.Bind(this, &Listener::OnPhase);
    counter.SubscribePoints(&points);
    counter.SubscribePhase(&phase);
  }
  void OnPoints(ActionCounter::PointsUpdateParams& params) { deltas.push_back(params.DeltaPoints); }
  void OnPhase(ActionCounter::PhaseUpdateParams& params) { phases.push_back(params.CurrentPhase); }

  MethodEventHandler<Listener, ActionCounter::PointsUpdateParams> points;
  MethodEventHandler<Listener, ActionCounter::PhaseUpdateParams> phase;
  std::vector<float> deltas;
  std::vector<int> phases;
};

// Each brace reads as the trigger, the score speed and the drain speed: {1, 2, 1} is entered at
// accumulator 1, scores 2 a second and drains 1 a second. The phases keep the order given, and the
// tests pass their triggers in rising order.
ActionCounterSettings Ladder(std::initializer_list<ActionCounter::Phase> phases) {
  ActionCounterSettings settings;
  for (const ActionCounter::Phase& phase : phases) settings.Phase.PushBack(phase);
  return settings;
}

TEST(ActionCounterTest, ANewCounterScoresWithItsBuiltInPhase) {
  ActionCounter counter;
  ASSERT_EQ(counter.GetPhases().Count(), 1);
  EXPECT_EQ(counter.GetPhases()[0].ScoreSpeed, 1.0f);
  EXPECT_EQ(counter.GetPhases()[0].DrainSpeed, 0.0f);
  // The increment is score speed times frame time times amount: 1 * 0.5 * 2 = 1. The accumulator
  // stays at 0, the trigger of the one phase, and that phase is also the last, so the counter
  // reads as full.
  counter.Update(true, 0.5f, 2.0f, false);
  EXPECT_FLOAT_EQ(counter.GetPotentialIncrement(), 1.0f);
  EXPECT_EQ(counter.GetAccumulator(), 0.0f);
  EXPECT_EQ(counter.GetFullness(), 1.0f);
  EXPECT_FLOAT_EQ(counter.GetLastIncrement(), 1.0f);
  // Data-made phases get the data defaults, not the built-in ones.
  ActionCounter::Phase fromData;
  EXPECT_EQ(fromData.ScoreSpeed, 0.0f);
  EXPECT_EQ(fromData.DrainSpeed, 1.0f);
  EXPECT_EQ(fromData.Color.ToPacked(), 0xFFFFFFFFu);
}

TEST(ActionCounterTest, CommittingBanksWholePointsRoundedDown) {
  struct Case {
    float potential;
    float banked;
    std::vector<float> published;
  };
  // Rounding goes towards minus infinity and not towards zero: 2.9 banks 2, but -0.5 banks -1. For
  // 0.4 the whole part is 0, and then nothing is published at all, so the expected list is empty.
  const Case cases[] = {{2.9f, 2.0f, {2.0f}}, {-0.5f, -1.0f, {-1.0f}}, {0.4f, 0.0f, {}}};
  for (const Case& c : cases) {
    ActionCounter counter;
    Listener listener(counter);
    counter.SetPotentialIncrement(c.potential);
    // The commit returns the potential before rounding, while the score takes the rounded value.
    // The potential is cleared afterwards, so the fraction, 0.9 in the first case, is not carried
    // into a later commit.
    EXPECT_FLOAT_EQ(counter.CommitPotential(1.0f), c.potential);
    EXPECT_EQ(counter.GetScore(), c.banked) << c.potential;
    EXPECT_EQ(counter.GetPotentialIncrement(), 0.0f);
    EXPECT_EQ(listener.deltas, c.published) << c.potential;
  }
}

TEST(ActionCounterTest, ScoringClimbsOnePhaseWhenTheAccumulatorReachesItsTrigger) {
  ActionCounter counter;
  counter.SetSettings(Ladder({{0.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}, {3.0f, 4.0f, 1.0f}}));
  Listener listener(counter);
  int step = 0;
  // The step limit ends the loop if the counter never climbs; the phase assertion after it then
  // fails instead of the test hanging.
  while (counter.GetCurrentPhase() == 0 && step < 20) {
    const float before = counter.GetAccumulator();
    counter.Update(true, 0.1f, 1.0f, false);
    ++step;
    if (counter.GetCurrentPhase() == 0) {
      EXPECT_LT(counter.GetAccumulator(), 1.0f);
    }
    // This also holds for the step that climbs: entering a phase does not set the accumulator
    // back, it keeps counting from the bottom of the ladder.
    EXPECT_GT(counter.GetAccumulator(), before);
  }
  ASSERT_EQ(counter.GetCurrentPhase(), 1u);
  EXPECT_GE(counter.GetAccumulator(), 1.0f);
  EXPECT_EQ(listener.phases, std::vector<int>{1});
  // Fullness is the share of the way from the current trigger to the next one. Phase 1 runs from 1
  // to 3, so an accumulator of 1.5 would give 0.25.
  EXPECT_FLOAT_EQ(counter.GetFullness(), (counter.GetAccumulator() - 1.0f) / 2.0f);
  // The step that climbed already scored at the new phase's speed.
  counter.Update(true, 0.1f, 1.0f, false);
  EXPECT_FLOAT_EQ(counter.GetLastIncrement(), 0.2f);
  // Staying in a phase during an update publishes nothing, so the one entry from the climb is
  // still the whole list.
  EXPECT_EQ(listener.phases, std::vector<int>{1});
}

TEST(ActionCounterTest, StoppingWithoutCommitKeepsThePotentialAndDropsOnePhaseAnUpdate) {
  ActionCounter counter;
  counter.SetSettings(Ladder({{0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, {2.0f, 4.0f, 10.0f}}));
  Listener listener(counter);
  // An accumulator of 2 is exactly the last trigger, which is enough to select phase 2. The 5
  // potential points are there to show what stopping does to them.
  counter.AddPotentialAndAccumulate(5.0f, 2.0f);
  ASSERT_EQ(counter.GetCurrentPhase(), 2u);
  // The jump to phase 2 was published too; it is dropped here so that the list holds just the way
  // down.
  listener.phases.clear();

  counter.Update(false, 0.1f, 1.0f, false);  // drains 10/s in phase 2: 2 -> 1
  EXPECT_EQ(counter.GetCurrentPhase(), 2u);  // the drop tests the accumulator before the drain
  EXPECT_FLOAT_EQ(counter.GetAccumulator(), 1.0f);
  counter.Update(false, 0.5f, 1.0f, false);  // below trigger 2: phase 1, drains 1/s
  EXPECT_EQ(counter.GetCurrentPhase(), 1u);
  EXPECT_FLOAT_EQ(counter.GetAccumulator(), 0.5f);
  counter.Update(false, 0.1f, 1.0f, false);
  EXPECT_EQ(counter.GetCurrentPhase(), 0u);
  EXPECT_FLOAT_EQ(counter.GetAccumulator(), 0.5f);  // phase 0 does not drain
  EXPECT_EQ(listener.phases, (std::vector<int>{1, 0}));
  // The last argument was false in the three updates above, so the potential is neither banked nor
  // lost, and the points handler has heard nothing.
  EXPECT_EQ(counter.GetPotentialIncrement(), 5.0f);
  EXPECT_TRUE(listener.deltas.empty());
  EXPECT_EQ(counter.GetLastIncrement(), 0.0f);

  counter.Update(false, 0.1f, 1.0f, true);  // commit on stop banks it
  EXPECT_EQ(counter.GetScore(), 5.0f);
  EXPECT_EQ(listener.deltas, std::vector<float>{5.0f});
}

TEST(ActionCounterTest, AccumulatingPastTheLastTriggerClampsAndSelectsTheLastPhase) {
  ActionCounter counter;
  counter.SetSettings(Ladder({{0.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}, {3.0f, 4.0f, 1.0f}}));
  Listener listener(counter);
  // The 10 is cut to the last trigger, 3. No phase follows that could serve as the upper end of
  // the fullness, so the last phase reports 1.
  counter.AddPotentialAndAccumulate(7.0f, 10.0f);
  EXPECT_EQ(counter.GetAccumulator(), 3.0f);
  EXPECT_EQ(counter.GetCurrentPhase(), 2u);
  EXPECT_EQ(counter.GetFullness(), 1.0f);
  EXPECT_EQ(counter.GetPotentialIncrement(), 7.0f);
  // The same phase again is published again.
  counter.AddPointsAndAccumulate(2.5f, 1.0f);
  // Unlike an update, an accumulating call publishes its phase even when it does not change: phase
  // 2 is selected by both calls and appears twice.
  EXPECT_EQ(listener.phases, (std::vector<int>{2, 2}));
  // Points added directly are rounded down like committed ones, so 2.5 adds 2. The 7 potential
  // points are not part of the score.
  EXPECT_EQ(counter.GetScore(), 2.0f);
}

TEST(ActionCounterTest, AnEmptyLadderOnlyAddsPointsAndPotential) {
  ActionCounter counter;
  // Default settings hold no phase, so there is no speed to score with: the update adds nothing
  // even though it is scoring and asked to commit. Fullness is 0 here, not the 1 of a last phase.
  counter.SetSettings(ActionCounterSettings());
  Listener listener(counter);
  counter.Update(true, 1.0f, 1.0f, true);
  counter.AddPotentialAndAccumulate(3.0f, 4.0f);
  counter.AddPhasePoints(2.0f, true);
  EXPECT_EQ(counter.GetPotentialIncrement(), 3.0f);
  EXPECT_EQ(counter.GetAccumulator(), 0.0f);
  EXPECT_EQ(counter.GetFullness(), 0.0f);
  EXPECT_EQ(counter.GetScore(), 2.0f);
  EXPECT_TRUE(listener.phases.empty());
}

TEST(ActionCounterTest, AZeroWidthPhaseUsesTheSmallestDivisor) {
  ActionCounter counter;
  // Phases 0 and 1 share the trigger 0, which leaves phase 0 no width. The tiny accumulator
  // therefore selects phase 1, and its fullness is measured over the distance from 0 to the
  // trigger 1 of phase 2.
  counter.SetSettings(Ladder({{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}));
  counter.AddPotentialAndAccumulate(0.0f, 0.00005f);
  EXPECT_EQ(counter.GetCurrentPhase(), 1u);
  EXPECT_NEAR(counter.GetFullness(), 0.00005f, 1e-6f);  // (a - 0) / span 1
}

TEST(ActionCounterTest, ResetStreakKeepsTheScoreResetClearsIt) {
  ActionCounter counter;
  counter.SetSettings(Ladder({{0.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}}));
  // 1.5 is cut to the last trigger, 1, so the counter stands in phase 1 and the streak reset has a
  // phase, an accumulator and a potential to clear.
  counter.AddPointsAndAccumulate(4.0f, 1.5f);
  counter.SetPotentialIncrement(3.0f);
  counter.ResetStreak();
  EXPECT_EQ(counter.GetScore(), 4.0f);
  EXPECT_EQ(counter.GetPotentialIncrement(), 0.0f);
  EXPECT_EQ(counter.GetAccumulator(), 0.0f);
  EXPECT_EQ(counter.GetCurrentPhase(), 0u);
  counter.Reset();
  EXPECT_EQ(counter.GetScore(), 0.0f);
  // A full reset clears the progress but keeps the ladder, so the settings need not be given
  // again.
  EXPECT_EQ(counter.GetPhases().Count(), 2);
}

TEST(ActionCounterTest, TheMultiplierScalesEveryScoringUpdate) {
  ActionCounter counter;
  counter.SetMultiplier(0.5f);
  // Score speed 1 * 1 s * amount 4 * multiplier 0.5 = 2.
  counter.Update(true, 1.0f, 4.0f, false);
  EXPECT_EQ(counter.GetPotentialIncrement(), 2.0f);
}

TEST(ActionCounterTest, FewerPhasesThanTheCurrentIndexMakeTheLastPhaseCurrent) {
  ActionCounter counter;
  counter.SetSettings(Ladder({{0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {2.0f, 1.0f, 1.0f}}));
  counter.AddPotentialAndAccumulate(0.0f, 5.0f);
  ASSERT_EQ(counter.GetCurrentPhase(), 2u);
  // The current index, 2, does not exist in the shorter ladder. It has to be pulled back to 1, or
  // the next update would look up a phase past the end; that update scoring 5 shows that the new
  // phase 1 is used.
  counter.SetSettings(Ladder({{0.0f, 3.0f, 1.0f}, {1.0f, 5.0f, 1.0f}}));
  EXPECT_EQ(counter.GetCurrentPhase(), 1u);
  counter.Update(true, 1.0f, 1.0f, false);
  EXPECT_EQ(counter.GetPotentialIncrement(), 5.0f);
}

TEST(ActionCounterTest, TheStateTravelsAsSevenWords) {
  ActionCounter source;
  source.SetSettings(Ladder({{0.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}, {3.0f, 4.0f, 1.0f}}));
  source.AddPointsAndAccumulate(12.0f, 1.5f);
  source.Update(true, 0.25f, 1.0f, false);
  NET::BitStream stream;
  source.WriteState(stream);
  // The stream length counts bits, so seven 32-bit words make 224. A field added to the snapshot
  // changes this number, and writer and reader have to change together.
  EXPECT_EQ(stream.GetLength(), 7u * 32u);
  // Writing leaves the position at the end, so the stream is rewound before it is read.
  stream.SetPosition(0);

  ActionCounter target;
  // The reader needs its ladder first, because the phase index in the snapshot is checked against
  // it.
  target.SetSettings(Ladder({{0.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}, {3.0f, 4.0f, 1.0f}}));
  EXPECT_TRUE(target.ReadState(stream));
  EXPECT_EQ(target.GetScore(), 12.0f);
  EXPECT_EQ(target.GetCurrentPhase(), 1u);
  EXPECT_EQ(target.GetAccumulator(), source.GetAccumulator());
  EXPECT_EQ(target.GetPotentialIncrement(), source.GetPotentialIncrement());
  EXPECT_EQ(target.GetFullness(), source.GetFullness());
  EXPECT_EQ(target.GetLastIncrement(), source.GetLastIncrement());
}

TEST(ActionCounterTest, ABadSnapshotIsRefused) {
  ActionCounter source;
  source.SetSettings(Ladder({{0.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}, {3.0f, 4.0f, 1.0f}}));
  // The accumulator ends at 3 and the phase at 2, an index that exists in the writer's ladder of
  // three but not in the two-phase ladder below.
  source.AddPointsAndAccumulate(12.0f, 5.0f);
  NET::BitStream stream;
  source.WriteState(stream);

  {  // a phase past the reader's ladder: the last phase, stream failed
    ActionCounter target;
    target.SetSettings(Ladder({{0.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}}));
    NET::BitStream copy;
    ASSERT_TRUE(copy.CopyFrom(stream));
    copy.SetPosition(0);
    EXPECT_FALSE(target.ReadState(copy));
    EXPECT_TRUE(copy.HasFailed());
    EXPECT_EQ(target.GetCurrentPhase(), 1u);
    target.Update(true, 1.0f, 1.0f, false);  // stays inside the ladder
    // Phase 1 scores 2 a second, so one second at amount 1 gives 2; the snapshot itself carried no
    // potential.
    EXPECT_EQ(target.GetPotentialIncrement(), 2.0f);
  }
  {  // a short stream changes nothing
    // Two words are too few for the seven of a snapshot. The target must not take over the ones
    // that did arrive, so its score of 3 and its phase stay as they were.
    NET::BitStream shortStream;
    shortStream.WriteUInt32(0x41200000u);
    shortStream.WriteUInt32(1u);
    shortStream.SetPosition(0);
    ActionCounter target;
    target.AddPoints(3.0f);
    EXPECT_FALSE(target.ReadState(shortStream));
    EXPECT_EQ(target.GetScore(), 3.0f);
    EXPECT_EQ(target.GetCurrentPhase(), 0u);
  }
}

TEST(ActionCounterTest, HandlersAreCalledFromTheHeadAndLeaveWhenDestroyed) {
  ActionCounter counter;
  std::vector<int> order;
  // The handler is a member, so it is destroyed together with the object it calls. It is bound
  // after the object is in its final place, because it keeps that address.
  struct Tagged {
    void On(ActionCounter::PointsUpdateParams&) { order->push_back(tag); }
    std::vector<int>* order;
    int tag;
    MethodEventHandler<Tagged, ActionCounter::PointsUpdateParams> handler;
  };
  Tagged first{&order, 1, {}};
  first.handler.Bind(&first, &Tagged::On);
  counter.SubscribePoints(&first.handler);
  {
    Tagged second{&order, 2, {}};
    second.handler.Bind(&second, &Tagged::On);
    counter.SubscribePoints(&second.handler);
    counter.AddPoints(1.0f);
  }
  counter.AddPoints(1.0f);
  // The first call runs 2 then 1, the newest subscriber first. By the second call the inner scope
  // has ended and taken handler 2 off the list, which leaves a single 1.
  EXPECT_EQ(order, (std::vector<int>{2, 1, 1}));
}

TEST(ActionCounterTest, ThresholdTablesAreLookedUpStepwise) {
  KIV::CGrowableArray<ActionCounter::Threshold> table;
  table.PushBack({0.0f, 1.0f});
  table.PushBack({30.0f, 0.5f});
  table.PushBack({60.0f, 0.0f});
  const struct {
    float x;
    float value;
  } cases[] = {{-5.0f, 1.0f}, {29.9f, 1.0f}, {30.0f, 0.5f}, {59.0f, 0.5f}, {60.0f, 0.0f}, {200.0f, 0.0f}};
  // The row with the highest threshold not above x gives the value, with no blending between rows:
  // 30 already gives 0.5 and 59 still does. Below the first row, as at -5, the first value holds,
  // and an empty table gives 1.
  for (const auto& c : cases) EXPECT_EQ(LookupThresholdValue(table, c.x), c.value) << c.x;
  EXPECT_EQ(LookupThresholdValue(KIV::CGrowableArray<ActionCounter::Threshold>(), 5.0f), 1.0f);
}

TEST(ActionCounterTest, RecordsDescribeThemselvesUnderTheirNames) {
  const struct {
    const KIV::Metadata::Class* cls;
    const char* name;
    const char* typeKeyName;
    int properties;
  } cases[] = {
      {ActionCounter::Phase::GetMetadata(), "ActionCounter::Phase", "Phase", 4},
      {ActionCounter::Threshold::GetMetadata(), "ActionCounter::Threshold", "Threshold", 2},
      {ActionCounterSettings::GetMetadata(), "ActionCounterSettings", "ActionCounterSettings", 1},
      {ActionCounter::GetMetadata(), "ActionCounter", "ActionCounter", 6},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.cls->GetName(), c.name);
    // The type key is made from the short name for nested records, Phase and not
    // ActionCounter::Phase, while GetName returns the full one. The key and the name are therefore
    // checked separately.
    EXPECT_EQ(c.cls->GetTypeKey(), CObjectId(c.typeKeyName).ToUInt64()) << c.name;
    EXPECT_EQ(c.cls->GetPropertyCount(), c.properties) << c.name;
  }
  // Properties are found by the exact spelling of the member, prefix included, so renaming a
  // member breaks such a lookup.
  EXPECT_NE(ActionCounter::GetMetadata()->GetProperty("m_uiCurrentPhase"), nullptr);
  EXPECT_NE(ActionCounter::PointsUpdateParams::GetMetadata()->GetProperty("DeltaPoints"), nullptr);
  EXPECT_NE(ActionCounter::PhaseUpdateParams::GetMetadata()->GetProperty("CurrentPhase"), nullptr);
}

}  // namespace

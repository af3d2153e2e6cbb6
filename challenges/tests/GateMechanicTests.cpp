// The gate challenge on the loop track: gate sets by proximity, the configuration draw, the switch
// and texture scroll by the rider's distance, taken gates, slow-down gates and penalty objects.
#include <gtest/gtest.h>

#include "challenges/GateMechanic.h"
#include "challenges/tests/TrackObjectChallengeSupport.h"
#include "genericlib/math/Ran0Random.h"

namespace {

// One configuration that names no types: the draw only measures and orders the sets.
constexpr const char kUntyped[] = "<GateMechanicConfig><GateConfigList><GateConfig/></GateConfigList></GateMechanicConfig>";

using trackchallenge::Raised;
using trackchallenge::Recorder;

// Objects are placed first and BuildGates comes after them in these tests: the gate sets can be
// read as soon as it returns, so they are formed from the objects already on the track. m_objects
// keeps the order of the Place calls, which is how a test finds the object to touch.
class GateMechanicTest : public trackchallenge::TrackChallengeTest {
 protected:
  // Fills the parameters and the settings under the same Id, "Gates", then has the base fixture
  // build the mechanic. The argument is read in three ways: text starting with '<' is written out
  // as Gates.xml, other text is taken as a file name, and null leaves GateConfig unset.
  GateMechanic& BuildGates(const char* config = nullptr) {
    auto* params = MemNew<GateMechanic::Params>();
    params->Id = CObjectId("Gates");
    params->PenaltyObjectType = CObjectId("TestPenalty");
    params->GateTextureScrollSpeed = 2.0f;
    m_elementParams.Mechanics.PushBack(params);
    m_settings = MemNew<GateMechanic::Settings>();
    m_settings->Id = CObjectId("Gates");
    GateMechanic::Gate plain;
    plain.Key = CObjectId("Plain");
    plain.CollisionBehaviour = CObjectId("TestGate");
    plain.StartUV = {0.0f, 0.0f};
    plain.EndUV = {1.0f, 0.5f};
    // Copied from the plain type, so the two share their UV range and differ in key, collision
    // behaviour and the slow-down flag.
    GateMechanic::Gate slow = plain;
    slow.Key = CObjectId("Slow");
    slow.CollisionBehaviour = CObjectId("TestSlowGate");
    slow.SlowDown = true;
    m_settings->Types.Gates.PushBack(plain);
    m_settings->Types.Gates.PushBack(slow);
    m_settings->GateBonus = 50.0f;
    m_settings->MissPenalty = 5.0f;
    m_settings->PenaltyCooldown = 2.0f;
    m_settings->ActivationDistance = 15.0f;
    // With a factor of 1 a braking force is simply mass times speed, which keeps the expected
    // value below easy to derive.
    m_settings->SlowDownFactor = 1.0f;
    if (config != nullptr && config[0] == '<') {
      // A failed write is recorded without stopping here, so the mechanic is still built and the
      // checks after it run too.
      EXPECT_TRUE(MakeImage("Gates.xml", config));
      m_settings->GateConfig = "Gates.xml";
    } else if (config != nullptr) {
      m_settings->GateConfig = config;  // a file of that name, if any
    }
    m_elementSettings.Mechanic.PushBack(m_settings);
    return Build<GateMechanic>();
  }
  GateMechanic::Settings* m_settings = nullptr;
};

// Pins the joining distance at 10, inclusive. A at z = 0 and B at z = -10 are exactly 10 apart and
// share a set; C at z = 10.01 is just too far from A and 20.01 from B, so it stands alone.
TEST_F(GateMechanicTest, GatesTenApartShareASetAndTheSetsFollowTheLap) {
  // Across the loop from its start, where the lap runs towards -z.
  Place("GateA", {-50, 0, 0}, "TestGate");
  Place("GateB", {-50, 0, -10}, "TestGate");
  Place("GateC", {-50, 0, 10.01f}, "TestGate");
  // Lies between A and B but is no gate, so it must not turn up in a set: the counts below stay at
  // one and two.
  Place("Post", {-50, 0, -5}, "TestTarget");
  GateMechanic& gates = BuildGates(kUntyped);
  ASSERT_EQ(gates.GetGateSets().Count(), 2);
  // C stands before A and B on the lap (farther from the finish), so its set comes first.
  const auto& first = gates.GetGateSets()[0];
  const auto& second = gates.GetGateSets()[1];
  ASSERT_EQ(first.Gates.Count(), 1);
  ASSERT_EQ(second.Gates.Count(), 2);
  EXPECT_EQ(first.Gates[0].Object, Of(m_objects[2].get()));
  EXPECT_GT(first.DistanceFromFinish, second.DistanceFromFinish);
  // A set's distance is the mean of its gates' distances, and that is the value the sets are
  // ordered by.
  EXPECT_FLOAT_EQ(second.DistanceFromFinish,
                  (second.Gates[0].DistanceFromFinish + second.Gates[1].DistanceFromFinish) / 2.0f);
  for (const auto& gate : second.Gates) {
    EXPECT_EQ(gate.GateState, GateMechanic::GATE_STATE_START);
    EXPECT_TRUE(gate.Type.IsEmpty()) << "no type named";
  }
}

// Follows one set through START, SCROLLING and END. It also shows that joining works through
// neighbours: G30 and G50 are 20 apart along the lap, yet G40 between them brings all three into
// one set, whose mean distance is about 40.
TEST_F(GateMechanicTest, ASetSwitchesOnceWithinTheActivationDistanceAndItsTextureScrolls) {
  for (const auto& [name, distance] : {std::pair{"G30", 30.0f}, {"G40", 40.0f}, {"G50", 50.0f}}) {
    const CZL_SplineInfo& at = SampleAt(distance);
    Place(name, at.Point, "TestGate");
  }
  GateMechanic& gates = BuildGates(kUntyped);
  ASSERT_EQ(gates.GetGateSets().Count(), 1);
  // Held by reference, so the later checks read the state that Update writes into the set itself.
  const GateMechanic::GateSet& set = gates.GetGateSets()[0];
  ASSERT_EQ(set.Gates.Count(), 3);
  EXPECT_NEAR(set.DistanceFromFinish, 40.0f, 2.0f);
  Raised switched(GateMechanic::kGateSwitchedPath);
  CZL_PlayComponent& play = *m_vehicle.vehicle.play;
  const float centre = set.DistanceFromFinish;
  // The rider is put on the finish side of the set, so the gap counts even when the set is already
  // behind. A gap of 16 lies outside the activation distance of 15; the next step uses 14.
  play.DistanceFromFinishLine = centre - 14.0f - 2.0f;  // 16 away: not yet
  gates.Update(0.1f);
  EXPECT_EQ(switched.count, 0);
  play.DistanceFromFinishLine = centre - 14.0f;
  gates.Update(0.1f);
  EXPECT_EQ(switched.count, 1) << "one event for the whole set";
  for (const auto& gate : set.Gates) EXPECT_EQ(gate.GateState, GateMechanic::GATE_STATE_SCROLLING);
  // The update that switched the gates did not move the texture. Scrolling begins here: 1.0 + 0.5
  // = 1.5 s against a GateTextureScrollSpeed of 2.0 gives 0.75, so that value acts as a duration
  // in seconds. Had the switching update counted, the result would be 0.8.
  gates.Update(1.0f);
  gates.Update(0.5f);
  EXPECT_EQ(switched.count, 1);
  EXPECT_FLOAT_EQ(set.Gates[0].CurrentUVLerp, 0.75f);
  // Now 2.5 s have run against a duration of 2, and the lerp is held at 1 instead of going on to
  // 1.25.
  gates.Update(1.0f);
  EXPECT_EQ(set.Gates[0].GateState, GateMechanic::GATE_STATE_END);
  EXPECT_FLOAT_EQ(set.Gates[0].CurrentUVLerp, 1.0f);
  // Out of reach a gate keeps its state; back at the start on reset.
  play.DistanceFromFinishLine = centre + 100.0f;
  gates.Update(0.1f);
  EXPECT_EQ(set.Gates[0].GateState, GateMechanic::GATE_STATE_END);
}

// Guards the division by the scroll time. The switch still takes an update of its own, so a zero
// duration reaches END on the second update and not on the first.
TEST_F(GateMechanicTest, AScrollTimeOfZeroEndsTheScrollAtTheNextUpdate) {
  Place("Gate", SampleAt(40.0f).Point, "TestGate");
  auto& gates = BuildGates(kUntyped);
  // BuildGates sets 2.0 and GetParams hands out a const pointer, hence the cast. Changing the
  // value after the build works because the mechanic reads it again while updating.
  const_cast<GateMechanic::Params*>(static_cast<const GateMechanic::Params*>(gates.GetParams()))
      ->GateTextureScrollSpeed = 0.0f;
  m_vehicle.vehicle.play->DistanceFromFinishLine = gates.GetGateSets()[0].DistanceFromFinish;
  gates.Update(0.016f);
  EXPECT_EQ(gates.GetGateSets()[0].Gates[0].GateState, GateMechanic::GATE_STATE_SCROLLING);
  gates.Update(0.016f);
  EXPECT_EQ(gates.GetGateSets()[0].Gates[0].GateState, GateMechanic::GATE_STATE_END);
}

// The first configuration gives Slow then Plain, the second Plain then Missing. BuildGates defines
// no type with the key "Missing", so the second one also covers an entry that cannot be resolved.
constexpr const char kTwoConfigs[] =
    "<GateMechanicConfig><GateConfigList>"
    "<GateConfig><GateSet><GateInfo Type=\"Slow\"/><GateInfo Type=\"Plain\"/></GateSet></GateConfig>"
    "<GateConfig><GateSet><GateInfo Type=\"Plain\"/><GateInfo Type=\"Missing\"/></GateSet></GateConfig>"
    "</GateConfigList></GateMechanicConfig>";

// Predicts every draw from a copy of the generator's state, then compares the types handed out.
// The gates stand 6 apart, so they form the single set that both configurations describe.
TEST_F(GateMechanicTest, EachDrawGivesTheGatesTheTypesOfOneConfiguration) {
  Place("Left", {47, 0, 0}, "TestGate");
  Place("Right", {53, 0, 0}, "TestGate");
  GateMechanic& gates = BuildGates(kTwoConfigs);
  ASSERT_NE(gates.GetConfig(), nullptr);
  ASSERT_EQ(gates.GetConfig()->ConfigList.GateConfigs.Count(), 2);
  ASSERT_EQ(gates.GetGateSets().Count(), 1);
  bool sawFirst = false, sawSecond = false;
  for (int draw = 0; draw < 12; ++draw) {
    // The draw the reset makes: the generator's next value picks the configuration.
    KIV::int32 state = gates.GetRandomState();
    // NextFloat advances the local copy, leaving the mechanic's own state for Reset to use. The
    // product is cut to an index: 0.3 gives 0.59994 and so 0, 0.7 gives 1.39986 and so 1. The
    // factor 0.9999 keeps even a value of 1.0 at index 1, inside the list of two.
    const int expected = static_cast<int>(static_cast<float>(Ran0Random::NextFloat(state) * 0.9999) * 2.0f);
    gates.Reset();
    // Fetched again after the reset and not carried over from the previous pass.
    const auto& set = gates.GetGateSets()[0];
    ASSERT_EQ(set.Gates.Count(), 2);
    if (expected == 0) {
      sawFirst = true;
      EXPECT_EQ(set.Gates[0].Type, CObjectId("Slow"));
      EXPECT_TRUE(set.Gates[0].IsSlowDown);
      EXPECT_EQ(set.Gates[1].Type, CObjectId("Plain"));
    } else {
      sawSecond = true;
      // Gate 1 is left unchecked in this branch, because what it holds depends on the draw before.
      EXPECT_EQ(set.Gates[0].Type, CObjectId("Plain"));
      EXPECT_FALSE(set.Gates[0].IsSlowDown);
      // A key no type has keeps the previous draw's values.
    }
    // The entries of a GateSet are handed out by position, so the gates must stay sorted by their
    // distance from the left border for "Slow" to land on the left one.
    EXPECT_LT(set.Gates[0].DistFromLeftBorder, set.Gates[1].DistFromLeftBorder) << "left to right";
  }
  // If one configuration had not come up in the twelve draws, its branch above would have passed
  // without checking anything.
  EXPECT_TRUE(sawFirst && sawSecond);
}

// Three ways to end up without types: a document with an empty list, a file that does not exist,
// and no file name at all. The reset in the loop also shows that a draw from zero configurations
// is harmless.
TEST_F(GateMechanicTest, WithoutConfigurationsOrAFileNoTypeIsGivenAndTheGatesScoreAsPlainOnes) {
  for (const char* config : {"<GateMechanicConfig><GateConfigList/></GateMechanicConfig>", "NoSuchGates.xml", ""}) {
    SCOPED_TRACE(config);
    Place("Gate", {50, 0, 0}, "TestSlowGate");
    GateMechanic& gates = BuildGates(config[0] != '\0' ? config : nullptr);
    // A document that can be read yields a configuration object even when its list is empty; the
    // other two cases leave null.
    EXPECT_EQ(gates.GetConfig() != nullptr, config[0] == '<');
    gates.Reset();
    ASSERT_EQ(gates.GetGateSets().Count(), 1);
    EXPECT_TRUE(gates.GetGateSets()[0].Gates[0].Type.IsEmpty());
    Touch(gates, m_objects[0].get());
    // Braking and a zero score follow from the type drawn for the gate, not from the object's
    // collision behaviour, so without a type the full bonus of 50 is paid.
    EXPECT_EQ(gates.GetScore(), 50.0f) << "an untyped slow-down object is a plain gate";
    // Empties the track so that m_objects[0] is the new gate in the next pass.
    ClearTrack();
  }
}

// Keeps apart two effects of a slow-down gate: each separate pass raises the taken event, but the
// braking force is held back until the cool-down has run out.
TEST_F(GateMechanicTest, TakenGatesScoreAndSlowDownGatesBrakeOnceWithinTheCooldown) {
  Place("Slow", {47, 0, 0}, "TestSlowGate");
  Place("Plain", {53, 0, 0}, "TestGate");
  GateMechanic& gates = BuildGates(
      "<GateMechanicConfig><GateConfigList><GateConfig><GateSet><GateInfo Type=\"Slow\"/><GateInfo Type=\"Plain\"/>"
      "</GateSet></GateConfig></GateConfigList></GateMechanicConfig>");
  Recorder<GateMechanic::GateTakenParams> taken(GateMechanic::kGateTakenPath);
  Recorder<StartParticleEffectParams> particles("Race/Challenge/StartParticles");
  CIReference& body = m_vehicle.vehicle.physics->m_reference;
  body.m_linearVelocity = {10.0f, 0.0f, 0.0f};
  body.m_force = {};
  // Factor 1, the body's mass and a speed of 10 along x, turned against the motion. Nothing in the
  // test integrates the force, so the speed stays at 10 and every braking adds this same amount.
  const float brake = -1.0f * body.m_mass * 10.0f;

  Touch(gates, m_objects[0].get());
  gates.Update(0.5f);
  // Half a second after the first contact: long enough to count as a new pass, so a second event
  // is recorded, but inside the cool-down of 2 s, so no further force is added.
  Touch(gates, m_objects[0].get());
  gates.Update(0.5f);
  EXPECT_FLOAT_EQ(body.m_force.x, brake) << "braked once";
  ASSERT_EQ(taken.records.size(), 2u);
  for (const auto& t : taken.records) {
    EXPECT_TRUE(t.SlowDown);
    EXPECT_EQ(t.Score, 0.0f);
  }
  Touch(gates, m_objects[1].get());
  EXPECT_EQ(gates.GetScore(), 50.0f);
  ASSERT_EQ(taken.records.size(), 3u);
  EXPECT_FALSE(taken.records[2].SlowDown);
  // All three passes started a particle effect, the two slow-down ones included; its type is the
  // key of the gate's type.
  ASSERT_EQ(particles.records.size(), 3u);
  EXPECT_EQ(particles.records[2].m_oType, CObjectId("Plain"));
  EXPECT_EQ(particles.records[2].m_fIntesity, 1.0f);
  // After the cool-down the slow-down gate brakes again.
  gates.Update(2.0f);
  // 0.5 + 0.5 + 2.0 = 3 s after the first braking, so the cool-down is over and the force doubles.
  Touch(gates, m_objects[0].get());
  gates.Update(0.1f);
  EXPECT_FLOAT_EQ(body.m_force.x, 2.0f * brake);
}

// Twenty contacts, two in each of ten steps, must give one event and one bonus. Steps of about
// 0.017 s are bridged as one pass, while the pause of 0.2 s further down separates two.
TEST_F(GateMechanicTest, AGateRiddenThroughIsTakenOnceHoweverManyStepsTheContactLasts) {
  Place("Gate", {50, 0, 0}, "TestGate");
  GateMechanic& gates = BuildGates(kUntyped);
  Recorder<GateMechanic::GateTakenParams> taken(GateMechanic::kGateTakenPath);
  for (int step = 0; step < 10; ++step) {
    Touch(gates, m_objects[0].get());
    Touch(gates, m_objects[0].get());  // the vehicle's two publishers tell the same contact
    gates.Update(1.0f / 60.0f);
  }
  EXPECT_EQ(taken.records.size(), 1u);
  EXPECT_EQ(gates.GetScore(), 50.0f);
  gates.Update(0.2f);  // out of it: the next contact is another pass
  Touch(gates, m_objects[0].get());
  EXPECT_EQ(taken.records.size(), 2u);
  EXPECT_EQ(gates.GetScore(), 100.0f);
}

// Two rules hold a penalty back: an object that was touched is marked until the reset, and a
// cool-down of 2 s runs after a penalty whichever object is touched next.
TEST_F(GateMechanicTest, APenaltyObjectPenalisesOncePerRunAndTheCooldownCoversTheNext) {
  Place("Gate", {50, 0, 0}, "TestGate");
  Place("PenaltyA", {40, 0, 30}, "TestPenalty");
  Place("PenaltyB", {30, 0, 40}, "TestPenalty");
  GateMechanic& gates = BuildGates();
  Recorder<GateMechanic::GateMissedParams> missed(GateMechanic::kGateMissedPath);
  CAbsRace& race = *m_race.race;
  race.RaceTime = 10.0f;

  // The contacts come at 0, 1 and 2 s. The mark on the object makes the later ones free.
  for (int i = 0; i < 3; ++i) {
    Touch(gates, m_objects[1].get());
    gates.Update(1.0f);
  }
  ASSERT_EQ(missed.records.size(), 1u) << "three contacts, one penalty";
  EXPECT_EQ(missed.records[0].PenaltySeconds, 5.0f);
  // The 5 s are added to three clocks: the race time goes from 10 to 15, and the race and lap
  // times of the results from 0 to 5.
  EXPECT_FLOAT_EQ(race.RaceTime, 15.0f);
  EXPECT_FLOAT_EQ(m_results.fRaceTime, 5.0f);
  EXPECT_FLOAT_EQ(m_results.fLapTime, 5.0f);

  // Clears the marks but leaves the race time alone, so the next penalty takes it from 15 to 20.
  gates.Reset();
  Touch(gates, m_objects[1].get());
  gates.Update(0.5f);
  Touch(gates, m_objects[2].get());  // within the cool-down: marked, not penalised
  gates.Update(3.0f);
  // 3.5 s after the last penalty the cool-down is over, but the contact made inside it has already
  // marked this object.
  Touch(gates, m_objects[2].get());
  EXPECT_EQ(missed.records.size(), 2u) << "the second object never penalises in this run";
  EXPECT_FLOAT_EQ(race.RaceTime, 20.0f);
  // After the reset the same object penalises again.
  gates.Reset();
  Touch(gates, m_objects[2].get());
  EXPECT_EQ(missed.records.size(), 3u);
}

// OnLifeTimeEnd closes both paths: the gate would have paid 50 and the penalty object would have
// added 5 s to a race time that starts at 0.
TEST_F(GateMechanicTest, AfterTheEndNoGateScoresAndNoPenaltyIsGiven) {
  Place("Gate", {50, 0, 0}, "TestGate");
  Place("Penalty", {40, 0, 30}, "TestPenalty");
  GateMechanic& gates = BuildGates();
  gates.OnLifeTimeEnd();
  Touch(gates, m_objects[0].get());
  Touch(gates, m_objects[1].get());
  EXPECT_EQ(gates.GetScore(), 0.0f);
  EXPECT_EQ(m_race.race->RaceTime, 0.0f);
}

}  // namespace

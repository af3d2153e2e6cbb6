// The eye blinker's phases and the two-link IK solver: the chain computation, the solver on the
// sample rider's arm, and the controller weight blending.
#include <gtest/gtest.h>

#include <cmath>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/ActorManager.h"
#include "animation/actor/EyeBlinker.h"
#include "animation/actor/MorphSetup.h"
#include "animation/actor/TwoLinkIKSolver.h"
#include "animation/kit/AnimKitManager.h"
#include "animation/morph/MorphTargetStandard.h"
#include "support/SampleActors.h"

namespace {

using AnimKit::ActorInstance;
using AnimKit::EyeBlinker;
using AnimKit::TwoLinkIKSolver;
using MCore::Vector3;

// Checks each axis by itself against an absolute tolerance, so a failure shows which coordinate is
// off.
void ExpectPointNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// SetUp builds and registers the rider but makes no instance: the blink tests must put a morph
// setup on the actor first, so each test calls CreateInstance when its actor is complete. TearDown
// runs before the members are destroyed, so the manager set up by kit is still there while the
// instance and the actor are deleted.
class RiderInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rider = AnimKitSamples::BuildSampleRider();
    AnimKit::GetActorManager()->RegisterActor(rider, 0);
  }
  void TearDown() override {
    // The instance refers to the rider, so it goes first. Deleting a null pointer does nothing, so
    // a test may skip CreateInstance.
    delete instance;
    delete rider;
  }
  // Overwrites the pointer without deleting what it held. A test that wants a second instance has
  // to delete the first one itself.
  void CreateInstance() { instance = AnimKit::GetActorManager()->CreateInstance(rider, 25, true); }
  // The cast would turn a negative index into a huge one, so the name must belong to a node of the
  // rider.
  uint32_t Node(const char* name) const { return static_cast<uint32_t>(rider->FindNodeIndexByName(name)); }

  AnimKitSamples::KitScope kit;
  AnimKit::Actor* rider = nullptr;
  ActorInstance* instance = nullptr;
};

using EyeBlinkerTest = RiderInstanceTest;

TEST_F(EyeBlinkerTest, TargetsAreFoundInTheFirstLevelsSetup) {
  CreateInstance();
  EyeBlinker none(instance);
  EXPECT_FALSE(none.AddMorphTarget("Blink"));  // no morph setup: false, nothing logged
  EXPECT_EQ(kit.CountContaining("EyeBlinker"), 0u);
  delete instance;

  auto* setup = new AnimKit::MorphSetup();
  setup->AddMorphTarget(AnimKit::PMorphTargetStandard::Create("Blink"));
  rider->SetMorphSetup(0, setup);
  CreateInstance();
  EyeBlinker blinker(instance);
  EXPECT_FALSE(blinker.AddMorphTarget("Wink"));
  EXPECT_EQ(kit.CountContaining("There is no morph target with name 'Wink' found in the first LOD level's morph setup!"), 1u);
  EXPECT_TRUE(blinker.AddMorphTarget("BLINK"));  // letter case ignored
  EXPECT_TRUE(instance->GetMorphSetupInstance().GetMorphTarget(0)->isInManualMode);
  // Half of 0.1, the shortest blink time: a new entry starts with this closing phase whatever the
  // current blink time is.
  EXPECT_FLOAT_EQ(blinker.GetEntry(0).phaseDuration, 0.05f);
  blinker.RemoveMorphTarget("Blink");
  EXPECT_EQ(blinker.GetNumEntries(), 0u);
}

// Steps one blink through wait, closing, hold and opening with fixed figures, reading the state
// after each step. The steps build on each other, so changing one duration shifts the checks after
// it.
TEST_F(EyeBlinkerTest, ABlinkClosesHoldsOpensAndWaits) {
  auto* setup = new AnimKit::MorphSetup();
  setup->AddMorphTarget(AnimKit::PMorphTargetStandard::Create("Blink"));
  rider->SetMorphSetup(0, setup);
  CreateInstance();
  // Owned by the instance, advanced by its frame update.
  EyeBlinker* blinker = new EyeBlinker(instance);
  instance->SetEyeBlinker(blinker);
  ASSERT_TRUE(blinker->AddMorphTarget("Blink"));
  EXPECT_GE(blinker->GetCurrentInterval(), 1.0f);
  EXPECT_LE(blinker->GetCurrentInterval(), 5.0f);
  // Replaces the random figures so that the times below are exact: wait 1.0, hold 0.1, blink 0.2.
  // This has to follow the range checks above, which look at the random interval.
  blinker->SetCurrentInterval(1.0f);
  blinker->SetCurrentHold(0.1f);
  blinker->SetCurrentBlinkTime(0.2f);
  // A reference to the live weight, so each step's result can be read without another lookup. It
  // is valid as long as this instance lives.
  const float& weight = instance->GetMorphSetupInstance().GetMorphTarget(0)->weight;
  // Goes through the instance's own update instead of calling the blinker, which also shows that
  // the instance passes the time on.
  const auto step = [&](float dt) { instance->UpdateTransformations(dt, true); };

  step(1.0f);  // the wait has not passed yet (it must exceed the interval)
  EXPECT_FALSE(blinker->GetEntry(0).active);
  // The wait is now 1.01, past the interval of 1.0, and the entry wakes up.
  step(0.01f);
  EXPECT_TRUE(blinker->GetEntry(0).active);
  // The 0.01 of the waking step does not count towards the phase. Counted, 0.035 of 0.05 would
  // have passed and the weight would be beyond one half.
  step(0.025f);  // half of the first closing phase (minimum blink time / 2)
  EXPECT_NEAR(weight, 0.5f, 1e-5f);
  // The surplus time is dropped, not carried into the hold. Carried over, it would have run
  // through the hold of 0.1 and the opening of 0.1 within this one step.
  step(1.0f);  // longer than the phase: completes it
  EXPECT_EQ(weight, 1.0f);
  EXPECT_FALSE(blinker->GetEntry(0).closing);
  EXPECT_FLOAT_EQ(blinker->GetEntry(0).phaseDuration, 0.1f);  // the current blink time / 2
  // 0.11 exceeds the hold of 0.1. This step just starts the opening; the next two, of 0.05 each,
  // cover its 0.1.
  step(0.11f);  // the hold
  EXPECT_TRUE(blinker->GetEntry(0).active);
  step(0.05f);
  EXPECT_NEAR(weight, 0.5f, 1e-5f);
  step(0.05f);
  EXPECT_NEAR(weight, 0.0f, 1e-6f);
  // The entry is back in its starting state, ready to close again once the next interval has
  // passed.
  EXPECT_TRUE(blinker->GetEntry(0).closing);
  EXPECT_FALSE(blinker->GetEntry(0).active);
  // New random figures for the next blink, within their ranges.
  EXPECT_GE(blinker->GetCurrentHold(), 0.05f);
  EXPECT_LE(blinker->GetCurrentHold(), 0.1f);
  EXPECT_GE(blinker->GetCurrentBlinkTime(), 0.1f);
  EXPECT_LE(blinker->GetCurrentBlinkTime(), 0.2f);
}

TEST(EaseTest, RunsFromZeroToOneSymmetrically) {
  EXPECT_NEAR(EyeBlinker::Ease(0.0f, 0.5f, 0.5f), 0.0f, 1e-6f);
  EXPECT_NEAR(EyeBlinker::Ease(0.5f, 0.5f, 0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(EyeBlinker::Ease(1.0f, 0.5f, 0.5f), 1.0f, 1e-6f);
  // Times equally far from the middle give values that add up to one, so the curve's second half
  // mirrors its first.
  EXPECT_NEAR(EyeBlinker::Ease(0.25f, 0.5f, 0.5f) + EyeBlinker::Ease(0.75f, 0.5f, 0.5f), 1.0f, 1e-6f);
  EXPECT_NEAR(EyeBlinker::Ease(0.5f, 0.25f, 0.75f), 0.5f, 1e-6f);
}

TEST(TwoLinkSolveTest, ChainCases) {
  // Both links have length 1, so the chain spans at most 2. In the cases below u is the length of
  // the first link.
  const Vector3 start(0, 0, 0), middle(1, 0, 0), end(2, 0, 0);
  Vector3 out;
  // Out of reach: the middle joint on the line to the goal at distance u.
  EXPECT_TRUE(TwoLinkIKSolver::Solve(start, middle, end, Vector3(0, 5, 0), Vector3(1, 0, 0), out));
  // The goal is 5 away and the chain spans 2, yet Solve returns true: the result does not tell
  // whether the end can touch the goal.
  ExpectPointNear(out, Vector3(0, 1, 0));
  // Goal on the start joint: start + u x bend, not reached.
  EXPECT_FALSE(TwoLinkIKSolver::Solve(start, middle, end, start, Vector3(0, 0, -3), out));
  // With the goal on the start there is no direction to aim along, so the bend is used instead.
  // Its length of 3 is normalised away, and out is filled in although the result is false.
  ExpectPointNear(out, Vector3(0, 0, -1));
  // A bend parallel to the goal direction: no sideways part, the middle joint stays on the line.
  EXPECT_TRUE(TwoLinkIKSolver::Solve(start, middle, end, Vector3(0, 1.5f, 0), Vector3(0, 2, 0), out));
  // With equal links the middle projects onto half the goal distance, 1.5 / 2 = 0.75. The sideways
  // part that would restore the link length needs a bend component across the line, and here there
  // is none.
  ExpectPointNear(out, Vector3(0, 0.75f, 0));
  // Within reach: both links keep their lengths and the middle bends towards the bend direction.
  EXPECT_TRUE(TwoLinkIKSolver::Solve(start, middle, end, Vector3(1.2f, 0, 0), Vector3(0, -1, 0), out));
  // For a goal at 1.2 the middle lies 0.6 along the line and sqrt(1 - 0.36) = 0.8 to the side, at
  // (0.6, -0.8, 0). Both links then measure 1.
  EXPECT_NEAR(out.Length(), 1.0f, 1e-5f);
  EXPECT_NEAR((Vector3(1.2f, 0, 0) - out).Length(), 1.0f, 1e-5f);
  EXPECT_LT(out.y, 0.0f);

  MCore::Matrix m;
  // Row 0 is the first direction normalised. Row 1 is the second without its part along row 0: (1,
  // 3, 0) becomes (0, 3, 0), then (0, 1, 0). Row 2 is perpendicular to both.
  TwoLinkIKSolver::CalcMatrixFromDirections(Vector3(2, 0, 0), Vector3(1, 3, 0), m);
  ExpectPointNear(m.GetRow(0), Vector3(1, 0, 0));
  ExpectPointNear(m.GetRow(1), Vector3(0, 1, 0));
  ExpectPointNear(m.GetRow(2), Vector3(0, 0, 1));
}

TEST(ShortestArcTest, TurnsOneDirectionOntoAnother) {
  // A right angle, a general pair, opposite directions and equal directions. For the last two the
  // cross product is zero and gives no axis. Opposite directions have many valid axes, so the loop
  // checks where the vector lands and not the axis.
  const Vector3 cases[][2] = {{Vector3(1, 0, 0), Vector3(0, 2, 0)}, {Vector3(1, 1, 0), Vector3(-1, 0.5f, 3)},
                              {Vector3(0, 0, 1), Vector3(0, 0, -2)}, {Vector3(1, 0, 0), Vector3(3, 0, 0)}};
  for (const auto& c : cases) {
    const MCore::Quaternion q = MCore::Quaternion::ShortestArc(c[0], c[1]);
    ExpectPointNear(q.Rotate(c[0].Normalized()), c[1].Normalized());
    // The matrix form turns row vectors the same way.
    ExpectPointNear(MCore::Matrix::FromQuatTrans(q, Vector3()).TransformVector(c[0].Normalized()), c[1].Normalized());
  }
}

// A controller that counts the weight-one and weight-zero calls.
class CountingSolver : public TwoLinkIKSolver {
 public:
  using TwoLinkIKSolver::TwoLinkIKSolver;
  void OnWeightOne() override { ++ones; }
  void OnWeightZero() override { ++zeros; }
  int ones = 0;
  int zeros = 0;
};

using TwoLinkIKSolverTest = RiderInstanceTest;

TEST_F(TwoLinkIKSolverTest, WeightsBlendAndCallTheirOperations) {
  CreateInstance();
  CountingSolver solver(instance, Node("L_Hand"));
  // A blend time of zero applies the weight at once, and OnWeightOne is called from within
  // SetWeight.
  solver.SetWeight(1.0f, 0.0f);
  EXPECT_EQ(solver.ones, 1);
  solver.SetWeight(0.0f, 0.5f);
  // The speed is the weight change over the blend time: (0 - 1) / 0.5 = -2 per second.
  EXPECT_FLOAT_EQ(solver.GetBlendSpeed(), -2.0f);
  solver.UpdateBlend(0.25f);
  EXPECT_FLOAT_EQ(solver.GetWeight(), 0.5f);
  EXPECT_EQ(solver.zeros, 0);
  // 0.5 - 2 x 0.3 would be -0.1. The weight stops at exactly 0, the blend ends and OnWeightZero is
  // called once.
  solver.UpdateBlend(0.3f);
  EXPECT_EQ(solver.GetWeight(), 0.0f);
  EXPECT_EQ(solver.zeros, 1);
  EXPECT_FALSE(solver.IsBlending());
}

TEST_F(TwoLinkIKSolverTest, TheHandReachesTheGoalOrPointsAtIt) {
  CreateInstance();
  const uint32_t hand = Node("L_Hand");
  const uint32_t forearm = static_cast<uint32_t>(rider->GetNode(hand)->GetParentIndex());
  const uint32_t upper = static_cast<uint32_t>(rider->GetNode(forearm)->GetParentIndex());
  // Given just the end node, the solver takes the parent as its middle and the grandparent as its
  // start. After AddWorldSpaceController it is left to the instance, so it is created with new.
  auto* solver = new TwoLinkIKSolver(instance, hand);
  EXPECT_EQ(solver->GetMiddleNode(), static_cast<int32_t>(forearm));
  EXPECT_EQ(solver->GetStartNode(), static_cast<int32_t>(upper));
  instance->AddWorldSpaceController(solver);
  solver->SetWeight(1.0f, 0.0f);
  instance->UpdateTransformations(0.0f, true);
  const Vector3 s = instance->GetGlobalMatrix(upper).GetTranslation();
  const Vector3 m = instance->GetGlobalMatrix(forearm).GetTranslation();
  const Vector3 e = instance->GetGlobalMatrix(hand).GetTranslation();
  // The fully stretched length of the arm. The goals below are set as fractions of it, so they
  // hold for whatever size the sample rider has.
  const float reach = (m - s).Length() + (e - m).Length();

  const Vector3 near = s + Vector3(0.3f, -0.2f, 0.25f).Normalized() * (reach * 0.7f);
  solver->SetGoal(near);
  instance->UpdateTransformations(0.0f, true);
  EXPECT_TRUE(solver->HasReachedGoal());
  EXPECT_LT((instance->GetGlobalMatrix(hand).GetTranslation() - near).Length(), 0.001f);
  // The solver may turn the links but not stretch them, so the elbow keeps its distance from the
  // upper arm's joint.
  EXPECT_NEAR((instance->GetGlobalMatrix(forearm).GetTranslation() - s).Length(), (m - s).Length(), 1e-4f);

  const Vector3 far = s + Vector3(0.0f, 0.5f, 1.0f).Normalized() * (reach * 3.0f);
  solver->SetGoal(far);
  instance->UpdateTransformations(0.0f, true);
  const Vector3 e2 = instance->GetGlobalMatrix(hand).GetTranslation();
  const Vector3 m2 = instance->GetGlobalMatrix(forearm).GetTranslation();
  // The hand has to lie towards the goal both from the upper arm's joint and from the elbow, which
  // holds when the arm is straight. A dot product within 0.0001 of one allows about 0.8 degrees.
  EXPECT_NEAR((e2 - s).Normalized().Dot((far - s).Normalized()), 1.0f, 1e-4f);
  EXPECT_NEAR((e2 - m2).Normalized().Dot((far - m2).Normalized()), 1.0f, 1e-4f);

  // A clone for another instance keeps the goal and the blend state.
  ActorInstance* other = AnimKit::GetActorManager()->CreateInstance(rider, 25, true);
  AnimKit::WorldSpaceController* copy = solver->Clone(other);
  EXPECT_EQ(static_cast<TwoLinkIKSolver*>(copy)->GetGoal().z, far.z);
  EXPECT_EQ(copy->GetWeight(), 1.0f);
  // The copy was not added to the other instance, so the test deletes it, and does so before the
  // instance it was made for.
  delete copy;
  delete other;
}

TEST_F(TwoLinkIKSolverTest, AnEndWithoutTwoAncestorsDrivesNothing) {
  CreateInstance();
  const uint32_t root = 0;
  ASSERT_LT(rider->GetNode(root)->GetParentIndex(), 0);
  auto* solver = new TwoLinkIKSolver(instance, root);
  EXPECT_FALSE(solver->IsValid());
  // One byte per node; zero for all of them means that this solver drives none.
  for (uint32_t n = 0; n < rider->GetNumNodes(); ++n) {
    EXPECT_EQ(solver->GetNodeBytes()[n], 0);
  }
  instance->AddWorldSpaceController(solver);
  solver->SetWeight(1.0f, 0.0f);
  instance->UpdateTransformations(0.0f, true);
  // Measured with the solver added and at full weight, so the goal is the one thing that changes
  // between the two updates.
  const Vector3 before = instance->GetGlobalMatrix(Node("L_Hand")).GetTranslation();
  solver->SetGoal(Vector3(5, 5, 5));
  instance->UpdateTransformations(0.0f, true);
  ExpectPointNear(instance->GetGlobalMatrix(Node("L_Hand")).GetTranslation(), before);
}

}  // namespace

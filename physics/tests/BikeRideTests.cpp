// The sample bike with its own handler and rider ridden on the test ground, in the world without
// rigid bodies and in the rigid-body world: it pulls away and shifts up, brakes to a stop, leans
// into a turn, rides over the ridge, throws its rider in a slide and takes the rider back on
// reset; and a field of bikes ridden by a script gives the same states bit for bit every run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "physics/input/ZEBikeInputHandler.h"
#include "physics/tests/BikeTestSupport.h"
#include "physics/tests/support/BikeScenario.h"
#include "physics/world/Object.h"

namespace bike_ride_tests {

using namespace Physics;
using namespace physics_math;

constexpr float kStep = 1.0f / 120.0f;

class BikeRideTest : public biketest::BikeTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    BikeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(Record<ZEBikeInputHandler::Properties>("InputHandler"), nullptr) << "the tuning's own handler";
    ASSERT_NE(Record<ZERider::Properties>("Rider"), nullptr) << "the tuning's own rider";
  }
  void BuildHere(float z) { Build(GetParam(), kStep, 128.0f, z); }
  ZEBikeInputHandler& Handler() {
    return *dynamic_cast<ZEBikeInputHandler*>(Bike().FindElementById(CObjectId("InputHandler")));
  }
  float Heading() const {
    const KIV::GVector3& z = m_rig->GetVehicle().m_reference.GetAxis(2);
    return std::atan2(z.x, z.z);
  }
};

TEST_P(BikeRideTest, PullsAwayShiftsUpAndBrakesToAStopUpright) {
  BuildHere(60.0f);
  Vehicle::Input input{};
  input.cThrottle = 127;
  int highest = 0;
  for (int i = 0; i < 10 * 120; ++i) {
    Step(input);
    highest = std::max(highest, Bike().GetEngine().GetGear());
  }
  EXPECT_GE(highest, 2) << "shifted up on its own";
  EXPECT_GT(Bike().m_fSpeed, 10.0f);
  input = Vehicle::Input{};
  input.cFrontBrake = input.cRearBrake = 127;
  for (int i = 0; i < 8 * 120 && Bike().m_fSpeed > 0.1f; ++i) Step(input);
  EXPECT_LT(Bike().m_fSpeed, 0.3f);
  EXPECT_FALSE(Bike().IsRiderFallen());
  EXPECT_GT(Bike().m_reference.GetAxis(1).y, 0.9f) << "still upright";
}

TEST_P(BikeRideTest, SteeringLeansIntoTheTurnAndTurnsTheHeading) {
  BuildHere(100.0f);
  m_rig->SetInitialSpeed(10.0f);
  const float start = Heading();
  Vehicle::Input input{};
  input.cSteer = 76;  // 0.6
  input.cThrottle = 50;
  float turned = 0.0f;
  int intoTheTurn = 0, sampled = 0;
  KIV::GVector3 previous = Bike().m_reference.m_linearVelocity;
  for (int i = 0; i < 16 * 120 && turned < 1.6f; ++i) {
    Step(input);
    const CIReference& body = Bike().m_reference;
    float d = Heading() - start;
    while (d > 3.14159265f) d -= 6.2831853f;
    while (d < -3.14159265f) d += 6.2831853f;
    turned = std::max(turned, std::fabs(d));
    if (i > 120) {
      // The bike's up axis leans towards where the path curves.
      KIV::GVector3 a = body.m_linearVelocity - previous;
      a.y = 0.0f;
      KIV::GVector3 up = body.GetAxis(1);
      up.y = 0.0f;
      ++sampled;
      if (Dot(a, up) > 0.0f) ++intoTheTurn;
    }
    previous = body.m_linearVelocity;
  }
  EXPECT_GT(turned, 1.5708f) << "past 90 degrees";
  EXPECT_GT(std::fabs(Handler().m_currentLean), 0.1f);
  EXPECT_GT(intoTheTurn, sampled * 9 / 10) << intoTheTurn << " of " << sampled;
  EXPECT_FALSE(Bike().IsRiderFallen());
}

// Full lock at speed asks for the tuning's whole lean limit: the bike settles at that lean and
// turns as hard as the lean lets it, without sliding. How hard a bike can turn is set by the lean
// limit of its data, not cut short by the law.
TEST_P(BikeRideTest, FullLockAtSpeedSettlesAtTheLeanLimitAndTurnsOnTheLean) {
  BuildHere(100.0f);
  m_rig->SetInitialSpeed(15.0f);
  const float limit = Record<ZEBikeInputHandler::Properties>("InputHandler")->LeanLimit;
  Vehicle::Input input{};
  input.cSteer = 127;
  KIV::GVector3 previous = Bike().m_reference.m_linearVelocity;
  float leastLean = 10.0f, mostLean = 0.0f, leastTurn = 100.0f, leastAlignment = 1.0f;
  for (int i = 0; i < 7 * 120; ++i) {
    input.cThrottle = Bike().m_fSpeed < 15.0f ? 127 : 0;  // about the road bike's speed in the long bend
    Step(input);
    const CIReference& body = Bike().m_reference;
    KIV::GVector3 a = (body.m_linearVelocity - previous) * (1.0f / kStep);
    previous = body.m_linearVelocity;
    if (i < 4 * 120) continue;  // the lean has settled after four seconds
    a.y = 0.0f;
    const float lean = std::fabs(Handler().m_currentLean);
    leastLean = std::min(leastLean, lean);
    mostLean = std::max(mostLean, lean);
    leastTurn = std::min(leastTurn, std::sqrt(LengthSquared(a)) / (9.81f * std::tan(lean)));
    leastAlignment = std::min(leastAlignment, Dot(Bike().m_velocityDirection, body.GetAxis(2)));
  }
  ASSERT_FALSE(Bike().IsRiderFallen());
  EXPECT_NEAR(Handler().m_leanLimit, limit, 1e-4f);
  EXPECT_NEAR(leastLean, limit, 0.03f);
  EXPECT_NEAR(mostLean, limit, 0.03f);
  EXPECT_GT(leastTurn, 0.7f) << "the turning acceleration follows from the lean";
  EXPECT_GT(leastAlignment, 0.99f) << "no slide";
}

TEST_P(BikeRideTest, OverTheRidgeBothSuspensionsCompressAndRecover) {
  BuildHere(vehiclerig::kRidge - 25.0f);
  for (int i = 0; i < 60; ++i) Step();
  m_rig->SetInitialSpeed(8.0f);
  Vehicle::Input input{};
  input.cThrottle = 30;
  // The compressions riding steadily on the flat before the ridge are the reference.
  float riding[2] = {-1.0f, -1.0f};
  float most[2] = {0.0f, 0.0f};
  for (int i = 0; i < 20 * 120 && Bike().m_reference.m_position.z < vehiclerig::kRidge + 15.0f; ++i) {
    Step(input);
    if (riding[0] < 0.0f && Bike().m_reference.m_position.z > vehiclerig::kRidge - 6.0f) {
      for (int s = 0; s < 2; ++s) riding[s] = most[s] = Bike().GetSuspension(s)->m_backupable.m_compression;
    }
    if (riding[0] < 0.0f) continue;
    for (int s = 0; s < 2; ++s) most[s] = std::max(most[s], Bike().GetSuspension(s)->m_backupable.m_compression);
  }
  ASSERT_GT(Bike().m_reference.m_position.z, vehiclerig::kRidge + 15.0f);
  for (int s = 0; s < 2; ++s) {
    EXPECT_GT(most[s], riding[s] + 0.01f) << s;
    EXPECT_NEAR(Bike().GetSuspension(s)->m_backupable.m_compression, riding[s], 0.02f) << s << " recovered";
  }
  EXPECT_FALSE(Bike().IsRiderFallen());
}

TEST_P(BikeRideTest, ASlidePastTheSideFallAngleThrowsTheRiderWhoSettlesAndAResetTakesHimBack) {
  BuildHere(150.0f);
  m_rig->SetInitialSpeed(12.0f);
  for (int i = 0; i < 10; ++i) Step();
  ASSERT_FALSE(Bike().IsRiderFallen());
  // The bike suddenly slides sideways and a little backwards.
  CIReference& body = Bike().m_reference;
  body.m_linearVelocity = body.GetAxis(0) * 10.0f - body.GetAxis(2) * 2.0f;
  if (Bike().GetPhysicsObject() != nullptr) Bike().ResetPhysicsObject();
  for (int i = 0; i < 3 && !Bike().IsRiderFallen(); ++i) Step();
  ASSERT_TRUE(Bike().IsRiderFallen());
  ZERider& rider = *Rider();
  EXPECT_TRUE(rider.m_fallKind == Rider::kFallHiSide || rider.m_fallKind == Rider::kFallLoSide) << rider.m_fallKind;
  EXPECT_NE(rider.GetTerrainFollower(), nullptr);
  if (Object* object = Bike().GetPhysicsObject()) {
    EXPECT_NE(object->GetFilterMask() & Vehicle::kTerrainBit, 0) << "the abandoned bike collides with the terrain";
  }
  const KIV::GVector3 start = rider.m_position;
  float farthest = 0.0f;
  for (int i = 0; i < 6 * 120; ++i) {
    Step();
    farthest = std::max(farthest, std::sqrt(LengthSquared(rider.m_position - start)));
  }
  EXPECT_GT(farthest, 1.0f) << "the body flew off";
  EXPECT_LT(LengthSquared(rider.m_speed), 0.01f) << "and came to rest";
  EXPECT_TRUE(rider.IsOnGround());
  const float ground = vehiclerig::GroundHeight(rider.m_position.z);
  EXPECT_NEAR(rider.m_position.y, ground + 0.05f, 0.3f);
  EXPECT_EQ(Handler().GetActions()->Throttle, 0.0f) << "the controls are frozen";

  // Put back as the race does: stood on its wheels where it lies, then reset. Left on its side, the
  // bike would throw its rider again.
  const KIV::GVector3 f = Bike().m_reference.GetAxis(2);
  const float flat = std::sqrt(f.x * f.x + f.z * f.z);
  Bike().PlaceOnGround(Bike().m_reference.m_position,
                       flat > 1e-3f ? KIV::GVector3{f.x / flat, 0.0f, f.z / flat} : KIV::GVector3{0.0f, 0.0f, 1.0f});
  Bike().ResetState();
  EXPECT_FALSE(Bike().IsRiderFallen());
  EXPECT_EQ(rider.m_fallKind, Rider::kFallNone);
  const KIV::GVector3 seat = rider.ComputeRestPosition();
  EXPECT_LT(std::sqrt(LengthSquared(rider.m_position - seat)), 0.1f) << "back on the bike";
  Step();
  EXPECT_FALSE(Bike().IsRiderFallen());
}

INSTANTIATE_TEST_SUITE_P(Worlds, BikeRideTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "RigidBodies" : "Plain"; });

// ---- Determinism

class BikeDeterminismTest : public biketest::BikeTest, public ::testing::WithParamInterface<bool> {
 protected:
  // A fresh world and 22 bikes ridden for 2 s; the digest of every step's states.
  std::uint64_t Run() {
    Build(GetParam(), kStep, 128.0f, 60.0f);
    m_rig.reset();  // the field brings its own bikes
    vehiclerig::BikeScenario field(CObjectId("MX250"), m_tuning, m_front, m_rear, m_world, m_ground.get(), 22);
    for (int i = 0; i < 240; ++i) field.Step();
    return field.GetDigest();
  }
  // The same run in a child process.
  std::uint64_t RunInChild() {
    int pipes[2];
    if (::pipe(pipes) != 0) return 0;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipes[0]);
      const std::uint64_t digest = Run();
      const bool written = ::write(pipes[1], &digest, sizeof(digest)) == static_cast<ssize_t>(sizeof(digest));
      ::_exit(written ? 0 : 1);
    }
    ::close(pipes[1]);
    std::uint64_t digest = 0;
    const bool read = ::read(pipes[0], &digest, sizeof(digest)) == static_cast<ssize_t>(sizeof(digest));
    ::close(pipes[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? digest : 0;
  }
};

TEST_P(BikeDeterminismTest, TheSameScriptGivesTheSameStatesBitForBit) {
  const std::uint64_t first = Run();
  const std::uint64_t second = Run();
  ASSERT_NE(first, 14695981039346656037ull) << "states were digested";
  EXPECT_EQ(first, second) << "two fresh runs in one process";
  const std::uint64_t childA = RunInChild();
  const std::uint64_t childB = RunInChild();
  ASSERT_NE(childA, 0u);
  EXPECT_EQ(childA, childB) << "two runs in separate processes";
  EXPECT_EQ(childA, first);
}

INSTANTIATE_TEST_SUITE_P(Worlds, BikeDeterminismTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "RigidBodies" : "Plain"; });

}  // namespace bike_ride_tests

// The bike's rider: tuck-in, the fallen body's flight, slide and orientation, the rider frame, the
// fall's start and its network states; the motocross rider's spring, fall decision, lean
// reductions and graphic pose.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "net/BitStream.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/tests/BikeTestSupport.h"

namespace rider_tests {

using namespace Physics;
using namespace physics_math;

// Measures the bike like every bike handler and steers straight to the demand's share of the limit.
class MeasuringHandler : public BikeInputHandler {
 public:
  class Properties : public BikeInputHandler::Properties {
   public:
    VehicleElement* CreateElement(Vehicle* vehicle) override {
      auto* handler = MemNew<MeasuringHandler>();
      if (handler != nullptr) {
        handler->Attach(vehicle, this);
        handler->Reset();
      }
      return handler;
    }
    VehicleElement::Properties* Clone() const override { return MemNew<Properties>(*this); }
  };
  void UpdateSteering() override { m_actions->Steer *= m_vehicle->m_fMaxSteer; }
};

// A vehicle that counts its hooks.
class HookVehicle : public Vehicle {
 public:
  HookVehicle() : Vehicle(CObjectId("MX250")) {}
  void OnRiderFallen() override { ++falls; }
  void OnSemiHighSide() override { ++semiHighSides; }
  void OnSemiLowSide() override { ++semiLowSides; }
  int falls = 0;
  int semiHighSides = 0;
  int semiLowSides = 0;
};

class RiderTest : public biketest::BikeTest {
 protected:
  void SetUp() override {
    BikeTest::SetUp();
    if (HasFatalFailure()) return;
    AddRecord<MeasuringHandler::Properties>("InputHandler");
    ZERider::Properties& rider = AddRecord<ZERider::Properties>("Rider");
    rider.PhysicsOffset = {0.0f, 0.45f, -0.1f};
    rider.DeltaFrontPhysicsOffset = {0.0f, 0.0f, 0.25f};
    rider.DeltaRearPhysicsOffset = {0.0f, 0.0f, -0.25f};
    rider.DeltaSidePhysicsOffset = {0.2f, 0.0f, 0.0f};
    rider.EnableRagdoll = false;
    rider.Damp = 2000.0f;  // the default damper needs the game's 1/120 s step to stay stable
  }
  ZERider::Properties& RiderRecord() { return *Record<ZERider::Properties>("Rider"); }
  MeasuringHandler& Handler() { return *dynamic_cast<MeasuringHandler*>(Bike().FindElementById(CObjectId("InputHandler"))); }

  // The rider off the bike with its body laid flat at offset from the bike's centre, moving at speed.
  ZERider& Fallen(const KIV::GVector3& offset, const KIV::GVector3& speed) {
    ZERider& rider = *Rider();
    rider.StartFall();
    rider.m_transformation = KIV::GMatrix::IDENTITY;
    rider.m_position = Bike().m_reference.m_position + offset;
    rider.m_speed = speed;
    rider.RelocateTerrainFollower();
    return rider;
  }
};

TEST_F(RiderTest, TuckInFollowsTheButtonAfterItsPressTime) {
  struct Case {
    float pressTime;
    float step;
    int firstRise;
  };
  for (const Case& c : {Case{0.0f, 1.0f / 60.0f, 1}, Case{0.25f, 0.0625f, 5}}) {
    RiderRecord().TuckInPressTime = c.pressTime;
    Build(false, c.step);
    Rider()->SetSpringEnabled(false);  // a long step would shake the spring loose
    Rider()->SetFallDetection(false);
    Vehicle::Input input{};
    input.bAssisted = 1;  // the tuck button
    int rise = 0;
    for (int i = 1; i <= 8 && rise == 0; ++i) {
      Step(input);
      if (Rider()->m_tuckedIn > 0.0f) rise = i;
    }
    EXPECT_EQ(rise, c.firstRise) << c.pressTime;
    EXPECT_EQ(Rider()->m_tuckedIn, 1.0f) << "the default speed tucks in within one step";
    input.bAssisted = 0;
    Step(input);
    EXPECT_EQ(Rider()->m_tuckedIn, 0.0f) << "and out one step after release";
  }
}

TEST_F(RiderTest, TheHandlerHandsOverPositionAndWeightExceptWhilePushingBack) {
  Build();
  Vehicle::Input input{};
  input.cDriver = 127;
  input.cWeight = -127;
  for (int i = 0; i < 30; ++i) Step(input);
  EXPECT_NEAR(Rider()->m_riderPosition, 1.0f, 1e-3f) << "the smoothed fore-and-aft demand";
  EXPECT_FLOAT_EQ(Rider()->m_riderWeight, -1.0f);
  const CIReference& body = Bike().m_reference;
  EXPECT_NEAR(Dot(Rider()->m_position - body.m_position, body.GetAxis(2)), -0.1f - 0.25f, 0.02f)
      << "leaning back the rider sits at the rear offset";
  EXPECT_NEAR(Dot(Rider()->m_position - body.m_position, body.GetAxis(0)), 0.2f, 0.02f) << "and shifted aside";
}

TEST_F(RiderTest, AFallenBodySlidingOnFlatGroundLosesItsFrictionEachStep) {
  RiderRecord().FallDeceleration = 10.0f;
  Build(false, 0.01f);
  const float ground = vehiclerig::GroundHeight(Bike().m_reference.m_position.z);
  ZERider& rider = Fallen({5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f});
  rider.m_position.y = ground + 0.05f;  // lying on the ground
  const float expected[6] = {4.019f, 3.038f, 2.057f, 1.076f, 0.095f, 0.0f};
  for (float speed : expected) {
    rider.PostUpdate();
    EXPECT_NEAR(std::sqrt(LengthSquared(rider.m_speed)), speed, 1e-3f);
  }
  EXPECT_NEAR(rider.m_position.y, ground + 0.05f, 1e-4f) << "it stays on the ground";
  EXPECT_TRUE(rider.IsOnGround());
  EXPECT_EQ(rider.GetDropTime(), 0.0f);
}

TEST_F(RiderTest, AFallenBodyWithAnEmptyBoxStillLandsOnTheGround) {
  Build(false, 0.01f);
  const float ground = vehiclerig::GroundHeight(Bike().m_reference.m_position.z);
  ZERider& rider = Fallen({5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f});
  rider.m_position.y = ground + 1.0f;
  rider.m_bodyBox = KIV::CAABoundingBox{};  // an animation with no skinned model bounds nothing
  for (int step = 0; step < 200; ++step) rider.PostUpdate();
  ASSERT_TRUE(std::isfinite(rider.m_position.y));
  EXPECT_NEAR(rider.m_position.y, ground + 0.05f, 0.02f) << "it rests on its flat body";
  EXPECT_TRUE(rider.IsOnGround());
}

// A rider who falls off his bike standing on the ramp comes to rest with no corner of his body in
// the slope: each corner meets the ground under itself. Tested under the body alone, the uphill
// corners of the flat body, up to 0.5 m up the slope of 0.1, lay nearly 4 cm inside it.
TEST_F(RiderTest, AFallenBodyOnASlopeRestsOnItsDeepestCornerWithNoneInTheGround) {
  Build(false, 1.0f / 60.0f, 128.0f, vehiclerig::kRampEnd / 2.0f);
  ZERider& rider = *Rider();
  rider.StartFall();
  ASSERT_TRUE(rider.IsFallen());
  for (int step = 0; step < 120; ++step) rider.PostUpdate();
  float corners[8][3];
  rider.m_bodyBox.GetCorners(corners);
  float deepest = -1.0f, nearest = 1.0f;
  for (const auto& c : corners) {
    const KIV::GVector3 p = rider.m_position + FromRows(rider.m_transformation, KIV::GVector3{c[0], c[1], c[2]});
    const float depth = vehiclerig::GroundHeight(p.z) - p.y;
    deepest = std::max(deepest, depth);
    nearest = std::min(nearest, -depth);
  }
  EXPECT_LT(std::sqrt(LengthSquared(rider.m_speed)), 1e-3f) << "at rest";
  EXPECT_LE(deepest, 2e-3f) << "no corner in the slope";
  EXPECT_LE(nearest, 2e-3f) << "the deepest corner on it, not hanging over it";
}

// Past the ragdoll's activation delay the fallen body stops only while a ragdoll runs it; with none
// running (no animation kit) the fall goes on.
TEST_F(RiderTest, TheRagdollTakesTheFallenBodyOnlyWhileOneRuns) {
  RiderRecord().EnableRagdoll = true;
  RiderRecord().RagdollActivationDelay = 0.3f;
  Build(false, 0.01f);
  const float ground = vehiclerig::GroundHeight(Bike().m_reference.m_position.z);
  ZERider& rider = Fallen({5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f});
  rider.m_position.y = ground + 0.05f;
  for (int step = 0; step < 40; ++step) rider.PostUpdate();
  EXPECT_TRUE(rider.IsRagdollActive());
  EXPECT_NEAR(rider.m_fallTime, 0.4f, 1e-4f) << "no ragdoll runs: the fall goes on past the delay";
  const KIV::GVector3 lying = rider.m_position;
  rider.m_ragdollDriven = true;
  for (int step = 0; step < 10; ++step) rider.PostUpdate();
  EXPECT_NEAR(rider.m_fallTime, 0.4f, 1e-4f);
  EXPECT_EQ(rider.m_position.z, lying.z) << "the running ragdoll owns the body";
  rider.m_ragdollDriven = false;
  rider.PostUpdate();
  EXPECT_GT(rider.m_fallTime, 0.4f);
  rider.Reset();
  EXPECT_FALSE(rider.m_ragdollDriven);
}

// The ragdoll hands its pelvis back: a fall that goes on without it starts where the body lies and
// moves as the body moved, not where the ragdoll took over.
TEST_F(RiderTest, AFallenBodyFollowsTheRagdollsPelvisAndGoesOnFromThere) {
  RiderRecord().EnableRagdoll = true;
  Build(false, 0.01f);
  const float ground = vehiclerig::GroundHeight(Bike().m_reference.m_position.z);
  ZERider& rider = Fallen({5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.0f});
  rider.m_position.y = ground + 0.05f;
  rider.PostUpdate();
  const KIV::GVector3 tookOver = rider.m_position;

  KIV::GMatrix pelvis = KIV::GMatrix::IDENTITY;  // turned a quarter about the vertical
  pelvis.m[0][0] = pelvis.m[2][2] = 0.0f;
  pelvis.m[0][2] = -1.0f;
  pelvis.m[2][0] = 1.0f;
  pelvis.m[3][0] = tookOver.x + 2.0f;
  pelvis.m[3][1] = ground + 0.3f;
  pelvis.m[3][2] = tookOver.z + 4.0f;
  rider.m_ragdollDriven = true;
  rider.FollowRagdoll(pelvis, {0.0f, 0.0f, 6.0f});
  rider.PostUpdate();
  EXPECT_FLOAT_EQ(rider.m_position.z, tookOver.z + 4.0f) << "the running ragdoll owns the body";
  EXPECT_FLOAT_EQ(rider.m_transformation.m[2][0], 1.0f);
  EXPECT_FLOAT_EQ(rider.m_transformation.m[3][0], tookOver.x + 2.0f);

  // Values that are not finite never reach the body.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  KIV::GMatrix broken = pelvis;
  broken.m[3][1] = nan;
  rider.FollowRagdoll(broken, {0.0f, 0.0f, 1.0f});
  rider.FollowRagdoll(pelvis, {nan, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(rider.m_position.y, ground + 0.3f);
  EXPECT_FLOAT_EQ(rider.m_speed.z, 6.0f);

  rider.m_ragdollDriven = false;  // the ragdoll is taken from him: the fall goes on from the pelvis
  rider.PostUpdate();
  EXPECT_GT(rider.m_position.z, tookOver.z + 4.0f);
  EXPECT_LT(rider.m_position.z, tookOver.z + 4.1f);

  rider.Reset();  // back on the bike: the ragdoll has no say
  const KIV::GVector3 riding = rider.m_position;
  rider.FollowRagdoll(pelvis, {0.0f, 0.0f, 6.0f});
  EXPECT_EQ(rider.m_position.z, riding.z);
}

TEST_F(RiderTest, TheFallenBodyKeepsARadiusFromTheBikeThatGrowsOverTheDelay) {
  struct Case {
    float delay;
    int steps;
    float radius;
  };
  for (const Case& c : {Case{0.0f, 1, 1.0f}, Case{2.0f, 60, 0.5f}, Case{2.0f, 30, 0.25f}}) {
    RiderRecord().CollisionCheckDelay = c.delay;
    Build();
    m_world->SetGravity(0.0f);  // nothing but the separation moves the body
    ZERider& rider = Fallen({0.1f, 0.0f, 0.0f}, {});
    for (int i = 0; i < c.steps; ++i) rider.PostUpdate();
    const KIV::GVector3 d = rider.m_position - Bike().m_reference.m_position;
    EXPECT_NEAR(std::sqrt(LengthSquared(d)), c.radius, 2e-3f) << c.delay << " " << c.steps;
  }
}

TEST_F(RiderTest, TheFallenBodyTurnsItsUpAxisToTheNearerVertical) {
  Build();
  m_world->SetGravity(0.0f);
  for (float sign : {1.0f, -1.0f}) {
    ZERider& rider = Fallen({5.0f, 0.0f, 0.0f}, {});
    // Tilted 30 degrees about the forward axis from +Y, or from -Y (on its back).
    const float c = std::cos(0.5236f), s = std::sin(0.5236f);
    SetRow(rider.m_transformation, 0, KIV::GVector3{c, -s, 0.0f} * sign);
    SetRow(rider.m_transformation, 1, KIV::GVector3{s, c, 0.0f} * sign);
    for (int i = 0; i < 120; ++i) rider.PostUpdate();
    EXPECT_NEAR(Row(rider.m_transformation, 1).y, sign, 1e-3f) << sign;
    EXPECT_NEAR(Row(rider.m_transformation, 2).z, 1.0f, 1e-3f) << "slower than 1 m/s it keeps its forward axis";
    Rider()->Reset();
  }
}

TEST_F(RiderTest, TheDropTimeIsTheBallisticTimeToTheGround) {
  Build();
  const float ground = vehiclerig::GroundHeight(Bike().m_reference.m_position.z);
  ZERider& rider = Fallen({5.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f});
  rider.m_position.y = ground + 1.0f;
  rider.RelocateTerrainFollower();
  // 1 + 2 t - 9.81 t^2 / 2 = 0.
  const float t = (2.0f + std::sqrt(4.0f + 2.0f * 9.81f)) / 9.81f;
  EXPECT_NEAR(rider.GetDropTime(), t, 1e-4f);
  EXPECT_FALSE(rider.IsOnGround());
  EXPECT_NEAR(rider.GetGroundHeight(), ground, 1e-4f);
}

TEST_F(RiderTest, TheRiderFrameLagsThePitchAndKeepsTheBikesUpWhenOpposite) {
  RiderRecord().YSmorzerFactor = 0.5f;
  Build();
  ZERider& rider = *Rider();
  const KIV::GVector3 bikeUp = Bike().m_reference.GetAxis(1);
  // The rider's up axis pitched 0.4 rad forward of the bike's.
  const KIV::GVector3 f = Bike().m_reference.GetAxis(2);
  SetRow(rider.m_transformation, 1, bikeUp * std::cos(0.4f) + f * std::sin(0.4f));
  rider.UpdateRiderFrame();
  const KIV::GVector3 up = Row(rider.m_transformation, 1);
  EXPECT_NEAR(std::acos(std::clamp(Dot(up, bikeUp), -1.0f, 1.0f)), 0.2f, 1e-3f) << "half way with a factor of 0.5";
  EXPECT_NEAR(Dot(Row(rider.m_transformation, 2), Cross(Row(rider.m_transformation, 0), up)), 1.0f, 1e-4f);
  SetRow(rider.m_transformation, 1, bikeUp * -1.0f);
  rider.UpdateRiderFrame();
  EXPECT_NEAR(Dot(Row(rider.m_transformation, 1), bikeUp), 1.0f, 1e-5f);
}

TEST_F(RiderTest, AFallFreesTheBikeAndCallsTheVehiclesHook) {
  HookVehicle vehicle;
  vehicle.ApplyProperties(m_tuning);
  auto* rider = dynamic_cast<ZERider*>(vehicle.FindElementById(CObjectId("Rider")));
  ASSERT_NE(rider, nullptr);
  rider->Reset();
  EXPECT_FALSE(vehicle.IsRiderFallen());
  rider->m_leanReduction = 0.5f;
  rider->RequestFall();
  rider->StartFall();
  rider->StartFall();
  EXPECT_TRUE(vehicle.IsRiderFallen());
  EXPECT_EQ(vehicle.falls, 1) << "a second start does nothing";
  EXPECT_TRUE(vehicle.m_terrainCollision);
  EXPECT_FALSE(rider->m_fallRequested);
  EXPECT_EQ(rider->m_leanReduction, 1.0f);
  EXPECT_EQ(rider->GetTerrainFollower(), nullptr) << "a vehicle without a ground has no follower to clone";
  EXPECT_TRUE(rider->IsOnGround());
  EXPECT_EQ(rider->GetDropTime(), 0.0f);
  rider->PostUpdate();  // no follower: the flight does nothing
  rider->Reset();
  EXPECT_FALSE(vehicle.IsRiderFallen());
}

TEST_F(RiderTest, StatesTravelAndACompactFallStartsTheFallOnTheReceiver) {
  Build();
  vehiclerig::VehicleRig receiver(CObjectId("MX250"), m_tuning, m_front, m_rear, m_world, m_ground.get());
  receiver.Place(140.0f, 200.0f);
  auto* remote = dynamic_cast<ZERider*>(receiver.GetVehicle().FindElementById(CObjectId("Rider")));
  ASSERT_NE(remote, nullptr);
  ASSERT_FALSE(receiver.GetVehicle().m_terrainCollision) << "the catalog keeps the riding bike off the terrain";

  ZERider& rider = *Rider();
  rider.m_fallKind = Rider::kFallLoSide;
  rider.StartFall();
  rider.m_speed = {1.0f, -2.0f, 3.0f};
  rider.m_riderWeight = 0.5f;
  NET::BitStream compact;
  rider.WriteCompactNetState(compact);
  EXPECT_EQ(compact.GetLength(), 24u + 32u + 48u + 16u + 1u + 8u) << "bits";
  compact.SetPosition(0);
  remote->ReadCompactNetState(compact);
  ASSERT_FALSE(compact.HasFailed());
  EXPECT_TRUE(receiver.GetVehicle().IsRiderFallen());
  EXPECT_EQ(remote->m_fallKind, Rider::kFallLoSide);
  EXPECT_TRUE(receiver.GetVehicle().m_terrainCollision) << "the receiver's bike collides with the terrain";
  EXPECT_NE(remote->GetTerrainFollower(), nullptr);
  EXPECT_NEAR(remote->m_speed.z, 3.0f, 0.01f);
  EXPECT_NEAR(remote->m_riderWeight, 0.5f, 0.01f);

  rider.m_leanReduction = 0.7f;
  rider.m_currentLeanReductionTime = 0.3f;
  rider.m_leanReductionKind = Rider::kLeanReductionLanding;
  rider.m_tuckedIn = 0.25f;
  rider.m_fallTime = 1.5f;
  rider.m_syncedCode = 9;
  NET::BitStream full;
  rider.WriteNetState(full);
  full.SetPosition(0);
  remote->Reset();
  remote->ReadNetState(full);
  ASSERT_FALSE(full.HasFailed());
  EXPECT_TRUE(remote->IsFallen());
  EXPECT_EQ(remote->m_fallTime, 1.5f);
  EXPECT_EQ(remote->m_leanReduction, 0.7f);
  EXPECT_EQ(remote->m_currentLeanReductionTime, 0.3f);
  EXPECT_EQ(remote->m_leanReductionKind, Rider::kLeanReductionLanding);
  EXPECT_EQ(remote->m_tuckedIn, 0.25f);
  EXPECT_EQ(remote->m_syncedCode, 9);
  EXPECT_EQ(remote->m_position.x, rider.m_position.x);

  // A short stream changes nothing.
  NET::BitStream cut;
  cut.WriteBit(true);
  cut.SetPosition(0);
  remote->m_tuckedIn = 0.125f;
  remote->ReadNetState(cut);
  EXPECT_EQ(remote->m_tuckedIn, 0.125f);
}

// The full state is one record of fixed layout, its optional parts given by the fall and the lean
// reduction: the same bits as its fields written with the stream's own writers, each group of raw
// values between the flags as one block, after a lead-in at several bit offsets, and where the
// stream runs out of room part way, the same bytes, position and failure.
TEST_F(RiderTest, TheFullStateHasTheLayoutOfItsFieldsWrittenInTurn) {
  Build();
  ZERider& r = *Rider();
  float next = 0.5f;
  for (float* value : {&r.m_position.x, &r.m_position.y, &r.m_position.z, &r.m_speed.x, &r.m_speed.y, &r.m_speed.z,
                       &r.m_fallFlightTime, &r.m_fallTime, &r.m_riderPosition, &r.m_riderWeight, &r.m_tuckedIn,
                       &r.m_tuckPressTime, &r.m_tuckReleaseTime, &r.m_leanReduction, &r.m_totalLeanReduction,
                       &r.m_leanReductionTime, &r.m_leanReductionExtraTime, &r.m_totalLeanReductionTime,
                       &r.m_syncedCodeTime}) {
    *value = next;
    next = -next * 1.75f;
  }
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) r.m_transformation.m[row][col] = 0.125f * float(row * 4 + col) - 0.9f;
  }
  r.m_fallKind = Rider::kFallLoSide;
  r.m_fallRequested = true;
  r.m_leanReductionKind = Rider::kLeanReductionLanding;
  r.m_syncedCode = 0xA7;
  const auto byHand = [&r](NET::BitStream& s) {
    const auto real = [&s](float v) { s.WriteUInt32(std::bit_cast<KIV::uint32>(v)); };
    KIV::uint32 words[22];
    KIV::uint32 n = 0;
    const auto block = [&](std::initializer_list<float> values) {
      for (float v : values) words[n++] = std::bit_cast<KIV::uint32>(v);
    };
    const auto flush = [&] {
      s.WriteUInt32s(words, n);
      n = 0;
    };
    block({r.m_position.x, r.m_position.y, r.m_position.z, r.m_speed.x, r.m_speed.y, r.m_speed.z});
    for (const auto& row : r.m_transformation.m) block({row[0], row[1], row[2], row[3]});
    flush();
    s.WriteBit(r.m_isFallen);
    if (r.m_isFallen) {
      s.WriteUInt8(static_cast<KIV::uint8>(r.m_fallKind));
      real(r.m_fallFlightTime);
      real(r.m_fallTime);
    }
    s.WriteBit(r.m_fallRequested);
    block({r.m_riderPosition, r.m_riderWeight, r.m_tuckedIn, r.m_tuckPressTime, r.m_tuckReleaseTime});
    flush();
    s.WriteUInt8(static_cast<KIV::uint8>(r.m_leanReductionKind));
    s.WriteBit(r.m_currentLeanReductionTime > 0.0f);
    if (r.m_currentLeanReductionTime > 0.0f) {
      block({r.m_leanReduction, r.m_totalLeanReduction, r.m_currentLeanReductionTime, r.m_leanReductionTime,
             r.m_leanReductionExtraTime, r.m_totalLeanReductionTime});
      flush();
    }
    s.WriteUInt8(r.m_syncedCode);
    real(r.m_syncedCodeTime);
  };
  struct Case {
    bool fallen;
    float reductionTime;   // above 0 while a lean reduction runs
    KIV::uint32 leadIn;    // bits written before the record
    KIV::uint32 capacity;  // bytes of the stream, 0 for the default one
    KIV::uint32 bits;      // the record's bits in the default stream
  };
  const KIV::uint32 riding = 22 * 32 + 1 + 1 + 5 * 32 + 8 + 1 + 8 + 32;
  const Case cases[] = {
      {false, 0.0f, 0, 0, riding},
      {true, 0.0f, 3, 0, riding + 8 + 64},
      {false, 0.3f, 7, 0, riding + 6 * 32},
      {true, 0.3f, 13, 0, riding + 8 + 64 + 6 * 32},
      {true, 0.3f, 5, 60, 0},    // out of room in the pose
      {true, 0.3f, 1, 110, 0},   // out of room in the tuck's block
      {true, 0.3f, 2, 128, 0},   // out of room in the lean reduction's block
      {false, 0.0f, 6, 200, 0},  // room for the record but not for a gathered run
      {true, 0.3f, 4, 300, 0},   // room for a gathered run before the pose but not after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fallen " << c.fallen << ", reduction " << c.reductionTime << ", lead-in "
                                    << c.leadIn << ", capacity " << c.capacity);
    r.m_isFallen = c.fallen;
    r.m_currentLeanReductionTime = c.reductionTime;
    const KIV::uint32 length = biketest::ExpectTheRecordWrittenByHand(
        c.leadIn, c.capacity, [&](NET::BitStream& s) { r.WriteNetState(s); }, byHand);
    if (c.capacity == 0) {
      EXPECT_EQ(length, c.leadIn + c.bits) << "bits";
    }
  }
}

TEST_F(RiderTest, AtRestTheRiderHangsOnItsSpringUnderItsWeight) {
  Build();
  for (int i = 0; i < 120; ++i) Step();
  const ZERider& rider = *Rider();
  EXPECT_FALSE(rider.IsFallen());
  EXPECT_NEAR(rider.m_force.y, 75.0f * 9.81f, 10.0f);
  EXPECT_NEAR(rider.m_deltaPos.y, rider.m_staticDeflection, 2e-3f);
  EXPECT_EQ(rider.m_interpolateTime, 1.0f) << "standing still the attached pose is shown";
  const CIReference& body = Bike().m_reference;
  const KIV::GVector3 attached = body.m_position + FromRows(body.m_pose, rider.m_gfxOffset - Bike().m_vCM);
  EXPECT_NEAR(std::sqrt(LengthSquared(Row(rider.m_graphicTransformation, 3) - attached)), 0.0f, 1e-4f);
}

TEST_F(RiderTest, WithTheDefaultsOnlyTheSideFallDecides) {
  struct Case {
    float travelAngle;
    float lean;
    float force;
    KIV::uint32 kind;
    bool fallen;
  };
  const Case cases[] = {
      {1.6f, 0.5f, 100.0f, Rider::kFallHiSide, true},
      {1.6f, 0.8f, 100.0f, Rider::kFallLoSide, true},
      {1.5f, 1.2f, 1e6f, Rider::kFallNone, false},
      {1.6f, 0.5f, 0.0f, Rider::kFallNone, false},
  };
  AddRecord<ZERider::Properties>("Rider");
  Build(false, 1.0f / 120.0f);
  for (const Case& c : cases) {
    Rider()->Reset();
    Handler().m_speedDirectionAngle = c.travelAngle;
    Handler().m_currentLean = c.lean;
    Handler().m_isAirborne = false;
    Bike().m_fSpeed = 5.0f;
    Bike().GetWheel(1)->m_vSide = {1.0f, 0.0f, 0.0f};
    Bike().GetWheel(1)->m_vSpeed = {2.0f, 0.0f, 5.0f};
    KIV::GVector3 force{0.0f, c.force, 0.0f};
    Rider()->DetectFall(force);
    EXPECT_EQ(Rider()->IsFallen(), c.fallen) << c.travelAngle << " " << c.lean;
    EXPECT_EQ(Rider()->m_fallKind, c.kind) << c.travelAngle << " " << c.lean;
    if (c.fallen) { EXPECT_EQ(force.y, 0.0f) << "the bike gets no reaction in the step of the fall"; }
    if (c.kind == Rider::kFallHiSide) {
      const CIReference& body = Bike().m_reference;
      EXPECT_NEAR(Dot(body.m_angularVelocity, body.GetAxis(2)), -Bike().m_vCM.y * 2.0f, 1e-4f)
          << "the high side throws the bike into a roll";
    }
  }
}

TEST_F(RiderTest, TheMinimumSpeedGatesTheSpeedTestsButNotTheLeanFallNorARequest) {
  RiderRecord().FallMinSpeed = 10.0f;
  RiderRecord().FallLeanLimit = 1.0f;
  Build();
  MeasuringHandler& handler = Handler();
  Bike().m_fSpeed = 5.0f;
  handler.m_speedDirectionAngle = 2.0f;
  handler.m_currentLean = 0.5f;
  KIV::GVector3 force{0.0f, 100.0f, 0.0f};
  Rider()->DetectFall(force);
  EXPECT_FALSE(Rider()->IsFallen()) << "the side fall waits for the minimum speed";
  handler.m_currentLean = 1.2f;
  Rider()->DetectFall(force);
  EXPECT_EQ(Rider()->m_fallKind, Rider::kFallLoSide);
  Rider()->Reset();
  handler.m_currentLean = 0.0f;
  Rider()->RequestFall();
  Rider()->DetectFall(force);
  EXPECT_TRUE(Rider()->IsFallen());
  EXPECT_EQ(Rider()->m_fallKind, Rider::kFallNone) << "a requested fall keeps the kind it has";
}

// A bike that topples at walking pace lies on its side with no wheel on the ground: its rider has
// fallen, though a bike in flight with the same lean is left alone.
TEST_F(RiderTest, ABikeLyingOnItsSideWithNoWheelDownIsAFallButOneInFlightIsNot) {
  struct Case {
    bool airborne;
    float speed;
    bool fallen;
  };
  const Case cases[] = {
      {true, 0.0f, true},    // lying still
      {true, 0.6f, true},    // sliding to a stop
      {true, 12.0f, false},  // leaning over a jump
      {false, 0.0f, true},   // a wheel down
  };
  RiderRecord().FallLeanLimit = 1.4f;
  Build();
  for (const Case& c : cases) {
    Rider()->Reset();
    Handler().m_isAirborne = c.airborne;
    Handler().m_currentLean = 1.55f;
    Bike().m_fSpeed = c.speed;
    KIV::GVector3 force{0.0f, 0.0f, 0.0f};
    Rider()->DetectFall(force);
    EXPECT_EQ(Rider()->IsFallen(), c.fallen) << c.airborne << " " << c.speed;
    if (c.fallen) { EXPECT_EQ(Rider()->m_fallKind, Rider::kFallLoSide) << c.airborne << " " << c.speed; }
  }
}

// Turned over, the bike's side axis tells a roll over its side from a loop over its tail or nose.
TEST_F(RiderTest, ATurnedOverBikeRolledOnItsSideIsALowSideAndOneLoopedIsAWheelieOrStoppie) {
  struct Case {
    const char* what;
    KIV::GVector3 right, up, forward;
    KIV::uint32 kind;
  };
  const float c = std::cos(1.745f), s = std::sin(1.745f);  // 100 degrees
  const Case cases[] = {
      {"rolled 100 degrees", {c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}, Rider::kFallLoSide},
      {"rolled, nose a little up", {c, s, 0.0f}, {-s, c, -0.1f}, {0.0f, 0.1f, 0.995f}, Rider::kFallLoSide},
      {"looped over the tail", {1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}, Rider::kFallWheelie},
      {"over the nose", {1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}, Rider::kFallStoppie},
  };
  RiderRecord().FallPitchLimit = 1.4835f;
  Build();
  for (const Case& k : cases) {
    Rider()->Reset();
    Handler().m_isAirborne = false;
    Handler().m_currentLean = 0.3f;
    Bike().m_fSpeed = 11.0f;
    KIV::GMatrix& pose = Bike().m_reference.m_pose;
    const KIV::GVector3 rows[] = {k.right, k.up, k.forward};
    for (int r = 0; r < 3; ++r) {
      pose.m[r][0] = rows[r].x;
      pose.m[r][1] = rows[r].y;
      pose.m[r][2] = rows[r].z;
    }
    KIV::GVector3 force{0.0f, 0.0f, 0.0f};
    Rider()->DetectFall(force);
    EXPECT_TRUE(Rider()->IsFallen()) << k.what;
    EXPECT_EQ(Rider()->m_fallKind, k.kind) << k.what;
  }
}

TEST_F(RiderTest, ALandingReductionHoldsThenFadesAndBlocksOthers) {
  ZERider::Properties& p = RiderRecord();
  p.LandingForceLimit = 1000.0f;
  p.LandingLeanReduction = 0.5f;
  p.LandingLeanReductionTime = 1.0f;
  p.LandingLeanReductionExtraTime = 0.5f;
  p.SemiFallSideAngle = 0.1f;
  Build(false, 0.01f);
  ZERider& rider = *Rider();
  Bike().m_fSpeed = 5.0f;
  KIV::GVector3 force{0.0f, 2000.0f, 0.0f};
  rider.DetectFall(force);
  ASSERT_EQ(rider.m_leanReductionKind, Rider::kLeanReductionLanding);
  Handler().m_speedDirectionAngle = 0.5f;  // a semi-fall would start now
  for (int i = 1; i <= 160; ++i) {
    rider.PostUpdate();
    KIV::GVector3 calm{0.0f, 100.0f, 0.0f};
    rider.DetectFall(calm);
    if (i <= 100) { EXPECT_FLOAT_EQ(rider.m_leanReduction, 0.5f) << i; }
    if (i == 125) { EXPECT_NEAR(rider.m_leanReduction, 0.75f, 0.011f); }
    if (i < 150) { EXPECT_EQ(rider.m_leanReductionKind, Rider::kLeanReductionLanding) << i; }
  }
  EXPECT_EQ(rider.m_leanReduction, 1.0f);
}

TEST_F(RiderTest, SemiFallsStartTheirReductionAndCallTheVehiclesHooks) {
  ZERider::Properties& p = RiderRecord();
  p.SemiFallSideAngle = 0.3f;
  p.SemiHighSideLeanReduction = 0.6f;
  p.SemiHighSideLeanReductionTime = 0.5f;
  p.SemiLowSideLeanReduction = 0.4f;
  p.SemiLowSideLeanReductionTime = 0.5f;
  p.HighSpeedSemiLowSideLeanReductionTime = 0.5f;
  HookVehicle vehicle;
  vehicle.ApplyProperties(m_tuning);
  auto* rider = dynamic_cast<ZERider*>(vehicle.FindElementById(CObjectId("Rider")));
  auto* handler = dynamic_cast<MeasuringHandler*>(vehicle.FindElementById(CObjectId("InputHandler")));
  ASSERT_NE(rider, nullptr);
  ASSERT_NE(handler, nullptr);
  struct Case {
    float lean;
    float speed;
    float throttle;
    KIV::int32 kind;
  };
  const Case cases[] = {{0.5f, 10.0f, 0.0f, Rider::kLeanReductionSemiHighSide},
                        {1.0f, 10.0f, 0.0f, Rider::kLeanReductionSemiLowSide},
                        {1.0f, 60.0f, 0.0f, Rider::kLeanReductionHighSpeedSemiLowSide},
                        {1.0f, 10.0f, 0.6f, Rider::kLeanReductionNone}};
  for (const Case& c : cases) {
    rider->Reset();
    handler->m_speedDirectionAngle = 0.5f;
    handler->m_currentLean = c.lean;
    vehicle.m_fSpeed = c.speed;
    vehicle.m_fThrottle = c.throttle;
    KIV::GVector3 force{0.0f, 100.0f, 0.0f};
    rider->DetectFall(force);
    EXPECT_EQ(rider->m_leanReductionKind, c.kind) << c.lean << " " << c.speed;
    EXPECT_FALSE(rider->IsFallen());
  }
  EXPECT_EQ(rider->m_totalLeanReduction, 1.0f);
  EXPECT_EQ(vehicle.semiHighSides, 1);
  EXPECT_EQ(vehicle.semiLowSides, 2);
}

TEST_F(RiderTest, ZeroDisplacementOffsetsGiveNoGraphicDisplacement) {
  ZERider::Properties& p = RiderRecord();
  p.DeltaFrontPhysicsOffset = p.DeltaRearPhysicsOffset = p.DeltaSidePhysicsOffset = KIV::GVector3{};
  p.DeltaFrontGfxOffset = {0.0f, 0.0f, 0.3f};
  p.DeltaSideGfxOffset = {0.3f, 0.0f, 0.0f};
  Build();
  ZERider& rider = *Rider();
  Bike().m_fSpeed = 5.0f;
  rider.m_position = rider.m_position + Bike().m_reference.GetAxis(2) * 0.1f + Bike().m_reference.GetAxis(0) * 0.1f;
  rider.UpdateGraphicPose();
  const KIV::GVector3 expected = rider.m_gfxOffset - Bike().m_vCM;
  EXPECT_NEAR(rider.m_localPosition.x, expected.x + 0.1f, 1e-4f) << "kept as it is, no graphic offset added";
  EXPECT_NEAR(rider.m_localPosition.z, expected.z + 0.1f, 1e-4f);
  EXPECT_FALSE(std::isnan(Row(rider.m_transformation, 3).y));
}

TEST_F(RiderTest, WithoutAnInputHandlerTheRiderDecidesNoFall) {
  RemoveRecords("InputHandler");
  Build();
  Rider()->RequestFall();
  Bike().m_fSpeed = 5.0f;
  KIV::GVector3 force{0.0f, 1e6f, 0.0f};
  Rider()->DetectFall(force);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_FALSE(Rider()->IsFallen());
}

// The handler and the rider know each other from their last attach and reset: moved to a vehicle
// without the other element, each loses it, and back on the bike each finds it again.
TEST_F(RiderTest, ReattachedHandlerAndRiderFindEachOtherOnTheirNewVehicle) {
  Build();
  ZERider& rider = *Rider();
  MeasuringHandler& handler = Handler();
  EXPECT_EQ(handler.GetRider(), &rider);
  Vehicle bare(CObjectId("MX250"));
  KIV::GVector3 force{0.0f, 1e6f, 0.0f};
  for (Vehicle* vehicle : {static_cast<Vehicle*>(&bare), static_cast<Vehicle*>(&Bike())}) {
    const bool onBike = vehicle == &Bike();
    handler.Attach(vehicle, handler.GetProperties());
    handler.Reset();
    EXPECT_EQ(handler.GetRider(), onBike ? &rider : nullptr) << onBike;
    rider.Attach(vehicle, rider.GetProperties());
    rider.Reset();
    vehicle->m_fSpeed = 5.0f;
    rider.RequestFall();
    rider.DetectFall(force);
    EXPECT_EQ(rider.IsFallen(), onBike) << "a fall is decided only with the vehicle's bike handler";
  }
}

TEST(RiderFallIds, KindsMapToTheirForceIds) {
  EXPECT_EQ(Rider::GetFallId(0), CObjectId());
  EXPECT_EQ(Rider::GetFallId(1), CObjectId("ZL_FORCE_HI_SIDE"));
  EXPECT_EQ(Rider::GetFallId(5), CObjectId("ZL_FORCE_STOPPIE"));
  EXPECT_EQ(Rider::GetFallId(6), CObjectId());
}

}  // namespace rider_tests

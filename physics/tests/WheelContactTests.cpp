// The wheel's tyre records and contact patch, and the suspension mounts that place the wheel: blends,
// grip-curve summaries, water, contact velocities, ground compression, limits and wheel frames.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/data/Terrain.h"
#include "physics/data/TerrainBump.h"
#include "physics/vehicle/CIReference.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Suspension.h"
#include "physics/wheels/Wheel.h"

namespace wheel_contact_tests {

using KIV::GVector3;
using namespace physics_math;
using Physics::TyreProperties;
using Physics::Wheel;

constexpr float kPi = 3.14159265f;

void SetGrip(TyreProperties::GripProperties::Grip& grip, float peak, float threshold, float reduction) {
  grip.peakValue = peak;
  grip.slipThreshold = threshold;
  grip.gripReduction = reduction;
}

// A tyre with default Dry, Wet and Rubbered records (longitudinal peaks 1, 0.5 and 1.2) and a Dry
// record of its own for "MUD" (peak 0.7).
class WheelTyreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGrip(Record("Dry").m_grip.longitudinalGrip, 1.0f, 0.1f, 0.6f);
    SetGrip(Record("Dry").m_grip.sideGrip, 1.2f, 0.1f, 0.5f);
    Record("Dry").m_grip.coldTyreGripPercentage = 0.8f;
    SetGrip(Record("Wet").m_grip.longitudinalGrip, 0.5f, 0.1f, 0.6f);
    SetGrip(Record("Wet").m_grip.sideGrip, 0.6f, 0.1f, 0.5f);
    SetGrip(Record("Rubbered").m_grip.longitudinalGrip, 1.2f, 0.1f, 0.6f);
    SetGrip(Record("Rubbered").m_grip.sideGrip, 1.2f, 0.1f, 0.5f);
    TyreProperties::TerrainSpecificProperties& mud = tyre.GetOrInsertTerrainProperties(CObjectId("MUD"), CObjectId("Dry"));
    SetGrip(mud.m_grip.longitudinalGrip, 0.7f, 0.2f, 0.6f);
    SetGrip(mud.m_grip.sideGrip, 0.6f, 0.2f, 0.5f);
    dirt.material.id = CObjectId("DIRT");
    dirt.material.index = 0;
    mudTerrain.material.id = CObjectId("MUD");
    mudTerrain.material.index = 1;
    wheel.m_tyreProperties = &tyre;
  }
  TyreProperties::TerrainSpecificProperties& Record(const char* condition) {
    return tyre.GetOrInsertDefaultProperties(CObjectId(condition));
  }
  const TyreProperties::GripProperties& Blended() const { return wheel.GetCurrentTerrainTyreProperties().m_grip; }

  TyreProperties tyre;
  Physics::Terrain dirt;
  Physics::Terrain mudTerrain;
  Wheel wheel;
};

TEST_F(WheelTyreTest, WetnessBlendsDryAndWetAndRubberOnlyWhenDry) {
  wheel.m_sContact.SetRubberPercentage(0.8f);
  wheel.m_sContact.SetWetPercentage(0.3f);
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_FLOAT_EQ(Blended().longitudinalGrip.peakValue, 0.7f * 1.0f + 0.3f * 0.5f);
  EXPECT_FLOAT_EQ(Blended().sideGrip.peakValue, 0.7f * 1.2f + 0.3f * 0.6f);
  EXPECT_FLOAT_EQ(wheel.m_coldTyreGrip, 0.7f * 0.8f);
  EXPECT_EQ(wheel.GetCurrentTerrainTyreProperties().m_condition, Record("Dry").m_condition);
  EXPECT_FALSE(wheel.IsTerrainChanged());

  wheel.m_sContact.SetWetPercentage(0.0f);
  EXPECT_TRUE(wheel.IsTerrainChanged()) << "a changed surface blends again";
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_FLOAT_EQ(Blended().longitudinalGrip.peakValue, 1.0f + 0.2f * 0.8f);
}

TEST_F(WheelTyreTest, TerrainRecordsAndFallbacks) {
  wheel.UpdateTerrainTyreProperties(&mudTerrain);
  EXPECT_FLOAT_EQ(Blended().longitudinalGrip.peakValue, 0.7f) << "the tyre's own record of the terrain";
  EXPECT_EQ(wheel.m_wetTyreProperties, &Record("Wet")) << "no wet mud record: the default";

  TyreProperties dryOnly;
  SetGrip(dryOnly.GetOrInsertDefaultProperties(CObjectId("Dry")).m_grip.longitudinalGrip, 0.9f, 0.1f, 0.6f);
  wheel.m_tyreProperties = &dryOnly;
  wheel.m_sContact.SetWetPercentage(0.5f);
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_EQ(wheel.m_wetTyreProperties, wheel.m_dryTyreProperties) << "no wet record at all: dry";
  EXPECT_FLOAT_EQ(Blended().longitudinalGrip.peakValue, 0.9f);

  // A tyre without any Dry record leaves the blend as it was.
  TyreProperties noDry;
  noDry.GetOrInsertDefaultProperties(CObjectId("Wet"));
  wheel.m_tyreProperties = &noDry;
  wheel.OnContactChanged();
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_FLOAT_EQ(Blended().longitudinalGrip.peakValue, 0.9f);
  EXPECT_FALSE(wheel.IsTerrainChanged());
}

// The wheel keeps the records it found between blends: another material, a record added to the
// tyre or a tyre assigned over the one in use must each be searched for again.
TEST_F(WheelTyreTest, RecordsAreFoundAgainWhenTheTerrainOrTheTablesChange) {
  wheel.m_sContact.SetWetPercentage(1.0f);
  wheel.UpdateTerrainTyreProperties(&mudTerrain);
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_EQ(wheel.m_dryTyreProperties, &Record("Dry")) << "dirt after mud: the default, not the mud record";
  EXPECT_FLOAT_EQ(Blended().longitudinalGrip.peakValue, 0.5f);

  // Added records move the ones already held.
  for (const char* terrain : {"ASPHALT", "GRASS", "SAND", "DIRT"}) {
    SetGrip(tyre.GetOrInsertTerrainProperties(CObjectId(terrain), CObjectId("Wet")).m_grip.longitudinalGrip, 0.3f,
            0.1f, 0.6f);
  }
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_EQ(wheel.m_wetTyreProperties, tyre.FindTerrainProperties(CObjectId("DIRT"), CObjectId("Wet")));
  EXPECT_EQ(wheel.m_dryTyreProperties, &Record("Dry"));
  EXPECT_FLOAT_EQ(Blended().longitudinalGrip.peakValue, 0.3f);

  TyreProperties other;
  SetGrip(other.GetOrInsertDefaultProperties(CObjectId("Dry")).m_grip.longitudinalGrip, 0.9f, 0.1f, 0.6f);
  tyre = other;
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_EQ(wheel.m_dryTyreProperties, tyre.FindDefaultProperties(CObjectId("Dry"))) << "the assigned tyre's";
  EXPECT_EQ(wheel.m_wetTyreProperties, wheel.m_dryTyreProperties);
  EXPECT_FLOAT_EQ(Blended().longitudinalGrip.peakValue, 0.9f);
}

TEST_F(WheelTyreTest, GripCurveSummaries) {
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_NEAR(wheel.GetSideCorneringStiffness(), 1.2f * 0.944f / 0.08f, 1e-3f);
  EXPECT_NEAR(wheel.m_sideGripShape, 2.0f - 2.0f * std::asin(0.5f) / kPi, 1e-5f);
  EXPECT_NEAR(wheel.m_sideGripSlip, 0.1f / std::tan(kPi / (2.0f * 1.6666666f)), 1e-4f);
  EXPECT_FLOAT_EQ(wheel.m_sideGripPeak, 1.2f);

  struct Case {
    float longitudinalReduction, sideReduction;
    float longitudinalSlip, sidePeak, sideSlip;
  };
  const Case cases[] = {
      // A side curve that rises beyond its threshold peaks at P x R there.
      {0.6f, 1.5f, 0.1f / std::tan(kPi / (2.0f * (2.0f - 2.0f * std::asin(0.6f) / kPi))), 1.8f, 0.1f},
      // A longitudinal curve that never falls peaks at its threshold.
      {1.0f, 0.5f, 0.1f, 1.2f, 0.1f / std::tan(kPi / (2.0f * 1.6666666f))},
      {3.0f, 0.5f, 0.1f, 1.2f, 0.1f / std::tan(kPi / (2.0f * 1.6666666f))},
  };
  for (const Case& c : cases) {
    Record("Dry").m_grip.longitudinalGrip.gripReduction = c.longitudinalReduction;
    Record("Dry").m_grip.sideGrip.gripReduction = c.sideReduction;
    wheel.UpdateTerrainTyreProperties(&dirt);
    EXPECT_NEAR(wheel.m_longitudinalGripSlip, c.longitudinalSlip, 1e-4f) << c.longitudinalReduction;
    EXPECT_FLOAT_EQ(wheel.m_longitudinalGripPeak, 1.0f) << c.longitudinalReduction;
    EXPECT_NEAR(wheel.m_sideGripPeak, c.sidePeak, 1e-5f) << c.sideReduction;
    EXPECT_NEAR(wheel.m_sideGripSlip, c.sideSlip, 1e-4f) << c.sideReduction;
  }

  // A side threshold of 0 gives no stiffness rather than a division by zero.
  Record("Dry").m_grip.sideGrip.slipThreshold = 0.0f;
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_EQ(wheel.GetSideCorneringStiffness(), 0.0f);
}

// A tyre whose reductions are 0 from the first blend on: its reductions equal the all-zero grip the
// first blend compares with, so the shapes are never worked out; the slips at the peaks are the
// thresholds (the shape of a reduction of 0 is 2), not NaN.
TEST_F(WheelTyreTest, AReductionOfZeroFromTheFirstBlendGivesTheThresholdsAsTheSlips) {
  for (const char* condition : {"Dry", "Wet", "Rubbered"}) {
    Record(condition).m_grip.longitudinalGrip.gripReduction = 0.0f;
    Record(condition).m_grip.sideGrip.gripReduction = 0.0f;
  }
  wheel.UpdateTerrainTyreProperties(&dirt);
  EXPECT_NEAR(wheel.m_longitudinalGripSlip, 0.1f, 1e-6f);
  EXPECT_NEAR(wheel.m_sideGripSlip, 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(wheel.m_sideGripPeak, 1.2f);
  EXPECT_TRUE(std::isfinite(wheel.GetSideCorneringStiffness()));
}

TEST(WheelShapeTangent, IsTheTangentOfTheShapeAskedEachTime) {
  Wheel::ShapeTangent tangent;
  for (float shape : {1.5f, 1.5f, 1.25f, 1.5f, 1.9f, 1.9f}) {
    EXPECT_EQ(tangent.Of(shape), std::tan(kPi / (2.0f * shape))) << shape;
  }
}

TEST(ContactPatch, WaterImmersion) {
  struct Case {
    bool water;
    float waterHeight, maxLevel, depth, immersion;
  };
  const Case cases[] = {{true, 0.4f, 1.0f, 0.4f, 0.4f},
                        {true, 1.5f, 1.0f, 1.5f, 1.0f},
                        {true, -0.2f, 1.0f, -0.2f, 0.0f},
                        {false, 3.0f, 1.0f, 0.0f, 0.0f},
                        {true, 0.4f, 0.0f, 7.0f, 7.0f}};  // no level: left as it was
  for (const Case& c : cases) {
    Physics::ContactPatch patch;
    patch.m_waterHeight = patch.m_waterImmersion = 7.0f;
    patch.m_maxWaterLevel = c.maxLevel;
    patch.UpdateWater(c.water, 10.0f + c.waterHeight, 10.0f);
    EXPECT_NEAR(patch.m_waterHeight, c.depth, 1e-5f) << c.waterHeight;
    EXPECT_NEAR(patch.m_waterImmersion, c.immersion, 1e-5f) << c.waterHeight;
  }
}

TEST(ContactPatch, VelocitiesOnTheContactPlane) {
  Physics::ContactPatch patch;
  patch.m_normal = {0.0f, 1.0f, 0.0f};
  patch.UpdateVelocities({0.0f, 0.6f, 1.6f}, {3.0f, 5.0f, 4.0f});
  EXPECT_FLOAT_EQ(patch.m_direction.z, 1.0f) << "projected and normalised";
  EXPECT_FLOAT_EQ(patch.m_side.x, -1.0f) << "direction x normal";
  EXPECT_FLOAT_EQ(patch.m_speed, 5.0f);
  EXPECT_FLOAT_EQ(patch.m_longitudinalSpeed, 4.0f);
  EXPECT_FLOAT_EQ(patch.m_sideSpeed, -3.0f);
  patch.SetRelativeVelocity({1.0f, 0.0f, -2.0f});
  EXPECT_FLOAT_EQ(patch.m_longitudinalRelativeSpeed, -2.0f);
  EXPECT_FLOAT_EQ(patch.m_sideRelativeSpeed, -1.0f);

  // Nearly unit and nearly vanishing projections are left as they are.
  for (float q : {0.9995f, 0.0005f}) {
    patch.UpdateVelocities({0.0f, 0.0f, std::sqrt(q)}, {});
    EXPECT_FLOAT_EQ(patch.m_direction.z * patch.m_direction.z, q);
  }
}

TEST(ContactPatch, NoBumpGeneratorKeepsTheSurface) {
  Physics::Terrain terrain;
  Physics::ContactPatch patch;
  patch.m_terrain = &terrain;
  patch.m_positionNoBump = {1.0f, 2.0f, 3.0f};
  patch.m_normal = {0.6f, 0.8f, 0.0f};
  patch.ApplyBumps({0.0f, 0.0f, 1.0f}, 10.0f);
  EXPECT_FLOAT_EQ(patch.m_positionBump.y, 2.0f);
  EXPECT_FLOAT_EQ(patch.m_normal.x, 0.6f);
}

// Bumps rising along x, a tenth of the way.
class RampBumps : public TerrainBumpFunction {
 public:
  void Evaluate(const KIV::GVector3& position, const KIV::GVector3&, const Physics::Terrain&, float,
                float& height) const override {
    height = 0.1f * position.x;
  }
};

// The bumped normal from neighbours at the terrain's offset: at 0.5 m the ramp's own normal; at 1e30
// m (the cross product beyond the floats) the same plane, not NaN.
TEST(ContactPatch, TheBumpedNormalIsTheRampsForANearOrAHugeOffset) {
  RampBumps bumps;
  for (float offset : {0.5f, 1e30f}) {
    SCOPED_TRACE(offset);
    Physics::Terrain terrain;
    terrain.bumpGenerator = &bumps;
    terrain.bumpGeneratorMultiplier = 1.0f;
    terrain.bumpGeneratorNormalBlending = true;
    terrain.bumpGeneratorNormalBlendFactor = 1.0f;
    terrain.bumpGeneratorNormalMultiplier = 1.0f;
    terrain.bumpGeneratorNormalOffset = offset;
    Physics::ContactPatch patch;
    patch.m_terrain = &terrain;
    patch.m_positionNoBump = {0.0f, 0.0f, 0.0f};
    patch.m_normal = {0.0f, 1.0f, 0.0f};
    patch.ApplyBumps({0.0f, 0.0f, 1.0f}, 10.0f);
    const float length = std::sqrt(1.0f + 0.01f);
    EXPECT_NEAR(patch.m_normal.x, -0.1f / length, 1e-5f);
    EXPECT_NEAR(patch.m_normal.y, 1.0f / length, 1e-5f);
    EXPECT_NEAR(patch.m_normal.z, 0.0f, 1e-5f);
  }
}

TEST(WheelRadius, FlatTyreRollsOnItsFlatRadius) {
  Wheel wheel;
  wheel.SetRadius(0.3f);
  wheel.SetFlatRadius(-1.0f);
  EXPECT_FLOAT_EQ(wheel.m_fFlatWheelRadius, 0.25f);
  wheel.SetFlatLevel(0.6f);
  EXPECT_FLOAT_EQ(wheel.m_fRollingRadius, 0.25f);
  wheel.RestoreTyre();
  EXPECT_FLOAT_EQ(wheel.m_fRollingRadius, 0.25f) << "restoring leaves the rolling radius";
  wheel.SetFlatLevel(0.4f);
  EXPECT_FLOAT_EQ(wheel.m_fRollingRadius, 0.3f);
}

// ---- Suspension mounts

class MountTest : public ::testing::Test {
 protected:
  // The bike geometry the vehicle gives both suspensions by default.
  static Physics::SuspensionGeometry BikeGeometry() {
    Physics::SuspensionGeometry g;
    g.radius = 0.306f;
    g.width = 0.264f;
    g.handleToChassisOffset = {0.0f, 0.909f, 1.115f};
    g.spokeToSuspensionOffset = {0.0f, -0.688f, 0.0f};
    g.armLength = 0.688f;
    g.rake = -0.463f;
    g.maxCompression = 0.2f;
    return g;
  }
  void Mount(Physics::Suspension& suspension, Wheel& wheel) {
    suspension.SetWheel(&wheel);
    suspension.SetProperties(&record);
    suspension.SetGeometry(BikeGeometry());
    suspension.ApplyGeometry();
    suspension.SetHandleToCMOffset(suspension.m_handleToChassisOffset);
    suspension.SetRestLoad(2500.0f);  // rest compression 0.05
    suspension.Reset();
    suspension.ComputeNeutralPosition();
  }
  Physics::Suspension::Properties record;
  CIReference body;
};

TEST_F(MountTest, ForkSlidesAlongItsRakeAndSteersAboutIt) {
  record.m_maxCompression = 0.2f;
  Physics::BikeFork fork;
  Wheel wheel;
  wheel.m_bIsSteering = true;
  Mount(fork, wheel);
  EXPECT_FLOAT_EQ(wheel.m_fWheelRadius, 0.306f);
  EXPECT_FLOAT_EQ(wheel.m_sContact.m_width, 0.264f);
  EXPECT_FLOAT_EQ(fork.m_restCompression, 0.05f);
  const GVector3 axis{0.0f, std::cos(-0.463f), std::sin(-0.463f)};
  const GVector3 n = fork.m_wheelNeutralPosition;
  const GVector3 fromHead{n.x, n.y - 0.909f, n.z - 1.115f};
  EXPECT_NEAR(fromHead.x, 0.0f, 1e-6f);
  EXPECT_NEAR(fromHead.y * axis.z - fromHead.z * axis.y, 0.0f, 1e-6f) << "on the fork axis";
  EXPECT_NEAR(fromHead.y, -0.688f * axis.y, 1e-5f);

  // Steering does not change the neutral position and survives its computation.
  wheel.m_sData.fSteer = 0.3f;
  fork.m_backupable.m_compression = 0.12f;
  GVector3 f, u, h;
  fork.ComputeWheelFrame(body, f, u, h);
  const GVector3 hub = fork.m_hubPosition;
  fork.ComputeNeutralPosition();
  EXPECT_NEAR(fork.m_wheelNeutralPosition.z, n.z, 1e-6f);
  EXPECT_NEAR(fork.m_wheelNeutralPosition.x, n.x, 1e-6f);
  EXPECT_FLOAT_EQ(wheel.m_sData.fSteer, 0.3f);
  EXPECT_FLOAT_EQ(fork.m_backupable.m_compression, 0.12f);
  EXPECT_FLOAT_EQ(fork.m_hubPosition.y, hub.y);
  EXPECT_FLOAT_EQ(fork.m_localRotation[0].x, std::cos(0.3f));
  EXPECT_FLOAT_EQ(fork.m_neutralLocalRotation[0].x, 1.0f);
  EXPECT_NEAR(f.x, -std::sin(0.3f), 1e-6f) << "the wheel plane turns about the fork axis";
  EXPECT_NEAR(h.x, 0.0f, 1e-6f) << "a hub on the axis stays on it";
}

TEST_F(MountTest, SwingArmSwingsAboutItsPivot) {
  record.m_maxCompression = 0.2f;
  Physics::BikeSwingArm arm;
  Wheel wheel;
  Mount(arm, wheel);
  EXPECT_NEAR(arm.m_wheelNeutralPosition.y, 0.909f - 0.688f, 1e-5f) << "hangs straight down at rest";
  EXPECT_NEAR(arm.m_wheelNeutralPosition.z, 1.115f, 1e-5f);
  arm.m_backupable.m_compression = arm.m_restCompression + 0.1f;
  GVector3 f, u, h;
  arm.ComputeWheelFrame(body, f, u, h);
  const float phi = -kPi / 2.0f - std::asin(-0.588f / 0.688f);
  EXPECT_NEAR(h.y, 0.909f - 0.688f * std::cos(phi), 1e-5f);
  EXPECT_NEAR(h.z, 1.115f + 0.688f * std::sin(phi), 1e-5f);
  EXPECT_FLOAT_EQ(arm.m_worldSpaceDirection.y, 1.0f);
}

TEST_F(MountTest, GroundCompressionAndLimits) {
  record.m_maxCompression = 0.2f;
  Physics::CarVerticalSuspension strut;
  Wheel wheel;
  Mount(strut, wheel);
  strut.UpdateWheelFrame(body);
  const GVector3 rim = wheel.m_vPos;
  struct Case {
    float groundAbove;
    bool onGround;
    float toGround, underground;
  };
  const Case cases[] = {
      {0.05f, true, 0.10f, 0.0f},           // rest + 0.05
      {0.30f, true, 0.20f, 0.30f - 0.15f},  // beyond the stop: the rest lies underground
      {-0.04f, true, 0.01f, 0.0f},
      {-0.06f, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    wheel.m_sContact.m_positionBump = rim + GVector3{0.0f, c.groundAbove, 0.0f};
    strut.ComputeGroundCompression(rim);
    EXPECT_EQ(wheel.m_bOnGround, c.onGround) << c.groundAbove;
    EXPECT_NEAR(strut.m_toGroundCompression, c.toGround, 1e-5f) << c.groundAbove;
    EXPECT_NEAR(wheel.m_fUnderground, c.underground, 1e-5f) << c.groundAbove;
  }
  // Far from the rim and below the tyre: off the ground.
  wheel.m_sContact.m_positionBump = rim + GVector3{0.0f, -0.01f, 1.0f};
  strut.ComputeGroundCompression(rim);
  EXPECT_FALSE(wheel.m_bOnGround);

  // The ground pushes the wheel in at the speed the wheel moves into it.
  wheel.m_sContact.m_positionBump = rim + GVector3{0.0f, 0.05f, 0.0f};
  strut.ComputeGroundCompression(rim);
  wheel.m_vSpeed = {0.0f, -2.0f, 0.0f};
  strut.ResolveLimits();
  EXPECT_FLOAT_EQ(strut.m_backupable.m_compression, 0.10f);
  EXPECT_FLOAT_EQ(strut.m_backupable.m_compressionSpeed, 2.0f);
  strut.m_backupable.m_compression = 0.5f;
  strut.ResolveLimits();
  EXPECT_FLOAT_EQ(strut.m_backupable.m_compression, 0.2f);
  EXPECT_FLOAT_EQ(strut.m_backupable.m_compressionSpeed, 0.0f);
}

TEST_F(MountTest, WheelFrameFollowsTheGround) {
  Physics::CarVerticalSuspension strut;
  Wheel wheel;
  Mount(strut, wheel);
  body.m_linearVelocity = {0.0f, 0.0f, 5.0f};
  body.m_angularVelocity = {0.0f, 1.0f, 0.0f};
  // Ground sloping down towards +z: the wheel's up axis leans with it, in the wheel plane.
  wheel.m_sContact.m_normal = GVector3{0.0f, 0.8f, 0.6f};
  strut.UpdateWheelFrame(body);
  EXPECT_NEAR(wheel.m_vUp.y, 0.8f, 1e-5f);
  EXPECT_NEAR(wheel.m_vUp.z, 0.6f, 1e-5f);
  EXPECT_NEAR(wheel.m_vDir.y, -0.6f, 1e-5f);
  EXPECT_NEAR(wheel.m_vSide.x, -1.0f, 1e-5f);
  const GVector3 r = wheel.m_vPos;
  EXPECT_NEAR(wheel.m_vSpeed.x, r.z, 1e-5f) << "w x r adds to the body velocity";
  EXPECT_NEAR(wheel.m_vSpeed.z, 5.0f - r.x, 1e-5f);

  // A normal across the wheel plane leaves the body's axes.
  wheel.m_sContact.m_normal = {1.0f, 0.0f, 0.0f};
  strut.UpdateWheelFrame(body);
  EXPECT_FLOAT_EQ(wheel.m_vUp.y, 1.0f);
  EXPECT_FLOAT_EQ(wheel.m_vSide.x, 1.0f);
}

}  // namespace wheel_contact_tests

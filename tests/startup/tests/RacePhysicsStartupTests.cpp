// A race's physics on the sample track, with the physics the application starts: 22 sample bikes get
// their physics components, stand on their grid markers, drop onto the terrain and settle in the
// rigid-body world; a respawn puts a bike back on the main line facing along it; the race sets the
// control bits of humans, AI and remote riders.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/ZL_App.h"
#include "challenges/PhysicsSimulation.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/AdjMapFollower.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/World.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/TrackBorders.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr int kRiders = 22;

// The play side of the test: grid markers on the main line, the spline and the nearest sample.
class GridPlay : public VehicleServices::IPlayAccess {
 public:
  void SetStartFlag(CZL_BaseVehicleManager&, bool) override {}
  void SetupSplines(CZL_BaseVehicleManager&, const CAbsRaceSettings&) override {}
  void ResetForStart(CZL_BaseVehicleManager&) override {}
  void ResetVehicle(CZL_BaseVehicle& vehicle, void*, bool) override {
    if (CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent()) {
      physics->SetStartPosition(Marker(vehicle.GetIndex()), Forward(vehicle.GetIndex()));
    }
  }
  void InitStandings(CZL_BaseVehicleManager&) override {}
  void Update(CZL_BaseVehicleManager&, float, float) override {}
  bool GetStandings(CZL_BaseVehicleManager&, int*, int) override { return false; }
  int GetVehicleAtPlace(CZL_BaseVehicleManager&, int) override { return -1; }
  void StoreFinalResults(CZL_BaseVehicle&) override {}
  int GetLapCounter(CZL_BaseVehicle&) override { return 0; }
  const CZL_SampledSpline* GetSpline(CZL_BaseVehicle&) override { return main; }
  const CZL_SplineInfo* GetCurrentSample(CZL_BaseVehicle& vehicle) override {
    const CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
    return physics != nullptr ? main->FindNearestSample(physics->m_reference.m_position) : nullptr;
  }

  // Two bikes a row, rows 7.5 m apart, on the start straight, 2 m either side of the line.
  const CZL_SplineInfo& GridSample(int slot) const { return *main->GetSample(100 - (slot / 2) * 3); }
  KIV::GVector3 Marker(int slot) const {
    const CZL_SplineInfo& s = GridSample(slot);
    const float side = slot % 2 == 0 ? 2.0f : -2.0f;
    return {s.Point.x + s.Side.x * side, s.Point.y + 0.5f, s.Point.z + s.Side.z * side};
  }
  KIV::GVector3 Forward(int slot) const { return GridSample(slot).Tangent; }

  const CZL_SampledSpline* main = nullptr;
};

class RacePhysicsTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    app.InitPhysics();
    ASSERT_EQ(VehicleServices::GetPhysicsAccess(), &RacePhysicsAccess::Instance());
    ASSERT_EQ(m_map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj"), 0);
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 3);
    m_play.main = &m_splines[0];
    VehicleServices::SetPlayAccess(&m_play);
    RacePhysicsAccess::Instance().SetRaceTerrain(&m_map);
  }
  void TearDown() override {
    m_manager.reset();
    m_settings.reset();
    VehicleServices::SetPlayAccess(nullptr);
    VehicleServices::SetPhysicsAccess(nullptr);
    RacePhysicsAccess::Instance().SetRaceTerrain(nullptr);
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    KIV::TSingleton<Physics::WorldFactory>::DestroyInstance();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    GameImagesTest::TearDown();
  }

  // The race's vehicles for riders of these configuration flags, set up and at the start.
  void StartRace(const std::vector<KIV::uint8>& flags) {
    m_settings = std::make_unique<CAbsRaceSettings>();
    m_settings->NumVehicles = int(flags.size());
    m_settings->UseLowFreqWorld = false;
    for (KIV::uint8 f : flags) {
      auto* cfg = MemNew<CVehicleCfg>();
      cfg->Vehicle = CObjectId("MX250");
      cfg->PhysicsVehicleProperties = CObjectId("MX250");
      cfg->Flags = f;
      m_settings->Partecipant.PushBack(cfg);
    }
    m_manager = std::make_unique<CZL_BaseVehicleManager>();
    RacePhysicsAccess::Instance().SetupRace(*m_manager, *m_settings);
    m_manager->Init(nullptr, m_settings.get());
    m_manager->SetVehicles(m_settings.get(), false);
    // The mounts the graphic model would measure: the sample bike's fork and swing arm.
    Physics::SuspensionGeometry fork;
    fork.radius = 0.30f;
    fork.width = 0.09f;
    fork.handleToChassisOffset = {0.0f, 0.95f, 1.137f};
    fork.spokeToSuspensionOffset = {0.0f, -0.72f, 0.0f};
    fork.maxCompression = 0.25f;
    fork.armLength = 0.72f;
    fork.rake = -0.45f;
    Physics::SuspensionGeometry arm;
    arm.radius = 0.31f;
    arm.width = 0.11f;
    arm.handleToChassisOffset = {0.0f, 0.40f, 0.55f};
    arm.spokeToSuspensionOffset = {0.0f, -0.09f, -0.55f};
    arm.maxCompression = 0.25f;
    arm.armLength = 0.5573f;
    for (int i = 0; i < m_manager->GetVehicleCount(); ++i) {
      CZL_PhysicsComponent* bike = m_manager->GetItem(i)->GetPhysicsComponent();
      ASSERT_NE(bike, nullptr);
      ASSERT_EQ(bike->Index, i);  // given by the manager
      ASSERT_EQ(bike->GetNumSuspensions(), 2);
      bike->GetSuspension(0)->SetGeometry(fork);
      bike->GetSuspension(1)->SetGeometry(arm);
    }
    m_manager->StartRace(true, 0.0f);
  }
  void Step(int steps) {
    for (int i = 0; i < steps; ++i) {
      m_manager->PrePhysicsUpdate(1.0f / 60.0f);
      RacePhysicsAccess::Instance().Step(*m_manager);
      m_manager->PostPhysicsUpdate(1.0f / 60.0f);
    }
  }
  CZL_PhysicsComponent& Bike(int i) { return *m_manager->GetItem(i)->GetPhysicsComponent(); }

  CZL_AdjMap m_map;
  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
  GridPlay m_play;
  std::unique_ptr<CAbsRaceSettings> m_settings;
  std::unique_ptr<CZL_BaseVehicleManager> m_manager;
};

TEST_F(RacePhysicsTest, TwentyTwoBikesStandOnTheirGridMarkersAndSettle) {
  std::vector<KIV::uint8> flags(kRiders, CVehicleCfg::kFlagAI);
  flags[0] = CVehicleCfg::kFlagHuman;
  StartRace(flags);
  PhysicsSimulation* simulation = m_manager->GetPhysicsSimulation();
  ASSERT_NE(simulation, nullptr);
  ASSERT_NE(simulation->GetWorld(), nullptr);
  ASSERT_TRUE(simulation->GetWorld()->SimulatesRigidBodies());
  ASSERT_EQ(simulation->GetVehicleCount(), kRiders);
  EXPECT_EQ(Bike(0).GetSelectedRecord(), Bike(0).GetPlayerRecord());
  EXPECT_EQ(Bike(5).GetSelectedRecord(), Bike(5).GetStandardRecord());
  // Computer-controlled riders run the AI tyre of the dry track; the AI reads its grip.
  EXPECT_EQ(Bike(5).CurrentProperties.m_front.tyre, CObjectId("AIDry"));
  EXPECT_EQ(Bike(5).GetWheel(1)->m_oTyreType, CObjectId("AIDry"));
  EXPECT_NE(Bike(0).GetWheel(1)->m_oTyreType, CObjectId("AIDry"));
  float grip[4];
  Bike(5).GetTyreGripOnTerrain(grip, CObjectId("DIRT"));
  EXPECT_FLOAT_EQ(grip[0], 1.05f);
  EXPECT_FLOAT_EQ(grip[1], 1.05f);
  EXPECT_NEAR(grip[2], 9.81f * 1.2f, 1e-4f);

  for (int i = 0; i < kRiders; ++i) {
    CZL_PhysicsComponent& bike = Bike(i);
    ASSERT_TRUE(bike.IsInWorld()) << i;
    EXPECT_EQ(bike.Index, i);
    const KIV::GVector3 marker = m_play.Marker(i);
    const KIV::GVector3& p = bike.m_reference.m_position;
    EXPECT_LT(std::hypot(p.x - marker.x, p.z - marker.z), 0.05f) << i;
  }
  Step(120);  // 2 s
  for (int i = 0; i < kRiders; ++i) {
    CZL_PhysicsComponent& bike = Bike(i);
    const KIV::GVector3 marker = m_play.Marker(i);
    const KIV::GVector3& p = bike.m_reference.m_position;
    EXPECT_LT(std::fabs(bike.m_reference.m_linearVelocity.y), 0.1f) << "bike " << i << " still moves";
    EXPECT_LT(std::hypot(p.x - marker.x, p.z - marker.z), 0.5f) << i;
    // On the ground: within a metre above the terrain under the marker.
    KIV::GVector3 ground = marker;
    bike.DropToGround(ground);
    EXPECT_GT(p.y, ground.y - 0.2f) << i;
    EXPECT_LT(p.y, ground.y + 1.0f) << i;
  }
}

TEST_F(RacePhysicsTest, ARespawnPutsTheBikeBackOnTheMainLineFacingAlongIt) {
  StartRace({CVehicleCfg::kFlagHuman, CVehicleCfg::kFlagAI,
             KIV::uint8(CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote)});
  EXPECT_EQ(Bike(0).m_uiFlags, 0x0001);
  EXPECT_EQ(Bike(1).m_uiFlags, 0x0002);
  EXPECT_EQ(Bike(2).m_uiFlags, 0x2002);  // a remote rider's bike runs like an AI one
  Step(30);
  CZL_PhysicsComponent& bike = Bike(1);
  // Far off the line, across the infield.
  bike.Translate({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 2.0f, 0.0f});
  bike.RespawnVehicle(true, 0, nullptr, nullptr);
  const KIV::GVector3& p = bike.m_reference.m_position;
  const CZL_SplineInfo* nearest = m_splines[0].FindNearestSample(p);
  ASSERT_NE(nearest, nullptr);
  EXPECT_LT(std::hypot(p.x - nearest->Point.x, p.z - nearest->Point.z), 0.5f);
  const KIV::GVector3& z = bike.m_reference.GetAxis(2);
  EXPECT_GT(z.x * nearest->Tangent.x + z.z * nearest->Tangent.z, 0.95f);
  EXPECT_GT(bike.GetPostRespawnSteps(), 0);
  Step(60);
  EXPECT_LT(std::fabs(bike.m_reference.m_linearVelocity.y), 0.5f);
}

TEST_F(RacePhysicsTest, TrackBordersStandOnTheTerrainAcrossTheTrack) {
  const CZL_SampledSpline& main = m_splines[0];
  const CZL_SplineInfo& sample = *main.GetSample(50);
  KIV::GMatrix left, right;
  ComputeTrackBordersOnTerrain(main, sample, 1.0f, 1.0f, &m_map, left, right);
  const KIV::GVector3 l{left.m[3][0], left.m[3][1], left.m[3][2]};
  const KIV::GVector3 r{right.m[3][0], right.m[3][1], right.m[3][2]};
  // The border points moved out by a metre each: the track's 8 m plus 2 m apart.
  EXPECT_NEAR(std::hypot(l.x - r.x, l.z - r.z), sample.LeftDistance + sample.RightDistance + 2.0f, 0.05f);
  CZL_AdjMapFollower probe;
  ASSERT_TRUE(probe.LocateAt(l.x, l.z, &m_map));
  EXPECT_NEAR(l.y, probe.GetPosition().y, 0.05f);
  EXPECT_GT(left.m[1][1], 0.9f);  // the y axis is the ground normal
  // The z axis looks along the track.
  EXPECT_GT(std::fabs(left.m[2][0] * sample.Tangent.x + left.m[2][2] * sample.Tangent.z), 0.95f);
}

}  // namespace

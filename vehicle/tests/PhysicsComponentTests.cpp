// The vehicle physics component: which tuning record it runs on, how the record reaches the vehicle
// model (wheelbase, centre of mass, brakes, tyres, settings), its events, its per-pass values (rev
// band, off-track state, terrain friction), the "Place" action, the hull made from graphic points and
// the respawn's choice of a free sample.
#include <gtest/gtest.h>

#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/render/RenderObjects.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/setup/BoxSettings.h"
#include "gclib/ZL_GameFileMng.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/data/CollisionShapeProperties.h"
#include "physics/input/InputHandler.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/reflection/VehicleObservers.h"
#include "genericlib/events/Subscriber.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/splines/SampledSpline.h"
#include "physics/tests/TerrainTestSupport.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/physics/TrackBorders.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace physicscomponent_tests {

using namespace physics_math;

constexpr const char* kCatalog = R"(<?xml version="1.0"?>
<VehiclePropertiesCollection>
  <vehicle numWheels="2" defaultVehicleTuningFile="TB" overridingVehicleTuningFile="" heightLowerLimit="-0.3"
           collisionShapeReduction="0.1,0.1,0.1" collisionShapeClamp="0.4,0,0">
    <physics id="TB" type="Bike" mass="100" inertia="10,10,5">
      <collisionShapeProperties type="ConvexHull">
        <vertices>-0.2,0,-0.9</vertices><vertices>0.2,0,-0.9</vertices><vertices>0,0.4,0.9</vertices>
      </collisionShapeProperties>
    </physics>
  </vehicle>
</VehiclePropertiesCollection>)";

// The riders' play components, as each test places them: the sample of the spline each follows,
// its margins to the track's borders. The components outlive the test's vehicles.
class TestPlay {
 public:
  CZL_PlayComponent& Of(CZL_BaseVehicle& owner) {
    if (auto* play = CZL_PlayComponent::Of(owner)) return *play;
    m_components.push_back(std::make_unique<CZL_PlayComponent>());
    owner.m_poPlayComponent = m_components.back().get();
    return *m_components.back();
  }
  CZL_PlayComponent& At(CZL_BaseVehicle& owner, const CZL_SampledSpline& spline, const CZL_SplineInfo* sample) {
    CZL_PlayComponent& play = Of(owner);
    play.GetFollower().AttachAtSample(&spline, sample, nullptr, sample->Point);
    return play;
  }

 private:
  std::vector<std::unique_ptr<CZL_PlayComponent>> m_components;
};

class EventCounter {
 public:
  explicit EventCounter(const char* path) {
    m_handler.Subscribe(path, CAbsRace::VehicleEventParams::GetMetadata());
    m_handler.Bind(this, &EventCounter::On);
  }
  void On(CAbsRace::VehicleEventParams& params) {
    ++count;
    index = params.m_iVehicleIndex;
  }
  int count = 0;
  int index = -1;

 private:
  RegistryMethodHandler<EventCounter, CAbsRace::VehicleEventParams> m_handler;
};

class PhysicsComponentTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/Physics/VehicleProperties.xml", kCatalog));
    ASSERT_TRUE(Physics::VehiclePropertiesCatalog::GetInstance().Load("Data\\Physics\\VehicleProperties.xml"));
    Tuning("PlayerData", "<Vehicle><fMass>90</fMass><fBrakeForce>1000</fBrakeForce><fBrakeBalance>0.6</fBrakeBalance>"
                         "<fCGPosition>0.3</fCGPosition><fWheelbase>1.5</fWheelbase></Vehicle>");
    Tuning("Standard", "<Vehicle><fMass>80</fMass><fWheelbase>1.5</fWheelbase></Vehicle>");
  }
  void TearDown() override {
    m_components.clear();
    VehicleTuningCatalog::DestroyInstance();
    Physics::VehiclePropertiesCatalog::GetInstance().Clear();
    XmlFolderTest::TearDown();
  }
  void Tuning(const std::string& folder, const std::string& body) {
    ASSERT_TRUE(MakeImage("Data/Physics/Vehicles/" + folder + "/TB.xml",
                          "<?xml version=\"1.0\"?>\n<TB>" + body + "</TB>"));
  }
  CZL_PhysicsComponent& Make(KIV::uint16 flags = CZL_PhysicsComponent::kFlagHuman, bool wet = false,
                             CVehicleCfg* config = nullptr) {
    m_components.push_back(std::make_unique<CZL_PhysicsComponent>(CObjectId("TB"), wet));
    return Tuned(*m_components.back(), flags, config);
  }
  static CZL_PhysicsComponent& Tuned(CZL_PhysicsComponent& c, KIV::uint16 flags = CZL_PhysicsComponent::kFlagHuman,
                                     CVehicleCfg* config = nullptr) {
    c.m_uiFlags = flags;
    c.SetConfig(config);
    c.LoadTuning(false);
    return c;
  }

  TestPlay m_play;
  std::vector<std::unique_ptr<CZL_PhysicsComponent>> m_components;
};

TEST_F(PhysicsComponentTest, AIRunsOnStandardFilesAndHumansOnPlayerFiles) {
  CZL_PhysicsComponent& human = Make(CZL_PhysicsComponent::kFlagHuman);
  EXPECT_EQ(human.GetSelectedRecord(), human.GetPlayerRecord());
  EXPECT_FLOAT_EQ(human.CurrentProperties.m_vehicle.fMass, 90.0f);
  CZL_PhysicsComponent& ai = Make(CZL_PhysicsComponent::kFlagAI);
  EXPECT_EQ(ai.GetSelectedRecord(), ai.GetStandardRecord());
  EXPECT_FLOAT_EQ(ai.CurrentProperties.m_vehicle.fMass, 80.0f);
  EXPECT_NE(ai.GetPlayerRecord(), ai.GetStandardRecord());

  // Handing a remote AI vehicle to a local player keeps the remote bit and switches the record.
  CZL_PhysicsComponent& remote = Make(0x2002);
  remote.SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
  EXPECT_EQ(remote.m_uiFlags, 0x2001);
  EXPECT_FLOAT_EQ(remote.CurrentProperties.m_vehicle.fMass, 90.0f);
  remote.SetControlFlags(CZL_PhysicsComponent::kFlagAI);
  EXPECT_EQ(remote.m_uiFlags, 0x2002);
  EXPECT_FLOAT_EQ(remote.CurrentProperties.m_vehicle.fMass, 80.0f);
}

TEST_F(PhysicsComponentTest, WheelbaseCentreOfMassAndBrakesComeFromTheRecord) {
  Tuning("PlayerData", "<Vehicle><fWheelbase>-1</fWheelbase><fWeightDPFront>-11</fWeightDPFront>"
                       "<fCGPosition>0.3</fCGPosition><fCGHeight>0.5</fCGHeight><fBrakeForce>1000</fBrakeForce>"
                       "<fBrakeBalance>0.6</fBrakeBalance><fRearBrakeForce>-1</fRearBrakeForce></Vehicle>");
  CZL_PhysicsComponent& c = Make();
  ASSERT_EQ(c.GetNumSuspensions(), 2);
  const Physics::Suspension& f = *c.GetSuspension(0);
  const Physics::Suspension& r = *c.GetSuspension(1);
  const float derived = f.m_handleToChassisOffset.z + f.m_spokeToHandleOffset.y * std::sin(f.m_rake) +
                        f.m_spokeToHandleOffset.z * std::cos(f.m_rake) -
                        (r.m_handleToChassisOffset.z + r.m_spokeToHandleOffset.z);
  EXPECT_GT(c.m_wheelbase, 0.1f);
  EXPECT_FLOAT_EQ(c.m_wheelbase, derived);
  // -11 lies outside [0, 1]: the position stays as read.
  EXPECT_FLOAT_EQ(c.CurrentProperties.m_vehicle.fCGPosition, 0.3f);
  EXPECT_FLOAT_EQ(c.m_vCM.y, 0.5f);
  EXPECT_FLOAT_EQ(c.m_vCM.z, 0.3f);
  // A negative rear force is the brake force; k = 2 / 2 wheels.
  EXPECT_FLOAT_EQ(c.CurrentProperties.m_vehicle.fRearBrakeForce, 1000.0f);
  EXPECT_FLOAT_EQ(c.CurrentProperties.m_rear.brake.parkingBrakeForce, 1000.0f);
  EXPECT_FLOAT_EQ(c.CurrentProperties.m_front.brake.parkingBrakeForce, 0.0f);
  EXPECT_FLOAT_EQ(c.CurrentProperties.m_front.brake.brakeForce, 600.0f);
  EXPECT_FLOAT_EQ(c.CurrentProperties.m_rear.brake.brakeForce, 400.0f);
  // The catalogue's record is not touched by the working copy.
  EXPECT_FLOAT_EQ(c.GetPlayerRecord()->m_vehicle.fRearBrakeForce, -1.0f);

  Tuning("PlayerData", "<Vehicle><fWheelbase>2</fWheelbase><fWeightDPFront>0.25</fWeightDPFront></Vehicle>");
  CZL_PhysicsComponent& d = Make();
  d.LoadTuning(true);
  EXPECT_FLOAT_EQ(d.m_wheelbase, 2.0f);
  EXPECT_FLOAT_EQ(d.CurrentProperties.m_vehicle.fCGPosition, 0.5f);
}

TEST_F(PhysicsComponentTest, AIParticipantsOnAWetTrackRunTheWetAITyre) {
  Tuning("Standard", "<Wheels><DefaultTyre>MXSoft</DefaultTyre></Wheels>");
  CVehicleCfg config;
  config.FrontTyre = CObjectId("MXHard");
  config.Flags = 0x20;
  CZL_PhysicsComponent& wet = Make(CZL_PhysicsComponent::kFlagAI, true, &config);
  EXPECT_EQ(wet.CurrentProperties.m_front.tyre, CObjectId("AIWet"));
  EXPECT_EQ(wet.CurrentProperties.m_rear.tyre, CObjectId("AIWet"));
  EXPECT_STREQ(wet.GetAITyreType(), "AIWet");

  CVehicleCfg human;
  human.FrontTyre = CObjectId("MXHard");
  CZL_PhysicsComponent& c = Make(CZL_PhysicsComponent::kFlagAI, true, &human);
  EXPECT_EQ(c.CurrentProperties.m_front.tyre, CObjectId("MXHard"));
  EXPECT_EQ(c.CurrentProperties.m_rear.tyre, CObjectId("MXSoft"));  // the empty name keeps the file's
}

TEST_F(PhysicsComponentTest, SettingsScaleTheWorkingRecordAndDynamicOnesFollowEachPass) {
  BoxSettings::Properties group;
  group.id = CObjectId("Setup");
  auto* mass = MemNew<BoxSettings::Setting::Properties>();
  mass->id = CObjectId("Mass");
  mass->numValues = 2;
  auto* parameter = MemNew<BoxSettings::Setting::PhysicsProperty>();
  parameter->id = "Vehicle/fMass";
  parameter->leftMultiplier = 1.0f;
  parameter->rightMultiplier = 2.0f;
  mass->m_PhysicsParameters.PushBack(parameter);
  auto* drift = MemNew<BoxSettings::Setting::Properties>();
  drift->id = CObjectId("Drift");
  drift->numValues = 1;
  drift->dynamic = true;
  auto* angle = MemNew<BoxSettings::Setting::PhysicsProperty>();
  angle->id = "minDriftAngle";
  angle->leftMultiplier = 1.0f;
  angle->rightMultiplier = 0.5f;
  drift->m_PhysicsParameters.PushBack(angle);
  group.m_Settings.PushBack(mass);
  group.m_Settings.PushBack(drift);

  CVehicleCfg config;
  config.CreateBoxSettings(&group);
  ASSERT_NE(config.GetBoxSettings(), nullptr);
  config.GetBoxSettings()->SetValue(CObjectId("Mass"), 1);  // halfway: x1.5
  CZL_PhysicsComponent& c = Make(CZL_PhysicsComponent::kFlagHuman, false, &config);
  ASSERT_EQ(c.GetApplierCount(), 3);  // set-up, upgrades and realism, the last two bound to nothing
  EXPECT_EQ(c.GetApplier(0)->GetCount(0), 1);
  EXPECT_EQ(c.GetApplier(0)->GetCount(1), 1);
  EXPECT_EQ(c.GetApplier(1)->GetCount(0) + c.GetApplier(1)->GetCount(1), 0);
  EXPECT_FLOAT_EQ(c.CurrentProperties.m_vehicle.fMass, 135.0f);
  EXPECT_FLOAT_EQ(c.CurrentProperties.minDriftAngle, 30.0f);

  // A dynamic setting moved during the race is followed by the next pass, from the record's value.
  config.GetBoxSettings()->SetValue(CObjectId("Drift"), 1);
  c.UpdateTerrainFriction();
  EXPECT_FLOAT_EQ(c.CurrentProperties.minDriftAngle, 15.0f);
  c.UpdateTerrainFriction();
  EXPECT_FLOAT_EQ(c.CurrentProperties.minDriftAngle, 15.0f);
  // Re-applying keeps the static scaling single.
  c.ReapplySettings();
  EXPECT_FLOAT_EQ(c.CurrentProperties.m_vehicle.fMass, 135.0f);
  EXPECT_NEAR(c.m_minCosDriftAngle, std::cos(15.0f * 0.017453292f), 1e-6f);
}

// The realism list's joined brakes reach the bike's input handler: a computer rider's preset keeps the
// tuning's joined brakes, a player without the help rides them parted, and a later pass joins them again.
TEST_F(PhysicsComponentTest, TheRealismListJoinsOrPartsTheBikesBrakes) {
  Tuning("Standard", "<Vehicle><fMass>80</fMass><fWheelbase>1.5</fWheelbase></Vehicle>"
                     "<VehicleElement ClassID=\"ZEBikeInputHandler::Properties\" ID=\"InputHandler\" JoinedBrakes=\"true\"/>");
  BoxSettings::Properties group;
  group.id = CObjectId("Realism");
  auto* joined = MemNew<BoxSettings::Setting::Properties>();
  joined->id = CObjectId("JoinedBrakes");
  joined->numValues = 1;
  auto* parameter = MemNew<BoxSettings::Setting::PhysicsProperty>();
  parameter->id = "VehicleElement[ID=InputHandler]/JoinedBrakes";
  parameter->leftMultiplier = 0.0f;
  parameter->rightMultiplier = 1.0f;
  joined->m_PhysicsParameters.PushBack(parameter);
  group.m_Settings.PushBack(joined);

  CVehicleCfg config;
  config.CreateRealismSettings(&group);
  ASSERT_NE(config.m_pPhysicsRealismSettings, nullptr);
  config.m_pPhysicsRealismSettings->SetValue(CObjectId("JoinedBrakes"), 1);
  CZL_PhysicsComponent& c = Make(CZL_PhysicsComponent::kFlagAI, false, &config);
  auto handler = [&]() -> const Physics::InputHandler::Properties* {
    for (Physics::VehicleElement::Properties* record : c.CurrentProperties.m_elements) {
      if (record != nullptr && record->id == CObjectId("InputHandler")) {
        return dynamic_cast<const Physics::InputHandler::Properties*>(record);
      }
    }
    return nullptr;
  };
  ASSERT_NE(handler(), nullptr);
  ASSERT_EQ(c.GetApplierCount(), 3);
  EXPECT_EQ(c.GetApplier(2)->GetCount(0), 1) << "the setting is bound to the handler's record";
  EXPECT_TRUE(handler()->JoinedBrakes);

  config.m_pPhysicsRealismSettings->SetValue(CObjectId("JoinedBrakes"), 0);
  c.ReapplySettings();
  EXPECT_FALSE(handler()->JoinedBrakes);
  config.m_pPhysicsRealismSettings->SetValue(CObjectId("JoinedBrakes"), 1);
  c.ReapplySettings();
  EXPECT_TRUE(handler()->JoinedBrakes) << "each pass starts from the tuning's value";
}

TEST_F(PhysicsComponentTest, FallAndSideEventsAreNotRaisedUnderTheMask) {
  EventCounter fall("PhysicsComponent/Fall");
  EventCounter high("PhysicsComponent/SemiHiSide");
  EventCounter low("PhysicsComponent/SemiLowSide");
  CZL_PhysicsComponent& c = Make();
  c.Index = 7;
  c.OnRiderFallen();
  c.OnSemiHighSide();
  c.OnSemiLowSide();
  EXPECT_EQ(fall.count, 1);
  EXPECT_EQ(fall.index, 7);
  EXPECT_EQ(high.count, 1);
  EXPECT_EQ(low.count, 1);
  for (KIV::uint16 bit : {KIV::uint16(0x08), KIV::uint16(0x40), KIV::uint16(0x2000)}) {
    c.m_uiFlags = KIV::uint16(CZL_PhysicsComponent::kFlagHuman | bit);
    c.OnRiderFallen();
    c.OnSemiHighSide();
    c.OnSemiLowSide();
  }
  EXPECT_EQ(fall.count + high.count + low.count, 3);
}

TEST_F(PhysicsComponentTest, RevBandFollowsTheLimiterWithoutACockpitRecord) {
  Tuning("PlayerData", "<Engine><fRpmLimiter>10000</fRpmLimiter><fRpmOverRev>12000</fRpmOverRev></Engine>");
  CZL_PhysicsComponent& c = Make();
  c.Reset();
  EXPECT_FLOAT_EQ(c.GetRevBandLow(), -1.0f);
  struct Case {
    float rpm;
    float fraction;
  };
  for (const Case& k : {Case{6000.0f, 0.0f}, Case{7750.0f, 0.5f}, Case{9500.0f, 1.0f}, Case{11000.0f, 1.0f}}) {
    c.m_engine.m_sData.fRps = k.rpm * 0.10471976f;
    c.UpdateOffTrackAndRevs();
    EXPECT_NEAR(c.EngineRpm, k.rpm, 0.5f);
    EXPECT_NEAR(c.GetEngineRpmFraction(), k.fraction, 1e-3f) << k.rpm;
    EXPECT_FLOAT_EQ(c.EngineRpmOverRev, 12000.0f);
  }
}

TEST_F(PhysicsComponentTest, ACockpitRecordSetsTheRevBand) {
  ASSERT_TRUE(MakeImage("Data/Game_Vehicles.xml", "<?xml version=\"1.0\"?>\n<GameVehicles><Vehicle key=\"VEH_TB\">"
                                                  "<Cockpit><MaxRPM>10000</MaxRPM></Cockpit></Vehicle></GameVehicles>"));
  CZL_GameFileMng* files = KIV::TSingleton<CZL_GameFileMng>::GetInstance();
  ASSERT_TRUE(files->ReadVehicles("Data\\Game_Vehicles.xml", "Vehicle"));
  CVehicleCfg config;
  config.Vehicle = CObjectId("VEH_TB");
  CZL_PhysicsComponent& c = Make(CZL_PhysicsComponent::kFlagHuman, false, &config);
  c.Reset();
  EXPECT_FLOAT_EQ(c.GetRevBandLow(), 5000.0f);
  EXPECT_FLOAT_EQ(c.GetRevBandHigh(), 8000.0f);
  c.m_engine.m_sData.fRps = 6500.0f * 0.10471976f;
  c.UpdateOffTrackAndRevs();
  EXPECT_NEAR(c.GetEngineRpmFraction(), 0.5f, 1e-3f);
  KIV::TSingleton<CZL_GameFileMng>::DestroyInstance();
}

TEST_F(PhysicsComponentTest, OffTrackStateHasHysteresisAndRemembersWhereItLeft) {
  CZL_BaseVehicle owner;
  CZL_PhysicsComponent& c = Make();
  c.SetOwner(&owner);
  CZL_SampledSpline spline;
  ASSERT_TRUE(spline.Allocate(4));
  CZL_PlayComponent& play = m_play.At(owner, spline, spline.GetSample(2));
  auto pass = [&](float first, float second) {
    play.SetTrackMargins(first, second);
    c.UpdateOffTrackAndRevs();
    return c.IsOffTrack();
  };
  EXPECT_FALSE(pass(3.0f, 0.1f));
  EXPECT_TRUE(pass(3.0f, -0.1f));
  EXPECT_EQ(c.GetOffTrackSample(), spline.GetSample(2));
  m_play.At(owner, spline, spline.GetSample(3));
  EXPECT_TRUE(pass(3.0f, 0.3f));  // back inside, but not by half a unit yet
  EXPECT_FALSE(pass(3.0f, 0.6f));
  EXPECT_EQ(c.GetOffTrackSample(), spline.GetSample(2));
}

TEST_F(PhysicsComponentTest, TerrainFrictionRampsWithTheDistanceOutsideTheTrack) {
  Tuning("PlayerData", "<TerrainFrictionMinDistanceFromTrack>2</TerrainFrictionMinDistanceFromTrack>"
                       "<TerrainFrictionMaxDistanceFromTrack>12</TerrainFrictionMaxDistanceFromTrack>");
  CZL_BaseVehicle owner;
  CZL_PhysicsComponent& c = Make();
  c.SetOwner(&owner);
  // Without a play component, or one on no sample, there is no friction change.
  c.UpdateTerrainFriction();
  EXPECT_FLOAT_EQ(c.m_fFrictionModifier, 0.0f);
  CZL_PlayComponent& play = m_play.Of(owner);
  play.SetTrackMargins(100.0f, -12.0f);
  c.UpdateTerrainFriction();
  EXPECT_FLOAT_EQ(c.m_fFrictionModifier, 0.0f);
  CZL_SampledSpline spline;
  ASSERT_TRUE(spline.Allocate(2));
  m_play.At(owner, spline, spline.GetSample(0));
  struct Case {
    float distance;
    float modifier;
  };
  for (const Case& k : {Case{5.0f, 0.0f}, Case{-2.0f, 0.0f}, Case{-7.0f, 0.5f}, Case{-12.0f, 1.0f}, Case{-40.0f, 1.0f}}) {
    play.SetTrackMargins(100.0f, k.distance);
    c.UpdateTerrainFriction();
    EXPECT_NEAR(c.m_fFrictionModifier, k.modifier, 1e-6f) << k.distance;
  }
}

TEST_F(PhysicsComponentTest, PlaceWithoutRespawnSpeedLeavesTheBikeAtRest) {
  CZL_BaseVehicle owner;
  CZL_PhysicsComponent& c = Make();
  c.SetOwner(&owner);
  CZL_SampledSpline spline;
  ASSERT_TRUE(spline.Allocate(3));
  for (int i = 0; i < 3; ++i) {
    spline.GetSample(i)->Point = {0.0f, 0.0f, 10.0f * float(i)};
    spline.GetSample(i)->EndDistance = 20.0f - 10.0f * float(i);
  }
  spline.ComputeFrames();
  // The rider started 5 units before the spline; the respawn goes 10 units beyond the start: the
  // first sample past that is sample 1.
  KIV::CGrowableArray<CZL_SampledSpline*> lines;
  lines.PushBack(&spline);
  CZL_PlayComponent& play = m_play.Of(owner);
  play.SetupSplines(lines, nullptr, 0, spline.GetSample(0)->Point, nullptr);
  lines.Free();
  play.StartPosDistanceFromEnd = 25.0f;
  c.RespawnPosition = 10.0f;
  c.m_reference.m_linearVelocity = {3.0f, 0.0f, 0.0f};
  c.RespawnSpeed = 0.0f;
  c.Place();
  EXPECT_FLOAT_EQ(c.m_reference.m_linearVelocity.x, 0.0f);
  EXPECT_FLOAT_EQ(c.m_reference.m_linearVelocity.z, 0.0f);
  EXPECT_NEAR(c.m_reference.m_position.z, 10.0f, 1e-4f);
  EXPECT_GT(c.m_reference.GetAxis(2).z, 0.99f);  // facing along the spline

  c.RespawnSpeed = 5.0f;
  c.Place();
  EXPECT_NEAR(c.m_reference.m_linearVelocity.z, 5.0f, 1e-4f);
}

TEST_F(PhysicsComponentTest, HullFromGraphicPointsIsShrunkClampedAndRaised) {
  CZL_BaseVehicle owner;
  owner.InitComponentSlots();
  CZL_PhysicsComponent& c = Make();
  Physics::VehicleProperties& entry = *c.GetCatalogEntry();
  EXPECT_EQ(c.CreateHullShapeProperties(CObjectId("CollisionShape"), {}, entry), nullptr);  // no owner
  c.SetOwner(&owner);
  EXPECT_EQ(c.CreateHullShapeProperties(CObjectId("CollisionShape"), {}, entry), nullptr);  // no graphics

  // The bike's graphics in slot 0: a composite whose "Vehicle" child has the collision-shape item, a
  // flat box (every y is 0, half extent 0, which must keep its coordinate).
  GCLib::GraphicComponentComposite composite;
  auto* bike = GCLib::CreateGraphicComponent(GCLib::GraphicComponentVehicle::kClassId, 0);
  ASSERT_NE(bike, nullptr);
  composite.AddChild(bike, KIV::Hash64("Vehicle"));
  owner.SetGraphicComponent(&composite);
  EXPECT_EQ(c.CreateHullShapeProperties(CObjectId("CollisionShape"), {}, entry), nullptr);  // no such item
  KIV::CMesh* mesh = KIV::CMeshManager::Create("Shape");
  const float low[3] = {-1.0f, 0.0f, -2.0f}, high[3] = {1.0f, 0.0f, 2.0f};
  mesh->GetBoundingBox().Set(low, high);
  KIV::CObject3d* shape = KIV::NewObject<KIV::CObject3d>("Shape");
  shape->SetMesh(mesh);
  mesh->Release();
  bike->AddObject3d(shape, "Shape");
  const GCLib::GraphicItemObjectDesc objects[] = {{"Shape", "COLLISIONSHAPE", nullptr, 0}};
  bike->CreateGraphicItem("CollisionShape", objects, 1, "COLLISIONSHAPE", GCLib::GraphicItem::kClassId);
  Physics::ConvexHullCollisionShapeProperties* hull =
      c.CreateHullShapeProperties(CObjectId("CollisionShape"), {0.0f, 0.5f, 1.0f}, entry);
  ASSERT_NE(hull, nullptr);
  ASSERT_EQ(hull->vertices.Count(), 8) << "the corners of the shape's box";
  // x: half extent 1, reduction 0.1 -> 0.9, then clamped to 0.4; z: half extent 2 -> 0.95.
  EXPECT_FLOAT_EQ(hull->vertices[0].x, -0.4f);
  EXPECT_FLOAT_EQ(hull->vertices[0].y, -0.5f);
  EXPECT_FLOAT_EQ(hull->vertices[0].z, -1.9f - 1.0f);
  EXPECT_FLOAT_EQ(hull->vertices[7].x, 0.4f);
  EXPECT_FLOAT_EQ(hull->vertices[7].z, 1.9f - 1.0f);
  for (const KIV::GVector3& v : hull->vertices) EXPECT_TRUE(std::isfinite(v.y));
  MemDelete(hull);
  shape->Release();
  owner.SetGraphicComponent(nullptr);
}

// The wheels' ground under a point beyond where every walk from them is lost (on a centroid 1 m
// lower): searched afresh, it is the ground under the point.
TEST_F(PhysicsComponentTest, DropToGroundPastWhereTheWalkIsLostFindsTheGroundUnderThePoint) {
  terraintest::ResetCatalogue();
  {
    CZL_AdjMap map;
    ASSERT_TRUE(terraintest::LoadMesh(map, terraintest::StepWithLosingLinks()));
    CZL_PhysicsComponent c(CObjectId("TB"), false);
    Tuned(c);
    ASSERT_GT(c.GetNumWheels(), 0u);
    c.SetTerrain(&map);  // the wheels' followers stand where the map makes them, on its first triangle
    c.SetGroundOffset(0.5f);
    KIV::GVector3 point{16.0f, 5.0f, 10.0f};
    ASSERT_TRUE(c.DropToGround(point));
    EXPECT_FLOAT_EQ(point.y, 1.5f);
    for (KIV::uint32 i = 0; i < c.GetNumWheels(); ++i) {
      const CollisionLib::TerrainFollower* follower = c.GetWheel(i)->GetTerrainFollower();
      ASSERT_NE(follower, nullptr);
      EXPECT_FLOAT_EQ(follower->GetPosition().x, 16.0f) << "wheel " << i;
      EXPECT_FLOAT_EQ(follower->GetPosition().y, 1.0f) << "wheel " << i;
    }
  }
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
}

// A track's gate posts beyond a hole in the map from its first triangle, where the walk to them
// starts (the samples name no triangle): each post stands on the ground under it, not where the
// walk stopped at the hole's edge, and on the ground's slope; past the map's far edge, where there
// is no ground, it keeps its border point's height and stands upright.
TEST(TrackBordersTest, ThePostsStandOnTheGroundUnderThemBeyondAHoleFromTheFirstTriangle) {
  terraintest::ResetCatalogue();
  {
    // Flat at 0 up to x = 5, a hole from 5 to 7, then a slope rising 0.1 a metre, up to x = 20.
    auto height = [](float x, float) { return x < 6.0f ? 0.0f : 1.0f + 0.1f * x; };
    CZL_AdjMap map;
    ASSERT_TRUE(terraintest::LoadMesh(
        map, terraintest::GridMesh(20, 10, 1.0f, height, {}, 0, [](int x, int) { return x < 5 || x >= 7; })));
    CZL_SampledSpline spline;
    ASSERT_TRUE(spline.Allocate(3));
    for (int i = 0; i < 3; ++i) {
      CZL_SplineInfo& sample = *spline.GetSample(i);
      sample.Point = {12.0f, 2.0f, 3.0f + 2.0f * float(i)};
      sample.LeftDistance = sample.RightDistance = 2.0f;
      sample.EndDistance = 4.0f - 2.0f * float(i);
    }
    spline.ComputeFrames();
    struct Case {
      float leftMargin, rightMargin;
    };
    // The border points lie at x = 14 (left) and 10 (right); the margins move them out: both onto the
    // slope, the right one back across the hole onto the flat, the left one off the map.
    for (const Case& k : {Case{0.5f, 0.5f}, Case{0.5f, 9.0f}, Case{10.0f, 0.5f}}) {
      KIV::GMatrix left, right;
      ComputeTrackBordersOnTerrain(spline, *spline.GetSample(1), k.leftMargin, k.rightMargin, &map, left, right);
      for (const KIV::GMatrix* frame : {&left, &right}) {
        const float x = frame->m[3][0];
        const bool slope = x >= 7.0f && x <= 20.0f;
        const bool flat = x >= 0.0f && x <= 5.0f;
        const std::string where = "margins " + std::to_string(k.leftMargin) + " " + std::to_string(k.rightMargin) +
                                  ", post at x " + std::to_string(x);
        EXPECT_NEAR(frame->m[3][1], slope || flat ? height(x, 0.0f) : 2.0f, 1e-4f) << where;
        // The y axis is the ground's normal, upright off the map.
        EXPECT_NEAR(frame->m[1][0], slope ? -0.1f / std::sqrt(1.01f) : 0.0f, 1e-4f) << where;
        EXPECT_NEAR(frame->m[1][1], slope ? 1.0f / std::sqrt(1.01f) : 1.0f, 1e-4f) << where;
      }
      EXPECT_NEAR(std::fabs(left.m[3][0] - right.m[3][0]), 4.0f + k.leftMargin + k.rightMargin, 1e-4f);
    }
  }
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
}

// Three vehicles of a race on a closed spline of 10 samples.
class RespawnTest : public PhysicsComponentTest {
 protected:
  void SetUp() override {
    PhysicsComponentTest::SetUp();
    ASSERT_TRUE(m_spline.Allocate(10));
    for (int i = 0; i < 10; ++i) {
      const float a = float(i) * 0.6283185f;
      m_spline.GetSample(i)->Point = {50.0f * std::sin(a), 0.0f, 50.0f * std::cos(a)};
      m_spline.GetSample(i)->LeftDistance = 4.0f;
      m_spline.GetSample(i)->RightDistance = 6.0f;
    }
    m_spline.Closed = true;
    m_spline.ComputeFrames();
    m_manager = std::make_unique<CZL_BaseVehicleManager>();
    m_manager->ResizeVehicles(3);
    for (int i = 0; i < 3; ++i) {
      CZL_BaseVehicle* vehicle = m_manager->GetItem(i);
      CZL_PhysicsComponent& c = Tuned(*MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false));
      c.Index = i;
      c.SetOwner(vehicle);
      vehicle->SetPhysicsComponent(&c);
    }
  }
  void TearDown() override {
    m_manager.reset();
    PhysicsComponentTest::TearDown();
  }
  CZL_PhysicsComponent& Vehicle(int i) { return *Owner(i)->GetPhysicsComponent(); }
  CZL_BaseVehicle* Owner(int i) { return m_manager->GetItem(i); }
  const CZL_SplineInfo* Sample(int i) { return m_spline.GetSample(i); }
  // Vehicle i's play component follows the race's spline at sample n.
  CZL_PlayComponent& Following(int i, int n) { return m_play.At(*Owner(i), m_spline, Sample(n)); }

  // A world where nothing ever fits.
  class BlockingWorld : public Physics::World {
   public:
    BlockingWorld() : Physics::World(nullptr, nullptr, 0) {}
    bool IsPlacementBlocked(Physics::Object&, const KIV::GVector3&, float, const KIV::GVector3&, const KIV::GVector3&,
                            const KIV::GVector3&) override {
      ++probes;
      return true;
    }
    int probes = 0;
  };

  CZL_SampledSpline m_spline;
  std::unique_ptr<CZL_BaseVehicleManager> m_manager;
  BlockingWorld m_world;  // outlives the vehicles, which leave it when they go
};

TEST_F(RespawnTest, ASlowVehicleOnTheSampleMovesTheRespawnBackAndTheScanRestarts) {
  // Vehicle 2 respawns at sample 5, where vehicle 1 stands slowly; sample 3 holds vehicle 0.
  Following(0, 3);
  Following(1, 5);
  Following(2, 8);
  Vehicle(0).m_fSpeed = 1.0f;
  Vehicle(1).m_fSpeed = 2.0f;
  Vehicle(2).RespawnAtSample(true, 0, Sample(5), &m_spline);
  const KIV::GVector3& p = Vehicle(2).m_reference.m_position;
  EXPECT_NEAR(p.x, Sample(1)->Point.x, 1e-3f);
  EXPECT_NEAR(p.z, Sample(1)->Point.z, 1e-3f);
  // Facing along the spline, the post-respawn protection running.
  const KIV::GVector3 along = m_spline.GetSample(2)->Point - Sample(1)->Point;
  const float length = std::sqrt(along.x * along.x + along.z * along.z);
  EXPECT_GT((Vehicle(2).m_reference.GetAxis(2).x * along.x + Vehicle(2).m_reference.GetAxis(2).z * along.z) / length,
            0.99f);
  EXPECT_EQ(Vehicle(2).GetPostRespawnSteps(), int(6.0f / (1.0f / 60.0f)));  // six seconds of steps

  // A fast vehicle does not block.
  Vehicle(1).m_fSpeed = 20.0f;
  Vehicle(2).RespawnAtSample(true, 0, Sample(5), &m_spline);
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.x, Sample(5)->Point.x, 1e-3f);
}

// A rider put back a moment earlier stands on the sample's point though his follower has not yet
// reached it: the next one is not dropped on top of him.
TEST_F(RespawnTest, ASlowVehicleStandingOnTheSamplesPointBeforeItsFollowerReachesItAlsoMovesTheRespawnBack) {
  Following(0, 0);
  Following(1, 4);
  Following(2, 8);
  Vehicle(1).m_fSpeed = 0.5f;
  Vehicle(1).m_reference.m_position = Sample(5)->Point + KIV::GVector3{1.0f, 0.0f, 1.0f};
  Vehicle(2).RespawnAtSample(true, 0, Sample(5), &m_spline);
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.x, Sample(3)->Point.x, 1e-3f);
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.z, Sample(3)->Point.z, 1e-3f);
  // Three metres off the point he is clear of it.
  Vehicle(1).m_reference.m_position = Sample(5)->Point + KIV::GVector3{3.0f, 0.0f, 0.0f};
  Vehicle(2).RespawnAtSample(true, 0, Sample(5), &m_spline);
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.x, Sample(5)->Point.x, 1e-3f);
  // Put back beside the line, a metre inside the wider border, the place is judged there.
  const KIV::GVector3 beside = Sample(5)->Point + Sample(5)->Side * -5.0f;
  Vehicle(1).m_reference.m_position = beside;
  Vehicle(2).RespawnAtSample(false, 0, Sample(5), &m_spline);
  const KIV::GVector3 back = Sample(3)->Point + Sample(3)->Side * -5.0f;
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.x, back.x, 1e-3f);
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.z, back.z, 1e-3f);
}

// A bike put back standing on a jump's face cannot climb it: it goes back to where a run-up before
// the face begins, whether it was on the face or just before it.
TEST_F(RespawnTest, APutBackOnOrJustBeforeAFaceGoesBackARunUpBeforeIt) {
  // An open straight line, a sample a metre, rising 0.3 m a metre from sample 12 to 16.
  CZL_SampledSpline line;
  ASSERT_TRUE(line.Allocate(20));
  for (int i = 0; i < 20; ++i) {
    const float rise = 0.3f * float(std::clamp(i, 12, 16) - 12);
    line.GetSample(i)->Point = {100.0f, rise, float(i)};
    line.GetSample(i)->LeftDistance = line.GetSample(i)->RightDistance = 5.0f;
  }
  line.ComputeFrames();
  struct Case {
    int from;
    int to;
  };
  const Case cases[] = {
      {14, 7},  // on the face
      {12, 7},  // at its foot
      {9, 7},   // three metres before it
      {5, 5},   // seven metres before it: room enough
      {17, 17}, // on the top
      {19, 19}, // the line's end
  };
  for (const Case& k : cases) {
    Vehicle(2).RespawnAtSample(true, 0, line.GetSample(k.from), &line);
    EXPECT_NEAR(Vehicle(2).m_reference.m_position.z, line.GetSample(k.to)->Point.z, 1e-3f) << "from " << k.from;
  }
}

TEST_F(RespawnTest, OnAClosedSplineWhereNothingFitsTheSearchEnds) {
  CZL_PhysicsComponent& c = Vehicle(2);
  c.SetWorld(&m_world, nullptr);
  c.m_physicsObject = MemNew<Physics::Object>();
  c.RespawnAtSample(true, 0, Sample(5), &m_spline);
  // The chosen sample and one try per sample of the spline beyond it: 1, 3, 6, 10, ... samples on.
  EXPECT_EQ(m_world.probes, m_spline.SampleCount + 1);
  // The last probed place: 5 + (0 + 1 + ... + 10) = 60 samples on, sample 0 of the 10.
  EXPECT_NEAR(c.m_reference.m_position.x, Sample(0)->Point.x, 1e-3f);
  EXPECT_NEAR(c.m_reference.m_position.z, Sample(0)->Point.z, 1e-3f);
}

TEST_F(RespawnTest, FarOutsideTheTrackTheRespawnUsesTheSampleWhereTheVehicleLeft) {
  Following(2, 7).SetTrackMargins(-1.0f, 0.0f);
  Vehicle(2).UpdateOffTrackAndRevs();  // leaves the track at sample 7
  ASSERT_TRUE(Vehicle(2).IsOffTrack());
  CZL_PlayComponent& play = Following(2, 9);
  play.SetTrackMargins(-31.0f, 0.0f);
  Vehicle(2).RespawnAtSample(true, 0, nullptr, nullptr);
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.x, Sample(7)->Point.x, 1e-3f);
  // 30 units outside or less: the current sample.
  play.SetTrackMargins(-29.0f, 0.0f);
  Vehicle(2).RespawnAtSample(true, 0, nullptr, nullptr);
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.x, Sample(9)->Point.x, 1e-3f);
  // Off the centre line: one unit inside the border of the wider side (right, 6 units).
  Vehicle(2).RespawnAtSample(false, 0, nullptr, nullptr);
  const KIV::GVector3 expected = Sample(9)->Point - Sample(9)->Side * 5.0f;
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.x, expected.x, 1e-3f);
  EXPECT_NEAR(Vehicle(2).m_reference.m_position.z, expected.z, 1e-3f);
}

TEST_F(RespawnTest, RespawnOnSplineGoesToThePlaySampleAndAnswersWithTheRelocation) {
  CZL_PlayComponent& play = Following(2, 4);
  CZL_PhysicsComponent& c = Vehicle(2);
  c.m_cosDriftAngle = 0.25f;
  // Null sample and spline: the play component's own, two samples further.
  EXPECT_TRUE(c.RespawnVehicleOnSpline(true, 2, nullptr, nullptr));
  EXPECT_NEAR(c.m_reference.m_position.x, Sample(6)->Point.x, 1e-3f);
  EXPECT_NEAR(c.m_reference.m_position.z, Sample(6)->Point.z, 1e-3f);
  EXPECT_EQ(play.GetFollower().GetCurrentSample(), Sample(6)) << "the play component follows the vehicle there";
  // At rest after the respawn: no drift.
  EXPECT_LE(c.m_fSpeed, 1.0f);
  EXPECT_FLOAT_EQ(c.m_cosDriftAngle, 1.0f);
  // A play component without a spline to follow, and none at all, answer false.
  CZL_PlayComponent lost;
  Owner(2)->m_poPlayComponent = &lost;
  EXPECT_FALSE(c.RespawnVehicleOnSpline(true, 0, Sample(3), &m_spline));
  EXPECT_NEAR(c.m_reference.m_position.x, Sample(3)->Point.x, 1e-3f);
  Owner(2)->m_poPlayComponent = nullptr;
  EXPECT_FALSE(c.RespawnVehicleOnSpline(true, 0, Sample(3), &m_spline));
  EXPECT_EQ(play.GetFollower().GetCurrentSample(), Sample(6)) << "a vehicle's former component stays";
}

}  // namespace physicscomponent_tests

namespace physicscomponent_tests {

// A rider put back from well off the track stands on the line at once for the play component: the
// riders and rules that read his lateral offset and margins before the next step's tracking find
// him where he stands, not where he left the track.
TEST_F(RespawnTest, APutBackRiderHasTheOffsetAndMarginsOfHisNewPlaceAtOnce) {
  CZL_PlayComponent& play = Following(2, 4);
  CZL_PhysicsComponent& c = Vehicle(2);
  // Eight units beyond the left border (4 units from the line) when he was taken off the track.
  play.SideDistanceFromSpline = 12.0f;
  play.SetTrackMargins(18.0f, -8.0f);
  struct Case {
    const char* what;
    bool onLine;
    float offset, right, left;  // offset along the side vector (positive: left)
  };
  for (const Case& k : {Case{"on the line", true, 0.0f, 6.0f, 4.0f},
                        Case{"beside it, one unit inside the wider border", false, -5.0f, 1.0f, 9.0f}}) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(c.RespawnVehicleOnSpline(k.onLine, 0, Sample(6), &m_spline));
    ASSERT_EQ(play.GetFollower().GetCurrentSample(), Sample(6));
    EXPECT_NEAR(play.SideDistanceFromSpline, k.offset, 1e-3f);
    EXPECT_NEAR(play.GetRightMargin(), k.right, 1e-3f);
    EXPECT_NEAR(play.GetLeftMargin(), k.left, 1e-3f);
    EXPECT_FALSE(play.IsOutsideTrackEdges(0.0f)) << "on the track";
    play.SideDistanceFromSpline = 12.0f;
    play.SetTrackMargins(18.0f, -8.0f);
  }
}

TEST_F(PhysicsComponentTest, LowSpeedHoldCancelsYawSpinAndSideSlip) {
  CZL_PhysicsComponent& c = Make();
  ASSERT_EQ(c.GetNumWheels(), 2u);
  c.PlaceAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, -1);  // body axes = world axes
  for (KIV::uint32 i = 0; i < 2; ++i) {
    c.GetWheel(i)->m_bOnGround = true;
    c.GetWheel(i)->m_sData.fRotSpeed = 0.05f;
    c.GetWheel(i)->m_sContact.m_normal = {0.0f, 1.0f, 0.0f};
  }
  const float dt = 0.01f;
  CIReference& body = c.m_reference;
  const float mass = body.m_mass;
  auto hold = [&](const KIV::GVector3& v, float brake) {
    body.m_linearVelocity = v;
    body.m_angularVelocity = {0.0f, 0.2f, 0.0f};
    body.m_force = {1.0f, 2.0f, 3.0f};
    body.m_torque = {4.0f, 5.0f, 6.0f};
    c.m_fSpeed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    c.m_fFrontBrake = brake;
    c.ApplyLowSpeedHold(dt);
  };
  // Not braked: only the sideways slide is taken out, and the yaw spin (two wheels: half of it).
  hold({0.3f, 0.0f, 0.2f}, 0.0f);
  EXPECT_NEAR(body.m_force.x, 1.0f - mass / dt * 0.3f, 1e-2f);
  EXPECT_FLOAT_EQ(body.m_force.z, 3.0f);
  EXPECT_FLOAT_EQ(body.m_torque.x, 4.0f);
  const float inertiaY = 1.0f / body.m_inverseInertia.y;
  EXPECT_NEAR(body.m_torque.y, -0.5f / dt * inertiaY * mass * 0.2f, std::fabs(body.m_torque.y) * 1e-4f);
  // Braked in neutral: every slide along the ground goes.
  hold({0.3f, 0.0f, 0.2f}, 0.9f);
  EXPECT_NEAR(body.m_force.z, 3.0f - mass / dt * 0.2f, 1e-2f);
  EXPECT_FLOAT_EQ(body.m_force.y, 2.0f);
  // Too fast, or a wheel turning: no hold.
  hold({0.6f, 0.0f, 0.0f}, 0.0f);
  EXPECT_FLOAT_EQ(body.m_force.x, 1.0f);
  c.GetWheel(1)->m_sData.fRotSpeed = 0.2f;
  hold({0.3f, 0.0f, 0.0f}, 0.0f);
  EXPECT_FLOAT_EQ(body.m_torque.y, 5.0f);
}

class ImpactRecorder : public VehicleServices::IComponentAccess, public Physics::VehicleCollisionsObserver {
 public:
  void StartComponent(CZL_BaseVehicle&, GameObjectComponent&) override {}
  void UpdateComponent(CZL_BaseVehicle&, GameObjectComponent&, float) override {}
  void ResetComponent(CZL_BaseVehicle&, GameObjectComponent&) override {}
  void OnRespawnImpact(CZL_BaseVehicle&, GameObjectComponent& damage) override { impacted = &damage; }
  void OnCollision(const Physics::CollisionInfo& collision) override {
    ++collisions;
    last = collision;
  }
  GameObjectComponent* impacted = nullptr;
  int collisions = 0;
  Physics::CollisionInfo last;
};

TEST_F(PhysicsComponentTest, AnArmedRespawnPushHitsTheLeadingHullPointOnce) {
  ImpactRecorder recorder;
  VehicleServices::SetComponentAccess(&recorder);
  CZL_BaseVehicle owner;
  CZL_PhysicsComponent& c = Make();
  c.SetOwner(&owner);
  c.m_physicsObject = MemNew<Physics::Object>();
  SubscriberHelper<Physics::VehicleCollisionsObserver> subscription(&recorder);
  subscription.Subscribe(&c.m_physicsObject->GetObserverPublisher());
  GameObjectComponent damage;
  c.PlaceAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, -1);
  c.ArmRespawnPush(&damage, 2.0f);
  c.m_reference.m_linearVelocity = {0.0f, 0.0f, 5.0f};
  c.m_fSpeed = 5.0f;
  c.RespawnVehicleOnSpline(true, 0, nullptr, nullptr);
  EXPECT_EQ(recorder.impacted, &damage);
  ASSERT_EQ(recorder.collisions, 1);
  EXPECT_FLOAT_EQ(recorder.last.contactPoint.z, 0.9f);  // the hull's front point
  EXPECT_FLOAT_EQ(recorder.last.contactNormal.z, -1.0f);
  EXPECT_FLOAT_EQ(recorder.last.contactVelocity.z, -5.0f);
  EXPECT_FLOAT_EQ(recorder.last.impulse, 5.0f * c.m_reference.m_mass * 2.0f);
  EXPECT_EQ(recorder.last.collisionFlags, 64u);
  EXPECT_EQ(recorder.last.otherObject, nullptr);
  // The push is spent: the next respawn hits nothing.
  c.m_reference.m_linearVelocity = {0.0f, 0.0f, 5.0f};
  c.RespawnVehicleOnSpline(true, 0, nullptr, nullptr);
  EXPECT_EQ(recorder.collisions, 1);
  VehicleServices::SetComponentAccess(nullptr);
}

TEST_F(PhysicsComponentTest, YawMatrixFollowsTheHeading) {
  CZL_PhysicsComponent& c = Make();
  struct Case {
    KIV::GVector3 direction;
    float yaw;  // atan2(x, z) of the heading
  };
  for (const Case& k : {Case{{0.0f, 0.0f, 1.0f}, 0.0f}, Case{{1.0f, 0.0f, 0.0f}, 1.5707964f},
                        Case{{-1.0f, 0.5f, -1.0f}, -2.3561945f}, Case{{0.3f, -0.2f, -1.0f}, 2.8501358f}}) {
    c.PlaceAt({5.0f, 1.0f, -3.0f}, k.direction, -1);
    EXPECT_NEAR(c.m_reference.m_position.x, 5.0f, 1e-6f);
    EXPECT_FLOAT_EQ(c.m_reference.m_linearVelocity.x + c.m_reference.m_angularVelocity.y, 0.0f);
    KIV::GMatrix yaw;
    c.GetYawMatrix(yaw);
    // Row 2 of the yaw matrix is the horizontal heading: (sin yaw, 0, cos yaw).
    EXPECT_NEAR(yaw.m[2][0], std::sin(k.yaw), 1e-4f) << k.yaw;
    EXPECT_NEAR(yaw.m[2][2], std::cos(k.yaw), 1e-4f) << k.yaw;
    EXPECT_FLOAT_EQ(yaw.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(yaw.m[3][0] + yaw.m[3][1] + yaw.m[3][2], 0.0f);
    const KIV::GVector3& z = c.m_reference.GetAxis(2);
    const float h = std::sqrt(k.direction.x * k.direction.x + k.direction.z * k.direction.z);
    EXPECT_NEAR(z.x * k.direction.x + z.z * k.direction.z, h * std::sqrt(z.x * z.x + z.z * z.z), 1e-4f);
  }
}

TEST_F(PhysicsComponentTest, ContactFeedbackFadesBelowWalkingPace) {
  CZL_PhysicsComponent& c = Make();
  ASSERT_GE(c.GetNumSteeringWheels(), 1);
  Physics::Wheel& front = *c.GetSteeringWheel(0);
  front.m_vSide = {1.0f, 0.0f, 0.0f};
  front.m_vForce = {200.0f, 50.0f, 10.0f};
  c.m_fSpeed = 3.0f;
  EXPECT_FLOAT_EQ(c.GetContactFeedbackSum(), 200.0f);
  c.m_fSpeed = 0.5f;
  EXPECT_FLOAT_EQ(c.GetContactFeedbackSum(), 200.0f * std::pow(0.5f, 8.0f));
}

}  // namespace physicscomponent_tests

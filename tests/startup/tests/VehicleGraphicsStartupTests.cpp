// The bikes' graphics in the sample race of 22 riders: each bike's composite (the MX250's vehicle
// component and the rider's) is built from the shipped models and documents into slot 0, the race's
// graphic manager registers them and its bike input filler feeds them; after every synchronisation
// the chassis is drawn where the physics body is, a hidden bike is drawn hidden, the "Race" and
// "Pause" behaviours switch with the pause, and the damage zones are sized on the bike; the tyres turn
// with the physics wheels, the handlebar follows the steering and the rims blur at speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BlurredWheel.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/tests/support/ShippedComponents.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/config/GraphicConfig.h"
#include "gclib/modules/BikeInputFiller.h"
#include "gclib/modules/LodSelectionModule.h"
#include "gclib/modules/RiderInputFiller.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Archive.h"
#include "kiv/render/Camera.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "physics/pilot/Rider.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/Object.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace vehicle_graphics {

using namespace ai_race;

constexpr int kFrames = 600;
constexpr int kHideFrame = 240, kShowFrame = 300;
constexpr int kPauseFrame = 420, kResumeFrame = 450;
constexpr int kHiddenBike = 5;

using gclibtest::BuildPart;

// The body matrix a player should see: the body's rotation rows, its position less the rotated
// centre of mass.
KIV::GMatrix BodyMatrix(const CZL_PhysicsComponent& bike) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const KIV::GMatrix& pose = bike.m_reference.m_pose;
  const KIV::GVector3& c = bike.m_vCM;
  const float p[3] = {bike.m_reference.m_position.x, bike.m_reference.m_position.y, bike.m_reference.m_position.z};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) m.m[r][k] = pose.m[r][k];
  }
  for (int k = 0; k < 3; ++k) m.m[3][k] = p[k] - (c.x * pose.m[0][k] + c.y * pose.m[1][k] + c.z * pose.m[2][k]);
  return m;
}

// What a bike's wheels showed the player at the presentation: the physics wheels' angles and spin
// speeds and the fork's steering rotation.
struct WheelState {
  float angle[2] = {0, 0};
  float speed[2] = {0, 0};
  float steering[3][3] = {};
};

WheelState ReadWheels(const CZL_PhysicsComponent& bike) {
  WheelState state;
  for (int j = 0; j < 2; ++j) {
    const Physics::Wheel* wheel = bike.GetWheel(KIV::uint32(j));
    state.angle[j] = wheel->m_sData.fAngle;
    state.speed[j] = wheel->m_sData.fRotSpeed;
  }
  const Physics::Suspension* fork = bike.GetSuspension(0);
  for (int r = 0; r < 3; ++r) {
    state.steering[r][0] = fork->m_localRotation[r].x;
    state.steering[r][1] = fork->m_localRotation[r].y;
    state.steering[r][2] = fork->m_localRotation[r].z;
  }
  return state;
}

class VehicleGraphicsTest : public AIRaceFixture {
 protected:
  void SetUp() override {
    AIRaceFixture::SetUp();
    // The wheel materials reach the engine at the synchronisation point, as the program's does.
    materialsAttached = GCLib::MaterialSynchronizerController::GetInstance()->Attach(&threads);
  }
  void TearDown() override {
    if (materialsAttached) {
      GCLib::MaterialSynchronizerController::DestroyInstance();
      threads.RunSyncPoint();
    }
    composites.clear();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    if (world != nullptr) world->Release();
    GCLib::ModelNamesConfig::ClearCache();
    GCLib::BehaviourConfig::ClearCache();
    AIRaceFixture::TearDown();
  }

  // What the resource loading will do once it links vehicle graphics, and the race construction's
  // graphic steps: the world with its camera, every bike's composite into slot 0, the vehicles
  // registered with their wheels bound.
  void SetUpGraphics(CRace&, CZL_BaseVehicleManager& vehicles) {
    CZL_GraphicsManager* graphics = vehicles.GetGraphicsManager();
    ASSERT_NE(graphics, nullptr);
    world = static_cast<CGameWorld*>(CGameWorld::Create());
    KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
    // High over the track looking down: the whole field stays in view, so every bike is drawn (the
    // level-of-detail module gives bikes out of view no level and their behaviours skip them).
    camera->SetProjPerspectiveDeg(90.0f, 1.0f, 1.0f, 2000.0f);
    const float eye[3] = {40.0f, 500.0f, 0.0f}, target[3] = {40.0f, 0.0f, 0.0f}, up[3] = {0.0f, 0.0f, 1.0f};
    camera->LookAt(eye, target, up);
    world->AddCamera(camera);
    camera->Release();
    graphics->SetWorld(world);
    for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
      CZL_BaseVehicle& vehicle = *vehicles.GetItem(i);
      auto composite = std::make_unique<GCLib::GraphicComponentComposite>(vehicle.GetParticipantObjId().ToUInt64());
      GCLib::GraphicComponentInterface* bike =
          BuildPart("Data/Graphic/Bikes/MX250/MX250.bin", "Data/Graphic/Bikes/MX250/MX250_GraphicConfig.xml",
                    "Data/Graphic/Bikes/MX250/MX250_BehaviourConfig.xml");
      GCLib::GraphicComponentInterface* rider =
          BuildPart("Data/Graphic/Riders/MXRider/MXRider.bin", "Data/Graphic/Riders/MXRider/MXRider_GraphicConfig.xml",
                    "Data/Graphic/Riders/MXRider/MXRider_BehaviourConfig.xml");
      ASSERT_NE(bike, nullptr) << i;
      ASSERT_NE(rider, nullptr) << i;
      composite->AddChild(bike, KIV::Hash64("Vehicle"));
      composite->AddChild(rider, KIV::Hash64("Driver"));
      composite->SetCustomFlag(vehicle.IsLocalHuman());  // as the race's loading links them
      vehicle.SetGraphicComponent(composite.get());
      composites.push_back(std::move(composite));
    }
    graphics->AddAllVehicles();
    graphics->SetupWheelItems();
    graphics->HookBehaviours();
  }

  static GCLib::GraphicComponentVehicle* Bike(CZL_BaseVehicle& vehicle) {
    GCLib::GraphicComponentInterface* slot0 = vehicle.GetComponentSlot0();
    return slot0 != nullptr ? dynamic_cast<GCLib::GraphicComponentVehicle*>(slot0->FindChildByRole(KIV::Hash64("Vehicle"))) : nullptr;
  }

  CGameWorld* world = nullptr;
  std::vector<std::unique_ptr<GCLib::GraphicComponentComposite>> composites;
  KIV::CThreadManager threads;
  bool materialsAttached = false;
};

bool Hidden(const KIV::CObject3d* object) { return (object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0; }

float Fade(const KIV::CObject3d* object) {
  const KIV::Material* material = object->GetMesh()->GetMaterialAt(0);
  float v[4] = {-1, -1, -1, -1};
  material->GetParamByIndex(material->GetParamIndex(GCLib::BlurredWheel::kFadeSemantic), v, sizeof v);
  return v[0];
}

TEST_F(VehicleGraphicsTest, EveryBikeIsDrawnWhereItsBodyIsHiddenWhenHiddenAndPausedWithTheRace) {
  if (IsSkipped()) return;
  std::vector<KIV::GMatrix> presented(kRiders);
  int checkedFrames = 0, movedBikes = 0, sizedZones = 0;
  std::vector<KIV::GVector3> start(kRiders);
  std::vector<WheelState> wheels(kRiders);
  int checkedWheels = 0, sharpSeen = 0, blurredSeen = 0, steeredSeen = 0;
  const KIV::uint64 kTyre = KIV::Hash64("TYRE"), kHandle = KIV::Hash64("HANDLE");
  const KIV::uint64 kSharp = KIV::Hash64("SHARP"), kBlurred = KIV::Hash64("BLURRED");
  // 20 and 40 km/h of the blur range as spin speeds of the 0.342 m reference wheel.
  const float blurStart = 20.0f / 3.6f / 0.342f, blurEnd = 40.0f / 3.6f / 0.342f;
  const auto frame = [&](int f, CRace& race, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    // The engine's synchronisation point after the game frame.
    threads.RunSyncPoint();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->ApplyHiddenView(0);
    CZL_GraphicsManager& graphics = *vehicles.GetGraphicsManager();
    if (f == 0) {
      EXPECT_EQ(graphics.GetVehicles().Count(), kRiders);
      auto* filler = static_cast<GraphicModule::BikeInputFiller*>(graphics.FindByClassId(GraphicModule::ClassIds::kBikeInputFiller));
      EXPECT_NE(filler, nullptr) << "Data/GraphicManager.xml names the bike input filler";
      if (filler != nullptr) {
        EXPECT_EQ(filler->GetEntryCount(), kRiders);
      }
    }
    const bool paused = race.IsPaused();
    for (int i = 0; i < kRiders; ++i) {
      CZL_BaseVehicle& vehicle = *vehicles.GetItem(i);
      GCLib::GraphicComponentVehicle* bike = Bike(vehicle);
      if (bike == nullptr) {
        ADD_FAILURE() << "bike " << i << " has no vehicle graphics";
        return false;
      }
      KIV::CObject3d* chassis = bike->FindObject3d(KIV::Hash64("Chassis"));
      if (chassis == nullptr) {
        ADD_FAILURE() << "bike " << i << " has no chassis";
        return false;
      }
      if (f == 0) {
        EXPECT_EQ(bike->GetWheelRecordCount(), 2) << i;
        EXPECT_NE(bike->FindBehaviour(KIV::Hash64("Wheels")), nullptr) << i;
        EXPECT_NE(bike->FindBehaviour(KIV::Hash64("WheelBlur")), nullptr) << i;
        EXPECT_EQ(bike->FindGraphicItem(KIV::Hash64("FrontWheel"))->GetClassId(), GCLib::BlurredWheel::kClassId) << i;
        EXPECT_NE(bike->GetMainObject3d(), nullptr) << "the collision shape, " << i;
        const float* m = chassis->GetLocalMatrix();
        start[size_t(i)] = {m[12], m[13], m[14]};
      }
      // The chassis shows the body as the filler read it at this frame's start (the physics steps
      // after the presentation).
      if (f > 0 && !paused) {
        const float* m = chassis->GetLocalMatrix();
        const KIV::GMatrix& want = presented[size_t(i)];
        for (int k = 0; k < 16; ++k) {
          if (std::fabs(m[k] - want.m[k / 4][k % 4]) > 1e-5f) {
            ADD_FAILURE() << "frame " << f << " bike " << i << " element " << k << ": " << m[k] << " vs " << want.m[k / 4][k % 4];
            return false;
          }
        }
      }
      const bool hidden = (chassis->GetFlags() & KIV::CObject3d::kFlagHidden) != 0;
      const bool shouldHide = i == kHiddenBike && f > kHideFrame && f <= kShowFrame;
      if (hidden != shouldHide && f > 0) {
        ADD_FAILURE() << "frame " << f << " bike " << i << (hidden ? " drawn hidden" : " drawn");
        return false;
      }
      // The wheels as the filler read them at this frame's start.
      if (f > 0 && !paused) {
        const WheelState& was = wheels[size_t(i)];
        for (int j = 0; j < bike->GetWheelRecordCount(); ++j) {
          const GCLib::GraphicItem* item = bike->GetWheelRecord(j)->item;
          const int w = bike->GetWheelRecord(j)->wheel;
          const float* t = item->FindObject3dById(kTyre)->GetLocalMatrix();
          if (std::fabs(t[5] - std::cos(was.angle[w])) > 1e-4f || std::fabs(t[6] - std::sin(was.angle[w])) > 1e-4f) {
            ADD_FAILURE() << "frame " << f << " bike " << i << " wheel " << w << ": tyre at " << std::atan2(t[6], t[5])
                          << ", physics wheel at " << was.angle[w];
            return false;
          }
          ++checkedWheels;
          if (const KIV::CObject3d* bars = item->FindObject3dById(kHandle)) {
            const float* h = bars->GetLocalMatrix();
            for (int r = 0; r < 3; ++r) {
              for (int k = 0; k < 3; ++k) {
                if (std::fabs(h[4 * r + k] - was.steering[r][k]) > 1e-5f) {
                  ADD_FAILURE() << "frame " << f << " bike " << i << ": handlebar row " << r << " off the steering: " << h[4 * r] << " " << h[4 * r + 1] << " " << h[4 * r + 2] << " vs " << was.steering[r][0] << " " << was.steering[r][1] << " " << was.steering[r][2];
                  return false;
                }
              }
            }
            if (std::fabs(h[2]) > 1e-3f) ++steeredSeen;
          }
          // Sharp below 20 km/h of wheel speed, blurred above 40; only a bike drawn in full blurs
          // (the player's: the level-of-detail slots give the others level 1 at best).
          KIV::CGrowableArray<KIV::CObject3d*> sharp, blurred;
          item->CollectEntriesWithId(sharp, kSharp);
          item->CollectEntriesWithId(blurred, kBlurred);
          const float speed = was.speed[w];
          const bool full = vehicle.IsLocalHuman();
          const bool shouldBlur = full && speed > blurEnd + 0.01f, shouldBeSharp = !full || speed < blurStart - 0.01f;
          // A hidden bike hides both (checked with the chassis above).
          const bool bikeHidden = i == kHiddenBike && f > kHideFrame && f <= kShowFrame + 1;
          if ((shouldBlur || shouldBeSharp) && !bikeHidden && !sharp.IsEmpty() && !blurred.IsEmpty()) {
            if (Hidden(sharp[0]) != shouldBlur || Hidden(blurred[0]) != shouldBeSharp) {
              ADD_FAILURE() << "frame " << f << " bike " << i << " wheel " << w << " at " << speed << " rad/s: rim "
                            << (Hidden(sharp[0]) ? "hidden" : "shown") << ", disc " << (Hidden(blurred[0]) ? "hidden" : "shown");
              return false;
            }
            // The rim material is the bike's for both wheels: read it when both agree.
            const float other = was.speed[1 - w];
            const bool agree = shouldBlur ? other > blurEnd + 0.01f : other < blurStart - 0.01f;
            if (agree) {
              EXPECT_FLOAT_EQ(Fade(sharp[0]), shouldBlur ? 0.0f : 1.0f) << "frame " << f << " bike " << i;
            }
            ++(shouldBlur ? blurredSeen : sharpSeen);
          }
          sharp.Free();
          blurred.Free();
        }
      }
      presented[size_t(i)] = BodyMatrix(*vehicle.GetPhysicsComponent());
      wheels[size_t(i)] = ReadWheels(*vehicle.GetPhysicsComponent());
    }
    if (f > 0 && !paused) ++checkedFrames;
    if (f == kHideFrame) vehicles.GetItem(kHiddenBike)->SetVisible(false);
    if (f == kShowFrame) vehicles.GetItem(kHiddenBike)->SetVisible(true);
    GCLib::GraphicComponentVehicle* first = Bike(*vehicles.GetItem(0));
    if (f == kPauseFrame) {
      race.SetPause(true, CAbsRace::ePAUSETYPE_INRACE);
      EXPECT_FALSE(first->FindGroup(KIV::Hash64("Race"))->active);
      EXPECT_TRUE(first->FindGroup(KIV::Hash64("Pause"))->active);
    }
    if (f == kResumeFrame) {
      race.SetPause(false, CAbsRace::ePAUSETYPE_NOPAUSE);
      EXPECT_TRUE(first->FindGroup(KIV::Hash64("Race"))->active);
      EXPECT_FALSE(first->FindGroup(KIV::Hash64("Pause"))->active);
    }
    if (f == kFrames - 1) {
      for (int i = 0; i < kRiders; ++i) {
        CZL_BaseVehicle& vehicle = *vehicles.GetItem(i);
        const float* m = Bike(vehicle)->FindObject3d(KIV::Hash64("Chassis"))->GetLocalMatrix();
        const float dx = m[12] - start[size_t(i)].x, dz = m[14] - start[size_t(i)].z;
        if (dx * dx + dz * dz > 4.0f) ++movedBikes;
        // The damage zones are sized on the bike: non-empty boxes inside its bounds.
        auto* damage = dynamic_cast<DamageComponent*>(vehicle.GetDamageComponent());
        CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
        if (damage == nullptr || physics->GetPhysicsObject() == nullptr) continue;
        KIV::GVector3 low, high;
        physics->GetPhysicsObject()->GetLocalBounds(low, high);
        for (int z = 0; z < damage->GetDamageData().GetZoneCount(); ++z) {
          const auto& zone = damage->GetDamageData().Zones[z];
          EXPECT_GT(zone.boxMax.x - zone.boxMin.x, 0.0f) << "bike " << i << " zone " << z;
          ++sizedZones;
          EXPECT_GE(zone.boxMin.y, low.y - 1e-4f);
          EXPECT_LE(zone.boxMax.z, high.z + 1e-4f);
        }
      }
    }
    return true;
  };
  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  riders[0] = {CVehicleCfg::kFlagHuman, 0};
  Ride(riders, 1, kFrames, frame, true, [this](CRace& race, CZL_BaseVehicleManager& vehicles) { SetUpGraphics(race, vehicles); });
  EXPECT_GT(checkedFrames, kFrames - 60);
  EXPECT_GT(checkedWheels, 2 * kRiders * (kFrames - 60)) << "every bike's two tyres, every frame";
  EXPECT_GT(sharpSeen, 0) << "sharp rims on the grid";
  EXPECT_GT(blurredSeen, 0) << "blurred rims at speed";
  EXPECT_GT(steeredSeen, 0) << "the handlebars turned";
  EXPECT_GT(sizedZones, 0) << "the bikes' damage zones";
  EXPECT_GT(movedBikes, kRiders / 2) << "the field rode away from the grid, and the chassis with it";
}

// What a rider's animation reads of its bike, as the frame's presentation saw it.
struct RiderSeen {
  float speed = 0.0f, frontBrake = 0.0f, rearBrake = 0.0f;
  int gear = 0;
  bool fallen = false;
  KIV::GVector3 position;
};

RiderSeen ReadRider(const CZL_PhysicsComponent& bike) {
  RiderSeen seen;
  seen.speed = bike.m_fSpeed;
  seen.frontBrake = bike.m_fFrontBrake;
  seen.rearBrake = bike.m_fRearBrake;
  seen.gear = bike.GetEngine().m_sData.iGear;
  if (bike.Rider != nullptr) {
    seen.fallen = bike.Rider->IsFallen();
    const KIV::GMatrix& m = bike.Rider->m_transformation;
    seen.position = {m.m[3][0], m.m[3][1], m.m[3][2]};
  }
  return seen;
}

// Every rider's "Driver" input follows its own bike through the race: its speed, brakes and gear,
// and its matrix is the physics rider's while the rider is on the bike.
TEST_F(VehicleGraphicsTest, EveryRiderInputFollowsItsOwnBikeThroughTheRace) {
  if (IsSkipped()) return;
  constexpr int kRiderFrames = kFrames;
  std::vector<RiderSeen> seen(kRiders);
  int checked = 0, fastRiders = 0, movedRiders = 0;
  std::vector<KIV::GVector3> start(kRiders);
  const auto frame = [&](int f, CRace&, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    threads.RunSyncPoint();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    CZL_GraphicsManager& graphics = *vehicles.GetGraphicsManager();
    if (f == 0) {
      auto* filler = static_cast<GraphicModule::RiderInputFiller*>(graphics.FindByClassId(GraphicModule::ClassIds::kRiderInputFiller));
      EXPECT_NE(filler, nullptr) << "Data/GraphicManager.xml names the rider input filler";
      if (filler != nullptr) {
        EXPECT_EQ(filler->GetEntryCount(), kRiders);
      }
    }
    for (int i = 0; i < kRiders; ++i) {
      CZL_BaseVehicle& vehicle = *vehicles.GetItem(i);
      GCLib::GraphicComponentInterface* slot0 = vehicle.GetComponentSlot0();
      GCLib::GraphicComponentInterface* driver = slot0 != nullptr ? slot0->FindChildByRole(KIV::Hash64("Driver")) : nullptr;
      CZL_GraphicsManager::ComponentEntry* entry = driver != nullptr ? graphics.FindEntry(driver) : nullptr;
      if (entry == nullptr || entry->input == nullptr || entry->input->GetClassId() != GCLib::RiderBehaviourInput::kClassId) {
        ADD_FAILURE() << "rider " << i << " has no rider input";
        return false;
      }
      const auto& input = *static_cast<const GCLib::RiderBehaviourInput*>(entry->input);
      const RiderSeen& was = seen[size_t(i)];
      if (f > 0) {
        EXPECT_TRUE(input.m_bSet) << i;
        if (input.m_fBikeSpeed != was.speed || input.m_fFrontBrake != was.frontBrake ||
            input.m_fRearBrake != was.rearBrake || input.m_iGear != was.gear || input.m_bFallen != was.fallen) {
          ADD_FAILURE() << "frame " << f << " rider " << i << ": speed " << input.m_fBikeSpeed << " vs " << was.speed
                        << ", gear " << input.m_iGear << " vs " << was.gear;
          return false;
        }
        if (!was.fallen) {
          const KIV::GMatrix& m = input.m_PhysicsMatrix;
          if (std::fabs(m.m[3][0] - was.position.x) > 1e-5f || std::fabs(m.m[3][2] - was.position.z) > 1e-5f) {
            ADD_FAILURE() << "frame " << f << " rider " << i << " drawn at " << m.m[3][0] << "," << m.m[3][2]
                          << ", the physics rider at " << was.position.x << "," << was.position.z;
            return false;
          }
        }
        ++checked;
      }
      if (f == 1) start[size_t(i)] = {input.m_PhysicsMatrix.m[3][0], 0.0f, input.m_PhysicsMatrix.m[3][2]};
      if (f == kRiderFrames - 1) {
        if (input.m_fBikeSpeed > 5.0f) ++fastRiders;
        const float dx = input.m_PhysicsMatrix.m[3][0] - start[size_t(i)].x, dz = input.m_PhysicsMatrix.m[3][2] - start[size_t(i)].z;
        if (dx * dx + dz * dz > 4.0f) ++movedRiders;
      }
      seen[size_t(i)] = ReadRider(*vehicle.GetPhysicsComponent());
    }
    return true;
  };
  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  riders[0] = {CVehicleCfg::kFlagHuman, 0};
  Ride(riders, 1, kRiderFrames, frame, true, [this](CRace& race, CZL_BaseVehicleManager& vehicles) { SetUpGraphics(race, vehicles); });
  EXPECT_GT(checked, kRiders * (kRiderFrames - 2));
  EXPECT_GT(fastRiders, kRiders / 2) << "the field rode away, and the riders' inputs with it";
  EXPECT_GT(movedRiders, kRiders / 2) << "the riders are drawn where the physics riders ride";
}

// The world's camera hangs 35 m over the grid looking down with a view of 90 degrees: every bike is
// in view and, between 25 and 60 m away, wishes its chassis's middle level. The player's bike is
// drawn in full (level 0); of the others the shipped module's slots give the ten nearest level 1 and
// the eleven others level 2, and the chassis models take those levels when the view is applied.
TEST_F(VehicleGraphicsTest, TheTenNearestBikesInViewGetTheDetailedLevelOfTheirChassis) {
  if (IsSkipped()) return;
  constexpr int kPlaceFrame = 1, kFirstCheck = 4, kLastCheck = 40;
  int checked = 0;
  const auto frame = [&](int f, CRace&, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    threads.RunSyncPoint();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    CZL_GraphicsManager& graphics = *vehicles.GetGraphicsManager();
    std::vector<KIV::CObject3d*> chassis;
    for (int i = 0; i < kRiders; ++i) {
      GCLib::GraphicComponentVehicle* bike = Bike(*vehicles.GetItem(i));
      if (bike == nullptr || bike->FindObject3d(KIV::Hash64("Chassis")) == nullptr) {
        ADD_FAILURE() << "bike " << i << " has no chassis";
        return false;
      }
      chassis.push_back(bike->FindObject3d(KIV::Hash64("Chassis")));
    }
    const auto position = [](KIV::CObject3d* object) {
      float m[16];
      object->ComputeWorldMatrix(m);
      return KIV::GVector3{m[12], m[13], m[14]};
    };
    KIV::CCamera* camera = world->GetCameras()[0];
    if (f == kPlaceFrame) {
      KIV::GVector3 centre{0.0f, 0.0f, 0.0f};
      for (KIV::CObject3d* c : chassis) {
        const KIV::GVector3 p = position(c);
        centre.x += p.x / kRiders;
        centre.y += p.y / kRiders;
        centre.z += p.z / kRiders;
      }
      camera->SetProjPerspectiveDeg(90.0f, 1.0f, 0.5f, 1000.0f);
      const float eye[3] = {centre.x, centre.y + 35.0f, centre.z}, target[3] = {centre.x, centre.y, centre.z}, up[3] = {0, 0, 1};
      camera->LookAt(eye, target, up);
    }
    if (f < kFirstCheck || f > kLastCheck) return true;
    auto* module = static_cast<GraphicModule::LodSelectionModule*>(graphics.FindByClassId(GraphicModule::ClassIds::kLodSelectionModule));
    if (module == nullptr) {
      ADD_FAILURE() << "Data/GraphicManager.xml names the level-of-detail module";
      return false;
    }
    EXPECT_EQ(static_cast<int>(module->GetEntries(0).size()), kRiders) << "every bike registered once";
    for (const GraphicModule::LodSelectionModule::LodEntry& entry : module->GetEntries(0)) {
      EXPECT_TRUE(entry.visible) << "frame " << f;
      EXPECT_EQ(entry.wished, 1) << "frame " << f << ", " << std::sqrt(entry.distance2) << " m";
    }
    GCLib::BufferControllersManager::GetInstance()->ApplyLodView(0);
    const float* eye = camera->GetWorldMatrix();
    std::vector<std::pair<float, int>> byDistance;
    int atZero = 0, atOne = 0, atTwo = 0;
    for (int i = 0; i < kRiders; ++i) {
      const KIV::GVector3 p = position(chassis[size_t(i)]);
      const float dx = p.x - eye[12], dy = p.y - eye[13], dz = p.z - eye[14];
      byDistance.push_back({std::sqrt(dx * dx + dy * dy + dz * dz), dynamic_cast<KIV::CLODModel3d*>(chassis[size_t(i)])->GetActiveLOD()});
      atZero += byDistance.back().second == 0;
      atOne += byDistance.back().second == 1;
      atTwo += byDistance.back().second == 2;
    }
    EXPECT_EQ(dynamic_cast<KIV::CLODModel3d*>(chassis[0])->GetActiveLOD(), 0) << "the player's bike, drawn in full";
    EXPECT_EQ(atZero, 1) << "frame " << f;
    EXPECT_EQ(atOne, 10) << "frame " << f;
    EXPECT_EQ(atTwo, kRiders - 11) << "frame " << f;
    // The detailed ones are the nearest: none of them farther than any other bike, give or take
    // what the field rides between the measure and the check.
    float farthestDetailed = 0.0f, nearestOther = 1e9f;
    for (const auto& [distance, level] : byDistance) {
      if (level == 1) farthestDetailed = std::max(farthestDetailed, distance);
      if (level == 2) nearestOther = std::min(nearestOther, distance);
    }
    EXPECT_LE(farthestDetailed, nearestOther + 0.5f) << "frame " << f;
    ++checked;
    return true;
  };
  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  riders[0] = {CVehicleCfg::kFlagHuman, 0};
  Ride(riders, 1, kLastCheck + 1, frame, true, [this](CRace& race, CZL_BaseVehicleManager& vehicles) { SetUpGraphics(race, vehicles); });
  EXPECT_EQ(checked, kLastCheck - kFirstCheck + 1);
}

}  // namespace vehicle_graphics

// The bikes' graphics in the sample race of 22 riders: each bike's composite (the MX250's vehicle
// component and the rider's) is built from the shipped models and documents into slot 0, the race's
// graphic manager registers them and its bike input filler feeds them; after every synchronisation
// the chassis is drawn where the physics body is, a hidden bike is drawn hidden, the "Race" and
// "Pause" behaviours switch with the pause, and the damage zones are sized on the bike; the tyres turn
// with the physics wheels, the handlebar follows the steering and the rims blur at speed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/resources/Resource.h"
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
#include "gclib/rideranimation/AnimKitModule.h"
#include "animation/actor/ActorInstance.h"
#include "gclib/rideranimation/AnimKitReplay.h"
#include "gclib/rideranimation/AnimKitResource.h"
#include "gclib/rideranimation/AnimationKit.h"
#include "gclib/rideranimation/RagdollController.h"
#include "gclib/rideranimation/RiderAnimationsBehaviour.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Controller.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Archive.h"
#include "kiv/render/Camera.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "net/BitStream.h"
#include "physics/bullet/BulletRagdoll.h"
#include "physics/bullet/BulletWorld.h"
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

// ---- the riders animated from their bikes

namespace vehicle_graphics {

constexpr int kAnimFrames = 480;
constexpr int kFallFrame = 200;
constexpr int kFallingRider = 3;
constexpr const char* kDigestFileVariable = "ZEPH_RIDER_DIGEST_FILE";

// The race of the vehicle graphics with the animation kit started and the rider's project loaded as
// the race's resource set will hold it: every rider component's animations behaviour makes its
// actor from it, and each rider is linked to its bike.
class RiderAnimationRaceTest : public VehicleGraphicsTest {
 protected:
  void SetUp() override {
    VehicleGraphicsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(GCLib::InitAnimationKit(4 * 1024 * 1024));
    // As the program's graphic start-up registers it.
    GraphicModule::AnimKitModule::Register();
    static KIV::CEngine* engine = new KIV::CEngine();
    manager = std::make_unique<ResourceManagement::GraphicResourceManagerBase>();
    ASSERT_TRUE(manager->Init("Data\\ResourceDescriptors.xml", engine));
    GCLib::RegisterAnimKitResources(manager.get());
    kit = manager->CreateResourceOfType(CObjectId("AnimKitResource"), CObjectId("AnimKitResource"),
                                        ResourceManagement::ResourceParam());
    ASSERT_NE(kit, nullptr) << "the shipped AnimKitInit resource";
    GCLib::RiderAnimationsBehaviour::SetResourceManager(manager.get());
  }
  void TearDown() override {
    composites.clear();
    GCLib::RiderAnimationsBehaviour::SetResourceManager(nullptr);
    if (kit != nullptr) {
      const CObjectId id = kit->GetId();
      kit->Release();
      kit = nullptr;
      manager->ReleaseResource(id);
    }
    manager.reset();
    VehicleGraphicsTest::TearDown();
  }

  static GCLib::GraphicComponentInterface* Part(CZL_BaseVehicle& vehicle, const char* role) {
    GCLib::GraphicComponentInterface* slot0 = vehicle.GetComponentSlot0();
    return slot0 != nullptr ? slot0->FindChildByRole(KIV::Hash64(role)) : nullptr;
  }
  static GCLib::RiderAnimationsBehaviour* Animations(CZL_BaseVehicle& vehicle) {
    GCLib::GraphicComponentInterface* rider = Part(vehicle, "Driver");
    for (int b = 0; rider != nullptr && b < rider->GetBehaviourCount(); ++b) {
      GCLib::GraphicBehaviourInterface* behaviour = rider->GetBehaviourAt(b);
      if (behaviour != nullptr && behaviour->GetClassId() == GCLib::RiderAnimationsBehaviour::kClassId) {
        return static_cast<GCLib::RiderAnimationsBehaviour*>(behaviour);
      }
    }
    return nullptr;
  }
  static std::string State(GCLib::RiderAnimationsBehaviour& rider) {
    AnimKit::BlendSetupInstance* blend = rider.GetActorObject().GetBlendSetupInstance();
    if (blend == nullptr) return "";
    auto* machine = static_cast<AnimKit::BlendSetupStateMachine*>(blend->GetBlendSetup()->GetRootStateMachine());
    const AnimKit::BlendSetupNode* state = machine->GetCurrentState(blend);
    return state != nullptr ? state->GetName() : "";
  }
  static float Parameter(GCLib::RiderAnimationsBehaviour& rider, const char* name) {
    AnimKit::BlendSetupInstance* blend = rider.GetActorObject().GetBlendSetupInstance();
    auto* value = blend != nullptr ? static_cast<MCore::AttributeFloat*>(blend->FindParameterValue(name)) : nullptr;
    return value != nullptr ? value->GetValue() : -999.0f;
  }

  std::unique_ptr<ResourceManagement::GraphicResourceManagerBase> manager;
  ResourceManagement::Resource* kit = nullptr;
};

// Every frame each seen rider's blend parameters follow its bike, its setup rides off from "Start",
// its palette moves and the head joint's world matrix reaches the module's slot of its vehicle; a
// rider made to fall goes to the ragdoll once the activation delay has run, the pelvis body places
// him, and after the respawn he rides on. A second process riding the same race animates every
// frame alike.
TEST_F(RiderAnimationRaceTest, RidersAreAnimatedFromTheirBikesAndAFallenOneGoesToTheRagdoll) {
  if (IsSkipped()) return;
  const char* digestFile = std::getenv(kDigestFileVariable);
  std::vector<KIV::uint64> digests;
  int followed = 0, slotsChecked = 0, ragdollFrames = 0, placedByPelvis = 0, riderOnPelvis = 0, ragdollFallenFrames = 0;
  int ridingChecked = 0, onTheBike = 0;
  std::string offTheBike;
  int fallFrame = -1;
  float ragdollAfter = -1.0f;
  bool ragdollLastFrame = false;
  bool fell = false, respawned = false, rodeOn = false;
  std::vector<std::vector<float>> firstPalette(kRiders);
  std::vector<bool> paletteMoved(kRiders, false);
  std::vector<bool> wasFallen(kRiders, false);
  GraphicModule::AnimKitModule* module = nullptr;
  KIV::GVector3 lastPelvis{0, 0, 0};  // the pelvis body after the last frame's physics step
  MCore::Vector3 drawnPelvis(0, 0, 0);  // the falling rider's pelvis as the last frame drew it
  float startDepth = -1.0f, startGap = -1.0f;
  // The falling rider's drawn origin in his last two frames before the ragdoll, and the speeds the
  // ragdoll started with and the drawn rider moved at as it took over.
  MCore::Vector3 drawnOrigin[2] = {MCore::Vector3(0, 0, 0), MCore::Vector3(0, 0, 0)};
  int drawnFallFrames = 0;
  MCore::Vector3 startSpeed(0, 0, 0), drawnSpeed(0, 0, 0);
  const auto frame = [&](int f, CRace&, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    CZL_GraphicsManager& graphics = *vehicles.GetGraphicsManager();
    if (f == 0) {
      module = static_cast<GraphicModule::AnimKitModule*>(graphics.FindByClassId(GraphicModule::ClassIds::kAnimKitModule));
      if (module == nullptr) {
        ADD_FAILURE() << "Data/GraphicManager.xml names the AnimKit module";
        return false;
      }
    }
    KIV::uint64 digest = 1469598103934665603ull;
    for (int i = 0; i < kRiders; ++i) {
      CZL_BaseVehicle& vehicle = *vehicles.GetItem(i);
      GCLib::RiderAnimationsBehaviour* rider = Animations(vehicle);
      CZL_GraphicsManager::ComponentEntry* entry = graphics.FindEntry(Part(vehicle, "Driver"));
      if (rider == nullptr || entry == nullptr || entry->input == nullptr || rider->GetActorObject().GetActorInstance() == nullptr) {
        ADD_FAILURE() << "rider " << i << " has no animated actor at frame " << f;
        return false;
      }
      auto& input = *static_cast<GCLib::RiderBehaviourInput*>(entry->input);
      if (f == 0) {
        // The shipped bike hands its fallen rider to the ragdoll after the activation delay.
        Physics::Rider* riderBody = vehicle.GetPhysicsComponent()->Rider;
        auto* properties = riderBody != nullptr ? dynamic_cast<Physics::Rider::Properties*>(riderBody->GetProperties()) : nullptr;
        if (properties == nullptr) {
          ADD_FAILURE() << "rider " << i << " has no rider properties";
          return false;
        }
        EXPECT_FLOAT_EQ(properties->RagdollActivationDelay, 0.3f) << "the sample bike's activation delay";
        EXPECT_TRUE(properties->EnableRagdoll) << "the sample bike's ragdoll";
      }
      // No level-of-detail module yet: the one view sees every rider.
      input.m_bInView[0] = true;
      if (f < 2) continue;
      const Physics::Rider* physicsRider = vehicle.GetPhysicsComponent()->Rider;
      if (rider->IsAnimatedThisFrame() && !input.m_bFallen) {
        // The parameters as the bike gave them this frame (an AI rider takes his lean as it comes).
        const float speed = std::sqrt(input.m_Velocity[0] * input.m_Velocity[0] + input.m_Velocity[1] * input.m_Velocity[1] +
                                      input.m_Velocity[2] * input.m_Velocity[2]) * 3.6f * 0.015f;
        const float bikeLean = i == 0 ? rider->GetInputRecord().BikeLean : (input.m_fLean + 1.0f) * 0.5f;
        const float lean = i == 0 ? rider->GetInputRecord().Lean : input.m_fSteerInput;
        if (std::fabs(Parameter(*rider, "Speed") - std::min(speed, 100.0f)) > 1e-4f ||
            std::fabs(Parameter(*rider, "BikeLean") - std::clamp(bikeLean, -1.0f, 1.0f)) > 1e-4f ||
            std::fabs(Parameter(*rider, "Lean") - std::clamp(lean, -1.0f, 1.0f)) > 1e-4f ||
            std::fabs(Parameter(*rider, "TuckedIn") - rider->GetInputRecord().TuckedIn) > 1e-6f) {
          ADD_FAILURE() << "frame " << f << " rider " << i << ": Speed " << Parameter(*rider, "Speed") << " for " << speed
                        << ", BikeLean " << Parameter(*rider, "BikeLean") << " for " << bikeLean;
          return false;
        }
        ++followed;
      }
      // A riding rider sits on his bike: his pelvis, as the skinned body draws it, is over the bike's
      // centre line, above its foot rests and between its wheels (in the chassis node's frame). Not
      // on the frame he is back from a fall: the kit poses him riding again only later that frame.
      int pelvisNode = -1;
      const bool backFromFall = wasFallen[i];
      wasFallen[i] = input.m_bFallen;
      if (!input.m_bFallen && !backFromFall && rider->GetActorObject().FindNodeByName("Base HumanPelvis", &pelvisNode)) {
        const KIV::CObject3d* body = Part(vehicle, "Driver")->FindObject3d(KIV::Hash64("Body"));
        const KIV::CObject3d* chassis = Part(vehicle, "Vehicle")->FindObject3d(KIV::Hash64("Chassis"));
        if (body == nullptr || chassis == nullptr) {
          ADD_FAILURE() << "rider " << i << " or his bike has no body node";
          return false;
        }
        MCore::Matrix drawn, bike;
        const KIV::GMatrix bodyWorld = GCLib::GetObjectWorldMatrix(body), chassisWorld = GCLib::GetObjectWorldMatrix(chassis);
        std::memcpy(drawn.m, bodyWorld.m, sizeof drawn.m);
        std::memcpy(bike.m, chassisWorld.m, sizeof bike.m);
        const MCore::Vector3 p = (rider->GetActorObject().GetNodeMatrix(pelvisNode, false) * drawn * bike.Inversed()).GetTranslation();
        ++ridingChecked;
        if (std::fabs(p.x) < 0.3f && p.y > 0.38f && p.y < 1.4f && std::fabs(p.z) < 0.9f) ++onTheBike;
        else if (offTheBike.empty())
          offTheBike = "frame " + std::to_string(f) + " rider " + std::to_string(i) + " pelvis at (" + std::to_string(p.x) + ", " +
                       std::to_string(p.y) + ", " + std::to_string(p.z) + ") on his bike";
      }
      // The head joint's world matrix in the vehicle's slot: the actor's head node on the model.
      // (Not on the frame the ragdoll hands the pose back: the kit wrote the slot from its last pose.)
      const bool handBack = i == kFallingRider && ragdollLastFrame;
      if (i < GraphicModule::AnimKitModule::kVehicleSlots && rider->IsAnimatedThisFrame() && !input.m_bFallen && !handBack) {
        int head = -1;
        EXPECT_TRUE(rider->GetActorObject().FindNodeByName("Base HumanHead", &head));
        // The model as it is drawn this frame (its next placement may already wait in its buffer).
        float modelWorld[16];
        rider->GetRiderModel()->ComputeWorldMatrix(modelWorld);
        MCore::Matrix world;
        std::memcpy(world.m, modelWorld, sizeof world.m);
        const MCore::Matrix expected = rider->GetActorObject().GetNodeMatrix(head, false) * world;
        if (!module->JointWorldMatrix[i].IsNear(expected, 1e-3f)) {
          ADD_FAILURE() << "frame " << f << " rider " << i << ": the head slot is not the head joint's world matrix";
          return false;
        }
        ++slotsChecked;
      }
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) Mix(digest, module->JointWorldMatrix[std::min(i, 15)].m[r][c]);
      }
      const auto* skin = static_cast<const KIV::SkinController*>(rider->GetRiderModel()->GetController(KIV::SkinController::kClassId));
      if (skin != nullptr && skin->GetPaletteSize() > 2) {
        std::vector<float> palette(skin->GetPaletteMatrix(2), skin->GetPaletteMatrix(2) + 16);
        for (float v : palette) Mix(digest, v);
        if (f == 10) firstPalette[size_t(i)] = palette;
        if (f > 10 && !firstPalette[size_t(i)].empty() && palette != firstPalette[size_t(i)]) paletteMoved[size_t(i)] = true;
      }
      if (i == kFallingRider && physicsRider != nullptr) {
        GCLib::RagdollController* ragdoll = rider->GetActorObject().GetRagdollController();
        EXPECT_NE(ragdoll, nullptr) << "the sample rider supports the ragdoll";
        if (ragdoll == nullptr) return false;
        if (input.m_bFallen && !fell) {
          fell = true;
          fallFrame = f;
        }
        const bool wasRagdoll = ragdollLastFrame;
        ragdollLastFrame = ragdoll->IsActive();
        if (ragdoll->IsActive() && ragdollAfter < 0.0f) {
          // The ragdoll's first frame: its bodies took the pose where it was drawn, and none lies in
          // the ground (the pelvis has moved one physics step since).
          MCore::Vector3 pelvis(0, 0, 0);
          EXPECT_TRUE(ragdoll->GetPelvisTranslation(pelvis));
          startGap = (pelvis - drawnPelvis).Length();
          auto* world = dynamic_cast<Physics::BulletWorld*>(vehicle.GetPhysicsComponent()->GetWorld());
          if (world != nullptr && ragdoll->GetRagdoll() >= 0) startDepth = world->GetRagdoll(ragdoll->GetRagdoll())->GetDeepestGroundDepth();
          startSpeed = MCore::Vector3(input.m_Velocity[0], input.m_Velocity[1], input.m_Velocity[2]);
          if (drawnFallFrames >= 2) drawnSpeed = (drawnOrigin[1] - drawnOrigin[0]) * (1.0f / kStep);
        }
        if (input.m_bFallen && !ragdoll->IsActive()) {
          drawnOrigin[0] = drawnOrigin[1];
          drawnOrigin[1] = rider->GetPlacement().GetTranslation();
          ++drawnFallFrames;
        }
        if (ragdoll->IsActive()) {
          ++ragdollFrames;
          // Counted from the first frame that saw the rider down, whose fill had stepped the fall once.
          if (ragdollAfter < 0.0f) ragdollAfter = float(f - fallFrame + 1) * kStep;
          // The model stands where the pelvis body was after the last physics step, and is drawn there.
          MCore::Vector3 pelvis(0, 0, 0);
          EXPECT_TRUE(ragdoll->GetPelvisTranslation(pelvis));
          const KIV::GMatrix drawn = GCLib::GetObjectWorldMatrix(rider->GetRiderModel());
          const MCore::Matrix& placed = rider->GetPlacement();
          if (wasRagdoll && std::fabs(placed.m[3][0] - lastPelvis.x) < 1e-4f && std::fabs(placed.m[3][1] - lastPelvis.y) < 1e-4f &&
              std::fabs(placed.m[3][2] - lastPelvis.z) < 1e-4f && std::fabs(drawn.m[3][0] - placed.m[3][0]) < 1e-4f &&
              std::fabs(drawn.m[3][2] - placed.m[3][2]) < 1e-4f) {
            ++placedByPelvis;
          }
          lastPelvis = {pelvis.x, pelvis.y, pelvis.z};
          // The physics rider lies where the pelvis body places the model, not where the ragdoll took
          // over (once put back on his bike he is his own again, the frame before the controller stops).
          if (physicsRider->IsFallen()) {
            ++ragdollFallenFrames;
            if (std::fabs(physicsRider->m_position.x - placed.m[3][0]) < 1e-4f &&
                std::fabs(physicsRider->m_position.y - placed.m[3][1]) < 1e-4f &&
                std::fabs(physicsRider->m_position.z - placed.m[3][2]) < 1e-4f &&
                std::fabs(physicsRider->m_transformation.m[3][0] - placed.m[3][0]) < 1e-4f) {
              ++riderOnPelvis;
            }
          }
        }
        int pelvisIndex = -1;
        if (!ragdoll->IsActive() && rider->GetActorObject().FindNodeByName("Base HumanPelvis", &pelvisIndex)) {
          float modelWorld[16];
          rider->GetRiderModel()->ComputeWorldMatrix(modelWorld);
          MCore::Matrix world;
          std::memcpy(world.m, modelWorld, sizeof world.m);
          drawnPelvis = (rider->GetActorObject().GetNodeMatrix(pelvisIndex, false) * world).GetTranslation();
        }
        if (fell && !input.m_bFallen && !respawned) {
          respawned = true;
          EXPECT_FALSE(ragdoll->IsActive()) << "the controller stops when the rider is back on";
        }
        if (respawned && !input.m_bFallen && State(*rider) == "Ride" && vehicle.GetPhysicsComponent()->m_fSpeed > 3.0f) rodeOn = true;
      }
    }
    if (f == kFallFrame) vehicles.GetItem(kFallingRider)->GetPhysicsComponent()->Rider->RequestFall();
    digests.push_back(digest);
    threads.RunSyncPoint();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    return true;
  };
  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  riders[0] = {CVehicleCfg::kFlagHuman, 0};
  Ride(riders, 1, kAnimFrames, frame, true, [this](CRace& race, CZL_BaseVehicleManager& vehicles) {
    SetUpGraphics(race, vehicles);
    for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
      CZL_BaseVehicle& vehicle = *vehicles.GetItem(i);
      // What the race's bike-and-rider resource step does.
      EXPECT_EQ(GCLib::RiderAnimationsBehaviour::LinkRiderToBike(Part(vehicle, "Driver"), Part(vehicle, "Vehicle")), 1);
    }
  });
  if (digestFile != nullptr) {
    // The second process: hand the digests over and stop.
    std::FILE* out = std::fopen(digestFile, "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(digests.data(), sizeof(KIV::uint64), digests.size(), out);
    std::fclose(out);
    return;
  }
  EXPECT_GT(followed, kRiders * (kAnimFrames / 2)) << "the seen riders' parameters follow their bikes";
  EXPECT_GT(ridingChecked, kRiders * (kAnimFrames / 2));
  EXPECT_EQ(onTheBike, ridingChecked) << "riders sit on their bikes; first off: " << offTheBike;
  EXPECT_GT(slotsChecked, 16 * (kAnimFrames / 2));
  int moved = 0;
  for (bool m : paletteMoved) moved += m ? 1 : 0;
  EXPECT_EQ(moved, kRiders) << "every rider's palette moves with his pose";
  EXPECT_TRUE(fell) << "the rider made to fall fell";
  EXPECT_GT(ragdollFrames, 0) << "the fallen rider went to the ragdoll";
  EXPECT_NEAR(ragdollAfter, 0.3f, 2.5f * kStep) << "the activation delay";
  // A rider falls at 10-20 m/s: one step moves him 0.2-0.35 m; the pose two offsets off was 2 m away.
  EXPECT_GE(startGap, 0.0f);
  EXPECT_LT(startGap, 0.4f) << "the ragdoll starts where the pelvis was drawn";
  EXPECT_GE(startDepth, 0.0f) << "the ragdoll's world is the bikes' own";
  EXPECT_LE(startDepth, 0.02f) << "no body of the ragdoll starts in the ground";
  // The ragdoll goes on as the player saw the rider move: fallen where he stood, he is down on the
  // ground when it takes over, not still dropping (tested at his body, 1 m over the pose's origin,
  // the fall found the ground late and the ragdoll started at 2.9 m/s down into it). Within a metre
  // a second: the bike he falls off still pushes him away at its own pace.
  EXPECT_GE(drawnFallFrames, 2);
  EXPECT_LT((startSpeed - drawnSpeed).Length(), 1.0f) << "the ragdoll starts at (" << startSpeed.x << ", " << startSpeed.y << ", "
                                                       << startSpeed.z << ") m/s, the drawn rider moved at (" << drawnSpeed.x
                                                       << ", " << drawnSpeed.y << ", " << drawnSpeed.z << ") m/s";
  EXPECT_EQ(placedByPelvis, ragdollFrames - 1) << "the pelvis body places the model";
  EXPECT_GT(ragdollFallenFrames, 0);
  EXPECT_EQ(riderOnPelvis, ragdollFallenFrames) << "the physics rider follows the pelvis body";
  EXPECT_TRUE(respawned);
  EXPECT_TRUE(rodeOn) << "after the respawn the rider rides on";

  // The same race in a second process.
  const std::string file = std::string(::testing::TempDir()) + "zeph_rider_digests_" + std::to_string(::getpid());
  char self[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The child runs this one test whole: a sharded run's shard variables would leave it nothing to run.
  const std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX " + std::string(kDigestFileVariable) + "=" + file + " \"" + self +
                              "\" --gtest_filter=" + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                              "." + ::testing::UnitTest::GetInstance()->current_test_info()->name() + " > " + file + ".log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << file << ".log";
  std::FILE* in = std::fopen(file.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  std::vector<KIV::uint64> other(digests.size() + 1);
  const size_t read = std::fread(other.data(), sizeof(KIV::uint64), other.size(), in);
  std::fclose(in);
  std::remove(file.c_str());
  std::remove((file + ".log").c_str());
  ASSERT_EQ(read, digests.size());
  for (size_t k = 0; k < digests.size(); ++k) ASSERT_EQ(other[k], digests[k]) << "frame " << k;
}

// The riders of the sample race recorded into replay frames with their blend-setup data (one frame
// while rider 3 lies fallen) come back from those frames some frames later: every node within the
// frame's 16-bit steps and every state machine in the state it had.
TEST_F(RiderAnimationRaceTest, RecordedRidersComeBackFromTheirReplayFrames) {
  if (IsSkipped()) return;
  struct Snapshot {
    AnimKit::ActorInstance* instance;
    std::vector<AnimKit::Transform> nodes;
    std::string state;
  };
  const int recordAt[] = {80, kFallFrame + 12};
  constexpr int kReadAfter = 15;
  Replay::AnimKitReplay replay;
  replay.TransformationOnly = false;
  NET::BitStream first = NET::BitStream::BitStreamSized(512 * 1024);
  NET::BitStream second = NET::BitStream::BitStreamSized(512 * 1024);
  NET::BitStream* streams[2] = {&first, &second};
  std::vector<NET::BitStream*> frames;
  std::vector<std::vector<Snapshot>> snapshots(2);
  int restored = 0, statesChanged = 0;
  bool fallenRecorded = false;
  const auto frame = [&](int f, CRace&, CZL_BaseVehicleManager& vehicles, CZL_AIManager&) {
    for (int i = 0; i < kRiders; ++i) {
      CZL_BaseVehicle& vehicle = *vehicles.GetItem(i);
      if (CZL_GraphicsManager::ComponentEntry* entry = vehicles.GetGraphicsManager()->FindEntry(Part(vehicle, "Driver"))) {
        if (entry->input != nullptr) static_cast<GCLib::RiderBehaviourInput*>(entry->input)->m_bInView[0] = true;
      }
    }
    for (int k = 0; k < 2; ++k) {
      if (f == recordAt[k]) {
        frames.push_back(streams[k]);
        replay.WriteRaw(*frames.back());
        EXPECT_FALSE(frames.back()->HasFailed());
        for (int i = 0; i < kRiders; ++i) {
          GCLib::RiderAnimationsBehaviour* rider = Animations(*vehicles.GetItem(i));
          AnimKit::ActorInstance* instance = rider != nullptr ? rider->GetActorObject().GetActorInstance() : nullptr;
          if (instance == nullptr) continue;
          Snapshot shot{instance, {}, State(*rider)};
          for (KIV::uint32 n = 0; n < instance->GetTransformData().GetNumNodes(); ++n) shot.nodes.push_back(instance->GetLocalTransform(n));
          snapshots[size_t(k)].push_back(shot);
          if (i == kFallingRider && vehicles.GetItem(i)->GetPhysicsComponent()->Rider->IsFallen()) fallenRecorded = true;
        }
      }
      if (f == recordAt[k] + kReadAfter && size_t(k) < frames.size()) {
        std::vector<std::string> before;
        for (const Snapshot& shot : snapshots[size_t(k)]) {
          for (int i = 0; i < kRiders; ++i) {
            GCLib::RiderAnimationsBehaviour* rider = Animations(*vehicles.GetItem(i));
            if (rider != nullptr && rider->GetActorObject().GetActorInstance() == shot.instance) before.push_back(State(*rider));
          }
        }
        NET::BitStream& stored = *frames[size_t(k)];
        stored.SetPosition(0);
        replay.ReadRaw(stored, false);
        EXPECT_FALSE(stored.HasFailed());
        EXPECT_EQ(stored.GetPosition(), stored.GetLength()) << "the frame is read whole";
        size_t s = 0;
        for (const Snapshot& shot : snapshots[size_t(k)]) {
          for (size_t n = 0; n < shot.nodes.size(); ++n) {
            const AnimKit::Transform& now = shot.instance->GetLocalTransform(KIV::uint32(n));
            const MCore::Vector3& p = shot.nodes[n].position;
            const MCore::Quaternion& q = shot.nodes[n].rotation;
            const float positionStep = 10.0f / 65535.0f, rotationStep = 4.0f / 65535.0f;
            // Values beyond the quantised ranges come back at the range's end.
            EXPECT_NEAR(now.position.x, std::clamp(p.x, -5.0f, 5.0f), positionStep) << "node " << n;
            EXPECT_NEAR(now.position.y, std::clamp(p.y, -5.0f, 5.0f), positionStep) << "node " << n;
            EXPECT_NEAR(now.position.z, std::clamp(p.z, -5.0f, 5.0f), positionStep) << "node " << n;
            EXPECT_NEAR(now.rotation.x, q.x, rotationStep) << "node " << n;
            EXPECT_NEAR(now.rotation.w, q.w, rotationStep) << "node " << n;
          }
          for (int i = 0; i < kRiders; ++i) {
            GCLib::RiderAnimationsBehaviour* rider = Animations(*vehicles.GetItem(i));
            if (rider == nullptr || rider->GetActorObject().GetActorInstance() != shot.instance) continue;
            EXPECT_EQ(State(*rider), shot.state) << "rider " << i << " at frame " << f;
            if (s < before.size() && before[s] != shot.state) ++statesChanged;
          }
          ++s;
          ++restored;
        }
      }
    }
    if (f == kFallFrame) vehicles.GetItem(kFallingRider)->GetPhysicsComponent()->Rider->RequestFall();
    threads.RunSyncPoint();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    return true;
  };
  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  riders[0] = {CVehicleCfg::kFlagHuman, 0};
  Ride(riders, 1, kFallFrame + 12 + kReadAfter + 2, frame, true, [this](CRace& race, CZL_BaseVehicleManager& vehicles) {
    SetUpGraphics(race, vehicles);
    for (int i = 0; i < vehicles.GetVehicleCount(); ++i) {
      CZL_BaseVehicle& vehicle = *vehicles.GetItem(i);
      if (GCLib::RiderAnimationsBehaviour* rider = Animations(vehicle)) rider->LinkBike(Part(vehicle, "Vehicle"));
    }
  });
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(fallenRecorded) << "the second frame holds rider " << kFallingRider << " fallen";
  EXPECT_EQ(restored, 2 * std::min(kRiders, Replay::AnimKitReplay::kMaxRecordedRiders));
  std::printf("replay: %d rider records restored, %d state machines put back into another state\n", restored,
              statesChanged);
}

}  // namespace vehicle_graphics

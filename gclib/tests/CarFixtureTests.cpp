// The small car of tests/data/Car built from its two documents on a model world made here: its four
// braked wheels follow the wheel records of the vehicle input, its wiper is mapped on the glass, and
// its crew plays the animations of the car's crew list; its antenna sways and breaks off, its corner
// lights go out where the damage model breaks them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "gclib/behaviours/AntennaBehaviour.h"
#include "gclib/behaviours/CrewBehaviours.h"
#include "gclib/behaviours/LightBehaviour.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/vehiclebehaviours/CockpitBehaviours.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/component/WiperItem.h"
#include "gclib/config/GraphicConfig.h"
#include "gclib/vehiclebehaviours/VehicleBehaviourRegistrations.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace car_fixture {

KIV::uint64 Id(const char* name) { return KIV::Hash64(name); }

std::string Fixture(const char* name) {
  const char* folder = std::getenv("ZEPH_TEST_DATA");
  std::ifstream in(std::string(folder != nullptr ? folder : "data") + "/Car/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The windscreen: a 2 m square in its x-y plane, uv (0, 0) at (-1, -1) and (1, 1) at (1, 1).
KIV::CMesh* Windscreen() {
  const KIV::VertexElement elements[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                         {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 2},
                                         KIV::kVertexElementEnd};
  auto* vertices = KIV::NewObject<KIV::IVertexBuffer>(4, elements);
  const float data[4][5] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
  std::memcpy(vertices->LockData(KIV::kLockWrite), data, sizeof data);
  vertices->UnlockData();
  auto* indices = KIV::NewObject<KIV::CIndexBuffer>(6, KIV::CIndexBuffer::kFormatIndex16);
  const KIV::uint16 triangles[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(indices->Lock(KIV::kLockWrite), triangles, sizeof triangles);
  indices->Unlock();
  KIV::CMesh* mesh = KIV::CMeshManager::Create("Windscreen");
  mesh->AddVertexBuffer(vertices);
  mesh->SetIndexBuffer(indices);
  vertices->Release();
  indices->Release();
  return mesh;
}

class CarFixtureTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    GCLib::RegisterVehicleBehaviours();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    GCLib::ModelNamesConfig::ClearCache();
    GCLib::BehaviourConfig::ClearCache();
    const std::string model = Fixture("Buggy_GraphicConfig.xml"), behaviours = Fixture("Buggy_BehaviourConfig.xml");
    ASSERT_FALSE(model.empty());
    ASSERT_FALSE(behaviours.empty());
    Write("model.xml", model.c_str());
    Write("behaviours.xml", behaviours.c_str());
    world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
    Add("BODY");
    for (const char* w : {"FL", "FR", "RL", "RR"}) {
      Add((std::string("TYRE_") + w).c_str());
      Add((std::string("BRAKE_") + w).c_str());
    }
    KIV::CObject3d* glass = Add("WINDSCREEN");
    KIV::CMesh* mesh = Windscreen();
    glass->SetMesh(mesh);
    mesh->Release();
    // The glass stands 1 m up, the pivot low in its middle, the sweep's ends high left and right.
    Place(glass, 0, 1, 0);
    Place(Add("WIPER_PIVOT"), 0, 0.5f, 0);
    Place(Add("WIPER_START"), -0.5f, 1.5f, 0);
    Place(Add("WIPER_END"), 0.5f, 1.5f, 0);
    // The antenna's mount on the back of the roof, its base 0.1 m over it and three bones 0.25 m
    // apart, each placed in the frame of the one below; a light at each corner.
    Place(Add("ANTENNA_MOUNT"), 0, 1.2f, -1.5f);
    Place(Add("ANTENNA_BASE"), 0, 0.1f, 0);
    for (const char* bone : {"ANTENNA_MID", "ANTENNA_UPPER", "ANTENNA_TIP"}) Place(Add(bone), 0, 0.25f, 0);
    for (const char* light : {"HEADLIGHT_L", "HEADLIGHT_R", "TAILLIGHT_L", "TAILLIGHT_R"}) Add(light);
    // The crew: each seated figure with its animator holding the crew's animations.
    const std::string crewList = Fixture("Buggy_CrewAnimations.xml");
    ASSERT_FALSE(crewList.empty());
    Write("Buggy_CrewAnimations.xml", crewList.c_str());
    for (const char* seat : {"DRIVER", "CODRIVER"}) {
      KIV::CObject3d* figure = Add(seat);
      auto* animator = KIV::NewObject<KIV::CAnimator>(seat);
      animator->AddTarget(figure);
      for (const char* name : {"Crew_GearUp", "Crew_GearDown", "Crew_Handbrake", "Crew_SteerLeft", "Crew_SteerRight",
                               "Crew_LeanLeft", "Crew_LeanRight", "Crew_Crash", "Crew_Note"}) {
        KIV::CAnimation* animation = KIV::NewObject<KIV::CAnimation>(name, 1.0f);
        animator->AddBlendedAnimation(animation);
        animation->Release();
      }
      world->GetAnimators().Add(animator);
      animator->Release();
      (std::string(seat) == "DRIVER" ? driverAnimator : codriverAnimator) = animator;
    }
    component.reset(GCLib::CreateComponentFromFiles("model.xml", "behaviours.xml", nullptr, world, nullptr));
    ASSERT_NE(component, nullptr);
  }
  void TearDown() override {
    component.reset();
    if (world != nullptr) {
      world->RemoveAll();
      world->Release();
    }
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::ModelNamesConfig::ClearCache();
    GCLib::BehaviourConfig::ClearCache();
    xmltest::XmlFolderTest::TearDown();
  }
  KIV::CObject3d* Add(const char* name) {
    auto* object = KIV::NewObject<KIV::CObject3d>(name);
    world->GetObjects().Add(object);
    object->Release();
    return object;
  }
  static void Place(KIV::CObject3d* object, float x, float y, float z) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    object->SetLocalMatrix(m);
  }
  KIV::CObject3d* Find(const char* logical) const { return component->FindObject3d(Id(logical)); }

  KIV::CWorld* world = nullptr;
  KIV::CAnimator* driverAnimator = nullptr;
  KIV::CAnimator* codriverAnimator = nullptr;
  std::unique_ptr<GCLib::GraphicComponentInterface> component;
};

float Blend(const KIV::CAnimator* animator, const char* name) {
  const int index = animator->FindAnimationIndex(KIV::Hash64(name));
  return index >= 0 ? animator->GetAnimBlendingFactor(index) : -1.0f;
}

TEST_F(CarFixtureTest, TheCrewFilesItsListOnEachSeatsAnimatorAndPlaysFromTheCockpitInput) {
  ASSERT_TRUE(component->AttachBehaviours());
  component->SetAllGroupsActive(0);
  auto* driver = dynamic_cast<GCLib::CrewDriverBehaviour*>(component->FindBehaviour(Id("Driver")));
  auto* codriver = dynamic_cast<GCLib::CrewCodriverBehaviour*>(component->FindBehaviour(Id("Codriver")));
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(codriver, nullptr);
  EXPECT_EQ(driver->GetAnimator(), driverAnimator) << "the driver plays his own figure";
  EXPECT_EQ(codriver->GetAnimator(), codriverAnimator) << "the co-driver plays his own figure";
  for (GCLib::CrewAnimationsBehaviour* crew : {static_cast<GCLib::CrewAnimationsBehaviour*>(driver),
                                               static_cast<GCLib::CrewAnimationsBehaviour*>(codriver)}) {
    EXPECT_TRUE(crew->IsLoaded());
    for (int group : {GCLib::CrewAnimationsBehaviour::kGearUp, GCLib::CrewAnimationsBehaviour::kSteeringLeft,
                      GCLib::CrewAnimationsBehaviour::kCrash, GCLib::CrewAnimationsBehaviour::kPacenote}) {
      EXPECT_EQ(crew->GetGroupSize(group), 1) << group;
    }
  }
  EXPECT_TRUE(driver->GetHandle(GCLib::CrewAnimationsBehaviour::kSteeringLeft, 0).IsDelta());
  EXPECT_FALSE(driver->GetHandle(GCLib::CrewAnimationsBehaviour::kGearUp, 0).IsDelta());

  // A shift into first through the component: the driver works the lever, the co-driver does not.
  GCLib::CockpitBehaviourInput cockpit(1);
  cockpit.m_fTimeStep = 1.0f / 30.0f;
  cockpit.m_fMaxSteeringAngle = 1.0f;
  cockpit.m_fSteeringAngle = 0.0f;
  cockpit.m_iGear = 0;
  component->Update(&cockpit);
  cockpit.m_iGear = 1;
  component->Update(&cockpit);
  EXPECT_FLOAT_EQ(Blend(driverAnimator, "Crew_GearUp"), 1.0f);
  EXPECT_LE(Blend(codriverAnimator, "Crew_GearUp"), 0.0f);
}

TEST_F(CarFixtureTest, FourBrakedWheelsFollowTheirRecordsAndTheWiperIsMappedOnTheGlass) {
  ASSERT_TRUE(component->AttachBehaviours());
  component->SetAllGroupsActive(0);
  GCLib::BehaviourInputVehicle input(1);
  const char* names[] = {"FL", "FR", "RL", "RR"};
  for (int j = 0; j < 4; ++j) {
    GCLib::VehicleWheelInput wheel;
    wheel.m_uiGraphicItemId = Id((std::string("Wheel") + names[j]).c_str());
    wheel.m_fRotationAngle = 0.25f * float(j + 1);
    wheel.m_fRadius = 0.3f;
    wheel.m_fGraphicWheelValue = 0.3f;
    wheel.m_Position[0] = j < 2 ? 1.2f : -1.2f;
    wheel.m_Hub[1] = 0.1f * float(j + 1);
    if (j < 2) wheel.m_SuspensionMatrix.SetRotationY(0.4f);
    input.m_Wheels.PushBack(wheel);
  }
  struct Case {
    KIV::int32 lod;
    bool brakesMove;
  };
  for (const Case& c : {Case{-1, false}, Case{3, true}}) {
    SCOPED_TRACE(c.lod);
    input.m_iRequestedLod[0] = c.lod;
    component->Update(&input);
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    for (int j = 0; j < 4; ++j) {
      const float* tyre = Find((std::string("Tyre") + names[j]).c_str())->GetLocalMatrix();
      EXPECT_NEAR(std::atan2(tyre[6], tyre[5]), 0.25f * float(j + 1), 1e-5f) << names[j];
      EXPECT_FLOAT_EQ(tyre[0], 1.0f) << "physical radius = model radius";
      EXPECT_FLOAT_EQ(tyre[12], j < 2 ? 1.2f : -1.2f);
      const float* brake = Find((std::string("Brake") + names[j]).c_str())->GetLocalMatrix();
      EXPECT_EQ(brake[13] == 0.1f * float(j + 1), c.brakesMove) << names[j];
      if (c.brakesMove && j < 2) {
        EXPECT_NEAR(brake[2], -std::sin(0.4f), 1e-6f) << "a front brake turns with the steering";
      }
    }
  }
  auto* wiper = dynamic_cast<GCLib::WiperItem*>(component->FindGraphicItem(Id("Wiper")));
  ASSERT_NE(wiper, nullptr);
  ASSERT_TRUE(wiper->IsMappedOnGlass());
  EXPECT_NEAR(wiper->GetParams().m_fMaxAngle, 1.5707963f, 1e-5f);
  EXPECT_NEAR(wiper->GetParams().m_vPivotPos.y, -0.5f, 1e-5f);
  EXPECT_NEAR(wiper->GetParams().m_vStartPos.x, -0.5f, 1e-5f);
  EXPECT_NEAR(wiper->GetParams().m_vEndPos.x, 0.5f, 1e-5f);
  EXPECT_NEAR(wiper->GetParams().m_vEndPos.y, 1.0f, 1e-5f);
}

bool Hidden(const KIV::CObject3d* object) {
  GCLib::BufferControllersManager::GetInstance()->ApplyHiddenView(0);
  return (object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0;
}

// Driving away with the headlights on: the antenna bends back as the car gathers speed and every
// corner light is lit. The damage model's breakages put out the corner they name and, past half
// damage of "Damaged Antenna", break the antenna off (hidden, its pose frozen); a later change of
// the damage leaves the broken lights out, a repair brings the lights and the antenna back.
TEST_F(CarFixtureTest, TheAntennaSwaysAndBreaksOffAndEachCornerLightGoesOutWhereTheDamageBreaksIt) {
  ASSERT_TRUE(component->AttachBehaviours());
  component->SetAllGroupsActive(0);
  auto* antennas = dynamic_cast<GCLib::AntennaBehaviour*>(component->FindBehaviour(Id("Antennas")));
  auto* lights = dynamic_cast<GCLib::LightBehaviour*>(component->FindBehaviour(Id("Lights")));
  ASSERT_NE(antennas, nullptr);
  ASSERT_NE(lights, nullptr);
  const GCLib::AntennaBehaviour::Antenna& whip = antennas->GetAntenna(0);
  ASSERT_TRUE(whip.enabled);
  EXPECT_FALSE(antennas->GetAntenna(1).enabled) << "the car has one antenna";
  EXPECT_NEAR(whip.length, 0.75f, 1e-6f);
  EXPECT_NEAR(whip.reference.y, 1.3f, 1e-6f) << "the mount plus the base";
  EXPECT_NEAR(whip.reference.z, -1.5f, 1e-6f);
  for (int side : {GCLib::LightBehaviour::kFront, GCLib::LightBehaviour::kRear}) {
    for (int position : {GCLib::LightBehaviour::kLeft, GCLib::LightBehaviour::kRight}) {
      EXPECT_EQ(lights->GetCornerCount(side, position), 1) << side << " " << position;
    }
  }

  DamageComponent damage;
  DamageablePart* antennaPart = MemNew<DamageablePart>(&damage, u"Damaged Antenna", u"Body", 0.0f);
  damage.FrameParts.PushBack(antennaPart);
  antennas->BindDamage(&damage);
  lights->BindEvents(&damage);

  GCLib::BehaviourInputVehicle input(1);
  input.m_iViewCount = 1;
  input.m_bLightsOn = true;
  input.m_fTimeStep = 1.0f / 60.0f;
  float z = 0.0f, speed = 0.0f;
  const auto drive = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      speed += 0.1f;  // 6 m/s2
      z += speed * input.m_fTimeStep;
      input.m_PhysicsMatrix = KIV::GMatrix::IDENTITY;
      input.m_PhysicsMatrix.m[3][2] = z;
      component->Update(&input);
      GCLib::BufferControllersManager::GetInstance()->Synchronise();
    }
  };
  const KIV::CObject3d* tip = Find("AntennaTip");
  const KIV::CObject3d* mount = Find("AntennaMount");
  const char* const lamps[4] = {"HeadlightL", "HeadlightR", "TaillightL", "TaillightR"};
  drive(30);
  EXPECT_GT(std::fabs(tip->GetLocalMatrix()[6]), 1e-3f) << "the whip bends about the side axis";
  EXPECT_FLOAT_EQ(tip->GetLocalMatrix()[13], 0.25f) << "about its own joint";
  EXPECT_FALSE(Hidden(mount));
  for (const char* lamp : lamps) EXPECT_FALSE(Hidden(Find(lamp))) << lamp;

  // A crash: the front-right and the rear-left lights break, then the antenna is damaged beyond
  // half (a change of the damage that repairs no light: the broken two stay out).
  damage.SetLightBroken(1, true);
  damage.SetLightBroken(2, true);
  damage.NotifyObservers();
  damage.SetPartDamage(CObjectId("Damaged Antenna"), 0.8f, false);
  drive(1);
  const bool out[4] = {false, true, true, false};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Hidden(Find(lamps[i])), out[i]) << lamps[i];
  EXPECT_TRUE(antennas->IsDamaged());
  EXPECT_TRUE(Hidden(mount)) << "broken off";
  const float frozen = tip->GetLocalMatrix()[6];
  drive(10);
  EXPECT_EQ(tip->GetLocalMatrix()[6], frozen);

  // Repaired: every corner lights again and the antenna is back and sways on.
  damage.RepairAll();
  drive(10);
  for (const char* lamp : lamps) EXPECT_FALSE(Hidden(Find(lamp))) << lamp;
  EXPECT_FALSE(antennas->IsDamaged());
  EXPECT_FALSE(Hidden(mount));
  EXPECT_NE(tip->GetLocalMatrix()[6], frozen);
}

}  // namespace car_fixture

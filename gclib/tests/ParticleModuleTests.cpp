// The particle module: templates found by their tags, clones per vehicle, and each frame's emission
// from exhaust events, visibility, level of detail and the wheels' contact, material and wetness.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/behaviours/ParticleSystemBehaviours.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/modules/ParticleModule.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/core/Singleton.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

using GCLib::BehaviourInputVehicle;
using GraphicModule::ParticleModule;

const char* const kEffects =
    "<ParticleFile>"
    "<System Name=\"Smoke\" Life=\"0.5\"><Behaviour Class=\"LocalParticlesBehaviour\">"
    "<Param Key=\"szParentName\" Value=\"Pipe\"/></Behaviour></System><System Name=\"Dirt\" Life=\"0.5\"/>"
    "<System Name=\"Steam\" Life=\"0.5\"/>"
    "<Emitter Name=\"Exhaust\" System=\"Smoke\" EmitRate=\"20\" Spread=\"2\" GameTags=\"EXHAUST\"/>"
    "<Emitter Name=\"Lights\" System=\"Smoke\" EmitRate=\"5\" GameTags=\"FollowInputVisibility\"/>"
    "<Emitter Name=\"Steam\" System=\"Steam\" EmitRate=\"10\" Spread=\"1\" GameTags=\"EngineSmoke\"/>"
    "<Emitter Name=\"FrontDirt\" System=\"Dirt\" EmitRate=\"40\" GameTags=\"FrontWheel,SOFT_GROUND,OnContact\"/>"
    "<Emitter Name=\"RearDirt\" System=\"Dirt\" EmitRate=\"60\" GameTags=\"RearWheel,SOFT_GROUND,OnContact,TerrainHardness\"/>"
    "<Emitter Name=\"RearSpray\" System=\"Dirt\" EmitRate=\"30\" GameTags=\"RearWheel,Water,DriveByWetAmount\"/>"
    "</ParticleFile>";

// Builds the named effects into the module's world, as the game's particle resources do.
class TextEffects : public GraphicModule::ParticleResourceAccess {
 public:
  bool AddParticleObjects(const char* name, KIV::CWorld* world) override {
    asked = name;
    KIV::Particle::XMLDescriptor descriptor;
    return KIV::Particle::Factory::ParseXmlText(kEffects, std::strlen(kEffects), descriptor) &&
           KIV::Particle::Factory::ImportFromDescriptor(descriptor, world, KIV::Particle::CreationParam{});
  }
  std::string asked;
};

class ParticleModuleTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CollisionLib::MaterialsCatalog& catalog = *CollisionLib::MaterialsCatalog::GetInstance();
    dirt = catalog.AddMaterial(CObjectId("DIRT"));
    dirt->bit = 1;
    tarmac = catalog.AddMaterial(CObjectId("TARMAC"));
    tarmac->bit = 2;
    catalog.AddGroup(CObjectId("SOFT_GROUND"))->members = 1;
    GraphicModule::ParticleResourceAccess::Install(&effects);
    Write("Data/GraphicManager.xml",
          "<GraphicManager><Module ClassId=\"0x6F4DF3757846CD48\" Name=\"Particles\">"
          "<ResourceFilter>MX250_FX</ResourceFilter>"
          "<EmitterRatio><lod0>1</lod0><lod2>0.5</lod2><lod-1>7</lod-1><lod10>7</lod10><lod9>0.25</lod9></EmitterRatio>"
          "</Module></GraphicManager>");
    manager = std::make_unique<CZL_GraphicsManager>(1);
    module = static_cast<ParticleModule*>(manager->FindByClassId(GraphicModule::ClassIds::kParticleModule));
    world = static_cast<CGameWorld*>(CGameWorld::Create());
    KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
    world->AddCamera(camera);
    camera->Release();
  }
  void TearDown() override {
    manager->DetachAll();
    manager->SetWorld(nullptr);
    manager.reset();
    composites.clear();
    for (CZL_BaseVehicle* v : vehicles) MemDelete(v);
    world->Release();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GCLib::BufferControllersManager::GetInstance()->Synchronise();
    GraphicModule::ParticleResourceAccess::Install(nullptr);
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    xmltest::XmlFolderTest::TearDown();
  }
  // A bike whose wheels 0 and 1 are the items "FrontWheel" and "RearWheel".
  CZL_BaseVehicle* Bike() {
    auto composite = std::make_unique<GCLib::GraphicComponentComposite>();
    auto* sub = static_cast<GCLib::GraphicComponentVehicle*>(
        GCLib::CreateGraphicComponent(GCLib::GraphicComponentVehicle::kClassId, BehaviourInputVehicle::kClassId));
    composite->AddChild(sub, KIV::Hash64("Vehicle"));
    CZL_BaseVehicle* v = MemNew<CZL_BaseVehicle>();
    v->InitComponentSlots();
    auto* physics = MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false);
    physics->m_wheels = Physics::Wheel::ConstructArray(2);
    physics->m_numWheels = 2;
    v->SetPhysicsComponent(physics);
    v->SetGraphicComponent(composite.get());
    composites.push_back(std::move(composite));
    vehicles.push_back(v);
    return v;
  }
  BehaviourInputVehicle* InputOf(CZL_BaseVehicle* v) {
    CZL_GraphicsManager::ComponentEntry* entry = manager->FindEntry(v->GetComponentSlot0()->FindChildByRole(KIV::Hash64("Vehicle")));
    return entry != nullptr ? static_cast<BehaviourInputVehicle*>(entry->input) : nullptr;
  }
  // The input's wheels: both rolling at `speed` (m/s) on the material, in contact.
  void Roll(CZL_BaseVehicle* v, float speed, const CollisionLib::Material* ground) {
    BehaviourInputVehicle* input = InputOf(v);
    input->m_Wheels.Resize(2);
    const char* names[] = {"FrontWheel", "RearWheel"};
    for (int j = 0; j < 2; ++j) {
      GCLib::VehicleWheelInput& w = input->m_Wheels[j];
      w.m_uiGraphicItemId = CObjectId(names[j]).ToUInt64();
      w.m_fRadius = 0.5f;
      w.m_fRotationSpeed = speed / 0.5f;
      w.m_ContactPosition[0] = static_cast<float>(j);
      Physics::Wheel& wheel = *v->GetPhysicsComponent()->GetWheel(static_cast<KIV::uint32>(j));
      wheel.m_bOnGround = true;
      grounds.push_back(std::make_unique<OneMaterial>(ground));
      wheel.m_terrainFollower = nullptr;
      // The follower only answers the material here.
      followerOf[j] = grounds.back().get();
    }
    input->m_fTimeStep = 0.1f;
  }
  // A ground record that stands on one material.
  class OneMaterial : public CollisionLib::TerrainFollower {
   public:
    explicit OneMaterial(const CollisionLib::Material* material) { m_pMaterial = material; }
    bool MoveTo(const KIV::GVector3&) override { return false; }
    bool Locate(const KIV::GVector3&) override { return false; }
    void WriteState(NET::BitStream&) const override {}
    void ReadState(const NET::BitStream&) override {}
    void WriteCompressed(NET::BitStream&) const override {}
    void ReadCompressed(const NET::BitStream&) override {}
    CollisionLib::TerrainFollowerState& SaveState(CollisionLib::TerrainFollowerState& state) const override { return state; }
    void LoadState(const CollisionLib::TerrainFollowerState&) override {}
    void CopyFrom(const CollisionLib::TerrainFollower&) override {}
    bool IsOnTerrain() const override { return true; }
    void Reset() override {}
    void Initalize(const KIV::GVector3&, int) override {}
    int GetTriangleIndex() const override { return 0; }
    void MoveTowardsTriangleCentre() override {}
  };
  void Bind(CZL_BaseVehicle* v) {
    for (int j = 0; j < 2; ++j) v->GetPhysicsComponent()->GetWheel(static_cast<KIV::uint32>(j))->m_terrainFollower = followerOf[j];
  }
  void Unbind(CZL_BaseVehicle* v) {
    for (int j = 0; j < 2; ++j) v->GetPhysicsComponent()->GetWheel(static_cast<KIV::uint32>(j))->m_terrainFollower = nullptr;
  }
  // A bike of the module's world rolling at 10 m/s on dirt, its wheels on the ground, drawn at level 0.
  CZL_BaseVehicle* RollingBikeOnDirt() {
    manager->SetWorld(world);
    CZL_BaseVehicle* bike = Bike();
    manager->AddVehicle(bike);
    Roll(bike, 10.0f, dirt);
    Bind(bike);
    InputOf(bike)->m_iRequestedLod[0] = 0;
    return bike;
  }
  KIV::Particle::CParticleSystem* SystemNamed(const char* name) {
    auto& objects = module->GetParticleWorld()->GetObjects();
    for (int i = 0; i < objects.GetSize(); ++i) {
      auto* system = dynamic_cast<KIV::Particle::CParticleSystem*>(objects.GetAt(i));
      if (system != nullptr && std::string(system->GetName()) == name) return system;
    }
    return nullptr;
  }
  const ParticleModule::EmitterGroup& WheelGroup(int row, const char* wheel, const char* material) {
    const ParticleModule::WheelEmitterSet* found = nullptr;
    for (int s = 0; s < ParticleModule::kWheelSets; ++s) {
      if (module->GetVehicle(row).wheels[s].wheelId == CObjectId(wheel)) found = &module->GetVehicle(row).wheels[s];
    }
    EXPECT_NE(found, nullptr) << wheel;
    for (int i = 0; i < found->materialIds.Count(); ++i) {
      if (found->materialIds[i] == CObjectId(material)) return found->groups[i];
    }
    ADD_FAILURE() << material;
    return found->groups[0];
  }

  TextEffects effects;
  CollisionLib::Material* dirt = nullptr;
  CollisionLib::Material* tarmac = nullptr;
  std::unique_ptr<CZL_GraphicsManager> manager;
  ParticleModule* module = nullptr;
  CGameWorld* world = nullptr;
  std::vector<std::unique_ptr<GCLib::GraphicComponentComposite>> composites;
  std::vector<CZL_BaseVehicle*> vehicles;
  std::vector<std::unique_ptr<OneMaterial>> grounds;
  CollisionLib::TerrainFollower* followerOf[2] = {nullptr, nullptr};
};

TEST_F(ParticleModuleTest, TheElementGivesTheFilterAndTheRatiosOfLevelsZeroToNineOnly) {
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetResourceFilter(), "MX250_FX");
  EXPECT_FLOAT_EQ(module->GetLodRatio(0), 1.0f);
  EXPECT_FLOAT_EQ(module->GetLodRatio(1), 0.9f) << "a level not named keeps its default";
  EXPECT_FLOAT_EQ(module->GetLodRatio(2), 0.5f);
  EXPECT_FLOAT_EQ(module->GetLodRatio(9), 0.25f);
  // No view reporting a level (-1 read as the largest) and levels past the table take the last.
  const struct {
    KIV::int32 level;
    float ratio;
  } levels[] = {{0, 1.0f}, {2, 0.5f}, {9, 0.25f}, {10, 0.25f}, {-1, 0.25f}, {1000, 0.25f}};
  for (const auto& l : levels) EXPECT_FLOAT_EQ(module->RatioOfLevel(l.level), l.ratio) << l.level;
  EXPECT_FALSE(module->IsActive());
}

// A group sets its emitters to a base factor again only once the factor or the emitters changed or
// its wheel setting wrote their rates: the same factor again would give the same rates, which only the
// group sets. (A rate marked on the emitter shows whether the group wrote it.)
TEST(ParticleEmitterGroup, ABaseFactorIsSetAgainOnlyAfterItOrTheRatesOrTheEmittersChanged) {
  KIV::Particle::Emitter* emitter = KIV::NewObject<KIV::Particle::Emitter>("Pipe");
  emitter->SetParameter(KIV::Particle::EmitterParam{10.0f, 2.0f});
  ParticleModule::EmitterGroup group;
  group.Append(emitter);
  const struct {
    const char* what;
    int change;  // 0 none, 1 the wheel setting, 2 the emitters taken again
    float factor, rate, spread;
  } steps[] = {{"a first factor", 0, 0.5f, 5.0f, 1.0f},
               {"the same factor", 0, 0.5f, 7.0f, 7.0f},
               {"another factor", 0, 1.0f, 10.0f, 2.0f},
               {"the same factor after the wheel setting", 1, 1.0f, 10.0f, 2.0f},
               {"the same factor after the emitters were taken again", 2, 1.0f, 10.0f, 2.0f},
               {"the same factor again", 0, 1.0f, 7.0f, 7.0f}};
  for (const auto& step : steps) {
    if (step.change == 1) group.SetEmission(0.0f, 0.0f, 1.0f, 1.0f);
    if (step.change == 2) {
      group.Release();
      group.Append(emitter);
    }
    emitter->SetEmissionRate(7.0f, 7.0f);
    group.SetBase(step.factor);
    EXPECT_EQ(emitter->GetEmissionRate(), step.rate) << step.what;
    EXPECT_EQ(emitter->GetEmissionRateSpread(), step.spread) << step.what;
  }
  group.Release();
  emitter->Release();
}

TEST_F(ParticleModuleTest, TheScanSortsTheTemplatesByTagAndSilencesThem) {
  manager->SetWorld(world);
  EXPECT_EQ(effects.asked, "MX250_FX");
  ASSERT_TRUE(module->IsActive());
  ASSERT_EQ(module->GetExhaustTemplates().Count(), 1);
  EXPECT_STREQ(module->GetExhaustTemplates().emitters[0]->GetName(), "Exhaust");
  EXPECT_FLOAT_EQ(module->GetExhaustTemplates().baseRates[0], 20.0f);
  EXPECT_FLOAT_EQ(module->GetExhaustTemplates().emitters[0]->GetEmissionRate(), 0.0f);
  EXPECT_EQ(module->GetVisibilityTemplates().Count(), 1);
  ASSERT_EQ(module->GetEngineSmokeTemplates().Count(), 1);
  EXPECT_FLOAT_EQ(module->GetEngineSmokeTemplates().emitters[0]->GetEmissionRate(), 0.0f);

  // "FrontWheel", a material group and "OnContact": the front set, that group's entry, flagged, silent.
  const ParticleModule::WheelEmitterSet& front = module->GetWheelSet(0);
  EXPECT_EQ(front.wheelId, CObjectId("FrontWheel"));
  ASSERT_EQ(front.groups.Count(), 1);
  EXPECT_EQ(front.materialIds[0], CObjectId("SOFT_GROUND"));
  EXPECT_NE(front.materialGroups[0], nullptr);
  EXPECT_EQ(front.groups[0].onContact[0], 1);
  EXPECT_FLOAT_EQ(front.groups[0].hardness[0], 0.0f);
  EXPECT_FLOAT_EQ(front.groups[0].emitters[0]->GetEmissionRate(), 0.0f);
  const ParticleModule::WheelEmitterSet& rear = module->GetWheelSet(1);
  EXPECT_EQ(rear.wheelId, CObjectId("RearWheel"));
  ASSERT_EQ(rear.groups.Count(), 2);
  EXPECT_EQ(rear.materialGroups[1], nullptr) << "the water entry has no group";
  EXPECT_EQ(rear.groups[1].wetDriven[0], 1);
  EXPECT_FLOAT_EQ(rear.groups[0].hardness[0], 1.0f);

  // Two more wheel names fit; a fifth is refused. Finding claims none.
  EXPECT_EQ(module->FindWheelSet(CObjectId("FrontLeftWheel")), -1);
  EXPECT_EQ(module->ClaimWheelSet(CObjectId("FrontLeftWheel")), 2);
  EXPECT_EQ(module->FindWheelSet(CObjectId("FrontLeftWheel")), 2);
  EXPECT_EQ(module->ClaimWheelSet(CObjectId("FrontRightWheel")), 3);
  EXPECT_EQ(module->ClaimWheelSet(CObjectId("RearLeftWheel")), -1);
  EXPECT_EQ(module->ClaimWheelSet(CObjectId("FrontWheel")), 0);
  EXPECT_EQ(module->FindWheelSet(CObjectId("RearWheel")), 1);

  // The world taken away gives the templates their rates back.
  manager->SetWorld(nullptr);
  EXPECT_FLOAT_EQ(module->GetExhaustTemplates().emitters[0]->GetEmissionRate(), 20.0f);
}

TEST_F(ParticleModuleTest, AnExhaustEventMakesFourFramesOfFullExhaust) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = Bike();
  manager->AddVehicle(bike);
  ASSERT_EQ(module->GetVehicleCount(), 1);
  const ParticleModule::VechicleContainer& row = module->GetVehicle(0);
  ASSERT_EQ(row.exhaust.Count(), 1);
  KIV::Particle::Emitter* clone = row.exhaust.emitters[0];
  EXPECT_NE(clone, module->GetExhaustTemplates().emitters[0]);
  InputOf(bike)->m_fTimeStep = 0.1f;
  module->Update(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(clone->GetEmissionRate(), 0.0f) << "no event yet";
  EXPECT_FLOAT_EQ(row.visibility.emitters[0]->GetEmissionRate(), 5.0f);

  bike->GetPhysicsComponent()->RollBackfire(2.0f, 2.0f);  // every roll falls below: backfire and effect
  std::vector<float> rates;
  for (int frame = 0; frame < 7; ++frame) {
    module->Update(0.0f, 0.1f);
    rates.push_back(clone->GetEmissionRate());
  }
  // The timer counts 0.3 down by 0.1 in floats: it is still a hair above zero after three frames, so
  // the burst lasts four frames plus the one that finds it below.
  EXPECT_EQ(rates, (std::vector<float>{20, 20, 20, 20, 20, 0, 0}));
  EXPECT_FLOAT_EQ(clone->GetEmissionRateSpread(), 0.0f);

  // Hidden in every view: nothing.
  InputOf(bike)->m_bHide[0] = true;
  bike->GetPhysicsComponent()->RollBackfire(2.0f, 2.0f);
  module->Update(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(clone->GetEmissionRate(), 0.0f);
  EXPECT_FLOAT_EQ(row.visibility.emitters[0]->GetEmissionRate(), 0.0f);
}

// A spell out of every view counts what the bike's clones emitted from its first update to the one
// that finds the bike in view again, not what they emitted while it was seen, spell after spell.
TEST_F(ParticleModuleTest, ASpellOutOfEveryViewCountsOnlyWhatItsBikeEmittedMeanwhile) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = Bike();
  manager->AddVehicle(bike);
  ASSERT_EQ(module->GetVehicleCount(), 1);
  const ParticleModule::VechicleContainer& row = module->GetVehicle(0);
  ASSERT_EQ(row.visibility.Count(), 1);
  KIV::Particle::Emitter* clone = row.visibility.emitters[0];
  KIV::Particle::CParticleSystem* system = nullptr;
  auto& objects = module->GetParticleWorld()->GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    auto* s = dynamic_cast<KIV::Particle::CParticleSystem*>(objects.GetAt(i));
    if (s != nullptr && s->HasEmitter(clone)) system = s;
  }
  ASSERT_NE(system, nullptr);
  InputOf(bike)->m_fTimeStep = 0.1f;
  const auto stepSecond = [system] {
    for (int i = 0; i < 10; ++i) system->Step(nullptr, 0.0f, 0.1f, 1.0f);
  };
  const struct {
    float seenRate;    // what the clone emits a second while the bike is seen
    float hiddenRate;  // set on it while the bike is out of every view
    KIV::uint32 counted;
  } spells[] = {{5.0f, 3.0f, 3u}, {5.0f, 2.0f, 2u}, {5.0f, 0.0f, 0u}};
  for (const auto& spell : spells) {
    InputOf(bike)->m_bHide[0] = false;
    module->Update(0.0f, 0.1f);
    EXPECT_FLOAT_EQ(clone->GetEmissionRate(), spell.seenRate);
    stepSecond();
    InputOf(bike)->m_bHide[0] = true;
    module->Update(0.0f, 0.1f);
    EXPECT_FLOAT_EQ(clone->GetEmissionRate(), 0.0f);
    clone->SetEmissionRate(spell.hiddenRate);
    stepSecond();
    module->Update(0.0f, 0.1f);
    EXPECT_EQ(row.hiddenFrames, 2u);
    InputOf(bike)->m_bHide[0] = false;
    module->Update(0.0f, 0.1f);
    EXPECT_EQ(row.hiddenEmitted, spell.counted) << spell.hiddenRate;
  }
}

TEST_F(ParticleModuleTest, WheelsThrowTheirMaterialsDirtWhileInContactAndAWetWheelDrivesTheSpray) {
  CZL_BaseVehicle* bike = RollingBikeOnDirt();
  InputOf(bike)->m_Wheels[1].m_fSurfaceValue = 1.0f;  // hard enough for the hardness-weighted dirt
  module->Update(0.0f, 0.1f);
  const ParticleModule::EmitterGroup& frontDirt = WheelGroup(0, "FrontWheel", "SOFT_GROUND");
  const ParticleModule::EmitterGroup& rearDirt = WheelGroup(0, "RearWheel", "SOFT_GROUND");
  const ParticleModule::EmitterGroup& spray = WheelGroup(0, "RearWheel", "Water");
  EXPECT_FLOAT_EQ(frontDirt.emitters[0]->GetEmissionRate(), 40.0f) << "10 m/s is the top of the ramp";
  EXPECT_FLOAT_EQ(rearDirt.emitters[0]->GetEmissionRate(), 60.0f);
  EXPECT_FLOAT_EQ(spray.emitters[0]->GetEmissionRate(), 0.0f);
  EXPECT_FLOAT_EQ(rearDirt.emitters[0]->GetLocalMatrix()[12], 1.0f) << "placed at the rear contact";

  struct Case {
    const char* what;
    float speed;
    bool contact;
    const CollisionLib::Material* ground;
    float wet;
    KIV::int32 lod;
    float rear, spray;
    bool hidden;  // out of every view
  } cases[] = {
      {"half way up the ramp", 5.5f, true, dirt, 0.0f, 0, 30.0f, 0.0f, false},
      {"in the air", 10.0f, false, dirt, 0.0f, 0, 0.0f, 0.0f, false},
      {"another material", 10.0f, true, tarmac, 0.0f, 0, 0.0f, 0.0f, false},
      {"wet dirt: the spray instead", 10.0f, true, dirt, 0.5f, 0, 0.0f, 30.0f, false},
      {"out of every view", 10.0f, true, dirt, 0.0f, 0, 0.0f, 0.0f, true},
      {"wet and out of every view", 10.0f, true, dirt, 0.5f, 0, 0.0f, 0.0f, true},
      {"level 2: half the speed on the ramp", 10.0f, true, dirt, 0.0f, 2, 60.0f * 4.0f / 9.0f, 0.0f, false},
      {"no level reported: the last ratio", 10.0f, true, dirt, 0.0f, -1, 60.0f * 1.5f / 9.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unbind(bike);
    Roll(bike, c.speed, c.ground);
    Bind(bike);
    InputOf(bike)->m_Wheels[1].m_fSurfaceValue = 1.0f;
    InputOf(bike)->m_iRequestedLod[0] = c.lod;
    bike->GetPhysicsComponent()->GetWheel(1)->m_bOnGround = c.contact;
    bike->GetPhysicsComponent()->GetWheel(1)->m_sContact.m_wetPercentage = c.wet;
    InputOf(bike)->m_bHide[0] = c.hidden;
    module->Update(0.0f, 0.1f);
    EXPECT_NEAR(rearDirt.emitters[0]->GetEmissionRate(), c.rear, 1e-4f);
    EXPECT_NEAR(spray.emitters[0]->GetEmissionRate(), c.spray, 1e-4f);
  }
  InputOf(bike)->m_bHide[0] = false;

  // Stepped with the frames (as the race world's particle pass steps the systems), the clones'
  // particles stand at the wheel.
  Unbind(bike);
  Roll(bike, 10.0f, dirt);
  Bind(bike);
  InputOf(bike)->m_Wheels[1].m_fSurfaceValue = 1.0f;
  InputOf(bike)->m_iRequestedLod[0] = 0;
  KIV::Particle::CParticleSystem* dirtSystem = SystemNamed("Dirt");
  ASSERT_NE(dirtSystem, nullptr);
  for (int i = 0; i < 3; ++i) {
    module->Update(0.0f, 0.1f);
    dirtSystem->Step(nullptr, 0.0f, 0.1f, 1.0f);
  }
  EXPECT_GT(rearDirt.emitters[0]->GetParticleCount(), 10u);
  EXPECT_FLOAT_EQ(rearDirt.emitters[0]->GetParticlePositions()[0], 1.0f);
  Unbind(bike);
}

// A wheel's dirt that stopped while the wheel flew comes back where the wheel lands, not where it
// took off: the frames without dirt leave the emitters where they were.
TEST_F(ParticleModuleTest, DirtThatStoppedInTheAirComesBackAtTheLandingContact) {
  CZL_BaseVehicle* bike = RollingBikeOnDirt();
  GCLib::VehicleWheelInput& rear = InputOf(bike)->m_Wheels[1];
  rear.m_fSurfaceValue = 1.0f;
  Physics::Wheel& wheel = *bike->GetPhysicsComponent()->GetWheel(1);
  module->Update(0.0f, 0.1f);
  const KIV::Particle::Emitter& rearDirt = *WheelGroup(0, "RearWheel", "SOFT_GROUND").emitters[0];
  ASSERT_GT(rearDirt.GetEmissionRate(), 0.0f);
  const float takeOff = rearDirt.GetLocalMatrix()[12];
  wheel.m_bOnGround = false;
  for (const float x : {3.0f, 5.0f}) {
    rear.m_ContactPosition[0] = x;
    module->Update(0.0f, 0.1f);
    ASSERT_EQ(rearDirt.GetEmissionRate(), 0.0f) << "in the air at " << x;
    EXPECT_FLOAT_EQ(rearDirt.GetLocalMatrix()[12], takeOff) << "in the air at " << x;
  }
  wheel.m_bOnGround = true;
  rear.m_ContactPosition[0] = 7.0f;
  module->Update(0.0f, 0.1f);
  KIV::Particle::CParticleSystem* dirtSystem = SystemNamed("Dirt");
  ASSERT_NE(dirtSystem, nullptr);
  dirtSystem->Step(nullptr, 0.0f, 0.1f, 1.0f);
  ASSERT_GT(rearDirt.GetParticleCount(), 0u);
  for (size_t i = 0; i < rearDirt.GetParticlePositions().size(); i += 4) {
    EXPECT_FLOAT_EQ(rearDirt.GetParticlePositions()[i], 7.0f) << "particle " << i / 4;
  }
  Unbind(bike);
}

// A wheel no emitter names throws nothing and takes no wheel set, frame after frame: the free sets
// stay for wheel names the scan finds later.
TEST_F(ParticleModuleTest, AWheelNoEmitterNamesTakesNoSet) {
  CZL_BaseVehicle* bike = RollingBikeOnDirt();
  InputOf(bike)->m_Wheels[0].m_uiGraphicItemId = CObjectId("SpareWheel").ToUInt64();
  for (int i = 0; i < 2; ++i) module->Update(0.0f, 0.1f);
  EXPECT_EQ(module->FindWheelSet(CObjectId("SpareWheel")), -1);
  for (int s = 2; s < ParticleModule::kWheelSets; ++s) EXPECT_TRUE(module->GetWheelSet(s).IsFree()) << s;
  EXPECT_FLOAT_EQ(WheelGroup(0, "RearWheel", "SOFT_GROUND").emitters[0]->GetEmissionRate(), 60.0f) << "the known wheel goes on";
  Unbind(bike);
}

// The engine smokes by the average damage of the engine's parts (the other areas don't count), and
// not at all while the bike is out of every view or once the engine is mended.
TEST_F(ParticleModuleTest, ADamagedEngineSmokesByItsDamageWhileTheBikeIsSeen) {
  manager->SetWorld(world);
  DamageComponent damage;
  const struct {
    const char16_t* key;
    const char16_t* area;
    float damage;
  } parts[] = {{u"Cylinder", u"Engine", 0.5f}, {u"Piston", u"Engine", 0.25f}, {u"Fork", u"Front", 1.0f}};
  for (const auto& p : parts) {
    DamageablePart* part = MemNew<DamageablePart>(&damage, p.key, p.area, 0.0f);
    part->SetDamage(p.damage);
    damage.FrameParts.PushBack(part);
  }
  CZL_BaseVehicle* bike = Bike();
  bike->SetDamageComponent(&damage);
  manager->AddVehicle(bike);
  ASSERT_EQ(module->GetVehicleCount(), 1);
  const ParticleModule::EmitterGroup& smoke = module->GetVehicle(0).engineSmoke;
  ASSERT_EQ(smoke.Count(), 1);
  module->Update(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(smoke.emitters[0]->GetEmissionRate(), 10.0f * 0.375f);
  EXPECT_FLOAT_EQ(smoke.emitters[0]->GetEmissionRateSpread(), 1.0f * 0.375f);
  InputOf(bike)->m_bHide[0] = true;
  module->Update(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(smoke.emitters[0]->GetEmissionRate(), 0.0f) << "out of every view";
  InputOf(bike)->m_bHide[0] = false;
  for (int i = 0; i < 2; ++i) damage.FrameParts[i]->SetDamage(0.0f);
  module->Update(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(smoke.emitters[0]->GetEmissionRate(), 0.0f) << "mended";
  // The smoke follows a part added later, and one that tells no component of its changes.
  DamageablePart* valve = MemNew<DamageablePart>(nullptr, u"Valve", u"Engine", 0.0f);
  valve->SetDamage(0.75f);
  damage.FrameParts.PushBack(valve);
  module->Update(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(smoke.emitters[0]->GetEmissionRate(), 10.0f * 0.25f) << "a third engine part";
  valve->SetDamage(0.3f);
  module->Update(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(smoke.emitters[0]->GetEmissionRate(), 10.0f * 0.1f) << "its change unannounced";
  damage.FrameParts[0]->SetDamage(0.6f);
  module->Update(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(smoke.emitters[0]->GetEmissionRate(), 10.0f * 0.3f);
  manager->RemoveVehicle(bike);
  bike->SetDamageComponent(nullptr);
}

// Every bike's exhaust clones share the exhaust system and its local behaviour, yet each bike's
// smoke comes out of its own pipe and travels with that bike only.
TEST_F(ParticleModuleTest, EachBikesExhaustLeavesItsOwnPipeInTheSharedSystem) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bikes[] = {Bike(), Bike()};
  const float pipeAt[2][3] = {{10.0f, 1.0f, 20.0f}, {-30.0f, 2.0f, 5.0f}};
  KIV::CObject3d* pipes[2] = {};
  for (int b = 0; b < 2; ++b) {
    pipes[b] = KIV::NewObject<KIV::CObject3d>("Pipe");
    float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int a = 0; a < 3; ++a) at[12 + a] = pipeAt[b][a];
    pipes[b]->SetLocalMatrix(at);
    bikes[b]->GetComponentSlot0()->FindChildByRole(KIV::Hash64("Vehicle"))->AddObject3d(pipes[b], "Pipe");
    manager->AddVehicle(bikes[b]);
    InputOf(bikes[b])->m_fTimeStep = 0.1f;
  }
  ASSERT_EQ(module->GetVehicleCount(), 2);
  KIV::Particle::CParticleSystem* smoke = SystemNamed("Smoke");
  ASSERT_NE(smoke, nullptr);
  auto* local = static_cast<GameLib::LocalParticlesBehaviour*>(smoke->GetBehaviour(GameLib::LocalParticlesBehaviour::kClassId));
  ASSERT_NE(local, nullptr);
  KIV::Particle::Emitter* clones[2] = {module->GetVehicle(0).exhaust.emitters[0], module->GetVehicle(1).exhaust.emitters[0]};
  EXPECT_EQ(local->GetParent(clones[0]), pipes[0]);
  EXPECT_EQ(local->GetParent(clones[1]), pipes[1]);
  EXPECT_EQ(local->GetParent(), nullptr) << "the system itself follows nothing";

  auto burst = [&] {
    for (CZL_BaseVehicle* b : bikes) b->GetPhysicsComponent()->RollBackfire(2.0f, 2.0f);
    module->Update(0.0f, 0.1f);
    smoke->Step(nullptr, 0.0f, 0.1f, 1.0f);
  };
  burst();
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(b);
    ASSERT_EQ(clones[b]->GetParticleCount(), 2u) << "20 particles/s for 0.1 s";
    const std::vector<float>& p = clones[b]->GetParticlePositions();
    for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(p[static_cast<size_t>(a)], pipeAt[b][a]);
  }
  // Bike 0 moves on by 2 m along x: its smoke goes with it, bike 1's stays.
  float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, pipeAt[0][0] + 2.0f, pipeAt[0][1], pipeAt[0][2], 1};
  pipes[0]->SetLocalMatrix(moved);
  burst();
  EXPECT_FLOAT_EQ(clones[0]->GetParticlePositions()[0], pipeAt[0][0] + 2.0f);
  EXPECT_FLOAT_EQ(clones[1]->GetParticlePositions()[0], pipeAt[1][0]);

  // A bike that leaves takes its clone out of the system, and the behaviour forgets it.
  clones[0]->AddRef();
  manager->RemoveVehicle(bikes[0]);
  EXPECT_FALSE(smoke->HasEmitter(clones[0]));
  EXPECT_EQ(local->GetParent(clones[0]), nullptr);
  EXPECT_EQ(local->GetParent(clones[1]), pipes[1]);
  clones[0]->Release();
  for (KIV::CObject3d* pipe : pipes) pipe->Release();
}

TEST_F(ParticleModuleTest, RemovingTheMiddleBikeKeepsTheOthersAndTakesItsClonesOutOfTheSystems) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bikes[] = {Bike(), Bike(), Bike()};
  for (CZL_BaseVehicle* b : bikes) manager->AddVehicle(b);
  ASSERT_EQ(module->GetVehicleCount(), 3);
  auto* smoke = static_cast<KIV::Particle::CParticleSystem*>(module->GetParticleWorld()->GetObjects().GetAt(0));
  EXPECT_EQ(smoke->GetNumEmitters(), 2 + 3 * 2);
  manager->RemoveVehicle(bikes[1]);
  ASSERT_EQ(module->GetVehicleCount(), 2);
  EXPECT_EQ(module->GetVehicle(0).vehicle, bikes[0]);
  EXPECT_EQ(module->GetVehicle(1).vehicle, bikes[2]);
  EXPECT_EQ(smoke->GetNumEmitters(), 2 + 2 * 2);
  manager->RemoveVehicle(bikes[1]);  // no row: nothing
  EXPECT_EQ(module->GetVehicleCount(), 2);
}

// A bike's clones leave the systems they went into even once the particle world no longer lists a
// system that still lives: a clone left behind would be stepped with the system as long as it lives.
TEST_F(ParticleModuleTest, ARemovedBikeTakesItsClonesOutOfASystemTheWorldNoLongerLists) {
  manager->SetWorld(world);
  CZL_BaseVehicle* bike = Bike();
  manager->AddVehicle(bike);
  KIV::Particle::CParticleSystem* smoke = SystemNamed("Smoke");
  ASSERT_NE(smoke, nullptr);
  ASSERT_EQ(smoke->GetNumEmitters(), 2 + 2);  // the exhaust and lights templates and their clones
  smoke->AddRef();
  ASSERT_TRUE(module->GetParticleWorld()->GetObjects().Remove(smoke));
  manager->RemoveVehicle(bike);
  EXPECT_EQ(module->GetVehicleCount(), 0);
  EXPECT_EQ(smoke->GetNumEmitters(), 2);
  smoke->Release();
}

// Only a system the particle world still lists takes clones: a bike added after the world let one go
// clones none of its templates (into a system that is no longer stepped or drawn) and all the others.
TEST_F(ParticleModuleTest, ABikeClonesNoTemplateOfASystemTheWorldNoLongerLists) {
  manager->SetWorld(world);
  KIV::Particle::CParticleSystem* smoke = SystemNamed("Smoke");
  ASSERT_NE(smoke, nullptr);
  smoke->AddRef();
  ASSERT_TRUE(module->GetParticleWorld()->GetObjects().Remove(smoke));
  CZL_BaseVehicle* bike = Bike();
  manager->AddVehicle(bike);
  ASSERT_EQ(module->GetVehicleCount(), 1);
  EXPECT_EQ(module->GetVehicle(0).exhaust.Count(), 0);
  EXPECT_EQ(module->GetVehicle(0).visibility.Count(), 0);
  EXPECT_EQ(smoke->GetNumEmitters(), 2) << "the exhaust and lights templates alone";
  EXPECT_EQ(module->GetVehicle(0).engineSmoke.Count(), 1) << "the steam system is still listed";
  EXPECT_EQ(WheelGroup(0, "RearWheel", "SOFT_GROUND").Count(), 1);
  manager->RemoveVehicle(bike);
  smoke->Release();
}

}  // namespace

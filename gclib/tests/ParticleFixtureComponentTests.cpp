// The burning-barrels fixture component, built from its two configuration files as the game builds
// components: its ambient dust follows the camera and its fires start, burn and go out on events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "gclib/behaviours/AmbientParticlesBehaviour.h"
#include "gclib/behaviours/EventDrivenParticlesBehaviour.h"
#include "gclib/behaviours/ParticleSystemBehaviours.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/config/GraphicConfig.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Hash.h"
#include "kiv/core/Object.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Reads a whole fixture file in binary, so its bytes arrive unchanged. A file that cannot be
// opened gives an empty string and no error, which is why SetUp checks both texts before it uses
// them. Without the environment variable the path is relative to the working directory.
std::string ParticleFixture(const char* name) {
  const char* folder = std::getenv("ZEPH_TEST_DATA");
  std::ifstream in(std::string(folder != nullptr ? folder : "data") + "/Particles/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a small world with a dust system and a fire system, then lets the two configuration files
// assemble the component on top of it. The tests then drive it as the game would, with camera
// moves, updates and raised events.
class BarrelsFixtureTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    // Both caches outlive a single test, so they are emptied here and again in TearDown. Otherwise
    // a configuration read by another test could answer for the files written below.
    GCLib::ModelNamesConfig::ClearCache();
    GCLib::BehaviourConfig::ClearCache();
    const std::string model = ParticleFixture("Barrels_GraphicConfig.xml"), behaviours = ParticleFixture("Barrels_BehaviourConfig.xml");
    ASSERT_FALSE(model.empty());
    ASSERT_FALSE(behaviours.empty());
    Write("model.xml", model.c_str());
    Write("behaviours.xml", behaviours.c_str());
    world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
    dustSystem = System("DUST_SYSTEM");
    // The fixture keeps its own reference to this behaviour until TearDown, so a test can ask it
    // for its reference camera.
    size = KIV::NewObject<GameLib::ConstSizeParticlesBehaviour>();
    dustSystem->AddBehaviour(size);
    dust = Emitter("DUST", dustSystem, 50.0f, false);
    fireSystem = System("FIRE_SYSTEM");
    sparks = Emitter("FIRE_SPARKS", fireSystem, 100.0f, false);
    smoke = Emitter("FIRE_SMOKE", fireSystem, 20.0f, true);
    // The systems and emitters are already in the world at this point. The component is handed
    // that world, and its behaviours find their emitters there when they attach.
    component.reset(GCLib::CreateComponentFromFiles("model.xml", "behaviours.xml", nullptr, world, nullptr));
    ASSERT_NE(component, nullptr);
    ASSERT_TRUE(component->AttachBehaviours());
    component->SetAllGroupsActive(0);
    camera = KIV::NewObject<KIV::CCamera>(1u);
    // A half width of 0.5 at the near depth of 0.5 gives a half width of 1 per metre of depth. The
    // places expected of the dust are worked out from this.
    const float frustum[6] = {0.5f, -0.5f, 0.25f, -0.25f, 0.5f, 1000.0f};
    camera->SetFrustumParams(frustum);
    KIV::CCamera* views[] = {camera};
    input.SetViews(views, 1);
    // Five updates of this length bring a ramp that starts at 0 to 0.5.
    input.m_fTimeStep = 0.1f;
  }
  // Undone from the user to the used: the input lets go of the camera, the component goes next,
  // and the world it was built on is emptied and released after it.
  void TearDown() override {
    input.SetViews(nullptr, 0);
    component.reset();
    size->Release();
    camera->Release();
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
  // The world's reference keeps the system alive once the local one is released, so the pointer
  // returned is borrowed and good for as long as the world holds the object.
  KIV::Particle::CParticleSystem* System(const char* name) {
    KIV::Particle::SystemDescriptor descriptor;
    descriptor.name = name;
    auto* system = KIV::NewObject<KIV::Particle::CParticleSystem>(descriptor, 1000u);
    world->GetObjects().Add(system);
    system->Release();
    return system;
  }
  // The rate is stored twice, as the emitter's parameter and as its live emission rate. A ramped
  // emitter takes its rate from the ratio property instead, which is how the smoke differs from
  // the sparks. As with the systems, the pointer returned is borrowed.
  KIV::Particle::Emitter* Emitter(const char* name, KIV::Particle::CParticleSystem* system, float rate, bool ramped) {
    auto* e = KIV::NewObject<KIV::Particle::Emitter>(name);
    e->SetParameter(KIV::Particle::EmitterParam{rate, 0.0f});
    e->SetEmissionRate(rate, 0.0f);
    e->SetHandles(ramped, false);
    system->AddEmitter(e);
    world->GetObjects().Add(e);
    e->Release();
    return e;
  }
  // Finds a behaviour by the hash of its name. The result is null both for an unknown name and for
  // a behaviour of another type, so the tests check it before relying on it.
  template <class T>
  T* Behaviour(const char* name) const {
    return dynamic_cast<T*>(component->FindBehaviour(KIV::Hash64(name)));
  }
  // The path decides the record: the start path sends type, effect, place and intensity, and every
  // other path sends the shorter update record, for which x is ignored.
  void Raise(const char* path, const char* effect, float intensity, float x) {
    if (std::string(path) == "Test/Barrels/Start") {
      GCLib::StartParticleEffectParams p;
      p.m_oType = CObjectId("BarrelFire");
      p.m_oIdentifier = CObjectId(effect);
      // The place travels in the last row of the matrix, so this element is the x of the
      // translation.
      p.m_fTransformation.m[3][0] = x;
      p.m_fIntesity = intensity;
      EventRegistry::GetInstance()->RaiseEvent(path, GCLib::StartParticleEffectParams::GetMetadata(), &p);
    } else {
      GCLib::UpdateParticleEffectParams p;
      p.m_oIdentifier = CObjectId(effect);
      p.m_fIntesity = intensity;
      EventRegistry::GetInstance()->RaiseEvent(path, GCLib::UpdateParticleEffectParams::GetMetadata(), &p);
    }
  }
  // Every emitter of the fire system but the two templates: the fires' clones.
  unsigned CloneParticles() const {
    unsigned count = 0;
    for (int i = 0; i < fireSystem->GetNumEmitters(); ++i) {
      const KIV::Particle::Emitter* e = fireSystem->GetEmitter(i);
      // The templates are recognised by address, so what remains is what the slots added, in use
      // or not.
      if (e != sparks && e != smoke) count += e->GetParticleCount();
    }
    return count;
  }

  KIV::CWorld* world = nullptr;
  // This and the other system and emitter pointers are borrowed from the world. The world, the
  // size behaviour and the camera are references of the fixture's own, which TearDown gives back.
  KIV::Particle::CParticleSystem* dustSystem = nullptr;
  KIV::Particle::CParticleSystem* fireSystem = nullptr;
  GameLib::ConstSizeParticlesBehaviour* size = nullptr;
  KIV::Particle::Emitter* dust = nullptr;
  KIV::Particle::Emitter* sparks = nullptr;
  KIV::Particle::Emitter* smoke = nullptr;
  KIV::CCamera* camera = nullptr;
  GCLib::BehaviourInputVehicle input{1};
  std::unique_ptr<GCLib::GraphicComponentInterface> component;
};

TEST_F(BarrelsFixtureTest, TheComponentBuildsBothBehavioursFromItsFilesWithTheirItemsAndParameters) {
  auto* ambient = Behaviour<GCLib::AmbientParticlesBehaviour>("Ambient");
  auto* fire = Behaviour<GCLib::EventDrivenParticlesBehaviour>("BarrelFire");
  ASSERT_NE(ambient, nullptr);
  ASSERT_NE(fire, nullptr);
  ASSERT_EQ(ambient->GetEmitterCount(), 1);
  // Together with the near distance of 0.5 this makes the depth of 3 at which the next test
  // expects the dust.
  EXPECT_FLOAT_EQ(ambient->GetParam(0).vCameraOffset.z, 2.5f) << "from the EMITTERSPARAMS item";
  EXPECT_FLOAT_EQ(ambient->GetParam(0).rCameraMovTollerance, 4.0f);
  EXPECT_EQ(ambient->GetConstSizeCount(), 1);
  ASSERT_EQ(fire->GetGroupCount(), 1);
  EXPECT_EQ(fire->GetGroup(0).slots.Count(), 3);
  // The two templates stay in the system and each of the three slots adds a clone of both: 2 + 2 *
  // 3 = 8.
  EXPECT_EQ(fireSystem->GetNumEmitters(), 2 + 2 * 3);
}

TEST_F(BarrelsFixtureTest, DustHangsAheadOfTheCameraAndFiresBurnWhereTheyStartUntilPutOut) {
  // The camera stands still at (20, 1, 0) looking along +z: after one update to settle, the dust is on.
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 20, 1, 0, 1};
  camera->SetLocalMatrix(m);
  component->Update(&input);
  // The first update sees the camera jump to its place and keeps the dust off. The second finds it
  // where it was and turns the dust on.
  component->Update(&input);
  EXPECT_FLOAT_EQ(dust->GetEmissionRate(), 50.0f);
  // The depth is 2.5 + 0.5 = 3 and the half width there is 3, of which half is taken: 20 + 1.5 =
  // 21.5.
  EXPECT_NEAR(dust->GetLocalMatrix()[12], 20.0f + 3.0f * 0.5f, 1e-4f);
  EXPECT_NEAR(dust->GetLocalMatrix()[14], 3.0f, 1e-4f);
  EXPECT_EQ(size->GetReferenceCamera(), camera);

  Raise("Test/Barrels/Start", "Barrel1", 1.0f, 5.0f);
  Raise("Test/Barrels/Start", "Barrel2", 0.5f, -5.0f);
  for (int i = 0; i < 5; ++i) {
    // Both calls are needed in a frame: the component's update moves the smoke's ramp on, and the
    // system's step is what gives birth to particles and ages them.
    component->Update(&input);
    const float origin[3] = {20.0f, 1.0f, 0.0f};
    fireSystem->Step(origin, 0.0f, 0.1f, 1.0f);
  }
  const unsigned burning = CloneParticles();
  EXPECT_GT(burning, 0u) << "the fires' clones emit";
  EXPECT_EQ(sparks->GetParticleCount(), 0u) << "the templates stay silent";
  // The smoke's rate rides its ratio property, which ramps with the time since the start.
  const auto& group = Behaviour<GCLib::EventDrivenParticlesBehaviour>("BarrelFire")->GetGroup(0);
  EXPECT_EQ(group.activeSlots, 2);
  // Clones keep the order of the templates, with sparks at 0 and smoke at 1. Five updates of 0.1 s
  // have brought the ratio to 0.5.
  EXPECT_NEAR(group.slots[0]->clones[1]->GetValue(KIV::Particle::Emitter::kRatioHandle), 0.5f, 1e-5f);
  EXPECT_NEAR(group.slots[0]->clones[0]->GetParticlePositions()[0], 5.0f, 1.0f) << "sparks at the first barrel";

  Raise("Test/Barrels/Stop", "Barrel1", 0.0f, 0.0f);
  Raise("Test/Barrels/Stop", "Barrel2", 0.0f, 0.0f);
  // The slots are free at once, while particles already in the air live on. That is why the
  // particle count is checked after more steps.
  EXPECT_EQ(group.activeSlots, 0);
  // The component is not updated here: with the clones silenced, the system's steps alone let the
  // remaining particles run out.
  for (int i = 0; i < 40; ++i) {
    const float origin[3] = {20.0f, 1.0f, 0.0f};
    fireSystem->Step(origin, 0.0f, 0.1f, 1.0f);
  }
  EXPECT_EQ(CloneParticles(), 0u) << "put out: the last sparks die away";
}

TEST_F(BarrelsFixtureTest, AStopRecordLaidOutLikeTheStartRecordPutsOutItsOwnFire) {
  // The challenges raise their update and stop events with the start record's layout (type, effect,
  // place, intensity): the fire read from it is the effect, not the type.
  Raise("Test/Barrels/Start", "Barrel1", 1.0f, 5.0f);
  Raise("Test/Barrels/Start", "Barrel2", 1.0f, -5.0f);
  const auto& group = Behaviour<GCLib::EventDrivenParticlesBehaviour>("BarrelFire")->GetGroup(0);
  ASSERT_EQ(group.activeSlots, 2);
  // The record has the start layout but is raised under the update record's metadata. Its first
  // identifier is the type, so reading that one as the effect would look for a fire called
  // BarrelFire and free nothing.
  GCLib::StartParticleEffectParams stop;
  stop.m_oType = CObjectId("BarrelFire");
  stop.m_oIdentifier = CObjectId("Barrel2");
  stop.m_fIntesity = 0.0f;
  EventRegistry::GetInstance()->RaiseEvent("Test/Barrels/Stop", GCLib::UpdateParticleEffectParams::GetMetadata(), &stop);
  ASSERT_EQ(group.activeSlots, 1);
  // Barrel2 held the second slot, so freeing it moves nothing and the first fire stays where it
  // was.
  EXPECT_EQ(group.slots[0]->effectId, CObjectId("Barrel1"));
}

}  // namespace

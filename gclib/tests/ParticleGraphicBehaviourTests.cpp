// The graphic behaviours that drive a component's emitters: ambient emitters in front of the camera,
// event-driven effects in slots, the drift decals' pool, and the collision observer's forwarding.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gclib/behaviours/AmbientParticlesBehaviour.h"
#include "gclib/behaviours/CollisionParticlesBehaviour.h"
#include "gclib/behaviours/DriftDecalsBehaviour.h"
#include "gclib/behaviours/EventDrivenParticlesBehaviour.h"
#include "gclib/behaviours/ParticleSystemBehaviours.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Hash.h"
#include "kiv/core/Object.h"
#include "kiv/meta/Class.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Particle.h"
#include "kiv/render/World.h"
#include "physics/pilot/CollisionInfo.h"

namespace {

using GCLib::AmbientParticlesBehaviour;
using GCLib::EventDrivenParticlesBehaviour;

// A component whose model world holds one particle system with the given emitters.
class ParticleComponentFixture : public ::testing::Test {
 protected:
  // The cast is sound because the class id asked for is that of GraphicComponent itself. The
  // fixture keeps its own references to the world and the system, so both outlast the component.
  void SetUp() override {
    component.reset(static_cast<GCLib::GraphicComponent*>(
        GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, GCLib::BehaviourInputVehicle::kClassId)));
    world = KIV::NewObject<KIV::CWorld>("FixtureWorld");
    system = KIV::NewObject<KIV::Particle::CParticleSystem>(KIV::Particle::SystemDescriptor{}, 1000u);
    world->GetObjects().Add(system);
    component->SetModelWorld(world);
  }
  // The order matters. An event-driven behaviour takes its clones out of the particle system when
  // it is destroyed, so the behaviours go first, then the component, and the emitters, the system
  // and the world after them.
  void TearDown() override {
    ambient.reset();
    events.reset();
    component.reset();
    for (KIV::Particle::Emitter* e : emitters) e->Release();
    system->Release();
    world->Release();
  }
  // With inSystem false the emitter belongs to no particle system, the case the cloning has to
  // leave out. The reference from its creation stays in the list of emitters until TearDown.
  KIV::Particle::Emitter* AddEmitter(const char* name, float rate, float spread, bool inSystem = true) {
    auto* e = KIV::NewObject<KIV::Particle::Emitter>(name);
    e->SetParameter(KIV::Particle::EmitterParam{rate, spread});
    e->SetEmissionRate(rate, spread);
    if (inSystem) system->AddEmitter(e);
    emitters.push_back(e);
    return e;
  }

  std::unique_ptr<GCLib::GraphicComponent> component;
  KIV::CWorld* world = nullptr;
  KIV::Particle::CParticleSystem* system = nullptr;
  // Holds one reference for every emitter made by AddEmitter, so a test need not release them
  // itself.
  std::vector<KIV::Particle::Emitter*> emitters;
  std::unique_ptr<AmbientParticlesBehaviour> ambient;
  std::unique_ptr<EventDrivenParticlesBehaviour> events;
};

// ---- ambient ----------------------------------------------------------------------------------

class AmbientParticlesTest : public ParticleComponentFixture {
 protected:
  // Two emitters under different type names, of which the behaviour should take just the AMBIENT
  // one. The camera parameters reach it by another way, through an item of the component that
  // names the same emitter.
  void SetUp() override {
    ParticleComponentFixture::SetUp();
    dust = AddEmitter("Dust", 40.0f, 4.0f);
    other = AddEmitter("Exhaust", 10.0f, 0.0f);
    item.AddObject(dust, "AMBIENT", nullptr, 0);
    item.AddObject(other, "EXHAUST", nullptr, 0);
    // Half a view to the right, a quarter up, 2 m beyond the near plane; a tolerance of 4 (2 m).
    const GCLib::ObjParam params[] = {{KIV::Hash64("CameraOffset"), {0.5f, 0.25f, 2.0f}},
                                      {KIV::Hash64("CameraMovTol"), {4.0f, 0.0f, 0.0f}},
                                      {KIV::Hash64("CameraSpeedMultiplier"), {0.0f, 0.0f, 0.0f}}};
    const GCLib::GraphicItemObjectDesc desc{"Dust", "", params, 3};
    // Added under the name that the descriptor uses, before the item is created from that
    // descriptor.
    component->AddObject3d(dust, "Dust");
    ASSERT_GE(component->CreateGraphicItem("EMITTERSPARAMS", &desc, 1, "", GCLib::GraphicItem::kClassId), 0);
    camera = KIV::NewObject<KIV::CCamera>(1u);
    // right, left, top, bottom, near, far: half extents 1 and 0.5 at unit depth.
    const float frustum[6] = {0.5f, -0.5f, 0.25f, -0.25f, 0.5f, 1000.0f};
    camera->SetFrustumParams(frustum);
  }
  void TearDown() override {
    camera->Release();
    ParticleComponentFixture::TearDown();
  }
  // An unrotated camera, looking along +z. The place sits in the last row, the same layout in
  // which the tests read elements 12 to 14 of an emitter's matrix.
  void Place(float x, float y, float z) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    camera->SetLocalMatrix(m);
  }
  // Kept out of SetUp because attaching is when the behaviour collects what it finds: a test that
  // needs more particle systems adds them to the world first.
  void Attach() {
    ambient = std::make_unique<AmbientParticlesBehaviour>();
    ambient->AddGraphicItem(&item);
    ASSERT_TRUE(ambient->Attach(component.get()));
  }

  GCLib::GraphicItem item;
  KIV::Particle::Emitter* dust = nullptr;
  KIV::Particle::Emitter* other = nullptr;
  KIV::CCamera* camera = nullptr;
};

TEST_F(AmbientParticlesTest, AttachTakesTheAmbientEmittersWithTheirCameraPlacesAndSilencesThem) {
  Attach();
  EXPECT_FALSE(ambient->IsActive()) << "inactive after construction";
  ASSERT_EQ(ambient->GetEmitterCount(), 1);
  EXPECT_EQ(ambient->GetEmitter(0), dust);
  const AmbientParticlesBehaviour::ParticlesParam& p = ambient->GetParam(0);
  // The original rate is kept in the record, since the emitter itself is set to 0 by the attach.
  // An update later puts this value back when the camera is calm.
  EXPECT_FLOAT_EQ(p.rate, 40.0f);
  EXPECT_FLOAT_EQ(p.spread, 4.0f);
  EXPECT_FLOAT_EQ(p.vCameraOffset.x, 0.5f);
  EXPECT_FLOAT_EQ(p.vCameraOffset.z, 2.0f);
  EXPECT_FLOAT_EQ(p.rCameraMovTollerance, 4.0f);
  EXPECT_FALSE(p.m_bendWithSpeed);
  EXPECT_FLOAT_EQ(dust->GetEmissionRate(), 0.0f);
  EXPECT_FLOAT_EQ(other->GetEmissionRate(), 10.0f) << "not ambient: left alone";
  // The records as reflected: the list under its own (so spelled) name, each record's camera fields.
  const KIV::Metadata::Class* params = AmbientParticlesBehaviour::Params::GetMetadata();
  const KIV::Metadata::Class* record = AmbientParticlesBehaviour::ParticlesParam::GetMetadata();
  EXPECT_STREQ(params->GetName(), "Params");
  ASSERT_EQ(params->GetPropertyCount(), 1);
  EXPECT_STREQ(params->GetProperties()[0].GetName(), "PatriclesParams");
  EXPECT_STREQ(record->GetName(), "ParticlesParam");
  ASSERT_EQ(record->GetPropertyCount(), 7);
  // The fields are checked by position as well as by name, so adding or moving a field in the
  // record shows up here.
  EXPECT_STREQ(record->GetProperties()[2].GetName(), "vCameraOffset");
  EXPECT_STREQ(record->GetProperties()[3].GetName(), "rCameraMovTollerance");
  EXPECT_EQ(ambient->GetParams().PatriclesParams.Count(), 1);
}

// Every update compares the camera with its place one update earlier and puts the dust in front of
// that earlier place. The squared distance is held against the tolerance, so a tolerance of 4
// allows moves of up to 2 m.
TEST_F(AmbientParticlesTest, EmittersStandInFrontOfTheCameraAndGoOffWhileItJumps) {
  Attach();
  GCLib::BehaviourInputVehicle input{1};
  KIV::CCamera* views[] = {camera};
  input.SetViews(views, 1);
  // The steps build on one another: the place left by one row is the earlier place of the next. In
  // the last row the camera is at 14, yet the dust stands at 11.5 + 1.25 = 12.75.
  struct Step {
    float x, z;      // the camera's place this update (looking along +z)
    float rate;      // the dust's rate after it
    float placedX;   // where the dust stands (from the previous camera place)
  } steps[] = {
      {10.0f, 0.0f, 0.0f, 1.0f + 2.5f * 0.5f},   // from (1, 1, 1): 10 m away, off
      {10.0f, 0.0f, 40.0f, 10.0f + 2.5f * 0.5f},  // still: on
      {11.5f, 0.0f, 40.0f, 10.0f + 2.5f * 0.5f},  // 1.5 m (2.25 <= 4): on
      {14.0f, 0.0f, 0.0f, 11.5f + 2.5f * 0.5f},   // 2.5 m (6.25 > 4): off
  };
  for (const Step& s : steps) {
    Place(s.x, 0.0f, s.z);
    ambient->Update(&input);
    EXPECT_FLOAT_EQ(dust->GetEmissionRate(), s.rate) << s.x;
    // depth = 2 + near 0.5; x: 0.5 of the half extent 1 to the right.
    EXPECT_NEAR(dust->GetLocalMatrix()[12], s.placedX, 1e-4f) << s.x;
  }
  // Up a quarter of the half extent 0.5, 2.5 m ahead of where the camera was.
  EXPECT_NEAR(dust->GetLocalMatrix()[13], 2.5f * 0.25f * 0.5f, 1e-4f);
  // The earlier camera stood at z = 0, so this is the bare depth: an offset of 2 plus the near
  // distance of 0.5.
  EXPECT_NEAR(dust->GetLocalMatrix()[14], 2.5f, 1e-4f);
  // The input is declared before the array of views and so outlives it. Clearing the views leaves
  // it with nothing that has gone.
  input.SetViews(nullptr, 0);
}

TEST_F(AmbientParticlesTest, TheCameraFrameFollowsTheViewUnlessItLooksStraightDown) {
  // The view axis is the third row, (0, -1, 0). Its cross product with world Y is zero, so no
  // sideways axis can be formed from it.
  const float down[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 5, 6, 7, 1};
  const KIV::GMatrix identity = AmbientParticlesBehaviour::CameraFrame(down);
  // All sixteen elements are checked, the last row included: the camera's place (5, 6, 7) is
  // dropped along with its rotation.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(identity.m[r][c], r == c ? 1.0f : 0.0f) << r << c;
  const float ahead[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
  const KIV::GMatrix frame = AmbientParticlesBehaviour::CameraFrame(ahead);
  // (0, 0, 1) x (0, 1, 0) gives (-1, 0, 0), so the frame's first axis points against the camera's
  // own first row.
  EXPECT_FLOAT_EQ(frame.m[0][0], -1.0f) << "Z x world Y";
  EXPECT_FLOAT_EQ(frame.m[2][2], 1.0f);
  EXPECT_FLOAT_EQ(frame.m[3][0], 5.0f);
  EXPECT_FLOAT_EQ(frame.m[3][2], 7.0f);
}

// Three systems are in the world: one with a size behaviour, one with a terrain behaviour and one
// with both. That makes two of each kind to collect.
TEST_F(AmbientParticlesTest, TheParticleSystemsSizeAndTerrainBehavioursAreCollectedAlsoWhenOneSystemHasBoth) {
  auto* size = KIV::NewObject<GameLib::ConstSizeParticlesBehaviour>();
  system->AddBehaviour(size);
  auto* second = KIV::NewObject<KIV::Particle::CParticleSystem>(KIV::Particle::SystemDescriptor{}, 10u);
  auto* terrain = KIV::NewObject<GameLib::TerrainParticlesBehaviour>();
  second->AddBehaviour(terrain);
  world->GetObjects().Add(second);
  // A system with both: its particles keep to the ground and shrink near the camera, so both are
  // taken (taking only its size behaviour would leave its terrain one without a ground).
  auto* both = KIV::NewObject<KIV::Particle::CParticleSystem>(KIV::Particle::SystemDescriptor{}, 10u);
  auto* bothSize = KIV::NewObject<GameLib::ConstSizeParticlesBehaviour>();
  auto* bothTerrain = KIV::NewObject<GameLib::TerrainParticlesBehaviour>();
  both->AddBehaviour(bothSize);
  both->AddBehaviour(bothTerrain);
  world->GetObjects().Add(both);
  // Comes after the systems are in the world, because they are collected here and not looked up
  // again by the update.
  Attach();
  EXPECT_EQ(ambient->GetConstSizeCount(), 2);
  EXPECT_EQ(ambient->GetTerrainCount(), 2);
  Place(0.0f, 0.0f, 0.0f);
  ambient->UpdateEmitters(camera);
  EXPECT_EQ(size->GetReferenceCamera(), camera);
  EXPECT_EQ(bothSize->GetReferenceCamera(), camera);
  ambient->UpdateEmitters(nullptr);  // no camera: nothing, no crash
  // The behaviour goes before the fixture gives up its references to what was collected. The world
  // still holds the two added systems after the releases below.
  ambient.reset();
  size->Release();
  terrain->Release();
  second->Release();
  bothSize->Release();
  bothTerrain->Release();
  both->Release();
}

// ---- event-driven -----------------------------------------------------------------------------

class EventParticlesTest : public ParticleComponentFixture {
 protected:
  // Three templates: plain sparks, smoke whose rate comes from the ratio property, and one emitter
  // outside any system. The attach should clone the first two.
  void SetUp() override {
    ParticleComponentFixture::SetUp();
    sparks = AddEmitter("BarrelSparks", 100.0f, 10.0f);
    ramped = AddEmitter("BarrelSmoke", 20.0f, 0.0f);
    ramped->SetHandles(true, false);
    loose = AddEmitter("NotInASystem", 5.0f, 0.0f, false);
    barrel.SetName("Barrel");
    // The same hash serves twice: a start event's type has to match it to reach this group, and
    // the parameter of that name sets the group's number of slots.
    barrel.SetId(KIV::Hash64("Barrel"));
    barrel.AddObject(sparks, "", nullptr, 0);
    barrel.AddObject(ramped, "", nullptr, 0);
    barrel.AddObject(loose, "", nullptr, 0);
  }
  // A null slot count leaves the parameter out, so the default applies. An earlier behaviour is
  // destroyed by the assignment, before the new one attaches, and its clones are gone by then.
  bool Attach(const char* slots) {
    events = std::make_unique<EventDrivenParticlesBehaviour>();
    events->AddParameter(KIV::Hash64("StartParticleEvent"), "Test/Barrel/Start");
    events->AddParameter(KIV::Hash64("UpdateParticleEvent"), "Test/Barrel/Update");
    events->AddParameter(KIV::Hash64("StopParticleEvent"), "Test/Barrel/Stop");
    if (slots != nullptr) events->AddParameter(KIV::Hash64("Barrel"), slots);
    events->AddGraphicItem(&barrel);
    return events->Attach(component.get());
  }
  // Goes through the event registry and not straight to the behaviour, so a test that uses it also
  // proves that the behaviour listens on the path it was given.
  void Start(const char* effect, float intensity, float x = 0.0f) {
    GCLib::StartParticleEffectParams p;
    p.m_oType = CObjectId("Barrel");
    p.m_oIdentifier = CObjectId(effect);
    p.m_fTransformation.m[3][0] = x;
    p.m_fIntesity = intensity;
    EventRegistry::GetInstance()->RaiseEvent("Test/Barrel/Start", GCLib::StartParticleEffectParams::GetMetadata(), &p);
  }
  // Update and stop share one record, and the path alone tells them apart.
  void Change(const char* path, const char* effect, float intensity) {
    GCLib::UpdateParticleEffectParams p;
    p.m_oIdentifier = CObjectId(effect);
    p.m_fIntesity = intensity;
    EventRegistry::GetInstance()->RaiseEvent(path, GCLib::UpdateParticleEffectParams::GetMetadata(), &p);
  }
  // The slot that shows the effect among the active ones, or -1.
  int SlotOf(const char* effect) const {
    const auto& g = events->GetGroup(0);
    // Active slots are kept together at the front, so the search ends at activeSlots. A freed slot
    // behind that line may still carry its old effect id and must not be found. An index got from
    // here can change with the next stop.
    for (int s = 0; s < g.activeSlots; ++s)
      if (g.slots[s]->effectId == CObjectId(effect)) return s;
    return -1;
  }

  GCLib::GraphicItem barrel;
  KIV::Particle::Emitter* sparks = nullptr;
  KIV::Particle::Emitter* ramped = nullptr;
  KIV::Particle::Emitter* loose = nullptr;
};

// A missing count and one that is no number both give 10. Zero and less make the attach fail, and
// 500 is cut to 64, which still adds 128 emitters to the system.
TEST_F(EventParticlesTest, AttachClonesTheSystemsEmittersIntoEverySlotAndBoundsTheSlotCount) {
  struct Case {
    const char* slots;
    bool attached;
    int count;
  } cases[] = {{nullptr, true, 10}, {"2", true, 2}, {"0", false, 0}, {"-3", false, 0}, {"500", true, 64}, {"many", true, 10}};
  for (const Case& c : cases) {
    // Counted anew for every case. After a failed attach the old behaviour still exists here, but
    // it holds no clones that could distort the number.
    const int before = system->GetNumEmitters();
    EXPECT_EQ(Attach(c.slots), c.attached) << (c.slots ? c.slots : "none");
    if (!c.attached) {
      EXPECT_EQ(events->GetGroupCount(), 0);
      EXPECT_EQ(system->GetNumEmitters(), before) << "a failed attach leaves no clone behind";
      continue;
    }
    ASSERT_EQ(events->GetGroupCount(), 1);
    const auto& g = events->GetGroup(0);
    ASSERT_EQ(g.slots.Count(), c.count);
    EXPECT_EQ(g.slots[0]->clones.Count(), 2) << "the emitter outside every system is not cloned";
    EXPECT_EQ(system->GetNumEmitters(), before + 2 * c.count);
    // A clone hangs from its slot's holder, so placing the holder is enough to place the whole
    // effect.
    EXPECT_EQ(g.slots[0]->clones[0]->GetParent(), g.slots[0]->holder);
    EXPECT_FLOAT_EQ(g.slots[0]->clones[0]->GetEmissionRate(), 0.0f);
    // The sparks' live rate stays at 0 once a first attach has silenced them, so from the second
    // case on the 100 cannot have come from there.
    EXPECT_FLOAT_EQ(g.baseRates[0], 100.0f);
    events.reset();
    EXPECT_EQ(system->GetNumEmitters(), before) << "the clones leave with the behaviour";
  }
  EXPECT_FLOAT_EQ(sparks->GetEmissionRate(), 0.0f) << "the template is silenced";
}

TEST_F(EventParticlesTest, StartPicksTheEffectsSlotElseAFreeOneElseTheWeakestAndPlacesItsHolder) {
  ASSERT_TRUE(Attach("2"));
  Start("A", 0.5f, 3.0f);
  ASSERT_EQ(SlotOf("A"), 0);
  const auto& g = events->GetGroup(0);
  // Intensity scales rate and spread alike: 100 * 0.5 = 50 and 10 * 0.5 = 5.
  EXPECT_FLOAT_EQ(g.slots[0]->clones[0]->GetEmissionRate(), 50.0f);
  EXPECT_FLOAT_EQ(g.slots[0]->clones[0]->GetEmissionRateSpread(), 5.0f);
  EXPECT_FLOAT_EQ(g.slots[0]->holder->GetLocalMatrix()[12], 3.0f);
  EXPECT_TRUE(events->IsActive());
  // A repeated start works as a move and a new intensity. The 0.8 counts later, when the weakest
  // slot is chosen.
  Start("A", 0.8f, 4.0f);
  EXPECT_EQ(g.activeSlots, 1) << "the same effect keeps its slot";
  EXPECT_FLOAT_EQ(g.slots[0]->holder->GetLocalMatrix()[12], 4.0f);
  Start("B", 0.3f);
  EXPECT_EQ(SlotOf("B"), 1);
  // Both busy: the third effect takes the weaker (B, 0.3).
  Start("C", 1.0f);
  // A burns at 0.8 and B at 0.3, so C replaces B in its slot and A is left alone.
  EXPECT_EQ(SlotOf("C"), 1);
  EXPECT_EQ(SlotOf("B"), -1);
  EXPECT_EQ(SlotOf("A"), 0);
  // An unknown group changes nothing.
  GCLib::StartParticleEffectParams other;
  other.m_oType = CObjectId("Crate");
  other.m_oIdentifier = CObjectId("D");
  // Called directly, with a type that no group carries. Both slots are busy, so a group chosen
  // wrongly would have given one of them to D.
  events->OnStart(other);
  EXPECT_EQ(SlotOf("D"), -1);
}

TEST_F(EventParticlesTest, UpdatesRescaleARunningEffectAndAStopOfIntensityZeroFreesItsSlot) {
  ASSERT_TRUE(Attach("3"));
  Start("A", 1.0f);
  Start("B", 1.0f);
  Start("C", 1.0f);
  // A reference into the behaviour, so it shows the slots as they stand after every event below.
  const auto& g = events->GetGroup(0);
  Change("Test/Barrel/Update", "B", 0.25f);
  EXPECT_FLOAT_EQ(g.slots[SlotOf("B")]->clones[0]->GetEmissionRate(), 25.0f);
  // Taken before the stop, because the stop reorders the slots. Asking for the slot of A
  // afterwards would give -1.
  KIV::Particle::Emitter* aClone = g.slots[SlotOf("A")]->clones[0];
  Change("Test/Barrel/Stop", "A", 0.0f);
  EXPECT_EQ(g.activeSlots, 2);
  EXPECT_EQ(SlotOf("A"), -1);
  // A, B and C held 0, 1 and 2. With A stopped, C moves from 2 to 0 and B stays at 1, so the
  // active slots have no gap.
  EXPECT_EQ(SlotOf("C"), 0) << "the last active slot takes the freed one's place";
  EXPECT_FLOAT_EQ(aClone->GetEmissionRate(), 0.0f);
  Change("Test/Barrel/Update", "Nobody", 1.0f);  // no such effect: nothing
  EXPECT_EQ(g.activeSlots, 2);
  // The freed slot is the next free one.
  Start("D", 1.0f);
  // Two slots are active after the stop, so the next free one is index 2, where the slot freed by
  // A now lies.
  EXPECT_EQ(SlotOf("D"), 2);
}

TEST_F(EventParticlesTest, PropertyDrivenClonesRampWithTimeAndResetSilencesEverything) {
  ASSERT_TRUE(Attach("2"));
  Start("A", 1.0f);
  // Of the two clones in the slot, the smoke alone was given a ratio handle, so one ramp is
  // listed.
  ASSERT_EQ(events->GetRampCount(), 1);
  KIV::Particle::Emitter* smoke = events->GetRamp(0).emitter;
  EXPECT_FLOAT_EQ(smoke->GetEmissionRate(), 0.0f) << "its rate comes from the property";
  GCLib::BehaviourInputVehicle input{1};
  input.m_fTimeStep = 0.25f;
  events->Update(&input);
  events->Update(&input);
  // Two updates of 0.25 s since the start make 0.5.
  EXPECT_FLOAT_EQ(smoke->GetValue(KIV::Particle::Emitter::kRatioHandle), 0.5f);
  Start("A", 1.0f);  // listed already: starts again from 0
  // The restart reuses the listed ramp. A second entry for the same emitter would move its ratio
  // on twice in one update.
  EXPECT_EQ(events->GetRampCount(), 1);
  events->Update(&input);
  EXPECT_FLOAT_EQ(smoke->GetValue(KIV::Particle::Emitter::kRatioHandle), 0.25f);
  // Empties the list of ramps, frees the slots and silences their clones in one go, without a stop
  // event for the effect.
  events->Reset();
  EXPECT_EQ(events->GetRampCount(), 0);
  EXPECT_EQ(events->GetGroup(0).activeSlots, 0);
  EXPECT_FLOAT_EQ(events->GetGroup(0).slots[0]->clones[0]->GetEmissionRate(), 0.0f);
}

TEST_F(EventParticlesTest, ClonesEmitFromTheHolderThroughTheParticleSystemsStep) {
  ASSERT_TRUE(Attach("1"));
  // The start event is all that is needed here: the plain sparks get their rate from it at once,
  // so the system can be stepped without an update of the behaviour.
  Start("A", 1.0f, 50.0f);
  const float camera[3] = {0.0f, 0.0f, 0.0f};
  system->Step(camera, 0.1f, 0.1f, 1.0f);
  KIV::Particle::Emitter* clone = events->GetGroup(0).slots[0]->clones[0];
  ASSERT_GT(clone->GetParticleCount(), 0u);
  // The camera is at the origin, so an x near 50 can come from nothing but the holder.
  EXPECT_NEAR(clone->GetParticlePositions()[0], 50.0f, 1.0f) << "born where the start event placed the holder";
  EXPECT_EQ(sparks->GetParticleCount(), 0u) << "the silenced template emits nothing";
}

// ---- drift decals, collision observer ---------------------------------------------------------

TEST_F(ParticleComponentFixture, DriftDecalsListenToTheDriftEventsAndPoolTheModelWorldsObjects) {
  auto decal = KIV::NewObject<KIV::CObject3d>("Decal");
  // Added after the system, which fixes the order expected of the pool below. The pool takes the
  // world's objects as they come, the particle system included.
  world->GetObjects().Add(decal);
  GCLib::DriftDecalsBehaviour decals;
  // Checked before the attach: the behaviour listens from its construction on.
  EXPECT_TRUE(decals.IsListening());
  EXPECT_EQ(decals.GetActiveLimit(), 24);
  ASSERT_TRUE(decals.Attach(component.get()));
  ASSERT_EQ(decals.GetPoolSize(), 2);
  EXPECT_EQ(decals.GetPoolObject(0), system);
  EXPECT_EQ(decals.GetPoolObject(1), decal);
  std::unique_ptr<GCLib::GraphicBehaviourInterface> made(GCLib::GraphicBehaviourRegistry::Instance().Create(0x07DA660Du));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassId(), 0x07DA660Du);
  // Gives back the test's own reference. The world still has one, so the object is there when the
  // behaviour is destroyed at the end of the test.
  decal->Release();
}

// The ids are written out as numbers, so a class whose id changes fails here. The caller owns what
// the registry creates.
TEST(ParticleBehaviourRegistry, EveryParticleBehaviourIsCreatedByItsClassIdWithItsStartingActivity) {
  struct Case {
    KIV::uint32 id;
    bool active;
  } cases[] = {{0x14CD3D23u, false}, {0x6204A191u, true}, {0x72AD85DBu, false}, {0x07DA660Du, true}};
  for (const Case& c : cases) {
    std::unique_ptr<GCLib::GraphicBehaviourInterface> b(GCLib::GraphicBehaviourRegistry::Instance().Create(c.id));
    ASSERT_NE(b, nullptr) << std::hex << c.id;
    EXPECT_EQ(b->GetClassId(), c.id);
    EXPECT_EQ(b->IsActive(), c.active) << std::hex << c.id;
  }
}

// A behaviour that counts what its collision observer hands it.
class CountingCollisions : public GCLib::ObserverBehaviour<GCLib::VehicleCollisionObs<CountingCollisions>> {
 public:
  KIV::uint32 GetClassId() const override { return 1; }
  void Update(GCLib::BehaviourInput*) override {}
  // Binding happens on this call and not in the constructor, so the observer has nobody to report
  // to until someone asks for it, as the attach does.
  GCLib::VehicleCollisionObs<CountingCollisions>& GetObserver() override {
    m_Observer.Bind(this);
    return m_Observer;
  }
  void OnVehicleCollision(const Physics::CollisionInfo&) { ++count; }
  // Hands out the observer without binding it. The test needs this way in, since going through
  // GetObserver would bind it and spoil the check made before the attach.
  Physics::VehicleCollisionsObserver& Raw() { return m_Observer; }
  int count = 0;
};

TEST_F(ParticleComponentFixture, AnAttachedObserverBehaviourHearsItsVehiclesCollisionsAndNotBefore) {
  CountingCollisions behaviour;
  Physics::CollisionInfo hit;
  // This collision is lost and not kept for later: after the attach two more follow, and the count
  // is 2 and not 3.
  behaviour.Raw().OnCollision(hit);
  EXPECT_EQ(behaviour.count, 0) << "unbound before attach";
  ASSERT_TRUE(behaviour.Attach(component.get()));
  behaviour.Raw().OnCollision(hit);
  behaviour.Raw().OnCollision(hit);
  EXPECT_EQ(behaviour.count, 2);
}

}  // namespace

// The race loading's hand-over of the race set's created resources to the race world (each type
// with its own kinds of content) and the track's lighting switches.
#include <gtest/gtest.h>

#include <vector>

#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/modules/PhantomModule.h"
#include "gclib/vehiclebehaviours/VehicleLookBehaviours.h"
#include "kiv/render/RenderObjects.h"
#include "gclib/resources/GraphicComponentResource.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "gamelibs/tests/SetManagerTestSupport.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "kiv/render/World.h"

namespace {

using namespace ResourceManagement;

// The types with LoadFiles read one archive apiece from the files SetUp writes, and the label is
// what PackOf later searches by. The types with MakePair depend on a constructor that a test must
// register before it creates them. Plain has no command, which gives a resource that is not a
// GraphicComponentResource.
const char* const kLoadingList = R"(<Resources MaxFilesNumber="16">
  <Resource Type="BikeAndRider" Params="ParticipantId" CommandId="LoadFiles"><File Path="Data/Pair.bin" Label="Pair"/></Resource>
  <Resource Type="Track" CommandId="LoadFiles"><File Path="Data/Track.bin" Label="TrackBin"/></Resource>
  <Resource Type="Box" CommandId="LoadFiles"><File Path="Data/Box.bin" Label="BoxWorld"/></Resource>
  <Resource Type="Crowd" CommandId="LoadFiles"><File Path="Data/Crowd.bin" Label="CrowdWorld"/></Resource>
  <Resource Type="Pair" Params="ParticipantId" CommandId="MakePair"/>
  <Resource Type="Plain" Params="ParticipantId"/>
  <Resource Type="ParticleGraphicComponent" Params="Name" CommandId="MakePair"/>
  <Resource Type="RainGraphicComponent" CommandId="MakePair"/>
</Resources>)";

// The lower bounds are zero, so a test may request a subset of these types or none at all. Pair
// and Plain are not in the set; tests that use them create them straight from m_resources and must
// release them by hand.
const char* const kLoadingSets = R"(<SetData><ResourceSet Id="Race">
  <Resource Type="BikeAndRider" Multiplicity="0..4"/><Resource Type="Track" Multiplicity="0..1"/>
  <Resource Type="Box" Multiplicity="0..1"/><Resource Type="Crowd" Multiplicity="0..1"/>
  <Resource Type="ParticleGraphicComponent" Multiplicity="0..2"/><Resource Type="RainGraphicComponent" Multiplicity="0..1"/>
</ResourceSet></SetData>)";

// Gives a test a real resource manager and a set manager over small archives in the pool folder.
// The tests either apply the Race set through m_sets or create resources directly in m_resources,
// then run a loading or setup step on the result.
class RaceLoadingWorldTest : public pooltest::PoolFolderTest {
 public:
  // The order matters: the list and archives must exist before m_resources reads the list, and
  // m_resources must be ready before m_sets is built over it. An archive takes its name from the
  // loop, so "Box" gives Data/Box.bin with one texture called BoxTex.
  void SetUp() override {
    PoolFolderTest::SetUp();
    ASSERT_TRUE(MakeImage("Data/List.xml", kLoadingList));
    ASSERT_TRUE(MakeImage("Data/Sets.xml", kLoadingSets));
    for (const char* name : {"Pair", "Track", "Box", "Crowd"}) {
      WriteArchive(std::string("Data/") + name + ".bin", {std::string(name) + "Tex"}, false, name);
    }
    ASSERT_TRUE(m_resources.Init("Data/List.xml", &m_engine));
    XmlMetadataReader reader;
    // The cast relies on the metadata passed to the reader: the root is read as a SetMetadata
    // because that class is asked for.
    auto* data = static_cast<SetMetadata*>(reader.ReadFile("Data/Sets.xml", nullptr, SetMetadata::GetMetadata()));
    ASSERT_NE(data, nullptr);
    m_worker = std::make_unique<WorkingThread>();
    m_sets = std::make_unique<SetManager>();
    ASSERT_TRUE(m_sets->InitFromData(data, &m_resources, m_worker.get()));
  }
  void TearDown() override {
    // The set manager was given pointers to the worker and to m_resources, so it goes first while
    // both still exist. The base class is torn down last.
    m_sets.reset();
    m_worker.reset();
    PoolFolderTest::TearDown();
  }
  // The pack of the only created resource of the type.
  KIV::CResourcePack* PackOf(const char* type, const char* label) {
    // Looks at the first id of the type, so with two pairs in the set it gives the pack of one of
    // them. The result is null when the set has no such resource or it has not been created;
    // callers assert on that before they use it.
    std::vector<CObjectId> ids;
    m_sets->GetResourcesOfType(CObjectId(type), ids);
    if (ids.empty()) return nullptr;
    Resource* resource = m_resources.FindCreatedResource(ids[0]);
    return resource != nullptr ? resource->FindPackByLabel(CObjectId(label)) : nullptr;
  }
  // Compares the first object of the kind in the pack with the world's manager of the same kind. A
  // kind with no first object counts as not held, so a false result means something only for a
  // kind the pack really contains. The pack itself must not be null.
  static bool Holds(KIV::CWorld& world, KIV::CResourcePack* pack, int kind) {
    KIV::NamedObject* object = pack->GetManager(kind)->GetObjectAt(0);
    return object != nullptr && world.GetManager(kind)->ContainsObject(object);
  }

  // Declaration order is also lifetime order: members are destroyed in reverse, so the engine
  // outlives the resource manager that was initialised with it.
  KIV::CEngine m_engine;
  GraphicResourceManagerBase m_resources;
  std::unique_ptr<WorkingThread> m_worker;
  std::unique_ptr<SetManager> m_sets;
};

// Five resources are requested: two pairs, a track, a box and a crowd. The step reports four
// because the crowd is not among the types it hands over, and the checks by kind then show how
// much of its content each type gave.
TEST_F(RaceLoadingWorldTest, EachRaceTypeGivesTheWorldItsKindsOfContentAndOtherTypesStayOut) {
  ResourceRequestList requests;
  for (const char* participant : {"1", "2"}) {
    ResourceRequest pair;
    pair.typeId = CObjectId("BikeAndRider");
    pair.param.SetAttribute(CObjectId("ParticipantId"), participant);
    requests.push_back(pair);
  }
  for (const char* type : {"Track", "Box", "Crowd"}) {
    ResourceRequest request;
    request.typeId = CObjectId(type);
    requests.push_back(request);
  }
  // The packs are looked up right after this call with no further waiting, so the resources have
  // to be created by the time it returns.
  ASSERT_TRUE(m_sets->ApplySetData(CObjectId("Race"), requests, true, nullptr));

  KIV::CWorld world("Race");
  EXPECT_EQ(Ze_LoadingStep::AddResourcesToWorld(m_resources, *m_sets, &world), 4) << "two pairs, the track, the box";
  KIV::CResourcePack* pair = PackOf("BikeAndRider", "Pair");
  KIV::CResourcePack* track = PackOf("Track", "TrackBin");
  KIV::CResourcePack* box = PackOf("Box", "BoxWorld");
  KIV::CResourcePack* crowd = PackOf("Crowd", "CrowdWorld");
  ASSERT_TRUE(pair != nullptr && track != nullptr && box != nullptr && crowd != nullptr);
  // A pair gives its objects only (its graphic component draws with the rest).
  EXPECT_TRUE(Holds(world, pair, KIV::kPackObjects));
  EXPECT_FALSE(Holds(world, pair, KIV::kPackTextures));
  EXPECT_FALSE(Holds(world, pair, KIV::kPackMaterials));
  // The track: objects, materials and textures, not its meshes.
  EXPECT_TRUE(Holds(world, track, KIV::kPackObjects));
  EXPECT_TRUE(Holds(world, track, KIV::kPackMaterials));
  EXPECT_TRUE(Holds(world, track, KIV::kPackTextures));
  EXPECT_FALSE(Holds(world, track, KIV::kPackMeshes));
  // Everything of the others of the table.
  for (int kind : {KIV::kPackObjects, KIV::kPackMeshes, KIV::kPackMaterials, KIV::kPackTextures}) {
    EXPECT_TRUE(Holds(world, box, kind)) << kind;
    EXPECT_FALSE(Holds(world, crowd, kind)) << kind;
  }
  EXPECT_EQ(Ze_LoadingStep::AddResourcesToWorld(m_resources, *m_sets, nullptr), 0) << "no world, nothing given";
  // The world is a local and is destroyed before TearDown releases the resources, so what was
  // added has to be taken out here. The crowd needs no removal because it was never added.
  for (const char* type : {"BikeAndRider", "Track", "Box"}) {
    std::vector<CObjectId> ids;
    m_sets->GetResourcesOfType(CObjectId(type), ids);
    for (const CObjectId& id : ids) m_resources.FindCreatedResource(id)->RemoveFromWorld(&world);
  }
}

// A race whose vehicle manager holds bare vehicles.
class VehiclesRace : public racetest::TestRace {
 public:
  // The manager is a member of this class, and the base class reaches it through
  // m_pVehicleManager. The vehicles have no graphics until a test links or sets some.
  explicit VehiclesRace(unsigned count) {
    m_vehicles.Init(this, nullptr);
    m_vehicles.ResizeVehicles(count);
    m_pVehicleManager = &m_vehicles;
  }
  // The member manager is destroyed before the base destructor runs. Clearing the pointer keeps
  // the base from reaching a manager that is already gone.
  ~VehiclesRace() override { m_pVehicleManager = nullptr; }
  // Stores the bare pointer. The test that uses it sets it back to null before it deletes the
  // settings.
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }

 private:
  CZL_BaseVehicleManager m_vehicles;
};

// The smallest resource access a loading step can be given: the graphic resources and a null
// engine. It does not own the manager, and it suits steps that need no engine.
class GraphicsOnly : public RaceConstruction::IRaceResourceManager {
 public:
  explicit GraphicsOnly(GraphicResourceManagerBase* resources) : m_resources(resources) {}
  KIV::CEngine* GetEngine() override { return nullptr; }
  GraphicResourceManagerBase* GetGraphicResources() override { return m_resources; }

 private:
  GraphicResourceManagerBase* m_resources;
};

// Constructor behind the MakePair command of the list. It ignores the files and parameters and
// puts a new, empty component in the resource, so two resources never share a component and
// comparing pointers is enough to tell whose pair a vehicle received.
bool MakePair(GraphicResourceManagerBase*, GraphicComponentResource* resource, const ResourceFiles&, const ResourceParam&) {
  resource->SetObject(new GCLib::GraphicComponent(0, 0));
  return true;
}

// Participant 1 has a pair, participant 2 a resource of another class, participant 3 no entry; the
// fourth vehicle is beyond the participant list.
TEST_F(RaceLoadingWorldTest, EachVehicleTakesItsParticipantsPairAndTheOthersKeepNone) {
  // Must come before the first make call, since the Pair type names this command.
  ASSERT_TRUE(m_resources.RegisterConstructor<GraphicComponentResource>(CObjectId("MakePair"), &MakePair));
  auto make = [this](const char* type, const char* participant) {
    ResourceParam param;
    param.SetAttribute(CObjectId("ParticipantId"), participant);
    // The id is built from the type and the participant parameter, so pairs of different
    // participants are separate resources.
    const CObjectId id = m_resources.MakeResourceId(CObjectId(type), &param, 0);
    Resource* resource = m_resources.CreateResourceOfType(id, CObjectId(type), param);
    EXPECT_NE(resource, nullptr) << type;
    return resource;
  };
  Resource* pair = make("Pair", "1");
  Resource* plain = make("Plain", "2");
  ASSERT_TRUE(pair != nullptr && plain != nullptr);

  auto* settings = MemNew<CAbsRaceSettings>();
  // Three participants face four vehicles. A vehicle is matched by its position in this list:
  // vehicle 0 is participant 1, vehicle 1 is participant 2, vehicle 2 is participant 3, and
  // vehicle 3 has nobody.
  for (KIV::uint64 key : {1ull, 2ull, 3ull}) {
    auto* participant = MemNew<CVehicleCfg>();
    participant->ParticipantHash = ParticipantId(key);
    settings->Partecipant.PushBack(participant);
  }
  VehiclesRace race(4);
  GraphicsOnly access(&m_resources);
  RaceConstruction::RaceData data;
  data.m_pRaceSettings = settings;
  data.m_pRace = &race;
  data.m_pResourceManager = &access;
  Ze_LoadingStep step;
  Ze_LoadingStep::RaceRequests requests;
  // Key 4 has a valid pair but is not in the settings, so it must not reach the fourth vehicle.
  // Key 2 leads to a resource of the wrong class and key 3 is absent, which leaves one link and a
  // result of 1.
  requests.participants = {{1, pair->GetId()}, {2, plain->GetId()}, {4, pair->GetId()}};
  step.SetRaceRequests(requests);

  EXPECT_EQ(step.LinkVehicleGraphics(&data), 1);
  const auto& vehicles = race.GetVehicleManager()->GetVehicles();
  ASSERT_EQ(vehicles.Count(), 4);
  EXPECT_EQ(vehicles[0]->GetComponentSlot0(), ResourceCast<GraphicComponentResource>(pair)->GetObject());
  for (int i = 1; i < 4; ++i) EXPECT_EQ(vehicles[i]->GetComponentSlot0(), nullptr) << "vehicle " << i;
  EXPECT_TRUE(step.GetParticipantMap().empty()) << "the map is emptied after each race";

  // The race is a local of the test, so data lets go of it before data itself is destroyed.
  data.m_pRace = nullptr;
  for (Resource* resource : {pair, plain}) {
    // The id is copied first because the resource may not survive its Release, and the manager
    // still needs the id afterwards.
    const CObjectId id = resource->GetId();
    resource->Release();
    m_resources.ReleaseResource(id);
  }
}

// A challenge's ghost rides after the race's vehicles: its participant's pair becomes the drawn model
// of its entry in the race's ghosts' module (hidden until the ghost is drawn); the vehicle keeps its own.
TEST_F(RaceLoadingWorldTest, AGhostParticipantsPairBecomesItsModelInTheGhostsModule) {
  ASSERT_TRUE(m_resources.RegisterConstructor<GraphicComponentResource>(CObjectId("MakePair"), &MakePair));
  // The module's class has to be registered before GetOrCreateModule below can create it from its
  // class id.
  GraphicModule::PhantomModule::Register();
  Resource* pairs[2] = {};
  KIV::CObject3d* bodies[2] = {};
  for (int i = 0; i < 2; ++i) {
    ResourceParam param;
    param.SetAttribute(CObjectId("ParticipantId"), i == 0 ? "1" : "9");
    const CObjectId id = m_resources.MakeResourceId(CObjectId("Pair"), &param, 0);
    pairs[i] = m_resources.CreateResourceOfType(id, CObjectId("Pair"), param);
    ASSERT_NE(pairs[i], nullptr);
    auto* component = static_cast<GCLib::GraphicComponent*>(ResourceCast<GraphicComponentResource>(pairs[i])->GetObject());
    // The test keeps its own reference to both bodies, because it looks up their buffer
    // controllers later and releases them at the very end.
    bodies[i] = KIV::NewObject<KIV::CObject3d>(i == 0 ? "Body1" : "Body9");
    component->AddObject3d(bodies[i], "Body");
  }
  auto* settings = MemNew<CAbsRaceSettings>();
  // One vehicle but two participants: participant 1 rides, and participant 9, listed past the
  // vehicle count, is the ghost.
  settings->NumVehicles = 1;
  for (KIV::uint64 key : {1ull, 9ull}) {
    auto* participant = MemNew<CVehicleCfg>();
    participant->ParticipantHash = ParticipantId(key);
    settings->Partecipant.PushBack(participant);
  }
  VehiclesRace race(1);
  // The race needs its settings before SetRace below, after which the module is expected to hold
  // the entry for participant 9.
  race.UseSettings(settings);
  CZL_GraphicsManager* graphics = race.GetVehicleManager()->GetGraphicsManager();
  ASSERT_NE(graphics, nullptr);
  auto* ghosts = dynamic_cast<GraphicModule::PhantomModule*>(graphics->GetOrCreateModule(
      CObjectId("Phantom"), GraphicModule::PhantomModule::kClassId, CObjectId::FromUInt64(GraphicModule::kStandardModuleId)));
  ASSERT_NE(ghosts, nullptr);
  graphics->SetRace(&race);  // the ghost's entry, before its ghost comes
  ASSERT_EQ(ghosts->GetEntryCount(), 1);

  GraphicsOnly access(&m_resources);
  RaceConstruction::RaceData data;
  data.m_pRaceSettings = settings;
  data.m_pRace = &race;
  data.m_pResourceManager = &access;
  Ze_LoadingStep step;
  Ze_LoadingStep::RaceRequests requests;
  // Both participants have a pair, but the return value counts vehicles, so the ghost's pair does
  // not raise it to 2.
  requests.participants = {{1, pairs[0]->GetId()}, {9, pairs[1]->GetId()}};
  step.SetRaceRequests(requests);
  EXPECT_EQ(step.LinkVehicleGraphics(&data), 1) << "the ghost is no vehicle";
  EXPECT_EQ(race.GetVehicleManager()->GetVehicles()[0]->GetComponentSlot0(),
            ResourceCast<GraphicComponentResource>(pairs[0])->GetObject());
  const GraphicModule::PhantomModule::PhantomEntry* entry = ghosts->FindEntry(ParticipantId(9ull).GetId());
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->graphic, nullptr);
  // The drawn model is the buffer controller of the ghost's own body, so linking has to reach the
  // object inside the component and not just the component. The rider's body must stay without a
  // controller.
  EXPECT_EQ(entry->graphic, GCLib::GetBufferController(bodies[1]));
  EXPECT_TRUE(entry->graphic->m_bHidden);
  EXPECT_EQ(ghosts->GetDrawnModelCount(), 1);
  EXPECT_EQ(GCLib::GetBufferController(bodies[0]), nullptr) << "the rider's bike is not the ghost's";

  // The graphics drop the race first, then race and data drop the settings, and only then are the
  // settings deleted. Deleting them earlier would leave three holders with a dangling pointer.
  graphics->SetRace(nullptr);
  race.UseSettings(nullptr);
  data.m_pRace = nullptr;
  data.m_pRaceSettings = nullptr;
  racetest::DeleteSettings(settings);
  for (Resource* resource : pairs) {
    const CObjectId id = resource->GetId();
    resource->Release();
    m_resources.ReleaseResource(id);
  }
  for (KIV::CObject3d* body : bodies) body->Release();
}

// The race's graphics take the vehicles and the race set's particle and rain components; a race set
// without them still sets up.
TEST_F(RaceLoadingWorldTest, TheRacesGraphicsTakeTheSetsParticleAndRainComponents) {
  ASSERT_TRUE(m_resources.RegisterConstructor<GraphicComponentResource>(CObjectId("MakePair"), &MakePair));
  VehiclesRace race(2);
  RaceConstruction::RaceData data;
  data.m_pRace = &race;
  CZL_GraphicsManager* graphics = race.GetVehicleManager()->GetGraphicsManager();
  ASSERT_NE(graphics, nullptr);
  // Nothing has been applied yet, so the set is empty and the step finds no component to register.
  EXPECT_EQ(Ze_SetupStep::RegisterEffectComponents(&data, &m_resources, *m_sets), 0);
  // Counts are compared with this baseline, so entries the graphics manager already has do not
  // disturb the test.
  const int before = graphics->GetRegisteredCount();

  ResourceRequestList requests;
  for (const char* name : {"Dust", "Spray"}) {
    ResourceRequest particles;
    particles.typeId = CObjectId("ParticleGraphicComponent");
    particles.param.SetAttribute(CObjectId("Name"), name);
    requests.push_back(particles);
  }
  ResourceRequest rain;
  rain.typeId = CObjectId("RainGraphicComponent");
  requests.push_back(rain);
  // The crowd is in the set but is not an effect component: four resources are created and three
  // are registered.
  ResourceRequest crowd;
  crowd.typeId = CObjectId("Crowd");
  requests.push_back(crowd);
  ASSERT_TRUE(m_sets->ApplySetData(CObjectId("Race"), requests, true, nullptr));
  EXPECT_EQ(Ze_SetupStep::RegisterEffectComponents(&data, &m_resources, *m_sets), 3);
  EXPECT_EQ(graphics->GetRegisteredCount(), before + 3);
  std::vector<CObjectId> ids;
  m_sets->GetResourcesOfType(CObjectId("RainGraphicComponent"), ids);
  ASSERT_EQ(ids.size(), 1u);
  auto* component = ResourceCast<GraphicComponentResource>(m_resources.FindCreatedResource(ids[0]))->GetObject();
  EXPECT_NE(graphics->FindEntry(component), nullptr);
  // The result counts the components found in the set, not the new ones: a second run gives 3
  // again while the manager's count does not move.
  EXPECT_EQ(Ze_SetupStep::RegisterEffectComponents(&data, &m_resources, *m_sets), 3);
  EXPECT_EQ(graphics->GetRegisteredCount(), before + 3) << "a component is registered once";
  data.m_pRace = nullptr;
}

TEST(RaceTrackLighting, ANightTrackLightsItsLampsAndADayTrackKeepsItsShadows) {
  // The first two flags are the track's input, the other five the switches expected afterwards.
  struct Case {
    const char* name;
    bool night, noDynamicShadow;
    bool planar, shadows, lowRes, clouds, reflection;
  };
  // Night wins over the day switches: planar shadows come on and the other four go off. By day,
  // disabling dynamic shadows takes away both shadow switches but leaves clouds and reflection,
  // and it does not bring the planar shadows back.
  const Case cases[] = {
      {"day", false, false, false, true, true, true, true},
      {"night", true, false, true, false, false, false, false},
      {"day without dynamic shadows", false, true, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    // A new world per case keeps the switches of one case from leaking into the next.
    auto* world = static_cast<CGameWorld*>(CGameWorld::Create());
    ASSERT_NE(world, nullptr);
    world->SetGfxSwitch(CGameWorld::kPlanarShadows, true);  // a day track turns it off
    CTrackGfxKiv track;
    track.m_bNight = c.night;
    track.m_bDisableDynShadow = c.noDynamicShadow;
    Ze_LoadingStep::ApplyTrackLighting(&track, *world);
    EXPECT_EQ(world->GetGfxSwitch(CGameWorld::kPlanarShadows), c.planar) << c.name;
    EXPECT_EQ(world->GetGfxSwitch(CGameWorld::kShadows), c.shadows) << c.name;
    EXPECT_EQ(world->GetGfxSwitch(CGameWorld::kLowResShadows), c.lowRes) << c.name;
    EXPECT_EQ(world->GetGfxSwitch(CGameWorld::kClouds), c.clouds) << c.name;
    EXPECT_EQ(world->GetGfxSwitch(CGameWorld::kDynamicReflection), c.reflection) << c.name;
    EXPECT_TRUE(world->GetGfxSwitch(CGameWorld::kSkyGradient)) << c.name;
    world->Release();
  }
}

// A bike and a rider, each with its "AlphaOnCameraCollision" behaviour when asked, under one
// composite; the bike's "ROOT" item holds its body.
struct FadingPair {
  FadingPair(bool bikeFades, bool riderFades) {
    bike->SetOwnerId(KIV::Hash64("Bike"));
    // The radii differ on purpose for the checks: a threshold of 4.5 is three times the bike's
    // 1.5, while 0.5 is the rider's own radius left as it is.
    root->SetLocalBoundingSphere(0, 0, 0, 1.5f);
    own->SetLocalBoundingSphere(0, 0, 0, 0.5f);
    bike->AddObject3d(root, "Body");
    rider->AddObject3d(own, "RiderBody");
    // The description refers to the body by the name it was added under, so AddObject3d comes
    // before CreateGraphicItem.
    const GCLib::GraphicItemObjectDesc body{"Body", "ROOT", nullptr, 0};
    bike->CreateGraphicItem("ROOT", &body, 1, "", GCLib::GraphicItem::kClassId);
    const GCLib::GraphicItemObjectDesc riderBody{"RiderBody", "ROOT", nullptr, 0};
    rider->CreateGraphicItem("ROOT", &riderBody, 1, "", GCLib::GraphicItem::kClassId);
    for (auto [component, fades] : {std::pair{bike, bikeFades}, std::pair{rider, riderFades}}) {
      if (!fades) continue;
      // The behaviour is added, linked to the ROOT item by hash, and then attached. Linking needs
      // both the behaviour and the item to exist under those names.
      component->AddBehaviour(GCLib::AlphaOnCameraCollisionBehaviour::kClassId, "AlphaOnCameraCollision", nullptr, nullptr, 0);
      component->LinkBehaviourToGraphicItem(KIV::Hash64("AlphaOnCameraCollision"), KIV::Hash64("ROOT"));
      component->AttachBehaviours();
    }
    composite.AddChild(bike, KIV::Hash64("Vehicle"));
    composite.AddChild(rider, KIV::Hash64("Driver"));
  }
  ~FadingPair() {
    root->Release();
    own->Release();
  }
  // Null for a component that was built without fading. The cast is right because the constructor
  // adds that one class under this name.
  GCLib::AlphaOnCameraCollisionBehaviour* Fading(GCLib::GraphicComponent* component) const {
    return static_cast<GCLib::AlphaOnCameraCollisionBehaviour*>(component->FindBehaviour(KIV::Hash64("AlphaOnCameraCollision")));
  }
  // These initialisers run before the constructor body, which is why the body can use the objects
  // and components at once.
  KIV::CObject3d* root = KIV::NewObject<KIV::CObject3d>("BODY");
  KIV::CObject3d* own = KIV::NewObject<KIV::CObject3d>("RIDER_BODY");
  GCLib::GraphicComponent* bike = new GCLib::GraphicComponent(0, 0);
  GCLib::GraphicComponent* rider = new GCLib::GraphicComponent(0, 0);
  GCLib::GraphicComponentComposite composite;
};

// The rider fades by the camera's distance to its bike's body, and only when the bike fades.
TEST(RaceCameraFading, TheRiderFadesWithItsBikesBodyAndNotWithoutABikeThatFades) {
  // The three vehicles cover the three situations: bike and rider both fade, the rider alone
  // fades, and no graphics at all. Just the first is set up, hence the result of 1.
  VehiclesRace race(3);
  FadingPair both(true, true);
  FadingPair riderOnly(false, true);
  const auto& vehicles = race.GetVehicleManager()->GetVehicles();
  vehicles[0]->SetGraphicComponent(&both.composite);
  vehicles[1]->SetGraphicComponent(&riderOnly.composite);  // the third has no graphics
  RaceConstruction::RaceData data;
  data.m_pRace = &race;
  EXPECT_EQ(Ze_SetupStep::SetupCameraFading(&data), 1);

  GCLib::AlphaOnCameraCollisionBehaviour* bike = both.Fading(both.bike);
  GCLib::AlphaOnCameraCollisionBehaviour* rider = both.Fading(both.rider);
  ASSERT_TRUE(bike != nullptr && rider != nullptr);
  EXPECT_EQ(bike->GetRootObject(), both.root);
  // The rider's root is now the bike's body, so both measure from the same object with the same
  // threshold and fade together.
  EXPECT_EQ(rider->GetRootObject(), both.root);
  EXPECT_FLOAT_EQ(bike->GetThreshold(), 4.5f);
  EXPECT_FLOAT_EQ(rider->GetThreshold(), 4.5f);
  GCLib::AlphaOnCameraCollisionBehaviour* alone = riderOnly.Fading(riderOnly.rider);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->GetRootObject(), riderOnly.own) << "the rider keeps its own object";
  EXPECT_EQ(alone->GetCameraManager(), nullptr) << "and hears no camera switch: it never fades";
  EXPECT_FLOAT_EQ(alone->GetThreshold(), 0.5f);

  EXPECT_EQ(Ze_SetupStep::SetupCameraFading(nullptr), 0);
  // The composites are locals declared after the race and are destroyed before it, so the vehicles
  // must drop their pointers first.
  for (CZL_BaseVehicle* vehicle : vehicles) vehicle->SetGraphicComponent(nullptr);
  data.m_pRace = nullptr;
}

}  // namespace

// The staged race construction: the build sequence over the worker thread and the synchronisation
// points, the loading step's track files, terrain, race and particles, the destroy sequence's
// releases, and a destroy asked for during the build.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TerrainWriter.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "collidables/DeformableSkeletonManager.h"
#include "gamelib/construction/RaceConstruction.h"
#include "online/race/CRaceOnline.h"
#include "gamelib/raceelements/CollidableObjectRecords.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "gclib/rideranimation/RiderAnimationParams.h"
#include "gclib/vehiclebehaviours/ControlZones.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"
#include "physics/terrain/AdjMap.h"
#include "renderlib/Base3dWorld.h"
#include "xmllib/ZL_XmlDoc.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace construction_tests {

using RaceConstruction::RaceData;
using RaceConstruction::RaceFactory;

// Stands in for the resource manager and keeps a record of each request, so the tests can compare
// what the build asked for with what the destroy sequence gave back. With trackWorld left null the
// race is built without a track scene.
class FakeResources : public RaceConstruction::IRaceResourceManager {
 public:
  explicit FakeResources(KIV::CEngine* engine) : m_engine(engine) {}
  KIV::CEngine* GetEngine() override { return m_engine; }
  // The path is recorded but no file is opened: the same three names come back for any list. The
  // failing name is in the middle, so a loader that stopped at the first failure would miss
  // "Smoke".
  bool ParseParticleList(const char* path, std::vector<std::string>& names) override {
    parsed.push_back(path);
    names = {"Dust", "Broken", "Smoke"};
    return true;
  }
  // A refusal returns before anything is recorded and leaves id as it was. Three names therefore
  // give two entries in worlds, and "Broken" must not turn up among the released ids.
  bool AcquireParticleResource(const char* name, CGameWorld* world, CObjectId& id) override {
    if (std::string(name) == "Broken") return false;
    worlds.push_back(world);
    id = CObjectId(name);
    return true;
  }
  void ReleaseResource(const CObjectId& id) override { released.push_back(id); }
  KIV::CPVSWorld* AcquireTrackWorld(const char* sceneFile) override {
    scenes.push_back(sceneFile);
    // The caller receives a reference of its own, on top of the one the test holds. The reference
    // count at the end of the first test relies on this.
    if (trackWorld != nullptr) trackWorld->AddRef();
    return trackWorld;
  }

  // Set by a test that wants a scene. The fake does not release it, so that test has to give up
  // its own reference.
  KIV::CPVSWorld* trackWorld = nullptr;
  std::vector<std::string> scenes;
  std::vector<std::string> parsed;
  std::vector<CGameWorld*> worlds;
  std::vector<CObjectId> released;

 private:
  KIV::CEngine* m_engine;
};

// Writes a square of 10 by 10 as a small terrain file. An output stream creates no folders, so the
// test calls this after WriteTrack, which puts its files in the same folder.
void ConstructionWriteAdj(const std::string& path) {
  trackmake::AdjMesh mesh;
  const uint32_t a = mesh.AddVertex(0, 0), b = mesh.AddVertex(10, 0), c = mesh.AddVertex(10, 10), d = mesh.AddVertex(0, 10);
  // Both triangles share the diagonal from a to c and run along it in opposite directions, which
  // gives them the same winding. The edges can be linked only once both triangles are in the mesh.
  mesh.AddTriangle(a, c, b, 0, 0, 0, 0x80000000u);
  mesh.AddTriangle(c, a, d, 0, 0, 0, 0x80000000u);
  mesh.LinkEdges([](uint32_t, int) { return uint32_t(0); });
  mesh.names.push_back("Sand");
  mesh.materials.push_back({"mat_Sand", "Sand"});
  mesh.SetBox(-1.0f, 1.0f);
  const std::vector<uint8_t> bytes = trackmake::WriteAdj(mesh, 5);
  // Binary mode keeps the bytes as they are on platforms that translate line ends. The stream is
  // closed when the function returns, so the file is complete before a build reads it.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class RaceConstructionTest : public xmltest::XmlFolderTest {
 protected:
  // The order matters: the worker starts on the engine's thread manager, and the factory needs the
  // worker. If the ASSERT fails, the test body is skipped but TearDown still runs.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    engine = std::make_unique<KIV::CEngine>();
    worker = std::make_unique<WorkingThread>();
    ASSERT_TRUE(worker->Start(engine->GetThreadManager()));
    resources = std::make_unique<FakeResources>(engine.get());
    factory = std::make_unique<RaceFactory>();
    factory->SetWorker(worker.get());
    // The five steps in their table's order, as the 3D resources module adds them.
    factory->AddBuildStep(&loading);
    factory->AddBuildStep(&transfer);
    factory->AddBuildStep(&setup);
    factory->AddDestroyStep(&restore);
    factory->AddDestroyStep(&destroy);
    // The id equals the key in the definition that WriteTrack loads. "Night" matches neither of
    // the conditions there, "Sunny" and "Rain", so the fallback to the first scene file is
    // exercised.
    settings.Track = CObjectId("TRK_Construction");
    settings.Weather = CObjectId("Night");
  }
  void TearDown() override {
    // The track manager is a shared instance, so the definition would otherwise remain for the
    // next test. The id is the one given to LoadContent; tests that loaded no track pass through
    // here as well.
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("ConstructionTests"));
    // The sequences go before the worker and the engine they post to.
    factory.reset();
    // Work already posted for a synchronisation point gets its chance to run while the worker and
    // the engine both still exist.
    for (int i = 0; i < 3; ++i) engine->GetThreadManager()->RunSyncPoint();
    worker.reset();
    engine.reset();
    xmltest::XmlFolderTest::TearDown();
  }
  // A track whose definition has no "Night": its first scene file is the one loaded.
  void WriteTrack(const std::string& adjName) {
    // The placeholder in BasePath is filled from the id attribute, not from the key:
    // "Construction" gives the folder Tracks\Construction\, where the files below are written.
    Write("TrackGfx.xml", R"(<Tracks><Track key="TRK_Construction" id="Construction">
        <BasePath>Tracks\[id]\</BasePath>
        <SceneFile condition="Sunny">first.scn</SceneFile>
        <SceneFile condition="Rain">second.scn</SceneFile></Track></Tracks>)");
    CTrackGfxKivMng::GetInstance()->LoadContent("TrackGfx.xml", CObjectId("ConstructionTests"));
    // Only the terrain's name varies between tests, because its extension decides which terrain is
    // made. Construction.bin and List.PEX are named but not written, since the fake resource
    // manager answers for both without opening a file.
    Write("Tracks/Construction/first.scn", "[SceneDatabase]\nAdjFile=" + adjName +
                                              "\nScnFile0=Construction.bin\nExtraData=Extra.xml\nCheckpoints=Checkpoints.xml\n"
                                              "ParticleListFile=List.PEX\nRenderPipeFile=race.rpl\n");
    Write("Tracks/Construction/second.scn", "[SceneDatabase]\nAdjFile=wrong.adj\n");
    // The render pipeline: one pass and the race's main scene.
    Write("Tracks/Construction/race.rpl",
          R"(<WorldXmlConfig WorldName="Construction"><WorldRenderSection ClassId="Clear" WRSectionName="ClearSection"/>)"
          R"(<Scene Type="Race"><RenderSectionName Name="ClearSection"/></Scene></WorldXmlConfig>)");
    // Found only without the "Data\" prefix.
    Write("Tracks/Construction/Extra.xml",
          "<Extra><Game><StartClockData><StartClockHour>21</StartClockHour></StartClockData></Game></Extra>");
    Write("Tracks/Construction/Checkpoints.xml",
          R"(<Checkpoints><Segment key="S"><Checkpoint>10</Checkpoint></Segment></Checkpoints>)");
  }
  // Plays the part of the main loop: the sequences advance partly on the worker and partly at
  // synchronisation points, so waiting without running those points would not end. The short sleep
  // gives the worker time between them. The condition is tested before the deadline, so one that
  // already holds needs no synchronisation, and a stuck sequence fails after 30 seconds instead of
  // hanging the run.
  template <class P>
  bool SyncUntil(P predicate, int* syncs = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!predicate()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine->GetThreadManager()->RunSyncPoint();
      if (syncs != nullptr) ++*syncs;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // Gives a record that is ready for Build or Destroy. It is allocated with MemNew, and each test
  // that prepares one ends by handing it to factory->Destroy and does not read it afterwards.
  RaceData* Prepare() {
    auto* data = MemNew<RaceData>();
    RenderLib::WorldSelection selection;
    selection.ids[0] = 11;
    selection.value = 7;
    factory->SetupRaceData(selection, settings, resources.get(), CObjectId(), data);
    // Set after SetupRaceData so that nothing the setup writes can replace it.
    data->m_iPriority = 200;
    return data;
  }

  std::unique_ptr<KIV::CEngine> engine;
  std::unique_ptr<WorkingThread> worker;
  std::unique_ptr<FakeResources> resources;
  std::unique_ptr<RaceFactory> factory;
  // The factory is given the addresses of these steps. Members are destroyed in reverse order, so
  // the steps would go before the factory if TearDown did not reset it first.
  Ze_LoadingStep loading;
  RaceConstruction::TransferStep transfer;
  Ze_SetupStep setup;
  Ze_RestorePhysicsPositionStep restore;
  RaceConstruction::DestroyStep destroy;
  CAbsRaceSettings settings;
};

// Follows one record through its whole life, with a scene, a terrain and particles, and then
// checks that the destroy sequence gives back what the build took.
TEST_F(RaceConstructionTest, ABuildLoadsTheTrackAndIsFinalisedOnlyAtTheSyncAfterItsLastStep) {
  WriteTrack("Construction.ADJ");
  ConstructionWriteAdj("Tracks/Construction/Construction.ADJ");
  // The track's scene: a visibility world with one model and one texture.
  auto* scene = KIV::NewObject<KIV::CPVSWorld>("Scene");
  auto* model = KIV::NewObject<KIV::CObject3d>("SceneModel");
  auto* texture = KIV::NewObject<KIV::ITexture2d>("SceneTexture", 4u, 4u, 1u, 0u);
  ASSERT_TRUE(scene != nullptr && model != nullptr && texture != nullptr);
  scene->GetObjects().Add(model);
  scene->GetTextures().Add(texture);
  // From here the scene's own lists keep the model and the texture alive. The two pointers are
  // needed later only to recognise the objects in the race's world.
  model->Release();
  texture->Release();
  resources->trackWorld = scene;
  RaceData* data = Prepare();
  EXPECT_EQ(data->m_iPriority, 200);
  factory->Build(data);
  // Build returns before the work is done. The sequence also needs synchronisation points, and
  // those run only in the loop below, so this holds however fast the worker is.
  EXPECT_TRUE(factory->IsBuildRunning());
  // Poll the flag at each synchronisation: it turns true only once the build sequence completed.
  ASSERT_TRUE(SyncUntil([&] {
    // The order of the checks matters: once the flag is set the build is no longer running, so the
    // expectation applies only to passes where the flag is still false.
    if (data->m_bIsFinalized) return true;
    EXPECT_TRUE(factory->IsBuildRunning());
    return false;
  }));
  EXPECT_FALSE(factory->IsBuildRunning());
  // The reflected flag reads the same.
  const KIV::Metadata::Property* flag = RaceData::GetMetadata()->GetProperty("m_bIsFinalized");
  ASSERT_NE(flag, nullptr);
  EXPECT_TRUE(*static_cast<const bool*>(flag->GetDataPtr(data, 0)));

  // The first scene file stands in for the missing weather.
  EXPECT_NE(std::string(data->m_TrackFiles.GetScenePath()).find("first.scn"), std::string::npos);
  EXPECT_NE(dynamic_cast<CZL_AdjMap*>(data->m_pTerrain), nullptr);  // ".ADJ" in capitals
  ASSERT_NE(data->m_pWorld, nullptr);
  auto* race = dynamic_cast<CRace*>(data->m_pRace);
  ASSERT_NE(race, nullptr);
  EXPECT_EQ(race->GetWorld(), data->m_pWorld);
  EXPECT_EQ(race->GetTerrain(), data->m_pTerrain);
  // The hour comes from StartClockHour in Extra.xml, which shows that the file was found through
  // the track's folder. The single segment below comes from Checkpoints.xml in the same way.
  EXPECT_EQ(race->GetTrackInfoRecord().StartClockHour, 21);
  EXPECT_EQ(race->GetCheckpoints().Segments.Count(), 1);
  // The name is that of the chosen scene file without its extension, not the track's id.
  EXPECT_STREQ(race->Trackname, "first");
  // The 11 was put into the selection by Prepare and has travelled through SetupRaceData and the
  // record to the world.
  EXPECT_EQ(data->m_pWorld->GetWorldSelection().ids[0], 11u);
  EXPECT_NE(data->m_pWorld->GetRenderPipePath().find("race.rpl"), std::string::npos);
  // The particle list's names in order; the one that fails adds nothing.
  ASSERT_EQ(data->m_RaceResources.Count(), 2);
  EXPECT_EQ(data->m_RaceResources[0], CObjectId("Dust"));
  EXPECT_EQ(data->m_RaceResources[1], CObjectId("Smoke"));
  // One entry for each particle that was acquired, both with the race's own world: the world has
  // to exist before the particle list is worked through.
  EXPECT_EQ(resources->worlds, (std::vector<CGameWorld*>{data->m_pWorld, data->m_pWorld}));
  // The world reached the engine and has its race scenes once its queue ran.
  EXPECT_EQ(engine->GetWorldCount(), 1);
  data->m_pWorld->SyncRenderState();
  EXPECT_NE(data->m_pWorld->FindScene("RaceScene"), nullptr);
  // The descriptor's "ScnFile0" scene is the world's visibility world; its model and texture are
  // the world's.
  ASSERT_EQ(resources->scenes.size(), 1u);
  EXPECT_NE(resources->scenes[0].find("Construction.bin"), std::string::npos);
  // Compares addresses: the world uses the very object the resource manager returned, not a copy.
  EXPECT_EQ(data->m_pWorld->GetPVSWorld(), scene);
  EXPECT_TRUE(data->m_pWorld->GetObjects().ContainsObject(model));
  EXPECT_TRUE(data->m_pWorld->GetTextures().ContainsObject(texture));
  // The race's vehicles run on the track's terrain.
  EXPECT_EQ(RacePhysicsAccess::Instance().GetRaceTerrain(), data->m_pTerrain);

  factory->Destroy(data);
  ASSERT_TRUE(SyncUntil([&] { return !factory->IsDestroyRunning(); }));
  // One more synchronisation point before the worlds are counted, so that a removal still queued
  // when the sequence ended is carried out.
  engine->GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(engine->GetWorldCount(), 0);
  // Neither the terrain nor the scene outlives the race.
  EXPECT_EQ(RacePhysicsAccess::Instance().GetRaceTerrain(), nullptr);
  // The test's own reference from NewObject is the one left, so the reference added by
  // AcquireTrackWorld has been given back. A higher count would mean that the race's world leaked
  // it. Reading the count is valid only because the test still holds the scene.
  EXPECT_EQ(scene->GetRefCount(), 1);
  scene->Release();
  EXPECT_EQ(resources->released, (std::vector<CObjectId>{CObjectId("Dust"), CObjectId("Smoke")}));
  EXPECT_EQ(GetCurrentRace(), nullptr);
}

// A missing terrain does not stop the build: the record is still finalised and has a race, but
// m_pTerrain is null. Code that takes the terrain from a record has to accept that.
TEST_F(RaceConstructionTest, ATerrainOfAnotherExtensionGivesNoTerrainAndTheRaceStillLoads) {
  WriteTrack("Construction.ter");
  RaceData* data = Prepare();
  factory->Build(data);
  ASSERT_TRUE(SyncUntil([&] { return data->m_bIsFinalized; }));
  EXPECT_EQ(data->m_pTerrain, nullptr);
  EXPECT_NE(data->m_pRace, nullptr);
  factory->Destroy(data);
  ASSERT_TRUE(SyncUntil([&] { return !factory->IsDestroyRunning(); }));
}

TEST_F(RaceConstructionTest, AnOnlineRaceTypeBuildsTheOnlineRaceWhichWithoutASessionRidesEveryRiderHere) {
  // The type has to be changed before Prepare, which passes the settings to SetupRaceData. No
  // track is written here, so this also shows that a build without track files reaches its end.
  settings.RaceType = static_cast<ERaceType>(EOnlineRace | ETimeAttack);
  RaceData* data = Prepare();
  factory->Build(data);
  ASSERT_TRUE(SyncUntil([&] { return data->m_bIsFinalized; }));
  auto* online = dynamic_cast<CRaceOnline*>(data->m_pRace);
  ASSERT_NE(online, nullptr);
  EXPECT_EQ(online->GetNetworkManager(), nullptr) << "no online manager: nobody to wait for";
  EXPECT_TRUE(online->IsSimulatedHere(0));
  EXPECT_NE(data->m_pWorld, nullptr);
  factory->Destroy(data);
  ASSERT_TRUE(SyncUntil([&] { return !factory->IsDestroyRunning(); }));
}

// The record is filled by hand and never built, so the destroy sequence meets a null world and a
// null race. It must skip those and still deal with the terrain and the resources.
TEST_F(RaceConstructionTest, ARecordWithoutWorldAndRaceIsDestroyedReleasingItsResourcesInOrder) {
  RaceData* data = Prepare();
  data->m_pTerrain = MemNew<CZL_AdjMap>();
  // "A" is there twice on purpose: one release is due for each entry, in the stored order, so the
  // list must not be sorted or stripped of duplicates.
  for (const char* id : {"A", "B", "A"}) data->m_RaceResources.PushBack(CObjectId(id));
  factory->Destroy(data);
  // With no build under way the destroy sequence starts at once, unlike in the next test, where it
  // first has to wait.
  EXPECT_TRUE(factory->IsDestroyRunning());
  ASSERT_TRUE(SyncUntil([&] { return !factory->IsDestroyRunning(); }));
  EXPECT_EQ(resources->released, (std::vector<CObjectId>{CObjectId("A"), CObjectId("B"), CObjectId("A")}));
  EXPECT_EQ(engine->GetWorldCount(), 0);
}

TEST_F(RaceConstructionTest, ADestroyAskedForDuringTheBuildStartsWhenTheBuildCompletes) {
  WriteTrack("Construction.ter");
  RaceData* data = Prepare();
  factory->Build(data);
  // The build still uses the record, so the request is only noted. From here the test leaves data
  // alone, since the record may be gone after any synchronisation point.
  factory->Destroy(data);
  EXPECT_TRUE(factory->IsDestroyPending());
  EXPECT_FALSE(factory->IsDestroyRunning());
  // The two waits cannot be merged into the second one. IsDestroyRunning is still false while the
  // request is pending, so waiting for that alone would succeed at once, before the destroy
  // sequence had begun.
  ASSERT_TRUE(SyncUntil([&] { return !factory->IsBuildRunning() && !factory->IsDestroyPending(); }));
  ASSERT_TRUE(SyncUntil([&] { return !factory->IsDestroyRunning(); }));
  engine->GetThreadManager()->RunSyncPoint();
  EXPECT_EQ(engine->GetWorldCount(), 0);
  EXPECT_EQ(GetCurrentRace(), nullptr);
}

TEST(ScenePathTest, AScenePathThatDoesNotFitIsRefused) {
  char out[Ze_LoadingStep::kPathSize];
  EXPECT_TRUE(Ze_LoadingStep::BuildScenePath(out, sizeof out, "Tracks\\T\\", "t.scn"));
  EXPECT_STREQ(out, "Tracks\\T\\t.scn");
  // 250 characters and the 14 of the file name make 264, or 265 with the terminator, which is more
  // than kPathSize. The output is then emptied and not cut short, so a caller cannot go on with
  // the path of some other file.
  const std::string base(250, 'b');
  EXPECT_FALSE(Ze_LoadingStep::BuildScenePath(out, sizeof out, base.c_str(), "0123456789.scn"));
  EXPECT_STREQ(out, "");
}

}  // namespace construction_tests

// The race's own data files whose numbers are all measures: one that reads back but is not finite is
// refused by its reader as it reads it, naming the file and the field (the race load then says so); a
// finite value, however large, is left to the file's users.
class RecordFileNumbersTest : public xmltest::XmlFolderTest {};

namespace {

// What each reader says of "Numbers.xml" ("" when it takes it).
std::string CollidablesRefusal() {
  // The file is read only for the reader's verdict. The result is deleted straight away and the
  // refusal is asked for afterwards, so it has to be kept apart from the result.
  DeleteCollidableObjectsFile(ReadCollidableObjectsFile("Numbers.xml"));
  return CollidableObjectsFileRefusal();
}
std::string SetupsRefusal() {
  // This refusal belongs to the catalogue, so it is returned as a string of its own before the
  // local catalogue goes.
  SettingsPropertiesCatalog catalog;
  catalog.AddSettingsFile("Numbers.xml");
  return catalog.GetRefusal();
}
std::string DeformablesRefusal() {
  // The reader may return null, and only a real object is handed back, through the class's
  // instancer. The refusal is asked for in both cases.
  if (DeformableSkeletonManager::Settings* read = ReadDeformableObjectsSettings("Numbers.xml")) {
    DeformableSkeletonManager::Settings::GetMetadata()->GetInstancer()->Destroy(read);
  }
  return DeformableObjectsSettingsRefusal();
}
std::string ZonesRefusal() {
  ControlZonesSettings::Destroy(ControlZonesSettings::Load("Numbers.xml"));
  return ControlZonesSettings::GetLoadRefusal();
}
std::string AnimationRefusal() {
  GCLib::rideranim::AnimationParams params;
  params.LoadFrom("Numbers.xml");
  return params.GetLoadRefusal();
}

}  // namespace

TEST_F(RecordFileNumbersTest, ANumberThatIsNotFiniteIsRefusedByItsReaderNamingTheFileAndField) {
  using Reader = std::string (*)();
  const Reader collidables = &CollidablesRefusal;
  const Reader setups = &SetupsRefusal;
  const Reader deformables = &DeformablesRefusal;
  const Reader animation = &AnimationRefusal;
  const Reader zones = &ZonesRefusal;
  // Each row holds a reader, the text of its file and a piece of the expected message. Where the
  // piece starts inside the quotes, as with rightMultiplier, the elements leading to the field are
  // left open. The 1e30 row is sound because only nan and infinity are refused, not size.
  const struct {
    Reader cls;
    const char* xml;
    const char* refusal;  // after "the <what> \"Numbers.xml\" are refused: "; "" when sound
  } cases[] = {
      {collidables, "<CollidableObjectPropertyArray><collidableObject id=\"Cone\" angularDamping=\"0.8\"/>"
                    "</CollidableObjectPropertyArray>", ""},
      {collidables, "<CollidableObjectPropertyArray><collidableObject id=\"Cone\" angularDamping=\"nan\"/>"
                    "</CollidableObjectPropertyArray>", "\"collidableObject/angularDamping\" is not a finite number"},
      {collidables, "<CollidableObjectPropertyArray><processorParameters ClassID=\"StaticProcessorParameters\" "
                    "Id=\"S\" maxDim=\"inf\"/></CollidableObjectPropertyArray>",
       "\"processorParameters/maxDim\" is not a finite number"},
      {setups, "<SkillSettingsFile><Settings id=\"Box\"><Setting id=\"Brake\" numValues=\"3\"><PhysicsParameter "
               "id=\"Vehicle/fBrakeBalance\" leftMultiplier=\"0.8\" rightMultiplier=\"1e30\"/></Setting></Settings>"
               "</SkillSettingsFile>", ""},
      {setups, "<SkillSettingsFile><Settings id=\"Box\"><Setting id=\"Brake\" numValues=\"3\"><PhysicsParameter "
               "id=\"Vehicle/fBrakeBalance\" leftMultiplier=\"0.8\" rightMultiplier=\"inf\"/></Setting></Settings>"
               "</SkillSettingsFile>", "rightMultiplier\" is not a finite number"},
      {deformables, "<DeformableObjectsProcessorSettings><Pool Type=\"DeformableObjects\" "
                    "CollisionVelocityRedution=\"nan\"/></DeformableObjectsProcessorSettings>",
       "CollisionVelocityRedution\" is not a finite number"},
      {zones, "<GraphicsManager.ControlZonesSettings><ControlZone ZoneType=\"Plane\" ID=\"FRONT\" d=\"0.65\"/>"
              "</GraphicsManager.ControlZonesSettings>", ""},
      {zones, "<GraphicsManager.ControlZonesSettings><ControlZone ZoneType=\"Plane\" ID=\"FRONT\" d=\"inf\"/>"
              "</GraphicsManager.ControlZonesSettings>", "\"ControlZone/d\" is not a finite number"},
      {animation, "<AnimationParams RiderBikeDecoupleAngleLimit=\"60\"/>", ""},
      {animation, "<AnimationParams RiderBikeDecoupleAngleLimit=\"inf\"/>",
       "\"RiderBikeDecoupleAngleLimit\" is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    // Each round puts its own text under the one name that the readers open.
    ASSERT_TRUE(MakeImage("Numbers.xml", c.xml));
    const std::string error = c.cls();
    // A sound file must give exactly an empty string. For a refused one two parts are searched
    // for, because the start of the message differs from reader to reader.
    if (c.refusal[0] == '\0') {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(" \"Numbers.xml\" are refused: "), std::string::npos) << error;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
  // First shows that this reader does refuse a bad file, so the empty answer for the missing file
  // below is not just a reader that stays silent.
  ASSERT_TRUE(MakeImage("Numbers.xml", "<AnimationParams RiderBikeDecoupleAngleLimit=\"inf\"/>"));
  EXPECT_NE(AnimationRefusal(), "");
  GCLib::rideranim::AnimationParams params;
  params.LoadFrom("Missing.xml");
  EXPECT_EQ(params.GetLoadRefusal(), "") << "a missing file is no refusal";
}

// The game folder's graphic sample data, read the way the game reads it: the resource descriptors
// through the application's graphic resource manager, the menu scene, the default texture and the
// sample track with its scene descriptor.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ZL_App.h"
#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/menuworld/MenuWorld.h"
#include "gclib/component/GraphicComponent.h"
#include "kiv/core/Hash.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/World.h"

namespace fs = std::filesystem;

#ifdef ZEPH_GAME_DIR
TEST(ResourceSampleData, TheDescriptorsBuildTheMenuTheTrackAndTheDefaultTexture) {
  using ResourceManagement::Resource;
  using ResourceManagement::ResourceParam;
  const fs::path previous = fs::current_path();
  fs::current_path(ZEPH_GAME_DIR);
  ASSERT_NE(CMixerFileSystem::Create(), nullptr);
  ASSERT_TRUE(MountGameArchives(nullptr));
  {
    // The application's manager keeps its engine for the rest of the process.
    static KIV::CEngine* engine = new KIV::CEngine();
    ResourceManagement::GraphicResourceManagerBase* manager = CZL_App::GetGraphicResourceManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, CZL_App::GetGraphicResourceManager()) << "one manager";
    ASSERT_TRUE(ResourceManagement::ZE_GraphicResourceManager::GetInstance()->Initialise("Data\\ResourceDescriptors.xml", engine));
    EXPECT_EQ(manager->GetPool().GetCapacity(), 400);
    // What an earlier game of this process left (its "Menu" set's world) stays; this test's go.
    const int createdBefore = manager->GetCreatedCount();

    ResourceParam texture;
    texture.SetAttribute(CObjectId("TextureName"), "Default");
    Resource* defaultTexture = manager->CreateResourceOfType(CObjectId("Texture_Default"), CObjectId("Texture"), texture);
    ASSERT_NE(defaultTexture, nullptr);
    EXPECT_NE(manager->GetPool().GetFirstTexture(defaultTexture->GetEntryHandle(0)), nullptr);

    // The menu world, built from its descriptor: the stage's pack moved in with its lights, its
    // scenes from its render pipeline, the cube map as its environment.
    Resource* menu = manager->CreateResourceOfType(CObjectId("MenuWorld"), CObjectId("MenuWorld"), ResourceParam());
    ASSERT_NE(menu, nullptr);
    auto* menuWorld = dynamic_cast<MenuWorld*>(ResourceManagement::ResourceCast<ResourceManagement::MenuWorldResource>(menu)->GetObject());
    ASSERT_NE(menuWorld, nullptr);
    EXPECT_NE(menu->FindPackByLabel(CObjectId("MenuWorldSceneFile")), nullptr);
    int lights = 0;
    for (int i = 0; i < menuWorld->GetObjects().GetCount(); ++i) lights += menuWorld->GetObjects().GetAt(i)->IsLight() ? 1 : 0;
    EXPECT_EQ(lights, 2) << "the menu keeps its lights";
    EXPECT_EQ(menuWorld->GetAnimators().GetCount(), 1);
    EXPECT_EQ(menuWorld->GetSceneCount(), 2);
    EXPECT_NE(menuWorld->FindScene(KIV::Hash64("Reflection")), nullptr);
    EXPECT_NE(menuWorld->GetEnvironmentCube(), nullptr);

    ResourceParam track;
    track.SetAttribute(CObjectId("TrackName"), "SampleTrack");
    track.SetAttribute(CObjectId("TrackBasePath"), "Data\\Tracks\\SampleTrack\\");
    track.SetAttribute(CObjectId("SceneFile"), "SampleTrack.scn");
    const CObjectId trackId = manager->MakeResourceId(CObjectId("Track"), &track, 0);
    Resource* sampleTrack = manager->CreateResourceOfType(trackId, CObjectId("Track"), track);
    ASSERT_NE(sampleTrack, nullptr);
    ASSERT_EQ(sampleTrack->GetDependencyCount(), 1);
    EXPECT_EQ(sampleTrack->GetDependencyAt(0)->GetDescription()->id, CObjectId("EventSounds"));
    // The scene descriptor's scene pack is the track's visibility world, with its environment map.
    auto* trackWorld = ResourceManagement::ResourceCast<ResourceManagement::TrackResource>(sampleTrack);
    ASSERT_NE(trackWorld, nullptr);
    ASSERT_NE(trackWorld->GetObject(), nullptr);
    EXPECT_EQ(sampleTrack->FindPackByLabel(CObjectId("TrackBin")), trackWorld->GetObject());
    EXPECT_GT(trackWorld->GetObject()->GetObjects().GetCount(), 0);
    EXPECT_NE(sampleTrack->FindPackByLabel(CObjectId("EnvMapTexture")), nullptr);

    // A participant's bike and rider, linked as one component.
    ResourceParam bike;
    bike.SetAttribute(CObjectId("BikeModel"), "MX250");
    bike.SetAttribute(CObjectId("ParticipantId"), "A1");
    bike.SetAttribute(CObjectId("TeamId"), "Plate");
    ResourceParam rider;
    rider.SetAttribute(CObjectId("ParticipantId"), "A1");
    ResourceParam pair;
    pair.SetAttribute(CObjectId("ParticipantId"), "A1");
    pair.AddComponent(CObjectId("Bike"), bike, CObjectId());
    pair.AddComponent(CObjectId("Rider"), rider, CObjectId());
    const CObjectId pairId = manager->MakeResourceId(CObjectId("BikeAndRider"), &pair, 0);
    Resource* bikeAndRider = manager->CreateResourceOfType(pairId, CObjectId("BikeAndRider"), pair);
    ASSERT_NE(bikeAndRider, nullptr);
    auto* linked = ResourceManagement::ResourceCast<ResourceManagement::GraphicComponentResource>(bikeAndRider);
    ASSERT_NE(linked, nullptr);
    GCLib::GraphicComponentInterface* composite = linked->GetObject();
    ASSERT_NE(composite, nullptr);
    GCLib::GraphicComponentInterface* bikeComponent = composite->FindChildByRole(KIV::Hash64("Vehicle"));
    GCLib::GraphicComponentInterface* riderComponent = composite->FindChildByRole(KIV::Hash64("Driver"));
    ASSERT_NE(bikeComponent, nullptr);
    ASSERT_NE(riderComponent, nullptr);
    EXPECT_NE(bikeComponent, riderComponent);
    EXPECT_NE(riderComponent->GetModelWorld(), nullptr) << "the rider works on its own copy";
    EXPECT_STREQ(riderComponent->GetModelWorld()->GetName(), "ClonedRider_A1");
    EXPECT_GT(bikeComponent->CountWheelItems(), 0) << "the bike's wheels are there to be measured";

    ResourceManagement::SceneFileTable table;
    table.AddLabel("ScnFile0", "bin");
    table.AddLabel("AdjFile", "adj");
    ASSERT_TRUE(table.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    EXPECT_STREQ(table.GetPath("ScnFile0"), "Data\\Tracks\\SampleTrack\\SampleTrack.bin");

    for (Resource* resource : {defaultTexture, menu, sampleTrack, bikeAndRider}) {
      const CObjectId id = resource->GetId();
      resource->Release();
      EXPECT_TRUE(manager->ReleaseResource(id));
    }
    EXPECT_EQ(manager->GetCreatedCount(), createdBefore);
    // A later game of this process binds the pool to its own engine, as the program's end lets go
    // of its engine.
    ResourceManagement::ZE_GraphicResourceManager::GetInstance()->GetPool().DetachEngine(engine);
  }
  UnmountGameArchives();
  fs::current_path(previous);
}
#endif

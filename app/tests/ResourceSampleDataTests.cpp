// The game folder's graphic sample data, read the way the game reads it: the resource descriptors
// through the application's graphic resource manager, the menu scene, the default texture and the
// sample track with its scene descriptor.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ZL_App.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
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
    ASSERT_TRUE(manager->Init("Data\\ResourceDescriptors.xml", engine));
    EXPECT_EQ(manager->GetPool().GetCapacity(), 400);

    ResourceParam texture;
    texture.SetAttribute(CObjectId("TextureName"), "Default");
    Resource* defaultTexture = manager->CreateResourceOfType(CObjectId("Texture_Default"), CObjectId("Texture"), texture);
    ASSERT_NE(defaultTexture, nullptr);
    EXPECT_NE(manager->GetPool().GetFirstTexture(defaultTexture->GetEntryHandle(0)), nullptr);

    Resource* menu = manager->CreateResourceOfType(CObjectId("MenuWorld"), CObjectId("MenuWorld"), ResourceParam());
    ASSERT_NE(menu, nullptr);
    KIV::CResourcePack* scene = menu->FindPackByLabel(CObjectId("ScnFile0"));
    ASSERT_NE(scene, nullptr);
    int lights = 0;
    for (int i = 0; i < scene->GetObjects().GetCount(); ++i) lights += scene->GetObjects().GetAt(i)->IsLight() ? 1 : 0;
    EXPECT_EQ(lights, 2) << "the menu keeps its lights";
    EXPECT_EQ(scene->GetAnimators().GetCount(), 1);

    ResourceParam track;
    track.SetAttribute(CObjectId("TrackName"), "SampleTrack");
    track.SetAttribute(CObjectId("TrackBasePath"), "Data\\Tracks\\SampleTrack");
    const CObjectId trackId = manager->MakeResourceId(CObjectId("Track"), &track, 0);
    Resource* sampleTrack = manager->CreateResourceOfType(trackId, CObjectId("Track"), track);
    ASSERT_NE(sampleTrack, nullptr);
    ASSERT_EQ(sampleTrack->GetDependencyCount(), 1);
    EXPECT_EQ(sampleTrack->GetDependencyAt(0)->GetDescription()->id, CObjectId("EventSounds"));

    ResourceManagement::SceneFileTable table;
    table.AddLabel("ScnFile0", "bin");
    table.AddLabel("AdjFile", "adj");
    ASSERT_TRUE(table.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    EXPECT_STREQ(table.GetPath("ScnFile0"), "Data\\Tracks\\SampleTrack\\SampleTrack.bin");

    for (Resource* resource : {defaultTexture, menu, sampleTrack}) {
      const CObjectId id = resource->GetId();
      resource->Release();
      EXPECT_TRUE(manager->ReleaseResource(id));
    }
    EXPECT_EQ(manager->GetCreatedCount(), 0);
  }
  UnmountGameArchives();
  fs::current_path(previous);
}
#endif

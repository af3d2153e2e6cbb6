// The HUD's track map: the scale of the shown map image, the projection of the riders onto it, the map
// file it reads, and the dots it moves and styles for a small current race.
#include <gtest/gtest.h>

#include <string>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/tests/TempFolderTest.h"
#include "widgets/hud/TrackMapBehaviour.h"
#include "widgets/tests/HudTestSupport.h"

namespace hud_track_map_tests {

using namespace Widgets;
using hudtest::HudRace;

TEST(HudTrackMapScale, ImageOfTextureAndTheCentre) {
  TrackMapScale scale;
  ASSERT_TRUE(ComputeTrackMapScale(200.0f, 100.0f, 512, 256, &scale));
  EXPECT_FLOAT_EQ(scale.scaleX, 0.390625f);
  EXPECT_FLOAT_EQ(scale.scaleY, 0.390625f);
  EXPECT_FLOAT_EQ(scale.halfWidth, 100.0f);
  EXPECT_FLOAT_EQ(scale.halfHeight, 50.0f);
  KIV::GVector2 at{9.0f, 9.0f};
  ASSERT_TRUE(ProjectTrackMapPoint(KIV::GMatrix::IDENTITY, scale, 256.0f, 77.0f, 128.0f, &at));
  EXPECT_FLOAT_EQ(at.x, 0.0f);
  EXPECT_FLOAT_EQ(at.y, 0.0f);

  // A texture size of zero, or an image without size, keeps what was measured.
  TrackMapScale kept = scale;
  EXPECT_FALSE(ComputeTrackMapScale(200.0f, 100.0f, 0, 256, &kept));
  EXPECT_FALSE(ComputeTrackMapScale(0.0f, 100.0f, 512, 256, &kept));
  EXPECT_FLOAT_EQ(kept.scaleX, 0.390625f);
  // A projection whose fourth coordinate is 0 gives no position.
  KIV::GMatrix flat;
  flat.Copy(KIV::GMatrix::IDENTITY);
  flat.m[3][3] = 0.0f;
  EXPECT_FALSE(ProjectTrackMapPoint(flat, scale, 1.0f, 2.0f, 3.0f, &at));
}

class HudTrackMap : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    EnterTempFolder("/tmp/zeph_hudmap_XXXXXX");
  }
  void TearDown() override { LeaveTempFolder(); }

  // A map widget with dots MOV_Dot_00 .. _02 (the second one missing: later vehicles take the earlier dots).
  struct Map {
    explicit Map(int riders) : race(riders) {
      for (int i : {0, 2, 3}) {
        char name[32];
        std::snprintf(name, sizeof(name), "MOV_Dot_%02d", i);
        widget.AddChild(new Widget(name, nullptr));
      }
      map = new TrackMapBehaviour("map", nullptr);
      EXPECT_TRUE(widget.AddChild(map));
    }
    HudRace race;
    Widget widget{"Map", nullptr};
    TrackMapBehaviour* map = nullptr;
  };
};

TEST_F(HudTrackMap, ReadsTheMapFileAndRefusesOverlongPaths) {
  Write("Map.ini", "[TrackMap]\nTextureSize = 512 256\nTransform = 2 0 0 0  0 1 0 0  0 0 2 0  10 0 20 1\n");
  Map m(4);
  m.map->mapFile.Set("Map.ini");
  m.map->Start();
  EXPECT_EQ(m.map->GetConfig().TextureSize[0], 512);
  EXPECT_FLOAT_EQ(m.map->GetConfig().Transform.m[3][2], 20.0f);

  Map longPath(4);
  std::string path(258, 'a');
  path += ".ini";  // 262 characters
  Write(path.substr(0, 200), "");
  longPath.map->mapFile.Set(path.c_str());
  longPath.map->Start();
  EXPECT_EQ(longPath.map->GetConfig().TextureSize[0], 256);
  EXPECT_TRUE(longPath.map->IsSetUp());
}

TEST_F(HudTrackMap, DotsFollowTheirRidersAndTheOpponentColours) {
  for (bool coloured : {false, true}) {
    Map m(4);
    hudtest::FakeQueries queries;
    queries.special = CObjectId("RIDER_1");
    m.race.SetLocalHuman(0);
    m.race.Results(1).iPos = 0;  // the special opponent leads
    m.race.Results(0).iPos = 1;
    m.race.vehicles[2]->vehicle->IsActive = false;
    for (int i = 0; i < 4; ++i) m.race.vehicles[i]->MoveTo({10.0f * float(i + 1), 0.0f, 5.0f * float(i + 1)});
    m.map->SetOpponentColoured(coloured);
    m.map->target.Set(0);
    m.map->Update(1.0f / 60.0f);
    ASSERT_EQ(m.map->GetDotCount(), 3);
    EXPECT_EQ(m.map->GetPlayerDot(), 0);
    EXPECT_FALSE(m.map->IsMeasured()) << "no map image";
    // Identity projection, scale 1, no offset: the dot sits at (x, z) of its rider.
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(m.map->GetDot(i)->GetPosition().x, 10.0f * float(i + 1)) << i;
      EXPECT_FLOAT_EQ(m.map->GetDot(i)->GetPosition().y, 5.0f * float(i + 1)) << i;
    }
    Widget* opponent = m.map->GetDot(1);
    Widget* other = m.map->GetDot(2);
    EXPECT_FLOAT_EQ(opponent->GetScale().x, coloured ? 0.8f : 1.0f) << "the leader who is the special opponent";
    EXPECT_FALSE(other->IsElementEnabled()) << "an inactive rider's dot is hidden";
    EXPECT_FLOAT_EQ(other->GetScale().x, 1.0f) << "and not styled";
    EXPECT_TRUE(opponent->IsElementEnabled());
    m.race.vehicles[2]->vehicle->IsActive = true;
    m.map->Update(1.0f / 60.0f);
    EXPECT_TRUE(other->IsElementEnabled());
    EXPECT_FLOAT_EQ(other->GetScale().x, coloured ? 0.5f : 1.0f);
  }
}

// While the race is paused, and once it is over (its riders' records may be gone while the page is
// still up), the dots read no rider and stay put; the map counts a dot as moved once it is drawn a
// pixel or more from where it was first drawn.
TEST_F(HudTrackMap, APausedOrFinishedRaceLeavesTheDotsWhereTheyAreAndMovedDotsAreCounted) {
  Map m(4);
  for (int i = 0; i < 4; ++i) m.race.vehicles[i]->MoveTo({10.0f, 0.0f, 10.0f});
  m.map->Update(1.0f / 60.0f);
  ASSERT_EQ(m.map->GetDotCount(), 3);
  EXPECT_EQ(m.map->GetMovedDotCount(), 0);

  m.race.vehicles[0]->MoveTo({10.5f, 0.0f, 10.0f});  // under a pixel
  m.race.vehicles[1]->MoveTo({40.0f, 0.0f, 10.0f});
  m.race.Pause = true;
  m.map->Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(m.map->GetDot(1)->GetPosition().x, 10.0f) << "paused: not moved";
  EXPECT_EQ(m.map->GetMovedDotCount(), 0);

  m.race.Pause = false;
  m.map->Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(m.map->GetDot(0)->GetPosition().x, 10.5f);
  EXPECT_FLOAT_EQ(m.map->GetDot(1)->GetPosition().x, 40.0f);
  EXPECT_EQ(m.map->GetMovedDotCount(), 1) << "half a pixel is no move";

  m.race.EndRace = true;
  m.race.vehicles[1]->MoveTo({80.0f, 0.0f, 10.0f});
  m.map->Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(m.map->GetDot(1)->GetPosition().x, 40.0f) << "the race is over: not moved";
}

TEST_F(HudTrackMap, PublishedWhileItExists) {
  {
    Map m(2);
    KIV::MetadataRegistryContext* registry = KIV::MetadataRegistry::GetInstance();
    EXPECT_NE(registry->GetEntry(TrackMapBehaviour::kRegistryName), nullptr);
  }
  EXPECT_EQ(KIV::MetadataRegistry::GetInstance()->GetEntry(TrackMapBehaviour::kRegistryName), nullptr);
}

}  // namespace hud_track_map_tests

// The race's drawn lines: the checkpoint strips across a track spline (the asphalt test, strips that
// stop at the asphalt's edge, distances beyond the spline's length, the race-start request's
// conditions) and the track line along the main spline with the window that follows the watched rider.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gamelib/drawables/DrawableLine.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/world/VertexLayout.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/VertexBuffer.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "tools/trackmake/TrackBuilder.h"
#include "tools/trackmake/TrackSplines.h"
#include "vehicle/CheckpointLines.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace checkpointline_tests {

// A loop of 8 m of asphalt for its first 100 m, then dirt, with 4 m grass aprons.
const char* const kTrack = R"(name T
step 2.5
width 8
point -60 -30
point 60 -30
point 60 30
point -60 30
stretch 0 TARMAC
stretch 100 DIRT
apron 4 GRASS
border GRAVEL
)";

class CheckpointLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trackmake::TrackDescription track;
    std::string error;
    ASSERT_TRUE(trackmake::ParseTrack(kTrack, track, error)) << error;
    trackmake::TrackBuilder builder(track);
    const std::vector<uint8_t> adj = trackmake::WriteAdj(builder.BuildMesh(), 5);
    ASSERT_EQ(map.LoadFromBuffer(adj.data(), adj.size(), false), 0);
    const trackmake::TrackSplines splines = trackmake::BuildTrackSplines(builder, track);
    package = trackmake::WriteSplinePackage({splines.splines[0]}, {});
    CZL_SampledSpline* out[1] = {&spline};
    ASSERT_EQ(CZL_SampledSpline::LoadPackageFromBuffer(package.data(), package.size(), out, 1, nullptr), 1);
    // Borders wider than the asphalt: the asphalt alone must stop the strips.
    for (int i = 0; i < spline.SampleCount; ++i) spline.Sample[i].LeftDistance = spline.Sample[i].RightDistance = 11.0f;
  }
  void TearDown() override { GraphicsManagerServices::SetGraphicsManagerAccess(nullptr); }
  // Vertex i of the drawn line.
  void Vertex(int i, float p[3]) {
    KIV::IVertexBuffer* buffer = manager.GetDrawLine()->GetVertexBuffer();
    const VertexLayout layout(buffer);
    layout.GetPosition(buffer->GetData() + static_cast<size_t>(i) * layout.GetStride(), p);
  }
  KIV::uint32 Colour(int i) {
    KIV::IVertexBuffer* buffer = manager.GetDrawLine()->GetVertexBuffer();
    KIV::uint32 c;
    std::memcpy(&c, buffer->GetData() + static_cast<size_t>(i) * buffer->GetStride() + 12, 4);
    return c;
  }
  std::string package;
  CZL_AdjMap map;
  CZL_SampledSpline spline;
  KIV::CRenderDevice device;
  CZL_GraphicsManager manager{1};
};

TEST_F(CheckpointLineTest, AsphaltTestTakesOnlyTheListedNamesAndRefusesBadIndices) {
  int tarmac = -1, grass = -1;
  for (int t = 0; t < map.GetTriangleCount(); ++t) {
    const char* name = map.GetMaterialRecord(map.GetTriangle(t).MaterialRecordIndex())->name;
    if (tarmac < 0 && std::string(name) == "TARMAC") tarmac = t;
    if (grass < 0 && std::string(name) == "GRASS") grass = t;
  }
  ASSERT_GE(tarmac, 0);
  ASSERT_GE(grass, 0);
  EXPECT_TRUE(CZL_GraphicsManager::IsAsphalt(&map, tarmac));
  EXPECT_FALSE(CZL_GraphicsManager::IsAsphalt(&map, grass));
  EXPECT_FALSE(CZL_GraphicsManager::IsAsphalt(&map, -1));
  EXPECT_FALSE(CZL_GraphicsManager::IsAsphalt(&map, map.GetTriangleCount()));
  EXPECT_FALSE(CZL_GraphicsManager::IsAsphalt(nullptr, 0));
}

TEST_F(CheckpointLineTest, StripsLieOnTheAsphaltAndStopAtItsEdge) {
  const float distances[3] = {20.0f, 60.0f, 150.0f};
  ASSERT_TRUE(manager.CreateDrawLine(&device, 1.0f, 0.05f, distances, 3, 0x78C8C8C8u, &map, &spline));
  KIV::CZL_DrawableLine* line = manager.GetDrawLine();
  EXPECT_TRUE(line->IsVisible());
  ASSERT_EQ(line->GetVertexBuffer()->GetNumElements(), 18u);
  EXPECT_FLOAT_EQ(line->GetLocalBoundingSphere()[3], 1000000.0f);
  for (int quad = 0; quad < 2; ++quad) {
    SCOPED_TRACE(quad);
    float a[3], b[3], c[3];
    Vertex(quad * 6 + 0, a);  // A-
    Vertex(quad * 6 + 4, b);  // B-
    Vertex(quad * 6 + 1, c);  // A+
    const float across = std::hypot(a[0] - b[0], a[2] - b[2]);
    EXPECT_GT(across, 7.0f);
    EXPECT_LT(across, 8.6f);
    EXPECT_NEAR(std::hypot(a[0] - c[0], a[2] - c[2]), 1.0f, 0.05f);
    EXPECT_EQ(Colour(quad * 6), 0x78C8C8C8u);
  }
  // On dirt the strip has nothing to lie on: its corners collapse.
  float a[3], b[3];
  Vertex(12, a);
  Vertex(16, b);
  EXPECT_FLOAT_EQ(a[0], b[0]);
  EXPECT_FLOAT_EQ(a[2], b[2]);
}

TEST_F(CheckpointLineTest, DistanceBeyondTheLengthEndsTheList) {
  const float distances[3] = {20.0f, spline.Length + 50.0f, 30.0f};
  ASSERT_TRUE(manager.CreateDrawLine(&device, 1.0f, 0.05f, distances, 3, 0x78C8C8C8u, &map, &spline));
  EXPECT_EQ(Colour(5), 0x78C8C8C8u);
  for (int i = 6; i < 18; ++i) EXPECT_EQ(Colour(i), 0x00FFFF00u) << i;
}

TEST_F(CheckpointLineTest, UnlockableBufferDrawsNothing) {
  device.SetRefuseVertexBuffers(true);
  const float distances[1] = {20.0f};
  EXPECT_FALSE(manager.CreateDrawLine(&device, 1.0f, 0.05f, distances, 1, 0x78C8C8C8u, &map, &spline));
  EXPECT_FALSE(manager.GetDrawLine()->IsVisible());
}

// The vehicles' play manager on the track's spline with n checkpoint distances, 2 m apart from the
// spline's end.
void GiveCheckpoints(CZL_BaseVehicleManager& vehicles, const std::string& package, int n) {
  CZL_PlayManager* play = CZL_PlayManager::Of(vehicles);
  ASSERT_NE(play, nullptr);
  ASSERT_TRUE(play->LoadSplinesFromBuffer(package.data(), package.size()));
  delete[] play->m_pfNextCheckPointDistance;
  play->m_pfNextCheckPointDistance = new float[CZL_PlayManager::kMaxCheckpoints]();
  play->m_iCheckPointNum = static_cast<KIV::uint8>(n);
  const float length = play->GetSpline(0)->Length;
  for (int i = 0; i < n; ++i) play->m_pfNextCheckPointDistance[i] = length - 2.0f * static_cast<float>(i + 1);
}

TEST_F(CheckpointLineTest, RaceStartRequestNeedsEveryCondition) {
  struct Case {
    const char* name;
    bool challenge, drawSectors, graphics, adjacency;
    int distances;
    bool requested;
  };
  const Case cases[] = {
      {"everything", true, true, true, true, 3, true},
      {"no challenge", false, true, true, true, 3, false},
      {"sectors off", true, false, true, true, 3, false},
      {"no distances", true, true, true, true, 0, false},
      {"no graphic manager", true, true, false, true, 3, false},
      {"another terrain", true, true, true, false, 3, false},
      {"the play manager's ten", true, true, true, true, CZL_PlayManager::kMaxCheckpoints, true},
  };
  CollisionLib::HeighMapTerrain otherKind;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    racetest::TestRace race;
    race.SetTerrain(c.adjacency ? static_cast<CollisionLib::Terrain*>(&map) : &otherKind);
    CZL_BaseVehicleManager vehicles;
    CZL_ChallengeSettings challenge;
    challenge.DrawSectors = c.drawSectors;
    vehicles.SetChallengeSettings(c.challenge ? &challenge : nullptr);
    if (c.graphics) vehicles.CreateSubManagers(1);
    vehicles.SetRace(&race);
    GiveCheckpoints(vehicles, package, c.distances);
    EXPECT_EQ(CheckpointLinesAtRaceStart(vehicles), c.requested);
    if (c.requested) {
      KIV::IVertexBuffer* buffer = vehicles.GetGraphicsManager()->GetDrawLine()->GetVertexBuffer();
      ASSERT_NE(buffer, nullptr);
      EXPECT_EQ(buffer->GetNumElements(), static_cast<KIV::uint32>(6 * c.distances));
    }
  }
}

TEST_F(CheckpointLineTest, TrackLineIsDrawnAlongTheMainSplineOnlyWithTheTrajectoryHelp) {
  struct Case {
    const char* name;
    bool help, splines, shown;
  };
  const Case cases[] = {
      {"help and a main line", true, true, true},
      {"help off", false, true, false},
      {"no splines loaded", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAbsRaceSettings* settings = racetest::MakeSettings({});
    settings->TrajectoryHelp = c.help;
    {
      racetest::TestRace race;
      race.Init(settings, nullptr);  // no race configurations here: the vehicles are made all the same
      CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
      ASSERT_NE(vehicles, nullptr);
      CZL_PlayManager* play = CZL_PlayManager::Of(*vehicles);
      ASSERT_NE(play, nullptr);
      if (c.splines) {
        ASSERT_TRUE(play->LoadSplinesFromBuffer(package.data(), package.size()));
      }
      EXPECT_EQ(vehicles->ShowTrackLine(), c.shown);
      CZL_GraphicsManager* graphics = vehicles->GetGraphicsManager();
      ASSERT_EQ(graphics->GetDrawableCount(), c.shown ? 1 : 0);
      if (c.shown) {
        const KIV::CZL_DrawableSpline* line = graphics->GetDrawable(0);
        EXPECT_EQ(line->GetSplineId(), play->GetSpline(0)->Id);
        EXPECT_EQ(line->GetTint(), 0x80FFFFFFu);
        EXPECT_TRUE(line->IsVisible());
        // A closed line's ribbon comes back to its first pair.
        EXPECT_EQ(line->GetPointCount(), play->GetSpline(0)->SampleCount + 1);
      }
    }
    racetest::DeleteSettings(settings);
  }
}

TEST_F(CheckpointLineTest, TrackLineWindowStandsAtTheMainSampleOfTheWatchedRidersTracker) {
  CAbsRaceSettings* settings = racetest::MakeSettings({});
  settings->TrajectoryHelp = true;
  racetest::FollowingCamera camera;
  GraphicsManagerServices::SetGraphicsManagerAccess(&camera);
  {
    racetest::TestRace race;
    race.Init(settings, nullptr);
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    ASSERT_TRUE(CZL_PlayManager::Of(*vehicles)->LoadSplinesFromBuffer(package.data(), package.size()));
    ASSERT_TRUE(vehicles->ShowTrackLine());
    const CZL_SampledSpline* main = CZL_PlayManager::Existing(*vehicles)->GetSpline(0);
    ASSERT_GT(main->SampleCount, 40);
    // A lead-in line beside samples 20 to 29 of the main one, 1 m to the side.
    CZL_SampledSpline lead;
    lead.Setup("Lead", 25.0f, false);
    ASSERT_TRUE(lead.Allocate(10));
    for (int i = 0; i < 10; ++i) {
      const CZL_SplineInfo& s = main->Sample[20 + i];
      lead.Sample[i].Point = {s.Point.x + s.Side.x, s.Point.y, s.Point.z + s.Side.z};
    }
    CZL_PlayComponent tracker;
    CZL_BaseVehicle rider;
    rider.m_poPlayComponent = &tracker;
    camera.followed = &rider;
    CZL_GraphicsManager* graphics = vehicles->GetGraphicsManager();
    const KIV::CZL_DrawableSpline* line = graphics->GetDrawable(0);

    tracker.GetFollower().AttachAtSample(main, main->GetSample(37), nullptr, main->GetSample(37)->Point);
    graphics->Update();
    EXPECT_EQ(line->GetCentre(), 37);
    EXPECT_FALSE(line->IsHidden());
    // On the lead-in line its own index (4) would put the window at the start of the lap.
    tracker.GetFollower().AttachAtSample(&lead, lead.GetSample(4), nullptr, lead.GetSample(4)->Point);
    graphics->Update();
    EXPECT_EQ(line->GetCentre(), 24);
    camera.kind = 1;
    graphics->Update();
    EXPECT_TRUE(line->IsHidden());
    camera.kind = 0;
    graphics->Update();
    EXPECT_FALSE(line->IsHidden());
    rider.m_poPlayComponent = nullptr;
  }
  racetest::DeleteSettings(settings);
}

}  // namespace checkpointline_tests

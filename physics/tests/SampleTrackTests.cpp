// The sample track end to end: the track generator's files in every form load, and a follower
// driven around the centre line of the game's own terrain finds the surfaces, the jumps and the
// borders that the description gives.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/ZL_App.h"
#include "kiv/tests/TempFolderTest.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "physics/tests/TerrainTestSupport.h"
#include "tools/trackmake/TrackBuilder.h"

namespace sampletrack_tests {

std::string ReadHostText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

#if defined(ZEPH_SAMPLE_TRACK) && defined(ZEPH_TRACKMAKE_PATH)

class TrackMakeTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    EnterTempFolder("/tmp/zeph_trackmake_XXXXXX");
    terraintest::ResetCatalogue();
  }
  void TearDown() override {
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    LeaveTempFolder();
  }
  static int Run(const std::string& arguments) {
    return std::system((std::string(ZEPH_TRACKMAKE_PATH) + " " + arguments + " > out.txt 2>&1").c_str());
  }
};

TEST_F(TrackMakeTest, EveryFormOfTheSampleTrackLoads) {
  const std::string track = ZEPH_SAMPLE_TRACK;
  for (int version = 1; version <= 5; ++version) {
    const std::string name = "v" + std::to_string(version) + ".adj";
    ASSERT_EQ(Run(track + " " + name + " --version " + std::to_string(version) + " --hmt t.hmt --mht t.mht"), 0)
        << ReadHost("out.txt");
    const std::string bytes = ReadHost(name);
    CZL_AdjMap map;
    ASSERT_EQ(map.LoadFromBuffer(bytes.data(), bytes.size(), false), 0) << name;
    EXPECT_EQ(map.GetVersion(), version);
    EXPECT_GT(map.GetTriangleCount(), 2500);
    EXPECT_LT(map.GetTriangleCount(), 4000);
    // The racing surface's dry water levels: versions 2 and 3 cannot keep the ones below 0.
    if (version == 1) {
      EXPECT_EQ(map.GetTrackValueCount(), 0);
    } else if (version <= 3) {
      EXPECT_GT(map.GetTrackValueCount(), 0);
      EXPECT_LT(map.GetTrackValueCount(), map.GetTriangleCount() / 2);
    } else {
      EXPECT_EQ(map.GetTrackValueCount(), map.GetTriangleCount() / 2) << "the racing surface's values";
    }
    ASSERT_EQ(Run("--dump " + name), 0);
    EXPECT_NE(ReadHost("out.txt").find("adjacency map version " + std::to_string(version)), std::string::npos);
  }
  const std::string hmtBytes = ReadHost("t.hmt");
  CollisionLib::HeighMapTerrain hmt;
  ASSERT_TRUE(hmt.LoadFromBuffer(hmtBytes.data(), hmtBytes.size()));
  const std::string mhtBytes = ReadHost("t.mht");
  CollisionLib::MultiHeighMapTerrain mht;
  ASSERT_TRUE(mht.LoadFromBuffer(mhtBytes.data(), mhtBytes.size()));
  EXPECT_LT(mht.GetPresentTileCount(), mht.GetTileCount()) << "tiles the track never crosses are left out";

  // The three terrains describe one ground: on the start straight they agree on the height.
  CZL_AdjMap map;
  const std::string adj = ReadHost("v5.adj");
  ASSERT_EQ(map.LoadFromBuffer(adj.data(), adj.size(), false), 0);
  for (float x : {-100.0f, -40.0f, 20.0f}) {
    std::unique_ptr<CollisionLib::TerrainFollower> a(map.CreateFollowerAt(x, -65.0f));
    std::unique_ptr<CollisionLib::TerrainFollower> h(hmt.CreateFollowerAt(x, -65.0f));
    std::unique_ptr<CollisionLib::TerrainFollower> m(mht.CreateFollowerAt(x, -65.0f));
    ASSERT_TRUE(a->IsOnTerrain());
    h->MoveTo({x, -100.0f, -65.0f});
    m->MoveTo({x, -100.0f, -65.0f});
    EXPECT_NEAR(h->GetPosition().y, a->GetPosition().y, 0.1f) << x;
    EXPECT_NEAR(m->GetPosition().y, a->GetPosition().y, 0.1f) << x;
  }

  EXPECT_NE(Run(track + " x.adj --version 6"), 0);
  EXPECT_NE(Run("--dump missing.adj"), 0);
  Write("bad.track", "point 0 0\nwobble 3\n");
  EXPECT_NE(Run("bad.track x.adj"), 0);
  EXPECT_NE(ReadHost("out.txt").find("line 2"), std::string::npos);
}

class SampleTrackTest : public physicstest::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    ASSERT_TRUE(app.LoadMaterials());
    std::string error;
    ASSERT_TRUE(trackmake::ParseTrack(ReadHostText(ZEPH_SAMPLE_TRACK), m_track, error)) << error;
    m_builder = std::make_unique<trackmake::TrackBuilder>(m_track);
    ASSERT_EQ(m_map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj"), 0);
  }
  void TearDown() override {
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    GameFolderTest::TearDown();
  }

  // The centre line at a distance, between its samples, with the height the mesh gives the racing
  // surface there (linear between the cross-sections).
  void CentreAt(float distance, float& x, float& z, float* height = nullptr) const {
    const auto& c = m_builder->GetCentreLine();
    const float step = m_builder->GetLength() / float(c.size());
    const size_t i = size_t(distance / step) % c.size();
    const float f = distance / step - std::floor(distance / step);
    const auto& a = c[i];
    const auto& b = c[(i + 1) % c.size()];
    x = a.x + (b.x - a.x) * f;
    z = a.z + (b.z - a.z) * f;
    if (height != nullptr) *height = a.height + (b.height - a.height) * f;
  }

  trackmake::TrackDescription m_track;
  std::unique_ptr<trackmake::TrackBuilder> m_builder;
  CZL_AdjMap m_map;
};

TEST_F(SampleTrackTest, AFollowerDrivesTheCentreLine) {
  EXPECT_NEAR(m_builder->GetLength(), 1000.0f, 60.0f) << "about 1 km";
  std::unique_ptr<CollisionLib::TerrainFollower> follower(m_map.CreateFollower());
  const auto* catalog = CollisionLib::MaterialsCatalog::GetInstance();
  int seenMaterials = 0;
  std::string last;
  for (float d = 0.0f; d < m_builder->GetLength(); d += 0.5f) {
    float x, z, height;
    CentreAt(d, x, z, &height);
    ASSERT_FALSE(follower->MoveTo({x, 0.0f, z})) << "stopped at a border at " << d;
    ASSERT_TRUE(follower->IsOnTerrain());
    const std::string& surface = m_builder->SurfaceMaterial(d);
    // Where a cell straddles a stretch's start, either surface may show.
    if (std::fabs(d - std::round(d / m_track.step) * m_track.step) > 0.1f) {
      EXPECT_EQ(follower->GetMaterial(), catalog->FindMaterial(CObjectId(surface.c_str())))
          << surface << " at " << d;
    }
    if (surface != last) ++seenMaterials, last = surface;
    EXPECT_NEAR(follower->GetPosition().y, height, 0.02f) << "at " << d;
    EXPECT_NEAR(follower->GetPosition().y, m_builder->SurfaceHeight(d), 0.3f) << "at " << d;
    // The racing surface is dry: its water level lies below the ground.
    EXPECT_TRUE(follower->HasValidHeight());
    EXPECT_LT(follower->GetTrackValue(), follower->GetPosition().y) << "at " << d;
    EXPECT_EQ(follower->GetSurfaceFlag(), 1);
  }
  EXPECT_EQ(seenMaterials, int(m_track.stretches.size()));
  // On each tabletop's top the ground stands the jump's height above the profile.
  for (const trackmake::TrackJump& jump : m_track.jumps) {
    const float d = jump.at + jump.ramp + 0.5f * jump.top;
    float x, z;
    CentreAt(d, x, z);
    std::unique_ptr<CollisionLib::TerrainFollower> top(m_map.CreateFollowerAt(x, z));
    EXPECT_NEAR(top->GetPosition().y - m_builder->BaseHeight(d), jump.height, 0.05f) << "the jump at " << jump.at;
  }
}

TEST_F(SampleTrackTest, ALineAcrossTheTrackFindsBothBorders) {
  const auto& centre = m_builder->GetCentreLine();
  const float reach = 0.5f * m_track.width + m_track.apronWidth;
  auto everywhere = [](int, const CZL_AdjMap*) { return 1; };
  int hint = -1;
  for (size_t i = 0; i < centre.size(); i += 37) {
    const trackmake::CentreSample& c = centre[i];
    float forward = 0.0f, backward = 0.0f;
    KIV::GVector3 right, left;
    const KIV::GVector3 point{c.x, c.height, c.z};
    ASSERT_TRUE(m_map.TraceSegment(point, {c.sideX, 0.0f, c.sideZ}, forward, backward, hint, everywhere, &right, &left));
    EXPECT_NEAR(forward, reach, 0.3f) << "at " << c.distance;
    EXPECT_NEAR(backward, reach, 0.3f) << "at " << c.distance;
    EXPECT_NEAR(std::hypot(right.x - c.x, right.z - c.z), reach, 0.3f);
    EXPECT_NEAR(std::hypot(left.x - c.x, left.z - c.z), reach, 0.3f);
    const float inside = std::hypot(right.x - c.x, right.z - c.z) - 0.1f;  // the 3D distance climbs the apron
    std::unique_ptr<CollisionLib::TerrainFollower> probe(m_map.CreateFollowerAt(c.x + c.sideX * inside, c.z + c.sideZ * inside));
    EXPECT_EQ(probe->GetMaterial(), CollisionLib::MaterialsCatalog::GetInstance()->FindMaterial(CObjectId("GRASS")))
        << "the apron lies before the border";
  }
}

#endif

}  // namespace sampletrack_tests

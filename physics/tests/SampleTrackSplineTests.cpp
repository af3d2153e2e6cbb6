// The sample track's splines end to end: the package in the game folder loads with its six lines
// and the pit-lane links, a follower driven along the terrain's centre line laps the main line, the
// track map settings read, and the track generator writes and dumps both package versions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kiv/tests/TempFolderTest.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/TrackMapConfig.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "tools/trackmake/TrackBuilder.h"
#include "tools/trackmake/TrackSplines.h"

namespace sampletrack_spline_tests {

class SampleTrackSplines : public physicstest::GameFolderTest {};

// The track description's TV stretches reach the main line's samples: camera index plus 1, 0 where
// no TV camera films.
TEST_F(SampleTrackSplines, MainLineSamplesNameTheirTvCamera) {
  CZL_SampledSpline splines[32];
  CZL_SampledSpline* slots[32];
  for (int i = 0; i < 32; ++i) slots[i] = &splines[i];
  CZL_SplineLinkTable links;
  ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", slots, 32, &links), 12);
  const CZL_SampledSpline& main = splines[0];
  const struct {
    float at;
    int flagsB;
  } cases[] = {{1.0f, 1}, {59.0f, 1}, {61.0f, 2}, {139.0f, 2}, {150.0f, 3}, {300.0f, 4}, {330.0f, 0}, {900.0f, 0}};
  for (const auto& c : cases) {
    const int index = main.GetSampleIndexAtDistance(main.Length - c.at);
    ASSERT_GE(index, 0) << c.at;
    EXPECT_EQ(main.Sample[index].SampleFlagsB, c.flagsB) << c.at << " m";
  }
}

TEST_F(SampleTrackSplines, MainLineLapsAndPitLaneLinks) {
  CZL_SampledSpline splines[32];
  CZL_SampledSpline* slots[32];
  for (int i = 0; i < 32; ++i) slots[i] = &splines[i];
  CZL_SplineLinkTable links;
  const char* package = "Data\\Tracks\\SampleTrack\\SampleTrack.buf";
  ASSERT_EQ(CZL_SampledSpline::LoadPackage(package, slots, 32, &links), 12);
  const CZL_SampledSpline& main = splines[0];
  EXPECT_STREQ(main.Name, "AIGuidanceSpline");
  EXPECT_TRUE(main.Closed);
  EXPECT_GT(main.SampleCount, 950);
  EXPECT_LT(main.SampleCount, 1100);
  EXPECT_FLOAT_EQ(main.Sample[10].LeftDistance, 4.0f) << "half the track's width";
  EXPECT_STREQ(splines[1].Name, "AIStartingSpline");
  EXPECT_FALSE(splines[1].Closed);
  EXPECT_STREQ(splines[2].Name, "AIPaddockSpline");
  EXPECT_NEAR(splines[2].SampleCount, 150, 10);
  const char* const riderLines[] = {"AIIdealSpline", "AIChangeSpline", "AIChangeSpline2"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_STREQ(splines[3 + k].Name, riderLines[k]);
    EXPECT_TRUE(splines[3 + k].Closed);
  }

  // Every bend of the main line carries the sign of the side it bends to.
  int curved = 0;
  for (int i = 0; i < main.SampleCount; ++i) {
    const CZL_SplineInfo& s = main.Sample[i];
    if (std::fabs(s.InvRadius) < 0.008f) continue;
    const KIV::GVector3 side = s.GetSideXZ(main);
    const KIV::GVector3& ahead = main.Sample[(i + 10) % main.SampleCount].Point;
    const float aside = side.x * (ahead.x - s.Point.x) + side.z * (ahead.z - s.Point.z);
    if (std::fabs(aside) < 0.05f) continue;
    EXPECT_GT(s.InvRadius * aside, 0.0f) << "sample " << i;
    ++curved;
  }
  EXPECT_GT(curved, 100);

  // Both ends of the pit lane are found from the main line.
  int found = 0;
  for (int i = 0; i < main.SampleCount; i += 5) {
    const CZL_SplineLink* link = links.FindLinkToSpline(KIV::CObjectId("AIPaddockSpline"), &main, i, 2);
    if (link != nullptr && (i == 0 || links.FindLinkToSpline(splines[2].Id, &main, i - 5, 2) != link)) ++found;
  }
  EXPECT_EQ(found, 2);

  // Two computer riders' boxes and the player's off the pit lane: each entry leaves the lane at its
  // first sample and each exit joins it at its last, a few metres apart.
  const char* const boxes[][2] = {{"AISplinePitIn1", "AISplinePitOut1"},
                                  {"AISplinePitIn2", "AISplinePitOut2"},
                                  {"AIPlayerPitIn", "AIPlayerPitOut"}};
  for (int k = 0; k < 3; ++k) {
    const CZL_SampledSpline& in = splines[6 + 2 * k];
    const CZL_SampledSpline& out = splines[7 + 2 * k];
    EXPECT_STREQ(in.Name, boxes[k][0]);
    EXPECT_STREQ(out.Name, boxes[k][1]);
    EXPECT_FALSE(in.Closed);
    EXPECT_GT(in.SampleCount, 8);
    const CZL_SplineLink* entry = links.FindLinkToSpline(in.Id, &splines[2], 0, 200);
    ASSERT_NE(entry, nullptr) << boxes[k][0];
    EXPECT_EQ(entry->SampleB, 0);
    const CZL_SplineLink* exit = links.FindLinkToSpline(out.Id, &splines[2], 0, 200);
    ASSERT_NE(exit, nullptr) << boxes[k][1];
    EXPECT_EQ(exit->SampleA, out.SampleCount - 1);
    EXPECT_GT(exit->SampleB, entry->SampleA);
    // The box lies beside the lane, the entry's end where the exit starts.
    EXPECT_NEAR(in.Sample[in.SampleCount - 1].Point.x, out.Sample[0].Point.x, 0.01f);
    EXPECT_GT(std::hypot(in.Sample[in.SampleCount - 1].Point.x - in.Sample[0].Point.x,
                         in.Sample[in.SampleCount - 1].Point.z - in.Sample[0].Point.z), 8.0f);
  }

#ifdef ZEPH_SAMPLE_TRACK
  std::ifstream in(ZEPH_SAMPLE_TRACK);
  std::stringstream text;
  text << in.rdbuf();
  trackmake::TrackDescription track;
  std::string error;
  ASSERT_TRUE(trackmake::ParseTrack(text.str(), track, error)) << error;
  const trackmake::TrackBuilder builder(track);
  const auto& centre = builder.GetCentreLine();
  CZL_CurveFollower follower;
  auto at = [&](size_t i) {
    const trackmake::CentreSample& c = centre[i % centre.size()];
    return KIV::GVector3{c.x + c.sideX * 1.5f, c.height + 0.5f, c.z + c.sideZ * 1.5f};
  };
  follower.Attach(&main, &links, at(3));
  float previous = follower.Distance;
  int wraps = 0;
  for (size_t i = 4; i <= centre.size() + 3; ++i) {
    ASSERT_FALSE(follower.Update(at(i)));
    if (follower.Distance < previous - main.Length * 0.5f) {
      ++wraps;
    } else {
      EXPECT_GT(follower.Distance, previous) << i;
    }
    previous = follower.Distance;
  }
  EXPECT_EQ(wraps, 1);
#endif

  TrackMapConfig map;
  ASSERT_TRUE(map.LoadIni("Data\\Tracks\\SampleTrack\\SampleTrack.ini"));
  EXPECT_TRUE(map.TrackBestFit);
  EXPECT_FLOAT_EQ(map.TrackWidth, 8.0f);
  EXPECT_EQ(map.TextureSize[1], 128);
}

// The computer riders' lines on the track: the change lines 2 m either side of the main line on the
// straights, the ideal line's borders measured from where it lies, and in the bends room on both
// sides for a rider off his line as the riders ride them: inside it at the pack's 14-15 m/s (his aim
// on the chord 28 m ahead: 1.9 m in a 65 m bend, in proportion to the curvature), as far wide of it
// alone at 18 m/s, with half a bike and a margin to spare.
TEST_F(SampleTrackSplines, RiderLinesLeaveRoomInTheBends) {
  CZL_SampledSpline splines[32];
  CZL_SampledSpline* slots[32];
  for (int i = 0; i < 32; ++i) slots[i] = &splines[i];
  CZL_SplineLinkTable links;
  ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", slots, 32, &links), 12);
  const CZL_SampledSpline& main = splines[0];
  const char* const riderLines[] = {"AIIdealSpline", "AIChangeSpline", "AIChangeSpline2"};
  float straightOffset[3] = {};  // the farthest from the main line where it runs straight, signed by side
  for (int k = 0; k < 3; ++k) {
    const CZL_SampledSpline& line = splines[3 + k];
    ASSERT_STREQ(line.Name, riderLines[k]);
    const int n = line.SampleCount;
    float leftOver = 99.0f;  // the least room such a rider keeps
    int bent = 0;
    for (int i = 0; i < n; i += 2) {
      const CZL_SplineInfo& s = line.Sample[i];
      const CZL_SplineInfo* near = main.FindNearestSample(s.Point);
      ASSERT_NE(near, nullptr);
      const KIV::GVector3 side = near->GetSideXZ(main);
      const float aside = side.x * (s.Point.x - near->Point.x) + side.z * (s.Point.z - near->Point.z);
      const float left = near->LeftDistance - aside, right = near->RightDistance + aside;
      if (k == 0) {
        EXPECT_NEAR(s.LeftDistance, left, 0.2f) << riderLines[k] << " sample " << i;
        EXPECT_NEAR(s.RightDistance, right, 0.2f) << riderLines[k] << " sample " << i;
      }
      // The line's own bend over the rider's reach: the chord's middle against the sample.
      const KIV::GVector3& a = line.Sample[(i + n - 14) % n].Point;
      const KIV::GVector3& b = line.Sample[(i + 14) % n].Point;
      const float sagitta = side.x * (s.Point.x - (a.x + b.x) * 0.5f) + side.z * (s.Point.z - (a.z + b.z) * 0.5f);
      const float curvature = 8.0f * sagitta / (28.0f * 28.0f);
      if (std::fabs(curvature) < 0.001f) {
        if (std::fabs(aside) > std::fabs(straightOffset[k])) straightOffset[k] = aside;
        continue;
      }
      const float off = 1.9f * 65.0f * std::fabs(curvature);
      leftOver = std::min(leftOver, std::min(left, right) - off);
      ++bent;
    }
    EXPECT_GT(bent, 150) << riderLines[k];
    EXPECT_GT(leftOver, 0.8f) << riderLines[k];
  }
  EXPECT_NEAR(straightOffset[1], -straightOffset[2], 0.1f);
  EXPECT_NEAR(std::fabs(straightOffset[1]), 2.0f, 0.1f);
}

// The curvature's sign is what the computer riders read the side of a bend from: positive towards
// the side the left border is measured on, through the game's own reader.
TEST(TrackMakeCurvature, SignFollowsTheSideTheLineBendsTo) {
  const struct {
    const char* name;
    float towardsSide;  // +1: bends towards the sample's side vector, -1: away, 0: straight
  } bends[] = {{"Left", 1.0f}, {"Right", -1.0f}, {"Straight", 0.0f}};
  constexpr float kRadius = 25.0f;
  for (const auto& bend : bends) {
    // From the origin along +z, where the side vector is +x.
    std::vector<float> points;
    for (int k = 0; k <= 60; ++k) {
      const float t = float(k) / 60.0f;  // 25 m of arc
      if (bend.towardsSide == 0.0f) {
        points.insert(points.end(), {0.0f, 0.0f, 25.0f * t});
      } else {
        points.insert(points.end(), {bend.towardsSide * kRadius * (1.0f - std::cos(t)), 0.0f, kRadius * std::sin(t)});
      }
    }
    trackmake::SplineOut out = trackmake::SampleAlong(bend.name, points, false, 4.0f, 3.0f);
    trackmake::SetCurvature(out);
    CZL_SampledSpline spline;
    CZL_SampledSpline* slot = &spline;
    const std::string bytes = trackmake::WriteSplinePackage({out}, {});
    ASSERT_EQ(CZL_SampledSpline::LoadPackageFromBuffer(bytes.data(), bytes.size(), &slot, 1, nullptr), 1) << bend.name;
    ASSERT_GT(spline.SampleCount, 20) << bend.name;
    for (int i = 5; i < spline.SampleCount - 5; i += 5) {
      const CZL_SplineInfo& s = spline.Sample[i];
      EXPECT_NEAR(s.InvRadius, bend.towardsSide / kRadius, 0.002f) << bend.name << " sample " << i;
      const KIV::GVector3 side = s.GetSideXZ(spline);
      const KIV::GVector3& ahead = spline.Sample[i + 5].Point;
      const float aside = side.x * (ahead.x - s.Point.x) + side.z * (ahead.z - s.Point.z);
      if (bend.towardsSide != 0.0f) {
        EXPECT_GT(s.InvRadius * aside, 0.0f) << bend.name << " sample " << i;
      }
    }
  }
}

#if defined(ZEPH_SAMPLE_TRACK) && defined(ZEPH_TRACKMAKE_PATH)
class TrackMakeSplines : public kivtest::TempFolderTest {
 protected:
  void SetUp() override { EnterTempFolder("/tmp/zeph_trackbuf_XXXXXX"); }
  void TearDown() override { LeaveTempFolder(); }
  static int Run(const std::string& arguments) {
    return std::system((std::string(ZEPH_TRACKMAKE_PATH) + " " + arguments + " > out.txt 2>&1").c_str());
  }
};

TEST_F(TrackMakeSplines, WritesAndDumpsBothVersions) {
  const std::string track = ZEPH_SAMPLE_TRACK;
  for (const char* version : {"8", "9"}) {
    ASSERT_EQ(Run(track + " t.adj --buf t.buf --buf-version " + version), 0) << ReadHost("out.txt");
    const std::string bytes = ReadHost("t.buf");
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(int(bytes[3]), std::atoi(version));
    ASSERT_EQ(Run("--dump t.buf"), 0);
    const std::string dump = ReadHost("out.txt");
    EXPECT_NE(dump.find(std::string("spline package version ") + version + ", splines 12 (loaded 12), links 8"),
              std::string::npos)
        << dump;
  }
  EXPECT_NE(Run(track + " t.adj --buf t.buf --buf-version 10"), 0);
  Write("bad.buf", "SPL\x07");
  EXPECT_NE(Run("--dump bad.buf"), 0);
}
#endif

}  // namespace sampletrack_spline_tests

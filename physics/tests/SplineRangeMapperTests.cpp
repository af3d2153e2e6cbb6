// Spline range mappers (placing ranges from their end points, sorting, side and bound matching), the
// curve adapters, and the track map settings read from a track's INI.
#include <gtest/gtest.h>

#include <string>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/tests/TempFolderTest.h"
#include "physics/splines/SplineRangeMapper.h"
#include "physics/splines/TrackMapConfig.h"

namespace rangemapper_tests {

using curvelib::SplineRangeMapper;

// 101 samples 1 m apart along +z: distance from the start = z.
void StraightLine(CZL_SampledSpline& spline) {
  spline.Allocate(101);
  for (int i = 0; i <= 100; ++i) {
    spline.Sample[i].Point = {0.0f, 0.0f, float(i)};
    spline.Sample[i].EndDistance = 100.0f - float(i);
  }
  spline.ComputeFrames();
  spline.Setup("Line", 100.0f, false);
}

SplineRangeMapper::Range* AddRange(SplineRangeMapper& mapper, float from, float to,
                                   SplineRangeMapper::RangeType type = SplineRangeMapper::BothSides) {
  auto* range = new SplineRangeMapper::Range;
  range->vStartPoint = {0.5f, 0.0f, from};
  range->vEndPoint = {-0.5f, 0.0f, to};
  range->eRangeType = type;
  mapper.m_oRanges.PushBack(range);
  return range;
}

TEST(SplineRangeMapper, PlacesSortsAndMatchesRanges) {
  CZL_SampledSpline spline;
  StraightLine(spline);
  SplineRangeMapper mapper;
  mapper.m_pSpline = &spline;
  SplineRangeMapper::Range* both = AddRange(mapper, 40, 20);
  SplineRangeMapper::Range* left = AddRange(mapper, 10, 30, SplineRangeMapper::OnlyLeft);
  SplineRangeMapper::Range* sameStart = AddRange(mapper, 10, 12, SplineRangeMapper::OnlyRight);
  EXPECT_EQ(left->fLength, -1.0f);
  EXPECT_EQ(mapper.FindRangeIndex(25.0f, 0), 3) << "unprepared ranges match nothing";
  mapper.PrepareRanges();
  EXPECT_FLOAT_EQ(both->fStartPos, 20.0f) << "end points given backwards";
  EXPECT_FLOAT_EQ(both->fLength, 20.0f);
  ASSERT_EQ(mapper.m_oRanges.Count(), 3);
  EXPECT_EQ(mapper.m_oRanges[0], left);
  EXPECT_EQ(mapper.m_oRanges[1], sameStart) << "equal starts keep their order";
  EXPECT_EQ(mapper.m_oRanges[2], both);

  struct Case {
    float distance;
    int side;
    SplineRangeMapper::Range* expected;
  } cases[] = {{25.0f, SplineRangeMapper::OnlyRight, both}, {25.0f, SplineRangeMapper::OnlyLeft, left},
               {25.0f, 0, left},                            {40.0f, SplineRangeMapper::OnlyRight, both},
               {12.0f, SplineRangeMapper::OnlyRight, sameStart}, {10.0f, SplineRangeMapper::OnlyLeft, left},
               {40.01f, 0, nullptr},                        {5.0f, 0, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(mapper.FindRange(c.distance, c.side), c.expected) << c.distance << " " << c.side;
  EXPECT_EQ(mapper.FindRangeIndex(99.0f, 0), 3);

  mapper.ClearRanges();
  EXPECT_EQ(mapper.m_oRanges.Count(), 0);
  EXPECT_GE(mapper.m_oRanges.Capacity(), 3) << "the storage stays";
  EXPECT_EQ(mapper.GetClassID(), KIV::Hash64("SplineRangeMapper"));
  EXPECT_EQ(SplineRangeMapper::Range().GetClassID(), KIV::Hash64("SplineRangeMapperRange"));
}

TEST(SplineRangeMapper, AnEmptySplineLeavesRangesUnprepared) {
  CZL_SampledSpline empty;
  SplineRangeMapper mapper;
  mapper.m_pSpline = &empty;
  SplineRangeMapper::Range* range = AddRange(mapper, 1, 2);
  mapper.PrepareRanges();
  EXPECT_EQ(range->fLength, -1.0f);
  EXPECT_EQ(mapper.FindRange(0.0f, 0), nullptr);
}

TEST(CurveAdapters, ParameterAndFollowerWrapper) {
  CZL_SampledSpline spline;
  StraightLine(spline);
  curvelib::SampledSplineWrapper wrapper(&spline);
  EXPECT_FLOAT_EQ(wrapper.GetLength(), 100.0f);
  EXPECT_FLOAT_EQ(wrapper.GetParameter({3.0f, 0.0f, 42.2f}), 42.0f);
  EXPECT_FLOAT_EQ(wrapper.GetParameter({2000.0f, 0.0f, 50.0f}), 0.0f);
  CZL_SampledSpline empty;
  EXPECT_FLOAT_EQ(curvelib::SampledSplineWrapper(&empty).GetParameter({0, 0, 0}), 0.0f);

  CZL_CurveFollower follower;
  follower.Attach(&spline, nullptr, {0.0f, 0.0f, 30.0f});
  follower.Update({0.0f, 0.0f, 30.4f});
  curvelib::SampledSplineFollowerWrapper adapter;
  adapter.Follower = &follower;
  adapter.Refresh();
  EXPECT_FLOAT_EQ(adapter.CurrentPoint.z, 30.0f);
  EXPECT_FLOAT_EQ(adapter.CurrentTangent.z, 1.0f);
  EXPECT_FLOAT_EQ(adapter.CurrentSide.x, 1.0f);
  EXPECT_NEAR(adapter.CurrentParameter, 30.4f, 1e-4f);
}

class TrackMapSettings : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    EnterTempFolder("/tmp/zeph_trackmap_XXXXXX");
  }
  void TearDown() override { LeaveTempFolder(); }
};

TEST_F(TrackMapSettings, ReadsTheSectionAndKeepsWhatIsNotGiven) {
  TrackMapConfig config;
  EXPECT_EQ(config.TextureSize[0], 256);
  EXPECT_EQ(*config.Transform.ElementAt(2, 2), 1.0f);
  Write("full.ini",
        "[TrackMap]\nTrackBestFit = true\nTrackWidth = 8\nRotationDeg = 90\nTextureSize = 512 128\n"
        "Transform = 2 0 0 0  0 2 0 0  0 0 2 0  10 20 30 1\n");
  ASSERT_TRUE(config.LoadIni("full.ini"));
  EXPECT_TRUE(config.TrackBestFit);
  EXPECT_FLOAT_EQ(config.TrackWidth, 8.0f);
  EXPECT_FLOAT_EQ(config.RotationDeg, 90.0f);
  EXPECT_EQ(config.TextureSize[0], 512);
  EXPECT_EQ(config.TextureSize[1], 128);
  EXPECT_FLOAT_EQ(*config.Transform.ElementAt(3, 1), 20.0f);
  EXPECT_FLOAT_EQ(*config.Transform.ElementAt(1, 1), 2.0f);

  EXPECT_FALSE(config.LoadIni("missing.ini"));
  EXPECT_TRUE(config.TrackBestFit) << "a missing file changes nothing";
  EXPECT_FLOAT_EQ(config.TrackWidth, 8.0f);

  Write("short.ini", "[TrackMap]\nTrackBestFit = 0\nTextureSize = 1024\nTransform = 5 6\n");
  ASSERT_TRUE(config.LoadIni("short.ini"));
  EXPECT_FALSE(config.TrackBestFit);
  EXPECT_EQ(config.TextureSize[0], 1024);
  EXPECT_EQ(config.TextureSize[1], 128) << "elements not given are kept";
  EXPECT_FLOAT_EQ(*config.Transform.ElementAt(0, 1), 6.0f);
  EXPECT_FLOAT_EQ(*config.Transform.ElementAt(3, 2), 30.0f);

  Write("other.ini", "[Other]\nTrackWidth = 3\n");
  ASSERT_TRUE(config.LoadIni("other.ini"));
  EXPECT_FALSE(config.TrackBestFit);
  EXPECT_FLOAT_EQ(config.TrackWidth, 0.0f);
  EXPECT_FLOAT_EQ(config.RotationDeg, 0.0f);
  EXPECT_EQ(config.TextureSize[0], 1024);
  EXPECT_FLOAT_EQ(*config.Transform.ElementAt(0, 0), 5.0f);
}

}  // namespace rangemapper_tests

// Spline range mappers (placing ranges from their end points, sorting, side and bound matching), the
// curve adapters, and the track map settings read from a track's INI.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/tests/TempFolderTest.h"
#include "physics/splines/SplineRangeMapper.h"
#include "physics/splines/TrackMapConfig.h"

namespace rangemapper_tests {

using curvelib::SplineRangeMapper;

// 101 samples 1 m apart along +z: distance from the start = z.
void StraightLine(CZL_SampledSpline& spline) {
  // EndDistance counts down to the end of the line, so a sample's position is Length -
  // EndDistance: sample 20 has 80 left, and 100 - 80 = 20.
  spline.Allocate(101);
  for (int i = 0; i <= 100; ++i) {
    spline.Sample[i].Point = {0.0f, 0.0f, float(i)};
    spline.Sample[i].EndDistance = 100.0f - float(i);
  }
  // The frames are derived from the points, so the points are filled in first. The follower test
  // below reads its tangent and side from them.
  spline.ComputeFrames();
  spline.Setup("Line", 100.0f, false);
}

SplineRangeMapper::Range* AddRange(SplineRangeMapper& mapper, float from, float to,
                                   SplineRangeMapper::RangeType type = SplineRangeMapper::BothSides) {
  // The mapper owns the range from PushBack on. The returned pointer is for comparing and
  // tweaking, and it dangles once ClearRanges has run.
  auto* range = new SplineRangeMapper::Range;
  // Both end points lie half a metre beside the line, so placing has to find the nearest sample
  // rather than an exact hit.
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
  SplineRangeMapper::Range* both = AddRange(mapper, 40, 20);
  SplineRangeMapper::Range* left = AddRange(mapper, 10, 30, SplineRangeMapper::OnlyLeft);
  SplineRangeMapper::Range* sameStart = AddRange(mapper, 10, 12, SplineRangeMapper::OnlyRight);
  // A length of -1 marks a range that has not been placed yet; the lookups skip it.
  EXPECT_EQ(left->fLength, -1.0f);
  // A miss is reported as the number of ranges, here 3, not as -1, so callers compare the index
  // with Count().
  EXPECT_EQ(mapper.FindRangeIndex(25.0f, 0), 3) << "unprepared ranges match nothing";
  mapper.SetSpline(&spline);
  EXPECT_EQ(mapper.m_pSpline, &spline);
  // The raw result is start 100 - 60 = 40 and length 60 - 80 = -20. The negative length is folded
  // back into start 20, length 20.
  EXPECT_FLOAT_EQ(both->fStartPos, 20.0f) << "end points given backwards";
  EXPECT_FLOAT_EQ(both->fLength, 20.0f);
  ASSERT_EQ(mapper.m_oRanges.Count(), 3);
  EXPECT_EQ(mapper.m_oRanges[0], left);
  EXPECT_EQ(mapper.m_oRanges[1], sameStart) << "equal starts keep their order";
  EXPECT_EQ(mapper.m_oRanges[2], both);

  // After placing, left covers 10 to 30, sameStart 10 to 12 and both 20 to 40, with the two ends
  // included, so 40 matches and 40.01 does not. At 25 a right-side query passes over left and
  // finds both, while side 0 accepts either side and takes the first range in sorted order.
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

  // This deletes the ranges, so left, sameStart and both must not be used below.
  mapper.ClearRanges();
  EXPECT_EQ(mapper.m_oRanges.Count(), 0);
  EXPECT_GE(mapper.m_oRanges.Capacity(), 3) << "the storage stays";
  // The class id is the hash of the name that data gives in ClassID, so renaming a class breaks
  // the data that names it.
  EXPECT_EQ(mapper.GetClassID(), KIV::Hash64("SplineRangeMapper"));
  EXPECT_EQ(SplineRangeMapper::Range().GetClassID(), KIV::Hash64("SplineRangeMapperRange"));
}

TEST(SplineRangeMapper, WithoutSamplesTheRangesKeepTheirValuesAndAreOnlySorted) {
  CZL_SampledSpline empty;
  SplineRangeMapper mapper;
  // This range keeps the start it was constructed with, which sorts between the -2 and 7 set by
  // hand below.
  SplineRangeMapper::Range* unprepared = AddRange(mapper, 1, 2);
  SplineRangeMapper::Range* late = AddRange(mapper, 1, 2);
  late->fStartPos = 7.0f;
  late->fLength = 3.0f;
  SplineRangeMapper::Range* early = AddRange(mapper, 1, 2);
  early->fStartPos = -2.0f;
  early->fLength = 1.0f;
  // The casts give the list a single element type, which could not be deduced from an address and
  // a bare nullptr. The second pass sorts an array that is already in order and must leave it so.
  for (const CZL_SampledSpline* spline : {static_cast<const CZL_SampledSpline*>(&empty),
                                          static_cast<const CZL_SampledSpline*>(nullptr)}) {
    mapper.SetSpline(spline);
    ASSERT_EQ(mapper.m_oRanges.Count(), 3);
    EXPECT_EQ(mapper.m_oRanges[0], early);
    EXPECT_EQ(mapper.m_oRanges[1], unprepared);
    EXPECT_EQ(mapper.m_oRanges[2], late);
    EXPECT_EQ(unprepared->fLength, -1.0f);
    EXPECT_EQ(late->fStartPos, 7.0f);
    EXPECT_EQ(late->fLength, 3.0f);
    // 0.5 lies outside early (-2 to -1) and late (7 to 10), so only the unprepared range could
    // have matched.
    EXPECT_EQ(mapper.FindRange(0.5f, 0), nullptr) << "the unprepared range matches nothing";
  }
}

// The sort keeps the array order of equal starts for every size: on the insertion path (up to 32
// ranges) and through the merges (33 and more, with halves of (n + 1) / 2), compared with a
// reference stable sort of the same pointers.
TEST(SplineRangeMapper, EqualStartsKeepTheirOrderAtEverySize) {
  // The sizes sit on both sides of the limits: 32 is the last insertion size, 33 splits into 17
  // and 16, and 65 into 33 and 32.
  for (int count : {0, 1, 2, 17, 31, 32, 33, 40, 63, 64, 65, 129, 1000}) {
    SplineRangeMapper mapper;
    std::vector<SplineRangeMapper::Range*> expected;
    for (int i = 0; i < count; ++i) {
      auto* range = new SplineRangeMapper::Range;
      // Few distinct starts, out of order, with negative ones; descending runs as well.
      range->fStartPos = count % 2 == 0 ? float((i * 7) % 5) - 2.0f : float((count - i) / 3);
      mapper.m_oRanges.PushBack(range);
      expected.push_back(range);
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const SplineRangeMapper::Range* a, const SplineRangeMapper::Range* b) {
                       return a->fStartPos < b->fStartPos;
                     });
    // The starts set by hand must survive this call, since the expected order was built from them.
    mapper.UpdateRanges();
    ASSERT_EQ(mapper.m_oRanges.Count(), count);
    // Pointers are compared, not starts, because two swapped ranges with equal starts would
    // otherwise go unnoticed.
    for (int i = 0; i < count; ++i) ASSERT_EQ(mapper.m_oRanges[i], expected[size_t(i)]) << count << " ranges, at " << i;
  }
}

// Placing is done in double precision: start = Length - EndDistance(start) + (EndDistance(start) -
// EndDistance(end)) rounds once. Rounding each step to float would give 16777216 here.
TEST(SplineRangeMapper, PlacesInDoublePrecision) {
  CZL_SampledSpline spline;
  ASSERT_TRUE(spline.Allocate(2));
  spline.Sample[0].Point = {0.0f, 0.0f, 0.0f};
  // EndDistance rises from the first sample to the second, so the range counts as given backwards:
  // 0.4 - 0.9 is about -0.5, and the start moves back by that much.
  spline.Sample[0].EndDistance = 0.4f;
  spline.Sample[1].Point = {0.0f, 0.0f, 1.0f};
  spline.Sample[1].EndDistance = 0.9f;
  spline.Setup("Far", 16777216.0f, false);
  SplineRangeMapper mapper;
  SplineRangeMapper::Range* range = AddRange(mapper, 0.0f, 1.0f);
  range->vStartPoint = {0.0f, 0.0f, 0.0f};
  range->vEndPoint = {0.0f, 0.0f, 1.0f};
  mapper.SetSpline(&spline);
  // The exact value is about 16777216 - 0.4 - 0.5 = 16777215.1. Floats are 1 apart just below
  // 2^24, so a single rounding gives 16777215.
  EXPECT_EQ(range->fStartPos, 16777215.0f);
  EXPECT_EQ(range->fLength, static_cast<float>(double(0.9f) - double(0.4f)));
}

TEST(CurveAdapters, ParameterAndFollowerWrapper) {
  CZL_SampledSpline spline;
  StraightLine(spline);
  curvelib::SampledSplineWrapper wrapper(&spline);
  EXPECT_FLOAT_EQ(wrapper.GetLength(), 100.0f);
  // The parameter snaps to the nearest sample: 42.2 gives 42, with no interpolation.
  EXPECT_FLOAT_EQ(wrapper.GetParameter({3.0f, 0.0f, 42.2f}), 42.0f);
  // From 2000 m away the nearest-sample walk skips about 1000 samples at once and leaves the line,
  // so the first sample stays the best and the parameter is 0, not 50.
  EXPECT_FLOAT_EQ(wrapper.GetParameter({2000.0f, 0.0f, 50.0f}), 0.0f);
  CZL_SampledSpline empty;
  EXPECT_FLOAT_EQ(curvelib::SampledSplineWrapper(&empty).GetParameter({0, 0, 0}), 0.0f);

  CZL_CurveFollower follower;
  follower.Attach(&spline, nullptr, {0.0f, 0.0f, 30.0f});
  follower.Update({0.0f, 0.0f, 30.4f});
  curvelib::SampledSplineFollowerWrapper adapter;
  adapter.Follower = &follower;
  // Refresh follows Update so that the adapter's fields show the follower's present state. The
  // point is that of sample 30, while the parameter adds the 0.4 m travelled past it.
  adapter.Refresh();
  EXPECT_FLOAT_EQ(adapter.CurrentPoint.z, 30.0f);
  EXPECT_FLOAT_EQ(adapter.CurrentTangent.z, 1.0f);
  EXPECT_FLOAT_EQ(adapter.CurrentSide.x, 1.0f);
  EXPECT_NEAR(adapter.CurrentParameter, 30.4f, 1e-4f);
}

class TrackMapSettings : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, but TearDown still runs.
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
  // The sixteen Transform values fill the matrix row by row, so element (3, 1) is the second
  // number of the last group, 20.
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

  // Lists are overwritten element by element: one size and two matrix values replace the first
  // entries, and the rest stays as full.ini left it.
  Write("short.ini", "[TrackMap]\nTrackBestFit = 0\nTextureSize = 1024\nTransform = 5 6\n");
  ASSERT_TRUE(config.LoadIni("short.ini"));
  EXPECT_FALSE(config.TrackBestFit);
  EXPECT_EQ(config.TextureSize[0], 1024);
  EXPECT_EQ(config.TextureSize[1], 128) << "elements not given are kept";
  EXPECT_FLOAT_EQ(*config.Transform.ElementAt(0, 1), 6.0f);
  EXPECT_FLOAT_EQ(*config.Transform.ElementAt(3, 2), 30.0f);

  // A file without the section still loads. The plain values are then false and 0, not the 8 and
  // 90 of full.ini, whereas the size and the matrix keep their elements. TrackWidth under another
  // section is ignored.
  Write("other.ini", "[Other]\nTrackWidth = 3\n");
  ASSERT_TRUE(config.LoadIni("other.ini"));
  EXPECT_FALSE(config.TrackBestFit);
  EXPECT_FLOAT_EQ(config.TrackWidth, 0.0f);
  EXPECT_FLOAT_EQ(config.RotationDeg, 0.0f);
  EXPECT_EQ(config.TextureSize[0], 1024);
  EXPECT_FLOAT_EQ(*config.Transform.ElementAt(0, 0), 5.0f);
}

}  // namespace rangemapper_tests

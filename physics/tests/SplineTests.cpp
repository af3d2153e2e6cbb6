// Sampled splines: the package reader (layout, versions, capacity, links, damaged files), the sample
// frames, nearest-sample and distance lookups, the link table and the vector helpers.
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/tests/TempFolderTest.h"
#include "physics/splines/SampledSpline.h"
#include "tools/trackmake/SplineWriter.h"

namespace spline_tests {

using trackmake::SplineLinkOut;
using trackmake::SplineOut;

// n samples 1 m apart along +z; EndDistance falls evenly to 0 (open) or to 1 (closed).
SplineOut Straight(const std::string& name, int n, bool closed = false) {
  SplineOut out;
  out.name = name;
  out.closed = closed;
  // A closed spline counts one more step, from the last sample back to the first: 5 samples give
  // length 5 when closed and 4 when open.
  out.length = float(closed ? n : n - 1);
  for (int i = 0; i < n; ++i) {
    trackmake::SplineSampleOut s;
    s.point[2] = float(i);
    s.endDistance = out.length - float(i);
    s.left = 3.0f;
    s.right = 4.0f;
    out.samples.push_back(s);
  }
  return out;
}

// Owns a set of splines and the pointer array the loader takes.
struct Slots {
  // The pointers refer to elements of the splines vector, so that vector must never grow, and a
  // copied Slots would still point into the original.
  explicit Slots(int n) : splines(n), pointers(n) {
    for (int i = 0; i < n; ++i) pointers[i] = &splines[i];
  }
  // A negative capacity stands for all slots. Zero is passed on as it is, because the loader
  // treats it as a size query.
  int32_t Load(const std::string& bytes, int capacity = -1) {
    return CZL_SampledSpline::LoadPackageFromBuffer(bytes.data(), bytes.size(), pointers.data(),
                                                    capacity < 0 ? int(pointers.size()) : capacity, &links);
  }
  std::vector<CZL_SampledSpline> splines;
  std::vector<CZL_SampledSpline*> pointers;
  // The links hold pointers into splines, so they are of use only while the splines live.
  CZL_SplineLinkTable links;
};

TEST(SplinePackage, BothVersionsReadEveryField) {
  for (int version : {8, 9}) {
    SplineOut a = Straight("AIGuidanceSpline", 5, true);
    // The respawn distances, tag and flags all differ from one another, so two fields read in the
    // wrong order would show.
    a.samples[2].invRadius = 0.25f;
    a.samples[2].leftRespawn = 1.5f;
    a.samples[2].rightRespawn = 2.5f;
    a.samples[2].tag = 0x12345678u;
    a.samples[2].flagsA = 7;
    a.samples[2].flagsB = 9;
    Slots slots(4);
    ASSERT_EQ(slots.Load(trackmake::WriteSplinePackage({a, Straight("B", 3)}, {}, version)), 2) << version;
    const CZL_SampledSpline& s = slots.splines[0];
    // Version 8 keeps 15 characters of a name, so this one of 16 loses its last letter. The two
    // literals join to the shortened name.
    EXPECT_STREQ(s.Name, version == 8 ? "AIGuidanceSpl" "in" : "AIGuidanceSpline");
    // The id is the hash of the name as read, so the same spline has different ids in versions 8
    // and 9 when its name is cut.
    EXPECT_EQ(s.Id, KIV::CObjectId(s.Name));
    EXPECT_EQ(s.SampleCount, 5);
    EXPECT_FLOAT_EQ(s.Length, 5.0f);
    EXPECT_TRUE(s.Closed);
    const CZL_SplineInfo& info = s.Sample[2];
    EXPECT_FLOAT_EQ(info.Point.z, 2.0f);
    // The length is 5 and the sample is at 2, which leaves 3.
    EXPECT_FLOAT_EQ(info.EndDistance, 3.0f);
    EXPECT_FLOAT_EQ(info.InvRadius, 0.25f);
    EXPECT_FLOAT_EQ(info.LeftDistance, 3.0f);
    EXPECT_FLOAT_EQ(info.RightDistance, 4.0f);
    EXPECT_FLOAT_EQ(info.LeftRespawnDistance, 1.5f);
    EXPECT_FLOAT_EQ(info.RightRespawnDistance, 2.5f);
    EXPECT_EQ(info.SampleTag, 0x12345678u);
    EXPECT_EQ(info.SampleFlagsA, 7);
    EXPECT_EQ(info.SampleFlagsB, 9);
    // Frames are computed from the points: along +z, the side points to +x.
    EXPECT_FLOAT_EQ(info.Tangent.z, 1.0f);
    EXPECT_FLOAT_EQ(info.Side.x, 1.0f);
    EXPECT_EQ(slots.splines[1].SampleCount, 3);
    EXPECT_FALSE(slots.splines[1].Closed);
    // A length of -1 is that of a spline never filled in.
    EXPECT_EQ(slots.splines[2].Length, -1.0f) << "slots after the package stay as they were";
  }
}

TEST(SplinePackage, UnknownVersionsAndSizeQueries) {
  const std::vector<SplineOut> three = {Straight("A", 4), Straight("B", 4), Straight("C", 4)};
  for (int version : {7, 10}) {
    Slots slots(4);
    EXPECT_EQ(slots.Load(trackmake::WriteSplinePackage(three, {}, version)), -1) << version;
    EXPECT_EQ(slots.splines[0].SampleCount, 0);
  }
  const std::string bytes = trackmake::WriteSplinePackage(three, {{0, 1, 2, 3}}, 9);
  // Without a slot array the loader returns the number of splines in the package, so a caller can
  // size its array first. The capacity of 32 plays no part.
  EXPECT_EQ(CZL_SampledSpline::LoadPackageFromBuffer(bytes.data(), bytes.size(), nullptr, 32, nullptr), 3);
  Slots slots(4);
  // Zero capacity is the same query even though slots are passed; neither the splines nor the link
  // table are touched.
  EXPECT_EQ(slots.Load(bytes, 0), 3);
  EXPECT_EQ(slots.splines[0].SampleCount, 0);
  EXPECT_EQ(slots.links.Count, 0);
}

TEST(SplinePackage, MoreSplinesThanSlotsStillReadsTheLinks) {
  std::vector<SplineOut> forty;
  // The sample counts run from 3 to 6, so the eight splines that find no slot differ in size, and
  // each must be stepped over by its own count to reach the links.
  for (int i = 0; i < 40; ++i) forty.push_back(Straight("S" + std::to_string(i), 3 + i % 4));
  Slots slots(32);
  // The result is the number of splines stored, 32, not the 40 in the package.
  ASSERT_EQ(slots.Load(trackmake::WriteSplinePackage(forty, {{0, 1, 2, 1}, {3, 4, 1, 2}}, 9)), 32);
  EXPECT_STREQ(slots.splines[31].Name, "S31");
  ASSERT_EQ(slots.links.Count, 2);
  EXPECT_EQ(slots.links.Links[1].SplineA, &slots.splines[3]);
  EXPECT_EQ(slots.links.Links[1].SplineB, &slots.splines[4]);
  EXPECT_EQ(slots.links.Links[1].SampleA, 1);
  EXPECT_EQ(slots.links.Links[1].SampleB, 2);
}

TEST(SplinePackage, SmallCapacityReadsNoLinks) {
  Slots slots(2);
  CZL_SplineLink kept[1];
  // The table starts with an array of its own, so that a load which replaced or emptied it would
  // be noticed.
  slots.links.Links = new CZL_SplineLink[1];
  slots.links.Count = 1;
  CZL_SplineLink* before = slots.links.Links;
  // The number of slots decides this, not whether one is left over: two slots get no links, while
  // the link table test below fills all three of its slots and gets them.
  ASSERT_EQ(slots.Load(trackmake::WriteSplinePackage({Straight("A", 3), Straight("B", 3)}, {{0, 1, 0, 0}}, 9)), 2);
  EXPECT_EQ(slots.links.Links, before);
  EXPECT_EQ(slots.links.Count, 1);
  (void)kept;
}

TEST(SplinePackage, LinksOutOfRangeAreLeftOut) {
  const std::vector<SplineOut> two = {Straight("A", 5), Straight("B", 3)};
  // The entries break one limit each: a negative spline, spline 2 of two, sample 5 of five, sample
  // 3 of three and a negative sample.
  const SplineLinkOut bad[] = {{-1, 1, 0, 0}, {0, 2, 0, 0}, {0, 1, 5, 0}, {0, 1, 0, 3}, {0, 1, -1, 0}};
  for (const SplineLinkOut& link : bad) {
    // The third slot is empty, so spline index 2 names a real slot but no spline of the package.
    // It must be refused all the same.
    Slots slots(3);
    // The first link uses the last valid samples, 4 of five and 2 of three, and must survive. A
    // bad link is dropped without failing the load.
    ASSERT_EQ(slots.Load(trackmake::WriteSplinePackage(two, {{0, 1, 4, 2}, link}, 9)), 2);
    ASSERT_EQ(slots.links.Count, 1) << link.splineA << " " << link.splineB << " " << link.sampleA << " " << link.sampleB;
    EXPECT_EQ(slots.links.Links[0].SampleA, 4);
  }
}

TEST(SplinePackage, DamagedFilesFail) {
  const std::string good = trackmake::WriteSplinePackage({Straight("A", 10), Straight("B", 10)}, {{0, 1, 1, 1}}, 9);
  // The cuts leave an empty file, one byte less than the 32-byte header, one less than the first
  // 64-byte spline header, half of the first spline's 44-byte samples, and all but the last byte.
  for (size_t cut : {size_t(0), size_t(31), size_t(32 + 63), size_t(32 + 64 + 44 * 5), good.size() - 1}) {
    Slots slots(3);
    slots.splines[1].Allocate(2);
    EXPECT_EQ(slots.Load(good.substr(0, cut)), -1) << cut;
  }
  // The spline whose samples are cut off is cleared.
  Slots slots(3);
  // This leaves the second spline 3 of its 10 samples. The first one, already read, stays, so
  // after -1 the slots may be partly filled.
  ASSERT_EQ(slots.Load(good.substr(0, 32 + 64 + 44 * 10 + 64 + 44 * 3)), -1);
  EXPECT_EQ(slots.splines[1].SampleCount, 0);
  EXPECT_EQ(slots.splines[0].SampleCount, 10);
  // A sample count far beyond the file is refused before any allocation.
  SplineOut huge = Straight("H", 2);
  // The written count no longer matches the two samples. Multiplied by 44 bytes it does not fit in
  // 32 bits, so the size check needs wider arithmetic.
  huge.sampleCount = 0x7FFFFFFF;
  EXPECT_EQ(slots.Load(trackmake::WriteSplinePackage({huge}, {}, 9)), -1);
  // Slot 0 held ten samples from the load before; the refused spline leaves it empty.
  EXPECT_EQ(slots.splines[0].SampleCount, 0);
}

TEST(SplinePackage, NegativeCountsAreRefused) {
  const std::string good = trackmake::WriteSplinePackage({Straight("A", 4), Straight("B", 4)}, {{0, 1, 1, 1}}, 9);
  // The spline and link counts of the header (offsets 4 and 8), asked with and without slots.
  for (size_t at : {size_t(4), size_t(8)}) {
    std::string bad = good;
    const KIV::int32 minusTwo = -2;
    std::memcpy(&bad[at], &minusTwo, 4);
    // A bad header fails the size query too, so a negative count never reaches a caller as a
    // number of slots.
    EXPECT_EQ(CZL_SampledSpline::LoadPackageFromBuffer(bad.data(), bad.size(), nullptr, 0, nullptr), -1) << at;
    Slots slots(3);
    EXPECT_EQ(slots.Load(bad), -1) << at;
  }
  // The first spline's sample count, just after the 32-byte header.
  std::string negative = trackmake::WriteSplinePackage({Straight("N", 2)}, {}, 9);
  const KIV::int32 minusThree = -3;
  std::memcpy(&negative[32], &minusThree, 4);
  Slots slots(2);
  // The slot holds samples beforehand to show that a refused count clears it instead of leaving
  // old data behind.
  slots.splines[0].Allocate(5);
  EXPECT_EQ(slots.Load(negative), -1);
  EXPECT_EQ(slots.splines[0].SampleCount, 0);
}

class SplinePackageFile : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    EnterTempFolder("/tmp/zeph_splines_XXXXXX");
  }
  void TearDown() override { LeaveTempFolder(); }
};

TEST_F(SplinePackageFile, ReadsThroughTheGameFiles) {
  // The package is binary and holds zero bytes. The string carries its own length, so they reach
  // the file.
  Write("Track.buf", trackmake::WriteSplinePackage({Straight("A", 4)}, {}, 9));
  CZL_SampledSpline spline;
  CZL_SampledSpline* slots[] = {&spline};
  CZL_SplineLinkTable links;
  // An empty name, a null name and a missing file all give -1, the same result as a damaged
  // package.
  EXPECT_EQ(CZL_SampledSpline::LoadPackage("", slots, 1, &links), -1);
  EXPECT_EQ(CZL_SampledSpline::LoadPackage(nullptr, slots, 1, &links), -1);
  EXPECT_EQ(CZL_SampledSpline::LoadPackage("Missing.buf", slots, 1, &links), -1);
  EXPECT_EQ(CZL_SampledSpline::LoadPackage("Track.buf", slots, 1, &links), 1);
  EXPECT_EQ(spline.SampleCount, 4);
}

TEST(SampledSpline, SetupKeepsANameOf47AndHashesAll) {
  CZL_SampledSpline spline;
  EXPECT_EQ(spline.Id.ToUInt64(), 0x33FF64F132C2B49DULL);
  EXPECT_EQ(spline.Length, -1.0f);
  const std::string name(60, 'q');
  // Only 47 of the 60 characters are stored, but the id covers all of them. For such a name the id
  // cannot be computed again from Name.
  spline.Setup(name.c_str(), 12.0f, true);
  EXPECT_EQ(std::string(spline.Name), name.substr(0, 47));
  EXPECT_EQ(spline.Id, KIV::CObjectId(name.c_str()));
  // A null name leaves the stored name alone, while length and closed flag are still replaced.
  spline.Setup(nullptr, 3.0f, false);
  EXPECT_EQ(std::string(spline.Name), name.substr(0, 47));
  EXPECT_EQ(spline.Length, 3.0f);
  EXPECT_FALSE(spline.Closed);
  spline.Allocate(3);
  // Clear drops the samples and resets the length to -1 but keeps the name.
  spline.Clear();
  EXPECT_EQ(spline.SampleCount, 0);
  EXPECT_EQ(spline.Length, -1.0f);
  EXPECT_EQ(std::string(spline.Name), name.substr(0, 47));
}

// A spline from x, z points (y 0) with the given closed flag, frames computed.
void Fill(CZL_SampledSpline& spline, const std::vector<float>& xz, bool closed) {
  spline.Allocate(int(xz.size() / 2));
  // The flag has to be set before the frames are computed, because it decides whether the end
  // samples have a neighbour across the seam.
  spline.Closed = closed;
  for (int i = 0; i < spline.SampleCount; ++i) spline.Sample[i].Point = {xz[2 * i], 0.0f, xz[2 * i + 1]};
  spline.ComputeFrames();
}

TEST(SplineInfo, FramesAtTheEndsAndForDegenerateSamples) {
  CZL_SampledSpline open;
  // The line runs 2 m along x and then 3 m along z, so the last sample is reached in the +z
  // direction.
  Fill(open, {0, 0, 2, 0, 2, 3}, false);
  const CZL_SplineInfo& last = open.Sample[2];
  EXPECT_EQ(last.GetNeighbour(open, 1), nullptr);
  EXPECT_EQ(open.Sample[0].GetNeighbour(open, -1), nullptr);
  EXPECT_EQ(open.GetSplineInfo(1), &open.Sample[1]);
  EXPECT_EQ(open.GetSplineInfo(3), nullptr);
  EXPECT_EQ(open.GetSplineInfo(-1), nullptr);
  const KIV::GVector3 t = last.GetTangent(open);
  EXPECT_FLOAT_EQ(t.x, 0.0f);
  EXPECT_FLOAT_EQ(t.z, 3.0f) << "from the previous sample, not normalised";
  const KIV::GVector3 side = last.GetSideXZ(open);
  EXPECT_FLOAT_EQ(side.x, 1.0f);
  EXPECT_FLOAT_EQ(side.z, 0.0f);
  open.Sample[2].LeftDistance = 2.0f;
  open.Sample[2].RightDistance = 1.0f;
  // Left lies along the side vector and right against it: 2 + 2 = 4 and 2 - 1 = 1.
  EXPECT_FLOAT_EQ(last.GetLeftPoint(open).x, 4.0f);
  EXPECT_FLOAT_EQ(last.GetRightPoint(open).x, 1.0f);

  CZL_SampledSpline closed;
  Fill(closed, {0, 0, 2, 0, 2, 3}, true);
  EXPECT_EQ(closed.Sample[2].GetNeighbour(closed, 1), &closed.Sample[0]);
  // Steps longer than the spline wrap as well: 0 - 4 is -4, which is 2 modulo 3. The plain %
  // operator would give -1.
  EXPECT_EQ(closed.Sample[0].GetNeighbour(closed, -4), &closed.Sample[2]);
  // With a next sample at hand the tangent runs towards it, here from z = 3 back to 0, instead of
  // from the previous one.
  EXPECT_FLOAT_EQ(closed.Sample[2].GetTangent(closed).z, -3.0f);

  for (bool isClosed : {false, true}) {
    CZL_SampledSpline lone;
    Fill(lone, {5, 5}, isClosed);
    // A single sample has no direction, closed or not. The tangent falls back to +z but the side
    // is zero, so callers cannot count on a side of unit length.
    EXPECT_FLOAT_EQ(lone.Sample[0].GetTangent(lone).z, 1.0f);
    EXPECT_FLOAT_EQ(lone.Sample[0].GetSideXZ(lone).Length(), 0.0f);
  }
  CZL_SampledSpline stacked;
  Fill(stacked, {1, 1, 1, 1}, false);
  stacked.Sample[1].Point.y = 2.0f;  // straight above: no horizontal direction
  EXPECT_FLOAT_EQ(stacked.Sample[0].GetSideXZ(stacked).Length(), 0.0f);
}

TEST(SampledSpline, NearestSampleMatchesAFullScan) {
  // A spiral of 600 samples about 1 m apart, with legs that pass close to each other.
  CZL_SampledSpline spline;
  std::vector<float> xz;
  float angle = 0.0f;
  for (int i = 0; i < 600; ++i) {
    // The radius grows by 2 cm a sample and the angle by 1 / r, which keeps the steps near 1 m.
    // One turn takes about 134 samples and widens the radius from 20 to about 22.7, so the offsets
    // below stay well nearer to their own leg.
    const float r = 20.0f + i * 0.02f;
    xz.push_back(r * std::cos(angle));
    xz.push_back(r * std::sin(angle));
    angle += 1.0f / r;
  }
  Fill(spline, xz, true);
  // Near the line the coarse pass lands on the nearest leg and the fine pass on its nearest sample.
  for (int i = 0; i < spline.SampleCount; i += 23) {
    for (float offset : {-0.4f, 0.0f, 0.45f}) {
      const CZL_SplineInfo& at = spline.Sample[i];
      const KIV::GVector3 p{at.Point.x + at.Side.x * offset, 0.2f, at.Point.z + at.Side.z * offset + 0.1f};
      int nearest = 0;
      for (int k = 1; k < spline.SampleCount; ++k) {
        // The samples all have y = 0, so the height difference is p.y itself. The strict
        // comparison keeps the earlier sample on a tie.
        if (KIV::GVector3{p.x - spline.Sample[k].Point.x, p.y, p.z - spline.Sample[k].Point.z}.Length() <
            KIV::GVector3{p.x - spline.Sample[nearest].Point.x, p.y, p.z - spline.Sample[nearest].Point.z}.Length()) {
          nearest = k;
        }
      }
      EXPECT_EQ(spline.IndexOf(spline.FindNearestSample(p)), nearest) << i << " " << offset;
    }
  }
  CZL_SampledSpline same;
  Fill(same, {3, 3, 3, 3, 3, 3, 3, 3}, false);
  // Every sample is equally far, and the first one wins.
  EXPECT_EQ(same.FindNearestSample({0, 0, 0}), &same.Sample[0]);
  CZL_SampledSpline empty;
  EXPECT_EQ(empty.FindNearestSample({0, 0, 0}), nullptr);
}

TEST(SampledSpline, NearestSampleSkipsByHalfTheDistance) {
  // A straight open line of 100 samples 1 m apart along z. Far from it the walk skips floor(d / 2)
  // samples at a time; the fine pass then scans from the sample before the best one up to the
  // first one that was farther, or to the last but one when none was.
  CZL_SampledSpline line;
  std::vector<float> xz;
  for (int i = 0; i < 100; ++i) xz.insert(xz.end(), {0.0f, float(i)});
  Fill(line, xz, false);
  // Infinity and NaN cannot be converted to a number of samples to skip, so such points must end
  // at sample 0 without that conversion.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    KIV::GVector3 point;
    int expected;
  };
  // In the last case sample 99 is the nearest, 0.4 m away along z, yet the answer is 98 because
  // the scan stops one short. Near the open end the result can be one sample early.
  const Case cases[] = {
      {"skips of 40, 24 and 20 around the nearest", {40.0f, 0.0f, 70.0f}, 70},
      {"the half distance is above 2^52", {1e18f, 0.0f, 50.0f}, 0},
      {"infinitely far", {inf, 0.0f, 50.0f}, 0},
      {"not a number", {nan, 0.0f, 50.0f}, 0},
      {"walked to the last sample but one", {3.0f, 0.0f, 99.4f}, 98},
  };
  for (const Case& c : cases) EXPECT_EQ(line.IndexOf(line.FindNearestSample(c.point)), c.expected) << c.name;
}

TEST(SampledSpline, IndexAtDistanceAndWrappedSamples) {
  Slots slots(1);
  ASSERT_EQ(slots.Load(trackmake::WriteSplinePackage({Straight("A", 301)}, {}, 9)), 1);
  const CZL_SampledSpline& s = slots.splines[0];
  // The argument is the distance left to the end, not the one from the start: the full length
  // gives the first sample and 0 the last.
  EXPECT_EQ(s.GetSampleIndexAtDistance(s.Length), 0);
  EXPECT_EQ(s.GetSampleIndexAtDistance(0.0f), 300);
  // Sample 150 has 150 left and sample 151 has 149, so 149.8 rounds to 150.
  EXPECT_EQ(s.GetSampleIndexAtDistance(149.8f), 150);
  // Distances past the end are held at the last sample; only a spline without samples gives -1.
  EXPECT_EQ(s.GetSampleIndexAtDistance(-5.0f), 300);
  EXPECT_EQ(CZL_SampledSpline().GetSampleIndexAtDistance(3.0f), -1);

  for (bool closed : {false, true}) {
    CZL_SampledSpline hundred;
    hundred.Allocate(100);
    hundred.Closed = closed;
    // Wrapping ignores the closed flag, unlike GetNeighbour: 2 - 30 = -28 becomes 72, and 98 + 5 =
    // 103 becomes 3. GetSample does not wrap and returns null outside the range.
    EXPECT_EQ(hundred.GetSampleWrapped(&hundred.Sample[2], -30), &hundred.Sample[72]);
    EXPECT_EQ(hundred.GetSampleWrapped(&hundred.Sample[98], 5), &hundred.Sample[3]);
    EXPECT_EQ(hundred.GetSample(100), nullptr);
    EXPECT_EQ(hundred.GetSample(-1), nullptr);
  }
}

TEST(SplineLinkTable, FindsLinksOnEitherSideWithinTheWindow) {
  Slots slots(3);
  ASSERT_EQ(slots.Load(trackmake::WriteSplinePackage({Straight("Main", 50), Straight("Pit", 20), Straight("Alt", 20)},
                                                     {{0, 1, 10, 0}, {1, 0, 19, 40}, {0, 2, 12, 0}}, 9)),
            3);
  CZL_SampledSpline* main = &slots.splines[0];
  CZL_SampledSpline* pit = &slots.splines[1];
  const CZL_SplineLinkTable& t = slots.links;
  // The window includes its edge: 8 + 2 reaches the link at sample 10, while 7 + 2 does not.
  EXPECT_EQ(t.FindLink(main, 8, 2), &t.Links[0]);
  EXPECT_EQ(t.FindLink(main, 7, 2), nullptr);
  EXPECT_EQ(t.FindLink(main, 12, 0), &t.Links[2]);
  // The window also reaches backwards, from 45 to the link at 40.
  EXPECT_EQ(t.FindLink(main, 45, 5), &t.Links[1]) << "the B side";
  EXPECT_EQ(t.FindLink(pit, 0, 0), &t.Links[0]);
  // The first link, at sample 10, is inside the window too but leads to Pit, so the search goes on
  // to the one at 12.
  EXPECT_EQ(t.FindLinkToSpline(KIV::CObjectId("Alt"), main, 11, 3), &t.Links[2]);
  EXPECT_EQ(t.FindLinkToSpline(KIV::CObjectId("Pit"), main, 40, 0), &t.Links[1]);
  // Pit and Alt each link to Main but not to each other, and the wide window does not make up for
  // that.
  EXPECT_EQ(t.FindLinkToSpline(KIV::CObjectId("Alt"), pit, 0, 100), nullptr);
  EXPECT_EQ(t.FindLink(nullptr, 0, 100), nullptr);
}

TEST(SplineVectorHelpers, AnglesAndTransforms) {
  // Pitch is positive downwards and yaw turns from +z towards +x. The vectors need not have unit
  // length, and one pointing straight down gets yaw 0.
  struct Case {
    KIV::GVector3 d;
    float pitch, yaw;
  } cases[] = {{{0, 0, 5}, 0.0f, 0.0f},
               {{3, 0, 0}, 0.0f, 1.5707964f},
               {{0, -2, 0}, 1.5707964f, 0.0f},
               {{0, 1, 1}, -0.7853982f, 0.0f}};
  for (const Case& c : cases) {
    const KIV::GVector3 e = DirectionToEuler(c.d);
    EXPECT_NEAR(e.x, c.pitch, 1e-6f);
    EXPECT_NEAR(e.y, c.yaw, 1e-6f);
    EXPECT_EQ(e.z, 0.0f);
  }
  EXPECT_FLOAT_EQ(KIV::AngleTo({1, 0, 0}, {0, 0, 2}), 1.5707964f);
  EXPECT_FLOAT_EQ(KIV::AngleTo({1, 0, 0}, {-3, 0, 0}), 3.14159265f);
  EXPECT_FLOAT_EQ(KIV::AngleTo({1, 0, 0}, {3, 0, 0}), 0.0f);
  // The part along the second vector is taken away: {1, 2, 3} loses its 2 along y and becomes {1,
  // 0, 3}.
  const KIV::GVector3 r = KIV::RemoveComponent({1, 2, 3}, {0, 1, 0});
  EXPECT_FLOAT_EQ(r.y, 0.0f);
  EXPECT_FLOAT_EQ(r.z, 3.0f);
  KIV::GMatrix m;
  m.m[0][1] = 1.0f;   // x -> y
  m.m[1][0] = -1.0f;  // y -> -x
  m.m[2][2] = 1.0f;
  m.m[3][3] = 1.0f;
  KIV::SetTranslation(m, {10, 20, 30});
  KIV::GVector3 p{1, 2, 3};
  // The point multiplies the matrix from the left, as a row: x = 2 * -1 + 10 = 8, y = 1 * 1 + 20 =
  // 21, z = 3 + 30 = 33.
  KIV::TransformBy(p, m);
  EXPECT_FLOAT_EQ(p.x, 8.0f);
  EXPECT_FLOAT_EQ(p.y, 21.0f);
  EXPECT_FLOAT_EQ(p.z, 33.0f);
  // RotateVector leaves out the translation and turns the other way from TransformBy, whose
  // rotation alone would give x = -2 and y = 1. Swapping the two calls flips the rotation.
  const KIV::GVector3 rotated = KIV::RotateVector(m, {1, 2, 3});
  EXPECT_FLOAT_EQ(rotated.x, 2.0f) << "rows dotted with the vector";
  EXPECT_FLOAT_EQ(rotated.y, -1.0f);
  EXPECT_FLOAT_EQ(KIV::Normalized({0, 3, 4}).z, 0.8f);
}

}  // namespace spline_tests

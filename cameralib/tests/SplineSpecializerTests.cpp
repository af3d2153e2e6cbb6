// Collision ranges along the track: the range a camera target gets by its distance and side, the
// reflected records, and the sample track's specializer file bound to its main line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/SplineParameterSpecializer.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "physics/splines/CurveFollower.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace specializer_tests {

using cameralib::SplineParameterSpecializer;
using Special = SplineParameterSpecializer::SpecialCollisionRange;
using curvelib::SplineRangeMapper;
using KIV::GVector3;

// A closed or open spline through the points, resampled 1 m apart.
void BuildSpline(CZL_SampledSpline& spline, const std::vector<GVector3>& corners, bool closed) {
  std::vector<GVector3> points;
  // A closed line has one more leg than an open one: the leg from the last corner back to corner
  // 0, which the modulo below supplies.
  const size_t legs = closed ? corners.size() : corners.size() - 1;
  for (size_t i = 0; i < legs; ++i) {
    const GVector3& a = corners[i];
    const GVector3& b = corners[(i + 1) % corners.size()];
    const float dx = b.x - a.x, dz = b.z - a.z;
    // The leg is cut into a whole number of equal steps, so the spacing is close to 1 m rather
    // than exactly that: a leg of 10.4 m gives 10 steps of 1.04 m. The lower bound of 1 keeps two
    // equal corners from dividing by zero below.
    const int steps = std::max(1, int(std::lround(std::sqrt(dx * dx + dz * dz))));
    // The loop stops short of t = 1, because the corner at the end of a leg is the first point of
    // the next one. Including it here would put two samples on the same spot.
    for (int s = 0; s < steps; ++s) {
      const float t = float(s) / float(steps);
      points.push_back({a.x + dx * t, 0.0f, a.z + dz * t});
    }
  }
  // An open line has no next leg to supply its last corner. With it, the straight 100 m line gets
  // 101 points and Sample[i] lies at z = i.
  if (!closed) points.push_back(corners.back());
  ASSERT_TRUE(spline.Allocate(int(points.size())));
  float length = 0.0f;
  std::vector<float> along(points.size(), 0.0f);
  for (size_t i = 1; i < points.size(); ++i) {
    const float dx = points[i].x - points[i - 1].x, dz = points[i].z - points[i - 1].z;
    length += std::sqrt(dx * dx + dz * dz);
    along[i] = length;
  }
  // The gap between the last point and the first belongs to the lap's length but to no entry of
  // along. The last sample of a closed line therefore has that gap left as its EndDistance, while
  // on an open line it has 0.
  if (closed) {
    const float dx = points[0].x - points.back().x, dz = points[0].z - points.back().z;
    length += std::sqrt(dx * dx + dz * dz);
  }
  for (size_t i = 0; i < points.size(); ++i) {
    spline.Sample[i].Point = points[i];
    // The remaining distance needs the full length, which is known after the loops above; that is
    // why the distances travelled were kept in along first.
    spline.Sample[i].EndDistance = length - along[i];
  }
  spline.Setup("Main", length, closed);
  // Side is not written in this function, and the tests read it from the samples, so the frames
  // are computed once the points and the length are in place.
  spline.ComputeFrames();
}

// A rider on the spline: its frame at the point, its follower attached there.
class RiderTarget : public cameralib::CZL_BaseTarget {
 public:
  // Frame and follower are set from the same point, so GetMatrix and GetTrackFollower agree. The
  // rotation goes back to identity, and attaching anew makes a placement independent of the one
  // before.
  void Place(const CZL_SampledSpline& spline, const GVector3& point) {
    m_Frame = KIV::GMatrix::IDENTITY;
    m_Frame.m[3][0] = point.x;
    m_Frame.m[3][1] = point.y;
    m_Frame.m[3][2] = point.z;
    m_Follower.Attach(&spline, nullptr, point);
  }
  const KIV::GMatrix& GetMatrix(int) const override { return m_Frame; }
  const CZL_CurveFollower* GetTrackFollower() const override { return &m_Follower; }

  KIV::GMatrix m_Frame = KIV::GMatrix::IDENTITY;
  CZL_CurveFollower m_Follower;
};

// Builds a range whose ends lie on the tests' straight line, where x and y are 0. The distances
// along the track are not filled in here; they come from the SetSpline call that must follow. The
// list holds the raw pointer, and callers use the returned one just to read and compare it before
// the ranges are removed.
Special* AddRange(SplineParameterSpecializer& specializer, float startZ, float endZ, SplineRangeMapper::RangeType type,
                  float margin) {
  auto* range = new Special;
  range->vStartPoint = {0.0f, 0.0f, startZ};
  range->vEndPoint = {0.0f, 0.0f, endZ};
  range->eRangeType = type;
  range->m_fCollisionNearPlaneMargin = margin;
  // The order of insertion matters: where two ranges overlap, the lookup returns the one pushed
  // first.
  specializer.m_oRanges.PushBack(range);
  return range;
}

TEST(SplineSpecializer, RangeByDistanceAndSide) {
  CZL_SampledSpline line;  // along +z, 100 m
  BuildSpline(line, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f}}, false);
  // The sign of the side vector comes from ComputeFrames, so the test takes it from a sample
  // instead of assuming +x or -x.
  const GVector3 left = line.Sample[10].Side;  // the side the left distances are measured to

  SplineParameterSpecializer specializer;
  specializer.m_DefaultRange.m_fCollisionNearPlaneMargin = 9.0f;
  RiderTarget rider;
  rider.Place(line, {0.0f, 0.0f, 30.0f});
  // The lookup answers with the default range rather than null, even with no target, no ranges and
  // no spline set.
  EXPECT_EQ(specializer.GetCollisionRange(nullptr), &specializer.m_DefaultRange);
  EXPECT_EQ(specializer.GetCollisionRange(&rider), &specializer.m_DefaultRange) << "no ranges";

  // The two ranges overlap between 35 m and 40 m, which lets the table below test both the order
  // and the side rule. The test compares addresses, so the margins passed here play no part.
  Special* onlyLeft = AddRange(specializer, 20.0f, 40.0f, SplineRangeMapper::OnlyLeft, 1.0f);
  Special* both = AddRange(specializer, 35.0f, 60.0f, SplineRangeMapper::BothSides, 2.0f);
  // Binding the line projects the end points onto it: z = 20 and z = 40 become a start of 20 m and
  // a length of 20 m. It has to come after the ranges are added.
  specializer.SetSpline(&line);
  ASSERT_FLOAT_EQ(onlyLeft->fStartPos, 20.0f);
  ASSERT_FLOAT_EQ(onlyLeft->fLength, 20.0f);

  struct Case {
    float z;
    float side;  // along the left side vector
    const Special* expected;
  } cases[] = {
      {30.0f, 2.0f, onlyLeft},                       // left of the line
      {30.0f, -2.0f, &specializer.m_DefaultRange},  // right: the left-only range is skipped
      {37.0f, 2.0f, onlyLeft},                       // first listed match wins
      {37.0f, -2.0f, both},                          // right: the next match
      {50.0f, -2.0f, both},
      {50.0f, 2.0f, both},
      {60.0f, 2.0f, both},                           // the end of a range lies inside it
      {70.0f, 2.0f, &specializer.m_DefaultRange},
      {10.0f, -2.0f, &specializer.m_DefaultRange},
  };
  // At 37 m both ranges contain the rider. On the left the first listed one answers; on the right
  // it is skipped for its side and the search goes on to the second.
  for (const Case& c : cases) {
    rider.Place(line, {left.x * c.side, 0.0f, c.z});
    EXPECT_EQ(specializer.GetCollisionRange(&rider), c.expected) << c.z << " " << c.side;
  }
  EXPECT_EQ(specializer.GetCollisionRange(nullptr), &specializer.m_DefaultRange);

  // A target that follows no spline gets the default range.
  cameralib::CZL_BaseTarget still;
  EXPECT_EQ(specializer.GetCollisionRange(&still), &specializer.m_DefaultRange);

  specializer.RemoveAllRanges();
  EXPECT_EQ(specializer.m_oRanges.Count(), 0);
  // This spot was inside the second range until the removal, so the default range now shows that
  // the list no longer counts.
  rider.Place(line, {0.0f, 0.0f, 50.0f});
  EXPECT_EQ(specializer.GetCollisionRange(&rider), &specializer.m_DefaultRange);
}

// The margin is looked up in two steps: the rider's range answers if its margin is not negative,
// otherwise the behaviour's own record does. A range can thus change other settings without
// touching the margin.
TEST(SplineSpecializer, TheCollisionBehaviourTakesTheNearPlaneMarginOfTheRidersRange) {
  CZL_SampledSpline line;
  BuildSpline(line, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f}}, false);
  SplineParameterSpecializer specializer;
  AddRange(specializer, 20.0f, 40.0f, SplineRangeMapper::BothSides, 2.0f);
  // A margin of 0 is a real setting and has to win over the record's 0.5; just a negative one
  // means that the range has none.
  AddRange(specializer, 60.0f, 80.0f, SplineRangeMapper::BothSides, 0.0f);
  specializer.SetSpline(&line);

  cameralib::CZL_BehavCollision::SZL_Params record;
  record.m_fNearPlaneMargin = 0.5f;
  cameralib::CZL_BehavCollision collision;
  collision.SetParams(&record);
  cameralib::CZL_CameraMng manager("MarginTest", 0, nullptr);
  cameralib::SZL_CameraData& context = manager.GetCameraData();
  // The behaviour is handed the context alone, while the specializer is set on the manager, so
  // this pointer links the two.
  context.m_pManager = &manager;
  RiderTarget rider;
  context.m_pTarget = &rider;
  rider.Place(line, {0.0f, 0.0f, 30.0f});
  EXPECT_FLOAT_EQ(collision.GetNearPlaneMargin(context), 0.5f) << "no specializer: the record's";

  manager.SetSplineParameterSpecializer(&specializer);
  // At 30 m the first range gives 2. At 50 m no range applies and the default range still has its
  // initial -1, so the record's 0.5 stands. At 70 m the second range gives its 0.
  const struct {
    float z;
    float margin;
  } cases[] = {{30.0f, 2.0f}, {50.0f, 0.5f}, {70.0f, 0.0f}};
  for (const auto& c : cases) {
    rider.Place(line, {0.0f, 0.0f, c.z});
    EXPECT_FLOAT_EQ(collision.GetNearPlaneMargin(context), c.margin) << c.z;
  }
  specializer.m_DefaultRange.m_fCollisionNearPlaneMargin = 0.25f;
  rider.Place(line, {0.0f, 0.0f, 50.0f});
  EXPECT_FLOAT_EQ(collision.GetNearPlaneMargin(context), 0.25f) << "the default range's own margin";
  // Without a target the default range still applies, so its 0.25 is used and not the record's
  // 0.5.
  context.m_pTarget = nullptr;
  EXPECT_FLOAT_EQ(collision.GetNearPlaneMargin(context), 0.25f);
}

TEST(SplineSpecializer, ReflectedRecords) {
  const KIV::Metadata::Class* range = Special::GetMetadata();
  // The reflected name and the class identifier differ: the identifier is hashed from the text
  // without the "Cam" prefix. Changing one to match the other would break whatever looks the class
  // up by it.
  EXPECT_STREQ(range->GetName(), "CamSpecialCollisionRange");
  EXPECT_EQ(range->GetParent(), SplineRangeMapper::Range::GetMetadata());
  EXPECT_EQ(Special().GetClassID(), KIV::Hash64("SpecialCollisionRange"));
  const KIV::Metadata::Class* specializer = SplineParameterSpecializer::GetMetadata();
  EXPECT_STREQ(specializer->GetName(), "SplineParameterSpecializer");
  EXPECT_EQ(specializer->GetParent(), SplineRangeMapper::GetMetadata());
  EXPECT_EQ(SplineParameterSpecializer().GetClassID(), KIV::Hash64("SplineParameterSpecializer"));
  for (const char* name : {"SetStartHere", "SetEndHere", "Remove"}) {
    EXPECT_NE(range->GetAction(name), nullptr) << name;
  }
  const KIV::Metadata::Action* removeAll = specializer->GetAction("RemoveAllRanges");
  ASSERT_NE(removeAll, nullptr);
  EXPECT_NE(specializer->GetAction("AddRangeHere"), nullptr);
  EXPECT_NE(specializer->GetAction("RemoveCurrentRange"), nullptr);
  SplineParameterSpecializer owner;
  AddRange(owner, 0.0f, 1.0f, SplineRangeMapper::BothSides, 0.0f);
  // The action is invoked through the reflected entry on a real object, so the count falling from
  // 1 to 0 shows that the name is bound to the working method.
  EXPECT_TRUE(removeAll->Invoke(&owner));
  EXPECT_EQ(owner.m_oRanges.Count(), 0);

  Special defaults;
  // The negative default marks a range without a margin of its own.
  EXPECT_EQ(defaults.m_fCollisionNearPlaneMargin, -1.0f);
  EXPECT_EQ(defaults.fLength, -1.0f);
  EXPECT_EQ(defaults.m_CollisionCateogory, CObjectId());
  EXPECT_STREQ(cameralib::SplineTVCameraExportParams().m_szFileName.c_str(), "AutoTrackCameras.xml");
  EXPECT_STREQ(cameralib::SplineTVCameraExportParams::GetMetadata()->GetName(), "CZL_SplineTVCamera::ExportParams");
}

// A file that cannot be opened gives an empty text and no error, so callers have to check what
// they make of it.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample track's centre line as its track description gives it (x z per "point" line).
std::vector<GVector3> SampleTrackCorners() {
  std::istringstream lines(ReadText(std::string(CAMERALIB_SAMPLE_DATA) + "/../Tracks/SampleTrack/SampleTrack.track"));
  std::vector<GVector3> corners;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    float x = 0.0f, z = 0.0f;
    // Lines that start with another word, or lack two readable numbers, are skipped. "point 10
    // -65" becomes the corner {10, 0, -65}.
    if (words >> word && word == "point" && words >> x >> z) corners.push_back({x, 0.0f, z});
  }
  return corners;
}

class SampleSpecializer : public xmltest::XmlFolderTest {};

TEST_F(SampleSpecializer, SampleTrackRangesFollowTheRider) {
  CZL_XmlDoc* doc = Parse("Data/Cameras/SampleTrack_CamSplineSpecializer.xml",
                          ReadText(std::string(CAMERALIB_SAMPLE_DATA) + "/SampleTrack_CamSplineSpecializer.xml"));
  ASSERT_NE(doc, nullptr);
  SplineParameterSpecializer specializer;
  XmlMetadataReader reader;
  // Given an existing object, the reader fills it and returns the same pointer instead of creating
  // another.
  ASSERT_EQ(reader.ReadElement(doc->GetRoot(), &specializer, SplineParameterSpecializer::GetMetadata()), &specializer);
  ASSERT_EQ(specializer.m_oRanges.Count(), 2);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(specializer.m_oRanges[i]->GetClassID(), KIV::Hash64("SpecialCollisionRange"));
  EXPECT_EQ(specializer.m_DefaultRange.m_CollisionCateogory, CObjectId("CamCollisionDefault"));
  EXPECT_FLOAT_EQ(specializer.m_DefaultRange.m_fCollisionNearPlaneMargin, 0.5f);

  const std::vector<GVector3> corners = SampleTrackCorners();
  // Stops the test here if the track description was missing or unreadable, since that would yield
  // no corners.
  ASSERT_GE(corners.size(), 20u);
  CZL_SampledSpline main;
  BuildSpline(main, corners, true);
  specializer.SetSpline(&main);

  // The rider rides a lap 3 m to one side of the line, then a lap 3 m to the other.
  int tight = 0, pitWallLeft = 0, pitWallRight = 0, outside = 0;
  for (float offset : {3.0f, -3.0f}) {
    // Taking every second sample places the rider about 2 m apart.
    for (int i = 0; i < main.SampleCount; i += 2) {
      const CZL_SplineInfo& sample = main.Sample[i];
      RiderTarget rider;
      rider.Place(main, {sample.Point.x + sample.Side.x * offset, 0.0f, sample.Point.z + sample.Side.z * offset});
      const Special* range = specializer.GetCollisionRange(&rider);
      ASSERT_NE(range, nullptr);
      const GVector3& p = sample.Point;
      // Samples on either straight but outside these x limits match no branch below, so the exact
      // ends of the ranges are left unchecked.
      const bool startStretch = std::fabs(p.z + 65.0f) < 0.5f && p.x > -99.0f && p.x < -21.0f;
      const bool backStretch = std::fabs(p.z - 65.0f) < 0.5f && p.x > 1.0f && p.x < 99.0f;
      if (startStretch) {
        // This branch ignores the offset: the range here must hold on both sides of the line.
        EXPECT_EQ(range->m_CollisionCateogory, CObjectId("CamCollisionTight")) << p.x << " " << offset;
        ++tight;
      } else if (backStretch && offset > 0.0f) {
        EXPECT_EQ(range->m_CollisionCateogory, CObjectId("CamCollisionPitWall")) << p.x;
        ++pitWallLeft;
      } else if (backStretch) {
        // The pit wall range covers one side, so the rider at -3 m on the same stretch gets the
        // default range.
        EXPECT_EQ(range, &specializer.m_DefaultRange) << p.x;
        ++pitWallRight;
      } else if (!(std::fabs(std::fabs(p.z) - 65.0f) < 0.5f)) {
        // Away from both straights only the default range applies.
        EXPECT_EQ(range, &specializer.m_DefaultRange) << p.x << " " << p.z;
        ++outside;
      }
    }
  }
  // The counts prove that each branch really ran; otherwise a moved track would let the test pass
  // without checking anything. The start stretch is 78 m, about 39 samples a lap and 78 over both
  // laps. The back stretch is 98 m, about 49 samples on each side.
  EXPECT_GT(tight, 60);
  EXPECT_GT(pitWallLeft, 40);
  EXPECT_GT(pitWallRight, 40);
  EXPECT_GT(outside, 200);
}

}  // namespace specializer_tests

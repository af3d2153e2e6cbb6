// The reflected spline records: samples and splines read from data, the range family chosen by its
// class key with the side enumeration, and the ranges the mapper owns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "physics/splines/SampledSpline.h"
#include "physics/splines/SplineRangeMapper.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace spline_reflection_tests {

using curvelib::SplineRangeMapper;

class SplineReflection : public xmltest::XmlFolderTest {
 protected:
  template <class T>
  void Read(T& record, const std::string& text) {
    CZL_XmlDoc* doc = Parse("Data/Spline" + std::to_string(m_files++) + ".xml", text);
    ASSERT_NE(doc, nullptr);
    XmlMetadataReader reader;
    ASSERT_EQ(reader.ReadElement(doc->GetRoot(), &record, T::GetMetadata()), &record);
  }
  int m_files = 0;
};

// Names and order of the reflected properties, as data and the save system see them.
TEST(SplineMetadata, PropertiesInOrder) {
  struct Case {
    const KIV::Metadata::Class* cls;
    const char* name;
    std::vector<std::string> properties;
  } cases[] = {
      {CZL_SplineInfo::GetMetadata(), "SplineInfo",
       {"Point", "Side", "Tangent", "EndDistance", "InvRadius", "LeftDistance", "RightDistance", "LeftRespawnDistance",
        "RightRespawnDistance"}},
      {CZL_SampledSpline::GetMetadata(), "SampledSpline", {"Name", "Id", "Sample", "Length", "Closed"}},
      {SplineRangeMapper::Range::GetMetadata(), "SplineRangeMapperRange",
       {"fStartPos", "fLength", "eRangeType", "vStartPoint", "vEndPoint", "ClassID"}},
      {SplineRangeMapper::GetMetadata(), "SplineRangeMapper", {"m_oRanges", "ClassID"}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.cls, nullptr);
    EXPECT_STREQ(c.cls->GetName(), c.name);
    ASSERT_EQ(c.cls->GetPropertyCount(), int(c.properties.size())) << c.name;
    for (size_t i = 0; i < c.properties.size(); ++i) {
      EXPECT_EQ(c.cls->GetPropertyAt(int(i))->GetName(), c.properties[i]) << c.name;
    }
  }
  // Both range classes can be named by data: they make objects.
  EXPECT_NE(SplineRangeMapper::Range::GetMetadata()->GetInstancer(), nullptr);
  EXPECT_NE(SplineRangeMapper::GetMetadata()->GetInstancer(), nullptr);
}

TEST_F(SplineReflection, ASplineReadFromDataKeepsItsSamples) {
  CZL_SampledSpline spline;
  Read(spline,
       "<spline Name=\"AIPaddockSpline\" Id=\"AIPaddockSpline\" Length=\"2\" Closed=\"true\">"
       "<Sample Point=\"0,0,0\" EndDistance=\"2\" LeftDistance=\"4\" RightRespawnDistance=\"3\"/>"
       "<Sample Point=\"0,0,1\" EndDistance=\"1\" InvRadius=\"0.5\"/>"
       "<Sample Point=\"0,0,2\" Tangent=\"0,0,1\"/>"
       "</spline>");
  EXPECT_STREQ(spline.Name, "AIPaddockSpline");
  EXPECT_EQ(spline.Id, CObjectId("AIPaddockSpline"));
  EXPECT_FLOAT_EQ(spline.Length, 2.0f);
  EXPECT_TRUE(spline.Closed);
  ASSERT_EQ(spline.SampleCount, 3);
  EXPECT_FLOAT_EQ(spline.Sample[0].LeftDistance, 4.0f);
  EXPECT_FLOAT_EQ(spline.Sample[0].RightRespawnDistance, 3.0f);
  EXPECT_FLOAT_EQ(spline.Sample[1].InvRadius, 0.5f);
  EXPECT_FLOAT_EQ(spline.Sample[2].Point.z, 2.0f);
  EXPECT_EQ(spline.Sample[2].SampleTag, 0xFFFFFFFFu) << "fields outside the reflection keep their defaults";
  // The samples the reader built are the spline's own: lookups work and Clear frees them.
  EXPECT_EQ(spline.FindNearestSample({0.1f, 0.0f, 1.2f}), &spline.Sample[1]);
  spline.Clear();
  EXPECT_EQ(spline.SampleCount, 0);
}

TEST_F(SplineReflection, RangesAreReadWithTheirSideAndOwnedByTheMapper) {
  SplineRangeMapper mapper;
  Read(mapper,
       "<mapper>"
       "<m_oRanges vStartPoint=\"0,0,10\" vEndPoint=\"0,0,30\" eRangeType=\"OnlyLeft\"/>"
       "<m_oRanges ClassID=\"SplineRangeMapperRange\" vStartPoint=\"0,0,40\" vEndPoint=\"0,0,20\""
       " eRangeType=\"OnlyRight\"/>"
       "<m_oRanges vStartPoint=\"0,0,5\"/>"
       "</mapper>");
  ASSERT_EQ(mapper.m_oRanges.Count(), 3);
  EXPECT_EQ(mapper.m_oRanges[0]->eRangeType, SplineRangeMapper::OnlyLeft);
  EXPECT_EQ(mapper.m_oRanges[1]->eRangeType, SplineRangeMapper::OnlyRight);
  EXPECT_FLOAT_EQ(mapper.m_oRanges[1]->vStartPoint.z, 40.0f);
  EXPECT_EQ(mapper.m_oRanges[2]->eRangeType, SplineRangeMapper::BothSides);
  EXPECT_EQ(mapper.m_oRanges[2]->fLength, -1.0f) << "read ranges stay unprepared";
  EXPECT_EQ(mapper.m_oRanges[0]->GetClassID(), KIV::Hash64("SplineRangeMapperRange"));

  // Placed on a straight line of 1 m samples, the read ranges answer like ranges built in code.
  CZL_SampledSpline line;
  ASSERT_TRUE(line.Allocate(51));
  for (int i = 0; i <= 50; ++i) {
    line.Sample[i].Point = {0.0f, 0.0f, float(i)};
    line.Sample[i].EndDistance = 50.0f - float(i);
  }
  line.ComputeFrames();
  line.Setup("Line", 50.0f, false);
  mapper.m_pSpline = &line;
  mapper.PrepareRanges();
  EXPECT_EQ(mapper.FindRange(25.0f, SplineRangeMapper::OnlyRight)->vStartPoint.z, 40.0f);
  EXPECT_EQ(mapper.FindRange(25.0f, SplineRangeMapper::OnlyLeft)->vStartPoint.z, 10.0f);
  // The mapper deletes what the reader made (the sanitizer run checks the allocation kinds match).
  mapper.ClearRanges();
  mapper.m_oRanges.PushBack(new SplineRangeMapper::Range);
}

}  // namespace spline_reflection_tests

// The skeleton offsets file: what the development aid writes reads back to the same shape.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "challenges/DeformableSkeletonOffsets.h"
#include "collidables/DeformableSkeleton.h"
#include "collidables/DeformableSkeletonManager.h"
#include "collidables/tests/SkeletonTestSupport.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Damages or shifts a small panel skeleton, writes its point offsets to text and checks the
// result, either by reading the file into a freshly loaded skeleton or by comparing the raw
// characters. SetUp puts Panel.skl in the working folder first, because the tests load it by its
// relative name. The offsets only mean something against the same base shape, so the restored
// skeleton loads that panel before it reads them.
class OffsetsFileTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    std::ofstream("Panel.skl", std::ios::binary)
        << skeltest::SkeletonBytes::Of(skeltest::PanelPoints(), skeltest::PanelLinks()).bytes;
  }
  static std::string Contents(const char* name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(OffsetsFileTest, WrittenOffsetsReadBackToTheSamePoints) {
  PhysicsAnimators::DeformableSkeleton dented;
  ASSERT_TRUE(dented.Load("Panel.skl", 0.0f, 0.0f));
  PhysicsAnimators::DeformableSkeleton::Settings immediate;
  immediate.PersistentCollisionMinDuration = -1.0f;
  immediate.eCollisionType = PhysicsAnimators::DeformableSkeleton::eSphere;
  dented.m_settings = &immediate;
  dented.Collide(dented.BasePoints[3], {0.0f, 0.0f, 1.0f}, 8000.0f, 1.0f, 4);
  // Without this guard an undented panel would pass the comparison below with offsets of zero.
  ASSERT_GT(dented.DamageLevel, 0.0f);
  ASSERT_TRUE(WriteDeformableSkeletonOffsets(dented));

  PhysicsAnimators::DeformableSkeleton restored;
  ASSERT_TRUE(restored.Load("Panel.skl", 0.0f, 0.0f));
  ASSERT_TRUE(ReadDeformableSkeletonOffsets(restored));
  for (int i = 0; i < dented.Points.Count(); ++i) {
    // Four decimals lose at most 0.00005 on a coordinate, so 1e-4 allows for the rounding and
    // little more.
    EXPECT_NEAR(restored.Points[i].x, dented.Points[i].x, 1e-4f) << i;
    EXPECT_NEAR(restored.Points[i].y, dented.Points[i].y, 1e-4f) << i;
    EXPECT_NEAR(restored.Points[i].z, dented.Points[i].z, 1e-4f) << i;
  }
  EXPECT_NEAR(restored.DamageLevel, dented.DamageLevel, 1e-3f);
}

TEST_F(OffsetsFileTest, EachPointALineOfFourDecimalsNegativesKeepTheirSignAndTwoEmptyLinesEnd) {
  PhysicsAnimators::DeformableSkeleton skeleton;
  ASSERT_TRUE(skeleton.Load("Panel.skl", 0.0f, 0.0f));
  skeleton.Points[0].x -= 0.00002f;  // rounds to zero, keeps its sign
  skeleton.Points[1].y += 0.125f;
  skeleton.UpdateDisplacements();
  ASSERT_TRUE(WriteDeformableSkeletonOffsets(skeleton, "Offsets.txt"));
  const std::string text = Contents("Offsets.txt");
  // The first line takes 35 characters with its newline and the start of the second takes 19,
  // which makes 54.
  EXPECT_EQ(text.substr(0, 54), "\"BONE_v1\"; -0.0000; 0.0000; 0.0000\n\"BONE_v2\"; 0.0000; ");
  EXPECT_NE(text.find("\"BONE_v2\"; 0.0000; 0.1250; 0.0000\n"), std::string::npos);
  EXPECT_NE(text.find("\"BONE_v12\""), std::string::npos);
  // The first newline ends the last point's line, the other two are the empty lines.
  EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");

  PhysicsAnimators::DeformableSkeleton none;
  // A skeleton that was never loaded has no points, yet the write succeeds and leaves just the two
  // closing newlines.
  ASSERT_TRUE(WriteDeformableSkeletonOffsets(none, "Empty.txt"));
  EXPECT_EQ(Contents("Empty.txt"), "\n\n");
}

}  // namespace

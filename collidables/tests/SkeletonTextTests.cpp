/*
 * Checks that a skeleton written as text can be parsed, turned into bytes and read back by the
 * loader the game uses, and that malformed text is refused with a message naming its place or
 * field. Each test works in its own temporary directory, made in SetUp and removed in TearDown.
 * MakeAndLoad carries text through parser, file and loader, while the refusal test calls the
 * parser alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SkeletonText.h"
#include "collidables/DeformableSkeleton.h"
#include "kiv/files/FileSystem.h"

namespace {

using PhysicsAnimators::DeformableSkeleton;

// A file that cannot be opened gives an empty string rather than an error, so a wrong path shows
// only in what the caller then checks.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SkeletonTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, copied to
    // m_root only afterwards.
    char pattern[] = "/tmp/skeleton_text_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  // The text made into its file and loaded by the game's loader.
  bool MakeAndLoad(const std::string& text, DeformableSkeleton& skeleton, int maxPoints = 256) {
    SkeletonText::Skeleton parsed;
    std::string error;
    EXPECT_TRUE(SkeletonText::Parse(text, "test.skl.txt", parsed, error)) << error;
    const std::string path = m_root + "/made.skl";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(path, std::ios::binary) << SkeletonText::ToBytes(parsed);
    return skeleton.Load(path.c_str(), 0.0f, 0.0f, maxPoints);
  }
  std::string m_root;
};

TEST_F(SkeletonTextTest, TheTextFormBecomesAFileTheGameLoads) {
  DeformableSkeleton skeleton;
  ASSERT_TRUE(MakeAndLoad("# a bar\npoints:\n0 0 0 1 0.5\n  2 0.5 -1 3 0.25 # end\n\nlinks:\n0 1\n", skeleton));
  ASSERT_EQ(skeleton.Points.Count(), 2);
  EXPECT_FLOAT_EQ(skeleton.BasePoints[1].x, 2.0f);
  EXPECT_FLOAT_EQ(skeleton.BasePoints[1].z, -1.0f);
  EXPECT_FLOAT_EQ(skeleton.Masses[1], 3.0f);
  EXPECT_FLOAT_EQ(skeleton.MaxOffsets[1], 0.25f);
  ASSERT_EQ(skeleton.Springs.Count(), 1);
  // The text gives no length: it follows from the two points, (0, 0, 0) and (2, 0.5, -1), as
  // sqrt(5.25), about 2.29.
  EXPECT_FLOAT_EQ(skeleton.Springs[0].restLength, std::sqrt(4.0f + 0.25f + 1.0f));
}

TEST_F(SkeletonTextTest, BrokenTextsAreRefusedNamingTheLineAndField) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"0 0 0 1 1\n", "t.skl.txt:1: a value before"},
      {"points:\n0 0 0 1\n", "t.skl.txt:2: a point needs five numbers"},
      {"points:\n0 0 zero 1 1\n", "field \"z\" is not a finite number"},
      {"points:\n0 0 0 nan 1\n", "field \"mass\" is not a finite number"},
      {"points:\n0 0 0 1 -1\n", "field \"offset\" is negative"},
      {"points:\n0 0 0 1 1\nlinks:\n0\n", "t.skl.txt:4: a link needs two"},
      {"points:\n0 0 0 1 1\nlinks:\n0 -1\n", "field \"b\" is not a point index"},
      {"points:\n0 0 0 1 1\nlinks:\n0 1\n", "t.skl.txt:4: link field \"b\" names no point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SkeletonText::Skeleton parsed;
    std::string error;
    EXPECT_FALSE(SkeletonText::Parse(c.text, "t.skl.txt", parsed, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string many = "points:\n";
  for (int i = 0; i < 257; ++i) many += "0 0 0 1 1\n";
  SkeletonText::Skeleton parsed;
  std::string error;
  EXPECT_FALSE(SkeletonText::Parse(many, "t.skl.txt", parsed, error));
  EXPECT_NE(error.find("t.skl.txt:258: more than 256 points"), std::string::npos) << error;
}

TEST_F(SkeletonTextTest, TheSampleSkeletonsLoadForTheirOwners) {
  struct Case {
    const char* file;
    int points;
    int maxPoints;
  };
  // The bike's skeleton is replayed by interpolation: no more than 64 points.
  for (const Case& c : {Case{"Fence.skl.txt", 24, 256}, Case{"MX250.skl.txt", 30, 64}}) {
    SCOPED_TRACE(c.file);
    DeformableSkeleton skeleton;
    ASSERT_TRUE(MakeAndLoad(ReadFile(std::string(ZEPH_SKELETON_SAMPLES) + "/" + c.file), skeleton, c.maxPoints));
    EXPECT_EQ(skeleton.Points.Count(), c.points);
    EXPECT_GT(skeleton.Springs.Count(), c.points);
    for (const auto& spring : skeleton.Springs) EXPECT_GT(spring.restLength, 0.0f);
  }
}

}  // namespace

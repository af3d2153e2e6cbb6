// The scene file table: paths from a scene descriptor, resolved against its folder or the game
// folder.
#include <gtest/gtest.h>

#include <string>

#include "gamelibs/resources/SceneFileTable.h"
#include "gamelibs/tests/PoolTestSupport.h"

namespace {

using ResourceManagement::SceneFileTable;

// The table as if the descriptor "D:\Tracks\T1\track.scn" had been loaded.
class ScenePathTest : public ::testing::Test {
 public:
  // Copies the result into a string before the local buffer goes away. The size passed on may be
  // smaller than the buffer but must not exceed its 261 characters.
  std::string Resolve(const char* value, int size = 261) {
    char out[261];
    EXPECT_TRUE(m_table.ResolvePath(out, value, size)) << value;
    return out;
  }
  void SetUp() override {
    // A descriptor of another extension is refused; its folder is still the one values resolve in.
    EXPECT_FALSE(m_table.LoadFromScene("D:\\Tracks\\T1\\track.ini"));
  }
  SceneFileTable m_table;
};

class SceneFolderTest : public pooltest::PoolFolderTest {};

TEST_F(SceneFolderTest, LabelsGetTheirPathsAndFurtherKeysCanBeRead) {
  // Written with forward slashes and loaded with backslashes, so the path conversion is covered
  // too. The keys cover a subfolder, a parent folder, an empty value and a key without a label.
  Write("Tracks/T1/Track.SCN",
        "[SceneDatabase]\nAdjFile = Data\\x.adj\nEnvFile = ..\\Common\\y.env\nScnFile0 =\nSkyTexture = .\\sky.dds\n");
  SceneFileTable table;
  // Labels are registered before the load that fills them; SkyTexture has none and is read by key
  // further down.
  table.AddLabel("AdjFile", "adj");
  table.AddLabel("EnvFile", "env");
  table.AddLabel("ScnFile0", "bin");
  table.AddLabel("CamFile", "cam");
  ASSERT_TRUE(table.LoadFromScene("Tracks\\T1\\Track.SCN")) << "the extension in capitals";
  EXPECT_STREQ(table.GetPath("AdjFile"), "Tracks\\T1\\Data\\x.adj");
  // The parent step removes T1 from the descriptor's folder, Tracks\T1, before Common is added.
  EXPECT_STREQ(table.GetPath("EnvFile"), "Tracks\\Common\\y.env");
  EXPECT_STREQ(table.GetPath("ScnFile0"), "") << "an empty value";
  EXPECT_STREQ(table.GetPath("CamFile"), "") << "not named";
  EXPECT_STREQ(table.GetPath("Unknown"), "");
  // The marker text shows whether a failed lookup writes to the buffer.
  char out[261] = "untouched";
  ASSERT_TRUE(table.GetSceneDatabaseEntry("SkyTexture", out, sizeof(out)));
  EXPECT_STREQ(out, "Tracks\\T1\\sky.dds");
  std::strcpy(out, "untouched");
  EXPECT_FALSE(table.GetSceneDatabaseEntry("Nothing", out, sizeof(out)));
  EXPECT_STREQ(out, "untouched");

  EXPECT_FALSE(table.LoadFromScene("Tracks/missing.scn"));
  EXPECT_STREQ(table.GetPath("AdjFile"), "Tracks\\T1\\Data\\x.adj") << "a failed load changes nothing";
  // Also forgets the loaded scene: SkyTexture can no longer be read although its file is still on
  // disk.
  table.Clear();
  EXPECT_EQ(table.GetEntryCount(), 0);
  EXPECT_FALSE(table.GetSceneDatabaseEntry("SkyTexture", out, sizeof(out)));
}

TEST_F(ScenePathTest, RelativeAbsoluteAndGamePaths) {
  struct Case {
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"F:\\Data\\x.adj", "F:\\Data\\x.adj"},
      {"Data\\x.adj", "D:\\Tracks\\T1\\Data\\x.adj"},
      {"..\\Common\\y.xml", "D:\\Tracks\\Common\\y.xml"},
      {".\\z.env", "D:\\Tracks\\T1\\z.env"},
      {"[GamePath]\\Data\\a.xml", "Data\\a.xml"},
  };
  // No game path is set yet, so the game path tag and its backslash are simply dropped.
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.value), c.expected) << c.value;
  // With a game path set, the tag is replaced by it, and the tag matches in lower case too.
  m_table.SetGamePath("E:\\Game");
  EXPECT_EQ(Resolve("[gamepath]\\Data\\a.xml"), "E:\\Game\\Data\\a.xml");
  // Room for 11 characters and the terminator. The full path is longer, so it is cut inside T1 and
  // the call returns false.
  char small[12];
  EXPECT_FALSE(m_table.ResolvePath(small, "Data\\x.adj", sizeof(small)));
  EXPECT_EQ(std::string(small), "D:\\Tracks\\T") << "cut and terminated";
}

}  // namespace

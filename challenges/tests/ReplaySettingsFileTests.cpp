// The replay settings at start-up size the replay stream file on the cache drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "challenges/ReplaySettingsFile.h"
#include "kiv/files/PCFileSystem.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

namespace fs = std::filesystem;

// SetUp maps the cache drive to a folder below the test's own root, so StreamFile() names on the
// host what the loader writes through "cache:\\". The base SetUp runs first because m_root is used
// right after it.
class ReplaySettingsFileTest : public xmltest::XmlFolderTest {
 public:
  void SetUp() override {
    XmlFolderTest::SetUp();
    ASSERT_NE(KIV::g_pPCFileSystem, nullptr);
    m_cache = m_root + "/cache";
    fs::create_directories(m_cache);
    ASSERT_TRUE(KIV::g_pPCFileSystem->MapDrive("cache:\\", m_cache.c_str()));
  }
  void TearDown() override {
    // TearDown also runs after a fatal failure in SetUp, so the file system may still be null
    // here. The drive is unmapped before the base class tears its part down.
    if (KIV::g_pPCFileSystem != nullptr) KIV::g_pPCFileSystem->UnmapDrive("cache:\\");
    XmlFolderTest::TearDown();
  }
  std::string StreamFile() const { return m_cache + "/replay.bin"; }
  std::string m_cache;
};

TEST_F(ReplaySettingsFileTest, TheStreamFileTakesTheConfiguredSize) {
  struct Case {
    const char* size;      // the settings' StreamFileSize
    long long oldSize;     // a stream file of an earlier run, -1 for none
    long long expected;    // the file's size afterwards, -1 for none
  };
  const Case cases[] = {
      {"4096", -1, 4096},
      {"4096", 10000, 4096},  // a longer file is cut back
      {"4096", 100, 4096},
      {"0", 10, 10},          // left untouched
      {"0", -1, -1},
      {"-5", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " over " + std::to_string(c.oldSize));
    // Each case starts without a stream file. Otherwise the 10 bytes kept by the fourth case would
    // still be there for the fifth, which expects none.
    fs::remove(StreamFile());
    // The temporary stream closes at the end of the statement, so the old bytes are on disk before
    // the settings load.
    if (c.oldSize >= 0) std::ofstream(StreamFile(), std::ios::binary) << std::string(static_cast<size_t>(c.oldSize), 'r');
    ASSERT_TRUE(MakeImage("ReplaySettings.xml", std::string("<?xml version=\"1.0\"?>\n<ReplaySettings UseHDD=\"true\" "
                                                            "StreamFileSize=\"") +
                                                    c.size + "\"/>\n"));
    // A size of 0 or -5 still counts as a successful load; it just asks for no file.
    EXPECT_TRUE(LoadReplaySettings("ReplaySettings.xml"));
    if (c.expected < 0) {
      EXPECT_FALSE(fs::exists(StreamFile()));
      // file_size would throw on a missing file, so these cases stop here.
      continue;
    }
    ASSERT_TRUE(fs::exists(StreamFile()));
    EXPECT_EQ(static_cast<long long>(fs::file_size(StreamFile())), c.expected);
  }
}

TEST_F(ReplaySettingsFileTest, MissingSettingsOrCacheDriveLeaveNoFile) {
  EXPECT_FALSE(LoadReplaySettings("Missing.xml"));
  EXPECT_FALSE(fs::exists(StreamFile()));

  ASSERT_TRUE(MakeImage("ReplaySettings.xml", "<?xml version=\"1.0\"?>\n<ReplaySettings StreamFileSize=\"64\"/>\n"));
  ASSERT_TRUE(KIV::g_pPCFileSystem->UnmapDrive("cache:\\"));
  // The settings are readable this time, so the false comes from the stream file alone; once the
  // drive is mapped again, the same settings load.
  EXPECT_FALSE(LoadReplaySettings("ReplaySettings.xml")) << "the file cannot be opened";
  EXPECT_FALSE(fs::exists(StreamFile()));

  ASSERT_TRUE(KIV::g_pPCFileSystem->MapDrive("cache:\\", m_cache.c_str()));
  EXPECT_TRUE(LoadReplaySettings("ReplaySettings.xml"));
  const std::string bytes = ReadHost("cache/replay.bin");
  ASSERT_EQ(bytes.size(), 64u);
  // The file did not exist before, so all 64 bytes come from the load; the last one reads as zero.
  EXPECT_EQ(bytes.back(), '\0');
}

}  // namespace

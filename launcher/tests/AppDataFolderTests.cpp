/*
 * Checks which folder is picked for the user's settings when ZEPH_APPDATA, XDG_DATA_HOME and HOME
 * are set, empty or absent. The table sets the three through ScopedEnv for one row at a time, and
 * a last step leaves out all three.
 */
#include <gtest/gtest.h>

#include <string>

#include "LauncherTestSupport.h"
#include "os/AppDataFolder.h"

namespace {

using VestibuleTest::ScopedEnv;

TEST(AppDataFolderTest, EnvironmentDecidesInOrder) {
  struct Case {
    const char* zeph;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // Trailing slashes are dropped, an empty ZEPH_APPDATA counts as unset, and a relative XDG path
  // is passed over for HOME.
  const Case cases[] = {
      {"/tmp/appdata", "/xdg", "/home/u", "/tmp/appdata"},
      {"/tmp/appdata//", nullptr, "/home/u", "/tmp/appdata"},
      {"", "/xdg/", "/home/u", "/xdg/ZEPH"},
      {nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/ZEPH"},
      {nullptr, nullptr, "/home/u/", "/home/u/.local/share/ZEPH"},
  };
  for (const Case& c : cases) {
    ScopedEnv zeph("ZEPH_APPDATA", c.zeph);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    std::string folder;
    ASSERT_TRUE(os::GetApplicationDataFolder(folder));
    EXPECT_EQ(folder, c.expected);
  }
  // Without HOME the user's entry in the password database names the home folder.
  ScopedEnv zeph("ZEPH_APPDATA", nullptr);
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", nullptr);
  std::string folder;
  if (os::GetApplicationDataFolder(folder)) {
    EXPECT_NE(folder.find("/.local/share/ZEPH"), std::string::npos);
  }
}

}  // namespace

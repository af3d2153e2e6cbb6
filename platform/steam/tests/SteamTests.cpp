#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "steam/SteamApi.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own application-data folder (a subfolder that does not exist yet) and a shut
// down client.
class SteamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/steam_tests_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_appData = m_root + "/appdata";
    setenv("ZEPH_APPDATA", m_appData.c_str(), 1);
    unsetenv("ZEPH_STEAM");
    SteamAPI_Shutdown();
  }
  void TearDown() override {
    SteamAPI_Shutdown();
    unsetenv("ZEPH_APPDATA");
    unsetenv("ZEPH_STEAM");
    std::error_code error;
    fs::remove_all(m_root, error);
  }

  std::string StorePath() const { return m_appData + "/" + kSteamUserStatsFileName; }

  void WriteStore(const std::string& text) {
    fs::create_directories(m_appData);
    std::ofstream(StorePath(), std::ios::binary) << text;
  }
  std::string ReadStore() const {
    std::ifstream in(StorePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string m_root;
  std::string m_appData;
};

TEST_F(SteamTest, InterfacesExistOnlyWhileInitialised) {
  EXPECT_EQ(SteamUtils(), nullptr);
  EXPECT_EQ(SteamUser(), nullptr);
  EXPECT_EQ(SteamUserStats(), nullptr);
  ASSERT_TRUE(SteamAPI_Init());
  ASSERT_NE(SteamUtils(), nullptr);
  EXPECT_NE(SteamUser(), nullptr);
  EXPECT_NE(SteamUserStats(), nullptr);
  EXPECT_EQ(SteamUtils()->GetAppID(), kSteamStandInAppId);
  SteamAPI_Shutdown();
  EXPECT_EQ(SteamUtils(), nullptr);
  EXPECT_EQ(SteamUserStats(), nullptr);
}

TEST_F(SteamTest, InitFailsWithoutAClient) {
  setenv("ZEPH_STEAM", "off", 1);
  EXPECT_FALSE(SteamAPI_Init());
  EXPECT_EQ(SteamUtils(), nullptr);
  EXPECT_EQ(SteamUserStats(), nullptr);
}

TEST_F(SteamTest, OverlayPositionKeepsTheLastValidValue) {
  ASSERT_TRUE(SteamAPI_Init());
  ISteamUtils* utils = SteamUtils();
  EXPECT_EQ(utils->GetOverlayNotificationPosition(), kSteamPositionBottomRight);
  utils->SetOverlayNotificationPosition(kSteamPositionTopLeft);
  EXPECT_EQ(utils->GetOverlayNotificationPosition(), kSteamPositionTopLeft);
  utils->SetOverlayNotificationPosition(4);
  utils->SetOverlayNotificationPosition(-1);
  EXPECT_EQ(utils->GetOverlayNotificationPosition(), kSteamPositionTopLeft);
  utils->SetOverlayNotificationPosition(3);
  EXPECT_EQ(utils->GetOverlayNotificationPosition(), kSteamPositionBottomRight);
}

TEST_F(SteamTest, StoredAchievementsSurviveARestartAndUnstoredOnesDoNot) {
  ASSERT_TRUE(SteamAPI_Init());
  ISteamUserStats* stats = SteamUserStats();
  ASSERT_TRUE(stats->RequestCurrentStats());  // no store yet: empty
  bool achieved = true;
  ASSERT_TRUE(stats->GetAchievement("ZL_ACHIEVEMENT_03", &achieved));
  EXPECT_FALSE(achieved);
  ASSERT_TRUE(stats->SetAchievement("ZL_ACHIEVEMENT_03"));
  ASSERT_TRUE(stats->SetAchievement("ZL_ACHIEVEMENT_12"));
  // A second request in the same session keeps what was set.
  ASSERT_TRUE(stats->RequestCurrentStats());
  ASSERT_TRUE(stats->StoreStats());  // also creates the folder
  ASSERT_TRUE(stats->SetAchievement("ZL_ACHIEVEMENT_20"));  // never stored
  EXPECT_FALSE(fs::exists(StorePath() + ".tmp"));
  EXPECT_EQ(ReadStore(), "ZEPH user stats 1\nachievement ZL_ACHIEVEMENT_03\nachievement ZL_ACHIEVEMENT_12\n");

  SteamAPI_Shutdown();
  ASSERT_TRUE(SteamAPI_Init());
  stats = SteamUserStats();
  ASSERT_TRUE(stats->RequestCurrentStats());
  for (const char* name : {"ZL_ACHIEVEMENT_03", "ZL_ACHIEVEMENT_12"}) {
    achieved = false;
    ASSERT_TRUE(stats->GetAchievement(name, &achieved));
    EXPECT_TRUE(achieved) << name;
  }
  ASSERT_TRUE(stats->GetAchievement("ZL_ACHIEVEMENT_20", &achieved));
  EXPECT_FALSE(achieved);

  // Setting one without asking for the stats first still keeps the stored ones.
  SteamAPI_Shutdown();
  ASSERT_TRUE(SteamAPI_Init());
  ASSERT_TRUE(SteamUserStats()->SetAchievement("ZL_ACHIEVEMENT_01"));
  ASSERT_TRUE(SteamUserStats()->StoreStats());
  EXPECT_EQ(ReadStore(),
            "ZEPH user stats 1\nachievement ZL_ACHIEVEMENT_01\nachievement ZL_ACHIEVEMENT_03\n"
            "achievement ZL_ACHIEVEMENT_12\n");
}

TEST_F(SteamTest, MalformedNamesAreRefused) {
  ASSERT_TRUE(SteamAPI_Init());
  ISteamUserStats* stats = SteamUserStats();
  const std::string tooLong(ISteamUserStats::kMaxNameLength + 1, 'A');
  const std::string longest(ISteamUserStats::kMaxNameLength, 'A');
  for (const char* name : {static_cast<const char*>(nullptr), "", "two words", "a/b", "line\nbreak", tooLong.c_str()}) {
    SCOPED_TRACE(name != nullptr ? name : "(null)");
    EXPECT_FALSE(stats->SetAchievement(name));
    bool achieved = false;
    EXPECT_FALSE(stats->GetAchievement(name, &achieved));
  }
  EXPECT_TRUE(stats->SetAchievement(longest.c_str()));
  EXPECT_FALSE(stats->GetAchievement(longest.c_str(), nullptr));
}

TEST_F(SteamTest, UnreadableStoreIsNeverWrittenOver) {
  const std::string cases[] = {
      "",                                                     // empty
      "something else\nachievement A\n",                      // not our header
      "ZEPH user stats 1\nachievement A\nachievement B C\n",  // a malformed name
      "ZEPH user stats 1\nstat wins 3\n",                     // an unknown line
      "ZEPH user stats 1\n" + std::string(2u << 20, 'x'),     // far too large
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    SteamAPI_Shutdown();
    WriteStore(text);
    ASSERT_TRUE(SteamAPI_Init());
    ISteamUserStats* stats = SteamUserStats();
    EXPECT_FALSE(stats->RequestCurrentStats());
    EXPECT_FALSE(stats->SetAchievement("ZL_ACHIEVEMENT_03"));
    EXPECT_FALSE(stats->StoreStats());
    EXPECT_EQ(ReadStore(), text);
  }
  // Windows line ends and blank lines are read.
  SteamAPI_Shutdown();
  WriteStore("ZEPH user stats 1\r\n\r\nachievement ZL_ACHIEVEMENT_05\r\n");
  ASSERT_TRUE(SteamAPI_Init());
  bool achieved = false;
  ASSERT_TRUE(SteamUserStats()->GetAchievement("ZL_ACHIEVEMENT_05", &achieved));
  EXPECT_TRUE(achieved);
}

struct SteamTestListener {
  void OnStats(UserStatsReceived_t* result) { received = result->m_gameId; }
  uint64_t received = 0;
};

TEST_F(SteamTest, CallbacksAreKeptUntilUnregistered) {
  SteamTestListener listener;
  CCallback<SteamTestListener, UserStatsReceived_t> received(&listener, &SteamTestListener::OnStats);
  {
    CCallback<SteamTestListener, UserStatsReceived_t> stored(&listener, &SteamTestListener::OnStats);
    SteamAPI_RegisterCallback(&received, UserStatsReceived_t::kCallbackId);
    SteamAPI_RegisterCallback(&stored, UserStatsStored_t::kCallbackId);
    SteamAPI_RegisterCallback(&stored, UserStatsStored_t::kCallbackId);  // once only
    EXPECT_TRUE(received.IsRegistered());
    EXPECT_EQ(received.GetCallbackId(), 1101);
    EXPECT_EQ(SteamAPI_GetRegisteredCallbackCount(1101), 1);
    EXPECT_EQ(SteamAPI_GetRegisteredCallbackCount(1102), 1);
  }
  // A destroyed callback object is no longer registered.
  EXPECT_EQ(SteamAPI_GetRegisteredCallbackCount(1102), 0);
  SteamAPI_UnregisterCallback(&received);
  EXPECT_FALSE(received.IsRegistered());
  EXPECT_EQ(SteamAPI_GetRegisteredCallbackCount(1101), 0);

  UserStatsReceived_t result{kSteamStandInAppId, 1};
  received.Run(&result);  // bound to the member function
  EXPECT_EQ(listener.received, kSteamStandInAppId);
}

}  // namespace

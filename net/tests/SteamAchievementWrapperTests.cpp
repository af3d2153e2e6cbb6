// The achievements service over the Steam client stand-in: the global instance's life, the
// callbacks it registers, and the names under which achievements reach the user statistics.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "net/SteamAchievementWrapper.h"

namespace {

namespace fs = std::filesystem;

int AchievementCallbackCount(int id) { return SteamAPI_GetRegisteredCallbackCount(id); }

// A fresh application-data folder and a running client; no service before and after each test.
class SteamAchievementWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/achievement_tests_XXXXXX";
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array, and
    // m_root may copy it only after the call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    setenv("ZEPH_APPDATA", m_root.c_str(), 1);
    unsetenv("ZEPH_STEAM");
    SteamAPI_Shutdown();
    // Create keeps an instance that already exists, so one left over from an earlier test would
    // silently be reused by the next.
    ASSERT_EQ(STEAM_AchievementWrapper::GetInstance(), nullptr);
  }
  void TearDown() override {
    // Destroy takes away the service that Create made but leaves an installed one in place, hence
    // the SetInstance(nullptr) after it. Both run before the client stops.
    STEAM_AchievementWrapper::Destroy();
    STEAM_AchievementWrapper::SetInstance(nullptr);
    SteamAPI_Shutdown();
    unsetenv("ZEPH_APPDATA");
    unsetenv("ZEPH_STEAM");
    // The error_code overload reports a failed removal here instead of throwing out of TearDown.
    std::error_code error;
    fs::remove_all(m_root, error);
  }

  // A missing file yields an empty string, so a comparison with the expected text fails in the
  // ordinary way.
  std::string ReadStore() const {
    std::ifstream in(m_root + "/" + kSteamUserStatsFileName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string m_root;
};

TEST_F(SteamAchievementWrapperTest, CreateRegistersTheThreeCallbacksOnceAndDestroyRemovesThem) {
  ASSERT_TRUE(SteamAPI_Init());
  IAchievementWrapper* wrapper = STEAM_AchievementWrapper::Create();
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(STEAM_AchievementWrapper::GetInstance(), wrapper);
  // GetAppId is reached through the concrete type. The unchecked cast holds because no instance
  // existed before Create, so this object is the one it made.
  EXPECT_EQ(static_cast<STEAM_AchievementWrapper*>(wrapper)->GetAppId(), kSteamStandInAppId);
  EXPECT_EQ(wrapper->GetState(), IAchievementWrapper::kStateReady);

  // A second Create keeps the service (the director's Init may run again).
  EXPECT_EQ(STEAM_AchievementWrapper::Create(), wrapper);
  // A count of 1 after two Create calls shows that the second did not register again.
  for (int id : {UserStatsReceived_t::kCallbackId, UserStatsStored_t::kCallbackId,
                 UserAchievementStored_t::kCallbackId}) {
    EXPECT_EQ(AchievementCallbackCount(id), 1) << id;
  }

  STEAM_AchievementWrapper::Destroy();
  EXPECT_EQ(STEAM_AchievementWrapper::GetInstance(), nullptr);
  for (int id : {1101, 1102, 1103}) EXPECT_EQ(AchievementCallbackCount(id), 0) << id;
  STEAM_AchievementWrapper::Destroy();  // nothing left to destroy
}

TEST_F(SteamAchievementWrapperTest, AchievementNumbersBecomeTwoDigitNames) {
  ASSERT_TRUE(SteamAPI_Init());
  IAchievementWrapper* wrapper = STEAM_AchievementWrapper::Create();
  ASSERT_NE(wrapper, nullptr);
  ISteamUserStats* stats = SteamUserStats();

  // notName is the spelling that wrong padding or cutting would give; it has to stay locked.
  struct Case {
    int number;
    const char* name;
    const char* notName;
  };
  // Two digits are a minimum width: 3 is padded to 03, while 105 keeps all three digits. The rows
  // share one client, so no notName may equal a name unlocked earlier: a row for 10 placed before
  // 105 would make the last check fail.
  const Case cases[] = {
      {3, "ZL_ACHIEVEMENT_03", "ZL_ACHIEVEMENT_3"},
      {0, "ZL_ACHIEVEMENT_00", "ZL_ACHIEVEMENT_0"},
      {12, "ZL_ACHIEVEMENT_12", "ZL_ACHIEVEMENT_012"},
      {105, "ZL_ACHIEVEMENT_105", "ZL_ACHIEVEMENT_10"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(wrapper->UnlockAchievement(c.number)) << c.number;
    bool achieved = false;
    ASSERT_TRUE(stats->GetAchievement(c.name, &achieved));
    EXPECT_TRUE(achieved) << c.name;
    // achieved is still true from the check above, so this passes only if the call succeeds for a
    // locked name and writes false.
    ASSERT_TRUE(stats->GetAchievement(c.notName, &achieved));
    EXPECT_FALSE(achieved) << c.notName;
  }
  // A number that makes no valid name is refused by the client.
  EXPECT_FALSE(wrapper->UnlockAchievement(-1));
}

TEST_F(SteamAchievementWrapperTest, StoredAchievementsReachTheUsersStore) {
  ASSERT_TRUE(SteamAPI_Init());
  IAchievementWrapper* wrapper = STEAM_AchievementWrapper::Create();
  ASSERT_NE(wrapper, nullptr);
  ASSERT_TRUE(wrapper->UnlockAchievement(7));
  EXPECT_TRUE(wrapper->StoreStats());
  // The whole file is compared, so an extra entry or a missing final newline fails too.
  EXPECT_EQ(ReadStore(), "ZEPH user stats 1\nachievement ZL_ACHIEVEMENT_07\n");
}

TEST_F(SteamAchievementWrapperTest, WithoutAClientNothingIsGrantedAndNothingBreaks) {
  // This has to come before SteamAPI_Init, whose refusal the next line requires.
  setenv("ZEPH_STEAM", "off", 1);
  ASSERT_FALSE(SteamAPI_Init());
  IAchievementWrapper* wrapper = STEAM_AchievementWrapper::Create();
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(static_cast<STEAM_AchievementWrapper*>(wrapper)->GetAppId(), 0u);
  EXPECT_FALSE(wrapper->UnlockAchievement(3));
  EXPECT_FALSE(wrapper->StoreStats());
  // The state is ready even with no client, so callers can't use it to tell whether unlocking will
  // work; the return values tell them.
  EXPECT_EQ(wrapper->GetState(), IAchievementWrapper::kStateReady);
  EXPECT_FALSE(fs::exists(m_root + "/" + kSteamUserStatsFileName));
}

class AchievementWrapperStub : public IAchievementWrapper {
 public:
  bool UnlockAchievement(int) override { return true; }
  bool StoreStats() override { return true; }
};

TEST_F(SteamAchievementWrapperTest, AnInstalledInstanceIsNeverDestroyedHere) {
  ASSERT_TRUE(SteamAPI_Init());
  IAchievementWrapper* created = STEAM_AchievementWrapper::Create();
  AchievementWrapperStub stub;
  // SetInstance swaps the pointer and hands back the previous instance.
  EXPECT_EQ(STEAM_AchievementWrapper::SetInstance(&stub), created);
  EXPECT_EQ(STEAM_AchievementWrapper::GetInstance(), &stub);
  // Create keeps the installed one; Destroy frees the created one only (a stack object here).
  EXPECT_EQ(STEAM_AchievementWrapper::Create(), &stub);
  STEAM_AchievementWrapper::Destroy();
  EXPECT_EQ(STEAM_AchievementWrapper::GetInstance(), &stub);
  // The callbacks are gone although the created service was no longer the current instance, so
  // Destroy doesn't find it through GetInstance.
  EXPECT_EQ(AchievementCallbackCount(1101), 0);
  // The stub dies at the end of this body, before TearDown runs, so the global pointer must let go
  // of it here.
  EXPECT_EQ(STEAM_AchievementWrapper::SetInstance(nullptr), &stub);
}

}  // namespace

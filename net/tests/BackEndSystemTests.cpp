// The back-end system object, the peer port setting, the shared network lock and the stopwatch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "net/CRN_System.h"
#include "net/NetMemoryPool.h"
#include "net/NetworkLock.h"
#include "online/Stopwatch.h"
#include "raknet/RakPeerInterface.h"
#include "raknet/TCPInterface.h"

namespace {

// Runs in a temporary folder holding "Data/BackEnd.ini" with the given text (none for null).
class PeerPortTest : public ::testing::Test {
 protected:
  // The loaders find "Data/BackEnd.ini" relative to the working directory, so the test moves the
  // whole process into its own folder. The process id in the name keeps test programs running side
  // by side apart.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    // Saved before the move, as TearDown needs it to go back.
    m_old = std::filesystem::current_path();
    m_dir = std::filesystem::temp_directory_path() / ("zeph_peerport_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "Data");
    std::filesystem::current_path(m_dir);
  }
  void TearDown() override {
    // Leaves the folder before deleting it: some platforms refuse to remove the working directory,
    // and later tests need a valid one.
    std::filesystem::current_path(m_old);
    std::filesystem::remove_all(m_dir);
  }
  void Write(const char* text) {
    // The stream is a temporary, so the file is flushed and closed before the loader reads it, and
    // opening it again replaces the previous case's text.
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << text;
  }
  std::filesystem::path m_old;
  std::filesystem::path m_dir;
};

// Only a whole number in the port range under [BACKEND] counts: 40123 is taken, while 0, 70000,
// "12ab" and a port under another section give the default.
TEST_F(PeerPortTest, ReadsThePortOrFallsBackTo61111) {
  // Has to come before the first Write, while the folder holds no file.
  EXPECT_EQ(RakNet::CRN_System::LoadPeerPort(), 61111) << "no file";
  struct Case {
    const char* text;
    int port;
  };
  const Case cases[] = {
      {"[BACKEND]\nPEER_PORT = 40123\n", 40123}, {"[BACKEND]\nREQUEST_SIGNING_KEY = 0123456789ABCDEF\n", 61111},
      {"[BACKEND]\nPEER_PORT = 0\n", 61111},     {"[BACKEND]\nPEER_PORT = 70000\n", 61111},
      {"[BACKEND]\nPEER_PORT = 12ab\n", 61111},  {"[OTHER]\nPEER_PORT = 40123\n", 61111},
  };
  for (const Case& c : cases) {
    Write(c.text);
    EXPECT_EQ(RakNet::CRN_System::LoadPeerPort(), c.port) << c.text;
  }
}

TEST_F(PeerPortTest, ServiceHostsAreSettingsAndOnlyHostNames) {
  // Starts non-empty to show that a failed load clears the buffer.
  char host[64] = "x";
  EXPECT_FALSE(RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kStatistics, host, sizeof host));
  EXPECT_STREQ(host, "") << "no file";
  struct Case {
    const char* text;
    const char* stats;  // null: no host
    const char* matchMaking;
  };
  // A port is optional, but when a colon is there it needs a name before it and a number from 1 to
  // 65535 after it.
  const Case cases[] = {
      {"[BACKEND]\nSTATS_HOST = stats.example.net\nMATCHMAKING_HOST = 10.0.0.7:8080\n", "stats.example.net",
       "10.0.0.7:8080"},
      {"[BACKEND]\nSTATS_HOST =\nMATCHMAKING_HOST =\n", nullptr, nullptr},
      {"[BACKEND]\nREQUEST_SIGNING_KEY = 0123456789ABCDEF\n", nullptr, nullptr},
      // A text that would forge a request line or a header, or a port that is not one.
      {"[BACKEND]\nSTATS_HOST = a.net/evil\nMATCHMAKING_HOST = a b\n", nullptr, nullptr},
      {"[BACKEND]\nSTATS_HOST = a.net:0\nMATCHMAKING_HOST = a.net:65536\n", nullptr, nullptr},
      {"[BACKEND]\nSTATS_HOST = a.net:\nMATCHMAKING_HOST = :80\n", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Write(c.text);
    const bool stats =
        RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kStatistics, host, sizeof host);
    EXPECT_EQ(stats, c.stats != nullptr) << c.text;
    EXPECT_STREQ(host, c.stats != nullptr ? c.stats : "") << c.text;
    // Reuses the buffer the statistics host was loaded into, so a refused name must also wipe that
    // earlier text.
    const bool mm =
        RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kMatchMaking, host, sizeof host);
    EXPECT_EQ(mm, c.matchMaking != nullptr) << c.text;
    EXPECT_STREQ(host, c.matchMaking != nullptr ? c.matchMaking : "") << c.text;
  }
}

// The instance is global to the process: the test needs none at its start and destroys its own at
// the end, or later tests would find it.
TEST(BackEndSystem, IsMadeOnceAndOwnsAnIdlePeer) {
  ASSERT_EQ(RakNet::CRN_System::GetInstance(), nullptr);
  ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "D0C62A1F74B3E8A0"));
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  ASSERT_NE(system, nullptr);
  // A second Create is refused and leaves the first object and its game id in place.
  EXPECT_FALSE(RakNet::CRN_System::Create("Other", "0000000000000000"));
  EXPECT_EQ(RakNet::CRN_System::GetInstance(), system);
  EXPECT_STREQ(system->GetGameId(), "Trelmo");
  EXPECT_STREQ(system->GetSigningKey(), "D0C62A1F74B3E8A0");
  ASSERT_NE(system->GetRakPeer(), nullptr);
  EXPECT_FALSE(system->GetRakPeer()->IsActive()) << "the session object starts it";
  ASSERT_NE(system->GetTCPInterface(), nullptr);
  EXPECT_FALSE(system->GetTCPInterface()->IsStarted()) << "the session object starts it";
  EXPECT_NE(system->GetHTTPConnection(), nullptr);
  RakNet::CRN_System::Destroy();
  EXPECT_EQ(RakNet::CRN_System::GetInstance(), nullptr);
}

// The lock is usable exactly while the memory pool exists, as InitMemoryPool and DestroyMemoryPool
// set it up and take it down.
TEST(SharedNetworkLock, LivesFromTheNetworkSetUpToItsShutDown) {
  // Drops a pool that an earlier test may have left, so the lock starts uninitialised.
  NET::DestroyMemoryPool();
  EXPECT_FALSE(NET::NetworkLock().IsInitialised());
  NET::NetworkLock().Enter();  // nothing to guard yet: no effect
  NET::NetworkLock().Leave();
  ASSERT_TRUE(NET::InitMemoryPool(1 << 20));
  EXPECT_TRUE(NET::NetworkLock().IsInitialised());
  NET::NetworkLock().Enter();
  // The same thread enters twice, so it must leave twice.
  NET::NetworkLock().Enter();  // recursive
  NET::NetworkLock().Leave();
  NET::NetworkLock().Leave();
  NET::DestroyMemoryPool();
  EXPECT_FALSE(NET::NetworkLock().IsInitialised());
}

// The manual clock is shared by all stopwatches, so it has to be switched off again before real
// time is measured.
TEST(Stopwatch, ManualClockDrivesEveryStopwatch) {
  Stopwatch::UseManualClock(true);
  Stopwatch watch;
  watch.Start();
  EXPECT_EQ(watch.ElapsedMicroseconds(), 0u);
  // One microsecond over ten seconds shows that milliseconds are truncated: 10,000,001 becomes
  // 10,000.
  Stopwatch::AdvanceManualClock(10'000'001);
  EXPECT_EQ(Stopwatch::ElapsedMicroseconds(watch), 10'000'001u);
  EXPECT_EQ(watch.ElapsedMilliseconds(), 10'000u);
  Stopwatch::UseManualClock(false);
  Stopwatch real;
  real.Start();
  // A loose bound, since real time passes between the two calls.
  EXPECT_LT(real.ElapsedMicroseconds(), 5'000'000u);
  // The record's own frequency is used: a counter at 1 kHz makes 1000 ticks one second.
  Stopwatch slow;
  slow.m_frequency = 1000;
  slow.m_start = Stopwatch::Counter() - 1000;
  // At least, not equal: the counter may move on between setting m_start and reading it.
  EXPECT_GE(slow.ElapsedMicroseconds(), 1'000'000u);
}

}  // namespace

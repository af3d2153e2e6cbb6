// The headless video players: a video file gives its length in frames; a playing video moves on one
// frame per engine frame and stops at its end unless it loops; a file without a length header lasts the
// default length, and a damaged header is refused.
#include <gtest/gtest.h>

#include "TempFolderTest.h"
#include "kiv/files/FileSystem.h"
#include "kiv/files/PCFileSystem.h"
#include "kiv/video/VideoManager.h"

namespace {

// Runs each test in a temporary folder with the default file system mounted, and steps the shared
// video manager by hand, so a test decides exactly how many frames pass.
class VideoTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    EnterTempFolder("/tmp/kiv_video_XXXXXX");
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
  }
  void TearDown() override {
    // Null when no player was made or the test released it itself; otherwise the player goes
    // before its folder does.
    if (m_player != nullptr) m_player->Release();
    LeaveTempFolder();
  }
  // Call it once per test: a second call overwrites the pointer, and TearDown would release only
  // the later player.
  KIV::IVideoPlayer* Make() {
    m_player = KIV::CVideoManager::Create(0xF4E1974A);
    return m_player;
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) KIV::CVideoManager::Instance().AdvanceFrame();
  }
  KIV::IVideoPlayer* m_player = nullptr;
};

TEST_F(VideoTest, AVideoPlaysItsFramesThenStopsAndALoopingOneGoesOn) {
  Write("movies/Short.WMV", "frames 3\nthree frames\n");
  KIV::IVideoPlayer* player = Make();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Open("movies\\Short.WMV", true, false, nullptr));
  EXPECT_EQ(player->GetLengthFrames(), 3u);
  EXPECT_EQ(player->GetState(), KIV::IVideoPlayer::kStateStopped) << "opened, not yet played";
  player->Play();
  // Two of three frames leave it playing; the third ends it, with the position at the length, 3,
  // and not at the last index, 2.
  Frames(2);
  EXPECT_EQ(player->GetState(), KIV::IVideoPlayer::kStatePlaying);
  Frames(1);
  EXPECT_EQ(player->GetState(), KIV::IVideoPlayer::kStateStopped);
  EXPECT_EQ(player->GetPosition(), 3u);

  ASSERT_TRUE(player->Open("movies/short.wmv", false, true, nullptr)) << "any case, either separator";
  player->Play();
  // Ten frames through a three-frame loop wrap three times: 10 - 3 * 3 leaves position 1.
  Frames(10);
  EXPECT_EQ(player->GetState(), KIV::IVideoPlayer::kStatePlaying) << "a loop never ends by itself";
  EXPECT_EQ(player->GetPosition(), 1u);
  player->Pause();
  Frames(5);
  EXPECT_EQ(player->GetPosition(), 1u) << "a paused video keeps its frame";
}

TEST_F(VideoTest, DamagedLengthHeadersAndEmptyFilesAreRefusedAndNothingPlays) {
  struct Case {
    const char* content;
  };
  // No number, zero, a negative, trailing letters, an empty file and a number too large for 64
  // bits.
  const Case cases[] = {{"frames\n"}, {"frames 0\n"}, {"frames -4\n"}, {"frames 12x\n"}, {""},
                        {"frames 99999999999999999999\n"}};
  KIV::IVideoPlayer* player = Make();
  ASSERT_NE(player, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Write("movies/Bad.WMV", c.content);
    EXPECT_FALSE(player->Open("movies\\Bad.WMV", true, false, nullptr));
    // Play after a refused Open must not start anything, and the same player goes on to the next
    // case.
    player->Play();
    EXPECT_EQ(player->GetState(), KIV::IVideoPlayer::kStateStopped);
  }
  EXPECT_FALSE(player->Open("movies\\Missing.WMV", true, false, nullptr));
}

// An encoded video (or any file without the length header) plays for the default length.
TEST_F(VideoTest, AFileWithoutLengthHeaderLastsTheDefaultLength) {
  struct Case {
    const char* name;
    std::string content;
    KIV::uint32 frames;
  };
  // The explicit lengths 8 and 11 keep the zero bytes, at which a plain literal would end the
  // string.
  const Case cases[] = {
      {"binary", std::string("\x30\x26\xB2\x75\0\0\1\2", 8), KIV::IVideoPlayer::kDefaultLengthFrames},
      {"other words", "movie 12\n", KIV::IVideoPlayer::kDefaultLengthFrames},
      {"header then binary", std::string("frames 4\0\1\2", 11), 4},
  };
  KIV::IVideoPlayer* player = Make();
  ASSERT_NE(player, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("movies/Any.WMV", c.content);
    ASSERT_TRUE(player->Open("movies\\Any.WMV", true, false, nullptr));
    EXPECT_EQ(player->GetLengthFrames(), c.frames);
    player->Play();
    // Stops one frame short to pin the length from both sides: with 4 frames it still plays after
    // 3 and has stopped after 4.
    Frames(static_cast<int>(c.frames) - 1);
    EXPECT_EQ(player->GetState(), KIV::IVideoPlayer::kStatePlaying);
    Frames(1);
    EXPECT_EQ(player->GetState(), KIV::IVideoPlayer::kStateStopped);
  }
}

TEST_F(VideoTest, TheManagerKnowsItsLivePlayersAndWhatWasPlayed) {
  KIV::CVideoManager& manager = KIV::CVideoManager::Instance();
  // The manager is shared by the whole process, so the counts are compared with their values at
  // the start and not with fixed numbers.
  const int before = manager.GetPlayerCount();
  const KIV::uint32 played = manager.GetPlayedCount();
  Write("movies/Intro.WMV", "frames 2");
  KIV::IVideoPlayer* player = Make();
  EXPECT_EQ(manager.GetPlayerCount(), before + 1);
  ASSERT_TRUE(player->Open("movies\\Intro.WMV", true, false, nullptr));
  const float rectangle[4] = {0.0f, 0.125f, 1.0f, 0.875f};
  player->SetTargetTexture(nullptr, rectangle, 7);
  player->SetVolume(2.0f);
  player->Play();
  EXPECT_EQ(manager.GetPlayedCount(), played + 1);
  EXPECT_EQ(manager.GetLastOpenedPath(), "movies\\Intro.WMV");
  EXPECT_FLOAT_EQ(player->GetVolume(), 1.0f) << "clamped";
  float kept[4];
  player->GetRectangle(kept);
  EXPECT_FLOAT_EQ(kept[1], 0.125f);
  player->Release();
  // Without this, TearDown would release the player a second time.
  m_player = nullptr;
  EXPECT_EQ(manager.GetPlayerCount(), before);
}

}  // namespace

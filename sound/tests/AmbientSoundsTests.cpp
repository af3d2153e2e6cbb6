/*
 * Runs an ambience manager against an album of three songs and checks which song it loops, on
 * which channel, and how it follows its active flag. The fixture writes the album script and the
 * bank before a manager exists, because the constructor argument picks the song from them. Changes
 * to the public flag take effect at the next Update, which starts or stops the player itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sound/game/ZL_AmbientSoundsManager.h"
#include "sound/library/ZL_SoundStream.h"
#include "sound/library/ZL_StreamPlayer.h"
#include "sound/tests/SoundTestSupport.h"

namespace {

class AmbientSoundsTest : public soundtest::SoundLibTest {
 protected:
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    std::filesystem::create_directories("music");
    std::ofstream("music/ambience.alb") << "TXT1\nszSongs 3\nEndStruct\nszFile Dry.wav\nEndStruct\n"
                                           "szFile Wet.wav\nEndStruct\nszFile Wind.wav\nEndStruct\n";
    WriteBank("music/ambience.xwb", {"Dry", "Wet", "Wind"});
  }
};

TEST_F(AmbientSoundsTest, TheChosenSongLoopsWhileActiveAndStopsAtOnce) {
  CZL_AmbientSoundsManager ambience(1);
  CZL_StreamPlayer* player = ambience.GetPlayer();
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->GetSongCount(), 3);
  ambience.SetChannel(CObjectId("SoundFX"));
  ambience.Update(16);
  ASSERT_TRUE(player->IsPlaying());
  EXPECT_EQ(player->GetPlayStyle(), 4);
  EXPECT_EQ(player->GetCurrentSong(), 1);
  EXPECT_TRUE(player->GetStream()->GetVoice()->IsLooping());
  EXPECT_EQ(player->GetStream()->GetVoice()->GetDSPLineID(), CObjectId("SoundFX").ToUInt64());
  ambience.m_bActive = false;
  ambience.Update(16);
  EXPECT_FALSE(player->IsPlaying()) << "stopped within the same call";
  EXPECT_FALSE(ambience.m_bPlaying);
  ambience.m_bActive = true;
  ambience.Update(16);
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(AmbientSoundsTest, SongsOutsideTheAlbumPlayNothing) {
  CZL_AmbientSoundsManager beyond(3);
  EXPECT_EQ(beyond.GetSongIndex(), -1);
  EXPECT_FALSE(beyond.m_bActive);
  beyond.Update(16);
  EXPECT_FALSE(beyond.GetPlayer()->IsPlaying());

  // Index 3 is past songs 0 to 2 and clears the active flag; -1 leaves it set and still plays
  // nothing. Update puts play style 4 back even then.
  CZL_AmbientSoundsManager none(-1);
  EXPECT_TRUE(none.m_bActive);
  none.GetPlayer()->SetPlayStyle(0);
  none.Update(16);
  EXPECT_EQ(none.GetPlayer()->GetPlayStyle(), 4);
  EXPECT_FALSE(none.GetPlayer()->IsPlaying());
  EXPECT_FALSE(none.m_bPlaying);
}

}  // namespace

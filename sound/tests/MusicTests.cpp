/*
 * Runs albums, stream players and the jukebox against an engine by stepping time by hand, so
 * songs, pauses and fades pass without real waiting. Tests write album scripts, and often a wave
 * bank, into the Music folder, let the manager create players from them, and advance frames while
 * watching the voice, volume and current song. MusicTest supplies the files, the frame step and a
 * fixed random seed; JukeBoxTest adds preset files on top and drives SelectMusic once per frame.
 * In each frame the library is updated before the device.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_Album.h"
#include "sound/library/ZL_JukeBox.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_SoundStream.h"
#include "sound/library/ZL_StreamPlayer.h"
#include "sound/tests/SoundTestSupport.h"

namespace {

// Music gives no volume and so plays at 1, which lets the tests compare stream volumes directly
// with player gains. MenuMusic has 0.5, so the channel's share of the volume can be seen.
const char* const kMusicSettings =
    "<AudioManagerSettings>"
    "<Channels><ChannelId>Music</ChannelId></Channels>"
    "<Channels><ChannelId>MenuMusic</ChannelId><Volume>0.5</Volume></Channels>"
    "</AudioManagerSettings>";

const CObjectId kMusicChannel("Music"), kMenuMusicChannel("MenuMusic");

// Stands in for the seed clock, so that random play styles draw the same numbers on each run.
long long ZeroClock() { return 0; }

class MusicTest : public soundtest::SoundLibTest {
 protected:
  const char* Settings() const override { return kMusicSettings; }
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    // The base SetUp has to run first, because the device belongs to the engine it prepares.
    device = engine.GetAudioDevice();
    std::filesystem::create_directories("Music");
    SetSoundSeedClock(&ZeroClock);
  }
  void TearDown() override {
    // Puts back the default clock before the base class takes the rest down.
    SetSoundSeedClock(nullptr);
    soundtest::SoundLibTest::TearDown();
  }
  void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  // An album of count songs "Song<i>.wav" (with extra lines per song), optionally in a bank of
  // songs of ms milliseconds.
  void WriteAlbum(const std::string& name, int count, bool bank, KIV::uint32 ms = 1000) {
    // The first struct describes the album and carries the song count; one struct per song
    // follows. Without fGain or szFileAlt lines, gains keep their default and no song has an
    // alternate.
    std::string text = "TXT1\nszSongs " + std::to_string(count) + "\nEndStruct\n";
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      text += "szFile Song" + std::to_string(i) + ".wav\nEndStruct\n";
      names.push_back("Song" + std::to_string(i));
    }
    Write("Music/" + name + ".alb", text);
    // Lengths are passed at 8 units per millisecond, so the default 1000 ms gives 8000. The bank
    // shares the album's base name, which is how the player finds it.
    if (bank) WriteBank("Music/" + name + ".xwb", names, ms * 8);
  }
  // A null album gives a player without songs. The manager keeps the player in a slot, so tests do
  // not delete it.
  CZL_StreamPlayer* Player(const char* album) {
    CZL_StreamPlayer* player = manager->CreateStreamPlayers(album);
    EXPECT_NE(player, nullptr);
    if (player != nullptr) player->m_channelId = kMusicChannel;
    return player;
  }
  // One frame: the library's update, then the engine's.
  void Step(int ms) {
    // The order matters: changes the library makes to a voice in this frame are in place when the
    // device moves time on.
    manager->Update(ms);
    device->AdvanceFrame(ms);
    now += ms;
  }
  // Runs frames of 100 ms for ms and lists the songs started, with their start times.
  std::vector<std::pair<int, int>> Run(CZL_StreamPlayer* player, int ms) {
    std::vector<std::pair<int, int>> starts;
    // The song already playing is taken as known, so the list holds only later starts. A test that
    // needs the first song asks the player for it.
    KIV::ISound* voice = player->GetStream()->GetVoice();
    for (int end = now + ms; now < end;) {
      Step(100);
      KIV::ISound* current = player->GetStream()->GetVoice();
      // A start is a voice that differs from the one a frame earlier. A looping song keeps its
      // voice and is not counted again. The time is noted after the step, so it can be up to one
      // frame late.
      if (current != nullptr && current != voice && player->IsPlaying())
        starts.emplace_back(player->GetCurrentSong(), now);
      voice = current;
    }
    return starts;
  }
  KIV::CAudioDevice* device = nullptr;
  int now = 0;
};

// ---- albums

TEST_F(MusicTest, AlbumScriptsGiveSongsAndTheBankGivesTheirStreams) {
  Write("Music/Tour.alb",
        "TXT1\n"
        "szSongs 3\nfGain 0.7\nEndStruct\n"
        "szTitle First\nszFile One.wav\nszFileAlt OneLive.wav\nfGain 0.5\nEndStruct\n"
        "szFile Two.wav\nEndStruct\n"
        "szTitle Third\nszFile Gone.wav\nEndStruct\n");
  WriteBank("Music/Tour.xwb", {"One", "Two", "OneLive"});
  CZL_StreamPlayer player(0);
  ASSERT_TRUE(player.LoadAlbum("Music\\Tour.alb", true));
  ASSERT_EQ(player.GetSongCount(), 3);
  // The fGain in the first struct belongs to the album, not to its first song.
  EXPECT_FLOAT_EQ(player.GetGain(), 0.7f);
  const CZL_Album::Song* one = player.GetSong(0);
  const CZL_Album::Song* two = player.GetSong(1);
  const CZL_Album::Song* gone = player.GetSong(2);
  EXPECT_STREQ(one->m_szFile, "Music\\One.wav");
  EXPECT_STREQ(one->m_szFileAlt, "Music\\OneLive.wav");
  EXPECT_FLOAT_EQ(one->m_fGain, 0.5f);
  EXPECT_FLOAT_EQ(two->m_fGain, 1.0f) << "a song without fGain has gain 1";
  EXPECT_STREQ(two->m_szTitle, "First") << "a song without szTitle repeats the previous title";
  EXPECT_STREQ(two->m_szFileAlt, CZL_Album::kInvalid);
  // Index 0 means that the song has no stream in the bank, so even the first stream of a bank
  // needs another number.
  EXPECT_NE(one->m_bankStreamIndex, 0);
  EXPECT_NE(one->m_altBankStreamIndex, 0);
  EXPECT_NE(two->m_bankStreamIndex, 0);
  EXPECT_EQ(gone->m_bankStreamIndex, 0) << "not in the bank: played from its file";

  // Without a bank the songs stay on their files.
  std::filesystem::remove("Music/Tour.xwb");
  CZL_StreamPlayer files(1);
  // False reports the missing bank, yet the songs are loaded and usable, so the result does not
  // tell whether the album is empty.
  EXPECT_FALSE(files.LoadAlbum("Music\\Tour.alb", true));
  ASSERT_EQ(files.GetSongCount(), 3);
  EXPECT_EQ(files.GetSong(0)->m_bankStreamIndex, 0);
  EXPECT_EQ(files.GetWaveBank(), nullptr);
}

TEST_F(MusicTest, SongCountsOutsideTheAlbumAreBounded) {
  struct Case {
    const char* count;
    int songs;
  };
  // 45 asks for more songs than the 40 written below and is cut to the limit; a negative count is
  // treated as 0.
  const Case cases[] = {{"-4", 0}, {"0", 0}, {"45", CZL_Album::kMaxSongs}, {"2", 2}};
  for (const Case& c : cases) {
    std::string text = std::string("TXT1\nszSongs ") + c.count + "\nEndStruct\n";
    for (int i = 0; i < 40; ++i) text += "szFile S" + std::to_string(i) + ".wav\nEndStruct\n";
    Write("Music/Count.alb", text);
    CZL_StreamPlayer player(0);
    player.LoadAlbum("Music\\Count.alb", true);
    EXPECT_EQ(player.GetSongCount(), c.songs) << c.count;
    player.Play(0, 0);
    player.Play(c.songs, 0);  // outside the album: reported, nothing changes
    EXPECT_EQ(player.GetCurrentSong(), 0) << c.count;
  }
  // A title longer than its field is cut to it.
  Write("Music/Long.alb", "TXT1\nszSongs 1\nEndStruct\nszTitle " + std::string(400, 't') + "\nEndStruct\n");
  CZL_StreamPlayer player(0);
  player.LoadAlbum("Music\\Long.alb", true);
  // One character of the field is kept for the terminating zero.
  EXPECT_EQ(std::string(player.GetSong(0)->m_szTitle).size(), CZL_Album::kTextSize - 1u);

  // A file name that does not fit beside the album's folder is cut and reported, not read past.
  Write("Music/Path.alb", "TXT1\nszSongs 1\nEndStruct\nszFile " + std::string(CZL_Album::kTextSize - 2, 'f') +
                              ".wav\nEndStruct\n");
  static int s_reports = 0;
  // The counter is static so that the hook can reach it, and is therefore reset before use.
  s_reports = 0;
  SetSoundDiagnosticHook([](bool failed, const char*, const char*) { s_reports += failed ? 1 : 0; });
  CZL_StreamPlayer cut(0);
  cut.LoadAlbum("Music\\Path.alb", true);
  SetSoundDiagnosticHook(nullptr);
  ASSERT_EQ(cut.GetSongCount(), 1);
  // The name alone has kTextSize - 2 + 4 = kTextSize + 2 characters, and the folder "Music\" adds
  // 6 more; what remains is the field's size less the terminator.
  EXPECT_EQ(std::string(cut.GetSong(0)->m_szFile).size(), CZL_Album::kTextSize - 1u);
  EXPECT_GE(s_reports, 1);
}

// ---- stream players

TEST_F(MusicTest, StyleZeroPlaysTheAlbumOnceWithFiveSecondsBetweenSongs) {
  WriteAlbum("Three", 3, true);
  CZL_StreamPlayer* player = Player("Music\\Three.alb");
  player->SetPlayStyle(0);
  player->Play(0, 0);
  ASSERT_TRUE(player->IsPlaying());
  EXPECT_EQ(player->GetStream()->GetVoice()->GetDSPLineID(), kMusicChannel.ToUInt64());
  // Three songs of 1 s with two pauses of 5 s take about 13 s, so 30 s also shows that nothing
  // starts after the last one. Song 0 began before Run and is missing from the list.
  const auto starts = Run(player, 30000);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].first, 1);
  EXPECT_EQ(starts[1].first, 2);
  // Each song lasts 1 s; the next starts 5 s after the end (within a frame).
  EXPECT_NEAR(starts[0].second, 6000, 200);
  EXPECT_NEAR(starts[1].second - starts[0].second, 6000, 200);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->GetState(), CZL_SoundStream::kNoVoice);
}

TEST_F(MusicTest, PlayStylesChooseTheirNextSong) {
  WriteAlbum("Four", 4, true);
  {
    CZL_StreamPlayer* player = Player("Music\\Four.alb");
    player->SetPlayStyle(2);
    player->Play(2, 0);
    const auto starts = Run(player, 40000);
    ASSERT_GE(starts.size(), 5u) << "style 2 never stops";
    // Play began at song 2, so the starts run 3, 0, 1, 2, 3; the fifth shows that the order wraps
    // round.
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(starts[i].first, static_cast<int>((3 + i) % 4));
    // The player stays in its manager slot, so it is stopped to keep it quiet during the next
    // blocks.
    player->Stop(false);
  }
  {
    CZL_StreamPlayer* player = Player("Music\\Four.alb");
    player->SetPlayStyle(3);
    player->Play(0, 0);
    // Run leaves out the first song, so it is read from the player; without it the groups of four
    // would be shifted by one.
    std::vector<int> order = {player->GetCurrentSong()};
    for (const auto& start : Run(player, 60000)) order.push_back(start.first);
    ASSERT_GE(order.size(), 8u);
    // Checks two full rounds, songs 0 to 3 and 4 to 7 of the order. Sorting drops the order within
    // a round, which is free to vary.
    for (size_t cycle = 0; cycle + 4 <= 8; cycle += 4) {
      std::vector<int> songs(order.begin() + static_cast<long>(cycle), order.begin() + static_cast<long>(cycle) + 4);
      std::sort(songs.begin(), songs.end());
      EXPECT_EQ(songs, (std::vector<int>{0, 1, 2, 3})) << "every song once before any repeats";
    }
    player->Stop(false);
  }
  {
    CZL_StreamPlayer* player = Player("Music\\Four.alb");
    player->SetPlayStyle(4);
    player->Play(1, 0);
    // 50 frames of 100 ms are 5 s, five times the song's length, so a gap between repeats would
    // show.
    for (int i = 0; i < 50; ++i) {
      Step(100);
      ASSERT_TRUE(player->IsPlaying()) << "style 4 loops through the stream";
    }
    EXPECT_TRUE(player->GetStream()->GetVoice()->IsLooping());
    player->Stop(false);
  }
  {
    CZL_StreamPlayer* player = Player("Music\\Four.alb");
    player->SetPlayStyle(5);
    player->Play(3, 0);
    EXPECT_TRUE(Run(player, 20000).empty()) << "style 5 plays one song";
    EXPECT_FALSE(player->IsPlaying());
  }
}

TEST_F(MusicTest, RandomStylesDrawFromTheSeedClock) {
  // With the clock at 0 the first draw is 2425: song 0 of five, song 1 of three.
  WriteAlbum("Five", 5, true);
  WriteAlbum("Three", 3, true);
  CZL_StreamPlayer* five = Player("Music\\Five.alb");
  CZL_StreamPlayer* three = Player("Music\\Three.alb");
  five->SetPlayStyle(1);
  three->SetPlayStyle(6);
  five->Play(4, 0);
  three->Play(0, 0);
  // 2425 % 5 = 0 and 2425 % 3 = 1. Songs 4 and 0 were asked for, so these styles override the
  // index given to Play.
  EXPECT_EQ(five->GetCurrentSong(), 0);
  EXPECT_EQ(three->GetCurrentSong(), 1);
  EXPECT_TRUE(three->GetStream()->GetVoice()->IsLooping());
}

TEST_F(MusicTest, FadesRiseFromSilenceAndFallToAStop) {
  WriteAlbum("Long", 1, true, 20000);
  CZL_StreamPlayer* player = Player("Music\\Long.alb");
  player->SetPlayStyle(4);
  player->SetGain(0.8f);
  player->EnableFade(true);
  player->SetfadeTime(2000);
  player->Play(0, 0);
  Step(1000);
  // Halfway through the 2000 ms fade the volume is 0.8 * 1000 / 2000 = 0.4.
  EXPECT_NEAR(player->GetStream()->GetVolume(), 0.4f, 1e-5);
  Step(1000);
  EXPECT_NEAR(player->GetStream()->GetVolume(), 0.8f, 1e-5);
  EXPECT_FALSE(player->IsFading());

  player->EnableFade(true);
  // With a fade enabled, Stop only begins the fall; the voice ends in a later frame, once it is
  // nearly silent.
  player->Stop(false);
  EXPECT_TRUE(player->IsPlaying()) << "the fade-out runs first";
  int frames = 0;
  // The limit of 100 frames ends the loop if the fade never finishes.
  while (player->IsPlaying() && frames < 100) {
    Step(100);
    ++frames;
  }
  EXPECT_FALSE(player->IsPlaying());
  // A straight fall from 0.8 over 2000 ms passes 0.01 after 1975 ms, in the 20th frame; the bounds
  // leave a little room on both sides.
  EXPECT_GE(frames, 19);
  EXPECT_LE(frames, 22) << "stopped once the voice fell below 0.01";

  // SetGain during a fade ends it at the new gain.
  player->SetGain(0.8f);
  player->EnableFade(true);
  player->Play(0, 0);
  Step(500);
  player->SetGain(0.3f);
  // The new gain reaches the stream with the next update, not inside SetGain.
  Step(100);
  EXPECT_FALSE(player->IsFading());
  EXPECT_NEAR(player->GetStream()->GetVolume(), 0.3f, 1e-5);
}

TEST_F(MusicTest, ChannelPausesTheStreamAndAlternatesFallBackToTheMainFile) {
  WriteAlbum("Long", 1, false);
  // Played from files: the stream opens the song's ".wav".
  KIV::SWaveFormat format{1, 8, 8000, 80000};
  std::vector<KIV::uint8> bytes;
  // 80000 one-byte samples at 8000 a second last 10 s, far longer than the few frames stepped
  // here; 128 is silence in 8-bit WAV data.
  KIV::WriteWav(format, std::vector<KIV::uint8>(80000, 128), bytes);
  std::ofstream("Music/Song0.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  CZL_StreamPlayer* player = Player("Music\\Long.alb");
  player->m_channelId = kMenuMusicChannel;
  // The second argument 1 asks for the alternate file, which this album does not have.
  player->Play(0, 1);
  ASSERT_TRUE(player->IsPlaying()) << "no alternate: the main file";
  EXPECT_EQ(player->GetStream()->GetVoice()->GetWaveName(), "Music\\Song0.wav");
  Step(100);
  // The gain is 1 and MenuMusic has volume 0.5, so the stream plays at 0.5.
  EXPECT_NEAR(player->GetStream()->GetVolume(), 0.5f, 1e-6);
  manager->GetMixer()->DisableChannel(kMenuMusicChannel, false);
  Step(100);
  EXPECT_EQ(player->GetState(), 1);
  // Read after the frame that applied the pause, so the next frame must leave it unchanged. The
  // voice is kept while paused and playback can go on from here.
  const double position = player->GetStream()->GetVoice()->GetPositionMs();
  Step(100);
  EXPECT_DOUBLE_EQ(player->GetStream()->GetVoice()->GetPositionMs(), position);
  manager->GetMixer()->EnableChannel(kMenuMusicChannel, false);
  Step(100);
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(MusicTest, ManagerSlotsReleasePlayersAtTheNextUpdate) {
  WriteAlbum("One", 1, true);
  CZL_StreamPlayer* first = Player("Music\\One.alb");
  CZL_StreamPlayer* second = Player(nullptr);
  EXPECT_EQ(manager->GetAlbum(0), first);
  EXPECT_EQ(manager->GetAlbum(1), second);
  EXPECT_EQ(manager->GetAlbum(2), nullptr);
  EXPECT_EQ(manager->GetAlbum(30), nullptr);
  EXPECT_EQ(manager->GetAlbum(-1), nullptr);
  // Release only marks the player; the slot is emptied by the next Update, so a pointer held
  // during this frame remains valid until then.
  manager->ReleaseStreamPlayer(first);
  EXPECT_EQ(manager->GetAlbum(0), first) << "usable until the next update";
  manager->Update(10);
  EXPECT_EQ(manager->GetAlbum(0), nullptr);
  EXPECT_EQ(manager->GetStreamPlayerCount(), 1);
  EXPECT_EQ(Player(nullptr)->GetSlot(), 0) << "the slot is reused";
  g_bAudioDisabled = true;
  EXPECT_EQ(manager->CreateStreamPlayers(nullptr), nullptr);
  // Disabling audio refuses new players but leaves existing ones in their slots.
  EXPECT_EQ(manager->GetAlbum(1), second);
  g_bAudioDisabled = false;
}

// ---- the jukebox

class JukeBoxTest : public MusicTest {
 protected:
  // Songs of 30 s outlast the frames these tests step, so a player that stops was stopped by the
  // jukebox and not by the end of a song.
  void SetUp() override {
    MusicTest::SetUp();
    WriteAlbum("Menu", 2, true, 30000);
    WriteAlbum("Race", 2, true, 30000);
  }
  // The fixture owns the box and deletes it in TearDown. Call this once per test, because a second
  // call would lose the first box.
  CZL_JukeBox* Load(const std::string& presets) {
    EXPECT_TRUE(MakeImage("Music/Box.xml", "<JukeBox>" + presets + "</JukeBox>"));
    box = new CZL_JukeBox();
    EXPECT_TRUE(box->Load("Music\\Box.xml", false));
    return box;
  }
  void TearDown() override {
    // Deleted before the base TearDown, while the manager that holds its players still exists.
    delete box;
    MusicTest::TearDown();
  }
  // The order of the child elements is part of the format, since presets are read by position:
  // album, usage, gain, play style, preload, channel.
  static std::string Preset(const char* album, const char* usage, const char* channel = "Music") {
    return std::string("<Preset><szAlbumName>Music\\") + album + ".alb</szAlbumName><Usage>" + usage +
           "</Usage><fGain>0.8</fGain><iPlayStyle>2</iPlayStyle><bPreload>false</bPreload><ChannelId>" + channel +
           "</ChannelId></Preset>";
  }
  // One call stands for one game frame of 100 ms. The result is true in the frame where the
  // selection takes effect, not while a change is still waiting.
  bool Select(int usage) {
    const bool changed = box->SelectMusic(usage, 0.1f, -1);
    manager->Update(100);
    device->AdvanceFrame(100);
    return changed;
  }
  // Returns the player of the first entry with the usage, or null if there is none.
  CZL_StreamPlayer* PlayerOf(int usage) {
    for (int i = 0; i < box->GetEntryCount(); ++i)
      if (box->GetEntry(i).m_usage == usage) return box->GetPlayer(box->GetEntry(i).m_player);
    return nullptr;
  }
  CZL_JukeBox* box = nullptr;
};

TEST_F(JukeBoxTest, PresetsAreReadByPosition) {
  Load(Preset("Menu", "menu", "MenuMusic") +
       "<Preset><szAlbumName>Music\\Race.alb</szAlbumName><fGain>-1</fGain><Usage>Game</Usage>"
       "<iPlayStyle>4</iPlayStyle><bPreload>maybe</bPreload></Preset>" +
       Preset("Race", "Disco") + "<Preset><Usage>Game</Usage></Preset><Other/>" +
       "<FadePreset attackTime=\"1500\" releaseTime=\"\" pauseTime=\"3\">true</FadePreset>");
  ASSERT_EQ(box->GetEntryCount(), 3) << "a preset without an album adds no entry";
  const CZL_JukeBox::Entry& menu = box->GetEntry(0);
  EXPECT_EQ(menu.m_usage, 0);
  EXPECT_FLOAT_EQ(menu.m_fGain, 0.8f);
  EXPECT_EQ(menu.m_playStyle, 2);
  EXPECT_EQ(menu.m_channelId, kMenuMusicChannel);
  const CZL_JukeBox::Entry& misplaced = box->GetEntry(1);
  // The second child is fGain where Usage belongs and the third is Usage where fGain belongs. Both
  // are skipped, so the gain keeps its default 1 and the -1 is not stored. The children after them
  // are back in place and are read.
  EXPECT_EQ(misplaced.m_usage, -1) << "Usage out of its place is skipped";
  EXPECT_FLOAT_EQ(misplaced.m_fGain, 1.0f);
  EXPECT_EQ(misplaced.m_playStyle, 4);
  EXPECT_FALSE(misplaced.m_bPreload);
  EXPECT_EQ(box->GetEntry(2).m_usage, -1) << "an unknown usage text leaves the usage";
  EXPECT_TRUE(box->IsFadeEnabled());
  EXPECT_EQ(CZL_JukeBox::UsageOfText("LOADING"), 12);
  EXPECT_EQ(CZL_JukeBox::UsageOfText("Nothing"), -1);
}

TEST_F(JukeBoxTest, ThirteenthPresetIsIgnoredAndTheFirstOfAUsageWins) {
  std::string presets;
  // Preset 1 alone has the usage Menu, so selecting usage 0 has to find entry 1; the other twelve
  // are Game, usage 2.
  for (int i = 0; i < 13; ++i) presets += Preset(i % 2 == 0 ? "Menu" : "Race", i == 1 ? "Menu" : "Game");
  Load(presets);
  EXPECT_EQ(box->GetEntryCount(), CZL_JukeBox::kPlayerCount);
  EXPECT_TRUE(Select(0));
  EXPECT_EQ(box->GetSelectedEntry(), 1);
  EXPECT_EQ(box->GetEntry(0).m_usage, 2);
}

TEST_F(JukeBoxTest, AChangeFadesOutWaitsThePauseAndStartsTheNewAlbum) {
  Load(Preset("Menu", "Menu") + Preset("Race", "Game") +
       "<FadePreset attackTime=\"500\" releaseTime=\"1000\" pauseTime=\"3\">true</FadePreset>");
  CZL_StreamPlayer* menu = PlayerOf(0);
  CZL_StreamPlayer* race = PlayerOf(2);
  EXPECT_TRUE(Select(0));
  EXPECT_TRUE(menu->IsPlaying());
  // Ten frames are 1000 ms, twice the attack time of 500 ms, so the fade-in is over at the check
  // below.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(Select(0)) << "the same usage does nothing after the start";
  EXPECT_NEAR(menu->GetStream()->GetVolume(), 0.8f, 1e-5) << "faded in";

  EXPECT_FALSE(Select(2));
  EXPECT_TRUE(menu->IsFading()) << "the menu album fades out from the first call";
  EXPECT_FALSE(Select(2));
  EXPECT_FALSE(Select(2));
  EXPECT_FALSE(race->IsPlaying());
  // The pause of 3 is counted in calls: three calls return false and the next one starts the
  // album. Only about 300 ms of the 1000 ms release have passed, so both albums sound together for
  // a while.
  EXPECT_TRUE(Select(2)) << "the fourth call starts the race album";
  EXPECT_TRUE(race->IsPlaying());
  EXPECT_EQ(race->GetStream()->GetChannel(), kMusicChannel);
  // 15 more frames add 1500 ms, more than is left of the release.
  for (int i = 0; i < 15; ++i) Select(2);
  EXPECT_FALSE(menu->IsPlaying());
}

TEST_F(JukeBoxTest, WithoutFadesTheNewAlbumStartsAtOnce) {
  Load(Preset("Menu", "Menu") + Preset("Race", "Game"));
  EXPECT_TRUE(Select(0));
  // Without a FadePreset there is no pause either: the first call stops the old album and starts
  // the new one.
  EXPECT_TRUE(Select(2));
  EXPECT_TRUE(PlayerOf(2)->IsPlaying());
  EXPECT_FALSE(PlayerOf(0)->IsPlaying());
}

TEST_F(JukeBoxTest, UnknownUsageSilencesAndTheDeviceStateSuspends) {
  Load(Preset("Menu", "Menu"));
  CZL_StreamPlayer* menu = PlayerOf(0);
  EXPECT_TRUE(Select(0));
  EXPECT_FALSE(Select(5)) << "no entry for the usage";
  EXPECT_FALSE(menu->IsPlaying());
  EXPECT_FALSE(Select(5)) << "keeps trying";
  // The failed selection is not stored as current, which is why later calls try it again.
  EXPECT_EQ(box->GetCurrentUsage(), 0);
  EXPECT_TRUE(Select(-1)) << "-1 switches the music off";
  // Usage 0 counts as a change again, because -1 became the current usage in between.
  EXPECT_TRUE(Select(0));
  EXPECT_TRUE(menu->IsPlaying());

  // An inactive device stops the music although the usage stays the same; selecting it again after
  // reactivation starts the album, where a repeated usage would otherwise do nothing.
  device->SetActive(false);
  EXPECT_FALSE(Select(0));
  EXPECT_FALSE(menu->IsPlaying());
  EXPECT_FALSE(Select(0));
  device->SetActive(true);
  EXPECT_TRUE(Select(0)) << "the same usage starts again";
  EXPECT_TRUE(menu->IsPlaying());
}

}  // namespace

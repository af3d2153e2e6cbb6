// The movies' menu sounds: the player's library slot and hand-over slots, sound characters and
// their four voices, the sound tags of a movie.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MovieTestSupport.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/sound/ZL_ZPlayerSndMng.h"
#include "movieplayer/sound/ZL_ZSound.h"
#include "movieplayer/sound/ZL_ZSoundInfo.h"
#include "movieplayer/sound/ZL_ZSoundMng.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/tests/SoundTestSupport.h"

namespace {

// The spelling matters: the slot compares library names byte for byte, so a lookup needs this same
// backslash and these capitals, although SetUp writes the file under a forward slash.
constexpr const char* kLibrary = "Sfx\\Menu.xml";

// SetUp writes the library to disk but does not load it. A test that wants to hear something calls
// LoadLibrary before Play, so that the templates are there when the movie's sounds are
// initialised. The usual route is then Play, Sound to reach one character by its identifier, and
// VoicesPlaying to see what sounds.
class MenuSoundTest : public soundtest::SoundLibTest {
 public:
  void SetUp() override {
    SoundLibTest::SetUp();
    std::string pack = "<WavePack>";
    for (const char* name : {"MENU_MOVE", "MENU_SELECT"}) pack += Wave(name, false);
    ASSERT_TRUE(MakeImage("Sfx/Menu.xml", pack + "</WavePack>"));
    // Half a second each.
    WriteBank("Sfx/Menu.xwb", {"MENU_MOVE", "MENU_SELECT"}, 4000);
    m_player = std::make_unique<CZL_ZPlayer>(nullptr);
  }
  void TearDown() override {
    // The movies were made with a raw pointer to the player, so they go before it, and the player
    // goes before the sound library that the base fixture takes down.
    m_files.clear();
    m_player.reset();
    SoundLibTest::TearDown();
  }
  // The movie compiled and opened; its first frame played.
  CZL_ZFlashFile* Play(const std::string& description) {
    std::filesystem::create_directories("Menu");
    // Each call writes the same compiled file, so a second movie in one test would replace the
    // first on disk. A refused description adds a failure by hand, because the ASSERT macros
    // return void and cannot be used in a function that returns a pointer.
    if (movietest::CompileTo(description, "Menu/Sounds.kzf").empty()) {
      ADD_FAILURE() << "kzfmake refused: " << description;
      return nullptr;
    }
    // m_files owns the movie and the caller borrows the pointer, which is valid until m_files is
    // cleared. A movie that fails to open stays in the list too and is destroyed with the others.
    m_files.push_back(std::make_unique<CZL_ZFlashFile>(m_player.get(), m_player->TakeFileNumber()));
    CZL_ZFlashFile* file = m_files.back().get();
    if (!file->Open("Menu/Sounds.kzf")) return nullptr;
    file->Update(0.0f);
    return file;
  }
  // Gives nullptr both for an identifier the movie lacks and for a character of another kind; the
  // kind is tested first because the static_cast checks nothing itself.
  static CZL_ZSound* Sound(CZL_ZFlashFile* file, KIV::uint32 id) {
    CZL_ZCharacter* c = file->GetCharacterManager()->GetCharacter(id);
    return c != nullptr && c->GetKind() == CZL_ZSound::kSoundKind ? static_cast<CZL_ZSound*>(c) : nullptr;
  }
  // A slot can be empty, since handing a voice over leaves nullptr behind and a sound without a
  // template has none, so the pointer is tested before the voice is asked.
  static int VoicesPlaying(const CZL_ZSound* sound) {
    int n = 0;
    for (int i = 0; i < CZL_ZSound::kVoiceCount; ++i) {
      const CZL_Sound* v = sound->GetVoice(i).voice;
      n += v != nullptr && v->IsPlaying() ? 1 : 0;
    }
    return n;
  }
  CZL_ZPlayerSndMng& Menu() { return m_player->GetSoundMng(); }

  // Declared before m_files on purpose: members are destroyed in reverse order, so the movies
  // still go before the player if TearDown did not get that far.
  std::unique_ptr<CZL_ZPlayer> m_player;
  std::vector<std::unique_ptr<CZL_ZFlashFile>> m_files;
};

TEST_F(MenuSoundTest, OneLibraryLoadedTwiceCountsTwoAndASecondNameIsRefused) {
  CZL_SoundLib* first = Menu().LoadLibrary(kLibrary, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Menu().LoadLibrary(kLibrary, 0), first);
  EXPECT_EQ(Menu().GetLibraryReferences(0), 2);
  // The result is a slot number, with -1 for a name that is not loaded, so 0 here means found and
  // the result must not be tested as a truth value.
  EXPECT_EQ(Menu().FindLoadedLibrary(kLibrary), 0);
  EXPECT_EQ(Menu().FindLoadedLibrary("sfx\\menu.xml"), -1) << "names match byte for byte";
  // The second library really exists on disk, so the nullptr below comes from the occupied slot
  // and not from a file that could not be read.
  ASSERT_TRUE(MakeImage("Sfx/Other.xml", "<WavePack>" + Wave("OTHER", false) + "</WavePack>"));
  WriteBank("Sfx/Other.xwb", {"OTHER"});
  EXPECT_EQ(Menu().LoadLibrary("Sfx\\Other.xml", 0), nullptr) << "the one slot is taken";
  EXPECT_NE(Menu().FindSound("MENU_SELECT"), nullptr);
  EXPECT_EQ(Menu().FindSound("OTHER"), nullptr);
}

TEST_F(MenuSoundTest, AMissingLibraryLeavesTheSlotFree) {
  EXPECT_EQ(Menu().LoadLibrary("Sfx\\Missing.xml", 0), nullptr);
  EXPECT_EQ(Menu().GetLibraryReferences(0), 0);
  EXPECT_NE(Menu().LoadLibrary(kLibrary, 0), nullptr);
}

TEST_F(MenuSoundTest, FiveStartsInOneFramePlayFourAndTheNextStartUsesVoiceZero) {
  ASSERT_NE(Menu().LoadLibrary(kLibrary, 0), nullptr);
  std::string movie = "movie 0 0 100 100 fps 30\nsound 11 MENU_MOVE\n";
  // All five starts stand before the first show and therefore run in one frame. The first four
  // take voices 0 to 3; the fifth finds every voice playing and adds nothing.
  for (int i = 0; i < 5; ++i) movie += "startsound 11\n";
  movie += "show\nshow\nshow\n";
  CZL_ZFlashFile* file = Play(movie);
  ASSERT_NE(file, nullptr);
  CZL_ZSound* sound = Sound(file, 11);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(VoicesPlaying(sound), 4);
  EXPECT_EQ(file->GetSoundMng()->CountPlaying(), 1) << "a sound is in the playing list once";

  sound->GetVoice(0).voice->Stop();
  // The address of the record serves as a mark: finding it in voice 0 shows that the new start
  // took the voice just stopped.
  auto* info = new CZL_ZSoundInfo();
  sound->Start(info, true);
  EXPECT_EQ(sound->GetVoice(0).info, info);
  EXPECT_TRUE(sound->GetVoice(0).voice->IsPlaying());

  // Silent after half a second: the sound leaves the playing list.
  for (int i = 0; i < 20; ++i) {
    // The device counts in milliseconds and the manager in seconds, so both move by the same 50
    // ms. The device goes first, so that the manager's update sees voices that have already fallen
    // silent. Twenty steps make one second, twice the length of the sound.
    engine.GetAudioDevice()->AdvanceFrame(50.0);
    file->GetSoundMng()->Update(0.05f);
  }
  EXPECT_EQ(VoicesPlaying(sound), 0);
  EXPECT_EQ(file->GetSoundMng()->CountPlaying(), 0);
  EXPECT_EQ(sound->GetPlayingTime(), 0.0f);
}

TEST_F(MenuSoundTest, StartingAPlayingSoundAgainKeepsTheSoundsAfterIt) {
  ASSERT_NE(Menu().LoadLibrary(kLibrary, 0), nullptr);
  CZL_ZFlashFile* file =
      Play("movie 0 0 100 100 fps 30\nsound 11 MENU_MOVE\nsound 12 MENU_SELECT\nstartsound 11\nstartsound 12\n"
           "startsound 11\nshow\nshow\n");
  ASSERT_NE(file, nullptr);
  CZL_ZSoundMng* sounds = file->GetSoundMng();
  // Still 11 then 12: the second start of 11 neither cut 12 off nor made a loop.
  ASSERT_EQ(sounds->CountPlaying(), 2);
  EXPECT_EQ(sounds->GetFirstPlaying(), Sound(file, 11));
  EXPECT_EQ(sounds->GetFirstPlaying()->m_pNextPlaying, Sound(file, 12));
  // Starting 11 again took its second voice, while its entry in the playing list stayed where it
  // was.
  EXPECT_EQ(VoicesPlaying(Sound(file, 11)), 2);
}

TEST_F(MenuSoundTest, HandingOverSixVoicesKeepsFive) {
  ASSERT_NE(Menu().LoadLibrary(kLibrary, 0), nullptr);
  CZL_ZFlashFile* file = Play(
      "movie 0 0 100 100 fps 30\nsound 11 MENU_MOVE\nsound 12 MENU_SELECT\nstartsound 11\nstartsound 11\n"
      "startsound 11\nstartsound 11\nstartsound 12\nstartsound 12\nshow\nshow\n");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(VoicesPlaying(Sound(file, 11)) + VoicesPlaying(Sound(file, 12)), 6);
  // Passing true hands the playing voices to the player. They go in order until its five slots are
  // full: four from sound 11, then one from sound 12, which leaves the sixth without a place.
  file->StopSounds(true);
  EXPECT_EQ(Menu().CountHandedOver(), 5);
  EXPECT_EQ(file->GetSoundMng()->CountPlaying(), 0);
  // The four of 11 and the first of 12 moved; the sixth was stopped and destroyed.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Sound(file, 11)->GetVoice(i).voice, nullptr) << i;
  EXPECT_EQ(Sound(file, 12)->GetVoice(0).voice, nullptr);
  EXPECT_EQ(Sound(file, 12)->GetVoice(1).voice, nullptr);
  EXPECT_NE(Sound(file, 12)->GetVoice(2).voice, nullptr) << "a silent voice stays with its sound";
  for (int i = 0; i < CZL_ZPlayerSndMng::kHandOverSlots; ++i) EXPECT_TRUE(Menu().GetHandOver(i)->IsPlaying());

  // They play on after the movie is gone, and the player frees each when it stops.
  m_files.clear();
  // The sounds last 500 ms. After these 100 ms all five must still play; the ten further steps
  // below bring the total to 1100 ms, by which time the player has let each of them go.
  engine.GetAudioDevice()->AdvanceFrame(100.0);
  Menu().Update(0.1f);
  EXPECT_EQ(Menu().CountHandedOver(), 5);
  for (int i = 0; i < 10; ++i) {
    engine.GetAudioDevice()->AdvanceFrame(100.0);
    Menu().Update(0.1f);
  }
  EXPECT_EQ(Menu().CountHandedOver(), 0);
}

TEST_F(MenuSoundTest, AStartSoundPassedOverBySeekingPlaysNothing) {
  ASSERT_NE(Menu().LoadLibrary(kLibrary, 0), nullptr);
  CZL_ZFlashFile* file =
      Play("movie 0 0 100 100 fps 30\nsound 11 MENU_MOVE\nshow\nstartsound 11\nshow\nshow\nshow\n");
  ASSERT_NE(file, nullptr);
  // The start tag lies between the first and the second show, so this jump runs past it without
  // its frame being played.
  file->GetParser()->GoToFrame(3, nullptr);
  file->Update(1.0f / 30.0f);
  EXPECT_EQ(VoicesPlaying(Sound(file, 11)), 0);
  // Played frame by frame it sounds.
  file->Restart();
  file->Update(0.0f);
  // At 30 frames a second this step is one frame long and brings the movie to the frame that holds
  // the start tag.
  file->Update(1.0f / 30.0f);
  EXPECT_EQ(VoicesPlaying(Sound(file, 11)), 1);
}

TEST_F(MenuSoundTest, UnknownTemplatesAndIdentifiersPlayNothing) {
  ASSERT_NE(Menu().LoadLibrary(kLibrary, 0), nullptr);
  CZL_ZFlashFile* file =
      Play("movie 0 0 100 100 fps 30\nsound 11 NO_SUCH_SOUND\nstartsound 11\nstartsound 99\nshow\nshow\n");
  ASSERT_NE(file, nullptr);
  CZL_ZSound* sound = Sound(file, 11);
  ASSERT_NE(sound, nullptr) << "initialised all the same";
  EXPECT_EQ(sound->GetTemplate(), nullptr);
  // Without a template no voices are made, so starting 11 has nothing to play and the sound does
  // not enter the playing list. Starting 99, which no tag defines, is passed over as well.
  EXPECT_EQ(sound->GetVoice(0).voice, nullptr);
  EXPECT_EQ(file->GetSoundMng()->CountPlaying(), 0);
}

TEST_F(MenuSoundTest, StreamHeadFillsTheFormat) {
  CZL_ZFlashFile* file = Play("movie 0 0 100 100 fps 30\nstreamhead 1 0 0 2 2 8 1 9 latency 4\nshow\n");
  ASSERT_NE(file, nullptr);
  const CZL_ZSoundMng::SStreamFormat& f = file->GetSoundMng()->GetStreamFormat();
  EXPECT_EQ(f.playbackRate, 1);
  EXPECT_EQ(f.playbackSampleSize, 8);
  EXPECT_EQ(f.playbackChannels, 1);
  EXPECT_EQ(f.compression, 2);
  EXPECT_EQ(f.streamRate, 2);
  EXPECT_EQ(f.streamSampleSize, 8);
  EXPECT_EQ(f.streamChannels, 1);
  EXPECT_EQ(f.sampleCount, 9u);
  EXPECT_EQ(f.latencySeek, 4);
}

TEST_F(MenuSoundTest, TheLibraryListKeepsEachChildsNameAndSurvivesAMissingFile) {
  ASSERT_TRUE(MakeImage("Sfx/List.xml",
                        "<DictionaryList><Dictionary name=\"Sfx\\Common.xml\"/><Dictionary name=\"Sfx\\Race.xml\"/>"
                        "<Dictionary/></DictionaryList>"));
  ASSERT_TRUE(Menu().LoadFileList("Sfx\\List.xml"));
  // The third child has no name and still gets an entry, an empty one, so positions in the list
  // match those in the file. The failed load below returns false and leaves these three entries as
  // they were.
  EXPECT_EQ(Menu().GetFileList(), (std::vector<std::string>{"Sfx\\Common.xml", "Sfx\\Race.xml", ""}));
  EXPECT_FALSE(Menu().LoadFileList("Sfx\\Nothing.xml"));
  EXPECT_EQ(Menu().GetFileList().size(), 3u);
}

TEST_F(MenuSoundTest, AButtonPressedStartsItsSoundWithTheButtonsOwnRecord) {
  ASSERT_NE(Menu().LoadLibrary(kLibrary, 0), nullptr);
  // The numbers after the button's identifier are its sound slots, with 11 in the second and 12 in
  // the third. The stop action holds the movie on its first frame, so the updates below do not
  // carry it away from the button.
  CZL_ZFlashFile* file = Play(
      "movie 0 0 1280 720 fps 30\n"
      "shape 1 0 0 100 40\n  fill solid FF0000FF\n  style move 0 0 fill0 1\n"
      "  edge 100 0\n  edge 0 40\n  edge -100 0\n  edge 0 -40\nend\n"
      "sound 11 MENU_MOVE\nsound 12 MENU_SELECT\n"
      "button 3 menu\n  record up,over,down 1 1\nend\n"
      "buttonsound 3 0 11 12 0\n"
      "place 1 3 name \"i_A\" at 100 100\n"
      "do stop\nshow\nshow\n");
  ASSERT_NE(file, nullptr);
  CZL_ZPlacedObj* placed = file->GetDisplayList()->FindByName("A");  // the prefix is not part of the name
  ASSERT_NE(placed, nullptr);
  CZL_ZNavigationObj* button = placed->AsNavigationObj();
  ASSERT_NE(button, nullptr);
  // The button has to be over first: the sound belongs to the change from over to down, not to the
  // down state by itself.
  button->ChangeState(IZL_ZNavigable::kOver);
  file->Update(1.0f / 30.0f);
  button->ChangeState(IZL_ZNavigable::kDown);
  file->Update(1.0f / 30.0f);
  // Over to down is the third slot: MENU_SELECT plays with the button's record, which it keeps.
  CZL_ZSound* select = Sound(file, 12);
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(VoicesPlaying(select), 1);
  ASSERT_NE(select->GetVoice(0).info, nullptr);
  // The record stays with the button, so the voice must not free it when it ends or is started
  // again.
  EXPECT_EQ(select->GetVoice(0).ownsInfo, 0);
}

}  // namespace

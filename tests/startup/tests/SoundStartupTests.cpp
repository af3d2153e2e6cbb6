// The sound library started on the game folder as the data build makes it: the settings and the
// menu sounds come from the archives, and a menu sound plays to its end on the headless device.
#include <gtest/gtest.h>

#include <cstring>

#include "app/content/SoundLibraryloader.h"
#include "app/director/DirectorObservers.h"
#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceParam.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/audio/WaveBank.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/EngineParams.h"
#include "physics/tests/GameFolderPhysicsTests.h"
#include "sound/game/EventSoundManager.h"
#include "sound/game/RaceSoundListener.h"
#include "sound/game/SoundEventHandler.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_JukeBox.h"
#include "sound/library/ZL_StreamPlayer.h"
#include "sound/library/ZL_SoundStream.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Starts the engine and its audio device on the mounted game folder, and leaves the sound managers
// to the tests, which call InitManager themselves. The XML options and g_bAudioDisabled outlive
// one test, so TearDown puts them back.
class SoundStartupTest : public physicstest::GameFolderTest {
 protected:
  void SetUp() override {
    physicstest::GameFolderTest::SetUp();
    // Without the folder nothing below is started and m_options stays unread, which is why
    // TearDown tests the same flag before restoring it.
    if (!m_mounted) return;
    m_options = CZL_XmlMng::GetInstance()->GetOptions();
    // Clears one option bit and keeps the others; the XML manager is a shared instance, so the old
    // value was saved first.
    CZL_XmlMng::GetInstance()->SetOptions(m_options & ~CZL_AbsXmlMng::kOptionParseText);
    g_bAudioDisabled = false;
    KIV::SEngineParams params;
    params.m_uWidth = 640;
    params.m_uHeight = 480;
    params.m_szProductName = "ZEPH";
    ASSERT_EQ(m_engine.Initialize(params), 1);
    KIV::SAudioParams audio;
    std::strcpy(audio.m_szGlobalSettingsFile, "Sfx\\Global.xgs");
    ASSERT_EQ(m_engine.InitAudioDevice(audio), 1);
  }
  void TearDown() override {
    // The sound managers go before the engine, because InitManager was given a pointer to it. The
    // device and file reader hooks are cleared in between, while the engine is still up.
    CZL_SoundManager::DestroyInstance();
    CZL_AudioManager::DestroyInstance();
    SetSoundDevice(nullptr);
    KIV::CXWaveBank::SetFileReader(nullptr);
    m_engine.Terminate();
    // A test that turns the audio off may leave early through a failed ASSERT, so the flag is
    // reset here as well.
    g_bAudioDisabled = false;
    if (m_mounted) CZL_XmlMng::GetInstance()->SetOptions(m_options);
    physicstest::GameFolderTest::TearDown();
  }
  KIV::CEngine m_engine;
  KIV::uint32 m_options = 0;
};

TEST_F(SoundStartupTest, AMenuSoundOfTheSampleBankPlaysToItsEnd) {
  ASSERT_TRUE(CZL_AudioManager::InitManager(&m_engine, false));
  CZL_Mixer* mixer = CZL_AudioManager::GetInstance()->GetMixer();
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->GetChannelListSize(), 9);

  SoundLibraryloader loader("Sfx\\Common.xml");
  CZL_SoundLib* lib = loader.GetLibrary();
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->GetWaveCount(), 3);
  CZL_SoundTemplate* select = lib->GetTemplateByName("MenuSelect", nullptr);
  ASSERT_NE(select, nullptr);
  CZL_Sound* sound = select->CreateSound();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetKind(), CZL_Sound2D::kKind);
  EXPECT_EQ(sound->GetVoice()->GetDSPLineID(), CObjectId("MenuFX").ToUInt64());
  // The length sets the frame count below: 160 ms / 16 ms per frame = 10 frames.
  EXPECT_EQ(sound->GetVoice()->GetLengthMs(), 160u);

  sound->Play();
  KIV::CAudioDevice* device = m_engine.GetAudioDevice();
  int frames = 0;
  // The cap of 100 frames turns a sound that does not end into a failed count instead of a hang.
  while (sound->IsPlaying() && frames < 100) {
    // The sound is updated before the device moves on, so the volume is checked on each frame in
    // which it still plays, the last one included.
    sound->Update(16, false);
    EXPECT_FLOAT_EQ(sound->GetVoice()->GetVolume(), 1.0f);
    device->AdvanceFrame(16.0);
    ++frames;
  }
  EXPECT_EQ(frames, 10) << "160 ms in frames of 16 ms";
  EXPECT_FALSE(sound->IsPlaying());
}


TEST_F(SoundStartupTest, TheJukeBoxFadesTheMenuAlbumInAndCrossFadesToTheRace) {
  ASSERT_TRUE(CZL_AudioManager::InitManager(&m_engine, false));
  CZL_JukeBox* box = CZL_AudioManager::GetInstance()->GetJukeBox();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetEntryCount(), 5);
  KIV::CAudioDevice* device = m_engine.GetAudioDevice();
  // One frame of 16 ms as the game runs it: the selection, the library's update, the engine's.
  auto frame = [&](int usage) {
    box->SelectMusic(usage, 0.016f, -1);
    CZL_AudioManager::GetInstance()->Update(16);
    device->AdvanceFrame(16.0);
  };
  // The number passed to SelectMusic is a usage, not an entry index: usage 0 is expected to start
  // the player of entry 0, but usage 2 that of entry 1.
  CZL_StreamPlayer* menu = box->GetPlayer(box->GetEntry(0).m_player);
  CZL_StreamPlayer* race = box->GetPlayer(box->GetEntry(1).m_player);
  ASSERT_EQ(menu->GetSongCount(), 3);
  ASSERT_NE(menu->GetWaveBank(), nullptr);

  frame(0);
  ASSERT_TRUE(menu->IsPlaying());
  KIV::ISound* voice = menu->GetStream()->GetVoice();
  EXPECT_EQ(voice->GetDSPLineID(), CObjectId("MenuMusic").ToUInt64());
  EXPECT_EQ(voice->GetWaveName(), "MenuTheme1");
  float last = voice->GetVolume();
  // With the first frame this makes 41 frames, or 656 ms. The volume must not drop on the way and
  // must still be short of its final 0.9, so a jump straight to full volume fails the checks after
  // the loop.
  for (int i = 0; i < 40; ++i) {
    frame(0);
    EXPECT_GE(voice->GetVolume(), last) << "fading in";
    last = voice->GetVolume();
  }
  EXPECT_GT(last, 0.2f);
  EXPECT_LT(last, 0.9f);
  // After 101 frames in all, about 1.6 s, the fade must have ended exactly at the entry's volume.
  for (int i = 0; i < 60; ++i) frame(0);
  EXPECT_NEAR(voice->GetVolume(), 0.9f, 1e-5);

  int frames = 0;
  // The new usage is asked for on every frame, as the game does, until the race player starts. 30
  // frames of pause are 480 ms, and frame 31 starts the music; the cap of 100 keeps a missing
  // start from looping forever.
  while (!race->IsPlaying() && frames < 100) {
    frame(2);
    ++frames;
  }
  EXPECT_EQ(frames, 31) << "the pause of 30 frames, then the start";
  EXPECT_EQ(race->GetStream()->GetVoice()->GetDSPLineID(), CObjectId("Music").ToUInt64());
  // Another 1.6 s lets both fades finish before the end state is read.
  for (int i = 0; i < 100; ++i) frame(2);
  EXPECT_FALSE(menu->IsPlaying()) << "faded out and stopped";
  EXPECT_NEAR(race->GetStream()->GetVolume(), 0.8f, 1e-5);
}

TEST_F(SoundStartupTest, LoadingSongsPlayFromTheirOwnFiles) {
  ASSERT_TRUE(CZL_AudioManager::InitManager(&m_engine, false));
  CZL_JukeBox* box = CZL_AudioManager::GetInstance()->GetJukeBox();
  ASSERT_NE(box, nullptr);
  // One selection is enough here: the song must be playing with no library update or device frame
  // in between.
  ASSERT_TRUE(box->SelectMusic(12, 0.016f, -1));
  // Usage 12 is not an entry index, so the entry is asked back from the jukebox before its player
  // is looked up.
  CZL_StreamPlayer* loading = box->GetPlayer(box->GetEntry(box->GetSelectedEntry()).m_player);
  EXPECT_EQ(loading->GetWaveBank(), nullptr) << "the album has no bank";
  ASSERT_TRUE(loading->IsPlaying());
  KIV::ISound* voice = loading->GetStream()->GetVoice();
  // A song without a bank is named by its file path, whereas the menu album's voice above carries
  // the bank's wave name.
  EXPECT_EQ(voice->GetWaveName(), "Music\\Loading1.wav");
  EXPECT_EQ(voice->GetLengthMs(), 3000u);
  EXPECT_EQ(voice->GetDSPLineID(), CObjectId("MenuMusic").ToUInt64());
}

TEST_F(SoundStartupTest, TheGameAudioReadsItsFilesAndTheMenuMusicReachesTheJukebox) {
  ASSERT_TRUE(CZL_AudioManager::InitManager(&m_engine, false));
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  const soundLib::AudioConfig* config = sound->GetAudioConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_FLOAT_EQ(sound->GetCullPreset().m_cullRange, 200.0f);
  EXPECT_EQ(sound->GetCullPreset().m_maxCullVehicles, 10);
  EXPECT_TRUE(sound->GetCullPreset().m_cullHighlightedBased);
  EXPECT_TRUE(sound->IsCodriverVoiceActive());
  EXPECT_EQ(sound->GetCodriverVoiceScripts(), "Sfx\\Codriver\\VoiceScripts.xml");
  // Every group and channel the configuration names is one of the mixer's.
  CZL_Mixer* mixer = CZL_AudioManager::GetInstance()->GetMixer();
  const soundLib::SoundManagerChannelsGroupLink& links = config->SoundManagerChannelsGroupLink;
  for (const CObjectId& channel : {links.VoiceSoundChannel, links.EngineSoundChannel, links.MusicSoundChannel,
                                   links.MenuMusicSoundChannel, links.EnvironmentSoundChannel, links.SFXSoundChannel}) {
    EXPECT_TRUE(mixer->IsChannelEnabled(channel)) << channel.ToUInt64();
  }
  for (int group = 0; group < soundLib::UIOptionChannelsGroupLink::kOptionGroupCount; ++group) {
    // A group the mixer holds at zero volume would fail here too, so the default settings must
    // leave each option group audible.
    EXPECT_GT(mixer->GetGroupVolumeAttenuator(config->UIOptionChannelsGroupLink.OptionGroup(group)), 0.0f) << group;
  }
  // The switch must reach the mixer's own channel, not just a flag in the sound manager. It is
  // turned on again so that the rest of the test runs with game sounds enabled.
  sound->EnableGameSounds(false);
  EXPECT_FALSE(mixer->IsChannelEnabled(CObjectId("SoundFX")));
  sound->EnableGameSounds(true);

  ASSERT_TRUE(sound->LoadSoundScriptBinding());
  std::string script;
  ASSERT_TRUE(sound->GetVehicleScript(CObjectId("VEH_VORTA_450"), script));
  EXPECT_EQ(script, "Sfx\\Scripts\\Vehicles\\MX250.txt");
  ASSERT_TRUE(sound->LoadAmbienceBinding());
  // By the race's weather (the weather condition's "RaceWeather"), as the race set-up asks.
  EXPECT_EQ(sound->GetAmbienceSongIndex(CObjectId("TRK_BRENNLAND_QUARRY"), CObjectId("Sunny")), 2);
  // The same track is asked for twice with different weather and must answer 1 for rain and 0 for
  // sun, which shows that the weather takes part in the lookup and not the track alone.
  EXPECT_EQ(sound->GetAmbienceSongIndex(CObjectId("TRK_ALDORIA_HILLS"), CObjectId("Rain")), 1);
  EXPECT_EQ(sound->GetAmbienceSongIndex(CObjectId("TRK_ALDORIA_HILLS"), CObjectId("Sunny")), 0);
  RaceSoundListener listener;
  EXPECT_TRUE(listener.LoadRaceSoundListenerPreset(RaceSoundListener::kPresetFile, true));

  // The director's music observer names the menu music; the next frames play the menu album.
  MusicObserver music;
  // The observer takes an array of states and its length, here a single state.
  const CObjectId state[] = {CObjectId("MenuMusic")};
  music.OnStateChanged(state, 1);
  CZL_JukeBox* box = CZL_AudioManager::GetInstance()->GetJukeBox();
  ASSERT_NE(box, nullptr);
  CZL_StreamPlayer* menu = box->GetPlayer(box->GetEntry(0).m_player);
  KIV::CAudioDevice* device = m_engine.GetAudioDevice();
  for (int frame = 0; frame < 5; ++frame) {
    // SelectMusic is not called by this test: the state named above has to reach the jukebox
    // through these updates. The sound manager runs before the library, so a selection it makes
    // can take effect in the same frame.
    sound->Update(0.016f, false);
    CZL_AudioManager::GetInstance()->Update(16);
    device->AdvanceFrame(16.0);
  }
  ASSERT_TRUE(menu->IsPlaying());
  EXPECT_EQ(menu->GetStream()->GetVoice()->GetDSPLineID(), CObjectId("MenuMusic").ToUInt64());
}

// The menu's event sounds from the sample settings, made by their resource as the menu makes them.
using EventSoundResource = ResourceManagement::ResourceImpl<EventSoundManager>;

// Builds the resource the way the menu does and passes its reference to the caller, who must
// release it. The object inside may be null even when the resource is not, as with the audio off.
// A null trackName leaves the TrackName attribute out, which gives the menu's context instead of a
// race's.
EventSoundResource* MakeEventSounds(const char* trackName) {
  // Static because the resource is given its address and lives on after this function returns.
  static ResourceManagement::ResourceDescription description{CObjectId("EventSounds")};
  auto* resource = static_cast<EventSoundResource*>(
      ResourceManagement::NewResource<EventSoundResource>(CObjectId("event_sounds"), &description, nullptr));
  ResourceManagement::ResourceParam param;
  if (trackName != nullptr) param.SetAttribute(CObjectId("TrackName"), trackName);
  if (resource != nullptr) CreateEventSoundManagerResource(nullptr, resource, ResourceManagement::ResourceFiles(), param);
  return resource;
}

TEST_F(SoundStartupTest, TheMainMenusEventSoundsPlayOnMenuEvents) {
  ASSERT_TRUE(CZL_AudioManager::InitManager(&m_engine, false));
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  sound->AddEventSoundSettingsFile(CZL_SoundManager::kDefaultEventSettingsFile, CObjectId("DEFAULT_CONTENT"));
  EventSoundResource* resource = MakeEventSounds(nullptr);
  ASSERT_NE(resource, nullptr);
  EventSoundManager* events = resource->GetObject();
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(sound->GetEventSoundManager(), events);
  EXPECT_FALSE(events->IsRaceContext());
  EXPECT_EQ(events->GetSoundLibCount(), 1) << "the menu section's own library only";
  ASSERT_EQ(events->GetHandlerCount(), 2);
  auto* move = dynamic_cast<BankSoundEventHandler*>(events->GetHandler(0));
  auto* select = dynamic_cast<BankSoundEventHandler*>(events->GetHandler(1));
  ASSERT_NE(move, nullptr);
  ASSERT_NE(select, nullptr);

  // Raising the event must start the sound at once, since no update runs before the check.
  EventRegistry::GetInstance()->RaiseEvent("UI/LIST/ITEM_CHANGED", nullptr, nullptr);
  EXPECT_TRUE(move->IsPlaying());
  EXPECT_FALSE(select->IsPlaying());
  EXPECT_EQ(move->GetSound()->GetVoice()->GetDSPLineID(), CObjectId("MenuFX").ToUInt64());
  // The frames of the menu play the 80 ms move to its end.
  KIV::CAudioDevice* device = m_engine.GetAudioDevice();
  int frames = 0;
  // The 80 ms sound takes 80 / 16 = 5 frames; the cap of 30 ends the loop if it does not stop.
  while (move->IsPlaying() && frames < 30) {
    sound->Update(0.016f, false);
    device->AdvanceFrame(16.0);
    ++frames;
  }
  EXPECT_EQ(frames, 5);
  // In the loop the update comes before the device frame that ends the sound, so the handler needs
  // one more update to notice the end and become inactive.
  sound->Update(0.016f, false);
  EXPECT_FALSE(move->IsActive());
  EventRegistry::GetInstance()->RaiseEvent("UI/EventConverted", nullptr, nullptr);
  EXPECT_TRUE(select->IsPlaying());

  // The object is destroyed before the resource that holds it is released. From here on events,
  // move and select must not be used, and the sound manager must have let go of its pointer.
  DestroyEventSoundManagerResource(nullptr, resource);
  resource->Release();
  EXPECT_EQ(sound->GetEventSoundManager(), nullptr);
}

TEST_F(SoundStartupTest, WithTheAudioOffNoEventSoundsAreMade) {
  ASSERT_TRUE(CZL_AudioManager::InitManager(&m_engine, false));
  CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
  sound->AddEventSoundSettingsFile(CZL_SoundManager::kDefaultEventSettingsFile, CObjectId("DEFAULT_CONTENT"));
  // Set after InitManager and after the settings file is added, so the flag is the one thing that
  // differs from a normal creation; a missing object cannot be blamed on missing settings.
  g_bAudioDisabled = true;
  EventSoundResource* resource = MakeEventSounds("SampleTrack");
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->GetObject(), nullptr);
  EXPECT_EQ(sound->GetEventSoundManager(), nullptr);
  // There is no object to destroy, so releasing the resource is enough.
  resource->Release();
  g_bAudioDisabled = false;
}

}  // namespace

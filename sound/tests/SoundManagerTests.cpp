/*
 * Exercises the game's sound manager: reading its settings, binding scripts to vehicles, picking
 * ambience songs, keeping event files per content, switching and pausing channels, and the update
 * of each frame. Tests write XML images into the test folder, load them through the manager and
 * then read its getters or the mixer, which the channel switches act on. The manager under test is
 * a fixture member, apart from the singleton that one test creates. The group switch, pausing and
 * the ambient sounds do nothing until a configuration has named their channels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kiv/audio/AudioDevice.h"
#include "sound/game/ZL_AmbientSoundsManager.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/ZL_JukeBox.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_StreamPlayer.h"
#include "sound/tests/SoundTestSupport.h"

namespace sound_manager_tests {

// GameSounds covers SoundFX, Engine and Environment. Voice, Music and MenuMusic stand outside the
// group, so switching the group must leave them as they are.
const char* const kManagerSettings =
    "<AudioManagerSettings>"
    "<Channels><ChannelId>SoundFX</ChannelId></Channels>"
    "<Channels><ChannelId>Engine</ChannelId></Channels>"
    "<Channels><ChannelId>Voice</ChannelId></Channels>"
    "<Channels><ChannelId>Music</ChannelId></Channels>"
    "<Channels><ChannelId>MenuMusic</ChannelId></Channels>"
    "<Channels><ChannelId>Environment</ChannelId></Channels>"
    "<ChannelsGroup><GroupId>GameSounds</GroupId><Channels>SoundFX</Channels><Channels>Engine</Channels>"
    "<Channels>Environment</Channels></ChannelsGroup>"
    "</AudioManagerSettings>";

// Tells the manager which mixer channel or group serves each kind of sound. Tests that switch the
// game sounds, pause or start the ambience have to load this first, since those calls otherwise
// change nothing.
const char* const kChannelLinks =
    "<SoundManagerChannelsGroupLink><GameSoundGroup>GameSounds</GameSoundGroup>"
    "<VoiceSoundChannel>Voice</VoiceSoundChannel><EngineSoundChannel>Engine</EngineSoundChannel>"
    "<MusicSoundChannel>Music</MusicSoundChannel><EnvironmentSoundChannel>Environment</EnvironmentSoundChannel>"
    "</SoundManagerChannelsGroupLink>";

const CObjectId kSoundFX("SoundFX"), kEngine("Engine"), kVoice("Voice"), kMusic("Music"), kEnvironment("Environment");

class SoundManagerTest : public soundtest::SoundLibTest {
 protected:
  const char* Settings() const override { return kManagerSettings; }
  void TearDown() override {
    // The ambient sounds' player belongs to the audio manager, which goes first.
    sound.ReleaseVehicleSounds();
    CZL_SoundManager::DestroyInstance();
    soundtest::SoundLibTest::TearDown();
  }
  bool WriteConfig(const std::string& body) {
    return MakeImage("sfx/AudioConfig.xml", "<AudioConfig>" + body + "</AudioConfig>");
  }
  // A manager that read the configuration made of body.
  CZL_SoundManager& Configured(const std::string& body) {
    // Uses EXPECT because a failing ASSERT returns without a value, which a function returning a
    // reference cannot do. A second call rewrites the file and loads it into the same manager, so
    // a value the new file does not replace can remain.
    EXPECT_TRUE(WriteConfig(body));
    EXPECT_TRUE(sound.LoadAudioGeneralSettings(CZL_SoundManager::kAudioConfigFile));
    return sound;
  }
  bool WriteBinding(const std::string& children) {
    return MakeImage("Sfx/Scripts/SoundScriptVehicleBinding.xml", "<Bindings>" + children + "</Bindings>");
  }
  // The script name, "ScriptNotFound" for an unbound vehicle, "<empty table>" when nothing is bound.
  std::string Script(const char* key) {
    // Starts as a marker because an empty table leaves the string untouched, while a filled table
    // without the key writes ScriptNotFound. Both return false, and the check below ties the
    // return value to the text.
    std::string name = "<empty table>";
    const bool found = sound.GetVehicleScript(CObjectId(key), name);
    EXPECT_EQ(found, name != "ScriptNotFound" && name != "<empty table>") << key;
    return name;
  }
  // Asked from the audio manager at each call, since the music fixture replaces that manager
  // during its set-up.
  CZL_Mixer* Mixer() { return manager->GetMixer(); }

  CZL_SoundManager sound;
};

TEST_F(SoundManagerTest, TheConfigurationFillsThePresetsInTheEngineOrder) {
  Configured(std::string(kChannelLinks) +
             "<fTunnelEnvAttenuation><value>0.7</value></fTunnelEnvAttenuation>"
             "<CrowdProperties><iOffTreshold>50</iOffTreshold></CrowdProperties>"
             "<AudioCompressorProperties><m_bEnabled>false</m_bEnabled><m_fSlopeBoost>0.75</m_fSlopeBoost>"
             "</AudioCompressorProperties>"
             "<PauseStreamProperties><fPauseMusicAttenuator>0.6</fPauseMusicAttenuator></PauseStreamProperties>"
             "<WindEffectPreset><m_windMinTolerance>0.1</m_windMinTolerance><m_windMaxTolerance>0.9"
             "</m_windMaxTolerance><m_minVolWindEffectAmount>0.2</m_minVolWindEffectAmount>"
             "<m_maxVolWindEffectAmount>0.8</m_maxVolWindEffectAmount><m_minFreqWindEffectAmount>0.4"
             "</m_minFreqWindEffectAmount><m_maxFreqWindEffectAmount>1.6</m_maxFreqWindEffectAmount>"
             "</WindEffectPreset>"
             "<CodriverVoiceConfig><CodriverVoiceScripts>Sfx\\Voice\\List.txt</CodriverVoiceScripts>"
             "<CodriverVoiceActive>true</CodriverVoiceActive></CodriverVoiceConfig>"
             "<InputLoadEnginePreset><m_inputFactor>2.5</m_inputFactor></InputLoadEnginePreset>"
             "<RevEngineConfig><FadeTime>0.25</FadeTime></RevEngineConfig>"
             "<CullConfig><cullRange>200</cullRange><maxCullVehicles>10</maxCullVehicles>"
             "<cullHighlightedBased>true</cullHighlightedBased></CullConfig>");
  ASSERT_NE(sound.GetAudioConfig(), nullptr);
  EXPECT_EQ(sound.GetAudioConfig()->SoundManagerChannelsGroupLink.GameSoundGroup, CObjectId("GameSounds"));
  EXPECT_EQ(sound.GetAudioConfig()->DecayCurve.Preset, KIV::GWString(u"Custom")) << "left out: constructor value";
  EXPECT_FLOAT_EQ(sound.GetTunnelAttenuator(), 0.7f);
  EXPECT_EQ(sound.GetCrowdProperties().iOffTreshold, 50);
  // Left out of CrowdProperties, so this is a default standing next to a value that was read;
  // m_useLoadEngine below works the same way.
  EXPECT_EQ(sound.GetCrowdProperties().iLowTreshold, 2);
  EXPECT_FALSE(sound.GetCompressorProperties().m_bEnabled);
  EXPECT_FLOAT_EQ(sound.GetCompressorProperties().m_fSlopeBoost, 0.75f);
  EXPECT_FLOAT_EQ(sound.GetPauseAttenuator(), 0.6f);
  const float* wind = sound.GetWindEffectPreset();
  // The array has its own order, not the file's: slot 2 is the upper tolerance 0.9 and slot 3 the
  // lower 0.1, between the volume pair and the frequency pair.
  const float expected[] = {0.2f, 0.8f, 0.9f, 0.1f, 0.4f, 1.6f};
  for (int i = 0; i < CZL_SoundManager::kWindPresetCount; ++i) EXPECT_FLOAT_EQ(wind[i], expected[i]) << i;
  EXPECT_EQ(sound.GetCodriverVoiceScripts(), "Sfx\\Voice\\List.txt");
  EXPECT_TRUE(sound.IsCodriverVoiceActive());
  EXPECT_FLOAT_EQ(sound.GetEngineLoadPreset().m_inputFactor, 2.5f);
  EXPECT_TRUE(sound.GetEngineLoadPreset().m_useLoadEngine);
  EXPECT_FLOAT_EQ(sound.GetRevEngineConfig().FadeTime, 0.25f);
  EXPECT_FLOAT_EQ(sound.GetCullPreset().m_cullRange, 200.0f);
  EXPECT_EQ(sound.GetCullPreset().m_maxCullVehicles, 10);
  EXPECT_TRUE(sound.GetCullPreset().m_cullHighlightedBased);
}

TEST_F(SoundManagerTest, LeftOutRecordsGiveTheRecordDefaultsAndNoFileTheManagersOwn) {
  EXPECT_FALSE(sound.LoadAudioGeneralSettings(CZL_SoundManager::kAudioConfigFile));
  EXPECT_EQ(sound.GetAudioConfig(), nullptr);
  // The pointer is taken once and read again after the load below, so the test also depends on the
  // manager refilling its array in place.
  const float* wind = sound.GetWindEffectPreset();
  // Without a file: wind inputs 0.2 to 1.
  EXPECT_FLOAT_EQ(wind[CZL_SoundManager::kWindMaxTolerance], 1.0f);
  EXPECT_FLOAT_EQ(wind[CZL_SoundManager::kWindMinTolerance], 0.2f);
  EXPECT_FLOAT_EQ(sound.GetCullPreset().m_cullRange, 200.0f);
  EXPECT_EQ(sound.GetCullPreset().m_maxCullVehicles, 10);

  // Once a file loads, records it leaves out overwrite the manager's initial values with record
  // defaults: the cull range drops from 200 to 0 and the vehicle count from 10 to 0. A file with
  // few elements is therefore not the same as no file.
  Configured("<fTunnelEnvAttenuation><value>0.5</value></fTunnelEnvAttenuation>");
  EXPECT_FLOAT_EQ(sound.GetTunnelAttenuator(), 0.5f);
  // The record defaults: 1.0 above 0.2, an empty range of wind inputs.
  EXPECT_FLOAT_EQ(wind[CZL_SoundManager::kWindMaxTolerance], 0.2f);
  EXPECT_FLOAT_EQ(wind[CZL_SoundManager::kWindMinTolerance], 1.0f);
  EXPECT_FLOAT_EQ(sound.GetCullPreset().m_cullRange, 0.0f) << "no CullConfig culls everything";
  EXPECT_EQ(sound.GetCullPreset().m_maxCullVehicles, 0);
  EXPECT_FALSE(sound.GetCullPreset().m_cullHighlightedBased);

  Configured("<fTunnelEnvAttenuation><value>0</value></fTunnelEnvAttenuation>");
  EXPECT_FLOAT_EQ(sound.GetTunnelAttenuator(), 0.5f) << "0 or below keeps the current value";
  // A new manager has no earlier 0.5 to keep, so an empty configuration shows the plain value 1.0.
  CZL_SoundManager fresh;
  EXPECT_TRUE(WriteConfig(""));
  EXPECT_TRUE(fresh.LoadAudioGeneralSettings(CZL_SoundManager::kAudioConfigFile));
  EXPECT_FLOAT_EQ(fresh.GetTunnelAttenuator(), 1.0f);
  EXPECT_TRUE(fresh.GetCodriverVoiceScripts().empty());
  EXPECT_FALSE(fresh.IsCodriverVoiceActive());
}

TEST_F(SoundManagerTest, TheInstanceIsMadeOnceAndReadsTheConfigurationOnce) {
  EXPECT_EQ(CZL_SoundManager::FindInstance(), nullptr);
  ASSERT_TRUE(WriteConfig("<fTunnelEnvAttenuation><value>0.5</value></fTunnelEnvAttenuation>"));
  CZL_SoundManager* first = CZL_SoundManager::GetInstance();
  // The file changes between the two calls: still reading 0.5 afterwards shows that the second
  // GetInstance did not load again. FindInstance, unlike GetInstance, does not create an instance.
  ASSERT_TRUE(WriteConfig("<fTunnelEnvAttenuation><value>0.9</value></fTunnelEnvAttenuation>"));
  EXPECT_EQ(CZL_SoundManager::GetInstance(), first);
  EXPECT_EQ(CZL_SoundManager::FindInstance(), first);
  EXPECT_FLOAT_EQ(first->GetTunnelAttenuator(), 0.5f);
  CZL_SoundManager::DestroyInstance();
  EXPECT_EQ(CZL_SoundManager::FindInstance(), nullptr);
}

TEST_F(SoundManagerTest, TheBindingFileLoadsEveryVehicleAndReportsStrayChildren) {
  // A key of 259 characters is taken and one of 260 is refused, as is a script name of 260. The
  // element name is matched without regard to case, so the lower-case entry counts.
  ASSERT_TRUE(WriteBinding("<Vehicle key=\"BikeA\" scriptSound=\"Sfx\\Bikes\\A.txt\"/>"
                           "<Other key=\"BikeX\" scriptSound=\"X.txt\"/>"
                           "<!-- a remark is no child -->"
                           "<vehicle key=\"BikeB\" scriptSound=\"B.txt\"/>"
                           "<Vehicle key=\"BikeA\" scriptSound=\"A2.txt\"/>"
                           "<Vehicle key=\"" + std::string(259, 'K') + "\" scriptSound=\"Edge.txt\"/>"
                           "<Vehicle key=\"" + std::string(260, 'K') + "\" scriptSound=\"Long.txt\"/>"
                           "<Vehicle key=\"BikeC\" scriptSound=\"" + std::string(260, 'S') + "\"/>"));
  // False does not mean that nothing was loaded: BikeA, BikeB and the key of 259 characters are in
  // the table, which makes 3. The second BikeA replaces the first and adds no entry.
  EXPECT_FALSE(sound.LoadSoundScriptBinding());
  EXPECT_EQ(sound.GetScriptBindingCount(), 3);
  EXPECT_EQ(Script("BikeA"), "A2.txt") << "the later script wins";
  EXPECT_EQ(Script("BikeB"), "B.txt");
  EXPECT_EQ(Script("BikeX"), "ScriptNotFound");
  EXPECT_EQ(Script("BikeC"), "ScriptNotFound") << "too long names are skipped, never cut";
  EXPECT_EQ(Script(std::string(259, 'K').c_str()), "Edge.txt") << "a longer key cut short would replace it";

  ASSERT_TRUE(WriteBinding("<Vehicle key=\"BikeA\" scriptSound=\"A.txt\"/>"));
  EXPECT_TRUE(sound.LoadSoundScriptBinding());
  // A reload replaces the table instead of adding to it: BikeB and the long key are gone.
  EXPECT_EQ(sound.GetScriptBindingCount(), 1);
}

TEST_F(SoundManagerTest, SuppliedBindingsReplaceTheFileUntilCleared) {
  EXPECT_EQ(Script("BikeA"), "<empty table>");
  EXPECT_FALSE(sound.LoadSoundScriptBinding()) << "no file";
  EXPECT_EQ(sound.GetScriptBindingCount(), 0);

  ASSERT_TRUE(WriteBinding("<Vehicle key=\"BikeA\" scriptSound=\"File.txt\"/>"));
  const CZL_SoundManager::ScriptBinding list[] = {{CObjectId("BikeA"), "Given.txt"}, {CObjectId("BikeZ"), "Z.txt"}};
  // The file holds a different script for BikeA, so the text returned tells which source was used.
  // While supplied bindings are in place, LoadSoundScriptBinding returns true on their strength
  // alone.
  sound.SetScriptBindings(list, 2);
  EXPECT_TRUE(sound.AreBindingsSupplied());
  EXPECT_TRUE(sound.LoadSoundScriptBinding());
  EXPECT_EQ(Script("BikeA"), "Given.txt") << "the file is not read";
  EXPECT_EQ(Script("BikeZ"), "Z.txt");

  // Drops the table together with the supplied mark, so the next load reads the file again. A
  // caller that still needs its own list has to supply it once more.
  sound.ReleaseVehicleSounds();
  EXPECT_FALSE(sound.AreBindingsSupplied());
  EXPECT_EQ(sound.GetScriptBindingCount(), 0);
  EXPECT_TRUE(sound.LoadSoundScriptBinding());
  EXPECT_EQ(Script("BikeA"), "File.txt");

  sound.SetScriptBindings(nullptr, 0);
  EXPECT_FALSE(sound.AreBindingsSupplied()) << "an empty list supplies nothing";
}

TEST_F(SoundManagerTest, AmbienceSongsComeFromTheTrackThenFromTheDefaultTrack) {
  EXPECT_FALSE(sound.LoadAmbienceBinding());
  EXPECT_EQ(sound.GetAmbienceSongIndex(CObjectId("TrackA"), CObjectId("Dry")), -1) << "no entries";
  // Duplicate weathers are resolved in opposite ways: the track's own entries give the first
  // match, 1 before 2, while the default track gives its last, 6 after 4. TrackB has no entry and
  // goes straight to the default track, where Dry is unknown and the answer is -1.
  ASSERT_TRUE(MakeImage("Sfx/AmbienceSongsTracksBinding.xml",
                        "<AmbienceSongsTracksBinding>"
                        "<TrackAmbienceConfiguration><TrackId>DefaultTrack</TrackId>"
                        "<AmbienceSoundConfiguration><WeatherId>Rain</WeatherId><SongIndex>4</SongIndex>"
                        "</AmbienceSoundConfiguration>"
                        "<AmbienceSoundConfiguration><WeatherId>Rain</WeatherId><SongIndex>6</SongIndex>"
                        "</AmbienceSoundConfiguration></TrackAmbienceConfiguration>"
                        "<TrackAmbienceConfiguration><TrackId>TrackA</TrackId>"
                        "<AmbienceSoundConfiguration><WeatherId>Dry</WeatherId><SongIndex>1</SongIndex>"
                        "</AmbienceSoundConfiguration>"
                        "<AmbienceSoundConfiguration><WeatherId>Dry</WeatherId><SongIndex>2</SongIndex>"
                        "</AmbienceSoundConfiguration></TrackAmbienceConfiguration>"
                        "</AmbienceSongsTracksBinding>"));
  ASSERT_TRUE(sound.LoadAmbienceBinding());
  EXPECT_EQ(sound.GetAmbienceTrackEntryCount(), 2);
  struct Case {
    const char* track;
    const char* weather;
    int song;
  };
  const Case cases[] = {
      {"TrackA", "Rain", 6},  // the last rain of the default track
      {"TrackA", "Dry", 1},   // the first dry of the track
      {"TrackB", "Dry", -1},
      {"TrackB", "Rain", 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sound.GetAmbienceSongIndex(CObjectId(c.track), CObjectId(c.weather)), c.song)
        << c.track << " " << c.weather;
  }
  // Both names are deleted so that neither can satisfy the next load; std::filesystem::remove just
  // returns false for one that does not exist.
  std::filesystem::remove("Sfx/AmbienceSongsTracksBinding.bml");
  std::filesystem::remove("Sfx/AmbienceSongsTracksBinding.xml");
  EXPECT_FALSE(sound.LoadAmbienceBinding());
  EXPECT_EQ(sound.GetAmbienceSongIndex(CObjectId("TrackA"), CObjectId("Dry")), 1) << "the bindings are kept";
}

TEST_F(SoundManagerTest, EventSettingsFilesAreKeptByContentInIdOrder) {
  const CObjectId base("DEFAULT_CONTENT"), dlc("DLC_1");
  sound.AddEventSoundSettingsFile("Sfx\\EventSoundManagerSettings.xml", base);
  IDataContentList& list = sound;
  EXPECT_TRUE(list.LoadPackage("DLC1\\Sfx\\Events.xml", dlc, "EventSoundManager"));
  list.LoadPackage("DLC1\\Sfx\\Events2.xml", dlc, nullptr);
  const auto& files = sound.GetEventSoundSettingsFiles();
  ASSERT_EQ(files.Count(), 2);
  // The order is the one CObjectIdLess defines, not the order of adding, so it is tested through
  // that comparison instead of by naming the ids expected at each place.
  EXPECT_TRUE(CObjectIdLess()(files[0].key, files[1].key));
  ASSERT_NE(files.Find(dlc), nullptr);
  EXPECT_EQ(*files.Find(dlc), "DLC1\\Sfx\\Events2.xml") << "a package's later file replaces the earlier";
  list.RemovePackage(dlc);
  // Removing an id that is already gone changes nothing.
  list.RemovePackage(dlc);
  ASSERT_EQ(files.Count(), 1);
  EXPECT_EQ(files[0].value, "Sfx\\EventSoundManagerSettings.xml");
}

TEST_F(SoundManagerTest, TheSwitchesActOnTheConfiguredGroupAndChannels) {
  sound.EnableGameSounds(false);  // no configuration: nothing
  EXPECT_TRUE(Mixer()->IsChannelEnabled(kSoundFX));

  Configured(kChannelLinks);
  // The lock separates the two kinds of switch: the group switch passes over a locked channel, the
  // engine switch gets through. Without it, Engine would go off with the group and the forced call
  // would prove nothing.
  Mixer()->SetLocked(kEngine, true);
  sound.EnableGameSounds(false);
  EXPECT_FALSE(Mixer()->IsChannelEnabled(kSoundFX));
  EXPECT_FALSE(Mixer()->IsChannelEnabled(kEnvironment));
  EXPECT_TRUE(Mixer()->IsChannelEnabled(kEngine)) << "the group switch is not forced";
  EXPECT_TRUE(Mixer()->IsChannelEnabled(kVoice));
  sound.EnableEngineSounds(false);
  EXPECT_FALSE(Mixer()->IsChannelEnabled(kEngine)) << "the engine switch is forced";
  sound.EnableGameSounds(true);
  EXPECT_TRUE(Mixer()->IsChannelEnabled(kSoundFX));

  // SyncMusicChannel takes the enabled state from the master volume: 0 turns the channel off, 0.4
  // turns it on again.
  Mixer()->SetMasterVolume(kMusic, 0.0f);
  sound.SyncMusicChannel();
  EXPECT_FALSE(Mixer()->IsChannelEnabled(kMusic));
  Mixer()->SetMasterVolume(kMusic, 0.4f);
  sound.SyncMusicChannel();
  EXPECT_TRUE(Mixer()->IsChannelEnabled(kMusic));
}

TEST_F(SoundManagerTest, PauseAttenuatesTheVoiceChannelWithinTheUnitRange) {
  sound.SetPaused(true, false);
  EXPECT_FALSE(sound.IsPaused()) << "no configuration: nothing";

  Configured(kChannelLinks);
  sound.SetPaused(false, true);
  EXPECT_FALSE(sound.IsPaused());
  EXPECT_FLOAT_EQ(Mixer()->GetVolumeAttenuator(kVoice), 1.0f) << "resuming while not paused changes nothing";

  Mixer()->SetMasterVolumeAttenuator(kVoice, 0.5f);
  // The pause factor is 0.3 when the configuration gives none: 0.5 x 0.3 = 0.15.
  sound.SetPaused(true, false);
  EXPECT_TRUE(sound.IsPaused());
  EXPECT_FLOAT_EQ(Mixer()->GetVolumeAttenuator(kVoice), 0.15f);
  // Saving again here would store the lowered 0.15 as the original, and resuming would then leave
  // the voices quiet.
  sound.SetPaused(true, false);
  EXPECT_FLOAT_EQ(sound.GetOriginalAttenuator(), 0.5f) << "a second pause keeps the saved value";
  sound.SetPaused(false, false);
  EXPECT_FLOAT_EQ(Mixer()->GetVolumeAttenuator(kVoice), 0.5f);

  Configured(std::string(kChannelLinks) +
             "<PauseStreamProperties><fPauseMusicAttenuator>3</fPauseMusicAttenuator></PauseStreamProperties>");
  // With the factor 3 the product is 1.5 x 3 = 4.5, which is above 1, so 0.5 is used in its place.
  Mixer()->SetMasterVolumeAttenuator(kVoice, 1.5f);
  sound.SetPaused(true, false);
  EXPECT_FLOAT_EQ(Mixer()->GetVolumeAttenuator(kVoice), 0.5f) << "a product outside [0, 1]";
  // A true second argument resumes even though the first one asks for a pause. The saved 1.5 is
  // out of range as well, so the channel gets 1 instead.
  sound.SetPaused(true, true);
  EXPECT_FALSE(sound.IsPaused());
  EXPECT_FLOAT_EQ(Mixer()->GetVolumeAttenuator(kVoice), 1.0f) << "a saved attenuator outside [0, 1]";
}

TEST_F(SoundManagerTest, AmbienceTrackAndAmbientSoundsExcludeEachOther) {
  // No update runs in this test, so the setters alone keep the two apart: choosing a track clears
  // the wish for ambient sounds, and asking for ambient sounds resets the track to -1.
  sound.SetAmbientSoundsActive(true);
  EXPECT_TRUE(sound.AreAmbientSoundsWanted());
  sound.SetAmbienceTrack(3);
  EXPECT_EQ(sound.GetAmbienceTrack(), 3);
  EXPECT_FALSE(sound.AreAmbientSoundsWanted());
  sound.SetAmbientSoundsActive(true);
  EXPECT_EQ(sound.GetAmbienceTrack(), -1);
  sound.SetAmbienceTrack(-1);
  EXPECT_TRUE(sound.AreAmbientSoundsWanted()) << "stopping the music leaves the ambient sounds";
}

class SoundManagerMusicTest : public SoundManagerTest {
 protected:
  void SetUp() override {
    SoundManagerTest::SetUp();
    std::filesystem::create_directories("music");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement.
    // The album gives its song count first, and the song names match the bank entries without
    // their extension.
    std::ofstream("music/ambience.alb") << "TXT1\nszSongs 2\nEndStruct\nszFile Dry.wav\nEndStruct\n"
                                           "szFile Wet.wav\nEndStruct\n";
    WriteBank("music/ambience.xwb", {"Dry", "Wet"}, 8000);
    // On a case-sensitive file system this is a second folder next to music; elsewhere it is the
    // same one, which create_directories accepts.
    std::filesystem::create_directories("Music");
    std::ofstream("Music/Menu.alb") << "TXT1\nszSongs 1\nEndStruct\nszFile Theme.wav\nEndStruct\n";
    WriteBank("Music/Menu.xwb", {"Theme"}, 8000);
    ASSERT_TRUE(MakeImage("Music/JukeBox.xml",
                          "<JukeBox><Preset><szAlbumName>Music\\Menu.alb</szAlbumName><Usage>Menu</Usage>"
                          "<fGain>1</fGain><iPlayStyle>2</iPlayStyle><bPreload>false</bPreload>"
                          "<ChannelId>MenuMusic</ChannelId></Preset></JukeBox>"));
    // The audio manager loads the jukebox when it starts: start it again with the file in place.
    CZL_AudioManager::DestroyInstance();
    ASSERT_TRUE(CZL_AudioManager::InitManager(&engine, false));
    // The fixture's old pointer refers to the manager destroyed above, so it has to be fetched
    // again.
    manager = CZL_AudioManager::GetInstance();
    ASSERT_NE(manager->GetJukeBox(), nullptr);
    ASSERT_EQ(manager->GetJukeBox()->GetEntryCount(), 1);
  }
};

TEST_F(SoundManagerMusicTest, AnAmbienceTrackStopsTheAmbientSoundsAndTheJukeboxPlaysIt) {
  EXPECT_EQ(sound.LoadAmbienceSoundsManager(1, 0), nullptr) << "no configuration: no manager";
  Configured(kChannelLinks);
  CZL_AmbientSoundsManager* ambience = sound.LoadAmbienceSoundsManager(1, 0);
  ASSERT_NE(ambience, nullptr);
  // A second call returns the existing manager and ignores the new song index, so 0 does not
  // replace 1.
  EXPECT_EQ(sound.LoadAmbienceSoundsManager(0, 0), ambience);
  EXPECT_EQ(ambience->GetSongIndex(), 1) << "the first song is kept";
  ASSERT_NE(ambience->GetPlayer(), nullptr);
  EXPECT_EQ(ambience->GetPlayer()->m_channelId, kEnvironment);

  sound.SetAmbientSoundsActive(true);
  g_bAudioDisabled = true;
  sound.Update(0.016f, false);
  EXPECT_FALSE(ambience->m_bPlaying) << "a disabled library updates nothing";
  g_bAudioDisabled = false;
  sound.Update(0.016f, false);
  EXPECT_TRUE(ambience->m_bPlaying) << "race sounds are off: the ambience still runs";
  EXPECT_TRUE(ambience->GetPlayer()->IsPlaying());

  sound.SetAmbienceTrack(0);
  sound.Update(0.016f, false);
  EXPECT_FALSE(ambience->m_bActive);
  EXPECT_FALSE(ambience->m_bPlaying);
  EXPECT_FALSE(ambience->GetPlayer()->IsPlaying());
  CZL_JukeBox* jukebox = manager->GetJukeBox();
  ASSERT_EQ(jukebox->GetCurrentUsage(), 0);
  // The player may need several updates before it runs. The loop feeds both managers the same 16
  // ms frame, one in milliseconds and one in seconds, and gives up after 100 frames, or 1.6 s, so
  // a failure cannot hang the test.
  for (int frame = 0; frame < 100 && !jukebox->GetPlayer(0)->IsPlaying(); ++frame) {
    manager->Update(16);
    sound.Update(0.016f, false);
  }
  EXPECT_TRUE(jukebox->GetPlayer(0)->IsPlaying());

  sound.ReleaseVehicleSounds();
  EXPECT_EQ(sound.GetAmbientSoundsManager(), nullptr);
}

TEST_F(SoundManagerTest, ListenerZeroReachesTheEngineOnlyWhileRaceSoundsAreOn) {
  // A reference to the device's own listener, so the reads below see what the last update wrote.
  KIV::SListener& engineListener = engine.GetAudioDevice()->GetListener();
  sound.CreateSoundListeners(1);
  RaceSoundListener::CameraRecord record;
  record.viewCode = RaceSoundListener::kViewBackNear;
  // The x of 10 makes a write visible, as the engine's listener still reads 0 there. With the
  // default heading along -z the near outside view adds 1.5 in height and 2.5 behind, hence (10,
  // 1.5, 2.5) further down.
  record.targetPosition = {10.0f, 0.0f, 0.0f};
  sound.UpdateListener(0, record);
  sound.Update(0.016f, false);
  EXPECT_FLOAT_EQ(engineListener.m_position[0], 0.0f) << "race sounds are off";

  sound.PrepareVehicleSounds();
  sound.Update(0.016f, false);
  EXPECT_FLOAT_EQ(engineListener.m_position[0], 0.0f) << "set up, but racing has not started";
  // PrepareVehicleSounds alone leaves the engine's listener untouched; this flag is what lets an
  // update pass listener 0 on.
  sound.m_bVehicleSoundsOn = true;
  sound.Update(0.016f, false);
  EXPECT_FLOAT_EQ(engineListener.m_position[0], 10.0f);
  EXPECT_FLOAT_EQ(engineListener.m_position[1], 1.5f);
  EXPECT_FLOAT_EQ(engineListener.m_position[2], 2.5f);
  EXPECT_FLOAT_EQ(engineListener.m_front[2], -1.0f);

  sound.ReleaseVehicleSounds();
  EXPECT_EQ(sound.GetListenerCount(), 0);
  EXPECT_FALSE(CZL_SoundManager::IsCompressorReady());
  // Preparing again does not bring the released listeners back, so with the flag on the update has
  // to cope with having none.
  sound.PrepareVehicleSounds();
  sound.m_bVehicleSoundsOn = true;
  sound.Update(0.016f, false);  // no listener: the step is skipped
  sound.ReleaseVehicleSounds();
}

}  // namespace sound_manager_tests

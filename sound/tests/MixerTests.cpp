/*
 * Feeds one XML settings text through the metadata reader into a mixer and checks volumes, groups,
 * presets, locks and DSP lines, then starts the audio manager on an engine. The first three tests
 * build a CZL_Mixer directly, while the last lets InitManager build it from the settings file. The
 * manager instance, the sound device pointer and g_bAudioDisabled are process-wide state, so the
 * fixture resets them after each test. A device has to be registered before the mixer is
 * constructed for the channels to become lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/audio/AudioDevice.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/EngineParams.h"
#include "sound/library/AudioManagerSettings.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Mixer.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Holds the edge cases the tests rely on: Engine appears twice with different values, Voice is
// locked, the Game group names the unknown channel Nowhere, and the Empty group has no channels.
// Engine and Voice have no DSPLine, so their routing has to come from the mixer.
const char* const kSettings =
    "<AudioManagerSettings>"
    "<Channels><ChannelId>Music</ChannelId><Volume>0.5</Volume><VolumeReference>0.8</VolumeReference>"
    "<VolumeAttenuator>0.5</VolumeAttenuator></Channels>"
    "<Channels><ChannelId>Engine</ChannelId></Channels>"
    "<Channels><ChannelId>Voice</ChannelId><Locked>true</Locked></Channels>"
    "<Channels><ChannelId>Engine</ChannelId><Volume>0.25</Volume><Trigger>false</Trigger></Channels>"
    "<ChannelsGroup><GroupId>Game</GroupId><Channels>Music</Channels><Channels>Nowhere</Channels>"
    "<Channels>Engine</Channels></ChannelsGroup>"
    "<ChannelsGroup><GroupId>Empty</GroupId></ChannelsGroup>"
    "<ChannelsPreset><PresetId>Quiet</PresetId><Channels><ChannelId>Music</ChannelId><Volume>0.1</Volume>"
    "</Channels></ChannelsPreset>"
    "<DSPSettings><DSPLine><lineId>ReverbLine</lineId><outLine>DSPMasterLine</outLine>"
    "<Effect><Type>Reverb</Type><DecayTime>2.5</DecayTime></Effect></DSPLine>"
    "<DSPLine><lineId>Music</lineId><outLine>ReverbLine</outLine></DSPLine></DSPSettings>"
    "</AudioManagerSettings>";

class MixerTest : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    g_bAudioDisabled = false;
  }
  // gtest runs TearDown even when an ASSERT ends a test early, so the shared state does not leak
  // into the next test. The first three tests create no manager, so DestroyInstance is also called
  // without one.
  void TearDown() override {
    CZL_AudioManager::DestroyInstance();
    SetSoundDevice(nullptr);
    g_bAudioDisabled = false;
    xmltest::XmlFolderTest::TearDown();
  }
  // Stores the text as a file image and parses it back into a settings object that the caller
  // frees with MemDelete. ASSERT works only in functions returning void, hence EXPECT here, and
  // callers check the result for null themselves.
  CZL_AudioManagerSettings* Read(const char* text) {
    EXPECT_TRUE(MakeImage("Sfx/AudioManagerSettings.xml", text));
    XmlMetadataReader reader;
    return static_cast<CZL_AudioManagerSettings*>(
        reader.ReadFile("Sfx\\AudioManagerSettings.xml", nullptr, CZL_AudioManagerSettings::GetMetadata()));
  }
};

const CObjectId kMusic("Music"), kEngine("Engine"), kVoice("Voice"), kGame("Game");

TEST_F(MixerTest, ChannelsGroupsAndPresetsFromTheSettings) {
  CZL_AudioManagerSettings* settings = Read(kSettings);
  ASSERT_NE(settings, nullptr);
  CZL_Mixer mixer(*settings);
  // Freed before the first check, so the mixer must keep its own copies of channels, groups and
  // presets.
  MemDelete(settings);

  // Volume, reference and attenuator multiply: 0.5 * 0.8 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(mixer.GetFinalVolume(kMusic), 0.2f);
  // A repeated id is one channel with the last values, listed twice.
  EXPECT_EQ(mixer.GetChannelCount(), 3);
  ASSERT_EQ(mixer.GetChannelListSize(), 4);
  EXPECT_EQ(mixer.GetChannelId(1), kEngine);
  EXPECT_EQ(mixer.GetChannelId(3), kEngine);
  // Both list positions of Engine reach the same channel, so index 1 shows the 0.25 given by the
  // later entry.
  EXPECT_FLOAT_EQ(mixer.GetVolumeByIndex(1), 0.25f);
  EXPECT_FALSE(mixer.IsChannelEnabled(kEngine));
  // Valid indices run from 0 to 3; 4 gives the default id.
  EXPECT_EQ(mixer.GetChannelId(4), CObjectId());
  mixer.SetMasterVolumeByIndex(-1, 0.3f);  // outside the list: nothing
  EXPECT_FLOAT_EQ(mixer.GetVolumeByIndex(9), 0.0f);

  // The group skips its unknown id; the mean of an empty group is 0.
  mixer.SetGroupVolumeAttenuator(kGame, 0.4f);
  EXPECT_FLOAT_EQ(mixer.GetVolumeAttenuator(kMusic), 0.4f);
  // Music and Engine both hold 0.4, so the mean is 0.8 / 2 = 0.4. Counting Nowhere as a third
  // member would give about 0.27.
  EXPECT_FLOAT_EQ(mixer.GetGroupVolumeAttenuator(kGame), 0.4f);
  EXPECT_FLOAT_EQ(mixer.GetGroupVolumeAttenuator(CObjectId("Empty")), 0.0f);
  // Scaling multiplies the present value, so 1 * 0.25 * 4 brings Engine's reference back to 1.
  mixer.ScaleGroupVolumeReference(kGame, 0.25f);
  mixer.ScaleGroupVolumeReference(kGame, 4.0f);
  EXPECT_FLOAT_EQ(mixer.GetVolumeReference(kEngine), 1.0f);

  ASSERT_NE(mixer.FindPreset(CObjectId("Quiet")), nullptr);
  EXPECT_FLOAT_EQ(mixer.FindPreset(CObjectId("Quiet"))->Channels[0].Volume, 0.1f);
  EXPECT_FLOAT_EQ(mixer.GetVolume(kMusic), 0.5f);  // presets are kept, not applied
  EXPECT_FLOAT_EQ(mixer.GetVolume(CObjectId("Unknown")), 0.0f);
  EXPECT_FALSE(mixer.IsChannelEnabled(CObjectId("Unknown")));
}

TEST_F(MixerTest, ALockedChannelRefusesUnforcedChanges) {
  CZL_AudioManagerSettings* settings = Read(kSettings);
  ASSERT_NE(settings, nullptr);
  CZL_Mixer mixer(*settings);
  MemDelete(settings);
  ASSERT_TRUE(mixer.IsLocked(kVoice));
  // None of the next five calls forces its change, so volume, attenuator and reference stay at 1
  // and so does their product.
  mixer.SetMasterVolume(kVoice, 0.3f);
  mixer.SetMasterVolumeAttenuator(kVoice, 0.3f);
  mixer.ScaleVolumeReference(kVoice, 0.3f);
  mixer.DisableChannel(kVoice, false);
  // Voice is third in the channel list, so index 2 reaches it; the lock holds for access by index
  // too.
  mixer.DisableChannelByIndex(2);
  EXPECT_FLOAT_EQ(mixer.GetFinalVolume(kVoice), 1.0f);
  EXPECT_TRUE(mixer.IsChannelEnabled(kVoice));
  mixer.DisableChannel(kVoice, true);
  EXPECT_FALSE(mixer.IsChannelEnabled(kVoice));
  mixer.SetLocked(kVoice, false);
  // Once unlocked, the same call that was refused above takes effect.
  mixer.SetMasterVolume(kVoice, 0.3f);
  EXPECT_FLOAT_EQ(mixer.GetVolume(kVoice), 0.3f);

  // Out-of-range values are reported and stored all the same.
  static int s_reports = 0;
  // A lambda without captures converts to a plain function pointer, so it counts through a static
  // variable.
  SetSoundDiagnosticHook([](bool failed, const char*, const char*) { s_reports += failed ? 1 : 0; });
  mixer.SetMasterVolume(kVoice, 1.5f);
  SetSoundDiagnosticHook(nullptr);
  EXPECT_EQ(s_reports, 1);
  EXPECT_FLOAT_EQ(mixer.GetVolume(kVoice), 1.5f);
}

TEST_F(MixerTest, EveryChannelBecomesALineAndFreeChannelsFeedTheMaster) {
  // Declared before the mixer, so the device outlives it when the test ends.
  KIV::CAudioDevice device{KIV::SAudioParams{}};
  SetSoundDevice(&device);
  CZL_AudioManagerSettings* settings = Read(kSettings);
  ASSERT_NE(settings, nullptr);
  CZL_Mixer mixer(*settings);
  MemDelete(settings);

  const KIV::IDSPLine* reverb = device.FindDSPLine(CObjectId("ReverbLine").ToUInt64());
  ASSERT_NE(reverb, nullptr);
  EXPECT_EQ(reverb->m_registeredIndex, 0);
  ASSERT_EQ(reverb->m_outputs.size(), 1u);
  EXPECT_EQ(reverb->m_outputs[0], KIV::IDSPLine::DSPMASTERLINE);
  auto* effect = dynamic_cast<const KIV::CDSPReverb*>(reverb->FindEffect("Reverb"));
  ASSERT_NE(effect, nullptr);
  EXPECT_FLOAT_EQ(effect->m_params.m_fDecayTime, 2.5f);
  // Music has its own DSPLine and feeds ReverbLine; Engine below has none and falls back to the
  // master line.
  EXPECT_EQ(device.FindDSPLine(kMusic.ToUInt64())->m_outputs[0], CObjectId("ReverbLine").ToUInt64());
  const KIV::IDSPLine* engine = device.FindDSPLine(kEngine.ToUInt64());
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->m_outputs.size(), 1u);
  EXPECT_EQ(engine->m_outputs[0], KIV::IDSPLine::DSPMASTERLINE);
  // ReverbLine plus Music, Engine and Voice make 4; the repeated Engine adds no second line.
  EXPECT_EQ(device.GetDSPLines().size(), 4u);
}

TEST_F(MixerTest, ManagerStartsOnlyWithSettingsAndAnUnmutedDevice) {
  KIV::CEngine engine;
  KIV::SEngineParams params;
  params.m_uWidth = 640;
  params.m_uHeight = 480;
  params.m_szProductName = "ZEPH";
  ASSERT_EQ(engine.Initialize(params), 1);
  KIV::SAudioParams audio;
  std::strcpy(audio.m_szGlobalSettingsFile, "Sfx\\Global.xgs");

  // No settings file: no manager, disabled.
  ASSERT_EQ(engine.InitAudioDevice(audio), 1);
  EXPECT_FALSE(CZL_AudioManager::InitManager(&engine, false));
  EXPECT_EQ(CZL_AudioManager::GetInstance(), nullptr);
  EXPECT_EQ(CZL_Mixer::GetInstanceSlot(), nullptr);
  EXPECT_TRUE(g_bAudioDisabled);

  // The failed start left the flag true, so it is cleared by hand before the next attempt.
  g_bAudioDisabled = false;
  ASSERT_TRUE(MakeImage("Sfx/AudioManagerSettings.xml", kSettings));
  EXPECT_TRUE(CZL_AudioManager::InitManager(&engine, false));
  ASSERT_NE(CZL_AudioManager::GetInstance(), nullptr);
  EXPECT_EQ(CZL_Mixer::GetInstanceSlot(), CZL_AudioManager::GetInstance()->GetMixer());
  // The manager points at the listener inside the engine's device, so the test destroys the
  // manager before shutting the device down.
  EXPECT_EQ(CZL_AudioManager::GetInstance()->GetListener(), &engine.GetAudioDevice()->GetListener());
  EXPECT_NE(engine.GetAudioDevice()->FindDSPLine(kEngine.ToUInt64()), nullptr);
  EXPECT_FALSE(CZL_AudioManager::InitManager(&engine, false));  // not fresh
  CZL_AudioManager::DestroyInstance();

  // Muted: the manager and its lookups exist, nothing reaches the engine.
  engine.ShutdownAudioDevice();
  audio.m_bMute = 1;
  ASSERT_EQ(engine.InitAudioDevice(audio), 1);
  g_bAudioDisabled = false;
  // False does not always mean that there is no manager: with a muted device the instance stays
  // and must still be destroyed.
  EXPECT_FALSE(CZL_AudioManager::InitManager(&engine, false));
  ASSERT_NE(CZL_AudioManager::GetInstance(), nullptr);
  EXPECT_FLOAT_EQ(CZL_Mixer::GetInstanceSlot()->GetFinalVolume(kMusic), 0.2f);
  EXPECT_TRUE(engine.GetAudioDevice()->GetDSPLines().empty());
  CZL_AudioManager::DestroyInstance();
  engine.Terminate();
}

}  // namespace

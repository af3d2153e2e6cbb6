/*
 * Drives 2D sounds, 3D sounds and streams made from a small wave pack and checks what reaches
 * their voices: volume, pitch, state and velocity. The set-up writes the pack and its bank, then
 * creates the library; templates fetched by name make the sounds, and updates bring in the mixer's
 * channel volume and enabled state. Time moves in two separate ways: Update advances fades and
 * picks up channel changes, while AdvanceFrame on the device plays the waves to their end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sound/library/WavePack.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "sound/library/ZL_SoundStream.h"
#include "sound/tests/SoundTestSupport.h"

namespace {

// "Music" has the final volume 0.5 x 0.8 x 0.5 = 0.2.
const char* const kObjectSettings =
    "<AudioManagerSettings>"
    "<Channels><ChannelId>Music</ChannelId><Volume>0.5</Volume><VolumeReference>0.8</VolumeReference>"
    "<VolumeAttenuator>0.5</VolumeAttenuator></Channels>"
    "<Channels><ChannelId>SoundFX</ChannelId></Channels>"
    "</AudioManagerSettings>";

// Waves of 50 ms at 8 kHz: "Beep" (2D, SoundFX, attenuator 0.5), "Hum" (3D), "Tune" (2D, Music,
// a stereo stream entry).
const char* const kObjectPack =
    "<WavePack>"
    "<Wave><szResourceName>Beep</szResourceName><szFileName>Beep.wav</szFileName><fAttenuator>0.5</fAttenuator>"
    "<ChannelId>SoundFX</ChannelId><bIs3D>false</bIs3D></Wave>"
    "<Wave><szResourceName>Hum</szResourceName><szFileName>Hum.wav</szFileName><fAttenuator>1</fAttenuator>"
    "<ChannelId>SoundFX</ChannelId><bIs3D>true</bIs3D></Wave>"
    "<Wave><szResourceName>Tune</szResourceName><szFileName>Tune.wav</szFileName><fAttenuator>1</fAttenuator>"
    "<ChannelId>Music</ChannelId><bIs3D>false</bIs3D><uiChannelsCount>2</uiChannelsCount></Wave>"
    "</WavePack>";

const CObjectId kMusicId("Music"), kSoundFXId("SoundFX");

// lib, mixer and device are plain pointers to objects that the audio manager and the engine look
// after. A test that destroys the library or shuts the device down must not use the matching
// pointer afterwards.
class SoundObjectTest : public soundtest::SoundLibTest {
 protected:
  const char* Settings() const override { return kObjectSettings; }
  void SetUp() override {
    soundtest::SoundLibTest::SetUp();
    ASSERT_TRUE(MakeImage("Sfx/Pack.xml", kObjectPack));
    // The entries carry the pack's wave file names without the extension; pack and bank both have
    // to be in place before CreateSoundLib.
    WriteBank("Sfx/Pack.xwb", {"Beep", "Hum", "Tune"});
    lib = manager->CreateSoundLib("Sfx\\Pack.xml", true, false);
    ASSERT_NE(lib, nullptr);
    mixer = manager->GetMixer();
    device = engine.GetAudioDevice();
  }
  CZL_SoundTemplate* Template(const char* name) { return lib->GetTemplateByName(name, nullptr); }
  CZL_SoundLib* lib = nullptr;
  CZL_Mixer* mixer = nullptr;
  KIV::CAudioDevice* device = nullptr;
};

TEST_F(SoundObjectTest, TemplatesMakeSoundsOfTheirWaveKindChannelAndAttenuator) {
  CZL_SoundTemplate* beep = Template("Beep");
  CZL_SoundTemplate* hum = Template("Hum");
  beep->m_fVoiceScalar = 0.75f;
  CZL_Sound* flat = beep->CreateSound();
  CZL_Sound* placed = hum->CreateSound();
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(flat->GetKind(), CZL_Sound2D::kKind);
  EXPECT_EQ(placed->GetKind(), CZL_Sound3D::kKind);
  EXPECT_EQ(flat->GetVoice()->GetKind(), KIV::ISound::kKind2D);
  EXPECT_EQ(placed->GetVoice()->GetKind(), KIV::ISound::kKind3D);
  EXPECT_EQ(flat->GetChannelId(), kSoundFXId);
  EXPECT_EQ(flat->GetVoice()->GetDSPLineID(), kSoundFXId.ToUInt64());
  EXPECT_FLOAT_EQ(flat->GetAttenuator(), 0.5f);
  EXPECT_FLOAT_EQ(flat->GetVoice()->GetVoiceScalar(), 0.75f);
  EXPECT_EQ(flat->GetVoice()->GetWaveName(), "Beep");
  EXPECT_EQ(flat->GetSampleRate(), 8000);
  EXPECT_FLOAT_EQ(flat->GetFreq(), 8000.0f);
  EXPECT_EQ(flat->GetTemplate(), beep);

  // A sound of another template is not destroyed; Release goes through the owner.
  CZL_Sound* second = beep->CreateSound();
  ASSERT_EQ(beep->GetSoundCount(), 2);
  hum->DestroySound(flat);
  EXPECT_EQ(beep->GetSoundCount(), 2);
  flat->Release();
  ASSERT_EQ(beep->GetSoundCount(), 1);
  // The list closes up after the release, so second moves from slot 1 to slot 0, and flat must not
  // be used any more. The 2 voices left belong to second and placed.
  EXPECT_EQ(beep->GetSound(0), second);
  EXPECT_EQ(device->GetVoices().size(), 2u);

  // Destroying the library destroys every sound made from it.
  manager->DestroySoundLib(lib);
  EXPECT_TRUE(device->GetVoices().empty());
}

TEST_F(SoundObjectTest, OneShotPlaysAtChannelGainAndAttenuatorAndStopsAtItsEnd) {
  CZL_Sound* sound = Template("Beep")->CreateSound();
  sound->SetGain(0.5f, true);
  sound->Play();
  sound->Update(16, false);
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_FLOAT_EQ(sound->GetVoice()->GetVolume(), 1.0f * 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(sound->GetVoice()->GetPitchRatio(), 1.0f);
  device->AdvanceFrame(60.0);  // past the 50 ms wave
  EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(SoundObjectTest, FadesRunOverTheirDurationAndAZeroTargetStopsTheSound) {
  CZL_Sound* sound = Template("Tune")->CreateSound();
  sound->SetLooping(true);
  sound->Play();
  sound->FadeTo(100, 0.5f);
  // 50 of 100 ms gives 1 + (0.5 - 1) x 0.5 = 0.75, and the channel's 0.2 makes that 0.15. The fade
  // is computed from the stored gain, which does not move until the fade ends.
  sound->Update(50, false);
  // Halfway from 1 to 0.5 on a channel of 0.2.
  EXPECT_NEAR(sound->GetVoice()->GetVolume(), 0.2f * 0.75f, 1e-6);
  EXPECT_FLOAT_EQ(sound->GetGain(), 1.0f) << "the stored gain stays during a fade";
  // A new fade keeps the elapsed time: 50 of 60 ms are already done.
  sound->FadeTo(60, 0.0f);
  sound->Update(5, false);
  EXPECT_TRUE(sound->IsFading());
  EXPECT_NEAR(sound->GetVoice()->GetVolume(), 0.2f * (1.0f - 55.0f / 60.0f), 1e-6);
  // At 60 of 60 ms the target becomes the stored gain, and because it is 0 the sound is stopped
  // and no longer counts as started.
  sound->Update(5, false);
  EXPECT_FALSE(sound->IsFading());
  EXPECT_FLOAT_EQ(sound->GetGain(), 0.0f);
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_FALSE(sound->IsStarted());

  // A zero-length fade ends at the next update; SetGain with cancel ends a running fade.
  sound->SetGain(1.0f, true);
  sound->Play();
  sound->FadeTo(0, 0.3f);
  // Even an update of 0 ms completes this fade. The target 0.3 is not 0, so the sound goes on
  // playing.
  sound->Update(0, false);
  EXPECT_FALSE(sound->IsFading());
  EXPECT_FLOAT_EQ(sound->GetGain(), 0.3f);
  EXPECT_TRUE(sound->IsPlaying());
  sound->FadeTo(1000, 1.0f);
  sound->SetGain(0.6f, true);
  sound->Update(10, false);
  EXPECT_FALSE(sound->IsFading());
  EXPECT_NEAR(sound->GetVoice()->GetVolume(), 0.2f * 0.6f, 1e-6);
}

TEST_F(SoundObjectTest, PitchIsClampedAndScaledByTheGlobalFactor) {
  CZL_Sound* sound = Template("Beep")->CreateSound();
  struct Case {
    float hertz;
    float factor;
    bool useFactor;
    float setRatio;     // what SetFreq hands on (always with the factor)
    float updateRatio;  // what the next update hands on
  };
  // The ratio is hertz x factor / 8000, held between 0 and 4: 4000 gives 0.5, 40000 would give 5
  // and becomes 4, -100 becomes 0. With the factor switched off, SetFreq still hands on 1.5 and
  // the next update sets 1.
  const Case cases[] = {
      {4000.0f, 1.0f, true, 0.5f, 0.5f},   {40000.0f, 1.0f, true, 4.0f, 4.0f}, {-100.0f, 1.0f, true, 0.0f, 0.0f},
      {8000.0f, 1.5f, true, 1.5f, 1.5f},   {8000.0f, 1.5f, false, 1.5f, 1.0f}, {8000.0f, 9.0f, true, 4.0f, 4.0f},
  };
  for (const Case& c : cases) {
    CZL_Sound::SetGlobalFreqFactor(c.factor);
    sound->SetUseGlobalFreqFactor(c.useFactor);
    sound->SetFreq(c.hertz);
    EXPECT_FLOAT_EQ(sound->GetVoice()->GetPitchRatio(), c.setRatio) << c.hertz << " x " << c.factor;
    // This 2D sound passes its pitch on in an update although it was never played; a 3D sound that
    // has not started ignores an update without force.
    sound->Update(1, false);
    EXPECT_FLOAT_EQ(sound->GetVoice()->GetPitchRatio(), c.updateRatio) << c.hertz << " x " << c.factor;
    EXPECT_FLOAT_EQ(sound->GetFreq(), c.hertz);
  }
  EXPECT_FLOAT_EQ(CZL_Sound::GetGlobalFreqFactor(), 9.0f) << "stored unclamped";
  // The factor is static and shared between sounds, so leaving 9 behind would change the pitch in
  // tests that run later.
  CZL_Sound::SetGlobalFreqFactor(1.0f);
}

TEST_F(SoundObjectTest, DisabledChannelPausesAndEnableResumesButNotAnOwnPause) {
  CZL_Sound* sound = Template("Tune")->CreateSound();
  sound->SetLooping(true);
  sound->Play();
  mixer->DisableChannel(kMusicId, false);
  sound->Update(10, false);
  EXPECT_TRUE(sound->IsPaused());
  // A pause by the channel is remembered apart from an own Pause; that is how enabling the channel
  // can resume this sound and yet leave one paused by its owner.
  EXPECT_TRUE(sound->IsPausedByChannel());
  sound->Play();  // a disabled channel refuses Play
  EXPECT_TRUE(sound->IsPaused());
  mixer->EnableChannel(kMusicId, false);
  sound->Update(10, false);
  EXPECT_TRUE(sound->IsPlaying());

  sound->Pause();
  mixer->DisableChannel(kMusicId, false);
  sound->Update(10, false);
  mixer->EnableChannel(kMusicId, false);
  sound->Update(10, false);
  EXPECT_TRUE(sound->IsPaused()) << "the channel does not undo Pause";
  sound->Stop();
  EXPECT_TRUE(sound->IsPaused()) << "Stop leaves a paused sound paused";
  EXPECT_TRUE(sound->IsStarted());
}

TEST_F(SoundObjectTest, ThreeDSoundThrottlesVelocityAndForgetsAnEndedOneShot) {
  auto* sound = static_cast<CZL_Sound3D*>(Template("Hum")->CreateSound());
  auto* voice = static_cast<KIV::CXSound3D*>(sound->GetVoice());
  KIV::GVector3 v;
  for (int call = 1; call <= 8; ++call) {
    v.SetComponents(static_cast<float>(call), 0.0f, 0.0f);
    sound->SetVel(v);
  }
  // The sound stores the latest velocity at once, so a value held back from the voice is not lost:
  // GetVel gives 8 below.
  EXPECT_EQ(voice->GetVelocityCalls(), 2) << "every fourth call reaches the voice";
  EXPECT_FLOAT_EQ(sound->GetVel().x, 8.0f);

  v.SetComponents(1.0f, 2.0f, 3.0f);
  sound->SetPos(v);
  EXPECT_FLOAT_EQ(sound->GetPos().y, 2.0f);
  sound->SetMaxDist(0.0f);  // reported, still handed on
  EXPECT_FLOAT_EQ(sound->GetMaxDist(), 0.0f);

  // Not started: an update without force does nothing.
  const int before = voice->GetVelocityCalls();
  sound->Update(10, false);
  EXPECT_EQ(voice->GetVelocityCalls(), before);

  sound->Play();
  sound->Update(10, false);
  EXPECT_EQ(voice->GetVelocityCalls(), before + 1) << "position and velocity are re-sent";
  // The wave has run out, and the next update notices it: it clears the started state and sends
  // nothing to the voice. The update after that is ignored as for a sound that never started, so
  // the count stays at before + 1.
  device->AdvanceFrame(60.0);
  sound->Update(10, false);
  EXPECT_FALSE(sound->IsStarted());
  sound->Update(10, false);
  EXPECT_EQ(voice->GetVelocityCalls(), before + 1);
  EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(SoundObjectTest, DisabledAudioLeavesVoicesAloneButKeepsSetters) {
  CZL_Sound* sound = Template("Hum")->CreateSound();
  g_bAudioDisabled = true;
  sound->SetFreq(100.0f);
  sound->Play();
  // Even the force argument does not get past the disabled flag. Play and SetFreq are dropped
  // rather than postponed, while attenuator and channel are set; GetFreq answers 0 until audio is
  // enabled again.
  sound->Update(10, true);
  sound->SetAttenuator(0.25f);
  sound->SetChannelId(kMusicId);
  EXPECT_FLOAT_EQ(sound->GetVoice()->GetPitchRatio(), 1.0f);
  EXPECT_EQ(sound->GetVoice()->GetState(), KIV::ISound::kStopped);
  EXPECT_FLOAT_EQ(sound->GetFreq(), 0.0f);
  g_bAudioDisabled = false;
  EXPECT_FLOAT_EQ(sound->GetFreq(), 8000.0f) << "SetFreq did not store";
  EXPECT_FLOAT_EQ(sound->GetAttenuator(), 0.25f);
  EXPECT_EQ(sound->GetVoice()->GetDSPLineID(), kMusicId.ToUInt64());
}

TEST_F(SoundObjectTest, SoundWithoutAVoiceDoesNothing) {
  // Without a device no voice can be made: the sound reports and stays silent.
  SetSoundDevice(nullptr);
  KIV::CAudioDevice* saved = device;
  // GetInstance returns null after this, and the fixture's device pointer must not be used any
  // more.
  engine.ShutdownAudioDevice();
  ASSERT_EQ(KIV::CAudioDevice::GetInstance(), nullptr);
  // Static so that the hook, a lambda without captures, can count in it.
  static int s_noBuffer = 0;
  SetSoundDiagnosticHook([](bool failed, const char*, const char* message) {
    if (failed && std::string(message) == "no buffer") ++s_noBuffer;
  });
  {
    // The inner block ends the life of both objects before the hook is removed and the count is
    // checked, because the report made when the sound is destroyed is one of the 3.
    CZL_Sound3D sound;
    sound.SetGain(0.5f, true);
    sound.Play();
    sound.SetFreq(100.0f);
    sound.SetPos(KIV::GVector3{});
    sound.Update(10, true);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.GetVoice(), nullptr);
    CZL_SoundStream stream("Silent", false);
    stream.AttachStream("Music/None.wav", false);
    stream.Play();
    EXPECT_EQ(stream.GetState(), CZL_SoundStream::kNoVoice);
  }
  SetSoundDiagnosticHook(nullptr);
  EXPECT_EQ(s_noBuffer, 3);  // the sound made and destroyed, the stream attached
  (void)saved;
  manager->DestroySoundLib(lib);
}

// ---- streams

class SoundStreamTest : public SoundObjectTest {
 protected:
  // Writes mono 8-bit sound at 8000 Hz. Eight-bit WAV samples are unsigned with 128 as the middle,
  // so the file is silent; one byte makes one frame, and 8000 frames last 1 s.
  void WriteWav(const std::string& path, KIV::uint32 frames) {
    KIV::SWaveFormat format{1, 8, 8000, frames};
    std::vector<KIV::uint8> bytes;
    KIV::WriteWav(format, std::vector<KIV::uint8>(frames, 128), bytes);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
};

TEST_F(SoundStreamTest, VolumeFollowsChannelAndFollowsItsEnabledState) {
  std::filesystem::create_directories("Music");
  WriteWav("Music/Song.wav", 8000);
  CZL_SoundStream stream("Test", false);
  EXPECT_EQ(stream.GetChannel(), CObjectId("Music")) << "the first listed channel";
  EXPECT_EQ(stream.GetState(), CZL_SoundStream::kNoVoice);
  stream.AttachStream("Music\\Song.wav", false);
  ASSERT_TRUE(stream.HasSound());
  stream.SetChannel(kMusicId);
  stream.SetAttenuator(0.5f);
  // The gain is kept although the call returns false: it is part of the 0.2 x 0.8 x 0.5 = 0.08
  // measured after Play.
  EXPECT_FALSE(stream.SetGain(0.8f)) << "not playing: only stored";
  stream.Play();
  stream.Update(10);
  EXPECT_NEAR(stream.GetVolume(), 0.2f * 0.8f * 0.5f, 1e-6);
  EXPECT_EQ(stream.GetVoice()->GetDSPLineID(), kMusicId.ToUInt64());

  mixer->DisableChannel(kMusicId, false);
  stream.Update(10);
  EXPECT_FLOAT_EQ(stream.GetVolume(), 0.0f) << "silent before the pause";
  EXPECT_TRUE(stream.IsPaused());
  mixer->EnableChannel(kMusicId, false);
  stream.Update(10);
  EXPECT_TRUE(stream.IsPlaying());

  device->AdvanceFrame(1500.0);
  EXPECT_EQ(stream.GetState(), 0) << "the file ended";
  // Stop on a stream gives up its voice, unlike a pause, so the stream needs a new attach before
  // it can play again.
  stream.Stop();
  EXPECT_FALSE(stream.HasSound());
  stream.Play();
  EXPECT_EQ(stream.GetState(), CZL_SoundStream::kNoVoice) << "Stop then Play does nothing";
}

TEST_F(SoundStreamTest, TemplatesAttachTheirBankStreamOnce) {
  CZL_SoundTemplate* tune = Template("Tune");
  CZL_SoundStream stream("Test", false);
  EXPECT_FALSE(tune->IsAttachedTo(&stream));
  tune->AttachStream(&stream);
  ASSERT_TRUE(tune->IsAttachedTo(&stream));
  EXPECT_EQ(stream.GetChannel(), kMusicId);
  KIV::ISound* voice = stream.GetVoice();
  EXPECT_TRUE(voice->IsStreamOpen());
  EXPECT_EQ(voice->GetWaveName(), "Tune");
  tune->AttachStream(&stream);
  EXPECT_EQ(stream.GetVoice(), voice) << "the second attach changes nothing";
  EXPECT_FALSE(Template("Beep")->IsAttachedTo(&stream));
  // Preparing the stream drops its voice, and with it the link to the template.
  stream.PrepareStream(0, false);
  EXPECT_FALSE(stream.HasSound());
  EXPECT_FALSE(tune->IsAttachedTo(&stream));
}

TEST_F(SoundStreamTest, OverlongFileNamesAreRefused) {
  CZL_SoundStream stream("Test", false);
  const std::string longName(300, 'a');
  stream.AttachStream(longName.c_str(), false);
  EXPECT_FALSE(stream.HasSound());
  // The name stays empty: 300 characters are refused as a whole instead of being cut to fit.
  EXPECT_STREQ(stream.GetFileName(), "");
}

}  // namespace

/*
 * Builds a working audio stack for each test and provides writers for the data it loads. Set-up
 * runs from the folder through the engine and audio device to the settings file, and the audio
 * manager starts last because it needs all of these. Tear-down clears the process-wide pieces, so
 * one test's device or reader does not reach the next. Derived fixtures then call the helpers to
 * write wave descriptions and matching banks before loading them.
 */
#pragma once
// The sound tests' fixture: an engine with its audio device, a temporary game folder and a started
// audio manager; helpers write banks and description files there.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kiv/audio/AudioDevice.h"
#include "kiv/audio/WaveBank.h"
#include "kiv/engine/Engine.h"
#include "kiv/engine/EngineParams.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace soundtest {

inline const char* const kLibSettings =
    "<AudioManagerSettings>"
    "<Channels><ChannelId>SoundFX</ChannelId></Channels>"
    "<Channels><ChannelId>Engine</ChannelId></Channels>"
    "<Channels><ChannelId>MenuFX</ChannelId><Trigger>false</Trigger></Channels>"
    "</AudioManagerSettings>";

class SoundLibTest : public xmltest::XmlFolderTest {
 protected:
  // Read during SetUp, just before the manager starts, so a derived fixture must override this to
  // change the channels; changing them later has no effect on that step.
  virtual const char* Settings() const { return kLibSettings; }
  // An ASSERT here leaves only this function, so a derived SetUp must check HasFatalFailure before
  // using manager, which is set last and stays null until then.
  void SetUp() override {
    xmltest::XmlFolderTest::SetUp();
    g_bAudioDisabled = false;
    KIV::SEngineParams params;
    params.m_uWidth = 640;
    params.m_uHeight = 480;
    params.m_szProductName = "ZEPH";
    ASSERT_EQ(engine.Initialize(params), 1);
    KIV::SAudioParams audio;
    std::strcpy(audio.m_szGlobalSettingsFile, "Sfx\\Global.xgs");
    ASSERT_EQ(engine.InitAudioDevice(audio), 1);
    ASSERT_TRUE(MakeImage("Sfx/AudioManagerSettings.xml", Settings()));
    ASSERT_TRUE(CZL_AudioManager::InitManager(&engine, false));
    manager = CZL_AudioManager::GetInstance();
  }
  // The manager goes while the engine is still running, and the device and file reader are unset
  // before Terminate, so nothing global still refers to the engine.
  void TearDown() override {
    CZL_AudioManager::DestroyInstance();
    SetSoundDevice(nullptr);
    KIV::CXWaveBank::SetFileReader(nullptr);
    engine.Terminate();
    g_bAudioDisabled = false;
    xmltest::XmlFolderTest::TearDown();
  }
  // A bank with the named mono waves at 8 kHz (or rate), 50 ms unless frames says otherwise.
  void WriteBank(const std::string& path, const std::vector<std::string>& names, KIV::uint32 frames = 400,
                 KIV::uint32 rate = 8000) {
    std::vector<KIV::SWaveEntry> entries;
    std::vector<std::vector<KIV::uint8>> samples;
    for (const std::string& name : names) {
      KIV::SWaveEntry& e = entries.emplace_back();
      e.m_name = name;
      e.m_format = {1, 8, rate, frames};
      // 128 is the midpoint of unsigned 8-bit samples, so the waves are silent; the default 400
      // frames at 8000 Hz last 0.05 s.
      samples.emplace_back(frames, 128);
    }
    std::vector<KIV::uint8> bytes;
    std::string error;
    ASSERT_TRUE(KIV::CXWaveBank::Write(entries, samples, bytes, error)) << error;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static std::string Wave(const std::string& name, bool is3D = true) {
    return "<Wave><szResourceName>" + name + "</szResourceName><szFileName>" + name +
           "</szFileName><fAttenuator>1</fAttenuator><ChannelId>SoundFX</ChannelId><bIs3D>" +
           (is3D ? "true" : "false") + "</bIs3D></Wave>";
  }
  // A library of 3D waves: its description image and its bank (half-second waves).
  void Pack(const std::string& path, const std::vector<std::string>& waves, KIV::uint32 rate = 8000) {
    std::string pack = "<WavePack>";
    for (const std::string& n : waves) pack += Wave(n);
    ASSERT_TRUE(MakeImage(path + ".xml", pack + "</WavePack>"));
    // The frame count is fixed, so the half second holds only at 8000 Hz; at 16000 Hz the same
    // 4000 frames last 0.25 s.
    WriteBank(path + ".xwb", waves, 4000, rate);
  }
  KIV::CEngine engine;
  CZL_AudioManager* manager = nullptr;
};

}  // namespace soundtest

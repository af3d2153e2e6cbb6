/*
 * Checks the audio side of the engine through three groups of tests. The bank tests write a
 * two-wave bank in memory, read it back, and then spoil single fields to see the load refused; the
 * wav test does the same for a wav header. The device tests share a fixture that owns one device
 * and one loaded bank, set waves on voices, and move time on by hand with AdvanceFrame, so every
 * position is exact arithmetic and no real clock is involved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kiv/audio/AudioDevice.h"
#include "kiv/audio/WaveBank.h"
#include "kiv/engine/EngineParams.h"

namespace {

using KIV::CAudioDevice;
using KIV::CSoundManager;
using KIV::CXWaveBank;
using KIV::ISound;
using KIV::SWaveEntry;
using KIV::SWaveFormat;
using KIV::uint8;

// A bank of two mono 16-bit waves: "Short" (100 ms at 8 kHz) and "Long" (1 s).
std::vector<uint8> TwoWaveBank() {
  // The sample sizes have to agree with the formats, since a mono 16-bit frame takes 2 bytes: 800
  // frames make 1600 bytes and 8000 frames make 16000.
  std::vector<SWaveEntry> entries(2);
  entries[0].m_name = "Short";
  entries[0].m_format = {1, 16, 8000, 800};
  entries[1].m_name = "Long";
  entries[1].m_format = {1, 16, 8000, 8000};
  std::vector<std::vector<uint8>> samples = {std::vector<uint8>(1600, 1), std::vector<uint8>(16000, 2)};
  std::vector<uint8> out;
  std::string error;
  EXPECT_TRUE(CXWaveBank::Write(entries, samples, out, error)) << error;
  return out;
}

// Overwrites four bytes in little-endian order, so 1599 (0x63F) is stored as 3F 06 00 00. Nothing
// checks the range: at + 4 must not exceed the size of b.
void Put32(std::vector<uint8>& b, size_t at, KIV::uint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8>(v >> (8 * i));
}

TEST(AudioBankTest, WrittenBankReadsBackWithItsEntries) {
  const std::vector<uint8> bytes = TwoWaveBank();
  CXWaveBank* bank = new CXWaveBank();
  ASSERT_TRUE(bank->LoadFromMemory(bytes.data(), bytes.size(), false)) << bank->GetError();
  EXPECT_EQ(bank->GetEntryCount(), 2u);
  EXPECT_EQ(bank->FindEntry("Long"), bank->GetHandle(1));
  // Names match by exact case, and 0 is the answer for "no such entry", which is why GetEntry(0)
  // must give null too.
  EXPECT_EQ(bank->FindEntry("long"), 0u);
  EXPECT_EQ(bank->GetEntry(bank->GetHandle(0))->m_format.GetLengthMs(), 100u);
  EXPECT_EQ(bank->GetEntry(0), nullptr);
  EXPECT_EQ(bank->GetHandle(2), 0u);
  EXPECT_EQ(bank->GetEntry(bank->GetHandle(1) + 1), nullptr);
  // Handles name their bank: another bank's handles are not this one's.
  CXWaveBank* other = new CXWaveBank();
  ASSERT_TRUE(other->LoadFromMemory(bytes.data(), bytes.size(), false));
  EXPECT_NE(other->GetHandle(0), bank->GetHandle(0));
  EXPECT_EQ(bank->GetEntry(other->GetHandle(0)), nullptr);
  EXPECT_EQ(CXWaveBank::FromHandle(other->GetHandle(1)), other);
  EXPECT_EQ(CXWaveBank::FromHandle(bank->GetHandle(1)), bank);
  // The handle is saved while the bank still lives, because the next Release drops the last
  // reference. Looking it up afterwards must give null, not a pointer to the destroyed bank.
  const KIV::uint32 gone = other->GetHandle(0);
  EXPECT_EQ(other->Release(), 0);
  EXPECT_EQ(CXWaveBank::FromHandle(gone), nullptr);
  EXPECT_EQ(bank->Release(), 0);
}

TEST(AudioBankTest, MalformedBanksAreRefused) {
  const std::vector<uint8> good = TwoWaveBank();
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8>&);
  };
  // Each case breaks one thing in a fresh copy of the good bank, at fixed offsets: the count is at
  // 8, the first entry starts at 12 with its 32-byte name, and its offset and size are at 56 and
  // 60. The offset 0xFFFFFFF0 tests overflow: adding the 1600 bytes in 32 bits would wrap to 1584,
  // which lies inside the file.
  const Case cases[] = {
      {"empty", [](std::vector<uint8>& b) { b.clear(); }},
      {"bad magic", [](std::vector<uint8>& b) { b[0] = 'X'; }},
      {"bad version", [](std::vector<uint8>& b) { Put32(b, 4, 2); }},
      {"huge count", [](std::vector<uint8>& b) { Put32(b, 8, 0xFFFFFFFFu); }},
      {"table past the end", [](std::vector<uint8>& b) { b.resize(60); }},
      {"name not terminated", [](std::vector<uint8>& b) { std::memset(&b[12], 'a', 32); }},
      {"three channels", [](std::vector<uint8>& b) { b[44] = 3; }},
      {"zero rate", [](std::vector<uint8>& b) { Put32(b, 48, 0); }},
      {"size not matching the format", [](std::vector<uint8>& b) { Put32(b, 60, 1599); }},
      {"offset into the table", [](std::vector<uint8>& b) { Put32(b, 56, 12); }},
      {"data past the end", [](std::vector<uint8>& b) { Put32(b, 56, 0xFFFFFFF0u); }},
      {"truncated samples", [](std::vector<uint8>& b) { b.pop_back(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8> bytes = good;
    c.spoil(bytes);
    CXWaveBank* bank = new CXWaveBank();
    EXPECT_FALSE(bank->LoadFromMemory(bytes.data(), bytes.size(), false));
    EXPECT_FALSE(bank->GetError().empty());
    // A refused load must leave the bank empty, with no entries kept from the part that was read
    // before the error.
    EXPECT_EQ(bank->GetEntryCount(), 0u);
    bank->Release();
  }
}

TEST(AudioBankTest, WavFilesAreCheckedAgainstTheirChunks) {
  std::vector<uint8> wav;
  // The format is passed with 0 frames, yet 22050 are read back, so the count follows from the
  // data: 88200 bytes at 4 bytes per stereo 16-bit frame.
  KIV::WriteWav({2, 16, 22050, 0}, std::vector<uint8>(22050 * 4), wav);
  SWaveFormat format;
  std::string error;
  ASSERT_TRUE(KIV::ReadWavFormat(wav.data(), wav.size(), format, error)) << error;
  EXPECT_EQ(format.m_channels, 2);
  EXPECT_EQ(format.m_frames, 22050u);
  EXPECT_EQ(format.GetLengthMs(), 1000u);

  std::vector<uint8> truncated(wav.begin(), wav.end() - 1);
  EXPECT_FALSE(KIV::ReadWavFormat(truncated.data(), truncated.size(), format, error));
  std::vector<uint8> notPcm = wav;
  notPcm[20] = 3;
  EXPECT_FALSE(KIV::ReadWavFormat(notPcm.data(), notPcm.size(), format, error));
  // Twelve bytes hold just the RIFF header, so neither a format chunk nor a data chunk follows.
  std::vector<uint8> header(wav.begin(), wav.begin() + 12);
  EXPECT_FALSE(KIV::ReadWavFormat(header.data(), header.size(), format, error));
}

class AudioDeviceTest : public ::testing::Test {
 protected:
  AudioDeviceTest() : device(KIV::SAudioParams{}) {
    const std::vector<uint8> bytes = TwoWaveBank();
    bank = new CXWaveBank();
    EXPECT_TRUE(bank->LoadFromMemory(bytes.data(), bytes.size(), false));
  }
  // Drops the fixture's own reference. The body runs before the members are destroyed, so the
  // device still exists at this point; a test must release its voices itself.
  ~AudioDeviceTest() override { bank->Release(); }
  CAudioDevice device;
  CXWaveBank* bank = nullptr;
};

TEST_F(AudioDeviceTest, VoicesAdvanceByPitchAndOneShotsStopAtTheirEnd) {
  ASSERT_EQ(CAudioDevice::GetInstance(), &device);
  ISound* voice = CSoundManager::Create(CSoundManager::kClass2D);
  ISound* looping = CSoundManager::Create(CSoundManager::kClass3D);
  ASSERT_NE(voice, nullptr);
  ASSERT_NE(looping, nullptr);
  EXPECT_EQ(CSoundManager::Create(0x12345678u), nullptr);
  EXPECT_EQ(device.GetVoices().size(), 2u);
  EXPECT_EQ(looping->GetKind(), ISound::kKind3D);

  // Playing without a wave is ignored, not remembered: the voice stays stopped and needs another
  // Play after SetWave.
  voice->Play();  // no wave yet
  EXPECT_EQ(voice->GetState(), ISound::kStopped);
  ASSERT_TRUE(voice->SetWave(bank, bank->GetHandle(0)));
  // One reference belongs to the fixture and one to the voice, so a bank cannot go away under a
  // voice that uses it.
  EXPECT_EQ(bank->GetRefCount(), 2);
  // A handle that names no entry is refused and the earlier wave stays set, as the voice still
  // plays the 100 ms wave below.
  EXPECT_FALSE(voice->SetWave(bank, bank->GetHandle(0) + 9));
  voice->SetPitchRatio(2.0f);
  voice->Play();
  device.AdvanceFrame(20.0);
  EXPECT_DOUBLE_EQ(voice->GetPositionMs(), 40.0);
  voice->Pause();
  device.AdvanceFrame(20.0);
  EXPECT_EQ(voice->GetState(), ISound::kPaused);
  EXPECT_DOUBLE_EQ(voice->GetPositionMs(), 40.0);
  voice->Play();
  device.AdvanceFrame(30.0);  // 40 + 60 = the wave's 100 ms
  EXPECT_EQ(voice->GetState(), ISound::kStopped);

  ASSERT_TRUE(looping->SetWave(bank, bank->GetHandle(0)));
  looping->SetLooping(true);
  looping->Play();
  // The loop carries the overshoot on instead of restarting at zero: 130 ms into a 100 ms wave is
  // position 30.
  device.AdvanceFrame(130.0);
  EXPECT_EQ(looping->GetState(), ISound::kPlaying);
  EXPECT_NEAR(looping->GetPositionMs(), 30.0, 1e-9);

  // The count goes from 1 to 2 and back to 1, so the first Release keeps the voice and the second
  // destroys it. That also takes it off the device's list and gives up its bank reference.
  voice->AddRef();
  EXPECT_EQ(voice->Release(), 1);
  EXPECT_EQ(voice->Release(), 0);
  looping->Release();
  EXPECT_TRUE(device.GetVoices().empty());
  EXPECT_EQ(bank->GetRefCount(), 1);
}

// The frame moves on only the playing voices, however they stop: by their end in the middle of the
// walk, by a call, by a pause or by going away while they play.
TEST_F(AudioDeviceTest, OnlyPlayingVoicesMoveOnWhateverStopsThemDuringTheFrames) {
  struct Voice {
    float pitch;
    bool looping;
    ISound* sound = nullptr;
  };
  // One-shots of the 100 ms wave at pitch 2 end in the third 20 ms frame, between the loops.
  std::vector<Voice> voices = {{2.0f, false}, {1.0f, true}, {2.0f, false}, {0.5f, true},
                               {2.0f, false}, {1.0f, false}, {3.0f, true}};
  for (Voice& v : voices) {
    v.sound = CSoundManager::Create(CSoundManager::kClass3D);
    ASSERT_TRUE(v.sound->SetWave(bank, bank->GetHandle(0)));
    v.sound->SetPitchRatio(v.pitch);
    v.sound->SetLooping(v.looping);
    v.sound->Play();
  }
  ISound* idle = CSoundManager::Create(CSoundManager::kClass2D);
  ASSERT_TRUE(idle->SetWave(bank, bank->GetHandle(0)));
  device.AdvanceFrame(20.0);
  voices[5].sound->Pause();
  voices[1].sound->Release();  // goes while it plays
  voices[1].sound = nullptr;
  device.AdvanceFrame(20.0);
  device.AdvanceFrame(20.0);
  voices[5].sound->Play();
  device.AdvanceFrame(20.0);
  struct Expected {
    int state;
    double positionMs;
  };
  // Positions follow frame by frame: voice 3 makes four steps of 10 ms, voice 5 misses two frames
  // while paused and gets 20 + 20, and voice 6 goes 60, 120 wrapped to 20, 80, 140 wrapped to 40.
  // The second row is only a filler that keeps the indices aligned, since that voice is gone.
  const Expected expected[] = {{ISound::kStopped, 0.0}, {0, 0.0},  {ISound::kStopped, 0.0}, {ISound::kPlaying, 40.0},
                               {ISound::kStopped, 0.0}, {ISound::kPlaying, 40.0}, {ISound::kPlaying, 40.0}};
  for (size_t i = 0; i < voices.size(); ++i) {
    if (voices[i].sound == nullptr) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(voices[i].sound->GetState(), expected[i].state);
    EXPECT_NEAR(voices[i].sound->GetPositionMs(), expected[i].positionMs, 1e-9);
  }
  EXPECT_EQ(idle->GetState(), ISound::kStopped);
  EXPECT_EQ(idle->GetPositionMs(), 0.0);
  // Played again, a one-shot moves on from its start.
  voices[0].sound->Play();
  device.AdvanceFrame(10.0);
  EXPECT_DOUBLE_EQ(voices[0].sound->GetPositionMs(), 20.0);
  // The sizes agree because one of the seven voices was released and the idle one was added;
  // stopped voices stay listed until they are released.
  EXPECT_EQ(device.GetVoices().size(), voices.size());
  for (Voice& v : voices) {
    if (v.sound != nullptr) v.sound->Release();
  }
  idle->Release();
  EXPECT_TRUE(device.GetVoices().empty());

  // A voice that outlives its device still plays, stops and goes without it.
  ISound* orphan = nullptr;
  {
    CAudioDevice other{KIV::SAudioParams{}};
    orphan = CSoundManager::Create(CSoundManager::kClass2D);
    ASSERT_TRUE(orphan->SetWave(bank, bank->GetHandle(0)));
    orphan->Play();
  }
  orphan->Stop();
  orphan->Play();
  EXPECT_EQ(orphan->GetState(), ISound::kPlaying);
  orphan->Release();
}

TEST_F(AudioDeviceTest, LinesAreRegisteredConfiguredAndFoundWithTheirEffects) {
  KIV::CDSPReverb reverb;
  reverb.m_params.m_fDecayTime = 3.0f;
  const KIV::IDSPEffect* effects[] = {&reverb};
  const KIV::uint64 master = KIV::IDSPLine::DSPMASTERLINE;
  device.RegisterDSPLine(0, 7, &master, 1, effects, 1);
  EXPECT_EQ(device.FindDSPLine(7)->m_registeredIndex, 0);
  EXPECT_FALSE(device.FindDSPLine(7)->m_configured);
  // Configuring an id that was never registered creates the line, here one without effects, so the
  // device ends up with two.
  device.ConfigureDSPLine(8, nullptr, 0, nullptr, 0);
  device.ConfigureDSPLine(7, &master, 1, effects, 1);
  ASSERT_EQ(device.GetDSPLines().size(), 2u);
  const KIV::IDSPLine* line = device.FindDSPLine(7);
  EXPECT_TRUE(line->m_configured);
  ASSERT_EQ(line->m_effects.size(), 1u);  // a configuration replaces the registered copies
  auto* copy = dynamic_cast<KIV::CDSPReverb*>(line->FindEffect("Reverb"));
  ASSERT_NE(copy, nullptr);
  // The device keeps its own copy of the effect with the parameter values, so changing or
  // destroying the caller's object does not reach the line.
  EXPECT_NE(copy, &reverb);
  EXPECT_FLOAT_EQ(copy->m_params.m_fDecayTime, 3.0f);
  EXPECT_TRUE(device.EnableEffect(7, "Reverb", false));
  EXPECT_FALSE(copy->m_bEnabled);
  EXPECT_FALSE(device.EnableEffect(8, "Reverb", true));
  EXPECT_EQ(device.FindDSPLine(99), nullptr);
}

TEST(AudioDeviceLifeTest, NoVoicesWithoutADeviceAndMuteIsKept) {
  // This is a plain TEST because the fixture would already have made a device, and the first check
  // needs none to exist.
  EXPECT_EQ(CSoundManager::Create(CSoundManager::kClass2D), nullptr);
  KIV::SAudioParams params;
  params.m_bMute = 1;
  CAudioDevice device(params);
  EXPECT_TRUE(device.IsMuted());
}

}  // namespace

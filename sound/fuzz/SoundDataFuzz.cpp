// Fuzz target: the sound library's readers, each given any bytes. The first byte picks the reader:
//   0  the audio manager's settings document (binary image of "Fuzz.xml"), made into a mixer that is
//      then asked about its channels, groups and presets
//   1  a wave pack description file (binary image of "Fuzz.xml"; its bank is missing)
//   2  a ".xwb" wave bank, in memory or streamed, its entries then looked up
//   3  a RIFF ".wav" stream file
//   4  an album script ("Fuzz.alb") loaded into a stream player, whose songs are then played
//   5  a jukebox document (binary image of "Fuzz.xml"); its presets' players are released afterwards
// The audio manager runs without an engine device, so the players' streams have no voices.
#include <cstdint>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/audio/WaveBank.h"
#include "sound/library/AudioManagerSettings.h"
#include "sound/library/WavePack.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_JukeBox.h"
#include "sound/library/ZL_Mixer.h"
#include "sound/library/ZL_StreamPlayer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void FuzzSettings() {
  XmlMetadataReader reader;
  auto* settings =
      static_cast<CZL_AudioManagerSettings*>(reader.ReadFile("Fuzz.xml", nullptr, CZL_AudioManagerSettings::GetMetadata()));
  if (settings == nullptr) return;
  {
    CZL_Mixer mixer(*settings);
    for (int i = -1; i <= mixer.GetChannelListSize(); ++i) {
      const CObjectId id = mixer.GetChannelId(i);
      mixer.SetMasterVolume(id, 0.5f);
      mixer.DisableChannel(id, false);
      mixer.GetFinalVolume(id);
      mixer.EnableChannelByIndex(i);
      mixer.GetVolumeByIndex(i);
    }
    for (const char* name : {"GameSounds", "a", ""}) {
      mixer.DisableChannelGroup(CObjectId(name), true);
      mixer.SetGroupVolumeAttenuator(CObjectId(name), 0.25f);
      mixer.GetGroupVolumeReference(CObjectId(name));
      mixer.FindPreset(CObjectId(name));
    }
  }
  MemDelete(settings);
}

void FuzzWavePack() {
  CWavePack pack;
  pack.Load("Fuzz.xml", true);
  for (int i = -1; i <= pack.GetWaveCount(); ++i) {
    if (CWave* wave = pack.GetWave(i)) {
      for (int c = 0; c < wave->m_channelCount; ++c) (void)wave->m_handles[c];
    }
  }
}

void FuzzBank(const uint8_t* data, size_t size, bool streamed) {
  KIV::CXWaveBank* bank = new KIV::CXWaveBank();
  if (bank->LoadFromMemory(data, size, streamed)) {
    for (KIV::uint32 i = 0; i <= bank->GetEntryCount(); ++i) {
      const KIV::SWaveEntry* entry = bank->GetEntry(bank->GetHandle(i));
      if (entry != nullptr) bank->FindEntry(entry->m_name.c_str());
    }
  }
  bank->Release();
}

void FuzzAlbum(bool report) {
  CZL_StreamPlayer player(0);
  player.LoadAlbum("Fuzz.alb", report);
  for (int style = 0; style <= CZL_StreamPlayer::kMaxStyle + 1; ++style) {
    player.SetPlayStyle(style);
    for (int i = -1; i <= player.GetSongCount(); ++i) {
      player.Play(i, i % 3 - 1);
      player.Update(6000);
    }
    player.Stop(false);
  }
  char name[64];
  player.GetSongName(name, sizeof name);
}

void FuzzJukeBox() {
  CZL_AudioManager* manager = CZL_AudioManager::GetInstance();
  if (manager == nullptr) return;
  {
    CZL_JukeBox box;
    box.Load("Fuzz.xml", true);
    for (int usage : {0, 2, 2, 2, -1, 12, 99, 0}) box.SelectMusic(usage, 0.016f, -1);
  }
  for (int i = 0; i < CZL_AudioManager::kMaxStreamPlayers; ++i) manager->ReleaseStreamPlayer(manager->GetAlbum(i));
  manager->Update(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp;
  fuzzsupport::StartFileLayer();
  // An audio manager over a small mixer, without a device: the library runs, no voice is made.
  std::error_code ec;
  std::filesystem::create_directories("Sfx", ec);
  std::ofstream("Sfx/AudioManagerSettings.xml")
      << "<AudioManagerSettings><Channels><ChannelId>Music</ChannelId></Channels></AudioManagerSettings>";
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() | CZL_AbsXmlMng::kOptionParseText);
  CZL_AudioManager::InitManager(nullptr, false);
  g_bAudioDisabled = false;
  // The game reads every document from its binary image.
  xml->SetOptions(xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size == 0 || size > (1u << 20)) return 0;
  const int pick = data[0] % 6;
  if (pick <= 1 || pick >= 4) {
    const char* name = pick == 4 ? "Fuzz.alb" : "Fuzz.bml";
    if (!fuzzsupport::ServeFromRam(name, data + 1, size - 1)) {
      fuzzsupport::ResetFileLayer();
      return 0;
    }
    if (pick == 0) FuzzSettings();
    else if (pick == 1) FuzzWavePack();
    else if (pick == 4) FuzzAlbum((data[0] & 0x80) != 0);
    else FuzzJukeBox();
    fuzzsupport::ResetFileLayer();
  } else if (pick == 2) {
    FuzzBank(data + 1, size - 1, (data[0] & 0x80) != 0);
  } else {
    KIV::SWaveFormat format;
    std::string error;
    KIV::ReadWavFormat(data + 1, size - 1, format, error);
  }
  return 0;
}

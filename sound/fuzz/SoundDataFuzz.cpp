// Fuzz target: the sound library's readers, each given any bytes. The first byte picks the reader:
//   0  the audio manager's settings document (binary image of "Fuzz.xml"), made into a mixer that is
//      then asked about its channels, groups and presets
//   1  a wave pack description file (binary image of "Fuzz.xml"; its bank is missing)
//   2  a ".xwb" wave bank, in memory or streamed, its entries then looked up
//   3  a RIFF ".wav" stream file
#include <cstdint>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/audio/WaveBank.h"
#include "sound/library/AudioManagerSettings.h"
#include "sound/library/WavePack.h"
#include "sound/library/ZL_Mixer.h"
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
  MemDeleteTagged(settings, 0, "", 0, "");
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  // The game reads every document from its binary image.
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const int pick = data[0] % 4;
  if (pick <= 1) {
    if (!fuzzsupport::ServeFromRam("Fuzz.bml", data + 1, size - 1)) {
      fuzzsupport::ResetFileLayer();
      return 0;
    }
    if (pick == 0) FuzzSettings();
    else FuzzWavePack();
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

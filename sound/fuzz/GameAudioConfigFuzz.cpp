// Fuzz target: the game audio's configuration readers, each given any bytes as the binary image of
// "Fuzz.xml". The first byte picks the reader:
//   0  the audio configuration, whose presets the sound manager then applies (switches, pause)
//   1  the vehicle sound-script binding, then looked up
//   2  the ambience song binding, then asked for songs
//   3  a sound listener preset, then used to place the ear in every view
// The audio manager runs without an engine device.
#include <cstdint>

#include "genericlib/fuzz/FuzzSupport.h"
#include "sound/game/RaceSoundListener.h"
#include "sound/game/ZL_SoundManager.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

void FuzzAudioConfig() {
  CZL_SoundManager sound;
  if (!sound.LoadAudioGeneralSettings("Fuzz.xml")) return;
  sound.EnableGameSounds(false);
  sound.EnableEngineSounds(false);
  sound.SyncMusicChannel();
  sound.SetPaused(true, false);
  sound.SetPaused(false, true);
  sound.SetAmbientSoundsActive(true);
  sound.Update(0.016f, false);
  sound.ReleaseVehicleSounds();
}

void FuzzVehicleBinding() {
  CZL_SoundManager sound;
  sound.LoadSoundScriptBindingFile("Fuzz.xml");
  std::string name;
  for (const char* key : {"", "VEH_VORTA_450", "a"}) sound.GetVehicleScript(CObjectId(key), name);
}

void FuzzAmbienceBinding() {
  CZL_SoundManager sound;
  if (!sound.LoadAmbienceBindingFile("Fuzz.xml")) return;
  for (const char* track : {"", "DefaultTrack", "a"}) {
    for (const char* weather : {"", "WC_RAIN", "a"}) sound.GetAmbienceSongIndex(CObjectId(track), CObjectId(weather));
  }
}

void FuzzListenerPreset(bool report) {
  RaceSoundListener listener;
  RaceSoundListener main;
  listener.LoadRaceSoundListenerPreset("Fuzz.xml", report);
  RaceSoundListener::CameraRecord record;
  record.cameraPosition = {3.0f, 1.0f, 250.0f};
  for (int view = -1; view <= 11; ++view) {
    record.viewCode = view;
    record.lookingBack = (view & 1) != 0;
    listener.Refresh(record);
    listener.BuildFrame(main);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp;
  fuzzsupport::StartFileLayer();
  std::error_code ec;
  std::filesystem::create_directories("Sfx", ec);
  std::ofstream("Sfx/AudioManagerSettings.xml")
      << "<AudioManagerSettings><Channels><ChannelId>Voice</ChannelId></Channels>"
         "<ChannelsGroup><GroupId>GameSounds</GroupId><Channels>Voice</Channels></ChannelsGroup>"
         "</AudioManagerSettings>";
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
  if (!fuzzsupport::ServeFromRam("Fuzz.bml", data + 1, size - 1)) {
    fuzzsupport::ResetFileLayer();
    return 0;
  }
  switch (data[0] % 4) {
    case 0: FuzzAudioConfig(); break;
    case 1: FuzzVehicleBinding(); break;
    case 2: FuzzAmbienceBinding(); break;
    default: FuzzListenerPreset((data[0] & 0x80) != 0); break;
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}

#pragma once
// libvestibule.so: the launcher settings library that the game calls before its engine starts.
//
// The game calls ShowConfigurationDialog(false, devices) once; a result of 2 ends the game. After a
// result of 1 the getters answer any number of times: the video, audio and language getters read
// "Config.ini" again at each call, GetGameSettingsStruct hands out the record kept by the last
// successful ShowConfigurationDialog. Every entry point has C linkage and its undecorated name.
#include <cstddef>
#include <cstdint>

#define VESTIBULE_API __attribute__((visibility("default")))

// One display mode of an adapter, in the engine's order.
struct EngineDisplayMode {
  uint32_t m_width;
  uint32_t m_height;
  uint32_t m_refreshRate;  // hertz
  uint32_t m_reserved[2];
};

// One video adapter as the engine enumerates it.
struct EngineAdapterInfo {
  const char* m_name;             // ANSI text; null or empty when the engine has none
  uint8_t m_unsupported;          // non-zero when the adapter lacks the shader model the game needs
  uint64_t m_videoMemory;         // bytes, 0 when not reported
  uint64_t m_videoMemoryShared;   // bytes, 0 when not reported
  uint64_t m_freeVideoMemory;     // bytes
  uint32_t m_modeCount;
  const EngineDisplayMode* m_modes;
};

// One audio device as the engine enumerates it.
struct EngineAudioDeviceInfo {
  const char* m_name;  // ANSI text
};

// The engine's growable arrays as the launcher reads them: count, capacity, entries.
struct EngineAdapterList {
  uint32_t m_count;
  uint32_t m_capacity;
  const EngineAdapterInfo* m_entries;
};

struct EngineAudioDeviceList {
  uint32_t m_count;
  uint32_t m_capacity;
  const EngineAudioDeviceInfo* m_entries;
};

// The engine's record of enumerated devices; the launcher only reads it.
struct EngineDeviceInfo {
  uint32_t m_reserved;
  EngineAdapterList m_adapters;
  EngineAudioDeviceList m_audioDevices;
};

// Values of the audio page that the launcher only initialises and carries.
struct AudioSubSettings {
  char16_t m_wszNameA[64];  // at most 63 units and a terminator
  char16_t m_wszNameB[64];
  int64_t m_aValues[4];
  int32_t m_iParamA;
  int32_t m_iParamB;
};

// The launcher's settings record, 536 bytes. "Settings.dat" holds the same bytes (but for the
// password), written and read field by field at these offsets.
struct GameSettingsStruct {
  int32_t m_iFog;                    //   0
  int32_t m_iDepthOfField;           //   4
  int32_t m_iWetEffects;             //   8
  int32_t m_iFixedOn;                //  12
  int32_t m_iDynamicShadows;         //  16
  int32_t m_iParticles;              //  20
  int32_t m_iMotionBlur;             //  24
  int32_t m_iReserved;               //  28
  int32_t m_iHiResTextures;          //  32
  int32_t m_iHeightmapPresetIndex;   //  36
  int32_t m_iHeightmapPreset;        //  40: the field the game reads
  // The account texts: 64 complemented bytes (text, terminator, zeros) and a marker byte that is 1
  // in the complemented form. A first byte of 0 means an empty text.
  char m_szAccountId[65];            //  44
  char m_szAccountEmail[65];         // 109
  char m_szAccountPassword[65];      // 174
  char m_padding;                    // 239
  AudioSubSettings m_AudioSub;       // 240
};

static_assert(sizeof(AudioSubSettings) == 296, "AudioSubSettings is a fixed record");
static_assert(offsetof(AudioSubSettings, m_aValues) == 256, "AudioSubSettings layout");
static_assert(sizeof(GameSettingsStruct) == 536, "GameSettingsStruct is a fixed record");
static_assert(offsetof(GameSettingsStruct, m_szAccountId) == 44, "GameSettingsStruct layout");
static_assert(offsetof(GameSettingsStruct, m_szAccountPassword) == 174, "GameSettingsStruct layout");
static_assert(offsetof(GameSettingsStruct, m_AudioSub) == 240, "GameSettingsStruct layout");

extern "C" {

// 1 when the settings are kept; 2 when set-up fails or the player leaves; -1 without a window.
VESTIBULE_API int ShowConfigurationDialog(bool skipDialog, const EngineDeviceInfo* devices);
// The kept record, valid until the library is unloaded; null before a successful
// ShowConfigurationDialog.
VESTIBULE_API GameSettingsStruct* GetGameSettingsStruct();

VESTIBULE_API bool GetVideoDeviceID(int* value);
VESTIBULE_API bool GetVideoVSyncState(int* value);
VESTIBULE_API bool GetVideoWindowedState(int* value);
VESTIBULE_API bool GetVideoWideScreenState(int* value);
VESTIBULE_API bool GetVideoMultiSampleQuality(int* value);
VESTIBULE_API bool GetVideoDeviceResolution(int* width, int* height);
VESTIBULE_API bool GetVideoDeviceRefreshRate(int* value);
VESTIBULE_API bool GetAudioHWAcceleration(int* value);
VESTIBULE_API bool GetAudioMute(int* value);
VESTIBULE_API bool GetAudioReverb(int* value);
VESTIBULE_API bool GetAudioFast3D(int* value);
VESTIBULE_API bool GetAudioVoices(int* value);
// "Mono" 0, "Stereo" 1, "Headphones" 2, "Surround" 3, "5.1" 4, "7.1" 5, anything else -1.
VESTIBULE_API bool GetSpeakersConfiguration(int* value);
// The game's language index of the stored language (0 for English and every language without one).
VESTIBULE_API bool GetLanguageID(unsigned* value);
// *length receives the byte length of the settings folder's path. With a buffer, the path is copied
// into *buffer, which must hold *length + 1 bytes, and terminated.
VESTIBULE_API bool GetApplicationDataPath(char** buffer, int* length);
// True when fileName exists in the current directory.
VESTIBULE_API bool CheckForModulePresence(const char* fileName);
// True when every module of the ';'-separated list is loaded in the process (0: this process).
VESTIBULE_API bool CheckForLoadedModules(unsigned processId, char* moduleList);

}  // extern "C"

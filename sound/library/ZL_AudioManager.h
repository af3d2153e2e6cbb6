#pragma once
// CZL_AudioManager: the root of the sound library, once per process. It owns the mixer.
namespace KIV {
class CEngine;
struct SListener;
}  // namespace KIV

class CZL_JukeBox;
class CZL_Mixer;
class CZL_SoundLib;
class CZL_StreamPlayer;
struct CZL_AudioManagerSettings;

class CZL_AudioManager {
 public:
  static constexpr int kMaxSoundLibs = 30;
  static constexpr int kMaxStreamPlayers = 30;
  static constexpr const char* kSettingsFile = "Sfx\\AudioManagerSettings.xml";

  // Reads the settings and makes the singleton. True when the library can play: a fresh manager on
  // an unmuted device.
  static bool InitManager(KIV::CEngine* engine, bool bCheck);
  static CZL_AudioManager* GetInstance();
  // Ends the singleton (tests and the program's shutdown).
  static void DestroyInstance();

  explicit CZL_AudioManager(const CZL_AudioManagerSettings& settings);
  ~CZL_AudioManager();
  CZL_AudioManager(const CZL_AudioManager&) = delete;
  CZL_AudioManager& operator=(const CZL_AudioManager&) = delete;

  CZL_Mixer* GetMixer() const { return m_mixer; }
  CZL_JukeBox* GetJukeBox() const { return m_pJukeBox; }
  // The device's 3D listener, null without a device.
  KIV::SListener* GetListener() const;

  // A library shared by name: the name's extension becomes ".xml"; null when disabled, when the 30
  // slots are taken or when the file does not load.
  CZL_SoundLib* CreateSoundLib(const char* fileName, bool bReportMissing, bool bDontLoad);
  // Drops one reference; the last frees the library and its slot.
  void DestroySoundLib(CZL_SoundLib* soundLib);
  CZL_SoundLib* GetSoundLibByName(const char* name) const;
  int GetSoundLibCount() const { return m_soundLibCount; }
  int GetSoundLibReferences(int slot) const { return slot >= 0 && slot < kMaxSoundLibs ? m_soundLibRefs[slot] : 0; }

  // A stream player in the lowest free slot, with the album loaded when one is named; null when
  // disabled or when the 30 slots are taken.
  CZL_StreamPlayer* CreateStreamPlayers(const char* albumFile);
  // The player of a slot; null for a free slot or an index outside 0 to 29.
  CZL_StreamPlayer* GetAlbum(int index) const;
  // The player is deleted by the next Update.
  void ReleaseStreamPlayer(CZL_StreamPlayer* player);
  int GetStreamPlayerCount() const { return m_streamPlayerCount; }
  // The jukebox, made and loaded on the first call.
  CZL_JukeBox* LoadJukeBox(const char* fileName);

  // Once per frame, with the frame time in whole milliseconds.
  void Update(int elapsedMs);

 private:
  CZL_Mixer* m_mixer = nullptr;
  CZL_JukeBox* m_pJukeBox = nullptr;
  CZL_SoundLib* m_soundLibs[kMaxSoundLibs] = {};
  int m_soundLibRefs[kMaxSoundLibs] = {};
  CZL_StreamPlayer* m_streamPlayers[kMaxStreamPlayers] = {};
  CZL_StreamPlayer* m_releaseMarks[kMaxStreamPlayers] = {};
  int m_streamPlayerCount = 0;
  int m_soundLibCount = 0;
};

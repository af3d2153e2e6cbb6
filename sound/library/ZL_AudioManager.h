#pragma once
// CZL_AudioManager: the root of the sound library, once per process. It owns the mixer.
namespace KIV {
class CEngine;
struct SListener;
}  // namespace KIV

class CZL_Mixer;
struct CZL_AudioManagerSettings;

class CZL_AudioManager {
 public:
  static constexpr int kMaxSoundLibs = 30;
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
  // The device's 3D listener, null without a device.
  KIV::SListener* GetListener() const;

  // Once per frame, with the frame time in whole milliseconds.
  void Update(int elapsedMs);

 private:
  CZL_Mixer* m_mixer = nullptr;
};

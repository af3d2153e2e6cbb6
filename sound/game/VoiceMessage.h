#pragma once
// One kind of co-driver remark with its own recorded samples: its script names the sample library
// and the volume under each camera view in a race and in a replay. The base plays a random sample;
// the kinds choose theirs.
#include <string>
#include <vector>

#include "kiv/core/Types.h"

class CZL_Sound;
class CZL_SoundLib;
class CZL_XmlElement;

class VoiceMessage {
 public:
  static constexpr size_t kMaxPath = 259;
  enum EView { kOutside = 0, kOutsideFar = 1, kBonnet = 2, kCockpit = 3, kTV = 4 };

  explicit VoiceMessage(int maxSamples);
  virtual ~VoiceMessage();
  VoiceMessage(const VoiceMessage&) = delete;
  VoiceMessage& operator=(const VoiceMessage&) = delete;

  virtual void Start();
  virtual bool IsPlaying() const;
  virtual void Stop();
  virtual void Update();
  virtual bool Init(const char* scriptPath, const std::string& languageFolder, int maxSamples, int priority, int kind,
                    bool playImmediately, const std::string& genderFolder);
  virtual void OnFinished() = 0;
  virtual void SelectViewAttenuator();
  virtual int GetKind() const { return m_kind; }
  virtual int GetPriority() const { return m_priority; }
  virtual bool IsPlayImmediately() const { return m_bPlayImmediately; }
  virtual bool ReadMessageConfig(CZL_XmlElement* /*element*/) { return true; }
  virtual bool PostInit() { return true; }
  virtual void PlayCurrent();

  void SetViewKind(int view) { m_viewKind = view; }
  void SetReplay(bool replay) { m_bReplay = replay; }
  bool ReadScript(const char* path);
  bool LoadSounds(const std::string& languageFolder, int maxSamples, const std::string& genderFolder);
  int PickRandomResource(int n);

  bool IsValidResource(int index) const { return index >= 0 && index < static_cast<int>(m_resourceCount); }
  int GetCurrentResource() const { return m_currentResource; }
  void SetCurrentResource(int index) { m_currentResource = index; }
  CZL_Sound* GetSound(int index) const {
    return index >= 0 && index < static_cast<int>(m_sounds.size()) ? m_sounds[static_cast<size_t>(index)] : nullptr;
  }
  KIV::uint32 GetResourceCount() const { return m_resourceCount; }
  const std::string& GetDictionaryPath() const { return m_dictionaryPath; }
  float GetMessageAttenuator() const { return m_fMessageAttenuator; }
  float GetViewAttenuator() const { return m_fViewAttenuator; }
  const float* GetRaceAttenuators() const { return m_raceAttenuators; }
  CZL_SoundLib* GetLibrary() const { return m_pLibrary; }
  void SetSeed(KIV::int32 seed) { m_seed = seed; }

  // The folder inserted just before the path's file name; false when the result would pass 259
  // characters.
  static bool InsertFolder(std::string& path, const std::string& folder);

 protected:
  // The current sample's gain for the view, and its update.
  void RefreshCurrent();

  CZL_SoundLib* m_pLibrary = nullptr;
  std::vector<CZL_Sound*> m_sounds;
  KIV::uint32 m_resourceCount = 0;
  std::string m_dictionaryPath = "Invalidname!";
  bool m_bLoaded = false;
  KIV::int32 m_seed;
  int m_currentResource = -1;
  int m_priority = 0;
  bool m_bPlayImmediately = false;
  int m_kind = -1;
  float m_fMessageAttenuator = 1.0f;
  float m_fViewAttenuator = 1.0f;
  float m_raceAttenuators[5] = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
  float m_replayAttenuators[5] = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
  int m_viewKind = 2;
  bool m_bReplay = false;
};

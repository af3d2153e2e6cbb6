#pragma once
// CZL_ZSound: a movie's sound character (DefineSound): a template of the menu sound libraries found
// by name, played on up to four voices of its own. A sound whose template is not loaded has no
// voices and starting it does nothing.
#include <array>
#include <string>

#include "movieplayer/characters/ZL_ZCharacter.h"

class CZL_Sound;
class CZL_SoundTemplate;
class CZL_ZSoundMng;
struct CZL_ZSoundInfo;

class CZL_ZSound : public CZL_ZCharacter {
 public:
  static constexpr int kVoiceCount = 4;
  // The kind of an initialised sound (0 until then).
  static constexpr Kind kSoundKind = kInitialisedSound;

  struct SVoice {
    CZL_Sound* voice = nullptr;
    CZL_ZSoundInfo* info = nullptr;
    KIV::uint8 ownsInfo = 0;
  };

  // Joins the end of the manager's list of sounds.
  CZL_ZSound(CZL_ZCharacterMng* characters, KIV::uint32 id, CZL_ZSoundMng* sounds);
  ~CZL_ZSound() override;

  void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
  const std::string& GetName() const { return m_name; }
  // Finds the template and makes the voices (level 1, not looping); the kind becomes 7.
  void Init() override;
  // Plays on the first voice that is not playing; a record owned is freed when nothing plays it.
  // A sound already playing keeps its place in the movie's playing list.
  void Start(CZL_ZSoundInfo* info, bool ownsInfo);
  // True when any voice plays.
  bool IsPlaying() const;

  bool NeedsFrame() override { return false; }
  bool IsDrawable() override { return false; }
  void Frame(CZL_ZPlacedObj*, float) override {}
  void Draw(CZL_ZPlacedObj*) override {}
  bool NeedsPostFrame() override { return false; }
  void PostFrame(CZL_ZPlacedObj*) override {}
  bool Intersection(const KIV::GMatrix&, const KIV::GVector3&, const KIV::GVector3&, KIV::GVector3*) override {
    return false;
  }
  bool Intersection(CZL_ZPlacedObj*, const KIV::GVector3&, const KIV::GVector3&, KIV::GVector3*) override {
    return false;
  }
  bool IsPointInside(CZL_ZPlacedObj*, const KIV::GVector2&) override { return false; }
  void GetMiddlePoint(const KIV::GMatrix&, KIV::GVector3*) override {}
  void GetMiddlePoint(CZL_ZPlacedObj*, KIV::GVector3*) override {}
  void GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) override {
    CommonBounds(object, ZRect(), out, extra);
  }

  CZL_SoundTemplate* GetTemplate() const { return m_pTemplate; }
  SVoice& GetVoice(int index) { return m_voices[static_cast<size_t>(index)]; }
  const SVoice& GetVoice(int index) const { return m_voices[static_cast<size_t>(index)]; }
  KIV::uint8 GetVoiceCount() const { return m_uVoiceCount; }
  float GetPlayingTime() const { return m_fPlayingTime; }
  void SetPlayingTime(float seconds) { m_fPlayingTime = seconds; }

  // The lists of the sound manager.
  CZL_ZSound* m_pNextSound = nullptr;
  CZL_ZSound* m_pNextPlaying = nullptr;
  CZL_ZSoundMng* m_pSoundMng;

 private:
  static void FreeInfo(SVoice& voice);

  std::string m_name;
  CZL_SoundTemplate* m_pTemplate = nullptr;
  std::array<SVoice, kVoiceCount> m_voices{};
  KIV::uint8 m_uVoiceCount = kVoiceCount;
  float m_fPlayingTime = 0.0f;
};

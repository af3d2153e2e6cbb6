/*
 * Declares the manager that owns one vehicle's voice messages and plays them from a queue. After
 * Load, the caller alternates Dispatch, which collects triggers, with Update, which drives
 * playback; the getters expose the resulting state. The input object is borrowed and has to
 * outlive those calls.
 */
#pragma once
// The co-driver voice of the highlighted vehicle: one message per kind, triggered through the voice
// input, queued and played one at a time, highest priority first; play-immediately kinds interrupt.
#include <string>
#include <vector>

#include "kiv/core/Types.h"

class CodriverVoiceInput;
class CodriverVoiceMessage;
class VoiceMessage;

// The values have to equal CodriverVoiceInput::EKind, because Dispatch uses one number to index
// both the input's idle flags and this manager's messages.
enum VoiceMessageKind : KIV::int32 {
  kVoiceCrash = 0,
  kVoiceDamage = 1,
  kVoicePacenote = 2,
  kVoiceRallyChampionship = 3,
  kVoiceRandomEvents = 4,
  kVoiceSplitTime = 5,
  kVoiceStageArrival = 6,
  kVoiceStageFinish = 7,
  kVoiceStandingCar = 8,
  kVoiceStart = 9,
  kVoiceWrongWay = 10,
};

class CodriverVoiceManager {
 public:
  static constexpr int kKindCount = 11;
  static constexpr int kMaxQueued = 12;

  CodriverVoiceManager(CodriverVoiceInput* input, int gender);
  ~CodriverVoiceManager();
  // The destructor deletes the messages, so a copy would delete the same objects twice.
  CodriverVoiceManager(const CodriverVoiceManager&) = delete;
  CodriverVoiceManager& operator=(const CodriverVoiceManager&) = delete;

  bool Load(const char* scriptsList);
  void Dispatch();
  void SetViewKind(int view) { m_viewKind = view; }
  void Update();
  void Reset();
  bool HasMessage(int kind) const { return GetMessage(kind) != nullptr; }
  VoiceMessage* GetMessage(int kind) const;
  const float (&GetThresholds() const)[5] { return m_thresholds; }

  void SetGender(int gender);
  const std::string& GetLanguageFolder() const { return m_languageFolder; }
  const std::string& GetGenderFolder() const { return m_genderFolder; }
  // Unlike GetMessage, this and GetPriority do not check the range, so kind has to be 0 to 10.
  const std::string& GetScriptPath(int kind) const { return m_scriptPaths[kind]; }
  int GetPriority(int kind) const { return m_priorities[kind]; }
  VoiceMessage* GetCurrentMessage() const { return m_pCurrent; }
  int GetCurrentKind() const { return m_currentKind; }
  int GetQueuedCount() const { return static_cast<int>(m_queue.size()); }
  // The element name of a kind in the scripts list.
  static const char* ElementOf(int kind);

 private:
  bool ReadScriptsList(const char* path);
  void PublishThresholds();
  void Enqueue(int kind);
  void StartNext();
  void StartCurrent();
  bool TryInterrupt();

  // Order: standing car pause, crash intensity, crash pause, wrong way first pause, wrong way
  // pause. -1 means that kind's message was not loaded.
  float m_thresholds[5] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
  std::string m_scriptPaths[kKindCount];
  // Has no initialiser here; the constructor fills it with -1.
  int m_priorities[kKindCount];
  bool m_playImmediately[kKindCount] = {};
  CodriverVoiceMessage* m_messages[kKindCount] = {};
  std::vector<VoiceMessage*> m_queue;
  VoiceMessage* m_pCurrent = nullptr;
  int m_currentKind = -1;
  std::string m_languageFolder;
  int m_gender = 0;
  std::string m_genderFolder;
  CodriverVoiceInput* m_pInput;
  int m_viewKind = 2;
  bool m_bReplay = false;
  bool m_bPaused = false;
};

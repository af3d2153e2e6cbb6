/*
 * Declares a family of remarks that share one life cycle on top of VoiceMessage. ReadMessageConfig
 * fills thresholds, sample numbers or an event table, and PostInit indexes the table for the kinds
 * that have one. TakeParams has to run before Start, because the Start overrides see only the
 * fields it stored. Pace notes also override IsPlaying, Update and PlayCurrent, to chain several
 * samples into one remark.
 */
#pragma once
// The co-driver's kinds of remarks: what each takes from the voice input, the keys of its
// "MessageConfig", and how it chooses its sample.
#include <map>
#include <string>
#include <vector>

#include "genericlib/CObjectId.h"
#include "sound/game/VoiceMessage.h"

class CodriverVoiceInput;

// Named events, each with the samples that speak it; a later event of a name wins.
class VoiceEventTable {
 public:
  struct Event {
    std::string name;
    // Sample indices in the message's library. The list may be empty; the event is then found, but
    // nothing is played for it.
    std::vector<KIV::int32> resources;
  };
  // One event from an element: its "ID" attribute and its "ResourceIndex" children.
  void AddEvent(CZL_XmlElement* element, bool skipEmptyName);
  void BuildIndex();
  const Event* Find(const CObjectId& id) const;
  int Count() const { return static_cast<int>(m_events.size()); }

 private:
  std::vector<Event> m_events;
  // Maps an event's id to its place in m_events. Places stay valid when the vector moves its
  // elements while growing, which pointers would not.
  std::map<KIV::uint64, int> m_index;
};

// Takes the kind's parameters from the input when it is dispatched.
class CodriverVoiceMessage : public VoiceMessage {
 public:
  using VoiceMessage::VoiceMessage;
  // Implementations copy values and keep no reference, so later changes of the input do not reach
  // a remark under way.
  virtual void TakeParams(const CodriverVoiceInput& input) = 0;
};

class CrashVoiceMessage : public CodriverVoiceMessage {
 public:
  // Handed to the base constructor as its maxSamples, as in the other kinds.
  static constexpr int kMaxSamples = 13;
  CrashVoiceMessage() : CodriverVoiceMessage(kMaxSamples) {}
  void Start() override;
  void OnFinished() override;
  bool ReadMessageConfig(CZL_XmlElement* element) override;
  bool PostInit() override;
  void TakeParams(const CodriverVoiceInput& input) override;

  // The -1 remains when the script gives no threshold.
  float m_fIntensityThreshold = -1.0f;
  float m_fPauseTimeThreshold = -1.0f;
  // Start does nothing without this flag, even when m_event is known.
  bool m_bTriggered = false;
  CObjectId m_event;
  VoiceEventTable m_events;
};

class DamagesVoiceMessage : public CodriverVoiceMessage {
 public:
  static constexpr int kMaxSamples = 14;
  DamagesVoiceMessage();
  void Start() override;
  void OnFinished() override;
  bool ReadMessageConfig(CZL_XmlElement* element) override;
  void TakeParams(const CodriverVoiceInput& input) override;
  // The sample of the part and severity (-1 for none).
  int SampleFor(int part, int severity, bool generic) const;

  KIV::int32 m_value = 0;
  // 0 to 5 in the order ENGINE, RADIATOR, BRAKES, WHEEL, SUSPENSIONS, GEARS; -1 for no part.
  KIV::int32 m_part = -1;
  // 0 for low damage, 1 for high, -1 for none.
  KIV::int32 m_severity = -1;
  bool m_bGeneric = false;
  // Low-damage samples at 0 to 5, high-damage ones at 6 to 11, the generic message at 12; -1 where
  // the script gives none.
  KIV::int32 m_samples[13];
};

class PacenoteVoiceMessage : public CodriverVoiceMessage {
 public:
  static constexpr int kMaxSamples = 350;
  // Sizes m_notes and caps m_noteCount. The input's pacenotes must have at least this many
  // entries, since TakeParams copies them all whatever the count.
  static constexpr int kMaxNotes = 6;
  PacenoteVoiceMessage() : CodriverVoiceMessage(kMaxSamples) {}
  void Start() override;
  // Reports the series, not the sample, so it stays true in the gaps between notes. Asking the
  // sample would make the remark look finished after its first note.
  bool IsPlaying() const override { return m_bRunning; }
  void Update() override;
  void OnFinished() override;
  bool ReadMessageConfig(CZL_XmlElement* element) override;
  bool PostInit() override;
  void PlayCurrent() override;
  void TakeParams(const CodriverVoiceInput& input) override;

  KIV::int32 m_noteCount = 0;
  CObjectId m_notes[kMaxNotes];
  VoiceEventTable m_events;
  // Index of the current note in m_notes; the series ends when the note at m_noteCount - 1 stops
  // sounding.
  KIV::int32 m_position = 0;
  bool m_bRunning = false;
  // Goes back to 0 at each note reached, even one that is passed over.
  KIV::int32 m_updatesSinceNote = 0;
  // Measured in calls of Update, not in time, so the gap depends on the update rate.
  KIV::int32 m_pauseBetweenNotes = 0;

 private:
  // The note's first sample made current and played; false when the note is unknown or has none.
  bool PlayNote(const CObjectId& note);
};

class RandomEventsVoiceMessage : public CodriverVoiceMessage {
 public:
  static constexpr int kMaxSamples = 10;
  RandomEventsVoiceMessage() : CodriverVoiceMessage(kMaxSamples) {}
  void Start() override;
  void OnFinished() override;
  bool ReadMessageConfig(CZL_XmlElement* element) override;
  bool PostInit() override;
  void TakeParams(const CodriverVoiceInput& input) override;

  CObjectId m_event;
  VoiceEventTable m_events;
};

class SplitTimesVoiceMessage : public CodriverVoiceMessage {
 public:
  static constexpr int kMaxSamples = 30;
  SplitTimesVoiceMessage() : CodriverVoiceMessage(kMaxSamples) {}
  void Start() override;
  void OnFinished() override;
  bool ReadMessageConfig(CZL_XmlElement* element) override;
  bool PostInit() override;
  void TakeParams(const CodriverVoiceInput& input) override;

  // Start goes by m_event alone and does not look at this flag.
  bool m_bSplit = false;
  CObjectId m_event;
  VoiceEventTable m_events;
};

class StandingCarVoiceMessage : public CodriverVoiceMessage {
 public:
  static constexpr int kMaxSamples = 7;
  StandingCarVoiceMessage() : CodriverVoiceMessage(kMaxSamples) {}
  void OnFinished() override;
  bool ReadMessageConfig(CZL_XmlElement* element) override;
  void TakeParams(const CodriverVoiceInput& input) override;

  bool m_bStanding = false;
  float m_fPauseTimeThreshold = -1.0f;
};

class StartVoiceMessage : public CodriverVoiceMessage {
 public:
  static constexpr int kMaxSamples = 4;
  StartVoiceMessage() : CodriverVoiceMessage(kMaxSamples) {}
  void OnFinished() override;
  void TakeParams(const CodriverVoiceInput& input) override;

  bool m_bStart = false;
};

class WrongWayVoiceMessage : public CodriverVoiceMessage {
 public:
  static constexpr int kMaxSamples = 4;
  WrongWayVoiceMessage() : CodriverVoiceMessage(kMaxSamples) {}
  void OnFinished() override;
  bool ReadMessageConfig(CZL_XmlElement* element) override;
  void TakeParams(const CodriverVoiceInput& input) override;

  float m_fFirstPauseTimeThreshold = -1.0f;
  float m_fPauseTimeThreshold = -1.0f;
  // Follows the input at each TakeParams and is cleared when the remark ends.
  bool m_bWrongWay = false;
};

#pragma once
// VoiceOverModule: queues and plays the commentator's lines. A line of the database joins the queue
// when its condition holds and its play limit is not reached (its counter in the main-menu
// configuration's voice-over data goes up); a line with a sequence gets one entry per resolver,
// whose sample the name resolver makes. The queue is sorted by priority and played by raising
// "StartVoiceOverSound" for the sound side.
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"

namespace GameData {
class VoiceOverData;
}
namespace KIV::Metadata {
class Class;
}

// The record of "StartVoiceOverSound".
struct StartVoiceOverSoundParam {
  CObjectId StartEventName;
  KIV::int32 SoundInstanceIndex = 0;
  static KIV::Metadata::Class* GetMetadata();
};

class VoiceOverModule : public IVoiceOver {
 public:
  static const ClassID s_ClassID;  // "VoiceOverModule", parent "IVoiceOver"
  static constexpr const char* kStartEvent = "StartVoiceOverSound";
  static constexpr const char* kStopEvent = "StopVoiceOverSound";

  explicit VoiceOverModule(GameData::VoiceOverData* data);
  const ClassID& GetClassID() const override { return s_ClassID; }

  void EnqueueVoiceOvers(const KIV::CGrowableArray<CObjectId>& ids, bool sort) override;
  void EnqueueVoiceOversByTag(const KIV::CGrowableArray<CObjectId>& tags, bool sort) override;
  Entry GetCurrentEntry() const override;
  bool IsCurrentSkippable() const override;
  bool HasReachedCount(const CObjectId& voiceOver) const override;
  void Advance() override { ++m_iPosition; }
  bool HasPlayable() const override;
  void ResetCounters() override;
  bool PlayCurrent() override;
  void StopVoiceOver() override;
  void EnableHistory() override { m_bHistory = true; }
  void ClearHistory() override;
  void SetReferenceId(const CObjectId& id) override { m_ReferenceId = id; }
  void AddPlugin(IVoiceOverPlugin* plugin) override;
  void RemovePlugin(IVoiceOverPlugin* plugin) override;
  void FillPlugins() override;
  int GetPluginCount() const { return m_Plugins.Count(); }

  int GetQueueCount() const { return m_Queue.Count(); }
  const Entry& GetQueued(int index) const { return m_Queue[index]; }

 private:
  void Reset();
  void Enqueue(const CObjectId& voiceOver);
  void SortByPriority();
  KIV::uint32 NextRandom();

  GameData::VoiceOverData* m_pData;
  KIV::CGrowableArray<Entry> m_Queue;
  int m_iPosition = 0;
  KIV::CGrowableArray<IVoiceOverPlugin*> m_Plugins;
  KIV::CGrowableArray<CObjectId> m_History;
  bool m_bHistory = false;
  CObjectId m_ReferenceId;
  CObjectId m_Stopped;
  KIV::uint64 m_uRandom = 1;
};

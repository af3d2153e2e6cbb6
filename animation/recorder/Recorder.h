#pragma once
// Records, at a fixed rate, the placement and node transforms of actor instances into in-memory key
// tracks and plays them back into the same instances. Advanced once per frame by the actor manager;
// instances in playback take their transforms from here instead of from their motions.
#include <cstdint>

#include "animation/mcore/Array.h"
#include "animation/mcore/Memory.h"
#include "animation/motion/KeyTrack.h"

namespace AnimKit {

class ActorInstance;
class BlendSetupInstance;

struct RecordSettings {
  // Empty: every instance registered at the actor manager, in registration order.
  MCore::Array<ActorInstance*> actorInstances{1};
  uint32_t sampleRate = 60;
  uint32_t numPreAllocTransformKeys = 32;
  uint32_t blendSetupStateBufferSize = 1048576;
  bool recordTransforms = true;
  bool recordBlendSetupStates = false;
  // Node matrices relative to the parent's matrix instead of the local transforms.
  bool recordInWorldSpace = false;
};

class Recorder {
 public:
  MCORE_MEMORYOBJECTCATEGORY(609)

  // Keys appended to a full track grow it by a quarter of its keys (at least two).
  template <typename Track>
  class RecordTrack : public Track {
   public:
    RecordTrack() { this->m_keys.SetMemoryCategory(306); }
    void Reserve(uint32_t n) { this->m_keys.Reserve(n); }
    uint32_t GetCapacity() const { return this->m_keys.GetMaxLength(); }
    void Shrink() { this->m_keys.Shrink(); }
    template <typename Value>
    void Append(float time, const Value& value) {
      const uint32_t n = this->m_keys.GetLength();
      if (n == this->m_keys.GetMaxLength()) {
        this->m_keys.Reserve(n / 4 ? n + n / 4 : n + 2);
      }
      this->m_keys.Add(Key<Value>{value, time});
      this->NoteInserted(n);  // a time before the last one leaves the track unordered
    }
  };
  struct TrackPair {
    RecordTrack<VectorKeyTrack> positions;
    RecordTrack<QuaternionKeyTrack> rotations;
  };
  // One sample of a blend-setup instance's state: the saved forms of its objects' records, one
  // after the other in the record's buffer from the frame's offset.
  struct BlendSetupFrame {
    struct Entry {
      uint32_t offset = 0;       // within the frame
      int32_t objectIndex = -1;  // in the instance's blend setup
    };
    uint32_t offset = 0;
    uint32_t size = 0;
    MCore::Array<Entry> entries{1};
  };
  struct BlendSetupRecord {
    BlendSetupInstance* instance = nullptr;
    uint32_t numFrames = 0;
    MCore::Array<uint8_t> buffer{609};
    MCore::Array<BlendSetupFrame> frames{1};
  };
  struct InstanceRecord {
    InstanceRecord() = default;
    InstanceRecord(const InstanceRecord&) = delete;
    InstanceRecord& operator=(const InstanceRecord&) = delete;
    ~InstanceRecord();
    ActorInstance* instance = nullptr;
    MCore::Array<BlendSetupRecord*> blendSetups{1};
    MCore::Array<TrackPair> nodes{1};
    TrackPair placement;
  };

  Recorder();
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void StartRecording(const RecordSettings& settings);
  // Ends the recording and keeps what was recorded (for playback).
  void StopRecording() { m_recording = false; }
  void Update(float timeDelta);
  void RecordCurrentFrame();
  // Nothing for an instance that is not recorded.
  void PlayBackPlacement(float time, ActorInstance* instance) const;
  void PlayBackNodes(float time, ActorInstance* instance) const;
  // Every recorded blend-setup instance takes the state of the frame a time plays; nothing
  // without frames.
  void PlayBackBlendSetupStates(float time);
  // The frame a time plays, at most the last; -1 without frames; negative times play frame 0.
  static int32_t CalcBlendSetupFrame(float time, uint32_t sampleRate, uint32_t numFrames);
  void ShrinkTracks();
  uint64_t CalcMemoryUsage() const;
  void Clear();
  // Creates (or truncates) the file and writes nothing; recordings live in memory only.
  bool SaveToFile(const char* fileName) const;
  // An instance being destroyed leaves the recording.
  void RemoveActorInstance(ActorInstance* instance);
  void RemoveBlendSetupInstance(BlendSetupInstance* instance);

  bool IsRecording() const { return m_recording; }
  bool IsInPlayMode() const { return m_playMode; }
  void SetPlayMode(bool enabled) { m_playMode = enabled; }
  bool GetAdvancePlayback() const { return m_advancePlayback; }
  void SetAdvancePlayback(bool advance) { m_advancePlayback = advance; }
  float GetPlaybackTime() const { return m_playbackTime; }
  void SetPlaybackTime(float time) { m_playbackTime = time; }
  float GetRecordingTime() const { return m_recordingTime; }
  float GetLastSampleTime() const { return m_lastSampleTime; }
  const RecordSettings& GetSettings() const { return m_settings; }
  bool GetRecordTransforms() const { return m_settings.recordTransforms; }
  bool GetRecordBlendSetupStates() const { return m_settings.recordBlendSetupStates; }
  uint32_t GetNumActorInstances() const { return m_instances.GetLength(); }
  ActorInstance* GetActorInstance(uint32_t i) const { return m_instances[i]; }
  bool HasRecorded(const ActorInstance* instance) const { return FindRecord(instance) != nullptr; }
  const InstanceRecord* FindRecord(const ActorInstance* instance) const;

 private:
  void SampleTransforms();
  void SamplePlacement();
  void SampleBlendSetupStates();

  MCore::Array<ActorInstance*> m_instances{1};
  RecordSettings m_settings;
  MCore::Array<InstanceRecord*> m_records{1};
  float m_recordingTime = 0.0f;
  float m_lastSampleTime = 0.0f;
  float m_playbackTime = 0.0f;
  bool m_recording = false;
  bool m_playMode = false;
  bool m_advancePlayback = true;
};

// The kit's recorder, null while the kit is down.
Recorder* GetRecorder();

}  // namespace AnimKit

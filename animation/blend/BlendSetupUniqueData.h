#pragma once
// Per-instance records of blend setup objects. Every record starts with the object it belongs to;
// node records add the timing, weights, synchronisation, events and motion extraction of a node.
// Saved forms (replays, the recorder) are written field by field, little-endian: plain values, and
// objects of the same blend setup by object index. Owned arrays (the sync track copy, the event
// buffer) stay out of them and keep their live values when a record is loaded.
#include <cstdint>

#include "animation/actor/Transform.h"
#include "animation/mcore/Memory.h"
#include "animation/motion/MotionEventTrack.h"
#include "animation/motion/MotionSyncTrack.h"

namespace AnimKit {

class BlendSetupInstance;
class BlendSetupObject;

// Writes a saved form into a buffer, or only counts its bytes when the buffer is null.
class UniqueDataWriter {
 public:
  explicit UniqueDataWriter(uint8_t* buffer) : m_buffer(buffer) {}
  void WriteUInt32(uint32_t value);
  void WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }
  void WriteFloat(float value);
  void WriteByte(uint8_t value);
  void WriteTransform(const Transform& t);
  // -1 for null or an object outside any blend setup.
  void WriteObject(const BlendSetupObject* object);
  uint32_t GetSize() const { return m_size; }

 private:
  uint8_t* m_buffer;
  uint32_t m_size = 0;
};

// Reads a saved form back; objects are found by index in the instance's blend setup.
class UniqueDataReader {
 public:
  UniqueDataReader(BlendSetupInstance* instance, const uint8_t* buffer) : m_instance(instance), m_buffer(buffer) {}
  bool HasBuffer() const { return m_buffer != nullptr; }
  uint32_t ReadUInt32();
  int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
  float ReadFloat();
  uint8_t ReadByte();
  Transform ReadTransform();
  // Null for -1 or an index the blend setup does not have.
  BlendSetupObject* ReadObject();
  uint32_t GetSize() const { return m_size; }

 private:
  BlendSetupInstance* m_instance;
  const uint8_t* m_buffer;
  uint32_t m_size = 0;
};

class BlendSetupUniqueData {
 public:
  MCORE_MEMORYOBJECTCATEGORY(560)

  explicit BlendSetupUniqueData(BlendSetupObject* object) : m_object(object) {}
  virtual ~BlendSetupUniqueData() = default;
  BlendSetupUniqueData(const BlendSetupUniqueData&) = delete;
  BlendSetupUniqueData& operator=(const BlendSetupUniqueData&) = delete;

  // The saved form into the buffer (when not null); the number of bytes either way. Load
  // reports the same size as Save for the same record type.
  virtual uint32_t Save(BlendSetupInstance* instance, uint8_t* buffer) const;
  virtual uint32_t Load(BlendSetupInstance* instance, const uint8_t* buffer);
  virtual void Reset() {}

  BlendSetupObject* GetObject() const { return m_object; }
  void SetObject(BlendSetupObject* object) { m_object = object; }

 protected:
  // Record types append their fields after those of their base.
  virtual void WriteFields(UniqueDataWriter& out) const;
  virtual void ReadFields(UniqueDataReader& in);

 private:
  BlendSetupObject* m_object;
};

class NodeUniqueData : public BlendSetupUniqueData {
 public:
  explicit NodeUniqueData(BlendSetupObject* object);

  void SetTrajectoryDelta(const Transform& t) { m_trajectoryDelta = t; }
  const Transform& GetTrajectoryDelta() const { return m_trajectoryDelta; }
  // Times, speed and weights to their start values; the sync track and the events emptied.
  void ResetTiming();
  // Sync track, duration, current and previous time, play speed, sync index and global weight;
  // the local weight, trajectory delta and events stay.
  void CopyTimingFrom(const NodeUniqueData& other);
  void CopyTimingFrom(BlendSetupInstance* instance, const BlendSetupObject* node);

  MotionSyncTrack& GetSyncTrack() { return m_syncTrack; }
  const MotionSyncTrack& GetSyncTrack() const { return m_syncTrack; }
  EventBuffer& GetEventBuffer() { return m_eventBuffer; }
  const EventBuffer& GetEventBuffer() const { return m_eventBuffer; }
  float GetDuration() const { return m_duration; }
  void SetDuration(float v) { m_duration = v; }
  float GetCurrentPlayTime() const { return m_currentTime; }
  void SetCurrentPlayTime(float v) { m_currentTime = v; }
  float GetPlaySpeed() const { return m_playSpeed; }
  void SetPlaySpeed(float v) { m_playSpeed = v; }
  float GetPreviousPlayTime() const { return m_previousTime; }
  void SetPreviousPlayTime(float v) { m_previousTime = v; }
  float GetGlobalWeight() const { return m_globalWeight; }
  void SetGlobalWeight(float v) { m_globalWeight = v; }
  float GetLocalWeight() const { return m_localWeight; }
  void SetLocalWeight(float v) { m_localWeight = v; }
  int32_t GetSyncIndex() const { return m_syncIndex; }
  void SetSyncIndex(int32_t v) { m_syncIndex = v; }

 protected:
  void WriteFields(UniqueDataWriter& out) const override;
  void ReadFields(UniqueDataReader& in) override;

 private:
  MotionSyncTrack m_syncTrack;
  EventBuffer m_eventBuffer{569};
  Transform m_trajectoryDelta;
  float m_duration = 0.0f;
  float m_currentTime = 0.0f;
  float m_playSpeed = 1.0f;
  float m_previousTime = 0.0f;
  float m_globalWeight = 1.0f;
  float m_localWeight = 1.0f;
  int32_t m_syncIndex = -1;
};

}  // namespace AnimKit

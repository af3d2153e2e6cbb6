#pragma once
// Test support of the replay tests and fuzz targets: byte streams over memory, a small raw-data
// recordable over a record of the test's own (three reals and a counter) that writes, reads and blends
// itself and counts what the element asked of it, a policy that records every frame, and the run of
// an element over a snapshot read from random bytes.
#include <cstring>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "kiv/files/Streams.h"
#include "net/BitStream.h"
#include "replay/ConstantFrameRateElement.h"
#include "replay/Recordable.h"
#include "replay/RecordingPolicy.h"
#include "replay/ReplayElement.h"
#include "replay/StateBuffer.h"
#include "replay/VariableFrameRateElement.h"

namespace replaytest {

class MemoryInput : public KIV::InputStream {
 public:
  MemoryInput(const void* bytes, size_t size) : m_bytes(static_cast<const KIV::uint8*>(bytes)), m_size(size) {}
  explicit MemoryInput(const std::vector<KIV::uint8>& bytes) : MemoryInput(bytes.data(), bytes.size()) {}
  bool Read(void* buffer, size_t size) override {
    if (m_failed || size > m_size - m_position) {
      std::memset(buffer, 0, size);
      m_failed = true;
      return false;
    }
    if (size != 0) std::memcpy(buffer, m_bytes + m_position, size);
    m_position += size;
    return true;
  }
  bool IsOk() const override { return !m_failed; }
  size_t GetPosition() const { return m_position; }

 private:
  const KIV::uint8* m_bytes;
  size_t m_size;
  size_t m_position = 0;
  bool m_failed = false;
};

class MemoryOutput : public KIV::OutputStream {
 public:
  bool Write(const void* buffer, size_t size) override {
    const auto* bytes = static_cast<const KIV::uint8*>(buffer);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return true;
  }
  bool IsOk() const override { return true; }
  std::vector<KIV::uint8> m_bytes;
};

// What the test recordable shows of the game.
struct Pose {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  KIV::uint32 counter = 0;
  bool operator==(const Pose&) const = default;
};

class PoseReplay : public Replay::RawDataReplay {
 public:
  // Payload: three reals (96 bits) and a counter of `counterBits` bits.
  PoseReplay(KIV::int32 totalSize, KIV::int32 maxSizePerState, KIV::uint32 counterBits = 32)
      : RawDataReplay(totalSize, maxSizePerState), m_counterBits(counterBits) {}
  // As the settings reader makes it: its sizes come from the file.
  PoseReplay() : PoseReplay(0, 0) {}

  void WriteRaw(NET::BitStream& stream) override {
    stream.WriteBytes(&m_live.x, 4);
    stream.WriteBytes(&m_live.y, 4);
    stream.WriteBytes(&m_live.z, 4);
    if (m_counterBits != 0) stream.WriteUIntBits(m_live.counter, m_counterBits);
    ++m_writes;
  }
  void ReadRaw(NET::BitStream& stream, bool sequential) override {
    stream.ReadBytes(&m_live.x, 4);
    stream.ReadBytes(&m_live.y, 4);
    stream.ReadBytes(&m_live.z, 4);
    if (m_counterBits != 0) m_live.counter = stream.ReadUIntBits(m_counterBits);
    ++m_loads;
    if (sequential) m_sequence.push_back(m_live.counter);
  }
  void InterpolateRaw(NET::BitStream& a, NET::BitStream& b, float t, bool forward) override {
    Pose pa, pb;
    a.ReadBytes(&pa.x, 12);
    b.ReadBytes(&pb.x, 12);
    m_live.x = pa.x + (pb.x - pa.x) * t;
    m_live.y = pa.y + (pb.y - pa.y) * t;
    m_live.z = pa.z + (pb.z - pa.z) * t;
    if (m_counterBits != 0) {
      pa.counter = a.ReadUIntBits(m_counterBits);
      pb.counter = b.ReadUIntBits(m_counterBits);
    }
    m_blendFrom = pa.counter;
    m_blendTo = pb.counter;
    m_lastT = t;
    m_lastForward = forward;
    ++m_blends;
  }
  bool BeginSequentialLoad() override {
    m_sequence.clear();
    return m_cumulative;
  }

  // The live pose of a frame: x = frame, y = 2 x frame, z = -frame, counter = frame.
  void ShowFrame(KIV::uint32 frame) {
    m_live = {static_cast<float>(frame), 2.0f * static_cast<float>(frame), -static_cast<float>(frame), frame};
  }

  Pose m_live;
  KIV::uint32 m_counterBits;
  bool m_cumulative = false;
  int m_writes = 0;
  int m_loads = 0;
  int m_blends = 0;
  KIV::uint32 m_blendFrom = 0;
  KIV::uint32 m_blendTo = 0;
  float m_lastT = -1.0f;
  bool m_lastForward = false;
  std::vector<KIV::uint32> m_sequence;
};

// A pose recordable whose sample another twinned one may copy: while both are twinned they write the
// same record of the same live pose.
class TwinPoseReplay : public PoseReplay {
 public:
  using PoseReplay::PoseReplay;
  bool WritesSameRecord(const Replay::RawDataReplay& other) const override {
    const auto* twin = dynamic_cast<const TwinPoseReplay*>(&other);
    return twinned && twin != nullptr && twin->twinned;
  }
  bool twinned = true;
};

// Frees a state buffer a recordable made, at the end of the test's scope.
struct BufferOwner {
  explicit BufferOwner(Replay::StateBuffer* b) : buffer(b) {}
  ~BufferOwner() { MemDelete(buffer); }
  BufferOwner(const BufferOwner&) = delete;
  BufferOwner& operator=(const BufferOwner&) = delete;
  Replay::StateBuffer* buffer;
};

// The buffer's next state, taken for writing.
inline Replay::RecordableState* Take(Replay::StateBuffer& buffer) {
  Replay::RecordableState* state = nullptr;
  buffer.Acquire(state, true);
  return state;
}

// Records every frame.
class AlwaysPolicy : public Replay::RecordingPolicy {
 public:
  void Update(const FrameRecord&) override {}
  bool ShouldRecord() override { return true; }
  void Reset() override {}
};

// Loads the element's snapshot from the bytes, plays, steps back, blends and seeks at its first, last
// and middle frames, one past either end and the extremes, calling check() after each, then saves it
// and records again from the middle.
template <class Check>
void PlayLoadedSnapshot(Replay::ReplayElement& element, const void* data, size_t size, bool overwrite, Check check) {
  element.SetOverwritable(overwrite);
  MemoryInput input(data, size);
  element.Load(input);
  const KIV::uint32 first = element.GetFirst();
  const KIV::uint32 last = element.GetLast();
  for (KIV::uint32 frame : {first, first + 1, (first + last) / 2, last, last + 1, 0u, 0xFFFFFFFFu}) {
    element.PlayFrame(frame);
    element.StepBack(frame);
    element.PlayAt(frame, 0.5f);
    element.StepBackAt(frame, 0.5f);
    element.Seek(frame);
    check();
  }
  MemoryOutput out;
  element.Save(out);
  element.SetRecordFrame((first + last) / 2);
  element.Record(last + 1);
}

// The snapshot played in an element of six slots over the recordable: a constant frame rate one of
// interval 3, or (variable) a variable frame rate one that records every frame and, with extract,
// extracts every frame too.
template <class Check>
void PlayLoadedSnapshotIn(Replay::Recordable& recordable, bool variable, bool extract, const void* data, size_t size,
                          bool overwrite, Check check) {
  if (!variable) {
    Replay::ConstantFrameRateElement* element = Replay::ConstantFrameRateElement::Create(&recordable, 6, true, 3);
    if (element != nullptr) PlayLoadedSnapshot(*element, data, size, overwrite, check);
    MemDelete(element);
    return;
  }
  AlwaysPolicy policy;
  Replay::VariableFrameRateElement element(&recordable, 6, true, &policy, extract ? &policy : nullptr);
  PlayLoadedSnapshot(element, data, size, overwrite, check);
}

}  // namespace replaytest

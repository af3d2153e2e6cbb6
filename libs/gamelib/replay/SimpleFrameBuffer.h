#pragma once
// replay::FrameBuffer / replay::SimpleFrameBuffer: the frames of a recorded run. The buffer has a
// capacity, a count of recorded frames and a position. Its frames are one counted array, allocated
// with the capacity the first time it is sized (later sizings keep the array).
//
// The position moves over the recorded frames and onto the end (the frame after the last recorded
// one) while the capacity allows; taking the frame at the end for writing counts a new frame.
#include <utility>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Types.h"

namespace replay {

template <class T>
class FrameBuffer {
 public:
  virtual ~FrameBuffer() = default;

  KIV::int32 GetCount() const { return m_iCount; }
  KIV::int32 GetPosition() const { return m_iPosition; }
  virtual KIV::int32 GetCapacity() const = 0;
  bool IsEmpty() const { return m_iCount == 0; }
  // Before the last recorded frame (false when empty).
  bool IsBeforeLast() const { return m_iCount > 0 && m_iPosition < m_iCount - 1; }

  // False (nothing moves) for a frame outside 0 .. count, or past the capacity.
  bool Seek(KIV::int32 frame) {
    if (frame < 0 || frame > m_iCount || frame > GetCapacity()) return false;
    m_iPosition = frame;
    return true;
  }
  // No frames, position 0.
  void Clear() {
    m_iCount = 0;
    m_iPosition = 0;
  }

 protected:
  KIV::int32 m_iPosition = 0;
  KIV::int32 m_iCount = 0;
  bool m_bFlag = false;
};

template <class T>
class SimpleFrameBuffer : public FrameBuffer<T> {
 public:
  SimpleFrameBuffer() = default;
  ~SimpleFrameBuffer() override { AlignedDeleteArray(m_pFrames); }
  SimpleFrameBuffer(const SimpleFrameBuffer&) = delete;
  SimpleFrameBuffer& operator=(const SimpleFrameBuffer&) = delete;

  // The first sizing allocates the frames; false when that fails or the array exists already with
  // another capacity (the frames are kept).
  bool SetCapacity(KIV::int32 capacity) {
    if (m_pFrames != nullptr) return capacity == m_iCapacity;
    if (capacity <= 0) return false;
    m_pFrames = AlignedNewArray<T>(static_cast<size_t>(capacity), "", 0, "", alignof(T) < 16 ? 16 : alignof(T));
    if (m_pFrames == nullptr) return false;
    m_iCapacity = capacity;
    return true;
  }
  KIV::int32 GetCapacity() const override { return m_iCapacity; }

  // Recorded frame i, or null.
  const T* GetFrame(KIV::int32 i) const { return i >= 0 && i < this->m_iCount ? m_pFrames + i : nullptr; }
  T* GetFrame(KIV::int32 i) { return i >= 0 && i < this->m_iCount ? m_pFrames + i : nullptr; }
  // The recorded frame at the position, or null at the end.
  const T* GetCurrent() const { return GetFrame(this->m_iPosition); }
  // The frame at the position for writing: at the end a new frame is counted; null when the
  // position is at the capacity.
  T* TakeForWrite() {
    if (this->m_iPosition >= m_iCapacity) return nullptr;
    if (this->m_iPosition == this->m_iCount) ++this->m_iCount;
    return m_pFrames + this->m_iPosition;
  }
  // Appends a frame (position moves onto the new end); null when full.
  T* Append() {
    this->m_iPosition = this->m_iCount;
    T* frame = TakeForWrite();
    if (frame != nullptr) ++this->m_iPosition;
    return frame;
  }

 private:
  T* m_pFrames = nullptr;
  KIV::int32 m_iCapacity = 0;
};

}  // namespace replay

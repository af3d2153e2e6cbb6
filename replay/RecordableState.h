#pragma once
// Replay::RecordableState: one stored sample of a recordable. Replay::RawDataState: the sample kind of
// every raw-data recordable, a block of bytes in its buffer's arena laid out as a 32-bit little-endian
// size word (counting itself) followed by the payload.
//
// A raw state does not own its block: the buffer points it at the arena (or at its scratch block) each
// time it hands the state out, together with the block's capacity (the largest payload + 4) and the
// bytes from the block's start that hold what was last written there. The bytes past those were
// never written: they stand for zeros, and what is written there is made from zeros.
#include "kiv/core/Types.h"

namespace KIV {
class InputStream;
class OutputStream;
}  // namespace KIV

namespace Replay {

class RawDataState;

class RecordableState {
 public:
  RecordableState() = default;
  RecordableState(const RecordableState&) = delete;
  RecordableState& operator=(const RecordableState&) = delete;
  virtual ~RecordableState() = default;

  // The sample as its stream record; false when the output refused it or there is nothing to write.
  virtual bool Write(KIV::OutputStream& output) const = 0;
  // The sample from a stream record; false (the sample left empty) when the record is refused.
  virtual bool Read(KIV::InputStream& input) = 0;
  // Bytes Write writes.
  virtual KIV::uint32 GetSize() const = 0;
  // A new empty state of the same kind (engine allocator), or null.
  virtual RecordableState* Clone() const = 0;
  virtual bool Equals(const RecordableState& other) const = 0;
  virtual bool NotEquals(const RecordableState& other) const { return !Equals(other); }
  virtual void Assign(const RecordableState&) {}
  // The sample as a raw one, or null for another kind: the per-sample test without a cast's lookup.
  virtual RawDataState* AsRawData() { return nullptr; }
  virtual const RawDataState* AsRawData() const { return nullptr; }
};

class RawDataState : public RecordableState {
 public:
  static constexpr KIV::uint32 kSizeWordBytes = 4;

  RawDataState() = default;

  bool Write(KIV::OutputStream& output) const override;
  // Reads the size word, then the payload. A size below 4 or beyond the block's capacity is refused
  // before anything else is read.
  bool Read(KIV::InputStream& input) override;
  // The size word (0 without a block).
  KIV::uint32 GetSize() const override;
  RecordableState* Clone() const override;
  bool Equals(const RecordableState& other) const override;
  // Copies the other's block (size word included) into this one; overlapping blocks are safe.
  void Assign(const RecordableState& other) override;
  RawDataState* AsRawData() override { return this; }
  const RawDataState* AsRawData() const override { return this; }

  // The buffer's side: the block the state stands for, its capacity in bytes and how many of them,
  // from the start, were written (all of them when not given).
  void SetData(KIV::uint8* block, KIV::uint32 capacity) { SetData(block, capacity, capacity); }
  void SetData(KIV::uint8* block, KIV::uint32 capacity, KIV::uint32 written) {
    m_data = block;
    m_capacity = capacity;
    m_written = written < capacity ? written : capacity;
  }
  KIV::uint8* GetData() const { return m_data; }
  KIV::uint32 GetCapacity() const { return m_capacity; }
  // The bytes from the block's start that were written; the rest stand for zeros.
  KIV::uint32 GetWritten() const { return m_written; }
  // The first `bytes` of the block (at most its capacity) now hold what was written.
  void MarkWritten(KIV::uint32 bytes) {
    if (bytes > m_written) m_written = bytes < m_capacity ? bytes : m_capacity;
  }
  KIV::uint8* GetPayload() const { return m_data != nullptr ? m_data + kSizeWordBytes : nullptr; }
  // Stores the size word; false (nothing stored) when it is below 4 or beyond the capacity.
  bool SetSize(KIV::uint32 size);
  // A state whose block holds no payload: never applied to the game.
  bool IsEmpty() const { return GetSize() <= kSizeWordBytes; }

  static KIV::uint32 ReadSizeWord(const KIV::uint8* block);
  static void WriteSizeWord(KIV::uint8* block, KIV::uint32 size);

 private:
  KIV::uint8* m_data = nullptr;  // not owned
  KIV::uint32 m_capacity = 0;
  KIV::uint32 m_written = 0;
};

}  // namespace Replay

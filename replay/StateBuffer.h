#pragma once
// Replay::StateBuffer: a ring of pre-allocated states that an element fills and reads back; one slot
// more than its capacity, so that oldest = next means empty. Replay::RawDataStateBuffer: the buffer of
// the raw-data recordables, whose states are blocks laid one after another in one fixed arena.
//
// All memory is taken when the buffer is made (IsValid tells whether it all came); acquiring,
// reading, clearing and removing never allocate. The arena is not cleared past its first block: a
// state handed out tells how many bytes of its block were written before, and the bytes past those
// stand for zeros (RawDataState). When the ring or the arena is full the buffer either
// refuses a new state or drops its oldest ones, as the caller asks.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Replay {

class RecordableState;
class RawDataState;

class StateBuffer {
 public:
  // capacity + 1 slots, each a clone of the prototype, and a scratch state; the prototype is not kept.
  StateBuffer(const RecordableState& prototype, KIV::uint32 capacity);
  StateBuffer(const StateBuffer&) = delete;
  StateBuffer& operator=(const StateBuffer&) = delete;

  virtual const KIV::uint64& GetClassID() const { return GetStaticClassID(); }
  virtual ~StateBuffer();
  virtual void Clear();
  // Full when the ring has no free slot.
  virtual bool IsFull() const;
  // Hands out the state of the next slot. Returns whether the buffer was full: then, without
  // overwrite, out is left as it was (no state); with overwrite the oldest state is dropped.
  virtual bool Acquire(RecordableState*& out, bool overwrite);
  // Takes a stored state out of the ring; false when the kind cannot.
  virtual bool Remove(KIV::uint32 slot);
  // Whether the next Acquire would drop a stored state (exactly the states Acquire itself drops).
  virtual bool WouldDrop() const { return IsFull(); }
  // Drops the oldest stored state, as an overwriting Acquire would; nothing when empty.
  void DropOldest() {
    if (!IsEmpty()) m_oldest = Wrap(m_oldest + 1);
  }

  // Whether every state could be made.
  virtual bool IsValid() const { return m_valid; }

  bool IsEmpty() const { return m_oldest == m_next; }
  // Whether the slot holds a stored state (oldest included, next excluded, in ring order).
  bool Contains(KIV::uint32 slot) const;
  // The stored state of slot index modulo the slot count, or null.
  RecordableState* GetState(KIV::uint32 index) const;
  KIV::uint32 Wrap(KIV::uint32 index) const { return m_slotCount != 0 ? index % m_slotCount : 0; }
  // The number of stored states.
  KIV::uint32 GetCount() const { return m_slotCount != 0 ? (m_next + m_slotCount - m_oldest) % m_slotCount : 0; }
  KIV::uint32 GetCapacity() const { return m_slotCount - 1; }
  // The slot of the newest stored state (meaningful when not empty).
  KIV::uint32 GetNewest() const { return Wrap(m_next + m_slotCount - 1); }

  KIV::uint32 GetSlotCount() const { return m_slotCount; }
  KIV::uint32 GetOldest() const { return m_oldest; }
  KIV::uint32 GetNext() const { return m_next; }
  // Elements cut their recording short by moving next back to a stored slot or to next itself.
  void SetNext(KIV::uint32 next) { m_next = Wrap(next); }
  RecordableState* GetScratch() const { return m_scratch; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  // The base test of a full ring.
  bool IsRingFull() const { return Wrap(m_next + 1) == m_oldest; }
  // The base Acquire over the kind's IsFull.
  bool AcquireSlot(RecordableState*& out, bool overwrite);

  KIV::uint32 m_slotCount = 0;
  KIV::CGrowableArray<RecordableState*> m_states;  // owned, one per slot
  KIV::uint32 m_oldest = 0;
  KIV::uint32 m_next = 0;
  RecordableState* m_scratch = nullptr;  // owned
  bool m_valid = false;
};

class RawDataStateBuffer : public StateBuffer {
 public:
  static constexpr KIV::uint32 kArenaAlignment = 32;

  // The arena holds totalSize + 4 x (capacity + 1) bytes of blocks (the limit at which a block may
  // start) and a margin of one largest block; blocks are at most maxSizePerState + 4 bytes.
  RawDataStateBuffer(const RawDataState& prototype, KIV::uint32 capacity, KIV::uint32 totalSize,
                     KIV::uint32 maxSizePerState);
  ~RawDataStateBuffer() override;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  void Clear() override;
  // The ring is full, or the bytes from the oldest block to the end of the newest leave no room.
  bool IsFull() const override;
  bool Acquire(RecordableState*& out, bool overwrite) override;
  // Moves the newer blocks down over the removed one. Refused (false, nothing moved) for a slot that
  // is not stored, or when the blocks from the slot to the newest one restart at offset 0 somewhere:
  // laying them one after another would carry them past the arena's end.
  bool Remove(KIV::uint32 slot) override;
  // Full, or the newest block ends past the limit and the restart at offset 0 lands on the oldest.
  bool WouldDrop() const override;
  bool IsValid() const override { return m_valid && m_arena != nullptr && m_scratchBlock != nullptr; }

  // Is there no room for the block that follows the block of slot s?
  bool Overlap(KIV::uint32 s) const;

  KIV::uint32 GetLimit() const { return m_limit; }
  KIV::uint32 GetMaxSizePerState() const { return m_maxSizePerState; }
  // The arena's bytes (its reflected "MemoryBuffer").
  const KIV::uint32& GetArenaSize() const { return m_arenaSize; }
  // The arena offset of the block of the state in slot s.
  KIV::uint32 GetBlockOffset(KIV::uint32 s) const { return m_offsets[static_cast<int>(Wrap(s + 1))]; }
  const KIV::uint8* GetArena() const { return m_arena; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  // The size word of the block at an arena offset.
  KIV::uint32 SizeAt(KIV::uint32 offset) const;
  RawDataState* RawState(KIV::uint32 slot) const;
  // Takes in what was written into the block of the state handed out last.
  void NoteWritten();
  // The bytes from an arena offset on that lie below the written mark.
  KIV::uint32 WrittenFrom(KIV::uint32 offset) const;

  KIV::CGrowableArray<KIV::uint32> m_offsets;  // m_offsets[s + 1]: block of the state in slot s
  KIV::uint8* m_arena = nullptr;               // owned, 32-byte aligned
  KIV::uint32 m_limit = 0;
  KIV::uint32 m_maxSizePerState = 0;
  KIV::uint8* m_scratchBlock = nullptr;  // owned, 32-byte aligned
  KIV::uint32 m_arenaSize = 0;
  // The arena's bytes below this were cleared when it was made or written since, as far as the
  // states have told; the bytes from it on were never written and stand for zeros.
  KIV::uint32 m_written = 0;
  RawDataState* m_handedOut = nullptr;  // the state of the last Acquire, whose writes are not taken in yet
};

}  // namespace Replay

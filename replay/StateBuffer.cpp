#include "replay/StateBuffer.h"
#include "replay/ReplayMetadata.h"

#include <cstddef>
#include <cstring>

#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "replay/RecordableState.h"

namespace Replay {

// ---- the ring -------------------------------------------------------------------------------------

StateBuffer::StateBuffer(const RecordableState& prototype, KIV::uint32 capacity) {
  // The slot count is an int-indexed array: a capacity past it is a settings fault, refused as invalid.
  if (capacity >= 0x7FFFFFFFu) return;
  m_slotCount = capacity + 1;
  if (!m_states.Resize(static_cast<int>(m_slotCount))) {
    m_slotCount = 0;
    return;
  }
  bool made = true;
  for (KIV::uint32 i = 0; i < m_slotCount; ++i) {
    m_states[static_cast<int>(i)] = prototype.Clone();
    made = made && m_states[static_cast<int>(i)] != nullptr;
  }
  m_scratch = prototype.Clone();
  m_valid = made && m_scratch != nullptr;
}

StateBuffer::~StateBuffer() {
  for (RecordableState* state : m_states) MemDelete(state);
  m_states.Free();
  MemDelete(m_scratch);
}

void StateBuffer::Clear() {
  m_oldest = 0;
  m_next = 0;
}

bool StateBuffer::IsFull() const { return IsRingFull(); }

bool StateBuffer::AcquireSlot(RecordableState*& out, bool overwrite) {
  if (m_slotCount == 0) return true;
  if (!IsFull()) {
    out = m_states[static_cast<int>(m_next)];
    m_next = Wrap(m_next + 1);
    return false;
  }
  if (!overwrite) return true;
  out = m_states[static_cast<int>(m_next)];
  m_next = Wrap(m_next + 1);
  m_oldest = Wrap(m_oldest + 1);
  return true;
}

bool StateBuffer::Acquire(RecordableState*& out, bool overwrite) { return AcquireSlot(out, overwrite); }

bool StateBuffer::Remove(KIV::uint32) { return false; }

bool StateBuffer::Contains(KIV::uint32 slot) const {
  if (IsEmpty() || slot >= m_slotCount) return false;
  if (m_oldest < m_next) return slot >= m_oldest && slot < m_next;
  return slot >= m_oldest || slot < m_next;
}

RecordableState* StateBuffer::GetState(KIV::uint32 index) const {
  const KIV::uint32 slot = Wrap(index);
  return Contains(slot) ? m_states[static_cast<int>(slot)] : nullptr;
}

// ---- the raw arena ------------------------------------------------------------------------------

RawDataStateBuffer::RawDataStateBuffer(const RawDataState& prototype, KIV::uint32 capacity, KIV::uint32 totalSize,
                                       KIV::uint32 maxSizePerState)
    : StateBuffer(prototype, capacity), m_maxSizePerState(maxSizePerState) {
  if (!m_valid) return;
  m_valid = false;
  const KIV::uint64 limit = KIV::uint64(totalSize) + 4ull * m_slotCount;
  const KIV::uint64 block = KIV::uint64(maxSizePerState) + RawDataState::kSizeWordBytes;
  const KIV::uint64 arena = limit + block;
  // Offsets and sizes are 32-bit: an arena beyond them is refused as invalid.
  if (arena > 0x7FFFFFFFull) return;
  m_limit = static_cast<KIV::uint32>(limit);
  m_arenaSize = static_cast<KIV::uint32>(arena);
  if (!m_offsets.Resize(static_cast<int>(m_slotCount))) return;  // zeroed
  m_arena = static_cast<KIV::uint8*>(MemAllocAligned(m_arenaSize, kArenaAlignment));
  m_scratchBlock = static_cast<KIV::uint8*>(MemAllocAligned(static_cast<size_t>(block), kArenaAlignment));
  if (m_arena == nullptr || m_scratchBlock == nullptr) return;
  // Only the first block is cleared (its size word is the first one Acquire reads): the states say
  // how much of their blocks was written, and the recorders make what they write past that from zeros.
  std::memset(m_arena, 0, static_cast<size_t>(block));
  m_written = static_cast<KIV::uint32>(block);
  std::memset(m_scratchBlock, 0, static_cast<size_t>(block));
  static_cast<RawDataState*>(m_scratch)->SetData(m_scratchBlock, static_cast<KIV::uint32>(block));
  m_valid = true;
}

RawDataStateBuffer::~RawDataStateBuffer() {
  MemFree(m_arena);
  MemFree(m_scratchBlock);
  m_offsets.Free();
}

void RawDataStateBuffer::NoteWritten() {
  if (m_handedOut == nullptr) return;
  const KIV::uint8* data = m_handedOut->GetData();
  if (data < m_arena || data >= m_arena + m_arenaSize) return;
  const KIV::uint32 end = static_cast<KIV::uint32>(data - m_arena) + m_handedOut->GetWritten();
  if (end > m_written) m_written = end;
}

KIV::uint32 RawDataStateBuffer::WrittenFrom(KIV::uint32 offset) const {
  return m_written > offset ? m_written - offset : 0;
}

KIV::uint32 RawDataStateBuffer::SizeAt(KIV::uint32 offset) const {
  return offset + RawDataState::kSizeWordBytes <= m_arenaSize ? RawDataState::ReadSizeWord(m_arena + offset) : 0;
}

RawDataState* RawDataStateBuffer::RawState(KIV::uint32 slot) const {
  return static_cast<RawDataState*>(m_states[static_cast<int>(slot)]);
}

void RawDataStateBuffer::Clear() {
  StateBuffer::Clear();
  if (m_slotCount == 0) return;
  m_offsets[0] = 0;
  // The block before the first one is empty again, so the next state starts at offset 0.
  if (m_arena != nullptr) RawDataState::WriteSizeWord(m_arena, 0);
}

bool RawDataStateBuffer::Overlap(KIV::uint32 s) const {
  if (m_slotCount == 0) return true;
  const KIV::uint32 at = m_offsets[static_cast<int>(Wrap(s))];
  const KIV::uint32 p = at + SizeAt(at);
  const KIV::uint32 r = m_offsets[static_cast<int>(m_oldest)];
  if (p < r) return r - p <= m_maxSizePerState;
  return p - r >= m_limit;
}

bool RawDataStateBuffer::IsFull() const { return IsRingFull() || Overlap(m_next); }

bool RawDataStateBuffer::WouldDrop() const {
  if (!IsValid() || IsEmpty()) return false;
  if (IsFull()) return true;
  const KIV::uint32 p0 = m_offsets[static_cast<int>(m_next)];
  return p0 + SizeAt(p0) > m_limit && m_offsets[static_cast<int>(m_oldest)] <= m_maxSizePerState;
}

bool RawDataStateBuffer::Acquire(RecordableState*& out, bool overwrite) {
  if (!IsValid()) return true;
  NoteWritten();
  const KIV::uint32 s = m_next;
  const KIV::uint32 p0 = m_offsets[static_cast<int>(s)];
  RecordableState* state = nullptr;
  bool dropped = AcquireSlot(state, overwrite);
  if (state == nullptr) return true;
  // Make room behind the newest block; the handed-out slot is the last one that may go.
  while (Overlap(s) && m_oldest != s) {
    m_oldest = Wrap(m_oldest + 1);
    dropped = true;
  }
  KIV::uint32 p = p0 + SizeAt(p0);
  if (p > m_limit) {
    // Restart at the arena's start; the states whose bytes lie there are dropped.
    p = 0;
    while (m_offsets[static_cast<int>(m_oldest)] <= m_maxSizePerState && m_oldest != s) {
      m_oldest = Wrap(m_oldest + 1);
      dropped = true;
    }
  }
  m_offsets[static_cast<int>(m_next)] = p;
  RawDataState* raw = static_cast<RawDataState*>(state);
  raw->SetData(m_arena + p, m_maxSizePerState + RawDataState::kSizeWordBytes, WrittenFrom(p));
  // An empty sample until the caller writes one: the ring's sizes stay meaningful whatever happens next.
  RawDataState::WriteSizeWord(m_arena + p, RawDataState::kSizeWordBytes);
  raw->MarkWritten(RawDataState::kSizeWordBytes);
  m_handedOut = raw;
  out = state;
  return dropped;
}

bool RawDataStateBuffer::Remove(KIV::uint32 slot) {
  if (!IsValid() || !Contains(slot)) return false;
  NoteWritten();
  const KIV::uint32 newest = GetNewest();
  // The blocks from the slot to the newest must lie in one stretch of the arena.
  for (KIV::uint32 i = slot; i != newest; i = Wrap(i + 1)) {
    if (m_offsets[static_cast<int>(Wrap(i + 2))] < m_offsets[static_cast<int>(Wrap(i + 1))]) return false;
  }
  for (KIV::uint32 i = slot; i != newest; i = Wrap(i + 1)) {
    RawDataState* to = RawState(i);
    RawDataState* from = RawState(Wrap(i + 1));
    to->Assign(*from);
    const KIV::uint32 moved = m_offsets[static_cast<int>(Wrap(i + 1))] + to->GetSize();
    m_offsets[static_cast<int>(Wrap(i + 2))] = moved;
    from->SetData(m_arena + moved, m_maxSizePerState + RawDataState::kSizeWordBytes, WrittenFrom(moved));
  }
  m_next = newest;
  return true;
}

// ---- reflection ---------------------------------------------------------------------------------

const KIV::uint64& StateBuffer::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("StateBuffer");
  return s_id;
}

const KIV::uint64& RawDataStateBuffer::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RawDataStateBuffer");
  return s_id;
}

// Buffers are made by their recordables with a prototype and sizes: no instancer.
KIV::Metadata::Class* StateBuffer::GetMetadata() {
  using B = StateBuffer;
  return DescribeClass<B, 1, kNotCreatable>({"Replay::StateBuffer", nullptr, GetStaticClassID(), "ClassID"},
                                            [](ClassProperties& p) { p.AddGetter<GUInt64, B>("ClassID", &B::GetClassID); });
}

KIV::Metadata::Class* RawDataStateBuffer::GetMetadata() {
  using B = RawDataStateBuffer;
  return DescribeClass<B, 1, kNotCreatable>(
      {"Replay::RawDataStateBuffer", StateBuffer::GetMetadata(), GetStaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.AddGetter<GInt, B>("MemoryBuffer", &B::GetArenaSize); });
}

KIV::Metadata::Class* g_pStateBufferMetadata = StateBuffer::GetMetadata();
KIV::Metadata::Class* g_pRawDataStateBufferMetadata = RawDataStateBuffer::GetMetadata();

}  // namespace Replay

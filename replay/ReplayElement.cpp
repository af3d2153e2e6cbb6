/*
 * Implements what the element kinds share: handling of the state buffer, turning two stored
 * samples into the recordable's state, searching the ring of slots, and the snapshot. The kinds
 * decide when to store and play, and call in here for the work. Buffer, counters and per-slot
 * tables must agree, so swapping a buffer notifies both elements, and Load sets the counters only
 * after each state has been accepted. Save and Load mirror each other field by field, so a change
 * to one needs the same change in the other.
 */
#include "replay/ReplayElement.h"
#include "replay/ReplayMetadata.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/Streams.h"
#include "replay/Recordable.h"
#include "replay/RecordableState.h"
#include "replay/StateBuffer.h"

namespace Replay {

namespace {

// The byte order the game passes to the engine's stream wrappers (little-endian).
constexpr int kReplayByteOrder = 8;
// The six uint32 values written ahead of the states, 6 * 4 bytes; it must change along with the
// fields in Save and Load.
constexpr KIV::uint32 kSnapshotHeaderBytes = 24;

const KIV::LogContext& ElementLog() {
  static const KIV::LogContext log("/LIBS/replayPlay");
  return log;
}

}  // namespace

ReplayElement::ReplayElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer)
    : m_pRecordable(recordable) {
  // Without createBuffer the element starts with no buffer and can receive one through
  // SwapStateBuffer.
  if (createBuffer && recordable != nullptr) m_pStateBuffer = recordable->CreateStateBuffer(capacity);
}

ReplayElement::~ReplayElement() { MemDelete(m_pStateBuffer); }

void ReplayElement::Clear() {
  if (m_pStateBuffer != nullptr) m_pStateBuffer->Clear();
  m_pLastState = nullptr;
  // Frames count from 1, so with zeroes here no real frame lies in the memory range or the total
  // range.
  m_uFirst = m_uLast = m_uTotalFirst = m_uTotalLast = 0;
  m_uPlayIndex = 0;
  m_uStreamOffset = 0;
}

void ReplayElement::SwapStateBuffer(ReplayElement& other) {
  if (&other == this) return;
  StateBuffer* mine = m_pStateBuffer;
  m_pStateBuffer = other.m_pStateBuffer;
  other.m_pStateBuffer = mine;
  // Both sides are told, since each may now hold a buffer with a different number of slots than
  // its tables were sized for.
  OnStateBufferChanged();
  other.OnStateBufferChanged();
}

// Keeping the totals is what lets the controller's Seek still see that a frame belongs to the
// recording and reload it from the file.
void ReplayElement::ResetMemoryWindow() {
  if (m_pStateBuffer != nullptr) m_pStateBuffer->Clear();
  m_uFirst = 0;
  m_uLast = 0;
}

void ReplayElement::SaveLiveState(RecordableState& state) {
  for (int i = 0; i < m_iOfferedCount; ++i) {
    // A refused source just leads to the next one; the recordable writes its own state only when
    // none was accepted.
    if (m_pRecordable->SaveStateFrom(state, *m_pOffered[i])) return;
  }
  m_pRecordable->SaveState(state);
}

bool ReplayElement::ApplySamples(const RecordableState* stateA, KIV::uint32 frameA, const RecordableState* stateB,
                                 KIV::uint32 frameB, KIV::uint32 frame) {
  if (m_pRecordable == nullptr) return false;
  if (m_pRecordable->GetInterpolate() && frame != frameA && frame != frameB) {
    // Equal sample frames give an infinite t: the recordable's thresholds then apply one sample.
    const float t = (static_cast<float>(frame) - static_cast<float>(frameA)) /
                    (static_cast<float>(frameB) - static_cast<float>(frameA));
    m_pRecordable->Interpolate(stateA, stateB, t, frameB > frameA);
    return true;
  }
  // Reached on an exact hit or when the recordable does not interpolate. In the latter case a
  // frame between the samples loads nothing and returns false. If both samples carry the frame,
  // the first wins.
  const RecordableState* state = frame == frameA ? stateA : frame == frameB ? stateB : nullptr;
  if (state == nullptr) return false;
  m_pRecordable->LoadState(*state, false);
  return true;
}

void ReplayElement::RestoreSequence(KIV::uint32 fromSlot, KIV::uint32 toSlot) {
  if (m_pRecordable == nullptr || m_pStateBuffer == nullptr) return;
  if (!m_pRecordable->BeginSequentialLoad()) return;
  const StateBuffer& buffer = *m_pStateBuffer;
  KIV::uint32 slot = buffer.Wrap(fromSlot);
  const KIV::uint32 last = buffer.Wrap(toSlot);
  // In a ring of 8 slots, going from 6 to 1 loads 6, 7, 0 and 1, in recorded order. The end slot
  // is loaded before the test, so equal ends load one state, and the step limit allows one lap at
  // most.
  for (KIV::uint32 step = 0; step < buffer.GetSlotCount(); ++step) {
    if (const RecordableState* state = buffer.GetState(slot)) m_pRecordable->LoadState(*state, true);
    if (slot == last) break;
    slot = buffer.Wrap(slot + 1);
  }
  m_pRecordable->EndSequentialLoad();
}

// Expects the frames to rise from the oldest slot to the newest. An empty buffer, or a table
// smaller than the ring, yields the oldest slot without reading the table, so the caller must
// check for emptiness itself.
KIV::uint32 ReplayElement::FindSlotByFrame(KIV::uint32 frame, const KIV::CGrowableArray<KIV::uint32>& frames,
                                           const StateBuffer& buffer) {
  const KIV::uint32 oldest = buffer.GetOldest();
  const KIV::uint32 count = buffer.GetCount();
  if (count == 0 || static_cast<KIV::uint32>(frames.Count()) < buffer.GetSlotCount()) return oldest;
  const KIV::uint32 newest = buffer.GetNewest();
  if (frame <= frames[static_cast<int>(oldest)]) return oldest;
  if (frame >= frames[static_cast<int>(newest)]) return newest;
  // The first stored sample at or after the frame, counted from the oldest around the ring.
  KIV::uint32 low = 1;
  // At least two samples are left here, as a single one would have returned above. The newest lies
  // past the frame, so the search has an answer.
  KIV::uint32 high = count - 1;
  while (low < high) {
    const KIV::uint32 mid = low + (high - low) / 2;
    if (frames[static_cast<int>(buffer.Wrap(oldest + mid))] >= frame) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  const KIV::uint32 slot = buffer.Wrap(oldest + low);
  if (frames[static_cast<int>(slot)] == frame) return slot;
  // With samples at 10, 20, 30 and 40, frame 25 ends the search at 30, which is not an exact
  // match, so the slot of 20 is returned.
  return buffer.Wrap(oldest + low - 1);
}

// Output written before a failure is not taken back; on a return of 0 the caller has to discard
// it.
KIV::uint32 ReplayElement::Save(KIV::OutputStream& output) {
  KIV::ByteSwapOutputStream out(output, kReplayByteOrder);
  const KIV::uint32 count = m_pStateBuffer != nullptr ? m_pStateBuffer->GetCount() : 0;
  bool ok = out.WriteUInt32(m_uFirst) && out.WriteUInt32(m_uLast) && out.WriteUInt32(m_uTotalFirst) &&
            out.WriteUInt32(m_uTotalLast) && out.WriteUInt32(m_uStreamOffset) && out.WriteUInt32(count);
  KIV::uint32 bytes = kSnapshotHeaderBytes;
  for (KIV::uint32 i = 0; ok && i < count; ++i) {
    const RecordableState* state = m_pStateBuffer->GetState(m_pStateBuffer->GetOldest() + i);
    ok = state != nullptr && state->Write(output);
    if (ok) bytes += state->GetSize();
  }
  KIV::uint32 kindBytes = 0;
  ok = ok && SaveKindData(output, kindBytes);
  if (!ok) {
    ElementLog().Error("%s: the snapshot could not be written", __func__);
    return 0;
  }
  return bytes + kindBytes;
}

KIV::uint32 ReplayElement::Load(KIV::InputStream& input) {
  Clear();
  KIV::ByteSwapInputStream in(input, kReplayByteOrder);
  const KIV::uint32 first = in.ReadUInt32();
  const KIV::uint32 last = in.ReadUInt32();
  const KIV::uint32 totalFirst = in.ReadUInt32();
  const KIV::uint32 totalLast = in.ReadUInt32();
  const KIV::uint32 streamOffset = in.ReadUInt32();
  const KIV::uint32 count = in.ReadUInt32();
  bool ok = in.IsOk();
  // Playing runs from the first frame to the last: a range that runs backwards names no frame.
  if (ok && (first > last || totalFirst > totalLast)) {
    ElementLog().Error("%s: the snapshot runs from frame %u to %u (in all %u to %u)", __func__, first, last, totalFirst,
                       totalLast);
    ok = false;
  }
  // The count is checked before a single state is taken from the buffer.
  const KIV::uint32 capacity = m_pStateBuffer != nullptr ? m_pStateBuffer->GetCapacity() : 0;
  if (ok && count > capacity) {
    ElementLog().Error("%s: %u states do not fit in a buffer of %u", __func__, count, capacity);
    ok = false;
  }
  KIV::uint32 bytes = kSnapshotHeaderBytes;
  for (KIV::uint32 i = 0; ok && i < count; ++i) {
    RecordableState* state = nullptr;
    const bool dropped = m_pStateBuffer->Acquire(state, m_bOverwritable);
    // Every state of a snapshot must stay: one that pushes another out does not fit this buffer.
    ok = state != nullptr && !dropped && state->Read(input);
    if (ok) bytes += state->GetSize();
  }
  KIV::uint32 kindBytes = 0;
  ok = ok && LoadKindData(input, kindBytes);
  if (!ok) {
    ElementLog().Error("%s: the snapshot is refused", __func__);
    // Drops the states already taken in, so that a refused snapshot does not leave half a
    // recording behind.
    Clear();
    return 0;
  }
  // Assigned last, so LoadKindData runs before the snapshot's counters are in place and cannot
  // read them from the element.
  m_uFirst = first;
  m_uLast = last;
  m_uTotalFirst = totalFirst;
  m_uTotalLast = totalLast;
  m_uStreamOffset = streamOffset;
  return bytes + kindBytes;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Abstract: elements are made by their properties records.
KIV::Metadata::Class* ReplayElement::GetMetadata() {
  using E = ReplayElement;
  // offsetof on a class with virtual methods is only conditionally supported in C++, which is why
  // the warning is switched off around this function.
  return DescribeClass<E, 2, kNotCreatable>({"Replay::ReplayElement"}, [](ClassProperties& p) {
    p.Add<Recordable*>("Recordable", offsetof(E, m_pRecordable), sizeof(void*));
    p.Add<StateBuffer*>("StateBuffer", offsetof(E, m_pStateBuffer), sizeof(void*));
  });
}

#pragma GCC diagnostic pop

// The initialiser is a call, so the class is described during static initialisation, whose order
// between source files is not fixed.
KIV::Metadata::Class* g_pReplayElementMetadata = ReplayElement::GetMetadata();

}  // namespace Replay

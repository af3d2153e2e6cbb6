/*
 * Records states at a fixed frame step and plays them back by arithmetic: no frame number is
 * stored per sample, the one at position n from the oldest belongs to m_uFirst + n *
 * m_uFrameInterval. Whatever drops the oldest slot must therefore advance m_uFirst as well, or the
 * remaining samples shift in time. A first frame of 0 means that no sample has set the range yet.
 * Record and ReadFrame fill the ring; the play methods pick the two samples around a frame, and
 * the backward ones pass them later sample first.
 */
#include "replay/ConstantFrameRateElement.h"

#include <new>

#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/Streams.h"
#include "replay/Recordable.h"
#include "replay/RecordableState.h"
#include "replay/StateBuffer.h"

namespace Replay {

namespace {

constexpr int kConstantElementByteOrder = 8;

const KIV::LogContext& ConstantElementLog() {
  static const KIV::LogContext log("/LIBS/replayRec");
  return log;
}

}  // namespace

ConstantFrameRateElement* ConstantFrameRateElement::Create(Recordable* recordable, KIV::uint32 capacity,
                                                           bool createBuffer, KIV::uint32 frameInterval) {
  if (frameInterval == 0) {
    ConstantElementLog().Error("%s: a FrameInterval of 0 is refused", __func__);
    return nullptr;
  }
  void* block = KIV::IAllocator::Instance()->Allocate(sizeof(ConstantFrameRateElement), "", 0, "", KIV::kAllocObject);
  if (block == nullptr) return nullptr;
  return new (block) ConstantFrameRateElement(recordable, capacity, createBuffer, frameInterval);
}

// A direct construction with interval 0 falls back to 1, since the index methods divide by it;
// Create reports the 0 instead and returns null.
ConstantFrameRateElement::ConstantFrameRateElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer,
                                                   KIV::uint32 frameInterval)
    : ReplayElement(recordable, capacity, createBuffer), m_uFrameInterval(frameInterval != 0 ? frameInterval : 1) {}

KIV::uint32 ConstantFrameRateElement::BackwardIndex(KIV::uint32 frame) const {
  const KIV::uint32 offset = frame - m_uFirst;
  KIV::uint32 n = offset / m_uFrameInterval;
  // A frame exactly on a sample belongs to the interval below it, as stepping back leads there.
  // With first 1 and interval 5, frame 8 gives 7 / 5 = 1, and frame 11 gives 10 / 5 = 2, lowered
  // to 1. Offset 0 is exempt, as 0 - 1 would wrap.
  if (offset != 0 && offset % m_uFrameInterval == 0) n -= 1;
  return n;
}

KIV::uint32 ConstantFrameRateElement::SlotsMoved(KIV::uint32 before) const {
  const StateBuffer& buffer = *m_pStateBuffer;
  // The slot count is added before subtracting so that the unsigned difference stays positive: in
  // 10 slots, a move from 9 to 0 gives 0 + 10 - 9 = 1.
  return buffer.Wrap(buffer.GetOldest() + buffer.GetSlotCount() - before);
}

bool ConstantFrameRateElement::Record(KIV::uint32 frame) {
  if (m_pStateBuffer == nullptr || m_pRecordable == nullptr || !ShouldRecord(frame)) return false;
  // Read before Acquire, which may move the oldest end; the difference tells how many samples were
  // lost.
  const KIV::uint32 oldest = m_pStateBuffer->GetOldest();
  RecordableState* state = nullptr;
  const bool dropped = m_pStateBuffer->Acquire(state, m_bOverwritable);
  if (state == nullptr) return false;
  if (m_uFirst == 0) m_uFirst = frame;
  if (m_uTotalFirst == 0) m_uTotalFirst = frame;
  // A sample offered of the live state as it stands writes the same bytes as SaveState.
  SaveLiveState(*state);
  m_pLastState = state;
  m_uLast = m_uTotalLast = frame;
  // With interval 5 and one slot lost, a first frame of 1 becomes 6. m_uTotalFirst stays, so it
  // still tells where the recording began.
  if (dropped) m_uFirst += m_uFrameInterval * SlotsMoved(oldest);
  return true;
}

bool ConstantFrameRateElement::PlayFrame(KIV::uint32 frame) {
  // The result only says whether later frames remain; it is the same when the frame lies outside
  // the range and nothing is applied.
  const bool more = frame < m_uLast;
  if (m_pStateBuffer == nullptr || frame < m_uFirst || frame > m_uLast) return more;
  const KIV::uint32 n = ForwardIndex(frame);
  const KIV::uint32 fA = m_uFirst + m_uFrameInterval * n;
  const KIV::uint32 oldest = m_pStateBuffer->GetOldest();
  ApplySamples(m_pStateBuffer->GetState(oldest + n), fA, m_pStateBuffer->GetState(oldest + n + 1),
               fA + m_uFrameInterval, frame);
  return more;
}

bool ConstantFrameRateElement::StepBack(KIV::uint32 frame) {
  const bool more = frame > m_uFirst;
  if (m_pStateBuffer == nullptr || frame < m_uFirst || frame > m_uLast) return more;
  const KIV::uint32 n = BackwardIndex(frame);
  const KIV::uint32 fA = m_uFirst + m_uFrameInterval * n;
  const KIV::uint32 oldest = m_pStateBuffer->GetOldest();
  // The later sample comes first, so the blend runs backwards. With first 1 and interval 5, frame
  // 11 goes from the sample of 11 to that of 6.
  ApplySamples(m_pStateBuffer->GetState(oldest + n + 1), fA + m_uFrameInterval, m_pStateBuffer->GetState(oldest + n),
               fA, frame);
  return more;
}

void ConstantFrameRateElement::PlayAt(KIV::uint32 frame, float fraction) {
  // The last frame is refused here, though PlayFrame accepts it: a fraction beyond it would need a
  // later sample to blend towards.
  if (m_pStateBuffer == nullptr || m_pRecordable == nullptr || frame < m_uFirst || frame >= m_uLast) return;
  const KIV::uint32 n = ForwardIndex(frame);
  const KIV::uint32 fA = m_uFirst + m_uFrameInterval * n;
  const KIV::uint32 fB = fA + m_uFrameInterval;
  // With samples at 6 and 11, frame 8 and fraction 0.5 give (8.5 - 6) / 5 = 0.5.
  const float t = (static_cast<float>(frame) + fraction - static_cast<float>(fA)) /
                  (static_cast<float>(fB) - static_cast<float>(fA));
  const KIV::uint32 oldest = m_pStateBuffer->GetOldest();
  m_pRecordable->Interpolate(m_pStateBuffer->GetState(oldest + n), m_pStateBuffer->GetState(oldest + n + 1), t, true);
}

void ConstantFrameRateElement::StepBackAt(KIV::uint32 frame, float fraction) {
  if (m_pStateBuffer == nullptr || m_pRecordable == nullptr || frame <= m_uFirst || frame > m_uLast) return;
  const KIV::uint32 n = BackwardIndex(frame);
  const KIV::uint32 fA = m_uFirst + m_uFrameInterval * n;
  const KIV::uint32 fB = fA + m_uFrameInterval;
  // The fraction counts downwards and t grows from the later sample to the earlier: frame 8 with
  // fraction 0.5 between 11 and 6 gives (7.5 - 11) / (6 - 11) = 0.7.
  const float t = (static_cast<float>(frame) - fraction - static_cast<float>(fB)) /
                  (static_cast<float>(fA) - static_cast<float>(fB));
  const KIV::uint32 oldest = m_pStateBuffer->GetOldest();
  m_pRecordable->Interpolate(m_pStateBuffer->GetState(oldest + n + 1), m_pStateBuffer->GetState(oldest + n), t, false);
}

void ConstantFrameRateElement::Seek(KIV::uint32 frame) {
  if (m_pStateBuffer == nullptr || m_pStateBuffer->IsEmpty()) return;
  // A frame outside the samples seeks to the nearest end rather than to a slot that holds nothing.
  const KIV::uint32 count = m_pStateBuffer->GetCount();
  // The comparison keeps the unsigned subtraction in ForwardIndex from wrapping for a frame before
  // the first.
  KIV::uint32 n = frame > m_uFirst ? ForwardIndex(frame) : 0;
  if (n >= count) n = count - 1;
  const KIV::uint32 oldest = m_pStateBuffer->GetOldest();
  const KIV::uint32 slot = m_pStateBuffer->Wrap(oldest + n);
  m_uPlayIndex = slot;
  RestoreSequence(oldest, slot);
}

void ConstantFrameRateElement::SetRecordFrame(KIV::uint32 frame) {
  if (m_pStateBuffer == nullptr || m_pStateBuffer->IsEmpty()) return;
  // The states of the frames before the frame stay: ceil((frame - first) / k) of them.
  const KIV::uint64 offset = frame > m_uFirst ? frame - m_uFirst : 0;
  // Rounding up cuts a sample lying on the frame itself, so it can be recorded anew. With first 1
  // and interval 5, frame 8 keeps (7 + 4) / 5 = 2 samples (1 and 6), while frame 6 keeps only that
  // of 1. The 64-bit sum cannot overflow.
  const KIV::uint64 keep = (offset + m_uFrameInterval - 1) / m_uFrameInterval;
  if (keep >= m_pStateBuffer->GetCount()) return;
  m_pStateBuffer->SetNext(m_pStateBuffer->GetOldest() + static_cast<KIV::uint32>(keep));
}

KIV::uint32 ConstantFrameRateElement::ReadFrame(KIV::InputStream& input, KIV::uint32 frame) {
  if (m_pStateBuffer == nullptr) return 0;
  const KIV::uint32 oldest = m_pStateBuffer->GetOldest();
  RecordableState* state = nullptr;
  const bool dropped = m_pStateBuffer->Acquire(state, m_bOverwritable);
  if (state == nullptr) {
    ConstantElementLog().Error("%s: the buffer gives no state for frame %u", __func__, frame);
    return 0;
  }
  const KIV::uint32 k = m_uFrameInterval;
  if (m_uFirst != 0) {
    // Records of this kind carry no frame number, so each further one is taken to lie one interval
    // after the previous.
    m_uLast += k;
    if (dropped && m_bOverwritable) m_uFirst += k * SlotsMoved(oldest);
  } else {
    // The first record lands on the next frame that a recording of this interval samples.
    const KIV::uint32 f = frame + ((k - frame % k + 1) % k);
    m_uFirst = m_uLast = f;
  }
  if (!state->Read(input)) return 0;
  return state->GetSize();
}

bool ConstantFrameRateElement::DropPlayedOldest(KIV::uint32 next) {
  // The oldest sample goes only once the second one is at or before the next frame, because until
  // then it is still needed for blending. With first 1 and interval 5, next 5 keeps it and next 6
  // drops it.
  if (m_pStateBuffer == nullptr || m_pStateBuffer->IsEmpty() || m_uFirst + m_uFrameInterval > next) return false;
  m_pStateBuffer->DropOldest();
  m_uFirst += m_uFrameInterval;
  return true;
}

KIV::uint32 ConstantFrameRateElement::WriteFrame(KIV::OutputStream* output, const RecordableState& state,
                                                 KIV::uint32) {
  // The 4 extra bytes are the element index in front of the state. A null output only measures the
  // record; 0 reports a failed write.
  const KIV::uint32 size = state.GetSize() + 4;
  if (output == nullptr) return size;
  KIV::ByteSwapOutputStream out(*output, kConstantElementByteOrder);
  if (!out.WriteUInt32(m_uIndex) || !state.Write(*output)) return 0;
  return size;
}

bool ConstantFrameRateElement::SaveKindData(KIV::OutputStream& output, KIV::uint32& bytes) {
  KIV::ByteSwapOutputStream out(output, kConstantElementByteOrder);
  bytes = 4;
  return out.WriteUInt32(m_uFrameInterval);
}

bool ConstantFrameRateElement::LoadKindData(KIV::InputStream& input, KIV::uint32& bytes) {
  KIV::ByteSwapInputStream in(input, kConstantElementByteOrder);
  const KIV::uint32 interval = in.ReadUInt32();
  // Checked before the member is assigned, so a refused interval leaves the current one in force.
  if (!in.IsOk() || interval == 0) return false;
  m_uFrameInterval = interval;
  bytes = 4;
  return true;
}

}  // namespace Replay

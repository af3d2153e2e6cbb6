/*
 * Records a state only when it differs from the one stored last, and otherwise lengthens that
 * state's run, the number of frames it covers. The run table runs parallel to the state buffer's
 * slots, so whatever takes, drops or cuts slots must also update the runs and the first frame. For
 * playback, the play index names a slot and the run end the last frame that slot covers; Seek sets
 * both, and PlayFrame and StepBack move them by at most one slot a call. In a stream, each record
 * carries the run of the state before it.
 */
#include "replay/RunLengthReplayElement.h"

#include "kiv/core/LogContext.h"
#include "kiv/files/Streams.h"
#include "replay/Recordable.h"
#include "replay/RecordableState.h"
#include "replay/RecordingPolicy.h"
#include "replay/StateBuffer.h"

namespace Replay {

namespace {

constexpr int kRunLengthByteOrder = 8;

const KIV::LogContext& RunLengthLog() {
  static const KIV::LogContext log("/LIBS/replayRec");
  return log;
}

}  // namespace

RunLengthReplayElement::RunLengthReplayElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer,
                                               RecordingPolicy* forcePolicy)
    : ReplayElement(recordable, capacity, createBuffer), m_pForcePolicy(forcePolicy) {
  ResetRuns();
}

RunLengthReplayElement::~RunLengthReplayElement() { m_Runs.Free(); }

// Gives every slot a run of 1. If the table cannot be resized, HasTables stays false, and the
// methods that index the runs by slot return early.
void RunLengthReplayElement::ResetRuns() {
  const KIV::uint32 slots = m_pStateBuffer != nullptr ? m_pStateBuffer->GetSlotCount() : 0;
  if (static_cast<KIV::uint32>(m_Runs.Count()) != slots && !m_Runs.Resize(static_cast<int>(slots))) {
    RunLengthLog().Error("%s: no run table for %u slots", __func__, slots);
  }
  for (KIV::uint8& run : m_Runs) run = 1;
}

bool RunLengthReplayElement::HasTables() const {
  return m_pStateBuffer != nullptr && static_cast<KIV::uint32>(m_Runs.Count()) == m_pStateBuffer->GetSlotCount();
}

// A new buffer may have another slot count, so the table is resized here, while Clear only refills
// it.
void RunLengthReplayElement::OnStateBufferChanged() {
  ResetRuns();
  m_uRunSlot = 0;
  m_uRunEnd = 0;
}

void RunLengthReplayElement::Clear() {
  ReplayElement::Clear();
  for (KIV::uint8& run : m_Runs) run = 1;
  m_uRunSlot = 0;
  m_uRunEnd = 0;
}

// Counts the frames covered by the slots from the first up to, but not including, the second;
// equal slots give 0.
KIV::uint32 RunLengthReplayElement::SumRuns(KIV::uint32 from, KIV::uint32 to) const {
  KIV::uint32 sum = 0;
  for (KIV::uint32 slot = from; slot != to; slot = m_pStateBuffer->Wrap(slot + 1)) sum += GetRun(slot);
  return sum;
}

bool RunLengthReplayElement::Record(KIV::uint32 frame) {
  if (!HasTables() || m_pRecordable == nullptr) return false;
  StateBuffer& buffer = *m_pStateBuffer;
  RecordableState* scratch = buffer.GetScratch();
  if (scratch == nullptr) return false;
  // The state goes to the scratch first, because a slot is taken only once the state is known to
  // need one.
  m_pRecordable->SaveState(*scratch);
  const RecordableState* stored = buffer.GetState(m_uRunSlot);
  bool changed = frame == 1 || buffer.IsEmpty() || GetRun(buffer.GetNewest()) == kMaxRun || stored == nullptr ||
                 stored->NotEquals(*scratch);
  // The policy can force a new state although nothing changed; it is asked only when no other
  // reason applies, and reset after each question.
  if (m_pForcePolicy != nullptr && !changed) {
    m_pForcePolicy->Update({frame, nullptr, nullptr});
    changed = m_pForcePolicy->ShouldRecord();
    m_pForcePolicy->Reset();
  }
  if (changed) {
    // Read before Acquire, which may move the oldest slot on; the sum below needs both ends.
    const KIV::uint32 oldest = buffer.GetOldest();
    RecordableState* state = nullptr;
    const bool dropped = buffer.Acquire(state, m_bOverwritable);
    if (state == nullptr) return false;
    if (m_uFirst == 0) m_uFirst = frame;
    if (m_uTotalFirst == 0) m_uTotalFirst = frame;
    state->Assign(*scratch);
    m_uRunSlot = buffer.GetNewest();
    // The first frame moves on by the frames the dropped states covered: losing a run of 7 takes
    // it from 20 to 27.
    if (dropped) m_uFirst += SumRuns(oldest, buffer.GetOldest());
    // A new state covers its own frame; a slot freed by a drop may still carry its old run.
    m_Runs[static_cast<int>(m_uRunSlot)] = 1;
    m_pLastState = scratch;
  } else {
    KIV::uint8& run = m_Runs[static_cast<int>(buffer.GetNewest())];
    if (run < kMaxRun) ++run;
  }
  // A full buffer that may not overwrite stops the recording: the last frame stays where it was,
  // even when only a run grew.
  if (buffer.IsFull() && !m_bOverwritable) return false;
  m_uLast = m_uTotalLast = frame;
  return changed;
}

bool RunLengthReplayElement::PlayFrame(KIV::uint32 frame) {
  const bool more = frame < m_uLast;
  if (!HasTables() || frame < m_uFirst || frame > m_uLast) return more;
  const StateBuffer& buffer = *m_pStateBuffer;
  KIV::uint32 p = buffer.Wrap(m_uPlayIndex);
  // Only one slot is advanced, so frames must come one after another, or follow a Seek. When a run
  // ends at 12 and the next one is 2 long, frame 13 moves to that slot and the run end becomes 14.
  if (m_uRunEnd < frame) {
    p = buffer.Wrap(p + 1);
    m_uPlayIndex = p;
    m_uRunEnd += GetRun(p);
  }
  ApplySamples(buffer.GetState(p), m_uRunEnd - GetRun(p) + 1, buffer.GetState(p + 1), m_uRunEnd + 1, frame);
  return more;
}

bool RunLengthReplayElement::StepBack(KIV::uint32 frame) {
  const bool more = frame > m_uFirst;
  if (!HasTables() || m_pRecordable == nullptr || frame < m_uFirst || frame > m_uLast) return more;
  const StateBuffer& buffer = *m_pStateBuffer;
  KIV::uint32 p = buffer.Wrap(m_uPlayIndex);
  // The mirror of PlayFrame: in a run covering 13 to 14, frame 12 lies before its start, so the
  // run end drops to 12 and the slot before is used. Adding the slot count keeps the unsigned
  // index from going below 0.
  if (frame < m_uRunEnd - GetRun(p) + 1) {
    m_uRunEnd -= GetRun(p);
    p = buffer.Wrap(p + buffer.GetSlotCount() - 1);
    m_uPlayIndex = p;
  }
  if (const RecordableState* state = buffer.GetState(p)) m_pRecordable->LoadState(*state, false);
  return more;
}

void RunLengthReplayElement::Seek(KIV::uint32 frame) {
  if (!HasTables() || m_pStateBuffer->IsEmpty()) return;
  const StateBuffer& buffer = *m_pStateBuffer;
  const KIV::uint32 newest = buffer.GetNewest();
  KIV::uint32 p = buffer.GetOldest();
  m_uRunEnd = m_uFirst + GetRun(p) - 1;
  // With first frame 10 and runs of 3, 2 and 4, frame 13 passes the run ending at 12 and stops at
  // the one ending at 14. A frame beyond the recording stops at the newest slot.
  while (m_uRunEnd < frame && p != newest) {
    p = buffer.Wrap(p + 1);
    m_uRunEnd += GetRun(p);
  }
  m_uPlayIndex = p;
  RestoreSequence(buffer.GetOldest(), p);
}

void RunLengthReplayElement::SetRecordFrame(KIV::uint32 frame) {
  if (!HasTables() || m_pStateBuffer->IsEmpty()) return;
  StateBuffer& buffer = *m_pStateBuffer;
  const KIV::uint32 oldest = buffer.GetOldest();
  const KIV::uint32 newest = buffer.GetNewest();
  const KIV::uint32 oldNext = buffer.GetNext();
  KIV::uint32 c = oldest;
  KIV::uint32 runEnd = m_uFirst + GetRun(c) - 1;
  while (runEnd < frame && c != newest) {
    c = buffer.Wrap(c + 1);
    runEnd += GetRun(c);
  }
  // The run holding the frame ends at frame - 1; the newest run too, so a resumed recording carries no
  // frame that was cut.
  if (runEnd >= frame) m_Runs[static_cast<int>(c)] = static_cast<KIV::uint8>(GetRun(c) - (runEnd - frame + 1));
  // Take runs covering 10 to 12 and 13 to 14. Cutting at 14 leaves the second run 1 frame long;
  // cutting at 13 leaves it 0, so its slot is given up and the state before becomes the newest.
  // When that happens to the oldest slot, no state is kept.
  if (GetRun(c) == 0) {
    m_Runs[static_cast<int>(c)] = 1;
    if (c == oldest) {
      for (KIV::uint32 slot = c; slot != oldNext; slot = buffer.Wrap(slot + 1)) m_Runs[static_cast<int>(slot)] = 1;
      buffer.SetNext(oldest);
      m_uRunSlot = oldest;
      return;
    }
    c = buffer.Wrap(c + buffer.GetSlotCount() - 1);
  }
  for (KIV::uint32 slot = buffer.Wrap(c + 1); slot != oldNext; slot = buffer.Wrap(slot + 1)) {
    m_Runs[static_cast<int>(slot)] = 1;
  }
  // The next Record must compare with the state kept last, not with one that was cut.
  m_uRunSlot = c;
  buffer.SetNext(c + 1);
}

KIV::uint32 RunLengthReplayElement::ReadFrame(KIV::InputStream& input, KIV::uint32 frame) {
  if (!HasTables()) return 0;
  StateBuffer& buffer = *m_pStateBuffer;
  const KIV::uint32 oldest = buffer.GetOldest();
  const KIV::uint32 prev = buffer.GetNewest();
  RecordableState* state = nullptr;
  const bool dropped = buffer.Acquire(state, m_bOverwritable);
  if (state == nullptr) {
    RunLengthLog().Error("%s: the buffer gives no state for frame %u", __func__, frame);
    return 0;
  }
  m_Runs[static_cast<int>(buffer.GetNewest())] = 1;
  KIV::ByteSwapInputStream in(input, kRunLengthByteOrder);
  const KIV::uint8 run = in.ReadUInt8();
  if (!in.IsOk() || !state->Read(input)) return 0;
  // The first record's run is ignored, since no state precedes it. Later ones extend the last
  // frame to where the new state begins: runs 1, 3 and 2 read from frame 1 on give last frames 1,
  // 4 and 6.
  if (m_uFirst == 0) {
    m_uFirst = m_uLast = frame;
    return state->GetSize() + 1;
  }
  // A run of 0 read from the file counts as one frame: every state covers its own frame.
  const KIV::uint32 before = GetRun(prev);
  m_Runs[static_cast<int>(prev)] = run != 0 ? run : 1;
  // Playing may already sit on that state, its run counted as one frame so far.
  if (buffer.Wrap(m_uPlayIndex) == prev && m_uRunEnd != 0) m_uRunEnd += GetRun(prev) - before;
  m_uLast += GetRun(prev);
  if (dropped && m_bOverwritable) m_uFirst += SumRuns(oldest, buffer.GetOldest());
  return state->GetSize() + 1;
}

bool RunLengthReplayElement::DropPlayedOldest(KIV::uint32 next) {
  // The newest state's run is known only once the record after it is read.
  if (!HasTables() || m_pStateBuffer->GetCount() < 2) return false;
  StateBuffer& buffer = *m_pStateBuffer;
  // The second state's first frame. With first frame 10 and an oldest run of 3 it is 13: the
  // oldest state may go when 13 is next, but not when 12 is.
  const KIV::uint32 second = m_uFirst + GetRun(buffer.GetOldest());
  if (second > next) return false;
  // The play index stays: the run that played ends before next, so playing moves on to the new oldest.
  buffer.DropOldest();
  m_uFirst = second;
  return true;
}

// Without an output only the record's size is returned: 4 bytes of index, 1 of run, then the
// state. A failed write returns 0.
KIV::uint32 RunLengthReplayElement::WriteFrame(KIV::OutputStream* output, const RecordableState& state, KIV::uint32) {
  const KIV::uint32 size = state.GetSize() + 5;
  if (output == nullptr) return size;
  // The run written belongs to the slot before the newest, whose length is final now that another
  // state follows it. Twice the slot count keeps the subtraction from wrapping, even with a single
  // slot.
  const KIV::uint8 run =
      m_pStateBuffer != nullptr ? GetRun(m_pStateBuffer->Wrap(m_pStateBuffer->GetNext() + m_pStateBuffer->GetSlotCount() * 2 - 2)) : 1;
  KIV::ByteSwapOutputStream out(*output, kRunLengthByteOrder);
  if (!out.WriteUInt32(m_uIndex) || !out.WriteUInt8(run) || !state.Write(*output)) return 0;
  return size;
}

// Writes one byte per stored state, oldest first. LoadKindData takes its count from the buffer, so
// the states must be back in place before it runs.
bool RunLengthReplayElement::SaveKindData(KIV::OutputStream& output, KIV::uint32& bytes) {
  bytes = 0;
  if (m_pStateBuffer == nullptr) return true;
  KIV::ByteSwapOutputStream out(output, kRunLengthByteOrder);
  const KIV::uint32 count = m_pStateBuffer->GetCount();
  for (KIV::uint32 i = 0; i < count; ++i) {
    if (!out.WriteUInt8(GetRun(m_pStateBuffer->Wrap(m_pStateBuffer->GetOldest() + i)))) return false;
  }
  bytes = count;
  return true;
}

bool RunLengthReplayElement::LoadKindData(KIV::InputStream& input, KIV::uint32& bytes) {
  bytes = 0;
  if (m_pStateBuffer == nullptr) return true;
  const KIV::uint32 count = m_pStateBuffer->GetCount();
  if (count != 0 && !HasTables()) return false;
  KIV::ByteSwapInputStream in(input, kRunLengthByteOrder);
  for (KIV::uint32 i = 0; i < count; ++i) {
    const KIV::uint8 run = in.ReadUInt8();
    m_Runs[static_cast<int>(m_pStateBuffer->Wrap(m_pStateBuffer->GetOldest() + i))] = run != 0 ? run : 1;
  }
  if (!in.IsOk()) return false;
  // Recording can then go on comparing with the newest loaded state.
  if (count != 0) m_uRunSlot = m_pStateBuffer->GetNewest();
  bytes = count;
  return true;
}

}  // namespace Replay

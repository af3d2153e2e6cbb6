/*
 * Keeps a rolling history of recent states and copies chosen ones into the main buffer, which
 * playback, seeking and saving then use. Record feeds only the history, as the recording policy
 * allows; ExtractHighlight moves a sample across, and ReadFrame fills the main buffer from a
 * stream. Samples lie at irregular distances, so each buffer has a frame table indexed by slot,
 * where 0 marks a slot without a sample. Table and buffer must change together. Playback follows
 * m_uPlayIndex one slot at a time, so a jump to another frame needs Seek first.
 */
#include "replay/HighlightReplayElement.h"

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/Streams.h"
#include "replay/Recordable.h"
#include "replay/RecordableState.h"
#include "replay/RecordingPolicy.h"
#include "replay/StateBuffer.h"

namespace Replay {

namespace {

constexpr int kHighlightByteOrder = 8;

const KIV::LogContext& HighlightLog() {
  static const KIV::LogContext log("/LIBS/replayRec");
  return log;
}

const KIV::LogContext& HighlightPlayLog() {
  static const KIV::LogContext log("/LIBS/replayPlay");
  return log;
}

// A frame table sized to a buffer's slots and zeroed (empty without a buffer).
void SizeHighlightFrames(KIV::CGrowableArray<KIV::uint32>& frames, const StateBuffer* buffer) {
  const KIV::uint32 slots = buffer != nullptr ? buffer->GetSlotCount() : 0;
  // If the resize fails, the table's size does not match the slots; the methods compare the two
  // before indexing and do nothing on a mismatch.
  if (static_cast<KIV::uint32>(frames.Count()) != slots && !frames.Resize(static_cast<int>(slots))) {
    HighlightLog().Error("%s: no frame table for %u slots", __func__, slots);
  }
  for (KIV::uint32& frame : frames) frame = 0;
}

}  // namespace

HighlightReplayElement::HighlightReplayElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer,
                                               KIV::uint32 historySize, RecordingPolicy* recordingPolicy,
                                               RecordingPolicy* extractionPolicy)
    : ReplayElement(recordable, capacity, createBuffer),
      m_pRecordingPolicy(recordingPolicy),
      m_pExtractionPolicy(extractionPolicy) {
  if (createBuffer && recordable != nullptr) m_pHistoryBuffer = recordable->CreateStateBuffer(historySize);
  // Both tables are sized here because a virtual call made by the base constructor would not reach
  // this class's OnStateBufferChanged.
  SizeHighlightFrames(m_HistoryFrames, m_pHistoryBuffer);
  SizeHighlightFrames(m_MainFrames, m_pStateBuffer);
}

HighlightReplayElement::~HighlightReplayElement() {
  MemDelete(m_pHistoryBuffer);
  m_HistoryFrames.Free();
  m_MainFrames.Free();
}

// The guard for methods that index m_MainFrames by slot: the buffer exists and the table has
// exactly one entry per slot.
bool HighlightReplayElement::HasMainTable() const {
  return m_pStateBuffer != nullptr && static_cast<KIV::uint32>(m_MainFrames.Count()) == m_pStateBuffer->GetSlotCount();
}

void HighlightReplayElement::OnStateBufferChanged() { SizeHighlightFrames(m_MainFrames, m_pStateBuffer); }

void HighlightReplayElement::Clear() {
  ReplayElement::Clear();
  for (KIV::uint32& frame : m_HistoryFrames) frame = 0;
  for (KIV::uint32& frame : m_MainFrames) frame = 0;
}

// The result is false even when a history sample was stored, since the main buffer gains nothing
// here. The policy is updated before it is asked and reset after each call, whether or not it let
// the frame through.
bool HighlightReplayElement::Record(KIV::uint32 frame) {
  if (m_pRecordingPolicy == nullptr) return false;
  m_pRecordingPolicy->Update({frame, nullptr, nullptr});
  StateBuffer* history = m_pHistoryBuffer;
  if (m_pRecordingPolicy->ShouldRecord() && history != nullptr && m_pRecordable != nullptr &&
      static_cast<KIV::uint32>(m_HistoryFrames.Count()) == history->GetSlotCount() && history->GetScratch() != nullptr) {
    SaveLiveState(*history->GetScratch());
    // Acquire moves the next position on, so the slot about to be filled is noted first for the
    // frame table.
    const KIV::uint32 slot = history->GetNext();
    RecordableState* state = nullptr;
    // The history may overwrite its oldest sample regardless of m_bOverwritable, which governs the
    // main buffer alone.
    history->Acquire(state, true);
    if (state != nullptr) {
      state->Assign(*history->GetScratch());
      m_HistoryFrames[static_cast<int>(slot)] = frame;
    }
  }
  m_pRecordingPolicy->Reset();
  return false;
}

// Returns the frame of the history sample found, which can differ from the one asked for, or 0
// when none was copied. The main table stores that returned frame, so it is the one
// RemoveHighlight needs.
KIV::uint32 HighlightReplayElement::ExtractHighlight(KIV::uint32 frame) {
  const StateBuffer* history = m_pHistoryBuffer;
  if (history == nullptr || history->IsEmpty() || !HasMainTable() ||
      static_cast<KIV::uint32>(m_HistoryFrames.Count()) != history->GetSlotCount()) {
    return 0;
  }
  const KIV::uint32 h = FindSlotByFrame(frame + 1, m_HistoryFrames, *history);
  const KIV::uint32 f = m_HistoryFrames[static_cast<int>(h)];
  const RecordableState* sample = history->GetState(h);
  // A table entry of 0 means the slot holds no usable sample, for instance after Clear has zeroed
  // the table.
  if (f == 0 || sample == nullptr) return 0;
  StateBuffer& main = *m_pStateBuffer;
  // Extracting the same sample twice in a row succeeds without a second copy. Only the newest main
  // entry is compared.
  if (!main.IsEmpty() && m_MainFrames[static_cast<int>(main.GetNewest())] == f) return f;
  const KIV::uint32 slot = main.GetNext();
  RecordableState* state = nullptr;
  const bool dropped = main.Acquire(state, m_bOverwritable);
  if (state == nullptr) return 0;
  state->Assign(*sample);
  m_pLastState = state;
  if (m_uFirst == 0) m_uFirst = f;
  if (m_uTotalFirst == 0) m_uTotalFirst = f;
  m_uLast = m_uTotalLast = f;
  m_MainFrames[static_cast<int>(slot)] = f;
  // The new first frame must come from the table, as the gaps are irregular: if 100, 250 and 300
  // lose 100 to a new 420, the range starts at 250. It is read after the new entry is written,
  // because in a ring of one sample that entry is also the oldest.
  if (dropped) m_uFirst = m_MainFrames[static_cast<int>(main.GetOldest())];
  return f;
}

bool HighlightReplayElement::RemoveHighlight(KIV::uint32 frame) {
  if (!HasMainTable() || m_pStateBuffer->IsEmpty()) return false;
  StateBuffer& main = *m_pStateBuffer;
  const KIV::uint32 c = FindSlotByFrame(frame, m_MainFrames, main);
  // The search may return a neighbouring sample; only an exact frame is removed.
  if (m_MainFrames[static_cast<int>(c)] != frame) return false;
  // Noted before Remove changes the newest end, since the loop below has to run up to the old one.
  const KIV::uint32 newest = main.GetNewest();
  if (!main.Remove(c)) return false;
  // The later entries move down one slot to stay in step with the states. Removing 20 from 10, 20,
  // 30, 40 leaves 10, 30, 40 and a 0 in the last slot.
  for (KIV::uint32 slot = c; slot != newest; slot = main.Wrap(slot + 1)) {
    m_MainFrames[static_cast<int>(slot)] = m_MainFrames[static_cast<int>(main.Wrap(slot + 1))];
  }
  m_MainFrames[static_cast<int>(newest)] = 0;
  if (main.IsEmpty()) {
    // A zero range lets the next extracted or read sample start it again.
    m_uFirst = m_uLast = m_uTotalFirst = m_uTotalLast = 0;
    m_pLastState = nullptr;
    return true;
  }
  if (frame == m_uLast) m_uLast = m_uTotalLast = m_MainFrames[static_cast<int>(main.GetNewest())];
  if (frame == m_uFirst) m_uFirst = m_uTotalFirst = m_MainFrames[static_cast<int>(main.GetOldest())];
  // Fetched again even when an older sample was removed, as the newest state now lies in another
  // slot.
  m_pLastState = main.GetState(main.GetNewest());
  return true;
}

bool HighlightReplayElement::PlayFrame(KIV::uint32 frame) {
  const bool more = frame < m_uLast;
  if (!HasMainTable() || frame < m_uFirst || frame > m_uLast) return more;
  const StateBuffer& main = *m_pStateBuffer;
  const KIV::uint32 p = main.Wrap(m_uPlayIndex);
  // Forwards, the play index marks the earlier sample of the pair and the next slot the later one.
  const KIV::uint32 n = main.Wrap(p + 1);
  const KIV::uint32 fn = m_MainFrames[static_cast<int>(n)];
  const KIV::uint32 fp = m_MainFrames[static_cast<int>(p)];
  if (ApplySamples(main.GetState(p), fp, main.GetState(n), fn, frame) && (frame == fp || frame == fn)) {
    HighlightPlayLog().Info("the highlight sample of frame %u is loaded whole", frame);
  }
  // The index advances after the blend, once the later sample is reached. With samples 10, 20 and
  // 30, frame 20 still uses the pair 10 and 20, then frame 21 uses 20 and 30. A 0 means there is
  // no later sample to move to.
  if (more && fn != 0 && fn < frame + 1) m_uPlayIndex = n;
  return more;
}

bool HighlightReplayElement::StepBack(KIV::uint32 frame) {
  const bool more = frame > m_uFirst;
  if (!HasMainTable() || frame < m_uFirst || frame > m_uLast) return more;
  const StateBuffer& main = *m_pStateBuffer;
  const KIV::uint32 p = main.Wrap(m_uPlayIndex);
  // Backwards, the play index marks the later sample. Adding the slot count less one steps back
  // without going below zero: from slot 0 of 8, 0 + 8 - 1 = 7.
  const KIV::uint32 q = main.Wrap(p + main.GetSlotCount() - 1);
  const KIV::uint32 fq = m_MainFrames[static_cast<int>(q)];
  ApplySamples(main.GetState(p), m_MainFrames[static_cast<int>(p)], main.GetState(q), fq, frame);
  // The mirror of PlayFrame: with samples 10 and 20, the index moves to 10 when frame 10 has been
  // applied. Testing more first keeps frame - 1 from wrapping at 0.
  if (more && fq != 0 && frame - 1 < fq) m_uPlayIndex = q;
  return more;
}

void HighlightReplayElement::Seek(KIV::uint32 frame) {
  if (!HasMainTable() || m_pStateBuffer->IsEmpty()) return;
  const KIV::uint32 slot = FindSlotByFrame(frame, m_MainFrames, *m_pStateBuffer);
  m_uPlayIndex = slot;
  RestoreSequence(m_pStateBuffer->GetOldest(), slot);
}

void HighlightReplayElement::CutAt(KIV::uint32 frame, KIV::CGrowableArray<KIV::uint32>& frames, StateBuffer& buffer) {
  if (buffer.IsEmpty() || static_cast<KIV::uint32>(frames.Count()) != buffer.GetSlotCount()) return;
  const KIV::uint32 oldNext = buffer.GetNext();
  KIV::uint32 cut = FindSlotByFrame(frame, frames, buffer);
  // A sample before the frame stays, so the cut starts after it; one on the frame itself is cut.
  // With 10, 20 and 30, both 15 and 20 leave only 10.
  if (frames[static_cast<int>(cut)] < frame) cut = buffer.Wrap(cut + 1);
  // The cut entries are zeroed up to the old next position, so stale frame numbers are not taken
  // for samples by the tests against 0.
  for (KIV::uint32 slot = cut; slot != oldNext; slot = buffer.Wrap(slot + 1)) frames[static_cast<int>(slot)] = 0;
  buffer.SetNext(cut);
}

void HighlightReplayElement::SetRecordFrame(KIV::uint32 frame) {
  // The history is cut first and by itself, because it can hold samples while the main buffer is
  // still empty or missing.
  if (m_pHistoryBuffer != nullptr) CutAt(frame, m_HistoryFrames, *m_pHistoryBuffer);
  if (!HasMainTable() || m_pStateBuffer->IsEmpty()) return;
  CutAt(frame, m_MainFrames, *m_pStateBuffer);
  if (m_pStateBuffer->IsEmpty()) {
    m_uFirst = m_uLast = 0;
  } else {
    m_uLast = m_MainFrames[static_cast<int>(m_pStateBuffer->GetNewest())];
  }
}

KIV::uint32 HighlightReplayElement::ReadFrame(KIV::InputStream& input, KIV::uint32 frame) {
  if (!HasMainTable()) return 0;
  StateBuffer& main = *m_pStateBuffer;
  const KIV::uint32 slot = main.GetNext();
  RecordableState* state = nullptr;
  const bool dropped = main.Acquire(state, m_bOverwritable);
  if (state == nullptr) {
    HighlightLog().Error("%s: the buffer gives no state for frame %u", __func__, frame);
    return 0;
  }
  KIV::ByteSwapInputStream in(input, kHighlightByteOrder);
  // The record carries its own frame number, which goes into the slot noted before Acquire; the
  // range below is then taken from the table.
  m_MainFrames[static_cast<int>(slot)] = in.ReadUInt32();
  if (m_uFirst == 0) {
    m_uFirst = m_uLast = frame;
  } else {
    m_uLast = m_MainFrames[static_cast<int>(slot)];
    if (dropped && m_bOverwritable) m_uFirst = m_MainFrames[static_cast<int>(main.GetOldest())];
  }
  if (!in.IsOk() || !state->Read(input)) return 0;
  // The 4 bytes are the frame number. The element index that WriteFrame puts in front is not read
  // or counted here.
  return state->GetSize() + 4;
}

bool HighlightReplayElement::DropPlayedOldest(KIV::uint32 next) {
  // At least two samples are required, so the drop leaves one at or before the next frame to play
  // from. With 10 and 20, next 19 keeps 10 and next 20 drops it.
  if (!HasMainTable() || m_pStateBuffer->GetCount() < 2) return false;
  StateBuffer& main = *m_pStateBuffer;
  const KIV::uint32 oldest = main.GetOldest();
  const KIV::uint32 second = main.Wrap(oldest + 1);
  if (m_MainFrames[static_cast<int>(second)] > next) return false;
  main.DropOldest();
  // A play index on the dropped slot would point at a sample no longer held, so it moves to the
  // new oldest one.
  if (main.Wrap(m_uPlayIndex) == oldest) m_uPlayIndex = second;
  m_uFirst = m_MainFrames[static_cast<int>(second)];
  return true;
}

KIV::uint32 HighlightReplayElement::WriteFrame(KIV::OutputStream* output, const RecordableState& state,
                                               KIV::uint32 frame) {
  // Two 4-byte numbers precede the state: the element index and the frame. A null output only asks
  // for this size.
  const KIV::uint32 size = state.GetSize() + 8;
  if (output == nullptr) return size;
  KIV::ByteSwapOutputStream out(*output, kHighlightByteOrder);
  if (!out.WriteUInt32(m_uIndex) || !out.WriteUInt32(frame) || !state.Write(*output)) return 0;
  return size;
}

bool HighlightReplayElement::SaveKindData(KIV::OutputStream& output, KIV::uint32& bytes) {
  bytes = 0;
  if (m_pStateBuffer == nullptr) return true;
  KIV::ByteSwapOutputStream out(output, kHighlightByteOrder);
  const KIV::uint32 count = m_pStateBuffer->GetCount();
  // Frames are written from oldest to newest, not in slot order, and without a count; three
  // samples take 12 bytes.
  for (KIV::uint32 i = 0; i < count; ++i) {
    if (!out.WriteUInt32(GetMainFrame(m_pStateBuffer->Wrap(m_pStateBuffer->GetOldest() + i)))) return false;
  }
  bytes = 4 * count;
  return true;
}

bool HighlightReplayElement::LoadKindData(KIV::InputStream& input, KIV::uint32& bytes) {
  bytes = 0;
  if (m_pStateBuffer == nullptr) return true;
  // The number of frames to read comes from the buffer, so its samples must be in place before
  // this call. An empty buffer needs no table and reads nothing.
  const KIV::uint32 count = m_pStateBuffer->GetCount();
  if (count != 0 && !HasMainTable()) return false;
  KIV::ByteSwapInputStream in(input, kHighlightByteOrder);
  for (KIV::uint32 i = 0; i < count; ++i) {
    m_MainFrames[static_cast<int>(m_pStateBuffer->Wrap(m_pStateBuffer->GetOldest() + i))] = in.ReadUInt32();
  }
  if (!in.IsOk()) return false;
  bytes = 4 * count;
  return true;
}

}  // namespace Replay

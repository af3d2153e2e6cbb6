/*
 * Records a sparse series of samples and plays it back, with m_Frames running parallel to the
 * slots of the state buffer and giving the frame of the sample in each slot. Recording passes a
 * state from the live object through the scratch state into the next slot, while playback hands
 * two neighbouring samples and their frames to ApplySamples. Seek places m_uPlayIndex, and
 * PlayFrame and StepBack then move it along the ring. Frame 0 stands for no sample or no
 * candidate. A table whose count differs from the slot count makes recording, playing and reading
 * give up early.
 */
#include "replay/VariableFrameRateElement.h"

#include "kiv/core/LogContext.h"
#include "kiv/files/Streams.h"
#include "replay/Recordable.h"
#include "replay/RecordableState.h"
#include "replay/RecordingPolicy.h"
#include "replay/StateBuffer.h"

namespace Replay {

namespace {

// Shared by the writing and the reading side, which must agree on it for saved frames to load
// again.
constexpr int kVariableElementByteOrder = 8;

const KIV::LogContext& VariableElementLog() {
  static const KIV::LogContext log("/LIBS/replayRec");
  return log;
}

}  // namespace

VariableFrameRateElement::VariableFrameRateElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer,
                                                   RecordingPolicy* recordingPolicy, RecordingPolicy* extractionPolicy)
    : ReplayElement(recordable, capacity, createBuffer),
      m_pRecordingPolicy(recordingPolicy),
      m_pExtractionPolicy(extractionPolicy) {
  // A virtual call made while the base is constructed cannot reach this class's
  // OnStateBufferChanged, so the table is sized here.
  ResetFrames();
}

VariableFrameRateElement::~VariableFrameRateElement() { m_Frames.Free(); }

void VariableFrameRateElement::ResetFrames() {
  const KIV::uint32 slots = m_pStateBuffer != nullptr ? m_pStateBuffer->GetSlotCount() : 0;
  // If the resize fails, the count check in Record, PlayFrame and the others keeps them from
  // indexing a table of the wrong size.
  if (static_cast<KIV::uint32>(m_Frames.Count()) != slots && !m_Frames.Resize(static_cast<int>(slots))) {
    VariableElementLog().Error("%s: no frame table for %u slots", __func__, slots);
  }
  for (KIV::uint32& frame : m_Frames) frame = 0;
}

void VariableFrameRateElement::OnStateBufferChanged() {
  // The candidate lived in the old buffer's scratch state.
  m_pCandidate = nullptr;
  m_uCandidateFrame = 0;
  ResetFrames();
}

// Forgets the samples and the candidate but keeps the table's size, since the buffer keeps its
// slots.
void VariableFrameRateElement::Clear() {
  ReplayElement::Clear();
  m_pCandidate = nullptr;
  m_uCandidateFrame = 0;
  for (KIV::uint32& frame : m_Frames) frame = 0;
}

// There is one scratch state, so a new capture overwrites the previous candidate. The caller must
// have checked the buffer and the recordable for null.
void VariableFrameRateElement::CaptureCandidate(KIV::uint32 frame) {
  m_pCandidate = m_pStateBuffer->GetScratch();
  if (m_pCandidate != nullptr) m_pRecordable->SaveState(*m_pCandidate);
  m_uCandidateFrame = m_pCandidate != nullptr ? frame : 0;
}

// Commits before it extracts: with a candidate from frame 10 and both policies firing at frame 14,
// the slot gets the state of frame 10, and only then is frame 14 captured as the next candidate.
// Returns whether the recording policy asked, even when the newest slot already holds that
// candidate and nothing is stored.
bool VariableFrameRateElement::Record(KIV::uint32 frame) {
  if (m_pStateBuffer == nullptr || m_pRecordable == nullptr || m_pRecordingPolicy == nullptr) return false;
  if (static_cast<KIV::uint32>(m_Frames.Count()) != m_pStateBuffer->GetSlotCount()) return false;
  StateBuffer& buffer = *m_pStateBuffer;
  m_pRecordingPolicy->Update({frame, m_pLastState, m_pCandidate});
  const bool want = m_pRecordingPolicy->ShouldRecord();
  if (!buffer.IsEmpty()) m_uLast = m_uTotalLast = frame;
  // Without an extraction policy each commit takes the live state; with one, this happens only
  // while no candidate exists yet.
  if (want && (m_pExtractionPolicy == nullptr || m_uCandidateFrame == 0)) CaptureCandidate(frame);
  if (want && m_pCandidate != nullptr &&
      (buffer.IsEmpty() || m_Frames[static_cast<int>(buffer.GetNewest())] != m_uCandidateFrame)) {
    // Read before Acquire, which moves next past this slot.
    const KIV::uint32 slot = buffer.GetNext();
    RecordableState* state = nullptr;
    const bool dropped = buffer.Acquire(state, m_bOverwritable);
    if (state == nullptr) {
      // Refused by a full buffer: the pending event of the recording policy is asked again next frame.
      if (m_uLast > 0) m_uLast -= 1;
      // The last frame was set to this one above, so it is taken back by one.
      m_uTotalLast = m_uLast;
      return false;
    }
    state->Assign(*m_pCandidate);
    m_pLastState = state;
    // The two firsts can differ: a candidate of frame 10 committed at frame 14 gives 10 here and
    // 14 for the total.
    if (m_uFirst == 0) m_uFirst = m_uCandidateFrame;
    if (m_uTotalFirst == 0) m_uTotalFirst = frame;
    m_Frames[static_cast<int>(slot)] = m_uCandidateFrame;
    // One Acquire can drop several states of a raw-data buffer, so the first frame is read from
    // the slot that is now the oldest.
    if (dropped) m_uFirst = m_Frames[static_cast<int>(buffer.GetOldest())];
  }
  if (m_pExtractionPolicy != nullptr) {
    m_pExtractionPolicy->Update({frame, nullptr, nullptr});
    // A candidate already captured at this frame by the commit above is not captured again.
    if (m_pExtractionPolicy->ShouldRecord() && m_uCandidateFrame != frame) CaptureCandidate(frame);
    m_pExtractionPolicy->Reset();
  }
  m_pRecordingPolicy->Reset();
  return want;
}

bool VariableFrameRateElement::PlayFrame(KIV::uint32 frame) {
  const bool more = frame < m_uLast;
  if (m_pStateBuffer == nullptr || frame < m_uFirst || frame > m_uLast) return more;
  const StateBuffer& buffer = *m_pStateBuffer;
  if (static_cast<KIV::uint32>(m_Frames.Count()) != buffer.GetSlotCount()) return more;
  const KIV::uint32 p = buffer.Wrap(m_uPlayIndex);
  KIV::uint32 n = buffer.Wrap(p + 1);
  const KIV::uint32 fp = m_Frames[static_cast<int>(p)];
  KIV::uint32 fn = m_Frames[static_cast<int>(n)];
  // The slot after the newest sample is free and holds 0 or the lower frame of a dropped state;
  // the sample is then paired with itself.
  if (fn < fp) {
    n = p;
    fn = fp;
  }
  ApplySamples(buffer.GetState(p), fp, buffer.GetState(n), fn, frame);
  // With samples at 10 and 14, frame 13 leaves the index alone and frame 14 advances it, so frame
  // 15 starts from the sample at 14.
  if (more && fn != 0 && frame + 1 > fn) m_uPlayIndex = buffer.Wrap(p + 1);
  return more;
}

bool VariableFrameRateElement::StepBack(KIV::uint32 frame) {
  const bool more = frame > m_uFirst;
  if (m_pStateBuffer == nullptr || frame < m_uFirst || frame > m_uLast) return more;
  const StateBuffer& buffer = *m_pStateBuffer;
  if (static_cast<KIV::uint32>(m_Frames.Count()) != buffer.GetSlotCount()) return more;
  const KIV::uint32 p = buffer.Wrap(m_uPlayIndex);
  // Adding the slot count first avoids unsigned underflow: of 5 slots, slot 0 leads to slot 4,
  // while 0 - 1 would wrap to slot 0.
  KIV::uint32 q = buffer.Wrap(p + buffer.GetSlotCount() - 1);
  const KIV::uint32 fp = m_Frames[static_cast<int>(p)];
  KIV::uint32 fq = m_Frames[static_cast<int>(q)];
  if (fq > fp) {
    q = p;
    fq = fp;
  }
  ApplySamples(buffer.GetState(p), fp, buffer.GetState(q), fq, frame);
  // With samples at 14 and 10, frame 11 keeps the index and frame 10 moves it to the sample at 10,
  // ready for frame 9.
  if (more && fq != 0 && frame - 1 < fq) m_uPlayIndex = buffer.Wrap(p + buffer.GetSlotCount() - 1);
  return more;
}

void VariableFrameRateElement::Seek(KIV::uint32 frame) {
  if (m_pStateBuffer == nullptr || m_pStateBuffer->IsEmpty()) return;
  const KIV::uint32 slot = FindSlotByFrame(frame, m_Frames, *m_pStateBuffer);
  m_uPlayIndex = slot;
  RestoreSequence(m_pStateBuffer->GetOldest(), slot);
}

void VariableFrameRateElement::SetRecordFrame(KIV::uint32 frame) {
  if (m_pStateBuffer == nullptr || m_pStateBuffer->IsEmpty()) return;
  StateBuffer& buffer = *m_pStateBuffer;
  if (static_cast<KIV::uint32>(m_Frames.Count()) != buffer.GetSlotCount()) return;
  const KIV::uint32 oldNext = buffer.GetNext();
  KIV::uint32 cut = FindSlotByFrame(frame, m_Frames, buffer);
  // A sample older than the frame is kept and the cut starts behind it; one at the frame itself
  // goes, as it will be recorded anew.
  if (m_Frames[static_cast<int>(cut)] < frame) cut = buffer.Wrap(cut + 1);
  // Cleared so that PlayFrame does not take a cut sample for the successor of the newest one.
  for (KIV::uint32 slot = cut; slot != oldNext; slot = buffer.Wrap(slot + 1)) m_Frames[static_cast<int>(slot)] = 0;
  buffer.SetNext(cut);
  // When the cut falls on the oldest slot the buffer is now empty, and there is no last state to
  // compare with.
  m_pLastState = cut == buffer.GetOldest() ? nullptr : buffer.GetState(cut + buffer.GetSlotCount() - 1);
  m_pCandidate = nullptr;
  m_uCandidateFrame = 0;
  // The discarded candidate is replaced if frame - 1 was an extraction frame. The live state is
  // saved under that number, so the recordable must stand at that frame. Frame 1 is left out
  // because 0 means no candidate.
  if (m_pExtractionPolicy != nullptr && m_pRecordable != nullptr && frame > 1) {
    m_pExtractionPolicy->Update({frame - 1, nullptr, nullptr});
    if (m_pExtractionPolicy->ShouldRecord()) CaptureCandidate(frame - 1);
    m_pExtractionPolicy->Reset();
  }
}

KIV::uint32 VariableFrameRateElement::ReadFrame(KIV::InputStream& input, KIV::uint32 frame) {
  if (m_pStateBuffer == nullptr) return 0;
  StateBuffer& buffer = *m_pStateBuffer;
  if (static_cast<KIV::uint32>(m_Frames.Count()) != buffer.GetSlotCount()) return 0;
  const KIV::uint32 slot = buffer.GetNext();
  RecordableState* state = nullptr;
  const bool dropped = buffer.Acquire(state, m_bOverwritable);
  if (state == nullptr) {
    VariableElementLog().Error("%s: the buffer gives no state for frame %u", __func__, frame);
    return 0;
  }
  KIV::ByteSwapInputStream in(input, kVariableElementByteOrder);
  m_Frames[static_cast<int>(slot)] = in.ReadUInt32();
  if (m_uFirst == 0) {
    m_uFirst = m_uLast = frame;
  } else {
    m_uLast = m_Frames[static_cast<int>(slot)];
    if (dropped && m_bOverwritable) m_uFirst = m_Frames[static_cast<int>(buffer.GetOldest())];
  }
  if (!in.IsOk() || !state->Read(input)) return 0;
  // The 4 bytes are the frame word; the index word that WriteFrame puts before it must already
  // have been consumed.
  return state->GetSize() + 4;
}

bool VariableFrameRateElement::DropPlayedOldest(KIV::uint32 next) {
  if (m_pStateBuffer == nullptr || m_pStateBuffer->GetCount() < 2) return false;
  StateBuffer& buffer = *m_pStateBuffer;
  if (static_cast<KIV::uint32>(m_Frames.Count()) != buffer.GetSlotCount()) return false;
  const KIV::uint32 oldest = buffer.GetOldest();
  const KIV::uint32 second = buffer.Wrap(oldest + 1);
  // With samples at 10, 14 and 20, next = 13 still needs the one at 10 to blend towards 14; from
  // next = 14 on it can go.
  if (m_Frames[static_cast<int>(second)] > next) return false;
  buffer.DropOldest();
  // An index left on the dropped slot would no longer find a stored state.
  if (buffer.Wrap(m_uPlayIndex) == oldest) m_uPlayIndex = second;
  m_uFirst = m_Frames[static_cast<int>(second)];
  return true;
}

KIV::uint32 VariableFrameRateElement::WriteFrame(KIV::OutputStream* output, const RecordableState& state,
                                                 KIV::uint32) {
  // The 8 bytes are the index and the frame word. A null output only asks for this size, and a
  // failed write gives 0.
  const KIV::uint32 size = state.GetSize() + 8;
  if (output == nullptr) return size;
  // The frame of the newest slot: a candidate captured later in the same Record does not change it.
  const KIV::uint32 stored =
      m_pStateBuffer != nullptr && !m_pStateBuffer->IsEmpty() ? GetSlotFrame(m_pStateBuffer->GetNewest()) : 0;
  KIV::ByteSwapOutputStream out(*output, kVariableElementByteOrder);
  if (!out.WriteUInt32(m_uIndex) || !out.WriteUInt32(stored) || !state.Write(*output)) return 0;
  return size;
}

bool VariableFrameRateElement::SaveKindData(KIV::OutputStream& output, KIV::uint32& bytes) {
  bytes = 0;
  if (m_pStateBuffer == nullptr) return true;
  KIV::ByteSwapOutputStream out(output, kVariableElementByteOrder);
  const KIV::uint32 count = m_pStateBuffer->GetCount();
  for (KIV::uint32 i = 0; i < count; ++i) {
    if (!out.WriteUInt32(GetSlotFrame(m_pStateBuffer->Wrap(m_pStateBuffer->GetOldest() + i)))) return false;
  }
  bytes = 4 * count;
  return true;
}

// Entries are matched to slots by position alone, so the buffer must already have its oldest and
// next slots restored. On a short stream the table may be partly overwritten, and bytes stays 0.
bool VariableFrameRateElement::LoadKindData(KIV::InputStream& input, KIV::uint32& bytes) {
  bytes = 0;
  if (m_pStateBuffer == nullptr) return true;
  const KIV::uint32 count = m_pStateBuffer->GetCount();
  if (count != 0 && static_cast<KIV::uint32>(m_Frames.Count()) != m_pStateBuffer->GetSlotCount()) return false;
  KIV::ByteSwapInputStream in(input, kVariableElementByteOrder);
  for (KIV::uint32 i = 0; i < count; ++i) {
    m_Frames[static_cast<int>(m_pStateBuffer->Wrap(m_pStateBuffer->GetOldest() + i))] = in.ReadUInt32();
  }
  if (!in.IsOk()) return false;
  bytes = 4 * count;
  return true;
}

}  // namespace Replay

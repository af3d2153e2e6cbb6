/*
 * Drives a list of owned elements through frames and feeds the optional stream file with what they
 * store. Recording, playing and stepping back each hand m_uCurrentFrame to the elements and then
 * move it, so they share one cursor. EndRecording copies the elements' stream offsets and total
 * ranges aside, because BeginStreamPlayback clears the streamed elements and needs those values
 * back before it reads. Seek turns to the file when a frame has left an element's memory but
 * belongs to its whole recording. A controller may also borrow samples from another one, which
 * must have recorded its frame first.
 */
#include "replay/ReplayController.h"

#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "replay/Recordable.h"
#include "replay/ReplayElement.h"
#include "replay/ReplayStreamFile.h"
#include "replay/StateBuffer.h"

namespace Replay {

namespace {

const KIV::LogContext& ControllerLog() {
  static const KIV::LogContext log("/LIBS/replayRec");
  return log;
}

}  // namespace

// The highlight index starts at maxReplayElements, a value GetHighlightElement treats as "none",
// until AddElement is given a highlight element.
ReplayController::ReplayController(KIV::uint32 maxReplayElements, KIV::uint32 frameRate, KIV::uint32 maxSlotCount,
                                   KIV::uint32 elementMaxLength, const char* versionString, const char* gameName,
                                   const char* magicString, const char* streamFileName, KIV::uint32 streamFileSize,
                                   bool)
    : m_uHighlightElementIndex(maxReplayElements),
      m_uFrameRate(frameRate),
      m_uElementMaxLength(elementMaxLength),
      m_uMaxSlotCount(maxSlotCount),
      m_uMaxReplayElements(maxReplayElements) {
  if (maxReplayElements < 0x10000) m_Elements.Reserve(static_cast<int>(maxReplayElements));
  m_SettingsIds[0] = CObjectId::ValueOfName(gameName != nullptr ? gameName : "");
  m_SettingsIds[1] = CObjectId::ValueOfName(versionString != nullptr ? versionString : "");
  m_SettingsIds[2] = CObjectId::ValueOfName(magicString != nullptr ? magicString : "");
  if (streamFileName == nullptr || streamFileName[0] == '\0') return;
  m_pStreamFile = MemNew<ReplayStreamFile>(streamFileName, streamFileSize, maxSlotCount, frameRate, elementMaxLength);
  if (m_pStreamFile == nullptr || !m_pStreamFile->IsUsable()) {
    // FrameRate, MaxSlotCount and ReplayElementMaxLength divide frame numbers in the file.
    ControllerLog().Error("%s: no stream file for FrameRate %u, MaxSlotCount %u, ReplayElementMaxLength %u", __func__,
                          frameRate, maxSlotCount, elementMaxLength);
    MemDelete(m_pStreamFile);
    m_pStreamFile = nullptr;
    // With the pointer null again, only this flag tells a refused file from one that was not asked
    // for; it keeps IsReady false even when TakeOverRecordings sets m_bReady.
    m_bStreamFileRefused = true;
  }
}

ReplayController::~ReplayController() {
  for (ReplayElement* element : m_Elements) MemDelete(element);
  m_Elements.Free();
  MemDelete(m_pStreamFile);
  m_SavedStreamOffsets.Free();
  m_SavedTotalFirst.Free();
  m_SavedTotalLast.Free();
}

// The index is the position in m_Elements; GetHighlightElement looks up by it and
// TakeOverRecordings pairs elements with it. When the list cannot grow the element is deleted
// here, so the caller must not use its pointer after the call without checking.
void ReplayController::AddElement(ReplayElement* element, bool isHighlightElement) {
  if (element == nullptr) return;
  const KIV::uint32 index = static_cast<KIV::uint32>(m_Elements.Count());
  element->SetIndex(index);
  // With a file to hold the older samples, the buffer may drop them. SetOverwritable leaves the
  // flag off for an element that is kept in memory.
  if (!element->IsOverwritable() && m_pStreamFile != nullptr) element->SetOverwritable(true);
  if (isHighlightElement) m_uHighlightElementIndex = index;
  if (!m_Elements.PushBack(element)) {
    ControllerLog().Error("%s: the element cannot be added", __func__);
    MemDelete(element);
    m_bReady = false;
    return;
  }
  if (!element->HasStateBuffer()) m_bReady = false;
}

ReplayElement* ReplayController::GetHighlightElement() const {
  // With a maximum of 10 the initial index 10 means no highlight, and this test holds even if an
  // eleventh element sits at that position.
  if (m_uHighlightElementIndex >= m_uMaxReplayElements) return nullptr;
  if (m_uHighlightElementIndex >= static_cast<KIV::uint32>(m_Elements.Count())) return nullptr;
  return m_Elements[static_cast<int>(m_uHighlightElementIndex)];
}

int ReplayController::FindStoredSamples(const Recordable** found) const {
  int count = 0;
  for (int i = 0; i < m_Elements.Count() && i < 64; ++i) {
    const Recordable* recordable = m_Elements[i]->GetRecordable();
    // Bit i stands for element i: a mask of 5 (binary 101) yields the recordables of elements 0
    // and 2. The loop stops at 64, the size of the array that receives them.
    if ((m_uStoredLast >> i & 1) != 0 && recordable != nullptr) found[count++] = recordable;
  }
  return count;
}

void ReplayController::RecordFrame() {
  // Decided once for the whole frame. Past the file's capacity nothing more is written to it,
  // while recording into the buffers goes on.
  const bool streaming = m_pStreamFile != nullptr && m_uCurrentFrame < m_pStreamFile->GetCapacityFrames();
  KIV::uint32 candidateFirst = m_uFirstFrame;
  bool anyFull = false;
  bool anyOverwritable = false;
  // Every element may copy a sample the offering controller stored this frame (its recordable
  // refuses those of another class or record itself).
  const int offeredCount = m_pOffer != nullptr && m_pOffer != this ? m_pOffer->FindStoredSamples(m_OfferedSamples) : 0;
  // An offer is good for one frame only; left in place, it would hand out stale samples at the
  // next one.
  m_pOffer = nullptr;
  m_uStoredLast = 0;
  int index = 0;
  for (ReplayElement* element : m_Elements) {
    const Recordable* recordable = element->GetRecordable();
    const KIV::uint32 serial = recordable != nullptr ? recordable->GetSaveSerial() : 0;
    if (offeredCount > 0) element->OfferSamples(m_OfferedSamples, offeredCount);
    const bool stored = element->Record(m_uCurrentFrame);
    // The element holds a pointer into m_OfferedSamples, which the next offer refills, so it is
    // withdrawn right after use.
    if (offeredCount > 0) element->OfferSamples(nullptr, 0);
    // A stored sample may have been taken in an earlier frame (a variable rate element's candidate):
    // only one the recordable took in this Record is of the live state.
    if (stored && index < 64 && recordable != nullptr && recordable->GetSaveSerial() != serial) {
      m_uStoredLast |= KIV::uint64(1) << index;
    }
    ++index;
    const StateBuffer* buffer = element->GetStateBuffer();
    anyFull = anyFull || (buffer != nullptr && buffer->IsFull());
    anyOverwritable = anyOverwritable || element->IsOverwritable();
    // Gathers the highest first frame, the earliest one that no element has dropped yet: firsts of
    // 5, 8 and 3 give 8. Starting from m_uFirstFrame keeps it from moving backwards.
    if (element->GetFirst() > candidateFirst) candidateFirst = element->GetFirst();
    if (stored && streaming) m_pStreamFile->WriteElementFrame(m_uCurrentFrame, *element);
  }
  if (streaming) m_pStreamFile->AdvanceFrame(m_uCurrentFrame);
  if (anyOverwritable) {
    m_uLastFrame = m_uCurrentFrame;
    m_uCurrentFrame += 1;
    if (anyFull) m_uFirstFrame = candidateFirst;
  } else {
    // When no element may overwrite, a full buffer freezes the last frame. The current frame still
    // advances, so the two drift apart from then on.
    if (!anyFull) m_uLastFrame = m_uCurrentFrame;
    m_uCurrentFrame += 1;
  }
}

bool ReplayController::PlayFrame() {
  bool more = false;
  // The element's call stands left of the "||" so that it runs for each element; the other way
  // round, the first true would skip the rest.
  for (ReplayElement* element : m_Elements) more = element->PlayFrame(m_uCurrentFrame) || more;
  if (m_pStreamFile != nullptr && m_pStreamFile->HasReader() && !m_pStreamFile->IsReadEnded()) {
    m_pStreamFile->ReadFrame(m_uCurrentFrame, m_Elements);
    // What was read may carry an element on past this frame.
    for (const ReplayElement* element : m_Elements) more = more || element->GetLast() > m_uCurrentFrame;
  }
  m_uCurrentFrame += 1;
  // Tested after the step, so the answer concerns the next frame: with a last frame of 100,
  // playing 99 can return true and playing 100 returns false.
  return m_uCurrentFrame <= m_uLastFrame && more;
}

bool ReplayController::StepBack() {
  bool more = false;
  for (ReplayElement* element : m_Elements) more = element->StepBack(m_uCurrentFrame) || more;
  m_uCurrentFrame -= 1;
  return m_uCurrentFrame >= m_uFirstFrame && more;
}

void ReplayController::Seek(KIV::uint32 frame) {
  m_uCurrentFrame = frame;
  if (m_pStreamFile != nullptr) {
    for (ReplayElement* element : m_Elements) {
      // Only a frame that is out of memory yet inside the whole recording is worth a reload; a
      // frame outside both ranges is handled by the last loop.
      if (element->IsInMemoryRange(frame) || !element->IsInTotalRange(frame)) continue;
      // One reload from the window of the frame, for every streamed element at once.
      for (ReplayElement* streamed : m_Elements) {
        if (!streamed->IsKeepInMemory()) streamed->ResetMemoryWindow();
      }
      m_pStreamFile->SeekReadFrame(frame, m_Elements);
      break;
    }
  }
  // Ranges are asked again here because the reload may have changed them. An element that does not
  // hold the frame goes to its own first one.
  for (ReplayElement* element : m_Elements) element->Seek(element->IsInMemoryRange(frame) ? frame : element->GetFirst());
}

void ReplayController::SetRecordFrame(KIV::uint32 frame) {
  m_uCurrentFrame = frame;
  m_uLastFrame = frame > 0 ? frame - 1 : 0;
  const ReplayElement* highlight = GetHighlightElement();
  for (ReplayElement* element : m_Elements) {
    // For an element holding frames 10 to 20, frame 15 cuts it at 15, frame 5 cuts it at 10, and
    // frame 25 leaves it as it is. The highlight element gets the frame whatever its range.
    if (element == highlight || element->IsInMemoryRange(frame)) {
      element->SetRecordFrame(frame);
    } else if (frame < element->GetFirst()) {
      element->SetRecordFrame(element->GetFirst());
    }
  }
  if (m_pStreamFile != nullptr) m_pStreamFile->SeekWriteFrame(frame);
}

void ReplayController::PlayAt(KIV::uint32 frame, float fraction) {
  for (ReplayElement* element : m_Elements) element->PlayAt(frame, fraction);
}

void ReplayController::StepBackAt(KIV::uint32 frame, float fraction) {
  for (ReplayElement* element : m_Elements) element->StepBackAt(frame, fraction);
}

void ReplayController::Restart() {
  m_uCurrentFrame = 1;
  m_uLastFrame = 0;
  m_uFirstFrame = 1;
  if (m_pStreamFile != nullptr) {
    // Tables are emptied and both ends of the file closed before it is opened for writing, so
    // nothing of the previous recording carries over in them.
    m_pStreamFile->ClearTables();
    m_pStreamFile->CloseReader();
    m_pStreamFile->CloseWriter();
    m_pStreamFile->OpenForWriting();
  }
  ClearElements(false);
}

void ReplayController::RestartAt(KIV::uint32 frame) {
  Restart();
  // Moves the first frame as well, so that StepBack ends at the starting frame. The last frame
  // stays 0 until a frame is recorded.
  m_uCurrentFrame = m_uFirstFrame = frame;
}

int ReplayController::EndRecording() {
  if (!IsReady()) return -2;
  if (m_pStreamFile == nullptr) return 0;
  const int count = m_Elements.Count();
  // If one table cannot be sized all three are emptied, which lets BeginStreamPlayback judge them
  // by the count of the first alone.
  if (!m_SavedStreamOffsets.Resize(count) || !m_SavedTotalFirst.Resize(count) || !m_SavedTotalLast.Resize(count)) {
    m_SavedStreamOffsets.Clear();
    m_SavedTotalFirst.Clear();
    m_SavedTotalLast.Clear();
  } else {
    for (int i = 0; i < count; ++i) {
      m_SavedStreamOffsets[i] = m_Elements[i]->GetStreamOffset();
      m_SavedTotalFirst[i] = m_Elements[i]->GetTotalFirst();
      m_SavedTotalLast[i] = m_Elements[i]->GetTotalLast();
    }
  }
  m_pStreamFile->WriteEndMark();
  return 0;
}

int ReplayController::BeginStreamPlayback(KIV::uint32 frame) {
  // A race left before its stop condition (a retire, an exit) never ended its recording: without its
  // end mark the reading would run on into what an earlier, longer recording left in the file.
  if (m_pStreamFile != nullptr && m_pStreamFile->IsRecording()) EndRecording();
  // Must follow EndRecording: clearing zeroes the offsets and totals that it saves. Elements kept
  // in memory retain their states, which is all there is to play without a stream file.
  ClearElements(true);
  if (m_pStreamFile == nullptr) return 0;
  m_pStreamFile->CloseWriter();
  m_pStreamFile->CloseReader();
  if (!m_pStreamFile->IsEndMarked()) {
    // This recording was not written to the file (it could not be opened): what the file holds is
    // another race's.
    ControllerLog().Error("%s: the stream file holds no ended recording; its elements are not replayed", __func__);
    return 0;
  }
  // Nothing saved (the saved tables could not be sized): the elements keep their own values.
  if (m_SavedStreamOffsets.Count() == m_Elements.Count()) {
    // While an element's totals are 0, IsInTotalRange rejects every frame from 1 on and Seek would
    // not go to the file for it.
    for (int i = 0; i < m_Elements.Count(); ++i) {
      m_Elements[i]->SetStreamOffset(m_SavedStreamOffsets[i]);
      m_Elements[i]->SetTotalFirst(m_SavedTotalFirst[i]);
      m_Elements[i]->SetTotalLast(m_SavedTotalLast[i]);
    }
  }
  m_pStreamFile->OpenForReading();
  m_pStreamFile->SeekReadFrame(frame, m_Elements);
  return 0;
}

void ReplayController::TakeOverRecordings(ReplayController* other) {
  m_uStoredLast = 0;
  if (other != nullptr && other != this) {
    // Restarting first empties the buffers before they change hands. The exchange runs both ways,
    // so each element still owns one buffer at most and deletes its own.
    other->Restart();
    for (ReplayElement* element : m_Elements) {
      for (ReplayElement* lender : other->m_Elements) {
        // Pairs by index rather than by list order; an element without a partner keeps its own
        // buffer.
        if (lender->GetIndex() == element->GetIndex()) {
          element->SwapStateBuffer(*lender);
          break;
        }
      }
    }
    other->m_bReady = false;
  }
  // Set even when other is null or this controller itself; no buffers move then.
  m_bReady = true;
}

KIV::uint32 ReplayController::ExtractHighlight(KIV::uint32 frame) {
  ReplayElement* highlight = GetHighlightElement();
  return highlight != nullptr ? highlight->ExtractHighlight(frame) : 0;
}

bool ReplayController::RemoveHighlight(KIV::uint32 frame) {
  ReplayElement* highlight = GetHighlightElement();
  return highlight != nullptr && highlight->RemoveHighlight(frame);
}

void ReplayController::ClearElements(bool onlyStreamed) {
  m_uStoredLast = 0;
  for (ReplayElement* element : m_Elements) {
    if (!onlyStreamed || !element->IsKeepInMemory()) element->Clear();
  }
}

bool ReplayController::IsReady() const {
  if (!m_bReady || m_bStreamFileRefused) return false;
  // A stream file that is not open makes the controller not ready, so EndRecording returns -2
  // until Restart has opened it.
  return m_pStreamFile == nullptr || m_pStreamFile->IsOpen();
}

bool ReplayController::IsAnyBufferFull() const {
  // False can also mean "not ready", so it does not prove that there is room left.
  if (!IsReady()) return false;
  for (const ReplayElement* element : m_Elements) {
    const StateBuffer* buffer = element->GetStateBuffer();
    if (buffer != nullptr && buffer->IsFull()) return true;
  }
  return false;
}

}  // namespace Replay

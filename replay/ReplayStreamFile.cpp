/*
 * Writes the records of streamed replay elements to one file and reads them back ahead of the
 * frame being played. Frames are grouped into windows: m_pWindowEnds holds the file position where
 * each window ends, and m_pFrameEnds is a ring of the ends of recent frames. Writing calls
 * WriteElementFrame for the elements of a frame, then AdvanceFrame, and WriteEndMark last. Reading
 * calls OpenForReading, SeekReadFrame, then ReadFrame as playing moves on, and relies on the
 * window table that writing left in memory. Both directions share m_uCurrentWindow, so they must
 * not be interleaved.
 */
#include "replay/ReplayStreamFile.h"

#include <cstdio>
#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/FileSystem.h"
#include "kiv/files/Streams.h"
#include "replay/RecordableState.h"
#include "replay/ReplayElement.h"
#include "replay/StateBuffer.h"

namespace Replay {

namespace {

constexpr int kStreamFileByteOrder = 8;
constexpr KIV::uint32 kStreamTableAlignment = 32;

const KIV::LogContext& StreamLog() {
  static const KIV::LogContext log("/LIBS/replayPlay");
  return log;
}

// Zeroed because 0 marks a window that was never written, which FollowWindows depends on.
KIV::uint32* NewStreamTable(KIV::uint32 count) {
  auto* table = static_cast<KIV::uint32*>(MemAllocAligned(sizeof(KIV::uint32) * count, kStreamTableAlignment));
  if (table != nullptr) std::memset(table, 0, sizeof(KIV::uint32) * count);
  return table;
}

}  // namespace

ReplayStreamFile::ReplayStreamFile(const char* fileName, KIV::uint32 fileSize, KIV::uint32 windowCount,
                                   KIV::uint32 windowFrames, KIV::uint32 ringLength)
    : m_uWindowFrames(windowFrames),
      m_uRingLength(ringLength),
      m_uWindowCount(windowCount),
      m_FileName(fileName != nullptr ? fileName : ""),
      m_uFileSize(fileSize) {
  // Multiplied in 64 bits: 65536 windows of 65536 frames would wrap to 0 in 32 bits and slip past
  // the limit. After a failure the window and ring lengths are 0, so methods test m_bUsable before
  // dividing by them.
  const KIV::uint64 capacity = KIV::uint64(windowCount) * windowFrames;
  if (windowCount == 0 || windowFrames == 0 || ringLength == 0 || capacity > 0x7FFFFFFFull) {
    StreamLog().Error("%s: %u windows of %u frames remembering %u frames make no stream file", __func__, windowCount,
                      windowFrames, ringLength);
    m_uWindowCount = m_uWindowFrames = m_uRingLength = 0;
    return;
  }
  m_uCapacityFrames = static_cast<KIV::uint32>(capacity);
  m_pWindowEnds = NewStreamTable(windowCount);
  m_pFrameEnds = NewStreamTable(ringLength);
  m_bUsable = m_pWindowEnds != nullptr && m_pFrameEnds != nullptr;
  if (!m_bUsable) m_uWindowCount = m_uWindowFrames = m_uRingLength = m_uCapacityFrames = 0;
}

ReplayStreamFile::~ReplayStreamFile() {
  CloseWriter();
  CloseReader();
  MemFree(m_pWindowEnds);
  MemFree(m_pFrameEnds);
}

void ReplayStreamFile::ClearTables() {
  if (m_pWindowEnds != nullptr) std::memset(m_pWindowEnds, 0, sizeof(KIV::uint32) * m_uWindowCount);
  if (m_pFrameEnds != nullptr) std::memset(m_pFrameEnds, 0, sizeof(KIV::uint32) * m_uRingLength);
}

void ReplayStreamFile::OpenForWriting() {
  if (!m_bUsable) return;
  CloseWriter();
  m_bEndMarked = false;
  m_uCurrentWindow = 0;
  std::memset(m_pWindowEnds, 0, sizeof(KIV::uint32) * m_uWindowCount);
  // In place: the file was sized ahead and the tables count from its start.
  m_pAsyncWriter = MemNew<KIV::AsyncOutputStream>(m_FileName.c_str(), static_cast<int>(KIV::kFileUpdate),
                                                 kStreamBufferBytes);
  if (m_pAsyncWriter == nullptr || !m_pAsyncWriter->IsOpen()) {
    StreamLog().Error("%s: \"%s\" cannot be written", __func__, m_FileName.c_str());
    // The player would find no replay after the race: said without the log too.
    std::fprintf(stderr, "zeph: the replay file \"%s\" cannot be written: the race is not recorded for its replay\n",
                 m_FileName.c_str());
    CloseWriter();
    return;
  }
  if (!m_pAsyncWriter->Start()) {
    CloseWriter();
    return;
  }
  // Set only once the stream is open and started, so a failed open leaves m_pWriter null.
  m_pWriter = m_pAsyncWriter;
}

void ReplayStreamFile::OpenForReading() {
  if (!m_bUsable) return;
  CloseReader();
  // The thread's default device is changed only for the open and put back before the result is
  // tested, so the error path restores it too.
  const int device = GetThreadDefaultDevice();
  SetThreadDefaultDevice(kFileDeviceFolders);
  m_pAsyncReader = MemNew<KIV::AsyncInputStream>(m_FileName.c_str(), kStreamBufferBytes);
  SetThreadDefaultDevice(device);
  if (m_pAsyncReader == nullptr || !m_pAsyncReader->IsOpen()) {
    StreamLog().Error("%s: \"%s\" cannot be read", __func__, m_FileName.c_str());
    CloseReader();
    return;
  }
  m_bReadEnded = false;
  if (!m_pAsyncReader->Start()) {
    CloseReader();
    return;
  }
  m_pReader = m_pAsyncReader;
}

void ReplayStreamFile::CloseWriter() {
  if (m_pAsyncWriter != nullptr) m_pAsyncWriter->Stop();
  MemDelete(m_pAsyncWriter);
  m_pAsyncWriter = nullptr;
  m_pWriter = nullptr;
}

void ReplayStreamFile::CloseReader() {
  if (m_pAsyncReader != nullptr) m_pAsyncReader->Stop();
  MemDelete(m_pAsyncReader);
  m_pAsyncReader = nullptr;
  m_pReader = nullptr;
}

void ReplayStreamFile::WriteElementFrame(KIV::uint32 frame, ReplayElement& element) {
  if (!m_bUsable || element.IsKeepInMemory() || element.GetLastState() == nullptr || frame == 0) return;
  if (m_uCurrentWindow >= m_uWindowCount) return;
  const KIV::uint32 size = element.WriteFrame(m_pWriter, *element.GetLastState(), frame);
  // Taken before the size is added, so the offset marks the start of this record.
  element.SetStreamOffset(m_pWindowEnds[m_uCurrentWindow]);
  m_pWindowEnds[m_uCurrentWindow] += size;
  // Frames count from 1: with a ring of 8, frame 9 reuses the slot of frame 1.
  m_pFrameEnds[(frame - 1) % m_uRingLength] += size;
}

void ReplayStreamFile::AdvanceFrame(KIV::uint32 frame) {
  if (!m_bUsable || frame == 0) return;
  // The next frame's slot starts at this frame's end and WriteElementFrame adds to it, so slots
  // hold file positions, not sizes.
  m_pFrameEnds[frame % m_uRingLength] = m_pFrameEnds[(frame - 1) % m_uRingLength];
  // With windows of 100 frames, frame 100 closes window 0 and window 1 begins at its end. The last
  // window has no successor and stays current.
  if (frame % m_uWindowFrames == 0 && m_uCurrentWindow + 1 < m_uWindowCount) {
    m_pWindowEnds[m_uCurrentWindow + 1] = m_pWindowEnds[m_uCurrentWindow];
    m_uCurrentWindow += 1;
  }
}

// Moves writing to the start of a frame, which is the end of the one before. With windows of 100
// frames, frame 250 selects window 2 and starts at the end of frame 249, which is right only while
// the ring still holds that frame.
void ReplayStreamFile::SeekWriteFrame(KIV::uint32 frame) {
  if (!m_bUsable || frame == 0 || frame > m_uCapacityFrames) return;
  const KIV::uint32 start = frame > 1 ? m_pFrameEnds[(frame - 2) % m_uRingLength] : 0;
  m_pFrameEnds[(frame - 1) % m_uRingLength] = start;
  m_uCurrentWindow = (frame - 1) / m_uWindowFrames;
  m_pWindowEnds[m_uCurrentWindow] = start;
  if (m_pWriter != nullptr) m_pWriter->Seek(start, KIV::AsyncOutputStream::kSeekFromStart);
}

void ReplayStreamFile::WriteEndMark() {
  if (m_pWriter == nullptr) return;
  KIV::ByteSwapOutputStream out(*m_pWriter, kStreamFileByteOrder);
  // The mark's bytes are not added to the tables, which count element records only.
  m_bEndMarked = out.WriteUInt32(kEndMark);
  m_pWriter->Stop();
}

void ReplayStreamFile::EndReading(const char* why) {
  if (why != nullptr) StreamLog().Error("ReplayStreamFile: %s; the reading ends", why);
  m_bReadEnded = true;
}

// Reads only the number that opens a record and keeps it until ReadBody takes the rest. The index
// is checked against the array here alone, so later calls must pass the same elements while a
// record is pending.
bool ReplayStreamFile::ReadIndex(const KIV::CGrowableArray<ReplayElement*>& elements) {
  KIV::ByteSwapInputStream in(*m_pReader, kStreamFileByteOrder);
  const KIV::uint32 index = in.ReadUInt32();
  if (!in.IsOk()) {
    EndReading("the file ends before its end mark");
    return false;
  }
  if (index == kEndMark) {
    EndReading(nullptr);
    return false;
  }
  if (index >= static_cast<KIV::uint32>(elements.Count()) || elements[static_cast<int>(index)] == nullptr ||
      !elements[static_cast<int>(index)]->HasStateBuffer() || elements[static_cast<int>(index)]->IsKeepInMemory()) {
    EndReading("a record names no streamed element");
    return false;
  }
  m_uPendingIndex = index;
  m_bPending = true;
  return true;
}

bool ReplayStreamFile::ReadBody(const KIV::CGrowableArray<ReplayElement*>& elements) {
  m_bPending = false;
  ReplayElement* element = elements[static_cast<int>(m_uPendingIndex)];
  // An element that first meets the file here starts at the first frame of the record's window.
  const KIV::uint32 body = element->ReadFrame(*m_pReader, m_uReadFirst);
  if (body == 0 || !m_pReader->IsOk()) {
    EndReading("a record does not fit its element");
    return false;
  }
  // The 4 is the index that ReadIndex took. m_uReadPos moves only now, so while a record waits it
  // still gives that record's start.
  m_uReadPos += body + 4;
  return true;
}

// A record that starts at or past the current window's end belongs to a later one. With ends 400,
// 900 and 0, position 400 moves on to window 1, and at 900 the 0 stops the walk.
void ReplayStreamFile::FollowWindows() {
  // Windows never written hold 0: they end before the one before them.
  while (m_uCurrentWindow + 1 < m_uWindowCount && m_uReadPos >= m_pWindowEnds[m_uCurrentWindow] &&
         m_pWindowEnds[m_uCurrentWindow + 1] >= m_pWindowEnds[m_uCurrentWindow]) {
    m_uCurrentWindow += 1;
    m_uReadFirst += m_uWindowFrames;
  }
  m_uReadNext = m_uReadFirst + m_uWindowFrames;
}

void ReplayStreamFile::ReadAhead(KIV::uint32 next, const KIV::CGrowableArray<ReplayElement*>& elements,
                                 KIV::uint32 limit) {
  for (KIV::uint32 records = 0; records < limit && !m_bReadEnded; ++records) {
    if (!m_bPending && !ReadIndex(elements)) return;
    FollowWindows();
    ReplayElement* element = elements[static_cast<int>(m_uPendingIndex)];
    StateBuffer* buffer = element->GetStateBuffer();
    // Room is made only out of what was played; otherwise the record waits for playing to move on.
    while (buffer != nullptr && !buffer->IsEmpty() && buffer->WouldDrop()) {
      // Returning here leaves m_bPending set, so the next call goes on with this record and does
      // not read its index again.
      if (!element->DropPlayedOldest(next)) return;
    }
    if (!ReadBody(elements)) return;
  }
}

// Positions at the start of the frame's window, since the window table knows no single frames.
// With 4 windows of 100 frames, frame 250 starts at the end of window 1 and m_uReadFirst becomes
// 201.
void ReplayStreamFile::SeekReadFrame(KIV::uint32 frame, const KIV::CGrowableArray<ReplayElement*>& elements) {
  if (m_pReader == nullptr || !m_bUsable) return;
  KIV::uint32 w = frame > 0 ? (frame - 1) / m_uWindowFrames : 0;
  if (w > m_uWindowCount - 1) w = m_uWindowCount - 1;
  m_uCurrentWindow = w;
  const KIV::uint32 start = w > 0 ? m_pWindowEnds[w - 1] : 0;
  m_bPending = false;
  if (!m_pReader->Seek(start, KIV::AsyncInputStream::kSeekFromStart)) {
    EndReading("the file cannot be positioned");
    return;
  }
  m_uReadPos = start;
  m_uReadFirst = w * m_uWindowFrames + 1;
  m_uReadNext = m_uReadFirst + m_uWindowFrames;
  // The file never held frames from its capacity on: at most one record is read there.
  const bool beyond = frame >= m_uCapacityFrames;
  m_bReadEnded = false;
  ReadAhead(frame, elements, beyond ? 1u : 0xFFFFFFFFu);
  if (beyond) m_bReadEnded = true;
  // The position table of the seek frame, whatever was read.
  m_uCurrentWindow = w;
  // Reading may have gone on into later windows, and m_uReadPos keeps that place; the next
  // FollowWindows walks forward again from w.
  m_uReadFirst = w * m_uWindowFrames + 1;
  m_uReadNext = m_uReadFirst + m_uWindowFrames;
}

void ReplayStreamFile::ReadFrame(KIV::uint32 frame, const KIV::CGrowableArray<ReplayElement*>& elements) {
  if (m_pReader == nullptr || m_bReadEnded || !m_bUsable) return;
  // Passes the frame after this one, so room can be made from states that playing no longer needs
  // by then.
  ReadAhead(frame + 1, elements, 0xFFFFFFFFu);
}

}  // namespace Replay

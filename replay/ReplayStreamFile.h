#pragma once
// Replay::ReplayStreamFile: lets a replay controller record more than its buffers hold. While the race
// is recorded, every sample a streamed element stores is appended to a scratch file of the engine's
// cache drive ("cache:\\replay.bin"), so the buffers may overwrite their oldest states; for playback
// the file is read back into the same buffers, ahead of the frame shown as far as the states already
// played leave room: a state still to be shown is never overwritten, whatever a buffer holds.
//
// Layout: no header; records (uint32 little-endian element index, then the element's record body),
// those of one frame contiguous and in element order, frames in increasing order; then the end mark,
// the index 0xFFFFFFFF. Frames are grouped into windows of FrameRate frames. The index that locates
// windows and frames lives only in memory: the same controller writes and reads the file.
//
// The file trusts nothing it reads: an index that names no element, a record that does not fit its
// element, or a file that ends early ends the reading (readEnded, an error logged).
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
class AsyncInputStream;
class AsyncOutputStream;
}  // namespace KIV

namespace Replay {

class ReplayElement;

class ReplayStreamFile {
 public:
  static constexpr KIV::uint32 kEndMark = 0xFFFFFFFFu;
  static constexpr size_t kStreamBufferBytes = 32768;

  // windowCount windows of windowFrames frames; ringLength frames remembered for cutting back. The
  // file is not opened here. IsUsable is false when a count is 0 (it would divide by zero).
  ReplayStreamFile(const char* fileName, KIV::uint32 fileSize, KIV::uint32 windowCount, KIV::uint32 windowFrames,
                   KIV::uint32 ringLength);
  ~ReplayStreamFile();
  ReplayStreamFile(const ReplayStreamFile&) = delete;
  ReplayStreamFile& operator=(const ReplayStreamFile&) = delete;

  bool IsUsable() const { return m_bUsable; }
  void OpenForWriting();
  void OpenForReading();
  void CloseWriter();
  void CloseReader();
  void ClearTables();
  bool IsOpen() const { return m_pWriter != nullptr || m_pReader != nullptr; }
  bool HasWriter() const { return m_pWriter != nullptr; }
  bool HasReader() const { return m_pReader != nullptr; }
  // Written to and not yet ended by its end mark.
  bool IsRecording() const { return m_pWriter != nullptr && !m_bEndMarked; }
  // The writer opened last has ended its recording with the end mark: the file holds it whole.
  bool IsEndMarked() const { return m_bEndMarked; }
  KIV::uint32 GetCapacityFrames() const { return m_uCapacityFrames; }
  KIV::uint32 GetFileSize() const { return m_uFileSize; }

  // Writes the element's last state as its record of the frame (nothing for a kept-in-memory element).
  void WriteElementFrame(KIV::uint32 frame, ReplayElement& element);
  // Closes the frame: the next frame starts where it ends; a window ends every windowFrames frames.
  void AdvanceFrame(KIV::uint32 frame);
  // Moves the writer back to where the frame's records began.
  void SeekWriteFrame(KIV::uint32 frame);
  void WriteEndMark();
  // Reloads the buffers from the window of the frame on.
  void SeekReadFrame(KIV::uint32 frame, const KIV::CGrowableArray<ReplayElement*>& elements);
  // After the frame was played: reads on into the states already played.
  void ReadFrame(KIV::uint32 frame, const KIV::CGrowableArray<ReplayElement*>& elements);

  KIV::uint32 GetReadFirst() const { return m_uReadFirst; }
  KIV::uint32 GetReadNext() const { return m_uReadNext; }
  KIV::uint32 GetCurrentWindow() const { return m_uCurrentWindow; }
  bool IsReadEnded() const { return m_bReadEnded; }
  KIV::uint32 GetWindowEnd(KIV::uint32 window) const {
    return window < m_uWindowCount ? m_pWindowEnds[window] : 0;
  }
  KIV::uint32 GetFrameEnd(KIV::uint32 frame) const {
    return m_uRingLength != 0 && frame != 0 ? m_pFrameEnds[(frame - 1) % m_uRingLength] : 0;
  }

 private:
  // Reads records in file order, playing forward from frame `next`, until a buffer would overflow. A
  // record waits (its index kept) while its element's buffer would have to drop a
  // state not yet played: reading never overwrites what is still to be shown, whatever the capacity.
  // At most `limit` records.
  void ReadAhead(KIV::uint32 next, const KIV::CGrowableArray<ReplayElement*>& elements, KIV::uint32 limit);
  // The index of the next record into m_uPendingIndex; false (readEnded set) at the end mark or a fault.
  bool ReadIndex(const KIV::CGrowableArray<ReplayElement*>& elements);
  // The body of the pending record into its element; false (readEnded set) on a fault.
  bool ReadBody(const KIV::CGrowableArray<ReplayElement*>& elements);
  // Moves currentWindow, readFirst and readNext to the window the read position lies in.
  void FollowWindows();
  void EndReading(const char* why);

  KIV::uint32 m_uReadFirst = 1;
  KIV::uint32 m_uReadNext = 0;
  KIV::uint32 m_uWindowFrames = 0;
  KIV::uint32 m_uRingLength = 0;
  KIV::uint32 m_uCapacityFrames = 0;
  KIV::uint32 m_uCurrentWindow = 0;
  KIV::uint32 m_uWindowCount = 0;
  KIV::uint32* m_pWindowEnds = nullptr;  // owned, 32-byte aligned
  KIV::uint32* m_pFrameEnds = nullptr;   // owned, 32-byte aligned
  KIV::TString<char> m_FileName;
  KIV::uint32 m_uFileSize = 0;
  KIV::AsyncInputStream* m_pAsyncReader = nullptr;
  KIV::AsyncInputStream* m_pReader = nullptr;
  KIV::AsyncOutputStream* m_pAsyncWriter = nullptr;
  KIV::AsyncOutputStream* m_pWriter = nullptr;
  KIV::uint32 m_uReadPos = 0;       // file offset of the next record to read
  KIV::uint32 m_uPendingIndex = 0;  // element of a record whose index was read and body not yet
  bool m_bPending = false;
  bool m_bReadEnded = false;
  bool m_bEndMarked = false;
  bool m_bUsable = false;
};

}  // namespace Replay

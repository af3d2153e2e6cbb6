#pragma once
// Replay::ReplayElement: records one recordable into a state buffer and plays it back. The element
// decides which frames are stored and how the stored samples become the recordable's state at any
// frame; its controller calls every element with the same frame. Frames are numbered from 1; 0 means
// no frame.
//
// This base holds what every kind shares: the counters of the recording held in memory (first, last)
// and of the whole recording (totalFirst, totalLast), the blend of two samples, the restore run of a
// seek, the slot search of the kinds that store a frame per slot, and the snapshot.
//
// Snapshot layout (little-endian uint32 unless said otherwise): first, last, totalFirst, totalLast,
// streamOffset, count; the count states from the oldest to the newest, each as it writes itself (a
// size word and its payload); then the kind's own data.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
class InputStream;
class OutputStream;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Replay {

class Recordable;
class RecordableState;
class StateBuffer;

class ReplayElement {
 public:
  // With createBuffer the buffer is the recordable's CreateStateBuffer(capacity) (which may refuse:
  // the element then has none and must not be recorded or played).
  ReplayElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer);
  ReplayElement(const ReplayElement&) = delete;
  ReplayElement& operator=(const ReplayElement&) = delete;

  // Deletes the buffer.
  virtual ~ReplayElement();
  // Stores a sample of this frame when the kind wants one; true when lastState is this frame's.
  virtual bool Record(KIV::uint32 frame) = 0;
  virtual void PlayAt(KIV::uint32, float) {}
  virtual void StepBackAt(KIV::uint32, float) {}
  // Applies the frame; true while there is more to play (the frame is before last).
  virtual bool PlayFrame(KIV::uint32 frame) = 0;
  // Applies the frame going backwards; true while the frame is after first.
  virtual bool StepBack(KIV::uint32 frame) = 0;
  virtual void Seek(KIV::uint32 frame) = 0;
  // Cuts the recording so that recording goes on from the frame.
  virtual void SetRecordFrame(KIV::uint32 frame) = 0;
  // The stream record after its element index; the bytes consumed, 0 when it could not be read.
  virtual KIV::uint32 ReadFrame(KIV::InputStream& input, KIV::uint32 frame) = 0;
  // Writes the record of the state (with no output only sizes it); its size, 0 when the output failed.
  virtual KIV::uint32 WriteFrame(KIV::OutputStream* output, const RecordableState& state, KIV::uint32 frame) = 0;
  // Reading ahead from the stream file: drops the oldest stored state when playing forward from the
  // frame `next` on no longer needs it (the next stored state begins at or before it); false when it
  // is still needed or the kind cannot tell, and the reading then waits.
  virtual bool DropPlayedOldest(KIV::uint32) { return false; }
  // The snapshot; its bytes, 0 when the output failed.
  virtual KIV::uint32 Save(KIV::OutputStream& output);
  // Replaces the recording with a snapshot; its bytes. A snapshot that does not fit this element (more
  // states than the buffer holds, a state that the buffer refuses or a size beyond its blocks, a short
  // input, kind data out of range) is refused: the element is left cleared and 0 is returned.
  virtual KIV::uint32 Load(KIV::InputStream& input);
  virtual KIV::uint32 ExtractHighlight(KIV::uint32) { return 0; }
  virtual bool RemoveHighlight(KIV::uint32) { return false; }
  // Empties the buffer and zeroes lastState and the counters; flags and index stay.
  virtual void Clear();

  void SetOverwritable(bool on) { m_bOverwritable = on && !m_bKeepInMemory; }
  void SetKeepInMemory(bool on) {
    m_bKeepInMemory = on;
    if (on) m_bOverwritable = false;
  }
  bool IsOverwritable() const { return m_bOverwritable; }
  bool IsKeepInMemory() const { return m_bKeepInMemory; }

  // Exchanges the two elements' buffers; counters and flags stay. Each kind sizes its per-slot tables
  // to the buffer it received.
  void SwapStateBuffer(ReplayElement& other);
  // Empties the buffer; first and last 0 (the whole recording's counters and streamOffset stay).
  void ResetMemoryWindow();

  bool HasStateBuffer() const { return m_pStateBuffer != nullptr; }
  bool IsInMemoryRange(KIV::uint32 frame) const { return m_uFirst <= frame && frame <= m_uLast; }
  bool IsInTotalRange(KIV::uint32 frame) const { return m_uTotalFirst <= frame && frame <= m_uTotalLast; }

  KIV::uint32 GetIndex() const { return m_uIndex; }
  void SetIndex(KIV::uint32 index) { m_uIndex = index; }
  KIV::uint32 GetFirst() const { return m_uFirst; }
  KIV::uint32 GetLast() const { return m_uLast; }
  KIV::uint32 GetTotalFirst() const { return m_uTotalFirst; }
  KIV::uint32 GetTotalLast() const { return m_uTotalLast; }
  void SetTotalFirst(KIV::uint32 frame) { m_uTotalFirst = frame; }
  void SetTotalLast(KIV::uint32 frame) { m_uTotalLast = frame; }
  KIV::uint32 GetStreamOffset() const { return m_uStreamOffset; }
  void SetStreamOffset(KIV::uint32 offset) { m_uStreamOffset = offset; }
  KIV::uint32 GetPlayIndex() const { return m_uPlayIndex; }
  RecordableState* GetLastState() const { return m_pLastState; }
  // Recordables that stored a sample of the live state as it stands, of which the kind may copy the
  // first that stands in (SaveStateFrom) instead of writing its own at the next Record; none for a
  // count of 0. The controller offers them for one frame; the array stays the controller's.
  void OfferSamples(const Recordable* const* sources, int count) {
    m_pOffered = sources;
    m_iOfferedCount = sources != nullptr ? count : 0;
  }
  StateBuffer* GetStateBuffer() const { return m_pStateBuffer; }
  Recordable* GetRecordable() const { return m_pRecordable; }

  static KIV::Metadata::Class* GetMetadata();

  // The newest stored slot whose frame is at or before the frame (the oldest when the frame is before
  // every sample), by binary search over the stored slots in ring order.
  static KIV::uint32 FindSlotByFrame(KIV::uint32 frame, const KIV::CGrowableArray<KIV::uint32>& frames,
                                     const StateBuffer& buffer);

 protected:
  // Writes the live state into the state: a copy of the first offered sample that stands in for it,
  // else the recordable's own SaveState.
  void SaveLiveState(RecordableState& state);
  // Applies the sample that lies on the frame, or the blend of the two when the recordable
  // interpolates and the frame lies on neither; false when nothing was applied.
  bool ApplySamples(const RecordableState* stateA, KIV::uint32 frameA, const RecordableState* stateB,
                    KIV::uint32 frameB, KIV::uint32 frame);
  // Loads every stored state from one slot to another in ring order, when the recordable asks for it.
  void RestoreSequence(KIV::uint32 fromSlot, KIV::uint32 toSlot);
  // The kind learns of a new buffer (or of none): it sizes its per-slot tables to it.
  virtual void OnStateBufferChanged() {}
  // The kind's part of the snapshot; false when the output or the input failed or the data is refused.
  virtual bool SaveKindData(KIV::OutputStream&, KIV::uint32& bytes) {
    bytes = 0;
    return true;
  }
  virtual bool LoadKindData(KIV::InputStream&, KIV::uint32& bytes) {
    bytes = 0;
    return true;
  }

  KIV::uint32 m_uIndex = 0;
  bool m_bOverwritable = false;
  bool m_bKeepInMemory = false;
  Recordable* m_pRecordable = nullptr;     // not owned
  StateBuffer* m_pStateBuffer = nullptr;   // owned
  RecordableState* m_pLastState = nullptr;
  const Recordable* const* m_pOffered = nullptr;  // not owned, for one Record
  int m_iOfferedCount = 0;
  KIV::uint32 m_uFirst = 0;
  KIV::uint32 m_uLast = 0;
  KIV::uint32 m_uTotalFirst = 0;
  KIV::uint32 m_uTotalLast = 0;
  KIV::uint32 m_uPlayIndex = 0;
  KIV::uint32 m_uStreamOffset = 0;
};

}  // namespace Replay

#pragma once
// Replay::HighlightReplayElement: the element behind highlight reels. While the race runs it samples
// its recordable into a history buffer of its own whenever its recording policy says so and stores
// nothing in its main buffer; whoever builds the highlights copies chosen history samples into the
// main buffer (ExtractHighlight), which is what plays back.
#include "replay/ReplayElement.h"

namespace Replay {

class RecordingPolicy;

class HighlightReplayElement : public ReplayElement {
 public:
  // With createBuffer both buffers come from the recordable: the main one of capacity, the history of
  // historySize. The policies are not owned; the extraction policy is only kept.
  HighlightReplayElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer, KIV::uint32 historySize,
                         RecordingPolicy* recordingPolicy, RecordingPolicy* extractionPolicy);
  ~HighlightReplayElement() override;

  // Samples into the history; never reports a stored state (nothing is streamed while recording).
  bool Record(KIV::uint32 frame) override;
  bool PlayFrame(KIV::uint32 frame) override;
  bool StepBack(KIV::uint32 frame) override;
  void Seek(KIV::uint32 frame) override;
  void SetRecordFrame(KIV::uint32 frame) override;
  // Record body: uint32 frame, then the state.
  KIV::uint32 ReadFrame(KIV::InputStream& input, KIV::uint32 frame) override;
  bool DropPlayedOldest(KIV::uint32 next) override;
  KIV::uint32 WriteFrame(KIV::OutputStream* output, const RecordableState& state, KIV::uint32 frame) override;
  // Copies the newest history sample at or before the frame into the main buffer; its frame, or 0.
  KIV::uint32 ExtractHighlight(KIV::uint32 frame) override;
  // Takes the main-buffer sample of exactly the frame out.
  bool RemoveHighlight(KIV::uint32 frame) override;
  void Clear() override;

  const StateBuffer* GetHistoryBuffer() const { return m_pHistoryBuffer; }
  KIV::uint32 GetHistoryFrame(KIV::uint32 slot) const {
    return static_cast<int>(slot) < m_HistoryFrames.Count() ? m_HistoryFrames[static_cast<int>(slot)] : 0;
  }
  KIV::uint32 GetMainFrame(KIV::uint32 slot) const {
    return static_cast<int>(slot) < m_MainFrames.Count() ? m_MainFrames[static_cast<int>(slot)] : 0;
  }
  RecordingPolicy* GetExtractionPolicy() const { return m_pExtractionPolicy; }

 protected:
  void OnStateBufferChanged() override;
  // One uint32 main frame per stored state, oldest first.
  bool SaveKindData(KIV::OutputStream& output, KIV::uint32& bytes) override;
  bool LoadKindData(KIV::InputStream& input, KIV::uint32& bytes) override;

 private:
  bool HasMainTable() const;
  // Drops the samples from the frame on: the slots found are zeroed and the ring's next slot moved.
  static void CutAt(KIV::uint32 frame, KIV::CGrowableArray<KIV::uint32>& frames, StateBuffer& buffer);

  KIV::CGrowableArray<KIV::uint32> m_HistoryFrames;
  StateBuffer* m_pHistoryBuffer = nullptr;  // owned
  KIV::CGrowableArray<KIV::uint32> m_MainFrames;
  RecordingPolicy* m_pRecordingPolicy = nullptr;   // not owned
  RecordingPolicy* m_pExtractionPolicy = nullptr;  // not owned, may be null
};

}  // namespace Replay

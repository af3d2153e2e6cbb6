#pragma once
// Replay::VariableFrameRateElement: stores a state whenever its recording policy says so and keeps the
// frame of every stored state. An optional extraction policy decides at which frames candidate states
// are captured (into the buffer's scratch state); the recording policy decides when the latest
// candidate is committed to the buffer, with the frame at which it was captured.
#include "replay/ReplayElement.h"

namespace Replay {

class RecordingPolicy;

class VariableFrameRateElement : public ReplayElement {
 public:
  // The policies are not owned (their properties record owns them); the extraction policy may be null.
  VariableFrameRateElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer,
                           RecordingPolicy* recordingPolicy, RecordingPolicy* extractionPolicy);
  ~VariableFrameRateElement() override;

  bool Record(KIV::uint32 frame) override;
  bool PlayFrame(KIV::uint32 frame) override;
  bool StepBack(KIV::uint32 frame) override;
  void Seek(KIV::uint32 frame) override;
  void SetRecordFrame(KIV::uint32 frame) override;
  // Record body: uint32 frame stored with the state, then the state.
  KIV::uint32 ReadFrame(KIV::InputStream& input, KIV::uint32 frame) override;
  bool DropPlayedOldest(KIV::uint32 next) override;
  KIV::uint32 WriteFrame(KIV::OutputStream* output, const RecordableState& state, KIV::uint32 frame) override;
  void Clear() override;

  // The frame stored with a slot's state (0 for a slot that never held one or was cut away).
  KIV::uint32 GetSlotFrame(KIV::uint32 slot) const {
    return static_cast<int>(slot) < m_Frames.Count() ? m_Frames[static_cast<int>(slot)] : 0;
  }
  const KIV::CGrowableArray<KIV::uint32>& GetFrames() const { return m_Frames; }
  RecordableState* GetCandidate() const { return m_pCandidate; }
  KIV::uint32 GetCandidateFrame() const { return m_uCandidateFrame; }

 protected:
  void OnStateBufferChanged() override;
  // One uint32 frame per stored state, oldest first.
  bool SaveKindData(KIV::OutputStream& output, KIV::uint32& bytes) override;
  bool LoadKindData(KIV::InputStream& input, KIV::uint32& bytes) override;

 private:
  // Captures the live state into the scratch state as the candidate of the frame.
  void CaptureCandidate(KIV::uint32 frame);
  // frames sized to the buffer's slots, all 0 (empty without a buffer).
  void ResetFrames();

  RecordableState* m_pCandidate = nullptr;  // the buffer's scratch state while it holds a candidate
  KIV::uint32 m_uCandidateFrame = 0;
  KIV::CGrowableArray<KIV::uint32> m_Frames;
  RecordingPolicy* m_pRecordingPolicy = nullptr;   // not owned
  RecordingPolicy* m_pExtractionPolicy = nullptr;  // not owned, may be null
};

}  // namespace Replay

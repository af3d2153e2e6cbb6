#pragma once
// Replay::RunLengthReplayElement: for recordables whose state changes seldom. Every frame it captures
// the state, but stores a new one only when it differs from the state stored last (or a force policy
// asks for one); otherwise it lengthens the run of the stored state by a frame. A run is one byte, so
// a state covers at most 255 frames before a new copy is stored.
#include "replay/ReplayElement.h"

namespace Replay {

class RecordingPolicy;

class RunLengthReplayElement : public ReplayElement {
 public:
  static constexpr KIV::uint8 kMaxRun = 255;

  // The force policy is not owned and may be null.
  RunLengthReplayElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer, RecordingPolicy* forcePolicy);
  ~RunLengthReplayElement() override;

  bool Record(KIV::uint32 frame) override;
  bool PlayFrame(KIV::uint32 frame) override;
  // Shows the run's state without blending.
  bool StepBack(KIV::uint32 frame) override;
  void Seek(KIV::uint32 frame) override;
  // Cuts the run holding the frame so that it ends at frame - 1 (also the newest run) and drops the
  // later states.
  void SetRecordFrame(KIV::uint32 frame) override;
  // Record body: uint8 final run of the state stored before this one, then the state.
  KIV::uint32 ReadFrame(KIV::InputStream& input, KIV::uint32 frame) override;
  bool DropPlayedOldest(KIV::uint32 next) override;
  KIV::uint32 WriteFrame(KIV::OutputStream* output, const RecordableState& state, KIV::uint32 frame) override;
  void Clear() override;

  // The frames the state of a slot covers (1 for a free slot).
  KIV::uint8 GetRun(KIV::uint32 slot) const {
    return static_cast<int>(slot) < m_Runs.Count() ? m_Runs[static_cast<int>(slot)] : 1;
  }
  KIV::uint32 GetRunSlot() const { return m_uRunSlot; }
  KIV::uint32 GetRunEnd() const { return m_uRunEnd; }

 protected:
  void OnStateBufferChanged() override;
  // One uint8 run per stored state, oldest first.
  bool SaveKindData(KIV::OutputStream& output, KIV::uint32& bytes) override;
  bool LoadKindData(KIV::InputStream& input, KIV::uint32& bytes) override;

 private:
  // runs sized to the buffer's slots, all 1.
  void ResetRuns();
  bool HasTables() const;
  // The frames of the slots from `from` up to, not including, `to` (the states a drop took away).
  KIV::uint32 SumRuns(KIV::uint32 from, KIV::uint32 to) const;

  KIV::uint32 m_uRunSlot = 0;
  KIV::CGrowableArray<KIV::uint8> m_Runs;
  KIV::uint32 m_uRunEnd = 0;
  RecordingPolicy* m_pForcePolicy = nullptr;  // not owned, may be null
};

}  // namespace Replay

#pragma once
// Replay::ConstantFrameRateElement: stores one state every FrameInterval frames (frames 1, 1 + k,
// 1 + 2k ...), so a sample's frame follows from its position in the buffer; blends between samples on
// playback, also at fractions of a frame.
#include "replay/ReplayElement.h"

namespace Replay {

class ConstantFrameRateElement : public ReplayElement {
 public:
  // The element (engine allocator), or null with an error when the interval is 0.
  static ConstantFrameRateElement* Create(Recordable* recordable, KIV::uint32 capacity, bool createBuffer,
                                          KIV::uint32 frameInterval);

  bool Record(KIV::uint32 frame) override;
  // Fractional playback: always blends, whatever the recordable's "Interpolate" says.
  void PlayAt(KIV::uint32 frame, float fraction) override;
  void StepBackAt(KIV::uint32 frame, float fraction) override;
  bool PlayFrame(KIV::uint32 frame) override;
  bool StepBack(KIV::uint32 frame) override;
  void Seek(KIV::uint32 frame) override;
  void SetRecordFrame(KIV::uint32 frame) override;
  // Record body: the state; returns its size.
  KIV::uint32 ReadFrame(KIV::InputStream& input, KIV::uint32 frame) override;
  bool DropPlayedOldest(KIV::uint32 next) override;
  KIV::uint32 WriteFrame(KIV::OutputStream* output, const RecordableState& state, KIV::uint32 frame) override;

  KIV::uint32 GetFrameInterval() const { return m_uFrameInterval; }
  bool ShouldRecord(KIV::uint32 frame) const { return m_uFrameInterval == 1 || frame % m_uFrameInterval == 1; }

  // Use Create: an interval of 0 divides by zero.
  ConstantFrameRateElement(Recordable* recordable, KIV::uint32 capacity, bool createBuffer, KIV::uint32 frameInterval);

 protected:
  // FrameInterval; a snapshot's interval of 0 is refused.
  bool SaveKindData(KIV::OutputStream& output, KIV::uint32& bytes) override;
  bool LoadKindData(KIV::InputStream& input, KIV::uint32& bytes) override;

 private:
  // The sample index of a frame on playback forwards (n) and backwards (the interval below a sample).
  KIV::uint32 ForwardIndex(KIV::uint32 frame) const { return (frame - m_uFirst) / m_uFrameInterval; }
  KIV::uint32 BackwardIndex(KIV::uint32 frame) const;
  // The slots moved by the oldest end from `before` to now, around the ring.
  KIV::uint32 SlotsMoved(KIV::uint32 before) const;

  KIV::uint32 m_uFrameInterval = 1;
};

}  // namespace Replay

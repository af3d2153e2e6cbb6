#pragma once
// Replay::Recordable: what a replay element records (the race's state, the riders' bikes, the track
// objects, the player's input ...): it writes its live state into a sample, applies a sample, and
// applies the blend of two samples. Replay::RawDataReplay: the base of the recordables whose samples
// are bit streams in the raw blocks of a Replay::RawDataStateBuffer.
//
// Recordables are reflected classes created by class name from the replay settings and owned by their
// element properties record; elements only call them.
#include "kiv/core/Types.h"

class CAbsRace;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace NET {
class BitStream;
}

namespace Replay {

class RecordableState;
class RawDataState;
class StateBuffer;

class Recordable {
 public:
  Recordable() = default;
  Recordable(const Recordable&) = delete;
  Recordable& operator=(const Recordable&) = delete;

  virtual const KIV::uint64& GetClassID() const { return GetStaticClassID(); }
  virtual ~Recordable() = default;
  // Fills a state of this recordable's buffer from the live game.
  virtual void SaveState(RecordableState& state) = 0;
  // Applies a stored state; sequential only while an element replays a run of states to reach a frame.
  virtual void LoadState(const RecordableState& state, bool sequential) = 0;
  // The buffer that holds capacity samples of this recordable (engine allocator), or null.
  virtual StateBuffer* CreateStateBuffer(KIV::uint32 capacity) = 0;
  // True when the recordable's state accumulates, so a seek must apply every sample up to the target.
  virtual bool BeginSequentialLoad() { return false; }
  virtual void EndSequentialLoad() {}
  // Attaches to the race recorded; binding again to the same race stores the same pointers.
  virtual void Bind(CAbsRace*) {}
  // Applies the blend of two samples at t in [0, 1]; forward: b's frame is later than a's. Either may
  // be missing at the ends of a recording.
  virtual void Interpolate(const RecordableState*, const RecordableState*, float, bool) {}
  // Fills the state as SaveState would now from the sample `source` stored last, where the caller
  // vouches that the live state is still the one that sample was taken of: the same record is then
  // not written twice. False, with the state untouched, where the source's sample cannot stand in for
  // this recordable's (another kind or record, a sample that failed or none).
  virtual bool SaveStateFrom(RecordableState&, const Recordable&) { return false; }

  // "Interpolate": whether elements blend between samples at all.
  bool GetInterpolate() const { return m_bInterpolate; }
  void SetInterpolate(bool on) { m_bInterpolate = on; }

  // Moves each time SaveState or SaveStateFrom leaves a sample of the live state; a caller that read
  // it before and after handing the recordable on knows whether a sample was taken in between.
  KIV::uint32 GetSaveSerial() const { return m_uSaveSerial; }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_bInterpolate = false;

 protected:
  KIV::uint32 m_uSaveSerial = 0;
};

class RawDataReplay : public Recordable {
 public:
  // Below these the blend applies one sample as it is.
  static constexpr float kFirstSampleThreshold = 0.00001f;
  static constexpr float kSecondSampleThreshold = 0.99999f;

  RawDataReplay() = default;
  RawDataReplay(KIV::int32 totalSize, KIV::int32 maxSizePerState)
      : TotalSize(totalSize), MaxSizePerState(maxSizePerState) {}

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  // Runs WriteRaw on a stream over the state's payload, MaxSizePerState bytes long, and stores the size
  // word. A record that does not fit (the stream refused a write) is stored as an empty sample.
  void SaveState(RecordableState& state) override;
  // The bytes SaveState leaves, copied from the source's last sample: its record's bits, and of the
  // last byte's rest what SaveState keeps there. Only a recordable of this class whose
  // WritesSameRecord answers true, over a payload of the same span, stands in.
  bool SaveStateFrom(RecordableState& state, const Recordable& source) override;
  // Runs ReadRaw on a stream over the stored payload; an empty sample is never applied. A kind's
  // ReadRaw applies nothing of a sample whose stream fails before its end.
  void LoadState(const RecordableState& state, bool sequential) override;
  // A raw buffer over TotalSize bytes; null, with an error, when the settings give no usable arena
  // (negative sizes, no capacity, an arena below two largest samples) or the memory is not there.
  StateBuffer* CreateStateBuffer(KIV::uint32 capacity) override;
  // Nothing when "Interpolate" is off or a state is missing; the first sample at t <= 0.00001, the
  // second at t >= 0.99999, else InterpolateRaw on the two payloads.
  void Interpolate(const RecordableState* a, const RecordableState* b, float t, bool forward) override;

  // The kind's record, bounded by MaxSizePerState bytes.
  virtual void WriteRaw(NET::BitStream& stream) = 0;
  // Reads exactly what WriteRaw wrote and applies it.
  virtual void ReadRaw(NET::BitStream& stream, bool sequential) = 0;
  virtual void InterpolateRaw(NET::BitStream&, NET::BitStream&, float, bool) {}
  // Whether the other recordable, of this one's class, writes the same record of the same live state.
  virtual bool WritesSameRecord(const RawDataReplay&) const { return false; }

  // The size word of a payload of `bits` bits: 4 + its whole bytes.
  static KIV::uint32 SizeWordForBits(KIV::uint32 bits) { return 4 + bits / 8 + (bits % 8 != 0 ? 1 : 0); }

  static const KIV::uint64& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 TotalSize = 0;        // "TotalSize": bytes of the buffer's arena
  KIV::int32 MaxSizePerState = 0;  // "MaxSizePerState": largest payload of one sample

 private:
  // The payload's readable length: MaxSizePerState, within the block.
  KIV::uint32 PayloadSpan(const RawDataState& state) const;
  // What a reader may read of a stored sample: the bytes its size word gives, within the span, so
  // that a reader of a sample that ends early sees its stream fail.
  KIV::uint32 StoredSpan(const RawDataState& state) const;
  // SaveState's end once the record's bits are in the payload: the rest of the last byte, the written
  // mark, the size word and the kept sample.
  void EndSample(RawDataState& raw, KIV::uint32 bits, KIV::uint32 span, bool failed);

  // The last sample SaveState stored (null after a failed one): its payload, bits and span.
  const KIV::uint8* m_pSavedPayload = nullptr;
  KIV::uint32 m_uSavedBits = 0;
  KIV::uint32 m_uSavedSpan = 0;
};

}  // namespace Replay

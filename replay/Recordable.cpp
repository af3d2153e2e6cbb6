/*
 * Turns live state into stored samples and back by running a subclass's WriteRaw, ReadRaw and
 * InterpolateRaw on bit streams laid over a state's payload. Each save ends in EndSample, which
 * sets the size word and remembers the payload, its bit count and its span. SaveStateFrom uses
 * that memory to copy a sample from another recordable of the same class instead of writing the
 * record again. The remembered pointer leads into the state's block and is no copy, so it means
 * something only until that block is reused.
 */
#include "replay/Recordable.h"
#include "replay/ReplayMetadata.h"

#include <cstddef>
#include <cstring>

#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "replay/RecordableState.h"
#include "replay/StateBuffer.h"

namespace Replay {

namespace {

const KIV::LogContext& RecordableLog() {
  static const KIV::LogContext log("/LIBS/replayRec");
  return log;
}

// Null for a null state and for a state that is not raw data, so callers need one test for both.
const RawDataState* AsRawState(const RecordableState* state) { return state != nullptr ? state->AsRawData() : nullptr; }

}  // namespace

// The payload bytes a sample may use: the smaller of MaxSizePerState and the room after the size
// word. A maximum of 512 in a block with 300 bytes left gives 300; a negative maximum counts as 0.
KIV::uint32 RawDataReplay::PayloadSpan(const RawDataState& state) const {
  const KIV::uint32 max = MaxSizePerState > 0 ? static_cast<KIV::uint32>(MaxSizePerState) : 0;
  const KIV::uint32 room = state.GetCapacity() > RawDataState::kSizeWordBytes
                               ? state.GetCapacity() - RawDataState::kSizeWordBytes
                               : 0;
  return max < room ? max : room;
}

// The stored size includes the size word, which is taken off here, so an empty sample gives 0. The
// limit to the span keeps a reader inside the block even if the size word claims more.
KIV::uint32 RawDataReplay::StoredSpan(const RawDataState& state) const {
  const KIV::uint32 span = PayloadSpan(state);
  const KIV::uint32 size = state.GetSize();
  const KIV::uint32 stored = size > RawDataState::kSizeWordBytes ? size - RawDataState::kSizeWordBytes : 0;
  return stored < span ? stored : span;
}

void RawDataReplay::SaveState(RecordableState& state) {
  RawDataState* raw = state.AsRawData();
  if (raw == nullptr || raw->GetData() == nullptr) {
    // Nothing of the live state was kept: an earlier sample must not stand in for it.
    m_pSavedPayload = nullptr;
    return;
  }
  const KIV::uint32 span = PayloadSpan(*raw);
  NET::BitStream stream = NET::BitStream::BitStreamOnWritableBuffer(raw->GetPayload(), span);
  WriteRaw(stream);
  // This comes before the error is logged and also handles the failed case, where it stores an
  // empty sample.
  EndSample(*raw, stream.GetPosition(), span, stream.HasFailed());
  if (stream.HasFailed()) {
    RecordableLog().Error("%s: the sample does not fit in %d bytes; an empty sample is stored", __func__,
                          static_cast<int>(MaxSizePerState));
  }
  stream.ReleaseHeapBuffer();
}

// Gives the result SaveState would give, without running WriteRaw. False is returned only before
// the first write, so the state is then unchanged and can still be saved normally.
bool RawDataReplay::SaveStateFrom(RecordableState& state, const Recordable& source) {
  // The class first: most offered samples are of another recordable's.
  if (&source == this || source.GetClassID() != GetClassID()) return false;
  RawDataState* raw = state.AsRawData();
  const auto* other = dynamic_cast<const RawDataReplay*>(&source);
  if (raw == nullptr || raw->GetData() == nullptr || other == nullptr) return false;
  const RawDataReplay& twin = *other;
  const KIV::uint32 span = PayloadSpan(*raw);
  // The spans must be equal because the span decides whether a record fits; with another span,
  // this recordable's own save could have ended differently.
  if (twin.m_pSavedPayload == nullptr || twin.m_uSavedSpan != span || !WritesSameRecord(twin)) return false;
  const KIV::uint32 bits = twin.m_uSavedBits;
  KIV::uint8* payload = raw->GetPayload();
  // The source and the target are the same block, and memcpy does not allow overlapping ranges.
  if (payload == twin.m_pSavedPayload) return false;
  std::memcpy(payload, twin.m_pSavedPayload, bits / 8);
  if (bits % 8 != 0) {
    // The record's bits of its last byte; the rest as the stream's writes keep it, from the block.
    const auto top = static_cast<KIV::uint8>(0xFFu << (8 - bits % 8));
    // With 52 bits, six whole bytes are copied and top is 0xF0: a source byte of 0xB7 over a block
    // byte of 0x4C gives 0xBC.
    payload[bits / 8] = static_cast<KIV::uint8>((twin.m_pSavedPayload[bits / 8] & top) | (payload[bits / 8] & ~top));
  }
  EndSample(*raw, bits, span, false);
  return true;
}

void RawDataReplay::EndSample(RawDataState& raw, KIV::uint32 bits, KIV::uint32 span, bool failed) {
  // The record writes its bits one after another from the payload's start: every byte it reached is
  // its own except the rest of the last one, kept from the block. Where the block was never written
  // that rest is the zeros it stands for.
  const KIV::uint32 reached = RawDataState::kSizeWordBytes + bits / 8 + (bits % 8 != 0 ? 1 : 0);
  // This test must run before MarkWritten raises the mark. For 52 bits in a block not yet written
  // that far, the low four bits of the seventh payload byte are cleared.
  if (bits % 8 != 0 && reached > raw.GetWritten()) {
    raw.GetPayload()[bits / 8] &= static_cast<KIV::uint8>(0xFFu << (8 - bits % 8));
  }
  raw.MarkWritten(reached);
  // Forgotten before the failure test, so a failed sample is not offered for copying; the serial
  // still counts it as a save.
  m_pSavedPayload = nullptr;
  ++m_uSaveSerial;
  if (failed) {
    raw.SetSize(RawDataState::kSizeWordBytes);
    return;
  }
  raw.SetSize(SizeWordForBits(bits));
  m_pSavedPayload = raw.GetPayload();
  m_uSavedBits = bits;
  m_uSavedSpan = span;
}

void RawDataReplay::LoadState(const RecordableState& state, bool sequential) {
  const RawDataState* raw = AsRawState(&state);
  // An empty sample changes nothing: the live object keeps its present state.
  if (raw == nullptr || raw->IsEmpty()) return;
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(raw->GetPayload(), StoredSpan(*raw));
  ReadRaw(stream, sequential);
}

StateBuffer* RawDataReplay::CreateStateBuffer(KIV::uint32 capacity) {
  if (TotalSize < 0 || MaxSizePerState < 0 || capacity == 0) {
    RecordableLog().Error("%s: no buffer for TotalSize %d, MaxSizePerState %d and %u states", __func__,
                          static_cast<int>(TotalSize), static_cast<int>(MaxSizePerState), capacity);
    return nullptr;
  }
  // The block handed out before a restart at offset 0 must begin beyond one largest sample.
  const KIV::uint64 limit = KIV::uint64(static_cast<KIV::uint32>(TotalSize)) + 4ull * (KIV::uint64(capacity) + 1);
  // The sums are made in 64 bits so that large settings cannot wrap. With samples of 1000 bytes,
  // 2004 are needed; 100 states add 404 to the limit, so TotalSize must be at least 1600.
  const KIV::uint64 needed = 2ull * static_cast<KIV::uint32>(MaxSizePerState) + 4;
  if (limit < needed) {
    RecordableLog().Error("%s: an arena of %llu bytes is below two samples of %d bytes", __func__,
                          static_cast<unsigned long long>(limit), static_cast<int>(MaxSizePerState));
    return nullptr;
  }
  RawDataState prototype;
  auto* buffer = MemNew<RawDataStateBuffer>(prototype, capacity, static_cast<KIV::uint32>(TotalSize),
                                            static_cast<KIV::uint32>(MaxSizePerState));
  if (buffer == nullptr || !buffer->IsValid()) {
    RecordableLog().Error("%s: the buffer of %u states could not be made", __func__, capacity);
    MemDelete(buffer);
    return nullptr;
  }
  return buffer;
}

void RawDataReplay::Interpolate(const RecordableState* a, const RecordableState* b, float t, bool forward) {
  // With interpolation switched off nothing is applied, not even at the two ends.
  if (!m_bInterpolate || a == nullptr || b == nullptr) return;
  // Near either end the sample is loaded as stored, without blending. Recordables whose
  // InterpolateRaw is empty change only through these two branches.
  if (t <= kFirstSampleThreshold) {
    LoadState(*a, false);
    return;
  }
  if (t >= kSecondSampleThreshold) {
    LoadState(*b, false);
    return;
  }
  const RawDataState* rawA = AsRawState(a);
  const RawDataState* rawB = AsRawState(b);
  if (rawA == nullptr || rawB == nullptr || rawA->IsEmpty() || rawB->IsEmpty()) return;
  // Each stream is limited to its own stored length, so the two samples may differ in size.
  NET::BitStream streamA = NET::BitStream::BitStreamOnBuffer(rawA->GetPayload(), StoredSpan(*rawA));
  NET::BitStream streamB = NET::BitStream::BitStreamOnBuffer(rawB->GetPayload(), StoredSpan(*rawB));
  InterpolateRaw(streamA, streamB, t, forward);
}

// ---- reflection ---------------------------------------------------------------------------------

const KIV::uint64& Recordable::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("Recordable");
  return s_id;
}

const KIV::uint64& RawDataReplay::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("RawDataReplay");
  return s_id;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Both are abstract: the kinds give the instancers.
KIV::Metadata::Class* Recordable::GetMetadata() {
  using R = Recordable;
  return DescribeClass<R, 2, kNotCreatable>({"Replay::Recordable", nullptr, GetStaticClassID(), "ClassID"},
                                            [](ClassProperties& p) {
                                              // GetClassID is virtual, so the getter reports the
                                              // id of the object's actual class, not that of
                                              // Recordable.
                                              p.AddGetter<GUInt64, R>("ClassID", &R::GetClassID);
                                              p.Add<GBool>("Interpolate", offsetof(R, m_bInterpolate), sizeof(GBool));
                                            });
}

KIV::Metadata::Class* RawDataReplay::GetMetadata() {
  using R = RawDataReplay;
  return DescribeClass<R, 2, kNotCreatable>(
      {"Replay::RawDataReplay", Recordable::GetMetadata(), GetStaticClassID(), "ClassID"}, [](ClassProperties& p) {
        p.Add<GInt>("TotalSize", offsetof(R, TotalSize), sizeof(GInt));
        p.Add<GInt>("MaxSizePerState", offsetof(R, MaxSizePerState), sizeof(GInt));
      });
}

#pragma GCC diagnostic pop

KIV::Metadata::Class* g_pRecordableMetadata = Recordable::GetMetadata();
KIV::Metadata::Class* g_pRawDataReplayMetadata = RawDataReplay::GetMetadata();

}  // namespace Replay

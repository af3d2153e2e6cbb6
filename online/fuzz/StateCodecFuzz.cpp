// Hands random pose records to the replicated riders' codec and to a phantom's reader feeding the
// remote phantom table: a read either refuses the record or yields a pose that is finite and
// plausible, and the phantoms moved through whatever was taken stay finite.
//
// Input: byte 0 picks the form (bit 0: delta after a full state, bit 1: with velocity, bit 2: a
// phantom record, bit 3: a well-formed record built from the next bytes with bits flipped at the
// positions the rest gives); the rest is the record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "online/race/RemotePhantomTable.h"
#include "online/sync/StateCodec.h"
#include "online/sync/SyncPhantom.h"
#include "vehicle/VehicleCfg.h"

namespace {

void CodecFuzzCheck(bool condition) {
  if (!condition) std::abort();
}

bool Finite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckState(const PredictedState& state) {
  CodecFuzzCheck(Finite(state.m_Position) && Finite(state.m_Velocity));
  CodecFuzzCheck(StateCodec::IsPlausible(state));
  const KIV::GQuaternion q = state.GetOrientation();
  CodecFuzzCheck(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
  CodecFuzzCheck(std::isfinite(state.GetScalar()));
}

// A record of four states (the first full, the rest deltas) from the input's numbers.
std::vector<std::uint8_t> WellFormed(const std::uint8_t* data, std::size_t size, bool velocity, bool count) {
  NET::BitStream out;
  if (count) out.WriteUIntBits(4, 3);
  PredictedState model;
  for (int i = 0; i < 4; ++i) {
    const float base = size > static_cast<std::size_t>(i) ? static_cast<float>(data[i]) : 0.0f;
    PredictedState state;
    state.m_Position = {base * 70.0f - 9000.0f, base - 100.0f, 20.0f * static_cast<float>(i)};
    state.m_Velocity = {base / 3.0f, 0.0f, -base / 5.0f};
    state.SetOrientation({0.0f, std::sin(base / 100.0f), 0.0f, std::cos(base / 100.0f)});
    state.m_Frame = 1000u + 10u * static_cast<std::uint32_t>(i);
    state.SetScalar(3000.0f - base);
    if (i == 0) {
      StateCodec::WriteFull(out, state, velocity);
      model = StateCodec::QuantiseFull(state, velocity);
    } else {
      StateCodec::WriteDelta(out, state, model, velocity);
      model = StateCodec::QuantiseDelta(state, model, velocity, 10);
    }
  }
  std::vector<std::uint8_t> bytes(out.GetData(), out.GetData() + out.GetByteLength());
  for (std::size_t i = 4; i + 1 < size; i += 2) {
    if (bytes.empty()) break;
    bytes[data[i] % bytes.size()] ^= data[i + 1];
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::uint8_t mode = data[0];
  const bool delta = (mode & 1) != 0;
  const bool velocity = (mode & 2) != 0;
  const bool phantom = (mode & 4) != 0;
  std::vector<std::uint8_t> bytes =
      (mode & 8) != 0 ? WellFormed(data + 1, size - 1, velocity && !phantom, phantom) : std::vector<std::uint8_t>(data + 1, data + size);

  NET::BitStream in;
  in.SetBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));

  if (!phantom) {
    PredictedState first;
    if (!StateCodec::ReadFull(in, first, velocity)) {
      CodecFuzzCheck(!first.IsSet());
      return 0;
    }
    CheckState(first);
    PredictedState previous = first;
    while (delta && in.GetRemainingBits() > 0) {
      PredictedState next;
      if (!StateCodec::ReadDelta(in, previous, 10, next, velocity)) {
        CodecFuzzCheck(!next.IsSet());
        break;
      }
      CheckState(next);
      CodecFuzzCheck(next.m_Frame == ((previous.m_Frame + 10) & PredictedState::kFrameMask));
      previous = next;
    }
    return 0;
  }

  auto* config = MemNew<CVehicleCfg>();
  auto* results = MemNew<CAbsVehicleResults>();
  results->fRealDistanceFromEnd = 5000.0f;
  {
    ONLINE::RemotePhantomTable table;
    table.Setup(2, nullptr);
    table.AddRider(1, 0x77, 0, config, results, 5000.0f);
    table.PlaceOnGrid(5000.0f);
    table.EnablePhantom(1, true);
    SyncPhantom reader(SynchronizableKey{0x77, 0}, 0x77, nullptr, nullptr, &table, 1);
    reader.Read(in, 995);
    const ONLINE::RemotePhantomTable::Slot* slot = table.GetSlot(1);
    CodecFuzzCheck(slot->m_Buffer.size() <= static_cast<std::size_t>(ONLINE::RemotePhantomTable::kBufferSize));
    for (std::size_t i = 1; i < slot->m_Buffer.size(); ++i) CodecFuzzCheck(slot->m_Buffer[i - 1].Frame < slot->m_Buffer[i].Frame);
    for (KIV::uint32 f = 990; f < 1060; f += 3) {
      table.UpdateAll(f, 1.0f / 20.0f);
      KIV::GVector3 at;
      CodecFuzzCheck(table.GetPosition(1, at) && Finite(at));
      CodecFuzzCheck(std::isfinite(results->fRealDistanceFromEnd));
    }
  }
  MemDelete(results);
  MemDelete(config);
  return 0;
}

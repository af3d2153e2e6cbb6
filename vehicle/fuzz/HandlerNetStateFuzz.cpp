// Fuzz target: any bytes as the full or compact network state (first byte: which handler and form)
// of a Brask handlebar or a Tarvex bike input handler. A read takes a whole state or none: when the
// stream runs out, the handler writes exactly what it wrote before the read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/BitStream.h"
#include "physics/vehicle/Vehicle.h"
#include "vehicle/input/BraskHandlebarInputHandler.h"
#include "vehicle/input/TarvexBikeInputHandler.h"

namespace {

std::vector<KIV::uint8> StateOf(Physics::InputHandler& handler, bool full) {
  NET::BitStream out;
  if (full) {
    handler.WriteNetState(out);
  } else {
    handler.WriteCompactNetState(out);
  }
  return std::vector<KIV::uint8>(out.GetData(), out.GetData() + out.GetByteLength());
}

template <class Handler>
void ReadInto(const uint8_t* data, size_t size, bool full) {
  static Physics::Vehicle* vehicle = new Physics::Vehicle(CObjectId("HANDLER_FUZZ_BIKE"));  // lives for the run
  typename Handler::Properties record;
  Handler handler;
  handler.Attach(vehicle, &record);
  handler.Reset();
  const std::vector<KIV::uint8> before = StateOf(handler, full);
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
  if (full) {
    handler.ReadNetState(stream);
  } else {
    handler.ReadCompactNetState(stream);
  }
  if (stream.HasFailed() && StateOf(handler, full) != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const bool full = (data[0] & 1) != 0;
  if ((data[0] & 2) != 0) {
    ReadInto<Physics::TarvexBikeInputHandler>(data + 1, size - 1, full);
  } else {
    ReadInto<Physics::BraskHandlebarInputHandler>(data + 1, size - 1, full);
  }
  return 0;
}

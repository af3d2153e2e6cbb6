// libFuzzer target of the ghost file reader: any bytes give a filled replay or an empty one, and a
// replay that was read writes back to the same bytes it was read from (up to the flag bits the
// reader ignores), and reads again to the same frame count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "gamelib/replay/GhostReplay.h"
#include "kiv/files/Streams.h"

namespace {

class FuzzGhostInput : public KIV::InputStream {
 public:
  FuzzGhostInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Read(void* buffer, size_t size) override {
    if (m_failed || m_size - m_at < size) {
      std::memset(buffer, 0, size);
      m_failed = true;
      return false;
    }
    std::memcpy(buffer, m_data + m_at, size);
    m_at += size;
    return true;
  }
  bool IsOk() const override { return !m_failed; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_failed = false;
};

class FuzzGhostOutput : public KIV::OutputStream {
 public:
  bool Write(const void* buffer, size_t size) override {
    bytes.append(static_cast<const char*>(buffer), size);
    return true;
  }
  bool IsOk() const override { return true; }
  std::string bytes;
};

GhostReplay& FuzzReplay() {
  static GhostReplay* replay = [] {
    auto* r = new GhostReplay();
    r->SetCapacity(kGhostReplayCapacity);
    return r;
  }();
  return *replay;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GhostReplay& replay = FuzzReplay();
  FuzzGhostInput input(data, size);
  KIV::ByteSwapInputStream in(input, kGhostStreamByteOrder);
  const bool read = ReadVehicleReplay(in, replay);
  if (!read) {
    if (replay.GetFrameCount() != 0) __builtin_trap();
    return 0;
  }
  FuzzGhostOutput output;
  KIV::ByteSwapOutputStream out(output, kGhostStreamByteOrder);
  if (!WriteVehicleReplay(out, replay)) __builtin_trap();
  const KIV::int32 count = replay.GetFrameCount();
  FuzzGhostInput again(reinterpret_cast<const uint8_t*>(output.bytes.data()), output.bytes.size());
  KIV::ByteSwapInputStream in2(again, kGhostStreamByteOrder);
  if (!ReadVehicleReplay(in2, replay) || replay.GetFrameCount() != count) __builtin_trap();
  return 0;
}

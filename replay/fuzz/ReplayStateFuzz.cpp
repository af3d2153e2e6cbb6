// libFuzzer target of the replay's readers of outside bytes: a raw-data state read from a stream, and
// element snapshots (constant and variable frame rate kinds) loaded and then played, sought, cut and
// saved again. The first byte chooses the reader.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "replay/RecordableState.h"
#include "replay/StateBuffer.h"
#include "replay/tests/ReplayTestSupport.h"

namespace {

void FuzzStateRead(const uint8_t* data, size_t size) {
  uint8_t memory[64 + 16];
  std::memset(memory, 0xA5, sizeof(memory));
  Replay::RawDataState state;
  state.SetData(memory, 64);
  replaytest::MemoryInput input(data, size);
  const bool ok = state.Read(input);
  for (size_t i = 64; i < sizeof(memory); ++i) {
    if (memory[i] != 0xA5) __builtin_trap();
  }
  if (state.GetSize() < 4 || state.GetSize() > 64 || (!ok && state.GetSize() != 4)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  ++data;
  --size;
  replaytest::PoseReplay recordable(300, 40);
  recordable.SetInterpolate((choice & 0x10) != 0);
  recordable.m_cumulative = (choice & 0x20) != 0;
  const bool overwrite = (choice & 0x40) != 0;
  if (choice % 3 == 0) {
    FuzzStateRead(data, size);
  } else {
    replaytest::PlayLoadedSnapshotIn(recordable, choice % 3 == 2, (choice & 0x80) != 0, data, size, overwrite, [] {});
  }
  return 0;
}

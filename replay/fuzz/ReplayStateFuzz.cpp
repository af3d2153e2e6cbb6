// libFuzzer target of the replay's readers of outside bytes: a raw-data state read from a stream, and
// element snapshots (constant and variable frame rate kinds) loaded and then played, sought, cut and
// saved again. The first byte chooses the reader.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "replay/ConstantFrameRateElement.h"
#include "replay/RecordableState.h"
#include "replay/RecordingPolicy.h"
#include "replay/StateBuffer.h"
#include "replay/VariableFrameRateElement.h"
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

void Exercise(Replay::ReplayElement& element, const uint8_t* data, size_t size, bool overwrite) {
  element.SetOverwritable(overwrite);
  replaytest::MemoryInput input(data, size);
  element.Load(input);
  const KIV::uint32 first = element.GetFirst();
  const KIV::uint32 last = element.GetLast();
  for (KIV::uint32 frame : {first, first + 1, (first + last) / 2, last, last + 1, 0u, 0xFFFFFFFFu}) {
    element.PlayFrame(frame);
    element.StepBack(frame);
    element.PlayAt(frame, 0.5f);
    element.StepBackAt(frame, 0.5f);
    element.Seek(frame);
  }
  replaytest::MemoryOutput out;
  element.Save(out);
  element.SetRecordFrame((first + last) / 2);
  element.Record(last + 1);
}

class FuzzAlwaysPolicy : public Replay::RecordingPolicy {
 public:
  void Update(const FrameRecord&) override {}
  bool ShouldRecord() override { return true; }
  void Reset() override {}
};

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
  switch (choice % 3) {
    case 0:
      FuzzStateRead(data, size);
      break;
    case 1: {
      Replay::ConstantFrameRateElement* element = Replay::ConstantFrameRateElement::Create(&recordable, 6, true, 3);
      if (element != nullptr) Exercise(*element, data, size, overwrite);
      MemDeleteTagged(element, 0, "", 0, "");
      break;
    }
    default: {
      FuzzAlwaysPolicy policy;
      Replay::VariableFrameRateElement element(&recordable, 6, true, &policy, (choice & 0x80) ? &policy : nullptr);
      Exercise(element, data, size, overwrite);
      break;
    }
  }
  return 0;
}

// libFuzzer target of the replay stream file: random contents of the stream file read back into a
// controller's three kinds of streamed elements through SeekReadFrame and ReadFrame, with random
// window tables (taken from the first bytes) as a recording would have left them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "genericlib/fuzz/FuzzSupport.h"
#include "replay/ConstantFrameRateElement.h"
#include "replay/ReplayStreamFile.h"
#include "replay/RecordingPolicy.h"
#include "replay/RunLengthReplayElement.h"
#include "replay/VariableFrameRateElement.h"
#include "replay/tests/ReplayTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  static const bool started = [] {
    fuzzsupport::StartFileLayer();
    return true;
  }();
  (void)started;
  if (size < 2) return 0;

  replaytest::PoseReplay recordable(600, 40);
  replaytest::AlwaysPolicy policy;
  Replay::ConstantFrameRateElement* constant = Replay::ConstantFrameRateElement::Create(&recordable, 6, true, 2);
  Replay::VariableFrameRateElement variable(&recordable, 6, true, &policy, nullptr);
  Replay::RunLengthReplayElement runs(&recordable, 6, true, nullptr);
  KIV::CGrowableArray<Replay::ReplayElement*> elements;
  elements.PushBack(constant);
  elements.PushBack(&variable);
  elements.PushBack(&runs);
  for (Replay::ReplayElement* element : elements) {
    element->SetIndex(static_cast<KIV::uint32>(elements.Find(element)));
    element->SetOverwritable(true);
  }

  Replay::ReplayStreamFile file("stream.bin", 0, 4, 30, 90);
  // A recording (the first byte changes what it shows) fills the window tables; then the file's bytes
  // are replaced by the input.
  file.OpenForWriting();
  for (KIV::uint32 frame = 1; frame <= 120; ++frame) {
    recordable.ShowFrame(frame / (1 + data[1] % 9));
    for (Replay::ReplayElement* element : elements) {
      if (element->Record(frame)) file.WriteElementFrame(frame, *element);
    }
    file.AdvanceFrame(frame);
  }
  file.WriteEndMark();
  file.CloseWriter();
  for (Replay::ReplayElement* element : elements) element->Clear();
  fuzzsupport::WriteHostFile("stream.bin", std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  file.OpenForReading();
  file.SeekReadFrame(1 + data[0] % 120, elements);
  for (KIV::uint32 frame = 1; frame <= 130; frame += 7) file.ReadFrame(frame, elements);
  for (Replay::ReplayElement* element : elements) {
    element->Seek(element->GetFirst());
    element->PlayFrame(element->GetLast());
  }
  file.CloseReader();
  MemDelete(constant);
  elements.Free();
  return 0;
}

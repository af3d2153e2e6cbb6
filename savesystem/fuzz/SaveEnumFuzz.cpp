// libFuzzer target of the enumeration of stored instances and of the save state's operation words:
//   first byte 0: the rest is the container of the multi-instance instance "PhotoA";
//   first byte 1: the rest is split into "Main" and the slot file "1" of the multi-slot "Champ";
//   first byte 2: the rest is the text of a "SaveOperation" property.
// The instances are listed with and without reading them, after the save folder was scanned. Every
// refusal must be a state or a result; nothing may crash, hang or read outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/text/CsvList.h"
#include "savesystem/core/Enumeration.h"
#include "savesystem/fuzz/SaveFuzzFixture.h"
#include "savesystem/menu/SaveSystemState.h"
#include "savesystem/targets/Targets.h"

namespace {

using namespace SaveSystem;

// Keeps nothing: every entry is checked and deleted.
class CheckingOutput : public IEnumerationOutput {
 public:
  void Push(SaveListEntry* entry) override {
    if (entry->m_iState < SaveListEntry::kValid || entry->m_iState > SaveListEntry::kNotPresent) std::abort();
    if (auto* instance = dynamic_cast<EnumeratedInstance*>(entry)) {
      const KIV::uint8* data = instance->GetElementData(CObjectId("Head"));
      const KIV::uint64 size = instance->GetElementSize(CObjectId("Head"));
      KIV::uint64 sum = 0;
      for (KIV::uint64 i = 0; data != nullptr && i < size; ++i) sum += data[i];
      if ((data == nullptr) != (size == 0) || sum > size * 255) std::abort();
    }
    MemDelete(entry);
  }
  void Progress() override {}
  bool IsCancelRequested() override { return false; }
};

EResult Enumerate(savefuzz::Fixture& fixture, const char* package, int typeMask) {
  DeviceOperation op;
  op.m_pPackage = fixture.Package(package);
  for (int i = 0; i < op.m_pPackage->m_SaveFiles.Count(); ++i) {
    DeviceOperation::ElementSlot element;
    element.m_pFile = op.m_pPackage->m_SaveFiles[i];
    element.m_pTarget = MemNew<MemBufferElementTarget>();
    op.m_Elements.PushBack(element);
  }
  CheckingOutput output;
  return fixture.device.Enumerate(op, typeMask, output, nullptr, -1, -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static savefuzz::Fixture* fixture = new savefuzz::Fixture();
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  ++data;
  --size;
  if (mode == 2) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SaveSystemState state(nullptr, "Fuzz", nullptr);
    state.SetSaveOperation(CsvStringList<64>(text.c_str()));
    if (state.GetOperations().Count() > 1) std::abort();
    return 0;
  }
  const char* package = mode == 0 ? "Photo" : "Champ";
  if (mode == 0) {
    savefuzz::Fixture::Put(fixture->root + "/Saves/PhotoA", data, size);
  } else {
    size_t split = 0;
    if (size >= 2) {
      split = (static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8)) % (size - 1);
      data += 2;
      size -= 2;
    }
    if (split > size) split = size;
    savefuzz::Fixture::Put(fixture->root + "/Saves/Champ/Main", data, split);
    savefuzz::Fixture::Put(fixture->root + "/Saves/Champ/1", data + split, size - split);
  }
  fixture->device.FillInstanceMap();
  for (int mask : {0, 1, 3}) {
    if (Enumerate(*fixture, package, mask) != SUCCESS) std::abort();
  }
  return 0;
}

// libFuzzer target of the PC save device: any bytes, written as a stored instance, are loaded back
// through the device: as the container of a single-slot package (first byte even) or as "Main" and a
// slot file of a multi-slot package (first byte odd, the next two bytes say where the two files part).
// The save folder is then scanned. Every refusal must be a result; nothing may crash, hang or read
// outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "genericlib/MemoryHelpers.h"
#include "savesystem/fuzz/SaveFuzzFixture.h"
#include "savesystem/targets/Targets.h"

namespace {

using namespace SaveSystem;

struct Loader {
  EResult Load(const char* package, int slot) {
    DeviceOperation op;
    op.m_pPackage = fixture.Package(package);
    op.m_iSlot = slot;
    for (int i = 0; i < op.m_pPackage->m_SaveFiles.Count(); ++i) {
      DeviceOperation::ElementSlot element;
      element.m_pFile = op.m_pPackage->m_SaveFiles[i];
      auto* target = MemNew<MemBufferElementTarget>();
      target->Bind(buffers[i], sizeof(buffers[i]), nullptr);
      target->Prepare();
      element.m_pTarget = target;
      op.m_Elements.PushBack(element);
    }
    return fixture.device.Load(op, 2);
  }

  savefuzz::Fixture fixture;
  KIV::uint8 buffers[3][4096] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Loader* loader = new Loader();
  if (size == 0) return 0;
  const bool slotted = (data[0] & 1) != 0;
  ++data;
  --size;
  EResult result = SUCCESS;
  const std::string& root = loader->fixture.root;
  if (!slotted) {
    savefuzz::Fixture::Put(root + "/Saves/Profile", data, size);
    result = loader->Load("Profile", -1);
  } else {
    size_t split = 0;
    if (size >= 2) {
      split = (static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8)) % (size - 1);
      data += 2;
      size -= 2;
    }
    if (split > size) split = size;
    savefuzz::Fixture::Put(root + "/Saves/Champ/Main", data, split);
    savefuzz::Fixture::Put(root + "/Saves/Champ/0", data + split, size - split);
    result = loader->Load("Champ", 0);
  }
  loader->fixture.device.FillInstanceMap();
  KIV::int32 count = 0;
  loader->fixture.device.Count(CObjectId("Champ"), count);
  if (result == NONE || result == PENDING) std::abort();  // a load always ends with a result
  return 0;
}

// libFuzzer target of the PC save device: any bytes, written as a stored instance, are loaded back
// through the device: as the container of a single-slot package (first byte even) or as "Main" and a
// slot file of a multi-slot package (first byte odd, the next two bytes say where the two files part).
// The save folder is then scanned. Every refusal must be a result; nothing may crash, hang or read
// outside the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "os/SaveFiles.h"
#include "savesystem/device/SaveDevice.h"
#include "savesystem/targets/Targets.h"

namespace {

using namespace SaveSystem;

SaveFileDescriptor* NewFile(const char* name, bool notSlottable, bool fixedSize, bool maximumSize, int sizeKB) {
  auto* file = MemNew<SaveFileDescriptor>();
  file->m_Id = CObjectId(name);
  std::snprintf(file->m_szFileName, sizeof(file->m_szFileName), "%s", name);
  file->m_bIsNotSlottable = notSlottable;
  file->m_bHasFixedSize = fixedSize;
  file->m_bHasMaximumSize = maximumSize;
  file->m_iSizeKB = sizeKB;
  file->m_uiType = SaveFileDescriptor::kTypeBody;
  file->m_iContains = SaveFileDescriptor::kContainsMemory;
  return file;
}

struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/zeph_save_fuzz_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    root = made != nullptr ? made : "/tmp";
    device.SetRoot(root.c_str());
    os::CreateSaveFolder(root + "/Saves/Champ");

    auto* profile = MemNew<PackageDescriptor>();
    profile->m_PackageId = CObjectId("Profile");
    std::snprintf(profile->m_szName, sizeof(profile->m_szName), "Profile");
    profile->m_SaveFiles.PushBack(NewFile("Header", false, true, false, 1));
    profile->m_SaveFiles.PushBack(NewFile("Body", false, false, true, 2));
    packages.Insert(profile->m_PackageId, profile);

    auto* champ = MemNew<PackageDescriptor>();
    champ->m_PackageId = CObjectId("Champ");
    std::snprintf(champ->m_szName, sizeof(champ->m_szName), "Champ");
    champ->m_bIsMultiSlot = true;
    champ->m_iNumSlots = 4;
    champ->m_SaveFiles.PushBack(NewFile("Head", true, false, false, 0));
    champ->m_SaveFiles.PushBack(NewFile("A", false, false, false, 0));
    champ->m_SaveFiles.PushBack(NewFile("B", false, true, false, 0));
    packages.Insert(champ->m_PackageId, champ);
    device.SetPackages(&packages);
  }

  EResult Load(const char* package, int slot) {
    DeviceOperation op;
    op.m_pPackage = packages.Find(CObjectId(package)) != nullptr ? *packages.Find(CObjectId(package)) : nullptr;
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
    return device.Load(op, 2);
  }

  static void Put(const std::string& path, const uint8_t* data, size_t size) {
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
      if (size != 0) std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
  }

  std::string root;
  PackageMap packages;
  PC_SaveDevice device;
  KIV::uint8 buffers[3][4096] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* fixture = new Fixture();
  if (size == 0) return 0;
  const bool slotted = (data[0] & 1) != 0;
  ++data;
  --size;
  EResult result = SUCCESS;
  if (!slotted) {
    Fixture::Put(fixture->root + "/Saves/Profile", data, size);
    result = fixture->Load("Profile", -1);
  } else {
    size_t split = 0;
    if (size >= 2) {
      split = (static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8)) % (size - 1);
      data += 2;
      size -= 2;
    }
    if (split > size) split = size;
    Fixture::Put(fixture->root + "/Saves/Champ/Main", data, split);
    Fixture::Put(fixture->root + "/Saves/Champ/0", data + split, size - split);
    result = fixture->Load("Champ", 0);
  }
  fixture->device.FillInstanceMap();
  KIV::int32 count = 0;
  fixture->device.Count(CObjectId("Champ"), count);
  if (result == NONE || result == PENDING) std::abort();  // a load always ends with a result
  return 0;
}

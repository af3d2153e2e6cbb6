// libFuzzer target of the downloadable-content packages: any bytes (after a first byte that chooses
// the case) written as a package's identity file and read into a package record, or written as its
// resource list and read, or split in two (at the first zero byte) into the identity file and the
// resource list of a folder under "DLC" that is then scanned, mounted and unmounted with a loader
// that takes everything. Nothing may crash, hang, leak or read out of bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "savesystem/dlc/DLCLoader.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/files/FileSystem.h"
#include "savesystem/dlc/ContentHelper.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

struct DlcFuzzFolder {
  DlcFuzzFolder() {
    KIV::IFileSystem::MountDefaultFileSystem();
    CMixerFileSystem::Create();
    SetDefaultFileDevice(kFileDeviceFolders);
    // Made in the process's temporary folder, the working folder while an input runs.
    root = fuzzsupport::ProcessTempFolder();
    if (root.empty()) return;
    ::mkdir("DLC", 0700);
    ::mkdir("DLC/Pack", 0700);
    ::mkdir("DLC/Pack/Content", 0700);
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
  }
  std::string root;
};

void DlcFuzzPut(const char* path, const uint8_t* data, size_t size) {
  if (std::FILE* file = std::fopen(path, "wb")) {
    if (size != 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

class DlcFuzzLoader : public IDLCLoader {
 public:
  bool Load(const CObjectId&, const char*, const char* path) override { return path != nullptr && path[0] != 'X'; }
  void Unload(const CObjectId&, const char*, const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp("zeph_dlc_fuzz");
  if (!inTemp.ok()) return 0;
  static DlcFuzzFolder folder;
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  ++data;
  --size;
  ContentHelper::PackageInfo package;
  if (mode == 0) {
    DlcFuzzPut("DLC/Pack/DLC_ID.QDL", data, size);
    package.ReadIdFile("DLC/Pack/DLC_ID.QDL");
  } else if (mode == 1) {
    DlcFuzzPut("DLC/Pack/Content/DLC_CONFIG.XML", data, size);
    package.ReadResources("DLC/Pack/Content/DLC_CONFIG.XML");
  } else {
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t idSize = split != nullptr ? static_cast<size_t>(split - data) : size;
    DlcFuzzPut("DLC/Pack/DLC_ID.QDL", data, idSize);
    const size_t rest = split != nullptr ? size - idSize - 1 : 0;
    DlcFuzzPut("DLC/Pack/Content/DLC_CONFIG.XML", split != nullptr ? split + 1 : data, rest);
    // The archive list names the package's own archive under whichever key the identity file gives.
    DlcFuzzPut("DLC/Pack/MIXFILES.LST", reinterpret_cast<const uint8_t*>("FUZZ:\\Content.mix\r\n"), 19);
    DlcFuzzPut("DLC/Pack/Content.mix", reinterpret_cast<const uint8_t*>("0123456789"), 10);
    DlcFuzzLoader loader;
    PCContentHelper helper;
    helper.Init(&loader);
    helper.MountAll(nullptr);
    helper.UnmountAll();
    ClearValidLibs();
  }
  return 0;
}

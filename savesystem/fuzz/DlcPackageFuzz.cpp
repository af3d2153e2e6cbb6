// libFuzzer target of the downloadable-content package readers: any bytes (after a first byte that
// chooses the reader) written as a package's identity file and read into a package record, or
// written as its resource list and read. Nothing may crash, hang or read out of bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kiv/files/FileSystem.h"
#include "savesystem/dlc/ContentHelper.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

struct Folder {
  Folder() {
    KIV::IFileSystem::MountDefaultFileSystem();
    char pattern[] = "/tmp/zeph_dlc_fuzz_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    root = made != nullptr ? made : "/tmp";
  }
  std::string root;
};

void Put(const std::string& path, const uint8_t* data, size_t size) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size != 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  if (size == 0) return 0;
  const bool resources = (data[0] & 1) != 0;
  ContentHelper::PackageInfo package;
  if (resources) {
    const std::string path = folder.root + "/DLC_CONFIG.XML";
    Put(path, data + 1, size - 1);
    CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
    manager->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    package.ReadResources(path.c_str());
  } else {
    const std::string path = folder.root + "/DLC_ID.QDL";
    Put(path, data + 1, size - 1);
    package.ReadIdFile(path.c_str());
  }
  return 0;
}

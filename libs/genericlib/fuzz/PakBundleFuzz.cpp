// Fuzz target: any bytes as a ".pak" bundle loaded by the RAM drive.
//
// The first byte picks the name (a bundle name holds ".pak" and "Pak"; a plain one is loaded as one
// file); the rest is the file in a temporary game folder. The drive loads it, the files a good bundle
// holds are looked up and read to their ends, a second load only adds references, and the drive's
// files are released again by tree, by key and all at once.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"

namespace {

volatile unsigned g_pakFuzzSink = 0;

void PakFuzzTouch(CZL_RamDrive* drive, const char* name) {
  const unsigned char* bytes = nullptr;
  int length = 0;
  if (!drive->Find(name, &bytes, &length) || bytes == nullptr) return;
  unsigned sum = 0;
  for (int i = 0; i < length; ++i) sum += bytes[i];
  g_pakFuzzSink = g_pakFuzzSink + sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp;
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size == 0 || size > (1u << 20)) return 0;
  static const char* const kNames[] = {"Data/FuzzPak.pak", "Data/plain.pak", "Data/UiPak.pak"};
  const char* name = kNames[data[0] % 3];
  fuzzsupport::WriteHostFile(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  CZL_RamDrive* drive = CZL_RamDrive::GetInstance();
  if (drive->Load(name, 2)) {
    PakFuzzTouch(drive, name);
    for (const char* held : {"a", "a.txt", "ui/a.txt", "ui\\b.txt", "cache:\\a", ""}) PakFuzzTouch(drive, held);
    drive->GetFileCount();
    if ((data[0] & 4) != 0 && drive->Load(name, 3)) drive->ReleaseTree(name);
    if ((data[0] & 8) != 0) drive->ReleaseByKey(2);
    drive->ReleaseTree(name);
  }
  drive->ReleaseAll();
  std::error_code ec;
  std::filesystem::remove(name, ec);
  return 0;
}

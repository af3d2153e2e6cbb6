// Fuzz target: any bytes as the archive list "mixfiles.lst" and as the patch folder's list.
//
// The input is cut into the main list and the patch list (an empty patch list: no list in the patch
// folder). Both lie in a temporary game folder next to a small main archive and a patch archive; the
// file layer is started as the game starts it, a few names are looked up and read through the
// archives the lists named, and the layer is put back.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/MixWriter.h"

namespace {

void MixListFuzzArchive(const char* path, const std::string& text) {
  MixArchiveWriter writer;
  std::string error;
  writer.Add("Data\\x.txt", std::vector<uint8_t>(text.begin(), text.end()), MixArchiveWriter::Storage::kCompressed,
             error);
  writer.Add("Data\\s.bin", std::vector<uint8_t>(64, 7), MixArchiveWriter::Storage::kStored, error);
  writer.Write(path, true, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzzsupport::TempFolderScope inTemp;
  fuzzsupport::StartFileLayer();
  std::error_code ec;
  std::filesystem::create_directories("PATCH", ec);
  MixListFuzzArchive("Data.mix", "from the main archive");
  MixListFuzzArchive("PATCH/Data.mix", "patched");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1u << 16)) return 0;
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 2);
  fuzzsupport::WriteHostFile("mixfiles.lst", parts[0]);
  fuzzsupport::WriteHostFile("PATCH/mixfiles.lst", parts[1], true);
  if (MountGameArchives(nullptr)) {
    for (const char* name : {"Data\\x.txt", "data/S.BIN", "Data\\missing.txt", "x.txt"}) {
      CEnFile* file = CEnFile::New();
      if (file == nullptr) continue;
      if (file->Open(name, "rb")) {
        char buffer[256];
        while (file->Read(buffer, 1, sizeof buffer) > 0) {
        }
      }
      file->Release();
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}

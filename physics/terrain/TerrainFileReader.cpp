/*
 * Loads a whole terrain file into a byte vector, leaving the vector empty whenever the file cannot
 * be opened or read in full.
 */
#include "physics/terrain/TerrainFileReader.h"

#include "genericlib/files/EnFile.h"

namespace CollisionLib {

bool ReadTerrainFile(const char* fileName, std::vector<KIV::uint8>& out) {
  out.clear();
  if (fileName == nullptr || fileName[0] == '\0') return false;
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return false;
  bool read = false;
  if (file->Open(fileName, "rb")) {
    const int size = file->GetSize();
    if (size >= 0) {
      out.resize(size_t(size));
      // An empty file counts as read, without calling Read.
      read = size == 0 || file->Read(out.data(), 1, size) == size;
    }
  }
  file->Release();
  if (!read) out.clear();
  return read;
}

}  // namespace CollisionLib

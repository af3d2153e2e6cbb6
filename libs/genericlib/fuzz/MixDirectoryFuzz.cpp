// Fuzz target: any bytes as a .mix archive.
//
// The bytes go through the directory reader from memory, then through the archive reader proper
// (header, directory, index, cache, entry streams with inflate) from an in-memory file, and every
// entry the directory names is read back in part.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixFormat.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/files/FileSystem.h"

namespace {

class MemorySource : public MixFormat::IByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool SeekTo(uint32_t position) override {
    // A position past the end is clamped to the size, so the subtraction in ReadBytes cannot wrap
    // around. The seek still reports success, and a read there returns 0.
    m_position = position < m_size ? position : m_size;
    return true;
  }
  int ReadBytes(void* buffer, int n) override {
    // A negative count reads nothing, and a read near the end comes back short: with 10 bytes,
    // position 8 and a request for 4, it copies 2.
    const size_t k = n < 0 ? 0 : std::min(static_cast<size_t>(n), m_size - m_position);
    std::memcpy(buffer, m_data + m_position, k);
    m_position += k;
    return static_cast<int>(k);
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

void IgnoreIOError(const char*) {}

int g_memoryFile = -1;
std::string g_memoryPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  KIV::IFileSystem::MountDefaultFileSystem();
  SetIOErrorCallback(IgnoreIOError);
  g_memoryFile = ::memfd_create("mix_fuzz", 0);
  // The archive reader opens by path, so the in-memory file is reached through its descriptor's
  // entry in /proc.
  g_memoryPath = "/proc/self/fd/" + std::to_string(g_memoryFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::vector<std::string> names;
  MemorySource source(data, size);
  MixFormat::Header header;
  std::string error;
  MixFormat::ReadDirectory(source, static_cast<uint32_t>(size), header, error, [&](const MixFormat::DirectoryRecord& r) {
    if (names.size() < 16) names.push_back(r.name);
    return true;
  });

  // The same memory file serves each input. Without the cut to zero, a shorter input would keep
  // the tail of a longer one before it.
  if (g_memoryFile < 0 || ::ftruncate(g_memoryFile, 0) != 0) return 0;
  if (size > 0 && ::pwrite(g_memoryFile, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  // The low bit of the size sets the second argument, so inputs of odd and even length cover both
  // values.
  CMixerRTLib* archive = CMixerRTLib::Open(g_memoryPath.c_str(), (size & 1) != 0);
  if (archive != nullptr) {
    for (const std::string& name : names) {
      const MixEntryRecord* entry = archive->Find(name.c_str());
      if (entry == nullptr || entry->external != 0) continue;
      CMixerWrapper* stream = CMixerWrapper::Create(archive, entry, name.c_str());
      if (stream == nullptr) continue;
      uint8_t buffer[4096];
      // A small compressed entry can inflate to far more than the input, so reading stops after
      // about 64 KB, which is 16 full buffers.
      int budget = 64 * 1024;
      while (budget > 0) {
        const int got = stream->Read(buffer, sizeof buffer);
        if (got <= 0) break;
        budget -= got;
      }
      stream->Seek(static_cast<int>(entry->size / 2));
      stream->Read(buffer, sizeof buffer);
      stream->Release();
    }
    archive->ReleaseUse();
  }
  CloseAllArchives();
  return 0;
}

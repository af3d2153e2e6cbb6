/*
 * Keeps the current file system and routes the plain file calls. fopen goes to whichever file
 * system is current, while the calls on a handle go to the one stored in it, so handles keep
 * working after the current one changes. A null handle, or one without a file system, gets a fixed
 * failure value instead of a call.
 */
#include "kiv/files/FileSystem.h"

#include <atomic>
#include <mutex>
#include <new>

#include "kiv/files/PCFileSystem.h"

namespace KIV {

namespace {
std::atomic<IFileSystem*> g_currentFileSystem{nullptr};
std::mutex g_defaultFileSystemLock;
}  // namespace

IFileSystem::~IFileSystem() {
  IFileSystem* self = this;
  // Clears the current pointer only if it still names this object, in one atomic step, so a file
  // system mounted since is not displaced. The exchange needs a local variable because it
  // overwrites it on a mismatch.
  g_currentFileSystem.compare_exchange_strong(self, nullptr);
}

bool IFileSystem::ListFolder(const char*, bool, std::vector<std::string>*, std::vector<std::string>*) { return false; }

IFileSystem* IFileSystem::GetCurrent() { return g_currentFileSystem.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in GetCurrent: a thread that sees the pointer also
// sees the object as it was set up before.
void IFileSystem::SetCurrent(IFileSystem* fileSystem) { g_currentFileSystem.store(fileSystem, std::memory_order_release); }

bool IFileSystem::MountDefaultFileSystem() {
  std::lock_guard<std::mutex> lock(g_defaultFileSystemLock);
  if (g_pPCFileSystem == nullptr) {
    // Lives until the process ends: handles opened through it may be closed during shutdown.
    g_pPCFileSystem = new (std::nothrow) CPCFileSystem;
    if (g_pPCFileSystem == nullptr) return false;
  }
  // A file system that is already current stays so; the plain-folder one is then created but not
  // mounted, and the result is still true.
  if (GetCurrent() == nullptr) return g_pPCFileSystem->Mount();
  return true;
}

GFile* fopen(const char* name, int mode) {
  IFileSystem* fs = IFileSystem::GetCurrent();
  return fs != nullptr && name != nullptr ? fs->Open(name, mode) : nullptr;
}

int fclose(GFile* file) { return file != nullptr && file->fileSystem != nullptr ? file->fileSystem->Close(file) : -1; }

size_t fread(void* buffer, size_t size, size_t count, GFile* file) {
  return file != nullptr && file->fileSystem != nullptr ? file->fileSystem->Read(buffer, size, count, file) : 0;
}

size_t fwrite(const void* buffer, size_t size, size_t count, GFile* file) {
  return file != nullptr && file->fileSystem != nullptr ? file->fileSystem->Write(buffer, size, count, file) : 0;
}

int fseek(GFile* file, int64 offset, int origin) {
  return file != nullptr && file->fileSystem != nullptr ? file->fileSystem->Seek(file, offset, origin) : -1;
}

int64 ftell(GFile* file) {
  int64 pos = -1;
  return fgetpos(file, &pos) == 0 ? pos : -1;
}

int fgetpos(GFile* file, int64* out) {
  return file != nullptr && file->fileSystem != nullptr ? file->fileSystem->GetPos(file, out) : -1;
}

int64 fsize(GFile* file) {
  return file != nullptr && file->fileSystem != nullptr ? file->fileSystem->GetSize(file) : -1;
}

bool ftrunc(GFile* file) { return file != nullptr && file->fileSystem != nullptr && file->fileSystem->Truncate(file); }

// Answers true without a usable handle, so a loop that reads until the end stops.
bool _feof(GFile* file) { return file == nullptr || file->fileSystem == nullptr || file->fileSystem->IsEOF(file); }

int fflush(GFile* file) { return file != nullptr && file->fileSystem != nullptr ? file->fileSystem->Flush(file) : -1; }

char* fgets(char* buffer, int n, GFile* file) {
  return file != nullptr && file->fileSystem != nullptr ? file->fileSystem->Gets(buffer, n, file) : nullptr;
}

int fputs(const char* text, GFile* file) {
  return file != nullptr && file->fileSystem != nullptr ? file->fileSystem->Puts(text, file) : -1;
}

}  // namespace KIV

/*
 * Holds the state that file lookups share: process-wide settings, a record for each thread, the
 * error callbacks and the list of archives that may be opened. CEnFile::Open takes its device,
 * patch root and language folder from here and checks archive names against the list, while the
 * list itself is read through a CEnFile. The archive lock guards changes to the settings and the
 * reader pool lock guards the list. Where both are held, the archive lock is taken first, and both
 * are taken again by a thread that already holds them.
 */
#include "genericlib/files/FileLayer.h"
#include "genericlib/BaseLogContexts.h"

#include <cstdio>

#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "genericlib/CriticalSectionLock.h"
#include "genericlib/PathHelpers.h"
#include "genericlib/StaticInit.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileStreams.h"
#include "genericlib/files/FileVariants.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/core/LogContext.h"

bool MainDataArchiveModified = false;

namespace {

const KIV::LogContext& FileLayerLog() {
  static const KIV::LogContext log("/LIBS/FILES");
  return log;
}

struct FileLayerThreadRecord {
  bool hookEnabled = false;
  unsigned bytesRead = 0;
  ReadProgressHook hook = nullptr;
  int defaultDevice = 0;
  std::thread::id threadId;
  FileThreadCallback fileCallback = nullptr;
};

// Needs no lock, since each thread gets its own record on first use. A device or hook set on one
// thread is therefore unseen by the others.
FileLayerThreadRecord& FileLayerThisThread() {
  thread_local FileLayerThreadRecord record;
  return record;
}

struct FileLayerSettings {
  int defaultDevice = kFileDeviceFolders;
  char localisationFolder[kFileSettingLength + 1] = {};
  char patchRoot[kFileSettingLength + 1] = {};
  IOErrorCallback ioError = nullptr;
  ArchiveVerifyFailedCallback verifyFailed = nullptr;
};

FileLayerSettings& FileLayerGlobals() {
  static FileLayerSettings settings;
  return settings;
}

// Longer text is cut to kFileSettingLength characters; the slots have one more byte for the
// terminator. Null clears the setting. memmove allows for text that points into the slot itself,
// as when a getter's result is passed back to its setter.
void FileLayerStoreSetting(char* slot, const char* text) {
  if (text == nullptr) text = "";
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(kFileSettingLength)) n = kFileSettingLength;
  std::memmove(slot, text, n);
  slot[n] = '\0';
}

struct ValidLib {
  std::string path;
  bool resident;
};

std::vector<ValidLib>& FileLayerValidLibs() {
  static std::vector<ValidLib> libs;
  return libs;
}

// Folds only the letters a to z; other bytes must match exactly. A slash and a backslash count as
// different, so callers with mixed separators pass the name through FileLayerListName first.
bool FileLayerEqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The list spelling of a path: Data/Tracks.mix becomes DATA\TRACKS.MIX. Names stored this way can
// be checked for duplicates by exact comparison.
std::string FileLayerListName(const std::string& text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '/') c = '\\';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

}  // namespace

// The file layer's three locks are start-up objects: initialised before the entry point, each
// deleted by its own teardown at exit.
constinit StartupLock g_FileLayerArchiveLock;
constinit StartupLock g_FileLayerArchiveListLock;
constinit StartupLock g_FileLayerReaderPoolLock;
// The fourth lock guards the error callbacks. Start-up leaves its flag clear: the first callback set
// (on the main thread, before any reader thread runs) initialises it.
constinit StartupLock g_FileLayerCallbackLock;

namespace {

void TeardownFileLayerArchiveLock() { g_FileLayerArchiveLock.Teardown(); }
void TeardownFileLayerArchiveListLock() { g_FileLayerArchiveListLock.Teardown(); }
void TeardownFileLayerReaderPoolLock() { g_FileLayerReaderPoolLock.Teardown(); }
void TeardownFileLayerCallbackLock() { g_FileLayerCallbackLock.Teardown(); }

struct FileLayerLocksStartup {
  FileLayerLocksStartup() {
    g_FileLayerArchiveLock.Init();
    StaticInit::AtExit(TeardownFileLayerArchiveLock);
    g_FileLayerArchiveListLock.Init();
    StaticInit::AtExit(TeardownFileLayerArchiveListLock);
    g_FileLayerReaderPoolLock.Init();
    StaticInit::AtExit(TeardownFileLayerReaderPoolLock);
    StaticInit::AtExit(TeardownFileLayerCallbackLock);
  }
};
// constinit gives the locks their starting state before any constructor runs at start-up, so this
// object can initialise them whatever the order of the other files' static objects.
const FileLayerLocksStartup s_fileLayerLocksStartup;

}  // namespace

os::CriticalSection& FileLayerArchiveLock() { return g_FileLayerArchiveLock.Section(); }

os::CriticalSection& FileLayerArchiveListLock() { return g_FileLayerArchiveListLock.Section(); }

os::CriticalSection& FileLayerReaderPoolLock() { return g_FileLayerReaderPoolLock.Section(); }

// --- devices and per-thread state

void SetDefaultFileDevice(int device) {
  CriticalSectionLock lock(&FileLayerArchiveLock());
  FileLayerGlobals().defaultDevice = device;
}

int GetDefaultFileDevice() {
  CriticalSectionLock lock(&FileLayerArchiveLock());
  return FileLayerGlobals().defaultDevice;
}

void SetThreadDefaultDevice(int device) { FileLayerThisThread().defaultDevice = device; }
int GetThreadDefaultDevice() { return FileLayerThisThread().defaultDevice; }

// An explicit device wins, then the thread's, then the global one. With archives set for the
// thread and folders set globally, a default request gives archives, but a request for folders
// still gives folders.
int ResolveFileDevice(int device) {
  if (device != kFileDeviceDefault) return device;
  device = GetThreadDefaultDevice();
  return device != kFileDeviceDefault ? device : GetDefaultFileDevice();
}

void SetThreadReadCallback(ReadProgressHook hook) {
  FileLayerThreadRecord& record = FileLayerThisThread();
  record.hook = hook;
  record.threadId = std::this_thread::get_id();
}

void SetFileThreadCallback(FileThreadCallback callback) {
  FileLayerThreadRecord& record = FileLayerThisThread();
  record.fileCallback = callback;
  record.threadId = callback != nullptr ? std::this_thread::get_id() : std::thread::id();
}

FileThreadCallback GetFileThreadCallback() { return FileLayerThisThread().fileCallback; }

// Switching either way restarts the count, so bytes read earlier don't bring the first call
// forward.
void SetThreadReadCallbackEnabled(bool enabled) {
  FileLayerThreadRecord& record = FileLayerThisThread();
  record.hookEnabled = enabled;
  record.bytesRead = 0;
}

// Reads of 10000 and 7000 bytes make 17000, which passes 16384: the hook runs once and the count
// returns to 0, with the excess dropped. One read of 100000 bytes also gives a single call, and a
// total of exactly 16384 gives none.
void NoteThreadBytesRead(int bytes) {
  if (bytes <= 0) return;
  FileLayerThreadRecord& record = FileLayerThisThread();
  record.bytesRead += static_cast<unsigned>(bytes);
  if (record.bytesRead > 16384) {
    // Cleared before the hook runs, so that reads made inside the hook start a new count instead
    // of triggering it again at once. It is also cleared when no hook is enabled.
    record.bytesRead = 0;
    if (record.hookEnabled && record.hook != nullptr) record.hook();
  }
}

unsigned GetThreadBytesRead() { return FileLayerThisThread().bytesRead; }

// --- callbacks

void SetIOErrorCallback(IOErrorCallback callback) {
  CriticalSectionLock lock(&g_FileLayerCallbackLock.Section());
  FileLayerGlobals().ioError = callback;
}
IOErrorCallback GetIOErrorCallback() {
  CriticalSectionLock lock(&g_FileLayerCallbackLock.Section());
  return FileLayerGlobals().ioError;
}
void SetArchiveVerifyFailedCallback(ArchiveVerifyFailedCallback callback) {
  CriticalSectionLock lock(&g_FileLayerCallbackLock.Section());
  FileLayerGlobals().verifyFailed = callback;
}

void NotifyIOError(const char* text) {
  FileLayerLog().Warning("I/O error: %s", text != nullptr ? text : "");
  // The pointer is fetched under the callback lock but called after its release, so the callback
  // may itself change the callbacks. During CEnFile::Open the archive lock is still held at this
  // point, so a slow callback holds up other threads' opens.
  IOErrorCallback callback = GetIOErrorCallback();
  if (callback != nullptr) callback(text != nullptr ? text : "");
}

bool AskArchiveVerifyFailed(const char* archiveName) {
  ArchiveVerifyFailedCallback callback;
  {
    CriticalSectionLock lock(&g_FileLayerCallbackLock.Section());
    callback = FileLayerGlobals().verifyFailed;
  }
  // Without a callback the answer is false.
  return callback != nullptr && callback(archiveName != nullptr ? archiveName : "");
}

// --- settings

void SetLocalisationFolder(const char* name) {
  CriticalSectionLock lock(&FileLayerArchiveLock());
  FileLayerStoreSetting(FileLayerGlobals().localisationFolder, name);
}

// Points into the live setting, whose text changes with the next SetLocalisationFolder. A caller
// that needs a stable value copies it, as CEnFile::OpenPass does.
const char* GetLocalisationFolder() { return FileLayerGlobals().localisationFolder; }

void SetPatchRoot(const char* path) {
  CriticalSectionLock lock(&FileLayerArchiveLock());
  FileLayerStoreSetting(FileLayerGlobals().patchRoot, path);
}

const char* GetPatchRoot() { return FileLayerGlobals().patchRoot; }

// --- the valid archive list

bool AddValidLib(const char* path, bool resident) {
  if (path == nullptr) return false;
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  // The check and the insertion share one hold of the lock, so two threads cannot both add the
  // same path. A duplicate keeps the resident flag of its first entry.
  if (FindValidLib(path) >= 0) return false;
  FileLayerValidLibs().push_back(ValidLib{path, resident});
  return true;
}

// Case and separators must match exactly, unlike FindValidLibNoCase. The index holds only until
// the list next changes, which is why RemoveValidLib keeps the lock from search to erase.
int FindValidLib(const char* path) {
  if (path == nullptr) return -1;
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  const std::vector<ValidLib>& libs = FileLayerValidLibs();
  for (size_t i = 0; i < libs.size(); ++i)
    if (libs[i].path == path) return static_cast<int>(i);
  return -1;
}

bool RemoveValidLib(const char* path) {
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  const int i = FindValidLib(path);
  if (i < 0) return false;
  FileLayerValidLibs().erase(FileLayerValidLibs().begin() + i);
  return true;
}

// The first match in list order decides the flag. When nothing matches, *resident is left as it
// was, so callers set it beforehand.
bool FindValidLibNoCase(const char* path, bool* resident) {
  if (path == nullptr) return false;
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  const std::string wanted(path);
  for (const ValidLib& lib : FileLayerValidLibs()) {
    if (FileLayerEqualNoCase(lib.path, wanted)) {
      if (resident != nullptr) *resident = lib.resident;
      return true;
    }
  }
  return false;
}

bool IsValidLibListEmpty() {
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  return FileLayerValidLibs().empty();
}

// Emptying the list lifts the restriction rather than barring every archive: the path lookup then
// tries any archive named by the folders. Archives already open are not closed here.
void ClearValidLibs() {
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  FileLayerValidLibs().clear();
}

int GetValidLibCount() {
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  return static_cast<int>(FileLayerValidLibs().size());
}

bool GetValidLib(int index, char* out, int outSize, bool* resident) {
  if (out == nullptr || outSize <= 0) return false;
  out[0] = '\0';
  CriticalSectionLock lock(&FileLayerReaderPoolLock());
  const std::vector<ValidLib>& libs = FileLayerValidLibs();
  if (index < 0 || static_cast<size_t>(index) >= libs.size()) return false;
  std::snprintf(out, static_cast<size_t>(outSize), "%s", libs[static_cast<size_t>(index)].path.c_str());
  if (resident != nullptr) *resident = libs[static_cast<size_t>(index)].resident;
  return true;
}

bool CMixerRTLib::LoadValidLibs(const char* listPath, std::vector<std::string>* names, bool noPatchPrefix) {
  // Held for the whole load, so SetPatchRoot cannot change the root between entries.
  CriticalSectionLock lock(&FileLayerArchiveLock());
  CEnFile list;
  // The list is sought in plain folders, never in archives, because it decides which archives may
  // be opened. The RAM drive and the patch folder still come first.
  if (!list.Open(listPath, "rb", kFileDeviceFolders, false)) {
    FileLayerLog().Warning("cannot open the archive list %s", listPath != nullptr ? listPath : "");
    return false;
  }
  const std::string root = noPatchPrefix ? std::string() : std::string(GetPatchRoot());
  // A space is not among the separators, so archive paths may contain spaces.
  static const char kEntryEnd[] = "\r\n\t";
  bool ok = true;
  while (!list.IsEOF()) {
    char entry[kFileSettingLength + 1];
    const int taken = list.ReadText(entry, kFileSettingLength, kEntryEnd, 0, false);
    // Nothing taken before the end means that the list starts with a separator, since later runs
    // of them are swallowed by SkipChars. Such a list is rejected.
    if (taken == 0 && !list.IsEOF()) {
      ok = false;
      break;
    }
    const int skipped = list.SkipChars(kEntryEnd);
    // No separator after an entry means that ReadText stopped at its length limit, so an overlong
    // name fails the load instead of being split in two. Entries added before the failure stay in
    // the list.
    if (skipped == 0 && !list.IsEOF()) {
      ok = false;
      break;
    }
    if (taken == 0) continue;
    const bool resident = entry[0] == '@';
    const std::string bare(resident ? entry + 1 : entry);
    if (resident && !noPatchPrefix && !root.empty()) {
      // A resident archive of the patch makes the base archive of the same name an ordinary one.
      CriticalSectionLock poolLock(&FileLayerReaderPoolLock());
      const std::string base = FileLayerListName(bare);
      for (ValidLib& lib : FileLayerValidLibs())
        if (FileLayerEqualNoCase(lib.path, base)) lib.resident = false;
    }
    // The root is joined as it stands, so it must end with its own separator.
    const std::string path = FileLayerListName(root + bare);
    if (AddValidLib(path.c_str(), resident) && names != nullptr) names->push_back(path);
  }
  list.Close();
  if (!ok) FileLayerLog().Error("the archive list %s cannot be read", listPath);
  return ok;
}

bool CMixerRTLib::UnloadLib(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  CriticalSectionLock lock(&FileLayerArchiveLock());
  const std::string listed = FileLayerListName(name);
  bool found = false;
  {
    CriticalSectionLock poolLock(&FileLayerReaderPoolLock());
    std::vector<ValidLib>& libs = FileLayerValidLibs();
    // Goes on after a match, because AddValidLib accepts spellings that differ only in case. The
    // index stays put after an erase, as the next entry has moved into its place.
    for (size_t i = 0; i < libs.size();) {
      if (FileLayerEqualNoCase(libs[i].path, listed)) {
        libs.erase(libs.begin() + static_cast<long>(i));
        found = true;
      } else {
        ++i;
      }
    }
  }
  // The archive was opened under its listed name or under the name as the caller wrote it.
  if (CloseArchiveByPath(listed.c_str())) found = true;
  if (CloseArchiveByPath(name)) found = true;
  return found;
}

void PurgeReleasedFiles() { ReleasePendingArchives(); }

bool LoadArchiveList(const char* listPath, bool noPatchPrefix) {
  return CMixerRTLib::LoadValidLibs(listPath, nullptr, noPatchPrefix);
}

// --- queries

bool FileExists(const char* name) {
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return false;
  // Really opens the file, which takes a reader from the pool: while all ten are in use, the
  // answer is false even for a file that exists.
  const bool found = file->Open(name, "r", kFileDeviceDefault, false);
  file->Release();
  return found;
}

bool DocumentFileExists(const char* path) {
  if (path == nullptr) return false;
  if (FileExists(path)) return true;
  char image[1024];
  return ChangeExtension(image, sizeof image, path, "bml") && FileExists(image);
}

bool ResolvePlatformFile(char* out, int outSize, const char* path) {
  if (out == nullptr || outSize <= 0 || path == nullptr) return false;
  KIV::IFileSystem* fs = GetDefaultFileSystem();
  if (fs == nullptr) return false;
  FileVariants variants;
  variants.Build(path, "", GetLocalisationFolder());
  for (int i = 0; i < variants.count; ++i) {
    const std::string& candidate = variants.paths[i];
    // The size must be below outSize to leave room for the terminator: a 16-byte buffer takes 15
    // characters. A longer candidate is passed over and the next one tried; out is written only on
    // success.
    if (static_cast<int>(candidate.size()) < outSize && fs->Exists(candidate.c_str())) {
      std::memcpy(out, candidate.c_str(), candidate.size() + 1);
      return true;
    }
  }
  return false;
}

namespace {
const KIV::LogContext g_IoLibLog("/LIBS/IOLIB");
}  // namespace

const KIV::LogContext& IoLibLog() { return g_IoLibLog; }

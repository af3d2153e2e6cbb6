#include "genericlib/files/MixerFileSystem.h"

#include <cstring>
#include <mutex>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/PCFileSystem.h"
#include "os/MessageBoxOs.h"

KIV::CEngine* g_pFileLayerEngine = nullptr;

// The main archive's name, and the digest text it must have, in the form the archive check writes
// it. The game program carries the digest of the archive the data build packed (a start-up object
// of the build's own writing sets it); left empty, the archive's own trailing digest is checked.
const KIV::TString<char> MainArchiveName("data.mix");
constinit const char* g_pMainArchiveDigest = "";

namespace {

const KIV::LogContext& MixerFsLog() {
  static const KIV::LogContext log("/LIBS/FILES/FILESYSTEM");
  return log;
}

CMixerFileSystem* g_mixerFileSystem = nullptr;
std::mutex g_mixerFileSystemCreation;

bool MixerFsIsWritingKind(int kind) {
  return kind == KIV::kFileWrite || kind == KIV::kFileUpdate || kind == KIV::kFileAppend || kind == KIV::kFileReadWrite;
}

void MixerFsNoProgress() {}

void MixerFsIOErrorBox(const char* text) { os::ShowMessageBox("IOError Callback", text, os::kMessageBoxOk); }

bool MixerFsVerifyFailed(const char* archiveName) {
  const char* expected = MainArchiveName.c_str();
  bool same = archiveName != nullptr;
  for (const char* p = archiveName; same; ++p, ++expected) {
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != *expected) same = false;
    if (*expected == '\0') break;
  }
  if (same) MainDataArchiveModified = true;
  return true;
}

}  // namespace

int FileModeKind(const char* mode) {
  if (mode == nullptr) return 4;
  const bool r = std::strchr(mode, 'r') != nullptr, w = std::strchr(mode, 'w') != nullptr;
  const bool plus = std::strchr(mode, '+') != nullptr, a = std::strchr(mode, 'a') != nullptr;
  if (r && !w && !plus && !a) return 1;
  if (!r && w && !plus && !a) return 2;
  // Appending and emptying are what those modes ask for: in place they would write over the old
  // bytes and keep its tail.
  if (a) return KIV::kFileAppend;
  if (w && plus && !r) return KIV::kFileReadWrite;
  return 4;
}

const char* ModeStringOfKind(int kind) {
  switch (kind) {
    case 1:
      return "rb";
    case 2:
      return "wb";
    case 4:
      return "r+b";
    case KIV::kFileAppend:
      return "ab";
    case KIV::kFileReadWrite:
      return "w+b";
    default:
      return "_ERROR_";
  }
}

KIV::IFileSystem* GetDefaultFileSystem() {
  CMixerFileSystem* mixer = g_mixerFileSystem;
  if (mixer != nullptr && mixer->IsMounted() && mixer->GetDefault() != nullptr) return mixer->GetDefault();
  KIV::IFileSystem* current = KIV::IFileSystem::GetCurrent();
  if (current == nullptr || current == mixer) {
    KIV::IFileSystem::MountDefaultFileSystem();
    return KIV::g_pPCFileSystem;
  }
  return current;
}

bool IsFileLayerReady() { return CEnFile::HasStaticResources(); }

CMixerFileSystem* CMixerFileSystem::GetInstance() { return g_mixerFileSystem; }

CMixerFileSystem* CMixerFileSystem::Create() {
  std::lock_guard<std::mutex> lock(g_mixerFileSystemCreation);
  if (g_mixerFileSystem == nullptr) {
    g_mixerFileSystem = MemNew<CMixerFileSystem>();
    if (g_mixerFileSystem == nullptr) return nullptr;
  }
  if (!g_mixerFileSystem->IsMounted() && !g_mixerFileSystem->Mount()) return nullptr;
  if (!CEnFile::AllocStaticResources()) return nullptr;
  ReservePendingArchives(CMixerRTLib::kMaxOpenArchives);
  return g_mixerFileSystem;
}

CMixerFileSystem::CMixerFileSystem() = default;

CMixerFileSystem::~CMixerFileSystem() { Unmount(); }

bool CMixerFileSystem::Mount() {
  KIV::IFileSystem* current = GetCurrent();
  if (current == this && m_initialised) return true;
  {
    CriticalSectionLock::Init(m_lock, 4000, "CMixerFileSystem");
    CriticalSectionLock lock(m_lock);
    for (MixerFileSlot& slot : m_slots) slot = MixerFileSlot{};
  }
  if (current == nullptr || current == this) {
    if (!MountDefaultFileSystem()) return false;
    current = GetCurrent();
    if (current == nullptr || current == this) return false;
  }
  m_default = current;
  m_initialised = true;
  SetCurrent(this);
  return true;
}

void CMixerFileSystem::Unmount() {
  if (!m_initialised) return;
  if (GetCurrent() == this) SetCurrent(m_default);
  m_initialised = false;
}

void CMixerFileSystem::SyncAll() {
  if (m_default != nullptr) m_default->SyncAll();
}

MixerFileSlot* CMixerFileSystem::Reserve() {
  CriticalSectionLock lock(m_lock);
  for (MixerFileSlot& slot : m_slots) {
    if (slot.state == MixerFileSlot::kFree) {
      slot.state = MixerFileSlot::kReserved;
      return &slot;
    }
  }
  return nullptr;
}

void CMixerFileSystem::FreeSlot(MixerFileSlot* slot) {
  CriticalSectionLock lock(m_lock);
  *slot = MixerFileSlot{};
}

int CMixerFileSystem::CountOpenSlots() {
  CriticalSectionLock lock(m_lock);
  int n = 0;
  for (const MixerFileSlot& slot : m_slots) n += slot.state != MixerFileSlot::kFree ? 1 : 0;
  return n;
}

CEnFile* CMixerFileSystem::OwnFile(KIV::GFile* file) {
  MixerFileSlot* slot = SlotOf(file);
  return slot != nullptr && slot->ownFile ? static_cast<CEnFile*>(slot->fileObject) : nullptr;
}

// The engine handle under a slot: the default file system's own, or the plain file a game file
// object reads.
KIV::GFile* CMixerFileSystem::HandleOf(KIV::GFile* file) {
  MixerFileSlot* slot = SlotOf(file);
  if (slot == nullptr) return nullptr;
  if (!slot->ownFile) return static_cast<KIV::GFile*>(slot->fileObject);
  return static_cast<CEnFile*>(slot->fileObject)->GetNativeHandle();
}

KIV::GFile* CMixerFileSystem::Open(const char* name, int mode) {
  if (name == nullptr) return nullptr;
  MixerFileSlot* slot = Reserve();
  if (slot == nullptr) {
    MixerFsLog().Error("Max number (MAXFILESYSTEMFILES) of files open reached!!\n");
    return nullptr;
  }
  bool opened = false;
  if (MixerFsIsWritingKind(mode)) {
    MixerFsLog().Info("Opening %s in write mode; switching to default FileSystem and ignoring EnFile.\n", name);
    KIV::GFile* handle = m_default != nullptr ? m_default->Open(name, mode) : nullptr;
    slot->fileObject = handle;
    slot->ownFile = false;
    opened = handle != nullptr;
  } else {
    CEnFile* file = CEnFile::New();
    if (file == nullptr) {
      MixerFsLog().Error("Can't create CreateEnFileInstance: %s.\n", name);
    } else if (file->Open(name, ModeStringOfKind(mode), kFileDeviceDefault, false)) {
      slot->fileObject = file;
      slot->ownFile = true;
      opened = true;
    } else {
      file->Release();
    }
  }
  if (!opened) {
    FreeSlot(slot);
    return nullptr;
  }
  // Other threads read every slot's state while they look for a free one.
  CriticalSectionLock lock(m_lock);
  slot->fileSystem = this;
  slot->state = MixerFileSlot::kOpen;
  return slot;
}

int CMixerFileSystem::Close(KIV::GFile* file) {
  MixerFileSlot* slot = SlotOf(file);
  if (slot == nullptr || slot->state == MixerFileSlot::kFree) return -1;
  if (slot->ownFile) {
    static_cast<CEnFile*>(slot->fileObject)->Release();
  } else {
    KIV::fclose(static_cast<KIV::GFile*>(slot->fileObject));
  }
  FreeSlot(slot);
  return 0;
}

int CMixerFileSystem::Seek(KIV::GFile* file, KIV::int64 offset, int origin) {
  if (CEnFile* own = OwnFile(file)) return own->Seek(static_cast<int>(offset), origin) ? 0 : -1;
  return KIV::fseek(HandleOf(file), offset, origin);
}

size_t CMixerFileSystem::Read(void* buffer, size_t size, size_t count, KIV::GFile* file) {
  if (CEnFile* own = OwnFile(file)) {
    if (size == 0 || count == 0 || size > 0x7FFFFFFF || count > 0x7FFFFFFF) return 0;
    const int got = own->Read(buffer, static_cast<int>(size), static_cast<int>(count));
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  return KIV::fread(buffer, size, count, HandleOf(file));
}

size_t CMixerFileSystem::Write(const void* buffer, size_t size, size_t count, KIV::GFile* file) {
  if (size == 0 || count == 0) return 0;
  return KIV::fwrite(buffer, size, count, HandleOf(file));
}

int CMixerFileSystem::GetPos(KIV::GFile* file, KIV::int64* out) {
  if (CEnFile* own = OwnFile(file)) {
    if (out == nullptr) return -1;
    *out = own->Tell();
    return 0;
  }
  return KIV::fgetpos(HandleOf(file), out);
}

bool CMixerFileSystem::IsEOF(KIV::GFile* file) {
  if (CEnFile* own = OwnFile(file)) return own->IsEOF();
  return KIV::_feof(HandleOf(file));
}

KIV::int64 CMixerFileSystem::GetFileSize(const char* name) {
  CEnFile* file = CEnFile::New();
  if (file == nullptr) return -1;
  KIV::int64 size = -1;
  if (file->Open(name, "r", kFileDeviceDefault, false)) size = file->GetSize();
  file->Release();
  return size < 0 ? -1 : size;
}

KIV::int64 CMixerFileSystem::GetSize(KIV::GFile* file) {
  if (CEnFile* own = OwnFile(file)) return own->GetSize();
  return KIV::fsize(HandleOf(file));
}

char* CMixerFileSystem::Gets(char* buffer, int n, KIV::GFile* file) {
  if (CEnFile* own = OwnFile(file)) {
    if (buffer == nullptr || n <= 0) return nullptr;
    int taken = 0;
    while (taken < n - 1) {
      char c;
      if (own->Read(&c, 1, 1) != 1) break;
      buffer[taken++] = c;
      if (c == '\n') break;
    }
    buffer[taken] = '\0';
    return taken > 0 ? buffer : nullptr;
  }
  return KIV::fgets(buffer, n, HandleOf(file));
}

int CMixerFileSystem::Puts(const char* text, KIV::GFile* file) { return KIV::fputs(text, HandleOf(file)); }
bool CMixerFileSystem::Truncate(KIV::GFile* file) { return KIV::ftrunc(HandleOf(file)); }
int CMixerFileSystem::Flush(KIV::GFile* file) { return KIV::fflush(HandleOf(file)); }

bool CMixerFileSystem::Exists(const char* name) { return FileExists(name); }

bool CMixerFileSystem::FolderExists(const char* path) {
  return path != nullptr && m_default != nullptr && m_default->FolderExists(path);
}

const char* CMixerFileSystem::QueryPath(const char* name) {
  return m_default != nullptr ? m_default->QueryPath(name) : "";
}

bool CMixerFileSystem::MapDrive(const char* drive, const char* folder) {
  return m_default != nullptr && m_default->MapDrive(drive, folder);
}

bool CMixerFileSystem::UnmapDrive(const char* drive) { return m_default != nullptr && m_default->UnmapDrive(drive); }

bool CMixerFileSystem::ListFolder(const char* folder, bool recursive, std::vector<std::string>* files,
                                  std::vector<std::string>* folders) {
  return m_default != nullptr && m_default->ListFolder(folder, recursive, files, folders);
}

bool CMixerFileSystem::IsDriveMapped(const char* drive) {
  return m_default != nullptr && m_default->IsDriveMapped(drive);
}

// --- start-up

bool MountGameArchives(KIV::CEngine* engine) {
  g_pFileLayerEngine = engine;
  if (CMixerFileSystem::Create() == nullptr) return false;
  SetDefaultFileDevice(kFileDeviceFolders);
  if (!LoadArchiveList("mixfiles.lst", false)) return false;
  KIV::CPCFileSystem* pc = KIV::g_pPCFileSystem;
  if (pc != nullptr) {
    if (pc->FolderExists("PATCH/")) pc->MapDrive("PATCH:", "PATCH/");
    if (pc->IsDriveMapped("PATCH:")) {
      SetPatchRoot("PATCH:/");
      if (!LoadArchiveList("mixfiles.lst", false)) return false;
    }
  }
  SetDefaultFileDevice(kFileDeviceArchives);
  SetThreadReadCallback(MixerFsNoProgress);
  SetIOErrorCallback(MixerFsIOErrorBox);
  SetArchiveVerifyFailedCallback(MixerFsVerifyFailed);
  RegisterArchiveDigest(MainArchiveName.c_str(), g_pMainArchiveDigest != nullptr ? g_pMainArchiveDigest : "");
  return true;
}

void UnmountGameArchives() {
  CloseAllArchives();
  ReleasePendingArchives();
  ClearValidLibs();
  SetPatchRoot("");
  KIV::CPCFileSystem* pc = KIV::g_pPCFileSystem;
  if (pc != nullptr && pc->IsDriveMapped("PATCH:")) pc->UnmapDrive("PATCH:");
  SetDefaultFileDevice(kFileDeviceFolders);
  SetThreadReadCallback(nullptr);
  SetIOErrorCallback(nullptr);
  SetArchiveVerifyFailedCallback(nullptr);
}

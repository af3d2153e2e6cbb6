// The lookup of CEnFile::Open: RAM drive, then the passes of the device over the patch folder,
// the archives and the plain folders, each with the platform and language variants of the path.
#include <cstdio>
#include <cstring>
#include <string>

#include "genericlib/CriticalSectionLock.h"
#include "genericlib/PathHelpers.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/FileVariants.h"
#include "genericlib/files/MixFormat.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/files/RamDrive.h"
#include "kiv/core/LogContext.h"

namespace {

// The engine open mode of an fopen mode: 'a' appends, 'w' empties ("w+" reads too), '+' alone
// writes in place, anything else reads.
int EnFileAccessOfMode(const char* mode) {
  if (std::strpbrk(mode, "aA") != nullptr) return KIV::kFileAppend;
  const bool plus = std::strchr(mode, '+') != nullptr;
  if (std::strpbrk(mode, "wW") != nullptr) return plus ? KIV::kFileReadWrite : KIV::kFileWrite;
  return plus ? KIV::kFileUpdate : KIV::kFileRead;
}

const KIV::LogContext& EnFileOpenLog() {
  static const KIV::LogContext log("/LIBS/FILES/LOOKUP");
  return log;
}

struct EnFilePass {
  bool patch;
  bool archives;
};

// The passes of each device, in order (patch passes run only when a patch root is set).
const EnFilePass* EnFilePassesOf(int device, int* count) {
  static const EnFilePass kArchives[] = {{true, true}, {false, true}};
  static const EnFilePass kFolders[] = {{true, false}, {false, false}};
  static const EnFilePass kFoldersFirst[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  static const EnFilePass kArchivesFirst[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  switch (device) {
    case kFileDeviceArchives:
      *count = 2;
      return kArchives;
    case kFileDeviceFolders:
      *count = 2;
      return kFolders;
    case kFileDeviceFoldersThenArchives:
      *count = 4;
      return kFoldersFirst;
    case kFileDeviceArchivesThenFolders:
      *count = 4;
      return kArchivesFirst;
    default:
      *count = 0;
      return nullptr;
  }
}

// An external entry is a plain file next to its archive: its name may not climb out of the
// archive's folder, start at the root, or name a drive.
bool EnFileIsSafeExternalName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// Each archive the folders of the path name, nearest first: Data\Tracks\T1\a.dds names
// Data\Tracks\T1.mix, Data\Tracks.mix, then Data.mix. Stops when visit returns true; false when the
// path names no folder.
template <typename Visit>
bool ForEachArchiveOfPath(const char* path, Visit visit) {
  char drive[FileVariants::kPartSize], folder[FileVariants::kPartSize];
  SplitPath(path, drive, sizeof drive, folder, sizeof folder, nullptr, 0, nullptr, 0);
  if (folder[0] == '\0') return false;
  std::string text = std::string(drive) + folder;
  for (char& c : text)
    if (c == '/') c = '\\';
  for (;;) {
    const size_t cut = text.rfind('\\');
    if (cut == std::string::npos) break;
    text.resize(cut);
    if (visit(text + ".mix")) break;
  }
  return true;
}

// The archive chosen by the folders of the path. Only listed archives are opened, unless the list
// is empty.
CMixerRTLib* EnFileFindArchiveForPath(const char* path, bool report) {
  CMixerRTLib* found = nullptr;
  const bool anyArchive = IsValidLibListEmpty();
  ForEachArchiveOfPath(path, [&](const std::string& candidate) {
    if (anyArchive) {
      found = CMixerRTLib::Open(candidate.c_str(), false);
      return found != nullptr;
    }
    bool resident = false;
    if (!FindValidLibNoCase(candidate.c_str(), &resident)) return false;
    found = CMixerRTLib::Open(candidate.c_str(), resident);
    if (found != nullptr) return true;
    NotifyIOError(candidate.c_str());
    return false;
  });
  if (found == nullptr && report && GetDefaultFileDevice() == kFileDeviceArchives) NotifyIOError(path);
  return found;
}

}  // namespace

CMixerRTLib* FindArchiveForPath(const char* path, bool report) {
  return path != nullptr ? EnFileFindArchiveForPath(path, report) : nullptr;
}

bool FindUnusableArchiveForPath(const char* path, char* out, int outSize, bool* listed) {
  if (path == nullptr || out == nullptr || outSize <= 0) return false;
  out[0] = '\0';
  if (listed != nullptr) *listed = false;
  // Without a list any archive may serve, and a missing one says nothing about damage.
  if (IsValidLibListEmpty()) return false;
  std::string nearest;
  std::string failing;
  bool usable = false;
  ForEachArchiveOfPath(path, [&](const std::string& candidate) {
    if (nearest.empty()) nearest = candidate;
    bool resident = false;
    if (!FindValidLibNoCase(candidate.c_str(), &resident)) return false;
    CMixerRTLib* archive = CMixerRTLib::Open(candidate.c_str(), resident);
    usable = archive != nullptr && !archive->IsRefused();
    if (archive != nullptr) archive->ReleaseUse();
    if (!usable && failing.empty()) failing = candidate;
    return usable;
  });
  if (usable || nearest.empty()) return false;
  if (listed != nullptr) *listed = !failing.empty();
  std::snprintf(out, static_cast<size_t>(outSize), "%s", failing.empty() ? nearest.c_str() : failing.c_str());
  return true;
}

bool CEnFile::Open(const char* name, const char* mode, int device, bool bypassRamDrive) {
  CriticalSectionLock lock(&FileLayerArchiveLock());
  device = ResolveFileDevice(device);
  if (m_stream != CZL_FakeWrapper::Instance()) Close();
  if (name == nullptr || name[0] == '\0') return false;
  if (mode == nullptr) mode = "";
  const int access = EnFileAccessOfMode(mode);
  m_textMode = std::strpbrk(mode, "tT") != nullptr || std::strpbrk(mode, "bB") == nullptr;

  if (!bypassRamDrive) {
    const char* ramName = name;
    if (const char* colon = std::strchr(name, ':')) {
      ramName = colon + 1;
      if (*ramName == '\\' || *ramName == '/') ++ramName;
    }
    const unsigned char* data = nullptr;
    int size = -1;
    CZL_RamDrive* drive = CZL_RamDrive::GetInstance();
    if (drive != nullptr && drive->Find(ramName, &data, &size) && size >= 0) {
      if (!OpenFromBuffer(data, size)) return false;
      m_stream->SetName(name);
      return true;
    }
  }

  int passCount = 0;
  const EnFilePass* passes = EnFilePassesOf(device, &passCount);
  if (passes == nullptr) {
    EnFileOpenLog().Warning("file device %d is not known (%s)", device, name);
    return false;
  }
  const bool patched = GetPatchRoot()[0] != '\0';
  for (int i = 0; i < passCount; ++i) {
    if (passes[i].patch && !patched) continue;
    if (OpenPass(name, access, passes[i].patch, passes[i].archives)) return true;
  }
  return false;
}

bool CEnFile::OpenPass(const char* name, int access, bool patch, bool archives) {
  const std::string root = patch ? std::string(GetPatchRoot()) : std::string();
  const std::string localisation = GetLocalisationFolder();
  FileVariants variants;
  CMixerRTLib* archive = nullptr;
  if (archives) {
    archive = EnFileFindArchiveForPath((root + name).c_str(), !patch);
    if (archive == nullptr) {
      // No archive of the folder chain: any open archive that holds the file will do.
      char folder[FileVariants::kPartSize], file[FileVariants::kPartSize], extension[FileVariants::kPartSize];
      SplitPath(name, nullptr, 0, folder, sizeof folder, file, sizeof file, extension, sizeof extension);
      const MixEntryRecord* entry = nullptr;
      if (!localisation.empty()) {
        const std::string localised = root + folder + localisation + "\\" + file + extension;
        archive = FindArchiveContaining(localised.c_str(), &entry);
      }
      if (archive == nullptr) archive = FindArchiveContaining((root + folder + file + extension).c_str(), &entry);
      if (archive == nullptr) return false;
    }
    // Every variant differs from the name in its folders alone: an archive that holds no file of
    // that name and extension in any folder holds none of them.
    if (!archive->MayHoldNameLocked(MixFormat::MakeFileKey(name))) {
      archive->ReleaseUse();
      return false;
    }
    variants.Build(name, "", localisation.c_str());
  } else {
    variants.Build(name, root.c_str(), localisation.c_str());
  }

  bool opened = false;
  for (int i = 0; i < variants.count && !opened; ++i) {
    const char* candidate = variants.paths[i].c_str();
    opened = archives ? OpenCandidate(archive, candidate, access, kFileDeviceArchives) : OpenPlainFile(candidate, access);
  }
  if (archive != nullptr) archive->ReleaseUse();
  if (opened && !GetFreeCache()) {
    Close();
    return false;
  }
  return opened;
}

bool CEnFile::OpenCandidate(CMixerRTLib* archive, const char* path, int access, int /*device*/) {
  if (archive == nullptr || path == nullptr) return false;
  const MixEntryRecord* entry = archive->FindLocked(path);
  if (entry == nullptr) return false;
  if (entry->external != 0) {
    char folder[FileVariants::kPartSize], file[FileVariants::kPartSize], extension[FileVariants::kPartSize];
    SplitPath(path, nullptr, 0, folder, sizeof folder, file, sizeof file, extension, sizeof extension);
    const char* inner = folder;
    if (*inner == '\\' || *inner == '/') ++inner;
    const std::string relative = std::string(inner) + file + extension;
    if (!EnFileIsSafeExternalName(relative)) {
      EnFileOpenLog().Warning("the external entry %s of %s leaves the archive's folder", relative.c_str(),
                              archive->GetPath());
      return false;
    }
    char archiveDrive[FileVariants::kPartSize], archiveFolder[FileVariants::kPartSize];
    SplitPath(archive->GetPath(), archiveDrive, sizeof archiveDrive, archiveFolder, sizeof archiveFolder, nullptr, 0,
              nullptr, 0);
    const std::string plain = std::string(archiveDrive) + archiveFolder + relative;
    return static_cast<int>(plain.size()) <= kFileSettingLength && OpenPlainFile(plain.c_str(), access);
  }
  if (access != KIV::kFileRead) return false;
  IFileWrapper* stream = CMixerWrapper::Create(archive, entry, path);
  if (stream == nullptr) return false;
  AttachStream(stream);
  return true;
}

bool CEnFile::OpenPlainFile(const char* path, int access) {
  KIV::IFileSystem* fs = GetDefaultFileSystem();
  if (fs == nullptr) return false;
  KIV::GFile* handle;
  if (access == KIV::kFileUpdate) {
    // In place: an existing file keeps its bytes, a missing one is made.
    KIV::GFile* probe = fs->Open(path, KIV::kFileRead);
    if (probe != nullptr) KIV::fclose(probe);
    handle = fs->Open(path, probe != nullptr ? KIV::kFileUpdate : KIV::kFileWrite);
  } else {
    handle = fs->Open(path, access);
  }
  if (handle == nullptr) return false;
  IFileWrapper* stream = CFileWrapper::Create(handle, path, access == KIV::kFileRead);
  if (stream == nullptr) return false;
  AttachStream(stream);
  return true;
}

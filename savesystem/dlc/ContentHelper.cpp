/*
 * Mounts packages in stages and undoes a half-finished mount. The PC helper's scan fills the
 * folder list, and its MountAll takes each folder through MountFolder: identity file, drive alias,
 * archive list, file check, resource list, then the loader. The key from the identity file builds
 * the alias, so it has to be read and checked before anything else. A failure once the alias is
 * mapped goes through Unmount, which also serves packages that mounted fully. Rescan and waiting
 * flags link the steps: unmounting asks for a new scan, and a scan that finds folders marks them
 * as waiting for MountAll.
 */
#include "savesystem/dlc/ContentHelper.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "savesystem/dlc/DLCLoader.h"
#include "db/XmlColumns.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerRTLib.h"
#include "savesystem/content/ContentIds.h"
#include "kiv/core/Utf8Check.h"
#include "kiv/files/FileSystem.h"
#include "savesystem/SaveSystemIds.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Identity files are a few lines; anything larger is not one.
constexpr KIV::int64 kMaxIdFileSize = 1 << 20;

// False for a file that cannot be opened, sized or read whole, or that exceeds the limit. An empty
// file succeeds with empty text, and it is then the parser's caller that finds no root element.
bool ReadSmallFile(const char* path, std::string& out) {
  KIV::GFile* file = KIV::fopen(path, KIV::kFileRead);
  if (file == nullptr) return false;
  const KIV::int64 size = KIV::fsize(file);
  // Checked before the buffer is allocated, so a huge file costs no memory and a negative size
  // never reaches the cast to size_t.
  bool ok = size >= 0 && size <= kMaxIdFileSize;
  if (ok) {
    out.assign(static_cast<size_t>(size), '\0');
    ok = size == 0 || KIV::fread(out.data(), 1, out.size(), file) == out.size();
  }
  KIV::fclose(file);
  return ok;
}

// "%u": decimal digits only (sscanf would also take a sign and wrap a negative number).
bool ParseUnsigned(const char* text, KIV::uint32& out) {
  if (text == nullptr) return false;
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  if (*text < '0' || *text > '9') return false;
  // strtoull reports overflow through errno but does not clear it on success, so an old error
  // would otherwise make a good number fail. The second test covers values that fit 64 bits but
  // not 32: 4294967295 passes, 4294967296 does not.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || value > 0xFFFFFFFFull) return false;
  out = static_cast<KIV::uint32>(value);
  return true;
}

bool HasDotDot(const char* text) { return std::strstr(text, "..") != nullptr; }

// The file layer's form of an archive name: upper case, '\\' between folders.
std::string DlcListedName(const std::string& text) {
  // Only the ASCII letters change, so the bytes of multi-byte UTF-8 characters stay as they are.
  // "Content/data.mix" becomes "CONTENT\DATA.MIX".
  std::string out(text);
  for (char& c : out) {
    if (c == '/') c = '\\';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

bool DlcExtensionIsMix(const char* name) {
  const char* dot = std::strrchr(name, '.');
  // A separator after the last dot means the dot belongs to a folder: "v1.2/readme" leaves
  // ".2/readme" and so has no extension.
  if (dot == nullptr || std::strpbrk(dot, "/\\") != nullptr) return false;
  return DlcListedName(dot + 1) == "MIX";
}

// Sets the calling thread's default file device for a scope.
class DlcThreadDevice {
 public:
  explicit DlcThreadDevice(int device) : m_previous(GetThreadDefaultDevice()) { SetThreadDefaultDevice(device); }
  ~DlcThreadDevice() { SetThreadDefaultDevice(kFileDeviceDefault); }
  DlcThreadDevice(const DlcThreadDevice&) = delete;
  DlcThreadDevice& operator=(const DlcThreadDevice&) = delete;

 private:
  int m_previous;
};

}  // namespace

bool ContentHelper::IsSafeAliasName(const char* text) {
  // Stricter than the path check: two dots are refused wherever they stand, so "a..b" fails here
  // although it passes as a path component.
  if (text == nullptr || *text == '\0' || HasDotDot(text)) return false;
  return std::strpbrk(text, ":/\\") == nullptr;
}

bool ContentHelper::IsSafePackagePath(const char* text) {
  if (text == nullptr || *text == '\0' || text[0] == '/' || text[0] == '\\') return false;
  if (std::strchr(text, ':') != nullptr) return false;
  // A ".." component anywhere could climb out of the package folder.
  const char* part = text;
  // Walks the components, taking either slash as a separator. "a/../b" gives lengths 1 and 2 and
  // is refused at the second; "a..b/c" passes, since its first component is four characters long.
  // Empty components, as in "a//b" or "a/", are accepted.
  while (true) {
    const size_t length = std::strcspn(part, "/\\");
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    if (part[length] == '\0') return true;
    part += length + 1;
  }
}

bool ContentHelper::PackageInfo::ReadIdFile(const char* path) {
  std::string text;
  if (path == nullptr || !ReadSmallFile(path, text)) return false;
  if (!KIV::IsWellFormedUtf8(text.data(), text.size())) {
    SaveSystem::SaveSystemLog().Error("%s: the package identity file is not UTF-8 text", path);
    return false;
  }
  TiXmlDocument document;
  // Parse takes a zero-terminated string, so a zero byte in the file ends the text there.
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || root == nullptr) return false;

  // An unsafe file name does not end the loop: the remaining names are still read and logged, and
  // the refusal comes at the return.
  bool namesSafe = true;
  for (const TiXmlElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const std::string& tag = element->ValueStr();
    if (tag == "ID") {
      if (const char* key = element->Attribute("key")) {
        // Key and id are set together from the same text so that they stay a pair. With several ID
        // elements the last one wins, whereas files from several PackageFileInfo elements add up.
        m_key = key;
        m_id = CObjectId(key);
      }
    } else if (tag == "Name") {
      if (const char* name = element->Attribute("value")) m_name = name;
    } else if (tag == "PackageFileInfo") {
      for (const TiXmlElement* child = element->FirstChildElement("File"); child != nullptr;
           child = child->NextSiblingElement("File")) {
        PackageFile file;
        const char* name = child->Attribute("Name");
        // A missing Name becomes an empty string, which the path check below refuses.
        file.name = name != nullptr ? name : "";
        // Without a readable Size the flag stays 0, and VerifyPackageFiles then checks only that
        // the file can be opened.
        if (ParseUnsigned(child->Attribute("Size"), file.size)) file.sizeGiven = 1;
        if (!IsSafePackagePath(file.name.c_str())) {
          SaveSystem::SaveSystemLog().Error("%s: the package file \"%s\" is not a path inside the package", path,
                                file.name.c_str());
          namesSafe = false;
        }
        if (!AddFile(file)) return false;
      }
    }
  }
  if (m_key.IsEmpty() || m_files.Count() == 0) return false;
  // The key names the package's drive alias and the name is shown and kept beside it: neither may
  // name another drive or climb out of a folder.
  if (!IsSafeAliasName(m_key.c_str()) || !IsSafeAliasName(m_name.c_str())) {
    SaveSystem::SaveSystemLog().Error("%s: the package key \"%s\" or name \"%s\" cannot name a drive", path, m_key.c_str(),
                          m_name.c_str());
    return false;
  }
  return namesSafe;
}

bool ContentHelper::PackageInfo::ReadResources(const char* path) {
  CZL_XmlElement* root = nullptr;
  CZL_XmlDoc* document = path != nullptr ? DB::OpenXmlDocument(path, &root) : nullptr;
  if (document == nullptr) return false;
  bool ok = true;
  // The first bad resource ends the loop through ok instead of returning, so that the document is
  // still closed below. Resources added before it stay in the record.
  for (CZL_XmlElement* child = DB::FirstChildElement(root); ok && child != nullptr;
       child = DB::NextChildElement(child)) {
    if (!DB::TagIsNoCase(child, u"Resource")) continue;
    // Starts empty for each element, so a missing File attribute cannot inherit the previous one
    // and is refused as an empty path. An empty type is not refused here.
    Resource resource;
    DB::ReadStringAttribute(resource.type, child, u"Type");
    DB::ReadStringAttribute(resource.file, child, u"File");
    if (resource.type.Length() > kMaxResourceTypeLength || resource.file.Length() > kMaxResourceFileLength) {
      SaveSystem::SaveSystemLog().Error("%s: a resource type or file name is too long", path);
      ok = false;
    } else if (!IsSafePackagePath(resource.file.c_str())) {
      SaveSystem::SaveSystemLog().Error("%s: the resource file \"%s\" is not a path inside the package", path,
                            resource.file.c_str());
      ok = false;
    } else {
      ok = AddResource(resource);
    }
  }
  DB::CloseXmlDocument(document);
  return ok;
}

// --- the helper

ContentHelper::ILoadResult::~ILoadResult() = default;

// Packages still mounted keep their aliases, archives and loaded resources, so call UnmountAll
// first.
ContentHelper::~ContentHelper() {
  m_Mounted.Free();
  m_Folders.Free();
}

KIV::TString<char> ContentHelper::AliasOf(const PackageInfo& record) {
  return KIV::TString<char>((std::string(record.GetKey().c_str()) + ":").c_str());
}

// With the key "ABC" and the file "Content/a.xml" this gives "ABC:/Content/a.xml"; a null file
// gives "ABC:/". The path resolves only while the alias is mapped.
KIV::TString<char> ContentHelper::PathInPackage(const PackageInfo& record, const char* file) {
  return KIV::TString<char>((std::string(record.GetKey().c_str()) + ":/" + (file != nullptr ? file : "")).c_str());
}

bool ContentHelper::Init(IDLCLoader* loader) {
  if (m_bInitialised != 0) return false;
  // The pointer is kept without ownership, and the loader must outlive the mounted packages
  // because Unmount calls it. Null is accepted, but then a package that lists any resource fails
  // to mount.
  m_pLoader = loader;
  m_bInitialised = 1;
  return true;
}

int ContentHelper::ScanFolders() {
  if (!m_Mounted.IsEmpty()) UnmountAll();
  return 0;
}

bool ContentHelper::MountAll(ILoadResult*) {
  if (m_bInitialised == 0 || m_bEnabled == 0) return false;
  if (m_bRescanNeeded != 0) ScanFolders();
  return true;
}

// Also rolls back a mount that stopped halfway, so it works from what the record holds, not from
// what succeeded. Unload is called for every resource in the record, including one that Load
// refused and those after it, and a loader has to accept that.
void ContentHelper::Unmount(const PackageInfo& record) {
  for (const KIV::TString<char>& archive : record.GetArchives()) CMixerRTLib::UnloadLib(archive.c_str());
  if (m_pLoader != nullptr) {
    for (const Resource& resource : record.GetResources()) {
      m_pLoader->Unload(record.GetId(), resource.type.c_str(), PathInPackage(record, resource.file.c_str()).c_str());
    }
  }
  // The alias goes after the resources, whose paths run through it.
  if (KIV::IFileSystem* files = KIV::IFileSystem::GetCurrent()) files->UnmapDrive(AliasOf(record).c_str());
  PurgeReleasedFiles();
}

void ContentHelper::UnmountAll() {
  while (!m_Mounted.IsEmpty()) {
    // A copy, because erasing the entry destroys the record that Unmount and the log line still
    // need.
    const PackageInfo record = m_Mounted[0];
    m_Mounted.EraseAt(0);
    Unmount(record);
    DlcLog().Info("content %s unmounted", record.GetKey().c_str());
  }
  m_bRescanNeeded = 1;
  m_bMountWaiting = 0;
}

// Compares the two lists in both directions: each promised file must exist, with promised archives
// also in the archive list, and each listed archive must be promised. Files are opened through the
// alias, so the drive must be mapped before the call.
bool ContentHelper::VerifyPackageFiles(const PackageInfo& record, MountResult& result) {
  // Archive names carry the drive, so promised names get it too, and both sides take the same form
  // before comparison. For the key "Abc", "Content/data.mix" becomes "ABC:\CONTENT\DATA.MIX".
  const std::string alias = DlcListedName(AliasOf(record).c_str()) + "\\";
  auto listedName = [&alias](const char* file) { return alias + DlcListedName(file); };
  for (const PackageFile& file : record.GetFiles()) {
    const std::string name = listedName(file.name.c_str());
    if (DlcExtensionIsMix(file.name.c_str())) {
      bool listed = false;
      for (const KIV::TString<char>& archive : record.GetArchives()) listed = listed || DlcListedName(archive.c_str()) == name;
      if (!listed) {
        DlcLog().Error("%s: the archive %s is not in the package's archive list", record.GetKey().c_str(), file.name.c_str());
        result.m_uFlags |= kFlagFailed;
        return false;
      }
    }
    KIV::GFile* opened = KIV::fopen(PathInPackage(record, file.name.c_str()).c_str(), KIV::kFileRead);
    if (opened == nullptr) {
      DlcLog().Error("%s: the file %s is missing", record.GetKey().c_str(), file.name.c_str());
      result.m_uFlags |= kFlagFailed;
      return false;
    }
    const KIV::int64 size = KIV::fsize(opened);
    KIV::fclose(opened);
    // Compared as signed 64-bit values, so a size of -1 cannot match a promised 4294967295.
    if (file.sizeGiven != 0 && size != static_cast<KIV::int64>(file.size)) {
      DlcLog().Error("%s: the file %s has %lld bytes, not %u", record.GetKey().c_str(), file.name.c_str(),
                     static_cast<long long>(size), file.size);
      result.m_uFlags |= kFlagFailed;
      return false;
    }
  }
  for (const KIV::TString<char>& archive : record.GetArchives()) {
    bool promised = false;
    for (const PackageFile& file : record.GetFiles()) promised = promised || listedName(file.name.c_str()) == DlcListedName(archive.c_str());
    if (!promised) {
      DlcLog().Error("%s: the archive %s is not among the package's files", record.GetKey().c_str(), archive.c_str());
      result.m_uFlags |= kFlagFailed;
      return false;
    }
  }
  return true;
}

// --- the PC helper

bool PCContentHelper::HasContent(const CObjectId& contentId) const {
  for (const PackageInfo& record : m_Mounted) {
    if (record.GetId() == contentId) return true;
  }
  return false;
}

int PCContentHelper::ScanFolders() {
  // The base call comes first because unmounting sets the rescan flag tested next. With nothing
  // mounted and no scan due, the earlier list stays and its count is returned.
  ContentHelper::ScanFolders();
  if (m_bInitialised != 0 && m_bEnabled != 0 && m_bRescanNeeded != 0) {
    m_Folders.Clear();
    std::vector<std::string> folders;
    if (KIV::IFileSystem* files = KIV::IFileSystem::GetCurrent()) files->ListFolder("DLC", false, nullptr, &folders);
    for (const std::string& folder : folders) m_Folders.PushBack(KIV::TString<char>(folder.c_str()));
    m_bRescanNeeded = 0;
    m_bMountWaiting = m_Folders.IsEmpty() ? 0 : 1;
  }
  return m_Folders.Count();
}

// True means that the folders were gone through, not that they mounted; each outcome reaches only
// the listener and the log. A second call without a new scan walks the same folders, and those
// mounted before come back as already mounted.
bool PCContentHelper::MountAll(ILoadResult* listener) {
  if (m_bInitialised == 0 || m_bEnabled == 0) return false;
  if (m_bRescanNeeded != 0) ScanFolders();
  m_bMountWaiting = 0;
  for (int i = 0; i < m_Folders.Count(); ++i) {
    PackageInfo record;
    record.m_needsArchives = 1;
    MountResult result;
    const KIV::TString<char> folder = m_Folders[i];
    MountFolder(folder.c_str(), record, result);
    if (listener != nullptr) listener->OnContentLoaded(result);
  }
  return true;
}

void PCContentHelper::MountFolder(const char* folder, PackageInfo& record, MountResult& result) {
  bool identified;
  {
    // The device choice covers just this read and ends with the block, before the alias is mapped
    // and the archives are loaded.
    DlcThreadDevice disk(kFileDeviceFolders);
    identified = record.ReadIdFile((std::string(folder) + "/DLC_ID.QDL").c_str());
  }
  if (!identified) {
    DlcLog().Error("%s: the package identity file cannot be read", folder);
    result.m_uFlags |= kFlagFailed;
  }
  // Asked even after a failed read, since the record may hold an id by then. Such a result carries
  // both flags, 4 and 8, which makes 12. When two folders share an id, the first to mount wins.
  if (HasContent(record.GetId())) {
    DlcLog().Warning("%s: the content %s is mounted already", folder, record.GetKey().c_str());
    result.m_uFlags |= kFlagAlreadyMounted;
    return;
  }
  if (!identified) return;
  if (!record.GetName().IsEmpty()) {
    result.m_DisplayName.AssignUtf8(record.GetName().c_str());
    result.m_iHasName = 1;
  }
  const KIV::TString<char> alias = AliasOf(record);
  KIV::IFileSystem* files = KIV::IFileSystem::GetCurrent();
  // Once this succeeds, every later failure has to call Unmount, or the alias would stay mapped
  // with no record to remove it by.
  if (files == nullptr || !files->MapDrive(alias.c_str(), folder)) {
    DlcLog().Error("%s: the alias %s cannot be added", folder, alias.c_str());
    result.m_uFlags |= kFlagFailed;
    return;
  }
  std::vector<std::string> archives;
  CMixerRTLib::LoadValidLibs(PathInPackage(record, "MIXFILES.LST").c_str(), &archives, true);
  // Stored before any check, because Unmount closes just the archives that the record names.
  for (const std::string& archive : archives) record.GetArchives().PushBack(KIV::TString<char>(archive.c_str()));
  if (record.m_needsArchives != 0 && record.GetArchives().IsEmpty()) {
    DlcLog().Error("%s: the package lists no archive", folder);
    Unmount(record);
    result.m_uFlags |= kFlagFailed;
    return;
  }
  if (record.m_needsArchives != 0) {
    bool verified;
    {
      DlcThreadDevice disk(kFileDeviceFolders);
      verified = VerifyPackageFiles(record, result);
    }
    if (!verified) {
      Unmount(record);
      return;
    }
  }
  if (!record.ReadResources(PathInPackage(record, "Content/DLC_CONFIG.XML").c_str())) {
    DlcLog().Error("%s: the resource list cannot be read", folder);
    result.m_uFlags |= kFlagFailed;
    Unmount(record);
    return;
  }
  const KIV::CGrowableArray<Resource>& resources = record.GetResources();
  for (int i = 0; i < resources.Count(); ++i) {
    const KIV::TString<char> path = PathInPackage(record, resources[i].file.c_str());
    // A single refused resource fails the whole package. A package that lists none gets past this
    // loop even without a loader.
    if (m_pLoader == nullptr || !m_pLoader->Load(record.GetId(), resources[i].type.c_str(), path.c_str())) {
      DlcLog().Error("%s: the resource %s of type %s is refused", folder, resources[i].file.c_str(), resources[i].type.c_str());
      result.m_uFlags |= kFlagFailed;
      Unmount(record);
      return;
    }
  }
  result.m_ContentId = record.GetId();
  // UnmountAll finds packages only through this array, so one that cannot be stored is taken down
  // at once.
  if (!m_Mounted.PushBack(record)) {
    result.m_uFlags |= kFlagFailed;
    Unmount(record);
    return;
  }
  result.m_uFlags |= kFlagMounted;
  DlcLog().Info("content %s mounted from %s", record.GetKey().c_str(), folder);
}
